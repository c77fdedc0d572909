// The single-stock page: its layout by screen class, mode and level; the
// chart-mode, tab and side-panel switches; its keys, typed codes and mouse;
// its context menu and commands; the tab bar and the button bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "MessageBoxRecorder.h"
#include "PicPageTestSupport.h"
#include "StockTestSupport.h"
#include "blocks/FlowStatBlock.h"
#include "blocks/MenuEx.h"
#include "charts/history/DataWindows.h"
#include "charts/history/HisPic.h"
#include "charts/history/HisPicChart.h"
#include "charts/history/TechPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/StockGroup.h"
#include "level2/BigTradeListBlock.h"
#include "level2/L2RankBlock.h"
#include "level2/OrderSizeBlock.h"
#include "level2/PriceTableBlock.h"
#include "level2/tick/AlertBlocks.h"
#include "level2/tick/InOutVolBlock.h"
#include "level2/tick/Level2Settings.h"
#include "level2/tick/SBarBlock2.h"
#include "net/AppSession.h"
#include "news/F10BaseBlock.h"
#include "pages/ButtonBarBlock.h"
#include "level2/ChipBlocks.h"
#include "level2/L2Common.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "formula/FormulaHost.h"
#include "formula/IndicatorValue.h"
#include "formula_ui/FormulaPlatformDlg.h"
#include "screening/ConditionFile.h"
#include "blocks/GridField.h"
#include "pages/PicPanes.h"
#include "screening_ui/TargetSetBlock.h"
#include "pages/PicTabBlock.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/Wnd.h"

using pagetest::TestPageHost;

void PrintTo(const CRect& rc, std::ostream* os)
{
    *os << "(" << rc.left << ", " << rc.top << ", " << rc.right << ", " << rc.bottom << ")";
}

namespace {

// -- layout, as a table

struct LayoutCase
{
    const char* name;
    PicLayoutInput in;
    CRect chart, rcChart, tabPanel, tabBar, sidePanel, sideBar, quote10, quote5, rank, paneBar;
    CRect indicatorBar, chartBar, chartBar2;
    BOOL bTabShown;
};

PicLayoutInput Input(BOOL bLevel2, int nMode, int nClass, BOOL bMax = FALSE, BOOL bRankOpen = TRUE)
{
    PicLayoutInput in;
    in.page = CRect(0, 0, 1000, 600);
    in.CW = 8, in.LH = 16, in.O = 15;
    in.bLevel2 = bLevel2, in.nMode = nMode, in.nClass = nClass, in.bMaximized = bMax, in.bRankOpen = bRankOpen;
    return in;
}

TEST(PicLayout, RectanglesByLevelModeAndClass)
{
    const CRect none;
    // Page 1000 x 600: W = 200, H = 200, CW 8, LH 16, splitter offset 15.
    const LayoutCase cases[] = {
        {"L2 intraday class 3, ranking open", Input(TRUE, 0, 3), CRect(0, 21, 630, 400), CRect(0, 21, 600, 400),
         CRect(630, 424, 815, 582), CRect(630, 581, 815, 600), CRect(630, 0, 815, 400), CRect(630, 400, 815, 426),
         CRect(814, 0, 1000, 600), none, CRect(0, 425, 630, 600), CRect(0, 400, 631, 426), none, none, none, TRUE},
        {"L2 intraday class 4, ranking closed", Input(TRUE, 0, 4, FALSE, FALSE), CRect(0, 21, 646, 584),
         CRect(0, 21, 616, 584), CRect(646, 391, 823, 582), CRect(646, 581, 823, 600), CRect(646, 0, 823, 368),
         CRect(646, 368, 823, 393), CRect(822, 0, 1000, 600), none, CRect(0, 583, 646, 600), CRect(0, 367, 648, 393),
         none, none, none, TRUE},
        {"L2 K-line class 2", Input(TRUE, 1, 2), CRect(-1, 20, 630, 582), CRect(-1, 20, 600, 582),
         CRect(629, 418, 816, 580), CRect(629, 579, 816, 600), CRect(629, 0, 816, 400), CRect(629, 400, 816, 420),
         CRect(815, 0, 1000, 600), none, CRect(0, 391, 600, 600), none, CRect(0, 581, 630, 600), CRect(0, 1, 630, 21),
         CRect(350, 0, 560, 21), TRUE},
        {"L2 K-line class 3: the side bar is 25 high", Input(TRUE, 1, 3), CRect(-1, 20, 630, 582),
         CRect(-1, 20, 600, 582), CRect(629, 423, 816, 580), CRect(629, 579, 816, 600), CRect(629, 0, 816, 400),
         CRect(629, 400, 816, 425), CRect(815, 0, 1000, 600), none, CRect(0, 391, 600, 600), none,
         CRect(0, 581, 630, 600), CRect(0, 1, 630, 21), CRect(350, 0, 560, 21), TRUE},
        {"L2 K-line maximized", Input(TRUE, 1, 3, TRUE), CRect(0, 20, 1000, 581), CRect(0, 20, 1000, 581), none,
         none, none, none, none, none, none, none, CRect(0, 580, 1000, 600), CRect(0, 1, 1000, 21),
         CRect(750, 0, 930, 21), FALSE},
        {"L2 flow statistics", Input(TRUE, 2, 3), CRect(0, 0, 1000, 600), CRect(0, 0, 1000, 600), none, none, none,
         none, none, none, none, none, none, none, none, FALSE},
        {"five-level intraday", Input(FALSE, 0, 3), CRect(0, 0, 808, 600), CRect(0, 0, 808, 600),
         CRect(808, 441, 1000, 584), CRect(808, 583, 1000, 600), none, none, none, CRect(808, 0, 1000, 443), none,
         none, none, none, none, TRUE},
        {"five-level K-line class 5", Input(FALSE, 1, 5), CRect(0, 21, 809, 582), CRect(0, 21, 809, 582),
         CRect(808, 441, 1000, 584), CRect(808, 583, 1000, 600), none, none, none, CRect(808, 0, 1000, 443), none,
         none, CRect(0, 581, 809, 600), CRect(0, 1, 809, 22), CRect(559, 0, 739, 22), TRUE},
        {"five-level K-line maximized", Input(FALSE, 1, 3, TRUE), CRect(0, 21, 1000, 582), CRect(0, 21, 1000, 582),
         none, none, none, none, none, none, none, none, CRect(0, 581, 1000, 600), CRect(0, 1, 1000, 22),
         CRect(750, 0, 930, 22), FALSE},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PicLayout lay = ComputePicLayout(c.in);
        EXPECT_EQ(lay.chart, c.chart);
        EXPECT_EQ(lay.rcChart, c.rcChart);
        EXPECT_EQ(lay.bTabShown, c.bTabShown);
        if (c.bTabShown) {
            EXPECT_EQ(lay.tabPanel, c.tabPanel);
            EXPECT_EQ(lay.tabBar, c.tabBar);
        }
        EXPECT_EQ(lay.sidePanel, c.sidePanel);
        EXPECT_EQ(lay.sideBar, c.sideBar);
        EXPECT_EQ(lay.quote10, c.quote10);
        EXPECT_EQ(lay.quote5, c.quote5);
        if (!c.rank.IsRectEmpty()) {
            EXPECT_EQ(lay.rank, c.rank);
        }
        EXPECT_EQ(lay.paneBar, c.paneBar);
        EXPECT_EQ(lay.indicatorBar, c.indicatorBar);
        EXPECT_EQ(lay.chartBar, c.chartBar);
        EXPECT_EQ(lay.chartBar2, c.chartBar2);
    }
}

// -- the page itself

class PicPageTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        blocktest::EnsureApp();
        DefaultColorScheme(g_colorTable);
        GetDataTables().ClearStocks();
        for (auto [nCode, pszName] : {std::pair<int, const char*>{600000, "浦发银行"}, {600001, "邯郸钢铁"},
                                      {600004, "白云机场"}, {1000001, "平安银行"}, {1000002, "万科Ａ"},
                                      {1, "上证指数"}, {1399001, "深证成指"}})
            testsupport::AddStock(nCode, pszName);
        GetAppSession().m_bFree = FALSE;
        GetPicPageFlags() = PicPageFlags();
        SetRankPanelOpen(TRUE);
        host = std::make_unique<blocktest::TestHost>(1000, 600);
        host->m_sizeChar = CSize(8, 16);
    }
    void TearDown() override
    {
        pages.m_pPage = nullptr;
        page.reset();
        host.reset();
        GetDataTables().ClearStocks();
        GetAppSession().m_bFree = TRUE;
        GetPicPageFlags() = PicPageFlags();
        AppFolderTest::TearDown();
    }
    // Opens the page as the view shows a block.
    CPicBlock& Open(long nCode, short nMode = 0)
    {
        page = std::make_unique<CPicBlock>();
        page->m_nChartMode = nMode;
        page->SetStockId(nCode);
        page->Init();
        page->SetRect(0, 0, 1000, 600);
        page->AddData();
        pages.m_pPage = page.get();
        Paint();
        return *page;
    }
    void Paint()
    {
        CDC* pDC = host->GetDC();
        page->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    }
    static CPoint Centre(const CRect& rc) { return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2); }
    // The page of the stock in the K-line mode with its chip tab open: its
    // chart and the tab's cost block.
    void OpenChipTab(long nCode, CHisPic*& pHis, CCostDistBlock*& pCost)
    {
        CPicBlock& p = Open(nCode, 1);
        pHis = dynamic_cast<CHisPic*>(p.GetChart());
        ASSERT_NE(pHis, nullptr);
        p.SetViewTab(4);
        pCost = dynamic_cast<CCostDistBlock*>(p.m_pTabPanel);
        ASSERT_NE(pCost, nullptr);
    }

    TestPageHost pages;
    std::unique_ptr<blocktest::TestHost> host;
    std::unique_ptr<CPicBlock> page;
};

