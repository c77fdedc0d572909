/*
 * Runs two browser panes side by side and lets the main view's host act on their links. OnCreate
 * makes both browsers, hands them to their panes and opens the first pages. A link clicked in
 * either pane goes through DecideDoctorNavigation, and its result either hides the window or gives
 * the host an address for the right side. Escape takes the same hiding route, in mode 1 only.
 */
#include "news/DoctorOnlineWnd.h"

#include "news/WebViewHost.h"
#include "news/WebViewKeywords.h"
#include "platform/WebBrowser.h"

void CDoctorView::OnBeforeNavigate2(const CString& strUrl)
{
    CWebViewHost* pHost = GetWebViewHost();
    if (!pHost) return;
    const DoctorDecision d = DecideDoctorNavigation(strUrl, pHost->IsQuoteConnected(), pHost->GetUserName());
    if (d.m_action == DoctorAction::Hide) pHost->HideDoctorWindow();
    else if (d.m_action == DoctorAction::OpenRight) pHost->OpenDoctorRightUrl(d.m_strRightUrl);
}

CDoctorOnlineWnd::CDoctorOnlineWnd(int nMode) : m_nMode(nMode) {}

CDoctorOnlineWnd::~CDoctorOnlineWnd()
{
    // This pointer only borrows the pane that m_pLeft owns, so it is cleared before that pane is
    // destroyed.
    m_pLeftView = nullptr;
    m_pLeft.reset();
    m_pRightView.reset();
}

int CDoctorOnlineWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1) return -1;
    CRect rc;
    GetClientRect(&rc);
    CWebBrowser* pLeft = CreateWebBrowser(this, CRect(0, 0, DOCTOR_LEFT_WIDTH, rc.Height()), DOCTOR_LEFT_PANE_ID);
    CWebBrowser* pRight =
        CreateWebBrowser(this, CRect(DOCTOR_LEFT_WIDTH, 0, rc.Width(), rc.Height()), DOCTOR_RIGHT_PANE_ID);
    // Both browsers are still raw pointers here, so a half-made pair must be deleted by hand;
    // deleting the null one does nothing.
    if (!pLeft || !pRight) {
        delete pLeft;
        delete pRight;
        return -1;
    }
    m_pLeft = std::make_unique<CDoctorView>(pLeft);
    m_pRightView = std::make_unique<CDoctorView>(pRight);
    m_pLeftView = m_pLeft.get();
    // Escape in either page hides the window as it does over the frame.
    for (CWebBrowser* pBrowser : {pLeft, pRight}) {
        pBrowser->SetPreTranslate([this](UINT nMessage, UINT nChar) {
            // FALSE leaves the key to the page; TRUE marks it as handled.
            if (nMessage != WM_KEYDOWN || nChar != VK_ESCAPE || m_nMode != 1) return FALSE;
            if (CWebViewHost* pHost = GetWebViewHost()) pHost->HideDoctorWindow();
            return TRUE;
        });
    }
    CWebViewHost* pHost = GetWebViewHost();
    const CString strServer = pHost ? pHost->GetExpertServer() : CString();
    m_pLeft->OpenUrl(strServer + "/newleff.asp");
    // In other modes the right pane gets no page here.
    if (m_nMode == 1) {
        const BOOL bConnected = pHost && pHost->IsQuoteConnected();
        m_pRightView->OpenUrl(DoctorIndexAddress(strServer, bConnected, pHost ? pHost->GetUserName() : CString()));
    }
    return 0;
}

void CDoctorOnlineWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A size message can come before OnCreate has made the panes.
    if (m_pLeft && m_pLeft->GetBrowser()) m_pLeft->GetBrowser()->MoveWindow(0, 0, DOCTOR_LEFT_WIDTH, cy);
    if (m_pRightView && m_pRightView->GetBrowser())
        m_pRightView->GetBrowser()->MoveWindow(DOCTOR_LEFT_WIDTH, 0, cx > DOCTOR_LEFT_WIDTH ? cx - DOCTOR_LEFT_WIDTH : 0,
                                               cy);
}

void CDoctorOnlineWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE && m_nMode == 1) {
        if (CWebViewHost* pHost = GetWebViewHost()) pHost->HideDoctorWindow();
        return;
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}
