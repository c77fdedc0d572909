// The Level-2 panes' record layouts, their reply decoders and their cache
// files, free of widgets and sockets: every decoder takes the bytes of one
// reply body and its length and reads only what the body holds, so a short or
// lying reply ends the decoding instead of reading beyond it.
#pragma once

#include <string>
#include <vector>

#include "level2/tick/InOutTrades.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

// -- a bounded reader of big-endian wire fields
class CL2Reader
{
public:
    CL2Reader(const BYTE* p, int nLength) : m_p(p), m_nLength(p && nLength > 0 ? nLength : 0) {}
    bool Has(int n) const { return n >= 0 && m_nAt + n <= m_nLength; }
    int Left() const { return m_nLength - m_nAt; }
    int At() const { return m_nAt; }
    // Each read fails (false, nothing consumed) when the body ends first.
    bool U8(BYTE& v);
    bool I16(short& v);
    bool I32(int& v);
    bool Skip(int n);
    const BYTE* Here() const { return m_p + m_nAt; }

private:
    const BYTE* m_p;
    int m_nLength;
    int m_nAt = 0;
};

// -- trade detail (request 11013, reply 11014, the ".bg" cache)
constexpr WORD MSG_TRADE_DETAIL = 11013;
constexpr WORD MSG_TRADE_DETAIL_REPLY = 11014;
constexpr int TRADE_WIRE_ROW_SIZE = 21;
// The reply's total is 16-bit: the most trades its list can hold.
constexpr int TRADE_WIRE_MAX_COUNT = 32767;

// One trade; the in-memory row and the cache-file record.
struct TradeDetailRecord
{
    int nTime = 0;       // HHMMSS
    float fPrice = 0;    // yuan
    float fBid = 0;
    float fAsk = 0;
    float fVolume = 0;   // shares
    signed char cDirection = 0;
    BYTE pad[3] = {};
};
static_assert(sizeof(TradeDetailRecord) == 24, "the cache record is 24 bytes");

// The head of an 11014 body and the rows it holds. A field the body does not
// hold leaves its flag clear; decoding stops at the first negative total or
// start, as the pane does.
struct TradeDetailReply
{
    bool bHead = false;    // code, previous close, push flag and total read
    bool bRange = false;   // start and count read (start not negative)
    int nFullCode = 0;
    int nPreClose = 0;     // price * 1000
    BYTE byPush = 0;
    short nTotal = 0;
    short nStart = 0;
    short nCount = 0;
    // Rows from nStart on, at most nCount, and only those the body holds.
    std::vector<TradeDetailRecord> rows;
};
TradeDetailReply DecodeTradeDetailReply(const BYTE* pBody, int nLength);
// The 6-byte request body.
int BuildTradeDetailRequest(BYTE* pDst, int nFullCode, short nWanted);

// A ".bg" file image: its date and rows. FALSE for an image shorter than its
// 6-byte head; a count above the records present is lowered, a negative one
// reads no rows.
BOOL ParseTradeDetailCache(const BYTE* p, size_t n, DWORD& dwDate, std::vector<TradeDetailRecord>& rows);
std::string BuildTradeDetailCache(DWORD dwDate, const TradeDetailRecord* pRows, int nCount);

// -- big trades (request 30015, reply 30016)
constexpr WORD MSG_BIG_TRADES = 30015;
constexpr WORD MSG_BIG_TRADES_REPLY = 30016;
constexpr int BIG_ORDER_RECORD_SIZE = 24;

struct BigOrderRecord
{
    int nAppend = 0;     // non-zero: a new trade for the end of the list
    int nReserved = 0;
    int nTime = 0;       // HHMMSS
    int nPrice = 0;      // * 1000
    int nSide = 0;       // 1 sell, 2 buy
    int nVolume = 0;     // shares
};
// The records of a 30016 body (8 bytes not read, u16 count, the records),
// only those the body holds.
std::vector<BigOrderRecord> DecodeBigTradeReply(const BYTE* pBody, int nLength);
int BuildBigTradeRequest(BYTE* pDst, short nRows, int nFullCode);
// "卖出", "买入" or "未知" for the side.
const char* BigTradeSideText(int nSide);

// -- price-volume levels (request 11025, reply 11026, the ".pv" cache)
constexpr WORD MSG_PRICE_LEVELS = 11025;
constexpr WORD MSG_PRICE_LEVELS_REPLY = 11026;
constexpr int PRICE_WIRE_LEVEL_SIZE = 12;
constexpr int PRICE_CACHE_RECORD_SIZE = 16;

struct PriceVolLevel
{
    float fPrice = 0;
    float fVolume = 0;
    float fBuyVolume = 0;
};

