#include "level2/tick/InOutVolBlock.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "data/MinuteDataSet.h"
#include "level2/tick/SBarBlock2.h"
#include "level2/tick/TickTrades.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

constexpr COLORREF INOUT_DARK = 0x111111;
constexpr UINT kLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kRight = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

COLORREF Slot(int n) { return g_colorTable[n]; }

CSize CharCell()
{
    CBlockHost* pHost = GetBlockHost();
    return pHost ? pHost->GetCharSize(FALSE) : CSize(8, 16);
}

void Queue(int nSerial)
{
    if (CQuoteSocket* pSocket = GetBlockSocket()) pSocket->SendSockData(static_cast<DWORD>(nSerial));
}

// A replayed snapshot: time, last price (field 2), cumulative volume
// (field 5), the direction of the minute's last trade, and the inner and
// outer volume (fields 21 and 28).
CInOutVolBlock::Snapshot SnapshotOf(const ReviewRecord& r)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&r);
    float fPrice = 0, fVolume = 0, fInner = 0, fOuter = 0;
    std::memcpy(&fPrice, p + 20 + 4 * FIELD_LAST, 4);
    std::memcpy(&fVolume, p + 20 + 4 * FIELD_VOLUME, 4);
    std::memcpy(&fInner, p + 20 + 4 * FIELD_INNER_VOLUME, 4);
    std::memcpy(&fOuter, p + 20 + 4 * FIELD_OUTER_VOLUME, 4);
    int nDirection = 0;
    int32_t nGroups = 0;
    std::memcpy(&nGroups, p + REVIEW_TRADE_BLOCK + 4, 4);
    if (nGroups > 0 && nGroups <= REVIEW_TRADE_GROUPS_MAX) {
        const BYTE* pGroup = p + REVIEW_TRADE_BLOCK + 8 + (nGroups - 1) * REVIEW_TRADE_GROUP_SIZE;
        int32_t nTrades = 0;
        std::memcpy(&nTrades, pGroup + 4, 4);
        if (nTrades > 0 && nTrades <= 4) nDirection = static_cast<signed char>(pGroup[8 + (nTrades - 1) * 12 + 8]);
    }
    return {r.m_nTime, fPrice, fVolume, nDirection, fInner, fOuter};
}

}  // namespace

CInOutVolBlock::CInOutVolBlock()
{
    CDataTables& tables = GetDataTables();
    m_dwTradeID = tables.NextRequestSerial();
    m_dwVolumeID = tables.NextRequestSerial();
}

CInOutVolBlock::~CInOutVolBlock() = default;

void CInOutVolBlock::Init()
{
    CBlockBase::Init();
    m_innerCell.m_nFieldId = FIELD_INNER_VOLUME;
    m_outerCell.m_nFieldId = FIELD_OUTER_VOLUME;
}

void CInOutVolBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    const CSize cell = CharCell();
    m_nRowHeight = static_cast<short>(std::max<int>(cell.cy + 1, 1));
    // A strip only as high as the heading (the sector index page's) shows no
    // trade row: a row would be drawn over the block below.
    int nRows = (bottom - top - 2) / m_nRowHeight - 1 + (m_bHeading ? 0 : 1);
    m_nVisibleRows = static_cast<short>(std::clamp(nRows, 0, INOUT_MAX_ROWS));
    const int m = (left + right) / 2;
    // Each figure after its label and clear of the next one, a gap from each
    // (a figure of seven digits ended on the pixel before "内盘").
    int nLabel = 4 * cell.cx - 10, nGap = 3;
    MeasureOnScratchDC([&](CDC* pDC) {
        CFont* pOld = pDC->GetCurrentFont();
        if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
        nLabel = pDC->GetTextExtent("外盘").cx;
        nGap = std::max<int>(pDC->GetTextExtent("0", 1).cx / 2, 3);
        if (pOld) pDC->SelectObject(pOld);
    });
    m_outerCell.SetRect(left + 1 + nLabel + nGap, top + 1, m - nGap, top + cell.cy + 1);
    m_innerCell.SetRect(m + 1 + nLabel + nGap, top + 1, right - 2, top + cell.cy + 1);
}

