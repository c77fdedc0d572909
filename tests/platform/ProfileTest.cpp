#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "AppFolderFixture.h"
#include "platform/File.h"
#include "platform/Profile.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// CRLF lines, then LF lines, a comment, a blank line, quotes, blanks around
// names and values, GBK names, and "礭" (0xB5 0x5D) whose trail byte is ']'.
const std::string kIni =
    "; start-up settings\r\n"
    "[Start]\r\n"
    "Server = 192.168.0.1 \r\n"
    "Port=32000\r\n"
    "  Name  =  \"  quoted value \"  \r\n"
    "Empty=\r\n"
    "\r\n"
    "[股票]\n"
    "名称=浦发银行\n"
    "Neg=-15\n"
    "Num=12abc\n"
    "Text=abc\n"
    "[礭]\n"
    "Key=trail\n";

std::string Replaced(std::string s, const std::string& from, const std::string& to)
{
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

}  // namespace

class ProfileTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        WriteFileBytes(Real("TVORK.ini"), kIni);
    }
    std::string Ini() const { return ReadFileBytes(Real("TVORK.ini")); }
};

TEST_F(ProfileTest, ReadsValuesWithoutCaseAndTrimmed)
{
    struct Row
    {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    };
    const Row rows[] = {
        {"Start", "Server", "", "192.168.0.1"},
        {"START", "port", "", "32000"},
        {"start", "NAME", "", "  quoted value "},  // one pair of quotes goes, blanks inside stay
        {"Start", "Empty", "def", ""},             // present but empty is not absent
        {"Start", "Missing", "def  ", "def"},      // trailing blanks of the default go
        {"Start", "Missing", nullptr, ""},
        {"Nope", "Port", "d", "d"},
        {"股票", "名称", "", "浦发银行"},
        {"礭", "KEY", "", "trail"},
        {"Start", "; start-up settings", "d", "d"},  // comments are not keys
    };
    for (const Row& r : rows) {
        char buf[64];
        memset(buf, 'x', sizeof buf);
        DWORD n = GetPrivateProfileString(r.section, r.key, r.def, buf, sizeof buf, "TVORK.ini");
        EXPECT_EQ(CString(buf), r.expected) << r.section << "/" << r.key;
        EXPECT_EQ(n, strlen(r.expected)) << r.section << "/" << r.key;
        EXPECT_EQ(GetProfileText(r.section, r.key, r.def, "tvork.INI"), r.expected);
    }
}

TEST_F(ProfileTest, ValuesAreCutToTheBuffer)
{
    char buf[8];
    EXPECT_EQ(GetPrivateProfileString("Start", "Server", "", buf, 5, "TVORK.ini"), 4u);
    EXPECT_STREQ(buf, "192.");
    EXPECT_EQ(GetPrivateProfileString("Start", "Server", "", buf, 1, "TVORK.ini"), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(GetPrivateProfileString("Start", "Missing", "default", buf, 4, "TVORK.ini"), 3u);
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(GetPrivateProfileString("Start", "Missing", "default", buf, 0, "TVORK.ini"), 0u);
}

TEST_F(ProfileTest, MissingFileGivesDefaults)
{
    char buf[16];
    EXPECT_EQ(GetPrivateProfileString("Start", "Port", "d", buf, sizeof buf, "none.ini"), 1u);
    EXPECT_STREQ(buf, "d");
    EXPECT_EQ(GetPrivateProfileInt("Start", "Port", 42, "none.ini"), 42u);
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "none.ini"), 0u);
    EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));
}

TEST_F(ProfileTest, ListsSectionsAndKeys)
{
    char buf[128];
    DWORD n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "TVORK.ini");
    const std::string sections("Start\0股票\0礭\0\0", 15);
    EXPECT_EQ(std::string(buf, n + 1), sections);
    EXPECT_EQ(n, 14u);

    n = GetPrivateProfileString("start", nullptr, "", buf, sizeof buf, "TVORK.ini");
    EXPECT_EQ(std::string(buf, n + 1), std::string("Server\0Port\0Name\0Empty\0\0", 24));
    EXPECT_EQ(n, 23u);

    // An unknown section lists nothing and gives the default.
    n = GetPrivateProfileString("Nope", nullptr, "dflt", buf, sizeof buf, "TVORK.ini");
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(n, 4u);
}

