// The main view: the one child window of the main frame inside which every
// screen is drawn. It owns the current screen block and its back history,
// the permanent blocks around it (the toolbar block, the index ticker, the
// start screen and the connection-status block), both server sockets, the
// sector-update manager and its dialog, the tip windows, the font table and
// character cells every block draws with, and the timers that drive the
// client. It routes every key, character, mouse message and command to the
// blocks and runs the keyboard codes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "blocks/BlockHost.h"
#include "blocks/ConnStateBlock.h"
#include "net/ViewServices.h"
#include "blocks/TipWnd.h"
#include "net/AuthSocket.h"
#include "net/ConnectionOwner.h"
#include "net/DownLoadDlg.h"
#include "net/QuoteServerSocket.h"
#include "news/NewsHost.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

class CAppChartFactory;
class CAppPageHost;
class CBlockBase;
class CCmdUI;
class CGroupUpdateDlg;
class CGroupUpdateManager;
class CLineTipWnd;
class CLoginDlg;
class CMenuEx;
class CPicBlock;
class CStockGroup;
class CWebViewHost;

// The view's own messages.
constexpr UINT WM_VIEW_CONNECT = 0x8064;       // wParam 1 forces the login dialog
constexpr UINT WM_VIEW_PORTAL = 0x8066;
constexpr UINT WM_VIEW_CHAR = 0x8067;          // wParam a character typed elsewhere
constexpr UINT WM_VIEW_TAKE_FOCUS = 0x75F;
// wParam the ticker layout (3 or 4) that closes the enlarged broadcast page,
// after the page's own click has ended.
constexpr UINT WM_VIEW_LAYOUT_TICKER = 0x8068;
// A block's own 返回: the screen is closed (the block deleted) once its handler has returned.
constexpr UINT WM_VIEW_CLOSE_SCREEN = 0x8069;
// Posted by the first paint: the browser and the web-content threads start.
constexpr UINT WM_VIEW_START_HEAVY_PARTS = 0x806A;
// Posted once the heavy parts have started: what start-up could not read is
// told then, in a box that holds up nothing of the start.
constexpr UINT WM_VIEW_REPORT_LOAD_PROBLEMS = 0x806B;
constexpr UINT HEAVY_PARTS_LATEST_MS = 3000;

// Menu ids of the screening screens whose own ids (32866, 32868) the view
// gives to the stock page's Level-2 pane buttons.
constexpr UINT ID_MENU_KLINE_PATTERN = 32997;
constexpr UINT ID_MENU_TECH_SHEET = 32998;
// Menu id of 多股同列 > 商品顺序: its own id stands under 资讯 for 信息早报.
constexpr UINT ID_MENU_MULTI_STOCK_ALL = 33004;

// The view's timers.
enum : UINT {
    TIMER_WATCHDOG = 1,
    TIMER_CLOCK = 3,
    TIMER_RING = 8,
    TIMER_REPLAY = 10,
    TIMER_BARS = 1000,
    TIMER_BLOCK = 1001,
    // The home page awaited by the start screen (CStartMenuBlock).
    TIMER_START_PAGE = 1002,
    // The heavy parts start after the first paint; this starts them should
    // no paint come (a window that never shows).
    TIMER_HEAVY_PARTS = 1003,
};

// The command codes of the routing: a command, or a state request.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

constexpr UINT WATCHDOG_PERIOD = 4500;
// Watchdog ticks without received data after which the quote connection
// counts as timed out.
constexpr int WATCHDOG_IDLE_TICKS = 10;
constexpr int MAX_HISTORY = 11;
constexpr int TOOLBAR_HEIGHT = 32;
constexpr int TICKER_SHORT = 50;
constexpr int TICKER_TALL = 133;
// The connection-status block's place in the bottom strip while no index
// ticker hosts it.
constexpr int CONN_STATE_WIDTH = 120;
constexpr int CONN_STATE_HEIGHT = 22;

// The trading sessions of the replay clock (HHMMSS).
constexpr int REPLAY_OPEN = 93000;
constexpr int REPLAY_MIDDAY_BREAK = 113000;
constexpr int REPLAY_AFTERNOON = 130000;
constexpr int REPLAY_CLOSE = 150000;