void CInOutVolBlock::SetStockId(long nFullCode)
{
    if (nFullCode == m_nStockId) return;
    CBlockBase::SetStockId(nFullCode);
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    m_bThreeDecimals = pGoods && (pGoods->IsShanghaiB() || pGoods->IsFund() || pGoods->IsWarrant());
    m_bIndex = pGoods && pGoods->IsIndex();
    m_bRawVolume = pGoods && (m_bIndex || pGoods->m_cKind == 5 || pGoods->m_cKind == 6);
    for (CQuoteCell* p : {&m_innerCell, &m_outerCell}) {
        p->m_bThreeDecimals = m_bThreeDecimals;
        p->m_bIndex = m_bRawVolume;
        p->m_fValue = 0;
        p->m_nFullCode = m_nStockId;
    }
    m_trades.m_rows.clear();
}

void CInOutVolBlock::AddData()
{
    if (m_bReplay) return;
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    if (CSockData* pVolume = GetOrAddRequest(static_cast<DWORD>(m_dwVolumeID), MSG_QUOTE_FIELDS)) {
        if (pGoods) {
            m_innerCell.m_fValue = pGoods->GetFieldValue(FIELD_INNER_VOLUME);
            m_outerCell.m_fValue = pGoods->GetFieldValue(FIELD_OUTER_VOLUME);
        }
        pVolume->m_nBodyLen = static_cast<short>(BuildInOutVolumeRequest(pVolume->m_pBody, m_nStockId));
        Queue(m_dwVolumeID);
    }
    m_trades.m_rows.clear();
    m_bFirstReply = 1;
    CSockData* pTrades = GetOrAddRequest(static_cast<DWORD>(m_dwTradeID), MSG_LATEST_TRADES);
    if (!pTrades) return;
    if (pGoods) {
        m_fPrevClose = pGoods->GetFieldValue(0);
        ReadInOutCache(pGoods->GetBsFilePath(), GetDataTables().GetTradeDateInt(), m_trades.m_rows);
    }
    pTrades->m_nBodyLen = static_cast<short>(BuildLatestTradesRequest(pTrades->m_pBody, m_nStockId));
    Queue(m_dwTradeID);
}

void CInOutVolBlock::RemoveData()
{
    if (m_bReplay) return;
    WithdrawRequest(static_cast<DWORD>(m_dwTradeID));
    WithdrawRequest(static_cast<DWORD>(m_dwVolumeID));
}

void CInOutVolBlock::Data(BOOL bDraw)
{
    if (m_bReplay) return;
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    if (CSockData* pData = TakeReply(static_cast<DWORD>(m_dwTradeID))) {
        LatestTradesReply reply;
        if (DecodeLatestTrades(pData->m_pReply, pData->m_nReplyLen, reply) && reply.nFullCode == m_nStockId) {
            m_fPrevClose = ScaleFieldValue(0, reply.nPrevClose);
            if (pGoods) pGoods->m_fValues[0] = m_fPrevClose;
            if (reply.byAppend == 0 || m_bFirstReply) {
                m_trades.m_rows.clear();
                m_bFirstReply = 0;
            }
            for (const InOutTradeRow& row : reply.rows) m_trades.Append(row);
            if (!reply.rows.empty() && m_trades.Count() >= 1 && pGoods)
                WriteInOutCache(pGoods->GetBsFilePath(), GetDataTables().GetTradeDateInt(), m_trades.m_rows);
            if (bDraw && !m_bHide) {
                CBlockDC dc;
                if (dc) DrawRows(dc);
            }
        }
    }
    if (CSockData* pData = TakeReply(static_cast<DWORD>(m_dwVolumeID))) {
        InOutVolumeReply reply;
        if (!DecodeInOutVolumes(pData->m_pReply, pData->m_nReplyLen, reply) || reply.nFullCode != m_nStockId) return;
        const float fInner = ScaleFieldValue(FIELD_INNER_VOLUME, reply.nInner);
        const float fOuter = ScaleFieldValue(FIELD_OUTER_VOLUME, reply.nOuter);
        m_innerCell.m_fBase = m_outerCell.m_fBase = m_fPrevClose;
        m_innerCell.m_fValue = fInner;
        m_outerCell.m_fValue = fOuter;
        if (pGoods) {
            pGoods->m_fValues[FIELD_INNER_VOLUME] = fInner;
            pGoods->m_fValues[FIELD_OUTER_VOLUME] = fOuter;
        }
        if (m_bHeading && bDraw && !m_bHide) {
            CBlockDC dc;
            if (dc) {
                m_outerCell.Draw(dc, TRUE, CELL_STATE_NORMAL, 0, 0, CString());
                m_innerCell.Draw(dc, TRUE, CELL_STATE_NORMAL, 0, 0, CString());
            }
        }
    }
}

void CInOutVolBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    pDC->FillSolidRect(&m_rect, INOUT_DARK);
    CBrush frame(Slot(COLORIDX_LIST_FRAME));
    pDC->FrameRect(&m_rect, &frame);
    if (m_bHeading) {
        const CSize cell = CharCell();
        const int m = (m_rect.left + m_rect.right) / 2;
        CFont* pOldFont = pDC->GetCurrentFont();
        if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(Slot(COLORIDX_VALUE_LABEL));
        CRect rcOuter(m_rect.left + 1, m_rect.top + 1, m_rect.left + 1 + 4 * cell.cx, m_rect.top + 1 + cell.cy);
        DrawBlockText(pDC, "外盘", rcOuter, kLeft);
        CRect rcInner(m + 1, m_rect.top + 1, m + 1 + 4 * cell.cx, m_rect.top + 1 + cell.cy);
        DrawBlockText(pDC, "内盘", rcInner, kLeft);
        if (pOldFont) pDC->SelectObject(pOldFont);
        CRect rcLine(m_rect.left, rcOuter.bottom + 1, m_rect.right, rcOuter.bottom + 2);
        pDC->FillSolidRect(&rcLine, Slot(COLORIDX_LIST_FRAME));
        m_outerCell.Draw(pDC, FALSE, CELL_STATE_NORMAL, 0, 0, CString());
        m_innerCell.Draw(pDC, FALSE, CELL_STATE_NORMAL, 0, 0, CString());
    }
    DrawRows(pDC);
}

