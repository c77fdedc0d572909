// Zooming the K-line chart as a user does, with the keys and a dragged range,
// about a cross-hair in the history, at its oldest and its newest bar and
// without one, painted at the sizes the program gives the chart: every slot
// of a window that ends before the newest bar holds a drawn bar, the
// cross-hair stays on a drawn bar and the titles read the values of the bar
// they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "blocks/QuoteCell.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "controls/ColorTable.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

using namespace charttest;

namespace {

// The chart's rectangle on the stock page of the program's own window sizes
// (1024x768 maximised under a window manager and restored, 1280x1024
// maximised) and the view's face size of each.
struct ChartSize
{
    const char* pszName;
    int nB;
    CRect rc;
};
const ChartSize kChartSizes[] = {
    {"1024x768", 14, CRect(0, 0, 798, 572)},
    {"758x568 on 1024x768", 12, CRect(0, 0, 566, 427)},
    {"1280x1024", 14, CRect(0, 0, 1050, 825)},
};

class ChartZoomTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        host.reset();
        host = std::make_unique<blocktest::TestHost>(1280, 1024);
        blocks_testing::SetTextRecorder([this](const CString& s, const CRect& rc, UINT, COLORREF, CFont*) {
            m_texts.push_back(s);
            m_textRects.push_back(rc);
        });
    }
    void TearDown() override
    {
        blocks_testing::SetTextRecorder(nullptr);
        ChartTest::TearDown();
    }

    std::unique_ptr<CHisPic> Chart(const ChartSize& size, int nBars)
    {
        host->UseViewFaces(size.nB);
        auto chart = MakeChart(nBars, size.rc.Width(), size.rc.Height());
        Paint(*chart);
        return chart;
    }
    void Paint(CHisPic& chart)
    {
        m_texts.clear();
        m_textRects.clear();
        CDC* pDC = host->GetDC();
        chart.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    }
    // A point of the second pane below its title row at the bar's x.
    static CPoint AtBar(CHisPic& chart, int nBar)
    {
        const CRect& rc = chart.m_charts[1]->m_rect;
        return CPoint(chart.IndexToX(static_cast<short>(nBar)), (rc.top + GetChartMetrics().nTitleH + rc.bottom) / 2);
    }
    void Click(CHisPic& chart, CPoint pt)
    {
        chart.LButtonDown(pt);
        chart.LButtonUp(pt);
    }
    // Whether the pane's slot about x holds a bar's rise or fall colour (a
    // rising bar is hollow: its frame's edges carry the colour).
    bool Inked(const CTechPic& pane, int x, int nHalf) const
    {
        for (int dx = -nHalf; dx <= nHalf; ++dx)
            for (int y = pane.m_rect.top + GetChartMetrics().nTitleH + 1; y < pane.m_rect.bottom - 1; ++y) {
                const COLORREF cr = host->Pixel(x + dx, y);
                if (cr == g_colorTable[19] || cr == g_colorTable[20]) return true;
            }
        return false;
    }
    // The slots of the window, left to right, that show a bar in the price
    // pane and in the volume pane.
    int FilledSlots(CHisPic& chart) const
    {
        const CTechPic& price = *chart.m_charts.front();
        const CTechPic& volume = *chart.m_charts.back();
        const int nHalf = std::max(1, static_cast<int>(chart.GetBarWidth() / 2) - 1);
        int n = 0;
        for (int s = 0; s < chart.m_nVisible; ++s) {
            const int i = chart.m_nFirstVisible + chart.m_nRightBlank + s;
            const int x = chart.IndexToX(static_cast<short>(i));
            // The cross-hair's XOR line covers a bar one pixel wide, and
            // the highest or lowest price's label, where no clear place was
            // near it, stands on the pane's ground over the bars beside it.
            const bool bCursor = i == chart.m_nCursorBar && i < chart.m_nDataEnd;
            const bool bLabel = UnderPriceLabel(chart, x);
            if (bCursor || ((Inked(price, x, nHalf) || bLabel) && Inked(volume, x, nHalf))) ++n;
        }
        return n;
    }
    // Whether the price pane's highest or lowest price label lies over the
    // slot at x (the label drawn inside the plot, not a scale's).
    bool UnderPriceLabel(CHisPic& chart, int x) const
    {
        const CTechPic& price = *chart.m_charts.front();
        const CRect rcPlot(price.m_rect.left, price.PlotTop(), price.m_rect.right, price.PlotBottom());
        for (const CRect& rc : m_textRects)
            if (rcPlot.PtInRect(rc.CenterPoint()) && x >= rc.left - 1 && x <= rc.right) return true;
        return false;
    }
    // The volume pane's legend text, "VOLUME=...".
    CString VolumeLegend() const
    {
        for (const CString& s : m_texts)
            if (s.Left(7) == "VOLUME=") return s;
        return CString();
    }
    static CString VolumeOf(const CHisPic& chart, int nBar)
    {
        const float v = chart.m_pAdjBars[nBar].m_fVolume;
        CString s;
        if (chart.m_charts.back()->m_pIndicator->m_bShowDecimals) s.Format("VOLUME=%.02f", v);
        else s.Format("VOLUME=%ld", static_cast<long>(v));
        return s;
    }
    // What a zoom must leave, painted: a window short of the newest bar full
    // of drawn bars, the cursor on one of them and its values in the titles.
    void ExpectWhole(CHisPic& chart, const char* pszStep)
    {
        SCOPED_TRACE(pszStep);
        Paint(chart);
        const int nFirstDrawn = chart.m_nFirstVisible + chart.m_nRightBlank;
        const int nDrawn = std::min(chart.m_nEndVisible, chart.m_nDataEnd) - nFirstDrawn;
        if (chart.m_nEndVisible < chart.m_nBarCount) {
            EXPECT_EQ(chart.m_nRightBlank, 0) << "no empty slot before the newest bar";
            EXPECT_EQ(nDrawn, chart.m_nVisible);
        }
        EXPECT_EQ(FilledSlots(chart), nDrawn) << "visible " << chart.m_nVisible;
        if (FilledSlots(chart) != nDrawn) host->SaveImage(std::string("zoom_") + pszStep + ".png");
        if (chart.m_nCursorBar < 0) {
            // Without a cursor the titles name the last bar on the screen.
            EXPECT_EQ(VolumeLegend(), VolumeOf(chart, std::min(chart.m_nEndVisible, chart.m_nDataEnd) - 1));
        } else {
            EXPECT_GE(chart.m_nCursorBar, nFirstDrawn);
            // Past the newest bar the cursor may stand on an empty slot.
            if (chart.m_nEndVisible < chart.m_nBarCount || chart.m_nCursorBar < chart.m_nEndVisible) {
                EXPECT_LT(chart.m_nCursorBar, chart.m_nEndVisible);
                EXPECT_EQ(VolumeLegend(), VolumeOf(chart, chart.m_nCursorBar));
            } else {
                EXPECT_LT(chart.m_nCursorBar, chart.m_nDataEnd + 10);
            }
        }
    }
    void Keys(CHisPic& chart, UINT nChar, int nTimes)
    {
        for (int k = 0; k < nTimes; ++k) chart.KeyDown(nChar);
    }

    std::vector<CString> m_texts;
    std::vector<CRect> m_textRects;
};

