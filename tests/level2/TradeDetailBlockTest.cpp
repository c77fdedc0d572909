// The trade detail pane: the page geometry that follows the newest trade, the
// request and its wanted count, answers and pushes by trade index, what is
// drawn, and the ".bg" cache file (shown while the first answer is awaited,
// of the trading day only, written whole and atomically at most once a
// second).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "L2PaneFixture.h"
#include "BlockTestHost.h"
#include "L2TestSupport.h"
#include "StockTestSupport.h"
#include "blocks/MenuEx.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "level2/TradeDetailBlock.h"
#include "TextCheck.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/Wnd.h"

namespace {

class TradeDetailTest : public l2test::PaneTest
{
protected:
    void SetUp() override
    {
        l2test::PaneTest::SetUp();
        pane = std::make_unique<CTradeDetailBlock>();
        pane->SetRect(0, 0, 1000, 600);
        pane->SetStockId(600000);
        Geometry(20);
    }
    // Pages of two groups of n rows.
    void Geometry(int nRows)
    {
        pane->m_nRowsPerColumn = nRows;
        pane->m_nPageSize = 2 * nRows;
        pane->UpdateWanted();
    }
    // Trades from..to - 1 of a day that has made nDay of them, numbered in
    // the list of the newest 32767 the wire counts; trade n carries n as its
    // time.
    static std::vector<BYTE> DayTrades(int nDay, int nFrom, int nTo, int nPush)
    {
        const int nDropped = std::max(nDay - TRADE_WIRE_MAX_COUNT, 0);
        l2test::Bytes b;
        b.L(600000).L(10000).B(nPush).S(nDay - nDropped).S(nFrom - nDropped).S(nTo - nFrom);
        for (int n = nFrom; n < nTo; ++n) b.L(n).L(10000).L(9990).L(10010).L(100).B(1);
        return b.v;
    }
    CSockData* Record() { return host.m_pSocket->GetSockData(pane->m_dwDataID); }
    void Deliver(const std::vector<BYTE>& body) { PaneTest::Deliver(*pane, pane->m_dwDataID, body); }
    std::vector<BYTE> Body() { return PaneTest::Body(pane->m_dwDataID); }
    std::string CacheBytes()
    {
        std::string s;
        ReadWholeFile(pGoods->GetBgFilePath(), s);
        return s;
    }

    std::unique_ptr<CTradeDetailBlock> pane;
};

}  // namespace

TEST_F(TradeDetailTest, PageFollowsTheNewestTrade)
{
    struct Case
    {
        int nCount, nFirst, nEnd;
    } cases[] = {{10, -20, 10}, {35, 0, 35}, {40, 20, 40}, {100, 80, 100}, {0, -20, 0}};
    for (const Case& c : cases) {
        pane->m_nCount = c.nCount;
        pane->m_nFirst = c.nCount;
        pane->ClampFirst();
        EXPECT_EQ(pane->m_nFirst, c.nFirst) << c.nCount;
        EXPECT_EQ(pane->m_nEnd, c.nEnd) << c.nCount;
    }
}

