// The statistics over a stretch of bars or minute records that the period
// statistics block, the bar-range dialog and the sector period statistics
// show: the ex-rights adjustment of a range, the sector row of one stock,
// the average cost price, and the texts of each value. No windows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"

struct BarRecord;
class CGoods;

// Bytes of one minute record (price, cumulative volume, cumulative amount
// as the first three 32-bit floats).
constexpr int RANGE_MINUTE_RECORD_BYTES = 36;

// -- value texts
// Value + 0.00005 as "%.03f" with three decimals, else + 0.0005 as "%.02f".
CString FormatStatPrice(double dValue, BOOL bThreeDecimals);
// "%.02f" and the full-width "％".
CString FormatStatPercent(double dValue);
CString FormatStatDate(int nDate);

// Brings every earlier bar to the price level of the last one through the
// previous closes (volumes unchanged).
void AdjustBarsForExRights(BarRecord* pBars, int nCount);

// The row of one stock in the sector period statistics.
struct GroupStageItem
{
    int32_t nFullCode = 0;
    CString strName;
    float fOpen = 0, fHigh = 0, fLow = 0, fClose = 0;
    int32_t nHighDate = 0, nLowDate = 0;
    float fVolume = 0;   // hands (100 shares)
    float fCapital = 0;  // circulating, 10,000 shares
};
// The row of adjusted bars (at least one).
GroupStageItem BuildGroupStageItem(const BarRecord* pBars, int nCount, int nFullCode, const CString& strName,
                                   float fCapital);
// The twelve cell texts of a row, in column order.
std::vector<CString> GroupStageRowTexts(const GroupStageItem& item);
// The order of two cell texts in the tool dialogs' sorted lists: text 1
// greater gives direction - 2, otherwise 2 - direction (1 sorts descending,
// 3 ascending); texts compare as bytes, others as numbers (empty is 0).
int CompareSortTexts(const CString& a, const CString& b, BOOL bText, int nDirection);
// The list order of two rows' texts in the sort column: direction 1
// descending, 3 ascending (text columns 0, 1, 9, 11, the rest numbers).
int CompareGroupStageTexts(const CString& a, const CString& b, int nColumn, int nDirection);
// The result dialog's title.
CString GroupStageTitle(const CString& strGroup, int nStartDate, int nEndDate);
// Circulating capital of a stock record in units of 10,000 shares.
float StockCapital(const CGoods* pStock);

// The price level holding the most chips over the bars (yuan), 0 for none.
float CalcAvgCostPrice(const BarRecord* pBars, int nCount, int nStart, int nEnd, const CGoods* pStock);

// The values of a stretch, as texts ("" where a divisor is 0).
struct RangeStatTexts
{
    CString strStart, strEnd, strCount;
    CString strLast, strOpen, strHigh, strLow;
    CString strVolume, strAmount, strAverage, strTurnover, strChange, strAmplitude, strCapital;
    BOOL bCostPrice = FALSE;  // strAverage is the average cost price
};
// Bar mode; the amount label of the popup (百万元) or of the dialog (万元).
enum RangeStatStyle { RANGE_STYLE_BLOCK = 0, RANGE_STYLE_DIALOG = 1 };
RangeStatTexts CalcBarRangeStat(const BarRecord* pBars, int nCount, int nStart, int nEnd, int nPeriod,
                                const CGoods* pStock, BOOL bThreeDecimals, RangeStatStyle nStyle);
// Intraday mode over minute records of RANGE_MINUTE_RECORD_BYTES each.
RangeStatTexts CalcMinuteRangeStat(const void* pRecords, int nCount, int nStart, int nEnd, const CGoods* pStock,
                                   BOOL bThreeDecimals);
