#include "dialogs/TradeCalc.h"

BuyCostResult CalcBuyCost(float fVolume, float fBuyPrice, float fFeeRate)
{
    BuyCostResult res;
    if (!(fBuyPrice > 0)) return res;
    const double r = fFeeRate / 1000.0;
    res.bValid = TRUE;
    res.fInvested = static_cast<float>(fVolume * static_cast<double>(fBuyPrice) * (1 + r));
    res.fFee = static_cast<float>(fVolume * static_cast<double>(fBuyPrice) * r);
    const float G = static_cast<float>((1 - r) * fVolume);
    if (G > 0.01f) {
        res.bBalance = TRUE;
        res.fBalancePrice = static_cast<float>(res.fInvested / static_cast<double>(G) + 0.0005);
        res.fReturn = static_cast<float>(res.fBalancePrice * static_cast<double>(fVolume) * r + res.fInvested);
    }
    return res;
}

SellResult CalcSell(float fVolume, float fBuyPrice, float fSellPrice, float fFeeRate)
{
    SellResult res;
    const double r = fFeeRate / 1000.0;
    if (fBuyPrice > 0) {
        res.bBuy = TRUE;
        res.fInvested = static_cast<float>(fVolume * static_cast<double>(fBuyPrice) * (1 + r));
        res.fBuyFee = static_cast<float>(fVolume * static_cast<double>(fBuyPrice) * r);
    }
    if (fSellPrice > 0) {
        res.bSell = TRUE;
        res.fReturn = static_cast<float>(fVolume * static_cast<double>(fSellPrice) * (1 - r));
        res.fSellFee = static_cast<float>(fVolume * static_cast<double>(fSellPrice) * r);
    }
    if (res.bBuy && res.bSell) {
        res.bProfit = TRUE;
        res.fProfit = res.fReturn - res.fInvested;
        if (res.fInvested > 1) {
            res.bYield = TRUE;
            res.fYield = static_cast<float>(static_cast<double>(res.fProfit) / res.fInvested * 100);
        }
    }
    return res;
}

CString FormatCalcValue(float fValue, BOOL bThreeDecimals)
{
    CString s;
    s.Format(bThreeDecimals ? "%.03f" : "%.02f", static_cast<double>(fValue));
    return s;
}