TEST_F(PicPageTest, ChildrenTakeTheLayoutOfTheirStock)
{
    // A Shanghai stock of a ten-level user: the Level-2 layout.
    CPicBlock& p = Open(600000);
    const PicLayout lay = ComputePicLayout(p.LayoutInput());
    ASSERT_NE(p.GetChart(), nullptr);
    EXPECT_NE(dynamic_cast<CMinuteChartBlock*>(p.GetChart()), nullptr);
    EXPECT_EQ(p.GetChart()->m_rect, lay.chart);
    ASSERT_NE(p.m_pRankPanel, nullptr);
    EXPECT_EQ(p.m_pRankPanel->m_nCurTab, L2_TAB_QUEUE);
    EXPECT_EQ(p.m_pRankPanel->m_rect, lay.rankGiven);
    ASSERT_NE(dynamic_cast<CSBarBlock2*>(p.m_pSidePanel), nullptr);
    EXPECT_EQ(p.m_pSidePanel->m_rect, lay.sidePanel);
    EXPECT_EQ(p.m_pSideBar->m_rect, lay.sideBar);
    EXPECT_EQ(p.m_quote10->m_rect, lay.quote10);
    EXPECT_FALSE(p.m_quote10->m_bHide);
    EXPECT_TRUE(p.m_quote5->m_bHide);
    EXPECT_EQ(p.m_pTabBar->m_rect, lay.tabBar);
    EXPECT_EQ(p.m_tracker.m_nPos, lay.tabPanel.left);
    // The tab bar shows four tabs in the intraday mode.
    EXPECT_EQ(p.m_pTabBar->m_nTabCount, 4);

    // A Shenzhen stock: the five-level layout, no ranking or side panel.
    CPicBlock& q = Open(1000001);
    EXPECT_EQ(q.m_pRankPanel, nullptr);
    EXPECT_EQ(q.m_pSidePanel, nullptr);
    EXPECT_FALSE(q.m_quote5->m_bHide);
    EXPECT_EQ(q.m_quote5->m_rect, CRect(808, 0, 1000, 443));
    EXPECT_EQ(q.m_pTabBar->m_rect, CRect(808, 583, 1000, 600));

    // A five-level user gets the five-level layout for a Shanghai stock too.
    GetAppSession().m_bFree = TRUE;
    CPicBlock& r = Open(600000);
    EXPECT_EQ(r.m_pRankPanel, nullptr);
    EXPECT_FALSE(r.IsLevel2Layout());
}

TEST_F(PicPageTest, TabPanelsFollowTabAndMode)
{
    CPicBlock& p = Open(600000);
    EXPECT_NE(dynamic_cast<CInOutVolBlock*>(p.m_pTabPanel), nullptr);
    p.SetViewTab(1);
    EXPECT_NE(dynamic_cast<CHisPicChart*>(p.m_pTabPanel), nullptr) << "the daily K-line in the intraday mode";
    p.SetViewTab(2);
    auto* pTrend = dynamic_cast<CMinuteChartBlock*>(p.m_pTabPanel);
    ASSERT_NE(pTrend, nullptr);
    EXPECT_EQ(pTrend->m_nStockId, 1) << "the Shanghai index for a Shanghai stock";
    EXPECT_EQ(pTrend->m_bFrame, 1);
    EXPECT_EQ(pTrend->m_bRightAxis, 0);
    EXPECT_EQ(p.m_nPrevTab, 1);
    p.SetViewTab(3);
    EXPECT_NE(dynamic_cast<CF10BaseBlock*>(p.m_pTabPanel), nullptr);
    p.SetViewTab(4);
    EXPECT_EQ(p.m_pTabPanel, nullptr) << "no chip tab in the intraday mode";

    // The K-line mode: tab 1 is the small intraday chart, five tabs.
    p.SetViewTab(1);
    ASSERT_TRUE(p.OnKeyCode("05"));
    EXPECT_EQ(p.m_nChartMode, 1);
    EXPECT_NE(dynamic_cast<CHisPic*>(p.GetChart()), nullptr);
    auto* pSmall = dynamic_cast<CMinuteChartBlock*>(p.m_pTabPanel);
    ASSERT_NE(pSmall, nullptr);
    EXPECT_EQ(pSmall->m_nStockId, 600000);
    Paint();
    EXPECT_EQ(p.m_pTabBar->m_nTabCount, 5);
    EXPECT_EQ(p.m_pTabBar->m_tabs[1]->caption, "分时");

    // A Shenzhen stock's 大势 tab shows 1399001.
    CPicBlock& q = Open(1000001);
    q.SetViewTab(2);
    ASSERT_NE(q.m_pTabPanel, nullptr);
    EXPECT_EQ(q.m_pTabPanel->m_nStockId, 1399001);
}

TEST_F(PicPageTest, SidePanelsAndTheChipTab)
{
    CPicBlock& p = Open(600000);
    struct Case
    {
        int n;
        bool (*isKind)(CBlockBase*);
    } cases[] = {
        {1, [](CBlockBase* b) { return dynamic_cast<CPriceBarBlock*>(b) != nullptr; }},
        {2, [](CBlockBase* b) { return dynamic_cast<COrderSizeBlock*>(b) != nullptr; }},
        {3, [](CBlockBase* b) { return dynamic_cast<CBigTradeListBlock*>(b) != nullptr; }},
        {4, [](CBlockBase* b) { return dynamic_cast<CBigOrderAlertBlock*>(b) != nullptr; }},
        {0, [](CBlockBase* b) { return dynamic_cast<CSBarBlock2*>(b) != nullptr; }},
    };
    for (const Case& c : cases) {
        // A click on the kind-1 bar reaches the page through the frame.
        p.m_pSideBar->LButtonUp(Centre(p.m_pSideBar->m_buttons[static_cast<size_t>(c.n)]->rect));
        ASSERT_FALSE(pages.m_posted.empty());
        EXPECT_EQ(pages.m_posted.back(), std::make_pair(WM_PAGE_SIDE_PANEL, static_cast<WPARAM>(c.n)));
        pages.DeliverPosted();
        EXPECT_EQ(p.m_nSidePanel, c.n);
        EXPECT_TRUE(c.isKind(p.m_pSidePanel)) << c.n;
        // Panels move their own top edge by a pixel to meet their frame.
        EXPECT_EQ(p.m_pSidePanel->m_rect.left, p.m_rcSidePanel.left);
        EXPECT_EQ(p.m_pSidePanel->m_rect.right, p.m_rcSidePanel.right);
        EXPECT_EQ(p.m_pSidePanel->m_rect.bottom, p.m_rcSidePanel.bottom);
        EXPECT_NEAR(p.m_pSidePanel->m_rect.top, p.m_rcSidePanel.top, 1);
    }
    p.SetSidePanel(9);
    EXPECT_EQ(p.m_pSidePanel, nullptr) << "no panel outside 0-4";
    p.SetSidePanel(3);

    // The chip tab in the K-line mode replaces the side panel; leaving it
    // brings back side panel 3.
    ASSERT_TRUE(p.OnKeyCode("05"));
    p.SetViewTab(4);
    EXPECT_TRUE(p.m_bChipShown);
    EXPECT_FALSE(p.m_bChipPending);
    EXPECT_FALSE(p.m_bSideBarClicks);
    EXPECT_EQ(pages.m_nPriceBarShows, 1);
    auto* pChip = dynamic_cast<CChipStatBlock*>(p.m_pSidePanel);
    ASSERT_NE(pChip, nullptr);
    EXPECT_EQ(pChip->m_rect.bottom, p.m_rcSideBar.bottom);
    auto* pCost = dynamic_cast<CCostDistBlock*>(p.m_pTabPanel);
    ASSERT_NE(pCost, nullptr);
    EXPECT_TRUE(dynamic_cast<CHisPic*>(p.GetChart())->m_bCursor);
    p.SetViewTab(0);
    EXPECT_FALSE(p.m_bChipShown);
    EXPECT_NE(dynamic_cast<CBigTradeListBlock*>(p.m_pSidePanel), nullptr);
    EXPECT_TRUE(p.m_bSideBarClicks);

    // Back to the intraday mode from the chip tab ends on tab 0.
    p.SetViewTab(4);
    ASSERT_TRUE(p.OnKeyCode("05"));
    EXPECT_EQ(p.m_nChartMode, 0);
    EXPECT_EQ(p.m_nTab, 0);
    EXPECT_NE(dynamic_cast<CInOutVolBlock*>(p.m_pTabPanel), nullptr);
}

// The bytes of a bar file of n bars, bar i dated dateOf(i), closes walking
// up and down about 10.
std::string BarFileBytes(int n, const std::function<int(int)>& dateOf)
{
    std::string bytes;
    float fPrev = 10;
    for (int i = 0; i < n; ++i) {
        const float c = fPrev + (i % 7 < 4 ? 0.12f : -0.15f);
        BarFileRecord r{};
        r.m_nDate = dateOf(i);
        r.m_nOpen = static_cast<int32_t>(fPrev * 1000);
        r.m_nClose = static_cast<int32_t>(c * 1000);
        r.m_nHigh = static_cast<int32_t>(std::max(fPrev, c) * 1000) + 100;
        r.m_nLow = static_cast<int32_t>(std::min(fPrev, c) * 1000) - 100;
        r.m_nVolume = 1000 + 10 * i;
        r.m_nAmount = static_cast<int32_t>(r.m_nVolume * c / 10);
        r.m_nPreClose = r.m_nOpen;
        bytes.append(reinterpret_cast<const char*>(&r), sizeof(r));
        fPrev = c;
    }
    return bytes;
}

