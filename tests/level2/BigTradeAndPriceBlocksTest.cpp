// The big-trade list (first reply appends, a push replaces the last trade,
// records for the front, the empty texts by market, side symbols) and the
// price-volume table and histogram (levels merged by price, paging, the
// histogram's bars and shares, the ".pv" cache with its folder made).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "L2PaneFixture.h"
#include "BlockTestHost.h"
#include "L2TestSupport.h"
#include "StockTestSupport.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "level2/BigTradeListBlock.h"
#include "level2/PriceTableBlock.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/Wnd.h"

using l2test::Bytes;

namespace {

using L2PaneTest = l2test::PaneTest;

std::vector<BYTE> BigTrades(const std::vector<std::array<int, 4>>& rows)  // append, time, side, volume
{
    Bytes b;
    b.L(0).L(0).S(static_cast<int>(rows.size()));
    for (const auto& r : rows) b.L(r[0]).L(0).L(r[1]).L(10500).L(r[2]).L(r[3]);
    return b.v;
}

std::vector<BYTE> Levels(int nCode, int nTotal, int nStart, const std::vector<std::array<int, 3>>& levels)
{
    Bytes b;
    b.L(nCode).L(10000).B(0).S(nTotal).S(nStart).S(static_cast<int>(levels.size()));
    for (const auto& l : levels) b.L(l[0]).L(l[1]).L(l[2]);
    return b.v;
}

// The list laid out as the page lays out a side panel, its request sent.
void StartBigTrades(CBigTradeListBlock& list, int nBottom)
{
    list.SetRect(0, 0, 300, nBottom);
    list.Init();
    list.SetRect(0, 0, 300, nBottom);
    list.AddData();
}

}  // namespace

TEST_F(L2PaneTest, BigTradesFirstReplyAppendsPushReplacesTheLast)
{
    CBigTradeListBlock list(600000);
    StartBigTrades(list, 400);
    const std::vector<BYTE> body = Body(list.m_dwDataID);
    ASSERT_EQ(body.size(), 6u);
    EXPECT_EQ((body[0] << 8 | body[1]), list.m_nPageRows);
    EXPECT_EQ(std::vector<BYTE>(body.begin() + 2, body.end()), (std::vector<BYTE>{0x00, 0x09, 0x27, 0xC0}));

    Deliver(list, list.m_dwDataID, BigTrades({{1, 93000, 2, 50000}, {1, 93100, 1, 60000}}));
    ASSERT_EQ(list.m_listTrades.size(), 2u);
    // A push of three: its first replaces the last trade.
    Deliver(list, list.m_dwDataID, BigTrades({{1, 93100, 1, 65000}, {1, 93200, 2, 70000}, {1, 93300, 0, 80000}}));
    ASSERT_EQ(list.m_listTrades.size(), 4u);
    EXPECT_EQ(list.m_listTrades.back().nTime, 93300);
    EXPECT_EQ(std::next(list.m_listTrades.begin())->nVolume, 65000);
    // An earlier trade goes to the front.
    Deliver(list, list.m_dwDataID, BigTrades({{0, 92500, 2, 90000}}));
    EXPECT_EQ(list.m_listTrades.front().nTime, 92500);

    blocktest::DrawnTexts drawn;
    Paint(list);
    EXPECT_EQ(list.m_nShown, 5);
    EXPECT_TRUE(drawn.Has(" 09:25:00"));
    EXPECT_TRUE(drawn.Has("900")) << "90000 shares in hands";
    host.SaveImage("big_trades.png");
}

