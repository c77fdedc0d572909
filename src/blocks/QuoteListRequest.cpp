// The page request 11010 of the quote list and its replies: full pages that
// rewrite the rows and the stock records, pushes that change visible rows.
#include <algorithm>
#include <iterator>
#include <cstring>
#include <memory>

#include "data/DataTables.h"
#include "blocks/QuoteListBlock.h"
#include "blocks/BodyReader.h"
#include "blocks/TabScrollButton.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "net/QuoteSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"
#include "platform/Dc.h"

namespace {

BOOL IsNameColumn(const CGridField* pField)
{
    return pField->m_nFieldId == FIELD_NAME;
}

BOOL IsIndicatorColumn(const CGridField* pField)
{
    return pField->m_bIndicator != 0;
}

// Bytes of one row record for the columns.
int RecordSize(const std::vector<short>& columns)
{
    int n = 8;
    for (short nField : columns) n += nField == FIELD_NAME ? 8 : 4;
    return n;
}

// A full code of one of the two markets (a broken reply must not fill the
// stock table with junk).
BOOL IsMarketCode(int nFullCode)
{
    const int nMarket = nFullCode / 1000000;
    return nFullCode >= 0 && (nMarket == MARKET_SH || nMarket == MARKET_SZ);
}

// What a request body lists, whatever rows it asks for: the body with its
// end and first row fields cleared.
std::vector<BYTE> ListedBy(const BYTE* pBody, int nLength)
{
    std::vector<BYTE> listed(pBody, pBody + std::max(nLength, 0));
    if (nLength < 6) return listed;
    const int nCodes = (pBody[4] << 8) | pBody[5];
    const int nRows = 9 + 4 * nCodes;
    if (nRows + 4 <= nLength) std::fill(listed.begin() + nRows, listed.begin() + nRows + 4, 0);
    return listed;
}

BOOL IsConnected(const CQuoteSocket* pSocket)
{
    return pSocket && pSocket->m_bConnected;
}

}  // namespace

DWORD CQuoteListBlock::RequestKey() const
{
    // A locally sorted sector goes as its codes in that order.
    return m_group.m_nSortField == GRID_FIELD_INDICATOR ? 0 : static_cast<DWORD>(m_group.m_nTypeMask);
}

BOOL CQuoteListBlock::IsWindowed() const
{
    if (RequestKey() != 0) return FALSE;
    const int nMaxCodes = (MAX_BODY_SIZE - 15 - 2 * RequestColumns(MAX_BODY_SIZE)) / 4;
    return static_cast<int>(m_group.m_arCodes.size()) > nMaxCodes;
}

BOOL CQuoteListBlock::IsServerRanked() const
{
    // The server's own order over codes it is sent: a quote field with a
    // direction, or the name (the code order).
    const short nField = m_group.m_nSortField;
    if (nField == GRID_FIELD_INDICATOR) return FALSE;
    return IsWindowed() && (nField == FIELD_NAME || m_group.m_nSortDir != 0);
}

const std::vector<DWORD>& CQuoteListBlock::PageOrder() const
{
    return m_ranking.IsComplete() ? m_ranking.Order() : m_group.m_arCodes;
}

void CQuoteListBlock::UpdateRanking()
{
    if (IsServerRanked()) m_ranking.Ask(m_group.m_arCodes, m_group.m_nSortField, m_group.m_nSortDir);
    else if (m_ranking.IsActive()) m_ranking.Withdraw();
}

int CQuoteListBlock::RequestColumns(int nCapacity) const
{
    // A body never passes the capacity: columns first, then as many codes as fit.
    const int nColumns = static_cast<int>(m_fields.size());
    return 15 + 2 * nColumns > nCapacity ? std::max(0, (nCapacity - 15) / 2) : nColumns;
}

