// Start-up and shut-down of the application object in a temporary
// application folder: settings read, folder tree made, tables loaded, and
// what is written back at exit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "app/NewsList.h"
#include "app/StockApp.h"
#include "data/DataTables.h"
#include "data/ExRight.h"
#include "data/Goods.h"
#include "data/StockListFile.h"
#include "controls/ColorTable.h"
#include "formula/FormulaList.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

class AppStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("TVORK_KEY_FILE", (m_dir.path() + "/key/secret.key").c_str(), 1);
        SetAppFolder(CString(m_dir.path().c_str()));
        app_testing::ResetApp();
    }
    void TearDown() override { unsetenv("TVORK_KEY_FILE"); }

    void WriteIni(const std::string& text) { WriteFileBytes(m_dir.file("TVORK.ini"), text); }
    void Start()
    {
        theApp.InitAppFolder(FALSE);
        theApp.ReadStartupSettings();
        theApp.CreateFolderTree();
        theApp.LoadTables();
    }
    CString Ini(const char* section, const char* key) { return GetProfileText(section, key, "<none>", "TVORK.ini"); }

    testsupport::TempDir m_dir;
};

TEST_F(AppStartup, CreatesTheFolderTreeAndTakesDefaultsFromAnEmptySettingsFile)
{
    Start();
    for (const char* folder :
         {"Group", "User", "Temp", "Data", "Data\\news", "Data\\shanghai\\buysell\\tranExp", "Data\\shanghai\\Tool",
          "Data\\shenzhen\\buysell\\bb", "Data\\shenzhen\\hisday", "Data\\shenzhen\\minute", "Data\\shenzhen\\info"})
        EXPECT_TRUE(FolderExists(folder)) << folder;
    const CString dir = theApp.m_strAppDir;
    ASSERT_FALSE(dir.IsEmpty());
    EXPECT_EQ(dir[dir.GetLength() - 1], '\\');
    EXPECT_EQ(dir.Find("\\\\"), -1) << "a single trailing backslash";

    // The counts default to "1": one empty entry each.
    EXPECT_EQ(theApp.m_hosts, std::vector<CString>{CString()});
    EXPECT_EQ(theApp.m_webNotKeys, std::vector<CString>{CString()});
    EXPECT_EQ(theApp.m_nTradeDate, 20000216);
    EXPECT_EQ(theApp.m_nStartTradeDate, 20000216);
    EXPECT_EQ(theApp.m_nDownLoadDate, 19990101);
    EXPECT_EQ(theApp.m_strVersion, "V 1.80");
    EXPECT_EQ(theApp.m_nProxyPort, 1080);
    EXPECT_EQ(theApp.m_nPankouRefreshTime, 2000);
    EXPECT_EQ(g_nCyIndexCode, 1399300);
    EXPECT_EQ(theApp.m_strPassword, DEFAULT_INIT_PASSWORD) << "the initial password is a setting with that default";
    EXPECT_NE(theApp.m_nLocalDate, 0);
    EXPECT_GE(theApp.GetFormulas().GetCount(), 5) << "the built-in formulas";
}

TEST_F(AppStartup, ReadsHostListsAsTheCountSays)
{
    struct Case
    {
        const char* total;
        std::vector<CString> expected;
    };
    const Case cases[] = {
        {"3", {"甲(127.0.0.1)", "", "丙(127.0.0.3)"}},
        {"x", {}},
        {"0", {}},
        {"1", {"甲(127.0.0.1)"}},
    };
    for (const Case& c : cases) {
        WriteIni(std::string("[Host]\r\nHosttotal=") + c.total +
                 "\r\nIP1=甲(127.0.0.1)\r\nIP3=丙(127.0.0.3)\r\n[WebNotKey]\r\nstrcount=2\r\nNotKey1=login\r\n");
        theApp.InitAppFolder(FALSE);
        theApp.ReadStartupSettings();
        EXPECT_EQ(theApp.m_hosts, c.expected) << c.total;
        EXPECT_EQ(theApp.m_webNotKeys, (std::vector<CString>{"login", ""}));
    }
}

