// The built-in calculators on small fixtures checked by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "FormulaTestSupport.h"
#include "formula/DdxCalc.h"
#include "formula/DdyCalc.h"
#include "formula/DplxCalc.h"
#include "formula/GzzbCalc.h"
#include "formula/NdbCalc.h"
#include "formula/PellanLineCalc.h"
#include "formula/SmxCalc.h"
#include "formula/TwrCalc.h"
#include "formula/VolPriceFlowCalc.h"
#include "formula/XdtCalc.h"

using namespace formulatest;

namespace {

// Arguments run high, low, close, and the open is set equal to the close. Tests that pass 0 for
// high and low rely on a calculation that reads the close and not the range.
FormulaBar Bar(float high, float low, float close, int date = 0)
{
    FormulaBar b;
    b.date = date;
    b.high = high;
    b.low = low;
    b.close = close;
    b.open = close;
    b.volume = 100;
    return b;
}

// The calculator keeps a bare pointer into the vector, so the vector must outlive it and must not
// grow while the calculator is in use. Bars and capacity are set before Alloc, and m_nEnd is one
// past the last bar.
template <typename Calc>
void Attach(Calc& calc, const std::vector<FormulaBar>& bars)
{
    calc.m_pBars = bars.data();
    calc.m_nCapacity = static_cast<int>(bars.size());
    calc.m_nFirst = 0;
    calc.m_nEnd = static_cast<int>(bars.size());
    calc.Alloc();
}

// ---- SAR

TEST(PellanLineCalc, FourBarsGiveNoSar)
{
    std::vector<FormulaBar> bars = {Bar(11, 9, 10), Bar(12, 10, 11), Bar(13, 11, 12), Bar(14, 12, 13)};
    CPellanLineCalc calc;
    Attach(calc, bars);
    calc.CalcSar(0, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(calc.m_pSar[i], 0);
        EXPECT_EQ(calc.m_pSarFlag[i], 0);
    }
}

// Bar 3 only receives the seed, so bar 4 is the first real step. It uses the high of bar 3, which
// is 14, and not its own 15: 9 + 0.02 * 5 = 9.1.
TEST(PellanLineCalc, FiveBarsSeedAtBarThreeAndStepOnce)
{
    std::vector<FormulaBar> bars = {Bar(11, 9, 10), Bar(12, 10, 11), Bar(13, 11, 12), Bar(14, 12, 13),
                                    Bar(15, 13, 14)};
    CPellanLineCalc calc;
    Attach(calc, bars);
    calc.CalcSar(0, 5);
    EXPECT_EQ(calc.m_pSarFlag[3], CPellanLineCalc::SAR_LONG);  // rising closes
    EXPECT_EQ(calc.m_pSar[3], 9);                              // lowest low of bars 0..3
    EXPECT_EQ(calc.m_pSarFlag[4], CPellanLineCalc::SAR_LONG);
    EXPECT_FLOAT_EQ(calc.m_pSar[4], 9 + 0.02f * (14 - 9));     // towards the previous high
    // Bar 4 was stepped with 0.02. The factor is raised afterwards, so this is the value the next
    // bar would use.
    EXPECT_FLOAT_EQ(calc.m_fFactor, 0.04f);
    EXPECT_EQ(calc.m_pSar[2], 0);
}

// The closes of bars 1 to 3 decide the flag: two moves the same way give a plain direction, and a
// reversal gives a turn. An unchanged last close keeps the move before it, so 10, 11, 11 stays
// long and 12, 11, 11 stays short, while three equal closes count as a turn to long.
TEST(PellanLineCalc, StartingDirectionFromThreeCloses)
{
    struct Case
    {
        float c1, c2, c3;
        BYTE flag;
    } cases[] = {
        {10, 12, 11, CPellanLineCalc::SAR_TURN_SHORT}, {12, 11, 10, CPellanLineCalc::SAR_SHORT},
        {10, 11, 12, CPellanLineCalc::SAR_LONG},       {12, 10, 11, CPellanLineCalc::SAR_TURN_LONG},
        {10, 11, 11, CPellanLineCalc::SAR_LONG},       {11, 11, 11, CPellanLineCalc::SAR_TURN_LONG},
        {12, 11, 11, CPellanLineCalc::SAR_SHORT},
    };
    for (const Case& c : cases) {
        // Lows and highs both rise, so the two extremes lie in different bars: the lowest low is 5
        // in bar 0 and the highest high is 23 in bar 3. The seed therefore shows which one was
        // taken. The last bar repeats bar 3 because four bars give no SAR.
        std::vector<FormulaBar> bars = {Bar(20, 5, 10), Bar(21, 6, c.c1), Bar(22, 7, c.c2), Bar(23, 8, c.c3),
                                        Bar(23, 8, c.c3)};
        CPellanLineCalc calc;
        Attach(calc, bars);
        calc.CalcSar(0, 5);
        EXPECT_EQ(calc.m_pSarFlag[3], c.flag) << c.c1 << " " << c.c2 << " " << c.c3;
        bool bLong = c.flag == CPellanLineCalc::SAR_LONG || c.flag == CPellanLineCalc::SAR_TURN_LONG;
        EXPECT_EQ(calc.m_pSar[3], bLong ? 5 : 23);
    }
}

// A close equal to the previous SAR keeps a long position but does not end
// a short one.
TEST(PellanLineCalc, CloseEqualToSar)
{
    // Short from the start: SAR 20 (highest high); bar 4 closes at 20.
    std::vector<FormulaBar> bars = {Bar(20, 15, 18), Bar(19, 15, 17), Bar(18, 15, 16), Bar(17, 14, 15),
                                    Bar(21, 14, 20)};
    // The closes 17, 16, 15 of bars 1 to 3 start the position short. Bar 4 closes at 20, exactly
    // on the SAR, and the position survives: the SAR moves on to 20 - 0.12 = 19.88 instead of
    // turning.
    CPellanLineCalc calc;
    Attach(calc, bars);
    calc.CalcSar(0, 5);
    ASSERT_EQ(calc.m_pSarFlag[3], CPellanLineCalc::SAR_SHORT);
    ASSERT_EQ(calc.m_pSar[3], 20);
    EXPECT_EQ(calc.m_pSarFlag[4], CPellanLineCalc::SAR_SHORT);
    EXPECT_FLOAT_EQ(calc.m_pSar[4], 20 + 0.02f * (14 - 20));

    // Long from the start: SAR 9 (lowest low); bar 4 closes at 9.
    bars = {Bar(11, 9, 10), Bar(12, 10, 11), Bar(13, 11, 12), Bar(14, 12, 13), Bar(14, 8, 9)};
    CPellanLineCalc calc2;
    Attach(calc2, bars);
    calc2.CalcSar(0, 5);
    EXPECT_EQ(calc2.m_pSarFlag[4], CPellanLineCalc::SAR_LONG);
    // Falling below turns short at the highest high of the last four bars.
    bars.push_back(Bar(10, 7, 8));
    // A new calculator is attached because push_back may move the bars and leave the pointer in
    // calc2 dangling. Bar 4 has lifted the SAR from 9 to 9.1, so the close of 8 at bar 5 is below
    // it. The new SAR of 14 is the high of bars 3 and 4.
    CPellanLineCalc calc3;
    Attach(calc3, bars);
    calc3.CalcSar(0, 6);
    EXPECT_EQ(calc3.m_pSarFlag[5], CPellanLineCalc::SAR_TURN_SHORT);
    EXPECT_EQ(calc3.m_pSar[5], 14);
}

TEST(PellanLineCalc, AccelerationStopsAtTwoTenths)
{
    std::vector<FormulaBar> bars;
    for (int i = 0; i < 40; i++)
        bars.push_back(Bar(11.0f + i, 9.0f + i, 10.0f + i));
    CPellanLineCalc calc;
    Attach(calc, bars);
    calc.CalcSar(0, 40);
    EXPECT_FLOAT_EQ(calc.m_fFactor, 0.2f);
    // SAR at bar i = previous SAR + 0.2 * (previous high - previous SAR).
    EXPECT_FLOAT_EQ(calc.m_pSar[39], calc.m_pSar[38] + 0.2f * (bars[38].high - calc.m_pSar[38]));
}

TEST(PellanLineCalc, MovingAveragesStartWithPartialSums)
{
    std::vector<FormulaBar> bars;
    for (int i = 0; i < 8; i++)
        bars.push_back(Bar(0, 0, static_cast<float>(i + 1)));
    CPellanLineCalc calc;
    Attach(calc, bars);
    std::vector<float> ma(8);
    // The divisor is the full length of 5 from the first bar on, so the first four values lie
    // below a true mean: bar 0 gives 1 / 5 = 0.2. Bar 7 has dropped the oldest closes and gives
    // (4+5+6+7+8) / 5 = 6.
    calc.CalcMA(ma.data(), 5, 0, 8);
    EXPECT_FLOAT_EQ(ma[0], 0.2f);
    EXPECT_FLOAT_EQ(ma[3], 2.0f);  // (1+2+3+4) / 5
    EXPECT_FLOAT_EQ(ma[4], 3.0f);  // the mean of the first five
    EXPECT_FLOAT_EQ(ma[7], 6.0f);
}

// Signals from given SAR turns and scores.
class PellanSignals : public ::testing::Test
{
protected:
    // The fixture starts with flat bars and a score of 30 throughout, which is enough for a buy on
    // its own turn bar. Each test then changes just the flags and scores it is about, and CalcSar
    // is not run, so those flags are the input.
    void SetUp() override
    {
        bars.assign(12, Bar(1, 1, 1));
        Attach(calc, bars);
        std::fill_n(calc.m_pScore.get(), 12, short(30));
    }
    // The signals are copied out so that a whole series can be compared at once. In them 1 is a
    // buy and 2 the bars held after it, -1 a sell and -2 the bars after that, and 0 stands before
    // the first signal.
    std::vector<short> Run()
    {
        calc.CalcSignals();
        return std::vector<short>(calc.m_pSignal.get(), calc.m_pSignal.get() + 12);
    }
    std::vector<FormulaBar> bars;
    CPellanLineCalc calc;
};

// A score of 20 is too weak at the turn in bar 3, and the 35 in bar 4 confirms it. The buy is
// marked at bar 4, bar 3 stays 0, and the holding marks begin at bar 5.
TEST_F(PellanSignals, AWeakBuyMovesToTheNextConfirmedBar)
{
    calc.m_pSarFlag[3] = CPellanLineCalc::SAR_TURN_LONG;
    calc.m_pScore[3] = 20;
    calc.m_pScore[4] = 35;
    EXPECT_EQ(Run(), (std::vector<short>{0, 0, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2}));
}

TEST_F(PellanSignals, AWeakBuyWaitsFourBarsOnlyUnderTheRules)
{
    // The scores fill bars 3 to 7. Under the starting period the 35 at bar 7 comes too late after
    // the three 5s, and the buy is lost. With period 2 the same scores give a buy at bar 7.
    calc.m_pSarFlag[3] = CPellanLineCalc::SAR_TURN_LONG;
    short scores[] = {20, 5, 5, 5, 35};
    for (int k = 0; k < 5; k++)
        calc.m_pScore[3 + k] = scores[k];
    EXPECT_EQ(Run(), std::vector<short>(12, 0));  // dropped
    calc.m_nPeriod = 2;                           // weekly: score 30 at bar j + 4 is enough
    calc.m_pSarFlag[3] = CPellanLineCalc::SAR_TURN_LONG;
    EXPECT_EQ(Run(), (std::vector<short>{0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2}));
    calc.m_nPeriod = 1;
    // With period 1, scores of 10 at bars 4 to 7 carry the buy to bar 7 although none of them
    // reaches 30. The turn flag is not set again here, so this run works on the flags the run
    // before left.
    short tens[] = {20, 10, 10, 10, 10};
    for (int k = 0; k < 5; k++)
        calc.m_pScore[3 + k] = tens[k];
    EXPECT_EQ(Run(), (std::vector<short>{0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2}));
}

// The turns at bars 4 and 8 repeat the position already held, so they become the holding marks -2
// and 2. Signals must alternate: -1 at bar 1, 1 at bar 6, -1 at bar 10.
TEST_F(PellanSignals, RepeatedSignalsAreRemovedAndHoldingMarksFollow)
{
    calc.m_pSarFlag[1] = CPellanLineCalc::SAR_TURN_SHORT;
    calc.m_pSarFlag[4] = CPellanLineCalc::SAR_TURN_SHORT;  // already short
    calc.m_pSarFlag[6] = CPellanLineCalc::SAR_TURN_LONG;
    calc.m_pSarFlag[8] = CPellanLineCalc::SAR_TURN_LONG;   // already long
    calc.m_pSarFlag[10] = CPellanLineCalc::SAR_TURN_SHORT;
    EXPECT_EQ(Run(), (std::vector<short>{0, -1, -2, -2, -2, -2, 1, 2, 2, 2, -1, -2}));
    EXPECT_EQ(calc.m_nState, 1);
}

// Computing new bars after earlier ones gives what one run over all bars gives.
TEST(PellanLineCalc, LaterRunsMatchAFullRun)
{
    auto bars = RandomBars(200, 7);
    CPellanLineCalc full, part;
    Attach(full, bars);
    Attach(part, bars);
    full.Calc(0, 200);
    // The end moves with each run, so a run sees no bar beyond its range. The pieces are 150, 49
    // and 1 bars long, the last being the case of a single new bar. The comparison is exact, so a
    // later run has to repeat the same float arithmetic and not merely come close.
    part.m_nEnd = 150;
    part.Calc(0, 150);
    part.m_nEnd = 199;
    part.Calc(150, 199);
    part.m_nEnd = 200;
    part.Calc(199, 200);
    for (int i = 0; i < 200; i++) {
        ASSERT_EQ(full.m_pSar[i], part.m_pSar[i]) << i;
        ASSERT_EQ(full.m_pMa60[i], part.m_pMa60[i]) << i;
        ASSERT_EQ(full.m_pScore[i], part.m_pScore[i]) << i;
        ASSERT_EQ(full.m_pSignal[i], part.m_pSignal[i]) << i;
    }
    // Two series of zeros would also match, so the bars must yield at least one buy or sell for
    // the comparison to mean something.
    int nSignals = 0;
    for (int i = 0; i < 200; i++)
        nSignals += full.m_pSignal[i] == 1 || full.m_pSignal[i] == -1;
    EXPECT_GT(nSignals, 0);
}

// ---- tower

TEST(TwrCalc, FollowsTheTable)
{
    // Bars 3 and 4 close at 11, right on the tower, and the colour stays red. Only the close of 9
    // at bar 6 falls below the tower and turns it. The recovery to 10 at bar 7 does not turn it
    // back.
    std::vector<FormulaBar> bars;
    for (float c : {10, 11, 12, 11, 11, 13, 9, 10, 8})
        bars.push_back(Bar(c, c, c));
    CTwrCalc calc;
    Attach(calc, bars);
    calc.Calc(0, 9);
    const float tower[] = {10, 10, 11, 11, 11, 11, 11, 10, 9};
    const float upper[] = {10, 11, 12, 12, 11, 13, 13, 10, 9};
    const float lower[] = {10, 10, 11, 11, 11, 11, 9, 9, 8};
    const BYTE red[] = {0, 1, 1, 1, 1, 1, 0, 0, 0};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(calc.m_pTower[i], tower[i]) << i;
        EXPECT_EQ(calc.m_pUpper[i], upper[i]) << i;
        EXPECT_EQ(calc.m_pLower[i], lower[i]) << i;
        EXPECT_EQ(calc.m_pColour[i], red[i]) << i;
    }
    // A later run goes on from the bar before it.
    CTwrCalc part;
    // Bar 0 takes its own close as the tower. If the second run started afresh like that, bar 5
    // would show 13 instead of the 11 carried over from bar 4.
    Attach(part, bars);
    part.Calc(0, 5);
    part.Calc(5, 9);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(part.m_pTower[i], tower[i]) << i;
}

