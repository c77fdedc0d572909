// The index quote block and the ticker strip: the 11005 and 11020 bodies,
// the prefill from the stock table, replies decoded into the cells and the
// stock records (mismatched codes, markets and counts change no cell, and a
// reply shorter than its count is dropped whole), the new day's clearing,
// and the ticker's entries, their geometry and their drawing.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <vector>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "blocks/ClockBlock.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/IndexTickerBlock.h"
#include "blocks/MarketTabBar.h"
#include "blocks/QuoteCell.h"
#include "blocks/StockPages.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/QuoteServerSocket.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/DateTime.h"
#include "platform/Dc.h"
#include "platform/Profile.h"
#include "platform/SystemMetrics.h"
#include "platform/SystemPath.h"

namespace {

// The record of the code, made when the table does not hold it yet.
CGoods* StockOf(int nCode, const char* pszName)
{
    CGoods* p = GetDataTables().FindStock(nCode);
    return p ? p : testsupport::AddStock(nCode, pszName);
}

using blocktest::PutNetLong;
using blocktest::PutNetWord;

std::vector<BYTE> QuoteReply(int nCode, int nPreClose, const std::vector<int>& values, int nCount = -1)
{
    std::vector<BYTE> out;
    PutNetLong(out, static_cast<DWORD>(nCode));
    PutNetLong(out, static_cast<DWORD>(nPreClose));
    PutNetWord(out, static_cast<WORD>(nCount < 0 ? static_cast<int>(values.size()) : nCount));
    for (int v : values) PutNetLong(out, static_cast<DWORD>(v));
    return out;
}

std::vector<BYTE> StatsReply(BYTE byMarket, int nPreClose, int nShares, const std::vector<int>& values)
{
    std::vector<BYTE> out;
    out.push_back(byMarket);
    PutNetLong(out, static_cast<DWORD>(nPreClose));
    PutNetLong(out, static_cast<DWORD>(nShares));
    out.resize(out.size() + 8 + 40, 0);
    for (int v : values) PutNetLong(out, static_cast<DWORD>(v));
    return out;
}

class IndexQuoteTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        data_testing::ResetTables();
        DefaultColorScheme(g_colorTable);
        sh = StockOf(1, "上证指数");
        sz = StockOf(1399001, "深证成指");
        fund = testsupport::AddStock(500001, "基金金泰");
        GetDataTables().m_indexBarsSH.m_nFullCode = 1;
        GetDataTables().m_indexBarsSZ.m_nFullCode = 1399001;
    }
    void TearDown() override
    {
        blocks_testing::SetScreenWidth(0);
        AppFolderTest::TearDown();
    }
    CSockData* Record(const CIndexQuoteBlock& b) const { return host.m_pSocket->GetSockData(b.m_dwDataID); }
    void Deliver(CIndexQuoteBlock& b, const std::vector<BYTE>& body)
    {
        CSockData* p = Record(b);
        ASSERT_NE(p, nullptr);
        p->OnReply(body.data(), static_cast<short>(body.size()));
        b.Data(TRUE);
    }
    std::vector<float> Values(const CIndexQuoteBlock& b) const
    {
        std::vector<float> v;
        for (const CQuoteCell* p : b.m_arCells) v.push_back(p->m_fValue);
        return v;
    }

    blocktest::TestHost host{1280, 800};
    CGoods* sh = nullptr;
    CGoods* sz = nullptr;
    CGoods* fund = nullptr;
};

TEST_F(IndexQuoteTest, EveryKindHasItsCellSet)
{
    struct Case
    {
        short nKind;
        std::vector<short> fields;
    };
    const Case cases[] = {
        {0, {2, 24, 6}},
        {1, {2, 24, 25, 3, 4, 0, 1}},
        {3, {2, 24, 6, 5, 1, 3, 4}},
        {4, {-7, -9, 26, 27, 25, 22, 0, -3, -5, -4, -2}},
        {5, {2, 24, 25, 5}},
        {6, {2, 25}},
        {7, {2, 24, 25}},
    };
    for (const Case& c : cases) {
        CIndexQuoteBlock b;
        b.m_nLayout = c.nKind;
        b.Init();
        std::vector<short> got;
        for (const CQuoteCell* p : b.m_arCells) {
            got.push_back(p->m_nFieldId);
            EXPECT_TRUE(p->m_bIndex);
        }
        EXPECT_EQ(got, c.fields) << "kind " << c.nKind;
    }
    // The compact headline of the overview's small charts.
    host.m_bOverview = TRUE;
    CIndexQuoteBlock mini;
    mini.m_nLayout = INDEX_LAYOUT_HEADLINE;
    mini.Init();
    EXPECT_EQ(mini.m_arCells.size(), 3u);
    // Bracketed percent where the kind asks for it.
    CIndexQuoteBlock header;
    header.m_nLayout = INDEX_LAYOUT_STOCK_HEADER;
    header.Init();
    EXPECT_TRUE(header.m_arCells[2]->m_bPercentInParens);
    EXPECT_TRUE(header.m_imgUp5.IsValid());
}

