// The single-stock page's keys, typed codes, mouse, context menu and
// commands. Input goes to the child under the pointer or to the main chart;
// the page keeps the splitter offset and the big-order threshold.
#include "pages/PicBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/HisPriceTableBlock.h"
#include "charts/history/HisPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "level2/L2RankBlock.h"
#include "level2/PriceTableBlock.h"
#include "level2/TradeDetailBlock.h"
#include "level2/tick/Level2Settings.h"
#include "level2/tick/SBarBlock2.h"
#include "news/TxtBlock.h"
#include "pages/PageHost.h"
#include "pages/PicTabBlock.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Wnd.h"

namespace {

// Entry i gets id 34052 + i. Id 34051, just below the range, is a detector command in
// OnContextCommand, so the range cannot start lower.
constexpr UINT ID_SECTOR_FIRST = 34052;
// The sector submenu ends below the chart's own ids: at most 47 sectors.
constexpr UINT ID_SECTOR_LAST = 34098;

// TRUE while neither the side panel nor the ranking panel has taken over the page. Both flags are
// page-wide rather than members of this page, so ReturnFromHistory has to set them again when a
// page comes back.
BOOL NormalState()
{
    const PicPageFlags& f = GetPicPageFlags();
    return f.m_bNormalLayout && f.m_bRankMaximized != 1;
}

// A null panel counts as not hit, so callers can pass children that do not exist in the current
// mode. PtInRect leaves out the right and bottom edges, so a point on the border of two touching
// panels hits one of them.
BOOL In(const CBlockBase* p, CPoint pt) { return p && p->m_rect.PtInRect(pt); }

}  // namespace

// Undoes the expanded side panel. It clears both the page-wide flag and this page's own
// m_bSideExpanded, which must stay opposites because ReturnFromHistory derives the first from the
// second. The panel then goes back to m_rcSidePanel, the place the layout gave it.
void CPicBlock::LeaveExpandedSide()
{
    GetPicPageFlags().m_bNormalLayout = TRUE;
    m_bSideExpanded = FALSE;
    // The cast gives null for any other kind of side panel, so just the tick panel has its
    // restoration mode switched off.
    if (auto* pTicks = dynamic_cast<CSBarBlock2*>(m_pSidePanel)) pTicks->SetRestorationMode(FALSE);
    if (m_pSidePanel) {
        m_pSidePanel->m_bHide = FALSE;
        m_pSidePanel->SetRect(m_rcSidePanel.left, m_rcSidePanel.top, m_rcSidePanel.right, m_rcSidePanel.bottom);
    }
    if (m_pSideBar) m_pSideBar->m_bHide = FALSE;
    // The requests are withdrawn before they are made again, the same order PageStock and
    // OnStockCode keep around a change of stock.
    RemoveData();
    AddData();
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
    RedrawAll();
}

// The counterpart of LeaveExpandedSide for the ranking panel: it ends the panorama and puts the
// panel back at m_rcRank. The flag is cleared even without a panel, since NormalState would
// otherwise go on holding back keys and mouse input.
void CPicBlock::LeaveMaximizedRank()
{
    GetPicPageFlags().m_bRankMaximized = FALSE;
    if (m_pRankPanel) {
        m_pRankPanel->LeavePanorama();
        m_pRankPanel->m_bHide = FALSE;
        m_pRankPanel->SetRect(m_rcRank.left, m_rcRank.top, m_rcRank.right, m_rcRank.bottom);
    }
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
    RedrawAll();
}

void CPicBlock::ReturnFromHistory()
{
    // The panes and tabs chosen on the pages opened after it.
    FollowSetup();
    // The page-wide states follow this page's own panels again.
    PicPageFlags& flags = GetPicPageFlags();
    // A page left with its side panel expanded comes back expanded: m_bSideExpanded TRUE makes the
    // flag FALSE, and Esc in KeyDown still leads out of it.
    flags.m_bNormalLayout = !m_bSideExpanded;
    flags.m_bRankMaximized = m_pRankPanel && m_pRankPanel->m_bPanorama;
    // Leaving it cleared the view's K-line mode; the page shows its chart again.
    if (CBlockHost* pHost = GetBlockHost()) pHost->SetHisMode(m_nChartMode == 1);
    if (auto* pHis = dynamic_cast<CHisPic*>(m_pChart.get())) {
        // The chart shows the panes the user keeps, whichever chart they
        // were last changed on.
        m_bDefaultCharts = FALSE;
        pHis->m_bDefaultCharts = FALSE;
        // Init comes after the flag is cleared on both the page and the chart, so it runs with the
        // new value.
        pHis->Init();
    }
}

