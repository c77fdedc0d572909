/*
 * Passes the stock pages' requests on to the main frame and the main view. The object registers
 * itself as the page host when built. Methods that call into the frame or the view test the
 * pointer first, and without it they do nothing or return a fixed value. PauseReplay and
 * ResumeReplay form a pair that shares m_bReplayRan. DeliverPageMessage runs the other way, from
 * the frame to the page on show.
 */
#include "app/PageHostImpl.h"

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/SubsystemHooks.h"
#include "charts/history/DataWindows.h"
#include "dialogs/SmallDlgs.h"
#include "net/DownloadJob.h"
#include "news/NewsTabBlock.h"
#include "news/NewsViewDlg.h"
#include "pages/IndexTrendPage.h"
#include "pages/PicBlock.h"
#include "platform/Wnd.h"

CAppPageHost::CAppPageHost(CChildView* pView) : m_pView(pView)
{
    SetPageHost(this);
    InstallStockPage();
}

CAppPageHost::~CAppPageHost()
{
    // Another host may have been installed since; clearing it unchecked would leave the pages
    // without one.
    if (GetPageHost() == this) SetPageHost(nullptr);
}

void CAppPageHost::PostFrameMessage(UINT nMessage, WPARAM wParam)
{
    if (g_pMainFrame) g_pMainFrame->PostMessage(nMessage, wParam, 0);
}

void CAppPageHost::SendFrameMessage(UINT nMessage, WPARAM wParam)
{
    if (g_pMainFrame) g_pMainFrame->SendMessage(nMessage, wParam, 0);
}

void CAppPageHost::PostFrameCommand(UINT nID)
{
    if (g_pMainFrame) g_pMainFrame->PostMessage(WM_COMMAND, nID, 0);
}

// A stored class of 0 or below also gives 3, so the pages receive at least 1.
int CAppPageHost::GetSizeClass() { return m_pView && m_pView->m_nSizeClass > 0 ? m_pView->m_nSizeClass : 3; }

int CAppPageHost::GetSplitterOffset() { return m_pView ? m_pView->m_nDefaultOption : 15; }

void CAppPageHost::SetSplitterOffset(int nOffset)
{
    if (m_pView) m_pView->m_nDefaultOption = nOffset;
}

CPoint CAppPageHost::GetMousePos()
{
    POINT pt{};
    GetCursorPos(&pt);
    CPoint ptClient(pt.x, pt.y);
    // Without a window the point stays in screen coordinates.
    if (m_pView && m_pView->IsWindow()) m_pView->ScreenToClient(&ptClient);
    return ptClient;
}

BOOL CAppPageHost::IsCtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

void CAppPageHost::ShowDetector(BOOL bMainForce, const CString& strCode)
{
    // The ids are those of 主力探测器 (32840) and 股东探测器 (32837) in the main menu.
    ShowDetectorFor(bMainForce ? 32840 : 32837, strCode);
}

BOOL CAppPageHost::AskBigOrderThreshold(int& nValue)
{
    CBigOrderSetDlg dlg(m_pView);
    dlg.SetResultPtr(&nValue);
    return dlg.DoModal() == IDOK;
}

BOOL CAppPageHost::ShowNewsViewer(CBlockBase* pNewsBlock)
{
    // One viewer of the composite page at a time: the open one goes.
    CloseKeptNewsViewer(m_pNewsViewer);
    m_pNewsViewer = OpenNewsViewerOnTabs(1, dynamic_cast<CNewsTabBlock*>(pNewsBlock), {});
    return m_pNewsViewer != nullptr;
}

void CAppPageHost::ShowPriceQueryBar()
{
    CQuoteInfoBar& bar = GetQuoteInfoBar();
    if (bar.IsWindow() && !bar.IsWindowVisible()) bar.ShowWindow(SW_SHOW);
}

BOOL CAppPageHost::PauseReplay(const CBlockBase* pPage)
{
    // On FALSE m_bReplayRan keeps its old value, so ResumeReplay belongs after a TRUE alone.
    if (!m_pView || !m_pView->m_bReplay || m_pView->m_pBlock != pPage) return FALSE;
    // Read before StopReplay, which may change the timer's state.
    m_bReplayRan = m_pView->m_bReplayTimer;
    m_pView->StopReplay(TRUE);
    return TRUE;
}

void CAppPageHost::ResumeReplay()
{
    // The replay goes on as it was, paused or running, and the panes show
    // the new stock at the replay's moment at once, not from the next step.
    if (m_pView) m_pView->ResumeReplay(m_bReplayRan);
}

void CAppPageHost::StartAnnualReport(int nFullCode)
{
    if (!m_pView) return;
    CDownLoadDlg& dlg = m_pView->m_downloadDlg;
    dlg.CancelAll();
    // Without a connection the request is dropped after the command is posted: no job is queued,
    // and the page has to ask again. Earlier downloads are cancelled by then in either case.
    if (!m_pView->m_rDataSocket.m_bConnected) {
        PostFrameCommand(32824);
        return;
    }
    auto* pJob = new CAnnualReportJob;
    pJob->m_codes.push_back(static_cast<DWORD>(nFullCode));
    dlg.AddJob(pJob);
    dlg.StartNextJob(FALSE);
}

BOOL DeliverPageMessage(CChildView* pView, UINT nMessage, WPARAM wParam)
{
    if (nMessage == WM_PAGE_INDEX_BUTTON) {
        auto* pIndexPage = pView ? dynamic_cast<CIndexTrendBlock*>(pView->m_pBlock) : nullptr;
        if (!pIndexPage) return FALSE;
        pIndexPage->OnChartButton(static_cast<WORD>(wParam));
        return TRUE;
    }
    // dynamic_cast turns a missing block as well as one of another class into null, so both end in
    // FALSE.
    auto* pPage = pView ? dynamic_cast<CPicBlock*>(pView->m_pBlock) : nullptr;
    if (!pPage) return FALSE;
    switch (nMessage) {
    case WM_PAGE_VIEW_TAB: pPage->SetViewTab(static_cast<int>(wParam)); return TRUE;
    case WM_PAGE_SIDE_PANEL: pPage->SetSidePanel(static_cast<int>(wParam)); return TRUE;
    // The cast to short keeps the sign: 0xFFFF arrives as -1, whereas the index page's WORD would
    // make it 65535.
    case WM_PAGE_CHART_BUTTON: pPage->OnChartButton(static_cast<short>(wParam)); return TRUE;
    default: return FALSE;
    }
}
