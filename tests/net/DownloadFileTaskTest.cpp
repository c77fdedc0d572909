// Resumable file tasks against the simulator's file server: whole and
// resumed transfers, the HTTP failure states, the installation of archives
// and of the update list, and the after-hours dialog that fills the list.
#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "DownloadTestSupport.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "data/Goods.h"
#include "net/DownloadAfterHoursDlg.h"
#include "net/HttpDownloadTask.h"
#include "net/HttpDownloadWorker.h"
#include "platform/Controls.h"
#include "platform/HttpClient.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "WidgetTextFit.h"
#include "controls/PercentProgressCtrl.h"

using namespace dltest;
using nettest::PumpUntil;

namespace {

std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::string MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    return testsupport::ReadFileBytes(path);
}

class DownloadTasks : public ::testing::Test, public DownloadFixture
{
protected:
    // Serves bytes under a path of the file server.
    void Serve(const std::string& path, const std::string& bytes) { testsupport::WriteFileBytes(serverDir.path() + path, bytes); }

    // What the server gives for a path.
    std::string Fetch(const std::string& path)
    {
        CHttpSession session;
        CHttpRequest request;
        std::string out;
        if (!request.Open(session, MakeHttpUrl(CString(("127.0.0.1" + path).c_str())))) return out;
        char buf[8192];
        for (int n; (n = request.Read(buf, sizeof(buf))) > 0;) out.append(buf, static_cast<size_t>(n));
        return out;
    }

    void AddTask(int kind, const std::string& name, const std::string& path, const std::string& local, LONGLONG offset = 0)
    {
        dlg->AddFileTask(kind, name.c_str(), ("127.0.0.1" + path).c_str(), (GetAppFolder() + local.c_str()), offset);
    }

    // Runs the after-hours dialog with the boxes ticked and OK pressed.
    void RunAfterHours(std::vector<UINT> checks, BOOL bStart = TRUE)
    {
        CString host;
        host.Format("主站(127.0.0.1:%d)", httpPort);
        GetAppSession().m_hosts = {"备用(10.0.0.9)", host};
        DialogShownHook old = SetDialogShownHook([checks](CDialog* d) {
            for (UINT id : checks) static_cast<CButton*>(d->GetDlgItem(id))->Click();
            d->SendCommand(IDOK);
        });
        CAfterHoursDownloadDlg after(dlg);
        ASSERT_EQ(after.DoModal(), IDOK);
        SetDialogShownHook(old);
        if (bStart) dlg->StartFileTasks(FALSE);
    }
};

TEST_F(DownloadTasks, DayFileIsFetchedWholeAndTheDownloadDateStamped)
{
    ASSERT_TRUE(StartSim());
    AddTask(TASK_SH_DAY, "600000.day", "/SHDay/600000.day", "Data\\shanghai\\hisday\\600000.day");
    ASSERT_EQ(dlg->m_list.GetItemCount(), 1);
    EXPECT_EQ(dlg->m_list.GetItemText(0, 1), "上海日线");
    EXPECT_EQ(dlg->m_list.GetItemText(0, 4), "准备状态");
    GetAppSession().m_nDownLoadDate = kTradeDate;
    dlg->m_bDayFilesQueued = TRUE;
    dlg->StartFileTasks(FALSE);
    EXPECT_TRUE(dlg->IsWindowVisible());
    ASSERT_TRUE(WaitTasksGone());
    const std::string got = testsupport::ReadFileBytes(AppFile("Data\\shanghai\\hisday\\600000.day"));
    EXPECT_EQ(got.size(), 250u * 56);
    EXPECT_EQ(got, Fetch("/SHDay/600000.day"));
    EXPECT_EQ(GetPrivateProfileInt("System", "DownLoadDate", 0, "TVORK.ini"), static_cast<UINT>(kTradeDate));
    EXPECT_FALSE(dlg->IsWindowVisible()) << "the install tears the list down";
}

