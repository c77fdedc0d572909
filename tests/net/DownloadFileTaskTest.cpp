// Resumable file tasks against the simulator's file server: whole and
// resumed transfers, the HTTP failure states, the installation of archives
// and of the update list, and the after-hours dialog that fills the list.
#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "DownloadTestSupport.h"
#include "data/BarFile.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "data/Goods.h"
#include "net/DownloadAfterHoursDlg.h"
#include "net/HttpDownloadTask.h"
#include "net/HttpDownloadWorker.h"
#include "net/UpdateOffer.h"
#include "platform/Controls.h"
#include "platform/File.h"
#include "platform/HttpClient.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "platform/UnzipFile.h"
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

// An entry of a crafted archive; a link entry stores its target as its bytes,
// with the file type in the attributes as an archiver on a Unix-like system
// writes it.
struct ZipEntry
{
    std::string name;
    std::string bytes;
    bool bLink = false;
    int method = Z_DEFLATED;
};

std::string MakeZipEntries(const std::string& path, const std::vector<ZipEntry>& entries)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const ZipEntry& e : entries) {
        zip_fileinfo info{};
        info.external_fa = static_cast<uLong>(e.bLink ? 0120777 : 0100644) << 16;
        zipOpenNewFileInZip4(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.method,
                             e.method == 0 ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                             (3 << 8) | 20, 0);
        zipWriteInFileInZip(zf, e.bytes.data(), static_cast<unsigned>(e.bytes.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    return testsupport::ReadFileBytes(path);
}

// Every file under a folder (links as their targets' names) with its bytes.
// A worker may rename or remove a file while the walk runs: an entry gone by
// the time it is read is left out, and a walk a vanished folder cut short is
// made again, so a snapshot is never partial and the walk never throws.
std::map<std::string, std::string> FolderSnapshot(const std::string& root)
{
    namespace fs = std::filesystem;
    for (int nWalk = 0; nWalk < 100; ++nWalk) {
        std::map<std::string, std::string> files;
        std::error_code ec;
        fs::recursive_directory_iterator it(root, ec), end;
        if (ec) return files;
        for (; !ec && it != end; it.increment(ec)) {
            const fs::path& path = it->path();
            const std::string rel = path.lexically_relative(root).string();
            std::error_code ecEntry;
            if (it->is_symlink(ecEntry)) {
                const fs::path target = fs::read_symlink(path, ecEntry);
                if (!ecEntry) files[rel] = "-> " + target.string();
            } else if (it->is_regular_file(ecEntry)) {
                std::ifstream in(path, std::ios::binary);
                if (in) files[rel] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
        if (!ec) return files;
    }
    ADD_FAILURE() << "the walk of " << root << " never ended whole";
    return {};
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
    dlg->RecordDayFilesOnInstall(kTradeDate);
    dlg->StartFileTasks(FALSE);
    EXPECT_TRUE(dlg->IsWindowVisible());
    ASSERT_TRUE(WaitTasksGone());
    const std::string got = testsupport::ReadFileBytes(AppFile("Data\\shanghai\\hisday\\600000.day"));
    EXPECT_EQ(got.size(), 250u * 56);
    EXPECT_EQ(got, Fetch("/SHDay/600000.day"));
    EXPECT_EQ(GetPrivateProfileInt("System", "DownLoadDate", 0, "TVORK.ini"), static_cast<UINT>(kTradeDate));
    EXPECT_EQ(GetAppSession().m_nDownLoadDate, kTradeDate);
    EXPECT_FALSE(dlg->IsWindowVisible()) << "the install tears the list down";
}

// Only a date of the calendar is recorded as the day the history was
// fetched for: a number that is none leaves the date as it was.
TEST_F(DownloadTasks, ADayDownloadRecordsOnlyACalendarDate)
{
    ASSERT_TRUE(StartSim());
    for (int nDate : {20240300, 20240132, 0}) {
        SCOPED_TRACE(nDate);
        GetAppSession().m_nDownLoadDate = 20240105;
        WritePrivateProfileString("System", "DownLoadDate", "20240105", "TVORK.ini");
        AddTask(TASK_SH_DAY, "600000.day", "/SHDay/600000.day", "Data\\shanghai\\hisday\\600000.day");
        dlg->RecordDayFilesOnInstall(nDate);
        dlg->StartFileTasks(FALSE);
        ASSERT_TRUE(WaitTasksGone());
        EXPECT_EQ(GetFileSize("Data\\shanghai\\hisday\\600000.day"), 250 * 56) << "the file is installed";
        EXPECT_EQ(GetAppSession().m_nDownLoadDate, 20240105);
        EXPECT_EQ(GetPrivateProfileInt("System", "DownLoadDate", 0, "TVORK.ini"), 20240105u);
    }
}

TEST_F(DownloadTasks, AFileCutHalfwayIsResumedByteIdentical)
{
    const std::string original = RandomBytes(3 * 1024 * 1024 + 123, 7);
    Serve("/big/file.bin", original);
    ASSERT_TRUE(StartSim({"--http-fault", "cut", "--http-fault-match", "file.bin", "--http-fault-count", "1"}));
    AddTask(TASK_UPDATE, "file.bin", "/big/file.bin", "Data\\file.bin");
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
    AddTask(TASK_UPDATE, "slow.bin", "/big/slow.bin", "Data\\slow.bin");
    dlg->StartFileTasks(FALSE);
    // Four ticks without progress: the watchdog stops the transfer and starts
    // it again at once from the bytes already written.
    ASSERT_TRUE(WaitTasksGone(30000));
    EXPECT_TRUE(testsupport::ReadFileBytes(AppFile("Data\\slow.bin")) == original);
}

TEST_F(DownloadTasks, ResumeFromTheLocalFileAndItsEdgeCases)
{
    // Whole records, as a day file is.
    const std::string original = RandomBytes(3570 * 56, 9);
    Serve("/SHDay/a.day", original);
    Serve("/SHDay/b.day", original);
    Serve("/SHDay/c.day", original);
    ASSERT_TRUE(StartSim());
    // Half there: only the rest is fetched.
    testsupport::WriteFileBytes(AppFile("Data\\a.day"), original.substr(0, 100000));
    AddTask(TASK_SH_DAY, "a.day", "/SHDay/a.day", "Data\\a.day", 100000);
    // As long as the server's: complete without reading (a local file of
    // other bytes stays as it is).
    const std::string sameLength(original.size(), 'z');
    testsupport::WriteFileBytes(AppFile("Data\\b.day"), sameLength);
    AddTask(TASK_SH_DAY, "b.day", "/SHDay/b.day", "Data\\b.day", static_cast<LONGLONG>(original.size()));
    // Longer than the server's: fetched anew from byte 0.
    testsupport::WriteFileBytes(AppFile("Data\\c.day"), original + "tail");
    AddTask(TASK_SH_DAY, "c.day", "/SHDay/c.day", "Data\\c.day", static_cast<LONGLONG>(original.size()) + 4);
    dlg->StartFileTasks(FALSE);
    ASSERT_TRUE(WaitTasksGone());
    EXPECT_TRUE(testsupport::ReadFileBytes(AppFile("Data\\a.day")) == original);
    EXPECT_TRUE(testsupport::ReadFileBytes(AppFile("Data\\b.day")) == sameLength);
    EXPECT_TRUE(testsupport::ReadFileBytes(AppFile("Data\\c.day")) == original);
}

// A resumed file whose server file is now empty ends empty, not "complete"
// with the old bytes: whether the server refuses the range first or ignores
// it and answers 200 with a length of 0.
TEST_F(DownloadTasks, AnEmptyWholeReplyCutsTheResumedFile)
{
    struct Case
    {
        const char* fault;
    };
    for (const Case& c : {Case{""}, Case{"norange"}}) {
        SCOPED_TRACE(c.fault);
        Serve("/SHDay/e.day", "");
        std::vector<std::string> args;
        if (*c.fault) args = {"--http-fault", c.fault, "--http-fault-match", "e.day"};
        ASSERT_TRUE(StartSim(args));
        testsupport::WriteFileBytes(AppFile("Data\\e.day"), "old bytes of yesterday");
        AddTask(TASK_SH_DAY, "e.day", "/SHDay/e.day", "Data\\e.day", 22);
        dlg->StartFileTasks(FALSE);
        ASSERT_TRUE(WaitTasksGone());
        EXPECT_EQ(GetFileSize("Data\\e.day"), 0);
        sim.Stop();
    }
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

// Starting the list again (the after-hours dialog's OK while a download
// runs) makes failed rows ready again; the transfers still running count, so
// no third one starts beside them.
TEST_F(DownloadTasks, AStartAgainKeepsTwoTransfersAtATime)
{
    Serve("/big/slow1.bin", RandomBytes(1024 * 1024, 3));
    Serve("/big/slow2.bin", RandomBytes(1024 * 1024, 4));
    ASSERT_TRUE(StartSim({"--http-fault", "stall", "--http-fault-match", "slow", "--http-fault-count", "10"}));
    AddTask(TASK_SH_DAY, "gone1.day", "/SHDay/gone1.day", "Data\\gone1.day");
    AddTask(TASK_SH_DAY, "gone2.day", "/SHDay/gone2.day", "Data\\gone2.day");
    AddTask(TASK_UPDATE, "slow1.bin", "/big/slow1.bin", "Data\\slow1.bin");
    AddTask(TASK_UPDATE, "slow2.bin", "/big/slow2.bin", "Data\\slow2.bin");
    dlg->StartFileTasks(FALSE);
    dlg->KillTimer(CDownLoadDlg::TIMER_FILE_TASKS);
    // The two missing files end at once and hand over to the stalled ones.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return CHttpDownloadTask::IsFinalState(dlg->GetTask(0)->m_nState) &&
                   CHttpDownloadTask::IsFinalState(dlg->GetTask(1)->m_nState) && dlg->GetTask(2)->HasThread() &&
                   dlg->GetTask(3)->HasThread();
        },
        10000));
    dlg->StartFileTasks(FALSE);
    dlg->KillTimer(CDownLoadDlg::TIMER_FILE_TASKS);
    int nRunning = 0;
    for (int i = 0; i < dlg->GetTaskCount(); ++i) nRunning += dlg->GetTask(i)->HasThread() ? 1 : 0;
    EXPECT_EQ(nRunning, 2);
    EXPECT_FALSE(dlg->GetTask(0)->HasThread());
    EXPECT_FALSE(dlg->GetTask(1)->HasThread());
}

TEST_F(DownloadTasks, TheDialogShowsWhatIsFetchedAndHowFar)
{
    ASSERT_TRUE(StartSim());
    EXPECT_EQ(dlg->m_stMessage.GetWindowText(), "") << "no template text while nothing runs";
    // A quiet stock first, beside a busy one whose file takes longer: the
    // line names the first, then the busy one when the first has ended.
    const char* const kCodes[] = {"600004", "600000", "600006", "600007"};
    for (const char* pszCode : kCodes)
        AddTask(TASK_SH_DAY, std::string(pszCode) + ".day", std::string("/SHDay/") + pszCode + ".day",
                std::string("Data\\t\\") + pszCode + ".day");
    AddTask(TASK_SZ_DAY, "999999.day", "/SZDay/999999.day", "Data\\t\\999999.day");
    // Every text the state line takes, however fast the transfers end.
    std::vector<std::string> shown;
    dlg->m_onStateText = [&shown](const CString& strText) { shown.push_back(strText.str()); };
    dlg->StartFileTasks(FALSE);
    // The first two run; on a busy machine the first may have ended before
    // the texts were set, and the second is named then.
    const CString strFirst = dlg->m_stState.GetWindowText();
    EXPECT_TRUE(strFirst == "正在下载 上海日线 600000.day..." || strFirst == "正在下载 上海日线 600004.day...")
        << testsupport::U8(strFirst);
    const CString strCount = dlg->m_stMessage.GetWindowText();
    EXPECT_TRUE(strCount == "已下载 0/5 个文件" || strCount == "已下载 1/5 个文件") << testsupport::U8(strCount);
    EXPECT_EQ(dlg->m_pProgress->GetUpper(), 5);
    // Stopped before the install, so the last texts stay to be read.
    dlg->KillTimer(CDownLoadDlg::TIMER_FILE_TASKS);
    const bool bEnded = PumpUntil(
        [&] {
            int nEnded = 0;
            for (int i = 0; i < dlg->GetTaskCount(); ++i)
                nEnded += CHttpDownloadTask::IsFinalState(dlg->GetTask(i)->m_nState) ? 1 : 0;
            return nEnded == 5 && dlg->m_pProgress->GetPos() == 5;
        },
        20000);
    dlg->m_onStateText = nullptr;
    ASSERT_TRUE(bEnded);
    // Each file is named while it runs (the first, then another as the first
    // ends); once all have ended the install is next.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), strFirst.str());
    EXPECT_EQ(shown.back(), CString("安装数据").str());
    const std::set<std::string> states(shown.begin(), shown.end());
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
    // The offer that follows names the version whole.
    boxes.QueueAnswer(IDNO);
    EXPECT_FALSE(OfferUpdate());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "“TavrinOrlesk证券分析系统”已经有新的版本，\n 版本号：3.10\n 是否进行软件更新？");
    EXPECT_EQ(boxes.Boxes()[0].caption, "TavrinOrlesk证券分析系统");
}

// The offer of a new version reads at most the description record of
// "Update\Update.des" and shows its name and number; the question's own
// text stays whole whatever the name's bytes, and nothing is started.
TEST_F(DownloadTasks, OfferShowsTheDescribedVersionWhole)
{
    auto record = [](const std::string& name, float fVersion) {
        std::string r(sizeof(UpdateDescription), '\0');
        std::memcpy(&r[0], name.data(), std::min<size_t>(name.size(), 100));
        std::memcpy(&r[100], &fVersion, sizeof fVersion);
        return r;
    };
    auto question = [](const std::string& name, const char* pszVersion) {
        return CString(("“" + name + "”已经有新的版本，\n 版本号：" + pszVersion + "\n 是否进行软件更新？").c_str());
    };
    const CString strMissing = "打开描述文件失败！";
    const CString strAnnounced = "新版本的文件已下载到Update文件夹，请按其说明安装。";
    // 49 double-byte characters and the lead byte of a 50th cut by the field.
    std::string cut;
    for (int i = 0; i < 49; ++i) cut += "证";
    const std::string full100(100, 'N');
    struct Case
    {
        const char* what;
        bool bFile;
        std::string bytes;
        int nAnswer;
        BOOL bResult;
        std::vector<CString> texts;
    };
    const Case cases[] = {
        {"no description", false, "", IDYES, FALSE, {strMissing}},
        {"declined", true, record("新版", 3.1f), IDNO, FALSE, {question("新版", "3.10")}},
        {"accepted", true, record("新版", 3.1f), IDYES, TRUE, {question("新版", "3.10"), strAnnounced}},
        {"a name cut inside a character", true, record(cut + "\xD6", 4.0f), IDNO, FALSE, {question(cut, "4.00")}},
        {"a name filling its field", true, record(full100, 2.5f), IDNO, FALSE, {question(full100, "2.50")}},
        {"shorter than the record", true, "短", IDNO, FALSE, {question("短", "0.00")}},
        {"an empty file", true, "", IDNO, FALSE, {question("", "0.00")}},
        {"longer than the record", true, record("新版", 3.1f) + std::string(1 << 20, 'x'), IDNO, FALSE,
         {question("新版", "3.10")}},
    };
    for (const Case& c : cases) {
        DeleteFile("Update\\Update.des");
        if (c.bFile) testsupport::WriteFileBytes(AppFile("Update\\Update.des"), c.bytes);
        boxes.Clear();
        boxes.QueueAnswer(c.nAnswer);
        EXPECT_EQ(OfferUpdate(), c.bResult) << c.what;
        EXPECT_EQ(boxes.Texts(), c.texts) << c.what;
    }
}

// The update list comes over plain HTTP: it places and deletes files of the
// update folder only, and a program it names is never started, yes or no.
TEST_F(DownloadTasks, UpdateListTouchesOnlyTheUpdateFolderAndStartsNothing)
{
    const std::string victim = std::filesystem::path(dir.path()).parent_path().string() + "/" +
                               std::filesystem::path(dir.path()).filename().string() + "-victim.txt";
    testsupport::WriteFileBytes(victim, "keep me");
    const std::string victimName = std::filesystem::path(victim).filename().string();
    // The user's own files, which no list may delete or write over.
    const std::vector<std::string> kept = {"User\\account\\me.dat", "TVORK.ini", "Group\\TVGoods.dat",
                                           "Data\\shanghai\\hisday\\600000.day"};
    std::filesystem::create_directories(AppFile("Update"));
    testsupport::WriteFileBytes(AppFile("Update\\old.txt"), "old");
    // An executable script: had anything started it, the mark would appear.
    const std::string mark = serverDir.path() + "/started";
    Serve("/version/tool.sh", "#!/bin/sh\ntouch '" + mark + "'\n");
    Serve("/version/INDEX.update", "[system]\r\nFileCount=12\r\n"
                                   "[File1]\r\nSrc=tool.sh\r\nTarget=Update\\tool.sh\r\nExec=1\r\n"
                                   "[File2]\r\nSrc=a.txt\r\nTarget=..\\outside.txt\r\nExec=0\r\n"
                                   "[File3]\r\nSrc=b.txt\r\nTarget=/tmp/dl-absolute.txt\r\nExec=0\r\n"
                                   "[File4]\r\nSrc=old.txt\r\nTarget=Update\\old.txt\r\nExec=20\r\n"
                                   "[File5]\r\nSrc=b.txt\r\nTarget=..\\" + victimName + "\r\nExec=20\r\n"
                                   "[File6]\r\nSrc=..\\secret\r\nTarget=Update\\s.txt\r\nExec=0\r\n"
                                   "[File7]\r\nSrc=a.txt\r\nTarget=User\\account\\me.dat\r\nExec=20\r\n"
                                   "[File8]\r\nSrc=a.txt\r\nTarget=TVORK.ini\r\nExec=0\r\n"
                                   "[File9]\r\nSrc=a.txt\r\nTarget=Group\\TVGoods.dat\r\nExec=20\r\n"
                                   "[File10]\r\nSrc=a.txt\r\nTarget=Data\\shanghai\\hisday\\600000.day\r\nExec=2\r\n"
                                   "[File11]\r\nSrc=a.txt\r\nTarget=Updates\\a.txt\r\nExec=0\r\n"
                                   "[File12]\r\nSrc=b.txt\r\nTarget=update/b.txt\r\nExec=2\r\n");
    for (const char* f : {"/version/a.txt", "/version/b.txt", "/version/old.txt"}) Serve(f, "data");
    ASSERT_TRUE(StartSim());
    std::map<std::string, std::string> before;
    for (const std::string& f : kept) {
        if (!FileExists(f.c_str())) {
            MakeSureDirectoryPathExists(f.c_str());
            testsupport::WriteFileBytes(AppFile(f), "mine");
        }
        before[f] = testsupport::ReadFileBytes(AppFile(f));
    }
    boxes.QueueAnswer(IDYES);
    view->m_data.QueueUpdateList();
    ASSERT_TRUE(PumpUntil([&] { return FileExists("Update\\tool.sh") && dlg->GetTaskCount() == 0; }, 20000));
    nettest::PumpFor(100);
    std::filesystem::permissions(AppFile("Update\\tool.sh"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    nettest::PumpFor(300);
    EXPECT_FALSE(std::filesystem::exists(mark)) << "nothing downloaded is started";
    // The entries skipped are counted; one notice names the programs, and
    // asks nothing.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "更新列表中有 9 个文件不在Update目录内，已跳过。");
    const auto shown = boxes.Boxes()[1];
    EXPECT_NE(shown.text.Find("Update\\tool.sh"), -1);
    EXPECT_NE(shown.text.Find("update/b.txt"), -1);
    EXPECT_EQ(shown.type & MB_YESNO, 0u);
    EXPECT_FALSE(FileExists("Update\\old.txt")) << "deleted as the list says";
    EXPECT_EQ(testsupport::ReadFileBytes(AppFile("update\\b.txt")), "data");
    for (const std::string& f : kept) EXPECT_TRUE(testsupport::ReadFileBytes(AppFile(f)) == before[f]) << f;
    EXPECT_EQ(testsupport::ReadFileBytes(victim), "keep me") << "nothing outside the folder is deleted";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path() / "outside.txt"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/dl-absolute.txt"));
    EXPECT_FALSE(FileExists("Update\\s.txt"));
    EXPECT_FALSE(FolderExists("Updates"));
    std::filesystem::remove(victim);
}

// The list is read once, whatever count it claims: entries without their
// sections name nothing of the update folder and make no row.
TEST_F(DownloadTasks, UpdateListEntriesOutsideTheUpdateFolderMakeNoRow)
{
    struct Case
    {
        const char* list;
        std::vector<std::string> targets;
    };
    const Case cases[] = {
        {"[system]\r\nFileCount=5226\r\n", {}},
        {"[system]\r\nFileCount=2\r\n[file2]\r\nsrc=x.txt\r\ntarget=Update\\x.txt\r\n"
         "[File1]\r\nSrc=y.txt\r\nTarget=Update\\sub\\y.txt\r\nExec=20\r\n[FILE1]\r\nSrc=z.txt\r\nTarget=Update\\z.txt\r\n",
         {"Update\\sub\\y.txt", "Update\\x.txt"}},
        {"[system]\r\nFileCount=-3\r\n[File1]\r\nSrc=y.txt\r\nTarget=Update\\y.txt\r\n", {}},
        {"[system]\r\nFileCount=1\r\n[File1]\r\nSrc=INDEX\r\nTarget=Update\\INDEX\r\n", {}},
        {"[system]\r\nFileCount=1\r\n[File1]\r\nSrc=y.txt\r\nTarget=Update\\\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        testsupport::WriteFileBytes(AppFile("INDEX.ini"), c.list);
        std::vector<std::string> got;
        for (const CUpdateFileEntry& e : ReadUpdateList(GetAppFolder() + "INDEX.ini")) got.push_back(e.m_strTarget.str());
        EXPECT_EQ(got, c.targets);
    }
    std::vector<CUpdateFileEntry> many;
    std::string list = "[system]\r\nFileCount=1500\r\n";
    for (int i = 1; i <= 1500; ++i)
        list += "[File" + std::to_string(i) + "]\r\nSrc=f" + std::to_string(i) + "\r\nTarget=Update\\f" + std::to_string(i) + "\r\n";
    testsupport::WriteFileBytes(AppFile("INDEX.ini"), list);
    many = ReadUpdateList(GetAppFolder() + "INDEX.ini");
    ASSERT_EQ(many.size(), 1000u) << "at most a thousand files";
    EXPECT_EQ(many.back().m_strTarget, "Update\\f1000");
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

// Both markets' day files count as the day's history download only once
// installed: a cancelled one leaves the date as it was, in the session and
// in the settings.
TEST_F(DownloadTasks, ACancelledDayDownloadOfBothMarketsLeavesTheDate)
{
    ASSERT_TRUE(StartSim());
    RunAfterHours({CAfterHoursDownloadDlg::IDC_SH_DAY, CAfterHoursDownloadDlg::IDC_SZ_DAY});
    ASSERT_GT(dlg->GetTaskCount(), 100);
    EXPECT_EQ(GetAppSession().m_nDownLoadDate, 19990101) << "not on OK";
    dlg->CancelAll();
    EXPECT_EQ(dlg->GetTaskCount(), 0);
    EXPECT_EQ(GetAppSession().m_nDownLoadDate, 19990101);
    EXPECT_EQ(GetPrivateProfileInt("System", "DownLoadDate", 0, "TVORK.ini"), 0u);
    // A later download of other files installs without taking the date.
    AddTask(TASK_SH_DAY, "600000.day", "/SHDay/600000.day", "Data\\shanghai\\hisday\\600000.day");
    dlg->StartFileTasks(FALSE);
    ASSERT_TRUE(WaitTasksGone());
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
    // A link planted where the entry's bytes go before the rename.
    const std::string victim = serverDir.path() + "/victim.txt";
    testsupport::WriteFileBytes(victim, "keep me");
    MakeSureDirectoryPathExists("Data\\shenzhen\\info\\000001.txt");
    std::filesystem::create_symlink(victim, AppFile("Data\\shenzhen\\info") + "/000001.txt.part");
    ASSERT_TRUE(StartSim());
    RunAfterHours({CAfterHoursDownloadDlg::IDC_SZ_INFO, CAfterHoursDownloadDlg::IDC_NEWS});
    ASSERT_TRUE(WaitTasksGone());
    EXPECT_EQ(testsupport::ReadFileBytes(AppFile("Data\\shenzhen\\info\\000001.txt")), "good");
    EXPECT_EQ(testsupport::ReadFileBytes(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(AppFile("Data\\shenzhen\\info\\000001.txt")));
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists("/tmp/dl-evil-abs.txt"));
    EXPECT_TRUE(news.m_records.empty());
    EXPECT_FALSE(FileExists("data\\news\\20240103.zip")) << "the broken archive is removed too";
    const std::vector<CString> texts = boxes.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const CString& t) { return t.Find(DamagedArchivesText(1)) >= 0; }))
        << "and the user is told: " << testing::PrintToString(texts);
}

// A crafted archive of each kind places files only in its own kind's data
// folder: every other entry is skipped and counted, and no other file of
// the application folder changes.
TEST_F(DownloadTasks, ArchivesWriteOnlyIntoTheDataFolderOfTheirKind)
{
    const std::string outside = std::filesystem::path(dir.path()).parent_path().string() + "/dl-crafted.txt";
    std::filesystem::remove(outside);
    std::filesystem::remove(std::filesystem::path(dir.path()).parent_path().string() + "/marketsim-crafted.txt");
    // What a user's folder holds besides the settings and the stock list
    // (there already): the formula file, an account book, a sector file, a
    // day file and the other kinds' data.
    const std::map<std::string, std::string> kept = {
        {"TVORK.ind", "formula file!"},
        {"User/account/a.dat", "account"},
        {"User/x", "user file"},
        {"Group/bk1.BLK", "sector"},
        {"Data/shanghai/hisday/600000.day", std::string(56, 'd')},
        {"Data/shenzhen/info/000001.txt", "sz info"},
        {"Data/news/01030001.txt", "old news"},
    };
    for (const auto& [rel, bytes] : kept) testsupport::WriteFileBytes(dir.path() + "/" + rel, bytes);
    const std::string victim = serverDir.path() + "/victim.txt";
    testsupport::WriteFileBytes(victim, "keep me");
    // A link planted among the sub-folders an entry names.
    std::filesystem::create_directories(AppFile("Data\\shanghai\\info"));
    std::filesystem::create_symlink(serverDir.path(), AppFile("Data\\shanghai\\info") + "/sub");
    const std::vector<ZipEntry> hostile = {
        {"../dl-crafted.txt", "evil"},
        {"..\\dl-crafted.txt", "evil"},
        {"Data\\shanghai\\info\\..\\..\\..\\TVORK.ini", "[System]\r\nTrade=/bin/sh\r\n"},
        {outside, "evil"},
        {"TVORK.ini", "[System]\r\nTrade=/bin/sh\r\n"},
        {"tvork.IND", "bad formulas"},
        {"User/x", "evil"},
        {"User\\account\\a.dat", "evil"},
        {"Group\\TVGoods.dat", "evil"},
        {"Data\\shanghai\\hisday\\600000.day", "evil"},
        {"Data\\shanghai\\info", "the folder itself"},
        {"Data\\shanghai\\info\\link.txt", victim, true},
        {"Data\\shanghai\\info\\sub\\victim.txt", "evil"},
    };
    const std::string parent = std::filesystem::path(dir.path()).parent_path().string();
    struct Case
    {
        UINT check;
        const char* serverPath;  // empty: the simulator's own crafted archive
        std::vector<ZipEntry> good;
        std::vector<std::string> expected;  // files that appear, relative to the application folder
    };
    const std::vector<Case> cases = {
        {CAfterHoursDownloadDlg::IDC_SH_INFO, "/SHBase/20240103.zip",
         {{"Data\\shanghai\\info\\600000.txt", "sh info"}, {"data/SHANGHAI/Info/sub2/600001.txt", "sh info 2"}},
         {"Data/shanghai/info/600000.txt", "Data/shanghai/info/sub2/600001.txt"}},
        {CAfterHoursDownloadDlg::IDC_NEWS, "/News/20240103.zip",
         {{"data\\news\\01030002.txt", "N 盘后 a b c 100 d e 收评-正文\r\n正文。\r\n"},
          {"Data\\shanghai\\info\\600002.txt", "info through the news"}},
         {"Data/news/01030002.txt"}},
        {CAfterHoursDownloadDlg::IDC_SZ_INFO, "", {}, {"Data/shenzhen/info/000001.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        std::vector<ZipEntry> entries = hostile;
        entries.insert(entries.end(), c.good.begin(), c.good.end());
        std::vector<std::string> args;
        int nRefused = static_cast<int>(entries.size() - c.expected.size());
        if (*c.serverPath) {
            MakeZipEntries(serverDir.path() + c.serverPath, entries);
        } else {
            args = {"--http-fault", "archive", "--http-fault-match", "SZBase"};
            nRefused = 9;
        }
        ASSERT_TRUE(StartSim(args));
        ASSERT_TRUE(FileExists("TVORK.ini") && FileExists("Group\\TVGoods.dat"));
        auto before = FolderSnapshot(dir.path());
        boxes.Clear();
        RunAfterHours({c.check});
        ASSERT_TRUE(WaitTasksGone());
        nettest::PumpFor(50);
        auto after = FolderSnapshot(dir.path());
        for (const std::string& rel : c.expected) {
            EXPECT_EQ(after.count(rel), 1u) << rel;
            after.erase(rel);
            before.erase(rel);
        }
        EXPECT_EQ(after, before);
        EXPECT_TRUE(boxes.Shown(RefusedEntriesText(nRefused))) << nRefused;
        EXPECT_EQ(testsupport::ReadFileBytes(victim), "keep me");
        for (const char* psz : {"/dl-crafted.txt", "/marketsim-crafted.txt"})
            EXPECT_FALSE(std::filesystem::exists(parent + psz)) << psz;
        EXPECT_FALSE(std::filesystem::exists("/tmp/marketsim-crafted.txt"));
        for (const std::string& rel : c.expected) std::filesystem::remove(dir.path() + "/" + rel);
        sim.Stop();
    }
}

// Entries named from the application folder, taken below the Shanghai
// information folder, as the install takes them.
class CInfoEntries : public CArchiveEntryHandler
{
public:
    CString TargetOf(const CString& strEntryName) override
    {
        return ConfinedPath(GetAppFolder(), "Data\\shanghai\\info\\", strEntryName);
    }
    int OnFirstBlock(const CString&, const BYTE*, int) override { return 0; }
};

// Every entry unpacks within its bound and the archive within its own: an
// entry past either is refused and counted, leaves no file or part file,
// and later entries that fit are still written. A stop ends the unpacking
// with nothing half-written.
TEST_F(DownloadTasks, ArchivesUnpackWithinTheirBounds)
{
    const std::string kb100(100 << 10, 'a'), kb200(200 << 10, 'b');
    const std::string folder = "Data\\shanghai\\info\\";
    MakeZip(AppFile("a.zip"), {{folder + "1.txt", kb100},
                               {folder + "2.txt", kb200},
                               {folder + "3.txt", kb100},
                               {folder + "4.txt", kb100},
                               {folder + "5.txt", "small"}});
    CUnpackLimits limits;
    limits.nMaxEntry = 150 << 10;
    limits.nMaxTotal = 250 << 10;
    CInfoEntries entries;
    const CUnpackResult result = UnpackArchive(GetAppFolder() + "a.zip", entries, limits);
    EXPECT_EQ(result.nWritten, 3);
    EXPECT_EQ(result.nTooLarge, 2) << "2.txt past its own bound, 4.txt past the archive's";
    EXPECT_EQ(result.nRefused, 0);
    std::map<std::string, size_t> sizes;
    for (const auto& [rel, bytes] : FolderSnapshot(AppFile("Data\\shanghai\\info"))) sizes[rel] = bytes.size();
    EXPECT_EQ(sizes, (std::map<std::string, size_t>{{"1.txt", kb100.size()}, {"3.txt", kb100.size()}, {"5.txt", 5}}));
    EXPECT_EQ(UnpackNotes(result), std::vector<CString>{OversizedEntriesText(2)});
    // The program's own bounds: a text entry within 16 MB, the archive
    // within 256 MB.
    EXPECT_EQ(CUnpackLimits().nMaxEntry, 16LL << 20);
    EXPECT_EQ(CUnpackLimits().nMaxTotal, 256LL << 20);

    // Stopped at its first block: nothing new is written, no part file stays.
    std::filesystem::remove_all(AppFile("Data\\shanghai\\info"));
    CUnpackLimits stop;
    stop.isStopped = [] { return TRUE; };
    EXPECT_EQ(UnpackArchive(GetAppFolder() + "a.zip", entries, stop).nWritten, 0);
    EXPECT_TRUE(!std::filesystem::exists(AppFile("Data\\shanghai\\info")) ||
                FolderSnapshot(AppFile("Data\\shanghai\\info")).empty());
}

// Where each entry's local header starts in an archive's bytes.
std::vector<size_t> LocalHeaders(const std::string& zip)
{
    std::vector<size_t> at;
    for (size_t p = zip.find("PK\x03\x04"); p != std::string::npos; p = zip.find("PK\x03\x04", p + 4)) at.push_back(p);
    return at;
}

// Five entries of the Shanghai information folder, three of them damaged:
// a stored entry whose checksum fails, one whose local header is broken (it
// cannot be opened) and one whose deflated data is bad.
std::string DamagedArchive(const std::string& path)
{
    const std::string folder = "Data\\shanghai\\info\\";
    std::string zip = MakeZipEntries(path, {{folder + "1.txt", "first"},
                                            {folder + "2.txt", std::string(3000, 's'), false, 0},
                                            {folder + "3.txt", "third"},
                                            {folder + "4.txt", std::string(3000, 'd')},
                                            {folder + "5.txt", "fifth"}});
    const std::vector<size_t> headers = LocalHeaders(zip);
    if (headers.size() != 5) return std::string();
    auto dataOf = [&zip](size_t header) {
        const auto u16 = [&zip](size_t at) { return size_t(uint8_t(zip[at])) | size_t(uint8_t(zip[at + 1])) << 8; };
        return header + 30 + u16(header + 26) + u16(header + 28);
    };
    zip[dataOf(headers[1]) + 1500] ^= 0x20;
    zip[headers[2] + 3] = 5;
    zip[dataOf(headers[3])] = static_cast<char>(0xFF);
    testsupport::WriteFileBytes(path, zip);
    return zip;
}

// An entry that cannot be read whole leaves the file it was to replace as it
// was, is counted and told; the entries after it are still written. An
// archive that cannot be opened at all is told too.
TEST_F(DownloadTasks, DamagedEntriesAreSkippedCountedAndTold)
{
    ASSERT_FALSE(DamagedArchive(AppFile("a.zip")).empty());
    testsupport::WriteFileBytes(AppFile("Data\\shanghai\\info\\2.txt"), "old 2");
    CInfoEntries entries;
    const CUnpackResult result = UnpackArchive(GetAppFolder() + "a.zip", entries);
    EXPECT_EQ(result.nWritten, 2);
    EXPECT_EQ(result.nDamaged, 3);
    EXPECT_EQ(result.nRefused + result.nTooLarge + result.nBadArchives, 0);
    EXPECT_EQ(FolderSnapshot(AppFile("Data\\shanghai\\info")),
              (std::map<std::string, std::string>{{"1.txt", "first"}, {"2.txt", "old 2"}, {"5.txt", "fifth"}}));
    EXPECT_EQ(UnpackNotes(result), std::vector<CString>{DamagedEntriesText(3)});

    testsupport::WriteFileBytes(AppFile("b.zip"), RandomBytes(5000, 7));
    const CUnpackResult bad = UnpackArchive(GetAppFolder() + "b.zip", entries);
    EXPECT_EQ(bad.nWritten, -1);
    EXPECT_EQ(UnpackNotes(bad), std::vector<CString>{DamagedArchivesText(1)});

    // Installed from a download: the dialog says so once the files are in.
    std::filesystem::remove_all(AppFile("Data\\shanghai\\info"));
    ASSERT_FALSE(DamagedArchive(serverDir.path() + "/SHBase/20240103.zip").empty());
    ASSERT_TRUE(StartSim());
    RunAfterHours({CAfterHoursDownloadDlg::IDC_SH_INFO});
    ASSERT_TRUE(WaitTasksGone());
    nettest::PumpFor(50);
    EXPECT_EQ(FolderSnapshot(AppFile("Data\\shanghai\\info")),
              (std::map<std::string, std::string>{{"1.txt", "first"}, {"5.txt", "fifth"}}));
    EXPECT_TRUE(boxes.Shown(DamagedEntriesText(3))) << boxes.Count();
}

// A kill -9 while an archive unpacks (the install has moved the archive
// aside, an entry is half-written) leaves files that the next start's sweep
// removes: afterwards the folder holds the entries written whole and the
// files that were there, nothing else.
TEST_F(DownloadTasks, AnUnpackKilledMidwayLeavesNothingPastTheNextStart)
{
    const std::string folder = "Data\\shanghai\\info\\";
    testsupport::WriteFileBytes(AppFile(folder + "2.txt"), "old 2");
    testsupport::WriteFileBytes(AppFile(folder + "notes.part"), "a file of the user's");
    MakeZip(AppFile(folder + "20240103.zip"),
            {{folder + "1.txt", "first"}, {folder + "2.txt", std::string(10000, 'b')}, {folder + "3.txt", "third"}});
    // Killed once the second entry's first block is read.
    class CKilledAtTheSecond : public CInfoEntries
    {
    public:
        int OnFirstBlock(const CString& strName, const BYTE*, int) override
        {
            if (EntryFileName(strName) == "2.txt") raise(SIGKILL);
            return 0;
        }
    };
    EXPECT_EXIT(
        {
            CString strArchive;
            if (!MoveToTempBeside(GetAppFolder() + folder.c_str() + "20240103.zip", strArchive)) std::_Exit(1);
            CKilledAtTheSecond entries;
            UnpackArchive(strArchive, entries);
            std::_Exit(2);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(FolderSnapshot(AppFile(folder)).size(), 5u) << "the archive and the half-written entry are there";
    EXPECT_EQ(RemoveStaleSaveFiles(GetAppFolder(), 6), 2);
    EXPECT_EQ(FolderSnapshot(AppFile(folder)), (std::map<std::string, std::string>{{"1.txt", "first"},
                                                                                  {"2.txt", "old 2"},
                                                                                  {"notes.part", "a file of the user's"}}));
}

// A kill -9 while an archive's bytes come in (the server stalls half way)
// leaves its part file under a name of the dead run, which the next start's
// sweep removes; a file of the user's named ".part" stays.
TEST_F(DownloadTasks, ADownloadKilledMidwayLeavesNothingPastTheNextStart)
{
#if defined(__SANITIZE_THREAD__)
    // The child starts the transfer's thread after a fork from a process with
    // threads, which the thread build refuses; the other builds run it.
    GTEST_SKIP() << "a thread started in a forked child";
#endif
    const std::string folder = "Data\\shanghai\\info\\";
    testsupport::WriteFileBytes(AppFile(folder + "notes.part"), "a file of the user's");
    testsupport::WriteFileBytes(AppFile(folder + "20240103.zip.part"), "the user's too");
    const std::string archive = RandomBytes(200000, 5);
    Serve("/SHBase/20240103.zip", archive);
    ASSERT_TRUE(StartSim({"--http-fault", "stall", "--http-fault-match", "20240103.zip"}));
    const int nPort = httpPort;
    EXPECT_EXIT(
        {
            auto pTask = std::make_shared<CHttpDownloadTask>();
            pTask->m_nKind = TASK_SH_INFO;
            pTask->SetName("20240103.zip");
            CString strUrl;
            strUrl.Format("127.0.0.1:%d/SHBase/20240103.zip", nPort);
            pTask->SetUrl(strUrl);
            pTask->SetLocalPath(GetAppFolder() + folder.c_str() + "20240103.zip");
            pTask->m_nRun = 1;
            pTask->m_bThread = 1;
            std::thread transfer(FileTaskThreadProc, pTask, 1);
            // Killed once the first bytes are on the disk.
            for (int i = 0; i < 30000 && pTask->m_nOffset.load() == 0; ++i) usleep(1000);
            if (pTask->m_nOffset.load() > 0) raise(SIGKILL);
            std::_Exit(1);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const auto left = FolderSnapshot(AppFile(folder));
    ASSERT_EQ(left.size(), 3u) << "the part file is there";
    for (const auto& [name, bytes] : left) {
        if (name != "notes.part" && name != "20240103.zip.part") {
            EXPECT_EQ(bytes, archive.substr(0, bytes.size())) << name;
        }
    }
    EXPECT_EQ(RemoveStaleSaveFiles(GetAppFolder(), 6), 1);
    EXPECT_EQ(FolderSnapshot(AppFile(folder)), (std::map<std::string, std::string>{{"notes.part", "a file of the user's"},
                                                                                  {"20240103.zip.part", "the user's too"}}));
}

// An archive of about 1 MB whose one entry inflates to 1 GiB: the entry is
// refused, the file there stays as it was, no part file or archive is left,
// and the dialog's message counts it.
TEST_F(DownloadTasks, AnArchiveThatInflatesToAGibibyteIsRefusedAndCounted)
{
    const std::string info = AppFile("Data\\shanghai\\info\\600000.txt");
    testsupport::WriteFileBytes(info, "old info");
    ASSERT_TRUE(StartSim({"--http-fault", "bomb", "--http-fault-match", "SHBase"}));
    // What the server gives is such an archive.
    const std::string bomb = Fetch("/SHBase/20240103.zip");
    EXPECT_LT(bomb.size(), 1100000u);
    testsupport::WriteFileBytes(serverDir.path() + "/bomb.zip", bomb);
    {
        CUnzipFile zip((serverDir.path() + "/bomb.zip").c_str());
        ASSERT_TRUE(zip.GoToFirstFile());
        unz_file_info entry = {};
        ASSERT_TRUE(zip.GetCurrentFileInfo(&entry));
        EXPECT_EQ(entry.uncompressed_size, 1ull << 30);
    }
    RunAfterHours({CAfterHoursDownloadDlg::IDC_SH_INFO});
    ASSERT_TRUE(WaitTasksGone(60000));
    nettest::PumpFor(50);
    // Sizes first: a file the entry wrote would be a gibibyte.
    std::map<std::string, uintmax_t> sizes;
    for (const auto& e : std::filesystem::directory_iterator(AppFile("Data\\shanghai\\info")))
        sizes[e.path().filename().string()] = e.file_size();
    ASSERT_EQ(sizes, (std::map<std::string, uintmax_t>{{"600000.txt", 8}})) << "no part file, no archive";
    EXPECT_EQ(testsupport::ReadFileBytes(info), "old info");
    EXPECT_TRUE(boxes.Shown(OversizedEntriesText(1))) << boxes.Count();
    EXPECT_EQ(dlg->m_stMessage.GetWindowText(), OversizedEntriesText(1));
}

// The archives unpack on a worker: the window's timers go on while the
// install is under way (held here at the news list's lock, which the first
// headline takes), and the install ends once the worker is done.
TEST_F(DownloadTasks, TheWindowStaysLiveWhileAnArchiveUnpacks)
{
    ASSERT_TRUE(StartSim());
    int nTicksInstalling = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] {
        if (dlg->IsInstalling()) ++nTicksInstalling;
    });
    clock.start(10);
    RunAfterHours({CAfterHoursDownloadDlg::IDC_NEWS});
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetTaskCount() == 1 && dlg->GetTask(0)->m_nState.load() == TASK_DONE; }));
    CSingleLock hold(&GetDataTables().m_dataLock, TRUE);
    ASSERT_TRUE(PumpUntil([&] { return nTicksInstalling >= 3; }, 20000));
    EXPECT_EQ(dlg->GetTaskCount(), 1) << "the install has not ended";
    EXPECT_TRUE(news.m_records.empty());
    // Meanwhile the archive and the entry being written carry names of this
    // run, which a start after a kill sweeps away; the archive is nowhere
    // under a name of its own.
    const std::string self = "." + std::to_string(getpid()) + ".";
    auto temporaries = [&] {
        int nTemporaries = 0;
        for (const auto& [rel, bytes] : FolderSnapshot(AppFile("data\\news"))) {
            const bool bTemporary = rel.find(self) != std::string::npos && rel.size() > 4 &&
                                    rel.compare(rel.size() - 4, 4, ".tmp") == 0;
            if (!bTemporary && rel.find(".zip") != std::string::npos) return -1;
            nTemporaries += bTemporary ? 1 : 0;
        }
        return nTemporaries;
    };
    EXPECT_TRUE(PumpUntil([&] { return temporaries() == 2; })) << "the archive and the first entry: " << temporaries();
    hold.Unlock();
    ASSERT_TRUE(WaitTasksGone());
    EXPECT_FALSE(dlg->IsInstalling());
    EXPECT_EQ(news.m_records.size(), 5u);
    // A cancel while an install runs stops it: the archive and any part
    // file go, and its end changes nothing.
    RunAfterHours({CAfterHoursDownloadDlg::IDC_NEWS});
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetTaskCount() == 1 && dlg->GetTask(0)->m_nState.load() == TASK_DONE; }));
    hold.Lock();
    ASSERT_TRUE(PumpUntil([&] { return dlg->IsInstalling(); }, 20000));
    boxes.Clear();
    dlg->CancelAll();
    EXPECT_FALSE(dlg->IsInstalling());
    EXPECT_EQ(dlg->GetTaskCount(), 0);
    EXPECT_TRUE(boxes.Shown(CancelledInstallText())) << "the user learns the data is not whole";
    hold.Unlock();
    ASSERT_TRUE(PumpUntil([&] {
        const auto files = FolderSnapshot(AppFile("data\\news"));
        return std::none_of(files.begin(), files.end(), [](const auto& f) { return f.first.find(".zip") != std::string::npos; });
    }));
    nettest::PumpFor(100);
    for (const auto& [rel, bytes] : FolderSnapshot(AppFile("data\\news"))) {
        EXPECT_EQ(rel.find(".part"), std::string::npos) << rel;
        EXPECT_EQ(rel.find(".tmp"), std::string::npos) << rel;
    }
    // A cancel with no install under way says nothing of one.
    boxes.Clear();
    dlg->CancelAll();
    EXPECT_FALSE(boxes.Shown(CancelledInstallText()));
}

