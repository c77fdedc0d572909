// The ranking and report list page: the column file of the screen width, the
// sort field of each ranking type, Home and End into the ranking tables, the
// codes "07" and "08" over the market tabs, the market and sector context
// commands, sorting by a column title, the right-click menu and deleting a
// stock from a self-defined sector.
#include "AppFolderFixture.h"
#include "MessageBoxRecorder.h"
#include "QuoteListFixture.h"
#include "blocks/MenuEx.h"
#include "blocks/RankTableBlock.h"
#include "blocks/TopListBlock.h"
#include "platform/Dialog.h"
#include "platform/SystemPath.h"

using namespace blocktest;

namespace {

class StockListPageTest : public QuoteListFixture
{
protected:
    std::string ColumnFile(const CStockListBlock& list) const { return testsupport::U8(list.GetColumnFilePath()); }
    // The real path of the list's column file.
    std::string RealColumnFile(const CStockListBlock& list) const { return ToRealPath(list.GetColumnFilePath()); }
    static std::string Record(short nField, const char* pszCaption = "", int nFirst = 0x11223344)
    {
        CGridField f;
        f.m_nFieldId = nField;
        f.SetCaption(pszCaption);
        f.m_bIndicator = *pszCaption ? 1 : 0;
        std::string bytes(4, '\0');
        std::memcpy(bytes.data(), &nFirst, 4);
        BYTE raw[GRID_FIELD_SIZE];
        f.ToBytes(raw);
        bytes.append(reinterpret_cast<const char*>(raw), GRID_FIELD_SIZE);
        return bytes;
    }
};

TEST_F(StockListPageTest, TheScreenWidthNamesTheColumnFile)
{
    EXPECT_STREQ(CStockListBlock::ColumnFileName(800), "TVPM800600.dat");
    EXPECT_STREQ(CStockListBlock::ColumnFileName(1024), "TVPM1024768.dat");
    EXPECT_STREQ(CStockListBlock::ColumnFileName(1152), "TVPM1152864.dat");
    EXPECT_STREQ(CStockListBlock::ColumnFileName(1280), "TVPM12801024.dat");
    EXPECT_STREQ(CStockListBlock::ColumnFileName(1600), "TVPM12801024.dat");
    CStockListBlock list;
    EXPECT_NE(list.GetColumnFilePath().Find("User\\TVPM"), -1);
}

TEST_F(StockListPageTest, ColumnFilesOfWholeRecordsGiveTheirColumnsOthersTheDefaults)
{
    CStockListBlock list;
    const std::string path = RealColumnFile(list);
    // Two records whatever their first four bytes hold.
    testsupport::WriteFileBytes(path, Record(-1) + Record(GRID_FIELD_INDICATOR, "MACD", -7));
    list.LoadColumns();
    ASSERT_EQ(list.m_fields.size(), 2u);
    EXPECT_EQ(list.m_fields[0]->m_nFieldId, -1);
    EXPECT_EQ(list.m_fields[1]->m_nFieldId, GRID_FIELD_INDICATOR);
    EXPECT_EQ(list.m_fields[1]->GetTitle(), "MACD");
    // 399 bytes, or no file: the ten default columns.
    testsupport::WriteFileBytes(path, std::string(399, '\0'));
    list.LoadColumns();
    ASSERT_EQ(list.m_fields.size(), 10u);
    EXPECT_EQ(list.m_fields[9]->m_nFieldId, FIELD_ASK_PRICE);
    std::remove(path.c_str());
    list.LoadColumns();
    EXPECT_EQ(list.m_fields.size(), 10u);
    // Saved columns come back from the file: a 32-bit zero and the record.
    list.m_fields[1]->m_nWidth = 11;
    ASSERT_TRUE(list.SaveColumns());
    const std::string saved = testsupport::ReadFileBytes(path);
    ASSERT_EQ(saved.size(), 400u);
    EXPECT_EQ(saved.substr(0, 4), std::string(4, '\0'));
    CStockListBlock other;
    other.LoadColumns();
    ASSERT_EQ(other.m_fields.size(), 10u);
    EXPECT_EQ(other.m_fields[1]->m_nWidth, 11) << "a column change reaches every page";
}

TEST_F(StockListPageTest, RankingTypesSortByTheirFields)
{
    const short expected[] = {25, 29, 23, 5, 6, 26, 31, 2, -104, -103};
    for (int t = 0; t < RANK_TYPE_COUNT; ++t) EXPECT_EQ(CStockListBlock::SortFieldOf(t), expected[t]) << t;
    EXPECT_EQ(CStockListBlock::SortFieldOf(10), 25) << "a type outside 0-9 is type 0";
    EXPECT_EQ(CStockListBlock::SortFieldOf(-1), 25);
    CStockListBlock list;
    list.m_nSortType = 8;
    list.LoadColumns();
    EXPECT_EQ(list.m_group.m_nSortField, -104);
    EXPECT_EQ(list.m_group.m_nSortDir, -1) << "descending";
    list.m_nSystemGroup = 12;
    list.LoadColumns();
    EXPECT_EQ(list.m_group.m_nSortField, GRID_FIELD_INDICATOR) << "the user's sector sorts by the computed value";
    list.m_nSortType = 12;
    list.LoadColumns();
    EXPECT_EQ(list.m_nSortType, 0);
}

TEST_F(StockListPageTest, HomeAndEndStepTheTypesIntoTheRankingTables)
{
    AddStocks(20);
    auto list = MakeList();
    list->m_nSystemGroup = 1;
    EXPECT_EQ(list->KeyDown(VK_END), TRUE);
    EXPECT_EQ(list->m_nSortType, 1);
    EXPECT_EQ(list->m_group.m_nSortField, 29);
    list->m_nSortType = 9;
    list->KeyDown(VK_END);
    ASSERT_EQ(host.m_screens.size(), 1u);
    EXPECT_EQ(host.m_screens[0], SCREEN_RANK_TABLE);
    auto* pTable = dynamic_cast<CRankTableBlock*>(host.m_shown[0].get());
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(dynamic_cast<CTopListBlock*>(pTable), nullptr);
    EXPECT_EQ(pTable->m_group.m_strName, "沪Ａ股");
    list->m_nSortType = 0;
    list->KeyDown(VK_HOME);
    ASSERT_EQ(host.m_screens.size(), 2u);
    EXPECT_EQ(host.m_screens[1], SCREEN_TOP_LISTS);
    EXPECT_NE(dynamic_cast<CTopListBlock*>(host.m_shown[1].get()), nullptr);
    // Back on the page, its next Init starts from type 0 again.
    list->Init();
    EXPECT_EQ(list->m_nSortType, 0);
}

TEST_F(StockListPageTest, CodesSevenAndEightStepTheMarketTabs)
{
    AddStocks(20);
    auto list = MakeList();
    list->m_nListSource = 0;
    EXPECT_FALSE(list->OnKeyCode("07"));
    EXPECT_EQ(list->m_nListSource, 10) << "07 on tab 0 selects 自选股";
    EXPECT_FALSE(list->OnKeyCode("08"));
    EXPECT_EQ(list->m_nListSource, 0) << "08 on tab 10 selects 全部股票";
    EXPECT_EQ(list->m_group.m_strName, "沪深股票");
    EXPECT_EQ(list->m_tabNames[0], "沪深股票");
    list->OnKeyCode("08");
    list->OnKeyCode("08");
    list->OnKeyCode("08");
    EXPECT_EQ(list->m_nListSource, 3);
    EXPECT_EQ(list->m_nSystemGroup, 9) << "中小板";
    EXPECT_EQ(list->m_group.m_strName, "中小板");
}

TEST_F(StockListPageTest, AMarketEntryNamesItsTab)
{
    AddStocks(20);
    auto list = MakeList();
    EXPECT_EQ(list->OnContextCommand(34402), 1);
    EXPECT_EQ(list->m_nListSource, 1);
    EXPECT_EQ(list->m_group.m_strName, "沪A股");
    EXPECT_EQ(list->m_tabNames[1], "沪A股") << "the tab shows the list it stands for";
    EXPECT_EQ(list->m_group.m_nSortField, 25);
    EXPECT_EQ(list->GetRowListSize(), 20);
    EXPECT_EQ(list->OnContextCommand(34407), 0) << "beyond the Shanghai entries";
    EXPECT_EQ(list->m_group.m_strName, "沪A股");
}

TEST_F(StockListPageTest, SortingByTitleLeavesTheNameColumnAndFlipsASecondTime)
{
    AddStocks(20);
    auto list = MakeList();
    const short nFieldBefore = list->m_group.m_nSortField;
    list->SortByColumnName("名称");
    EXPECT_EQ(list->m_group.m_nSortField, nFieldBefore);
    list->SortByColumnName("最高");
    EXPECT_EQ(list->m_group.m_nSortField, FIELD_HIGH);
    EXPECT_EQ(list->m_cSortSign, 255);
    list->SortByColumnName("最高");
    EXPECT_EQ(list->m_cSortSign, 1);
    list->SortByColumnName("没有");
    EXPECT_EQ(list->m_group.m_nSortField, FIELD_HIGH);
}

TEST_F(StockListPageTest, TheRightClickMenuOffersRankingsAndTheSectorCommands)
{
    AddStocks(5);
    ASSERT_TRUE(CreateGroupClass(SELF_GROUP_CLASS));
    std::vector<CGoods*> stocks = {GetDataTables().FindStock(600001), GetDataTables().FindStock(600003)};
    ASSERT_TRUE(WriteGroupStocks(SELF_GROUP_CLASS, "甲组", stocks));
    CStockListBlock list;
    list.m_group.m_strClass = SELF_GROUP_CLASS;
    list.m_group.m_strName = "甲组";
    Show(list, CRect(0, 0, 1200, 700));
    CMenuEx menu;
    menu.CreatePopupMenu();
    list.AppendContextMenu(&menu, CPoint());
    std::vector<CString> texts;
    for (int i = 0; i < menu.GetRecordCount(); ++i) texts.push_back(menu.GetItem(i)->m_strText);
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[0], "涨幅排名");
    EXPECT_EQ(texts[8], "科目设置");
    EXPECT_EQ(texts[10], "从甲组中删除该股票");

