// The main frame's commands (those the view leaves), its hot keys, the update
// check and offer, full screen, and the windows it lays over the view.

#include "app/MainFrame.h"
#include "blocks/StockListBlock.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "news/WebViewKeywords.h"
#include "news/NewsTextBlock.h"
#include "news/NewsTitleBlock.h"
#include "controls/ColorTable.h"
#include "dialogs/ExRightManageDlg.h"
#include "formula/FormulaList.h"
#include "net/DownloadAfterHoursDlg.h"
#include "net/UpdateOffer.h"
#include "platform/CmdUI.h"
#include "portfolio/Portfolio.h"
#include "platform/File.h"
#include "platform/FileDialog.h"
#include "platform/FullScreen.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Shell.h"
#include "platform/StoreWatcher.h"
#include "platform/SystemMetrics.h"
#include "platform/SystemPath.h"

namespace {

constexpr int kUpdateFileTask = 9;

}  // namespace

// Carries out the commands that belong to the frame. TRUE means the command is taken, even if the
// user cancelled or nothing was done; FALSE means the id is not one of the frame's. OnHotKey calls
// this directly, without offering the command to the view first.
BOOL CMainFrame::OnFrameCommand(UINT nID)
{
    switch (nID) {
    case 33002: ConfirmExit(); return TRUE;
    case 33806: m_wndView.ShowLoginDialog(); return TRUE;
    case ID_AUTO_UPGRADE: OnCheckUpdate(); return TRUE;
    case 33801: RunGroupDefineDlg(this); return TRUE;
    case 33803:
        // The download dialog needs a live data connection. Without one this only posts a connect
        // request and ends, so the user has to choose the command again once connected.
        if (m_wndView.m_rDataSocket.m_bConnected) {
            CAfterHoursDownloadDlg dlg(&m_wndView.m_downloadDlg, this);
            if (dlg.DoModal() == IDOK) m_wndView.m_downloadDlg.StartFileTasks(FALSE);
        } else {
            m_wndView.PostMessage(WM_VIEW_CONNECT, 0, 0);
        }
        return TRUE;
    case 33805: RunTradeProgram(); return TRUE;
    case 32816: ChooseProgram(TRUE); return TRUE;
    case 32823: ChooseProgram(FALSE); return TRUE;
    case 33804:
        RunFormulaPlatform(this);
        return TRUE;
    case 32814: {
        // The dialog edits a copy, so the global scheme changes only when the dialog reports
        // success.
        CString strScheme = g_strColorScheme;
        if (RunAppearanceDlg(this, strScheme)) {
            g_strColorScheme = strScheme;
            LoadColorScheme(g_strColorScheme, g_colorTable);
            // Kept at once, so that a run ended without its exit starts in it.
            if (!WritePrivateProfileString("User", "Color", g_strColorScheme, theApp.GetIniFile()))
                ReportSaveFailure("设置");
            // Comes after the colour table is loaded, because the watchers repaint from that
            // table. It is also reached when saving failed, so the new scheme still holds for this
            // run.
            AnnounceStoreChange(STORED_COLOURS);
        }
        return TRUE;
    }
    case 33802: RunPortfolio(this); return TRUE;
    case 32818: {
        CExRightManageDlg dlg(this);
        dlg.DoModal();
        return TRUE;
    }
    case 32827: m_wndView.ShowNewsHome(); return TRUE;
    case 32836:
    case 202:
        // The history data is prepared before the dialog opens. Both ids share this path, and nID
        // tells the dialog which of the two was asked for.
        m_wndView.PrepareHistoryData();
        RunScreeningDlg(nID, this);
        return TRUE;
    case 32837:
    case 32840: ShowDetector(nID); return TRUE;
    case 32891: OnWebPageCommand("教学案例"); return TRUE;
    case 32914:
        // Set before the page is opened, so that the flag is already in place when the view
        // handles it.
        m_wndView.m_bHomeReload = TRUE;
        OnWebPageCommand("我的首页");
        return TRUE;
    // This and the next command are aliases: they run the view's 32897 and 32966, and count as
    // handled whatever the view returns.
    case 32916: m_wndView.OnCmdMsg(32897, CN_COMMAND, nullptr); return TRUE;
    case 32917: m_wndView.OnCmdMsg(32966, CN_COMMAND, nullptr); return TRUE;
    case 32871: OnGoldStockScan(); return TRUE;
    case 32791: OnFullScreen(); return TRUE;
    case 32900: AfxMessageBox("此功能内测版暂未提供"); return TRUE;
    case 32901:
        // A consultation window already on show is left as it is; otherwise the windows that share
        // the block area are closed first.
        if (IsConsultWindowShown()) return TRUE;
        CloseNewsWindow();
        CloseRadarWindow();
        // The last screen is recorded only if the window opened, while the bars and the screen
        // data go in either case.
        if (OpenConsultWindow(&m_wndView, m_wndView.m_rcBlock)) m_wndView.m_nLastScreen = 21;
        m_wndView.HideFloatingBars();
        m_wndView.RemoveScreenData();
        m_wndView.SetFocus();
        return TRUE;
    case 32915:
    case 32918: {
        CloseNewsWindow();
        CloseRadarWindow();
        // My news fills the full-screen client area, online support the
        // block area.
        const CRect rc = nID == 32915 ? CRect(0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN))
                                      : m_wndView.m_rcBlock;
        if (OpenWebDeskWindow(&m_wndView, rc, nID == 32915 ? LOCAL_PAGE_MY_NEWS : LOCAL_PAGE_ONLINE_SUPPORT))
            m_wndView.m_nLastScreen = 19;
        m_wndView.HideFloatingBars();
        m_wndView.RemoveScreenData();
        return TRUE;
    }
    // Accepted without any action here; returning TRUE keeps them from being reported as unknown.
    case 32879: case 32838: case 32885: return TRUE;
    default: return FALSE;
    }
}