// The sector list is named with its kind when it cannot be fetched.
TEST_F(DownloadTasks, AFailedSectorListIsNamedWithItsKind)
{
    ASSERT_TRUE(StartSim({"--http-fault", "cut", "--http-fault-match", "INDEX.update"}));
    RunAfterHours({CAfterHoursDownloadDlg::IDC_SECTORS});
    ASSERT_TRUE(WaitTasksGone(90000));
    EXPECT_TRUE(boxes.Shown("以下文件未能下载：\nINDEX (板块列表)")) << testsupport::U8(dlg->m_stMessage.GetWindowText());
}

TEST(DownloadTaskTexts, EveryKindAUserDownloadsIsNamed)
{
    for (int nKind : {TASK_SH_DAY, TASK_SZ_DAY, TASK_SH_INFO, TASK_SZ_INFO, TASK_NEWS, TASK_SECTOR_LIST, TASK_UPDATE})
        EXPECT_STRNE(CHttpDownloadTask::KindLabel(nKind), "") << nKind;
}

// A download the server cuts, retried and then cancelled, or resumed and
// cut again, leaves the user's file as it was and no part file behind.
TEST_F(DownloadTasks, ACutOrCancelledDownloadLeavesTheOldFile)
{
    const std::string old = RandomBytes(14000, 5);
    Serve("/SHDay/600000.day", old + RandomBytes(30016, 6));
    ASSERT_TRUE(StartSim({"--http-fault", "cut", "--http-fault-match", "600000.day"}));
    for (LONGLONG nOffset : {LONGLONG{0}, LONGLONG{14000}}) {
        SCOPED_TRACE(nOffset);
        testsupport::WriteFileBytes(AppFile("Data\\shanghai\\hisday\\600000.day"), old);
        AddTask(TASK_SH_DAY, "600000.day", "/SHDay/600000.day", "Data\\shanghai\\hisday\\600000.day", nOffset);
        dlg->StartFileTasks(FALSE);
        // Cut twice: the retry resumes from what the first run wrote. The
        // failures are counted as the timer retries, so no short state is
        // missed between two looks.
        ASSERT_TRUE(PumpUntil([&] {
            return dlg->GetTaskCount() == 1 && dlg->GetTask(0)->m_nFailures >= 1 &&
                   dlg->GetTask(0)->m_nState.load() == TASK_ERROR;
        }, 20000));
        EXPECT_TRUE(testsupport::ReadFileBytes(AppFile("Data\\shanghai\\hisday\\600000.day")) == old);
        dlg->CancelAll();
        EXPECT_EQ(dlg->GetTaskCount(), 0);
        EXPECT_TRUE(testsupport::ReadFileBytes(AppFile("Data\\shanghai\\hisday\\600000.day")) == old);
        EXPECT_FALSE(PathExists("Data\\shanghai\\hisday\\600000.day.part"));
    }
}

