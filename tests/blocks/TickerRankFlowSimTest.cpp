// Against the market simulator on loopback: the ticker's entries show index
// quotes that move with the simulated day; the ranking tables fill, write
// their cache and show it again after a restart of the session; a busy
// stock's whole day of trades (more than 32767 of them, in messages of at
// most 340) ends in statistics equal to a count made here from the same
// messages; the ranking tables and the top lists opened before the open
// follow the market without a key.
#include <cstdlib>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "BlockTestHost.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "blocks/FlowStatBlock.h"
#include "blocks/FlowStatPanes.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/IndexTickerBlock.h"
#include "blocks/QuoteCell.h"
#include "blocks/RankTableBlock.h"
#include "blocks/TopListBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "net/AppSession.h"
#include "net/QuoteServerSocket.h"
#include "net/SockData.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

using namespace nettest;

namespace {

constexpr int kDate = 20240103;

// One slot's trades as counted here.
struct SlotCounts
{
    long long buy = 0, sell = 0;
    int nBuy = 0, nSell = 0;
};

// The view's dispatch: every reply goes to the shown block; the hook sees
// each reply first.
class BlockView : public TestView
{
public:
    void OnDataArrived() override
    {
        TestView::OnDataArrived();
        if (m_onReply) m_onReply();
        if (m_pBlock) m_pBlock->Data(TRUE);
    }
    CBlockBase* m_pBlock = nullptr;
    std::function<void()> m_onReply;
};

class BlocksSim : public ::testing::Test
{
protected:
    void Start(const std::vector<std::string>& extra)
    {
        blocktest::EnsureApp();
        StartCleanSession(dir.path());
        view = std::make_unique<BlockView>();
        DefaultColorScheme(g_colorTable);
        std::vector<std::string> args = {"--date", std::to_string(kDate), "--push-ms", "50"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(sim.Start(dir.path(), args));
        host = std::make_unique<blocktest::TestHost>(1600, 1000, &view->m_data);
        view->Connect(sim.AuthPort());
        int nDate = kDate;
        for (size_t i = 0; i + 1 < extra.size(); ++i)
            if (extra[i] == "--date") nDate = std::atoi(extra[i + 1].c_str());
        ASSERT_TRUE(PumpUntil([&] { return GetAppSession().m_bOnline && g_nServerDate == nDate; }));
    }
    void TearDown() override
    {
        if (view) {
            view->m_pBlock = nullptr;
            view->m_onReply = nullptr;
        }
    }

    testsupport::TempDir dir;
    Simulator sim;
    std::unique_ptr<BlockView> view;
    std::unique_ptr<blocktest::TestHost> host;
};

TEST_F(BlocksSim, TickerShowsMovingIndexQuotes)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--time", "100000", "--speed", "120"}));
    const CString strIni = GetAppFolder() + "TVORK.ini";
    WritePrivateProfileString("Indexs", "total", "2", strIni);
    WritePrivateProfileString("Indexs", "IndexID1", "1", strIni);
    WritePrivateProfileString("Indexs", "IndexNa1", "上证指数", strIni);
    WritePrivateProfileString("Indexs", "IndexID2", "1399001", strIni);
    WritePrivateProfileString("Indexs", "IndexNa2", "深证成指", strIni);
    CIndexTickerBlock ticker;
    ticker.Init();
    ticker.SetRect(0, 951, 1600, 1000);
    view->m_pBlock = &ticker;
    ticker.AddData();
    CIndexQuoteBlock& sh = *ticker.m_arIndexBlocks[0];
    ASSERT_TRUE(PumpUntil([&] { return sh.m_arCells[0]->m_fValue > 0; }));
    const float fFirst = sh.m_arCells[0]->m_fValue;
    EXPECT_GT(sh.m_arCells[2]->m_fValue, 0) << "the amount";
    CGoods* pGoods = GetDataTables().FindStock(1);
    ASSERT_NE(pGoods, nullptr);
    EXPECT_FLOAT_EQ(pGoods->m_fValues[FIELD_LAST], fFirst) << "the index record follows";
    ASSERT_TRUE(PumpUntil([&] { return sh.m_arCells[0]->m_fValue != fFirst; }, 20000)) << "the quote moves";
    ASSERT_TRUE(PumpUntil([&] { return ticker.m_arIndexBlocks[1]->m_arCells[0]->m_fValue > 0; }));
    CDC* pDC = host->GetDC();
    ticker.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("ticker_sim.png");
}

// The ticker of the demo's three indexes, asked for, with its first values in.
class TickerSim : public BlocksSim
{
protected:
    void MakeTicker()
    {
        const CString strIni = GetAppFolder() + "TVORK.ini";
        const std::pair<const char*, const char*> entries[3] = {{"1", "上证指数"}, {"1399001", "深证成指"}, {"10", "上证180"}};
        WritePrivateProfileString("Indexs", "total", "3", strIni);
        for (int i = 0; i < 3; ++i) {
            CString strKey;
            strKey.Format("IndexID%d", i + 1);
            WritePrivateProfileString("Indexs", strKey, entries[i].first, strIni);
            strKey.Format("IndexNa%d", i + 1);
            WritePrivateProfileString("Indexs", strKey, entries[i].second, strIni);
        }
        ticker = std::make_unique<CIndexTickerBlock>();
        ticker->Init();
        ticker->SetRect(0, 951, 1600, 1000);
        view->m_pBlock = ticker.get();
        ticker->AddData();
        ASSERT_TRUE(PumpUntil([&] { return AllShown(); }));
    }
    bool AllShown() const
    {
        for (const CIndexQuoteBlock* p : ticker->m_arIndexBlocks)
            if (p->m_arCells[0]->m_fValue <= 0) return false;
        return true;
    }
    // The last value of every entry.
    std::vector<float> Values() const
    {
        std::vector<float> v;
        for (const CIndexQuoteBlock* p : ticker->m_arIndexBlocks) v.push_back(p->m_arCells[0]->m_fValue);
        return v;
    }
    // Every entry's last value moves on from what it was.
    ::testing::AssertionResult EveryEntryMoves()
    {
        const std::vector<float> before = Values();
        std::vector<bool> moved(before.size(), false);
        const bool bAll = PumpUntil(
            [&] {
                const std::vector<float> now = Values();
                for (size_t i = 0; i < now.size(); ++i) moved[i] = moved[i] || now[i] != before[i];
                return std::find(moved.begin(), moved.end(), false) == moved.end();
            },
            30000);
        if (bAll) return ::testing::AssertionSuccess();
        auto result = ::testing::AssertionFailure() << "entries that stood still:";
        for (size_t i = 0; i < moved.size(); ++i)
            if (!moved[i]) result << " " << i;
        return result;
    }
    // The entries' standing requests are still the socket's, as 11005.
    ::testing::AssertionResult RequestsStand()
    {
        for (const CIndexQuoteBlock* p : ticker->m_arIndexBlocks) {
            CSockData* pData = view->m_data.GetSockData(p->m_dwDataID);
            if (!pData || pData->m_header.wType != MSG_INDEX_QUOTE)
                return ::testing::AssertionFailure() << "the request of serial " << p->m_dwDataID << " is gone";
        }
        return ::testing::AssertionSuccess();
    }
    void TearDown() override
    {
        BlocksSim::TearDown();
        ticker.reset();
    }