// What start-up could not read is told once, in one box naming each file and
// what was kept; a start that read everything shows nothing.
TEST_F(AppStartup, FilesThatCouldNotBeReadAreToldOnce)
{
    testsupport::MessageBoxRecorder boxes;
    Start();
    theApp.ReportLoadProblems();
    EXPECT_EQ(boxes.Count(), 0u);

    ASSERT_TRUE(CreateDirectory("TVORK.ini"));  // there, but no file to read
    std::string list = BuildStockList({});
    CGoods bogus;
    bogus.m_cMarket = 0;
    bogus.m_nCode = 1959847527;
    bogus.SetName("xx", 2);
    std::vector<CGoods*> records{&bogus};
    WriteFileBytes(m_dir.file("Group/TVGoods.dat"), BuildStockList(records));
    WriteFileBytes(m_dir.file("TVNews.dat"), std::string(7, 'x'));
    WriteFileBytes(m_dir.file("TVORK.ind"), std::string(4000, 'z'));
    app_testing::ResetApp();
    Start();
    theApp.ReportLoadProblems();
    ASSERT_EQ(boxes.Count(), 1u);
    const CString text = boxes.Texts()[0];
    for (const char* pszFile : {"TVORK.ini", "TVGoods.dat", "TVNews.dat", "TVORK.ind", "TVORKBak.ind"})
        EXPECT_NE(text.Find(pszFile), -1) << pszFile << " in " << text;
    theApp.ReportLoadProblems();
    EXPECT_EQ(boxes.Count(), 1u) << "once";

    // The damaged formula file is kept as the backup at exit.
    theApp.GetFormulas().SaveFormulas();
    EXPECT_EQ(ReadFileBytes(m_dir.file("TVORKBak.ind")), std::string(4000, 'z'));
}

// A damaged settings file is told in the start box, kept as it was, and
// rewritten without its damaged lines, so that what they held takes its
// default and the next start finds a sound file.
TEST_F(AppStartup, ADamagedSettingsFileIsToldKeptAndMended)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* firstLine;
        std::string mended;
    };
    const std::string head = "[System]\r\nValueDate=20240102\r\n";
    static const char kValue[] = "UserName=ab\0\x13\xFF";
    const Case cases[] = {
        {"bytes that are not text in a value", head + std::string(kValue, sizeof kValue - 1) + "\r\nLock=1\r\n",
         "第3行", head + "Lock=1\r\n"},
        {"zeros where the file was (lost at a power cut)", std::string(600, '\0'), "第1行", ""},
        {"a line cut short at the end", head + "UserNa", "第3行", head},
        {"bytes that are neither GBK nor UTF-8", head + "UserName=\x80\x80z\r\n", "第3行", head},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::MessageBoxRecorder boxes;
        std::filesystem::remove(m_dir.file("TVORKBak.ini"));
        WriteIni(c.bytes);
        app_testing::ResetApp();
        Start();
        EXPECT_EQ(Ini("System", "UserName"), "<none>") << "a damaged value is not used";
        EXPECT_EQ(ReadFileBytes(m_dir.file("TVORKBak.ini")), c.bytes);
        EXPECT_EQ(ReadFileBytes(m_dir.file("TVORK.ini")), c.mended);
        theApp.ReportLoadProblems();
        ASSERT_EQ(boxes.Count(), 1u);
        for (const char* pszPart : {"TVORK.ini", "TVORKBak.ini", c.firstLine})
            EXPECT_NE(boxes.Texts()[0].Find(pszPart), -1) << pszPart << " in " << boxes.Texts()[0];

        // The next start reads a sound file and says nothing.
        app_testing::ResetApp();
        Start();
        theApp.ReportLoadProblems();
        EXPECT_EQ(boxes.Count(), 1u);
    }
}