// The tests run in order of priority: an expanded side panel, a maximized ranking panel, the
// page's own keys, and last the main chart. A non-zero result means the key was taken. Keys that
// the first two tests do not take fall through to the page's own keys.
int CPicBlock::KeyDown(UINT nChar)
{
    const PicPageFlags& flags = GetPicPageFlags();
    CPageHost* pPages = GetPageHost();
    if (!flags.m_bNormalLayout) {
        if (nChar == VK_ESCAPE) {
            LeaveExpandedSide();
            return TRUE;
        }
        if (nChar == VK_UP || nChar == VK_DOWN) {
            // The restoration page moves by the scroll step count, as that
            // many clicks on its scroll bar's arrow would; it stays where
            // the user took it instead of jumping back to the newest rows.
            const int n = std::max(GetLevel2Settings().m_nPankouWheelLines, 1);
            // A step count of 0 or less still moves one row because of the max above. With a count
            // of 3, Up scrolls by -3 and Down by 3.
            if (auto* pTicks = dynamic_cast<CSBarBlock2*>(m_pSidePanel)) pTicks->ScrollRows(nChar == VK_UP ? -n : n);
            return TRUE;
        }
    }
    if (flags.m_bRankMaximized == 1 && nChar == VK_ESCAPE) {
        LeaveMaximizedRank();
        return TRUE;
    }
    // Without a page host Ctrl reads as not pressed, so Page Up and Page Down then still change
    // the stock.
    const BOOL bCtrl = pPages && pPages->IsCtrlDown();
    if (bCtrl && (nChar == 'Z' || nChar == 'z')) {
        // Ctrl+Z takes the same path as menu command 34006 and adds the stock to the 自选股 sector.
        OnContextCommand(34006);
        return TRUE;
    }
    // With Ctrl held, these two keys skip the stock change and go on towards the chart. Without
    // Ctrl the chart gets them when PageStock finds no stock to move to.
    if (!bCtrl && (nChar == VK_PRIOR || nChar == VK_NEXT)) {
        if (PageStock(nChar == VK_PRIOR)) return TRUE;
        return m_pChart ? m_pChart->KeyDown(nChar) : FALSE;
    }
    if (nChar == VK_ADD || nChar == VK_OEM_PLUS) {
        // The old panel goes before m_nTab changes, then the new one is built for the new number,
        // given the stock and started. StartPane comes after SetTabPanelStock so that the panel
        // asks for this stock's data.
        DeleteTabPanel();
        const int nTabs = m_pTabBar && m_pTabBar->m_bFiveTabs ? 5 : 4;
        // Wraps after the last tab of the bar: with four tabs, 3 + 1 reaches 4 and gives 0. A
        // higher tab number, such as the chip tab's 7, also goes to 0.
        m_nTab = static_cast<short>(m_nTab + 1 >= nTabs ? 0 : m_nTab + 1);
        if (m_pTabBar) m_pTabBar->SetCurTab(m_nTab);
        BuildTabPanel();
        SetTabPanelStock(m_nStockId);
        if (m_pTabPanel) {
            StartPane(m_pTabPanel);
            DrawChildrenOnFreshDC({m_pTabPanel, m_pTabBar});
        }
        if (pPages) pPages->PostFrameMessage(WM_PAGE_VIEW_TAB, static_cast<WPARAM>(m_nTab));
        return TRUE;
    }
    auto* pHis = dynamic_cast<CHisPic*>(m_pChart.get());
    // Enter on a K-line bar sends that bar's date to the intraday chart in tab 2. If there are no
    // bars, no cursor or another kind of panel, the key goes on to the tests below.
    if (nChar == VK_RETURN && m_nChartMode == 1 && pHis && pHis->m_nBarCount > 0 && pHis->m_nCursorBar >= 0 &&
        m_nTab == 2) {
        if (auto* pMin = dynamic_cast<CMinuteChartBlock*>(m_pTabPanel); pMin && pHis->m_pAdjBars) {
            pMin->SetDate(pHis->m_pAdjBars[pHis->m_nCursorBar].m_nDate);
            return TRUE;
        }
    }
    // In intraday mode Tab is not a page key and goes on to the chart.
    if (nChar == VK_TAB && m_nChartMode != 0 && m_pChart) {
        m_bMaximized = !m_bMaximized;
        m_pChart->m_bAltFonts = m_bMaximized;
        // Back at normal size the K-line chart drops its chip distribution and signal panel.
        if (!m_bMaximized && pHis) {
            pHis->m_bChipDist = FALSE;
            pHis->m_bSignalPanel = FALSE;
        }
        // The rectangle is unchanged; the call is there to run the layout again with the new
        // m_bMaximized.
        SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
        RedrawAll();
        return TRUE;
    }
    if (nChar == VK_DIVIDE && m_nChartMode == 0 && m_pChart) {
        // Cycles through ranking tabs 0 to 7: from 7 the sum is 8, which is over 7, so the next is
        // 0. The number moves on even when no ranking panel exists.
        m_nRankTab = static_cast<short>(m_nRankTab + 1 > 7 ? 0 : m_nRankTab + 1);
        if (m_pRankPanel) {
            m_pRankPanel->SelectTab(m_nRankTab);
            m_pRankPanel->AddData();
            NoteSetup();
        }
        if (m_nRankTab > 4) RedrawAll();
        return TRUE;
    }
    if (!m_pChart) return FALSE;
    // Space goes to the tab panel when the pointer rests on it; elsewhere it falls through to the
    // chart like other keys.
    if (nChar == VK_SPACE && m_nChartMode == 0 && m_nTab == 1 && m_pTabPanel && pPages &&
        m_rcTabPanel.PtInRect(pPages->GetMousePos()))
        return m_pTabPanel->KeyDown(nChar);
    // While a panel fills the page the remaining keys are swallowed, so the chart behind it does
    // not change unseen.
    if (!NormalState()) return TRUE;
    // Home and End switch the chart's lower pane.
    const short nLayout = LowerPane();
    const int nTaken = m_pChart->KeyDown(nChar);
    // LowerPane is -1 without an intraday chart, so keys on a K-line chart compare -1 with -1 and
    // store no setup.
    if (LowerPane() != nLayout) NoteSetup();
    return nTaken;
}