void CQuoteListBlock::RequestEcho(BYTE* pEcho, int nColumns) const
{
    // A sector larger than one body goes as the codes of the rows asked, in
    // the order shown (the server keeps it), from its first row on; the end
    // row stays the list's, which tells its pages apart.
    const BOOL bWindowed = IsWindowed();
    const DWORD dwKey = RequestKey();
    int at = PutNetField(pEcho, &dwKey, 4);
    const BOOL bKeepOrder = m_group.m_nSortField == GRID_FIELD_INDICATOR || (bWindowed && IsServerRanked());
    WORD w = static_cast<WORD>(bKeepOrder ? GRID_FIELD_INDICATOR : m_group.m_nSortField);
    at += PutNetField(pEcho + at, &w, 2);
    pEcho[at++] = bKeepOrder ? 0 : static_cast<BYTE>(m_group.m_nSortDir);
    w = static_cast<WORD>(m_nFollowFirst >= 0 ? m_nFollowEnd : m_nEndRow);
    at += PutNetField(pEcho + at, &w, 2);
    w = static_cast<WORD>(bWindowed ? 0 : RequestFirstRow());
    at += PutNetField(pEcho + at, &w, 2);
    w = static_cast<WORD>(nColumns);
    PutNetField(pEcho + at, &w, 2);
}

int CQuoteListBlock::BuildRequestBody(BYTE* pDst, int nCapacity) const
{
    if (!pDst || nCapacity < 15) return 0;
    const int nColumns = RequestColumns(nCapacity);
    BYTE echo[QUOTE_ECHO_SIZE];
    RequestEcho(echo, nColumns);
    const std::vector<DWORD>& order = PageOrder();
    const int nSize = static_cast<int>(order.size());
    int nFrom = 0;
    int nCodes = RequestKey() == 0 ? nSize : 0;
    if (nCodes > 0 && IsWindowed()) {
        // The rows asked, which one reply carries whole.
        const int nEnd = m_nFollowFirst >= 0 ? m_nFollowEnd : m_nEndRow;
        nFrom = std::clamp(RequestFirstRow(), 0, nSize);
        nCodes = std::clamp(nEnd - nFrom, 0, std::min(QUOTE_PAGE_ROWS, nSize - nFrom));
    }
    const int nMaxCodes = (nCapacity - 15 - 2 * nColumns) / 4;
    if (nCodes > nMaxCodes) nCodes = nMaxCodes;

    // The key, the codes, then the rest of the echoed fields and the columns.
    std::memcpy(pDst, echo, 4);
    int at = 4;
    WORD w = static_cast<WORD>(nCodes);
    at += PutNetField(pDst + at, &w, 2);
    for (int i = 0; i < nCodes; ++i) at += PutNetField(pDst + at, &order[static_cast<size_t>(nFrom + i)], 4);
    std::memcpy(pDst + at, echo + 4, QUOTE_ECHO_SIZE - 4);
    at += QUOTE_ECHO_SIZE - 4;
    for (int j = 0; j < nColumns; ++j) {
        w = static_cast<WORD>(m_fields[static_cast<size_t>(j)]->m_nFieldId);
        at += PutNetField(pDst + at, &w, 2);
    }
    return at;
}

BOOL CQuoteListBlock::IsRowHeld(int nIndex) const
{
    if (!m_bServerRows) return TRUE;
    return nIndex >= m_nHeldFirst && nIndex < m_nHeldEnd;
}

void CQuoteListBlock::DropHeldRows()
{
    m_nHeldFirst = m_nHeldEnd = 0;
}

void CQuoteListBlock::RefreshRowsFromStocks()
{
    // A server's rows come in its pages: the local records know neither its
    // order nor its figures, and would put other stocks in rows it filled.
    if (IsConnected(GetBlockSocket())) return;
    const int nCount = static_cast<int>(m_group.m_arStocks.size());
    if (nCount == 0) return;
    DropHeldRows();
    const int nPos = m_vScroll.GetPos();
    for (int k = nPos; k < nPos + m_nRowsPerPage && k < nCount; ++k) {
        CGoods* pGoods = m_group.m_arStocks[static_cast<size_t>(k)];
        CQuoteRow* pRow = GetRow(k);
        if (!pGoods || !pRow) continue;
        pRow->m_nFullCode = pGoods->GetFullCode();
        pRow->m_fPreClose = pGoods->GetFieldValue(FIELD_PRECLOSE);
        for (size_t j = 0; j < m_fields.size(); ++j) {
            const CGridField* pField = m_fields[j];
            if (IsIndicatorColumn(pField)) {
                const CString strLine = pField->GetCaption();
                pGoods->GetCachedIndicatorValue(strLine);
            } else if (IsNameColumn(pField)) {
                std::memcpy(pRow->m_szName, pGoods->m_szName, sizeof(pRow->m_szName));
            } else if (j < QUOTE_ROW_VALUES) {
                pRow->ShiftValue(static_cast<int>(j), pGoods->GetFieldValue(pField->m_nFieldId));
            }
        }
    }
}

