#include "portfolio/TradeMoney.h"

#include <charconv>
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

double TypedDecimal(float f)
{
    if (!std::isfinite(f)) return f;
    // The fewest decimals that read back as the same float; the fields hold
    // a few (prices, fees, rates), so this rarely goes past a handful.
    const double d = f;
    double dScale = 1;
    for (int k = 0; k <= 6; ++k, dScale *= 10) {
        const double r = std::nearbyint(d * dScale) / dScale;
        if (static_cast<float>(r) == f) return r;
    }
    // Otherwise the shortest decimal that reads back as the same float.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof(text), f);
    double dParsed = d;
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, dParsed);
    return dParsed;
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

double DividendCash(double dShares, float fPerTen)
{
    return RoundFen(dShares * TypedDecimal(fPerTen) / 10);
}

double RightsCost(double dShares, float fPerTen, float fPrice)
{
    return RoundFen(dShares * TypedDecimal(fPerTen) / 10 * TypedDecimal(fPrice));
}
