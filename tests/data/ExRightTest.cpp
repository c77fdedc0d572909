#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/ExRight.h"
#include "platform/File.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

ExRightRecord Rec(int code, int date, int bonus = 0, int rights = 0, int price = 0, int dividend = 0)
{
    ExRightRecord r;
    std::memset(&r, 0, sizeof(r));
    r.m_nCode = code;
    r.m_nDate = date;
    r.m_nBonusShares = bonus;
    r.m_nRightsShares = rights;
    r.m_nRightsPrice = price;
    r.m_nDividend = dividend;
    return r;
}

std::vector<std::pair<int, int>> Keys(const CExRightArray& a)
{
    std::vector<std::pair<int, int>> keys;
    for (int i = 0; i < a.GetSize(); ++i)
        keys.emplace_back(a.ElementAt(i)->m_nCode, a.ElementAt(i)->m_nDate);
    return keys;
}

std::string Bytes(const std::vector<ExRightRecord>& recs)
{
    return std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(ExRightRecord));
}

// ---------------------------------------------------------------- the array

TEST(ExRightArray, InsertsInOrderAndRefusesEqualRecords)
{
    const int A = 600000, B = 1;
    CExRightArray asc;
    EXPECT_EQ(asc.InsertSorted(Rec(A, 20080612)), 0);
    EXPECT_EQ(asc.InsertSorted(Rec(A, 20070501)), 0);
    EXPECT_EQ(asc.InsertSorted(Rec(B, 20090101)), 0);
    const std::vector<std::pair<int, int>> ascending = {{B, 20090101}, {A, 20070501}, {A, 20080612}};
    EXPECT_EQ(Keys(asc), ascending);
    // The key is (code, date): other values do not make a record different.
    EXPECT_EQ(asc.InsertSorted(Rec(A, 20070501, 300)), -1);
    EXPECT_EQ(Keys(asc), ascending);
    EXPECT_EQ(asc.ElementAt(1)->m_nBonusShares, 0);

    CExRightArray desc;
    desc.m_nOrder = 0;
    desc.InsertSorted(Rec(A, 20080612));
    desc.InsertSorted(Rec(A, 20070501));
    desc.InsertSorted(Rec(B, 20090101));
    const std::vector<std::pair<int, int>> descending = {{A, 20080612}, {A, 20070501}, {B, 20090101}};
    EXPECT_EQ(Keys(desc), descending);
    EXPECT_EQ(desc.InsertSorted(Rec(B, 20090101)), -1);
    EXPECT_EQ(desc.Find(Rec(A, 20070501)), 1);
}

TEST(ExRightArray, InsertsIntoTheMiddleAtItsPlace)
{
    CExRightArray a;
    for (int code : {10, 20, 30, 40, 60, 70, 80})
        a.InsertSorted(Rec(code, 20100101));
    EXPECT_EQ(a.InsertSorted(Rec(50, 20100101)), 4);
    EXPECT_EQ(a.InsertSorted(Rec(5, 20100101)), 0);
    EXPECT_EQ(a.InsertSorted(Rec(90, 20100101)), 9);
    EXPECT_EQ(a.InsertSorted(Rec(50, 20100102)), 6);
    for (int i = 1; i < a.GetSize(); ++i)
        EXPECT_TRUE(ExRightRecord::IsBefore(*a.ElementAt(i - 1), *a.ElementAt(i))) << i;
}

TEST(ExRightArray, FindRemoveAndBounds)
{
    CExRightArray a;
    EXPECT_EQ(a.Find(Rec(1, 20100101)), -1);
    for (int d = 1; d <= 9; ++d)
        a.InsertSorted(Rec(600000, 20100100 + d));
    for (int d = 1; d <= 9; ++d)
        EXPECT_EQ(a.Find(Rec(600000, 20100100 + d)), d - 1);
    EXPECT_EQ(a.Find(Rec(600000, 20100110)), -1);
    EXPECT_EQ(a.Find(Rec(600001, 20100101)), -1);

    EXPECT_EQ(a.ElementAt(-1), nullptr);
    EXPECT_EQ(a.ElementAt(9), nullptr);
    a.RemoveAt(7, 5);  // clipped to the two records left
    EXPECT_EQ(a.GetSize(), 7);
    a.RemoveAt(0, 2);
    EXPECT_EQ(a.ElementAt(0)->m_nDate, 20100103);
    a.RemoveAt(-1, 3);
    a.RemoveAt(7, 1);
    EXPECT_EQ(a.GetSize(), 5);
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
}