// The chip tab of the K-line mode, clicked with the bars held or before they
// came: the cost block's rows hold the figures of the newest bar, its profit
// bar splits at the profit ratio, and the price-query bar the tab shows holds
// the newest bar, with no pointer moved over the chart.
TEST_F(PicPageTest, TheChipTabShowsTheNewestBarsFigures)
{
    CGoods* pStock = GetDataTables().FindStock(600000);
    ASSERT_NE(pStock, nullptr);
    const std::string bytes = BarFileBytes(120, [](int i) { return 20240000 + (1 + i / 28) * 100 + 1 + i % 28; });
    for (const char* pszFolder : {"data", "data\\shanghai", "data\\shanghai\\hisday"}) CreateDirectory(pszFolder);
    CQuoteInfoBar& bar = GetQuoteInfoBar();
    for (const bool bBarsFirst : {true, false}) {
        SCOPED_TRACE(bBarsFirst ? "bars held at the click" : "bars after the click");
        if (bBarsFirst) {
            ASSERT_TRUE(SaveFileAtomically(pStock->GetHisDayFilePath(1), bytes));
        } else {
            DeleteFile(pStock->GetHisDayFilePath(1));
        }
        bar.Show(FALSE);
        bar.m_bar = BarRecord{};
        CHisPic* pHis = nullptr;
        CCostDistBlock* pCost = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenChipTab(600000, pHis, pCost));
        EXPECT_TRUE(bar.IsShown());
        if (!bBarsFirst) {
            // The bars come: the chart reads them, the page draws.
            ASSERT_TRUE(SaveFileAtomically(pStock->GetHisDayFilePath(1), bytes));
            pHis->AddData();
        }
        ASSERT_EQ(pHis->m_nDataEnd, 120);
        const BarRecord& newest = pHis->m_pAdjBars[pHis->m_nDataEnd - 1];
        if (bBarsFirst) {
            EXPECT_EQ(bar.m_bar.m_nDate, newest.m_nDate) << "filled at the click";
        }
        blocktest::DrawnTexts texts;
        Paint();
        EXPECT_EQ(bar.m_bar.m_nDate, newest.m_nDate);

        const ChipStats& s = pHis->m_chipStats;
        EXPECT_EQ(s.nYear * 10000 + s.nMonth * 100 + s.nDay, newest.m_nDate);
        ASSERT_GT(s.fGainRatio, 0.05f);
        ASSERT_LT(s.fGainRatio, 0.95f);
        CString strDate, strGain, strCost;
        strDate.Format("%d年%d月%d日", s.nYear, s.nMonth, s.nDay);
        strGain.Format("%.2f %%", s.fGainRatio * 100);
        strCost.Format("%.2f元", s.fAvgCost);
        for (const CString& str : {strDate, strGain, strCost}) {
            EXPECT_TRUE(texts.Has(str)) << str.GetString();
            EXPECT_TRUE(pCost->m_rect.PtInRect(texts.RectOf(str).CenterPoint())) << str.GetString();
        }
        // The profit bar, the block's fourth row (under 套牢度): the rise
        // colour up to the ratio, cyan after it.
        const int x0 = pCost->m_rect.left + 3, x1 = pCost->m_rect.right - 4;
        int y = texts.RectOf("套牢度：").bottom;
        while (y < pCost->m_rect.bottom && host->Pixel(x0, y) != g_colorTable[COLORIDX_QUOTE_RISE]) ++y;
        ++y;
        int nRise = 0, nCyan = 0;
        for (int x = x0; x < x1; ++x) {
            nRise += host->Pixel(x, y) == g_colorTable[COLORIDX_QUOTE_RISE];
            nCyan += host->Pixel(x, y) == RGB(2, 224, 244);
        }
        EXPECT_EQ(nRise + nCyan, x1 - x0);
        EXPECT_NEAR(nRise, (x1 - x0) * s.fGainRatio, 2.0);
    }
    bar.Show(FALSE);
}

// The chip tab reads the bar the chart's titles read, whatever moved it: a
// click, a move within the bar and to another, Esc, a click without a move,
// the pointer gone onto the tab strip, the cursor keys, a zoom and a change
// to the 5-minute bars, whose day it names. What the tab shows is what the
// page last drew in it.
TEST_F(PicPageTest, TheChipTabReadsTheChartsBarWhateverMovedIt)
{
    CGoods* pStock = GetDataTables().FindStock(600000);
    ASSERT_NE(pStock, nullptr);
    for (const char* pszFolder : {"data", "data\\shanghai", "data\\shanghai\\hisday", "data\\shanghai\\hismin"})
        CreateDirectory(pszFolder);
    ASSERT_TRUE(SaveFileAtomically(pStock->GetHisDayFilePath(1),
                                   BarFileBytes(120, [](int i) { return 20230000 + (1 + i / 28) * 100 + 1 + i % 28; })));
    // Three days of 5-minute bars, 48 a day, the last on the trading date.
    static const int kDays[3] = {103, 104, 105};
    ASSERT_TRUE(SaveFileAtomically(pStock->GetHisMinFilePath(PERIOD_MIN5), BarFileBytes(144, [](int i) {
                                       const int s = i % 48;
                                       const int m = s < 24 ? 9 * 60 + 35 + 5 * s : 13 * 60 + 5 + 5 * (s - 24);
                                       return kDays[i / 48] * 10000 + m / 60 * 100 + m % 60;
                                   })));
    CDataTables& tables = GetDataTables();
    const int nTradeDate = tables.m_nTradeDate;
    tables.m_nTradeDate = 20240105;
    CHisPic* pHis = nullptr;
    CCostDistBlock* pCost = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenChipTab(600000, pHis, pCost));
    CPicBlock& p = *page;
    CString strShown;
    // The date the tab drew last.
    auto note = [&](const blocktest::DrawnTexts& texts) {
        for (size_t i = 0; i < texts.texts.size(); ++i)
            if (pCost->m_rect.PtInRect(texts.rects[i].CenterPoint()) && texts.texts[i].Find("年") > 0)
                strShown = texts.texts[i];
    };
    {
        blocktest::DrawnTexts texts;
        Paint();
        note(texts);
    }
    EXPECT_EQ(strShown, CString("2023年5月8日")) << "the newest bar";
    // The point over bar n in the price pane.
    auto over = [&](int n, int dy = 0) {
        const CRect& rc = pHis->m_charts[0]->m_rect;
        return CPoint(pHis->IndexToX(static_cast<short>(n)), (rc.top + rc.bottom) / 2 + dy);
    };
    auto click = [&](CPoint pt) {
        p.LButtonDown(pt);
        p.LButtonUp(pt);
    };
    const int nEnd = pHis->m_nEndVisible;
    struct Step
    {
        const char* pszName;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"a click on a bar", [&] { click(over(nEnd - 20)); }},
        {"a small move within the bar", [&] { p.MouseMove(over(nEnd - 20, 6)); }},
        {"a move to another bar", [&] { p.MouseMove(over(nEnd - 30)); }},
        {"Esc", [&] { p.KeyDown(VK_ESCAPE); }},
        {"a click without a move", [&] { click(over(nEnd - 40)); }},
        {"the pointer onto the tab strip", [&] {
             p.MouseMove(over(nEnd - 40));
             p.MouseMove(Centre(p.m_pTabBar->m_rect));
         }},
        {"Left", [&] { p.KeyDown(VK_LEFT); }},
        {"Left again", [&] { p.KeyDown(VK_LEFT); }},
        {"a zoom", [&] { p.KeyDown(VK_UP); }},
        {"a click after the zoom", [&] { click(over(pHis->m_nEndVisible - 5)); }},
        {"the 5-minute bars", [&] { p.OnKeyCode("96"); }},
        {"a click on a bar of the day before", [&] { click(over(pHis->FirstDrawnBar() + 2)); }},
    };
    std::set<short> bars;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszName);
        {
            blocktest::DrawnTexts texts;
            step.act();
            note(texts);
        }
        const short nBar = pHis->ReadoutBar();
        ASSERT_GE(nBar, 0);
        const int nDay = BarDayDate(pHis->m_nPeriod, pHis->m_pAdjBars[nBar].m_nDate, tables.m_nTradeDate);
        CString strDay;
        strDay.Format("%d年%d月%d日", nDay / 10000, nDay / 100 % 100, nDay % 100);
        EXPECT_EQ(strShown, strDay) << "the titles read bar " << nBar;
        bars.insert(nBar);
    }
    EXPECT_EQ(pHis->m_nPeriod, PERIOD_MIN5);
    EXPECT_GE(bars.size(), 7u) << "the steps read many bars";
    tables.m_nTradeDate = nTradeDate;
}

TEST_F(PicPageTest, KeysOfThePage)
{
    CPicBlock& p = Open(600000);
    // "+" walks the four tabs and wraps; each step is posted to the frame.
    for (int nExpected : {1, 2, 3, 0}) {
        ASSERT_TRUE(p.KeyDown(VK_ADD));
        EXPECT_EQ(p.m_nTab, nExpected);
        EXPECT_EQ(p.m_pTabBar->m_nCurTab, nExpected);
        EXPECT_EQ(pages.m_posted.back(), std::make_pair(WM_PAGE_VIEW_TAB, static_cast<WPARAM>(nExpected)));
    }
    // "/" walks the ranking panel's tabs 0-7.
    ASSERT_TRUE(p.KeyDown(VK_DIVIDE));
    EXPECT_EQ(p.m_nRankTab, 1);
    EXPECT_EQ(p.m_pRankPanel->m_nCurTab, 1);
    for (int i = 0; i < 7; ++i) p.KeyDown(VK_DIVIDE);
    EXPECT_EQ(p.m_nRankTab, 0);

    // Tab maximizes the K-line chart: only the chart and its bars remain.
    EXPECT_FALSE(p.KeyDown(VK_TAB) && p.m_bMaximized) << "not in the intraday mode";
    ASSERT_TRUE(p.OnKeyCode("05"));
    ASSERT_TRUE(p.KeyDown(VK_TAB));
    EXPECT_TRUE(p.m_bMaximized);
    EXPECT_EQ(p.GetChart()->m_rect, CRect(0, 20, 1000, 581));
    EXPECT_TRUE(p.m_pTabBar->m_bHide);
    EXPECT_TRUE(p.m_pSidePanel->m_bHide);
    // A tab switch does nothing while maximized.
    p.SetViewTab(3);
    EXPECT_EQ(p.m_nTab, 0);
    ASSERT_TRUE(p.KeyDown(VK_TAB));
    EXPECT_FALSE(p.m_bMaximized);
    EXPECT_FALSE(p.m_pTabBar->m_bHide);

    // The expanded side panel: Esc brings the normal state back.
    p.ExpandSidePanel();
    EXPECT_FALSE(GetPicPageFlags().m_bNormalLayout);
    EXPECT_EQ(p.m_nSidePanel, 0);
    EXPECT_TRUE(p.KeyDown('A')) << "other keys are taken while expanded";
    ASSERT_TRUE(p.KeyDown(VK_ESCAPE));
    EXPECT_TRUE(GetPicPageFlags().m_bNormalLayout);
    EXPECT_EQ(p.m_pSidePanel->m_rect, p.m_rcSidePanel);
    // The maximized ranking state: Esc leaves it.
    GetPicPageFlags().m_bRankMaximized = TRUE;
    ASSERT_TRUE(p.KeyDown(VK_ESCAPE));
    EXPECT_FALSE(GetPicPageFlags().m_bRankMaximized);
}

