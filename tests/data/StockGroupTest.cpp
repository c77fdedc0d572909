#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/SectorWatcher.h"
#include "data/StockGroup.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

using testsupport::MessageBoxRecorder;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::U8;
using testsupport::WriteFileBytes;

namespace {

const CString kSelf = "自定义板块";
const CString kSystem = "系统板块类";

std::string Codes(std::initializer_list<int> codes)
{
    std::string bytes;
    for (int c : codes) {
        const unsigned u = static_cast<unsigned>(c);
        const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
        bytes.append(b, 4);
    }
    return bytes;
}

std::vector<int> FullCodes(const std::vector<CGoods*>& stocks)
{
    std::vector<int> codes;
    for (const CGoods* p : stocks) codes.push_back(p ? p->GetFullCode() : -999);
    return codes;
}

std::vector<int> CodeList(const std::vector<DWORD>& codes) { return std::vector<int>(codes.begin(), codes.end()); }

class StockGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data_testing::ResetTables();
        SetAppFolder(FromRealPath(m_dir.path()));
    }
    void TearDown() override
    {
        platform_testing::ClearWriteFailure();
        data_testing::ResetTables();
    }

    // A named stock in the stock table, with a last price.
    CGoods* Stock(int nFullCode, const char* pszName, float fLast = 0)
    {
        auto* p = new CGoods;
        p->m_cMarket = static_cast<signed char>(nFullCode / 1000000);
        p->m_nCode = nFullCode % 1000000;
        char name[8] = {};
        std::memcpy(name, pszName, std::min<size_t>(std::strlen(pszName), 8));
        p->InitRecord();
        p->SetName(name);
        p->SetTypeMask();
        p->m_fValues[FIELD_LAST] = fLast;
        EXPECT_GE(GetDataTables().AddStock(p), 0);
        return p;
    }

    std::string SectorFile(const CString& cls, const CString& name) const
    {
        return m_dir.file(U8(cls) + "/" + U8(name) + ".BLK");
    }
    void WriteSector(const CString& cls, const CString& name, const std::string& bytes)
    {
        WriteFileBytes(SectorFile(cls, name), bytes);
    }

    TempDir m_dir;
};

// ------------------------------------------------------------ loading

TEST_F(StockGroupTest, LoadGroupReadsWholeCodesOnly)
{
    CGoods* a = Stock(600000, "浦发银行");
    CGoods* b = Stock(1000001, "深发展Ａ");
    struct Row
    {
        std::string bytes;
        std::vector<int> codes;
    } rows[] = {
        {Codes({600000, 1000001}), {600000, 1000001}},
        {Codes({600000, 1000001}).substr(0, 7), {}},  // 7 bytes: not a whole number of codes
        {"", {}},
        {Codes({1000001, 600000, 1000001}), {1000001, 600000, 1000001}},  // a code twice stays twice
    };
    for (const Row& row : rows) {
        WriteSector(kSelf, "测试", row.bytes);
        CStockGroup group;
        group.m_strClass = kSelf;
        group.m_strName = "测试";
        group.LoadGroup();
        EXPECT_EQ(CodeList(group.m_arCodes), row.codes) << row.bytes.size();
        EXPECT_EQ(FullCodes(group.m_arStocks), row.codes);
    }
    CStockGroup group;
    group.m_strClass = kSelf;
    group.m_strName = "不存在";
    group.LoadGroup();
    EXPECT_TRUE(group.m_arStocks.empty());
    EXPECT_TRUE(a && b);
}

TEST_F(StockGroupTest, UnknownCodesGetRecordsTheTableKeepsOnlyWithAName)
{
    WriteSector(kSelf, "新股", Codes({1000777, 600000}));
    Stock(600000, "浦发银行");
    CStockGroup group;
    group.m_strClass = kSelf;
    group.m_strName = "新股";
    group.LoadGroup();
    ASSERT_EQ(group.m_arStocks.size(), 2u);
    CGoods* pNew = group.m_arStocks[0];
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->m_cMarket, 1);
    EXPECT_EQ(pNew->m_nCode, 777);
    EXPECT_EQ(pNew->GetName(), CString());
    EXPECT_EQ(GetDataTables().FindStock(1000777), nullptr);  // no name: refused by the table

    // A reload hands out the same record instead of a new one each time.
    group.LoadGroup();
    EXPECT_EQ(group.m_arStocks[0], pNew);
    CStockGroup other;
    other.m_strClass = kSelf;
    other.m_strName = "新股";
    other.LoadGroup();
    EXPECT_EQ(other.m_arStocks[0], pNew);
}

