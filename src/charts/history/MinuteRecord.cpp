/*
 * Turns the body of a minute reply into MinuteRecord slots and keeps a day's slots in a cache
 * file. The header is decoded first, because its layout, first minute and count steer
 * DecodeMinutes, which sets only the fields the layout carries and leaves the others as the caller
 * had them. The cache functions copy records as raw bytes behind a six-byte prefix of date and
 * count, so the struct's memory layout is also the file format.
 */
#include "charts/history/MinuteRecord.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "charts/history/ChartCommon.h"
#include "data/GoodsFields.h"
#include "net/ReqHeader.h"
#include "platform/File.h"

namespace {

// Bytes of one minute of a layout after its price.
int MinuteSize(short nLayout, BOOL bIndex)
{
    // The sums include the four price bytes and must match what DecodeMinutes reads, since it
    // steps by this size. Layout 1 for a stock is 4 + 4 + 4 + 8 = 20: price, volume, amount and
    // two forces.
    switch (nLayout) {
    case 0: return 4 + 4 + (bIndex ? 0 : 4);
    case 1: return 4 + 4 + (bIndex ? 0 : 4) + 8;
    case 4: return 4 + 4 + 2;
    case 5: return 4 + 4 + 4;
    case 6: return 4 + 4 + 4 + 4 + 2 + 2;
    default: return 4;
    }
}

}  // namespace

BOOL DecodeMinuteHeader(const BYTE* p, int nLength, MinuteReplyHeader& head)
{
    // The last field read is two bytes at offset 29, so 31 bytes cover every read below.
    if (!p || nLength < MINUTE_REPLY_HEAD) return FALSE;
    head.nFullCode = NetLong(p);
    head.nLayout = NetShort(p + 4);
    head.nDate = NetLong(p + 6);
    head.fPrevClose = ScaleFieldValue(0, NetLong(p + 10));
    head.fHigh = ScaleFieldValue(3, NetLong(p + 14));
    head.fLow = ScaleFieldValue(4, NetLong(p + 18));
    head.fAvgVolume = ScaleFieldValue(20, NetLong(p + 22));
    head.bContinuation = p[26];
    head.nFirst = NetShort(p + 27);
    head.nCount = NetShort(p + 29);
    return TRUE;
}

int DecodeMinutes(const BYTE* p, int nLength, const MinuteReplyHeader& head, BOOL bIndex, MinuteRecord* pMinutes)
{
    // A first minute beyond the day decodes nothing and ends the day there.
    const int nFirst = std::min<int>(std::max<int>(head.nFirst, 0), MINUTE_SLOTS);
    // A first minute of 230 with a count of 20 ends at 241, so at most 11 minutes are decoded.
    const int nEnd = std::min<int>(nFirst + std::max<int>(head.nCount, 0), MINUTE_SLOTS);
    if (!p || !pMinutes || nLength < MINUTE_REPLY_HEAD) return nFirst;
    const int nSize = MinuteSize(head.nLayout, bIndex);
    int at = MINUTE_REPLY_HEAD;
    int i = nFirst;
    // A cut-off last minute is dropped: 50 bytes after the header at 12 bytes a minute give 4
    // minutes, and the returned end tells the caller so.
    for (; i < nEnd && at + nSize <= nLength; ++i, at += nSize) {
        MinuteRecord& m = pMinutes[i];
        const BYTE* q = p + at;
        m.price = static_cast<float>(NetLong(q)) / 1000;
        q += 4;
        switch (head.nLayout) {
        case 0:
        case 1:
            m.volume = static_cast<float>(NetLong(q));
            q += 4;
            // An index reply carries no amount, so in layout 1 the forces follow the volume
            // directly.
            if (!bIndex) {
                m.amount = static_cast<float>(NetLong(q));
                q += 4;
            }
            if (head.nLayout == 1) {
                m.buyForce = static_cast<float>(NetLong(q));
                m.sellForce = static_cast<float>(NetLong(q + 4));
            }
            break;
        case 4:
            m.volume = static_cast<float>(NetLong(q));
            m.adlStep = NetShort(q + 4);
            break;
        case 5:
            m.volume = static_cast<float>(NetLong(q));
            m.ratioValue = static_cast<float>(NetLong(q + 4)) / 100;
            break;
        case 6: {
            m.volume = static_cast<float>(NetLong(q));
            m.avgPrice = static_cast<float>(NetLong(q + 4)) / 1000;
            m.ratioValue = static_cast<float>(NetLong(q + 8)) / 100;
            const int b = NetShort(q + 12), a = NetShort(q + 14);
            // Bid 30 and ask 10 give 75 percent; a zero sum would divide by zero and gives -1
            // instead.
            m.buyForce = b + a != 0 ? static_cast<float>(b) * 100 / static_cast<float>(b + a) : -1.0f;
            break;
        }
        default: break;
        }
    }
    return i;
}

int ReadMinuteCache(const CString& strPath, int nTradeDate, MinuteRecord* pMinutes)
{
    std::string bytes;
    if (!pMinutes || !ReadWholeFile(strPath, bytes) || bytes.size() < 6) return 0;
    int32_t nDate = 0;
    int16_t nCount = 0;
    std::memcpy(&nDate, bytes.data(), 4);
    std::memcpy(&nCount, bytes.data() + 4, 2);
    if (nDate != nTradeDate) return 0;
    // Only whole records count: 100 bytes after the prefix hold two of 36 bytes.
    const int nCapacity = std::min<int>(static_cast<int>((bytes.size() - 6) / sizeof(MinuteRecord)), MINUTE_SLOTS);
    // The stored count is limited by what the file holds and by the day's slots, so a negative or
    // too large one cannot overrun either buffer. pMinutes needs room for MINUTE_SLOTS records.
    const int n = std::clamp<int>(nCount, 0, nCapacity);
    std::memcpy(pMinutes, bytes.data() + 6, sizeof(MinuteRecord) * static_cast<size_t>(n));
    return n;
}

BOOL WriteMinuteCache(const CString& strPath, int nTradeDate, const MinuteRecord* pMinutes, int nCount)
{
    // The cap of 241 also keeps the narrowing to 16 bits below lossless.
    nCount = std::clamp(nCount, 0, MINUTE_SLOTS);
    std::string bytes(6 + sizeof(MinuteRecord) * static_cast<size_t>(nCount), '\0');
    const int32_t nDate = nTradeDate;
    const int16_t n = static_cast<int16_t>(nCount);
    std::memcpy(bytes.data(), &nDate, 4);
    std::memcpy(bytes.data() + 4, &n, 2);
    if (nCount > 0) std::memcpy(bytes.data() + 6, pMinutes, sizeof(MinuteRecord) * static_cast<size_t>(nCount));
    return SaveFileAtomically(strPath, bytes);
}