// Ex-rights files whose damage their length does not show (the server's
// events cut at a record's end beside a whole table), and a journal that is
// a FIFO, are told in the start box; the table keeps every event.
TEST_F(AppStartup, ExRightFilesAtOddsAreToldInTheStartBox)
{
    testsupport::MessageBoxRecorder boxes;
    Start();
    CExRightArray events;
    for (int nCode = 1; nCode <= 8; ++nCode) {
        ExRightRecord rec{};
        rec.m_nCode = nCode;
        rec.m_nDate = 20240102;
        rec.m_nDividend = 100 * nCode;
        events.InsertSorted(rec);
    }
    GetDataTables().RebuildExRights(events);
    ASSERT_TRUE(GetDataTables().SaveExRights());
    const std::string server = ReadFileBytes(m_dir.file("Data/TVcqServer.dat"));
    ASSERT_EQ(server.size(), 8 * sizeof(ExRightRecord));
    WriteFileBytes(m_dir.file("Data/TVcqServer.dat"), server.substr(0, server.size() / 2));
    ASSERT_EQ(mkfifo(m_dir.file("Data/TVcqSave.jnl").c_str(), 0644), 0);

    app_testing::ResetApp();
    Start();
    theApp.ReportLoadProblems();
    ASSERT_EQ(boxes.Count(), 1u);
    const CString text = boxes.Texts()[0];
    for (const char* pszPart : {"TVcqServer.dat", "TVcqServerBad.dat", "TVcqBad.dat", "TVcqSaveBad.jnl"})
        EXPECT_NE(text.Find(pszPart), -1) << pszPart << " in " << text;
    EXPECT_EQ(GetDataTables().GetExRightCount(), 8);
    EXPECT_EQ(ReadFileBytes(m_dir.file("Data/TVcqServerBad.dat")), server.substr(0, server.size() / 2));
}

// Files a user can really have are read as they are and nothing is said.
TEST_F(AppStartup, SoundSettingsFilesAreNotTakenForDamaged)
{
    const std::string files[] = {
        "[Host]\r\nHosttotal=1\r\nIP1=甲(127.0.0.1)\r\n",
        // saved as UTF-8 by a desktop editor, with its byte-order mark
        "\xEF\xBB\xBF; \xE8\xAE\xBE\xE7\xBD\xAE\n[System]\nUserName=\xE5\xBC\xA0\xE4\xB8\x89\n",
        "# notes\r\n\r\n  [System]  \r\n\tUserName = guest \r\nURL=http://a/b?c=d\r\nEmpty=\r\n\x1A",
        "[System]\nValueDate=20240102",  // no line end at the end
        "",
    };
    for (const std::string& file : files) {
        testsupport::MessageBoxRecorder boxes;
        WriteIni(file);
        app_testing::ResetApp();
        Start();
        theApp.ReportLoadProblems();
        EXPECT_EQ(boxes.Count(), 0u) << file;
        EXPECT_EQ(ReadFileBytes(m_dir.file("TVORK.ini")), file);
        EXPECT_FALSE(std::filesystem::exists(m_dir.file("TVORKBak.ini")));
    }
}

// A backup already there (the user's own copy of good settings, or the file
// an earlier damage left) is never replaced: the next free name is taken.
TEST_F(AppStartup, ADamagedSettingsFileNeverReplacesABackupThere)
{
    const std::string good = "[System]\r\nUserName=甲\r\n";
    WriteFileBytes(m_dir.file("TVORKBak.ini"), good);
    static const char kDamaged[] = "[System]\r\nUserName=\0\0";
    const std::string damaged(kDamaged, sizeof kDamaged - 1);
    WriteIni(damaged);
    testsupport::MessageBoxRecorder boxes;
    Start();
    EXPECT_EQ(ReadFileBytes(m_dir.file("TVORKBak.ini")), good);
    EXPECT_EQ(ReadFileBytes(m_dir.file("TVORKBak2.ini")), damaged);
    theApp.ReportLoadProblems();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Texts()[0].Find("TVORKBak2.ini"), -1) << boxes.Texts()[0];
}

