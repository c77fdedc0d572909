// Both charts against the market simulator on loopback: a stock opened from
// its page shows its intraday chart, which follows the pushes; the page
// switches to the K-line chart, which takes its bars, changes period, zooms
// and computes its sub-charts. The simulator's minutes add up to its day
// bars. Screenshots of both charts are saved for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "BlockTestHost.h"
#include "ChartTestSupport.h"
#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "blocks/ChartFactory.h"
#include "blocks/StockPages.h"
#include "charts/history/DataWindows.h"
#include "charts/history/HisPic.h"
#include "charts/history/HistoryNews.h"
#include "charts/history/TechPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/BarFile.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "net/AppSession.h"
#include "net/QuoteServerSocket.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

using namespace nettest;

namespace {

constexpr int kDate = 20240103;

// The main view as sockets and blocks see it: every data arrival goes to
// the page shown.
class PageView : public TestView
{
public:
    void OnDataArrived() override
    {
        TestView::OnDataArrived();
        if (m_pPage) m_pPage->Data(TRUE);
    }
    CBlockBase* m_pPage = nullptr;
};

// The charts the page asks for, as the application makes them.
class Factory : public CChartFactory
{
public:
    Factory() { SetChartFactory(this); }
    ~Factory() override { SetChartFactory(nullptr); }
    CBlockBase* CreateStockChart(int nFullCode, BOOL bKLine) override
    {
        if (bKLine) {
            auto* p = new CHisPic;
            p->SetStockId(nFullCode);
            return p;
        }
        return new CMinuteChartBlock(nFullCode);
    }
};

class ChartsSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blocktest::EnsureApp();
        StartCleanSession(dir.path());
        DefaultColorScheme(g_colorTable);
        view = std::make_unique<PageView>();
        host = std::make_unique<blocktest::TestHost>(1200, 760, &view->m_data);
    }
    void TearDown() override
    {
        view->m_pPage = nullptr;
        host.reset();
        view.reset();
    }
    // From 13:30 (in the session) unless another time is given.
    bool StartAndLogIn(const char* pszTime = "133000")
    {
        // A simulated minute every 100 ms, pushes every 50 ms.
        const std::vector<std::string> args{"--root", dir.path(), "--auth-port", "0", "--quote-port", "0",
                                            "--date", std::to_string(kDate), "--time", pszTime, "--push-ms", "50",
                                            "--speed", "600", "--push-codes", "1"};
        if (!sim.Start(MARKETSIM_PATH, args)) return false;
        int nAuth = 0, nQuote = 0;
        if (std::sscanf(sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d", &nAuth, &nQuote) != 2) return false;
        GetDataTables().LoadStockList();
        // The data tree the application makes at start.
        for (const char* pszFolder : {"data", "data\\shanghai", "data\\shanghai\\hisday", "data\\shanghai\\hismin",
                                      "data\\shanghai\\minute"})
            CreateDirectory(pszFolder);
        // The default formula file of the build.
        std::string bytes;
        const char* pszBin = std::getenv("TVORK_BINARY_DIR");
        if (pszBin && ReadWholeFile((std::string(pszBin) + "/TVORK.ind").c_str(), bytes))
            SaveFileAtomically("TVORK.ind", bytes);
        GetDataTables().GetFormulas().LoadFormulas();
        view->Connect(nAuth);
        return PumpUntil([&] { return GetAppSession().m_bOnline && g_nServerDate == kDate; });
    }
    // The page of 600000 shown, its intraday chart first.
    void ShowStockPage(CStockPage& page)
    {
        page.SetStockId(600000);
        view->m_pPage = &page;
        page.Init();
        page.SetRect(0, 0, 1200, 760);
        page.AddData();
    }
    void Paint(CBlockBase& page)
    {
        CDC* pDC = host->GetDC();
        page.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    ChildProcess sim;
    std::unique_ptr<PageView> view;
    std::unique_ptr<blocktest::TestHost> host;
    Factory factory;
};

TEST_F(ChartsSimTest, IntradayFollowsPushesThenKLineChangesPeriodAndZooms)
{
    ASSERT_TRUE(StartAndLogIn());
    ASSERT_NE(GetDataTables().FindStock(600000), nullptr);
    ASSERT_NE(GetDataTables().GetFormulas().FindFormula("MACD"), nullptr) << "the default formula file";
    WritePrivateProfileString("HisPic", "ChartNum", "3", "TVORK.ini");
    WritePrivateProfileString("HisPic", "Chart1", "MA", "TVORK.ini");
    WritePrivateProfileString("HisPic", "Chart2", "MACD", "TVORK.ini");
    WritePrivateProfileString("HisPic", "Chart3", "KDJ", "TVORK.ini");

    // The page of 600000 shows its intraday chart.
    CStockPage page;
    ShowStockPage(page);
    auto* pMinutes = dynamic_cast<CMinuteChartBlock*>(page.GetChart());
    ASSERT_NE(pMinutes, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pMinutes->m_nMinuteCount > 100; }));
    const short nFirstCount = pMinutes->m_nMinuteCount;
    EXPECT_GT(pMinutes->m_fPrevClose, 0);
    // Pushes add minutes as the simulated clock runs.
    ASSERT_TRUE(PumpUntil([&] { return pMinutes->m_nMinuteCount > nFirstCount + 3; }));
    for (int i = 1; i < pMinutes->m_nMinuteCount; ++i) {
        ASSERT_GE(pMinutes->m_pMinutes[i].volume, pMinutes->m_pMinutes[i - 1].volume) << i;
        ASSERT_GT(pMinutes->m_pMinutes[i].price, 0) << i;
    }
    // Today's cumulative volume (shares) is the minutes' sum; it is the day
    // bar's volume (hands) once the K-line chart shows today.
    const float fTodayShares = pMinutes->m_pMinutes[pMinutes->m_nMinuteCount - 1].volume;
    Paint(page);
    host->SaveImage("chart_intraday.png");

    // The layout with the buy/sell force pane.
    ASSERT_TRUE(page.OnContextCommand(34122));
    ASSERT_TRUE(PumpUntil([&] { return pMinutes->m_forcePane.m_fMaxForce > 10; }));
    Paint(page);
    host->SaveImage("chart_intraday_force.png");

    // Enter switches to the K-line chart.
    ASSERT_TRUE(page.KeyDown(VK_RETURN));
    auto* pKLine = dynamic_cast<CHisPic*>(page.GetChart());
    ASSERT_NE(pKLine, nullptr);
    // The bars come in several replies: wait for the last one.
    ASSERT_TRUE(PumpUntil([&] {
        return pKLine->m_nDataEnd >= 200 && !pKLine->m_bLocalData && pKLine->m_nDataEnd == pKLine->m_nBarCount;
    }));
    EXPECT_GE(pKLine->m_nBarCount, 1000);
    EXPECT_EQ(pKLine->m_nDataEnd, pKLine->m_nBarCount);
    // The newest day bar is today so far, in hands: no less than the minutes
    // held before (the simulated clock runs fast, so the day went on while
    // the bars came; how far depends on the machine's pace), and not a
    // hundred times off.
    const BarRecord& today = pKLine->m_pBars[pKLine->m_nDataEnd - 1];
    EXPECT_EQ(today.m_nDate, kDate);
    EXPECT_GE(today.m_fVolume * 100, fTodayShares - 100);
    EXPECT_LT(today.m_fVolume * 100, fTodayShares * 3);
    // Sub-charts computed by the formula code.
    ASSERT_EQ(pKLine->m_charts.size(), 4u);
    const CIndicatorDef* pMacd = pKLine->m_charts[1]->m_pIndicator.get();
    ASSERT_NE(pMacd, nullptr);
    const CIndicatorLine* pDiff = pMacd->FindLine("DIFF");
    ASSERT_NE(pDiff, nullptr);
    EXPECT_EQ(pDiff->m_bValid, 1);
    EXPECT_LT(pDiff->m_nLineFirst, pKLine->m_nDataEnd);
    Paint(page);
    host->SaveImage("chart_kline.png");

    // The chip distribution at the newest bar, then the position signal.
    ASSERT_TRUE(pKLine->OnKeyCode("ZNZ"));
    EXPECT_TRUE(pKLine->m_bChipDist);
    EXPECT_EQ(pKLine->m_nAdjustMode, 2);
    EXPECT_FALSE(pKLine->m_chips.empty());
    EXPECT_GT(pKLine->m_nChipMax, 1);
    // In cursor mode the panel shows the statistics of the cursor bar.
    pKLine->MoveCursor(static_cast<short>(pKLine->m_nDataEnd - 2), 200);
    pKLine->CalcChipDistribution(FALSE);
    EXPECT_GT(pKLine->m_chipStats.fAvgCost, 0);
    EXPECT_GT(pKLine->m_chipStats.fGainRatio, 0);
    EXPECT_LT(pKLine->m_rcCharts.right, 1200 - 18 * 8);
    Paint(page);
    host->SaveImage("chart_kline_chips.png");
    ASSERT_TRUE(pKLine->OnKeyCode("CHLK"));
    EXPECT_TRUE(pKLine->m_bSignalPanel);
    EXPECT_FALSE(pKLine->m_bChipDist);
    Paint(page);
    host->SaveImage("chart_kline_signal.png");
    ASSERT_TRUE(pKLine->OnKeyCode("CHLK"));
    ASSERT_TRUE(pKLine->OnKeyCode("CQ"));
    EXPECT_EQ(pKLine->m_nAdjustMode, 0);

    // The bar file was written back.
    EXPECT_TRUE(FileExists(GetDataTables().FindStock(600000)->GetHisDayFilePath(1)));

    // Zoom in: fewer bars on the screen, the window still on the newest bar.
    const short nVisible = pKLine->m_nVisible;
    pKLine->KeyDown(VK_UP);
    EXPECT_LT(pKLine->m_nVisible, nVisible);
    EXPECT_EQ(pKLine->m_nEndVisible, pKLine->m_nBarCount);

    // Another period: 30-minute bars dated MMDDHHMM.
    ASSERT_TRUE(pKLine->OnContextCommand(34108));
    EXPECT_EQ(pKLine->m_nPeriod, PERIOD_MIN30);
    ASSERT_TRUE(PumpUntil([&] { return pKLine->m_nDataEnd > 50 && !pKLine->m_bLocalData; }));
    const BarRecord& last = pKLine->m_pBars[pKLine->m_nDataEnd - 1];
    EXPECT_EQ(last.m_nDate / 10000, kDate % 10000);
    Paint(page);
    host->SaveImage("chart_kline_30min.png");

    // The week chart.
    ASSERT_TRUE(pKLine->OnContextCommand(34102));
    ASSERT_TRUE(PumpUntil([&] { return pKLine->m_nDataEnd > 100 && !pKLine->m_bLocalData; }));
    Paint(page);
    host->SaveImage("chart_kline_week.png");
}

