// The single-stock page against the market simulator on loopback: a stock's
// page sends every child's request and its own 11261, the intraday chart,
// the tick side panel, the ranking panel's order queue and the inner/outer
// tab fill; tabs, side panels and the chart mode switch and fill again.
// Screenshots are saved for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "BlockTestHost.h"
#include "ChildProcess.h"
#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "PicPageTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "charts/history/HisPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaList.h"
#include "level2/BigTradeListBlock.h"
#include "level2/L2RankBlock.h"
#include "level2/tick/InOutVolBlock.h"
#include "level2/tick/SBarBlock2.h"
#include "net/AppSession.h"
#include "net/QuoteServerSocket.h"
#include "net/SockData.h"
#include "platform/File.h"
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
    }
    CBlockBase* m_pPage = nullptr;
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
        pages.m_pPage = nullptr;
        page.reset();
        host.reset();
        view.reset();
        GetAppSession().m_bFree = TRUE;
    }
    bool StartAndLogIn()
    {
        const std::vector<std::string> args{"--root", dir.path(), "--auth-port", "0", "--quote-port", "0",
                                            "--date", std::to_string(kDate), "--time", "133000", "--push-ms", "50",
                                            "--speed", "600", "--push-codes", "1"};
        if (!sim.Start(MARKETSIM_PATH, args)) return false;
        int nAuth = 0, nQuote = 0;
        if (std::sscanf(sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d", &nAuth, &nQuote) != 2) return false;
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
    void Paint()
    {
        CDC* pDC = host->GetDC();
        page->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    ChildProcess sim;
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

    page = std::make_unique<CPicBlock>();
    page->SetStockId(600000);
    view->m_pPage = page.get();
    pages.m_pPage = page.get();
    page->Init();
    page->SetRect(0, 0, 1200, 760);
    page->AddData();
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

}  // namespace
