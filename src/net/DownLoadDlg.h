// The download dialog "数据下载": a first-in first-out queue of download
// steps of which one runs at a time (over the quote socket, or as an HTTP
// worker thread), and the list of resumable file tasks with their timer and
// installation.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/HttpClient.h"
#include "platform/Sync.h"

class CDownloadJob;
class CHttpDownloadTask;
struct CInstallRun;
class CPercentProgressCtrl;
class CQuoteSocket;

// What the dialog needs of the main view that owns it.
class CDownloadOwner
{
public:
    virtual ~CDownloadOwner() = default;
    // The quote-server socket m_rDataSocket; NULL when there is none.
    virtual CQuoteSocket* GetDataSocket() = 0;
    // An information package arrived whole (CChildView::ShowGroupUpdateDlg).
    virtual void ShowGroupUpdateDlg(int nPackageId) = 0;
    // The version package's files are written: the main frame offers the
    // new version (message 0x5f4 to the main window).
    virtual void OnNewVersionPackage() = 0;
};

// One file of the update list "INDEX.ini".
struct CUpdateFileEntry
{
    CString m_strSrc;
    CString m_strTarget;
    int m_nExec = 0;
};

// Exec values of the update list. A program the list says to start (1
// shown, 2 hidden) is only named to the user; 20 deletes the file.
enum : int {
    UPDATE_EXEC_NONE = 0,
    UPDATE_EXEC_SHOW = 1,
    UPDATE_EXEC_HIDDEN = 2,
    UPDATE_EXEC_DELETE = 20,
};

// What the user is told of the files given up ("name (kind)" each): the
// first ten named, and how many there were.
CString FailedFilesText(const std::vector<CString>& names);
// What a cancel during the install's unpacking tells: part of the data is in.
CString CancelledInstallText();
// Where a target of the update list lands: a plain relative path inside the
// update folder "Update\" whose folders there are no links; empty for any
// other target.
CString UpdateTargetPath(const CString& strTarget);
// The files of an update list, read once: FileCount entries (at most 1000),
// leaving out, and counting in *pRefused, those whose name or target is not
// a plain relative path of the update folder.
std::vector<CUpdateFileEntry> ReadUpdateList(const CString& strList, int* pRefused = nullptr);

class CDownLoadDlg : public CDialog
{
public:
    enum : UINT {
        IDD = 138,
        IDC_MESSAGE = 1001,
        IDC_STATE = 1015,
        IDC_PROGRESS = 1016,
        IDC_CANCEL_JOBS = 1017,
        IDC_HIDE = 1018,
        ID_INSTALL = 1026,
        IDC_ANIMATE = 1029,
        IDC_EXIT = 1173,
        IDC_LIST = 1215,
    };
    enum : UINT {
        WM_RUN_JOB = 0x401,
        // A worker's step end (lParam: its run id).
        WM_JOB_END = 0x402,
        // A worker changed the texts or the progress bar.
        WM_JOB_CONTROLS = 0x403,
        // A worker has a message for the user.
        WM_JOB_MESSAGE = 0x404,
        // A file task's row changed (lParam: the task's id).
        WM_TASK_ROW = 0x405,
        // The version package's files are written.
        WM_NEW_VERSION = 0x406,
        // The install's archives are unpacked (lParam: the install's run id).
        WM_INSTALL_END = 0x407,
    };
    enum : UINT { TIMER_FILE_TASKS = 10098, TIMER_JOB_WATCH = 10099 };

    CDownLoadDlg();
    ~CDownLoadDlg() override;

    // Creates the dialog hidden (the view does it with no parent).
    BOOL Create(CWnd* pParentWnd = nullptr);
    // Creates it hidden, without a parent, unless it is there: the view makes
    // it once its first paint has shown, and whatever queues or shows work
    // before that makes it then.
    BOOL EnsureCreated();