// At close a full disk loses nothing (every file keeps what it held) and the
// user is told, in a box that goes by itself when nobody is there to answer.
TEST_F(AppStartup, WhatTheCloseCouldNotSaveIsToldInABoxThatGoesByItself)
{
    WriteIni("[System]\r\nValueDate=20240102\r\n");
    Start();
    theApp.SaveState();
    const std::string ini = ReadFileBytes(m_dir.file("TVORK.ini"));
    const std::string formulas = ReadFileBytes(m_dir.file("TVORK.ind"));
    auto* pNews = new NewsTitleRecord{};
    pNews->nNewsId = 7;
    pNews->nDate = 20240102;
    GetNewsList().InsertNews(pNews);
    auto* pGoods = new CGoods;
    pGoods->m_cMarket = 0;
    pGoods->m_nCode = 600000;
    pGoods->SetName("浦发银行", 8);
    ASSERT_GE(theApp.AddStock(pGoods), 0);
    {
        CSingleLock lock(&theApp.m_dataLock, TRUE);
        theApp.m_nTradeDate = 20240105;
    }

    testsupport::MessageBoxRecorder boxes;
    size_t nBoxesAtRelease = 99;
    theApp.m_hSingleMutex = std::shared_ptr<void>(&nBoxesAtRelease, [&](void*) { nBoxesAtRelease = boxes.Count(); });
    platform_testing::FailWritesAfter(0);
    theApp.FinishExit();
    platform_testing::ClearWriteFailure();
    EXPECT_EQ(nBoxesAtRelease, 0u) << "the single-instance lock goes before the box: a new start need not wait";
    ASSERT_EQ(boxes.Count(), 1u);
    const testsupport::MessageBoxRecorder::Box box = boxes.Boxes()[0];
    for (const char* pszFile : {"TVORK.ini", "TVORK.ind", "TVGoods.dat", "TVNews.dat"})
        EXPECT_NE(box.text.Find(pszFile), -1) << pszFile << " in " << box.text;
    EXPECT_EQ(box.nTimeout, UNSAVED_BOX_TIMEOUT_MS);
    EXPECT_GT(box.nTimeout, 0u);
    EXPECT_EQ(ReadFileBytes(m_dir.file("TVORK.ini")), ini);
    EXPECT_EQ(ReadFileBytes(m_dir.file("TVORK.ind")), formulas);

    // Room again: a close that saves everything says nothing.
    theApp.SaveState();
    theApp.ReportSaveProblems();
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(Ini("System", "ValueDate"), "20240105");
}

// Saves killed half way leave their temporary files in whatever folder they
// wrote: the start removes them from every folder of the tree.
TEST_F(AppStartup, StaleSavesAreRemovedFromEveryFolderTheProgramSavesInto)
{
    const std::string stale = ".999999999.1.0a1b2c3d.tmp";
    const std::vector<std::string> files = {
        "TVORK.ini", "自定义板块/甲.BLK", "Group/001行业板块/银行.BLK", "Group/MorvaneServices/F9/F9list.xml",
        "Group/xml/OrkUrlList.xml", "Data/shanghai/buysell/bs/600000.dat", "Data/news/17.txt", "User/account/a.act",
    };
    for (const std::string& file : files) WriteFileBytes(m_dir.file(file + stale), "x");
    WriteFileBytes(m_dir.file("Group/xml/mine.tmp"), "x");
    theApp.InitAppFolder(FALSE);
    theApp.RemoveStaleSaves();
    theApp.EndStaleSweep(FALSE);
    for (const std::string& file : files) EXPECT_FALSE(std::filesystem::exists(m_dir.file(file + stale))) << file;
    EXPECT_TRUE(std::filesystem::exists(m_dir.file("Group/xml/mine.tmp"))) << "not a save's";
}

