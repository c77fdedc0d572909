#include "level2/TradeDetailBlock.h"

#include <algorithm>
#include <new>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "level2/L2Common.h"
#include "net/SockData.h"
#include "platform/DateTime.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

namespace {

BOOL g_bFailRowsAlloc = FALSE;

const char* const kCaptions[6] = {"时间", "成交价", "涨跌值", "买入价", "卖出价", "现手"};
const char* const kTitle = " 成交明细";

}  // namespace

namespace level2_testing {
void FailTradeRowsAlloc(BOOL bFail)
{
    g_bFailRowsAlloc = bFail;
}
}  // namespace level2_testing

CTradeDetailBlock::CTradeDetailBlock() : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial())) {}

CTradeDetailBlock::~CTradeDetailBlock()
{
    FlushCache();
}

void CTradeDetailBlock::SetStockId(long nFullCode)
{
    if (nFullCode == m_nStockId) return;
    FlushCache();
    CBlockBase::SetStockId(nFullCode);
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    m_bThreeDecimals = L2ThreeDecimals(pGoods);
    m_bRawVolume = L2RawVolume(pGoods);
    ResetRows();
}

void CTradeDetailBlock::ResetRows()
{
    m_fPreClose = 1.0f;
    m_nCount = -1;
    m_nWanted = static_cast<short>(std::min(m_nPageSize, TRADE_WIRE_MAX_COUNT));
    m_nCachedFrom = m_nCachedTo = m_nFirst = m_nEnd = 0;
    m_nAnswerTo = -1;
    m_bFromCache = FALSE;
    m_bCacheDirty = FALSE;
}

BOOL CTradeDetailBlock::GrowRecords()
{
    const int nNew = m_nCount + 50;
    TradeDetailRecord* p = g_bFailRowsAlloc ? nullptr : new (std::nothrow) TradeDetailRecord[static_cast<size_t>(nNew)];
    if (!p) {
        m_pRecords.reset();
        m_nCapacity = 0;
        return FALSE;
    }
    if (m_pRecords && m_nCapacity < nNew) std::copy(m_pRecords.get(), m_pRecords.get() + m_nCapacity, p);
    m_pRecords.reset(p);
    m_nCapacity = nNew;
    return TRUE;
}

void CTradeDetailBlock::ClampFirst()
{
    if (m_nFirst < 0) m_nFirst = 0;
    const int nRows = std::max(m_nRowsPerColumn, 1);
    const int nLimit = nRows * (m_nCount / nRows - m_nColumns + 1);
    m_nFirst = std::min(m_nFirst, nLimit);
    m_nEnd = std::min(m_nFirst + m_nPageSize, m_nCount);
}

void CTradeDetailBlock::UpdateWanted()
{
    const int n = m_nCount < 0 ? m_nPageSize : m_nCount - m_nFirst;
    m_nWanted = static_cast<short>(std::clamp(n, 0, TRADE_WIRE_MAX_COUNT));
}

void CTradeDetailBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_nHeaderHeight = L2TitleCellHeight() + 1;
    m_nRowHeight = L2ListCellHeight() + 1;
    m_nRowsPerColumn = std::max((m_rect.Height() - m_nHeaderHeight) / m_nRowHeight - 1, 1);
    m_nPageSize = m_nRowsPerColumn * m_nColumns;
    UpdateWanted();
}

const TradeDetailRecord* CTradeDetailBlock::GetRecord(int nIndex) const
{
    if (!m_pRecords || nIndex < m_nCachedFrom || nIndex >= m_nCachedTo || nIndex >= m_nCapacity) return nullptr;
    return &m_pRecords[static_cast<size_t>(nIndex)];
}

