#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <algorithm>
#include <filesystem>

#include "AppFolderFixture.h"
#include "platform/File.h"
#include "platform/Gbk.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::U8;
using testsupport::WriteFileBytes;

namespace {

// The names in a real folder, sorted.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

}  // namespace

class SystemPathTest : public AppFolderTest
{
};

TEST_F(SystemPathTest, AppFolderIsTheTempFolderWithTrailingBackslash)
{
    CString folder = GetAppFolder();
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_EQ(folder[folder.GetLength() - 1], '\\');
    EXPECT_EQ(folder.Find('/'), -1);
    EXPECT_EQ(ToRealPath(folder), m_dir.path());
}

TEST_F(SystemPathTest, SetAppFolderAddsBackslashAndEmptyMeansCurrentDirectory)
{
    SetAppFolder(FromRealPath(m_dir.path()) + "\\sub");
    EXPECT_EQ(GetAppFolder(), FromRealPath(m_dir.path()) + "\\sub\\");

    SetAppFolder("");
    EXPECT_EQ(ToRealPath(GetAppFolder()), fs::current_path().string());
    EXPECT_EQ(GetAppFolder().Right(1), "\\");
}

TEST_F(SystemPathTest, MissingComponentsKeepTheCallersSpelling)
{
    EXPECT_EQ(ToRealPath("Group\\TVGoods.dat"), Real("Group/TVGoods.dat"));
    EXPECT_EQ(ToRealPath("Group/TVGoods.dat"), Real("Group/TVGoods.dat"));
    EXPECT_EQ(ToRealPath("a\\\\b\\.\\c\\..\\d"), Real("a/b/d"));
    // Absolute system paths do not lie in the application folder.
    EXPECT_EQ(ToRealPath(FromRealPath(m_dir.path()) + "\\x\\y.dat"), Real("x/y.dat"));
    EXPECT_EQ(ToRealPath("\\"), "/");
}

TEST_F(SystemPathTest, OneFolderPerNameWhateverTheCase)
{
    ASSERT_TRUE(MakeSureDirectoryPathExists("data\\TVcq.dat"));
    ASSERT_TRUE(SaveFileAtomically("data\\TVcq.dat", "cq"));
    ASSERT_TRUE(MakeSureDirectoryPathExists("Data\\shanghai\\"));
    ASSERT_TRUE(MakeSureDirectoryPathExists("DATA\\SHANGHAI\\day\\600000.day"));

    EXPECT_EQ(Entries(m_dir.path()), Names{"data"});
    EXPECT_EQ(Entries(Real("data")), (Names{"TVcq.dat", "shanghai"}));
    EXPECT_EQ(Entries(Real("data/shanghai")), Names{"day"});

    EXPECT_EQ(ToRealPath("dAtA\\tvCQ.DAT"), Real("data/TVcq.dat"));
    EXPECT_EQ(ToRealPath("Data\\Shanghai\\new.day"), Real("data/shanghai/new.day"));
    EXPECT_TRUE(FileExists("DATA\\tvcq.dat"));
    EXPECT_TRUE(FolderExists("Data\\ShangHai"));
    EXPECT_FALSE(FileExists("Data\\ShangHai"));
    EXPECT_FALSE(FolderExists("DATA\\tvcq.dat"));
}

TEST_F(SystemPathTest, CreatingUnderAnExistingFolderOfAnotherCaseReusesIt)
{
    fs::create_directories(Real("DATA/News"));
    ASSERT_TRUE(MakeSureDirectoryPathExists("data\\news\\2024\\file.txt"));
    EXPECT_EQ(Entries(m_dir.path()), Names{"DATA"});
    EXPECT_EQ(Entries(Real("DATA")), Names{"News"});
    EXPECT_TRUE(fs::is_directory(Real("DATA/News/2024")));
    EXPECT_TRUE(CreateDirectory("data\\NEWS"));
    EXPECT_EQ(Entries(Real("DATA")), Names{"News"});
}

TEST_F(SystemPathTest, FolderCreationFailsWhereAFileStands)
{
    WriteFileBytes(Real("Group"), "x");
    EXPECT_FALSE(MakeSureDirectoryPathExists("group\\sub\\a.blk"));
    EXPECT_TRUE(MakeSureDirectoryPathExists("no-folder-part.dat"));
}

