// The replay bar on the stock page at the sizes the program lays it out (run
// on each screen size with the page layout test): maximised, in the restored
// geometry and inside a window manager's frame, for a ten-level and a
// five-level subscriber. The bar opens inside the view beside the intraday
// chart, over none of the figures it replays: the chart's plot, its axes'
// labels, the tick list, the 成交 tab's labels and the quote board.
#include <QApplication>

#include <functional>
#include <string>
#include <vector>

#include "BlockTestHost.h"
#include "LayoutFixture.h"
#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "charts/history/HisPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "data/TradingTime.h"
#include "level2/L2RankBlock.h"
#include "level2/tick/InOutVolBlock.h"
#include "level2/tick/SBarBlock2.h"
#include "net/AppSession.h"
#include "net/SecretSetting.h"
#include "pages/IndexTrendPage.h"
#include "pages/PicBlock.h"
#include "pages/PicTabBlock.h"
#include "platform/BackingImage.h"
#include "platform/CmdUI.h"

using namespace shelltest;

namespace {

class ScreenLayoutReplayBar : public LayoutFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMarketOnline());
        // A subscriber's own account: the shared guest account has no replay.
        GetAppSession().m_strUser = "trader";
    }
    // The bar lies in the view beside the page's intraday chart, over none
    // of its panes, none of the blocks beside and below it and no text the
    // view drew; the picture saved under the name.
    void ExpectBarClear(CPicBlock* pPage, const std::string& strPicture);
    // The same beside the K-line chart F5 shows during the replay: the bar in
    // the strip the page leaves at the chart's right, clear of its axes.
    void ExpectBarBesideKLine(CPicBlock* pPage, const std::string& strPicture);
    // The bar in the view's coordinates.
    CRect BarRect();
    // Paints the whole view into drawn, saves the picture under the name and
    // gives the bar.
    CRect PaintAndSave(blocktest::DrawnTexts& drawn, const std::string& strPicture);
    // The bar lies whole in the view and in the chart's area.
    void ExpectBarInside(const CRect& rcBar, const CRect& rcArea);
    // A floating bar covers none of the stock page's parts shown: its chart,
    // panels, tab and button bars, quote boards.
    void ExpectBarOverNoPart(const CRect& rcBar, CPicBlock* pPage);
};

std::string Where(const CRect& rc)
{
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + ".." + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

}  // namespace

void ScreenLayoutReplayBar::ExpectBarInside(const CRect& rcBar, const CRect& rcArea)
{
    CRect rcView;
    View()->GetClientRect(&rcView);
    CRect rcIn;
    rcIn.IntersectRect(rcBar, rcView);
    EXPECT_EQ(rcIn, rcBar) << "the bar leaves the view";
    rcIn.IntersectRect(rcBar, rcArea);
    EXPECT_EQ(rcIn, rcBar) << "the bar leaves the chart's area at " << Where(rcArea);
}

void ScreenLayoutReplayBar::ExpectBarOverNoPart(const CRect& rcBar, CPicBlock* pPage)
{
    std::vector<const CBlockBase*> parts = {pPage->GetChart(),    pPage->m_pSidePanel,    pPage->m_pTabPanel,
                                            pPage->m_pTabBar,     pPage->m_quote10.get(), pPage->m_quote5.get(),
                                            pPage->m_pRankPanel};
    // The button bars of the chart the page shows.
    if (pPage->m_nChartMode == 1) parts.insert(parts.end(), {pPage->m_pIndicatorBar, pPage->m_pChartBar, pPage->m_pChartBar2});
    else parts.push_back(&pPage->m_paneBar);
    for (const CBlockBase* pBlock : parts) {
        if (!pBlock || pBlock->m_bHide || pBlock->m_rect.IsRectEmpty()) continue;
        CRect rcBoth;
        EXPECT_FALSE(rcBoth.IntersectRect(rcBar, pBlock->m_rect)) << "over a block at " << Where(pBlock->m_rect);
    }
}

CRect ScreenLayoutReplayBar::BarRect()
{
    CRect rcBar;
    m_pFrame->m_wndReplayBar.GetWindowRect(&rcBar);
    View()->ScreenToClient(&rcBar);
    return rcBar;
}

CRect ScreenLayoutReplayBar::PaintAndSave(blocktest::DrawnTexts& drawn, const std::string& strPicture)
{
    PaintView(drawn);
    View()->GetBackingImage()->GetImage().save(
        QString::fromStdString(blocktest::TestOutputFolder() + "/" + strPicture + ".png"));
    return BarRect();
}

