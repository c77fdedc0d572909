// The database import steps against the simulator's HTTP data server on
// loopback: the files fetched, stored in SQLite in a temporary folder, the
// settings keys, the prompts and every way a step ends early.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DbImportTestSupport.h"
#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "net/DbImport.h"
#include "net/DbImportStep.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

namespace {

// Runs the holder and main-force import steps whole and checks what each leaves behind: table
// rows, "Receive" keys in TVORK.ini, files under temp, message boxes and display calls. Tests that
// need a server call StartSim first, because the port in m_params is known only once the simulator
// prints its READY line. The database, the settings and the display belong to the fixture, so a
// test that runs several steps or cases sees what the earlier ones left unless it clears it.
constexpr int kTradeDate = 20100506;

// What the step showed in the download dialog.
class RecordingDisplay : public CDbImportDisplay
{
public:
    void SetStateText(const CString& s) override { states.push_back(s); }
    void SetMessageText(const CString& s) override { messages.push_back(s); }
    void SetProgressRange(int lo, int hi) override { ranges.push_back({lo, hi}); }
    void SetProgressPos(int n) override { positions.push_back(n); }
    // Looks for the exact text anywhere in the recorded history, so the order and repeats of
    // states don't matter.
    bool SawState(const char* psz) const
    {
        for (const CString& s : states)
            if (s == psz) return true;
        return false;
    }
    // True only if none of the four display calls was made, which is how a test shows that a step
    // ended before it reported anything.
    bool Empty() const { return states.empty() && messages.empty() && ranges.empty() && positions.empty(); }

    std::vector<CString> states, messages;
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> positions;
};

class DbImportStepTest : public dbimporttest::DbImportFolderTest
{
protected:
    void SetUp() override
    {
        DbImportFolderTest::SetUp();
        // The parameters point into the fixture itself, so a test can swap the password, port or
        // database before a run without building them again.
        m_params.pDatabase = &m_db;
        m_params.strServer = "127.0.0.1";
        m_params.strUser = "guest";
        m_params.strPassword = "guest";
        // Read after the base SetUp, which moves the application folder to the temporary one; read
        // earlier, it would name the folder in use before the test.
        m_params.strAppDir = GetAppFolder();
        m_params.nTradeDate = kTradeDate;
        m_params.dwTriggerWaitMs = 20;
        m_params.pDisplay = &m_display;
    }
    void TearDown() override
    {
        // The server stops before the base class closes the database and restores the application
        // folder.
        m_sim.Stop();
        DbImportFolderTest::TearDown();
    }

    // Starts the simulator with its HTTP server; the files of rootFiles
    // (path under the HTTP root, bytes) are served in place of the
    // generated ones.
    void StartSim(std::vector<std::string> extra = {},
                  const std::vector<std::pair<std::string, std::string>>& rootFiles = {})
    {
        const std::string root = m_simDir.path();
        // The first part of each pair starts with a slash: "/vaskeldata/gd10.dat" is written to
        // root + "/http/vaskeldata/gd10.dat".
        for (const auto& f : rootFiles) testsupport::WriteFileBytes(root + "/http" + f.first, f.second);
        // Port 0 lets the system pick free ports, so tests don't collide over fixed numbers; the
        // real ones come back in the READY line.
        std::vector<std::string> args{"--root", root, "--auth-port", "0", "--quote-port", "0", "--http-port", "0",
                                      "--no-stock-list", "--stocks", "400", "--date", std::to_string(kTradeDate)};
        if (!rootFiles.empty()) {
            args.push_back("--http-root");
            args.push_back(root + "/http");
        }
        args.insert(args.end(), extra.begin(), extra.end());
        // ASSERT macros return from the function they stand in, so this helper has to return void.
        ASSERT_TRUE(m_sim.Start(MARKETSIM_PATH, args));
        const std::string line = m_sim.ReadLine(testsupport::kReadyLineWaitMs);
        int nAuth = 0, nQuote = 0, nHttp = 0;
        // sscanf returns the number of converted fields; anything but 3 means that the line was
        // late or of another form, and the line is printed with the failure.
        ASSERT_EQ(std::sscanf(line.c_str(), "READY auth=%d quote=%d http=%d", &nAuth, &nQuote, &nHttp), 3) << line;
        m_params.nPort = nHttp;
        ASSERT_TRUE(nettest::WaitForListener(nHttp));
    }

    // A missing key reads as "", so tests compare with an empty string to show that no date was
    // kept.
    CString Key(const char* pszKey)
    {
        char sz[64] = {0};
        GetPrivateProfileString("Receive", pszKey, "", sz, sizeof sz, m_params.strAppDir + "TVORK.ini");
        return sz;
    }
    // A null value removes the key, as WritePrivateProfileString does, and Key then gives ""
    // again.
    void SetKey(const char* pszKey, const char* pszValue)
    {
        WritePrivateProfileString("Receive", pszKey, pszValue, m_params.strAppDir + "TVORK.ini");
    }

