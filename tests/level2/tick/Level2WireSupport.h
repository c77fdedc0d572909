// Builders of the big-endian reply bodies of the Level-2 requests.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/WinTypes.h"

namespace l2test {

// Appends integers to a byte vector most significant byte first, and from these builds whole reply
// bodies: eight zero bytes, a 16-bit count, then fixed-size records of 32-bit words. The announced
// count can be set apart from the records, so a body can claim more or fewer than it carries.
inline void Be32(std::vector<BYTE>& out, DWORD v)
{
    out.push_back(static_cast<BYTE>(v >> 24));
    out.push_back(static_cast<BYTE>(v >> 16));
    out.push_back(static_cast<BYTE>(v >> 8));
    out.push_back(static_cast<BYTE>(v));
}
inline void Be16(std::vector<BYTE>& out, WORD v)
{
    out.push_back(static_cast<BYTE>(v >> 8));
    out.push_back(static_cast<BYTE>(v));
}

struct Tick
{
    int nCode, nTime, nPrice, nVolume, nDir;
};
// A 30013 reply: 8 skipped bytes, the count, 28-byte records.
inline std::vector<BYTE> TickReply(std::initializer_list<Tick> ticks, int nAnnounced = -1)
{
    std::vector<BYTE> out(8, 0);
    // Any negative nAnnounced means the true count; 0 is an override and announces no records even
    // when some follow.
    Be16(out, static_cast<WORD>(nAnnounced >= 0 ? nAnnounced : static_cast<int>(ticks.size())));
    for (const Tick& t : ticks) {
        // The constants 7 and 8 fill the last two of the seven words.
        for (int v : {t.nCode, t.nTime, t.nPrice, t.nVolume, t.nDir, 7, 8}) Be32(out, static_cast<DWORD>(v));
    }
    return out;
}

struct Trade
{
    int nPlacement = 1;
    int nSeq = 1;
    int nTime = 93000;
    int nPrice = 10000;
    int nDir = 2;
    int nQty = 500;
    int nOrderSide = 1;
    int nOrderTime = 92959;
    int nOrderQty = 500;
    int nFurtherQty = 0;
    int nKeyA = 1;
    int nKeyB = 2;
};
// A 30014 reply for nCode.
inline std::vector<BYTE> TranExReply(int nCode, const std::vector<Trade>& trades, int nAnnounced = -1)
{
    std::vector<BYTE> out(8, 0);
    Be16(out, static_cast<WORD>(nAnnounced >= 0 ? nAnnounced : static_cast<int>(trades.size())));
    for (const Trade& t : trades) {
        // Wire order differs from member order: nKeyA goes before nOrderSide and nKeyB before
        // nOrderQty. Fourteen words make 56 bytes a record.
        for (int v : {nCode, t.nPlacement, t.nSeq, t.nTime, t.nPrice, t.nDir, t.nQty, 0, t.nKeyA, t.nOrderSide,
                      t.nOrderTime, t.nKeyB, t.nOrderQty, t.nFurtherQty})
            Be32(out, static_cast<DWORD>(v));
    }
    return out;
}

}  // namespace l2test
