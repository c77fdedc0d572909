// The K-line chart's data: construction, bars from the local files and from
// the replies 11107 and 11104, headlines 11117/11118, the write-back, the
// ex-rights adjustment and the recalculation.
#include "charts/history/HisPic.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "charts/history/DataWindows.h"
#include "charts/history/DragLineTracker.h"
#include "charts/history/HistoryNews.h"
#include "charts/history/TechPic.h"
#include "data/GbkField.h"
#include "data/DataTables.h"
#include "data/GoodsFields.h"
#include "data/Goods.h"
#include "formula/IndicatorDef.h"
#include "net/QuoteSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"
#include "platform/Dc.h"

namespace {

void PutLong(BYTE* p, int32_t v) { PutNetField(p, &v, 4); }
void PutShort(BYTE* p, int16_t v) { PutNetField(p, &v, 2); }

const FormulaBar* AsFormulaBars(const BarRecord* p) { return reinterpret_cast<const FormulaBar*>(p); }

// The file records of bars [first, end): prices x 1000 and amount and volume
// truncated; stock bars also keep their previous close, extra value and the
// DDX values.
std::vector<BarFileRecord> ToFileRecords(const BarRecord* pBars, int nFirst, int nEnd, BOOL bStock)
{
    std::vector<BarFileRecord> out(static_cast<size_t>(std::max(nEnd - nFirst, 0)));
    for (int i = nFirst; i < nEnd; ++i) {
        const BarRecord& b = pBars[i];
        BarFileRecord& r = out[static_cast<size_t>(i - nFirst)];
        std::memset(&r, 0, sizeof(r));
        r.m_nDate = b.m_nDate;
        r.m_nOpen = static_cast<int32_t>(b.m_fOpen * 1000);
        r.m_nHigh = static_cast<int32_t>(b.m_fHigh * 1000);
        r.m_nLow = static_cast<int32_t>(b.m_fLow * 1000);
        r.m_nClose = static_cast<int32_t>(b.m_fClose * 1000);
        r.m_nAmount = static_cast<int32_t>(b.m_fAmount);
        r.m_nVolume = static_cast<int32_t>(b.m_fVolume);
        if (!bStock) continue;
        r.m_nPreClose = static_cast<int32_t>(b.m_fPreClose * 1000);
        r.m_nExtra1 = b.m_nExtra1;
        std::memcpy(r.m_fReserved, b.m_fReserved, sizeof(r.m_fReserved));
    }
    return out;
}

// The end of the bars the day file takes: the last whole day's (the trading
// date once it has closed, else the day before); the running day's bar still
// moves with the quotes, and a day file holds whole days only, so every
// stock's file ends at the same day whichever charts were opened.
int WholeDaysEnd(const BarRecord* pBars, int nFirst, int nEnd, short nPeriod)
{
    if (nPeriod != PERIOD_DAY) return nEnd;
    const int nLastWhole = GetDataTables().GetLastWholeDay();
    if (nLastWhole <= 0) return nEnd;
    while (nEnd > nFirst && pBars[nEnd - 1].m_nDate > nLastWhole) --nEnd;
    return nEnd;
}

}  // namespace

std::vector<CHisPic*>& CHisPic::LiveCharts()
{
    static std::vector<CHisPic*> charts;
    return charts;
}

CHisPic::CHisPic()
{
    LiveCharts().push_back(this);
    CDataTables& tables = GetDataTables();
    m_dwNewsDataID = static_cast<DWORD>(tables.NextRequestSerial());
    m_dwDataID = static_cast<DWORD>(tables.NextRequestSerial());
    m_dwIndexDataID = static_cast<DWORD>(tables.NextRequestSerial());
}

CHisPic::~CHisPic()
{
    std::erase(LiveCharts(), this);
    SaveSettingsAndClearCharts(m_bDefaultCharts);
    for (CTechPic* p : m_charts) delete p;
    m_charts.clear();
}

CGoods* CHisPic::GetStock() const
{
    return m_nStockId >= 0 ? GetDataTables().FindStock(m_nStockId) : nullptr;
}

