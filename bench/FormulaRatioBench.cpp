// The formula language against hand-written loops, on 5000 stocks x 2500 day
// bars, single thread. The evaluator is called as the program calls it for a
// stock's indicator value or a screening condition: copy the indicator from
// its definition, bind the stock's bars, size the lines, run. The reference
// computes the same definitions as a fixed indicator library would: the
// inputs read out of the bars into arrays, running sums for MA and STD
// (one addition per bar), EMA and SMA with their weights computed once and
// the previous value kept in double, the RSI's two averages in one loop, the
// KDJ's highest and lowest by tracking where they are, BOLL's mean and
// deviation from the same running sums. Both write every line of every stock.
//
// Prints, per indicator, the best of several rounds of each side, the ratio
// evaluator / reference, and the largest deviation between them relative to
// max(|reference|, the line's mean magnitude). Run by hand; asserts nothing.
//
//   build/bench/formula_ratio_bench [rounds [indicator]]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IndicatorTexts.h"
#include "formula/IndicatorDef.h"

namespace {

constexpr int kBars = 2500;
constexpr int kStocks = 5000;
// Distinct bar series, cycled through the stocks (5000 distinct series would
// take 700 MB and make both sides wait on memory alike).
constexpr int kSeries = 64;

std::vector<std::vector<FormulaBar>> MakeUniverse()
{
    std::vector<std::vector<FormulaBar>> u(kSeries, std::vector<FormulaBar>(kBars));
    unsigned s = 1;
    auto next = [&s]() {
        s = s * 1103515245u + 12345u;
        return ((s >> 8) & 0xFFFF) / 65535.0;
    };
    for (auto& bars : u) {
        double price = 5 + next() * 50;
        for (int i = 0; i < kBars; i++) {
            FormulaBar& b = bars[i];
            b.date = 20000000 + i;
            double open = price * (1 + (next() - 0.5) * 0.02);
            double close = open * (1 + (next() - 0.5) * 0.06);
            b.open = static_cast<float>(open);
            b.close = static_cast<float>(close);
            b.high = static_cast<float>(std::max(open, close) * (1 + next() * 0.02));
            b.low = static_cast<float>(std::min(open, close) * (1 - next() * 0.02));
            b.volume = static_cast<float>(1000 + next() * 1e6);
            b.amount = static_cast<float>(b.volume * close);
            price = close;
        }
    }
    return u;
}

// As the formula file writes them.
const IndicatorText kIndicators[] = {
    {"MA", {{"M1", 5}, {"M2", 10}, {"M3", 20}, {"M4", 60}},
     {{"MA1", "MA(CLOSE,M1)"}, {"MA2", "MA(CLOSE,M2)"}, {"MA3", "MA(CLOSE,M3)"}, {"MA4", "MA(CLOSE,M4)"}}},
    {"MACD", {{"SHORT", 12}, {"LONG", 26}, {"MID", 9}},
     {{"DIFF", "EMA(CLOSE,SHORT)-EMA(CLOSE,LONG)"}, {"DEA", "EMA(DIFF,MID)"}, {"MACD", "2*(DIFF-DEA)"}}},
    {"RSI", {{"N1", 6}, {"N2", 12}, {"N3", 24}, {"M", 1}},
     {{"LC", "REF(CLOSE,1)"},
      {"RSI1", "SMA(MAX(CLOSE-LC,0),N1)/SMA(ABS(CLOSE-LC),N1)*100"},
      {"RSI2", "SMA(MAX(CLOSE-LC,0),N2)/SMA(ABS(CLOSE-LC),N2)*100"},
      {"RSI3", "SMA(MAX(CLOSE-LC,0),N3)/SMA(ABS(CLOSE-LC),N3)*100"}}},
    {"KDJ", {{"N", 9}, {"M1", 3}, {"M2", 3}, {"M", 1}},
     {{"RSV", "(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100"},
      {"K", "SMA(RSV,M1,M)"},
      {"D", "SMA(K,M2,M)"},
      {"J", "3*K-2*D"}}},
    {"BOLL", {{"N", 20}, {"P", 2}},
     {{"BOLL", "MA(CLOSE,N)"}, {"UB", "BOLL+P*STD(CLOSE,N)"}, {"LB", "BOLL-P*STD(CLOSE,N)"}}},
};

// ---- the reference loops

// Output lines of one stock with the first bar where each has a value.
struct Lines
{
    std::vector<std::vector<float>> v;
    std::vector<int> first;
    std::vector<float> close, high, low, work1, work2;
    explicit Lines(int n) : v(n, std::vector<float>(kBars)), first(n, 0), close(kBars), high(kBars), low(kBars),
                            work1(kBars), work2(kBars) {}
};

constexpr float kTiny = 1e-6f;

void Column(const FormulaBar* bars, float FormulaBar::*field, float* out)
{
    for (int i = 0; i < kBars; i++)
        out[i] = bars[i].*field;
}

void MovingMean(const float* x, int n, float* out)
{
    const double inv = 1.0 / n;
    double s = 0;
    for (int i = 0; i < n; i++)
        s += x[i];
    out[n - 1] = static_cast<float>(s * inv);
    for (int i = n; i < kBars; i++) {
        s += static_cast<double>(x[i]) - x[i - n];
        out[i] = static_cast<float>(s * inv);
    }
}

// y = a y + b x from bar `first`, starting at y0.
void Smooth(const float* x, int first, double y0, double a, double b, float* out)
{
    double y = y0;
    out[first] = static_cast<float>(y);
    for (int i = first + 1; i < kBars; i++) {
        y = a * y + b * x[i];
        out[i] = static_cast<float>(y);
    }
}

void Ema(const float* x, int n, float* out) { Smooth(x, 0, x[0], (n - 1.0) / (n + 1), 2.0 / (n + 1), out); }

void RefMA(const FormulaBar* bars, Lines& w)
{
    Column(bars, &FormulaBar::close, w.close.data());
    const int periods[] = {5, 10, 20, 60};
    for (int k = 0; k < 4; k++) {
        MovingMean(w.close.data(), periods[k], w.v[k].data());
        w.first[k] = periods[k] - 1;
    }
}

void RefMACD(const FormulaBar* bars, Lines& w)
{
    Column(bars, &FormulaBar::close, w.close.data());
    float* diff = w.v[0].data();
    float* dea = w.v[1].data();
    float* macd = w.v[2].data();
    Ema(w.close.data(), 12, w.work1.data());
    Ema(w.close.data(), 26, w.work2.data());
    for (int i = 0; i < kBars; i++)
        diff[i] = w.work1[i] - w.work2[i];
    Ema(diff, 9, dea);
    for (int i = 0; i < kBars; i++)
        macd[i] = 2 * (diff[i] - dea[i]);
}

void RefRSI(const FormulaBar* bars, Lines& w)
{
    Column(bars, &FormulaBar::close, w.close.data());
    const float* c = w.close.data();
    for (int i = 1; i < kBars; i++)
        w.v[0][i] = c[i - 1];
    w.first[0] = 1;
    const int periods[] = {6, 12, 24};
    for (int k = 0; k < 3; k++) {
        const int n = periods[k];
        float* rsi = w.v[k + 1].data();
        w.first[k + 1] = 1;
        // Both averages start at bar 1 with half its move (bar 0 has none).
        const float d1 = c[1] - c[0];
        double up = static_cast<float>((d1 >= 0 ? d1 : 0.0f) / 2.0);
        double all = static_cast<float>(std::fabs(d1) / 2.0);
        const double a = (n - 1.0) / n, b = 1.0 / n;
        auto ratio = [](double u, double t, float prev) {
            const float fu = static_cast<float>(u), ft = static_cast<float>(t);
            return std::fabs(ft) <= kTiny ? prev : fu / ft * 100;
        };
        rsi[1] = ratio(up, all, 0.0f);
        for (int i = 2; i < kBars; i++) {
            const float d = c[i] - c[i - 1];
            up = a * up + b * (d >= 0 ? d : 0.0f);
            all = a * all + b * std::fabs(d);
            rsi[i] = ratio(up, all, rsi[i - 1]);
        }
    }
}

void RefKDJ(const FormulaBar* bars, Lines& w)
{
    const int n = 9;
    Column(bars, &FormulaBar::close, w.close.data());
    Column(bars, &FormulaBar::high, w.high.data());
    Column(bars, &FormulaBar::low, w.low.data());
    const float *c = w.close.data(), *h = w.high.data(), *l = w.low.data();
    float* rsv = w.v[0].data();
    // Highest and lowest of the last n bars, rescanned only when the one
    // found leaves the window.
    int hi = -1, lo = -1;
    for (int i = n - 1; i < kBars; i++) {
        const int from = i - n + 1;
        if (hi < from) {
            hi = from;
            for (int j = from + 1; j <= i; j++)
                if (h[j] >= h[hi]) hi = j;
        } else if (h[i] >= h[hi]) {
            hi = i;
        }
        if (lo < from) {
            lo = from;
            for (int j = from + 1; j <= i; j++)
                if (l[j] <= l[lo]) lo = j;
        } else if (l[i] <= l[lo]) {
            lo = i;
        }
        const float range = h[hi] - l[lo];
        rsv[i] = std::fabs(range) <= kTiny ? (i == n - 1 ? 0.0f : rsv[i - 1]) : (c[i] - l[lo]) / range * 100;
    }
    float* k = w.v[1].data();
    float* d = w.v[2].data();
    float* j = w.v[3].data();
    const double a = 2.0 / 3, b = 1.0 / 3;
    double yk = static_cast<float>(rsv[n - 1] / 3.0);
    k[n - 1] = static_cast<float>(yk);
    double yd = static_cast<float>(k[n - 1] / 3.0);
    d[n - 1] = static_cast<float>(yd);
    for (int i = n; i < kBars; i++) {
        yk = a * yk + b * rsv[i];
        k[i] = static_cast<float>(yk);
        yd = a * yd + b * k[i];
        d[i] = static_cast<float>(yd);
    }
    for (int i = n - 1; i < kBars; i++)
        j[i] = 3 * k[i] - 2 * d[i];
    for (int q = 0; q < 4; q++)
        w.first[q] = n - 1;
}

void RefBOLL(const FormulaBar* bars, Lines& w)
{
    const int n = 20;
    Column(bars, &FormulaBar::close, w.close.data());
    const float* c = w.close.data();
    float* mid = w.v[0].data();
    float* ub = w.v[1].data();
    float* lb = w.v[2].data();
    const double inv = 1.0 / n, k = 1.0 / (n * (n - 1.0));
    double s = 0, s2 = 0;
    for (int i = 0; i < n - 1; i++) {
        s += c[i];
        s2 += static_cast<double>(c[i]) * c[i];
    }
    for (int i = n - 1; i < kBars; i++) {
        const double x = c[i], xo = i >= n ? c[i - n] : 0.0;
        s += x - xo;
        s2 += x * x - xo * xo;
        const float m = static_cast<float>(s * inv);
        const float sd = static_cast<float>(std::sqrt(std::fabs(n * s2 - s * s) * k));
        mid[i] = m;
        ub[i] = m + 2 * sd;
        lb[i] = m - 2 * sd;
    }
    for (int q = 0; q < 3; q++)
        w.first[q] = n - 1;
}

using RefFn = void (*)(const FormulaBar*, Lines&);
const RefFn kReference[] = {RefMA, RefMACD, RefRSI, RefKDJ, RefBOLL};

// The thread's own processor time: other work on the machine does not count.
double Now()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

volatile float g_sink;

}  // namespace

