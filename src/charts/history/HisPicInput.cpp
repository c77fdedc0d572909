// The K-line chart's keys and typed codes: scrolling and zooming the bar
// window, the cross-hair cursor, the Space cycle of the price pane's drawing,
// the indicator cycle of the last sub-chart, periods, drawing kinds, the
// side panels, the ex-rights mode and indicators typed by name.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "blocks/BlockHost.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DataWindows.h"
#include "charts/history/HisPic.h"
#include "charts/history/ReadoutFollower.h"
#include "charts/history/TechPic.h"
#include "data/DataTables.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "net/AppSession.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

namespace {

// The indicators Home and End step through on the last sub-chart.
const char* const kIndicatorCycle[25] = {"MACD", "DMI", "DMA",  "EMA", "TRIX", "BRAR",  "CR",  "VR",  "OBV",
                                         "ASI",  "EMV", "WVAD", "RSI", "WR",   "ENV",   "KDJ", "CCI", "ROC",
                                         "CDP",  "BOLL", "SAR", "BIAS", "B3612", "MTM", "PSY"};

// The undo of the host page's drawing (Ctrl+Z).
constexpr UINT CMD_UNDO = 34006;

BOOL IsCtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

void RedrawPane(CTechPic* pPane)
{
    CBlockDC dc;
    if (dc && pPane) pPane->Draw(dc, TRUE);
}

}  // namespace

// -- helpers shared by keys, mouse and menu

void CHisPic::CheckWindowChange()
{
    UpdateWanted();
    // The bars held in the new window are drawn at once; the caller redraws.
    if (SelectDrawnBars()) Recalc(m_nDataFirst, m_nDataEnd, TRUE, FALSE);
    RequestWindowBars(TRUE);
    RequestIndexLack(FALSE);
}

void CHisPic::RefreshReadouts(CDC* pDC, BOOL bChips)
{
    if (!pDC) return;
    DrawAllTitles(pDC);
    if (m_bChipDist) {
        if (bChips) CalcChipDistribution(FALSE);
        DrawChipPanel(pDC, TRUE);
    }
    if (m_bSignalPanel) DrawSignalPanel(pDC, TRUE);
    TellReadoutFollower();
}

void CHisPic::TellReadoutFollower()
{
    if (m_pReadoutFollower && IsBlockShown(this)) m_pReadoutFollower->FollowReadout(this);
}

void CHisPic::RefreshCursor(CDC* pDC)
{
    if (!pDC) return;
    DrawAllCursorLines(pDC);
    RefreshReadouts(pDC);
    ShowAxisTips(m_ptLastMouse);
}

void CHisPic::EndCursorMode()
{
    m_bCursor = FALSE;
    CBlockDC dc;
    // XOR drawing at the old position takes the lines off the screen, and
    // the labels of the cross-hair go with them.
    if (dc) DrawAllCursorLines(dc);
    HideCursorTips();
    m_nCursorBar = -1;
    m_nCursorY = -1;
    RefreshReadouts(dc);
}

void CHisPic::LayoutPanels()
{
    if (m_pHostPage) {
        if (m_bSignalPanel || m_bChipDist) m_bMaximized = m_pHostPage->m_bMaximized = TRUE;
        const CRect rc = m_pHostPage->m_rect;
        m_pHostPage->SetRect(rc.left, rc.top, rc.right, rc.bottom);
        RedrawBlock(m_pHostPage);
        return;
    }
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    RecalcValueRanges();
    RedrawBlock(this);
}

// -- keys