void CHisPic::SetStockId(long nFullCode)
{
    CBlockBase::SetStockId(static_cast<int>(nFullCode));
    m_nStockId = static_cast<int>(nFullCode);
    CGoods* pStock = GetStock();
    m_bThreeDecimals = pStock && (pStock->IsShanghaiB() || pStock->IsFund() || pStock->IsWarrant());
    m_dplxCalc.m_nFullCode = m_gzzbCalc.m_nFullCode = m_ndbCalc.m_nFullCode = m_xdtCalc.m_nFullCode =
        m_smxCalc.m_nFullCode = m_ddxCalc.m_nFullCode = m_ddyCalc.m_nFullCode = static_cast<int>(nFullCode);
    m_exRights.RemoveAll();
    ResetBars();
    ResetIndexBars();
    LoadTools();
    HideCursorTips();
}

void CHisPic::SetPeriod(short nPeriod)
{
    if (nPeriod < PERIOD_DAY || nPeriod > PERIOD_MIN60 || nPeriod == m_nPeriod) return;
    RemoveData();
    HideCursorTips();
    m_nPeriod = nPeriod;
    m_exRights.RemoveAll();
    ResetBars();
    ResetIndexBars();
    // Each period keeps its own drawing tools.
    LoadTools();
    AddData();
    RedrawBlock(this);
}

void CHisPic::SetAdjustMode(int nMode)
{
    if (nMode < 0 || nMode > 2) return;
    m_nAdjustMode = static_cast<signed char>(nMode);
    if (m_nBarCount > 0) Recalc(m_nDataFirst, m_nDataEnd, TRUE, TRUE);
}

// -- arrays

void CHisPic::FitRightBlank()
{
    // A window that leaves ten empty slots or more after the newest bar
    // needs no shift; a blank kept from a fuller window would push a short
    // series (the yearly bars) off the chart's left edge.
    const int nEmpty = m_nVisible - (m_nEndVisible - m_nFirstVisible);
    m_nRightBlank = nEmpty < 10 ? 10 - nEmpty : 0;
}

void CHisPic::ResetBars()
{
    m_fPreClose = 1.0f;
    m_nRightBlank = 0;
    m_nBarCount = -1;
    m_nWanted = m_nVisible;
    m_nDataFirst = m_nDataEnd = 0;
    m_nRunFirst = m_nRunEnd = 0;
    m_nAskedEnd = -1;
    m_nFirstVisible = m_nEndVisible = 0;
    CBarCalc* calcs[] = {&m_pellanCalc, &m_twrCalc, &m_flowCalc, &m_dplxCalc, &m_gzzbCalc,
                         &m_ndbCalc,    &m_xdtCalc, &m_smxCalc,  &m_ddxCalc,  &m_ddyCalc};
    for (CBarCalc* c : calcs) {
        c->m_nPeriod = m_nPeriod;
        c->m_nFirst = c->m_nEnd = 0;
    }
    m_pellanCalc.Clear();
    m_twrCalc.Clear();
    m_flowCalc.Clear();
    m_dplxCalc.Clear();
    m_gzzbCalc.Clear();
    m_ndbCalc.Clear();
    m_xdtCalc.Clear();
    m_smxCalc.Clear();
    m_ddxCalc.Clear();
    m_ddyCalc.Clear();
    for (CTechPic* p : m_charts) {
        p->SetPeriod(m_nPeriod);
        p->ClearResults();
    }
    m_pNews.clear();
    m_nNewsCount = 0;
    m_bCursor = FALSE;
    m_nCursorBar = -1;
    // The chips and their figures belonged to the bars just dropped.
    m_chips.clear();
    m_nChipBar = CHIP_BAR_NONE;
    m_chipStats = ChipStats();
    m_bLocalData = FALSE;
    if (GetKLineDataBar().IsShown()) GetKLineDataBar().Show(FALSE);
    if (GetQuoteInfoBar().IsShown()) GetQuoteInfoBar().Show(FALSE);
}

void CHisPic::ResetIndexBars()
{
    m_nIndexCount = -1;
    m_nIndexFirst = m_nIndexEnd = 0;
}