    std::unique_ptr<CIndexTickerBlock> ticker;
};

// Every stock push for a stock no pane holds takes a serial for the stock's
// intraday set, subscribes under it and withdraws it again. More of them than
// the serials go round never take the serial of a request that stands: the
// ticker's entries go on moving (in an afternoon long enough for the slowest
// build, as below).
TEST_F(TickerSim, StaysLiveAfterTheSerialsComeRound)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--time", "130000", "--speed", "6"}));
    ASSERT_NO_FATAL_FAILURE(MakeTicker());
    CGoods* pGoods = GetDataTables().GetStockAt(0);
    ASSERT_NE(pGoods, nullptr);
    std::vector<DWORD> ids;
    for (const CIndexQuoteBlock* p : ticker->m_arIndexBlocks) ids.push_back(p->m_dwDataID);
    constexpr int kRequests = 2 * (REQUEST_SERIAL_LAST - REQUEST_SERIAL_FIRST + 1);
    int nTaken = 0;
    for (int i = 0; i < kRequests; ++i) {
        CHisDataSet* pSet = pGoods->GetDataSet(DATASET_INTRADAY, 0);
        ASSERT_NE(pSet, nullptr);
        nTaken += std::find(ids.begin(), ids.end(), pSet->m_dwDataID) != ids.end() ? 1 : 0;
        pGoods->ReleaseDataSet(pSet);
        // The requests go out as they would between pushes.
        if (i % 100 == 0) PumpFor(1);
    }
    EXPECT_EQ(nTaken, 0) << "a standing request's serial was handed out again";
    EXPECT_TRUE(RequestsStand());
    EXPECT_TRUE(EveryEntryMoves());
}