// ---------------------------------------------------------------- texts

TEST(ExRightRecord, FormatPerTen)
{
    const std::pair<int, const char*> rows[] = {
        {3000, "3"}, {1500, "1.5"}, {1250, "1.25"}, {1234, "1.234"}, {0, ""}, {-5, ""}, {1, "0.001"}, {10000, "10"},
        {120, "0.12"},
    };
    for (const auto& [v, text] : rows)
        EXPECT_EQ(ExRightRecord::FormatPerTen(v), CString(text)) << v;
}

TEST(ExRightRecord, Description)
{
    EXPECT_EQ(Rec(600000, 20080612, 300, 200, 5500, 150).GetDescription(),
              CString("2008/06/12(每十股红利1.5元,送3股,配2股,配股价5.5元)"));
    // Rights shares without a price are no rights issue.
    EXPECT_EQ(Rec(600000, 20080612, 0, 200, 0, 0).GetDescription(), CString("2008/06/12(每十股)"));
    EXPECT_EQ(Rec(1, 19990105, 0, 300, 5500, 0).GetDescription(), CString("1999/01/05(每十股配3股,配股价5.5元)"));
    EXPECT_EQ(Rec(1, 19990105, 100, 0, 0, 0).GetDescription(), CString("1999/01/05(每十股送1股)"));
    // Per-share values from a hostile file, beyond a tenth of the int range.
    EXPECT_EQ(Rec(1, 20100105, 214748365, 0, 0, INT32_MAX).GetDescription(),
              CString("2010/01/05(每十股红利21474836.47元,送2147483.65股)"));
    EXPECT_EQ(Rec(1, 20100105, 0, INT32_MAX, 1000, 0).GetDescription(),
              CString("2010/01/05(每十股配21474836.47股,配股价1元)"));
}

TEST(ExRightRecord, OrderingPredicates)
{
    const ExRightRecord a = Rec(1, 20100102), b = Rec(1, 20100103), c = Rec(2, 20000101);
    EXPECT_TRUE(ExRightRecord::IsBefore(a, b));
    EXPECT_TRUE(ExRightRecord::IsBefore(b, c));
    EXPECT_TRUE(ExRightRecord::IsAfter(c, a));
    EXPECT_FALSE(ExRightRecord::IsBefore(a, a));
    EXPECT_TRUE(ExRightRecord::IsSame(a, Rec(1, 20100102, 9, 9, 9, 9)));
}

// ---------------------------------------------------------------- adjustment

// Real ex-rights arithmetic: a holder of one share before the event holds
// 1 + B + R shares after it, has received D and paid R * P, so the reference
// price after the event is (close - D + R * P) / (1 + B + R). The backward
// transform must carry the last close before the event onto that price and
// the forward transform must carry it back.
struct AdjustRow
{
    const char* what;
    ExRightRecord rec;
    float close;     // last close before the event
    float exPrice;   // reference price after it
};

