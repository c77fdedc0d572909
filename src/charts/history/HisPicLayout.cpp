// The K-line chart's layout, coordinates and drawing: the visible window,
// bar index to x and back, the date axis, the period strip and the order in
// which the sub-charts and panels are drawn.
#include <algorithm>
#include <cmath>

#include "blocks/BlockHost.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DataWindows.h"
#include "charts/history/HisPic.h"
#include "dialogs/TimeStatDlg.h"
#include "charts/history/TechPic.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

void CHisPic::LayoutAreas(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const ChartMetrics m = GetChartMetrics();
    m_rcDateAxis = CRect(left, bottom - m.LH - 1, right, bottom);
    m_rcCharts = CRect(left, top, right - 8 * m.CW, m_rcDateAxis.top);
    if (m_bChipDist || m_bSignalPanel) m_rcCharts.right -= 18 * m.CW;
}

void CHisPic::SetRect(int left, int top, int right, int bottom)
{
    if (m_rect != CRect(left, top, right, bottom)) HideCursorTips();
    LayoutAreas(left, top, right, bottom);
    LayoutSubCharts();
    int w = 12, h = 12;
    {
        CBlockDC dc;
        if (dc) {
            CFont* pFont = ChartMessageFont();
            CFont* pOld = pFont ? dc.Get()->SelectObject(pFont) : nullptr;
            CSize size = dc.Get()->GetTextExtent("天", 2);
            if (pOld) dc.Get()->SelectObject(pOld);
            if (size.cx > 0) w = size.cx;
            if (size.cy > 0) h = size.cy;
        }
    }
    m_nCharWidth = w;
    m_rcMinuteButton = CRect(right - 230 - static_cast<int>(0.8 * w), top, right - 230, top + h);
    m_rcDayButton = CRect(m_rcMinuteButton.right + w, top, m_rcMinuteButton.right + 2 * w, top + h);
    int y = top;
    for (CRect& rc : m_rcMinuteItems) {
        rc = CRect(m_rcMinuteButton.left - 2 * w, y, m_rcMinuteButton.right, y + static_cast<int>(1.2 * h));
        y = rc.bottom;
    }
    m_rcMinuteList = CRect(m_rcMinuteButton.left - w / 2 - static_cast<int>(1.5 * m_nCharWidth), top,
                           m_rcMinuteButton.right + w / 2 - static_cast<int>(0.5 * m_nCharWidth) + 1,
                           m_rcMinuteItems[3].bottom + w / 4 + 2);
    m_rcMinuteButton2 = m_rcMinuteButton;
}

// -- coordinates

double CHisPic::GetBarWidth() const
{
    return m_nVisible > 0 ? static_cast<double>(m_rcCharts.right - m_rcCharts.left - 2) / m_nVisible : 0;
}

int CHisPic::IndexToX(short nIndex)
{
    return m_rcCharts.left + 1 +
           static_cast<int>(GetBarWidth() * (nIndex - m_nFirstVisible - m_nRightBlank + 0.5));
}

int CHisPic::FirstDrawnBar() const { return std::max<int>(m_nFirstVisible + m_nRightBlank, m_nDataFirst); }

int CHisPic::EndDrawnBar() const
{
    // Bars whose adjusted prices wait for a bar of the history's end are
    // not on the screen yet.
    if (IsAdjustAwaited()) return FirstDrawnBar();
    return std::min<int>({m_nEndVisible, m_nDataEnd, m_nBarCapacity});
}

short CHisPic::ReadoutBar() const
{
    const int nFirst = FirstDrawnBar(), nEnd = EndDrawnBar();
    if (nEnd <= nFirst) return -1;
    int n = m_nCursorBar >= 0 ? m_nCursorBar : nEnd - 1;
    // The empty slots after the newest bar have no bar of their own.
    if (n >= nEnd && nEnd == m_nBarCount) n = nEnd - 1;
    return static_cast<short>(n >= nFirst && n < nEnd ? n : -1);
}

