#include "TradeModel.h"

#include <algorithm>
#include <cmath>

#include "ChartMarket.h"
#include "Universe.h"
#include "data/TradingTime.h"

int SimTickPrice(double dPrice)
{
    return static_cast<int>(std::llround(dPrice * 100)) * 10;
}

void SimMinuteTrades(unsigned long long h, double dFrom, double dTo, long long nLots, int nCount, int nHhmm,
                     std::vector<SimTrade>& out)
{
    const int k = static_cast<int>(std::min<long long>(nCount, std::max<long long>(nLots, 0)));
    if (k <= 0) return;
    std::vector<unsigned> weights(static_cast<size_t>(k));
    unsigned long long nSum = 0;
    for (int i = 0; i < k; ++i) nSum += weights[static_cast<size_t>(i)] = 1 + static_cast<unsigned>(SimHash(h, i, 1) % 9);
    long long nLeft = nLots;
    for (int i = 0; i < k; ++i) {
        // A lot for each trade still to come; the last takes the rest.
        long long n = std::max<long long>(1, nLots * weights[static_cast<size_t>(i)] / static_cast<long long>(nSum));
        n = i + 1 == k ? nLeft : std::min(n, nLeft - (k - 1 - i));
        nLeft -= n;
        SimTrade t;
        t.nTime = nHhmm * 100 + i * 60 / k;
        t.nPrice = SimTickPrice(dFrom + (dTo - dFrom) * (i + 1) / k);
        t.nVolume = static_cast<int>(n * 100);
        t.nSide = SimHash(h, i, 2) % 2 ? 2 : 1;
        out.push_back(t);
    }
}

std::vector<SimTrade> SimTradesOf(unsigned nSeed, int nFullCode, const SimDay& day, int nTime)
{
    std::vector<SimTrade> out;
    const bool bBusy = nFullCode % 1000 == 0;
    double dFrom = day.dPreClose;
    for (size_t m = 0; m < day.prices.size() && m < day.volumes.size(); ++m) {
        const int nHhmm = MinuteIndexToHhmm(static_cast<short>(m));
        if (nHhmm * 100 > nTime) break;
        const unsigned long long h = SimHash(nSeed, static_cast<unsigned long long>(nFullCode), 9000 + m);
        const int nCount = bBusy ? 140 + static_cast<int>(h % 21) : 1 + static_cast<int>(h % 12);
        const size_t nFirst = out.size();
        SimMinuteTrades(h, dFrom, day.prices[m], std::llround(day.volumes[m]), nCount, nHhmm, out);
        // The minute so far: its trades up to the time asked.
        while (out.size() > nFirst && out.back().nTime > nTime) out.pop_back();
        dFrom = day.prices[m];
    }
    return out;
}