TEST_F(StockGroupTest, LoadGroupFallsBackToTheExplicitPath)
{
    Stock(600000, "浦发银行");
    WriteFileBytes(m_dir.file(U8("Group/hy/001_银行991001.BLK")), Codes({12345, 600000}));
    CStockGroup group;
    group.m_strClass = kSelf;
    group.m_strName = "银行";
    group.LoadFromPath("Group\\hy\\001_银行991001.BLK");
    EXPECT_EQ(group.m_strPath, CString("Group\\hy\\001_银行991001.BLK"));
    // The class file is missing, then empty: both fall back to the path.
    group.LoadGroup();
    EXPECT_EQ(CodeList(group.m_arCodes), std::vector<int>({600000}));
    WriteSector(kSelf, "银行", "");
    group.LoadGroup();
    EXPECT_EQ(CodeList(group.m_arCodes), std::vector<int>({600000}));
    // A class file with stocks wins.
    WriteSector(kSelf, "银行", Codes({1}));
    group.LoadGroup();
    EXPECT_EQ(CodeList(group.m_arCodes), std::vector<int>({1}));
}

TEST_F(StockGroupTest, LoadFromPathNamesTheSectorAndReadsEitherKind)
{
    Stock(600000, "浦发银行");
    Stock(600036, "招商银行");
    WriteFileBytes(m_dir.file(U8("Group/hy/001_银行991001.BLK")), Codes({99, 600000, 600036}));
    WriteFileBytes(m_dir.file(U8("Group/hy/000_行业板块.BIL")), Codes({600036, 600000}));
    WriteFileBytes(m_dir.file(U8("Group/hy/002_空991002.BLK")), Codes({99}));
    WriteFileBytes(m_dir.file(U8("Group/hy/003_半991003.BLK")), Codes({99, 600000}) + "xy");

    CStockGroup group;
    group.LoadFromPath("Group\\hy\\001_银行991001.BLK");
    EXPECT_EQ(group.m_strName, CString("银行"));
    EXPECT_EQ(CodeList(group.m_arCodes), std::vector<int>({600000, 600036}));  // header skipped

    group.LoadFromPath("Group\\hy\\000_行业板块.BIL");
    EXPECT_EQ(group.m_strName, CString("行业板块"));
    EXPECT_EQ(CodeList(group.m_arCodes), std::vector<int>({600036, 600000}));
    EXPECT_EQ(group.m_strPath, CString("Group\\hy\\000_行业板块.BIL"));

    // Four bytes hold no sector: nothing loaded, the path is not kept.
    group.LoadFromPath("Group\\hy\\002_空991002.BLK");
    EXPECT_TRUE(group.m_arStocks.empty());
    EXPECT_EQ(group.m_strPath, CString("Group\\hy\\000_行业板块.BIL"));

    // A broken body loads nothing but the file was read.
    group.LoadFromPath("Group\\hy\\003_半991003.BLK");
    EXPECT_TRUE(group.m_arStocks.empty());
    EXPECT_EQ(group.m_strPath, CString("Group\\hy\\003_半991003.BLK"));

    // A missing file: the lists are emptied and the name taken, nothing more.
    group.LoadFromPath("Group\\hy\\001_银行991001.BLK");
    group.LoadFromPath("Group\\hy\\009_无991009.BLK");
    EXPECT_EQ(group.m_strName, CString("无"));
    EXPECT_TRUE(group.m_arStocks.empty());
    EXPECT_EQ(group.m_strPath, CString("Group\\hy\\001_银行991001.BLK"));
    group.LoadFromPath("");  // an empty path does nothing at all
    EXPECT_EQ(group.m_strName, CString("无"));

    // Without a backslash the name is left as it was.
    WriteFileBytes(m_dir.file("plain.bil"), Codes({600000}));
    group.m_strName = "原名";
    group.LoadFromPath("plain.bil");
    EXPECT_EQ(group.m_strName, CString("原名"));
    EXPECT_EQ(CodeList(group.m_arCodes), std::vector<int>({600000}));
}

// ------------------------------------------------------------ order

TEST_F(StockGroupTest, InsertStockAppendsOrOrdersAndRefusesDuplicates)
{
    CGoods* a = Stock(600000, "浦发银行", 10.0f);
    CGoods* b = Stock(600036, "招商银行", 30.0f);
    CGoods* c = Stock(1000001, "深发展Ａ", 20.0f);
    CGoods* d = Stock(600016, "民生银行", 20.0f);

    CStockGroup user;
    user.m_strClass = kSelf;
    EXPECT_EQ(user.InsertStock(c), 0);
    EXPECT_EQ(user.InsertStock(a), 1);
    EXPECT_EQ(user.InsertStock(a), -1);
    EXPECT_EQ(FullCodes(user.m_arStocks), std::vector<int>({1000001, 600000}));

    // By last price, descending; equal prices fall back to market, kind, code.
    CStockGroup byPrice;
    byPrice.m_strClass = kSelf;
    byPrice.m_nSortField = FIELD_LAST;
    byPrice.m_nSortDir = -1;
    for (CGoods* p : {a, b, c, d}) byPrice.InsertStock(p);
    EXPECT_EQ(FullCodes(byPrice.m_arStocks), std::vector<int>({600036, 600016, 1000001, 600000}));
    EXPECT_EQ(byPrice.InsertStock(d), -1);

    // The system class is always ordered: by market, kind and code.
    CStockGroup sys;
    sys.m_strClass = kSystem;
    for (CGoods* p : {c, b, d, a}) sys.InsertStock(p);
    EXPECT_EQ(FullCodes(sys.m_arStocks), std::vector<int>({600000, 600016, 600036, 1000001}));

    // Direction 0 with a field makes every pair equal: only the first enters.
    CStockGroup flat;
    flat.m_strClass = kSystem;
    flat.m_nSortField = FIELD_LAST;
    EXPECT_EQ(flat.InsertStock(b), 0);
    EXPECT_EQ(flat.InsertStock(a), -1);
    EXPECT_EQ(flat.m_arStocks.size(), 1u);
}

