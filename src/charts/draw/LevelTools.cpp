// The level, cycle, text and arc tools.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "charts/draw/BoxTool.h"
#include "charts/draw/DrawToolBlock.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/IntRange.h"

namespace {

// Draws and hit-tests tools whose shape follows from the two dragged points in m_rect, with
// left/top the first point and right/bottom the second, in either direction. The cycle and text
// tools leave their screen positions in m_xLines and m_rcText while drawing, and HitTest reads
// those, so it answers for the last DrawShape. The level and arc tools work out their geometry
// from m_rect again on each hit test. The text tool also appends its string to the base tool's
// 20-byte record.
void Line(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

// The vertical lines of a cycle tool from index i on, stepping by next(),
// until the pane's right edge. A slot width of 0 or an index past the
// 16-bit range would never reach the edge: the walk also stops when x stops
// growing, at the index limit and after MAX_CYCLE_LINES lines.
template <class Step>
void WalkCycleLines(CDrawToolBlock* pOwner, CDC* pDC, const CRect& rc, int i, std::vector<uint32_t>& xs,
                    Step next, const std::function<void(int, int)>& onLine)
{
    // Starts below any screen x, so a first line left of the pane, with a negative x, still passes
    // the growth test.
    int nLastX = INT32_MIN;
    // xs.size() is the line count, so callers clear xs first. The index is tested before the cast
    // to short below, which would otherwise wrap past 32767.
    while (static_cast<int>(xs.size()) < MAX_CYCLE_LINES && i >= 0 && i <= 32767) {
        const int x = pOwner->IndexToX(static_cast<short>(i));
        if (x >= rc.right || x <= nLastX) break;
        nLastX = x;
        Line(pDC, x, rc.top, x, rc.bottom);
        // A negative x is stored as its unsigned bit pattern; NearAnyX casts it back to int before
        // comparing.
        xs.push_back(static_cast<uint32_t>(x));
        if (onLine) onLine(i, x);
        const int nStep = next();
        if (nStep <= 0) break;
        i += nStep;
    }
}

// The row of a level n / 1000 of the way from the first point to the second.
int LevelY(const CRect& rect, uint32_t n)
{
    // The difference is taken in 64 bits and the division cuts toward zero: top 100, bottom 300
    // and n 618 give 100 + 123 = 223. With bottom above top the levels run upwards.
    return ToScreenCoord(rect.top + (static_cast<long long>(rect.bottom) - rect.top) * n / 1000);
}

BOOL NearAnyX(const std::vector<uint32_t>& xs, int x)
{
    for (uint32_t xi : xs)
        if (std::abs(x - static_cast<int>(xi)) <= 3) return TRUE;
    return FALSE;
}

}  // namespace

// Levels are thousandths of the dragged height; 1618 and 2618 lie beyond the second point.
GoldLineTool::GoldLineTool() : m_levels{0, 236, 382, 500, 618, 1000, 1618, 2618} {}
BDLineTool::BDLineTool() { m_levels = {0, 250, 333, 500, 1000}; }
// Eighths and thirds of the dragged height, rounded to thousandths.
BFBLineTool::BFBLineTool() { m_levels = {0, 125, 250, 333, 375, 500, 625, 667, 750, 875, 1000}; }

BOOL GoldLineTool::HasMoved()
{
    // Only the height counts, because the levels span the whole pane width: a purely sideways drag
    // gives no usable spacing.
    return std::abs(m_rect.bottom - m_rect.top) > 5;
}

void GoldLineTool::DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL bFinal)
{
    const CRect rc = PriceRect();
    for (uint32_t n : m_levels) {
        const int y = LevelY(m_rect, n);
        // 0 and 1000, the rows of the two dragged points, are solid and get no label; 1618 is
        // dotted like the levels in between.
        pDC->SelectObject(n % 1000 == 0 ? pSolid : pDotted);
        Line(pDC, rc.left, y, rc.right, y);
        if (bFinal && n % 1000 != 0) {
            CString s;
            s.Format("%.01f%%", n / 10.0);
            // The rectangle ends at the level's row, so DT_BOTTOM sets the text on top of its
            // line. 618 reads 61.8%.
            CRect rcText(rc.left, rc.top, rc.right, y);
            pDC->DrawText(s, &rcText, DT_SINGLELINE | DT_LEFT | DT_BOTTOM);
        }
    }
}

BOOL GoldLineTool::HitTest(int, int y)
{
    for (uint32_t n : m_levels)
        if (std::abs(static_cast<long long>(LevelY(m_rect, n)) - y) <= 3) return TRUE;
    return FALSE;
}

