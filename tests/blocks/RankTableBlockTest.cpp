// The ranking tables: the nine tables as set up, the 11107 body, complete
// lists and updates decoded within the body (at most ten rows a table, an
// unknown stock added to the stock table, another sector's reply changing
// nothing but still writing the cache), the "Temp\MG<n>.dat" cache with its
// trading-date check, the visible rows of a table, keys and clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "blocks/QuoteCell.h"
#include "blocks/RankTableBlock.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "blocks/TopListBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/AppSession.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/CmdUI.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/Wnd.h"

namespace {

using blocktest::PutNetLong;
using blocktest::PutNetWord;

struct Entry
{
    BYTE cTable;
    int nCode;
    int nPreClose;
    const char* pszName;
    int nLast;
    int nValue;
};

std::vector<BYTE> Reply(DWORD dwMask, BYTE byKind, const std::vector<Entry>& entries, int nCount = -1)
{
    std::vector<BYTE> out;
    PutNetLong(out, dwMask);
    out.push_back(byKind);
    const WORD n = static_cast<WORD>(nCount < 0 ? static_cast<int>(entries.size()) : nCount);
    out.push_back(static_cast<BYTE>(n >> 8));
    out.push_back(static_cast<BYTE>(n));
    for (const Entry& e : entries) {
        out.push_back(e.cTable);
        PutNetLong(out, static_cast<DWORD>(e.nCode));
        PutNetLong(out, static_cast<DWORD>(e.nPreClose));
        char name[8] = {};
        std::memcpy(name, e.pszName, std::min<size_t>(std::strlen(e.pszName), 8));
        out.insert(out.end(), name, name + 8);
        PutNetLong(out, static_cast<DWORD>(e.nLast));
        PutNetLong(out, static_cast<DWORD>(e.nValue));
    }
    return out;
}

class RankTableTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        data_testing::ResetTables();
        net_testing::ResetSession();
        DefaultColorScheme(g_colorTable);
        GetDataTables().m_nTradeDate = 20240105;
        testsupport::AddStock(600000, "浦发银行");
        testsupport::AddStock(600036, "招商银行");
        block.m_nGroupIndex = 1;
        block.m_group.SetSystemGroup(1);
    }
    void Show(CRankTableBlock& b)
    {
        b.Init();
        b.SetRect(0, 0, 1500, 900);
        b.AddData();
    }
    void Deliver(CRankTableBlock& b, const std::vector<BYTE>& body, BOOL bDraw = TRUE)
    {
        CSockData* p = host.m_pSocket->GetSockData(b.m_dwDataID);
        ASSERT_NE(p, nullptr);
        p->OnReply(body.data(), static_cast<short>(body.size()));
        b.Data(bDraw);
    }
    DWORD Mask() const { return static_cast<DWORD>(block.m_group.m_nTypeMask); }
    std::string CachePath() const { return Real("Temp/MG1.dat"); }

    blocktest::TestHost host{1600, 1000};
    CRankTableBlock block;
};

TEST_F(RankTableTest, NineTitledTablesWithoutRows)
{
    const char* titles[9] = {"今日涨幅排名", "5分钟涨幅排名", "今日委比前几名", "今日跌幅排名", "5分钟跌幅排名",
                             "今日委比后几名", "今日震幅排名", "今日量比排名", "今日总金额排名"};
    const short fields[9] = {25, 31, 26, 25, 31, 26, 29, 23, 6};
    const signed char dirs[9] = {-1, -1, -1, 1, 1, 1, -1, -1, -1};
    for (int i = 0; i < 9; ++i) {
        const CRankTable& t = block.m_tables[i];
        EXPECT_EQ(t.m_strTitle, CString(titles[i]));
        EXPECT_EQ(t.m_nSortField, fields[i]);
        EXPECT_EQ(t.m_nSortDir, dirs[i]);
        EXPECT_EQ(t.m_nRowCount, 0);
        EXPECT_EQ(t.m_nVisibleRows, 6);
        EXPECT_EQ(t.m_pOwner, &block);
        EXPECT_EQ(t.m_rows[0].nFullCode, -1);
    }
    CString strPath;
    block.GetCachePath(strPath);
    EXPECT_EQ(strPath, GetAppFolder() + "Temp\\MG1.dat");
}

