// The K-line chart's answers to the keys, the mouse and its context menu that
// the charts need to be used at all: the cross-hair, zooming, the border
// drags, the periods, the adjustment modes and the number of sub-charts.
#include <algorithm>

#include "blocks/MenuEx.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DragLineTracker.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

namespace {

enum : UINT {
    ID_CANCEL_CURSOR = 34100,
    ID_PERIOD_FIRST = 34101,
    ID_PERIOD_LAST = 34109,
    ID_ADJUST_NONE = 34111,
    ID_ADJUST_BACK = 34113,
    ID_ADJUST_ALL = 34114,
    ID_CHARTS_FIRST = 34121,
    ID_CHARTS_LAST = 34126,
};

}  // namespace

int CHisPic::KeyDown(UINT nChar)
{
    switch (nChar) {
    case VK_UP: Zoom(TRUE); return TRUE;
    case VK_DOWN: Zoom(FALSE); return TRUE;
    case VK_LEFT:
    case VK_RIGHT: {
        if (m_nBarCount <= 0 || m_nDataEnd <= m_nDataFirst) return TRUE;
        short nBar = m_nCursorBar;
        if (nBar < 0) nBar = static_cast<short>(m_nDataEnd - 1);
        else if (nChar == VK_LEFT) nBar = static_cast<short>(std::max<int>(nBar - 1, m_nDataFirst));
        else nBar = static_cast<short>(std::min<int>(nBar + 1, m_nDataEnd - 1));
        MoveCursor(nBar, m_nCursorY);
        return TRUE;
    }
    case VK_HOME:
        if (m_nDataEnd > m_nDataFirst) MoveCursor(m_nDataFirst, m_nCursorY);
        return TRUE;
    case VK_END:
        if (m_nDataEnd > m_nDataFirst) MoveCursor(static_cast<short>(m_nDataEnd - 1), m_nCursorY);
        return TRUE;
    case VK_ESCAPE:
        if (m_nCursorBar < 0) return FALSE;
        MoveCursor(-1, -1);
        RedrawBlock(this);
        return TRUE;
    case VK_F8:
        SetPeriod(static_cast<short>(m_nPeriod % 9 + 1));
        return TRUE;
    default: return FALSE;
    }
}

int CHisPic::OnKeyCode(CString strCode)
{
    if (strCode == "ZNZ") {
        m_bChipDist = !m_bChipDist;
        m_bChipText = TRUE;
        if (m_bChipDist) {
            m_bSignalPanel = FALSE;
            if (!(m_bAdjustAll && m_nAdjustMode == 2)) {
                m_bAdjustAll = TRUE;
                m_nAdjustMode = 2;
                if (m_nBarCount > 0) Recalc(m_nDataFirst, m_nDataEnd, FALSE, FALSE);
            }
            CalcChipDistribution(TRUE);
        }
    } else if (strCode == "CHLK") {
        m_bSignalPanel = !m_bSignalPanel;
        if (m_bSignalPanel) m_bChipDist = FALSE;
    } else if (strCode == "CQ") {
        m_nAdjustMode = static_cast<signed char>((m_nAdjustMode + 1) % 3);
        if (m_nBarCount > 0) Recalc(m_nDataFirst, m_nDataEnd, TRUE, TRUE);
        return TRUE;
    } else {
        return FALSE;
    }
    // The panel strip narrows the chart area.
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    RecalcValueRanges();
    RedrawBlock(this);
    return TRUE;
}

int CHisPic::MouseWheel(UINT, short zDelta, CPoint)
{
    Zoom(zDelta > 0);
    return TRUE;
}

BOOL CHisPic::BeginBorderDrag(CPoint pt)
{
    for (auto& pLine : m_dragLines) {
        if (pLine->HitTest(pt)) {
            m_nDragLine = pLine->m_nIndex;
            BeginDrag();
            pLine->BeginTrack(pt.x, pt.y);
            return TRUE;
        }
    }
    return FALSE;
}

