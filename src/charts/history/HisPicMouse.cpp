// The K-line chart's mouse: border drags between sub-charts, presses handed
// to the drawing-tool host, the cross-hair placed by a click and following
// the pointer in cursor mode, close boxes, the maximize toggle of the title
// row, the minute-period list, and the date and value tips.
#include <algorithm>
#include <cstdlib>

#include "blocks/BlockHost.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DataWindows.h"
#include "charts/history/DragLineTracker.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "net/AppSession.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"


BOOL CHisPic::HitTestSubChartTitle(int x, int y) const
{
    return !m_charts.empty() && m_charts.front()->HitTestTitle(x, y) == 1;
}

BOOL CHisPic::BeginBorderDrag(CPoint pt, BOOL bRight)
{
    const int nButton = bRight ? 2 : 1;
    if (m_nDragLine >= 0 && m_nDragLine < static_cast<int>(m_dragLines.size())) {
        m_nDragButtons |= nButton;
        return TRUE;
    }
    for (size_t i = 0; i < m_dragLines.size(); ++i) {
        if (!m_dragLines[i]->HitTest(pt)) continue;
        m_nDragLine = static_cast<int>(i);
        m_bRightDrag = bRight;
        m_nDragButtons = nButton;
        BeginDrag();
        m_dragLines[i]->BeginTrack(pt.x, pt.y);
        // The drag holds the mouse until its buttons are up: the other
        // button's press opens no menu, and both releases come here.
        if (CBlockHost* pHost = GetBlockHost()) pHost->SetCaptureBlock(this);
        return TRUE;
    }
    return FALSE;
}

void CHisPic::ReleaseDragButton(int nButton)
{
    m_nDragButtons &= ~nButton;
    if (m_nDragButtons != 0) return;
    if (CBlockHost* pHost = GetBlockHost()) pHost->SetCaptureBlock(nullptr);
}

void CHisPic::ToolButtonDown(CPoint pt, BOOL bRight)
{
    if (m_nToolCmd == 0) return;
    // Tools are drawn in the price pane only; the range band of drawing mode
    // off starts in any sub-chart.
    for (size_t i = 0; i < m_charts.size(); ++i) {
        if (i > 0 && m_nToolCmd >= ID_TOOL_SELECT) break;
        if (m_charts[i]->HitTestTitle(pt.x, pt.y) != 1) continue;
        if (bRight) CDrawToolBlock::RButtonDown(pt);
        else CDrawToolBlock::LButtonDown(pt);
    }
}

void CHisPic::LButtonDown(CPoint pt)
{
    if (BeginBorderDrag(pt, FALSE)) return;
    ToolButtonDown(pt, FALSE);
}

void CHisPic::RButtonDown(CPoint pt)
{
    if (BeginBorderDrag(pt, TRUE)) return;
    ToolButtonDown(pt, TRUE);
}

BOOL CHisPic::EndBorderDrag(BOOL bRight)
{
    const int nButton = bRight ? 2 : 1;
    if (m_nDragButtons == 0) return FALSE;
    const BOOL bEnds = bRight == m_bRightDrag && (m_nDragButtons & nButton);
    if (!bEnds) {
        // The other button, pressed during the drag (or still down after
        // it): its release belongs to the drag and does nothing else.
        ReleaseDragButton(nButton);
        return TRUE;
    }
    // The other button still down keeps the mouse until it is up too, so
    // its release is no click of its own.
    const int nOther = bRight ? 1 : 2;
    if (GetKeyState(bRight ? VK_LBUTTON : VK_RBUTTON) < 0) m_nDragButtons |= nOther;
    ReleaseDragButton(nButton);
    const BOOL bLine = m_nDragLine >= 0 && m_nDragLine < static_cast<int>(m_dragLines.size());
    CDragLineTracker* pLine = bLine ? m_dragLines[static_cast<size_t>(m_nDragLine)].get() : nullptr;
    m_nDragLine = -1;
    // A new layout during the drag took its line away; the chart draws
    // again all the same.
    if (pLine) pLine->EndTrack();
    EndDrag();
    if (!pLine) return TRUE;
    CDragLineTracker& line = *pLine;
    const size_t k = static_cast<size_t>(line.m_nIndex);
    // A line below the last sub-chart only ends the drag.
    if (line.m_nOffset == 0 || k + 1 >= m_charts.size()) return TRUE;
    CTechPic* pUpper = m_charts[k];
    CTechPic* pLower = m_charts[k + 1];
    const int y = std::clamp<int>(pLower->m_rect.top + line.m_nOffset, pUpper->m_rect.top + 20,
                                  pLower->m_rect.bottom - 20);
    pUpper->SetRect(pUpper->m_rect.left, pUpper->m_rect.top, pUpper->m_rect.right, y);
    pLower->SetRect(pLower->m_rect.left, y, pLower->m_rect.right, pLower->m_rect.bottom);
    line.m_nPos = y;
    pUpper->CalcValueRange();
    pLower->CalcValueRange();
    CBlockDC dc;
    if (dc) {
        pUpper->Draw(dc, TRUE);
        pLower->Draw(dc, TRUE);
    }
    return TRUE;
}

