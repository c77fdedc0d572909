// The K-line chart's context menu and its commands, the main-menu commands
// of the indicators the view routes to it, and the tips of its areas.
#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/MenuEx.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "formula/IndicatorDef.h"
#include "platform/CmdUI.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

namespace {

// Builds the right-click menu of the K-line chart and carries out what is picked from it, and
// serves the indicator commands and area tips. Building the menu stores the pane under the pointer
// in m_pMenuChart, and a later command outside the chart's own ID ranges goes to that pane, so the
// menu must be built before its commands are run. Main-menu commands are turned into typed key
// codes through a table, and a second table tells which of them show a check. What the chart does
// not handle itself falls through to CDrawToolBlock.
enum : UINT {
    ID_CANCEL_CURSOR = 34100,
    ID_PERIOD_FIRST = 34101,
    ID_PERIOD_LAST = 34109,
    ID_ADJUST_NONE = 34111,
    ID_ADJUST_BACK = 34113,
    ID_ADJUST_ALL = 34114,
    ID_CHARTS_FIRST = 34121,
    ID_CHARTS_LAST = 34126,
    ID_TOOLS_FIRST = 34201,
    ID_TOOLS_LAST = 34299,
    ID_END_CURSOR = 32820,
    ID_SIGNAL_PANEL = 32798,
    ID_PELLAN_LINE = 32793,
    ID_PELLAN_TREND = 32794,
    ID_PELLAN_ENERGY = 32795,
    ID_CHIP_FLOW = 32796,
    ID_PELLAN_BAND = 32799,
    ID_PELLAN_LEAD = 32800,
    ID_PELLAN_STRONG = 32811,
    ID_INDICATOR_HELP = 32813,
    ID_VOLCANO = 32833,
};

// The indicator commands of the main menu and the codes they type.
struct CommandCode
{
    UINT nID;
    const char* pszCode;
};
// OnCommand scans this table and hands the code to OnKeyCode, so a menu command takes the same
// path as a typed code.
const CommandCode kCommandCodes[] = {
    {ID_SIGNAL_PANEL, "CHLK"}, {ID_PELLAN_LINE, "H"},     {ID_PELLAN_TREND, "FALL"}, {ID_CHIP_FLOW, "ZNZ"},
    {ID_PELLAN_BAND, "AVX"},   {ID_PELLAN_LEAD, "DPLX"},  {ID_PELLAN_ENERGY, "ME"},  {ID_VOLCANO, "TOP"},
    {ID_PELLAN_STRONG, "CHQS"}, {ID_INDICATOR_HELP, "09"},
};

// Commands checked while the last sub-chart shows their indicator.
const CommandCode kLastChartChecks[] = {
    {ID_PELLAN_BAND, "AVX"}, {ID_PELLAN_LEAD, "DPLX"}, {ID_PELLAN_ENERGY, "ME"},
    {ID_PELLAN_STRONG, "CHQS"}, {ID_PELLAN_TREND, "FALL"}, {ID_VOLCANO, "TOP"},
};

// The order is tied to the command IDs and period numbers: entry 7, "30分钟线", gets ID 34108, which
// OnContextCommand turns into period 8.
const char* const kPeriodItems[9] = {"日线",     "周线",     "月线",     "季线",    "年线",
                                     "5分钟线", "15分钟线", "30分钟线", "60分钟线"};

// Sector indexes carry no chip distribution.
BOOL IsSectorIndexCode(int nFullCode)
{
    // Drops the digits above the lower six, so 1991234 is tested as 991234 and counts as a sector
    // index.
    const int nCode = nFullCode % 1000000;
    return nCode >= 991000 && nCode <= 993999;
}

}  // namespace

// With fewer than two panes the result is empty, so a chart with the price pane alone checks none
// of the kLastChartChecks commands.
CString CHisPic::GetLastChartIndicator() const
{
    return m_charts.size() < 2 ? CString() : m_charts.back()->m_strIndicator;
}