// Sets the state of the frame's commands. The table is searched first, and a command in it is
// enabled only if its hook is built; the switch covers the rest. A new command in OnFrameCommand
// needs an entry here too, or this returns FALSE for it.
BOOL CMainFrame::OnUpdateFrameCommand(UINT nID, CCmdUI* pCmdUI)
{
    struct Needs
    {
        UINT nID;
        EHook hook;
    };
    static const Needs kNeeds[] = {
        {33801, EHook::GroupDefine}, {33804, EHook::FormulaPlatform}, {32814, EHook::Appearance},
        {33802, EHook::Portfolio},   {32827, EHook::NewsHome},        {32836, EHook::FormulaScreening},
        {202, EHook::FormulaScreening}, {32837, EHook::Detectors},    {32840, EHook::Detectors},
        {32871, EHook::RadarWindow}, {32901, EHook::ConsultWindow},   {32915, EHook::WebDeskWindow},
        {32918, EHook::WebDeskWindow},
    };
    for (const Needs& n : kNeeds) {
        if (n.nID != nID) continue;
        pCmdUI->Enable(IsHookBuilt(n.hook));
        return TRUE;
    }
    switch (nID) {
    case ID_AUTO_UPGRADE: pCmdUI->Enable(m_bUpdateEnabled); return TRUE;
    case 32791:
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(m_bFullScreen ? 1 : 0);
        return TRUE;
    case 32879: pCmdUI->SetCheck(m_bShowToolbar != 0 ? 1 : 0); return TRUE;
    // Known commands with no state of their own: pCmdUI is left untouched and TRUE only says that
    // the frame handles them.
    case 33002: case 33806: case 33803: case 33805: case 32816: case 32823: case 32818: case 32891:
    case 32914: case 32916: case 32917: case 32900: case 32838: case 32885:
        return TRUE;
    default: return FALSE;
    }
}

