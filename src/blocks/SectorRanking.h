// The order of a sector too large for one page request, ranked by a quote
// field on the server's own values. The sector goes out in windows of codes,
// each a standing page request for that field alone in the sector's order;
// the server's pushes keep the values, and so the order, current. A list
// then asks for each page by the codes of its rows in that order.
#pragma once

#include <vector>

#include "platform/WinTypes.h"

// Codes in one window: one reply carries all of their records.
constexpr int SECTOR_RANK_WINDOW = 100;

// An 11010 body that asks for one column of listed codes in the order given
// (no sector key, no direction: the server keeps the order), rows 0 to n;
// nSortField is the field named as the order. Codes are 4-byte full codes.
// Its length, 0 when it does not fit nCapacity.
int BuildCodeColumnBody(BYTE* pDst, int nCapacity, const void* pCodes, int nCodes, short nSortField, short nColumn);

class CSectorRanking
{
public:
    // Ranks the codes by nField in direction nDir (1 ascending, -1
    // descending); the name field ranks by market and code without asking.
    // The same ranking asked again keeps its requests standing; another one
    // (or one whose requests a new connection lost) withdraws them and asks
    // anew.
    void Ask(const std::vector<DWORD>& codes, short nField, signed char nDir);
    // Withdraws the windows' requests; the ranking is empty.
    void Withdraw();
    // Takes the windows' replies; TRUE when the order changed by them.
    BOOL TakeReplies();
    // Every window answered (or nothing to ask): Order() holds the sector.
    BOOL IsComplete() const;
    BOOL IsActive() const { return m_bActive; }
    // The codes in ranked order; empty until complete. Codes the server gave
    // no value for follow the others in the sector's order.
    const std::vector<DWORD>& Order() const { return m_order; }
    // The serials of the windows' requests (for tests and the log).
    std::vector<DWORD> Serials() const;

private:
    struct Window
    {
        DWORD dwSerial = 0;
        size_t nFirst = 0;
        size_t nCount = 0;
        BOOL bAnswered = FALSE;
    };
    void Rank();
    // Reads one reply's records into the values of the window's codes.
    BOOL ReadReply(const Window& w, const BYTE* pReply, int nLength);

    BOOL m_bActive = FALSE;
    std::vector<DWORD> m_codes;
    short m_nField = 0;
    signed char m_nDir = 0;
    std::vector<Window> m_windows;
    std::vector<float> m_values;
    std::vector<BYTE> m_hasValue;
    std::vector<DWORD> m_order;
};