BOOL CHisPic::GrowBars()
{
    const int nCapacity = std::min<int>(m_nBarCount + 50, 32767);
    if (nCapacity <= m_nBarCapacity) return TRUE;
    std::unique_ptr<BarRecord[]> pBars(new (std::nothrow) BarRecord[static_cast<size_t>(nCapacity)]());
    std::unique_ptr<BarRecord[]> pAdj(new (std::nothrow) BarRecord[static_cast<size_t>(nCapacity)]());
    if (!pBars || !pAdj) {
        m_pBars.reset();
        m_pAdjBars.reset();
        m_nBarCapacity = 0;
        return FALSE;
    }
    if (m_pBars) std::memcpy(pBars.get(), m_pBars.get(), sizeof(BarRecord) * static_cast<size_t>(m_nBarCapacity));
    m_pBars = std::move(pBars);
    m_pAdjBars = std::move(pAdj);
    m_nBarCapacity = static_cast<short>(nCapacity);
    CBarCalc* calcs[] = {&m_pellanCalc, &m_twrCalc, &m_flowCalc, &m_dplxCalc, &m_gzzbCalc,
                         &m_ndbCalc,    &m_xdtCalc, &m_smxCalc,  &m_ddxCalc,  &m_ddyCalc};
    for (CBarCalc* c : calcs) {
        c->m_pBars = AsFormulaBars(m_pAdjBars.get());
        c->m_nCapacity = m_nBarCapacity;
    }
    m_pellanCalc.Alloc();
    m_twrCalc.Alloc();
    m_flowCalc.Alloc();
    m_dplxCalc.Alloc();
    m_gzzbCalc.Alloc();
    m_ndbCalc.Alloc();
    m_xdtCalc.Alloc();
    m_smxCalc.Alloc();
    m_ddxCalc.Alloc();
    m_ddyCalc.Alloc();
    for (CTechPic* p : m_charts) p->SetBarCount();
    return TRUE;
}

BOOL CHisPic::GrowIndexBars()
{
    const int nCapacity = std::min<int>(m_nIndexCount + 50, 32767);
    if (nCapacity <= m_nIndexCapacity) return TRUE;
    std::unique_ptr<BarRecord[]> p(new (std::nothrow) BarRecord[static_cast<size_t>(nCapacity)]());
    if (!p) {
        m_pIndexBars.reset();
        m_nIndexCapacity = 0;
        return FALSE;
    }
    if (m_pIndexBars)
        std::memcpy(p.get(), m_pIndexBars.get(), sizeof(BarRecord) * static_cast<size_t>(m_nIndexCapacity));
    m_pIndexBars = std::move(p);
    m_nIndexCapacity = static_cast<short>(nCapacity);
    return TRUE;
}

void CHisPic::BindSeries(CIndicatorDef& def) const
{
    def.m_pBars = AsFormulaBars(m_pAdjBars.get());
    def.m_pSar = m_pellanCalc.m_pSar.get();
    def.m_pDplx = m_dplxCalc.m_pDplx.get();
    def.m_pGzzb = m_gzzbCalc.m_pGzzb.get();
    def.m_pNdb = m_ndbCalc.m_pNdb.get();
    def.m_pXdt = m_xdtCalc.m_pXdt.get();
    def.m_pSmx = m_smxCalc.m_pSmx.get();
    def.m_pDdx = m_ddxCalc.m_pDdx.get();
    def.m_pDdxv = m_ddxCalc.m_pDdxv.get();
    def.m_pDdy = m_ddyCalc.m_pDdy.get();
    def.m_pDdyv = m_ddyCalc.m_pDdyv.get();
    def.m_nBarCount = std::max<int>(m_nBarCount, 0);
    def.m_nFirst = m_nDataFirst;
    def.m_nEnd = m_nDataEnd;
    def.m_nPeriod = m_nPeriod;
    def.m_nFullCode = m_nStockId;
}

// -- requests

void CHisPic::SendBarRequest(CSockData* pData, WORD wType, int nFullCode, int nSkip)
{
    // The bars of a screen and more, skipping the newest ones already held.
    pData->m_header.wType = wType;
    BYTE* p = pData->m_pBody;
    PutLong(p, nFullCode);
    PutShort(p + 4, m_nPeriod);
    PutShort(p + 6, static_cast<int16_t>(m_nVisible + 125));
    PutShort(p + 8, static_cast<int16_t>(nSkip >= 0 ? nSkip : std::max(0, m_nWanted - m_nVisible)));
    pData->m_nBodyLen = 10;
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(pData->m_header.dwSerial);
}