    // Deleting the selected stock rewrites the sector file.
    ASSERT_EQ(list.GetRowListSize(), 2);
    list.m_nSel = 0;
    const int nDeleted = list.GetRow(0)->m_nFullCode;
    EXPECT_TRUE(list.OnContextCommand(CMD_REMOVE_FROM_GROUP));
    EXPECT_FALSE(IsStockInGroup(SELF_GROUP_CLASS, "甲组", nDeleted));
    EXPECT_EQ(list.GetRowListSize(), 1);

    // A system sector has no delete entry.
    auto market = MakeList();
    CMenuEx menu2;
    menu2.CreatePopupMenu();
    market->AppendContextMenu(&menu2, CPoint());
    EXPECT_EQ(menu2.GetRecordCount(), 9);
}

// Deleting from a sector that cannot be written (full disk, read-only file)
// says so at once, and the list still shows the stock the file holds.
TEST_F(StockListPageTest, DeletingFromASectorThatCannotBeWrittenSaysSoAndKeepsTheRow)
{
    AddStocks(5);
    ASSERT_TRUE(CreateGroupClass(SELF_GROUP_CLASS));
    const std::vector<CGoods*> stocks = {GetDataTables().FindStock(600001), GetDataTables().FindStock(600003)};
    for (WriteFault fault : AllWriteFaults()) {
        SCOPED_TRACE(WriteFaultName(fault));
        ASSERT_TRUE(WriteGroupStocks(SELF_GROUP_CLASS, "甲组", stocks));
        CStockListBlock list;
        list.m_group.m_strClass = SELF_GROUP_CLASS;
        list.m_group.m_strName = "甲组";
        Show(list, CRect(0, 0, 1200, 700));
        ASSERT_EQ(list.GetRowListSize(), 2);
        list.m_nSel = 0;
        const int nCode = list.GetRow(0)->m_nFullCode;
        testsupport::MessageBoxRecorder boxes;
        {
            ScopedWriteFault failing(fault, ToRealPath(CString(SELF_GROUP_CLASS) + "\\甲组.BLK"));
            EXPECT_TRUE(list.OnContextCommand(CMD_REMOVE_FROM_GROUP));
        }
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{"保存板块文件出错，操作失败！"});
        EXPECT_TRUE(IsStockInGroup(SELF_GROUP_CLASS, "甲组", nCode));
        EXPECT_EQ(list.GetRowListSize(), 2);
    }
}