BOOL CTradeDetailBlock::ReadCache()
{
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    if (!pGoods) return FALSE;
    m_fPreClose = pGoods->m_fValues[0];
    std::string bytes;
    if (!L2ReadCacheFile(pGoods->GetBgFilePath(), bytes)) return FALSE;
    DWORD dwDate = 0;
    std::vector<TradeDetailRecord> rows;
    if (!ParseTradeDetailCache(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), dwDate, rows)) return FALSE;
    if (static_cast<int>(dwDate) != GetDataTables().GetTradeDateInt()) return FALSE;
    m_nCount = static_cast<int>(rows.size());
    m_nFirst = m_nCount;
    ClampFirst();
    if (m_nCapacity < m_nCount) GrowRecords();
    if (!m_pRecords) return FALSE;
    std::copy(rows.begin(), rows.end(), m_pRecords.get());
    m_nCachedFrom = 0;
    m_nCachedTo = m_nCount;
    m_bFromCache = TRUE;
    return TRUE;
}

void CTradeDetailBlock::AddData()
{
    CBlockBase::AddData();
    if (!GetOrAddRequest(m_dwDataID, MSG_TRADE_DETAIL)) return;
    if (m_nCount < 0 && ReadCache()) Redraw();
    BYTE body[6];
    const int n = BuildTradeDetailRequest(body, m_nStockId, m_nWanted);
    L2SendRequest(m_dwDataID, MSG_TRADE_DETAIL, body, n);
}

void CTradeDetailBlock::RemoveData()
{
    FlushCache();
    WithdrawRequest(m_dwDataID);
}

int CTradeDetailBlock::DecodeReply(const BYTE* pBody, int nLength)
{
    TradeDetailReply r = DecodeTradeDetailReply(pBody, nLength);
    if (!r.bHead || r.nFullCode != m_nStockId) return 0;
    if (m_bFromCache) ResetRows();
    m_fPreClose = static_cast<float>(r.nPreClose) / 1000.0f;
    if (r.nTotal < 0) return 0;

    BOOL bWhole = FALSE;
    // Rows sent again (a push that starts inside the rows held) overwrite
    // their own places, and the page shows them anew.
    BOOL bAgain = r.bRange && r.byPush != 0 && m_nCount > 0 && r.nStart < m_nCachedTo;
    if (r.bRange && m_nCount > 0 && r.nTotal >= TRADE_WIRE_MAX_COUNT) {
        // A full list (the wire counts to 32767) holds the day's newest
        // trades and moves on with each new one: there a push that starts
        // inside the rows held follows the last of them, the list having let
        // go of as many of its first trades.
        if (r.byPush != 0 && r.nStart < m_nCachedTo) {
            bWhole = DropFirstTrades(m_nCachedTo - r.nStart);
            bAgain = FALSE;
        } else if (r.byPush == 0 && r.nStart != m_nAnswerTo) {
            // An answer (a run of messages) is numbered against the list as
            // it was sent, which may have moved on since the last push: its
            // rows found among those held tell how far. Rows that cannot be
            // placed so replace those held.
            const int nMoved = FindListMove(r.nStart, r.rows);
            if (nMoved > 0) bWhole = DropFirstTrades(nMoved);
            else if (nMoved < 0) m_nCachedFrom = m_nCachedTo = r.nStart;
        }
    }
    if (m_nCount < 0) {
        m_nCount = r.nTotal;
        m_nFirst = r.nTotal;
        ClampFirst();
        m_nCachedFrom = m_nCount;
    } else if (m_nCount < r.nTotal) {
        const int nOld = m_nCount;
        m_nCount = r.nTotal;
        if (m_nEnd == nOld) {
            if (m_nFirst + m_nPageSize < m_nCount) {
                m_nFirst = m_nCount;
                ClampFirst();
                bWhole = TRUE;
            } else {
                m_nEnd = m_nCount;
            }
        }
    }
    if (m_nCapacity < m_nCount) GrowRecords();
    if (!r.bRange) return 0;
    const int nStart = r.nStart;
    const int nLast = std::min(nStart + static_cast<int>(r.rows.size()), m_nCount);
    if (m_pRecords)
        for (int i = nStart; i < nLast; ++i) m_pRecords[static_cast<size_t>(i)] = r.rows[static_cast<size_t>(i - nStart)];
    // Only rows that were stored extend the held range.
    const int nStored = m_pRecords ? std::max(nLast, nStart) : nStart;
    if (nStored > nStart) {
        m_nCachedFrom = std::min(m_nCachedFrom, nStart);
        m_nCachedTo = std::max(m_nCachedTo, nStored);
    }
    m_nLastDrawFrom = nStart;
    m_nLastDrawTo = nStored;
    m_nAnswerTo = r.byPush == 0 ? nStored : m_nAnswerTo;

    if (m_pRecords && m_nCachedFrom >= 0 && m_nCachedFrom < m_nCachedTo) {
        if (CGoods* pGoods = GetDataTables().FindStock(m_nStockId)) {
            pGoods->m_fValues[0] = m_fPreClose;
            m_bCacheDirty = TRUE;
            if (m_nCacheWrites == 0 || GetTickCount() - m_dwCacheWritten >= m_dwCacheInterval) FlushCache();
        }
    }
    if (r.byPush == 0) {
        const BOOL bHeld = m_nFirst >= m_nCachedFrom && m_nCachedTo >= m_nEnd;
        // The newest trades asked for no longer reach back to the page when
        // the list moved on before the answer: ask again for as many more.
        if (!bHeld && nStored == m_nCount && m_nFirst >= 0) AskForThePage();
        return bHeld ? 2 : 0;
    }
    return bWhole || bAgain ? 2 : 1;
}