class CChildView : public CWnd, public CDownloadOwner, public CConnectionOwner
{
public:
    // Writes the launcher's status file ($TVORK_STATUS_FILE), also from a
    // process that has no view (a start refused).
    static void WriteStatusFile(int nPaints, int nScreen, BOOL bConnected, const CString& strStatus);
    CChildView();
    ~CChildView() override;

    // -- layout and painting
    void DrawAll(CDC* pDC);
    void LayoutTickerBlock(int nMode);
    static void DrawDashLine(CDC* pDC, int nDash, int nGap, int x1, int y1, int x2, int y2);
    CFont* GetViewFont(int nIndex);
    void SetTrafficSample();
    // Size class 1-5 and the three sizes of a block-area height.
    static void SizeClassOf(int nHeight, int& nS, int& nB, int& nL, int& nClass);
    // Hides the two tip windows (the cross-hair labels).
    void HideTips();
    // Ends a replay and hides the floating bars and the two tip windows; with
    // bEndReplay FALSE (the frame's maximise and restore) a replay goes on,
    // its bar placed again beside the chart of the new layout.
    void HideFloatingBars(BOOL bEndReplay = TRUE, BOOL bKeepDrawBar = FALSE);

    // -- the F9 tag list ("Group\DefaultTagF9.txt")
    void LoadTagList();
    BOOL SaveTagList() const;
    // The chosen news columns kept in their file and told to every pane of
    // them; a failed write is told.
    void StoreNewsColumns(const void* pFrom);
    void RemoveTextEntry(const CString& strText);
    void FreeTagList();

    // -- screens and the back history
    void ShowBlock(CBlockBase* pBlock, BOOL bKeepHistory);
    void GoBack();
    void CloseScreen(BOOL bClearHistory);
    void ClearScreens();
    void RemoveScreenData();
    void RequestScreenData();
    void OnDataArrived();
    // The server's trading day moved on: the shown screen, the ticker and the
    // Level-2 windows drop the day's rows and ask again as freshly opened ones
    // do; a held screen does so when it is taken back.
    void OnNewTradeDay();
    // The current block asks for its data again after it was away (a held
    // screen taken back) or its day ended: a single-stock page whose panes
    // are kept (bKeepChildren) returns to them, any other block is Init.
    void RestartBlock(BOOL bKeepChildren);
    void ShowHomePage(const CString& strUrl);
    void HideStartWindows();
    CString GetScreenHint();
    int GetHistoryCount() const { return static_cast<int>(m_arrHistBlocks.size()); }
    // Shows a block as the screen nScreen, keeping the history or not.
    void ShowScreenBlock(CBlockBase* pBlock, int nScreen, BOOL bKeepHistory = TRUE);
    // A stock page shown in place of the stock page replaying, the page left
    // kept for Back, live: the replay goes on on the new page at its moment,
    // paused or running as it was (a stock code typed on the page).
    void ShowStockPageInReplay(CBlockBase* pPage);
    // The replay stopped for a switch of the screen's stock starts again on
    // it, paused (bRan FALSE) or running, its moment shown at once.
    void ResumeReplay(BOOL bRan);
    void HideOnlineWnd();
    void HideDoctorWnd();

    // -- the connection
    void OnConnectStart(BOOL bForceLogin);
    void ShowLoginDialog();
    void Disconnect() override;
    // -- what the login and sector-update windows ask of the view
    CWnd* GetOwnerWnd() override { return this; }
    void ConnectAuthServer(const CString& strServer, short nPort) override;
    void OnLoginFollowed() override;
    CGroupUpdateManager* GetGroupUpdate() override { return m_pGroupUpdate; }
    BOOL IsGroupUpdateDone() const override { return m_bGroupUpdateDone; }
    BOOL StartGroupUpdate();
    void DeleteGroupUpdate();
    void ShowGroupUpdateDlg(int nPackageId) override;
    void CloseGroupUpdateDlg();
    void OnAfterLogin();
    void OnFirstRunPrompt();
    void OnShowPortal();
    void PromptHistoryDownload(BOOL bSilent);
    // While day files are being fetched, waits for them on a progress
    // dialog; FALSE when the user stopped waiting (told how many stocks
    // have their history).
    BOOL WaitForHistoryDownload();
    // What the screening and statistics commands do before their dialogs:
    // the offer to fetch the history, then the wait for it.
    void PrepareHistoryData();
    // One tick of the watchdog (timer 1).
    void OnWatchdog();
    // Timer 1 runs at its usual period and the view is no longer offline.
    void StartWatchdog();
    // The connection-status text last shown.
    const CString& GetStatusText() const { return m_strStatusText; }
    void SetStatusText(const CString& strText);
    BOOL IsNamedUser() const;

