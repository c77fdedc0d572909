// The trading-day minute grid (09:30-11:30 and 13:00-15:00, minute indexes 0
// to 240) for HHMM and HHMMSS times, the comparison and rounding of the
// single-precision floats prices are computed in, and the line wrapping of
// plain texts.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

// Minute points of a trading day.
constexpr int TRADING_MINUTES = 241;

// HHMM of a minute index; indexes below 0 give 930, above 240 give 1500.
short MinuteIndexToHhmm(short nIndex);
// Minute index of an HHMM time; the lunch break maps to 120.
short HhmmToMinuteIndex(short nHhmm);
// HHMM of the minute after an HHMMSS time, kept within trading hours.
int NextMinuteHhmm(int nHhmmss);

// Minute index 0 to 240 of an HHMMSS time in 09:30-11:30 or 13:00-15:00
// (seconds ignored), -1 outside the sessions.
LONG TimeToMinuteIndex(LONG nTime);
BOOL IsTradingTime(LONG nTime);
// The end of the day's trading (HHMMSS; 15:00:00 still trades).
constexpr LONG MARKET_CLOSE_TIME = 150000;
// Whether the trading date's bars are whole at a date and time of day
// (YYYYMMDD, HHMMSS): the date has passed it, or on the day itself the close.
BOOL IsTradeDateClosed(int nTradeDate, int nDate, LONG nTime);
// Moves an HHMMSS time in the gaps before, between and after the sessions
// onto the nearest boundary in place; TRUE when it changed the value.
BOOL ClampTradingTime(LONG* pTime);

// -1, 0 or 1, with differences under 0.0001 counting as equal.
LONG FloatCompare(float a, float b);
// The nearest integer, halves away from zero, limited to the 32-bit range
// (0 for NaN).
LONG RoundToLong(float x);
// End of the minute-bar period holding a time given as day * 10000 + HHMM.
// Period types: 1 fifteen, 2 thirty, 3 sixty, any other five minutes.
int GetPeriodEndTime(int nDayTime, int nPeriodType);
// Appends the lines of the first nLength bytes of a text, wrapped at 73
// characters without splitting a double-byte character.
void WrapTextLines(std::vector<CString>* pLines, const char* pText, int nLength);
