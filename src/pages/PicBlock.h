// The single-stock page: one stock's main chart (intraday, K-line or flow
// statistics) with its quote panel, the tab bar and the tab panel under it,
// the Level-2 side panel with its button bar, the Level-2 ranking panel and
// the K-line mode's button bars. The page owns and lays out its children,
// forwards the block operations to them, and keeps one standing request of
// its own: 11261, the stock's capital and financial figures.
#pragma once

#include <memory>
#include <vector>

#include "blocks/MenuEx.h"
#include "blocks/StockPages.h"
#include "charts/history/DragLineTracker.h"
#include "charts/history/ReadoutFollower.h"
#include "pages/ButtonBarBlock.h"

class CL2RankBlock;
class CPicTabBlock;

// What the layout depends on.
struct PicLayoutInput
{
    CRect page;
    int nClass = 3;        // the view's size class 1-5
    int CW = 8, LH = 16;   // character width and line height
    int O = 15;            // splitter offset
    BOOL bLevel2 = FALSE;  // Level-2 layout (Shanghai stock, ten-level user)
    int nMode = 0;         // 0 intraday, 1 K-line, 2 flow statistics
    BOOL bMaximized = FALSE;
    BOOL bRankOpen = TRUE;
    BOOL bSidePanel = TRUE;  // a side panel exists
};

// Where each child goes; a child marked hidden keeps its last rectangle.
struct PicLayout
{
    CRect chart;        // given to the main chart
    CRect rcChart;      // m_rcChart
    CRect title;
    CRect paneBar;      // kind 0
    CRect rank;         // m_rcRank
    CRect rankGiven;    // given to the ranking panel (empty: not given)
    CRect sidePanel, sideBar, quote10, quote5;
    CRect tabPanel, tabBar;
    CRect indicatorBar, chartBar, chartBarAux, chartBar2;
    BOOL bRankShown = FALSE, bSideShown = FALSE, bQuote10Shown = FALSE, bQuote5Shown = FALSE;
    BOOL bTabShown = FALSE, bKLineBars = FALSE;
    BOOL bTabBarPlaced = FALSE;
};
PicLayout ComputePicLayout(const PicLayoutInput& in);

class CPicBlock : public CStockPage, public CReadoutFollower
{
public:
    CPicBlock();
    ~CPicBlock() override;

    // The K-line chart drew its read-outs: the chip tab reads its bar.
    void FollowReadout(CHisPic* pChart) override;

    void Init() override;
    // The page's charts are told too: they follow no change of the K-line
    // panes once the page is going.
    void OnRetire() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    int OnKeyCode(CString strCode) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void RButtonDown(CPoint pt) override;
    void RButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void OnTimer() override;
    void SetStockId(long nFullCode) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    CString GetHintText() override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;
    void Char(UINT nChar) override;
    int OnCommand(UINT nID) override;
    int OnUpdateCommand(CCmdUI* pCmdUI) override;
    void ReplayTo(long nTime) override;
    void BeginReplay() override;
    void EndReplay() override;
    void ShowControlBars() override;

    // -- modes, tabs and side panels
    void BuildMainChart();
    void BuildTabPanel();
    void SetTabPanelStock(long nFullCode);
    void CreateTabBar();
    void SetViewTab(int nTab);
    void SetSidePanel(int nNumber);
    void CreateSidePanel();
    void RebuildTabChart();
    BOOL ToggleChartMode(const CString& strCode = CString());
    void OnChartButton(short nCode);
    BOOL StepChartPeriod();
    // Command 32902: the tick detail side panel expanded over the page.
    void ExpandSidePanel();
    // The page's panes and tabs become the ones every page opened next
    // starts with (the page-wide setup).
    void NoteSetup();
    // A page shown again takes the panes and tabs chosen meanwhile.
    void FollowSetup();
    // The intraday chart's layout mode, -1 without one.
    short LowerPane() const;
    // The view takes the page back from its back history: the page keeps its
    // children (tab, side panel, ranking tab and states) instead of Init.
    void ReturnFromHistory();

