#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "AppFolderFixture.h"
#include "ScreeningTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "data/StockGroup.h"
#include "platform/SystemPath.h"
#include "screening/ScreeningRun.h"
#include "screening/XGCondition.h"

using screeningtest::MakeBars;
using screeningtest::WriteDayFile;

namespace {

class ScreeningRunTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        GetDataTables().ClearStocks();
        // 600001.. 600006: even codes cross, odd ones do not; 600007 has no
        // bar file; 600009 is not in the stock table.
        for (int k = 1; k <= 7; ++k) {
            ASSERT_NE(testsupport::AddStock(600000 + k, "股票"), nullptr);
            if (k == 7) continue;
            const bool bHit = (k % 2) == 0;
            WriteDayFile(600000 + k, MakeBars(bHit ? std::vector<float>{5, 5, 5, 5, 5, 5, 5, 5, 4, 6}
                                                   : std::vector<float>{5, 5, 5, 5, 5, 5, 5, 5, 6, 4},
                                              std::vector<float>(10, 5)));
        }
        m_cross.m_strIndicator = "T";
        m_cross.m_strLine1 = "P";
        m_cross.m_strLine2 = "U";
        m_cross.m_nKind = 1;
        m_cross.m_nDays = 1;
        m_close.m_strField = "收盘价";
        m_run.m_conditions = {&m_cross, &m_close};
        m_run.m_range = {600001, 600002, 600009, 600003, 600004, 600005, 600006, 600007};
    }
    void TearDown() override
    {
        GetDataTables().ClearStocks();
        AppFolderTest::TearDown();
    }

    screeningtest::ScreenHost m_host;
    CCrossCond m_cross;
    CFieldRangeCond m_close;
    CScreeningRun m_run;
};

}  // namespace

TEST_F(ScreeningRunTest, HitsAndStepsInRangeOrderOnAnyNumberOfThreads)
{
    for (int nThreads : {1, 4}) {
        SCOPED_TRACE(nThreads);
        std::vector<ScreeningStep> steps;
        m_run.m_nThreads = nThreads;
        m_run.m_onStep = [&](const ScreeningStep& s) { steps.push_back(s); };
        const std::vector<DWORD> hits = m_run.Run();
        EXPECT_EQ(hits, (std::vector<DWORD>{600002, 600004, 600006}));
        EXPECT_FALSE(m_run.m_bCancelled);
        // The stock missing from the table gets no step.
        ASSERT_EQ(steps.size(), 7u);
        const int indices[] = {0, 1, 3, 4, 5, 6, 7};
        const int counts[] = {0, 1, 1, 2, 2, 3, 3};
        for (size_t k = 0; k < steps.size(); ++k) {
            EXPECT_EQ(steps[k].nIndex, indices[k]);
            EXPECT_EQ(steps[k].nHits, counts[k]);
            ASSERT_NE(steps[k].pGoods, nullptr);
            EXPECT_EQ(steps[k].pGoods->GetFullCode(), m_run.m_range[indices[k]]);
        }
        // The caller's conditions are never bound: each thread works on copies.
        EXPECT_EQ(m_cross.m_pBars, nullptr);
    }
}

TEST_F(ScreeningRunTest, EveryConditionMustHold)
{
    m_close.m_strLow = "100";  // no close is above 100
    m_run.m_nThreads = 2;
    EXPECT_TRUE(m_run.Run().empty());
    m_close.m_strLow = "";
    m_run.m_conditions = {&m_cross, &m_cross};
    EXPECT_EQ(m_run.Run().size(), 3u);  // each hit once
}

TEST_F(ScreeningRunTest, CancelKeepsTheHitsShownSoFar)
{
    std::atomic<bool> cancel{false};
    m_run.m_isCancelled = [&] { return cancel.load(); };
    m_run.m_nThreads = 1;
    int nSteps = 0;
    m_run.m_onStep = [&](const ScreeningStep& s) {
        ++nSteps;
        if (s.nIndex == 3) cancel = true;
    };
    const std::vector<DWORD> hits = m_run.Run();
    EXPECT_TRUE(m_run.m_bCancelled);
    EXPECT_EQ(nSteps, 3);
    EXPECT_EQ(hits, (std::vector<DWORD>{600002}));

    // Cancelled before the first stock: nothing at all.
    m_run.m_nThreads = 4;
    m_run.m_onStep = nullptr;
    EXPECT_TRUE(m_run.Run().empty());
    EXPECT_TRUE(m_run.m_bCancelled);
}

TEST_F(ScreeningRunTest, WeeklyBarsComeFromTheSameFile)
{
    // A condition of another period loads its own bars: a week folds the ten
    // consecutive dates into two bars, too few for the window.
    CCrossCond weekly = m_cross;
    weekly.m_nDataPeriod = 1;
    m_run.m_conditions = {&weekly};
    EXPECT_TRUE(m_run.Run().empty());
}

