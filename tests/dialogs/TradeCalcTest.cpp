// The calculators' arithmetic and decimals.
#include <gtest/gtest.h>

#include "dialogs/TradeCalc.h"

namespace {

TEST(TradeCalc, BuyCostAndBreakEven)
{
    const BuyCostResult r = CalcBuyCost(1000, 10, 7.5f);
    ASSERT_TRUE(r.bValid);
    EXPECT_EQ(FormatCalcValue(r.dInvested, FALSE), CString("10075.00"));
    EXPECT_EQ(FormatCalcValue(r.dFee, FALSE), CString("75.00"));
    ASSERT_TRUE(r.bBalance);
    // 10075 / 992.5 + 0.0005
    EXPECT_NEAR(r.dBalancePrice, 10.151637, 1e-4);
    EXPECT_EQ(FormatCalcValue(r.dBalancePrice, FALSE), CString("10.15"));
    EXPECT_EQ(FormatCalcValue(r.dBalancePrice, TRUE), CString("10.152"));
    EXPECT_NEAR(r.dReturn, 10151.137, 1e-2);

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
    EXPECT_FLOAT_EQ(r.dInvested, 10075);
    EXPECT_FLOAT_EQ(r.dBuyFee, 75);
    EXPECT_FLOAT_EQ(r.dReturn, 10917.5f);
    EXPECT_FLOAT_EQ(r.dSellFee, 82.5f);
    EXPECT_FLOAT_EQ(r.dProfit, 842.5f);
    EXPECT_EQ(FormatCalcValue(r.dYield, FALSE), CString("8.36"));

    // No volume: a profit of 0 and no yield.
    const SellResult zero = CalcSell(0, 10, 11, 7.5f);
    EXPECT_TRUE(zero.bProfit);
    EXPECT_FLOAT_EQ(zero.dProfit, 0);
    EXPECT_FALSE(zero.bYield);
    // Only a selling price: no buying side and no profit.
    const SellResult sell = CalcSell(100, 0, 11, 7.5f);
    EXPECT_FALSE(sell.bBuy);
    EXPECT_TRUE(sell.bSell);
    EXPECT_FALSE(sell.bProfit);
}

// A price counts as the figure typed, whatever float holds it, and the
// results keep the fen however many shares: a float price or result was
// off at the fen from ten thousand shares on (53.76 x 1,000,000 showed
// 53,759,998.32).
TEST(TradeCalc, APriceCountsAsItsFigureToTheFenAtAnyVolume)
{
    struct Case
    {
        float fVolume, fBuy, fSell;
        const char* pszInvested;
        const char* pszReturn;
        const char* pszProfit;
    };
    const Case cases[] = {
        {1000000, 53.76f, 53.60f, "53760000.00", "53600000.00", "-160000.00"},
        {10000, 53.76f, 53.77f, "537600.00", "537700.00", "100.00"},
        {3000000, 9.99f, 10.01f, "29970000.00", "30030000.00", "60000.00"},
        {1000000, 1.005f, 1.015f, "1005000.00", "1015000.00", "10000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszInvested);
        const SellResult r = CalcSell(c.fVolume, c.fBuy, c.fSell, 0);
        EXPECT_EQ(FormatCalcValue(r.dInvested, FALSE), CString(c.pszInvested));
        EXPECT_EQ(FormatCalcValue(r.dReturn, FALSE), CString(c.pszReturn));
        EXPECT_EQ(FormatCalcValue(r.dProfit, FALSE), CString(c.pszProfit));
        EXPECT_EQ(FormatCalcValue(CalcBuyCost(c.fVolume, c.fBuy, 0).dInvested, FALSE), CString(c.pszInvested));
    }
}

}  // namespace
