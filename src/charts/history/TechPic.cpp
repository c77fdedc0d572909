// The sub-chart's model: its indicator copy, the evaluation over the owner's
// bars through the formula code, the value range and the value/row mapping.
#include "charts/history/TechPic.h"

#include <algorithm>
#include <cmath>

#include "blocks/NewsListBlock.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/HisPic.h"
#include "data/DataTables.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "platform/IntRange.h"

CTechPic::CTechPic() = default;
CTechPic::~CTechPic() = default;

void CTechPic::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    // HitTestTitle tests this 15 x 15 corner before anything else.
    m_rcCloseBox = CRect(right - 15, top, right, top + 15);
    m_fLeft = static_cast<float>(left);
    m_nTop = top;
    m_nBottom = bottom;
}

int CTechPic::GetKind() const { return m_pIndicator ? m_pIndicator->m_bOverlay : 0; }

void CTechPic::SetIndicator(const CString& strName, BOOL bKeepOwn)
{
    // The old copy goes before the lookup, so an unknown name leaves the pane without an indicator
    // while m_strIndicator still holds that name. The other methods therefore test m_pIndicator
    // first.
    m_pIndicator.reset();
    m_strIndicator = strName;
    // With bKeepOwn the base name, and below the base kind, stay as they were and only the shown
    // indicator changes.
    if (!bKeepOwn) m_strBaseIndicator = strName;
    const CIndicatorDef* pFound = GetDataTables().GetFormulas().FindFormula(strName);
    if (!pFound) return;
    auto pCopy = std::make_unique<CIndicatorDef>();
    pCopy->CopyFrom(*pFound);
    if (m_pHisPic) pCopy->m_nPeriod = m_pHisPic->m_nPeriod;
    if (m_bMainPane && m_pHisPic) {
        const int nKind = m_pHisPic->m_nKLineType;
        // The price pane takes its drawing kind from the owner, not from the formula; GetKind and
        // the value range read it from this flag.
        pCopy->m_bOverlay = static_cast<BYTE>(nKind);
        if (!bKeepOwn) m_nBaseKind = nKind;
    }
    m_pIndicator = std::move(pCopy);
    // The check reads m_pIndicator, so it has to follow the move.
    CheckValidity();
}

void CTechPic::SetBarCount()
{
    if (m_pIndicator && m_pHisPic) m_pIndicator->SetBarCount(m_pHisPic->m_nBarCapacity);
}

// Both parameters are ignored; the run always covers the owner's held bars. The result tells
// whether the value range changed, not whether the calculation succeeded, and is FALSE too when
// there is nothing to compute.
BOOL CTechPic::CalcIndicator(short nFirst, short nEnd)
{
    if (!m_pIndicator || !m_pHisPic) return FALSE;
    CHisPic& owner = *m_pHisPic;
    if (!owner.m_pAdjBars || owner.m_nBarCount <= 0) return FALSE;
    CIndicatorDef& def = *m_pIndicator;
    owner.BindSeries(def);
    def.SetBarCount(owner.m_nBarCapacity);
    if (def.m_bIndexBars) def.BindIndexBars(owner.m_nStockId < 1000001);
    // The lines are evaluated over the drawn bars, one run of bars held: a
    // line's values of bars computed for another run (the window was far
    // back) are not read, a moving average's first bars among them.
    const int f = std::max<int>(owner.m_nDataFirst, 0);
    const int e = std::min<int>(owner.m_nDataEnd, owner.m_nBarCapacity);
    def.ForgetResultRanges();
    // The held end is exclusive but RunIndicator gets the last bar itself: bars held from 100 to
    // 350 run as 100..349.
    if (e > f) def.RunIndicator(f, e - 1);
    (void)nFirst;
    (void)nEnd;
    return CalcValueRange();
}

void CTechPic::ClearResults()
{
    m_fMax = 2.0f;
    m_fMin = 0.0f;
    m_bNoValues = TRUE;
    if (m_pIndicator) m_pIndicator->ResetResults();
}

void CTechPic::SetPeriod(short nPeriod)
{
    if (m_pIndicator) m_pIndicator->m_nPeriod = nPeriod;
}

