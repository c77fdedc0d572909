// The money of the account book, kept to the fen. A trade's fee (tax plus
// handling fee) is rounded once, and its amount is the principal plus (buy)
// or less (sale) that same fee, so the amount and the fee shown always add
// up. Single-precision fields are read as the decimals the user typed.
#pragma once

#include <cstdint>

#include "data/GoodsFields.h"

struct AccountRecord;

// Rounds to the fen, a half fen away from zero.
double RoundFen(double dYuan);
// Quantity x price, to the fen.
double TradePrincipal(int32_t nQuantity, float fPrice);
// The tax on the principal plus the handling fee, to the fen.
double TradeFee(int32_t nQuantity, float fPrice, float fRate, float fFee);
double TradeFee(const AccountRecord& rec);
// What a buy costs (principal + fee) or a sale brings (principal - fee).
double TradeAmount(bool bBuy, int32_t nQuantity, float fPrice, float fRate, float fFee);
// Shares at so much per ten (bonus, rights), as the decimals typed: 10送3.3
// on 1000 shares is 330 (the float 3.3f alone gives 329.99999, cut to 329).
// Kept to seven decimals, so truncating it keeps a whole share whole.
double PerTenOf(double dShares, float fPerTen);
// The cash dividend of a holding at an amount per ten shares, to the fen.
double DividendCash(double dShares, float fPerTen);
// The cost of a holding's full rights (shares per ten at a price), to the fen.
double RightsCost(double dShares, float fPerTen, float fPrice);
