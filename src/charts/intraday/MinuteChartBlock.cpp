// The intraday chart's data: construction, today's cache file, the standing
// request 11113 with its replies and pushes, the quote line 11005, the
// Level-2 panes' requests and the replay of a recorded day.
#include "charts/intraday/MinuteChartBlock.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/NewsListBlock.h"
#include "blocks/QuoteCell.h"
#include "charts/history/DataWindows.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "data/HisDataSet.h"
#include "data/MinuteDataSet.h"
#include "data/TradingTime.h"
#include "net/QuoteServerSocket.h"
#include "net/QuoteSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"
#include "platform/Sync.h"
#include "platform/SystemPath.h"

namespace {

void PutLong(BYTE* p, int32_t v) { PutNetField(p, &v, 4); }
void PutShort(BYTE* p, int16_t v) { PutNetField(p, &v, 2); }

int TradeDate()
{
    CDataTables& tables = GetDataTables();
    CSingleLock lock(&tables.m_dataLock, TRUE);
    return tables.m_nTradeDate;
}

// Sends a 4-byte body (the full code) under the serial.
void SendCodeRequest(DWORD dwSerial, WORD wType, int nFullCode)
{
    CSockData* pData = GetOrAddRequest(dwSerial, wType);
    if (!pData) return;
    pData->m_header.wType = wType;
    PutLong(pData->m_pBody, nFullCode);
    pData->m_nBodyLen = 4;
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(dwSerial);
}

float ReviewValue(const ReviewRecord& rec, int nField)
{
    float f = 0;
    std::memcpy(&f, reinterpret_cast<const BYTE*>(&rec) + 20 + 4 * nField, 4);
    return f;
}

}  // namespace

CMinuteChartBlock::CMinuteChartBlock() { Construct(-1); }

CMinuteChartBlock::CMinuteChartBlock(int nFullCode) { Construct(nFullCode); }

void CMinuteChartBlock::Construct(int nFullCode)
{
    m_nStockId = nFullCode;
    m_pMinutes.reset(new MinuteRecord[MINUTE_SLOTS]());
    CMinutePane* panes[] = {&m_pricePane, &m_volumePane, &m_forcePane, &m_bigOrderPane,
                            &m_ratioPane, &m_ddxPane,    &m_bbdPane};
    for (CMinutePane* p : panes) p->m_pChart = this;
    CDataTables& tables = GetDataTables();
    m_dwDataID = static_cast<DWORD>(tables.NextRequestSerial());
    m_dwQuoteID = static_cast<DWORD>(tables.NextRequestSerial());
    m_dwDdxID = static_cast<DWORD>(tables.NextRequestSerial());
    m_dwBbdID = static_cast<DWORD>(tables.NextRequestSerial());
    CGoods* pStock = GetStock();
    m_bThreeDecimals = pStock && (pStock->IsShanghaiB() || pStock->IsFund() || pStock->IsWarrant());
    // The read-outs of another chart's cursor go with it.
    if (GetKLineDataBar().IsShown()) GetKLineDataBar().Show(FALSE);
    if (GetQuoteInfoBar().IsShown()) GetQuoteInfoBar().Show(FALSE);
}

CMinuteChartBlock::~CMinuteChartBlock() = default;  // the popup, news list and records go with it

CGoods* CMinuteChartBlock::GetStock() const
{
    return m_nStockId >= 0 ? GetDataTables().FindStock(m_nStockId) : nullptr;
}

void CMinuteChartBlock::UpdateDataKind()
{
    static const short kKinds[13] = {0, 1, 1, 6, 3, 4, 5, 0, 1, 3, 1, 1, 1};
    if (m_nLayoutMode >= 0 && m_nLayoutMode <= 12) m_nDataKind = kKinds[m_nLayoutMode];
}

void CMinuteChartBlock::Init()
{
    UpdateDataKind();
    LoadTools();
    if (!m_pNewsList) m_pNewsList = std::make_unique<CNewsListBlock>();
    m_pNewsList->SetStockId(m_nStockId);
    m_pNewsList->Init();
}