TEST_F(StockGroupTest, RemoveReverseAndNavigate)
{
    CGoods* a = Stock(600000, "浦发银行");
    CGoods* b = Stock(600036, "招商银行");
    CGoods* c = Stock(1000001, "深发展Ａ");
    CStockGroup group;
    group.m_strClass = kSelf;
    EXPECT_EQ(group.GetNextCode(600000), 600000);  // empty sector: the argument
    EXPECT_EQ(group.GetPrevCode(600000), 600000);
    for (CGoods* p : {a, b, c}) group.InsertStock(p);
    group.m_arCodes = {600000, 600036, 1000001};

    struct Nav
    {
        int code, next, prev;
    } navs[] = {{600000, 600036, 1000001}, {600036, 1000001, 600000}, {1000001, 600000, 600036}, {5, -1, -1}};
    for (const Nav& n : navs) {
        EXPECT_EQ(group.GetNextCode(n.code), n.next) << n.code;
        EXPECT_EQ(group.GetPrevCode(n.code), n.prev) << n.code;
    }
    EXPECT_EQ(group.IndexOfStock(1000001), 2);
    EXPECT_EQ(group.IndexOfStock(2), -1);

    group.ReverseStocks();
    EXPECT_EQ(FullCodes(group.m_arStocks), std::vector<int>({1000001, 600036, 600000}));
    EXPECT_EQ(CodeList(group.m_arCodes), std::vector<int>({1000001, 600036, 600000}));

    group.InsertStock(b);  // already there
    group.m_arStocks.push_back(b);
    group.RemoveStock(b);  // the first entry only; the codes stay
    EXPECT_EQ(FullCodes(group.m_arStocks), std::vector<int>({1000001, 600000, 600036}));
    EXPECT_EQ(group.m_arCodes.size(), 3u);
    EXPECT_EQ(group.GetClassName(), kSelf);
}

TEST_F(StockGroupTest, SystemGroupsByIndex)
{
    struct Row
    {
        short index;
        const char* name;
        int mask;
    } rows[] = {{0, "商品顺序", 0x3E07E}, {1, "沪Ａ股", 0x2},   {3, "深Ａ股", 0x2000},  {11, "指数", 0x1001},
                {12, "", 0},               {13, "沪权证", 0x400}, {15, "DDE排序", 0x4000000}, {16, "", 0},
                {-1, "", 0}};
    for (const Row& r : rows) {
        CStockGroup group;
        group.SetSystemGroup(r.index);
        EXPECT_EQ(group.m_strClass, kSystem);
        EXPECT_EQ(group.m_strName, CString(r.name)) << r.index;
        EXPECT_EQ(group.m_nTypeMask, r.mask) << r.index;
    }
}

TEST_F(StockGroupTest, SystemSectorLoadsFromTheStockTableInOrder)
{
    Stock(1000002, "万科Ａ");
    Stock(600036, "招商银行");
    Stock(600000, "浦发银行");
    Stock(1300001, "特锐德");
    CStockGroup group;
    group.SetSystemGroup(1);  // 沪Ａ股
    group.LoadGroup();
    EXPECT_EQ(FullCodes(group.m_arStocks), std::vector<int>({600000, 600036}));
    ASSERT_EQ(group.m_arCodeTexts.size(), 2u);
    EXPECT_EQ(group.m_arCodeTexts[1], CString("600036"));
    EXPECT_EQ(group.m_arNames[1], CString("招商银行"));
    group.LoadGroup();  // a reload does not pile up the texts
    EXPECT_EQ(group.m_arCodeTexts.size(), 2u);

    // No sector (12): RefreshStocks rebuilds from the codes it holds.
    group.SetSystemGroup(12);
    group.m_arCodes = {1300001, 600000, 777};
    EXPECT_EQ(group.RefreshStocks(), 2);
    EXPECT_EQ(FullCodes(group.m_arStocks), std::vector<int>({600000, 1300001}));

    group.SetSystemGroup(14);  // 创业板
    EXPECT_EQ(group.RefreshStocks(), 1);
    EXPECT_EQ(FullCodes(group.m_arStocks), std::vector<int>({1300001}));
}

