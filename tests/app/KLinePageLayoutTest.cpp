// The stock page's K-line chart and its 成交 tab at the sizes the program lays
// them out (run on each screen size with the page layout test): maximised, in
// the restored geometry and inside a window manager's frame, for a
// five-level and a ten-level subscriber. The sub-charts' titles end before
// their close boxes, the date labels are whole, the trade rows keep their
// columns apart and inside the tab, and the price-query bar opens where it
// covers no quote.
#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "BlockTestHost.h"
#include "LayoutFixture.h"
#include "ShellTestSupport.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DataWindows.h"
#include "data/DataTables.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "level2/QuotePanelBlocks.h"
#include "level2/tick/InOutVolBlock.h"
#include "level2/tick/SBarBlock2.h"
#include "net/AppSession.h"
#include "net/SecretSetting.h"
#include "pages/PicBlock.h"
#include "platform/BackingImage.h"
#include "platform/Gbk.h"

using namespace shelltest;

namespace {

class ScreenLayoutKLine : public LayoutFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The program's own formulas, as an installed client has them: the
        // sub-charts' titles carry their lines' values.
        ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
        ASSERT_NO_FATAL_FAILURE(StartMarketOnline());
    }
    // 600000's page on its K-line chart, the price-query bar hidden; NULL
    // when it did not open so.
    CPicBlock* OpenKLinePage()
    {
        CChildView* v = View();
        GetQuoteInfoBar().Show(FALSE);
        v->RunKeyCommand("0600000");
        auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
        if (pPage && pPage->m_nChartMode != 1) m_pFrame->SendCommand(32857);
        pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
        return pPage && pPage->m_nChartMode == 1 ? pPage : nullptr;
    }
};

std::string Utf8(const CString& s) { return GbkToQString(s).toStdString(); }

}  // namespace