void ScreenLayoutReplayBar::ExpectBarBesideKLine(CPicBlock* pPage, const std::string& strPicture)
{
    ASSERT_EQ(pPage->m_nChartMode, 1);
    auto* pKLine = dynamic_cast<CHisPic*>(pPage->GetChart());
    ASSERT_NE(pKLine, nullptr);
    ASSERT_TRUE(Pump([&] { return pKLine->m_nDataEnd > 40; }, 20000)) << "the K-line's bars";
    blocktest::DrawnTexts drawn;
    const CRect rcBar = PaintAndSave(drawn, strPicture);
    SCOPED_TRACE("the bar at " + Where(rcBar));
    ExpectBarInside(rcBar, pPage->m_rcChart);
    CRect rcBoth;
    EXPECT_FALSE(rcBoth.IntersectRect(rcBar, pKLine->m_rect)) << "over the K-line chart at " << Where(pKLine->m_rect);
    // Nothing the page drew lies under the bar, the chart's date-axis labels
    // beside it neither.
    EXPECT_EQ(drawn.InkedIn(rcBar), std::vector<std::string>{});
    EXPECT_TRUE(drawn.Has("日线")) << "the K-line's labels drawn";
    for (const CBlockBase* pBlock : {static_cast<const CBlockBase*>(pPage->m_pSidePanel),
                                     static_cast<const CBlockBase*>(pPage->m_pTabPanel),
                                     static_cast<const CBlockBase*>(pPage->m_pTabBar),
                                     static_cast<const CBlockBase*>(pPage->m_quote10.get()),
                                     static_cast<const CBlockBase*>(pPage->m_quote5.get()),
                                     static_cast<const CBlockBase*>(pPage->m_pIndicatorBar),
                                     static_cast<const CBlockBase*>(pPage->m_pChartBar),
                                     static_cast<const CBlockBase*>(pPage->m_pChartBar2)}) {
        if (!pBlock || pBlock->m_bHide || pBlock->m_rect.IsRectEmpty()) continue;
        EXPECT_FALSE(rcBoth.IntersectRect(rcBar, pBlock->m_rect)) << "over a block at " << Where(pBlock->m_rect);
    }
}

void ScreenLayoutReplayBar::ExpectBarClear(CPicBlock* pPage, const std::string& strPicture)
{
    auto* pChart = dynamic_cast<CMinuteChartBlock*>(pPage->GetChart());
    ASSERT_NE(pChart, nullptr);
    blocktest::DrawnTexts drawn;
    const CRect rcBar = PaintAndSave(drawn, strPicture);
    SCOPED_TRACE("the bar at " + Where(rcBar));
    // Found beside the chart, inside the view.
    ExpectBarInside(rcBar, pChart->m_rect);
    // Over none of the chart's panes.
    for (const CMinutePane* pPane : {static_cast<const CMinutePane*>(&pChart->m_pricePane),
                                     static_cast<const CMinutePane*>(&pChart->m_volumePane)}) {
        CRect rcBoth;
        EXPECT_FALSE(rcBoth.IntersectRect(rcBar, pPane->m_rect)) << "over the plot at " << Where(pPane->m_rect);
    }
    // Over no text the page drew: the axes' labels, the tick list's times,
    // the tab's 外盘 and 内盘, the board's figures.
    EXPECT_EQ(drawn.InkedIn(rcBar), std::vector<std::string>{});
    EXPECT_GT(drawn.InkedIn(pChart->m_rect).size(), 10u) << "the chart's labels drawn";
    // Over none of the blocks beside and below the chart.
    for (const CBlockBase* pBlock : {static_cast<const CBlockBase*>(pPage->m_pSidePanel),
                                     static_cast<const CBlockBase*>(pPage->m_pTabPanel),
                                     static_cast<const CBlockBase*>(pPage->m_pTabBar),
                                     static_cast<const CBlockBase*>(pPage->m_quote10.get()),
                                     static_cast<const CBlockBase*>(pPage->m_quote5.get()),
                                     static_cast<const CBlockBase*>(pPage->m_pRankPanel)}) {
        if (!pBlock || pBlock->m_bHide || pBlock->m_rect.IsRectEmpty()) continue;
        CRect rcBoth;
        EXPECT_FALSE(rcBoth.IntersectRect(rcBar, pBlock->m_rect)) << "over a block at " << Where(pBlock->m_rect);
    }
}

