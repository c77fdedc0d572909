/*
 * Works out the cost, break-even price and profit of a trade from its volume, prices and per-mille
 * fee rate. The flags in each result tell which figures were computed; the others stay 0, so a
 * caller tests the flag before showing a value. The functions share no state.
 */
#include "dialogs/TradeCalc.h"

#include "data/GoodsFields.h"

BuyCostResult CalcBuyCost(float fVolume, float fBuyPrice, float fFeeRate)
{
    BuyCostResult res;
    if (!(fBuyPrice > 0)) return res;
    const double r = TypedDecimal(fFeeRate) / 1000.0;
    const double dPrincipal = static_cast<double>(fVolume) * PriceFigure(fBuyPrice);
    res.bValid = TRUE;
    res.dInvested = dPrincipal * (1 + r);
    res.dFee = dPrincipal * r;
    const double G = (1 - r) * fVolume;
    // Guards the division against a zero volume or a rate near 1000 per mille. For 1000 shares at
    // 10 and a rate of 3, the invested sum is 10030 and G is 997, so the balance price is about
    // 10.0607.
    if (G > 0.01) {
        res.bBalance = TRUE;
        res.dBalancePrice = res.dInvested / G + 0.0005;
        res.dReturn = res.dBalancePrice * static_cast<double>(fVolume) * r + res.dInvested;
    }
    return res;
}

SellResult CalcSell(float fVolume, float fBuyPrice, float fSellPrice, float fFeeRate)
{
    SellResult res;
    const double r = TypedDecimal(fFeeRate) / 1000.0;
    if (fBuyPrice > 0) {
        const double dPrincipal = static_cast<double>(fVolume) * PriceFigure(fBuyPrice);
        res.bBuy = TRUE;
        res.dInvested = dPrincipal * (1 + r);
        res.dBuyFee = dPrincipal * r;
    }
    if (fSellPrice > 0) {
        const double dPrincipal = static_cast<double>(fVolume) * PriceFigure(fSellPrice);
        res.bSell = TRUE;
        res.dReturn = dPrincipal * (1 - r);
        res.dSellFee = dPrincipal * r;
    }
    if (res.bBuy && res.bSell) {
        res.bProfit = TRUE;
        res.dProfit = res.dReturn - res.dInvested;
        // Buying 1000 at 10 and selling at 11 with a rate of 3 invests 10030 and returns 10967: a
        // profit of 937, or about 9.34 percent.
        if (res.dInvested > 1) {
            res.bYield = TRUE;
            res.dYield = res.dProfit / res.dInvested * 100;
        }
    }
    return res;
}

CString FormatCalcValue(double dValue, BOOL bThreeDecimals)
{
    CString s;
    s.Format(bThreeDecimals ? "%.03f" : "%.02f", dValue);
    return s;
}
