// The single-stock page against the market simulator on loopback: a stock's
// page sends every child's request and its own 11261, the intraday chart,
// the tick side panel, the ranking panel's order queue and the inner/outer
// tab fill; tabs, side panels and the chart mode switch and fill again.
// The composite page's K-line pane fills as well. Screenshots are saved for
// a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "BlockTestHost.h"
#include "ChildProcess.h"
#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "PicPageTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "charts/history/HisPic.h"
#include "charts/history/HisPicChart.h"
#include "charts/history/HistoryNews.h"
#include "charts/history/TechPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/BarFile.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "data/MinuteDataSet.h"
#include "data/TradingTime.h"
#include "data/StockGroup.h"
#include "formula/FormulaList.h"
#include "level2/BigTradeListBlock.h"
#include "level2/L2RankBlock.h"
#include "level2/tick/InOutVolBlock.h"
#include "level2/tick/SBarBlock2.h"
#include "net/AppSession.h"
#include "net/QuoteServerSocket.h"
#include "net/SockData.h"
#include "news/WebRetry.h"
#include "pages/CompositePage.h"
#include "pages/IndexTrendPage.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/SystemPath.h"

using namespace nettest;

namespace {

constexpr int kDate = 20240103;

class PageView : public TestView
{
public:
    void OnDataArrived() override
    {
        TestView::OnDataArrived();
        if (m_pPage) m_pPage->Data(TRUE);
        for (CBlockBase* p : m_others) p->Data(TRUE);
    }
    CBlockBase* m_pPage = nullptr;
    std::vector<CBlockBase*> m_others;
};

class PicPageSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blocktest::EnsureApp();
        StartCleanSession(dir.path());
        DefaultColorScheme(g_colorTable);
        GetPicPageFlags() = PicPageFlags();
        view = std::make_unique<PageView>();
        host = std::make_unique<blocktest::TestHost>(1200, 760, &view->m_data);
    }
    void TearDown() override
    {
        view->m_pPage = nullptr;
        view->m_others.clear();
        pages.m_pPage = nullptr;
        page.reset();
        host.reset();
        view.reset();
        GetAppSession().m_bFree = TRUE;
    }
    // The market at a time of day, its clock running at a speed; more
    // simulator options after those.
    bool StartAndLogIn(const char* pszTime = "133000", const char* pszSpeed = "600",
                       const std::vector<std::string>& more = {})
    {
        std::vector<std::string> args{"--root", dir.path(), "--auth-port", "0", "--quote-port", "0",
                                      "--date", std::to_string(kDate), "--time", pszTime, "--push-ms", "50",
                                      "--speed", pszSpeed, "--push-codes", "1"};
        args.insert(args.end(), more.begin(), more.end());
        if (!sim.Start(MARKETSIM_PATH, args)) return false;
        int nAuth = 0, nQuote = 0;
        if (std::sscanf(sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d http=%d", &nAuth,
                        &nQuote, &nHttp) < 2)
            return false;
        GetDataTables().LoadStockList();
        for (const char* pszFolder : {"data", "data\\shanghai", "data\\shanghai\\hisday", "data\\shanghai\\hismin",
                                      "data\\shanghai\\minute", "Group", "Group\\xml"})
            CreateDirectory(pszFolder);
        std::string bytes;
        const char* pszBin = std::getenv("TVORK_BINARY_DIR");
        if (pszBin && ReadWholeFile((std::string(pszBin) + "/TVORK.ind").c_str(), bytes))
            SaveFileAtomically("TVORK.ind", bytes);
        GetDataTables().GetFormulas().LoadFormulas();
        view->Connect(nAuth);
        return PumpUntil([&] { return GetAppSession().m_bOnline && g_nServerDate == kDate; });
    }
    // A stock's K-line once its bars reach today's, and its day file then.
    void KLineAndDayFile(int nFullCode, const CHisPic*& pKLine, std::vector<BarFileRecord>& file)
    {
        CGoods* pStock = GetDataTables().FindStock(nFullCode);
        ASSERT_NE(pStock, nullptr);
        OpenPage(nFullCode);
        ASSERT_TRUE(page->OnKeyCode("05"));
        auto* pChart = dynamic_cast<CHisPic*>(page->GetChart());
        ASSERT_NE(pChart, nullptr);
        ASSERT_TRUE(PumpUntil([&] {
            return pChart->m_nBarCount > 200 && pChart->m_nDataEnd == pChart->m_nBarCount &&
                   pChart->m_pBars[pChart->m_nDataEnd - 1].m_nDate == kDate;
        }));
        ASSERT_TRUE(ReadBarFile(pStock->GetHisDayFilePath(1), file, TRUE));
        ASSERT_FALSE(file.empty());
        pKLine = pChart;
    }
    // The page of a stock, shown and asking.
    void OpenPage(int nFullCode)
    {
        page = std::make_unique<CPicBlock>();
        page->SetStockId(nFullCode);
        view->m_pPage = page.get();
        pages.m_pPage = page.get();
        page->Init();
        page->SetRect(0, 0, 1200, 760);
        page->AddData();
    }
    // The stock's page on its intraday chart, replaying: the chart and the
    // set it replays.
    void OpenReplay(int nFullCode, CMinuteChartBlock*& pChart, CMinuteDataSet*& pSet)
    {
        OpenPage(nFullCode);
        pChart = dynamic_cast<CMinuteChartBlock*>(page->GetChart());
        ASSERT_NE(pChart, nullptr);
        page->BeginReplay();
        pSet = dynamic_cast<CMinuteDataSet*>(pChart->m_pReplayData);
        ASSERT_NE(pSet, nullptr);
    }
    void Paint()
    {
        CDC* pDC = host->GetDC();
        page->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    ChildProcess sim;
    int nHttp = 0;
    pagetest::TestPageHost pages;
    std::unique_ptr<PageView> view;
    std::unique_ptr<blocktest::TestHost> host;
    std::unique_ptr<CPicBlock> page;
};