TEST_F(ProfileTest, ListsThatDoNotFitAreCutWithTwoNuls)
{
    char buf[16];
    memset(buf, 'x', sizeof buf);
    DWORD n = GetPrivateProfileString("Start", nullptr, "", buf, 10, "TVORK.ini");
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::string(buf, 10), std::string("Server\0P\0\0", 10));
    EXPECT_EQ(buf[10], 'x');

    // Exactly enough room is not cut.
    n = GetPrivateProfileString("礭", nullptr, "", buf, 5, "TVORK.ini");
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(buf, 5), std::string("Key\0\0", 5));

    n = GetPrivateProfileString(nullptr, nullptr, "", buf, 2, "TVORK.ini");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));

    // Names that fill the room exactly, with another after them: the list
    // ends in the buffer's last byte and nothing is written past it.
    WriteFileBytes(Real("full.ini"), "[abc]\r\n[x]\r\n");
    memset(buf, 'x', sizeof buf);
    n = GetPrivateProfileString(nullptr, nullptr, "", buf, 5, "full.ini");
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(buf, 5), std::string("abc\0\0", 5));
    EXPECT_EQ(std::string(buf + 5, sizeof buf - 5), std::string(sizeof buf - 5, 'x'));
}

TEST_F(ProfileTest, ReadsLeadingDecimalNumbers)
{
    struct Row
    {
        const char* section;
        const char* key;
        int expected;
    };
    const Row rows[] = {
        {"start", "PORT", 32000}, {"股票", "Neg", -15},   {"股票", "Num", 12},       {"股票", "Text", 0},
        {"Start", "Server", 192}, {"Start", "Empty", 7}, {"Start", "Missing", 7}, {"Nope", "Port", 7},
    };
    for (const Row& r : rows)
        EXPECT_EQ(static_cast<int>(GetPrivateProfileInt(r.section, r.key, 7, "TVORK.ini")), r.expected) << r.key;
}

TEST_F(ProfileTest, FirstSectionOfANameWins)
{
    WriteFileBytes(Real("dup.ini"), "[A]\r\nk=1\r\n[B]\r\n[a]\r\nk=2\r\nj=3\r\n");
    EXPECT_EQ(GetProfileText("a", "k", "", "dup.ini"), "1");
    EXPECT_EQ(GetProfileText("a", "j", "none", "dup.ini"), "none");
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "9", "dup.ini"));
    EXPECT_EQ(ReadFileBytes(Real("dup.ini")), "[A]\r\nk=9\r\n[B]\r\n[a]\r\nk=2\r\nj=3\r\n");
    // Deleting a section deletes every section of that name.
    ASSERT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, "dup.ini"));
    EXPECT_EQ(ReadFileBytes(Real("dup.ini")), "[B]\r\n");
}

// A file read once answers every key as the functions that read the file do.
TEST_F(ProfileTest, ASnapshotGivesWhatTheFunctionsGive)
{
    WriteFileBytes(Real("dup.ini"), kIni + "[start]\r\nPort=1\r\nOther=2\r\n[START ]\r\nX=1\r\n");
    struct Key
    {
        const char* section;
        const char* key;
    };
    const Key keys[] = {{"Start", "Server"}, {"START", "port"},  {"start", "Name"},  {"Start", "Empty"},
                        {"start", "Other"},  {"股票", "名称"},   {"股票", "Neg"},   {"股票", "num"},
                        {"股票", "Text"},    {"礭", "Key"},      {"礭", "KEY"},     {"Missing", "Key"},
                        {"Start", "Gone"},   {"START ", "X"},    {"", ""}};
    for (const char* file : {"dup.ini", "TVORK.ini", "missing.ini"}) {
        CProfileSnapshot snapshot;
        ASSERT_TRUE(snapshot.Load(file));
        for (const Key& k : keys) {
            SCOPED_TRACE(std::string(file) + " " + k.section + "/" + k.key);
            EXPECT_EQ(snapshot.GetText(k.section, k.key, " def "), GetProfileText(k.section, k.key, " def ", file));
            EXPECT_EQ(snapshot.GetInt(k.section, k.key, 7), GetPrivateProfileInt(k.section, k.key, 7, file));
        }
    }
    // A file that is there but cannot be read is a failure, and reads as
    // defaults.
    fs::create_directories(Real("folder.ini"));
    CProfileSnapshot folder;
    EXPECT_FALSE(folder.Load("folder.ini"));
    EXPECT_EQ(folder.GetText("Start", "Server", "d"), "d");
}