TEST_F(SystemPathTest, GbkNamesWithBackslashTrailBytes)
{
    // "礬" is 0xB5 0x5C in GBK: its trail byte is a backslash and must not
    // split the path, nor count as the folder's trailing backslash.
    const CString folder = "数据礬";
    ASSERT_EQ(static_cast<unsigned char>(folder[folder.GetLength() - 1]), 0x5C);
    const CString file = folder + "\\股票.dat";
    ASSERT_TRUE(MakeSureDirectoryPathExists(file));
    ASSERT_TRUE(SaveFileAtomically(file, "x"));

    EXPECT_EQ(Entries(m_dir.path()), Names{U8("数据礬")});
    EXPECT_EQ(ReadFileBytes(Real(U8("数据礬") + "/" + U8("股票.dat"))), "x");
    EXPECT_EQ(ListFolder(folder, "*.dat"), std::vector<CString>{"股票.dat"});
    EXPECT_TRUE(FileExists(file));

    SetAppFolder(FromRealPath(m_dir.path()) + "\\" + folder);
    EXPECT_EQ(GetAppFolder().Right(3), "礬\\");
    EXPECT_TRUE(FileExists("股票.dat"));
}

TEST_F(SystemPathTest, ListFolderMatchesPatternsWithoutCaseAndSorts)
{
    // Names on disk are UTF-8; the system sees them as GBK.
    for (const char* name : {"b.DAT", "a.dat", "c.txt", "ab.dat", "股票.dat"}) WriteFileBytes(Real("Group/" + U8(name)), "");
    fs::create_directories(Real("Group/sub.dat"));

    struct Row
    {
        const char* pattern;
        int kinds;
        std::vector<CString> expected;
    };
    const Row rows[] = {
        {"*.dat", LIST_FILES, {"a.dat", "ab.dat", "b.DAT", "股票.dat"}},
        {"*.DAT", LIST_ALL, {"a.dat", "ab.dat", "b.DAT", "sub.dat", "股票.dat"}},
        {"?.dat", LIST_FILES, {"a.dat", "b.DAT"}},
        {"??.dat", LIST_FILES, {"ab.dat", "股票.dat"}},
        {"*", LIST_FOLDERS, {"sub.dat"}},
        {"*.*", LIST_FILES, {"a.dat", "ab.dat", "b.DAT", "c.txt", "股票.dat"}},
        {nullptr, LIST_FILES, {"a.dat", "ab.dat", "b.DAT", "c.txt", "股票.dat"}},
        {"x*", LIST_ALL, {}},
    };
    for (const Row& r : rows) EXPECT_EQ(ListFolder("GROUP", r.pattern, r.kinds), r.expected) << (r.pattern ? r.pattern : "NULL");
    EXPECT_TRUE(ListFolder("missing", "*").empty());
}

