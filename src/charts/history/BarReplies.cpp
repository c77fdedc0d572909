// Decoders of the K-line chart's replies (11107, 11104, 11118) and the pure
// bar operations: period names, same-period test, local merge. Every count is
// bounded by the received body.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "charts/history/HisPic.h"
#include "data/GbkField.h"
#include "data/HisDataSet.h"
#include "data/TradingTime.h"
#include "net/ReqHeader.h"

namespace {

// A big-endian reader that never reads past the body.
class CWireReader
{
public:
    // A null body counts as length 0, so every field then reads as zero.
    CWireReader(const BYTE* p, int n) : m_p(p), m_n(p ? n : 0) {}
    bool Has(int nBytes) const { return nBytes >= 0 && m_nAt + nBytes <= m_n; }
    int Left() const { return m_n - m_nAt; }
    // The position moves on even when the field does not fit. After one failed read it lies past
    // the end, so later reads also give zero and Left() can be negative; callers that must tell a
    // real zero from a missing field ask Has() first.
    int32_t Long()
    {
        int32_t v = 0;
        if (Has(4)) GetNetField(&v, m_p + m_nAt, 4);
        m_nAt += 4;
        return v;
    }
    int16_t Short()
    {
        int16_t v = 0;
        if (Has(2)) GetNetField(&v, m_p + m_nAt, 2);
        m_nAt += 2;
        return v;
    }
    BYTE Byte()
    {
        BYTE v = Has(1) ? m_p[m_nAt] : 0;
        m_nAt += 1;
        return v;
    }
    // Copied in the byte order it came in, unlike Short and Long, which convert from big-endian.
    float RawFloat()
    {
        float f = 0;
        if (Has(4)) std::memcpy(&f, m_p + m_nAt, 4);
        m_nAt += 4;
        return f;
    }
    // Points into the body itself, so the result lasts only as long as the body; null when n bytes
    // are not there. n must not be negative, or the position would move back.
    const BYTE* Bytes(int n)
    {
        const BYTE* p = Has(n) ? m_p + m_nAt : nullptr;
        m_nAt += n;
        return p;
    }

private:
    const BYTE* m_p;
    int m_n;
    int m_nAt = 0;
};

// The head's fields add up as 4 + 2 + 4 + 1 + 2 + 2 + 2 = 17 bytes.
constexpr int STOCK_BAR_HEAD = 17;
// Seven 4-byte fields from ReadBarPrices (28), four floats (16) and one closing long (4). The size
// must match what the decoding loop reads, or every later entry is read from the wrong place.
constexpr int STOCK_BAR_ENTRY = 48;
// The same 28 bytes and one long.
constexpr int INDEX_BAR_ENTRY = 32;

// The length is checked once for the whole head, so a short body leaves head untouched instead of
// half filled.
BOOL ReadBarHead(CWireReader& r, BarReplyHeader& head)
{
    if (!r.Has(STOCK_BAR_HEAD)) return FALSE;
    head.nFullCode = r.Long();
    head.nPeriod = r.Short();
    head.nPreClose = r.Long();
    head.bIncremental = r.Byte();
    head.nTotal = r.Short();
    head.nFirst = r.Short();
    head.nCount = r.Short();
    return TRUE;
}

// Date, open, high, low, close (x 1000), amount and volume of an entry.
void ReadBarPrices(CWireReader& r, BarRecord& b)
{
    // Fields the wire does not carry, such as the previous close, stay zero.
    std::memset(&b, 0, sizeof(b));
    b.m_nDate = r.Long();
    b.m_fOpen = static_cast<float>(r.Long()) / 1000;
    b.m_fHigh = static_cast<float>(r.Long()) / 1000;
    b.m_fLow = static_cast<float>(r.Long()) / 1000;
    b.m_fClose = static_cast<float>(r.Long()) / 1000;
    b.m_fAmount = static_cast<float>(r.Long());
    b.m_fVolume = static_cast<float>(r.Long());
}

// 0 Sunday .. 6 Saturday.
int Weekday(int nDate)
{
    const long n = DayNumberOfDate(nDate);
    // The remainder of a negative day number can be as low as -6; adding 11 makes it positive and
    // also shifts by 4, so day number 0 gives 4, a Thursday.
    return static_cast<int>(((n % 7) + 11) % 7);
}

}  // namespace

