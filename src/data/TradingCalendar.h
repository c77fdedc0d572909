// Dates as YYYYMMDD and times as HHMMSS integers: which of them name a day of
// the calendar or a time of day, and the exchanges' calendar as far as rules
// can tell it. Both markets trade
// Monday to Friday, except the holidays of fixed date (New Year's Day, 5-01
// to 5-03 and 10-01 to 10-07); the lunar holidays move from year to year, so
// where they matter the market indexes' day files tell the trading days.
#pragma once

#include "platform/WinTypes.h"

// Whether the integer is a date of the calendar: an eight-digit YYYYMMDD
// (years 1000 to 9999) whose month has that day.
BOOL IsCalendarDate(int nDate);
// Whether the integer is an HHMMSS time of day, 000000 to 235959.
BOOL IsTimeOfDay(LONG nTime);
// The YYYYMMDD date of a day number (days since 1970-01-01, the inverse of
// DayNumberOfDate).
int DateOfDayNumber(long nDay);
// Whether the exchanges trade on a calendar date by the rules above.
BOOL IsExchangeTradingDay(int nDate);
// The trading day before a calendar date (nStep < 0) or after it (any other
// step), by the rules above.
int StepExchangeTradingDay(int nDate, int nStep);
