// The K-line chart's data: construction, bars from the local files and from
// the replies 11107 and 11104, headlines 11117/11118, the write-back, the
// ex-rights adjustment and the recalculation.
#include "charts/history/HisPic.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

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
        // An index's bar keeps its market's advancing and declining counts.
        r.m_nExtra1 = b.m_nExtra1;
        if (!bStock) continue;
        r.m_nPreClose = static_cast<int32_t>(b.m_fPreClose * 1000);
        std::memcpy(r.m_fReserved, b.m_fReserved, sizeof(r.m_fReserved));
    }
    return out;
}

// Gives each record the counts (extra value 1) of the file's record of its
// date; a date the file does not hold keeps the record's own.
void KeepStoredCounts(const CString& strPath, BOOL bDay, std::vector<BarFileRecord>& out)
{
    std::vector<BarFileRecord> stored;
    if (out.empty() || !ReadBarFile(strPath, stored, bDay, BAR_FILE_MAX_RECORDS)) return;
    std::map<int32_t, int32_t> counts;
    for (const BarFileRecord& r : stored) counts[r.m_nDate] = r.m_nExtra1;
    for (BarFileRecord& r : out) {
        const auto it = counts.find(r.m_nDate);
        if (it != counts.end()) r.m_nExtra1 = it->second;
    }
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

// The bars of a message [*pFirst, *pEnd) that go to the bar file; FALSE when
// none. A minute file is merged by whole days (each day the records touch is
// replaced by them), so a message that starts or ends inside a day is widened
// to the whole day held around it, and a day at an end of the held run that
// may lack bars (the bar beyond the run did not come) is left out: written,
// it would cut the day the file holds.
BOOL BarsToWrite(const BarRecord* pBars, const CBarRuns& held, int nTotal, short nPeriod, int* pFirst, int* pEnd)
{
    if (nPeriod <= PERIOD_YEAR) {
        *pEnd = WholeDaysEnd(pBars, *pFirst, *pEnd, nPeriod);
        return *pEnd > *pFirst;
    }
    int nRunFirst = 0, nRunEnd = 0;
    if (*pEnd <= *pFirst || !held.RunAt(*pFirst, &nRunFirst, &nRunEnd)) return FALSE;
    auto day = [pBars](int i) { return pBars[i].m_nDate / 10000; };
    int a = *pFirst, b = std::min(*pEnd, nRunEnd);
    while (a > nRunFirst && day(a - 1) == day(a)) --a;
    if (a == nRunFirst && nRunFirst > 0)
        for (const int d = day(a); a < b && day(a) == d;) ++a;
    while (b < nRunEnd && day(b) == day(b - 1)) ++b;
    if (b == nRunEnd && nRunEnd < nTotal)
        for (const int d = day(b - 1); b > a && day(b - 1) == d;) --b;
    *pFirst = a;
    *pEnd = b;
    return a < b;
}

// A bar's date as a key that orders the bars of any period: a minute bar's
// MMDDhhmm takes its year from the trading date, so December's bars come
// before January's.
long long BarOrderKey(short nPeriod, int nDate)
{
    if (nPeriod <= PERIOD_YEAR) return nDate;
    return BarDayDate(nPeriod, nDate, GetMinuteKeyDate()) * 10000LL + nDate % 10000;
}

}  // namespace

CHisPic::CHisPic()
{
    CDataTables& tables = GetDataTables();
    m_dwNewsDataID = static_cast<DWORD>(tables.NextRequestSerial());
    m_dwDataID = static_cast<DWORD>(tables.NextRequestSerial());
    m_dwIndexDataID = static_cast<DWORD>(tables.NextRequestSerial());
    m_dwEdgeDataID = static_cast<DWORD>(tables.NextRequestSerial());
}

