// The detectors' statements against a database filled by the real import
// steps from the simulator's import files, plus rows stored through the
// import's own insert whose names hold quotes and wildcard characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DbImportTestSupport.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "dialogs/DetectorQueries.h"
#include "net/DbImportStep.h"
#include "platform/Database.h"
#include "platform/MessageBox.h"

namespace {

using testsupport::U8;
// The simulator and the import step both get this date, and the tests compare against it as the
// literal text "20100506", so a change here means changing those strings too.
constexpr int kTradeDate = 20100506;

// Lets the import run without a window: progress and messages are dropped, and a question is
// answered with IDOK at once, so no test waits for a user.
class SilentDisplay : public CDbImportDisplay
{
public:
    void SetStateText(const CString&) override {}
    void SetMessageText(const CString&) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    void ShowMessage(const CString&) override {}
    int Ask(const CString&, UINT) override { return IDOK; }
};

class DetectorQueriesTest : public dbimporttest::DbImportFolderTest
{
protected:
    // Hides the inherited suite-level hook, since gtest calls the fixture's own static function;
    // the preparation is done per test in SetUp instead.
    static void SetUpTestSuite() {}

    void SetUp() override
    {
        DbImportFolderTest::SetUp();
        const std::string root = m_simDir.path();
        // Port 0 leaves the choice of port to the simulator, so the numbers in use are known only
        // from its READY line.
        ASSERT_TRUE(m_sim.Start(MARKETSIM_PATH, {"--root", root, "--auth-port", "0", "--quote-port", "0",
                                                 "--http-port", "0", "--no-stock-list", "--stocks", "400", "--date",
                                                 std::to_string(kTradeDate)}));
        const std::string line = m_sim.ReadLine(testsupport::kReadyLineWaitMs);
        int nAuth = 0, nQuote = 0, nHttp = 0;
        // sscanf returns the number of values converted, so anything but 3 means the line is
        // missing or malformed and nHttp can't be used.
        ASSERT_EQ(std::sscanf(line.c_str(), "READY auth=%d quote=%d http=%d", &nAuth, &nQuote, &nHttp), 3) << line;
        ASSERT_TRUE(nettest::WaitForListener(nHttp));
        DbImportStepParams params;
        params.pDatabase = &m_db;
        params.strServer = "127.0.0.1";
        params.nPort = nHttp;
        params.strUser = "guest";
        params.strPassword = "guest";
        params.strAppDir = GetAppFolder();
        params.nTradeDate = kTradeDate;
        params.dwTriggerWaitMs = 20;
        params.pDisplay = &m_display;
        // Nothing is checked at these two calls; the row counts after them show whether the import
        // filled the tables. The simulator can stop then, as the queries need only the database.
        RunHolderImport(params);
        RunMainForceImport(params);
        m_sim.Stop();
        ASSERT_GT(Count("STOCK_CODE_TAB"), 0);
        ASSERT_GT(Count("TOP10_STOCKHOLDER_DETAIL_TAB"), 0);
        ASSERT_GT(Count("PUBLIC_NEWS_TAB"), 0);
    }
    void TearDown() override
    {
        // Needed although SetUp stops the simulator too: a failed ASSERT there returns early, and
        // gtest still runs TearDown.
        m_sim.Stop();
        DbImportFolderTest::TearDown();
    }

    // A code that has shareholders: the stock of the first company id.
    CString CodeWithHolders()
    {
        // The join leaves out stocks without holder rows, and ordering by code makes the choice
        // the same on each run.
        const auto rows = Select("select s.fld_Stock_Code from STOCK_CODE_TAB s join TOP10_STOCKHOLDER_DETAIL_TAB h "
                                 "on h.fld_Corp_ID = s.fld_Corp_ID order by s.fld_Stock_Code limit 1",
                                 1);
        return rows.empty() ? CString() : rows[0][0].GetText();
    }
    CString CodeWithSeats()
    {
        const auto rows = Select("select fld_Stock_Code from PUBLIC_NEWS_TAB order by fld_Stock_Code limit 1", 1);
        return rows.empty() ? CString() : rows[0][0].GetText();
    }
    // A main-force row through the import's own insert statement.
    void InsertSeatRow(const CString& strCode, const CString& strDate, const std::vector<CString>& names)
    {
        CDbRow row{CDbValue::Text(strCode), CDbValue::Integer(0), CDbValue::Text(strDate)};
        for (size_t i = 0; i < 5; ++i) {
            row.push_back(CDbValue::Text(i < names.size() ? names[i] : CString()));
            row.push_back(CDbValue::Real(100.0 * static_cast<double>(i + 1) + 0.25));
        }
        // A failed ASSERT here leaves only this helper; the calling test is marked failed but
        // carries on.
        ASSERT_TRUE(m_db.Execute(GetDbImportFormat(IMPORT_MAIN_FORCE).pszInsertSql, row)) << U8(m_db.GetLastError());
    }

    testsupport::TempDir m_simDir;
    nettest::ChildProcess m_sim;
    SilentDisplay m_display;
};

TEST_F(DetectorQueriesTest, TenShareholdersOfAStockWithoutBlanks)
{
    const CString strCode = CodeWithHolders();
    ASSERT_FALSE(strCode.IsEmpty());
    std::vector<DetectorRow> rows;
    ASSERT_TRUE(QueryStockHolders(m_db, strCode, rows));
    ASSERT_EQ(rows.size(), 10u);
    for (const DetectorRow& r : rows) {
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0].Find(' '), -1) << U8(r[0]);
        EXPECT_NE(r[1].Find('.'), -1);  // "#0.00"
        // The point and two decimals make three characters: in "12.50" the point is at 2 and the
        // length is 5.
        EXPECT_EQ(r[1].GetLength() - r[1].Find('.'), 3);
    }
    // An unknown code has no company: no rows, no failure.
    EXPECT_TRUE(QueryStockHolders(m_db, "999999", rows));
    EXPECT_TRUE(rows.empty());
    // A code that would end the statement early is just an unknown code.
    EXPECT_TRUE(QueryStockHolders(m_db, "1' or '1'='1", rows));
    EXPECT_TRUE(rows.empty());
}

