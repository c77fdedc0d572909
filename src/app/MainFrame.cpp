#include "app/MainFrame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/StockApp.h"
#include "controls/ColorTable.h"
#include "dialogs/AppearanceDlg.h"
#include "dialogs/DetectDlg.h"
#include "dialogs/GroupDefineDlg.h"
#include "dialogs/SmallDlgs.h"
#include "net/GroupUpdateDlg.h"
#include "platform/HotKey.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "portfolio/Portfolio.h"

CMainFrame* g_pMainFrame = nullptr;
BOOL g_bInTray = FALSE;
BOOL g_bTrayIconPending = TRUE;

namespace {

constexpr UINT VIEW_ID = 0xE900;
// The application title (string 57344).
constexpr char kAppTitle[] = "TavrinOrleskLevel-2";
constexpr char kTrayTip[] = "TavrinOrlesk";

// Which floating windows were visible when the frame went to the tray.
BOOL g_bTip1Visible = FALSE;
BOOL g_bTip2Visible = FALSE;

QRect ScreenArea()
{
    QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

CMainFrame::CMainFrame()
{
    g_pMainFrame = this;
}

CMainFrame::~CMainFrame()
{
    m_trayIcon.Remove();
    theApp.m_bShuttingDown = 1;
    if (IsWindow()) DestroyWindow();
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

BOOL CMainFrame::LoadFrame()
{
    const CRect rc = FullGeometry();
    if (!CreateEx(0, kTrayTip, WS_OVERLAPPEDWINDOW, rc, nullptr, 0)) return FALSE;
    // The minimum tracking size: the centred geometry's size.
    const QRect area = ScreenArea();
    const int w = area.width(), h = area.height();
    m_hWnd->setMinimumSize(w * 7 / 8 - w / 8, h * 8 / 9 - h / 9);
    return m_wndView.IsWindow();
}

int CMainFrame::OnCreate()
{
    if (CWnd::OnCreate() == -1) return -1;
    CRect rcClient;
    GetClientRect(&rcClient);
    if (!m_wndView.CreateEx(WS_EX_CLIENTEDGE, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, VIEW_ID))
        return -1;
    char buffer[100];
    GetPrivateProfileString("System", "Toolbar", "1", buffer, sizeof(buffer), "TVORK.ini");
    m_bShowToolbar = std::atoi(buffer);
    m_wndView.SetFocus();
    RegisterHotKey(this, 1, MOD_ALT, 'Q');
    RegisterHotKey(this, 2, MOD_ALT, 'X');
    RegisterHotKey(this, 3, MOD_ALT, 'J');
    RegisterHotKey(this, 4, MOD_ALT, 'F');
    RegisterHotKey(this, 5, MOD_ALT, VK_F8);
    return 0;
}

CRect CMainFrame::FullGeometry()
{
    const QRect area = ScreenArea();
    return CRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
}

CRect CMainFrame::CentredGeometry()
{
    const QRect area = ScreenArea();
    const int w = area.width(), h = area.height();
    return CRect(area.left() + w / 8, area.top() + h / 9, area.left() + w * 7 / 8, area.top() + h * 8 / 9);
}

void CMainFrame::ApplyWindowSize()
{
    if (!IsWindow()) return;
    m_bPlacing = TRUE;
    const CRect rc = m_bMaximized ? FullGeometry() : CentredGeometry();
    MoveWindow(&rc, TRUE);
    m_bPlacing = FALSE;
}

void CMainFrame::ToggleWindowSize()
{
    m_wndView.HideFloatingBars();
    m_bMaximized = !m_bMaximized;
    ApplyWindowSize();
}

void CMainFrame::LayoutCaptionButtons()
{
    CRect rc;
    GetWindowRect(&rc);
    m_rcCloseBtn = CRect(rc.right - 27, rc.top + 2, rc.right, rc.top + 21);
    m_rcMaxBtn = CRect(rc.right - 56, rc.top + 2, rc.right - 29, rc.top + 21);
    m_rcMinBtn = CRect(rc.right - 85, rc.top + 2, rc.right - 58, rc.top + 21);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED) {
        // The frame never stays minimised: it goes to the tray.
        ShowWindow(SW_RESTORE);
        HideToTray();
        return;
    }
    if (nType == SIZE_MAXIMIZED && !m_bPlacing) {
        // The system's maximised state is not taken; the maximise button
        // switches between the frame's two geometries instead.
        ShowWindow(SW_RESTORE);
        ToggleWindowSize();
        return;
    }
    LayoutCaptionButtons();
    if (m_wndView.IsWindow()) m_wndView.MoveWindow(0, 0, cx, cy, TRUE);
}

void CMainFrame::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    LayoutCaptionButtons();
}

void CMainFrame::HideBarsForTray()
{
    g_bTip1Visible = m_wndView.m_tipWnd1.IsWindow() && m_wndView.m_tipWnd1.IsWindowVisible();
    g_bTip2Visible = m_wndView.m_tipWnd2.IsWindow() && m_wndView.m_tipWnd2.IsWindowVisible();
    if (m_wndView.m_tipWnd2.IsWindow()) m_wndView.m_tipWnd2.ShowWindow(SW_HIDE);
    if (m_wndView.m_tipWnd1.IsWindow()) m_wndView.m_tipWnd1.ShowWindow(SW_HIDE);
    m_wndView.EnableWindow(FALSE);
}

void CMainFrame::RestoreBarsFromTray()
{
    m_wndView.EnableWindow(TRUE);
    if (g_bTip1Visible && m_wndView.m_tipWnd1.IsWindow()) m_wndView.m_tipWnd1.ShowWindow(SW_SHOW);
    if (g_bTip2Visible && m_wndView.m_tipWnd2.IsWindow()) m_wndView.m_tipWnd2.ShowWindow(SW_SHOW);
}

void CMainFrame::HideToTray()
{
    ShowWindow(SW_HIDE);
    HideBarsForTray();
    if (g_bInTray) return;
    if (g_bTrayIconPending) {
        // The icon is added once and stays until the frame goes.
        m_trayIcon.Add(this, WM_TRAY_NOTIFY, TRAY_ICON_ID, "", kTrayTip);
        g_bTrayIconPending = FALSE;
    }
    g_bInTray = TRUE;
}

void CMainFrame::RestoreFromTray()
{
    ShowWindow(SW_SHOW);
    RestoreBarsFromTray();
    m_wndView.SetFocus();
    g_bInTray = FALSE;
}

void CMainFrame::ConfirmExit()
{
    const CString strText = CString("真的要退出") + kAppTitle + "吗?";
    if (MessageBox(strText, "警告", MB_YESNO) == IDYES) OnClose();
}

void CMainFrame::OnClose()
{
    m_wndView.CloseGroupUpdateDlg();
    m_wndView.DeleteGroupUpdate();
    DestroyWindow();
}

void CMainFrame::PostNcDestroy()
{
    CWnd::PostNcDestroy();
    // The program ends with its main window.
    if (theApp.m_pMainWnd == this) QCoreApplication::quit();
}

void CMainFrame::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    if (m_wndView.IsWindow()) m_wndView.SetFocus();
}

