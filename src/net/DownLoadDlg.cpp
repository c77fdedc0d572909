// The download dialog's window and its step queue: one step runs at a time,
// over the quote socket or as an HTTP worker thread. Workers never touch the
// queue or the controls themselves: their texts, messages and step end reach
// the UI thread as posted messages, and those of a step that is no longer
// the running one are dropped.
#include "net/DownLoadDlg.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

#include "controls/PercentProgressCtrl.h"
#include "net/AppSession.h"
#include "net/DownloadJob.h"
#include "net/DownloadPackageJob.h"
#include "net/DownloadExRightJob.h"
#include "net/HttpDownloadTask.h"
#include "net/HttpDownloadWorker.h"
#include "net/QuoteSocket.h"
#include "platform/DateTime.h"

CDownLoadDlg::CDownLoadDlg() : CDialog(IDD, nullptr), m_session("TavrinOrlesk下载系统") {}

// The order is signal, join, free. ReapThreads(TRUE) blocks until the listed threads have ended,
// so the shutdown, stop and abort flags are set before it. The step threads hold a pointer to this
// dialog, so the jobs, the tasks and the window go only after the join.
CDownLoadDlg::~CDownLoadDlg()
{
    m_nShutdown = 1;
    m_bStop = 1;
    for (auto& pTask : m_tasks) {
        CSingleLock lock(&pTask->m_lock, TRUE);
        ++pTask->m_nRun;
        if (pTask->m_pAbort) *pTask->m_pAbort = 1;
    }
    ReapThreads(TRUE);
    ClearJobs();
    // A socket step is not deleted here, because its record belongs to the socket once it was
    // handed over by AddSockData.
    if (m_pCurJob && !m_bCurOnSocket) delete m_pCurJob;
    m_pCurJob = nullptr;
    m_tasks.clear();
    if (IsWindow()) DestroyWindow();
}

BOOL CDownLoadDlg::Create(CWnd* pParentWnd)
{
    return CDialog::Create(IDD, pParentWnd);
}

BOOL CDownLoadDlg::EnsureCreated()
{
    return IsWindow() || Create(nullptr);
}

BOOL CDownLoadDlg::CreateControls()
{
    SetDialogStyle(DS_MODALFRAME | WS_POPUP | WS_CAPTION);
    SetDialogSize(272, 184);
    SetCaption("数据下载");
    AddListCtrl(IDC_LIST, 7, 7, 258, 133, LVS_REPORT, &m_list);
    // Both lines are written while work runs; neither reaches under the
    // buttons beside the message line.
    AddStatic(IDC_STATE, "安装数据", 7, 143, 258, 8, 0, &m_stState);
    m_pProgress = new CPercentProgressCtrl;
    m_progressWnd.Attach(m_pProgress, TRUE);
    m_progressWnd.SetDlgCtrlID(IDC_PROGRESS);
    AddWindow(&m_progressWnd, FALSE);
    CRect rc(7, 154, 265, 162);
    MapDialogRect(&rc);
    m_progressWnd.MoveWindow(&rc, FALSE);
    AddStatic(IDC_MESSAGE, "", 7, 164, 168, 8, 0, &m_stMessage);
    AddButton(IDC_HIDE, "隐藏(&H)", 179, 163, 40, 14);
    AddButton(IDC_CANCEL_JOBS, "取消(&C)", 225, 163, 40, 14);
    // The exit button shares the cancel button's place and stays hidden.
    if (CButton* pExit = AddButton(IDC_EXIT, "退出", 225, 163, 40, 14)) pExit->ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CDownLoadDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_session = CHttpSession("TavrinOrlesk下载系统");
    m_session.SetConnectRetries(5);
    m_session.SetConnectTimeout(10000);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CRect rc;
    m_list.GetClientRect(&rc);
    const int w = rc.Width();
    // The five widths add up to the client width but for the rounding of w / 5: with w = 503 they
    // are 110, 100, 90, 100 and 100, which leaves 3 pixels.
    m_list.InsertColumn(0, "文件名称", LVCFMT_LEFT, w / 5 + 10);
    m_list.InsertColumn(1, "文件属性", LVCFMT_LEFT, w / 5);
    m_list.InsertColumn(2, "文件长度", LVCFMT_LEFT, w / 5 - 10);
    m_list.InsertColumn(3, "下载进度", LVCFMT_LEFT, w / 5);
    m_list.InsertColumn(4, "下载状态", LVCFMT_LEFT, w / 5);
    return TRUE;
}