void CMinuteChartBlock::AddData()
{
    if (m_bReplay) {
        // Asked again (a reconnect, a layout switch): the replay's minutes
        // and the lower pane's figures.
        m_bFresh = TRUE;
        RequestMinutes();
        RequestLowerPaneFlow();
        return;
    }
    if (m_pNewsList && m_nStockId >= 0) m_pNewsList->LoadTodayNews(m_nStockId % 1000000);
    m_bFresh = TRUE;
    m_nMinuteCount = 0;
    if (CGoods* pStock = GetStock()) {
        const int nTradeDate = TradeDate();
        if (m_nDate == 0 || m_nDate == nTradeDate) {
            m_fPrevClose = pStock->GetFieldValue(0);
            // Before the open, with no volume, the record holds no range of
            // today (it holds the stored list's figures): the chart stands
            // around the previous close from its first paint, as the server's
            // minutes and a replay of that moment have it, not at the stored
            // range until its minutes come.
            const BOOL bNoRange = g_nServerTime > 0 && g_nServerTime < 93000 && pStock->GetFieldValue(5) <= 0;
            m_fHigh = bNoRange ? 0.0f : pStock->GetFieldValue(3);
            m_fLow = bNoRange ? 0.0f : pStock->GetFieldValue(4);
            m_fAvgVolume = pStock->GetFieldValue(20);
            const int n = ReadMinuteCache(pStock->GetMinuteFilePath(), TradeDate(), m_pMinutes.get());
            m_nMinuteCount = static_cast<short>(n);
            OnMinutesChanged(0, n, FALSE);
        }
    }
    RequestMinutes();
    if (!m_quoteCells.empty()) RequestQuoteLine();
    RequestLowerPaneFlow();
}

void CMinuteChartBlock::RequestLowerPaneFlow()
{
    if (m_nLayoutMode == 10) RequestBigOrderFlow();
    else if (m_nLayoutMode == 11) RequestDdx();
    else if (m_nLayoutMode == 12) RequestBbd();
}

void CMinuteChartBlock::RequestMinutes()
{
    CSockData* pData = GetOrAddRequest(m_dwDataID, MSG_MINUTES);
    if (!pData) return;
    m_bKind1Sent = m_nDataKind == 1;
    pData->m_header.wType = MSG_MINUTES;
    PutLong(pData->m_pBody, m_nStockId);
    PutShort(pData->m_pBody + 4, m_nDataKind);
    PutLong(pData->m_pBody + 6, m_nDate);
    pData->m_nBodyLen = 10;
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(m_dwDataID);
}

void CMinuteChartBlock::RequestQuoteLine()
{
    CGoods* pStock = GetStock();
    for (auto& pCell : m_quoteCells) {
        pCell->m_fBase = pStock ? pStock->GetFieldValue(0) : 1.0f;
        if (!pStock) {
            pCell->m_fValue = 0;
        } else if (pCell->m_nFieldId == -1) {
            pCell->SetName(pStock->m_szName, GOODS_NAME_SIZE);
        } else {
            pCell->m_fValue = pStock->GetFieldValue(pCell->m_nFieldId);
        }
    }
    CSockData* pData = GetOrAddRequest(m_dwQuoteID, MSG_QUOTE_LINE);
    if (!pData) return;
    pData->m_header.wType = MSG_QUOTE_LINE;
    const int n = std::min<int>(static_cast<int>(m_quoteCells.size()), (SOCKDATA_BUFFER_SIZE - 6) / 2);
    PutLong(pData->m_pBody, m_nStockId);
    PutShort(pData->m_pBody + 4, static_cast<int16_t>(n));
    for (int i = 0; i < n; ++i) PutShort(pData->m_pBody + 6 + 2 * i, m_quoteCells[static_cast<size_t>(i)]->m_nFieldId);
    pData->m_nBodyLen = static_cast<short>(6 + 2 * n);
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(m_dwQuoteID);
}