// ---- volume-price flow and its smoothing

TEST(VolPriceFlowCalc, FlowAndTwoSmoothings)
{
    // The flow is the root of the volume times the distance of the close from the middle of open
    // and close, divided by that middle. Bar 2 has middle 10 and volume 400, giving 20 * -2 / 10 =
    // -4.
    std::vector<FormulaBar> bars(4);
    bars[0].open = 9, bars[0].close = 11, bars[0].volume = 100;  // m 10: 10 * 1 / 10
    bars[1].open = 10, bars[1].close = 10, bars[1].volume = 50;  // 0
    bars[2].open = 12, bars[2].close = 8, bars[2].volume = 400;  // 20 * -2 / 10
    bars[3].open = 0, bars[3].close = 0, bars[3].volume = 9;     // middle 0: kept
    CVolPriceFlowCalc calc;
    Attach(calc, bars);
    // A middle of 0 cannot be divided by, so that bar is skipped. The 7 planted here shows that
    // its old value is left alone, and the smoothings below still take it as input.
    calc.m_pFlow[3] = 7;
    calc.Calc(0, 4);
    EXPECT_FLOAT_EQ(calc.m_pFlow[0], 1);
    EXPECT_FLOAT_EQ(calc.m_pFlow[1], 0);
    EXPECT_FLOAT_EQ(calc.m_pFlow[2], -4);
    EXPECT_FLOAT_EQ(calc.m_pFlow[3], 7);
    double e1[4], e2[4];
    // The expected smoothings are worked out in double: weights 17 and 2 over 19, that is a period
    // of 18, started from the first flow. The second one smooths the result of the first, not the
    // flow.
    e1[0] = 1;
    e2[0] = 1;
    double flow[4] = {1, 0, -4, 7};
    for (int i = 1; i < 4; i++) {
        e1[i] = (17 * e1[i - 1] + 2 * flow[i]) / 19;
        e2[i] = (17 * e2[i - 1] + 2 * e1[i]) / 19;
    }
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(Near(calc.m_pFlowEma1[i], e1[i], 1e-5)) << i;
        EXPECT_TRUE(Near(calc.m_pFlowEma2[i], e2[i], 1e-5)) << i;
    }
}