void CQuoteListBlock::AddData()
{
    CBlockBase::AddData();
    m_hScroll.m_bVisible = m_bHScroll;
    m_nPageRecords = 0;
    const int nCount = static_cast<int>(m_group.m_arStocks.size());
    if (nCount != m_nLastCount) {
        m_nLastCount = static_cast<short>(nCount);
        m_vScroll.SetPos(0);
        m_vScroll.SetRange(nCount > m_nRowsPerPage ? nCount : m_nRowsPerPage, m_nRowsPerPage);
    }
    m_nRowCount = static_cast<short>(nCount);
    while (static_cast<int>(m_rowList.size()) > nCount) {
        delete m_rowList.back();
        m_rowList.pop_back();
    }
    m_nHeldEnd = static_cast<short>(std::min<int>(m_nHeldEnd, nCount));
    while (static_cast<int>(m_rowList.size()) < nCount)
        m_rowList.push_back(new CQuoteRow(this, static_cast<int>(m_rowList.size())));
    if (m_nRowsPerPage > nCount) m_nRowsPerPage = static_cast<short>(m_rowList.size());
    RefreshRowsFromStocks();

    // A stock to follow is looked for once, in the rows around the page:
    // any later request (another page, a reconnect) ends the search.
    const BOOL bFollowAsked = m_nFollowFirst >= 0;
    m_nFollowFirst = -1;
    if (bFollowAsked) m_nFollowStock = -1;
    CQuoteSocket* pSocket = GetBlockSocket();
    if (m_nFollowStock >= 0 && !IsConnected(pSocket)) {
        // Without a server the rows are the local records in their order.
        SelectFollowedStock(0, static_cast<int>(m_rowList.size()));
        return;
    }
    if (m_nFollowStock >= 0) {
        // As many rows before and after the page as one reply carries.
        const int nPage = PageStep();
        const int nAround = std::max(0, (QUOTE_PAGE_ROWS - nPage) / 2);
        const int nFirst = std::max(0, m_nFirstRow - nAround);
        m_nFollowFirst = static_cast<short>(nFirst);
        m_nFollowEnd = static_cast<short>(std::min(m_nFirstRow + nPage + nAround, nFirst + QUOTE_PAGE_ROWS));
    }
    SendPageRequest();
}

std::vector<short> CQuoteListBlock::AskedColumns() const
{
    std::vector<short> columns;
    const int nColumns = RequestColumns(MAX_BODY_SIZE);
    for (int j = 0; j < nColumns; ++j) columns.push_back(m_fields[static_cast<size_t>(j)]->m_nFieldId);
    return columns;
}