// Two pages alive at once each get their own figures; a trend line drawn
// with the mouse on the K-line chart is there again on a new page of the
// same stock and period, and not on another period.
TEST_F(ChartsSimTest, PagesGetTheirOwnFiguresAndDrawnLinesStay)
{
    ASSERT_TRUE(StartAndLogIn());
    // (The market-index page's own 11121 beside it is tested with the pages.)
    CGoods* pStock = GetDataTables().FindStock(600000);
    ASSERT_TRUE(pStock);
    pStock->m_nReportDate = 0;
    CStockPage page;
    page.SetStockId(600000);
    page.Init();
    page.SetRect(0, 0, 1200, 760);
    page.AddData();
    ASSERT_TRUE(PumpUntil([&] {
        page.Data(FALSE);
        return pStock->m_nReportDate != 0;
    }));
    EXPECT_GT(pStock->m_fFloatShares, 0);
    EXPECT_FALSE(pStock->m_strAdvice.IsEmpty());

    CreateDirectory("data\\shanghai\\Tool");
    ASSERT_TRUE(page.KeyDown(VK_RETURN));
    auto* pKLine = dynamic_cast<CHisPic*>(page.GetChart());
    ASSERT_NE(pKLine, nullptr);
    // Every bar in (the replies come in several messages).
    const bool bSettled = PumpUntil([&] {
        page.Data(FALSE);
        Paint(page);
        const CRect& rc = pKLine->m_rcCharts;
        // Settled: every bar in, and the thirds of the chart on different bars.
        return pKLine->m_nDataEnd >= 200 && !pKLine->m_bLocalData && pKLine->m_nDataEnd == pKLine->m_nBarCount &&
               pKLine->XToData(rc.CenterPoint().x) > 19000000 &&
               pKLine->XToData(rc.left + rc.Width() / 3) < pKLine->XToData(rc.left + rc.Width() * 2 / 3);
    });
    ASSERT_TRUE(bSettled) << "first " << pKLine->m_nDataFirst << " end " << pKLine->m_nDataEnd << " count "
                          << pKLine->m_nBarCount << " local " << pKLine->m_bLocalData << " rc " << pKLine->m_rcCharts.left
                          << "," << pKLine->m_rcCharts.right << " x1/3 " << pKLine->XToIndex(pKLine->m_rcCharts.left + pKLine->m_rcCharts.Width() / 3);
    Paint(page);
    CRect rcPrice;
    pKLine->GetPriceRect(&rcPrice);
    const CPoint a(rcPrice.left + rcPrice.Width() / 3, rcPrice.top + rcPrice.Height() * 2 / 3);
    const CPoint b(rcPrice.left + rcPrice.Width() * 2 / 3, rcPrice.top + rcPrice.Height() / 3);
    ASSERT_TRUE(page.OnCommand(33955));
    page.LButtonDown(a);
    page.MouseMove(CPoint((a.x + b.x) / 2, (a.y + b.y) / 2));
    page.MouseMove(b);
    page.LButtonUp(b);
    ASSERT_EQ(pKLine->m_tools.size(), 1u);
    const int32_t nKey1 = pKLine->m_tools[0]->m_lKey1, nKey2 = pKLine->m_tools[0]->m_lKey2;
    EXPECT_GT(nKey2, nKey1);
    EXPECT_GT(nKey1, 19000000);  // bar dates
    page.RemoveData();

    // "Restart": a new page of the stock shows the line again.
    CStockPage again;
    again.SetStockId(600000);
    again.Init();
    again.SetRect(0, 0, 1200, 760);
    ASSERT_TRUE(again.KeyDown(VK_RETURN));
    auto* pAgain = dynamic_cast<CHisPic*>(again.GetChart());
    ASSERT_NE(pAgain, nullptr);
    ASSERT_EQ(pAgain->m_tools.size(), 1u);
    EXPECT_EQ(pAgain->m_tools[0]->GetName(), CString("QSLineTool"));
    EXPECT_EQ(pAgain->m_tools[0]->m_lKey1, nKey1);
    EXPECT_EQ(pAgain->m_tools[0]->m_lKey2, nKey2);
    // The week chart has its own (empty) list.
    pAgain->SetPeriod(PERIOD_WEEK);
    EXPECT_TRUE(pAgain->m_tools.empty());
    again.RemoveData();
}