// The arguments are output, input, first bar, end and period. For period 3 the step is (2 *
// previous + 2 * input) / 4, so the first call continues from the 6 in out[1] and gives 9. The
// last call ignores out[0]; continuing from its 4 would have given 6 at bar 1, not 8.
TEST(EMASmooth, ARunOfOneBarGoesOnFromTheBarBefore)
{
    float in[] = {4, 8, 12};
    float out[] = {0, 6, 0};
    EMASmooth(out, in, 2, 3, 3);
    EXPECT_FLOAT_EQ(out[2], (2 * 6 + 2 * 12) / 4.0f);
    EMASmooth(out, in, 0, 1, 3);
    EXPECT_FLOAT_EQ(out[0], 4);  // at bar 0 from the input itself
    EMASmooth(out, in, 1, 3, 3);
    EXPECT_FLOAT_EQ(out[1], 8);  // two bars or more start afresh
    EXPECT_FLOAT_EQ(out[2], 10);
}

// ---- calculators against the market index

TEST(DplxCalc, HundredOnTheBestRatioOfTheLast300Bars)
{
    // The host is never passed to a calculator, yet it supplies their index bars by date, so it
    // has to stay in scope through the runs. The ratios are 10/100 = 0.1, 12/100 = 0.12, none, and
    // 9/90 = 0.1. Bar 0 is already measured against the later 0.12, which gives 83.33.
    TestHost host;
    std::vector<FormulaBar> bars;
    const float closes[] = {10, 12, 11, 9};
    const float index[] = {100, 100, 0, 90};  // 0: no index bar
    for (int i = 0; i < 4; i++) {
        bars.push_back(Bar(0, 0, closes[i], 20240101 + i));
        if (index[i] > 0) {
            FormulaBar ib;
            ib.close = index[i];
            host.shanghaiIndex[bars[i].date] = ib;
        }
    }
    CDplxCalc calc;
    Attach(calc, bars);
    calc.Calc(0, 4, 0, 4);
    EXPECT_FLOAT_EQ(calc.m_pDplx[0], 0.1f / 0.12f * 100);
    EXPECT_FLOAT_EQ(calc.m_pDplx[1], 100);
    EXPECT_FLOAT_EQ(calc.m_pDplx[2], 100);  // no index bar: repeats
    EXPECT_FLOAT_EQ(calc.m_pDplx[3], 0.1f / 0.12f * 100);
    EXPECT_FLOAT_EQ(calc.m_pDplxEma5[0], calc.m_pDplx[0]);
    EXPECT_TRUE(Near(calc.m_pDplxEma5[1], (4 * calc.m_pDplx[0] + 2 * 100.0) / 6));

    // A better ratio more than 300 bars back does not count.
    std::vector<FormulaBar> many;
    // With 350 bars the last 300 are bars 50 to 349. The 50 at bar 10 lies outside, so the 12 at
    // bar 340 is the best and gets 100. Bar 10 is measured against it too and reaches about 417.
    // The dates serve as distinct keys and need not be real days.
    for (int i = 0; i < 350; i++) {
        many.push_back(Bar(0, 0, i == 10 ? 50.0f : 10.0f + (i == 340 ? 2 : 0), 20000000 + i));
        FormulaBar ib;
        ib.close = 100;
        host.shanghaiIndex[many[i].date] = ib;
    }
    CDplxCalc calc2;
    Attach(calc2, many);
    calc2.Calc(0, 350, 0, 350);
    EXPECT_FLOAT_EQ(calc2.m_pDplx[340], 100);
    EXPECT_GT(calc2.m_pDplx[10], 100);
}

