#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "data/MinuteDataSet.h"
#include "platform/SystemPath.h"

using testsupport::ReadFileBytes;
using testsupport::ServerClockAt;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

BarFileRecord FileBar(int date, int open, int high, int low, int close, int volume)
{
    BarFileRecord r;
    std::memset(&r, 0, sizeof(r));
    r.m_nDate = date;
    r.m_nOpen = open;
    r.m_nHigh = high;
    r.m_nLow = low;
    r.m_nClose = close;
    r.m_nVolume = volume;
    r.m_nAmount = volume * 10;
    return r;
}

BarFileRecord FileBar(int date, int close = 10000)
{
    return FileBar(date, close, close, close, close, 100);
}

std::string Bytes(const std::vector<BarFileRecord>& recs)
{
    return std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(BarFileRecord));
}

ReviewRecord Review(int time, int value0 = 0)
{
    ReviewRecord r;
    std::memset(&r, 0, sizeof(r));
    r.m_nValue0 = value0;
    r.m_nTime = time;
    r.m_body[0] = static_cast<uint8_t>(time);
    return r;
}

// HHMMSS n minutes after a time (the set keeps one record a minute).
int MinutesAfter(int nTime, int n)
{
    const int nMinutes = nTime / 10000 * 60 + nTime / 100 % 100 + n;
    return nMinutes / 60 * 10000 + nMinutes % 60 * 100 + nTime % 100;
}

std::string ReviewBytes(int nCount, int nFirstTime = 93000)
{
    std::string bytes;
    for (int i = 0; i < nCount; ++i) {
        const ReviewRecord r = Review(MinutesAfter(nFirstTime, i));
        bytes.append(reinterpret_cast<const char*>(&r), sizeof(r));
    }
    return bytes;
}

class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAppFolder(CString(m_dir.path().c_str()));
        std::filesystem::create_directories(m_dir.path() + "/data/shenzhen/hisday");
        m_goods.m_cMarket = 1;
        m_goods.m_nCode = 2;
        GetDataTables().m_nTradeDate = 20100506;
    }
    void TearDown() override
    {
        // The record does not own what a failed test left behind.
        for (CHisDataSet* p : m_goods.m_dataSets)
            delete p;
        m_goods.m_dataSets.clear();
    }

    void WriteDayFile(const std::vector<BarFileRecord>& bars)
    {
        WriteFileBytes(ToRealPath(m_goods.GetHisDayFilePath(1)), Bytes(bars));
    }
    // A history set of this stock as a worker builds one.
    void Prepare(CHisDataSet& set, int nKey)
    {
        set.m_pOwner = &m_goods;
        set.m_nKind = DATASET_DAY_BARS;
        set.m_nKey = nKey;
    }
    std::string ReviewPath() const { return ToRealPath(m_goods.GetReviewFilePath()); }
    void MakeReviewFolder() { std::filesystem::create_directories(m_dir.path() + "/data/shenzhen/review"); }

    // What the quote-server socket does with one push 11123.
    void Push(const ReviewRecord& rec)
    {
        CHisDataSet* pSet = m_goods.GetDataSet(DATASET_INTRADAY, 0);
        ASSERT_NE(pSet, nullptr);
        pSet->OnData(&rec);
        m_goods.ReleaseDataSet(pSet);
    }

    TempDir m_dir;
    CGoods m_goods;
};

// ---------------------------------------------------------------- history sets