TEST_F(PicPageSimTest, OpenSwitchTabsPanelsAndModes)
{
    ASSERT_TRUE(StartAndLogIn());
    CGoods* pStock = GetDataTables().FindStock(600000);
    ASSERT_NE(pStock, nullptr);
    GetAppSession().m_bFree = FALSE;
    host->m_sizeChar = CSize(8, 16);

    OpenPage(600000);
    auto* pMinutes = dynamic_cast<CMinuteChartBlock*>(page->GetChart());
    ASSERT_NE(pMinutes, nullptr);
    auto* pTicks = dynamic_cast<CSBarBlock2*>(page->m_pSidePanel);
    ASSERT_NE(pTicks, nullptr);
    auto* pInOut = dynamic_cast<CInOutVolBlock*>(page->m_pTabPanel);
    ASSERT_NE(pInOut, nullptr);
    // The chart, the side panel, the tab panel and the page's own figures.
    ASSERT_TRUE(PumpUntil([&] {
        return pMinutes->m_nMinuteCount > 100 && !pTicks->m_tickList.m_ticks.empty() && pInOut->m_trades.Count() > 0 &&
               pStock->m_nReportDate > 0;
    }));
    EXPECT_GT(pStock->m_fTotalShares, 0);
    EXPECT_GT(pStock->m_fFloatShares, 0);
    EXPECT_FALSE(pStock->m_strAdvice.IsEmpty());
    // The three ratios of the page's reply are kept in the stock record.
    EXPECT_GT(pStock->m_fPeRatio, 0);
    EXPECT_FLOAT_EQ(pStock->m_fPbRatio, 2.35f);
    EXPECT_FLOAT_EQ(pStock->m_fThirdRatio, 1.0f);
    ASSERT_NE(page->m_pRankPanel, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return page->m_pRankPanel->m_queue[0].nLevels > 0; }));
    Paint();
    host->SaveImage("pic_page_intraday.png");

    // The side panel of big trades through the kind-1 bar and the frame.
    page->m_pSideBar->LButtonUp(CPoint((page->m_pSideBar->m_buttons[3]->rect.left + page->m_pSideBar->m_buttons[3]->rect.right) / 2,
                                      (page->m_rcSideBar.top + page->m_rcSideBar.bottom) / 2));
    pages.DeliverPosted();
    auto* pBig = dynamic_cast<CBigTradeListBlock*>(page->m_pSidePanel);
    ASSERT_NE(pBig, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !pBig->m_arrShown.empty(); }));

    // The 大势 tab shows the Shanghai index's minutes.
    page->SetViewTab(2);
    auto* pIndex = dynamic_cast<CMinuteChartBlock*>(page->m_pTabPanel);
    ASSERT_NE(pIndex, nullptr);
    EXPECT_EQ(pIndex->m_nStockId, 1);
    ASSERT_TRUE(PumpUntil([&] { return pIndex->m_nMinuteCount > 100; }));
    Paint();
    host->SaveImage("pic_page_trend_tab.png");

    // The K-line mode with its bars and its side panel kept.
    ASSERT_TRUE(page->OnKeyCode("05"));
    auto* pKLine = dynamic_cast<CHisPic*>(page->GetChart());
    ASSERT_NE(pKLine, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pKLine->m_nBarCount > 200 && pKLine->m_nDataEnd == pKLine->m_nBarCount; }));
    EXPECT_NE(dynamic_cast<CBigTradeListBlock*>(page->m_pSidePanel), nullptr);
    Paint();
    host->SaveImage("pic_page_kline.png");

    // Two pages alive at once each get their own 11261 reply.
    CPicBlock second;
    second.SetStockId(600004);
    second.Init();
    second.SetRect(0, 0, 1200, 760);
    second.AddData();
    CGoods* pOther = GetDataTables().FindStock(600004);
    ASSERT_NE(pOther, nullptr);
    EXPECT_NE(second.m_dwBasicsID, page->m_dwBasicsID);
    ASSERT_TRUE(PumpUntil([&] {
        second.Data(FALSE);
        return pOther->m_nReportDate > 0;
    }));
    second.RemoveData();
}