TEST(GzzbCalc, CountsBeatsOfTheLastHundredBars)
{
    TestHost host;
    std::vector<FormulaBar> bars;
    // The closes gain 1% a bar against a flat index, so each bar after the first is a beat. Bar 0
    // has no bar before it to compare with and counts 0. From bar 100 on the window is full and
    // the count stays at 100.
    for (int i = 0; i < 150; i++) {
        bars.push_back(Bar(0, 0, 10.0f * std::pow(1.01f, static_cast<float>(i)), 20000000 + i));
        FormulaBar ib;
        ib.close = 1000;
        host.shenzhenIndex[bars[i].date] = ib;
    }
    CGzzbCalc calc;
    calc.m_nFullCode = 1000001;  // Shenzhen
    Attach(calc, bars);
    calc.Calc(0, 150, 0, 150);
    EXPECT_EQ(calc.m_pGzzb[0], 0);
    EXPECT_EQ(calc.m_pGzzb[1], 1);
    EXPECT_EQ(calc.m_pGzzb[99], 99);
    EXPECT_EQ(calc.m_pGzzb[100], 100);
    EXPECT_EQ(calc.m_pGzzb[149], 100);
    // Against the Shanghai index (absent here) nothing beats.
    CGzzbCalc sh;
    Attach(sh, bars);
    sh.Calc(0, 150, 0, 150);
    EXPECT_EQ(sh.m_pGzzb[149], 0);
}

