#include <sys/stat.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppFolderFixture.h"
#include "SaveKill.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

size_t CountEntries(const std::string& folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

}  // namespace

class FileTest : public AppFolderTest
{
};

TEST_F(FileTest, OpenModes)
{
    CFile f;
    EXPECT_FALSE(f.Open("a.dat", CFile::modeRead));
    EXPECT_FALSE(f.IsOpen());

    ASSERT_TRUE(f.Open("a.dat", CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(f.Write("hello world", 11));
    EXPECT_EQ(f.GetFilePath(), "a.dat");
    f.Close();
    EXPECT_FALSE(f.IsOpen());

    // No truncation: appended at the end.
    ASSERT_TRUE(f.Open("A.DAT", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_EQ(f.SeekToEnd(), 11);
    EXPECT_TRUE(f.Write("!", 1));
    f.Close();
    EXPECT_EQ(ReadFileBytes(Real("a.dat")), "hello world!");

    // Write-only files give nothing to read.
    ASSERT_TRUE(f.Open("a.dat", CFile::modeWrite));
    char c;
    EXPECT_EQ(f.Read(&c, 1), 0u);
    f.Close();

    // modeCreate alone truncates.
    ASSERT_TRUE(f.Open("a.dat", CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone));
    EXPECT_EQ(f.GetLength(), 0u);
    f.Close();

    fs::create_directories(Real("folder"));
    EXPECT_FALSE(f.Open("folder", CFile::modeRead));
    EXPECT_FALSE(f.Open("nofolder\\x.dat", CFile::modeCreate | CFile::modeWrite));
}

// Without following: only a plain file at the path itself opens; a link
// (to a file or to nothing), a folder or a pipe does not, and nothing is
// created or emptied through a link.
TEST_F(FileTest, NoFollowOpensOnlyAPlainFileAtThePath)
{
    WriteFileBytes(Real("plain.dat"), "plain");
    WriteFileBytes(Real("victim.dat"), "victim");
    fs::create_symlink(Real("victim.dat"), Real("link.dat"));
    fs::create_symlink(Real("gone.dat"), Real("dangling.dat"));
    fs::create_directories(Real("folder"));
    ASSERT_EQ(mkfifo(Real("pipe").c_str(), 0600), 0);
    struct Case
    {
        const char* name;
        UINT flags;
        bool opens;
    };
    for (const Case& c : {Case{"plain.dat", CFile::modeRead, true}, Case{"PLAIN.DAT", CFile::modeReadWrite, true},
                          Case{"link.dat", CFile::modeRead, false},
                          Case{"link.dat", CFile::modeCreate | CFile::modeWrite, false},
                          Case{"dangling.dat", CFile::modeCreate | CFile::modeWrite, false},
                          Case{"folder", CFile::modeRead, false}, Case{"pipe", CFile::modeRead, false}}) {
        SCOPED_TRACE(c.name);
        CFile f;
        EXPECT_EQ(f.Open(c.name, c.flags | CFile::modeNoFollow) != FALSE, c.opens);
    }
    EXPECT_EQ(ReadFileBytes(Real("victim.dat")), "victim");
    EXPECT_FALSE(fs::exists(Real("gone.dat")));

    // A fresh file replaces the link itself.
    CFile f;
    ASSERT_TRUE(OpenFreshFile(f, "link.dat"));
    EXPECT_TRUE(f.Write("new", 3));
    f.Close();
    EXPECT_FALSE(fs::is_symlink(Real("link.dat")));
    EXPECT_EQ(ReadFileBytes(Real("link.dat")), "new");
    EXPECT_EQ(ReadFileBytes(Real("victim.dat")), "victim");
}

TEST_F(FileTest, ReadSeekAndLength)
{
    WriteFileBytes(Real("Data/x.dat"), "0123456789");
    CFile f;
    ASSERT_TRUE(f.Open("data\\X.dat", CFile::modeReadWrite));
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(f.GetPosition(), 4u);
    EXPECT_EQ(f.Seek(-2, CFile::end), 8);
    EXPECT_EQ(f.Read(buf, sizeof buf), 2u);
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(f.Seek(-1, CFile::begin), -1);
    EXPECT_EQ(f.Seek(3, 7), -1);
    f.SeekToBegin();
    EXPECT_EQ(f.Seek(5, CFile::current), 5);

    EXPECT_TRUE(f.SetLength(3));
    EXPECT_EQ(f.GetLength(), 3u);
    EXPECT_TRUE(f.SetLength(5));
    f.Close();
    EXPECT_EQ(ReadFileBytes(Real("Data/x.dat")), std::string("012\0\0", 5));

    // A closed file fails quietly.
    EXPECT_EQ(f.Read(buf, 1), 0u);
    EXPECT_FALSE(f.Write("x", 1));
    EXPECT_EQ(f.Seek(0, CFile::begin), -1);
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST_F(FileTest, ReadWholeFile)
{
    std::string big(200000, 'z');
    big[123456] = 'a';
    WriteFileBytes(Real("big.dat"), big);
    std::string out = "stale";
    EXPECT_TRUE(ReadWholeFile("BIG.dat", out));
    EXPECT_EQ(out, big);
    EXPECT_FALSE(ReadWholeFile("missing.dat", out));
    EXPECT_TRUE(out.empty());
}

TEST_F(FileTest, SaveCreatesAndReplacesThroughAnyCase)
{
    // Saved to the disk, or only replaced for a watcher: the same file either way.
    for (auto save : {&SaveFileAtomically, &ReplaceFileUnflushed}) {
        fs::remove_all(Real("User"));
        fs::create_directories(Real("User"));
        EXPECT_TRUE(save("user\\TVBJ.dat", "first"));
        EXPECT_TRUE(save("USER\\tvbj.DAT", "second"));
        EXPECT_EQ(ReadFileBytes(Real("User/TVBJ.dat")), "second");
        EXPECT_EQ(CountEntries(Real("User")), 1u);
        EXPECT_TRUE(save("user\\empty.dat", ""));
        EXPECT_TRUE(fs::exists(Real("User/empty.dat")));
        EXPECT_FALSE(save("nofolder\\x.dat", "x"));
    }
}

TEST_F(FileTest, SaveKeepsThePermissionsOfTheReplacedFile)
{
    WriteFileBytes(Real("acct.dat"), "old");
    fs::permissions(Real("acct.dat"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(SaveFileAtomically("acct.dat", "new"));
    struct stat st;
    ASSERT_EQ(stat(Real("acct.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A file the user made read-only (chmod a-w) is not replaced, even by a
// process that could write it, by any of the ways a file is rewritten whole;
// one with any write permission is.
TEST_F(FileTest, AFileWithoutWritePermissionIsNeverReplaced)
{
    struct Row
    {
        fs::perms perms;
        bool bReplaced;
    };
    using P = fs::perms;
    const std::vector<Row> rows = {
        {P::owner_read | P::group_read | P::others_read, false},
        {P::owner_read, false},
        {P::owner_read | P::owner_exec | P::group_read | P::group_exec, false},
        {P::owner_read | P::owner_write, true},
        {P::owner_read | P::group_read | P::group_write, true},
    };
    const std::vector<std::pair<const char*, std::function<BOOL()>>> writes = {
        {"save", [] { return SaveFileAtomically("user\\acct.dat", "new"); }},
        {"unflushed", [] { return ReplaceFileUnflushed("user\\acct.dat", "new"); }},
        {"copy", [] { return CopyFile("user\\other.dat", "user\\acct.dat", FALSE); }},
    };
    WriteFileBytes(Real("User/other.dat"), "new");
    for (const Row& row : rows) {
        for (const auto& [pszHow, write] : writes) {
            SCOPED_TRACE(std::string(pszHow) + " " + std::to_string(static_cast<int>(row.perms)));
            fs::remove(Real("User/acct.dat"));
            WriteFileBytes(Real("User/acct.dat"), "old");
            fs::permissions(Real("User/acct.dat"), row.perms);
            EXPECT_EQ(write() != FALSE, row.bReplaced);
            EXPECT_EQ(ReadFileBytes(Real("User/acct.dat")), row.bReplaced ? "new" : "old");
            struct stat st;
            ASSERT_EQ(stat(Real("User/acct.dat").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, static_cast<unsigned>(row.perms));
            EXPECT_EQ(CountEntries(Real("User")), 2u) << "a temporary file left";
        }
    }
    // A profile's key written into a read-only profile file fails and leaves it.
    WriteFileBytes(Real("TVORK.ini"), "[User]\r\nColor=a\r\n");
    fs::permissions(Real("TVORK.ini"), P::owner_read | P::group_read | P::others_read);
    EXPECT_FALSE(WritePrivateProfileString("User", "Color", "b", "TVORK.ini"));
    EXPECT_EQ(ReadFileBytes(Real("TVORK.ini")), "[User]\r\nColor=a\r\n");
}

TEST_F(FileTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    const std::string oldBytes = "the old contents of the stock list";
    const std::string newBytes = "a new and longer list that never reaches the disk whole";
    WriteFileBytes(Real("Group/TVGoods.dat"), oldBytes);

    for (long long n : {0LL, 1LL, 10LL, static_cast<long long>(newBytes.size()) - 1}) {
        for (auto save : {&SaveFileAtomically, &ReplaceFileUnflushed}) {
            WriteFailure failure(n);
            EXPECT_FALSE(save("Group\\TVGoods.dat", newBytes)) << n;
            EXPECT_EQ(ReadFileBytes(Real("Group/TVGoods.dat")), oldBytes) << n;
            EXPECT_EQ(CountEntries(Real("Group")), 1u) << n;
        }
    }
    {
        // A failed first save leaves no file at all.
        WriteFailure failure(3);
        EXPECT_FALSE(SaveFileAtomically("Group\\new.dat", newBytes));
        EXPECT_FALSE(fs::exists(Real("Group/new.dat")));
        // Saves that fit under the limit still go through.
        EXPECT_TRUE(SaveFileAtomically("Group\\small.dat", "abc"));
    }
    EXPECT_TRUE(SaveFileAtomically("Group\\TVGoods.dat", newBytes));
    EXPECT_EQ(ReadFileBytes(Real("Group/TVGoods.dat")), newBytes);
    EXPECT_EQ(CountEntries(Real("Group")), 2u);
}

// Several files saved as one: all replaced, or, when one cannot be written
// (read-only, a full disk) or renamed (a folder at its name, met after the
// others were renamed), every one as it was, a file that was not there not
// there, and nothing of the save left beside them.
TEST_F(FileTest, FilesSavedAsOneChangeTogetherOrNotAtAll)
{
    struct Case
    {
        const char* pszWhat;
        std::function<void()> fault;
        bool bSaved;
    };
    const Case cases[] = {
        {"all written", [] {}, true},
        {"the second read-only", [this] { fs::permissions(Real("Data/b.dat"), fs::perms::owner_read); }, false},
        {"a full disk", [] { platform_testing::FailWritesAfter(2); }, false},
        {"a folder at the last one's name", [this] { fs::create_directory(Real("Data/c.dat")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        fs::remove_all(Real("Data"));
        WriteFileBytes(Real("Data/a.dat"), "old a");
        WriteFileBytes(Real("Data/b.dat"), "old b");
        c.fault();
        const BOOL bSaved = SaveFilesAtomically(
            {{"data\\a.dat", "new a"}, {"data\\b.dat", "new b"}, {"data\\c.dat", "new c"}}, "data\\save.jnl");
        platform_testing::ClearWriteFailure();
        EXPECT_EQ(bSaved != FALSE, c.bSaved);
        EXPECT_EQ(ReadFileBytes(Real("Data/a.dat")), c.bSaved ? "new a" : "old a");
        EXPECT_EQ(ReadFileBytes(Real("Data/b.dat")), c.bSaved ? "new b" : "old b");
        if (c.bSaved) {
            EXPECT_EQ(ReadFileBytes(Real("Data/c.dat")), "new c");
        } else {
            EXPECT_FALSE(fs::is_regular_file(Real("Data/c.dat")));
        }
        EXPECT_EQ(CountEntries(Real("Data")), c.bSaved || fs::exists(Real("Data/c.dat")) ? 3u : 2u)
            << "nothing of the save left beside them";
        fs::permissions(Real("Data/b.dat"), fs::perms::owner_read | fs::perms::owner_write);
    }
}

// Several files saved as one, the process killed at each step of the save,
// and again at each step of the next start's completion of it: that start
// (FinishFilesSave, then the sweep of what the killed runs left) finds all
// the old files or all the new ones, and nothing of the save beside them.
TEST_F(FileTest, FilesSavedAsOneAreAllOldOrAllNewAfterAKillAtAnyStep)
{
    const std::vector<CString> paths = {"data\\a.dat", "data\\b.dat", "data\\c.dat"};
    const auto Save = [] {
        SaveFilesAtomically({{"data\\a.dat", "new a"}, {"data\\b.dat", "new b"}, {"data\\c.dat", "new c"}},
                            "data\\save.jnl");
    };
    const auto Start = [&] { FinishFilesSave("data\\save.jnl", paths); };
    const auto Files = [this] {
        std::vector<std::string> files;
        for (const char* pszName : {"a.dat", "b.dat", "c.dat"})
            files.push_back(fs::exists(Real(std::string("Data/") + pszName)) ? ReadFileBytes(Real(std::string("Data/") + pszName))
                                                                               : "-");
        return files;
    };
    const std::vector<std::string> kOld = {"old a", "old b", "-"};
    const std::vector<std::string> kNew = {"new a", "new b", "new c"};
    int nOld = 0, nNew = 0, nFinished = 0;
    bool bKilled = true;
    for (int nStep = 1; bKilled; ++nStep) {
        // A second kill at each step of the start's completion, then a start
        // that runs through.
        for (int nStartStep = 0;; ++nStartStep) {
            SCOPED_TRACE("save killed at step " + std::to_string(nStep) + ", its completion at step " +
                         std::to_string(nStartStep));
            fs::remove_all(Real("Data"));
            WriteFileBytes(Real("Data/a.dat"), "old a");
            WriteFileBytes(Real("Data/b.dat"), "old b");
            bKilled = testsupport::RunKilledAtSaveStep(nStep, Save);
            const bool bJournal = fs::exists(Real("Data/save.jnl"));
            const bool bKilledAtStart = nStartStep > 0 && testsupport::RunKilledAtSaveStep(nStartStep, Start);
            EXPECT_TRUE(FinishFilesSave("data\\save.jnl", paths));
            RemoveStaleSaveFiles("data\\");
            const std::vector<std::string> files = Files();
            EXPECT_TRUE(files == kOld || files == kNew) << files[0] << ", " << files[1] << ", " << files[2];
            EXPECT_EQ(CountEntries(Real("Data")), files == kNew ? 3u : 2u) << "nothing of the save left beside them";
            if (nStartStep == 0) (files == kNew ? nNew : nOld) += 1;
            if (bJournal && files == kNew) ++nFinished;
            // Without a journal there is no completion to kill.
            if (!bJournal || !bKilled || (nStartStep > 0 && !bKilledAtStart)) break;
        }
    }
    EXPECT_GT(nOld, 0);
    EXPECT_GT(nNew, 0);
    EXPECT_GT(nFinished, 0) << "some kills left the save to the next start";
}

// A journal is taken only whole and only for the files its caller names:
// one cut short, changed by a byte or naming another file is removed and
// writes nothing.
TEST_F(FileTest, OnlyAWholeJournalOfTheNamedFilesIsFinished)
{
    const std::vector<CString> paths = {"data\\a.dat", "data\\b.dat"};
    const std::string whole = MakeSaveJournal({{"data\\a.dat", "new a"}, {"data\\b.dat", "new b"}});
    std::string changed = whole;
    changed[20] ^= 1;
    struct Case
    {
        const char* pszWhat;
        std::string journal;
        bool bTaken;
    };
    const Case cases[] = {
        {"whole", whole, true},
        {"cut short by a byte", whole.substr(0, whole.size() - 1), false},
        {"a byte longer", whole + "x", false},
        {"a byte changed", changed, false},
        {"naming another file", MakeSaveJournal({{"data\\a.dat", "new a"}, {"..\\x.dat", "x"}}), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        fs::remove_all(Real("Data"));
        WriteFileBytes(Real("Data/a.dat"), "old a");
        WriteFileBytes(Real("Data/b.dat"), "old b");
        WriteFileBytes(Real("Data/save.jnl"), c.journal);
        EXPECT_TRUE(FinishFilesSave("data\\save.jnl", paths));
        EXPECT_EQ(ReadFileBytes(Real("Data/a.dat")), c.bTaken ? "new a" : "old a");
        EXPECT_EQ(ReadFileBytes(Real("Data/b.dat")), c.bTaken ? "new b" : "old b");
        EXPECT_EQ(CountEntries(Real("Data")), 2u);
    }
    std::vector<FileToSave> files;
    ASSERT_TRUE(ParseSaveJournal(whole, files));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].strPath, CString("data\\b.dat"));
    EXPECT_EQ(files[1].bytes, "new b");
    EXPECT_TRUE(FinishFilesSave("data\\save.jnl", paths)) << "no journal: nothing to finish";
}

// A journal whose files cannot land (a full disk, a file or the folder made
// read-only) stays as it was, and so does every later save's: each finishes
// it first and fails while it cannot. Once the fault is gone the next save
// lands the journal's files, then its own.
TEST_F(FileTest, AJournalThatCannotLandStaysAndNoSaveRemovesIt)
{
    const std::vector<CString> paths = {"data\\a.dat", "data\\b.dat"};
    const std::string journal = MakeSaveJournal({{"data\\a.dat", "new a"}, {"data\\b.dat", "new b"}});
    std::vector<WriteFault> faults = {WriteFault::DiskFull, WriteFault::ReadOnlyFile};
    if (ReadOnlyFolderPossible()) faults.push_back(WriteFault::ReadOnlyFolder);
    for (const WriteFault fault : faults) {
        SCOPED_TRACE(WriteFaultName(fault));
        fs::remove_all(Real("Data"));
        WriteFileBytes(Real("Data/a.dat"), "old a");
        WriteFileBytes(Real("Data/b.dat"), "old b");
        WriteFileBytes(Real("Data/save.jnl"), journal);
        {
            ScopedWriteFault held(fault, Real("Data/b.dat"));
            SaveJournalFinish result;
            EXPECT_FALSE(FinishFilesSave("data\\save.jnl", paths, SaneJournalLength(10), &result));
            EXPECT_EQ(result.nState, SaveJournalState::Unfinished);
            EXPECT_EQ(result.strFailed, CString(fault == WriteFault::ReadOnlyFile ? "data\\b.dat" : "data\\a.dat"));
            EXPECT_EQ(result.journal, journal);
            EXPECT_EQ(ReadFileBytes(Real("Data/save.jnl")), journal) << "the journal stays";
            // A later save of a file of its own fails, the journal kept.
            EXPECT_FALSE(SaveFilesAtomically({{"data\\a.dat", "newer a"}}, "data\\save.jnl"));
            EXPECT_EQ(ReadFileBytes(Real("Data/save.jnl")), journal);
            EXPECT_EQ(ReadFileBytes(Real("Data/b.dat")), "old b");
        }
        EXPECT_TRUE(SaveFilesAtomically({{"data\\a.dat", "newer a"}}, "data\\save.jnl"));
        EXPECT_EQ(ReadFileBytes(Real("Data/a.dat")), "newer a");
        EXPECT_EQ(ReadFileBytes(Real("Data/b.dat")), "new b") << "the journal's save landed first";
        EXPECT_EQ(CountEntries(Real("Data")), 2u);
    }
}

// Only a plain file of a sane length is read as a journal: a FIFO (which
// would hold the open until something writes to it), a sparse file of a
// terabyte, a folder, a file a byte past the limit are moved aside unread,
// under the first free name of the damaged copies, and the files stay.
TEST_F(FileTest, AJournalThatIsNoPlainFileOfASaneLengthIsSetAside)
{
    const std::vector<CString> paths = {"data\\a.dat"};
    const std::string journal = MakeSaveJournal({{"data\\a.dat", "new a"}});
    struct Case
    {
        const char* pszWhat;
        std::function<void(const std::string&)> make;
        const char* pszAside;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, "saveBad.jnl"},
        {"a sparse file of a terabyte",
         [](const std::string& path) {
             WriteFileBytes(path, "");
             ASSERT_EQ(truncate(path.c_str(), 1LL << 40), 0);
         },
         "saveBad.jnl"},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, "saveBad.jnl"},
        {"a whole journal a byte over the limit", [&](const std::string& path) { WriteFileBytes(path, journal); },
         "saveBad.jnl"},
        {"the first name taken",
         [this](const std::string& path) {
             WriteFileBytes(Real("Data/saveBad.jnl"), "kept before");
             ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
         },
         "saveBad2.jnl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        fs::remove_all(Real("Data"));
        WriteFileBytes(Real("Data/a.dat"), "old a");
        ASSERT_NO_FATAL_FAILURE(c.make(Real("Data/save.jnl")));
        const auto type = fs::symlink_status(Real("Data/save.jnl")).type();
        SaveJournalFinish result;
        EXPECT_TRUE(FinishFilesSave("data\\save.jnl", paths, journal.size() - 1, &result));
        EXPECT_EQ(result.nState, SaveJournalState::SetAside);
        EXPECT_EQ(result.strAside, CString(c.pszAside));
        EXPECT_FALSE(fs::exists(fs::symlink_status(Real("Data/save.jnl"))));
        EXPECT_EQ(fs::symlink_status(Real(std::string("Data/") + c.pszAside)).type(), type) << "moved whole";
        EXPECT_EQ(ReadFileBytes(Real("Data/a.dat")), "old a");
        std::string bytes;
        EXPECT_FALSE(ReadPlainFile(CString("data\\") + c.pszAside, bytes, journal.size() - 1));
        EXPECT_TRUE(bytes.empty());
    }
    // At the limit it is read and finished.
    WriteFileBytes(Real("Data/save.jnl"), journal);
    SaveJournalFinish result;
    EXPECT_TRUE(FinishFilesSave("data\\save.jnl", paths, journal.size(), &result));
    EXPECT_EQ(result.nState, SaveJournalState::Finished);
    EXPECT_EQ(ReadFileBytes(Real("Data/a.dat")), "new a");
}

// A save killed half way leaves "<target>.<pid>.<n>.<hex>.tmp"; the start
// removes those of processes gone (or a day old), nothing else.
TEST_F(FileTest, StaleSaveFilesOfProcessesGoneAreRemoved)
{
    const std::string self = std::to_string(getpid());
    struct Row
    {
        std::string name;
        bool bOld;
        bool bRemoved;
    };
    const std::vector<Row> rows = {
        {"TVGoods.dat.999999999.3.0a1b2c3d.tmp", false, true},  // no such process
        {"TVORK.ind.999999998.0.ffffffff.tmp", false, true},
        {"TVGoods.dat." + self + ".1.0a1b2c3d.tmp", true, false},  // this run's own
        {"TVGoods.dat.1.1.0a1b2c3d.tmp", false, false},            // a process that runs
        {"TVGoods.dat.1.2.0a1b2c3d.tmp", true, true},              // ... but a day old
        {"TVGoods.dat", true, false},
        {"mine.tmp", true, false},
        {"x.999999999.1.0A1B2C3D.tmp", true, false},
        {"x.999999999.1.0a1b2c3.tmp", true, false},
        {"x.999999999.a.0a1b2c3d.tmp", true, false},
        {".999999999.1.0a1b2c3d.tmp", true, false},
        {"999999999.1.0a1b2c3d.tmp", true, false},
    };
    for (const Row& row : rows) {
        WriteFileBytes(Real("Group/" + row.name), "x");
        if (row.bOld)
            fs::last_write_time(Real("Group/" + row.name), fs::file_time_type::clock::now() - std::chrono::hours(48));
    }
    fs::create_directories(Real("Group/dir.999999999.1.0a1b2c3d.tmp"));
    WriteFileBytes(Real("Group/sub/TVGoods.dat.999999999.3.0a1b2c3d.tmp"), "x");

    EXPECT_EQ(RemoveStaleSaveFiles("group"), 3);
    for (const Row& row : rows)
        EXPECT_EQ(fs::exists(Real("Group/" + row.name)), !row.bRemoved) << row.name;
    EXPECT_TRUE(fs::exists(Real("Group/dir.999999999.1.0a1b2c3d.tmp")));
    EXPECT_TRUE(fs::exists(Real("Group/sub/TVGoods.dat.999999999.3.0a1b2c3d.tmp"))) << "not below the folder";
    EXPECT_EQ(RemoveStaleSaveFiles("NoSuchFolder"), 0);
}

// Below a folder the sweep reaches the depth it is given, and neither a link
// nor a hidden folder takes it elsewhere.
TEST_F(FileTest, StaleSaveFilesAreRemovedFromTheFoldersBelow)
{
    const std::string stale = "x.dat.999999999.1.0a1b2c3d.tmp";
    struct Row
    {
        std::string folder;
        bool bRemoved;
    };
    const std::vector<Row> rows = {
        {"", true},
        {"自定义板块/", true},
        {"Group/001行业板块/", true},
        {"Group/MorvaneServices/F9/", true},
        {"Data/shanghai/buysell/bs/", true},
        {"a/b/c/d/e/", false},  // deeper than asked, and where the link below leads
        {".hidden/", false},
    };
    for (const Row& row : rows) WriteFileBytes(Real(row.folder + stale), "x");
    fs::create_directory_symlink(Real("a/b/c/d/e"), Real("Group/link"));

    EXPECT_EQ(RemoveStaleSaveFiles("", 4), 5);
    for (const Row& row : rows) EXPECT_EQ(fs::exists(Real(row.folder + stale)), !row.bRemoved) << row.folder;
    EXPECT_TRUE(fs::exists(Real("Group/link"))) << "a link is not a save";
}

// A run killed while it writes a file beside its target, or while it works
// on a file it moved aside, leaves both under temporary names that the next
// start's sweep removes; a file the user named ".part" stays, and so do the
// files of the run that sweeps.
TEST_F(FileTest, TemporariesOfAKilledRunGoWithTheNextSweep)
{
    WriteFileBytes(Real("Data/news/20240103.zip"), "archive");
    WriteFileBytes(Real("Data/news/mine.part"), "the user's");
    EXPECT_EXIT(
        {
            CFile file;
            CString strTemp;
            CString strMoved;
            if (!OpenTempFileBeside(file, "data\\news\\0103001.txt", strTemp) || !file.Write("half", 4)) std::_Exit(1);
            if (!MoveToTempBeside("data\\news\\20240103.zip", strMoved)) std::_Exit(2);
            raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_FALSE(fs::exists(Real("Data/news/20240103.zip"))) << "moved aside before the kill";
    EXPECT_EQ(CountEntries(Real("Data/news")), 3u);
    EXPECT_EQ(RemoveStaleSaveFiles("", 6), 2);
    ASSERT_EQ(CountEntries(Real("Data/news")), 1u);
    EXPECT_EQ(ReadFileBytes(Real("Data/news/mine.part")), "the user's");

    // This run's own: made new, never over a file or through a link, and
    // left alone by the sweep.
    CFile file;
    CString strTemp, strMoved;
    ASSERT_TRUE(OpenTempFileBeside(file, "data\\news\\0103001.txt", strTemp));
    EXPECT_EQ(strTemp.Left(22), "data\\news\\0103001.txt.");
    WriteFileBytes(Real("Data/news/b.zip"), "b");
    ASSERT_TRUE(MoveToTempBeside("data\\news\\b.zip", strMoved));
    EXPECT_EQ(ReadFileBytes(ToRealPath(strMoved)), "b");
    EXPECT_EQ(RemoveStaleSaveFiles("", 6), 0);
    EXPECT_TRUE(fs::exists(ToRealPath(strTemp)) && fs::exists(ToRealPath(strMoved)));
    EXPECT_FALSE(MoveToTempBeside("data\\news\\nothing.zip", strMoved));
    fs::create_symlink(Real("Data/news/mine.part"), Real("Data/news/link.zip"));
    EXPECT_FALSE(MoveToTempBeside("data\\news\\link.zip", strMoved)) << "a link is not the program's file";
    EXPECT_FALSE(MoveToTempBeside("data\\news", strMoved)) << "nor is a folder";
}

// A damaged file is kept under the first free name; a name holding other
// bytes (a good backup, an earlier damaged file) is never replaced.
TEST_F(FileTest, DamagedCopiesNeverReplaceAnotherFile)
{
    EXPECT_EQ(KeepDamagedCopy(GetAppFolder(), "TVNewsBak", ".dat", "cut"), "TVNewsBak.dat");
    EXPECT_EQ(KeepDamagedCopy(GetAppFolder(), "TVNewsBak", ".dat", "cut"), "TVNewsBak.dat") << "the same bytes again";
    EXPECT_EQ(KeepDamagedCopy(GetAppFolder(), "TVNewsBak", ".dat", "other"), "TVNewsBak2.dat");
    EXPECT_EQ(ReadFileBytes(Real("TVNewsBak.dat")), "cut");
    EXPECT_EQ(ReadFileBytes(Real("TVNewsBak2.dat")), "other");
    fs::create_directory(Real("TVNewsBak3.dat"));  // there, but not a file to compare
    EXPECT_EQ(KeepDamagedCopy(GetAppFolder(), "TVNewsBak", ".dat", "third"), "TVNewsBak4.dat");
    for (int n = 5; n <= kDamagedCopies; ++n) WriteFileBytes(Real("TVNewsBak" + std::to_string(n) + ".dat"), "x");
    EXPECT_EQ(KeepDamagedCopy(GetAppFolder(), "TVNewsBak", ".dat", "fourth"), "") << "every name taken";
    platform_testing::FailWritesAfter(1);
    EXPECT_EQ(KeepDamagedCopy(GetAppFolder(), "TVORKBak", ".ini", "full"), "") << "a full disk";
    platform_testing::ClearWriteFailure();
    EXPECT_FALSE(fs::exists(Real("TVORKBak.ini")));
}