// Where a row lies (what points at a row from outside: a double-click on
// it): the row of each shown trade holds that trade's time, from the scroll
// bar's position on; past the last shown trade there is none.
TEST_F(L2PaneTest, BigTradeRowsLieWhereTheyAreDrawn)
{
    CBigTradeListBlock list(600000);
    StartBigTrades(list, 200);
    EXPECT_TRUE(list.RowRect(0).IsRectEmpty()) << "no trade yet";
    std::vector<std::array<int, 4>> rows;
    for (int i = 0; i < 20; ++i) rows.push_back({1, 93000 + 100 * i, 2, 50000});
    Deliver(list, list.m_dwDataID, BigTrades(rows));
    ASSERT_GT(list.m_nPageRows, 2);
    ASSERT_LT(list.m_nPageRows, 20) << "a list scrolled to its newest trades";
    for (const bool bTop : {false, true}) {
        SCOPED_TRACE(bTop ? "scrolled to the top" : "at the newest trades");
        if (bTop) list.m_scrollBar.SetPos(0);
        blocktest::DrawnTexts drawn;
        Paint(list);
        const int nFirst = list.m_scrollBar.GetPos();
        EXPECT_EQ(nFirst, bTop ? 0 : 20 - list.m_nPageRows);
        for (int nRow = 0; nRow < list.m_nPageRows; ++nRow) {
            const int nTime = 93000 + 100 * (nFirst + nRow);
            char sz[16];
            std::snprintf(sz, sizeof(sz), " %02d:%02d:00", nTime / 10000, nTime / 100 % 100);
            const CRect rc = list.RowRect(nRow);
            ASSERT_FALSE(rc.IsRectEmpty()) << nRow;
            EXPECT_TRUE(rc.PtInRect(drawn.RectOf(sz).CenterPoint())) << sz << " in row " << nRow;
        }
        EXPECT_TRUE(list.RowRect(list.m_nPageRows).IsRectEmpty()) << "past the rows shown";
    }
}

TEST_F(L2PaneTest, BigTradesEmptyTextByMarket)
{
    for (auto [nCode, pszText] : {std::pair{600000, "暂无大单"}, std::pair{1000001, "暂不提供"}}) {
        CBigTradeListBlock list(nCode);
        list.SetRect(0, 0, 300, 400);
        list.Init();
        blocktest::DrawnTexts drawn;
        Paint(list);
        EXPECT_TRUE(drawn.Has(pszText)) << nCode;
    }
}

// The rows in lists from a small window's side panel up, for a stock and an
// index: every figure drawn whole inside its rectangle and none over
// another; a time without room for its seconds shows hours and minutes, and
// a list too narrow for that leaves the time out, never the volume's digits.
TEST_F(L2PaneTest, BigTradeRowsKeepEveryFigureWhole)
{
    testsupport::AddStock(1, "上证指数");
    const struct
    {
        int nCode;
        int nPrice;  // x 1000
        int nWidth;
        int nTimeForm;  // the least expected: 2 with seconds, 1 without, 0 none
    } rows[] = {
        {600000, 53860, 300, 2}, {600000, 53860, 200, 1}, {600000, 53860, 170, 0}, {600000, 53860, 140, 0},
        {600000, 53860, 110, 0}, {1, 3121430, 300, 2},    {1, 3121430, 240, 1},    {1, 3121430, 200, 0},
        {1, 3121430, 150, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.nCode) + " in " + std::to_string(row.nWidth) + " px");
        CBigTradeListBlock list(row.nCode);
        list.SetRect(0, 0, row.nWidth, 300);
        list.Init();
        list.SetRect(0, 0, row.nWidth, 300);
        list.AddData();
        Bytes b;
        b.L(0).L(0).S(3);
        for (auto [nTime, nVolume] : {std::pair{145640, 123456700}, std::pair{145958, 990000}, std::pair{150000, 45600}})
            b.L(1).L(0).L(nTime).L(row.nPrice).L(2).L(nVolume);
        Deliver(list, list.m_dwDataID, b.v);
        blocktest::DrawnTexts drawn;
        Paint(list);
        const CRect rcRows(list.m_rect.left, list.m_rcScroll.top, list.m_rcScroll.left, list.m_rect.bottom);
        EXPECT_EQ(drawn.CutOff(), std::vector<std::string>{});
        EXPECT_EQ(drawn.Overprinted(rcRows), std::vector<std::string>{});
        int nInside = 0;
        EXPECT_EQ(drawn.InkedOutside(rcRows, 0, &nInside), std::vector<std::string>{});
        EXPECT_TRUE(drawn.Has("1234567")) << "the volume whole, in hands";
        int nTimes = 0;
        for (const CString& str : drawn.texts) {
            if (str.Find(':') < 0) continue;
            ++nTimes;
            EXPECT_TRUE(str == " 15:00:00" || str == " 15:00" || str == " 14:59:58" || str == " 14:59" ||
                        str == " 14:56:40" || str == " 14:56")
                << "a time cut: " << GbkToUtf8(str);
            if (row.nTimeForm == 2) {
                EXPECT_EQ(str.GetLength(), 9) << "with seconds";
            }
        }
        if (row.nTimeForm > 0) {
            EXPECT_EQ(nTimes, 3) << "a time a row";
            const CString strPrice = QuotePriceText(static_cast<float>(row.nPrice) / 1000, FALSE);
            EXPECT_TRUE(drawn.Has(strPrice)) << GbkToUtf8(strPrice);
        }
    }
}

TEST_F(L2PaneTest, PriceTableMergesPagesAndCaches)
{
    CPriceTableBlock table;
    table.SetRect(0, 0, 1000, 600);
    table.SetStockId(600000);
    table.m_nRowsPerColumn = 10;
    table.m_nPageSize = 40;
    table.m_nEnd = 40;
    table.AddData();
    EXPECT_EQ(Body(table.m_dwDataID), (std::vector<BYTE>{0x00, 0x09, 0x27, 0xC0}));
    std::vector<std::array<int, 3>> levels;
    for (int i = 0; i < 80; ++i) levels.push_back({11000 - 10 * i, 1000 + i, 500});
    Deliver(table, table.m_dwDataID, Levels(600000, 80, 0, levels));
    ASSERT_EQ(table.GetLevelCount(), 80);
    EXPECT_FLOAT_EQ(table.m_arrLevels[0].fPrice, 11.0f);
    table.KeyDown(VK_END);
    EXPECT_EQ(table.m_nFirst, 40);
    table.KeyDown(VK_NEXT);
    EXPECT_EQ(table.m_nFirst, 40) << "page down on the last page changes nothing";
    blocktest::DrawnTexts drawn;
    Paint(table);
    EXPECT_TRUE(drawn.Has("第2页/共2页"));
    EXPECT_TRUE(drawn.Has(" 分价表"));
    // A repeated price updates in place; a negative volume is kept by the table.
    Deliver(table, table.m_dwDataID, Levels(600000, 81, 0, {{11000, 5000, 100}, {10005, -5, 0}}));
    EXPECT_EQ(table.GetLevelCount(), 81);
    EXPECT_FLOAT_EQ(table.m_arrLevels[0].fVolume, 5000);

    // The cache file lies under "bar", whose folder start-up does not make.
    std::string image;
    ASSERT_TRUE(ReadWholeFile(pGoods->GetPvFilePath(), image));
    EXPECT_EQ(image.size(), 6u + 81 * 16);
    CPriceTableBlock again;
    again.SetStockId(600000);
    again.AddData();
    EXPECT_EQ(again.GetLevelCount(), 81) << "merged from the cache";
    // The table's withdrawal empties it; a cache of another day adds nothing.
    again.RemoveData();
    EXPECT_EQ(again.GetLevelCount(), 0);
    GetDataTables().m_nTradeDate = 20240104;
    again.AddData();
    EXPECT_EQ(again.GetLevelCount(), 0);
}

// Volumes of a day cache that are not numbers, or infinite, give an empty
// bar and no share rather than a bar reaching off the row.
TEST(PriceBarValues, VolumesThatAreNoNumbersGiveAnEmptyBar)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        PriceVolLevel level;
        float fTotal;
    } rows[] = {{{10.0f, 100.0f, nan}, 100.0f}, {{10.0f, inf, inf}, inf}, {{10.0f, nan, 5.0f}, 100.0f},
                {{10.0f, 100.0f, 50.0f}, nan}};
    const CRect rcBar(10, 0, 110, 10);
    for (const Row& r : rows) {
        float fShare = -1;
        const CRect rcBuy = CPriceBarBlock::ComputeBar(rcBar, r.level, r.fTotal, fShare);
        EXPECT_GE(rcBuy.right, rcBar.left) << r.level.fVolume << " " << r.level.fBuyVolume;
        EXPECT_LE(rcBuy.right, rcBar.right) << r.level.fVolume << " " << r.level.fBuyVolume;
        EXPECT_TRUE(std::isfinite(fShare)) << r.level.fVolume << " " << r.fTotal;
    }
}

