// The single-stock page's switchable places: the main chart by chart mode,
// the tab panel by tab, the side panel by the kind-1 bar, and the chart
// functions of the K-line mode's bars.
#include "pages/PicBlock.h"

#include <algorithm>

#include "level2/ChipBlocks.h"

#include "blocks/BlockHost.h"
#include "blocks/FlowStatBlock.h"
#include "charts/history/HisPic.h"
#include "charts/history/HisPicChart.h"
#include "charts/history/HistoryNews.h"
#include "charts/history/TechPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "formula/IndicatorDef.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "level2/BigTradeListBlock.h"
#include "level2/L2RankBlock.h"
#include "level2/OrderSizeBlock.h"
#include "level2/PriceTableBlock.h"
#include "level2/tick/AlertBlocks.h"
#include "level2/tick/InOutVolBlock.h"
#include "level2/tick/SBarBlock2.h"
#include "news/F10BaseBlock.h"
#include "pages/PageHost.h"
#include "pages/PicPanes.h"
#include "pages/PicTabBlock.h"
#include "platform/Wnd.h"

namespace {

// The small intraday chart of the tab panel: framed, without the right axis
// and the time axis, with the name cell.
CMinuteChartBlock* NewSmallIntraday(long nFullCode)
{
    auto* pChart = nFullCode >= 0 ? new CMinuteChartBlock(static_cast<int>(nFullCode)) : new CMinuteChartBlock;
    pChart->m_bFrame = 1;
    pChart->m_bRightAxis = 0;
    pChart->m_bTimeAxis = 0;
    auto pCell = std::make_unique<CQuoteCell>();
    pCell->m_nFieldId = -1;
    pChart->m_quoteCells.push_back(std::move(pCell));
    return pChart;
}

BOOL IsFundStock(long nFullCode)
{
    CGoods* pStock = GetDataTables().FindStock(static_cast<int>(nFullCode));
    return pStock && pStock->IsFund();
}

}  // namespace

void CPicBlock::BuildMainChart()
{
    CBlockBase* pChart = nullptr;
    CBlockHost* pHost = GetBlockHost();
    if (m_nChartMode == 0) {
        auto* p = new CMinuteChartBlock;
        p->SetShowNewsIcons(TRUE);
        // The pane of the sub-chart button lit on the bar (大单流向 after
        // F5, F5), asked for with the chart's data.
        p->m_nLayoutMode = m_paneBar.LitSubChartLayout();
        // 分时DDX is a Shanghai pane: another market's page shows the trend.
        if (p->m_nLayoutMode == 11 && !IsShanghai()) p->m_nLayoutMode = 0;
        // A chart built while the replay bar shows (日线 and back) leaves
        // the bar its strip, as the chart that opened it did.
        p->m_bReplayBarRoom = pHost && pHost->IsReplayBarVisible();
        pChart = p;
    } else if (m_nChartMode == 1) {
        auto* p = new CHisPic;
        p->m_pHostPage = this;
        p->m_pReadoutFollower = this;
        p->m_bDefaultCharts = m_bDefaultCharts;
        // The period the user last chose on a page's K-line chart, whichever
        // way this chart came (a typed code, F5, Page Up/Down into the other
        // market, a radar row).
        p->m_nPeriod = GetPicPageSetup().m_nPeriod;
        p->SetStockId(m_nStockId);
        pChart = p;
    } else {
        pChart = new CFlowStatBlock;
    }
    if (auto* pTools = dynamic_cast<CDrawToolBlock*>(pChart); pTools && pHost && pHost->IsDrawToolBarVisible())
        pTools->m_nToolCmd = ID_TOOL_SELECT;
    m_pChart.reset(pChart);
    pChart->m_pParentBlock = this;
    pChart->SetStockId(m_nStockId);
    pChart->Init();
    // Codes typed while the K-line chart shows open their pages on it too.
    if (pHost) pHost->SetHisMode(m_nChartMode == 1);
    if (m_nChartMode == 0) m_bDefaultCharts = FALSE;
}

