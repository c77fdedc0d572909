// The quote list's hot paths: decoding an 11010 full page and a burst of
// pushes into the rows, and painting a full 1920x1080 list into the view's
// backing image.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BlockTestHost.h"
#include "QuoteListReply.h"
#include "SentRequest.h"
#include "data/DataTables.h"
#include "blocks/SectorRanking.h"
#include "blocks/StockListBlock.h"
#include "data/Goods.h"
#include "controls/ColorTable.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"

namespace {

// A list of 2000 Shanghai A shares on a 1920x1080 view.
struct BenchList
{
    BenchList() : host(1920, 1080)
    {
        data_testing::ResetTables();
        DefaultColorScheme(g_colorTable);
        for (int i = 0; i < 2000; ++i) {
            auto* g = new CGoods;
            g->m_cMarket = 0;
            g->m_nCode = 600000 + i;
            g->SetName("浦发银行", 8);
            g->SetTypeMask();
            g->m_fValues[FIELD_PRECLOSE] = 10.0f;
            if (GetDataTables().AddStock(g) < 0) delete g;
        }
        list.m_group.m_strClass = SYSTEM_GROUP_CLASS;
        list.m_group.m_strName = "沪A股";
        list.m_group.m_nTypeMask = GetCategoryMask("沪A股");
        list.Init();
        list.SetRect(0, 0, 1920, 1040);
        list.AddData();
    }

    // A reply of the kind with n records, prices moving with the seed.
    std::vector<BYTE> Reply(BYTE cKind, int n, int nSeed) const
    {
        return benchreply::QuoteListReply(list.m_fields, list.RequestKey(), static_cast<WORD>(list.m_nFirstRow), cKind,
                                         n, nSeed);
    }

    void Deliver(const std::vector<BYTE>& body, BOOL bDraw)
    {
        testsupport::SendQueuedRequest(*host.m_pSocket, list.m_dwDataID);
        CSockData* pData = host.m_pSocket->GetSockData(list.m_dwDataID);
        pData->OnReply(body.data(), static_cast<short>(body.size()));
        list.Data(bDraw);
    }

    blocktest::TestHost host;
    CStockListBlock list;
};

BenchList& Fixture()
{
    static BenchList fixture;
    return fixture;
}

void BM_DecodeFullPage(benchmark::State& state)
{
    BenchList& f = Fixture();
    const std::vector<BYTE> page = f.Reply(0, f.list.m_nRowsPerPage, 1);
    for (auto _ : state) {
        f.Deliver(page, FALSE);
        benchmark::DoNotOptimize(f.list.GetRow(0)->m_fValues[2]);
    }
    state.SetItemsProcessed(state.iterations() * f.list.m_nRowsPerPage);
}
BENCHMARK(BM_DecodeFullPage);

void BM_PushBurstWithRowRepaint(benchmark::State& state)
{
    BenchList& f = Fixture();
    f.Deliver(f.Reply(0, f.list.m_nRowsPerPage, 1), TRUE);
    std::vector<std::vector<BYTE>> pushes;
    for (int k = 0; k < 100; ++k) pushes.push_back(f.Reply(1, 1 + k % 5, k));
    for (auto _ : state) {
        for (const auto& push : pushes) f.Deliver(push, TRUE);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pushes.size()));
}
BENCHMARK(BM_PushBurstWithRowRepaint)->Unit(benchmark::kMillisecond);

void BM_PaintFullList1920x1080(benchmark::State& state)
{
    BenchList& f = Fixture();
    f.Deliver(f.Reply(0, f.list.m_nRowsPerPage, 2), FALSE);
    for (auto _ : state) f.list.Redraw(TRUE);
}
BENCHMARK(BM_PaintFullList1920x1080)->Unit(benchmark::kMillisecond);

// The page request of a sector of 3266 listed codes (a user's sector of
// every stock), sorted locally: the body the list sends for a page.
void BM_LargeSectorPageRequest(benchmark::State& state)
{
    BenchList& f = Fixture();
    CStockGroup saved = f.list.m_group;
    f.list.m_group.m_nTypeMask = 0;
    f.list.m_group.m_nSortField = -100;
    f.list.m_group.m_arCodes.clear();
    for (DWORD i = 0; i < 3266; ++i) f.list.m_group.m_arCodes.push_back(600000 + i);
    std::vector<BYTE> body(MAX_BODY_SIZE);
    for (auto _ : state) benchmark::DoNotOptimize(f.list.BuildRequestBody(body.data(), MAX_BODY_SIZE));
    f.list.m_group = saved;
}
BENCHMARK(BM_LargeSectorPageRequest);

// Ranking a sector of 3266 codes by the code order (the name column's sort):
// the ordering pass a ranking makes whenever a pushed value moves.
void BM_RankLargeSector(benchmark::State& state)
{
    Fixture();
    std::vector<DWORD> codes;
    for (DWORD i = 0; i < 3266; ++i) codes.push_back(i % 2 ? 600000 + i : 1000000 + i);
    CSectorRanking ranking;
    for (auto _ : state) {
        ranking.Ask(codes, FIELD_NAME, 1);
        benchmark::DoNotOptimize(ranking.Order().data());
        ranking.Withdraw();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codes.size()));
}
BENCHMARK(BM_RankLargeSector)->Unit(benchmark::kMicrosecond);

}  // namespace
