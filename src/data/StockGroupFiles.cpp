// Sector classes and sector files.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "data/StockGroupIo.h"
#include "data/SectorWatcher.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "platform/Sync.h"

const char* const SYSTEM_GROUP_CLASS = "系统板块类";
const char* const SELF_GROUP_CLASS = "自定义板块";

namespace stockgroup {

BOOL IsSafeName(const CString& strName)
{
    if (strName.IsEmpty() || strName == "." || strName == "..") return FALSE;
    // Find steps over double-byte characters, whose trail byte may be 0x5C.
    return strName.Find('\\') < 0 && strName.Find('/') < 0;
}

BOOL IsSystemClass(const CString& strClass)
{
    return strClass == SYSTEM_GROUP_CLASS;
}

CString ClassFolder(const CString& strClass, BOOL bSlash)
{
    CString folder = GetAppFolder() + strClass;
    if (bSlash) folder += '\\';
    return folder;
}

CString GroupFilePath(const CString& strClass, const CString& strGroup)
{
    if (!IsSafeName(strClass) || !IsSafeName(strGroup)) return CString();
    return ClassFolder(strClass) + strGroup + ".BLK";
}

BOOL ReadCodes(const CString& sysPath, int nSkip, std::vector<DWORD>& codes, size_t* pnSize)
{
    codes.clear();
    if (pnSize) *pnSize = 0;
    std::string bytes;
    if (sysPath.IsEmpty() || !ReadWholeFile(sysPath, bytes)) return FALSE;
    if (pnSize) *pnSize = bytes.size();
    if (bytes.size() <= static_cast<size_t>(nSkip) || (bytes.size() - nSkip) % 4 != 0) return TRUE;
    codes.reserve((bytes.size() - nSkip) / 4);
    for (size_t off = nSkip; off + 4 <= bytes.size(); off += 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + off);
        codes.push_back(static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
                        (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24));
    }
    return TRUE;
}

CGoods* ResolveStock(int nFullCode)
{
    if (CGoods* pGoods = GetDataTables().FindStock(nFullCode)) return pGoods;

    // Records the stock table refused (no name): kept here so that reloading a
    // sector neither leaks a record per load nor leaves a list pointing at a
    // freed one.
    static CCriticalSection s_lock;
    static std::map<int, std::unique_ptr<CGoods>> s_strays;
    CSingleLock lock(&s_lock, TRUE);
    const auto it = s_strays.find(nFullCode);
    if (it != s_strays.end()) return it->second.get();

    auto pGoods = std::make_unique<CGoods>();
    pGoods->m_cMarket = static_cast<signed char>(nFullCode / 1000000);
    pGoods->m_nCode = nFullCode % 1000000;
    pGoods->InitRecord();
    if (GetDataTables().AddStock(pGoods.get()) >= 0) return pGoods.release();
    CGoods* p = pGoods.get();
    s_strays.emplace(nFullCode, std::move(pGoods));
    return p;
}

}  // namespace stockgroup

using namespace stockgroup;

namespace {

constexpr char kSettingsFile[] = "TVORK.ini";
constexpr char kGroupSection[] = "GroupSet";
// The custom classes made or renamed here, "|"-separated (a character no
// class name may hold), so an empty class is listed as well.
constexpr char kClassListKey[] = "ClassList";

std::vector<CString> ReadClassList()
{
    std::vector<char> buffer(8192, '\0');
    GetPrivateProfileString(kGroupSection, kClassListKey, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                            kSettingsFile);
    const CString strList(buffer.data());
    std::vector<CString> names;
    // Find steps over double-byte characters, whose trail byte may be '|'.
    for (int nAt = 0; nAt < strList.GetLength();) {
        int nEnd = strList.Find('|', nAt);
        if (nEnd < 0) nEnd = strList.GetLength();
        const CString strName = strList.Mid(nAt, nEnd - nAt);
        if (IsSafeName(strName) && !IsSystemClass(strName) &&
            std::find(names.begin(), names.end(), strName) == names.end())
            names.push_back(strName);
        nAt = nEnd + 1;
    }
    return names;
}

void WriteClassList(const std::vector<CString>& names)
{
    CString strList;
    for (const CString& strName : names) {
        if (!strList.IsEmpty()) strList += '|';
        strList += strName;
    }
    WritePrivateProfileString(kGroupSection, kClassListKey, strList, kSettingsFile);
}

// Notes a class made or renamed here (strOld empty for a new one).
void NoteClassName(const CString& strOld, const CString& strNew)
{
    std::vector<CString> names = ReadClassList();
    const std::vector<CString> before = names;
    if (!strOld.IsEmpty()) names.erase(std::remove(names.begin(), names.end(), strOld), names.end());
    if (!strNew.IsEmpty() && strNew.Find('|') < 0 && std::find(names.begin(), names.end(), strNew) == names.end())
        names.push_back(strNew);
    if (names != before) WriteClassList(names);
}

BOOL HasSectorFiles(const CString& strFolder)
{
    return !ListFolder(strFolder, "*.BLK", LIST_FILES).empty();
}

}  // namespace