void CMinuteChartBlock::ReadQuoteLine()
{
    CSockData* pData = TakeReply(m_dwQuoteID);
    if (!pData) return;
    const BYTE* p = pData->m_pReply;
    const int nLength = pData->m_nReplyLen;
    if (nLength < 10) return;
    int32_t nCode = 0, nPrev = 0;
    int16_t n = 0;
    GetNetField(&nCode, p, 4);
    if (nCode != m_nStockId) return;
    GetNetField(&nPrev, p + 4, 4);
    GetNetField(&n, p + 8, 2);
    CGoods* pStock = GetStock();
    const float fPrev = ScaleFieldValue(0, nPrev);
    if (pStock) pStock->m_fValues[0] = fPrev;
    if (n != static_cast<int>(m_quoteCells.size())) return;
    // A reply shorter than its cells (laid out otherwise than asked) is not
    // read at all: its bytes would land in the wrong cells.
    int nNeeded = 10;
    for (auto& pCell : m_quoteCells) nNeeded += pCell->m_nFieldId == -1 ? 8 : 4;
    if (nLength < nNeeded) return;
    int at = 10;
    for (auto& pCell : m_quoteCells) {
        if (pCell->m_nFieldId == -1) {
            // An empty name never replaces the one the stock record holds.
            if (p[at] != 0) {
                pCell->SetName(reinterpret_cast<const char*>(p + at), 8);
                if (pStock) pStock->SetName(reinterpret_cast<const char*>(p + at), 8);
            }
            at += 8;
        } else {
            int32_t raw = 0;
            GetNetField(&raw, p + at, 4);
            at += 4;
            pCell->m_fBase = fPrev;
            pCell->m_fValue = ScaleFieldValue(pCell->m_nFieldId, raw);
            if (pStock && pCell->m_nFieldId >= 0 && pCell->m_nFieldId < GOODS_VALUE_COUNT)
                pStock->m_fValues[pCell->m_nFieldId] = pCell->m_fValue;
        }
    }
    if (m_bRedrawAllowed) {
        CBlockDC dc;
        if (dc)
            for (auto& pCell : m_quoteCells) pCell->Draw(dc, TRUE, 0, 0, 0, "");
    }
}

void CMinuteChartBlock::CancelQuoteLine() { WithdrawRequest(m_dwQuoteID); }

void CMinuteChartBlock::ForgetOtherFlow()
{
    // The figures of another stock or day go; those of this one stay until
    // the answer replaces them (asked again, the answer may have come before
    // a second asking reached the server, and none follows it).
    const int nDate = TradeDate();
    if (m_nFlowStock == m_nStockId && m_nFlowDate == nDate) return;
    m_bigOrderPane.ClearFlowData();
    m_ddxPane.ClearFlowData();
    m_bbdPane.ClearFlowData();
    m_nFlowStock = m_nStockId;
    m_nFlowDate = nDate;
}

void CMinuteChartBlock::RequestBigOrderFlow()
{
    ForgetOtherFlow();
    SendCodeRequest(SERIAL_BIG_ORDER_FLOW, MSG_BIG_ORDER_FLOW, m_nStockId);
    m_bBigOrderFlowAsked = TRUE;
}

void CMinuteChartBlock::RequestDdx()
{
    ForgetOtherFlow();
    SendCodeRequest(m_dwDdxID, MSG_MINUTE_DDX, m_nStockId);
}

void CMinuteChartBlock::RequestBbd()
{
    ForgetOtherFlow();
    SendCodeRequest(m_dwBbdID, MSG_INDEX_BBD, m_nStockId);
}

void CMinuteChartBlock::CancelBigOrderFlow()
{
    // The request's serial is one for every chart: a chart that did not ask
    // (the 大势 tab's going) leaves another chart's standing.
    if (!m_bBigOrderFlowAsked) return;
    m_bBigOrderFlowAsked = FALSE;
    WithdrawRequest(SERIAL_BIG_ORDER_FLOW);
}
void CMinuteChartBlock::CancelDdx() { WithdrawRequest(m_dwDdxID); }
void CMinuteChartBlock::CancelBbd() { WithdrawRequest(m_dwBbdID); }

