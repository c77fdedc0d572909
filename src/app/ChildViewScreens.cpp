// The main view's screens: the current block, the back history of at most
// eleven screens, and asking the shown panes for their data.
#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "blocks/BlockBase.h"
#include "app/StartMenuBlock.h"
#include "app/SubsystemHooks.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "news/NewsViewDlg.h"
#include "pages/CompositePage.h"
#include "pages/PicBlock.h"
#include "platform/Dc.h"

namespace {

// The frame's message that hides its online or consultation window.
constexpr UINT WM_FRAME_HIDE_WINDOW = 0x5C0;

}  // namespace

void CChildView::ShowScreenBlock(CBlockBase* pBlock, int nScreen, BOOL bKeepHistory)
{
    m_nScreen = nScreen;
    ShowBlock(pBlock, bKeepHistory);
    m_nLastScreen = nScreen;
}

void CChildView::HideOnlineWnd()
{
    if (g_pMainFrame) g_pMainFrame->SendMessage(WM_FRAME_HIDE_WINDOW, 1, 1);
}

void CChildView::HideDoctorWnd()
{
    if (g_pMainFrame) g_pMainFrame->SendMessage(WM_FRAME_HIDE_WINDOW, 1, 0);
}

void CChildView::ShowStockPageInReplay(CBlockBase* pPage)
{
    const BOOL bRan = m_bReplayTimer;
    // The page left ends its own replay (its panes give their records back
    // and ask for the live ones) before it goes to the back history.
    StopReplay(TRUE);
    m_bReplayGoesOn = TRUE;
    ShowBlock(pPage, TRUE);
    m_bReplayGoesOn = FALSE;
    if (m_pBlock != pPage) return;
    ResumeReplay(bRan);
    // The replay bar goes to the strip the new page's chart leaves it.
    m_pBlock->ShowControlBars();
}

void CChildView::ResumeReplay(BOOL bRan)
{
    StartReplay();
    if (!bRan) StopReplay(FALSE);
    ReplayToClock();
    // Paused, the stock's records may come after this moment was shown.
    m_bReplayAwaitsRecords = !bRan;
}

void CChildView::ShowBlock(CBlockBase* pBlock, BOOL bKeepHistory)
{
    theApp.SetBlockMode();
    // Every change of screen ends a replay, but the one that goes on with it.
    HideFloatingBars(!m_bReplayGoesOn);
    m_bAutoPage = FALSE;
    m_bHisMode = FALSE;
    RemoveScreenData();
    CloseRadarWindow();
    if (g_pMainFrame) g_pMainFrame->ClosePopupWindows();

    if (m_pBlock) {
        if (bKeepHistory) {
            m_pBlock->m_bOffScreen = TRUE;
            m_arrHistBlocks.insert(m_arrHistBlocks.begin(), m_pBlock);
            // The block's own screen, not a window's laid over it since.
            m_arrHistScreens.insert(m_arrHistScreens.begin(), m_nBlockScreen >= 0 ? m_nBlockScreen : m_nLastScreen);
            m_arrHistStocks.insert(m_arrHistStocks.begin(), m_nStockId);
            m_arrHistDays.insert(m_arrHistDays.begin(), GetDataTables().GetTradeDateInt());
            if (static_cast<int>(m_arrHistBlocks.size()) > MAX_HISTORY) {
                RetireBlock(m_arrHistBlocks.back());
                m_arrHistBlocks.pop_back();
                m_arrHistScreens.pop_back();
                m_arrHistStocks.pop_back();
                m_arrHistDays.pop_back();
            }
        } else {
            RetireBlock(m_pBlock);
        }
    }
    // A drag on the screen that goes ends with it.
    m_pCaptureBlock = nullptr;
    m_pBlock = pBlock;
    m_nBlockScreen = pBlock ? m_nScreen : -1;
    if (m_pBlock) m_pBlock->m_bOffScreen = FALSE;

    if (m_nScreen >= SCREEN_HOME) {
        if (auto* pStart = dynamic_cast<CStartMenuBlock*>(m_startMenuBlock.get())) pStart->ShowHomeWindow(TRUE);
        return;
    }
    if (m_pBlock) {
        m_pBlock->Init();
        m_pBlock->SetRect(m_rcBlock.left, m_rcBlock.top, m_rcBlock.right, m_rcBlock.bottom);
        m_pBlock->AddData();
        HideStartWindows();
        DrawViewNow();
    }
}