void CHisPic::ToolButtonDown(CPoint pt, BOOL bRight)
{
    if (m_nToolCmd == 0) return;
    // Tools are drawn in the price pane only; the range band of drawing mode
    // off starts in any sub-chart.
    for (CTechPic* pChart : m_charts) {
        if (pChart->HitTestTitle(pt.x, pt.y) != 1) continue;
        if (bRight) CDrawToolBlock::RButtonDown(pt);
        else CDrawToolBlock::LButtonDown(pt);
        break;
    }
}

void CHisPic::LButtonDown(CPoint pt)
{
    m_ptLastMouse = pt;
    if (BeginBorderDrag(pt)) return;
    ToolButtonDown(pt, FALSE);
}

void CHisPic::RButtonDown(CPoint pt)
{
    if (BeginBorderDrag(pt)) return;
    ToolButtonDown(pt, TRUE);
}

void CHisPic::MouseMove(CPoint pt)
{
    m_ptLastMouse = pt;
    // The price pane shows the history news of an icon under the pointer.
    if (!m_charts.empty()) m_charts[0]->MouseMove(pt);
    if (m_nDragLine >= 0 && m_nDragLine < static_cast<int>(m_dragLines.size())) {
        m_dragLines[static_cast<size_t>(m_nDragLine)]->Track(pt.x, pt.y);
        return;
    }
    if (m_pNewTool || (m_tracker.m_pTool && m_tracker.m_nPart)) {
        CDrawToolBlock::MouseMove(pt);
        return;
    }
    if (m_nToolCmd != 0) {
        for (CTechPic* pChart : m_charts) {
            if (pChart->HitTestTitle(pt.x, pt.y) != 1) continue;
            CDrawToolBlock::MouseMove(pt);
            break;
        }
    }
    if (m_bCursor && m_rcCharts.PtInRect(pt)) {
        const short nBar = std::min<short>(XToIndex(pt.x), static_cast<short>(m_nDataEnd - 1));
        if (nBar != m_nCursorBar || pt.y != m_nCursorY) MoveCursor(nBar, pt.y);
    }
}

BOOL CHisPic::EndBorderDrag()
{
    if (m_nDragLine >= 0 && m_nDragLine < static_cast<int>(m_dragLines.size())) {
        CDragLineTracker& line = *m_dragLines[static_cast<size_t>(m_nDragLine)];
        line.EndTrack();
        const size_t i = static_cast<size_t>(line.m_nIndex);
        m_nDragLine = -1;
        // The border moves between the two panes; the weights stay as loaded.
        if (line.m_nOffset != 0 && i + 1 < m_charts.size()) {
            CTechPic* pUpper = m_charts[i];
            CTechPic* pLower = m_charts[i + 1];
            const int y = std::clamp<int>(pLower->m_rect.top + line.m_nOffset, pUpper->m_rect.top + 20,
                                          pLower->m_rect.bottom - 20);
            pUpper->SetRect(pUpper->m_rect.left, pUpper->m_rect.top, pUpper->m_rect.right, y);
            pLower->SetRect(pLower->m_rect.left, y, pLower->m_rect.right, pLower->m_rect.bottom);
            line.m_nPos = y;
            RecalcValueRanges();
            m_bRedrawPending = 1;
        }
        EndDrag();
        return TRUE;
    }
    return FALSE;
}

void CHisPic::RButtonUp(CPoint pt)
{
    if (EndBorderDrag()) return;
    if (m_nToolCmd != 0) {
        m_bRangeStat = TRUE;
        CDrawToolBlock::RButtonUp(pt);
    }
}

void CHisPic::LButtonUp(CPoint pt)
{
    if (EndBorderDrag()) return;
    if (m_nToolCmd != 0) {
        // The tool host; a plain click comes back here with m_nToolCmd 0.
        m_bRangeStat = FALSE;
        CDrawToolBlock::LButtonUp(pt);
        return;
    }
    if (m_rcCharts.PtInRect(pt) && m_nDataEnd > m_nDataFirst) {
        const short nBar = std::min<short>(XToIndex(pt.x), static_cast<short>(m_nDataEnd - 1));
        MoveCursor(nBar, pt.y);
    }
}

