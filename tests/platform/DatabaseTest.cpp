/*
 * Checks the SQLite wrapper from its caller's side: a CDatabase is opened on a file or in memory,
 * CDbStatement objects are prepared on it, and values go in as CDbValue and come back through
 * column getters. Rows are read by calling Step, which gives DB_ROW for a row and DB_DONE at the
 * end. Each test makes its own database, so none depends on rows left by another. Refused calls
 * are expected to come back as false, after which the same objects are used again. One connection
 * is also shared by two threads, each with its own statements.
 */
#include <thread>

#include "AppFolderFixture.h"
#include "platform/Database.h"

using testsupport::U8;

class DatabaseTest : public AppFolderTest
{
};

TEST_F(DatabaseTest, OpensAFileInItsFolderAndKeepsRowsAcrossConnections)
{
    {
        // The first connection lives only in this block, so the rows read further down must come
        // from the file and not from memory it still holds.
        CDatabase db;
        EXPECT_FALSE(db.IsOpen());
        EXPECT_FALSE(db.Execute("CREATE TABLE t(a)"));  // closed: a value, no crash
        ASSERT_TRUE(db.Open("Data\\db\\Test.db"));
        EXPECT_FALSE(db.Open("Data\\db\\Other.db"));  // already open
        ASSERT_TRUE(db.ExecuteScript("CREATE TABLE t(n INTEGER, d REAL, s TEXT)"));
        EXPECT_TRUE(db.TableExists("t"));
        EXPECT_FALSE(db.TableExists("T2"));
        ASSERT_TRUE(db.Execute("INSERT INTO t VALUES(?, ?, ?)",
                               {CDbValue::Integer(5), CDbValue::Real(1.5), CDbValue::Text("平安银行")}));
        EXPECT_EQ(db.GetChanges(), 1);
    }
    // The case of the letters differs from the path given to Open, so the lookup has to ignore
    // case; the reopening below relies on the same.
    EXPECT_TRUE(FileExists("data\\DB\\test.db"));

    CDatabase db;
    ASSERT_TRUE(db.Open("DATA\\db\\TEST.DB"));
    CDbStatement q;
    ASSERT_TRUE(db.Prepare("SELECT n, d, s FROM t", q));
    ASSERT_EQ(q.Step(), DB_ROW);
    EXPECT_EQ(q.GetColumnCount(), 3);
    EXPECT_EQ(q.GetColumnInteger(0), 5);
    EXPECT_DOUBLE_EQ(q.GetColumnReal(1), 1.5);
    EXPECT_EQ(q.GetColumnText(2), CString("平安银行"));
    EXPECT_EQ(q.Step(), DB_DONE);
}

TEST_F(DatabaseTest, BoundTextIsDataNeverSql)
{
    CDatabase db;
    ASSERT_TRUE(db.OpenInMemory());
    ASSERT_TRUE(db.ExecuteScript("CREATE TABLE t(s TEXT PRIMARY KEY)"));
    // Pasted into the SQL, these texts would end the literal early; the second would close the
    // VALUES list and drop the table. Bound, each is stored as it stands.
    const CString hostile[] = {"O'Brien", "x'); DROP TABLE t; --", "\"quoted\"", "a;b", "中国'银行"};
    // One prepared statement serves all the texts, so ExecuteRow must leave it ready for the next
    // row.
    CDbStatement ins;
    ASSERT_TRUE(db.Prepare("INSERT INTO t(s) VALUES(?)", ins));
    for (const CString& s : hostile) EXPECT_TRUE(ins.ExecuteRow({CDbValue::Text(s)})) << U8(s);

    EXPECT_TRUE(db.TableExists("t"));
    CDbStatement q;
    ASSERT_TRUE(db.Prepare("SELECT count(*) FROM t WHERE s = ?", q));
    for (const CString& s : hostile) {
        ASSERT_TRUE(q.Bind(1, CDbValue::Text(s)));
        ASSERT_EQ(q.Step(), DB_ROW);
        EXPECT_EQ(q.GetColumnInteger(0), 1) << U8(s);
        // SQLite refuses to bind to a statement that stands on a row, so it is reset before the
        // next round's Bind.
        q.Reset();
    }
}

