/*
 * Finds screen positions for floating bars by trying a short list of corners and scoring each one.
 * The placing functions first get the main window's view area, then measure the bar and collect
 * the visible windows it should avoid, and pass these rectangles to the search, whose answer moves
 * the bar. All rectangles are in screen coordinates, so they can be compared directly. An empty
 * view area stops the work before the main frame is used for measuring.
 */
#include "app/FloatingPlacement.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/MainFrame.h"
#include "platform/Wnd.h"

namespace {

long long OverlapArea(const CRect& a, const CRect& b)
{
    CRect rc;
    if (!rc.IntersectRect(a, b)) return 0;
    return static_cast<long long>(rc.Width()) * rc.Height();
}

}  // namespace

// Each candidate corner is clamped into the area, then ranked by overlap first and squared
// distance second. With a 1000x800 area at the origin, a 300x200 window wanted at (700, 0) and an
// open one covering just that spot, (700, 200) and (400, 0) are both free; the first wins, 40000
// against 90000.
CPoint PlaceFloatingWindow(const CSize& size, const CRect& rcInside, const std::vector<CRect>& rcsOpen,
                           CPoint ptWanted)
{
    // Keeps a corner inside; a window larger than the area keeps its top-left.
    auto clampX = [&](int x) { return std::max<int>(rcInside.left, std::min<int>(x, rcInside.right - size.cx)); };
    auto clampY = [&](int y) { return std::max<int>(rcInside.top, std::min<int>(y, rcInside.bottom - size.cy)); };
    // The places worth trying: the wanted one, the area's edges and the
    // edges of each open window, on either side of it.
    std::vector<int> xs = {ptWanted.x, rcInside.left, rcInside.right - size.cx};
    std::vector<int> ys = {ptWanted.y, rcInside.top, rcInside.bottom - size.cy};
    for (const CRect& rc : rcsOpen) {
        // Right of the open window, left of it, or aligned with its left edge.
        xs.insert(xs.end(), {rc.right, rc.left - size.cx, rc.left});
        ys.insert(ys.end(), {rc.bottom, rc.top - size.cy, rc.top});
    }
    CPoint best(clampX(ptWanted.x), clampY(ptWanted.y));
    long long nBestOverlap = LLONG_MAX, nBestDistance = LLONG_MAX;
    for (int x0 : xs)
        for (int y0 : ys) {
            const CPoint pt(clampX(x0), clampY(y0));
            const CRect rc(pt.x, pt.y, pt.x + size.cx, pt.y + size.cy);
            long long nOverlap = 0;
            // Summed per window, so ground shared by two open windows counts twice.
            for (const CRect& rcOpen : rcsOpen) nOverlap += OverlapArea(rc, rcOpen);
            const long long dx = pt.x - ptWanted.x, dy = pt.y - ptWanted.y;
            const long long nDistance = dx * dx + dy * dy;
            if (nOverlap < nBestOverlap || (nOverlap == nBestOverlap && nDistance < nBestDistance)) {
                best = pt;
                nBestOverlap = nOverlap;
                nBestDistance = nDistance;
            }
        }
    return best;
}

CRect MainClientOnScreen()
{
    CRect rc;
    if (!g_pMainFrame || !g_pMainFrame->IsWindow()) return rc;
    // The view's area: the menu bar stays free.
    CWnd* pView = g_pMainFrame->GetChildView();
    CWnd* pArea = pView && pView->IsWindow() ? pView : g_pMainFrame;
    pArea->GetClientRect(&rc);
    pArea->ClientToScreen(&rc);
    return rc;
}

namespace {

// The bar's window and the windows of the others shown, on the screen. A bar
// never shown has no window manager's frame yet: it will be about the main
// window's, so room is kept for one like it.
CRect FloatingBarExtent(CWnd& bar, const CRect& rcInside, const std::vector<const CWnd*>& others,
                        std::vector<CRect>& rcsOpen)
{
    for (const CWnd* p : others) {
        if (!p || p == &bar || !p->IsWindow() || !p->IsWindowVisible()) continue;
        CRect rc;
        p->GetWindowRect(&rc);
        rcsOpen.push_back(rc);
    }
    CRect rcBar;
    bar.GetWindowRect(&rcBar);
    CRect rcClient;
    bar.GetClientRect(&rcClient);
    // Equal window and client sizes are taken to mean that no frame surrounds the bar yet.
    if (rcBar.Size() == rcClient.Size()) {
        CRect rcMain;
        g_pMainFrame->GetWindowRect(&rcMain);
        // The difference also takes in the menu bar: a 1000x800 main window with a 990x740 view
        // adds 10 and 60.
        const int dx = std::max(0, rcMain.Width() - rcInside.Width()), dy = std::max(0, rcMain.Height() - rcInside.Height());
        rcBar.right += dx;
        rcBar.bottom += dy;
    }
    return rcBar;
}

}  // namespace

void PlaceFloatingBar(CWnd& bar, const std::vector<const CWnd*>& others, CPoint ptWanted)
{
    const CRect rcInside = MainClientOnScreen();
    if (rcInside.IsRectEmpty() || !bar.IsWindow()) return;
    std::vector<CRect> rcsOpen;
    const CRect rcBar = FloatingBarExtent(bar, rcInside, others, rcsOpen);
    CRect rcIn;
    rcIn.IntersectRect(rcBar, rcInside);
    // The intersection equals the bar only if the bar lies wholly inside.
    BOOL bClear = rcIn == rcBar;
    for (const CRect& rc : rcsOpen) bClear = bClear && OverlapArea(rcBar, rc) == 0;
    if (bClear) return;
    const CPoint pt = PlaceFloatingWindow(rcBar.Size(), rcInside, rcsOpen, ptWanted);
    // The size stays untouched because rcBar may include room for a frame that does not exist yet.
    bar.SetWindowPos(nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceFloatingBarIn(CWnd& bar, const std::vector<const CWnd*>& others, const CRect& rcArea)
{
    CRect rcInside;
    if (!bar.IsWindow() || !rcInside.IntersectRect(rcArea, MainClientOnScreen())) return;
    std::vector<CRect> rcsOpen;
    // The whole view is passed, not rcInside: measured against a narrower area, the estimated
    // frame would grow by the difference.
    const CRect rcBar = FloatingBarExtent(bar, MainClientOnScreen(), others, rcsOpen);
    const CPoint pt = PlaceFloatingWindow(rcBar.Size(), rcInside, rcsOpen, CPoint(rcInside.right - rcBar.Width(), rcInside.top));
    bar.SetWindowPos(nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CSize FloatingBarSize(CWnd& bar)
{
    const CRect rcInside = MainClientOnScreen();
    if (rcInside.IsRectEmpty() || !bar.IsWindow()) return CSize(0, 0);
    std::vector<CRect> rcsOpen;
    return FloatingBarExtent(bar, rcInside, {}, rcsOpen).Size();
}
