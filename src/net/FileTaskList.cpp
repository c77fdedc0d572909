// The file-task half of the download dialog: the rows, the transfer threads
// (at most two at a time; a transfer that ends hands its place to the next
// waiting task at once), and the one-second timer that restarts failed
// tasks, cuts stalled ones and installs when every row is finished.
#include <algorithm>

#include "net/DownLoadDlg.h"
#include "net/HttpDownloadTask.h"
#include "platform/MessageBox.h"

namespace {

constexpr int kMaxRunning = 2;
constexpr int kStallTicks = 4;

}  // namespace

CHttpDownloadTask* CDownLoadDlg::GetTask(int nRow) const
{
    return nRow >= 0 && nRow < static_cast<int>(m_tasks.size()) ? m_tasks[static_cast<size_t>(nRow)].get() : nullptr;
}

void CDownLoadDlg::AddFileTask(CHttpDownloadTask* pTask)
{
    EnsureCreated();
    if (!pTask) return;
    std::shared_ptr<CHttpDownloadTask> pOwned(pTask);
    pTask->m_pOwner = this;
    pTask->m_bConnected = 0;
    pTask->m_bThread = 0;
    pTask->m_nWatchOffset = 0;
    pTask->m_nStallTicks = 0;
    pTask->m_nTaskId = ++m_nNextTaskId;
    m_tasks.push_back(pOwned);
    if (!m_list.IsWindow()) return;
    const int nRow = m_list.InsertItem(m_list.GetItemCount(), pTask->m_szName);
    if (nRow < 0) return;
    pTask->m_nRow = nRow;
    m_list.SetItemData(nRow, static_cast<DWORD_PTR>(pTask->m_nTaskId));
    m_list.SetItemText(nRow, 1, CHttpDownloadTask::KindLabel(pTask->m_nKind));
    CString strText;
    strText.Format("%lld", static_cast<long long>(pTask->m_nOffset.load()));
    m_list.SetItemText(nRow, 2, strText);
    strText.Format("%lld", static_cast<long long>(pTask->m_nLength.load()));
    m_list.SetItemText(nRow, 3, strText);
    if (pTask->m_nState.load() == TASK_READY) m_list.SetItemText(nRow, 4, "准备状态");
}

BOOL CDownLoadDlg::AddFileTask(int nKind, const CString& strName, const CString& strUrl,
                               const CString& strLocalPath, LONGLONG nOffset, int nTrustedLength)
{
    auto pTask = std::make_unique<CHttpDownloadTask>();
    pTask->m_nKind = nKind;
    // A name, address or path longer than its field is refused, never cut:
    // a cut path would put the file under another name, or elsewhere.
    if (!pTask->SetName(strName) || !pTask->SetUrl(strUrl) || !pTask->SetLocalPath(strLocalPath)) {
        ++m_nRefusedTasks;
        return FALSE;
    }
    pTask->m_nTrustedLength = nTrustedLength;
    pTask->m_nOffset = nOffset > 0 ? nOffset : 0;
    pTask->m_nLength = 0;
    pTask->m_nState = TASK_READY;
    AddFileTask(pTask.release());
    return TRUE;
}

CHttpDownloadTask* CDownLoadDlg::FindTask(int nTaskId) const
{
    // Tasks are appended with rising ids and only ever removed all together.
    const auto it = std::lower_bound(m_tasks.begin(), m_tasks.end(), nTaskId,
                                     [](const std::shared_ptr<CHttpDownloadTask>& p, int n) { return p->m_nTaskId < n; });
    return it != m_tasks.end() && (*it)->m_nTaskId == nTaskId ? it->get() : nullptr;
}

void CDownLoadDlg::UpdateTaskRow(CHttpDownloadTask* pTask)
{
    if (!pTask || !m_list.IsWindow()) return;
    // The row is found by the task itself (two tasks may share a name): the
    // row it was given, or, should the list have changed, the row holding
    // its id.
    const DWORD_PTR dwId = static_cast<DWORD_PTR>(pTask->m_nTaskId);
    int nRow = pTask->m_nRow;
    if (nRow < 0 || nRow >= m_list.GetItemCount() || m_list.GetItemData(nRow) != dwId) {
        for (nRow = m_list.GetItemCount() - 1; nRow >= 0 && m_list.GetItemData(nRow) != dwId; --nRow) {}
        if (nRow < 0) return;
        pTask->m_nRow = nRow;
    }
    CString strText;
    strText.Format("%lld", static_cast<long long>(pTask->m_nLength.load()));
    m_list.SetItemText(nRow, 2, strText);
    m_list.SetItemText(nRow, 3, pTask->GetProgressText());
    m_list.SetItemText(nRow, 4, CHttpDownloadTask::StateText(pTask->m_nState.load()));
}

