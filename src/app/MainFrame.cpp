// The main frame: creation, geometry, the tray, the caption strip, the
// menu's owner drawing and command states, closing, the sector-index names.
#include "app/MainFrame.h"
#include "app/PageHostImpl.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "blocks/BlockHost.h"
#include "blocks/LineTipWnd.h"
#include "charts/draw/DrawToolBlock.h"
#include "data/SectorWatcher.h"
#include "net/GroupUpdateDlg.h"
#include "platform/Accel.h"
#include "platform/CmdUI.h"
#include "platform/Dialog.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/HotKey.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/SystemMetrics.h"
#include "platform/SystemPath.h"
#include "platform/WindowRoles.h"

CMainFrame* g_pMainFrame = nullptr;
BOOL g_bInTray = FALSE;
BOOL g_bTrayIconPending = TRUE;

// The accelerator table 197 (MenuResources.cpp).
extern const ACCEL g_mainAccelerators[];
extern const int g_nMainAccelerators;

namespace {

constexpr UINT VIEW_ID = 0xE900;
constexpr int kCaptionButtonWidth = 17;
constexpr int kCaptionButtonHeight = 19;
// The longest wait for the window manager to bring a minimised frame back
// before it goes to the tray.
constexpr UINT TIMER_TRAY_WAIT = 1401;
// While the frame waits for the window manager to take its minimise back.
constexpr UINT TIMER_TRAY_RECHECK = 1402;
// How long a frame shown again from the tray keeps its state against the
// window manager's: a window manager that takes a window back may first give
// it another state (restored where it was left maximised).
constexpr UINT TIMER_TRAY_SETTLE = 1403;

// Which floating windows were visible when the frame went to the tray.
BOOL g_bTip1Visible = FALSE;
BOOL g_bTip2Visible = FALSE;
BOOL g_bDrawToolVisible = FALSE;

QRect ScreenArea()
{
    QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? pScreen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A CCmdUI that applies the answers to an item of a menu.
class CMenuCmdUI : public CCmdUI
{
public:
    CMenuCmdUI(UINT nID, CMenu& menu, int nIndex) : CCmdUI(nID), m_menu(menu)
    {
        m_nIndex = nIndex;
    }

protected:
    void DoEnable(BOOL bOn) override
    {
        m_menu.EnableMenuItem(static_cast<UINT>(m_nIndex), MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    }
    void DoSetCheck(int nCheck) override
    {
        m_menu.CheckMenuItem(static_cast<UINT>(m_nIndex), MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
    void DoSetText(const CString& strText) override
    {
        const UINT nState = m_menu.GetMenuState(static_cast<UINT>(m_nIndex), MF_BYPOSITION);
        m_menu.ModifyMenu(static_cast<UINT>(m_nIndex), MF_BYPOSITION | MF_STRING | (nState & (MF_GRAYED | MF_CHECKED)),
                          m_nID, strText);
    }

private:
    CMenu& m_menu;
};

// The caption strip at the right end of the menu row: the picture of bitmap
// 644 with the minimise, maximise/restore and close buttons; pressing
// elsewhere on it drags the window.
class CaptionStrip : public QWidget
{
public:
    explicit CaptionStrip(CMainFrame* pFrame) : m_pFrame(pFrame)
    {
        setFixedSize(3 * kCaptionButtonWidth + 24, kCaptionButtonHeight + 2);
        m_back.LoadResource(IDB_CAPTION);
        m_min.LoadResource(IDB_CAPTION_MIN);
        m_max.LoadResource(IDB_CAPTION_MAX);
        m_restore.LoadResource(IDB_CAPTION_RESTORE);
        m_close.LoadResource(IDB_CAPTION_CLOSE);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (const QImage* pBack = m_back.GetImage()) p.drawImage(rect(), *pBack);
        const int w = width();
        auto draw = [&](const CPicture& pic, int nRight) {
            if (const QImage* pImage = pic.GetImage())
                p.drawImage(QRect(nRight - kCaptionButtonWidth, 1, kCaptionButtonWidth, kCaptionButtonHeight), *pImage);
        };
        draw(m_close, w - 2);
        draw(m_pFrame->m_bMaximized ? m_restore : m_max, w - 2 - kCaptionButtonWidth);
        draw(m_min, w - 2 - 2 * kCaptionButtonWidth);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const QPoint g = e->globalPosition().toPoint();
        const CPoint pt(g.x(), g.y());
        m_pFrame->LayoutCaptionButtons();
        if (m_pFrame->m_rcCloseBtn.PtInRect(pt) || m_pFrame->m_rcMaxBtn.PtInRect(pt) ||
            m_pFrame->m_rcMinBtn.PtInRect(pt)) {
            m_pFrame->OnCaptionClick(pt);
            return;
        }
        if (QWindow* pWindow = window()->windowHandle()) pWindow->startSystemMove();
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { m_pFrame->ToggleWindowSize(); }

private:
    CMainFrame* m_pFrame;
    CPicture m_back, m_min, m_max, m_restore, m_close;
};

}  // namespace

void CWrapToolBar::SetColumns(int nColumns)
{
    m_nColumns = nColumns;
    for (int i = 0; i < GetButtonCount(); ++i)
        SetButtonStyle(i, nColumns > 0 && (i + 1) % nColumns == 0 ? TBBS_WRAPPED : TBBS_BUTTON);
    RecalcLayout();
}

void CWrapToolBar::OnClose()
{
    // Through the view, which lays the chart out again without the bar's
    // strip.
    if (CBlockHost* pHost = GetBlockHost()) pHost->ShowDrawToolBar(FALSE);
    ShowWindow(SW_HIDE);
    if (m_pOwner && m_pOwner->IsWindow()) m_pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(ID_DRAW_MODE_OFF, 0), 0);
}

CMainFrame::CMainFrame()
{
    g_pMainFrame = this;
}

CMainFrame::~CMainFrame()
{
    m_trayIcon.Remove();
    DestroyDetectors();
    theApp.m_bShuttingDown = 1;
    if (IsWindow()) DestroyWindow();
    // The bar menu's handle goes before the records that draw its items.
    DestroyMenuHandle(m_hMenuBar);
    m_hMenuBar = nullptr;
    // The menu empties the image lists it was given, which go before it.
    m_menu.DestroyOwnerDrawMenu();
    if (g_pMainFrame == this) {
        SetFrameAccelerators(nullptr, nullptr, 0);
        g_pMainFrame = nullptr;
    }
}

BOOL CMainFrame::LoadFrame()
{
    const CRect rc = FullGeometry();
    if (!CreateEx(0, APP_TITLE, WS_OVERLAPPEDWINDOW, rc, nullptr, 0)) return FALSE;
    SetMessageBoxCaption(APP_TITLE);
    UpdateMinimumSize();
    return m_wndView.IsWindow();
}

int CMainFrame::OnCreate()
{
    if (CWnd::OnCreate() == -1) return -1;
    // The menu bar and the view cover the frame: it needs no image of its
    // own (a screen's worth of pixels at the first paint).
    SetPaintsNothing();
    if (!OnCreateClient()) return -1;
    // The radar bars' Ctrl+1..4, F10 and the others work from the floating
    // windows and modeless dialogs too.
    SetFrameAccelerators(this, g_mainAccelerators, g_nMainAccelerators);
    RegisterHotKey(this, 1, MOD_ALT, 'Q');
    RegisterHotKey(this, 2, MOD_ALT, 'X');
    RegisterHotKey(this, 3, MOD_ALT, 'J');
    RegisterHotKey(this, 4, MOD_ALT, 'F');
    RegisterHotKey(this, 5, MOD_ALT, VK_F8);
    return 0;
}

BOOL CMainFrame::OnCreateClient()
{
    if (!m_wndView.CreateEx(WS_EX_CLIENTEDGE, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, VIEW_ID))
        return FALSE;
    if (!m_wndToolBar.CreateBar(this, "", 0xE800)) return FALSE;
    char buffer[100];
    GetPrivateProfileString("System", "Toolbar", "1", buffer, sizeof(buffer), "TVORK.ini");
    m_bShowToolbar = std::atoi(buffer);
    CreateFloatingBars();
    m_wndView.SetFocus();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Geometry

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

void CMainFrame::UpdateMinimumSize()
{
    // The minimum tracking size is the centred geometry's size, frame and
    // all; the window's minimum is that of its client area.
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    CRect frame, client;
    GetWindowRect(&frame);
    GetClientRect(&client);
    m_hWnd->setMinimumSize(std::max(0, w * 7 / 8 - w / 8 - (frame.Width() - client.Width())),
                           std::max(0, h * 8 / 9 - h / 9 - (frame.Height() - client.Height())));
}

void CMainFrame::ShowAtStart()
{
    // Placed before it shows, the frame lays out its view once, at the size
    // it paints at: no layout, drawing and view image at the size the frame
    // was made with, redone when the first paint applies the geometry.
    if (IsWindow() && !m_bFullScreen && !g_bInTray) {
        CreateNativeWindow();
        PlaceWindow();
    }
    ShowWindow(m_bMaximized && !m_bFullScreen && !g_bInTray ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    // The program's window takes the keyboard as it starts, also on a
    // desktop where nothing would hand it over before a click.
    SetForegroundWindow();
    UpdateWindow();
}

void CMainFrame::ApplyWindowSize()
{
    if (!IsWindow() || m_bPlacing || m_bFullScreen || g_bInTray || !IsWindowVisible()) return;
    // A restored frame the window manager has just sized to the work area
    // is being maximised by it (its state follows the size): it is not moved
    // back meanwhile.
    if (!m_bMaximized && !IsZoomed()) {
        CRect rcNow;
        GetWindowRect(&rcNow);
        const CRect full = FullGeometry();
        if (rcNow.Width() >= full.Width() && rcNow.Height() >= full.Height()) return;
    }
    PlaceWindow();
}

void CMainFrame::KeepWindowSize()
{
    // The window manager's maximise or restore (its button or key) reaches
    // its state on the window before the toolkit's state and size: OnSize
    // takes it when they come. Placed back meanwhile, the frame was put
    // back in its old state under the user's click. A state the toolkit
    // holds too has been to OnSize already, which passed it by (it came
    // while the frame was on its way back from the tray or being placed):
    // no user's, and the frame goes back to its own.
    if (!IsWindow() || !IsWindowVisible()) return;
    const int nByManager = IsMaximizedByWindowManager(this);
    if (nByManager >= 0 && (nByManager == 1) != (m_bMaximized != FALSE) && (IsZoomed() != FALSE) != (nByManager == 1))
        return;
    ApplyWindowSize();
}

void CMainFrame::PlaceWindow()
{
    UpdateMinimumSize();
    const BOOL bWasPlacing = m_bPlacing;
    m_bPlacing = TRUE;
    // The window manager is asked for the frame's state where it shows
    // another, whatever the toolkit believes: a window shown again from the
    // tray or the task bar may come back in the state it had before, which
    // the toolkit does not hear of.
    const int nByManager = IsWindowVisible() ? IsMaximizedByWindowManager(this) : -1;
    if (m_bMaximized) {
        // A maximised window as the window manager knows it, so that its
        // own button restores it; placed first where the window manager
        // puts it (without one nobody else does).
        if (!IsZoomed()) {
            const CRect rc = FullGeometry();
            MoveWindow(&rc, TRUE);
            if (IsWindowVisible()) ShowWindow(SW_SHOWMAXIMIZED);
            else m_hWnd->setWindowState(m_hWnd->windowState() | Qt::WindowMaximized);
        }
        if (nByManager == 0) AskWindowManagerMaximized(this, TRUE);
    } else {
        if (IsZoomed()) ShowWindow(SW_RESTORE);
        // Before the move: the window manager's restore puts the window
        // back where it had it, and the move comes after.
        if (nByManager == 1) AskWindowManagerMaximized(this, FALSE);
        const CRect rc = CentredGeometry();
        CRect rcNow;
        GetWindowRect(&rcNow);
        if (rcNow != rc) MoveWindow(&rc, TRUE);
    }
    m_bPlacing = bWasPlacing;
}

void CMainFrame::ShowRestored()
{
    // Back from the task bar or the tray in the frame's own state.
    ShowWindow(m_bMaximized && !m_bFullScreen ? SW_SHOWMAXIMIZED : SW_RESTORE);
}

void CMainFrame::ToggleWindowSize()
{
    // A new size is no new screen: a replay goes on and its bar stays, placed
    // beside the chart once the view is laid out at the new size. The
    // drawing-tool bar of a page in drawing mode is not hidden at all, only
    // placed again by that layout: hidden and shown again in one moment, the
    // window manager at times kept it unmapped, the page drawing on.
    m_wndView.HideFloatingBars(FALSE, TRUE);
    m_bMaximized = !m_bMaximized;
    ApplyWindowSize();
    if (m_pCaptionStrip) m_pCaptionStrip->update();
}

void CMainFrame::LayoutCaptionButtons()
{
    if (m_pCaptionStrip && m_pCaptionStrip->isVisible()) {
        const QPoint tl = m_pCaptionStrip->mapToGlobal(QPoint(0, 0));
        const int right = tl.x() + m_pCaptionStrip->width() - 2;
        m_rcCaption = CRect(tl.x(), tl.y(), tl.x() + m_pCaptionStrip->width(), tl.y() + m_pCaptionStrip->height());
        m_rcCloseBtn = CRect(right - kCaptionButtonWidth, tl.y() + 1, right, tl.y() + 1 + kCaptionButtonHeight);
        m_rcMaxBtn = m_rcCloseBtn;
        m_rcMaxBtn.OffsetRect(-kCaptionButtonWidth, 0);
        m_rcMinBtn = m_rcMaxBtn;
        m_rcMinBtn.OffsetRect(-kCaptionButtonWidth, 0);
        return;
    }
    CRect rc;
    GetWindowRect(&rc);
    m_rcCloseBtn = CRect(rc.right - 27, rc.top + 2, rc.right, rc.top + 21);
    m_rcMaxBtn = CRect(rc.right - 56, rc.top + 2, rc.right - 29, rc.top + 21);
    m_rcMinBtn = CRect(rc.right - 85, rc.top + 2, rc.right - 58, rc.top + 21);
}

void CMainFrame::OnCaptionClick(CPoint ptScreen)
{
    if (m_rcCloseBtn.PtInRect(ptScreen))
        ConfirmExit();
    else if (m_rcMinBtn.PtInRect(ptScreen))
        HideToTray();
    else if (m_rcMaxBtn.PtInRect(ptScreen))
        ToggleWindowSize();
}

void CMainFrame::MakeCaptionStrip()
{
    auto* pBar = qobject_cast<QMenuBar*>(GetMenuBarWidget(this));
    if (!pBar || m_pCaptionStrip) return;
    m_pCaptionStrip = new CaptionStrip(this);
    pBar->setCornerWidget(m_pCaptionStrip, Qt::TopRightCorner);
    m_pCaptionStrip->show();
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED && IsBlockedByModal(this)) {
        // Neither minimised nor in the tray under a modal dialog: the dialog
        // would stay alone on the desktop over nothing.
        ShowRestored();
        return;
    }
    if (nType == SIZE_MINIMIZED) {
        // The frame never stays minimised where the desktop has a
        // notification area: it goes to the tray, once the system has
        // finished minimising it. Without one it stays minimised, its
        // floating windows hidden until it comes back.
        if (CTrayIcon::IsAvailable()) {
            if (!g_bInTray) PostMessage(WM_FRAME_TO_TRAY);
        }
        else if (!m_bMinimized) {
            m_bMinimized = TRUE;
            HideBarsForTray();
        }
        return;
    }
    // Back from the window manager's minimise on the way to the tray: no
    // state of the user's either.
    const BOOL bToTray = m_bTrayWhenBack;
    if (bToTray) PostMessage(WM_FRAME_TO_TRAY);
    const BOOL bBackFromMinimised = m_bMinimized;
    m_bMinimized = FALSE;
    // Back from minimised, the floating windows show again once the frame is
    // laid out at its size.
    struct BarsBack
    {
        CMainFrame* pFrame;
        BOOL bBack;
        ~BarsBack()
        {
            if (bBack) pFrame->RestoreBarsFromTray();
        }
    } barsBack{this, bBackFromMinimised};
    const BOOL bZoomed = nType == SIZE_MAXIMIZED;
    const BOOL bStateChanged = bZoomed != m_bZoomed;
    m_bZoomed = bZoomed;
    if (bBackFromMinimised && !m_bPlacing && !m_bFullScreen && bZoomed != m_bMaximized) {
        // Back from the task bar in the frame's own state.
        PlaceWindow();
        return;
    }
    // In the tray the window is not on the screen, and the window manager
    // forgets the state of a window it no longer shows: what comes of that
    // is no maximise or restore of the user's.
    const BOOL bShown = !g_bInTray && !bToTray && !m_bBackFromTray && IsWindowVisible();
    // The floating bars of the page show again, placed for the new layout,
    // once the window manager's maximise or restore is taken: the toolkit
    // may have brought the new size before the new state, so that the view
    // was laid out at it already and lays out no more (the drawing bar of a
    // page in drawing mode stayed hidden, the page drawing on). That bar is
    // not hidden at all, only placed again: hidden and shown in one moment,
    // the window manager at times kept it unmapped.
    struct ControlBarsAgain
    {
        CChildView& view;
        BOOL bHidden;
        ~ControlBarsAgain()
        {
            if (bHidden && view.m_pBlock) view.m_pBlock->ShowControlBars();
        }
    } barsAgain{m_wndView, FALSE};
    if (bShown && !m_bPlacing && !m_bFullScreen && bZoomed != m_bMaximized && (bZoomed || bStateChanged)) {
        // The window manager maximised or restored the frame (its button or
        // its key): the frame takes that geometry. Under a modal dialog it
        // goes back to its own: the dialog stays over the frame it belongs
        // to, as over an owner it disabled.
        if (IsBlockedByModal(this)) {
            PlaceWindow();
            return;
        }
        m_wndView.HideFloatingBars(FALSE, TRUE);
        barsAgain.bHidden = TRUE;
        m_bMaximized = bZoomed;
        if (m_pCaptionStrip) m_pCaptionStrip->update();
        if (!bZoomed) {
            PlaceWindow();
            return;
        }
    }
    LayoutCaptionButtons();
    const int nBar = GetMenuBarHeight(this);
    if (m_wndView.IsWindow()) m_wndView.MoveWindow(0, nBar, cx, std::max(0, cy - nBar), TRUE);
    MoveFrameWindows(m_wndView.m_rcBlock);
    // The floating windows the user left in the window stay in it.
    KeepFloatingWindowsInside();
}

void CMainFrame::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    LayoutCaptionButtons();
    // The replay bar goes with the window, beside its chart.
    if (m_wndReplayBar.IsWindow() && m_wndReplayBar.IsWindowVisible() && m_wndView.m_pBlock)
        m_wndView.m_pBlock->ShowControlBars();
}

// ---------------------------------------------------------------------------
// The tray

void CMainFrame::HideBarsForTray()
{
    g_bTip1Visible = m_wndView.m_tipWnd1.IsWindow() && m_wndView.m_tipWnd1.IsWindowVisible();
    g_bTip2Visible = m_wndView.m_tipWnd2.IsWindow() && m_wndView.m_tipWnd2.IsWindowVisible();
    g_bDrawToolVisible = m_wndDrawToolBar.IsWindow() && m_wndDrawToolBar.IsWindowVisible();
    m_wndView.HideTips();
    if (m_wndDrawToolBar.IsWindow()) m_wndDrawToolBar.ShowWindow(SW_HIDE);
    m_wndView.EnableWindow(FALSE);
}

void CMainFrame::RestoreBarsFromTray()
{
    m_wndView.EnableWindow(TRUE);
    if (g_bDrawToolVisible && m_wndDrawToolBar.IsWindow()) m_wndDrawToolBar.ShowWindow(SW_SHOWNA);
    if (g_bTip1Visible && m_wndView.m_tipWnd1.IsWindow()) m_wndView.m_tipWnd1.ShowWindow(SW_SHOW);
    if (g_bTip2Visible && m_wndView.m_tipWnd2.IsWindow()) m_wndView.m_tipWnd2.ShowWindow(SW_SHOW);
}

void CMainFrame::HideToTray()
{
    // Without a notification area there would be no icon to bring the
    // window back: it is minimised as any window is.
    if (!CTrayIcon::IsAvailable()) {
        if (!IsIconic()) ShowWindow(SW_MINIMIZE);
        return;
    }
    ShowWindow(SW_HIDE);
    KillTimer(TIMER_TRAY_SETTLE);
    m_bBackFromTray = FALSE;
    HideBarsForTray();
    if (g_bInTray) return;
    if (g_bTrayIconPending) {
        // The icon is added once and stays until the frame goes.
        m_trayIcon.Add(this, WM_TRAY_NOTIFY, TRAY_ICON_ID, "", APP_TITLE);
        g_bTrayIconPending = FALSE;
    }
    g_bInTray = TRUE;
}

void CMainFrame::RestoreFromTray()
{
    // Back in the frame's own state, maximised as the window manager knows
    // it or restored at its geometry (placing it tells the window manager
    // that state, which it may not give a window shown again by itself).
    ShowRestored();
    if (!m_bFullScreen) PlaceWindow();
    RestoreBarsFromTray();
    m_wndView.SetFocus();
    g_bInTray = FALSE;
    m_bBackFromTray = TRUE;
    SetTimer(TIMER_TRAY_SETTLE, 1500);
}

void CMainFrame::ShowTrayMenu()
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_TRAY_MENU)) return;
    SetForegroundWindow();
    POINT pt;
    GetCursorPos(&pt);
    if (CMenu* pPopup = menu.GetSubMenu(0)) pPopup->TrackPopupMenu(TPM_RIGHTBUTTON, pt.x, pt.y, &m_wndView);
}

// ---------------------------------------------------------------------------
// Closing

void CMainFrame::ConfirmExit()
{
    const CString strText = CString("真的要退出") + "TavrinOrleskLevel-2" + "吗?";
    if (MessageBox(strText, "警告", MB_YESNO) == IDYES) OnClose();
}

void CMainFrame::OnClose()
{
    m_wndView.CloseGroupUpdateDlg();
    m_wndView.DeleteGroupUpdate();
    // The price-query bar's place is kept for the next start.
    CRect rcBar;
    if (HasChartBarWindow(rcBar)) {
        const int nSmallCaption = GetSystemMetrics(SM_CYSMCAPTION);
        CString strValue;
        strValue.Format("%d", static_cast<int>(rcBar.left - CHART_BAR_BORDER));
        BOOL bSaved = WritePrivateProfileString("Receive", "ValueLeft", strValue, "TVORK.ini");
        strValue.Format("%d", static_cast<int>(rcBar.top - nSmallCaption - CHART_BAR_BORDER));
        bSaved &= WritePrivateProfileString("Receive", "ValueTop", strValue, "TVORK.ini");
        if (!bSaved) theApp.NoteUnsaved(UNSAVED_SETTINGS);
    }
    if (m_wndReplayBar.IsWindow()) m_wndReplayBar.DestroyWindow();
    if (m_wndDrawToolBar.IsWindow()) m_wndDrawToolBar.DestroyWindow();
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
    if (nIDEvent == TIMER_TRAY_WAIT) {
        // The window manager did not bring the frame back: it goes as it is.
        KillTimer(TIMER_TRAY_WAIT);
        KillTimer(TIMER_TRAY_RECHECK);
        if (!m_bTrayWhenBack) return;
        m_bTrayWhenBack = FALSE;
        HideToTray();
        return;
    }
    if (nIDEvent == TIMER_TRAY_SETTLE) {
        KillTimer(TIMER_TRAY_SETTLE);
        m_bBackFromTray = FALSE;
        KeepWindowSize();
        // The drawing-tool bar, shown again while the window manager still
        // held the frame minimised, may be kept hidden with it (its icon
        // state, unmapped): it is asked back as a task bar asks.
        if (m_wndDrawToolBar.IsWindow() && m_wndDrawToolBar.IsWindowVisible() &&
            IsMinimizedByWindowManager(&m_wndDrawToolBar) == 1)
            AskWindowManagerShown(&m_wndDrawToolBar);
        return;
    }
    if (nIDEvent == TIMER_TRAY_RECHECK) {
        KillTimer(TIMER_TRAY_RECHECK);
        if (m_bTrayWhenBack) PostMessage(WM_FRAME_TO_TRAY);
        return;
    }
    // The online page window keeps the keyboard on the view while it is
    // shown; without it the timer has nothing left to do.
    if (nIDEvent == 900 && !IsOnlineWindowShown()) {
        KillTimer(900);
        return;
    }
    if ((nIDEvent == 900 || nIDEvent == 1400) && m_wndView.IsWindow()) m_wndView.SetFocus();
}

// ---------------------------------------------------------------------------
// Messages, the menu's owner drawing and command states

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    if (TranslateAccelerator(this, g_mainAccelerators, g_nMainAccelerators, pMsg)) return TRUE;
    if (m_wndView.m_pLineTip) m_wndView.m_pLineTip->RelayMessage(pMsg);
    return CWnd::PreTranslateMessage(pMsg);
}

