// The main view: the one child window of the main frame inside which every
// screen is drawn. It owns the current screen block and its back history,
// the permanent blocks around it, both server sockets, the sector-update
// manager and its dialog, the two tip windows, the font table and character
// cells every block draws with, and the timers that drive the client.
#pragma once

#include <memory>
#include <vector>

#include "blocks/BlockHost.h"
#include "net/ViewServices.h"
#include "blocks/TipWnd.h"
#include "net/AuthSocket.h"
#include "net/ConnectionOwner.h"
#include "net/DownLoadDlg.h"
#include "net/QuoteServerSocket.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

class CAppChartFactory;
class CBlockBase;
class CGroupUpdateDlg;
class CGroupUpdateManager;
class CLoginDlg;

// The view's own messages.
constexpr UINT WM_VIEW_CONNECT = 0x8064;       // wParam 1 forces the login dialog
constexpr UINT WM_VIEW_PORTAL = 0x8066;
constexpr UINT WM_VIEW_CHAR = 0x8067;          // wParam a character typed elsewhere
constexpr UINT WM_VIEW_TAKE_FOCUS = 0x75F;
// Commands of the tool dialogs the view opens.
constexpr UINT ID_GROUP_STAGE_STAT = 32810;
constexpr UINT ID_COST_CALC = 33980;
constexpr UINT ID_SELL_CALC = 33981;

// The view's timers.
enum : UINT {
    TIMER_WATCHDOG = 1,
    TIMER_CLOCK = 3,
    TIMER_RING = 8,
    TIMER_REPLAY = 10,
    TIMER_BARS = 1000,
    TIMER_BLOCK = 1001,
};

constexpr UINT WATCHDOG_PERIOD = 4500;
// Watchdog ticks without received data after which the quote connection
// counts as timed out.
constexpr int WATCHDOG_IDLE_TICKS = 10;
constexpr int MAX_HISTORY = 11;
constexpr int TOOLBAR_HEIGHT = 32;
constexpr int TICKER_SHORT = 50;
constexpr int TICKER_TALL = 133;

// Screen ids of the view.
enum : int {
    SCREEN_HOME = 19,
    SCREEN_FRAME_WINDOW = 20,
    SCREEN_WEB = 21,
};

class CChildView : public CWnd, public CDownloadOwner, public CConnectionOwner
{
public:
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
    // Hides the two tip windows.
    void HideFloatingBars();

    // -- the F9 tag list ("Group\DefaultTagF9.txt")
    void LoadTagList();
    BOOL SaveTagList() const;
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
    void ShowHomePage(const CString& strUrl);
    void HideStartWindows();
    CString GetScreenHint();
    int GetHistoryCount() const { return static_cast<int>(m_arrHistBlocks.size()); }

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
    void PromptHistoryDownload(BOOL bSilent);
    // One tick of the watchdog (timer 1).
    void OnWatchdog();
    // The connection-status text last shown.
    const CString& GetStatusText() const { return m_strStatusText; }
    void SetStatusText(const CString& strText);
    BOOL IsNamedUser() const;

    // -- what the download dialog asks of the view
    CQuoteSocket* GetDataSocket() override;
    void OnNewVersionPackage() override;

    // Command routing: the current block first; TRUE when it took it.
    BOOL RouteCommand(UINT nID);

    // -- keyboard codes and the view's own keys
    // Runs one typed or sent code: the current block first, then the list
    // codes, then the code read as a stock code.
    void RunKeyCommand(const CString& strCode);
    // The full code of a seven-digit code of an existing stock, else -1.
    int ParseStockCode(const CString& strCode) const;
    // The view's key handling: F-keys run codes, other keys go to the block.
    void KeyDown(UINT nChar);
    // A typed character: a block that takes text gets it; a letter or digit
    // opens the keyboard wizard and runs the chosen entry's code.
    void CharInput(UINT nChar);
    // Opens the keyboard wizard primed with the character; the chosen
    // entry's code, empty when none was chosen.
    virtual CString RunKeyWizard(UINT nChar);
    // Shows a quote list page of a system sector (screen 1) with the given
    // market tab.
    void ShowSystemGroupList(short nSystemGroup, int nCategory);

    // -- members (see the class comment)
    int m_nStockId = 600000;
    BOOL m_bOffline = TRUE;
    BOOL m_bReplay = FALSE;
    int m_nReplayTime = 93000;
    BOOL m_bReplayTimer = FALSE;
    int m_nReplaySpeed = 1;
    int m_nReplayStep = 1;
    BOOL m_bNoUpgradePrompt = FALSE;
    BOOL m_bShowMessages = TRUE;
    BOOL m_bHomeReload = TRUE;
    CFont m_fonts[32];
    CSize m_sizeChar;
    CSize m_sizeBigChar;
    CSize m_sizeFixedChar;
    CBlockBase* m_pBlock = nullptr;
    std::vector<CBlockBase*> m_arrHistBlocks;
    std::vector<int> m_arrHistScreens;
    std::vector<int> m_arrHistStocks;
    CBlockBase* m_pCaptureBlock = nullptr;
    // The permanent blocks: the index ticker across the bottom, the toolbar
    // across the top and the start screen; each is drawn and ticked when
    // present.
    std::unique_ptr<CBlockBase> m_tickerBlock;
    std::unique_ptr<CBlockBase> m_toolBarBlock;
    std::unique_ptr<CBlockBase> m_startMenuBlock;
    BOOL m_bBroadcastPage = FALSE;
    CString m_strColumnName = "证券要闻";
    CString m_strColumnPath;
    CString m_strColumnExtra;
    int m_nLastRecvBytes = 0;
    int m_nLastSentBytes = 0;
    BOOL m_bCaretShown = FALSE;
    CString m_strColumnId;
    std::vector<CString> m_tagList;
    int m_nTickerHeight = TICKER_SHORT;
    int m_nLeftMargin = 0;
    int m_nDefaultOption = 15;
    CAuthSocket m_authSocket;
    CQuoteServerSocket m_rDataSocket;
    // Declared after the socket: it goes first, while its socket steps can
    // still look at the socket.
    CDownLoadDlg m_downloadDlg;
    BOOL m_bHisMode = FALSE;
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
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

private:
    class CServices;
    class CHost;

    void RebuildFonts(int nS, int nB, int nL);
    void MeasureCells();
    void OnClockTick();
    // Writes the paint count and status text to $TVORK_STATUS_FILE when set.
    void ReportState() const;
    // Shows a block as a screen, keeping the history.
    void ShowScreenBlock(CBlockBase* pBlock, int nScreen);
    // Opens the chart page, or the index page for an index; bLong marks the
    // long stock path of a typed code.
    void OpenStockPage(int nFullCode, BOOL bLong);
    // The block that takes input now: the current one, else the start screen.
    CBlockBase* InputBlock() const;

    std::unique_ptr<CServices> m_pServices;
    std::unique_ptr<CHost> m_pHost;
    // The charts the pages ask for, installed while the view exists.
    std::unique_ptr<CAppChartFactory> m_pChartFactory;
    CString m_strStatusText;
    // The address the home web window shows.
    CString m_strHomeUrl;
};

// The one main view, NULL before it is built and after it is gone.
extern CChildView* m_pWnd;
