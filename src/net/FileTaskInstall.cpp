// Installing finished file tasks: archives unpacked into the application
// folder (news archives also register their headlines), the update list's
// second pass over the files it names, and what the list says to do with
// them. Names from archives and lists are used only as plain relative paths
// under the application folder; a downloaded program starts only when the
// user says so.
#include <QProcess>
#include <QStringList>

#include <cstdlib>

#include "net/AppSession.h"
#include "net/DownLoadDlg.h"
#include "net/DownloadArchive.h"
#include "net/HttpDownloadTask.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "platform/UnzipFile.h"

namespace {

constexpr char kUpdateList[] = "INDEX.ini";
// More files than this in one list are not taken.
constexpr int kMaxUpdateFiles = 1000;

download_testing::ExecHook& ExecHookRef()
{
    static download_testing::ExecHook hook;
    return hook;
}

// Entries of stock-information archives: files under the application folder.
class CFolderEntries : public CArchiveEntryHandler
{
public:
    CString TargetOf(const CString& strEntryName) override
    {
        return IsSafeRelativePath(strEntryName) ? GetAppFolder() + strEntryName : CString();
    }
    int OnFirstBlock(const CString&, const BYTE*, int) override { return 0; }
};

// Entries of a news archive: the file from after the header line, and a
// headline for every item the news list lacks.
class CNewsEntries : public CFolderEntries
{
public:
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

BOOL StartProgram(const CString& strPath, BOOL bHidden)
{
    if (ExecHookRef()) return ExecHookRef()(strPath, bHidden);
    const std::string real = ToRealPath(strPath);
    return QProcess::startDetached(QString::fromStdString(real), QStringList()) ? TRUE : FALSE;
}

}  // namespace

download_testing::ExecHook download_testing::SetExecHook(ExecHook hook)
{
    ExecHook old = std::move(ExecHookRef());
    ExecHookRef() = std::move(hook);
    return old;
}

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
    for (auto& pTask : m_tasks) {
        if (pTask->m_nState.load() != TASK_DONE) continue;
        switch (pTask->m_nKind) {
        case TASK_SH_INFO:
        case TASK_SZ_INFO: {
            CFolderEntries entries;
            UnpackArchive(pTask->m_szLocalPath, entries);
            DeleteFile(pTask->m_szLocalPath);
            break;
        }
        case TASK_NEWS: {
            CNewsEntries entries;
            UnpackArchive(pTask->m_szLocalPath, entries);
            DeleteFile(pTask->m_szLocalPath);
            break;
        }
        case TASK_UPDATE: m_bUpdateReady = 1; break;
        default: break;
        }
        pTask->m_nState = TASK_INSTALLED;
        UpdateTaskRow(pTask.get());
    }
    if (m_bDayFilesQueued) {
        CString strDate;
        strDate.Format("%ld", static_cast<long>(GetAppSession().m_nDownLoadDate));
        WritePrivateProfileString("System", "DownLoadDate", strDate, "TVORK.ini");
        m_bDayFilesQueued = FALSE;
    }
    // The tasks are torn down and the rows deleted; a step of the queue
    // that runs meanwhile goes on.
    StopFileTasks();
}

void CDownLoadDlg::RunUpdatePass()
{
    const CString strList = GetAppFolder() + kUpdateList;
    int nCount = static_cast<int>(GetPrivateProfileInt("system", "FileCount", 0, strList));
    if (nCount > kMaxUpdateFiles) nCount = kMaxUpdateFiles;
    m_updateFiles.clear();
    for (int i = 1; i <= nCount; ++i) {
        CString strSection;
        strSection.Format("File%d", i);
        CUpdateFileEntry entry;
        entry.m_strSrc = GetProfileText(strSection, "Src", "0", strList);
        entry.m_strTarget = GetProfileText(strSection, "Target", "0", strList);
        entry.m_nExec = static_cast<int>(GetPrivateProfileInt(strSection, "Exec", 0, strList));
        // Files land under the application folder only, never over the list
        // itself.
        if (!IsSafeRelativePath(entry.m_strSrc) || !IsSafeRelativePath(entry.m_strTarget)) continue;
        if (entry.m_strTarget.CompareNoCase(kUpdateList) == 0 || entry.m_strSrc.CompareNoCase("INDEX") == 0) continue;
        CString strSrcPath = entry.m_strSrc;
        strSrcPath.Replace('\\', '/');
        m_updateFiles.push_back(entry);
        AddFileTask(TASK_UPDATE, entry.m_strSrc, GetAppSession().m_strServer + "/version/" + strSrcPath,
                    GetAppFolder() + entry.m_strTarget, 0);
    }
}

void CDownLoadDlg::RunUpdateFiles()
{
    std::vector<CUpdateFileEntry> files;
    files.swap(m_updateFiles);
    for (const CUpdateFileEntry& entry : files) {
        if (!IsSafeRelativePath(entry.m_strTarget)) continue;
        const CString strPath = GetAppFolder() + entry.m_strTarget;
        if (entry.m_nExec == UPDATE_EXEC_DELETE) {
            DeleteFile(strPath);
            continue;
        }
        if (entry.m_nExec != UPDATE_EXEC_SHOW && entry.m_nExec != UPDATE_EXEC_HIDDEN) continue;
        if (!FileExists(strPath)) continue;
        // Nothing proves where a file fetched over plain HTTP came from: a
        // program of the list runs only with the user's consent.
        CString strText;
        strText.Format("已下载更新程序 %s 。\n该程序未经校验，是否现在运行？", entry.m_strTarget.GetString());
        if (MessageBox(strText, "软件更新", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) continue;
        StartProgram(strPath, entry.m_nExec == UPDATE_EXEC_HIDDEN);
    }
}