void CChildView::DrawViewNow()
{
    if (!IsWindow()) return;
    if (CDC* pDC = CWnd::GetDC()) {
        pDC->SetBkMode(TRANSPARENT);
        DrawAll(pDC);
        CWnd::ReleaseDC(pDC);
    }
}

void CChildView::GoBack()
{
    m_pCaptureBlock = nullptr;
    m_pBlock = nullptr;
    if (theApp.m_bHomeMode) m_nScreen = m_nLastScreen = SCREEN_HOME;
    if (theApp.m_bWindowMode) m_nScreen = m_nLastScreen = SCREEN_FRAME_WINDOW;
    BOOL bSameDay = TRUE;
    m_nBlockScreen = -1;
    if (!m_arrHistBlocks.empty()) {
        m_pBlock = m_arrHistBlocks.front();
        m_pBlock->m_bOffScreen = FALSE;
        m_nScreen = m_nLastScreen = m_nBlockScreen = m_arrHistScreens.front();
        bSameDay = m_arrHistDays.front() == GetDataTables().GetTradeDateInt();
        m_arrHistBlocks.erase(m_arrHistBlocks.begin());
        m_arrHistScreens.erase(m_arrHistScreens.begin());
        m_arrHistStocks.erase(m_arrHistStocks.begin());
        m_arrHistDays.erase(m_arrHistDays.begin());
    } else {
        theApp.SetHomeMode();
        m_nScreen = m_nLastScreen = SCREEN_HOME;
    }
    if (m_nScreen < SCREEN_HOME) {
        if (m_pBlock) {
            RestartBlock(bSameDay);
            // The screen's floating bars come back as it was left (a chart in
            // drawing mode has its drawing-tool bar again).
            m_pBlock->ShowControlBars();
        } else {
            theApp.SetHomeMode();
        }
    } else if (!m_pBlock && theApp.m_bHomeMode && m_startMenuBlock) {
        m_startMenuBlock->Init();
        m_startMenuBlock->SetRect(m_rcBlock.left, m_rcBlock.top, m_rcBlock.right, m_rcBlock.bottom);
    } else {
        HideStartWindows();
    }
    if (IsWindow()) {
        CDC* pDC = CWnd::GetDC();
        if (pDC) {
            DrawAll(pDC);
            CWnd::ReleaseDC(pDC);
        }
    }
}

void CChildView::ReturnToBlock()
{
    theApp.SetBlockMode();
    m_nScreen = m_nLastScreen = m_nBlockScreen;
    HideStartWindows();
    // The window's opening withdrew the block's requests and hid its bars.
    RestartBlock(TRUE);
    m_pBlock->ShowControlBars();
    DrawViewNow();
}

void CChildView::CloseScreen(BOOL bClearHistory)
{
    HideFloatingBars();
    m_bAutoPage = FALSE;
    m_bHisMode = FALSE;
    if (bClearHistory) {
        for (CBlockBase* p : m_arrHistBlocks) {
            p->RemoveData();
            RetireBlock(p);
        }
        m_arrHistBlocks.clear();
        m_arrHistScreens.clear();
        m_arrHistStocks.clear();
        m_arrHistDays.clear();
    }
    if (m_pBlock) {
        RemoveScreenData();
        RetireChild(m_pBlock);
    }
    GoBack();
}

void CChildView::ClearScreens()
{
    m_bAutoPage = FALSE;
    m_bHisMode = FALSE;
    RemoveScreenData();
    for (CBlockBase* p : m_arrHistBlocks) {
        p->RemoveData();
        RetireBlock(p);
    }
    m_arrHistBlocks.clear();
    m_arrHistScreens.clear();
    m_arrHistStocks.clear();
    m_arrHistDays.clear();
    m_pCaptureBlock = nullptr;
    RetireChild(m_pBlock);
}