void CMinuteChartBlock::RemoveData()
{
    // A news popup (a window of its own) goes with the chart it belongs to.
    HideNewsFlash();
    // The screen goes and with it the data window: a chart shown again
    // starts without the price query's cross-hair.
    if (m_bPriceQuery || m_nCursor >= 0) {
        m_bPriceQuery = 0;
        m_nCursor = -1;
        m_nCursorY = -1;
    }
    // The day's minutes stand through a replay (they are what it shows):
    // a chart that goes while replaying withdraws them.
    WithdrawRequest(m_dwDataID);
    CancelBigOrderFlow();
    CancelDdx();
    CancelBbd();
    if (m_bReplay) return;
    if (!m_quoteCells.empty()) CancelQuoteLine();
}

BOOL CMinuteChartBlock::TakeMinuteReply(const BYTE* pBody, int nLength, BOOL bDraw)
{
    MinuteReplyHeader head;
    if (!DecodeMinuteHeader(pBody, nLength, head)) return FALSE;
    if (head.nFullCode != m_nStockId || head.nDate != m_nDate) return FALSE;
    m_fPrevClose = head.fPrevClose;
    m_fHigh = head.fHigh;
    m_fLow = head.fLow;
    m_fAvgVolume = head.fAvgVolume;
    if (head.bContinuation == 0 || m_bFresh) {
        m_nMinuteCount = 0;
        m_bFresh = FALSE;
    }
    CGoods* pStock = GetStock();
    const int nFirst = std::min<int>(std::max<int>(head.nFirst, 0), MINUTE_SLOTS);
    // A continuation past the minutes held (the first message of a fresh
    // chart a push of the standing request) leaves those between unsent.
    const BOOL bWhole = nFirst <= m_nMinuteCount;
    const int nEnd = DecodeMinutes(pBody, nLength, head, pStock && pStock->IsIndex(), m_pMinutes.get());
    m_nMinuteCount = static_cast<short>(nEnd);
    OnMinutesChanged(nFirst, nEnd, bDraw);
    if (pStock) {
        const int nTradeDate = TradeDate();
        if (m_nDate == 0 || m_nDate == nTradeDate) {
            pStock->m_fValues[0] = m_fPrevClose;
            pStock->m_fValues[3] = m_fHigh;
            pStock->m_fValues[4] = m_fLow;
            pStock->m_fValues[20] = m_fAvgVolume;
            // The cache keeps the last whole day sent, not one with a hole.
            if (bWhole) WriteMinuteCache(pStock->GetMinuteFilePath(), TradeDate(), m_pMinutes.get(), m_nMinuteCount);
        }
    }
    return TRUE;
}

void CMinuteChartBlock::Data(BOOL bDraw)
{
    if (m_bReplay) {
        if (CSockData* pData = TakeReply(m_dwDataID)) TakeReplayMinutes(pData->m_pReply, pData->m_nReplyLen);
    } else if (CSockData* pData = TakeReply(m_dwDataID)) {
        m_bDataArrived = TRUE;
        TakeMinuteReply(pData->m_pReply, pData->m_nReplyLen, bDraw);
    }
    struct
    {
        short nLayout;
        DWORD dwSerial;
        CMinutePane* pPane;
    } flows[3] = {{10, SERIAL_BIG_ORDER_FLOW, &m_bigOrderPane}, {11, m_dwDdxID, &m_ddxPane}, {12, m_dwBbdID, &m_bbdPane}};
    // The lower pane's figures stand through a replay too: it shows those of
    // the minutes finished by the replay's moment (FlowMinutes).
    for (auto& f : flows) {
        if (m_nLayoutMode != f.nLayout) continue;
        if (CSockData* pData = TakeReply(f.dwSerial))
            if (f.pPane->ReadFlowReply(pData->m_pReply, pData->m_nReplyLen) && bDraw && !m_bHide) RedrawBlock(this);
    }
    if (!m_bReplay && !m_quoteCells.empty()) ReadQuoteLine();
}