TEST_F(RankTableTest, LayoutAndVisibleRows)
{
    block.SetRect(0, 0, 900, 600);
    EXPECT_EQ(block.m_tables[0].m_rect, CRect(1, 1, 300, 200));
    EXPECT_EQ(block.m_tables[4].m_rect, CRect(301, 201, 600, 400));
    EXPECT_EQ(block.m_tables[8].m_rect, CRect(601, 401, 900, 600));
    const int lh = host.m_sizeChar.cy;
    CRankTable t;
    t.SetRect(0, 0, 100, 30);
    EXPECT_EQ(t.m_nVisibleRows, std::max(0, static_cast<int>((30 - 1.5 * lh) / (lh + 5))));
    t.SetRect(0, 0, 100, 2000);
    EXPECT_EQ(t.m_nVisibleRows, 10) << "never more than ten";
}

TEST_F(RankTableTest, RequestCarriesTheSectorsMask)
{
    Show(block);
    CSockData* p = host.m_pSocket->GetSockData(block.m_dwDataID);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_header.wType, MSG_RANK_LISTS);
    ASSERT_EQ(p->m_nBodyLen, 4);
    DWORD dw = 0;
    for (int i = 0; i < 4; ++i) dw = dw << 8 | p->m_pBody[i];
    EXPECT_EQ(dw, Mask());
    block.RemoveData();
    EXPECT_EQ(p->m_header.wType, 0);
}

TEST_F(RankTableTest, CompleteListsReplaceAndUpdatesChangeListedRows)
{
    Show(block);
    std::vector<Entry> full;
    for (int i = 0; i < 11; ++i) full.push_back({0, 600000, 10000, "浦发", 10000 + i, 1000 - i});
    full.push_back({5, 600036, 20000, "招行", 21000, -345});
    Deliver(block, Reply(Mask(), 0, full));
    EXPECT_EQ(block.m_tables[0].m_nRowCount, 10) << "an eleventh entry is not stored";
    EXPECT_FLOAT_EQ(block.m_tables[0].m_rows[9].fLast, 10.009f);
    EXPECT_FLOAT_EQ(block.m_tables[0].m_rows[0].fValue, 10.0f) << "percent in hundredths";
    EXPECT_EQ(block.m_tables[5].m_nRowCount, 1);
    EXPECT_FLOAT_EQ(block.m_tables[5].m_rows[0].fValue, -3.45f);
    CGoods* g = GetDataTables().FindStock(600036);
    EXPECT_FLOAT_EQ(g->m_fValues[FIELD_LAST], 21.0f);
    EXPECT_FLOAT_EQ(g->m_fValues[26], -3.45f);

    // An update of a listed stock changes its row; one of an unlisted stock
    // is not added.
    Deliver(block, Reply(Mask(), 1, {{5, 600036, 20000, "招行", 21500, -100}, {5, 600000, 1, "x", 1, 1}}));
    EXPECT_EQ(block.m_tables[5].m_nRowCount, 1);
    EXPECT_FLOAT_EQ(block.m_tables[5].m_rows[0].fLast, 21.5f);
    EXPECT_FLOAT_EQ(g->m_fValues[FIELD_LAST], 21.5f);
    // A new complete list empties the tables first.
    Deliver(block, Reply(Mask(), 0, {{1, 600000, 10000, "浦发", 10100, 55}}));
    EXPECT_EQ(block.m_tables[0].m_nRowCount, 0);
    EXPECT_EQ(block.m_tables[5].m_nRowCount, 0);
    EXPECT_EQ(block.m_tables[1].m_nRowCount, 1);
}

TEST_F(RankTableTest, EntriesAreReadOnlyWithinTheBody)
{
    Show(block);
    std::vector<BYTE> body = Reply(Mask(), 0,
                                   {{0, 600000, 10000, "一", 10000, 100},
                                    {9, 600000, 10000, "坏", 10000, 100},
                                    {2, 600000, 10000, "二", 10000, 100},
                                    {3, 600000, 10000, "三", 10000, 100}},
                                   40);
    body.resize(body.size() - 10);
    Deliver(block, body);
    EXPECT_EQ(block.m_tables[0].m_nRowCount, 1);
    EXPECT_EQ(block.m_tables[2].m_nRowCount, 1) << "the entry after one out of range is read from its own bytes";
    EXPECT_EQ(block.m_tables[3].m_nRowCount, 0) << "the cut entry is not read";
}

