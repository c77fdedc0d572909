// The day's trades of a stock as the simulator deals them: a deterministic
// stream per stock that follows the day's minutes of the chart market (each
// minute's trades walk from the last minute's close to this minute's close
// and add up to the minute's volume), buys and sells. The flow-statistics
// tests count from the same stream.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

struct SimDay;
struct SimMinuteRanges;

struct SimTrade
{
    int nTime;     // HHMMSS
    int nPrice;    // yuan * 1000
    int nVolume;   // shares
    int nSide;     // 2 buy, 1 sell
};

// A trade's volume as the wire carries it: shares, or hands for a security
// whose quote counts hands (an index and the bond-like kinds).
inline int SimWireVolume(const SimTrade& t, double dSharesPerUnit)
{
    return static_cast<int>(t.nVolume / dSharesPerUnit + 0.5);
}

// A price as the trades carry it, * 1000: whole ticks of 0.01 yuan for a
// stock, a thousandth of a point for an index (as its minutes close), so the
// last trade of a minute is at the minute's close.
int SimTradePrice(double dPrice, bool bIndex);

// The HHMM whose seconds minute index m trades in, and how many of its
// seconds: the morning ends at 11:30:00, so the minute that holds 11:30 and
// 13:00 trades from 13:00:00, and the close trades at 15:00:00 only.
int SimMinuteHhmm(int m);
int SimMinuteSeconds(int m);

// One minute's trades, appended to out: nCount trades (no more than the
// minute has lots) of whole lots adding up to nLots, the prices walking from
// dFrom to dTo (bIndex: in an index's thousandths), at even seconds of the
// first nSeconds of the minute nHhmm; h picks sizes and sides.
void SimMinuteTrades(unsigned long long h, double dFrom, double dTo, bool bIndex, long long nLots, int nCount,
                     int nHhmm, std::vector<SimTrade>& out, int nSeconds = 60);

// All the trades of minute index m of a stock's day, appended to out: they
// add up to the minute's volume, stamped within the minute's HHMM. Each day
// of a stock deals its own sizes, sides and counts.
void SimTradesOfMinute(unsigned nSeed, int nFullCode, const SimDay& day, int m, std::vector<SimTrade>& out);

// The yuan of each minute's trades of a day (241), with pBought the shares
// bought at the ask and with pRanges each minute's first, highest and lowest
// trade: what the quote counts as the day's amount, and what a day's bars
// count again.
void SimTradeSums(unsigned nSeed, int nFullCode, const SimDay& day, std::vector<double>& yuan,
                  std::vector<double>* pBought = nullptr, SimMinuteRanges* pRanges = nullptr);

// Trades of a stock's day up to nTime (HHMMSS). Codes whose six digits end
// in 000 are busy (about 150 a minute, more than 32767 over a whole day).
std::vector<SimTrade> SimTradesOf(unsigned nSeed, int nFullCode, const SimDay& day, int nTime);

// What is made of a stock's day once and kept while the market runs (today's
// trades never change), one per stock; it may be asked from several threads.
template <typename T>
class CSimPerStock
{
public:
    // The stock's T, made by make() (a std::shared_ptr<T>, null when it
    // cannot be made: nothing is kept then) when there is none yet.
    template <typename Make>
    std::shared_ptr<const T> Get(int nFullCode, Make make)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            const auto it = m_made.find(nFullCode);
            if (it != m_made.end()) return it->second;
        }
        std::shared_ptr<const T> made = make();
        if (!made) return made;
        // Two threads may have made it: the first one kept serves.
        std::lock_guard<std::mutex> guard(m_lock);
        return m_made.emplace(nFullCode, std::move(made)).first->second;
    }

private:
    std::mutex m_lock;
    std::map<int, std::shared_ptr<const T>> m_made;
};
