// Opening a single-stock page: every child built, laid out and its request
// written (Level-2 layout: intraday chart, ten-level panel, ranking panel,
// tick side panel, inner/outer tab), then the page's 11261 reply decoded and
// the page painted. The count of standing requests is reported beside it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BlockTestHost.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/AppSession.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "pages/PicBlock.h"

namespace {

void PutLong(std::vector<BYTE>& out, int32_t v)
{
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<BYTE>(static_cast<uint32_t>(v) >> s));
}

std::vector<BYTE> BasicsReply()
{
    std::vector<BYTE> out;
    for (int32_t v : {600000, 2830000, 2000000, 560, 7200, 20231231}) PutLong(out, v);
    out.resize(380, 0);
    for (int32_t v : {8500, 900, 1200}) PutLong(out, v);
    return out;
}

struct Fixture
{
    Fixture() : host(1280, 800)
    {
        blocktest::EnsureApp();
        DefaultColorScheme(g_colorTable);
        GetDataTables().ClearStocks();
        auto* g = new CGoods;
        g->m_cMarket = 0;
        g->m_nCode = 600000;
        g->SetName("浦发银行", 8);
        g->SetTypeMask();
        g->m_fValues[0] = 10.0f;
        if (GetDataTables().AddStock(g) < 0) delete g;
        GetAppSession().m_bFree = FALSE;
    }
    blocktest::TestHost host;
};

void BM_OpenStockPageAndPaint(benchmark::State& state)
{
    Fixture f;
    const std::vector<BYTE> reply = BasicsReply();
    int nRecords = 0;
    for (auto _ : state) {
        const int nBefore = f.host.m_pSocket->GetRecordCount();
        auto page = std::make_unique<CPicBlock>();
        page->SetStockId(600000);
        page->Init();
        page->SetRect(0, 0, 1280, 760);
        page->AddData();
        nRecords = f.host.m_pSocket->GetRecordCount() - nBefore;
        if (CSockData* pData = f.host.m_pSocket->GetSockData(page->m_dwBasicsID))
            pData->OnReply(reply.data(), static_cast<short>(reply.size()));
        page->Data(FALSE);
        CDC* pDC = f.host.GetDC();
        page->Draw(pDC, TRUE);
        f.host.ReleaseDC(pDC);
        page->RemoveData();
    }
    // Records the page added; withdrawn ones stay on the socket for reuse.
    state.counters["new_records"] = nRecords;
}
BENCHMARK(BM_OpenStockPageAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace
