// The main frame: the one top-level window, whose client area is the main
// view below the owner-drawn menu bar. It keeps one of two geometries (the
// full screen area or a centred three-quarter rectangle), hides itself in
// the notification area instead of minimising, offers every command to the
// view before its own handlers, translates its accelerators and relays key
// and button presses to the view's tip window. It owns the menu, the caption
// strip (three picture buttons at the right end of the menu row, which also
// drags the window), the floating bars, the tray icon and the sector-index
// names.
#pragma once

#include <memory>
#include <vector>

#include "app/ChildView.h"
#include "blocks/MenuEx.h"
#include "blocks/ReplaySpeedBar.h"
#include "data/SectorIndexFile.h"
#include "platform/Picture.h"
#include "platform/StoreWatcher.h"
#include "platform/ToolBar.h"
#include "platform/TrayIcon.h"
#include "platform/Wnd.h"

class CCmdUI;
class CNewsTextBlock;
class CNewsTitleBlock;

// The frame's news panes, made first with the frame so that they hold the
// request serials 101 to 105: the first headline list, the news text block,
// then the second to fourth headline lists. The headline lists fetch in the
// background; the news window lists through the second and reads its texts
// through the text block.
struct CFrameNewsPanes
{
    CFrameNewsPanes();
    ~CFrameNewsPanes();
    CFrameNewsPanes(const CFrameNewsPanes&) = delete;
    CFrameNewsPanes& operator=(const CFrameNewsPanes&) = delete;
    // Every arrived reply, in the order above.
    void Data();

    std::unique_ptr<CNewsTitleBlock> m_pTitles[4];
    std::unique_ptr<CNewsTextBlock> m_pText;
};

// Command "自动升级(&U)".
constexpr UINT ID_AUTO_UPGRADE = 32883;
// The combination shell and the formula platform.
constexpr UINT ID_SUPER_COMBO_SHELL = 32836;
constexpr UINT ID_FORMULA_PLATFORM = 33804;
// The sea-bottom volcano screen.
constexpr UINT ID_VOLCANO_SCREEN = 202;
// The tray icon's notification message and id.
constexpr UINT WM_TRAY_NOTIFY = 0x401;
// The frame's own: go to the tray after a minimise.
constexpr UINT WM_FRAME_TO_TRAY = 0x8200;
constexpr UINT TRAY_ICON_ID = 581;
// Resources of the frame.
constexpr UINT IDR_MAINFRAME = 256;
constexpr UINT IDR_TRAY_MENU = 581;
constexpr UINT IDB_MENU_IMAGES = 558;
constexpr UINT IDB_CAPTION = 644;
constexpr UINT IDB_CAPTION_MIN = 656;
constexpr UINT IDB_CAPTION_RESTORE = 657;
constexpr UINT IDB_CAPTION_MAX = 658;
constexpr UINT IDB_CAPTION_CLOSE = 659;
// The frame's relayed messages.
constexpr UINT WM_FRAME_NEWS_TEXT = 0x5BC;
constexpr UINT WM_FRAME_NEWS_TREE = 0x5BD;
constexpr UINT WM_FRAME_VIEW_TAB = 0x5BE;
constexpr UINT WM_FRAME_NEWS_TITLES = 0x5BF;
constexpr UINT WM_FRAME_HIDE_CONTENT = 0x5C0;
constexpr UINT WM_FRAME_CONSULT_URL = 0x5C1;
constexpr UINT WM_FRAME_KEYWORDS = 0x5C3;
constexpr UINT WM_FRAME_SIDE_PANEL = 0x5C4;
constexpr UINT WM_FRAME_CHART_BUTTON = 0x5C5;
constexpr UINT WM_FRAME_UPDATE_OFFER = 0x5F4;
constexpr UINT WM_FRAME_INDEX_BUTTON = 0xD95;

// The sector-index name file (its records: data/SectorIndexFile.h).
constexpr char SECTOR_INDEX_FILE[] = "板块指数.BIM";

// The frame's toolbars: the main toolbar (made, never shown: the view's
// toolbar block is what the user sees) and the drawing-tools toolbar.
class CMainToolBar : public CToolBar
{
};

class CWrapToolBar : public CToolBar
{
public:
    CWrapToolBar() { SetBorders(5, 5, 5, 5); }
    // A row ends after every n-th button.
    void SetColumns(int nColumns);
    int m_nColumns = 3;

protected:
    // The bar's close box hides it and leaves drawing mode (command 32808 to
    // the owner, which routes it to the chart), as the menu's 画线工具 does.
    void OnClose() override;
};

class CMainFrame : public CWnd
{
public:
    CMainFrame();
    ~CMainFrame() override;

    // Makes the frame window with the view and the bars in it, hidden;
    // FALSE when the frame, the view or the main toolbar cannot be made.
    BOOL LoadFrame();
    CChildView* GetChildView() { return &m_wndView; }
    // The menu icons and the owner-drawn menu bar made from menu 256; the
    // handle to install (SetMenuBar).
    void LoadMenuImages();
    HMENU BuildMenu();
    // Installs the bar menu with the period and layout popups added.
    void InstallMenu();

    // -- geometry and the tray
    // Shows the frame the first time, placed at its geometry beforehand.
    void ShowAtStart();
    void ApplyWindowSize();
    // The same from the view's paint, which leaves a state the window
    // manager holds and the program not yet to OnSize.
    void KeepWindowSize();
    void ToggleWindowSize();
    void UpdateMinimumSize();
    static CRect FullGeometry();
    static CRect CentredGeometry();
    void HideToTray();
    void RestoreFromTray();
    void ShowTrayMenu();
    void HideBarsForTray();
    void RestoreBarsFromTray();

    // -- commands (the view first, then the frame's own)
    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI);
    // The state of a command as its routing answers it.
    void UpdateCommandUI(CCmdUI* pCmdUI);
    void ConfirmExit();
    void OnCheckUpdate();
    void OnUpdateOffer();
    void OnGoldStockScan();
    void OnFullScreen();

    // -- windows over the view's block area
    void ClosePopupWindows();
    void CloseContentWindows();
    BOOL IsContentWindowOpen() const;
    // The consultation or a local-page window lies over the block area.
    BOOL IsContentWindowOver() const;
    BOOL IsConsultWindowShown() const;
    void ShowFrameWindow();
    void MoveFrameWindows(const CRect& rcBlock);
    // Keyword navigation (0x5C3) over m_strConsultUrl.
    void OnKeywordNavigation();
    // The further windows over the block area: the consultation window of a
    // mode (a shown one of that mode stays), the consultation screen, the
    // radar window alone, the online page window of a mode for a stock
    // (without a stock list page under it when bNoPage is set) and the
    // online page screen.
    void OpenConsultationWindow(int nMode);
    void OpenConsultationScreen();
    void OpenRadarWindowPlain();
    void OpenOnlineWindow(int nMode, BOOL bNoPage, long nStock);
    void OpenOnlinePageScreen();
    void OnNewsPaneData();
    // Hides the K-line data window, the price-query bar and the drawing-tools
    // toolbar when they are visible.
    void HideChartBars();

    // Enables the command in the nth popup of the frame's menu; FALSE when
    // the popup does not hold it.
    BOOL EnableMenuCommand(int nPopup, UINT nID);

    // -- sector index names ("Group\板块指数.BIM")
    static BOOL IsSectorIndexCode(int nCode);
    BOOL GetSectorIndexName(int nCode, CString& strName);
    // Loads the table; FALSE when the file is missing or not whole records.
    BOOL LoadSectorIndexTable();
    static CString GetAppDirectory();

    // -- the caption strip's buttons in screen coordinates
    void LayoutCaptionButtons();
    // Whether the frame, shown again from the tray, still settles its state
    // with the window manager.
    BOOL IsSettlingFromTray() const { return m_bBackFromTray; }
    // A click in the caption strip at the screen point: the buttons' actions.
    void OnCaptionClick(CPoint ptScreen);

    CFrameNewsPanes m_newsPanes;
    BOOL m_bFullScreen = FALSE;
    BOOL m_bMaximized = TRUE;
    int m_bShowToolbar = 1;
    BOOL m_bUpdateEnabled = FALSE;
    // The address the consultation window's right pane opens next; its
    // keywords also lead the keyword navigation.
    CString m_strConsultUrl;
    CRect m_rcCaption;
    CRect m_rcCloseBtn;
    CRect m_rcMinBtn;
    CRect m_rcMaxBtn;
    CRect m_rcPrev;
    CRect m_rcFullScreen;
    CTrayIcon m_trayIcon;
    CMainToolBar m_wndToolBar;
    CWrapToolBar m_wndDrawToolBar;
    CReplaySpeedBar m_wndReplayBar;
    CMenuEx m_menu;
    CImageList m_imageList;
    CImageList m_drawToolImages;
    std::vector<int> m_sectorIndexCodes;
    std::vector<CString> m_sectorIndexNames;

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
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2) override;