namespace {

BOOL HoldsReplayData(const CGoods& stock)
{
    return std::any_of(stock.m_dataSets.begin(), stock.m_dataSets.end(),
                       [](const CHisDataSet* p) { return p && p->m_nKind == DATASET_INTRADAY; });
}

// By hand, the newest bar's close under 后复权: the events of the stock after
// the history's first bar's day up to the newest bar's, the latest first;
// pApplied counts them.
double BackAdjustedNewestClose(const CHisPic& chart, int nCode, int nPeriod, int* pApplied = nullptr)
{
    const int nKey = GetMinuteKeyDate();
    const int nFirstDay = BarDayDate(nPeriod, chart.m_pBars[0].m_nDate, nKey);
    const int nNewest = chart.m_nBarCount - 1;
    const int nNewestDay = BarDayDate(nPeriod, chart.m_pBars[nNewest].m_nDate, nKey);
    double p = chart.m_pBars[nNewest].m_fClose;
    int nApplied = 0;
    for (int k = chart.m_exRights.GetSize() - 1; k >= 0; --k) {
        const ExRightRecord* e = chart.m_exRights.ElementAt(k);
        if (e->m_nCode != nCode % 1000000 || e->m_nDate <= nFirstDay || e->m_nDate > nNewestDay) continue;
        float f = 1, o = 0;
        e->GetForwardAdjust(&f, &o);
        p = f * p + o;
        ++nApplied;
    }
    if (pApplied) *pApplied = nApplied;
    return p;
}

}  // namespace

// Tabs and side panels chosen during a replay are at the replayed moment
// (before the first record, inside the day, a minute before the close), as
// is the chart, whose minute bars are the live chart's; the panes they
// replace give the replay's data set back, so its subscription ends with the
// replay.
TEST_F(PicPageSimTest, PanesChosenDuringAReplayShowItsMoment)
{
    // The clock runs from 14:55 (30 simulated seconds a second): the client
    // holds the day from its start (the subscription brings it) to the close.
    ASSERT_TRUE(StartAndLogIn("145500", "30"));
    CGoods* pStock = GetDataTables().FindStock(600000);
    ASSERT_NE(pStock, nullptr);
    GetAppSession().m_bFree = FALSE;
    host->m_sizeChar = CSize(8, 16);
    CMinuteChartBlock live(600000);
    live.Init();
    live.SetRect(0, 0, 900, 380);
    view->m_others = {&live};
    live.AddData();
    CMinuteChartBlock* pChart = nullptr;
    CMinuteDataSet* pSet = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenReplay(600000, pChart, pSet));
    // Until the close is recorded and the live chart has the whole day.
    ASSERT_TRUE(PumpUntil([&] {
        return pSet->m_nCount > 0 && pSet->GetRecords()[pSet->m_nCount - 1].m_nTime >= 150000 &&
               live.m_nMinuteCount == MINUTE_SLOTS;
    }, 60000));
    PumpFor(300);
    EXPECT_EQ(pSet->GetRecords()[0].m_nTime, 90000) << "the day from before its open";
    ASSERT_GT(pSet->m_nCount, 240) << "a record a minute";
    const int nFirst = pSet->GetRecords()[1].m_nTime;
    // Twenty seconds after the first record of the session.
    const int nSeconds = nFirst / 10000 * 3600 + nFirst / 100 % 100 * 60 + nFirst % 100 + 20;
    const int nInside = nSeconds / 3600 * 10000 + nSeconds / 60 % 60 * 100 + nSeconds % 60;

    // Each moment: the K-line mode (日线) and back, the tabs through '+'
    // and the side panel through 分价: every pane chosen anew shows nothing
    // after it.
    for (const int nMoment : {93010, nInside, 145900}) {
        SCOPED_TRACE(nMoment);
        page->ReplayTo(nMoment);
        ASSERT_TRUE(page->ToggleChartMode());
        page->SetViewTab(0);
        {
            auto* pKLineTab = dynamic_cast<CInOutVolBlock*>(page->m_pTabPanel);
            ASSERT_NE(pKLineTab, nullptr);
            EXPECT_TRUE(pKLineTab->m_bReplay);
            for (const InOutTradeRow& row : pKLineTab->m_trades.m_rows) ASSERT_LE(row.m_nTime, nMoment);
        }
        ASSERT_TRUE(page->ToggleChartMode());
        pChart = dynamic_cast<CMinuteChartBlock*>(page->GetChart());
        ASSERT_NE(pChart, nullptr);
        EXPECT_TRUE(pChart->m_bReplay) << "the intraday chart built anew";
        EXPECT_TRUE(page->m_quote10->m_bReplay);
        page->KeyDown(VK_ADD);
        page->KeyDown(VK_ADD);
        auto* pIndexTab = dynamic_cast<CMinuteChartBlock*>(page->m_pTabPanel);
        ASSERT_NE(pIndexTab, nullptr);
        EXPECT_TRUE(pIndexTab->m_bReplay) << "the index's minutes of the moment";
        page->SetViewTab(0);
        page->SetSidePanel(1);
        page->SetSidePanel(0);
        auto* pInOut = dynamic_cast<CInOutVolBlock*>(page->m_pTabPanel);
        auto* pTicks = dynamic_cast<CSBarBlock2*>(page->m_pSidePanel);
        ASSERT_TRUE(pInOut && pTicks);
        EXPECT_TRUE(pInOut->m_bReplay && pTicks->m_bReplay);
        // The moment is the newest record taken by the clock: before the
        // first record, or at the figures before the open, nothing traded.
        const int nRecord = pSet->FindRecordAt(nMoment);
        float fVolume = 0;
        if (nRecord >= 0)
            std::memcpy(&fVolume, reinterpret_cast<const BYTE*>(&pSet->GetRecords()[nRecord]) + 20 + 4 * FIELD_VOLUME, 4);
        if (nRecord < 0 || fVolume <= 0) {
            EXPECT_EQ(pInOut->m_trades.Count(), 0) << "nothing traded by the moment";
            EXPECT_FLOAT_EQ(pInOut->m_outerCell.m_fValue, 0);
            EXPECT_TRUE(pTicks->m_tickList.m_ticks.empty());
        } else {
            EXPECT_GT(pTicks->m_tickList.m_ticks.size(), 0u);
            EXPECT_GT(pInOut->m_outerCell.m_fValue, 0);
        }
        {
            // As a tab that followed the replay from its start shows it.
            CInOutVolBlock followed;
            followed.SetStockId(600000);
            followed.Init();
            followed.SetRect(pInOut->m_rect.left, pInOut->m_rect.top, pInOut->m_rect.right, pInOut->m_rect.bottom);
            followed.BeginReplay();
            followed.ReplayTo(93000);
            followed.ReplayTo(nMoment);
            EXPECT_EQ(pInOut->m_trades.Count(), followed.m_trades.Count());
            EXPECT_FLOAT_EQ(pInOut->m_outerCell.m_fValue, followed.m_outerCell.m_fValue);
            EXPECT_FLOAT_EQ(pInOut->m_innerCell.m_fValue, followed.m_innerCell.m_fValue);
        }
        for (const InOutTradeRow& row : pInOut->m_trades.m_rows) ASSERT_LE(row.m_nTime, nMoment);
        for (const TickTradeRecord& t : pTicks->m_tickList.m_ticks) ASSERT_LE(t.m_nTime, nMoment);
        // The chart's bars: the live chart's minutes finished by the moment.
        const int nFinished = HhmmToMinuteIndex(static_cast<short>(nMoment / 100));
        ASSERT_GE(pChart->m_nMinuteCount, nFinished);
        for (int i = 1; i < nFinished; ++i)
            ASSERT_FLOAT_EQ(pChart->m_pMinutes[i].minuteVolume, live.m_pMinutes[i].minuteVolume) << i;
    }
    page->ReplayTo(150000);
    EXPECT_EQ(pChart->m_nMinuteCount, MINUTE_SLOTS);
    for (int i = 1; i < MINUTE_SLOTS; ++i)
        ASSERT_FLOAT_EQ(pChart->m_pMinutes[i].minuteVolume, live.m_pMinutes[i].minuteVolume) << i;

    page->EndReplay();
    EXPECT_FALSE(HoldsReplayData(*pStock)) << "every pane gave the set back: its subscription ended";
    EXPECT_FALSE(page->m_pTabPanel->m_bReplay || page->m_pSidePanel->m_bReplay || pChart->m_bReplay);
    live.RemoveData();
}

