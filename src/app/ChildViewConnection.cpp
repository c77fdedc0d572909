// The main view's connection life: the start after creation, the interactive
// login, the watchdog that notices a silent connection and rebuilds a dropped
// one, the user's disconnect, the sector update and the after-login work.
#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "net/SecretSetting.h"
#include "app/StockApp.h"
#include "blocks/BlockBase.h"
#include "controls/WorkerProgressDlg.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "net/DayFileTasks.h"
#include "net/DownloadAfterHoursDlg.h"
#include "net/GroupUpdateDlg.h"
#include "net/GroupUpdateManager.h"
#include "net/LoginDlg.h"
#include "platform/FileDialog.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "app/SubsystemHooks.h"
#include "platform/Profile.h"
#include "platform/Shell.h"
#include "platform/SystemPath.h"

namespace {

constexpr char kIni[] = "TVORK.ini";
// The provider's password page and its history-file server.
constexpr char kPasswordPage[] = "http://www.tavrinorlesk.com/ork/login.aspx";
constexpr char kDefaultHistoryServer[] = "http://www.tavrinorlesk.com";
// Tells the main frame that a new version's files are ready to install.
constexpr UINT WM_FRAME_NEW_VERSION = 0x5F4;

CString ReadText(const char* pszSection, const char* pszKey, const char* pszDefault)
{
    char buffer[100];
    GetPrivateProfileString(pszSection, pszKey, pszDefault, buffer, sizeof(buffer), kIni);
    return buffer;
}

}  // namespace

BOOL CChildView::IsNamedUser() const
{
    CString strUser = theApp.m_strUser;
    strUser.MakeUpper();
    return strUser != "GUEST";
}

void CChildView::OnConnectStart(BOOL bForceLogin)
{
    theApp.m_strUser = ReadText("System", "UserName", "guest");
    theApp.m_strServer = ReadText("System", "Address", "");
    theApp.m_bLock = static_cast<int>(GetPrivateProfileInt("System", "Lock", 0, kIni));
    // A saved password is read only when the user chose to keep it;
    // otherwise the initial password stays.
    if (theApp.m_bLock) {
        const CString strInitial = ReadSecretSetting("System", "InitPassword", DEFAULT_INIT_PASSWORD, kIni);
        theApp.m_strPassword = ReadSecretSetting("System", "Password", strInitial, kIni);
    }
    theApp.m_bLockServer = static_cast<int>(GetPrivateProfileInt("System", "LockServer", 0, kIni));
    theApp.m_nCqUpDate = static_cast<int>(GetPrivateProfileInt("System", "CQ_UpDate", 0, kIni));
    theApp.m_bDrawBuffer = static_cast<int>(GetPrivateProfileInt("System", "DrawBuffer", 0, kIni));
    m_nDefaultOption = static_cast<int>(GetPrivateProfileInt("Settings", "defultopt", 0, kIni));

    if (bForceLogin || theApp.m_strServer.IsEmpty() || theApp.m_strUser.IsEmpty() ||
        theApp.m_strPassword.IsEmpty()) {
        ShowLoginDialog();
        return;
    }
    m_authSocket.SetServer(theApp.m_strServer, GetAuthServerPort());
    m_authSocket.ConnectServer();
    // The saved login goes on as the login dialog's does: the watchdog runs,
    // so a connection that falls silent or is dropped is rebuilt.
    StartWatchdog();
}

void CChildView::StartWatchdog()
{
    SetTimer(TIMER_WATCHDOG, WATCHDOG_PERIOD);
    m_bOffline = FALSE;
}

