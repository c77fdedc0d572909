// The calculators' arithmetic and decimals.
#include <gtest/gtest.h>

#include "dialogs/TradeCalc.h"

namespace {

TEST(TradeCalc, BuyCostAndBreakEven)
{
    const BuyCostResult r = CalcBuyCost(1000, 10, 7.5f);
    ASSERT_TRUE(r.bValid);
    EXPECT_EQ(FormatCalcValue(r.fInvested, FALSE), CString("10075.00"));
    EXPECT_EQ(FormatCalcValue(r.fFee, FALSE), CString("75.00"));
    ASSERT_TRUE(r.bBalance);
    // 10075 / 992.5 + 0.0005
    EXPECT_NEAR(r.fBalancePrice, 10.151637, 1e-4);
    EXPECT_EQ(FormatCalcValue(r.fBalancePrice, FALSE), CString("10.15"));
    EXPECT_EQ(FormatCalcValue(r.fBalancePrice, TRUE), CString("10.152"));
    EXPECT_NEAR(r.fReturn, 10151.137, 1e-2);

    EXPECT_FALSE(CalcBuyCost(1000, 0, 7.5f).bValid);
    // A fee of 1000 per mille leaves nothing to break even with.
    const BuyCostResult all = CalcBuyCost(1000, 10, 1000);
    EXPECT_TRUE(all.bValid);
    EXPECT_FALSE(all.bBalance);
}

TEST(TradeCalc, SellProfitAndYield)
{
    const SellResult r = CalcSell(1000, 10, 11, 7.5f);
    ASSERT_TRUE(r.bBuy && r.bSell && r.bProfit && r.bYield);
    EXPECT_FLOAT_EQ(r.fInvested, 10075);
    EXPECT_FLOAT_EQ(r.fBuyFee, 75);
    EXPECT_FLOAT_EQ(r.fReturn, 10917.5f);
    EXPECT_FLOAT_EQ(r.fSellFee, 82.5f);
    EXPECT_FLOAT_EQ(r.fProfit, 842.5f);
    EXPECT_EQ(FormatCalcValue(r.fYield, FALSE), CString("8.36"));

    // No volume: a profit of 0 and no yield.
    const SellResult zero = CalcSell(0, 10, 11, 7.5f);
    EXPECT_TRUE(zero.bProfit);
    EXPECT_FLOAT_EQ(zero.fProfit, 0);
    EXPECT_FALSE(zero.bYield);
    // Only a selling price: no buying side and no profit.
    const SellResult sell = CalcSell(100, 0, 11, 7.5f);
    EXPECT_FALSE(sell.bBuy);
    EXPECT_TRUE(sell.bSell);
    EXPECT_FALSE(sell.bProfit);
}

}  // namespace