void CTechPic::CheckValidity()
{
    m_nValidity = 0;
    if (!m_pIndicator || !m_pHisPic) return;
    const CString& name = m_pIndicator->m_strName;
    // 1 marks an indicator shown on a period other than the daily one, 2 one shown for either of
    // two stock ids it does not apply to.
    if ((name == "SMX" || name == "MMFY" || name == "DXHQ") && GetPeriodName(m_pHisPic->m_nPeriod) != "日线")
        m_nValidity = 1;
    if ((name == "XDT" || name == "DDY" || name == "DDX") &&
        (m_pHisPic->m_nStockId == 1 || m_pHisPic->m_nStockId == 1399001))
        m_nValidity = 2;
}

BOOL CTechPic::CalcValueRange()
{
    // The old range is kept to tell the caller at the end whether the scale moved.
    const float fOldMax = m_fMax, fOldMin = m_fMin;
    const BOOL bOldNoValues = m_bNoValues;
    m_fMax = 1.5f;
    m_fMin = 0.5f;
    m_bNoValues = TRUE;
    // Values of bars whose prices are not known yet give no scale.
    if (m_pIndicator && m_pHisPic && !m_pHisPic->IsAdjustAwaited()) {
        const CIndicatorDef& def = *m_pIndicator;
        const CHisPic& owner = *m_pHisPic;
        // Reference lines fix the scale alone: the first gives the bottom and the last the top, so
        // their order matters, and neither bars nor line values are looked at.
        if (!def.m_refLines.empty()) {
            m_fMax = def.m_refLines.back()->m_nValue;
            m_fMin = def.m_refLines.front()->m_nValue;
            m_bNoValues = FALSE;
        } else {
            bool bFirst = true;
            const int v0 = owner.m_nFirstVisible + owner.m_nRightBlank;
            const int v1 = std::min<int>(owner.m_nEndVisible, owner.m_nBarCapacity);
            if (def.m_bOverlay >= 1 && owner.m_pAdjBars) {
                // Bars outside the held range are zero: they count as absent.
                for (int i = std::max(v0, static_cast<int>(owner.m_nDataFirst)); i < v1 && i < owner.m_nDataEnd; ++i) {
                    const BarRecord& b = owner.m_pAdjBars[i];
                    // The first value found replaces the placeholder range outright; otherwise 0.5
                    // and 1.5 would take part in the scale.
                    if (bFirst || b.m_fHigh > m_fMax) m_fMax = b.m_fHigh;
                    if (bFirst || b.m_fLow < m_fMin) m_fMin = b.m_fLow;
                    bFirst = false;
                }
            }
            if (!m_bLinesHidden) {
                for (int i = v0; i < v1; ++i) {
                    const bool bHeld = i >= owner.m_nDataFirst && i < owner.m_nDataEnd;
                    for (const auto& pLine : def.m_lines) {
                        const CIndicatorLine& line = *pLine;
                        if (line.m_nStyle < 1 || !line.m_pValues || !line.m_bValid) continue;
                        if (line.m_strName == "DDX3" || line.m_strName == "DDX5" || line.m_strName == "DDX10") continue;
                        // Volume sticks stand on zero, so the bottom is set before the tests
                        // below, even for a bar without a value; their own values only raise the
                        // top.
                        if (line.m_nStyle == LINE_STYLE_VOLSTICK) m_fMin = 0;
                        // A value counts only if the line was computed for this bar, the owner
                        // holds the bar and the array reaches that far.
                        if (i < line.m_nLineFirst || i >= line.m_nLineEnd || !bHeld || i >= line.m_nValueCount) continue;
                        const float v = line.m_pValues[i];
                        if (bFirst || v > m_fMax) m_fMax = v;
                        if (line.m_nStyle != LINE_STYLE_VOLSTICK && (bFirst || v < m_fMin)) m_fMin = v;
                        bFirst = false;
                    }
                }
            }
            m_bNoValues = bFirst;
        }
    }
    const float d = m_fMax - m_fMin;
    // A flat range is widened, say 10..10 to 10..10.02, so that the row mapping has a span to
    // divide by.
    if (d > -0.01f && d < 0.01f) m_fMax = m_fMin + 0.02f;
    return m_fMax != fOldMax || m_fMin != fOldMin || m_bNoValues != bOldNoValues;
}

