// The charts' hot paths: an 11107 reply of 2500 day bars through Recalc (the
// ex-rights adjustment, the ten calculators and seven sub-charts evaluated by
// the formula code) to a painted K-line chart; the ex-rights adjustment of
// 2500 bars with 60 events; the chip distribution at 300
// bars x 500 buckets; a mouse move over a K-line chart with ten drawing
// tools; a save of its tools with three more charts of the stock open; an 11113 push to a repainted intraday chart. The floor
// beside each is the same bytes copied once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "BlockTestHost.h"
#include "ChartTestSupport.h"
#include "TestSupport.h"
#include "charts/draw/BoxTool.h"
#include "charts/draw/DrawToolBlock.h"
#include "charts/history/ChipDistribution.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaList.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/SystemPath.h"

using namespace charttest;

namespace {

struct Fixture
{
    Fixture() : host(1600, 1000)
    {
        blocktest::EnsureApp();
        // The chart keeps its settings in the application folder: one of its
        // own, not the folder the bench is run from.
        SetAppFolder(FromRealPath(dir.path()));
        data_testing::ResetTables();
        DefaultColorScheme(g_colorTable);
        LoadTestFormulas();
        auto* g = new CGoods;
        g->m_cMarket = 0;
        g->m_nCode = 600000;
        g->SetName("浦发银行", 8);
        g->SetTypeMask();
        g->m_fValues[0] = 10.0f;
        g->m_fFloatShares = 1.0e6f;
        if (GetDataTables().AddStock(g) < 0) delete g;
    }
    testsupport::TempDir dir;
    blocktest::TestHost host;
};

// An 11107 body of n bars from index first.
int BenchClose(int i) { return 10000 + static_cast<int>(2000 * std::sin(i / 40.0)) + i; }

std::vector<BYTE> BarReply(int nTotal, int nFirst, int n) { return DayBarReply(nTotal, nFirst, n, 0, 20000101, BenchClose); }

void BM_KLineReplyToPaintedChart(benchmark::State& state)
{
    Fixture f;
    CHisPic chart;
    chart.SetStockId(600000);
    chart.m_nChartNum = 6;
    chart.Init();
    chart.m_nVisible = 300;
    chart.SetRect(0, 0, 1600, 1000);
    chart.AddData();
    CSockData* pData = f.host.m_pSocket->GetSockData(chart.m_dwDataID);
    // 2500 bars in replies of 170 (what an 8192-byte body holds).
    std::vector<std::vector<BYTE>> replies;
    for (int first = 0; first < 2500; first += 170) replies.push_back(BarReply(2500, first, std::min(170, 2500 - first)));
    for (auto _ : state) {
        chart.ResetBars();
        for (const auto& r : replies) {
            pData->OnReply(r.data(), static_cast<short>(r.size()));
            chart.Data(FALSE);
        }
        CDC* pDC = f.host.GetDC();
        chart.Draw(pDC, TRUE);
        f.host.ReleaseDC(pDC);
    }
    state.SetItemsProcessed(state.iterations() * 2500);
}
BENCHMARK(BM_KLineReplyToPaintedChart)->Unit(benchmark::kMillisecond);

void BM_KLineFloor_CopyReplies(benchmark::State& state)
{
    std::vector<std::vector<BYTE>> replies;
    for (int first = 0; first < 2500; first += 170) replies.push_back(BarReply(2500, first, std::min(170, 2500 - first)));
    std::vector<BYTE> sink(8192);
    for (auto _ : state) {
        for (const auto& r : replies) std::memcpy(sink.data(), r.data(), r.size());
        benchmark::DoNotOptimize(sink.data());
    }
}
BENCHMARK(BM_KLineFloor_CopyReplies);

// 前复权 and 后复权 of 2500 day bars carrying 60 ex-rights events, some of
// them on days without a bar, then 前复权 of a window far back (its first
// 300 bars) that takes the events of the bars after it.
void BM_AdjustBars2500With60Events(benchmark::State& state)
{
    std::vector<BarRecord> raw(2500);
    for (int i = 0; i < 2500; ++i) {
        BarRecord& b = raw[static_cast<size_t>(i)];
        std::memset(&b, 0, sizeof(b));
        b.m_nDate = WeekdayDate(i);
        b.m_fOpen = b.m_fHigh = b.m_fLow = b.m_fClose = static_cast<float>(BenchClose(i)) / 1000;
        b.m_fAmount = 1.0e6f;
    }
    CExRightArray events;
    for (int k = 0; k < 60; ++k) {
        ExRightRecord rec{};
        rec.m_nCode = 600000;
        // Every third event on the Saturday before its bar.
        const int nDay = WeekdayDate(40 * k + 20);
        rec.m_nDate = k % 3 == 0 ? WeekdayDate(40 * k + 20 - 1) + 1 : nDay;
        rec.m_nBonusShares = 100;
        rec.m_nDividend = 50;
        events.InsertSorted(rec);
    }
    std::vector<BarRecord> adj(raw.size());
    for (auto _ : state) {
        for (int nMode : {1, 2}) {
            adj = raw;
            AdjustBars(raw.data(), adj.data(), 0, 2500, nMode, events, 600000, PERIOD_DAY);
        }
        adj = raw;
        AdjustBars(raw.data(), adj.data(), 0, 300, 1, events, 600000, PERIOD_DAY, raw.back().m_nDate);
        benchmark::DoNotOptimize(adj.data());
    }
    state.SetItemsProcessed(state.iterations() * 5300);
}
BENCHMARK(BM_AdjustBars2500With60Events)->Unit(benchmark::kMicrosecond);

void BM_ChipDistribution300x500(benchmark::State& state)
{
    CGoods stock;
    stock.m_nCode = 600000;
    stock.m_fFloatShares = 1.0e6f;
    std::vector<float> closes;
    for (int i = 0; i < 300; ++i) closes.push_back(10 + 2 * std::sin(i / 20.0f));
    const std::vector<BarRecord> bars = MakeBars(closes);
    std::vector<ChipBucket> chips;
    int32_t nMax = 0;
    ChipStats stats;
    for (auto _ : state) {
        CalcChips(bars.data(), 0, 0, 300, bars[299].m_nDate, stock, chips, nMax, stats);
        benchmark::DoNotOptimize(chips.data());
    }
    state.counters["buckets"] = static_cast<double>(chips.size());
}
BENCHMARK(BM_ChipDistribution300x500)->Unit(benchmark::kMicrosecond);

// The chart of 600000 with 300 bars shown on a 1600 x 1000 rectangle, its
// bars taken from two replies.
void LoadThreeHundredBars(Fixture& f, CHisPic& chart)
{
    chart.SetStockId(600000);
    chart.Init();
    chart.m_nVisible = 300;
    chart.SetRect(0, 0, 1600, 1000);
    chart.AddData();
    CSockData* pData = f.host.m_pSocket->GetSockData(chart.m_dwDataID);
    for (int first = 0; first < 300; first += 150) {
        const std::vector<BYTE> r = BarReply(300, first, 150);
        pData->OnReply(r.data(), static_cast<short>(r.size()));
        chart.Data(FALSE);
    }
}

// A mouse move in select mode over a K-line chart of 300 bars carrying ten
// drawing tools with the chip distribution on: the host's hit tests for the
// pointer's shape, the cursor step and the sub-charts' titles; then one
// full paint with the tools drawn.
void BM_MouseMoveOverTenTools(benchmark::State& state)
{
    Fixture f;
    CHisPic chart;
    LoadThreeHundredBars(f, chart);
    chart.OnKeyCode("ZNZ");
    CRect rc;
    chart.GetPriceRect(&rc);
    const UINT tools[10] = {33952, 33953, 33954, 33955, 33957, 33960, 33961, 33962, 33963, 33966};
    for (int i = 0; i < 10; ++i) {
        auto p = CreateToolForCommand(tools[i]);
        p->m_pOwner = &chart;
        p->m_rect = CRect(rc.left + 40 + i * 30, rc.bottom - 40 - i * 10, rc.left + 240 + i * 40, rc.top + 60 + i * 12);
        p->ScreenToData();
        chart.m_tools.push_back(std::move(p));
    }
    chart.m_nToolCmd = ID_TOOL_SELECT;
    {
        CDC* pDC = f.host.GetDC();
        chart.Draw(pDC, TRUE);
        f.host.ReleaseDC(pDC);
    }
    chart.MoveCursor(150, rc.top + 100);
    int x = rc.left + 1;
    for (auto _ : state) {
        chart.MouseMove(CPoint(x, rc.top + rc.Height() / 2));
        x = x + 7 < rc.right ? x + 7 : rc.left + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MouseMoveOverTenTools)->Unit(benchmark::kMicrosecond);

// The ten tools of a K-line chart of 300 bars written to the tool file while
// three more charts of the stock and period are open (a page kept for Back,
// a panel, a floating window): the write and what the other charts do to
// show the file.
void BM_SaveToolsWithFourChartsOpen(benchmark::State& state)
{
    Fixture f;
    CreateDirectory("data");
    CreateDirectory("data\\shanghai");
    CreateDirectory("data\\shanghai\\Tool");
    CHisPic charts[4];
    for (CHisPic& chart : charts) LoadThreeHundredBars(f, chart);
    CHisPic& chart = charts[0];
    CRect rc;
    chart.GetPriceRect(&rc);
    for (int i = 0; i < 10; ++i) {
        auto p = CreateToolForCommand(33954);
        p->m_pOwner = &chart;
        p->m_rect = CRect(rc.left + 40 + i * 30, rc.bottom - 40 - i * 10, rc.left + 240 + i * 40, rc.top + 60 + i * 12);
        p->ScreenToData();
        chart.m_tools.push_back(std::move(p));
    }
    for (auto _ : state) {
        if (!chart.SaveTools()) state.SkipWithError("the tool file was not written");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveToolsWithFourChartsOpen)->Unit(benchmark::kMicrosecond);

// The final drawing of an arc tool and a Fibonacci arc tool whose figures
// reach well past the K-line chart's price pane (points near its corners),
// as a user draws them over a long move: only what the pane shows is
// rasterised.
void BM_ArcToolsPastThePane(benchmark::State& state)
{
    Fixture f;
    CHisPic chart;
    LoadThreeHundredBars(f, chart);
    CRect rc;
    chart.GetPriceRect(&rc);
    std::vector<std::unique_ptr<BoxTool>> tools;
    for (UINT nCmd : {33967u, 33968u}) {
        auto p = CreateToolForCommand(nCmd);
        p->m_pOwner = &chart;
        p->m_rect = CRect(rc.left + 20, rc.bottom - 20, rc.right - 20, rc.top + 20);
        p->ScreenToData();
        tools.push_back(std::move(p));
    }
    for (auto _ : state) {
        CDC* pDC = f.host.GetDC();
        for (auto& p : tools) p->Draw(pDC, FALSE);
        f.host.ReleaseDC(pDC);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArcToolsPastThePane)->Unit(benchmark::kMicrosecond);

void BM_IntradayPushToRepaint(benchmark::State& state)
{
    Fixture f;
    CMinuteChartBlock chart(600000);
    chart.Init();
    chart.SetRect(0, 0, 1600, 1000);
    chart.AddData();
    CSockData* pData = f.host.m_pSocket->GetSockData(chart.m_dwDataID);
    auto reply = [](BYTE bContinue, int nFirst, int n) {
        std::vector<BYTE> out;
        PutLong(out, 600000);
        PutShort(out, 0);
        PutLong(out, 0);
        PutLong(out, 10000);
        PutLong(out, 10500);
        PutLong(out, 9500);
        PutLong(out, 100000);
        out.push_back(bContinue);
        PutShort(out, static_cast<int16_t>(nFirst));
        PutShort(out, static_cast<int16_t>(n));
        for (int i = nFirst; i < nFirst + n; ++i) {
            PutLong(out, 10000 + 5 * (i % 40));
            PutLong(out, 1000 * (i + 1));
            PutLong(out, 1000000 * (i + 1));
        }
        return out;
    };
    const std::vector<BYTE> day = reply(0, 0, 200);
    pData->OnReply(day.data(), static_cast<short>(day.size()));
    chart.Data(FALSE);
    const std::vector<BYTE> push = reply(1, 199, 2);
    for (auto _ : state) {
        pData->OnReply(push.data(), static_cast<short>(push.size()));
        chart.Data(TRUE);
        CDC* pDC = f.host.GetDC();
        chart.Draw(pDC, TRUE);
        f.host.ReleaseDC(pDC);
    }
}
BENCHMARK(BM_IntradayPushToRepaint)->Unit(benchmark::kMicrosecond);

void BM_IntradayFloor_CopyPush(benchmark::State& state)
{
    std::vector<BYTE> push(31 + 2 * 12, 1), sink(8192);
    for (auto _ : state) {
        std::memcpy(sink.data(), push.data(), push.size());
        benchmark::DoNotOptimize(sink.data());
    }
}
BENCHMARK(BM_IntradayFloor_CopyPush);

}  // namespace