TEST_F(L2PaneTest, HistogramSkipsNegativeLevelsAndDrawsShares)
{
    CPriceBarBlock bars(600000);
    bars.SetRect(0, 0, 300, 500);
    bars.AddData();
    Deliver(bars, bars.m_dwDataID,
            Levels(600000, 3, 0, {{10100, 3000, 1000}, {10000, 1000, 2000}, {9900, -10, 0}}));
    ASSERT_EQ(bars.GetLevelCount(), 2) << "a negative volume is skipped";
    float fShare = 0;
    const CRect rcBar(0, 0, 100, 10);
    CRect rcBuy = CPriceBarBlock::ComputeBar(rcBar, bars.m_arrLevels[0], bars.TotalVolume(), fShare);
    EXPECT_EQ(rcBuy.Width(), 33);
    EXPECT_FLOAT_EQ(fShare, 75.0f);
    rcBuy = CPriceBarBlock::ComputeBar(rcBar, bars.m_arrLevels[1], bars.TotalVolume(), fShare);
    EXPECT_EQ(rcBuy.Width(), 100) << "a buy volume above the volume fills the bar";

    SetL2LastPrice(10.0f, 600000);
    bars.m_bPickLastPrice = TRUE;
    blocktest::DrawnTexts drawn;
    Paint(bars);
    EXPECT_TRUE(drawn.Has("75.00%"));
    EXPECT_TRUE(drawn.Has("分价表"));
    EXPECT_FLOAT_EQ(bars.m_fPickVolume, 1000) << "the level at the last price";
    EXPECT_TRUE(drawn.Has("10.00"));
    EXPECT_TRUE(drawn.Has("25.00 %")) << "its share of the day";
    // Pointing at the first bar picks it.
    ASSERT_GE(bars.m_rcHits.size(), 1u);
    bars.MouseMove(bars.m_rcHits[0].CenterPoint());
    EXPECT_FLOAT_EQ(bars.m_fPickPrice, 10.1f);
    // Its withdrawal keeps the levels.
    bars.RemoveData();
    EXPECT_EQ(bars.GetLevelCount(), 2);
    host.SaveImage("price_bars.png");
}

TEST_F(L2PaneTest, ABondsHistogramShowsItsHandsWhole)
{
    // A bond's levels count hands, as its trades do. The single-stock page
    // builds the panel with the code, and SetStockId with the same code
    // changes nothing: the panel knows the kind from the start.
    CGoods* pBond = testsupport::AddStockOfKind(10101, "国债0101");
    ASSERT_TRUE(pBond && pBond->m_cKind == 5);
    CPriceBarBlock bars(10101);
    bars.SetStockId(10101);
    bars.SetRect(0, 0, 300, 500);
    bars.AddData();
    Deliver(bars, bars.m_dwDataID, Levels(10101, 2, 0, {{100500, 41, 20}, {100400, 7, 7}}));
    ASSERT_EQ(bars.GetLevelCount(), 2);
    SetL2LastPrice(100.5f, 10101);
    bars.m_bPickLastPrice = TRUE;
    blocktest::DrawnTexts drawn;
    Paint(bars);
    EXPECT_TRUE(drawn.Has("41")) << "the level's 41 hands in the list";
    EXPECT_TRUE(drawn.Has("7"));
    EXPECT_TRUE(drawn.Has("41.00")) << "and in the details box";
    EXPECT_FALSE(drawn.Has("0.41"));
}

