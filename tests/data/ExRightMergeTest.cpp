// The ex-rights table made of the server's events and what the user did in
// 除权管理, through the calls the dialog, the download and a start make: in
// every order of visits (新增, 修改 of the figures or the date, 删除),
// downloads and restarts the table, and the files a start reads, hold what
// the user left and each server event the user did not touch once.
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AppFolderFixture.h"
#include "ExRightUserModel.h"
#include "SaveKill.h"
#include "TestSupport.h"
#include "StockTestSupport.h"
#include "data/DataTables.h"
#include "data/ExRight.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

using testsupport::DividendEvent;

namespace {

constexpr int S = 600000;  // the stock the user works on
constexpr int T = 600036;  // a stock the user never touches
constexpr int D1 = 20231201, D2 = 20231205, D3 = 20240102;
constexpr int kUntouchedDate = 20231130;

// One stock's records as date -> dividend.
using Rows = std::map<int, int>;

Rows RowsOf(const CExRightArray& records, int nCode)
{
    Rows rows;
    for (int i = 0; i < records.GetSize(); ++i)
        if (records.ElementAt(i)->m_nCode == nCode) rows[records.ElementAt(i)->m_nDate] = records.ElementAt(i)->m_nDividend;
    return rows;
}

Rows TableRows(int nCode)
{
    CExRightArray records;
    GetDataTables().GetStockExRights(records, nCode);
    return RowsOf(records, nCode);
}

// What the user's work on S says the table holds.
using Model = ExRightUserModel<int, int>;

// A step of the user's day: a visit's edit of S's rows as the dialog shows
// them (the dialog refuses what its rows do not allow), a download of the
// server's events, or a restart.
struct Step
{
    const char* pszName;
    std::function<void(Rows&)> edit;  // a visit
    Rows download;                    // with bDownload
    bool bDownload = false;
    bool bRestart = false;
};

Step Visit(const char* pszName, std::function<void(Rows&)> edit)
{
    return {pszName, std::move(edit), {}, false, false};
}
Step Download(const char* pszName, Rows events)
{
    return {pszName, nullptr, std::move(events), true, false};
}

std::function<void(Rows&)> Add(int nDate, int nValue)
{
    return [=](Rows& rows) { rows.emplace(nDate, nValue); };
}
std::function<void(Rows&)> Change(int nDate, int nValue)
{
    return [=](Rows& rows) {
        if (rows.count(nDate)) rows[nDate] = nValue;
    };
}
std::function<void(Rows&)> Move(int nFrom, int nTo)
{
    return [=](Rows& rows) {
        if (!rows.count(nFrom) || rows.count(nTo)) return;
        rows[nTo] = rows[nFrom];
        rows.erase(nFrom);
    };
}
std::function<void(Rows&)> Delete(int nDate)
{
    return [=](Rows& rows) { rows.erase(nDate); };
}

const Step kAddD3 = Visit("新增 2024-01-02 红利 8", Add(D3, 800));
const Step kChangeD3 = Visit("修改 2024-01-02 红利 3", Change(D3, 300));
const Step kMoveD3D2 = Visit("修改 2024-01-02 to 2023-12-05", Move(D3, D2));
const Step kMoveD2D3 = Visit("修改 2023-12-05 to 2024-01-02", Move(D2, D3));
const Step kDeleteD3 = Visit("删除 2024-01-02", Delete(D3));
const Step kDeleteD2 = Visit("删除 2023-12-05", Delete(D2));
const Step kDeleteD1 = Visit("删除 2023-12-01", Delete(D1));
const Step kChangeD1 = Visit("修改 2023-12-01 红利 1.5", Change(D1, 150));
const Step kAddD1 = Visit("新增 2023-12-01 红利 2", Add(D1, 200));
const Step kDownloadAgain = Download("download: 12-01", {{D1, 100}});
const Step kDownloadD3 = Download("download: 12-01 corrected, 01-02", {{D1, 120}, {D3, 50}});
const Step kDownloadD2 = Download("download: 12-05 alone", {{D2, 70}});
const Step kRestart = {"restart", nullptr, {}, false, true};

// The server's events of a download: S's given, T's untouched one.
CExRightArray ServerEvents(const Rows& rows)
{
    CExRightArray events;
    for (const auto& [nDate, nValue] : rows) events.InsertSorted(DividendEvent(S, nDate, nValue));
    events.InsertSorted(DividendEvent(T, kUntouchedDate, 400));
    return events;
}

class ExRightMerge : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        data_testing::ResetTables();
        ASSERT_TRUE(MakeSureDirectoryPathExists("data\\"));
    }
    void TearDown() override
    {
        data_testing::ResetTables();
        AppFolderTest::TearDown();
    }

    // A folder with no ex-rights file and the server's first events.
    void Begin(Model& model)
    {
        for (const char* pszFile : {EXRIGHT_TABLE_FILE, EXRIGHT_SERVER_FILE, EXRIGHT_USER_FILE}) DeleteFile(pszFile);
        GetDataTables().LoadExRights();
        model = Model{};
        model.server = {{D1, 100}};
        GetDataTables().RebuildExRights(ServerEvents(model.server));
    }

    // The same in a folder emptied first.
    void BeginInAnEmptyFolder(Model& model)
    {
        std::filesystem::remove_all(Real("data"));
        ASSERT_TRUE(MakeSureDirectoryPathExists("data\\"));
        Begin(model);
    }

    // Runs a step as the dialog, the download and a start make it.
    static void Run(const Step& step, Model& model)
    {
        if (step.bRestart) {
            ASSERT_TRUE(GetDataTables().SaveExRights());
            data_testing::ResetTables();
            GetDataTables().LoadExRights();
        } else if (step.bDownload) {
            GetDataTables().RebuildExRights(ServerEvents(step.download));
            model.server = step.download;
        } else {
            // The dialog's copy, newest first, as it shows it.
            CExRightArray shown;
            shown.m_nOrder = 0;
            GetDataTables().GetStockExRights(shown, S);
            const Rows before = RowsOf(shown, S);
            ASSERT_EQ(before, model.Table()) << "the dialog shows the table";
            Rows after = before;
            step.edit(after);
            CExRightArray left;
            left.m_nOrder = 0;
            for (const auto& [nDate, nValue] : after) left.InsertSorted(DividendEvent(S, nDate, nValue));
            GetDataTables().SetStockExRights(left, S, shown);
            model.Visit(before, after);
        }
    }

    // The table holds what the model says, T's event once, nothing else.
    static void Check(const Model& model)
    {
        EXPECT_EQ(TableRows(S), model.Table());
        EXPECT_EQ(TableRows(T), (Rows{{kUntouchedDate, 400}}));
        EXPECT_EQ(GetDataTables().GetExRightCount(), static_cast<int>(model.Table().size()) + 1);
    }

    // Saved, the files hold the table (the layout every client reads), the
    // server's events and the user's records of the model.
    void CheckFiles(const Model& model)
    {
        ASSERT_TRUE(GetDataTables().SaveExRights());
        CExRightArray table, server, user;
        ASSERT_TRUE(LoadExRightFile(EXRIGHT_TABLE_FILE, table));
        ASSERT_TRUE(LoadExRightFile(EXRIGHT_SERVER_FILE, server));
        LoadExRightUserFile(EXRIGHT_USER_FILE, user);
        EXPECT_EQ(RowsOf(table, S), model.Table());
        EXPECT_EQ(RowsOf(table, T), (Rows{{kUntouchedDate, 400}}));
        EXPECT_EQ(table.GetSize(), static_cast<int>(model.Table().size()) + 1);
        for (int i = 0; i < table.GetSize(); ++i) {
            const ExRightRecord* p = table.ElementAt(i);
            EXPECT_TRUE(p->m_nReserved[0] == 0 && p->m_nReserved[1] == 0 && p->m_nReserved[2] == 0 &&
                        p->m_nReserved[3] == 0)
                << "the table's reserved words are 0";
        }
        EXPECT_EQ(RowsOf(server, S), model.server);
        std::map<int, int> kinds;
        for (const auto& [nDate, value] : model.user)
            kinds[nDate] = !value ? EXRIGHT_USER_DELETED
                                  : (model.server.count(nDate) ? EXRIGHT_USER_CHANGED : EXRIGHT_USER_ADDED);
        std::map<int, int> stored;
        for (int i = 0; i < user.GetSize(); ++i) {
            const ExRightRecord* p = user.ElementAt(i);
            EXPECT_EQ(p->m_nCode, S);
            stored[p->m_nDate] = p->m_nReserved[0];
        }
        EXPECT_EQ(stored, kinds);
    }

    static std::string Trace(const std::vector<const Step*>& steps)
    {
        std::string text;
        for (const Step* p : steps) text += std::string(text.empty() ? "" : ", ") + testsupport::U8(p->pszName);
        return text;
    }
};