CHisPic::~CHisPic()
{
    // Nothing is written: the user's panes were kept when they were changed,
    // and this chart's may be older than another's.
    ClearCharts();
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

void CHisPic::FollowFormulas()
{
    if (m_bRetired) return;
    OnFormulasChanged();
    RecalcValueRanges();
    RedrawBlock(this);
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

void CHisPic::FitVisibleToHistory()
{
    // A screen zoomed out over a long history (a day chart of years) is
    // narrowed to a shorter one (the weeks, the minute bars) as a zoom out
    // stops at the bar count, so the newest bar stands at the right edge
    // rather than mid-chart; never below the screen a new chart starts with.
    if (m_nBarCount <= 0 || m_nVisible <= m_nBarCount) return;
    m_nVisible = std::max<short>(m_nBarCount, std::min<short>(m_nVisible, kDefaultVisible));
}

void CHisPic::ResetBars()
{
    m_fPreClose = 1.0f;
    m_nRightBlank = 0;
    m_nBarCount = -1;
    m_nWanted = m_nVisible;
    m_nDataFirst = m_nDataEnd = 0;
    m_heldBars.Clear();
    m_nAskedEnd = -1;
    m_nEdgeAsked = -1;
    m_edgeWait.Clear();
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
    m_heldIndexBars.Clear();
    m_nIndexAskedSkip = -1;
    m_nIndexAskedCount = -1;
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

void CHisPic::SendBarRequest(CSockData* pData, WORD wType, int nFullCode, int nSkip, int nCount)
{
    // The bars of a screen and more, skipping the newest ones already held.
    if (nSkip < 0) nSkip = std::max(0, m_nWanted - m_nVisible);
    if (nCount < 0) nCount = m_nVisible + 125;
    nSkip = std::min(nSkip, 32767);
    nCount = std::min(nCount, 32767);
    pData->m_header.wType = wType;
    BYTE* p = pData->m_pBody;
    PutLong(p, nFullCode);
    PutShort(p + 4, m_nPeriod);
    PutShort(p + 6, static_cast<int16_t>(nCount));
    PutShort(p + 8, static_cast<int16_t>(nSkip));
    pData->m_nBodyLen = 10;
    const DWORD dwSerial = pData->m_header.dwSerial;
    (dwSerial == m_dwIndexDataID ? m_indexWait : dwSerial == m_dwEdgeDataID ? m_edgeWait : m_barsWait)
        .Sent(nSkip, nCount);
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(pData->m_header.dwSerial);
}

void CHisPic::ReadLocalBars()
{
    CGoods* pStock = GetStock();
    if (!pStock) return;
    m_fPreClose = pStock->GetFieldValue(0);
    // Every period takes the stock's events: each falls on the first bar on
    // or after its day.
    ReadExRights();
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
    FitVisibleToHistory();
    m_nEndVisible = m_nBarCount;
    ClampVisibleRange();
    m_nDataFirst = 0;
    m_nDataEnd = m_nBarCount;
    m_heldBars.Clear();
    m_heldBars.Add(0, m_nBarCount);
    FitRightBlank();
    Recalc(m_nDataFirst, m_nDataEnd, FALSE, FALSE);
    m_bLocalData = TRUE;
}

BOOL CHisPic::ReadExRights()
{
    CExRightArray events;
    CGoods* pStock = GetStock();
    if (pStock && !pStock->IsIndex()) GetDataTables().GetStockExRights(events, m_nStockId);
    const int n = events.GetSize();
    if (n == m_exRights.GetSize() &&
        (n == 0 || std::memcmp(events.GetData(), m_exRights.GetData(), sizeof(ExRightRecord) * static_cast<size_t>(n)) == 0))
        return FALSE;
    m_exRights = std::move(events);
    return TRUE;
}

void CHisPic::OnExRightsChanged()
{
    // Another stock's events change nothing here.
    if (!ReadExRights() || m_nBarCount <= 0) return;
    // Asked again for the new events: the bar of the history's end they
    // may need.
    m_nEdgeAsked = -1;
    Recalc(m_nDataFirst, m_nDataEnd, TRUE, TRUE);
}

void CHisPic::AddData()
{
    RequestIndexBars();
    CSockData* pData = GetOrAddRequest(m_dwDataID, MSG_STOCK_BARS);
    // Bars held already (the connection built again, the page back from the
    // history): the window stays where the user left it, its empty slots
    // after the newest bar as they were.
    if (m_nBarCount < 0) m_bRightBlankSet = FALSE;
    if (pData) {
        if (m_nBarCount < 0) ReadLocalBars();
        SendBarRequest(pData, MSG_STOCK_BARS, m_nStockId);
    }
    if (m_nPeriod == PERIOD_DAY) RequestNews();
    // A new window: what its answer leaves missing is asked for again.
    m_nAskedEnd = -1;
    m_nEdgeAsked = -1;
    m_nIndexAskedSkip = -1;
    m_nIndexAskedCount = -1;
    // Bars held already whose adjustment needs a bar of the history's end
    // (the events changed while the page was kept for Back) wait for it.
    if (m_nBarCount > 0) RequestEdgeBar();
}

BOOL CHisPic::WindowLack(int* pFirst, int* pEnd) const
{
    if (m_nBarCount <= 0) return FALSE;
    return m_heldBars.Lack(std::max<int>(m_nFirstVisible, 0), std::min<int>(m_nEndVisible, m_nBarCount), pFirst, pEnd);
}

BOOL CHisPic::SelectDrawnBars()
{
    // With nothing of the window held the bars drawn stay: none of them is
    // on the screen, and the calculators keep what they computed.
    int nFirst = 0, nEnd = 0;
    if (!m_heldBars.BestRunFor(m_nFirstVisible, std::min<int>(m_nEndVisible, m_nBarCount), &nFirst, &nEnd)) return FALSE;
    nEnd = std::min<int>(nEnd, m_nBarCapacity);
    if (nFirst == m_nDataFirst && nEnd == m_nDataEnd) return FALSE;
    m_nDataFirst = static_cast<short>(nFirst);
    m_nDataEnd = static_cast<short>(nEnd);
    return TRUE;
}

BOOL CHisPic::RequestWindowBars(BOOL bAgain)
{
    // A reply comes in several messages and a record keeps one: messages
    // are overwritten before they are read, and answers come for windows
    // the user has left. The request ends at the last bar missing and holds
    // a screen and 125 bars more, so one answer brings all the window lacks,
    // before or after the bars held.
    int a = 0, b = 0;
    if (!WindowLack(&a, &b) || m_barsWait.Brings(m_nBarCount, a, b)) return FALSE;
    if (!bAgain && b == m_nAskedEnd) return FALSE;
    CSockData* pData = GetOrAddRequest(m_dwDataID, MSG_STOCK_BARS);
    if (!pData) return FALSE;
    m_nAskedEnd = static_cast<short>(b);
    SendBarRequest(pData, MSG_STOCK_BARS, m_nStockId, m_nBarCount - b);
    return TRUE;
}

BOOL CHisPic::FindIndexLack(int nFirst, int nEnd, int* pFirst, int* pEnd) const
{
    if (nEnd <= nFirst || !m_pBars) return FALSE;
    // The days each run of index bars answers for: from its first bar's to
    // its last one's, and on without end before the index's first bar and
    // after its newest. A day inside needs no bar of its own (a holiday of
    // the index, a week dated by another day).
    std::vector<std::pair<long long, long long>> spans;
    if (m_pIndexBars) {
        for (const auto& [f, e] : m_heldIndexBars.Runs()) {
            if (e > m_nIndexCapacity) break;
            spans.push_back({f == 0 ? LLONG_MIN : BarOrderKey(m_nPeriod, m_pIndexBars[f].m_nDate),
                             e >= m_nIndexCount ? LLONG_MAX : BarOrderKey(m_nPeriod, m_pIndexBars[e - 1].m_nDate)});
        }
    }
    const int n = static_cast<int>(spans.size());
    int a = nFirst, k = 0;
    for (; a < nEnd; ++a) {
        const long long d = BarOrderKey(m_nPeriod, m_pBars[a].m_nDate);
        while (k < n && spans[static_cast<size_t>(k)].second < d) ++k;
        if (k >= n || spans[static_cast<size_t>(k)].first > d) break;
    }
    if (a >= nEnd) return FALSE;
    int b = nEnd;
    k = n - 1;
    for (; b > a; --b) {
        const long long d = BarOrderKey(m_nPeriod, m_pBars[b - 1].m_nDate);
        while (k >= 0 && spans[static_cast<size_t>(k)].first > d) --k;
        if (k < 0 || spans[static_cast<size_t>(k)].second < d) break;
    }
    *pFirst = a;
    *pEnd = b;
    return TRUE;
}

void CHisPic::RequestIndexLack(BOOL bAgain)
{
    // One request at a time: the answer coming may bring what lacks.
    if (m_indexWait.IsWaiting() || m_nBarCount <= 0 || m_nIndexCount < 0) return;
    std::vector<std::pair<int, int>> scopes;
    if (m_nDataFirst < m_nDataEnd) scopes.push_back({m_nDataFirst, m_nDataEnd});
    const auto& runs = m_heldBars.Runs();
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (it->second <= m_nDataFirst || it->first >= m_nDataEnd) scopes.push_back({it->first, std::min<int>(it->second, m_nBarCapacity)});
    for (const auto& [f, e] : scopes) {
        int a = 0, b = 0;
        if (!FindIndexLack(f, e, &a, &b)) continue;
        const long long nKey = BarOrderKey(m_nPeriod, m_pBars[b - 1].m_nDate);
        // The index's answer must end after that day: at least as many index
        // bars follow it as stock bars do (one less, the stock's running bar
        // may come first), and every held index bar of a later day does.
        int nSkip = std::max(0, m_nBarCount - b - 1);
        for (const auto& [g, h] : m_heldIndexBars.Runs()) {
            if (g < m_nIndexCapacity && BarOrderKey(m_nPeriod, m_pIndexBars[g].m_nDate) > nKey) {
                nSkip = std::max(nSkip, m_nIndexCount - g);
                break;
            }
        }
        const int nCount = std::max(m_nVisible + 125, b - a + 125);
        // An answer that ended too late (the index traded on days the stock
        // did not) leaves held index bars nearer the lack, so the next request
        // differs; the same one again would bring nothing new.
        if (!bAgain && nSkip == m_nIndexAskedSkip && nCount == m_nIndexAskedCount) return;
        CSockData* pData = GetOrAddRequest(m_dwIndexDataID, MSG_INDEX_BARS);
        if (!pData) return;
        m_nIndexAskedSkip = nSkip;
        m_nIndexAskedCount = nCount;
        SendBarRequest(pData, MSG_INDEX_BARS, m_nStockId < 1000001 ? 1 : 1399001, nSkip, nCount);
        return;
    }
}

void CHisPic::RemoveData()
{
    WithdrawRequest(m_dwDataID);
    CancelNews();
    WithdrawRequest(m_dwIndexDataID);
    WithdrawRequest(m_dwEdgeDataID);
    m_nEdgeAsked = -1;
    m_edgeWait.Clear();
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
                m_heldIndexBars.Clear();
                m_heldIndexBars.Add(0, m_nIndexCount);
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

BOOL CHisPic::OnIndexBarsData()
{
    CSockData* pData = TakeReply(m_dwIndexDataID);
    if (!pData) return FALSE;
    BarReplyHeader head;
    std::vector<BarRecord> bars;
    const int nIndexCode = m_nStockId < 1000001 ? 1 : 1399001;
    if (!DecodeIndexBarReply(pData->m_pReply, pData->m_nReplyLen, head, bars)) return FALSE;
    if (head.nFullCode != nIndexCode || head.nPeriod != m_nPeriod) return FALSE;
    if (m_bIndexBarsLocal) {
        ResetIndexBars();
        m_bIndexBarsLocal = FALSE;
    }
    if (head.nTotal < 0) return FALSE;
    if (m_nIndexCount < head.nTotal) m_nIndexCount = head.nTotal;
    if (m_nIndexCapacity < m_nIndexCount && !GrowIndexBars()) return FALSE;
    if (head.nFirst < 0) return FALSE;
    m_indexWait.Heard();
    // A push may have taken the place of the answer's last message.
    if (head.bIncremental) m_indexWait.Clear();
    else m_indexWait.TakeMessage(head.nTotal, head.nFirst, head.nFirst + head.nCount);
    const int nEnd = std::min<int>(head.nFirst + head.nCount, m_nIndexCount);
    for (int i = head.nFirst; i < nEnd; ++i) m_pIndexBars[i] = bars[static_cast<size_t>(i - head.nFirst)];
    BOOL bDrawnDays = FALSE;
    if (nEnd > head.nFirst) {
        // Kept wherever they lie, as the stock's bars are.
        m_heldIndexBars.Add(head.nFirst, nEnd);
        // Only bars that came go to the file (which the indicators read the
        // index from): no bar that never came (dated 0) is written over a day
        // the file holds. A minute message may complete a day of bars held
        // before it, which the file then takes too.
        int a = head.nFirst, b = nEnd;
        const BOOL bWrite = BarsToWrite(m_pIndexBars.get(), m_heldIndexBars, m_nIndexCount, m_nPeriod, &a, &b);
        const int nNewFirst = bWrite ? std::min<int>(a, head.nFirst) : head.nFirst;
        const int nNewEnd = bWrite ? std::max(b, nEnd) : nEnd;
        bDrawnDays = !head.bIncremental && m_nDataFirst < m_nDataEnd && m_pBars &&
                     BarOrderKey(m_nPeriod, m_pIndexBars[nNewFirst].m_nDate) <=
                         BarOrderKey(m_nPeriod, m_pBars[m_nDataEnd - 1].m_nDate) &&
                     BarOrderKey(m_nPeriod, m_pIndexBars[nNewEnd - 1].m_nDate) >=
                         BarOrderKey(m_nPeriod, m_pBars[m_nDataFirst].m_nDate);
        if (CGoods* pIndex = GetDataTables().FindStock(nIndexCode)) {
            if (bWrite) {
                std::vector<BarFileRecord> out = ToFileRecords(m_pIndexBars.get(), a, b, FALSE);
                pIndex->MergeBarFile(m_nPeriod <= PERIOD_YEAR ? pIndex->GetHisDayFilePath(m_nPeriod)
                                                              : pIndex->GetHisMinFilePath(m_nPeriod),
                                     out.data(), static_cast<short>(out.size()), m_nPeriod <= PERIOD_YEAR, m_nPeriod);
            }
        }
    }
    RequestIndexLack(head.bIncremental);
    return bDrawnDays;
}

BOOL CHisPic::OnBarsMessage(CSockData* pData, BOOL bEdge, BOOL bDraw)
{
    m_bDataArrived = TRUE;
    BarReplyHeader head;
    std::vector<BarRecord> bars;
    std::vector<int32_t> lastValues;
    if (!DecodeStockBarReply(pData->m_pReply, pData->m_nReplyLen, head, bars, lastValues) ||
        head.nFullCode != m_nStockId || head.nPeriod != m_nPeriod)
        return FALSE;
    // A bar of the history's end asked for the adjustment: its record
    // stands no longer once it answered (its pushes would repeat the
    // window's), whatever the message brought.
    if (bEdge) {
        WithdrawRequest(m_dwEdgeDataID);
        m_edgeWait.Clear();
        // A push read in the answer's place asks again; an answer without
        // the bar (the history shorter than the chart holds) does not.
        if (head.bIncremental) m_nEdgeAsked = -1;
        // Bars of the local file are replaced by the window's answer, not by a bar of it.
        if (m_bLocalData) return FALSE;
    }
    // The window the user moved the file's bars to (Ctrl+Home, a page back)
    // stays when the server's bars take their place: at the history's first
    // bar, or as many bars before the newest; otherwise it follows the newest.
    BOOL bKeepFirst = FALSE;
    int nKeepBeforeNewest = 0;
    if (m_bLocalData) {
        if (m_nBarCount > 0 && m_nEndVisible < m_nBarCount) {
            bKeepFirst = m_nFirstVisible == 0;
            nKeepBeforeNewest = m_nBarCount - m_nEndVisible;
        }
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
    BOOL bMoved = FALSE;
    if (bGo) {
        if (m_nBarCount < 0) {
            m_nBarCount = head.nTotal;
            FitVisibleToHistory();
            m_nEndVisible = head.nTotal;
            if (bKeepFirst) m_nEndVisible = std::min(m_nVisible, head.nTotal);
            else if (nKeepBeforeNewest > 0)
                m_nEndVisible = static_cast<short>(
                    std::max<int>(head.nTotal - nKeepBeforeNewest, std::min(m_nVisible, head.nTotal)));
            ClampVisibleRange();
            UpdateWanted();
            bMoved = TRUE;
        } else if (m_nBarCount < head.nTotal) {
            const BOOL bFollow = m_nEndVisible == m_nBarCount;
            m_nBarCount = head.nTotal;
            // The window follows the newest bar; the redraw below is full.
            if (bFollow) {
                m_nEndVisible = head.nTotal;
                ClampVisibleRange();
                bMoved = TRUE;
            }
        }
        if (m_nBarCapacity < m_nBarCount && !GrowBars()) bGo = FALSE;
    }
    if (!bGo || head.nFirst < 0 || !m_pBars) return FALSE;
    BOOL bRecalced = FALSE;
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
    const BOOL bPush = head.bIncremental;
    if (!bEdge) {
        m_barsWait.Heard();
        // A push may have taken the place of the answer's last message
        // before it was read (a record keeps one reply).
        if (bPush) m_barsWait.Clear();
        else m_barsWait.TakeMessage(head.nTotal, head.nFirst, head.nFirst + head.nCount);
    }
    if (nEnd > head.nFirst) m_heldBars.Add(head.nFirst, nEnd);
    if (!m_bRightBlankSet && m_nBarCount > 0 && m_nEndVisible == m_nBarCount && m_heldBars.Holds(m_nBarCount - 1) &&
        m_nVisible >= m_nEndVisible - m_nFirstVisible) {
        FitRightBlank();
        m_bRightBlankSet = TRUE;
    }
    int a = 0, b = 0;
    const BOOL bWhole = !WindowLack(&a, &b);
    // While the answer coming brings what the window lacks, the window
    // waits for it; otherwise what is held is drawn and the rest asked for.
    const BOOL bWait = !bPush && !bWhole && m_barsWait.Brings(m_nBarCount, a, b);
    if (!bWhole && !bWait) RequestWindowBars(bPush);
    if (!bWait) {
        const short nOldFirst = m_nDataFirst, nOldEnd = m_nDataEnd;
        const BOOL bChanged = SelectDrawnBars();
        const BOOL bTouched = nEnd > head.nFirst && head.nFirst < m_nDataEnd && nEnd > m_nDataFirst;
        // A push that continues the drawn bars recomputes from its own.
        const BOOL bOnlyPushed = bPush && nOldFirst < nOldEnd && m_nDataFirst == nOldFirst &&
                                 head.nFirst >= nOldFirst && head.nFirst <= nOldEnd;
        if (bOnlyPushed && (bChanged || bTouched || bMoved)) {
            Recalc(head.nFirst, static_cast<short>(std::max<int>(nEnd, head.nFirst)), TRUE, bDraw);
        } else if (bChanged || bTouched || bMoved || bEdge) {
            // A bar of the history's end moves the adjusted prices of the
            // bars drawn, wherever they lie.
            Recalc(m_nDataFirst, m_nDataEnd, TRUE, bDraw);
            bRecalced = TRUE;
        }
    } else if (bMoved) {
        // The window followed a new bar: its scales meanwhile.
        RecalcValueRanges();
    }
    if (pStock && nEnd > head.nFirst) {
        pStock->m_fValues[0] = m_fPreClose;
        WriteBackBars(head.nFirst, nEnd);
    }
    RequestIndexLack(FALSE);
    return bRecalced;
}

void CHisPic::Data(BOOL bDraw)
{
    // Index bars of days drawn change the indicators that read the index.
    const BOOL bIndexBars = OnIndexBarsData();
    BOOL bRecalced = FALSE;
    if (CSockData* pData = TakeReply(m_dwDataID)) bRecalced = OnBarsMessage(pData, FALSE, bDraw);
    if (CSockData* pData = TakeReply(m_dwEdgeDataID)) bRecalced = OnBarsMessage(pData, TRUE, bDraw) || bRecalced;
    if (bIndexBars && !bRecalced && m_nDataFirst < m_nDataEnd) Recalc(m_nDataFirst, m_nDataEnd, TRUE, bDraw);
    if (m_nStockId >= 0 && GetHistoryNews().GetStock() != m_nStockId) GetHistoryNews().Restart(m_nStockId);
    if (m_nPeriod == PERIOD_DAY) OnNewsData(bDraw);
}

void CHisPic::OnTimer()
{
    // Once per request: a server that does not answer at all is not asked
    // again every two seconds (the count goes past 2 and stays there until
    // a message is read or another request sent).
    int a = 0, b = 0;
    if (m_barsWait.IsWaiting() && WindowLack(&a, &b) && m_barsWait.QuietTick()) {
        m_barsWait.Clear();
        RequestWindowBars(TRUE);
        m_barsWait.GaveUp();
        // Meanwhile the window shows what it holds.
        if (SelectDrawnBars()) Recalc(m_nDataFirst, m_nDataEnd, TRUE, TRUE);
    }
    if (m_edgeWait.IsWaiting() && m_edgeWait.QuietTick()) {
        // Asked once again; however long the server keeps quiet, no price is
        // guessed meanwhile: the chart says what it waits for.
        m_edgeWait.Clear();
        m_nEdgeAsked = -1;
        RequestEdgeBar();
        if (m_edgeWait.IsWaiting()) m_edgeWait.GaveUp();
        if (m_nDataFirst < m_nDataEnd) {
            if (!m_edgeWait.IsWaiting()) Recalc(m_nDataFirst, m_nDataEnd, TRUE, TRUE);
            else if (RequestFullRedraw()) RedrawBlock(this);
        }
    }
    if (m_indexWait.IsWaiting() && m_indexWait.QuietTick()) {
        m_indexWait.Clear();
        RequestIndexLack(TRUE);
        m_indexWait.GaveUp();
    }
    // What the indicators read moved (today's market counts came): they are
    // worked out again.
    if (m_nCalcInputs != GetDataTables().GetIndicatorInputs() && m_nDataFirst < m_nDataEnd && !m_edgeWait.IsWaiting())
        Recalc(m_nDataFirst, m_nDataEnd, TRUE, TRUE);
    // The history news come by themselves: asked again while the web server
    // does not answer, and drawn once they are in, whether or not the
    // market moves the chart meanwhile.
    CHistoryNews& news = GetHistoryNews();
    if (m_nStockId < 0 || news.GetStock() != m_nStockId) return;
    news.RetryDue();
    news.Items();
    if (news.GetArrivals() == m_nHistoryNewsSeen) return;
    m_nHistoryNewsSeen = news.GetArrivals();
    if (m_bRedrawAllowed) RedrawBlock(this);
}

void CHisPic::WriteBackBars(int nFirst, int nEnd)
{
    // Only bars that came: a message's own, never a bar dated 0 between.
    CGoods* pStock = GetStock();
    if (!pStock || !m_pBars) return;
    if (!BarsToWrite(m_pBars.get(), m_heldBars, m_nBarCount, m_nPeriod, &nFirst, &nEnd)) return;
    std::vector<BarFileRecord> out = ToFileRecords(m_pBars.get(), nFirst, nEnd, TRUE);
    const BOOL bDay = m_nPeriod <= PERIOD_YEAR;
    const CString strPath = bDay ? pStock->GetHisDayFilePath(m_nPeriod) : pStock->GetHisMinFilePath(m_nPeriod);
    // An index's own bars come without its market's advancing and declining
    // counts (only the index-bars reply carries them): the counts its file
    // holds for those bars stay.
    if (pStock->IsIndex()) KeepStoredCounts(strPath, bDay, out);
    pStock->MergeBarFile(strPath, out.data(), static_cast<short>(out.size()), bDay, m_nPeriod);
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
    AdjustDrawnBars();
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
    // Drawn bars far back end before the newest bar, whose XDT alone follows
    // the live index quote.
    m_xdtCalc.m_bNewestLast = m_nDataEnd >= m_nBarCount;
    // Read before the calculation: a change while it runs brings another.
    m_nCalcInputs = GetDataTables().GetIndicatorInputs();
    const BOOL bChanged = CalcAll(nFirst, nEnd);
    // A new scale puts another value under the pointer than the label says.
    if (bChanged) RefreshAxisTips();
    // Bars whose adjustment waits for a bar of the history's end are drawn
    // once it came (or the server kept quiet for two ticks).
    if (!bDraw || m_bHide || m_edgeWait.IsWaiting()) return;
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
    // The chips belong to the bars as they were: the panel computes them now,
    // the stock page's chip tab when it next reads them.
    if (m_bChipDist) CalcChipDistribution(TRUE);
    else m_nChipBar = CHIP_BAR_NONE;
    return bChanged;
}

void CHisPic::RecalcValueRanges()
{
    for (CTechPic* p : m_charts) p->CalcValueRange();
    // The bars shown changed and with them the scales.
    RefreshAxisTips();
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
    const short nBar = ReadoutBar();
    if (!bForce && m_nChipBar == nBar) return FALSE;
    m_chips.clear();
    m_nChipMax = 1;
    CGoods* pStock = GetStock();
    if (!m_pAdjBars || !pStock || m_charts.empty() || m_nDataEnd <= m_nDataFirst || IsAdjustAwaited()) {
        // Nothing to compute from yet: the first call after the bars came
        // computes, whether or not the cursor moved meanwhile.
        m_nChipBar = CHIP_BAR_NONE;
        return FALSE;
    }
    m_nChipBar = nBar;
    const int nEnd = nBar < 0 ? m_nDataEnd : nBar + 1;
    const int nStart = std::max<int>(nEnd - CHIP_BARS, m_nDataFirst);
    const int nDay = BarDayDate(m_nPeriod, m_pAdjBars[nEnd - 1].m_nDate, GetMinuteKeyDate());
    return CalcChips(m_pAdjBars.get(), m_nDataFirst, nStart, nEnd, nDay, *pStock, m_chips, m_nChipMax, m_chipStats);
}

BOOL CHisPic::GetChipShareAt(float fPrice, float* pPrice, float* pShare) const
{
    return GetChipShare(m_chips, fPrice, pPrice, pShare);
}
