/*
 * Brings trades from server replies, replayed minutes and the day cache into the one
 * TickTradeRecord form, and trims the shown list to a page. Reply records are big-endian with
 * integer prices, while replay records are little-endian with float prices and volumes, so each
 * has its own decoder. The cache holds the records as they lie in memory.
 */
#include "level2/tick/TickTrades.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "data/MinuteDataSet.h"
#include "level2/tick/Level2Cache.h"

namespace {

constexpr int REPLAY_TRADE_BLOCK = REVIEW_TRADE_BLOCK;
constexpr int REPLAY_GROUP_SIZE = REVIEW_TRADE_GROUP_SIZE;
constexpr int REPLAY_TRADES_PER_GROUP = 4;

float GetLeFloat(const BYTE* p)
{
    const DWORD v = GetLe32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Truncated to an integer; a value out of range (or not a number) gives 0.
int32_t TruncateVolume(float f)
{
    // 2147483520 is the largest float below 2^31. The test has to come before the cast, because
    // converting a float outside the int range is undefined.
    return f > -2147483520.0f && f < 2147483520.0f ? static_cast<int32_t>(f) : 0;
}

}  // namespace

void CTickList::Trim(int nRowsPerPage)
{
    if (nRowsPerPage < 1 || static_cast<int>(m_ticks.size()) <= nRowsPerPage) return;
    const size_t nDrop = m_ticks.size() - static_cast<size_t>(nRowsPerPage);
    for (size_t i = 0; i < nDrop; ++i) {
        const TickTradeRecord& t = m_ticks[i];
        // The count survives between calls through m_lastDropped, so a second that is dropped in
        // several steps is still counted whole. Dropped times 93001, 93002, 93002 give 1, 1, 2.
        m_nDroppedSameSecond = t.m_nTime == m_lastDropped.m_nTime ? m_nDroppedSameSecond + 1 : 1;
        m_lastDropped = t;
    }
    m_ticks.erase(m_ticks.begin(), m_ticks.begin() + static_cast<std::ptrdiff_t>(nDrop));
}

BOOL ReadTickCache(const CString& sysPath, int nTradeDate, std::vector<TickTradeRecord>& out)
{
    out.clear();
    std::string data;
    if (!ReadLevel2Cache(sysPath, nTradeDate, sizeof(TickTradeRecord), LEVEL2_CACHE_MAX_RECORDS, data)) return FALSE;
    // The division leaves out an incomplete record at the end.
    out.resize(data.size() / sizeof(TickTradeRecord));
    std::memcpy(out.data(), data.data(), out.size() * sizeof(TickTradeRecord));
    return TRUE;
}

BOOL WriteTickCache(const CString& sysPath, int nTradeDate, const std::vector<TickTradeRecord>& ticks)
{
    return WriteLevel2Cache(sysPath, nTradeDate, ticks.data(), sizeof(TickTradeRecord),
                            static_cast<int>(ticks.size()));
}

TickTradeRecord DecodeTickRecord(const BYTE* p, int* pFullCode)
{
    *pFullCode = static_cast<int>(GetBe32(p));
    TickTradeRecord t;
    t.m_nTime = static_cast<int32_t>(GetBe32(p + 4));
    // The wire price is in thousandths: 10250 becomes 10.25.
    t.m_fPrice = static_cast<float>(GetBe32(p + 8)) / 1000;
    t.m_nVolume = static_cast<int32_t>(GetBe32(p + 12));
    t.m_nDirection = static_cast<int32_t>(GetBe32(p + 16));
    t.m_nValue1 = static_cast<int32_t>(GetBe32(p + 20));
    t.m_nValue2 = static_cast<int32_t>(GetBe32(p + 24));
    return t;
}

std::vector<TickTradeRecord> GetReplayTicks(const BYTE* pRecord, int nLength)
{
    std::vector<TickTradeRecord> out;
    // The block's 8-byte head must fit; this also keeps nRoom below from going negative.
    if (!pRecord || nLength < REPLAY_TRADE_BLOCK + 8) return out;
    const BYTE* pBlock = pRecord + REPLAY_TRADE_BLOCK;
    const int nRoom = std::min((nLength - REPLAY_TRADE_BLOCK - 8) / REPLAY_GROUP_SIZE, REVIEW_TRADE_GROUPS_MAX);
    const DWORD dwGroups = GetLe32(pBlock + 4);
    // Compared unsigned, so a huge count is cut to nRoom instead of turning negative.
    const int nGroups = dwGroups > static_cast<DWORD>(nRoom) ? nRoom : static_cast<int>(dwGroups);
    for (int g = 0; g < nGroups; ++g) {
        const BYTE* pGroup = pBlock + 8 + g * REPLAY_GROUP_SIZE;
        const int nTime = static_cast<int>(GetLe32(pGroup));
        int nTrades = static_cast<int>(GetLe32(pGroup + 4));
        // Only the upper bound needs a cut: a negative count simply skips the loop.
        if (nTrades > REPLAY_TRADES_PER_GROUP) nTrades = REPLAY_TRADES_PER_GROUP;
        for (int k = 0; k < nTrades; ++k) {
            const BYTE* pTrade = pGroup + 8 + k * 12;
            TickTradeRecord t;
            t.m_nTime = nTime;
            t.m_fPrice = GetLeFloat(pTrade);
            t.m_nVolume = TruncateVolume(GetLeFloat(pTrade + 4));
            // BYTE is unsigned, so without this cast the flag could not test below zero and no
            // trade would be marked as a sell.
            const signed char cFlag = static_cast<signed char>(pTrade[8]);
            t.m_nDirection = cFlag > 0 ? 2 : cFlag < 0 ? 1 : 0;
            out.push_back(t);
        }
    }
    return out;
}

CString TradeTimeText(int nTime, BOOL bSeconds)
{
    CString str;
    // 93005 splits into 9, 30 and 5, shown as "09:30:05".
    if (bSeconds) str.Format("%02d:%02d:%02d", nTime / 10000, nTime / 100 % 100, nTime % 100);
    else str.Format("%02d:%02d", nTime / 10000, nTime / 100 % 100);
    return str;
}