void CChildView::ShowLoginDialog()
{
    KillTimer(TIMER_WATCHDOG);
    if (m_rDataSocket.m_bConnected && AfxMessageBox("先断开连接？", MB_OKCANCEL) == IDCANCEL) {
        m_bOffline = TRUE;
        return;
    }
    CloseGroupUpdateDlg();
    DeleteGroupUpdate();
    m_bShowMessages = TRUE;
    m_rDataSocket.m_bWanted = TRUE;
    m_authSocket.Disconnect();
    m_rDataSocket.Disconnect();
    delete m_pLoginDlg;
    m_pLoginDlg = new CLoginDlg(this);
    m_pLoginDlg->m_strUser = theApp.m_strUser;
    m_pLoginDlg->m_strPassword = theApp.m_strPassword;
    m_pLoginDlg->m_bUseProxy = theApp.m_bUseProxy;
    m_pLoginDlg->m_bSavePassword = theApp.m_bLock;
    m_pLoginDlg->m_bRandomHost = theApp.m_bLockServer;
    m_pLoginDlg->DoModal();
}

void CChildView::ConnectAuthServer(const CString& strServer, short nPort)
{
    m_authSocket.SetServer(strServer, nPort);
    m_authSocket.ConnectServer();
}

void CChildView::OnLoginFollowed()
{
    StartWatchdog();
    if (IsWindow()) SetFocus();
}

void CChildView::Disconnect()
{
    CloseGroupUpdateDlg();
    DeleteGroupUpdate();
    KillTimer(TIMER_WATCHDOG);
    m_bOffline = TRUE;
    m_authSocket.Disconnect();
    m_rDataSocket.Disconnect();
}

void CChildView::OnWatchdog()
{
    if (m_bAutoPage && m_pBlock && m_pBlock->m_bAutoPage) m_pBlock->KeyDown(VK_NEXT);
    if (m_rDataSocket.m_bConnected) {
        ++m_rDataSocket.m_nIdleTicks;
        SetStatusText("行情服器连接成功!");
        if (m_rDataSocket.m_nIdleTicks >= WATCHDOG_IDLE_TICKS) {
            SetStatusText("行情服器连接超时!");
            m_rDataSocket.m_bConnected = FALSE;
        }
        return;
    }
    // A refused login stays refused until the user logs in again.
    if (!m_rDataSocket.m_bWanted || m_bOffline || m_rDataSocket.m_bNoReconnect) return;
    KillTimer(TIMER_WATCHDOG);
    m_authSocket.Disconnect();
    m_bShowMessages = FALSE;
    m_authSocket.SetServer(theApp.m_strServer, GetAuthServerPort());
    m_authSocket.ConnectServer();
    if (m_nScreen < SCREEN_WEB) RequestScreenData();
    SetTimer(TIMER_WATCHDOG, WATCHDOG_PERIOD);
}

BOOL CChildView::StartGroupUpdate()
{
    // Each login asks again (the watchdog's after the server came back on
    // the next day too); one still under way goes on.
    if (m_pGroupUpdate && m_pGroupUpdate->m_nState == CGroupUpdateManager::STATE_FINISHED) DeleteGroupUpdate();
    if (!m_pGroupUpdate) {
        m_pGroupUpdate = new CGroupUpdateManager;
        m_bGroupUpdateDone = FALSE;
        m_nGroupUpdateBytes = 0;
        m_pGroupUpdate->SendUpdateRequest();
    }
    return m_pGroupUpdate != nullptr;
}

void CChildView::DeleteGroupUpdate()
{
    if (!m_pGroupUpdate) return;
    m_pGroupUpdate->Cleanup();
    delete m_pGroupUpdate;
    m_pGroupUpdate = nullptr;
}

void CChildView::ShowGroupUpdateDlg(int nPackageId)
{
    if (m_pGroupUpdateDlg) {
        m_pGroupUpdateDlg->DestroyWindow();
        delete m_pGroupUpdateDlg;
    }
    m_pGroupUpdateDlg = new CGroupUpdateDlg(this);
    m_pGroupUpdateDlg->m_lParam = nPackageId;
    m_pGroupUpdateDlg->Create(CGroupUpdateDlg::IDD, this);
    m_pGroupUpdateDlg->UpdateWindow();
}