int CHisPic::SpaceCycle()
{
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rcCharts);
    if (m_charts.empty()) return TRUE;
    CTechPic* P = m_charts.front();
    if (m_bFirstSpace) {
        m_bFirstSpace = FALSE;
        m_strOwnIndicator = P->m_strBaseIndicator;
        m_nOwnKind = P->m_nBaseKind;
        if (m_strOwnIndicator == "MA") {
            m_bOwnIsOverlay = TRUE;
            m_nSpaceState = static_cast<short>(m_nOwnKind == KIND_COLOUR_K ? 2 : 1);
        } else if (m_strOwnIndicator == "SMX") {
            m_bOwnIsOverlay = TRUE;
            m_nSpaceState = 3;
        }
    }
    if (++m_nSpaceState >= 4) m_nSpaceState = static_cast<short>(m_bOwnIsOverlay ? 1 : 0);
    P->m_bLinesHidden = FALSE;
    CString strOverlay = "MA";
    int nKind = KIND_KLINE;
    switch (m_nSpaceState) {
    case 0:
        nKind = m_nOwnKind;
        strOverlay = m_strOwnIndicator;
        break;
    case 2:
        nKind = KIND_COLOUR_K;
        P->m_bLinesHidden = TRUE;
        break;
    case 3: strOverlay = "SMX"; break;
    default: break;
    }
    // The kind rides on the chart's K-line type into the pane's new copy.
    m_nKLineType = nKind;
    return P->ChooseFormula(strOverlay);
}

void CHisPic::CtrlScroll(UINT nChar)
{
    if (m_nBarCount <= 0) return;
    const short nOldEnd = m_nEndVisible;
    BOOL bChanged = FALSE;
    switch (nChar) {
    case VK_LEFT:
        if (m_nRightBlank > 0) {
            m_nRightBlank = 0;
            bChanged = TRUE;
        } else {
            m_nEndVisible = static_cast<short>(m_nEndVisible - 20);
        }
        m_nFirstVisible = static_cast<short>(std::max(m_nEndVisible - m_nVisible, 0));
        break;
    case VK_PRIOR:
        m_nEndVisible = static_cast<short>(m_nEndVisible - m_nVisible);
        m_nFirstVisible = static_cast<short>(std::max(m_nEndVisible - m_nVisible, 0));
        break;
    case VK_HOME:
        m_nFirstVisible = 0;
        m_nEndVisible = m_nVisible;
        break;
    case VK_RIGHT:
        // The empty slots open after the newest bar only.
        if (m_nEndVisible == m_nBarCount && m_nEndVisible - m_nFirstVisible + 10 - m_nRightBlank > m_nVisible &&
            m_nRightBlank < 10) {
            m_nRightBlank = 20;
            bChanged = TRUE;
        } else {
            m_nEndVisible = static_cast<short>(m_nEndVisible + 20);
        }
        break;
    case VK_NEXT: m_nEndVisible = static_cast<short>(m_nEndVisible + m_nVisible); break;
    case VK_END: m_nEndVisible = m_nBarCount; break;
    default: return;
    }
    const short nCursor = m_nCursorBar;
    m_nCursorBar = -1;
    ClampVisibleRange();
    m_nCursorBar = nCursor;
    if (m_nEndVisible == nOldEnd && !bChanged) return;
    CheckWindowChange();
    if (m_nCursorBar >= 0) {
        if (m_nCursorBar >= m_nEndVisible) m_nCursorBar = static_cast<short>(m_nEndVisible - 1);
        else if (m_nCursorBar < m_nFirstVisible) m_nCursorBar = m_nFirstVisible;
    }
    RecalcValueRanges();
    RedrawBlock(this);
}

void CHisPic::ZoomKey(BOOL bIn)
{
    if (m_nBarCount == 0) return;
    const short nOld = m_nVisible;
    if (bIn) {
        if (m_nVisible > 25) m_nVisible = static_cast<short>(m_nVisible * 2 / 3);
    } else {
        m_nVisible = static_cast<short>(m_nVisible * 3 / 2);
        m_nVisible = std::min(m_nVisible, m_nBarCount);
        m_nVisible = std::max(m_nVisible, nOld);
    }
    if (m_nVisible == nOld) return;
    const short nOldFirst = m_nFirstVisible, nOldEnd = m_nEndVisible;
    ClampVisibleRange();
    if (m_nFirstVisible != nOldFirst || m_nEndVisible != nOldEnd) {
        CheckWindowChange();
        RecalcValueRanges();
    }
    RedrawBlock(this);
}