TEST_F(TradeDetailTest, RequestAnswerPushesAndPaging)
{
    pane->AddData();
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(Record()->m_header.wType, MSG_TRADE_DETAIL);
    EXPECT_EQ(Body(), (std::vector<BYTE>{0x00, 0x09, 0x27, 0xC0, 0x00, 40})) << "a page of trades at first";

    // The answer: 100 trades of which the newest 40 come.
    Deliver(l2test::Trades(600000, 100, 60, 40));
    EXPECT_EQ(pane->m_nCount, 100);
    EXPECT_EQ(pane->m_nFirst, 80);
    EXPECT_EQ(pane->m_nEnd, 100);
    EXPECT_EQ(pane->m_nCachedFrom, 60);
    EXPECT_EQ(pane->m_nCachedTo, 100);
    EXPECT_FLOAT_EQ(pane->m_fPreClose, 10.0f);
    ASSERT_NE(pane->GetRecord(99), nullptr);
    EXPECT_FLOAT_EQ(pane->GetRecord(99)->fPrice, 10.099f);

    // Page up (trades 40-79) needs 60 trades: asked again with the larger count.
    EXPECT_EQ(pane->KeyDown(VK_PRIOR), 1);
    EXPECT_EQ(pane->m_nFirst, 40);
    EXPECT_EQ(Body(), (std::vector<BYTE>{0x00, 0x09, 0x27, 0xC0, 0x00, 60}));
    // Home and back again: the wanted count never shrinks by paging.
    pane->KeyDown(VK_HOME);
    EXPECT_EQ(pane->m_nFirst, 0);
    EXPECT_EQ(pane->m_nWanted, 100);
    EXPECT_EQ(pane->KeyDown(VK_PRIOR), 1) << "nothing above the first page";
    EXPECT_EQ(pane->m_nFirst, 0);
    pane->KeyDown(VK_END);
    EXPECT_EQ(pane->m_nFirst, 80);
    EXPECT_EQ(pane->m_nWanted, 100);

    // A push of three new trades while the page shows the newest: the page
    // goes on to the group of the newest trade.
    Deliver(l2test::Trades(600000, 103, 100, 3, 1));
    EXPECT_EQ(pane->m_nCount, 103);
    EXPECT_EQ(pane->m_nEnd, 103);
    EXPECT_EQ(pane->m_nFirst, 80);
    EXPECT_EQ(pane->m_nCachedTo, 103);
    // Looking at an older page, a push adds rows but leaves the page.
    pane->KeyDown(VK_HOME);
    Deliver(l2test::Trades(600000, 104, 103, 1, 1));
    EXPECT_EQ(pane->m_nFirst, 0);
    EXPECT_EQ(pane->m_nEnd, 40);
    EXPECT_EQ(pane->m_nCachedTo, 104);

    // A reply of another stock or with a negative total changes nothing.
    Deliver(l2test::Trades(600001, 200, 104, 1, 1));
    EXPECT_EQ(pane->m_nCount, 104);
    Deliver(l2test::Trades(600000, -1, 0, 0, 1, 12000));
    EXPECT_EQ(pane->m_nCount, 104);
    EXPECT_FLOAT_EQ(pane->m_fPreClose, 12.0f) << "the previous close of a negative total is still taken";

    // Withdrawal: type 0 and no body.
    pane->RemoveData();
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(Record()->m_header.wType, 0);
    EXPECT_EQ(Record()->m_header.dwBodyLen, 0u);
}