void CHisPic::ReadLocalBars()
{
    CGoods* pStock = GetStock();
    if (!pStock) return;
    m_fPreClose = pStock->GetFieldValue(0);
    if (m_nPeriod == PERIOD_DAY && !pStock->IsIndex()) GetDataTables().GetStockExRights(m_exRights, m_nStockId);
    const CString strPath =
        m_nPeriod <= PERIOD_YEAR ? pStock->GetHisDayFilePath(m_nPeriod) : pStock->GetHisMinFilePath(m_nPeriod);
    std::vector<BarFileRecord> records;
    if (strPath.IsEmpty() || !ReadBarFile(strPath, records, m_nPeriod <= PERIOD_YEAR, BAR_FILE_MAX_RECORDS)) return;
    m_nBarCount = static_cast<short>(std::min<size_t>(records.size(), 32000));
    if (m_nBarCapacity < m_nBarCount && !GrowBars()) {
        m_nBarCount = -1;
        return;
    }
    m_nBarCount = static_cast<short>(MergeFileRecords(m_nPeriod, records.data(), static_cast<int>(records.size()),
                                                      m_pBars.get(), m_nBarCapacity, TRUE));
    m_nEndVisible = m_nBarCount;
    ClampVisibleRange();
    m_nDataFirst = 0;
    m_nDataEnd = m_nBarCount;
    FitRightBlank();
    Recalc(m_nDataFirst, m_nDataEnd, FALSE, FALSE);
    m_bLocalData = TRUE;
}

void CHisPic::AddData()
{
    RequestIndexBars();
    CSockData* pData = GetOrAddRequest(m_dwDataID, MSG_STOCK_BARS);
    if (pData) {
        if (m_nBarCount < 0) ReadLocalBars();
        SendBarRequest(pData, MSG_STOCK_BARS, m_nStockId);
    }
    if (m_nPeriod == PERIOD_DAY) RequestNews();
    m_bRightBlankSet = FALSE;
    // A new window: its answer may again leave bars before the held ones.
    m_nAskedEnd = -1;
}

void CHisPic::JoinBarRun(short nFirst, short nEnd)
{
    // A reply in several messages comes oldest first, and a record keeps one
    // reply: on a busy machine a message is overwritten by the next before it
    // is read. The held bars stay one run of bars that all came. Messages
    // that do not reach them yet wait as the pending run, which the next
    // message of the same reply continues; a run newer than the held bars
    // with a gap between (a push after a lost message) takes their place,
    // since pushes continue the newest bars. The bars given up are asked
    // again by RequestMissingBars.
    if (m_nRunFirst < m_nRunEnd && nFirst <= m_nRunEnd && nEnd >= m_nRunFirst) {
        nFirst = std::min(nFirst, m_nRunFirst);
        nEnd = std::max(nEnd, m_nRunEnd);
    }
    m_nRunFirst = m_nRunEnd = 0;
    if (m_nDataFirst >= m_nDataEnd || nFirst > m_nDataEnd) {
        m_nDataFirst = nFirst;
        m_nDataEnd = nEnd;
    } else if (nEnd >= m_nDataFirst) {
        m_nDataFirst = std::min(m_nDataFirst, nFirst);
        m_nDataEnd = std::max(m_nDataEnd, nEnd);
    } else {
        m_nRunFirst = nFirst;
        m_nRunEnd = nEnd;
    }
}

BOOL CHisPic::RequestMissingBars(CSockData* pData, BOOL bAgain)
{
    // The window starts before the held bars: the older messages of the
    // answer were lost, or the window moved on while it came. The request
    // ends at the first bar held, so every answer read joins at least its
    // last message to the held bars and the gap closes. Without bAgain each
    // held start is asked for once: an answer that brought nothing older
    // would only be asked again.
    if (m_nDataFirst <= m_nFirstVisible || m_nDataFirst <= 0 || m_nDataFirst > m_nBarCount) return FALSE;
    if (!bAgain && m_nDataFirst == m_nAskedEnd) return FALSE;
    m_nAskedEnd = m_nDataFirst;
    SendBarRequest(pData, MSG_STOCK_BARS, m_nStockId, m_nBarCount - m_nDataFirst);
    return TRUE;
}

void CHisPic::RemoveData()
{
    WithdrawRequest(m_dwDataID);
    CancelNews();
    WithdrawRequest(m_dwIndexDataID);
}

