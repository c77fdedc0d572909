/*
 * Hosts one browser pane for the local pages. OnCreate builds the pane, loads the mini page and
 * then opens the pages requested in m_bShowPage; later navigations reach OnBeforeNavigate2, which
 * lets DecideWebDeskNavigation choose between the market overview and a local page.
 */
#include "news/WebTJYWnd.h"

#include "news/WebViewHost.h"
#include "news/WebViewKeywords.h"
#include "platform/WebBrowser.h"

void CWebTJYView::OnBeforeNavigate2(const CString& strUrl)
{
    const int nAction = DecideWebDeskNavigation(strUrl);
    if (nAction < 0) return;
    CWebViewHost* pHost = GetWebViewHost();
    // WEBDESK_MARKET_OVERVIEW (100) is no page index, so this case must leave before
    // LocalPageAddress is called.
    if (nAction == WEBDESK_MARKET_OVERVIEW) {
        if (pHost) pHost->ShowMarketOverview();
        return;
    }
    OpenUrl(LocalPageAddress(pHost ? pHost->GetAppDir() : CString(), nAction));
}

CString WebMiniPageHtml(const CString& strStockServer)
{
    return "<html><head><title>Tavrin迷你页</title><meta http-equiv=\"refresh\" content=\"0.5; url=" + strStockServer +
           "/mini.html\"></head><body></body></html>";
}

CWebTJYWnd::CWebTJYWnd() = default;

CWebTJYWnd::~CWebTJYWnd() = default;

int CWebTJYWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1) return -1;
    // Without a pane the frame stays empty; the window itself is made.
    CWebBrowser* pBrowser = CreateWebBrowser(this, CRect(0, 0, 0, 0), 0xE900);
    if (!pBrowser) return 0;
    m_pView = std::make_unique<CWebTJYView>(pBrowser);
    CRect rc;
    GetClientRect(&rc);
    pBrowser->MoveWindow(&rc);
    pBrowser->LoadHtml(WebMiniPageHtml(m_strStockServer));
    CWebViewHost* pHost = GetWebViewHost();
    const CString strAppDir = pHost ? pHost->GetAppDir() : CString();
    for (int nPage = 0; nPage < LOCAL_PAGE_COUNT; ++nPage) {
        if (!m_bShowPage[nPage]) continue;
        m_pView->OpenUrl(LocalPageAddress(strAppDir, nPage));
        // A request is used up once its page was opened.
        m_bShowPage[nPage] = FALSE;
    }
    return 0;
}

void CWebTJYWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // There is no pane to resize when the browser could not be made.
    if (m_pView && m_pView->GetBrowser()) m_pView->GetBrowser()->MoveWindow(0, 0, cx, cy);
}