TEST_F(DownloadTasks, AFileCutHalfwayIsResumedByteIdentical)
{
    const std::string original = RandomBytes(3 * 1024 * 1024 + 123, 7);
    Serve("/big/file.bin", original);
    ASSERT_TRUE(StartSim({"--http-fault", "cut", "--http-fault-match", "file.bin", "--http-fault-count", "1"}));
    AddTask(TASK_SH_DAY, "file.bin", "/big/file.bin", "Data\\file.bin");
    dlg->StartFileTasks(FALSE);
    // The cut leaves the task in error with the first half on disk; the
    // timer restarts it from there.
    ASSERT_TRUE(WaitTasksGone(30000));
    EXPECT_TRUE(testsupport::ReadFileBytes(AppFile("Data\\file.bin")) == original);
}

TEST_F(DownloadTasks, AStalledTransferIsCutAndResumed)
{
    const std::string original = RandomBytes(2 * 1024 * 1024, 11);
    Serve("/big/slow.bin", original);
    ASSERT_TRUE(StartSim({"--http-fault", "stall", "--http-fault-match", "slow.bin", "--http-fault-count", "1"}));
    AddTask(TASK_SH_DAY, "slow.bin", "/big/slow.bin", "Data\\slow.bin");
    dlg->StartFileTasks(FALSE);
    // Four ticks without progress: the watchdog stops the transfer and starts
    // it again at once from the bytes already written.
    ASSERT_TRUE(WaitTasksGone(30000));
    EXPECT_TRUE(testsupport::ReadFileBytes(AppFile("Data\\slow.bin")) == original);
}

TEST_F(DownloadTasks, ResumeFromTheLocalFileAndItsEdgeCases)
{
    const std::string original = RandomBytes(200000, 9);
    Serve("/SHDay/a.day", original);
    Serve("/SHDay/b.day", original);
    Serve("/SHDay/c.day", original);
    ASSERT_TRUE(StartSim());
    // Half there: only the rest is fetched.
    testsupport::WriteFileBytes(AppFile("Data\\a.day"), original.substr(0, 100000));
    AddTask(TASK_SH_DAY, "a.day", "/SHDay/a.day", "Data\\a.day", 100000);
    // As long as the server's: complete without reading (a local file of
    // other bytes stays as it is).
    const std::string sameLength(200000, 'z');
    testsupport::WriteFileBytes(AppFile("Data\\b.day"), sameLength);
    AddTask(TASK_SH_DAY, "b.day", "/SHDay/b.day", "Data\\b.day", 200000);
    // Longer than the server's: fetched anew from byte 0.
    testsupport::WriteFileBytes(AppFile("Data\\c.day"), original + "tail");
    AddTask(TASK_SH_DAY, "c.day", "/SHDay/c.day", "Data\\c.day", 200004);
    dlg->StartFileTasks(FALSE);
    ASSERT_TRUE(WaitTasksGone());
    EXPECT_TRUE(testsupport::ReadFileBytes(AppFile("Data\\a.day")) == original);
    EXPECT_TRUE(testsupport::ReadFileBytes(AppFile("Data\\b.day")) == sameLength);
    EXPECT_TRUE(testsupport::ReadFileBytes(AppFile("Data\\c.day")) == original);
}

TEST_F(DownloadTasks, HttpFailureStates)
{
    ASSERT_TRUE(StartSim({"--http-fault", "500", "--http-fault-match", "err.day"}));
    AddTask(TASK_SH_DAY, "none.day", "/SHDay/none.day", "Data\\none.day");
    AddTask(TASK_SH_DAY, "err.day", "/SHDay/err.day", "Data\\err.day");
    dlg->StartFileTasks(FALSE);
    // The 500 task leaves its error state again at each retry: remember having
    // seen each state, so that a slow machine cannot miss the short window.
    bool bNotFound = false, bError = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (dlg->GetTaskCount() != 2) return false;
            bNotFound = bNotFound || dlg->GetTask(0)->m_nState == TASK_NOT_FOUND;
            bError = bError || dlg->GetTask(1)->m_nState == TASK_ERROR;
            return bNotFound && bError;
        },
        30000));
    EXPECT_EQ(dlg->GetTask(0)->m_nState, TASK_NOT_FOUND) << "a missing file is not retried";
    // The worker sets the state; the row follows once the UI thread has the report.
    EXPECT_TRUE(PumpUntil([&] { return dlg->m_list.GetItemText(0, 4) == "文件不存在"; }))
        << testsupport::U8(dlg->m_list.GetItemText(0, 4));
    // 500 is retried every second; cancelling stops it.
    dlg->CancelAll();
    EXPECT_EQ(dlg->GetTaskCount(), 0);
    EXPECT_LT(GetFileSize("Data\\none.day"), 0);
    EXPECT_LT(GetFileSize("Data\\err.day"), 0);
}