TEST_F(L2PaneTest, HistogramFiguresNeverRunIntoTheNextColumn)
{
    // An index's price has more digits than the five a stock's list makes
    // room for, and a busy level's hands more than six: each column widens
    // to its widest figure, so a price never runs into its volume and a
    // volume never into its bar.
    struct Case
    {
        int nCode;
        const char* pszName;
        std::vector<std::array<int, 3>> levels;
        std::vector<const char*> texts;  // price and volume of every level
    };
    const Case cases[] = {
        {10, "上证180", {{8694050, 704, 300}, {8693000, 1234567, 600000}}, {"8694.05", "704", "8693.00", "1234567"}},
        {600000, "浦发银行", {{12340, 987654321, 100}, {12330, 500, 100}}, {"12.34", "9876543", "12.33", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCode);
        testsupport::AddStockOfKind(c.nCode, c.pszName);
        CPriceBarBlock bars(c.nCode);
        // The side panel's size in a ten-level page.
        bars.SetRect(0, 0, 220, 500);
        bars.AddData();
        Deliver(bars, bars.m_dwDataID, Levels(c.nCode, static_cast<int>(c.levels.size()), 0, c.levels));
        ASSERT_EQ(bars.GetLevelCount(), static_cast<int>(c.levels.size()));
        blocktest::DrawnTexts drawn;
        Paint(bars);
        EXPECT_EQ(drawn.Overlapping(), std::vector<std::string>());
        for (size_t i = 0; i < c.levels.size(); ++i) {
            const char* pszPrice = c.texts[2 * i];
            const char* pszVolume = c.texts[2 * i + 1];
            ASSERT_TRUE(drawn.Has(pszPrice)) << pszPrice;
            ASSERT_TRUE(drawn.Has(pszVolume)) << pszVolume;
            EXPECT_LT(drawn.RectOf(pszPrice).left + drawn.WidthOf(pszPrice), drawn.RectOf(pszVolume).left)
                << pszPrice << " runs into " << pszVolume;
            EXPECT_LT(drawn.RectOf(pszVolume).left + drawn.WidthOf(pszVolume), bars.m_rcHits[i].left)
                << pszVolume << " runs into its bar";
        }
        // The two columns line up from row to row.
        EXPECT_EQ(drawn.RectOf(c.texts[1]).left, drawn.RectOf(c.texts[3]).left);
        EXPECT_EQ(bars.m_rcHits[0].left, bars.m_rcHits[1].left);
    }
}

// Opened without the pointer on a level, the details box shows the last
// trade: the board's newest price, whatever it was when the panel first drew,
// and that price's level once the levels have come; another stock's board
// does not lend its price. A level pointed at stays picked.
TEST_F(L2PaneTest, TheDetailsFollowTheLastTradeUntilALevelIsPointedAt)
{
    ASSERT_NE(pGoods, nullptr);
    CPriceBarBlock bars(600000);
    bars.SetRect(0, 0, 300, 500);
    bars.AddData();
    blocktest::DrawnTexts drawn;
    SetL2LastPrice(53.70f, 600000);
    Paint(bars);
    EXPECT_TRUE(drawn.Has("53.70"));
    EXPECT_FLOAT_EQ(bars.m_fPickVolume, 0) << "no levels yet";

    // The levels come; prices in mills, as the board's are not.
    Deliver(bars, bars.m_dwDataID, Levels(600000, 2, 0, {{53700, 500000, 200000}, {53680, 300000, 100000}}));
    ASSERT_EQ(bars.GetLevelCount(), 2);
    drawn.Clear();
    Paint(bars);
    EXPECT_FLOAT_EQ(bars.m_fPickVolume, 500000) << "the level of the last price once it has come";
    EXPECT_TRUE(drawn.Has("5000.00"));

    struct Case
    {
        float fBoard;
        int nBoardStock;
        float fRecord;
        float fPrice, fVolume;
        const char* pszWhy;
    } const cases[] = {
        {53.68f, 600000, 0, 53.68f, 300000, "the board moved on: its newest price"},
        {0.1f * 536.8f, 600000, 0, 0.1f * 536.8f, 300000, "a price computed apart from the level's"},
        {9.99f, 600001, 53.70f, 53.70f, 500000, "another stock's board: the stock's own last price"},
    };
    for (const Case& c : cases) {
        SetL2LastPrice(c.fBoard, c.nBoardStock);
        pGoods->m_fValues[FIELD_LAST] = c.fRecord;
        Paint(bars);
        EXPECT_FLOAT_EQ(bars.m_fPickPrice, c.fPrice) << c.pszWhy;
        EXPECT_FLOAT_EQ(bars.m_fPickVolume, c.fVolume) << c.pszWhy;
    }

    // A level pointed at stays in the box while the price moves on.
    ASSERT_GE(bars.m_rcHits.size(), 2u);
    bars.MouseMove(bars.m_rcHits[1].CenterPoint());
    SetL2LastPrice(53.70f, 600000);
    Paint(bars);
    EXPECT_FLOAT_EQ(bars.m_fPickPrice, bars.m_arrLevels[1].fPrice);
    EXPECT_FLOAT_EQ(bars.m_fPickVolume, bars.m_arrLevels[1].fVolume);
    host.SaveImage("price_bars_details.png");
}
