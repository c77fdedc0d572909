// The charts' and stock pages' readers of outside input: the minute reply
// (decoder and the chart taking it), the stock and index bar replies, the
// headlines of a code, the Level-2 flow panes' replies, the stock figures
// (11261/11121), the drawing-tool file, the history-news document and the
// indicator quick-button file. The first byte chooses the reader.
#include <memory>

#include "FuzzTarget.h"
#include "blocks/StockPages.h"
#include "charts/draw/BoxTool.h"
#include "charts/draw/DrawToolBlock.h"
#include "charts/history/HisPic.h"
#include "charts/history/HistoryNews.h"
#include "charts/history/MinuteRecord.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "charts/intraday/MinutePanes.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/QuickButtonFile.h"

namespace {

// One Shanghai stock with a chart in the widest layout, made once.
CMinuteChartBlock& Chart()
{
    static CMinuteChartBlock* pChart = [] {
        GetDataTables().m_nTradeDate = 20240105;
        auto* pGoods = new CGoods;
        pGoods->m_cMarket = 0;
        pGoods->m_nCode = 600000;
        pGoods->SetName("浦发银行", 8);
        pGoods->SetTypeMask();
        if (GetDataTables().AddStock(pGoods) < 0) delete pGoods;
        auto* p = new CMinuteChartBlock(600000);
        p->m_nLayoutMode = 10;
        p->Init();
        p->SetRect(0, 0, 1000, 600);
        return p;
    }();
    return *pChart;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t choice = in.Byte();
    const BOOL bFlag = in.Byte() & 1;
    const std::string body = in.Rest();
    const BYTE* p = reinterpret_cast<const BYTE*>(body.data());
    const int n = static_cast<int>(body.size());
    switch (choice % 12) {
    case 0: {
        MinuteReplyHeader head;
        MinuteRecord minutes[MINUTE_SLOTS] = {};
        if (DecodeMinuteHeader(p, n, head)) {
            const int nEnd = DecodeMinutes(p, n, head, bFlag, minutes);
            fuzz::FuzzCheck(nEnd >= 0 && nEnd <= MINUTE_SLOTS, "minutes stay in the day");
        }
        break;
    }
    case 1:
        if (!bFlag) {
            Chart().TakeMinuteReply(p, n, FALSE);
            break;
        }
        // A reply during a replay: the day the replay draws on.
        Chart().TakeReplayMinutes(p, n);
        fuzz::FuzzCheck(Chart().m_replayBase.size() <= MINUTE_SLOTS, "the replay's minutes stay in the day");
        Chart().ReplayTo(150000);
        fuzz::FuzzCheck(Chart().m_nMinuteCount >= 0 && Chart().m_nMinuteCount <= MINUTE_SLOTS, "replayed minutes stay in the day");
        break;
    case 2: {
        BarReplyHeader head;
        std::vector<BarRecord> bars;
        std::vector<int32_t> last;
        if (DecodeStockBarReply(p, n, head, bars, last))
            fuzz::FuzzCheck(static_cast<size_t>(head.nCount) == bars.size() && head.nCount * 48 <= n, "stock bars in the body");
        break;
    }
    case 3: {
        BarReplyHeader head;
        std::vector<BarRecord> bars;
        if (DecodeIndexBarReply(p, n, head, bars))
            fuzz::FuzzCheck(static_cast<size_t>(head.nCount) == bars.size() && head.nCount * 32 <= n, "index bars in the body");
        break;
    }
    case 4: {
        ChartHeadlineReply reply;
        if (DecodeChartHeadlineReply(p, n, reply))
            fuzz::FuzzCheck(reply.items.size() <= static_cast<size_t>(n), "headlines in the body");
        break;
    }
    case 5: Chart().m_bigOrderPane.ClearFlowData(); Chart().m_bigOrderPane.ReadFlowReply(p, n); break;
    case 6: Chart().m_ddxPane.ClearFlowData(); Chart().m_ddxPane.ReadFlowReply(p, n); break;
    case 7: Chart().m_bbdPane.ClearFlowData(); Chart().m_bbdPane.ReadFlowReply(p, n); break;
    case 8: {
        StockBasicsReply reply;
        if (DecodeStockBasicsReply(p, n, reply)) {
            fuzz::FuzzCheck(reply.strBasicText.GetLength() <= 100 && reply.strAdvice.GetLength() <= 256, "texts within their fields");
            Chart();  // the record of 600000 exists
            StoreStockBasics(reply);
        }
        break;
    }
    case 9: {
        // What loads must save and load again to the same tools.
        const auto tools = ParseToolFile(p, body.size());
        const std::string again = BuildToolFile(tools);
        const auto reread = ParseToolFile(reinterpret_cast<const BYTE*>(again.data()), again.size());
        fuzz::FuzzCheck(reread.size() == tools.size(), "a saved tool file loads the same tools");
        fuzz::FuzzCheck(BuildToolFile(reread) == again, "a saved tool file saves the same bytes");
        break;
    }
    case 10: {
        fuzz::Scratch& scratch = fuzz::Scratch::Get();
        scratch.Reset();
        scratch.Write("news.xml", body);
        (void)ParseHistoryNews(CString("news.xml"));
        break;
    }
    default: {
        const std::vector<CString> names = SplitIndicatorLines(body);
        for (const CString& s : names) fuzz::FuzzCheck(s.Find('\n') < 0, "one name per line");
        break;
    }
    }
    return 0;
}