TEST(ExRightRecord, AdjustmentKeepsThePriceSeriesContinuous)
{
    const AdjustRow rows[] = {
        // 10派2: 0.2 yuan a share
        {"dividend", Rec(600000, 20100601, 0, 0, 0, 200), 10.00f, 9.80f},
        // 10送3
        {"bonus", Rec(600000, 20100601, 300, 0, 0, 0), 13.00f, 10.00f},
        // 10配3 at 5.50
        {"rights", Rec(600000, 20100601, 0, 300, 5500, 0), 10.00f, 11.65f / 1.3f},
        // 10送10派5
        {"bonus and dividend", Rec(600000, 20100601, 1000, 0, 0, 500), 20.50f, 10.00f},
        // 10送2配3 at 4 and 派1
        {"all", Rec(600000, 20100601, 200, 300, 4000, 100), 15.00f, (15.00f - 0.1f + 1.2f) / 1.5f},
        // A rights price without rights shares changes nothing.
        {"price only", Rec(600000, 20100601, 0, 0, 4000, 0), 12.00f, 12.00f},
    };
    for (const auto& r : rows) {
        float f = 0, o = 0;
        EXPECT_EQ(r.rec.GetBackwardAdjust(&f, &o), 1);
        EXPECT_NEAR(f * r.close + o, r.exPrice, 1e-4) << r.what;
        EXPECT_EQ(r.rec.GetForwardAdjust(&f, &o), 1);
        EXPECT_NEAR(f * r.exPrice + o, r.close, 1e-4) << r.what;
    }
}

TEST(ExRightRecord, DividendOnlyFactors)
{
    // 150 thousandths a share is 1.5 yuan per ten shares.
    const ExRightRecord rec = Rec(600000, 20100601, 0, 0, 0, 150);
    float f = 0, o = 0;
    rec.GetForwardAdjust(&f, &o);
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_FLOAT_EQ(o, 0.15f);
    rec.GetBackwardAdjust(&f, &o);
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_FLOAT_EQ(o, -0.15f);
}

TEST(ExRightRecord, ChainedEventsAsTheChartComposesThem)
{
    // Two dividends of 0.5 and 0.3: a close of 10 before both ends at 9.2
    // after both; (k, c) -> (k * f, k * o + c) with the earlier event applied first.
    const ExRightRecord e1 = Rec(1, 20100101, 0, 0, 0, 500), e2 = Rec(1, 20110101, 0, 0, 0, 300);
    float f1, o1, f2, o2;
    e2.GetBackwardAdjust(&f2, &o2);
    e1.GetBackwardAdjust(&f1, &o1);
    const float k = f2 * f1, c = f2 * o1 + o2;
    EXPECT_NEAR(k * 10.0f + c, 9.2f, 1e-5);
}

// ---------------------------------------------------------------- text lines

struct LineRow
{
    const char* line;
    bool parsed;
    int code = 0, date = 0, rights = 0, price = 0, dividend = 0, bonus = 0;
};