void CPicBlock::BuildTabPanel()
{
    m_bDataArrived = TRUE;
    auto* pHis = dynamic_cast<CHisPic*>(m_pChart.get());
    if (m_nChartMode == 1 && pHis) {
        pHis->m_bChipDist = FALSE;
        if (m_nPrevTab == 7 && m_nTab != 7) {
            KeyDown(VK_UP);
            KeyDown(VK_DOWN);
        }
    }
    CBlockBase* pPanel = nullptr;
    switch (m_nTab) {
    case 0: {
        auto* p = new CInOutVolBlock;
        p->m_bRawVolume = m_nChartMode == 1 ? (!IsShanghai() || IsFundStock(m_nStockId)) : !IsShanghai();
        pPanel = p;
        break;
    }
    case 1:
        if (m_nChartMode == 0) pPanel = new CHisPicChart(m_nStockId);
        else pPanel = NewSmallIntraday(-1);
        break;
    case 2:
    case 5:
    case 6:
    case 7:
        pPanel = NewSmallIntraday(-1);
        break;
    case 3:
        pPanel = new CF10BaseBlock;
        break;
    case 4:
        if (m_nChartMode != 1 || !pHis) break;
        {
            CBlockBase* pCost = CreatePicPane(PIC_PANE_COST_DIST, m_nStockId);
            pPanel = pCost;
            pHis->m_bChipDist = FALSE;
            pHis->m_bChipForce = FALSE;
            pHis->m_bCursor = TRUE;
            m_bSideBarClicks = FALSE;
            // The bar shows the newest bar until the cursor is moved onto one,
            // placed over the chart's oldest bars as the cursor mode opens it.
            pHis->ShowQuoteInfoBar();
            if (CPageHost* pPages = GetPageHost()) pPages->ShowPriceQueryBar();
            POINT pt{};
            if (GetCursorPos(&pt)) SetCursorPos(pt.x - pt.x / 3, pt.y - pt.y / 2);
            m_bChipPending = TRUE;
            m_pTabPanel = pPanel;  // SetSidePanel reads the rectangles only
            SetSidePanel(4);
        }
        break;
    default:
        break;
    }
    if (m_nChartMode == 1 && m_nTab != 4) m_bSideBarClicks = TRUE;
    m_pTabPanel = pPanel;
    if (m_pTabPanel) {
        m_pTabPanel->m_bAltFonts = m_bMaximized;
        m_pTabPanel->Init();
    }
}

void CPicBlock::SetTabPanelStock(long nFullCode)
{
    if (!m_pTabPanel) return;
    long nCode = nFullCode;
    if (m_nTab == 2) nCode = nFullCode <= 999999 ? 1 : 1399001;
    m_pTabPanel->SetStockId(nCode);
    m_pTabPanel->SetRect(m_rcTabPanel.left, m_rcTabPanel.top, m_rcTabPanel.right, m_rcTabPanel.bottom);
}

void CPicBlock::CreateTabBar()
{
    m_pTabBar = new CPicTabBlock;
    m_pTabBar->Init();
    m_pTabBar->SetCurTab(m_nTab);
}

void CPicBlock::DeleteTabPanel()
{
    if (!m_pTabPanel) return;
    m_pTabPanel->RemoveData();
    RetireChild(m_pTabPanel);
}

void CPicBlock::DeleteSidePanel()
{
    if (!m_pSidePanel) return;
    m_pSidePanel->RemoveData();
    RetireChild(m_pSidePanel);
}

BOOL CPicBlock::JoinsReplay(const CBlockBase* pPane) const
{
    // The K-line charts, the chips and the company figures are not of the
    // replayed moment: they stay live.
    if (pPane == m_pChart.get()) return m_nChartMode == 0;
    if (pPane == m_pTabPanel)
        return dynamic_cast<const CInOutVolBlock*>(pPane) || dynamic_cast<const CMinuteChartBlock*>(pPane);
    if (pPane == m_pSidePanel) return !m_bChipShown;
    return pPane != nullptr;
}

void CPicBlock::StartPane(CBlockBase* pPane)
{
    if (!pPane) return;
    if (!pPane->m_pParentBlock) pPane->m_pParentBlock = this;
    if (!m_bReplay || !JoinsReplay(pPane)) {
        pPane->AddData();
        return;
    }
    pPane->BeginReplay();
    if (m_nReplayTime > 0) pPane->ReplayTo(m_nReplayTime);
}