void CQuoteListBlock::SendPageRequest()
{
    CQuoteSocket* pSocket = GetBlockSocket();
    if (!pSocket) return;
    UpdateRanking();
    if (m_ranking.IsActive() && !m_ranking.IsComplete() && IsConnected(pSocket)) {
        // The page goes out once the server's values have ranked the whole
        // sector; its rows wait empty meanwhile.
        m_askedRows.Asked(m_nFirstRow, m_nEndRow - m_nFirstRow);
        DropHeldRows();
        m_bPageDue = m_bServerRows = TRUE;
        m_bPageAwaitsRanking = TRUE;
        return;
    }
    m_bPageAwaitsRanking = FALSE;
    std::vector<short> columns = AskedColumns();
    // Records of other columns, or replies a withdrawn request or an earlier
    // connection had on the way, must never be read as this request's: the
    // request goes out under a serial of its own (the old one withdrawn).
    BOOL bNewSerial = m_bWithdrawn;
    if (!m_pagesAsked.empty() && !pSocket->GetSockData(m_dwDataID)) bNewSerial = TRUE;
    for (const CAskedPage& asked : m_pagesAsked)
        if (asked.columns != columns) bNewSerial = TRUE;
    if (bNewSerial) {
        if (!m_bWithdrawn) WithdrawRequest(m_dwDataID);
        m_dwDataID = static_cast<DWORD>(GetDataTables().NextRequestSerial());
        m_pagesAsked.clear();
        m_nPagesAnswered = 0;
        m_bWithdrawn = FALSE;
    }
    CSockData* pData = GetOrAddRequest(m_dwDataID, MSG_QUOTE_LIST);
    if (!pData) return;
    pData->m_header.wType = MSG_QUOTE_LIST;
    pData->m_nBodyLen = static_cast<short>(BuildRequestBody(pData->m_pBody, MAX_BODY_SIZE));
    // A request still queued goes out with this body in place of its own.
    CAskedPage asked;
    asked.nSeq = pData->m_nAsked + 1;
    RequestEcho(asked.echo.data(), static_cast<int>(columns.size()));
    asked.columns = std::move(columns);
    asked.nFirst = RequestFirstRow();
    asked.bWindowed = IsWindowed();
    if (asked.bWindowed) asked.codes = PageOrder();
    if (!m_pagesAsked.empty() && m_pagesAsked.back().nSeq == asked.nSeq && asked.nSeq > m_nPagesAnswered)
        m_pagesAsked.back() = std::move(asked);
    else
        m_pagesAsked.push_back(std::move(asked));
    pSocket->SendSockData(m_dwDataID);
    m_askedRows.Asked(m_nFirstRow, m_nEndRow - m_nFirstRow);
    // Only a connected server will answer; without one the local records are
    // all the list has. Rows a server filled stay the list's while it asks
    // for the same sector, order and columns (another page, more rows).
    const BOOL bServer = IsConnected(pSocket);
    std::vector<BYTE> listed = ListedBy(pData->m_pBody, pData->m_nBodyLen);
    if (asked.bWindowed) {
        // Each page lists other codes: the sector is its whole order.
        listed.assign(m_pagesAsked.back().echo.begin(), m_pagesAsked.back().echo.end());
        std::fill(listed.begin() + 7, listed.begin() + 11, 0);
        for (short nField : m_pagesAsked.back().columns) listed.insert(listed.end(), {BYTE(nField >> 8), BYTE(nField)});
        for (DWORD dwCode : PageOrder())
            listed.insert(listed.end(), {BYTE(dwCode >> 24), BYTE(dwCode >> 16), BYTE(dwCode >> 8), BYTE(dwCode)});
    }
    if (!bServer || !m_bServerRows || listed != m_heldFor) DropHeldRows();
    m_heldFor = std::move(listed);
    m_bPageDue = m_bServerRows = bServer;
}

BOOL CQuoteListBlock::PageCodesMoved() const
{
    CQuoteSocket* pSocket = GetBlockSocket();
    const CSockData* pData = pSocket ? pSocket->GetSockData(m_dwDataID) : nullptr;
    if (!pData || m_bWithdrawn || m_pagesAsked.empty()) return TRUE;
    std::vector<BYTE> body(MAX_BODY_SIZE);
    const int nLength = BuildRequestBody(body.data(), MAX_BODY_SIZE);
    return nLength != pData->m_nBodyLen || std::memcmp(body.data(), pData->m_pBody, static_cast<size_t>(nLength)) != 0;
}

void CQuoteListBlock::AskForShownRows()
{
    // A stock looked for ends its search with a request for the page shown.
    if (m_nFollowFirst >= 0 || !m_askedRows.Differs(m_nFirstRow, m_nEndRow - m_nFirstRow)) return;
    RefreshRowsFromStocks();
    SendPageRequest();
}

