// The Level-2 panes of the intraday chart's bottom quarter: buy/sell force,
// big-order flow, order ratio, minute DDX and index BBD.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/history/ChartCommon.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "charts/intraday/MinutePanes.h"
#include "data/Goods.h"
#include "data/TradingTime.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

float Round3(float v) { return std::trunc(v * 1000 + 0.5f) / 1000; }

// Title texts drawn one after another from the row's left edge.
class CTitleRow
{
public:
    CTitleRow(CDC* pDC, const CRect& rc, BOOL bErase) : m_pDC(pDC), m_rc(rc)
    {
        // The ground is filled over the full row before the left edge moves in, so the two
        // indented pixels are cleared too.
        if (bErase) pDC->FillSolidRect(&m_rc, ChartColor(0));
        // The first text starts clear of the pane's frame line (a bare
        // figure's minus sign ran against it).
        m_rc.left += 2;
        CFont* pFont = ChartValueFont();
        m_pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    }
    ~CTitleRow()
    {
        // The former font goes back when the row leaves its scope. Without a chart font nothing
        // was selected, and m_pOld is null.
        if (m_pOld) m_pDC->SelectObject(m_pOld);
    }
    CTitleRow(const CTitleRow&) = delete;
    CTitleRow& operator=(const CTitleRow&) = delete;
    void Text(const CString& s, COLORREF cr)
    {
        m_pDC->SetTextColor(cr);
        DrawChartText(m_pDC, s, m_rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        // The next text starts where this one ends, measured with the same font. The spaces at the
        // end of the callers' formats are therefore what separates the figures.
        m_rc.left += m_pDC->GetTextExtent(s).cx;
    }

private:
    CDC* m_pDC;
    CRect m_rc;
    CFont* m_pOld;
};

CRect TitleRect(const CRect& pane, int nLH)
{
    CRect rc = pane;
    // The row lies one pixel inside the pane so that clearing it leaves the frame standing. For a
    // pane with its top at 100 and a line height of 14 it covers rows 101 to 114.
    rc.DeflateRect(1, 1);
    rc.bottom = rc.top + nLH;
    return rc;
}

void Segment(CDC* pDC, COLORREF cr, POINT a, POINT b)
{
    // LineTo leaves out the end pixel b, and a segment whose two ends coincide paints nothing.
    // That is why the callers set a pixel for a single point.
    CPen pen(PS_SOLID, 1, cr);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(a.x, a.y);
    pDC->LineTo(b.x, b.y);
    pDC->SelectObject(pOld);
}

// The minute slot of a flow record's time; -1 when it has none.
int FlowSlot(int32_t& nTime, BOOL bBbd)
{
    // Times are HHMMSS numbers. Those within the midday break are moved back to 11:30 and those
    // after the close to 15:00, so 113045 becomes 113000. The parameter is a reference, so the
    // record is stored with the moved time.
    if (nTime > 113000 && nTime < 130000) nTime = 113000;
    else if (nTime > 150000 && nTime <= 235959) nTime = 150000;
    else if (bBbd && !((nTime >= 93000 && nTime <= 113000) || (nTime >= 130000 && nTime <= 150000))) return -1;
    return static_cast<int>(TimeToMinuteIndex(nTime));
}

// Records of a time and two floats into the slots of their times' minutes;
// a record whose time has no slot is skipped.
template <typename Rec>
void ReadTimedRecords(const BYTE* q, int nCount, BOOL bBbd, std::vector<Rec>& out)
{
    // Each record is 12 bytes: the time, then two floats. The slot comes from the time and not
    // from the position in the reply, so a later record for the same minute replaces the earlier
    // one. A count of zero or less reads nothing.
    for (int k = 0; k < nCount; ++k, q += 12) {
        int32_t nTime = NetLong(q);
        const int nSlot = FlowSlot(nTime, bBbd);
        // The bound is checked against MINUTE_SLOTS and not the vector, so the vector passed in
        // must have at least that many elements.
        if (nSlot < 0 || nSlot >= MINUTE_SLOTS) continue;
        out[static_cast<size_t>(nSlot)] = {nTime, RawFloat(q + 4), RawFloat(q + 8)};
    }
}

}  // namespace

// -- buy/sell force

BOOL CBuySellForcePane::UpdateRange(short nFirst, short nLast)
{
    // Just data kind 1 refreshes the differences, from nFirst up to but not including nLast. The
    // range is worked out afresh in either case, and the result tells the caller whether the scale
    // changed.
    if (m_pChart->m_nDataKind == 1)
        for (int i = std::max<int>(nFirst, 0); i < nLast && i < MINUTE_SLOTS; ++i)
            m_diff[static_cast<size_t>(i)] = m_pChart->m_pMinutes[i].buyForce - m_pChart->m_pMinutes[i].sellForce;
    return CalcRange();
}