// The cases the user met, with the rows of S the table must hold after them
// and after a restart.
TEST_F(ExRightMerge, TheUsersCasesEndAsTheUserLeftThem)
{
    const struct
    {
        const char* pszWhat;
        std::vector<const Step*> steps;
        Rows expected;
    } cases[] = {
        {"a record of the user's own, deleted on a later visit, stays deleted",
         {&kAddD3, &kRestart, &kDeleteD3, &kRestart}, {{D1, 100}}},
        {"the same through a download", {&kAddD3, &kRestart, &kDeleteD3, &kDownloadAgain, &kRestart}, {{D1, 100}}},
        {"a record of the user's moved stands once, on its new date",
         {&kAddD3, &kChangeD3, &kRestart, &kMoveD3D2, &kRestart}, {{D1, 100}, {D2, 300}}},
        {"moved, then deleted: a server event of that day later shows",
         {&kAddD3, &kRestart, &kMoveD3D2, &kDeleteD2, &kDownloadD2, &kRestart}, {{D2, 70}}},
        {"moved there and back: one record", {&kAddD3, &kMoveD3D2, &kRestart, &kMoveD2D3}, {{D1, 100}, {D3, 800}}},
        {"a server event deleted stays deleted when it comes again",
         {&kDeleteD1, &kRestart, &kDownloadAgain, &kDownloadD3, &kRestart}, {{D3, 50}}},
        {"a server event deleted and booked again is the user's", {&kDeleteD1, &kAddD1, &kDownloadD3}, {{D1, 200}, {D3, 50}}},
        {"a server event changed keeps the user's figures", {&kChangeD1, &kDownloadD3, &kRestart}, {{D1, 150}, {D3, 50}}},
        {"the user's record over a server event that came later, deleted",
         {&kAddD3, &kDownloadD3, &kRestart, &kDeleteD3, &kDownloadD3, &kRestart}, {{D1, 120}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Model model;
        Begin(model);
        for (const Step* pStep : c.steps) ASSERT_NO_FATAL_FAILURE(Run(*pStep, model));
        EXPECT_EQ(TableRows(S), c.expected);
        EXPECT_EQ(model.Table(), c.expected) << "the model agrees";
        ASSERT_NO_FATAL_FAILURE(Run(kRestart, model));
        EXPECT_EQ(TableRows(S), c.expected) << "after a restart";
        EXPECT_EQ(TableRows(T), (Rows{{kUntouchedDate, 400}}));
        CheckFiles(model);
    }
}

// Every sequence of four visits and downloads, in memory: the table is what
// the user's work says after each step.
TEST_F(ExRightMerge, EverySequenceOfVisitsAndDownloads)
{
    const std::vector<const Step*> alphabet = {&kAddD3,    &kChangeD3, &kMoveD3D2,     &kMoveD2D3,   &kDeleteD3,
                                               &kDeleteD2, &kDeleteD1, &kChangeD1,     &kAddD1,      &kDownloadAgain,
                                               &kDownloadD3, &kDownloadD2};
    const size_t n = alphabet.size();
    std::vector<const Step*> steps(4);
    for (size_t code = 0; code < n * n * n * n; ++code) {
        size_t rest = code;
        for (const Step*& p : steps) {
            p = alphabet[rest % n];
            rest /= n;
        }
        Model model;
        Begin(model);
        for (const Step* pStep : steps) {
            Run(*pStep, model);
            Check(model);
            if (HasFailure()) {
                ADD_FAILURE() << "after " << Trace(steps) << " up to " << testsupport::U8(pStep->pszName);
                return;
            }
        }
    }
}

// Every order of a day's steps with a restart among them, through the
// files: a start has what was saved, and the files hold it.
TEST_F(ExRightMerge, EveryOrderWithARestartThroughTheFiles)
{
    const std::vector<std::vector<const Step*>> days = {
        {&kAddD3, &kMoveD3D2, &kDeleteD2, &kChangeD1, &kDownloadD2, &kRestart},
        {&kAddD3, &kDeleteD3, &kDeleteD1, &kAddD1, &kDownloadD3, &kRestart},
    };
    for (std::vector<const Step*> steps : days) {
        std::sort(steps.begin(), steps.end());
        do {
            Model model;
            Begin(model);
            for (const Step* pStep : steps) {
                Run(*pStep, model);
                Check(model);
            }
            CheckFiles(model);
            if (HasFailure()) {
                ADD_FAILURE() << "in the order " << Trace(steps);
                return;
            }
        } while (std::next_permutation(steps.begin(), steps.end()));
    }
}

// A save that cannot write one of its files (read-only, a full disk, a
// folder in the file's place) leaves all three as they were and no file of
// its own beside them; the next start has what the last save stored.
TEST_F(ExRightMerge, ASaveThatFailsLeavesEveryFileAsItWas)
{
    struct Case
    {
        const char* pszWhat;
        WriteFault fault;
        const char* pszFile;  // the file the fault is on, relative to the folder
        bool bFolder = false;  // a folder stands at its name instead
    };
    const Case cases[] = {
        {"table read-only", WriteFault::ReadOnlyFile, "data/TVcq.dat"},
        {"user's file read-only", WriteFault::ReadOnlyFile, "data/TVcqUser.dat"},
        {"server's file read-only", WriteFault::ReadOnlyFile, "data/TVcqServer.dat"},
        {"disk full", WriteFault::DiskFull, "data/TVcq.dat"},
        // The other two are renamed in place before this one fails.
        {"a folder at the table's name", WriteFault::DiskFull, "data/TVcq.dat", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Model model;
        ASSERT_NO_FATAL_FAILURE(BeginInAnEmptyFolder(model));
        Run(kAddD3, model);
        Run(kDeleteD1, model);
        ASSERT_TRUE(GetDataTables().SaveExRights());
        const Model saved = model;
        std::map<std::string, std::string> before;
        for (const char* pszFile : {"data/TVcq.dat", "data/TVcqUser.dat", "data/TVcqServer.dat"})
            before[pszFile] = testsupport::ReadFileBytes(Real(pszFile));

        Run(kMoveD3D2, model);
        Run(kDownloadD3, model);
        if (c.bFolder) {
            std::filesystem::remove(Real(c.pszFile));
            std::filesystem::create_directory(Real(c.pszFile));
            EXPECT_FALSE(GetDataTables().SaveExRights());
            EXPECT_TRUE(std::filesystem::is_directory(Real(c.pszFile)));
            std::filesystem::remove(Real(c.pszFile));
            testsupport::WriteFileBytes(Real(c.pszFile), before[c.pszFile]);
        } else {
            ScopedWriteFault fault(c.fault, Real(c.pszFile));
            EXPECT_FALSE(GetDataTables().SaveExRights());
        }
        for (const auto& [file, bytes] : before) EXPECT_EQ(testsupport::ReadFileBytes(Real(file)), bytes) << file;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Real("data")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"TVcq.dat", "TVcqServer.dat", "TVcqUser.dat"}));
        Check(model);  // the run keeps what the user left

        // A start now (the run killed) has what the last save stored.
        data_testing::ResetTables();
        GetDataTables().LoadExRights();
        Check(saved);
    }
}