void CDownLoadDlg::ShowDialog(BOOL bHidden)
{
    EnsureCreated();
    if (!IsWindow()) return;
    if (bHidden) {
        ShowWindow(SW_HIDE);
        return;
    }
    // Read before the window is shown, so that a dialog already on screen keeps the place the user
    // gave it and only one coming out of hiding is centred.
    const BOOL bWasVisible = IsWindowVisible();
    ShowWindow(SW_RESTORE);
    if (!bWasVisible) CenterWindow();
}

BOOL CDownLoadDlg::OnCommand(UINT nID, UINT nCode)
{
    switch (nID) {
    case IDC_HIDE:
        OnHide();
        return TRUE;
    case IDC_CANCEL_JOBS:
        OnCancel();
        return TRUE;
    // Swallowed, so the hidden button's command does not reach the base class.
    case IDC_EXIT:
        return TRUE;
    case ID_INSTALL:
        OnInstall();
        return TRUE;
    default:
        return CDialog::OnCommand(nID, nCode);
    }
}

void CDownLoadDlg::OnHide()
{
    if (IsWindow()) ShowWindow(SW_HIDE);
}

LRESULT CDownLoadDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_RUN_JOB: return OnRunJob(wParam, lParam);
    case WM_JOB_END: OnWorkerStepEnd(static_cast<int>(lParam)); return 0;
    case WM_JOB_CONTROLS: ApplyWorkerControls(); return 0;
    case WM_JOB_MESSAGE: ShowWorkerMessages(); return 0;
    case WM_TASK_ROW: {
        // The message carries an id and not a pointer, since the task may have been deleted
        // between the post and this lookup.
        CHttpDownloadTask* pTask = FindTask(static_cast<int>(lParam));
        if (!pTask) return 0;
        UpdateTaskRow(pTask);
        // A row without a thread has no transfer under way, so a waiting task can take its place
        // and the overall progress has to be worked out again.
        if (!pTask->HasThread()) {
            StartWaitingTasks();
            ShowFileTaskProgress();
        }
        return 0;
    }
    case WM_NEW_VERSION:
        if (m_pView) m_pView->OnNewVersionPackage();
        return 0;
    case WM_INSTALL_END: OnInstallEnd(static_cast<int>(lParam)); return 0;
    default: return CDialog::OnMessage(message, wParam, lParam);
    }
}

void CDownLoadDlg::OnTimer(UINT nIDEvent)
{
    if (nIDEvent == TIMER_FILE_TASKS)
        OnFileTaskTimer();
    else if (nIDEvent == TIMER_JOB_WATCH)
        WatchSocketJob();
    else
        CDialog::OnTimer(nIDEvent);
}

// ---------------------------------------------------------------------------
// The queue

void CDownLoadDlg::AddJob(CDownloadJob* pJob)
{
    EnsureCreated();
    // A null step is ignored. Appending starts nothing; that takes StartNextJob or the end of the
    // running step.
    if (pJob) m_jobs.push_back(pJob);
}

void CDownLoadDlg::QueueFirstJobs(BOOL bExRights)
{
    AddJob(new CStockCodeJob);
    AddJob(new CPackageJob);
    if (bExRights) AddJob(new CExRightJob);
    // A step of the previous connection is forgotten (its records went with
    // the socket; a worker of it ends unheard).
    if (m_pCurJob && !m_bCurOnSocket) delete m_pCurJob;
    m_pCurJob = nullptr;
    // With a new run id, whatever the forgotten worker still posts fails the comparison in
    // ApplyWorkerControls and OnWorkerStepEnd.
    ++m_nRunId;
    KillTimer(TIMER_JOB_WATCH);
    StartNextJob(TRUE);
}