BOOL CBuySellForcePane::CalcRange()
{
    const float oldMax = m_fMaxForce, oldMaxD = m_fMaxDiff, oldMinD = m_fMinDiff;
    // The force scale starts at 10, so a quiet market does not blow small figures up to the full
    // height, and its span cannot be zero.
    m_fMaxForce = 10;
    m_fMinForce = 0;
    m_fMaxDiff = 1;
    m_fMinDiff = 0;
    for (int i = 0; i < Records(); ++i) {
        const MinuteRecord& r = m_pChart->m_pMinutes[i];
        m_fMaxForce = std::max({m_fMaxForce, r.buyForce, r.sellForce});
        const float d = m_diff[static_cast<size_t>(i)];
        // A positive difference in the first minute replaces the starting value of 1, even by a
        // smaller one such as 0.4. Later minutes can only raise the maximum. The minimum is
        // handled the same way on the negative side.
        if (d > 0) m_fMaxDiff = i == 0 ? d : std::max(m_fMaxDiff, d);
        if (d < 0) m_fMinDiff = i == 0 ? d : std::min(m_fMinDiff, d);
    }
    // The lower end of the force scale is fixed at 0 and needs no comparison.
    return m_fMaxForce != oldMax || m_fMaxDiff != oldMaxD || m_fMinDiff != oldMinD;
}

int CBuySellForcePane::ValueToY(float v, BOOL bClamp) const
{
    const int top = PlotTop(), bottom = m_rect.bottom;
    const float span = m_fMaxForce - m_fMinForce;
    // A span this close to zero would make the division below meaningless, so the value is put on
    // the middle row.
    if (span >= -0.01f && span <= 0.01f) return (bottom + top) / 2;
    // With a top of 100, a bottom of 201 and a scale from 0 to 10, the value 10 falls on row 100,
    // 5 on 150 and 0 on 200.
    int y = top + static_cast<int>((m_fMaxForce - v) / span * static_cast<float>(bottom - top - 1));
    if (bClamp) {
        // Clamped rows stay off the plot's top line and off the pane's bottom edge, so an extreme
        // value does not run along the frame.
        if (y <= top) y = top + 1;
        if (y > bottom - 1) y = bottom - 1;
    }
    return y;
}

float CBuySellForcePane::YToValue(int y) const
{
    const int top = PlotTop(), h = m_rect.bottom - top - 1;
    if (h == 0) return (m_fMaxForce + m_fMinForce) / 2;
    // The inverse of ValueToY: with the same top of 100, h = 100 and a scale of 0 to 10, row 150
    // gives 10 + 10 * (100 - 150) / 100 = 5.
    return m_fMaxForce + (m_fMaxForce - m_fMinForce) * static_cast<float>(top - y) / static_cast<float>(h);
}

int CBuySellForcePane::DiffToY(float v) const
{
    const int top = PlotTop(), bottom = m_rect.bottom;
    // The differences use about the middle half of the plot and leave a quarter free above and
    // below. From 100 to 201 the quarter is 25, so the largest difference lies on row 125 and the
    // smallest on 176.
    const int q = (bottom - top - 1) / 4;
    const float span = m_fMaxDiff - m_fMinDiff;
    // A span under 1 puts each value on the middle row, the zero line included, so such small
    // differences show no bars.
    if (span < 1) return (top + q + bottom - q) / 2;
    return top + q + static_cast<int>((m_fMaxDiff - v) / span * static_cast<float>(bottom - top - 2 * q));
}

void CBuySellForcePane::DrawTitle(CDC* pDC, short nMinute, BOOL bErase)
{
    if (!pDC || m_rect.IsRectEmpty()) return;
    // The row clears its ground before the minute is looked up, so with no minute to show the old
    // figures are still wiped when bErase is set.
    CTitleRow row(pDC, TitleRect(m_rect, GetChartMetrics(pDC).LH), bErase);
    nMinute = TitleMinute(nMinute);
    if (nMinute < 0) return;
    const MinuteRecord& r = m_pChart->m_pMinutes[nMinute];
    // Index-like goods show the forces as they are; for the others they are divided by 100, here
    // and on the axis in Draw, so that title and scale agree.
    const float k = IsIndexLike() ? 1.0f : 100.0f;
    const float d = m_diff[static_cast<size_t>(nMinute)];
    CString s;
    s.Format("Buy = %ld  ", static_cast<long>(std::lround(r.buyForce / k)));
    row.Text(s, ChartColor(24));
    s.Format("Sell = %d  ", static_cast<int>(std::lround(r.sellForce / k)));
    row.Text(s, ChartColor(25));
    s.Format("Diff = %d", static_cast<int>(std::lround(d / k)));
    row.Text(s, d >= 0 ? ChartColor(52) : ChartColor(53));
}

