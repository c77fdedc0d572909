/*
 * Draws lines, outlines and fills for a device context by turning each call into QPainter work on
 * the context's DcState. Shapes pass a draw callback to DcShapes, which takes the selected brush
 * or pen, applies the drawing mode, runs the callback and reports the touched bounds. Where a
 * shape has both parts, the fill comes first so that the outline ends up on top. The plain fills
 * further down skip DcShapes and go straight to FillPlain, so the drawing mode has no part in
 * them. The current position, colours and modes live in the shared DcState, so a call can change
 * what later calls draw.
 */
#include "platform/Dc.h"

#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "platform/DcState.h"
#include "platform/GdiRaster.h"
#include "platform/TextRecord.h"

using namespace gdi_detail;

namespace {

// The on and off lengths of a styled one-pixel pen, in pixels.
QList<qreal> DashPattern(int style)
{
    // An empty list stands for a solid line, and callers test for it to tell plain pens from
    // styled ones.
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// Widths 0 and 1 both count as a one-pixel pen.
bool IsWidePen(const PenData& pen) { return pen.width > 1; }

// One-pixel lines leave out their end point, so that joined lines touch each
// pixel once; wider pens are solid with round ends.
QPen MakeQPen(const PenData& pen, const QColor& colour)
{
    QPen p(colour);
    if (IsWidePen(pen)) {
        p.setWidth(pen.width);
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
    } else {
        // Width 0 is Qt's cosmetic pen, one pixel wide under any transform. The dash pattern is
        // set in this branch alone, so a wide pen ignores its style.
        p.setWidth(0);
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::MiterJoin);
        const QList<qreal> dashes = DashPattern(pen.style);
        if (!dashes.isEmpty()) p.setDashPattern(dashes);
    }
    return p;
}

// The pen that fills the gaps of a styled pen: the pattern moved by one
// element, started where the first dash ends.
QPen MakeGapPen(const PenData& pen, const QColor& colour)
{
    // The style must have dashes, since front() on an empty list is undefined; Stroke checks this
    // first. For PS_DASHDOT {9, 6, 3, 6} the total is 24 and the moved pattern is {6, 3, 6, 9}.
    // The offset 24 - 9 = 15 starts it at its last element, so it skips 9 pixels, draws 6, skips 3
    // and draws 6, exactly the gaps of the original.
    QList<qreal> dashes = DashPattern(pen.style);
    QPen p = MakeQPen(pen, colour);
    qreal total = 0;
    for (qreal d : dashes) total += d;
    const qreal first = dashes.front();
    dashes.append(dashes.takeFirst());
    p.setDashPattern(dashes);
    p.setDashOffset(total - first);
    return p;
}

// The rectangle includes the outermost points, so a horizontal line still has bounds one pixel
// high.
QRect BoundsOf(const QPolygon& poly)
{
    return poly.boundingRect();
}

// A one-pixel solid pen, drawn pixel-exact.
bool IsPlainPen(const PenData& pen)
{
    // PS_NULL also passes this test because it has no dash pattern, so callers must deal with it
    // separately or leave it to Stroke.
    return !IsWidePen(pen) && DashPattern(pen.style).isEmpty();
}

// What can be drawn, in logical pixels: shapes are rasterised only there.
QRect LogicalView(const DcState& st)
{
    return st.ToLogical(st.VisibleRegion().boundingRect());
}

// The runs are painted with the composition mode already set on the painter; overlapping runs
// would cancel out under an XOR mode.
void FillRuns(QPainter& p, const std::vector<QRect>& runs, const QColor& colour)
{
    for (const QRect& r : runs) p.fillRect(r, colour);
}

}  // namespace

namespace {

// Strokes and fills realised with the pen, the brush and the drawing mode.
class DcShapes
{
public:
    explicit DcShapes(DcState& st) : m_st(st) {}