// A folder of an earlier version holds the table alone, the user's records
// laid over the server's events, and the user's file beside it: the start
// takes the user's added records off to find the server's events, so a
// later deletion of them, and a download, leave them gone.
TEST_F(ExRightMerge, AnEarlierVersionsFolderGivesTheServersEventsBack)
{
    CExRightArray table = ServerEvents({{D1, 150}, {D3, 800}});
    ExRightRecord added = DividendEvent(S, D3, 800);
    added.m_nReserved[0] = EXRIGHT_USER_ADDED;
    ExRightRecord changed = DividendEvent(S, D1, 150);
    changed.m_nReserved[0] = EXRIGHT_USER_CHANGED;
    CExRightArray user;
    user.InsertSorted(added);
    user.InsertSorted(changed);
    ASSERT_TRUE(SaveExRightFile(EXRIGHT_TABLE_FILE, table));
    ASSERT_TRUE(SaveExRightFile(EXRIGHT_USER_FILE, user));
    GetDataTables().LoadExRights();
    EXPECT_EQ(TableRows(S), (Rows{{D1, 150}, {D3, 800}}));
    EXPECT_EQ(RowsOf(GetDataTables().GetServerExRights(), S), (Rows{{D1, 150}}));

    Model model;
    model.server = {{D1, 150}};
    model.user = {{D1, 150}, {D3, 800}};
    Run(kDeleteD3, model);
    Run(kDownloadAgain, model);
    Run(kRestart, model);
    EXPECT_EQ(TableRows(S), (Rows{{D1, 150}}));
    Check(model);
}

