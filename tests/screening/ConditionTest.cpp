/*
 * Evaluates screening conditions on short hand-made price series and checks the yes or no, the bar
 * a base date picks and the text Describe gives. Small factories set a condition's parameters, and
 * EvaluateOn binds it to the bars before asking it. Without a base date the last bar is the base
 * bar, and conditions with a day count look back from there. The formula conditions read P
 * (close), U (open) and D (close minus open) of an indicator T and run under a ScreenHost; the
 * other tests do without one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ScreeningTestSupport.h"
#include "TestSupport.h"
#include "formula/FormulaBar.h"
#include "formula/PellanLineCalc.h"
#include "screening/XGCondition.h"

using screeningtest::MakeBars;
using testsupport::U8;

namespace {

std::unique_ptr<CXGCondition> Cross(short kind, short days, const char* line1 = "P", const char* line2 = "U",
                                    const char* ind = "T")
{
    auto c = std::make_unique<CCrossCond>();
    c->m_strIndicator = ind;
    c->m_strLine1 = line1;
    c->m_strLine2 = line2;
    c->m_nKind = kind;
    c->m_nDays = days;
    return c;
}

// Kind 1 asks for a rising P and kind 2 for a falling one; other kinds pass.
std::unique_ptr<CXGCondition> Trend(short kind, short days)
{
    auto c = std::make_unique<CLineTrendCond>();
    c->m_strIndicator = "T";
    c->m_strLine = "P";
    c->m_nKind = kind;
    c->m_nDays = days;
    return c;
}

std::unique_ptr<CXGCondition> PriceCross(short kind, short days, const char* lower = "U")
{
    auto c = std::make_unique<CPriceCrossCond>();
    c->m_strIndicator = "T";
    c->m_strLine1 = "U";
    c->m_strLine2 = lower;
    c->m_nKind = kind;
    c->m_nDays = days;
    return c;
}

// Kind 1 asks for P above the level, kind 2 for P below it; equality is not above.
std::unique_ptr<CXGCondition> Level(short kind, short days, float level)
{
    auto c = std::make_unique<CLineLevelCond>();
    c->m_strIndicator = "T";
    c->m_strLine = "P";
    c->m_fLevel = level;
    c->m_nKind = kind;
    c->m_nDays = days;
    return c;
}

// Uses D because its sign follows directly from a case's closes and opens: a close of 4 on an open
// of 5 gives -1, which is green.
std::unique_ptr<CXGCondition> Turn(short kind, short days)
{
    auto c = std::make_unique<CColorTurnCond>();
    c->m_strIndicator = "T";
    c->m_strLine = "D";
    c->m_nKind = kind;
    c->m_nDays = days;
    return c;
}

// The bounds are texts, as the condition keeps them, so a case can leave one empty. Kind and days
// stay at their defaults.
std::unique_ptr<CXGCondition> LineRange(const char* low, const char* high, int baseDate = 0)
{
    auto c = std::make_unique<CLineRangeCond>();
    c->m_strIndicator = "T";
    c->m_strLine = "P";
    c->m_strLow = low;
    c->m_strHigh = high;
    c->m_nBaseDate = baseDate;
    return c;
}

// Shares and earnings are not stored in a condition file, so they are handed in here; 0 stands for
// a stock without that figure.
std::unique_ptr<CXGCondition> Field(const char* field, const char* low, const char* high, float shares = 0,
                                    float eps = 0)
{
    auto c = std::make_unique<CFieldRangeCond>();
    c->m_strField = field;
    c->m_strLow = low;
    c->m_strHigh = high;
    c->m_fShares = shares;
    c->m_fEps = eps;
    return c;
}

// The condition keeps a bare pointer to the bars, so they must live through this call, and each
// new evaluation binds again. That lets a test change or shorten its vector between calls. The
// count is a short, which limits a series to 32767 bars.
BOOL EvaluateOn(CXGCondition& c, const std::vector<BarRecord>& bars)
{
    c.m_pBars = bars.data();
    c.m_nBarCount = static_cast<short>(bars.size());
    return c.Evaluate();
}

// Ten opens of 5 hold U level, so in the ten-bar cases the closes alone decide where P crosses it.
const std::vector<float> kFives(10, 5.0f);

// A case holds a function that makes the condition, not the condition itself: the table is filled
// from an initialiser list, which copies its elements, and a unique_ptr cannot be copied. Opens
// stay empty where the outcome does not depend on them.
struct Case
{
    const char* name;
    std::function<std::unique_ptr<CXGCondition>()> make;
    std::vector<float> closes;
    std::vector<float> opens;
    bool expected;
};

}  // namespace

TEST(ConditionTest, FormulaConditionsFollowTheirWindowRules)
{
    screeningtest::ScreenHost host;
    // Closes ending 4, 6, 7 against opens of 5 cross between the 4 and the 6. N=1 compares only 6
    // and 7 and misses it; N=2 reaches back to the 4. With N=1 three bars are too few even for a
    // cross at the end, and four are enough. A D of 0 completes a colour turn either way, after -1
    // as red and after 1 as green. The bars are dated from 20240102 on, so base date 20240105
    // picks the fourth, whose close of 3 lies between 2 and 4.
    const std::vector<Case> cases = {
        // Cross: P (close) against U (open).
        {"golden cross at the base bar", [] { return Cross(1, 1); }, {5, 5, 5, 5, 5, 5, 5, 5, 4, 6}, kFives, true},
        {"no dead cross there", [] { return Cross(2, 1); }, {5, 5, 5, 5, 5, 5, 5, 5, 4, 6}, kFives, false},
        {"N=1 sees only the base bar and the one before", [] { return Cross(1, 1); },
         {5, 5, 5, 5, 5, 5, 5, 4, 6, 7}, kFives, false},
        {"N=2 finds the cross a bar earlier", [] { return Cross(1, 2); }, {5, 5, 5, 5, 5, 5, 5, 4, 6, 7}, kFives, true},
        {"above for the whole window is no cross", [] { return Cross(1, 3); }, std::vector<float>(10, 6), kFives,
         false},
        {"dead cross", [] { return Cross(2, 1); }, {5, 5, 5, 5, 5, 5, 5, 5, 6, 4}, kFives, true},
        {"unknown kind", [] { return Cross(3, 1); }, {5, 5, 5, 5, 5, 5, 5, 5, 4, 6}, kFives, false},
        {"unknown indicator", [] { return Cross(1, 1, "P", "U", "NOPE"); }, {5, 5, 5, 5, 5, 5, 5, 5, 4, 6}, kFives,
         false},
        {"missing line", [] { return Cross(1, 1, "P", "ZZ"); }, {5, 5, 5, 5, 5, 5, 5, 5, 4, 6}, kFives, false},
        {"window reaching before the third bar", [] { return Cross(1, 1); }, {4, 4, 6}, {5, 5, 5}, false},
        {"window just fitting", [] { return Cross(1, 1); }, {5, 5, 4, 6}, {5, 5, 5, 5}, true},
        // Trend of P.
        {"rising", [] { return Trend(1, 3); }, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, true},
        {"flat at the end is not rising", [] { return Trend(1, 3); }, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, {}, false},
        {"falling", [] { return Trend(2, 3); }, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {}, true},
        {"other kinds pass", [] { return Trend(7, 3); }, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {}, true},
        // Close against U (line 1) or the lower line.
        {"close staying above passes", [] { return PriceCross(1, 3); }, std::vector<float>(10, 6), kFives, true},
        {"close below at the base bar", [] { return PriceCross(1, 3); }, {6, 6, 6, 6, 6, 6, 6, 6, 6, 4}, kFives,
         false},
        {"close crossing above", [] { return PriceCross(1, 1); }, {5, 5, 5, 5, 5, 5, 5, 5, 4, 6}, kFives, true},
        {"close crossing below", [] { return PriceCross(2, 1); }, {5, 5, 5, 5, 5, 5, 5, 5, 6, 4}, kFives, true},
        {"lower line missing fails every kind", [] { return PriceCross(1, 1, "ZZ"); },
         {5, 5, 5, 5, 5, 5, 5, 5, 4, 6}, kFives, false},
        {"kind 3 reads the lower line", [] { return PriceCross(3, 1, "P"); }, {5, 5, 5, 5, 5, 5, 5, 5, 4, 6}, kFives,
         true},
        {"other kinds pass", [] { return PriceCross(9, 1); }, {5, 5, 5, 5, 5, 5, 5, 5, 6, 4}, kFives, true},
        // Level.
        {"above the level", [] { return Level(1, 5, 4); }, std::vector<float>(10, 5), {}, true},
        {"at the level is not above", [] { return Level(1, 5, 5); }, std::vector<float>(10, 5), {}, false},
        {"not below", [] { return Level(2, 5, 4); }, std::vector<float>(10, 5), {}, false},
        {"below", [] { return Level(2, 5, 6); }, std::vector<float>(10, 5), {}, true},
        // Colour turn of D = close - open.
        {"green to red with 0 at the base bar", [] { return Turn(1, 1); }, {5, 5, 5, 5, 5, 5, 5, 5, 4, 5}, kFives,
         true},
        {"red to green", [] { return Turn(2, 1); }, {5, 5, 5, 5, 5, 5, 5, 5, 6, 5}, kFives, true},
        {"no turn", [] { return Turn(1, 3); }, std::vector<float>(10, 6), kFives, false},
        // Range of P at the base bar.
        {"inside the bounds", [] { return LineRange("5", "7"); }, {1, 1, 1, 1, 1, 1, 1, 1, 1, 6}, {}, true},
        {"empty high bound reads 0", [] { return LineRange("5", ""); }, {1, 1, 1, 1, 1, 1, 1, 1, 1, 6}, {}, false},
        {"bounds are strict", [] { return LineRange("6", "7"); }, {1, 1, 1, 1, 1, 1, 1, 1, 1, 6}, {}, false},
        {"base date picks its bar", [] { return LineRange("2", "4", 20240105); }, {1, 1, 1, 3, 1, 1, 1, 1, 1, 6},
         {}, true},
        {"negative base date like its value", [] { return LineRange("2", "4", -20240105); },
         {1, 1, 1, 3, 1, 1, 1, 1, 1, 6}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cond = c.make();
        // Bars get a name here because the condition points into them while it evaluates.
        const auto bars = MakeBars(c.closes, c.opens);
        // Compared with TRUE itself, so a result that is nonzero but not 1 would fail too.
        EXPECT_EQ(EvaluateOn(*cond, bars), c.expected ? TRUE : FALSE);
    }
}

TEST(ConditionTest, FieldRangeValuesAndPatterns)
{
    // Change is a fraction: 10 to 10.5 is 0.05, inside 0.02 to 0.1, while 10 to 10.1 is 0.01 and
    // falls short. Turnover is the last bar's volume over the shares, 200 / 100 = 2, and without
    // shares it fails even with no bounds set. An open equal to the previous close counts as both
    // a low and a high open. A close at the open is a rise for 收阳, yet such a bar in the middle
    // breaks 红三兵. An unknown field fails although it has no bounds.
    const std::vector<Case> cases = {
        {"close between", [] { return Field("收盘价", "5", "7"); }, {1, 6}, {}, true},
        {"high bound strict", [] { return Field("收盘价", "", "6"); }, {1, 6}, {}, false},
        {"no bounds", [] { return Field("收盘价", "", ""); }, {1, 6}, {}, true},
        {"volume", [] { return Field("成交量", "199", "201"); }, {1, 6}, {}, true},
        {"amount in tens", [] { return Field("成交金额", "119", "121"); }, {1, 6}, {}, true},
        {"change 2..10 %", [] { return Field("涨跌百分比", "0.02", "0.1"); }, {10, 10.5f}, {}, true},
        {"change below 2 %", [] { return Field("涨跌百分比", "0.02", "0.1"); }, {10, 10.1f}, {}, false},
        {"volume change", [] { return Field("量变化", "199", "201"); }, {1, 6}, {}, true},
        {"earnings over price", [] { return Field("市盈率", "4.9", "5.1", 0, 0.5f); }, {1, 10}, {}, true},
        {"turnover not divided by 100", [] { return Field("换手率", "1.9", "2.1", 100); }, {1, 6}, {}, true},
        {"turnover without capital", [] { return Field("换手率", "", ""); }, {1, 6}, {}, false},
        {"low open at the previous close", [] { return Field("低开", "", ""); }, {5, 6}, {3, 5}, true},
        {"high open at the previous close", [] { return Field("高开", "", ""); }, {5, 6}, {3, 5}, true},
        {"high open below it", [] { return Field("高开", "", ""); }, {5, 6}, {3, 4}, false},
        {"close at the open is a rise", [] { return Field("收阳", "", ""); }, {5, 6}, {3, 6}, true},
        {"close at the open is no fall", [] { return Field("收阴", "", ""); }, {5, 6}, {3, 6}, false},
        {"three red soldiers", [] { return Field("红三兵", "", ""); }, {5, 6, 7}, {4, 5, 6}, true},
        {"a black one among them", [] { return Field("红三兵", "", ""); }, {5, 6, 7}, {4, 6, 6}, false},
        {"unknown field", [] { return Field("XX", "", ""); }, {5, 6, 7}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cond = c.make();
        const auto bars = MakeBars(c.closes, c.opens);
        EXPECT_EQ(EvaluateOn(*cond, bars), c.expected ? TRUE : FALSE);
    }
}

TEST(ConditionTest, ControlledStockNeedsBigAndUnevenVolumes)
{
    auto bars = MakeBars(std::vector<float>(16, 5));
    for (auto& b : bars) b.m_fVolume = 1000000;
    // The last bar trades four times the volume of the others. That is uneven enough with empty
    // bounds, but not when the low bound asks for 5.
    bars[15].m_fVolume = 4000000;
    auto empty = Field("庄股", "", "");
    EXPECT_TRUE(EvaluateOn(*empty, bars));
    auto ratio5 = Field("庄股", "5", "");
    EXPECT_FALSE(EvaluateOn(*ratio5, bars));
    // One bar without volume is enough to fail the condition that passed a moment ago.
    bars[3].m_fVolume = 0;
    EXPECT_FALSE(EvaluateOn(*empty, bars));
    // Fewer than 16 bars.
    bars.pop_back();
    // Takes back the zero volume, which fails the condition by itself. The series is now 15 bars
    // long.
    bars[3].m_fVolume = 1000000;
    EXPECT_FALSE(EvaluateOn(*empty, bars));
}

TEST(ConditionTest, BaseDateFindsItsBar)
{
    auto bars = MakeBars({1, 2, 3, 4, 5});
    bars[3].m_nDate = 20240110;  // a gap: dates 02, 03, 04, 10, 06 -> keep order sane
    // Moves the last bar past the 10th, so the dates ascend again: 02, 03, 04, 10, 11.
    bars[4].m_nDate = 20240111;
    CCrossCond c;
    // Bound by hand, since FindBarIndex is called directly and not through EvaluateOn.
    c.m_pBars = bars.data();
    c.m_nBarCount = 5;
    // A date in the gap takes the last bar before it: the 8th gives index 2, the bar of the 4th.
    // The sign does not matter. No date, a date before the first bar and one after the last all
    // give the last bar, index 4.
    const std::vector<std::pair<int, int>> cases = {
        {0, 4}, {20240111, 4}, {20240104, 2}, {20240108, 2}, {-20240108, 2}, {20230101, 4}, {20300101, 4}};
    for (auto [date, index] : cases) {
        c.m_nBaseDate = date;
        EXPECT_EQ(c.FindBarIndex(), index) << date;
    }
}

TEST(ConditionTest, SarSignalsAroundATurn)
{
    // Twenty falling bars, then twenty rising ones: the SAR turns long once.
    std::vector<float> closes;
    // Closes fall from 40 to 21 over bars 0 to 19, then climb from 21 to 59 in steps of 2.
    for (int k = 0; k < 20; ++k) closes.push_back(40.0f - k);
    for (int k = 0; k < 20; ++k) closes.push_back(21.0f + 2 * k);
    const auto bars = MakeBars(closes);
    CPellanLineCalc calc;
    // The calculator reads the same memory as its own bar type, so BarRecord and FormulaBar must
    // keep the same layout, and the bars must outlive the calculation.
    calc.m_pBars = reinterpret_cast<const FormulaBar*>(bars.data());
    calc.m_nCapacity = static_cast<int>(bars.size());
    calc.m_nEnd = static_cast<int>(bars.size()) - 1;
    // The bars, capacity and end are set first, then the arrays are allocated, and only then can
    // CalcSar fill the flags read below.
    calc.Alloc();
    calc.CalcSar(0, static_cast<int>(bars.size()));
    // The turn bar is looked up from the calculator's flags, not written down as a number. It
    // stays -1 when there is none, and the assertion below stops the test before it is used as an
    // index.
    int turn = -1;
    for (int t = 3; t < static_cast<int>(bars.size()); ++t)
        if (calc.m_pSarFlag[t] == CPellanLineCalc::SAR_TURN_LONG) turn = t;
    ASSERT_GT(turn, 20);
    // Leaves room for the bar at turn + 3, which serves as base bar further down, within the 40
    // bars.
    ASSERT_LT(turn, 36);
    ASSERT_EQ(calc.m_pSarFlag[turn - 1], CPellanLineCalc::SAR_SHORT);

    CSarCond c;
    // Puts the base bar on the turn itself, so a window of one day already contains it.
    c.m_nBaseDate = bars[turn].m_nDate;
    c.m_nDays = 1;
    c.m_nKind = 1;
    EXPECT_TRUE(EvaluateOn(c, bars));
    c.m_nKind = 2;
    EXPECT_FALSE(EvaluateOn(c, bars));
    c.m_nKind = 4;  // short before the turn bar
    EXPECT_TRUE(EvaluateOn(c, bars));
    c.m_nKind = 1;
    // Three bars after the turn a one-day window no longer sees it. Four days cover turn to turn +
    // 3 and find it again.
    c.m_nBaseDate = bars[turn + 3].m_nDate;
    EXPECT_FALSE(EvaluateOn(c, bars));
    c.m_nDays = 4;
    EXPECT_TRUE(EvaluateOn(c, bars));
    // Kinds 3 and 4 look at the bar before each bar of the window. With four days these are turn -
    // 1 to turn + 2, and the first is short; with two days they are turn + 1 and turn + 2, both
    // long.
    c.m_nKind = 3;  // the bar before the turn was short
    EXPECT_FALSE(EvaluateOn(c, bars));
    c.m_nDays = 2;  // only long bars before the window's bars
    EXPECT_TRUE(EvaluateOn(c, bars));
    // An unknown kind fails here, unlike in the trend and price cross conditions, where it passes.
    c.m_nKind = 9;
    EXPECT_FALSE(EvaluateOn(c, bars));
}

TEST(ConditionTest, CalculatorConditionsWithoutEnoughBarsAreFalse)
{
    const auto bars = MakeBars({5, 6, 7});
    std::vector<std::unique_ptr<CXGCondition>> conds;
    conds.push_back(std::make_unique<CSarCond>());
    conds.push_back(std::make_unique<CTwrCond>());
    conds.push_back(std::make_unique<CPellanSoarCond>());
    conds.push_back(std::make_unique<CPellanSetCond>());
    for (auto& c : conds) {
        c->m_nDays = 1;
        c->m_nKind = 1;
        // Passes only the first two of the three bars. The temporary vector lives until the end of
        // this statement, long enough for the evaluation; the type number tells which class
        // failed.
        EXPECT_FALSE(EvaluateOn(*c, {bars.begin(), bars.begin() + 2})) << c->m_nType;
    }
    CPellanLineCond p;
    p.m_nKind = 2;
    // Called without EvaluateOn, so the condition has to notice that there is nothing to read.
    EXPECT_FALSE(p.Evaluate());  // no bars bound
}

TEST(ConditionTest, Describe)
{
    // Holds a unique_ptr and so can only be moved, which is why the list below grows by push_back
    // and not from an initialiser list.
    struct Text
    {
        std::unique_ptr<CXGCondition> cond;
        const char* expected;
    };
    // Takes the condition over and hands it back, so that it can wrap a factory call inside a
    // push_back.
    auto withDate = [](std::unique_ptr<CXGCondition> c, int date) {
        c->m_nBaseDate = date;
        return c;
    };
    // Does the same for the classes that have no factory above, setting kind and days.
    auto calc = [](std::unique_ptr<CXGCondition> c, short kind, short days) {
        c->m_nKind = kind;
        c->m_nDays = days;
        return c;
    };
    std::vector<Text> texts;
    texts.push_back({Cross(1, 3, "K", "D", "KDJ"), "KDJ 3日内金叉"});
    texts.push_back({withDate(Cross(2, 3, "K", "D", "KDJ"), 20240105), "KDJ 3日内死叉 20240105"});
    // A negative base date picks the same bar as its positive value but is left out of the text.
    texts.push_back({withDate(Cross(2, 3, "K", "D", "KDJ"), -20240105), "KDJ 3日内死叉"});
    // Trend, price cross and level conditions have no text of their own and give an empty string.
    texts.push_back({Trend(1, 3), ""});
    texts.push_back({PriceCross(1, 3), ""});
    texts.push_back({Level(1, 3, 0), ""});
    texts.push_back({Turn(1, 2), "T 2日内由绿转红"});
    texts.push_back({Turn(2, 2), "T 2日内由红转绿"});
    texts.push_back({LineRange("1", "2"), "T.P 大于1 小于2"});
    texts.push_back({LineRange("1", "2", 20240105), "T.P 大于1 小于2 20240105"});
    // An empty bound still prints its word, with nothing after it.
    texts.push_back({Field("收盘价", "1", ""), "收盘价 大于1 小于"});
    texts.push_back({withDate(Field("收盘价", "1", "2"), 20240105), "收盘价 大于1 小于2 20240105"});
    const char* sar[] = {"SAR 4日内由空转多", "SAR 4日内由多转空", "SAR 4日内适宜做多", "SAR 4日内适宜做空"};
    const char* twr[] = {"TWR 4日内由黑翻红", "TWR 4日内由红翻黑", "TWR 4日内持续红线", "TWR 4日内持续黑线"};
    // Kinds count from 1 here and the text arrays from 0, hence k - 1.
    for (short k = 1; k <= 4; ++k) {
        texts.push_back({calc(std::make_unique<CSarCond>(), k, 4), sar[k - 1]});
        texts.push_back({calc(std::make_unique<CTwrCond>(), k, 4), twr[k - 1]});
    }
    const char* pellan[] = {"Pellan线 4日内买入信号", "Pellan线 4日内卖出信号", "Pellan线 当日为红",
                            "Pellan线 当日为绿",      "Pellan线 4日内持续红线", "Pellan线 4日内持续绿线"};
    // Pellan line kinds start at 0, so k is the index itself. Kinds 2 and 3 speak of the day alone
    // and leave out the 4 days.
    for (short k = 0; k <= 5; ++k) texts.push_back({calc(std::make_unique<CPellanLineCond>(), k, 4), pellan[k]});
    // Kind, days and date are all set, to show that these two classes give a fixed text whatever
    // they hold.
    texts.push_back({withDate(calc(std::make_unique<CPellanSoarCond>(), 2, 1), 20240105), "Pellan凌空选股"});
    texts.push_back({withDate(calc(std::make_unique<CPellanSetCond>(), 2, 1), 20240105), "Pellan指标集选股"});
    // No bars are bound to these conditions, so Describe has to work from the parameters alone.
    // The expected text goes through CString and U8 as well, so both sides are compared in the
    // same encoding.
    for (const Text& t : texts) EXPECT_EQ(U8(t.cond->Describe()), U8(CString(t.expected)));
}