    // -- the step queue
    // Appends a step (the dialog owns it from now on).
    void AddJob(CDownloadJob* pJob);
    void StartNextJob(BOOL bHidden);
    // The login's first steps: stock codes, the information package 0 and,
    // with bExRights, the ex-rights text; run hidden.
    void QueueFirstJobs(BOOL bExRights);
    // A socket step runs under this serial.
    BOOL IsRunningJob(DWORD dwSerial) const;
    // A reply of the running socket step.
    void OnJobData(const BYTE* pBody, WORD nLength);
    LRESULT OnRunJob(WPARAM wParam = 0, LPARAM lParam = 0);
    void CancelAll() { OnCancel(); }
    void ClearJobs();
    void OnHide();
    // The running step: NULL when none runs or when the quote socket has
    // dropped a socket step with its records.
    CDownloadJob* GetCurrentJob() const;
    int GetQueuedCount() const { return static_cast<int>(m_jobs.size()); }

    // -- file tasks (FileTaskList.cpp, FileTaskInstall.cpp)
    // Appends a row for the task (the dialog owns it from now on).
    void AddFileTask(CHttpDownloadTask* pTask);
    // Builds and appends a task; nOffset > 0 resumes a file already there.
    // nTrustedLength: bytes of the local path that are the program's own
    // folder, the rest named by the server (-1: all the program's). FALSE,
    // and the task counted as refused, when a text does not fit its field.
    BOOL AddFileTask(int nKind, const CString& strName, const CString& strUrl, const CString& strLocalPath,
                     LONGLONG nOffset = 0, int nTrustedLength = -1);
    void StartFileTasks(BOOL bHidden);
    void StartTaskThread(CHttpDownloadTask* pTask);
    // Installs the finished list: the archives are unpacked on a worker
    // thread (the window stays live); at their end the list's tasks go, the
    // user is told what was refused, and an update list goes on to its files.
    void OnInstall();
    // An install is unpacking its archives.
    BOOL IsInstalling() const { return m_pInstall != nullptr; }
    int GetTaskCount() const { return static_cast<int>(m_tasks.size()); }
    CHttpDownloadTask* GetTask(int nRow) const;
    // The task of an id; NULL when it is gone.
    CHttpDownloadTask* FindTask(int nTaskId) const;
    // Rewrites a row from its task.
    void UpdateTaskRow(CHttpDownloadTask* pTask);
    // The update list's second pass: a task per file of "INDEX.ini"; and,
    // once they are installed, what the list says to do with each file.
    void RunUpdatePass();
    void RunUpdateFiles();
    // Day files (kinds 0 and 1) of the running file tasks: how many are
    // listed and how many have ended; read from any thread. Both are 0 when
    // no day file is being fetched.
    int GetDayFileCount() const { return m_nDayFiles.load(); }
    int GetDayFilesEnded() const { return m_nDayFilesEnded.load(); }

    // -- what the worker threads call (any thread)
    BOOL IsStopped() const { return m_bStop.load() != 0; }
    const std::atomic<int>* GetShutdownFlag() const { return &m_nShutdown; }
    void SetWorkerState(int nRunId, const CString& strText);
    void SetWorkerMessage(int nRunId, const CString& strText);
    void SetWorkerRange(int nRunId, int nLower, int nUpper);
    void SetWorkerPos(int nRunId, int nPos);
    // Shows a message box on the UI thread.
    void ShowWorkerMessage(const CString& strText);
    // The worker's step end, handed to the UI thread.
    void EndWorkerStep(int nRunId);
    void NotifyNewVersion();
    void NotifyTaskRow(int nTaskId);
    // Runs a function on a thread the dialog joins before it goes.
    void StartThread(std::function<void()> fn);

