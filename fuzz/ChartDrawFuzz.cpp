// What the charts do with the values they decode: a day-bar file or a bar
// reply loaded into the K-line chart, or a minute reply into the intraday
// chart, together with the stock's drawing-tool file; then the chart painted
// into an image with the tools shown, hit-tested over its price pane, driven
// by a script of mouse steps, keys (zooms about a cross-hair among them) and
// tool commands (new tools dragged, tools picked and moved, deleted) and its
// tools saved and loaded again. A few ex-rights events of the stock mark and
// adjust the bars of every period.
//
// Input: the chart (byte), the period, the visible bars, the layout, the size
// (two words), the tool file and the bars or reply (runs), then the mouse
// script: steps of a byte and two coordinate words.
#include <algorithm>
#include <memory>

#include "ChartTestSupport.h"
#include "DataTreeFuzz.h"
#include "FuzzGui.h"
#include "charts/draw/DrawToolBlock.h"
#include "charts/history/HisPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/AppSession.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/Dialog.h"
#include "platform/File.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/SystemPath.h"

namespace {

constexpr int kMaxWidth = 1600;
constexpr int kMaxHeight = 1000;

blocktest::TestHost& Host()
{
    static blocktest::TestHost& host = [&]() -> blocktest::TestHost& {
        blocktest::TestHost& h = fuzz::GuiHost(kMaxWidth, kMaxHeight);
        charttest::LoadTestFormulas();
        return h;
    }();
    return host;
}

// The chart's stock and the market index, as the table holds them before
// each input (a reply writes the stock's quote values).
CGoods& Stock()
{
    fuzz::EnsureStock(1, "上证指数");
    CGoods* pStock = fuzz::EnsureStock(600000, "浦发银行");
    std::fill(std::begin(pStock->m_fValues), std::end(pStock->m_fValues), 0.0f);
    pStock->m_fValues[0] = 10.0f;
    pStock->m_fFloatShares = 1.0e6f;
    return *pStock;
}

// Every tool of the chart tested at points across its price pane, and the
// pointer shape there, as a mouse move over the chart does.
void HitTestAcross(CDrawToolBlock& chart)
{
    CRect rc;
    chart.GetPriceRect(&rc);
    const int nStepX = std::max(1, (rc.Width() + 15) / 16), nStepY = std::max(1, (rc.Height() + 11) / 12);
    for (int y = rc.top - 4; y <= rc.bottom + 4; y += nStepY)
        for (int x = rc.left - 4; x <= rc.right + 4; x += nStepX) {
            int nPart = 0;
            if (chart.HitTestTools(x, y, &nPart))
                fuzz::FuzzCheck(nPart >= 1 && nPart <= 3, "a hit names a point or the whole tool");
            (void)chart.GetToolCursor(x, y);
        }
}

// A zoom of the K-line chart leaves every slot of a window short of the
// newest bar to a bar, and the cross-hair on a drawn bar.
void CheckZoomedWindow(CDrawToolBlock& block)
{
    auto* p = dynamic_cast<CHisPic*>(&block);
    if (!p || p->m_nEndVisible >= p->m_nBarCount) return;
    fuzz::FuzzCheck(p->m_nRightBlank == 0, "no empty slot before the newest bar");
    if (p->m_nCursorBar >= 0)
        fuzz::FuzzCheck(p->m_nCursorBar >= p->m_nFirstVisible && p->m_nCursorBar < p->m_nEndVisible,
                        "the cross-hair on a drawn bar");
}

// A key of the chart: zoom in or out, a cursor step, the cross-hair placed
// by a click with drawing mode off (the zooms then go about it), Esc, the
// chip panel (its figures dated by the day of a bar of any period) or an
// indicator typed on the chart (a pane more, the count kept with it).
void Key(CDrawToolBlock& chart, int nKey, CPoint pt)
{
    if (nKey == 4) {
        chart.m_nToolCmd = TOOL_CMD_OFF;
        chart.LButtonDown(pt);
        chart.LButtonUp(pt);
        return;
    }
    if (nKey == 5) {
        chart.KeyDown(VK_ESCAPE);
        return;
    }
    if (nKey > 5) {
        chart.OnKeyCode(nKey == 6 ? "ZNZ" : "KDJ");
        return;
    }
    static const UINT kKeys[4] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};
    auto* pKLine = dynamic_cast<CHisPic*>(&chart);
    const short nVisible = pKLine ? pKLine->m_nVisible : 0;
    chart.KeyDown(kKeys[nKey]);
    if (pKLine && pKLine->m_nVisible != nVisible) CheckZoomedWindow(chart);
}

