#include "TradeModel.h"

#include "Universe.h"

namespace {

// Minutes of the trading day: 09:30-11:30 and 13:00-15:00.
int MinuteTime(int m)
{
    const int nMinutes = m < 120 ? 9 * 60 + 30 + m : 13 * 60 + (m - 120);
    return nMinutes / 60 * 10000 + nMinutes % 60 * 100;
}

}  // namespace

std::vector<SimTrade> SimTradesOf(unsigned nSeed, int nFullCode, int nPreClose, int nTime)
{
    std::vector<SimTrade> out;
    const bool bBusy = nFullCode % 1000 == 0;
    int nPrice = nPreClose;
    for (int m = 0; m < 240; ++m) {
        const int nMinute = MinuteTime(m);
        if (nMinute > nTime) break;
        const unsigned long long h = SimHash(nSeed, static_cast<unsigned long long>(nFullCode), 9000 + m);
        const int nCount = bBusy ? 140 + static_cast<int>(h % 21) : 1 + static_cast<int>(h % 12);
        for (int k = 0; k < nCount; ++k) {
            const int nSecond = k * 60 / nCount;
            const int t = nMinute + nSecond;
            if (t > nTime) break;
            const unsigned long long g = SimHash(h, static_cast<unsigned long long>(k), 17);
            // A walk of whole ticks, kept within ten percent of the close.
            nPrice += static_cast<int>(g % 5) * 10 - 20;
            if (nPrice > nPreClose * 11 / 10) nPrice = nPreClose * 11 / 10;
            if (nPrice < nPreClose * 9 / 10) nPrice = nPreClose * 9 / 10;
            if (nPrice < 10) nPrice = 10;
            const int nVolume = 100 * (1 + static_cast<int>((g >> 8) % 300));
            out.push_back({t, nPrice, nVolume, (g >> 20) % 2 ? 2 : 1});
        }
    }
    return out;
}