// Moves the page to the stock before or after its own in the sector list of its market. FALSE
// means that nothing was changed, and KeyDown then offers the key to the chart.
BOOL CPicBlock::PageStock(BOOL bUp)
{
    if (bUp && m_nStockId == 1) return FALSE;
    // This is a reference to the page's own group, so an order loaded here is still there for the
    // next key press.
    CStockGroup& group = IsShanghai() ? m_groupSH : m_groupSZ;
    // A page given no sector that holds its stock (opened from a window that
    // lists none) walks the stock's market.
    if (group.IndexOfStock(m_nStockId) < 0)
        if (const CGoods* pStock = GetDataTables().FindStock(m_nStockId)) group.LoadMarketOrder(*pStock);
    const int nCode = bUp ? group.GetPrevCode(m_nStockId) : group.GetNextCode(m_nStockId);
    m_strKeyCode.Empty();
    // The checks for the end of the list come before RemoveData, so a refused move leaves the page
    // with its requests intact.
    if (nCode <= 0 || nCode == m_nStockId) return FALSE;
    // Ids up to 999999 are Shanghai. Going from 600123 to 1000001 therefore crosses to the other
    // market, while 1000001 to 1000002 does not.
    const BOOL bOtherMarket = IsShanghai() ? nCode > 999999 : nCode <= 999999;
    // The requests are withdrawn while the page still holds the old stock; AddData below makes
    // them for the new one.
    RemoveData();
    if (bOtherMarket) {
        // The walk goes on in the sector that led into the other market.
        const CStockGroup walked = group;
        // The next line relies on the new id being set here: IsShanghai then answers for the new
        // market and picks the other group. The variable group still refers to the old one, hence
        // the copy.
        SetStockId(nCode);
        (IsShanghai() ? m_groupSH : m_groupSZ) = walked;
        // The layout depends on the market, so a crossing rebuilds the children, and SetRect then
        // gives the new ones their places. Within one market the existing children are kept.
        Init();
        SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    } else {
        SetStockId(nCode);
    }
    AddData();
    // Panes built anew for the other market join a replay at its moment.
    if (m_bReplay && m_nReplayTime > 0) ReplayTo(m_nReplayTime);
    if (m_pRankPanel)
        if (CPageHost* pPages = GetPageHost()) pPages->SetRankFlag();
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
    RedrawAll();
    return TRUE;
}