void CHisPic::ToggleMaximize()
{
    if (!m_pHostPage) return;
    m_pHostPage->m_bMaximized = !m_pHostPage->m_bMaximized;
    m_bMaximized = m_pHostPage->m_bMaximized;
    if (!m_bMaximized) {
        m_bChipDist = FALSE;
        m_bSignalPanel = FALSE;
    }
    const CRect rc = m_pHostPage->m_rect;
    m_pHostPage->SetRect(rc.left, rc.top, rc.right, rc.bottom);
    RedrawBlock(m_pHostPage);
}

void CHisPic::StepCursorTo(short nBar, int y)
{
    CBlockDC dc;
    if (dc) EraseAllCursorLines(dc);
    m_nCursorBar = nBar;
    m_nCursorY = y;
    if (!m_bCursor) {
        m_bCursor = TRUE;
        ShowQuoteInfoBar();
    }
    RefreshCursor(dc);
}

void CHisPic::ClickSubCharts(CPoint pt)
{
    for (CTechPic* pChart : m_charts) {
        const int nPart = pChart->HitTestTitle(pt.x, pt.y);
        if (nPart == 1) {
            const short n = PointedBar(pt.x);
            if (n >= m_nFirstVisible && n < m_nEndVisible && n != m_nCursorBar) StepCursorTo(n, pt.y);
            break;
        }
        if (nPart == 4) ToggleMaximize();
    }
}

void CHisPic::LButtonUp(CPoint pt)
{
    // A drag's release ends it wherever it falls, over a close box too.
    const BOOL bDrag = EndBorderDrag(FALSE);
    for (size_t i = 0; i < m_charts.size() && !bDrag; ++i) {
        if (!m_charts[i]->m_rcCloseBox.PtInRect(pt)) continue;
        if (m_pMenuChart == m_charts[i]) m_pMenuChart = nullptr;
        // The volume pane added for lack of one was never of the count.
        if (!m_charts[i]->m_bAddedVolume && m_nChartNum > 0) --m_nChartNum;
        delete m_charts[i];
        m_charts.erase(m_charts.begin() + static_cast<std::ptrdiff_t>(i));
        SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
        RecalcValueRanges();
        RedrawBlock(this);
        return;
    }
    if (!bDrag) {
        if (m_nToolCmd != 0) {
            // The tool host; a plain click comes back here with m_nToolCmd 0.
            const BOOL bBand = m_pNewTool && m_nToolCmd == TOOL_CMD_OFF;
            m_bRangeStat = FALSE;
            CDrawToolBlock::LButtonUp(pt);
            // With drawing mode off a band no wider than a click is a click
            // on the chart: it places the cursor.
            if (bBand && std::abs(m_rcDragged.right - m_rcDragged.left) <= 10) ClickSubCharts(pt);
        } else {
            ClickSubCharts(pt);
        }
    }
    GetAppSession().m_bPlainKLine = !m_bMaximized && !m_bChipDist;
    // The period strip's minute list.
    if (m_rcMinuteButton.PtInRect(pt) && !m_bMinuteListOpen) {
        m_bMinuteListOpen = TRUE;
        RedrawBlock(this);
    }
    if ((m_bMinuteListOpen && m_rcMinuteList.PtInRect(pt)) || m_rcMinuteButton2.PtInRect(pt)) {
        // The first item's row runs through the button: a click on the
        // button only opens the list.
        for (int k = 0; k < 4 && !m_rcMinuteButton.PtInRect(pt); ++k) {
            if (!m_rcMinuteItems[k].PtInRect(pt)) continue;
            m_bMinuteListOpen = FALSE;
            m_nHotItem = -1;
            // The item's period is the one after the period set here.
            m_nPeriod = static_cast<short>(PERIOD_YEAR + k);
            OnKeyCode("08");
            break;
        }
    } else if (m_bMinuteListOpen) {
        m_bMinuteListOpen = FALSE;
        RedrawBlock(this);
    }
}