// The line is close / index * 1000, so bar 0 gives 10 / 2000 * 1000 = 5. Bars 1 and 3 both lack an
// index bar, but only the last bar falls back on the live price; bar 1 repeats its neighbour.
TEST(XdtCalc, TheLastBarFollowsTheLiveIndexPrice)
{
    TestHost host;
    std::vector<FormulaBar> bars = {Bar(0, 0, 10, 1), Bar(0, 0, 11, 2), Bar(0, 0, 12, 3), Bar(0, 0, 13, 4)};
    FormulaBar ib;
    ib.close = 2000;
    host.shanghaiIndex[1] = ib;
    host.shanghaiIndex[3] = ib;
    host.lastPrices[1] = 2600;
    CXdtCalc calc;
    Attach(calc, bars);
    calc.Calc(0, 4, 0, 4);
    EXPECT_FLOAT_EQ(calc.m_pXdt[0], 5);
    EXPECT_FLOAT_EQ(calc.m_pXdt[1], 5);  // no index bar: repeats
    EXPECT_FLOAT_EQ(calc.m_pXdt[2], 6);
    EXPECT_FLOAT_EQ(calc.m_pXdt[3], 5);  // 13 / 2600 * 1000
    // The same calculator runs again, so the 5 it stored for bar 3 must give way to the 6 repeated
    // from bar 2.
    host.lastPrices.clear();
    calc.Calc(0, 4, 0, 4);
    EXPECT_FLOAT_EQ(calc.m_pXdt[3], 6);  // no index record: repeats
}

