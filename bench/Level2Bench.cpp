// The Level-2 panes' hot paths: a busy stock's day of 11014 trade pushes
// (the wire's counts stop at 32767 trades) applied, cached and painted, with
// the cache written at most once a second and, for comparison, after every
// push; an 11026 reply of 500 price levels merged, cached and painted.
#include <benchmark/benchmark.h>

#include <vector>

#include "BlockTestHost.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "level2/PriceTableBlock.h"
#include "level2/TradeDetailBlock.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/SystemPath.h"

namespace {

// Appends the four bytes from the highest down: 600000, which is 0x000927C0, goes out as 00 09 27
// C0. The cast to unsigned comes before the shift so that a negative value shifts in zeros.
void PutLong(std::vector<BYTE>& out, int v)
{
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<BYTE>(static_cast<unsigned>(v) >> (8 * i)));
}

// Keeps only the low 16 bits, so a caller has to stay within 32767 for the value to read back as a
// positive signed short.
void PutShort(std::vector<BYTE>& out, int v)
{
    out.push_back(static_cast<BYTE>(v >> 8));
    out.push_back(static_cast<BYTE>(v));
}

// An application folder of its own, the colours, the trading day and the stock.
void Prepare(const testsupport::TempDir& dir)
{
    // The folder, tables and colours are process-wide, so each benchmark sets them again for its
    // own temporary folder.
    SetAppFolder(FromRealPath(dir.path()));
    data_testing::ResetTables();
    DefaultColorScheme(g_colorTable);
    GetDataTables().m_nTradeDate = 20240103;
    testsupport::AddStock(600000, "浦发银行");
}

// Start plus count reaches 32000 in the last push, which still fits the signed 16-bit fields.
constexpr int kTrades = 32000;
constexpr int kPerPush = 300;

// Splits the day into 107 bodies: 106 of 300 trades and a last one of 200. A full body is a
// 15-byte header and 300 records of 21 bytes, 6315 in all, so its size fits the short that OnReply
// takes.
std::vector<std::vector<BYTE>> TradePushes()
{
    std::vector<std::vector<BYTE>> out;
    for (int start = 0; start < kTrades; start += kPerPush) {
        std::vector<BYTE> b;
        const int n = std::min(kPerPush, kTrades - start);
        PutLong(b, 600000);
        PutLong(b, 10000);
        b.push_back(start == 0 ? 0 : 1);
        // Total so far, index of the first trade, trades in this body: the second body says 600,
        // 300, 300.
        PutShort(b, start + n);
        PutShort(b, start);
        PutShort(b, n);
        for (int i = start; i < start + n; ++i) {
            PutLong(b, 93000 + i % 60);
            PutLong(b, 10000 + i % 50 * 10);
            PutLong(b, 9990);
            PutLong(b, 10010);
            PutLong(b, 100 * (1 + i % 30));
            // Cycles through -1, 0 and 1, with -1 going out as the byte 0xFF.
            b.push_back(static_cast<BYTE>(i % 3 - 1));
        }
        out.push_back(std::move(b));
    }
    return out;
}

void TradeDay(benchmark::State& state, DWORD dwInterval)
{
    testsupport::TempDir dir;
    blocktest::TestHost host(1920, 1080);
    Prepare(dir);
    const std::vector<std::vector<BYTE>> pushes = TradePushes();
    for (auto _ : state) {
        // A new pane per iteration makes the day start from an empty list. The interval is set
        // before any data arrives, and AddData comes before the record is looked up by the pane's
        // m_dwDataID.
        CTradeDetailBlock pane;
        pane.m_dwCacheInterval = dwInterval;
        pane.SetRect(0, 0, 1900, 1000);
        pane.SetStockId(600000);
        pane.AddData();
        CSockData* p = host.m_pSocket->GetSockData(pane.m_dwDataID);
        for (const std::vector<BYTE>& body : pushes) {
            p->OnReply(body.data(), static_cast<short>(body.size()));
            pane.Data(TRUE);
        }
        pane.RemoveData();
        // Overwritten each time round, so the report shows the last iteration's count, not a sum.
        state.counters["cache_writes"] = pane.m_nCacheWrites;
    }
    state.SetItemsProcessed(state.iterations() * kTrades);
}

void BM_TradePushesCachedOncePerSecond(benchmark::State& state)
{
    TradeDay(state, 1000);
}
BENCHMARK(BM_TradePushesCachedOncePerSecond)->Unit(benchmark::kMillisecond);

void BM_TradePushesCachedEveryPush(benchmark::State& state)
{
    TradeDay(state, 0);
}
BENCHMARK(BM_TradePushesCachedEveryPush)->Unit(benchmark::kMillisecond);

void BM_PriceLevels500(benchmark::State& state)
{
    testsupport::TempDir dir;
    blocktest::TestHost host(1920, 1080);
    Prepare(dir);
    std::vector<BYTE> body;
    PutLong(body, 600000);
    PutLong(body, 10000);
    body.push_back(0);
    PutShort(body, 500);
    PutShort(body, 0);
    PutShort(body, 500);
    for (int i = 0; i < 500; ++i) {
        // Prices fall by 10 per level, from 12500 to 7510, so no two records share a level.
        PutLong(body, 12500 - 10 * i);
        PutLong(body, 1000 + i);
        PutLong(body, 500 + i);
    }
    for (auto _ : state) {
        // Built inside the loop so that each merge starts from an empty table and not from the
        // levels of the previous iteration.
        CPriceTableBlock table;
        table.SetRect(0, 0, 1900, 1000);
        table.SetStockId(600000);
        table.AddData();
        CSockData* p = host.m_pSocket->GetSockData(table.m_dwDataID);
        p->OnReply(body.data(), static_cast<short>(body.size()));
        table.Data(TRUE);
        CDC* pDC = host.GetDC();
        table.Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
        table.RemoveData();
    }
}
BENCHMARK(BM_PriceLevels500)->Unit(benchmark::kMillisecond);

}  // namespace
