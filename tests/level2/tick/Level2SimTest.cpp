// Against the market simulator on loopback: the restoration page, the tick
// list, the radar window, the alert list and the inner/outer volume pane
// fill from the simulated market and follow its pushes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "BlockTestHost.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "level2/tick/AlertBlocks.h"
#include "level2/tick/InOutVolBlock.h"
#include "level2/tick/Level2Settings.h"
#include "blocks/QuoteCell.h"
#include "level2/tick/RadarBar.h"
#include "level2/tick/RadarWnd.h"
#include "level2/tick/SBarBlock2.h"
#include "net/AppSession.h"
#include "net/QuoteServerSocket.h"

using namespace nettest;

namespace {

constexpr int kDate = 20240103;

class Level2View : public TestView
{
public:
    void OnDataArrived() override
    {
        TestView::OnDataArrived();
        if (m_onReply) m_onReply();
    }
    std::function<void()> m_onReply;
};

class Level2Sim : public ::testing::Test
{
protected:
    void Start(const char* pszTime, std::vector<std::string> extra = {})
    {
        blocktest::EnsureApp();
        StartCleanSession(dir.path());
        SetLevel2Settings(Level2Settings());
        view = std::make_unique<Level2View>();
        DefaultColorScheme(g_colorTable);
        std::vector<std::string> args{"--date", std::to_string(kDate), "--push-ms", "50", "--time", pszTime,
                                      "--speed", "60", "--stock-list"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(sim.Start(dir.path(), args));
        host = std::make_unique<blocktest::TestHost>(1600, 1000, &view->m_data);
        view->Connect(sim.AuthPort());
        ASSERT_TRUE(PumpUntil([&] { return GetAppSession().m_bOnline && g_nServerDate == kDate; }));
        // The simulator's stock list, for the names of the alert events.
        GetDataTables().LoadStockList();
    }
    void TearDown() override
    {
        if (view) view->m_onReply = nullptr;
    }

    testsupport::TempDir dir;
    Simulator sim;
    std::unique_ptr<Level2View> view;
    std::unique_ptr<blocktest::TestHost> host;
};

}  // namespace

TEST_F(Level2Sim, RestorationPageAndTickListFollowTheTrades)
{
    Start("100000");
    CSBarBlock2 block(600001);
    block.SetStockId(600000);
    block.Init();
    block.SetRect(0, 0, 300, 400);
    view->m_onReply = [&] { block.Data(TRUE); };
    block.AddData();
    ASSERT_TRUE(PumpUntil([&] { return block.m_tickList.m_ticks.size() == static_cast<size_t>(block.m_nRowsPerPage); }));
    const int nLastTime = block.m_tickList.m_ticks.back().m_nTime;
    ASSERT_TRUE(PumpUntil([&] { return block.m_tickList.m_ticks.back().m_nTime > nLastTime; }, 20000))
        << "the tick list follows the pushes";

    // Into the restoration mode, as the page switches it.
    GetLevel2Settings().m_bTickList = 0;
    block.m_nMode = SBAR_MODE_RESTORATION;
    block.SetRect(0, 0, 1600, 1000);
    block.RemoveData();
    block.AddData();
    ASSERT_TRUE(PumpUntil([&] { return !block.m_book.m_rows.empty(); }, 20000)) << "the history ends with its end record";
    const size_t nFirst = block.m_book.m_list.size();
    // History arrives newest first to the front: the list is in trading order.
    for (size_t i = 1; i < nFirst; ++i) {
        ASSERT_LE(block.m_book.m_list[i - 1].m_nTime, block.m_book.m_list[i].m_nTime) << i;
        ASSERT_EQ(block.m_book.m_list[i].m_nSeq, block.m_book.m_list[i - 1].m_nSeq + 1) << i;
    }
    int nMulti = 0, nHidden = 0;
    for (const TranEx& t : block.m_book.m_list) {
        nMulti += t.GetOrderKind() == ORDER_KIND_MULTIPLE;
        nHidden += t.GetOrderKind() == ORDER_KIND_HIDDEN;
    }
    EXPECT_GT(nMulti, 0);
    EXPECT_GT(nHidden, 0);
    ASSERT_TRUE(PumpUntil([&] { return block.m_book.m_list.size() > nFirst; }, 20000)) << "new trades are appended";
    block.Draw(host->GetDC(), TRUE);
    host->SaveImage("restoration_sim.png");
    block.RemoveData();
}

// A busy stock's minute (about 150 trades, two or three a second) and its
// closing second (all of its trades at 15:00:00), the market held still at
// the moment: the trades the intraday record keeps for the replay are the
// ones the live tick list shows, each at its own second.
TEST_F(Level2Sim, AMinutesReplayedTradesAreTheLiveOnes)
{
    struct Case
    {
        const char* pszTime;
        int nFrom;  // the minute's first second
    };
    for (const Case& c : {Case{"103059", 103000}, Case{"150000", 150000}}) {
        SCOPED_TRACE(c.pszTime);
        Start(c.pszTime, {"--speed", "0.0001"});
        const int nTime = std::atoi(c.pszTime);
        CSBarBlock2 live(600001);
        live.SetStockId(600000);
        live.Init();
        // Rows enough for the whole minute and some of the one before.
        live.SetRect(0, 0, 300, 6000);
        ASSERT_GT(live.m_nRowsPerPage, 200);
        view->m_onReply = [&] { live.Data(TRUE); };
        live.AddData();
        ASSERT_TRUE(PumpUntil([&] { return live.m_tickList.m_ticks.size() == static_cast<size_t>(live.m_nRowsPerPage); }));
        std::vector<TickTradeRecord> shown = live.m_tickList.m_ticks;
        std::erase_if(shown, [&](const TickTradeRecord& t) { return t.m_nTime < c.nFrom; });
        ASSERT_GT(shown.size(), 100u);

        CGoods* pGoods = GetDataTables().FindStock(600000);
        ASSERT_NE(pGoods, nullptr);
        CHisDataSet* pSet = pGoods->GetDataSet(DATASET_INTRADAY, 0);
        ASSERT_NE(pSet, nullptr);
        // The set holds the day from its start and the moment's record, in
        // the order they came: a push of the moment that came before the
        // subscription's day stands first.
        const auto held = [&] {
            const ReviewRecord* pRecords = static_cast<CMinuteDataSet*>(pSet)->GetRecords();
            return std::vector<ReviewRecord>(pRecords, pRecords + (pRecords ? pSet->m_nCount : 0));
        };
        ASSERT_TRUE(PumpUntil([&] {
            bool bMoment = false, bOpen = false;
            for (const ReviewRecord& r : held()) {
                bMoment = bMoment || r.m_nTime >= nTime;
                bOpen = bOpen || r.m_nTime <= 93059;
            }
            return pSet->m_bRestart == 0 && bMoment && bOpen;
        }));
        const std::vector<ReviewRecord> records = held();
        // The minute's trades are those from its first second on, whatever
        // the order of the records.
        std::vector<TickTradeRecord> replayed =
            CSBarBlock2::ReplayTicksAt(records.data(), static_cast<int>(records.size()), nTime, live.m_nRowsPerPage);
        const std::vector<ReviewRecord> turned(records.rbegin(), records.rend());
        std::vector<TickTradeRecord> replayedTurned =
            CSBarBlock2::ReplayTicksAt(turned.data(), static_cast<int>(turned.size()), nTime, live.m_nRowsPerPage);
        std::erase_if(replayed, [&](const TickTradeRecord& t) { return t.m_nTime < c.nFrom; });
        std::erase_if(replayedTurned, [&](const TickTradeRecord& t) { return t.m_nTime < c.nFrom; });
        // Time, price (thousandths), volume and side of each trade.
        const auto rows = [](const std::vector<TickTradeRecord>& ticks) {
            std::vector<std::tuple<int, long, int, int>> out;
            for (const TickTradeRecord& t : ticks)
                out.emplace_back(t.m_nTime, std::lround(t.m_fPrice * 1000), t.m_nVolume, t.m_nDirection);
            return out;
        };
        EXPECT_EQ(rows(replayed), rows(shown));
        EXPECT_EQ(rows(replayedTurned), rows(shown)) << "the records in the other order";
        pGoods->ReleaseDataSet(pSet);
        view->m_onReply = nullptr;
        live.RemoveData();
        view.reset();
        host.reset();
        sim.Stop();
    }
}

// The radar's scans run over every stock of the simulated market: a slow build
// on a busy machine takes far longer for them than for one stock's pane.
constexpr int kRadarWaitMs = 60000;

TEST_F(Level2Sim, RadarAlertsAndInnerOuterVolumesFill)
{
    Start("103000");
    CRadarWnd radar;
    ASSERT_TRUE(radar.CreateEx(0, "radar", WS_POPUP, CRect(0, 0, 1200, 700), nullptr, 0));
    ASSERT_NE(radar.m_pListView, nullptr);
    CAnomalyBlock anomaly;
    anomaly.Init();
    anomaly.SetRect(0, 0, 483, 345);
    anomaly.m_bShown = 1;
    CInOutVolBlock inout;
    inout.SetStockId(600000);
    inout.Init();
    inout.SetRect(0, 0, 300, 500);
    view->m_onReply = [&] {
        radar.ProcessData();
        anomaly.ProcessData();
        inout.Data(TRUE);
    };
    anomaly.AddData();
    inout.AddData();
    ASSERT_TRUE(PumpUntil([&] { return radar.m_pListView->m_list.GetItemCount() > 0; }, kRadarWaitMs));
    EXPECT_EQ(radar.m_bFocusPending, 0);
    EXPECT_EQ(radar.m_pListView->m_list.GetColumnCount(), 9);
    EXPECT_TRUE(radar.m_pListView->m_strSummary.Find("黑马雷达----扫描出") == 0);
    radar.m_pListView->SetCategory(RADAR_TRACKING);
    ASSERT_TRUE(PumpUntil([&] { return radar.m_pListView->m_list.GetItemCount() > 0; }, kRadarWaitMs));
    EXPECT_EQ(radar.m_pListView->m_list.GetColumnCount(), 11);

    ASSERT_TRUE(PumpUntil([&] { return anomaly.m_nRowCount > 0; }, 20000));
    const int nRows = anomaly.m_nRowCount;
    ASSERT_TRUE(PumpUntil([&] { return anomaly.m_nRowCount > nRows; }, 30000)) << "pushed events";
    EXPECT_FALSE(anomaly.m_rows.back()->m_strEvent.IsEmpty());

    const bool bFilled =
        PumpUntil([&] { return inout.m_trades.Count() == 20 && inout.m_outerCell.m_fValue > 0; }, 20000);
    ASSERT_TRUE(bFilled) << inout.m_trades.Count() << " " << inout.m_outerCell.m_fValue << " "
                         << inout.m_innerCell.m_fValue;
    radar.CancelData();
    inout.RemoveData();
    radar.DestroyWindow();
}

// The radar window as it opens: once its list has rows, the first is
// selected and the list holds the keyboard, so the keys a user presses
// without a click first move the selection and the charts follow; painting
// the category pane again does not take the keyboard away.
TEST_F(Level2Sim, RadarListTakesTheKeyboardWithTheFirstRowSelected)
{
    Start("103000");
    CRadarWnd radar;
    ASSERT_TRUE(radar.CreateEx(0, "radar", WS_POPUP, CRect(0, 0, 1200, 700), nullptr, 0));
    radar.ShowWindow(SW_SHOW);
    QWidget* pTop = radar.GetSafeHwnd();
    pTop->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pTop));
    view->m_onReply = [&] { radar.ProcessData(); };
    CListCtrl& list = radar.m_pListView->m_list;
    ASSERT_TRUE(PumpUntil([&] { return list.GetItemCount() > 2; }, kRadarWaitMs));
    // The category pane paints (and painted before the data) meanwhile.
    radar.m_buttons.Invalidate();
    radar.m_buttons.UpdateWindow();
    PumpFor(200);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0) << "the first row selected";
    ASSERT_EQ(QApplication::focusWidget(), list.GetSafeHwnd()) << "the list holds the keyboard";
    const int nSecond = static_cast<int>(list.GetItemData(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1) << "Down moves the selection";
    EXPECT_EQ(radar.m_pListView->m_nSelectedCode, nSecond);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    // A click on a category hands the keyboard back to the list at its data.
    radar.m_buttons.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                                MAKELPARAM(30, radar.m_buttons.m_rcHistory.CenterPoint().y));
    ASSERT_TRUE(PumpUntil([&] { return radar.m_bFocusPending == 0 && list.GetItemCount() > 1; }, kRadarWaitMs));
    radar.m_buttons.Invalidate();
    radar.m_buttons.UpdateWindow();
    EXPECT_EQ(QApplication::focusWidget(), list.GetSafeHwnd());
    EXPECT_GE(list.GetNextItem(-1, LVNI_SELECTED), 0);
    view->m_onReply = nullptr;
    radar.CancelData();
    radar.DestroyWindow();
}