void CMainFrame::UpdateCommandUI(CCmdUI* pCmdUI)
{
    if (!pCmdUI) return;
    // A command nobody answers for is disabled.
    if (!OnCmdMsg(pCmdUI->m_nID, CN_UPDATE_COMMAND_UI, pCmdUI)) pCmdUI->Enable(FALSE);
}

void CMainFrame::OnInitMenuPopup(HMENU hPopup)
{
    // The chart's cross-hair labels do not stay over an open menu.
    m_wndView.HideTips();
    CMenu* pPopup = CMenu::FromHandlePermanent(hPopup);
    CMenu temp;
    if (!pPopup) {
        temp.Attach(hPopup);
        pPopup = &temp;
    }
    for (int i = 0; i < pPopup->GetMenuItemCount(); ++i) {
        const UINT nID = pPopup->GetMenuItemID(i);
        if (nID == 0 || nID == static_cast<UINT>(-1)) continue;
        CMenuCmdUI ui(nID, *pPopup, i);
        UpdateCommandUI(&ui);
    }
    CMenuEx::PrepareMenuPopup(pPopup, 0, FALSE);
    if (pPopup == &temp) temp.Detach();
}

LRESULT CMainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_FRAME_TO_TRAY:
        // A window the window manager minimised is brought back first and
        // hidden only once it is back: hidden while still minimised, the
        // window manager kept it as minimised, and when it was shown again
        // took it away again (or back in its earlier state).
        if (IsIconic() && !m_bTrayWhenBack) {
            m_bTrayWhenBack = TRUE;
            // Long enough for a busy desktop's window manager: hidden while
            // the window manager still holds it minimised, the frame stayed
            // so to it (a task-bar button, and back from the tray hidden).
            SetTimer(TIMER_TRAY_WAIT, 10000);
            ShowRestored();
            AskWindowManagerShown(this);
        } else if (!IsIconic() && m_bTrayWhenBack) {
            // Brought back for the tray, it goes there now. (A minimise
            // undone before this came, the window manager showing the frame
            // again, leaves it shown.)
            // The toolkit takes the frame as shown at once; the window
            // manager may still hold it minimised (a busy desktop): hidden
            // now, it would stay so to the window manager. Asked again
            // shortly, within the wait above.
            if (IsMinimizedByWindowManager(this) == 1) {
                SetTimer(TIMER_TRAY_RECHECK, 100);
                return 0;
            }
            m_bTrayWhenBack = FALSE;
            KillTimer(TIMER_TRAY_WAIT);
            KillTimer(TIMER_TRAY_RECHECK);
            HideToTray();
        }
        return 0;
    case WM_TRAY_NOTIFY:
        if (lParam == WM_LBUTTONDOWN || lParam == WM_RBUTTONDOWN) {
            if (lParam == WM_RBUTTONDOWN) ShowTrayMenu();
            RestoreFromTray();
        }
        return 0;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_MEASUREITEM:
        CMenuEx::MeasureMenuItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    case WM_DRAWITEM: {
        auto* pDIS = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        if (!pDIS || wParam != 0) return FALSE;
        // The menu object that holds the item draws it with its own colours.
        auto* pMenu = dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent(pDIS->hwndItem));
        (pMenu ? pMenu : &m_menu)->DrawItem(pDIS);
        return TRUE;
    }
    case WM_FRAME_HIDE_CONTENT:
        OnHideContentWindow(wParam, lParam);
        return 0;
    case WM_FRAME_UPDATE_OFFER:
        OnUpdateOffer();
        return 0;
    case WM_FRAME_NEWS_TEXT:
        OnNewsTextWritten();
        return 0;
    case WM_FRAME_NEWS_TITLES:
        OnNewsTitlesStored();
        return 0;
    case WM_FRAME_CONSULT_URL:
        OpenConsultRightUrl();
        m_wndView.SetFocus();
        return 0;
    case WM_FRAME_KEYWORDS:
        OnKeywordNavigation();
        return 0;
    case WM_FRAME_NEWS_TREE:
    case WM_FRAME_VIEW_TAB:
    case WM_FRAME_SIDE_PANEL:
    case WM_FRAME_CHART_BUTTON:
    case WM_FRAME_INDEX_BUTTON:
        DeliverPageMessage(GetChildView(), message, wParam);
        return 0;
    default:
        return CWnd::OnMessage(message, wParam, lParam);
    }
}