TEST_F(DatabaseTest, FailuresAreValues)
{
    CDatabase db;
    ASSERT_TRUE(db.OpenInMemory());
    ASSERT_TRUE(db.ExecuteScript("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT NOT NULL)"));
    CDbStatement bad;
    // SQLite looks up table names while preparing, so the unknown table is found here and not at
    // the first Step.
    EXPECT_FALSE(db.Prepare("INSERT INTO nowhere VALUES(?)", bad));
    EXPECT_FALSE(bad.IsPrepared());
    EXPECT_FALSE(db.GetLastError().IsEmpty());

    CDbStatement ins;
    ASSERT_TRUE(db.Prepare("INSERT INTO t(k, v) VALUES(?, ?)", ins));
    EXPECT_EQ(ins.GetParameterCount(), 2);
    EXPECT_FALSE(ins.ExecuteRow({CDbValue::Integer(1)}));  // too few values
    // Parameters count from 1, so 3 lies past the two of this statement.
    EXPECT_FALSE(ins.Bind(3, CDbValue::Integer(1)));       // no such parameter
    EXPECT_TRUE(ins.ExecuteRow({CDbValue::Integer(1), CDbValue::Text("a")}));
    // A refused row (duplicate key, NULL into NOT NULL) fails alone; the
    // statement stays usable for the next.
    EXPECT_FALSE(ins.ExecuteRow({CDbValue::Integer(1), CDbValue::Text("b")}));
    EXPECT_FALSE(ins.ExecuteRow({CDbValue::Integer(2), CDbValue::Null()}));
    EXPECT_TRUE(ins.ExecuteRow({CDbValue::Integer(3), CDbValue::Text("c")}));

    CDbStatement q;
    ASSERT_TRUE(db.Prepare("SELECT k, v FROM t ORDER BY k", q));
    std::vector<CDbRow> rows;
    while (q.Step() == DB_ROW) rows.push_back({q.GetColumn(0), q.GetColumn(1)});
    // Five rows were tried and two stored: key 1 keeps "a" and not the "b" of the duplicate, and
    // key 2 was never written.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (CDbRow{CDbValue::Integer(1), CDbValue::Text("a")}));
    EXPECT_EQ(rows[1], (CDbRow{CDbValue::Integer(3), CDbValue::Text("c")}));
    // Reading past the columns gives empty values.
    EXPECT_TRUE(q.IsColumnNull(7));
    EXPECT_TRUE(q.GetColumnText(-1).IsEmpty());
}

TEST_F(DatabaseTest, NullRealAndTransactions)
{
    CDatabase db;
    ASSERT_TRUE(db.OpenInMemory());
    ASSERT_TRUE(db.ExecuteScript("CREATE TABLE t(a, b)"));
    ASSERT_TRUE(db.BeginTransaction());
    // 0.125 is a power of two and exact in binary, so the value read back can be compared for
    // equality.
    EXPECT_TRUE(db.Execute("INSERT INTO t VALUES(?, ?)", {CDbValue::Null(), CDbValue::Real(0.125)}));
    ASSERT_TRUE(db.RollbackTransaction());
    ASSERT_TRUE(db.BeginTransaction());
    // The same row again, this time committed. Had the rollback kept the first one, the last Step
    // below would give a second row.
    EXPECT_TRUE(db.Execute("INSERT INTO t VALUES(?, ?)", {CDbValue::Null(), CDbValue::Real(0.125)}));
    ASSERT_TRUE(db.CommitTransaction());
    CDbStatement q;
    ASSERT_TRUE(db.Prepare("SELECT a, b FROM t", q));
    ASSERT_EQ(q.Step(), DB_ROW);
    EXPECT_TRUE(q.IsColumnNull(0));
    EXPECT_EQ(q.GetColumn(1), CDbValue::Real(0.125));
    EXPECT_EQ(q.Step(), DB_DONE);
}

TEST_F(DatabaseTest, AWorkerThreadInsertsWhileTheOwnerReads)
{
    CDatabase db;
    ASSERT_TRUE(db.Open("shared.db"));
    ASSERT_TRUE(db.ExecuteScript("CREATE TABLE t(n INTEGER)"));
    // The lambda uses db by reference, so the thread must be joined before db goes. No ASSERT
    // stands between here and the join: it would return early, and destroying a joinable
    // std::thread ends the program.
    std::thread worker([&] {
        CDbStatement ins;
        if (!db.Prepare("INSERT INTO t VALUES(?)", ins)) return;
        // Results are not looked at here; a lost insert shows in the final count and sum.
        for (int i = 0; i < 200; ++i) ins.ExecuteRow({CDbValue::Integer(i)});
    });
    for (int i = 0; i < 50; ++i) {
        CDbStatement q;
        // The count depends on how far the worker has come, so only its lower bound can be
        // checked.
        if (db.Prepare("SELECT count(*) FROM t", q) && q.Step() == DB_ROW) {
            EXPECT_GE(q.GetColumnInteger(0), 0);
        }
    }
    worker.join();
    CDbStatement q;
    ASSERT_TRUE(db.Prepare("SELECT count(*), sum(n) FROM t", q));
    ASSERT_EQ(q.Step(), DB_ROW);
    EXPECT_EQ(q.GetColumnInteger(0), 200);
    // The sum of 0 to 199 is 19900, which shows that the values themselves arrived and not just
    // 200 rows.
    EXPECT_EQ(q.GetColumnInteger(1), 199 * 200 / 2);
}

TEST_F(DatabaseTest, AFileThatIsNoDatabaseFailsToBeRead)
{
    // Bytes of nothing but x lack the header by which SQLite knows its files.
    testsupport::WriteFileBytes(Real("junk.db"), std::string(4096, 'x'));
    CDatabase db;
    // SQLite opens lazily; the first statement finds the file is not a database.
    if (db.Open("junk.db")) {
        CDbStatement q;
        // Reading the schema table forces SQLite to look into the file, even if Open did not.
        EXPECT_FALSE(db.Prepare("SELECT * FROM sqlite_master", q));
        EXPECT_FALSE(db.TableExists("t"));
    }
}
