// The simulated market's calendar: dates as YYYYMMDD integers, and the days
// the exchanges trade. Both markets keep the calendar the client falls back
// to (data/TradingCalendar.h): Monday to Friday, except the holidays of fixed
// date (New Year's Day, Labour Day 5-01 to 5-03 and National Day 10-01 to
// 10-07), so every date of any year is decided by the date alone. The
// holidays of the lunar calendar are not kept: their dates move from year to
// year.
#pragma once

#include <vector>

#include "data/TradingCalendar.h"

// The YYYYMMDD date nDays calendar days after nDate (before it when negative).
int SimAddDays(int nDate, int nDays);
// The next trading day after the date.
inline int SimNextTradingDay(int nDate) { return StepExchangeTradingDay(nDate, 1); }
// The date itself when the exchanges trade on it, else the next trading day.
int SimTradingDayFrom(int nDate);
// The nCount trading days before the date, oldest first.
std::vector<int> SimTradingDaysBefore(int nDate, int nCount);
// A number shared by the dates of one calendar week (Monday to Sunday).
int SimWeekKey(int nDate);
