// The arithmetic of the buy-cost and sell calculators: every result is a
// single-precision number, as the calculators show it. No windows.
#pragma once

#include "platform/CString.h"

struct BuyCostResult
{
    BOOL bValid = FALSE;      // the buying price is above 0
    float fInvested = 0;      // 投入额
    float fFee = 0;           // 手续费
    BOOL bBalance = FALSE;    // (1 - r) x volume is above 0.01
    float fBalancePrice = 0;  // 平衡价
    float fReturn = 0;        // 回收额
};
// Volume, buying price and the fee rate in per mille.
BuyCostResult CalcBuyCost(float fVolume, float fBuyPrice, float fFeeRate);

struct SellResult
{
    BOOL bBuy = FALSE;        // buying price above 0
    float fInvested = 0;
    float fBuyFee = 0;
    BOOL bSell = FALSE;       // selling price above 0
    float fReturn = 0;
    float fSellFee = 0;
    BOOL bProfit = FALSE;     // both prices above 0
    float fProfit = 0;
    BOOL bYield = FALSE;      // and the invested amount above 1
    float fYield = 0;
};
SellResult CalcSell(float fVolume, float fBuyPrice, float fSellPrice, float fFeeRate);

// "%.03f" or "%.02f".
CString FormatCalcValue(float fValue, BOOL bThreeDecimals);