// Pushes every 10 ms take the serials round every few seconds by themselves,
// and the ticker keeps up with them: after the counter has come round every
// entry still moves. The afternoon at six times the pace lasts 20 minutes
// without a break: the round takes as long as the client needs for the
// pushes (minutes under ThreadSanitizer), and a market closed meanwhile
// moves nothing.
TEST_F(TickerSim, KeepsMovingUnderFastPushes)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--time", "130000", "--speed", "6", "--push-ms", "10"}));
    ASSERT_NO_FATAL_FAILURE(MakeTicker());
    int nRounds = 0;
    int nLast = GetDataTables().m_nRequestSerial.load();
    ASSERT_TRUE(PumpUntil(
        [&] {
            const int nNow = GetDataTables().m_nRequestSerial.load();
            if (nNow < nLast) ++nRounds;
            nLast = nNow;
            return nRounds >= 1;
        },
        120000))
        << "the pushes took the serials round " << nRounds << " times";
    EXPECT_TRUE(RequestsStand());
    EXPECT_TRUE(EveryEntryMoves());
}

// At 10:00 stocks have moved; at 09:24 none has traded: none has moved and
// none is suspended (上涨, 平盘, 下跌 and 停牌家数 all 0).
TEST_F(BlocksSim, MarketStatisticsArriveAndCountNoStockBeforeItTrades)
{
    for (const char* pszTime : {"100000", "092400"}) {
        SCOPED_TRACE(pszTime);
        const bool bOpen = pszTime[1] != '9';
        ASSERT_NO_FATAL_FAILURE(Start({"--time", pszTime, "--speed", "0.001"}));
        CIndexQuoteBlock stats;
        stats.m_nLayout = INDEX_LAYOUT_MARKET_STATS;
        stats.SetStockId(1);
        stats.Init();
        stats.SetRect(0, 0, 300, 400);
        view->m_pBlock = &stats;
        stats.AddData();
        ASSERT_TRUE(PumpUntil([&] { return stats.m_arCells[6]->m_fValue > 0; })) << "昨日收盘";
        if (bOpen) {
            ASSERT_TRUE(PumpUntil([&] { return stats.m_arCells[7]->m_fValue + stats.m_arCells[9]->m_fValue > 0; }));
            EXPECT_GT(GetDataTables().m_indexBarsSH.m_nUpCount + GetDataTables().m_indexBarsSH.m_nDownCount, 0);
        } else {
            for (int k : {7, 8, 9, 10}) EXPECT_EQ(stats.m_arCells[static_cast<size_t>(k)]->m_fValue, 0) << k;
        }
        view->m_pBlock = nullptr;
        view.reset();
        host.reset();
        sim.Stop();
    }
}