    // Draws the outline with the selected pen; the gaps of a styled pen in
    // the background colour when the background mode is opaque. The record
    // of drawn texts is told the pixels drawn on (area(), logical) when the
    // drawing mode copies the pen's colour: a line over a text hides it.
    template <class Draw, class Area>
    void Stroke(const QRect& logicalBounds, Draw draw, Area area)
    {
        // The area is a callback so that its region is built only while texts are being recorded.
        Stroke(logicalBounds, draw);
        if (text_record::detail::g_bOn && m_st.Pen().style != PS_NULL && CopiesColour())
            text_record::detail::Mark(m_st, area());
    }

    // Fills with the selected brush; a solid fill copying its colour covers
    // the texts under it (area(), logical, for the record).
    template <class Draw, class Area>
    void Fill(const QRect& logicalBounds, Draw draw, Area area)
    {
        Fill(logicalBounds, draw);
        if (text_record::detail::g_bOn && m_st.Brush().style == BS_SOLID && CopiesColour())
            text_record::detail::FillArea(m_st, area(), m_st.Brush().color);
    }

    template <class Draw>
    void Stroke(const QRect& logicalBounds, Draw draw)
    {
        // The callback may run twice, once for the gaps and once for the dashes, so it must do
        // nothing but draw.
        const PenData& pen = m_st.Pen();
        if (pen.style == PS_NULL) return;
        QPainter* p = m_st.Painter();
        if (!p) return;
        // Without this, closed shapes such as drawRect or drawEllipse would also be filled.
        p->setBrush(Qt::NoBrush);
        const bool styled = !IsWidePen(pen) && !DashPattern(pen.style).isEmpty();
        // Gaps and dashes are complementary patterns, so each pixel of the line is combined with
        // the drawing mode once.
        if (styled && m_st.attr.bkMode == OPAQUE) {
            QColor gap = ToQColor(m_st.attr.bkColor);
            if (m_st.ApplyRop2(*p, gap)) {
                p->setPen(MakeGapPen(pen, gap));
                draw(*p);
            }
        }
        QColor colour = ToQColor(pen.color);
        if (!m_st.ApplyRop2(*p, colour)) return;
        // The pen is set before the callback because some callbacks read their colour back from
        // p.pen().
        p->setPen(MakeQPen(pen, colour));
        draw(*p);
        // A wide pen reaches beyond the outline's bounds: width 5 grows them by 5 / 2 + 1 = 3
        // pixels on each side.
        const int grow = IsWidePen(pen) ? pen.width / 2 + 1 : 0;
        m_st.TouchLogical(logicalBounds.adjusted(-grow, -grow, grow, grow));
    }

    // Fills with the selected brush (nothing for a hollow one).
    template <class Draw>
    void Fill(const QRect& logicalBounds, Draw draw)
    {
        const BrushData& brush = m_st.Brush();
        if (brush.style == BS_NULL) return;
        QPainter* p = m_st.Painter();
        if (!p) return;
        QColor colour = ToQColor(brush.color);
        if (!m_st.ApplyRop2(*p, colour)) return;
        // No pen, so the fill adds no outline of its own. The brush must be set before the
        // callback, which may read its colour from p.brush().
        p->setPen(Qt::NoPen);
        p->setBrush(colour);
        draw(*p);
        p->setBrush(Qt::NoBrush);
        m_st.TouchLogical(logicalBounds);
    }

private:
    bool CopiesColour() const
    {
        // These modes give a result that does not depend on the pixel underneath, so a text there
        // is really hidden. Under a mode such as R2_XORPEN the record is left alone.
        const int rop = m_st.attr.rop2;
        return rop == R2_COPYPEN || rop == R2_BLACK || rop == R2_WHITE;
    }

    DcState& m_st;
};

QRegion LineOf(const QPolygon& points, const PenData& pen, bool bClose = false)
{
    return text_record::detail::LineArea(points, pen.width, bClose);
}

}  // namespace

// ---- lines and shapes