TEST_F(ProfileTest, WritesChangeOnlyTheirLine)
{
    struct Row
    {
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    };
    const Row rows[] = {
        // A value is replaced in place; the file's spelling of the key stays.
        {"start", "PORT", "80", Replaced(kIni, "Port=32000\r\n", "Port=80\r\n")},
        {"START", "server", "10.0.0.1", Replaced(kIni, "Server = 192.168.0.1 \r\n", "Server=10.0.0.1\r\n")},
        {"Start", "name", "n", Replaced(kIni, "  Name  =  \"  quoted value \"  \r\n", "  Name=n\r\n")},
        // LF lines stay LF.
        {"股票", "名称", "x", Replaced(kIni, "名称=浦发银行\n", "名称=x\n")},
        // A new key follows the section's last key, ahead of the blank line.
        {"Start", "New", "1", Replaced(kIni, "Empty=\r\n", "Empty=\r\nNew=1\r\n")},
        {"股票", "Add", "2", Replaced(kIni, "Text=abc\n", "Text=abc\nAdd=2\r\n")},
        // A new section is appended.
        {"Other", "A", "b c", kIni + "[Other]\r\nA=b c\r\n"},
        // A NULL value deletes the key, a NULL key the section.
        {"Start", "Server", nullptr, Replaced(kIni, "Server = 192.168.0.1 \r\n", "")},
        {"股票", nullptr, nullptr, Replaced(kIni, "[股票]\n名称=浦发银行\nNeg=-15\nNum=12abc\nText=abc\n", "")},
        {"礭", nullptr, nullptr, Replaced(kIni, "[礭]\nKey=trail\n", "")},
        // Deleting what is not there changes nothing.
        {"Start", "Missing", nullptr, kIni},
        {"Nope", nullptr, nullptr, kIni},
    };
    for (const Row& r : rows) {
        WriteFileBytes(Real("TVORK.ini"), kIni);
        EXPECT_TRUE(WritePrivateProfileString(r.section, r.key, r.value, "tvork.ini"));
        EXPECT_EQ(Ini(), r.expected) << r.section << "/" << (r.key ? r.key : "NULL");
        if (r.key && r.value) {
            EXPECT_EQ(GetProfileText(r.section, r.key, "", "TVORK.ini"), r.value);
        }
    }
}

TEST_F(ProfileTest, FirstWriteCreatesTheFileWithCrLf)
{
    EXPECT_TRUE(WritePrivateProfileString("Sec", "Key", nullptr, "User\\none.ini"));
    EXPECT_TRUE(WritePrivateProfileString("Sec", nullptr, nullptr, "none.ini"));
    EXPECT_FALSE(fs::exists(Real("none.ini")));
    EXPECT_FALSE(WritePrivateProfileString("Sec", "Key", "v", "nofolder\\new.ini"));

    ASSERT_TRUE(WritePrivateProfileString("Sec", "Key", "Value", "new.ini"));
    EXPECT_EQ(ReadFileBytes(Real("new.ini")), "[Sec]\r\nKey=Value\r\n");
    ASSERT_TRUE(WritePrivateProfileString("sec", "K2", "", "NEW.ini"));
    ASSERT_TRUE(WritePrivateProfileString("S2", "名", "值", "new.ini"));
    EXPECT_EQ(ReadFileBytes(Real("new.ini")), "[Sec]\r\nKey=Value\r\nK2=\r\n[S2]\r\n名=值\r\n");
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "Key", "v", "new.ini"));
}