namespace {

std::string CodesToBytes(const std::vector<DWORD>& codes)
{
    std::string bytes;
    bytes.reserve(codes.size() * 4);
    for (DWORD c : codes) {
        const char b[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                           static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 24) & 0xFF)};
        bytes.append(b, 4);
    }
    return bytes;
}

// Tells the screens that show the sector (or every sector of the class).
BOOL Announced(BOOL bDone, int nKind, const CString& strClass, const CString& strName,
               const CString& strNewClass = CString(), const CString& strNewName = CString())
{
    if (bDone) AnnounceSectorChange({nKind, strClass, strName, strNewClass, strNewName});
    return bDone;
}

BOOL IsCategoryName(const CString& strName)
{
    for (const GoodsCategory& c : g_goodsCategories)
        if (strName == c.pszName) return TRUE;
    return FALSE;
}

// Asks whether an existing sector of the target class may be replaced.
BOOL ConfirmOverwrite(const CString& strToClass, const CString& strGroup)
{
    CString text;
    text.Format("“%s”中已有“%s”板块，是否覆盖？", strToClass.GetString(), strGroup.GetString());
    return MessageBox(text, "信息提示", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Copies the sector file after the overwrite question. The copy replaces the
// target atomically, so a failed copy keeps the sector that was there.
BOOL CopyGroupAs(const CString& strFromClass, const CString& strToClass, const CString& strGroup,
                 const CString& strNewName)
{
    const CString from = GroupFilePath(strFromClass, strGroup);
    const CString to = GroupFilePath(strToClass, strNewName);
    if (from.IsEmpty() || to.IsEmpty()) return FALSE;
    if (FileExists(to) && !ConfirmOverwrite(strToClass, strGroup)) return FALSE;
    return Announced(CopyFile(from, to, FALSE), SECTOR_STOCKS_CHANGED, strToClass, strNewName);
}

// Writes a whole sector file, creating the class folder when it is missing.
BOOL SaveGroupCodes(const CString& strClass, const CString& strGroup, const std::vector<DWORD>& codes)
{
    if (IsSystemClass(strClass)) return FALSE;
    const CString path = GroupFilePath(strClass, strGroup);
    if (path.IsEmpty()) return FALSE;
    if (!GroupClassExists(strClass) && !FolderExists(ClassFolder(strClass, FALSE)) &&
        CreateDirectory(ClassFolder(strClass, FALSE)))
        NoteClassName(CString(), strClass);
    return Announced(SaveFileAtomically(path, CodesToBytes(codes)), SECTOR_STOCKS_CHANGED, strClass, strGroup);
}

}  // namespace

CString GetUserGroupClass()
{
    char buffer[100] = {};
    GetPrivateProfileString(kGroupSection, "DefaultClass", SELF_GROUP_CLASS, buffer, sizeof buffer, kSettingsFile);
    const CString strClass(buffer);
    if (!IsSafeName(strClass) || IsSystemClass(strClass)) return SELF_GROUP_CLASS;
    return strClass;
}

void ListGroupClasses(std::vector<CString>& classes)
{
    classes.clear();
    classes.emplace_back(SYSTEM_GROUP_CLASS);
    const auto add = [&](const CString& strClass) {
        if (IsSystemClass(strClass) || std::find(classes.begin(), classes.end(), strClass) != classes.end()) return;
        if (GroupClassExists(strClass)) classes.push_back(strClass);
    };
    add(GetUserGroupClass());
    add(SELF_GROUP_CLASS);
    for (const CString& strClass : ReadClassList()) add(strClass);
    // A class made by an older client, or copied in, shows by its sectors.
    for (const CString& strName : ListFolder(GetAppFolder(), "*", LIST_FOLDERS))
        if (IsSafeName(strName) && HasSectorFiles(ClassFolder(strName, FALSE))) add(strName);
}

BOOL GroupClassExists(const CString& strClass)
{
    if (IsSystemClass(strClass)) return TRUE;
    if (!IsSafeName(strClass)) return FALSE;
    // A folder whose name the program's charset cannot hold lists under
    // another spelling, which leads to no folder: only a name that leads
    // back to its folder is a class.
    if (!FolderExists(ClassFolder(strClass, FALSE))) return FALSE;
    for (const CString& name : ListFolder(GetAppFolder(), "*", LIST_FOLDERS))
        if (name == strClass) return TRUE;
    return FALSE;
}

BOOL CreateGroupClass(const CString& strClass)
{
    if (IsSystemClass(strClass) || !IsSafeName(strClass)) return FALSE;
    const CString folder = ClassFolder(strClass, FALSE);
    if (FolderExists(folder) || FileExists(folder)) return FALSE;
    if (!CreateDirectory(folder)) return FALSE;
    NoteClassName(CString(), strClass);
    return TRUE;
}

BOOL DeleteGroupClass(const CString& strClass)
{
    if (IsSystemClass(strClass) || !IsSafeName(strClass)) return FALSE;
    const CString folder = ClassFolder(strClass);
    if (!FolderExists(folder)) return FALSE;
    for (const CString& name : ListFolder(folder, "*", LIST_FILES)) DeleteFile(folder + name);
    // Told even when the folder stays: its sector files are gone.
    const BOOL bRemoved = RemoveDirectory(ClassFolder(strClass, FALSE));
    if (bRemoved) NoteClassName(strClass, CString());
    Announced(TRUE, SECTOR_DELETED, strClass, CString());
    return bRemoved;
}

BOOL RenameGroupClass(const CString& strOld, const CString& strNew)
{
    if (IsSystemClass(strOld) || IsSystemClass(strNew)) return FALSE;
    if (!IsSafeName(strOld) || !IsSafeName(strNew)) return FALSE;
    const CString from = ClassFolder(strOld, FALSE);
    const CString to = ClassFolder(strNew, FALSE);
    // A rename never replaces another class.
    if (!FolderExists(from) || FolderExists(to) || FileExists(to)) return FALSE;
    if (!MoveFileReplace(from, to)) return FALSE;
    NoteClassName(strOld, strNew);
    // The user's class keeps being the user's under its new name, before
    // anyone is told: every screen that reads the class by that setting
    // reads the new name.
    if (GetUserGroupClass() == strOld) WritePrivateProfileString(kGroupSection, "DefaultClass", strNew, kSettingsFile);
    return Announced(TRUE, SECTOR_RENAMED, strOld, CString(), strNew);
}

void ListGroups(const CString& strClass, std::vector<CString>& groups)
{
    groups.clear();
    if (IsSystemClass(strClass)) {
        for (const GoodsCategory& c : g_goodsCategories) groups.emplace_back(c.pszName);
        return;
    }
    if (!IsSafeName(strClass)) return;
    for (const CString& name : ListFolder(ClassFolder(strClass), "*.BLK", LIST_FILES))
        groups.push_back(name.Left(name.GetLength() - 4));
}

BOOL GroupFileExists(const CString& strClass, const CString& strGroup)
{
    if (IsSystemClass(strClass)) return IsCategoryName(strGroup);
    const CString path = GroupFilePath(strClass, strGroup);
    return !path.IsEmpty() && FileExists(path);
}

BOOL GroupFileExistsInGroupDir(const CString& strClass, const CString& strGroup)
{
    if (IsSystemClass(strClass)) return FALSE;
    const CString path = GroupFilePath(strClass, strGroup);
    if (path.IsEmpty()) return FALSE;
    return GetFileSize(path) <= 0;
}

BOOL IsGroupFileEmpty(const CString& strClass, const CString& strGroup)
{
    if (IsSystemClass(strClass)) return FALSE;
    // A name that cannot be a sector file names no file, so nothing is in it.
    return GroupFilePath(strClass, strGroup).IsEmpty() || GroupFileExistsInGroupDir(strClass, strGroup);
}

BOOL CreateGroupFile(const CString& strClass, const CString& strGroup)
{
    return SaveGroupCodes(strClass, strGroup, {});
}

BOOL WriteGroupStocks(const CString& strClass, const CString& strGroup, const std::vector<CGoods*>& stocks)
{
    std::vector<DWORD> codes;
    codes.reserve(stocks.size());
    for (const CGoods* p : stocks)
        if (p) codes.push_back(static_cast<DWORD>(p->GetFullCode()));
    return SaveGroupCodes(strClass, strGroup, codes);
}

BOOL WriteGroupFile(const CString& strClass, const CString& strGroup, const std::vector<DWORD>& codes)
{
    return SaveGroupCodes(strClass, strGroup, codes);
}

BOOL DeleteGroupFile(const CString& strClass, const CString& strGroup)
{
    if (IsSystemClass(strClass)) return FALSE;
    const CString path = GroupFilePath(strClass, strGroup);
    return Announced(!path.IsEmpty() && DeleteFile(path), SECTOR_DELETED, strClass, strGroup);
}

BOOL RenameGroupFile(const CString& strClass, const CString& strOld, const CString& strNew)
{
    if (IsSystemClass(strClass)) return FALSE;
    const CString from = GroupFilePath(strClass, strOld);
    const CString to = GroupFilePath(strClass, strNew);
    if (from.IsEmpty() || to.IsEmpty() || !FileExists(from)) return FALSE;
    // A rename never replaces another sector.
    if (FileExists(to) && ToRealPath(from) != ToRealPath(to)) return FALSE;
    return Announced(MoveFileReplace(from, to), SECTOR_RENAMED, strClass, strOld, strClass, strNew);
}

BOOL IsStockInGroup(const CString& strClass, const CString& strGroup, int nFullCode)
{
    if (IsSystemClass(strClass)) {
        const CGoods* pGoods = GetDataTables().FindStock(nFullCode);
        return pGoods && (GetCategoryMask(strGroup) & pGoods->m_nTypeMask) != 0;
    }
    std::vector<DWORD> codes;
    if (!ReadCodes(GroupFilePath(strClass, strGroup), 0, codes)) return FALSE;
    for (DWORD c : codes)
        if (static_cast<int>(c) == nFullCode) return TRUE;
    return FALSE;
}

void ReadGroupStocks(const CString& strClass, const CString& strGroup, std::vector<CGoods*>& stocks)
{
    stocks.clear();
    if (IsSystemClass(strClass)) {
        const int nMask = GetCategoryMask(strGroup);
        for (CGoods* p : GetDataTables().GetStocks())
            if (nMask & p->m_nTypeMask) stocks.push_back(p);
        return;
    }
    std::vector<DWORD> codes;
    if (!ReadCodes(GroupFilePath(strClass, strGroup), 0, codes)) return;
    for (DWORD c : codes)
        if (CGoods* p = GetDataTables().FindStock(static_cast<int>(c))) stocks.push_back(p);
}

BOOL CopyGroupFileAsNew(const CString& strFromClass, const CString& strToClass, const CString& strGroup)
{
    if (IsSystemClass(strFromClass) || IsSystemClass(strToClass)) return FALSE;
    if (!IsSafeName(strGroup)) return FALSE;
    CString name = strGroup;
    if (strFromClass == strToClass) {
        name = "复件 " + strGroup;
        for (int n = 2; GroupFileExists(strToClass, name); ++n) name.Format("复件 %s(%d)", strGroup.GetString(), n);
    }
    return CopyGroupAs(strFromClass, strToClass, strGroup, name);
}

BOOL CopyGroupFile(const CString& strFromClass, const CString& strToClass, const CString& strGroup)
{
    if (IsSystemClass(strFromClass) || IsSystemClass(strToClass)) return FALSE;
    if (strFromClass == strToClass) return FALSE;
    return CopyGroupAs(strFromClass, strToClass, strGroup, strGroup);
}

int GetCategoryMask(const CString& strName)
{
    for (const GoodsCategory& c : g_goodsCategories)
        if (strName == c.pszName) return c.nMask;
    return 0;
}

int GetAllStocksTypeMask()
{
    const int nMask = GetCategoryMask("全部股票");
    return nMask != 0 ? nMask : 0xE00E;
}

void LoadAllStocksGroup(CStockGroup& group)
{
    group.m_strClass = SYSTEM_GROUP_CLASS;
    group.m_strName = "全部股票";
    group.m_nTypeMask = GetAllStocksTypeMask();
    group.LoadGroup();
}

namespace {

// The codes of an existing sector file; FALSE when it is there but cannot be
// read, so that an edit never writes over what it did not read. A file that
// is not a whole number of codes is damaged and reads as none.
BOOL ReadSectorCodes(const CString& strClass, const CString& strGroup, std::vector<DWORD>& codes, BOOL& bExists,
                     BOOL* pbDamaged = nullptr)
{
    codes.clear();
    const CString path = GroupFilePath(strClass, strGroup);
    if (path.IsEmpty() || IsSystemClass(strClass)) return FALSE;
    bExists = FileExists(path);
    size_t nSize = 0;
    if (bExists && !ReadCodes(path, 0, codes, &nSize)) return FALSE;
    if (pbDamaged) *pbDamaged = nSize % 4 != 0;
    return TRUE;
}

// Keeps a damaged sector file's bytes beside it before an edit writes over
// them, and tells the user; FALSE (the file left as it is) when they cannot
// be kept.
BOOL KeepDamagedSector(const CString& strClass, const CString& strGroup)
{
    std::string bytes;
    if (!ReadWholeFile(GroupFilePath(strClass, strGroup), bytes)) return FALSE;
    const CString strKept = KeepDamagedCopy(ClassFolder(strClass), strGroup + "Bad", ".dat", bytes);
    CString strText;
    if (strKept.IsEmpty())
        strText.Format("板块文件%s\\%s.BLK已损坏,原文件无法另存,保留不变。", strClass.GetString(), strGroup.GetString());
    else
        strText.Format("板块文件%s\\%s.BLK已损坏,原文件已另存为%s\\%s。板块中原有的股票只保留在该文件中,板块%s现在只有新加入的股票。",
                       strClass.GetString(), strGroup.GetString(), strClass.GetString(), strKept.GetString(),
                       strGroup.GetString());
    AfxMessageBox(strText, MB_OK | MB_ICONWARNING);
    return !strKept.IsEmpty();
}

}  // namespace

BOOL AddCodesToGroupFile(const CString& strClass, const CString& strGroup, const std::vector<DWORD>& codes)
{
    std::vector<DWORD> held;
    BOOL bExists = FALSE;
    BOOL bDamaged = FALSE;
    if (!ReadSectorCodes(strClass, strGroup, held, bExists, &bDamaged)) return FALSE;
    if (bDamaged && !KeepDamagedSector(strClass, strGroup)) return FALSE;
    const size_t nBefore = held.size();
    for (DWORD c : codes)
        if (std::find(held.begin(), held.end(), c) == held.end()) held.push_back(c);
    if (bExists && held.size() == nBefore) return TRUE;
    return SaveGroupCodes(strClass, strGroup, held);
}

// A damaged file holds no code to remove, so it is never written over here.
BOOL RemoveCodesFromGroupFile(const CString& strClass, const CString& strGroup, const std::vector<DWORD>& codes)
{
    std::vector<DWORD> held;
    BOOL bExists = FALSE;
    if (!ReadSectorCodes(strClass, strGroup, held, bExists)) return FALSE;
    const size_t nBefore = held.size();
    held.erase(std::remove_if(held.begin(), held.end(),
                              [&](DWORD c) { return std::find(codes.begin(), codes.end(), c) != codes.end(); }),
               held.end());
    if (held.size() == nBefore) return TRUE;
    return SaveGroupCodes(strClass, strGroup, held);
}
