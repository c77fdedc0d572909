/*
 * Orders the stocks of a sector by one column, either from their codes alone or from values asked
 * of the quote server. Ask cuts the codes into windows and sends one request for each; TakeReplies
 * collects the answers, ReadReply files the values, and Rank builds m_order once each window has
 * answered. m_values and m_hasValue run parallel to m_codes by index, while m_order holds the
 * codes themselves in ranked order. A changed query passes through Withdraw first, so answers to
 * the old requests cannot mix with the new values.
 */
#include "blocks/SectorRanking.h"

#include <algorithm>
#include <numeric>

#include "blocks/BlockBase.h"
#include "blocks/BodyReader.h"
#include "blocks/GridField.h"
#include "blocks/QuoteListBlock.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "net/QuoteSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"

namespace {

// The order of the code column: market, then sort group, then code.
long long CodeKey(DWORD dwCode)
{
    const CGoods* pGoods = GetDataTables().FindStock(static_cast<int>(dwCode));
    const long long nMarket = static_cast<long long>(dwCode / 1000000);
    const long long nKind = pGoods ? pGoods->m_cKind : 0;
    // Market 1, group 2 and code 600000 give 10000000 + 2000000 + 600000 = 12600000. Groups must
    // stay below 10, or they would run into the next market's keys. A stock missing from the
    // tables counts as group 0.
    return nMarket * 10000000LL + nKind * 1000000LL + static_cast<long long>(dwCode % 1000000);
}

}  // namespace

int BuildCodeColumnBody(BYTE* pDst, int nCapacity, const void* pCodes, int nCodes, short nSortField, short nColumn)
{
    // The fixed fields take 17 bytes and each code 4, so three codes need 29. A body that does not
    // fit gives 0 with nothing written.
    if (!pDst || nCodes < 0 || 17 + 4 * nCodes > nCapacity) return 0;
    const DWORD dwKey = 0;
    int at = PutNetField(pDst, &dwKey, 4);
    WORD w = static_cast<WORD>(nCodes);
    at += PutNetField(pDst + at, &w, 2);
    const BYTE* pCode = static_cast<const BYTE*>(pCodes);
    for (int i = 0; i < nCodes; ++i) at += PutNetField(pDst + at, pCode + 4 * i, 4);
    w = static_cast<WORD>(nSortField);
    at += PutNetField(pDst + at, &w, 2);
    pDst[at++] = 0;
    w = static_cast<WORD>(nCodes);
    at += PutNetField(pDst + at, &w, 2);
    w = 0;
    at += PutNetField(pDst + at, &w, 2);
    w = 1;
    at += PutNetField(pDst + at, &w, 2);
    w = static_cast<WORD>(nColumn);
    at += PutNetField(pDst + at, &w, 2);
    return at;
}

void CSectorRanking::Ask(const std::vector<DWORD>& codes, short nField, signed char nDir)
{
    CQuoteSocket* pSocket = GetBlockSocket();
    BOOL bSame = m_bActive && codes == m_codes && nField == m_nField && nDir == m_nDir;
    // A repeated query is left standing only while the socket still knows each window's request;
    // one lost request makes the whole query go out again.
    for (const Window& w : m_windows)
        if (!pSocket || !pSocket->GetSockData(w.dwSerial)) bSame = FALSE;
    if (bSame) return;
    Withdraw();
    m_bActive = TRUE;
    m_codes = codes;
    m_nField = nField;
    m_nDir = nDir;
    m_values.assign(codes.size(), 0.0f);
    m_hasValue.assign(codes.size(), 0);
    if (nField == FIELD_NAME) {
        // The code order needs no values.
        Rank();
        return;
    }
    if (!pSocket) return;
    for (size_t nFirst = 0; nFirst < codes.size(); nFirst += SECTOR_RANK_WINDOW) {
        Window w;
        w.dwSerial = static_cast<DWORD>(GetDataTables().NextRequestSerial());
        w.nFirst = nFirst;
        w.nCount = std::min<size_t>(SECTOR_RANK_WINDOW, codes.size() - nFirst);
        CSockData* pData = GetOrAddRequest(w.dwSerial, MSG_QUOTE_LIST);
        if (!pData) continue;
        // The wanted field travels as the column to return, not as the sort field, since Rank
        // makes the order here.
        pData->m_nBodyLen = static_cast<short>(BuildCodeColumnBody(pData->m_pBody, MAX_BODY_SIZE, codes.data() + nFirst,
                                                                   static_cast<int>(w.nCount), GRID_FIELD_INDICATOR,
                                                                   nField));
        pSocket->SendSockData(w.dwSerial);
        m_windows.push_back(w);
    }
}