TEST(WildcardTest, MatchesGbkCharactersAsUnits)
{
    struct Row
    {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Row rows[] = {
        {"SH600000.day", "sh*.DAY", true},
        {"SH600000.day", "*.da", false},
        {"abc", "a*c*", true},
        {"abc", "a?c", true},
        {"abc", "a??c", false},
        {"", "*", true},
        {"", "?", false},
        {"股票", "股?", true},   // one GBK character is one '?'
        {"股票", "股??", false},
        {"礎x", "礱x", false},   // 0xB5 0x41 and 0xB5 0x61 differ although their trail bytes are 'A' and 'a'
        {"礎x", "礎X", true},
        {"aaab", "*a*b", true},
    };
    for (const Row& r : rows) EXPECT_EQ(MatchWildcardNoCase(r.name, r.pattern), r.match) << r.pattern;
}

TEST(EqualNoCaseGbkTest, FoldsAsciiOnly)
{
    EXPECT_TRUE(EqualNoCaseGbk("TVork", "tvORK"));
    EXPECT_TRUE(EqualNoCaseGbk("股票A", "股票a"));
    EXPECT_FALSE(EqualNoCaseGbk("礎", "礱"));
    EXPECT_FALSE(EqualNoCaseGbk("ab", "abc"));
}

TEST_F(SystemPathTest, DeleteMoveAndCopy)
{
    WriteFileBytes(Real("Group/a.blk"), "A");
    WriteFileBytes(Real("Group/b.blk"), "B");

    EXPECT_TRUE(CopyFile("group\\A.BLK", "group\\c.blk", TRUE));
    EXPECT_FALSE(CopyFile("group\\a.blk", "group\\B.blk", TRUE));
    EXPECT_EQ(ReadFileBytes(Real("Group/b.blk")), "B");
    EXPECT_FALSE(CopyFile("group\\missing.blk", "group\\d.blk", FALSE));

    // The target exists under another case: it is replaced, not doubled.
    EXPECT_TRUE(MoveFileReplace("Group\\a.blk", "GROUP\\B.BLK"));
    EXPECT_EQ(Entries(Real("Group")), (Names{"b.blk", "c.blk"}));
    EXPECT_EQ(ReadFileBytes(Real("Group/b.blk")), "A");
    EXPECT_FALSE(MoveFileReplace("Group\\a.blk", "Group\\e.blk"));

    EXPECT_EQ(GetFileSize("group\\C.blk"), 1);
    EXPECT_EQ(GetFileSize("group\\none"), -1);
    EXPECT_TRUE(DeleteFile("GROUP\\C.BLK"));
    EXPECT_FALSE(DeleteFile("Group\\c.blk"));
    EXPECT_FALSE(DeleteFile("Group"));
    EXPECT_EQ(Entries(Real("Group")), Names{"b.blk"});
}

namespace {

// Sets a folder's modification time into the past, so that its listing is
// old enough to be kept.
void Age(const std::string& folder)
{
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 10;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

}  // namespace

// A folder's listing serves the names missing as spelled until the folder
// changes: a file made, renamed in or removed afterwards is seen at once,
// also when the folder itself was replaced.
TEST_F(SystemPathTest, KeptListingsFollowTheFolder)
{
    fs::create_directories(Real("Data/shanghai"));
    Age(Real("Data/shanghai"));
    EXPECT_EQ(ToRealPath("data\\SHANGHAI\\review\\600000.rvd"), Real("Data/shanghai/review/600000.rvd"));
    EXPECT_FALSE(DeleteFile("data\\shanghai\\review\\600000.rvd"));
    EXPECT_EQ(ToRealPath("DATA\\Shanghai\\A.day"), Real("Data/shanghai/A.day"));

    // Made after the listing was kept, under another case.
    WriteFileBytes(Real("Data/shanghai/a.DAY"), "x");
    EXPECT_EQ(ToRealPath("DATA\\Shanghai\\A.day"), Real("Data/shanghai/a.DAY"));
    EXPECT_TRUE(FileExists("data\\shanghai\\A.Day"));
    Age(Real("Data/shanghai"));
    EXPECT_TRUE(DeleteFile("data\\SHANGHAI\\A.DAY"));
    EXPECT_FALSE(FileExists("data\\shanghai\\A.Day"));
    EXPECT_EQ(ToRealPath("DATA\\Shanghai\\A.day"), Real("Data/shanghai/A.day"));

    // The spelling asked for wins over another case of the same name.
    WriteFileBytes(Real("Data/shanghai/B.day"), "1");
    WriteFileBytes(Real("Data/shanghai/b.day"), "2");
    Age(Real("Data/shanghai"));
    EXPECT_EQ(ToRealPath("data\\shanghai\\b.day"), Real("Data/shanghai/b.day"));
    EXPECT_EQ(ToRealPath("data\\shanghai\\B.DAY"), Real("Data/shanghai/B.day"));

    // Replaced by another folder with the same time: another file system object.
    fs::rename(Real("Data/shanghai"), Real("Data/old"));
    fs::create_directories(Real("Data/shanghai"));
    WriteFileBytes(Real("Data/shanghai/C.day"), "3");
    timespec times[2];
    struct stat st;
    ASSERT_EQ(stat(Real("Data/old").c_str(), &st), 0);
    times[0] = st.st_mtim;
    times[1] = st.st_mtim;
    ASSERT_EQ(utimensat(AT_FDCWD, Real("Data/shanghai").c_str(), times, 0), 0);
    EXPECT_EQ(ToRealPath("data\\shanghai\\c.DAY"), Real("Data/shanghai/C.day"));
    EXPECT_EQ(ToRealPath("data\\shanghai\\b.day"), Real("Data/shanghai/b.day"));  // gone: as spelled
    EXPECT_FALSE(FileExists("data\\shanghai\\b.day"));
}

// A folder found under another case answers for that spelling while it is
// there; once it is gone, the spelling is looked up afresh.
TEST_F(SystemPathTest, FoldersFoundUnderAnotherCaseFollowRenames)
{
    fs::create_directories(Real("Data/shanghai"));
    Age(Real("Data"));
    Age(m_dir.path());
    EXPECT_EQ(ToRealPath("data\\shanghai\\review\\1.rvd"), Real("Data/shanghai/review/1.rvd"));
    EXPECT_EQ(ToRealPath("data\\shanghai\\review\\2.rvd"), Real("Data/shanghai/review/2.rvd"));
    fs::rename(Real("Data"), Real("DATA"));
    EXPECT_EQ(ToRealPath("data\\shanghai\\review\\1.rvd"), Real("DATA/shanghai/review/1.rvd"));
    fs::create_directories(Real("DATA/shanghai/Review"));
    WriteFileBytes(Real("DATA/shanghai/Review/1.RVD"), "r");
    EXPECT_TRUE(DeleteFile("data\\shanghai\\review\\1.rvd"));
    EXPECT_FALSE(DeleteFile("data\\shanghai\\review\\1.rvd"));
}

TEST_F(SystemPathTest, FindFileRecursiveSearchesDepthFirstInListingOrder)
{
    WriteFileBytes(Real("Group/a/b/x991005.BLK"), "x");
    WriteFileBytes(Real("Group/a/y991005.BIL"), "y");
    WriteFileBytes(Real("Group/c991007.BLK"), "z");
    // Of two matches the one met first wins: the folder a is listed before
    // the file c..., and inside it b before y.
    CString strText = "991005";
    ASSERT_TRUE(FindFileRecursive("Group", strText));
    EXPECT_EQ(strText, "Group\\a\\b\\x991005.BLK");
    strText = "991007";
    ASSERT_TRUE(FindFileRecursive("Group\\", strText));
    EXPECT_EQ(strText, "Group\\c991007.BLK");
    // The extension is no part of the title; no match leaves the text.
    strText = "BLK";
    EXPECT_FALSE(FindFileRecursive("Group", strText));
    EXPECT_EQ(strText, "BLK");
    // An empty text matches the first entry listed.
    strText = "";
    ASSERT_TRUE(FindFileRecursive("Group", strText));
    EXPECT_EQ(strText, "Group\\a\\b\\x991005.BLK");
}

TEST_F(SystemPathTest, EmptyFolderDeletesFilesButNotSubFolders)
{
    WriteFileBytes(Real("Data/bs/1.dat"), "1");
    WriteFileBytes(Real("Data/bs/2.dat"), "2");
    WriteFileBytes(Real("Data/bs/sub/3.dat"), "3");
    EXPECT_TRUE(EmptyFolder("Data\\bs\\"));
    EXPECT_EQ(Entries(Real("Data/bs")), (Names{"sub"}));
    EXPECT_EQ(Entries(Real("Data/bs/sub")), (Names{"3.dat"}));
    EXPECT_TRUE(EmptyFolder("Data\\missing"));
}

// A file a server names is placed below its folder through plain folders
// only: a link among the folders it names (not the folder given as trusted)
// refuses the name, whatever its case or separators; a link at the file
// itself does not, since the file is replaced or removed, never followed.
TEST_F(SystemPathTest, ConfinedPathWalksTheNamedFoldersWithoutFollowingALink)
{
    const std::string elsewhere = m_dir.path() + "-elsewhere";
    fs::create_directories(elsewhere + "/sub");
    fs::create_directories(m_dir.path() + "/Update/real");
    fs::create_directory_symlink(elsewhere, m_dir.path() + "/Update/lnk");
    fs::create_symlink(elsewhere + "/x.txt", m_dir.path() + "/Update/file-link.txt");
    fs::create_directory_symlink(elsewhere, m_dir.path() + "/linkedkind");
    const CString base = GetAppFolder();
    struct Row
    {
        const char* folder;
        const char* name;
        const char* expected;  // relative to the base; NULL: refused
    };
    const Row rows[] = {
        {"Update\\", "Update\\a.txt", "Update\\a.txt"},
        {"Update\\", "update/real/a.txt", "update\\real\\a.txt"},
        {"Update\\", "Update\\new\\deeper\\a.txt", "Update\\new\\deeper\\a.txt"},
        {"Update\\", "Update\\file-link.txt", "Update\\file-link.txt"},
        {"Update\\", "Update\\lnk\\victim.txt", nullptr},
        {"Update\\", "UPDATE/LNK/sub/victim.txt", nullptr},
        {"Update\\", "Update\\lnk", "Update\\lnk"},
        {"Update\\", "Update\\..\\TVORK.ini", nullptr},
        {"Update\\", "Updates\\a.txt", nullptr},
        {"Update\\", "Update\\", nullptr},
        {"Update\\", "/tmp/a.txt", nullptr},
        {"Update\\", "c:\\a.txt", nullptr},
        {"", "lnkless\\a.txt", "lnkless\\a.txt"},
        {"", "Update\\lnk\\a.txt", nullptr},
        // The kind's own folder is the program's: trusted as it stands.
        {"linkedkind\\", "linkedkind\\a.txt", "linkedkind\\a.txt"},
        {"..\\", "..\\a.txt", nullptr},
    };
    for (const Row& r : rows) {
        const CString got = ConfinedPath(base, r.folder, r.name);
        EXPECT_EQ(got, r.expected ? base + r.expected : CString()) << r.folder << " " << r.name;
    }
    // The walk alone, from a trusted length.
    const CString linked = base + "Update\\lnk\\sub\\a.txt";
    EXPECT_TRUE(HasLinkedFolder(linked, base.GetLength()));
    EXPECT_TRUE(HasLinkedFolder(linked, (base + "Update\\").GetLength()));
    EXPECT_FALSE(HasLinkedFolder(linked, (base + "Update\\lnk\\").GetLength()));
    EXPECT_FALSE(HasLinkedFolder(base + "Update\\real\\a.txt", base.GetLength()));
    EXPECT_FALSE(HasLinkedFolder(base + "Update\\lnk", base.GetLength())) << "the file itself is not walked";
    fs::remove_all(elsewhere);
}
