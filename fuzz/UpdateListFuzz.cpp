// The update list "INDEX.ini" as the download dialog's second pass reads it:
// a row per file it names, then, with every file of the list in place, what
// the list says to do with each. Whatever the list holds, every row lands in
// the update folder, the user's own files (accounts, settings, sectors, the
// data tree) stay as they were, nothing outside the folder changes, and no
// file is placed or deleted through a link below it. A file whose path does
// not fit a row's field is counted and leaves the list.
//
// Input: the list file's bytes.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzGui.h"
#include "FuzzTarget.h"
#include "net/AppSession.h"
#include "net/DownLoadDlg.h"
#include "net/HttpDownloadTask.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

CDownLoadDlg& Dialog()
{
    static CDownLoadDlg* p = new CDownLoadDlg;
    return *p;
}

const char* const kUserFiles[] = {"User/account/me.dat", "TVORK.ini", "Group/TVGoods.dat",
                                  "Data/shanghai/hisday/600000.day", "TVORK.ind"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InitGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    for (const char* f : kUserFiles) scratch.Write(f, "mine");
    // A link below the update folder to a folder of the user's: nothing is
    // placed or deleted through it.
    scratch.Write("Keep/victim.txt", "mine");
    std::error_code ec;
    std::filesystem::create_directories(scratch.File("Update"), ec);
    std::filesystem::create_directory_symlink(scratch.File("Keep"), scratch.File("Update/lnk"), ec);
    scratch.Write("INDEX.ini", std::string(reinterpret_cast<const char*>(data), size));
    // Nothing listens there: no row is started here in any case.
    GetAppSession().m_strServer = "127.0.0.1:9";

    CDownLoadDlg& dlg = Dialog();
    dlg.CancelAll();
    const int nListed = static_cast<int>(ReadUpdateList(GetAppFolder() + "INDEX.ini").size());
    dlg.RunUpdatePass();
    const int nRows = dlg.GetTaskCount();
    fuzz::FuzzCheck(nRows <= 1000, "at most a thousand files");
    fuzz::FuzzCheck(nRows == static_cast<int>(dlg.m_updateFiles.size()), "a row per file of the list");
    // A file whose path does not fit its field leaves the list, counted to
    // be told.
    fuzz::FuzzCheck(nRows + dlg.m_nRefusedTasks == nListed, "every file listed is a row or counted");
    const CString strUpdate = GetAppFolder() + "Update\\";
    for (int i = 0; i < nRows; ++i) {
        const CString strPath = dlg.GetTask(i)->m_szLocalPath;
        CString strFolder = strPath.Left(strUpdate.GetLength());
        strFolder.Replace('/', '\\');
        fuzz::FuzzCheck(strFolder.CompareNoCase(strUpdate) == 0, "rows land in Update");
        // The file as the transfer would leave it.
        MakeSureDirectoryPathExists(strPath);
        SaveFileAtomically(strPath, "new");
    }
    dlg.CancelAll();
    dlg.RunUpdateFiles();
    for (const char* f : kUserFiles) fuzz::FuzzCheck(scratch.Read(f) == "mine", "the user's files stay");
    fuzz::FuzzCheck(scratch.Read("Keep/victim.txt") == "mine", "nothing is deleted through a link");
    for (const std::string& f : scratch.Files()) {
        const bool bKnown = f == "INDEX.ini" || f == "Keep/victim.txt" || CString(f.substr(0, 7).c_str()).CompareNoCase("Update/") == 0 ||
                            std::find_if(std::begin(kUserFiles), std::end(kUserFiles),
                                         [&](const char* u) { return f == u; }) != std::end(kUserFiles);
        fuzz::FuzzCheck(bKnown, "nothing but the update folder changes");
    }
    return 0;
}