// A replay started late in the morning shows an earlier moment on every pane:
// the board with its ten levels and order-book figures, the trade tab's rows
// (the single trades the ticks list, not a line a minute) and its heading.
TEST_F(PicPageSimTest, AReplayStartedLateShowsAnEarlierMomentOnEveryPane)
{
    ASSERT_TRUE(StartAndLogIn("105033", "0.001"));
    CGoods* pStock = GetDataTables().FindStock(600000);
    ASSERT_NE(pStock, nullptr);
    host->m_sizeChar = CSize(8, 16);
    CMinuteChartBlock* pChart = nullptr;
    CMinuteDataSet* pSet = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenReplay(600000, pChart, pSet));
    ASSERT_TRUE(PumpUntil([&] { return pSet->m_nCount > 0 && pSet->GetRecords()[pSet->m_nCount - 1].m_nTime >= 105033; }));
    EXPECT_EQ(pSet->FindRecordAt(93000), 0) << "the figures before the open";
    EXPECT_GE(pSet->m_nCount, 1 + 80) << "a record for every minute of the morning";

    for (const int nMoment : {100000, 105000}) {
        SCOPED_TRACE(nMoment);
        page->ReplayTo(nMoment);
        // The board as it stood: the last price, ten levels a side and the
        // order-book figures beside them.
        EXPECT_GT(pStock->m_fValues[FIELD_LAST], 0);
        for (int nField : {7, 9, 40, 42, 56, 58}) EXPECT_GT(pStock->m_fValues[nField], 0) << "level price " << nField;
        for (int nField : {60, 62, 64}) EXPECT_GT(pStock->m_fValues[nField], 0) << "order-book figure " << nField;
        page->SetViewTab(0);
        page->SetSidePanel(0);
        auto* pInOut = dynamic_cast<CInOutVolBlock*>(page->m_pTabPanel);
        auto* pTicks = dynamic_cast<CSBarBlock2*>(page->m_pSidePanel);
        ASSERT_TRUE(pInOut && pTicks);
        page->ReplayTo(nMoment);
        ASSERT_GT(pInOut->m_trades.Count(), 0);
        EXPECT_GT(pInOut->m_outerCell.m_fValue + pInOut->m_innerCell.m_fValue, 0);
        // Each row is one of the trades the tick list shows (the newest of the
        // day by then), not the volume of a minute.
        // The trades done by the moment: the newest record taken by the clock.
        const std::span<const ReviewRecord> records = pSet->ReplayRecords(nMoment);
        const ReplayedMoment moment = ReplayedMomentAt(records, nMoment);
        ASSERT_TRUE(moment.Known());
        const std::vector<TickTradeRecord> ticks =
            CSBarBlock2::ReplayTicksAt(records.data(), static_cast<int>(records.size()), moment.nTime, 1000);
        ASSERT_FALSE(ticks.empty());
        for (const InOutTradeRow& row : pInOut->m_trades.m_rows) {
            EXPECT_LE(row.m_nTime, nMoment);
            const bool bListed = std::any_of(ticks.end() - std::min<size_t>(ticks.size(), 40), ticks.end(),
                                             [&](const TickTradeRecord& t) {
                                                 return t.m_nTime == row.m_nTime && std::fabs(t.m_fPrice - row.m_fPrice) < 1e-4 &&
                                                        t.m_nVolume == static_cast<int32_t>(row.m_fVolume);
                                             });
            EXPECT_TRUE(bListed) << row.m_nTime << " " << row.m_fVolume;
        }
        EXPECT_EQ(pInOut->m_trades.m_rows.back().m_nTime, ticks.back().m_nTime) << "the newest trade by then";
    }
    page->EndReplay();
}