short CHisPic::XToIndex(int x)
{
    const double w = GetBarWidth();
    // A pane too narrow for one pixel a bar still maps to the first bar.
    short idx = w > 0 ? static_cast<short>(static_cast<int>((x - m_rcCharts.left - 1) / w + m_nFirstVisible))
                      : m_nFirstVisible;
    // A window none of whose bars is drawn yet names its own slots, not
    // the drawn bars elsewhere in the history.
    if (m_nDataEnd <= std::max(m_nDataFirst, m_nFirstVisible) || m_nDataFirst >= m_nEndVisible)
        return static_cast<short>(idx + m_nRightBlank);
    if (idx < m_nDataFirst) {
        idx = m_nDataFirst;
    } else {
        const BOOL bNotFull = m_nEndVisible - m_nFirstVisible < m_nVisible;
        if (!((bNotFull && idx < m_nDataEnd + 10) || idx <= m_nDataEnd - 1)) idx = static_cast<short>(m_nDataEnd - 1);
    }
    return static_cast<short>(idx + m_nRightBlank);
}

int CHisPic::XToData(int x)
{
    // No bar of the window drawn: no day to name.
    if (!m_pAdjBars || EndDrawnBar() <= FirstDrawnBar()) return 0;
    const int i = std::clamp<int>(XToIndex(x), m_nDataFirst, m_nDataEnd - 1);
    return m_pAdjBars[i].m_nDate;
}

int CHisPic::DataToX(int nKey)
{
    if (!m_pAdjBars) return 0;
    for (int i = m_nDataFirst; i < m_nDataEnd; ++i)
        if (m_pAdjBars[i].m_nDate == nKey) return IndexToX(static_cast<short>(i));
    return 0;
}

BOOL CHisPic::ExRightsMarkX(int nDate, int* pX)
{
    if (!m_pAdjBars || !pX) return FALSE;
    const int nFirst = std::max<int>(m_nDataFirst, 0);
    const int nEndDrawn = EndDrawnBar();
    const int nKeyDate = GetMinuteKeyDate();
    const int i = ExRightBarIndex(m_pAdjBars.get(), nFirst, nEndDrawn, m_nPeriod, nDate, nKeyDate);
    if (i >= nEndDrawn || i < FirstDrawnBar()) return FALSE;
    // A day before the first bar held may belong to a bar not held.
    if (i == nFirst && BarDayDate(m_nPeriod, m_pAdjBars[i].m_nDate, nKeyDate) != nDate) return FALSE;
    *pX = IndexToX(static_cast<short>(i));
    return TRUE;
}

float CHisPic::YToPrice(int y) { return m_charts.empty() ? 0 : m_charts[0]->YToValue(y); }

int CHisPic::PriceToY(float fPrice) { return m_charts.empty() ? 0 : m_charts[0]->ValueToY(fPrice, FALSE); }

CRect* CHisPic::GetPriceRect(CRect* pOut)
{
    if (!pOut) return pOut;
    if (m_charts.empty()) {
        *pOut = m_rcCharts;
    } else {
        *pOut = m_charts[0]->m_rect;
        pOut->top += GetChartMetrics().LH + 2;
    }
    return pOut;
}

BOOL CHisPic::CalcRegression(short nFirst, short nLast, float* pStart, float* pEnd, float* pMaxAbove,
                             float* pMaxBelow)
{
    if (!m_pAdjBars || nFirst < m_nDataFirst || nLast >= m_nDataEnd || nFirst > nLast) return FALSE;
    const int n = nLast - nFirst + 1;
    std::vector<float> closes(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) closes[static_cast<size_t>(k)] = m_pAdjBars[nFirst + k].m_fClose;
    float start = 0, end = 0;
    FitRegressionLine(closes.data(), n, &start, &end);
    float up = 0, down = 0;
    for (int k = 0; k < n; ++k) {
        const float line = n == 1 ? start : start + (end - start) * k / (n - 1);
        const float a = m_pAdjBars[nFirst + k].m_fHigh - line, b = m_pAdjBars[nFirst + k].m_fLow - line;
        if (k == 0 || a > up) up = a;
        if (k == 0 || b < down) down = b;
    }
    if (pStart) *pStart = start;
    if (pEnd) *pEnd = end;
    if (pMaxAbove) *pMaxAbove = up;
    if (pMaxBelow) *pMaxBelow = down;
    return TRUE;
}