// 科目设置 with a column file that cannot be written (full disk, read-only
// file or User folder): the new columns stay on this page for this run, the
// user is told they were not kept, and the file keeps what it held, so a page
// made later shows the columns of the file.
TEST_F(StockListPageTest, ColumnsThatCannotBeSavedStayOnThePageAndAreTold)
{
    AddStocks(5);
    struct Case
    {
        WriteFault fault;
        bool bFileBefore;
    };
    std::vector<Case> cases;
    for (WriteFault fault : AllWriteFaults()) cases.push_back({fault, true});
    for (WriteFault fault : NewFileWriteFaults()) {
        if (fault != WriteFault::DiskFull) cases.push_back({fault, true});
        cases.push_back({fault, false});
    }
    SetDialogShownHook(AddFirstOfferedColumn);
    struct HookReset
    {
        ~HookReset() { SetDialogShownHook(nullptr); }
    } hookReset;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(WriteFaultName(c.fault)) + (c.bFileBefore ? ", file saved before" : ", no file"));
        CStockListBlock list;
        const std::string path = RealColumnFile(list);
        std::remove(path.c_str());
        ASSERT_TRUE(MakeSureDirectoryPathExists(list.GetColumnFilePath()));
        list.LoadColumns();
        const int nDefaultWidth = list.m_fields[1]->m_nWidth;
        ASSERT_NE(nDefaultWidth, 11);
        if (c.bFileBefore) {
            list.m_fields[1]->m_nWidth = 11;
            ASSERT_TRUE(list.SaveColumns());
        }
        const std::string before = testsupport::ReadFileBytes(path);
        Show(list, CRect(0, 0, 1200, 700));
        const size_t nColumns = list.m_fields.size();
        testsupport::MessageBoxRecorder boxes;
        {
            ScopedWriteFault failing(c.fault, path);
            EXPECT_TRUE(list.RunColumnSetup());
        }
        // The change is not refused: it shows for this run and is not kept.
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{"保存科目设置出错：新的栏目只在本次运行中显示，不会保留！"});
        EXPECT_EQ(list.m_fields.size(), nColumns + 1) << "the page shows the new column";
        EXPECT_EQ(testsupport::ReadFileBytes(path), before);
        EXPECT_EQ(FileExists(list.GetColumnFilePath()), c.bFileBefore ? TRUE : FALSE);
        CStockListBlock later;
        later.LoadColumns();
        ASSERT_EQ(later.m_fields.size(), 10u);
        EXPECT_EQ(later.m_fields[1]->m_nWidth, c.bFileBefore ? 11 : nDefaultWidth);

        // Writable again: the next setup is saved without a word.
        boxes.Clear();
        EXPECT_TRUE(list.RunColumnSetup());
        EXPECT_EQ(boxes.Count(), 0u);
        later.LoadColumns();
        EXPECT_EQ(later.m_fields.size(), nColumns + 2);
    }
}