CPoint CDC::MoveTo(int x, int y)
{
    DcState* st = State();
    if (!st) return CPoint();
    // The position is kept in logical units, without the origins applied.
    const QPoint prev = st->attr.currentPos;
    st->attr.currentPos = QPoint(x, y);
    return CPoint(prev.x(), prev.y());
}

CPoint CDC::GetCurrentPosition() const
{
    return State() ? CPoint(State()->attr.currentPos.x(), State()->attr.currentPos.y()) : CPoint();
}

BOOL CDC::LineTo(int x, int y)
{
    DcState* st = State();
    if (!st) return FALSE;
    const QPoint from = st->attr.currentPos, to(x, y);
    // The position moves even when nothing is drawn. A line to its own start has no pixels, since
    // the end point is left out.
    st->attr.currentPos = to;
    if (from == to) return TRUE;
    DcShapes(*st).Stroke(BoundsOf(QPolygon({from, to})), [&](QPainter& p) { p.drawLine(from, to); },
                         [&] { return LineOf(QPolygon({from, to}), st->Pen()); });
    return TRUE;
}

namespace {

QPolygon ToPolygon(const POINT* pts, int n)
{
    QPolygon poly(n);
    for (int i = 0; i < n; ++i) poly[i] = QPoint(pts[i].x, pts[i].y);
    return poly;
}

}  // namespace

BOOL CDC::Polyline(const POINT* lpPoints, int nCount)
{
    DcState* st = State();
    // Unlike PolylineTo, this neither uses nor moves the current position.
    if (!st || !lpPoints || nCount < 2) return FALSE;
    const QPolygon poly = ToPolygon(lpPoints, nCount);
    DcShapes(*st).Stroke(BoundsOf(poly), [&](QPainter& p) { p.drawPolyline(poly); },
                         [&] { return LineOf(poly, st->Pen()); });
    return TRUE;
}