TEST_F(DataSetTest, SkipAndLimitReadTheNewestBarsButTheSkippedOnes)
{
    std::vector<BarFileRecord> bars;
    for (int i = 1; i <= 500; ++i)
        bars.push_back(FileBar(20000000 + i, i * 1000));
    WriteDayFile(bars);
    CHisDataSet set;
    Prepare(set, DATASET_PERIOD_DAY);
    set.m_nSkip = 1;
    set.m_nLimit = 100;
    set.Load();
    ASSERT_EQ(set.m_nCount, 100);
    EXPECT_FLOAT_EQ(set.GetBars()[0].m_fClose, 400.0f);
    EXPECT_FLOAT_EQ(set.GetBars()[99].m_fClose, 499.0f);
    EXPECT_EQ(set.m_bRestart, 1);

    const struct
    {
        short skip, limit;
        int count;
        float first;
    } rows[] = {{0, -1, 500, 1}, {0, 0, 500, 1}, {500, -1, 0, 0}, {600, 10, 0, 0}, {0, 600, 500, 1}, {10, -1, 490, 1},
                {0, 1, 1, 500}};
    for (const auto& r : rows) {
        set.m_nSkip = r.skip;
        set.m_nLimit = r.limit;
        set.Load();
        EXPECT_EQ(set.m_nCount, r.count) << r.skip << "," << r.limit;
        if (r.count > 0) {
            EXPECT_FLOAT_EQ(set.GetBars()[0].m_fClose, r.first) << r.skip << "," << r.limit;
        }
    }
}

TEST_F(DataSetTest, LoadKeepsOnlyPlausibleBars)
{
    WriteDayFile({FileBar(19800101), FileBar(19800102), FileBar(20300101), FileBar(20291231),
                  FileBar(20100101, 1, 1, 1, 1, 0), FileBar(20100102, 0, 1, 1, 1, 1), FileBar(20100103, 1, -1, 1, 1, 1),
                  FileBar(20100104, 1, 1, 0, 1, 1), FileBar(20100105, 1, 1, 1, 0, 1), FileBar(20100106)});
    CHisDataSet set;
    Prepare(set, DATASET_PERIOD_DAY);
    set.Load();
    ASSERT_EQ(set.m_nCount, 3);
    EXPECT_EQ(set.GetBars()[0].m_nDate, 19800102);
    EXPECT_EQ(set.GetBars()[1].m_nDate, 20291231);
    EXPECT_EQ(set.GetBars()[2].m_nDate, 20100106);

    // The date range keeps both ends.
    set.m_nFromDate = 20291231;
    set.m_nToDate = 20300000;
    set.Load();
    ASSERT_EQ(set.m_nCount, 1);
    EXPECT_EQ(set.GetBars()[0].m_nDate, 20291231);
    // One end alone does not apply.
    set.m_nToDate = -1;
    set.Load();
    EXPECT_EQ(set.m_nCount, 3);

    // No owner, no file: nothing.
    CHisDataSet orphan;
    orphan.Load();
    EXPECT_EQ(orphan.m_nCount, 0);
    CGoods other;
    other.m_cMarket = 1;
    other.m_nCode = 3;
    orphan.m_pOwner = &other;
    orphan.Load();
    EXPECT_EQ(orphan.m_nCount, 0);
    EXPECT_EQ(orphan.m_pRecords, nullptr);
}