    testsupport::TempDir m_simDir;
    DbImportStepParams m_params;
    RecordingDisplay m_display;
    nettest::ChildProcess m_sim;
};

TEST_F(DbImportStepTest, HolderStepFillsBothTablesAndKeepsTheDateAfterTheLastInsert)
{
    StartSim();
    testsupport::MessageBoxRecorder boxes;
    RunHolderImport(m_params);
    EXPECT_EQ(boxes.Count(), 0u);
    // Twenty companies with ten holders each; the holder named with a quote
    // is stored like the others.
    EXPECT_EQ(Count("TOP10_STOCKHOLDER_DETAIL_TAB"), 200);
    EXPECT_GT(Count("STOCK_CODE_TAB"), 300);
    // The name is bound as a parameter, so its quote needs no escaping in the SQL text.
    EXPECT_GT(Scalar("SELECT count(*) FROM TOP10_STOCKHOLDER_DETAIL_TAB WHERE fld_Stockholder_Name = ? "
                     "AND fld_TOP10_Changed_Date = ?",
                     {CDbValue::Text("O'Neil Capital Partners"), CDbValue::Text("2010-05-06 00:00:00")}),
              0);
    // The holders' company ids lead to stocks.
    EXPECT_EQ(Scalar("SELECT count(*) FROM TOP10_STOCKHOLDER_DETAIL_TAB h JOIN STOCK_CODE_TAB s "
                     "ON s.fld_Corp_ID = h.fld_Corp_ID"),
              200);

    EXPECT_EQ(Key("GDLastRecv"), CString("20100506"));  // the file's header
    // Both fetched files are gone after a complete run; a run that fails may leave one, as the
    // tests of short files and of the dropped table show.
    EXPECT_FALSE(FileExists("temp\\Gd.GD10"));
    EXPECT_FALSE(FileExists("temp\\Gd.stb"));
    for (const char* psz : {"正在下载股东数据", "正在处理股东数据", "正在下载股票基本数据", "正在处理股票基本数据"})
        EXPECT_TRUE(m_display.SawState(psz)) << testsupport::U8(psz);
    EXPECT_TRUE(std::find(m_display.messages.begin(), m_display.messages.end(),
                          CString("下载股东数据,已下载了100%.")) != m_display.messages.end());
    EXPECT_TRUE(std::find(m_display.messages.begin(), m_display.messages.end(),
                          CString("处理股东数据,已处理了 0%.")) != m_display.messages.end());
}

TEST_F(DbImportStepTest, UpToDatePromptCancelSendsNothingAndOkFetchesToday)
{
    StartSim();
    // The key equals the trading date, the one case that counts as up to date and brings the
    // prompt.
    SetKey("GDLastRecv", "20100506");
    testsupport::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDCANCEL);
    RunHolderImport(m_params);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, CString(DB_UP_TO_DATE_TEXT));
    // The masks drop the icon bits and leave the button set and the default button, which is the
    // second one, Cancel.
    EXPECT_EQ(boxes.Boxes()[0].type & (MB_TYPEMASK | MB_DEFMASK), MB_OKCANCEL | MB_DEFBUTTON2);
    EXPECT_TRUE(m_display.Empty());
    EXPECT_EQ(Count("STOCK_CODE_TAB"), 0);  // the stock codes are skipped too

    boxes.QueueAnswer(IDOK);
    RunHolderImport(m_params);
    // The recorder wasn't cleared, so 2 is the first prompt plus one more from this run.
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(Count("TOP10_STOCKHOLDER_DETAIL_TAB"), 200);
    EXPECT_EQ(Key("GDLastRecv"), CString("20100506"));
}

TEST_F(DbImportStepTest, AnOlderKeyAsksForThirtyDaysFromIt)
{
    StartSim();
    // Thirty days after 1 March is 31 March, which is before the trading date, so the range ends
    // there and not on 6 May.
    SetKey("GDLastRecv", "20100301");
    RunHolderImport(m_params);
    // The server dates its file by the range's end.
    EXPECT_EQ(Key("GDLastRecv"), CString("20100331"));
    EXPECT_EQ(Count("TOP10_STOCKHOLDER_DETAIL_TAB"), 200);
}

TEST_F(DbImportStepTest, WithoutAShareholderFileTheStockCodesStillCome)
{
    // The fault is limited to gd10.dat, so stb.dat is still served and the second half of the step
    // can be seen to run.
    StartSim({"--http-fault", "404", "--http-fault-match", "gd10.dat"});
    RunHolderImport(m_params);
    EXPECT_EQ(Count("TOP10_STOCKHOLDER_DETAIL_TAB"), 0);
    EXPECT_EQ(Key("GDLastRecv"), CString(""));
    EXPECT_GT(Count("STOCK_CODE_TAB"), 300);
}