BOOL CMainFrame::OnCommand(UINT nID, UINT)
{
    return OnCmdMsg(nID, CN_COMMAND, nullptr);
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI)
{
    // The view (and through it the current block) has the first word.
    if (m_wndView.IsWindow() && m_wndView.OnCmdMsg(nID, nCode, pCmdUI)) return TRUE;
    if (nCode == CN_COMMAND) {
        if (nID == 32787) {
            theApp.OnHelp();
            return TRUE;
        }
        if (nID == 32788) return RunAboutDlg(this);
        return OnFrameCommand(nID);
    }
    if (nID == 32787) return TRUE;
    if (nID == 32788) {
        pCmdUI->Enable(IsHookBuilt(EHook::About));
        return TRUE;
    }
    return OnUpdateFrameCommand(nID, pCmdUI);
}

BOOL CMainFrame::EnableMenuCommand(int nPopup, UINT nID)
{
    CMenu bar;
    if (!m_hMenuBar || !bar.Attach(m_hMenuBar)) return FALSE;
    BOOL bFound = FALSE;
    if (CMenu* pPopup = bar.GetSubMenu(nPopup)) {
        for (int i = 0; i < pPopup->GetMenuItemCount() && !bFound; ++i) {
            if (pPopup->GetMenuItemID(i) != nID) continue;
            pPopup->EnableMenuItem(static_cast<UINT>(i), MF_BYPOSITION | MF_ENABLED);
            bFound = TRUE;
        }
    }
    bar.Detach();
    return bFound;
}