TEST_F(IndexQuoteTest, RequestCarriesTheFieldsAndPrefillsFromTheTable)
{
    sh->m_fValues[FIELD_PRECLOSE] = 3000;
    sh->m_fValues[FIELD_LAST] = 3030;
    sh->m_fValues[FIELD_AMOUNT] = 12345;
    CIndexQuoteBlock b;
    b.SetStockId(1);
    b.Init();
    b.AddData();
    CSockData* p = Record(b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_header.wType, MSG_INDEX_QUOTE);
    EXPECT_EQ(std::vector<BYTE>(p->m_pBody, p->m_pBody + p->m_nBodyLen),
              (std::vector<BYTE>{0, 0, 0, 1, 0, 3, 0, 2, 0, 24, 0, 6}));
    EXPECT_FLOAT_EQ(b.m_arCells[0]->m_fValue, 3030);
    EXPECT_FLOAT_EQ(b.m_arCells[0]->m_fBase, 3000);
    EXPECT_FLOAT_EQ(b.m_arCells[2]->m_fValue, 12345);
    b.RemoveData();
    EXPECT_EQ(p->m_header.wType, 0);

    // An unknown stock prefills reference 1.0 and value 0.
    CIndexQuoteBlock unknown;
    unknown.SetStockId(300);
    unknown.Init();
    unknown.AddData();
    EXPECT_FLOAT_EQ(unknown.m_arCells[0]->m_fBase, 1.0f);
    EXPECT_EQ(Values(unknown), (std::vector<float>{0, 0, 0}));
}

// The market overview's small headline shows the index before its own reply
// from what the ticker stored: the ticker asks for the change but not its
// percent, and the headline shows the percent of that change, not 0.
TEST_F(IndexQuoteTest, AHeadlineBeforeItsReplyShowsThePercentOfTheChange)
{
    CIndexQuoteBlock ticker;
    ticker.SetStockId(1);
    ticker.Init();
    ticker.SetRect(0, 700, 200, 725);
    ticker.AddData();
    Deliver(ticker, QuoteReply(1, 3117830, {3152310, 34480, 1999000}));
    ASSERT_FLOAT_EQ(sh->m_fValues[FIELD_CHANGE], 34.48f);

    host.m_bOverview = TRUE;
    CIndexQuoteBlock mini;
    mini.m_nLayout = INDEX_LAYOUT_HEADLINE;
    mini.SetStockId(1);
    mini.Init();
    mini.SetRect(0, 0, 500, 24);
    blocktest::DrawnTexts drawn;
    mini.AddData();
    ASSERT_EQ(mini.m_arCells.size(), 3u);
    EXPECT_NEAR(mini.m_arCells[1]->m_fValue, 34.48f, 1e-3);
    EXPECT_NEAR(mini.m_arCells[2]->m_fValue, 34.48 / 3117.83 * 100, 1e-3);
    mini.Draw(host.GetDC(), TRUE);
    auto drawnWith = [&](const char* pszPart) {
        return std::any_of(drawn.texts.begin(), drawn.texts.end(),
                           [&](const CString& s) { return s.Find(pszPart) >= 0; });
    };
    EXPECT_TRUE(drawnWith("34.48"));
    EXPECT_TRUE(drawnWith("1.11")) << "the percent of the change";
    EXPECT_FALSE(drawnWith("0.00")) << "no percent of 0 beside a change";

    // Its own reply then takes over.
    Deliver(mini, QuoteReply(1, 3117830, {3160000, 42170, 135}));
    EXPECT_NEAR(mini.m_arCells[2]->m_fValue, 1.35f, 1e-4);
}

// Before the index's first trade the server sends its previous close and
// zeros: every layout that shows its change (the overview's headline, the
// ticker, the index page's compact quote, side list and market figures, the
// composite page's header) shows the dash for the change and its per cent,
// never "(+0.00%)"; a flat traded index keeps its per cent of 0.00.
TEST_F(IndexQuoteTest, NoChangeBeforeTheFirstTrade)
{
    const struct
    {
        short nLayout;
        BOOL bOverview;
        CRect rc;
    } cases[] = {
        {INDEX_LAYOUT_HEADLINE, TRUE, CRect(0, 0, 500, 24)},
        {INDEX_LAYOUT_TICKER, FALSE, CRect(0, 700, 300, 725)},
        {INDEX_LAYOUT_COMPACT, FALSE, CRect(0, 0, 224, 60)},
        {INDEX_LAYOUT_SIDE_LIST, FALSE, CRect(0, 100, 224, 300)},
        {INDEX_LAYOUT_STOCK_HEADER, FALSE, CRect(0, 0, 900, 30)},
    };
    for (const auto& c : cases) {
        for (const int nLast : {0, 3117830}) {
            SCOPED_TRACE(testing::Message() << "layout " << c.nLayout << " last " << nLast);
            host.m_bOverview = c.bOverview;
            CIndexQuoteBlock b;
            b.m_nLayout = c.nLayout;
            b.SetStockId(1);
            b.Init();
            b.SetRect(c.rc.left, c.rc.top, c.rc.right, c.rc.bottom);
            b.AddData();
            std::vector<int> values;
            for (const CQuoteCell* p : b.m_arCells)
                values.push_back(p->m_nFieldId == FIELD_LAST ? nLast : p->m_nFieldId == FIELD_PRECLOSE ? 3117830 : 0);
            Deliver(b, QuoteReply(1, 3117830, values));
            blocktest::DrawnTexts drawn;
            b.Draw(host.GetDC(), TRUE);
            std::string changes;
            int nDashes = 0;
            for (const CQuoteCell* p : b.m_arCells) {
                if (p->m_nFieldId != FIELD_CHANGE && p->m_nFieldId != FIELD_CHANGE_PERCENT) continue;
                for (size_t i = 0; i < drawn.texts.size(); ++i) {
                    if (!p->m_rect.PtInRect(drawn.rects[i].CenterPoint())) continue;
                    changes += testsupport::U8(drawn.texts[i]) + "|";
                    nDashes += drawn.texts[i] == CELL_DASH_TEXT;
                }
            }
            if (nLast == 0) {
                EXPECT_EQ(changes.find("0.00"), std::string::npos) << changes;
                EXPECT_GT(nDashes, 0) << changes;
            } else if (std::any_of(b.m_arCells.begin(), b.m_arCells.end(),
                                   [](const CQuoteCell* p) { return p->m_nFieldId == FIELD_CHANGE_PERCENT; })) {
                EXPECT_NE(changes.find("0.00"), std::string::npos) << "a flat day: " << changes;
            }
        }
    }
}

