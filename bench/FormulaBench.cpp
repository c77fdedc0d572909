// Indicators over many stocks' day bars: through the formula language (the
// parsed form and the interpreter, with one copy rebound per stock or a fresh
// copy per stock) and through the built-in calculators where they compute the
// same thing. The comparison with hand-written loops is formula_ratio_bench.
// items_per_second is bars per second. Run by hand; nothing is asserted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "formula/BarCalc.h"
#include "IndicatorTexts.h"
#include "formula/IndicatorDef.h"
#include "formula/PellanLineCalc.h"

namespace {

// Length of each series and of the calculators' output buffers, so kBars - 1 is the newest bar and
// the index that the benchmarks over whole series read back.
constexpr int kBars = 2500;
constexpr int kStocks = 5000;
// Distinct bar series, cycled through the stocks (5000 x 2500 bars would
// take 700 MB).
constexpr int kSeries = 64;

// Builds the series on the first call and returns the same object from then on. Callers keep raw
// pointers into it, which stay valid because nothing resizes the vectors afterwards.
const std::vector<std::vector<FormulaBar>>& Universe()
{
    static const std::vector<std::vector<FormulaBar>> universe = [] {
        std::vector<std::vector<FormulaBar>> u(kSeries, std::vector<FormulaBar>(kBars));
        // The fixed seed gives the same prices on every run, so timings of different runs compare.
        // One generator feeds all the series in turn, so adding, removing or reordering a draw
        // changes every value after it.
        unsigned s = 1;
        auto next = [&s]() {
            // Unsigned arithmetic wraps, which the generator relies on. The low bits of such a
            // generator repeat quickly, so the low 8 are dropped and the next 16 scaled to 0..1,
            // both ends included. From seed 1 the first state is 1103527590, which gives 50814 /
            // 65535, about 0.775, and a first price near 43.8.
            s = s * 1103515245u + 12345u;
            return ((s >> 8) & 0xFFFF) / 65535.0;
        };
        for (auto& bars : u) {
            double price = 5 + next() * 50;
            for (int i = 0; i < kBars; i++) {
                FormulaBar& b = bars[i];
                // Only a rising number, not a calendar date: 20000000 to 20002499.
                b.date = 20000000 + i;
                // The open lies within 1% of the previous close, and the close within 3% of the
                // open.
                double open = price * (1 + (next() - 0.5) * 0.02);
                double close = open * (1 + (next() - 0.5) * 0.06);
                b.open = static_cast<float>(open);
                b.close = static_cast<float>(close);
                // Starting from the larger of open and close, and for the low from the smaller,
                // keeps low <= open, close <= high in every bar.
                b.high = static_cast<float>(std::max(open, close) * (1 + next() * 0.02));
                b.low = static_cast<float>(std::min(open, close) * (1 - next() * 0.02));
                b.volume = static_cast<float>(1000 + next() * 1e6);
                b.amount = static_cast<float>(b.volume * close);
                // Carries the close into the next bar, which makes the series a continuous walk
                // instead of unrelated bars.
                price = close;
            }
        }
        return u;
    }();
    return universe;
}

// Rows are picked by position: FORMULA_BENCH passes 0 to 5 and BM_FormulaNewestBar takes row 0.
// Each row holds a name, the parameters with their values, and the lines. A line may use the
// parameters and earlier lines by name, as DEA does with DIFF, so the order of lines matters.
const IndicatorText kIndicators[] = {
    {"MA", {{"M1", 5}, {"M2", 10}, {"M3", 20}, {"M4", 60}},
     {{"MA1", "MA(CLOSE,M1)"}, {"MA2", "MA(CLOSE,M2)"}, {"MA3", "MA(CLOSE,M3)"}, {"MA4", "MA(CLOSE,M4)"}}},
    {"EMA", {{"M1", 12}, {"M2", 26}}, {{"EMA1", "EMA(CLOSE,M1)"}, {"EMA2", "EMA(CLOSE,M2)"}}},
    {"MACD", {{"SHORT", 12}, {"LONG", 26}, {"MID", 9}},
     {{"DIFF", "EMA(CLOSE,SHORT)-EMA(CLOSE,LONG)"}, {"DEA", "EMA(DIFF,MID)"}, {"MACD", "2*(DIFF-DEA)"}}},
    {"KDJ", {{"N", 9}, {"M1", 3}, {"M2", 3}, {"M", 1}},
     {{"RSV", "(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100"},
      {"K", "SMA(RSV,M1,M)"},
      {"D", "SMA(K,M2,M)"},
      {"J", "3*K-2*D"}}},
    {"RSI", {{"N1", 6}, {"N2", 12}, {"N3", 24}, {"M", 1}},
     {{"LC", "REF(CLOSE,1)"},
      {"RSI1", "SMA(MAX(CLOSE-LC,0),N1)/SMA(ABS(CLOSE-LC),N1)*100"},
      {"RSI2", "SMA(MAX(CLOSE-LC,0),N2)/SMA(ABS(CLOSE-LC),N2)*100"},
      {"RSI3", "SMA(MAX(CLOSE-LC,0),N3)/SMA(ABS(CLOSE-LC),N3)*100"}}},
    {"BOLL", {{"N", 20}, {"P", 2}},
     {{"BOLL", "MA(CLOSE,N)"}, {"UB", "BOLL+P*STD(CLOSE,N)"}, {"LB", "BOLL-P*STD(CLOSE,N)"}}},
};

// Points the definition at a series without copying any bars. The series must hold at least kBars
// bars and outlive the definition's use of it.
void Bind(CIndicatorDef& def, const std::vector<FormulaBar>& bars)
{
    def.m_pBars = bars.data();
    def.m_nBarCount = kBars;
    def.m_nFirst = 0;
    def.m_nEnd = kBars;
}

void Finish(benchmark::State& state, int nStocks)
{
    // Call it after the timing loop, when the iteration count is final. With 5000 stocks one
    // iteration counts as 12.5 million bars.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nStocks) * kBars);
    state.counters["stocks"] = nStocks;
}

// ---- the formula language

enum class Use { ProgramReused, InterpreterReused, ProgramCopyPerStock };

void BM_Formula(benchmark::State& state, int nIndicator, Use use)
{
    const int nStocks = static_cast<int>(state.range(0));
    const auto& universe = Universe();
    auto proto = MakeDef(kIndicators[nIndicator]);
    CIndicatorDef def;
    // Working copy for the two reused modes. The prototype itself is never run, so it can also
    // serve as the source of the per-stock copies.
    def.CopyFrom(*proto);
    def.m_evalMode = use == Use::InterpreterReused ? FormulaEvalMode::Interpreter : FormulaEvalMode::Program;
    // Done once, ahead of the timing loop, so the reused modes time only rebinding and running.
    def.SetBarCount(kBars);
    for (auto _ : state) {
        for (int s = 0; s < nStocks; s++) {
            // Stock 64 gets series 0 again. With 5000 stocks, series 0 to 7 are run 79 times per
            // iteration and the others 78 times.
            const auto& bars = universe[s % kSeries];
            if (use == Use::ProgramCopyPerStock) {
                // As a screening condition or a stock's indicator value does.
                CIndicatorDef copy;
                // Copying, sizing and destroying the definition all fall inside the timed loop,
                // because they are the cost that this mode adds over the reused ones.
                copy.CopyFrom(*proto);
                Bind(copy, bars);
                copy.SetBarCount(kBars);
                copy.RunIndicator(0, kBars - 1);
                benchmark::DoNotOptimize(copy.m_lines.back()->m_pValues[kBars - 1]);
            } else {
                Bind(def, bars);
                // The second argument is the last bar itself, not one past it.
                def.RunIndicator(0, kBars - 1);
                benchmark::DoNotOptimize(def.m_lines.back()->m_pValues[kBars - 1]);
            }
        }
    }
    Finish(state, nStocks);
}

// Registers one table row in all three modes. The label is pasted into the benchmark's name, so
// FORMULA_BENCH(2, MACD) yields BM_Formula/MACD_program/5000 and its two siblings. The last
// statement has no semicolon; the place of use supplies it.
#define FORMULA_BENCH(n, label)                                                                          \
    BENCHMARK_CAPTURE(BM_Formula, label##_program, n, Use::ProgramReused)->Arg(kStocks)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_Formula, label##_interpreter, n, Use::InterpreterReused)                        \
        ->Arg(kStocks)                                                                                   \
        ->Unit(benchmark::kMillisecond);                                                                 \
    BENCHMARK_CAPTURE(BM_Formula, label##_program_copy, n, Use::ProgramCopyPerStock)                     \
        ->Arg(kStocks)                                                                                   \
        ->Unit(benchmark::kMillisecond)

// The labels repeat the parameter values of the table by hand. After a change to a row's values or
// position, the label here has to follow, or results appear under the wrong name.
FORMULA_BENCH(0, MA_5_10_20_60);
FORMULA_BENCH(1, EMA_12_26);
FORMULA_BENCH(2, MACD);
FORMULA_BENCH(3, KDJ_9_3_3);
FORMULA_BENCH(4, RSI_6_12_24);
FORMULA_BENCH(5, BOLL_20_2);

// A chart's update after a new tick: the moving averages over the newest bar
// only. Here reading the text is a large part of the work.
void BM_FormulaNewestBar(benchmark::State& state, FormulaEvalMode mode)
{
    const auto& bars = Universe()[0];
    auto proto = MakeDef(kIndicators[0]);
    CIndicatorDef def;
    def.CopyFrom(*proto);
    def.m_evalMode = mode;
    def.SetBarCount(kBars);
    Bind(def, bars);
    // An untimed pass over the whole history, so that the loop times just the update of a chart
    // already calculated.
    def.RunIndicator(0, kBars - 1);
    for (auto _ : state) {
        // First and last are both 2499, so each iteration recalculates the same single bar.
        def.RunIndicator(kBars - 1, kBars - 1);
        benchmark::DoNotOptimize(def.m_lines.back()->m_pValues[kBars - 1]);
    }
    // One item is one update of one bar, so Finish, which counts stocks times bars, does not fit
    // here.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_FormulaNewestBar, MA_program, FormulaEvalMode::Program);
BENCHMARK_CAPTURE(BM_FormulaNewestBar, MA_interpreter, FormulaEvalMode::Interpreter);

// ---- the built-in calculators

// The Pellan calculator's moving averages of 5, 10, 20 and 60 bars.
void BM_CalcMA(benchmark::State& state)
{
    const int nStocks = static_cast<int>(state.range(0));
    const auto& universe = Universe();
    CPellanLineCalc calc;
    std::vector<float> ma5(kBars), ma10(kBars), ma20(kBars), ma60(kBars);
    for (auto _ : state) {
        for (int s = 0; s < nStocks; s++) {
            calc.m_pBars = universe[s % kSeries].data();
            calc.m_nCapacity = kBars;
            calc.m_nEnd = kBars;
            // The averages go into the caller's vectors, which are reused for every stock and must
            // hold kBars values. The range ends at kBars, whereas RunIndicator is given kBars - 1.
            calc.CalcMA(ma5.data(), 5, 0, kBars);
            calc.CalcMA(ma10.data(), 10, 0, kBars);
            calc.CalcMA(ma20.data(), 20, 0, kBars);
            calc.CalcMA(ma60.data(), 60, 0, kBars);
            benchmark::DoNotOptimize(ma60[kBars - 1]);
        }
    }
    Finish(state, nStocks);
}
BENCHMARK(BM_CalcMA)->Arg(kStocks)->Unit(benchmark::kMillisecond);

// The calculators' exponential smoothing with 12 and 26 bars.
void BM_CalcEMASmooth(benchmark::State& state)
{
    const int nStocks = static_cast<int>(state.range(0));
    const auto& universe = Universe();
    std::vector<float> close(kBars), e12(kBars), e26(kBars);
    for (auto _ : state) {
        for (int s = 0; s < nStocks; s++) {
            const auto& bars = universe[s % kSeries];
            // EMASmooth reads a plain array of floats, so the closes are first gathered from the
            // bar structures. This copy is part of the measured time.
            for (int i = 0; i < kBars; i++)
                close[i] = bars[i].close;
            EMASmooth(e12.data(), close.data(), 0, kBars, 12);
            EMASmooth(e26.data(), close.data(), 0, kBars, 26);
            benchmark::DoNotOptimize(e26[kBars - 1]);
        }
    }
    Finish(state, nStocks);
}
BENCHMARK(BM_CalcEMASmooth)->Arg(kStocks)->Unit(benchmark::kMillisecond);

// The whole Pellan calculator: SAR, five averages, scores and signals.
void BM_CalcPellanLine(benchmark::State& state)
{
    const int nStocks = static_cast<int>(state.range(0));
    const auto& universe = Universe();
    CPellanLineCalc calc;
    calc.m_nCapacity = kBars;
    calc.m_pBars = universe[0].data();
    // The capacity is set before the allocation, which happens once and outside the timing. All
    // series have the same length, so the loop only needs to change the bar pointer.
    calc.Alloc();
    calc.m_nEnd = kBars;
    for (auto _ : state) {
        for (int s = 0; s < nStocks; s++) {
            calc.m_pBars = universe[s % kSeries].data();
            calc.Calc(0, kBars);
            benchmark::DoNotOptimize(calc.m_pSignal[kBars - 1]);
        }
    }
    Finish(state, nStocks);
}
BENCHMARK(BM_CalcPellanLine)->Arg(kStocks)->Unit(benchmark::kMillisecond);

}  // namespace