// The series is a running sum of 2 * close - high - low. On a 10% rise the previous close replaces
// the low, and on a 10% fall it replaces the high. Bar 1 adds 1 instead of 0.8, and bar 2 adds 2 *
// 9.9 - 9.9 - 11 = -1.1, leaving -0.1. Bar 3 adds 0.
TEST(NdbCalc, LimitMovesUseThePreviousClose)
{
    std::vector<FormulaBar> bars = {Bar(10.5f, 9.5f, 10), Bar(11, 10.2f, 11), Bar(10.5f, 9.9f, 9.9f),
                                    Bar(10.2f, 9.8f, 10)};
    CNdbCalc calc;
    Attach(calc, bars);
    calc.Calc(0, 4, 0, 4);
    EXPECT_FLOAT_EQ(calc.m_pNdb[0], 0);
    EXPECT_FLOAT_EQ(calc.m_pNdb[1], 1);       // 2 * 11 - 11 - 10
    EXPECT_NEAR(calc.m_pNdb[2], -0.1f, 1e-5);  // 2 * 9.9 - 9.9 - 11
    EXPECT_NEAR(calc.m_pNdb[3], -0.1f, 1e-5);
}

// The life line, computed here from its definition with 32-bit floats.
std::vector<float> ExpectedSmx(const std::vector<FormulaBar>& bars)
{
    int n = static_cast<int>(bars.size());
    std::vector<float> smx(n), ext(n + 10), A(n + 1);
    for (int i = 0; i < n; i++)
        smx[i] = ext[i] = bars[i].close;
    if (n <= 12)
        return smx;
    // The last close is repeated ten times so that the forward means exist up to A[n], which
    // consists of nothing but these copies.
    for (int i = n; i < n + 10; i++)
        ext[i] = bars[n - 1].close;
    for (int j = 0; j <= n; j++) {
        float s = 0;
        for (int k = 0; k < 10; k++)
            s += ext[j + k];
        A[j] = s / 10;
    }
    // Five neighbouring means are fitted at a time and the result goes to bar i + 3. Bars 0 to 2
    // therefore keep their close, and the last pass, i = n - 4, fills bar n - 1.
    for (int i = 0; i + 4 <= n; i++) {
        float b = A[i], c = A[i + 1], d = A[i + 2], g = A[i + 3], l = A[i + 4];
        // S holds the running sums of the five means and t the midpoints between neighbouring
        // sums. The means are fitted by least squares as a straight line in t, with a as the decay
        // rate; C is the sixth mean that the resulting exponential predicts.
        float S[6] = {0, b, 0, 0, 0, 0};
        S[2] = S[1] + c, S[3] = S[2] + d, S[4] = S[3] + g, S[5] = S[4] + l;
        float t[5];
        for (int k = 1; k <= 4; k++)
            t[k] = (S[k] + S[k + 1]) / 2;
        float u = t[1] + t[2] + t[3] + t[4], v = S[5] - S[1];
        float cxy = c * t[1] + d * t[2] + g * t[3] + l * t[4];
        float txx = t[1] * t[1] + t[2] * t[2] + t[3] * t[3] + t[4] * t[4];
        float w = 4 * txx - u * u;
        float a = (u * v - 4 * cxy) / w;
        float k = (v * txx - u * cxy) / w / a;
        float C = k + std::exp(-5 * a) * (b - k) - S[5];
        // A 10-bar mean moves by a tenth of the close entering minus the close leaving. Ten times
        // the predicted move plus the leaving close ext[i + 4] therefore gives the close that
        // would have to enter.
        float value = (C - l) * 10 + ext[i + 4];
        // A prediction outside 0.2 to 5 times the first mean is discarded for the previous value
        // of the line, or for the mean itself on the first pass.
        if (value > 5 * b || value < 0.2f * b)
            value = i == 0 ? b : smx[i + 2];
        smx[i + 3] = value;
    }
    return smx;
}

