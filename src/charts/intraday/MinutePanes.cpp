// The intraday price and volume panes and the frame the Level-2 panes share.
#include "charts/intraday/MinutePanes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DataWindows.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "data/Goods.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/IntRange.h"

namespace {

// XOR grey cross-hair over a rectangle from top to bottom - 1.
void DrawXorCross(CDC* pDC, int x, int top, const CRect& rc, int y, COLORREF cr = RGB(130, 130, 130))
{
    // XOR drawing undoes itself: a second call with the same coordinates and colour restores the
    // pixels, so a caller can erase the cross without repainting the pane. That only works if
    // nothing else has drawn over it in between.
    const int nOld = pDC->SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 1, cr);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(x, top);
    pDC->LineTo(x, rc.bottom - 1);
    // A y on or outside the rectangle's edges leaves just the vertical line. The panes get the
    // same chart-wide cursor y, so the horizontal line appears only in the pane that contains it.
    if (y > rc.top && y < rc.bottom) {
        pDC->MoveTo(rc.left + 1, y);
        pDC->LineTo(rc.right - 1, y);
    }
    pDC->SelectObject(pOld);
    // If the DC was already in XOR mode it goes back to plain copying instead, so later drawing on
    // it is never left in XOR by this function.
    pDC->SetROP2(nOld == R2_XORPEN ? R2_COPYPEN : nOld);
}

// The seven half-hour lines of the time axis: 10:00, 11:00, 13:30 and 14:30
// dashed, 10:30, 11:30 and 14:00 solid.
void DrawHalfHourLines(CDC* pDC, CMinuteChartBlock& c, const CRect& rc)
{
    // Slots are trading minutes with the lunch break left out, so slot 120 is 11:30 and slot 150
    // is already 13:30. Odd k gives the dashed lines, and slot 240, the close, gets no line.
    for (int k = 1; k <= 7; ++k) {
        const int x = c.IndexToX(static_cast<short>(30 * k));
        if (k % 2 == 1) {
            DrawDashLine(pDC, 3, 3, x, rc.top, x, rc.bottom);
        } else {
            pDC->MoveTo(x, rc.top);
            pDC->LineTo(x, rc.bottom);
        }
    }
}

// A null stock gives FALSE, which makes the callers fall back to two decimals.
BOOL IsThreeDecimals(CGoods* p) { return p && (p->IsShanghaiB() || p->IsFund() || p->IsWarrant()); }

// The top of the label of the scale's grid line at y: centred on the line
// (the top line's just under it), or lower, at most down to the line, to
// clear the label above, which ends at nAboveBottom; INT_MIN when no place
// clears it (the line then stays unlabelled).
int ScaleLabelTop(int y, BOOL bTopLine, int nAboveBottom, int nHeight)
{
    // With nHeight 12 and y 100 the centred top is 94. If the label above ends at 97 the label
    // moves down to 97, but if it ends at 103 it would start below its own line and is dropped.
    // Passing INT_MIN as nAboveBottom means there is no label above yet.
    const int top = bTopLine ? y : std::max(y - nHeight / 2, nAboveBottom);
    return top <= y ? top : INT_MIN;
}

}  // namespace

// -- shared frame

int CMinutePane::Records() const { return m_pChart ? std::min<int>(m_pChart->m_nMinuteCount, MINUTE_SLOTS) : 0; }

// A negative minute stands for the latest record. With no records that becomes -1 again, fails the
// range test and is returned as -1, so callers have one value to check for "nothing to show".
short CMinutePane::TitleMinute(short nMinute) const
{
    if (nMinute < 0) nMinute = static_cast<short>(Records() - 1);
    return nMinute >= 0 && nMinute < Records() ? nMinute : -1;
}

// The flow data may cover fewer minutes than the price records, or more, so the smaller count
// bounds every index that must be valid in both.
int CMinutePane::FlowRecords() const { return m_pChart ? std::min(Records(), m_pChart->FlowMinutes()) : 0; }

// Same convention as TitleMinute, but a negative minute means the last one that has flow data.
short CMinutePane::FlowTitleMinute(short nMinute) const
{
    if (nMinute < 0) nMinute = static_cast<short>(FlowRecords() - 1);
    return nMinute >= 0 && nMinute < FlowRecords() ? nMinute : -1;
}

