// The account book's holdings and profit views over one stock whose records
// are mostly dividends, bonus shares and rights issues, each of which asks
// for the holding before its own day; and the text form of such an account,
// written by 输出 and read by 导入.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "portfolio/AccountFile.h"
#include "portfolio/AccountText.h"
#include "portfolio/PortfolioStats.h"

namespace {

constexpr int32_t kDay = 86400;
constexpr int32_t kFirstDay = 1262563200;  // 2010-01-04

// A deposit, then buys, dividends, bonus shares and rights issues in turn,
// one a day.
std::vector<AccountRecord> Ledger(int nCount)
{
    std::vector<AccountRecord> records;
    AccountRecord deposit = MakeEmptyRecord();
    deposit.sequence = 1;
    deposit.date = kFirstDay;
    deposit.type = OP_DEPOSIT;
    deposit.amount = 1e9;
    records.push_back(deposit);
    for (int i = 1; i < nCount; ++i) {
        AccountRecord rec = MakeEmptyRecord();
        rec.sequence = i + 1;
        rec.date = kFirstDay + i * kDay;
        SetRecordCode(rec, "0600000");
        static const int16_t kTypes[4] = {OP_BUY, OP_DIVIDEND, OP_BONUS, OP_RIGHTS};
        rec.type = kTypes[i % 4];
        rec.price = 10.0f;
        rec.rate = rec.type == OP_BUY ? 0.003f : 0.01f;
        rec.quantity = rec.type == OP_BUY ? 1000 : 0;
        rec.amount = rec.type == OP_BUY ? 10035.0 : 0;
        records.push_back(rec);
    }
    return records;
}

void Walk(benchmark::State& state, BOOL bProfit)
{
    const std::vector<AccountRecord> records = Ledger(static_cast<int>(state.range(0)));
    PortfolioQuery query;
    query.bProfit = bProfit;
    query.nFrom = kFirstDay;
    query.nTo = kFirstDay + static_cast<int32_t>(state.range(0)) * kDay;
    std::vector<std::vector<CString>> rows;
    PortfolioTotals totals;
    for (auto _ : state) {
        WalkPortfolio(records, query, rows, totals);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_HoldingsView(benchmark::State& state)
{
    Walk(state, FALSE);
}
BENCHMARK(BM_HoldingsView)->Arg(400)->Arg(800)->Arg(1600)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ProfitView(benchmark::State& state)
{
    Walk(state, TRUE);
}
BENCHMARK(BM_ProfitView)->Arg(400)->Arg(800)->Arg(1600)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every line written and the whole text read back; a record in three has a
// time of day and figures past two decimals, so its line carries them too.
void BM_ExportImport(benchmark::State& state)
{
    std::vector<AccountRecord> records = Ledger(static_cast<int>(state.range(0)));
    for (size_t i = 0; i < records.size(); i += 3) {
        records[i].date += 10 * 3600 + 30 * 60;
        records[i].price = 10.125f;
        records[i].rate = records[i].type == OP_BUY ? 0.0035f : 0.0125f;
    }
    size_t nBytes = 0;
    for (auto _ : state) {
        std::string text;
        for (const AccountRecord& rec : records) text += FormatAccountLine(rec, "浦发银行").str();
        const std::vector<AccountRecord> back = ParseAccountText(text);
        if (back.size() != records.size()) state.SkipWithError("records lost");
        nBytes = text.size();
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * nBytes));
}
BENCHMARK(BM_ExportImport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
