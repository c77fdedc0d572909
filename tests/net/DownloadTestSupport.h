// Shared by the download tests: the simulator with its HTTP server, an
// application folder with the simulator's stock list, the download dialog
// owned by a view that logs in through the simulator, and a news list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "data/NewsTitle.h"
#include "net/DownLoadDlg.h"
#include "net/DownloadArchive.h"

namespace dltest {

constexpr int kTradeDate = 20240103;

// A widget-capable Qt application, made once before anything else.
void EnsureGuiApp();

// The application's news list as the shell keeps it.
class TestNewsList : public CDownloadNewsList
{
public:
    BOOL HasNews(int nNewsId) override;
    void InsertNews(std::unique_ptr<NewsTitleRecord> pRecord) override;
    std::vector<NewsTitleRecord> m_records;
};

// The main view for the download dialog: the quote socket of a logged-in
// session forwards the download replies to the dialog.
class DownloadView : public nettest::TestView, public CDownloadOwner
{
public:
    DownloadView();
    ~DownloadView() override;

    BOOL IsRunningJob(DWORD dwSerial) const override;
    void OnJobData(const BYTE* pBody, WORD nLength) override;
    void QueueFirstJobs(BOOL bExRights) override;
    void AddFileTask(int nKind, const CString& strName, const CString& strUrl, const CString& strLocalFile) override;

    CQuoteServerSocket* GetDataSocket() override { return &m_data; }
    void ShowGroupUpdateDlg(int nPackageId) override { m_packages.push_back(nPackageId); }
    void OnNewVersionPackage() override { ++m_nNewVersions; }

    std::unique_ptr<CDownLoadDlg> m_pDlg;
    std::vector<int> m_packages;
    // Right after the first steps were queued: the running step's kind and
    // the waiting ones', whether the dialog showed, and its caption.
    std::vector<int> m_firstKinds;
    BOOL m_bShownAtFirstSteps = FALSE;
    CString m_strFirstCaption;
    int m_nNewVersions = 0;
};

// A clean application folder, the simulator with its HTTP port, the
// settings that point the client at it, the stock list loaded and the
// download dialog created.
class DownloadFixture
{
public:
    DownloadFixture();
    ~DownloadFixture();

    // Starts the simulator with extra arguments; false when it does not start.
    bool StartSim(const std::vector<std::string>& extra = {});
    // Logs the view in (the first download steps follow).
    bool LogIn();
    // The path of a file in the application folder ("Data\x" style).
    std::string AppFile(const std::string& sysPath) const;
    // Waits until the dialog has no running step and no waiting one.
    bool WaitQueueIdle(int timeoutMs = 20000);
    // Waits until the dialog holds no file task any more.
    bool WaitTasksGone(int timeoutMs = 20000);

    testsupport::TempDir dir;
    testsupport::TempDir serverDir;
    testsupport::MessageBoxRecorder boxes;
    nettest::Simulator sim;
    int httpPort = 0;
    TestNewsList news;
    std::unique_ptr<DownloadView> view;
    CDownLoadDlg* dlg = nullptr;
};

}  // namespace dltest
