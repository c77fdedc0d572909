/*
 * Tests the newest bars against a candlestick pattern chosen by name, and separately rescales a
 * bar array across ex-rights gaps. The name is looked up to an index, which then picks both the
 * number of bars needed and the rule in the switch. The recognizer only reads the bars, while the
 * adjustment rewrites their prices in place.
 */
#include "screening/KLinePattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The position of a name is its case number in RecognizeKLinePattern and its index in kBarsNeeded,
// so the three must be reordered together.
const char* const kKLinePatternNames[18] = {
    "早晨之星", "黄昏之星", "射击之星",   "锤头",         "十字星",       "长十字",
    "垂死十字", "阳穿头破脚", "阴穿头破脚", "乌云盖顶",     "曙光初现",     "身怀六甲",
    "向上跳空缺口", "向下跳空缺口", "长上影", "长下影", "红三兵", "三只乌鸦",
};

namespace {

// The patterns' rules; 1, 2, 3 are the bars of day 1, 2 and 3 (the last is
// the newest).
struct Day
{
    double O, H, L, C;
    double Top() const { return std::max(O, C); }
    double Bottom() const { return std::min(O, C); }
};

Day DayOf(const BarRecord& b)
{
    return Day{b.m_fOpen, b.m_fHigh, b.m_fLow, b.m_fClose};
}

int PatternIndex(const CString& strPattern)
{
    for (int k = 0; k < 18; ++k)
        if (std::strcmp(strPattern.GetString(), kKLinePatternNames[k]) == 0) return k;
    return -1;
}

// Bars each pattern needs.
constexpr int kBarsNeeded[18] = {3, 3, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 3, 3};

}  // namespace

BOOL RecognizeKLinePattern(const BarRecord* pBars, short nCount, const CString& strPattern)
{
    const int k = PatternIndex(strPattern);
    if (pBars == nullptr || nCount <= 0 || k < 0 || nCount < kBarsNeeded[k]) return FALSE;
    const int n = nCount;
    // One-day patterns look at the last bar; two-day patterns at the last two.
    const Day d = DayOf(pBars[n - 1]);
    // d1 is the oldest bar of the pattern. Three-day rules get bars n-3, n-2 and n-1; two-day
    // rules get n-2 and n-1, with d3 equal to d2; one-day rules see the last bar in all of them.
    const Day d1 = DayOf(pBars[n - std::min(n, kBarsNeeded[k])]);
    const Day d2 = kBarsNeeded[k] >= 2 ? DayOf(pBars[n - kBarsNeeded[k] + 1]) : d;
    const Day d3 = d;
    bool b = false;
    switch (k) {
    // Day 1 at 10 to 9.7, day 2 at 9.6 to 9.62 and day 3 at 9.65 to 9.9 match: a fall over 2%, a
    // small body opening below 9.7, then a rise over 2% closing above 9.7.
    case 0: b = d1.C < 0.98 * d1.O && d2.O < d1.C && std::fabs(d2.O - d2.C) < 0.01 * d2.C && d3.C > 1.02 * d3.O && d3.C > d1.C; break;
    case 1: b = d1.C > 1.02 * d1.O && d2.O > d1.C && std::fabs(d2.O - d2.C) < 0.01 * d2.C && d3.C < 0.98 * d3.O && d3.C < d1.C; break;
    // The whole body must lie in the lowest third of the range: with low 10, high 10.9 and body
    // top 10.2, 3 x 0.2 is below 0.9.
    case 2: b = d.Bottom() - d.L < 0.05 * d.L && 3 * (d.Top() - d.L) < d.H - d.L; break;
    case 3: b = d.H - d.Top() < 0.05 * d.L && 3 * (d.H - d.Bottom()) < d.H - d.L; break;
    // The high must exceed the low, so a bar with a single price all day does not count.
    case 4: b = d.C == d.O && d.H > d.L; break;
    case 5: b = d.C == d.O && d.H > 1.03 * d.L; break;
    case 6: b = d.C == d.O && d.C == d.L && d.H > d.L; break;
    case 7: b = d1.C < 0.97 * d1.O && d2.C > 1.03 * d2.O && d2.C > d1.O && d2.O < d1.C; break;
    case 8: b = d1.C > 1.03 * d1.O && d2.C < 0.97 * d2.O && d2.C < d1.O && d2.O > d1.C; break;
    case 9: b = d1.C > 1.03 * d1.O && d2.C < 0.97 * d2.O && d2.O > d1.C && d2.C < d1.C; break;
    // Day 2 need only close above day 1's close, whereas case 7 asks for a close above its open.
    case 10: b = d1.C < 0.97 * d1.O && d2.C > 1.03 * d2.O && d2.O < d1.C && d2.C > d1.C; break;
    case 11:
        b = std::fabs(d1.C - d1.O) > 0.03 * d1.C && std::fabs(d2.C - d2.O) < 0.03 * d2.C && d2.Top() < d1.Top() &&
            d2.Bottom() > d1.Bottom();
        break;
    case 12: b = d2.L > d1.H; break;
    case 13: b = d2.H < d1.L; break;
    // The comparison is strict, so a bar without any range gives 0 > 0 and does not match.
    case 14: b = d.H - d.Top() > 0.618 * (d.H - d.L); break;
    case 15: b = d.Bottom() - d.L > 0.618 * (d.H - d.L); break;
    case 16: b = d1.C > d1.O && d2.C > d2.O && d3.C > d3.O && d2.C > d1.C && d3.C > d2.C; break;
    case 17: b = d1.C < d1.O && d2.C < d2.O && d3.C < d3.O && d2.C < d1.C && d3.C < d2.C; break;
    default: break;
    }
    return b ? TRUE : FALSE;
}

void AdjustBarsForward(BarRecord* pBars, int nCount)
{
    // The factor accumulates: once a gap raises it, all later bars carry it too.
    double f = 1;
    float fPrevClose = 0;  // the close of the bar before, as loaded
    for (int i = 0; i < nCount; ++i) {
        BarRecord& b = pBars[i];
        // A close of 10 followed by a previous close of 5 doubles the factor, so a price of 5.2
        // becomes 10.4. Without a gap the ratio is 1; a zero on either side leaves the factor
        // alone.
        if (i > 0 && b.m_fPreClose != 0 && fPrevClose != 0) f = f * fPrevClose / b.m_fPreClose;
        // Taken before scaling, because m_fPreClose is unscaled; a scaled close would apply the
        // same gap again on the next bar. For that reason the function must run only once on an
        // array.
        fPrevClose = b.m_fClose;
        b.m_fOpen = static_cast<float>(b.m_fOpen * f);
        b.m_fHigh = static_cast<float>(b.m_fHigh * f);
        b.m_fLow = static_cast<float>(b.m_fLow * f);
        b.m_fClose = static_cast<float>(b.m_fClose * f);
    }
}