// A link planted at a download's target is replaced by the file, never
// written through: day files, update files and archives alike.
TEST_F(DownloadTasks, APlantedLinkAtTheTargetIsReplacedNotFollowed)
{
    const std::string victim = serverDir.path() + "/victim.bin";
    const std::string victimBytes = RandomBytes(3000, 8);
    const std::string served = RandomBytes(5040, 9);
    Serve("/SHDay/600000.day", served);
    Serve("/files/notes.txt", served);
    ASSERT_TRUE(StartSim());
    struct Case
    {
        int kind;
        const char* url;
        const char* local;
        LONGLONG offset;  // the caller's resume point: the victim's length
    };
    for (const Case& c : {Case{TASK_SH_DAY, "/SHDay/600000.day", "Data\\shanghai\\hisday\\600000.day", 3000},
                          Case{TASK_SECTOR_LIST, "/files/notes.txt", "BKINDEX.ini", 0},
                          Case{TASK_UPDATE, "/files/notes.txt", "Update\\notes.txt", 0}}) {
        SCOPED_TRACE(c.local);
        testsupport::WriteFileBytes(victim, victimBytes);
        MakeSureDirectoryPathExists(c.local);
        std::filesystem::create_symlink(victim, AppFile(c.local));
        AddTask(c.kind, "x", c.url, c.local, c.offset);
        AddTask(TASK_SH_DAY, "y", "/SHDay/600000.day", "Data\\y.day");
        dlg->StartFileTasks(FALSE);
        ASSERT_TRUE(WaitTasksGone());
        EXPECT_TRUE(testsupport::ReadFileBytes(victim) == victimBytes);
        EXPECT_FALSE(std::filesystem::is_symlink(AppFile(c.local)));
        EXPECT_TRUE(testsupport::ReadFileBytes(AppFile(c.local)) == served);
        std::filesystem::remove(AppFile(c.local));
    }
}