void CDownLoadDlg::StartFileTasks(BOOL bHidden)
{
    EnsureCreated();
    // A new set of files: the window shows none of the last set's figures
    // (its 100 % and file count), also when nothing was asked for.
    if (!m_bTasksStarted) ClearFileTaskProgress();
    ShowDialog(bHidden);
    m_session = CHttpSession("TavrinOrlesk下载系统");
    m_session.SetConnectRetries(5);
    m_session.SetConnectTimeout(10000);
    for (auto& pTask : m_tasks) {
        const int nState = pTask->m_nState.load();
        if (nState == TASK_DONE || nState == TASK_INSTALLED || pTask->HasThread()) continue;
        pTask->m_nState = TASK_READY;
        pTask->m_bConnected = 0;
        pTask->m_nWatchOffset = 0;
        pTask->m_nStallTicks = 0;
        pTask->m_nFailures = 0;
    }
    if (m_tasks.empty()) {
        // Every task asked for was refused: say so before the queue goes on.
        ReportEndNotes(std::vector<CString>());
        StartNextJob(FALSE);
        return;
    }
    m_bTasksStarted = TRUE;
    // Counted by the transfers running, not by the first unfinished rows: a
    // failed row made ready again must not start a third one.
    StartWaitingTasks();
    SetTimer(TIMER_FILE_TASKS, 1000);
    ShowFileTaskProgress();
}

void CDownLoadDlg::ClearFileTaskProgress()
{
    if (!IsWindow()) return;
    // No state of a step: the line is only emptied.
    m_stState.SetWindowText(CString());
    m_stMessage.SetWindowText(CString());
    if (m_pProgress) {
        m_pProgress->SetRange(0, 100);
        m_pProgress->SetPos(0);
    }
}

void CDownLoadDlg::StartWaitingTasks()
{
    if (!m_bTasksStarted) return;
    int nRunning = 0;
    for (auto& pTask : m_tasks)
        if (pTask->HasThread()) ++nRunning;
    // Only tasks never tried yet: a failed one waits for the timer's retry,
    // so a server that keeps failing is not asked again in a tight loop.
    for (size_t i = 0; i < m_tasks.size() && nRunning < kMaxRunning; ++i) {
        CHttpDownloadTask* pTask = m_tasks[i].get();
        if (pTask->HasThread() || pTask->m_nState.load() != TASK_READY) continue;
        StartTaskThread(pTask);
        ++nRunning;
    }
}

void CDownLoadDlg::ShowFileTaskProgress()
{
    int nEnded = 0, nMissing = 0, nFailed = 0, nDay = 0, nDayEnded = 0;
    const CHttpDownloadTask* pRunning = nullptr;
    for (auto& pTask : m_tasks) {
        const int nState = pTask->m_nState.load();
        const BOOL bEnded = CHttpDownloadTask::IsFinalState(nState);
        if (bEnded) ++nEnded;
        if (nState == TASK_NOT_FOUND) ++nMissing;
        if (nState == TASK_FAILED) ++nFailed;
        if (pTask->m_nKind == TASK_SH_DAY || pTask->m_nKind == TASK_SZ_DAY) {
            ++nDay;
            if (bEnded) ++nDayEnded;
        }
        if (!pRunning && pTask->HasThread()) pRunning = pTask.get();
    }
    m_nDayFiles = nDay;
    m_nDayFilesEnded = nDayEnded;
    if (!IsWindow() || m_tasks.empty()) return;
    const int nTotal = static_cast<int>(m_tasks.size());
    if (pRunning) {
        CString strState = "正在下载 ";
        const CString strKind = CHttpDownloadTask::KindLabel(pRunning->m_nKind);
        if (!strKind.IsEmpty()) strState += strKind + " ";
        ShowStateText(strState + pRunning->m_szName + "...");
    } else if (nEnded == nTotal) {
        ShowStateText("安装数据");
    }
    CString strMessage;
    strMessage.Format("已下载 %d/%d 个文件", nEnded - nMissing - nFailed, nTotal);
    if (nMissing > 0) {
        CString strMissing;
        strMissing.Format(", %d 个文件不存在", nMissing);
        strMessage += strMissing;
    }
    if (nFailed > 0) {
        CString strFailed;
        strFailed.Format(", %d 个文件下载失败", nFailed);
        strMessage += strFailed;
    }
    m_stMessage.SetWindowText(strMessage);
    if (m_pProgress) {
        m_pProgress->SetRange(0, nTotal);
        m_pProgress->SetPos(nEnded);
    }
}

