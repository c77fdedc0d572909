// The Level-2 panes against the market simulator on loopback: the trade
// detail of a busy stock's whole day arrives over many messages and adds up to
// the price levels the same server sends; the big trades are trades of that
// day; during the session pushes extend the trade pane; counts that claim more
// rows than a message holds are read only as far as the rows go.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "BlockTestHost.h"
#include "NetTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "blocks/BlockBase.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "level2/BigTradeListBlock.h"
#include "level2/L2RankBlock.h"
#include "level2/OrderSizeBlock.h"
#include "level2/PKTJBlocks.h"
#include "level2/QuotePanelBlocks.h"
#include "level2/PriceTableBlock.h"
#include "level2/TradeDetailBlock.h"
#include "level2/tick/SBarBlock2.h"
#include "data/MinuteDataSet.h"
#include "net/AppSession.h"
#include "net/QuoteServerSocket.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/File.h"
#include "platform/Wnd.h"

using namespace nettest;

namespace {

constexpr int kDate = 20240103;

// The view's dispatch: every reply goes to every pane shown.
class PaneView : public TestView
{
public:
    void OnDataArrived() override
    {
        TestView::OnDataArrived();
        for (CBlockBase* p : m_panes) p->Data(TRUE);
    }
    std::vector<CBlockBase*> m_panes;
};

class Level2Sim : public ::testing::Test
{
protected:
    void Start(const std::vector<std::string>& extra)
    {
        blocktest::EnsureApp();
        StartCleanSession(dir.path());
        view = std::make_unique<PaneView>();
        DefaultColorScheme(g_colorTable);
        std::vector<std::string> args = {"--date", std::to_string(kDate), "--push-ms", "50"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(sim.Start(dir.path(), args));
        host = std::make_unique<blocktest::TestHost>(1600, 1000, &view->m_data);
        view->Connect(sim.AuthPort());
        ASSERT_TRUE(PumpUntil([&] { return GetAppSession().m_bOnline && g_nServerDate == kDate; }));
        for (int nCode : {600000, 600001})
            if (!GetDataTables().FindStock(nCode)) testsupport::AddStock(nCode, "浦发银行");
    }
    void TearDown() override
    {
        if (view) view->m_panes.clear();
    }

    testsupport::TempDir dir;
    Simulator sim;
    std::unique_ptr<PaneView> view;
    std::unique_ptr<blocktest::TestHost> host;
};

// The ten-level board of a stock at the right of the test screen.
void PlaceBoard(CQuote10Block& ten, int nCode)
{
    ten.Init();
    ten.SetStockId(nCode);
    ten.SetRect(1200, 0, 1500, 760);
}

// The ranking panel of 600000 along the bottom of the test screen.
void PlaceRankPanel(CL2RankBlock& panel, int nRight, int nBottom)
{
    panel.SetStockId(600000);
    panel.Init();
    panel.SetRect(0, 600, nRight, nBottom);
}

double SumTrades(const CTradeDetailBlock& pane)
{
    double d = 0;
    for (int i = 0; i < pane.m_nCount; ++i)
        if (const TradeDetailRecord* r = pane.GetRecord(i)) d += r->fVolume;
    return d;
}

}  // namespace

// Past 32767 trades the trade detail holds the day's newest 32767 (its total
// is 16-bit on the wire), while the price levels count the whole day.
TEST_F(Level2Sim, PastItsCountTheTradeDetailHoldsTheNewestTradesWhileThePriceLevelsCountTheDay)
{
    Start({"--time", "150500"});
    CTradeDetailBlock trades;
    trades.SetRect(0, 0, 1000, 600);
    trades.SetStockId(600000);
    trades.m_nWanted = 32767;
    CPriceTableBlock table;
    table.SetRect(0, 0, 1000, 600);
    table.SetStockId(600000);
    view->m_panes = {&trades, &table};
    trades.AddData();
    table.AddData();
    ASSERT_TRUE(PumpUntil([&] { return trades.m_nCount > 0 && trades.m_nCachedFrom == 0 &&
                                       trades.m_nCachedTo == trades.m_nCount; }, 20000));
    ASSERT_TRUE(PumpUntil([&] { return table.GetLevelCount() > 0; }));
    PumpFor(300);
    EXPECT_EQ(trades.m_nCount, 32767);
    ASSERT_NE(trades.GetRecord(0), nullptr);
    ASSERT_NE(trades.GetRecord(32766), nullptr);
    EXPECT_GT(trades.GetRecord(0)->nTime, 93000) << "the day's first trades have left the list";
    EXPECT_GE(trades.GetRecord(32766)->nTime, 145900) << "the list ends at the close";
    double dLevels = 0;
    for (const PriceVolLevel& l : table.m_arrLevels) dLevels += l.fVolume;
    EXPECT_GT(dLevels, SumTrades(trades));
}

// Late on a busy day (14:50, more trades than the wire counts), End in the
// trade detail shows the day's newest trades on its last page, and paging
// back from there reads on without a gap.
TEST_F(Level2Sim, TheTradeDetailsLastPageIsTheNewestTradesLateOnABusyDay)
{
    Start({"--time", "145000", "--speed", "0.01"});
    CTradeDetailBlock trades;
    trades.SetRect(0, 0, 1000, 600);
    trades.SetStockId(600000);
    view->m_panes = {&trades};
    trades.AddData();
    ASSERT_TRUE(PumpUntil([&] { return trades.m_nCount > 0 && trades.m_nCachedTo == trades.m_nCount; }, 20000));
    trades.KeyDown(VK_HOME);
    trades.KeyDown(VK_END);
    EXPECT_EQ(trades.m_nCount, 32767);
    ASSERT_EQ(trades.m_nEnd, trades.m_nCount);
    ASSERT_TRUE(PumpUntil([&] { return trades.GetRecord(trades.m_nEnd - 1) != nullptr; }, 20000));
    EXPECT_GE(trades.GetRecord(trades.m_nEnd - 1)->nTime, 144900) << "the page ends at the clock's minute";
    // The counter names the last page.
    blocktest::DrawnTexts drawn;
    CDC* pDC = host->GetDC();
    trades.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    const int nPages = (trades.m_nCount - 1) / trades.m_nPageSize + 1;
    CString strCounter;
    strCounter.Format("第%d页/共%d页", nPages, nPages);
    EXPECT_TRUE(drawn.Has(strCounter.GetString()));

    // Two pages back: asked for again with the larger count, and every row
    // from there to the end runs on in time.
    trades.KeyDown(VK_PRIOR);
    trades.KeyDown(VK_PRIOR);
    const int nFirst = trades.m_nFirst;
    ASSERT_TRUE(PumpUntil([&] { return trades.m_nCachedFrom <= nFirst && trades.m_nCachedTo == trades.m_nCount; }, 20000));
    for (int i = nFirst + 1; i < trades.m_nCount; ++i) {
        const TradeDetailRecord* a = trades.GetRecord(i - 1);
        const TradeDetailRecord* b = trades.GetRecord(i);
        ASSERT_TRUE(a && b) << i;
        ASSERT_LE(a->nTime, b->nTime) << "row " << i;
    }
}

// Late on a busy day at three times the pace, paged back while the list
// moves on: each page ends with the trade before the one the page after it
// begins with, however many trades came between the pushes.
TEST_F(Level2Sim, PagesBackJoinWhileAFullListMovesOn)
{
    Start({"--time", "144400", "--speed", "3", "--push-ms", "1000"});
    CTradeDetailBlock trades;
    trades.SetRect(0, 0, 1000, 600);
    trades.SetStockId(600000);
    view->m_panes = {&trades};
    trades.AddData();
    auto pageHeld = [&] {
        return trades.m_nCount == 32767 && trades.m_nCachedFrom <= std::max(trades.m_nFirst, 0) &&
               trades.m_nCachedTo == trades.m_nCount;
    };
    ASSERT_TRUE(PumpUntil(pageHeld, 20000));
    for (int nPage = 0; nPage < 4; ++nPage) {
        SCOPED_TRACE(nPage);
        const TradeDetailRecord shown = *trades.GetRecord(std::max(trades.m_nFirst, 0));
        const int nWanted = trades.m_nWanted;
        trades.KeyDown(VK_PRIOR);
        ASSERT_GT(trades.m_nWanted, nWanted);
        // The answer, and pushes of the trades made meanwhile.
        ASSERT_TRUE(PumpUntil(pageHeld, 20000));
        PumpFor(1500);
        ASSERT_TRUE(pageHeld());
        const TradeDetailRecord* pNext = trades.GetRecord(trades.m_nFirst + trades.m_nPageSize);
        ASSERT_NE(pNext, nullptr);
        EXPECT_EQ(pNext->nTime, shown.nTime);
        EXPECT_EQ(pNext->fPrice, shown.fPrice);
        EXPECT_EQ(pNext->fVolume, shown.fVolume);
    }
}

// While the day goes on past the count, a pane that follows the pushes holds
// the same trades at the same places as one that asks afresh after the close.
TEST_F(Level2Sim, AFullTradeDetailFollowsThePushesTradeForTrade)
{
    Start({"--time", "145830", "--speed", "20"});
    CTradeDetailBlock early;
    early.SetRect(0, 0, 1000, 600);
    early.SetStockId(600000);
    early.m_nWanted = 32767;
    view->m_panes = {&early};
    early.AddData();
    ASSERT_TRUE(PumpUntil([&] { return early.m_nCount == 32767 && early.m_nCachedFrom == 0 &&
                                       early.m_nCachedTo == early.m_nCount; }, 20000));
    const int nAnswered = early.GetRecord(32766)->nTime;
    ASSERT_LT(nAnswered, 150000);
    ASSERT_TRUE(PumpUntil([&] { return early.GetRecord(32766)->nTime >= 145930; }, 30000))
        << "pushes move the list on to the close";
    CTradeDetailBlock late;
    late.SetRect(0, 0, 1000, 600);
    late.SetStockId(600000);
    late.m_nWanted = 32767;
    view->m_panes.push_back(&late);
    late.AddData();
    auto same = [&] {
        if (late.m_nCachedTo != 32767 || early.m_nCachedTo != 32767 || late.m_nCachedFrom != 0) return false;
        for (int i = 0; i < 32767; ++i) {
            const TradeDetailRecord* a = early.GetRecord(i);
            const TradeDetailRecord* b = late.GetRecord(i);
            if (!a || !b || a->nTime != b->nTime || a->fPrice != b->fPrice || a->fVolume != b->fVolume) return false;
        }
        return true;
    };
    EXPECT_TRUE(PumpUntil(same, 20000)) << "the rows of the pane that followed the pushes are the list's";
}

// At 14:00 (the clock held there) a busy stock's day so far fits the trade
// detail, whose counts are 16-bit: every pane splits the same trades.
TEST_F(Level2Sim, TheDaysTradesAddUpToThePriceLevels)
{
    Start({"--time", "140000", "--speed", "0.0001"});
    CTradeDetailBlock trades;
    trades.SetRect(0, 0, 1000, 600);
    trades.SetStockId(600000);
    trades.m_nWanted = 32767;
    CPriceTableBlock table;
    table.SetRect(0, 0, 1000, 600);
    table.SetStockId(600000);
    CBigTradeListBlock big(600000);
    big.SetRect(1000, 0, 1300, 600);
    big.Init();
    COrderSizeBlock sizes(600000);
    sizes.SetRect(1300, 0, 1500, 600);
    view->m_panes = {&trades, &table, &big, &sizes};
    trades.AddData();
    table.AddData();
    big.AddData();
    sizes.AddData();
    ASSERT_TRUE(PumpUntil([&] { return trades.m_nCount > 0 && trades.m_nCachedFrom == 0 &&
                                       trades.m_nCachedTo == trades.m_nCount; }, 20000));
    EXPECT_GT(trades.m_nCount, 10000) << "a busy stock: many messages";
    ASSERT_TRUE(PumpUntil([&] { return table.GetLevelCount() > 0; }));
    PumpFor(300);
    double dLevels = 0, dBuy = 0;
    for (const PriceVolLevel& l : table.m_arrLevels) dLevels += l.fVolume, dBuy += l.fBuyVolume;
    EXPECT_DOUBLE_EQ(dLevels, SumTrades(trades));
    double dTradeBuy = 0;
    std::set<int> prices;
    for (int i = 0; i < trades.m_nCount; ++i) {
        const TradeDetailRecord* r = trades.GetRecord(i);
        if (r->cDirection > 0) dTradeBuy += r->fVolume;
        prices.insert(static_cast<int>(std::lround(r->fPrice * 1000)));
    }
    EXPECT_DOUBLE_EQ(dBuy, dTradeBuy);
    ASSERT_TRUE(PumpUntil([&] { return sizes.Total() > 0; }));
    EXPECT_DOUBLE_EQ(sizes.m_dBuyTotal, dTradeBuy) << "the order sizes split the same trades";
    EXPECT_DOUBLE_EQ(sizes.Total(), dLevels);
    EXPECT_EQ(static_cast<size_t>(table.GetLevelCount()), prices.size());
    for (size_t i = 1; i < table.m_arrLevels.size(); ++i)
        EXPECT_GT(table.m_arrLevels[i - 1].fPrice, table.m_arrLevels[i].fPrice);

    ASSERT_TRUE(PumpUntil([&] { return !big.m_listTrades.empty(); }));
    for (const BigOrderRecord& b : big.m_listTrades) {
        bool bFound = false;
        for (int i = 0; i < trades.m_nCount && !bFound; ++i) {
            const TradeDetailRecord* r = trades.GetRecord(i);
            bFound = r->nTime == b.nTime && std::lround(r->fPrice * 1000) == b.nPrice &&
                     std::lround(r->fVolume) == b.nVolume;
        }
        EXPECT_TRUE(bFound) << b.nTime;
    }
    // Big trades come at any second of their minute, not always at its end.
    std::map<int, size_t> seconds;
    for (const BigOrderRecord& b : big.m_listTrades) ++seconds[b.nTime % 100];
    for (const auto& [nSecond, n] : seconds) EXPECT_LE(n * 4, big.m_listTrades.size()) << "second " << nSecond;
    // Every pane drawn with its data.
    CDC* pDC = host->GetDC();
    trades.Draw(pDC, TRUE);
    big.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("level2_sim_trades.png");
    // The day's cache files are there.
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(GetDataTables().FindStock(600000)->GetBgFilePath(), bytes));
    EXPECT_TRUE(ReadWholeFile(GetDataTables().FindStock(600000)->GetPvFilePath(), bytes));
}