void CBuySellForcePane::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC || m_rect.IsRectEmpty()) return;
    CBlockBase::Draw(pDC, bErase);
    const ChartMetrics m = GetChartMetrics(pDC);
    DrawFrame(pDC, m_rect, "买卖力道", bErase);
    const int top = PlotTop(), H = m_rect.bottom - top - 1;
    // The spacing is at least one and a quarter line heights, so that labels do not run into each
    // other. A plot of 150 rows with a line height of 12 gives 150 / 15 = 10 intervals. The inner
    // maximum keeps the divisor from being zero.
    int n = H / std::max(m.LH * 5 / 4, 1);
    const int mf = static_cast<int>(m_fMaxForce);
    // No more intervals than whole units of force, since closer lines would repeat their labels.
    if (mf > 0 && mf < n) n = mf;
    CPen grid(PS_SOLID, 1, ChartColor(18));
    CPen* pOldPen = pDC->SelectObject(&grid);
    CFont* pFont = ChartLabelFont();
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetTextColor(ChartColor(15));
    const float k = IsIndexLike() ? 1.0f : 100.0f;
    // The test n > 0 comes first because a pane too low for one interval gives n = 0, which the
    // row formula would divide by.
    for (int j = 0; n > 0 && j <= n; ++j) {
        const int y = top + j * H / n;
        pDC->MoveTo(m_rect.left, y);
        pDC->LineTo(m_rect.right, y);
        // The two end lines take the exact limits of the scale; the lines between them are read
        // back from their rows, which are already rounded to pixels.
        const float v = j == 0 ? m_fMaxForce : (j == n ? m_fMinForce : YToValue(y));
        CString s;
        s.Format("%ld", static_cast<long>(std::lround(v / k)));
        // The top label hangs below its line and the bottom one stands on it, so neither leaves
        // the pane; those between are centred on their lines.
        const int t = j == 0 ? y : (j == n ? y - m.LH : y - m.LH / 2);
        DrawChartText(pDC, s, CRect(m_pChart->m_rect.left, t, m_rect.left - 2, t + m.LH), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    pDC->SelectObject(pOldPen);
    if (pOldFont) pDC->SelectObject(pOldFont);
    const int y0 = DiffToY(0);
    POINT prevBuy{}, prevSell{};
    for (int i = 0; i < Records(); ++i) {
        const MinuteRecord& r = m_pChart->m_pMinutes[i];
        const int x = m_pChart->IndexToX(static_cast<short>(i));
        const float d = m_diff[static_cast<size_t>(i)];
        // Each difference is a bar from the zero row up or down. A minute with no difference
        // leaves a dot there, so the zero line stays visible.
        if (d != 0) Segment(pDC, d > 0 ? ChartColor(52) : ChartColor(53), {x, y0}, {x, DiffToY(d)});
        else pDC->SetPixel(x, y0, ChartColor(12));
        const POINT buy{x, ValueToY(r.buyForce, TRUE)}, sell{x, ValueToY(r.sellForce, TRUE)};
        // The first minute has no point before it to join to, so both curves begin with a pixel.
        if (i == 0) {
            pDC->SetPixel(buy.x, buy.y, ChartColor(24));
            pDC->SetPixel(sell.x, sell.y, ChartColor(25));
        } else {
            Segment(pDC, ChartColor(24), prevBuy, buy);
            Segment(pDC, ChartColor(25), prevSell, sell);
        }
        prevBuy = buy;
        prevSell = sell;
    }
    DrawTitle(pDC, m_pChart->m_nCursor, FALSE);
    if (m_pChart->m_bDataArrived) DrawCursor(pDC, m_pChart->m_nCursor, m_pChart->m_nCursorY);
}

// -- big-order flow

void CBigOrderFlowPane::ClearFlowData()
{
    std::fill(m_records.begin(), m_records.end(), BigOrderFlowRecord{0, 0, 0});
    m_fMaxBuyExcess = m_fMaxSellExcess = 0;
}

BOOL CBigOrderFlowPane::ReadFlowReply(const BYTE* p, int nLength)
{
    // The reply opens with the stock's id, a 2-byte count and a 2-byte first index. A reply for
    // another stock than the one now shown is refused and changes nothing.
    if (!p || nLength < 8 || NetLong(p) != m_pChart->m_nStockId) return FALSE;
    const int nCount = NetShort(p + 4);
    const int nFirst = std::max<int>(NetShort(p + 6), 0);
    // The count is cut both to the slots after nFirst and to the whole records the buffer holds:
    // 128 bytes hold (128 - 8) / 12 = 10. A first index beyond the slots makes it negative, and
    // the loop does not run.
    const int nRead = std::min(std::min(nFirst + nCount, MINUTE_SLOTS) - nFirst, (nLength - 8) / 12);
    for (int k = 0; k < nRead; ++k) {
        const BYTE* q = p + 8 + 12 * k;
        const int32_t nTime = NetLong(q);
        const long nSlot = TimeToMinuteIndex(nTime);
        // A record whose time has no minute slot is not the chart's.
        if (nSlot < 0 || nSlot >= MINUTE_SLOTS) continue;
        // The slot comes from the record's own time; nFirst served just to limit the count. The
        // two amounts arrive as integers and are converted here.
        m_records[static_cast<size_t>(nSlot)] = {nTime, static_cast<float>(NetLong(q + 4)), static_cast<float>(NetLong(q + 8))};
    }
    return UpdateRange(0, 0);
}

BOOL CBigOrderFlowPane::UpdateRange(short, short)
{
    const float oldBuy = m_fMaxBuyExcess, oldSell = m_fMaxSellExcess;
    m_fMaxBuyExcess = m_fMaxSellExcess = 0;
    for (int i = 0; i < FlowRecords(); ++i) {
        const BigOrderFlowRecord& r = m_records[static_cast<size_t>(i)];
        // The larger surplus of each side is kept as a positive number. A minute with 30 bought
        // and 50 sold raises the sell side to at least 20 and leaves the buy side alone.
        m_fMaxBuyExcess = std::max(m_fMaxBuyExcess, r.buy - r.sell);
        m_fMaxSellExcess = std::max(m_fMaxSellExcess, r.sell - r.buy);
    }
    return m_fMaxBuyExcess != oldBuy || m_fMaxSellExcess != oldSell;
}

int CBigOrderFlowPane::ValueToY(float v, BOOL bClamp, BOOL bUp) const { return SymmetricY(v, Scale(), 0.01f, bClamp, bUp); }

float CBigOrderFlowPane::YToValue(int y) const { return SymmetricValue(y, Scale()); }

void CBigOrderFlowPane::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC || m_rect.IsRectEmpty()) return;
    CBlockBase::Draw(pDC, bErase);
    DrawSymmetricAxes(pDC, "大单流向", Scale(), Scale(), "%ld万", FALSE, bErase);
    int top2, mid, g;
    SymmetricRows(top2, mid, g);
    for (int i = 0; i < FlowRecords(); ++i) {
        const BigOrderFlowRecord& r = m_records[static_cast<size_t>(i)];
        // Cleared slots have a time of 0, so a time that is not positive marks a minute without a
        // record.
        if (r.time <= 0) continue;
        const int x = m_pChart->IndexToX(static_cast<short>(i));
        if (r.buy - r.sell > 0) Segment(pDC, ChartColor(52), {x, mid}, {x, ValueToY(r.buy - r.sell, FALSE, TRUE)});
        // A sell surplus is passed as a positive amount and sent below the middle row by the last
        // argument.
        if (r.sell - r.buy > 0) Segment(pDC, ChartColor(53), {x, mid}, {x, ValueToY(r.sell - r.buy, FALSE, FALSE)});
    }
    if (m_pChart->m_bDataArrived) DrawCursor(pDC, m_pChart->m_nCursor, m_pChart->m_nCursorY);
}