TEST_F(PicPageSimTest, FiguresOfACodeTheServerDoesNotKnowAreLeftAlone)
{
    // A stock in the client's list that the server does not know: its
    // figures request fails, and the page keeps what the record held rather
    // than storing figures of zeros; it still draws.
    ASSERT_TRUE(StartAndLogIn());
    CGoods* pStock = testsupport::AddStock(699999, "旧股票");
    ASSERT_NE(pStock, nullptr);
    pStock->m_fTotalShares = 5000;
    pStock->m_fFloatShares = 3000;
    pStock->m_fEps = 0.25f;
    pStock->m_nReportDate = 20221231;
    pStock->m_strAdvice = "持有";
    page = std::make_unique<CPicBlock>();
    page->SetStockId(699999);
    page->Init();
    page->SetRect(0, 0, 1200, 760);
    page->AddData();
    CSockData* pData = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        pData = view->m_data.GetSockData(page->m_dwBasicsID);
        return pData && pData->m_bReply;
    }));
    EXPECT_EQ(pData->m_nReplyLen, 0) << "the failure carries no figures";
    page->Data(TRUE);
    EXPECT_EQ(pStock->m_nReportDate, 20221231);
    EXPECT_FLOAT_EQ(pStock->m_fTotalShares, 5000);
    EXPECT_FLOAT_EQ(pStock->m_fFloatShares, 3000);
    EXPECT_FLOAT_EQ(pStock->m_fEps, 0.25f);
    EXPECT_EQ(pStock->m_strAdvice, "持有");
    Paint();
    page->RemoveData();
}