TEST_F(DbImportStepTest, ShortAndEmptyShareholderFiles)
{
    dbimporttest::Holder second;
    // Another company and sequence than the default holder's, since the table refuses a second row
    // with the same company, date and sequence.
    second.corp = 601;
    second.seq = 2;
    // What one served file should lead to: rows stored, the key kept, whether the stock codes
    // followed, and whether the fetched file is still in temp.
    struct Case
    {
        std::string file;
        int holders;
        const char* key;
        bool stockCodes;
        bool tempLeft;
    } cases[] = {
        // No Content-Length worth reading: the step ends.
        {"", 0, "", false, false},
        // Shorter than its header: no key, no stock codes, the file stays.
        {"20100", 0, "", false, true},
        // Only the header: no rows, the key, then the stock codes.
        {"20100505", 0, "20100505", true, false},
        // Two records and a partial one.
        {"20100504" + dbimporttest::HolderBytes({}) + dbimporttest::HolderBytes(second) + std::string(100, 'x'), 2,
         "20100504", true, false},
        // A header that is no date is not kept as the key: a line break in
        // it would add keys of its own to the settings.
        {"\r\nLock=1" + dbimporttest::HolderBytes({}), 1, "", true, false},
        {"20100230" + dbimporttest::HolderBytes({}), 1, "", true, false},
    };
    // The header is 8 bytes and a record 148. The fourth file has 8 + 2 * 148 + 100 = 404 bytes,
    // so two records are read and the last 100 bytes are dropped. "\r\nLock=1" is also exactly 8
    // bytes and so fills the header, while "20100230" has the right length but names no day of the
    // calendar.
    for (const Case& c : cases) {
        StartSim({}, {{"/vaskeldata/gd10.dat", c.file}});
        RunHolderImport(m_params);
        EXPECT_EQ(Count("TOP10_STOCKHOLDER_DETAIL_TAB"), c.holders) << c.file.size();
        EXPECT_EQ(Key("GDLastRecv"), CString(c.key)) << c.file.size();
        // Would be "1" if the fifth file's header had been written to the settings as it came.
        EXPECT_EQ(Key("Lock"), CString("")) << c.file.size();
        EXPECT_EQ(Count("STOCK_CODE_TAB") > 0, c.stockCodes) << c.file.size();
        EXPECT_EQ(FileExists("temp\\Gd.GD10"), c.tempLeft) << c.file.size();
        // The cases share one database, settings file and temp folder. Without this reset, rows, a
        // key or a leftover file of one case would count in the next.
        m_sim.Stop();
        m_db.ExecuteScript("DELETE FROM TOP10_STOCKHOLDER_DETAIL_TAB; DELETE FROM STOCK_CODE_TAB;");
        SetKey("GDLastRecv", nullptr);
        DeleteFile("temp\\Gd.GD10");
    }
}

// A link planted where the step keeps the fetched file is removed, not
// written through.
TEST_F(DbImportStepTest, APlantedLinkAtTheTemporaryFileIsNotFollowed)
{
    StartSim();
    const std::string victim = m_simDir.path() + "/victim.txt";
    testsupport::WriteFileBytes(victim, "keep me");
    // Makes the folders up to the last backslash but not the file, which leaves the name free for
    // the link.
    MakeSureDirectoryPathExists("temp\\Gd.GD10");
    std::filesystem::create_symlink(victim, ToRealPath("temp\\Gd.GD10"));
    RunHolderImport(m_params);
    EXPECT_EQ(testsupport::ReadFileBytes(victim), "keep me");
    EXPECT_EQ(Count("TOP10_STOCKHOLDER_DETAIL_TAB"), 200);
    EXPECT_EQ(Key("GDLastRecv"), CString("20100506"));
}

TEST_F(DbImportStepTest, RefusedLoginPreparesNothing)
{
    StartSim();
    m_params.strPassword = "wrong";
    RunHolderImport(m_params);
    EXPECT_EQ(Count("TOP10_STOCKHOLDER_DETAIL_TAB"), 0);
    // Unlike a missing shareholder file, a refused login keeps the stock codes from coming too.
    EXPECT_EQ(Count("STOCK_CODE_TAB"), 0);
    EXPECT_EQ(Key("GDLastRecv"), CString(""));
}