// Tries the fixed function codes first, then the chart, and last reads the code as a stock code.
// The 01, 02 and 10 branches return at once because they put another screen up.
int CPicBlock::OnKeyCode(CString strCode)
{
    CBlockHost* pHost = GetBlockHost();
    BOOL bHandled = FALSE;
    if (strCode == "05") return ToggleChartMode(strCode);
    if (strCode == "01" || strCode == "02") {
        if (pHost) pHost->HideChartBars();
        CBlockBase* pBlock = nullptr;
        int nScreen = SCREEN_TRADE_DETAIL;
        // In K-line mode 01 and 02 open the same historical table, set to the chart's period. In
        // the other modes 01 opens the trade detail and 02 the price table.
        if (m_nChartMode == 1) {
            auto* p = new CHisPriceTableBlock;
            if (auto* pHis = dynamic_cast<CHisPic*>(m_pChart.get())) p->m_nPeriod = pHis->m_nPeriod;
            pBlock = p, nScreen = 15;
        } else if (strCode == "01") {
            pBlock = new CTradeDetailBlock;
        } else {
            pBlock = new CPriceTableBlock;
            nScreen = SCREEN_PRICE_TABLE;
        }
        pBlock->SetStockId(m_nStockId);
        // The host takes the new block over; without a host it has no owner and is deleted here.
        if (pHost) pHost->ShowScreen(pBlock, nScreen);
        else delete pBlock;
        return TRUE;
    }
    if (strCode == "10") {
        if (pHost) pHost->HideChartBars();
        auto* pTxt = new CTxtBlock;
        pTxt->SetStockId(m_nStockId);
        if (pHost) pHost->ShowScreen(pTxt, SCREEN_F10);
        else delete pTxt;
        return TRUE;
    }
    if (strCode == "11") {
        if (GetDataTables().FindStock(m_nStockId))
            if (CPageHost* pPages = GetPageHost()) pPages->StartAnnualReport(m_nStockId);
    } else if (strCode == "08" && m_nChartMode == 0) {
        // From intraday, 08 first switches the chart mode and then steps the period; in K-line
        // mode it just steps the period.
        ToggleChartMode(strCode);
        StepChartPeriod();
    } else if (strCode == "08" && m_nChartMode == 1) {
        bHandled = StepChartPeriod();
    } else {
        // m_strKeyCode holds the code just while the chart handles it and is emptied right after,
        // so a later call does not find an old code.
        m_strKeyCode = strCode;
        bHandled = m_pChart ? m_pChart->OnKeyCode(strCode) : FALSE;
        m_strKeyCode.Empty();
    }
    if (bHandled) return TRUE;
    return OnStockCode(strCode);
}

// A code no one took is read as a stock code of the page's market.
BOOL CPicBlock::OnStockCode(const CString& strCode)
{
    // A full seven-digit code is the view's to open, on a page of its own that
    // leaves this one on the way back with its stock; the page switches in
    // place only for the six-digit codes its own panels send.
    if (strCode.IsEmpty() || strCode.GetLength() == 7) return FALSE;
    CString strDigits;
    // "600123" is kept whole, and a leading 0 is dropped. A code with any other first character is
    // cut to that one character, which as a number is at most 9 and fails the range test below.
    if (strCode[0] == '0') strDigits = strCode.Mid(1, 6);
    else if (strCode[0] == '6') strDigits = strCode.Left(6);
    else strDigits = strCode.Left(1);
    for (int i = 0; i < strDigits.GetLength(); ++i)
        if (strDigits[i] < '0' || strDigits[i] > '9') return FALSE;
    // The code "0" leaves no digits at all; the loop passes it, atol gives 0, and the next test
    // refuses it.
    const long nCode = atol(strDigits);
    if (nCode <= 600000 || nCode == m_nStockId) return FALSE;
    CGoods* pStock = GetDataTables().FindStock(static_cast<int>(nCode));
    if (!pStock) return FALSE;
    CStockGroup& group = IsShanghai() ? m_groupSH : m_groupSZ;
    // Loads the market's order when the current list lacks the new stock, so that Page Up and Page
    // Down have neighbours to walk to from it.
    if (group.IndexOfStock(static_cast<int>(nCode)) < 0) group.LoadMarketOrder(*pStock);
    // The page changes stock in place: the children stay, and there is no Init as when PageStock
    // crosses into the other market.
    RemoveData();
    SetStockId(nCode);
    AddData();
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
    RedrawAll();
    return TRUE;
}

// -- mouse