void CMinuteChartBlock::OnMinutesChanged(int nFirst, int nEnd, BOOL bDraw)
{
    const BOOL bChanged = UpdateRanges(nFirst, nEnd);
    // A new scale puts another value under the pointer than the label says.
    if (bChanged) HideCursorTips();
    if (!bDraw || m_bHide) return;
    if (!m_bRedrawAllowed) {
        m_bRedrawPending = 1;
        return;
    }
    if (bChanged) {
        RedrawBlock(this);
        return;
    }
    {
        CBlockDC dc;
        if (dc) DrawCursorTitles(dc);
    }
    if (CBlockHost* pHost = GetBlockHost()) {
        CRect rc(IndexToX(static_cast<short>(nFirst - 1)), m_rcChart.top, IndexToX(static_cast<short>(nEnd + 1)) + 1,
                 m_rcChart.bottom);
        pHost->Invalidate(&rc);
    }
}

BOOL CMinuteChartBlock::UpdateRanges(int nFirst, int nEnd)
{
    MinuteRecord* m = m_pMinutes.get();
    for (int i = std::max(nFirst, 0); i < nEnd && i < MINUTE_SLOTS; ++i) {
        if (m[i].price == 0) m[i].price = i > 0 ? m[i - 1].price : m_fPrevClose;
        if (m_nDataKind != 3 && m[i].volume == 0) {
            if (i > 0) {
                m[i].volume = m[i - 1].volume;
                m[i].amount = m[i - 1].amount;
            } else {
                m[i].amount = 0;
            }
        }
        if (m_nDataKind == 1 && i > 0 && m[i].buyForce == 0 && m[i].sellForce == 0) {
            m[i].buyForce = m[i - 1].buyForce;
            m[i].sellForce = m[i - 1].sellForce;
        }
        if (m_nDataKind == 6) {
            if (m[i].avgPrice == 0) m[i].avgPrice = i > 0 ? m[i - 1].avgPrice : m_fPrevClose;
            if (!(m[i].buyForce >= 0)) m[i].buyForce = i > 0 ? m[i - 1].buyForce : 50;
        }
    }
    BOOL bChanged = m_pricePane.UpdateRange(static_cast<short>(nFirst), static_cast<short>(nEnd));
    if (m_volumePane.UpdateRange(static_cast<short>(nFirst), static_cast<short>(nEnd))) bChanged = TRUE;
    if (UpdateLowerPane(nFirst, nEnd)) bChanged = TRUE;
    return bChanged;
}

CMinutePane* CMinuteChartBlock::LowerPane()
{
    switch (m_nLayoutMode) {
    case 1: case 8: return &m_forcePane;
    case 2: case 5: case 6: return &m_ratioPane;
    case 10: return &m_bigOrderPane;
    case 11: return &m_ddxPane;
    case 12: return &m_bbdPane;
    default: return nullptr;
    }
}

BOOL CMinuteChartBlock::UpdateLowerPane(int nFirst, int nEnd)
{
    CMinutePane* p = LowerPane();
    if (!p) return FALSE;
    if (m_nLayoutMode == 11) nFirst = 0;
    return p->UpdateRange(static_cast<short>(nFirst), static_cast<short>(nEnd));
}

void CMinuteChartBlock::ResetData()
{
    m_nMinuteCount = 0;
    m_fPrevClose = 1.0f;
    m_fHigh = 1.1f;
    m_fLow = 0.9f;
    m_fAvgVolume = 0;
    m_nDate = 0;
    std::memset(m_pMinutes.get(), 0, sizeof(MinuteRecord) * MINUTE_SLOTS);
    UpdateRanges(0, 0);
}

void CMinuteChartBlock::SetStockId(long nFullCode)
{
    if (nFullCode == m_nStockId) return;
    CBlockBase::SetStockId(nFullCode);
    HideCursorTips();
    CGoods* pStock = GetStock();
    m_bThreeDecimals = pStock && (pStock->IsShanghaiB() || pStock->IsFund() || pStock->IsWarrant());
    ResetData();
    for (auto& pCell : m_quoteCells) {
        if (pCell->m_nFieldId == -1) {
            char name[8] = {};
            if (pStock) std::memcpy(name, pStock->m_szName, std::min<size_t>(8, sizeof(pStock->m_szName)));
            pCell->SetName(name, 8);
        } else {
            pCell->m_bThreeDecimals = m_bThreeDecimals;
            pCell->m_fValue = 0;
        }
    }
    LoadTools();
}