TEST_F(IndexQuoteTest, RepliesFillCellsRecordsAndTheDayBars)
{
    CIndexQuoteBlock b;
    b.SetStockId(1);
    b.Init();
    b.SetRect(0, 700, 200, 725);
    b.AddData();
    const int nInvalidates = host.m_nInvalidates;
    Deliver(b, QuoteReply(1, 3000000, {3012500, 12500, 987654}));
    EXPECT_EQ(Values(b), (std::vector<float>{3012.5f, 12.5f, 987654.0f}));
    EXPECT_FLOAT_EQ(b.m_arCells[1]->m_fBase, 3000.0f);
    EXPECT_FLOAT_EQ(sh->m_fValues[FIELD_PRECLOSE], 3000.0f);
    EXPECT_FLOAT_EQ(sh->m_fValues[FIELD_LAST], 3012.5f);
    EXPECT_FLOAT_EQ(sh->m_fValues[FIELD_AMOUNT], 987654.0f);
    EXPECT_EQ(host.m_nInvalidates, nInvalidates + 1) << "a ticker entry invalidates only itself";
}

TEST_F(IndexQuoteTest, MismatchedAndShortRepliesChangeNoCell)
{
    CIndexQuoteBlock b;
    b.SetStockId(1);
    b.Init();
    b.AddData();
    Deliver(b, QuoteReply(1, 3000000, {3010000, 10000, 5000}));
    const std::vector<float> before = Values(b);
    // Another code (an old standing request).
    Deliver(b, QuoteReply(1399001, 3000000, {1, 2, 3}));
    EXPECT_EQ(Values(b), before);
    // Another count: the previous close is still taken.
    Deliver(b, QuoteReply(1, 2900000, {1, 2}));
    EXPECT_EQ(Values(b), before);
    EXPECT_FLOAT_EQ(sh->m_fValues[FIELD_PRECLOSE], 2900.0f);
    // A reply shorter than its count: dropped whole, nothing of the stale
    // buffer is shown or stored.
    std::vector<BYTE> cut = QuoteReply(1, 2800000, {7000000, 8000, 9000});
    cut.resize(cut.size() - 5);
    Deliver(b, cut);
    EXPECT_EQ(Values(b), before);
    EXPECT_FLOAT_EQ(sh->m_fValues[FIELD_PRECLOSE], 2900.0f);
    EXPECT_FLOAT_EQ(sh->m_fValues[FIELD_LAST], 3010.0f);
    // Shorter than the head.
    Deliver(b, std::vector<BYTE>{0, 0, 0, 1});
    EXPECT_EQ(Values(b), before);
}

TEST_F(IndexQuoteTest, MarketStatisticsByMarket)
{
    struct Case
    {
        int nCode;
        BYTE byMarket;
        CIndexDayData* pStore;
    };
    const Case cases[] = {
        {1, 0, &GetDataTables().m_indexBarsSH},
        {1399001, 1, &GetDataTables().m_indexBarsSZ},
        {1399300, 9, nullptr},
    };
    for (const Case& c : cases) {
        CIndexQuoteBlock b;
        b.m_nLayout = INDEX_LAYOUT_MARKET_STATS;
        b.SetStockId(c.nCode);
        b.Init();
        b.SetRect(0, 0, 300, 400);
        b.AddData();
        CSockData* p = Record(b);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_header.wType, MSG_MARKET_STATS);
        ASSERT_EQ(p->m_nBodyLen, 1);
        EXPECT_EQ(p->m_pBody[0], c.byMarket) << c.nCode;
        // Another market's statistics are not taken.
        Deliver(b, StatsReply(c.byMarket == 0 ? 1 : 0, 1000, 5, std::vector<int>(11, 7)));
        EXPECT_FLOAT_EQ(b.m_arCells[7]->m_fValue, 0.0f);
        Deliver(b, StatsReply(c.byMarket, 3000000, 5000, {100, 200, 1234, 300, 150, 3010000, 3000000, 812, 34, 401, 3}));
        EXPECT_FLOAT_EQ(b.m_arCells[0]->m_fValue, 100.0f);
        EXPECT_FLOAT_EQ(b.m_arCells[2]->m_fValue, 12.34f) << "委比 in hundredths";
        EXPECT_FLOAT_EQ(b.m_arCells[5]->m_fValue, 3010.0f);
        EXPECT_FLOAT_EQ(b.m_arCells[7]->m_fValue, 812.0f);
        EXPECT_FLOAT_EQ(b.m_arCells[7]->m_fBase, 3000.0f);
        if (c.pStore) {
            EXPECT_EQ(c.pStore->m_nUpCount, 812);
            EXPECT_EQ(c.pStore->m_nFlatCount, 34);
            EXPECT_EQ(c.pStore->m_nDownCount, 401);
        }
        // Too short for its eleven cells: dropped.
        std::vector<BYTE> cut = StatsReply(c.byMarket, 1, 1, std::vector<int>(11, 99));
        cut.resize(cut.size() - 4);
        Deliver(b, cut);
        EXPECT_FLOAT_EQ(b.m_arCells[7]->m_fValue, 812.0f);
    }
    EXPECT_FLOAT_EQ(sh->m_fFloatShares, 5000.0f * 1000) << "the share total is the turnover's divisor";
}

