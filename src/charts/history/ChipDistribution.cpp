/*
 * Estimates at which prices the holdings of a stock were bought, from a range of its bars, and
 * turns the result into text. CalcChips divides the range's prices into buckets and goes through
 * the bars oldest first, thinning what the buckets hold and spreading each bar's volume over them
 * around its average price. The totals become the statistics that FormatChipRows prints.
 * GetChipShare reads one bucket for a given price and relies on the ascending order in which
 * CalcChips builds them. Bucket prices are integers in thousandths, while statistics are in plain
 * price units.
 */
#include "charts/history/ChipDistribution.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/BarFile.h"
#include "data/Goods.h"

namespace {

// Holds a value too large for the counters at the limit instead of letting it wrap to a negative
// one.
int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Works on bars [nStart, nEnd); nDataFirst is the first bar that may be read at all, for the
// previous close. On FALSE chips is empty and nChipMax is 1, but stats keeps its old contents.
BOOL CalcChips(const BarRecord* pBars, int nDataFirst, int nStart, int nEnd, int nDayDate, CGoods& stock,
               std::vector<ChipBucket>& chips, int32_t& nChipMax, ChipStats& stats)
{
    chips.clear();
    nChipMax = 1;
    if (!pBars || nEnd <= nStart) return FALSE;
    float hi = pBars[nStart].m_fHigh, lo = pBars[nStart].m_fLow, vmax = pBars[nStart].m_fVolume;
    for (int i = nStart + 1; i < nEnd; ++i) {
        const BarRecord& b = pBars[i];
        // Zero prices are passed over here, so an empty bar cannot pull the low down to 0.
        if (b.m_fHigh > 0 && b.m_fHigh > hi) hi = b.m_fHigh;
        if (b.m_fLow > 0 && b.m_fLow < lo) lo = b.m_fLow;
        if (b.m_fVolume > vmax) vmax = b.m_fVolume;
    }
    // The cap is the volume that would replace all chips. At 7 times the largest volume, the
    // busiest bar replaces a seventh: 100 - 14.28 is cut to a keep of 85. A known circulating
    // capital can lower the cap.
    double cap = static_cast<double>(vmax) * 7;
    // The circulating capital, in 万股 as the record keeps it.
    const double c = static_cast<double>(stock.m_fFloatShares);
    if (c > 0 && c * 90 < cap) cap = c * 90;
    // Cap and bar volumes are divided by the same s, which leaves their ratio alone but keeps the
    // 32-bit counters small: a cap of 5e8 gets s = 100 and becomes 5e6.
    double s = 1;
    if (cap > 1e10) s = 10000;
    else if (cap > 1e9) s = 1000;
    else if (cap > 1e8) s = 100;
    else if (cap > 1e7) s = 10;
    cap /= s;
    const int64_t H = static_cast<int64_t>(hi * 1000), L = static_cast<int64_t>(lo * 1000);
    if (H <= L) return FALSE;
    // Both divisions round up, so the buckets cover the span without exceeding CHIP_BUCKETS. If
    // that were 100, a span of 250 would give step 249 / 100 + 1 = 3 and 249 / 3 + 1 = 84 buckets,
    // the last at L + 249.
    const int64_t step = (H - L - 1) / CHIP_BUCKETS + 1;
    const int nCount = static_cast<int>(std::min<int64_t>((H - L - 1) / step + 1, CHIP_BUCKETS));
    chips.resize(static_cast<size_t>(nCount));
    for (int k = 0; k < nCount; ++k) chips[static_cast<size_t>(k)].price = ClampToInt32(L + k * step);

    std::vector<int64_t> weights(static_cast<size_t>(nCount));
    for (int i = nStart; i < nEnd; ++i) {
        const BarRecord& bar = pBars[i];
        int64_t avg = static_cast<int64_t>(stock.GetBarAveragePrice(bar) * 1000);
        const int64_t h = static_cast<int64_t>(bar.m_fHigh * 1000), l = static_cast<int64_t>(bar.m_fLow * 1000);
        // An average outside the bar gives way to the midpoint, so neither distance below is
        // negative.
        if (avg > h || avg < l) avg = (h + l) / 2;
        // The farther end of the bar lies at z = 1.3, where the weight is exp(-1.69) * 500, cut to
        // 92 against 500 at the average. Without a spread every bucket weighs 500.
        const float sigma = static_cast<float>(std::max(h - avg, avg - l)) / 1.3f;
        int64_t N = 0;
        for (int k = 0; k < nCount; ++k) {
            float w = 1.0f;
            if (avg > 0 && sigma > 0) {
                const float z = static_cast<float>(chips[static_cast<size_t>(k)].price - avg) / sigma;
                w = std::exp(-z * z);
            }
            weights[static_cast<size_t>(k)] = static_cast<int64_t>(w * 500);
            N += weights[static_cast<size_t>(k)];
        }
        // All weights can be cut to 0 when the curve falls between two buckets; going on would
        // divide by zero.
        if (N <= 0) continue;
        const float pc = i > nDataFirst ? pBars[i - 1].m_fClose : bar.m_fOpen;
        const int64_t v = static_cast<int64_t>(bar.m_fVolume / s);
        // A bar of no volume (cap 0) keeps every chip; a bar that turns over
        // more than the cap keeps none, never a negative share.
        const int64_t keep =
            cap > 0 ? std::clamp<int64_t>(static_cast<int64_t>(100 - static_cast<double>(v) / cap * 100), 0, 100) : 100;
        for (int k = 0; k < nCount; ++k) {
            ChipBucket& b = chips[static_cast<size_t>(k)];
            // The previous close picks one of the bucket's two counters; only that one is thinned
            // and added to. With 1000 held, keep 85, v 7000, weight 92 and N 4600 it becomes 850 +
            // 140 = 990.
            int32_t& counter = static_cast<float>(b.price) / 1000 > pc ? b.m_nAbove : b.m_nBelow;
            counter = ClampToInt32(static_cast<int64_t>(counter) * keep / 100 + v * weights[static_cast<size_t>(k)] / N);
        }
    }
    // Starting at 1 keeps nChipMax positive even when the buckets are empty.
    int64_t nMax = 1;
    double A = 0, T = 0, dCost = 0;
    for (const ChipBucket& b : chips) {
        const int64_t t = static_cast<int64_t>(b.m_nAbove) + b.m_nBelow;
        nMax = std::max(nMax, t);
        A += b.m_nAbove;
        T += static_cast<double>(t);
        dCost += b.price / 1000.0 * static_cast<double>(t);
    }
    nChipMax = ClampToInt32(nMax);
    // This also resets the mouse price and share, so they must be filled in after this call.
    stats = ChipStats();
    stats.nYear = nDayDate / 10000;
    stats.nMonth = nDayDate % 10000 / 100;
    stats.nDay = nDayDate % 100;
    if (T > 0) {
        stats.fGainRatio = static_cast<float>(A / T);
        stats.fAvgCost = static_cast<float>(dCost / T);
    }
    stats.fLow = lo;
    stats.fHigh = hi;
    // The middle 90% of the price span: from 10 to 20 it is 10.5 to 19.5, with a concentration of
    // 9 / 30 = 0.3. The 70% range below works alike.
    stats.f90Low = lo + (hi - lo) * 0.05f;
    stats.f90High = lo + (hi - lo) * 0.95f;
    if (stats.f90High + stats.f90Low != 0) stats.f90Conc = (stats.f90High - stats.f90Low) / (stats.f90High + stats.f90Low);
    stats.f70Low = lo + (hi - lo) * 0.15f;
    stats.f70High = lo + (hi - lo) * 0.85f;
    if (stats.f70High + stats.f70Low != 0) stats.f70Conc = (stats.f70High - stats.f70Low) / (stats.f70High + stats.f70Low);
    return TRUE;
}

BOOL GetChipShare(const std::vector<ChipBucket>& chips, float fPrice, float* pPrice, float* pShare)
{
    if (chips.empty()) return FALSE;
    // Finds the first bucket at or above the price; a price beyond the last bucket takes the last.
    auto it = std::lower_bound(chips.begin(), chips.end(), fPrice,
                               [](const ChipBucket& b, float p) { return static_cast<float>(b.price) / 1000 < p; });
    if (it == chips.end()) --it;
    const int64_t t = static_cast<int64_t>(it->m_nAbove) + it->m_nBelow;
    if (pPrice) *pPrice = static_cast<float>(it->price) / 1000;
    if (pShare) *pShare = t > 0 ? static_cast<float>(static_cast<double>(it->m_nAbove) / static_cast<double>(t)) : 0;
    return TRUE;
}

// Writes rows 0 to 9, leaving row 3 blank. A statistic that is not positive keeps its label but
// gets no value, and prices of a fund show three decimals instead of two.
void FormatChipRows(const ChipStats& s, BOOL bFund, ChipTextRow rows[CHIP_TEXT_ROWS])
{
    for (int i = 0; i < CHIP_TEXT_ROWS; ++i) rows[i] = ChipTextRow();
    rows[0].label = "成本分布日期：";
    if (s.nYear > 0 || s.nMonth > 0 || s.nDay > 0) rows[0].value.Format("%d年%d月%d日", s.nYear, s.nMonth, s.nDay);
    rows[1].label = "获利率：";
    rows[2].label = "套牢度：";
    // The two rows add up to 100: a ratio of 0.25 prints 25.00 and 75.00. At 0 both stay empty.
    if (s.fGainRatio > 0) {
        rows[1].value.Format("%.2f %%", s.fGainRatio * 100);
        rows[2].value.Format("%.2f %%", 100 - s.fGainRatio * 100);
    }
    if (s.fMousePrice > 0 && s.fMouseShare > 0) {
        rows[4].label.Format(bFund ? "%.3f处的获利盘占：" : "%.2f处的获利盘占：", s.fMousePrice);
        rows[4].value.Format(bFund ? "%.3f %%" : "%.2f %%", s.fMouseShare * 100);
    } else {
        rows[4].label = "获利盘：";
    }
    rows[5].label = "当日平均成本：";
    if (s.fAvgCost > 0) rows[5].value.Format(bFund ? "%.3f元" : "%.2f元", s.fAvgCost);
    rows[6].label = "90%成本区间：";
    if (s.f90Low > 0 && s.f90High > 0) rows[6].value.Format(bFund ? "%.3f-%.3f" : "%.2f-%.2f", s.f90Low, s.f90High);
    rows[7].label = "90%成本集中度：";
    if (s.f90Conc > 0) rows[7].value.Format("%.2f %%", s.f90Conc * 100);
    rows[8].label = "70%成本区间：";
    if (s.f70Low > 0 && s.f70High > 0) rows[8].value.Format(bFund ? "%.3f-%.3f" : "%.2f-%.2f", s.f70Low, s.f70High);
    rows[9].label = "70%成本集中度：";
    if (s.f70Conc > 0) rows[9].value.Format("%.2f %%", s.f70Conc * 100);
}