// The strip at the bottom of every screen keeps the day's advancing and
// declining counts of both markets in the index stores, where the breadth
// formulas read today's bar: no index page needs to have been opened.
TEST_F(BlocksSim, TheTickerKeepsTodaysBreadthCountsWithoutTheIndexPage)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--time", "100000", "--speed", "0.001"}));
    CIndexTickerBlock ticker;
    ticker.Init();
    ticker.SetRect(0, 951, 1600, 1000);
    view->m_pBlock = &ticker;
    ticker.AddData();
    CIndexDayData& sh = GetDataTables().m_indexBarsSH;
    CIndexDayData& sz = GetDataTables().m_indexBarsSZ;
    ASSERT_TRUE(PumpUntil([&] {
        return sh.m_nUpCount + sh.m_nDownCount > 0 && sz.m_nUpCount + sz.m_nDownCount > 0;
    })) << "both markets' counts";
    EXPECT_NE(sh.GetPackedCounts(), 0);
    EXPECT_NE(sz.GetPackedCounts(), 0);
    EXPECT_NE(sh.GetPackedCounts(), sz.GetPackedCounts()) << "each market its own";
    view->m_pBlock = nullptr;
}

TEST_F(BlocksSim, RankTablesFillAndSurviveARestartThroughTheirCache)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--time", "100000"}));
    std::vector<int> firstCodes;
    {
        CRankTableBlock block;
        block.m_nGroupIndex = 1;
        block.m_group.SetSystemGroup(1);
        block.Init();
        block.SetRect(0, 0, 1500, 900);
        view->m_pBlock = &block;
        block.AddData();
        ASSERT_TRUE(PumpUntil([&] { return block.m_tables[8].m_nRowCount == 10; }));
        for (int t = 0; t < RANK_TABLE_COUNT; ++t) {
            const CRankTable& table = block.m_tables[t];
            EXPECT_EQ(table.m_nRowCount, 10) << t;
            for (int r = 1; r < 10; ++r) {
                if (table.m_nSortDir < 0) EXPECT_LE(table.m_rows[r].fValue, table.m_rows[r - 1].fValue) << t;
                else EXPECT_GE(table.m_rows[r].fValue, table.m_rows[r - 1].fValue) << t;
            }
            firstCodes.push_back(table.m_rows[0].nFullCode);
        }
        block.RemoveData();
        view->m_pBlock = nullptr;
    }
    ASSERT_TRUE(std::filesystem::exists(dir.path() + "/Temp/MG1.dat"));
    // A new session on the same trading day, no server: the page shows the
    // cached lists at once.
    view->m_data.Disconnect();
    CRankTableBlock again;
    again.m_nGroupIndex = 1;
    again.m_group.SetSystemGroup(1);
    again.Init();
    again.SetRect(0, 0, 1500, 900);
    again.AddData();
    for (int t = 0; t < RANK_TABLE_COUNT; ++t) {
        EXPECT_EQ(again.m_tables[t].m_nRowCount, 10) << t;
        EXPECT_EQ(again.m_tables[t].m_rows[0].nFullCode, firstCodes[t]) << t;
    }
    CDC* pDC = host->GetDC();
    again.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("rank_tables_sim.png");
}

