// The import files filling an SQLite database in a temporary folder, and the
// date window a download asks for.
#include <gtest/gtest.h>

#include <vector>

#include "DbImportTestSupport.h"

using namespace dbimporttest;

namespace {

// Feeds import files built in memory through SplitImportFile and InsertImportRows, with no server
// involved, and checks the three counts, the record numbers given to the callback and the rows
// read back. The split cuts the bytes into records without touching the database; the insert then
// takes them one by one, so a refused record doesn't stop those after it. The date tests at the
// end need neither folder nor database and call the range functions directly.
class DbImportTest : public DbImportFolderTest
{
protected:
    // Splits the file and inserts it; the records onRow saw.
    std::vector<int> Import(DbImportKind kind, const std::string& bytes, DbImportCounts& counts)
    {
        // Holds record numbers in file order. A refused record is reported as well, a skipped one
        // is not.
        std::vector<int> seen;
        DbImportFile file;
        // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(SplitImportFile(kind, bytes, file));
        EXPECT_TRUE(InsertImportRows(m_db, kind, file, [&](int i) { seen.push_back(i); }, &counts));
        return seen;
    }
};

TEST_F(DbImportTest, ShareholderRowsGoInAndRefusedRowsLoseOnlyThemselves)
{
    Holder a;
    a.name = "O'Neil 投资";
    a.vol = 1500000.0f;
    a.rate = 12.5f;
    Holder dup = a;  // the same company, date and sequence again
    dup.name = "other";
    Holder badType = a;
    badType.seq = 3;
    // The type field holds 10 bytes, so the file carries only "x'); DELET". That is no number, and
    // the row is refused.
    badType.type = "x'); DELETE FROM TOP10_STOCKHOLDER_DETAIL_TAB; --";
    Holder b;
    b.seq = 2;
    b.name = "第二股东";
    b.type = "2";
    const std::string bytes = std::string("20100506") + HolderBytes(a) + HolderBytes(dup) + HolderBytes(badType) +
                              HolderBytes(b) + std::string(100, '\x7F');
    DbImportCounts counts;
    EXPECT_EQ(Import(IMPORT_HOLDER, bytes, counts), (std::vector<int>{0, 1, 2, 3}));
    // Rows a and b go in; dup repeats a's key and badType has a type that is no number. The 100
    // bytes at the end are less than a record of 148 and count nowhere.
    EXPECT_EQ(counts.nInserted, 2);
    EXPECT_EQ(counts.nRefused, 2);
    EXPECT_EQ(counts.nSkipped, 0);

    const auto rows = Select("SELECT fld_Corp_ID, fld_Seq, fld_Stockholder_Name, fld_Stock_Vol_Holded, "
                             "fld_Stock_Hold_Rate, fld_Hold_Type, fld_TOP10_Changed_Date "
                             "FROM TOP10_STOCKHOLDER_DETAIL_TAB ORDER BY fld_Seq",
                             7);
    ASSERT_EQ(rows.size(), 2u);
    // 1500000 and 12.5 are exact as floats, so they compare equal after widening to double. The
    // empty type is stored as NULL, not as 0 or empty text.
    EXPECT_EQ(rows[0], (CDbRow{CDbValue::Integer(600), CDbValue::Integer(1), CDbValue::Text("O'Neil 投资"),
                               CDbValue::Real(1500000.0), CDbValue::Real(12.5), CDbValue::Null(),
                               CDbValue::Text("2009-12-31 00:00:00")}));
    EXPECT_EQ(rows[1][2], CDbValue::Text("第二股东"));
    EXPECT_EQ(rows[1][5], CDbValue::Integer(2));

    // The same file again adds nothing: the table's key refuses the copies.
    Import(IMPORT_HOLDER, bytes, counts);
    // The counts are those of the latest call, not a running sum: 2 from the first import has
    // become 0.
    EXPECT_EQ(counts.nInserted, 0);
    EXPECT_EQ(Count("TOP10_STOCKHOLDER_DETAIL_TAB"), 2);
}

TEST_F(DbImportTest, StockCodeRecordsOfAnotherLengthAreNotRows)
{
    // This kind has no date header, so the first record starts at byte 0. Codes of six characters
    // make rows; "60000" and the empty code are skipped, and the last 10 bytes are less than a
    // record of 24.
    const std::string bytes = StockCodeBytes({"600000", "浦发银行", 600}) + StockCodeBytes({"60000", "short", 1}) +
                              StockCodeBytes({"", "", 0}) + StockCodeBytes({"000001", "平安银行", 1}) +
                              StockCodeBytes({"600000", "again", 7}) + std::string(10, '\0');
    DbImportCounts counts;
    // Skipped records show no progress.
    EXPECT_EQ(Import(IMPORT_STOCK_CODE, bytes, counts), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(counts.nInserted, 2);
    // The fifth record repeats the code 600000, and the row stored first keeps its name.
    EXPECT_EQ(counts.nRefused, 1);
    EXPECT_EQ(counts.nSkipped, 2);
    const auto rows =
        Select("SELECT fld_Stock_Code, fld_Stock_Name, fld_Corp_ID FROM STOCK_CODE_TAB ORDER BY fld_Stock_Code", 3);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (CDbRow{CDbValue::Text("000001"), CDbValue::Text("平安银行"), CDbValue::Integer(1)}));
    EXPECT_EQ(rows[1], (CDbRow{CDbValue::Text("600000"), CDbValue::Text("浦发银行"), CDbValue::Integer(600)}));
}

TEST_F(DbImportTest, MainForceRows)
{
    MainForce m;
    m.office[0] = "国泰君" "\xA1\xA1" "安证";
    // Exact as a float, so it can be compared with a double below.
    m.money[0] = 12345.5f;
    MainForce n = m;
    n.code = "000001";
    n.market = 0;
    DbImportCounts counts;
    Import(IMPORT_MAIN_FORCE, std::string("20100506") + MainForceBytes(m) + MainForceBytes(n) + MainForceBytes(m),
           counts);
    EXPECT_EQ(counts.nInserted, 2);
    EXPECT_EQ(counts.nRefused, 1);  // the same list twice
    const auto rows = Select("SELECT fld_Stock_Code, fld_Stock_Market, fld_Released_Date, fld_Sales_Name1, "
                             "fld_Total_Money1, fld_Sales_Name5, fld_Total_Money5 FROM PUBLIC_NEWS_TAB "
                             "ORDER BY fld_Stock_Code",
                             7);
    ASSERT_EQ(rows.size(), 2u);
    // The two-byte space inside the office name is gone. Offices left unfilled are stored as empty
    // text with 0.0, not as NULL. This row is second because "000001" sorts before "600000".
    EXPECT_EQ(rows[1], (CDbRow{CDbValue::Text("600000"), CDbValue::Integer(1), CDbValue::Text("2010-05-06"),
                               CDbValue::Text("国泰君安证"), CDbValue::Real(12345.5), CDbValue::Text(""),
                               CDbValue::Real(0.0)}));
}

TEST_F(DbImportTest, ATableThatIsMissingTakesNothing)
{
    ASSERT_TRUE(m_db.ExecuteScript("DROP TABLE PUBLIC_NEWS_TAB"));
    DbImportFile file;
    const std::string bytes = std::string("20100506") + MainForceBytes(MainForce());
    // Splitting needs no table, so the failure below comes from the insert alone.
    ASSERT_TRUE(SplitImportFile(IMPORT_MAIN_FORCE, bytes, file));
    int nCalls = 0;
    EXPECT_FALSE(InsertImportRows(m_db, IMPORT_MAIN_FORCE, file, [&](int) { ++nCalls; }));
    // The insert gives up before the first record, so no progress is reported for rows that can't
    // be stored.
    EXPECT_EQ(nCalls, 0);
    // Never opened, so the insert has to return false here too.
    CDatabase closed;
    EXPECT_FALSE(InsertImportRows(closed, IMPORT_MAIN_FORCE, file, nullptr));
    // Opening again makes the table anew.
    m_db.Close();
    ASSERT_TRUE(OpenImportDatabase(m_db, "data\\import.db"));
    EXPECT_TRUE(m_db.TableExists("PUBLIC_NEWS_TAB"));
    // The path was opened in lower case and is found in another, so the lookup ignores case.
    EXPECT_TRUE(FileExists("Data\\IMPORT.db"));
}

TEST(DbImportDateTest, RangeFromTheLastReceivedDate)
{
    // range is the first and the last day, eight digits each, joined without a separator.
    struct Case
    {
        const char* key;
        int trade;
        const char* range;
        BOOL upToDate;
    } cases[] = {
        {"", 20100506, "2010040620100506", FALSE},
        {"20100301", 20100506, "2010030120100331", FALSE},
        {"20100420", 20100506, "2010042020100506", FALSE},
        {"20100506", 20100506, "2010050620100506", TRUE},
        // A key of another length, or no date, counts as absent.
        {"2010030", 20100506, "2010040620100506", FALSE},
        {"201003011", 20100506, "2010040620100506", FALSE},
        {"2010x301", 20100506, "2010040620100506", FALSE},
        {"20100230", 20100506, "2010040620100506", FALSE},
        // A key later than the trading date is asked for as it stands.
        {"20100601", 20100506, "2010060120100506", FALSE},
        // Across a year and a leap day.
        {"", 20080115, "2007121620080115", FALSE},
        {"20080215", 20080401, "2008021520080316", FALSE},
    };
    // Without a usable key the range is the thirty days up to the trading date: 6 May 2010 gives 6
    // April. With one it runs thirty days from the key but not past the trading date: 20 April
    // would reach 20 May and is cut to 6 May. From 15 February 2008, a leap year, thirty days lead
    // to 16 March.
    for (const Case& c : cases) {
        EXPECT_EQ(GetImportDateRange(c.key, c.trade), CString(c.range)) << c.key << " " << c.trade;
        EXPECT_EQ(IsImportUpToDate(c.key, c.trade), c.upToDate) << c.key;
    }
}

}  // namespace