int CTechPic::PlotTop() const { return m_rect.top + GetChartMetrics().nTitleH + 2; }

// The price pane keeps 16 rows below its plot free.
int CTechPic::PlotBottom() const { return m_bMainPane ? m_rect.bottom - 16 : m_rect.bottom; }

int CTechPic::ValueToY(float v, BOOL bClamp) const
{
    const int T = PlotTop(), B = PlotBottom();
    const float d = m_fMax - m_fMin;
    if (d >= -0.01f && d <= 0.01f) return (B + T) / 2;
    // With a range of 10..20 and plot rows 100..300, the value 15 gives 100 + 5 / 10 * 200 = row
    // 200. Larger values lie higher, so the top of the range falls on T.
    int y = ToScreenCoord(T + std::trunc(static_cast<double>((m_fMax - v) / d * static_cast<float>(B - T))));
    if (bClamp) {
        if (y < T) y = T;
        // B is exclusive, so the lowest row a clamped value can take is B - 1.
        if (y > B - 1) y = B - 1;
    }
    return y;
}

// The inverse of ValueToY without clamping: for a range of 10..20 on rows 100..300, row 200 gives
// 15, and rows outside the plot give values outside the range. A plot without height gives the
// middle of the range.
float CTechPic::YToValue(int y) const
{
    const int T = PlotTop(), B = PlotBottom();
    if (B == T) return (m_fMax + m_fMin) / 2;
    return m_fMax + (m_fMax - m_fMin) * static_cast<float>(T - y) / static_cast<float>(B - T);
}

CString CTechPic::FormatValueAtY(int y) const
{
    CString str;
    if (!m_pIndicator) return str;
    const float v = YToValue(y);
    // Sub-chart values show two decimals or none as the formula asks; values on the price scale
    // show two or three as the owner asks.
    if (m_pIndicator->m_bOverlay < 1) str.Format(m_pIndicator->m_bShowDecimals ? "%.02f" : "%.0f", v);
    else str.Format(m_pHisPic && m_pHisPic->m_bThreeDecimals ? "%.03f" : "%.02f", v);
    return str;
}

int CTechPic::HitTestTitle(int x, int y) const
{
    const int nTitleH = GetChartMetrics().nTitleH;
    const CPoint pt(x, y);
    // The close box overlaps the title row, so it has to be tested before the row's own codes.
    if (m_rcCloseBox.PtInRect(pt)) return -1;
    if (x >= m_rect.left && x < m_rect.right && y >= m_rect.top + nTitleH && y < m_rect.bottom) return 1;
    const bool bRow = y >= m_rect.top && y < m_rect.top + nTitleH;
    if (!bRow || !m_pHisPic) return 0;
    const CRect& owner = m_pHisPic->m_rect;
    if (x >= owner.right - 16 && x < owner.right) return 4;
    if (x >= owner.left && x < m_rect.right) return 2;
    if (x >= owner.left && x < m_rect.left) return 3;
    return 0;
}

// Without an owner this and EndDrawn both give 0, so a loop between them draws nothing.
int CTechPic::FirstDrawn() const { return m_pHisPic ? m_pHisPic->FirstDrawnBar() : 0; }

int CTechPic::EndDrawn() const { return m_pHisPic ? m_pHisPic->EndDrawnBar() : 0; }

// -- raw-bar helpers of the colour K-lines; bars outside the held range are
// absent and count as the nearest held bar's values are not invented.

float CTechPic::CloseAverage(int i, int n) const
{
    if (!m_pHisPic || !m_pHisPic->m_pBars || n <= 0) return 0;
    // The window of n bars ending at i is clipped to the held bars, and the sum is divided by the
    // bars left: i = 102, n = 5 with bars held from 100 averages three closes.
    const int f = std::max<int>(i - n + 1, m_pHisPic->m_nDataFirst);
    const int e = std::min<int>(i + 1, m_pHisPic->m_nDataEnd);
    if (e <= f) return 0;
    float s = 0;
    for (int k = f; k < e; ++k) s += m_pHisPic->m_pBars[k].m_fClose;
    return s / static_cast<float>(e - f);
}

