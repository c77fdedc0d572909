// The main frame: the one top-level window, whose whole client area is the
// main view. It keeps one of two geometries (the full screen area or a
// centred three-quarter rectangle), hides itself in the notification area
// instead of minimising, and offers every command to the view before its own
// handlers.
#pragma once

#include <memory>

#include "app/ChildView.h"
#include "platform/Database.h"
#include "platform/TrayIcon.h"
#include "platform/Wnd.h"

// Command "自动升级(&U)".
constexpr UINT ID_AUTO_UPGRADE = 32883;
// The tray icon's notification message and id.
constexpr UINT WM_TRAY_NOTIFY = 0x401;
constexpr UINT TRAY_ICON_ID = 581;

class CHolderDetectDlg;
class CMainForceDetectDlg;

// Commands of the tool dialogs the frame opens.
constexpr UINT ID_ABOUT = 32788;
constexpr UINT ID_APPEARANCE = 32814;
constexpr UINT ID_HOLDER_DETECT = 32837;
constexpr UINT ID_MAIN_FORCE_DETECT = 32840;
constexpr UINT ID_GROUP_DEFINE = 33801;

class CMainFrame : public CWnd
{
public:
    CMainFrame();
    ~CMainFrame() override;

    // Makes the frame window (with the view in it), hidden; FALSE when the
    // frame or the view cannot be made.
    BOOL LoadFrame();
    CChildView* GetChildView() { return &m_wndView; }

    // Moves the frame to the geometry of m_bMaximized.
    void ApplyWindowSize();
    // The caption's maximise button: toggles between the two geometries.
    void ToggleWindowSize();
    // The two geometries in screen coordinates.
    static CRect FullGeometry();
    static CRect CentredGeometry();
    // Hides the frame in the notification area (the minimise command).
    void HideToTray();
    // A click on the tray icon: shows the frame again.
    void RestoreFromTray();
    void HideBarsForTray();
    void RestoreBarsFromTray();
    // The exit question; Yes closes the frame.
    void ConfirmExit();
    // The windows the frame lays over the view's block area (news, radar,
    // consultation, online): closed, shown, moved. The frame has none of
    // them yet.
    void ClosePopupWindows();
    void ShowFrameWindow();
    void MoveFrameWindows(const CRect& rcBlock);
    // Enables the command in the nth popup of the frame's menu; FALSE when
    // the popup does not hold it.
    BOOL EnableMenuCommand(int nPopup, UINT nID);
    // The frame's one shareholder (main-force) detector, made modeless on
    // first use or when its window has gone, shown, and given the stock
    // when a code is passed.
    void ShowHolderDetector(const CString& strCode = CString());
    void ShowMainForceDetector(const CString& strCode = CString());
    // Runs the appearance dialog; after OK its scheme becomes the current one.
    void RunAppearance();

    BOOL m_bFullScreen = FALSE;
    BOOL m_bMaximized = TRUE;
    int m_bShowToolbar = 1;
    BOOL m_bUpdateEnabled = FALSE;
    CRect m_rcCloseBtn;
    CRect m_rcMinBtn;
    CRect m_rcMaxBtn;
    CTrayIcon m_trayIcon;
    // The application's database of the downloads' imports; the program
    // does not open it, so the detectors report it closed.
    CDatabase m_database;
    std::unique_ptr<CHolderDetectDlg> m_pHolderDetect;
    std::unique_ptr<CMainForceDetectDlg> m_pMainForceDetect;

protected:
    int OnCreate() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnClose() override;
    void PostNcDestroy() override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnTimer(UINT nIDEvent) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LayoutCaptionButtons();

    CChildView m_wndView;
    // Set while the frame moves itself, so that the move is not taken for
    // the user's.
    BOOL m_bPlacing = FALSE;
};

// The main frame, set when it is created.
extern CMainFrame* g_pMainFrame;
// The frame is hidden in the notification area; the tray icon has not been
// added yet.
extern BOOL g_bInTray;
extern BOOL g_bTrayIconPending;