// The walk: a click on a bar (the cross-hair), Up six times, Down 25
// and Up 25, then the pointer over the window's last slot; at the middle of
// the history, on its oldest and its newest drawn bar, and without a
// cross-hair.
TEST_F(ChartZoomTest, AZoomAboutTheCrossHairKeepsTheWindowFullAndTheTitlesRight)
{
    enum Where { MIDDLE, OLDEST, NEWEST, NONE };
    for (const ChartSize& size : kChartSizes) {
        for (Where where : {MIDDLE, OLDEST, NEWEST, NONE}) {
            SCOPED_TRACE(std::string(size.pszName) + " cursor " + std::to_string(static_cast<int>(where)));
            auto chart = Chart(size, 300);
            // All bars in view (the screen holds at most the bars there are).
            Keys(*chart, VK_DOWN, 3);
            ASSERT_EQ(chart->m_nVisible, 300);
            const int nFirstDrawn = chart->m_nFirstVisible + chart->m_nRightBlank;
            if (where != NONE) {
                const int nBar = where == MIDDLE ? 150 : (where == OLDEST ? nFirstDrawn : 299);
                Click(*chart, AtBar(*chart, nBar));
                ASSERT_TRUE(chart->m_bCursor);
                ASSERT_EQ(chart->m_nCursorBar, nBar);
            }
            Keys(*chart, VK_UP, 6);
            ExpectWhole(*chart, "up 6");
            if (where == MIDDLE) {
                EXPECT_EQ(chart->m_nCursorBar, 150);
                EXPECT_LT(chart->m_nEndVisible, chart->m_nBarCount);
            }
            Keys(*chart, VK_DOWN, 25);
            ExpectWhole(*chart, "down 25");
            Keys(*chart, VK_UP, 25);
            ExpectWhole(*chart, "up 25");
            if (where == NONE) continue;
            // The pointer over the window's last slot carries the cursor to
            // the bar drawn there, whose values the titles then read.
            const int nLast = chart->m_nFirstVisible + chart->m_nRightBlank + chart->m_nVisible - 1;
            m_texts.clear();
            chart->MouseMove(AtBar(*chart, nLast));
            if (chart->m_nEndVisible < chart->m_nBarCount) {
                EXPECT_EQ(chart->m_nCursorBar, nLast);
                EXPECT_EQ(VolumeLegend(), VolumeOf(*chart, nLast));
            }
            ExpectWhole(*chart, "pointer on the last slot");
        }
    }
}