void CQuoteListBlock::SelectFollowedStock(int nFirst, int nRecords)
{
    const int nStock = m_nFollowStock;
    m_nFollowStock = -1;
    m_nFollowFirst = -1;
    const int nPage = PageStep();
    const int nLeft = m_vScroll.GetPos();
    int nFound = -1;
    for (int i = std::max(0, nFirst); i < nFirst + nRecords && nFound < 0; ++i) {
        const CQuoteRow* pRow = GetRow(i);
        if (pRow && pRow->m_nFullCode == nStock) nFound = i;
    }
    if (nFound >= 0) {
        // The page that holds it, counted in whole pages from the one left.
        const int nSteps = nFound >= nLeft ? (nFound - nLeft) / nPage : -((nLeft - nFound + nPage - 1) / nPage);
        m_vScroll.SetPos(nLeft + nSteps * nPage);
        m_nSel = static_cast<short>(nFound);
        m_nStockId = nStock;
    }
    m_nFirstRow = static_cast<short>(m_vScroll.GetPos());
    m_nEndRow = static_cast<short>(m_nFirstRow + m_nRowsPerPage);
    m_nTopRow = m_nFirstRow;
    // The standing request goes on for the page shown.
    SendPageRequest();
    // Its rows came with the rows looked through: they are drawn now.
    if (m_nFirstRow >= nFirst && std::min<int>(m_nFirstRow + m_nRowsPerPage, m_nRowCount) <= nFirst + nRecords)
        m_bPageDue = FALSE;
}

void CQuoteListBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
    m_ranking.Withdraw();
    m_bWithdrawn = !m_pagesAsked.empty();
    m_askedRows.Withdrawn();
    m_bPageDue = FALSE;
    m_bPageAwaitsRanking = FALSE;
    // The rows asked for around the page went with the request; the stock
    // is looked for again when the list asks anew.
    m_nFollowFirst = -1;
    m_hScroll.m_bVisible = FALSE;
    if (m_tabArrows) m_tabArrows->Enable(FALSE);
}

void CQuoteListBlock::Data(BOOL bDraw)
{
    // A pinned news popup holds the replies back; the latest one stays in
    // the record until the popup closes.
    if (g_bNewsPopupOpen) return;
    CSingleLock lock(&m_mutex, TRUE);
    // A new order of a ranked sector asks for the page's rows anew when it
    // puts other stocks on the page, or when the page waited for it.
    if (m_ranking.TakeReplies() && (m_bPageAwaitsRanking || PageCodesMoved())) SendPageRequest();
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    // Only the bytes of this reply are read: a reply too short for its head
    // carries nothing, and records past its end are not there.
    const int nLength = GetReplyLength(pData);
    if (nLength < 18) return;
    CBodyReader head(pData->m_pReply, nLength);
    head.Skip(QUOTE_ECHO_SIZE);
    const short nTotal = head.Short();
    const BYTE cKind = head.Byte();
    const int nCount = static_cast<WORD>(head.Short());
    const int nRecords = nCount > QUOTE_PAGE_ROWS ? QUOTE_PAGE_ROWS : nCount;
    // A whole page comes as the answer and again whenever the server's order
    // puts other stocks on the page. Only the latest request's are read, with
    // the columns it asked for; one of a request it replaced is dropped.
    const CAskedPage* pAsked = AnsweredRequest(pData, pData->m_pReply, cKind == 0);
    if (!pAsked) return;
    // Rows asked by their codes count what was sent; the list knows its size.
    m_nRowCount = pAsked->bWindowed ? static_cast<short>(m_rowList.size()) : nTotal;
    if (cKind == 0) m_bPageDue = FALSE;

    CBlockDC dc;
    if (!bDraw || m_bHide) dc.Release();
    if (cKind == 0) ApplyFullPage(pData->m_pReply + 18, nLength - 18, nRecords, *pAsked, dc);
    else ApplyPush(pData->m_pReply + 18, nLength - 18, nRecords, *pAsked, dc);
}