TEST_F(ScreenLayoutReplayBar, TheReplayBarCoversNoFigureItReplays)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    CChildView* v = View();
    CReplaySpeedBar& bar = m_pFrame->m_wndReplayBar;
    ASSERT_TRUE(bar.IsWindow());
    for (const LayoutPlacement& placement : kLayoutPlacements) {
        const PlacedLayout placed = PlaceFrameForLayout(m_pFrame.get(), placement);
        SCOPED_TRACE(placed.strTrace);
        v->RunKeyCommand("0600000");
        auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
        ASSERT_NE(pPage, nullptr);
        if (pPage->m_nChartMode != 0) pPage->ToggleChartMode();
        ASSERT_EQ(pPage->m_nChartMode, 0);
        ASSERT_EQ(pPage->IsLevel2Layout(), placement.bLevel2);
        auto* pChart = dynamic_cast<CMinuteChartBlock*>(pPage->GetChart());
        ASSERT_NE(pChart, nullptr);
        ASSERT_TRUE(Pump([&] { return pChart->m_nMinuteCount > 30; }, 20000)) << "the morning's minutes";
        // The 成交 tab with its 外盘/内盘 labels, and the tick list beside
        // the chart of the ten-level page.
        pPage->SetViewTab(0);
        auto* pTrades = dynamic_cast<CInOutVolBlock*>(pPage->m_pTabPanel);
        ASSERT_NE(pTrades, nullptr);
        ASSERT_TRUE(Pump([&] { return pTrades->m_trades.Count() >= 3; }, 20000)) << "trades of the day";
        auto* pTicks = dynamic_cast<CSBarBlock2*>(pPage->m_pSidePanel);
        if (placement.bLevel2) {
            ASSERT_NE(pTicks, nullptr);
            ASSERT_TRUE(Pump([&] { return pTicks->m_tickList.m_ticks.size() >= 3; }, 20000)) << "ticks of the day";
        }

        // Pellan重现, as the menu sends it.
        ASSERT_FALSE(bar.IsWindowVisible());
        m_pFrame->SendCommand(32815);
        ASSERT_TRUE(bar.IsWindowVisible()) << "the replay bar shown";
        pChart = dynamic_cast<CMinuteChartBlock*>(pPage->GetChart());
        ASSERT_NE(pChart, nullptr);
        ExpectBarClear(pPage, "layout_replay_" + placed.strName);

        // A replay running, the frame restored or maximised and back, and
        // moved: the replay goes on, its bar beside the chart of each layout.
        m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        ASSERT_TRUE(v->m_bReplay);
        for (int nChange = 0; nChange < 2; ++nChange) {
            SCOPED_TRACE(nChange == 0 ? "after a change of size" : "after the change back");
            m_pFrame->ToggleWindowSize();
            QApplication::sendPostedEvents();
            EXPECT_TRUE(v->m_bReplay) << "the replay ended";
            ASSERT_TRUE(bar.IsWindowVisible());
            ASSERT_EQ(pPage, v->m_pBlock);
            ExpectBarClear(pPage, "layout_replay_" + placed.strName + (nChange == 0 ? "_toggled" : "_back"));
        }
        if (!m_pFrame->m_bMaximized) {
            CRect rcWindow, rcBarBefore;
            m_pFrame->GetWindowRect(&rcWindow);
            bar.GetWindowRect(&rcBarBefore);
            m_pFrame->SetWindowPos(nullptr, rcWindow.left - 30, rcWindow.top - 20, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ASSERT_TRUE(Pump([&] {
                CRect rc;
                bar.GetWindowRect(&rc);
                return rc.left != rcBarBefore.left;
            }, 5000)) << "the bar stayed where the window was";
            ExpectBarClear(pPage, "layout_replay_" + placed.strName + "_moved");
        }
        // F5: the page's K-line chart, which stays live, beside the bar; the
        // toolbar's 技术分析(F5) and 即时分析(F5) switch the page's chart as F5
        // does: the replay goes on through each, as through a change of size.
        v->RunKeyCommand("05");
        ASSERT_EQ(pPage, v->m_pBlock);
        EXPECT_TRUE(v->m_bReplay) << "F5 ended the replay";
        ASSERT_TRUE(bar.IsWindowVisible());
        ExpectBarBesideKLine(pPage, "layout_replay_" + placed.strName + "_kline");
        m_pFrame->SendCommand(32857);
        ASSERT_EQ(pPage, v->m_pBlock) << "技术分析 showed another page";
        EXPECT_EQ(pPage->m_nChartMode, 1);
        EXPECT_TRUE(v->m_bReplay) << "技术分析 ended the replay";
        for (int nChange = 0; nChange < 2; ++nChange) {
            m_pFrame->ToggleWindowSize();
            QApplication::sendPostedEvents();
            ASSERT_EQ(pPage, v->m_pBlock);
            EXPECT_TRUE(v->m_bReplay);
            ExpectBarBesideKLine(pPage, "layout_replay_" + placed.strName + "_kline" + (nChange == 0 ? "_toggled" : "_back"));
        }
        m_pFrame->SendCommand(32859);
        ASSERT_EQ(pPage, v->m_pBlock) << "即时分析 showed another page";
        ASSERT_EQ(pPage->m_nChartMode, 0);
        EXPECT_TRUE(v->m_bReplay) << "即时分析 ended the replay";
        ExpectBarClear(pPage, "layout_replay_" + placed.strName + "_after_kline");

        // Put away again: the replay ends and the chart takes its width back.
        m_pFrame->SendCommand(32815);
        EXPECT_FALSE(bar.IsWindowVisible());
        EXPECT_FALSE(v->m_bReplay);
        pChart = dynamic_cast<CMinuteChartBlock*>(pPage->GetChart());
        ASSERT_NE(pChart, nullptr);
        EXPECT_EQ(pChart->AxisRight(), pChart->m_rect.right);

        // Pellan重现 beside the K-line puts the bar away and ends the replay
        // as well; the K-line chart takes the strip back.
        m_pFrame->SendCommand(32815);
        m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        v->RunKeyCommand("05");
        ASSERT_TRUE(v->m_bReplay);
        CCmdUI ui(32815);
        m_pFrame->UpdateCommandUI(&ui);
        EXPECT_TRUE(ui.IsEnabled() && ui.GetCheck()) << "Pellan重现 beside the K-line";
        m_pFrame->SendCommand(32815);
        EXPECT_FALSE(bar.IsWindowVisible());
        EXPECT_FALSE(v->m_bReplay);
        auto* pKLine = dynamic_cast<CHisPic*>(pPage->GetChart());
        ASSERT_NE(pKLine, nullptr);
        EXPECT_TRUE(pPage->m_rcReplayStrip.IsRectEmpty());
        // Without a replay 即时分析 shows a page anew, as ever.
        m_pFrame->SendCommand(32859);
        EXPECT_NE(pPage, v->m_pBlock);
    }
}