TEST_F(DetectorQueriesTest, StocksOfAShareholderNamedWithAQuote)
{
    std::vector<DetectorRow> rows;
    ASSERT_TRUE(QueryHolderStocks(m_db, "O'Neil Capital Partners", rows));
    ASSERT_FALSE(rows.empty());
    for (const DetectorRow& r : rows) {
        ASSERT_EQ(r.size(), 5u);
        EXPECT_EQ(r[1].GetLength(), 6);
        EXPECT_EQ(r[2], CString("20100506"));
    }
    // The name shown in the holder list has no blanks; the stored one has.
    const auto expected = Scalar("select count(*) from TOP10_STOCKHOLDER_DETAIL_TAB where fld_Stockholder_Name = ?",
                                 {CDbValue::Text("O'Neil Capital Partners")});
    EXPECT_EQ(static_cast<long long>(rows.size()), expected);
}

TEST_F(DetectorQueriesTest, FiveSeatRowsPerPublicationNewestFirst)
{
    const CString strCode = CodeWithSeats();
    ASSERT_FALSE(strCode.IsEmpty());
    // Stored with dashes but expected back as "20100401". Being older than the imported date, this
    // publication comes last, and its fifth seat is the very last row, with 500.25.
    InsertSeatRow(strCode, "2010-04-01", {"甲营业部", "乙营业部", "丙营业部", "丁营业部", "戊营业部"});
    std::vector<DetectorRow> rows;
    ASSERT_TRUE(QueryStockSeats(m_db, strCode, rows));
    // Counted after the insert, so the added publication is included.
    const long long nPublications =
        Scalar("select count(*) from PUBLIC_NEWS_TAB where fld_Stock_Code = ?", {CDbValue::Text(strCode)});
    ASSERT_EQ(static_cast<long long>(rows.size()), 5 * nPublications);
    EXPECT_EQ(rows.front()[2], CString("20100506"));
    EXPECT_EQ(rows.back()[2], CString("20100401"));
    EXPECT_EQ(rows.back()[0], CString("戊营业部"));
    EXPECT_EQ(rows.back()[1], CString("500.25"));
    for (const DetectorRow& r : rows) EXPECT_EQ(r[0].Find("　"), -1) << U8(r[0]);
}

TEST_F(DetectorQueriesTest, SeatPrefixMatchEscapesWildcards)
{
    const CString strCode = CodeWithSeats();
    ASSERT_FALSE(strCode.IsEmpty());
    // The rows come in pairs: unescaped, "100%" would also match "100X营业部" and "a_b" would also
    // match "aXb营业部", adding a second date to the result.
    InsertSeatRow(strCode, "2010-04-01", {"100%营业部", "x"});
    InsertSeatRow(strCode, "2010-04-02", {"100X营业部", "y"});
    InsertSeatRow(strCode, "2010-04-03", {"a_b营业部", "z"});
    InsertSeatRow(strCode, "2010-04-04", {"aXb营业部", "w"});
    // The match is in second position, so 200.25 is expected: the amount must belong to the
    // matching seat, not to the first one.
    InsertSeatRow(strCode, "2010-04-05", {"x", "O'Brien营业部"});
    // A stock that the code table does not know is left out.
    InsertSeatRow("12345", "2010-04-06", {"100%营业部"});

    struct Case
    {
        const char* pszSeat;
        std::vector<std::string> dates;
        const char* pszAmount;
    };
    // The lone "%" must find nothing, because no stored name starts with a percent sign; as a
    // wildcard it would match every name.
    const Case cases[] = {
        {"100%", {"20100401"}, "100.25"},
        {"a_b", {"20100403"}, "100.25"},
        {"O'Brien", {"20100405"}, "200.25"},
        {"%", {}, ""},
    };
    for (const Case& c : cases) {
        std::vector<DetectorRow> rows;
        ASSERT_TRUE(QuerySeatStocks(m_db, c.pszSeat, rows)) << c.pszSeat;
        std::vector<std::string> dates;
        for (const DetectorRow& r : rows) dates.push_back(U8(r[2]));
        EXPECT_EQ(dates, c.dates) << c.pszSeat;
        if (!rows.empty()) {
            EXPECT_EQ(rows[0][1], strCode);
            EXPECT_EQ(U8(rows[0][3]), c.pszAmount);
        }
    }
    // A seat of the simulator's files is found on its stocks, newest first.
    std::vector<DetectorRow> rows;
    ASSERT_TRUE(QuerySeatStocks(m_db, "机构专用", rows));
    ASSERT_FALSE(rows.empty());
    // With "greater than" as the order, equal dates are accepted, and eight-digit dates compare as
    // text in calendar order.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                               [](const DetectorRow& a, const DetectorRow& b) { return U8(a[2]) > U8(b[2]); }));
    // The backslash is the escape character, so it is doubled itself; only the final "%" stays a
    // wildcard.
    EXPECT_EQ(LikePrefixPattern("a%b_c\\"), CString("a\\%b\\_c\\\\%"));
}

}  // namespace