void CHisPic::CursorKey(UINT nChar)
{
    // The bar belongs to the cursor mode: one hidden with the frame's size
    // change (or by another window) comes back with the next cursor key.
    if (m_bCursor && !GetQuoteInfoBar().IsShown()) ShowQuoteInfoBar();
    const short nOldEnd = m_nEndVisible;
    BOOL bChanged = FALSE;
    int n = m_nCursorBar;
    switch (nChar) {
    case VK_LEFT:
        if (n > m_nFirstVisible + m_nRightBlank) {
            --n;
        } else if (m_nFirstVisible + m_nRightBlank > 0) {
            m_nFirstVisible = static_cast<short>(m_nFirstVisible - 1);
            if (m_nRightBlank > 0 && m_nEndVisible == m_nBarCount) {
                --m_nRightBlank;
                bChanged = TRUE;
            } else {
                m_nEndVisible = static_cast<short>(m_nEndVisible - 1);
            }
            --n;
        }
        break;
    case VK_RIGHT:
        if (n >= 0 && n < m_nEndVisible - 1) {
            ++n;
        } else if (m_nEndVisible < m_nBarCount) {
            // Past the bars drawn too: the window asks for those it lacks.
            m_nEndVisible = static_cast<short>(m_nEndVisible + 1);
            ++n;
        } else if (m_nEndVisible == m_nBarCount && m_nEndVisible - m_nFirstVisible == m_nVisible &&
                   m_nRightBlank < 10) {
            ++m_nRightBlank;
            ++n;
            bChanged = TRUE;
        } else if (n < m_nBarCount + 9) {
            ++n;  // the cursor walks into the empty slots
        }
        break;
    case VK_HOME: n = m_nFirstVisible + m_nRightBlank; break;
    case VK_END: n = m_nEndVisible - 1; break;
    default: return;
    }
    if (m_nEndVisible != nOldEnd || bChanged) {
        const short nCursor = m_nCursorBar;
        m_nCursorBar = -1;
        ClampVisibleRange();
        m_nCursorBar = nCursor;
        CheckWindowChange();
        RecalcValueRanges();
        if (n != m_nCursorBar || bChanged) {
            m_nCursorBar = static_cast<short>(n);
            PointAtCursor();
        }
        RedrawBlock(this);
        ShowAxisTips(m_ptLastMouse);
        return;
    }
    if (n == m_nCursorBar) return;
    CBlockDC dc;
    if (dc) EraseAllCursorLines(dc);
    m_nCursorBar = static_cast<short>(n);
    PointAtCursor();
    RefreshCursor(dc);
}

void CHisPic::PointAtCursor()
{
    // The pointer goes to the cursor's bar at its own height: the cursor key
    // leaves it where the user holds it rather than at the view's top edge.
    CBlockHost* pHost = GetBlockHost();
    CPoint pt;
    if (!pHost || !::GetCursorPos(&pt)) return;
    pt = pHost->ScreenToClient(pt);
    m_nCursorY = pt.y;
    const int x = IndexToX(m_nCursorBar);
    if (pt.x == x) return;
    // The move this brings is the key's: it keeps the cursor on its bar.
    constexpr size_t kMaxPlaced = 32;
    if (m_pointerPlaced.size() >= kMaxPlaced) m_pointerPlaced.erase(m_pointerPlaced.begin());
    m_pointerPlaced.emplace_back(x, pt.y);
    pHost->SetCursorPos(CPoint(x, pt.y));
}

