// Loading and saving a stock list of 5000 records, as at start-up and exit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockListFile.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

// Each benchmark builds a ListFolder before its timed loop, so creating 5000 records and writing
// the file stay out of the measurement. The fixture redirects the application folder to a
// temporary directory, and the global data tables then load from and save to it. Saving and
// finding need one untimed load first, since both work on the records already in the tables.
constexpr int kRecords = 5000;

// A temporary application folder with a 5000-record stock list.
struct ListFolder
{
    std::filesystem::path dir;

    ListFolder()
    {
        dir = std::filesystem::temp_directory_path() / ("stocklist-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "Group");
        SetAppFolder(CString(dir.string().c_str()));
        static const char* const names[] = {"浦发银行", "深发展Ａ", "ST金泰", "中国银行", "招商银行"};
        std::vector<CGoods*> records;
        for (int i = 0; i < kRecords; ++i) {
            auto* g = new CGoods;
            g->m_cMarket = static_cast<signed char>(i % 2);
            // Even i gives market 0 with codes 600000, 600002 and so on; odd i gives market 1 with
            // 1 + i, so i = 1 becomes code 2. BM_FindStock repeats this arithmetic.
            g->m_nCode = i % 2 ? 1 + i : 600000 + i;
            std::memcpy(g->m_szName, names[i % 5], strnlen(names[i % 5], GOODS_NAME_SIZE));
            for (int v = 0; v < GOODS_VALUE_COUNT; ++v)
                g->m_fValues[v] = static_cast<float>(v + i);
            g->m_strBasicText = "主营业务收入";
            records.push_back(g);
        }
        // Must come after SetAppFolder, so that the list lands in the temporary folder.
        SaveFileAtomically(STOCK_LIST_FILE, BuildStockList(records));
        for (CGoods* g : records)
            delete g;
    }
    ~ListFolder()
    {
        // With an error code, remove_all reports failure without throwing, which in a destructor
        // would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_LoadStockList(benchmark::State& state)
{
    ListFolder folder;
    for (auto _ : state) {
        GetDataTables().LoadStockList();
        benchmark::DoNotOptimize(GetDataTables().GetStockCount());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LoadStockList)->Unit(benchmark::kMillisecond);

void BM_SaveStockList(benchmark::State& state)
{
    ListFolder folder;
    GetDataTables().LoadStockList();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetDataTables().SaveStockList());
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SaveStockList)->Unit(benchmark::kMillisecond);

void BM_FindStock(benchmark::State& state)
{
    ListFolder folder;
    GetDataTables().LoadStockList();
    int i = 0;
    for (auto _ : state) {
        // kRecords is even, so i % kRecords keeps the parity of i: i = 1 asks for 1000002, market
        // 1 with code 2.
        benchmark::DoNotOptimize(GetDataTables().FindStock(i % 2 ? 1000001 + i % kRecords : 600000 + i % kRecords));
        ++i;
    }
}
BENCHMARK(BM_FindStock);

}  // namespace