TEST(ExRightText, ParsesLines)
{
    const LineRow rows[] = {
        {"600000,2008-06-12,0,0,0.2,0.3", true, 600000, 20080612, 0, 0, 200, 300},
        {"000001,2008-06-12,3,5.5,0,0", true, 1, 20080612, 300, 5500, 0, 0},
        {"600000,2008-06-12,0,0,0.2,0.3\r", true, 600000, 20080612, 0, 0, 200, 300},
        // Only the first six characters of the code count.
        {"6000001,2008/06/12,x,,0.125,", true, 600000, 20080612, 0, 0, 125, 0},
        {"600000,2008-06-12", true, 600000, 20080612, 0, 0, 0, 0},
        {"600000,2008-6-1,1", true, 600000, 20080600, 100, 0, 0, 0},
        {"1234567", false},
        {"600000,,1,2,3,4", false},
        {"600000 2008-06-12", false},
        {"", false},
        {"600000,2008-06-12,nan,inf,1e99,-1e99", true, 600000, 20080612, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        ExRightRecord rec;
        std::memset(&rec, 0x55, sizeof(rec));
        ASSERT_EQ(ParseExRightLine(r.line, rec) != 0, r.parsed) << r.line;
        if (!r.parsed)
            continue;
        EXPECT_EQ(rec.m_nCode, r.code) << r.line;
        EXPECT_EQ(rec.m_nDate, r.date) << r.line;
        EXPECT_EQ(rec.m_nRightsShares, r.rights) << r.line;
        EXPECT_EQ(rec.m_nRightsPrice, r.price) << r.line;
        EXPECT_EQ(rec.m_nDividend, r.dividend) << r.line;
        EXPECT_EQ(rec.m_nBonusShares, r.bonus) << r.line;
        EXPECT_EQ(rec.m_nReserved[0], 0) << r.line;
    }
}

TEST(ExRightText, ImportsAFile)
{
    TempDir dir;
    const std::string path = dir.file("tvcq.txt");
    WriteFileBytes(path,
                   "code,date,pg,pgj,hl,sg\r\n"
                   "600000,2008-06-12,0,0,0.2,0.3\r\n"
                   "short\r\n"
                   "000001,2007-01-05,3,5.5,0,0\r\n"
                   "600000,2008-06-12,1,1,1,1\r\n"
                   "000002,2006-01-05,0,0,0.1,0");
    CExRightArray a;
    EXPECT_EQ(ImportExRightText(path.c_str(), a, TRUE), 3);
    const std::vector<std::pair<int, int>> keys = {{1, 20070105}, {2, 20060105}, {600000, 20080612}};
    EXPECT_EQ(Keys(a), keys);
    EXPECT_EQ(a.ElementAt(2)->m_nDividend, 200);  // the first of two equal records stays

    // Read as data, the heading names no stock and no day: no event.
    CExRightArray b;
    EXPECT_EQ(ImportExRightText(path.c_str(), b, FALSE), 3);
    EXPECT_EQ(Keys(b), keys);

    // Nor is a line of a code of no stock or a date of no day (a line cut
    // short): a file holding one would be taken for damaged.
    WriteFileBytes(dir.file("odd.txt"),
                   "heading\r\n000000,2008-06-12,0,0,0.2,0\r\n-12345,2008-06-12,0,0,0.2,0\r\n"
                   "600000,2008-13-01,0,0,0.2,0\r\n600000,2008-02-30,0,0,0.2,0\r\n600000,2008-0\r\n"
                   "600000,2008-02-29,0,0,0.2,0\r\n");
    CExRightArray d;
    EXPECT_EQ(ImportExRightText(dir.file("odd.txt").c_str(), d, TRUE), 1);
    EXPECT_EQ(Keys(d), (std::vector<std::pair<int, int>>{{600000, 20080229}}));

    WriteFileBytes(dir.file("heading.txt"), "code,date,pg,pgj,hl,sg\r\n");
    CExRightArray c;
    EXPECT_EQ(ImportExRightText(dir.file("heading.txt").c_str(), c, TRUE), 0);
    EXPECT_EQ(c.GetSize(), 0);
    EXPECT_EQ(ImportExRightText(dir.file("missing.txt").c_str(), c, TRUE), -1);
}

// ---------------------------------------------------------------- the data file

// Every save writes whole records of a stock and a day, ascending, each key
// once: bytes that are anything else are damage, whatever their length.
TEST(ExRightFile, LoadsOnlyWhatASaveWrites)
{
    TempDir dir;
    const std::string path = dir.file("TVcq.dat");
    const struct
    {
        const char* pszWhat;
        std::vector<ExRightRecord> records;
        bool bWhole;
    } cases[] = {
        {"ascending", {Rec(1, 20060105), Rec(1, 20070105), Rec(600000, 20080612, 300)}, true},
        {"out of order", {Rec(1, 20070105), Rec(1, 20060105), Rec(600000, 20080612)}, false},
        {"a key twice", {Rec(1, 20060105), Rec(600000, 20080612, 300), Rec(600000, 20080612, 999)}, false},
        {"a code of no stock", {Rec(0, 20060105), Rec(1, 20070105)}, false},
        {"a code past six digits", {Rec(1, 20060105), Rec(1000000, 20070105)}, false},
        {"a negative code", {Rec(-1, 20060105)}, false},
        {"a day no month has", {Rec(1, 20060230)}, false},
        {"a date of no month", {Rec(1, 20061301)}, false},
        {"no date", {Rec(1, 0)}, false},
        {"overwritten with 0xFF", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const std::string bytes = c.records.empty() ? std::string(80, '\xFF') : Bytes(c.records);
        WriteFileBytes(path, bytes);
        CExRightArray a;
        a.InsertSorted(Rec(5, 20000105));
        EXPECT_EQ(LoadExRightFile(path.c_str(), a) != FALSE, c.bWhole);
        CExRightArray b;
        EXPECT_EQ(ReadExRightRecords(bytes, b) != FALSE, c.bWhole);
        if (!c.bWhole) {
            EXPECT_EQ(a.GetSize(), 0);
            EXPECT_EQ(b.GetSize(), 0);
            continue;
        }
        EXPECT_EQ(Bytes(std::vector<ExRightRecord>(a.GetData(), a.GetData() + a.GetSize())), bytes);
        EXPECT_EQ(Keys(b), Keys(a));
    }
}

// A FIFO or a file longer than any table is not read (a FIFO would hold the
// open until something wrote to it).
TEST(ExRightFile, OnlyAPlainFileOfATablesLengthIsRead)
{
    TempDir dir;
    const std::string fifo = dir.file("fifo.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    CExRightArray a;
    EXPECT_FALSE(LoadExRightFile(fifo.c_str(), a));
    const std::string huge = dir.file("huge.dat");
    WriteFileBytes(huge, "");
    ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(EXRIGHT_FILE_MAX_BYTES) + 40), 0);
    EXPECT_FALSE(LoadExRightFile(huge.c_str(), a));
    EXPECT_EQ(a.GetSize(), 0);
}

TEST(ExRightFile, PartialOrMissingFilesLoadNothing)
{
    TempDir dir;
    std::string bytes = Bytes({Rec(1, 20070105)});
    WriteFileBytes(dir.file("41.dat"), bytes + "x");
    CExRightArray a;
    a.InsertSorted(Rec(5, 5));
    EXPECT_FALSE(LoadExRightFile(dir.file("41.dat").c_str(), a));
    EXPECT_EQ(a.GetSize(), 0);
    a.InsertSorted(Rec(5, 5));
    EXPECT_FALSE(LoadExRightFile(dir.file("none.dat").c_str(), a));
    EXPECT_EQ(a.GetSize(), 0);
    WriteFileBytes(dir.file("empty.dat"), "");
    EXPECT_TRUE(LoadExRightFile(dir.file("empty.dat").c_str(), a));
    EXPECT_EQ(a.GetSize(), 0);
}

TEST(ExRightFile, SavesInTableOrderAndKeepsTheOldFileOnAFailedWrite)
{
    TempDir dir;
    const std::string path = dir.file("TVcq.dat");
    CExRightArray a;
    a.InsertSorted(Rec(600000, 20080612, 300, 0, 0, 200));
    a.InsertSorted(Rec(1, 20070105));
    ASSERT_TRUE(SaveExRightFile(path.c_str(), a));
    const std::string saved = ReadFileBytes(path);
    EXPECT_EQ(saved, Bytes({Rec(1, 20070105), Rec(600000, 20080612, 300, 0, 0, 200)}));

    a.InsertSorted(Rec(2, 20070105));
    platform_testing::FailWritesAfter(50);
    EXPECT_FALSE(SaveExRightFile(path.c_str(), a));
    platform_testing::ClearWriteFailure();
    EXPECT_EQ(ReadFileBytes(path), saved);

    CExRightArray b;
    ASSERT_TRUE(LoadExRightFile(path.c_str(), b));
    EXPECT_EQ(b.GetSize(), 2);

    CExRightArray empty;
    EXPECT_TRUE(SaveExRightFile(path.c_str(), empty));
    EXPECT_EQ(ReadFileBytes(path), "");
    // A folder that does not exist is not created.
    EXPECT_FALSE(SaveExRightFile(dir.file("no/such/TVcq.dat").c_str(), a));
}

// ---------------------------------------------------------------- the user's records

// The user's records (as 除权管理 notes them) and the tables made of them
// and the server's events: what the user added, changed or deleted stays so
// through each new set of events, and no event stands twice.
TEST(ExRightUserRecords, StaySoOverEveryRebuildOfTheServersEvents)
{
    const int A = 600000, B = 600001, C = 600002, D = 1, E = 2, F = 3;
    // The values of a record: its dividend, or -1 where the key is absent.
    const auto Dividend = [](const CExRightArray& table, int code, int date) {
        const int at = table.Find(Rec(code, date));
        return at < 0 ? -1 : table.ElementAt(at)->m_nDividend;
    };
    // One stock's records of a table, newest first as the dialog holds them.
    const auto Shown = [](const CExRightArray& table, int code) {
        CExRightArray shown;
        shown.m_nOrder = 0;
        for (int i = 0; i < table.GetSize(); ++i)
            if (table.ElementAt(i)->m_nCode == code) shown.InsertSorted(*table.ElementAt(i));
        return shown;
    };
    CExRightArray events;
    const auto Rebuild = [&events](const std::vector<ExRightRecord>& server, CExRightArray& user) {
        events.RemoveAll();
        for (const ExRightRecord& r : server) events.InsertSorted(r);
        CExRightArray table;
        MergeExRights(events, user, table);
        return table;
    };
    std::vector<ExRightRecord> server = {Rec(A, 20231201, 0, 0, 0, 100), Rec(B, 20231202, 0, 0, 0, 200),
                                         Rec(C, 20231203, 0, 0, 0, 300)};
    CExRightArray user;
    CExRightArray table = Rebuild(server, user);
    ASSERT_EQ(table.GetSize(), 3);

    // D: a record added; B: an event's dividend changed; C: an event deleted;
    // A: an event moved to another date.
    CExRightArray before = Shown(table, D), after = before;
    after.InsertSorted(Rec(D, 20240102, 0, 0, 0, 800));
    NoteUserExRights(before, after, events, user);
    before = Shown(table, B);
    after = before;
    after.ElementAt(0)->m_nDividend = 900;
    NoteUserExRights(before, after, events, user);
    before = Shown(table, C);
    after = before;
    after.RemoveAt(0);
    NoteUserExRights(before, after, events, user);
    before = Shown(table, A);
    after = before;
    after.RemoveAt(0);
    after.InsertSorted(Rec(A, 20231205, 0, 0, 0, 100));
    NoteUserExRights(before, after, events, user);
    const std::vector<std::pair<int, int>> noted = {{D, 20240102}, {A, 20231201}, {A, 20231205}, {B, 20231202},
                                                    {C, 20231203}};
    EXPECT_EQ(Keys(user), noted);
    EXPECT_EQ(user.ElementAt(user.Find(Rec(D, 20240102)))->m_nReserved[0], EXRIGHT_USER_ADDED);
    EXPECT_EQ(user.ElementAt(user.Find(Rec(B, 20231202)))->m_nReserved[0], EXRIGHT_USER_CHANGED);
    EXPECT_EQ(user.ElementAt(user.Find(Rec(C, 20231203)))->m_nReserved[0], EXRIGHT_USER_DELETED);
    EXPECT_EQ(user.ElementAt(user.Find(Rec(A, 20231201)))->m_nReserved[0], EXRIGHT_USER_DELETED);

    // The server sends all again (B corrected), and new events: E, and one
    // of D on the day the user had booked.
    server.push_back(Rec(E, 20231204, 0, 0, 0, 400));
    server.push_back(Rec(D, 20240102, 0, 0, 0, 50));
    server[1].m_nDividend = 250;
    table = Rebuild(server, user);
    const std::vector<std::pair<int, int>> kept = {{D, 20240102}, {E, 20231204}, {A, 20231205}, {B, 20231202}};
    EXPECT_EQ(Keys(table), kept);
    EXPECT_EQ(Dividend(table, D, 20240102), 800);
    EXPECT_EQ(Dividend(table, B, 20231202), 900);
    EXPECT_EQ(Dividend(table, E, 20231204), 400);
    for (int i = 0; i < table.GetSize(); ++i)
        EXPECT_EQ(table.ElementAt(i)->m_nReserved[0], 0) << "the table's reserved words stay 0";
    // D's record now stands over a server event: deleted, the event stays
    // deleted too.
    EXPECT_EQ(user.ElementAt(user.Find(Rec(D, 20240102)))->m_nReserved[0], EXRIGHT_USER_CHANGED);
    before = Shown(table, D);
    after = before;
    after.RemoveAt(0);
    NoteUserExRights(before, after, events, user);
    table = Rebuild(server, user);
    EXPECT_EQ(Dividend(table, D, 20240102), -1);
    table = Rebuild(server, user);
    EXPECT_EQ(Dividend(table, D, 20240102), -1);

    // A record of the user's own deleted is forgotten: a server event of
    // that day comes in later as the server sends it.
    before = Shown(table, F);
    after = before;
    after.InsertSorted(Rec(F, 20240105, 0, 0, 0, 70));
    NoteUserExRights(before, after, events, user);
    table = Rebuild(server, user);
    before = Shown(table, F);
    after = before;
    after.RemoveAt(0);
    NoteUserExRights(before, after, events, user);
    EXPECT_LT(user.Find(Rec(F, 20240105)), 0);
    server.push_back(Rec(F, 20240105, 0, 0, 0, 60));
    table = Rebuild(server, user);
    EXPECT_EQ(Dividend(table, F, 20240105), 60);

    // A deleted event booked again is a change of it; a record left as it
    // was shown notes nothing.
    before = Shown(table, C);
    after = before;
    after.InsertSorted(Rec(C, 20231203, 0, 0, 0, 333));
    NoteUserExRights(before, after, events, user);
    EXPECT_EQ(user.ElementAt(user.Find(Rec(C, 20231203)))->m_nReserved[0], EXRIGHT_USER_CHANGED);
    const int nNoted = user.GetSize();
    before = Shown(table, E);
    NoteUserExRights(before, before, events, user);
    EXPECT_EQ(user.GetSize(), nNoted);
    table = Rebuild(server, user);
    EXPECT_EQ(Dividend(table, C, 20231203), 333);
    EXPECT_EQ(Dividend(table, E, 20231204), 400);
}

TEST(ExRightUserRecords, TheFileHoldsOnlyRecordsOfAKnownKind)
{
    TempDir dir;
    const std::string path = dir.file("TVcqUser.dat");
    std::vector<ExRightRecord> recs = {Rec(1, 20240102, 0, 0, 0, 800), Rec(2, 20240102), Rec(3, 20240102)};
    recs[0].m_nReserved[0] = EXRIGHT_USER_ADDED;
    recs[1].m_nReserved[0] = EXRIGHT_USER_CHANGED;
    recs[2].m_nReserved[0] = EXRIGHT_USER_DELETED;
    WriteFileBytes(path, Bytes(recs));
    CExRightArray user;
    EXPECT_TRUE(LoadExRightUserFile(path.c_str(), user));
    const std::vector<std::pair<int, int>> keys = {{1, 20240102}, {2, 20240102}, {3, 20240102}};
    EXPECT_EQ(Keys(user), keys);
    EXPECT_EQ(user.ElementAt(0)->m_nDividend, 800);
    WriteFileBytes(path, Bytes(recs) + "x");
    EXPECT_FALSE(LoadExRightUserFile(path.c_str(), user));
    EXPECT_EQ(user.GetSize(), 0);
    // A record of no kind is none the dialog made.
    for (const int32_t nKind : {0, 4, 77}) {
        std::vector<ExRightRecord> odd = recs;
        odd.push_back(Rec(4, 20240102));
        odd.back().m_nReserved[0] = nKind;
        WriteFileBytes(path, Bytes(odd));
        EXPECT_FALSE(LoadExRightUserFile(path.c_str(), user)) << nKind;
        EXPECT_EQ(user.GetSize(), 0);
    }
}

}  // namespace