TEST_F(BlocksSim, BusyStocksDayEndsInStatisticsOfItsTrades)
{
    // After the close: the whole day's trades of 600000, a busy stock.
    ASSERT_NO_FATAL_FAILURE(Start({"--time", "150500"}));
    CFlowStatBlock block;
    block.SetStockId(600000);
    block.SetRect(0, 0, 1500, 900);
    // An independent count of what the simulator sends, per one-minute slot
    // start: buy and sell volumes and counts.
    std::vector<std::pair<int, SlotCounts>> counted;
    int nMessages = 0, nTrades = 0, nTotal = 0, nLargest = 0;
    view->m_onReply = [&] {
        CSockData* p = view->m_data.GetSockData(block.m_dwDataID);
        if (!p || !p->m_bReply) return;
        const BYTE* b = p->m_pReply;
        auto at = [&](int i) {
            return static_cast<int>(static_cast<DWORD>(b[i]) << 24 | static_cast<DWORD>(b[i + 1]) << 16 |
                                    static_cast<DWORD>(b[i + 2]) << 8 | b[i + 3]);
        };
        nTotal = at(4);
        const int n = b[8] << 8 | b[9];
        nLargest = std::max(nLargest, n);
        ++nMessages;
        for (int k = 0; k < n; ++k) {
            const int o = 10 + 24 * k;
            const int t = at(o + 4), vol = at(o + 12), side = at(o + 16);
            auto secs = [](int x) { return x / 10000 * 3600 + x / 100 % 100 * 60 + x % 100; };
            if (counted.empty() || secs(t) - secs(counted.back().first / 100 * 100) > 60) counted.push_back({t, SlotCounts()});
            SlotCounts& c = counted.back().second;
            if (side == 2) c.buy += vol, ++c.nBuy;
            else if (side == 1) c.sell += vol, ++c.nSell;
            ++nTrades;
        }
    };
    view->m_pBlock = &block;
    block.AddData();
    ASSERT_TRUE(PumpUntil([&] { return nTotal > 0 && nTrades >= nTotal && block.m_nSlotCount > 0; }, 30000));
    EXPECT_GT(nTotal, 32767);
    EXPECT_LE(nLargest, 340);
    EXPECT_GE(nMessages, nTotal / 340);
    EXPECT_EQ(block.m_nReceived, nTotal);
    ASSERT_EQ(block.m_nSlotCount, static_cast<int>(counted.size()));
    for (size_t i = 0; i < counted.size(); ++i) {
        EXPECT_EQ(block.m_slots[i].nStartTime, counted[i].first) << i;
        EXPECT_EQ(block.m_slotBuy[i], counted[i].second.buy) << i;
        EXPECT_EQ(block.m_slotSell[i], counted[i].second.sell) << i;
        EXPECT_EQ(block.m_slotBuyCount[i], counted[i].second.nBuy) << i;
        EXPECT_EQ(block.m_slotSellCount[i], counted[i].second.nSell) << i;
    }
    // The bins hold the same volumes as the counted.
    long long nBins = 0, nSlots = 0;
    for (int v : block.m_binBuy) nBins += v;
    for (int v : block.m_slotBuy) nSlots += v;
    EXPECT_EQ(nBins, nSlots);
    CDC* pDC = host->GetDC();
    block.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("flow_stat_sim.png");
    block.RemoveData();
}

}  // namespace

// Late on a busy day the amount ranking holds figures its field carries: the
// busiest stocks' amounts differ and none sits at the 32-bit bound.
TEST_F(BlocksSim, TheAmountRankingLateOnABusyDayIsNotClamped)
{
    for (int nGroup : {1, 3}) {
        SCOPED_TRACE(nGroup);
        ASSERT_NO_FATAL_FAILURE(Start({"--date", "20261008", "--time", "145900", "--speed", "0.001"}));
        CRankTableBlock block;
        block.m_nGroupIndex = nGroup;
        block.m_group.SetSystemGroup(nGroup);
        block.Init();
        block.SetRect(0, 0, 1500, 900);
        view->m_pBlock = &block;
        block.AddData();
        ASSERT_TRUE(PumpUntil([&] { return block.m_tables[8].m_nRowCount == 10; }, 20000));
        const CRankTable& amounts = block.m_tables[8];
        for (int r = 0; r < 10; ++r) EXPECT_LT(amounts.m_rows[r].fValue, 2.01e9f) << "row " << r;
        for (int r = 1; r < 10; ++r) EXPECT_GT(amounts.m_rows[r - 1].fValue, amounts.m_rows[r].fValue) << "row " << r;
        block.RemoveData();
        view->m_pBlock = nullptr;
        view.reset();
        host.reset();
        sim.Stop();
    }
}