void CMainFrame::OnTimer(UINT nIDEvent)
{
    if ((nIDEvent == 900 || nIDEvent == 1400) && m_wndView.IsWindow()) m_wndView.SetFocus();
}

BOOL CMainFrame::OnCommand(UINT nID, UINT nCode)
{
    // The view (and through it the current block) has the first word.
    if (m_wndView.IsWindow() && m_wndView.RouteCommand(nID)) return TRUE;
    switch (nID) {
    case ID_PORTFOLIO:
        RunPortfolio(this);
        return TRUE;
    case ID_GROUP_DEFINE: {
        CGroupDefineDlg dlg(this);
        dlg.DoModal();
        return TRUE;
    }
    case ID_HOLDER_DETECT:
        ShowHolderDetector();
        return TRUE;
    case ID_MAIN_FORCE_DETECT:
        ShowMainForceDetector();
        return TRUE;
    case ID_APPEARANCE:
        RunAppearance();
        return TRUE;
    case ID_ABOUT: {
        CAboutDlg dlg(this);
        dlg.DoModal();
        return TRUE;
    }
    case ID_GROUP_STAGE_STAT:
    case ID_COST_CALC:
    case ID_SELL_CALC:
        // The view's own commands.
        if (m_wndView.IsWindow()) m_wndView.SendCommand(nID, nCode);
        return TRUE;
    default:
        break;
    }
    return CWnd::OnCommand(nID, nCode);
}

namespace {

// Makes the detector when there is none or its window has gone, shows it,
// and selects the stock of a given code.
template <class D>
void ShowDetector(std::unique_ptr<D>& pDlg, CDatabase& db, CChildView& view, const CString& strCode)
{
    if (pDlg && !pDlg->IsWindow()) pDlg.reset();
    if (!pDlg) {
        pDlg = std::make_unique<D>();
        pDlg->m_pDatabase = &db;
        pDlg->m_runKeyCommand = [&view](const CString& s) { view.RunKeyCommand(s); };
        if (!pDlg->Create(D::IDD)) {
            pDlg.reset();
            return;
        }
        // Without a database it closed itself while opening.
        if (!pDlg->IsWindow()) return;
    }
    pDlg->ShowWindow(SW_SHOW);
    if (!strCode.IsEmpty()) pDlg->SelectStock(strCode);
}

}  // namespace

void CMainFrame::ShowHolderDetector(const CString& strCode)
{
    ShowDetector(m_pHolderDetect, m_database, m_wndView, strCode);
}

void CMainFrame::ShowMainForceDetector(const CString& strCode)
{
    ShowDetector(m_pMainForceDetect, m_database, m_wndView, strCode);
}

void CMainFrame::RunAppearance()
{
    CAppearanceDlg dlg(this);
    dlg.m_strScheme = g_strColorScheme;
    if (dlg.DoModal() != IDOK) return;
    g_strColorScheme = dlg.m_strScheme;
    LoadColorScheme(g_strColorScheme, g_colorTable);
    if (m_wndView.IsWindow()) m_wndView.Invalidate(TRUE);
}

LRESULT CMainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TRAY_NOTIFY) {
        if (lParam == WM_LBUTTONDOWN || lParam == WM_RBUTTONDOWN) RestoreFromTray();
        return 0;
    }
    return CWnd::OnMessage(message, wParam, lParam);
}

void CMainFrame::ClosePopupWindows() {}

void CMainFrame::ShowFrameWindow() {}

void CMainFrame::MoveFrameWindows(const CRect&) {}

BOOL CMainFrame::EnableMenuCommand(int, UINT)
{
    // The frame's menu comes with its bars and commands.
    return FALSE;
}