TEST_F(PicPageTest, TheExpandedTickDetailIsTheRestorationPageAndLeavesByItsWays)
{
    CPicBlock& p = Open(600000);
    GetLevel2Settings().m_nPankouWheelLines = 3;
    auto expand = [&]() -> CSBarBlock2* {
        p.ExpandSidePanel();
        Paint();
        return dynamic_cast<CSBarBlock2*>(p.m_pSidePanel);
    };
    auto expectNormal = [&](const char* pszHow) {
        EXPECT_TRUE(GetPicPageFlags().m_bNormalLayout) << pszHow;
        auto* pTicks = dynamic_cast<CSBarBlock2*>(p.m_pSidePanel);
        ASSERT_NE(pTicks, nullptr);
        EXPECT_EQ(pTicks->m_nMode, SBAR_MODE_TICK_LIST) << pszHow;
        EXPECT_EQ(GetLevel2Settings().m_bTickList, 1) << pszHow;
        EXPECT_EQ(pTicks->m_rect, p.m_rcSidePanel) << pszHow;
    };

    CSBarBlock2* pTicks = expand();
    ASSERT_NE(pTicks, nullptr);
    EXPECT_EQ(pTicks->m_nMode, SBAR_MODE_RESTORATION);
    EXPECT_EQ(GetLevel2Settings().m_bTickList, 0);
    EXPECT_FALSE(pTicks->m_bHide);
    EXPECT_EQ(pTicks->m_rect, p.m_rect) << "the page lies over the whole screen area";
    EXPECT_FALSE(pTicks->m_rcBack.IsRectEmpty());

    // Up and Down move the page by the wheel lines and keep it where it was
    // taken; back at the newest rows it follows new trades again.
    pTicks->m_scrollBar.SetRange(100, SBAR_PAGE_ROWS);
    pTicks->m_scrollBar.SetPos(100 - SBAR_PAGE_ROWS);
    ASSERT_TRUE(p.KeyDown(VK_UP));
    EXPECT_EQ(pTicks->m_scrollBar.GetPos(), 100 - SBAR_PAGE_ROWS - 3);
    EXPECT_TRUE(pTicks->m_bScrollHeld);
    ASSERT_TRUE(p.KeyDown(VK_DOWN));
    EXPECT_FALSE(pTicks->m_bScrollHeld);
    EXPECT_EQ(pTicks->m_scrollBar.GetPos(),
              std::max(pTicks->m_scrollBar.GetTotal() - pTicks->m_scrollBar.GetPage(), 0));

    // A double click on the scroll bar stays; anywhere else it leaves.
    p.LButtonDblClk(Centre(pTicks->m_rcScrollBar));
    EXPECT_FALSE(GetPicPageFlags().m_bNormalLayout);
    p.LButtonDblClk(CPoint(p.m_rect.left + 50, p.m_rect.bottom - 50));
    expectNormal("double click");

    // 返回 lights up under the mouse and leaves.
    pTicks = expand();
    ASSERT_NE(pTicks, nullptr);
    p.MouseMove(Centre(pTicks->m_rcBack));
    EXPECT_EQ(pTicks->m_bBackHover, 1);
    p.LButtonDown(Centre(pTicks->m_rcBack));
    expectNormal("返回");

    // And Esc.
    ASSERT_NE(expand(), nullptr);
    ASSERT_TRUE(p.KeyDown(VK_ESCAPE));
    expectNormal("Esc");
}

TEST_F(PicPageTest, TypedCodesAndPaging)
{
    CPicBlock& p = Open(600000);
    // 600001 (as the page's panels send it) switches the page in place;
    // 600000 and unknown codes are left to the view.
    ASSERT_TRUE(p.OnKeyCode("600001"));
    EXPECT_EQ(p.m_nStockId, 600001);
    EXPECT_EQ(p.GetChart()->m_nStockId, 600001);
    // A running replay is stopped for the switch and started again.
    pages.m_bReplay = TRUE;
    ASSERT_TRUE(p.OnKeyCode("600004"));
    EXPECT_EQ(pages.m_nReplayPauses, 1);
    EXPECT_TRUE(pages.m_bReplay);
    pages.m_bReplay = FALSE;
    ASSERT_TRUE(p.OnKeyCode("600001"));
    EXPECT_FALSE(p.OnKeyCode("600000"));
    EXPECT_FALSE(p.OnKeyCode("699999"));
    // A full seven-digit code is the view's: it opens a page of its own and
    // this one stays as it was on the way back.
    EXPECT_FALSE(p.OnKeyCode("0600004"));
    EXPECT_EQ(p.m_nStockId, 600001);
    ASSERT_TRUE(p.OnKeyCode("600004"));
    EXPECT_EQ(p.m_nStockId, 600004);

    // PageDown walks the page's sector and wraps at its end.
    p.m_groupSH.m_arStocks.clear();
    p.m_groupSH.m_strClass = "自定义板块";
    p.m_groupSH.m_nSortDir = 0;
    for (int nCode : {600000, 600001, 600004}) p.m_groupSH.InsertStock(GetDataTables().FindStock(nCode));
    ASSERT_TRUE(p.KeyDown(VK_NEXT));
    EXPECT_EQ(p.m_nStockId, 600000);
    ASSERT_TRUE(p.KeyDown(VK_PRIOR));
    EXPECT_EQ(p.m_nStockId, 600004);
    // Into the other market: the page is rebuilt in the five-level layout.
    p.m_groupSH.InsertStock(GetDataTables().FindStock(1000001));
    ASSERT_TRUE(p.KeyDown(VK_NEXT));
    EXPECT_EQ(p.m_nStockId, 1000001);
    EXPECT_EQ(p.m_pRankPanel, nullptr);
    EXPECT_FALSE(p.IsLevel2Layout());

    // PageUp on the Shanghai index is not the page's.
    CPicBlock& q = Open(1);
    EXPECT_FALSE(q.OnContextCommand(34000) && q.m_nStockId != 1);
    EXPECT_EQ(q.m_nStockId, 1);
}

TEST_F(PicPageTest, MouseDragLineRankFoldAndQuoteToggle)
{
    CPicBlock& p = Open(600000);
    // The drag line at the tab panel's left edge: 20 pixels right raise the
    // splitter offset by 10, written to the settings file.
    const int x = p.m_rcTabPanel.left;
    const int y = (p.m_rcTabPanel.top + p.m_rcTabPanel.bottom) / 2;
    ASSERT_TRUE(p.m_tracker.HitTest(CPoint(x, y)));
    p.LButtonDown(CPoint(x, y));
    p.MouseMove(CPoint(x + 20, y));
    p.LButtonUp(CPoint(x + 20, y));
    EXPECT_EQ(pages.m_nOffset, 25);
    EXPECT_EQ(GetPrivateProfileInt("Settings", "defultopt", 0, "TVORK.ini"), 25u);
    EXPECT_EQ(p.m_rcTabPanel.left, x + 20) << "the right column moved by twice the offset change";

    // Folding the ranking panel lets the chart reach B - LH.
    ASSERT_TRUE(p.m_pRankPanel->m_bOpen);
    p.LButtonDown(Centre(p.m_pRankPanel->m_rcFoldSpot));
    EXPECT_FALSE(p.m_pRankPanel->m_bOpen);
    EXPECT_EQ(p.m_rcChart.bottom, 600 - 16);
    EXPECT_EQ(p.m_rcRank, CRect(0, 600 - 17, 1000 - 48 * 8 + 2 * 25, 600));
    p.LButtonDown(Centre(p.m_pRankPanel->m_rcFoldSpot));
    EXPECT_TRUE(p.m_pRankPanel->m_bOpen);

    // The quote-information toggle of the K-line bar maximizes the chart.
    ASSERT_TRUE(p.OnKeyCode("05"));
    Paint();
    ASSERT_FALSE(p.m_pChartBar->m_rcToggle.IsRectEmpty());
    p.LButtonUp(Centre(p.m_pChartBar->m_rcToggle));
    EXPECT_TRUE(p.m_bMaximized);
    EXPECT_TRUE(p.m_pChartBar->m_bQuoteInfoHidden);
    Paint();
    p.LButtonUp(Centre(p.m_pChartBar->m_rcToggle));
    EXPECT_FALSE(p.m_bMaximized);
    // Lit under the pointer, its normal face again once the pointer went on
    // to the chart.
    Paint();
    p.MouseMove(Centre(p.m_pChartBar->m_rcToggle));
    EXPECT_GE(p.m_pChartBar->m_nHover, 0);
    p.MouseMove(Centre(p.m_rcChart));
    EXPECT_EQ(p.m_pChartBar->m_nHover, -1);

    // A five-level user has no drag line.
    GetAppSession().m_bFree = TRUE;
    CPicBlock& q = Open(600000);
    q.LButtonDown(CPoint(q.m_rcTabPanel.left, y));
    q.LButtonUp(CPoint(q.m_rcTabPanel.left + 20, y));
    EXPECT_EQ(pages.m_nOffset, 25);
}

TEST_F(PicPageTest, RankPanoramaFillsTheViewUntilEsc)
{
    CWnd view;
    ASSERT_TRUE(view.Create(nullptr, 0, CRect(0, 0, 1000, 600), nullptr));
    host->m_pViewWnd = &view;
    CPicBlock& p = Open(600000);
    CL2RankBlock* pRank = p.m_pRankPanel;
    ASSERT_NE(pRank, nullptr);
    ASSERT_EQ(pRank->m_nCurTab, L2_TAB_QUEUE);
    // Below the view's top strip, where the title has its room.
    p.SetRect(0, 30, 1000, 600);
    {
        blocktest::DrawnTexts drawn;
        Paint();
        EXPECT_TRUE(drawn.Has("均线  成交量")) << "the title over the chart";
    }
    // The two spots at the top of the queue halves, 18 pixels left of each
    // half's right edge, five characters wide.
    const CRect spot = pRank->m_rcPanoramaSpots[1];
    EXPECT_EQ(spot.right, pRank->m_rect.right - 18);
    EXPECT_EQ(spot.Width(), 5 * 8);
    EXPECT_EQ(pRank->m_rcPanoramaSpots[0].right, pRank->m_rect.right / 2 - 18);
    p.MouseMove(Centre(spot));
    EXPECT_EQ(host->m_nCursor, L2_PANORAMA_CURSOR);
    p.LButtonDown(Centre(spot));
    EXPECT_TRUE(pRank->m_bPanorama);
    EXPECT_TRUE(GetRankPanorama());
    EXPECT_TRUE(GetPicPageFlags().m_bRankMaximized);
    EXPECT_EQ(pRank->m_rect, CRect(0, 0, 1000, 600)) << "the view's client area";
    {
        // The page's title does not paint over it.
        blocktest::DrawnTexts drawn;
        Paint();
        EXPECT_FALSE(drawn.Has("均线  成交量"));
    }
    EXPECT_EQ(host->Pixel(500, 5), RGB(0, 0, 0)) << "black over the page";
    // Presses are the panorama's; Esc gives the page back its layout.
    p.LButtonDown(Centre(spot));
    EXPECT_TRUE(pRank->m_bPanorama);
    ASSERT_TRUE(p.KeyDown(VK_ESCAPE));
    EXPECT_FALSE(pRank->m_bPanorama);
    EXPECT_FALSE(GetRankPanorama());
    EXPECT_FALSE(GetPicPageFlags().m_bRankMaximized);
    EXPECT_EQ(pRank->m_rect, p.m_rcRank);
    // Other tabs have no spots.
    pRank->SelectTab(1);
    pRank->SetRect(p.m_rcRank.left, p.m_rcRank.top, p.m_rcRank.right, p.m_rcRank.bottom);
    EXPECT_EQ(pRank->PanoramaSpotAt(Centre(spot)), -1);
    host->m_pViewWnd = nullptr;
}

