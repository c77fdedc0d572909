/*
 * Builds the surroundings of a download test: a clean application folder, the session and data
 * table globals set to known values, and a view that owns the download dialog. A test calls
 * StartSim first, which also loads the stock list, and then LogIn, which needs the simulator's
 * port. The login makes the view queue the first steps in the dialog, and the view passes reply
 * data on to it. The wait functions pump events until the dialog has run out of work.
 */
#include "DownloadTestSupport.h"

#include <QApplication>

#include <cstring>
#include <filesystem>

#include "data/DataTables.h"
#include "net/AppSession.h"
#include "net/DownloadJob.h"
#include "net/HttpDownloadTask.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "QtTestApp.h"

namespace dltest {

void EnsureGuiApp()
{
    testsupport::EnsureQtApp("download_test");
}

BOOL TestNewsList::HasNews(int nNewsId)
{
    for (const NewsTitleRecord& r : m_records)
        if (r.nNewsId == nNewsId) return TRUE;
    return FALSE;
}

void TestNewsList::InsertNews(std::unique_ptr<NewsTitleRecord> pRecord)
{
    // Stores a copy; the record passed in is freed on return.
    m_records.push_back(*pRecord);
}

DownloadView::DownloadView() : m_pDlg(std::make_unique<CDownLoadDlg>())
{
    m_pDlg->Create(nullptr);
}

DownloadView::~DownloadView()
{
    // As the first member declared, the dialog would otherwise be destroyed last; it goes here
    // while the view's other members still exist.
    m_pDlg.reset();
}

BOOL DownloadView::IsRunningJob(DWORD dwSerial) const
{
    return m_pDlg->IsRunningJob(dwSerial);
}

void DownloadView::OnJobData(const BYTE* pBody, WORD nLength)
{
    m_pDlg->OnJobData(pBody, nLength);
}

// Takes its snapshot in the same call that queues the steps, before any reply can change the
// picture. m_firstJobs grows with each call, while the kinds, visibility and caption are those of
// the latest one.
void DownloadView::QueueFirstJobs(BOOL bExRights)
{
    m_firstJobs.push_back(bExRights);
    m_pDlg->QueueFirstJobs(bExRights);
    m_firstKinds.clear();
    // The running step is not in m_jobs, so it is read separately and put first.
    if (CDownloadJob* pJob = m_pDlg->GetCurrentJob()) m_firstKinds.push_back(pJob->GetKind());
    for (CDownloadJob* pJob : m_pDlg->m_jobs) m_firstKinds.push_back(pJob->GetKind());
    m_bShownAtFirstSteps = m_pDlg->IsWindowVisible();
    m_strFirstCaption = m_pDlg->GetWindowText();
}

void DownloadView::AddFileTask(int nKind, const CString& strName, const CString& strUrl, const CString& strLocalFile)
{
    m_pDlg->AddFileTask(nKind, strName, strUrl, strLocalFile, 0);
    m_pDlg->StartFileTasks(FALSE);
}

DownloadFixture::DownloadFixture()
{
    // Comes first because the dialog created below is a widget and needs the application object.
    EnsureGuiApp();
    nettest::StartCleanSession(dir.path());
    // The folders the program creates at start (the download steps write into them).
    for (const char* pszMarket : {"shanghai", "shenzhen"})
        for (const char* pszSub : {"buysell/bs", "buysell/bs2", "buysell/tranExp", "buysell/bg", "buysell/bb", "minute",
                                   "hismin", "hisday", "info", "Tool"})
            std::filesystem::create_directories(dir.path() + "/Data/" + pszMarket + "/" + pszSub);
    for (const char* pszName : {"Group", "User", "Temp", "Data/news"})
        std::filesystem::create_directories(dir.path() + "/" + pszName);
    GetAppSession().m_strServer = "127.0.0.1";
    GetAppSession().m_strUser = "guest";
    GetAppSession().m_strPassword = "guest";
    // Older than kTradeDate, so a login asks for the ex-rights step unless the test changes it.
    GetAppSession().m_nCqUpDate = 20230101;
    {
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        GetDataTables().m_nTradeDate = kTradeDate;
    }
    SetDownloadNewsList(&news);
    view = std::make_unique<DownloadView>();
    // Until this is set the dialog starts no step. Both this pointer and dlg below only refer; the
    // unique_ptrs own.
    view->m_pDlg->m_pView = view.get();
    dlg = view->m_pDlg.get();
}

DownloadFixture::~DownloadFixture()
{
    // The dialog goes first, while the news list is still registered; the global pointer is then
    // cleared before the news member dies.
    view.reset();
    SetDownloadNewsList(nullptr);
}

bool DownloadFixture::StartSim(const std::vector<std::string>& extra)
{
    // The simulator picks its own free port and tells it: a port picked
    // here and handed over could be taken meanwhile by another run.
    std::vector<std::string> args{"--date",      std::to_string(kTradeDate), "--time",      "140000", "--push-ms",
                                  "1000",        "--http-port",              "0",           "--http-root",
                                  serverDir.path(), "--stock-list"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!sim.Start(dir.path(), args)) return false;
    httpPort = sim.HttpPort();
    if (httpPort <= 0) return false;
    CString strPort;
    strPort.Format("%d", httpPort);
    // The port is known only once the simulator runs, so the setting is written here and not in
    // the constructor.
    WritePrivateProfileString("System", "HttpPort", strPort, "TVORK.ini");
    GetDataTables().LoadStockList();
    // An empty list counts as a failed start, since tests pick their codes from it.
    return GetDataTables().GetStockCount() > 0;
}

bool DownloadFixture::LogIn()
{
    view->Connect(sim.AuthPort());
    // Connect alone does not mean logged in; events are pumped until the session is online, and a
    // time-out gives false.
    return nettest::PumpUntil([&] { return GetAppSession().m_bOnline != 0; });
}

std::string DownloadFixture::AppFile(const std::string& sysPath) const
{
    return ToRealPath(CString(sysPath.c_str()));
}

bool DownloadFixture::WaitQueueIdle(int timeoutMs)
{
    // Both conditions are needed: while the last step runs, the queue count is already 0.
    return nettest::PumpUntil([&] { return !dlg->GetCurrentJob() && dlg->GetQueuedCount() == 0; }, timeoutMs);
}

bool DownloadFixture::WaitTasksGone(int timeoutMs)
{
    // File tasks are counted apart from the steps, so an idle queue does not mean they are
    // finished.
    return nettest::PumpUntil([&] { return dlg->GetTaskCount() == 0; }, timeoutMs);
}

}  // namespace dltest
