// The simulated market's calendar: dates as YYYYMMDD integers, and the days
// the exchanges trade. Both markets keep the calendar the client falls back
// to (data/TradingCalendar.h): Monday to Friday, except the holidays of fixed
// date (New Year's Day, Labour Day 5-01 to 5-03 and National Day 10-01 to
// 10-07), so every date of any year is decided by the date alone. The
// holidays of the lunar calendar are not kept: their dates move from year to
// year.
#pragma once

#include <vector>

// The YYYYMMDD date of a day number (days since 1970-01-01, the data
// library's DayNumberOfDate).
int SimDateOfDayNumber(long nDay);
// The YYYYMMDD date nDays calendar days after nDate (before it when negative).
int SimAddDays(int nDate, int nDays);
// Whether the exchanges trade on the date.
bool SimIsTradingDay(int nDate);
// The next trading day after the date (nStep 1), or the one before it (-1).
int SimStepTradingDay(int nDate, int nStep);
inline int SimNextTradingDay(int nDate) { return SimStepTradingDay(nDate, 1); }
// The date itself when the exchanges trade on it, else the next trading day.
int SimTradingDayFrom(int nDate);
// The nCount trading days before the date, oldest first.
std::vector<int> SimTradingDaysBefore(int nDate, int nCount);
// A number shared by the dates of one calendar week (Monday to Sunday).
int SimWeekKey(int nDate);