// ------------------------------------------------------------ files

TEST_F(StockGroupTest, SaveWritesTheCodesAndCreatesTheClassFolder)
{
    CGoods* a = Stock(600000, "浦发银行");
    CGoods* c = Stock(1000001, "深发展Ａ");
    CStockGroup group;
    group.m_strClass = "我的类";
    group.m_strName = "甲";
    group.InsertStock(c);
    group.InsertStock(a);
    ASSERT_TRUE(group.Save());
    EXPECT_EQ(ReadFileBytes(SectorFile("我的类", "甲")), Codes({1000001, 600000}));

    ASSERT_TRUE(WriteGroupFile("我的类", "乙", {1, 2, 3}));
    EXPECT_EQ(ReadFileBytes(SectorFile("我的类", "乙")), Codes({1, 2, 3}));
    ASSERT_TRUE(CreateGroupFile("我的类", "乙"));
    EXPECT_TRUE(FileExists(FromRealPath(SectorFile("我的类", "乙"))));
    EXPECT_EQ(ReadFileBytes(SectorFile("我的类", "乙")), "");

    EXPECT_FALSE(WriteGroupFile(kSystem, "沪A股", {1}));
    EXPECT_FALSE(CreateGroupFile(kSystem, "沪A股"));
    group.SetSystemGroup(1);
    EXPECT_FALSE(group.Save());
}

TEST_F(StockGroupTest, AFailedSaveKeepsTheOldSectorFile)
{
    WriteSector(kSelf, "甲", Codes({600000, 600036}));
    platform_testing::FailWritesAfter(5);
    EXPECT_FALSE(WriteGroupFile(kSelf, "甲", {1, 2, 3, 4}));
    platform_testing::ClearWriteFailure();
    EXPECT_EQ(ReadFileBytes(SectorFile(kSelf, "甲")), Codes({600000, 600036}));
}

TEST_F(StockGroupTest, NamesThatWouldLeaveTheirFolderAreRefused)
{
    WriteFileBytes(m_dir.file("TVORK.ini"), "[System]\n");
    WriteFileBytes(m_dir.file("x.BLK"), Codes({1}));
    WriteSector(kSelf, "甲", Codes({1}));
    const char* bad[] = {"", ".", "..", "..\\..\\etc", "a\\b", "a/b", "../x"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(WriteGroupFile(kSelf, name, {1}));
        EXPECT_FALSE(WriteGroupFile(name, "甲", {1}));
        EXPECT_FALSE(CreateGroupFile(kSelf, name));
        EXPECT_FALSE(DeleteGroupFile(name, "x"));
        EXPECT_FALSE(DeleteGroupFile(kSelf, name));
        EXPECT_FALSE(RenameGroupFile(kSelf, "甲", name));
        EXPECT_FALSE(CreateGroupClass(name));
        EXPECT_FALSE(DeleteGroupClass(name));
        EXPECT_FALSE(RenameGroupClass(kSelf, name));
        EXPECT_FALSE(CopyGroupFile(kSelf, name, "甲"));
        EXPECT_FALSE(CopyGroupFileAsNew(kSelf, kSelf, name));
        EXPECT_FALSE(GroupFileExists(name, "x"));
        EXPECT_FALSE(IsStockInGroup(name, "x", 1));
    }
    // Everything in and around the application folder is still there.
    EXPECT_EQ(ReadFileBytes(m_dir.file("TVORK.ini")), "[System]\n");
    EXPECT_EQ(ReadFileBytes(m_dir.file("x.BLK")), Codes({1}));
    EXPECT_EQ(ReadFileBytes(SectorFile(kSelf, "甲")), Codes({1}));
}