TEST_F(PicPageTest, APageTakenBackKeepsItsTabSidePanelAndRankingState)
{
    CPicBlock& p = Open(600000);
    p.SetViewTab(3);
    p.KeyDown(VK_DIVIDE);
    CBlockBase* pTabPanel = p.m_pTabPanel;
    p.ExpandSidePanel();
    // Another screen resets the page-wide states; coming back restores them
    // from this page.
    p.RemoveData();
    GetPicPageFlags() = PicPageFlags();
    p.ReturnFromHistory();
    p.SetRect(0, 0, 1000, 600);
    p.AddData();
    EXPECT_FALSE(GetPicPageFlags().m_bNormalLayout) << "the side panel is still expanded";
    EXPECT_FALSE(GetPicPageFlags().m_bRankMaximized);
    EXPECT_EQ(p.m_nTab, 3);
    EXPECT_EQ(p.m_pTabPanel, pTabPanel);
    EXPECT_EQ(p.m_nRankTab, 1);
    EXPECT_EQ(p.m_pRankPanel->m_nCurTab, 1);
    ASSERT_TRUE(p.KeyDown(VK_ESCAPE));
    EXPECT_TRUE(GetPicPageFlags().m_bNormalLayout);
    // The K-line page's chart reads the sub-charts kept.
    ASSERT_TRUE(p.OnKeyCode("05"));
    auto* pHis = dynamic_cast<CHisPic*>(p.GetChart());
    ASSERT_NE(pHis, nullptr);
    p.m_bDefaultCharts = TRUE;
    p.ReturnFromHistory();
    EXPECT_FALSE(p.m_bDefaultCharts);
    EXPECT_FALSE(pHis->m_charts.empty());
}

// The sub-chart button lit on the intraday chart's bar and the pane under it
// agree after F5, F5: the chart built anew shows the lit button's pane.
TEST_F(PicPageTest, TheLitSubChartButtonAndItsPaneAgreeAfterF5F5)
{
    const struct
    {
        int nButton;
        short nLayout;
    } cases[] = {{3, 10}, {2, 1}, {1, 2}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nButton);
        CPicBlock& p = Open(600000);
        ASSERT_FALSE(p.m_paneBar.m_rect.IsRectEmpty()) << "the Level-2 page shows the bar";
        CBarButtonItem* pButton = p.m_paneBar.m_buttons[static_cast<size_t>(c.nButton)];
        pages.m_commands.clear();
        p.LButtonUp(Centre(pButton->rect));
        ASSERT_EQ(pages.m_commands.size(), 1u);
        // The frame hands the button's command to the chart.
        p.GetChart()->OnContextCommand(pages.m_commands[0]);
        ASSERT_EQ(dynamic_cast<CMinuteChartBlock*>(p.GetChart())->m_nLayoutMode, c.nLayout);
        ASSERT_TRUE(p.OnKeyCode("05"));
        ASSERT_TRUE(p.OnKeyCode("05"));
        auto* pChart = dynamic_cast<CMinuteChartBlock*>(p.GetChart());
        ASSERT_NE(pChart, nullptr);
        Paint();
        EXPECT_TRUE(pButton->current);
        EXPECT_EQ(pChart->m_nLayoutMode, c.nLayout) << "the lit button's pane";
    }
}

int FindItem(CMenuEx& menu, const CString& strText)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (menu.GetItem(i) && menu.GetItem(i)->m_strText == strText) return menu.GetItem(i)->m_nID;
    return 0;
}

// The id of the item with the text in the menu or any of its submenus.
int FindItemIn(CMenuEx& menu, const CString& strText)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const CMenuExItem* pItem = menu.GetItem(i);
        if (!pItem) continue;
        if (pItem->m_strText == strText) return pItem->m_nID;
        if (pItem->m_pSubMenu)
            if (const int nId = FindItemIn(*pItem->m_pSubMenu, strText)) return nId;
    }
    return 0;
}

TEST_F(PicPageTest, ContextMenuAndSectorCommands)
{
    // Fifty user sectors: the submenu keeps the first 47 (ids 34052-34098).
    CreateGroupClass("自定义板块");
    for (int i = 0; i < 50; ++i) {
        CString strName;
        strName.Format("S%02d", i);
        CreateGroupFile("自定义板块", strName);
    }
    CreateGroupFile("自定义板块", "自选股");
    CPicBlock& p = Open(600000);
    CMenuEx menu;
    menu.CreatePopupMenu();
    p.AppendContextMenu(&menu, CPoint(100, 100));
    EXPECT_EQ(menu.GetItem(0)->m_nID, 34000);
    EXPECT_EQ(menu.GetItem(0)->m_strText, "上一股票");
    EXPECT_EQ(menu.GetItem(1)->m_nID, 34001);
    EXPECT_EQ(FindItem(menu, "技术分析\tF5"), 34002);
    EXPECT_EQ(FindItem(menu, "个股资料\tF10"), 32826);
    EXPECT_EQ(FindItem(menu, "成交明细\tF1"), 34004);
    EXPECT_EQ(FindItem(menu, "分价表\tF2"), 34005);
    const int nCount = menu.GetMenuItemCount();
    EXPECT_EQ(menu.GetItem(nCount - 1)->m_nID, 34007);
    EXPECT_EQ(menu.GetItem(nCount - 1)->m_strText, "编辑板块...");
    const CMenuExItem* pPopup = menu.GetItem(nCount - 2);
    ASSERT_TRUE(pPopup && pPopup->m_pSubMenu);
    EXPECT_EQ(pPopup->m_strText, "加入自选股");
    CMenuEx* pSectors = pPopup->m_pSubMenu;
    EXPECT_EQ(pSectors->GetMenuItemCount(), 47);
    EXPECT_EQ(pSectors->GetItem(46)->m_nID, 34098);
    for (int i = 0; i < pSectors->GetMenuItemCount(); ++i) EXPECT_LT(pSectors->GetItem(i)->m_nID, 34099);

    // A submenu id adds the stock to that sector and says so.
    testsupport::MessageBoxRecorder boxes;
    const UINT nId = static_cast<UINT>(pSectors->GetItem(3)->m_nID);
    const CString strName = pSectors->GetItem(3)->m_strText;
    ASSERT_TRUE(p.OnContextCommand(nId));
    EXPECT_TRUE(IsStockInGroup("自定义板块", strName, 600000));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "添加股票[600000]浦发银行到" + strName + "成功！");
    EXPECT_FALSE(p.OnContextCommand(34099));
    // 34006 and Ctrl+Z add to 自选股 without a message.
    pages.m_bCtrl = TRUE;
    ASSERT_TRUE(p.KeyDown('Z'));
    pages.m_bCtrl = FALSE;
    EXPECT_TRUE(IsStockInGroup("自定义板块", "自选股", 600000));
    EXPECT_EQ(boxes.Texts().size(), 1u);

    // F5 of the menu switches the mode; the K-line menu has no 分价表.
    ASSERT_TRUE(p.OnContextCommand(34002));
    EXPECT_EQ(p.m_nChartMode, 1);
    CMenuEx kmenu;
    kmenu.CreatePopupMenu();
    p.AppendContextMenu(&kmenu, CPoint(100, 100));
    EXPECT_EQ(FindItem(kmenu, "即时分析\tF5"), 34002);
    EXPECT_EQ(FindItem(kmenu, "分价表\tF2"), 0);

    // "01" opens the price-history table of the K-line chart as screen 15.
    ASSERT_TRUE(p.OnKeyCode("01"));
    ASSERT_FALSE(host->m_screens.empty());
    EXPECT_EQ(host->m_screens.back(), 15);
    ASSERT_TRUE(p.OnKeyCode("10"));
    EXPECT_EQ(host->m_screens.back(), SCREEN_F10);
    EXPECT_EQ(host->m_shown.back()->m_nStockId, 600000);
}

// With no user sector yet a "加入自选股" submenu would open empty and hold
// the keyboard, and a greyed one left the user without a word: the item
// tells him how to make a sector, and opens the sectors once one exists.
TEST_F(PicPageTest, AddToSectorWithoutASectorSaysHowToMakeOne)
{
    struct Case
    {
        const char* pszWhat;
        bool bClass;
        const char* pszSector;  // nullptr: none
    };
    const Case cases[] = {
        {"no sector folder", false, nullptr},
        {"an empty sector folder", true, nullptr},
        {"one sector", true, "自选股"},
    };
    CPicBlock& p = Open(600000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        if (c.bClass) CreateGroupClass("自定义板块");
        if (c.pszSector) CreateGroupFile("自定义板块", c.pszSector);
        CMenuEx menu;
        menu.CreatePopupMenu();
        p.AppendContextMenu(&menu, CPoint(100, 100));
        const int nItem = menu.GetMenuItemCount() - 2;
        const CMenuExItem* pItem = menu.GetItem(nItem);
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(pItem->m_strText, "加入自选股");
        EXPECT_EQ(menu.GetItemFlags(nItem) & MF_GRAYED, 0u);
        EXPECT_EQ(menu.GetItem(nItem + 1)->m_nID, 34007) << "编辑板块... stays";
        testsupport::MessageBoxRecorder boxes;
        if (c.pszSector) {
            ASSERT_NE(pItem->m_pSubMenu, nullptr);
            ASSERT_EQ(pItem->m_pSubMenu->GetMenuItemCount(), 1);
            EXPECT_TRUE(p.OnContextCommand(static_cast<UINT>(pItem->m_pSubMenu->GetItem(0)->m_nID)));
            EXPECT_TRUE(IsStockInGroup("自定义板块", c.pszSector, 600000));
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_NE(boxes.Texts()[0], NoUserSectorText());
            continue;
        }
        EXPECT_EQ(pItem->m_pSubMenu, nullptr) << "no submenu to hold the keyboard";
        EXPECT_TRUE(p.OnContextCommand(static_cast<UINT>(pItem->m_nID)));
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{NoUserSectorText()});
    }
}

