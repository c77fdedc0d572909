// Reading and merging the day-bar files of a whole market: 5000 stocks with
// 2500 bars each (about 700 MB). Each path reports bytes per second; the
// "bound" benchmarks give what the machine can do with the same bytes at
// best: a plain read of every file (from the page cache once the files are
// written, so the memory-side bound of a warm read), a copy in memory, and a
// plain write with fsync of every file (the disk-side bound of a merge,
// which rewrites each file and syncs it before renaming).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/DataTables.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "platform/SystemPath.h"

namespace {

constexpr int kStocks = 5000;
constexpr int kBars = 2500;
constexpr size_t kFileBytes = static_cast<size_t>(kBars) * sizeof(BarFileRecord);
// Merges rewrite and sync each file: a share of the market keeps a run short.
constexpr int kMergeStocks = 500;

BarFileRecord MakeBar(int nDay, int nStock)
{
    BarFileRecord r;
    std::memset(&r, 0, sizeof(r));
    // Consecutive calendar days from 2001; the dates only need to rise.
    const int y = 2001 + nDay / 336, m = 1 + nDay / 28 % 12, d = 1 + nDay % 28;
    r.m_nDate = y * 10000 + m * 100 + d;
    r.m_nOpen = 10000 + (nDay * 7 + nStock) % 900;
    r.m_nHigh = r.m_nOpen + 300;
    r.m_nLow = r.m_nOpen - 300;
    r.m_nClose = r.m_nOpen + 100;
    r.m_nPreClose = r.m_nOpen;
    r.m_nVolume = 1000 + nDay;
    r.m_nAmount = r.m_nVolume * 10;
    return r;
}

// The data tree of the market in a temporary application folder, written once.
struct Market
{
    std::filesystem::path dir;
    std::vector<std::unique_ptr<CGoods>> stocks;
    std::vector<std::string> realPaths;