// The index's day file keeps its market's advancing and declining counts: a
// stock's K-line writes them (with the index's bars), and the index's own
// K-line, whose bars come without them, leaves them as they were - opened
// from its page by Enter as a user would, 000001 and 399001 alike.
TEST_F(ChartsSimTest, AnIndexsOwnKLineKeepsTheCountsOfItsDayFile)
{
    ASSERT_TRUE(StartAndLogIn());
    CreateDirectory("data\\shenzhen");
    CreateDirectory("data\\shenzhen\\hisday");
    for (const auto& [nStock, nIndex] : {std::pair{600000, 1}, std::pair{1000001, 1399001}}) {
        SCOPED_TRACE(nIndex);
        CGoods* pIndex = GetDataTables().FindStock(nIndex);
        ASSERT_NE(pIndex, nullptr);
        const auto Counted = [&] {
            std::vector<BarFileRecord> records;
            if (!ReadBarFile(pIndex->GetHisDayFilePath(PERIOD_DAY), records, TRUE)) return -1;
            return static_cast<int>(std::count_if(records.begin(), records.end(),
                                                  [](const BarFileRecord& r) { return r.m_nExtra1 != 0; }));
        };
        // The stock's page shown, Enter: its K-line.
        const auto OpenKLine = [&](CStockPage& page, int nCode) {
            page.SetStockId(nCode);
            view->m_pPage = &page;
            page.Init();
            page.SetRect(0, 0, 1200, 760);
            return page.KeyDown(VK_RETURN) ? dynamic_cast<CHisPic*>(page.GetChart()) : nullptr;
        };
        // A stock's K-line: the index's day file gets its bars with the counts.
        {
            CStockPage page;
            ASSERT_NE(OpenKLine(page, nStock), nullptr);
            ASSERT_TRUE(PumpUntil([&] { return Counted() > 100; }));
            page.RemoveData();
            view->m_pPage = nullptr;
        }
        const int nCounted = Counted();
        // The index's own K-line, its bars all in and written.
        CStockPage page;
        CHisPic* pKLine = OpenKLine(page, nIndex);
        ASSERT_NE(pKLine, nullptr);
        ASSERT_TRUE(PumpUntil([&] {
            return pKLine->m_nDataEnd >= 200 && !pKLine->m_bLocalData && pKLine->m_nDataEnd == pKLine->m_nBarCount;
        }));
        // Its own bars have gone to the file, the counts kept.
        std::vector<BarFileRecord> records;
        ASSERT_TRUE(ReadBarFile(pIndex->GetHisDayFilePath(PERIOD_DAY), records, TRUE));
        ASSERT_FALSE(records.empty());
        EXPECT_GE(Counted(), nCounted) << "the counts a stock's K-line wrote stay";
        page.RemoveData();
        view->m_pPage = nullptr;
    }
}