// -- order ratio

void COrderRatioPane::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    // Both halves use the same middle row as an edge: it lies outside the upper half and inside
    // the lower one, so they neither overlap nor leave a gap.
    const int mid = top + (bottom - top) / 2;
    m_rcUpper = CRect(left, top, right, mid);
    m_rcLower = CRect(left, mid, right, bottom);
}

BOOL COrderRatioPane::UpdateRange(short nFirst, short nLast)
{
    const MinuteRecord* m = m_pChart->m_pMinutes.get();
    const short nKind = m_pChart->m_nDataKind;
    const float A = m_pChart->m_fAvgVolume;
    for (int i = std::max<int>(nFirst, 0); i < nLast && i < MINUTE_SLOTS; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (nKind == 0 || nKind == 1) {
            // The minute's volume figure is scaled by 241 over the minutes so far and then divided
            // by the average. With a volume of 10 in the first minute and an average of 1205 the
            // ratio is 10 * 241 / 1 / 1205 = 2.
            if (A != 0) m_lowerSeries[k] = m[i].volume * 241 / static_cast<float>(i + 1) / A;
            else m_lowerSeries[k] = i > 0 ? m_lowerSeries[k - 1] : 0;
            const float b = m[i].buyForce / 100, s = m[i].sellForce / 100;
            // A buy side of 30 against a sell side of 10 gives 20 / 40 * 100 = 50. With neither
            // side above zero the result is 0, which avoids dividing by zero.
            m_ratioSeries[k] = b > 0 || s > 0 ? (b - s) / (b + s) * 100 : 0;
        } else if (nKind == 4) {
            // A running sum built on the slot before, so recalculating from the middle is right
            // only while the earlier slots still hold their sums.
            m_lowerSeries[k] = m[i].adlStep + (i > 0 ? m_lowerSeries[k - 1] : 0);
        } else if (nKind == 5) {
            m_lowerSeries[k] = m[i].ratioValue;
        }
    }
    return CalcRange();
}

