/*
 * Maps clock times to the minute grid and back, and holds the float and text helpers. The two
 * sessions join at index 120, which stands for both 11:30 and 13:00 and converts back to 1130.
 * GetPeriodEndTime and TimeToMinuteIndex build on the two grid conversions, so a change to the
 * grid reaches them too.
 */
#include "data/TradingTime.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr int WRAP_COLUMNS = 73;
}

short MinuteIndexToHhmm(short nIndex)
{
    if (nIndex < 0)
        return 930;
    if (nIndex <= 120) {
        const int t = nIndex + 30;
        // Index 45 gives t = 75, one hour and 15 minutes past 9:00, so 1015.
        return static_cast<short>(t / 60 * 100 + t % 60 + 900);
    }
    if (nIndex > 240)
        return 1500;
    const int t = nIndex - 120;
    return static_cast<short>(t / 60 * 100 + t % 60 + 1300);
}

short HhmmToMinuteIndex(short nHhmm)
{
    const int h = nHhmm;
    if (h < 930)
        return 0;
    if (h <= 1130)
        return static_cast<short>((h / 100 - 9) * 60 + h % 100 - 30);
    if (h < 1300)
        return 120;
    if (h <= 1500)
        return static_cast<short>((h / 100 - 13) * 60 + h % 100 + 120);
    return 240;
}

int NextMinuteHhmm(int nHhmmss)
{
    const int nHour = nHhmmss / 10000;
    const int nMinute = nHhmmss / 100 % 100;
    // Minute 59 carries into the next hour: 105930 gives 1100, not 1060.
    const int r = nMinute == 59 ? nHour * 100 + 100 : nHour * 100 + nMinute + 1;
    if (r < 930)
        return 930;
    // Both 11:30 and 12:59 land here and stay at 1130; the afternoon's first result is 1301.
    if (r > 1130 && r <= 1300)
        return 1130;
    if (r > 1500)
        return 1500;
    return r;
}

BOOL IsTradingTime(LONG t)
{
    return (t >= 93000 && t <= 113000) || (t >= 130000 && t <= 150000);
}

BOOL IsTradeDateClosed(int nTradeDate, int nDate, LONG nTime)
{
    return nDate > nTradeDate || (nDate == nTradeDate && nTime > MARKET_CLOSE_TIME);
}

LONG TimeToMinuteIndex(LONG t)
{
    // Inside the sessions the HHMM grid gives the index; it only differs in
    // answering -1 outside them instead of clamping.
    return IsTradingTime(t) ? HhmmToMinuteIndex(static_cast<short>(t / 100)) : -1;
}

BOOL ClampTradingTime(LONG* pTime)
{
    if (!pTime)
        return FALSE;
    LONG t = *pTime;
    if (t > 90000 && t < 93000)
        t = 90000;
    // Together the ranges cover 11:30:01 to 12:59:59. Values such as 116000 are not clock times
    // and pass through unchanged.
    if ((t > 113000 && t < 116000) || (t >= 120000 && t < 126000))
        t = 113000;
    bool after = t > 150000 && t <= 155999;
    // Tests one hour at a time for the same reason: 166000 to 169999 name no time.
    for (LONG hh = 16; hh <= 23 && !after; ++hh)
        after = t >= hh * 10000 && t < hh * 10000 + 6000;
    if (after)
        t = 150000;
    const BOOL changed = t != *pTime;
    *pTime = t;
    return changed;
}

LONG FloatCompare(float a, float b)
{
    const float d = a - b;
    if (d > -0.0001 && d < 0.0001)
        return 0;
    return d >= 0.0001 ? 1 : -1;
}

LONG RoundToLong(float x)
{
    // The system rounded through "%.0f", which rounds halves away from zero
    // where it was written; written out here so every C library agrees.
    const double v = static_cast<double>(x);
    // NaN would fail both limit comparisons below and reach the cast.
    if (std::isnan(v))
        return 0;
    const double r = std::round(v);
    // The limits are applied before the cast, because converting an out-of-range double to an
    // integer is undefined.
    if (r >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (r <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<LONG>(r);
}

int GetPeriodEndTime(int nDayTime, int nPeriodType)
{
    int b;
    switch (nPeriodType) {
    case 1: b = 15; break;
    case 2: b = 30; break;
    case 3: b = 60; break;
    default: b = 5; break;
    }
    const int nHhmm = nDayTime % 10000;
    int c = HhmmToMinuteIndex(static_cast<short>(nHhmm));
    // The first minute (9:30) belongs to the first period.
    if (c > 0)
        c = (c - 1) / b;
    // Subtracting 1 before dividing makes a period include its end minute. With 15-minute periods,
    // 10:07 is index 37, (37 - 1) / 15 = 2, and 15 * 3 = 45 gives 1015; 10:15 itself is index 45
    // and gives 1015 as well.
    return nDayTime - nHhmm + MinuteIndexToHhmm(static_cast<short>(b * (c + 1)));
}

void WrapTextLines(std::vector<CString>* pLines, const char* pText, int nLength)
{
    if (!pLines || !pText)
        return;
    int i = 0;
    while (i < nLength) {
        std::string line;
        bool bInsideDouble = false;
        while (i < nLength) {
            const unsigned char c = static_cast<unsigned char>(pText[i]);
            if (c == '\r' || c == '\n')
                break;
            // A line may pass the limit: the second byte of a double-byte character is still added
            // after column 73, and a tab adds four spaces at once.
            if (static_cast<int>(line.size()) >= WRAP_COLUMNS && !bInsideDouble)
                break;
            if (c >= 0x80)
                bInsideDouble = !bInsideDouble;
            if (c == '\t')
                line += "    ";
            else if (c != 0)
                line += static_cast<char>(c);
            ++i;
        }
        // Several line breaks in a row count as one.
        while (i < nLength && (pText[i] == '\r' || pText[i] == '\n'))
            ++i;
        // A text that begins with a line break gives an empty first line, while a break right
        // after a wrapped line is swallowed and adds none.
        pLines->push_back(CString(std::move(line)));
    }
}
