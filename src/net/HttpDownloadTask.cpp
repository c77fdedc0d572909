#include "net/HttpDownloadTask.h"

#include <algorithm>
#include <cstring>

#include "data/BarFile.h"
#include "net/DownLoadDlg.h"
#include "net/HttpDownloadWorker.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

BOOL CopyText(char* pDst, size_t nSize, const CString& strText)
{
    const size_t n = static_cast<size_t>(strText.GetLength());
    if (n >= nSize) return FALSE;
    std::memcpy(pDst, strText.GetString(), n);
    pDst[n] = '\0';
    return TRUE;
}


// The bytes a transfer may resume from: those of the task's part file when
// an earlier run of the task left one, else those of the target. Only plain
// files count, never what a link points to.
LONGLONG HeldBytes(CHttpDownloadTask& task)
{
    CString strPath = task.m_szLocalPath;
    {
        CSingleLock lock(&task.m_lock, TRUE);
        if (task.m_bPartFile.load()) strPath = task.GetPartPath();
    }
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::modeNoFollow)) return 0;
    return static_cast<LONGLONG>(file.GetLength());
}

// Copies the first nCount bytes of the target into the new part file.
BOOL CopyHeldBytes(const CString& strTarget, CFile& part, LONGLONG nCount)
{
    CFile target;
    if (!target.Open(strTarget, CFile::modeRead | CFile::modeNoFollow)) return FALSE;
    BYTE buf[65536];
    while (nCount > 0) {
        const UINT nWant = nCount < static_cast<LONGLONG>(sizeof(buf)) ? static_cast<UINT>(nCount) : sizeof(buf);
        const UINT n = target.Read(buf, nWant);
        if (n != nWant || !part.Write(buf, n)) return FALSE;
        nCount -= n;
    }
    return TRUE;
}

// One run of a transfer: it changes the task only while it is the task's
// current run.
class CTaskRun
{
public:
    CTaskRun(std::shared_ptr<CHttpDownloadTask> pTask, int nRun) : m_pTask(std::move(pTask)), m_nRun(nRun)
    {
        CSingleLock lock(&m_pTask->m_lock, TRUE);
        m_pAbort = m_pTask->m_pAbort;
    }

    // No folder the server named on the way to the target is a link.
    BOOL IsTargetConfined() const
    {
        return m_pTask->m_nTrustedLength < 0 || !HasLinkedFolder(m_pTask->m_szLocalPath, m_pTask->m_nTrustedLength);
    }

    BOOL IsCurrent()
    {
        CSingleLock lock(&m_pTask->m_lock, TRUE);
        return m_pTask->m_nRun == m_nRun;
    }

    void SetState(int nState)
    {
        {
            CSingleLock lock(&m_pTask->m_lock, TRUE);
            if (m_pTask->m_nRun != m_nRun) return;
            m_pTask->m_nState = nState;
        }
        Notify();
    }

    void SetConnected(BOOL bConnected)
    {
        CSingleLock lock(&m_pTask->m_lock, TRUE);
        if (m_pTask->m_nRun == m_nRun) m_pTask->m_bConnected = bConnected ? 1 : 0;
    }

    // The thread fields, cleared at every end of a run.
    void Clear()
    {
        {
            CSingleLock lock(&m_pTask->m_lock, TRUE);
            if (m_pTask->m_nRun != m_nRun) return;
            m_pTask->m_bConnected = 0;
            m_pTask->m_bThread = 0;
        }
        Notify();
    }

    void End(int nState)
    {
        SetState(nState);
        Clear();
    }

    // Writes received bytes at the offset and moves it on; FALSE when the
    // run is no longer current or the write failed.
    BOOL WriteAt(CFile& file, const BYTE* pBytes, int nCount, LONGLONG& nOffset)
    {
        CSingleLock lock(&m_pTask->m_lock, TRUE);
        if (m_pTask->m_nRun != m_nRun) return FALSE;
        if (file.Seek(nOffset, CFile::begin) != nOffset || !file.Write(pBytes, static_cast<UINT>(nCount))) return FALSE;
        nOffset += nCount;
        m_pTask->m_nOffset = nOffset;
        return TRUE;
    }