BOOL COrderRatioPane::CalcRange()
{
    const float oldMax = m_fMaxValue, oldMin = m_fMinValue;
    m_fMaxValue = 1;
    m_fMinValue = 0;
    for (int i = 0; i < Records(); ++i) {
        const float v = m_lowerSeries[static_cast<size_t>(i)];
        // The first minute replaces both starting limits. Otherwise a series around 5 would still
        // have 0 as its lower end and look flat.
        if (i == 0) m_fMaxValue = m_fMinValue = v;
        else {
            m_fMaxValue = std::max(m_fMaxValue, v);
            m_fMinValue = std::min(m_fMinValue, v);
        }
    }
    return m_fMaxValue != oldMax || m_fMinValue != oldMin;
}

int COrderRatioPane::PartValueToY(const CRect& part, float v, BOOL bClamp) const
{
    // The scale begins below the title row of this half. The limits come from the members, which
    // Draw exchanges between its two calls to DrawPart.
    const int top = part.top + GetChartMetrics().LH + 1;
    const float span = m_fMaxValue - m_fMinValue;
    if (span >= -0.01f && span <= 0.01f) return (part.bottom + top) / 2;
    int y = top + static_cast<int>((m_fMaxValue - v) / span * static_cast<float>(part.bottom - top - 1));
    // The inner maximum keeps the upper bound from falling below the lower one in a very low pane,
    // which std::clamp does not allow.
    if (bClamp) y = std::clamp(y, top + 1, std::max(top + 1, part.bottom - 1));
    return y;
}

float COrderRatioPane::YToValue(int y) const
{
    // Rows are read against the lower half, so the value returned belongs to the lower series, not
    // to the percentage scale above it.
    const int top = m_rcLower.top + GetChartMetrics().LH + 1, h = m_rcLower.bottom - top - 1;
    if (h == 0) return (m_fMaxValue + m_fMinValue) / 2;
    return m_fMaxValue + (m_fMaxValue - m_fMinValue) * static_cast<float>(top - y) / static_cast<float>(h);
}

void COrderRatioPane::DrawPart(CDC* pDC, const CRect& part, const char* pszCaption, const std::vector<float>& series,
                               BOOL bUpper, BOOL bErase)
{
    const ChartMetrics m = GetChartMetrics(pDC);
    DrawFrame(pDC, part, pszCaption, bErase);
    const int top = part.top + m.LH + 1, H = part.bottom - top - 1;
    int n = H / std::max(m.LH * 5 / 4, 1);
    // The number of lines is limited by the steps a label can tell apart: whole units for data
    // kind 4, hundredths for the rest.
    const long ticks = m_pChart->m_nDataKind == 4 ? std::lround(m_fMaxValue - m_fMinValue)
                                                  : std::lround((m_fMaxValue - m_fMinValue) * 100 + 0.5f);
    if (ticks > 0 && ticks < n) n = static_cast<int>(ticks);
    CPen grid(PS_SOLID, 1, ChartColor(18));
    CPen* pOldPen = pDC->SelectObject(&grid);
    CFont* pFont = ChartLabelFont();
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetTextColor(ChartColor(3));
    for (int j = 0; n > 0 && j <= n; ++j) {
        const int y = top + j * H / n;
        pDC->MoveTo(part.left, y);
        pDC->LineTo(part.right, y);
        CString s;
        if (bUpper) {
            // The upper labels are computed from the line's number, because YToValue knows just
            // the lower half. With 4 intervals from 100 to -100 they read 100, 50, 0, -50 and
            // -100.
            s.Format("%ld", static_cast<long>(m_fMaxValue - (m_fMaxValue - m_fMinValue) / n * j));
        } else {
            const float v = j == 0 ? m_fMaxValue : (j == n ? m_fMinValue : YToValue(y));
            if (m_pChart->m_nDataKind == 4) s.Format("%ld", static_cast<long>(v));
            else s.Format("%.02f", v);
        }
        const int t = j == 0 ? y : (j == n ? y - m.LH : y - m.LH / 2);
        DrawChartText(pDC, s, CRect(m_pChart->m_rect.left, t, part.left - 2, t + m.LH), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    // The upper half spans zero by its fixed scale. The lower one gets a zero line if its limits
    // have opposite signs, which makes their product negative.
    if (bUpper || m_fMaxValue * m_fMinValue < 0) {
        CPen zero(PS_SOLID, 1, ChartColor(22));
        pDC->SelectObject(&zero);
        const int y = PartValueToY(part, 0, FALSE);
        pDC->MoveTo(part.left, y);
        pDC->LineTo(part.right, y);
        // The grid pen is selected again before the zero pen goes out of scope, so that no
        // selected pen is destroyed; the curve's pen is treated alike.
        pDC->SelectObject(&grid);
    }
    std::vector<POINT> pts;
    for (int i = 0; i < Records(); ++i)
        pts.push_back({m_pChart->IndexToX(static_cast<short>(i)), PartValueToY(part, series[static_cast<size_t>(i)], TRUE)});
    if (pts.size() >= 2) {
        CPen line(PS_SOLID, 1, ChartColor(26));
        pDC->SelectObject(&line);
        pDC->Polyline(pts.data(), static_cast<int>(pts.size()));
        pDC->SelectObject(&grid);
    }
    pDC->SelectObject(pOldPen);
    if (pOldFont) pDC->SelectObject(pOldFont);
    if (bErase) pDC->FillSolidRect(TitleRect(part, m.LH), ChartColor(0));
}

void COrderRatioPane::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC || m_rect.IsRectEmpty()) return;
    CBlockBase::Draw(pDC, bErase);
    static const char* const kUpper[3] = {"委比指标", "ＡＤＬ", "多空指标"};
    static const char* const kLower[3] = {"量比指标", "ＡＤＬ", "多空指标"};
    const int k = m_pChart->m_nDataKind == 4 ? 1 : (m_pChart->m_nDataKind == 5 ? 2 : 0);
    // PartValueToY and DrawPart read the scale from the members, so the upper half borrows them
    // for its fixed range of 100 to -100. The real limits must be back before the lower half is
    // drawn, and before anything else reads them.
    const float saveMax = m_fMaxValue, saveMin = m_fMinValue;
    m_fMaxValue = 100;
    m_fMinValue = -100;
    DrawPart(pDC, m_rcUpper, kUpper[k], m_ratioSeries, TRUE, bErase);
    m_fMaxValue = saveMax;
    m_fMinValue = saveMin;
    DrawPart(pDC, m_rcLower, kLower[k], m_lowerSeries, FALSE, bErase);
    DrawTitle(pDC, m_pChart->m_nCursor, FALSE);
    if (m_pChart->m_bDataArrived) DrawCursor(pDC, m_pChart->m_nCursor, m_pChart->m_nCursorY);
}