// A day of more trades than the wire counts: the list holds the newest 32767
// and moves on with each new trade. Trade n of the day carries n as its time,
// so every held row names the trade it must be.
TEST_F(TradeDetailTest, AFullListMovesOnWithTheNewestTrades)
{
    const int nMax = TRADE_WIRE_MAX_COUNT;
    const auto trades = DayTrades;
    // Every held row is the trade of its place; the page's last is the newest.
    auto expectRows = [&](int nDay, const char* pszStep) {
        const int nDropped = std::max(nDay - nMax, 0);
        for (int i = pane->m_nCachedFrom; i < pane->m_nCachedTo; ++i) {
            const TradeDetailRecord* r = pane->GetRecord(i);
            ASSERT_NE(r, nullptr) << pszStep << " row " << i;
            ASSERT_EQ(r->nTime, i + nDropped) << pszStep << " row " << i;
        }
    };
    pane->AddData();
    // 32700 trades so far; the newest 40 asked for.
    Deliver(trades(32700, 32660, 32700, 0));
    EXPECT_EQ(pane->m_nCount, 32700);
    // A push of 100 more passes the count the wire holds: the first 33 leave.
    Deliver(trades(32800, 32700, 32800, 1));
    EXPECT_EQ(pane->m_nCount, nMax);
    EXPECT_EQ(pane->m_nEnd, nMax) << "the page follows the newest trade";
    ASSERT_NE(pane->GetRecord(nMax - 1), nullptr);
    EXPECT_EQ(pane->GetRecord(nMax - 1)->nTime, 32799);
    expectRows(32800, "past the count");
    // And one at a time.
    for (int nDay = 32801; nDay <= 32805; ++nDay) Deliver(trades(nDay, nDay - 1, nDay, 1));
    EXPECT_EQ(pane->m_nCount, nMax);
    EXPECT_EQ(pane->GetRecord(pane->m_nEnd - 1)->nTime, 32804);
    expectRows(32805, "pushes one by one");

    // Paging back asks for more. The answer, in messages of 300, is numbered
    // against the list as it is when sent, five trades on from the last
    // push: the page holds the trades two pages before those it showed.
    const int nShownLast = pane->GetRecord(pane->m_nFirst)->nTime;
    pane->KeyDown(VK_PRIOR);
    pane->KeyDown(VK_PRIOR);
    const int nWanted = pane->m_nWanted;
    ASSERT_GT(nWanted, 100);
    Deliver(trades(32810, 32810 - nWanted, 32810 - nWanted + 60, 0));
    Deliver(trades(32810, 32810 - nWanted + 60, 32810, 0));
    EXPECT_LE(pane->m_nCachedFrom, nMax - nWanted) << "the rows held before stay, renumbered";
    EXPECT_EQ(pane->m_nCachedTo, nMax);
    expectRows(32810, "the larger answer");
    ASSERT_NE(pane->GetRecord(pane->m_nFirst), nullptr);
    EXPECT_EQ(pane->GetRecord(pane->m_nFirst)->nTime, nShownLast - 2 * pane->m_nPageSize)
        << "the pages join without a gap or an overlap";
    EXPECT_EQ(pane->GetRecord(pane->m_nFirst + 2 * pane->m_nPageSize)->nTime, nShownLast);
    // An answer whose rows match none held (the oldest, far from those held)
    // replaces them and goes on through its messages.
    pane->KeyDown(VK_HOME);
    for (int n = 44; n < 32811; n += 300) Deliver(trades(32811, n, std::min(n + 300, 32811), 0));
    EXPECT_EQ(pane->m_nCachedFrom, 0);
    EXPECT_EQ(pane->m_nCachedTo, nMax);
    expectRows(32811, "the whole list again");
    pane->KeyDown(VK_END);
    pane->KeyDown(VK_PRIOR);
    pane->KeyDown(VK_PRIOR);

    // On an older page a push leaves the page on the same trades.
    const int nShownFirst = pane->GetRecord(pane->m_nFirst)->nTime;
    Deliver(trades(32814, 32811, 32814, 1));
    expectRows(32814, "a push under an older page");
    ASSERT_NE(pane->GetRecord(pane->m_nFirst), nullptr);
    EXPECT_EQ(pane->GetRecord(pane->m_nFirst)->nTime, nShownFirst) << "the page shows the trades it showed";
    // Home shows the oldest trade the list holds; End the newest.
    pane->KeyDown(VK_HOME);
    EXPECT_EQ(pane->m_nFirst, 0);
    pane->KeyDown(VK_END);
    EXPECT_EQ(pane->m_nEnd, nMax);
    EXPECT_EQ(pane->GetRecord(nMax - 1)->nTime, 32813);
}