TEST_F(Level2Sim, PushesExtendTheTradePaneDuringTheSession)
{
    Start({"--time", "100000", "--speed", "300"});
    CTradeDetailBlock trades;
    trades.SetRect(0, 0, 1000, 600);
    trades.SetStockId(600001);
    view->m_panes = {&trades};
    trades.AddData();
    ASSERT_TRUE(PumpUntil([&] { return trades.m_nCount > 0; }, 10000));
    const int nFirst = trades.m_nCount;
    ASSERT_TRUE(PumpUntil([&] { return trades.m_nCount > nFirst; }, 20000)) << "pushes of new trades";
    EXPECT_EQ(trades.m_nEnd, trades.m_nCount) << "the page follows the newest trade";
    EXPECT_EQ(trades.m_nCachedTo, trades.m_nCount);
}

TEST_F(Level2Sim, TradesFollowTheClockWithinTheMinute)
{
    // 20 seconds into a minute of a busy stock: no trade of the rest of the
    // minute yet, and the next ones come with the seconds, not the minute.
    Start({"--time", "100020"});
    CTradeDetailBlock trades;
    trades.SetRect(0, 0, 1000, 600);
    trades.SetStockId(600000);
    trades.m_nWanted = 100;
    view->m_panes = {&trades};
    trades.AddData();
    ASSERT_TRUE(PumpUntil([&] { return trades.m_nCount > 0; }, 10000));
    const int nFirst = trades.m_nCount;
    const TradeDetailRecord* pLast = trades.GetRecord(trades.m_nCount - 1);
    ASSERT_NE(pLast, nullptr);
    EXPECT_LE(pLast->nTime, 100025) << "not ahead of the clock";
    EXPECT_GE(pLast->nTime, 100000);
    ASSERT_TRUE(PumpUntil([&] { return trades.m_nCount > nFirst; }, 10000)) << "pushed within the minute";
    EXPECT_LT(trades.GetRecord(trades.m_nCount - 1)->nTime, 100100);
}