void CHisPic::AppendContextMenu(CMenuEx* pMenu, CPoint pt)
{
    if (!pMenu) return;
    if (m_bCursor) {
        pMenu->AppendOwnerDrawItem(0, ID_CANCEL_CURSOR, "取消查价");
        pMenu->AppendOwnerDrawItem(MF_SEPARATOR, 0u, CString());
    }
    // The current period and mode are not marked: the chart shows them.
    auto* pPeriods = new CMenuEx;
    if (pPeriods->CreatePopupMenu()) {
        for (int i = 0; i < 9; ++i) pPeriods->AppendOwnerDrawItem(0, ID_PERIOD_FIRST + i, kPeriodItems[i]);
        // From here the submenu is left to pMenu; only one whose creation failed is deleted here.
        pMenu->AppendOwnerDrawItem(0, pPeriods, "分析周期\tF8");
    } else {
        delete pPeriods;
    }
    auto* pLayouts = new CMenuEx;
    if (pLayouts->CreatePopupMenu()) {
        for (int i = 1; i <= 6; ++i) {
            CString str;
            str.Format("%d图组合", i);
            pLayouts->AppendOwnerDrawItem(0, ID_CHARTS_FIRST + i - 1, str);
        }
        pMenu->AppendOwnerDrawItem(0, pLayouts, "画面组合");
    } else {
        delete pLayouts;
    }
    // Cleared first, so that a menu opened outside the panes does not send its commands to the
    // pane of an earlier menu. The pointer does not own the pane, and LButtonUp clears it when
    // that pane is closed.
    m_pMenuChart = nullptr;
    for (CTechPic* pChart : m_charts) {
        if (!pChart->m_rect.PtInRect(pt)) continue;
        m_pMenuChart = pChart;
        pChart->AppendContextMenu(pMenu, pt);
        break;
    }
    pMenu->AppendOwnerDrawItem(MF_SEPARATOR, 0u, CString());
    pMenu->AppendOwnerDrawItem(0, ID_ADJUST_NONE, "不复权");
    pMenu->AppendOwnerDrawItem(0, ID_ADJUST_NONE + 1, "前复权");
    pMenu->AppendOwnerDrawItem(0, ID_ADJUST_BACK, "后复权");
    // The text names the state a click leads to, not the present one.
    pMenu->AppendOwnerDrawItem(0, ID_ADJUST_ALL, m_bAdjustAll ? "显示除权" : "全部除权");
    CDrawToolBlock::AppendContextMenu(pMenu, pt);
}

int CHisPic::OnContextCommand(UINT nID)
{
    CStackChange change(this);
    if (nID >= ID_PERIOD_FIRST && nID <= ID_PERIOD_LAST) {
        // 34101 to 34109 become periods 1 to 9.
        SetPeriod(static_cast<short>(nID - 34100));
        return TRUE;
    }
    if (nID == ID_CANCEL_CURSOR) {
        // Takes the Esc key's path, so that the menu and the key leave the cursor mode alike.
        if (m_bCursor) KeyDown(VK_ESCAPE);
        return TRUE;
    }
    if (nID >= ID_ADJUST_NONE && nID <= ID_ADJUST_BACK) {
        // Gives 0 for unadjusted, 1 for forward and 2 for backward adjustment, the values
        // GetTipLines also reads.
        const int nMode = static_cast<int>(nID - ID_ADJUST_NONE);
        if (nMode != m_nAdjustMode) SetAdjustMode(nMode);
        return TRUE;
    }
    if (nID == ID_ADJUST_ALL) {
        m_bAdjustAll = !m_bAdjustAll;
        // Without bars only the flag changes.
        if (m_nBarCount > 0) Recalc(m_nDataFirst, m_nDataEnd, TRUE, TRUE);
        return TRUE;
    }
    if (nID >= ID_CHARTS_FIRST && nID <= ID_CHARTS_LAST) {
        // 34123 gives three panes, matching the menu's ID_CHARTS_FIRST + i - 1 for i = 3.
        m_nChartNum = static_cast<int>(nID - 34120);
        RebuildPanes();
        return FALSE;
    }
    if (nID >= ID_TOOLS_FIRST && nID <= ID_TOOLS_LAST) return CDrawToolBlock::OnContextCommand(nID);
    // No pane was under the pointer when the menu was built, so no one is left to take the
    // command.
    if (!m_pMenuChart) return FALSE;
    ResetSpaceCycle(m_pMenuChart);
    return m_pMenuChart->OnContextCommand(nID);
}