void COrderRatioPane::DrawTitle(CDC* pDC, short nMinute, BOOL bErase)
{
    if (!pDC || m_rect.IsRectEmpty()) return;
    const int nLH = GetChartMetrics(pDC).LH;
    // The figure is written in the lower half alone; of the upper half just the title row is
    // cleared.
    if (bErase) pDC->FillSolidRect(TitleRect(m_rcUpper, nLH), ChartColor(0));
    CTitleRow row(pDC, TitleRect(m_rcLower, nLH), bErase);
    nMinute = TitleMinute(nMinute);
    if (nMinute < 0) return;
    CString s;
    const float v = m_lowerSeries[static_cast<size_t>(nMinute)];
    if (m_pChart->m_nDataKind == 4) s.Format("%d", static_cast<int>(v));
    else s.Format("%.02f", v);
    row.Text(s, ChartColor(26));
}

void COrderRatioPane::DrawCursor(CDC* pDC, short nMinute, int y)
{
    if (!pDC || nMinute < 0 || nMinute > 240 || m_rect.IsRectEmpty()) return;
    const int nLH = GetChartMetrics(pDC).LH;
    const int x = m_pChart->IndexToX(nMinute);
    // In XOR mode drawing the same cursor a second time removes it again, so the chart under it
    // need not be redrawn.
    const int nOld = pDC->SetROP2(R2_XORPEN);
    const bool bInside = y > m_rect.top && y < m_rect.bottom;
    {
        CPen pen(PS_SOLID, 1, ChartColor(8));
        CPen* pOld = pDC->SelectObject(&pen);
        // The upright lines begin below each half's title row, so that they do not cut through the
        // caption and the figure.
        pDC->MoveTo(x, m_rcUpper.top + nLH + 1);
        pDC->LineTo(x, m_rcUpper.bottom - 1);
        if (bInside) {
            pDC->MoveTo(m_rect.left + 1, y);
            pDC->LineTo(m_rect.right - 1, y);
        }
        pDC->SelectObject(pOld);
    }
    {
        CPen pen(PS_SOLID, 1, RGB(130, 130, 130));
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(x, m_rcLower.top + nLH + 1);
        pDC->LineTo(x, m_rcLower.bottom - 1);
        if (bInside) {
            pDC->MoveTo(m_rect.left + 1, y);
            pDC->LineTo(m_rect.right - 1, y);
        }
        pDC->SelectObject(pOld);
    }
    // If the DC was already in XOR mode, plain copying is set instead of the old mode, so later
    // drawing is not inverted.
    pDC->SetROP2(nOld == R2_XORPEN ? R2_COPYPEN : nOld);
}

// -- minute DDX

void CMinuteDdxPane::ClearFlowData()
{
    std::fill(m_records.begin(), m_records.end(), DdxMinuteRecord{0, 0, 0});
    m_fMaxDdx = m_fMaxCum = m_fMinDdx = m_fMinCum = 0;
}