// The composite stock page, laid out at the sizes the main view gives it on
// 1280 x 1024 and 1024 x 768 screens: its K-line pane fills with the bars of
// the first self-selected stock, or of the page's own stock when none is.
TEST_F(PicPageSimTest, TheCompositePagesKLinePaneDrawsTheStocksBars)
{
    ASSERT_TRUE(StartAndLogIn());
    GetAppSession().m_bFree = FALSE;
    // The page's area below the toolbar strip and above the ticker, and the
    // view's character cell, on the two screens.
    const struct
    {
        CSize size;
        CSize sizeChar;
        std::vector<int> self;  // the self-selected stocks
        int nKLineStock;
    } cases[] = {
        {{1280, 920}, {9, 18}, {600004, 600000}, 600004},
        {{1024, 666}, {8, 16}, {600004}, 600004},
        // Nothing self-selected: the pane shows the stock the page is for.
        {{1280, 920}, {9, 18}, {}, 600000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.cx << " x " << c.size.cy << ", " << c.self.size() << " self-selected");
        CStockGroup group;
        group.m_strClass = SELF_GROUP_CLASS;
        group.m_strName = "自选股";
        for (int nCode : c.self) {
            CGoods* p = GetDataTables().FindStock(nCode);
            ASSERT_NE(p, nullptr);
            group.m_arStocks.push_back(p);
            group.m_arCodes.push_back(static_cast<DWORD>(nCode));
        }
        ASSERT_TRUE(group.Save());
        host = std::make_unique<blocktest::TestHost>(c.size.cx, c.size.cy, &view->m_data);
        host->m_sizeChar = c.sizeChar;
        CStockPageBlock page;
        page.SetStockId(600000);
        view->m_pPage = &page;
        page.Init();
        page.SetRect(0, 0, c.size.cx, c.size.cy);
        page.AddData();
        CHisPicChart* pK = page.m_pKLine.get();
        ASSERT_NE(pK, nullptr);
        EXPECT_EQ(pK->m_nStockId, c.nKLineStock);
        ASSERT_TRUE(PumpUntil([&] {
            return pK->m_nBarCount > 0 && pK->m_nDataEnd == pK->m_nBarCount && pK->m_nEndVisible > pK->m_nFirstVisible;
        }));
        CDC* pDC = host->GetDC();
        page.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        host->SaveImage(("composite_" + std::to_string(c.size.cx) + "_" + std::to_string(c.self.size()) + ".png").c_str());

        ASSERT_EQ(pK->m_charts.size(), 1u);
        const CTechPic& pane = *pK->m_charts[0];
        EXPECT_EQ(pane.m_rect.left, page.m_rcKLine.left);
        EXPECT_EQ(pane.m_rect.right, pK->m_rcCharts.right);
        // The pane's scale is the bars' range, not the empty pane's 0.5 .. 1.5.
        // The bars on screen: the window less the blank slots on the right.
        const int nFirst = std::max<int>(pK->m_nFirstVisible + pK->m_nRightBlank, pK->m_nDataFirst);
        const int nEnd = std::min<int>(pK->m_nEndVisible, pK->m_nDataEnd);
        ASSERT_GT(nEnd - nFirst, 20);
        float fLow = 1e9f, fHigh = 0;
        for (int i = nFirst; i < nEnd; ++i) {
            fLow = std::min(fLow, pK->m_pAdjBars[i].m_fLow);
            fHigh = std::max(fHigh, pK->m_pAdjBars[i].m_fHigh);
        }
        EXPECT_LE(pane.m_fMin, fLow);
        EXPECT_GE(pane.m_fMax, fHigh);
        EXPECT_GT(pane.m_fMin, 0.5f * fLow);
        // Every visible bar is drawn: its column holds the rise or the fall
        // colour between its high and its low.
        int nDrawn = 0;
        for (int i = nFirst; i < nEnd; ++i) {
            const BarRecord& b = pK->m_pAdjBars[i];
            const int x = pK->IndexToX(static_cast<short>(i));
            ASSERT_GT(x, page.m_rcKLine.left);
            ASSERT_LT(x, pK->m_rcCharts.right);
            const int yHigh = pane.ValueToY(b.m_fHigh, TRUE), yLow = pane.ValueToY(b.m_fLow, TRUE);
            const int w = static_cast<int>(pK->GetBarWidth() / 2.75);
            bool bInk = false;
            for (int y = yHigh; y <= yLow && !bInk; ++y)
                for (int dx = -w; dx <= w && !bInk; ++dx) {
                    const COLORREF cr = host->Pixel(x + dx, y);
                    bInk = cr == g_colorTable[19] || cr == g_colorTable[20];
                }
            nDrawn += bInk;
        }
        EXPECT_EQ(nDrawn, nEnd - nFirst);
        page.RemoveData();
        view->m_pPage = nullptr;
    }
}

}  // namespace

TEST_F(PicPageSimTest, TheKLineWritesWholeDaysOnlyToTheDayFile)
{
    // In the session: the chart shows today's bar as it stands, and the day
    // file takes the days before it, as every other stock's file has them.
    // The clock all but stands, so the session stays a session.
    ASSERT_TRUE(StartAndLogIn("133000", "0.001"));
    ASSERT_EQ(GetDataTables().GetTradeDateInt(), kDate);
    const CHisPic* pKLine = nullptr;
    std::vector<BarFileRecord> file;
    ASSERT_NO_FATAL_FAILURE(KLineAndDayFile(600001, pKLine, file));
    EXPECT_EQ(file.back().m_nDate, pKLine->m_pBars[pKLine->m_nDataEnd - 2].m_nDate) << "up to the day before";
}

TEST_F(PicPageSimTest, AfterTheCloseTheKLineWritesTheClosedDay)
{
    ASSERT_TRUE(StartAndLogIn("160000", "0.001"));
    const CHisPic* pKLine = nullptr;
    std::vector<BarFileRecord> file;
    ASSERT_NO_FATAL_FAILURE(KLineAndDayFile(600001, pKLine, file));
    ASSERT_GE(file.size(), 2u);
    const BarRecord& today = pKLine->m_pBars[pKLine->m_nDataEnd - 1];
    EXPECT_EQ(file.back().m_nDate, kDate) << "the closed day";
    EXPECT_EQ(file.back().m_nClose, static_cast<int32_t>(today.m_fClose * 1000));
    EXPECT_EQ(file.back().m_nVolume, static_cast<int32_t>(today.m_fVolume));
    EXPECT_EQ(file[file.size() - 2].m_nDate, pKLine->m_pBars[pKLine->m_nDataEnd - 2].m_nDate);
}