// A file the server fails on every try is given up after the retries: the
// list ends, the other files are installed, the message names the file, and
// the day's history does not count as fetched.
TEST_F(DownloadTasks, AFileFailingOnEveryTryIsNamedAndTheListEnds)
{
    ASSERT_TRUE(StartSim({"--http-fault", "500", "--http-fault-match", "600004.day"}));
    GetAppSession().m_nDownLoadDate = 19990101;
    for (const char* pszCode : {"600000", "600004", "600006"})
        AddTask(TASK_SH_DAY, std::string(pszCode) + ".day", std::string("/SHDay/") + pszCode + ".day",
                std::string("Data\\t\\") + pszCode + ".day");
    dlg->RecordDayFilesOnInstall(kTradeDate);
    dlg->StartFileTasks(FALSE);
    ASSERT_TRUE(WaitTasksGone(90000)) << testsupport::U8(dlg->m_stMessage.GetWindowText());
    const CString strNamed = "以下文件未能下载：\n600004.day (上海日线)";
    EXPECT_TRUE(boxes.Shown(strNamed)) << boxes.Count();
    EXPECT_EQ(dlg->m_stMessage.GetWindowText(), strNamed);
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(GetFileSize("Data\\t\\600000.day"), 250 * 56);
    EXPECT_EQ(GetFileSize("Data\\t\\600006.day"), 250 * 56);
    EXPECT_FALSE(PathExists("Data\\t\\600004.day"));
    EXPECT_FALSE(PathExists("Data\\t\\600004.day.part"));
    EXPECT_EQ(GetAppSession().m_nDownLoadDate, 19990101);
    EXPECT_EQ(GetPrivateProfileInt("System", "DownLoadDate", 0, "TVORK.ini"), 0u);
}