TEST_F(Level2Sim, TheOpeningMinuteTradesAtTheOpen)
{
    // 20 seconds after the open: the board's average price lies within the
    // day's range, and every trade so far was filled at the open.
    Start({"--time", "093020"});
    CQuote10Block ten;
    PlaceBoard(ten, 600000);
    CTradeDetailBlock trades;
    trades.SetRect(0, 0, 1000, 600);
    trades.SetStockId(600000);
    view->m_panes = {&ten, &trades};
    ten.AddData();
    trades.AddData();
    const float* f = GetDataTables().FindStock(600000)->m_fValues;
    // The count comes with the first reply, the rows may take several.
    ASSERT_TRUE(PumpUntil([&] { return f[60] > 0 && trades.m_nCount > 0 && trades.m_nCachedFrom == 0 &&
                                       trades.m_nCachedTo == trades.m_nCount; }));
    EXPECT_GE(f[22], f[4] - 0.001f) << "均价 not below the day's low";
    EXPECT_LE(f[22], f[3] + 0.001f) << "均价 not above the day's high";
    for (int i = 0; i < trades.m_nCount; ++i) {
        const TradeDetailRecord* r = trades.GetRecord(i);
        ASSERT_NE(r, nullptr) << i;
        EXPECT_NEAR(r->fPrice, f[1], 0.001f) << i;
    }
}