// A list not full never lets go of a trade: rows sent again, by a push or an
// answer, overwrite their own places, and the cache holds each trade once.
TEST_F(TradeDetailTest, RowsSentAgainOverwriteTheirPlaces)
{
    struct Case
    {
        const char* pszWhat;
        int nTotal, nStart, nCount, nPush;
    } cases[] = {
        {"the newest two pushed again", 103, 101, 2, 1},
        {"a push of one again and two new", 105, 102, 3, 1},
        {"an answer of the newest ten", 103, 93, 10, 0},
        {"a push from the first trade", 103, 0, 103, 1},
    };
    for (const Case& c : cases) {
        pane = std::make_unique<CTradeDetailBlock>();
        pane->SetRect(0, 0, 1000, 600);
        pane->SetStockId(600000);
        Geometry(20);
        pane->AddData();
        Deliver(l2test::Trades(600000, 100, 0, 100));
        Deliver(l2test::Trades(600000, 103, 100, 3, 1));
        Deliver(l2test::Trades(600000, c.nTotal, c.nStart, c.nCount, c.nPush));
        EXPECT_EQ(pane->m_nCount, c.nTotal) << c.pszWhat;
        EXPECT_EQ(pane->m_nCachedFrom, 0) << c.pszWhat;
        EXPECT_EQ(pane->m_nCachedTo, c.nTotal) << c.pszWhat;
        EXPECT_EQ(pane->m_nEnd, c.nTotal) << c.pszWhat << ": the page stays on the newest trade";
        for (int i = 0; i < c.nTotal; ++i) {
            const TradeDetailRecord* r = pane->GetRecord(i);
            ASSERT_NE(r, nullptr) << c.pszWhat << " row " << i;
            ASSERT_EQ(r->nTime, 93000 + i) << c.pszWhat << " row " << i;
        }
        pane->FlushCache();
        const std::string file = CacheBytes();
        ASSERT_EQ(file.size(), 6u + static_cast<size_t>(c.nTotal) * 24) << c.pszWhat;
        for (int i = 0; i < c.nTotal; ++i) {
            int nTime = 0;
            std::memcpy(&nTime, file.data() + 6 + 24 * i, 4);
            ASSERT_EQ(nTime, 93000 + i) << c.pszWhat << ": cache row " << i;
        }
    }
}

TEST_F(TradeDetailTest, RowsBeyondTheTotalAreNotStored)
{
    pane->AddData();
    // Claims 5 rows from index 8 of a total of 10: rows 8 and 9 only.
    Deliver(l2test::Trades(600000, 10, 8, 5));
    EXPECT_EQ(pane->m_nCachedFrom, 8);
    EXPECT_EQ(pane->m_nCachedTo, 10);
    EXPECT_EQ(pane->GetRecord(10), nullptr);
    // A count far beyond the body: only the rows present.
    std::vector<BYTE> body = l2test::Trades(600000, 30, 10, 2);
    body[15] = 100;  // count 100 with two rows sent
    Deliver(body);
    EXPECT_EQ(pane->m_nCachedTo, 12);
}

TEST_F(TradeDetailTest, DrawsTitleCounterAndRows)
{
    blocktest::DrawnTexts drawn;
    pane->AddData();
    Deliver(l2test::Trades(600000, 100, 60, 40));
    CDC* pDC = host.GetDC();
    drawn.Clear();
    pane->Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    EXPECT_TRUE(drawn.Has("浦发银行"));
    EXPECT_TRUE(drawn.Has(" 成交明细"));
    EXPECT_TRUE(drawn.Has("第3页/共3页"));
    EXPECT_TRUE(drawn.Has("卖出价"));
    EXPECT_TRUE(drawn.Has("09:30:99")) << "trade 99";
    EXPECT_FALSE(drawn.Has("09:30:79")) << "trade 79 is on the page before";
    EXPECT_EQ(drawn.ColourOf("10.10"), g_colorTable[COLORIDX_RISE]);
    EXPECT_TRUE(drawn.Has("100")) << "10000 shares in hands";
    host.SaveImage("trade_detail.png");

    // The context menu pages like the keys.
    CMenuEx menu;
    menu.CreatePopupMenu();
    pane->AppendContextMenu(&menu, CPoint(10, 10));
    ASSERT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_EQ(menu.GetItem(2)->m_strText, CString("最前一页"));
    EXPECT_EQ(pane->OnContextCommand(34002), 1);
    EXPECT_EQ(pane->m_nFirst, 0);
    EXPECT_EQ(pane->OnContextCommand(34100), 0);
}