TEST_F(ScreenLayoutKLine, KLinePageTitlesDatesTradesAndPriceQueryBar)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    CChildView* v = View();
    for (const LayoutPlacement& placement : kLayoutPlacements) {
        const PlacedLayout placed = PlaceFrameForLayout(m_pFrame.get(), placement);
        const std::string& strName = placed.strName;
        SCOPED_TRACE(placed.strTrace);
        CPicBlock* pPage = OpenKLinePage();
        ASSERT_NE(pPage, nullptr);
        auto* pK = dynamic_cast<CHisPic*>(pPage->GetChart());
        ASSERT_NE(pK, nullptr);
        ASSERT_TRUE(Pump([&] {
            return pK->m_nDataEnd > 40 && pK->m_pAdjBars && pK->m_pAdjBars[pK->m_nDataEnd - 1].m_nDate >= 20240101 &&
                   pK->m_pAdjBars[pK->m_nDataFirst].m_nDate >= 19900101;
        }, 20000)) << "the day bars up to today";
        // The 成交 tab with the day's trades.
        pPage->SetViewTab(0);
        auto* pTrades = dynamic_cast<CInOutVolBlock*>(pPage->m_pTabPanel);
        ASSERT_NE(pTrades, nullptr);
        ASSERT_TRUE(Pump([&] { return pTrades->m_trades.Count() >= 3; }, 20000)) << "trades of the day";
        blocktest::DrawnTexts drawn;
        PaintView(drawn);
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/layout_kline_" + strName + ".png"));

        // The Level-2 tick list beside the chart reads each time with its
        // hour, the seconds left out where the list is narrow (it printed
        // 15:00:00 as "00:00").
        if (auto* pTicks = dynamic_cast<CSBarBlock2*>(pPage->m_pSidePanel); pTicks && !pTicks->m_bHide) {
            ASSERT_TRUE(Pump([&] { return pTicks->m_tickList.m_ticks.size() >= 3; }, 20000)) << "ticks of the day";
            PaintView(drawn);
            int nTimes = 0;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                if (!pTicks->m_rect.PtInRect(drawn.rects[i].CenterPoint()) || drawn.texts[i].Find(':') < 0) continue;
                ++nTimes;
                bool bTick = false;
                for (const TickTradeRecord& t : pTicks->m_tickList.m_ticks)
                    bTick = bTick || drawn.texts[i] == TradeTimeText(t.m_nTime, TRUE) ||
                            drawn.texts[i] == TradeTimeText(t.m_nTime, FALSE);
                EXPECT_TRUE(bTick) << "a time of no tick: " << Utf8(drawn.texts[i]);
            }
            EXPECT_GT(nTimes, 0) << "the tick list's times";
        }
        // Each sub-chart's title row ends before its close box.
        int nTitles = 0;
        for (const CTechPic* p : pK->m_charts) {
            if (p->m_bMainPane) continue;
            const CRect& rcBox = p->m_rcCloseBox;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                const CRect& rc = drawn.rects[i];
                if (rc.top != rcBox.top + 1 || rc.left >= rcBox.left || rc.left < pK->m_rect.left) continue;
                ++nTitles;
                EXPECT_LE(rc.left + drawn.widths[i], rcBox.left) << "into the close box: " << Utf8(drawn.texts[i]);
            }
        }
        EXPECT_GT(nTitles, 0) << "sub-chart titles drawn";
        // The date labels are whole left of the value scale.
        int nDates = 0;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CRect& rc = drawn.rects[i];
            if (rc.top != pK->m_rcDateAxis.top || rc.left >= pK->m_rcCharts.right) continue;
            ++nDates;
            // Clear of the line at the area's right edge by a pixel.
            EXPECT_LE(rc.left + drawn.widths[i], pK->m_rcCharts.right - 2) << "a date cut: " << Utf8(drawn.texts[i]);
        }
        EXPECT_GT(nDates, 1) << "date labels drawn";
        // The trade rows: time, price, volume and count apart and inside the tab.
        int nInside = 0;
        EXPECT_EQ(drawn.Overprinted(pTrades->m_rect), std::vector<std::string>{}) << "the trade rows";
        EXPECT_EQ(drawn.InkedOutside(pTrades->m_rect, 0, &nInside), std::vector<std::string>{});
        EXPECT_GE(nInside, 3 * 3) << "three texts a row at least";
        // Each whole in its rectangle, and a gap between neighbours on a row.
        std::map<int, std::vector<std::pair<int, int>>> rows;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CRect& rc = drawn.rects[i];
            if (!pTrades->m_rect.PtInRect(rc.CenterPoint()) || rc.top <= pTrades->m_rect.top + pTrades->m_nRowHeight)
                continue;
            CString strText = drawn.texts[i];
            strText.Trim();
            if (strText.IsEmpty()) continue;
            EXPECT_LE(drawn.widths[i], rc.Width()) << "cut by its rectangle: " << Utf8(drawn.texts[i]);
            const int w = drawn.widths[i];
            const int nLeft = (drawn.formats[i] & DT_RIGHT) ? rc.right - w
                              : (drawn.formats[i] & DT_CENTER) ? rc.left + (rc.Width() - w) / 2
                                                               : rc.left;
            rows[rc.top].emplace_back(nLeft, nLeft + w);
        }
        EXPECT_GE(rows.size(), 3u) << "trade rows drawn";
        for (auto& [nTop, spans] : rows) {
            std::sort(spans.begin(), spans.end());
            for (size_t k = 1; k < spans.size(); ++k)
                EXPECT_GE(spans[k].first - spans[k - 1].second, 2) << "texts run together on the row at " << nTop;
        }

        // The price-query bar covers no quote beside the chart.
        pK->ShowQuoteInfoBar();
        CQuoteInfoBar& bar = GetQuoteInfoBar();
        ASSERT_TRUE(bar.IsShown());
        CRect rcBar;
        bar.GetWindowRect(&rcBar);
        for (CBlockBase* pQuote : {pPage->m_quote10.get(), pPage->m_quote5.get(), pPage->m_pSidePanel,
                                   static_cast<CBlockBase*>(pTrades)}) {
            if (!pQuote || pQuote->m_bHide || pQuote->m_rect.IsRectEmpty()) continue;
            CRect rcQuote = pQuote->m_rect;
            v->ClientToScreen(&rcQuote);
            CRect rcBoth;
            EXPECT_FALSE(rcBoth.IntersectRect(rcBar, rcQuote))
                << "the bar at " << rcBar.left << "," << rcBar.top << " over a quote block at " << rcQuote.left << ","
                << rcQuote.top;
        }
        // It lies in the main pane under its title, clear of the sub-charts'
        // titles below it.
        for (const CTechPic* p : pK->m_charts) {
            CRect rcPane = p->m_rect;
            v->ClientToScreen(&rcPane);
            if (p->m_bMainPane) {
                EXPECT_GE(rcBar.top, rcPane.top + GetChartMetrics(nullptr).nTitleH) << "over the main pane's title";
                EXPECT_LE(rcBar.bottom, rcPane.bottom) << "taller than the main pane: " << rcBar.Height() << " in "
                                                       << rcPane.Height();
            } else {
                const CRect rcTitle(rcPane.left, rcPane.top, rcPane.right, rcPane.top + p->m_rcCloseBox.Height() + 2);
                CRect rcBoth;
                EXPECT_FALSE(rcBoth.IntersectRect(rcBar, rcTitle)) << "over a sub-chart's title at " << rcTitle.top;
            }
        }
        bar.Show(FALSE);
        // The ten-level board's values stay inside its frame and clear of the
        // labels of the column right of them (昨收's value and 量比).
        auto* pBoard = dynamic_cast<CQuote10Block*>(pPage->m_quote10.get());
        if (pBoard && !pBoard->m_bHide && !pBoard->m_rect.IsRectEmpty()) {
            const CRect& rcBoard = pBoard->m_rect;
            const CRect rcRight = drawn.RectOf("量比");
            ASSERT_FALSE(rcRight.IsRectEmpty()) << "量比 drawn";
            int nValues = 0;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                const CRect& rc = drawn.rects[i];
                if (!rcBoard.PtInRect(rc.CenterPoint()) || !(drawn.formats[i] & DT_RIGHT)) continue;
                ++nValues;
                // The frame line is the board's last column.
                EXPECT_LE(rc.right, rcBoard.right - 1) << "on the board's frame: " << Utf8(drawn.texts[i]);
                if (rc.top == rcRight.top && rc.right <= rcRight.left + 2) {
                    EXPECT_GE(rcRight.left - rc.right, 3) << "touches 量比: " << Utf8(drawn.texts[i]);
                }
            }
            EXPECT_GT(nValues, 20) << "the board's values drawn";
        }
        if (placement.bFramed) {
            // Back to the frame's own size for the next placement.
            m_pFrame->ToggleWindowSize();
            m_pFrame->ToggleWindowSize();
        }
    }
}