// Adding the stock to a sector that cannot be written (full disk, read-only
// file) says so at once, by every way in: Ctrl+Z, the sector submenu and
// 编辑板块...; no success is reported and the file keeps its stocks.
TEST_F(PicPageTest, AddingToASectorThatCannotBeWrittenSaysSo)
{
    CreateGroupClass("自定义板块");
    CPicBlock& p = Open(600000);
    struct Way
    {
        const char* pszName;
        std::function<void()> add;
    };
    const std::vector<Way> ways = {
        {"Ctrl+Z",
         [&] {
             pages.m_bCtrl = TRUE;
             p.KeyDown('Z');
             pages.m_bCtrl = FALSE;
         }},
        {"sector submenu",
         [&] {
             CMenuEx menu;
             menu.CreatePopupMenu();
             p.AppendContextMenu(&menu, CPoint(100, 100));
             const UINT nId = static_cast<UINT>(FindItemIn(menu, "自选股"));
             ASSERT_NE(nId, 0u);
             p.OnContextCommand(nId);
         }},
        {"edit sector",
         [&] {
             host->m_selectGroups = [](int, int, std::vector<SelectedGroupItem>& items) {
                 SelectedGroupItem item;
                 item.m_strClass = "自定义板块";
                 item.m_strGroup = "自选股";
                 items.push_back(item);
                 return TRUE;
             };
             p.OnContextCommand(34007);
             host->m_selectGroups = nullptr;
         }},
    };
    for (const Way& way : ways) {
        for (WriteFault fault : AllWriteFaults()) {
            SCOPED_TRACE(std::string(way.pszName) + ", " + WriteFaultName(fault));
            std::vector<CGoods*> held = {GetDataTables().FindStock(600004)};
            ASSERT_TRUE(WriteGroupStocks("自定义板块", "自选股", held));
            testsupport::MessageBoxRecorder boxes;
            {
                ScopedWriteFault failing(fault, Real(testsupport::U8(CString("自定义板块/自选股.BLK"))));
                way.add();
            }
            EXPECT_EQ(boxes.Texts(), std::vector<CString>{"保存板块文件出错，操作失败！"});
            EXPECT_FALSE(IsStockInGroup("自定义板块", "自选股", 600000));
            EXPECT_TRUE(IsStockInGroup("自定义板块", "自选股", 600004));
        }
    }
}

// -- the tab bar

TEST_F(PicPageTest, TabBarCaptionsClicksAndTips)
{
    CPicTabBlock bar;
    bar.SetRect(0, 500, 200, 520);
    // Before the first draw no tab has a rectangle: a click selects nothing.
    bar.LButtonUp(CPoint(10, 510));
    EXPECT_TRUE(pages.m_posted.empty());
    CDC* pDC = host->GetDC();
    bar.Draw(pDC, TRUE);
    EXPECT_EQ(bar.m_nTabCount, 4);
    EXPECT_EQ(bar.m_tabs[1]->caption, "日线");
    EXPECT_TRUE(bar.m_tabs[4]->rect.IsRectEmpty());
    bar.SetFiveTabs(TRUE);
    bar.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    EXPECT_EQ(bar.m_nTabCount, 5);
    EXPECT_EQ(bar.m_tabs[1]->caption, "分时");
    // Width 200 / 5 + 1 = 41 per tab; the last ends at the bar's right - 1.
    EXPECT_EQ(bar.m_tabs[0]->rect, CRect(0, 500, 41, 520));
    EXPECT_EQ(bar.m_tabs[4]->rect.right, 199);
    // The current tab is filled dark grey, the others black.
    EXPECT_EQ(host->Pixel(3, 517), RGB(17, 17, 17));
    EXPECT_EQ(host->Pixel(bar.m_tabs[2]->rect.left + 3, 517), RGB(0, 0, 0));

    bar.LButtonUp(CPoint(100, 510));
    ASSERT_EQ(pages.m_posted.size(), 1u);
    EXPECT_EQ(pages.m_posted[0], std::make_pair(WM_PAGE_VIEW_TAB, static_cast<WPARAM>(2)));
    EXPECT_EQ(bar.m_nCurTab, 2);
    bar.LButtonUp(CPoint(100, 510));
    EXPECT_EQ(pages.m_posted.size(), 2u) << "the current tab again posts again";
    bar.LButtonDblClk(CPoint(199, 510));
    EXPECT_EQ(pages.m_posted.back().second, 4u);

    std::vector<CString> tips;
    EXPECT_TRUE(bar.GetTipLines(50, 510, &tips));
    EXPECT_EQ(tips, std::vector<CString>{"即时走势"});
    EXPECT_FALSE(bar.GetTipLines(250, 510, &tips));

    // 大势 selected by the chart is delivered before SelectTrendTab returns.
    CPicBlock& p = Open(600000);
    p.m_pTabBar->SelectTrendTab();
    EXPECT_EQ(p.m_nTab, 2);
    EXPECT_EQ(pages.m_sent.size(), 1u);
}

// -- the button bars

TEST_F(PicPageTest, ButtonBarsPostTheirKindsMessages)
{
    CDC* pDC = host->GetDC();
    CButtonBarBlock side(BAR_KIND_SIDE_PANEL);
    side.SetKind(BAR_KIND_SIDE_PANEL);
    side.SetRect(0, 0, 250, 24);
    side.Draw(pDC, TRUE);
    EXPECT_TRUE(side.m_buttons[0]->current);
    side.LButtonUp(Centre(side.m_buttons[2]->rect));
    side.LButtonUp(Centre(side.m_buttons[4]->rect));
    ASSERT_EQ(pages.m_posted.size(), 2u);
    EXPECT_EQ(pages.m_posted[0], std::make_pair(WM_PAGE_SIDE_PANEL, static_cast<WPARAM>(2)));
    EXPECT_EQ(pages.m_posted[1], std::make_pair(WM_PAGE_SIDE_PANEL, static_cast<WPARAM>(4)));
    EXPECT_TRUE(side.m_buttons[4]->current);
    EXPECT_FALSE(side.m_buttons[2]->current);
    EXPECT_FALSE(side.m_buttons[0]->current);
    EXPECT_EQ(side.m_nCurPanel, 4);
    std::vector<CString> tips;
    EXPECT_FALSE(side.GetTipLines(Centre(side.m_buttons[4]->rect).x, 10, &tips)) << "异动 has no tip";
    EXPECT_TRUE(side.GetTipLines(Centre(side.m_buttons[3]->rect).x, 10, &tips));
    EXPECT_EQ(tips.back(), "大额委托单成交明细");

    CButtonBarBlock panes;
    panes.SetRect(0, 30, 500, 56);
    panes.Draw(pDC, TRUE);
    for (int i = 0; i < 5; ++i) panes.LButtonUp(Centre(panes.m_buttons[static_cast<size_t>(i)]->rect));
    EXPECT_EQ(pages.m_commands, (std::vector<UINT>{34121, 34123, 34122, 34125, 34132}));

    CButtonBarBlock chart(BAR_KIND_CHART_FUNC);
    chart.SetKind(BAR_KIND_CHART_FUNC);
    chart.SetRect(0, 60, 600, 80);
    chart.m_rcLimit = CRect(0, 60, 350, 80);
    chart.Draw(pDC, TRUE);
    // Buttons past the limit's right edge are left out.
    EXPECT_FALSE(chart.m_buttons[1]->rect.IsRectEmpty());
    EXPECT_TRUE(chart.m_buttons[4]->rect.IsRectEmpty()) << "never drawn: keeps the construction rectangle";
    chart.LButtonUp(Centre(chart.m_buttons[1]->rect));
    EXPECT_EQ(pages.m_posted.back(), std::make_pair(WM_PAGE_CHART_BUTTON, static_cast<WPARAM>(1)));
    EXPECT_TRUE(chart.GetTipLines(Centre(chart.m_rcToggle).x, Centre(chart.m_rcToggle).y, &tips));
    EXPECT_EQ(tips.back(), "隐藏行情信息");

    // A narrow market bar draws only the buttons that fit.
    CButtonBarBlock market(BAR_KIND_MARKET);
    market.SetKind(BAR_KIND_MARKET);
    market.SetRect(0, 90, 200, 110);
    market.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    EXPECT_EQ(market.m_buttons[0]->rect, CRect(36, 90, 95, 110));
    const auto nDrawn = std::count_if(market.m_buttons.begin(), market.m_buttons.end(),
                                      [&](const CBarButtonItem* b) { return !b->rect.IsRectEmpty(); });
    EXPECT_EQ(nDrawn, 2);
    market.LButtonUp(Centre(market.m_buttons[1]->rect));
    EXPECT_EQ(host->m_codes.back(), "沪Ｂ股");
    EXPECT_EQ(market.m_nCurMarket, 1);
}

// Indicators of the default quick buttons in the formula list, so an
// indicator bar has buttons.
void AddQuickButtonIndicators()
{
    CFormulaList& formulas = GetDataTables().GetFormulas();
    for (const char* name : {"KDJ", "MACD", "MA", "BOLL"}) {
        if (formulas.FindFormula(name)) continue;
        auto* pDef = new CIndicatorDef;
        pDef->m_strName = name;
        pDef->AddLine(name, "CLOSE");
        if (formulas.AddFormula(pDef) < 0) delete pDef;
    }
}

TEST_F(PicPageTest, AddButtonRebuildsTheIndicatorsFromTheCatalogue)
{
    AddQuickButtonIndicators();
    CDC* pDC = host->GetDC();
    CButtonBarBlock bar(BAR_KIND_INDICATOR);
    bar.SetKind(BAR_KIND_INDICATOR);
    bar.SetRect(0, 0, 600, 22);
    bar.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    const std::vector<CString> before = bar.Captions();
    ASSERT_FALSE(bar.m_rcAdd.IsRectEmpty());
    // Cancelled: the buttons stay.
    SetDialogShownHook([](CDialog* pDlg) { pDlg->EndDialog(IDCANCEL); });
    bar.LButtonUp(Centre(bar.m_rcAdd));
    EXPECT_EQ(bar.Captions(), before);
    // "确定" with the catalogue's ticks: one button per ticked indicator.
    SetDialogShownHook([](CDialog* pDlg) {
        auto* pTargets = dynamic_cast<CSelectTargetDlg*>(pDlg);
        ASSERT_NE(pTargets, nullptr);
        for (F9TagItem& t : pTargets->m_block.m_tagItems) t.m_nChosen = t.m_strName == "KDJ" || t.m_strName == "MACD";
        pTargets->m_block.m_bTargetsChosen = TRUE;
        pDlg->EndDialog(IDCANCEL);
    });
    bar.LButtonUp(Centre(bar.m_rcAdd));
    SetDialogShownHook(nullptr);
    std::vector<CString> names = bar.Captions();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<CString>{"KDJ", "MACD"}));
}