TEST_F(DownloadTasks, TheNextTransferStartsAsSoonAsOneEnds)
{
    ASSERT_TRUE(StartSim());
    constexpr int kFiles = 12;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = std::to_string(600000 + i) + ".day";
        AddTask(TASK_SH_DAY, name, "/SHDay/" + name, "Data\\hist\\" + name);
    }
    dlg->StartFileTasks(FALSE);
    // Without the one-second timer the list still moves on: each ending
    // transfer starts the next waiting task, never more than two at once.
    dlg->KillTimer(CDownLoadDlg::TIMER_FILE_TASKS);
    int nPeak = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            int nRunning = 0, nDone = 0;
            for (int i = 0; i < dlg->GetTaskCount(); ++i) {
                nRunning += dlg->GetTask(i)->HasThread() ? 1 : 0;
                nDone += dlg->GetTask(i)->m_nState == TASK_DONE ? 1 : 0;
            }
            nPeak = std::max(nPeak, nRunning);
            return nDone == kFiles;
        },
        20000))
        << "only the first two are fetched when the timer alone starts the next";
    EXPECT_LE(nPeak, 2);
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(GetFileSize(("Data\\hist\\" + std::to_string(600000 + i) + ".day").c_str()), 250 * 56) << i;
}

TEST_F(DownloadTasks, TheDialogShowsWhatIsFetchedAndHowFar)
{
    ASSERT_TRUE(StartSim());
    EXPECT_EQ(dlg->m_stMessage.GetWindowText(), "") << "no template text while nothing runs";
    const char* const kCodes[] = {"600000", "600004", "600006", "600007"};
    for (const char* pszCode : kCodes)
        AddTask(TASK_SH_DAY, std::string(pszCode) + ".day", std::string("/SHDay/") + pszCode + ".day",
                std::string("Data\\t\\") + pszCode + ".day");
    AddTask(TASK_SZ_DAY, "999999.day", "/SZDay/999999.day", "Data\\t\\999999.day");
    dlg->StartFileTasks(FALSE);
    const CString strFirst = dlg->m_stState.GetWindowText();
    EXPECT_EQ(strFirst, "正在下载 上海日线 600000.day...");
    EXPECT_EQ(dlg->m_stMessage.GetWindowText(), "已下载 0/5 个文件");
    EXPECT_EQ(dlg->m_pProgress->GetUpper(), 5);
    // Stopped before the install, so the last texts stay to be read.
    dlg->KillTimer(CDownLoadDlg::TIMER_FILE_TASKS);
    std::set<std::string> states;
    ASSERT_TRUE(PumpUntil(
        [&] {
            states.insert(dlg->m_stState.GetWindowText().str());
            int nEnded = 0;
            for (int i = 0; i < dlg->GetTaskCount(); ++i)
                nEnded += CHttpDownloadTask::IsFinalState(dlg->GetTask(i)->m_nState) ? 1 : 0;
            return nEnded == 5 && dlg->m_pProgress->GetPos() == 5;
        },
        20000));
    // Each file is named while it runs; once all have ended the install is next.
    EXPECT_GE(states.size(), 3u);
    for (const std::string& state : states)
        EXPECT_TRUE(state.rfind(CString("正在下载 ").str(), 0) == 0 || state == CString("安装数据").str()) << state;
    EXPECT_EQ(dlg->m_stState.GetWindowText(), "安装数据");
    EXPECT_EQ(dlg->m_stMessage.GetWindowText(), "已下载 4/5 个文件, 1 个文件不存在");
    EXPECT_EQ(dlg->m_pProgress->GetUpper(), 5);
    // The longest texts read whole beside the buttons.
    dlg->m_stState.SetWindowText("正在下载 深圳个股资料 20240103.zip...");
    dlg->m_stMessage.SetWindowText("已下载 3266/3266 个文件, 3266 个文件不存在");
    EXPECT_EQ(testsupport::TextsCutOff(dlg->GetSafeHwnd()), std::vector<std::string>{});
    EXPECT_EQ(testsupport::OverlappingControls(dlg->GetSafeHwnd()), std::vector<std::string>{});
}

