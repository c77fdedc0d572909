// The price pane's drawing kinds: K-lines, bars, close line, the colour
// K-lines with their averages, the 100-bar average, the signal K-lines, the
// high/low labels and the ex-rights, headline and history-news icons.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "charts/history/ChartCommon.h"
#include "charts/history/HisPic.h"
#include "charts/history/HistoryNews.h"
#include "charts/history/TechPic.h"
#include "formula/IndicatorDef.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/PlantedFault.h"

namespace {

// The bar's date as the history news write it: YYYY-M-D.
CString NewsDateText(int nDate)
{
    CString s;
    // The parts are written without leading zeros, so 20240307 gives "2024-3-7". DrawKLines
    // compares this text with a headline's date as plain strings, and a padded month or day would
    // match nothing.
    s.Format("%d-%d-%d", nDate / 10000, nDate / 100 % 100, nDate % 100);
    return s;
}

// The buy (up) and sell (down) arrows, 11 x 16.
void DrawArrow(CDC* pDC, int x, int y, BOOL bUp)
{
    const COLORREF cr = bUp ? RGB(255, 60, 60) : RGB(60, 255, 60);
    CPen pen(PS_SOLID, 1, cr);
    CBrush brush(cr);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    // The point (x, y) is the top left corner of the arrow's 11 x 16 box in both directions. The
    // up arrow has its tip on row y and its shaft down to y + 15; the down arrow has its shaft
    // from row y and its tip on y + 15.
    POINT head[3];
    if (bUp) {
        head[0] = {x + 5, y};
        head[1] = {x, y + 6};
        head[2] = {x + 10, y + 6};
        pDC->FillSolidRect(x + 3, y + 6, 5, 10, cr);
    } else {
        head[0] = {x + 5, y + 15};
        head[1] = {x, y + 9};
        head[2] = {x + 10, y + 9};
        pDC->FillSolidRect(x + 3, y, 5, 10, cr);
    }
    pDC->Polygon(head, 3);
    // The old pen and brush go back before the local ones are destroyed, because GDI cannot delete
    // an object that is still selected into a device context.
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}

// The candles of the K-line kinds: hollow rising bodies and filled falling
// ones in the rise and fall colours, with their wicks, and the record of the
// highest and lowest price drawn.
class CCandlePainter
{
public:
    CCandlePainter(CDC* pDC, int w)
        : m_pDC(pDC), m_w(w), m_upPen(PS_SOLID, 1, ChartColor(19)), m_downPen(PS_SOLID, 1, ChartColor(20)),
          m_upBrush(ChartColor(19)), m_downBrush(ChartColor(20))
    {
        // The pen found in the DC is kept here and put back by the destructor. Body switches
        // between the two member pens in the meantime, so the painter must not outlive the DC.
        m_pOld = pDC->SelectObject(&m_upPen);
    }
    // The body of the destructor runs before the member pens are destroyed, so neither of them is
    // still selected when its GDI object is deleted.
    ~CCandlePainter() { m_pDC->SelectObject(m_pOld); }
    CCandlePainter(const CCandlePainter&) = delete;
    CCandlePainter& operator=(const CCandlePainter&) = delete;

    // The highest and lowest price, by price: in a low pane several bars'
    // highs share the top pixel row, and the first of them is not the
    // highest (the 日线 tab named 76.85 under a scale topped by 77.14).
    void Note(const BarRecord& b, int x, int yh, int yl, BOOL bNewest)
    {
        // A yHigh still at its default means no bar has been noted. The flag is taken once, before
        // either side changes, so the first bar fills both the low and the high whatever its
        // prices. Later bars must be strictly lower or higher, so among equal prices the earliest
        // bar keeps the label.
        const bool bFirst = rec.yHigh == HighLowRecord().yHigh;
        if (bFirst || b.m_fLow < rec.low) {
            rec.yLow = yl;
            rec.low = b.m_fLow;
            rec.xLow = x;
        }
        if (bFirst || b.m_fHigh > rec.high) {
            rec.yHigh = yh;
            rec.high = b.m_fHigh;
            rec.xHigh = x;
        }
        // The newest visible bar's x is one end of the span whose middle decides on which side of
        // its price a label is tried first.
        if (bNewest) rec.xLast = x;
    }
    // Draws the body and leaves the pen of the bar's colour selected, which Wicks then draws with;
    // the two must be called in this order for each bar. A close equal to the open counts as
    // rising.
    void Body(const BarRecord& b, int x, int yo, int yc)
    {
        if (b.m_fClose >= b.m_fOpen) {
            // The right and bottom edges of a rectangle are not painted, hence the + 1. The body
            // is 2 * m_w + 1 pixels wide, centred on x, and a bar that opens and closes on the
            // same row still gets one row.
            CRect rc(x - m_w, yc, x + m_w + 1, yo + 1);
            m_pDC->FrameRect(&rc, &m_upBrush);
            m_pDC->SelectObject(&m_upPen);
        } else {
            CRect rc(x - m_w, yo, x + m_w + 1, yc + 1);
            m_pDC->FillRect(&rc, &m_downBrush);
            m_pDC->SelectObject(&m_downPen);
        }
    }
    void Wicks(int x, int yo, int yh, int yl, int yc)
    {
        // The upper wick starts at the close and the lower one at the open. On a rising bar these
        // are the outer edges of the hollow body, so its inside stays empty; on a falling bar both
        // lines cross the filled body in its own colour and do not show.
        m_pDC->MoveTo(x, yc);
        m_pDC->LineTo(x, yh);
        m_pDC->MoveTo(x, yo);
        m_pDC->LineTo(x, yl);
    }

