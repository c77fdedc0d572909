/*
 * Converts the trades and volumes of the inner/outer pane between wire, cache and memory. Replies
 * are big-endian and decoded field by field, while the cache holds rows as raw memory. The replay
 * step instead derives rows from growing cumulative volume, so its snapshots must come in time
 * order.
 */
#include "level2/tick/InOutTrades.h"

#include <cstring>
#include <string>

#include "data/MinuteDataSet.h"
#include "level2/tick/Level2Cache.h"

void CInOutTrades::Append(const InOutTradeRow& row)
{
    // Dropping the front before adding keeps the list within INOUT_MAX_ROWS and oldest first.
    if (m_rows.size() >= static_cast<size_t>(INOUT_MAX_ROWS)) m_rows.erase(m_rows.begin());
    m_rows.push_back(row);
}

BOOL ReadInOutCache(const CString& sysPath, int nTradeDate, std::vector<InOutTradeRow>& out)
{
    // Cleared first, so a failed read leaves no rows of an earlier stock or date.
    out.clear();
    std::string data;
    if (!ReadLevel2Cache(sysPath, nTradeDate, sizeof(InOutTradeRow), INOUT_MAX_ROWS, data)) return FALSE;
    // The division drops a partial row at the end, and the copy below takes the same whole rows.
    out.resize(data.size() / sizeof(InOutTradeRow));
    std::memcpy(out.data(), data.data(), out.size() * sizeof(InOutTradeRow));
    return TRUE;
}

BOOL WriteInOutCache(const CString& sysPath, int nTradeDate, const std::vector<InOutTradeRow>& rows)
{
    return WriteLevel2Cache(sysPath, nTradeDate, rows.data(), sizeof(InOutTradeRow), static_cast<int>(rows.size()));
}

BOOL DecodeLatestTrades(const BYTE* p, int nLength, LatestTradesReply& out)
{
    out = LatestTradesReply();
    if (!p || nLength < 11) return FALSE;
    out.nFullCode = static_cast<int>(GetBe32(p));
    out.nPrevClose = static_cast<int>(GetBe32(p + 4));
    out.byAppend = p[8];
    out.nRows = static_cast<short>(GetBe16(p + 9));
    // An announced count outside 1 to 20 still succeeds, with no rows, so the caller can use the
    // code and previous close.
    if (out.nRows < 1 || out.nRows > INOUT_MAX_ROWS) return TRUE;
    const int nWhole = (nLength - 11) / INOUT_REPLY_ROW_SIZE;
    for (int k = 0; k < out.nRows && k < nWhole; ++k) {
        const BYTE* r = p + 11 + k * INOUT_REPLY_ROW_SIZE;
        InOutTradeRow row;
        row.m_nTime = static_cast<int32_t>(GetBe32(r));
        // The wire price is in thousandths: 12340 becomes 12.34.
        row.m_fPrice = static_cast<float>(static_cast<int>(GetBe32(r + 4))) / 1000;
        row.m_fVolume = static_cast<float>(static_cast<int>(GetBe32(r + 8)));
        row.m_cDirection = static_cast<int8_t>(r[12]);
        row.m_nCount = static_cast<int32_t>(GetBe32(r + 13));
        out.rows.push_back(row);
    }
    return TRUE;
}

BOOL DecodeInOutVolumes(const BYTE* p, int nLength, InOutVolumeReply& out)
{
    out = InOutVolumeReply();
    // 18 bytes are code 4, close 4, field count 2 and two values of 4. The values are read in the
    // order the request names them, inner first.
    if (!p || nLength < 18 || GetBe16(p + 8) != 2) return FALSE;
    out.nFullCode = static_cast<int>(GetBe32(p));
    out.nPrevClose = static_cast<int>(GetBe32(p + 4));
    out.nInner = static_cast<int>(GetBe32(p + 10));
    out.nOuter = static_cast<int>(GetBe32(p + 14));
    return TRUE;
}

namespace {

int PutBe32(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v >> 24), p[1] = static_cast<BYTE>(v >> 16), p[2] = static_cast<BYTE>(v >> 8),
    p[3] = static_cast<BYTE>(v);
    return 4;
}

int PutBe16(BYTE* p, WORD v)
{
    p[0] = static_cast<BYTE>(v >> 8), p[1] = static_cast<BYTE>(v);
    return 2;
}

}  // namespace

// Writes 4 + 2 + 2 + 2 = 10 bytes, which the caller's buffer must hold.
int BuildInOutVolumeRequest(BYTE* p, int nFullCode)
{
    int n = PutBe32(p, static_cast<DWORD>(nFullCode));
    n += PutBe16(p + n, 2);
    n += PutBe16(p + n, FIELD_INNER_VOLUME);
    n += PutBe16(p + n, FIELD_OUTER_VOLUME);
    return n;
}

int BuildLatestTradesRequest(BYTE* p, int nFullCode)
{
    int n = PutBe32(p, static_cast<DWORD>(nFullCode));
    n += PutBe16(p + n, INOUT_MAX_ROWS);
    return n;
}

BOOL InOutReplayState::Take(int nTime, float fPrice, float fCumulative, int nDirection, InOutTradeRow& row)
{
    // From the opening minute the day's volume so far is the opening deals'.
    const BOOL bJoin = bFirst && ReviewMinute(nTime) > INOUT_OPEN_TIME / 100;
    const float fVolume = bFirst ? fCumulative : fCumulative - fLastCumulative;
    bFirst = FALSE;
    // Stored even when no row results, so the next difference starts here. Joining at 100000 with
    // 5000 gives no row, and a following 5200 gives one of 200.
    fLastCumulative = fCumulative;
    if (bJoin || !(fVolume > 0)) return FALSE;
    row = InOutTradeRow();
    row.m_nTime = nTime;
    row.m_fPrice = fPrice;
    row.m_fVolume = fVolume;
    row.m_cDirection = static_cast<int8_t>(nDirection > 0 ? 1 : nDirection < 0 ? -1 : 0);
    // Marks the count as absent, since a volume difference doesn't tell how many deals made it up.
    row.m_nCount = -1;
    return TRUE;
}