// The statistics' figures stand on their labels' rows at every height the
// index pages give them, also where a row is lower than the title and its
// gap (the figures rose above their labels there).
TEST_F(IndexQuoteTest, MarketStatisticsFiguresShareTheirLabelsRows)
{
    static const char* const kLabels[11] = {"委买(万手)", "委卖(万手)", "委比",     "委差(万手)", "涨跌幅",  "均价",
                                            "昨日收盘",   "上涨家数",   "平盘家数", "下跌家数",   "停牌家数"};
    const int lh = host.m_sizeChar.cy;
    for (const int nHeight : {11 * (lh + 1), 11 * (lh + 3), 11 * (lh + 7) + 5, 420}) {
        SCOPED_TRACE("height " + std::to_string(nHeight));
        CIndexQuoteBlock b;
        b.m_nLayout = INDEX_LAYOUT_MARKET_STATS;
        b.SetStockId(1);
        b.Init();
        b.SetRect(0, 0, 180, nHeight);
        blocktest::DrawnTexts drawn;
        CDC* pDC = host.GetDC();
        b.Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
        ASSERT_EQ(b.m_arCells.size(), 11u);
        for (size_t k = 0; k < 11; ++k) {
            const CRect rcLabel = drawn.RectOf(kLabels[k]);
            ASSERT_FALSE(rcLabel.IsRectEmpty()) << kLabels[k];
            EXPECT_EQ(b.m_arCells[k]->m_rect.top, rcLabel.top) << kLabels[k];
            EXPECT_EQ(b.m_arCells[k]->m_rect.bottom, rcLabel.bottom) << kLabels[k];
            EXPECT_LE(b.m_arCells[k]->m_rect.bottom, b.m_rect.bottom) << kLabels[k];
        }
    }
}

TEST_F(IndexQuoteTest, NewCodeResetsTheCellsAndSetsThreeDecimals)
{
    CIndexQuoteBlock b;
    b.SetStockId(1);
    b.Init();
    b.AddData();
    Deliver(b, QuoteReply(1, 3000000, {3010000, 10000, 5000}));
    b.SetStockId(1);
    EXPECT_FLOAT_EQ(b.m_arCells[0]->m_fValue, 3010.0f) << "the same code keeps the values";
    b.SetStockId(500001);
    EXPECT_EQ(Values(b), (std::vector<float>{0, 0, 0}));
    EXPECT_TRUE(b.m_arCells[0]->m_bThreeDecimals) << "a fund shows three decimals";
    CIndexQuoteBlock header;
    header.m_nLayout = INDEX_LAYOUT_STOCK_HEADER;
    header.Init();
    header.SetStockId(500001);
    EXPECT_FALSE(header.m_arCells[0]->m_bThreeDecimals);
}

TEST_F(IndexQuoteTest, ClearingStartsTheDayAfresh)
{
    CIndexQuoteBlock b;
    b.SetStockId(1);
    b.Init();
    b.AddData();
    Deliver(b, QuoteReply(1, 3000000, {3010000, 10000, 5000}));
    b.ClearQuoteValues();
    EXPECT_EQ(Values(b), (std::vector<float>{0, 0, 0}));
    EXPECT_FLOAT_EQ(b.m_arCells[0]->m_fBase, 1.0f);
    EXPECT_FLOAT_EQ(sh->m_fValues[FIELD_LAST], 0.0f);
    EXPECT_FLOAT_EQ(sh->m_fValues[FIELD_AMOUNT], 0.0f);
    EXPECT_FLOAT_EQ(sh->m_fValues[FIELD_PRECLOSE], 3000.0f) << "only the cells' fields";
}

TEST_F(IndexQuoteTest, ClickOpensTheIndexPage)
{
    // The Shanghai, Shenzhen and growth-board indexes open their own kinds,
    // any other index the single-index page of that index.
    const struct
    {
        int nCode;
        int nKind;
    } cases[] = {{1, 1}, {1399001, 11}, {300, 20}, {10, -1}};
    blocktest::PageFactory pages;
    for (const auto& c : cases) {
        CIndexQuoteBlock b;
        b.SetStockId(c.nCode);
        b.Init();
        b.LButtonDown(CPoint(5, 5));
        ASSERT_FALSE(host.m_shown.empty());
        CBlockBase* pPage = host.m_shown.back().get();
        EXPECT_EQ(pPage->m_nPageKind, c.nKind);
        EXPECT_EQ(pPage->m_nStockId, c.nCode);
        EXPECT_EQ(host.m_screens.back(), SCREEN_INDEX_PAGE);
    }
}