void CHisPic::ClampVisibleRange()
{
    if (m_nCursorBar >= 0) m_nEndVisible = static_cast<short>(m_nCursorBar + m_nVisible / 2);
    m_nEndVisible = std::min(m_nEndVisible, m_nBarCount);
    m_nFirstVisible = static_cast<short>(m_nEndVisible - m_nVisible);
    if (m_nFirstVisible < 0) {
        m_nFirstVisible = 0;
        m_nEndVisible = std::min(m_nVisible, std::max<short>(m_nBarCount, 0));
    }
    // The empty slots belong after the newest bar: a window that ends before
    // it (a zoom about a cursor in the history, a page back) fills every slot
    // with bars, where the shift would leave the slots empty and the bars the
    // pointer finds there undrawn.
    if (m_nEndVisible < m_nBarCount) m_nRightBlank = 0;
    if (m_nCursorBar >= 0) {
        const BOOL bNotFull = m_nEndVisible - m_nFirstVisible < m_nVisible;
        // The shift hides the window's first bars: the cursor stays on a drawn one.
        const short nFirstDrawn = static_cast<short>(m_nFirstVisible + m_nRightBlank);
        if (m_nCursorBar < nFirstDrawn) m_nCursorBar = nFirstDrawn;
        else if (!(m_nCursorBar < m_nEndVisible || (bNotFull && m_nCursorBar < m_nEndVisible + 10)))
            m_nCursorBar = static_cast<short>(m_nEndVisible - 1);
    }
}

void CHisPic::ShowRangeStat(const CRect* pRange)
{
    if (m_bRangeStat) {
        // The period statistics popup over the visible bars of the range.
        const int nCount = m_nEndVisible - m_nFirstVisible;
        const BarRecord* pBars = m_pAdjBars ? m_pAdjBars.get() : m_pBars.get();
        if (!pRange || nCount <= 0 || !pBars) return;
        short s = static_cast<short>(XToIndex(pRange->left) - m_nFirstVisible);
        short e = static_cast<short>(XToIndex(pRange->right) - m_nFirstVisible);
        if (s > e) std::swap(s, e);
        if (s < 0 || s > nCount - 1) s = 0;
        if (e < 0 || e > nCount - 1) e = static_cast<short>(nCount - 1);
        CTimeStatDlg dlg;
        dlg.m_nCount = static_cast<short>(nCount);
        dlg.m_pBars = pBars;
        dlg.m_nFullCode = m_nStockId;
        dlg.m_nFirstIndex = m_nFirstVisible;
        dlg.m_nViewEnd = m_nEndVisible;
        dlg.m_nLimit = 1;
        dlg.m_nStart = s;
        dlg.m_nEnd = e;
        dlg.m_nPeriod = m_nPeriod;
        dlg.m_bBarMode = 1;
        dlg.DoModal();
        return;
    }
    const short nOld = m_nVisible;
    if (m_nVisible > 25) m_nVisible = static_cast<short>(m_nVisible * 2 / 3);
    if (m_nVisible == nOld) return;
    ClampVisibleRange();
    CheckWindowChange();
    RecalcValueRanges();
    RedrawBlock(this);
    (void)pRange;
}

// -- drawing

void CHisPic::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, FALSE);  // names the chart to the record of drawn texts
    if (bErase) pDC->FillSolidRect(&m_rect, ChartColor(0));
    const int nKind = m_charts.empty() ? 0 : m_charts[0]->GetKind();
    if (nKind == KIND_AVG100 || nKind == KIND_SIGNALS) {
        CTechPic* pLast = m_charts.back();
        for (size_t k = m_charts.size(); k-- > 0;) {
            CTechPic* p = m_charts[k];
            if (k == 0) {
                p->m_pKindA = nKind == KIND_AVG100 ? &pLast->m_pFastFuseValues : &pLast->m_pAttackValues;
                p->m_pKindB = nKind == KIND_AVG100 ? &pLast->m_pBalanceValues : &pLast->m_pSupplyValues;
                p->m_pKindC = nKind == KIND_AVG100 ? &pLast->m_pTradeValues : nullptr;
            }
            p->Draw(pDC, bErase);
        }
    } else {
        for (CTechPic* p : m_charts) p->Draw(pDC, bErase);
    }
    if (m_bSignalPanel) DrawSignalPanel(pDC, bErase);
    if (m_bChipDist) {
        CalcChipDistribution(FALSE);
        DrawChipPanel(pDC, bErase);
    }
    DrawDateAxis(pDC, bErase);
    // The tools stand at prices on a scale the awaited bars have not given.
    if (!IsAdjustAwaited()) CDrawToolBlock::Draw(pDC, bErase);
    DrawPeriodButtons(pDC);
    // New bars, another window or period: what reads the bar beside the
    // chart reads it again.
    TellReadoutFollower();
}