int CTradeDetailBlock::FindListMove(int nStart, const std::vector<TradeDetailRecord>& rows) const
{
    if (!m_pRecords) return -1;
    const int nRows = static_cast<int>(rows.size());
    // A run this long tells one place in the list from another; a shorter
    // message must match whole.
    const int nNeed = std::min(nRows, 20);
    if (nNeed <= 0) return -1;
    auto same = [](const TradeDetailRecord& a, const TradeDetailRecord& b) {
        return a.nTime == b.nTime && a.fPrice == b.fPrice && a.fBid == b.fBid && a.fAsk == b.fAsk &&
               a.fVolume == b.fVolume && a.cDirection == b.cDirection;
    };
    // Trade i of the message is held as row i + nMoved; the list only moves
    // on, so the smallest move that fits is taken.
    for (int nMoved = 0; nStart + nMoved < m_nCachedTo; ++nMoved) {
        const int nFrom = std::max(nStart, m_nCachedFrom - nMoved);
        const int nTo = std::min({nStart + nRows, m_nCachedTo - nMoved, m_nCapacity - nMoved});
        if (nTo - nFrom < nNeed) continue;
        int i = nFrom;
        while (i < nTo && same(rows[static_cast<size_t>(i - nStart)], m_pRecords[static_cast<size_t>(i + nMoved)])) ++i;
        if (i == nTo) return nMoved;
    }
    return -1;
}

BOOL CTradeDetailBlock::DropFirstTrades(int nDrop)
{
    if (nDrop <= 0) return FALSE;
    const int nKeepFrom = std::max(m_nCachedFrom, nDrop);
    if (m_pRecords && nKeepFrom < m_nCachedTo)
        std::copy(m_pRecords.get() + nKeepFrom, m_pRecords.get() + m_nCachedTo, m_pRecords.get() + nKeepFrom - nDrop);
    m_nCachedFrom = std::max(m_nCachedFrom - nDrop, 0);
    m_nCachedTo = std::max(m_nCachedTo - nDrop, m_nCachedFrom);
    // The page keeps the trades it showed (a page at the newest trade goes
    // on with the push); one whose trades have left the list shows the
    // oldest still there.
    const BOOL bGone = m_nEnd != m_nCount && m_nFirst < nDrop;
    m_nCount = std::max(m_nCount - nDrop, 0);
    m_nAnswerTo -= nDrop;
    m_nFirst -= nDrop;
    m_nEnd -= nDrop;
    if (bGone) ClampFirst();
    return bGone;
}