BOOL CMinuteDdxPane::ReadFlowReply(const BYTE* p, int nLength)
{
    if (!p || nLength < 8 || NetLong(p) != m_pChart->m_nStockId) return FALSE;
    const int nCount = NetShort(p + 4);
    const int nFirst = std::max<int>(NetShort(p + 6), 0);
    // The same limits as for the big orders: the slots left after nFirst and the whole 12-byte
    // records behind the 8-byte header.
    const int nRead = std::min(std::min(nFirst + nCount, MINUTE_SLOTS) - nFirst, (nLength - 8) / 12);
    ReadTimedRecords(p + 8, nRead, FALSE, m_records);
    return UpdateRange(0, 0);
}

// One scale serves both the minute bars and the cumulative curve: the largest distance from zero
// on either side. With limits of 0.2 and -0.5 it is 0.5. It cannot be negative, since the limits
// start at 0.
float CMinuteDdxPane::Scale() const { return std::max({m_fMaxDdx, -m_fMinDdx, m_fMaxCum, -m_fMinCum}); }

BOOL CMinuteDdxPane::UpdateRange(short, short)
{
    const float a = m_fMaxDdx, b = m_fMaxCum, c = m_fMinDdx, d = m_fMinCum;
    m_fMaxDdx = m_fMaxCum = m_fMinDdx = m_fMinCum = 0;
    for (int i = 0; i < FlowRecords(); ++i) {
        const DdxMinuteRecord& r = m_records[static_cast<size_t>(i)];
        m_fMaxDdx = std::max(m_fMaxDdx, r.ddx);
        m_fMinDdx = std::min(m_fMinDdx, r.ddx);
        m_fMaxCum = std::max(m_fMaxCum, r.cumulative);
        m_fMinCum = std::min(m_fMinCum, r.cumulative);
    }
    return a != m_fMaxDdx || b != m_fMaxCum || c != m_fMinDdx || d != m_fMinCum;
}

float CMinuteDdxPane::YToValue(int y) const { return SymmetricValue(y, Scale()); }

void CMinuteDdxPane::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC || m_rect.IsRectEmpty()) return;
    CBlockBase::Draw(pDC, bErase);
    const float S = Scale();
    DrawSymmetricAxes(pDC, "分时DDX", 1.1f * S, S, "%.3f", TRUE, bErase);
    int top2, mid, g;
    SymmetricRows(top2, mid, g);
    int nPrev = -1;
    for (int i = 0; i < FlowRecords(); ++i) {
        DdxMinuteRecord& r = m_records[static_cast<size_t>(i)];
        if (r.time == 0) continue;
        // A cumulative figure of 0 after an earlier record is taken as absent and filled from that
        // record. It is written back into the slot, so the next segment and the title show the
        // carried value too, which is why r is not const.
        if (r.cumulative == 0 && nPrev >= 0) r.cumulative = m_records[static_cast<size_t>(nPrev)].cumulative;
        const int x = m_pChart->IndexToX(static_cast<short>(i));
        if (r.ddx > 0) Segment(pDC, ChartColor(52), {x, mid}, {x, SymmetricY(r.ddx, S, 0.000001f, FALSE, TRUE)});
        else if (r.ddx < 0) Segment(pDC, ChartColor(53), {x, mid}, {x, SymmetricY(-r.ddx, S, 0.000001f, FALSE, FALSE)});
        const POINT cur{x, SymmetricY(r.cumulative, S, 0.000001f, TRUE, TRUE)};
        if (i == 0) {
            pDC->SetPixel(cur.x, cur.y, ChartColor(24));
        } else {
            // nPrev is the last slot with a record, so a gap is bridged by one straight segment.
            // When the first record is not in slot 0, the curve starts one position left of the
            // first minute, at the height of slot 0.
            const int j = nPrev >= 0 ? nPrev : 0;
            const POINT prev{nPrev >= 0 ? m_pChart->IndexToX(static_cast<short>(j)) : m_pChart->IndexToX(-1),
                             SymmetricY(m_records[static_cast<size_t>(j)].cumulative, S, 0.000001f, TRUE, TRUE)};
            Segment(pDC, ChartColor(25), prev, cur);
        }
        nPrev = i;
    }
    DrawTitle(pDC, m_pChart->m_nCursor, FALSE);
    if (m_pChart->m_bDataArrived) DrawCursor(pDC, m_pChart->m_nCursor, m_pChart->m_nCursorY);
}

void CMinuteDdxPane::DrawTitle(CDC* pDC, short nMinute, BOOL bErase)
{
    if (!pDC || m_rect.IsRectEmpty()) return;
    CTitleRow row(pDC, TitleRect(m_rect, GetChartMetrics(pDC).LH), bErase);
    nMinute = FlowTitleMinute(nMinute);
    if (nMinute < 0) return;
    const DdxMinuteRecord& r = m_records[static_cast<size_t>(nMinute)];
    row.Text("分时DDX  ", ChartColor(17));
    CString s;
    s.Format("DDX: %.3f  ", Round3(r.ddx));
    row.Text(s, ChartColor(24));
    s.Format("DDX累积: %.3f  ", Round3(r.cumulative));
    row.Text(s, ChartColor(25));
}