TEST(SmxCalc, TwelveBarsAreTheCloseAndMoreAreExtrapolated)
{
    auto bars = RandomBars(12, 3);
    CSmxCalc calc;
    Attach(calc, bars);
    calc.Calc(0, 12, 0, 12);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(calc.m_pSmx[i], bars[i].close);

    // Thirteen bars is the shortest length that is extrapolated. Bar 3 is the first the fit
    // writes, so it must differ from its close while bar 2 must not.
    for (int n : {13, 40}) {
        auto more = RandomBars(n, 5);
        CSmxCalc c2;
        Attach(c2, more);
        c2.Calc(0, n, 0, n);
        std::vector<float> expect = ExpectedSmx(more);
        EXPECT_EQ(c2.m_pSmx[2], more[2].close);
        EXPECT_NE(c2.m_pSmx[3], more[3].close);
        for (int i = 0; i < n; i++)
            EXPECT_TRUE(Near(c2.m_pSmx[i], expect[i], 1e-4)) << i << ": " << c2.m_pSmx[i] << " " << expect[i];
    }
}

// Closes whose 10-bar means run nearly even (a stock's last fortnight, its
// last close at 4.98): the fitted decay rate is zero within rounding. The
// line stays by the closes there, and a last close one tick away moves it by
// little, as at any other price.
TEST(SmxCalc, NearlyEvenMeansKeepTheLineByTheCloses)
{
    const float closes[] = {4.81f, 4.88f, 4.88f, 5.04f, 5.08f, 5.02f, 5.07f,
                            4.99f, 5.08f, 5.02f, 5.03f, 5.01f, 5.06f};
    // Thirteen fixed closes and one variable close make 14 bars, enough for the fit to run. The
    // result is copied because the calculator and its series end with the call.
    auto lineWithLast = [&](float fLast) {
        std::vector<FormulaBar> bars;
        for (float c : closes) bars.push_back(Bar(c, c, c));
        bars.push_back(Bar(fLast, fLast, fLast));
        CSmxCalc calc;
        Attach(calc, bars);
        calc.Calc(0, static_cast<int>(bars.size()), 0, static_cast<int>(bars.size()));
        return std::vector<float>(calc.m_pSmx.get(), calc.m_pSmx.get() + bars.size());
    };
    const std::vector<float> even = lineWithLast(4.98f);
    for (size_t i = 3; i < even.size(); ++i) {
        EXPECT_GT(even[i], 4.7f) << i;
        EXPECT_LT(even[i], 5.3f) << i;
    }
    // Bar 4 is fitted from the means 5.022, 5.040, 5.034 and 5.024, whose slope cancels out. The
    // prediction is then their average 5.03, and (5.03 - 5.024) * 10 plus the leaving close 5.02
    // gives 5.08.
    EXPECT_NEAR(even[4], 5.08f, 0.01f);
    for (float fNear : {4.97f, 4.99f}) {
        const std::vector<float> near = lineWithLast(fNear);
        for (size_t i = 3; i < even.size(); ++i) EXPECT_NEAR(near[i], even[i], 0.05f) << fNear << " at " << i;
    }
}

