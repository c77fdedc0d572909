// The quote blocks' reply decoders: the index quote (11006) and market
// statistics (11021) of the ticker, the day's trades of the flow statistics
// (30010, accumulated over replies), the ranking tables and the top lists
// (11108). The first byte chooses the reader; the blocks live across inputs
// as they do across replies. The ranking blocks' mark then goes onto a row
// the rest of the first byte picks, as a user marks it, so the next reply
// places the mark on that stock wherever it ranks.
#include "FuzzTarget.h"
#include "blocks/FlowStatBlock.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/RankTableBlock.h"
#include "blocks/TopListBlock.h"
#include "data/DataTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CIndexQuoteBlock* pIndex = [] {
        GetDataTables().m_nTradeDate = 20240105;
        auto* p = new CIndexQuoteBlock;
        p->SetStockId(1);
        p->Init();
        return p;
    }();
    static CFlowStatBlock* pFlow = [] {
        auto* p = new CFlowStatBlock;
        p->SetStockId(600000);
        p->SetRect(0, 0, 400, 300);
        return p;
    }();
    static CRankTableBlock* pRank = new CRankTableBlock;
    static CTopListBlock* pTop = new CTopListBlock;

    fuzz::Input in(data, size);
    const uint8_t choice = in.Byte();
    const int mark = choice / 5;
    const std::string body = in.Rest();
    const BYTE* p = reinterpret_cast<const BYTE*>(body.data());
    const int n = static_cast<int>(body.size());
    switch (choice % 5) {
    case 0: pIndex->DecodeQuoteReply(p, n); break;
    case 1: pIndex->DecodeStatsReply(p, n); break;
    case 2:
        if (pFlow->DecodeReply(p, n)) pFlow->Recompute();
        break;
    case 3: pRank->DecodeReply(p, n, nullptr); break;
    default: pTop->DecodeTopReply(p, n, nullptr); break;
    }
    for (CRankTableBlock* pBlock : {static_cast<CRankTableBlock*>(pRank), static_cast<CRankTableBlock*>(pTop)}) {
        pBlock->m_nCurTable = static_cast<short>(mark % RANK_TABLE_COUNT);
        const CRankTable& t = pBlock->m_tables[pBlock->m_nCurTable];
        const int nRow = mark / RANK_TABLE_COUNT % RANK_TABLE_ROWS;
        if (nRow < t.m_nRowCount) pBlock->m_nMarkedStock = t.m_rows[nRow].nFullCode;
        pBlock->GetCurrentStock();
    }
    return 0;
}