void CHisPic::RequestIndexBars()
{
    CSockData* pData = GetOrAddRequest(m_dwIndexDataID, MSG_INDEX_BARS);
    if (!pData) return;
    const int nIndexCode = m_nStockId < 1000001 ? 1 : 1399001;
    CDataTables& tables = GetDataTables();
    CGoods* pIndex = tables.FindStock(nIndexCode);
    if (m_nIndexCount < 0 && pIndex) {
        const CString strPath =
            m_nPeriod <= PERIOD_YEAR ? pIndex->GetHisDayFilePath(m_nPeriod) : pIndex->GetHisMinFilePath(m_nPeriod);
        std::vector<BarFileRecord> records;
        if (!strPath.IsEmpty() && ReadBarFile(strPath, records, m_nPeriod <= PERIOD_YEAR, BAR_FILE_MAX_RECORDS)) {
            m_nIndexCount = static_cast<short>(std::min<size_t>(records.size(), 32000));
            if (m_nIndexCapacity >= m_nIndexCount || GrowIndexBars()) {
                m_nIndexCount = static_cast<short>(MergeFileRecords(m_nPeriod, records.data(),
                                                                    static_cast<int>(records.size()),
                                                                    m_pIndexBars.get(), m_nIndexCapacity, FALSE));
                m_nIndexFirst = 0;
                m_nIndexEnd = m_nIndexCount;
                m_bIndexBarsLocal = TRUE;
            } else {
                m_nIndexCount = -1;
            }
            CIndexDayData& store = nIndexCode == 1 ? tables.m_indexBarsSH : tables.m_indexBarsSZ;
            store.Load(m_nPeriod <= PERIOD_YEAR, m_nPeriod);
        }
    }
    SendBarRequest(pData, MSG_INDEX_BARS, nIndexCode);
}

void CHisPic::OnIndexBarsData()
{
    CSockData* pData = TakeReply(m_dwIndexDataID);
    if (!pData) return;
    BarReplyHeader head;
    std::vector<BarRecord> bars;
    const int nIndexCode = m_nStockId < 1000001 ? 1 : 1399001;
    if (!DecodeIndexBarReply(pData->m_pReply, pData->m_nReplyLen, head, bars)) return;
    if (head.nFullCode != nIndexCode || head.nPeriod != m_nPeriod) return;
    if (m_bIndexBarsLocal) {
        ResetIndexBars();
        m_bIndexBarsLocal = FALSE;
    }
    if (head.nTotal < 0) return;
    if (m_nIndexCount < 0) {
        m_nIndexCount = head.nTotal;
        m_nIndexFirst = head.nTotal;
    } else if (m_nIndexCount < head.nTotal) {
        m_nIndexCount = head.nTotal;
    }
    if (m_nIndexCapacity < m_nIndexCount && !GrowIndexBars()) return;
    if (head.nFirst < 0) return;
    const int nEnd = std::min<int>(head.nFirst + head.nCount, m_nIndexCount);
    for (int i = head.nFirst; i < nEnd; ++i) m_pIndexBars[i] = bars[static_cast<size_t>(i - head.nFirst)];
    if (nEnd <= head.nFirst) return;
    // The held index bars stay one run of bars that came, as the stock's do:
    // a message of a reply whose older messages were overwritten before they
    // were read leaves a gap, and a run after a gap takes the place of the
    // held one (pushes continue the newest bars); an older run apart from the
    // held one is not counted.
    if (m_nIndexFirst >= m_nIndexEnd || head.nFirst > m_nIndexEnd) {
        m_nIndexFirst = head.nFirst;
        m_nIndexEnd = static_cast<short>(nEnd);
    } else if (nEnd >= m_nIndexFirst) {
        m_nIndexFirst = std::min<short>(m_nIndexFirst, head.nFirst);
        m_nIndexEnd = std::max<short>(m_nIndexEnd, static_cast<short>(nEnd));
    }
    CGoods* pIndex = GetDataTables().FindStock(nIndexCode);
    if (!pIndex) return;
    // Only the bars this message brought go to the file: no bar that never
    // came (dated 0) is written over a day the file holds.
    const int nWholeEnd = WholeDaysEnd(m_pIndexBars.get(), head.nFirst, nEnd, m_nPeriod);
    if (nWholeEnd <= head.nFirst) return;
    std::vector<BarFileRecord> out = ToFileRecords(m_pIndexBars.get(), head.nFirst, nWholeEnd, FALSE);
    pIndex->MergeBarFile(m_nPeriod <= PERIOD_YEAR ? pIndex->GetHisDayFilePath(m_nPeriod)
                                                  : pIndex->GetHisMinFilePath(m_nPeriod),
                         out.data(), static_cast<short>(out.size()), m_nPeriod <= PERIOD_YEAR, m_nPeriod);
}

