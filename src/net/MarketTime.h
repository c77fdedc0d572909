// The trading day's minute grid for clock times (HHMMSS), and the comparison
// and rounding of the single-precision floats prices are computed in.
#pragma once

#include "platform/WinTypes.h"

// Minute index 0 to 240 of a time in 09:30-11:30 or 13:00-15:00 (seconds
// ignored), -1 outside the sessions.
LONG TimeToMinuteIndex(LONG nTime);
BOOL IsTradingTime(LONG nTime);
// Moves a time in the gaps before, between and after the sessions onto the
// nearest boundary in place; TRUE when it changed the value.
BOOL ClampTradingTime(LONG* pTime);
// -1, 0 or 1, with differences under 0.0001 counting as equal.
LONG FloatCompare(float a, float b);
// The nearest integer, halves away from zero, limited to the 32-bit range
// (0 for NaN).
LONG RoundToLong(float x);