TEST_F(DownloadTasks, AfterHoursDialogReadsWhole)
{
    std::vector<std::string> cut, overlaps, outside;
    DialogShownHook old = SetDialogShownHook([&](CDialog* d) {
        cut = testsupport::TextsCutOff(d->GetSafeHwnd());
        overlaps = testsupport::OverlappingControls(d->GetSafeHwnd());
        outside = testsupport::ControlsOutside(d->GetSafeHwnd());
        d->SendCommand(IDCANCEL);
    });
    CAfterHoursDownloadDlg after(dlg);
    EXPECT_EQ(after.DoModal(), IDCANCEL);
    SetDialogShownHook(old);
    EXPECT_EQ(cut, std::vector<std::string>{});
    EXPECT_EQ(overlaps, std::vector<std::string>{});
    EXPECT_EQ(outside, std::vector<std::string>{});
}

TEST_F(DownloadTasks, InstallWaitsForTheTransfers)
{
    AddTask(TASK_SH_DAY, "x.day", "/SHDay/x.day", "Data\\x.day");
    dlg->GetTask(0)->m_nState = TASK_RECEIVING;
    dlg->OnInstall();
    EXPECT_TRUE(boxes.Shown("请在下载完成后再安装数据！"));
    EXPECT_EQ(dlg->GetTaskCount(), 1);
    dlg->GetTask(0)->m_nState = TASK_DONE;
    dlg->OnInstall();
    EXPECT_EQ(dlg->GetTaskCount(), 0);
}

TEST_F(DownloadTasks, RowsOfTheSameNameKeepTheirOwnProgress)
{
    AddTask(TASK_SH_DAY, "000001.day", "/SHDay/000001.day", "Data\\1.day");
    AddTask(TASK_SZ_DAY, "000001.day", "/SZDay/000001.day", "Data\\2.day");
    CHttpDownloadTask* sz = dlg->GetTask(1);
    // 64-bit sizes: past 42.9 MB the percentage still reads right.
    sz->m_nLength = 100LL * 1024 * 1024;
    sz->m_nOffset = 50LL * 1024 * 1024;
    sz->m_nState = TASK_RECEIVING;
    dlg->UpdateTaskRow(sz);
    EXPECT_EQ(dlg->m_list.GetItemText(1, 3), "    50%");
    EXPECT_EQ(dlg->m_list.GetItemText(1, 4), "接收数据");
    EXPECT_EQ(dlg->m_list.GetItemText(0, 4), "准备状态") << "the Shanghai row is untouched";
    sz->m_nLength = 5LL * 1024 * 1024 * 1024;
    sz->m_nOffset = sz->m_nLength.load();
    EXPECT_EQ(sz->GetProgressText(), "   100%");
}

TEST_F(DownloadTasks, UpdateListInstallsTheFilesItNames)
{
    ASSERT_TRUE(StartSim());
    // As the quote-server socket queues it on the user's yes.
    view->m_data.QueueUpdateList();
    ASSERT_TRUE(PumpUntil([&] { return FileExists("Update\\notes.txt") && dlg->GetTaskCount() == 0; }, 20000));
    const std::string des = testsupport::ReadFileBytes(AppFile("Update\\Update.des"));
    ASSERT_EQ(des.size(), 1132u) << "the new version's description record";
    float fVersion = 0;
    std::memcpy(&fVersion, des.data() + 100, sizeof(fVersion));
    EXPECT_FLOAT_EQ(fVersion, 3.10f);
    EXPECT_TRUE(FileExists("INDEX.ini"));
    ASSERT_EQ(dlg->m_updateFiles.size(), 0u) << "the entries were handled";
    EXPECT_TRUE(boxes.Texts().empty()) << "nothing to run, nothing asked";
}