int main(int argc, char** argv)
{
    const int nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto universe = MakeUniverse();
    std::printf("%d stocks x %d bars, single thread, best of %d rounds\n\n", kStocks, kBars, nRounds);
    std::printf("%-6s %14s %14s %8s %16s\n", "", "evaluator ms", "reference ms", "ratio", "max deviation");
    for (size_t k = 0; k < std::size(kIndicators); k++) {
        if (argc > 2 && std::string(argv[2]) != kIndicators[k].name)
            continue;
        const auto proto = MakeDef(kIndicators[k]);
        const size_t nLines = kIndicators[k].lines.size();
        Lines ref(static_cast<int>(nLines));

        // The two sides agree on every series of the universe.
        double dev = 0;
        for (int s = 0; s < kSeries; s++) {
            CIndicatorDef def;
            def.CopyFrom(*proto);
            def.m_pBars = universe[s].data();
            def.m_nBarCount = kBars;
            def.m_nFirst = 0;
            def.m_nEnd = kBars;
            def.SetBarCount(kBars);
            def.RunIndicator(0, kBars - 1);
            kReference[k](universe[s].data(), ref);
            for (size_t q = 0; q < nLines; q++) {
                const CIndicatorLine& line = *def.m_lines[q];
                if (!line.m_bValid || line.m_nLineFirst != ref.first[q]) {
                    std::printf("%s line %s: valid %d, first %d, reference first %d\n", kIndicators[k].name,
                                line.m_strName.GetString(), line.m_bValid, line.m_nLineFirst, ref.first[q]);
                    dev = INFINITY;
                    continue;
                }
                double scale = 0;
                for (int i = ref.first[q]; i < kBars; i++)
                    scale += std::fabs(ref.v[q][i]);
                scale /= kBars - ref.first[q];
                for (int i = ref.first[q]; i < kBars; i++) {
                    const double r = ref.v[q][i];
                    dev = std::max(dev, std::fabs(line.m_pValues[i] - r) / std::max(std::fabs(r), scale));
                }
            }
        }

        double best[2] = {INFINITY, INFINITY};
        for (int round = 0; round < nRounds; round++) {
            const double t0 = Now();
            for (int s = 0; s < kStocks; s++) {
                CIndicatorDef def;
                def.CopyFrom(*proto);
                def.m_pBars = universe[s % kSeries].data();
                def.m_nBarCount = kBars;
                def.m_nFirst = 0;
                def.m_nEnd = kBars;
                def.SetBarCount(kBars);
                def.RunIndicator(0, kBars - 1);
                g_sink = def.m_lines.back()->m_pValues[kBars - 1];
            }
            const double t1 = Now();
            for (int s = 0; s < kStocks; s++) {
                kReference[k](universe[s % kSeries].data(), ref);
                g_sink = ref.v.back()[kBars - 1];
            }
            const double t2 = Now();
            best[0] = std::min(best[0], t1 - t0);
            best[1] = std::min(best[1], t2 - t1);
        }
        std::printf("%-6s %14.1f %14.1f %8.2f %16.2e\n", kIndicators[k].name, best[0] * 1e3, best[1] * 1e3,
                    best[0] / best[1], dev);
    }
    return 0;
}
