// Running indicators over bound bars: result ranges that widen, the KDJ
// rewrite, line breaks, lines that read lines above and below, other
// indicators' lines and references that lead back to themselves.
#include <gtest/gtest.h>

#include "FormulaTestSupport.h"
#include "formula/IndicatorValue.h"

using namespace formulatest;

namespace {

class RunTest : public ::testing::TestWithParam<FormulaEvalMode>
{
protected:
    std::unique_ptr<CIndicatorDef> Def(const char* name, const std::vector<std::pair<const char*, short>>& params,
                                       const std::vector<std::pair<const char*, const char*>>& lines)
    {
        auto def = MakeDef(name, params, lines);
        def->m_evalMode = GetParam();
        return def;
    }
    std::vector<float> Closes(int n)
    {
        std::vector<float> c(n);
        for (int i = 0; i < n; i++)
            c[i] = 10.0f + (i * 7 % 5);
        return c;
    }
};

TEST_P(RunTest, ConstantLineFillsTheRangeAndTheEndBar)
{
    auto bars = MakeBars(Closes(100));
    auto def = Def("T", {}, {{"L", "50"}, {"C", "CLOSE"}});
    Bind(*def, bars);
    def->SetBarCount(101);  // a chart gives its lines room past the last bar
    ASSERT_TRUE(def->RunIndicator(0, 100));
    const CIndicatorLine& l = *def->m_lines[0];
    EXPECT_EQ(l.m_bValid, 1);
    EXPECT_EQ(l.m_bSeries, 0);
    EXPECT_EQ(l.m_nLineFirst, 0);
    EXPECT_EQ(l.m_nLineEnd, 101);
    for (int i = 0; i <= 100; i++)
        ASSERT_EQ(l.m_pValues[i], 50) << i;
    const CIndicatorLine& c = *def->m_lines[1];
    EXPECT_EQ(c.m_bSeries, 1);
    EXPECT_EQ(c.m_nLineEnd, 100);  // data stops at the last bar
}

TEST_P(RunTest, KdjLosesTheWeightArgumentOfSma)
{
    auto bars = MakeBars(Closes(30));
    const char* text = "SMA(CLOSE,3,M)";
    auto kdj = Def("KDJ", {{"M", 1}, {"M1", 3}}, {{"K", text}, {"D", "SMA(K,M1,M)+MAX(K,MA(K,2))"}});
    auto other = Def("KDJ2", {{"M", 1}}, {{"K", text}});
    for (CIndicatorDef* d : {kdj.get(), other.get()}) {
        Bind(*d, bars);
        d->SetBarCount(30);
        ASSERT_TRUE(d->RunIndicator(0, 29));
    }
    EXPECT_EQ(kdj->m_lines[0]->m_bValid, 1);
    EXPECT_EQ(kdj->m_lines[0]->m_strExpr, CString("SMA(CLOSE,3)"));
    // Only the argument M goes: parameters and names that start with M stay.
    EXPECT_EQ(kdj->m_lines[1]->m_bValid, 1);
    EXPECT_EQ(kdj->m_lines[1]->m_strExpr, CString("SMA(K,M1)+MAX(K,MA(K,2))"));
    EXPECT_EQ(other->m_lines[0]->m_bValid, 0);
    EXPECT_EQ(other->m_lines[0]->m_strExpr, CString(text));

    // The rewritten KDJ line gives SMA with the weight of parameter M.
    float k = bars[0].close;
    for (int i = 1; i < 30; i++)
        k = (2 * k + bars[i].close) / 3;
    EXPECT_TRUE(Near(kdj->m_lines[0]->m_pValues[29], k, 1e-5));
}

TEST_P(RunTest, LineBreaksInATextAreIgnored)
{
    auto bars = MakeBars(Closes(20));
    auto def = Def("T", {}, {{"A", "MA(CLOSE,\r\n5)"}, {"B", "MA(CLOSE,5)"}});
    Bind(*def, bars);
    def->SetBarCount(20);
    ASSERT_TRUE(def->RunIndicator(0, 19));
    ASSERT_EQ(def->m_lines[0]->m_bValid, 1);
    for (int i = 4; i < 20; i++)
        EXPECT_EQ(def->m_lines[0]->m_pValues[i], def->m_lines[1]->m_pValues[i]);
}

TEST_P(RunTest, ALaterRunKeepsEarlierValuesAndWidens)
{
    auto bars = MakeBars(Closes(60));
    auto def = Def("T", {}, {{"C", "CLOSE"}, {"M", "MA(CLOSE,5)"}});
    Bind(*def, bars);
    def->m_nBarCount = def->m_nEnd = 50;
    def->SetBarCount(110);
    ASSERT_TRUE(def->RunIndicator(0, 50));
    EXPECT_EQ(def->m_lines[0]->m_nLineEnd, 50);
    def->m_nBarCount = def->m_nEnd = 60;  // ten new bars arrive
    ASSERT_TRUE(def->RunIndicator(50, 60));
    const CIndicatorLine& c = *def->m_lines[0];
    EXPECT_EQ(c.m_nLineFirst, 0);
    EXPECT_EQ(c.m_nLineEnd, 60);
    EXPECT_EQ(c.m_pValues[10], bars[10].close);
    EXPECT_EQ(c.m_pValues[55], bars[55].close);
    const CIndicatorLine& m = *def->m_lines[1];
    EXPECT_EQ(m.m_nLineFirst, 4);
    EXPECT_EQ(m.m_nLineEnd, 60);
    float mean = 0;
    for (int i = 55; i < 60; i++)
        mean += bars[i].close / 5;
    EXPECT_TRUE(Near(m.m_pValues[59], mean));
}

// A line sees this run's results of the lines above it and the previous
// run's results of itself and the lines below it.
TEST_P(RunTest, LinesReadLinesAboveAndBelow)
{
    auto bars = MakeBars(Closes(10));
    auto def = Def("T", {}, {{"A", "B+1"}, {"B", "CLOSE"}, {"C", "A+B"}});
    Bind(*def, bars);
    def->SetBarCount(10);
    ASSERT_TRUE(def->RunIndicator(0, 9));
    EXPECT_EQ(def->m_lines[0]->m_bValid, 0);  // B has no results yet
    EXPECT_EQ(def->m_lines[1]->m_bValid, 1);
    EXPECT_EQ(def->m_lines[2]->m_bValid, 0);
    ASSERT_TRUE(def->RunIndicator(0, 9));
    ASSERT_EQ(def->m_lines[0]->m_bValid, 1);
    ASSERT_EQ(def->m_lines[2]->m_bValid, 1);
    EXPECT_EQ(def->m_lines[2]->m_pValues[3], 2 * bars[3].close + 1);

    // A line reading itself gets its previous results.
    def->m_lines[1]->m_strExpr = "B*2";
    ASSERT_TRUE(def->RunIndicator(0, 9));
    EXPECT_EQ(def->m_lines[1]->m_pValues[3], 2 * bars[3].close);
    ASSERT_TRUE(def->RunIndicator(0, 9));
    EXPECT_EQ(def->m_lines[1]->m_pValues[3], 4 * bars[3].close);
    // A failed run leaves the values but not the valid flag.
    def->m_lines[1]->m_strExpr = "XYZ";
    ASSERT_TRUE(def->RunIndicator(0, 9));
    EXPECT_EQ(def->m_lines[1]->m_bValid, 0);
    EXPECT_EQ(def->m_lines[1]->m_pValues[3], 4 * bars[3].close);
}

TEST_P(RunTest, OtherIndicatorsLinesByName)
{
    TestHost host;
    host.formulas.AddFormula(MakeDef("MACD", {{"S", 3}, {"L", 6}},
                                     {{"DIFF", "EMA(CLOSE,S)-EMA(CLOSE,L)"}, {"DEA", "EMA(DIFF,3)"}})
                                 .release());
    host.formulas.AddFormula(MakeDef("WRAP", {}, {{"X", "MACD#DEA*2"}}).release());
    host.formulas.AddFormula(MakeDef("NUM", {}, {{"N", "4"}}).release());
    auto bars = MakeBars(Closes(40));
    auto def = Def("T", {}, {{"D", "MACD#DIFF"}, {"W", "WRAP#X"}, {"BAD", "MACD#NONE"}, {"NONE", "NOPE#X"},
                             {"M", "MA(CLOSE,NUM#N)"}, {"S", "MA(CLOSE,MACD#DIFF)"}});
    Bind(*def, bars);
    def->SetBarCount(40);
    ASSERT_TRUE(def->RunIndicator(0, 39));

    CIndicatorDef macd;
    macd.CopyFrom(*host.formulas.FindFormula("MACD"));
    Bind(macd, bars);
    macd.SetBarCount(40);
    ASSERT_TRUE(macd.RunIndicator(0, 39));

    ASSERT_EQ(def->m_lines[0]->m_bValid, 1);
    ASSERT_EQ(def->m_lines[1]->m_bValid, 1);
    for (int i = 0; i < 40; i++) {
        EXPECT_EQ(def->m_lines[0]->m_pValues[i], macd.m_lines[0]->m_pValues[i]);
        EXPECT_EQ(def->m_lines[1]->m_pValues[i], 2 * macd.m_lines[1]->m_pValues[i]);
    }
    EXPECT_EQ(def->m_lines[2]->m_bValid, 0);
    EXPECT_EQ(def->m_lines[3]->m_bValid, 0);
    ASSERT_EQ(def->m_lines[4]->m_bValid, 1);  // a single-valued line serves as N
    EXPECT_EQ(def->m_lines[4]->m_nLineFirst, 3);
    EXPECT_EQ(def->m_lines[5]->m_bValid, 0);  // a series cannot
}

// References that lead back to an indicator under evaluation fail as an
// unknown name instead of evaluating without end.
TEST_P(RunTest, ReferenceCyclesFailWithoutEndlessRecursion)
{
    TestHost host;
    host.formulas.AddFormula(MakeDef("SELF", {}, {{"L", "SELF#L+1"}}).release());
    host.formulas.AddFormula(MakeDef("A", {}, {{"L", "CLOSE+B#L"}}).release());
    host.formulas.AddFormula(MakeDef("B", {}, {{"L", "A#L"}}).release());
    host.formulas.AddFormula(MakeDef("C", {}, {{"L", "CLOSE"}, {"M", "C#L"}}).release());
    // A chain longer than the nesting limit: N0 -> N1 -> ... -> N99.
    for (int i = 0; i < 100; i++) {
        CString name, ref;
        name.Format("N%d", i);
        ref.Format("N%d#L+1", i + 1);
        host.formulas.AddFormula(MakeDef(name, {}, {{"L", i == 99 ? "1" : ref.GetString()}}).release());
    }
    auto bars = MakeBars(Closes(10));
    for (const char* name : {"SELF", "A", "B", "C", "N0", "N40"}) {
        CIndicatorDef def;
        def.CopyFrom(*host.formulas.FindFormula(name));
        def.m_evalMode = GetParam();
        Bind(def, bars);
        def.SetBarCount(10);
        ASSERT_TRUE(def.RunIndicator(0, 9)) << name;
        EXPECT_EQ(def.FindLine("L")->m_bValid, std::string(name) == "C" || std::string(name) == "N40" ? 1 : 0)
            << name;
        if (std::string(name) == "N40") {
            EXPECT_EQ(def.FindLine("L")->m_pValues[0], 60);
        }
    }
    // C's own line M refers to C, which is under evaluation.
    CIndicatorDef c;
    c.CopyFrom(*host.formulas.FindFormula("C"));
    Bind(c, bars);
    c.SetBarCount(10);
    c.RunIndicator(0, 9);
    EXPECT_EQ(c.FindLine("M")->m_bValid, 0);
}

TEST_P(RunTest, NothingRunsWithoutBarsAndLinesWithoutArraysKeepTheirState)
{
    auto def = Def("T", {}, {{"A", "CLOSE"}});
    EXPECT_FALSE(def->RunIndicator(0, 9));
    auto bars = MakeBars(Closes(10));
    Bind(*def, bars);
    EXPECT_TRUE(def->RunIndicator(0, 9));  // no value arrays: nothing happens
    EXPECT_EQ(def->m_lines[0]->m_bValid, 0);
    EXPECT_EQ(def->m_lines[0]->m_nLineFirst, kNoLineFirst);
    // Arrays shorter than the range take what fits.
    def->SetBarCount(5);
    EXPECT_TRUE(def->RunIndicator(0, 9));
    EXPECT_EQ(def->m_lines[0]->m_bValid, 1);
    EXPECT_EQ(def->m_lines[0]->m_nLineEnd, 5);
}

TEST_P(RunTest, LongTextsAreNotValid)
{
    auto bars = MakeBars(Closes(10));
    std::string text = "CLOSE" + std::string(260, ' ');
    auto def = Def("T", {}, {{"A", text.c_str()}});
    Bind(*def, bars);
    def->SetBarCount(10);
    ASSERT_TRUE(def->RunIndicator(0, 9));
    EXPECT_EQ(def->m_lines[0]->m_bValid, 0);
}

TEST_P(RunTest, AChangedTextIsEvaluatedAnew)
{
    auto bars = MakeBars(Closes(10));
    auto def = Def("T", {}, {{"A", "CLOSE"}});
    Bind(*def, bars);
    def->SetBarCount(10);
    ASSERT_TRUE(def->RunIndicator(0, 9));
    EXPECT_EQ(def->m_lines[0]->m_pValues[2], bars[2].close);
    def->m_lines[0]->m_strExpr = "OPEN";
    ASSERT_TRUE(def->RunIndicator(0, 9));
    EXPECT_EQ(def->m_lines[0]->m_pValues[2], bars[2].open);
    // A copy shares the parsed form and evaluates alike.
    CIndicatorDef copy;
    copy.CopyFrom(*def);
    Bind(copy, bars);
    copy.SetBarCount(10);
    ASSERT_TRUE(copy.RunIndicator(0, 9));
    EXPECT_EQ(copy.m_lines[0]->m_pValues[2], bars[2].open);
}

TEST_P(RunTest, OneLineValueForAStock)
{
    auto bars = MakeBars({10, 11, 12, 13, 14, 15});
    auto def = Def("MA", {}, {{"MA3", "MA(CLOSE,3)"}, {"BAD", "XYZ"}});
    double v = -1;
    EXPECT_TRUE(CalcIndicatorLineValue(*def, 600000, bars.data(), 6, "MA3", 0, v));
    EXPECT_EQ(v, 14);
    EXPECT_TRUE(CalcIndicatorLineValue(*def, 600000, bars.data(), 6, "MA3", -5, v));
    EXPECT_EQ(v, 14);
    EXPECT_TRUE(CalcIndicatorLineValue(*def, 600000, bars.data(), 6, "MA3", 3, v));
    EXPECT_EQ(v, 11);
    EXPECT_FALSE(CalcIndicatorLineValue(*def, 600000, bars.data(), 6, "MA3", 4, v));  // before its first bar
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(CalcIndicatorLineValue(*def, 600000, bars.data(), 6, "MA3", 6, v));
    EXPECT_FALSE(CalcIndicatorLineValue(*def, 600000, bars.data(), 6, "BAD", 0, v));
    EXPECT_FALSE(CalcIndicatorLineValue(*def, 600000, bars.data(), 6, "NONE", 0, v));
    EXPECT_FALSE(CalcIndicatorLineValue(*def, 600000, nullptr, 0, "MA3", 0, v));
    EXPECT_TRUE(def->m_lines[0]->m_pValues == nullptr);  // the source is not touched
}

INSTANTIATE_TEST_SUITE_P(BothEvaluators, RunTest, ::testing::ValuesIn(kBothModes),
                         [](const auto& info) { return std::string(ModeName(info.param)); });

}  // namespace