// The bars and lastValues run in parallel, one value for each bar. Both are emptied first, so a
// FALSE return leaves no bars of an earlier reply.
BOOL DecodeStockBarReply(const BYTE* pBody, int nLength, BarReplyHeader& head, std::vector<BarRecord>& bars,
                         std::vector<int32_t>& lastValues)
{
    bars.clear();
    lastValues.clear();
    CWireReader r(pBody, nLength);
    if (!ReadBarHead(r, head)) return FALSE;
    const int nSent = head.nCount < 0 ? 0 : head.nCount;
    // Only whole entries count: a head announcing 100 bars with 100 bytes after it gives 100 / 48
    // = 2. The head's count is then rewritten to match, so callers can rely on it as the size of
    // bars.
    const int nPresent = std::min(nSent, r.Left() / STOCK_BAR_ENTRY);
    head.nCount = static_cast<short>(nPresent);
    bars.resize(static_cast<size_t>(nPresent));
    lastValues.resize(static_cast<size_t>(nPresent));
    for (int i = 0; i < nPresent; ++i) {
        BarRecord& b = bars[static_cast<size_t>(i)];
        ReadBarPrices(r, b);
        // DDXV, DDX, DDYV, DDY on the wire; DDXV, DDYV, DDX, DDY in the bar.
        b.m_fReserved[0] = r.RawFloat();
        b.m_fReserved[2] = r.RawFloat();
        b.m_fReserved[1] = r.RawFloat();
        b.m_fReserved[3] = r.RawFloat();
        lastValues[static_cast<size_t>(i)] = r.Long();
    }
    return TRUE;
}

BOOL DecodeIndexBarReply(const BYTE* pBody, int nLength, BarReplyHeader& head, std::vector<BarRecord>& bars)
{
    bars.clear();
    CWireReader r(pBody, nLength);
    if (!ReadBarHead(r, head)) return FALSE;
    const int nSent = head.nCount < 0 ? 0 : head.nCount;
    const int nPresent = std::min(nSent, r.Left() / INDEX_BAR_ENTRY);
    head.nCount = static_cast<short>(nPresent);
    bars.resize(static_cast<size_t>(nPresent));
    for (int i = 0; i < nPresent; ++i) {
        ReadBarPrices(r, bars[static_cast<size_t>(i)]);
        // The market's advancing, declining and flat counts of the day, the
        // value an index's day file keeps beside the bar: the merge of
        // these bars into the file must not wipe them.
        bars[static_cast<size_t>(i)].m_nExtra1 = static_cast<int32_t>(r.Long());
    }
    return TRUE;
}

// Returns TRUE once the head is complete, even if the list is cut short: the items read up to that
// point are kept, and nTotal stays as the server sent it, so the size of items is the number to
// loop over.
BOOL DecodeChartHeadlineReply(const BYTE* pBody, int nLength, ChartHeadlineReply& reply)
{
    reply = ChartHeadlineReply();
    CWireReader r(pBody, nLength);
    if (!r.Has(2 + 10 + 1 + 2 + 2 + 2)) return FALSE;
    reply.nKind = r.Short();
    ReadGbkField(reply.strCode, r.Bytes(10), 10);
    r.Byte();
    reply.nTotal = r.Short();
    reply.nFirst = r.Short();
    const short nSent = r.Short();
    // A negative count gives no items. The fixed part of an item is its id, date and title length.
    for (int i = 0; i < nSent && r.Has(4 + 4 + 2); ++i) {
        NewsTitleRecord rec;
        std::memset(&rec, 0, sizeof(rec));
        rec.nCategory = reply.nKind;
        rec.nNewsId = r.Long();
        rec.nDate = r.Long();
        const int16_t nTitle = r.Short();
        // Title and code are checked together before either is taken, so neither Bytes call below
        // can return null.
        if (nTitle < 0 || !r.Has(nTitle + 10)) break;
        const BYTE* pTitle = r.Bytes(nTitle);
        // At most 255 bytes, never half a double-byte character.
        int nKeep = 0;
        while (nKeep < nTitle) {
            // A byte from 0x81 to 0xFE with another after it starts a two-byte character. A title
            // of 300 bytes, all such characters, stops at 254, since 254 + 2 passes 255.
            const int nChar = pTitle[nKeep] >= 0x81 && pTitle[nKeep] <= 0xFE && nKeep + 1 < nTitle ? 2 : 1;
            if (nKeep + nChar > 255) break;
            nKeep += nChar;
        }
        std::memcpy(rec.szTitle, pTitle, static_cast<size_t>(nKeep));
        rec.szTitle[nKeep] = 0;
        std::memcpy(rec.szCode, r.Bytes(10), 10);
        reply.items.push_back(rec);
    }
    return TRUE;
}

CString GetPeriodName(short nPeriod)
{
    static const char* const kNames[9] = {"日线", "周线", "月线", "季线", "年线", "5分钟", "15分钟", "30分钟", "60分钟"};
    // Periods count from 1, so 6 gives the first minute period; the same numbering lies behind the
    // nPeriod - 6 passed to GetPeriodEndTime below.
    return nPeriod >= 1 && nPeriod <= 9 ? CString(kNames[nPeriod - 1]) : CString("Error");
}