TEST_F(DataSetTest, TheLastWholeDayIsTheTradingDateOnceItHasClosed)
{
    // Friday 2024-01-05 and the Monday after it; while a session runs, the
    // trading day before it, a date (the bars of a Monday end on Friday's).
    const struct
    {
        int nTradeDate, nServerDate, nServerTime, nLastWhole;
    } rows[] = {
        {20240105, 20240105, 91500, 20240104},   // before the open
        {20240105, 20240105, 103000, 20240104},  // the session runs
        {20240105, 20240105, 150000, 20240104},  // 15:00:00 still trades
        {20240105, 20240105, 150001, 20240105},  // closed
        {20240105, 20240105, 200500, 20240105},  // the evening
        {20240105, 20240105, 235959, 20240105},
        {20240105, 20240106, 20000, 20240105},   // after midnight, the trading date not yet moved on
        {20240105, 20240106, 80000, 20240105},   // Saturday morning
        {20240108, 20240106, 100000, 20240105},  // a server that tells Monday at the weekend: Friday's bar is the newest
        {20240108, 20240108, 80000, 20240105},   // Monday before the open
        {20240108, 20240108, 93000, 20240105},
        {20240108, 20240108, 103000, 20240105},
        {20240301, 20240301, 103000, 20240229},  // the 1st of a month (a leap year's)
        {20230301, 20230301, 103000, 20230228},
        {20240102, 20240102, 103000, 20231229},  // after New Year's Day and a weekend
        {20240506, 20240506, 103000, 20240430},  // after 5-01 to 5-03 and a weekend
        {20241008, 20241008, 103000, 20240930},  // after National Day
        {20241008, 20241008, 150001, 20241008},
        {20240229, 20240301, 10000, 20240229},   // after midnight at a month's end
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.nServerDate << " " << r.nServerTime);
        GetDataTables().m_nTradeDate = r.nTradeDate;
        ServerClockAt clock(r.nServerDate, r.nServerTime);
        EXPECT_EQ(GetDataTables().GetLastWholeDay(), r.nLastWhole);
    }

    // A push moves the clock on the date told, never back.
    GetDataTables().m_nTradeDate = 20240105;
    {
        ServerClockAt clock(20240105, 140000);
        // A push time that is no time of day does not close the day.
        for (LONG nTime : {240000L, 245959L, 0x7FFFFFFFL}) {
            GetDataTables().MoveServerClock(nTime);
            EXPECT_EQ(GetDataTables().GetLastWholeDay(), 20240104) << nTime;
        }
        GetDataTables().MoveServerClock(150500);
        EXPECT_EQ(GetDataTables().GetLastWholeDay(), 20240105);
        GetDataTables().MoveServerClock(93000);
        EXPECT_EQ(GetDataTables().GetLastWholeDay(), 20240105);
    }
    // Before the server has told a date, the computer's clock decides (a
    // trading date long past has closed, one to come has not); a push alone
    // tells no date.
    GetDataTables().MoveServerClock(100000);
    GetDataTables().m_nTradeDate = 20100506;
    EXPECT_EQ(GetDataTables().GetLastWholeDay(), 20100506);
    GetDataTables().m_nTradeDate = 20991231;
    EXPECT_EQ(GetDataTables().GetLastWholeDay(), 20991230);
    GetDataTables().m_nTradeDate = 0;
    EXPECT_EQ(GetDataTables().GetLastWholeDay(), 0);
    GetDataTables().m_nTradeDate = 20100506;
}

// The day before a trading date: the market indexes' day files know the days
// the exchanges dealt on; the calendar's rules stand where the files end
// before the rules' day (they may only be old) or there are none.
TEST_F(DataSetTest, TheTradingDayBeforeIsTheIndexFilesDayWhereTheyReachTheRulesDay)
{
    CGoods* pShIndex = GetDataTables().FindStock(FULLCODE_SH_INDEX);
    CGoods* pSzIndex = GetDataTables().FindStock(FULLCODE_SZ_INDEX);
    ASSERT_TRUE(pShIndex && pSzIndex);
    for (const char* pszMarket : {"shanghai", "shenzhen"})
        std::filesystem::create_directories(m_dir.path() + "/data/" + pszMarket + "/hisday");
    const auto writeIndexFile = [](CGoods* pIndex, const std::vector<int>& dates) {
        const std::string strPath = ToRealPath(pIndex->GetHisDayFilePath(1));
        std::filesystem::remove(strPath);
        std::vector<BarFileRecord> bars;
        for (int nDate : dates) bars.push_back(FileBar(nDate));
        if (!dates.empty()) WriteFileBytes(strPath, Bytes(bars));
    };
    const struct
    {
        const char* pszCase;
        int nDate;
        std::vector<int> sh, sz;
        int nBefore;
    } rows[] = {
        {"no files", 20240108, {}, {}, 20240105},
        {"files up to Friday", 20240108, {20240104, 20240105}, {20240104, 20240105}, 20240105},
        // 2018: the exchanges dealt on 5-02 and 5-03, which the rules call holidays.
        {"a day the rules call a holiday", 20180504, {20180427, 20180502, 20180503}, {}, 20180503},
        {"one market's file knows it", 20180504, {20180427}, {20180427, 20180502, 20180503}, 20180503},
        {"the rules' day", 20180504, {20180427}, {20180427}, 20180430},
        {"an old file", 20240115, {20240104, 20240105}, {20240105}, 20240112},
        {"files that end before a holiday the rules do not know", 20240219, {20240207, 20240208}, {20240208},
         20240216},
        {"bars after the date", 20240108, {20240105, 20240108, 20240109}, {}, 20240105},
        {"a damaged bar's date", 20240301, {20240228, 20240230}, {}, 20240229},
        {"a damaged bar's date", 20240108, {20240105, 20240107}, {}, 20240107},
        {"the 1st of a month", 20240301, {20240228, 20240229}, {20240229}, 20240229},
        {"no date of the calendar", 20241301, {20241231}, {}, 20241300},
        {"no date", 0, {20240105}, {}, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.pszCase << ": " << r.nDate);
        // The stores take the trading date's bar from the quote at a load.
        GetDataTables().m_nTradeDate = r.nDate;
        writeIndexFile(pShIndex, r.sh);
        writeIndexFile(pSzIndex, r.sz);
        GetDataTables().LoadIndexDayBars();
        EXPECT_EQ(GetDataTables().GetTradingDayBefore(r.nDate), r.nBefore);
        // The session of that date runs: the whole days end on that day.
        ServerClockAt clock(r.nDate, 103000);
        EXPECT_EQ(GetDataTables().GetLastWholeDay(), r.nBefore);
    }
    writeIndexFile(pShIndex, {});
    writeIndexFile(pSzIndex, {});
    GetDataTables().LoadIndexDayBars();
    GetDataTables().m_nTradeDate = 20100506;
}

