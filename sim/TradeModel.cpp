/*
 * Deals a day's trades from its minute prices and volumes by hashing alone, so the same seed, code
 * and day give the same trades at each call. The hash and trade count are settled per minute, then
 * the minute's lots are split, timed and priced into trades appended to the caller's vector. One
 * reader strings the minutes together up to a clock time, the other folds them into totals per
 * minute.
 */
#include "TradeModel.h"

#include <algorithm>
#include <cmath>

#include "ChartMarket.h"
#include "QuoteModel.h"
#include "Universe.h"
#include "data/TradingTime.h"

int SimTradePrice(double dPrice, bool bIndex)
{
    // A stock rounds to the tick before scaling: 12.346 gives 1235, then 12350, while an index
    // keeps 12346.
    return bIndex ? static_cast<int>(std::llround(dPrice * 1000)) : static_cast<int>(std::llround(dPrice * 100)) * 10;
}

int SimMinuteHhmm(int m) { return m == 120 ? 1300 : MinuteIndexToHhmm(static_cast<short>(m)); }

int SimMinuteSeconds(int m) { return m >= 240 ? 1 : 60; }

void SimMinuteTrades(unsigned long long h, double dFrom, double dTo, bool bIndex, long long nLots, int nCount,
                     int nHhmm, std::vector<SimTrade>& out, int nSeconds)
{
    // With no more trades than lots, each trade can hold at least one lot, which the levelling
    // loop below needs to come to an end.
    const int k = static_cast<int>(std::min<long long>(nCount, std::max<long long>(nLots, 0)));
    if (k <= 0) return;
    // Uneven sizes, now and then a block many times the usual one. The
    // buffers are kept from call to call: a day deals every minute of every
    // security through here.
    thread_local std::vector<long long> sizes;
    thread_local std::vector<unsigned> weights;
    sizes.assign(static_cast<size_t>(k), 0);
    weights.assign(static_cast<size_t>(k), 0);
    unsigned long long nSum = 0;
    for (int i = 0; i < k; ++i) {
        unsigned w = 1 + static_cast<unsigned>(SimHash(h, i, 1) % 9);
        if (SimHash(h, i, 3) % 40 == 0) w *= 25;
        nSum += weights[static_cast<size_t>(i)] = w;
    }
    long long nLeft = nLots;
    for (int i = 0; i < k; ++i) {
        // Ten lots on weights 1, 9 and 9 give 1 (raised from 0), 4 and 4, leaving one lot over;
        // raising many small trades to 1 can instead overshoot and make nLeft negative.
        sizes[static_cast<size_t>(i)] = std::max<long long>(1, nLots * weights[static_cast<size_t>(i)] / static_cast<long long>(nSum));
        nLeft -= sizes[static_cast<size_t>(i)];
    }
    // The lots the rounding left over (or took too many), one a trade from a
    // trade the minute picks, so no one trade of the minute gathers them.
    for (int i = static_cast<int>(h % static_cast<unsigned>(k)); nLeft != 0; i = (i + 1) % k) {
        long long& n = sizes[static_cast<size_t>(i)];
        // A trade of one lot is passed over when taking back; as nLots is at least k, an overshoot
        // means some trade still has more than one.
        if (nLeft > 0) ++n, --nLeft;
        else if (n > 1) --n, ++nLeft;
    }
    for (int i = 0; i < k; ++i) {
        SimTrade t;
        // i stays below k, so the seconds stay below nSeconds: four trades in 60 seconds fall at
        // 0, 15, 30 and 45.
        t.nTime = nHhmm * 100 + i * nSeconds / k;
        // Counting from i + 1 puts the last trade exactly on dTo.
        t.nPrice = SimTradePrice(dFrom + (dTo - dFrom) * (i + 1) / k, bIndex);
        t.nVolume = static_cast<int>(sizes[static_cast<size_t>(i)] * 100);
        t.nSide = SimHash(h, i, 2) % 2 ? 2 : 1;
        out.push_back(t);
    }
}

void SimTradesOfMinute(unsigned nSeed, int nFullCode, const SimDay& day, int m, std::vector<SimTrade>& out)
{
    if (m < 0 || static_cast<size_t>(m) >= day.prices.size() || static_cast<size_t>(m) >= day.volumes.size()) return;
    const bool bBusy = nFullCode % 1000 == 0;
    // The opening auction fills every trade of the first minute at the open.
    const double dFrom = day.prices[static_cast<size_t>(m > 0 ? m - 1 : 0)];
    // The factor leaves eight decimal digits for the date, so code and date do not run into each
    // other.
    const unsigned long long nDayKey = static_cast<unsigned long long>(nFullCode) * 100000000ULL + static_cast<unsigned>(day.nDate);
    const unsigned long long h = SimHash(nSeed, nDayKey, 9000 + m);
    const int nCount = bBusy ? 140 + static_cast<int>(h % 21) : 1 + static_cast<int>(h % 12);
    SimMinuteTrades(h, dFrom, day.prices[static_cast<size_t>(m)], day.bIndex,
                    std::llround(day.volumes[static_cast<size_t>(m)]), nCount, SimMinuteHhmm(m), out,
                    SimMinuteSeconds(m));
}

void SimTradeSums(unsigned nSeed, int nFullCode, const SimDay& day, std::vector<double>& yuan,
                  std::vector<double>* pBought, SimMinuteRanges* pRanges)
{
    const size_t n = std::min(day.prices.size(), day.volumes.size());
    yuan.assign(n, 0);
    if (pBought) pBought->assign(n, 0);
    if (pRanges) {
        pRanges->opens.assign(n, 0);
        pRanges->highs.assign(n, 0);
        pRanges->lows.assign(n, 0);
    }
    thread_local std::vector<SimTrade> trades;
    for (size_t m = 0; m < n; ++m) {
        // SimTradesOfMinute appends, so the last minute's trades must go first or they would count
        // twice.
        trades.clear();
        SimTradesOfMinute(nSeed, nFullCode, day, static_cast<int>(m), trades);
        for (const SimTrade& t : trades) {
            yuan[m] += t.nVolume * SimSharePrice(day.bIndex, day.dPreClose, t.nPrice / 1000.0);
            if (pBought && t.nSide == 2) (*pBought)[m] += t.nVolume;
            if (pRanges) pRanges->Note(m, t.nPrice / 1000.0);
        }
    }
}

std::vector<SimTrade> SimTradesOf(unsigned nSeed, int nFullCode, const SimDay& day, int nTime)
{
    std::vector<SimTrade> out;
    for (size_t m = 0; m < day.prices.size() && m < day.volumes.size(); ++m) {
        if (MinuteIndexToHhmm(static_cast<short>(m)) * 100 > nTime) break;
        // Times rise through out, so trimming from the back is enough. SendTrades resumes by
        // position, which works because a later nTime only adds trades behind the earlier ones
        // while the day's minutes stay the same.
        SimTradesOfMinute(nSeed, nFullCode, day, static_cast<int>(m), out);
        // The minute so far: its trades up to the time asked.
        while (!out.empty() && out.back().nTime > nTime) out.pop_back();
    }
    return out;
}