void CHisPic::StartCursorKey(UINT nChar)
{
    m_bCursor = TRUE;
    const short n = static_cast<short>(nChar == VK_LEFT ? m_nEndVisible - 1 : m_nFirstVisible + m_nRightBlank);
    ShowQuoteInfoBar();
    if (n == m_nCursorBar) return;
    CBlockDC dc;
    if (dc) EraseAllCursorLines(dc);
    m_nCursorBar = n;
    PointAtCursor();
    RefreshCursor(dc);
}

void CHisPic::CycleLastIndicator(BOOL bBack)
{
    CTechPic* L = m_charts.back();
    int i = 0;
    for (int k = 0; k < 25; ++k)
        if (L->m_strIndicator == kIndicatorCycle[k]) i = k;
    i = bBack ? (i + 24) % 25 : (i + 1) % 25;
    L->SetIndicator(kIndicatorCycle[i], FALSE);
    L->SetBarCount();
    L->CalcIndicator(m_nDataFirst, m_nDataEnd);
    RedrawPane(L);
}

int CHisPic::KeyDown(UINT nChar)
{
    CStackChange change(this);
    if (nChar == VK_SPACE) return SpaceCycle();
    const BOOL bCtrl = IsCtrlDown();
    if (bCtrl) {
        if (nChar == 'z' || nChar == 'Z') {
            OnContextCommand(CMD_UNDO);
            return TRUE;
        }
        if (nChar == VK_LEFT || nChar == VK_RIGHT || nChar == VK_HOME || nChar == VK_END || nChar == VK_PRIOR ||
            nChar == VK_NEXT) {
            CtrlScroll(nChar);
            return TRUE;
        }
    } else if (nChar == VK_UP || nChar == VK_DOWN) {
        ZoomKey(nChar == VK_UP);
    } else if (nChar == VK_DELETE) {
        RemoveSelectedTool();
    }
    const BOOL bMoveKey = nChar == VK_LEFT || nChar == VK_RIGHT || nChar == VK_HOME || nChar == VK_END;
    if (m_bCursor) {
        if (nChar == VK_ESCAPE) {
            EndCursorMode();
            // The price-query bar shows the cursor's bar; without a cursor it
            // would keep showing a stale one.
            if (GetQuoteInfoBar().IsShown()) GetQuoteInfoBar().Show(FALSE);
            return TRUE;
        }
        // The pointer took the cross-hair off the chart, so there is no bar
        // to step from: Left and Right bring it back as they start the
        // cursor mode (Left on the bar the read-outs show).
        if ((nChar == VK_LEFT || nChar == VK_RIGHT) && m_nCursorBar < 0) StartCursorKey(nChar);
        else if (bMoveKey) CursorKey(nChar);
    } else if (nChar == VK_LEFT || nChar == VK_RIGHT) {
        StartCursorKey(nChar);
        return TRUE;
    } else if ((nChar == VK_HOME || nChar == VK_END) && !m_charts.empty()) {
        CycleLastIndicator(nChar == VK_HOME);
        return TRUE;
    }
    // Enter goes back to the intraday chart; the view decides the rest.
    if (nChar == VK_RETURN)
        if (CBlockHost* pHost = GetBlockHost()) pHost->RunKeyCommand("05");
    return CBlockBase::KeyDown(nChar);
}

// -- typed codes