BOOL CDC::PolylineTo(const POINT* lpPoints, int nCount)
{
    DcState* st = State();
    // One point is enough, because the current position is put in front. From (0, 0) with points
    // (5, 0) and (5, 5) it draws two segments and leaves the position at (5, 5).
    if (!st || !lpPoints || nCount < 1) return FALSE;
    QPolygon poly = ToPolygon(lpPoints, nCount);
    poly.prepend(st->attr.currentPos);
    st->attr.currentPos = poly.last();
    DcShapes(*st).Stroke(BoundsOf(poly), [&](QPainter& p) { p.drawPolyline(poly); },
                         [&] { return LineOf(poly, st->Pen()); });
    return TRUE;
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    DcState* st = State();
    if (!st || !lpPoints || nCount < 2) return FALSE;
    const QPolygon poly = ToPolygon(lpPoints, nCount);
    const Qt::FillRule rule = st->attr.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    DcShapes shapes(*st);
    shapes.Fill(BoundsOf(poly), [&](QPainter& p) { p.drawPolygon(poly, rule); }, [&] { return QRegion(poly, rule); });
    QPolygon closed = poly;
    // The outline has to return to its first point. The line leaves out its final point, but that
    // pixel was already drawn as the start, so the ring is complete.
    if (closed.first() != closed.last()) closed.append(closed.first());
    shapes.Stroke(BoundsOf(poly), [&](QPainter& p) { p.drawPolyline(closed); },
                  [&] { return LineOf(closed, st->Pen()); });
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    DcState* st = State();
    if (!st) return FALSE;
    const QRect r = NormalRect(x1, y1, x2, y2);
    if (r.isEmpty()) return TRUE;
    const PenData& pen = st->Pen();
    DcShapes shapes(*st);
    const int l = r.left(), t = r.top(), w = r.width(), h = r.height();
    if (pen.style == PS_NULL) {
        // Without a pen the filled area is one pixel smaller on the right
        // and bottom, as the system's drawing expects.
        const QRect inner(l, t, w - 1, h - 1);
        shapes.Fill(inner, [&](QPainter& p) { p.drawRect(inner); }, [&] { return QRegion(inner); });
        return TRUE;
    }
    // The frame's pixels, for the record of drawn texts.
    auto frameArea = [&] { return QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1))); };
    if (IsWidePen(pen)) {
        // The pen is centred on the outermost pixels of the rectangle, so about half its width
        // falls outside.
        const QRect frame(l, t, w - 1, h - 1);
        shapes.Fill(frame, [&](QPainter& p) { p.drawRect(frame); }, [&] { return QRegion(frame); });
        shapes.Stroke(r, [&](QPainter& p) { p.drawRect(QRectF(frame)); }, [&] {
            // For width 3, g is 1: the band runs from one pixel outside the rectangle to two
            // pixels inside, three pixels in all.
            const int g = pen.width / 2;
            return QRegion(r.adjusted(-g, -g, g, g)).subtracted(QRegion(r.adjusted(g + 1, g + 1, -g - 1, -g - 1)));
        });
        return TRUE;
    }
    // The fill stays inside the frame, so that no pixel gets both brush and pen under a combining
    // drawing mode. A 10 x 10 rectangle has an 8 x 8 inside.
    const QRect inner(l + 1, t + 1, w - 2, h - 2);
    if (!inner.isEmpty()) shapes.Fill(inner, [&](QPainter& p) { p.drawRect(inner); }, [&] { return QRegion(inner); });
    if (w == 1 || h == 1) {
        // A frame one pixel thin is a single line; drawing it there and back
        // would touch its pixels twice.
        const QPoint end = w == 1 ? QPoint(l, t + h) : QPoint(l + w, t);
        // The end lies one pixel past the rectangle because the line omits it: with w = 1 and h =
        // 4 the pixels t to t + 3 are drawn.
        shapes.Stroke(r, [&](QPainter& p) { p.drawLine(QPoint(l, t), end); }, [&] { return QRegion(r); });
        return TRUE;
    }
    // Corners sit on the last pixels, at l + w - 1 and t + h - 1. Each side omits its end, which
    // the next side draws, so every corner is touched once.
    const QPolygon frame({QPoint(l, t), QPoint(l + w - 1, t), QPoint(l + w - 1, t + h - 1), QPoint(l, t + h - 1),
                          QPoint(l, t)});
    shapes.Stroke(r, [&](QPainter& p) { p.drawPolyline(frame); }, frameArea);
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    DcState* st = State();
    if (!st) return FALSE;
    const QRect r = NormalRect(x1, y1, x2, y2);
    if (r.isEmpty()) return TRUE;
    const PenData& pen = st->Pen();
    DcShapes shapes(*st);
    // The ellipse's pixels and its outline's, for the record of drawn texts.
    auto disc = [&] { return QRegion(r, QRegion::Ellipse); };
    // The outline is what remains of the disc after removing one that is a pixel smaller on each
    // side.
    auto ring = [&] { return disc().subtracted(QRegion(r.adjusted(1, 1, -1, -1), QRegion::Ellipse)); };
    if (pen.style == PS_NULL) {
        // As with rectangles, the fill without a pen is one pixel smaller.
        const EllipsePixels px =
            RasterEllipse(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), LogicalView(*st));
        // With no pen to draw the outline's pixels, the brush paints them along with the inside.
        shapes.Fill(r, [&](QPainter& p) {
            FillRuns(p, px.outline, p.brush().color());
            FillRuns(p, px.inside, p.brush().color());
        }, disc);
        return TRUE;
    }
    if (!IsPlainPen(pen)) {
        // The half-pixel shift puts the curve through pixel centres: a width of 10 from 0 runs
        // from 0.5 to 9.5.
        const QRectF e(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1);
        shapes.Fill(r, [&](QPainter& p) { p.drawEllipse(e); }, disc);
        shapes.Stroke(r, [&](QPainter& p) { p.drawEllipse(e); }, ring);
        return TRUE;
    }
    // The rasteriser gives inside and outline as separate runs, limited to the visible part. The
    // colours come from the painter because Fill and Stroke have prepared them for the drawing
    // mode.
    const EllipsePixels px = RasterEllipse(r, LogicalView(*st));
    shapes.Fill(r, [&](QPainter& p) { FillRuns(p, px.inside, p.brush().color()); }, disc);
    shapes.Stroke(r, [&](QPainter& p) { FillRuns(p, px.outline, p.pen().color()); }, ring);
    return TRUE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    DcState* st = State();
    if (!st) return FALSE;
    const QRect r = NormalRect(x1, y1, x2, y2);
    // Anything thinner than two pixels draws nothing but still counts as success.
    if (r.width() < 2 || r.height() < 2) return TRUE;
    const QRect e(r.left(), r.top(), r.width() - 1, r.height() - 1);
    // x3 and y3 are the full width and height of the corner ellipse. They are limited to the
    // rectangle and halved: x3 = 30 on a width of 20 gives a radius of 10.
    const qreal rx = std::min(std::abs(x3), r.width()) / 2.0, ry = std::min(std::abs(y3), r.height()) / 2.0;
    DcShapes shapes(*st);
    shapes.Fill(r, [&](QPainter& p) { p.drawRoundedRect(e, rx, ry); }, [&] { return QRegion(r.adjusted(1, 1, -1, -1)); });
    shapes.Stroke(r, [&](QPainter& p) { p.drawRoundedRect(e, rx, ry); },
                  [&] { return QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1))); });
    return TRUE;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    DcState* st = State();
    if (!st) return FALSE;
    const QRect r = NormalRect(x1, y1, x2, y2);
    if (r.isEmpty()) return TRUE;
    // The centre is measured between pixel centres, so a width of 10 from 0 gives 4.5.
    const QPointF c(r.left() + (r.width() - 1) / 2.0, r.top() + (r.height() - 1) / 2.0);
    // Angles in degrees, counter-clockwise on the screen from the x axis.
    auto angle = [&](int x, int y) { return std::atan2(-(y - c.y()), x - c.x()) * 180.0 / M_PI; };
    // atan2 returns -180 to 180 degrees; negative starts are moved up, so a ray straight down
    // becomes 270.
    double start = angle(x3, y3);
    if (start < 0) start += 360.0;
    // The span must be positive to run counter-clockwise. From 270 to 0 it is first -270, then 90
    // after one full turn is added.
    double span = angle(x4, y4) - start;
    while (span <= 0) span += 360.0;  // equal rays give the whole ellipse
    if (IsPlainPen(st->Pen())) {
        const std::vector<QRect> runs = RasterArc(r, LogicalView(*st), start, span);
        // Arcs use the Stroke without an area, so they are not reported to the record of drawn
        // texts.
        DcShapes(*st).Stroke(r, [&](QPainter& p) { FillRuns(p, runs, p.pen().color()); });
        return TRUE;
    }
    const QRectF e(r.left() + 0.5, r.top() + 0.5, r.width() - 1, r.height() - 1);
    // drawArc takes sixteenths of a degree, so a span of 90 is passed as 1440.
    const int a16 = static_cast<int>(std::lround(start * 16)), s16 = static_cast<int>(std::lround(span * 16));
    DcShapes(*st).Stroke(r, [&](QPainter& p) { p.drawArc(e, a16, s16); });
    return TRUE;
}