TEST_F(Level2Sim, CountsBeyondTheRowsAreReadOnlyAsFarAsTheRowsGo)
{
    Start({"--time", "150500", "--l2-fault", "count"});
    CTradeDetailBlock trades;
    trades.SetRect(0, 0, 1000, 600);
    trades.SetStockId(600001);
    CPriceBarBlock bars(600001);
    bars.SetRect(0, 0, 300, 600);
    CBigTradeListBlock big(600001);
    big.SetRect(300, 0, 600, 600);
    big.Init();
    view->m_panes = {&trades, &bars, &big};
    trades.AddData();
    bars.AddData();
    big.AddData();
    ASSERT_TRUE(PumpUntil([&] { return trades.m_nCachedTo > 0 && bars.GetLevelCount() > 0 && !big.m_listTrades.empty(); },
                          10000));
    EXPECT_LE(trades.m_nCachedTo, trades.m_nCount);
    for (int i = trades.m_nCachedFrom; i < trades.m_nCachedTo; ++i) EXPECT_GT(trades.GetRecord(i)->fVolume, 0);
    for (const PriceVolLevel& l : bars.m_arrLevels) EXPECT_GT(l.fPrice, 0);
}

// Each ranking the simulator answers sums the day so far of its 300 stocks: a
// slow build on a busy machine takes far longer than for one stock's pane.
constexpr int kRankingWaitMs = 60000;

