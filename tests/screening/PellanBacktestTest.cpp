/*
 * Tests the backtest from the inside out: MatchHrkRule on literal values, ComputePellanYield on
 * hand-placed signals, then BacktestPellanStock on a day file written for one stock. The Yield
 * helper pairs signals with closes so that each trade can be worked out by hand. The stock tests
 * share the global stock table, which their fixture clears before and after each test. The last
 * test joins two steps, passing the values of a formula line on to MatchHrkRule.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AppFolderFixture.h"
#include "ScreeningTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/IndicatorDef.h"
#include "screening/PellanBacktest.h"

using screeningtest::MakeBars;

TEST(PellanBacktestTest, HrkRules)
{
    struct Case
    {
        const char* name;
        std::vector<float> v;
        int rule;
        int N;
        bool expected;
    };
    // Two rows show the limits. {-1, 0.05, 1} with N=1 matches because 0.05 counts as negative,
    // which puts the turn on the last bar and not one earlier. {-1, 1} with N=2 fails although it
    // turns on the last bar: a window of N turns needs N + 1 values, here 3.
    const std::vector<Case> cases = {
        {"turned positive on the last bar", {1, -1, -1, 1}, HRK_BUY_VANE, 1, true},
        {"turned two bars ago, N=1", {-1, 1, 1}, HRK_BUY_VANE, 1, false},
        {"turned two bars ago, N=2", {-1, 1, 1}, HRK_BUY_VANE, 2, true},
        {"a value near zero carries the sign before it", {-1, 0.05f, 1}, HRK_BUY_VANE, 1, true},
        {"sell vane", {1, 1, -1}, HRK_SELL_VANE, 1, true},
        {"no sell vane on a rise", {-1, -1, 1}, HRK_SELL_VANE, 3, false},
        {"vane window reaching before the first bar", {-1, 1}, HRK_BUY_VANE, 2, false},
        {"vane window just fitting", {-1, 1}, HRK_BUY_VANE, 1, true},
        {"holding, a zero taking the sign before it", {-1, 1, 0, 3}, HRK_HOLDING, 3, true},
        {"a zero after a negative is no holding", {-1, 0, 2, 3}, HRK_HOLDING, 3, false},
        {"holding broken", {1, -2, 2, 3}, HRK_HOLDING, 3, false},
        {"flat", {1, -1, -2}, HRK_FLAT, 2, true},
        {"hold window longer than the bars", {1, 1}, HRK_HOLDING, 3, false},
        {"no bars", {}, HRK_FLAT, 1, false},
        {"unknown rule", {1, 1}, 9, 1, false},
    };
    for (const Case& c : cases) {
        std::vector<float> v = c.v;
        EXPECT_EQ(MatchHrkRule(v, c.rule, c.N), c.expected ? TRUE : FALSE) << c.name;
    }
}

namespace {

// Signals at the given bars over closes 10, 11, 12, ...
PellanYieldRecord Yield(const std::vector<short>& signal, std::vector<float> closes = {})
{
    // The default closes rise by 1 a bar, so a buy at bar i sold at bar j yields (10 + j) / (10 +
    // i) - 1, a gain each time. Closes passed in must be at least as many as the signals, whose
    // count is the one handed on.
    if (closes.empty())
        for (size_t k = 0; k < signal.size(); ++k) closes.push_back(10.0f + k);
    const auto bars = MakeBars(closes);
    PellanYieldRecord r;
    ComputePellanYield(signal.data(), bars.data(), static_cast<int>(signal.size()), r);
    return r;
}

}  // namespace

TEST(PellanBacktestTest, TradesAndTheirStatistics)
{
    // +10 % and -5 %: the hand computation of the statistics.
    PellanYieldRecord r = Yield({1, 2, -1, -2, 1, -1}, {10, 10, 11, 11, 20, 19});
    // Only 1 and -1 count as a buy and a sell; the 2 and -2 after them do not. The trades are 10
    // to 11 and 20 to 19.
    EXPECT_EQ(r.m_nBuyCount, 2);
    EXPECT_EQ(r.m_nSellCount, 2);
    EXPECT_FLOAT_EQ(r.m_fSuccessRate, 0.5f);
    EXPECT_NEAR(r.m_fMaxYield, 0.10, 1e-6);
    EXPECT_NEAR(r.m_fMinYield, -0.05, 1e-6);
    EXPECT_NEAR(r.m_fAverageYield, 0.025, 1e-6);
    EXPECT_NEAR(r.m_fSumYield, 0.05, 1e-6);
    // The compound yield chains the trades, 1.10 * 0.95 - 1 = 0.045, where the plain sum gives
    // 0.05.
    EXPECT_NEAR(r.m_fCompoundYield, 1.10 * 0.95 - 1, 1e-6);
    EXPECT_EQ(r.m_nLastState, -1);

    // S B S B S: the first sell is dropped; the second buy sells at the third sell.
    r = Yield({-1, 1, -1, 1, -1});
    EXPECT_EQ(r.m_nBuyCount, 2);
    // The dropped sell is still counted, so the sell count can exceed the number of trades.
    EXPECT_EQ(r.m_nSellCount, 3);
    EXPECT_NEAR(r.m_fSumYield, (12.0 / 11 - 1) + (14.0 / 13 - 1), 1e-6);
    // Two gains in two trades make 1; dividing by the three sells would give 0.67.
    EXPECT_FLOAT_EQ(r.m_fSuccessRate, 1);

    // B S B S B: the last buy is no trade.
    r = Yield({1, -1, 1, -1, 1, 2});
    EXPECT_NEAR(r.m_fSumYield, (11.0 / 10 - 1) + (13.0 / 12 - 1), 1e-6);
    EXPECT_EQ(r.m_nLastState, 2);

    // Buys without a sell: every statistic 0; no signal at all: last state 0.
    r = Yield({0, 1, 2, 2});
    // The buy is counted although it never becomes a trade. With no trades to divide by, the rates
    // must come out as 0 and not as NaN.
    EXPECT_EQ(r.m_nBuyCount, 1);
    EXPECT_EQ(r.m_fSuccessRate, 0);
    EXPECT_EQ(r.m_fCompoundYield, 0);
    r = Yield({0, 0, 0});
    EXPECT_EQ(r.m_nLastState, 0);
    EXPECT_EQ(r.m_nBuyCount, 0);

    // A buy at a zero close yields 0.
    r = Yield({1, -1}, {0, 5});
    // The rise from 0 to 5 would otherwise divide by zero and give an infinite yield.
    EXPECT_EQ(r.m_fMaxYield, 0);
}

TEST(PellanBacktestTest, MoreThanAThousandTradesAreAllCounted)
{
    std::vector<short> signal;
    std::vector<float> closes;
    for (int k = 0; k < 3000; ++k) {
        signal.push_back(k % 2 == 0 ? 1 : -1);
        closes.push_back(k % 2 == 0 ? 10.0f : 11.0f);
    }
    const PellanYieldRecord r = Yield(signal, closes);
    EXPECT_EQ(r.m_nBuyCount, 1500);
    EXPECT_EQ(r.m_nSellCount, 1500);
    // Each trade goes from 10 to 11, so the sum is 150. Floats of that size lie about 0.000015
    // apart, too coarse for the 1e-6 used above.
    EXPECT_NEAR(r.m_fSumYield, 1500 * 0.1, 1e-2);
    EXPECT_FLOAT_EQ(r.m_fSuccessRate, 1);
}

namespace {
class PellanStockTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        GetDataTables().ClearStocks();
    }
    void TearDown() override
    {
        // Stocks left in the shared table would be found by the next test, so they go before the
        // base class takes its folder down.
        GetDataTables().ClearStocks();
        AppFolderTest::TearDown();
    }
};
}  // namespace

TEST_F(PellanStockTest, OneStockWithinTheDates)
{
    CGoods* pGoods = testsupport::AddStock(600010, "包钢股份");
    ASSERT_NE(pGoods, nullptr);
    std::vector<float> closes;
    // The closes fall from 30 to 1, then climb by 2 a bar from 1 to 59, so there is one clear turn
    // upwards.
    for (int k = 0; k < 30; ++k) closes.push_back(30.0f - k);
    for (int k = 0; k < 30; ++k) closes.push_back(1.0f + k * 2);
    screeningtest::WriteDayFile(600010, MakeBars(closes));
    PellanYieldRecord r;
    ASSERT_TRUE(BacktestPellanStock(*pGoods, 20240102, 20240301, r));
    EXPECT_EQ(testsupport::U8(r.m_strCode), "600010");
    EXPECT_EQ(testsupport::U8(r.m_strName), testsupport::U8("包钢股份"));
    EXPECT_GE(r.m_nBuyCount, 1);  // the rise after the fall gives a buy
    // No bar in the dates: no record.
    EXPECT_FALSE(BacktestPellanStock(*pGoods, 20250101, 20250201, r));
}

TEST_F(PellanStockTest, HrkLineOfTheFormulaList)
{
    screeningtest::ScreenHost host;
    const auto bars = MakeBars({1, 2, 3});
    std::vector<float> values;
    EXPECT_FALSE(EvaluateHrkLine(bars.data(), 3, 0, values));  // no formula HRK
    auto* def = new CIndicatorDef;
    def->m_strName = "HRK";
    def->AddLine("HRK", "CLOSE-2");
    host.formulas.AddFormula(def);
    // CLOSE-2 over the closes 1, 2 and 3 gives -1, 0 and 1.
    ASSERT_TRUE(EvaluateHrkLine(bars.data(), 3, 0, values));
    EXPECT_EQ(values, (std::vector<float>{-1, 0, 1}));
    std::vector<float> v = values;
    // The middle 0 takes the sign of the -1 before it, so the turn to positive falls on the last
    // bar and fits a window of 1.
    EXPECT_TRUE(MatchHrkRule(v, HRK_BUY_VANE, 1));
}