void CHisPic::RButtonUp(CPoint pt)
{
    if (EndBorderDrag(TRUE)) return;
    if (m_nToolCmd != 0) {
        m_bRangeStat = TRUE;
        CDrawToolBlock::RButtonUp(pt);
        return;
    }
    BOOL bInside = FALSE;
    for (CTechPic* pChart : m_charts) {
        const int nPart = pChart->HitTestTitle(pt.x, pt.y);
        if (nPart == 1) {
            bInside = TRUE;
            break;
        }
        if (nPart == 4) ToggleMaximize();
    }
    if (!bInside) return;
    const short n = PointedBar(pt.x);
    if (n >= m_nFirstVisible && n < m_nEndVisible && n != m_nCursorBar) StepCursorTo(n, pt.y);
}

short CHisPic::PointedBar(int x)
{
    if (m_nCursorBar >= 0 && x == IndexToX(m_nCursorBar)) return m_nCursorBar;
    return XToIndex(x);
}

BOOL CHisPic::TakePlacedPointer(CPoint pt)
{
    const auto it = std::find(m_pointerPlaced.begin(), m_pointerPlaced.end(), pt);
    if (it == m_pointerPlaced.end()) {
        // The user moves the pointer: what the keys placed came before.
        m_pointerPlaced.clear();
        return FALSE;
    }
    m_pointerPlaced.erase(m_pointerPlaced.begin(), it + 1);
    return TRUE;
}

void CHisPic::ShowAxisTips(CPoint pt)
{
    CBlockHost* pHost = GetBlockHost();
    // A chart of a screen kept in the back history labels nothing.
    if (!pHost || m_bHide || !IsBlockShown(this)) return;
    short n = -1;
    if (m_bCursor) {
        // The cross-hair's labels, on its lines: the pointer may be anywhere
        // (keys move the cross-hair with the pointer off the chart).
        if (m_nCursorBar < 0) {
            HideCursorTips();
            return;
        }
        n = m_nCursorBar;
        pt = CPoint(IndexToX(n), m_nCursorY);
    } else {
        n = XToIndex(pt.x);
    }
    const ChartMetrics m = GetChartMetrics();
    // Only a bar on the screen has its date shown.
    if (m_pAdjBars && m_nBarCount > 0 && n >= FirstDrawnBar() && n < EndDrawnBar()) {
        const long d = m_pAdjBars[n].m_nDate;
        CString str;
        str.Format("%04ld/%02ld/%02ld", d / 10000, d % 10000 / 100, d % 100);
        if (m_nPeriod > PERIOD_YEAR) str.Format("%04ld/%02ld:%02ld", d / 10000, d % 10000 / 100, d % 100);
        const int w = str.GetLength() * m.CW;
        // Centred on the bar, but kept inside the axis: the first and last
        // bars' labels would run off the window's edge.
        const int x = std::clamp(pt.x - w / 2, static_cast<int>(m_rcDateAxis.left),
                                 std::max(static_cast<int>(m_rcDateAxis.left), static_cast<int>(m_rcCharts.right) - w));
        const CRect rc(x, m_rcDateAxis.top, x + w, m_rcDateAxis.bottom);
        pHost->ShowTip(CHART_TIP_TIME, rc, str);
    } else {
        pHost->HideTip(CHART_TIP_TIME);
    }
    CString strValue;
    for (CTechPic* pChart : m_charts) {
        if (pChart->HitTestTitle(pt.x, pt.y) != 1) continue;
        strValue = pChart->FormatValueAtY(pt.y);
        break;
    }
    if (strValue.IsEmpty()) {
        pHost->HideTip(CHART_TIP_VALUE);
        return;
    }
    const int h = m_rcDateAxis.Height();
    const CRect rc(m_rcCharts.right - 1, pt.y - h / 2, m_rect.right, pt.y - h / 2 + h);
    pHost->ShowTip(CHART_TIP_VALUE, rc, strValue);
}

