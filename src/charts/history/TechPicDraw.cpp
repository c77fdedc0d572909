// The sub-chart's drawing: frame and value scale, the expression lines in
// their draw styles, the validity message, the cursor lines and the title
// row with its legend.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/MenuEx.h"
#include "blocks/NewsListBlock.h"
#include "blocks/QuoteCell.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DataWindows.h"
#include "charts/history/HisPic.h"
#include "charts/history/HistoryNews.h"
#include "charts/history/TechPic.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

// A pen selected for a scope.
class CPenScope
{
public:
    // Members are built in declared order, so m_pen exists by the time the body selects it; m_pOld
    // keeps the pen that was selected before.
    CPenScope(CDC* pDC, COLORREF cr) : m_pDC(pDC), m_pen(PS_SOLID, 1, cr) { m_pOld = pDC->SelectObject(&m_pen); }
    // A destructor's body runs before its members are destroyed, so m_pen is out of the DC when
    // CPen deletes it. GDI does not delete an object that is still selected.
    ~CPenScope() { m_pDC->SelectObject(m_pOld); }
    // A copy would put the old pen back a second time, perhaps over one selected since.
    CPenScope(const CPenScope&) = delete;
    CPenScope& operator=(const CPenScope&) = delete;

private:
    CDC* m_pDC;
    CPen m_pen;
    CPen* m_pOld;
};

// A value-scale label that fits the scale column: the value as the pane
// shows it ("%.02f" or a whole number), else with fewer decimals, else in
// 万 or 亿, so that a wide value keeps its sign and its leading digits in
// view instead of running under the pane's border. The shortest form when
// none fits.
CString FitScaleLabel(CDC* pDC, float v, BOOL bDecimals, int nWidth)
{
    // Ordered from small to large, since the loop stops at the first unit the value does not
    // reach.
    static const struct
    {
        double fUnit;
        const char* pszUnit;
    } kUnits[] = {{1.0, ""}, {1e4, "万"}, {1e8, "亿"}};
    CString s;
    for (const auto& u : kUnits) {
        // A value below the unit ends the search, so 5000 is never written as "0.50万". The text
        // then left in s is the previous unit's form without decimals.
        if (u.fUnit > 1.0 && std::fabs(v) < u.fUnit) break;
        for (int nDecimals = 2; nDecimals >= 0; --nDecimals) {
            // Whole-number mode binds the plain form only: 123456 that does not fit as "123456" is
            // tried next as "12.35万", "12.3万" and "12万".
            const BOOL bWhole = u.fUnit == 1.0 && !bDecimals;
            if (bWhole && nDecimals > 0) continue;
            // The cast drops the fraction toward zero, so 1999.9 reads "1999"; the other branch
            // rounds to its number of decimals.
            if (bWhole)
                s.Format("%ld", static_cast<long>(v));
            else
                s.Format("%.*f%s", nDecimals, v / u.fUnit, u.pszUnit);
            // A small negative value rounds to nothing and has no sign.
            if (s.GetLength() > 1 && s[0] == '-' && s.SpanIncluding("-0.") == s) s = s.Mid(1);
            if (pDC->GetTextExtent(s).cx <= nWidth) return s;
        }
    }
    return s;
}

// True when slot i can be read from the line: it has values, is valid, and i lies in the half-open
// range from m_nLineFirst to m_nLineEnd, cut off at the number of values stored.
bool LineHasValueAt(const CIndicatorLine& line, int i)
{
    return line.m_pValues && line.m_bValid && i >= line.m_nLineFirst && i < line.m_nLineEnd && i < line.m_nValueCount;
}

}  // namespace