TEST_F(DbImportStepTest, MainForceStepStoresTheListsAndThenTheDate)
{
    StartSim();
    RunMainForceImport(m_params);
    EXPECT_EQ(Count("PUBLIC_NEWS_TAB"), 10);
    EXPECT_EQ(Key("ZLLastRecv"), CString("20100506"));
    EXPECT_FALSE(FileExists("temp\\zltc.dat"));
    // No office keeps an ideographic space.
    const char* const pszAnyOffice = "SELECT count(*) FROM PUBLIC_NEWS_TAB WHERE fld_Sales_Name1 %s ? OR "
                                     "fld_Sales_Name2 %s ? OR fld_Sales_Name3 %s ? OR fld_Sales_Name4 %s ? OR "
                                     "fld_Sales_Name5 %s ?";
    // The operator is formatted into the text because SQL can't bind one; the value is bound five
    // times, once for each office column.
    auto anyOffice = [&](const char* pszOp, const CDbValue& v) {
        CString sql;
        sql.Format(pszAnyOffice, pszOp, pszOp, pszOp, pszOp, pszOp);
        return Scalar(sql, {v, v, v, v, v});
    };
    EXPECT_EQ(anyOffice("LIKE", CDbValue::Text("%\xA1\xA1%")), 0);
    // Shows that the office columns do hold names, so the zero above isn't merely the result of
    // empty columns.
    EXPECT_GT(anyOffice("=", CDbValue::Text("申银万国证券上海新昌路营业部")), 0);
}

TEST_F(DbImportStepTest, MainForceDateStaysWhenNothingCouldBeStored)
{
    // The date is written only once the rows are in: a table that takes
    // nothing, a file shorter than its header or a cut transfer leave it.
    StartSim({}, {{"/vaskeldata/zltc.dat", "2010"}});
    // Four bytes are fewer than the 8 of the header, so there is no date to keep.
    RunMainForceImport(m_params);
    EXPECT_EQ(Key("ZLLastRecv"), CString(""));
    m_sim.Stop();

    StartSim({"--http-fault", "cut", "--http-fault-match", "zltc.dat"});
    RunMainForceImport(m_params);
    EXPECT_EQ(Key("ZLLastRecv"), CString(""));
    EXPECT_EQ(Count("PUBLIC_NEWS_TAB"), 0);
    m_sim.Stop();

    StartSim();
    // The transfer itself succeeds here; only the insert has nowhere to go.
    ASSERT_TRUE(m_db.ExecuteScript("DROP TABLE PUBLIC_NEWS_TAB"));
    RunMainForceImport(m_params);
    EXPECT_EQ(Key("ZLLastRecv"), CString(""));
    // The fetched file stays when its rows could not be stored, whereas a successful run removes
    // it.
    EXPECT_TRUE(FileExists("temp\\zltc.dat"));
}

TEST_F(DbImportStepTest, ClosedDatabaseIsReportedOncePerStep)
{
    testsupport::MessageBoxRecorder boxes;
    m_db.Close();
    RunHolderImport(m_params);
    RunMainForceImport(m_params);
    m_params.pDatabase = nullptr;
    RunHolderImport(m_params);
    // Two runs on a closed database and one with no database at all give one box each.
    ASSERT_EQ(boxes.Count(), 3u);
    for (const CString& s : boxes.Texts()) EXPECT_EQ(s, CString("初始化数据库错误!"));
    EXPECT_TRUE(m_display.Empty());
}

TEST_F(DbImportStepTest, RefusedConnectionsEndTheStepWithNothingImported)
{
    // Must live until both steps have run, since they are pointed at its port.
    const nettest::HeldPort nobody;
    m_params.nPort = nobody.Port();
    testsupport::MessageBoxRecorder boxes;
    RunHolderImport(m_params);
    RunMainForceImport(m_params);
    // A refused connection ends the step silently, unlike a closed database, which brings a box.
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Key("GDLastRecv"), CString(""));
    EXPECT_EQ(Key("ZLLastRecv"), CString(""));
    EXPECT_TRUE(m_display.Empty());
}

TEST_F(DbImportStepTest, RequestsCarryTheKindRangeAndLogin)
{
    // Only addresses are built here, so no server is started.
    m_params.nPort = 8080;
    EXPECT_EQ(GetImportTriggerUrl(m_params, "GD10", "2010040620100506"),
              CString("http://127.0.0.1:8080/isapidll\\download.dll?getfile&GD10&2010040620100506&guest&guest"));
    EXPECT_EQ(GetImportFileUrl(m_params, IMPORT_STOCK_CODE), CString("http://127.0.0.1:8080/vaskeldata/stb.dat"));
    // A server name that brings its own port keeps it, and nPort is left out: the result has :81
    // and not :8080.
    m_params.strServer = "10.0.0.1:81";
    EXPECT_EQ(GetImportFileUrl(m_params, IMPORT_MAIN_FORCE), CString("http://10.0.0.1:81/vaskeldata/zltc.dat"));
}

}  // namespace
