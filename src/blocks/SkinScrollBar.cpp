/*
 * Paints a scroll bar in the skin's colours and turns mouse input into a position between 0 and
 * the total less one page. SetRect places the bar and its arrows, SetRange and SetPos give the
 * numbers, and Draw works out the thumb from them. The mouse methods hit-test against the thumb of
 * the last Draw. A drag runs from LButtonDown through MouseMove to LButtonUp, with m_ptDrag
 * holding the point already accounted for.
 */
#include "blocks/SkinScrollBar.h"

#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

// The skin colours.
constexpr COLORREF kTrack = RGB(36, 36, 36);
constexpr COLORREF kTrackLine = RGB(60, 60, 60);
constexpr COLORREF kBox = RGB(72, 72, 72);
constexpr COLORREF kBoxLight = RGB(120, 120, 120);
constexpr COLORREF kBoxDark = RGB(24, 24, 24);
constexpr COLORREF kArrow = RGB(210, 210, 210);
constexpr COLORREF kThumb = RGB(96, 96, 96);
constexpr COLORREF kThumbLight = RGB(150, 150, 150);
constexpr COLORREF kGrip = RGB(40, 40, 40);

// The right and bottom edges are outside, so rectangles that share an edge do not both claim a
// point.
BOOL Inside(const CRect& rc, CPoint pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

}  // namespace

// Directions are 0 left, 1 right, 2 up and any other value down. A box with a side under 4 pixels
// is painted without its arrow, as a quarter of that side rounds to 0.
void DrawSkinArrow(CDC* pDC, const CRect& rc, int nDirection)
{
    if (!pDC || rc.IsRectEmpty()) return;
    pDC->FillSolidRect(&rc, kBox);
    pDC->Draw3dRect(&rc, kBoxLight, kBoxDark);
    const int x = (rc.left + rc.right) / 2;
    const int y = (rc.top + rc.bottom) / 2;
    const int h = (rc.Width() < rc.Height() ? rc.Width() : rc.Height()) / 4;
    if (h <= 0) return;
    POINT pts[3];
    switch (nDirection) {
    case 0: pts[0] = {x - h, y}; pts[1] = {x + h / 2 + 1, y - h}; pts[2] = {x + h / 2 + 1, y + h}; break;
    case 1: pts[0] = {x + h, y}; pts[1] = {x - h / 2 - 1, y - h}; pts[2] = {x - h / 2 - 1, y + h}; break;
    case 2: pts[0] = {x, y - h}; pts[1] = {x - h, y + h / 2 + 1}; pts[2] = {x + h, y + h / 2 + 1}; break;
    default: pts[0] = {x, y + h}; pts[1] = {x - h, y - h / 2 - 1}; pts[2] = {x + h, y - h / 2 - 1}; break;
    }
    CPen pen(PS_SOLID, 1, kArrow);
    CBrush brush(kArrow);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->Polygon(pts, 3);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}

BOOL CSkinScrollBar::Reserved0(int)
{
    return TRUE;
}

// The style is stored before SetRect, which lays the arrows out by orientation. With a total of 0
// the bar neither paints nor takes clicks until SetRange gives it one.
void CSkinScrollBar::Create(int nStyle, int left, int top, int right, int bottom)
{
    m_bVisible = TRUE;
    m_nTotal = 0;
    m_bDragging = FALSE;
    m_nStyle = nStyle;
    SetRect(left, top, right, bottom);
}

void CSkinScrollBar::SetRect(int left, int top, int right, int bottom)
{
    m_rcBar.SetRect(left, top, right, bottom);
    const int a = SKIN_ARROW_SIZE;
    if (IsVertical()) {
        m_rcUpArrow.SetRect(left, top, right, top + a + 1);
        m_rcDownArrow.SetRect(left, bottom - a - 1, right, bottom);
    } else {
        m_rcUpArrow.SetRect(left, top, left + a + 1, bottom);
        m_rcDownArrow.SetRect(right - a - 1, top, right, bottom);
    }
}

// A page larger than the total empties the range, which hides the bar. The position is not
// adjusted here, so follow a new range with SetPos.
void CSkinScrollBar::SetRange(int nTotal, int nPage)
{
    if (nPage > nTotal) nTotal = nPage = 0;
    m_nTotal = nTotal;
    m_nPage = nPage;
}