BOOL CTradeDetailBlock::FlushCache()
{
    if (!m_bCacheDirty || !m_pRecords || m_nCachedTo <= m_nCachedFrom || m_nCachedFrom < 0) return FALSE;
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    if (!pGoods) return FALSE;
    m_bCacheDirty = FALSE;
    const DWORD dwDate = static_cast<DWORD>(GetDataTables().GetTradeDateInt());
    const int nFrom = m_nCachedFrom;
    const int nCount = std::min(m_nCachedTo - nFrom, TRADE_WIRE_MAX_COUNT);
    const std::string bytes = BuildTradeDetailCache(dwDate, m_pRecords.get() + nFrom, nCount);
    m_dwCacheWritten = GetTickCount();
    ++m_nCacheWrites;
    return L2WriteCacheFile(pGoods->GetBgFilePath(), bytes);
}

void CTradeDetailBlock::OnTimer()
{
    if (m_bCacheDirty && GetTickCount() - m_dwCacheWritten >= m_dwCacheInterval) FlushCache();
}

void CTradeDetailBlock::Data(BOOL bDraw)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    const int nDraw = DecodeReply(pData->m_pReply, pData->m_nReplyLen);
    if (!bDraw || m_bHide || nDraw == 0) return;
    if (nDraw == 2) {
        Redraw();
        return;
    }
    CBlockDC dc;
    if (!dc) return;
    for (int i = m_nLastDrawFrom; i < m_nLastDrawTo; ++i) DrawRow(dc, i);
}

void CTradeDetailBlock::Redraw()
{
    if (m_bHide) return;
    CBlockDC dc;
    if (dc) Draw(dc, TRUE);
}

int CTradeDetailBlock::KeyDown(UINT nChar)
{
    int nFirst = 0;
    switch (nChar) {
    case VK_PRIOR: nFirst = m_nFirst - m_nPageSize; break;
    case VK_NEXT: nFirst = m_nFirst + m_nPageSize; break;
    case VK_HOME: nFirst = 0; break;
    case VK_END: nFirst = m_nCount; break;
    default: return CBlockBase::KeyDown(nChar);
    }
    if (m_nCount <= 0) return 1;
    const int nOld = m_nFirst;
    m_nFirst = nFirst;
    ClampFirst();
    if (m_nFirst == nOld) return 1;
    AskForThePage();
    Redraw();
    return 1;
}

void CTradeDetailBlock::AskForThePage()
{
    // The wanted count never shrinks: the request goes out again only when
    // the page reaches back past the trades asked for.
    const short nOldWanted = m_nWanted;
    UpdateWanted();
    if (m_nWanted > nOldWanted) AddData();
    else m_nWanted = nOldWanted;
}

void CTradeDetailBlock::AppendContextMenu(CMenuEx* pMenu, CPoint)
{
    L2AppendPagingMenu(pMenu);
}

int CTradeDetailBlock::OnContextCommand(UINT nID)
{
    return L2PagingCommand(this, nID);
}

void CTradeDetailBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    const CRect& rc = m_rect;
    const int nTitleBottom = rc.top + m_nHeaderHeight - 1;
    const int nGroupWidth = rc.Width() / std::max(m_nColumns, 1);
    const int nCellWidth = nGroupWidth / 6;

    CPen gridPen(PS_SOLID, 1, g_colorTable[COLORIDX_LIST_FRAME]);
    CPen* pOldPen = pDC->SelectObject(&gridPen);
    for (int i = 0; i < m_nRowsPerColumn; ++i) {
        const int y = rc.top + m_nHeaderHeight + m_nRowHeight * (i + 1) - 1;
        L2Line(pDC, rc.left, y, rc.right, y);
    }
    for (int j = 0; j < m_nColumns; ++j)
        for (int k = 1; k <= 5; ++k) L2DashedColumn(pDC, rc.left + j * nGroupWidth + nCellWidth * k, nTitleBottom, rc.bottom - 1);
    CPen framePen(PS_SOLID, 1, g_colorTable[COLORIDX_FRAME]);
    pDC->SelectObject(&framePen);
    L2Line(pDC, rc.left, nTitleBottom, rc.right, nTitleBottom);
    for (int j = 0; j < m_nColumns; ++j) L2Line(pDC, rc.left + j * nGroupWidth, nTitleBottom, rc.left + j * nGroupWidth, rc.bottom);
    pDC->SelectObject(pOldPen);

    const CRect rcTitle(rc.left, rc.top, rc.right, nTitleBottom);
    CGoods* pGoods = GetDataTables().FindStock(m_nStockId);
    L2DrawTitle(pDC, pGoods, kTitle, rcTitle);
    if (m_nCount <= 0 || m_nPageSize <= 0) return;
    CFont* pOldFont = pDC->GetCurrentFont();
    CFont* pTitleFont = GetViewFont(VIEW_FONT_ALT_NAME);
    if (pTitleFont) pDC->SelectObject(pTitleFont);
    const int nTitleRight = rcTitle.left + (pGoods ? pDC->GetTextExtent(pGoods->GetName()).cx : 0) +
                            pDC->GetTextExtent(kTitle).cx;
    if (CFont* pFont = GetViewFont(VIEW_FONT_NAME)) pDC->SelectObject(pFont);
    const int nPage = (m_nEnd - 1) / m_nPageSize + 1;
    const int nPages = (m_nCount - 1) / m_nPageSize + 1;
    L2DrawPageCount(pDC, nPage, nPages, rcTitle);
    if (m_nCount >= TRADE_WIRE_MAX_COUNT) {
        CString strPage;
        strPage.Format("第%d页/共%d页", nPage, nPages);
        const CRect rcNote(nTitleRight + 8, rcTitle.top, rcTitle.right - 4 - pDC->GetTextExtent(strPage).cx - 8,
                           rcTitle.bottom);
        DrawLeftOutNote(pDC, rcNote);
    }
    const int y = rc.top + m_nHeaderHeight;
    for (int j = 0; j < m_nColumns; ++j)
        for (int k = 0; k < 6; ++k) {
            const int x = rc.left + j * nGroupWidth + nCellWidth * k;
            CRect rcCap(x, y, x + nCellWidth, y + m_nRowHeight - 1);
            DrawBlockText(pDC, kCaptions[k], rcCap, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    for (int i = m_nFirst; i < m_nEnd; ++i) DrawRow(pDC, i);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

CString CTradeDetailBlock::LeftOutNote(int nForm) const
{
    // The wire counts no more than a full list: past it the day's first
    // trades are let go, and the list starts at its first row's time.
    if (m_nCount < TRADE_WIRE_MAX_COUNT) return CString();
    const TradeDetailRecord* pFirst = GetRecord(0);
    CString strNote;
    if (nForm == 2) {
        strNote = "当日更早的成交未保留";
    } else if (pFirst && (nForm == 0 || nForm == 1)) {
        const long t = pFirst->nTime;
        strNote.Format(nForm == 0 ? "当日更早的成交未保留,本表自%02ld:%02ld:%02ld起" : "自%02ld:%02ld:%02ld起,更早的未保留",
                       t / 10000, t % 10000 / 100, t % 100);
    }
    return strNote;
}

void CTradeDetailBlock::DrawLeftOutNote(CDC* pDC, const CRect& rcNote) const
{
    // The longest form the room holds, none when it holds none.
    for (int nForm = 0; nForm < 3; ++nForm) {
        const CString strNote = LeftOutNote(nForm);
        if (strNote.IsEmpty() || pDC->GetTextExtent(strNote).cx > rcNote.Width()) continue;
        pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_HINT]);
        DrawBlockText(pDC, strNote, rcNote, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        pDC->SetTextColor(g_colorTable[COLORIDX_SYSTEM_TEXT]);
        return;
    }
}

void CTradeDetailBlock::DrawRow(CDC* pDC, int nIndex)
{
    const TradeDetailRecord* pRow = GetRecord(nIndex);
    if (!pDC || !pRow || m_nRowsPerColumn <= 0) return;
    // Rows off the page have no place on the screen.
    const CRect rcRow = SlotRect(nIndex - m_nFirst);
    if (rcRow.IsRectEmpty()) return;
    const int nCellWidth = m_rect.Width() / std::max(m_nColumns, 1) / 6;
    const int x0 = rcRow.left;
    const int y = rcRow.top;
    pDC->SetBkMode(TRANSPARENT);
    CFont* pFont = GetViewFont(VIEW_FONT_VALUE);
    CFont* pOldFont = pDC->GetCurrentFont();
    if (pFont) pDC->SelectObject(pFont);
    // A figure keeps a clear gap from the dotted separators and from the
    // window's edges on either side, as far as the time leaves room for it.
    const int nTimeRoom = (nCellWidth - static_cast<int>(pDC->GetTextExtent("00:00:00").cx)) / 2;
    const int nInset = std::clamp(nTimeRoom, 2, std::max(L2ListCellWidth() / 2, 4));
    auto cell = [&](int k) {
        return CRect(x0 + nCellWidth * k + nInset, y, x0 + nCellWidth * (k + 1) - nInset, y + m_nRowHeight - 1);
    };
    CString str;
    const long t = pRow->nTime;
    str.Format("%02ld:%02ld:%02ld", t / 10000, t % 10000 / 100, t % 100);
    pDC->SetTextColor(g_colorTable[COLORIDX_FRAME]);
    DrawBlockText(pDC, str, cell(0), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    const COLORREF crPrice = L2PriceColour(m_fPreClose, pRow->fPrice);
    DrawPriceWithMark(pDC, pRow->fPrice, cell(1), crPrice, pFont, pFont, m_bThreeDecimals, FALSE, FALSE, CString());
    DrawPriceWithMark(pDC, pRow->fPrice - m_fPreClose, cell(2), crPrice, pFont, pFont, m_bThreeDecimals, TRUE, FALSE,
                      CString());
    DrawPriceWithMark(pDC, pRow->fBid, cell(3), L2PriceColour(m_fPreClose, pRow->fBid), pFont, pFont,
                      m_bThreeDecimals, FALSE, FALSE, CString());
    DrawPriceWithMark(pDC, pRow->fAsk, cell(4), L2PriceColour(m_fPreClose, pRow->fAsk), pFont, pFont,
                      m_bThreeDecimals, FALSE, FALSE, CString());
    const char cDir = pRow->cDirection > 0 ? 1 : pRow->cDirection < 0 ? -1 : 0;
    DrawVolumeWithMark(pDC, pRow->fVolume, cDir, cell(5), g_colorTable[COLORIDX_CUR_VOLUME], pFont, m_bRawVolume);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

CRect CTradeDetailBlock::SlotRect(int nSlot) const
{
    if (nSlot >= m_nPageSize) return CRect();
    return L2PageSlotRect(m_rect, nSlot, m_nColumns, m_nRowsPerColumn, m_nHeaderHeight, m_nRowHeight);
}

CRect CTradeDetailBlock::RowRect(int nRow) const
{
    // The trades the page shows, in the order it draws them (a page that
    // starts before the list's first trade leaves its first places empty).
    if (m_bHide || nRow < 0 || m_nCount <= 0) return CRect();
    for (int i = m_nFirst; i < m_nEnd; ++i)
        if (GetRecord(i) && nRow-- == 0) return SlotRect(i - m_nFirst);
    return CRect();
}