void CHisPic::Data(BOOL bDraw)
{
    OnIndexBarsData();
    if (CSockData* pData = TakeReply(m_dwDataID)) {
        m_bDataArrived = TRUE;
        BarReplyHeader head;
        std::vector<BarRecord> bars;
        std::vector<int32_t> lastValues;
        if (DecodeStockBarReply(pData->m_pReply, pData->m_nReplyLen, head, bars, lastValues) &&
            head.nFullCode == m_nStockId && head.nPeriod == m_nPeriod) {
            if (m_bLocalData) {
                ResetBars();
                m_bLocalData = FALSE;
            }
            CGoods* pStock = GetStock();
            if (pStock) {
                CDdxCalc::SetCapitalGuard(pStock->m_fFloatShares);
                CDdyCalc::SetCapitalGuard(pStock->m_fFloatShares);
            }
            m_fPreClose = ScaleFieldValue(0, head.nPreClose);
            BOOL bGo = head.nTotal >= 0;
            if (bGo) {
                if (m_nBarCount < 0) {
                    m_nBarCount = head.nTotal;
                    m_nEndVisible = head.nTotal;
                    ClampVisibleRange();
                    m_nDataFirst = head.nTotal;
                } else if (m_nBarCount < head.nTotal) {
                    const BOOL bFollow = m_nEndVisible == m_nBarCount;
                    m_nBarCount = head.nTotal;
                    // The window follows the newest bar; the redraw below is full.
                    if (bFollow) {
                        m_nEndVisible = head.nTotal;
                        ClampVisibleRange();
                    }
                }
                if (m_nBarCapacity < m_nBarCount && !GrowBars()) bGo = FALSE;
            }
            if (bGo && head.nFirst >= 0 && m_pBars) {
                const BOOL bIndex = pStock && pStock->IsIndex();
                const int nEnd = std::min<int>(head.nFirst + head.nCount, m_nBarCount);
                for (int i = head.nFirst; i < nEnd; ++i) {
                    BarRecord b = bars[static_cast<size_t>(i - head.nFirst)];
                    const int32_t last = lastValues[static_cast<size_t>(i - head.nFirst)];
                    if (bIndex) {
                        b.m_nExtra1 = last;
                    } else {
                        b.m_fPreClose = static_cast<float>(last) / 1000;
                        if (b.m_fClose / 10 > b.m_fPreClose || b.m_fPreClose > b.m_fClose * 10) b.m_fPreClose = 0;
                    }
                    m_pBars[i] = b;
                }
                if (nEnd > head.nFirst) JoinBarRun(head.nFirst, static_cast<short>(nEnd));
                if (!m_bRightBlankSet && m_nDataEnd > 0 && m_nEndVisible == m_nDataEnd &&
                    m_nVisible >= m_nEndVisible - m_nFirstVisible) {
                    FitRightBlank();
                    m_bRightBlankSet = TRUE;
                }
                if (head.bIncremental) {
                    // A push took the place of the history reply before it was
                    // read (a record keeps one reply): the history is asked again.
                    RequestMissingBars(pData, TRUE);
                    Recalc(head.nFirst, static_cast<short>(std::max<int>(nEnd, head.nFirst)), TRUE, bDraw);
                } else {
                    const BOOL bWhole = m_nFirstVisible >= m_nDataFirst && m_nDataEnd >= m_nEndVisible;
                    const BOOL bPending = m_nRunFirst < m_nRunEnd;
                    const BOOL bAsked = !bWhole && !bPending && RequestMissingBars(pData, FALSE);
                    // The held bars are drawn once the window is whole, and
                    // also when no more is coming for it.
                    if (bWhole || (!bPending && !bAsked && m_nDataFirst > m_nFirstVisible))
                        Recalc(m_nDataFirst, m_nDataEnd, TRUE, bDraw);
                }
                if (pStock && m_nDataFirst >= 0 && m_nDataFirst < m_nDataEnd) {
                    pStock->m_fValues[0] = m_fPreClose;
                    WriteBackBars();
                }
            }
        }
    }
    if (m_nStockId >= 0 && GetHistoryNews().GetStock() != m_nStockId) GetHistoryNews().Restart(m_nStockId);
    if (m_nPeriod == PERIOD_DAY) OnNewsData(bDraw);
}