void CPicBlock::SetViewTab(int nTab)
{
    if (m_bMaximized) return;
    DeleteTabPanel();
    m_nPrevTab = m_nTab;
    if (m_nPrevTab == 4 && nTab != 4) {
        m_bChipShown = FALSE;
        SetSidePanel(m_nSidePanel);
    }
    m_nTab = static_cast<short>(nTab);
    if (m_pTabBar) m_pTabBar->SetCurTab(nTab);
    BuildTabPanel();
    SetTabPanelStock(m_nStockId);
    if (m_pTabPanel) {
        m_pTabPanel->SetRect(m_rcTabPanel.left, m_rcTabPanel.top, m_rcTabPanel.right, m_rcTabPanel.bottom);
        StartPane(m_pTabPanel);
        if (m_pTabBar) m_pTabBar->SetFiveTabs(m_nChartMode != 0);
        DrawChildrenOnFreshDC({m_pTabPanel, m_pTabBar});
    }
    NoteSetup();
    if (CBlockHost* pHost = GetBlockHost()) {
        const CRect rc(m_rcSidePanel.left, m_rcSidePanel.top, m_rcSidePanel.right, m_rcSideBar.bottom);
        pHost->Invalidate(&rc);
    }
}

void CPicBlock::FollowSetup()
{
    const PicPageSetup setup = GetPicPageSetup();
    if (m_nTab >= 0 && m_nTab <= 3 && setup.m_nTab != m_nTab && !m_bMaximized) {
        DeleteTabPanel();
        m_nTab = setup.m_nTab;
        if (m_pTabBar) m_pTabBar->SetCurTab(m_nTab);
        BuildTabPanel();
        SetTabPanelStock(m_nStockId);
    }
    if (IsLevel2Layout() && !m_bChipShown && !m_bSideExpanded && setup.m_nSidePanel != m_nSidePanel) {
        DeleteSidePanel();
        m_nSidePanel = setup.m_nSidePanel;
        if (m_pSideBar) m_pSideBar->LightButton(m_nSidePanel);
        CreateSidePanel();
        if (m_pSidePanel) m_pSidePanel->Init();
    }
    auto* pMinute = m_nChartMode == 0 ? dynamic_cast<CMinuteChartBlock*>(m_pChart.get()) : nullptr;
    if (IsLevel2Layout() && pMinute && setup.m_nLowerPane >= 0 && setup.m_nLowerPane != pMinute->m_nLayoutMode) {
        m_paneBar.LightSubChartLayout(setup.m_nLowerPane);
        RetireChild(m_pChart);
        BuildMainChart();
    }
    // The K-line chart takes the period chosen meanwhile.
    if (auto* pHis = m_nChartMode == 1 ? dynamic_cast<CHisPic*>(m_pChart.get()) : nullptr)
        pHis->SetPeriod(setup.m_nPeriod);
    // The ranking panel asks for the tab's rows as the page is shown.
    if (m_pRankPanel && setup.m_nRankTab != m_pRankPanel->m_nCurTab) m_pRankPanel->ShowTab(setup.m_nRankTab);
    AdoptParts();
}

short CPicBlock::LowerPane() const
{
    auto* pMinute = m_nChartMode == 0 ? dynamic_cast<const CMinuteChartBlock*>(m_pChart.get()) : nullptr;
    return pMinute ? pMinute->m_nLayoutMode : -1;
}