TEST_F(DataSetTest, TheSkipCountsDaysBackFromTheLastWholeDayForEveryStock)
{
    // One file ends on the day before the trading date, another holds the
    // trading date's bar too, a third an unusable record past its last bar.
    CGoods other;
    other.m_cMarket = 1;
    other.m_nCode = 3;
    CGoods torn;
    torn.m_cMarket = 1;
    torn.m_nCode = 4;
    WriteDayFile({FileBar(20100503, 3000), FileBar(20100504, 4000), FileBar(20100505, 5000)});
    WriteFileBytes(ToRealPath(other.GetHisDayFilePath(1)),
                   Bytes({FileBar(20100503, 3000), FileBar(20100504, 4000), FileBar(20100505, 5000),
                          FileBar(20100506, 6000)}));
    WriteFileBytes(ToRealPath(torn.GetHisDayFilePath(1)),
                   Bytes({FileBar(20100503, 3000), FileBar(20100504, 4000), FileBar(20100505, 5000),
                          FileBar(20100506, 0, 0, 0, 0, 0)}));
    auto newest = [this](CGoods& goods, short nSkip) {
        CHisDataSet set;
        Prepare(set, DATASET_PERIOD_DAY);
        set.m_pOwner = &goods;
        set.m_nSkip = nSkip;
        set.EndAtLastWholeDay();
        set.Load();
        return set.m_nCount > 0 ? set.GetBars()[set.m_nCount - 1].m_nDate : 0;
    };
    GetDataTables().m_nTradeDate = 20100506;
    {
        ServerClockAt clock(20100506, 103000);
        for (short nSkip = 0; nSkip <= 3; ++nSkip) {
            SCOPED_TRACE(nSkip);
            const int nExpected = nSkip < 3 ? 20100505 - nSkip : 0;
            EXPECT_EQ(newest(m_goods, nSkip), nExpected);
            EXPECT_EQ(newest(other, nSkip), nExpected);
            EXPECT_EQ(newest(torn, nSkip), nExpected);
        }
    }
    {
        // Closed: the trading date's bar is read, and the skip counts from it.
        ServerClockAt clock(20100506, 160000);
        EXPECT_EQ(newest(other, 0), 20100506);
        EXPECT_EQ(newest(other, 1), 20100505);
        EXPECT_EQ(newest(m_goods, 0), 20100505);
    }
}