TEST_F(DownloadTasks, UpdateListRunsNothingUncheckedAndStaysInTheFolder)
{
    const std::string victim = std::filesystem::path(dir.path()).parent_path().string() + "/" +
                               std::filesystem::path(dir.path()).filename().string() + "-victim.txt";
    testsupport::WriteFileBytes(victim, "keep me");
    const std::string victimName = std::filesystem::path(victim).filename().string();
    Serve("/version/INDEX.update", "[system]\r\nFileCount=6\r\n"
                                   "[File1]\r\nSrc=tool.exe\r\nTarget=Update\\tool.exe\r\nExec=1\r\n"
                                   "[File2]\r\nSrc=a.txt\r\nTarget=..\\outside.txt\r\nExec=0\r\n"
                                   "[File3]\r\nSrc=b.txt\r\nTarget=/tmp/dl-absolute.txt\r\nExec=0\r\n"
                                   "[File4]\r\nSrc=old.txt\r\nTarget=Update\\old.txt\r\nExec=20\r\n"
                                   "[File5]\r\nSrc=b.txt\r\nTarget=..\\" + victimName + "\r\nExec=20\r\n"
                                   "[File6]\r\nSrc=..\\secret\r\nTarget=Update\\s.txt\r\nExec=0\r\n");
    for (const char* f : {"/version/tool.exe", "/version/a.txt", "/version/b.txt", "/version/old.txt"}) Serve(f, "data");
    ASSERT_TRUE(StartSim());
    std::vector<std::pair<std::string, BOOL>> runs;
    download_testing::SetExecHook([&](const CString& path, BOOL bHidden) {
        runs.emplace_back(path.str(), bHidden);
        return TRUE;
    });
    boxes.QueueAnswer(IDNO);
    view->m_data.QueueUpdateList();
    ASSERT_TRUE(PumpUntil([&] { return FileExists("Update\\tool.exe") && dlg->GetTaskCount() == 0; }, 20000));
    nettest::PumpFor(100);
    EXPECT_TRUE(runs.empty()) << "the user said no";
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Texts()[0].Find("Update\\tool.exe"), -1);
    EXPECT_FALSE(FileExists("Update\\old.txt")) << "deleted as the list says";
    EXPECT_EQ(testsupport::ReadFileBytes(victim), "keep me") << "nothing outside the folder is deleted";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path() / "outside.txt"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/dl-absolute.txt"));
    EXPECT_FALSE(FileExists("Update\\s.txt"));
    std::filesystem::remove(victim);

    // With the user's yes the program starts, shown.
    boxes.QueueAnswer(IDYES);
    view->m_data.QueueUpdateList();
    ASSERT_TRUE(PumpUntil([&] { return !runs.empty(); }, 20000));
    EXPECT_EQ(runs[0].first, (GetAppFolder() + "Update\\tool.exe").str());
    EXPECT_FALSE(runs[0].second);
}

TEST_F(DownloadTasks, SectorListIsKeptApartFromTheUpdateList)
{
    ASSERT_TRUE(StartSim());
    RunAfterHours({CAfterHoursDownloadDlg::IDC_SECTORS});
    ASSERT_TRUE(WaitTasksGone());
    nettest::PumpFor(1500);
    EXPECT_TRUE(FileExists("BKINDEX.ini"));
    EXPECT_FALSE(FileExists("INDEX.ini"));
    EXPECT_FALSE(FolderExists("Update")) << "no update pass follows the sector list";
    EXPECT_EQ(dlg->GetTaskCount(), 0);
}