void CMinuteChartBlock::SetDate(long nDate)
{
    if (nDate == m_nDate) return;
    const int nOld = m_nDate;
    ResetData();
    m_nDate = static_cast<int>(nDate);
    if (nOld == 0 || nDate == 0) SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    AddData();
    RedrawBlock(this);
}

// -- replay

namespace {

// Of nCount minutes the server sent, those finished: its newest one was
// still running when it was sent.
int BaseMinutesDone(int nCount)
{
    return nCount >= MINUTE_SLOTS ? MINUTE_SLOTS : std::max(nCount - 1, 0);
}

// The minutes whose trades are all done by a replay's moment.
int ReplayMinutesFinishedBy(long nMoment)
{
    if (nMoment >= 150000) return MINUTE_SLOTS;
    const LONG i = TimeToMinuteIndex(nMoment);
    if (i < 0) return 0;
    // A moment at a minute's last second has all of that minute's trades.
    return std::min<int>(nMoment % 100 == 59 ? i + 1 : i, MINUTE_SLOTS);
}

}  // namespace

BOOL CMinuteChartBlock::HasReplayDay()
{
    CGoods* pStock = GetStock();
    // The client records only today's pushes: a chart of another day has
    // nothing to replay.
    if (!pStock || (m_nDate != 0 && m_nDate != TradeDate())) return FALSE;
    if (m_nMinuteCount > 0) return TRUE;
    for (const CHisDataSet* pSet : pStock->m_dataSets)
        if (pSet && pSet->m_nKind == DATASET_INTRADAY && pSet->m_nCount > 0) return TRUE;
    return GetFileSize(pStock->GetReviewFilePath()) >= REVIEW_RECORD_SIZE;
}

void CMinuteChartBlock::BeginReplay()
{
    // The day's minutes as the server sends them are the replay's minutes:
    // the shown ones, or for a chart built during a replay the cached ones.
    m_replayBase.clear();
    m_fReplayPrevClose = 0;
    m_fReplayAvgVolume = m_fAvgVolume;
    if (m_nDate == 0 || m_nDate == TradeDate()) {
        if (m_nMinuteCount > 0) {
            m_replayBase.assign(m_pMinutes.get(), m_pMinutes.get() + std::min<int>(m_nMinuteCount, MINUTE_SLOTS));
            m_fReplayPrevClose = m_fPrevClose;
        } else if (CGoods* pStock = GetStock()) {
            std::vector<MinuteRecord> cached(MINUTE_SLOTS);
            const int n = ReadMinuteCache(pStock->GetMinuteFilePath(), TradeDate(), cached.data());
            cached.resize(static_cast<size_t>(n));
            m_replayBase = std::move(cached);
            m_fReplayPrevClose = pStock->GetFieldValue(0);
        }
    }
    m_nReplayBaseDone = BaseMinutesDone(static_cast<int>(m_replayBase.size()));
    ResetData();
    CBlockBase::BeginReplay();
    // They go on standing, so every minute finished by the replay clock is
    // the server's, also those after the replay began; so do the lower
    // pane's figures of those minutes.
    m_bFresh = TRUE;
    m_nReplayFinished = 0;
    RequestMinutes();
    RequestLowerPaneFlow();
}

void CMinuteChartBlock::EndReplay()
{
    m_replayBase.clear();
    m_nReplayBaseDone = 0;
    CBlockBase::EndReplay();
}

