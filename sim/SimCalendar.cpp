#include "SimCalendar.h"

#include <algorithm>

#include "data/HisDataSet.h"
#include "data/TradingCalendar.h"

int SimDateOfDayNumber(long n)
{
    return DateOfDayNumber(n);
}

int SimAddDays(int nDate, int nDays)
{
    return DateOfDayNumber(DayNumberOfDate(nDate) + nDays);
}

bool SimIsTradingDay(int nDate)
{
    return IsExchangeTradingDay(nDate);
}

int SimStepTradingDay(int nDate, int nStep)
{
    return StepExchangeTradingDay(nDate, nStep);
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
