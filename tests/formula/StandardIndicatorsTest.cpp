// Common indicators written in the formula language, run over long random
// walks and compared with the same indicators computed here plainly from
// their definitions (by the language's rules for first bars and seeding):
// each operand a float array, as the language keeps them, and everything
// within a function computed in double, window sums afresh for every bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "FormulaTestSupport.h"

using namespace formulatest;

namespace {

// A series with the first bar where it has a value.
struct Ser
{
    std::vector<double> v;
    int first = 0;
};

// An operand as the language keeps it: a float per bar.
Ser AsOperand(Ser s)
{
    for (double& x : s.v)
        x = static_cast<float>(x);
    return s;
}

class Reference
{
public:
    explicit Reference(const std::vector<FormulaBar>& bars) : m_bars(bars), n(static_cast<int>(bars.size())) {}

    Ser Field(float FormulaBar::*f) const
    {
        Ser s{std::vector<double>(n), 0};
        for (int i = 0; i < n; i++)
            s.v[i] = m_bars[i].*f;
        return s;
    }
    Ser Close() const { return Field(&FormulaBar::close); }
    Ser High() const { return Field(&FormulaBar::high); }
    Ser Low() const { return Field(&FormulaBar::low); }
    Ser Vol() const { return Field(&FormulaBar::volume); }

    Ser Const(double c) const { return {std::vector<double>(n, static_cast<float>(c)), 0}; }
    Ser Map2(const Ser& a, const Ser& b, const std::function<double(double, double)>& op) const
    {
        Ser s{std::vector<double>(n), std::max(a.first, b.first)};
        for (int i = s.first; i < n; i++)
            s.v[i] = op(a.v[i], b.v[i]);
        return AsOperand(s);
    }
    Ser Add(const Ser& a, const Ser& b) const { return Map2(a, b, std::plus<double>()); }
    Ser Sub(const Ser& a, const Ser& b) const { return Map2(a, b, std::minus<double>()); }
    Ser Mul(const Ser& a, const Ser& b) const { return Map2(a, b, std::multiplies<double>()); }
    Ser Div(const Ser& a, const Ser& b) const
    {
        Ser s{std::vector<double>(n), std::max(a.first, b.first)};
        for (int i = s.first; i < n; i++)
            s.v[i] = std::fabs(b.v[i]) <= 1e-6 ? (i == s.first ? 0 : s.v[i - 1]) : static_cast<float>(a.v[i] / b.v[i]);
        return s;
    }
    Ser Scale(const Ser& a, double k) const { return Mul(a, Const(k)); }