TEST_F(DataSetTest, WeeksFoldMondayToFriday)
{
    // 2010-05-03 was a Monday.
    WriteDayFile({FileBar(20100503, 10000, 11000, 9000, 10500, 100), FileBar(20100504, 10500, 12000, 10000, 11000, 100),
                  FileBar(20100505, 11000, 11500, 8000, 9000, 100), FileBar(20100506, 9000, 9500, 8500, 9200, 100),
                  FileBar(20100507, 9200, 9800, 9100, 9700, 100), FileBar(20100510, 9700, 9900, 9600, 9800, 50),
                  // A Tuesday two weeks on: not the same week as that Monday.
                  FileBar(20100518, 9800, 9800, 9800, 9800, 10)});
    CHisDataSet set;
    Prepare(set, DATASET_PERIOD_WEEK);
    set.Load();
    ASSERT_EQ(set.m_nCount, 3);
    const BarRecord& week = set.GetBars()[0];
    EXPECT_EQ(week.m_nDate, 20100507);
    EXPECT_FLOAT_EQ(week.m_fOpen, 10.0f);
    EXPECT_FLOAT_EQ(week.m_fHigh, 12.0f);
    EXPECT_FLOAT_EQ(week.m_fLow, 8.0f);
    EXPECT_FLOAT_EQ(week.m_fClose, 9.7f);
    EXPECT_FLOAT_EQ(week.m_fVolume, 500.0f);
    EXPECT_FLOAT_EQ(week.m_fAmount, 5000.0f);
    EXPECT_EQ(set.GetBars()[1].m_nDate, 20100510);
    EXPECT_EQ(set.GetBars()[2].m_nDate, 20100518);
}

TEST_F(DataSetTest, PeriodPredicates)
{
    CHisDataSet set;
    const struct
    {
        int key, earlier, later;
        bool same;
    } rows[] = {
        {DATASET_PERIOD_WEEK, 20100503, 20100507, true},   // Monday, Friday
        {DATASET_PERIOD_WEEK, 20100507, 20100510, false},  // Friday, next Monday
        {DATASET_PERIOD_WEEK, 20100502, 20100508, true},   // Sunday, Saturday
        {DATASET_PERIOD_WEEK, 20100503, 20100511, false},  // Monday, Tuesday a week on
        {DATASET_PERIOD_WEEK, 20091231, 20100101, true},   // Thursday, Friday over the new year
        {DATASET_PERIOD_MONTH, 20100115, 20110120, true},  // the month number alone
        {DATASET_PERIOD_MONTH, 20100131, 20100201, false},
        {DATASET_PERIOD_YEAR, 20100101, 20101231, true},
        {DATASET_PERIOD_YEAR, 20091231, 20100101, false},
        {DATASET_PERIOD_DAY, 20100101, 20100101, false},
        {3, 20100101, 20100102, false},
    };
    for (const auto& r : rows) {
        set.m_nKey = r.key;
        EXPECT_EQ(set.IsSamePeriod(r.earlier, r.later) != 0, r.same) << r.key << " " << r.earlier << " " << r.later;
    }
}

TEST_F(DataSetTest, MonthsAndYearsFold)
{
    WriteDayFile({FileBar(20100128, 1000), FileBar(20100129, 2000), FileBar(20100201, 3000), FileBar(20110203, 4000),
                  FileBar(20110301, 5000)});
    CHisDataSet set;
    Prepare(set, DATASET_PERIOD_MONTH);
    set.Load();
    // February 2010 and February 2011 lie next to each other in the file.
    ASSERT_EQ(set.m_nCount, 3);
    EXPECT_EQ(set.GetBars()[1].m_nDate, 20110203);
    EXPECT_FLOAT_EQ(set.GetBars()[1].m_fOpen, 3.0f);
    set.m_nKey = DATASET_PERIOD_YEAR;
    set.Load();
    ASSERT_EQ(set.m_nCount, 2);
    EXPECT_EQ(set.GetBars()[0].m_nDate, 20100201);
    EXPECT_FLOAT_EQ(set.GetBars()[0].m_fVolume, 300.0f);
}

