// A client left running into the next trading day: the simulator closes the
// day, goes down and comes back on the same ports on the next date, the
// watchdog logs in again, and the stock page on screen starts the new day as
// a freshly opened one would. The K-line chart shows yesterday once and then
// today's bar; the order queue, the tick list, the trade list and the ticker's
// big-order strip drop yesterday's rows and ask the server again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "app/ChildView.h"
#include "app/StockApp.h"
#include "blocks/IndexTickerBlock.h"
#include "charts/history/HisPic.h"
#include "data/DataTables.h"
#include "level2/L2RankBlock.h"
#include "level2/tick/AlertBlocks.h"
#include "level2/tick/InOutVolBlock.h"
#include "level2/tick/SBarBlock2.h"
#include "net/QuoteServerSocket.h"
#include "net/SockData.h"
#include "pages/PicBlock.h"

using namespace shelltest;

namespace {

constexpr int kToday = 20240103;
constexpr int kNextDay = 20240104;

class NewTradeDay : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // After the close: the day's bars, trades, queues and events are all
        // there.
        ASSERT_TRUE(m_sim.Start(m_dir.path(), SimArgs(kToday, "150500", "1")));
        ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
        ASSERT_EQ(GetDataTables().GetTradeDateInt(), kToday);
        // A ten-level subscriber: the page shows its Level-2 panels.
        GetAppSession().m_bFree = FALSE;
    }
    void TearDown() override
    {
        GetAppSession().m_bFree = TRUE;
        ShellFixture::TearDown();
    }

    // The market clock starts with the login: the moments before the next
    // day's open are still to come however long the login again takes.
    static std::vector<std::string> SimArgs(int nDate, const char* pszTime, const char* pszSpeed)
    {
        return {"--date", std::to_string(nDate), "--time", pszTime, "--speed", pszSpeed, "--push-ms", "50",
                "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD, "--hold-clock"};
    }

    // The server goes down after the close and comes back on the same ports
    // on the next trading date; the client is left alone meanwhile.
    // Extra arguments go to the simulator (a held clock's).
    void NextDay(const char* pszTime, const char* pszSpeed, const std::vector<std::string>& extra = {})
    {
        CChildView* v = View();
        m_sim.Stop();
        ASSERT_TRUE(Pump([&] { return !v->m_rDataSocket.m_bConnected && !theApp.m_bOnline; }, 15000));
        std::vector<std::string> args = SimArgs(kNextDay, pszTime, pszSpeed);
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(m_sim.Restart(m_dir.path(), args));
        ASSERT_TRUE(Pump([&] { return theApp.m_bOnline && v->m_rDataSocket.m_bConnected; }, 30000))
            << "the watchdog logs in again";
        ASSERT_TRUE(Pump([&] { return GetDataTables().GetTradeDateInt() == kNextDay; }, 10000));
    }

    CPicBlock* Page() { return dynamic_cast<CPicBlock*>(View()->m_pBlock); }
    CHisPic* KLine()
    {
        CPicBlock* pPage = Page();
        return pPage ? dynamic_cast<CHisPic*>(pPage->GetChart()) : nullptr;
    }
    CBigOrderAlertBlock* TickerAlerts()
    {
        auto* pTicker = dynamic_cast<CIndexTickerBlock*>(View()->m_tickerBlock.get());
        return pTicker ? dynamic_cast<CBigOrderAlertBlock*>(pTicker->m_pBigOrderAlert) : nullptr;
    }
    // The dates of the bars the chart holds, oldest first.
    static std::vector<int> BarDates(const CHisPic* pK)
    {
        std::vector<int> dates;
        for (int i = pK->m_nDataFirst; i < pK->m_nDataEnd; ++i) dates.push_back(pK->m_pBars[i].m_nDate);
        return dates;
    }
    static bool Rising(const std::vector<int>& dates)
    {
        for (size_t i = 1; i < dates.size(); ++i)
            if (dates[i - 1] >= dates[i]) return false;
        return !dates.empty();
    }
    static int LastDate(const CHisPic* pK)
    {
        return pK && pK->m_nDataEnd > pK->m_nDataFirst && pK->m_nDataEnd == pK->m_nBarCount
                   ? pK->m_pBars[pK->m_nDataEnd - 1].m_nDate
                   : 0;
    }

    nettest::Simulator m_sim;
};

}  // namespace