// The index bars a K-line asks for carry the market's advancing, declining
// and flat shares of each day, and the index's day file keeps them (the
// formulas' INDEXADV and INDEXDEC read them there).
TEST_F(PicPageSimTest, TheIndexBarsKeepTheMarketsAdvancingAndDecliningCountsInTheIndexFile)
{
    ASSERT_TRUE(StartAndLogIn("133000", "0.001"));
    const CHisPic* pKLine = nullptr;
    std::vector<BarFileRecord> file;
    ASSERT_NO_FATAL_FAILURE(KLineAndDayFile(600001, pKLine, file));
    CGoods* pIndex = GetDataTables().FindStock(1);
    ASSERT_NE(pIndex, nullptr);
    std::vector<BarFileRecord> index;
    ASSERT_TRUE(PumpUntil([&] {
        index.clear();
        return pKLine->m_nIndexCount > 200 && ReadBarFile(pIndex->GetHisDayFilePath(1), index, TRUE) &&
               index.size() > 200;
    }));
    int nCounted = 0;
    for (const BarFileRecord& r : index) {
        if (r.m_nDate >= kDate) continue;
        SCOPED_TRACE(r.m_nDate);
        const int nUp = r.m_nExtra1 % 1024, nDown = r.m_nExtra1 / 1024 % 1024, nFlat = r.m_nExtra1 / 1048576 % 1024;
        EXPECT_GT(nUp + nDown + nFlat, 100) << "the day's shares counted";
        ++nCounted;
    }
    EXPECT_GT(nCounted, 200);
}

// 后复权 over every bar with an ex-rights record dated long before the
// server's history (as 除权管理 may hold): the chart asks for the history's
// first bar beside the window, so the newest bars take only the events after
// that bar's day, as they do with every bar held, in minute and day bars.
TEST_F(PicPageSimTest, BackAdjustedNewestBarsTakeNoEventBeforeTheHistory)
{
    ASSERT_TRUE(StartAndLogIn("160000", "0.001"));
    const int nCode = 600001;
    for (const short nPeriod : {PERIOD_MIN15, PERIOD_DAY}) {
        SCOPED_TRACE(GbkToUtf8(GetPeriodName(nPeriod)));
        ExRightRecord early{};
        early.m_nCode = nCode;
        early.m_nDate = 19900105;
        early.m_nBonusShares = 1000;
        early.m_nDividend = 500;
        CExRightArray& table = GetDataTables().m_exRights;
        const int nAt = table.InsertSorted(early);
        ASSERT_GE(nAt, 0);
        OpenPage(nCode);
        ASSERT_TRUE(page->OnKeyCode("05"));
        auto* pChart = dynamic_cast<CHisPic*>(page->GetChart());
        ASSERT_NE(pChart, nullptr);
        pChart->SetAdjustMode(2);
        ASSERT_TRUE(pChart->m_bAdjustAll);
        pChart->SetPeriod(nPeriod);
        ASSERT_TRUE(PumpUntil([&] {
            return pChart->m_nBarCount > 0 && pChart->m_nDataEnd == pChart->m_nBarCount &&
                   pChart->m_heldBars.Holds(0);
        }));
        ASSERT_GT(pChart->m_nDataFirst, 0) << "the window's bars begin after the history's first";
        const int nNewest = pChart->m_nBarCount - 1;
        int nApplied = 0;
        const double p = BackAdjustedNewestClose(*pChart, nCode, nPeriod, &nApplied);
        ASSERT_GT(pChart->m_exRights.GetSize(), nApplied) << "the early record is among the chart's";
        EXPECT_NEAR(pChart->m_pAdjBars[nNewest].m_fClose, p, 1e-3 * p);
        page->RemoveData();
        view->m_pPage = nullptr;
        pages.m_pPage = nullptr;
        page.reset();
        table.RemoveAt(table.Find(early));
    }
}

// 后复权 of 15-minute bars with an event long before the server's history,
// against a server slow to answer the bars (3 s each, so the view's clock
// ticks twice and more while the history's first bar is coming): from the
// window's answer until that bar comes, the chart draws no bar, scale or
// read-out - every full redraw of the page says it waits - and then the
// newest bars as every bar held gives them (the early event not applied).
TEST_F(PicPageSimTest, BackAdjustedBarsAwaitingTheHistorysFirstBarShowNoGuess)
{
    ASSERT_TRUE(StartAndLogIn("160000", "0.001", {"--slow", "11106:3000"}));
    const int nCode = 600001;
    ExRightRecord early{};
    early.m_nCode = nCode;
    early.m_nDate = 19900105;
    early.m_nBonusShares = 1000;
    CExRightArray& table = GetDataTables().m_exRights;
    ASSERT_GE(table.InsertSorted(early), 0);
    OpenPage(nCode);
    ASSERT_TRUE(page->OnKeyCode("05"));
    auto* pChart = dynamic_cast<CHisPic*>(page->GetChart());
    ASSERT_NE(pChart, nullptr);
    pChart->SetAdjustMode(2);
    pChart->SetPeriod(PERIOD_MIN15);
    ASSERT_TRUE(PumpUntil([&] { return pChart->m_nBarCount > 0 && pChart->m_nDataEnd == pChart->m_nBarCount; },
                          60000));
    ASSERT_FALSE(pChart->m_heldBars.Holds(0)) << "the first bar comes late";
    ASSERT_TRUE(pChart->IsAdjustAwaited());
    int nTicks = 0, nAwaitedDraws = 0;
    auto last = std::chrono::steady_clock::now();
    ASSERT_TRUE(PumpUntil(
        [&] {
            // The view's clock, once a second.
            if (std::chrono::steady_clock::now() - last >= std::chrono::seconds(1)) {
                last = std::chrono::steady_clock::now();
                pChart->OnTimer();
                ++nTicks;
            }
            if (pChart->m_heldBars.Holds(0)) return true;
            blocktest::DrawnTexts texts;
            Paint();
            ++nAwaitedDraws;
            EXPECT_TRUE(texts.Has("等待服务器返回数据"));
            EXPECT_EQ(pChart->EndDrawnBar(), pChart->FirstDrawnBar()) << "a bar drawn from a guess";
            EXPECT_EQ(pChart->ReadoutBar(), -1);
            if (nAwaitedDraws == 1) host->SaveImage("pic_page_kline_awaiting_first_bar.png");
            return ::testing::Test::HasFailure();
        },
        60000));
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_GE(nTicks, 2) << "the clock ticked while the bar was coming";
    EXPECT_GT(nAwaitedDraws, 0);
    Paint();
    host->SaveImage("pic_page_kline_first_bar_came.png");
    ASSERT_GT(pChart->EndDrawnBar(), pChart->FirstDrawnBar());
    const int nNewest = pChart->m_nBarCount - 1;
    const double p = BackAdjustedNewestClose(*pChart, nCode, PERIOD_MIN15);
    EXPECT_NEAR(pChart->m_pAdjBars[nNewest].m_fClose, p, 1e-3 * p);
    page->RemoveData();
    view->m_pPage = nullptr;
    pages.m_pPage = nullptr;
    page.reset();
    table.RemoveAt(table.Find(early));
}

