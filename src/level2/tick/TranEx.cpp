/*
 * Decodes trades with their related orders, and groups consecutive ones that belong together.
 * Decode changes only m_list, so ReSortNewTranExs has to run afterwards to bring m_rows up to
 * date. It folds the list through one accumulator, whose Process compares each trade with the one
 * before it and carries the joined quantities along. The group queries read the finished rows,
 * while SaveCache writes the list itself.
 */
#include "level2/tick/TranEx.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "level2/tick/Level2Cache.h"

namespace {

const char* const TEXT_BUY = "买入";
const char* const TEXT_SELL = "卖出";
const char* const TEXT_UNKNOWN = "未知";

// Sums of quantities the wire states: held at the int range, never wrapped.
int AddQty(int a, int b)
{
    const long long n = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

}  // namespace

// m_nFurtherQty is left out, so two records that differ only there still count as the same order.
BOOL RelatedOrder::IsSame(const RelatedOrder& o) const
{
    return m_nKeyA == o.m_nKeyA && m_nSide == o.m_nSide && m_nOrderTime == o.m_nOrderTime && m_nKeyB == o.m_nKeyB &&
           m_nOrderQty == o.m_nOrderQty;
}

const char* RelatedOrder::GetSideText() const
{
    return m_nSide == 1 ? TEXT_BUY : m_nSide == 2 ? TEXT_SELL : TEXT_UNKNOWN;
}

int TranEx::GetOrderKind() const
{
    // Widened to 64 bits so that R + q cannot overflow. A trade of 500 against an order of 500 is
    // single, and a trade of 300 against 500 is multiple. A trade larger than its order is single
    // only if R makes up the difference: q = 500, Q = 300, R = -200.
    const long long q = m_nQty, Q = m_order.m_nOrderQty, R = m_order.m_nFurtherQty;
    int nKind;
    if (m_order.m_nOrderTime == 0 && Q == 0) nKind = ORDER_KIND_HIDDEN;
    else if (q == Q) nKind = ORDER_KIND_SINGLE;
    else if (q > Q) nKind = Q == R + q ? ORDER_KIND_SINGLE : ORDER_KIND_MULTIPLE;
    else nKind = ORDER_KIND_MULTIPLE;
    // Overrides whatever the quantities gave. A default-constructed TranEx is therefore hidden,
    // which matters for the first row, whose predecessor is such a record.
    if (m_order.m_nOrderTime == 0 && m_nTime == 0) nKind = ORDER_KIND_HIDDEN;
    return nKind;
}

BOOL TranEx::IsSameOrder(const TranEx& prev) const
{
    BOOL bSame = TRUE;
    const int nKind = GetOrderKind();
    const int nPrevKind = prev.GetOrderKind();
    if (nKind == ORDER_KIND_MULTIPLE) {
        if (nPrevKind != ORDER_KIND_MULTIPLE) {
            bSame = FALSE;
        } else {
            const long long d = std::llabs(static_cast<long long>(prev.m_order.m_nOrderQty) - m_order.m_nOrderQty);
            // INFINITY stands in for a division by zero and makes the ratio test fail. Going from
            // 1000 to 1050 gives 50 / 1000 = 0.05, which passes it.
            const float fRatio = prev.m_order.m_nOrderQty != 0
                                     ? static_cast<float>(d) / static_cast<float>(prev.m_order.m_nOrderQty)
                                     : INFINITY;
            bSame = d > 100 || fRatio < 0.1f || m_order.IsSame(prev.m_order);
        }
    }
    if (nKind == ORDER_KIND_SINGLE && nPrevKind != ORDER_KIND_SINGLE) bSame = FALSE;
    if (nKind == ORDER_KIND_HIDDEN && nPrevKind != ORDER_KIND_HIDDEN) bSame = FALSE;
    // With the checks above, records join only within one kind. Single and hidden trades then need
    // just equal direction and price; their related orders are not compared.
    return bSame && m_nDirection == prev.m_nDirection && m_nPrice == prev.m_nPrice;
}

const char* GetOrderKindText(int nKind)
{
    switch (nKind) {
    case ORDER_KIND_HIDDEN: return "隐性";
    case ORDER_KIND_SINGLE: return "单笔";
    case ORDER_KIND_MULTIPLE: return "多笔";
    default: return TEXT_UNKNOWN;
    }
}

const char* TranEx::GetKindText() const { return GetOrderKindText(GetOrderKind()); }

const char* TranEx::GetDirText() const
{
    // The codes run opposite to m_nSide: here 1 is sell and 2 is buy.
    return m_nDirection == 1 ? TEXT_SELL : m_nDirection == 2 ? TEXT_BUY : TEXT_UNKNOWN;
}

void TranEx::ToCache(BYTE* p) const
{
    // The array order is the layout of the cache record: 4 reserved bytes plus 13 values of 4
    // bytes make 56. Moving an entry changes the file format.
    const int v[13] = {m_nSeq,         m_nSecondIndex,     m_nTime,   m_nPrice, m_nDirection, m_nQty,
                       m_nFurther,     m_order.m_nKeyA,    m_order.m_nSide,    m_order.m_nOrderTime,
                       m_order.m_nKeyB, m_order.m_nOrderQty, m_order.m_nFurtherQty};
    PutLe32(p, 0);
    for (int i = 0; i < 13; ++i) PutLe32(p + 4 + 4 * i, static_cast<DWORD>(v[i]));
}

TranExRow::TranExRow() : m_strSide(TEXT_UNKNOWN), m_strDir(TEXT_UNKNOWN) {}

void TranExRow::Process(const TranEx& next)
{
    const int q = next.m_nQty;
    m_prev = m_cur;
    m_cur = next;
    // Numbers the trades within one second: three in a row at 93001 get 1, 2, 3. Only the row's
    // copy is changed, not the record in the list.
    if (m_cur.m_nTime == m_prev.m_nTime) m_cur.m_nSecondIndex = AddQty(m_prev.m_nSecondIndex, 1);
    m_nSecondIndex = m_cur.m_nSecondIndex;
    m_strDir = m_cur.GetDirText();
    m_strSide = m_cur.m_order.GetSideText();
    // Without a known side the order is taken as the counterpart of the trade: sell for a buy, and
    // buy for a sell or an unknown direction.
    if (m_strSide == TEXT_UNKNOWN) m_strSide = m_strDir == TEXT_BUY ? TEXT_SELL : TEXT_BUY;
    const int nKind = m_cur.GetOrderKind();
    // A change of kind always opens a new group, so both sums restart from this trade.
    if (nKind != m_prev.GetOrderKind()) {
        m_bGroupStart = 1;
        m_nJoinedQty = q;
        m_nJoinedOrderQty = nKind == ORDER_KIND_HIDDEN ? 0 : q;
        return;
    }
    const BOOL bSame = m_cur.IsSameOrder(m_prev);
    if (nKind == ORDER_KIND_MULTIPLE) {
        m_nJoinedQty = q;
        // For the multiple kind the order quantity accumulates and m_nJoinedQty stays the trade's
        // own: trades of 200 and 300 in one group give 200, then 500.
        m_nJoinedOrderQty = bSame ? AddQty(m_nJoinedOrderQty, q) : q;
        m_bGroupStart = bSame ? 0 : 1;
        return;
    }
    m_nJoinedOrderQty = nKind == ORDER_KIND_HIDDEN ? 0 : q;
    // Here the roles are swapped: the trade quantity accumulates, and the order quantity is this
    // trade's alone, or 0 when hidden.
    m_nJoinedQty = bSame ? AddQty(m_nJoinedQty, q) : q;
    m_bGroupStart = bSame ? 0 : 1;
}

TranExReplyResult CTranExBook::Decode(const BYTE* pBody, int nLength, int nStock)
{
    TranExReplyResult r;
    if (!pBody || nLength < 10) return r;
    r.nCount = pBody[8] << 8 | pBody[9];
    const int nWhole = (nLength - 10) / TRANEX_REPLY_RECORD_SIZE;
    for (int i = 0; i < r.nCount && i < nWhole; ++i) {
        const BYTE* p = pBody + 10 + i * TRANEX_REPLY_RECORD_SIZE;
        auto at = [p](int k) { return static_cast<int>(GetBe32(p + 4 * k)); };
        if (at(0) != nStock) {
            r.bOtherStock = TRUE;
            // Records stored before this one stay in the list.
            return r;
        }
        TranEx t;
        const int nPlacement = at(1);
        t.m_nSeq = at(2);
        t.m_nTime = at(3);
        t.m_nPrice = at(4);
        t.m_nDirection = at(5);
        t.m_nQty = at(6);
        t.m_nFurther = at(7);
        // Filled by position, so the members of RelatedOrder must keep their declared order.
        t.m_order = {at(8), at(9), at(10), at(11), at(12), at(13)};
        // Tested before the insert, so the end record never becomes a row.
        if (t.m_nTime == 0 && t.m_nPrice == 0 && t.m_nQty == 0) {
            r.bEnded = TRUE;
            return r;
        }
        // Front inserts reverse the reply: A then B ends up as B, A.
        if (nPlacement == 1) m_list.push_back(t);
        else m_list.push_front(t);
    }
    return r;
}

void CTranExBook::ReSortNewTranExs()
{
    m_rows.clear();
    m_rows.reserve(m_list.size());
    // Starts from an empty predecessor, so rows do not depend on an earlier rebuild. A full pass
    // is needed because a record inserted at the front changes the sums and numbering of rows
    // after it.
    m_accumulator = TranExRow();
    for (const TranEx& t : m_list) {
        m_accumulator.Process(t);
        m_rows.push_back(m_accumulator);
    }
}

BOOL CTranExBook::RowContinues(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_rows.size())) return FALSE;
    return m_rows[i].m_cur.IsSameOrder(m_rows[i].m_prev);
}

