// Reading damaged indicator files (the formula file at start, an import):
// crafted files whose records each read far before they fail, with parameter
// counts beyond the file or fitting what is left, and a user's long file with
// one damaged record. The first argument is the file's size in KB; the time
// should grow in proportion to it. Run by hand; nothing is asserted.
#include <benchmark/benchmark.h>

#include "DamagedIndicatorFiles.h"

namespace {

using formulatest::CraftedCounts;

void Read(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<CIndicatorDef>> defs;
        benchmark::DoNotOptimize(ParseIndicatorFile(bytes, defs));
        benchmark::DoNotOptimize(defs.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_CraftedLargestCounts(benchmark::State& state)
{
    Read(state, formulatest::CraftedIndicatorFile(static_cast<size_t>(state.range(0)) << 10, CraftedCounts::Largest));
}

void BM_CraftedFittingCounts(benchmark::State& state)
{
    Read(state, formulatest::CraftedIndicatorFile(static_cast<size_t>(state.range(0)) << 10, CraftedCounts::Fitting));
}

void BM_UserFileWithADamagedRecord(benchmark::State& state)
{
    Read(state, formulatest::LongFileWithADamagedRecord(static_cast<size_t>(state.range(0)) << 10));
}

BENCHMARK(BM_CraftedLargestCounts)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CraftedFittingCounts)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserFileWithADamagedRecord)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
