// The line, fan and regression tools.
#include <cmath>

#include "charts/draw/BoxTool.h"
#include "charts/draw/DrawToolBlock.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/IntRange.h"

namespace {

// Draws straight-line tools from the two dragged points in m_rect and keeps the resulting screen
// ends for HitTest, which therefore depends on an earlier DrawShape. The fan tools share
// DrawBaseLine and AddEnd, which collect one end per line. The regression tools build on each
// other: DrawFitted lays the middle line, DrawBand adds the parallels and HGSXLineTool the rays,
// and a failed fit stops the later stages. PXLineTool instead draws a shifted copy of another
// tool.
void Line(CDC* pDC, CPoint a, CPoint b)
{
    pDC->MoveTo(a);
    pDC->LineTo(b);
}

// The end at the right edge R of the line through a and b (a.x < b.x).
CPoint RayEnd(CPoint a, CPoint b, int R)
{
    // a.x < b.x also keeps the divisor from being zero. With a (10,100), b (30,110) and R 90 the
    // row is 60 * 10 / 20 + 110 = 140.
    return CPoint(R, ToScreenCoord(static_cast<long long>(R - b.x) * (b.y - a.y) / (b.x - a.x) + b.y));
}

}  // namespace

void LineTool::DrawShape(CDC* pDC, CPen* pSolid, CPen*, BOOL)
{
    const CPoint p1 = m_rect.TopLeft(), p2 = m_rect.BottomRight();
    // The ends are kept left to right because HGSXLineTool extends the line from m_ptLine[1]. A
    // vertical line takes the other branch and gets no ray, its x values being equal.
    if (p1.x < p2.x) {
        m_ptLine[0] = p1;
        m_ptLine[1] = p2;
    } else {
        m_ptLine[0] = p2;
        m_ptLine[1] = p1;
    }
    pDC->SelectObject(pSolid);
    Line(pDC, m_ptLine[0], m_ptLine[1]);
}

BOOL LineTool::HitTest(int x, int y)
{
    return IsNearSegment(m_ptLine[0].x, m_ptLine[0].y, m_ptLine[1].x, m_ptLine[1].y, x, y);
}

void QSLineTool::DrawShape(CDC* pDC, CPen* pSolid, CPen*, BOOL)
{
    const CRect rc = PriceRect();
    const int x1 = m_rect.left, y1 = m_rect.top, x2 = m_rect.right;
    const int w = x2 - x1, h = m_rect.bottom - y1;
    if (w != 0) {
        // The line is extended to both pane edges: through (10,50) and (30,60) in a pane from x 0
        // to 100 it runs from row 45 to row 95.
        m_ptLine[0] = CPoint(rc.left, ToScreenCoord(y1 + static_cast<long long>(rc.left - x1) * h / w));
        m_ptLine[1] = CPoint(rc.right, ToScreenCoord(y1 + static_cast<long long>(rc.right - x1) * h / w));
    } else {
        // A vertical line has no slope to divide by, so it takes the pane's full height.
        m_ptLine[0] = CPoint(x1, rc.top);
        m_ptLine[1] = CPoint(x2, rc.bottom);
    }
    pDC->SelectObject(pSolid);
    Line(pDC, m_ptLine[0], m_ptLine[1]);
}

void GanTool::AddEnd(CDC* pDC, int x, int y)
{
    Line(pDC, m_rect.TopLeft(), CPoint(x, y));
    // Seven ends hold the base line and the six side lines of GanTool. A line past that is still
    // drawn, but HitTest does not know it.
    if (m_nLines < 7) m_ptEnds[m_nLines++] = CPoint(x, y);
}

// Returns TRUE for a vertical base line, leaving pX and pD unset: there is no fan to draw then.
// Otherwise they give the pane edge the drag points to and the row offset there, from which
// callers derive the other lines.
BOOL GanTool::DrawBaseLine(CDC* pDC, CPen* pSolid, int* pX, long long* pD)
{
    // Each draw collects its ends anew; without the reset the list would fill up and keep old
    // positions.
    m_nLines = 0;
    const CRect rc = PriceRect();
    const int x1 = m_rect.left, y1 = m_rect.top;
    const int w = m_rect.right - x1, h = m_rect.bottom - y1;
    pDC->SelectObject(pSolid);
    if (w == 0) {
        AddEnd(pDC, x1, y1 > m_rect.bottom ? rc.top : rc.bottom);
        return TRUE;
    }
    // From (10,50) to (30,60) with the right edge at 90, the offset is 80 * 10 / 20 = 40. Negating
    // w for a leftward drag keeps the offset's sign that of h.
    if (w > 0) {
        *pX = rc.right;
        *pD = static_cast<long long>(rc.right - x1) * h / w;
    } else {
        *pX = rc.left;
        *pD = static_cast<long long>(x1 - rc.left) * h / (-static_cast<long long>(w));
    }
    AddEnd(pDC, *pX, ToScreenCoord(y1 + *pD));
    return FALSE;
}