// Paints in layers: background and scale, the bars chosen by GetKind, the indicator's lines,
// icons, high and low labels, messages, then the cursor lines and title. Later layers cover
// earlier ones, so the order matters.
void CTechPic::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC || !m_pHisPic) return;
    CBlockBase::Draw(pDC, FALSE);  // names the pane to the record of drawn texts
    if (bErase) pDC->FillSolidRect(&m_rect, ChartColor(0));
    pDC->SetBkMode(TRANSPARENT);
    // Done before GetKind is asked and before the title is built. DrawTitle clears m_bLifeLine, so
    // the marking is made once each time the flag is set, while the description stays changed.
    if (m_bLifeLine && m_pIndicator) {
        m_pIndicator->m_bOverlay = KIND_LIFE;
        m_pIndicator->m_strDesc = "生命线";
    }
    const int nKind = GetKind();
    // These two kinds have drawing of their own in place of the indicator's lines; the legend
    // still lists the lines' values.
    m_bLinesHidden = nKind == KIND_COLOUR_K || nKind == KIND_AVG100;
    // Started afresh for each paint. The high and low labels are drawn further down only if yHigh
    // has moved away from this default, so a paint that records no extremes gets no labels.
    m_highLow = HighLowRecord();
    m_iconRects.clear();
    DrawFrameAndAxis(pDC, TRUE, bErase);
    // The running colour index for the lines. It starts at 24, or 25 when bars of some kind are
    // drawn, and DrawTitle starts its legend from the same two numbers.
    int c = 24;
    if (m_pIndicator) {
        // Must come before m_nValidity is read. The value 2 is the case for which ValidityText
        // says that the indicator does not apply to this index.
        CheckValidity();
        const BOOL bIndexInvalid = m_nValidity == 2;
        if (nKind > 0) {
            switch (nKind) {
            case KIND_BARS: DrawBars(pDC); break;
            case KIND_CLOSE: DrawCloseLine(pDC); break;
            case KIND_COLOUR_K: DrawAverageLines(pDC); DrawColourKLines(pDC); break;
            case KIND_SIGNALS: DrawSignalKLines(pDC); break;
            default: DrawKLines(pDC); break;
            }
            c = 25;
        }
        if (!m_bLinesHidden) {
            for (const auto& pLine : m_pIndicator->m_lines) {
                const CIndicatorLine& line = *pLine;
                // The three named lines are left out of the drawing and take no colour here,
                // though the legend still shows their values.
                if (line.m_nStyle < 1 || line.m_strName == "DDX3" || line.m_strName == "DDX5" ||
                    line.m_strName == "DDX10")
                    continue;
                // A line without usable values still uses up its colour, as its "---" does in the
                // legend, so the lines after it keep theirs.
                if (!line.m_pValues || !line.m_bValid) {
                    ++c;
                    continue;
                }
                // The drawing methods take a short. Without the limit a first index of 40000 would
                // wrap to -25536, and the line would be drawn from before its first valid value.
                const short nFirst = static_cast<short>(std::min(line.m_nLineFirst, 32767));
                switch (line.m_nStyle) {
                case LINE_STYLE_LINE:
                    // The four flags tell the DrawLine call below to store this line's visible
                    // values as well as draw them. They are set again for each line of this style,
                    // and DrawLine clears them.
                    m_bFastFuse = line.m_strName == "快速导火线" && !bIndexInvalid;
                    m_bBalanceLine = line.m_strName == "平衡指示线";
                    m_bAttackLine = line.m_strName == "短线攻击线";
                    m_bSupplyLine = line.m_strName == "供给平衡线";
                    DrawLine(pDC, ChartColor(c), line.m_pValues.get(), nFirst);
                    break;
                case LINE_STYLE_VOLSTICK: DrawVolumeSticks(pDC, line.m_pValues.get(), nFirst); break;
                case LINE_STYLE_UPDOWN: DrawColourSticks(pDC, line.m_pValues.get(), nFirst); break;
                case LINE_STYLE_STICK: DrawSticks(pDC, ChartColor(c), line.m_pValues.get(), nFirst); break;
                case LINE_STYLE_TOWER: DrawTower(pDC, line.m_pValues.get(), nFirst); break;
                case LINE_STYLE_OCHART:
                    // Has the same role for DrawSarDots, which stores the values and clears the
                    // flag.
                    m_bTradeLine = line.m_strName == "操盘买卖线";
                    DrawSarDots(pDC, line.m_pValues.get(), nFirst);
                    break;
                case LINE_STYLE_LIFE: DrawShiftedLine(pDC, ChartColor(c), line.m_pValues.get(), nFirst); break;
                case LINE_STYLE_DDSTICK: DrawColourBars(pDC, line.m_pValues.get(), nFirst); break;
                default: break;
                }
                ++c;
            }
        }
        if (nKind == KIND_AVG100) DrawAverage100(pDC);
        if (m_bMainPane) {
            DrawExRightsIcons(pDC);
            DrawHeadlineIcons(pDC);
        }
        // The high and low labels over everything the pane drew, its icons
        // included, and placed clear of them.
        if (m_highLow.yHigh != HighLowRecord().yHigh) DrawHighLowLabels(pDC, &m_highLow);
    }
    // Stands outside the indicator test, so the waiting message appears even in a pane that has no
    // indicator.
    if (m_bMainPane && m_pHisPic->IsAdjustAwaited()) {
        CFont* pFont = ChartMessageFont();
        CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
        pDC->SetTextColor(ChartColor(9));
        DrawChartText(pDC, "等待服务器返回数据", m_rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (pOldFont) pDC->SelectObject(pOldFont);
    }
    // Cleared first because DrawCursorLines returns early for a negative bar. A flag left set
    // would make EraseCursorLines XOR lines onto a pane that has none, and so draw them.
    m_bCursorDrawn = FALSE;
    DrawCursorLines(pDC, m_pHisPic->m_nCursorBar, m_pHisPic->m_nCursorY);
    DrawTitle(pDC, m_pHisPic->ReadoutBar(), bErase);
}