CQuoteSocket* CChildView::GetDataSocket()
{
    return &m_rDataSocket;
}

void CChildView::OnNewVersionPackage()
{
    if (g_pMainFrame && g_pMainFrame->IsWindow()) g_pMainFrame->PostMessage(WM_FRAME_NEW_VERSION, 0, 0);
}

void CChildView::CloseGroupUpdateDlg()
{
    if (!m_pGroupUpdateDlg) return;
    if (m_pGroupUpdateDlg->IsWindow()) {
        m_pGroupUpdateDlg->ShowWindow(SW_HIDE);
        m_pGroupUpdateDlg->DestroyWindow();
    }
    delete m_pGroupUpdateDlg;
    m_pGroupUpdateDlg = nullptr;
}

void CChildView::OnAfterLogin()
{
    CloseGroupUpdateDlg();
    const size_t nSize = std::min<size_t>(theApp.m_pPackage.size(), static_cast<size_t>(std::max(theApp.m_nPackageSize, 0)));
    if (theApp.m_nPackageId == 0 || theApp.m_nPackageId == 2) {
        CString strText(reinterpret_cast<const char*>(theApp.m_pPackage.data()), static_cast<int>(nSize));
        // The text up to its first NUL byte.
        strText = CString(strText.GetString());
        CString strVersion;
        const int nAmp = strText.Find('&');
        if (nAmp > 0) {
            strVersion = strText.Mid(nAmp + 3);
            strVersion.TrimRight();
        }
        if (!strVersion.IsEmpty() && theApp.m_strVersion.Find(strVersion) < 0 && !m_bNoUpgradePrompt) {
            if (g_pMainFrame && g_pMainFrame->EnableMenuCommand(0, ID_AUTO_UPGRADE) &&
                MessageBox("系统已经更新，要升级你的软件吗？", "Orlesk升级", MB_YESNO) == IDYES)
                g_pMainFrame->OnCheckUpdate();
            if (g_pMainFrame) g_pMainFrame->m_bUpdateEnabled = TRUE;
        }
    } else if (theApp.m_nPackageId == 1 && !theApp.m_strPackageName.IsEmpty() && nSize > 0) {
        // A package of kind 1 is a file the user may keep.
        CFileDialog dlg(FALSE, nullptr, theApp.m_strPackageText, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
        if (dlg.DoModal() == IDOK)
            SaveFileAtomically(dlg.GetPathName(),
                               std::string_view(reinterpret_cast<const char*>(theApp.m_pPackage.data()), nSize));
    }
    std::vector<BYTE>().swap(theApp.m_pPackage);
    theApp.m_nPackageSize = 0;
}

void CChildView::OnShowPortal()
{
    if (!ShowPortalDlg(this)) AfxMessageBox("Error creating Dialog");
}

void CChildView::OnFirstRunPrompt()
{
    if (theApp.m_bIsFirstRun != 1) return;
    const CString strText = CString("　　如果您是第一次登陆软件，请立即修改您的密码，\r\n") +
                            "修改后请妥善保存，以保障您的权益。\r\n" +
                            "点击\"是\"立即修改密码，点击\"否\"暂时不修改密码。";
    if (MessageBox(strText, "修改密码提示", MB_YESNO | MB_ICONINFORMATION) == IDYES)
        ShellExecute(this, "open", kPasswordPage, nullptr, nullptr, SW_SHOWNORMAL);
    theApp.m_bIsFirstRun = 0;
    WritePrivateProfileString("System", "IsFirstRun", "0", kIni);
}

namespace {

// The wait's worker: follows the day-file download on the progress dialog
// until every file has ended or the user stops waiting.
UINT HistoryWaitProc(void* pDialog)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(pDialog);
    if (!pDlg) return 1;
    const auto* pDownload = static_cast<const CDownLoadDlg*>(pDlg->m_pOwner);
    int nCommand = IDOK;
    int nShownTotal = -1;
    while (pDownload) {
        const int nTotal = pDownload->GetDayFileCount();
        const int nEnded = pDownload->GetDayFilesEnded();
        if (nTotal == 0 || nEnded >= nTotal) break;
        if (nTotal != nShownTotal) {
            pDlg->m_progress.SetRange(0, nTotal);
            nShownTotal = nTotal;
        }
        CString strLine;
        strLine.Format("已下载日线 %d/%d 个股票", nEnded, nTotal);
        pDlg->m_stLine.SetWindowText(strLine);
        pDlg->m_progress.SetPos(nEnded);
        if (WaitForSingleObject(pDlg->m_hCancelEvent, 200) == WAIT_OBJECT_0) {
            nCommand = IDCANCEL;
            break;
        }
    }
    pDlg->m_progress.SetRange(0, 0);
    pDlg->m_progress.SetPos(0);
    pDlg->EndWorker(nCommand);
    return 0;
}

}  // namespace