// The index page's replay goes on through F5 as the stock page's does: its
// K-line chart, live, leaves the bar a strip clear of its axes, and the
// intraday chart built anew joins the replay at its moment, the bar beside
// it again; 技术分析 and 即时分析 switch the page the same way.
TEST_F(ScreenLayoutReplayBar, TheIndexPagesReplayGoesOnThroughItsKLineChart)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    CChildView* v = View();
    CReplaySpeedBar& bar = m_pFrame->m_wndReplayBar;
    for (const LayoutPlacement& placement : {kLayoutPlacements[0], kLayoutPlacements[1]}) {
        const PlacedLayout placed = PlaceFrameForLayout(m_pFrame.get(), placement);
        SCOPED_TRACE(placed.strTrace);
        // 大盘 > 上证指数: the index's intraday page.
        m_pFrame->SendCommand(33101);
        auto* pPage = dynamic_cast<CIndexTrendBlock*>(v->m_pBlock);
        ASSERT_NE(pPage, nullptr);
        // It opens as the last index page was left.
        if (pPage->IsKLinePage()) v->RunKeyCommand("05");
        ASSERT_FALSE(pPage->IsKLinePage());
        auto* pChart = dynamic_cast<CMinuteChartBlock*>(pPage->GetMainChart());
        ASSERT_NE(pChart, nullptr);
        ASSERT_TRUE(Pump([&] { return pChart->m_nMinuteCount > 30; }, 20000)) << "the morning's minutes";
        m_pFrame->SendCommand(32815);
        ASSERT_TRUE(bar.IsWindowVisible());
        m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        ASSERT_TRUE(v->m_bReplay);
        v->m_nReplayTime = 100000;
        m_pFrame->SendCommand(IDC_REPLAY_FORWARD);
        ASSERT_EQ(v->m_nReplayTime, 101000);

        for (const UINT nRoute : {0u, 32857u}) {
            SCOPED_TRACE(nRoute ? "技术分析" : "F5");
            if (nRoute) m_pFrame->SendCommand(nRoute);
            else v->RunKeyCommand("05");
            ASSERT_EQ(pPage, v->m_pBlock) << "another page";
            ASSERT_TRUE(pPage->IsKLinePage());
            EXPECT_TRUE(v->m_bReplay) << "the replay ended";
            ASSERT_TRUE(bar.IsWindowVisible());
            auto* pKLine = dynamic_cast<CHisPic*>(pPage->GetMainChart());
            ASSERT_NE(pKLine, nullptr);
            ASSERT_TRUE(Pump([&] { return pKLine->m_nDataEnd > 40; }, 20000)) << "the index's bars";
            blocktest::DrawnTexts drawn;
            PaintView(drawn);
            const CRect rcBar = BarRect();
            SCOPED_TRACE("the bar at " + Where(rcBar));
            CRect rcBoth;
            EXPECT_FALSE(rcBoth.IntersectRect(rcBar, pKLine->m_rect)) << "over the K-line chart at " << Where(pKLine->m_rect);
            EXPECT_TRUE(rcBoth.IntersectRect(rcBar, pPage->m_rcReplayStrip)) << "away from its strip";
            EXPECT_EQ(drawn.InkedIn(rcBar), std::vector<std::string>{});
            for (const auto& pChild : pPage->m_children) {
                if (pChild->m_bHide || pChild.get() == pKLine) continue;
                EXPECT_FALSE(rcBoth.IntersectRect(rcBar, pChild->m_rect)) << "over a block at " << Where(pChild->m_rect);
            }

            // Back to the intraday chart, by the same route.
            if (nRoute) m_pFrame->SendCommand(32859);
            else v->RunKeyCommand("05");
            ASSERT_EQ(pPage, v->m_pBlock) << "another page";
            ASSERT_FALSE(pPage->IsKLinePage());
            EXPECT_TRUE(v->m_bReplay);
            pChart = dynamic_cast<CMinuteChartBlock*>(pPage->GetMainChart());
            ASSERT_NE(pChart, nullptr);
            EXPECT_TRUE(pChart->m_bReplay) << "the chart built anew joins the replay";
            EXPECT_GT(pChart->m_nMinuteCount, 0);
            EXPECT_LE(pChart->m_nMinuteCount, TimeToMinuteIndex(101000) + 1) << "nothing after the moment";
            EXPECT_GT(pChart->m_nReplayBarRoom, 0) << "the strip for the bar";
            PaintView(drawn);
            const CRect rcBack = BarRect();
            EXPECT_FALSE(rcBoth.IntersectRect(rcBack, pChart->m_pricePane.m_rect)) << "over the plot";
            EXPECT_FALSE(rcBoth.IntersectRect(rcBack, pChart->m_volumePane.m_rect)) << "over the plot";
            EXPECT_EQ(drawn.InkedIn(rcBack), std::vector<std::string>{});
        }
        // Pellan重现 beside the index's K-line ends the replay with its bar.
        v->RunKeyCommand("05");
        ASSERT_TRUE(pPage->IsKLinePage());
        m_pFrame->SendCommand(32815);
        EXPECT_FALSE(bar.IsWindowVisible());
        EXPECT_FALSE(v->m_bReplay);
        EXPECT_TRUE(pPage->m_rcReplayStrip.IsRectEmpty());
    }
}