void CPicBlock::LButtonDown(CPoint pt)
{
    // The splitter is tested before any child, so a press on it starts a drag and reaches no
    // panel. LButtonUp ends the drag.
    if (IsShanghai() && !m_bFreeUser && m_tracker.HitTest(pt)) {
        m_tracker.BeginTrack(pt.x, pt.y);
        return;
    }
    const PicPageFlags& flags = GetPicPageFlags();
    if (!flags.m_bNormalLayout) {
        // 返回 of the restoration page leaves it as Esc does.
        auto* pTicks = dynamic_cast<CSBarBlock2*>(m_pSidePanel);
        if (pTicks && pTicks->m_rcBack.PtInRect(pt)) {
            LeaveExpandedSide();
            if (CBlockHost* pHost = GetBlockHost()) pHost->SetMouseCursor(0);
            return;
        }
        if (m_pSidePanel) m_pSidePanel->LButtonDown(pt);
        return;
    }
    // A maximized ranking panel gets no presses from here; Esc in KeyDown leads out of it.
    if (flags.m_bRankMaximized == 1) return;
    if (m_nChartMode == 1 && In(m_pIndicatorBar, pt)) {
        m_pIndicatorBar->LButtonDown(pt);
    } else if (m_nChartMode == 0 && In(&m_paneBar, pt)) {
        m_paneBar.LButtonDown(pt);
    } else if (In(m_pChart.get(), pt)) {
        m_pChart->LButtonDown(pt);
    } else if (m_nChartMode == 0 && In(m_pRankPanel, pt)) {
        // The open state is noted before the click because the panel changes it itself. Comparing
        // afterwards tells the page whether a new layout is needed.
        const BOOL bWasOpen = m_pRankPanel->m_bOpen;
        m_pRankPanel->LButtonDown(pt);
        if (m_pRankPanel->m_bPanorama) {
            // The panel fills the window until Esc.
            GetPicPageFlags().m_bRankMaximized = TRUE;
            if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
            RedrawAll();
        } else if (bWasOpen != m_pRankPanel->m_bOpen) {
            // The panel opened or folded: the chart takes the room.
            SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
            if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
            RedrawAll();
        }
    } else if (m_pSidePanel && m_rcSideRestore.PtInRect(pt)) {
        m_pSidePanel->LButtonDown(pt);
    } else if (m_nTab == 5 && In(m_pTabPanel, pt)) {
        m_pTabPanel->LButtonDown(pt);
    } else if ((m_nSidePanel == 1 || m_nSidePanel == 3 || m_nSidePanel == 4) && In(m_pSidePanel, pt)) {
        m_pSidePanel->LButtonDown(pt);
    }
}

void CPicBlock::LButtonUp(CPoint pt)
{
    // States 0 and 1 mean a splitter drag is running, and -1 means none. The release ends the drag
    // wherever the pointer is.
    if (m_tracker.m_nState == 0 || m_tracker.m_nState == 1) {
        // The distance is measured before EndTrack, while the tracker's start position still
        // belongs to this drag.
        const int nMoved = pt.x - m_tracker.m_nStart;
        m_tracker.EndTrack();
        m_tracker.m_nState = -1;
        if (CPageHost* pPages = GetPageHost()) {
            // The offset changes by half the distance: 30 pixels to the right add 15. Integer
            // division drops the fraction towards zero, so -7 gives -3.
            const int nOffset = pPages->GetSplitterOffset() + nMoved / 2;
            pPages->SetSplitterOffset(nOffset);
            CString strValue;
            strValue.Format("%d", nOffset);
            WritePrivateProfileString("Settings", "defultopt", strValue, "TVORK.ini");
        }
        // Runs the layout again with the new splitter offset; the page's own rectangle does not
        // change.
        SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
        RedrawAll();
        return;
    }
    const PicPageFlags& flags = GetPicPageFlags();
    if (!flags.m_bNormalLayout) {
        // There is no hit test, so the expanded panel hears the release even when the pointer has
        // left it.
        if (m_pSidePanel) m_pSidePanel->LButtonUp(pt);
        return;
    }
    if (flags.m_bRankMaximized == 1) return;
    // The toggle is tested before the chart and returns, so a click on it does not also act on the
    // chart.
    if (m_pChartBar && m_nChartMode == 1 && m_pChartBar->m_rcToggle.PtInRect(pt) && m_pChart) {
        m_pChartBar->m_bQuoteInfoHidden = !m_pChartBar->m_bQuoteInfoHidden;
        m_bMaximized = !m_bMaximized;
        SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
        return;
    }
    if (In(m_pChart.get(), pt)) {
        if (m_nChartMode == 1) {
            // The button bar may lie over the chart's rectangle. Both then hear the release, the
            // bar first.
            if (In(m_pChartBar, pt)) m_pChartBar->LButtonUp(pt);
            m_pChart->LButtonUp(pt);
        } else {
            m_pChart->LButtonUp(pt);
            if ((m_nTab == 2 || m_nTab == 5) && In(m_pTabPanel, pt)) m_pTabPanel->LButtonUp(pt);
        }
        return;
    }
    if (m_nChartMode == 1 && In(m_pChartBar, pt)) {
        m_pChartBar->LButtonUp(pt);
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_pChartBar->m_rect);
    } else if (!m_bMaximized && In(m_pTabBar, pt)) {
        m_pTabBar->LButtonUp(pt);
    } else if (m_nChartMode == 1 && In(m_pIndicatorBar, pt)) {
        m_pIndicatorBar->LButtonUp(pt);
    } else if (!m_bHide && m_nChartMode == 0 && In(m_pRankPanel, pt)) {
        const int nTab = m_pRankPanel->m_nCurTab;
        m_pRankPanel->LButtonUp(pt);
        // The panel pointer is tested again because handling the click may have removed the panel.
        // The setup is stored just when the click changed the tab.
        if (m_pRankPanel && m_pRankPanel->m_nCurTab != nTab) NoteSetup();
    } else if (In(m_pSidePanel, pt)) {
        m_pSidePanel->LButtonUp(pt);
    } else if (IsShanghai() && In(m_pSideBar, pt)) {
        // In intraday mode the side bar's clicks are switched on again here; in the other modes
        // m_bSideBarClicks decides as it was last set.
        if (m_nChartMode == 0) m_bSideBarClicks = TRUE;
        if (m_bSideBarClicks) m_pSideBar->LButtonUp(pt);
    } else if (In(&m_paneBar, pt)) {
        m_paneBar.LButtonUp(pt);
    } else if ((m_nSidePanel == 1 || m_nSidePanel == 3 || m_nSidePanel == 4) && m_pSidePanel) {
        // As the last case, side panels 1, 3 and 4 hear a release that no other part took, even
        // outside their rectangle.
        m_pSidePanel->LButtonUp(pt);
    }
}

