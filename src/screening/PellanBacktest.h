// The Pellan line selection's two computations without the dialog: the
// "HRK" line rules over a stock's adjusted bars, and the yield back-test that
// pairs the Pellan line calculator's buy and sell signals into trades.
#pragma once

#include <vector>

#include "data/BarFile.h"
#include "platform/CString.h"

class CGoods;

enum HrkRule : int {
    HRK_BUY_VANE = 0,   // turned from negative to positive within N bars
    HRK_SELL_VANE = 1,  // turned from positive to negative within N bars
    HRK_HOLDING = 2,    // at or above 0 on each of the last N bars
    HRK_FLAT = 3,       // at or below 0 on each of the last N bars
};

// The rule on the line's values (smoothed in place first: a value within 0.1
// of zero takes the one before it). A window that does not fit the values
// is no hit.
BOOL MatchHrkRule(std::vector<float>& values, int nRule, int N);

// The "HRK" line of the formula list evaluated over the bars; FALSE when the
// formula, its line or a valid result is missing.
BOOL EvaluateHrkLine(const BarRecord* pBars, int nCount, int nFullCode, std::vector<float>& values);

struct PellanYieldRecord
{
    CString m_strCode;
    CString m_strName;
    short m_nBuyCount = 0;
    short m_nSellCount = 0;
    float m_fSuccessRate = 0;
    float m_fMinYield = 0;
    float m_fMaxYield = 0;
    float m_fAverageYield = 0;
    float m_fSumYield = 0;
    float m_fCompoundYield = 0;
    short m_nLastState = 0;
};

// Statistics of a signal series (1 buy, -1 sell per bar) against the bars'
// closes: a first sell is dropped, a last buy without a sell is no trade.
// Any number of signals.
void ComputePellanYield(const short* pSignal, const BarRecord* pBars, int nCount, PellanYieldRecord& record);

// One stock of the back-test: its day bars between the dates (both
// included), adjusted backward, through the Pellan line calculator. FALSE
// when the stock has no bars in the range (then no record).
BOOL BacktestPellanStock(CGoods& goods, int nStartDate, int nEndDate, PellanYieldRecord& record);