TEST_F(DataSetTest, AddBarTakesTheSameRawBarAgainAsAnUpdate)
{
    CHisDataSet set;
    set.m_nKey = DATASET_PERIOD_WEEK;
    BarRecord monday = BarRecord::FromFileRecord(FileBar(20100503, 10000, 11000, 9000, 10500, 100));
    BarRecord tuesday = BarRecord::FromFileRecord(FileBar(20100504, 10500, 12000, 10000, 11000, 100));
    set.AddBar(monday);
    set.AddBar(tuesday);
    // Tuesday's bar grows during the day.
    tuesday.m_fVolume = 150;
    tuesday.m_fAmount = 1500;
    tuesday.m_fClose = 11.5f;
    tuesday.m_fLow = 8.5f;
    set.AddBar(tuesday);
    ASSERT_EQ(set.m_nCount, 1);
    EXPECT_FLOAT_EQ(set.GetBars()[0].m_fVolume, 250.0f);
    EXPECT_FLOAT_EQ(set.GetBars()[0].m_fAmount, 2500.0f);
    EXPECT_FLOAT_EQ(set.GetBars()[0].m_fClose, 11.5f);
    EXPECT_FLOAT_EQ(set.GetBars()[0].m_fLow, 8.5f);
    EXPECT_FLOAT_EQ(set.GetBars()[0].m_fOpen, 10.0f);
}

TEST_F(DataSetTest, BarsGrowInStepsOfFifty)
{
    CHisDataSet set;
    set.m_nKey = DATASET_PERIOD_DAY;
    for (int i = 0; i < 120; ++i) {
        set.AddBar(BarRecord::FromFileRecord(FileBar(20100101 + i)));
        EXPECT_EQ(set.m_nCapacity, (i / DATASET_BAR_GROWTH + 1) * DATASET_BAR_GROWTH);
    }
    EXPECT_EQ(set.m_nCount, 120);
    EXPECT_EQ(set.GetBars()[119].m_nDate, 20100101 + 119);
    set.Clear();
    EXPECT_EQ(set.m_pRecords, nullptr);
    EXPECT_EQ(set.m_nCapacity, 0);
}

// ---------------------------------------------------------------- the cache

TEST_F(DataSetTest, CachedSetsAreSharedAndDeletedByTheLastRelease)
{
    WriteDayFile({FileBar(20100503), FileBar(20100504)});
    CHisDataSet* a = m_goods.GetDataSet(DATASET_DAY_BARS, DATASET_PERIOD_DAY);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_nCount, 2);
    EXPECT_EQ(a->m_pOwner, &m_goods);
    CHisDataSet* b = m_goods.GetDataSet(DATASET_DAY_BARS, DATASET_PERIOD_DAY);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->m_nRefCount, 2);
    CHisDataSet* week = m_goods.GetDataSet(DATASET_DAY_BARS, DATASET_PERIOD_WEEK);
    EXPECT_NE(week, a);
    EXPECT_EQ(week->m_nCount, 1);
    EXPECT_EQ(m_goods.m_dataSets.size(), 2u);
    EXPECT_EQ(dynamic_cast<CMinuteDataSet*>(a), nullptr);

    m_goods.ReleaseDataSet(a);
    EXPECT_EQ(m_goods.m_dataSets.size(), 2u);
    EXPECT_EQ(a->m_nRefCount, 1);
    m_goods.ReleaseDataSet(b);
    m_goods.ReleaseDataSet(week);
    EXPECT_TRUE(m_goods.m_dataSets.empty());
    m_goods.ReleaseDataSet(nullptr);

    // Each set has a serial of its own for its standing request.
    CHisDataSet x, y;
    EXPECT_NE(x.m_dwDataID, y.m_dwDataID);
}

// ---------------------------------------------------------------- intraday sets