// For a socket step m_pCurJob may point to a record the socket has already deleted. The pointer is
// therefore only compared with what the socket holds under m_dwCurSerial, and not dereferenced
// before the two match.
CDownloadJob* CDownLoadDlg::GetCurrentJob() const
{
    if (!m_pCurJob) return nullptr;
    if (m_bCurOnSocket) {
        // The socket deletes its records on every connect and disconnect.
        CQuoteSocket* pSocket = m_pView ? m_pView->GetDataSocket() : nullptr;
        if (!pSocket || pSocket->GetSockData(m_dwCurSerial) != m_pCurJob) return nullptr;
    }
    return m_pCurJob;
}

// Moves the first waiting step from the queue to m_pCurJob and gives it a run id of its own. Its
// serial is copied now, while the object surely exists, because GetCurrentJob needs it later
// without touching the step.
BOOL CDownLoadDlg::TakeNextJob()
{
    if (m_jobs.empty()) return FALSE;
    m_pCurJob = m_jobs.front();
    m_jobs.erase(m_jobs.begin());
    ++m_nRunId;
    // Also decides who frees the step: the dialog deletes an HTTP step, while the socket deletes a
    // step it has been given.
    m_bCurOnSocket = !CDownloadJob::IsHttpKind(m_pCurJob->GetKind());
    m_dwCurSerial = m_pCurJob->m_header.dwSerial;
    return TRUE;
}

void CDownLoadDlg::StartNextJob(BOOL bHidden)
{
    EnsureCreated();
    // Does nothing while a step runs, so it may be called after each AddJob; the end of the
    // running step takes the next one by itself.
    if (GetCurrentJob() || !m_pView || m_jobs.empty()) return;
    // A socket step the socket has dropped is over.
    m_pCurJob = nullptr;
    ShowDialog(bHidden);
    TakeNextJob();
    // Cleared before the step starts, or a stop left behind by OnClose would still show in
    // IsStopped to the new worker.
    m_bStop = 0;
    OnRunJob();
}

// Starts the step that TakeNextJob has already made the running one, either called directly or
// through WM_RUN_JOB. The caption counts the steps still waiting, without the running one: of
// three queued steps the first runs under a caption that says 2.
LRESULT CDownLoadDlg::OnRunJob(WPARAM, LPARAM)
{
    if (IsWindow()) {
        CString strCaption = "数据下载";
        if (!m_jobs.empty()) strCaption.Format("数据下载 : 还剩 %d 项未下载...", static_cast<int>(m_jobs.size()));
        SetWindowText(strCaption);
    }
    if (!m_pCurJob) return 0;
    CAppSession& app = GetAppSession();
    app.m_nJobTotal = m_pCurJob->GetTotal();
    app.m_nJobDone = m_pCurJob->GetDone();
    if (!m_bCurOnSocket) {
        StartWorker(m_pCurJob);
        return 0;
    }
    CQuoteSocket* pSocket = m_pView ? m_pView->GetDataSocket() : nullptr;
    if (!pSocket) {
        // Nowhere to send it: the step is dropped and the queue goes on.
        delete m_pCurJob;
        // This calls OnRunJob again for the next step, so without a socket consecutive socket
        // steps are dropped one after another until an HTTP step starts or the queue is empty.
        FinishSocketJob();
        return 0;
    }
    pSocket->AddSockData(m_pCurJob);
    pSocket->SendSockData(m_dwCurSerial);
    // The time limit counts from the sending until the first reply arrives; WatchSocketJob checks
    // it about once a second.
    m_dwLastReply = GetTickCount();
    SetTimer(TIMER_JOB_WATCH, 1000);
    return 0;
}

BOOL CDownLoadDlg::IsRunningJob(DWORD dwSerial) const
{
    CDownloadJob* pJob = GetCurrentJob();
    return pJob && m_bCurOnSocket && pJob->m_header.dwSerial == dwSerial;
}