void CPicBlock::RButtonDown(CPoint pt)
{
    if (!NormalState()) return;
    if (In(m_pChart.get(), pt)) {
        m_pChart->RButtonDown(pt);
    } else if (m_nChartMode == 1 && m_rcIndicatorBar.PtInRect(pt) && m_pIndicatorBar) {
        // A right press on the indicator bar is passed on as a left release, the event that works
        // its buttons.
        m_pIndicatorBar->LButtonUp(pt);
    } else if (In(m_pRankPanel, pt)) {
        m_pRankPanel->RButtonDown(pt);
    }
}

void CPicBlock::RButtonUp(CPoint pt)
{
    if (!NormalState()) return;
    if (In(m_pChart.get(), pt)) m_pChart->RButtonUp(pt);
    else if (m_nTab == 2 && In(m_pTabPanel, pt)) m_pTabPanel->RButtonUp(pt);
    else if (In(m_pTabBar, pt)) m_pTabBar->RButtonUp(pt);
    else if (In(m_pRankPanel, pt)) m_pRankPanel->RButtonUp(pt);
}

void CPicBlock::MouseMove(CPoint pt)
{
    CBlockHost* pHost = GetBlockHost();
    // During a splitter drag the tracker takes every move, so no child reacts to the pointer
    // passing over it.
    if (m_tracker.m_nState == 0 || m_tracker.m_nState == 1) {
        m_tracker.Track(pt.x, pt.y);
        return;
    }
    if (IsShanghai() && !m_bFreeUser && m_tracker.HitTest(pt)) {
        if (pHost) pHost->SetMouseCursor(m_tracker.GetCursor());
        return;
    }
    CBlockBase::MouseMove(pt);
    if (pHost) pHost->SetMouseCursor(0);
    // The chart hears the pointer go onto another part of the page (the tab
    // strip, a button bar): its cross-hair and tips go, as beside its panes,
    // rather than stay where the pointer left it.
    const BOOL bOnChart = In(m_pChart.get(), pt);
    if (m_bPointerOnChart && !bOnChart && m_pChart) m_pChart->MouseMove(pt);
    m_bPointerOnChart = bOnChart;
    if (!GetPicPageFlags().m_bNormalLayout) {
        // The restoration page's 返回 lights up under the mouse.
        if (auto* pTicks = dynamic_cast<CSBarBlock2*>(m_pSidePanel)) {
            const int bHover = pTicks->m_rcBack.PtInRect(pt) ? 1 : 0;
            // The button is drawn again just when the pointer enters or leaves it, not on each
            // move.
            if (bHover != pTicks->m_bBackHover) {
                pTicks->m_bBackHover = bHover;
                CBlockDC dc;
                if (dc) pTicks->DrawBackButton(dc);
            }
            if (bHover && pHost) pHost->SetMouseCursor(147);
        }
        if (m_pSidePanel) m_pSidePanel->MouseMove(pt);
        return;
    }
    // This stands before the NormalState test, so side panel 4 hears moves over it even while the
    // ranking panel is maximized.
    if (m_nSidePanel == 4 && In(m_pSidePanel, pt)) {
        m_pSidePanel->MouseMove(pt);
        return;
    }
    if (!NormalState()) return;
    // A bar whose picture button is lit hears the pointer leave it, so the
    // picture goes back to its normal face.
    for (CButtonBarBlock* pBar : {m_pIndicatorBar, m_pChartBar, m_pSideBar, &m_paneBar})
        if (pBar && pBar->m_nHover >= 0 && !In(pBar, pt)) pBar->MouseMove(pt);
    if (In(m_pChart.get(), pt)) {
        // The chip tab follows the chart's read-out bar (FollowReadout).
        m_pChart->MouseMove(pt);
        if (m_nTab == 7 && m_pTabPanel) m_pTabPanel->MouseMove(pt);
    } else if (In(m_pTabPanel, pt)) {
        m_pTabPanel->MouseMove(pt);
    } else if (m_nChartMode == 0 && In(m_pRankPanel, pt)) {
        m_pRankPanel->MouseMove(pt);
    } else if (In(m_pSidePanel, pt)) {
        // Other side panels get no move here, just the cursor; number 4 was served above.
        if (pHost) pHost->SetMouseCursor(147);
    } else {
        for (CButtonBarBlock* pBar : {m_pIndicatorBar, m_pChartBar, m_pSideBar, &m_paneBar})
            if (In(pBar, pt)) pBar->MouseMove(pt);
    }
}