// The drawing-tool bar (画线工具) opened on the stock page's intraday and
// K-line charts and on the index page's, maximised, restored and in a window
// manager's frame, for both subscribers: the chart leaves it a strip beside
// its scale, so it lies in the view over none of the chart's bars, no other
// pane and no text the page drew (the quote board's name, 最新 and 涨跌, the
// axes' labels); closed, it gives the chart its width back.
TEST_F(ScreenLayoutReplayBar, TheDrawingToolBarOpensOverNoFigure)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    CChildView* v = View();
    CWnd& bar = m_pFrame->m_wndDrawToolBar;
    ASSERT_TRUE(bar.IsWindow());
    // Opens the bar over the chart of the page shown, checks it with what
    // the page drew, and closes it again.
    auto openAndClose = [&](CBlockBase* pPage, CBlockBase* pChart, const std::string& strPicture,
                            const std::function<void(const CRect&)>& checkParts) {
        ASSERT_FALSE(bar.IsWindowVisible());
        const CRect rcChartBefore = pChart->m_rect;
        m_pFrame->SendCommand(32807);
        QApplication::sendPostedEvents();
        ASSERT_TRUE(bar.IsWindowVisible());
        CRect rcBar;
        bar.GetWindowRect(&rcBar);
        v->ScreenToClient(&rcBar);
        blocktest::DrawnTexts drawn;
        PaintView(drawn);
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/draw_tool_bar_" + strPicture + ".png"));
        SCOPED_TRACE("the bar at " + Where(rcBar));
        ExpectBarInside(rcBar, pPage->m_rect);
        EXPECT_EQ(drawn.InkedIn(rcBar), std::vector<std::string>{});
        EXPECT_GT(drawn.InkedIn(pPage->m_rect).size(), 20u) << "the page's texts drawn";
        CRect rcBoth;
        EXPECT_FALSE(rcBoth.IntersectRect(rcBar, pChart->m_rect)) << "over the chart at " << Where(pChart->m_rect);
        checkParts(rcBar);
        m_pFrame->SendCommand(32807);
        QApplication::sendPostedEvents();
        ASSERT_FALSE(bar.IsWindowVisible());
        EXPECT_EQ(pChart->m_rect, rcChartBefore) << "the chart kept the bar's strip";
    };
    for (const LayoutPlacement& placement : kLayoutPlacements) {
        const PlacedLayout placed = PlaceFrameForLayout(m_pFrame.get(), placement);
        SCOPED_TRACE(placed.strTrace);
        for (const char* pszMode : {"intraday", "K-line"}) {
            SCOPED_TRACE(pszMode);
            const bool bKLine = std::string(pszMode) == "K-line";
            v->RunKeyCommand("0600000");
            auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
            ASSERT_NE(pPage, nullptr);
            if (bKLine) {
                if (pPage->m_nChartMode != 1) v->RunKeyCommand("05");
                ASSERT_EQ(pPage->m_nChartMode, 1);
                auto* pKLine = dynamic_cast<CHisPic*>(pPage->GetChart());
                ASSERT_NE(pKLine, nullptr);
                ASSERT_TRUE(Pump([&] { return pKLine->m_nDataEnd > 40; }, 20000)) << "the K-line's bars";
            } else {
                // A code typed after a K-line opens on the K-line: back to the intraday chart.
                if (pPage->m_nChartMode != 0) v->RunKeyCommand("05");
                ASSERT_EQ(pPage->m_nChartMode, 0);
                auto* pChart = dynamic_cast<CMinuteChartBlock*>(pPage->GetChart());
                ASSERT_NE(pChart, nullptr);
                ASSERT_TRUE(Pump([&] { return pChart->m_nMinuteCount > 30; }, 20000)) << "the morning's minutes";
            }
            ASSERT_NO_FATAL_FAILURE(openAndClose(pPage, pPage->GetChart(), placed.strName + "_" + (bKLine ? "kline" : "intraday"),
                                                 [&](const CRect& rcBar) { ExpectBarOverNoPart(rcBar, pPage); }));
        }
        // 大盘 > 上证指数, both charts of the index page.
        m_pFrame->SendCommand(33101);
        auto* pIndex = dynamic_cast<CIndexTrendBlock*>(v->m_pBlock);
        ASSERT_NE(pIndex, nullptr);
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(pIndex->IsKLinePage() ? "index K-line" : "index intraday");
            CBlockBase* pChart = pIndex->GetMainChart();
            ASSERT_NE(pChart, nullptr);
            if (auto* pKLine = dynamic_cast<CHisPic*>(pChart)) {
                ASSERT_TRUE(Pump([&] { return pKLine->m_nDataEnd > 40; }, 20000)) << "the index's bars";
            } else {
                auto* pMinutes = dynamic_cast<CMinuteChartBlock*>(pChart);
                ASSERT_NE(pMinutes, nullptr);
                ASSERT_TRUE(Pump([&] { return pMinutes->m_nMinuteCount > 30; }, 20000)) << "the index's minutes";
            }
            ASSERT_NO_FATAL_FAILURE(
                openAndClose(pIndex, pChart, placed.strName + "_index" + std::to_string(k), [&](const CRect& rcBar) {
                    for (const auto& pChild : pIndex->m_children) {
                        if (pChild->m_bHide || pChild.get() == pChart) continue;
                        CRect rcBoth;
                        EXPECT_FALSE(rcBoth.IntersectRect(rcBar, pChild->m_rect)) << "over a pane at " << Where(pChild->m_rect);
                    }
                    if (pIndex->m_pButtonBar) {
                        CRect rcBoth;
                        EXPECT_FALSE(rcBoth.IntersectRect(rcBar, pIndex->m_pButtonBar->m_rect)) << "over the chart buttons";
                    }
                }));
            v->RunKeyCommand("05");
        }
    }
}