TEST_F(AppStartup, ExitWritesBackTheRaisedTradingDateAndSavesTheTables)
{
    WriteIni("[System]\r\nValueDate=20240102\r\nDownLoadDate=20231229\r\n[User]\r\nColor=深蓝\r\n");
    Start();
    EXPECT_EQ(theApp.m_nTradeDate, 20240102);
    {
        CSingleLock lock(&theApp.m_dataLock, TRUE);
        theApp.m_nTradeDate = 20240105;  // raised by the server during the run
    }
    theApp.m_nCqUpDate = 20240104;
    g_strColorScheme = "深蓝";
    auto* goods = new CGoods;
    goods->m_cMarket = 0;
    goods->m_nCode = 600000;
    goods->SetName("浦发银行", 8);
    ASSERT_GE(theApp.AddStock(goods), 0);

    theApp.SaveState();

    EXPECT_EQ(Ini("System", "ValueDate"), "20240105");
    EXPECT_EQ(Ini("System", "CQ_UpDate"), "20240104");
    EXPECT_EQ(Ini("System", "DownLoadDate"), "20231229");
    EXPECT_EQ(Ini("User", "Color"), "深蓝");
    EXPECT_FALSE(ReadFileBytes(m_dir.file("TVORK.ind")).empty()) << "the formula file";
    // The stock list came back with the record added during the run.
    app_testing::ResetApp();
    theApp.LoadStockList();
    ASSERT_NE(theApp.FindStock(600000), nullptr);
    EXPECT_EQ(theApp.FindStock(600000)->GetName(), "浦发银行");
}

TEST_F(AppStartup, ReadsTheProxyPasswordItStoredEncrypted)
{
    WriteIni("[Proxy]\r\nUse=1\r\nAddress=10.0.0.9\r\nPort=1081\r\nUserName=px\r\nPassword=plainsecret\r\n");
    theApp.InitAppFolder(FALSE);
    theApp.ReadStartupSettings();
    EXPECT_TRUE(theApp.m_bUseProxy);
    EXPECT_EQ(theApp.m_strProxyAddr, "10.0.0.9");
    EXPECT_EQ(theApp.m_nProxyPort, 1081);
    EXPECT_EQ(theApp.m_strProxyPassword, "plainsecret");
    // The clear value of an earlier version does not stay in the file.
    EXPECT_EQ(ReadFileBytes(m_dir.file("TVORK.ini")).find("plainsecret"), std::string::npos);
}

TEST_F(AppStartup, ShutDownWaitsForTableWritersAndRefusesNewOnes)
{
    Start();
    std::atomic<bool> writing{false}, release{false}, wrote{false};
    std::thread worker([&] {
        CStockApp::CTableWriter writer(theApp);
        ASSERT_TRUE(writer.IsGranted());
        writing = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        wrote = true;
    });
    while (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::atomic<bool> saved{false};
    std::thread exiting([&] {
        theApp.SaveState();
        saved = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(saved) << "the tables are not saved while a worker writes them";
    release = true;
    exiting.join();
    worker.join();
    EXPECT_TRUE(wrote);
    EXPECT_TRUE(saved);
    CStockApp::CTableWriter late(theApp);
    EXPECT_FALSE(late.IsGranted()) << "no worker writes once the shut-down has begun";
}

TEST_F(AppStartup, DisplayModesAreExclusive)
{
    theApp.SetBlockMode();
    EXPECT_TRUE(theApp.m_bBlockMode && !theApp.m_bHomeMode && !theApp.m_bWindowMode);
    theApp.SetWindowMode();
    EXPECT_TRUE(!theApp.m_bBlockMode && !theApp.m_bHomeMode && theApp.m_bWindowMode);
    theApp.SetHomeMode();
    EXPECT_TRUE(!theApp.m_bBlockMode && theApp.m_bHomeMode && !theApp.m_bWindowMode);
}

TEST_F(AppStartup, UrlListLooksNamesUpExactly)
{
    theApp.SetWebUrls({{"我的首页", "http://a/home"}, {"webservice", "http://a/ws"}});
    EXPECT_EQ(theApp.GetWebUrl("我的首页"), "http://a/home");
    EXPECT_EQ(theApp.GetWebUrl("WEBSERVICE"), "");
    EXPECT_EQ(theApp.GetWebUrl("定制栏目"), "");
}

}  // namespace