void CDownLoadDlg::OnJobData(const BYTE* pBody, WORD nLength)
{
    CDownloadJob* pJob = GetCurrentJob();
    if (!pJob || !m_bCurOnSocket) return;
    // Cut to MAX_BODY_SIZE before the narrowing to short, so a longer reply is handed on
    // shortened.
    const short nBody = static_cast<short>(nLength > MAX_BODY_SIZE ? MAX_BODY_SIZE : nLength);
    pJob->OnReply(pBody, nBody);
    // Each reply restarts the time limit, so a step that takes many replies is not withdrawn as
    // long as the gaps between them stay below m_dwJobTimeout.
    m_dwLastReply = GetTickCount();
    CAppSession& app = GetAppSession();
    if (pJob->m_byStatus == JOB_STATUS_RUNNING) {
        app.m_nJobTotal = pJob->GetTotal();
        app.m_nJobDone = pJob->GetDone();
    } else if (pJob->m_byStatus == JOB_STATUS_DONE) {
        auto* pPackage = dynamic_cast<CPackageJob*>(pJob);
        // Taken from the package before FinishSocketJob, which gives up m_pCurJob and may already
        // start the next step. For a step of another kind the cast yields null and no dialog is
        // shown.
        const BOOL bDelivered = pPackage && pPackage->m_bDelivered;
        const int nPackageId = pPackage ? pPackage->m_nPackageId : 0;
        FinishSocketJob();
        if (bDelivered && m_pView) m_pView->ShowGroupUpdateDlg(nPackageId);
    }
}

// Deletes nothing, because the ended step's record is the socket's. The next step starts within
// this call, so on return m_pCurJob may already be another step.
void CDownLoadDlg::FinishSocketJob()
{
    KillTimer(TIMER_JOB_WATCH);
    m_pCurJob = nullptr;
    if (!m_jobs.empty()) {
        GetAppSession().m_bFirstJobDone = TRUE;
        TakeNextJob();
        OnRunJob();
    } else {
        // The base class's version is named on purpose: this class's own OnCancel would go on to
        // stop the file tasks.
        CDialog::OnCancel();
    }
}

void CDownLoadDlg::WatchSocketJob()
{
    if (!m_pCurJob || !m_bCurOnSocket) {
        KillTimer(TIMER_JOB_WATCH);
        return;
    }
    CDownloadJob* pJob = GetCurrentJob();
    if (!pJob) {
        // Dropped with the socket's records: the queue goes on.
        FinishSocketJob();
        return;
    }
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // it gives 512 ms.
    if (GetTickCount() - m_dwLastReply < m_dwJobTimeout) return;
    // No answer: withdrawn like a cancelled step, and the queue goes on.
    pJob->m_header.wType = 0;
    if (CQuoteSocket* pSocket = m_pView ? m_pView->GetDataSocket() : nullptr) pSocket->SendSockData(m_dwCurSerial);
    FinishSocketJob();
}

// Deletes the waiting steps only; the running one has already left the queue and is not touched.
void CDownLoadDlg::ClearJobs()
{
    while (!m_jobs.empty()) {
        CDownloadJob* pJob = m_jobs.front();
        m_jobs.erase(m_jobs.begin());
        delete pJob;
    }
}

// Cancels one of two things. With a running step, that step and the waiting ones go and the file
// tasks are left alone; without one, the file tasks are stopped.
void CDownLoadDlg::OnCancel()
{
    CDownloadJob* pJob = GetCurrentJob();
    if (m_pView && pJob) {
        if (m_bCurOnSocket) {
            pJob->m_header.wType = 0;
            if (CQuoteSocket* pSocket = m_pView->GetDataSocket()) pSocket->SendSockData(m_dwCurSerial);
        } else {
            // The worker runs on with its own copy of the parameters.
            delete pJob;
        }
        m_pCurJob = nullptr;
        // Makes the texts and the step end that the cancelled worker still posts count as stale.
        ++m_nRunId;
        KillTimer(TIMER_JOB_WATCH);
        ClearJobs();
        CDialog::OnCancel();
    } else {
        // The archives unpacked so far stay: the user learns the set is not whole.
        const BOOL bInstalling = IsInstalling();
        StopFileTasks();
        if (bInstalling) AfxMessageBox(CancelledInstallText());
    }
    m_bDayFilesQueued = FALSE;
}

