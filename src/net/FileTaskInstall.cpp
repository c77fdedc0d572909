// Installing finished file tasks: archives unpacked into the data folder of
// their kind (news archives also register their headlines), the update
// list's second pass over the files it names, and what the list says to do
// with them. An archive entry outside its kind's data folder is skipped and
// counted; the update list, fetched over plain HTTP, names files of the
// update folder only and never has a program started. Files given up are
// named at the end.
#include <cstdlib>

#include "data/DataTables.h"
#include "net/AppSession.h"
#include "net/DownLoadDlg.h"
#include "net/DownloadArchive.h"
#include "net/HttpDownloadTask.h"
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

}  // namespace

void CDownLoadDlg::OnInstall()
{
    for (auto& pTask : m_tasks) {
        const int nState = pTask->m_nState.load();
        if (nState <= TASK_CONNECT_ERROR || nState == TASK_RECEIVING) {
            AfxMessageBox("请在下载完成后再安装数据！");
            return;
        }
    }
    m_bUpdateReady = 0;
    int nRefused = 0;
    BOOL bDayFiles = FALSE, bDayFileFailed = FALSE;
    std::vector<CString> failed;
    for (auto& pTask : m_tasks) {
        const BOOL bDayKind = pTask->m_nKind == TASK_SH_DAY || pTask->m_nKind == TASK_SZ_DAY;
        if (pTask->m_nState.load() == TASK_FAILED) {
            failed.push_back(CString(pTask->m_szName) + " (" + CHttpDownloadTask::KindLabel(pTask->m_nKind) + ")");
            bDayFileFailed = bDayFileFailed || bDayKind;
        }
        if (pTask->m_nState.load() != TASK_DONE) continue;
        int nSkipped = 0;
        switch (pTask->m_nKind) {
        case TASK_SH_DAY:
        case TASK_SZ_DAY: bDayFiles = TRUE; break;
        case TASK_SH_INFO:
        case TASK_SZ_INFO: {
            CFolderEntries entries(ArchiveFolderOf(pTask->m_nKind));
            UnpackArchive(pTask->m_szLocalPath, entries, &nSkipped);
            DeleteFile(pTask->m_szLocalPath);
            break;
        }
        case TASK_NEWS: {
            CNewsEntries entries;
            UnpackArchive(pTask->m_szLocalPath, entries, &nSkipped);
            DeleteFile(pTask->m_szLocalPath);
            break;
        }
        case TASK_UPDATE: m_bUpdateReady = 1; break;
        default: break;
        }
        nRefused += nSkipped;
        pTask->m_nState = TASK_INSTALLED;
        UpdateTaskRow(pTask.get());
    }
    // The indexes' bars that the indicators read come from their day files.
    if (bDayFiles) GetDataTables().LoadIndexDayBars();
    // The day's history counts as fetched only when every day file came.
    if (m_bDayFilesQueued && !bDayFileFailed) {
        GetAppSession().m_nDownLoadDate = m_nDayFilesDate;
        CString strDate;
        strDate.Format("%ld", static_cast<long>(m_nDayFilesDate));
        WritePrivateProfileString("System", "DownLoadDate", strDate, "TVORK.ini");
    }
    m_bDayFilesQueued = FALSE;
    // The tasks are torn down and the rows deleted; a step of the queue
    // that runs meanwhile goes on.
    StopFileTasks();
    std::vector<CString> notes;
    if (!failed.empty()) notes.push_back(FailedFilesText(failed));
    if (nRefused > 0) notes.push_back(RefusedEntriesText(nRefused));
    ReportEndNotes(std::move(notes));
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
    for (const CUpdateFileEntry& entry : m_updateFiles) {
        CString strSrcPath = entry.m_strSrc;
        strSrcPath.Replace('\\', '/');
        AddFileTask(TASK_UPDATE, entry.m_strSrc, GetAppSession().m_strServer + "/version/" + strSrcPath,
                    UpdateTargetPath(entry.m_strTarget), 0, nTrusted);
    }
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
