// The tick list of the Level-2 side panel: the latest trades of one stock
// (request 30013), the day cache that shows them before the first reply,
// the trimming to one page that counts the trades of the first shown second
// that scrolled away, and the trades of a replayed minute.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

constexpr WORD MSG_TICK_LIST = 30013;
constexpr DWORD TICK_LIST_SERIAL = 4997;
constexpr int TICK_REPLY_RECORD_SIZE = 28;
constexpr int TICK_REPLY_HEADER = 10;

// One trade, the same in memory and in the cache file (24 bytes, little-endian).
struct TickTradeRecord
{
    int32_t m_nTime = 0;     // HHMMSS
    float m_fPrice = 0;      // yuan
    int32_t m_nVolume = 0;   // shares
    int32_t m_nDirection = 0;  // 2 buy, 1 sell, other none
    int32_t m_nValue1 = 0;
    int32_t m_nValue2 = 0;
};
static_assert(sizeof(TickTradeRecord) == 24, "a tick record is 24 bytes");

class CTickList
{
public:
    // Drops the oldest records until at most nRowsPerPage remain (nothing
    // when nRowsPerPage is below 1), counting the dropped records of one second.
    void Trim(int nRowsPerPage);
    void Clear() { m_ticks.clear(); }

    std::vector<TickTradeRecord> m_ticks;  // oldest first
    TickTradeRecord m_lastDropped;
    int m_nDroppedSameSecond = 0;
};

// A trade's time (HHMMSS) as the lists show it: "hh:mm:ss", or "hh:mm" where
// the seconds have no room (a narrow list leaves out the seconds, never the
// hour: 15:00:00 read "00:00").
CString TradeTimeText(int nTime, BOOL bSeconds);

// The cache of the trading date (at most 65535 records); FALSE when it gives none.
BOOL ReadTickCache(const CString& sysPath, int nTradeDate, std::vector<TickTradeRecord>& out);
BOOL WriteTickCache(const CString& sysPath, int nTradeDate, const std::vector<TickTradeRecord>& ticks);

struct TickReplyResult
{
    int nDecoded = 0;        // records handed over
    BOOL bOtherStock = FALSE;  // a record of another stock stopped the reply
};
// Decodes a 30013 reply body of nLength bytes: the count at offset 8, the
// 28-byte records from offset 10, as many as the body holds whole. Each
// record of nStock goes to onTick; a record of another stock ends decoding.
template <typename F>
TickReplyResult DecodeTickReply(const BYTE* pBody, int nLength, int nStock, F&& onTick);

// The 56-byte trade groups of a replayed minute record (4084 bytes: the group
// count at offset 292 + 4, the groups from 292 + 8, at most 4 trades each, at
// most 60 groups before the record's order-queue snapshot); the groups and
// trades the record holds whole.
std::vector<TickTradeRecord> GetReplayTicks(const BYTE* pRecord, int nLength);

// -- implementation of the template
TickTradeRecord DecodeTickRecord(const BYTE* p, int* pFullCode);

template <typename F>
TickReplyResult DecodeTickReply(const BYTE* pBody, int nLength, int nStock, F&& onTick)
{
    TickReplyResult r;
    if (!pBody || nLength < TICK_REPLY_HEADER) return r;
    const int nCount = pBody[8] << 8 | pBody[9];
    const int nWhole = (nLength - TICK_REPLY_HEADER) / TICK_REPLY_RECORD_SIZE;
    for (int i = 0; i < nCount && i < nWhole; ++i) {
        int nCode = 0;
        const TickTradeRecord t = DecodeTickRecord(pBody + TICK_REPLY_HEADER + i * TICK_REPLY_RECORD_SIZE, &nCode);
        if (nCode != nStock) {
            r.bOtherStock = TRUE;
            break;
        }
        onTick(t);
        ++r.nDecoded;
    }
    return r;
}
