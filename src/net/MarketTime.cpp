/*
 * Works on clock times held as plain HHMMSS numbers, testing and moving them by comparison, and
 * compares and rounds floats; the functions share no state.
 */
#include "net/MarketTime.h"

#include <cmath>
#include <cstdint>

LONG TimeToMinuteIndex(LONG t)
{
    LONG hh = t / 10000;
    LONG mm = t / 100 % 100;
    // 103015 gives (10 - 9) * 60 + (30 - 30) = 60. Both 113000 and 130000 give 120, so the two
    // sessions join without a gap.
    if (t >= 93000 && t <= 113000) return (hh - 9) * 60 + (mm - 30);
    if (t >= 130000 && t <= 150000) return (hh - 13) * 60 + mm + 120;
    return -1;
}

BOOL IsTradingTime(LONG t)
{
    return (t >= 93000 && t <= 113000) || (t >= 130000 && t <= 150000);
}

BOOL ClampTradingTime(LONG* pTime)
{
    if (!pTime) return FALSE;
    LONG t = *pTime;
    if (t > 90000 && t < 93000) t = 90000;
    if ((t > 113000 && t < 116000) || (t >= 120000 && t < 126000)) t = 113000;
    bool after = t > 150000 && t <= 155999;
    // Adding 6000 covers minutes 00 to 59 of each hour, so 163000 becomes 150000.
    for (LONG hh = 16; hh <= 23 && !after; ++hh)
        after = t >= hh * 10000 && t < hh * 10000 + 6000;
    if (after) t = 150000;
    BOOL changed = t != *pTime;
    *pTime = t;
    return changed;
}

LONG FloatCompare(float a, float b)
{
    float d = a - b;
    if (d > -0.0001 && d < 0.0001) return 0;
    return d >= 0.0001 ? 1 : -1;
}

LONG RoundToLong(float x)
{
    // The system rounded through "%.0f", which rounds halves away from zero
    // where it was written; written out here so every C library agrees.
    double v = static_cast<double>(x);
    if (std::isnan(v)) return 0;
    double r = std::round(v);
    // Limited before the cast, which is undefined for values out of range.
    if (r >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (r <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<LONG>(r);
}
