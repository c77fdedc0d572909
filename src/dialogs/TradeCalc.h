// The arithmetic of the buy-cost and sell calculators. The prices typed (or
// offered from the quote) count as the three-decimal figures they show
// (PriceFigure) and the results are worked and kept in double precision: a
// single-precision result is off at the fen from ten thousand shares on.
// No windows.
#pragma once

#include "platform/CString.h"

struct BuyCostResult
{
    BOOL bValid = FALSE;      // the buying price is above 0
    double dInvested = 0;      // 投入额
    double dFee = 0;           // 手续费
    BOOL bBalance = FALSE;    // (1 - r) x volume is above 0.01
    double dBalancePrice = 0;  // 平衡价
    double dReturn = 0;        // 回收额
};
// Volume, buying price and the fee rate in per mille.
BuyCostResult CalcBuyCost(float fVolume, float fBuyPrice, float fFeeRate);

struct SellResult
{
    BOOL bBuy = FALSE;        // buying price above 0
    double dInvested = 0;
    double dBuyFee = 0;
    BOOL bSell = FALSE;       // selling price above 0
    double dReturn = 0;
    double dSellFee = 0;
    BOOL bProfit = FALSE;     // both prices above 0
    double dProfit = 0;
    BOOL bYield = FALSE;      // and the invested amount above 1
    double dYield = 0;
};
SellResult CalcSell(float fVolume, float fBuyPrice, float fSellPrice, float fFeeRate);

// "%.03f" or "%.02f".
CString FormatCalcValue(double dValue, BOOL bThreeDecimals);