void GanTool::DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL)
{
    int X = 0;
    long long D = 0;
    if (DrawBaseLine(pDC, pSolid, &X, &D)) return;
    pDC->SelectObject(pDotted);
    const int y1 = m_rect.top;
    // Each k gives one steeper and one flatter line: an offset of 40 becomes 80 and 20, 160 and
    // 10, 320 and 5.
    for (int k : {2, 4, 8}) {
        AddEnd(pDC, X, ToScreenCoord(y1 + D * k));
        AddEnd(pDC, X, ToScreenCoord(y1 + D / k));
    }
}

BOOL GanTool::HitTest(int x, int y)
{
    for (int i = 0; i < m_nLines; ++i)
        if (IsNearSegment(m_rect.left, m_rect.top, m_ptEnds[i].x, m_ptEnds[i].y, x, y)) return TRUE;
    return FALSE;
}

void SZTool::DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL)
{
    int X = 0;
    long long D = 0;
    if (DrawBaseLine(pDC, pSolid, &X, &D)) return;
    pDC->SelectObject(pDotted);
    // Each ratio scales the base line's offset at the edge; trunc cuts toward zero, so upward and
    // downward drags are treated alike.
    for (float r : m_fRatios)
        AddEnd(pDC, X, ToScreenCoord(m_rect.top + std::trunc(static_cast<double>(static_cast<float>(D) * r))));
}

PXLineTool::~PXLineTool()
{
    // The tool owns its copy; deleting a null pointer does nothing.
    delete m_pCopy;
}

void PXLineTool::DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL)
{
    if (!m_pCopy) return;
    // The centre of the copied rectangle goes to the second point. The shift starts from the
    // unchanged m_rcCopy, so repeated draws do not add up: (10,20)-(30,40) with the point at
    // (50,35) moves by 30 and 5.
    const int dx = m_rect.right - (m_rcCopy.left + m_rcCopy.right) / 2;
    const int dy = m_rect.bottom - (m_rcCopy.top + m_rcCopy.bottom) / 2;
    m_pCopy->m_rect = CRect(m_rcCopy.left + dx, m_rcCopy.top + dy, m_rcCopy.right + dx, m_rcCopy.bottom + dy);
    m_pCopy->ScreenToData();
    m_pCopy->DataToScreen();
    // FALSE is passed for the finished tool too, so a copied tool that writes its labels only when
    // bFinal is set writes none.
    m_pCopy->DrawShape(pDC, pSolid, pDotted, FALSE);
}

BOOL XXHGLineTool::DrawFitted(CDC* pDC, CPen* pSolid, BOOL bFinal)
{
    m_bFitted = FALSE;
    if (!m_pOwner) return FALSE;
    m_nIndex1 = m_pOwner->XToIndex(m_rect.left);
    m_nIndex2 = m_pOwner->XToIndex(m_rect.right);
    const BOOL bSwapped = m_nIndex1 > m_nIndex2;
    // CalcRegression takes the earlier index first.
    if (bSwapped) std::swap(m_nIndex1, m_nIndex2);
    if (!m_pOwner->CalcRegression(m_nIndex1, m_nIndex2, &m_fStart, &m_fEnd, &m_fAbove, &m_fBelow)) return FALSE;
    // Swapped back, so that m_fStart belongs to m_rect.left again: after a drag from index 40 to
    // 10 it holds the line's value at 40.
    if (bSwapped) std::swap(m_fStart, m_fEnd);
    m_bFitted = TRUE;
    const CRect rc = PriceRect();
    pDC->SelectObject(pSolid);
    // During the drag two verticals mark the ends of the range being fitted.
    if (!bFinal) {
        Line(pDC, CPoint(m_rect.left, rc.top), CPoint(m_rect.left, rc.bottom));
        Line(pDC, CPoint(m_rect.right, rc.top), CPoint(m_rect.right, rc.bottom));
    }
    // The fit replaces the dragged rows: only the x positions of the two points influence the
    // line.
    m_rect.top = m_pOwner->PriceToY(m_fStart);
    m_rect.bottom = m_pOwner->PriceToY(m_fEnd);
    LineTool::DrawShape(pDC, pSolid, nullptr, bFinal);
    return TRUE;
}

