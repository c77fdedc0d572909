// Installing finished file tasks: archives unpacked, on a worker thread and
// within their bounds, into the data folder of their kind (news archives
// also register their headlines), the update list's second pass over the
// files it names, and what the list says to do with them. An archive entry
// outside its kind's data folder or past a bound is skipped and counted; the
// update list, fetched over plain HTTP, names files of the update folder only
// and never has a program started. Files given up are named at the end.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "data/DataTables.h"
#include "data/TradingCalendar.h"
#include "net/AppSession.h"
#include "net/DownLoadDlg.h"
#include "net/DownloadArchive.h"
#include "net/HttpDownloadTask.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "platform/UnzipFile.h"

namespace {

constexpr char kUpdateList[] = "INDEX.ini";
// Where the files of an update land.
constexpr char kUpdateFolder[] = "Update\\";
// More files than this in one list are not taken.
constexpr int kMaxUpdateFiles = 1000;

// The data folder each kind of archive fills, relative to the application
// folder; NULL for kinds that are not unpacked.
const char* ArchiveFolderOf(int nKind)
{
    switch (nKind) {
    case TASK_SH_INFO: return "Data\\shanghai\\info\\";
    case TASK_SZ_INFO: return "Data\\shenzhen\\info\\";
    case TASK_NEWS: return "data\\news\\";
    default: return nullptr;
    }
}

// Entries of stock-information archives: the entry names are relative to
// the application folder, and only those below the kind's own data folder
// are taken. An archive fetched over plain HTTP thus never reaches the
// settings, the formula file, the account books, the sectors or User.
class CFolderEntries : public CArchiveEntryHandler
{
public:
    explicit CFolderEntries(const char* pszFolder) : m_pszFolder(pszFolder) {}

    CString TargetOf(const CString& strEntryName) override
    {
        return m_pszFolder ? ConfinedPath(GetAppFolder(), m_pszFolder, strEntryName) : CString();
    }
    int OnFirstBlock(const CString&, const BYTE*, int) override { return 0; }

private:
    const char* m_pszFolder;
};

// Entries of a news archive: the file from after the header line, and a
// headline for every item the news list lacks.
class CNewsEntries : public CFolderEntries
{
public:
    CNewsEntries() : CFolderEntries(ArchiveFolderOf(TASK_NEWS)) {}
    int OnFirstBlock(const CString& strEntryName, const BYTE* pBlock, int nLength) override
    {
        const CString strText = BlockText(pBlock, nLength);
        int b[9] = {};
        for (int i = 1; i <= 8; ++i) b[i] = FindNthBlank(strText, i);
        const int d = strText.Find('-');
        CString strTitle;
        if (b[8] >= 0 && d > b[8]) strTitle = strText.Mid(b[8] + 1, d - b[8]);
        if (b[1] >= 0 && b[2] > b[1]) strTitle += strText.Mid(b[1] + 1, b[2] - b[1] - 1);
        const int nKind = b[5] >= 0 ? std::atoi(strText.GetString() + b[5] + 1) : 0;
        RegisterEntryTitle(strEntryName, 8, nKind, strTitle);
        return ContentAfterLineFeed(pBlock, nLength, 1, nLength);
    }
};

// An archive of the install: its kind and where it was downloaded.
struct CInstallArchive
{
    int nKind = 0;
    CString strPath;
};

}  // namespace

// One install of a finished list: what was found before the archives are
// unpacked, and what the unpacking thread counts.
struct CInstallRun
{
    int nRun = 0;
    std::vector<std::shared_ptr<CHttpDownloadTask>> tasks;
    std::vector<CInstallArchive> archives;
    std::vector<CString> failed;
    BOOL bDayFiles = FALSE;
    BOOL bDayFileFailed = FALSE;
    // The list was the update list alone: its files are fetched next.
    BOOL bUpdateListAlone = FALSE;
    // Set on a cancel: the unpacking ends at its next block.
    std::atomic<int> nStop{0};
    // Written by the unpacking thread before it posts its end.
    CUnpackResult counts;
};

