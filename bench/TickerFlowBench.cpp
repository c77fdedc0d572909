// The ticker strip's hot path, a burst of 11006 pushes for 300 entries
// decoded into their cells and stock records; and the flow statistics of a
// 100,000-trade day (range, slots, bins and totals) built from scratch.
#include <benchmark/benchmark.h>

#include <vector>

#include "BlockTestHost.h"
#include "blocks/FlowStatBlock.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/IndexTickerBlock.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataRequests.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"

namespace {

// Times four paths: decoding pushes into ticker entries, drawing those entries, taking a request
// serial while many are held, and recomputing flow statistics. Each benchmark sets up a TestHost
// and its data outside the timed loop, so only the repeated work is measured. The ticker and
// serial cases also reset the global data tables first, because stocks and serials live there and
// would carry over from an earlier benchmark.
void PutLong(std::vector<BYTE>& out, DWORD v)
{
    // Most significant byte first: 300 goes out as 00 00 01 2C.
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void BM_TickerPushBurst(benchmark::State& state)
{
    blocktest::TestHost host(1920, 1080);
    data_testing::ResetTables();
    DefaultColorScheme(g_colorTable);
    auto* g = new CGoods;
    g->m_cMarket = 0;
    g->m_nCode = 300;
    g->SetName("沪深300", 8);
    // A negative result means the tables did not take the record, so it is still ours to delete.
    if (GetDataTables().AddStock(g) < 0) delete g;
    CIndexTickerBlock ticker;  // no settings: 300 entries of full code 300
    ticker.SetRect(0, 1031, 1920, 1080);
    ticker.AddData();
    std::vector<BYTE> body;
    PutLong(body, 300);
    PutLong(body, 3500000);
    body.push_back(0);
    body.push_back(3);
    PutLong(body, 3512345);
    PutLong(body, 12345);
    PutLong(body, 987654321);
    std::vector<CSockData*> records;
    // Looked up once, after AddData, so that the loop times decoding and not the search by data
    // ID.
    for (const CIndexQuoteBlock* p : ticker.m_arIndexBlocks) records.push_back(host.m_pSocket->GetSockData(p->m_dwDataID));
    for (auto _ : state) {
        // Every record gets the same 22-byte body, and Data then runs once for the whole burst,
        // not once per push.
        for (CSockData* p : records) p->OnReply(body.data(), static_cast<short>(body.size()));
        ticker.Data(TRUE);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_TickerPushBurst);

// One paint of the strip's entry row at 1920 pixels: every entry lays its
// figures out by their widths and draws them (3 entries as the demo has, or
// 300 without settings).
void BM_TickerRowDraw(benchmark::State& state)
{
    blocktest::TestHost host(1920, 1080);
    data_testing::ResetTables();
    DefaultColorScheme(g_colorTable);
    CIndexTickerBlock ticker;
    // The constructor has already filled the strip with default entries. The vector holds raw
    // pointers, so they are deleted before clear() drops them, and the row then has exactly
    // state.range(0) entries.
    for (CIndexQuoteBlock* p : ticker.m_arIndexBlocks) delete p;
    ticker.m_arIndexBlocks.clear();
    for (int i = 0; i < state.range(0); ++i) {
        auto* p = new CIndexQuoteBlock;
        ticker.m_arIndexBlocks.push_back(p);
        p->SetStockId(1);
        p->Init();
        const float fValues[3] = {3151.70f, 33.32f, 8645560};
        for (size_t k = 0; k < 3; ++k) p->m_arCells[k]->m_fValue = fValues[k];
    }
    ticker.SetRect(0, 1031, 1920, 1080);
    CDC* pDC = host.GetDC();
    for (auto _ : state) {
        // Calls the entries directly, so the strip's own Draw is not part of the time.
        for (CIndexQuoteBlock* p : ticker.m_arIndexBlocks) p->Draw(pDC, TRUE);
    }
    host.ReleaseDC(pDC);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TickerRowDraw)->Arg(3)->Arg(300);

// A request serial taken while the quote socket holds 200 standing records
// (the allocator passes over theirs).
void BM_RequestSerialAmongHeldRecords(benchmark::State& state)
{
    blocktest::TestHost host(1920, 1080);
    data_testing::ResetTables();
    // Registers itself as the request sink on construction and clears it on destruction, so the
    // tables keep no pointer to a dead local. It is declared after host and therefore destroyed
    // before it. Requests are dropped; only HoldsSerial does real work, by asking the socket.
    class SocketRecords : public CDataRequestSink
    {
    public:
        explicit SocketRecords(CQuoteSocket* pSocket) : m_pSocket(pSocket) { SetDataRequestSink(this); }
        ~SocketRecords() override { SetDataRequestSink(nullptr); }
        void SendRequest(DWORD, WORD, const BYTE*, int) override {}
        void WithdrawRequest(DWORD) override {}
        BOOL HoldsSerial(DWORD dwSerial) override { return m_pSocket->HoldsSerial(dwSerial); }
        CQuoteSocket* m_pSocket;
    } sink(host.m_pSocket);
    for (int i = 0; i < 200; ++i) {
        auto* pData = new CSockData;
        // The serial is taken before the record joins the socket, so each later call already finds
        // the earlier ones held.
        pData->m_header.dwSerial = static_cast<DWORD>(GetDataTables().NextRequestSerial());
        host.m_pSocket->AddSockData(pData);
    }
    for (auto _ : state) benchmark::DoNotOptimize(GetDataTables().NextRequestSerial());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RequestSerialAmongHeldRecords);

void BM_FlowStatsOfABusyDay(benchmark::State& state)
{
    blocktest::TestHost host(1920, 1080);
    CFlowStatBlock block;
    block.SetRect(0, 0, 1900, 1000);
    std::vector<FlowTick> ticks;
    for (int i = 0; i < 100000; ++i) {
        // Spreads the trades evenly over 240 minutes, 120 from 9:30 and 120 from 13:00. For i =
        // 50000 the minute is 120, which gives 13:00 and, with 20 seconds, t = 130020 in HHMMSS
        // form.
        const int nMinute = i * 240 / 100000;
        const int nMinutes = nMinute < 120 ? 9 * 60 + 30 + nMinute : 13 * 60 + nMinute - 120;
        const int t = nMinutes / 60 * 10000 + nMinutes % 60 * 100 + i % 60;
        // Prices step through 10.00 to 11.99, since 7919 shares no factor with 200; volumes run
        // from 100 to 5000. The largest product, 99999 * 7919, still fits an int.
        ticks.push_back({t, 10.0f + static_cast<float>((i * 7919) % 200) / 100.0f, 100.0f * (1 + i % 50), i % 2 ? 2 : 1});
    }
    block.m_ticks = ticks;
    for (auto _ : state) {
        block.Recompute();
        benchmark::DoNotOptimize(block.m_nSlotCount);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_FlowStatsOfABusyDay);

}  // namespace