    // -- what the download dialog asks of the view
    CQuoteSocket* GetDataSocket() override;
    void OnNewVersionPackage() override;

    // -- keyboard codes
    // Runs one typed or sent code: the current block first, then the keyword
    // table, then the code read as a stock code.
    void RunKeyCommand(const CString& strCode);
    // The full code of a seven-digit code of an existing stock, else -1.
    int ParseStockCode(const CString& strCode) const;
    // The market-index page's list type of an index code, else -1.
    int GetIndexListType(const CString& strCode) const;
    // The stock a code switches the F10 page to: a stock's seven-digit code,
    // or six digits read as a full code (no sector index); else -1.
    int F10StockOfCode(const CString& strCode) const;

    // -- input routing
    void KeyDown(UINT nChar);
    void CharInput(UINT nChar);
    // The context menu of the current block (or the start screen) at the
    // point of the client area.
    void ShowContextMenu(CPoint pt);

    // -- command routing: a command (nCode CN_COMMAND) or a state request
    // (CN_UPDATE_COMMAND_UI with pCmdUI); TRUE when the view took it.
    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI);

    // -- commands of the view
    // The sector chosen in the sector selection dialog (mode 2): TRUE with
    // exactly one sector.
    BOOL SelectSector(CString& strClass, CString& strName);
    void ShowMarketOverview();
    void ShowNewsHome();
    void ShowBroadcastPage();
    // The news-column choice; after OK the broadcast tabs of the ticker (and,
    // unless bFromTicker, of the enlarged page) are rebuilt.
    void ChooseNewsTags(BOOL bFromTicker);
    void ShowNewsColumn(const CString& strColumn);
    void OnSpecialStockPage();
    // The K-line chart page of 五彩K线 and Tavrin三绝 for an existing stock,
    // walking the list it was chosen in on pFrom (NULL for no such page).
    void ShowSpecialChartPage(int nCode, const CBlockBase* pFrom);
    CPicBlock* NewSpecialChartPage(int nCode, const CBlockBase* pFrom);
    // The stock the user selected on the current screen, which every command
    // on "the current stock" asks: the current block's answer (a list's
    // selected row, a page's own stock), CURRENT_STOCK_NONE without a block.
    int GetCurrentStock() const;
    // The full code the stock commands start from: the current stock, else
    // 600000; bSearch steps up to the first existing stock. -1 when none, or
    // when the screen's selection holds no stock.
    int GetCommandStock(BOOL bSearch) const;
    // The online tutorial list (command 32850); a chosen file is opened only when its name
    // is one of the known media types (IsTutorialMediaName).
    void OnTutorial();

    // -- web pages
    void OpenWebPage(const CString& strUrl);
    void OnBack();
    void ShowPageBusyMessage();
    // The address of a web-page command: the URL-list entry, else the
    // built-in address; empty for an id that is not one.
    static CString GetWebPageAddress(UINT nID);

    // -- the intraday replay
    void SetReplayStep();
    void StepReplayClock(int nDelta);
    void StartReplay();
    void StopReplay(BOOL bEnd);
    void ReplayToClock();
    // A paused replay's moment shown again once the records of the stock
    // switched to reach it (the view's second tick).
    void ShowAwaitedReplayRecords();
    void EndReplay();
    BOOL OnReplayCommand(UINT nID);
    // During a replay, 实时图 and K线图 for the stock or index of the page
    // shown switch its chart as F5 does (nMode 0 the intraday, 1 the K-line
    // chart): the replay lasts as long as its screen, whichever way its chart
    // changes. FALSE when they show a new screen instead.
    BOOL SwitchReplayedChart(int nFullCode, int nMode);
    BOOL OnUpdateReplayCommand(CCmdUI* pCmdUI);

    // -- members (see the class comment)
    int m_nStockId = 600000;
    // A code the user typed (the keyboard wizard's) is being run.
    BOOL m_bCodeTyped = FALSE;
    BOOL m_bOffline = TRUE;
    BOOL m_bReplay = FALSE;
    int m_nReplayTime = REPLAY_OPEN;
    BOOL m_bReplayTimer = FALSE;
    // A paused replay switched to another stock before its records came:
    // the moment is shown again once they reach it.
    BOOL m_bReplayAwaitsRecords = FALSE;
    int m_nReplaySpeed = 1;
    int m_nReplayStep = 10;
    BOOL m_bNoUpgradePrompt = FALSE;
    BOOL m_bShowMessages = TRUE;
    BOOL m_bHomeReload = TRUE;
    CFont m_fonts[32];
    CSize m_sizeChar;
    CSize m_sizeBigChar;
    CSize m_sizeFixedChar;
    // m_sizeFixedChar is measured when it is first asked for after the fonts
    // were rebuilt: only the Level-2 screens lay out in it, and measuring
    // makes a font the start screen never draws.
    BOOL m_bFixedCharMeasured = FALSE;
    CSize GetFixedCharSize();
    CBlockBase* m_pBlock = nullptr;
    std::vector<CBlockBase*> m_arrHistBlocks;
    std::vector<int> m_arrHistScreens;
    std::vector<int> m_arrHistStocks;
    // The trading date each held screen last showed.
    std::vector<int> m_arrHistDays;
    CBlockBase* m_pCaptureBlock = nullptr;
    // The screen block the last press went to (compared, never used): a
    // press that opened another screen (a double-click on a row) leaves its
    // release to none, so the new screen takes no click it never had.
    const CBlockBase* m_pPressedBlock = nullptr;
    // The permanent blocks: the index ticker across the bottom, the toolbar
    // across the top and the start screen.
    std::unique_ptr<CBlockBase> m_tickerBlock;
    std::unique_ptr<CBlockBase> m_toolBarBlock;
    std::unique_ptr<CBlockBase> m_startMenuBlock;
    // The connection-status block: the ticker's status strip hosts it; while
    // there is no ticker the view places it in the bottom strip itself.
    CConnStateBlock m_connStateBlock;
    BOOL m_bBroadcastPage = FALSE;
    // The news home page's filter: column, keyword and topic.
    NewsHomeFilter m_newsHome;
    int m_nLastRecvBytes = 0;
    int m_nLastSentBytes = 0;
    BOOL m_bCaretShown = FALSE;
    CString m_strColumnId;
    // The chosen news columns (the broadcast block's tabs), and the flag set
    // when the user confirms a new choice.
    std::vector<CString> m_newsColumns;
    int m_bNewsColumnsChanged = 0;
    int m_nTickerHeight = TICKER_SHORT;
    int m_nLeftMargin = 0;
    int m_nDefaultOption = 15;
    CAuthSocket m_authSocket;
    CQuoteServerSocket m_rDataSocket;
    // Declared after the socket: it goes first, while its socket steps can
    // still look at the socket.
    CDownLoadDlg m_downloadDlg;
    BOOL m_bHisMode = FALSE;
    CLineTipWnd* m_pLineTip = nullptr;
    CRect m_rcBlock;
    CRect m_rcClient;
    CTipWnd m_tipWnd1{0};
    CTipWnd m_tipWnd2{1};
    BOOL m_bMiniIndex = FALSE;
    int m_nScreen = -1;
    int m_nLastScreen = -1;
    BOOL m_bFileTasksQueued = FALSE;
    CLoginDlg* m_pLoginDlg = nullptr;
    BOOL m_bMenuOnRButtonUp = FALSE;
    short m_nFontSize = 0;
    BOOL m_bAutoPage = FALSE;
    CGroupUpdateManager* m_pGroupUpdate = nullptr;
    int m_nGroupUpdateBytes = 0;
    BOOL m_bGroupUpdateDone = FALSE;
    CGroupUpdateDlg* m_pGroupUpdateDlg = nullptr;
    int m_nSizeClass = 0;
    // Paints so far (the whole view drawn once per paint).
    int m_nPaints = 0;
    // The browser of the start screen and what the application adds
    // (m_onHeavyParts: its web-content threads) start once the frame, its
    // bars and the first screen have been painted.
    void StartHeavyParts();
    BOOL m_bHeavyPartsStarted = FALSE;
    std::function<void()> m_onHeavyParts;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint(CDC* pDC) override;
    void OnTimer(UINT nIDEvent) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2) override;