// The mouse script: each step a kind and a point in or around the chart.
void RunScript(CDrawToolBlock& chart, fuzz::Input& in, int cx, int cy)
{
    // A whole paint under the sanitizers costs as much as the rest of a
    // step list: a few of them per input.
    int nPaints = 0;
    for (int nSteps = 0; in.Left() > 0 && nSteps < 64; ++nSteps) {
        const BYTE kind = in.Byte();
        const CPoint pt(static_cast<int>(in.Word() % (cx + 40)) - 20, static_cast<int>(in.Word() % (cy + 40)) - 20);
        switch (kind % 10) {
        case 0: chart.LButtonDown(pt); break;
        case 1:
        case 2: chart.MouseMove(pt); break;
        case 3: chart.LButtonUp(pt); break;
        case 4: chart.RButtonDown(pt); break;
        case 5: chart.RButtonUp(pt); break;
        // A tool command of the tool bar (select, the figures, delete) or
        // drawing mode off.
        case 6: chart.m_nToolCmd = kind / 10 % 20 == 19 ? TOOL_CMD_OFF : ID_TOOL_SELECT + kind / 10 % 19; break;
        case 7: chart.OnCommand(kind & 0x80 ? ID_TOOL_DELETE : ID_DRAW_MODE_OFF); break;
        case 8: Key(chart, kind / 10 % 8, pt); break;
        default:
            if (nPaints++ < 2) fuzz::PaintBlock(chart);
            break;
        }
    }
    // A drag of the left button the script left open ends where it stands
    // (one of the right button ends as the chart goes).
    chart.LButtonUp(CPoint(cx / 2, cy / 2));
}

// What is on the chart saves and loads again as the same tools.
void SaveAndReload(CDrawToolBlock& chart)
{
    chart.SaveTools();
    const std::string saved = BuildToolFile(chart.m_tools);
    const size_t nTools = chart.m_tools.size();
    chart.m_tracker.m_pTool = nullptr;
    chart.LoadTools();
    fuzz::FuzzCheck(chart.m_tools.size() == nTools, "saved tools load again");
    fuzz::FuzzCheck(BuildToolFile(chart.m_tools) == saved, "reloaded tools save the same bytes");
}

// What a user does with a chart and its tools: looks at it, points at the
// tools, drags and picks, and the tools go to the file.
void Exercise(CDrawToolBlock& chart, fuzz::Input& in, int cx, int cy)
{
    chart.m_nToolCmd = ID_TOOL_SELECT;
    fuzz::PaintBlock(chart);
    HitTestAcross(chart);
    RunScript(chart, in, cx, cy);
    fuzz::PaintBlock(chart);
    SaveAndReload(chart);
    chart.RemoveData();
}