void CSkinScrollBar::SetPos(int nPos)
{
    m_nPos = nPos;
    Clamp();
}

// Returns TRUE when the position had to be corrected. The lower bound is applied last, so the
// result is never negative.
BOOL CSkinScrollBar::Clamp()
{
    const int nOld = m_nPos;
    if (m_nPos > m_nTotal - m_nPage) m_nPos = m_nTotal - m_nPage;
    if (m_nPos < 0) m_nPos = 0;
    return m_nPos != nOld;
}

// Scales position and page to the track. With a track of 200, a total of 100, a page of 20 and
// position 40, the thumb starts 80 pixels in and is 40 long.
void CSkinScrollBar::CalcThumbRect()
{
    const BOOL bVert = IsVertical();
    CRect rc = m_rcBar;
    // Along the bar: lo/hi are the ends the thumb may use.
    const int lo = bVert ? m_rcUpArrow.bottom : m_rcUpArrow.right;
    const int hi = bVert ? m_rcDownArrow.top : m_rcDownArrow.left;
    const int L = (bVert ? m_rcBar.Height() : m_rcBar.Width()) - 2 * SKIN_ARROW_SIZE;
    int first, last;
    if (m_nTotal <= 0 || m_nPage == m_nTotal) {
        first = lo;
        last = hi;
    } else {
        // The product is taken in 64 bits, so a large total cannot overflow it before the
        // division.
        const int s = static_cast<int>(static_cast<long long>(m_nPos) * L / m_nTotal);
        const int n = static_cast<int>(static_cast<long long>(m_nPage) * L / m_nTotal);
        first = lo + s;
        if (first < lo) first = lo;
        if (first > hi - n) first = hi - n;
        last = first + n;
        // At the last position the thumb is pinned to the end, since the rounded-down divisions
        // could leave a gap there.
        if (m_nPos + m_nPage == m_nTotal) {
            last = hi;
            first = last - n;
        }
        const int m = SKIN_ARROW_SIZE;
        // A long list would shrink the thumb to almost nothing, so it is at least one arrow size
        // long. It grows toward the end, or backwards from its old end when there is no room.
        if (last - first < m) {
            const int lastBefore = last;
            last = first + m;
            if (last > hi) {
                last = lastBefore;
                first = last - m;
                if (first < lo) first = lo;
            }
        }
    }
    if (bVert) {
        rc.top = first;
        rc.bottom = last;
        rc.left += 1;
        rc.right -= 1;
    } else {
        rc.left = first;
        rc.right = last;
        rc.top += 1;
        rc.bottom -= 1;
    }
    m_rcThumb = rc;
}

void CSkinScrollBar::Draw(CDC* pDC)
{
    if (!pDC || !m_bVisible || m_nTotal == 0) return;
    // Refreshed on each paint; LButtonDown and the page steps use this stored rectangle.
    CalcThumbRect();
    const BOOL bVert = IsVertical();
    // Track
    pDC->FillSolidRect(&m_rcBar, kTrack);
    if (bVert) pDC->FillSolidRect(m_rcBar.left, m_rcBar.top, 1, m_rcBar.Height(), kTrackLine);
    else pDC->FillSolidRect(m_rcBar.left, m_rcBar.top, m_rcBar.Width(), 1, kTrackLine);
    // Arrows
    DrawSkinArrow(pDC, m_rcUpArrow, bVert ? 2 : 0);
    DrawSkinArrow(pDC, m_rcDownArrow, bVert ? 3 : 1);
    // Thumb with its grip in the middle
    if (m_rcThumb.IsRectEmpty()) return;
    pDC->FillSolidRect(&m_rcThumb, kThumb);
    pDC->Draw3dRect(&m_rcThumb, kThumbLight, kBoxDark);
    CPoint c = m_rcThumb.CenterPoint();
    // Three grip lines, at -2, 0 and 2 from the centre, left out when the thumb is 8 pixels or
    // shorter.
    for (int k = -2; k <= 2; k += 2) {
        if (bVert && m_rcThumb.Height() > 8) pDC->FillSolidRect(m_rcThumb.left + 4, c.y + k, m_rcThumb.Width() - 8, 1, kGrip);
        if (!bVert && m_rcThumb.Width() > 8) pDC->FillSolidRect(c.x + k, m_rcThumb.top + 4, 1, m_rcThumb.Height() - 8, kGrip);
    }
}