// The three files as the last save left them.
std::map<std::string, std::string> StoredFiles(const std::function<std::string(const std::string&)>& real)
{
    std::map<std::string, std::string> files;
    for (const char* pszFile : {"data/TVcq.dat", "data/TVcqUser.dat", "data/TVcqServer.dat"}) {
        const std::string path = real(pszFile);
        files[pszFile] = std::filesystem::exists(path) ? testsupport::ReadFileBytes(path) : "-";
    }
    return files;
}

// A save of a visit and a download killed at each of its steps: the next
// start finds the three files of one save, the last one or this one (never
// the user's records of one beside the table of the other), with nothing of
// the save beside them, and the table that save stored.
TEST_F(ExRightMerge, ASaveKilledAtAnyStepLeavesTheFilesOfOneSave)
{
    const auto RealPath = [this](const std::string& rel) { return Real(rel); };
    Model before;
    Begin(before);
    Run(kAddD3, before);
    Run(kDeleteD1, before);
    ASSERT_TRUE(GetDataTables().SaveExRights());
    const std::map<std::string, std::string> oldFiles = StoredFiles(RealPath);
    // The work the save stores: a record moved, a download.
    Model after = before;
    const auto Work = [&after] {
        Run(kMoveD3D2, after);
        Run(kDownloadD3, after);
    };
    Work();
    ASSERT_TRUE(GetDataTables().SaveExRights());
    const std::map<std::string, std::string> newFiles = StoredFiles(RealPath);
    ASSERT_NE(oldFiles.at("data/TVcqUser.dat"), newFiles.at("data/TVcqUser.dat"));
    ASSERT_NE(oldFiles.at("data/TVcqServer.dat"), newFiles.at("data/TVcqServer.dat"));

    int nOld = 0, nNew = 0;
    bool bKilled = true;
    for (int nStep = 1; bKilled; ++nStep) {
        SCOPED_TRACE("killed at step " + std::to_string(nStep));
        for (const auto& [file, bytes] : oldFiles) testsupport::WriteFileBytes(Real(file), bytes);
        data_testing::ResetTables();
        GetDataTables().LoadExRights();
        after = before;
        Work();
        bKilled = testsupport::RunKilledAtSaveStep(nStep, [] { GetDataTables().SaveExRights(); });

        // The next start.
        RemoveStaleSaveFiles("data\\");
        data_testing::ResetTables();
        GetDataTables().LoadExRights();
        const std::map<std::string, std::string> files = StoredFiles(RealPath);
        const bool bNew = files == newFiles;
        EXPECT_TRUE(bNew || files == oldFiles) << "the files of one save";
        Check(bNew ? after : before);
        EXPECT_TRUE(GetDataTables().GetExRightsNote().IsEmpty()) << testsupport::U8(GetDataTables().GetExRightsNote());
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Real("data")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"TVcq.dat", "TVcqServer.dat", "TVcqUser.dat"}));
        ++(bNew ? nNew : nOld);
    }
    EXPECT_GT(nOld, 0);
    EXPECT_GT(nNew, 1) << "kills after the save was made leave it to the start";
}