// Draws the borders, then the scale in one of two ways: evenly spaced lines between m_fMax and
// m_fMin, or one line at each reference value of the indicator. bGrid governs the dashed lines
// only; the labels are written either way.
void CTechPic::DrawFrameAndAxis(CDC* pDC, BOOL bGrid, BOOL bErase)
{
    const CRect& R = m_rect;
    const CRect& O = m_pHisPic->m_rect;
    const ChartMetrics m = GetChartMetrics(pDC);
    // The scale column runs from the pane's right edge to the owner's right edge.
    CRect S(R.right, R.top, O.right, R.bottom);
    if (bErase) pDC->FillSolidRect(&S, ChartColor(0));
    // P and Q are the top and bottom of the plot area: P lies just below the title row, and Q is
    // raised further down for the main pane.
    const int P = R.top + m.nTitleH + 1;
    int Q = R.bottom - 1;
    CBrush frame(ChartColor(45));
    // FrameRect leaves out the rectangle's bottom row, so the extra 1 puts the border on row
    // R.bottom itself.
    CRect rcFrame(O.left, R.top, R.right, R.bottom + 1);
    pDC->FrameRect(&rcFrame, &frame);
    CRect rcFrame2(O.left, R.top, R.right + 8 * m.CW, R.bottom + 1);
    pDC->FrameRect(&rcFrame2, &frame);
    // The main pane keeps its lowest 16 pixels free of the scale; GetTipLines looks for the
    // ex-rights marks in that same strip.
    if (m_bMainPane) {
        Q -= 16;
        S.bottom -= 16;
    }
    // Without an indicator there is nothing to scale, so the pane gets its borders alone.
    if (!m_pIndicator) return;
    CFont* pFont = ChartLabelFont();
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    CPen grid(PS_SOLID, 1, ChartColor(18));
    CPen critical(PS_SOLID, 1, ChartColor(22));
    CPen* pOldPen = pDC->SelectObject(&grid);
    pDC->SetTextColor(ChartColor(17));
    const int h = std::max<int>(pDC->GetTextExtent("0", 1).cy, 1);
    const int nKind = GetKind();
    const BOOL bPriceScale = nKind >= 1;
    if (m_pIndicator->m_refLines.empty()) {
        // At least one interval, because lineY divides by n.
        const int n = std::max<int>(m_nGridLines, 1);
        // Multiplying before dividing spreads the rounding and lands the last line exactly on Q:
        // with P = 20, Q = 121 and n = 4 the lines are at 20, 45, 70, 95 and 121.
        const auto lineY = [&](int k) { return P + k * (Q - P) / n; };
        // The two ends take the exact limits; only the lines between are converted back from their
        // pixel, so each label states the value at the row where its line really is.
        const auto lineValue = [&](int k) { return k == 0 ? m_fMax : (k == n ? m_fMin : YToValue(lineY(k))); };
        // Equals the width of the rectangle the labels are drawn in below; the two must change
        // together.
        const int nLabelWidth = O.right - 5 - (R.right + 1);
        const auto label = [&](int k) {
            return FitScaleLabel(pDC, lineValue(k), m_pIndicator->m_bShowDecimals, nLabelWidth);
        };
        // Each label is measured once: the next line's is kept for the test
        // below.
        CString strNext = !m_bNoValues && !bPriceScale ? label(0) : CString();
        // The height reserved for a label: the metrics' line height for prices, the measured text
        // height for other values.
        const int t = bPriceScale ? m.LH : h;
        // A low pane has room for fewer labels than lines: the top and the
        // bottom values first, then the lines between from the top, and a
        // label that would print over another is left out.
        std::vector<int> tops, order{0, n};
        for (int k = 0; k <= n; ++k) {
            const int y = lineY(k);
            // The top label hangs from its line, the bottom one stands on its line, and the others
            // are centred. With t = 12 and lines at 20, 70 and 121 the tops are 20, 64 and 109.
            tops.push_back(k == 0 ? y : (k == n ? y - t : y - t / 2));
            if (k > 0 && k < n) order.push_back(k);
        }
        // The bounds are widened when the pane is lower than one label, so that either end label
        // still lies inside them: P = 20, Q = 25 and t = 12 give 13 to 32.
        const std::vector<bool> shown = ScaleLabelsShown(tops, order, t, std::min(P, Q - t), std::max(Q, P + t));
        for (int k = 0; k <= n; ++k) {
            const int y = lineY(k);
            // The first and last lines get no dashes.
            if (bGrid && k > 0 && k < n) DrawDashLine(pDC, 3, 3, R.left, y, R.right, y);
            const float v = lineValue(k);
            const int top = tops[static_cast<size_t>(k)];
            CRect rc(R.right + 1, top, O.right - 5, top + t);
            // Tested after the dashed line, so a pane without values still shows its grid.
            if (m_bNoValues) continue;
            if (!bPriceScale) {
                // A label that reads as the one below it (a scale narrower
                // than its last digit, as a volume of nothing) is left out, so
                // a flat scale shows its value once, at the bottom.
                const CString str = strNext;
                // Moved on before either reason to skip is tested; otherwise a skipped label would
                // leave the next line printing the text of the wrong line.
                if (k < n) strNext = label(k + 1);
                if ((k < n && str == strNext) || !shown[static_cast<size_t>(k)]) continue;
                DrawChartText(pDC, str, rc, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
            } else if (shown[static_cast<size_t>(k)]) {
                const float fBase = m_pHisPic->m_fPreClose;
                // Prices above the previous close, below it and equal to it each get their own
                // colour.
                const COLORREF cr = v > fBase ? ChartColor(40) : (v < fBase ? ChartColor(41) : ChartColor(12));
                DrawPriceWithMark(pDC, v, rc, cr, pFont, pFont, m_pHisPic->m_bThreeDecimals, FALSE, FALSE, "");
            }
        }
    } else {
        for (const auto& pRef : m_pIndicator->m_refLines) {
            const int y = ValueToY(pRef->m_nValue, TRUE);
            if (bGrid) {
                pDC->SelectObject(pRef->m_bCritical ? &critical : &grid);
                DrawDashLine(pDC, 3, 3, R.left, y, R.right, y);
            }
            // A label is centred on its line but not allowed above P, where it would run into the
            // title row.
            int top = std::max(y - h / 2, P);
            CRect rc(R.right + 1, top, O.right - 5, top + h);
            const CString str = FitScaleLabel(pDC, static_cast<float>(pRef->m_nValue), FALSE, rc.Width());
            UINT nAlign = DT_TOP;
            // A label reaching below the plot is moved up to end at Q. With h = 12, Q = 121 and y
            // = 118 it would cover 112 to 124, and covers 109 to 121 instead.
            if (rc.bottom > Q) {
                rc.bottom = Q;
                rc.top = Q - h;
                nAlign = DT_BOTTOM;
            }
            DrawChartText(pDC, str, rc, DT_RIGHT | DT_SINGLELINE | nAlign);
        }
    }
    // The DC must let go of the local pens before they are destroyed at the end of the method.
    pDC->SelectObject(pOldPen);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

// Empty when nothing is to be said, which DrawTitle uses to leave the message out. State 1
// concerns the period; any other non-zero state gives the message about the index.
CString CTechPic::ValidityText() const
{
    if (!m_pIndicator || m_nValidity == 0) return CString();
    return m_nValidity == 1 ? "此指标在该周期无效!" : "此指标对此指数无效!";
}

// Copies the visible stretch of a series into dst, with the first visible bar at slot 0. The
// callers use it to keep certain lines' values while drawing them.
void CTechPic::KeepValues(std::vector<float>& dst, const float* pValues, BOOL bHeldOnly)
{
    const CHisPic& o = *m_pHisPic;
    const int f = o.m_nFirstVisible + o.m_nRightBlank;
    // One slot more than there are visible bars. With first 90, end 190 and a blank of 10, f is
    // 100 and n is 101; bars 100 to 199 fill slots 0 to 99.
    const int n = o.m_nEndVisible + o.m_nRightBlank - o.m_nFirstVisible + 1;
    if (n <= 0) return;
    if (static_cast<int>(dst.size()) != n) dst.assign(static_cast<size_t>(n), 0.0f);
    for (int i = f; i < f + n - 1 && i < o.m_nBarCapacity; ++i) {
        // With bHeldOnly set, which only DrawSarDots asks for, slots outside the held data are
        // passed over and not written.
        if (bHeldOnly && (i < o.m_nDataFirst || i >= o.m_nDataEnd)) continue;
        dst[static_cast<size_t>(i - f)] = pValues[i];
    }
}

// Stores the values if one of the four flags asks for it, then joins the visible points into one
// polyline.
void CTechPic::DrawLine(CDC* pDC, COLORREF cr, const float* pValues, short nFirst)
{
    if (m_bFastFuse) KeepValues(m_pFastFuseValues, pValues, FALSE);
    if (m_bBalanceLine) KeepValues(m_pBalanceValues, pValues, FALSE);
    if (m_bAttackLine) KeepValues(m_pAttackValues, pValues, FALSE);
    if (m_bSupplyLine) KeepValues(m_pSupplyValues, pValues, FALSE);
    // Cleared at once, so that the next line drawn does not overwrite a stored series. This comes
    // before the early return for too few points.
    m_bFastFuse = m_bBalanceLine = m_bAttackLine = m_bSupplyLine = FALSE;
    std::vector<POINT> pts;
    for (int i = std::max<int>(FirstDrawn(), nFirst); i < EndDrawn(); ++i)
        pts.push_back({m_pHisPic->IndexToX(static_cast<short>(i)), ValueToY(pValues[i], TRUE)});
    // A polyline needs two points, so a single visible value draws nothing.
    if (pts.size() < 2) return;
    CPenScope pen(pDC, cr);
    pDC->Polyline(pts.data(), static_cast<int>(pts.size()));
}

void CTechPic::DrawVolumeSticks(CDC* pDC, const float* pValues, short)
{
    if (!m_pHisPic->m_pAdjBars) return;
    // Half the stick's width, the fraction dropped: a bar width of 11 gives 4, and the rectangle
    // from x - w to x + w + 1 is then 9 pixels wide, centred on x.
    const int w = static_cast<int>(m_pHisPic->GetBarWidth() / 2.75);
    CBrush up(ChartColor(19)), down(ChartColor(20));
    for (int i = FirstDrawn(); i < EndDrawn(); ++i) {
        const int x = m_pHisPic->IndexToX(static_cast<short>(i));
        // The stick stands on the pane's bottom edge, not on the row of the value zero as in
        // DrawSticks.
        CRect rc(x - w, ValueToY(pValues[i], TRUE), x + w + 1, m_rect.bottom);
        const BarRecord& b = m_pHisPic->m_pAdjBars[i];
        // Hollow when the bar closed at or above its open, filled when it closed below; an
        // unchanged bar counts with the rising ones.
        if (b.m_fClose >= b.m_fOpen) pDC->FrameRect(&rc, &up);
        else pDC->FillRect(&rc, &down);
    }
}

// Draws a one-pixel line from each value to the zero row, in one pen above zero and another at or
// below it. LineTo leaves out its end point, so a value that falls on the zero row draws nothing.
void CTechPic::DrawColourSticks(CDC* pDC, const float* pValues, short nFirst)
{
    const int y0 = ValueToY(0, TRUE);
    CPen up(PS_SOLID, 1, ChartColor(11)), down(PS_SOLID, 1, ChartColor(13));
    CPen* pOld = pDC->SelectObject(&up);
    for (int i = std::max<int>(FirstDrawn(), nFirst); i < EndDrawn(); ++i) {
        const int x = m_pHisPic->IndexToX(static_cast<short>(i));
        pDC->SelectObject(pValues[i] > 0 ? &up : &down);
        pDC->MoveTo(x, ValueToY(pValues[i], TRUE));
        pDC->LineTo(x, y0);
    }
    pDC->SelectObject(pOld);
}

void CTechPic::DrawSticks(CDC* pDC, COLORREF cr, const float* pValues, short nFirst)
{
    const int y0 = ValueToY(0, TRUE);
    CPenScope pen(pDC, cr);
    for (int i = std::max<int>(FirstDrawn(), nFirst); i < EndDrawn(); ++i) {
        const int x = m_pHisPic->IndexToX(static_cast<short>(i));
        pDC->MoveTo(x, ValueToY(pValues[i], TRUE));
        pDC->LineTo(x, y0);
    }
}

// Takes its figures from the owner's m_twrCalc, not from the values passed in; all four arrays
// must exist or nothing is drawn.
void CTechPic::DrawTower(CDC* pDC, const float*, short nFirst)
{
    const CTwrCalc& t = m_pHisPic->m_twrCalc;
    if (!t.m_pColour || !t.m_pUpper || !t.m_pLower || !t.m_pTower) return;
    const int w = static_cast<int>(m_pHisPic->GetBarWidth() / 2.75);
    CBrush up(ChartColor(19)), down(ChartColor(20));
    for (int i = std::max<int>(FirstDrawn(), nFirst); i < EndDrawn(); ++i) {
        const int x = m_pHisPic->IndexToX(static_cast<short>(i));
        const float fU = t.m_pUpper[i], fL = t.m_pLower[i], fM = t.m_pTower[i];
        const int yU = ValueToY(fU, TRUE), yL = ValueToY(fL, TRUE), yM = ValueToY(fM, TRUE);
        // When the middle value differs from both ends the bar is split there: hollow above,
        // filled below. Otherwise it is one piece, whose style is chosen by m_pColour.
        if (fU != fM && fM != fL) {
            CRect a(x - w, yU, x + w + 1, yM), b(x - w, yM, x + w + 1, yL + 1);
            pDC->FrameRect(&a, &up);
            pDC->FillRect(&b, &down);
        } else {
            // The added row keeps a bar whose upper and lower values meet one pixel high instead
            // of vanishing.
            CRect rc(x - w, yU, x + w + 1, yL + 1);
            if (t.m_pColour[i] == 1) pDC->FrameRect(&rc, &up);
            else pDC->FillRect(&rc, &down);
        }
    }
}

// Draws a hollow circle at each value, in a colour chosen by the owner's flag array. Without that
// array nothing is drawn or stored.
void CTechPic::DrawSarDots(CDC* pDC, const float* pValues, short nFirst)
{
    const BYTE* pState = m_pHisPic->m_pellanCalc.m_pSarFlag.get();
    if (!pState) return;
    if (m_bTradeLine) KeepValues(m_pTradeValues, pValues, TRUE);
    m_bTradeLine = FALSE;
    // The radius is one pixel more than the half width of the sticks, so even a narrow bar gets a
    // visible circle: a bar width of 11 gives 5.
    const int r = static_cast<int>(m_pHisPic->GetBarWidth() / 2.75 + 1);
    // Without the empty brush each ellipse would be filled and would hide what lies under it.
    CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
    CPen p0(PS_SOLID, 1, ChartColor(11)), p1(PS_SOLID, 1, ChartColor(13)), p2(PS_SOLID, 1, ChartColor(12));
    CPen* pOld = pDC->SelectObject(&p0);
    for (int i = std::max<int>(FirstDrawn(), nFirst); i < EndDrawn(); ++i) {
        const int x = m_pHisPic->IndexToX(static_cast<short>(i));
        const int y = ValueToY(pValues[i], TRUE);
        pDC->SelectObject(pState[i] == 0 ? &p0 : (pState[i] == 1 ? &p1 : &p2));
        // Ellipse leaves out the right and bottom edges of its box; the extra 1 centres the circle
        // on the point.
        pDC->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
    }
    pDC->SelectObject(pOld);
    if (pOldBrush) pDC->SelectObject(pOldBrush);
}

void CTechPic::DrawShiftedLine(CDC* pDC, COLORREF cr, const float* pValues, short nFirst)
{
    const std::vector<POINT> pts = ShiftedLinePoints(pValues, nFirst);
    if (pts.size() < 2) return;
    CPenScope pen(pDC, cr);
    pDC->Polyline(pts.data(), static_cast<int>(pts.size()));
}

// Builds the points in two stretches: the visible bars first, then the free slots to their right,
// where values of earlier bars carry the line past the newest bar. It returns no points outside
// the daily period.
std::vector<POINT> CTechPic::ShiftedLinePoints(const float* pValues, short nFirst)
{
    const CHisPic& o = *m_pHisPic;
    std::vector<POINT> pts;
    if (o.m_nPeriod != PERIOD_DAY || !o.m_pAdjBars) return pts;
    for (int i = o.m_nFirstVisible + o.m_nRightBlank; i < o.m_nEndVisible + o.m_nRightBlank; ++i) {
        if (i < o.m_nDataFirst || i >= o.m_nDataEnd + o.m_nRightBlank || i < nFirst || i >= o.m_nBarCapacity) continue;
        // The line is the series shifted 11 bars on: it takes values of held
        // bars only, so a blank wider than 11 slots (up to 20) stays empty.
        const int nSource = i <= 16 ? i : i - 11;
        // Tests the slot the value is read from, not the one it is drawn at; the two differ by 11
        // from slot 17 on.
        if (nSource < o.m_nDataFirst || nSource >= o.m_nDataEnd) continue;
        // Slots up to 16 use the bar's own close. Slot 17 is the first to read the series, at 6;
        // slot 27 reads 16.
        const float v = i <= 16 ? o.m_pAdjBars[i].m_fClose : pValues[nSource];
        pts.push_back({m_pHisPic->IndexToX(static_cast<short>(i)), ValueToY(v, TRUE)});
    }
    // Only when the bars do not fill the visible width, and only with at least 13 bars.
    if (o.m_nEndVisible - o.m_nFirstVisible < o.m_nVisible && o.m_nBarCount >= 13) {
        for (int j = o.m_nEndVisible + o.m_nRightBlank; j < o.m_nVisible + o.m_nRightBlank; ++j) {
            // Stops where the values run out: with m_nDataEnd at 100, slots 100 to 109 read values
            // 90 to 99, and slot 110 ends the loop.
            if (!(j >= o.m_nDataFirst && j < o.m_nDataEnd + 10) || j - 10 < 0 || j - 10 >= o.m_nBarCapacity) break;
            if (j >= nFirst) pts.push_back({m_pHisPic->IndexToX(static_cast<short>(j)), ValueToY(pValues[j - 10], TRUE)});
        }
    }
    return pts;
}

void CTechPic::DrawColourBars(CDC* pDC, const float* pValues, short nFirst)
{
    const int w = static_cast<int>(m_pHisPic->GetBarWidth() / 2.75);
    const int y0 = ValueToY(0, TRUE);
    CBrush up(ChartColor(19)), down(ChartColor(20));
    for (int i = std::max<int>(FirstDrawn(), nFirst); i < EndDrawn(); ++i) {
        const int x = m_pHisPic->IndexToX(static_cast<short>(i));
        const int y = ValueToY(pValues[i], TRUE);
        // The two branches swap the edges so that the rectangle's top stays above its bottom on
        // either side of the zero row. A value on the zero row gives an empty rectangle and paints
        // nothing.
        if (pValues[i] > 0) {
            CRect rc(x - w, y, x + w + 1, y0);
            pDC->FillRect(&rc, &up);
        } else {
            CRect rc(x - w, y0, x + w + 1, y);
            pDC->FillRect(&rc, &down);
        }
    }
}

// The lines are XORed onto the screen, so drawing them again at the same place takes them off.
// EraseCursorLines relies on this.
void CTechPic::DrawCursorLines(CDC* pDC, short nBar, int y)
{
    if (!pDC || nBar < 0 || !m_pHisPic) return;
    // Below the title row's underline (top + 1 + title height), which the
    // titles redraw over whatever crosses it: a line through it would leave
    // a dot there when taken off.
    const int nTop = m_rect.top + GetChartMetrics(pDC).nTitleH + 2;
    const int x = m_pHisPic->IndexToX(nBar);
    const int nOldRop = pDC->SetROP2(R2_XORPEN);
    {
        CPenScope pen(pDC, RGB(130, 130, 130));
        pDC->MoveTo(x, nTop);
        pDC->LineTo(x, m_rect.bottom - 1);
        // The horizontal line appears only if y lies in this pane below its title row; the
        // vertical line is drawn in any case.
        if (y >= nTop && y < m_rect.bottom) {
            pDC->MoveTo(m_rect.left + 1, y);
            pDC->LineTo(m_rect.right - 1, y);
        }
    }
    // If the DC was already in XOR mode it is put into copy mode instead, so the drawing that
    // follows is not inverted.
    pDC->SetROP2(nOldRop == R2_XORPEN ? R2_COPYPEN : nOldRop);
    m_bCursorDrawn = TRUE;
}

// Has to be given the same bar and y that were drawn last, since another position would add a
// second pair of lines rather than remove the first.
void CTechPic::EraseCursorLines(CDC* pDC, short nBar, int y)
{
    if (!m_bCursorDrawn) return;
    DrawCursorLines(pDC, nBar, y);
    // Comes after the call because DrawCursorLines sets the flag to TRUE each time it draws.
    m_bCursorDrawn = FALSE;
}

// -- title row and legend

void CTechPic::DrawTitle(CDC* pDC, short nBar, BOOL bErase)
{
    if (!pDC || !m_pHisPic) return;
    const CHisPic& o = *m_pHisPic;
    const ChartMetrics m = GetChartMetrics(pDC);
    // The values read are those of a bar on the screen (the owner's
    // ReadoutBar), none for a bar not drawn.
    const int p = nBar;
    // The range is half-open. A bar outside it leaves the title and parameters in place and drops
    // the values.
    const bool bDrawnBar = p >= o.FirstDrawnBar() && p < o.EndDrawnBar();
    CRect T(o.m_rect.left + 1, m_rect.top + 1, o.m_rect.right - 1, m_rect.top + 1 + m.nTitleH);
    // The row stops before the sub-chart's value scale keeps its own labels.
    T.right = m_rect.right - 1;
    if (bErase) pDC->FillSolidRect(&T, ChartColor(0));
    pDC->SetBkMode(TRANSPARENT);
    CFont* pLabel = ChartLabelFont();
    CFont* pOldFont = pLabel ? pDC->SelectObject(pLabel) : nullptr;
    // With either side panel open the stock's name leads the row, and T.left moves past it, so the
    // underline and the title both begin after the name.
    if (m_bMainPane && (o.m_bSignalPanel || o.m_bChipDist)) {
        if (CGoods* pStock = o.GetStock()) {
            const CString strName = pStock->GetName() + " ";
            pDC->SetTextColor(ChartColor(6));
            DrawChartText(pDC, strName, T, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            T.left += pDC->GetTextExtent(strName).cx;
        }
    }
    CString strTitle;
    if (m_pIndicator) {
        strTitle = m_pIndicator->m_strDesc + "[" + m_pIndicator->m_strName + "]";
        if (m_bLifeLine) {
            // The bare name is shown in the paint that finds the flag set; clearing it sends later
            // paints back to the usual description and bracketed name.
            strTitle = "生命线";
            m_bLifeLine = FALSE;
        }
        if (m_bKLinesDrawn) strTitle = GetPeriodName(o.m_nPeriod) + " " + strTitle;
    } else {
        strTitle = "无(" + m_strIndicator + ")指标!";
    }
    CFont* pTitleFont = ChartMessageFont();
    if (pTitleFont) pDC->SelectObject(pTitleFont);
    {
        CPenScope pen(pDC, RGB(57, 0, 0));
        pDC->MoveTo(T.left, T.bottom);
        pDC->LineTo(T.right, T.bottom);
    }
    // The box is about as wide as the row is high: with T from 101 to 117 and its right edge at
    // 799, it spans 783 to 800 across and 100 to 118 down.
    m_rcCloseBox = CRect(T.right + T.top - T.bottom, T.top - 1, T.right + 1, T.bottom + 1);
    if (!m_bMainPane) {
        // The close box: a small cross in the toolbar's style.
        CPenScope pen(pDC, RGB(160, 160, 160));
        const CRect& b = m_rcCloseBox;
        pDC->MoveTo(b.left + 3, b.top + 3);
        pDC->LineTo(b.right - 3, b.bottom - 3);
        // LineTo omits its end point, so this stroke starts at right - 4 and aims at left + 2 to
        // cover the same columns, left + 3 to right - 4, as the first one.
        pDC->MoveTo(b.right - 4, b.top + 3);
        pDC->LineTo(b.left + 2, b.bottom - 3);
    }
    T.left += 2;
    // The texts end before a sub-chart's close box; one that would run into
    // it is left out with those after it, whole rather than cut.
    const int nTextRight = m_bMainPane ? T.right : m_rcCloseBox.left - 1;
    // Once a text has not fitted, this stays FALSE, so a shorter text after it cannot slip into
    // the gap and appear out of order.
    BOOL bRoom = TRUE;
    // The spaces that part one text from the next take room, not ink.
    auto put = [&](const CString& str, COLORREF cr) {
        CString strInk = str;
        strInk.TrimRight();
        // Measures in whichever font is selected, so the right font must be in the DC before each
        // put.
        if (!bRoom || T.left + pDC->GetTextExtent(strInk).cx > nTextRight) {
            bRoom = FALSE;
            return;
        }
        pDC->SetTextColor(cr);
        DrawChartText(pDC, strInk, T, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        // Moves on by the full text, trailing spaces included, although only the trimmed text had
        // to fit.
        T.left += pDC->GetTextExtent(str).cx;
    };
    put(strTitle, ChartColor(3));
    if (pLabel) pDC->SelectObject(pLabel);
    if (m_pIndicator && !m_pIndicator->m_params.empty()) {
        CString str = "(";
        for (size_t k = 0; k < m_pIndicator->m_params.size(); ++k) {
            const CIndicatorParam& param = *m_pIndicator->m_params[k];
            // This one parameter of KDJ is not shown. The length test below then keeps a comma
            // from following the opening bracket if the skipped entry came first.
            if (m_pIndicator->m_strName == "KDJ" && param.m_strName == "M") continue;
            if (k > 0 && str.GetLength() > 1) str += ",";
            const int v = param.GetValue(o.m_nPeriod);
            CString s;
            // A value below 1 is shown as a dash, so 9, 3 and 0 read "(9,3,-)".
            if (v < 1) s = "-";
            else s.Format("%d", v);
            str += s;
        }
        str += ")  ";
        put(str, ChartColor(17));
    } else {
        T.left += m.CW;
    }
    // The validity message follows the name it is about, in the title's
    // font; the values come after it.
    const CString strValidity = ValidityText();
    if (!strValidity.IsEmpty()) {
        if (pTitleFont) pDC->SelectObject(pTitleFont);
        put(strValidity + "  ", RGB(255, 255, 255));
        if (pLabel) pDC->SelectObject(pLabel);
    }
    T.left = std::max<int>(T.left, m_rect.left);
    if (m_pIndicator && bDrawnBar) {
        int c = GetKind() < 1 ? 24 : 25;
        for (const auto& pLine : m_pIndicator->m_lines) {
            const CIndicatorLine& line = *pLine;
            if (line.m_nStyle < 1) continue;
            // Such a line gets its upper, middle and lower figures from m_twrCalc under fixed
            // labels, in place of a name and a single value.
            if (line.m_nStyle == LINE_STYLE_TOWER) {
                const CTwrCalc& t = o.m_twrCalc;
                if (t.m_pUpper && t.m_pTower && t.m_pLower && p < o.m_nBarCapacity) {
                    CString s;
                    s.Format("高=%.02f 中=%.02f 低=%.02f ", t.m_pUpper[p], t.m_pTower[p], t.m_pLower[p]);
                    put(s, ChartColor(c));
                }
                continue;
            }
            // A drawn bar can lie in the blank to the right of the data; it is then not held, and
            // the plain value branches show 0.
            const bool bHeld = p < o.m_nDataEnd;
            CString strValue;
            if (!LineHasValueAt(line, p)) {
                strValue = "---";
            } else if (!m_pIndicator->m_bShowDecimals) {
                strValue.Format("%ld", bHeld ? static_cast<long>(line.m_pValues[p]) : 0L);
            } else if (line.m_strName == "LS1" && p > 16 && p - 11 < line.m_nValueCount) {
                // Reads the value drawn at this slot by the 11-bar shift of ShiftedLinePoints:
                // slot 30 shows value 19. It is tested before bHeld because the shifted line
                // reaches past the last held bar.
                strValue.Format("%.02f", line.m_pValues[p - 11]);
            } else if (line.m_strName == "LS1" && p <= 10 && o.m_pAdjBars) {
                strValue.Format("%.02f", o.m_pAdjBars[p].m_fClose);
            } else if ((m_pIndicator->m_strName == "DDX" || m_pIndicator->m_strName == "DDY") && bHeld) {
                const float k = line.m_strName == "DDX3" ? 3.0f : (line.m_strName == "DDX5" ? 5.0f : (line.m_strName == "DDX10" ? 10.0f : 1.0f));
                // Adding a half before cutting off rounds a positive value to three places: 0.0126
                // becomes 12.6, then 13.1, then 13, and shows as 0.013.
                strValue.Format("%.3f", std::trunc(line.m_pValues[p] * k * 1000 + 0.5f) / 1000);
            } else if (bHeld) {
                strValue.Format("%.02f", line.m_pValues[p]);
            } else {
                strValue = "0";
            }
            put(line.m_strName + "=" + strValue + " ", ChartColor(c));
            ++c;
        }
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
    // Only the main pane feeds the quote window, so several panes redrawing their titles do not
    // compete for it.
    if (m_bMainPane && o.m_pAdjBars) UpdateQuoteInfoBar(pDC, nBar);
}

void CTechPic::UpdateQuoteInfoBar(CDC* pDC, short nBar)
{
    const CHisPic& o = *m_pHisPic;
    CQuoteInfoBar& bar = GetQuoteInfoBar();
    if (!o.m_pAdjBars || !bar.IsShown()) return;
    // Only a bar on the screen is read (the owner's ReadoutBar, as the
    // titles); a bar not drawn (it has not come yet) leaves the values empty.
    if (nBar < o.FirstDrawnBar() || nBar >= o.EndDrawnBar()) {
        // A zeroed record blanks the figures, while the window keeps its own capital value and its
        // caption.
        const BarRecord empty{};
        bar.SetData(o.m_nPeriod + 100, o.m_fPreClose, bar.m_fCapital, o.m_bThreeDecimals, m_bIndexStock, &empty,
                    nullptr);
        return;
    }
    CString strCaption = "查价";
    float fCapital = 0;
    if (CGoods* pStock = o.GetStock()) {
        strCaption = pStock->GetName();
        fCapital = pStock->m_fFloatShares;  // 万股, the turnover's divisor
        // Kept in a member, so the branch for a bar not on the screen can pass on the answer found
        // last.
        m_bIndexStock = pStock->IsIndex();
    }
    const ChartMetrics m = GetChartMetrics(pDC);
    const BarRecord* pBar = &o.m_pAdjBars[nBar];
    // Sized from the text of this very bar before the data goes in, so that wide figures have
    // room.
    bar.Fit(CSize(m.CW * CQuoteInfoBar::MeasureText(pBar) + 40, m.LH * 9 + 9), strCaption);
    // The first bar of the series has no bar before it.
    bar.SetData(o.m_nPeriod + 100, o.m_fPreClose, fCapital, o.m_bThreeDecimals, m_bIndexStock, pBar,
                nBar > o.m_nDataFirst ? &o.m_pAdjBars[nBar - 1] : nullptr);
}

// Tests the bar under the mouse first, then the ex-rights marks, then the close box, and returns
// at the first hit. Zero means that no line was added.
int CTechPic::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    if (!pLines || !m_pHisPic) return 0;
    CHisPic& o = *m_pHisPic;
    const int i = o.XToIndex(x);
    // Bars give a tip only while the cursor lines are off, and only where a visible slot holds
    // data.
    if (!o.m_bCursor && o.m_pAdjBars && i >= std::max<int>(o.m_nFirstVisible + o.m_nRightBlank, o.m_nDataFirst) &&
        i < std::min<int>(o.m_nEndVisible, o.m_nDataEnd)) {
        const BarRecord& b = o.m_pAdjBars[i];
        const int yHigh = ValueToY(b.m_fHigh, TRUE), yLow = ValueToY(b.m_fLow, TRUE);
        // Screen rows grow downward, so the high has the smaller y and the mouse must lie between
        // the two.
        if (y >= yHigh && y <= yLow) {
            CString s;
            const long d = b.m_nDate;
            // Up to the yearly period the number is a date: 20240315 gives 2024/03/15. Beyond that
            // it holds month, day and time: 3150930 gives 0315/09:30.
            if (o.m_nPeriod <= PERIOD_YEAR) s.Format("%04ld/%02ld/%02ld", d / 10000, d / 100 % 100, d % 100);
            else s.Format("%04ld/%02ld:%02ld", d / 10000, d % 10000 / 100, d % 100);
            pLines->push_back(s);
            const char* fmt = o.m_bThreeDecimals ? "%s:%.03f" : "%s:%.02f";
            const std::pair<const char*, float> prices[4] = {
                {"开", b.m_fOpen}, {"高", b.m_fHigh}, {"低", b.m_fLow}, {"收", b.m_fClose}};
            for (const auto& [label, v] : prices) {
                s.Format(fmt, label, v);
                pLines->push_back(s);
            }
            s.Format("量:%.0f", b.m_fVolume);
            pLines->push_back(s);
            s.Format("额:%.1f", b.m_fAmount / 10);
            pLines->push_back(s);
            return TRUE;
        }
    }
    if (m_bMainPane) {
        for (int k = 0; k < o.m_exRights.GetSize(); ++k) {
            const ExRightRecord* pRec = o.m_exRights.ElementAt(k);
            int x0 = 0;
            // The mark is taken as a 16-pixel square centred on x0 at the pane's foot; marks whose
            // centre is within 8 pixels of either side are ignored.
            if (o.ExRightsMarkX(pRec->m_nDate, &x0) && x0 > m_rect.left + 8 && x0 < m_rect.right - 8 &&
                x >= x0 - 8 && x < x0 + 8 && y >= m_rect.bottom - 16 && y < m_rect.bottom) {
                pLines->push_back(o.m_nAdjustMode == 1 ? "前复权" : (o.m_nAdjustMode == 2 ? "后复权" : "除权"));
                pLines->push_back(pRec->GetDescription());
                return TRUE;
            }
        }
    }
    if (m_rcCloseBox.PtInRect(CPoint(x, y))) {
        pLines->push_back("关闭");
        return TRUE;
    }
    return 0;
}

// -- history-news pop-up

void CTechPic::MouseMove(CPoint pt)
{
    // An open pop-up stays while the mouse is inside the area and within 10 pixels of
    // m_ptLastMouse. That point is not updated while the pop-up stays, so small steps add up until
    // it closes.
    if (m_pNewsPopup) {
        if (m_rcPopupArea.PtInRect(pt) && std::abs(pt.x - m_ptLastMouse.x) <= 10 && std::abs(pt.y - m_ptLastMouse.y) <= 10)
            return;
        // The dialog goes before the list because it holds a plain pointer into it.
        m_pNewsPopup.reset();
        m_pPopupList.reset();
        if (m_rcPopupArea.PtInRect(pt)) m_ptLastMouse = pt;
    }
    CBlockDC dc;
    if (!dc) return;
    const ChartMetrics m = GetChartMetrics(dc);
    CFont* pFont = ChartMessageFont();
    CFont* pOld = pFont ? dc.Get()->SelectObject(pFont) : nullptr;
    // Widths are counted in units of 9 pixels. The heading sets the least width, and collect
    // raises it for longer titles.
    m_nPopupChars = dc.Get()->GetTextExtent("新闻 - 信息雷                 ").cx / 9;
    auto list = std::make_unique<CNewsListBlock>();
    BOOL bFound = FALSE;
    CRect rcAnchor;
    // Each row keeps what the viewer it opens shows: title, date, time, id,
    // author and source.
    auto collect = [&](const CRect& rcIcon, const CString& strTitle, const CString& strDate, const CString& strTime,
                       const CString& strId, const CString& strAuthor, const CString& strSource) {
        // Each hit overwrites the icon and the anchor, so the last row collected decides where the
        // pop-up is placed.
        m_rcNewsIcon = rcIcon;
        list->m_arTitles.push_back(strTitle);
        list->m_arDates.push_back(strDate);
        list->m_arTimes.push_back(strTime);
        list->m_arIds.push_back(strId);
        list->m_arAuthors.push_back(strAuthor);
        list->m_arSources.push_back(strSource);
        m_nPopupLineHeight = dc.Get()->GetTextExtent(strTitle).cy;
        m_rcPopupArea.left = rcIcon.left;
        m_rcPopupArea.top = rcIcon.top;
        m_nPopupChars = std::max(m_nPopupChars, dc.Get()->GetTextExtent(strTitle).cx / 9);
        rcAnchor = rcIcon;
        bFound = TRUE;
    };
    for (const HistoryNewsItem& item : GetHistoryNews().Items()) {
        if (!item.rcIcon.PtInRect(pt)) continue;
        // At most nine rows are listed; the headline loop below has the same limit.
        if (list->m_arTitles.size() >= 9) break;
        collect(item.rcIcon, item.strTitle, item.strDate, item.strTime, item.strNewsId, item.strAuthor, item.strSource);
    }
    // The price pane's headline icons list the headlines of their date.
    if (!bFound && m_bMainPane && m_pHisPic) {
        // A date of zero means no icon is under the mouse, and the loop below then does not run.
        const int nDate = HeadlineDateAt(pt, GetChartMetrics(dc).nTitleH);
        const CHisPic& o = *m_pHisPic;
        // Limited by the vector's size too, so a larger stored count cannot index past its end.
        const int nCount = std::min<int>(o.m_nNewsCount, static_cast<int>(o.m_pNews.size()));
        for (int k = 0; k < nCount && nDate != 0 && list->m_arTitles.size() < 9; ++k) {
            const NewsTitleRecord& r = o.m_pNews[static_cast<size_t>(k)];
            if (r.nDate != nDate) continue;
            CString strDate, strTime, strId;
            strDate.Format("%d", r.nDate);
            strTime.Format("%d", r.nTime);
            strId.Format("%d", r.nNewsId);
            // The record's text fields have a fixed size and may be filled to the last byte, so
            // the length is bounded rather than trusting a terminating zero.
            auto text = [](const char* p, size_t n) { return CString(p, static_cast<int>(strnlen(p, n))); };
            collect(HeadlineIconRect(r.nDate, GetChartMetrics(dc).nTitleH), text(r.szTitle, sizeof r.szTitle), strDate,
                    strTime, strId, text(r.szAuthor, sizeof r.szAuthor), text(r.szSource, sizeof r.szSource));
        }
    }
    if (pOld) dc.Get()->SelectObject(pOld);
    // An earlier pop-up has been taken down by now, so moving off an icon closes it and opens
    // nothing.
    if (!bFound) return;
    const int n = static_cast<int>(list->m_arTitles.size());
    const CPoint anchor(rcAnchor.right, rcAnchor.bottom + m_nPopupLineHeight + 15);
    CRect rc(anchor.x + 2, anchor.y + 17, anchor.x + 2 + m.CW * m_nPopupChars, 0);
    // One row for each title and one for the heading. With the shifts below, the height comes to
    // (n + 1) * LH + 6: three titles at LH = 16 give 70.
    rc.bottom = rc.top + (n + 1) * (m.LH + 1) + 2;
    rc.top -= 18;
    rc.bottom -= 14 + (n + 1);
    rc.left += 2;
    rc.right += 30;
    // Never narrower than its heading and titles in the popup's own font.
    rc.right = std::max<int>(rc.right, rc.left + NewsFlashTextWidth(dc.Get(), list->m_arTitles));
    m_rcPopup = rc;
    // The member takes ownership before the dialog is given a plain pointer, so the list outlives
    // this method.
    m_pPopupList = std::move(list);
    m_pNewsPopup = std::make_unique<CNewsFlashDlg>(nullptr);
    m_pNewsPopup->m_pSourceList = m_pPopupList.get();
    m_pNewsPopup->m_nRowHeight = m_nPopupLineHeight;
    CBlockHost* pHost = GetBlockHost();
    const CPoint tl = pHost ? pHost->ClientToScreen(rc.TopLeft()) : rc.TopLeft();
    const CRect rcScreen(tl.x, tl.y, tl.x + rc.Width(), tl.y + rc.Height());
    // Set before Create, as are the list and the row height, because a dialog's initialisation
    // runs inside that call.
    m_pNewsPopup->m_rcPlace = rcScreen;
    m_pNewsPopup->Create(CNewsFlashDlg::IDD, nullptr);
    m_pNewsPopup->MoveWindow(&rcScreen);
    m_pNewsPopup->ShowWindow(SW_SHOW);
    // With the left and top set in collect, the area now spans from the icon to the pop-up's far
    // corner, in the pane's coordinates like pt.
    m_rcPopupArea.right = rc.right;
    m_rcPopupArea.bottom = rc.bottom;
    m_ptLastMouse = pt;
}