TEST_F(StockGroupTest, ClassesAreListedCreatedRenamedAndDeleted)
{
    std::vector<CString> classes;
    ListGroupClasses(classes);
    EXPECT_EQ(classes, std::vector<CString>({kSystem}));

    EXPECT_TRUE(CreateGroupClass(kSelf));
    EXPECT_FALSE(CreateGroupClass(kSelf));  // already there
    EXPECT_FALSE(CreateGroupClass(kSystem));
    ListGroupClasses(classes);
    EXPECT_EQ(classes, std::vector<CString>({kSystem, kSelf}));

    EXPECT_TRUE(GroupClassExists(kSystem));
    EXPECT_TRUE(GroupClassExists(kSelf));
    WriteFileBytes(m_dir.file("Abc/x.BLK"), "");
    EXPECT_TRUE(GroupClassExists("Abc"));
    EXPECT_FALSE(GroupClassExists("ABC"));  // exactly, case included
    EXPECT_FALSE(GroupClassExists("无此类"));
    // A folder whose name GBK cannot hold (copied in from elsewhere) lists
    // under another spelling that leads to no folder: no class of that
    // spelling, whatever the settings name.
    const char* const kUnheld = "Ab\xF0\x9F\x98\x80";
    WriteFileBytes(m_dir.file(kUnheld) + "/x.BLK", Codes({1}));
    const CString strLossy(Utf8ToGbk(kUnheld).c_str());
    ASSERT_NE(GbkToUtf8(strLossy), kUnheld);
    EXPECT_FALSE(GroupClassExists(strLossy));
    WritePrivateProfileString("GroupSet", "ClassList", strLossy, "TVORK.ini");
    ListGroupClasses(classes);
    EXPECT_EQ(std::count(classes.begin(), classes.end(), strLossy), 0);
    WritePrivateProfileString("GroupSet", "ClassList", nullptr, "TVORK.ini");

    EXPECT_FALSE(RenameGroupClass(kSystem, "新类"));
    EXPECT_FALSE(RenameGroupClass("Abc", kSystem));
    EXPECT_FALSE(RenameGroupClass("Abc", kSelf));  // never onto another class
    EXPECT_TRUE(RenameGroupClass("Abc", "新类"));
    EXPECT_TRUE(FileExists(FromRealPath(m_dir.file(U8("新类/x.BLK")))));

    // A sub-folder stays, and so does the class folder.
    WriteFileBytes(m_dir.file(U8("新类/sub/keep.txt")), "k");
    EXPECT_FALSE(DeleteGroupClass("新类"));
    EXPECT_TRUE(FolderExists(FromRealPath(m_dir.file(U8("新类/sub")))));
    EXPECT_FALSE(FileExists(FromRealPath(m_dir.file(U8("新类/x.BLK")))));

    WriteSector(kSelf, "甲", Codes({1}));
    EXPECT_TRUE(DeleteGroupClass(kSelf));
    EXPECT_FALSE(FolderExists(FromRealPath(m_dir.file(U8(kSelf)))));
    EXPECT_FALSE(DeleteGroupClass(kSystem));
}

// Whatever the user named his classes, they are listed: the user's own
// class under the name a rename gave it (the default class, which is also
// where his sectors are added), an empty class made here, a class folder
// holding sectors; the program's own folders are no classes.
TEST_F(StockGroupTest, EveryCustomClassIsListedWhateverItsName)
{
    const auto Listed = [] {
        std::vector<CString> classes;
        ListGroupClasses(classes);
        std::sort(classes.begin() + 1, classes.end());
        return classes;
    };
    WriteSector(kSelf, "自选股", Codes({600000}));
    WriteFileBytes(m_dir.file("temp/x.tmp"), "t");
    WriteFileBytes(m_dir.file("Group/TVGoods.dat"), "g");
    ASSERT_TRUE(CreateDirectory("update"));
    EXPECT_EQ(GetUserGroupClass(), kSelf);
    EXPECT_EQ(Listed(), std::vector<CString>({kSystem, kSelf}));

    // The rename, as the sector dialog makes it: the default class follows.
    ASSERT_TRUE(RenameGroupClass(kSelf, "Zdy2"));
    WritePrivateProfileString("GroupSet", "DefaultClass", "Zdy2", "TVORK.ini");
    EXPECT_EQ(GetUserGroupClass(), CString("Zdy2"));
    EXPECT_EQ(Listed(), std::vector<CString>({kSystem, CString("Zdy2")}));
    std::vector<CString> groups;
    ListGroups(GetUserGroupClass(), groups);
    EXPECT_EQ(groups, std::vector<CString>({"自选股"}));

    // A class made empty, and one an older client left with its sectors.
    ASSERT_TRUE(CreateGroupClass("新建板块类"));
    WriteFileBytes(m_dir.file(U8("旧类/甲.BLK")), Codes({1}));
    const std::vector<CString> all = {kSystem, CString("Zdy2"), CString("旧类"), CString("新建板块类")};
    EXPECT_EQ(Listed(), all);
    // An empty class keeps its place under a new name, and is gone when deleted.
    ASSERT_TRUE(RenameGroupClass("新建板块类", "空类"));
    EXPECT_EQ(Listed(), std::vector<CString>({kSystem, CString("Zdy2"), CString("旧类"), CString("空类")}));
    ASSERT_TRUE(DeleteGroupClass("空类"));
    EXPECT_EQ(Listed(), std::vector<CString>({kSystem, CString("Zdy2"), CString("旧类")}));

    // A default class that names nothing a class may be gives the usual one.
    for (const char* pszBad : {"", "系统板块类", "a\\b", ".."}) {
        WritePrivateProfileString("GroupSet", "DefaultClass", pszBad, "TVORK.ini");
        EXPECT_EQ(GetUserGroupClass(), kSelf) << pszBad;
    }
}