// Maps the registered hot key ids 1 to 5 to commands; the key codes are not used. Other ids are
// ignored.
void CMainFrame::OnHotKey(UINT nHotKeyId, UINT, UINT)
{
    switch (nHotKeyId) {
    case 1: ConfirmExit(); break;
    case 2: OnFrameCommand(33801); break;
    case 3: {
        // The desktop's own calculator; a desktop may have none.
        const intptr_t nResult = StartDesktopCalculator();
        // The result follows the shell convention: up to 31 is a failure, and 2 means file not
        // found. The test for 2 must come first, since 2 also satisfies the wider one.
        if (nResult == 2) AfxMessageBox("没有找到计算器程序", MB_ICONEXCLAMATION);
        else if (nResult <= 31) AfxMessageBox("无法启动计算器程序", MB_ICONEXCLAMATION);
        break;
    }
    case 4: OnFrameCommand(33804); break;
    case 5: OnFrameCommand(33803); break;
    default: break;
    }
}

// Opens the address stored under pszKey, or the provider site's default page if there is none. The
// user name is added with a question mark, so the stored address must not carry a query of its
// own.
void CMainFrame::OnWebPageCommand(const char* pszKey)
{
    CString strUrl = theApp.GetWebUrl(pszKey);
    if (strUrl.IsEmpty()) strUrl = theApp.GetProviderSite(FALSE) + "/web/Default.aspx";
    m_wndView.OpenWebPage(strUrl + "?UserName=" + theApp.m_strUser);
}

void CMainFrame::RunTradeProgram()
{
    // Results up to 31 are failures here too, so 32 and above count as started.
    if (ExecProgram(theApp.m_strTrade, SW_SHOWNORMAL) <= 31) AfxMessageBox("无法启动" + theApp.m_strTrade);
}

void CMainFrame::ChooseProgram(BOOL bTrade)
{
    const char* pszFilter = bTrade ? "可执行文件 (*.exe)|*.exe|快捷方式(*.lnk)|*.lnk|所有文件 (*.*)|*.*||"
                                   : "可执行文件 (*.exe)|*.exe|所有文件 (*.*)|*.*||";
    CFileDialog dlg(TRUE, "*.exe", GetAppFolder(), 0, pszFilter, this);
    if (dlg.DoModal() != IDOK) return;
    // The session runs the program the settings name: a choice that cannot
    // be written is told and not taken.
    if (!WritePrivateProfileString("System", bTrade ? "Trade" : "PDF", dlg.GetPathName(), "TVORK.ini")) {
        ReportSaveFailure("设置");
        return;
    }
    (bTrade ? theApp.m_strTrade : theApp.m_strPdf) = dlg.GetPathName();
}

// Queues the server's version/INDEX.update to be saved as INDEX.ini, then starts the queue. The
// application directory is joined without a separator, so m_strAppDir must already end in one.
void CMainFrame::OnCheckUpdate()
{
    CString strUrl, strLocal;
    strUrl.Format("%s/version/%s%s", theApp.m_strServer.GetString(), "INDEX", ".update");
    strLocal.Format("%s%s%s", theApp.m_strAppDir.GetString(), "INDEX", ".ini");
    m_wndView.m_downloadDlg.AddFileTask(kUpdateFileTask, "INDEX", strUrl, strLocal, 0);
    m_wndView.m_downloadDlg.StartFileTasks(FALSE);
}

void CMainFrame::OnUpdateOffer()
{
    OfferUpdate();
}

void CMainFrame::OnGoldStockScan()
{
    // OnUpdateFrameCommand disables the menu item in this case, but a call can also arrive without
    // passing through the menu.
    if (!IsHookBuilt(EHook::RadarWindow)) return;
    // The open screen is closed before the new screen number is written, so that closing still
    // sees the old one.
    if (m_wndView.m_pBlock) m_wndView.CloseScreen(TRUE);
    m_wndView.m_nScreen = m_wndView.m_nLastScreen = SCREEN_FRAME_WINDOW;
    CloseNewsWindow();
    m_wndView.HideStartWindows();
    CloseRadarWindow();
    if (!OpenRadarWindow(&m_wndView, m_wndView.m_rcBlock)) return;
    // Reached only when the radar window opened; after a failure the mode and the chart bars stay
    // as they were.
    theApp.SetWindowMode();
    HideChartBarWindows();
}