// Runs before the pane takes its new formula, from both the menu and ChooseIndicatorOn. The pane
// is used unchecked, so callers must rule out null first.
void CHisPic::ResetSpaceCycle(CTechPic* pPane)
{
    // A formula chosen by hand becomes the own set-up the Space cycle saves.
    m_nOwnKind = 1;
    m_nSpaceState = 0;
    m_bOwnIsOverlay = FALSE;
    m_bFirstSpace = TRUE;
    pPane->m_bLinesHidden = FALSE;
}

BOOL CHisPic::ChooseIndicatorOn(CTechPic* pPane, const CString& strName)
{
    CStackChange change(this);
    // The pointer is only compared with the panes held before anything reads through it, so a pane
    // already closed is refused rather than used.
    if (!pPane || std::find(m_charts.begin(), m_charts.end(), pPane) == m_charts.end()) return FALSE;
    m_pMenuChart = pPane;
    ResetSpaceCycle(pPane);
    return pPane->ChooseFormula(strName);
}

int CHisPic::OnCommand(UINT nID)
{
    CStackChange change(this);
    for (const CommandCode& c : kCommandCodes) {
        if (c.nID != nID) continue;
        OnKeyCode(c.pszCode);
        return TRUE;
    }
    if (nID == ID_END_CURSOR) EndCursorMode();
    // ID_END_CURSOR also comes through here, so the tool host's answer is returned for it too.
    return CDrawToolBlock::OnCommand(nID);
}

int CHisPic::OnUpdateCommand(CCmdUI* pCmdUI)
{
    if (!pCmdUI) return FALSE;
    switch (pCmdUI->m_nID) {
    case ID_SIGNAL_PANEL: pCmdUI->SetCheck(m_bSignalPanel ? 1 : 0); return TRUE;
    case ID_INDICATOR_HELP: return TRUE;
    case ID_PELLAN_LINE: pCmdUI->SetCheck(m_nKLineType == KIND_COLOUR_K ? 1 : 0); return TRUE;
    case ID_CHIP_FLOW:
        if (IsSectorIndexCode(m_nStockId)) {
            pCmdUI->Enable(FALSE);
            return FALSE;
        }
        pCmdUI->SetCheck(m_bChipDist ? 1 : 0);
        return TRUE;
    default: break;
    }
    for (const CommandCode& c : kLastChartChecks) {
        if (c.nID != pCmdUI->m_nID) continue;
        // Compares the pane's indicator name with the typed code, so both must be spelled the same
        // for the check to appear.
        pCmdUI->SetCheck(GetLastChartIndicator() == c.pszCode ? 1 : 0);
        return TRUE;
    }
    // The pane may set the item's state, but its result is dropped and the tool host's is
    // returned.
    if (m_pMenuChart) m_pMenuChart->OnUpdateCommand(pCmdUI);
    return CDrawToolBlock::OnUpdateCommand(pCmdUI);
}

int CHisPic::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    if (!pLines) return FALSE;
    const CPoint pt(x, y);
    if (m_rcDateAxis.PtInRect(pt) && x < m_rcCharts.left) {
        pLines->push_back(GetPeriodName(m_nPeriod));
        pLines->push_back(m_nAdjustMode == 1 ? "前复权" : (m_nAdjustMode == 2 ? "后复权" : "除权"));
        return TRUE;
    }
    if (m_bSignalPanel) {
        const CRect& R = m_rcCharts;
        const int y0 = R.top + GetChartMetrics().nTitleH + 2;
        // The two boxes stand right of the panes, in the strip LayoutAreas frees for the panel.
        // Each is 65 pixels high and the second starts 70 lower: with y0 = 30 they cover 30 to 94
        // and 100 to 164, and the gap between gives no panel tip.
        if (CRect(R.right + 1, y0, R.right + 76, y0 + 65).PtInRect(pt)) {
            pLines->push_back("大盘");
            pLines->push_back(m_strIndexSignal);
            return TRUE;
        }
        if (CRect(R.right + 1, y0 + 70, R.right + 76, y0 + 135).PtInRect(pt)) {
            pLines->push_back("个股");
            pLines->push_back(m_strStockSignal);
            return TRUE;
        }
    }
    // The first pane hit settles the answer, even if it has no lines to give; the tools are asked
    // only when no pane is hit.
    for (CTechPic* pChart : m_charts)
        if (pChart->HitTestTitle(x, y) != 0) return pChart->GetTipLines(x, y, pLines);
    return CDrawToolBlock::GetTipLines(x, y, pLines);
}