TEST_F(DataSetTest, IntradaySetReadsOnlyWellFormedReviewFiles)
{
    MakeReviewFolder();
    const struct
    {
        std::string bytes;
        int count;
    } rows[] = {{ReviewBytes(3), 3}, {ReviewBytes(256), 256}, {ReviewBytes(257), 0}, {ReviewBytes(2) + "x", 0},
                {"", 0}};
    for (const auto& r : rows) {
        WriteFileBytes(ReviewPath(), r.bytes);
        CHisDataSet* pSet = m_goods.GetDataSet(DATASET_INTRADAY, 0);
        ASSERT_NE(pSet, nullptr);
        auto* pMinute = dynamic_cast<CMinuteDataSet*>(pSet);
        ASSERT_NE(pMinute, nullptr);
        EXPECT_EQ(pSet->m_nCount, r.count) << r.bytes.size();
        EXPECT_EQ(pSet->m_bRestart, 1);
        EXPECT_EQ(pSet->m_nTradeDateLoaded, 20100506);
        if (r.count > 0) {
            EXPECT_EQ(pMinute->GetRecords()[r.count - 1].m_nTime, MinutesAfter(93000, r.count - 1));
        }
        m_goods.ReleaseDataSet(pSet);
        // The release writes back what was read; a malformed file is left alone.
        EXPECT_EQ(ReadFileBytes(ReviewPath()), r.bytes);
    }
}

TEST_F(DataSetTest, TwoHoldersThePushesRestartTheSetAndTheLastReleaseSaves)
{
    MakeReviewFolder();
    WriteFileBytes(ReviewPath(), ReviewBytes(5, 90000));  // an earlier day's records
    CHisDataSet* pane = m_goods.GetDataSet(DATASET_INTRADAY, 0);
    CHisDataSet* other = m_goods.GetDataSet(DATASET_INTRADAY, 0);
    ASSERT_EQ(pane, other);
    EXPECT_EQ(pane->m_nCount, 5);

    // The first push answers the subscription and starts the set afresh.
    Push(Review(93000));
    EXPECT_EQ(pane->m_nCount, 1);
    EXPECT_EQ(pane->m_bRestart, 0);
    Push(Review(93100));
    Push(Review(93045, 7));  // a later push of the same minute replaces its record
    ASSERT_EQ(pane->m_nCount, 2);
    auto* pMinute = static_cast<CMinuteDataSet*>(pane);
    EXPECT_EQ(pMinute->GetRecords()[0].m_nValue0, 7);
    EXPECT_EQ(pMinute->GetRecords()[0].m_nTime, 93045) << "the record keeps the time its figures were taken";

    m_goods.ReleaseDataSet(other);
    EXPECT_EQ(ReadFileBytes(ReviewPath()), ReviewBytes(5, 90000));
    m_goods.ReleaseDataSet(pane);
    const std::string saved = ReadFileBytes(ReviewPath());
    ASSERT_EQ(saved.size(), 2u * REVIEW_RECORD_SIZE);
    ReviewRecord first;
    std::memcpy(&first, saved.data(), sizeof(first));
    EXPECT_EQ(first.m_nTime, 93045);
    EXPECT_EQ(first.m_nValue0, 7);
}

TEST_F(DataSetTest, APushWithNoOtherHolderNeverCutsTheReviewFile)
{
    MakeReviewFolder();
    WriteFileBytes(ReviewPath(), ReviewBytes(100));
    Push(Review(MinutesAfter(93000, 100)));  // a new minute
    EXPECT_EQ(ReadFileBytes(ReviewPath()).size(), 101u * REVIEW_RECORD_SIZE);
    Push(Review(MinutesAfter(93000, 5) + 20, 9));  // a held minute
    const std::string bytes = ReadFileBytes(ReviewPath());
    ASSERT_EQ(bytes.size(), 101u * REVIEW_RECORD_SIZE);
    ReviewRecord r;
    std::memcpy(&r, bytes.data() + 5 * REVIEW_RECORD_SIZE, sizeof(r));
    EXPECT_EQ(r.m_nTime, 93520);
    EXPECT_EQ(r.m_nValue0, 9);
    EXPECT_TRUE(m_goods.m_dataSets.empty());

    // Without a file the push starts one.
    CGoods fresh;
    fresh.m_cMarket = 1;
    fresh.m_nCode = 4;
    CHisDataSet* pSet = fresh.GetDataSet(DATASET_INTRADAY, 0);
    pSet->OnData(nullptr);
    const ReviewRecord rec = Review(93000);
    pSet->OnData(&rec);
    fresh.ReleaseDataSet(pSet);
    EXPECT_EQ(ReadFileBytes(ToRealPath(fresh.GetReviewFilePath())).size(), size_t(REVIEW_RECORD_SIZE));
}

