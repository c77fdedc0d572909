// Dates and times of the calendar, and the exchanges' trading days by rule.
#include <gtest/gtest.h>

#include <climits>

#include "data/HisDataSet.h"
#include "data/TradingCalendar.h"

namespace {

// Dates are packed as YYYYMMDD and need a four-digit year, so 10000101 passes and 9991231 does
// not. 2000 is a leap year as a multiple of 400, and 2100 is not.
TEST(TradingCalendarTest, CalendarDatesAndTimesOfDay)
{
    const struct
    {
        int nDate;
        BOOL bDate;
    } dates[] = {
        {20240101, TRUE},  {20240229, TRUE},  {20230229, FALSE}, {20000229, TRUE},   {21000229, FALSE},
        {20240300, FALSE}, {20240132, FALSE}, {20240431, FALSE}, {20241231, TRUE},   {20241301, FALSE},
        {20240001, FALSE}, {19990101, TRUE},  {10000101, TRUE},  {99991231, TRUE},   {9991231, FALSE},
        {0, FALSE},        {-20240102, FALSE}, {INT_MAX, FALSE}, {INT_MIN, FALSE},   {100000101, FALSE},
    };
    for (const auto& r : dates) EXPECT_EQ(IsCalendarDate(r.nDate), r.bDate) << r.nDate;

    // Times are packed as HHMMSS, so a value inside the numeric range can still be no time: 96000
    // would be minute 60 of hour 9.
    const struct
    {
        LONG nTime;
        BOOL bTime;
    } times[] = {
        {0, TRUE},       {93000, TRUE},   {235959, TRUE},  {240000, FALSE},   {236000, FALSE}, {235960, FALSE},
        {95900, TRUE},   {96000, FALSE},  {-1, FALSE},     {INT_MAX, FALSE},  {INT_MIN, FALSE},
    };
    for (const auto& r : times) EXPECT_EQ(IsTimeOfDay(r.nTime), r.bTime) << r.nTime;
}

TEST(TradingCalendarTest, DayNumbersGoBothWays)
{
    // Every day of four centuries, leap days and century years included.
    const long nFirst = DayNumberOfDate(19000101), nLast = DayNumberOfDate(23000101);
    int nDays = 0;
    for (long n = nFirst; n < nLast; ++n, ++nDays) {
        const int nDate = DateOfDayNumber(n);
        ASSERT_TRUE(IsCalendarDate(nDate)) << n;
        ASSERT_EQ(DayNumberOfDate(nDate), n) << nDate;
    }
    // Of the 100 years divisible by 4 from 1900 to 2299, the century years 1900, 2100 and 2200
    // have no leap day, which leaves 97.
    EXPECT_EQ(nDays, 400 * 365 + 97);
    EXPECT_EQ(DateOfDayNumber(0), 19700101);
    EXPECT_EQ(DateOfDayNumber(-1), 19691231);
}

TEST(TradingCalendarTest, TradingDaysByRule)
{
    const struct
    {
        // A start day may itself be closed: from Saturday 20240106 one step back gives Friday the
        // 5th and one step on gives Monday the 8th.
        int nDate, nBefore, nAfter;
    } rows[] = {
        {20240108, 20240105, 20240109},  // a Monday
        {20240106, 20240105, 20240108},  // a Saturday
        {20240105, 20240104, 20240108},  // a Friday
        {20240301, 20240229, 20240304},  // the 1st of a month
        {20240102, 20231229, 20240103},  // after New Year's Day
        {20231229, 20231228, 20240102},
        {20240501, 20240430, 20240506},  // Labour Day: 5-01 to 5-03 and the weekend
        {20241001, 20240930, 20241008},  // National Day: 10-01 to 10-07
        {20241008, 20240930, 20241009},
        {20280101, 20271231, 20280103},  // a Saturday New Year's Day
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.nDate);
        EXPECT_EQ(StepExchangeTradingDay(r.nDate, -1), r.nBefore);
        EXPECT_EQ(StepExchangeTradingDay(r.nDate, 1), r.nAfter);
        EXPECT_TRUE(IsExchangeTradingDay(r.nBefore));
        EXPECT_TRUE(IsExchangeTradingDay(r.nAfter));
    }
    // 20240503 is a Friday and 20241007 a Monday, so it is the holiday rule that closes them, not
    // the weekend.
    for (int nClosed : {20240106, 20240107, 20240101, 20240501, 20240503, 20241001, 20241007, 20250101})
        EXPECT_FALSE(IsExchangeTradingDay(nClosed)) << nClosed;
    // 20240506 and 20241008 are the first days after the two long holidays.
    for (int nOpen : {20240104, 20240506, 20241008, 20240229, 20250102})
        EXPECT_TRUE(IsExchangeTradingDay(nOpen)) << nOpen;
}

}  // namespace