void CMinuteChartBlock::TakeReplayMinutes(const BYTE* pBody, int nLength)
{
    MinuteReplyHeader head;
    if (!DecodeMinuteHeader(pBody, nLength, head)) return;
    if (head.nFullCode != m_nStockId || head.nDate != m_nDate) return;
    std::vector<MinuteRecord> minutes(MINUTE_SLOTS);
    // A reply carries the minutes from its first one on: those before stay
    // as the base has them, as the live chart keeps them in place, also for
    // the first reply after the replay began (the standing request's push
    // may come before the answer to the new one, which may itself start past
    // the open: the morning was dropped and drawn at the previous close).
    std::copy(m_replayBase.begin(), m_replayBase.begin() + std::min<size_t>(m_replayBase.size(), MINUTE_SLOTS),
              minutes.begin());
    m_bFresh = FALSE;
    CGoods* pStock = GetStock();
    const int nEnd = DecodeMinutes(pBody, nLength, head, pStock && pStock->IsIndex(), minutes.data());
    minutes.resize(static_cast<size_t>(std::clamp(nEnd, 0, MINUTE_SLOTS)));
    m_replayBase = std::move(minutes);
    // The minutes the server has now sent finished, when this reply goes on
    // from the base's finished ones or its running one; otherwise no more
    // than before.
    const int nDone = BaseMinutesDone(static_cast<int>(m_replayBase.size()));
    const int nFirst = std::clamp<int>(head.nFirst, 0, MINUTE_SLOTS);
    m_nReplayBaseDone = nFirst <= m_nReplayBaseDone ? nDone : std::min(m_nReplayBaseDone, nDone);
    m_fReplayPrevClose = head.fPrevClose;
    m_fReplayAvgVolume = head.fAvgVolume;
    // The cache holds the day's leading minutes as the server sent them, the
    // last one counted running by a chart that starts from it: the finished
    // ones and the running one after them. The minutes a reply past the base
    // left unsent (empty) stay out of it, so a chart built now (F5 back to
    // the intraday chart) does not show them as the server's finished ones.
    const int nWhole = m_nReplayBaseDone > 0 ? std::min(static_cast<int>(m_replayBase.size()), m_nReplayBaseDone + 1) : 0;
    if (nWhole > 0 && pStock && (m_nDate == 0 || m_nDate == TradeDate()))
        WriteMinuteCache(pStock->GetMinuteFilePath(), TradeDate(), m_replayBase.data(), nWhole);
    // The chart stays at the moment of the replay's last step, as every
    // other pane does until the next: the server's minutes sent since, of
    // the market beyond that moment, wait for it. A chart that had neither
    // records nor minutes at its step (built during a paused replay: the 大势
    // tab's index, whose minutes are asked for only then) shows those
    // finished by the step's clock as they come; it stayed empty until the
    // next step.
    if (m_nReplayTime > 0) {
        auto* pSet = dynamic_cast<CMinuteDataSet*>(m_pReplayData);
        const std::span<const ReviewRecord> records =
            pSet ? pSet->ReplayRecords(m_nReplayTime) : std::span<const ReviewRecord>();
        if (records.empty() && m_nReplayFinished == 0)
            m_nReplayFinished = std::min(ReplayMinutesFinishedBy(m_nReplayMoment), ReplayBaseDone());
        ShowReplayMoment(records);
    }
}

void CMinuteChartBlock::ReplayTo(long nTime)
{
    auto* pSet = dynamic_cast<CMinuteDataSet*>(m_pReplayData);
    const std::span<const ReviewRecord> records = pSet ? pSet->ReplayRecords(nTime) : std::span<const ReviewRecord>();
    if (!GetStock()) return;
    m_nReplayTime = static_cast<int>(nTime);
    if (records.empty()) {
        // No record yet (they come with the subscription): the minutes the
        // server had sent by this step, finished by the clock; a minute it
        // sends later waits for the next step (with none sent by this one,
        // those finished by the clock show as they come: TakeReplayMinutes).
        m_nReplayMoment = nTime;
        m_nReplayFinished = std::min(ReplayMinutesFinishedBy(nTime), ReplayBaseDone());
    } else {
        // The replay's moment, which the board and the trade lists show too:
        // the minutes finished by then, the running one as its record had it.
        const ReplayedMoment moment = ReplayedMomentAt(records, nTime);
        m_nReplayMoment = moment.nTime;
        m_nReplayFinished = moment.Known() ? ReplayMinutesFinishedBy(moment.nTime) : 0;
    }
    ShowReplayMoment(records);
}