int CHisPic::TakeIndicatorCode(const CString& strCode)
{
    const int n = static_cast<int>(m_charts.size());
    const CFormulaList& formulas = GetDataTables().GetFormulas();
    if (n >= 7) {
        if (!formulas.FindFormula(strCode)) return FALSE;
        for (size_t k = 1; k < m_charts.size(); ++k) {
            CTechPic* p = m_charts[k];
            if (p->m_bMainPane || p->m_strIndicator == "VOL") continue;
            p->SetIndicator(strCode, FALSE);
            p->SetBarCount();
            p->CalcIndicator(m_nDataFirst, m_nDataEnd);
            RedrawPane(p);
            return TRUE;
        }
        return FALSE;
    }
    for (CTechPic* p : m_charts)
        if (p->m_strIndicator == strCode) return FALSE;
    if (strCode == "MA" || strCode == "BOLL" || strCode == "EMA") {
        for (CTechPic* p : m_charts) {
            if (!p->m_bMainPane) continue;
            p->SetIndicator(strCode, FALSE);
            p->SetBarCount();
            p->CalcIndicator(m_nDataFirst, m_nDataEnd);
            break;
        }
    } else if (!strCode.IsEmpty()) {
        auto* p = new CTechPic;
        p->m_pHisPic = this;
        p->m_pParentBlock = this;
        p->m_nGridLines = 2;
        p->SetIndicator(strCode, FALSE);
        p->m_nHeightWeight = 200;
        p->SetBarCount();
        p->CalcIndicator(m_nDataFirst, m_nDataEnd);
        if (n <= 1) m_charts.push_back(p);
        else m_charts.insert(m_charts.begin() + (n - 1), p);
        // The count kept in the settings holds the new pane, so the stack
        // comes back with it after the chart is left or the program ends.
        ++m_nChartNum;
    } else {
        return FALSE;
    }
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    RecalcValueRanges();
    RedrawBlock(this);
    return FALSE;
}

int CHisPic::OnKeyCode(CString strCode)
{
    CStackChange change(this);
    if (strCode.GetLength() == 1) {
        static const char kKinds[] = "KBPWS";
        const char* pKind = std::strchr(kKinds, strCode[0]);
        if (m_charts.empty() || !pKind || strCode[0] == '\0') return FALSE;
        const int nKind = static_cast<int>(pKind - kKinds) + 1;
        CTechPic* P = m_charts.front();
        if (!P->m_pIndicator || P->m_pIndicator->m_bOverlay == nKind) return FALSE;
        P->m_pIndicator->m_bOverlay = static_cast<BYTE>(nKind);
        m_nKLineType = nKind;
        RedrawPane(P);
        return TRUE;
    }
    if (strCode == "08") {
        const short nPeriod = static_cast<short>(m_nPeriod >= PERIOD_MIN60 ? PERIOD_DAY : m_nPeriod + 1);
        // The minute list sets the period before the one it wants and steps
        // here: the bars are always read again.
        m_nPeriod = 0;
        SetPeriod(nPeriod);
        return TRUE;
    }
    if (strCode == "09") {
        if (m_charts.empty()) return FALSE;
        m_charts.back()->RequestIndicatorPackage();
        return TRUE;
    }
    if (strCode.GetLength() == 2 && strCode[0] == '9' && strCode[1] >= '1' && strCode[1] <= '9') {
        SetPeriod(static_cast<short>(strCode[1] - '0'));
        return TRUE;
    }
    if (strCode == "ZNZ") {
        m_bChipDist = !m_bChipDist;
        m_bChipText = TRUE;
        if (m_bChipDist) {
            GetAppSession().m_bPlainKLine = FALSE;
            m_bSignalPanel = FALSE;
            if (!(m_bAdjustAll && m_nAdjustMode == 2)) {
                m_bAdjustAll = TRUE;
                m_nAdjustMode = 2;
                if (m_nBarCount > 0) Recalc(m_nDataFirst, m_nDataEnd, FALSE, FALSE);
            }
            CalcChipDistribution(TRUE);
        }
        LayoutPanels();
        return TRUE;
    }
    if (strCode == "CHLK") {
        m_bSignalPanel = !m_bSignalPanel;
        if (m_bSignalPanel) m_bChipDist = FALSE;
        LayoutPanels();
        return TRUE;
    }
    if (strCode == "CQ") {
        m_nAdjustMode = static_cast<signed char>((m_nAdjustMode + 1) % 3);
        if (m_nBarCount > 0) Recalc(m_nDataFirst, m_nDataEnd, TRUE, TRUE);
        return TRUE;
    }
    // A number is a stock code for the view.
    if (std::atoi(strCode.GetString()) > 0) return FALSE;
    return TakeIndicatorCode(strCode);
}