namespace {

// Unpacks the archives of an install (each removed once done, or once the
// install is stopped) and adds up what was refused.
void UnpackInstallArchives(CInstallRun& run, const std::atomic<int>* pShutdown)
{
    CUnpackLimits limits;
    limits.isStopped = [&run, pShutdown] { return run.nStop.load() != 0 || pShutdown->load() != 0; };
    for (const CInstallArchive& archive : run.archives) {
        if (!limits.isStopped()) {
            std::unique_ptr<CArchiveEntryHandler> pEntries;
            if (archive.nKind == TASK_NEWS)
                pEntries = std::make_unique<CNewsEntries>();
            else
                pEntries = std::make_unique<CFolderEntries>(ArchiveFolderOf(archive.nKind));
            const CUnpackResult result = UnpackArchive(archive.strPath, *pEntries, limits);
            run.counts.nWritten += std::max(result.nWritten, 0);
            run.counts.nRefused += result.nRefused;
            run.counts.nTooLarge += result.nTooLarge;
            run.counts.nDamaged += result.nDamaged;
            run.counts.nBadArchives += result.nBadArchives;
        }
        DeleteFile(archive.strPath);
    }
}

}  // namespace

void CDownLoadDlg::OnInstall()
{
    // The install under way ends on its own.
    if (m_pInstall) return;
    for (auto& pTask : m_tasks) {
        const int nState = pTask->m_nState.load();
        if (nState <= TASK_CONNECT_ERROR || nState == TASK_RECEIVING) {
            AfxMessageBox("请在下载完成后再安装数据！");
            return;
        }
    }
    m_bUpdateReady = 0;
    auto pRun = std::make_shared<CInstallRun>();
    pRun->nRun = ++m_nInstallRun;
    pRun->tasks = m_tasks;
    pRun->bUpdateListAlone = m_tasks.size() == 1 && m_tasks[0]->m_nKind == TASK_UPDATE &&
                             CString(m_tasks[0]->m_szName) == "INDEX" && m_tasks[0]->m_nState.load() == TASK_DONE;
    for (auto& pTask : m_tasks) {
        const BOOL bDayKind = pTask->m_nKind == TASK_SH_DAY || pTask->m_nKind == TASK_SZ_DAY;
        if (pTask->m_nState.load() == TASK_FAILED) {
            pRun->failed.push_back(CString(pTask->m_szName) + " (" + CHttpDownloadTask::KindLabel(pTask->m_nKind) + ")");
            pRun->bDayFileFailed = pRun->bDayFileFailed || bDayKind;
        }
        if (pTask->m_nState.load() != TASK_DONE) continue;
        switch (pTask->m_nKind) {
        case TASK_SH_DAY:
        case TASK_SZ_DAY: pRun->bDayFiles = TRUE; break;
        case TASK_SH_INFO:
        case TASK_SZ_INFO:
        case TASK_NEWS: {
            // The archive takes a temporary name of this run first: a kill
            // during the unpacking leaves it, as the entry being written, to
            // the next start's sweep rather than in the data folder for good.
            CString strTemp;
            const CString strPath = pTask->m_szLocalPath;
            pRun->archives.push_back({pTask->m_nKind, MoveToTempBeside(strPath, strTemp) ? strTemp : strPath});
            break;
        }
        case TASK_UPDATE: m_bUpdateReady = 1; break;
        default: break;
        }
    }
    if (pRun->archives.empty()) {
        EndInstall(*pRun);
        return;
    }
    // An archive may inflate to hundreds of megabytes: the window goes on
    // while a worker unpacks, and the install ends when it posts back.
    m_pInstall = pRun;
    ShowStateText("安装数据");
    const std::atomic<int>* pShutdown = GetShutdownFlag();
    StartThread([this, pRun, pShutdown] {
        UnpackInstallArchives(*pRun, pShutdown);
        PostMessage(WM_INSTALL_END, 0, static_cast<LPARAM>(pRun->nRun));
    });
}

void CDownLoadDlg::OnInstallEnd(int nRun)
{
    ReapThreads(FALSE);
    // The end of an install a cancel stopped is not heard.
    if (!m_pInstall || m_pInstall->nRun != nRun) return;
    const std::shared_ptr<CInstallRun> pRun = std::move(m_pInstall);
    m_pInstall = nullptr;
    EndInstall(*pRun);
}