// The history news of a K-line chart while the simulator's web server is
// down (its down file made), then up again, with nobody touching the page:
// the single-stock page's chart, the composite page's K-line pane and the
// index page's K-line each ask again on the page's tick and draw the icons
// of the news days once the server answers.
TEST_F(PicPageSimTest, HistoryNewsOfAKLineComeByThemselvesWhenTheWebServerAnswersAgain)
{
    const std::string strDown = dir.path() + "/web-down";
    testsupport::WriteFileBytes(strDown, "");
    ASSERT_TRUE(StartAndLogIn("133000", "600", {"--http-port", "0", "--web-down-file", strDown}));
    ASSERT_GT(nHttp, 0);
    GetAppSession().m_bFree = FALSE;
    CHistoryNews& news = GetHistoryNews();
    const auto oldBase = news.m_baseUrl;
    news.m_baseUrl = [&] { return CString(("http://127.0.0.1:" + std::to_string(nHttp)).c_str()); };
    news.Restart(0);

    CStockPageBlock composite;
    CIndexTrendBlock index;
    index.m_nPageKind = 52;
    struct Case
    {
        const char* pszName;
        std::function<CBlockBase*()> open;  // the page, shown and asking
        std::function<CHisPic*()> chart;    // its K-line
    };
    const Case cases[] = {
        {"single-stock page",
         [&]() -> CBlockBase* {
             OpenPage(600000);
             page->OnKeyCode("05");
             return page.get();
         },
         [&] { return dynamic_cast<CHisPic*>(page->GetChart()); }},
        {"composite page",
         [&]() -> CBlockBase* {
             composite.SetStockId(600004);
             composite.Init();
             composite.SetRect(0, 0, 1200, 760);
             composite.AddData();
             return &composite;
         },
         [&]() -> CHisPic* { return composite.m_pKLine.get(); }},
        {"index page",
         [&]() -> CBlockBase* {
             index.Init();
             index.SetRect(0, 0, 1200, 760);
             index.AddData();
             return &index;
         },
         [&] { return dynamic_cast<CHisPic*>(index.GetMainChart()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        testsupport::WriteFileBytes(strDown, "");
        SetWebRetryInterval(WEB_RETRY_MS);
        CBlockBase* pPage = c.open();
        view->m_pPage = pPage;
        CHisPic* pChart = c.chart();
        ASSERT_NE(pChart, nullptr);
        ASSERT_TRUE(PumpUntil([&] {
            return pChart->m_nDataEnd > 20 && news.GetStock() == pChart->m_nStockId && news.GotNoAnswer();
        }));
        // The icons of the news days, drawn where the chart last drew them.
        const auto iconsDrawn = [&] {
            int n = 0;
            for (const HistoryNewsItem& item : news.Items()) n += !item.rcIcon.IsRectEmpty();
            return n;
        };
        for (int i = 0; i < 3; ++i) pPage->OnTimer();
        EXPECT_TRUE(news.Items().empty());

        std::remove(strDown.c_str());
        SetWebRetryInterval(1);
        // Only the page's tick asks again, and the chart draws what came.
        EXPECT_TRUE(PumpUntil([&] {
            pPage->OnTimer();
            return iconsDrawn() > 0;
        }));
        EXPECT_FALSE(news.GotNoAnswer());
        pPage->RemoveData();
        view->m_pPage = nullptr;
    }
    SetWebRetryInterval(WEB_RETRY_MS);
    news.m_baseUrl = oldBase;
    news.Join();
}