void CPicBlock::NoteSetup()
{
    PicPageSetup& setup = GetPicPageSetup();
    // The tabs that every mode has; the chips and the creators' own tabs
    // last only as long as their page.
    if (m_nTab >= 0 && m_nTab <= 3) setup.m_nTab = m_nTab;
    // The ranking panel's tabs that show anything; the blank one after them
    // (reached by the key that walks the tabs) is no choice.
    if (m_pRankPanel && m_pRankPanel->m_nCurTab >= 0 && m_pRankPanel->m_nCurTab <= L2_TAB_STATS)
        setup.m_nRankTab = static_cast<short>(m_pRankPanel->m_nCurTab);
    // The side panel and the lower pane are chosen on the Level-2 layout,
    // which shows their bars; another page leaves them as chosen there.
    if (!IsLevel2Layout()) return;
    if (m_nSidePanel >= 0 && m_nSidePanel <= 4) setup.m_nSidePanel = m_nSidePanel;
    auto* pMinute = m_nChartMode == 0 ? dynamic_cast<CMinuteChartBlock*>(m_pChart.get()) : nullptr;
    if (!pMinute) return;
    const short nLayout = pMinute->m_nLayoutMode;
    // The trend pane shown from the start is no choice yet.
    if (nLayout == m_paneBar.LitSubChartLayout() && nLayout == 0 && setup.m_nLowerPane < 0) return;
    // The chart's menu and keys switch the pane too: the bar lights it, and
    // the chart built after a switch of mode shows it again.
    if (nLayout != m_paneBar.LitSubChartLayout()) {
        m_paneBar.LightSubChartLayout(nLayout);
        if (CBlockHost* pHost = GetBlockHost(); pHost && !m_paneBar.m_rect.IsRectEmpty()) pHost->Invalidate(&m_paneBar.m_rect);
    }
    setup.m_nLowerPane = nLayout;
}

void CPicBlock::CreateSidePanel()
{
    switch (m_nSidePanel) {
    case 0: m_pSidePanel = new CSBarBlock2(m_nStockId); break;
    case 1: {
        auto* p = new CPriceBarBlock(m_nStockId);
        p->SetStockId(m_nStockId);
        m_pSidePanel = p;
        break;
    }
    case 2: m_pSidePanel = new COrderSizeBlock(m_nStockId); break;
    case 3: m_pSidePanel = new CBigTradeListBlock(m_nStockId); break;
    case 4:
        // The market's alerts; a replay shows those of the page's stock's
        // moment.
        m_pSidePanel = new CBigOrderAlertBlock;
        m_pSidePanel->SetStockId(m_nStockId);
        break;
    default: m_pSidePanel = nullptr; break;
    }
}

void CPicBlock::SetSidePanel(int nNumber)
{
    auto* pHis = dynamic_cast<CHisPic*>(m_pChart.get());
    if (nNumber == 4 && m_bChipPending) {
        m_bChipPending = FALSE;
        m_bChipShown = TRUE;
        DeleteSidePanel();
        m_pSidePanel = CreatePicPane(PIC_PANE_CHIP_STAT, m_nStockId);
        AdoptParts();
        RefreshChips(FALSE);
        CRect rc = m_rcSidePanel;
        rc.bottom = m_rcSideBar.bottom;
        m_pSidePanel->SetRect(rc.left, rc.top, rc.right, rc.bottom);
        DrawChildrenOnFreshDC({m_pSidePanel});
        (void)pHis;
        return;
    }
    DeleteSidePanel();
    m_nSidePanel = static_cast<short>(nNumber);
    if (m_pSideBar) m_pSideBar->LightButton(nNumber);
    NoteSetup();
    CreateSidePanel();
    if (!m_pSidePanel) return;
    m_pSidePanel->Init();
    m_pSidePanel->SetRect(m_rcSidePanel.left, m_rcSidePanel.top, m_rcSidePanel.right, m_rcSidePanel.bottom);
    StartPane(m_pSidePanel);
    DrawChildrenOnFreshDC({m_pSidePanel, m_pTabBar});
}

void CPicBlock::FollowReadout(CHisPic* pChart)
{
    if (pChart != m_pChart.get() || m_nChartMode != 1) return;
    // The chart draws its read-outs after every change of its period (a key,
    // a code, its menu, a button): the pages opened next take that period.
    if (pChart->m_nPeriod >= PERIOD_DAY && pChart->m_nPeriod <= PERIOD_MIN60)
        GetPicPageSetup().m_nPeriod = pChart->m_nPeriod;
    if (m_nTab != 4 || !m_bChipShown) return;
    // Drawn again only when the figures changed: the page's own drawing
    // draws the chart, then the chip blocks.
    if (pChart->CalcChipDistribution(FALSE)) RefreshChips(TRUE);
}