class ChartsSimMoveTest : public ChartsSimTest, public ::testing::WithParamInterface<const char*>
{
};

// 600000's K-line, Left, then Ctrl+Home: the oldest bars are drawn as soon
// as their answer is in, in the session (pushes come) and after the close
// (none come), and they are in the day file; Ctrl+End goes back to the
// newest bars, which were kept.
TEST_P(ChartsSimMoveTest, TheOldestWindowIsDrawnWithoutWaitingForAPush)
{
    ASSERT_TRUE(StartAndLogIn(GetParam()));
    CGoods* pStock = GetDataTables().FindStock(600000);
    ASSERT_NE(pStock, nullptr);
    CStockPage page;
    ShowStockPage(page);
    ASSERT_TRUE(page.KeyDown(VK_RETURN));
    auto* pKLine = dynamic_cast<CHisPic*>(page.GetChart());
    ASSERT_NE(pKLine, nullptr);
    auto drawn = [&] {
        return pKLine->m_nBarCount > 0 && !pKLine->m_bLocalData && pKLine->m_nEndVisible > pKLine->m_nFirstVisible &&
               pKLine->m_charts[0]->FirstDrawn() == pKLine->m_nFirstVisible + pKLine->m_nRightBlank &&
               pKLine->m_charts[0]->EndDrawn() == pKLine->m_nEndVisible;
    };
    ASSERT_TRUE(PumpUntil([&] { return drawn() && pKLine->m_nEndVisible == pKLine->m_nBarCount; }))
        << "the newest bars";
    const int nNewest = pKLine->m_pBars[pKLine->m_nBarCount - 1].m_nDate;
    EXPECT_GE(pKLine->m_nBarCount, 1000);
    EXPECT_TRUE(page.KeyDown(VK_LEFT));
    EXPECT_TRUE(pKLine->m_bCursor);
    {
        charttest::CtrlHeld ctrl;
        page.KeyDown(VK_HOME);
    }
    ASSERT_EQ(pKLine->m_nFirstVisible, 0);
    ASSERT_TRUE(PumpUntil([&] { return drawn(); })) << "window " << pKLine->m_nFirstVisible << ".."
                                                    << pKLine->m_nEndVisible << " drawn " << pKLine->m_nDataFirst
                                                    << ".." << pKLine->m_nDataEnd;
    std::vector<BarFileRecord> file;
    ASSERT_TRUE(ReadBarFile(pStock->GetHisDayFilePath(1), file, TRUE));
    for (int i = 0; i < pKLine->m_nEndVisible; ++i) {
        const int nDate = pKLine->m_pAdjBars[i].m_nDate;
        ASSERT_GT(nDate, 19900000) << i;
        if (i > 0) {
            ASSERT_GT(nDate, pKLine->m_pAdjBars[i - 1].m_nDate) << i;
        }
        EXPECT_TRUE(std::any_of(file.begin(), file.end(), [&](const BarFileRecord& r) { return r.m_nDate == nDate; }))
            << "bar " << i << " in the day file";
    }
    // The cursor reads a drawn bar: the quote information bar shows its day.
    ASSERT_GE(pKLine->m_nCursorBar, 0);
    Paint(page);
    EXPECT_EQ(GetQuoteInfoBar().m_bar.m_nDate, pKLine->m_pAdjBars[pKLine->m_nCursorBar].m_nDate);
    {
        charttest::CtrlHeld ctrl;
        page.KeyDown(VK_END);
    }
    ASSERT_TRUE(PumpUntil([&] { return drawn() && pKLine->m_nEndVisible == pKLine->m_nBarCount; }));
    EXPECT_GE(pKLine->m_pBars[pKLine->m_nBarCount - 1].m_nDate, nNewest);
    view->m_pPage = nullptr;
    page.RemoveData();
}