// ---------------------------------------------------------------------------
// Sector index names

BOOL CMainFrame::IsSectorIndexCode(int nCode)
{
    return nCode >= 991000 && nCode <= 993999;
}

BOOL CMainFrame::LoadSectorIndexTable()
{
    m_sectorIndexCodes.clear();
    m_sectorIndexNames.clear();
    const CString strPath = theApp.m_strAppDir + "Group\\" + SECTOR_INDEX_FILE;
    // A file found bad is not read again until it changes.
    const LONGLONG nTime = GetFileModifiedTime(strPath), nSize = GetFileSize(strPath);
    if (nTime == m_nBadIndexFileTime && nSize == m_nBadIndexFileSize) return FALSE;
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes) || !ReadSectorIndexRecords(bytes, m_sectorIndexCodes, m_sectorIndexNames)) {
        m_nBadIndexFileTime = nTime;
        m_nBadIndexFileSize = nSize;
        return FALSE;
    }
    m_nBadIndexFileTime = m_nBadIndexFileSize = -1;
    return TRUE;
}

void CMainFrame::OnSectorFilesChanged(const StoreChange& change)
{
    const auto* pChange = static_cast<const SectorChange*>(change.pDetail);
    if (!pChange || pChange->strClass != SECTOR_INDEX_CLASS) return;
    LoadSectorIndexTable();
    if (m_wndView.IsWindow()) m_wndView.Invalidate(TRUE);
    RepaintAllWindows();
}

BOOL CMainFrame::GetSectorIndexName(int nCode, CString& strName)
{
    if (nCode <= 0 || nCode <= 990999 || nCode >= 994000) return FALSE;
    if (m_sectorIndexCodes.empty()) LoadSectorIndexTable();
    return FindSectorIndexName(m_sectorIndexCodes, m_sectorIndexNames, nCode, strName);
}

CString CMainFrame::GetAppDirectory()
{
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) return CString();
    CString strDir = FromRealPath(QStringToGbk(dir).str());
    if (strDir.IsEmpty() || strDir[strDir.GetLength() - 1] != '\\') strDir += '\\';
    return strDir;
}