TEST_F(DownloadTasks, AfterHoursDialogBuildsTheTasks)
{
    ASSERT_TRUE(StartSim());
    RunAfterHours({CAfterHoursDownloadDlg::IDC_SZ_DAY, CAfterHoursDownloadDlg::IDC_NEWS}, FALSE);
    ASSERT_GT(dlg->GetTaskCount(), 100);
    CHttpDownloadTask* first = dlg->GetTask(0);
    EXPECT_EQ(first->m_nKind, TASK_SZ_DAY);
    EXPECT_STREQ(first->m_szName, "000001.day");
    EXPECT_EQ(CString(first->m_szUrl), CString("127.0.0.1:") + CString(std::to_string(httpPort)) + "/SZDay/000001.day");
    EXPECT_EQ(CString(first->m_szLocalPath), GetDataTables().FindStock(1000001)->GetHisDayFilePath(1));
    CHttpDownloadTask* news = dlg->GetTask(dlg->GetTaskCount() - 1);
    EXPECT_EQ(news->m_nKind, TASK_NEWS);
    EXPECT_STREQ(news->m_szName, "20240103.zip");
    EXPECT_EQ(GetAppSession().m_nDownLoadDate, 19990101);
}

TEST_F(DownloadTasks, InformationAndNewsArchivesAreUnpackedInstalled)
{
    ASSERT_TRUE(StartSim());
    RunAfterHours({CAfterHoursDownloadDlg::IDC_SH_INFO, CAfterHoursDownloadDlg::IDC_NEWS});
    ASSERT_TRUE(WaitTasksGone());
    EXPECT_NE(testsupport::ReadFileBytes(AppFile("Data\\shanghai\\info\\600000.txt")).find("(600000)"), std::string::npos);
    EXPECT_FALSE(FileExists("Data\\shanghai\\info\\20240103.zip")) << "the archive is removed";
    const std::string item = testsupport::ReadFileBytes(AppFile("data\\news\\01030001.txt"));
    EXPECT_EQ(item.rfind("20240103", 0), 0u) << "the file starts right after the header's line feed";
    ASSERT_EQ(news.m_records.size(), 5u);
    EXPECT_EQ(news.m_records[0].nNewsId, 1030001);
    EXPECT_EQ(news.m_records[0].nDate % 10000, 103);
    EXPECT_EQ(news.m_records[0].nCategory, 200);
    EXPECT_STREQ(news.m_records[0].szTitle, "收评-盘后1");
}

TEST_F(DownloadTasks, UnsafeAndCorruptArchivesWriteNothingOutside)
{
    const std::string outside = std::filesystem::path(dir.path()).parent_path().string() + "/dl-evil.txt";
    std::filesystem::remove(outside);
    MakeZip(serverDir.path() + "/SZBase/20240103.zip", {{"..\\dl-evil.txt", "evil"},
                                                        {"/tmp/dl-evil-abs.txt", "evil"},
                                                        {"Data\\shenzhen\\info\\000001.txt", "good"}});
    Serve("/News/20240103.zip", RandomBytes(5000, 3));
    ASSERT_TRUE(StartSim());
    RunAfterHours({CAfterHoursDownloadDlg::IDC_SZ_INFO, CAfterHoursDownloadDlg::IDC_NEWS});
    ASSERT_TRUE(WaitTasksGone());
    EXPECT_EQ(testsupport::ReadFileBytes(AppFile("Data\\shenzhen\\info\\000001.txt")), "good");
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists("/tmp/dl-evil-abs.txt"));
    EXPECT_TRUE(news.m_records.empty());
    EXPECT_FALSE(FileExists("data\\news\\20240103.zip")) << "the broken archive is removed too";
}

}  // namespace

// The view makes its download dialog only after its first paint; work queued
// before that makes the dialog, so no row, timer or message is lost.
TEST(DownloadDialog, WorkQueuedBeforeTheDialogIsMadeMakesIt)
{
    CDownLoadDlg early;
    EXPECT_FALSE(early.IsWindow());
    early.AddFileTask(TASK_SH_DAY, "000001.day", "/SHDay/000001.day", "Data\\1.day", 0);
    ASSERT_TRUE(early.IsWindow());
    EXPECT_FALSE(early.IsWindowVisible()) << "made hidden";
    ASSERT_EQ(early.m_list.GetItemCount(), 1) << "the row of the task queued first";
    EXPECT_EQ(early.m_list.GetItemText(0, 4), "准备状态");
    EXPECT_TRUE(early.EnsureCreated());
    EXPECT_EQ(early.m_list.GetItemCount(), 1) << "made once";

    CDownLoadDlg queued;
    queued.AddJob(nullptr);
    EXPECT_TRUE(queued.IsWindow());
}