    // Opens the part file with the first nOffset bytes of the file in it:
    // the task's own part file of an earlier run, cut to them, or a new one
    // that takes them from the target. Under the lock, so that a run that
    // is no longer current makes no file.
    BOOL OpenPart(CFile& file, LONGLONG nOffset)
    {
        CSingleLock lock(&m_pTask->m_lock, TRUE);
        if (m_pTask->m_nRun != m_nRun || !IsTargetConfined()) return FALSE;
        const CString strTarget = m_pTask->m_szLocalPath;
        if (nOffset > 0 && m_pTask->m_bPartFile.load()) {
            if (file.Open(m_pTask->GetPartPath(), CFile::modeReadWrite | CFile::modeNoFollow) &&
                static_cast<LONGLONG>(file.GetLength()) >= nOffset && file.SetLength(static_cast<ULONGLONG>(nOffset)))
                return TRUE;
            file.Close();
        }
        MakeSureDirectoryPathExists(strTarget);
        // A part of an earlier run that cannot go on is replaced, not left.
        if (m_pTask->m_bPartFile.exchange(0)) DeleteFile(m_pTask->GetPartPath());
        CString strPart;
        if (!OpenTempFileBeside(file, strTarget, strPart)) return FALSE;
        m_pTask->m_strPartPath = strPart;
        m_pTask->m_bPartFile = 1;
        return nOffset == 0 || CopyHeldBytes(strTarget, file, nOffset);
    }

    // The part file is whole: it replaces the target (a link standing
    // there is replaced, not followed). A reader sees the old file or the
    // new one; a market of day files is not forced to the disk one by one.
    BOOL FinishPart(CFile& file)
    {
        file.Close();
        CSingleLock lock(&m_pTask->m_lock, TRUE);
        if (m_pTask->m_nRun != m_nRun) return FALSE;
        if (!m_pTask->m_bPartFile.load()) return TRUE;
        if (!IsTargetConfined() || !MoveFileReplace(m_pTask->GetPartPath(), m_pTask->m_szLocalPath)) return FALSE;
        m_pTask->m_bPartFile = 0;
        return TRUE;
    }

    void Notify()
    {
        if (m_pTask->m_pOwner) m_pTask->m_pOwner->NotifyTaskRow(m_pTask->m_nTaskId);
    }

    CHttpDownloadTask& Task() { return *m_pTask; }
    CHttpSession MakeSession() const
    {
        CHttpSession session("");
        {
            CSingleLock lock(&m_pTask->m_lock, TRUE);
            session = m_pTask->m_session;
        }
        session.SetAbortFlag(m_pAbort.get());
        session.SetReceiveTimeout(60000);
        return session;
    }

private:
    std::shared_ptr<CHttpDownloadTask> m_pTask;
    int m_nRun;
    std::shared_ptr<std::atomic<int>> m_pAbort;
};

}  // namespace

CHttpDownloadTask::CHttpDownloadTask() : m_session("TavrinOrlesk下载系统") {}

BOOL CHttpDownloadTask::SetName(const CString& strName)
{
    return CopyText(m_szName, sizeof(m_szName), strName);
}

BOOL CHttpDownloadTask::SetUrl(const CString& strUrl)
{
    return CopyText(m_szUrl, sizeof(m_szUrl), strUrl);
}

BOOL CHttpDownloadTask::SetLocalPath(const CString& strPath)
{
    // The part file beside it must fit too.
    if (strPath.GetLength() + 5 >= static_cast<int>(sizeof(m_szLocalPath))) return FALSE;
    return CopyText(m_szLocalPath, sizeof(m_szLocalPath), strPath);
}