    CDownloadOwner* m_pView = nullptr;
    std::vector<CDownloadJob*> m_jobs;
    CDownloadJob* m_pCurJob = nullptr;
    // The session settings of the file tasks (m_hInternet).
    CHttpSession m_session;
    CListCtrl m_list;
    CStatic m_stState;
    CStatic m_stMessage;
    // Told each text the state line takes, as it takes it.
    std::function<void(const CString& strText)> m_onStateText;
    CPercentProgressCtrl* m_pProgress = nullptr;
    std::atomic<int> m_bStop{0};
    int m_bUpdateReady = 0;
    std::vector<CUpdateFileEntry> m_updateFiles;
    // The day files of both markets were queued as the download of a date:
    // their install records the date (in the session and the settings),
    // unless one of them could not be fetched. A cancel forgets it.
    void RecordDayFilesOnInstall(int nDate);
    BOOL m_bDayFilesQueued = FALSE;
    int m_nDayFilesDate = 0;
    // Tasks refused since the list last ended (a path longer than its field)
    // and entries of the update list refused (outside the update folder).
    int m_nRefusedTasks = 0;
    int m_nRefusedUpdateEntries = 0;
    // A socket step without a reply for this long is withdrawn and the
    // queue goes on.
    DWORD m_dwJobTimeout = 60000;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    void OnClose() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    void OnTimer(UINT nIDEvent) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowStateText(const CString& strText);

    struct WorkerThread
    {
        std::thread thread;
        std::atomic<bool> bDone{false};
    };
    // What the workers left for the UI thread.
    struct Mailbox
    {
        CCriticalSection mutex;
        int nRunId = 0;
        CString strState, strMessage;
        int nLower = 0, nUpper = 0, nPos = 0;
        BOOL bState = FALSE, bMessage = FALSE, bRange = FALSE, bPos = FALSE;
        BOOL bPosted = FALSE;
        std::deque<CString> messages;
    };

    void ShowDialog(BOOL bHidden);
    // Takes the first waiting step as the running one; FALSE when none waits.
    BOOL TakeNextJob();
    // The running socket step ended: the next one starts or the dialog hides.
    void FinishSocketJob();
    void OnWorkerStepEnd(int nRunId);
    void ApplyWorkerControls();
    void ShowWorkerMessages();
    void StartWorker(CDownloadJob* pJob);
    void WatchSocketJob();
    void ReapThreads(BOOL bAll);
    // Stops every file task and deletes the rows (the cancel without a step).
    void StopFileTasks();
    void OnFileTaskTimer();
    // Counts a failed run of the task; at the last try the task is given up
    // (TRUE).
    BOOL GiveUpAfterFailure(CHttpDownloadTask* pTask);
    // Shows what the list's end has to tell (files given up, entries and
    // tasks refused, and the notes passed) in the message line and a box,
    // and forgets the counts.
    void ReportEndNotes(std::vector<CString> notes);
    // A transfer has ended: the next waiting task takes its place at once.
    void StartWaitingTasks();
    // The install's archives are unpacked: the rest of the install.
    void OnInstallEnd(int nRun);
    void EndInstall(CInstallRun& run);
    // An install under way stops at its next block; its end is not heard.
    void StopInstall();
    // The install's tasks and rows go; tasks queued while it ran stay.
    void RemoveInstalledTasks(const CInstallRun& run);
    // The texts, the progress bar and the day-file counts after a change of
    // the rows.
    void ShowFileTaskProgress();
    // Empties the state line, the message and the bar.
    void ClearFileTaskProgress();

    CWnd m_progressWnd;
    // Identifies the running step; a worker of an older run changes nothing.
    int m_nRunId = 0;
    BOOL m_bCurOnSocket = FALSE;
    DWORD m_dwCurSerial = 0;
    DWORD m_dwLastReply = 0;
    BOOL m_bClosing = FALSE;
    std::atomic<int> m_nShutdown{0};
    Mailbox m_mail;
    CCriticalSection m_threadsLock;
    std::vector<std::unique_ptr<WorkerThread>> m_threads;
    std::vector<std::shared_ptr<CHttpDownloadTask>> m_tasks;
    int m_nNextTaskId = 0;
    // The file tasks were started and have not all been installed yet.
    BOOL m_bTasksStarted = FALSE;
    // The install unpacking its archives; NULL when none does.
    std::shared_ptr<CInstallRun> m_pInstall;
    int m_nInstallRun = 0;
    std::atomic<int> m_nDayFiles{0};
    std::atomic<int> m_nDayFilesEnded{0};
};