void CSectorRanking::Withdraw()
{
    for (const Window& w : m_windows) WithdrawRequest(w.dwSerial);
    m_windows.clear();
    m_codes.clear();
    m_values.clear();
    m_hasValue.clear();
    m_order.clear();
    m_bActive = FALSE;
}

BOOL CSectorRanking::IsComplete() const
{
    if (!m_bActive) return FALSE;
    // With no windows this is TRUE, so the code order counts as complete without a reply.
    return std::all_of(m_windows.begin(), m_windows.end(), [](const Window& w) { return w.bAnswered; });
}

std::vector<DWORD> CSectorRanking::Serials() const
{
    std::vector<DWORD> serials;
    for (const Window& w : m_windows) serials.push_back(w.dwSerial);
    return serials;
}

BOOL CSectorRanking::ReadReply(const Window& w, const BYTE* pReply, int nLength)
{
    // The head echoes the request, then total, kind and the record count;
    // each record is the code, the previous close and the field's value.
    if (nLength < 18) return FALSE;
    CBodyReader in(pReply, nLength);
    in.Skip(QUOTE_ECHO_SIZE + 3);
    // Read as unsigned, then capped at a page; the loop also stops at a record cut short of its 12
    // bytes.
    const int nRecords = std::min<int>(static_cast<WORD>(in.Short()), QUOTE_PAGE_ROWS);
    BOOL bChanged = FALSE;
    for (int r = 0; r < nRecords && in.Has(12); ++r) {
        const DWORD dwCode = static_cast<DWORD>(in.Long());
        in.Skip(4);
        const float fValue = ScaleFieldValue(m_nField, in.Long());
        // A sector may list a stock twice: every place of it takes the value.
        for (size_t i = w.nFirst; i < w.nFirst + w.nCount && i < m_codes.size(); ++i) {
            // The flag is tested along with the value because values start at 0: a first answer of
            // 0 must still mark the stock as having one.
            if (m_codes[i] != dwCode || (m_hasValue[i] && m_values[i] == fValue)) continue;
            m_values[i] = fValue;
            m_hasValue[i] = 1;
            bChanged = TRUE;
        }
    }
    return bChanged;
}

BOOL CSectorRanking::TakeReplies()
{
    BOOL bChanged = FALSE;
    for (Window& w : m_windows) {
        CSockData* pData = TakeReply(w.dwSerial);
        if (!pData) continue;
        const BOOL bFirst = !w.bAnswered;
        w.bAnswered = TRUE;
        // A window's first answer counts as a change even when it brings no values, because it may
        // be the one that completes the set. Values stored while other windows were still open get
        // ranked then.
        if (ReadReply(w, pData->m_pReply, GetReplyLength(pData)) || bFirst) bChanged = TRUE;
    }
    if (!bChanged || !IsComplete()) return FALSE;
    const std::vector<DWORD> before = m_order;
    Rank();
    // Values may change without any stock moving; the caller gets TRUE only for a new order.
    return m_order != before;
}

void CSectorRanking::Rank()
{
    std::vector<size_t> index(m_codes.size());
    std::iota(index.begin(), index.end(), size_t{0});
    std::vector<long long> keys(m_codes.size());
    for (size_t i = 0; i < m_codes.size(); ++i) keys[i] = CodeKey(m_codes[i]);
    const BOOL bByCode = m_nField == FIELD_NAME;
    // Stocks with a value come before those without, in either direction. Equal values fall back
    // to the ascending code key, and stocks without a value keep the sector's order through the
    // stable sort. Descending, the values 3, none, 5 rank as 5, 3, none; ascending, as 3, 5, none.
    std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) {
        if (!bByCode) {
            if (m_hasValue[a] != m_hasValue[b]) return m_hasValue[a] > m_hasValue[b];
            if (m_hasValue[a] && m_values[a] != m_values[b])
                return m_nDir > 0 ? m_values[a] < m_values[b] : m_values[a] > m_values[b];
            if (!m_hasValue[a]) return false;
        }
        return keys[a] < keys[b];
    });
    m_order.clear();
    for (size_t i : index) m_order.push_back(m_codes[i]);
}