void CChildView::PromptHistoryDownload(BOOL bSilent)
{
    if (!m_rDataSocket.m_bConnected) return;
    // The files of a download end on the last whole day as it stood then:
    // one fetched during the session lacks the day that closes after it.
    const int nLastWholeDay = GetDataTables().GetLastWholeDay();
    if (theApp.m_nDownLoadDate >= nLastWholeDay) return;
    // Day files on their way: the screens wait for them instead.
    if (m_downloadDlg.GetDayFileCount() > 0) return;
    if (!bSilent && AfxMessageBox("需要下载历史数据,要下载吗?", MB_YESNO) != IDYES) return;
    const CString strBase = ReadText("System", "Address", kDefaultHistoryServer);
    // A day file already there is resumed where it ends, unless no history
    // has ever been fetched.
    const int nTasks = AddDayFileTasks(m_downloadDlg, strBase, DAY_FILES_BOTH, theApp.m_nDownLoadDate != 19990101);
    m_bFileTasksQueued = TRUE;
    // The date counts once the files are installed, not when asked for.
    if (nTasks > 0) m_downloadDlg.RecordDayFilesOnInstall(nLastWholeDay);
    m_downloadDlg.StartFileTasks(FALSE);
}

BOOL CChildView::WaitForHistoryDownload()
{
    const int nTotal = m_downloadDlg.GetDayFileCount();
    if (nTotal == 0 || m_downloadDlg.GetDayFilesEnded() >= nTotal) return TRUE;
    CWorkerProgressDlg dlg;
    dlg.SetWindowText("等待历史数据下载");
    dlg.m_pfnWorker = HistoryWaitProc;
    dlg.m_pOwner = &m_downloadDlg;
    // The download dialog's list shows what the wait waits for: the wait
    // opens beside it.
    if (m_downloadDlg.IsWindow() && m_downloadDlg.IsWindowVisible()) m_downloadDlg.GetWindowRect(&dlg.m_rcKeepClear);
    if (dlg.DoModal() == IDOK) return TRUE;
    // The user goes on without the rest: say how much history there is.
    CStockGroup group;
    LoadAllStocksGroup(group);
    int nWithBars = 0;
    for (CGoods* pGoods : group.m_arStocks)
        if (pGoods && GetFileSize(pGoods->GetHisDayFilePath(1)) >= static_cast<LONGLONG>(sizeof(BarFileRecord)))
            ++nWithBars;
    CString strText;
    strText.Format("历史数据尚未下载完成,只有%d个股票的日线数据可用.", nWithBars);
    AfxMessageBox(strText);
    return FALSE;
}

void CChildView::PrepareHistoryData()
{
    PromptHistoryDownload(FALSE);
    // The screens measure stocks against the indexes: their bars as fetched.
    if (WaitForHistoryDownload()) GetDataTables().LoadIndexDayBars();
}