void FeedReply(CBlockBase& chart, DWORD dwSerial, const std::string& body)
{
    CSockData* pData = Host().m_pSocket->GetSockData(dwSerial);
    if (!pData || body.empty()) return;
    // A reply is at most one message's body.
    const size_t n = std::min<size_t>(body.size(), 8192 - 50);
    pData->OnReply(reinterpret_cast<const BYTE*>(body.data()), static_cast<short>(n));
    chart.Data(TRUE);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InitGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const BYTE byChart = in.Byte();
    const BYTE byPeriod = in.Byte();
    const BYTE byVisible = in.Byte();
    const BYTE byLayout = in.Byte();
    const int cx = 200 + in.Word() % (kMaxWidth - 199);
    const int cy = 150 + in.Word() % (kMaxHeight - 149);
    const std::string tools = in.Run(100 + 100 * 24);
    const std::string bars = in.Run(8192);

    fuzz::Scratch::Get().Reset();
    Host();
    GetDataTables().m_nTradeDate = 20240105;
    GetAppSession().m_strUser = "trader";
    CGoods& stock = Stock();
    // The data tree's folders of the stock, as the program makes them.
    for (int n = 0; n <= PERIOD_MIN60; ++n) MakeSureDirectoryPathExists(stock.GetToolFilePath(n));
    MakeSureDirectoryPathExists(stock.GetHisDayFilePath(PERIOD_DAY));
    MakeSureDirectoryPathExists(stock.GetHisMinFilePath(PERIOD_MIN5));

    if (byChart % 3 == 2) {
        // The intraday chart: the tool file of index 0, the minute reply.
        SaveFileAtomically(stock.GetToolFilePath(0), tools);
        CMinuteChartBlock chart(600000);
        chart.m_nLayoutMode = byLayout % 13;
        chart.Init();
        chart.SetRect(0, 0, cx, cy);
        chart.TakeMinuteReply(reinterpret_cast<const BYTE*>(bars.data()), static_cast<int>(bars.size()), FALSE);
        Exercise(chart, in, cx, cy);
    } else {
        // The K-line chart of a period: its day or minute file, or the
        // server's bar reply over an empty file.
        const short nPeriod = static_cast<short>(PERIOD_DAY + byPeriod % 9);
        SaveFileAtomically(stock.GetToolFilePath(nPeriod), tools);
        const BOOL bFile = byChart % 3 == 0;
        if (bFile)
            SaveFileAtomically(nPeriod <= PERIOD_YEAR ? stock.GetHisDayFilePath(nPeriod) : stock.GetHisMinFilePath(nPeriod),
                               bars);
        // Ex-rights events, which the chart takes in every period: before
        // any bar, on a weekend, on a trading day, after the last bar.
        GetDataTables().m_exRights.RemoveAll();
        for (const int nDate : {19990101, 20231209, 20240102, 20240106}) {
            ExRightRecord rec{};
            rec.m_nCode = 600000;
            rec.m_nDate = nDate;
            rec.m_nBonusShares = 100;
            rec.m_nDividend = 40;
            GetDataTables().m_exRights.InsertSorted(rec);
        }
        CHisPic chart;
        chart.SetStockId(600000);
        chart.m_nPeriod = nPeriod;
        // The built-in stack of sub-charts or the settings' three.
        chart.m_bDefaultCharts = byLayout & 1;
        chart.Init();
        chart.m_nKLineType = 1 + (byLayout >> 1) % 4;
        chart.m_nAdjustMode = static_cast<signed char>((byLayout >> 3) % 3);
        chart.m_nVisible = static_cast<short>(10 + byVisible);
        chart.SetRect(0, 0, cx, cy);
        chart.AddData();
        if (!bFile) FeedReply(chart, chart.m_dwDataID, bars);
        // A bar of the history's end asked for the adjustment: the same
        // bytes answer it, then the server keeps quiet for two ticks.
        std::vector<DWORD>& queue = Host().m_pSocket->m_sendQueue;
        if (std::count(queue.begin(), queue.end(), chart.m_dwEdgeDataID)) {
            if (byVisible & 1) FeedReply(chart, chart.m_dwEdgeDataID, bars);
            chart.OnTimer();
            chart.OnTimer();
        }
        Exercise(chart, in, cx, cy);
    }
    return 0;
}