private:
    // Moves the frame to its geometry unless it is there: maximised, or
    // centred in its normal state.
    void PlaceWindow();
    // Shows the frame minimised or hidden in its own state again.
    void ShowRestored();
    BOOL OnCreateClient();
    void CreateFloatingBars();
    BOOL OnFrameCommand(UINT nID);
    BOOL OnUpdateFrameCommand(UINT nID, CCmdUI* pCmdUI);
    void OnInitMenuPopup(HMENU hPopup);
    void OnWebPageCommand(const char* pszKey);
    void ChooseProgram(BOOL bTrade);
    void RunTradeProgram();
    void OnHideContentWindow(WPARAM wParam, LPARAM lParam);
    void MakeCaptionStrip();

    CChildView m_wndView;
    // Set while the frame moves itself, so that the move is not taken for
    // the user's.
    BOOL m_bPlacing = FALSE;
    // Minimised on a desktop without a notification area, its floating
    // windows hidden meanwhile.
    BOOL m_bMinimized = FALSE;
    // Minimised by the window manager: the frame goes to the tray once the
    // window manager has brought it back (TIMER_TRAY_WAIT ends the wait).
    BOOL m_bTrayWhenBack = FALSE;
    // Shown again from the tray and not yet settled with the window manager
    // (TIMER_TRAY_SETTLE): a state it gives the window meanwhile is none of
    // the user's.
    BOOL m_bBackFromTray = FALSE;
    // Whether the window was maximised at its last size change (the
    // window manager's state).
    BOOL m_bZoomed = FALSE;
    // The menu handle installed on the window.
    HMENU m_hMenuBar = nullptr;
    QWidget* m_pCaptionStrip = nullptr;
    // The sector-index file last found missing or damaged (its time and
    // size), so that a lookup does not read it again until it changes.
    LONGLONG m_nBadIndexFileTime = -1;
    LONGLONG m_nBadIndexFileSize = -1;
    // A new colour scheme repaints every window of the program, the floating
    // ones included.
    CStoreWatcher m_colourWatch{STORED_COLOURS, [this](const StoreChange&) {
                                    m_wndView.Invalidate(TRUE);
                                    RepaintAllWindows();
                                }};
    // A sector update that brings new sector-index names: the table is read
    // again and every window that shows a name repaints.
    CStoreWatcher m_sectorWatch{STORED_SECTORS, [this](const StoreChange& c) { OnSectorFilesChanged(c); }};
    void OnSectorFilesChanged(const StoreChange& change);
};

// The main frame, set when it is created.
extern CMainFrame* g_pMainFrame;
// The frame is hidden in the notification area; the tray icon has not been
// added yet.
extern BOOL g_bInTray;
extern BOOL g_bTrayIconPending;