// ---- fills

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    DcState* st = State();
    // The kind must be checked before the cast below, as the cast itself verifies nothing. The
    // brush passed in is used; the selected one stays as it is.
    if (!st || !lpRect || !pBrush || !pBrush->Data() || pBrush->Data()->kind != Kind::Brush) return;
    const auto& brush = static_cast<const BrushData&>(*pBrush->Data());
    if (brush.style == BS_NULL) return;
    st->FillPlain(ToQRect(*lpRect), ToQColor(brush.color));
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    if (lpRect) FillSolidRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    DcState* st = State();
    if (!st) return;
    // The new background colour stays after the call and shows up later, for example in the gaps
    // of styled pens.
    st->attr.bkColor = clr & 0xFFFFFF;
    // cx and cy may be negative; Draw3dRect passes -1 to fill the pixel just before the given
    // edge.
    st->FillPlain(NormalRect(x, y, x + cx, y + cy), ToQColor(clr));
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    DcState* st = State();
    if (!st || !lpRect || !pBrush || !pBrush->Data() || pBrush->Data()->kind != Kind::Brush) return;
    const auto& brush = static_cast<const BrushData&>(*pBrush->Data());
    const QRect r = ToQRect(*lpRect);
    if (brush.style == BS_NULL || r.isEmpty()) return;
    const QColor c = ToQColor(brush.color);
    const int l = r.left(), t = r.top(), w = r.width(), h = r.height();
    // The four strips never overlap. A 5 x 4 frame takes 5 + 5 pixels for top and bottom and 2 + 2
    // for the sides; a height of 1 needs only the top strip.
    st->FillPlain(QRect(l, t, w, 1), c);
    if (h > 1) st->FillPlain(QRect(l, t + h - 1, w, 1), c);
    if (h > 2) {
        st->FillPlain(QRect(l, t + 1, 1, h - 2), c);
        if (w > 1) st->FillPlain(QRect(l + w - 1, t + 1, 1, h - 2), c);
    }
}