void CHisPic::WriteBackBars()
{
    CGoods* pStock = GetStock();
    if (!pStock || !m_pBars) return;
    const int nWholeEnd = WholeDaysEnd(m_pBars.get(), m_nDataFirst, m_nDataEnd, m_nPeriod);
    if (nWholeEnd <= m_nDataFirst) return;
    std::vector<BarFileRecord> out = ToFileRecords(m_pBars.get(), m_nDataFirst, nWholeEnd, TRUE);
    const BOOL bDay = m_nPeriod <= PERIOD_YEAR;
    pStock->MergeBarFile(bDay ? pStock->GetHisDayFilePath(m_nPeriod) : pStock->GetHisMinFilePath(m_nPeriod),
                         out.data(), static_cast<short>(out.size()), bDay, m_nPeriod);
}

// -- headlines

void CHisPic::RequestNews()
{
    CSockData* pData = GetOrAddRequest(m_dwNewsDataID, MSG_HEADLINES);
    if (!pData) return;
    CString strCode;
    strCode.Format("%07ld", static_cast<long>(m_nStockId));
    if (m_nNewsCount < 0) {
        m_pNews.clear();
        if (CBlockHost* pHost = GetBlockHost()) {
            for (int i = 0; i < pHost->GetNewsCount(); ++i) {
                const NewsTitleRecord* pRec = pHost->GetNewsAt(i);
                if (pRec && CleanGbkText(pRec->szCode, 10) == strCode) m_pNews.push_back(*pRec);
            }
        }
        m_nNewsCount = static_cast<short>(std::min<size_t>(m_pNews.size(), 32000));
        m_bNewsFromList = !m_pNews.empty();
    }
    pData->m_header.wType = MSG_HEADLINES;
    BYTE* p = pData->m_pBody;
    std::memset(p, 0, 10);
    PadFixedText(p + 10, strCode, 10);
    PutShort(p + 20, 100);
    pData->m_nBodyLen = 22;
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(m_dwNewsDataID);
}

void CHisPic::CancelNews() { WithdrawRequest(m_dwNewsDataID); }

void CHisPic::OnNewsData(BOOL bDraw)
{
    CSockData* pData = TakeReply(m_dwNewsDataID);
    if (!pData) return;
    if (m_bNewsFromList) {
        m_nNewsCount = -1;
        m_bNewsFromList = FALSE;
    }
    ChartHeadlineReply reply;
    if (!DecodeChartHeadlineReply(pData->m_pReply, pData->m_nReplyLen, reply)) return;
    CString strCode;
    strCode.Format("%07ld", static_cast<long>(m_nStockId));
    if (reply.strCode != strCode) return;
    if (reply.nTotal >= 0 && m_nNewsCount < 1) {
        m_nNewsCount = reply.nTotal;
        m_pNews.clear();
    }
    if (reply.nFirst < 0) return;  // a negative first index names no entry
    for (size_t k = 0; k < reply.items.size(); ++k) {
        const int i = reply.nFirst + static_cast<int>(k);
        if (i >= m_nNewsCount) break;
        if (static_cast<int>(m_pNews.size()) <= i) m_pNews.resize(static_cast<size_t>(i) + 1);
        m_pNews[static_cast<size_t>(i)] = reply.items[k];
    }
    if (bDraw && m_bRedrawAllowed) RedrawBlock(this);
}

// -- recalculation

void CHisPic::UpdateWanted()
{
    m_nWanted = m_nBarCount < 0 ? m_nVisible : static_cast<short>(m_nBarCount - m_nFirstVisible);
}

