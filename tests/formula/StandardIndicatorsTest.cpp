// Common indicators written in the formula language, run over a fixed bar
// series and compared with the same indicators computed here directly in
// double precision (by the language's rules for first bars and seeding).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "FormulaTestSupport.h"
#include "ReferenceIndicators.h"

using namespace formulatest;

namespace {

// Checks the formula engine against a second, hand-written calculation. A table pairs the formula
// texts and parameter defaults of well-known indicators with a function that computes the same
// lines through Reference. The parameterized test builds a definition from each entry, runs it
// over one shared bar series and compares line by line: first the validity and range, then the
// values from the first valid bar on. The two sides meet only through the line names, which key
// the expected map and must match the names in the formula list.
struct Indicator
{
    const char* name;
    std::vector<std::pair<const char*, short>> params;
    std::vector<std::pair<const char*, const char*>> lines;
    // Line name -> the series computed here.
    std::function<std::map<std::string, Ser>(const Reference&)> expect;
};

// The expect functions repeat the parameter defaults as plain numbers, so changing a default such
// as M1 = 5 means changing the matching literal too. Lines are evaluated once, in the order
// listed, and a line sees this run's results only of the lines above it; a line must therefore
// stand below the ones it reads.
std::vector<Indicator> Indicators()
{
    std::vector<Indicator> v;
    v.push_back({"MA",
                 {{"M1", 5}, {"M2", 10}, {"M3", 20}, {"M4", 60}},
                 {{"MA1", "MA(CLOSE,M1)"}, {"MA2", "MA(CLOSE,M2)"}, {"MA3", "MA(CLOSE,M3)"}, {"MA4", "MA(CLOSE,M4)"}},
                 [](const Reference& r) {
                     return std::map<std::string, Ser>{{"MA1", r.Ma(r.Close(), 5)},
                                                       {"MA2", r.Ma(r.Close(), 10)},
                                                       {"MA3", r.Ma(r.Close(), 20)},
                                                       {"MA4", r.Ma(r.Close(), 60)}};
                 }});
    // DEA reads DIFF and MACD reads both, so this entry also covers lines built on lines. With
    // DIFF 0.5 and DEA 0.3 the last line gives 2*(0.5-0.3) = 0.4.
    v.push_back({"MACD",
                 {{"SHORT", 12}, {"LONG", 26}, {"MID", 9}},
                 {{"DIFF", "EMA(CLOSE,SHORT)-EMA(CLOSE,LONG)"}, {"DEA", "EMA(DIFF,MID)"}, {"MACD", "2*(DIFF-DEA)"}},
                 [](const Reference& r) {
                     Ser diff = r.Sub(r.Ema(r.Close(), 12), r.Ema(r.Close(), 26));
                     Ser dea = r.Ema(diff, 9);
                     return std::map<std::string, Ser>{
                         {"DIFF", diff}, {"DEA", dea}, {"MACD", r.Scale(r.Sub(diff, dea), 2)}};
                 }});
    // The name matters here: for an indicator called KDJ the engine drops the argument M from
    // SMA(RSV,P1,M), and the two-argument SMA takes its weight from the parameter M. Under another
    // name the three-argument text would leave K and D invalid.
    v.push_back({"KDJ",
                 {{"N", 9}, {"P1", 3}, {"P2", 3}, {"M", 1}},
                 {{"RSV", "(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100"},
                  {"K", "SMA(RSV,P1,M)"},
                  {"D", "SMA(K,P2,M)"},
                  {"J", "3*K-2*D"}},
                 [](const Reference& r) {
                     Ser llv = r.Llv(r.Low(), 9);
                     // Position of the close within the 9-bar range, in percent: low 10, high 20
                     // and close 18 give (18-10)/(20-10)*100 = 80.
                     Ser rsv = r.Scale(r.Div(r.Sub(r.Close(), llv), r.Sub(r.Hhv(r.High(), 9), llv)), 100);
                     Ser k = r.Sma(rsv, 3, 1), d = r.Sma(k, 3, 1);
                     return std::map<std::string, Ser>{
                         {"RSV", rsv}, {"K", k}, {"D", d}, {"J", r.Sub(r.Scale(k, 3), r.Scale(d, 2))}};
                 }});
    // M appears in none of the texts, yet it is needed: the two-argument SMA reads its weight from
    // it. The weight 1 is the last argument of r.Sma below.
    v.push_back({"RSI",
                 {{"N1", 6}, {"N2", 12}, {"N3", 24}, {"M", 1}},
                 {{"LC", "REF(CLOSE,1)"},
                  {"RSI1", "SMA(MAX(CLOSE-LC,0),N1)/SMA(ABS(CLOSE-LC),N1)*100"},
                  {"RSI2", "SMA(MAX(CLOSE-LC,0),N2)/SMA(ABS(CLOSE-LC),N2)*100"},
                  {"RSI3", "SMA(MAX(CLOSE-LC,0),N3)/SMA(ABS(CLOSE-LC),N3)*100"}},
                 [](const Reference& r) {
                     // The change from the previous close has no value at bar 0, so the averages
                     // built on it start later than the closes do.
                     Ser d = r.Sub(r.Close(), r.Ref(r.Close(), 1));
                     auto rsi = [&](int N) { return r.Scale(r.Div(r.Sma(r.Max0(d), N, 1), r.Sma(r.Abs(d), N, 1)), 100); };
                     return std::map<std::string, Ser>{
                         {"LC", r.Ref(r.Close(), 1)}, {"RSI1", rsi(6)}, {"RSI2", rsi(12)}, {"RSI3", rsi(24)}};
                 }});
    v.push_back({"BOLL",
                 {{"N", 20}, {"P", 2}},
                 {{"BOLL", "MA(CLOSE,N)"}, {"UB", "BOLL+P*STD(CLOSE,N)"}, {"LB", "BOLL-P*STD(CLOSE,N)"}},
                 [](const Reference& r) {
                     Ser mid = r.Ma(r.Close(), 20), sd = r.Std(r.Close(), 20);
                     return std::map<std::string, Ser>{
                         {"BOLL", mid}, {"UB", r.Add(mid, r.Scale(sd, 2))}, {"LB", r.Sub(mid, r.Scale(sd, 2))}};
                 }});
    // The text VOL means the bars' volume even though the indicator has the same name; the
    // averages then read it through the line VOLUME.
    v.push_back({"VOL",
                 {{"M1", 5}, {"M2", 10}},
                 {{"VOLUME", "VOL"}, {"MAVOL1", "MA(VOLUME,M1)"}, {"MAVOL2", "MA(VOLUME,M2)"}},
                 [](const Reference& r) {
                     return std::map<std::string, Ser>{
                         {"VOLUME", r.Vol()}, {"MAVOL1", r.Ma(r.Vol(), 5)}, {"MAVOL2", r.Ma(r.Vol(), 10)}};
                 }});
    // Measured down from the high, opposite to RSV in KDJ: high 20, low 10 and close 18 give
    // 100*(20-18)/(20-10) = 20.
    v.push_back({"WR",
                 {{"N", 10}},
                 {{"WR", "100*(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N))"}},
                 [](const Reference& r) {
                     Ser hh = r.Hhv(r.High(), 10);
                     return std::map<std::string, Ser>{
                         {"WR", r.Div(r.Scale(r.Sub(hh, r.Close()), 100), r.Sub(hh, r.Llv(r.Low(), 10)))}};
                 }});
    v.push_back({"BIAS",
                 {{"L1", 6}},
                 {{"BIAS1", "(CLOSE-MA(CLOSE,L1))/MA(CLOSE,L1)*100"}},
                 [](const Reference& r) {
                     Ser ma = r.Ma(r.Close(), 6);
                     return std::map<std::string, Ser>{{"BIAS1", r.Scale(r.Div(r.Sub(r.Close(), ma), ma), 100)}};
                 }});
    v.push_back({"PSY",
                 {{"N", 12}},
                 {{"PSY", "COUNT(CLOSE>REF(CLOSE,1),N)/N*100"}},
                 [](const Reference& r) {
                     // A rise counts as 1, while an unchanged or lower close counts as 0, like the
                     // strict > in the formula.
                     Ser up = r.Map2(r.Close(), r.Ref(r.Close(), 1), [](double a, double b) { return a > b ? 1.0 : 0.0; });
                     Ser cnt = r.Window(up, 12, [](const double* p, int k) {
                         double s = 0;
                         for (int j = 0; j < k; j++)
                             s += p[j];
                         return s;
                     });
                     // Dividing by N and multiplying by 100 are folded into one factor: 6 rises in
                     // 12 bars give 6*100/12 = 50.
                     return std::map<std::string, Ser>{{"PSY", r.Scale(cnt, 100.0 / 12)}};
                 }});
    v.push_back({"CCI",
                 {{"N", 14}},
                 {{"TYP", "(HIGH+LOW+CLOSE)/3"}, {"CCI", "(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N))"}},
                 [](const Reference& r) {
                     Ser typ = r.Scale(r.Add(r.Add(r.High(), r.Low()), r.Close()), 1.0 / 3);
                     return std::map<std::string, Ser>{
                         {"TYP", typ},
                         {"CCI", r.Div(r.Sub(typ, r.Ma(typ, 14)), r.Scale(r.AveDev(typ, 14), 0.015))}};
                 }});
    v.push_back({"OBV",
                 {},
                 {{"OBV", "SUM(IF(CLOSE>REF(CLOSE,1),VOL,IF(CLOSE<REF(CLOSE,1),-VOL,0)),0)"}},
                 [](const Reference& r) {
                     // The series starts at bar 1 because bar 0 has no previous close to compare
                     // with. Its element 0 stays 0 and is not compared.
                     Ser obv{std::vector<double>(r.n), 1};
                     double s = 0;
                     for (int i = 1; i < r.n; i++) {
                         double c = r.Close().v[i], p = r.Close().v[i - 1];
                         // An unchanged close adds nothing. Closes 10, 11, 11, 10 with volumes 5,
                         // 6, 7, 8 give totals of 6, 6 and -2 from bar 1 on.
                         s += c > p ? r.Vol().v[i] : (c < p ? -r.Vol().v[i] : 0);
                         obv.v[i] = s;
                     }
                     return std::map<std::string, Ser>{{"OBV", obv}};
                 }});
    v.push_back({"MTM",
                 {{"N", 12}},
                 {{"MTM", "CLOSE-REF(CLOSE,N)"}, {"ROC", "100*(CLOSE-REF(CLOSE,N))/REF(CLOSE,N)"}},
                 [](const Reference& r) {
                     Ser mtm = r.Sub(r.Close(), r.Ref(r.Close(), 12));
                     return std::map<std::string, Ser>{
                         {"MTM", mtm}, {"ROC", r.Div(r.Scale(mtm, 100), r.Ref(r.Close(), 12))}};
                 }});
    v.push_back({"DMA",
                 {{"N1", 10}, {"N2", 50}, {"M", 10}},
                 {{"DDD", "MA(CLOSE,N1)-MA(CLOSE,N2)"}, {"AMA", "MA(DDD,M)"}},
                 [](const Reference& r) {
                     Ser ddd = r.Sub(r.Ma(r.Close(), 10), r.Ma(r.Close(), 50));
                     return std::map<std::string, Ser>{{"DDD", ddd}, {"AMA", r.Ma(ddd, 10)}};
                 }});
    // TRIX is the percentage change of a triple-smoothed series between neighbouring bars.
    // Subtracting nearly equal numbers and multiplying by 100 magnifies rounding differences
    // between the two sides.
    v.push_back({"TRIX",
                 {{"N", 12}, {"M", 9}},
                 {{"TR", "EMA(EMA(EMA(CLOSE,N),N),N)"},
                  {"TRIX", "(TR-REF(TR,1))/REF(TR,1)*100"},
                  {"MATRIX", "MA(TRIX,M)"}},
                 [](const Reference& r) {
                     Ser tr = r.Ema(r.Ema(r.Ema(r.Close(), 12), 12), 12);
                     Ser trix = r.Scale(r.Div(r.Sub(tr, r.Ref(tr, 1)), r.Ref(tr, 1)), 100);
                     return std::map<std::string, Ser>{{"TR", tr}, {"TRIX", trix}, {"MATRIX", r.Ma(trix, 9)}};
                 }});
    v.push_back({"EXPMA",
                 {{"M1", 12}, {"M2", 50}},
                 {{"EXP1", "EMA(CLOSE,M1)"}, {"EXP2", "EMA(CLOSE,M2)"}},
                 [](const Reference& r) {
                     return std::map<std::string, Ser>{{"EXP1", r.Ema(r.Close(), 12)}, {"EXP2", r.Ema(r.Close(), 50)}};
                 }});
    return v;
}

// Adds no state of its own; it exists to carry the evaluation mode to GetParam().
class StandardIndicators : public ::testing::TestWithParam<FormulaEvalMode>
{
};

TEST_P(StandardIndicators, MatchIndependentComputations)
{
    // The count 300 recurs below in the array size, the run range and the expected line end, so
    // change them together. It must also stay well above the longest window, the 60 bars of MA4,
    // whose first value is at bar 59.
    const auto bars = RandomBars(300, 11);
    Reference ref(bars);
    for (const Indicator& ind : Indicators()) {
        SCOPED_TRACE(ind.name);
        auto def = MakeDef(ind.name, ind.params, ind.lines);
        def->m_evalMode = GetParam();
        Bind(*def, bars);
        // Allocates the value arrays, and has to come before the run: without them RunIndicator
        // still returns true but leaves the lines invalid.
        def->SetBarCount(300);
        ASSERT_TRUE(def->RunIndicator(0, 299));
        for (const auto& [line, expect] : ind.expect(ref)) {
            SCOPED_TRACE(line);
            const CIndicatorLine* l = def->FindLine(line.c_str());
            ASSERT_NE(l, nullptr);
            // Checked before the values are read, since a line that could not be evaluated clears
            // this flag while its array may still exist.
            ASSERT_EQ(l->m_bValid, 1);
            EXPECT_EQ(l->m_bSeries, 1);
            // The first valid bar must agree exactly, so a wrong warm-up length fails even where
            // the values match.
            EXPECT_EQ(l->m_nLineFirst, expect.first);
            EXPECT_EQ(l->m_nLineEnd, 300);
            for (int i = expect.first; i < 300; i++) {
                double a = l->m_pValues[i], b = expect.v[i];
                // The tolerance is 0.002 absolute up to a magnitude of 1 and relative beyond it:
                // an expected 50 allows a difference of 0.1. A NaN on either side fails too, as
                // its comparison is false. The ASSERT ends the test for this mode at the first bad
                // bar, skipping the remaining indicators.
                ASSERT_LE(std::fabs(a - b), 2e-3 * std::max(1.0, std::fabs(b))) << "bar " << i << ": " << a << " vs " << b;
            }
        }
    }
}

// Without this the TEST_P body would have no modes to run with. The names from ModeName become
// part of the test names, so they must be unique and hold only characters googletest accepts
// there.
INSTANTIATE_TEST_SUITE_P(BothEvaluators, StandardIndicators, ::testing::ValuesIn(kBothModes),
                         [](const auto& info) { return std::string(ModeName(info.param)); });

}  // namespace