// A full list has let go of the day's first trades: the title row says so
// between the title and the page counter, with the time the list starts at
// once its first trade is held, in the longest form the pane's width holds
// (none at all where it holds none); a list not full says nothing.
TEST_F(TradeDetailTest, AFullListSaysItsFirstTradesAreNotHeld)
{
    pane->AddData();
    blocktest::DrawnTexts drawn;
    auto draw = [&] {
        drawn.Clear();
        CDC* pDC = host.GetDC();
        pane->Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
    };
    const char* const pszNoTime = "当日更早的成交未保留";
    Deliver(DayTrades(32700, 32660, 32700, 0));
    draw();
    EXPECT_FALSE(drawn.Has(pszNoTime)) << "32700 trades: none let go";

    // 33500 trades: the list starts at trade 733 (00:07:33 here); the newest
    // page held does not show it.
    Deliver(DayTrades(33500, 32700, 33500, 1));
    ASSERT_EQ(pane->m_nCount, TRADE_WIRE_MAX_COUNT);
    draw();
    EXPECT_TRUE(drawn.Has(pszNoTime));
    // Home: the list's first trade is held, its time said.
    pane->KeyDown(VK_HOME);
    for (int n = 733; n < 33500; n += 300) Deliver(DayTrades(33500, n, std::min(n + 300, 33500), 0));
    ASSERT_NE(pane->GetRecord(0), nullptr);
    ASSERT_EQ(pane->GetRecord(0)->nTime, 733);
    // From the widest form down, as the pane narrows; each clear of the
    // title and the counter, none cut.
    const char* const forms[] = {"当日更早的成交未保留,本表自00:07:33起", "自00:07:33起,更早的未保留", "当日更早的成交未保留"};
    int nLastForm = 0;
    for (int nWidth : {1000, 700, 560, 480, 420, 360, 300, 200}) {
        SCOPED_TRACE(nWidth);
        pane->SetRect(0, 0, nWidth, 600);
        draw();
        int nShown = 3;
        for (int k = 2; k >= 0; --k)
            if (drawn.Has(forms[k])) nShown = k;
        if (nWidth == 1000) {
            EXPECT_EQ(nShown, 0) << "the whole sentence";
        }
        if (nWidth == 200) {
            EXPECT_EQ(nShown, 3) << "no room";
        }
        EXPECT_GE(nShown, nLastForm) << "a narrower pane never shows a longer form";
        nLastForm = nShown;
        // (The rows' cells of a narrow pane are not this check's.)
        for (const std::string& strCut : drawn.CutOff())
            for (const char* pszForm : forms) EXPECT_EQ(strCut.find(GbkToUtf8(std::string_view(pszForm))), std::string::npos) << strCut;
        if (nShown == 3) continue;
        const CRect rcNote = drawn.RectOf(forms[nShown]);
        const CRect rcTitle = drawn.RectOf(" 成交明细");
        EXPECT_GT(rcNote.right - drawn.WidthOf(forms[nShown]), rcTitle.left + drawn.WidthOf(" 成交明细")) << "after the title";
        CString strPage;
        strPage.Format("第%d页/共%d页", (pane->m_nEnd - 1) / pane->m_nPageSize + 1,
                       (pane->m_nCount - 1) / pane->m_nPageSize + 1);
        ASSERT_TRUE(drawn.Has(strPage));
        EXPECT_LT(rcNote.right, pane->m_rect.right - 4 - drawn.WidthOf(strPage)) << "before the counter";
    }
    host.SaveImage("trade_detail_full_list.png");
}

// Full screen at 1280 pixels, the widest counter reads whole inside the
// screen's edge.
TEST_F(TradeDetailTest, ThePageCounterStaysInsideTheRightEdge)
{
    pane->SetRect(0, 0, 1280, 900);
    Geometry(1);
    pane->AddData();
    Deliver(l2test::Trades(600000, 240, 200, 40));
    blocktest::DrawnTexts drawn;
    CDC* pDC = host.GetDC();
    pane->Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    ASSERT_TRUE(drawn.Has("第120页/共120页"));
    const CRect rc = drawn.RectOf("第120页/共120页");
    EXPECT_LE(rc.right, pane->m_rect.right - 4) << "clear of the edge";
    EXPECT_LE(drawn.WidthOf("第120页/共120页"), rc.Width());
    EXPECT_EQ(drawn.CutOff(), std::vector<std::string>{});
}