int CTranExBook::GetMultiGroupPos(int i) const
{
    const int n = static_cast<int>(m_rows.size());
    if (i < 0 || i >= n) return -1;
    const TranExRow& s = m_rows[i];
    if (s.m_cur.GetOrderKind() != ORDER_KIND_MULTIPLE) return -1;
    // A row's place follows from its links to both neighbours: a run of three gives 0, 1, 2, and a
    // row linked to neither gives -1.
    const BOOL bNextContinues =
        i + 1 < n && m_rows[i + 1].m_cur.GetOrderKind() == ORDER_KIND_MULTIPLE && RowContinues(i + 1);
    if (s.m_prev.GetOrderKind() == ORDER_KIND_MULTIPLE && RowContinues(i)) return bNextContinues ? 1 : 2;
    return bNextContinues ? 0 : -1;
}

int CTranExBook::GetSingleGroupPos(int i) const
{
    const int n = static_cast<int>(m_rows.size());
    if (i < 0 || i >= n) return -1;
    const TranExRow& s = m_rows[i];
    const int k = s.m_cur.GetOrderKind();
    if (k != ORDER_KIND_SINGLE && k != ORDER_KIND_HIDDEN) return -1;
    // The place is read from the running sum. Trades of 100, 200, 300 carry 100, 300, 600: the
    // first equals its own quantity, the middle exceeds it, and the last exceeds it with no row
    // continuing.
    if (i + 1 < n && m_rows[i + 1].m_cur.GetOrderKind() == k && RowContinues(i + 1))
        return s.m_nJoinedQty == s.m_cur.m_nQty ? 0 : 1;
    return s.m_nJoinedQty > s.m_cur.m_nQty ? 2 : -1;
}

int CTranExBook::GetGroupEnd(int i) const
{
    const int n = static_cast<int>(m_rows.size());
    // An index outside the rows comes back unchanged.
    if (i < 0 || i >= n) return i;
    int j = i;
    while (j + 1 < n && RowContinues(j + 1)) ++j;
    return j;
}

BOOL CTranExBook::SaveCache(const CString& sysPath, int nTradeDate) const
{
    std::vector<BYTE> records(m_list.size() * TRANEX_CACHE_RECORD_SIZE);
    size_t at = 0;
    for (const TranEx& t : m_list) {
        t.ToCache(records.data() + at);
        at += TRANEX_CACHE_RECORD_SIZE;
    }
    return WriteLevel2Cache(sysPath, nTradeDate, records.data(), TRANEX_CACHE_RECORD_SIZE,
                            static_cast<int>(m_list.size()));
}

BOOL IsRedrawDue(int nNow, int nLastRedraw, int nIntervalMs)
{
    // The division drops part seconds: 1500 ms waits 1, and anything under 1000 ms waits 0. The
    // sum is 64-bit so it cannot overflow.
    return static_cast<long long>(nNow) >= static_cast<long long>(nLastRedraw) + nIntervalMs / 1000;
}