// The price-query bar stays in the main pane, clear of every sub-chart's
// title, in every layout of the 画面组合 menu (one to six panes) at each
// placement: in six panes of a restored 1024x768 window its nine rows ran
// over the next pane's title. A pane too low for nine rows shows the rows
// that fit, each whole.
TEST_F(ScreenLayoutKLine, ThePriceQueryBarStaysInTheMainPaneOfEveryLayout)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    CChildView* v = View();
    for (const LayoutPlacement& placement : kLayoutPlacements) {
        const PlacedLayout placed = PlaceFrameForLayout(m_pFrame.get(), placement);
        SCOPED_TRACE(placed.strTrace);
        CPicBlock* pPage = OpenKLinePage();
        ASSERT_NE(pPage, nullptr);
        for (int nPanes = 1; nPanes <= 6; ++nPanes) {
            SCOPED_TRACE(std::to_string(nPanes) + "图组合");
            m_pFrame->SendCommand(static_cast<UINT>(34120 + nPanes));
            auto* pK = dynamic_cast<CHisPic*>(pPage->GetChart());
            ASSERT_NE(pK, nullptr);
            ASSERT_TRUE(Pump([&] { return pK->m_nDataEnd > 40 && pK->m_pAdjBars; }, 20000));
            GetQuoteInfoBar().Show(FALSE);
            pK->ShowQuoteInfoBar();
            CQuoteInfoBar& bar = GetQuoteInfoBar();
            ASSERT_TRUE(bar.IsShown());
            CRect rcBar;
            bar.GetWindowRect(&rcBar);
            for (const CTechPic* p : pK->m_charts) {
                CRect rcPane = p->m_rect;
                v->ClientToScreen(&rcPane);
                if (p->m_bMainPane) {
                    EXPECT_LE(rcBar.bottom, rcPane.bottom)
                        << "taller than the main pane: " << rcBar.Height() << " in " << rcPane.Height();
                } else {
                    const CRect rcTitle(rcPane.left, rcPane.top, rcPane.right,
                                        rcPane.top + p->m_rcCloseBox.Height() + 2);
                    CRect rcBoth;
                    EXPECT_FALSE(rcBoth.IntersectRect(rcBar, rcTitle)) << "over a sub-chart's title at " << rcTitle.top;
                }
            }
            // Its rows whole in it, none lower than a face can be read in.
            blocktest::DrawnTexts drawn;
            CDC* pDC = v->GetBackingImage()->GetDC();
            bar.Paint(pDC, CRect(0, 0, rcBar.Width(), rcBar.Height()));
            v->GetBackingImage()->ReleaseDC(pDC);
            ASSERT_FALSE(drawn.texts.empty());
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                EXPECT_LE(drawn.rects[i].bottom, rcBar.Height()) << "a row below the bar: " << Utf8(drawn.texts[i]);
                EXPECT_GE(drawn.rects[i].Height(), std::min(GetChartMetrics(nullptr).LH, CQuoteInfoBar::kMinRowHeight))
                    << Utf8(drawn.texts[i]);
            }
            bar.Show(FALSE);
        }
    }
}