    Ser Window(const Ser& x, int N, const std::function<double(const double*, int)>& f) const
    {
        Ser s{std::vector<double>(n), x.first + N - 1};
        for (int i = s.first; i < n; i++)
            s.v[i] = f(&x.v[i - N + 1], N);
        return AsOperand(s);
    }
    Ser Ma(const Ser& x, int N) const
    {
        return Window(x, N, [](const double* p, int k) {
            double s = 0;
            for (int j = 0; j < k; j++)
                s += p[j];
            return s / k;
        });
    }
    Ser Hhv(const Ser& x, int N) const
    {
        return Window(x, N, [](const double* p, int k) { return *std::max_element(p, p + k); });
    }
    Ser Llv(const Ser& x, int N) const
    {
        return Window(x, N, [](const double* p, int k) { return *std::min_element(p, p + k); });
    }
    Ser Std(const Ser& x, int N) const
    {
        return Window(x, N, [](const double* p, int k) {
            double m = 0;
            for (int j = 0; j < k; j++)
                m += p[j] / k;
            double q = 0;
            for (int j = 0; j < k; j++)
                q += (p[j] - m) * (p[j] - m);
            return std::sqrt(q / (k - 1));
        });
    }
    Ser AveDev(const Ser& x, int N) const
    {
        return Window(x, N, [](const double* p, int k) {
            double m = 0;
            for (int j = 0; j < k; j++)
                m += p[j] / k;
            double d = 0;
            for (int j = 0; j < k; j++)
                d += std::fabs(p[j] - m);
            return d / k;
        });
    }
    Ser Ref(const Ser& x, int N) const
    {
        Ser s{std::vector<double>(n), x.first + N};
        for (int i = s.first; i < n; i++)
            s.v[i] = x.v[i - N];
        return s;
    }
    Ser Ema(const Ser& x, int N) const
    {
        Ser s{std::vector<double>(n), x.first};
        s.v[x.first] = x.v[x.first];
        for (int i = x.first + 1; i < n; i++)
            s.v[i] = ((N - 1) * s.v[i - 1] + 2 * x.v[i]) / (N + 1);
        return AsOperand(s);
    }
    // The first value averages the window ending at X's first bar, bars
    // before X's first bar counting as 0.
    Ser Sma(const Ser& x, int N, double M) const
    {
        Ser s{std::vector<double>(n), x.first};
        int f = x.first;
        int count = f - std::max(0, f - N + 1) + 1;
        s.v[f] = static_cast<float>(x.v[f] / count);
        for (int i = f + 1; i < n; i++)
            s.v[i] = ((N - M) * s.v[i - 1] + M * x.v[i]) / N;
        return AsOperand(s);
    }
    Ser Max0(const Ser& x) const
    {
        Ser s = x;
        for (int i = s.first; i < n; i++)
            s.v[i] = std::max(s.v[i], 0.0);
        return s;
    }
    Ser Abs(const Ser& x) const
    {
        Ser s = x;
        for (int i = s.first; i < n; i++)
            s.v[i] = std::fabs(s.v[i]);
        return s;
    }

private:
    const std::vector<FormulaBar>& m_bars;

public:
    const int n;
};

struct Indicator
{
    const char* name;
    std::vector<std::pair<const char*, short>> params;
    std::vector<std::pair<const char*, const char*>> lines;
    // Line name -> the series computed here.
    std::function<std::map<std::string, Ser>(const Reference&)> expect;
};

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
    v.push_back({"MACD",
                 {{"SHORT", 12}, {"LONG", 26}, {"MID", 9}},
                 {{"DIFF", "EMA(CLOSE,SHORT)-EMA(CLOSE,LONG)"}, {"DEA", "EMA(DIFF,MID)"}, {"MACD", "2*(DIFF-DEA)"}},
                 [](const Reference& r) {
                     Ser diff = r.Sub(r.Ema(r.Close(), 12), r.Ema(r.Close(), 26));
                     Ser dea = r.Ema(diff, 9);
                     return std::map<std::string, Ser>{
                         {"DIFF", diff}, {"DEA", dea}, {"MACD", r.Scale(r.Sub(diff, dea), 2)}};
                 }});
    v.push_back({"KDJ",
                 {{"N", 9}, {"P1", 3}, {"P2", 3}, {"M", 1}},
                 {{"RSV", "(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100"},
                  {"K", "SMA(RSV,P1,M)"},
                  {"D", "SMA(K,P2,M)"},
                  {"J", "3*K-2*D"}},
                 [](const Reference& r) {
                     Ser llv = r.Llv(r.Low(), 9);
                     Ser rsv = r.Scale(r.Div(r.Sub(r.Close(), llv), r.Sub(r.Hhv(r.High(), 9), llv)), 100);
                     Ser k = r.Sma(rsv, 3, 1), d = r.Sma(k, 3, 1);
                     return std::map<std::string, Ser>{
                         {"RSV", rsv}, {"K", k}, {"D", d}, {"J", r.Sub(r.Scale(k, 3), r.Scale(d, 2))}};
                 }});
    v.push_back({"RSI",
                 {{"N1", 6}, {"N2", 12}, {"N3", 24}, {"M", 1}},
                 {{"LC", "REF(CLOSE,1)"},
                  {"RSI1", "SMA(MAX(CLOSE-LC,0),N1)/SMA(ABS(CLOSE-LC),N1)*100"},
                  {"RSI2", "SMA(MAX(CLOSE-LC,0),N2)/SMA(ABS(CLOSE-LC),N2)*100"},
                  {"RSI3", "SMA(MAX(CLOSE-LC,0),N3)/SMA(ABS(CLOSE-LC),N3)*100"}},
                 [](const Reference& r) {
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
    v.push_back({"VOL",
                 {{"M1", 5}, {"M2", 10}},
                 {{"VOLUME", "VOL"}, {"MAVOL1", "MA(VOLUME,M1)"}, {"MAVOL2", "MA(VOLUME,M2)"}},
                 [](const Reference& r) {
                     return std::map<std::string, Ser>{
                         {"VOLUME", r.Vol()}, {"MAVOL1", r.Ma(r.Vol(), 5)}, {"MAVOL2", r.Ma(r.Vol(), 10)}};
                 }});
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
                     Ser up = r.Map2(r.Close(), r.Ref(r.Close(), 1), [](double a, double b) { return a > b ? 1.0 : 0.0; });
                     Ser cnt = r.Window(up, 12, [](const double* p, int k) {
                         double s = 0;
                         for (int j = 0; j < k; j++)
                             s += p[j];
                         return s;
                     });
                     return std::map<std::string, Ser>{{"PSY", r.Scale(r.Div(cnt, r.Const(12)), 100)}};
                 }});
    v.push_back({"CCI",
                 {{"N", 14}},
                 {{"TYP", "(HIGH+LOW+CLOSE)/3"}, {"CCI", "(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N))"}},
                 [](const Reference& r) {
                     Ser typ = r.Div(r.Add(r.Add(r.High(), r.Low()), r.Close()), r.Const(3));
                     return std::map<std::string, Ser>{
                         {"TYP", typ},
                         {"CCI", r.Div(r.Sub(typ, r.Ma(typ, 14)), r.Scale(r.AveDev(typ, 14), 0.015))}};
                 }});
    v.push_back({"OBV",
                 {},
                 {{"OBV", "SUM(IF(CLOSE>REF(CLOSE,1),VOL,IF(CLOSE<REF(CLOSE,1),-VOL,0)),0)"}},
                 [](const Reference& r) {
                     Ser obv{std::vector<double>(r.n), 1};
                     double s = 0;
                     for (int i = 1; i < r.n; i++) {
                         double c = r.Close().v[i], p = r.Close().v[i - 1];
                         s += c > p ? r.Vol().v[i] : (c < p ? -r.Vol().v[i] : 0);
                         obv.v[i] = s;
                     }
                     return std::map<std::string, Ser>{{"OBV", AsOperand(obv)}};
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

class StandardIndicators : public ::testing::TestWithParam<FormulaEvalMode>
{
};

// Within float rounding: relative 1e-6, against the larger of the value and
// the line's mean magnitude (a line that crosses zero, such as DIFF, is
// measured on its own scale there).
TEST_P(StandardIndicators, MatchThePlainDefinitions)
{
    constexpr int kBars = 2500;
    for (unsigned seed : {11u, 12u, 13u, 14u}) {
        SCOPED_TRACE(seed);
        const auto bars = RandomBars(kBars, seed);
        Reference ref(bars);
        for (const Indicator& ind : Indicators()) {
            SCOPED_TRACE(ind.name);
            auto def = MakeDef(ind.name, ind.params, ind.lines);
            def->m_evalMode = GetParam();
            Bind(*def, bars);
            def->SetBarCount(kBars);
            ASSERT_TRUE(def->RunIndicator(0, kBars - 1));
            for (const auto& [line, expect] : ind.expect(ref)) {
                SCOPED_TRACE(line);
                const CIndicatorLine* l = def->FindLine(line.c_str());
                ASSERT_NE(l, nullptr);
                ASSERT_EQ(l->m_bValid, 1);
                EXPECT_EQ(l->m_bSeries, 1);
                EXPECT_EQ(l->m_nLineFirst, expect.first);
                EXPECT_EQ(l->m_nLineEnd, kBars);
                double scale = 0;
                for (int i = expect.first; i < kBars; i++)
                    scale += std::fabs(expect.v[i]) / (kBars - expect.first);
                for (int i = expect.first; i < kBars; i++) {
                    double a = l->m_pValues[i], b = expect.v[i];
                    ASSERT_LE(std::fabs(a - b), 1e-6 * std::max(std::fabs(b), scale))
                        << "bar " << i << ": " << a << " vs " << b;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothEvaluators, StandardIndicators, ::testing::ValuesIn(kBothModes),
                         [](const auto& info) { return std::string(ModeName(info.param)); });

}  // namespace