// The panels under the pointer scroll, but the result returned is the base class's. The ranking
// panel is included in the Level-2 layout alone.
int CPicBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (IsLevel2Layout() && In(m_pRankPanel, pt)) m_pRankPanel->MouseWheel(nFlags, zDelta, pt);
    if (In(m_pSidePanel, pt)) m_pSidePanel->MouseWheel(nFlags, zDelta, pt);
    return CBlockBase::MouseWheel(nFlags, zDelta, pt);
}

void CPicBlock::LButtonDblClk(CPoint pt)
{
    if (!GetPicPageFlags().m_bNormalLayout) {
        // The restoration page fills the page: a double click anywhere but
        // on its scroll bar leaves it.
        auto* pTicks = dynamic_cast<CSBarBlock2*>(m_pSidePanel);
        // Without a tick panel there is no scroll bar to spare, and it takes a double click
        // outside the side panel to leave.
        if (!pTicks ? !In(m_pSidePanel, pt) : !pTicks->m_rcScrollBar.PtInRect(pt)) LeaveExpandedSide();
        return;
    }
    if (!NormalState()) return;
    CBlockBase::LButtonDblClk(pt);
    if (m_nChartMode == 0 && m_pTabPanel && In(m_pChart.get(), pt)) {
        m_pChart->LButtonUp(pt);
        if (m_nTab != 1) {
            if (m_pTabBar) m_pTabBar->SetCurTab(m_nTab);
            SetTabPanelStock(m_nStockId);
        }
    } else if (m_nTab == 4 && In(m_pTabPanel, pt)) {
        m_pTabPanel->LButtonDblClk(pt);
    } else if (In(m_pTabBar, pt)) {
        m_pTabBar->LButtonDblClk(pt);
    } else if (In(m_pRankPanel, pt)) {
        m_pRankPanel->LButtonDblClk(pt);
    } else if (In(m_pSidePanel, pt)) {
        m_pSidePanel->LButtonDblClk(pt);
    }
    // The chart is drawn again whichever child took the double click.
    DrawChildrenOnFreshDC({m_pChart.get()});
}

// -- context menu and commands

