// The trades of the inner/outer volume pane: at most 20 latest trades of one
// stock (request 11009), their day cache, and the two volume values of
// request 11005 (fields 21 inner and 28 outer).
#pragma once

#include <cstdint>
#include <vector>

#include "data/Goods.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

constexpr WORD MSG_LATEST_TRADES = 11009;
constexpr WORD MSG_QUOTE_FIELDS = 11005;
constexpr int INOUT_MAX_ROWS = 20;
constexpr int INOUT_REPLY_ROW_SIZE = 17;

// One trade, the same in memory and in the cache file (20 bytes, little-endian).
struct InOutTradeRow
{
    int32_t m_nTime = 0;    // HHMMSS
    float m_fPrice = 0;     // yuan
    float m_fVolume = 0;
    int8_t m_cDirection = 0;  // >0 buyer-initiated, <0 seller-initiated
    uint8_t m_pad[3] = {};
    int32_t m_nCount = 0;   // -1: none (replayed trades carry no count)
};
static_assert(sizeof(InOutTradeRow) == 20, "an inner/outer trade row is 20 bytes");

class CInOutTrades
{
public:
    // Appends a row, dropping the oldest when 20 are held.
    void Append(const InOutTradeRow& row);
    int Count() const { return static_cast<int>(m_rows.size()); }
    std::vector<InOutTradeRow> m_rows;  // oldest first
};

// The cache of the trading date: the rows the file holds whole, at most 20.
BOOL ReadInOutCache(const CString& sysPath, int nTradeDate, std::vector<InOutTradeRow>& out);
BOOL WriteInOutCache(const CString& sysPath, int nTradeDate, const std::vector<InOutTradeRow>& rows);

struct LatestTradesReply
{
    int nFullCode = 0;
    int nPrevClose = 0;  // yuan * 1000
    BYTE byAppend = 0;
    int nRows = 0;       // as announced
    std::vector<InOutTradeRow> rows;  // the rows the body holds whole, when 1 <= nRows <= 20
};
// FALSE when the body is shorter than its 11-byte header.
BOOL DecodeLatestTrades(const BYTE* pBody, int nLength, LatestTradesReply& out);

struct InOutVolumeReply
{
    int nFullCode = 0;
    int nPrevClose = 0;
    int nInner = 0;
    int nOuter = 0;
};
// FALSE unless the body holds the code, the close, a field count of 2 and both values.
BOOL DecodeInOutVolumes(const BYTE* pBody, int nLength, InOutVolumeReply& out);
// The 10-byte request body of 11005 (fields 21 and 28) and the 6-byte one of 11009.
int BuildInOutVolumeRequest(BYTE* pBody, int nFullCode);
int BuildLatestTradesRequest(BYTE* pBody, int nFullCode);

// One step of the replay: a snapshot (time, last price, cumulative volume,
// direction) turned into a row of the volume traded since the snapshot
// before. The first snapshot after the opening minute is where the replay
// joins the day: its cumulative volume is the day's so far, not a trade, so
// it makes no row; nor does a snapshot whose volume did not grow (before the
// open, over lunch), which brought no trade.
constexpr int INOUT_OPEN_TIME = 93000;
struct InOutReplayState
{
    float fLastCumulative = 0;
    BOOL bFirst = TRUE;
    void Reset() { *this = InOutReplayState(); }
    // FALSE when the snapshot makes no row.
    BOOL Take(int nTime, float fPrice, float fCumulative, int nDirection, InOutTradeRow& row);
};