// 下修正 of week bars places an ex-rights day at the bar of its week, the
// first on or after it, as the K-line chart does, whichever day of the week
// it falls on: a one-for-one bonus halves the week before, and the weeks
// from the event's on keep their prices.
TEST_F(ScreeningRunTest, WeekBarsTakeAnExRightsDayOfTheirWeek)
{
    CGoods* pGoods = GetDataTables().FindStock(600007);
    ASSERT_NE(pGoods, nullptr);
    // The weeks of Monday 2010-04-26, 2010-05-03 and 2010-05-10.
    const int kDays[15] = {20100426, 20100427, 20100428, 20100429, 20100430, 20100503, 20100504, 20100505,
                           20100506, 20100507, 20100510, 20100511, 20100512, 20100513, 20100514};
    for (const int nExDay : {5, 7, 9}) {
        SCOPED_TRACE(kDays[nExDay]);
        std::vector<BarRecord> days = MakeBars(std::vector<float>(15, 10));
        for (int i = 0; i < 15; ++i) {
            BarRecord& b = days[static_cast<size_t>(i)];
            b.m_nDate = kDays[i];
            const float fPrice = i >= nExDay ? 5.0f : 10.0f;
            b.m_fOpen = b.m_fClose = fPrice;
            b.m_fHigh = fPrice + 1;
            b.m_fLow = fPrice - 1;
            b.m_fPreClose = i > nExDay ? 5.0f : (i == nExDay ? 5.0f : 10.0f);
        }
        WriteDayFile(600007, days);
        CHisDataSet set;
        LoadScreeningBars(set, *pGoods, DATASET_PERIOD_WEEK);
        ASSERT_EQ(set.m_nCount, 3);
        AdjustBarsBackward(set.GetBars(), set.m_nCount);
        EXPECT_FLOAT_EQ(set.GetBars()[0].m_fClose, 5.0f);
        EXPECT_FLOAT_EQ(set.GetBars()[1].m_fClose, 5.0f);
        EXPECT_FLOAT_EQ(set.GetBars()[2].m_fClose, 5.0f);
    }
}

TEST(AdjustBarsBackwardTest, EarlierBarsTakeEveryLaterRatio)
{
    auto bars = MakeBars({8, 10, 5, 6});
    bars[1].m_fPreClose = 4;  // a ratio of 4 / 8 at bar 1
    bars[2].m_fPreClose = 5;  // and of 5 / 10 at bar 2
    bars[3].m_fPreClose = 5;  // no event
    const float volumes[] = {bars[0].m_fVolume, bars[1].m_fVolume};
    AdjustBarsBackward(bars.data(), 4);
    EXPECT_FLOAT_EQ(bars[3].m_fClose, 6);
    EXPECT_FLOAT_EQ(bars[2].m_fClose, 5);
    EXPECT_FLOAT_EQ(bars[1].m_fClose, 5);
    EXPECT_FLOAT_EQ(bars[1].m_fHigh, 5.5f);  // 11 * 0.5
    EXPECT_FLOAT_EQ(bars[0].m_fClose, 2);    // 8 * 0.5 * 0.5
    EXPECT_FLOAT_EQ(bars[0].m_fOpen, 2);
    EXPECT_FLOAT_EQ(bars[0].m_fLow, 1.75f);
    EXPECT_FLOAT_EQ(bars[1].m_fPreClose, 4);  // previous closes stay as loaded
    EXPECT_FLOAT_EQ(bars[0].m_fVolume, volumes[0]);
    EXPECT_FLOAT_EQ(bars[1].m_fVolume, volumes[1]);
    // A zero previous close is no event.
    auto flat = MakeBars({8, 10});
    flat[1].m_fPreClose = 0;
    AdjustBarsBackward(flat.data(), 2);
    EXPECT_FLOAT_EQ(flat[0].m_fClose, 8);
}

TEST_F(ScreeningRunTest, RangeEntriesAndStoringTheHits)
{
    CGoods* pGoods = GetDataTables().FindStock(600002);
    ASSERT_NE(pGoods, nullptr);
    EXPECT_EQ(RangeEntryCode(MakeRangeEntry(*pGoods)), 600002);
    EXPECT_EQ(RangeEntryCode("SZ000001 平安银行"), 1000001);

    CStockGroup group;
    group.m_strClass = SYSTEM_GROUP_CLASS;
    group.m_nTypeMask = 0x2002;
    int bUnsaved = 0;
    const std::vector<DWORD> hits = {600004, 600002};
    EXPECT_EQ(StoreScreeningHits(group, hits, SYSTEM_GROUP_CLASS, "", bUnsaved), SCREEN_STORE_UNSAVED);
    EXPECT_EQ(bUnsaved, 1);
    EXPECT_EQ(group.m_nTypeMask, 0);
    EXPECT_EQ(group.m_arCodes, hits);
    EXPECT_EQ(group.m_arStocks.size(), 2u);

    EXPECT_EQ(StoreScreeningHits(group, hits, "自定义板块", "结果", bUnsaved), SCREEN_STORE_WRITTEN);
    EXPECT_EQ(bUnsaved, 0);
    std::vector<CGoods*> stocks;
    ReadGroupStocks("自定义板块", "结果", stocks);
    ASSERT_EQ(stocks.size(), 2u);
    EXPECT_EQ(stocks[0]->GetFullCode(), 600004);

    {
        WriteFailure fail(0);
        EXPECT_EQ(StoreScreeningHits(group, {600006}, "自定义板块", "结果", bUnsaved), SCREEN_STORE_FAILED);
    }
    EXPECT_EQ(bUnsaved, 1);
    stocks.clear();
    ReadGroupStocks("自定义板块", "结果", stocks);
    EXPECT_EQ(stocks.size(), 2u);  // the old sector is untouched
}