void CDownLoadDlg::StopInstall()
{
    if (!m_pInstall) return;
    m_pInstall->nStop = 1;
    m_pInstall = nullptr;
}

void CDownLoadDlg::EndInstall(CInstallRun& run)
{
    for (auto& pTask : run.tasks) {
        if (pTask->m_nState.load() != TASK_DONE) continue;
        pTask->m_nState = TASK_INSTALLED;
        UpdateTaskRow(pTask.get());
    }
    // The indexes' bars that the indicators read come from their day files,
    // and the quote list's indicator values are computed from them anew.
    if (run.bDayFiles) {
        GetDataTables().LoadIndexDayBars();
        GetDataTables().ForgetIndicatorValues();
    }
    // The day's history counts as fetched only when every day file came, and
    // only a date of the calendar is kept as the day it was fetched for.
    if (m_bDayFilesQueued && !run.bDayFileFailed && IsCalendarDate(m_nDayFilesDate)) {
        GetAppSession().m_nDownLoadDate = m_nDayFilesDate;
        CString strDate;
        strDate.Format("%ld", static_cast<long>(m_nDayFilesDate));
        WritePrivateProfileString("System", "DownLoadDate", strDate, "TVORK.ini");
    }
    m_bDayFilesQueued = FALSE;
    RemoveInstalledTasks(run);
    std::vector<CString> notes;
    if (!run.failed.empty()) notes.push_back(FailedFilesText(run.failed));
    for (const CString& strNote : UnpackNotes(run.counts)) notes.push_back(strNote);
    ReportEndNotes(std::move(notes));
    // What the list leads to: the update list's files are fetched, and once
    // they are here, the list says what to do with them.
    if (run.bUpdateListAlone) {
        RunUpdatePass();
        StartFileTasks(FALSE);
    } else if (m_bUpdateReady) {
        RunUpdateFiles();
    }
}

void CDownLoadDlg::RemoveInstalledTasks(const CInstallRun& run)
{
    auto installed = [&run](const std::shared_ptr<CHttpDownloadTask>& p) {
        return std::find(run.tasks.begin(), run.tasks.end(), p) != run.tasks.end();
    };
    // The tasks are torn down and the rows deleted; a step of the queue
    // that runs meanwhile goes on.
    if (std::all_of(m_tasks.begin(), m_tasks.end(), installed)) {
        StopFileTasks();
        return;
    }
    // Files asked for while the archives were unpacked are fetched on.
    for (const auto& pTask : run.tasks) {
        for (int nRow = m_list.IsWindow() ? m_list.GetItemCount() - 1 : -1; nRow >= 0; --nRow) {
            if (m_list.GetItemData(nRow) == static_cast<DWORD_PTR>(pTask->m_nTaskId)) m_list.DeleteItem(nRow);
        }
    }
    std::erase_if(m_tasks, installed);
    ShowFileTaskProgress();
}

void CDownLoadDlg::RecordDayFilesOnInstall(int nDate)
{
    m_bDayFilesQueued = TRUE;
    m_nDayFilesDate = nDate;
}

void CDownLoadDlg::ReportEndNotes(std::vector<CString> notes)
{
    CString strText;
    if (m_nRefusedUpdateEntries > 0) {
        strText.Format("更新列表中有 %d 个文件不在Update目录内，已跳过。", m_nRefusedUpdateEntries);
        notes.push_back(strText);
    }
    if (m_nRefusedTasks > 0) {
        strText.Format("有 %d 个文件的路径过长，未下载。", m_nRefusedTasks);
        notes.push_back(strText);
    }
    m_nRefusedUpdateEntries = 0;
    m_nRefusedTasks = 0;
    if (notes.empty()) return;
    strText.Empty();
    for (const CString& strNote : notes) strText += (strText.IsEmpty() ? "" : "\n") + strNote;
    if (m_stMessage.IsWindow()) m_stMessage.SetWindowText(strText);
    AfxMessageBox(strText);
}

