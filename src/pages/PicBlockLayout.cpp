// Where the single-stock page puts its children, by layout (Level-2 or
// five-level), chart mode, size class and the maximized and ranking states.
#include "pages/PicBlock.h"

namespace {

// Works on its own copy, so a caller keeps the narrow rectangle: rcChart stays as computed while
// chart runs 2 * O further right.
CRect Widened(CRect rc, int nRight)
{
    rc.right += nRight;
    return rc;
}

// Columns and rows are measured from the right and bottom edges. Classes 2 and 3 take fifths of
// the width and thirds of the height; other classes take 24 * CW columns and 13 * LH rows. In mode
// 0, a class 2 page of 1000 x 600 at the origin with O = 10 has W = H = 200: the chart runs to
// 620, the side panel from 620 to 810, the quotes from 809. The chart gains 2 * O and each right
// column gives up O.
void LayoutLevel2(const PicLayoutInput& in, PicLayout& out)
{
    const int L = in.page.left, T = in.page.top, R = in.page.right, B = in.page.bottom;
    const int W = (R - L) / 5, H = (B - T) / 3;
    const int O = in.O, CW = in.CW, LH = in.LH;
    const bool s23 = in.nClass == 2 || in.nClass == 3;
    if (in.nMode == 0) {
        out.paneBar = s23 ? CRect(L, B - H, R - 2 * W + 2 * O + 1, B - H + 26)
                          : CRect(L, B - 13 * LH - 25, R - 48 * CW + 2 * O + 2, B - 13 * LH + 1);
        // An open ranking takes the lower part of this column, so the chart stops at the pane
        // bar's top; otherwise it stops LH above the page's bottom.
        CRect area;
        if (s23) area = in.bRankOpen ? CRect(L, T, R - 2 * W, B - H) : CRect(L, T, R - 2 * W, B - LH);
        else area = in.bRankOpen ? CRect(L, T, R - 48 * CW, B - 13 * LH - 25) : CRect(L, T, R - 48 * CW, B - LH);
        area.top += 21;
        out.rcChart = area;
        out.title = CRect(area.left, 32, area.right, area.top);
        out.chart = Widened(area, 2 * O);
        const int cr = area.right;
        CRect rank;
        if (in.bRankOpen) rank = s23 ? CRect(L, B - H + 25, cr, B) : CRect(L, B - 13 * LH - 1, cr, B);
        else rank = CRect(L, B - LH - 1, R - 48 * CW, B);
        out.rank = Widened(rank, 2 * O);
        out.rankGiven = out.rank;
        out.bRankShown = TRUE;
        out.bSideShown = TRUE;
        out.bQuote10Shown = TRUE;
        // Without the side panel these rectangles keep the values PicLayout starts with.
        if (in.bSidePanel) {
            if (s23) {
                out.sidePanel = CRect(cr + 2 * O, T, R - W + O, B - H);
                out.sideBar = CRect(cr + 2 * O, B - H, R - W + O, B - H + 26);
                out.quote10 = CRect(R - W - 1 + O, T, R, B);
            } else {
                out.sidePanel = CRect(cr + 2 * O, T, R - 24 * CW + O, B - 13 * LH - 24);
                out.sideBar = CRect(cr + 2 * O, B - 13 * LH - 24, R - 24 * CW + O, B - 13 * LH + 1);
                out.quote10 = CRect(R - 24 * CW - 1 + O, T, R, B);
            }
        }
        out.tabPanel = s23 ? CRect(cr + 2 * O, B - H + 24, R - W + O, B - LH - 2)
                           : CRect(cr + 2 * O, B - 13 * LH - 1, R - 24 * CW + O, B - LH - 2);
        out.bTabShown = TRUE;
    } else if (in.nMode == 1) {
        CRect area;
        if (in.bMaximized) area = CRect(L, T, R, B - 19);
        else area = s23 ? CRect(L - 1, T, R - 2 * W, B - LH - 2) : CRect(L - 1, T, R - 48 * CW + 1, B - LH - 2);
        area.top += 20;
        out.rcChart = area;
        // A maximized chart already reaches R, so neither it nor its bars are widened.
        const int ext = in.bMaximized ? 0 : 2 * O;
        out.chart = Widened(area, ext);
        const int cr = area.right;
        out.indicatorBar = CRect(L, area.bottom - 1, cr + ext, B);
        out.chartBarAux = CRect(L, T, cr - 250, T + 21);
        out.chartBar = CRect(L, T + 1, cr + ext, T + 21);
        out.chartBar2 = Widened(CRect(cr - 250, T, cr - 70, T + 21), ext);
        out.bKLineBars = TRUE;
        // Leaves before the ranking, side and tab places are set, and so also before the tab bar,
        // which is derived from tabPanel.
        if (in.bMaximized) return;
        out.rank = in.bRankOpen ? CRect(L, B - 13 * LH - 1, cr, B)
                                : CRect(L, B - LH - 1, R - static_cast<int>(52.8 * CW), B);
        out.bRankShown = TRUE;
        out.bSideShown = TRUE;
        out.bQuote10Shown = TRUE;
        if (s23) {
            if (in.bSidePanel) {
                out.quote10 = CRect(R - W + O, T, R, B);
                out.sidePanel = CRect(cr - 1 + 2 * O, T, R - W + 1 + O, B - H);
                out.sideBar = CRect(cr - 1 + 2 * O, B - H, R - W + 1 + O, B - H + (in.nClass == 3 ? 25 : 20));
            }
            // Computed outside the side panel test because the tab panel needs it either way. With
            // B = 600 and H = 200, class 3 gives 425 and a panel top of 423; class 2 gives 420 and
            // 418.
            const int nBarBottom = B - H + (in.nClass == 3 ? 25 : 20);
            out.tabPanel = CRect(cr - 1 + 2 * O, nBarBottom - 2, R - W + 1 + O, B - 20);
        } else {
            if (in.bSidePanel) {
                out.quote10 = CRect(R - 24 * CW - 1 + O, T, R, B);
                out.sidePanel = CRect(cr - 1 + 2 * O, T, R - 24 * CW + O, B - 13 * LH - 24);
                out.sideBar = CRect(cr - 1 + 2 * O, B - 13 * LH - 24, R - 24 * CW + O, B - 13 * LH + 1);
            }
            out.tabPanel = CRect(cr - 1 + 2 * O, B - 13 * LH - 1, R - 24 * CW + O, B - LH - 2);
        }
        out.bTabShown = TRUE;
    } else {
        out.chart = out.rcChart = in.page;
        return;
    }
    // Shares one pixel row with the tab panel, so tabPanel must be final by here.
    out.tabBar = CRect(out.tabPanel.left, out.tabPanel.bottom - 1, out.tabPanel.right, B);
    out.bTabBarPlaced = TRUE;
}

void LayoutFiveLevel(const PicLayoutInput& in, PicLayout& out)
{
    const int L = in.page.left, T = in.page.top, R = in.page.right, B = in.page.bottom;
    const int CW = in.CW, LH = in.LH;
    const bool bFull = in.nMode == 2 || (in.nMode == 1 && in.bMaximized);
    // In mode 1 the chart overlaps the right column by one pixel; in mode 0 it ends exactly where
    // the column starts.
    CRect area = bFull ? in.page : in.nMode == 1 ? CRect(L, T, R - 24 * CW + 1, B) : CRect(L, T, R - 24 * CW, B);
    if (in.nMode == 1) {
        // Cuts the bar strips off the chart: with T = 0, B = 600 and LH = 20 it spans 21 to 578,
        // and the indicator bar 577 to 600.
        CRect rc = area;
        rc.top += 21;
        rc.bottom -= LH + 2;
        out.rcChart = rc;
        out.indicatorBar = CRect(L, rc.bottom - 1, rc.right, B);
        out.chartBarAux = CRect(L, T, rc.right - 250, rc.top + 1);
        out.chartBar = CRect(L, T + 1, rc.right, rc.top + 1);
        out.chartBar2 = CRect(rc.right - 250, T, rc.right - 70, rc.top + 1);
        out.bKLineBars = TRUE;
    } else {
        out.rcChart = area;
    }
    out.chart = out.rcChart;
    if (bFull) return;
    // The right column is stacked with small overlaps: for B = 600 and LH = 20 the quotes end at
    // 403, the tab panel spans 401 to 580 and the tab bar starts at 579.
    out.quote5 = CRect(R - 24 * CW, T, R, B - 10 * LH + 3);
    out.bQuote5Shown = TRUE;
    out.tabPanel = CRect(R - 24 * CW, out.quote5.bottom - 2, R, B - LH);
    out.bTabShown = TRUE;
    out.tabBar = CRect(R - 24 * CW, B - LH - 1, R, B);
    out.bTabBarPlaced = TRUE;
}

}  // namespace

// Depends on the input alone. Each layout writes just the places it uses, so a caller must go by
// the flags for the rest.
PicLayout ComputePicLayout(const PicLayoutInput& in)
{
    PicLayout out;
    if (in.bLevel2) LayoutLevel2(in, out);
    else LayoutFiveLevel(in, out);
    return out;
}