// Grabbing the thumb starts a drag but returns FALSE, as nothing has moved yet. An arrow returns
// TRUE only when its step stayed within the range.
BOOL CSkinScrollBar::LButtonDown(CPoint pt)
{
    if (!Inside(m_rcBar, pt) || !m_bVisible || m_nTotal == 0) return FALSE;
    m_bDragging = Inside(m_rcThumb, pt);
    if (m_bDragging) {
        m_ptDrag = pt;
        return FALSE;
    }
    const BOOL bVert = IsVertical();
    BOOL bMoved = FALSE;
    if (Inside(m_rcUpArrow, pt)) {
        --m_nPos;
        bMoved = !Clamp();
        return bMoved;
    }
    if (Inside(m_rcDownArrow, pt)) {
        ++m_nPos;
        bMoved = !Clamp();
        return bMoved;
    }
    const int v = bVert ? pt.y : pt.x;
    const int upEnd = bVert ? m_rcUpArrow.bottom : m_rcUpArrow.right;
    const int downStart = bVert ? m_rcDownArrow.top : m_rcDownArrow.left;
    const int thumbLo = bVert ? m_rcThumb.top : m_rcThumb.left;
    const int thumbHi = bVert ? m_rcThumb.bottom : m_rcThumb.right;
    if (upEnd < v && v < thumbLo) {
        m_nPos -= m_nPage;
        bMoved = TRUE;
    } else if (thumbHi < v && v < downStart) {
        m_nPos += m_nPage;
        bMoved = TRUE;
    }
    // A page step keeps its answer even when the clamp undoes it.
    Clamp();
    return bMoved;
}

// Returns the step taken from the mouse travel before clamping, so it can be nonzero at an end of
// the range.
int CSkinScrollBar::MouseMove(CPoint pt)
{
    if (!m_bDragging || !m_bVisible || m_nTotal == 0) return 0;
    const BOOL bVert = IsVertical();
    const int T = bVert ? m_rcBar.Height() - 2 * m_rcUpArrow.Height() : m_rcBar.Width() - 2 * m_rcUpArrow.Width();
    if (T <= 0) return 0;
    const int delta = bVert ? pt.y - m_ptDrag.y : pt.x - m_ptDrag.x;
    const int d = static_cast<int>(static_cast<long long>(delta) * m_nTotal / T);
    if (d == 0) return 0;
    // The drag point advances only by the pixels the whole steps account for. With a track of 200
    // and a total of 100, 5 pixels give 2 steps and use up 4; the fifth carries over, so slow
    // drags are not lost.
    const int nAdvance = static_cast<int>(static_cast<long long>(d) * T / m_nTotal);
    if (bVert) {
        m_ptDrag.x = pt.x;
        m_ptDrag.y += nAdvance;
    } else {
        m_ptDrag.y = pt.y;
        m_ptDrag.x += nAdvance;
    }
    m_nPos += d;
    Clamp();
    return d;
}

BOOL CSkinScrollBar::LButtonUp(CPoint pt)
{
    if (!m_bDragging || !m_bVisible || m_nTotal == 0) return FALSE;
    // The drag ends here even when the checks below report no movement; a page of 0 leaves before
    // the division by it.
    m_bDragging = FALSE;
    if (m_nPage == 0) return FALSE;
    const int d = (IsVertical() ? pt.y - m_ptDrag.y : pt.x - m_ptDrag.x) / m_nPage;
    if (d == 0) return FALSE;
    m_nPos += d;
    return !Clamp();
}

// Moves one position per message whatever the size of zDelta. Both steps check their bound first,
// so no clamp is needed, and a horizontal bar ignores the wheel.
BOOL CSkinScrollBar::MouseWheel(UINT, short zDelta, CPoint)
{
    if (!IsVertical()) return TRUE;
    if (zDelta > 0) {
        if (m_nPos > 0) --m_nPos;
    } else if (zDelta < 0) {
        if (m_nPos < m_nTotal - m_nPage) ++m_nPos;
    }
    return TRUE;
}