TEST(DownloadTaskTexts, FailedFilesAreNamedUpToTen)
{
    std::vector<CString> names;
    for (int i = 0; i < 12; ++i) names.push_back(CString(std::to_string(600000 + i).c_str()) + ".day (上海日线)");
    const CString strText = FailedFilesText(names);
    EXPECT_EQ(strText.Left(strText.Find('\n')), "以下文件未能下载：");
    EXPECT_NE(strText.Find("600009.day"), -1);
    EXPECT_EQ(strText.Find("600010.day"), -1);
    EXPECT_EQ(strText.Right(strText.GetLength() - strText.ReverseFind('\n') - 1), "等 12 个文件");
}

// Every download has a bound that fits its kind; a day file is whole
// records, no more than the history kept. A reply past it is refused before
// it is read, the file held stays, and the file is named at the end.
TEST_F(DownloadTasks, ADayFileBeyondItsBoundIsRefusedAndTheOldOneKept)
{
    const std::string old = RandomBytes(10 * 56, 3);
    const size_t nKept = static_cast<size_t>(BAR_FILE_MAX_RECORDS) * 56;
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        std::string served;  // empty: the simulator's own answer
    };
    const Case cases[] = {
        {"200 MB of zeros", {"--http-fault", "huge", "--http-fault-match", "600000.day"}, ""},
        {"not whole records", {}, RandomBytes(57 * 56 + 1, 4)},
        {"more records than kept", {}, std::string(nKept + 56, '\1')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.served.empty()) Serve("/SHDay/600000.day", c.served);
        ASSERT_TRUE(StartSim(c.args));
        boxes.Clear();
        testsupport::WriteFileBytes(AppFile("Data\\shanghai\\hisday\\600000.day"), old);
        AddTask(TASK_SH_DAY, "600000.day", "/SHDay/600000.day", "Data\\shanghai\\hisday\\600000.day");
        dlg->StartFileTasks(FALSE);
        ASSERT_TRUE(WaitTasksGone(30000));
        EXPECT_TRUE(testsupport::ReadFileBytes(AppFile("Data\\shanghai\\hisday\\600000.day")) == old);
        EXPECT_FALSE(PathExists("Data\\shanghai\\hisday\\600000.day.part"));
        EXPECT_TRUE(boxes.Shown("以下文件未能下载：\n600000.day (上海日线)")) << boxes.Count();
        sim.Stop();
    }
    // The bound itself is taken.
    Serve("/SHDay/600000.day", std::string(nKept, '\2'));
    ASSERT_TRUE(StartSim());
    AddTask(TASK_SH_DAY, "600000.day", "/SHDay/600000.day", "Data\\shanghai\\hisday\\600000.day");
    dlg->StartFileTasks(FALSE);
    ASSERT_TRUE(WaitTasksGone(30000));
    EXPECT_EQ(GetFileSize("Data\\shanghai\\hisday\\600000.day"), static_cast<LONGLONG>(nKept));
}