// The composite stock page's header shows every figure whole after its
// label, in the view's faces of the small and the large screens: an index
// of four digits before the point (9617.83) lost its first digit to six
// character cells, a figure grown since the layout included.
TEST_F(IndexQuoteTest, StockHeaderFiguresAreWholeAfterTheirLabels)
{
    const struct
    {
        int nCode;
        int nB;
        float fLast, fBase;
    } cases[] = {
        {1399001, 14, 9617.83f, 9500.12f}, {1399001, 17, 9617.83f, 9500.12f}, {1399001, 14, 12617.83f, 13017.83f},
        {1, 14, 3151.70f, 3118.38f},       {1, 17, 3151.70f, 3118.38f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nCode) + ", body face " + std::to_string(c.nB));
        host.UseViewFaces(c.nB);
        host.m_fonts[VIEW_FONT_BOLD_VALUE].DeleteObject();
        host.m_fonts[VIEW_FONT_BOLD_VALUE].CreateFont(-(c.nB + 2), 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "ARIAL");
        CIndexQuoteBlock b;
        b.m_nLayout = INDEX_LAYOUT_STOCK_HEADER;
        b.SetStockId(c.nCode);
        b.Init();
        b.SetRect(0, 0, 1014, 2 * host.m_sizeChar.cy + 2);
        // The figures arrive after the layout.
        const float fValues[4] = {c.fLast, c.fLast - c.fBase, (c.fLast - c.fBase) / c.fBase * 100, 123456789.0f};
        for (size_t k = 0; k < 4; ++k) {
            b.m_arCells[k]->m_fValue = fValues[k];
            b.m_arCells[k]->m_fBase = c.fBase;
        }
        blocktest::DrawnTexts drawn;
        CDC* pDC = host.GetDC();
        b.Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
        CString strPrice;
        strPrice.Format("%.2f", c.fLast);
        EXPECT_TRUE(drawn.Has(strPrice)) << "the price " << strPrice.GetString();
        EXPECT_EQ(drawn.CutOff(), std::vector<std::string>{});
        EXPECT_EQ(drawn.Overlapping(), std::vector<std::string>{});
        EXPECT_EQ(drawn.Overprinted(b.m_rect), std::vector<std::string>{});
        EXPECT_LE(b.m_arCells[3]->m_rect.right, b.m_rect.right);
    }
}

// The F10 screen's header names the market's date and time, the quote
// server's as the view's clock shows them, not the computer's (another day
// and hour against the simulator, or where the computer's clock is off);
// before the server has told them, the computer's.
TEST_F(IndexQuoteTest, TextHeaderShowsTheMarketsDateAndTime)
{
    struct Restore
    {
        int nDate = g_nServerDate, nTime = g_nServerTime;
        ~Restore()
        {
            g_nServerDate = nDate;
            g_nServerTime = nTime;
        }
    } restore;
    const auto drawnLine = [&] {
        CIndexQuoteBlock b;
        b.m_nLayout = INDEX_LAYOUT_TEXT_HEADER;
        b.SetStockId(600000);
        b.Init();
        b.SetRect(0, 36, 256, 88);
        blocktest::DrawnTexts drawn;
        CDC* pDC = host.GetDC();
        b.Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
        return std::vector<CString>(drawn.texts.begin(), drawn.texts.end());
    };
    const auto has = [](const std::vector<CString>& texts, const CString& s) {
        return std::find(texts.begin(), texts.end(), s) != texts.end();
    };
    g_nServerDate = 20240102;
    g_nServerTime = 104507;
    std::vector<CString> texts = drawnLine();
    EXPECT_TRUE(has(texts, "2024年1月2日")) << "the market's date";
    EXPECT_TRUE(has(texts, "10:45:07") || has(texts, "上午10:45:07")) << "the market's time";
    EXPECT_TRUE(has(texts, CClockBlock::GetClockText())) << "the view's clock";
    // Before the server's time: the computer's date.
    g_nServerDate = 0;
    texts = drawnLine();
    const int nToday = GetLocalDateInt();
    CString strToday;
    strToday.Format("%d年%d月%d日", nToday / 10000, nToday / 100 % 100, nToday % 100);
    EXPECT_TRUE(has(texts, strToday)) << strToday.GetString();
}

// The sector-index page's side list names a sector index and its code a
// blank apart, on one line or wrapped, at the widths the page gives it:
// "科技行业991002" ran the two together.
TEST_F(IndexQuoteTest, SectorIndexTitleKeepsTheNameApartFromTheCode)
{
    CGoods* pSector = StockOf(991002, "科技行业");
    ASSERT_TRUE(pSector->IsSectorIndex());
    host.m_sectorNames.push_back({991002, "科技行业"});
    for (const int nWidth : {120, 150, 180, 224, 260, 320}) {
        SCOPED_TRACE(std::to_string(nWidth) + " px");
        CIndexQuoteBlock b;
        b.m_nLayout = INDEX_LAYOUT_SIDE_LIST;
        b.SetStockId(991002);
        b.Init();
        b.SetRect(0, 100, nWidth, 400);
        blocktest::DrawnTexts drawn;
        CDC* pDC = host.GetDC();
        b.Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
        const CRect rcHeader(0, 100, nWidth, 100 + host.m_sizeAlt.cy);
        int nCodes = 0;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CString& str = drawn.texts[i];
            const int at = str.Find("991002");
            if (at < 0) continue;
            ++nCodes;
            if (at > 0) {
                EXPECT_EQ(str.Mid(at - 1, 1), CString(" ")) << testsupport::U8(str);
            }
            if (at > 0) continue;
            // The code alone: clear of the name's ink on its line.
            for (size_t j = 0; j < drawn.texts.size(); ++j) {
                if (j == i || drawn.texts[j].Find("991002") >= 0 || !rcHeader.PtInRect(drawn.rects[j].CenterPoint()))
                    continue;
                if (drawn.rects[j].top != drawn.rects[i].top) continue;
                const int nNameEnd = (drawn.formats[j] & DT_RIGHT) ? drawn.rects[j].right
                                                                    : drawn.rects[j].left + drawn.widths[j];
                EXPECT_GE(drawn.rects[i].left - nNameEnd, 3) << testsupport::U8(drawn.texts[j]) << " at the code";
            }
        }
        EXPECT_EQ(nCodes, 1);
        EXPECT_EQ(drawn.Overprinted(rcHeader), std::vector<std::string>{});
    }
}