// An indicator renamed as 修改 renames it (out of the formula list and in
// again by its new name): the indicator bar's button reads the new name, its
// click runs it, every button's tip is still its own indicator's, and the
// bar's file names it. With that file read-only the rename is told and the
// bar, the list and the file keep the old name.
TEST_F(PicPageTest, TheIndicatorBarFollowsARenameOrKeepsTheOldName)
{
    AddQuickButtonIndicators();
    CFormulaList& formulas = GetDataTables().GetFormulas();
    for (int i = 0; i < formulas.GetCount(); ++i) formulas.GetAt(i)->m_strDesc = formulas.GetAt(i)->m_strName + "说明";
    CreateDirectory(".\\Group");
    const std::string file = "BOLL\r\nKDJ\r\nMACD\r\nMA\r\n";
    ASSERT_TRUE(SaveFileAtomically(".\\Group\\DefaultZB.txt", file));
    CButtonBarBlock bar(BAR_KIND_INDICATOR);
    bar.SetKind(BAR_KIND_INDICATOR);
    bar.SetRect(0, 0, 600, 22);
    const struct
    {
        const char* pszOld;
        const char* pszNew;
        BOOL bReadOnly;
        std::vector<CString> captions;  // after
    } cases[] = {
        {"MACD", "MACD2", TRUE, {"BOLL", "KDJ", "MA", "MACD"}},
        {"MACD", "MACD2", FALSE, {"BOLL", "KDJ", "MA", "MACD2"}},
        // A name that moves the indicator to the head of the list.
        {"MACD2", "AMACD", FALSE, {"BOLL", "KDJ", "MA", "AMACD"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszNew + std::string(c.bReadOnly ? " read-only" : ""));
        std::string before;
        ASSERT_TRUE(ReadWholeFile(".\\Group\\DefaultZB.txt", before));
        testsupport::MessageBoxRecorder boxes;
        auto fresh = std::make_unique<CIndicatorDef>();
        fresh->CopyFrom(*formulas.FindFormula(c.pszOld));
        fresh->m_strName = c.pszNew;
        fresh->m_strDesc = fresh->m_strName + "说明";
        {
            std::unique_ptr<ScopedWriteFault> readOnly;
            if (c.bReadOnly) readOnly = std::make_unique<ScopedWriteFault>(WriteFault::ReadOnlyFile, Real("Group/DefaultZB.txt"));
            EXPECT_EQ(ModifyFormula(formulas, c.pszOld, fresh, &CHisPic::RenameIndicator) != nullptr, !c.bReadOnly);
        }
        EXPECT_EQ(boxes.Texts(), c.bReadOnly ? std::vector<CString>{"保存设置出错，操作失败！"} : std::vector<CString>{});
        const char* pszNow = c.bReadOnly ? c.pszOld : c.pszNew;
        EXPECT_NE(formulas.FindFormula(pszNow), nullptr);
        EXPECT_EQ(formulas.FindFormula(c.bReadOnly ? c.pszNew : c.pszOld), nullptr);
        EXPECT_EQ(bar.Captions(), c.captions);
        std::string after;
        ASSERT_TRUE(ReadWholeFile(".\\Group\\DefaultZB.txt", after));
        if (c.bReadOnly) {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_NE(after.find(std::string("\r\n") + c.pszNew + "\r\n"), std::string::npos) << after;
        }
        // Each button runs and describes its own indicator.
        CDC* pDC = host->GetDC();
        bar.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        for (const CBarButtonItem* p : bar.m_buttons) {
            SCOPED_TRACE(p->caption.GetString());
            ASSERT_FALSE(p->rect.IsRectEmpty());
            std::vector<CString> tips;
            ASSERT_TRUE(bar.GetTipLines(Centre(p->rect).x, Centre(p->rect).y, &tips));
            EXPECT_EQ(tips, std::vector<CString>{p->caption + "说明"});
            bar.LButtonUp(Centre(p->rect));
            ASSERT_FALSE(host->m_codes.empty());
            EXPECT_EQ(host->m_codes.back(), p->caption);
        }
    }
}

// A rename reaches everything else that names the indicator: the list
// columns of every column file (the quote lists' and the DDE list's), the
// saved screening conditions and the lines of the indicators that read its
// lines ("MYA#A1"), which go on computing; a caption "MYAB-X" of another
// indicator stays. When any of those files cannot be written, or a renamed
// column caption would not fit, the rename is told and made nowhere.
TEST_F(PicPageTest, ARenameReachesTheListColumnsTheConditionsAndTheReaders)
{
    CFormulaList& formulas = GetDataTables().GetFormulas();
    auto add = [&](const char* pszName, std::vector<std::pair<const char*, const char*>> lines) {
        auto* p = new CIndicatorDef;
        p->m_strName = pszName;
        for (const auto& [name, expr] : lines) p->AddLine(name, expr);
        ASSERT_GE(formulas.AddFormula(p), 0);
    };
    add("MYA", {{"A1", "MA(CLOSE,5)"}, {"A2", "MA(CLOSE,10)"}});
    add("MYB", {{"D", "MYA#A1-MYA#A2"}, {"E", "(MYA#A1+1)*2"}});
    add("MYAB", {{"X", "CLOSE"}});
    ASSERT_TRUE(formulas.SaveFormulas());
    auto columns = [](std::vector<const char*> captions) {
        CGridFieldArray fields;
        BuildDefaultColumns(fields);
        for (const char* psz : captions) {
            auto* p = new CGridField;
            p->m_nFieldId = GRID_FIELD_INDICATOR;
            p->m_bIndicator = 1;
            p->SetCaption(psz);
            fields.push_back(p);
        }
        return fields;
    };
    const CString strList = GetAppFolder() + "User\\" + ListColumnFileName(1024);
    const CString strDde = GetAppFolder() + "User\\" + DdeColumnFileName(1280);
    CGridFieldArray listColumns = columns({"MYA-A1", "MYAB-X"}), ddeColumns = columns({"MYA-A2"});
    ASSERT_TRUE(SaveGridFieldFile(strList, listColumns));
    ASSERT_TRUE(SaveGridFieldFile(strDde, ddeColumns));
    ClearGridFields(listColumns);
    ClearGridFields(ddeColumns);
    CLineRangeCond cond;
    cond.m_strIndicator = "MYA";
    cond.m_strLine = "A1";
    cond.m_strLow = "1";
    cond.m_strHigh = "9";
    CCrossCond other;
    other.m_strIndicator = "KDJ";
    const CString strCond = GetConditionFilePath(COND_FOLDER_TECH, "区间");
    ASSERT_TRUE(WriteConditionFile(strCond, {&cond, &other}));
    auto captions = [](const CString& strPath) {
        CGridFieldArray fields;
        LoadGridFieldFile(strPath, fields);
        std::vector<CString> out;
        for (const CGridField* p : fields)
            if (p->m_bIndicator) out.push_back(p->GetCaption());
        ClearGridFields(fields);
        return out;
    };
    auto conditionNames = [&] {
        ConditionList read;
        ReadConditionFile(strCond, COND_FOLDER_TECH, read);
        std::vector<CString> out;
        for (const auto& c : read) out.push_back(*c->IndicatorName());
        return out;
    };
    auto rename = [&](const char* pszOld, const char* pszNew) {
        auto fresh = std::make_unique<CIndicatorDef>();
        fresh->CopyFrom(*formulas.FindFormula(pszOld));
        fresh->m_strName = pszNew;
        return ModifyFormula(formulas, pszOld, fresh, &CHisPic::RenameIndicator) != nullptr;
    };
    const std::string fileBefore = testsupport::ReadFileBytes(Real("TVORK.ind"));

    // Refused: the condition file may not be written, or a caption would
    // run past its 19 bytes. Nothing changed anywhere.
    struct Refusal
    {
        const char* pszNew;
        bool bReadOnly;
        const char* pszTold;
    } refusals[] = {
        {"MYZ", true, "保存设置出错，操作失败！"},
        {"MYZZZZZZZZZZZZZZZZ", false, "新的指标名称太长:栏目“MYZZZZZZZZZZZZZZZZ-A1”超过了19个字符(一个汉字占两个),改名未保存!"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.pszNew);
        testsupport::MessageBoxRecorder boxes;
        {
            std::unique_ptr<ScopedWriteFault> readOnly;
            if (r.bReadOnly)
                readOnly = std::make_unique<ScopedWriteFault>(WriteFault::ReadOnlyFile, ToRealPath(strCond));
            EXPECT_FALSE(rename("MYA", r.pszNew));
        }
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{r.pszTold});
        EXPECT_NE(formulas.FindFormula("MYA"), nullptr);
        EXPECT_EQ(formulas.FindFormula("MYB")->FindLine("D")->m_strExpr, CString("MYA#A1-MYA#A2"));
        EXPECT_EQ(captions(strList), (std::vector<CString>{"MYA-A1", "MYAB-X"}));
        EXPECT_EQ(captions(strDde), std::vector<CString>{"MYA-A2"});
        EXPECT_EQ(conditionNames(), (std::vector<CString>{"MYA", "KDJ"}));
        EXPECT_EQ(testsupport::ReadFileBytes(Real("TVORK.ind")), fileBefore);
    }

    testsupport::MessageBoxRecorder boxes;
    ASSERT_TRUE(rename("MYA", "MYZ"));
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(captions(strList), (std::vector<CString>{"MYZ-A1", "MYAB-X"}));
    EXPECT_EQ(captions(strDde), std::vector<CString>{"MYZ-A2"});
    EXPECT_EQ(conditionNames(), (std::vector<CString>{"MYZ", "KDJ"}));
    EXPECT_EQ(formulas.FindFormula("MYB")->FindLine("D")->m_strExpr, CString("MYZ#A1-MYZ#A2"));
    EXPECT_EQ(formulas.FindFormula("MYB")->FindLine("E")->m_strExpr, CString("(MYZ#A1+1)*2"));
    // The reader still computes, from the file too.
    formulas.ClearFormulas();
    formulas.LoadFormulas();
    const CIndicatorDef* pReader = formulas.FindFormula("MYB");
    ASSERT_NE(pReader, nullptr);
    EXPECT_EQ(pReader->FindLine("D")->m_strExpr, CString("MYZ#A1-MYZ#A2"));
    std::vector<FormulaBar> bars(30);
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i].date = 20240101 + static_cast<int>(i);
        bars[i].open = bars[i].high = bars[i].low = bars[i].close = 10.0f + static_cast<float>(i);
        bars[i].volume = 100;
    }
    // Evaluated as the program's host finds other indicators: in the list.
    struct ListHost : CFormulaHost
    {
        const CIndicatorDef* FindFormula(const CString& strName) override
        {
            return GetDataTables().GetFormulas().FindFormula(strName);
        }
    } host;
    SetFormulaHost(&host);
    double dValue = 0;
    EXPECT_TRUE(CalcIndicatorLineValue(*pReader, 600000, bars.data(), static_cast<int>(bars.size()), "D", 0, dValue));
    SetFormulaHost(nullptr);
    EXPECT_NEAR(dValue, 37.0 - 34.5, 1e-4);
}