// 进入该板块 runs the sector code of the row selected, however it was selected
// (the row the mouse last went over plays no part), and nothing while the
// selected row waits for its page.
TEST_F(StockListPageTest, EnteringTheSectorOfTheSelectedStockRunsItsShowCode)
{
    AddStocks(5);
    auto list = MakeList();
    list->m_nStockId = 600004;
    ASSERT_TRUE(list->KeyDown(VK_DOWN));
    ASSERT_TRUE(list->KeyDown(VK_DOWN));
    ASSERT_EQ(list->m_nSel, 2);
    const CQuoteRow* pRow = list->GetRow(2);
    ASSERT_NE(pRow, nullptr);
    ASSERT_NE(pRow->m_nFullCode, 600004);
    list->OnContextCommand(CMD_ENTER_GROUP);
    ASSERT_EQ(host.m_codes.size(), 1u);
    CString strCode;
    strCode.Format("SHOW%d", pRow->m_nFullCode);
    EXPECT_EQ(host.m_codes[0], strCode);

    list->m_bServerRows = TRUE;
    list->m_nHeldFirst = list->m_nHeldEnd = 0;
    list->OnContextCommand(CMD_ENTER_GROUP);
    EXPECT_EQ(host.m_codes.size(), 1u) << "no stock selected";
}

}  // namespace