TEST_F(RankTableTest, UnknownStockOfACompleteListIsAdded)
{
    Show(block);
    Deliver(block, Reply(Mask(), 0, {{7, 1000858, 150000, "五粮液", 155000, 230}}));
    CGoods* g = GetDataTables().FindStock(1000858);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_cMarket, 1);
    EXPECT_EQ(g->m_nCode, 858);
    EXPECT_EQ(g->GetName(), CString("五粮液"));
    EXPECT_FLOAT_EQ(g->m_fValues[FIELD_PRECLOSE], 150.0f);
    EXPECT_FLOAT_EQ(g->m_fValues[23], 2.3f);
}

TEST_F(RankTableTest, ReplyOfAnotherSectorChangesNothingButIsCached)
{
    Show(block);
    Deliver(block, Reply(Mask(), 0, {{0, 600000, 10000, "浦发", 10100, 100}}));
    Deliver(block, Reply(Mask() ^ 0x4, 0, {{1, 600036, 10000, "外", 10000, 1}}));
    EXPECT_EQ(block.m_tables[0].m_nRowCount, 1);
    EXPECT_EQ(block.m_tables[1].m_nRowCount, 0);
    const std::string bytes = testsupport::ReadFileBytes(CachePath());
    ASSERT_EQ(bytes.size(), static_cast<size_t>(RANK_CACHE_HEAD_SIZE + 2 * RANK_TABLE_COUNT + RANK_ROW_SIZE));
}

TEST_F(RankTableTest, CacheRoundTripWithItsDateCheck)
{
    Show(block);
    Deliver(block, Reply(Mask(), 0, {{3, 600000, 10000, "缓存", 9900, -42}, {3, 600036, 20000, "招行", 19000, -50}}));
    const std::string bytes = testsupport::ReadFileBytes(CachePath());
    int nDate = 0;
    short nTables = 0;
    std::memcpy(&nDate, bytes.data(), 4);
    std::memcpy(&nTables, bytes.data() + 4, 2);
    EXPECT_EQ(nDate, 20240105);
    EXPECT_EQ(nTables, 9);

    CRankTableBlock next;
    next.m_nGroupIndex = 1;
    next.m_group.SetSystemGroup(1);
    Show(next);
    ASSERT_EQ(next.m_tables[3].m_nRowCount, 2);
    EXPECT_EQ(next.m_tables[3].m_rows[1].nFullCode, 600036);
    EXPECT_EQ(std::string(next.m_tables[3].m_rows[0].szName, 4), std::string("缓存"));
    EXPECT_FLOAT_EQ(next.m_tables[3].m_rows[0].fValue, -0.42f);

    // Yesterday's cache is ignored.
    GetDataTables().m_nTradeDate = 20240108;
    CRankTableBlock later;
    later.m_nGroupIndex = 1;
    EXPECT_FALSE(later.ReadCache());
    EXPECT_EQ(later.m_tables[3].m_nRowCount, 0);
}

TEST_F(RankTableTest, BadCacheCountsStopTheRead)
{
    std::string bytes;
    auto put = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    const int nDate = 20240105;
    const short nNine = 9, nOne = 1, nEleven = 11;
    put(&nDate, 4);
    put(&nNine, 2);
    RankRow row;
    row.nFullCode = 600000;
    row.fLast = 9.5f;
    put(&nOne, 2);
    put(&row, sizeof(row));
    put(&nEleven, 2);  // table 1: a count above ten
    for (int i = 0; i < 11; ++i) put(&row, sizeof(row));
    std::filesystem::create_directories(Real("Temp"));
    testsupport::WriteFileBytes(CachePath(), bytes);
    EXPECT_TRUE(block.ReadCache());
    EXPECT_EQ(block.m_tables[0].m_nRowCount, 1);
    EXPECT_EQ(block.m_tables[1].m_nRowCount, 0);
    EXPECT_EQ(block.m_tables[2].m_nRowCount, 0);
    // A table count that is not nine: nothing is read.
    const short nEight = 8;
    std::memcpy(bytes.data() + 4, &nEight, 2);
    testsupport::WriteFileBytes(CachePath(), bytes);
    CRankTableBlock other;
    other.m_nGroupIndex = 1;
    EXPECT_FALSE(other.ReadCache());
    EXPECT_EQ(other.m_tables[0].m_nRowCount, 0);
}