// The entry's cells are as wide as the figures they show, in the font they
// draw with, right of the name box (narrower on screens of 1025 to 1280
// pixels) and clear of the entry's right edge; a figure the entry has no
// room for is left out whole, the amount first.
TEST_F(IndexQuoteTest, TickerEntryCellsHoldTheirFigures)
{
    const struct
    {
        int nScreen, d, nWidth;
        float fLast, fChange, fAmount;
        BOOL bThree;
        size_t nShown;
    } cases[] = {
        {1024, 10, 400, 3151.70f, 33.32f, 8645560.0f, FALSE, 3},  {1280, 35, 400, 3151.70f, -33.32f, 8645560.0f, FALSE, 3},
        {1600, 10, 640, 10523.45f, -123.45f, 12345670.0f, FALSE, 3}, {1152, 17, 400, 2.875f, 0.012f, 5600.0f, TRUE, 3},
        {1024, 10, 640, 99999.99f, -9999.99f, 99999990.0f, FALSE, 3}, {1024, 10, 90, 3151.70f, 33.32f, 8645560.0f, FALSE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nScreen) + " x " + std::to_string(c.nWidth));
        blocks_testing::SetScreenWidth(c.nScreen);
        CIndexQuoteBlock b;
        b.SetStockId(1);
        b.Init();
        const float fValues[3] = {c.fLast, c.fChange, c.fAmount};
        for (size_t k = 0; k < 3; ++k) {
            b.m_arCells[k]->m_fValue = fValues[k];
            b.m_arCells[k]->m_fBase = c.fLast - c.fChange;
            b.m_arCells[k]->m_bThreeDecimals = c.bThree;
        }
        b.SetRect(0, 700, c.nWidth, 725);
        blocktest::DrawnTexts drawn;
        CDC* pDC = host.GetDC();
        b.Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
        EXPECT_EQ(drawn.CutOff(), std::vector<std::string>{});
        EXPECT_EQ(drawn.Overlapping(), std::vector<std::string>{});
        size_t nShown = 0;
        int xPrev = 100 - c.d;
        for (size_t k = 0; k < 3; ++k) {
            const CRect& rc = b.m_arCells[k]->m_rect;
            if (rc.Width() <= 0) continue;
            ++nShown;
            EXPECT_GT(rc.left, xPrev) << k;
            xPrev = rc.right;
            EXPECT_EQ(rc.top, 700);
            EXPECT_EQ(rc.bottom, 725);
        }
        if (nShown > 0) {
            EXPECT_LT(xPrev, c.nWidth - 1) << "clear of the next entry, which starts a pixel left of the edge";
        }
        EXPECT_EQ(nShown, c.nShown);
        for (size_t k = nShown; k < 3; ++k) EXPECT_EQ(b.m_arCells[k]->m_rect.Width(), 0) << "left out whole: " << k;
        // Every shown figure was drawn: the name and one text per cell.
        EXPECT_EQ(drawn.texts.size(), 1 + nShown);
    }
}

// An entry too narrow for its figures leaves out the amount, then the
// change: whole, never cut.
TEST_F(IndexQuoteTest, TickerEntryLeavesOutWhatHasNoRoom)
{
    blocks_testing::SetScreenWidth(1024);
    CDC* pDC = host.GetDC();
    CFont* pOld = pDC->SelectObject(GetViewFont(VIEW_FONT_BOLD_VALUE));
    // Each at least as wide as an ordinary figure of its kind.
    auto width = [pDC](const char* pszShown, const char* pszOrdinary) {
        return std::max(pDC->GetTextExtent(pszShown).cx, pDC->GetTextExtent(pszOrdinary).cx);
    };
    const int wLast = width("3151.70", "0000.00"), wChange = width("+33.32", "+00.00");
    const int wAmount = width("8645.56亿", "0000.00亿");
    pDC->SelectObject(pOld);
    host.ReleaseDC(pDC);
    // The name box (90 pixels on this screen), then gaps of 6 pixels before,
    // between and after the figures.
    const int nLast = 90 + 6 + wLast + 6, nTwo = nLast + 6 + wChange, nAll = nTwo + 6 + wAmount;
    const struct
    {
        int nWidth;
        size_t nShown;
    } cases[] = {{nLast - 1, 0}, {nLast, 1}, {nTwo - 1, 1}, {nTwo, 2}, {nAll - 1, 2}, {nAll, 3}};
    for (const auto& c : cases) {
        CIndexQuoteBlock b;
        b.SetStockId(1);
        b.Init();
        const float fValues[3] = {3151.70f, 33.32f, 8645560};
        for (size_t k = 0; k < 3; ++k) b.m_arCells[k]->m_fValue = fValues[k];
        b.SetRect(0, 700, c.nWidth, 725);
        size_t nShown = 0;
        for (const CQuoteCell* p : b.m_arCells) nShown += p->m_rect.Width() > 0 ? 1 : 0;
        EXPECT_EQ(nShown, c.nShown) << c.nWidth;
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(b.m_arCells[k]->m_rect.Width() > 0, k < c.nShown) << c.nWidth;
    }
}

// A figure that grows by a digit between two replies takes its room at the
// next drawing.
TEST_F(IndexQuoteTest, TickerCellsGrowWithTheirFigures)
{
    blocks_testing::SetScreenWidth(1024);
    CIndexQuoteBlock b;
    b.SetStockId(1);
    b.Init();
    b.m_arCells[0]->m_fValue = 3151.70f;
    b.SetRect(0, 700, 400, 725);
    const int nBefore = b.m_arCells[0]->m_rect.Width();
    b.m_arCells[0]->m_fValue = 123456.78f;
    blocktest::DrawnTexts drawn;
    CDC* pDC = host.GetDC();
    b.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    EXPECT_GT(b.m_arCells[0]->m_rect.Width(), nBefore);
    EXPECT_TRUE(drawn.Has("123456.78"));
    EXPECT_EQ(drawn.CutOff(), std::vector<std::string>{});
    EXPECT_EQ(drawn.Overlapping(), std::vector<std::string>{});
}

