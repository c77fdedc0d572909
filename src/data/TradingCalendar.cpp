/*
 * Checks dates and times packed into integers and decides trading days from the weekday and the
 * fixed holidays. Stepping runs on day numbers, so month and year ends need no special case, and
 * each number is turned back into YYYYMMDD for the holiday test. The trading day functions do not
 * validate their date.
 */
#include "data/TradingCalendar.h"

#include "data/HisDataSet.h"

namespace {

// 1970-01-01 was a Thursday: (n + 4) % 7 is 0 on a Sunday, 6 on a Saturday.
int WeekdayOf(long nDay)
{
    // The second remainder keeps days before 1970 in range: day -5 gives -1, then 6, a Saturday.
    return static_cast<int>(((nDay + 4) % 7 + 7) % 7);
}

BOOL IsFixedHoliday(int nDate)
{
    const int m = nDate / 100 % 100, d = nDate % 100;
    return (m == 1 && d == 1) || (m == 5 && d <= 3) || (m == 10 && d <= 7);
}

// The day number is passed along: the simulator's market steps through
// thousands of days per security.
BOOL IsTradingDayNumber(long nDay, int nDate)
{
    const int w = WeekdayOf(nDay);
    return w != 0 && w != 6 && !IsFixedHoliday(nDate);
}

}  // namespace

BOOL IsCalendarDate(int nDate)
{
    if (nDate < 10000101 || nDate > 99991231) return FALSE;
    const int y = nDate / 10000, m = nDate / 100 % 100, d = nDate % 100;
    if (m < 1 || m > 12 || d < 1) return FALSE;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const BOOL bLeap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && bLeap ? 1 : 0);
}

BOOL IsTimeOfDay(LONG nTime)
{
    return nTime >= 0 && nTime / 10000 < 24 && nTime / 100 % 100 < 60 && nTime % 100 < 60;
}

int DateOfDayNumber(long n)
{
    // Civil date of a day number in plain integer arithmetic.
    n += 719468;
    // An era is 400 years of 146097 days; the adjustment makes the division round down for
    // negative n.
    const long era = (n >= 0 ? n : n - 146096) / 146097;
    const long doe = n - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    // Years here begin in March, so mp 10 and 11 are January and February and belong to the next
    // civil year. Day 0 gives mp 10, hence 19700101.
    const long m = mp < 10 ? mp + 3 : mp - 9;
    return static_cast<int>((yoe + era * 400 + (m <= 2)) * 10000 + m * 100 + d);
}

BOOL IsExchangeTradingDay(int nDate)
{
    return IsTradingDayNumber(DayNumberOfDate(nDate), nDate);
}

int StepExchangeTradingDay(int nDate, int nStep)
{
    const long nDir = nStep < 0 ? -1 : 1;
    long n = DayNumberOfDate(nDate);
    int nOut = nDate;
    // The move comes before the test, so the starting date itself is never returned.
    do {
        n += nDir;
        nOut = DateOfDayNumber(n);
    } while (!IsTradingDayNumber(n, nOut));
    return nOut;
}