void CHisPic::RefreshAxisTips()
{
    // A new scale or window puts another value under the pointer than its
    // label says; the cross-hair's labels are made again on it.
    if (m_bCursor) ShowAxisTips(m_ptLastMouse);
    else HideCursorTips();
}

void CHisPic::MouseMove(CPoint pt)
{
    CBlockHost* pHost = GetBlockHost();
    // The minute list lights the item under the pointer.
    if (m_bMinuteListOpen && m_rcMinuteList.PtInRect(pt)) {
        int nHot = -2;
        for (int k = 0; k < 4; ++k)
            if (m_rcMinuteItems[k].PtInRect(pt)) nHot = 7 + k;
        if (nHot != m_nHotItem) {
            if (pHost) {
                if (m_nHotItem >= 7) pHost->Invalidate(&m_rcMinuteItems[m_nHotItem - 7]);
                if (nHot >= 7) pHost->Invalidate(&m_rcMinuteItems[nHot - 7]);
            }
            m_nHotItem = nHot;
        }
    } else {
        m_nHotItem = -1;
    }
    // The price pane shows the history news of an icon under the pointer.
    if (!m_charts.empty()) m_charts.front()->MouseMove(pt);
    // The pointer a cursor key put on the cross-hair's bar, wherever that
    // is: the cross-hair stays (a pane narrower than two pixels a bar maps
    // that x to the bar before, and a key's move read late would step back).
    if (TakePlacedPointer(pt)) {
        if (m_rcCharts.PtInRect(pt)) m_ptLastMouse = pt;
        return;
    }
    if (!m_rcCharts.PtInRect(pt)) {
        HideCursorTips();
        CBlockDC dc;
        if (dc) EraseAllCursorLines(dc);
        const short nShown = ReadoutBar();
        m_nCursorBar = -1;
        m_nCursorY = -1;
        // The read-outs go back to the last bar drawn with the lines, as
        // after Esc, rather than keep the bar the pointer left.
        if (ReadoutBar() != nShown) RefreshReadouts(dc, FALSE);
        return;
    }
    m_ptLastMouse = pt;
    MouseMoveOnCharts(pt);
    // The labels once the cross-hair took the move.
    ShowAxisTips(pt);
}

void CHisPic::MouseMoveOnCharts(CPoint pt)
{
    CBlockHost* pHost = GetBlockHost();
    if (m_nDragLine >= 0 && m_nDragLine < static_cast<int>(m_dragLines.size())) {
        m_dragLines[static_cast<size_t>(m_nDragLine)]->Track(pt.x, pt.y);
        return;
    }
    if (m_pNewTool || (m_tracker.m_pTool && m_tracker.m_nPart)) {
        CDrawToolBlock::MouseMove(pt);
        return;
    }
    for (auto& pLine : m_dragLines) {
        if (!pLine->HitTest(pt)) continue;
        if (pHost) pHost->SetMouseCursor(pLine->GetCursor());
        return;
    }
    if (m_nToolCmd != 0) {
        for (size_t i = 0; i < m_charts.size(); ++i) {
            if (i > 0 && m_nToolCmd >= ID_TOOL_SELECT) break;
            if (m_charts[i]->HitTestTitle(pt.x, pt.y) == 1) CDrawToolBlock::MouseMove(pt);
        }
    } else if (pHost) {
        pHost->SetMouseCursor(TOOL_CURSOR_ARROW);
    }
    if (!m_bCursor) return;
    const short n = PointedBar(pt.x);
    if (n < m_nFirstVisible + m_nRightBlank || n >= m_nEndVisible + m_nRightBlank) return;
    if (n == m_nCursorBar && pt.y == m_nCursorY) return;
    CBlockDC dc;
    if (dc) EraseAllCursorLines(dc);
    m_nCursorY = pt.y;
    if (n == m_nCursorBar) {
        if (dc) DrawAllCursorLines(dc);
        // The chip panel's share row names the price of the line moved.
        if (dc && m_bChipDist) DrawChipPanel(dc, TRUE);
        return;
    }
    m_nCursorBar = n;
    if (!dc) return;
    DrawAllCursorLines(dc);
    RefreshReadouts(dc, FALSE);
}

int CHisPic::MouseWheel(UINT, short zDelta, CPoint)
{
    // The wheel zooms as the up and down keys do.
    ZoomKey(zDelta > 0);
    return TRUE;
}