// 综合排名 and the top lists opened before the open, side by side: once the
// market trades every ranked row shows its price with each table in its
// order, and the top lists move to each new minute's rankings in their
// order, with no key pressed.
TEST_F(BlocksSim, RankTablesAndTopListsOpenedBeforeTheOpenFollowTheMarket)
{
    // 09:27:30 until the tables are open, then a minute a second.
    HeldClock clock(dir.path());
    ASSERT_TRUE(clock.Held());
    std::vector<std::string> args{"--time", "092730", "--speed", "60"};
    for (const std::string& a : clock.Args()) args.push_back(a);
    ASSERT_NO_FATAL_FAILURE(Start(args));
    CRankTableBlock ranks;
    CTopListBlock tops;
    for (CRankTableBlock* pBlock : {&ranks, static_cast<CRankTableBlock*>(&tops)}) {
        pBlock->m_nGroupIndex = 1;
        pBlock->m_group.SetSystemGroup(1);
        pBlock->Init();
    }
    ranks.SetRect(0, 0, 1500, 450);
    tops.SetRect(0, 450, 1500, 900);
    view->m_pBlock = &ranks;
    view->m_onReply = [&] { tops.Data(TRUE); };
    ranks.AddData();
    tops.AddData();
    auto filled = [](const CRankTableBlock& block) {
        for (const CRankTable& t : block.m_tables)
            if (t.m_nRowCount < 10) return false;
        return true;
    };
    ASSERT_TRUE(PumpUntil([&] { return filled(ranks) && filled(tops); }));
    // Before the open no ranked stock has a price.
    for (const CRankTable& t : ranks.m_tables)
        for (const RankRow& row : t.m_rows) ASSERT_EQ(row.fLast, 0.0f) << t.m_strTitle.GetString();
    clock.Release();

    auto unpriced = [&] {
        int n = 0;
        for (const CRankTable& t : ranks.m_tables)
            for (const RankRow& row : t.m_rows) n += row.fLast <= 0;
        return n;
    };
    EXPECT_TRUE(PumpUntil([&] { return unpriced() == 0; }, 15000)) << unpriced() << " ranked rows without a price";
    EXPECT_GT(ranks.m_tables[0].m_rows[0].fValue, 0.0f) << "the top gainer has risen";
    // A few pushes on, each table still stands in its order.
    PumpFor(300);
    auto expectOrdered = [](const CRankTableBlock& block) {
        for (const CRankTable& t : block.m_tables) {
            for (int r = 1; r < 10; ++r) {
                if (t.m_nSortDir < 0) EXPECT_LE(t.m_rows[r].fValue, t.m_rows[r - 1].fValue) << t.m_nSortField << " row " << r;
                else EXPECT_GE(t.m_rows[r].fValue, t.m_rows[r - 1].fValue) << t.m_nSortField << " row " << r;
            }
        }
    };
    expectOrdered(ranks);

    // The top lists as they stand, then the lists of a later minute.
    std::vector<int> before;
    for (const CRankTable& t : tops.m_tables)
        for (const RankRow& row : t.m_rows) before.push_back(row.nFullCode);
    auto moved = [&] {
        size_t i = 0;
        for (const CRankTable& t : tops.m_tables)
            for (const RankRow& row : t.m_rows)
                if (row.nFullCode != before[i++]) return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(moved, 15000)) << "the top lists stay as they were first sent";
    expectOrdered(tops);
    ranks.RemoveData();
    tops.RemoveData();
    view->m_pBlock = nullptr;
    view->m_onReply = nullptr;
}