void CMinuteChartBlock::ShowReplayMoment(std::span<const ReviewRecord> records)
{
    const int nRecords = static_cast<int>(records.size());
    const long nMoment = m_nReplayMoment;
    const int nCountBefore = m_nMinuteCount;
    // The minute a trade at the moment counts in, as the server's minutes
    // count it.
    const LONG nRunning = TimeToMinuteIndex(nMoment);
    const int nFinished = m_nReplayFinished;
    // Built anew from the day at every step; the panes' scales stay until
    // OnMinutesChanged compares them, so a changed scale redraws the axes.
    std::memset(m_pMinutes.get(), 0, sizeof(MinuteRecord) * MINUTE_SLOTS);
    // The previous close is known before anything of the day: the scale
    // stands around it from the first step.
    const CGoods* pStock = GetStock();
    const float fKnownClose = pStock ? pStock->m_fValues[0] : 0.0f;
    m_fPrevClose = m_fReplayPrevClose != 0 ? m_fReplayPrevClose
                   : nRecords > 0          ? ReviewValue(records[0], 0)
                   : fKnownClose > 0       ? fKnownClose
                                           : 1.0f;
    m_fHigh = m_fLow = 0;
    // The five days' volume the server's minutes came with, as the live
    // chart has it: the volume ratio reads it.
    m_fAvgVolume = m_fReplayAvgVolume;
    BOOL bRange = FALSE;
    int nCount = 0;
    const int nFromBase = std::min(nFinished, ReplayBaseDone());
    for (int i = 0; i < nFromBase; ++i) {
        const MinuteRecord& m = m_replayBase[static_cast<size_t>(i)];
        m_pMinutes[i] = m;
        if (m.price > 0) {
            m_fHigh = bRange ? std::max(m_fHigh, m.price) : m.price;
            m_fLow = bRange ? std::min(m_fLow, m.price) : m.price;
            bRange = TRUE;
        }
        nCount = i + 1;
    }
    // Every other minute up to the moment (the running one, those the
    // server's minutes lack): the newest record taken in it by then.
    std::vector<int> taken(MINUTE_SLOTS, -1);
    int nNewest = -1;
    for (int k = 0; k < nRecords; ++k) {
        const ReviewRecord& r = records[static_cast<size_t>(k)];
        if (r.m_nTime > nMoment) continue;
        if (nNewest < 0 || r.m_nTime >= records[static_cast<size_t>(nNewest)].m_nTime) nNewest = k;
        const LONG i = TimeToMinuteIndex(r.m_nTime);
        if (i < nFromBase || i > std::max<LONG>(nRunning, nFinished - 1) || i >= MINUTE_SLOTS) continue;
        int& t = taken[static_cast<size_t>(i)];
        if (t < 0 || r.m_nTime >= records[static_cast<size_t>(t)].m_nTime) t = k;
    }
    for (int i = nFromBase; i < MINUTE_SLOTS; ++i) {
        if (taken[static_cast<size_t>(i)] < 0) continue;
        const ReviewRecord& r = records[static_cast<size_t>(taken[static_cast<size_t>(i)])];
        MinuteRecord& m = m_pMinutes[i];
        m.price = ReviewValue(r, 2);
        m.volume = ReviewValue(r, 5);
        m.amount = ReviewValue(r, 6);
        m.buyForce = ReviewValue(r, 8) + ReviewValue(r, 12) + ReviewValue(r, 16) + ReviewValue(r, 33) + ReviewValue(r, 35);
        m.sellForce = ReviewValue(r, 10) + ReviewValue(r, 14) + ReviewValue(r, 18) + ReviewValue(r, 37) + ReviewValue(r, 39);
        nCount = i + 1;
    }
    if (nNewest >= 0) {
        // The day's high and low as the newest record had them.
        const ReviewRecord& r = records[static_cast<size_t>(nNewest)];
        const float fHigh = ReviewValue(r, 3), fLow = ReviewValue(r, 4);
        if (fHigh > 0) m_fHigh = bRange ? std::max(m_fHigh, fHigh) : fHigh;
        if (fLow > 0) m_fLow = bRange ? std::min(m_fLow, fLow) : fLow;
    }
    m_nMinuteCount = static_cast<short>(nCount);
    if (nCount < nCountBefore) {
        // Back in time: the minutes after the clock go from the screen.
        UpdateRanges(0, nCount);
        HideCursorTips();
        if (!m_bHide) RedrawBlock(this);
        return;
    }
    OnMinutesChanged(0, nCount, TRUE);
}