void CMainFrame::OnFullScreen()
{
    // The window manager is asked for the screen, so that no panel of the
    // desktop stays over the client area; leaving gives the frame its
    // geometry again.
    m_bPlacing = TRUE;
    if (!m_bFullScreen) {
        // Must be read before the switch, while the window still has its old place. It is used on
        // leaving only if the frame was not maximised.
        GetWindowRect(&m_rcPrev);
        m_rcFullScreen = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        // Changed before the window call, so that size handling running inside that call already
        // sees the new state. Leaving full screen keeps the same order.
        m_bFullScreen = TRUE;
        SetWindowFullScreen(this, TRUE);
        m_bPlacing = FALSE;
        return;
    }
    m_bFullScreen = FALSE;
    SetWindowFullScreen(this, FALSE);
    // Back to the frame's state: maximised again, or where it was.
    if (m_bMaximized) PlaceWindow();
    else MoveWindow(&m_rcPrev, TRUE);
    m_bPlacing = FALSE;
}

// ---------------------------------------------------------------------------
// Windows over the view's block area

void CMainFrame::ClosePopupWindows()
{
    // The widest of the closers: news, radar, consultation and online windows. CloseContentWindows
    // leaves the news and radar windows open.
    CloseNewsWindow();
    CloseRadarWindow();
    CloseConsultAndOnlineWindows();
}

void CMainFrame::CloseContentWindows()
{
    CloseConsultAndOnlineWindows();
}

BOOL CMainFrame::IsContentWindowOpen() const
{
    return IsConsultWindowShown() || IsOnlineWindowShown();
}

BOOL CMainFrame::IsContentWindowOver() const
{
    // Differs from IsContentWindowOpen by also counting the local-page window.
    return IsConsultWindowShown() || IsOnlineWindowShown() || HasWebDeskWindow();
}

void CMainFrame::OnKeywordNavigation()
{
    // A keyword counts after the address's first character.
    auto has = [this](const char* pszKeyword) { return m_strConsultUrl.Find(pszKeyword) >= 1; };
    // Find returns a position from 0, or -1 when nothing is found. An address beginning with
    // "wodhq" gives 0 and does not match, while "/wodhq" gives 1 and does; an empty address
    // matches nothing and ends at the last message. The first keyword found decides.
    if (has("wodhq")) {
        m_wndView.ShowMarketOverview();
        return;
    }
    for (const char* pszKeyword : {"wodzx", "touzrl", "wodcpjl", "kefzx"})
        if (has(pszKeyword)) return;
    AfxMessageBox(has("csSelect.aspx") ? "半月报告!" : "您点击了其他地方!");
}

// Lays the consultation window of the given mode over an emptied block area. Unlike
// OpenConsultationScreen, it does not set the view's screen numbers itself.
void CMainFrame::OpenConsultationWindow(int nMode)
{
    CloseNewsWindow();
    CloseRadarWindow();
    if (m_wndView.m_pBlock) m_wndView.CloseScreen(TRUE);
    // Read after the screen was closed, so a window that went with it is made anew; one still
    // shown in this mode is kept.
    if (GetShownConsultMode() != nMode) MakeConsultWindow(&m_wndView, m_wndView.m_rcBlock, nMode);
    m_wndView.SetFocus();
}

void CMainFrame::OpenConsultationScreen()
{
    MakeConsultWindow(&m_wndView, m_wndView.m_rcBlock, 1);
    m_wndView.m_nScreen = m_wndView.m_nLastScreen = SCREEN_WEB;
}

void CMainFrame::OpenRadarWindowPlain()
{
    if (!IsHookBuilt(EHook::RadarWindow)) return;
    CloseRadarWindow();
    m_wndView.m_nScreen = m_wndView.m_nLastScreen = SCREEN_FRAME_WINDOW;
    OpenRadarWindow(&m_wndView, m_wndView.m_rcBlock);
}