    // The Level-2 layout is in use (Shanghai stock, ten-level user).
    BOOL IsLevel2Layout() const { return IsShanghai() && m_bLevel2; }
    BOOL IsShanghai() const { return m_nStockId <= 999999; }
    CBlockBase* GetChart() const { return m_pChart.get(); }
    PicLayoutInput LayoutInput() const;

    short m_nPrevTab = 0;
    short m_nRankTab = 0;
    BOOL m_bSideBarClicks = TRUE;
    BOOL m_bDefaultCharts = FALSE;
    // The chart fills the page (K-line or flow-statistics mode, Tab key).
    BOOL m_bMaximized = FALSE;
    CBlockBase* m_pSidePanel = nullptr;
    CL2RankBlock* m_pRankPanel = nullptr;
    CRect m_rcSideRestore;
    CButtonBarBlock* m_pSideBar = nullptr;
    CButtonBarBlock* m_pIndicatorBar = nullptr;
    CButtonBarBlock* m_pChartBar = nullptr;
    CButtonBarBlock* m_pChartBar2 = nullptr;
    CRect m_rcChartBar2;
    CButtonBarBlock m_paneBar;
    CRect m_rcIndicatorBar;
    std::unique_ptr<CBlockBase> m_quote5;
    std::unique_ptr<CBlockBase> m_quote10;
    CRect m_rcChart;
    CRect m_rcTitle;
    CRect m_rcSideBar;
    CRect m_rcChartBar;
    CBlockBase* m_pTabPanel = nullptr;
    CRect m_rcTabPanel;
    CPicTabBlock* m_pTabBar = nullptr;
    CRect m_rcTabBar;
    CRect m_rcRank;
    CRect m_rcSidePanel;
    std::vector<CString> m_sectorNames;
    BOOL m_bLevel2 = FALSE;
    CString m_strKeyCode;
    BOOL m_bChipShown = FALSE;
    BOOL m_bChipPending = FALSE;
    CDragLineTracker m_tracker;
    BOOL m_bFreeUser = FALSE;
    // The side panel is expanded over the page (its normal-state flag clear).
    BOOL m_bSideExpanded = FALSE;
    // The strip the K-line chart leaves the replay bar at its right while
    // the bar shows (empty otherwise): the bar covers none of its axes.
    CRect m_rcReplayStrip;
    // Places the shown replay bar in that strip after a new layout.
    void PlaceReplayBar();
    // The strip the chart leaves the drawing-tool bar at its right while the
    // bar shows (empty otherwise): the bar covers none of its bars, and the
    // bar placed there.
    CRect m_rcToolStrip;
    void PlaceDrawToolBar();
    // The pointer's last move was over the chart: the move that takes it off
    // goes to the chart too.
    BOOL m_bPointerOnChart = FALSE;

private:
    void DeleteChildren();
    // Every part the page holds names it as its holder.
    void AdoptParts();
    void DeleteTabPanel();
    void DeleteSidePanel();
    void RedrawAll();
    void DrawTitle(CDC* pDC);
    void DrawChildrenOnFreshDC(std::initializer_list<CBlockBase*> blocks);
    void RefreshChips(BOOL bDraw);
    BOOL OnStockCode(const CString& strCode);
    BOOL PageStock(BOOL bUp);
    void LeaveExpandedSide();
    void LeaveMaximizedRank();
    CBlockBase* QuotePanel() const;
    // The children a replay reaches, in the order it steps them.
    std::vector<CBlockBase*> ReplayPanes() const;
    // A pane the page builds asks for its live data, or joins the running
    // replay at its moment when it shows figures of the day.
    void StartPane(CBlockBase* pPane);
    BOOL JoinsReplay(const CBlockBase* pPane) const;
    CRect PageRect() const { return m_rect; }
};

// Installs the full page as the one lower code opens for a stock.
void InstallStockPage();