// The other ways the window changes size or place: the wheel, a range
// dragged across the chart (zoom in about the cross-hair), and a page back.
TEST_F(ChartZoomTest, WheelDraggedRangeAndPageBackFillTheWindow)
{
    const ChartSize& size = kChartSizes[0];
    auto chart = Chart(size, 400);
    Keys(*chart, VK_DOWN, 4);
    Click(*chart, AtBar(*chart, 200));
    ASSERT_EQ(chart->m_nCursorBar, 200);
    chart->MouseWheel(0, 120, CPoint());
    ExpectWhole(*chart, "wheel");
    // A range dragged with drawing mode off zooms in about the cross-hair.
    for (int k = 0; k < 5; ++k) {
        const CPoint from = AtBar(*chart, chart->m_nCursorBar - 3), to = AtBar(*chart, chart->m_nCursorBar + 3);
        chart->LButtonDown(from);
        chart->MouseMove(to);
        chart->LButtonUp(to);
        ExpectWhole(*chart, "dragged range");
    }
    EXPECT_LT(chart->m_nVisible, 100);
    EXPECT_EQ(chart->m_nCursorBar, 200);
    // Without the cross-hair (Esc), the window in the history keeps its place
    // and the titles read the newest bar.
    chart->KeyDown(VK_ESCAPE);
    ASSERT_EQ(chart->m_nCursorBar, -1);
    ExpectWhole(*chart, "cursor ended in the history");
    // A window paged back from the newest bar.
    chart->m_nVisible = 100;
    chart->m_nEndVisible = chart->m_nBarCount;
    chart->m_nRightBlank = 10;
    chart->ClampVisibleRange();
    ASSERT_EQ(chart->m_nRightBlank, 10) << "the blank stays after the newest bar";
    chart->m_nEndVisible = static_cast<short>(chart->m_nEndVisible - 150);
    chart->ClampVisibleRange();
    ExpectWhole(*chart, "paged back");
}

}  // namespace
