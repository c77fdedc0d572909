// A resumable file task of the download dialog: one whole file fetched by
// URL on a thread of its own, resumed from the bytes already on disk. The
// dialog's timer and the task's thread share the record: the counters are
// atomic, and a transfer writes only while its run is the task's current
// one, so a stopped transfer never touches the file or the row again.
#pragma once

#include <atomic>
#include <memory>

#include "platform/CString.h"
#include "platform/HttpClient.h"
#include "platform/Sync.h"

class CDownLoadDlg;

// Kinds
enum : int {
    TASK_SH_DAY = 0,
    TASK_SZ_DAY = 1,
    TASK_SH_INFO = 2,
    TASK_SZ_INFO = 3,
    TASK_NEWS = 4,
    TASK_INDUSTRY = 5,
    TASK_REGION = 6,
    TASK_SECTOR_LIST = 7,
    TASK_HOSTS = 8,
    TASK_UPDATE = 9,
};

// States
enum : int {
    TASK_READY = 0,
    TASK_CONNECTING = 1,
    TASK_CONNECTED = 2,
    TASK_CONNECT_ERROR = 3,
    TASK_NOT_FOUND = 4,
    TASK_RECEIVING = 5,
    TASK_ERROR = 6,
    TASK_DONE = 7,
    TASK_STOPPED = 8,
    TASK_FILE_ERROR = 9,
    TASK_INSTALLED = 10,
    TASK_NOT_INSTALLED = 11,
    // Given up: failed on every try, or refused for what the server
    // answered (a file too long for its kind). Not restarted.
    TASK_FAILED = 12,
};

// Tries of a task before it is given up.
constexpr int TASK_MAX_TRIES = 5;

// Bytes of one read of a transfer.
constexpr int TASK_READ_SIZE = 5120;

class CHttpDownloadTask
{
public:
    CHttpDownloadTask();

    // Each takes a text that fits its field whole; FALSE (and the field
    // left as it was) for a longer one, which is never cut.
    BOOL SetName(const CString& strName);
    BOOL SetUrl(const CString& strUrl);
    BOOL SetLocalPath(const CString& strPath);
    // Where a transfer writes before the file replaces the local path: a
    // temporary name of this run beside it, so that a transfer killed with
    // the program leaves the part to the next start's sweep. Under m_lock.
    CString GetPartPath() const { return m_strPartPath; }
    // Removes the part file an unfinished transfer of the task left.
    void RemovePartFile();

    static const char* KindLabel(int nKind);
    static const char* StateText(int nState);
    // The most bytes a file of the task's kind may have; a day file is whole
    // records, no more than the program keeps.
    static LONGLONG MaxLength(int nKind, const char* pszName);
    // A length a reply may announce for the task's file.
    BOOL AcceptsLength(LONGLONG nLength) const;
    // The timer's "finished" (4, 7, 8, 10, 11, 12).
    static BOOL IsFinishedState(int nState);
    // States never restarted (4, 7, 10, 11, 12).
    static BOOL IsFinalState(int nState);
    // "%6.0f%%" of the offset in the length, 64-bit, at most 100.
    CString GetProgressText() const;
    BOOL HasThread() const { return m_bThread.load() != 0; }

    CDownLoadDlg* m_pOwner = nullptr;
    char m_szName[260] = {};
    char m_szLocalPath[260] = {};
    char m_szUrl[260] = {};
    int m_nKind = 0;
    std::atomic<LONGLONG> m_nOffset{0};
    std::atomic<LONGLONG> m_nLength{0};
    std::atomic<int> m_nState{TASK_READY};
    // The dialog's session settings, given when a transfer starts.
    CHttpSession m_session;
    std::atomic<int> m_bConnected{0};
    // A transfer thread runs for the task.
    std::atomic<int> m_bThread{0};
    std::atomic<LONGLONG> m_nWatchOffset{0};
    int m_nStallTicks = 0;
    // Failed runs so far (the timer gives up at TASK_MAX_TRIES).
    int m_nFailures = 0;
    // Bytes of m_szLocalPath that are the program's own folder; the folders
    // after them were named by the server and are walked for links before
    // the file is written. -1: the whole path is the program's.
    int m_nTrustedLength = -1;
    // The task's part file holds the bytes of its transfer so far (from
    // m_nOffset on the next run resumes); set and cleared under m_lock.
    std::atomic<int> m_bPartFile{0};
    CString m_strPartPath;
    // The row's identity in the list (item data), and the row it was given.
    int m_nTaskId = 0;
    int m_nRow = -1;

    // -- the current transfer: a new run makes the older one stop
    CCriticalSection m_lock;
    int m_nRun = 0;
    std::shared_ptr<std::atomic<int>> m_pAbort;
};

// The transfer of one run of the task (on its own thread).
void FileTaskThreadProc(std::shared_ptr<CHttpDownloadTask> pTask, int nRun);