TEST_F(Level2Sim, RankingPanelTabsFill)
{
    Start({"--time", "140000"});
    // The simulated clock runs on from 14:00 with the wall clock.
    const auto started = std::chrono::steady_clock::now();
    CL2RankBlock panel;
    PlaceRankPanel(panel, 1600, 900);
    view->m_panes = {&panel};
    panel.AddData();
    ASSERT_TRUE(PumpUntil([&] { return panel.m_queue[1].nLevels == 5 && panel.m_queue[0].nLevels == 5; }));
    EXPECT_LT(panel.m_queue[1].levels[0].fPrice, panel.m_queue[0].levels[0].fPrice) << "bids below asks";
    EXPECT_GT(panel.m_grid[0].size(), 5u);
    panel.SelectTab(0);
    ASSERT_TRUE(PumpUntil([&] { return panel.m_nIndustries > 0; }, kRankingWaitMs));
    EXPECT_FALSE(g_strIndustryRank[0].IsEmpty());
    panel.SelectTab(1);
    // The industry tab, no longer shown, is withdrawn from the server's pushes.
    const CSockData* pLeft = GetBlockSocket()->GetSockData(GetRankTabInfo(0).dwSerial);
    EXPECT_TRUE(!pLeft || pLeft->m_header.wType == 0);
    ASSERT_TRUE(PumpUntil([&] { return panel.m_orderBuy.size() == 10 && panel.m_orderSell.size() == 10; }, kRankingWaitMs));
    // A side's orders come to at least the day's traded volume, and that
    // volume was paid at a share price.
    for (const auto* pList : {&panel.m_orderBuy, &panel.m_orderSell})
        for (const auto& row : *pList) {
            const double dOrder = std::atof(row.strOrder), dTraded = std::atof(row.strTraded);
            EXPECT_GE(dOrder, dTraded) << row.strName.GetString();
            EXPECT_GT(std::atof(row.strTurnover) / dTraded, 1.0) << "yuan a share";
        }
    panel.SelectTab(2);
    ASSERT_TRUE(PumpUntil([&] { return panel.m_cancelTotal[0].size() == 10 && panel.m_cancelTotal[1].size() == 10; }, kRankingWaitMs));
    panel.SelectTab(3);
    ASSERT_TRUE(PumpUntil([&] { return panel.m_cancelNow[1].size() == 10; }, kRankingWaitMs));
    EXPECT_FALSE(panel.m_cancelNow[1][0].strTime.IsEmpty());
    // A current cancellation's order was placed in the session so far: by
    // 14:00 and the time the test has run since (a minute's slack).
    const long long nNow = 14 * 3600 + 60 +
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    const int nLatest = static_cast<int>(nNow / 3600 * 10000 + nNow / 60 % 60 * 100 + nNow % 60);
    for (const auto& side : panel.m_cancelNow)
        for (const auto& row : side) {
            const int t = std::atoi(row.strTime);
            EXPECT_TRUE(t >= 93000 && t <= nLatest && t / 100 % 100 < 60 && t % 100 < 60) << t << " by " << nLatest;
            EXPECT_EQ(row.strTime.GetLength(), 6) << "HHMMSS";
        }
    CDC* pDC = host->GetDC();
    panel.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("level2_sim_rank_panel.png");
}

