// Sector files: a user class's ".BLK", the server's numbered ".BLK" (with its
// 4-byte header) and ".BIL" files, read by every reader, and the user's file
// edited as it stands; the same bytes as the settings' class list and
// default class, listed as the sector dialogs list the classes.
#include "FuzzTarget.h"
#include "data/StockGroup.h"
#include "data/StockGroupIo.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/SystemPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int nProbe = static_cast<int>(in.Long());
    const std::string bytes = in.Rest();
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    const CString kClass = "自定义板块";
    scratch.Write(GbkToUtf8(kClass) + "/s.BLK", bytes);
    scratch.Write("Group/f/001_s991001.BLK", bytes);
    scratch.Write("Group/f/000_s.BIL", bytes);

    const size_t nWhole = bytes.size() % 4 == 0 ? bytes.size() / 4 : 0;
    CStockGroup group;
    group.m_strClass = kClass;
    group.m_strName = CString("s");  // not = "s": g++ 12 warns of a false overlap there
    group.LoadGroup();
    fuzz::FuzzCheck(group.m_arCodes.size() <= nWhole, "no more codes than the file holds");
    CStockGroup byPath;
    byPath.LoadFromPath("Group\\f\\001_s991001.BLK");
    byPath.LoadFromPath("Group\\f\\000_s.BIL");
    std::vector<CGoods*> stocks;
    ReadGroupStocks(kClass, "s", stocks);
    fuzz::FuzzCheck(stocks.size() <= nWhole, "no more stocks than codes");
    (void)IsStockInGroup(kClass, "s", nProbe);

    // The edits change the file as it stands: the probe out, every other
    // whole code kept in its order; then the probe back at the end.
    auto reload = [&] {
        CStockGroup again;
        again.m_strClass = kClass;
        again.m_strName = CString("s");
        again.LoadGroup();
        return again.m_arCodes;
    };
    const DWORD dwProbe = static_cast<DWORD>(nProbe);
    std::vector<DWORD> kept;
    for (DWORD c : group.m_arCodes)
        if (c != dwProbe) kept.push_back(c);
    if (RemoveCodesFromGroupFile(kClass, "s", {dwProbe}) && !group.m_arCodes.empty())
        fuzz::FuzzCheck(reload() == kept, "a removal keeps every other code");
    // A damaged file (not whole codes) is kept aside before an add writes.
    // Read by the program's own paths: the literals' charset differs between
    // the replay and the fuzzing build.
    const CString strFile = stockgroup::GroupFilePath(kClass, "s");
    std::string held;
    const bool bDamaged = ReadWholeFile(strFile, held) && held.size() % 4 != 0;
    auto contents = [](const CString& path) {
        std::string out;
        return ReadWholeFile(path, out) ? out : std::string("(none)");
    };
    if (AddCodesToGroupFile(kClass, "s", {dwProbe})) {
        const std::vector<DWORD> after = reload();
        fuzz::FuzzCheck(!after.empty() && after.back() == dwProbe, "an add puts the code at the end");
        if (!group.m_arCodes.empty()) {
            kept.push_back(dwProbe);
            fuzz::FuzzCheck(after == kept, "an add keeps every code");
        }
        if (bDamaged)
            fuzz::FuzzCheck(contents(stockgroup::ClassFolder(kClass) + "sBad.dat") == held, "a damaged file is kept aside");
    } else if (bDamaged) {
        fuzz::FuzzCheck(contents(strFile) == held, "a refused add leaves the damaged file");
    }

    // The classes, as the settings file names them: only folders there are,
    // under names a class may have; the user's class is one a class may be.
    const size_t nCut = bytes.size() / 2;
    scratch.Write("TVORK.ini", "[GroupSet]\r\nClassList=" + bytes.substr(0, nCut) + "\r\nDefaultClass=" +
                                   bytes.substr(nCut) + "\r\n");
    std::vector<CString> classes;
    ListGroupClasses(classes);
    fuzz::FuzzCheck(!classes.empty() && stockgroup::IsSystemClass(classes[0]), "the system class first");
    for (size_t i = 1; i < classes.size(); ++i) {
        fuzz::FuzzCheck(stockgroup::IsSafeName(classes[i]) && !stockgroup::IsSystemClass(classes[i]), "a class name");
        fuzz::FuzzCheck(FolderExists(stockgroup::ClassFolder(classes[i], FALSE)), "a listed class is a folder");
    }
    const CString strUser = GetUserGroupClass();
    fuzz::FuzzCheck(stockgroup::IsSafeName(strUser) && !stockgroup::IsSystemClass(strUser), "the user's class");
    return 0;
}