// Waits for the running step instead of dropping it. The queue is emptied first, so the end of
// that step finds nothing to start, and a socket step that gets no replies is ended by
// WatchSocketJob.
void CDownLoadDlg::OnClose()
{
    // The event loop run below can deliver a second close; it must not start a wait inside the
    // wait.
    if (m_bClosing) return;
    m_bClosing = TRUE;
    m_bDayFilesQueued = FALSE;
    ClearJobs();
    m_bStop = 1;
    // The replies and the step end that finish the running step come
    // through the event loop, so it keeps running while we wait.
    while (GetCurrentJob()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(20);
    }
    // GetCurrentJob also returns null for a socket step the socket has dropped, in which case the
    // member still holds the old pointer.
    m_pCurJob = nullptr;
    m_bClosing = FALSE;
    CDialog::OnClose();
}

// ---------------------------------------------------------------------------
// Workers

void CDownLoadDlg::StartWorker(CDownloadJob* pJob)
{
    // Shared because StartThread takes a std::function, whose target must be copyable. The worker
    // keeps the run id of its start, by which its later posts are judged.
    auto pWorker = std::make_shared<CHttpWorker>(*this, m_nRunId, *pJob);
    StartThread([this, pWorker] {
        pWorker->Run();
        EndWorkerStep(pWorker->m_nRunId);
    });
}

void CDownLoadDlg::StartThread(std::function<void()> fn)
{
    ReapThreads(FALSE);
    auto pThread = std::make_unique<WorkerThread>();
    // The record lives on the heap, so this pointer stays valid when m_threads grows or its
    // entries are moved.
    WorkerThread* pRaw = pThread.get();
    CSingleLock lock(&m_threadsLock, TRUE);
    pRaw->thread = std::thread([fn = std::move(fn), pRaw] {
        fn();
        // Set as the thread's last act, so a join made after seeing it returns almost at once.
        pRaw->bDone = true;
    });
    m_threads.push_back(std::move(pThread));
}