struct PriceVolReply
{
    bool bHead = false;
    bool bRange = false;
    int nFullCode = 0;
    int nPreClose = 0;
    short nTotal = 0;
    short nStart = 0;
    short nCount = 0;
    // Levels start .. min(start + count, total) - 1 that the body holds.
    std::vector<PriceVolLevel> levels;
};
PriceVolReply DecodePriceVolReply(const BYTE* pBody, int nLength);
// The 4-byte body of the requests that name only the stock (11025, 30016).
int BuildCodeRequest(BYTE* pDst, int nFullCode);
BOOL ParsePriceVolCache(const BYTE* p, size_t n, DWORD& dwDate, std::vector<PriceVolLevel>& levels);
std::string BuildPriceVolCache(DWORD dwDate, const std::vector<PriceVolLevel>& levels);

// Keeps levels in descending price order, one per price: an equal price takes
// the volumes (index + 1), a new price is inserted before the first lower one
// (-(index + 1)) or appended (-(count + 1)).
int InsertPriceLevel(std::vector<PriceVolLevel>& levels, float fPrice, float fVolume, float fBuyVolume);

// -- order sizes (request 30016, a 44-byte reply)
constexpr WORD MSG_ORDER_SIZE = 30016;
constexpr int ORDER_SIZE_REPLY_SIZE = 44;

struct OrderSizeValues
{
    int nFullCode = 0;
    float fBuy[5] = {};   // B1 .. B5
    float fSell[5] = {};  // S1 .. S5
};

// The ten figures of a 44-byte reply; FALSE (out unchanged) for a shorter body.
BOOL DecodeOrderSizeReply(const BYTE* pBody, int nLength, OrderSizeValues& out);

// -- quote fields of one stock (request 11005, MSG_QUOTE_FIELDS of the
// inner/outer volume's records, reply 11006)
constexpr WORD MSG_QUOTE_FIELDS_REPLY = 11006;
constexpr int QUOTE10_FIELD_COUNT = 62;
constexpr int QUOTE5_FIELD_COUNT = 40;
// The ten- and five-level panels' field lists, in cell and wire order.
extern const short kQuote10Fields[QUOTE10_FIELD_COUNT];
extern const short kQuote5Fields[QUOTE5_FIELD_COUNT];

// Code, count and the field ids; the body length (6 + 2 * count).
int BuildQuoteFieldsRequest(BYTE* pDst, int nFullCode, const short* pFields, int nCount);

struct QuoteFieldsReply
{
    bool bHead = false;     // code, previous close and count read
    int nFullCode = 0;
    int nPreClose = 0;      // price * 1000
    short nCount = 0;
    // The raw values, read only when the count is the one expected and the
    // body holds all of them.
    std::vector<int> values;
};
QuoteFieldsReply DecodeQuoteFieldsReply(const BYTE* pBody, int nLength, int nExpected);

// -- order-book statistics (requests 30017 and 30018, 644-byte replies)
constexpr WORD MSG_TRADE_STATS = 30017;
constexpr WORD MSG_ORDER_STATS = 30018;
constexpr int PKTJ_REPLY_SIZE = 644;
constexpr int PKTJ_BUCKETS = 37;
constexpr int PKTJ_CLASSES = 15;

struct SizeClassRow
{
    int classLow = 0;      // lower bound in lots, the row's key
    int volume = 0;
    int shareX10000 = 0;
};

// The decoded statistics of one reply: the trade (30017) or the order
// (30018) statistics have this one shape.
struct PKTJStatRecord
{
    int total = 0;
    int maxClassLow = 0;
    int maxClassLots = 0;
    int maxSingle = 0;
    int avgLotsX100 = 0;
    int dist[3][PKTJ_BUCKETS] = {};  // all, buy side, sell side
    SizeClassRow classes[PKTJ_CLASSES];
};

// A whole 644-byte body into the record; FALSE (record unchanged) for a
// shorter body, which would leave the later figures undefined.
BOOL DecodePKTJReply(const BYTE* pBody, int nLength, PKTJStatRecord& out);
// The upper bound of a size class (16-bit) by the server's steps: 20 below
// 100, 100 at 100, 200 up to 1000, 1000 at 1000, 2000 above.
short PKTJClassUpper(int nClassLow);
// "0-40", "40-60", ..., "10000以上": the label of a class row.
CString PKTJClassLabel(int nClassLow);
// "%d-%d手" of the largest class of the summary: the upper bound is taken as
// 40 when it comes out as 20, the lower bound is shown as received.
CString PKTJSummaryClassLabel(int nClassLow);