INSTANTIATE_TEST_SUITE_P(SessionAndAfterTheClose, ChartsSimMoveTest, ::testing::Values("133000", "151500"));

}  // namespace

namespace {

// The history news over HTTP: a restart for another stock while the first
// fetch runs leaves the list of the stock charted last, never the older one.
TEST(HistoryNewsSim, TheListIsTheLastStocksAndOvertakenFetchesAreDropped)
{
    blocktest::EnsureApp();
    testsupport::TempDir dir;
    StartCleanSession(dir.path());
    ChildProcess sim;
    ASSERT_TRUE(sim.Start(MARKETSIM_PATH, {"--root", dir.path(), "--auth-port", "0", "--quote-port", "0", "--http-port",
                                           "0", "--date", std::to_string(kDate)}));
    int nAuth = 0, nQuote = 0, nHttp = 0;
    ASSERT_EQ(std::sscanf(sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d http=%d", &nAuth, &nQuote, &nHttp), 3);
    GetDataTables().LoadStockList();
    CreateDirectory("Group");
    CHistoryNews news;
    CString strBase;
    strBase.Format("http://127.0.0.1:%d", nHttp);
    news.m_baseUrl = [strBase] { return strBase; };
    int nArrived = 0;
    news.m_onArrived = [&] { ++nArrived; };
    news.Restart(1600000);
    news.Restart(1600004);
    news.Join();
    ASSERT_TRUE(PumpUntil([&] { return !news.Items().empty(); }));
    PumpFor(200);
    ASSERT_EQ(news.Items().size(), 3u);
    // The simulator's titles start with the stock's name: these are 600004's.
    const CGoods* pLast = GetDataTables().FindStock(600004);
    const CGoods* pFirst = GetDataTables().FindStock(600000);
    ASSERT_TRUE(pLast && pFirst);
    ASSERT_NE(pLast->GetName(), pFirst->GetName());
    for (const HistoryNewsItem& item : news.Items()) {
        EXPECT_EQ(item.strTitle.Left(pLast->GetName().GetLength()), pLast->GetName());
        EXPECT_FALSE(item.strDate.IsEmpty());
        // The id names the stock, the day and the story.
        EXPECT_EQ(item.strNewsId.GetLength(), 16);
        EXPECT_EQ(item.strNewsId.Left(6), CString("600004"));
    }
    // The cache file of the last stock was written whole.
    EXPECT_TRUE(FileExists(".\\Group\\History\\600004.xml"));
    // The same stock again fetches nothing more.
    const int nBefore = nArrived;
    news.Restart(1600004);
    news.Join();
    PumpFor(200);
    EXPECT_EQ(nArrived, nBefore);
}

}  // namespace