void XXHGLineTool::DrawShape(CDC* pDC, CPen* pSolid, CPen*, BOOL bFinal)
{
    DrawFitted(pDC, pSolid, bFinal);
}

BOOL HGDLineTool::DrawBand(CDC* pDC, CPen* pSolid, BOOL bFinal)
{
    if (!DrawFitted(pDC, pSolid, bFinal)) return FALSE;
    const int x1 = m_rect.left, x2 = m_rect.right;
    // Shifts both ends by the same price, parallel to the fitted line. With 10.0 and 12.0, an
    // offset of 0.5 gives 10.5 and 12.5. The ends are stored left to right, as RayEnd needs them.
    auto band = [&](float fOffset, CPoint* pEnds) {
        const CPoint a(x1, m_pOwner->PriceToY(m_fStart + fOffset));
        const CPoint b(x2, m_pOwner->PriceToY(m_fEnd + fOffset));
        pEnds[0] = x1 < x2 ? a : b;
        pEnds[1] = x1 < x2 ? b : a;
        pDC->SelectObject(pSolid);
        Line(pDC, pEnds[0], pEnds[1]);
    };
    // m_fBelow is negative, so adding it moves the line down. An offset of 0 would only repeat the
    // middle line.
    if (m_fAbove > 0) band(m_fAbove, m_ptUpper);
    if (m_fBelow < 0) band(m_fBelow, m_ptLower);
    return TRUE;
}

void HGDLineTool::DrawShape(CDC* pDC, CPen* pSolid, CPen*, BOOL bFinal)
{
    DrawBand(pDC, pSolid, bFinal);
}

BOOL HGDLineTool::HitTest(int x, int y)
{
    if (LineTool::HitTest(x, y)) return TRUE;
    // The conditions match DrawBand's, since m_ptUpper and m_ptLower are written only under them.
    if (m_fAbove > 0 && IsNearSegment(m_ptUpper[0].x, m_ptUpper[0].y, m_ptUpper[1].x, m_ptUpper[1].y, x, y))
        return TRUE;
    return m_fBelow < 0 && IsNearSegment(m_ptLower[0].x, m_ptLower[0].y, m_ptLower[1].x, m_ptLower[1].y, x, y);
}

void HGSXLineTool::DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal)
{
    // Cleared before the fit, so that a failed one leaves no old ray to hit.
    m_bRay[0] = m_bRay[1] = m_bRay[2] = FALSE;
    if (!DrawBand(pDC, pSolid, bFinal)) return;
    const int R = PriceRect().right;
    pDC->SelectObject(pDotted);
    // Both points on the same x would make RayEnd divide by zero.
    if (m_ptLine[0].x < m_ptLine[1].x) {
        m_ptRay = RayEnd(m_ptLine[0], m_ptLine[1], R);
        Line(pDC, m_ptLine[1], m_ptRay);
        m_bRay[0] = TRUE;
    }
    if (m_fAbove > 0 && m_ptUpper[0].x < m_ptUpper[1].x) {
        m_ptUpperRay = RayEnd(m_ptUpper[0], m_ptUpper[1], R);
        Line(pDC, m_ptUpper[1], m_ptUpperRay);
        m_bRay[1] = TRUE;
    }
    if (m_fBelow < 0 && m_ptLower[0].x < m_ptLower[1].x) {
        m_ptLowerRay = RayEnd(m_ptLower[0], m_ptLower[1], R);
        Line(pDC, m_ptLower[1], m_ptLowerRay);
        m_bRay[2] = TRUE;
    }
}

BOOL HGSXLineTool::HitTest(int x, int y)
{
    if (HGDLineTool::HitTest(x, y)) return TRUE;
    // The rays start at the right ends; the stretches before them are covered by
    // HGDLineTool::HitTest.
    if (m_bRay[0] && IsNearSegment(m_ptLine[1].x, m_ptLine[1].y, m_ptRay.x, m_ptRay.y, x, y)) return TRUE;
    if (m_bRay[1] && IsNearSegment(m_ptUpper[1].x, m_ptUpper[1].y, m_ptUpperRay.x, m_ptUpperRay.y, x, y))
        return TRUE;
    return m_bRay[2] && IsNearSegment(m_ptLower[1].x, m_ptLower[1].y, m_ptLowerRay.x, m_ptLowerRay.y, x, y);
}