void CInOutVolBlock::DrawRows(CDC* pDC)
{
    CRect rc = m_rect;
    rc.DeflateRect(1, 1);
    const int w = rc.Width();
    const int nCount = m_trades.Count();
    const int nFirst = std::max(0, nCount - m_nVisibleRows);
    CFont* pFont = GetViewFont(VIEW_FONT_VALUE);
    CFont* pOldFont = pDC->GetCurrentFont();
    if (pFont) pDC->SelectObject(pFont);
    pDC->SetBkMode(TRANSPARENT);
    const int nDigit = pDC->GetTextExtent("0", 1).cx;
    const int nGap = std::max(nDigit / 2, 2);
    // Columns by what the rows shown hold in the list's font, right to left:
    // the count at the edge, the volume with its mark, the price, each a gap
    // apart and no further right than the wide layout's columns. The time
    // gives up its hours when the whole time leaves no room, then the count
    // gives up its column, whole.
    int nPriceWidth = 0, nVolumeWidth = 0, nCountWidth = 0;
    for (int i = nFirst; i < nCount; ++i) {
        const InOutTradeRow& row = m_trades.m_rows[i];
        nPriceWidth = std::max(nPriceWidth,
                               static_cast<int>(pDC->GetTextExtent(QuotePriceText(row.m_fPrice, m_bThreeDecimals)).cx));
        nVolumeWidth = std::max(nVolumeWidth, VolumeWithMarkWidth(pDC, row.m_fVolume, pFont, m_bRawVolume));
        if (!m_bIndex && row.m_nCount >= 0) {
            CString strCount;
            strCount.Format("%ld", static_cast<long>(row.m_nCount));
            nCountWidth = std::max(nCountWidth, static_cast<int>(pDC->GetTextExtent(strCount).cx));
        } else if (!m_bIndex) {
            // A replayed trade carries no count: its cell stays empty, a
            // digit wide, so the columns stand where the live ones did.
            nCountWidth = std::max(nCountWidth, nDigit);
        }
    }
    const int nTimeRight = rc.left + w / 4 + 30;
    const int nFullTime = pDC->GetTextExtent(" 00:00:00", 9).cx, nShortTime = pDC->GetTextExtent(" 00:00", 6).cx;
    BOOL bCount = nCountWidth > 0, bShortTime = FALSE;
    int nPriceRight = 0, nVolumeRight = 0;
    for (;;) {
        const int nCountLeft = rc.right - 2 - nCountWidth;
        nVolumeRight = m_bIndex ? rc.right : nTimeRight + w / 4 + w / 4;
        if (bCount) nVolumeRight = std::min(nVolumeRight, nCountLeft - nGap);
        nPriceRight = std::min(nTimeRight + (m_bIndex ? w / 3 : w / 4), nVolumeRight - nVolumeWidth - nGap);
        const int nPriceLeft = nPriceRight - nPriceWidth;
        bShortTime = rc.left + nFullTime + nGap > nPriceLeft;
        if (!bShortTime || rc.left + nShortTime + nGap <= nPriceLeft || !bCount) break;
        bCount = FALSE;
    }
    for (int i = nFirst; i < nCount; ++i) {
        const InOutTradeRow& row = m_trades.m_rows[i];
        const int k = i - nFirst + (m_bHeading ? 1 : 0);
        const int y = rc.top + k * m_nRowHeight;
        CRect rcBand(rc.left, y + 1, rc.right, y + m_nRowHeight);
        pDC->FillSolidRect(&rcBand, INOUT_DARK);
        const CString strTime = " " + TradeTimeText(row.m_nTime, !bShortTime);
        pDC->SetTextColor(Slot(COLORIDX_DATE_TIME));
        CRect rcTime(rc.left, rcBand.top, std::max(nTimeRight, rc.left + static_cast<int>(pDC->GetTextExtent(strTime).cx)),
                     rcBand.bottom);
        DrawBlockText(pDC, strTime, rcTime, kLeft);
        const CRect rcPrice(nPriceRight - nPriceWidth, rcBand.top, nPriceRight, rcBand.bottom);
        const CRect rcVolume(nVolumeRight - nVolumeWidth, rcBand.top, nVolumeRight, rcBand.bottom);
        const COLORREF crPrice = row.m_fPrice > m_fPrevClose    ? Slot(COLORIDX_RISE)
                                 : row.m_fPrice == m_fPrevClose ? Slot(COLORIDX_QUOTE_FLAT)
                                                                : Slot(COLORIDX_FALL);
        DrawPriceWithMark(pDC, row.m_fPrice, rcPrice, crPrice, pFont, pFont, m_bThreeDecimals, FALSE, FALSE, CString());
        DrawVolumeWithMark(pDC, row.m_fVolume, static_cast<char>(row.m_cDirection), rcVolume,
                           Slot(COLORIDX_CUR_VOLUME), pFont, m_bRawVolume);
        if (bCount && row.m_nCount >= 0) {
            CString strCount;
            strCount.Format("%ld", static_cast<long>(row.m_nCount));
            pDC->SetTextColor(Slot(COLORIDX_QUOTE_VOLUME));
            CRect rcCount(rc.right - 2 - nCountWidth, rcBand.top, rc.right - 2, rcBand.bottom);
            DrawBlockText(pDC, strCount, rcCount, kRight);
        }
    }
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CInOutVolBlock::BeginReplay()
{
    m_trades.m_rows.clear();
    m_innerCell.m_fValue = m_outerCell.m_fValue = 0;
    CBlockBase::BeginReplay();
}

BOOL CInOutVolBlock::ReplaySnapshots(const Snapshot* pSnaps, int nCount, long nTime, long nMoment,
                                     const std::vector<InOutTradeRow>* pTrades)
{
    const std::vector<InOutTradeRow> rowsBefore = m_trades.m_rows;
    const float fInnerBefore = m_innerCell.m_fValue, fOuterBefore = m_outerCell.m_fValue;
    // Built from the first snapshot at every step: the running minute's
    // snapshot is replaced by its newer pushes in place, so rows taken from
    // an older one would stay and differ from a tab built anew.
    InOutReplayState replay;
    m_trades.m_rows.clear();
    m_nReplayTime = static_cast<int>(nTime);
    if (pTrades) {
        for (const InOutTradeRow& row : *pTrades) m_trades.Append(row);
    } else {
        for (int k = 0; k < nCount && pSnaps[k].nTime <= nMoment; ++k) {
            const Snapshot& s = pSnaps[k];
            InOutTradeRow row;
            if (replay.Take(s.nTime, s.fPrice, s.fCumulative, s.nDirection, row)) m_trades.Append(row);
        }
    }
    // The heading is the day's inner and outer volume of the moment's
    // snapshot, the figures the quote board shows; none before the first.
    const int nNewest = NewestAtOrBefore(pSnaps, nCount, nMoment, [](const Snapshot& s) { return long{s.nTime}; });
    m_innerCell.m_fValue = nNewest >= 0 ? pSnaps[nNewest].fDayInner : 0.0f;
    m_outerCell.m_fValue = nNewest >= 0 ? pSnaps[nNewest].fDayOuter : 0.0f;
    // Two empty lists may hold no storage at all: memcmp is not asked then.
    const bool bSameRows = rowsBefore.size() == m_trades.m_rows.size() &&
                           (rowsBefore.empty() || std::memcmp(rowsBefore.data(), m_trades.m_rows.data(),
                                                              rowsBefore.size() * sizeof(InOutTradeRow)) == 0);
    return !bSameRows || fInnerBefore != m_innerCell.m_fValue || fOuterBefore != m_outerCell.m_fValue;
}

void CInOutVolBlock::ReplayTo(long nTime)
{
    CBlockBase::ReplayTo(nTime);
    CMinuteDataSet* pSet = dynamic_cast<CMinuteDataSet*>(m_pReplayData);
    if (!pSet || m_bHide || !GetDataTables().FindStock(m_nStockId)) return;
    const std::span<const ReviewRecord> records = pSet->ReplayRecords(nTime);
    if (records.empty()) return;
    std::vector<Snapshot> snaps;
    snaps.reserve(records.size());
    for (const ReviewRecord& r : records) snaps.push_back(SnapshotOf(r));
    // The rows are the single trades the records carry (each minute's record
    // holds its trades), as the live list shows them. Only records that carry
    // none give a row a record, the volume dealt between two of them.
    std::vector<InOutTradeRow> trades;
    BOOL bTrades = FALSE;
    for (const ReviewRecord& r : records)
        if (!bTrades) bTrades = !GetReplayTicks(reinterpret_cast<const BYTE*>(&r), REVIEW_RECORD_SIZE).empty();
    // The replay's moment, which the board shows too: the trades done by
    // then and the heading of its record's day figures.
    const ReplayedMoment moment = ReplayedMomentAt(records, nTime);
    if (bTrades) {
        for (const TickTradeRecord& t :
             CSBarBlock2::ReplayTicksAt(records.data(), static_cast<int>(records.size()), moment.nTime, INOUT_MAX_ROWS)) {
            InOutTradeRow row;
            row.m_nTime = t.m_nTime;
            row.m_fPrice = t.m_fPrice;
            row.m_fVolume = static_cast<float>(t.m_nVolume);
            row.m_cDirection = static_cast<int8_t>(t.m_nDirection == 2 ? 1 : t.m_nDirection == 1 ? -1 : 0);
            row.m_nCount = -1;
            trades.push_back(row);
        }
    }
    // A step that empties the rows (back before the first snapshot) redraws
    // as well as one that brings rows.
    if (ReplaySnapshots(snaps.data(), static_cast<int>(snaps.size()), nTime, moment.nTime,
                        bTrades && moment.Known() ? &trades : nullptr)) {
        CBlockDC dc;
        if (dc) Draw(dc, TRUE);
    }
}