TEST_F(Level2Sim, RankingPanelSurvivesFaultyHeadsAndCounts)
{
    for (const char* pszFault : {"zero", "length", "count"}) {
        Start({"--time", "140000", "--speed", "120", "--l2-fault", pszFault});
        CL2RankBlock panel;
        PlaceRankPanel(panel, 1600, 900);
        view->m_panes = {&panel};
        panel.AddData();
        // 250 orders in the best level: 200 kept and the rest of that reply not read.
        const int nLevels = std::string(pszFault) == "count" ? 1 : 5;
        ASSERT_TRUE(PumpUntil([&] { return panel.m_queue[1].nLevels == nLevels; }, 20000)) << pszFault;
        for (const OrderQueueLevel& l : panel.m_queue[1].levels) EXPECT_LE(l.nOrders, 200) << pszFault;
        panel.SelectTab(2);
        ASSERT_TRUE(PumpUntil([&] { return !panel.m_cancelTotal[1].empty(); }, 20000)) << pszFault;
        EXPECT_LE(panel.m_cancelTotal[1].size(), 10u);
        view->m_panes.clear();
        view.reset();
        sim.Stop();
    }
}

TEST_F(Level2Sim, QuoteBoardsAgreeWithTheOrderQueueAndStatisticsFill)
{
    // The clock stands still: the quote and the statistics, asked one after
    // the other, count the same trades.
    Start({"--time", "140000", "--speed", "0.001"});
    CQuote10Block ten;
    PlaceBoard(ten, 600000);
    CQuote5Block five;
    five.Init();
    five.SetStockId(600001);
    five.SetRect(900, 0, 1190, 600);
    CL2RankBlock panel;
    PlaceRankPanel(panel, 1190, 990);
    CSBarBlock2 ticks;
    ticks.SetStockId(600000);
    ticks.Init();
    ticks.SetRect(1500, 0, 1600, 400);
    view->m_panes = {&ten, &five, &panel, &ticks};
    ten.AddData();
    five.AddData();
    panel.AddData();
    ticks.AddData();
    CGoods* pGoods = GetDataTables().FindStock(600000);
    ASSERT_TRUE(PumpUntil([&] { return pGoods->m_fValues[60] > 0; }));
    ASSERT_TRUE(PumpUntil([&] { return five.m_cells[0].m_fValue > 0; }));
    ASSERT_TRUE(PumpUntil([&] { return panel.m_queue[1].nLevels == 5 && panel.m_queue[0].nLevels == 5; }));
    // Ten bid and ten ask levels, one tick apart, all filled.
    const int bidPrice[10] = {7, 11, 15, 32, 34, 40, 44, 48, 52, 56};
    const int askPrice[10] = {9, 13, 17, 36, 38, 42, 46, 50, 54, 58};
    for (int k = 0; k < 10; ++k) {
        EXPECT_GT(pGoods->m_fValues[bidPrice[k] + 1], 0) << k;
        EXPECT_NEAR(pGoods->m_fValues[askPrice[k]] - pGoods->m_fValues[bidPrice[k]], 0.01 * (2 * k + 2), 1e-4) << k;
    }
    // The day's volume is that of its trades, in shares; outer and inner
    // volume make up the total.
    const float* f = pGoods->m_fValues;
    EXPECT_NEAR(f[5], f[60] * f[61], f[60]) << "total volume in shares: trades x average trade";
    EXPECT_NEAR(f[21] + f[28], f[5], 1);
    // The volume ratio: the day's pace against the five-day average.
    EXPECT_GT(f[23], 0.2f) << "量比 shown, not a dash";
    EXPECT_LT(f[23], 5.0f);
    // The turnover (换手) is a few percent of the circulating shares.
    bool bTurnover = false;
    for (const CQuoteCell& cell : ten.m_cells) {
        if (cell.m_nFieldId != -104) continue;
        bTurnover = true;
        EXPECT_GT(cell.m_fValue, 0.0f);
        EXPECT_LT(cell.m_fValue, 30.0f) << "percent";
    }
    EXPECT_TRUE(bTurnover);
    // The side panel's trades are the same day's: every one within the day's
    // range.
    ASSERT_TRUE(PumpUntil([&] { return !ticks.m_tickList.m_ticks.empty(); }));
    for (const TickTradeRecord& t : ticks.m_tickList.m_ticks) {
        EXPECT_GE(t.m_fPrice, f[4] - 0.001f) << t.m_nTime;
        EXPECT_LE(t.m_fPrice, f[3] + 0.001f) << t.m_nTime;
    }
    double dBidTotal = 0;
    for (int f : bidPrice) dBidTotal += pGoods->m_fValues[f + 1];
    EXPECT_FLOAT_EQ(pGoods->m_fValues[62], static_cast<float>(dBidTotal));
    EXPECT_GT(pGoods->m_fValues[63], pGoods->m_fValues[56] * 1000 - 1) << "the average bid lies within the levels";
    EXPECT_LT(pGoods->m_fValues[63], pGoods->m_fValues[7] * 1000 + 1);
    // The order queue is the best five levels of the same book.
    for (int k = 0; k < 5; ++k) {
        const OrderQueueLevel& buy = panel.m_queue[1].levels[static_cast<size_t>(k)];
        const OrderQueueLevel& sell = panel.m_queue[0].levels[static_cast<size_t>(k)];
        EXPECT_NEAR(buy.fPrice, pGoods->m_fValues[bidPrice[k]], 1e-4) << k;
        EXPECT_NEAR(sell.fPrice, pGoods->m_fValues[askPrice[k]], 1e-4) << k;
        double dBuy = 0, dSell = 0;
        for (int v : buy.volumes) dBuy += v;
        for (int v : sell.volumes) dSell += v;
        // Orders are whole lots: none of a few shares or none at all.
        for (const OrderQueueLevel* pLevel : {&buy, &sell})
            for (int v : pLevel->volumes) EXPECT_TRUE(v >= 100 && v % 100 == 0) << k << ": " << v;
        EXPECT_DOUBLE_EQ(dBuy, pGoods->m_fValues[bidPrice[k] + 1]) << k;
        EXPECT_DOUBLE_EQ(dSell, pGoods->m_fValues[askPrice[k] + 1]) << k;
    }

    // The statistics tab: both records fill, and the trades counted agree
    // with the number of trades of the quote.
    panel.SelectTab(6);
    auto* pStats = static_cast<CPKTJBigBlock*>(panel.m_pPKTJblock.get());
    ASSERT_TRUE(PumpUntil([&] { return pStats->m_pTradeStats->total > 0 && pStats->m_pOrderStats->total > 0; }));
    EXPECT_EQ(static_cast<float>(pStats->m_pTradeStats->total), pGoods->m_fValues[60]);
    EXPECT_LE(pStats->m_pOrderStats->total, pStats->m_pTradeStats->total) << "orders join trades";
    long long nAll = 0, nSides = 0;
    for (int i = 0; i < 37; ++i) {
        nAll += pStats->m_pTradeStats->dist[0][i];
        nSides += pStats->m_pTradeStats->dist[1][i] + pStats->m_pTradeStats->dist[2][i];
    }
    EXPECT_EQ(nAll, pStats->m_pTradeStats->total);
    EXPECT_EQ(nSides, nAll);
    CDC* pDC = host->GetDC();
    ten.Draw(pDC, TRUE);
    five.Draw(pDC, TRUE);
    panel.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("level2_sim_quote_boards.png");
}