TEST_F(IndexQuoteTest, TickerNameBoxShowsTheConfiguredName)
{
    const CString strIni = GetAppFolder() + "TVORK.ini";
    WritePrivateProfileString("Indexs", "IndexNa1", "上证指数", strIni);
    blocktest::DrawnTexts drawn;
    blocks_testing::SetScreenWidth(1024);
    CIndexQuoteBlock b;
    b.SetStockId(1);
    b.Init();
    b.SetRect(0, 700, 400, 725);
    CDC* pDC = host.GetDC();
    g_nTickerState = 0;
    b.Draw(pDC, TRUE);
    g_nTickerState = 1;
    b.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    ASSERT_GE(drawn.texts.size(), 2u);
    EXPECT_EQ(drawn.texts[0], CString("上证指数"));
    EXPECT_TRUE(drawn.Has("0")) << "a missing name shows 0";
    // The name box is black inside a grey frame.
    EXPECT_EQ(host.Pixel(0, 712), RGB(0x48, 0x48, 0x48));
    EXPECT_EQ(host.Pixel(3, 703), RGB(0, 0, 0));
    EXPECT_EQ(host.Pixel(95, 712), RGB(0x1D, 0x1D, 0x1D)) << "the entry's own fill right of the box";
}

class TickerTest : public IndexQuoteTest
{
protected:
    void WriteIndexes(const std::vector<std::pair<int, const char*>>& entries)
    {
        const CString strIni = GetAppFolder() + "TVORK.ini";
        CString strTotal;
        strTotal.Format("%d", static_cast<int>(entries.size()));
        WritePrivateProfileString("Indexs", "total", strTotal, strIni);
        for (size_t i = 0; i < entries.size(); ++i) {
            CString strKey, strValue;
            strKey.Format("IndexID%d", static_cast<int>(i + 1));
            strValue.Format("%d", entries[i].first);
            WritePrivateProfileString("Indexs", strKey, strValue, strIni);
            strKey.Format("IndexNa%d", static_cast<int>(i + 1));
            WritePrivateProfileString("Indexs", strKey, entries[i].second, strIni);
        }
    }
};

TEST_F(TickerTest, WithoutSettingsThreeHundredEntriesOfCode300)
{
    CIndexTickerBlock ticker;
    ASSERT_EQ(ticker.m_nIndexCount, 300);
    ASSERT_EQ(ticker.m_arIndexBlocks.size(), 300u);
    for (const CIndexQuoteBlock* p : ticker.m_arIndexBlocks) EXPECT_EQ(p->m_nStockId, 300);
    EXPECT_EQ(CIndexQuoteBlock::GetTickerEntryName(0), CString("0"));
}

// Each entry gets its share of the row's pixels: a count beyond the
// desktop's width would show nothing more and only cost the start.
TEST_F(TickerTest, TheEntryCountIsBoundByTheDesktopWidth)
{
    const int nBound = std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), 300);
    ASSERT_GT(GetSystemMetrics(SM_CXVIRTUALSCREEN), 0);
    const CString strIni = GetAppFolder() + "TVORK.ini";
    struct Case
    {
        const char* total;
        int count;
    };
    for (const Case& c : {Case{"100000", nBound}, Case{"2147483647", nBound}, Case{"4294967295", 0}, Case{"-3", 0},
                          Case{"300", 300}, Case{"2", 2}}) {
        SCOPED_TRACE(c.total);
        WritePrivateProfileString("Indexs", "total", c.total, strIni);
        CIndexTickerBlock ticker;
        EXPECT_EQ(ticker.m_nIndexCount, c.count);
        EXPECT_EQ(static_cast<int>(ticker.m_arIndexBlocks.size()), c.count);
    }
}

TEST_F(TickerTest, EntriesSplitTheRowByTheRightEdge)
{
    WriteIndexes({{1, "上证"}, {1399001, "深证"}, {300, "沪深"}});
    CIndexTickerBlock ticker;
    ticker.Init();
    // The view's short strip: 50 pixels, top one below the row's y0.
    ticker.SetRect(0, 751, 1280, 800);
    ASSERT_EQ(ticker.m_arIndexBlocks.size(), 3u);
    EXPECT_EQ(ticker.m_arIndexBlocks[0]->m_rect, CRect(-1, 750, 427, 775));
    EXPECT_EQ(ticker.m_arIndexBlocks[1]->m_rect, CRect(426, 750, 853, 775));
    EXPECT_EQ(ticker.m_arIndexBlocks[2]->m_rect, CRect(852, 750, 1281, 775));
    // The tall strip moves the row up with the strip's top.
    ticker.SetShortStrip(FALSE);
    ticker.SetRect(0, 668, 1280, 800);
    EXPECT_EQ(ticker.m_arIndexBlocks[0]->m_rect.top, 667);
    EXPECT_TRUE(ticker.m_bTall);

    WriteIndexes({{1, "上证"}});
    CIndexTickerBlock one;
    one.SetRect(0, 751, 1280, 800);
    EXPECT_EQ(one.m_arIndexBlocks[0]->m_rect, CRect(-1, 750, 1281, 775));
}