TEST_F(NewTradeDay, TheKLineShowsYesterdayOnceThenTodaysBar)
{
    CChildView* v = View();
    v->RunKeyCommand("0600000");
    ASSERT_NE(Page(), nullptr);
    v->RunKeyCommand("05");
    ASSERT_EQ(Page()->m_nChartMode, 1) << "F5: the K-line chart";
    ASSERT_TRUE(Pump([&] { return LastDate(KLine()) == kToday; }, 15000));
    const BarRecord closed = KLine()->m_pBars[KLine()->m_nDataEnd - 1];
    const int nBarsBefore = KLine()->m_nDataEnd - KLine()->m_nDataFirst;
    ASSERT_TRUE(Rising(BarDates(KLine())));

    // Four simulated minutes before the next day's first trade, the clock
    // held there until the chart has the new day's first reply (the login
    // again takes its time), then a minute a second.
    KLine()->m_bDataArrived = FALSE;
    nettest::HeldClock clock(m_dir.path());
    ASSERT_TRUE(clock.Held());
    ASSERT_NO_FATAL_FAILURE(NextDay("092600", "60", clock.Args()));
    ASSERT_TRUE(Pump([&] { return KLine() && KLine()->m_bDataArrived && LastDate(KLine()) == kToday; }, 15000));
    ASSERT_LT(g_nServerTime, 93000) << "still before the open";
    {
        CHisPic* pK = KLine();
        const std::vector<int> dates = BarDates(pK);
        EXPECT_TRUE(Rising(dates)) << "each day once";
        EXPECT_GE(static_cast<int>(dates.size()), nBarsBefore - 1);
        const BarRecord& last = pK->m_pBars[pK->m_nDataEnd - 1];
        EXPECT_FLOAT_EQ(last.m_fOpen, closed.m_fOpen);
        EXPECT_FLOAT_EQ(last.m_fClose, closed.m_fClose);
        EXPECT_FLOAT_EQ(last.m_fVolume, closed.m_fVolume);
        // The bar before it is the day before, not yesterday again.
        ASSERT_GE(pK->m_nDataEnd - pK->m_nDataFirst, 2);
        EXPECT_LT(pK->m_pBars[pK->m_nDataEnd - 2].m_nDate, kToday);
    }

    // The first trade of the day makes today's bar, after yesterday's.
    clock.Release();
    ASSERT_TRUE(Pump([&] { return LastDate(KLine()) == kNextDay; }, 40000)) << "today's bar comes";
    CHisPic* pK = KLine();
    const std::vector<int> dates = BarDates(pK);
    EXPECT_TRUE(Rising(dates));
    ASSERT_GE(dates.size(), 2u);
    EXPECT_EQ(dates[dates.size() - 2], kToday);
    EXPECT_FLOAT_EQ(pK->m_pBars[pK->m_nDataEnd - 2].m_fClose, closed.m_fClose);
}

TEST_F(NewTradeDay, ThePanesDropYesterdaysRowsAndAskAgain)
{
    CChildView* v = View();
    v->RunKeyCommand("0600000");
    CPicBlock* pPage = Page();
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(pPage->IsLevel2Layout());
    ASSERT_EQ(pPage->m_nChartMode, 0);
    auto ticks = [&] { return Page() ? dynamic_cast<CSBarBlock2*>(Page()->m_pSidePanel) : nullptr; };
    auto trades = [&] { return Page() ? dynamic_cast<CInOutVolBlock*>(Page()->m_pTabPanel) : nullptr; };
    auto queue = [&] { return Page() ? Page()->m_pRankPanel : nullptr; };
    ASSERT_NE(ticks(), nullptr);
    ASSERT_NE(trades(), nullptr);
    ASSERT_NE(queue(), nullptr);
    ASSERT_NE(TickerAlerts(), nullptr);
    ASSERT_TRUE(Pump([&] {
        return !ticks()->m_tickList.m_ticks.empty() && trades()->m_trades.Count() > 0 && queue()->m_queue[1].nLevels > 0;
    }, 20000)) << "yesterday's rows";

    // Before the next day's first trade: nothing of yesterday is left, as on
    // a fresh start, and every pane's request stands again.
    ASSERT_NO_FATAL_FAILURE(NextDay("091600", "1"));
    ASSERT_NE(Page(), nullptr);
    PumpFor(1500);
    ASSERT_LT(g_nServerTime, 93000) << "still before the open";
    ASSERT_NE(ticks(), nullptr);
    ASSERT_NE(trades(), nullptr);
    ASSERT_NE(queue(), nullptr);
    EXPECT_TRUE(ticks()->m_tickList.m_ticks.empty());
    EXPECT_EQ(trades()->m_trades.Count(), 0);
    EXPECT_EQ(queue()->m_queue[0].nLevels, 0);
    EXPECT_EQ(queue()->m_queue[1].nLevels, 0);
    EXPECT_TRUE(TickerAlerts()->m_events.empty());
    for (DWORD dwSerial : {queue()->m_dwDataID, TickerAlerts()->m_dwDataID}) {
        const CSockData* pData = v->m_rDataSocket.GetSockData(dwSerial);
        ASSERT_NE(pData, nullptr) << dwSerial;
        EXPECT_NE(pData->m_header.wType, 0) << "asked again: " << dwSerial;
    }
}