// With equal closes the five means are equal and the decay rate is 0, so no move is predicted. The
// comparison is exact: even rounding must not push the line off 10.
TEST(SmxCalc, FlatClosesKeepTheLineAtTheClose)
{
    std::vector<FormulaBar> bars(20, Bar(10, 10, 10));
    CSmxCalc calc;
    Attach(calc, bars);
    calc.Calc(0, 20, 0, 20);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(calc.m_pSmx[i], 10) << i;
}

TEST(DdCalc, CopiesOnlyWhileTheCapitalGuardIsSet)
{
    std::vector<FormulaBar> bars(3);
    for (int i = 0; i < 3; i++) {
        bars[i].ddx = 1.0f + i;
        bars[i].ddxv = 10.0f + i;
        bars[i].ddy = 2.0f + i;
        bars[i].ddyv = 20.0f + i;
    }
    CDdxCalc ddx;
    CDdyCalc ddy;
    Attach(ddx, bars);
    Attach(ddy, bars);
    // The guards are static, one for each class, and outlive the calculators. They are set
    // explicitly at the start and put back to 0 at the end, so the outcome does not depend on the
    // order of the tests.
    CDdxCalc::SetCapitalGuard(0);
    CDdyCalc::SetCapitalGuard(0);
    ddx.m_pDdx[1] = 99;
    ddx.Calc(0, 3, 0, 3);
    ddy.Calc(0, 3, 0, 3);
    EXPECT_EQ(ddx.m_pDdx[1], 99);  // stays as it was
    EXPECT_EQ(ddy.m_pDdy[1], 0);
    CDdxCalc::SetCapitalGuard(1.5e8f);
    ddx.Calc(0, 3, 0, 3);
    ddy.Calc(0, 3, 0, 3);
    EXPECT_EQ(ddx.m_pDdx[1], 2);
    EXPECT_EQ(ddx.m_pDdxv[2], 12);
    EXPECT_EQ(ddy.m_pDdy[1], 0);  // its own guard is still 0
    CDdyCalc::SetCapitalGuard(1.5e8f);
    ddy.Calc(0, 3, 0, 3);
    EXPECT_EQ(ddy.m_pDdyv[2], 22);
    CDdxCalc::SetCapitalGuard(0);
    CDdyCalc::SetCapitalGuard(0);
}

// A calculator without bars or series does nothing and reads nothing.
TEST(Calculators, NothingHappensWithoutBarsOrSeries)
{
    CPellanLineCalc p;
    p.Calc(0, 10);
    p.CalcSar(0, 10);
    CTwrCalc t;
    t.Calc(0, 10);
    CVolPriceFlowCalc v;
    v.Calc(0, 10);
    CSmxCalc s;
    s.Calc(0, 10, 0, 10);
    // These bars are given without Alloc first, so bars and capacity alone must not be enough for
    // Calc to write. After Alloc, the range -3 to 10 has to shrink to bars 0 to 4.
    std::vector<FormulaBar> bars(5);
    s.m_pBars = bars.data();
    s.m_nCapacity = 5;
    s.Calc(0, 10, 0, 10);  // no series allocated
    s.Alloc();
    s.Calc(-3, 10, -3, 10);  // ranges cut to the bars
    EXPECT_EQ(s.m_pSmx[4], 0);
}

}  // namespace