TEST_F(ScreeningRunTest, ABarOfTheTradingDateInADayFileIsNotScreenedWhileTheSessionRuns)
{
    // Both stocks crossed on the last whole day; 600002's file also holds the
    // trading date's bar as a chart wrote it while the day was running.
    std::vector<BarRecord> whole = MakeBars({5, 5, 5, 5, 5, 5, 5, 4, 6}, std::vector<float>(9, 5));
    std::vector<BarRecord> running = MakeBars({5, 5, 5, 5, 5, 5, 5, 4, 6, 4}, std::vector<float>(10, 5));
    WriteDayFile(600001, whole);
    WriteDayFile(600002, running);
    const int nTradeDate = running.back().m_nDate;
    ASSERT_GT(nTradeDate, whole.back().m_nDate);
    m_run.m_range = {600001, 600002};
    m_run.m_conditions = {&m_cross};
    GetDataTables().m_nTradeDate = nTradeDate;
    for (const int nTime : {93000, 143000, 150000}) {
        SCOPED_TRACE(nTime);
        testsupport::ServerClockAt clock(nTradeDate, nTime);
        EXPECT_EQ(m_run.Run(), (std::vector<DWORD>{600001, 600002})) << "every stock ends at the same whole day";
    }
    GetDataTables().m_nTradeDate = 0;
}

TEST_F(ScreeningRunTest, AfterTheCloseTheClosedDayIsScreened)
{
    // By hand: closes 5 5 5 5 5 5 5 5 4 6 over opens of 5. On the day before
    // the trading date the close (4) is under the open (5): no cross. On the
    // trading date the close (6) goes over the open (5) from under it: the
    // close crosses the open that day, and only that day.
    const std::vector<BarRecord> bars = MakeBars({5, 5, 5, 5, 5, 5, 5, 5, 4, 6}, std::vector<float>(10, 5));
    WriteDayFile(600002, bars);
    const int nTradeDate = bars.back().m_nDate;
    m_run.m_range = {600002};
    m_run.m_conditions = {&m_cross};
    GetDataTables().m_nTradeDate = nTradeDate;
    const struct
    {
        int nDate, nTime;
        bool bHit;
    } rows[] = {
        {nTradeDate, 103000, false},                      // the session runs: the day before is the last
        {nTradeDate, 150001, true},                       // closed
        {nTradeDate, 200500, true},                       // the evening
        {nTradeDate + 1, 20000, true},                    // after midnight, on the same trading date
        {nTradeDate + 1, 85900, true},                    // before the next open
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.nDate << " " << r.nTime);
        testsupport::ServerClockAt clock(r.nDate, r.nTime);
        EXPECT_EQ(m_run.Run(), r.bHit ? std::vector<DWORD>{600002} : std::vector<DWORD>{});
    }
    GetDataTables().m_nTradeDate = 0;
}

TEST_F(ScreeningRunTest, AnOffsetCountsDaysBackFromTheSameDayForEveryStock)
{
    // 600002's file holds a bar past the last whole day, 600001's does not.
    const std::vector<BarRecord> bars = MakeBars({5, 5, 5, 5, 5, 5, 5, 4, 6, 4}, std::vector<float>(10, 5));
    WriteDayFile(600001, std::vector<BarRecord>(bars.begin(), bars.end() - 1));
    WriteDayFile(600002, bars);
    const int nTradeDate = bars.back().m_nDate;
    GetDataTables().m_nTradeDate = nTradeDate;
    auto newest = [](int nFullCode, short nSkip) {
        CHisDataSet set;
        LoadScreeningBars(set, *GetDataTables().FindStock(nFullCode), DATASET_PERIOD_DAY, nSkip);
        return set.m_nCount > 0 ? set.GetBars()[set.m_nCount - 1].m_nDate : 0;
    };
    {
        testsupport::ServerClockAt clock(nTradeDate, 103000);
        for (short nSkip = 0; nSkip <= 2; ++nSkip) {
            SCOPED_TRACE(nSkip);
            EXPECT_EQ(newest(600001, nSkip), bars[8 - nSkip].m_nDate);
            EXPECT_EQ(newest(600002, nSkip), bars[8 - nSkip].m_nDate);
        }
    }
    {
        testsupport::ServerClockAt clock(nTradeDate, 160000);
        EXPECT_EQ(newest(600002, 0), nTradeDate);
        EXPECT_EQ(newest(600002, 1), bars[8].m_nDate);
    }
    GetDataTables().m_nTradeDate = 0;
}