void CDownLoadDlg::StartTaskThread(CHttpDownloadTask* pTask)
{
    std::shared_ptr<CHttpDownloadTask> pShared;
    for (auto& p : m_tasks)
        if (p.get() == pTask) pShared = p;
    if (!pShared) return;
    int nRun;
    {
        CSingleLock lock(&pTask->m_lock, TRUE);
        nRun = ++pTask->m_nRun;
        pTask->m_pAbort = std::make_shared<std::atomic<int>>(0);
        pTask->m_bThread = 1;
        pTask->m_session = m_session;
    }
    StartThread([pShared, nRun] { FileTaskThreadProc(pShared, nRun); });
}

void CDownLoadDlg::StopFileTasks()
{
    KillTimer(TIMER_FILE_TASKS);
    StopInstall();
    for (auto& pTask : m_tasks) {
        // The transfer is told to stop and its run ends: it writes nothing
        // more, and the record stays alive until its thread is gone.
        CSingleLock lock(&pTask->m_lock, TRUE);
        ++pTask->m_nRun;
        if (pTask->m_pAbort) *pTask->m_pAbort = 1;
        pTask->m_bThread = 0;
        pTask->m_bConnected = 0;
    }
    // What unfinished transfers wrote goes with them; their targets were
    // never touched.
    for (auto& pTask : m_tasks) pTask->RemovePartFile();
    m_tasks.clear();
    m_bTasksStarted = FALSE;
    m_nDayFiles = 0;
    m_nDayFilesEnded = 0;
    if (m_list.IsWindow()) m_list.DeleteAllItems();
    OnHide();
}

BOOL CDownLoadDlg::GiveUpAfterFailure(CHttpDownloadTask* pTask)
{
    if (++pTask->m_nFailures < TASK_MAX_TRIES) return FALSE;
    pTask->m_nState = TASK_FAILED;
    pTask->RemovePartFile();
    UpdateTaskRow(pTask);
    return TRUE;
}

void CDownLoadDlg::OnFileTaskTimer()
{
    ReapThreads(FALSE);
    int nFinished = 0, nRunning = 0;
    for (auto& pTask : m_tasks) {
        if (CHttpDownloadTask::IsFinishedState(pTask->m_nState.load()))
            ++nFinished;
        else if (pTask->HasThread())
            ++nRunning;
    }
    const int nRows = static_cast<int>(m_tasks.size());
    if (nFinished < nRows) {
        for (size_t i = 0; i < m_tasks.size() && nRunning < kMaxRunning; ++i) {
            CHttpDownloadTask* pTask = m_tasks[i].get();
            if (pTask->HasThread() || CHttpDownloadTask::IsFinalState(pTask->m_nState.load())) continue;
            // A file that fails on every try is given up, and the list can
            // end instead of retrying it for good.
            if (pTask->m_nState.load() != TASK_READY && GiveUpAfterFailure(pTask)) continue;
            pTask->m_nState = TASK_READY;
            pTask->m_bConnected = 0;
            pTask->m_nWatchOffset = 0;
            pTask->m_nStallTicks = 0;
            StartTaskThread(pTask);
            ++nRunning;
        }
        for (size_t i = 0; i < m_tasks.size(); ++i) {
            CHttpDownloadTask* pTask = m_tasks[i].get();
            if (pTask->m_nState.load() != TASK_RECEIVING) continue;
            const LONGLONG nOffset = pTask->m_nOffset.load();
            if (nOffset > pTask->m_nWatchOffset.load()) {
                pTask->m_nWatchOffset = nOffset;
                pTask->m_nStallTicks = 0;
                continue;
            }
            if (++pTask->m_nStallTicks < kStallTicks) continue;
            // Stalled: the transfer is cut and started again at once from
            // the bytes already written.
            {
                CSingleLock lock(&pTask->m_lock, TRUE);
                ++pTask->m_nRun;
                if (pTask->m_pAbort) *pTask->m_pAbort = 1;
                pTask->m_bThread = 0;
                pTask->m_bConnected = 0;
                pTask->m_nState = TASK_STOPPED;
            }
            UpdateTaskRow(pTask);
            if (GiveUpAfterFailure(pTask)) continue;
            StartTaskThread(pTask);
            pTask->m_nStallTicks = 0;
        }
        ShowFileTaskProgress();
        return;
    }
    // Files asked for while an install unpacks wait for its end: it removes
    // its own tasks, and the next tick installs these.
    if (m_pInstall) return;
    KillTimer(TIMER_FILE_TASKS);
    m_bTasksStarted = FALSE;
    ShowFileTaskProgress();
    OnInstall();
}