// Kinds 5 and 6 are handled like an index here; the volume pane uses the answer to label its scale
// in raw units instead of hundreds.
BOOL CMinutePane::IsIndexLike() const
{
    CGoods* p = m_pChart ? m_pChart->GetStock() : nullptr;
    return p && (p->IsIndex() || p->m_cKind == 5 || p->m_cKind == 6);
}

// One text line plus a pixel is kept free above the plot for the pane's title. SymmetricRows and
// the cursor both start from this row, so they move together if it changes.
int CMinutePane::PlotTop() const { return m_rect.top + GetChartMetrics().LH + 1; }

// The vertical line starts below the title strip, while y is tested against the whole pane. Minute
// 240 is accepted because the axis includes both ends of the 240-minute day.
void CMinutePane::DrawCursor(CDC* pDC, short nMinute, int y)
{
    if (!pDC || !m_pChart || nMinute < 0 || nMinute > 240 || m_rect.IsRectEmpty()) return;
    DrawXorCross(pDC, m_pChart->IndexToX(nMinute), PlotTop(), m_rect, y);
}

void CMinutePane::DrawFrame(CDC* pDC, const CRect& rc, const char* pszCaption, BOOL bErase)
{
    const CRect& chart = m_pChart->m_rect;
    const ChartMetrics m = GetChartMetrics(pDC);
    // Only the margins left and right of rc are cleared, since that is where the scale labels go;
    // the inside of rc is not touched. With m_bFrame set, the chart's leftmost pixel column is
    // skipped so that its border survives.
    if (bErase) {
        pDC->FillSolidRect(chart.left + (m_pChart->m_bFrame ? 1 : 0), rc.top,
                           rc.left - chart.left - (m_pChart->m_bFrame ? 1 : 0), rc.Height(), ChartColor(0));
        pDC->FillSolidRect(rc.right, rc.top, chart.right - rc.right, rc.Height(), ChartColor(0));
    }
    CBrush frame(ChartColor(45));
    pDC->FrameRect(&rc, &frame);
    if (pszCaption) {
        CFont* pFont = ChartMessageFont();
        CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
        pDC->SetTextColor(ChartColor(3));
        DrawChartText(pDC, pszCaption, CRect(chart.left, rc.top, rc.left - 1, rc.top + m.LH),
                      DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        if (pOld) pDC->SelectObject(pOld);
    }
}

// Makes the height between the top and bottom lines a multiple of 4 by moving the spare rows above
// the top line, so the quarter lines fall on whole pixels. With PlotTop 20 and bottom 123, 102
// rows leave a remainder of 2: top2 is 22, mid 72 and g 50, and the lines lie at 22, 47, 72, 97
// and 122.
void CMinutePane::SymmetricRows(int& top2, int& mid, int& g) const
{
    const int top1 = PlotTop(), bottom = m_rect.bottom;
    const int r = std::max(bottom - top1 - 1, 0) % 4;
    top2 = top1 + r;
    mid = bottom - 1 - (bottom - 1 - top2) / 2;
    g = (bottom - 1 - top2) / 2;
}

int CMinutePane::SymmetricY(float v, float S, float fMin, BOOL bClamp, BOOL bUp) const
{
    int top2, mid, g;
    SymmetricRows(top2, mid, g);
    // A scale at or below fMin is too small to divide by, so every value lands on the middle line.
    if (S <= fMin) return (m_rect.bottom - 1 + top2) / 2;
    // v is scaled so that S spans half the plot. With g 50, S 100 and v 30, d is 15: with mid at
    // 72 the point is at 57 when bUp is set and at 87 when it isn't.
    const int d = static_cast<int>(std::lround(g * v / S));
    int y = bUp ? mid - d : mid + d;
    if (bClamp) {
        // The clamp keeps points one pixel below the top line, so a value equal to S doesn't cover
        // it.
        if (y <= top2) y = top2 + 1;
        if (y > m_rect.bottom - 1) y = m_rect.bottom - 1;
    }
    return y;
}

// The inverse of SymmetricY, but it returns a magnitude: with S 100, the rows halfway above and
// halfway below the middle both give 50. The upper branch can use top2 + g as the middle because
// SymmetricRows makes the height divisible by 4.
float CMinutePane::SymmetricValue(int y, float S) const
{
    int top2, mid, g;
    SymmetricRows(top2, mid, g);
    if (g <= 0) return 0;
    if (y > mid) return S * static_cast<float>(y - mid) / static_cast<float>(g);
    if (y < mid) return S * static_cast<float>(top2 + g - y) / static_cast<float>(g);
    return 0;
}

void CMinutePane::DrawSymmetricAxes(CDC* pDC, const char* pszCaption, float fEdge, float S, const char* pszFormat,
                                    BOOL bRound3, BOOL bErase)
{
    DrawFrame(pDC, m_rect, pszCaption, bErase);
    const ChartMetrics m = GetChartMetrics(pDC);
    int top2, mid, g;
    SymmetricRows(top2, mid, g);
    const int H2 = m_rect.bottom - top2 - 1;
    CPen grid(PS_SOLID, 1, ChartColor(18));
    CPen* pOldPen = pDC->SelectObject(&grid);
    CFont* pFont = ChartLabelFont();
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetTextColor(ChartColor(15));
    const CRect& chart = m_pChart->m_rect;
    // The top label hangs under its line and the bottom one stands on its line, so neither leaves
    // the plot; the three between are centred on theirs.
    std::vector<int> tops(5);
    for (int j = 0; j <= 4; ++j) {
        const int y = top2 + j * H2 / 4;
        pDC->MoveTo(m_rect.left, y);
        pDC->LineTo(m_rect.right, y);
        tops[static_cast<size_t>(j)] = j == 0 ? y : (j == 4 ? y - m.LH : y - m.LH / 2);
    }
    // Below the caption, above the pane's bottom edge: the edges'
    // magnitudes first, then the zero line, then the half-way lines.
    const std::vector<bool> bShown = ScaleLabelsShown(tops, {0, 4, 2, 1, 3}, m.LH, m_rect.top + m.LH, m_rect.bottom);
    for (int j = 0; j <= 4; ++j) {
        if (!bShown[static_cast<size_t>(j)]) continue;
        // The two edges print the caller's fEdge rather than a value worked out from S, so the two
        // arguments have to describe the same scale.
        float v = j == 0 || j == 4 ? fEdge : SymmetricValue(top2 + j * H2 / 4, S);
        // Rounds to three decimals by adding a half and cutting off, which is correct for the
        // non-negative magnitudes shown here: 1.2346 becomes 1235.1, then 1.235.
        if (bRound3) v = std::trunc(v * 1000 + 0.5f) / 1000;
        CString s;
        // The argument's type has to match the format, because Format is variadic. Any 'l' in
        // pszFormat, even in literal text, selects the long branch, so use one only in an integer
        // format such as "%ld".
        if (std::strchr(pszFormat, 'l')) s.Format(pszFormat, static_cast<long>(std::lround(v)));
        else s.Format(pszFormat, v);
        const int top = tops[static_cast<size_t>(j)];
        DrawChartText(pDC, s, CRect(chart.left, top, m_rect.left - 2, top + m.LH),
                      DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    // The local pen must be deselected before it is destroyed at the end of the function, as GDI
    // won't delete an object that is still selected into a DC.
    pDC->SelectObject(pOldPen);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// -- price pane

BOOL CMinutePricePane::UpdateRange(short nFirst, short nLast)
{
    CMinuteChartBlock& c = *m_pChart;
    CGoods* pStock = c.GetStock();
    if (c.m_nDataKind == 0 || c.m_nDataKind == 1) {
        // nLast is exclusive. The loop has to run forwards, and the record before nFirst must
        // already hold its average, because a minute without volume copies the one before it.
        for (int i = std::max<int>(nFirst, 0); i < nLast && i < MINUTE_SLOTS; ++i) {
            MinuteRecord& r = c.m_pMinutes[i];
            if (pStock && r.volume != 0) {
                // Yuan per share: a stock's minutes count shares and tens of
                // yuan, a bond's hands and 100,000 yuan, as its quote does.
                if (!pStock->IsIndex())
                    r.avgPrice = static_cast<float>(r.amount * pStock->YuanPerAmountUnit() /
                                                    (r.volume * pStock->SharesPerVolumeUnit()));
            } else {
                // Before the first trade there is nothing to average, so the line starts at the
                // previous close and stays level until volume appears.
                r.avgPrice = i > 0 ? c.m_pMinutes[i - 1].avgPrice : c.m_fPrevClose;
            }
        }
    }
    return CalcRange();
}

// Builds a scale symmetric about the previous close, wide enough for the day's high and low, and
// returns whether it changed, so that a caller can tell if the axes need redrawing. The fallbacks
// at the end override the normal result, so their order matters.
BOOL CMinutePricePane::CalcRange()
{
    CMinuteChartBlock& c = *m_pChart;
    CGoods* pStock = c.GetStock();
    const float oldBase = m_fBasePrice, oldMax = m_fMaxPrice, oldMin = m_fMinPrice;
    m_fBasePrice = c.m_fPrevClose;
    m_fMaxPrice = c.m_fHigh;
    m_fMinPrice = c.m_fLow;
    // The ratio bars have a fixed scale of -100 to 100, independent of the prices, which puts
    // their zero line in the middle of the pane.
    m_fBarMax = 100;
    m_fBarMin = -100;
    // For this data kind the average line may run outside the day's high and low, so it has to
    // widen the range as well.
    if (c.m_nDataKind == 6) {
        for (int i = 0; i < Records(); ++i) {
            m_fMaxPrice = std::max(m_fMaxPrice, c.m_pMinutes[i].avgPrice);
            m_fMinPrice = std::min(m_fMinPrice, c.m_pMinutes[i].avgPrice);
        }
    }
    const BOOL b3 = IsThreeDecimals(pStock);
    if (pStock) {
        // Prices are snapped to the quoted tick first, so float noise doesn't shift the limits or
        // report a change that isn't visible.
        const float k = b3 ? 1000.0f : 100.0f;
        m_fMaxPrice = std::round(m_fMaxPrice * k) / k;
        m_fMinPrice = std::round(m_fMinPrice * k) / k;
        m_fBasePrice = std::round(m_fBasePrice * k) / k;
    }
    // The larger of the two distances from the base is used on both sides; a low of 9.90 and a
    // high of 10.25 around 10.00 give 9.75 to 10.25.
    float d = m_fBasePrice - m_fMinPrice;
    if (m_fMaxPrice - m_fBasePrice > d) d = m_fMaxPrice - m_fBasePrice;
    // This layout widens the half-range to the next whole percent. With base 10 and d 0.234, 2.34
    // + 1 is cut to 3, so d becomes 0.30. The base is the divisor, hence the zero test.
    if (c.m_nLayoutMode == 3 && m_fBasePrice != 0)
        d = std::trunc(d * 100 / m_fBasePrice + 1) * m_fBasePrice / 100;
    // At least seven ticks on each side, so a flat day still has a usable scale. For three
    // decimals the span is then 0.014, just above the 0.01 under which PriceToY treats the scale
    // as empty.
    if (pStock) d = std::max(d, b3 ? 0.007f : 0.07f);
    if (d <= 0) d = 0.1f;
    m_fMaxPrice = m_fBasePrice + d;
    m_fMinPrice = m_fBasePrice - d;
    // Without a previous close there is no base, so a placeholder scale of 0.9 to 1.1 is set.
    // Clearing m_bDataArrived on the shared chart also stops both panes from drawing the cursor in
    // Draw; this method never sets it back.
    if (std::fabs(m_fBasePrice) <= 0.0001f) {
        m_fMaxPrice = 1.1f;
        m_fMinPrice = 0.9f;
        m_fBasePrice = 1.0f;
        c.m_bDataArrived = FALSE;
    }
    // High and low both zero mean no trade yet. The zero low would otherwise stretch the scale
    // down to 0, so a band of 10% around the base replaces it: 9 to 11 for a base of 10.
    if (c.m_fHigh > -0.0001f && c.m_fHigh < 0.0001f && c.m_fLow > -0.0001f && c.m_fLow < 0.0001f) {
        m_fMaxPrice = m_fBasePrice * 1.1f;
        m_fMinPrice = m_fBasePrice * 0.9f;
        c.m_bDataArrived = FALSE;
    }
    return m_fBasePrice != oldBase || m_fMaxPrice != oldMax || m_fMinPrice != oldMin;
}

int CMinutePricePane::PriceToY(float p, BOOL bClamp) const
{
    const float span = m_fMaxPrice - m_fMinPrice;
    if (span >= -0.01f && span <= 0.01f) return (m_rect.top + m_rect.bottom) / 2;
    const float fOffset = (m_fMaxPrice - p) / span * static_cast<float>(m_rect.bottom - m_rect.top - m_nBottomMargin - 1);
    int y = ToScreenCoord(m_rect.top + std::trunc(static_cast<double>(fOffset)));
    // Clamped points stay inside the frame lines; without bClamp a price beyond the scale can give
    // a y outside the pane.
    if (bClamp) {
        if (y <= m_rect.top) y = m_rect.top + 1;
        if (y > m_rect.bottom - 1) y = m_rect.bottom - 1;
    }
    return y;
}

// Linear from the top row, which is the maximum, to the last row, which is the minimum. With
// limits 10.20 and 9.80 and h 100, the row 50 below the top gives 10.00. A height of zero returns
// the midpoint instead of dividing by it.
float CMinutePricePane::YToPrice(int y) const
{
    const int h = m_rect.bottom - m_rect.top - 1;
    if (h == 0) return (m_fMaxPrice + m_fMinPrice) / 2;
    return m_fMaxPrice + (m_fMaxPrice - m_fMinPrice) * static_cast<float>(m_rect.top - y) / static_cast<float>(h);
}

// With h 200, a bar value of 50 lies 50 rows below the top and 0 lies 100 below. The result is
// always clamped, so values beyond 100 either way stop at the frame.
int CMinutePricePane::BarToY(float v) const
{
    const float span = m_fBarMax - m_fBarMin;
    if (span >= -0.01f && span <= 0.01f) return (m_rect.top + m_rect.bottom) / 2;
    int y = m_rect.top + ToScreenCoord((m_fBarMax - v) / span * static_cast<float>(m_rect.bottom - m_rect.top - 1));
    if (y <= m_rect.top) y = m_rect.top + 1;
    if (y > m_rect.bottom - 1) y = m_rect.bottom - 1;
    return y;
}

void CMinutePricePane::DrawAxes(CDC* pDC, BOOL bErase)
{
    CMinuteChartBlock& c = *m_pChart;
    const ChartMetrics m = GetChartMetrics(pDC);
    CFont* pFont = ChartValueFont();
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    m_nBottomMargin = pDC->GetTextExtent("招", 2).cx;
    const CRect& chart = c.m_rect;
    const int left0 = chart.left + (c.m_bFrame ? 1 : 0);
    if (bErase) {
        pDC->FillSolidRect(left0, m_rect.top, m_rect.left - left0, m_rect.Height(), ChartColor(0));
        pDC->FillSolidRect(m_rect.right, m_rect.top, chart.right - m_rect.right, m_rect.Height(), ChartColor(0));
    }
    CBrush frame(ChartColor(45));
    pDC->FrameRect(&m_rect, &frame);
    CPen grid(PS_SOLID, 1, ChartColor(18));
    CPen* pOldPen = pDC->SelectObject(&grid);
    DrawHalfHourLines(pDC, c, m_rect);
    const int H = m_rect.bottom - m_rect.top - 1;
    const int nRowH = std::max(m.LH * 5 / 4, 1);
    // The row count is rounded down to an even number so that one line falls in the middle, where
    // the base price belongs: H 200 and rows of 15 give 13, then 12.
    int n = H / nRowH / 2 * 2;
    CGoods* pStock = c.GetStock();
    const BOOL b3 = IsThreeDecimals(pStock);
    if (n > 0) {
        // No more rows than the range has ticks, or neighbouring labels would repeat. A range of
        // 9.93 to 10.07 has 14 ticks, so 20 possible rows become 14.
        const int ticks = static_cast<int>(std::lround((m_fMaxPrice - m_fMinPrice) * (b3 ? 1000 : 100)));
        if (ticks > 0 && ticks < n) n = ticks;
    }
    // A label that would print over the one above it (rows in a low pane)
    // is left out; its grid line stays.
    int nLabelBottom = INT_MIN;
    for (int j = 0; j < n; ++j) {
        const int y = m_rect.top + H * j / n;
        pDC->MoveTo(m_rect.left, y);
        pDC->LineTo(m_rect.right, y);
        // The base price's label, in the middle, always shows.
        const int nBaseTop = m_rect.top + H * (n / 2) / n - m.LH / 2;
        const int top = j == n / 2 ? nBaseTop : ScaleLabelTop(y, j == 0, nLabelBottom, m.LH);
        // Labels above the middle must also clear the base label below them, since that one is
        // drawn wherever it falls. Rows under the middle clear it through nLabelBottom.
        if (j != n / 2 && (top == INT_MIN || (j < n / 2 && top + m.LH > nBaseTop))) continue;
        nLabelBottom = top + m.LH;
        // The top and middle rows print the stored limits, as a price worked back from a whole
        // pixel row could differ in the last digit.
        const float v = j == 0 ? m_fMaxPrice : (j == n / 2 ? m_fBasePrice : YToPrice(y));
        const COLORREF cr = j < n / 2 ? ChartColor(40) : (j > n / 2 ? ChartColor(41) : ChartColor(12));
        // A second line one pixel higher makes the base price line two pixels thick.
        if (j == n / 2) {
            pDC->MoveTo(m_rect.left, y - 1);
            pDC->LineTo(m_rect.right, y - 1);
        }
        DrawPriceWithMark(pDC, v, CRect(chart.left, top, m_rect.left - 2, top + m.LH), cr, pFont, pFont, b3, FALSE,
                          FALSE, "");
        if (c.m_bRightAxis && m_fBasePrice != 0)
            DrawPercentText(pDC, (v - m_fBasePrice) / m_fBasePrice * 100,
                            CRect(m_rect.right + 1, top, c.AxisRight() - 2, top + m.LH), cr, pFont, pFont, FALSE);
    }
    pDC->SelectObject(pOldPen);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CMinutePricePane::DrawPriceLine(CDC* pDC)
{
    std::vector<POINT> pts;
    for (int i = 0; i < Records(); ++i)
        pts.push_back({m_pChart->IndexToX(static_cast<short>(i)), PriceToY(m_pChart->m_pMinutes[i].price, TRUE)});
    if (pts.empty()) return;
    CPen pen(PS_SOLID, 1, ChartColor(24));
    CPen* pOld = pDC->SelectObject(&pen);
    // Polyline needs at least two points, so the first minute of the day is drawn as a single
    // pixel.
    if (pts.size() == 1) pDC->SetPixel(pts[0].x, pts[0].y, ChartColor(24));
    else pDC->Polyline(pts.data(), static_cast<int>(pts.size()));
    pDC->SelectObject(pOld);
}

void CMinutePricePane::DrawAverageLine(CDC* pDC)
{
    std::vector<POINT> pts;
    for (int i = 0; i < Records(); ++i)
        pts.push_back({m_pChart->IndexToX(static_cast<short>(i)), PriceToY(m_pChart->m_pMinutes[i].avgPrice, TRUE)});
    if (pts.size() < 2) return;
    CPen pen(PS_SOLID, 1, ChartColor(25));
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->Polyline(pts.data(), static_cast<int>(pts.size()));
    pDC->SelectObject(pOld);
}

void CMinutePricePane::DrawRatioBars(CDC* pDC)
{
    const int y0 = BarToY(0);
    CPen up(PS_SOLID, 1, ChartColor(52)), down(PS_SOLID, 1, ChartColor(53));
    // pOld keeps the DC's own pen from this first selection. The loop ignores what its selections
    // return, and the original is put back before up and down are destroyed.
    CPen* pOld = pDC->SelectObject(&up);
    for (int i = 0; i < Records(); ++i) {
        const float v = m_pChart->m_pMinutes[i].ratioValue;
        pDC->SelectObject(v >= 0 ? &up : &down);
        const int x = m_pChart->IndexToX(static_cast<short>(i));
        pDC->MoveTo(x, y0);
        // LineTo leaves out its end point, so a ratio of exactly 0 draws nothing.
        pDC->LineTo(x, BarToY(v));
    }
    pDC->SelectObject(pOld);
}

// The order is the layering: axes, then the average or bars, the price line over them, and the XOR
// cross last, because anything drawn after it would prevent a second DrawCursor call from erasing
// it. Without a stock only the axes appear.
void CMinutePricePane::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC || m_rect.IsRectEmpty()) return;
    CBlockBase::Draw(pDC, bErase);
    DrawAxes(pDC, bErase);
    CGoods* pStock = m_pChart->GetStock();
    if (!pStock) return;
    if (m_pChart->m_nDataKind == 0 || m_pChart->m_nDataKind == 1) {
        if (!pStock->IsIndex()) DrawAverageLine(pDC);
    } else if (m_pChart->m_nDataKind == 6) {
        DrawRatioBars(pDC);
        DrawAverageLine(pDC);
    }
    DrawPriceLine(pDC);
    if (m_pChart->m_bDataArrived) DrawCursor(pDC, m_pChart->m_nCursor, m_pChart->m_nCursorY);
    UpdateDataWindow(pDC, m_pChart->m_nCursor);
}

// Unlike the base version, the cross covers the full height, as this pane keeps no title strip.
void CMinutePricePane::DrawCursor(CDC* pDC, short nMinute, int y)
{
    if (!pDC || nMinute < 0 || nMinute > 240) return;
    DrawXorCross(pDC, m_pChart->IndexToX(nMinute), m_rect.top, m_rect, y);
}

void CMinutePricePane::UpdateDataWindow(CDC* pDC, short nMinute)
{
    CMinuteChartBlock& c = *m_pChart;
    CKLineDataBar& bar = GetKLineDataBar();
    // The 240 limit is that of the axis; the record count is the stricter one and keeps the cursor
    // from reading a minute that has no data yet.
    if (nMinute < 0 || nMinute > 240 || nMinute >= c.m_nMinuteCount || c.m_nMinuteCount <= 0 || !bar.IsShown()) return;
    CGoods* pStock = c.GetStock();
    const CString strTitle = pStock ? pStock->GetName() : CString("查价");
    const BOOL bIndex = pStock && pStock->IsIndex();
    // An index has one line fewer except for data kind 2, and kind 3 drops another. Each line
    // counts twice in the height: with LH 12, four lines make 13 * 4 * 2 = 104 pixels.
    int lines = !bIndex || c.m_nDataKind == 2 ? 4 : 3;
    if (c.m_nDataKind == 3) --lines;
    const ChartMetrics m = GetChartMetrics(pDC);
    const CSize size(m.CW * CKLineDataBar::MeasureVolumeText(c.m_nDataKind, bIndex, &c.m_pMinutes[nMinute]) + 1,
                     (m.LH + 1) * lines * 2);
    // The window is placed again only if it is too narrow, its height differs or the title
    // changed. A window that is wider than needed stays, so shorter figures don't resize it as the
    // cursor moves.
    if (bar.m_size.cx < size.cx || bar.m_size.cy != size.cy || bar.m_strCaption != strTitle) {
        bar.m_strCaption = strTitle;
        bar.Show(TRUE);
        bar.Place(CPoint(1, 1), size);
    }
    bar.SetData(c.m_nDataKind, c.m_fPrevClose, IsThreeDecimals(pStock), bIndex, nMinute, &c.m_pMinutes[nMinute]);
}

// -- volume pane

BOOL CMinuteVolumePane::UpdateRange(short nFirst, short nLast)
{
    CMinuteChartBlock& c = *m_pChart;
    // For data kind 3 minuteVolume is left as it is stored and only the scale is recalculated.
    if (c.m_nDataKind != 3) {
        for (int i = std::max<int>(nFirst, 0); i < nLast && i < MINUTE_SLOTS; ++i) {
            MinuteRecord& r = c.m_pMinutes[i];
            // Volume is a running total, so each minute is the difference from the one before:
            // 1200 then 1500 gives 300. A total that drops counts as 0. A changed record also
            // affects the minute after it, so the range passed in must include that one.
            const float v = i > 0 ? r.volume - c.m_pMinutes[i - 1].volume : r.volume;
            r.minuteVolume = v < 0 ? 0 : v;
        }
    }
    return CalcRange();
}

BOOL CMinuteVolumePane::CalcRange()
{
    const float old = m_fMaxVolume;
    // The floor of 10 keeps the span from being zero before any trade, so ValueToY can divide by
    // it.
    m_fMaxVolume = 10;
    m_fMinVolume = 0;
    for (int i = 0; i < Records(); ++i) m_fMaxVolume = std::max(m_fMaxVolume, m_pChart->m_pMinutes[i].minuteVolume);
    return m_fMaxVolume != old;
}

int CMinuteVolumePane::ValueToY(float v, BOOL bClamp) const
{
    const float span = m_fMaxVolume - m_fMinVolume;
    if (span >= -0.01f && span <= 0.01f) return (m_rect.top + m_rect.bottom) / 2;
    // With a maximum of 1000 and 100 rows, a volume of 250 lies 75 rows below the top and 0 lies
    // on the last row.
    int y = m_rect.top + ToScreenCoord((m_fMaxVolume - v) / span * static_cast<float>(m_rect.bottom - m_rect.top - 1));
    if (bClamp) {
        if (y <= m_rect.top) y = m_rect.top + 1;
        if (y > m_rect.bottom - 1) y = m_rect.bottom - 1;
    }
    return y;
}

float CMinuteVolumePane::YToValue(int y) const
{
    const int h = m_rect.bottom - m_rect.top - 1;
    if (h == 0) return (m_fMaxVolume + m_fMinVolume) / 2;
    return m_fMaxVolume + (m_fMaxVolume - m_fMinVolume) * static_cast<float>(m_rect.top - y) / static_cast<float>(h);
}

void CMinuteVolumePane::DrawAxes(CDC* pDC, BOOL bErase)
{
    CMinuteChartBlock& c = *m_pChart;
    const ChartMetrics m = GetChartMetrics(pDC);
    DrawFrame(pDC, m_rect, nullptr, bErase);
    CPen grid(PS_SOLID, 1, ChartColor(18));
    CPen* pOldPen = pDC->SelectObject(&grid);
    DrawHalfHourLines(pDC, c, m_rect);
    const int H = m_rect.bottom - m_rect.top - 1;
    int n = H / std::max(m.LH * 5 / 4, 1);
    // The labels count hands of a stock (shares / 100): no more lines than
    // the top has of them, so no two read alike. Before the first trade (or
    // under a hand) there is no volume to scale: the lines go unlabelled.
    const float fUnit = IsIndexLike() ? 1.0f : 100.0f;
    BOOL bVolume = FALSE;
    // The maximum alone can't tell whether anything traded, because it never falls below 10; hence
    // the search for a minute with volume.
    for (int i = 0; i < Records() && !bVolume; ++i) bVolume = c.m_pMinutes[i].minuteVolume > 0;
    // A maximum of 450 shares is 4.5 hands and rounds to 5, so there are at most five lines,
    // labelled 5, 4, 3, 2 and 1.
    const int mv = SaturateToInt(std::round(m_fMaxVolume / fUnit));
    if (mv > 0 && mv < n) n = mv;
    const BOOL bLabels = bVolume && mv > 0;
    CFont* pFont = ChartValueFont();
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetTextColor(ChartColor(42));
    int nLabelBottom = INT_MIN;
    for (int j = 0; j < n; ++j) {
        const int y = m_rect.top + H * j / n;
        pDC->MoveTo(m_rect.left, y);
        pDC->LineTo(m_rect.right, y);
        const int top = ScaleLabelTop(y, j == 0, nLabelBottom, m.LH);
        // The grid line is already drawn at this point; only the label is skipped, and
        // nLabelBottom stays at the last label printed.
        if (!bLabels || top == INT_MIN) continue;
        nLabelBottom = top + m.LH;
        const float v = YToValue(y);
        CString s;
        s.Format("%ld", static_cast<long>(std::lround(v / fUnit)));
        DrawChartText(pDC, s, CRect(c.m_rect.left, top, m_rect.left - 2, top + m.LH), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    pDC->SelectObject(pOldPen);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CMinuteVolumePane::DrawBars(CDC* pDC)
{
    const int y0 = ValueToY(0, TRUE);
    for (int i = 0; i < Records(); ++i) {
        const float v = m_pChart->m_pMinutes[i].minuteVolume;
        if (v <= 0) continue;
        const int x = m_pChart->IndexToX(static_cast<short>(i));
        const int y = ValueToY(v, TRUE);
        // The extra pixel includes the base row, so even a volume too small to rise above it shows
        // as one pixel.
        pDC->FillSolidRect(x, y, 1, y0 - y + 1, RGB(255, 255, 0));
    }
}

void CMinuteVolumePane::DrawCursor(CDC* pDC, short nMinute, int y)
{
    if (!pDC || nMinute < 0 || nMinute > 240 || m_rect.IsRectEmpty()) return;
    DrawXorCross(pDC, m_pChart->IndexToX(nMinute), m_rect.top, m_rect, y);
}

// m_pChart must be set before this is called. The scale comes from the last CalcRange, so
// UpdateRange has to run after new minutes arrive and before drawing. The cross comes last, for
// the same reason as in the price pane.
void CMinuteVolumePane::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC || m_rect.IsRectEmpty()) return;
    CBlockBase::Draw(pDC, bErase);
    DrawAxes(pDC, bErase);
    DrawBars(pDC);
    if (m_pChart->m_bDataArrived) DrawCursor(pDC, m_pChart->m_nCursor, m_pChart->m_nCursorY);
}