// The distance in indices between the two points is the period. Points at indices 10 and 25 give
// lines at 10, 25, 40 and so on, with the label 15 beside the line at 25.
void PeriodLineTool::DrawShape(CDC* pDC, CPen* pSolid, CPen*, BOOL bFinal)
{
    // Emptied before the early returns, so a tool that draws nothing cannot be hit at old
    // positions.
    m_xLines.clear();
    if (!m_pOwner) return;
    short i1 = m_pOwner->XToIndex(m_rect.left), i2 = m_pOwner->XToIndex(m_rect.right);
    if (i1 > i2) std::swap(i1, i2);
    // Also the case of a chart without data, where XToIndex gives -1 for both points.
    if (i1 == i2) return;
    pDC->SelectObject(pSolid);
    const int p = i2 - i1;
    const CRect rc = PriceRect();
    WalkCycleLines(m_pOwner, pDC, rc, i1, m_xLines, [p] { return p; }, [&](int i, int x) {
        if (bFinal && i == i2) {
            CString s;
            s.Format("%d", p);
            CRect rcText(x, rc.top, rc.right, rc.bottom);
            pDC->DrawText(s, &rcText, DT_SINGLELINE | DT_LEFT | DT_BOTTOM);
        }
    });
}

BOOL PeriodLineTool::HitTest(int x, int)
{
    return NearAnyX(m_xLines, x);
}

// Only the second point's x matters. The steps are 1, 1, 2, 3, 5, so from index 10 the lines fall
// on 10, 11, 12, 14, 17 and 22.
void F_PerLineTool::DrawShape(CDC* pDC, CPen* pSolid, CPen*, BOOL)
{
    m_xLines.clear();
    if (!m_pOwner) return;
    pDC->SelectObject(pSolid);
    int a = 0, b = 1;
    WalkCycleLines(m_pOwner, pDC, PriceRect(), m_pOwner->XToIndex(m_rect.right), m_xLines, [&a, &b] {
        const int nStep = b;
        const int c = a + b;
        a = b;
        b = c;
        return nStep;
    }, nullptr);
}

BOOL F_PerLineTool::HitTest(int x, int)
{
    return NearAnyX(m_xLines, x);
}

// Only sizes the rubber band before the user's text is entered.
TextTool::TextTool() : m_strText("ABC"), m_rcText(0, 0, 0, 0) {}

void TextTool::DrawShape(CDC* pDC, CPen* pSolid, CPen*, BOOL bFinal)
{
    const CSize size = pDC->GetTextExtent(m_strText);
    const int x2 = m_rect.right, y2 = m_rect.bottom;
    // The second point is the lower left corner of the text; the size depends on the font selected
    // in pDC.
    m_rcText = CRect(x2, y2 - size.cy - 1, x2 + size.cx + 1, y2);
    if (bFinal) {
        CRect rc = m_rcText;
        pDC->DrawText(m_strText, &rc, DT_SINGLELINE | DT_LEFT | DT_BOTTOM);
    } else {
        pDC->SelectObject(pSolid);
        // Without the hollow brush, Rectangle would fill the box and cover the chart during the
        // drag.
        pDC->SelectStockObject(HOLLOW_BRUSH);
        pDC->Rectangle(&m_rcText);
    }
}

BOOL TextTool::HitTest(int x, int y)
{
    // PtInRect leaves out the right and bottom edges, so the row of the second point itself is no
    // hit.
    return m_rcText.PtInRect(CPoint(x, y));
}

// Returns the bytes used, or 0 when the record is too short or the base part does not take exactly
// 20 bytes.
int TextTool::Load(const BYTE* p, int nLength)
{
    if (nLength < 20 + TOOL_TEXT_BYTES || BoxTool::Load(p, nLength) != 20) return 0;
    char text[TOOL_TEXT_BYTES + 1];
    std::memcpy(text, p + 20, TOOL_TEXT_BYTES);
    // A text that fills the whole field has no terminator in the file.
    text[TOOL_TEXT_BYTES] = 0;
    // Files written before texts were cut on a character boundary may end
    // in half a character: it is dropped.
    CString str(text);
    const int n = str.GetLength();
    int i = 0;
    while (i < n) {
        const BYTE c = static_cast<BYTE>(str[i]);
        if (c >= 0x81 && c <= 0xFE) {
            // A lead byte without its second byte: i stays in front of it, so the bytes 41 B0 A1
            // B0 keep their first three.
            if (i + 1 >= n) break;
            i += 2;
        } else {
            ++i;
        }
    }
    m_strText = str.Left(i);
    return 20 + TOOL_TEXT_BYTES;
}

int TextTool::Save(BYTE* p)
{
    BoxTool::Save(p);
    // The zero padding ends a short text for Load and keeps old buffer contents out of the file.
    std::memset(p + 20, 0, TOOL_TEXT_BYTES);
    const CString s = CutOnCharBoundary(m_strText, TOOL_TEXT_BYTES);
    std::memcpy(p + 20, static_cast<LPCSTR>(s), static_cast<size_t>(s.GetLength()));
    return 20 + TOOL_TEXT_BYTES;
}