const CQuoteListBlock::CAskedPage* CQuoteListBlock::AnsweredRequest(const CSockData* pData, const BYTE* pHead,
                                                                    BOOL bWhole)
{
    // Requests that went out, not the one still queued.
    const int nSent = pData->m_nAsked;
    auto find = [&](int nSeq) -> const CAskedPage* {
        for (const CAskedPage& asked : m_pagesAsked)
            if (asked.nSeq == nSeq) return &asked;
        return nullptr;
    };
    auto echoes = [&](const CAskedPage* p) {
        return p && std::memcmp(p->echo.data(), pHead, QUOTE_ECHO_SIZE) == 0;
    };
    int nSeq = m_nPagesAnswered;
    if (bWhole) {
        // The next request's answer by count. Servers that echo the request
        // in the head say it outright: a later page of the request answered
        // last while the next is on its way, or the answer to a later one
        // when pages were missed (held back under the news popup).
        if (m_nPagesAnswered < nSent) nSeq = m_nPagesAnswered + 1;
        if (!echoes(find(nSeq))) {
            if (echoes(find(m_nPagesAnswered))) {
                nSeq = m_nPagesAnswered;
            } else {
                for (const CAskedPage& asked : m_pagesAsked)
                    if (asked.nSeq > nSeq && asked.nSeq <= nSent && echoes(&asked)) {
                        nSeq = asked.nSeq;
                        break;
                    }
            }
        }
        m_nPagesAnswered = nSeq;
        while (!m_pagesAsked.empty() && m_pagesAsked.front().nSeq < nSeq) m_pagesAsked.pop_front();
    }
    const CAskedPage* pAsked = find(nSeq);
    if (!pAsked || pAsked != &m_pagesAsked.back()) return nullptr;
    return pAsked->columns == AskedColumns() ? pAsked : nullptr;
}

void CQuoteListBlock::ApplyFullPage(const BYTE* pRecords, int nSize, int nRecords, const CAskedPage& asked, CDC* pDC)
{
    m_nPageRecords = static_cast<short>(nRecords);
    CBodyReader in(pRecords, nSize);
    const std::vector<short>& columns = asked.columns;
    const int nRecordSize = RecordSize(columns);
    const int nFirst = asked.nFirst;
    // Rows asked by their codes: the server leaves out the codes it does not
    // know, so a record goes to the row of its code, not to the next row.
    const std::vector<DWORD>* pAskedCodes = asked.bWindowed ? &asked.codes : nullptr;
    const int nRows = static_cast<int>(m_rowList.size());
    BOOL bPastList = FALSE;
    int i = nFirst;
    for (int r = 0; r < nRecords; ++r, ++i) {
        // Rows past the list: applied up to there and not drawn.
        if (i >= nRows) {
            bPastList = TRUE;
            break;
        }
        // A record running past the reply buffer ends the page.
        if (!in.Has(nRecordSize)) break;
        const int nFullCode = in.Long();
        if (pAskedCodes) {
            const int nCodes = std::min<int>(nRows, static_cast<int>(pAskedCodes->size()));
            int k = i;
            while (k < nCodes && static_cast<int>((*pAskedCodes)[static_cast<size_t>(k)]) != nFullCode) ++k;
            if (k >= nCodes) {
                // A code not asked for: its record is passed over.
                in.Skip(nRecordSize - 4);
                --i;
                continue;
            }
            // The rows of the codes passed over keep their stocks, without figures.
            for (; i < k; ++i) {
                CQuoteRow* pSkipped = m_rowList[static_cast<size_t>(i)];
                pSkipped->m_nFullCode = static_cast<int>((*pAskedCodes)[static_cast<size_t>(i)]);
                pSkipped->m_nBadges = 0;
                pSkipped->m_fPreClose = 0;
                std::fill(std::begin(pSkipped->m_fValues), std::end(pSkipped->m_fValues), 0.0f);
                std::fill(std::begin(pSkipped->m_fPrevValues), std::end(pSkipped->m_fPrevValues), 0.0f);
            }
        }
        CQuoteRow* pRow = m_rowList[static_cast<size_t>(i)];
        pRow->m_nFullCode = nFullCode;
        // A stock the table does not know gets a record, offered to the table
        // once the row has given it its name (the table refuses nameless ones).
        CGoods* pGoods = GetDataTables().FindStock(nFullCode);
        std::unique_ptr<CGoods> pNew;
        if (!pGoods && IsMarketCode(nFullCode)) {
            pNew = std::make_unique<CGoods>();
            pNew->m_cMarket = static_cast<signed char>(nFullCode / 1000000);
            pNew->m_nCode = nFullCode % 1000000;
            pNew->InitRecord();
            pGoods = pNew.get();
        }
        pRow->m_nBadges = 0;
        pRow->m_fPreClose = ScaleFieldValue(FIELD_PRECLOSE, in.Long());
        if (pGoods) pGoods->m_fValues[FIELD_PRECLOSE] = pRow->m_fPreClose;
        for (size_t j = 0; j < columns.size(); ++j) {
            const short nField = columns[j];
            if (nField == FIELD_NAME) {
                const BYTE* pName = in.Bytes(8);
                std::memcpy(pRow->m_szName, pName, 8);
                if (pGoods) {
                    pGoods->SetName(reinterpret_cast<const char*>(pName), 8);
                    pGoods->SetTypeMask();
                }
                continue;
            }
            const float fValue = ScaleFieldValue(nField, in.Long());
            if (j < static_cast<size_t>(QUOTE_ROW_VALUES)) pRow->ShiftValue(static_cast<int>(j), fValue);
            // Columns past the row's slots still reach the stock record.
            if (pGoods && nField >= 0 && nField < GOODS_VALUE_COUNT) pGoods->m_fValues[nField] = fValue;
        }
        if (pNew && GetDataTables().AddStock(pNew.get()) >= 0) pNew.release();
    }
    m_nHeldFirst = static_cast<short>(nFirst);
    m_nHeldEnd = static_cast<short>(i);
    if (m_nFollowFirst >= 0) SelectFollowedStock(nFirst, i - nFirst);
    if (bPastList) return;
    if (m_nSel < 0) m_nSel = 0;
    if (pDC) Draw(pDC, TRUE);
}