LONGLONG CHttpDownloadTask::MaxLength(int nKind, const char* pszName)
{
    switch (nKind) {
    case TASK_SH_DAY:
    case TASK_SZ_DAY: return static_cast<LONGLONG>(BAR_FILE_MAX_RECORDS) * BAR_FILE_RECORD_SIZE;
    case TASK_SH_INFO:
    case TASK_SZ_INFO:
    case TASK_NEWS: return DOWNLOAD_MAX_ARCHIVE;
    case TASK_UPDATE: return pszName && CString(pszName) == "INDEX" ? DOWNLOAD_MAX_LIST : DOWNLOAD_MAX_UPDATE_FILE;
    default: return DOWNLOAD_MAX_LIST;
    }
}

BOOL CHttpDownloadTask::AcceptsLength(LONGLONG nLength) const
{
    if (nLength < 0 || nLength > MaxLength(m_nKind, m_szName)) return FALSE;
    const BOOL bDayFile = m_nKind == TASK_SH_DAY || m_nKind == TASK_SZ_DAY;
    return !bDayFile || nLength % BAR_FILE_RECORD_SIZE == 0;
}

void CHttpDownloadTask::RemovePartFile()
{
    CSingleLock lock(&m_lock, TRUE);
    if (m_bPartFile.exchange(0)) DeleteFile(GetPartPath());
}

const char* CHttpDownloadTask::KindLabel(int nKind)
{
    // The sector list is named too: a failed one is told by name and kind.
    static const char* const kLabels[] = {"上海日线", "深圳日线", "上海个股资料", "深圳个股资料", "财经资讯",
                                          "行业板块", "地区板块", "板块列表",     "主站列表",     "新版本"};
    return nKind >= 0 && nKind < 10 ? kLabels[nKind] : "";
}

const char* CHttpDownloadTask::StateText(int nState)
{
    static const char* const kTexts[] = {"准备下载", "正在连接", "连接成功", "连接错误", "文件不存在", "接收数据",
                                         "下载出错", "下载完成", "停止下载", "打开或保存文件错", "安装完成",
                                         "安装不完成", "下载失败"};
    return nState >= 0 && nState < 13 ? kTexts[nState] : "";
}

BOOL CHttpDownloadTask::IsFinishedState(int nState)
{
    return nState == TASK_STOPPED || IsFinalState(nState);
}

BOOL CHttpDownloadTask::IsFinalState(int nState)
{
    return nState == TASK_NOT_FOUND || nState == TASK_DONE || nState == TASK_INSTALLED || nState == TASK_NOT_INSTALLED ||
           nState == TASK_FAILED;
}

CString CHttpDownloadTask::GetProgressText() const
{
    const LONGLONG nLength = m_nLength.load();
    LONGLONG nPercent = nLength > 0 ? m_nOffset.load() * 100 / nLength : 0;
    if (nPercent > 100) nPercent = 100;
    if (nPercent < 0) nPercent = 0;
    CString strText;
    strText.Format("%6.0f%s", static_cast<double>(nPercent), "%");
    return strText;
}

