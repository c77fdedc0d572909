// The web windows of the frame: the expert consultation window, the local
// service-page window, the portal dialog and the tutorial list.
#include <memory>

#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/SubsystemHooks.h"
#include "news/DoctorOnlineWnd.h"
#include "news/NewsViewDlg.h"
#include "news/WebDialogs.h"
#include "news/WebTJYWnd.h"
#include "news/WebViewKeywords.h"
#include "platform/SystemMetrics.h"

namespace {

std::unique_ptr<CDoctorOnlineWnd> g_pDoctorWnd;
CString g_strDoctorRightUrl;
std::unique_ptr<CWebTJYWnd> g_pWebDeskWnd;
std::unique_ptr<CPortalDlg> g_pPortalDlg;

void CloseConsultWindow()
{
    if (!g_pDoctorWnd) return;
    if (g_pDoctorWnd->IsWindow()) g_pDoctorWnd->DestroyWindow();
    g_pDoctorWnd.reset();
}

}  // namespace

BOOL RunTutorialDlg(CWnd* pParent, const std::map<CString, CString>& items, CString& strSelected)
{
    CTutorialDlg dlg(pParent);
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
    g_pPortalDlg = std::make_unique<CPortalDlg>(pView);
    if (!g_pPortalDlg->Create(IDD_PORTAL, pView)) {
        g_pPortalDlg.reset();
        return FALSE;
    }
    g_pPortalDlg->CenterWindow();
    g_pPortalDlg->ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL OpenConsultWindow(CWnd* pView, const CRect& rcBlock)
{
    if (IsConsultWindowShown()) return TRUE;
    CloseConsultWindow();
    CloseWebDeskWindow();
    g_pDoctorWnd = std::make_unique<CDoctorOnlineWnd>(1);
    if (!g_pDoctorWnd->Create(nullptr, WS_CHILD | WS_VISIBLE, rcBlock, pView, 0)) {
        g_pDoctorWnd.reset();
        return FALSE;
    }
    g_pDoctorWnd->ShowWindow(SW_SHOW);
    return TRUE;
}

void SetConsultRightUrl(const CString& strUrl)
{
    g_strDoctorRightUrl = strUrl;
}

void OpenConsultRightUrl()
{
    if (!IsConsultWindowShown() || !g_pDoctorWnd->GetRightView()) return;
    g_pDoctorWnd->GetRightView()->OpenUrl(g_strDoctorRightUrl);
}

BOOL IsConsultWindowShown()
{
    return g_pDoctorWnd && g_pDoctorWnd->IsWindow() && !g_pDoctorWnd->m_bHidden;
}

void CloseConsultAndOnlineWindows()
{
    CloseConsultWindow();
    // The local pages lie over the block area too: a screen shown there
    // takes their place.
    CloseWebDeskWindow();
}

BOOL HideConsultOrOnlineWindow(BOOL bOnline)
{
    if (bOnline || !IsConsultWindowShown()) return FALSE;
    g_pDoctorWnd->ShowWindow(SW_HIDE);
    g_pDoctorWnd->m_bHidden = 1;
    return TRUE;
}

BOOL OpenWebDeskWindow(CWnd* pView, const CRect& rc, int nPage)
{
    CloseConsultWindow();
    CloseWebDeskWindow();
    g_pWebDeskWnd = std::make_unique<CWebTJYWnd>();
    if (nPage >= 0 && nPage < LOCAL_PAGE_COUNT) g_pWebDeskWnd->m_bShowPage[nPage] = TRUE;
    g_pWebDeskWnd->m_strStockServer = GetStockServerSite();
    if (!g_pWebDeskWnd->Create(nullptr, WS_CHILD | WS_VISIBLE, rc, pView, 0)) {
        g_pWebDeskWnd.reset();
        return FALSE;
    }
    g_pWebDeskWnd->ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL HasWebDeskWindow()
{
    return g_pWebDeskWnd && g_pWebDeskWnd->IsWindow();
}

void CloseWebDeskWindow()
{
    if (!g_pWebDeskWnd) return;
    if (g_pWebDeskWnd->IsWindow()) g_pWebDeskWnd->DestroyWindow();
    g_pWebDeskWnd.reset();
}

BOOL OpenNewsViewer(const NewsLinkValues& news)
{
    return OpenNewsColumnViewer(news.m_strClassId, {news.m_strTitle, news.m_strNewsId, news.m_strAuthor,
                                                    news.m_strSource, news.m_strDate}) != nullptr;
}