// The bars' arrows, add button and quote-information toggle are pictures:
// a light glyph on a framed face, lit while the pointer is over it, the
// toggle's bar on the side the quote information goes to.
TEST_F(PicPageTest, BarArrowAddAndTogglePicturesAreDrawn)
{
    AddQuickButtonIndicators();
    CButtonBarBlock bar(BAR_KIND_INDICATOR);
    bar.SetKind(BAR_KIND_INDICATOR);
    bar.SetRect(0, 0, 600, 22);
    CButtonBarBlock chart(BAR_KIND_CHART_FUNC);
    chart.SetKind(BAR_KIND_CHART_FUNC);
    chart.SetRect(0, 40, 600, 62);
    CDC* pDC = host->GetDC();
    bar.Draw(pDC, TRUE);
    chart.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    const QImage& img = host->Image();
    auto light = [&](int x, int y) {
        const QColor c = img.pixelColor(x, y);
        return c.red() > 150 && c.green() > 150 && c.blue() > 150;
    };
    // The leftmost and rightmost light pixel of a picture's row.
    auto lightSpan = [&](const CRect& rc, int dy) {
        int nFirst = -1, nLast = -1;
        for (int x = rc.left; x < rc.right; ++x)
            if (light(x, rc.top + dy)) {
                if (nFirst < 0) nFirst = x - rc.left;
                nLast = x - rc.left;
            }
        return std::make_pair(nFirst, nLast);
    };
    auto column = [&](const CRect& rc, int dx) {
        int n = 0;
        for (int y = rc.top + 3; y < rc.bottom - 3; ++y) n += light(rc.left + dx, y);
        return n;
    };
    ASSERT_EQ(bar.m_rcPrev, CRect(2, 3, 17, 22));
    // "<": the point of the arrow at the middle row lies left of its arms.
    const auto prevMiddle = lightSpan(bar.m_rcPrev, 9), prevArm = lightSpan(bar.m_rcPrev, 6);
    ASSERT_GE(prevMiddle.first, 0) << "no back arrow";
    ASSERT_GE(prevArm.first, 0);
    EXPECT_LT(prevMiddle.first, prevArm.first);
    // ">": the point right of its arms.
    const auto nextMiddle = lightSpan(bar.m_rcNext, 9), nextArm = lightSpan(bar.m_rcNext, 6);
    ASSERT_GE(nextMiddle.second, 0) << "no forward arrow";
    EXPECT_GT(nextMiddle.second, nextArm.second);
    // "+": light across the middle row and down the middle column, dark in
    // the corners of the cross.
    const CRect& rcAdd = bar.m_rcAdd;
    EXPECT_GE(lightSpan(rcAdd, 9).second - lightSpan(rcAdd, 9).first, 7) << "the plus's bar";
    EXPECT_GE(column(rcAdd, 9), 7) << "the plus's stem";
    EXPECT_FALSE(light(rcAdd.left + 5, rcAdd.top + 5));
    // The faces' frames: grey, then lit under the pointer.
    const QColor grey(0x7A, 0x7A, 0x7A), lit(0xF6, 0x93, 0x00);
    EXPECT_EQ(img.pixelColor(bar.m_rcPrev.left, bar.m_rcPrev.top + 9), grey);
    bar.MouseMove(Centre(bar.m_rcPrev));
    EXPECT_EQ(host->Image().pixelColor(bar.m_rcPrev.left, bar.m_rcPrev.top + 9), lit);
    EXPECT_EQ(host->Image().pixelColor(bar.m_rcNext.left, bar.m_rcNext.top + 9), grey);
    bar.MouseMove(CPoint(300, 300));
    EXPECT_EQ(host->Image().pixelColor(bar.m_rcPrev.left, bar.m_rcPrev.top + 9), grey);

    // The toggle: while the quote information shows, an arrow pointing right
    // at a bar on the right; hidden, the bar is on the left.
    const CRect rcToggle = chart.m_rcToggle;
    ASSERT_EQ(rcToggle, CRect(582, 43, 600, 62));
    EXPECT_GE(column(rcToggle, 14), 8) << "the bar at the right";
    EXPECT_LE(column(rcToggle, 4), 2);
    chart.m_bQuoteInfoHidden = TRUE;
    pDC = host->GetDC();
    chart.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    EXPECT_GE(column(rcToggle, 4), 8) << "the bar at the left";
    EXPECT_LE(column(rcToggle, 14), 2);
}

// The chart-function buttons on the page's usual layouts: 脑电波, 心电图,
// 大单动向 and 涨跌动因 put their indicator on the last sub-chart, which
// becomes the selected one, and leave the others alone; 生命线 puts the life
// line on the price pane.
TEST_F(PicPageTest, ChartButtonsShowTheirIndicatorsOnEveryLayout)
{
    // The indicators built into the program, as the application holds them.
    GetDataTables().GetFormulas().AddBuiltinFormulas();
    CPicBlock& p = Open(600000, 1);
    auto* pHis = dynamic_cast<CHisPic*>(p.GetChart());
    ASSERT_NE(pHis, nullptr);
    auto names = [&] {
        std::vector<CString> v;
        for (CTechPic* pPane : pHis->m_charts) v.push_back(pPane->m_strIndicator);
        return v;
    };
    struct Button
    {
        short nCode;
        const char* pszIndicator;
    };
    const Button buttons[] = {{1, "NDB"}, {2, "XDT"}, {3, "DDX"}, {4, "DDY"}};
    for (int nCharts : {2, 3, 4, 6}) {
        for (const Button& b : buttons) {
            SCOPED_TRACE(testing::Message() << nCharts << " sub-charts, button " << b.nCode);
            p.OnContextCommand(static_cast<UINT>(34120 + nCharts));
            ASSERT_EQ(pHis->m_nChartNum, nCharts);
            // The last pane first shows something else.
            pHis->m_charts.back()->SetIndicator("KDJ", FALSE);
            const std::vector<CString> before = names();
            p.OnChartButton(b.nCode);
            const std::vector<CString> after = names();
            ASSERT_EQ(after.size(), before.size());
            EXPECT_EQ(after.back(), CString(b.pszIndicator));
            EXPECT_NE(pHis->m_charts.back()->m_pIndicator, nullptr);
            EXPECT_EQ(pHis->m_pMenuChart, pHis->m_charts.back());
            for (size_t k = 0; k + 1 < after.size(); ++k) EXPECT_EQ(after[k], before[k]) << k;
        }
    }
    // 生命线 on the usual layout: the price pane, whatever it showed.
    p.OnContextCommand(34124);
    pHis->m_charts[0]->SetIndicator("MA", FALSE);
    p.OnChartButton(0);
    EXPECT_EQ(pHis->m_pMenuChart, pHis->m_charts[0]);
    EXPECT_EQ(pHis->m_charts[0]->m_strIndicator, CString("SMX"));
    Paint();
    ASSERT_NE(pHis->m_charts[0]->m_pIndicator, nullptr);
    EXPECT_EQ(pHis->m_charts[0]->m_pIndicator->m_bOverlay, KIND_LIFE);
    EXPECT_EQ(pHis->m_charts[0]->m_pIndicator->m_strDesc, CString("生命线"));
    // One sub-chart (a volume pane added to it by the settings): a second
    // pane with the button's indicator comes in, selected, and the volume
    // pane stays.
    p.OnContextCommand(34121);
    ASSERT_EQ(pHis->m_nChartNum, 1);
    p.OnChartButton(3);
    EXPECT_EQ(pHis->m_nChartNum, 2);
    const std::vector<CString> two = names();
    ASSERT_GE(two.size(), 3u);
    EXPECT_EQ(two[1], CString("DDX"));
    EXPECT_EQ(pHis->m_pMenuChart, pHis->m_charts[1]);
    EXPECT_NE(std::find(two.begin(), two.end(), CString("VOL")), two.end());
}

TEST_F(PicPageTest, ChartButtonsDriveTheKLineChart)
{
    CPicBlock& p = Open(600000, 1);
    auto* pHis = dynamic_cast<CHisPic*>(p.GetChart());
    ASSERT_NE(pHis, nullptr);
    // Codes 11-15 give the day-based periods through "08".
    const short kPeriods[5] = {1, 2, 3, 4, 5};
    for (short i = 0; i < 5; ++i) {
        p.OnChartButton(static_cast<short>(11 + i));
        EXPECT_EQ(pHis->m_nPeriod, kPeriods[i]) << 11 + i;
        EXPECT_FALSE(pHis->m_bMinuteListOpen);
    }
    p.OnChartButton(10);
    EXPECT_TRUE(pHis->m_bMinuteListOpen);
    EXPECT_EQ(pHis->m_nHotItem, 7);
    EXPECT_EQ(pHis->m_rcMinuteButton.left, p.m_rcChart.left);
    // One sub-chart: a second is added with the button's indicator.
    while (pHis->m_charts.size() > 1) {
        delete pHis->m_charts.back();
        pHis->m_charts.pop_back();
    }
    pHis->m_nChartNum = 1;
    p.OnChartButton(3);
    EXPECT_EQ(pHis->m_nChartNum, 2);
    EXPECT_GE(pHis->m_charts.size(), 2u);
}

}  // namespace