// Back from a stock opened on the second page: the server's fresh order has
// moved the stock meanwhile (down a row, onto the next or the previous page,
// or far away); the list asks for the rows around the page it left, and the
// selection follows the stock onto the page that holds it, where Enter opens
// it. A stock not among those rows leaves the page and the row left.
TEST_F(StockListPageTest, BackFromAStockTheSelectionFollowsItIntoTheFreshOrder)
{
    constexpr int kStocks = 120;
    struct Case
    {
        const char* pszWhat;
        int nMoveTo;  // its row in the fresh order, counted from the row left; kStocks: gone
        int nPageShift;  // pages from the one left to the one shown
        bool bLeftAgain = false;  // left and taken back again before the rows came
    };
    const Case cases[] = {
        {"a row further down", 1, 0},
        {"the same row", 0, 0},
        {"onto the next page", 0, 1},
        {"onto the page before", 0, -1},
        {"too far to be among the rows asked for", kStocks, 0},
        {"left again before the rows came", 0, 1, true},
    };
    AddStocks(kStocks);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        host.m_pSocket->m_bConnected = TRUE;
        auto list = MakeList();
        const int p = list->m_nRowsPerPage;
        ASSERT_EQ(list->CQuoteListBlock::KeyDown(VK_NEXT), 1);
        ASSERT_EQ(list->m_nFirstRow, p);
        // The server's order, and the user's stock: the fourth row of page two.
        std::vector<DWORD> order;
        for (int i = 0; i < kStocks; ++i) order.push_back(static_cast<DWORD>(600000 + kStocks - 1 - i));
        auto rowsOf = [&](int nFirst, int nEnd) {
            std::vector<ReplyRow> rows;
            for (int i = nFirst; i < nEnd && i < static_cast<int>(order.size()); ++i)
                rows.push_back({order[static_cast<size_t>(i)], 10000, {}, "股票"});
            return rows;
        };
        Deliver(*list, Reply(*list, kStocks, 0, rowsOf(p, 2 * p)));
        const int nLeftRow = p + 3;
        list->m_nSel = static_cast<short>(nLeftRow);
        const int nStock = list->GetSelectedStock();
        ASSERT_EQ(nStock, static_cast<int>(order[static_cast<size_t>(nLeftRow)]));

        // Away on the stock's page, the figures move.
        list->RemoveData();
        const int nTarget = c.nMoveTo == kStocks ? -1 : nLeftRow + c.nMoveTo + c.nPageShift * p;
        order.erase(order.begin() + nLeftRow);
        if (nTarget >= 0) order.insert(order.begin() + nTarget, static_cast<DWORD>(nStock));
        else order.push_back(0);  // the stock left the sector's rows

        for (int nBack = 0; nBack < (c.bLeftAgain ? 2 : 1); ++nBack) {
            if (nBack > 0) list->RemoveData();
            list->ReturnFromHistory();
            list->SetRect(list->m_rect.left, list->m_rect.top, list->m_rect.right, list->m_rect.bottom);
            list->AddData();
        }
        ASSERT_LT(list->RequestFirstRow(), p) << "rows before the page are asked for";
        ASSERT_GT(list->m_nFollowEnd, 2 * p) << "and rows after it";
        EXPECT_EQ(list->m_vScroll.GetPos(), p) << "the page left stays until the rows come";
        Deliver(*list, Reply(*list, kStocks, 0, rowsOf(list->RequestFirstRow(), list->m_nFollowEnd)));

        const int nShown = p + c.nPageShift * p;
        EXPECT_EQ(list->m_vScroll.GetPos(), nShown);
        EXPECT_EQ(list->m_nFirstRow, nShown) << "the standing request asks for the page shown";
        EXPECT_EQ(list->RequestFirstRow(), nShown);
        EXPECT_FALSE(list->IsPageDue()) << "its rows came with the rows looked through";
        if (nTarget >= 0) {
            EXPECT_EQ(list->m_nSel, nTarget);
            EXPECT_EQ(list->GetSelectedStock(), nStock) << "Enter opens the stock the user left";
        } else {
            EXPECT_EQ(list->m_nSel, nLeftRow) << "the row left";
        }
        // The search ends with its rows: a later page is taken as usual.
        const int nSel = list->m_nSel;
        Deliver(*list, Reply(*list, kStocks, 0, rowsOf(nShown, nShown + p)));
        EXPECT_EQ(list->m_nSel, nSel);
        EXPECT_EQ(list->m_vScroll.GetPos(), nShown);
    }
    host.m_pSocket->m_bConnected = FALSE;
}

// Without a server the list's rows are the stock records in the sector's own
// order: back on the page, the selection follows the stock in it.
TEST_F(StockListPageTest, BackWithoutAServerTheSelectionFollowsTheLocalOrder)
{
    AddStocks(80);
    auto list = MakeList();
    const int p = list->m_nRowsPerPage;
    list->m_group.m_nSortField = FIELD_LAST;
    list->m_group.m_nSortDir = -1;
    list->m_nSel = 2;
    const int nStock = list->GetSelectedStock();
    ASSERT_GE(nStock, 0);
    // Its price leads the sector now.
    GetDataTables().FindStock(nStock)->m_fValues[FIELD_LAST] = 1.0e6f;
    list->RemoveData();
    list->ReturnFromHistory();
    list->SetRect(list->m_rect.left, list->m_rect.top, list->m_rect.right, list->m_rect.bottom);
    list->AddData();
    EXPECT_EQ(list->GetRow(0)->m_nFullCode, nStock);
    EXPECT_EQ(list->m_nSel, 0);
    EXPECT_EQ(list->GetSelectedStock(), nStock);
    EXPECT_EQ(list->m_vScroll.GetPos(), 0);
    EXPECT_LT(list->m_nSel, p);
}