private:
    class CServices;
    class CHost;
    class CNewsServices;

    void RebuildFonts(int nS, int nB, int nL);
    void MeasureCells();
    void OnClockTick();
    // Writes the paint count and status text to $TVORK_STATUS_FILE when set.
    void ReportState() const;
    // Opens the chart page, or the index page for an index; bLong marks the
    // long stock path of a typed code.
    void OpenStockPage(int nFullCode, BOOL bLong);
    // A list page of the keyword table.
    void ShowListPage(CBlockBase* pList);
    // The stock the chart-page codes and F10 open: the current stock, 10
    // without a block, 600000 on a screen of no stock; -1 when the screen's
    // selection holds none (an empty list).
    int GetCodeStock() const;
    // The F10 page of GetCodeStock, for the code "10" and 个股资料 (F10) alike.
    void ShowF10Page();
    // The block that takes input now: the current one, else the start screen.
    CBlockBase* InputBlock() const;
    // A frame window covers the block area (news, radar, consultation,
    // online): input is not routed to the blocks.
    BOOL IsFrameWindowOver(BOOL bOnlineToo) const;
    // Places the connection-status block in the bottom strip.
    void PlaceConnStateBlock();
    // The table of the router (Part of the command routing); TRUE when the
    // id is one of its own.
    BOOL RouteTableCommand(UINT nID, BOOL bExecute);
    // The view's own command handlers and their state answers.
    BOOL OnViewCommand(UINT nID);
    BOOL OnUpdateViewCommand(UINT nID, CCmdUI* pCmdUI);
    BOOL OnBlockCommand(UINT nID);
    // Screens of the command's stock.
    void OnChartCommand(UINT nID);
    void OnChartPageCommand(UINT nID);
    void OnDialogCommand(UINT nID);
    void OnHotKeyAddToGroup();
    // The tip window beside the cursor after a routed move.
    void UpdateLineTip(CPoint point);

    // ShowBlock leaves the replay and its bar to the new screen.
    BOOL m_bReplayGoesOn = FALSE;
    // The screen the current block was shown as: a window laid over the
    // block area (金股扫描, 专家在线, 我的资讯) takes m_nScreen and
    // m_nLastScreen while the block stays under it, and the back history
    // keeps the block as its own screen.
    int m_nBlockScreen = -1;
    // The block under a window laid over the block area shown again, as it
    // was left and live, the window closed by Esc.
    void ReturnToBlock();
    // The whole view drawn at once, outside a paint.
    void DrawViewNow();
    std::unique_ptr<CServices> m_pServices;
    std::unique_ptr<CHost> m_pHost;
    // The charts the pages ask for, installed while the view exists.
    std::unique_ptr<CAppChartFactory> m_pChartFactory;
    std::unique_ptr<CAppPageHost> m_pPageHost;
    // What the news blocks ask of the application and the frame.
    std::unique_ptr<CNewsServices> m_pNewsServices;
    // What the browser panes ask of the view and the frame.
    std::unique_ptr<CWebViewHost> m_pWebServices;
    CString m_strStatusText;
    // The address the home web window shows.
    CString m_strHomeUrl;
};

// The one main view, NULL before it is built and after it is gone.
extern CChildView* m_pWnd;

// The browser panes' host on the view (ChildViewWeb.cpp).
std::unique_ptr<CWebViewHost> MakeWebViewServices(CChildView& view);
// The provider's stock server (section System key StockServer).
CString GetStockServerSite();
// A tutorial file name from the server that may be handed to the desktop's
// opener: a plain file name of a document, picture, sound or video type.
BOOL IsTutorialMediaName(const CString& strName);