void CQuoteListBlock::ApplyPush(const BYTE* pRecords, int nSize, int nRecords, const CAskedPage& asked, CDC* pDC)
{
    CBodyReader in(pRecords, nSize);
    const std::vector<short>& columns = asked.columns;
    const int nRecordSize = RecordSize(columns);
    m_nTopRow = m_vScroll.GetPos();
    const int nEnd = std::min<int>(m_nTopRow + m_nRowsPerPage, static_cast<int>(m_rowList.size()));
    for (int r = 0; r < nRecords && in.Has(nRecordSize); ++r) {
        const int nFullCode = in.Long();
        // A push changes what every repaint of the list reads: the row of the
        // list and its copy on screen. A whole repaint copies the rows anew,
        // so a push kept in the copy alone would be undone by it. The stock
        // records stay as the last full page left them.
        CQuoteRow* pRow = nullptr;
        int nRow = -1;
        for (int m = m_nTopRow; m < nEnd && !pRow; ++m)
            if (m_rowList[static_cast<size_t>(m)]->m_nFullCode == nFullCode && IsRowHeld(m)) {
                pRow = m_rowList[static_cast<size_t>(m)];
                nRow = m;
            }
        const float fPreClose = ScaleFieldValue(FIELD_PRECLOSE, in.Long());
        if (pRow) {
            pRow->m_nBadges = 0;
            pRow->m_fPreClose = fPreClose;
        }
        for (size_t j = 0; j < columns.size(); ++j) {
            const short nField = columns[j];
            if (nField == FIELD_NAME) {
                const BYTE* pName = in.Bytes(8);
                if (pRow) std::memcpy(pRow->m_szName, pName, 8);
                continue;
            }
            const float fValue = ScaleFieldValue(nField, in.Long());
            if (pRow && j < static_cast<size_t>(QUOTE_ROW_VALUES)) pRow->ShiftValue(static_cast<int>(j), fValue);
        }
        if (!pRow) continue;
        // Only the pushed row is painted again, in place.
        const size_t v = static_cast<size_t>(nRow - m_nTopRow);
        if (v >= m_visibleRows.size() || m_visibleRows[v]->m_nFullCode != nFullCode) continue;
        const CRect rcShown = m_visibleRows[v]->m_rect;
        *m_visibleRows[v] = *pRow;
        m_visibleRows[v]->m_rect = rcShown;
        if (pDC) DrawRowAt(pDC, m_nTopRow, nRow);
    }
}