// The K-line's price-query bar (cursor mode) and the intraday chart's data
// window (price query) go while the frame changes size with its own
// maximise and restore, and come back placed in the new layout.
TEST_F(ScreenLayoutKLine, TheCursorReadoutsComeBackAfterTheFrameMaximisesAndRestores)
{
    struct Reset
    {
        ~Reset()
        {
            GetQuoteInfoBar().Show(FALSE);
            GetKLineDataBar().Show(FALSE);
        }
    } reset;
    CChildView* v = View();
    v->RunKeyCommand("0600000");
    auto page = [&] { return dynamic_cast<CPicBlock*>(v->m_pBlock); };
    ASSERT_NE(page(), nullptr);
    if (page()->m_nChartMode != 1) m_pFrame->SendCommand(32857);
    ASSERT_NE(page(), nullptr);
    ASSERT_EQ(page()->m_nChartMode, 1);
    auto* pK = dynamic_cast<CHisPic*>(page()->GetChart());
    ASSERT_NE(pK, nullptr);
    ASSERT_TRUE(Pump([&] { return pK->m_nDataEnd > 40; }, 20000)) << "the day bars";
    v->m_pBlock->KeyDown(VK_LEFT);
    ASSERT_TRUE(pK->m_bCursor);
    ASSERT_TRUE(GetQuoteInfoBar().IsShown());
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(m_pFrame->m_bMaximized ? "restored" : "maximised");
        m_pFrame->ToggleWindowSize();
        EXPECT_TRUE(Pump([&] { return GetQuoteInfoBar().IsShown() != FALSE; }, 5000));
        CRect rcBar;
        GetQuoteInfoBar().GetWindowRect(&rcBar);
        for (const CTechPic* p : pK->m_charts) {
            if (!p->m_bMainPane) continue;
            CRect rcPane = p->m_rect;
            v->ClientToScreen(&rcPane);
            EXPECT_TRUE(rcPane.PtInRect(rcBar.TopLeft()))
                << "the bar at " << rcBar.left << "," << rcBar.top << " off the main pane at " << rcPane.left << ","
                << rcPane.top;
        }
    }
    EXPECT_TRUE(pK->m_bCursor);

    m_pFrame->SendCommand(32859);
    ASSERT_NE(page(), nullptr);
    ASSERT_EQ(page()->m_nChartMode, 0);
    v->m_pBlock->KeyDown(VK_LEFT);
    ASSERT_TRUE(GetKLineDataBar().IsShown()) << "the price query's data window";
    for (int k = 0; k < 2; ++k) {
        m_pFrame->ToggleWindowSize();
        EXPECT_TRUE(Pump([&] { return GetKLineDataBar().IsShown() != FALSE; }, 5000)) << k;
        CRect rcData, rcView;
        GetKLineDataBar().GetWindowRect(&rcData);
        v->GetClientRect(&rcView);
        v->ClientToScreen(&rcView);
        EXPECT_TRUE(rcView.PtInRect(rcData.TopLeft()))
            << "the data window at " << rcData.left << "," << rcData.top << " off the view at " << rcView.left << ","
            << rcView.top << " after " << k + 1 << " changes";
    }
}