float CTechPic::HighestHigh(int i, int n) const
{
    if (!m_pHisPic || !m_pHisPic->m_pBars) return 0;
    const int f = std::max<int>(i - n + 1, m_pHisPic->m_nDataFirst);
    const int e = std::min<int>(i + 1, m_pHisPic->m_nDataEnd);
    float h = 0;
    for (int k = f; k < e; ++k) h = k == f ? m_pHisPic->m_pBars[k].m_fHigh : std::max(h, m_pHisPic->m_pBars[k].m_fHigh);
    return h;
}

float CTechPic::LowestLow(int i, int n) const
{
    if (!m_pHisPic || !m_pHisPic->m_pBars) return 0;
    const int f = std::max<int>(i - n + 1, m_pHisPic->m_nDataFirst);
    const int e = std::min<int>(i + 1, m_pHisPic->m_nDataEnd);
    float l = 0;
    // The first bar seeds the result; starting the minimum from 0 would give 0 for any positive
    // prices. With no held bar in the window the result stays 0.
    for (int k = f; k < e; ++k) l = k == f ? m_pHisPic->m_pBars[k].m_fLow : std::min(l, m_pHisPic->m_pBars[k].m_fLow);
    return l;
}

float CTechPic::AverageHighDistance(int i, int n) const
{
    if (!m_pHisPic || !m_pHisPic->m_pBars) return 0;
    const int f = std::max<int>(i - n + 1, m_pHisPic->m_nDataFirst);
    const int e = std::min<int>(i + 1, m_pHisPic->m_nDataEnd);
    if (e <= f) return 0;
    float s = 0;
    for (int m = f; m < e; ++m) {
        const float range = HighestHigh(m, 5) - LowestLow(m, 5);
        // A bar without a price range has no distance from its high.
        if (range != 0) s += (HighestHigh(m, 5) - m_pHisPic->m_pBars[m].m_fClose) / range;
    }
    return s / static_cast<float>(e - f);
}

// Compares a fast position value W with a slow average S on the bars around e. The result is 1
// where W crosses above S, 2 where it crosses below, and 0 for no crossing or too few held bars. n
// is the length of the slow average and must be at least 1.
int CTechPic::ClassifyColourK(int e, int n) const
{
    if (!m_pHisPic || !m_pHisPic->m_pBars) return 0;
    const CHisPic& o = *m_pHisPic;
    auto held = [&](int j) { return j >= o.m_nDataFirst && j < o.m_nDataEnd; };
    // W is 100 for a close at the 21-bar high and 10 at the low; high 20, low 10 and close 15 give
    // 55. The lambdas only ever clear ok, so one flag can gather several calls.
    auto W = [&](int j, bool& ok) {
        const float range = HighestHigh(j, 21) - LowestLow(j, 21);
        if (!held(j) || range == 0) {
            ok = false;
            return 0.0f;
        }
        return 100 - 90 * (HighestHigh(j, 21) - o.m_pBars[j].m_fClose) / range;
    };
    auto S = [&](int j, bool& ok) {
        // Unlike CloseAverage, this average is not shortened: both ends of its n bars must be
        // held, or there is no value.
        if (!held(j) || !held(j - n + 1)) {
            ok = false;
            return 0.0f;
        }
        float s = 0;
        for (int k = j - n + 1; k <= j; ++k) s += 100 - 100 * AverageHighDistance(k, 34);
        return s / static_cast<float>(n);
    };
    bool ok = true;
    const float wPrev = W(e - 1, ok), sPrev = S(e - 1, ok), wNow = W(e, ok), sNow = S(e, ok);
    if (!ok) return 0;  // a bar whose neighbours are not held has no class
    // The next bar has its own flag, so the last held bar can still get a class; only the touching
    // case below needs the bar after it.
    bool okNext = true;
    const float wNext = W(e + 1, okNext), sNext = S(e + 1, okNext);
    const float diff = wNow - sNow;
    const bool bTouch = diff > -0.0001f && diff < 0.0001f;
    // W of 40 against S of 50, then 60 against 55, gives 1. If the two merely touch on bar e, the
    // next bar decides whether it was a crossing.
    if (wPrev < sPrev && (wNow > sNow || (okNext && wNext > sNext && bTouch))) return 1;
    if (wPrev > sPrev && (wNow < sNow || (okNext && wNext < sNext && bTouch))) return 2;
    return 0;
}