TEST_F(Level2Sim, RadarBarsFillFromTheSimulatorAndSurviveAnOversizeCount)
{
    for (const char* pszFault : {"", "count", "length", "zero"}) {
        SCOPED_TRACE(pszFault);
        std::vector<std::string> extra;
        if (*pszFault) extra = {"--l2-fault", pszFault};
        Start("103000", extra);
        // The market clock runs a minute for every second (--speed 60), so
        // the latest time a row may carry grows with the time the run takes.
        const auto started = std::chrono::steady_clock::now();
        CWnd frame;
        ASSERT_TRUE(frame.CreateEx(0, "frame", WS_POPUP, CRect(0, 0, 800, 600), nullptr, 0));
        CRadarBar scan(RADAR_TODAY_SCAN), track(RADAR_TRACKING), gold(RADAR_HISTORY);
        ASSERT_TRUE(scan.CreateBar(&frame, *GetRadarBarSetup(1), TRUE));
        ASSERT_TRUE(track.CreateBar(&frame, *GetRadarBarSetup(2), TRUE));
        ASSERT_TRUE(gold.CreateBar(&frame, *GetRadarBarSetup(4), TRUE));
        view->m_onReply = [&] {
            scan.ProcessData();
            track.ProcessData();
            gold.ProcessData();
        };
        scan.ShowBar(TRUE);
        track.ShowBar(TRUE);
        gold.ShowBar(TRUE);
        // A faulty first reply is read no further than its body; the pushes
        // that follow fill the bars.
        ASSERT_TRUE(PumpUntil([&] { return scan.m_list.GetItemCount() > 0 && gold.m_list.GetItemCount() > 0; }, kRadarWaitMs));
        EXPECT_LE(scan.m_list.GetItemCount(), RADAR_MAX_ROWS);
        EXPECT_EQ(scan.GetCaption().Find("黑马雷达----扫描出"), 0) << scan.GetCaption().GetString();
        EXPECT_EQ(gold.GetCaption().Find("黑马金牌榜----"), 0);
        EXPECT_EQ(scan.m_list.GetItemText(0, 1).GetLength(), 6) << "six code digits";
        // The picks are shares, and their dates (推荐日, 卖出日) are calendar days.
        for (int nRow = 0; nRow < gold.m_list.GetItemCount(); ++nRow) {
            const CString strCode = gold.m_list.GetItemText(nRow, 1);
            EXPECT_TRUE(strCode[0] == '6' || strCode[0] == '0' || strCode[0] == '3') << strCode.GetString();
            for (int nCol : {2, 4}) {
                int nMonth = 0, nDay = 0;
                const CString strDate = gold.m_list.GetItemText(nRow, nCol);
                ASSERT_EQ(std::sscanf(strDate, "%d/%d", &nMonth, &nDay), 2) << strDate.GetString();
                EXPECT_TRUE(nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nDay <= 31) << strDate.GetString();
            }
        }
        // Entries and state changes happened in the session so far (the
        // clock started at 10:30), at prices of the day.
        ASSERT_TRUE(PumpUntil([&] { return track.m_list.GetItemCount() > 0; }, kRadarWaitMs));
        const int nElapsedMinutes = static_cast<int>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count() + 2);
        const int nLatest = 10 * 60 + 30 + nElapsedMinutes;
        for (CRadarBar* pBar : {&scan, &track})
            for (int nRow = 0; nRow < pBar->m_list.GetItemCount(); ++nRow) {
                int nHour = 0, nMinute = 0;
                const CString strTime = pBar->m_list.GetItemText(nRow, 5);
                ASSERT_EQ(std::sscanf(strTime, "%d:%d", &nHour, &nMinute), 2) << strTime.GetString();
                EXPECT_TRUE(nHour * 60 + nMinute >= 9 * 60 + 30 && nHour * 60 + nMinute <= nLatest)
                    << strTime.GetString();
                const double dAt = std::atof(pBar->m_list.GetItemText(nRow, 6));
                const double dNow = std::atof(pBar->m_list.GetItemText(nRow, 2));
                EXPECT_NEAR(dAt, dNow, dNow * 0.11) << "within the day's limits";
            }
        view->m_onReply = nullptr;
        scan.ShowBar(FALSE);
        track.ShowBar(FALSE);
        gold.ShowBar(FALSE);
        frame.DestroyWindow();
        view.reset();
        host.reset();
        sim.Stop();
    }
}