void CHisPic::Recalc(short nFirst, short nEnd, BOOL bForce, BOOL bDraw)
{
    if (!m_pBars || !m_pAdjBars) return;
    std::memcpy(m_pAdjBars.get(), m_pBars.get(), sizeof(BarRecord) * static_cast<size_t>(m_nBarCapacity));
    int r = m_nDataFirst, e = m_nDataEnd;
    if (!m_bAdjustAll) {
        r = std::max(m_nFirstVisible, m_nDataFirst);
        e = std::max(m_nEndVisible, m_nDataEnd);
    }
    e = std::min<int>(e, m_nBarCapacity);
    AdjustBars(m_pBars.get(), m_pAdjBars.get(), r, e, m_nAdjustMode, m_exRights, m_nStockId % 1000000);
    for (int j = m_nDataFirst + 1; j < m_nBarCount && j < m_nBarCapacity; ++j) {
        BarRecord& b = m_pAdjBars[j];
        const float prev = m_pAdjBars[j - 1].m_fClose;
        if (b.m_fOpen == 0) b.m_fOpen = prev;
        if (b.m_fHigh == 0) b.m_fHigh = prev;
        if (b.m_fLow == 0) b.m_fLow = prev;
        if (b.m_fClose == 0) b.m_fClose = prev;
    }
    CBarCalc* calcs[] = {&m_pellanCalc, &m_twrCalc, &m_flowCalc, &m_dplxCalc, &m_gzzbCalc,
                         &m_ndbCalc,    &m_xdtCalc, &m_smxCalc,  &m_ddxCalc,  &m_ddyCalc};
    for (CBarCalc* c : calcs) {
        c->m_nFirst = m_nDataFirst;
        c->m_nEnd = m_nDataEnd;
    }
    const BOOL bChanged = CalcAll(nFirst, nEnd);
    // A new scale puts another value under the pointer than the label says.
    if (bChanged) HideCursorTips();
    if (!bDraw || m_bHide) return;
    if (bChanged || bForce) {
        if (RequestFullRedraw()) RedrawBlock(this);
        return;
    }
    if (!RequestFullRedraw()) return;
    // Only the columns of the changed bars, one bar wider on each side.
    if (CBlockHost* pHost = GetBlockHost()) {
        CRect rc(IndexToX(static_cast<short>(nFirst - 1)), m_rect.top, IndexToX(static_cast<short>(nEnd + 1)) + 1,
                 m_rect.bottom);
        pHost->Invalidate(&rc);
    }
}

BOOL CHisPic::CalcAll(short nFirst, short nEnd)
{
    const int f = m_nDataFirst, e = m_nDataEnd;
    m_pellanCalc.Calc(nFirst, nEnd);
    m_twrCalc.Calc(nFirst, nEnd);
    m_flowCalc.Calc(nFirst, nEnd);
    m_dplxCalc.Calc(nFirst, nEnd, f, e);
    m_gzzbCalc.Calc(nFirst, nEnd, f, e);
    m_ndbCalc.Calc(nFirst, nEnd, f, e);
    m_xdtCalc.Calc(nFirst, nEnd, f, e);
    m_smxCalc.Calc(nFirst, nEnd, f, e);
    m_ddxCalc.Calc(nFirst, nEnd, f, e);
    m_ddyCalc.Calc(nFirst, nEnd, f, e);
    BOOL bChanged = FALSE;
    for (CTechPic* p : m_charts)
        if (p->CalcIndicator(nFirst, nEnd)) bChanged = TRUE;
    if (m_bChipDist) CalcChipDistribution(TRUE);
    return bChanged;
}

void CHisPic::RecalcValueRanges()
{
    for (CTechPic* p : m_charts) p->CalcValueRange();
    // The bars shown changed and with them the scales.
    HideCursorTips();
}

void CHisPic::OnFormulasChanged()
{
    for (CTechPic* p : m_charts) {
        p->SetIndicator(p->m_strIndicator, TRUE);
        p->SetBarCount();
    }
    if (m_nBarCount > 0) Recalc(m_nDataFirst, m_nDataEnd, TRUE, TRUE);
}

// -- chips

BOOL CHisPic::CalcChipDistribution(BOOL bForce)
{
    if (!bForce && m_nChipBar == m_nCursorBar) return FALSE;
    m_chips.clear();
    m_nChipMax = 1;
    CGoods* pStock = GetStock();
    if (!m_pAdjBars || !pStock || m_charts.empty() || m_nDataEnd <= m_nDataFirst) {
        // Nothing to compute from yet: the first call after the bars came
        // computes, whether or not the cursor moved meanwhile.
        m_nChipBar = CHIP_BAR_NONE;
        return FALSE;
    }
    m_nChipBar = m_nCursorBar;
    const int nEnd = m_nChipBar < 0 ? m_nDataEnd : std::min<int>(m_nChipBar + 1, m_nDataEnd);
    const int nStart = std::max<int>(nEnd - CHIP_BARS, m_nDataFirst);
    return CalcChips(m_pAdjBars.get(), m_nDataFirst, nStart, nEnd, *pStock, m_chips, m_nChipMax, m_chipStats);
}

BOOL CHisPic::GetChipShareAt(float fPrice, float* pPrice, float* pShare) const
{
    return GetChipShare(m_chips, fPrice, pPrice, pShare);
}