// Finished threads are taken off the list under the lock but joined outside it, so a thread that
// is itself waiting for the lock in StartThread can go on. With bAll the call blocks until the
// threads taken have ended; otherwise it takes only those marked done.
void CDownLoadDlg::ReapThreads(BOOL bAll)
{
    std::vector<std::unique_ptr<WorkerThread>> finished;
    {
        CSingleLock lock(&m_threadsLock, TRUE);
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (bAll || (*it)->bDone) {
                finished.push_back(std::move(*it));
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& pThread : finished)
        if (pThread->thread.joinable()) pThread->thread.join();
}

void CDownLoadDlg::EndWorkerStep(int nRunId)
{
    PostMessage(WM_JOB_END, 0, static_cast<LPARAM>(nRunId));
}

void CDownLoadDlg::OnWorkerStepEnd(int nRunId)
{
    ReapThreads(FALSE);
    // A worker forgotten by a cancel ends unheard.
    if (nRunId != m_nRunId || !m_pCurJob || m_bCurOnSocket) return;
    delete m_pCurJob;
    m_pCurJob = nullptr;
    // The next step becomes the running one at once, so GetCurrentJob already reports it, but it
    // is started from the event loop by the posted message.
    if (TakeNextJob())
        PostMessage(WM_RUN_JOB);
    else
        OnHide();
}

void CDownLoadDlg::NotifyNewVersion()
{
    PostMessage(WM_NEW_VERSION);
}

void CDownLoadDlg::NotifyTaskRow(int nTaskId)
{
    PostMessage(WM_TASK_ROW, 0, static_cast<LPARAM>(nTaskId));
}

namespace {

// Starts the mailbox afresh for another run.
template <class M>
void TakeRun(M& mail, int nRunId)
{
    // Updates of the same run add to what is still waiting; a change of run discards the waiting
    // texts, range and position by clearing their flags.
    if (mail.nRunId == nRunId) return;
    mail.nRunId = nRunId;
    mail.bState = mail.bMessage = mail.bRange = mail.bPos = FALSE;
}

}  // namespace

void CDownLoadDlg::SetWorkerState(int nRunId, const CString& strText)
{
    CSingleLock lock(&m_mail.mutex, TRUE);
    TakeRun(m_mail, nRunId);
    m_mail.strState = strText;
    m_mail.bState = TRUE;
    // One message is under way at a time: a hundred updates before the UI thread gets to it cost
    // one post, and the last value wins. If the post fails, bPosted stays FALSE and the next
    // update tries again.
    if (!m_mail.bPosted) m_mail.bPosted = PostMessage(WM_JOB_CONTROLS);
}

void CDownLoadDlg::SetWorkerMessage(int nRunId, const CString& strText)
{
    CSingleLock lock(&m_mail.mutex, TRUE);
    TakeRun(m_mail, nRunId);
    m_mail.strMessage = strText;
    m_mail.bMessage = TRUE;
    if (!m_mail.bPosted) m_mail.bPosted = PostMessage(WM_JOB_CONTROLS);
}

void CDownLoadDlg::SetWorkerRange(int nRunId, int nLower, int nUpper)
{
    CSingleLock lock(&m_mail.mutex, TRUE);
    TakeRun(m_mail, nRunId);
    m_mail.nLower = nLower;
    m_mail.nUpper = nUpper;
    m_mail.bRange = TRUE;
    // A position still waiting was meant for the old range: 90 of 0 to 100 would otherwise be
    // applied to a new range of 0 to 5000. A position set after this call is kept.
    m_mail.bPos = FALSE;
    if (!m_mail.bPosted) m_mail.bPosted = PostMessage(WM_JOB_CONTROLS);
}

void CDownLoadDlg::SetWorkerPos(int nRunId, int nPos)
{
    CSingleLock lock(&m_mail.mutex, TRUE);
    TakeRun(m_mail, nRunId);
    m_mail.nPos = nPos;
    m_mail.bPos = TRUE;
    if (!m_mail.bPosted) m_mail.bPosted = PostMessage(WM_JOB_CONTROLS);
}

// Copies the mailbox under its lock and touches the controls after releasing it, so workers do not
// wait for the window.
void CDownLoadDlg::ApplyWorkerControls()
{
    int nRunId;
    CString strState, strMessage;
    int nLower, nUpper, nPos;
    BOOL bState, bMessage, bRange, bPos;
    {
        CSingleLock lock(&m_mail.mutex, TRUE);
        nRunId = m_mail.nRunId;
        strState = m_mail.strState;
        strMessage = m_mail.strMessage;
        nLower = m_mail.nLower;
        nUpper = m_mail.nUpper;
        nPos = m_mail.nPos;
        bState = m_mail.bState;
        bMessage = m_mail.bMessage;
        bRange = m_mail.bRange;
        bPos = m_mail.bPos;
        m_mail.bState = m_mail.bMessage = m_mail.bRange = m_mail.bPos = FALSE;
        // Cleared in the same locked block as the flags, so an update that comes later posts a
        // message of its own and is not left lying.
        m_mail.bPosted = FALSE;
    }
    // A stale worker's texts would describe a step that no longer runs.
    if (nRunId != m_nRunId || !IsWindow()) return;
    if (bState) ShowStateText(strState);
    if (bMessage) m_stMessage.SetWindowText(strMessage);
    // The range goes before the position, which is meant within it.
    if (m_pProgress && bRange) m_pProgress->SetRange(nLower, nUpper);
    if (m_pProgress && bPos) m_pProgress->SetPos(nPos);
}

void CDownLoadDlg::ShowStateText(const CString& strText)
{
    m_stState.SetWindowText(strText);
    if (m_onStateText) m_onStateText(strText);
}

// Messages are queued and not overwritten like the state text, so each is shown. The worker does
// not wait for the user to close the box.
void CDownLoadDlg::ShowWorkerMessage(const CString& strText)
{
    {
        CSingleLock lock(&m_mail.mutex, TRUE);
        m_mail.messages.push_back(strText);
    }
    PostMessage(WM_JOB_MESSAGE);
}

void CDownLoadDlg::ShowWorkerMessages()
{
    // Empties the whole queue, so a further WM_JOB_MESSAGE may find nothing left and simply
    // returns.
    for (;;) {
        CString strText;
        {
            CSingleLock lock(&m_mail.mutex, TRUE);
            if (m_mail.messages.empty()) return;
            strText = m_mail.messages.front();
            // Removed before the box opens and the lock released with it: workers can add messages
            // while the box is up, and a nested call does not show this text again.
            m_mail.messages.pop_front();
        }
        AfxMessageBox(strText);
    }
}