    HighLowRecord rec;

private:
    CDC* m_pDC;
    int m_w;
    CPen m_upPen, m_downPen;
    CBrush m_upBrush, m_downBrush;
    CPen* m_pOld;
};

}  // namespace

void CTechPic::DrawKLines(CDC* pDC)
{
    CHisPic& o = *m_pHisPic;
    // Without bars nothing is touched: the drawn flag and the high/low record of an earlier
    // drawing stay as they are.
    if (!o.m_pAdjBars) return;
    m_bKLinesDrawn = TRUE;
    // Half of the body's width without its centre column. A bar width of 11 gives 4, a body of 9
    // pixels with 2 left as a gap; a width of 8 gives 2, a body of 5. PlotShapes uses the same
    // formula and has to stay in step with it.
    const int w = static_cast<int>(o.GetBarWidth() / 2.75);
    CCandlePainter candles(pDC, w);
    // The list is taken by reference because the loop below writes each matching headline's icon
    // box back into its item.
    std::vector<HistoryNewsItem>& news = GetHistoryNews().Items();
    const BOOL bIcons = GetHistoryNews().m_bShowIcons;
    for (int i = FirstDrawn(); i < EndDrawn(); ++i) {
        const BarRecord& b = o.m_pAdjBars[i];
        const int x = o.IndexToX(static_cast<short>(i));
        const int yo = ValueToY(b.m_fOpen, TRUE), yh = ValueToY(b.m_fHigh, TRUE);
        const int yl = ValueToY(b.m_fLow, TRUE), yc = ValueToY(b.m_fClose, TRUE);
        candles.Note(b, x, yh, yl, i + 1 == o.m_nEndVisible);
        candles.Body(b, x, yo, yc);
        if (bIcons && !news.empty()) {
            const CString strDate = NewsDateText(b.m_nDate);
            CRect rc(x - w, m_rect.top + 20, x + w + 1, m_rect.top + 27);
            int nMatched = 0;
            for (HistoryNewsItem& item : news) {
                if (item.strDate != strDate) continue;
                // The tenth match ends the search before it is given a box, so at most nine
                // headlines of a day are placed by this pass.
                if (++nMatched >= 10) break;
                // Each match takes a box 7 pixels wide, 3 further left than the one before. With x
                // = 100 and w = 4 the first runs from 93 to 100 and the second from 90 to 97.
                // After the loop rc is the last box placed, where the single icon for the day is
                // drawn.
                rc.right = rc.left + 4;
                rc.left -= 3;
                item.rcIcon = rc;
            }
            if (nMatched > 0) {
                DrawNewsIcon(pDC, rc.left, rc.top, nMatched > 1);
                // The icon's 7 x 7 square is remembered so that DrawHighLowLabels can keep the
                // high and low figures off it.
                m_iconRects.push_back(CRect(rc.left, rc.top, rc.left + 7, rc.top + 7));
            }
        }
        candles.Wicks(x, yo, yh, yl, yc);
    }
    candles.rec.left = static_cast<int>(m_fLeft);
    m_highLow = candles.rec;
}