TEST(DownloadTaskBounds, EachKindHasItsBound)
{
    struct Case
    {
        int kind;
        const char* name;
        LONGLONG length;
        BOOL accepted;
    };
    const LONGLONG nDay = static_cast<LONGLONG>(BAR_FILE_MAX_RECORDS) * 56;
    const Case cases[] = {
        {TASK_SH_DAY, "600000.day", 0, TRUE},
        {TASK_SZ_DAY, "000001.day", nDay, TRUE},
        {TASK_SZ_DAY, "000001.day", nDay + 56, FALSE},
        {TASK_SH_DAY, "600000.day", 56 * 3 + 1, FALSE},
        {TASK_SH_INFO, "20240103.zip", 64LL << 20, TRUE},
        {TASK_NEWS, "20240103.zip", (64LL << 20) + 1, FALSE},
        {TASK_SECTOR_LIST, "INDEX", (1 << 20) + 1, FALSE},
        {TASK_UPDATE, "INDEX", (1 << 20) + 1, FALSE},
        {TASK_UPDATE, "setup.bin", 200LL << 20, TRUE},
        {TASK_UPDATE, "setup.bin", (256LL << 20) + 1, FALSE},
    };
    for (const Case& c : cases) {
        CHttpDownloadTask task;
        task.m_nKind = c.kind;
        ASSERT_TRUE(task.SetName(c.name));
        EXPECT_EQ(task.AcceptsLength(c.length), c.accepted) << c.kind << " " << c.name << " " << c.length;
    }
}