TEST_F(TradeDetailTest, IndexesShowRawVolumesAndFundsThreeDecimals)
{
    testsupport::AddStock(1, "上证指数");
    testsupport::AddStock(500001, "基金金泰");
    CTradeDetailBlock index;
    index.SetStockId(1);
    EXPECT_TRUE(index.m_bRawVolume);
    EXPECT_FALSE(index.m_bThreeDecimals);
    CTradeDetailBlock fund;
    fund.SetStockId(500001);
    EXPECT_TRUE(fund.m_bThreeDecimals);
    EXPECT_FALSE(pane->m_bRawVolume);
}

TEST_F(TradeDetailTest, CacheOfTheTradingDayIsShownFirst)
{
    pane->AddData();
    Deliver(l2test::Trades(600000, 30, 0, 30));
    const std::string image = CacheBytes();
    ASSERT_EQ(image.size(), 6u + 30 * 24) << "written after the first answer";
    int nDate = 0;
    std::memcpy(&nDate, image.data(), 4);
    EXPECT_EQ(nDate, 20240103);

    // A new pane of the same stock shows the cache before any answer.
    CTradeDetailBlock again;
    again.SetRect(0, 0, 1000, 600);
    again.SetStockId(600000);
    again.AddData();
    EXPECT_TRUE(again.m_bFromCache);
    EXPECT_EQ(again.m_nCount, 30);
    EXPECT_EQ(again.m_nCachedTo, 30);
    ASSERT_NE(again.GetRecord(29), nullptr);
    EXPECT_EQ(again.GetRecord(29)->nTime, 93029);
    // The first answer drops the cached rows and rebuilds the pane.
    CSockData* p = host.m_pSocket->GetSockData(again.m_dwDataID);
    const std::vector<BYTE> body = l2test::Trades(600000, 31, 29, 2);
    p->OnReply(body.data(), static_cast<short>(body.size()));
    again.Data(TRUE);
    EXPECT_FALSE(again.m_bFromCache);
    EXPECT_EQ(again.m_nCachedFrom, 29);

    // Another trading day: the file is not shown.
    GetDataTables().m_nTradeDate = 20240104;
    CTradeDetailBlock tomorrow;
    tomorrow.SetStockId(600000);
    tomorrow.AddData();
    EXPECT_FALSE(tomorrow.m_bFromCache);
    EXPECT_EQ(tomorrow.m_nCount, -1);
}

TEST_F(TradeDetailTest, CacheWrittenAtMostOncePerIntervalAndOnWithdrawal)
{
    pane->m_dwCacheInterval = 3600 * 1000;
    pane->AddData();
    Deliver(l2test::Trades(600000, 10, 0, 10));
    EXPECT_EQ(pane->m_nCacheWrites, 1);
    for (int i = 10; i < 20; ++i) Deliver(l2test::Trades(600000, i + 1, i, 1, 1));
    EXPECT_EQ(pane->m_nCacheWrites, 1) << "pushes within the interval wait";
    EXPECT_EQ(CacheBytes().size(), 6u + 10 * 24);
    pane->RemoveData();
    EXPECT_EQ(pane->m_nCacheWrites, 2);
    EXPECT_EQ(CacheBytes().size(), 6u + 20 * 24) << "the withdrawal writes what waited";
    // A failing write leaves the old file whole.
    Deliver(l2test::Trades(600000, 21, 20, 1, 1));
    {
        WriteFailure fail(40);
        EXPECT_FALSE(pane->FlushCache());
    }
    EXPECT_EQ(CacheBytes().size(), 6u + 20 * 24);
}

TEST_F(TradeDetailTest, FailedRowAllocationKeepsNoRows)
{
    level2_testing::FailTradeRowsAlloc(TRUE);
    pane->AddData();
    Deliver(l2test::Trades(600000, 10, 0, 10));
    level2_testing::FailTradeRowsAlloc(FALSE);
    EXPECT_EQ(pane->m_nCapacity, 0);
    EXPECT_EQ(pane->GetRecord(0), nullptr);
    EXPECT_EQ(pane->m_nCount, 10);
    EXPECT_TRUE(CacheBytes().empty()) << "no cache without rows";
    EXPECT_EQ(pane->KeyDown(VK_HOME), 1);
}