void CPicBlock::AppendContextMenu(CMenuEx* pMenu, CPoint pt)
{
    // The flow statistics mode and a page without a stock add no items.
    if (!pMenu || m_nChartMode == 2 || m_nStockId <= 0) return;
    pMenu->AppendOwnerDrawItem(MF_STRING, 34000u, "上一股票");
    pMenu->AppendOwnerDrawItem(MF_STRING, 34001u, "下一股票");
    pMenu->AppendOwnerDrawItem(MF_SEPARATOR, 0u, "");
    pMenu->AppendOwnerDrawItem(MF_STRING, 34002u, m_nChartMode == 1 ? "即时分析\tF5" : "技术分析\tF5");
    pMenu->AppendOwnerDrawItem(MF_STRING, 32826u, "个股资料\tF10");
    pMenu->AppendOwnerDrawItem(MF_STRING, 34004u, "成交明细\tF1");
    // Left out in K-line mode, where OnKeyCode opens the same table for 02 as for 01.
    if (m_nChartMode == 0) pMenu->AppendOwnerDrawItem(MF_STRING, 34005u, "分价表\tF2");
    if (m_pChart) m_pChart->AppendContextMenu(pMenu, pt);
    std::vector<CString> names;
    ListGroups(GetUserGroupClass(), names);
    // Position i + 1 holds the title behind id 34052 + i.
    m_sectorNames.assign(1, CString());
    if (names.empty()) {
        // Without a sector a submenu would open empty and hold the keyboard:
        // the item tells the user how to make one.
        pMenu->AppendOwnerDrawItem(MF_STRING, ID_SECTOR_FIRST, "加入自选股");
    } else {
        auto* pSectors = new CMenuEx;
        pSectors->CreatePopupMenu();
        // The id limit ends the loop: entry 46 gets 34098, the last id, and further sectors are
        // not listed. Names are stored in step with the items, so ids and titles stay matched.
        for (size_t i = 0; i < names.size() && ID_SECTOR_FIRST + i <= ID_SECTOR_LAST; ++i) {
            pSectors->AppendOwnerDrawItem(MF_STRING, static_cast<UINT>(ID_SECTOR_FIRST + i), names[i]);
            m_sectorNames.push_back(names[i]);
        }
        pMenu->AppendOwnerDrawItem(MF_POPUP, pSectors, "加入自选股");
    }
    pMenu->AppendOwnerDrawItem(MF_STRING, 34007u, "编辑板块...");
}

// Menu items run through the same keys and codes as the keyboard, so both ways share one
// behaviour. The result is FALSE for an id that neither the page nor the chart takes.
int CPicBlock::OnContextCommand(UINT nID)
{
    switch (nID) {
    case 34000: return KeyDown(VK_PRIOR);
    case 34001: return KeyDown(VK_NEXT);
    case 34002: return OnKeyCode("05");
    case 34003: return OnKeyCode("10");
    case 34004: return OnKeyCode("01");
    case 34005: return OnKeyCode("02");
    case 34006:
        AddStockToSector(m_nStockId, GetUserGroupClass(), "自选股", FALSE);
        return TRUE;
    case 34007: {
        if (!GetDataTables().FindStock(m_nStockId)) return TRUE;
        std::vector<SelectedGroupItem> items;
        CBlockHost* pHost = GetBlockHost();
        // The stock is added when exactly one group was chosen; a cancelled dialog or several
        // groups change nothing.
        if (pHost && pHost->SelectGroups(4, m_nStockId, items) && items.size() == 1)
            AddStockToSector(m_nStockId, items[0].m_strClass, items[0].m_strGroup, FALSE);
        return TRUE;
    }
    case 34008: {
        int nValue = 0;
        CPageHost* pPages = GetPageHost();
        // A value of 0 is treated like a cancelled question, and the stored threshold stays.
        if (pPages && pPages->AskBigOrderThreshold(nValue) && nValue != 0) {
            CString strValue;
            strValue.Format("%d", nValue);
            if (!WritePrivateProfileString("User", "DadanNum", strValue, "TVORK.ini")) ReportSaveFailure("设置");
            DrawChildrenOnFreshDC({m_pTabPanel});
        }
        return TRUE;
    }
    case 34050:
    case 34051: {
        CString strCode;
        // Padding to seven digits makes the last six the plain code: 600123 becomes "0600123" and
        // gives "600123", while 1000001 gives "000001".
        strCode.Format("%07d", m_nStockId);
        if (CPageHost* pPages = GetPageHost()) pPages->ShowDetector(nID == 34051, strCode.Right(6));
        return TRUE;
    }
    default:
        break;
    }
    if (nID >= ID_SECTOR_FIRST && nID <= ID_SECTOR_LAST) {
        // Id 34052 gives 1, the first title, since slot 0 is the empty filler. With no sectors the
        // list holds just the filler, so the placeholder item finds no title and brings up the
        // explaining message.
        const size_t i = nID - 34051;
        if (i < m_sectorNames.size()) AddStockToSector(m_nStockId, GetUserGroupClass(), m_sectorNames[i], TRUE);
        else if (m_sectorNames.size() <= 1) AfxMessageBox(NoUserSectorText());
        return TRUE;
    }
    // Sector ids end at 34098, so the chart's ids from 34100 cannot collide with them.
    if (nID >= 34100 && m_pChart) {
        // The lower pane's commands of the chart's menu and the pane bar.
        const short nLayout = LowerPane();
        const int nTaken = m_pChart->OnContextCommand(nID);
        if (LowerPane() != nLayout) NoteSetup();
        return nTaken;
    }
    return FALSE;
}