TEST_F(StockGroupTest, ListsAndTestsSectorFiles)
{
    std::vector<CString> groups;
    ListGroups(kSystem, groups);
    ASSERT_EQ(groups.size(), 25u);
    EXPECT_EQ(groups.front(), CString("沪市指数"));
    EXPECT_EQ(groups.back(), CString("深权证"));

    WriteSector(kSelf, "甲", Codes({1}));
    WriteSector(kSelf, "乙", "");
    WriteFileBytes(m_dir.file(U8(kSelf) + "/notes.txt"), "n");
    ListGroups(kSelf, groups);
    std::sort(groups.begin(), groups.end());
    std::vector<CString> expected = {CString("乙"), CString("甲")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(groups, expected);
    ListGroups("无此类", groups);
    EXPECT_TRUE(groups.empty());

    EXPECT_TRUE(GroupFileExists(kSystem, "深A股"));
    EXPECT_FALSE(GroupFileExists(kSystem, "沪Ａ股"));  // the category names hold here
    EXPECT_TRUE(GroupFileExists(kSelf, "甲"));
    EXPECT_FALSE(GroupFileExists(kSelf, "丙"));

    EXPECT_FALSE(GroupFileExistsInGroupDir(kSystem, "深A股"));
    EXPECT_FALSE(GroupFileExistsInGroupDir(kSelf, "甲"));
    EXPECT_TRUE(GroupFileExistsInGroupDir(kSelf, "乙"));  // empty
    EXPECT_TRUE(GroupFileExistsInGroupDir(kSelf, "丙"));  // missing

    EXPECT_EQ(GetCategoryMask("沪深A股"), 0x2002002);
    EXPECT_EQ(GetCategoryMask("沪深股票"), static_cast<int>(0xFFFFFFFF));
    EXPECT_EQ(GetCategoryMask("沪Ａ股"), 0);
}

TEST_F(StockGroupTest, MembershipAndReadingBySectorFileOrCategory)
{
    Stock(600000, "浦发银行");
    Stock(1000001, "深发展Ａ");
    WriteSector(kSelf, "甲", Codes({1000001, 777, 600000}));
    WriteSector(kSelf, "坏", Codes({600000}) + "x");

    EXPECT_TRUE(IsStockInGroup(kSelf, "甲", 600000));
    EXPECT_TRUE(IsStockInGroup(kSelf, "甲", 777));
    EXPECT_FALSE(IsStockInGroup(kSelf, "甲", 600036));
    EXPECT_FALSE(IsStockInGroup(kSelf, "坏", 600000));
    EXPECT_FALSE(IsStockInGroup(kSelf, "无", 600000));
    EXPECT_TRUE(IsStockInGroup(kSystem, "沪A股", 600000));
    EXPECT_FALSE(IsStockInGroup(kSystem, "深A股", 600000));
    EXPECT_FALSE(IsStockInGroup(kSystem, "沪A股", 600111));  // not in the stock table

    std::vector<CGoods*> stocks = {nullptr};
    ReadGroupStocks(kSelf, "甲", stocks);
    EXPECT_EQ(FullCodes(stocks), std::vector<int>({1000001, 600000}));  // 777 skipped
    ReadGroupStocks(kSelf, "坏", stocks);
    EXPECT_TRUE(stocks.empty());
    ReadGroupStocks(kSystem, "沪深A股", stocks);
    EXPECT_EQ(FullCodes(stocks), std::vector<int>({600000, 1000001}));
}

TEST_F(StockGroupTest, CopiesWithinAClassGetNumberedNames)
{
    WriteSector(kSelf, "X", Codes({600000}));
    for (const char* name : {"复件 X", "复件 X(2)", "复件 X(3)"}) {
        ASSERT_TRUE(CopyGroupFileAsNew(kSelf, kSelf, "X"));
        EXPECT_EQ(ReadFileBytes(SectorFile(kSelf, name)), Codes({600000})) << U8(name);
    }
    EXPECT_FALSE(CopyGroupFileAsNew(kSelf, kSelf, "无此板块"));
    EXPECT_FALSE(CopyGroupFileAsNew(kSystem, kSelf, "沪A股"));
    EXPECT_FALSE(CopyGroupFile(kSelf, kSelf, "X"));
}

TEST_F(StockGroupTest, CopyIntoAnotherClassAsksBeforeReplacing)
{
    MessageBoxRecorder boxes;
    WriteSector(kSelf, "X", Codes({600000}));
    WriteSector("其他", "X", Codes({1}));

    boxes.QueueAnswer(IDNO);
    EXPECT_FALSE(CopyGroupFile(kSelf, "其他", "X"));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, CString("“其他”中已有“X”板块，是否覆盖？"));
    EXPECT_EQ(boxes.Boxes()[0].caption, CString("信息提示"));
    EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(ReadFileBytes(SectorFile("其他", "X")), Codes({1}));

    // Yes, but the copy fails: the sector that was there stays whole.
    boxes.QueueAnswer(IDYES);
    platform_testing::FailWritesAfter(2);
    EXPECT_FALSE(CopyGroupFileAsNew(kSelf, "其他", "X"));
    platform_testing::ClearWriteFailure();
    EXPECT_EQ(ReadFileBytes(SectorFile("其他", "X")), Codes({1}));

    boxes.QueueAnswer(IDYES);
    EXPECT_TRUE(CopyGroupFile(kSelf, "其他", "X"));
    EXPECT_EQ(ReadFileBytes(SectorFile("其他", "X")), Codes({600000}));

    // A new target needs no question; the target class must exist.
    EXPECT_FALSE(CopyGroupFile(kSelf, "第三", "X"));
    ASSERT_TRUE(CreateGroupClass("第三"));
    EXPECT_TRUE(CopyGroupFile(kSelf, "第三", "X"));
    EXPECT_EQ(boxes.Count(), 3u);
}

