#include "SimCalendar.h"

#include <algorithm>

#include "data/HisDataSet.h"

namespace {

// 1970-01-01 was a Thursday: (n + 4) % 7 is 0 on a Sunday, 6 on a Saturday.
int WeekdayOf(long nDay)
{
    return static_cast<int>(((nDay + 4) % 7 + 7) % 7);
}

bool IsFixedHoliday(int nDate)
{
    const int m = nDate / 100 % 100, d = nDate % 100;
    return (m == 1 && d == 1) || (m == 5 && d <= 3) || (m == 10 && d <= 7);
}

bool IsTradingDayNumber(long nDay, int nDate)
{
    const int w = WeekdayOf(nDay);
    return w != 0 && w != 6 && !IsFixedHoliday(nDate);
}

}  // namespace

int SimDateOfDayNumber(long n)
{
    // Civil date of a day number in plain integer arithmetic: the market's
    // chain steps through thousands of days per security.
    n += 719468;
    const long era = (n >= 0 ? n : n - 146096) / 146097;
    const long doe = n - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    return static_cast<int>((yoe + era * 400 + (m <= 2)) * 10000 + m * 100 + d);
}

int SimAddDays(int nDate, int nDays)
{
    return SimDateOfDayNumber(DayNumberOfDate(nDate) + nDays);
}

bool SimIsTradingDay(int nDate)
{
    return IsTradingDayNumber(DayNumberOfDate(nDate), nDate);
}

int SimStepTradingDay(int nDate, int nStep)
{
    const long nDir = nStep < 0 ? -1 : 1;
    long n = DayNumberOfDate(nDate);
    int nOut = nDate;
    do {
        n += nDir;
        nOut = SimDateOfDayNumber(n);
    } while (!IsTradingDayNumber(n, nOut));
    return nOut;
}

int SimTradingDayFrom(int nDate)
{
    return SimIsTradingDay(nDate) ? nDate : SimNextTradingDay(nDate);
}

std::vector<int> SimTradingDaysBefore(int nDate, int nCount)
{
    std::vector<int> days;
    days.reserve(static_cast<size_t>(std::max(nCount, 0)));
    for (int d = nDate; static_cast<int>(days.size()) < nCount;) days.push_back(d = SimStepTradingDay(d, -1));
    std::reverse(days.begin(), days.end());
    return days;
}

int SimWeekKey(int nDate)
{
    // Days since the epoch, shifted so that weeks start on Monday.
    return static_cast<int>((DayNumberOfDate(nDate) + 3 + 7 * 100000) / 7);
}