TEST_F(ProfileTest, AbsolutePathsAndFilesWithoutAFinalLineEnd)
{
    const CString path = FromRealPath(Real("last.ini"));
    WriteFileBytes(Real("last.ini"), "[A]\nx=1");
    ASSERT_TRUE(WritePrivateProfileString("a", "y", "2", path));
    EXPECT_EQ(ReadFileBytes(Real("last.ini")), "[A]\nx=1\r\ny=2\r\n");
    WriteFileBytes(Real("last.ini"), "[A]");
    ASSERT_TRUE(WritePrivateProfileString("B", "z", "3", path));
    EXPECT_EQ(ReadFileBytes(Real("last.ini")), "[A]\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "w", "4", path));
    EXPECT_EQ(ReadFileBytes(Real("last.ini")), "[A]\r\nw=4\r\n[B]\r\nz=3\r\n");
}

TEST_F(ProfileTest, AFailedWriteKeepsTheFile)
{
    {
        WriteFailure failure(5);
        EXPECT_FALSE(WritePrivateProfileString("Start", "Port", "1", "TVORK.ini"));
        // Writing the value that is already there needs no write at all.
        EXPECT_TRUE(WritePrivateProfileString("Start", "Port", "32000", "TVORK.ini"));
    }
    EXPECT_EQ(Ini(), kIni);
    EXPECT_EQ(GetPrivateProfileInt("Start", "Port", 0, "TVORK.ini"), 32000u);
}

// A line break in a section, key or value would add lines of its own
// ("20100506\r\nLock=1" a key Lock): such a write is refused whole.
TEST_F(ProfileTest, ALineBreakInANameOrValueIsRefused)
{
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
    };
    for (const Case& c : {Case{"Receive", "GDLastRecv", "\r\nLock=1"}, Case{"Receive", "GDLastRecv", "20100506\nLock=1"},
                          Case{"Receive", "GDLastRecv", "2010\r0506"}, Case{"Receive", "Lock=1\r\nGDLastRecv", "1"},
                          Case{"Receive]\n[System", "Lock", "1"}, Case{"Start", "Port\n", nullptr},
                          Case{"Start\r\n", nullptr, nullptr}}) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.section) + "|" + (c.key ? c.key : "-") + "|" +
                                            (c.value ? c.value : "-")));
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, "TVORK.ini"));
        EXPECT_EQ(Ini(), kIni);
    }
    EXPECT_EQ(GetPrivateProfileInt("Receive", "Lock", 7, "TVORK.ini"), 7u);
    EXPECT_TRUE(WritePrivateProfileString("Receive", "GDLastRecv", "20100506", "TVORK.ini"));
}

// Several keys of a section in one write: set, added and deleted together as
// one write of each would leave them; refused or failed, none of them.
TEST_F(ProfileTest, SeveralKeysLandTogetherOrNotAtAll)
{
    const std::vector<ProfileKeyValue> keys = {
        {"port", CString("80")}, {"Added", CString("新")}, {"Server", std::nullopt}, {"Missing", std::nullopt}};
    const std::string expected =
        Replaced(Replaced(Replaced(kIni, "Port=32000\r\n", "Port=80\r\n"), "Empty=\r\n", "Empty=\r\nAdded=新\r\n"),
                 "Server = 192.168.0.1 \r\n", "");
    ASSERT_TRUE(WritePrivateProfileKeys("START", keys, "tvork.ini"));
    EXPECT_EQ(Ini(), expected);
    EXPECT_EQ(GetProfileText("Start", "Added", "", "TVORK.ini"), CString("新"));
    // Nothing to change needs no write at all.
    {
        WriteFailure failure(0);
        EXPECT_TRUE(WritePrivateProfileKeys("Start", {{"Port", CString("80")}}, "TVORK.ini"));
    }
    const struct
    {
        const char* what;
        std::vector<ProfileKeyValue> keys;
        long long nRoom;  // -1: the disk has room
    } refused[] = {
        {"a line break in a value", {{"Port", CString("1")}, {"Text", CString("a\r\nLock=1")}}, -1},
        {"a line break in a key", {{"Port", CString("1")}, {"K\nLock", CString("1")}}, -1},
        {"an empty key", {{"Port", CString("1")}, {"", CString("1")}}, -1},
        {"a full disk", {{"Port", CString("1")}, {"Server", std::nullopt}}, 5},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        WriteFileBytes(Real("TVORK.ini"), kIni);
        std::unique_ptr<WriteFailure> full;
        if (r.nRoom >= 0) full = std::make_unique<WriteFailure>(r.nRoom);
        EXPECT_FALSE(WritePrivateProfileKeys("Start", r.keys, "TVORK.ini"));
        full.reset();
        EXPECT_EQ(Ini(), kIni);
        EXPECT_EQ(GetPrivateProfileInt("Start", "Port", 0, "TVORK.ini"), 32000u);
    }
}