TEST_F(Level2Sim, OrderQueueMovesWithTheTenLevelsWithinTheMinute)
{
    // 20 seconds into a minute of a busy stock at the real pace: the board's
    // prices move with each trade, and the queue with them, before the
    // minute is out.
    Start({"--time", "100020"});
    CQuote10Block ten;
    PlaceBoard(ten, 600000);
    CL2RankBlock panel;
    PlaceRankPanel(panel, 1190, 990);
    ASSERT_EQ(panel.m_nCurTab, L2_TAB_QUEUE);
    view->m_panes = {&ten, &panel};
    ten.AddData();
    panel.AddData();
    ASSERT_TRUE(PumpUntil([&] { return panel.m_queue[1].nLevels == 5; }, 10000));
    const int nFirst = panel.m_queue[1].nTime;
    EXPECT_GE(nFirst, 100000);
    EXPECT_LE(nFirst, 100025) << "the queue's time is that of its last trade, not ahead of the clock";
    ASSERT_TRUE(PumpUntil([&] { return panel.m_queue[1].nTime > nFirst; }, 20000)) << "pushed within the minute";
    EXPECT_LT(panel.m_queue[1].nTime, 100100);
    // After a push the queue stands on the same book as the board.
    CGoods* pGoods = GetDataTables().FindStock(600000);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return std::fabs(panel.m_queue[1].levels[0].fPrice - pGoods->m_fValues[7]) < 1e-4 &&
                   std::fabs(panel.m_queue[0].levels[0].fPrice - pGoods->m_fValues[9]) < 1e-4;
        },
        10000));
    // The grid shows the new time in the best level's row.
    CString strTime;
    const int t = panel.m_queue[1].nTime;
    strTime.Format("%02d:%02d:%02d", t / 10000, t / 100 % 100, t % 100);
    blocktest::DrawnTexts drawn;
    CDC* pDC = host->GetDC();
    panel.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    EXPECT_TRUE(drawn.Has(strTime)) << strTime.GetString();
}