// -- index BBD

void CIndexBbdPane::ClearFlowData()
{
    std::fill(m_records.begin(), m_records.end(), BbdMinuteRecord{0, 0, 0});
    m_fMaxVolume = m_fMinVolume = 0;
}

BOOL CIndexBbdPane::ReadFlowReply(const BYTE* p, int nLength)
{
    if (!p || nLength < 6 || NetLong(p) != m_pChart->m_nStockId) return FALSE;
    // This header has no first index, so the records begin at byte 6. The count is limited by the
    // slots and by the whole records received: 126 bytes hold (126 - 6) / 12 = 10.
    const int nCount = std::min<int>({NetShort(p + 4), MINUTE_SLOTS, (nLength - 6) / 12});
    ReadTimedRecords(p + 6, nCount, TRUE, m_records);
    return UpdateRange(0, 0);
}

BOOL CIndexBbdPane::UpdateRange(short, short)
{
    const float a = m_fMaxVolume, b = m_fMinVolume;
    // Both limits start at 0, so zero stays within the range even if the volumes all have one
    // sign.
    m_fMaxVolume = m_fMinVolume = 0;
    for (int i = 0; i < FlowRecords(); ++i) {
        m_fMaxVolume = std::max(m_fMaxVolume, m_records[static_cast<size_t>(i)].volume);
        m_fMinVolume = std::min(m_fMinVolume, m_records[static_cast<size_t>(i)].volume);
    }
    return a != m_fMaxVolume || b != m_fMinVolume;
}

float CIndexBbdPane::YToValue(int y) const { return SymmetricValue(y, Scale()); }

void CIndexBbdPane::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC || m_rect.IsRectEmpty()) return;
    CBlockBase::Draw(pDC, bErase);
    const float S = Scale();
    DrawSymmetricAxes(pDC, "BBD", S, S, "%.3f", FALSE, bErase);
    int top2, mid, g;
    SymmetricRows(top2, mid, g);
    int nPrev = -1;
    for (int i = 0; i < FlowRecords(); ++i) {
        const BbdMinuteRecord& r = m_records[static_cast<size_t>(i)];
        if (r.time <= 0) continue;
        const int x = m_pChart->IndexToX(static_cast<short>(i));
        const POINT cur{x, SymmetricY(r.volume, S, 0.01f, TRUE, TRUE)};
        if (i == 0) {
            pDC->SetPixel(cur.x, cur.y, ChartColor(24));
        } else {
            // Without an earlier record the segment starts at slot 0, whose cleared volume of 0
            // puts it on the middle row.
            const int j = nPrev >= 0 ? nPrev : 0;
            const float pv = m_records[static_cast<size_t>(j)].volume, cv = r.volume;
            const POINT prev{m_pChart->IndexToX(static_cast<short>(j)), SymmetricY(pv, S, 0.01f, TRUE, TRUE)};
            // The change of colour is put halfway between the two minutes, not where the straight
            // line would cross zero. From 3 at x = 100 to -1 at x = 110 it lies at 105. The curve
            // is bent to meet the middle row there, so each colour stays on its own side.
            const POINT cross{(prev.x + x) / 2, mid};
            if (pv >= 0 && cv >= 0) Segment(pDC, ChartColor(52), prev, cur);
            if (pv <= 0 && cv <= 0) Segment(pDC, ChartColor(53), prev, cur);
            if (pv <= 0 && cv >= 0) {
                Segment(pDC, ChartColor(53), prev, cross);
                Segment(pDC, ChartColor(52), cross, cur);
            }
            if (pv >= 0 && cv <= 0) {
                Segment(pDC, ChartColor(52), prev, cross);
                Segment(pDC, ChartColor(53), cross, cur);
            }
        }
        nPrev = i;
    }
    DrawTitle(pDC, m_pChart->m_nCursor, FALSE);
    if (m_pChart->m_bDataArrived) DrawCursor(pDC, m_pChart->m_nCursor, m_pChart->m_nCursorY);
}

void CIndexBbdPane::DrawTitle(CDC* pDC, short nMinute, BOOL bErase)
{
    if (!pDC || m_rect.IsRectEmpty()) return;
    CTitleRow row(pDC, TitleRect(m_rect, GetChartMetrics(pDC).LH), bErase);
    // FlowTitleMinute picks the minute to show, and a negative result leaves the row empty,
    // already cleared if bErase was set.
    nMinute = FlowTitleMinute(nMinute);
    if (nMinute < 0) return;
    const BbdMinuteRecord& r = m_records[static_cast<size_t>(nMinute)];
    row.Text("上证BBD  ", ChartColor(17));
    CString s;
    s.Format("大单净差: %.3f 亿股 ", r.volume);
    row.Text(s, ChartColor(24));
    s.Format("大单净额: %.3f 亿元 ", r.amount);
    row.Text(s, ChartColor(25));
}
