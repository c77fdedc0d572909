#include "portfolio/TradeMoney.h"

#include <cmath>

#include "portfolio/AccountFile.h"

double RoundFen(double dYuan)
{
    if (!std::isfinite(dYuan)) return dYuan;
    // Products of typed decimals miss a half fen by far less than a
    // millionth of a fen; the nudge lets them round as the decimal would.
    const double dFen = std::fabs(dYuan) * 100;
    const double dRounded = std::floor(dFen + 0.5 + 1e-6) / 100;
    return dYuan < 0 ? -dRounded : dRounded;
}

double TradePrincipal(int32_t nQuantity, float fPrice)
{
    return RoundFen(static_cast<double>(nQuantity) * TypedDecimal(fPrice));
}

double TradeFee(int32_t nQuantity, float fPrice, float fRate, float fFee)
{
    return RoundFen(static_cast<double>(nQuantity) * TypedDecimal(fPrice) * TypedDecimal(fRate) + TypedDecimal(fFee));
}

double TradeFee(const AccountRecord& rec)
{
    return TradeFee(rec.quantity, rec.price, rec.rate, rec.fee);
}

double TradeAmount(bool bBuy, int32_t nQuantity, float fPrice, float fRate, float fFee)
{
    const double dPrincipal = TradePrincipal(nQuantity, fPrice);
    const double dFee = TradeFee(nQuantity, fPrice, fRate, fFee);
    // Whole fen on both sides: the sum is rounded again only to drop the
    // binary remainder of the addition.
    return RoundFen(bBuy ? dPrincipal + dFee : dPrincipal - dFee);
}

double PerTenOf(double dShares, float fPerTen)
{
    const double d = dShares * TypedDecimal(fPerTen) / 10;
    if (!std::isfinite(d)) return d;
    return std::nearbyint(d * 1e7) / 1e7;
}

double DividendCash(double dShares, float fPerTen)
{
    return RoundFen(dShares * TypedDecimal(fPerTen) / 10);
}

double RightsCost(double dShares, float fPerTen, float fPrice)
{
    return RoundFen(dShares * TypedDecimal(fPerTen) / 10 * TypedDecimal(fPrice));
}