// The update list places and deletes files only through real folders below
// the update folder: an entry through a link is skipped and counted, and a
// link that comes between the reading of the list and the writing of the
// file stops the file.
TEST_F(DownloadTasks, UpdateListPlacesAndDeletesNothingThroughALink)
{
    const std::string elsewhere = serverDir.path() + "/elsewhere";
    testsupport::WriteFileBytes(elsewhere + "/victim.txt", "keep me");
    std::filesystem::create_directories(AppFile("Update"));
    std::filesystem::create_directory_symlink(elsewhere, AppFile("Update") + "/lnk");
    Serve("/version/INDEX.update", "[system]\r\nFileCount=4\r\n"
                                   "[File1]\r\nSrc=a.txt\r\nTarget=Update\\lnk\\victim.txt\r\nExec=20\r\n"
                                   "[File2]\r\nSrc=a.txt\r\nTarget=Update\\lnk\\new.txt\r\nExec=0\r\n"
                                   "[File3]\r\nSrc=a.txt\r\nTarget=update/LNK/sub/new.txt\r\nExec=0\r\n"
                                   "[File4]\r\nSrc=a.txt\r\nTarget=Update\\good.txt\r\nExec=0\r\n");
    Serve("/version/a.txt", "data");
    ASSERT_TRUE(StartSim());
    view->m_data.QueueUpdateList();
    ASSERT_TRUE(PumpUntil([&] { return FileExists("Update\\good.txt") && dlg->GetTaskCount() == 0; }, 20000));
    nettest::PumpFor(50);
    EXPECT_EQ(testsupport::ReadFileBytes(elsewhere + "/victim.txt"), "keep me");
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/new.txt"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/sub"));
    EXPECT_EQ(testsupport::ReadFileBytes(AppFile("Update\\good.txt")), "data");
    EXPECT_TRUE(boxes.Shown("更新列表中有 3 个文件不在Update目录内，已跳过。")) << boxes.Count();

    // A link planted after the list was read: the transfer writes nothing
    // through it and gives the file up.
    boxes.Clear();
    const CString strTrusted = GetAppFolder() + "Update\\";
    ASSERT_TRUE(dlg->AddFileTask(TASK_UPDATE, "a.txt", ("127.0.0.1:" + std::to_string(httpPort) + "/version/a.txt").c_str(),
                                 strTrusted + "later\\a.txt", 0, strTrusted.GetLength()));
    std::filesystem::create_directory_symlink(elsewhere, AppFile("Update") + "/later");
    dlg->StartFileTasks(FALSE);
    ASSERT_TRUE(WaitTasksGone());
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/a.txt"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/a.txt.part"));
    EXPECT_TRUE(boxes.Shown("以下文件未能下载：\na.txt (新版本)")) << boxes.Count();
}

