// The screening run over many stocks' day-bar files, next to the time to
// read the same files once; and the Pellan back-test over the same stocks.
// Run by hand: build/bench/screening_bench [--benchmark_filter=...].
// TVORK_SCREEN_STOCKS sets the number of stocks (default 500; the full
// market is 5000, about 700 MB of bar files in the temporary folder).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "formula/FormulaHost.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "platform/SystemPath.h"
#include "screening/PellanBacktest.h"
#include "screening/ScreeningRun.h"
#include "screening/XGCondition.h"

namespace {

// Ten generated years of 250 bars each. Bar files kept from an earlier run still hold the count
// they were written with, so a changed value takes effect only in a folder that is written afresh.
constexpr int kBars = 2500;

// Answers formula lookups from its own list, which Market fills with the MA indicator that the
// cross condition names.
class BenchHost : public CFormulaHost
{
public:
    const CIndicatorDef* FindFormula(const CString& strName) override { return formulas.FindFormula(strName); }
    CFormulaList formulas;
};

struct Market
{
    // Registers the stocks on every run, but writes their bar files only when the folder has no
    // finished set.
    Market()
    {
        const char* env = std::getenv("TVORK_SCREEN_STOCKS");
        // Text that is not a number reads as 0 and is raised to 1, so there is at least one stock.
        nStocks = env ? std::max(1, std::atoi(env)) : 500;
        // The count is part of the folder name, so markets of different sizes keep separate files.
        dir = std::filesystem::temp_directory_path() / ("tvork_screen_bench_" + std::to_string(nStocks));
        SetAppFolder(FromRealPath(dir.string()));
        // The fixed seed makes rewritten bars repeatable. One generator runs through all stocks in
        // turn, so each stock's prices depend on the draws made before it.
        std::mt19937 rng(7);
        std::normal_distribution<float> step(0, 0.02f);
        // The marker is written after the last bar file, so an interrupted run leaves none and the
        // next run writes everything again.
        const bool bExists = std::filesystem::exists(dir / "done");
        for (int k = 0; k < nStocks; ++k) {
            // Even k gives market 0 and odd k market 1: k = 2 becomes 600002, and k = 3 becomes
            // 1000003, split below into market 1 and code 3.
            const int code = (k % 2 ? 1000000 : 600000) + k;
            auto* p = new CGoods;
            p->m_cMarket = static_cast<signed char>(code / 1000000);
            p->m_nCode = code % 1000000;
            p->SetName("bench", 5);
            p->SetTypeMask();
            GetDataTables().AddStock(p);
            codes.push_back(code);
            if (bExists) continue;
            std::string bytes(kBars * sizeof(BarFileRecord), '\0');
            float close = 10;
            for (int b = 0; b < kBars; ++b) {
                BarFileRecord r;
                // Clears padding and the fields not set below, since the record's raw bytes go
                // into the file.
                std::memset(&r, 0, sizeof r);
                const float prev = close;
                // A random walk with steps of about 2%; the floor of 0.5 keeps prices positive.
                close = std::max(0.5f, close * (1 + step(rng)));
                // Twelve months of up to 21 days make a year, so dates rise strictly and stay
                // valid. Bar 271 is year 1, month index 1, day index 0: 20010202.
                r.m_nDate = 20000101 + (b / 250) * 10000 + (b % 250) / 21 * 100 + b % 21 + 1;
                r.m_nOpen = static_cast<int>(prev * 1000);
                r.m_nClose = static_cast<int>(close * 1000);
                // Prices are stored in thousandths, so 1010 puts the high 1% above the larger of
                // open and close, and 990 below puts the low 1% under the smaller.
                r.m_nHigh = static_cast<int>(std::max(prev, close) * 1010);
                r.m_nLow = static_cast<int>(std::min(prev, close) * 990);
                r.m_nVolume = 100000 + b;
                r.m_nAmount = r.m_nVolume * 10;
                r.m_nPreClose = static_cast<int>(prev * 1000);
                std::memcpy(&bytes[b * sizeof r], &r, sizeof r);
            }
            const std::string path = ToRealPath(p->GetHisDayFilePath(1));
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        std::ofstream(dir / "done") << "1";
        auto* ma = new CIndicatorDef;
        ma->m_strName = "MA";
        ma->AddLine("MA1", "MA(CLOSE,5)");
        ma->AddLine("MA2", "MA(CLOSE,10)");
        host.formulas.AddFormula(ma);
        // The address of a member is handed over, so this Market must stay where it was built;
        // GetMarket keeps it in a static.
        SetFormulaHost(&host);
    }
    int nStocks = 0;
    std::filesystem::path dir;
    std::vector<int> codes;
    BenchHost host;
};

Market& GetMarket()
{
    static Market market;
    return market;
}

void BM_ReadBarFilesOnce(benchmark::State& state)
{
    // The first benchmark to run builds the market here, before its timed loop starts.
    Market& m = GetMarket();
    for (auto _ : state) {
        long total = 0;
        for (int code : m.codes) {
            // A new set for each stock makes every pass load again instead of reusing bars already
            // held.
            CHisDataSet set;
            set.m_pOwner = GetDataTables().FindStock(code);
            set.m_nKind = DATASET_DAY_BARS;
            set.m_nKey = 0;
            set.Load();
            total += set.m_nCount;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["stocks"] = m.nStocks;
}
BENCHMARK(BM_ReadBarFilesOnce)->Unit(benchmark::kMillisecond);

void BM_ScreenThreeConditions(benchmark::State& state)
{
    Market& m = GetMarket();
    CCrossCond cross;
    cross.m_strIndicator = "MA";
    cross.m_strLine1 = "MA1";
    cross.m_strLine2 = "MA2";
    cross.m_nKind = 1;
    cross.m_nDays = 5;
    CSarCond sar;
    sar.m_nKind = 3;
    sar.m_nDays = 5;
    CFieldRangeCond field;
    field.m_strField = "收盘价";
    // Only the lower bound is given; the generated closes start near 10 and may fall to 0.5, so
    // this can reject stocks.
    field.m_strLow = "1";
    size_t nHits = 0;
    for (auto _ : state) {
        CScreeningRun run;
        run.m_range = m.codes;
        // The run holds pointers to the conditions, which are declared outside the loop and so
        // outlive it.
        run.m_conditions = {&cross, &sar, &field};
        run.m_nThreads = static_cast<int>(state.range(0));
        nHits = run.Run().size();
    }
    state.counters["stocks"] = m.nStocks;
    state.counters["hits"] = static_cast<double>(nHits);
}
// Wall time is the measure because CPU time of the calling thread would leave out work done on
// other threads.
BENCHMARK(BM_ScreenThreeConditions)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PellanBacktest(benchmark::State& state)
{
    Market& m = GetMarket();
    for (auto _ : state) {
        int nTrades = 0;
        for (int code : m.codes) {
            PellanYieldRecord r;
            // The date range encloses all generated bars, 2000 to 2009; a stock whose back-test
            // returns false adds no trades.
            if (BacktestPellanStock(*GetDataTables().FindStock(code), 19900101, 20301231, r)) nTrades += r.m_nBuyCount;
        }
        benchmark::DoNotOptimize(nTrades);
    }
    state.counters["stocks"] = m.nStocks;
}
BENCHMARK(BM_PellanBacktest)->Unit(benchmark::kMillisecond);

}  // namespace