// One of the files damaged (cut short by a byte) or two of them: the start
// tells it once, keeps the damaged bytes beside it and makes the table of
// what the others hold, the user's work included wherever a whole file still
// holds it; the files are written again whole, so the next start says
// nothing, and no save goes from what the damage left.
TEST_F(ExRightMerge, ADamagedFileIsToldOnceAndTheTableMadeOfTheOthers)
{
    const Rows kWork = {{D1, 150}, {D3, 800}};  // the user's table of S
    struct Case
    {
        const char* pszWhat;
        std::vector<const char*> damaged;
        Rows expected;      // S's rows after the start
        bool bUntouched;    // T's event is still there
        bool bUserGone;     // the user's work is told as lost
    };
    const Case cases[] = {
        {"the server's file", {"TVcqServer.dat"}, kWork, true, false},
        {"the user's file", {"TVcqUser.dat"}, kWork, true, false},
        {"the table", {"TVcq.dat"}, kWork, true, false},
        // Only the user's records are left; the server's events come with
        // the next download.
        {"the server's file and the table", {"TVcqServer.dat", "TVcq.dat"}, kWork, false, false},
        {"the user's file and the table", {"TVcqUser.dat", "TVcq.dat"}, {{D1, 100}, {D2, 70}}, true, true},
        // The table keeps the user's figures as the server's, until the next
        // download.
        {"the server's and the user's files", {"TVcqServer.dat", "TVcqUser.dat"}, kWork, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Model model;
        ASSERT_NO_FATAL_FAILURE(BeginInAnEmptyFolder(model));
        model.server = {{D1, 100}, {D2, 70}};
        GetDataTables().RebuildExRights(ServerEvents(model.server));
        Run(kAddD3, model);
        Run(kChangeD1, model);
        Run(kDeleteD2, model);
        ASSERT_EQ(model.Table(), kWork);
        ASSERT_TRUE(GetDataTables().SaveExRights());
        std::map<std::string, std::string> damagedBytes;
        for (const char* pszName : c.damaged) {
            const std::string path = Real(std::string("data/") + pszName);
            std::string bytes = testsupport::ReadFileBytes(path);
            ASSERT_FALSE(bytes.empty());
            bytes.pop_back();
            testsupport::WriteFileBytes(path, bytes);
            damagedBytes[pszName] = bytes;
        }

        data_testing::ResetTables();
        GetDataTables().LoadExRights();
        EXPECT_EQ(TableRows(S), c.expected);
        EXPECT_EQ(TableRows(T), c.bUntouched ? (Rows{{kUntouchedDate, 400}}) : Rows{});
        const CString strNote = GetDataTables().GetExRightsNote();
        const std::string note = testsupport::U8(strNote);
        for (const auto& [name, bytes] : damagedBytes) {
            EXPECT_NE(note.find(name), std::string::npos) << note;
            std::string kept = name;
            kept.insert(kept.find('.'), "Bad");
            EXPECT_EQ(testsupport::ReadFileBytes(Real("data/" + kept)), bytes) << "kept beside it";
        }
        EXPECT_EQ(strNote.Find("无法复原") >= 0, c.bUserGone) << note;

        // Written again whole: the table's file is the table, and the next
        // start has the same table and nothing to tell.
        CExRightArray table, server;
        EXPECT_TRUE(LoadExRightFile(EXRIGHT_TABLE_FILE, table));
        EXPECT_TRUE(LoadExRightFile(EXRIGHT_SERVER_FILE, server));
        EXPECT_EQ(RowsOf(table, S), c.expected);
        data_testing::ResetTables();
        GetDataTables().LoadExRights();
        EXPECT_TRUE(GetDataTables().GetExRightsNote().IsEmpty());
        EXPECT_EQ(TableRows(S), c.expected);

        // The user's work goes on over the next download where it survived:
        // the server event deleted stays deleted when it comes again.
        if (c.bUserGone) continue;
        GetDataTables().RebuildExRights(ServerEvents({{D1, 100}, {D2, 70}}));
        EXPECT_EQ(TableRows(S), kWork) << "after a download";
    }
}

// A file the start cannot read (longer than a start reads) is told as left
// unchanged, and it is: the start writes nothing, and a later save moves it
// aside under the name the note gave before it writes in its place.
TEST_F(ExRightMerge, AFileToldAsLeftUnchangedIsKeptAsideBeforeASaveWritesItsPlace)
{
    for (const char* pszName : {"TVcqUser.dat", "TVcqServer.dat", "TVcq.dat"}) {
        SCOPED_TRACE(pszName);
        Model model;
        ASSERT_NO_FATAL_FAILURE(BeginInAnEmptyFolder(model));
        model.server = {{D1, 100}, {D2, 70}};
        GetDataTables().RebuildExRights(ServerEvents(model.server));
        Run(kAddD3, model);
        ASSERT_TRUE(GetDataTables().SaveExRights());
        // The file's bytes, then a hole up to past the length read (sparse:
        // no disk is spent on it).
        const std::string path = Real(std::string("data/") + pszName);
        const std::string head = testsupport::ReadFileBytes(path);
        ASSERT_FALSE(head.empty());
        std::filesystem::resize_file(path, EXRIGHT_FILE_MAX_BYTES + 1);

        data_testing::ResetTables();
        GetDataTables().LoadExRights();
        std::string kept = pszName;
        kept.insert(kept.find('.'), "Kept");
        const CString strNote = GetDataTables().GetExRightsNote();
        const std::string note = testsupport::U8(strNote);
        EXPECT_GE(strNote.Find(CString(pszName) + "无法读取,保留不变"), 0) << note;
        EXPECT_GE(strNote.Find(CString(("data\\" + kept).c_str())), 0) << note;
        EXPECT_EQ(std::filesystem::file_size(path), EXRIGHT_FILE_MAX_BYTES + 1) << "the start leaves it as it is";
        EXPECT_FALSE(std::filesystem::exists(Real("data/" + kept)));

        ASSERT_TRUE(GetDataTables().SaveExRights());
        const std::string keptPath = Real("data/" + kept);
        ASSERT_TRUE(std::filesystem::exists(keptPath));
        EXPECT_EQ(std::filesystem::file_size(keptPath), EXRIGHT_FILE_MAX_BYTES + 1);
        std::ifstream in(keptPath, std::ios::binary);
        std::string keptHead(head.size(), '\0');
        in.read(keptHead.data(), static_cast<std::streamsize>(keptHead.size()));
        EXPECT_EQ(keptHead, head) << "its bytes, moved aside";
        EXPECT_LE(testsupport::ReadFileBytes(path).size(), head.size()) << "the save wrote its place";
        std::filesystem::remove(keptPath);
    }
}

// Bytes of a file changed record by record (40 bytes each).
std::string EditRecords(std::string bytes, const std::function<void(std::vector<ExRightRecord>&)>& edit)
{
    std::vector<ExRightRecord> records(bytes.size() / sizeof(ExRightRecord));
    std::memcpy(records.data(), bytes.data(), records.size() * sizeof(ExRightRecord));
    edit(records);
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(ExRightRecord));
}