void FileTaskThreadProc(std::shared_ptr<CHttpDownloadTask> pTask, int nRun)
{
    CTaskRun run(std::move(pTask), nRun);
    CHttpDownloadTask& task = run.Task();
    run.SetState(TASK_CONNECTING);
    if (!run.IsTargetConfined()) {
        run.End(TASK_FAILED);
        return;
    }
    const CHttpSession session = run.MakeSession();
    const CString strUrl = MakeHttpUrl(task.m_szUrl);
    LONGLONG nOffset = task.m_nOffset.load();
    // Never resumed past the bytes held: a file that shrank or went
    // meanwhile is fetched from where it ends.
    nOffset = std::min(nOffset, HeldBytes(task));
    if (nOffset < 0) nOffset = 0;
    // The bytes held when the run began: a reply that starts the file
    // anew must cut them even when it brings nothing.
    const LONGLONG nOnDisk = nOffset;

    CHttpRequest request;
    LONGLONG nLength = 0;
    CFile file;
    for (int nAttempt = 0;; ++nAttempt) {
        if (!request.Open(session, strUrl, nOffset)) {
            run.End(TASK_CONNECT_ERROR);
            return;
        }
        run.SetConnected(TRUE);
        run.SetState(TASK_CONNECTED);
        const int nStatus = request.GetStatusCode();
        LONGLONG nFirst = 0, nLast = 0, nTotal = 0;
        if (nStatus == 416 && nOffset > 0 && request.GetContentRange(nFirst, nLast, nTotal)) {
            // The file held is at least as long as the server's.
            if (nTotal == nOffset) {
                if (!task.AcceptsLength(nTotal)) {
                    run.End(TASK_FAILED);
                    return;
                }
                task.m_nLength = nTotal;
                run.End(run.FinishPart(file) ? TASK_DONE : TASK_FILE_ERROR);
                return;
            }
            if (nAttempt > 0) break;
            nOffset = 0;  // longer than the server's: fetched anew
            continue;
        }
        if (nStatus == 206 && nOffset > 0) {
            LONGLONG nPart = 0;
            if (!request.GetContentRange(nFirst, nLast, nTotal) || nFirst != nOffset || nLast != nTotal - 1 ||
                !request.GetContentLength(nPart) || nPart != nTotal - nOffset) {
                run.End(TASK_ERROR);
                return;
            }
            nLength = nTotal;
            break;
        }
        if (nStatus == 200) {
            if (!request.GetContentLength(nLength)) {
                run.End(TASK_CONNECT_ERROR);
                return;
            }
            // A server that ignores the range sends the whole file.
            nOffset = 0;
            break;
        }
        if (nStatus == 404)
            run.SetState(TASK_NOT_FOUND);
        else if (nStatus == 400 || nStatus == 500 || nStatus == 416)
            run.SetState(TASK_ERROR);
        run.Clear();
        return;
    }
    if (nLength == 0 && request.GetStatusCode() == 416) {
        run.End(TASK_ERROR);
        return;
    }
    // A file longer than its kind allows is refused before a byte of it is
    // read, and the one held stays.
    if (!task.AcceptsLength(nLength)) {
        run.End(TASK_FAILED);
        return;
    }
    task.m_nLength = nLength;
    if (nLength == nOffset && nOffset == nOnDisk) {
        run.End(run.FinishPart(file) ? TASK_DONE : TASK_FILE_ERROR);
        return;
    }
    task.m_nOffset = nOffset;
    task.m_nWatchOffset = nOffset;
    run.SetState(TASK_RECEIVING);

    // The bytes go beside the target; it is replaced only once the file is
    // whole, so a cut, a failure or a cancel leaves it as it was.
    if (!run.OpenPart(file, nOffset)) {
        run.End(TASK_FILE_ERROR);
        return;
    }
    BYTE buf[TASK_READ_SIZE];
    int nEndState = TASK_DONE;
    for (;;) {
        const int n = request.Read(buf, sizeof(buf));
        if (n < 0) {
            nEndState = TASK_ERROR;
            break;
        }
        if (n > 0) {
            // More than the announced length is a broken reply.
            if (nOffset + n > nLength || !run.WriteAt(file, buf, n, nOffset)) {
                nEndState = run.IsCurrent() ? TASK_ERROR : TASK_STOPPED;
                break;
            }
            run.SetState(TASK_RECEIVING);
        }
        if (n < static_cast<int>(sizeof(buf))) {
            if (request.IsFailed() || nOffset != nLength) nEndState = TASK_ERROR;
            break;
        }
    }
    request.Close();
    if (nEndState == TASK_DONE && !run.FinishPart(file)) nEndState = TASK_FILE_ERROR;
    file.Close();
    run.End(nEndState);
}