void CHisPic::AppendContextMenu(CMenuEx* pMenu, CPoint pt)
{
    if (!pMenu) return;
    m_nMenuState = -1;
    if (m_bCursor) {
        pMenu->AppendOwnerDrawItem(0, ID_CANCEL_CURSOR, "取消查价");
        pMenu->AppendOwnerDrawItem(MF_SEPARATOR, 0u, CString());
    }
    static const char* const kPeriods[9] = {"日线",     "周线",     "月线",     "季线",    "年线",
                                            "5分钟线", "15分钟线", "30分钟线", "60分钟线"};
    auto* pPeriods = new CMenuEx;
    pPeriods->CreatePopupMenu();
    for (int i = 0; i < 9; ++i)
        pPeriods->AppendOwnerDrawItem(m_nPeriod == i + 1 ? MF_CHECKED : 0, ID_PERIOD_FIRST + i, kPeriods[i]);
    pMenu->AppendOwnerDrawItem(0, pPeriods, "分析周期\tF8");
    auto* pLayouts = new CMenuEx;
    pLayouts->CreatePopupMenu();
    for (int i = 1; i <= 6; ++i) {
        CString str;
        str.Format("%d图组合", i);
        pLayouts->AppendOwnerDrawItem(m_nChartNum == i ? MF_CHECKED : 0, ID_CHARTS_FIRST + i - 1, str);
    }
    pMenu->AppendOwnerDrawItem(0, pLayouts, "画面组合");
    pMenu->AppendOwnerDrawItem(MF_SEPARATOR, 0u, CString());
    pMenu->AppendOwnerDrawItem(m_nAdjustMode == 0 ? MF_CHECKED : 0, ID_ADJUST_NONE, "不复权");
    pMenu->AppendOwnerDrawItem(m_nAdjustMode == 1 ? MF_CHECKED : 0, ID_ADJUST_NONE + 1, "前复权");
    pMenu->AppendOwnerDrawItem(m_nAdjustMode == 2 ? MF_CHECKED : 0, ID_ADJUST_BACK, "后复权");
    pMenu->AppendOwnerDrawItem(0, ID_ADJUST_ALL, m_bAdjustAll ? "显示除权" : "全部除权");
    // The sub-chart under the point offers its formula list.
    for (size_t k = 0; k < m_charts.size(); ++k) {
        if (!m_charts[k]->m_rect.PtInRect(pt)) continue;
        m_charts[k]->AppendContextMenu(pMenu, pt);
        m_nMenuState = static_cast<int>(k);
        break;
    }
    CDrawToolBlock::AppendContextMenu(pMenu, pt);
}

int CHisPic::OnContextCommand(UINT nID)
{
    if (nID >= 34310 && m_nMenuState >= 0 && m_nMenuState < static_cast<int>(m_charts.size()))
        return m_charts[static_cast<size_t>(m_nMenuState)]->OnContextCommand(nID);
    if (nID == ID_CANCEL_CURSOR) {
        if (m_bCursor) KeyDown(VK_ESCAPE);
        return TRUE;
    }
    if (nID >= ID_PERIOD_FIRST && nID <= ID_PERIOD_LAST) {
        SetPeriod(static_cast<short>(nID - 34100));
        return TRUE;
    }
    if (nID >= ID_ADJUST_NONE && nID <= ID_ADJUST_BACK) {
        const int nMode = static_cast<int>(nID - ID_ADJUST_NONE);
        if (nMode != m_nAdjustMode) {
            m_nAdjustMode = static_cast<signed char>(nMode);
            if (m_nBarCount > 0) Recalc(m_nDataFirst, m_nDataEnd, TRUE, TRUE);
        }
        return TRUE;
    }
    if (nID == ID_ADJUST_ALL) {
        m_bAdjustAll = !m_bAdjustAll;
        if (m_nBarCount > 0) Recalc(m_nDataFirst, m_nDataEnd, TRUE, TRUE);
        return TRUE;
    }
    if (nID >= ID_CHARTS_FIRST && nID <= ID_CHARTS_LAST) {
        m_nChartNum = static_cast<int>(nID - 34120);
        LoadSettings(m_bDefaultCharts);
        LayoutSubCharts();
        OnFormulasChanged();
        RedrawBlock(this);
        return FALSE;
    }
    return FALSE;
}