TEST_F(TickerTest, PanesComeFromTheHostAndTakeTheStripsHeight)
{
    WriteIndexes({{1, "上证"}, {1399001, "深证"}});
    std::vector<int> made;
    host.m_createPane = [&](int nPane) -> CBlockBase* {
        made.push_back(nPane);
        return nPane == PANE_BIG_ORDER_ALERT ? new CBlockBase : new CTickerPane;
    };
    CIndexTickerBlock ticker;
    ticker.Init();
    EXPECT_EQ(made, (std::vector<int>{PANE_BROADCAST, PANE_INDEX_LIST, PANE_BIG_ORDER_ALERT}));
    ASSERT_NE(ticker.m_pBroadcast, nullptr);
    ASSERT_NE(ticker.m_pBigOrderAlert, nullptr);
    EXPECT_EQ(ticker.m_pBroadcast->m_pParentBlock, &ticker);
    ticker.SetShortStrip(FALSE);
    ticker.SetRect(0, 668, 1280, 800);
    EXPECT_EQ(ticker.m_pBroadcast->m_nLayoutFlag, 1);
    EXPECT_EQ(ticker.m_pIndexList->m_nLayoutFlag, 1);
    EXPECT_EQ(ticker.m_pBroadcast->m_rect.top, 667 + TICKER_ROW_HEIGHT);
    EXPECT_EQ(ticker.m_pBroadcast->m_rect.right, ticker.m_pBigOrderAlert->m_rect.left);
    EXPECT_EQ(ticker.m_pBigOrderAlert->m_rect.right, ticker.m_pIndexList->m_rect.left);
    EXPECT_EQ(ticker.m_pIndexList->m_rect.right, 1280);
    // Init again rebuilds only the big-order pane.
    ticker.Init();
    EXPECT_EQ(made.size(), 4u);
}

TEST_F(TickerTest, AddDataAsksForEveryEntryAndClearingReachesThemAll)
{
    WriteIndexes({{1, "上证"}, {1399001, "深证"}});
    CIndexTickerBlock ticker;
    ticker.Init();
    ticker.SetRect(0, 751, 1280, 800);
    ticker.AddData();
    for (const CIndexQuoteBlock* p : ticker.m_arIndexBlocks) {
        CSockData* pData = host.m_pSocket->GetSockData(p->m_dwDataID);
        ASSERT_NE(pData, nullptr);
        EXPECT_EQ(pData->m_header.wType, MSG_INDEX_QUOTE);
    }
    CSockData* pData = host.m_pSocket->GetSockData(ticker.m_arIndexBlocks[1]->m_dwDataID);
    const std::vector<BYTE> body = QuoteReply(1399001, 10000000, {10100000, 100000, 777});
    pData->OnReply(body.data(), static_cast<short>(body.size()));
    ticker.Data(TRUE);
    EXPECT_FLOAT_EQ(ticker.m_arIndexBlocks[1]->m_arCells[0]->m_fValue, 10100.0f);
    ticker.ClearIndexValues();
    EXPECT_FLOAT_EQ(ticker.m_arIndexBlocks[1]->m_arCells[0]->m_fValue, 0.0f);
    EXPECT_FLOAT_EQ(sz->m_fValues[FIELD_LAST], 0.0f);
}

TEST_F(TickerTest, DrawsTheRowFrameAndEveryEntry)
{
    WriteIndexes({{1, "上证指数"}, {1399001, "深证成指"}});
    blocktest::DrawnTexts drawn;
    CIndexTickerBlock ticker;
    ticker.Init();
    ticker.SetRect(0, 751, 1280, 800);
    CDC* pDC = host.GetDC();
    ticker.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    EXPECT_TRUE(drawn.Has("上证指数"));
    EXPECT_TRUE(drawn.Has("深证成指"));
    EXPECT_EQ(host.Pixel(640, 750), RGB(0xAC, 0x00, 0x01)) << "the row's frame";
    EXPECT_EQ(host.Pixel(640, 774), RGB(0x49, 0x49, 0x49)) << "the line under the row";
    EXPECT_EQ(host.Pixel(640, 790), RGB(0x1E, 0x1E, 0x1E)) << "the strip's fill below the row";
    host.SaveImage("ticker.png");
}

TEST(MarketTabBar, HitTestAndClicks)
{
    blocktest::TestHost host(800, 600);
    DefaultColorScheme(g_colorTable);
    CMarketTabBar bar;
    bar.SetRect(10, 100, 700, 120);
    EXPECT_EQ(bar.m_nTabHeight, host.m_sizeChar.cy - 1);
    CDC* pDC = host.GetDC();
    bar.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    const float w = bar.m_fTabWidth;
    ASSERT_FLOAT_EQ(w, 6.0f * host.m_sizeChar.cx);
    EXPECT_EQ(bar.HitTest(20, 99), -1);
    EXPECT_EQ(bar.HitTest(20, 121), -1);
    bar.LButtonUp(CPoint(static_cast<int>(10 + 2.5 * w), 110));
    EXPECT_EQ(bar.m_nCurTab, 2);
    EXPECT_EQ(host.m_frameCommands, (std::vector<UINT>{33008}));
    // Beyond the seventh tab but within the eighth's width: current, nothing posted.
    bar.LButtonUp(CPoint(static_cast<int>(10 + 7.5 * w), 110));
    EXPECT_EQ(bar.m_nCurTab, 7);
    EXPECT_EQ(host.m_frameCommands.size(), 1u);
    bar.LButtonDblClk(CPoint(static_cast<int>(10 + 4.5 * w), 110));
    EXPECT_EQ(bar.m_nCurTab, 4);
    EXPECT_EQ(host.m_frameCommands.size(), 1u);
}

}  // namespace