TEST_F(DataSetTest, TheSetHoldsAtMost256Records)
{
    MakeReviewFolder();
    CHisDataSet* pane = m_goods.GetDataSet(DATASET_INTRADAY, 0);
    for (int i = 0; i < REVIEW_RECORD_MAX + 1; ++i)
        Push(Review(MinutesAfter(90000, i)));
    EXPECT_EQ(pane->m_nCount, REVIEW_RECORD_MAX);
    EXPECT_EQ(static_cast<CMinuteDataSet*>(pane)->GetRecords()[255].m_nTime, MinutesAfter(90000, 255));
    m_goods.ReleaseDataSet(pane);
    EXPECT_EQ(ReadFileBytes(ReviewPath()).size(), size_t(REVIEW_RECORD_MAX) * REVIEW_RECORD_SIZE);
}

// Each push of a minute replaces that minute's record with its own figures
// and time, so the record a moment finds is the newest taken at or before
// it, never one of figures taken later in the same minute.
TEST_F(DataSetTest, PushesOfOneMinuteShareARecordThatKeepsItsOwnTime)
{
    CMinuteDataSet set;
    set.m_pOwner = &m_goods;
    set.m_nKind = DATASET_INTRADAY;
    EXPECT_EQ(set.FindRecordAt(150000), -1) << "an empty set";
    for (int t : {93010, 93140, 93158, 93230, 93159}) {
        const ReviewRecord r = Review(t, t);
        set.AddRecord(&r);
    }
    ASSERT_EQ(set.m_nCount, 3);
    EXPECT_EQ(set.GetRecords()[1].m_nTime, 93159) << "the minute's last push";
    const struct
    {
        long nTime;
        int nIndex;
    } cases[] = {{93009, -1}, {93010, 0}, {93158, 0}, {93159, 1}, {93229, 1}, {93230, 2}, {150000, 2}};
    for (const auto& c : cases) EXPECT_EQ(set.FindRecordAt(c.nTime), c.nIndex) << c.nTime;
}

// A replay reads the set as the view's last step found it: pushes that come
// before the next step, the running minute's in place of the one the panes
// show among them, wait for it, so a pane that joins in between shows the
// same records. A step, or another time asked, takes them in.
TEST_F(DataSetTest, TheReplayReadsTheSetAsTheLastStepFoundIt)
{
    CMinuteDataSet set;
    set.m_pOwner = &m_goods;
    set.m_nKind = DATASET_INTRADAY;
    EXPECT_TRUE(set.ReplayRecords(150000).empty()) << "an empty set";
    auto push = [&](int t) {
        const ReviewRecord r = Review(t, t);
        set.AddRecord(&r);
    };
    auto times = [&](long nTime) {
        std::vector<int> out;
        for (const ReviewRecord& r : set.ReplayRecords(nTime)) out.push_back(r.m_nTime);
        return out;
    };
    push(102058);
    push(102135);
    CMinuteDataSet::NextReplayStep();
    EXPECT_EQ(times(150000), (std::vector<int>{102058, 102135}));
    push(102150);  // in place of 10:21:35
    push(102203);  // a new minute
    EXPECT_EQ(times(150000), (std::vector<int>{102058, 102135})) << "a pane joining before the next step";
    CMinuteDataSet::NextReplayStep();
    EXPECT_EQ(times(150000), (std::vector<int>{102058, 102150, 102203})) << "the next step at the same clock";
    push(102230);
    EXPECT_EQ(times(102200), (std::vector<int>{102058, 102150, 102230})) << "another time";
}

TEST_F(DataSetTest, WithoutAReviewFolderNothingIsReadOrWritten)
{
    CHisDataSet* pane = m_goods.GetDataSet(DATASET_INTRADAY, 0);
    Push(Review(93000));
    EXPECT_EQ(pane->m_nCount, 1);
    m_goods.ReleaseDataSet(pane);
    EXPECT_FALSE(FolderExists(GetAppFolder() + "data\\shenzhen\\review"));
}

}  // namespace