TEST_F(ProfileTest, WritesFromManyThreadsAreNotLost)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                CString key;
                key.Format("T%dK%d", t, i);
                WritePrivateProfileString("Threads", key, key, "threads.ini");
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 6; ++t) {
        for (int i = 0; i < 10; ++i) {
            CString key;
            key.Format("T%dK%d", t, i);
            EXPECT_EQ(GetProfileText("threads", key, "", "threads.ini"), key);
        }
    }
}

// A parsed settings file is used again while it is unchanged. Every change
// reaches the next read: made by another writer in place with the same size,
// or by replacing or removing the file, right after a read (within one tick
// of the clock the file system stamps changes with) and after the file has
// lain unchanged for seconds.
TEST_F(ProfileTest, EveryChangeReachesTheNextRead)
{
    const std::string path = Real("TVORK.ini");
    auto port = [] { return GetPrivateProfileInt("Start", "Port", 0, "TVORK.ini"); };
    auto withPort = [](int n) { return Replaced(kIni, "Port=32000", "Port=" + std::to_string(n)); };
    for (int n = 32001; n <= 32020; ++n) {
        WriteFileBytes(path, withPort(n));
        EXPECT_EQ(port(), static_cast<UINT>(n));
        EXPECT_EQ(GetProfileText("Start", "Port", "", "TVORK.ini"), CString(std::to_string(n).c_str()));
    }

    // Settled: unchanged for longer than any file system's time stamps are coarse.
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    EXPECT_EQ(port(), 32020u);
    EXPECT_EQ(port(), 32020u);
    WriteFileBytes(path, withPort(32021));
    EXPECT_EQ(port(), 32021u);

    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    EXPECT_EQ(port(), 32021u);
    WriteFileBytes(Real("other.ini"), withPort(32022));
    fs::rename(Real("other.ini"), path);
    EXPECT_EQ(port(), 32022u);
    ASSERT_TRUE(WritePrivateProfileString("Start", "Port", "32023", "TVORK.ini"));
    EXPECT_EQ(port(), 32023u);
    fs::remove(path);
    EXPECT_EQ(port(), 0u);
    char buf[16];
    EXPECT_EQ(GetPrivateProfileString("Start", "Port", "none", buf, sizeof buf, "TVORK.ini"), 4u);
}

// What counts as a damaged line, and the file without them.
TEST(ProfileDamage, DamagedLinesAreFoundAndLeftOut)
{
    struct Row
    {
        std::string bytes;
        int nDamaged;
        int nFirst;
        std::string repaired;
    };
    const Row rows[] = {
        {"[A]\r\nk=v\r\n", 0, 0, "[A]\r\nk=v\r\n"},
        {"[A]\r\nk=v\x1A\x1A", 0, 0, "[A]\r\nk=v\x1A\x1A"},                      // a DOS editor's end mark
        {"\xEF\xBB\xBF[A]\nk=\xE4\xB8\xAD\n", 0, 0, "\xEF\xBB\xBF[A]\nk=\xE4\xB8\xAD\n"},  // UTF-8 with its mark
        {"[A]\r\nk=\xD6\xD0\r\n", 0, 0, "[A]\r\nk=\xD6\xD0\r\n"},                // GBK
        {"[A]\r\nk=\xD6\r\nj=1\r\n", 1, 2, "[A]\r\nj=1\r\n"},                    // a lead byte without its trail
        {"[A]\r\nk=a\rb\r\nj=1", 1, 2, "[A]\r\nj=1"},                            // a carriage return inside a line
        {"[A\r\nk=v\r\n", 1, 1, "k=v\r\n"},                                      // a section never closed
        {std::string("k=v\r\n\0\0\0\r\nx\ty\r\n", 15), 2, 2, "k=v\r\n"},
        {"k=v\r\n\x7F\r\n", 1, 2, "k=v\r\n"},
    };
    for (const Row& row : rows) {
        std::string repaired;
        int nFirst = -1;
        EXPECT_EQ(FindDamagedProfileLines(row.bytes, &repaired, &nFirst), row.nDamaged) << row.bytes;
        EXPECT_EQ(nFirst, row.nFirst) << row.bytes;
        EXPECT_EQ(repaired, row.repaired) << row.bytes;
        EXPECT_EQ(FindDamagedProfileLines(repaired), 0) << "what is left is sound: " << row.bytes;
    }
}