void CChildView::RestartBlock(BOOL bKeepChildren)
{
    // The socket may have deleted the block's records meanwhile: it
    // withdraws and asks anew.
    m_pBlock->RemoveData();

    // A single-stock page keeps its tab, side panel and ranking state, a list
    // page its sector, order and rows, 个股综合分析 its panes, unless their
    // panes hold another day's rows; Init builds them anew.
    auto* pPage = dynamic_cast<CPicBlock*>(m_pBlock);
    auto* pList = dynamic_cast<CStockListBlock*>(m_pBlock);
    auto* pComposite = dynamic_cast<CStockPageBlock*>(m_pBlock);
    if (pPage && bKeepChildren) {
        pPage->ReturnFromHistory();
    } else if (pList && bKeepChildren) {
        pList->ReturnFromHistory();
    } else if (pComposite && bKeepChildren) {
        pComposite->ReturnFromHistory();
    } else {
        m_pBlock->Init();
    }
    m_pBlock->SetRect(m_rcBlock.left, m_rcBlock.top, m_rcBlock.right, m_rcBlock.bottom);
    m_pBlock->AddData();
}

void CChildView::OnNewTradeDay()
{
    if (m_nScreen < SCREEN_HOME && m_pBlock) {
        // A replay of yesterday's records ends with the day.
        if (m_bReplay) StopReplay(TRUE);
        HideTips();
        CancelLevel2WindowData();
        RestartBlock(FALSE);
        RequestLevel2WindowData();
    }
    if (m_tickerBlock) m_tickerBlock->OnNewTradeDay();
    RestartLevel2Windows();
    if (m_nScreen < SCREEN_WEB) DrawViewNow();
}

void CChildView::RemoveScreenData()
{
    if (m_pBlock) m_pBlock->RemoveData();
    CancelLevel2WindowData();
}

void CChildView::RequestScreenData()
{
    // An article a news viewer could not fetch is asked for again with the
    // screen's data, whatever the screen.
    RetryNewsViewerTexts();
    // So are the floating windows' figures (the radar bars, the alert list),
    // which show over every screen.
    RequestLevel2WindowData();
    if (m_nScreen >= SCREEN_WEB) return;
    if (m_pBlock) m_pBlock->AddData();
    if (m_tickerBlock) m_tickerBlock->AddData();
    if (!m_pBlock && g_pMainFrame && g_pMainFrame->IsWindowVisible() && theApp.m_bHomeMode) {
        CString strUrl = theApp.GetWebUrl("我的首页");
        if (strUrl.IsEmpty()) strUrl = theApp.GetProviderSite(FALSE) + "/web/Default.aspx";
        ShowHomePage(strUrl + "?UserName=" + theApp.m_strUser);
    }
}

void CChildView::OnDataArrived()
{
    if (m_nScreen >= SCREEN_WEB) return;
    if (m_tickerBlock) m_tickerBlock->Data(TRUE);
    if (m_pBlock) m_pBlock->Data(TRUE);
    if (g_pMainFrame) g_pMainFrame->OnNewsPaneData();
    // The alert list takes its events whether or not its dialog shows.
    ProcessLevel2WindowData();
}

void CChildView::ShowHomePage(const CString& strUrl)
{
    auto* pStart = dynamic_cast<CStartMenuBlock*>(m_startMenuBlock.get());
    if (strUrl != m_strHomeUrl || m_bHomeReload) {
        HideFloatingBars();
        // Without a connection the window keeps its page.
        if (m_rDataSocket.m_bConnected) {
            m_strHomeUrl = strUrl;
            if (pStart) pStart->NavigateHome(strUrl);
        }
        if (pStart) pStart->ShowHomeWindow(TRUE);
    }
    m_bHomeReload = TRUE;
}

void CChildView::HideStartWindows()
{
    if (auto* pStart = dynamic_cast<CStartMenuBlock*>(m_startMenuBlock.get())) pStart->ShowHomeWindow(FALSE);
}

CString CChildView::GetScreenHint()
{
    return m_pBlock ? m_pBlock->GetHintText() : CString();
}