// The chip statistics (side panel) and the cost distribution (tab panel)
// follow the K-line chart's chip distribution at the cursor.
void CPicBlock::RefreshChips(BOOL bDraw)
{
    auto* pHis = dynamic_cast<CHisPic*>(m_pChart.get());
    if (!pHis) return;
    pHis->CalcChipDistribution(FALSE);
    // The chip blocks show the chart's levels and figures.
    if (auto* pStat = dynamic_cast<CChipStatBlock*>(m_pSidePanel)) {
        pStat->m_nLevels = static_cast<int>(std::min<size_t>(pHis->m_chips.size(), 500));
        pStat->SetChipData(pHis->m_chips.data());
    }
    if (auto* pCost = dynamic_cast<CCostDistBlock*>(m_pTabPanel)) pCost->SetSource(&pHis->m_chipStats);
    if (bDraw) DrawChildrenOnFreshDC({m_pSidePanel, m_pTabPanel});
}

void CPicBlock::RebuildTabChart()
{
    DeleteTabPanel();
    if (m_nChartMode == 0) m_pTabPanel = new CHisPicChart(m_nStockId);
    else m_pTabPanel = NewSmallIntraday(m_nStockId);
    m_pTabPanel->Init();
    m_pTabPanel->SetRect(m_rcTabPanel.left, m_rcTabPanel.top, m_rcTabPanel.right, m_rcTabPanel.bottom);
    StartPane(m_pTabPanel);
    DrawChildrenOnFreshDC({m_pTabPanel, m_pTabBar});
}

BOOL CPicBlock::ToggleChartMode(const CString&)
{
    PicPageFlags& flags = GetPicPageFlags();
    if (IsShanghai() && m_bLevel2) {
        if (m_quote5) m_quote5->RemoveData();
    } else if (!m_bLevel2) {
        if (m_pSidePanel) DeleteSidePanel();
        if (m_pRankPanel) {
            m_pRankPanel->RemoveData();
            RetireChild(m_pRankPanel);
        }
        if (m_quote10) m_quote10->RemoveData();
    }
    if (m_pChart) {
        m_pChart->RemoveData();
        // Enter on the chart comes here from the chart's own KeyDown.
        RetireChild(m_pChart);
    }
    if (m_nTab == 0) DeleteTabPanel();
    if (m_nTab == 4) {
        DeleteTabPanel();
        m_nTab = 0;
        m_bSideBarClicks = FALSE;
        m_bChipShown = FALSE;
        if (m_pTabBar) m_pTabBar->SetCurTab(0);
    }
    if (m_nChartMode == 0) {
        m_nChartMode = 1;
        m_bSideExpanded = FALSE;
        flags.m_bNormalLayout = TRUE;
        if (m_pSidePanel) m_pSidePanel->RemoveData();
        flags.m_bRankMaximized = FALSE;
        if (m_pRankPanel) m_pRankPanel->RemoveData();
    } else {
        m_nChartMode = 0;
        StartPane(m_pRankPanel);
    }
    if (m_nTab == 1) RebuildTabChart();
    // Tab 5 of a creator (the code "76") lasts until the first mode switch.
    if (m_nChartMode == 0 && m_nTab == 5) m_nTab = 0;
    BuildMainChart();
    if (m_nSidePanel < 0) m_nSidePanel = 0;
    if (IsLevel2Layout()) SetSidePanel(m_nSidePanel);
    if (m_nChartMode == 0) {
        if (IsShanghai()) {
            if (m_quote10) m_quote10->SetStockId(m_nStockId), StartPane(m_quote10.get());
            if (m_pSidePanel) m_pSidePanel->SetStockId(m_nStockId), StartPane(m_pSidePanel);
        } else if (m_quote5) {
            m_quote5->SetStockId(m_nStockId), StartPane(m_quote5.get());
        }
    } else if (IsShanghai() && m_pSidePanel) {
        m_pSidePanel->SetStockId(m_nStockId), StartPane(m_pSidePanel);
    }
    if (m_pChart) m_pChart->SetStockId(m_nStockId), StartPane(m_pChart.get());
    if (m_nTab == 0) {
        BuildTabPanel();
        SetTabPanelStock(m_nStockId);
        StartPane(m_pTabPanel);
    }
    SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    CBlockHost* pHost = GetBlockHost();
    // A replay goes on through the switch: its bar moves to the strip the
    // new chart leaves it.
    if (pHost && pHost->IsReplayBarVisible()) ShowControlBars();
    if (pHost) pHost->Invalidate(nullptr);
    RedrawAll();
    return TRUE;
}