TEST_F(RankTableTest, KeysMoveTheSelectionAndStepTheSector)
{
    Show(block);
    std::vector<Entry> entries;
    for (int i = 0; i < 8; ++i) entries.push_back({0, 600000, 10000, "浦发", 10000, 100});
    entries.push_back({8, 600036, 10000, "招行", 10000, 100});
    Deliver(block, Reply(Mask(), 0, entries));
    block.m_nCurRow = 5;
    EXPECT_TRUE(block.KeyDown(VK_PRIOR));
    EXPECT_EQ(block.m_nCurTable, 8) << "Page Up from table 0 wraps to table 8";
    EXPECT_EQ(block.m_nCurRow, 0) << "table 8 has one row";
    EXPECT_TRUE(block.KeyDown(VK_NEXT));
    EXPECT_EQ(block.m_nCurTable, 0);
    for (int i = 0; i < 10; ++i) block.KeyDown(VK_DOWN);
    EXPECT_EQ(block.m_nCurRow, std::min(7, block.m_tables[0].m_nVisibleRows - 1));
    EXPECT_TRUE(block.KeyDown(VK_DOWN)) << "Down on the last row still answers TRUE";
    EXPECT_TRUE(block.KeyDown(VK_RETURN));
    ASSERT_EQ(host.m_screens.back(), SCREEN_STOCK_PAGE);
    auto* pPage = dynamic_cast<CStockPage*>(host.m_shown.back().get());
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, 600000);
    EXPECT_EQ(pPage->m_groupSH.m_nTypeMask, block.m_group.m_nTypeMask);
    // Enter on an empty row answers FALSE.
    block.m_nCurTable = 4;
    block.m_nCurRow = 0;
    EXPECT_FALSE(block.KeyDown(VK_RETURN));
    // Tab: 5 -> 6 -> 1, and from a creator's 14 to 1.
    const struct
    {
        short from, to;
    } tabs[] = {{5, 6}, {6, 1}, {14, 1}, {0, 1}};
    for (const auto& t : tabs) {
        block.m_nGroupIndex = t.from;
        EXPECT_TRUE(block.KeyDown(VK_TAB));
        EXPECT_EQ(block.m_nGroupIndex, t.to);
        EXPECT_EQ(block.m_nCurTable, 0);
    }
    // Home and End open the list page and the top lists of the sector.
    EXPECT_TRUE(block.KeyDown(VK_END));
    auto* pTop = dynamic_cast<CTopListBlock*>(host.m_shown.back().get());
    ASSERT_NE(pTop, nullptr);
    EXPECT_EQ(pTop->m_nGroupIndex, 1);
    EXPECT_EQ(host.m_screens.back(), SCREEN_TOP_LISTS);
    EXPECT_TRUE(block.KeyDown(VK_HOME));
    EXPECT_NE(dynamic_cast<CStockListBlock*>(host.m_shown.back().get()), nullptr);
    EXPECT_FALSE(block.KeyDown('Q'));
}

TEST_F(RankTableTest, ClicksSelectAndDoubleClicksOpen)
{
    Show(block);
    Deliver(block, Reply(Mask(), 0, {{4, 600000, 10000, "浦发", 10000, 1}, {4, 600036, 10000, "招行", 10000, 1}}));
    const CRankTable& t = block.m_tables[4];
    const int lh = host.m_sizeChar.cy;
    const CPoint ptRow1(t.m_rect.left + 20, t.m_rect.top + 2 * (lh + 5) + 2);
    EXPECT_EQ(block.HitTable(ptRow1), 4);
    EXPECT_EQ(t.HitRow(ptRow1), 1);
    block.LButtonUp(ptRow1);
    EXPECT_EQ(block.m_nCurTable, 4);
    EXPECT_EQ(block.m_nCurRow, 1);
    // The title strip is no row.
    EXPECT_EQ(block.HitTable(CPoint(t.m_rect.left + 20, t.m_rect.top + 1)), -1);
    block.LButtonDblClk(ptRow1);
    auto* pPage = dynamic_cast<CStockPage*>(host.m_shown.back().get());
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, 600036);
}

