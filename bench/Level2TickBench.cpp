// The order-book restoration from a day of 200,000 trades with their related
// orders (replies decoded into the list, then every row rebuilt and every
// group end found, as a page draw does), and a burst of tick-list replies
// decoded into a one-page list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "level2/tick/TickTrades.h"
#include "level2/tick/TranEx.h"

namespace {

void Be32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Replies of at most 146 records, as a message of 8192 bytes holds.
std::vector<std::vector<BYTE>> OrderReplies(int nRecords)
{
    std::vector<std::vector<BYTE>> out;
    for (int i = 0; i < nRecords;) {
        const int n = std::min(146, nRecords - i);
        std::vector<BYTE> b(8, 0);
        b.push_back(static_cast<BYTE>(n >> 8));
        b.push_back(static_cast<BYTE>(n));
        for (int k = 0; k < n; ++k, ++i) {
            const int nRun = i / 4;  // runs of four trades share a price and often an order
            const int nQty = 100 * (1 + i % 7);
            for (int v : {600000, 1, i + 1, 93000 + i / 60, 10000 + 10 * (nRun % 9), 1 + nRun % 2, nQty, 0, nRun, 1,
                          92000, 0, nRun % 3 ? 2800 : nQty, 0})
                Be32(b, static_cast<DWORD>(v));
        }
        out.push_back(std::move(b));
    }
    return out;
}

void BM_RestoreOrderBook(benchmark::State& state)
{
    const std::vector<std::vector<BYTE>> replies = OrderReplies(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CTranExBook book;
        for (const auto& r : replies) book.Decode(r.data(), static_cast<int>(r.size()), 600000);
        book.ReSortNewTranExs();
        int nGroups = 0;
        for (int i = 0; i < static_cast<int>(book.m_rows.size()); i = book.GetGroupEnd(i) + 1) ++nGroups;
        benchmark::DoNotOptimize(nGroups);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RestoreOrderBook)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_TickReplyBurst(benchmark::State& state)
{
    std::vector<std::vector<BYTE>> replies;
    for (int m = 0; m < 1000; ++m) {
        std::vector<BYTE> b(8, 0);
        const int n = 290;
        b.push_back(static_cast<BYTE>(n >> 8));
        b.push_back(static_cast<BYTE>(n));
        for (int k = 0; k < n; ++k)
            for (int v : {600000, 93000 + m, 10000 + k % 50, 100 * (1 + k % 9), 1 + k % 2, 0, 0})
                Be32(b, static_cast<DWORD>(v));
        replies.push_back(std::move(b));
    }
    for (auto _ : state) {
        CTickList list;
        for (const auto& r : replies)
            DecodeTickReply(r.data(), static_cast<int>(r.size()), 600000, [&](const TickTradeRecord& t) {
                list.m_ticks.push_back(t);
                list.Trim(30);
            });
        benchmark::DoNotOptimize(list.m_nDroppedSameSecond);
    }
    state.SetItemsProcessed(state.iterations() * 1000 * 290);
}
BENCHMARK(BM_TickReplyBurst)->Unit(benchmark::kMillisecond);

}  // namespace
