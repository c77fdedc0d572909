#include "data/TradingTime.h"

namespace {
constexpr int WRAP_COLUMNS = 73;
}

short MinuteIndexToHhmm(short nIndex)
{
    if (nIndex < 0)
        return 930;
    if (nIndex <= 120) {
        const int t = nIndex + 30;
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
    const int r = nMinute == 59 ? nHour * 100 + 100 : nHour * 100 + nMinute + 1;
    if (r < 930)
        return 930;
    if (r > 1130 && r <= 1300)
        return 1130;
    if (r > 1500)
        return 1500;
    return r;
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
        pLines->push_back(CString(std::move(line)));
    }
}