TEST_F(RankTableTest, AssociateCommandForNamedUsersOnly)
{
    Show(block);
    Deliver(block, Reply(Mask(), 0, {{0, 600000, 10000, "浦发", 10000, 1}}));
    CCmdUI ui(ID_GROUP_ASSOCIATE);
    GetAppSession().m_strUser = "guest";
    EXPECT_TRUE(block.OnUpdateCommand(&ui));
    EXPECT_FALSE(ui.IsEnabled());
    GetAppSession().m_strUser = "zhang";
    CCmdUI ui2(ID_GROUP_ASSOCIATE);
    block.OnUpdateCommand(&ui2);
    EXPECT_TRUE(ui2.IsEnabled());
    int nMode = 0, nCode = 0;
    host.m_selectGroups = [&](int m, int c, std::vector<SelectedGroupItem>& items) {
        nMode = m;
        nCode = c;
        SelectedGroupItem item;
        item.m_strClass = "系统板块类";
        item.m_strGroup = "沪Ａ股";
        items.push_back(item);
        return TRUE;
    };
    EXPECT_TRUE(block.OnCommand(ID_GROUP_ASSOCIATE));
    EXPECT_EQ(nMode, SELGROUP_MODE_ASSOCIATE);
    EXPECT_EQ(nCode, 600000);
    auto* pList = dynamic_cast<CStockListBlock*>(host.m_shown.back().get());
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_group.m_strName, CString("沪Ａ股"));
}

// Before the open the five-minute and ratio tables list stocks without a
// trade: their value is missing, not a 0.00% that reads as a flat move.
TEST_F(RankTableTest, ARowWithoutATradeShowsNoFigure)
{
    Show(block);
    Deliver(block, Reply(Mask(), 0,
                         {{1, 600000, 10000, "浦发", 0, 0}, {7, 600000, 10000, "浦发", 0, 0},
                          {1, 600036, 20000, "招行", 20100, 0}}));
    blocktest::DrawnTexts drawn;
    CDC* pDC = host.GetDC();
    block.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    int nDashes = 0, nFlat = 0;
    for (const CString& t : drawn.texts) {
        nDashes += t == CELL_DASH_TEXT;
        nFlat += t == "0.00";
    }
    // 浦发: no last price, no speed, no ratio; 招行 traded: its flat speed stands.
    EXPECT_EQ(nDashes, 4);
    EXPECT_EQ(nFlat, 1);
}

TEST_F(RankTableTest, DrawsTitlesGridAndRows)
{
    Show(block);
    Deliver(block, Reply(Mask(), 0, {{0, 600000, 10000, "浦发", 10100, 100}}));
    blocktest::DrawnTexts drawn;
    CDC* pDC = host.GetDC();
    block.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    EXPECT_TRUE(drawn.Has("今日总金额排名"));
    EXPECT_EQ(host.Pixel(10, 300), RGB(0x48, 0x48, 0x48)) << "the grid line between the first two rows of tables";
    EXPECT_EQ(host.Pixel(20, 3), RGB(0x1D, 0x1D, 0x1D)) << "the title strip";
    host.SaveImage("rank_tables.png");
}

// However narrow the tables, no text prints over another and each stays in
// its table: the price moves left of the widest figure, the names left of
// the widest price, and where whole names and the price do not both fit the
// price goes and the names are cut to their room.
TEST_F(RankTableTest, ColumnsFollowTheMeasuredTexts)
{
    Show(block);
    Deliver(block, Reply(Mask(), 0,
                         {{0, 600000, 10000, "浦发银行", 11000, 1000}, {0, 600036, 20000, "招商银行", 20100, 50},
                          {8, 600000, 10000, "浦发银行", 11000, 123456789}}));
    const int cw = host.m_sizeChar.cx;
    const struct
    {
        int nWidth;
        BOOL bPrice;
        BOOL bWhereWide;  // the columns stand where a wide table has them
    } cases[] = {{1500, TRUE, TRUE}, {600, TRUE, FALSE}, {300, FALSE, FALSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nWidth);
        block.SetRect(0, 0, c.nWidth, 600);
        blocktest::DrawnTexts drawn;
        CDC* pDC = host.GetDC();
        block.Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
        EXPECT_EQ(drawn.Overprinted(block.m_rect), std::vector<std::string>{});
        for (int n : {0, 8}) {
            const CRankTable& t = block.m_tables[n];
            EXPECT_EQ(t.m_bShowPrice, c.bPrice);
            if (c.bWhereWide) {
                EXPECT_EQ(t.m_nNameRight, t.m_rect.left + 2 + 8 * cw);
                EXPECT_EQ(t.m_nPriceRight, t.m_rect.left + 4 + 15 * cw);
            }
            int nTexts = 0;
            EXPECT_EQ(drawn.InkedOutside(t.m_rect, 2, &nTexts), std::vector<std::string>{});
            // Name, price (or not) and the figure, whose percentage draws
            // its sign apart.
            EXPECT_GE(nTexts, t.m_nRowCount * (c.bPrice ? 3 : 2));
        }
    }
}

