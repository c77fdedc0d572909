// The web windows of the frame: the expert consultation window, the local
// service-page window, the portal dialog and the tutorial list.
#include <memory>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/SubsystemHooks.h"
#include "news/DoctorOnlineWnd.h"
#include "news/NewsViewDlg.h"
#include "news/OnlineWnd.h"
#include "news/WebDialogs.h"
#include "news/WebTJYWnd.h"
#include "news/WebViewKeywords.h"
#include "platform/HandlerScope.h"
#include "platform/SystemMetrics.h"

namespace {

// Each pointer holds the one window of its kind. The object can outlast its window, so code that
// uses the window tests IsWindow as well as the pointer.
std::unique_ptr<CDoctorOnlineWnd> g_pDoctorWnd;
std::unique_ptr<COnlineWnd> g_pOnlineWnd;
std::unique_ptr<CWebTJYWnd> g_pWebDeskWnd;
std::unique_ptr<CPortalDlg> g_pPortalDlg;

// Makes the window over the rectangle of the view and shows it; a window
// that cannot be made is dropped.
template <class T>
BOOL ShowOver(std::unique_ptr<T>& pWnd, CWnd* pView, const CRect& rc)
{
    // The pointer comes in by reference, so the reset on failure empties the caller's global too
    // and the hooks then report no window.
    if (!pWnd->Create(nullptr, WS_CHILD | WS_VISIBLE, rc, pView, 0)) {
        pWnd.reset();
        return FALSE;
    }
    pWnd->ShowWindow(SW_SHOW);
    return TRUE;
}

void CloseConsultWindow()
{
    if (!g_pDoctorWnd) return;
    // A window that has already gone skips the destroy, but its object is still handed on for
    // deletion.
    if (g_pDoctorWnd->IsWindow()) g_pDoctorWnd->DestroyWindow();
    DeleteAfterHandlers(g_pDoctorWnd);
}

}  // namespace

BOOL RunTutorialDlg(CWnd* pParent, const std::map<CString, CString>& items, CString& strSelected)
{
    CTutorialDlg dlg(pParent);
    // The dialog gets the address of the caller's map, which therefore has to stay unchanged until
    // DoModal returns. strSelected is written only after OK.
    dlg.SetTutorialMap(&items);
    if (dlg.DoModal() != IDOK) return FALSE;
    strSelected = dlg.m_strChosen;
    return TRUE;
}