void CPicBlock::OnChartButton(short nCode)
{
    auto* pHis = dynamic_cast<CHisPic*>(m_pChart.get());
    if (!pHis) return;
    CBlockHost* pHost = GetBlockHost();
    auto invalidateChart = [&] {
        if (pHost) pHost->Invalidate(&m_rcChart);
    };
    // The buttons name their indicators: a position in the formula menu
    // would pick whatever the user's formula list holds at that place.
    static const char* const kIndicators[5] = {"SMX", "NDB", "XDT", "DDX", "DDY"};
    enum : UINT { ID_TWO_CHARTS = 34122 };
    switch (nCode) {
    case 0:
        if (!pHis->m_charts.empty() && pHis->m_charts[0]) {
            CTechPic* pPrice = pHis->m_charts[0];
            // The flag makes the next drawing give the new copy the life-line
            // kind and the title "生命线".
            pPrice->m_bLifeLine = TRUE;
            pHis->ChooseIndicatorOn(pPrice, kIndicators[0]);
        }
        invalidateChart();
        GetHistoryNews().m_bSignalArrows = FALSE;
        break;
    case 1:
    case 2:
    case 3:
    case 4:
        if (pHis->m_nChartNum == 1) {
            pHis->m_nChartNum = 2;
            auto* pPic = new CTechPic;
            pPic->m_pHisPic = pHis;
            pPic->m_pParentBlock = pHis;
            pPic->m_bMainPane = TRUE;
            pPic->m_nGridLines = 5;
            pPic->SetIndicator(kIndicators[nCode], FALSE);
            pPic->m_nHeightWeight = 500;
            // Second in the list, kept as the user's stack: the two-chart
            // layout is built again from it, and a volume pane added for
            // lack of one in it comes after the configured ones.
            pHis->m_charts.insert(pHis->m_charts.begin() + 1, pPic);
            pHis->StoreStack();
            pHis->OnContextCommand(ID_TWO_CHARTS);
            // The rebuilt second pane is the one the button added.
            if (pHis->m_charts.size() > 1) pHis->m_pMenuChart = pHis->m_charts[1];
        } else if (pHis->m_charts.size() > 1) {
            pHis->ChooseIndicatorOn(pHis->m_charts.back(), kIndicators[nCode]);
            invalidateChart();
            GetHistoryNews().m_bSignalArrows = FALSE;
        }
        break;
    case 10:
        pHis->m_bMinuteListOpen = TRUE;
        pHis->m_nHotItem = 7;
        pHis->m_rcMinuteButton.left = m_rcChart.left;
        pHis->m_rcMinuteButton.top = m_rcChart.bottom;
        invalidateChart();
        break;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: {
        static const short kBefore[5] = {9, 1, 2, 3, 4};
        pHis->m_nPeriod = kBefore[nCode - 11];
        pHis->m_nHotItem = -1;
        pHis->m_bMinuteListOpen = FALSE;
        StepChartPeriod();
        break;
    }
    default:
        break;
    }
}

void CPicBlock::ExpandSidePanel()
{
    SetSidePanel(0);
    GetPicPageFlags().m_bNormalLayout = FALSE;
    m_bSideExpanded = TRUE;
    if (auto* pTicks = dynamic_cast<CSBarBlock2*>(m_pSidePanel)) {
        // The tick detail becomes the order-book restoration page over the
        // whole page.
        pTicks->SetRestorationMode(TRUE);
        pTicks->SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
        pTicks->RemoveData();
        pTicks->AddData();
    }
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
    RedrawAll();
}

// "08" advances the K-line chart's period by one; a chart that does not take
// the typed code steps on its F8 key.
BOOL CPicBlock::StepChartPeriod()
{
    if (!m_pChart) return FALSE;
    if (m_pChart->OnKeyCode("08")) return TRUE;
    return dynamic_cast<CHisPic*>(m_pChart.get()) ? m_pChart->KeyDown(VK_F8) : FALSE;
}