// The arguments are not interchangeable: a is the date of the bar already built, b that of a later
// record.
BOOL IsSamePeriodOf(short nPeriod, int a, int b)
{
    switch (nPeriod) {
    case PERIOD_DAY: return a == b;
    // Within a week the weekday must rise: Monday to Wednesday is one week, Friday to Monday is
    // not. The 7-day limit parts a Monday from the Wednesday of the week after. Weeks start on
    // Sunday, and equal dates do not match.
    case PERIOD_WEEK: return Weekday(b) > Weekday(a) && DayNumberOfDate(b) - DayNumberOfDate(a) < 7;
    case PERIOD_MONTH: return a / 10000 == b / 10000 && a % 10000 / 100 == b % 10000 / 100;
    // Months 1 to 3 give 0 and 4 to 6 give 1, so 20240329 and 20240401 fall in different quarters.
    case PERIOD_QUARTER: return a / 10000 == b / 10000 && (a % 10000 / 100 - 1) / 3 == (b % 10000 / 100 - 1) / 3;
    case PERIOD_YEAR: return a / 10000 == b / 10000;
    case PERIOD_MIN5: case PERIOD_MIN15: case PERIOD_MIN30: case PERIOD_MIN60:
        // Here a is already a period's end time, as MergeFileRecords stores it, while b is a raw
        // record time that is rounded first.
        return a == GetPeriodEndTime(b, nPeriod - 6);
    default: return FALSE;
    }
}

// Builds bars in one pass, comparing each record only with the last bar, so records must come
// oldest first. Returns the number of bars written.
int MergeFileRecords(short nPeriod, const BarFileRecord* pRecords, int nCount, BarRecord* pBars, int nCapacity,
                     BOOL bStock)
{
    if (!pRecords || !pBars) return 0;
    int n = 0;
    for (int k = 0; k < nCount; ++k) {
        const BarFileRecord& rec = pRecords[k];
        if (n > 0 && IsSamePeriodOf(nPeriod, pBars[n - 1].m_nDate, rec.m_nDate)) {
            BarRecord& bar = pBars[n - 1];
            // A day or longer bar carries the date of its latest record; a minute bar must keep
            // its period end time, because the same-period test compares against it.
            if (nPeriod <= PERIOD_YEAR) bar.m_nDate = rec.m_nDate;
            // The open stays that of the first record. With highs 10500 then 11000 and lows 9800
            // then 10100, the bar ends at 11.0 and 9.8.
            bar.m_fHigh = std::max(bar.m_fHigh, static_cast<float>(rec.m_nHigh) / 1000);
            bar.m_fLow = std::min(bar.m_fLow, static_cast<float>(rec.m_nLow) / 1000);
            bar.m_fClose = static_cast<float>(rec.m_nClose) / 1000;
            bar.m_fPreClose = static_cast<float>(rec.m_nPreClose) / 1000;
            // These values are not summed: the latest record's replace the earlier ones. For
            // anything but a stock they stay zero.
            if (bStock) std::memcpy(bar.m_fReserved, rec.m_fReserved, sizeof(bar.m_fReserved));
            bar.m_fVolume += static_cast<float>(rec.m_nVolume);
            bar.m_fAmount += static_cast<float>(rec.m_nAmount);
            continue;
        }
        // Tested after the merge above, so a full array still takes records belonging to its last
        // bar; the first record needing a new bar ends the pass.
        if (n >= nCapacity) break;
        BarRecord& bar = pBars[n];
        std::memset(&bar, 0, sizeof(bar));
        bar.m_nDate = nPeriod <= PERIOD_YEAR ? rec.m_nDate : GetPeriodEndTime(rec.m_nDate, nPeriod - 6);
        bar.m_fOpen = static_cast<float>(rec.m_nOpen) / 1000;
        bar.m_fHigh = static_cast<float>(rec.m_nHigh) / 1000;
        bar.m_fLow = static_cast<float>(rec.m_nLow) / 1000;
        bar.m_fClose = static_cast<float>(rec.m_nClose) / 1000;
        bar.m_fPreClose = static_cast<float>(rec.m_nPreClose) / 1000;
        bar.m_fAmount = static_cast<float>(rec.m_nAmount);
        bar.m_fVolume = static_cast<float>(rec.m_nVolume);
        if (bStock) std::memcpy(bar.m_fReserved, rec.m_fReserved, sizeof(bar.m_fReserved));
        ++n;
    }
    return n;
}