BOOL ShowPortalDlg(CWnd* pView)
{
    // The window exists from the show request until the user closes it.
    if (g_pPortalDlg && g_pPortalDlg->IsWindow()) {
        g_pPortalDlg->ShowWindow(SW_SHOW);
        return TRUE;
    }
    // This is reached with no object or with one whose window was closed; the assignment deletes
    // such a leftover. The dialog is modeless, so it has to be owned outside this function.
    g_pPortalDlg = std::make_unique<CPortalDlg>(pView);
    if (!g_pPortalDlg->Create(IDD_PORTAL, pView)) {
        g_pPortalDlg.reset();
        return FALSE;
    }
    // Only a newly made dialog is centred. One that is still open is shown again where the user
    // left it.
    g_pPortalDlg->CenterWindow();
    g_pPortalDlg->ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL OpenConsultWindow(CWnd* pView, const CRect& rcBlock)
{
    // A hidden window does not count as shown, so it is destroyed and replaced by a new one rather
    // than brought back.
    if (IsConsultWindowShown()) return TRUE;
    CloseWebDeskWindow();
    return MakeConsultWindow(pView, rcBlock, 1);
}

BOOL MakeConsultWindow(CWnd* pView, const CRect& rcBlock, int nMode)
{
    // The old window has to go first, because the assignment below overwrites the only pointer to
    // it.
    CloseConsultWindow();
    g_pDoctorWnd = std::make_unique<CDoctorOnlineWnd>(nMode);
    return ShowOver(g_pDoctorWnd, pView, rcBlock);
}

int GetShownConsultMode()
{
    // The test for a shown window also proves that the pointer is not NULL before the mode is
    // read.
    return IsConsultWindowShown() ? g_pDoctorWnd->m_nMode : 0;
}

void SetConsultRightUrl(const CString& strUrl)
{
    // This only stores the address. OpenConsultRightUrl reads it from the frame, so it has to be
    // set before that call.
    if (g_pMainFrame) g_pMainFrame->m_strConsultUrl = strUrl;
}

void OpenConsultRightUrl()
{
    if (!IsConsultWindowShown() || !g_pDoctorWnd->GetRightView() || !g_pMainFrame) return;
    g_pDoctorWnd->GetRightView()->OpenUrl(g_pMainFrame->m_strConsultUrl);
}

BOOL IsConsultWindowShown()
{
    // m_bHidden is set by HideConsultOrOnlineWindow. A hidden window still exists, and the flag
    // alone sets it apart from a shown one.
    return g_pDoctorWnd && g_pDoctorWnd->IsWindow() && !g_pDoctorWnd->m_bHidden;
}

BOOL MakeOnlineWindow(CWnd* pView, const CRect& rcBlock, int nMode, const CString& strUser, long nStock)
{
    CloseOnlineWindow();
    g_pOnlineWnd = std::make_unique<COnlineWnd>(nMode);
    // User and stock are set before ShowOver creates the window, so they are in place during
    // creation. Stock 0 is passed on; -1 is left out.
    if (!strUser.IsEmpty()) g_pOnlineWnd->SetUserName(strUser);
    if (nStock >= 0) g_pOnlineWnd->SetStockCode(nStock);
    return ShowOver(g_pOnlineWnd, pView, rcBlock);
}

BOOL IsOnlineWindowShown()
{
    return g_pOnlineWnd && g_pOnlineWnd->IsWindow() && !g_pOnlineWnd->m_bHidden;
}

void CloseOnlineWindow()
{
    if (!g_pOnlineWnd) return;
    if (g_pOnlineWnd->IsWindow()) g_pOnlineWnd->DestroyWindow();
    DeleteAfterHandlers(g_pOnlineWnd);
}

void CloseConsultAndOnlineWindows()
{
    CloseConsultWindow();
    CloseOnlineWindow();
    // The local pages lie over the block area too: a screen shown there
    // takes their place.
    CloseWebDeskWindow();
}

BOOL HideConsultOrOnlineWindow(BOOL bOnline)
{
    if (bOnline) {
        if (!IsOnlineWindowShown()) return FALSE;
        g_pOnlineWnd->ShowWindow(SW_HIDE);
        // The flag has to change together with the visibility, since the shown test reads the
        // flag. A second hide therefore returns FALSE.
        g_pOnlineWnd->m_bHidden = 1;
        return TRUE;
    }
    if (!IsConsultWindowShown()) return FALSE;
    g_pDoctorWnd->ShowWindow(SW_HIDE);
    g_pDoctorWnd->m_bHidden = 1;
    return TRUE;
}

BOOL OpenWebDeskWindow(CWnd* pView, const CRect& rc, int nPage)
{
    // The consultation window and an earlier service page make room here; the online page window
    // is left as it is.
    CloseConsultWindow();
    CloseWebDeskWindow();
    g_pWebDeskWnd = std::make_unique<CWebTJYWnd>();
    // A page number outside 0 to LOCAL_PAGE_COUNT - 1 sets no flag and so never writes past the
    // array, but the window is still made.
    if (nPage >= 0 && nPage < LOCAL_PAGE_COUNT) g_pWebDeskWnd->m_bShowPage[nPage] = TRUE;
    g_pWebDeskWnd->m_strStockServer = GetStockServerSite();
    return ShowOver(g_pWebDeskWnd, pView, rc);
}

void MoveWebWindows(const CRect& rcBlock)
{
    // A missing window is skipped. A hidden one is moved too, as only its existence is tested.
    const auto follow = [&](CWnd* pWnd) {
        if (pWnd && pWnd->IsWindow()) pWnd->MoveWindow(rcBlock.left, rcBlock.top, rcBlock.Width(), rcBlock.Height());
    };
    follow(g_pDoctorWnd.get());
    follow(g_pOnlineWnd.get());
    // 我的资讯's page fills the screen's area, whatever the window's size.
    if (g_pWebDeskWnd && !g_pWebDeskWnd->m_bShowPage[LOCAL_PAGE_MY_NEWS]) follow(g_pWebDeskWnd.get());
}

BOOL HasWebDeskWindow()
{
    return g_pWebDeskWnd && g_pWebDeskWnd->IsWindow();
}

void CloseWebDeskWindow()
{
    if (!g_pWebDeskWnd) return;
    if (g_pWebDeskWnd->IsWindow()) g_pWebDeskWnd->DestroyWindow();
    DeleteAfterHandlers(g_pWebDeskWnd);
}

BOOL OpenNewsViewer(const NewsLinkValues& news)
{
    // The braced values are matched by position: title, id, author, source, date. A viewer pointer
    // other than NULL becomes TRUE.
    return OpenNewsColumnViewer(news.m_strClassId, {news.m_strTitle, news.m_strNewsId, news.m_strAuthor,
                                                    news.m_strSource, news.m_strDate}) != nullptr;
}