void ArcTool::DrawShape(CDC* pDC, CPen* pSolid, CPen*, BOOL)
{
    const int x1 = m_rect.left, y1 = m_rect.top, x2 = m_rect.right, y2 = m_rect.bottom;
    const int w = x2 - x1, h = y2 - y1;
    pDC->SelectObject(pSolid);
    CRect box;
    CPoint ptStart(x1, y1), ptEnd;
    // The arc is half an ellipse through both points, and the sign of w * h picks its centre: (x2,
    // y1) here, (x1, y2) otherwise. From (10,10) to (30,20) the box is (10,0)-(50,20), and the
    // counterclockwise arc runs from (10,10) through (30,20) to (50,10).
    if (static_cast<long long>(w) * h > 0) {
        box = CRect(x1, 2 * y1 - y2, 2 * x2 - x1, y2);
        ptEnd = CPoint(2 * x2 - x1, y1);
    } else {
        box = CRect(2 * x1 - x2, y1, x2, 2 * y2 - y1);
        ptEnd = CPoint(x1, 2 * y2 - y1);
    }
    // Drags to the left or upwards give a reversed box; the start and end points are separate and
    // keep the direction.
    box.NormalizeRect();
    pDC->Arc(&box, ptStart, ptEnd);
}

BOOL ArcTool::HitTest(int x, int y)
{
    const int x1 = m_rect.left, y1 = m_rect.top, x2 = m_rect.right, y2 = m_rect.bottom;
    const int w = x2 - x1, h = y2 - y1;
    if (w == 0 || h == 0) return FALSE;
    int cx, cy;
    if (static_cast<long long>(w) * h > 0) {
        // Only the drawn half may be hit, with 3 pixels to spare; the other branch does the same
        // sideways.
        if (h > 0 ? (y < y1 - 3 || y > y2 + 3) : (y < y2 - 3 || y > y1 + 3)) return FALSE;
        cx = x2;
        cy = y1;
    } else {
        if (w > 0 ? (x < x1 - 3 || x > x2 + 3) : (x < x2 - 3 || x > x1 + 3)) return FALSE;
        cx = x1;
        cy = y2;
    }
    const double d = x - cx;
    // Beyond the ellipse's width there is no curve, and the root below would get a negative value.
    if (d * d >= static_cast<double>(w) * w) return FALSE;
    // The ellipse equation solved for the height at this x: w 20, h 10 and d 12 give about 8 rows
    // above and below cy.
    const int e = static_cast<int>(std::sqrt((1.0 - d * d / w / w) * h * h));
    return std::abs(cy + e - y) <= 3 || std::abs(cy - e - y) <= 3;
}

void F_ArcTool::DrawShape(CDC* pDC, CPen* pSolid, CPen* pDotted, BOOL)
{
    const int x1 = m_rect.left, y1 = m_rect.top, x2 = m_rect.right, y2 = m_rect.bottom;
    pDC->SelectObject(pDotted);
    Line(pDC, x1, y1, x2, y2);
    pDC->SelectObject(pSolid);
    const float r = static_cast<float>(std::sqrt(static_cast<double>(x2 - x1) * (x2 - x1) +
                                                 static_cast<double>(y2 - y1) * (y2 - y1)));
    for (float ratio : m_fRatios) {
        const int e = static_cast<int>(r * ratio);
        const CRect box(x2 - e, y2 - e, x2 + e, y2 + e);
        // Arc runs counterclockwise by default, so swapping start and end picks the half circle on
        // the first point's side of the centre.
        if (y1 > y2) pDC->Arc(&box, CPoint(x2 - e, y2), CPoint(x2 + e, y2));
        else pDC->Arc(&box, CPoint(x2 + e, y2), CPoint(x2 - e, y2));
    }
}

BOOL F_ArcTool::HitTest(int x, int y)
{
    const int y1 = m_rect.top, x2 = m_rect.right, y2 = m_rect.bottom;
    // The undrawn half does not count, nor does the centre's own row.
    if (y1 > y2 ? y <= y2 : y >= y2) return FALSE;
    const float r = static_cast<float>(std::sqrt(static_cast<double>(x2 - m_rect.left) * (x2 - m_rect.left) +
                                                 static_cast<double>(y2 - y1) * (y2 - y1)));
    const float dist = std::sqrt(static_cast<float>(x - x2) * (x - x2) + static_cast<float>(y - y2) * (y - y2));
    for (float ratio : m_fRatios) {
        const int e = static_cast<int>(r * ratio);
        if (dist >= e - 3 && dist <= e + 3) return TRUE;
    }
    return FALSE;
}