// An update whose figure is wider than the table's widest moves the columns:
// the whole table is drawn again, so no row keeps the old columns.
TEST_F(RankTableTest, AWiderUpdateRedrawsTheTable)
{
    Show(block);
    Deliver(block, Reply(Mask(), 0, {{8, 600000, 10000, "浦发银行", 10100, 1000}, {8, 600036, 20000, "招商银行", 20100, 900}}));
    block.SetRect(0, 0, 480, 600);
    CDC* pDC = host.GetDC();
    block.Draw(pDC, TRUE);
    const CRankTable& t = block.m_tables[8];
    const int nPriceBefore = t.m_nPriceRight;
    const std::vector<BYTE> update = Reply(Mask(), 1, {{8, 600036, 20000, "招商银行", 20100, 2000000000}});
    blocktest::DrawnTexts drawn;
    block.DecodeReply(update.data(), static_cast<int>(update.size()), pDC);
    host.ReleaseDC(pDC);
    EXPECT_LT(t.m_nPriceRight, nPriceBefore) << "the price moved left of the wider figure";
    EXPECT_TRUE(drawn.Has("浦发银行")) << "the unchanged row drawn again in the new columns";
    EXPECT_EQ(drawn.Overprinted(t.m_rect), std::vector<std::string>{});
}