void CMainFrame::OpenOnlineWindow(int nMode, BOOL bNoPage, long nStock)
{
    CloseNewsWindow();
    CloseRadarWindow();
    // The stock list page comes first: showing a page closes the windows
    // over the block area, the new one among them.
    if (!bNoPage) {
        // Set before the list page is made and shown, so that the page can find the chosen stock.
        m_wndView.m_nStockId = static_cast<int>(nStock);
        m_wndView.m_nScreen = SCREEN_STOCK_LIST;
        m_wndView.ShowBlock(new CStockListBlock, TRUE);
    }
    // On failure the screen number stays at whatever was set above: the stock list if it was
    // shown, otherwise the earlier screen.
    if (!MakeOnlineWindow(&m_wndView, m_wndView.m_rcBlock, nMode, theApp.m_strUser, nStock)) return;
    // Modes 1 to 8 get screens of their own, so mode 3 becomes SCREEN_WEB + 3; other modes, such
    // as 0 or 10, share SCREEN_WEB. This replaces the stock list's number, although that page
    // still lies beneath.
    m_wndView.m_nScreen = m_wndView.m_nLastScreen = nMode >= 1 && nMode <= 8 ? SCREEN_WEB + nMode : SCREEN_WEB;
    // Fires after 3000 ms and repeats until it is killed; opening another window restarts the same
    // timer.
    SetTimer(900, 3000);
}

void CMainFrame::OpenOnlinePageScreen()
{
    CloseNewsWindow();
    CloseRadarWindow();
    m_wndView.m_nScreen = SCREEN_STOCK_LIST;
    m_wndView.ShowBlock(new CStockListBlock, TRUE);
    // Mode 10 is opened with no user name and no stock (-1). The list page is shown first for the
    // same reason as in OpenOnlineWindow, but no timer is started.
    if (!MakeOnlineWindow(&m_wndView, m_wndView.m_rcBlock, 10, CString(), -1)) return;
    m_wndView.m_nScreen = m_wndView.m_nLastScreen = SCREEN_WEB;
}

BOOL CMainFrame::IsConsultWindowShown() const
{
    // The leading colons pick the global function; without them the method would call itself
    // without end.
    return ::IsConsultWindowShown();
}

void CMainFrame::ShowFrameWindow()
{
    // While a radar window exists, it still owns the block area and the screen numbers must stay.
    if (!HasRadarWindow()) {
        // Nothing covers the block area any more: the home screen.
        theApp.SetHomeMode();
        m_wndView.m_nScreen = m_wndView.m_nLastScreen = SCREEN_HOME;
    }
}

void CMainFrame::MoveFrameWindows(const CRect& rcBlock)
{
    // Every window laid over the block area follows it.
    MoveNewsWindow(rcBlock);
    MoveRadarWindow(rcBlock);
    // Covers the web windows as a group; a new kind of window over the block area has to be added
    // to this method to follow a resize.
    MoveWebWindows(rcBlock);
}

void CMainFrame::OnNewsPaneData()
{
    m_newsPanes.Data();
}

// The order of creation matters because the panes take their request serials as they are made. The
// text block therefore has to come between the first list and the loop.
CFrameNewsPanes::CFrameNewsPanes()
{
    m_pTitles[0] = std::make_unique<CNewsTitleBlock>();
    m_pText = std::make_unique<CNewsTextBlock>();
    for (int i = 1; i < 4; ++i) m_pTitles[i] = std::make_unique<CNewsTitleBlock>();
}

// Defined here, where the two block types are complete; the header only declares them, and
// unique_ptr needs the full type to delete its object.
CFrameNewsPanes::~CFrameNewsPanes() = default;

void CFrameNewsPanes::Data()
{
    m_pTitles[0]->Data(TRUE);
    m_pText->Data(TRUE);
    for (int i = 1; i < 4; ++i) m_pTitles[i]->Data(TRUE);
}

void CMainFrame::HideChartBars()
{
    HideChartBarWindows();
    // The window test comes first, because the toolbar may never have been created.
    if (m_wndDrawToolBar.IsWindow() && m_wndDrawToolBar.IsWindowVisible()) m_wndDrawToolBar.ShowWindow(SW_HIDE);
}

void CMainFrame::OnHideContentWindow(WPARAM wParam, LPARAM lParam)
{
    // The hide call stands first so that it runs whatever wParam is. The screen closes only if a
    // window really was hidden and wParam is 0; the focus returns to the view in every case.
    if (HideConsultOrOnlineWindow(lParam == 1) && wParam == 0) m_wndView.CloseScreen(FALSE);
    m_wndView.SetFocus();
}