// The intraday replay: the queue tab shows the best level of each side as
// the pushed record of the replay time holds it, the book the live queue of
// the same minute stands on; no live queue is asked meanwhile.
TEST_F(Level2Sim, ReplayShowsTheBestLevelsOfThePushedRecords)
{
    Start({"--time", "140000", "--speed", "0.001"});
    CL2RankBlock panel;
    PlaceRankPanel(panel, 1190, 990);
    view->m_panes = {&panel};
    panel.AddData();
    ASSERT_TRUE(PumpUntil([&] { return panel.m_queue[1].nLevels == 5 && panel.m_queue[0].nLevels == 5; }));

    panel.BeginReplay();
    auto* pSet = dynamic_cast<CMinuteDataSet*>(panel.m_pReplayData);
    ASSERT_NE(pSet, nullptr);
    // The day so far comes first, the clock's record last.
    ASSERT_TRUE(PumpUntil([&] { return pSet->m_nCount > 0 && pSet->GetRecords()[pSet->m_nCount - 1].m_nTime >= 140000; }))
        << "the set subscribes to the pushes";
    auto queueType = [&] {
        CSockData* p = host->m_pSocket->GetSockData(4995);
        return p ? static_cast<int>(p->m_header.wType) : 0;
    };
    EXPECT_EQ(queueType(), 0) << "the live queue is withdrawn";
    const int nKey = pSet->GetRecords()[pSet->m_nCount - 1].m_nTime;
    EXPECT_EQ(nKey, 140000);
    panel.ReplayTo(nKey);
    for (int k = 0; k < 2; ++k) {
        const QueueSnapshotSide& side = panel.m_replaySnapshot.sides[static_cast<size_t>(k)];
        const OrderQueueLevel& live = panel.m_queue[k].levels[0];
        EXPECT_NEAR(side.fPrice, live.fPrice, 1e-4) << k;
        EXPECT_EQ(side.nOrders, live.nOrders) << k;
        for (int i = 0; i < std::min(live.nOrders, L2_SNAPSHOT_ORDERS); ++i)
            EXPECT_EQ(side.volumes[static_cast<size_t>(i)], live.volumes[static_cast<size_t>(i)] / 100) << k << " " << i;
    }
    CString strPrice, strFirst;
    strPrice.Format("%.2f", panel.m_replaySnapshot.sides[1].fPrice);
    strFirst.Format("%d", static_cast<int>(panel.m_replaySnapshot.sides[1].volumes[0]));
    {
        blocktest::DrawnTexts drawn;
        CDC* pDC = host->GetDC();
        panel.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        host->SaveImage("level2_sim_queue_replay.png");
        EXPECT_TRUE(drawn.Has("买一"));
        EXPECT_TRUE(drawn.Has("卖一"));
        EXPECT_FALSE(drawn.Has("买二")) << "the best level only";
        EXPECT_TRUE(drawn.Has(strPrice)) << strPrice.GetString();
        EXPECT_TRUE(drawn.Has(strFirst)) << strFirst.GetString();
    }
    panel.EndReplay();
    EXPECT_EQ(queueType(), 30012) << "asked again";
}

TEST_F(Level2Sim, StatisticsSurviveShortReplies)
{
    for (const char* pszFault : {"zero", "length"}) {
        Start({"--time", "140000", "--speed", "120", "--l2-fault", pszFault});
        CPKTJBigBlock pane;
        pane.Init();
        pane.SetStockId(600000);
        pane.SetRect(0, 600, 1200, 900);
        view->m_panes = {&pane};
        pane.AddData();
        // The first reply is cut short and changes nothing; the pushes that
        // follow fill the record.
        ASSERT_TRUE(PumpUntil([&] { return pane.m_pTradeStats->total > 0; }, 20000)) << pszFault;
        view->m_panes.clear();
        view.reset();
        sim.Stop();
    }
}
