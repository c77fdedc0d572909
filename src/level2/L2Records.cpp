/*
 * Turns reply bodies into records, builds the matching request bodies, and reads and writes two
 * kinds of cache image. Wire fields are big-endian and go through CL2Reader or PutBig, while cache
 * fields are copied in host byte order through CacheHead and Append, so the two sets of helpers
 * are not interchangeable. Row loops check with Has that a whole row is left and then read its
 * fields without testing each result, which works only while the size constants match the reads.
 * Each decoder makes its own reader, and no state is kept between calls.
 */
#include "level2/L2Records.h"

#include <algorithm>
#include <cstring>

namespace {

void PutBig(BYTE* p, DWORD v, int nBytes)
{
    // Fills from the last byte back, so the low byte of v lands last: 0x2B03 in two bytes gives 2B
    // 03. With two bytes the upper half of v is dropped.
    for (int i = nBytes - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<BYTE>(v);
}

template <typename T>
void Append(std::string& out, const T& v)
{
    // The argument's type sets the width written, hence the casts to short and DWORD at the calls.
    out.append(reinterpret_cast<const char*>(&v), sizeof(T));
}

// The head of a cache image: the date and the count lowered to the records
// present (a negative count reads nothing).
bool CacheHead(const BYTE* p, size_t n, size_t nRecord, DWORD& dwDate, int& nCount)
{
    if (!p || n < 6) return false;
    std::memcpy(&dwDate, p, 4);
    short nStored = 0;
    std::memcpy(&nStored, p + 4, 2);
    // Whole records only: a 54-byte image with 24-byte records holds (54 - 6) / 24 = 2, so a
    // stored count of 5 becomes 2.
    const size_t nHeld = (n - 6) / nRecord;
    nCount = nStored < 0 ? 0 : static_cast<int>(std::min(static_cast<size_t>(nStored), nHeld));
    return true;
}

}  // namespace

bool CL2Reader::U8(BYTE& v)
{
    if (!Has(1)) return false;
    v = m_p[m_nAt++];
    return true;
}

bool CL2Reader::I16(short& v)
{
    if (!Has(2)) return false;
    // The cast to short restores the sign: bytes FF FE give -2.
    v = static_cast<short>(m_p[m_nAt] << 8 | m_p[m_nAt + 1]);
    m_nAt += 2;
    return true;
}

bool CL2Reader::I32(int& v)
{
    if (!Has(4)) return false;
    const BYTE* p = m_p + m_nAt;
    // Each byte is widened to DWORD first, because shifting a high byte into the sign bit of an
    // int is not portable.
    v = static_cast<int>(static_cast<DWORD>(p[0]) << 24 | static_cast<DWORD>(p[1]) << 16 |
                         static_cast<DWORD>(p[2]) << 8 | p[3]);
    m_nAt += 4;
    return true;
}

bool CL2Reader::Skip(int n)
{
    // Has also refuses a negative n, so the position cannot move backwards.
    if (!Has(n)) return false;
    m_nAt += n;
    return true;
}

// -- trade detail

TradeDetailReply DecodeTradeDetailReply(const BYTE* pBody, int nLength)
{
    TradeDetailReply r;
    CL2Reader in(pBody, nLength);
    if (!in.I32(r.nFullCode) || !in.I32(r.nPreClose) || !in.U8(r.byPush) || !in.I16(r.nTotal)) return r;
    r.bHead = true;
    // After a negative total or start the fields that follow stay unread at zero, and bHead
    // without bRange tells the caller so.
    if (r.nTotal < 0 || !in.I16(r.nStart) || r.nStart < 0 || !in.I16(r.nCount)) return r;
    r.bRange = true;
    const int nLast = r.nStart + std::max<int>(r.nCount, 0);
    // The stated total does not limit the rows here; the count and the bytes left do. The 21 bytes
    // are five integers and the direction byte.
    for (int i = r.nStart; i < nLast && in.Has(TRADE_WIRE_ROW_SIZE); ++i) {
        int nTime = 0, nPrice = 0, nBid = 0, nAsk = 0, nVolume = 0;
        BYTE byDir = 0;
        in.I32(nTime), in.I32(nPrice), in.I32(nBid), in.I32(nAsk), in.I32(nVolume), in.U8(byDir);
        TradeDetailRecord row;
        row.nTime = nTime;
        row.fPrice = static_cast<float>(nPrice) / 1000.0f;
        row.fBid = static_cast<float>(nBid) / 1000.0f;
        row.fAsk = static_cast<float>(nAsk) / 1000.0f;
        row.fVolume = static_cast<float>(nVolume);
        row.cDirection = static_cast<signed char>(byDir);
        r.rows.push_back(row);
    }
    return r;
}

int BuildTradeDetailRequest(BYTE* pDst, int nFullCode, short nWanted)
{
    PutBig(pDst, static_cast<DWORD>(nFullCode), 4);
    PutBig(pDst + 4, static_cast<WORD>(nWanted), 2);
    return 6;
}

BOOL ParseTradeDetailCache(const BYTE* p, size_t n, DWORD& dwDate, std::vector<TradeDetailRecord>& rows)
{
    int nCount = 0;
    rows.clear();
    if (!CacheHead(p, n, sizeof(TradeDetailRecord), dwDate, nCount)) return FALSE;
    rows.resize(static_cast<size_t>(nCount));
    // Rows are copied whole, so the struct's layout, padding included, is the file format;
    // changing a field makes existing caches unreadable.
    if (nCount > 0) std::memcpy(rows.data(), p + 6, static_cast<size_t>(nCount) * sizeof(TradeDetailRecord));
    return TRUE;
}

std::string BuildTradeDetailCache(DWORD dwDate, const TradeDetailRecord* pRows, int nCount)
{
    std::string out;
    // The head stores the count as a short, so more than 32767 rows would not fit; the rows beyond
    // that are left out.
    nCount = std::clamp(nCount, 0, 32767);
    out.reserve(6 + static_cast<size_t>(nCount) * sizeof(TradeDetailRecord));
    Append(out, dwDate);
    Append(out, static_cast<short>(nCount));
    if (pRows && nCount > 0)
        out.append(reinterpret_cast<const char*>(pRows), static_cast<size_t>(nCount) * sizeof(TradeDetailRecord));
    return out;
}

// -- big trades

std::vector<BigOrderRecord> DecodeBigTradeReply(const BYTE* pBody, int nLength)
{
    std::vector<BigOrderRecord> out;
    CL2Reader in(pBody, nLength);
    short nCount = 0;
    if (!in.Skip(8) || !in.I16(nCount)) return out;
    // The count is unsigned on the wire: 40000 arrives in the short as -25536 and the WORD cast
    // brings it back.
    const int n = static_cast<WORD>(nCount);
    for (int i = 0; i < n && in.Has(BIG_ORDER_RECORD_SIZE); ++i) {
        BigOrderRecord r;
        in.I32(r.nAppend), in.I32(r.nReserved), in.I32(r.nTime), in.I32(r.nPrice), in.I32(r.nSide),
            in.I32(r.nVolume);
        out.push_back(r);
    }
    return out;
}

int BuildBigTradeRequest(BYTE* pDst, short nRows, int nFullCode)
{
    PutBig(pDst, static_cast<WORD>(nRows), 2);
    PutBig(pDst + 2, static_cast<DWORD>(nFullCode), 4);
    return 6;
}

const char* BigTradeSideText(int nSide)
{
    return nSide == 1 ? "卖出" : nSide == 2 ? "买入" : "未知";
}

// -- price-volume levels

PriceVolReply DecodePriceVolReply(const BYTE* pBody, int nLength)
{
    PriceVolReply r;
    CL2Reader in(pBody, nLength);
    BYTE byFlag = 0;
    if (!in.I32(r.nFullCode) || !in.I32(r.nPreClose) || !in.U8(byFlag) || !in.I16(r.nTotal)) return r;
    r.bHead = true;
    if (r.nTotal < 0 || !in.I16(r.nStart) || r.nStart < 0 || !in.I16(r.nCount)) return r;
    r.bRange = true;
    // Unlike the trade rows, levels also stop at the total: start 10, count 20 and total 25 give
    // levels 10 to 24.
    const int nLast = std::min(r.nStart + std::max<int>(r.nCount, 0), static_cast<int>(r.nTotal));
    for (int i = r.nStart; i < nLast && in.Has(PRICE_WIRE_LEVEL_SIZE); ++i) {
        int nPrice = 0, nVolume = 0, nBuy = 0;
        in.I32(nPrice), in.I32(nVolume), in.I32(nBuy);
        r.levels.push_back({static_cast<float>(nPrice) / 1000.0f, static_cast<float>(nVolume),
                            static_cast<float>(nBuy)});
    }
    return r;
}

int BuildCodeRequest(BYTE* pDst, int nFullCode)
{
    PutBig(pDst, static_cast<DWORD>(nFullCode), 4);
    return 4;
}

BOOL ParsePriceVolCache(const BYTE* p, size_t n, DWORD& dwDate, std::vector<PriceVolLevel>& levels)
{
    int nCount = 0;
    levels.clear();
    if (!CacheHead(p, n, PRICE_CACHE_RECORD_SIZE, dwDate, nCount)) return FALSE;
    for (int i = 0; i < nCount; ++i) {
        PriceVolLevel l;
        // Records are 16 bytes apart but only the first 12 are used, so fields are copied one by
        // one instead of as a block.
        const BYTE* q = p + 6 + static_cast<size_t>(i) * PRICE_CACHE_RECORD_SIZE;
        std::memcpy(&l.fPrice, q, 4);
        std::memcpy(&l.fVolume, q + 4, 4);
        std::memcpy(&l.fBuyVolume, q + 8, 4);
        levels.push_back(l);
    }
    return TRUE;
}

std::string BuildPriceVolCache(DWORD dwDate, const std::vector<PriceVolLevel>& levels)
{
    std::string out;
    const int n = static_cast<int>(std::min<size_t>(levels.size(), 32767));
    Append(out, dwDate);
    Append(out, static_cast<short>(n));
    for (int i = 0; i < n; ++i) {
        Append(out, levels[static_cast<size_t>(i)].fPrice);
        Append(out, levels[static_cast<size_t>(i)].fVolume);
        Append(out, levels[static_cast<size_t>(i)].fBuyVolume);
        Append(out, static_cast<DWORD>(0));  // the hit rectangle of memory; ignored by the reader
    }
    return out;
}

int InsertPriceLevel(std::vector<PriceVolLevel>& levels, float fPrice, float fVolume, float fBuyVolume)
{
    const int n = static_cast<int>(levels.size());
    for (int i = 0; i < n; ++i) {
        PriceVolLevel& l = levels[static_cast<size_t>(i)];
        // Exact float equality finds a level again when both prices come from the same wire
        // integer divided by 1000. The list must already be in descending order.
        if (l.fPrice == fPrice) {
            l.fVolume = fVolume;
            l.fBuyVolume = fBuyVolume;
            return i + 1;
        }
        if (l.fPrice < fPrice) {
            levels.insert(levels.begin() + i, PriceVolLevel{fPrice, fVolume, fBuyVolume});
            // Positions are returned from 1 so that the sign still tells insert from update at
            // index 0: adding 10.1 to 10.2, 10.0 returns -2.
            return -(i + 1);
        }
    }
    levels.push_back({fPrice, fVolume, fBuyVolume});
    return -(n + 1);
}

BOOL DecodeOrderSizeReply(const BYTE* pBody, int nLength, OrderSizeValues& out)
{
    // The reply is read only when it holds its 44 bytes.
    CL2Reader in(pBody, nLength);
    if (!in.Has(ORDER_SIZE_REPLY_SIZE)) return FALSE;
    int v = 0;
    // The first integer is stepped over, not stored, so out.nFullCode keeps the caller's value.
    // With the ten figures it makes up the 44 bytes.
    in.I32(v);
    for (float& f : out.fBuy) in.I32(v), f = static_cast<float>(v);
    for (float& f : out.fSell) in.I32(v), f = static_cast<float>(v);
    return TRUE;
}

// -- quote fields

const short kQuote10Fields[QUOTE10_FIELD_COUNT] = {
    2,  24, 25, 5,  26, 27, 65, 64, 58, 59, 54, 55, 50, 51, 46, 47, 42, 43, 38, 39, 36,   37,
    17, 18, 13, 14, 9,  10, 7,  8,  11, 12, 15, 16, 32, 33, 34, 35, 40, 41, 44, 45, 48,   49,
    52, 53, 56, 57, 63, 62, 60, 61, 22, 3,  1,  4,  0,  23, -103, -104, 28, 21};
// Replies carry values without ids, so a value is known only by its position here. An id may
// appear twice, as each cell has its own entry.
const short kQuote5Fields[QUOTE5_FIELD_COUNT] = {2,  24, 25, 5,  26, 27, 38, 39, 36, 37, 17, 18, 13, 14,
                                                 9,  10, -6, -8, 7,  8,  11, 12, 15, 16, 32, 33, 34, 35,
                                                 2,  22, 24, 1,  25, 3,  5,  4,  19, 23, -103, -104};

int BuildQuoteFieldsRequest(BYTE* pDst, int nFullCode, const short* pFields, int nCount)
{
    PutBig(pDst, static_cast<DWORD>(nFullCode), 4);
    PutBig(pDst + 4, static_cast<WORD>(nCount), 2);
    // Negative ids go out as 16-bit two's complement: -103 becomes FF99. The caller's buffer must
    // hold 6 + 2 * nCount bytes, 130 for the 62-field list.
    for (int i = 0; i < nCount; ++i) PutBig(pDst + 6 + 2 * i, static_cast<WORD>(pFields[i]), 2);
    return 6 + 2 * nCount;
}

QuoteFieldsReply DecodeQuoteFieldsReply(const BYTE* pBody, int nLength, int nExpected)
{
    QuoteFieldsReply r;
    CL2Reader in(pBody, nLength);
    if (!in.Has(10)) return r;
    in.I32(r.nFullCode);
    in.I32(r.nPreClose);
    in.I16(r.nCount);
    r.bHead = true;
    // A count other than the panel's, or values the body does not hold,
    // leave every cell as it was.
    if (r.nCount != nExpected || !in.Has(4 * nExpected)) return r;
    r.values.resize(static_cast<size_t>(nExpected));
    for (int& v : r.values) in.I32(v);
    return r;
}

// -- order-book statistics

BOOL DecodePKTJReply(const BYTE* pBody, int nLength, PKTJStatRecord& out)
{
    CL2Reader in(pBody, nLength);
    if (!in.Has(PKTJ_REPLY_SIZE)) return FALSE;
    // Reads follow the wire order and fill the body exactly: 5 integers, 3 * 37 distribution
    // figures and 15 * 3 class figures make 161 integers, or 644 bytes.
    PKTJStatRecord r;
    in.I32(r.total);
    in.I32(r.maxClassLow);
    in.I32(r.maxClassLots);
    in.I32(r.maxSingle);
    in.I32(r.avgLotsX100);
    for (auto& dist : r.dist)
        for (int& v : dist) in.I32(v);
    for (SizeClassRow& row : r.classes) {
        in.I32(row.classLow);
        in.I32(row.volume);
        in.I32(row.shareX10000);
    }
    out = r;
    return TRUE;
}

short PKTJClassUpper(int nClassLow)
{
    const short d = static_cast<short>(nClassLow);
    // 100 and 1000 have steps of their own, so the order of the tests matters: 80 gives 100, 100
    // gives 200, 800 gives 1000, 1000 gives 2000 and 2000 gives 4000.
    const int nStep = d < 100 ? 20 : d == 100 ? 100 : d < 1000 ? 200 : d == 1000 ? 1000 : 2000;
    return static_cast<short>(d + nStep);
}

CString PKTJClassLabel(int nClassLow)
{
    const short d = static_cast<short>(nClassLow);
    if (d >= 10000) return "10000以上";
    CString s;
    // The class keyed 20 is shown from 0, giving "0-40"; other lower bounds are printed as they
    // are.
    s.Format("%d-%d", d == 20 ? 0 : d, PKTJClassUpper(d));
    return s;
}

CString PKTJSummaryClassLabel(int nClassLow)
{
    short nUpper = PKTJClassUpper(nClassLow);
    // An upper bound of 20 comes from a lower bound of 0, which then reads "0-40手"; a lower bound
    // of 20 gives "20-40手", unlike in the row label.
    if (nUpper == 20) nUpper = 40;
    CString s;
    s.Format("%d-%d手", nClassLow, nUpper);
    return s;
}