// The mark stands on the stock the user left, wherever fresh lists put it:
// F5 (or Enter) on the third row of the 5-minute table, Esc, and the
// re-ranked table marks that stock's new row, so Enter opens it again; no row
// while the table does not show it, its row again when it comes back. The
// same on the top lists, whose rows come by position. Before the user marks
// a stock the mark keeps its row; Tab starts again at the first row.
TEST_F(RankTableTest, TheMarkStaysOnTheStockTheUserLeft)
{
    const int A = 600000, B = 600036, C = 600016, D = 600028, E = 600050;
    for (int nCode : {C, D, E}) testsupport::AddStock(nCode, "测试股");
    // The first table's complete list in an order, by the block's own reply.
    const auto rankReply = [&](CRankTableBlock& b, BYTE cTable, const std::vector<int>& order) {
        std::vector<BYTE> out;
        if (dynamic_cast<CTopListBlock*>(&b)) {
            PutNetLong(out, static_cast<DWORD>(b.m_group.m_nTypeMask));
            out.push_back(0);
            PutNetWord(out, static_cast<WORD>(order.size()));
            for (size_t i = 0; i < order.size(); ++i) {
                out.push_back(cTable);
                PutNetWord(out, static_cast<WORD>(i));
                PutNetLong(out, static_cast<DWORD>(order[i]));
                PutNetLong(out, 10000);
                out.insert(out.end(), GOODS_NAME_SIZE, 'x');
                PutNetLong(out, 10100);
                PutNetLong(out, 100);
            }
            return out;
        }
        std::vector<Entry> entries;
        for (int nCode : order) entries.push_back({cTable, nCode, 10000, "测试股", 10100, 100});
        return Reply(static_cast<DWORD>(b.m_group.m_nTypeMask), 0, entries);
    };
    struct Case
    {
        const char* pszWhat;
        bool bTopList;
        int nDowns;                   // rows the user steps down (-1: none, the first mark kept)
        std::vector<int> before, after;
        int nMarkedAfter;             // the row marked on return, -1 none
    };
    const Case cases[] = {
        {"81: the third row, re-ranked", false, 2, {A, B, C, D}, {D, A, B, C}, 3},
        {"81: the stock left the table", false, 2, {A, B, C, D}, {A, B, D, E}, -1},
        {"81: the first row, never stepped", false, -1, {A, B, C, D}, {B, A, C, D}, 1},
        {"top lists: the third row, re-ranked", true, 2, {A, B, C, D}, {C, D, A, B}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CRankTableBlock rank;
        CTopListBlock top;
        CRankTableBlock& b = c.bTopList ? static_cast<CRankTableBlock&>(top) : rank;
        b.m_nGroupIndex = 1;
        b.m_group.SetSystemGroup(1);
        std::filesystem::remove_all(Real("Temp"));
        Show(b);
        const BYTE cTable = 1;
        Deliver(b, rankReply(b, cTable, c.before));
        EXPECT_TRUE(b.KeyDown(VK_NEXT)) << "the 5-minute table";
        ASSERT_EQ(b.m_nCurTable, cTable);
        for (int i = 0; i < c.nDowns; ++i) b.KeyDown(VK_DOWN);
        const int nLeft = b.GetCurrentStock();
        ASSERT_EQ(nLeft, c.before[static_cast<size_t>(std::max(0, c.nDowns))]);
        // The user opens the stock and comes back: the view withdraws the
        // screen's request and asks again, and the lists come re-ranked.
        b.RemoveData();
        Deliver(b, rankReply(b, cTable, c.before), FALSE);
        b.AddData();
        EXPECT_EQ(b.GetCurrentStock(), nLeft) << "from the cache as left";
        Deliver(b, rankReply(b, cTable, c.after));
        EXPECT_EQ(b.m_nCurTable, cTable);
        EXPECT_EQ(b.m_nCurRow, c.nMarkedAfter);
        if (c.nMarkedAfter < 0) {
            EXPECT_EQ(b.GetCurrentStock(), CURRENT_STOCK_UNSELECTED);
            EXPECT_FALSE(b.KeyDown(VK_RETURN)) << "Enter opens nothing";
            // Back in the table: marked again.
            Deliver(b, rankReply(b, cTable, c.before));
            EXPECT_EQ(b.GetCurrentStock(), nLeft);
            continue;
        }
        EXPECT_EQ(b.GetCurrentStock(), nLeft);
        const size_t nShown = host.m_shown.size();
        EXPECT_TRUE(b.KeyDown(VK_RETURN));
        ASSERT_EQ(host.m_shown.size(), nShown + 1);
        EXPECT_EQ(host.m_shown.back()->m_nStockId, nLeft) << "Enter opens the stock left";
        // The marked row is drawn as such: its line under the row is lit.
        CDC* pDC = host.GetDC();
        b.Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
        const CRankTable& t = b.m_tables[cTable];
        const int lh = host.m_sizeChar.cy;
        const int nLine = static_cast<int>(t.m_rect.top + (c.nMarkedAfter + 1.5) * (lh + 5)) + lh;
        EXPECT_EQ(host.Pixel(t.m_rect.left + 5, nLine), RGB(0xC0, 0xC0, 0xC0));
        // Tab: another sector from its first row, no stock followed.
        EXPECT_TRUE(b.KeyDown(VK_TAB));
        EXPECT_EQ(b.m_nCurTable, 0);
        EXPECT_EQ(b.m_nCurRow, 0);
        EXPECT_EQ(b.m_nMarkedStock, 0);
    }
}

// A mark on no row: the arrow and page keys put it on a row again.
TEST_F(RankTableTest, KeysMarkARowAgainFromNoRow)
{
    Show(block);
    Deliver(block, Reply(Mask(), 0, {{0, 600000, 10000, "浦发", 10000, 1}, {1, 600000, 10000, "浦发", 10000, 1},
                                     {1, 600036, 10000, "招行", 10000, 1}, {2, 600036, 10000, "招行", 10000, 1}}));
    for (const UINT nKey : {VK_UP, VK_DOWN, VK_NEXT, VK_PRIOR}) {
        SCOPED_TRACE(nKey);
        block.m_nCurTable = 1;
        block.m_nCurRow = -1;
        EXPECT_TRUE(block.KeyDown(nKey));
        EXPECT_EQ(block.m_nCurRow, 0);
        EXPECT_GT(block.GetCurrentStock(), 0);
    }
}

}  // namespace