// The rows at the sizes the view gives the page: each time, price and
// volume keeps a clear gap from the dotted separators beside it and from the
// window's edges (the time stood a pixel from the left edge, the prices
// against the separators).
TEST_F(TradeDetailTest, FiguresKeepClearOfTheSeparatorsAndEdges)
{
    // The page's sizes and the view's faces there (a 1024x768 screen's
    // window restored and maximised, a 1366x768 one's restored, 1280x1024).
    const struct
    {
        CSize size;
        int nB;
    } cases[] = {{{758, 440}, 12}, {{1014, 560}, 14}, {{1015, 460}, 12}, {{1270, 800}, 14}};
    for (const auto& [size, nB] : cases) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        host.UseViewFaces(nB);
        pane = std::make_unique<CTradeDetailBlock>();
        pane->SetRect(0, 0, size.cx, size.cy);
        pane->SetStockId(600000);
        pane->AddData();
        Deliver(l2test::Trades(600000, 400, 0, 400));
        testsupport::TextCheck check;
        Paint(*pane);
        const CRect& rc = pane->m_rect;
        const int nGroup = rc.Width() / pane->m_nColumns, nCell = nGroup / 6;
        const int nRowsTop = rc.top + pane->m_nHeaderHeight + pane->m_nRowHeight;
        int nFigures = 0;
        for (const text_record::Event& e : check.Events()) {
            if (e.kind != text_record::EventKind::Text || e.rect.top() < nRowsTop) continue;
            ++nFigures;
            const int j = (e.rect.center().x() - rc.left) / nGroup;
            const int k = std::min((e.rect.center().x() - rc.left - j * nGroup) / nCell, 5);
            const int nLeft = rc.left + j * nGroup + k * nCell;
            const int nRight = std::min(k == 5 ? rc.left + (j + 1) * nGroup : nLeft + nCell, static_cast<int>(rc.right));
            const std::string strText = e.text.GetString();
            EXPECT_GE(e.rect.left() - nLeft - 1, 2) << strText << " against the separator at " << nLeft;
            EXPECT_GE(nRight - e.rect.right() - 1, 2) << strText << " against the separator at " << nRight;
        }
        EXPECT_GT(nFigures, 100) << "the page's rows";
    }
}

// Where the pane says each shown trade lies is where it draws that trade's
// time: on a page of the newest trades, on a page that starts before the
// list's first trade (its first places stay empty), and nowhere past the
// last trade shown or while the pane is hidden.
TEST_F(TradeDetailTest, RowRectsAreWhereTheTradesAreDrawn)
{
    pane->AddData();
    Deliver(l2test::Trades(600000, 100, 0, 100));
    struct Case
    {
        const char* pszName;
        int nFirst;
        int nShown;  // trades on the page
    } const cases[] = {
        {"the last page", 80, 20},
        {"a page before the first trade", -3, 37},
        {"the first page", 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        pane->m_nFirst = c.nFirst;
        pane->m_nEnd = c.nFirst + pane->m_nPageSize;
        blocktest::DrawnTexts drawn;
        CDC* pDC = host.GetDC();
        pane->Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
        for (int nRow = 0; nRow < c.nShown; ++nRow) {
            const TradeDetailRecord* r = pane->GetRecord(std::max(c.nFirst, 0) + nRow);
            ASSERT_NE(r, nullptr);
            char szTime[16];
            std::snprintf(szTime, sizeof(szTime), "%02d:%02d:%02d", static_cast<int>(r->nTime / 10000), static_cast<int>(r->nTime % 10000 / 100),
                          static_cast<int>(r->nTime % 100));
            const CRect rcText = drawn.RectOf(szTime);
            ASSERT_FALSE(rcText.IsRectEmpty()) << szTime;
            EXPECT_TRUE(pane->RowRect(nRow).PtInRect(rcText.CenterPoint())) << "row " << nRow << " " << szTime;
        }
        EXPECT_TRUE(pane->RowRect(c.nShown).IsRectEmpty());
        EXPECT_TRUE(pane->RowRect(-1).IsRectEmpty());
    }
    pane->m_bHide = TRUE;
    EXPECT_TRUE(pane->RowRect(0).IsRectEmpty());
}
