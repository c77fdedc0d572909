/*
 * Ties an embedded browser to the screens around it. When a navigation starts, its address and the
 * host's state are turned into one decision, whose flags set the keyboard mode and pick the popup
 * or the host calls that follow. Later keyboard messages are routed by those flags together with
 * the host's current and popup blocks. The host is one pointer shared by the whole program, and it
 * may be null.
 */
#include "news/MainWebView.h"

#include "news/ColumnPopupDlg.h"
#include "news/WebViewHost.h"
#include "news/WebViewKeywords.h"
#include "platform/WebBrowser.h"

namespace {

CWebViewHost* g_pWebViewHost = nullptr;

}  // namespace

void SetWebViewHost(CWebViewHost* pHost)
{
    g_pWebViewHost = pHost;
}

CWebViewHost* GetWebViewHost()
{
    return g_pWebViewHost;
}

CMainWebView::CMainWebView() = default;

CMainWebView::~CMainWebView()
{
    // The browser's callbacks capture this pane's address, so they are cleared before the pane
    // goes.
    Attach(nullptr);
    if (m_pColumnDlg && m_pColumnDlg->IsWindow()) m_pColumnDlg->DestroyWindow();
}

void CMainWebView::Attach(CWebBrowser* pBrowser)
{
    // The old browser loses its hooks before the new one gets them, so at most one browser calls
    // into the pane.
    if (m_pBrowser) {
        m_pBrowser->SetBeforeNavigate(nullptr);
        m_pBrowser->SetPreTranslate(nullptr);
    }
    m_pBrowser = pBrowser;
    if (!m_pBrowser) return;
    m_pBrowser->SetBeforeNavigate([this](const CString& strUrl) { OnBeforeNavigate2(strUrl); });
    m_pBrowser->SetPreTranslate([this](UINT nMessage, UINT nChar) { return PreTranslateMessage(nMessage, nChar); });
}

void CMainWebView::OpenUrl(const CString& strUrl)
{
    if (m_pBrowser) m_pBrowser->OpenUrl(strUrl);
}

CString CMainWebView::GetURL() const
{
    return m_pBrowser ? m_pBrowser->GetLocationURL() : CString();
}

void CMainWebView::OnBeforeNavigate2(const CString& strUrl)
{
    CWebViewHost* pHost = GetWebViewHost();
    const std::vector<CString> notKeys = pHost ? pHost->GetWebNotKeys() : std::vector<CString>();
    const MainWebDecision d = DecideMainWebNavigation(strUrl, notKeys, pHost ? pHost->IsOnline() : FALSE);
    // Set before the returns below, so that a navigation without keywords refreshes the keyboard
    // flags too.
    m_bWebKeepsKeys = d.m_bWebKeepsKeys;
    m_bForwardChars = d.m_bForwardChars ? 1 : 0;
    if (d.m_bBusyMessage && pHost) pHost->ShowPageBusyMessage();
    if (!d.m_bKeywords) return;
    // A negative mode means no column link. The popup opens even without a host.
    if (d.m_nColumnMode >= 0) OpenColumnPopup(d.m_strColumnTag, d.m_strColumnUrl, d.m_nColumnMode);
    // The screens of the main view need it; without it they are skipped.
    if (!pHost) return;
    // Going back excludes the screens below, which are not exclusive among themselves and run in
    // this order.
    if (d.m_bBack) {
        pHost->OnBack();
        return;
    }
    if (d.m_bMarketOverview) pHost->ShowMarketOverview();
    if (d.m_bGoldStockScan) pHost->OnGoldStockScan();
    if (d.m_bSpecialPage) pHost->OnSpecialStockPage();
    if (d.m_bNews) pHost->OpenNewsLink(d.m_news);
}

void CMainWebView::OpenColumnPopup(const CString& strTag, const CString& strUrl, int nMode)
{
    // One popup at a time: the last link's.
    if (m_pColumnDlg && m_pColumnDlg->IsWindow()) m_pColumnDlg->DestroyWindow();
    m_pColumnDlg = std::make_unique<CColumnPopupDlg>();
    m_pColumnDlg->SetLink(strTag, strUrl, nMode);
    if (CWebViewHost* pHost = GetWebViewHost()) {
        m_pColumnDlg->m_block.m_strServer = pHost->GetWebServer();
        m_pColumnDlg->m_block.m_strUser = pHost->GetUserName();
    }
    if (!m_pColumnDlg->Create(IDD_COLUMN_POPUP)) return;
    m_pColumnDlg->CenterWindow();
    m_pColumnDlg->ShowWindow(SW_SHOW);
}

BOOL CMainWebView::PreTranslateMessage(UINT nMessage, UINT nChar)
{
    CWebViewHost* pHost = GetWebViewHost();
    switch (nMessage) {
    case WM_CHAR:
        if (!pHost) return FALSE;
        // With m_bForwardChars set, characters leave the page even if it keeps the keyboard. Key
        // presses below do not look at that flag.
        if (pHost->HasCurrentBlock() || (!m_bWebKeepsKeys && !pHost->HasPopupBlock()) || m_bForwardChars) {
            pHost->CharInput(nChar);
            return TRUE;
        }
        return FALSE;
    case WM_LBUTTONUP:
        // A click in the page turns forwarding on again until a navigation clears it.
        if (m_bForwardChars == 0) m_bForwardChars = 1;
        return FALSE;
    case WM_KEYDOWN:
        if (!pHost) return FALSE;
        // The page has the key as well.
        if (pHost->HasCurrentBlock() || (!m_bWebKeepsKeys && !pHost->HasPopupBlock())) pHost->KeyDownFromWeb(nChar);
        return FALSE;
    default: return FALSE;
    }
}