// At 09:24 nothing has traded: 快马加鞭 lists its stocks with no price and no
// move today, and their states at no time later than the clock.
TEST_F(Level2Sim, BeforeTheOpenTheRadarBarShowsNoMove)
{
    Start("092400", {"--speed", "0.001"});
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, "frame", WS_POPUP, CRect(0, 0, 800, 600), nullptr, 0));
    CRadarBar track(RADAR_TRACKING);
    ASSERT_TRUE(track.CreateBar(&frame, *GetRadarBarSetup(2), TRUE));
    view->m_onReply = [&] { track.ProcessData(); };
    track.ShowBar(TRUE);
    ASSERT_TRUE(PumpUntil([&] { return track.m_list.GetItemCount() > 0; }, kRadarWaitMs));
    for (int nRow = 0; nRow < track.m_list.GetItemCount(); ++nRow) {
        EXPECT_EQ(track.m_list.GetItemText(nRow, 2), CString(CELL_DASH_TEXT)) << "现价";
        EXPECT_EQ(track.m_list.GetItemText(nRow, 3), CString(CELL_DASH_TEXT)) << "涨幅";
        EXPECT_NE(track.m_list.GetItemText(nRow, 5), CString("09:30")) << "状态时间";
        EXPECT_GT(std::atof(track.m_list.GetItemText(nRow, 6)), 0) << "状态价";
    }
    view->m_onReply = nullptr;
    track.ShowBar(FALSE);
    frame.DestroyWindow();
}