void CHisPic::DrawDateAxis(CDC* pDC, BOOL bErase)
{
    if (!pDC) return;
    if (bErase) pDC->FillSolidRect(&m_rcDateAxis, ChartColor(0));
    CBrush frame(ChartColor(5));
    pDC->FrameRect(&m_rcDateAxis, &frame);
    CFont* pFont = ChartMessageFont();
    CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(ChartColor(9));
    if (m_pAdjBars && m_nBarCount > 0) {
        CPen pen(PS_SOLID, 1, ChartColor(18));
        CPen* pOldPen = pDC->SelectObject(&pen);
        CRect area = m_rcDateAxis;
        int nPrevKey = -1, nLastYear = -1, nLastMonth = -1;
        const BOOL bDay = m_nPeriod <= PERIOD_YEAR;
        for (int i = std::max(m_nFirstVisible, m_nDataFirst) + m_nRightBlank; i < m_nEndVisible && i < m_nDataEnd;
             ++i) {
            const int nDate = m_pAdjBars[i].m_nDate;
            const int nKey = bDay ? nDate / 100 : nDate / 10000;
            const int x = IndexToX(static_cast<short>(i));
            if (nKey == nPrevKey) continue;
            nPrevKey = nKey;
            if (x < area.left) continue;
            CString str;
            if (bDay) {
                const int y = nDate / 10000, m = nDate / 100 % 100;
                if (y == nLastYear) str.Format("%02ld", static_cast<long>(m));
                else str.Format("%ld/%02ld", static_cast<long>(y), static_cast<long>(m));
                nLastYear = y;
            } else {
                const int m = nDate / 1000000, d = nDate / 10000 % 100;
                if (m == nLastMonth) str.Format("%02ld", static_cast<long>(d));
                else str.Format("%02ld/%02ld", static_cast<long>(m), static_cast<long>(d));
                nLastMonth = m;
            }
            const int nWidth = pDC->GetTextExtent(str).cx;
            // A label that would reach the line at the chart area's right
            // edge is left out (it stands two pixels right of its tick).
            if (x + 3 + nWidth > m_rcCharts.right - 2) break;
            pDC->MoveTo(x, m_rcDateAxis.top);
            pDC->LineTo(x, m_rcDateAxis.bottom);
            area.left = x + 1;
            CRect rc(area.left + 2, area.top, area.left + 2 + nWidth, area.bottom);
            DrawChartText(pDC, str, rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            area.left = rc.right + 4;
        }
        pDC->MoveTo(m_rcCharts.right - 1, m_rcDateAxis.top);
        pDC->LineTo(m_rcCharts.right - 1, m_rcDateAxis.bottom);
        pDC->SelectObject(pOldPen);
    }
    pDC->SetTextColor(ChartColor(17));
    CRect rcName(m_rcCharts.right + 1, m_rcDateAxis.top, m_rect.right, m_rcDateAxis.bottom);
    DrawChartText(pDC, GetPeriodName(m_nPeriod), rcName, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CHisPic::DrawPeriodButtons(CDC* pDC)
{
    if (!pDC) return;
    if (m_bMinuteListOpen) pDC->FillSolidRect(&m_rcMinuteList, RGB(36, 36, 36));
    if (m_nHotItem >= 7 && m_nHotItem <= 10) pDC->FillSolidRect(&m_rcMinuteItems[m_nHotItem - 7], RGB(246, 147, 0));
    if (!m_bMinuteListOpen) return;
    CBrush white(RGB(255, 255, 255));
    static const char* const kItems[4] = {"5分钟", "15分钟", "30分钟", "60分钟"};
    CFont* pFont = ChartMessageFont();
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    pDC->SetTextColor(RGB(255, 255, 255));
    for (int k = 0; k < 4; ++k) {
        CRect rc = m_rcMinuteItems[k];
        if (k > 0) rc.top -= 1;
        pDC->FrameRect(&rc, &white);
        DrawChartText(pDC, kItems[k], m_rcMinuteItems[k], DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    CRect rcAll(m_rcMinuteItems[0].left, m_rcMinuteItems[0].top, m_rcMinuteItems[3].right, m_rcMinuteItems[3].bottom);
    pDC->FrameRect(&rcAll, &white);
    if (pOld) pDC->SelectObject(pOld);
}

void CHisPic::DrawAllTitles(CDC* pDC)
{
    const short nBar = ReadoutBar();
    for (CTechPic* p : m_charts) p->DrawTitle(pDC, nBar, TRUE);
}

void CHisPic::DrawAllCursorLines(CDC* pDC)
{
    for (CTechPic* p : m_charts) p->DrawCursorLines(pDC, m_nCursorBar, m_nCursorY);
}

void CHisPic::EraseAllCursorLines(CDC* pDC)
{
    for (CTechPic* p : m_charts) p->EraseCursorLines(pDC, m_nCursorBar, m_nCursorY);
}

void CHisPic::ShowQuoteInfoBar()
{
    CQuoteInfoBar& bar = GetQuoteInfoBar();
    // Over the oldest bars at the chart's top left, under the main pane's
    // title: the quotes beside the chart (the ten-level board, the tick list)
    // stay in sight. A low pane (a restored window) gets a lower bar rather
    // than one over the first sub-chart's title.
    for (CTechPic* p : m_charts)
        if (p->m_bMainPane) {
            const int nTop = p->m_rect.top + GetChartMetrics(nullptr).nTitleH + 4;
            bar.m_nMaxHeight = std::max(p->m_rect.bottom - nTop, 1);
            bar.Fit(bar.m_size, bar.m_strCaption);
            if (!bar.IsShown()) {
                if (CBlockHost* pHost = GetBlockHost()) {
                    const CPoint pt = pHost->ClientToScreen(CPoint(m_rcCharts.left + 2, nTop));
                    bar.PlaceAt(pt.x, pt.y);
                }
            }
            break;
        }
    if (!bar.IsShown()) bar.Show(TRUE);
    for (CTechPic* p : m_charts)
        if (p->m_bMainPane) p->UpdateQuoteInfoBar(nullptr, ReadoutBar());
}

void CHisPic::ShowControlBars()
{
    if (m_bCursor && !GetQuoteInfoBar().IsShown()) ShowQuoteInfoBar();
    if (IsDrawMode())
        if (CBlockHost* pHost = GetBlockHost(); pHost && !pHost->IsDrawToolBarVisible()) pHost->ShowDrawToolBar(TRUE);
}

void CHisPic::MoveCursor(short nBar, int y)
{
    CBlockDC dc;
    if (dc) EraseAllCursorLines(dc);
    const short nOld = m_nCursorBar;
    m_nCursorBar = nBar;
    m_nCursorY = nBar < 0 ? -1 : y;
    m_bCursor = nBar >= 0;
    // The cursor mode shows the bar's values in the quote information bar.
    if (m_bCursor)
        ShowQuoteInfoBar();
    else if (GetQuoteInfoBar().IsShown())
        GetQuoteInfoBar().Show(FALSE);
    if (nBar >= 0 && (nBar < m_nFirstVisible + m_nRightBlank || nBar >= m_nEndVisible + m_nRightBlank)) {
        // The cursor left the window: the window follows and all is redrawn.
        ClampVisibleRange();
        CheckWindowChange();
        RecalcValueRanges();
        if (dc) Draw(dc, TRUE);
        return;
    }
    if (!dc) return;
    DrawAllCursorLines(dc);
    if (nOld != nBar) RefreshReadouts(dc);
    RefreshAxisTips();
}
