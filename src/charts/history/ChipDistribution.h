// The chip (cost) distribution of the K-line chart: at which prices the
// shares in circulation were bought, over up to 300 bars with turnover
// decay, in at most 500 price buckets; and its statistics record.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CGoods;
struct BarRecord;

constexpr int CHIP_BUCKETS = 500;
constexpr int CHIP_BARS = 300;
// The chart's chip bar when no distribution was computed for its bars.
constexpr short CHIP_BAR_NONE = -32768;

struct ChipBucket
{
    int32_t price = 0;    // lower edge, price x 1000
    int32_t m_nAbove = 0;  // chips added on bars whose previous close lay below the bucket
    int32_t m_nBelow = 0;  // chips added on the other bars
};
static_assert(sizeof(ChipBucket) == 12, "a chip bucket is 12 bytes");

struct ChipStats
{
    int32_t nYear = 0, nMonth = 0, nDay = 0;
    float fGainRatio = 0;
    float fMousePrice = 0;
    float fMouseShare = 0;
    float fLow = 0;
    float fHigh = 0;
    float fAvgCost = 0;
    float f90Low = 0, f90High = 0, f90Conc = 0;
    float f70Low = 0, f70High = 0, f70Conc = 0;
};
static_assert(sizeof(ChipStats) == 60, "the chip statistics are 60 bytes");

// The distribution over bars start..end-1 of pBars (nDataFirst the first
// held bar): fills chips (count = chips.size()), the largest bucket total
// (at least 1) and the statistics, dated nDayDate (YYYYMMDD: the day of bar
// end-1, which a minute bar's own date does not say whole). FALSE with no
// buckets (no bars, or a price span below 0.001), the statistics then
// untouched. The stock gives the bars' average price and the circulating
// capital. A bar's turnover against the cap decays the chips held by at most
// all of them.
BOOL CalcChips(const BarRecord* pBars, int nDataFirst, int nStart, int nEnd, int nDayDate, CGoods& stock,
               std::vector<ChipBucket>& chips, int32_t& nChipMax, ChipStats& stats);
// The bucket at a price: its price and its share of m_nAbove chips.
BOOL GetChipShare(const std::vector<ChipBucket>& chips, float fPrice, float* pPrice, float* pShare);

// The ten text rows of the cost figures: the label and the value, the value
// empty when its figure is 0 (the row of the price under the mouse falls back
// to "获利盘："). Row 3 is the profit bar and has no text. Prices with three
// decimals for funds.
constexpr int CHIP_TEXT_ROWS = 10;
constexpr int CHIP_BAR_ROW = 3;
struct ChipTextRow
{
    CString label;
    CString value;
};
void FormatChipRows(const ChipStats& s, BOOL bThreeDecimals, ChipTextRow rows[CHIP_TEXT_ROWS]);
