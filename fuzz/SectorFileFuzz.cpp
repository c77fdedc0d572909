// Sector files: a user class's ".BLK", the server's numbered ".BLK" (with its
// 4-byte header) and ".BIL" files, read by every reader.
#include "FuzzTarget.h"
#include "data/StockGroup.h"
#include "platform/Gbk.h"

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
    return 0;
}