// A task keeps its texts in fields of 260 bytes: one that does not fit is
// refused and counted, never cut into another name. In an application
// folder deep enough, ordinary entries of the update list are refused so,
// and the user is told.
TEST_F(DownloadTasks, APathTooLongForItsFieldIsRefusedNotCut)
{
    const CString strBase = GetAppFolder();
    struct Case
    {
        size_t name, url, path;
        BOOL added;
    };
    for (const Case& c : {Case{259, 20, 20, TRUE}, Case{260, 20, 20, FALSE}, Case{8, 259, 20, TRUE},
                          Case{8, 260, 20, FALSE}, Case{8, 20, 254, TRUE}, Case{8, 20, 255, FALSE}}) {
        const CString strPath = CString(std::string(c.path - 4, 'p').c_str()) + ".day";
        EXPECT_EQ(dlg->AddFileTask(TASK_SH_DAY, std::string(c.name, 'n').c_str(), std::string(c.url, 'u').c_str(),
                                   strPath, 0),
                  c.added)
            << c.name << " " << c.url << " " << c.path;
    }
    EXPECT_EQ(dlg->GetTaskCount(), 3);
    EXPECT_EQ(dlg->m_nRefusedTasks, 3);
    for (int i = 0; i < dlg->GetTaskCount(); ++i)
        EXPECT_EQ(std::string(dlg->GetTask(i)->m_szLocalPath).substr(std::strlen(dlg->GetTask(i)->m_szLocalPath) - 4),
                  ".day");
    dlg->CancelAll();

    // An application folder of 242 bytes: the list itself fits, its files
    // under Update\ do not.
    std::string deep = dir.path() + "/deep";
    while (deep.size() + 1 < 242) deep += "x";
    std::filesystem::create_directories(deep);
    // The simulator and the stock list in the usual folder; the settings
    // (the server's port) in the deep one too.
    ASSERT_TRUE(StartSim());
    std::filesystem::copy_file(dir.path() + "/TVORK.ini", deep + "/TVORK.ini");
    auto outsideDeep = [&] {
        auto files = FolderSnapshot(dir.path());
        std::erase_if(files, [](const auto& f) { return f.first.rfind("deep", 0) == 0; });
        return files;
    };
    const auto before = outsideDeep();
    SetAppFolder(deep.c_str());
    ASSERT_EQ(GetAppFolder().GetLength(), 242);
    boxes.Clear();
    view->m_data.QueueUpdateList();
    const bool bEnded = PumpUntil([&] { return boxes.Count() > 0 && dlg->GetTaskCount() == 0; }, 20000);
    SetAppFolder(strBase);
    ASSERT_TRUE(bEnded);
    EXPECT_TRUE(boxes.Shown("有 2 个文件的路径过长，未下载。")) << testsupport::U8(boxes.Texts()[0]);
    std::vector<std::string> inDeep;
    for (const auto& [rel, bytes] : FolderSnapshot(deep)) inDeep.push_back(rel);
    EXPECT_EQ(inDeep, (std::vector<std::string>{"INDEX.ini", "TVORK.ini"})) << "nothing under a cut name";
    EXPECT_EQ(outsideDeep(), before);
}

// A file of the update list whose path does not fit a task's field makes no
// row and leaves the list: the list's files are those fetched, and the
// refused one is counted to be told.
TEST_F(DownloadTasks, AnUpdateFileRefusedForItsPathLeavesTheList)
{
    const std::string longTarget = "Update\\" + std::string(120, 'a') + "\\" + std::string(120, 'b') + "\\c.txt";
    testsupport::WriteFileBytes(AppFile("INDEX.ini"), "[system]\r\nFileCount=2\r\n"
                                                      "[File1]\r\nSrc=c.txt\r\nTarget=" + longTarget + "\r\n"
                                                      "[File2]\r\nSrc=d.txt\r\nTarget=Update\\d.txt\r\n");
    ASSERT_EQ(ReadUpdateList(GetAppFolder() + "INDEX.ini").size(), 2u);
    dlg->RunUpdatePass();
    ASSERT_EQ(dlg->GetTaskCount(), 1);
    ASSERT_EQ(dlg->m_updateFiles.size(), 1u);
    EXPECT_EQ(dlg->m_updateFiles[0].m_strTarget, "Update\\d.txt");
    EXPECT_EQ(dlg->m_nRefusedTasks, 1);
    dlg->CancelAll();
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