TEST_F(StockGroupTest, RenameAndDeleteSectorFiles)
{
    WriteSector(kSelf, "甲", Codes({1}));
    WriteSector(kSelf, "乙", Codes({2}));
    EXPECT_FALSE(RenameGroupFile(kSelf, "甲", "乙"));  // never replaces another sector
    EXPECT_EQ(ReadFileBytes(SectorFile(kSelf, "乙")), Codes({2}));
    EXPECT_TRUE(RenameGroupFile(kSelf, "甲", "丙"));
    EXPECT_EQ(ReadFileBytes(SectorFile(kSelf, "丙")), Codes({1}));
    EXPECT_FALSE(GroupFileExists(kSelf, "甲"));
    EXPECT_FALSE(RenameGroupFile(kSelf, "甲", "丁"));
    EXPECT_FALSE(RenameGroupFile(kSystem, "沪A股", "丁"));

    EXPECT_TRUE(DeleteGroupFile(kSelf, "丙"));
    EXPECT_FALSE(DeleteGroupFile(kSelf, "丙"));
    EXPECT_FALSE(DeleteGroupFile(kSystem, "沪A股"));
}

// An edit reads the file as it stands: codes the stock table does not know
// stay, a stock held already is not doubled, a missing file is made by an
// add only, and a folder in a file's place is not written over.
TEST_F(StockGroupTest, EditsChangeTheFileAsItStands)
{
    Stock(600000, "浦发银行");
    WriteSector(kSelf, "甲", Codes({600000, 999999}));
    EXPECT_TRUE(AddCodesToGroupFile(kSelf, "甲", {600001, 600000}));
    EXPECT_EQ(ReadFileBytes(SectorFile(kSelf, "甲")), Codes({600000, 999999, 600001}));
    EXPECT_TRUE(RemoveCodesFromGroupFile(kSelf, "甲", {600000, 600002}));
    EXPECT_EQ(ReadFileBytes(SectorFile(kSelf, "甲")), Codes({999999, 600001})) << "the unknown code stays";

    EXPECT_TRUE(RemoveCodesFromGroupFile(kSelf, "乙", {600000}));
    EXPECT_FALSE(GroupFileExists(kSelf, "乙")) << "nothing to remove from makes no file";
    EXPECT_TRUE(AddCodesToGroupFile(kSelf, "乙", {600000}));
    EXPECT_EQ(ReadFileBytes(SectorFile(kSelf, "乙")), Codes({600000}));
    EXPECT_FALSE(AddCodesToGroupFile(kSystem, "沪A股", {600000}));

    // A folder in the file's place is neither read nor written over.
    ASSERT_TRUE(CreateDirectory(kSelf + "\\丙.BLK"));
    EXPECT_FALSE(AddCodesToGroupFile(kSelf, "丙", {600000}));
    EXPECT_TRUE(FolderExists(kSelf + "\\丙.BLK"));
}