namespace {

// The shapes of a pane as the rectangles they take, found by their left
// edge: the rectangles a box meets.
class CShapeIndex
{
public:
    explicit CShapeIndex(std::vector<CRect> shapes) : m_shapes(std::move(shapes))
    {
        std::sort(m_shapes.begin(), m_shapes.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
        // The greatest width is what lets Meets begin its walk in the middle of the sorted list,
        // so it has to cover each shape held, those put in later by Add included.
        for (const CRect& rc : m_shapes) m_nWidest = std::max(m_nWidest, rc.Width());
    }
    void Add(const CRect& rc)
    {
        // Inserting at the upper bound keeps the list ordered by left edge, which the binary
        // search in Meets relies on.
        m_shapes.insert(std::upper_bound(m_shapes.begin(), m_shapes.end(), rc,
                                         [](const CRect& a, const CRect& b) { return a.left < b.left; }),
                        rc);
        m_nWidest = std::max(m_nWidest, rc.Width());
    }
    bool Meets(const CRect& box) const
    {
        // A shape whose left edge lies more than the greatest width before the box ends before the
        // box begins. With a greatest width of 9 and a box starting at 100, a shape at 90 reaches
        // 99 at most, so the walk starts at 91.
        auto it = std::lower_bound(m_shapes.begin(), m_shapes.end(), box.left - m_nWidest,
                                   [](const CRect& a, int x) { return a.left < x; });
        // The order by left edge also ends the walk: from the first shape that starts at or beyond
        // the box's right edge on, none can overlap. Shapes that merely touch the box along an
        // edge do not count as meeting it.
        for (; it != m_shapes.end() && it->left < box.right; ++it)
            if (it->right > box.left && it->top < box.bottom && it->bottom > box.top) return true;
        return false;
    }

private:
    std::vector<CRect> m_shapes;
    int m_nWidest = 0;
};

struct LabelPlace
{
    CRect box;     // the text's cell
    CPoint lead;   // where the line from the price ends
    bool bFree = false;
};

// A high/low label's place: beside its price, 15 pixels off and 5 below the
// high (above the low), on the side towards the pane's middle, where that
// box is clear of every candle, line and icon of the pane; else the clear
// box nearest to it (further along, the other side, lower or higher) near
// its price's row, no further above or below it than twice its height or a
// sixth of the pane: a figure further off, at another height, reads as a
// price level of the scale, not as its bar's (a low pane dense with candles
// hung it at a long leader). Without any, the first place, on the pane's
// ground.
LabelPlace PlaceLabel(CSize ext, CPoint pt, bool bLeftFirst, bool bHigh, const CShapeIndex& shapes, const CRect& room)
{
    // A high label hangs below its point and a low label stands above it, so a growing dy moves
    // both inwards from the extreme. For a high at (200, 50), a 40 x 12 text, the right side, dx
    // 15 and dy 5, the box is 215 to 255 by 55 to 67.
    auto at = [&](bool bLeft, int dx, int dy) {
        LabelPlace p;
        const int x0 = bLeft ? pt.x - dx - ext.cx : pt.x + dx;
        const int y0 = bHigh ? pt.y + dy : pt.y - dy - ext.cy;
        p.box = CRect(x0, y0, x0 + ext.cx, y0 + ext.cy);
        // The leader ends on the box's near side, at the row of that side closest to the price. In
        // the example of a box from row 55 to 67 and a price on row 50 it ends on row 55.
        p.lead = CPoint(bLeft ? pt.x - dx : pt.x + dx, std::clamp<int>(pt.y, p.box.top, p.box.bottom));
        return p;
    };
    // The preferred place is the answer unless the search replaces it, so a label is still put
    // somewhere when no clear box exists.
    LabelPlace best = at(bLeftFirst, 15, 5);
    const auto search = [&](int nReach) {
        int nBest = INT32_MAX;
        for (int nSide = 0; nSide < 2; ++nSide) {
            const bool bLeft = nSide == 0 ? bLeftFirst : !bLeftFirst;
            for (int dx = 15; dx <= 15 + 12 * 8; dx += 8) {
                for (int dy = -nReach; dy <= nReach; dy += 2) {
                    // The cost is the extra distance along the row, plus the shift from the usual
                    // 5 pixels, plus 12 for changing sides. The other side at its nearest place
                    // costs 12 and so beats the preferred side moved 16 pixels further out.
                    const int nCost = (dx - 15) + std::abs(dy - 5) + 12 * nSide;
                    // Places that cannot improve on the best are dropped before the costlier
                    // overlap test. The test includes equality, so of two places with equal cost
                    // the one tried first stays, which favours the preferred side.
                    if (nCost >= nBest) continue;
                    LabelPlace p = at(bLeft, dx, dy);
                    const CRect& b = p.box;
                    if (b.left < room.left || b.right > room.right || b.top < room.top || b.bottom > room.bottom)
                        continue;
                    // The box is tested with one pixel added all round, so that a figure does not
                    // touch a candle or a line.
                    if (shapes.Meets(CRect(b.left - 1, b.top - 1, b.right + 1, b.bottom + 1))) continue;
                    p.bFree = true;
                    best = p;
                    nBest = nCost;
                }
            }
        }
        return nBest != INT32_MAX;
    };
    const int nRoom = std::max(room.Height(), 0);
    // For a text 12 high in a room of 300 rows the reach is the larger of 29 and 50, so 50; in a
    // room of 120 rows it is 29. The outer minimum keeps it within the room's own height.
    search(std::min(nRoom, std::max(2 * static_cast<int>(ext.cy) + 5, nRoom / 6)));
    return best;
}

// The rectangle a line between two points crosses.
CRect SegmentRect(CPoint a, CPoint b)
{
    // The + 1 gives a level or upright line a thickness of one pixel; without it the rectangle
    // would be empty and overlap nothing. A slanting line takes its whole bounding box, so a place
    // near it can be refused although the line itself passes by.
    return CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
}

void AddPolyline(std::vector<CRect>& out, const std::vector<POINT>& pts)
{
    // Writing the test as k + 1 < size keeps an empty list from wrapping below zero. A list of one
    // point has no segment and is entered as a single pixel below.
    for (size_t k = 0; k + 1 < pts.size(); ++k)
        out.push_back(SegmentRect(CPoint(pts[k].x, pts[k].y), CPoint(pts[k + 1].x, pts[k + 1].y)));
    if (pts.size() == 1) out.push_back(CRect(pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1));
}

}  // namespace

// Works out, without drawing, the rectangles that the pane's candles and lines occupy, for
// DrawHighLowLabels to steer round. It repeats the geometry of the drawing methods, so a change to
// a width, a start index or a skipped point there belongs here too.
std::vector<CRect> CTechPic::PlotShapes()
{
    std::vector<CRect> out;
    CHisPic& o = *m_pHisPic;
    const int w = static_cast<int>(o.GetBarWidth() / 2.75);
    const int nKind = GetKind();
    if (o.m_pAdjBars && nKind >= 1) {
        for (int i = FirstDrawn(); i < EndDrawn(); ++i) {
            const BarRecord& b = o.m_pAdjBars[i];
            const int x = o.IndexToX(static_cast<short>(i));
            // Each bar is entered as one column from high to low at the full body width, so the
            // space beside a thin wick counts as taken as well.
            out.push_back(CRect(x - w, ValueToY(b.m_fHigh, TRUE), x + w + 1, ValueToY(b.m_fLow, TRUE) + 1));
        }
    }
    // The averages the colour K-lines and the 100-bar average draw.
    auto average = [&](int n) {
        std::vector<POINT> pts;
        // The start index and the test against the pane's rows are those of DrawAverageLines and
        // DrawAverage100, so the segments entered join the same points as the drawn ones.
        for (int i = std::max(FirstDrawn(), n); i < EndDrawn(); ++i) {
            const int y = ValueToY(CloseAverage(i, n), FALSE);
            if (y >= m_nTop && y <= m_nBottom) pts.push_back({o.IndexToX(static_cast<short>(i)), y});
        }
        AddPolyline(out, pts);
    };
    if (o.m_pBars && nKind == KIND_COLOUR_K)
        for (int n : {5, 10, 20}) average(n);
    if (o.m_pBars && nKind == KIND_AVG100) average(100);
    if (m_bLinesHidden || !m_pIndicator) return out;
    const int y0 = ValueToY(0, TRUE);
    for (const auto& pLine : m_pIndicator->m_lines) {
        const CIndicatorLine& line = *pLine;
        if (line.m_nStyle < 1 || !line.m_pValues || !line.m_bValid || line.m_strName == "DDX3" ||
            line.m_strName == "DDX5" || line.m_strName == "DDX10")
            continue;
        const float* v = line.m_pValues.get();
        // The limit is applied before the cast, since an index above 32767 would turn negative as
        // a short and start the line at the wrong bar.
        const short nFirst = static_cast<short>(std::min(line.m_nLineFirst, 32767));
        if (line.m_nStyle == LINE_STYLE_LIFE) {
            AddPolyline(out, ShiftedLinePoints(v, nFirst));
            continue;
        }
        std::vector<POINT> pts;
        for (int i = std::max<int>(FirstDrawn(), nFirst); i < EndDrawn(); ++i) {
            const int x = o.IndexToX(static_cast<short>(i)), y = ValueToY(v[i], TRUE);
            switch (line.m_nStyle) {
            case LINE_STYLE_LINE: pts.push_back({x, y}); break;
            // The square around a circle mark is one pixel larger on each side than a candle body:
            // 2 * w + 3 pixels across.
            case LINE_STYLE_OCHART: out.push_back(CRect(x - w - 1, y - w - 1, x + w + 2, y + w + 2)); break;
            case LINE_STYLE_VOLSTICK: out.push_back(CRect(x - w, y, x + w + 1, m_rect.bottom)); break;
            case LINE_STYLE_STICK:
            case LINE_STYLE_UPDOWN: out.push_back(SegmentRect(CPoint(x, y), CPoint(x, y0))); break;
            default: out.push_back(CRect(x - w, std::min(y, y0), x + w + 1, std::max(y, y0) + 1)); break;
            }
        }
        // Only the plain line style collects points. For the other styles in the loop the list is
        // empty and adds nothing.
        AddPolyline(out, pts);
    }
    return out;
}

void CTechPic::DrawHighLowLabels(CDC* pDC, HighLowRecord* pRec)
{
    // A yHigh of 1000000 marks a record in which no bar was noted, so there is no price to label.
    if (!pRec || pRec->yHigh == 1000000) return;
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* pOldPen = pDC->SelectObject(&pen);
    CFont* pFont = ChartLabelFont();
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetTextColor(ChartColor(9));
    // The middle between the plot's left edge and the newest bar. With 0 and 600 it is 300, so a
    // high at x = 450 tries its label on the left first, towards the middle.
    const int m = (pRec->left + pRec->xLast) / 2;
    // The labels go where no candle or line of the pane crosses them, nor
    // the other label and its line.
    std::vector<CRect> drawn = PlotShapes();
    // Icons count as obstacles only if they were recorded before this call, so they have to be
    // drawn first.
    drawn.insert(drawn.end(), m_iconRects.begin(), m_iconRects.end());
    CShapeIndex shapes(std::move(drawn));
    const CRect room(m_rect.left + 1, PlotTop(), m_rect.right - 1, PlotBottom());
    // The planted fault: the label's left 6 px over its bar, at the bar's
    // middle, on no ground of its own.
    auto plantIntoBar = [&](LabelPlace& p, CPoint pt, CSize ext) {
        CHisPic& o = *m_pHisPic;
        const short i = o.XToIndex(pt.x);
        if (!o.m_pAdjBars || i < FirstDrawn() || i >= EndDrawn()) return;
        const BarRecord& b = o.m_pAdjBars[i];
        const int w = static_cast<int>(o.GetBarWidth() / 2.75);
        const int y = (ValueToY(b.m_fHigh, TRUE) + ValueToY(b.m_fLow, TRUE)) / 2;
        const int left = pt.x + w + 1 - 6;
        p.box = CRect(left, y - ext.cy / 2, left + ext.cx, y - ext.cy / 2 + ext.cy);
        p.lead = CPoint(left, y);
        p.bFree = true;
    };
    auto label = [&](float fPrice, CPoint pt, bool bHigh) {
        CString s;
        s.Format("%.2f", fPrice);
        const CSize ext = pDC->GetTextExtent(s);
        LabelPlace p = PlaceLabel(ext, pt, pt.x > m, bHigh, shapes, room);
        const bool bPlanted = bHigh && planted_fault::Planted(planted_fault::Fault::LabelIntoCandle);
        if (bPlanted) plantIntoBar(p, pt, ext);
        pDC->MoveTo(pt.x, pt.y);
        pDC->LineTo(p.lead.x, p.lead.y);
        // The figure keeps the pane's ground under it: with no clear place
        // over what it stands on, in a clear one over the grid lines, which
        // the placing does not avoid and which read through its digits.
        if (!bPlanted) pDC->FillSolidRect(&p.box, ChartColor(0));
        DrawChartText(pDC, s, CRect(p.box.left, p.box.top, p.box.right + 1, p.box.bottom), DT_LEFT | DT_SINGLELINE);
        // The finished box and its leader join the shapes, so the low label, which is placed
        // second, keeps clear of the high label and its line.
        shapes.Add(p.box);
        shapes.Add(SegmentRect(pt, p.lead));
    };
    label(pRec->high, CPoint(pRec->xHigh, pRec->yHigh), true);
    label(pRec->low, CPoint(pRec->xLow, pRec->yLow), false);
    pDC->SelectObject(pOldPen);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CTechPic::DrawBars(CDC* pDC)
{
    CHisPic& o = *m_pHisPic;
    if (!o.m_pAdjBars) return;
    CPen pen(PS_SOLID, 1, ChartColor(21));
    CPen* pOld = pDC->SelectObject(&pen);
    const int h = static_cast<int>(o.GetBarWidth() / 2);
    for (int i = FirstDrawn(); i < EndDrawn(); ++i) {
        const BarRecord& b = o.m_pAdjBars[i];
        const int x = o.IndexToX(static_cast<short>(i));
        pDC->MoveTo(x, ValueToY(b.m_fLow, TRUE));
        // LineTo does not paint its end pixel. Going one row past the high paints the high itself,
        // and a bar whose high and low share a row still shows a dot.
        pDC->LineTo(x, ValueToY(b.m_fHigh, TRUE) - 1);
        const int yc = ValueToY(b.m_fClose, TRUE);
        pDC->MoveTo(x, yc);
        pDC->LineTo(x + h, yc);
    }
    pDC->SelectObject(pOld);
}

void CTechPic::DrawCloseLine(CDC* pDC)
{
    CHisPic& o = *m_pHisPic;
    if (!o.m_pAdjBars) return;
    std::vector<POINT> pts;
    for (int i = FirstDrawn(); i < EndDrawn(); ++i)
        pts.push_back({o.IndexToX(static_cast<short>(i)), ValueToY(o.m_pAdjBars[i].m_fClose, TRUE)});
    // Polyline needs at least two points, so a single visible bar leaves the pane without a line.
    if (pts.size() < 2) return;
    CPen pen(PS_SOLID, 1, ChartColor(24));
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->Polyline(pts.data(), static_cast<int>(pts.size()));
    pDC->SelectObject(pOld);
}

void CTechPic::DrawAverageLines(CDC* pDC)
{
    CHisPic& o = *m_pHisPic;
    if (!o.m_pBars) return;
    const std::pair<int, COLORREF> lines[3] = {
        {5, RGB(255, 255, 255)}, {10, RGB(255, 255, 0)}, {20, RGB(0, 204, 255)}};
    for (const auto& [n, cr] : lines) {
        CPen pen(PS_SOLID, 1, cr);
        CPen* pOld = pDC->SelectObject(&pen);
        bool bStarted = false;
        for (int i = std::max(FirstDrawn(), n); i < EndDrawn(); ++i) {
            const int y = ValueToY(CloseAverage(i, n), FALSE);
            // A point outside the pane's rows is left out without breaking the line: the next
            // point inside is joined straight to the last one inside.
            if (y < m_nTop || y > m_nBottom) continue;
            const int x = o.IndexToX(static_cast<short>(i));
            if (!bStarted) pDC->MoveTo(x, y);
            else pDC->LineTo(x, y);
            bStarted = true;
        }
        pDC->SelectObject(pOld);
    }
}

void CTechPic::DrawColourKLines(CDC* pDC)
{
    CHisPic& o = *m_pHisPic;
    if (!o.m_pAdjBars) return;
    const COLORREF A = RGB(204, 0, 51), B = RGB(51, 255, 0), C = RGB(204, 255, 0), D = RGB(0, 204, 255);
    const int w = static_cast<int>(o.GetBarWidth() / 2.75);
    HighLowRecord rec;
    int iHigh = -1, iLow = -1;
    // Bars before index 34 are not drawn in this kind, even when they are in view, and the high
    // and low are taken from the bars that are drawn.
    for (int i = std::max(FirstDrawn(), 34); i < EndDrawn(); ++i) {
        const BarRecord& b = o.m_pAdjBars[i];
        if (iHigh < 0 || b.m_fHigh > o.m_pAdjBars[iHigh].m_fHigh) iHigh = i;
        if (iLow < 0 || b.m_fLow < o.m_pAdjBars[iLow].m_fLow) iLow = i;
        const int x = o.IndexToX(static_cast<short>(i));
        if (i + 1 == o.m_nEndVisible) rec.xLast = x;
        const float a = CloseAverage(i, 26);
        const int yo = ValueToY(b.m_fOpen, TRUE), yc = ValueToY(b.m_fClose, TRUE);
        CRect body(x - w, std::min(yo, yc), x + w + 1, std::max(yo, yc) + 1);
        const int nClass = ClassifyColourK(i, 6);
        // Classes 1 and 2 have their own colours. Any other bar is coloured by its close: above
        // its 26-bar average it takes C, otherwise D.
        COLORREF cr = nClass == 1 ? A : (nClass == 2 ? B : (b.m_fClose > a ? C : D));
        CBrush brush(cr);
        CPen pen(PS_SOLID, 1, cr);
        CPen* pOld = pDC->SelectObject(&pen);
        // Filling is reserved for bars of class 0 that close above their open; the rest are
        // outlines. This differs from CCandlePainter, where the falling bodies are the filled
        // ones.
        if (nClass == 0 && b.m_fClose > b.m_fOpen) pDC->FillRect(&body, &brush);
        else pDC->FrameRect(&body, &brush);
        pDC->MoveTo(x, body.top);
        pDC->LineTo(x, ValueToY(b.m_fHigh, TRUE));
        pDC->MoveTo(x, body.bottom - 1);
        pDC->LineTo(x, ValueToY(b.m_fLow, TRUE));
        pDC->SelectObject(pOld);
    }
    // iHigh and iLow are set together by the first bar drawn, so one test covers both. With no bar
    // drawn the earlier high/low record is kept.
    if (iHigh < 0) return;
    rec.high = o.m_pAdjBars[iHigh].m_fHigh;
    rec.yHigh = ValueToY(rec.high, TRUE);
    rec.xHigh = o.IndexToX(static_cast<short>(iHigh));
    rec.low = o.m_pAdjBars[iLow].m_fLow;
    rec.yLow = ValueToY(rec.low, TRUE);
    rec.xLow = o.IndexToX(static_cast<short>(iLow));
    rec.left = static_cast<int>(m_fLeft);
    m_highLow = rec;
}

void CTechPic::DrawAverage100(CDC* pDC)
{
    CHisPic& o = *m_pHisPic;
    if (!o.m_pBars) return;
    const BOOL bColours = m_pKindA && m_pKindB && m_pKindC && !m_pKindA->empty() && !m_pKindB->empty() &&
                          !m_pKindC->empty();
    const int f = FirstDrawn();
    bool bStarted = false;
    for (int i = std::max(f, 100); i < EndDrawn(); ++i) {
        const int y = ValueToY(CloseAverage(i, 100), FALSE);
        if (y < m_nTop || y > m_nBottom) continue;
        const int x = o.IndexToX(static_cast<short>(i));
        // The first point inside the pane just sets the position. Each later segment takes its
        // colour from the bar at its right end.
        if (!bStarted) {
            pDC->MoveTo(x, y);
            bStarted = true;
            continue;
        }
        // The three series begin at the first drawn bar, not at the first bar of the data: with f
        // = 250, bar 253 reads element 3. Bars beyond the end of any series are joined with the
        // pen already in the DC.
        const size_t k = static_cast<size_t>(i - f);
        if (bColours && k < m_pKindA->size() && k < m_pKindB->size() && k < m_pKindC->size()) {
            const float a = (*m_pKindA)[k], b = (*m_pKindB)[k], c = (*m_pKindC)[k];
            const COLORREF cr = a > b && c > 0 ? RGB(255, 0, 0) : (a < b && c <= 0 ? RGB(0, 255, 0) : RGB(255, 255, 255));
            CPen pen(PS_SOLID, 1, cr);
            CPen* pOld = pDC->SelectObject(&pen);
            pDC->LineTo(x, y);
            pDC->SelectObject(pOld);
        } else {
            pDC->LineTo(x, y);
        }
    }
}

void CTechPic::DrawSignalKLines(CDC* pDC)
{
    CHisPic& o = *m_pHisPic;
    if (!o.m_pAdjBars) return;
    CCandlePainter candles(pDC, static_cast<int>(o.GetBarWidth() / 2.75));
    const int f = o.m_nFirstVisible + o.m_nRightBlank;
    const BOOL bArrows = GetHistoryNews().m_bSignalArrows && m_pKindA && m_pKindB;
    for (int i = FirstDrawn(); i < EndDrawn(); ++i) {
        // The bar at f is skipped altogether, as are the first two bars of the data, so they count
        // neither for the drawing nor for the high and low.
        if (i <= 1 || i == f) continue;
        const BarRecord& b = o.m_pAdjBars[i];
        const int x = o.IndexToX(static_cast<short>(i));
        const int yo = ValueToY(b.m_fOpen, TRUE), yh = ValueToY(b.m_fHigh, TRUE);
        const int yl = ValueToY(b.m_fLow, TRUE), yc = ValueToY(b.m_fClose, TRUE);
        candles.Note(b, x, yh, yl, i + 1 == o.m_nEndVisible);
        const size_t k = static_cast<size_t>(i - f);
        // A bar before f would turn into a huge unsigned k and fail the size tests. The test k >=
        // 1 is there because a crossing needs the element before.
        if (bArrows && k >= 1 && k < m_pKindA->size() && k < m_pKindB->size()) {
            const float a0 = (*m_pKindA)[k - 1], b0 = (*m_pKindB)[k - 1], a1 = (*m_pKindA)[k], b1 = (*m_pKindB)[k];
            // An up arrow marks the first series rising from at or below the second to above it,
            // as from 1 against 2 to 3 against 2.5. It starts 5 pixels under the low; the down
            // arrow starts 21 above the high, its own 16 rows plus the same gap.
            if (a0 <= b0 && a1 > b1) DrawArrow(pDC, x - 5, yl + 5, TRUE);
            else if (a0 > b0 && a1 < b1) DrawArrow(pDC, x - 5, yh - 21, FALSE);
        }
        candles.Body(b, x, yo, yc);
        candles.Wicks(x, yo, yh, yl, yc);
    }
    candles.rec.left = static_cast<int>(m_fLeft);
    m_highLow = candles.rec;
}

void CTechPic::DrawExRightsIcons(CDC* pDC)
{
    CHisPic& o = *m_pHisPic;
    static const COLORREF kColours[3] = {RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)};
    // An adjust mode outside 0 to 2 takes the nearest colour instead of reading past the table.
    const COLORREF cr = kColours[std::clamp<int>(o.m_nAdjustMode, 0, 2)];
    for (int k = 0; k < o.m_exRights.GetSize(); ++k) {
        int x = 0;
        if (!o.ExRightsMarkX(o.m_exRights.ElementAt(k)->m_nDate, &x) || x <= m_rect.left || x >= m_rect.right)
            continue;
        // A small upward marker on the pane's bottom strip.
        const int y = m_rect.bottom - 16;
        // With the pane's bottom at 400, y is 384, the tip lies on row 387 and the base on row
        // 397. The rectangle recorded for the labels goes one pixel further right and down, as its
        // far edges are exclusive.
        POINT tri[3] = {{x, y + 3}, {x - 5, y + 13}, {x + 5, y + 13}};
        m_iconRects.push_back(CRect(x - 5, y + 3, x + 6, y + 14));
        CPen pen(PS_SOLID, 1, cr);
        CBrush brush(cr);
        CPen* pOldPen = pDC->SelectObject(&pen);
        CBrush* pOldBrush = pDC->SelectObject(&brush);
        pDC->Polygon(tri, 3);
        pDC->SelectObject(pOldPen);
        pDC->SelectObject(pOldBrush);
    }
}

CRect CTechPic::HeadlineIconRect(int nDate, int nTitleH)
{
    const int x = m_pHisPic ? m_pHisPic->DataToX(nDate) : 0;
    // A square of 7 x 7 pixels centred on the day's x, one row below the title. Drawing and hit
    // testing both take it from here, so a click lands on what is shown; both get the centre back
    // as left + 3.
    return CRect(x - 3, m_rect.top + nTitleH + 1, x + 4, m_rect.top + nTitleH + 8);
}

int CTechPic::HeadlineDateAt(CPoint pt, int nTitleH)
{
    if (!m_pHisPic) return 0;
    const CHisPic& o = *m_pHisPic;
    // The smaller of the stored count and the list's real size bounds the loop, so a count ahead
    // of the list cannot index past its end.
    const int nCount = std::min<int>(o.m_nNewsCount, static_cast<int>(o.m_pNews.size()));
    for (int k = 0; k < nCount; ++k) {
        const int nDate = o.m_pNews[static_cast<size_t>(k)].nDate;
        const CRect rc = HeadlineIconRect(nDate, nTitleH);
        // The centre must lie inside the pane, as in DrawHeadlineIcons, so an icon that was not
        // drawn cannot be hit. The first headline whose square holds the point wins, and 0 means
        // none.
        if (rc.left + 3 > m_rect.left && rc.left + 3 < m_rect.right && rc.PtInRect(pt)) return nDate;
    }
    return 0;
}

void CTechPic::DrawHeadlineIcons(CDC* pDC)
{
    // Drawing reads the headlines and never changes them.
    CHisPic& o = *m_pHisPic;
    const int nTitleH = GetChartMetrics(pDC).nTitleH;
    const int nCount = std::min<int>(o.m_nNewsCount, static_cast<int>(o.m_pNews.size()));
    int nLastX = -1;
    for (int k = 0; k < nCount; ++k) {
        const CRect rc = HeadlineIconRect(o.m_pNews[static_cast<size_t>(k)].nDate, nTitleH);
        const int x = rc.left + 3;
        // Headlines of one day fall on the same x and get one icon, provided they stand next to
        // each other in the list, since just the last x is remembered.
        if (x <= m_rect.left || x >= m_rect.right || x == nLastX) continue;
        nLastX = x;
        DrawNewsIcon(pDC, rc.left, rc.top, FALSE);
        m_iconRects.push_back(CRect(rc.left, rc.top, rc.left + 7, rc.top + 7));
    }
}
