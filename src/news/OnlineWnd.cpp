/*
 * Shows one online service page in a browser pane that fills its window. The user name and stock
 * code have to be set before the window is created, because OnCreate builds the address from them
 * and opens it once. A back link, Escape in the browser and Escape in the window itself all end in
 * HideWindow, which asks the host to hide the window.
 */
#include "news/OnlineWnd.h"

#include "news/WebViewHost.h"
#include "platform/WebBrowser.h"

namespace {

void HideWindow()
{
    if (CWebViewHost* pHost = GetWebViewHost()) pHost->HideOnlineWindow();
}

}  // namespace

void COnlineView::OnBeforeNavigate2(const CString& strUrl)
{
    // The page's way back is a link to "#Back"; the navigation itself goes on.
    const int nHash = strUrl.Find('#');
    // "Back" may stand anywhere after the first '#', so "#GoBack" counts too, while a "Back"
    // before it does not.
    if (nHash >= 0 && strUrl.Mid(nHash + 1).Find("Back") >= 0) HideWindow();
}

CString OnlinePageAddress(const CString& strServer, int nMode, const CString& strUser, const CString& strStock)
{
    CString strUrl;
    strUrl.Format("%s/online/Default.aspx?mode=%d&username=%s&stockcode=%s", strServer.GetString(), nMode,
                  strUser.GetString(), strStock.GetString());
    return strUrl;
}

COnlineWnd::COnlineWnd(int nMode) : m_nMode(nMode) {}

COnlineWnd::~COnlineWnd() = default;

void COnlineWnd::SetStockCode(long nFullCode)
{
    m_nStockCode = nFullCode;
    CString strCode;
    // A full code of 1600000 has seven digits and becomes "600000"; a code of 1 is padded to
    // "000001".
    strCode.Format("%ld", nFullCode);
    if (strCode.GetLength() > 6) strCode = strCode.Right(6);
    while (strCode.GetLength() < 6) strCode = "0" + strCode;
    m_strStockCode = strCode;
}

int COnlineWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1) return -1;
    CRect rc;
    GetClientRect(&rc);
    CWebBrowser* pBrowser = CreateWebBrowser(this, rc, ONLINE_PANE_ID);
    if (!pBrowser) return -1;
    m_pView = std::make_unique<COnlineView>(pBrowser);
    // Escape pressed in the browser pane is caught here and consumed; other keys are left to the
    // pane.
    pBrowser->SetPreTranslate([](UINT nMessage, UINT nChar) {
        if (nMessage != WM_KEYDOWN || nChar != VK_ESCAPE) return FALSE;
        HideWindow();
        return TRUE;
    });
    CWebViewHost* pHost = GetWebViewHost();
    m_pView->OpenUrl(OnlinePageAddress(pHost ? pHost->GetWebServer() : CString(), m_nMode, m_strUserName,
                                       m_strStockCode));
    return 0;
}

void COnlineWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A size message can come before OnCreate has made the view, hence the tests.
    if (m_pView && m_pView->GetBrowser()) m_pView->GetBrowser()->MoveWindow(0, 0, cx, cy);
}

void COnlineWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE) {
        HideWindow();
        return;
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}
