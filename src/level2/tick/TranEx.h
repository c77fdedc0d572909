// The order-book restoration data: the trades of a stock each joined with
// the order on the other side (request 30014, records TranEx), the day cache,
// the kinds of related orders, the rule that joins consecutive trades into
// one restored order, the display rows with the joined quantities, and the
// redraw throttle of the replies.
#pragma once

#include <deque>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

constexpr WORD MSG_ORDER_BOOK = 30014;
constexpr DWORD ORDER_BOOK_SERIAL = 5018;
constexpr int ORDER_BOOK_ROWS_ASKED = 30;
constexpr int TRANEX_REPLY_RECORD_SIZE = 56;
constexpr int TRANEX_CACHE_RECORD_SIZE = 56;

// Kinds of a trade's related order.
enum : int {
    ORDER_KIND_HIDDEN = -1,  // 隐性
    ORDER_KIND_SINGLE = 0,   // 单笔: filled by this one trade
    ORDER_KIND_MULTIPLE = 1, // 多笔: larger than this trade
};

// The order on the other side of a trade (objRelatedOrder).
struct RelatedOrder
{
    int m_nKeyA = 0;
    int m_nSide = 0;       // 1 buy, 2 sell, other unknown
    int m_nOrderTime = 0;  // HHMMSS, 0 without a related order
    int m_nKeyB = 0;
    int m_nOrderQty = 0;   // shares, 0 without a related order
    int m_nFurtherQty = 0;
    BOOL IsSame(const RelatedOrder& o) const;
    const char* GetSideText() const;
};

class TranEx
{
public:
    virtual ~TranEx() = default;
    int GetOrderKind() const;
    // This record continues the restored order of prev, the record before it.
    BOOL IsSameOrder(const TranEx& prev) const;
    const char* GetKindText() const;
    const char* GetDirText() const;
    // The 56-byte cache record (the first 4 bytes reserved, written 0).
    void ToCache(BYTE* p) const;

    int m_nSeq = 1;
    int m_nSecondIndex = 1;
    int m_nTime = 0;       // HHMMSS
    int m_nPrice = 0;      // yuan * 1000
    int m_nDirection = 0;  // 1 sell, 2 buy, other unknown
    int m_nQty = 0;        // shares
    int m_nFurther = 0;
    RelatedOrder m_order;
};

const char* GetOrderKindText(int nKind);

// One display row: the accumulator after one record was folded in.
class TranExRow
{
public:
    TranExRow();
    // Folds the next record into the row.
    void Process(const TranEx& next);

    int m_nUnused = 1;
    int m_nSecondIndex = 1;
    int m_bGroupStart = 1;
    int m_nUnused2 = 0;
    int m_nJoinedOrderQty = 0;
    CString m_strSide;
    int m_nJoinedQty = 0;
    CString m_strDir;
    TranEx m_prev;
    TranEx m_cur;
};

struct TranExReplyResult
{
    int nCount = 0;            // the count the reply announced
    BOOL bOtherStock = FALSE;  // a record of another stock stopped the reply
    BOOL bEnded = FALSE;       // the end record came
};

// The restoration data of one stock: the list in display order and its rows.
class CTranExBook
{
public:
    // Decodes a 30014 reply body of nLength bytes into the list: placement 1
    // appends, any other value inserts at the front; the end record (time,
    // price and quantity 0) ends it; only records the body holds whole.
    TranExReplyResult Decode(const BYTE* pBody, int nLength, int nStock);
    // Rebuilds the rows from the whole list.
    void ReSortNewTranExs();
    // -1 alone, 0 first, 1 middle, 2 last of a restored order of the multiple
    // kind / of the single or hidden kind; -1 for a row of another kind.
    int GetMultiGroupPos(int i) const;
    int GetSingleGroupPos(int i) const;
    // The last row of the run that starts at row i.
    int GetGroupEnd(int i) const;
    // Rows continue when the current record continues the previous one.
    BOOL RowContinues(int i) const;
    void Clear() { m_list.clear(); m_rows.clear(); }

    BOOL SaveCache(const CString& sysPath, int nTradeDate) const;

    std::deque<TranEx> m_list;
    std::vector<TranExRow> m_rows;
    TranExRow m_accumulator;
};

// The throttle of the reply redraws: times are HHMMSS compared as plain
// integers, the interval counted in whole seconds.
BOOL IsRedrawDue(int nNow, int nLastRedraw, int nIntervalMs);