// Damage the length does not show: a file overwritten with bytes of its
// length, or cut at a record's end, or holding a record no download or
// dialog makes. The start tells it, keeps the file (or the files at odds)
// beside, and has every event the intact files held; 退出 in 除权管理 keeps
// that table, and the next start finds nothing to tell.
TEST_F(ExRightMerge, DamageTheLengthDoesNotShowIsTold)
{
    const Rows kWork = {{D1, 150}, {D3, 800}};  // the user's table of S
    const auto Half = [](std::string bytes) { return bytes.substr(0, bytes.size() / 80 * 40); };
    const auto Records = [](std::function<void(std::vector<ExRightRecord>&)> edit) {
        return [edit](std::string bytes) { return EditRecords(std::move(bytes), edit); };
    };
    struct Case
    {
        const char* pszWhat;
        const char* pszFile;
        std::function<std::string(std::string)> damage;
        std::vector<const char*> kept;  // the files kept beside
        Rows expected;                  // S's rows after the start
        bool bText = true;              // tvcq.txt holds the server's events
        bool bUserKept = true;          // the user's records end on their days
    };
    const Case cases[] = {
        {"the server's file overwritten with 0xFF", "TVcqServer.dat",
         [](std::string bytes) { return std::string(bytes.size(), '\xFF'); }, {"TVcqServer.dat"}, kWork},
        // The events the table holds and tvcq.txt sent alike are the
        // server's again; without it they are kept as the user's.
        {"the server's file cut at a record's end", "TVcqServer.dat", Half,
         {"TVcqServer.dat", "TVcqUser.dat", "TVcq.dat"}, kWork},
        {"the server's file cut, no tvcq.txt", "TVcqServer.dat", Half, {"TVcqServer.dat", "TVcqUser.dat", "TVcq.dat"},
         kWork, false, false},
        {"the table cut at a record's end", "TVcq.dat", Half, {"TVcqServer.dat", "TVcqUser.dat", "TVcq.dat"}, kWork},
        {"the user's file without its last record", "TVcqUser.dat",
         Records([](std::vector<ExRightRecord>& r) { r.pop_back(); }), {"TVcqServer.dat", "TVcqUser.dat", "TVcq.dat"},
         kWork},
        // What either file holds stays: the deletion lost with the user's
        // file gives the server's event back.
        {"the user's file without its first two records", "TVcqUser.dat",
         Records([](std::vector<ExRightRecord>& r) { r.erase(r.begin(), r.begin() + 2); }),
         {"TVcqServer.dat", "TVcqUser.dat", "TVcq.dat"}, {{D1, 150}, {D2, 70}, {D3, 800}}, true, false},
        {"a record twice in the server's file", "TVcqServer.dat",
         Records([](std::vector<ExRightRecord>& r) { r.insert(r.begin() + 1, r[0]); }), {"TVcqServer.dat"}, kWork},
        {"records out of order in the table", "TVcq.dat",
         Records([](std::vector<ExRightRecord>& r) { std::swap(r[0], r[1]); }), {"TVcq.dat"}, kWork},
        {"a code of no stock in the table", "TVcq.dat",
         Records([](std::vector<ExRightRecord>& r) { r.back().m_nCode = 1000000; }), {"TVcq.dat"}, kWork},
        {"a date that is no date in the user's file", "TVcqUser.dat",
         Records([](std::vector<ExRightRecord>& r) { r.back().m_nDate = 20240132; }), {"TVcqUser.dat"}, kWork},
        {"a user's record of no kind", "TVcqUser.dat",
         Records([](std::vector<ExRightRecord>& r) { r[0].m_nReserved[0] = 9; }), {"TVcqUser.dat"}, kWork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Model model;
        ASSERT_NO_FATAL_FAILURE(BeginInAnEmptyFolder(model));
        // The server's events of S and of ten other stocks.
        model.server = {{D1, 100}, {D2, 70}};
        CExRightArray events = ServerEvents(model.server);
        for (int nCode = 1; nCode <= 10; ++nCode) events.InsertSorted(DividendEvent(nCode, kUntouchedDate, nCode * 10));
        GetDataTables().RebuildExRights(events);
        std::string text = "代码 除权日期 配股 配股价 红利 送股\r\n";
        for (int i = 0; c.bText && i < events.GetSize(); ++i) {
            const ExRightRecord& r = *events.ElementAt(i);
            char line[64];
            std::snprintf(line, sizeof line, "%06d,%04d-%02d-%02d,0,0,%.3f,0\r\n", r.m_nCode, r.m_nDate / 10000,
                          r.m_nDate / 100 % 100, r.m_nDate % 100, r.m_nDividend / 1000.0);
            text += line;
        }
        testsupport::WriteFileBytes(Real("tvcq.txt"), text);
        Run(kAddD3, model);
        Run(kChangeD1, model);
        Run(kDeleteD2, model);
        ASSERT_TRUE(GetDataTables().SaveExRights());
        const std::string intact = testsupport::ReadFileBytes(Real("data/TVcq.dat"));
        const std::string intactUser = testsupport::ReadFileBytes(Real("data/TVcqUser.dat"));
        CExRightArray wanted;
        ASSERT_TRUE(LoadExRightFile(EXRIGHT_TABLE_FILE, wanted));
        if (c.expected != kWork) wanted.InsertSorted(DividendEvent(S, D2, 70));
        std::map<std::string, std::string> before;
        for (const char* pszName : c.kept) before[pszName] = testsupport::ReadFileBytes(Real(std::string("data/") + pszName));
        const std::string path = Real(std::string("data/") + c.pszFile);
        const std::string damaged = c.damage(testsupport::ReadFileBytes(path));
        ASSERT_EQ(damaged.size() % 40, 0u);
        testsupport::WriteFileBytes(path, damaged);
        before[c.pszFile] = damaged;

        data_testing::ResetTables();
        GetDataTables().LoadExRights();
        EXPECT_EQ(TableRows(S), c.expected);
        EXPECT_EQ(RowsOf(GetDataTables().m_exRights, 0), Rows{}) << "no record of no stock";
        EXPECT_EQ(GetDataTables().GetExRightCount(), wanted.GetSize());
        const std::string note = testsupport::U8(GetDataTables().GetExRightsNote());
        for (const auto& [name, bytes] : before) {
            EXPECT_NE(note.find(name), std::string::npos) << note;
            std::string kept = name;
            kept.insert(kept.find('.'), "Bad");
            EXPECT_EQ(testsupport::ReadFileBytes(Real("data/" + kept)), bytes) << "kept beside it: " << kept;
        }

        // 除权管理 opened and left with 退出: the table stays whole.
        GetDataTables().BeginExRightVisit();
        ASSERT_TRUE(GetDataTables().KeepExRightVisit());
        const std::string table = testsupport::ReadFileBytes(Real("data/TVcq.dat"));
        EXPECT_EQ(table, std::string(reinterpret_cast<const char*>(wanted.GetData()), wanted.GetSize() * sizeof(ExRightRecord)));
        if (c.expected == kWork) {
            EXPECT_EQ(table, intact);
        }
        CExRightArray userNow, userBefore;
        EXPECT_TRUE(ReadExRightUserRecords(testsupport::ReadFileBytes(Real("data/TVcqUser.dat")), userNow));
        ASSERT_TRUE(ReadExRightUserRecords(intactUser, userBefore));
        EXPECT_EQ(RowsOf(userNow, S) == RowsOf(userBefore, S) && userNow.GetSize() == userBefore.GetSize(),
                  c.bUserKept)
            << "the user's records as they were, no server event among them";
        data_testing::ResetTables();
        GetDataTables().LoadExRights();
        EXPECT_EQ(testsupport::U8(GetDataTables().GetExRightsNote()), "");
        EXPECT_EQ(TableRows(S), c.expected);
        // The user's work goes on over the next download.
        GetDataTables().RebuildExRights(events);
        EXPECT_EQ(TableRows(S), c.expected) << "after a download";
    }
}

// A save killed once its journal was written, then a start whose finish of
// it fails (a full disk, the table made read-only, the folder read-only):
// the start tells it, the journal stays, and the table is the journal's, the
// user's last save. No later save, nor the start after it, loses that save;
// once the fault is gone the next start, or the next save, lands it.
TEST_F(ExRightMerge, AFinishThatFailsIsToldAndTheJournalKept)
{
    std::vector<WriteFault> faults = {WriteFault::DiskFull, WriteFault::ReadOnlyFile};
    if (ReadOnlyFolderPossible()) faults.push_back(WriteFault::ReadOnlyFolder);
    for (const WriteFault fault : faults) {
        for (const bool bRestart : {true, false}) {
            SCOPED_TRACE(std::string(WriteFaultName(fault)) + (bRestart ? ", then a start" : ", then a save"));
            Model before;
            ASSERT_NO_FATAL_FAILURE(BeginInAnEmptyFolder(before));
            Run(kAddD3, before);
            ASSERT_TRUE(GetDataTables().SaveExRights());
            // The save the kill stops: a record moved, a download.
            Model after = before;
            Run(kMoveD3D2, after);
            Run(kDownloadD3, after);
            std::string journal;
            for (int nStep = 1; journal.empty(); ++nStep) {
                ASSERT_TRUE(testsupport::RunKilledAtSaveStep(nStep, [] { GetDataTables().SaveExRights(); }));
                if (std::filesystem::exists(Real("data/TVcqSave.jnl")))
                    journal = testsupport::ReadFileBytes(Real("data/TVcqSave.jnl"));
            }
            RemoveStaleSaveFiles("data\\");

            {
                ScopedWriteFault held(fault, Real("data/TVcq.dat"));
                data_testing::ResetTables();
                GetDataTables().LoadExRights();
                const std::string note = testsupport::U8(GetDataTables().GetExRightsNote());
                EXPECT_NE(note.find("TVcqSave.jnl"), std::string::npos) << note;
                EXPECT_GE(GetDataTables().GetExRightsNote().Find("无法写入"), 0) << note;
                Check(after);
                EXPECT_EQ(testsupport::ReadFileBytes(Real("data/TVcqSave.jnl")), journal) << "the journal stays";

                // A save while the fault lasts fails and keeps the journal;
                // so does a start.
                Run(kChangeD1, after);
                EXPECT_FALSE(GetDataTables().SaveExRights());
                EXPECT_EQ(testsupport::ReadFileBytes(Real("data/TVcqSave.jnl")), journal);
                data_testing::ResetTables();
                GetDataTables().LoadExRights();
                EXPECT_EQ(testsupport::ReadFileBytes(Real("data/TVcqSave.jnl")), journal);
                after.user.erase(D1);
                Check(after);
                if (!bRestart) Run(kChangeD1, after);
            }
            if (bRestart) {
                data_testing::ResetTables();
                GetDataTables().LoadExRights();
                EXPECT_EQ(testsupport::U8(GetDataTables().GetExRightsNote()), "");
            } else {
                EXPECT_TRUE(GetDataTables().SaveExRights());
            }
            EXPECT_FALSE(std::filesystem::exists(Real("data/TVcqSave.jnl")));
            Check(after);
            CheckFiles(after);
            data_testing::ResetTables();
            GetDataTables().LoadExRights();
            Check(after);
        }
    }
}

// A journal that is no plain file of a sane length (a FIFO, which would
// hold the start; a sparse file of a terabyte) is told and set aside unread;
// the start goes on with the files.
TEST_F(ExRightMerge, AJournalOfNoSaneFileIsToldAndSetAside)
{
    const struct
    {
        const char* pszWhat;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
        {"a sparse file of a terabyte",
         [](const std::string& path) {
             testsupport::WriteFileBytes(path, "");
             ASSERT_EQ(truncate(path.c_str(), 1LL << 40), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Model model;
        ASSERT_NO_FATAL_FAILURE(BeginInAnEmptyFolder(model));
        Run(kAddD3, model);
        ASSERT_TRUE(GetDataTables().SaveExRights());
        ASSERT_NO_FATAL_FAILURE(c.make(Real("data/TVcqSave.jnl")));
        data_testing::ResetTables();
        GetDataTables().LoadExRights();
        const std::string note = testsupport::U8(GetDataTables().GetExRightsNote());
        EXPECT_NE(note.find("TVcqSave.jnl"), std::string::npos) << note;
        EXPECT_NE(note.find("TVcqSaveBad.jnl"), std::string::npos) << note;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Real("data/TVcqSave.jnl"))));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(Real("data/TVcqSaveBad.jnl"))));
        Check(model);
        Run(kChangeD1, model);
        EXPECT_TRUE(GetDataTables().SaveExRights());
        CheckFiles(model);
    }
}

}  // namespace