// A file that is not a whole number of codes reads as no stock; an add
// keeps its bytes beside it before writing and says where, and with no
// free name to keep them under the file stays as it is. A removal has no
// code to take out of it and leaves it alone.
TEST_F(StockGroupTest, AnAddKeepsADamagedFileAsideAndTells)
{
    MessageBoxRecorder boxes;
    const std::string damaged = Codes({600036, 1}) + "xy";
    WriteSector(kSelf, "甲", damaged);
    EXPECT_TRUE(RemoveCodesFromGroupFile(kSelf, "甲", {600036}));
    EXPECT_EQ(ReadFileBytes(SectorFile(kSelf, "甲")), damaged);
    EXPECT_EQ(boxes.Count(), 0u);

    EXPECT_TRUE(AddCodesToGroupFile(kSelf, "甲", {600000}));
    EXPECT_EQ(ReadFileBytes(SectorFile(kSelf, "甲")), Codes({600000}));
    EXPECT_EQ(ReadFileBytes(m_dir.file(U8(kSelf) + "/" + U8("甲Bad.dat"))), damaged);
    std::vector<CString> groups;
    ListGroups(kSelf, groups);
    EXPECT_EQ(groups, std::vector<CString>{"甲"}) << "the kept copy is no sector";
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, CString("板块文件自定义板块\\甲.BLK已损坏,原文件已另存为自定义板块\\甲Bad.dat。"
                                             "板块中原有的股票只保留在该文件中,板块甲现在只有新加入的股票。"));
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK | MB_ICONWARNING);

    // Every name a copy could take holds other bytes: nothing is written.
    boxes.Clear();
    WriteSector(kSelf, "乙", damaged);
    for (int n = 1; n <= kDamagedCopies; ++n)
        WriteFileBytes(m_dir.file(U8(kSelf) + "/" + U8(DamagedCopyName("乙Bad", ".dat", n))), "other");
    EXPECT_FALSE(AddCodesToGroupFile(kSelf, "乙", {600000}));
    EXPECT_EQ(ReadFileBytes(SectorFile(kSelf, "乙")), damaged);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, CString("板块文件自定义板块\\乙.BLK已损坏,原文件无法另存,保留不变。"));
}

// Every change of a sector file, from whichever function, is told to the
// watchers; a group follows a rename of its sector or of its class.
TEST_F(StockGroupTest, WatchersAreToldOfEveryChangeAndGroupsFollowRenames)
{
    struct Recorder : CSectorWatcher
    {
        std::vector<CString> seen;
        void OnSectorChanged(const SectorChange& c) override
        {
            CString s;
            s.Format("%d %s/%s>%s/%s", c.nKind, c.strClass.GetString(), c.strName.GetString(),
                     c.strNewClass.GetString(), c.strNewName.GetString());
            seen.push_back(s);
        }
    } rec;
    ASSERT_TRUE(CreateGroupFile(kSelf, "甲"));
    ASSERT_TRUE(AddCodesToGroupFile(kSelf, "甲", {600000}));
    ASSERT_TRUE(AddCodesToGroupFile(kSelf, "甲", {600000}));  // held already: no write
    ASSERT_TRUE(RemoveCodesFromGroupFile(kSelf, "甲", {600001}));  // not held: no write
    ASSERT_TRUE(RenameGroupFile(kSelf, "甲", "乙"));
    ASSERT_TRUE(CopyGroupFileAsNew(kSelf, kSelf, "乙"));
    ASSERT_TRUE(DeleteGroupFile(kSelf, "乙"));
    ASSERT_TRUE(RenameGroupClass(kSelf, "我的类"));
    ASSERT_TRUE(DeleteGroupClass("我的类"));
    const std::vector<CString> expected = {
        "0 自定义板块/甲>/", "0 自定义板块/甲>/", "1 自定义板块/甲>自定义板块/乙", "0 自定义板块/复件 乙>/",
        "2 自定义板块/乙>/", "1 自定义板块/>我的类/", "2 我的类/>/",
    };
    EXPECT_EQ(rec.seen, expected);

    auto change = [](int nKind, const CString& cls, const CString& name, const CString& newCls = CString(),
                     const CString& newName = CString()) { return SectorChange{nKind, cls, name, newCls, newName}; };
    CStockGroup group;
    group.m_strClass = kSelf;
    group.m_strName = "甲";
    const struct
    {
        SectorChange change;
        BOOL bConcerns;
        const char* pszClass;
        const char* pszName;
    } cases[] = {
        {change(SECTOR_STOCKS_CHANGED, kSelf, "乙"), FALSE, "自定义板块", "甲"},
        {change(SECTOR_STOCKS_CHANGED, kSelf, "甲"), TRUE, "自定义板块", "甲"},
        {change(SECTOR_RENAMED, kSelf, "甲", kSelf, "丙"), TRUE, "自定义板块", "丙"},
        {change(SECTOR_RENAMED, kSelf, "丁", kSelf, "丙"), TRUE, "自定义板块", "丙"},  // another file now under its name
        {change(SECTOR_RENAMED, kSelf, "", "类二", ""), TRUE, "类二", "丙"},
        {change(SECTOR_DELETED, "类二", ""), TRUE, "类二", "丙"},
        {change(SECTOR_DELETED, kSelf, "丙"), FALSE, "类二", "丙"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FollowSectorChange(group, c.change), c.bConcerns) << c.change.strName;
        EXPECT_EQ(group.m_strClass, c.pszClass);
        EXPECT_EQ(group.m_strName, c.pszName);
    }
    CStockGroup system;
    system.SetSystemGroup(1);
    EXPECT_FALSE(FollowSectorChange(system, change(SECTOR_DELETED, kSystem, "")));
}

}  // namespace