    Market()
    {
        dir = std::filesystem::temp_directory_path() / ("barfile-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "data" / "shanghai" / "hisday");
        std::filesystem::create_directories(dir / "data" / "shenzhen" / "hisday");
        SetAppFolder(CString(dir.string().c_str()));
        std::vector<BarFileRecord> bars(kBars);
        for (int s = 0; s < kStocks; ++s) {
            auto g = std::make_unique<CGoods>();
            g->m_cMarket = static_cast<signed char>(s % 2);
            g->m_nCode = s % 2 ? 1 + s : 600000 + s;
            for (int i = 0; i < kBars; ++i)
                bars[i] = MakeBar(i, s);
            const std::string path = ToRealPath(g->GetHisDayFilePath(1));
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                if (::write(fd, bars.data(), kFileBytes) != static_cast<ssize_t>(kFileBytes))
                    std::fprintf(stderr, "short write of %s\n", path.c_str());
                ::close(fd);
            }
            realPaths.push_back(path);
            stocks.push_back(std::move(g));
        }
    }
    ~Market()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Market& GetMarket()
{
    static Market market;
    return market;
}

void BM_Bound_PlainRead(benchmark::State& state)
{
    Market& market = GetMarket();
    std::vector<char> buffer(kFileBytes);
    for (auto _ : state) {
        for (const std::string& path : market.realPaths) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
            ::close(fd);
        }
    }
    state.SetBytesProcessed(state.iterations() * kStocks * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_Bound_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Bound_MemoryCopy(benchmark::State& state)
{
    // The same number of bytes copied between two buffers larger than the caches.
    constexpr size_t kChunk = 64u << 20;
    std::vector<char> from(kChunk, 1), to(kChunk);
    const size_t nTotal = static_cast<size_t>(kStocks) * kFileBytes;
    for (auto _ : state) {
        for (size_t done = 0; done < nTotal; done += kChunk)
            std::memcpy(to.data(), from.data(), std::min(kChunk, nTotal - done));
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(nTotal));
}
BENCHMARK(BM_Bound_MemoryCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBarFile(benchmark::State& state)
{
    Market& market = GetMarket();
    std::vector<BarFileRecord> records;
    for (auto _ : state) {
        for (const auto& g : market.stocks) {
            ReadBarFile(g->GetHisDayFilePath(1), records, TRUE);
            benchmark::DoNotOptimize(records.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * kStocks * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_ReadBarFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a screening worker does for every stock: a history set of day bars
// (state.range(0) is the period key: 0 days, 1 weeks).
void BM_HisDataSetLoad(benchmark::State& state)
{
    Market& market = GetMarket();
    int64_t nBars = 0;
    for (auto _ : state) {
        for (const auto& g : market.stocks) {
            CHisDataSet set;
            set.m_pOwner = g.get();
            set.m_nKind = DATASET_DAY_BARS;
            set.m_nKey = static_cast<int>(state.range(0));
            set.Load();
            nBars += set.m_nCount;
            benchmark::DoNotOptimize(set.m_pRecords);
        }
    }
    state.SetBytesProcessed(state.iterations() * kStocks * static_cast<int64_t>(kFileBytes));
    state.counters["bars"] = benchmark::Counter(static_cast<double>(nBars) / state.iterations());
}
BENCHMARK(BM_HisDataSetLoad)->Arg(DATASET_PERIOD_DAY)->Arg(DATASET_PERIOD_WEEK)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the newest 100 bars of each stock, through the set's limit.
void BM_HisDataSetLoadNewest100(benchmark::State& state)
{
    Market& market = GetMarket();
    for (auto _ : state) {
        for (const auto& g : market.stocks) {
            CHisDataSet set;
            set.m_pOwner = g.get();
            set.m_nKind = DATASET_DAY_BARS;
            set.m_nKey = DATASET_PERIOD_DAY;
            set.m_nLimit = 100;
            set.Load();
            benchmark::DoNotOptimize(set.m_pRecords);
        }
    }
    state.SetBytesProcessed(state.iterations() * kStocks * 100 * static_cast<int64_t>(sizeof(BarFileRecord)));
}
BENCHMARK(BM_HisDataSetLoadNewest100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Bound_PlainWriteSync(benchmark::State& state)
{
    Market& market = GetMarket();
    std::vector<char> buffer(kFileBytes, 7);
    const std::string scratch = (market.dir / "scratch.tmp").string();
    for (auto _ : state) {
        for (int s = 0; s < kMergeStocks; ++s) {
            const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            benchmark::DoNotOptimize(::write(fd, buffer.data(), buffer.size()));
            ::fsync(fd);
            ::close(fd);
        }
    }
    ::unlink(scratch.c_str());
    // Read and written, as a merge does.
    state.SetBytesProcessed(state.iterations() * kMergeStocks * 2 * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_Bound_PlainWriteSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A download of the last five days merged into each file: read, merge,
// rewrite beside the file, sync, rename.
void BM_MergeBarFile(benchmark::State& state)
{
    Market& market = GetMarket();
    std::vector<BarFileRecord> add(5);
    for (int i = 0; i < 5; ++i)
        add[i] = MakeBar(kBars - 5 + i, 0);
    for (auto _ : state) {
        for (int s = 0; s < kMergeStocks; ++s) {
            CGoods& g = *market.stocks[s];
            g.MergeBarFile(g.GetHisDayFilePath(1), add.data(), 5, 1, 0);
        }
    }
    state.SetBytesProcessed(state.iterations() * kMergeStocks * 2 * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_MergeBarFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The merge of records in memory alone, without the file traffic.
void BM_MergeBarRecords(benchmark::State& state)
{
    std::vector<BarFileRecord> old(kBars);
    for (int i = 0; i < kBars; ++i)
        old[i] = MakeBar(i, 0);
    std::vector<BarFileRecord> add(5);
    for (int i = 0; i < 5; ++i)
        add[i] = MakeBar(kBars - 5 + i, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(MergeBarRecords(old, add.data(), 5, TRUE, 0).data());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_MergeBarRecords);

}  // namespace