void CDC::InvertRect(LPCRECT lpRect)
{
    DcState* st = State();
    if (!st || !lpRect) return;
    // The operation inverts the existing pixels, so doing it twice restores them; the colour
    // passed plays no part.
    st->FillPlain(ToQRect(*lpRect), QColor(0, 0, 0), QPainter::RasterOp_NotDestination);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    if (lpRect)
        Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
                   clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // The top and left edges stop one pixel short, leaving the top right and bottom left corners
    // to the second colour.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // A width of -1 from x + cx covers column x + cx - 1. As these calls go through FillSolidRect,
    // the background colour ends up as clrBottomRight.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    DcState* st = State();
    if (!st || !pRgn || !pRgn->Data() || !pBrush || !pBrush->Data() || pBrush->Data()->kind != Kind::Brush) return FALSE;
    const auto& brush = static_cast<const BrushData&>(*pBrush->Data());
    // A hollow brush paints nothing, and that counts as success.
    if (brush.style == BS_NULL) return TRUE;
    for (const QRect& r : pRgn->GetRegion()) st->FillPlain(r, ToQColor(brush.color));
    return TRUE;
}

BOOL CDC::InvertRgn(CRgn* pRgn)
{
    DcState* st = State();
    if (!st || !pRgn || !pRgn->Data()) return FALSE;
    // The rectangles of a QRegion do not overlap, so each pixel is inverted exactly once.
    for (const QRect& r : pRgn->GetRegion()) st->FillPlain(r, QColor(0, 0, 0), QPainter::RasterOp_NotDestination);
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    DcState* st = State();
    // Visibility is tested in device pixels, hence the offset, while FillPlain below takes logical
    // coordinates. SetPixelV relies on CLR_INVALID to report a pixel that was not drawn.
    if (!st || !st->DevicePointVisible(QPoint(x, y) + st->Offset())) return CLR_INVALID;
    st->FillPlain(QRect(x, y, 1, 1), ToQColor(crColor));
    // With the top byte masked off, a successful result can never equal CLR_INVALID.
    return crColor & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    const DcState* st = State();
    if (!st) return CLR_INVALID;
    // The image is indexed in device pixels, and the visibility check must come before the read.
    const QPoint d = QPoint(x, y) + st->Offset();
    if (!st->DevicePointVisible(d)) return CLR_INVALID;
    return FromQRgb(st->Image().pixel(d));
}
