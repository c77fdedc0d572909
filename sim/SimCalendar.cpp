/*
 * Works out dates through day numbers and finds trading days by stepping along the exchange
 * calendar.
 */
#include "SimCalendar.h"

#include <algorithm>

#include "data/HisDataSet.h"

int SimAddDays(int nDate, int nDays)
{
    return DateOfDayNumber(DayNumberOfDate(nDate) + nDays);
}

int SimTradingDayFrom(int nDate)
{
    return IsExchangeTradingDay(nDate) ? nDate : SimNextTradingDay(nDate);
}

std::vector<int> SimTradingDaysBefore(int nDate, int nCount)
{
    std::vector<int> days;
    days.reserve(static_cast<size_t>(std::max(nCount, 0)));
    for (int d = nDate; static_cast<int>(days.size()) < nCount;) days.push_back(d = StepExchangeTradingDay(d, -1));
    std::reverse(days.begin(), days.end());
    return days;
}

// The 700000 added is whole weeks and keeps the dividend positive for dates before 1970, where
// division would otherwise round towards zero.
int SimWeekKey(int nDate)
{
    // Days since the epoch, shifted so that weeks start on Monday.
    return static_cast<int>((DayNumberOfDate(nDate) + 3 + 7 * 100000) / 7);
}