CString CancelledInstallText()
{
    return "数据安装已取消，只安装了部分数据。";
}

CString FailedFilesText(const std::vector<CString>& names)
{
    constexpr size_t kNamed = 10;
    CString strText = "以下文件未能下载：";
    for (size_t i = 0; i < names.size() && i < kNamed; ++i) strText += "\n" + names[i];
    if (names.size() > kNamed) {
        CString strMore;
        strMore.Format("\n等 %d 个文件", static_cast<int>(names.size()));
        strText += strMore;
    }
    return strText;
}

CString UpdateTargetPath(const CString& strTarget)
{
    return ConfinedPath(GetAppFolder(), kUpdateFolder, strTarget);
}

std::vector<CUpdateFileEntry> ReadUpdateList(const CString& strList, int* pRefused)
{
    std::vector<CUpdateFileEntry> files;
    if (pRefused) *pRefused = 0;
    CProfileSnapshot list;
    if (!list.Load(strList)) return files;
    int nCount = static_cast<int>(list.GetInt("system", "FileCount", 0));
    if (nCount > kMaxUpdateFiles) nCount = kMaxUpdateFiles;
    for (int i = 1; i <= nCount; ++i) {
        CString strSection;
        strSection.Format("File%d", i);
        CUpdateFileEntry entry;
        entry.m_strSrc = list.GetText(strSection, "Src", "0");
        entry.m_strTarget = list.GetText(strSection, "Target", "0");
        entry.m_nExec = static_cast<int>(list.GetInt(strSection, "Exec", 0));
        // A file of the update lands in the update folder, never over the
        // user's settings, accounts, sectors or data, nor through a link;
        // and a file named like the list would start the pass again.
        if (!IsSafeRelativePath(entry.m_strSrc) || UpdateTargetPath(entry.m_strTarget).IsEmpty() ||
            entry.m_strSrc.CompareNoCase("INDEX") == 0) {
            if (pRefused) ++*pRefused;
            continue;
        }
        files.push_back(entry);
    }
    return files;
}

void CDownLoadDlg::RunUpdatePass()
{
    int nRefused = 0;
    m_updateFiles = ReadUpdateList(GetAppFolder() + kUpdateList, &nRefused);
    m_nRefusedUpdateEntries += nRefused;
    const int nTrusted = (GetAppFolder() + kUpdateFolder).GetLength();
    // An entry whose task is refused (a path too long for its field) leaves
    // the list as it is counted: the list keeps only the files fetched.
    std::erase_if(m_updateFiles, [&](const CUpdateFileEntry& entry) {
        CString strSrcPath = entry.m_strSrc;
        strSrcPath.Replace('\\', '/');
        return !AddFileTask(TASK_UPDATE, entry.m_strSrc, GetAppSession().m_strServer + "/version/" + strSrcPath,
                            UpdateTargetPath(entry.m_strTarget), 0, nTrusted);
    });
}

void CDownLoadDlg::RunUpdateFiles()
{
    std::vector<CUpdateFileEntry> files;
    files.swap(m_updateFiles);
    CString strPrograms;
    for (const CUpdateFileEntry& entry : files) {
        // Walked again: a link may have come since the list was read.
        const CString strPath = UpdateTargetPath(entry.m_strTarget);
        if (strPath.IsEmpty()) {
            ++m_nRefusedUpdateEntries;
            continue;
        }
        if (entry.m_nExec == UPDATE_EXEC_DELETE) {
            DeleteFile(strPath);
            continue;
        }
        // Nothing proves where a file fetched over plain HTTP came from: a
        // program of the list is kept where it landed and named to the user,
        // never started.
        if ((entry.m_nExec == UPDATE_EXEC_SHOW || entry.m_nExec == UPDATE_EXEC_HIDDEN) && FileExists(strPath))
            strPrograms += "\n" + entry.m_strTarget;
    }
    if (!strPrograms.IsEmpty()) AfxMessageBox("新版本的程序已下载，本系统不运行下载的程序，请按其说明安装：" + strPrograms);
    ReportEndNotes(std::vector<CString>());
}
