/*
 * Checks how bar and big-bill records are parsed, merged and stored on disk, first with pure
 * functions on vectors and then with real files. The small builders make zeroed records whose
 * close or amount marks where they came from, so a check can tell a kept record from a replaced
 * one. The fixture lays out a data tree in a temporary folder, points the application folder at it
 * and sets the trade date. File tests then go through the stock object: they merge or write raw
 * bytes, then read back through the loaders or compare the bytes. The data tables are shared by
 * the whole process, so the trade date and index store carry over unless set again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "data/IndexDayData.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Builds a bar with four equal prices, in thousandths: the default 10000 is 10.00. Equal prices
// keep low from exceeding high, so the bar passes the plausibility check whenever its date does.
BarFileRecord Bar(int date, int close = 10000, int volume = 100)
{
    BarFileRecord r;
    // Zeroing the whole record also fixes the fields not set below, which the byte-for-byte file
    // comparisons depend on.
    std::memset(&r, 0, sizeof(r));
    r.m_nDate = date;
    r.m_nOpen = r.m_nHigh = r.m_nLow = r.m_nClose = close;
    r.m_nVolume = volume;
    r.m_nAmount = volume * 10;
    return r;
}

// Reduces records to their dates in stored order, so one comparison checks order, gaps and
// duplicates together.
std::vector<int> Dates(const std::vector<BarFileRecord>& recs)
{
    std::vector<int> d;
    for (const auto& r : recs)
        d.push_back(r.m_nDate);
    return d;
}

// Gives the records' memory image, which is also the file format: records back to back with no
// header. T must be trivially copyable.
template <typename T>
std::string Bytes(const std::vector<T>& recs)
{
    return std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(T));
}

// ---------------------------------------------------------------- records and merges

TEST(BarRecord, FromFileRecordConvertsAndChecksThePreviousClose)
{
    // The four prices differ so that a mix-up between fields shows. Prices are divided by 1000
    // (9500 becomes 9.5), while amount and volume keep their scale.
    BarFileRecord rec = Bar(20100503, 10000);
    rec.m_nOpen = 9500;
    rec.m_nHigh = 10500;
    rec.m_nLow = 9000;
    rec.m_nAmount = 123456789;
    rec.m_nVolume = 98765;
    rec.m_nExtra1 = 5448680;
    rec.m_nExtra2 = -7;
    rec.m_fReserved[0] = 1.5f;
    // A previous close counts from 1000 to 100000 inclusive, and anything outside becomes 0. So
    // 100000 gives 100.0 but 100001 gives 0, and 1000 gives 1.0 but 999 gives 0.
    const struct
    {
        int preClose;
        float expected;
    } rows[] = {{100000, 100.0f}, {1000, 1.0f}, {100001, 0.0f}, {999, 0.0f}, {9800, 9.8f}, {0, 0.0f}};
    for (const auto& row : rows) {
        rec.m_nPreClose = row.preClose;
        const BarRecord bar = BarRecord::FromFileRecord(rec);
        EXPECT_FLOAT_EQ(bar.m_fPreClose, row.expected) << row.preClose;
        EXPECT_EQ(bar.m_nDate, 20100503);
        EXPECT_FLOAT_EQ(bar.m_fOpen, 9.5f);
        EXPECT_FLOAT_EQ(bar.m_fHigh, 10.5f);
        EXPECT_FLOAT_EQ(bar.m_fLow, 9.0f);
        EXPECT_FLOAT_EQ(bar.m_fClose, 10.0f);
        EXPECT_FLOAT_EQ(bar.m_fAmount, 123456789.0f);
        EXPECT_FLOAT_EQ(bar.m_fVolume, 98765.0f);
        EXPECT_EQ(bar.m_nExtra1, 5448680);
        EXPECT_EQ(bar.m_nExtra2, -7);
    }
}

TEST(BarMerge, DayBarsReplaceTheDaysTheyCover)
{
    // Close 1 marks the two old bars that must go, and close 2 the new ones. May 4 and 5 are
    // replaced, May 3 is inserted in the gap, and May 6 stays though it comes after the new bars.
    const std::vector<BarFileRecord> old = {Bar(20100428), Bar(20100429), Bar(20100430), Bar(20100504, 1),
                                            Bar(20100505, 1), Bar(20100506)};
    const std::vector<BarFileRecord> add = {Bar(20100503, 2), Bar(20100504, 2), Bar(20100505, 2)};
    const auto merged = MergeBarRecords(old, add.data(), 3, TRUE, 20100506);
    EXPECT_EQ(Dates(merged), (std::vector<int>{20100428, 20100429, 20100430, 20100503, 20100504, 20100505, 20100506}));
    // A close of 1 here would be an old bar that survived beside or instead of its replacement.
    for (const auto& r : merged)
        EXPECT_NE(r.m_nClose, 1) << r.m_nDate;

    // Into an empty file, before all, after all, and nothing new.
    EXPECT_EQ(Dates(MergeBarRecords({}, add.data(), 3, TRUE, 0)), Dates(add));
    EXPECT_EQ(Dates(MergeBarRecords({Bar(20100601)}, add.data(), 3, TRUE, 0)),
              (std::vector<int>{20100503, 20100504, 20100505, 20100601}));
    EXPECT_EQ(Dates(MergeBarRecords({Bar(20100401)}, add.data(), 3, TRUE, 0)),
              (std::vector<int>{20100401, 20100503, 20100504, 20100505}));
    // A null pointer with a count of 3 must be treated as no records, not read through.
    EXPECT_EQ(Dates(MergeBarRecords(old, nullptr, 3, TRUE, 0)), Dates(old));
    EXPECT_EQ(Dates(MergeBarRecords(old, add.data(), 0, TRUE, 0)), Dates(old));
}

TEST(BarMerge, MinuteBarsReplaceWholeDays)
{
    // Minute bars pack month, day, hour and minute: 5030935 is May 3, 09:35. They carry no year.
    const std::vector<BarFileRecord> old = {Bar(5030935, 1), Bar(5031500, 1), Bar(5040935, 1), Bar(5041000, 1),
                                            Bar(5041500, 1), Bar(5050935, 1)};
    const std::vector<BarFileRecord> add = {Bar(5041030, 2), Bar(5041100, 2)};
    // The two new bars share no time with the three old bars of May 4, yet all three go, because
    // replacement is by day and not by minute. May 3 and May 5 are untouched.
    const auto merged = MergeBarRecords(old, add.data(), 2, FALSE, 20100505);
    EXPECT_EQ(Dates(merged), (std::vector<int>{5030935, 5031500, 5041030, 5041100, 5050935}));
}

TEST(BarMerge, MinuteDayKeyCrossesTheYear)
{
    // The year comes from the trade date. A month and day later than the trade date's belongs to
    // the year before: 1231 is above 0105, so the key is 20091231. The trade date's own day, on
    // the next line, stays in 2010.
    EXPECT_EQ(MinuteBarDayKey(12311500, 20100105), 20091231);
    EXPECT_EQ(MinuteBarDayKey(1050935, 20100105), 20100105);
    EXPECT_EQ(MinuteBarDayKey(1040935, 20100105), 20100104);
    // Dates from a hostile file or server at the ends of the int range.
    EXPECT_EQ(MinuteBarDayKey(INT32_MAX, INT32_MAX), 2147684748LL);
    // The trade date splits into year -214748 and month-day -3648. 1231 is greater, so the year
    // drops to -214749: -2147490000 + 1231 = -2147488769. That is below the 32-bit range, so the
    // key has to be computed in 64 bits.
    EXPECT_EQ(MinuteBarDayKey(12311500, INT32_MIN), -2147488769LL);
    // Here the month-day part, -214748, is not above -3648, so the year stays: -2147480000 -
    // 214748 = -2147694748.
    EXPECT_EQ(MinuteBarDayKey(INT32_MIN, INT32_MIN), -2147694748LL);
    // December bars of last year come before January bars of this year.
    const std::vector<BarFileRecord> old = {Bar(12301500), Bar(12311500), Bar(1041500)};
    // The keys are 20091230, 20091231 and 20100104, so the new bar replaces the one at 15:00 on
    // December 31 and lands in the middle. Ordering by the raw numbers would put 1041500 first.
    const std::vector<BarFileRecord> add = {Bar(12311030, 2)};
    EXPECT_EQ(Dates(MergeBarRecords(old, add.data(), 1, FALSE, 20100105)),
              (std::vector<int>{12301500, 12311030, 1041500}));
}

// Direction is a signed byte: the totals count 1 as a buy and -1 as a sale, and 0 as neither.
BigBillRecord Bill(int date, int time, float amount, int direction)
{
    BigBillRecord r;
    std::memset(&r, 0, sizeof(r));
    r.m_nDate = date;
    r.m_nTime = time;
    r.m_fAmount = amount;
    r.m_cDirection = static_cast<int8_t>(direction);
    return r;
}

// Unlike minute bars, a big bill replaces just the record with the same date and time. The other
// bills of that day stay, so 4 old and 2 new with one shared key give 5.
TEST(BigBillMerge, KeysAreDateAndTime)
{
    const std::vector<BigBillRecord> old = {Bill(20100503, 93000, 1, 1), Bill(20100503, 100000, 1, 1),
                                            Bill(20100503, 140000, 1, 1), Bill(20100504, 93000, 1, 1)};
    const std::vector<BigBillRecord> add = {Bill(20100503, 100000, 2, 1), Bill(20100503, 110000, 2, 1)};
    const auto merged = MergeBigBillRecords(old, add.data(), 2);
    ASSERT_EQ(merged.size(), 5u);
    EXPECT_EQ(merged[0].m_nTime, 93000);
    EXPECT_EQ(merged[1].m_nTime, 100000);
    EXPECT_FLOAT_EQ(merged[1].m_fAmount, 2);
    EXPECT_EQ(merged[2].m_nTime, 110000);
    EXPECT_EQ(merged[3].m_nTime, 140000);
    EXPECT_EQ(merged[4].m_nDate, 20100504);
}

TEST(BarFileParse, IgnoresBytesAfterTheLastWholeRecord)
{
    // Three stray bytes after two records change nothing, and 55 or 27 bytes are less than one
    // record of their kind, so they give an empty result and not an error.
    const std::string bytes = Bytes(std::vector<BarFileRecord>{Bar(1), Bar(2)});
    EXPECT_EQ(ParseBarFileRecords(bytes + "abc").size(), 2u);
    EXPECT_EQ(ParseBarFileRecords(bytes.substr(0, 55)).size(), 0u);
    EXPECT_EQ(ParseBigBillRecords(std::string(27, 'x')).size(), 0u);
}

// ---------------------------------------------------------------- the stock record's files

class DataTreeTest : public ::testing::Test
{
protected:
    // The review folder is left out on purpose of this tree, since one test needs a folder that is
    // absent. The trade date is set for every test because it outlives the fixture and one test
    // changes it.
    void SetUp() override
    {
        SetAppFolder(CString(m_dir.path().c_str()));
        for (const char* market : {"shanghai", "shenzhen"})
            for (const char* folder : {"hisday", "hismin", "buysell/bb"})
                std::filesystem::create_directories(m_dir.path() + "/data/" + market + "/" + folder);
        m_sz.m_cMarket = 1;
        m_sz.m_nCode = 1;
        m_sh.m_cMarket = 0;
        m_sh.m_nCode = 600000;
        GetDataTables().m_nTradeDate = 20100506;
    }
    // Runs even when a test stops at a failed assertion, so a simulated write failure can't reach
    // the next test.
    void TearDown() override { platform_testing::ClearWriteFailure(); }

    // Turns an application path with backslashes into one the plain file helpers can open.
    std::string Real(const CString& sysPath) const { return ToRealPath(sysPath); }

    TempDir m_dir;
    CGoods m_sz;
    CGoods m_sh;
};

// Codes are padded to six digits, and a period or tool number becomes part of the extension: code
// 1 with period 3 would end in 000001.3day.
TEST_F(DataTreeTest, PathsOfTheStocksFiles)
{
    // The expected paths are appended directly, so the application folder must end with a
    // separator.
    const CString app = GetAppFolder();
    const struct
    {
        CString path;
        const char* expected;
    } rows[] = {
        {m_sz.GetHisDayFilePath(1), "data\\shenzhen\\hisday\\000001.1day"},
        {m_sh.GetHisDayFilePath(3), "data\\shanghai\\hisday\\600000.3day"},
        {m_sz.GetHisMinFilePath(6), "data\\shenzhen\\hismin\\000001.6nmn"},
        {m_sz.GetBigBillFilePath(), "data\\shenzhen\\buysell\\bb\\000001.bb"},
        {m_sz.GetReviewFilePath(), "data\\shenzhen\\review\\000001.rvd"},
        {m_sh.GetReviewFilePath(), "data\\shanghai\\review\\600000.rvd"},
        {m_sz.GetMinuteFilePath(), "data\\shenzhen\\minute\\000001.min"},
        {m_sz.GetBsFilePath(), "data\\shenzhen\\buysell\\bs\\000001.bs"},
        {m_sz.GetBs2FilePath(), "data\\shenzhen\\buysell\\bs2\\000001.bs2"},
        {m_sz.GetTranExpFilePath(), "data\\shenzhen\\buysell\\tranExp\\000001.Exp"},
        {m_sz.GetBgFilePath(), "data\\shenzhen\\buysell\\bg\\000001.bg"},
        {m_sz.GetPvFilePath(), "data\\shenzhen\\bar\\000001.pv"},
        {m_sz.GetInfoTextPath(), "data\\shenzhen\\info\\000001.txt"},
        {m_sz.GetInfoPdfPath(), "data\\shenzhen\\info\\000001.pdf"},
        {m_sh.GetToolFilePath(2), "data\\shanghai\\Tool\\600000.tl2"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.path, app + r.expected);

    // Any market but 0 is Shenzhen, except for the review file.
    CGoods odd;
    // Market 2 tells the two rules apart: the day file goes to Shenzhen as for any nonzero market,
    // but the review file goes to Shanghai.
    odd.m_cMarket = 2;
    odd.m_nCode = 5;
    EXPECT_EQ(odd.GetHisDayFilePath(1), app + "data\\shenzhen\\hisday\\000005.1day");
    EXPECT_EQ(odd.GetReviewFilePath(), app + "data\\shanghai\\review\\000005.rvd");
}

TEST_F(DataTreeTest, MergeBarFileCreatesMergesAndKeepsTheOldFileOnFailure)
{
    const CString path = m_sz.GetHisDayFilePath(1);
    // No file exists yet, so the first merge has to create it with exactly these records. The last
    // two arguments of the call are the day-file flag and the period.
    const std::vector<BarFileRecord> first = {Bar(20100428), Bar(20100429), Bar(20100506)};
    m_sz.MergeBarFile(path, first.data(), 3, 1, 0);
    EXPECT_EQ(ReadFileBytes(Real(path)), Bytes(first));

    // April 29 is replaced in place and April 30 is inserted before May 6, so the file grows from
    // 3 records to 4.
    const std::vector<BarFileRecord> add = {Bar(20100429, 2), Bar(20100430, 2)};
    m_sz.MergeBarFile(path, add.data(), 2, 1, 0);
    std::vector<BarFileRecord> now;
    ASSERT_TRUE(ReadBarFile(path, now, TRUE));
    EXPECT_EQ(Dates(now), (std::vector<int>{20100428, 20100429, 20100430, 20100506}));
    EXPECT_EQ(now[1].m_nClose, 2);

    // A write that fails half way leaves the file as it was.
    const std::string before = ReadFileBytes(Real(path));
    platform_testing::FailWritesAfter(100);
    const std::vector<BarFileRecord> more = {Bar(20100507)};
    m_sz.MergeBarFile(path, more.data(), 1, 1, 0);
    // Cleared before the merges below, so an unchanged file there means that nothing was written,
    // not that a write failed.
    platform_testing::ClearWriteFailure();
    EXPECT_EQ(ReadFileBytes(Real(path)), before);

    // Nothing to merge, nothing written.
    m_sz.MergeBarFile(path, nullptr, 1, 1, 0);
    m_sz.MergeBarFile(path, more.data(), 0, 1, 0);
    EXPECT_EQ(ReadFileBytes(Real(path)), before);

    // A folder that does not exist is not created.
    const CString review = m_sz.GetReviewFilePath();
    m_sz.MergeBarFile(review, more.data(), 1, 1, 0);
    EXPECT_FALSE(FolderExists(GetAppFolder() + "data\\shenzhen\\review"));
}

TEST_F(DataTreeTest, MergeBarFileKeepsEveryRecordOfALongFile)
{
    // More records than a 16-bit count: none may be cut off by the rewrite.
    GetDataTables().m_nTradeDate = 20100630;
    const CString path = m_sh.GetHisMinFilePath(6);
    std::vector<BarFileRecord> many;
    // Makes 140 days of 241 bars, 33740 in all, in ascending order. Days stop at 28 so that every
    // date exists; the last is 5281300. The trade date set above lies after all of them; with May
    // 6 the bars from May 7 on would be keyed to 2009.
    for (int day = 0; day < 140; ++day)
        for (int m = 0; m < 241; ++m)
            many.push_back(Bar((1 + day / 28) * 1000000 + (1 + day % 28) * 10000 + 900 + m / 60 * 100 + m % 60));
    ASSERT_GT(many.size(), 32767u);
    std::string bytes = Bytes(many);
    bytes.append(7, 'x');  // a partial record
    WriteFileBytes(Real(path), bytes);
    // Index 100 is in the first day, January 1 at 10:40, so the merge has to remove bars at the
    // front and carry the remaining 33499 over.
    const std::vector<BarFileRecord> add = {Bar(many[100].m_nDate, 7)};
    m_sh.MergeBarFile(path, add.data(), 1, 0, 6);
    std::vector<BarFileRecord> now;
    ASSERT_TRUE(ReadBarFile(path, now, FALSE));
    // The first day's 241 bars became the one new bar; every other day stays.
    EXPECT_EQ(now.size(), many.size() - 240);
    EXPECT_EQ(now.back().m_nDate, many.back().m_nDate);
    // The seven stray bytes must not be carried into the rewritten file, or records appended after
    // them would be misaligned.
    EXPECT_EQ(ReadFileBytes(Real(path)).size() % sizeof(BarFileRecord), 0u);
}

// Records that cannot be bars (a date off the calendar, a negative price, a
// low above the high) are dropped when a file is read, so a merge never
// writes them again.
TEST(BarFileParse, RecordsThatCannotBeBarsAreDropped)
{
    // Sets the four prices separately, for rows where the prices and not the date decide.
    auto with = [](int date, int open, int high, int low, int close) {
        BarFileRecord r = Bar(date);
        r.m_nOpen = open;
        r.m_nHigh = high;
        r.m_nLow = low;
        r.m_nClose = close;
        return r;
    };
    // The day-file flag selects how the date is read: year, month and day, or month, day, hour and
    // minute.
    struct Row
    {
        BarFileRecord rec;
        BOOL bDayFile;
        BOOL bPlausible;
    };
    // Day dates run from 1980 to 2099 and must exist, leap years included. Minute dates need a
    // real day, an hour up to 23 and a minute up to 59, so 5060960 and 5062430 fail while
    // midnight, 1010000, passes. 20100506 is good in a day file but reads as month 20 in a minute
    // file. Prices of 0 are accepted; negative ones are not.
    const Row rows[] = {
        {Bar(20100506), TRUE, TRUE},
        {Bar(19800101), TRUE, TRUE},
        {Bar(20991231), TRUE, TRUE},
        {Bar(20120229), TRUE, TRUE},
        {Bar(20000229), TRUE, TRUE},
        {Bar(19000229), TRUE, FALSE},
        {Bar(20110229), TRUE, FALSE},
        {Bar(20100431), TRUE, FALSE},
        {Bar(20101301), TRUE, FALSE},
        {Bar(20100500), TRUE, FALSE},
        {Bar(19791231), TRUE, FALSE},
        {Bar(21000101), TRUE, FALSE},
        {Bar(-20100506), TRUE, FALSE},
        {Bar(1959847527), TRUE, FALSE},
        {Bar(5060930), FALSE, TRUE},
        {Bar(12311459), FALSE, TRUE},
        {Bar(1010000), FALSE, TRUE},
        {Bar(5060960), FALSE, FALSE},
        {Bar(5062430), FALSE, FALSE},
        {Bar(13010930), FALSE, FALSE},
        {Bar(4310930), FALSE, FALSE},
        {Bar(20100506), FALSE, FALSE},
        {Bar(-5060930), FALSE, FALSE},
        {Bar(0), FALSE, FALSE},
        {Bar(INT32_MAX), FALSE, FALSE},
        {Bar(INT32_MIN), FALSE, FALSE},
        {Bar(INT32_MIN), TRUE, FALSE},
        {Bar(20100230), TRUE, FALSE},
        {Bar(2300930), FALSE, FALSE},
        {with(20100506, 0, 0, 0, 0), TRUE, TRUE},
        {with(20100506, 10, 12, 9, 11), TRUE, TRUE},
        {with(20100506, -1, 12, 9, 11), TRUE, FALSE},
        {with(20100506, 10, 12, 9, -11), TRUE, FALSE},
        {with(20100506, 10, 12, -9, 11), TRUE, FALSE},
        {with(20100506, 10, 9, 12, 11), TRUE, FALSE},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsPlausibleBar(row.rec, row.bDayFile), row.bPlausible)
            << row.rec.m_nDate << " " << row.rec.m_nLow << "-" << row.rec.m_nHigh;
}

TEST_F(DataTreeTest, AMergeDropsTheRecordsThatCannotBeBars)
{
    const CString path = m_sz.GetHisDayFilePath(1);
    // The second date is far out of range and the fourth has month 13. The new bar touches neither
    // day, so they disappear because of the check on reading, not by replacement.
    std::vector<BarFileRecord> file = {Bar(20100428), Bar(1959847527), Bar(20100429), Bar(20101345)};
    WriteFileBytes(Real(path), Bytes(file));
    const std::vector<BarFileRecord> add = {Bar(20100506, 2)};
    m_sz.MergeBarFile(path, add.data(), 1, 1, 0);
    EXPECT_EQ(ReadFileBytes(Real(path)), Bytes(std::vector<BarFileRecord>{Bar(20100428), Bar(20100429), Bar(20100506, 2)}));
}

TEST_F(DataTreeTest, ReadLastDayBar)
{
    const std::string path = Real(m_sz.GetHisDayFilePath(1));
    // No file and a file shorter than one record both give null.
    EXPECT_EQ(m_sz.ReadLastDayBar(), nullptr);
    WriteFileBytes(path, std::string(55, 'x'));
    EXPECT_EQ(m_sz.ReadLastDayBar(), nullptr);
    std::string bytes = Bytes(std::vector<BarFileRecord>{Bar(20100505), Bar(20100506, 3)});
    WriteFileBytes(path, bytes);
    // The returned record belongs to the caller, so it is held in a smart pointer.
    std::unique_ptr<BarFileRecord> last(m_sz.ReadLastDayBar());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_nDate, 20100506);
    EXPECT_EQ(last->m_nClose, 3);
    // A partial record after the last: the torn tail is not a bar, the last
    // whole record is.
    bytes.append(3, 'x');
    WriteFileBytes(path, bytes);
    last.reset(m_sz.ReadLastDayBar());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_nDate, 20100506);
}

// A day file whose last record is torn (a write cut short) gives every whole
// record before it to every loader: the torn tail costs its bar, not the
// chart. None reads more than the history kept from a long one.
TEST_F(DataTreeTest, LoadersTakeTheWholeRecordsOfATornFileAndNoMoreThanKept)
{
    // The index is tested beside an ordinary stock because its day file also feeds a shared store.
    CGoods* pIndex = GetDataTables().FindStock(FULLCODE_SH_INDEX);
    ASSERT_NE(pIndex, nullptr);
    const std::vector<BarFileRecord> week = {Bar(20100503), Bar(20100504), Bar(20100505), Bar(20100506)};
    struct Case
    {
        const char* what;
        std::string bytes;
        size_t bars;       // bars every loader takes
        int32_t lastDate;  // the newest of them
    };
    // Ten records more than are kept. Dates climb by 28-day months and 336-record years: record 27
    // is 19900128, 28 is 19900201 and 336 is 19910101. The expected last date is that of the final
    // record, so the ten dropped must be the oldest.
    std::vector<BarFileRecord> many;
    for (int i = 0; i < BAR_FILE_MAX_RECORDS + 10; ++i)
        many.push_back(Bar(19900101 + (i / 28) % 12 * 100 + (i / 336) * 10000 + i % 28));
    const std::string whole = Bytes(week);
    const Case cases[] = {
        {"whole", whole, 4, 20100506},
        {"a partial record at the end", whole + "xyz", 4, 20100506},
        {"the last record torn", whole.substr(0, whole.size() - 1), 3, 20100505},
        {"one byte", "x", 0, 0},
        {"longer than kept", Bytes(many), static_cast<size_t>(BAR_FILE_MAX_RECORDS), many.back().m_nDate},
        {"longer than kept, torn", Bytes(many) + "xyz", static_cast<size_t>(BAR_FILE_MAX_RECORDS),
         many.back().m_nDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (CGoods* pGoods : {&m_sh, pIndex}) {
            const CString path = pGoods->GetHisDayFilePath(1);
            WriteFileBytes(Real(path), c.bytes);
            std::vector<BarFileRecord> records;
            // Reading succeeds even for the one-byte file; having no whole record is an empty
            // result, not a failure.
            EXPECT_TRUE(ReadBarFile(path, records, TRUE, BAR_FILE_MAX_RECORDS));
            ASSERT_EQ(records.size(), c.bars);
            if (c.bars > 0) {
                EXPECT_EQ(records.back().m_nDate, c.lastDate);
            }
            std::unique_ptr<BarFileRecord> last(pGoods->ReadLastDayBar());
            EXPECT_EQ(last != nullptr, c.bars > 0);
            if (last) {
                EXPECT_EQ(last->m_nDate, c.lastDate);
            }
            // Owner, kind and key tell the set which file to load, so they are filled in before
            // Load.
            CHisDataSet set;
            set.m_pOwner = pGoods;
            set.m_nKind = DATASET_DAY_BARS;
            set.m_nKey = DATASET_PERIOD_DAY;
            set.Load();
            // The set also leaves out dates from 2030 on.
            if (c.bars == static_cast<size_t>(BAR_FILE_MAX_RECORDS)) {
                // How many kept bars fall before 2030 depends on the limit, so just the bounds are
                // checked here.
                EXPECT_GT(set.m_nCount, 0);
                EXPECT_LE(set.m_nCount, BAR_FILE_MAX_RECORDS);
            } else {
                EXPECT_EQ(static_cast<size_t>(set.m_nCount), c.bars);
            }
        }
        // The index's store: its bars and today's.
        GetDataTables().m_indexBarsSH.Load(1, 1);
        // Today's bar can be there without any file, so a count of 1 proves nothing; more than 1
        // shows that bars came from the index file written in the loop above.
        EXPECT_EQ(GetDataTables().m_indexBarsSH.m_nBarCount > 1, c.bars > 0) << GetDataTables().m_indexBarsSH.m_nBarCount;
        // At least, not exactly, because today's bar may fall on the same date as the file's last
        // one. The long files are left out, as the store need not hold all of their bars.
        if (c.bars > 0 && c.bars < 100) {
            EXPECT_GE(GetDataTables().m_indexBarsSH.m_nBarCount, static_cast<int>(c.bars));
        }
    }
    // A merge makes a torn file whole again with the bars it held.
    const CString path = m_sz.GetHisDayFilePath(1);
    // Four whole records and three stray bytes; adding May 7 must give five records and no
    // remainder.
    WriteFileBytes(Real(path), Bytes(week) + "xyz");
    const std::vector<BarFileRecord> add = {Bar(20100507)};
    m_sz.MergeBarFile(path, add.data(), 1, 1, 0);
    std::vector<BarFileRecord> now;
    ASSERT_TRUE(ReadBarFile(path, now, TRUE));
    EXPECT_EQ(now.size(), 5u);
    EXPECT_EQ(ReadFileBytes(Real(path)).size(), 5 * sizeof(BarFileRecord));
}

TEST_F(DataTreeTest, BigBillFileMergeAndTotals)
{
    // Three bills over two days: May 3 has a buy of 100 and a sale of 40, and May 4 one bill with
    // no direction.
    const std::vector<BigBillRecord> first = {Bill(20100503, 93000, 100, 1), Bill(20100503, 93100, 40, -1),
                                              Bill(20100504, 93000, 5, 0)};
    m_sz.MergeBigBillFile(first.data(), 3);
    m_sz.LoadBigBillFile(TRUE);
    EXPECT_EQ(m_sz.m_bBigBillLoaded, 1);
    // Checked before the lookups below, because indexing the map would itself add a missing day.
    ASSERT_EQ(m_sz.m_mapBigBill.size(), 2u);
    EXPECT_DOUBLE_EQ(m_sz.m_mapBigBill[20100503].dBuy, 100);
    EXPECT_DOUBLE_EQ(m_sz.m_mapBigBill[20100503].dSell, 40);
    // Direction 0 makes an entry with both totals 0.
    EXPECT_DOUBLE_EQ(m_sz.m_mapBigBill[20100504].dBuy, 0);
    EXPECT_DOUBLE_EQ(m_sz.m_mapBigBill[20100504].dSell, 0);

    // The first bill has the same date and time as the sale of 40 and turns it into a buy of 10;
    // the second opens a new day.
    const std::vector<BigBillRecord> add = {Bill(20100503, 93100, 10, 1), Bill(20100505, 93000, 7, -1)};
    m_sz.MergeBigBillFile(add.data(), 2);
    // Loaded once: without reset the map stays as it was.
    m_sz.LoadBigBillFile(FALSE);
    EXPECT_DOUBLE_EQ(m_sz.m_mapBigBill[20100503].dSell, 40);
    // A reset must clear the old totals before summing. May 3 becomes 100 + 10 = 110 bought and 0
    // sold; adding onto the old map would give 210 and 40.
    m_sz.LoadBigBillFile(TRUE);
    EXPECT_DOUBLE_EQ(m_sz.m_mapBigBill[20100503].dBuy, 110);
    EXPECT_DOUBLE_EQ(m_sz.m_mapBigBill[20100503].dSell, 0);
    EXPECT_DOUBLE_EQ(m_sz.m_mapBigBill[20100505].dSell, 7);

    // A missing file still counts as loaded.
    m_sh.LoadBigBillFile(TRUE);
    EXPECT_EQ(m_sh.m_bBigBillLoaded, 1);
    EXPECT_TRUE(m_sh.m_mapBigBill.empty());
}

TEST_F(DataTreeTest, MergingAnIndexFileReloadsItsStore)
{
    CGoods* pIndex = GetDataTables().FindStock(FULLCODE_SH_INDEX);
    ASSERT_NE(pIndex, nullptr);
    // May 1 to 5 stop one day before the trade date, so today's bar is an extra one and not a
    // duplicate.
    std::vector<BarFileRecord> bars;
    for (int d = 1; d <= 5; ++d)
        bars.push_back(Bar(20100500 + d));
    // The final argument is the period; 1 makes the merge reload the index's store after writing
    // the file.
    pIndex->MergeBarFile(pIndex->GetHisDayFilePath(1), bars.data(), 5, 1, 1);
    // Five bars and today's bar from the quote.
    EXPECT_EQ(GetDataTables().m_indexBarsSH.m_nBarCount, 6);
    // Index 5 follows the five file bars and carries the trade date, so it can only be today's
    // bar.
    EXPECT_EQ(GetDataTables().m_indexBarsSH.m_pBars[5].m_nDate, 20100506);
    // Period 0 merges without a reload.
    const std::vector<BarFileRecord> more = {Bar(20100507)};
    pIndex->MergeBarFile(pIndex->GetHisDayFilePath(1), more.data(), 1, 1, 0);
    EXPECT_EQ(GetDataTables().m_indexBarsSH.m_nBarCount, 6);
}

}  // namespace
