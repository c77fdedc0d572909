// Quotes that move through the simulated trading day: a deterministic path of
// minute prices and volumes per stock, and the simulated clock.
#pragma once

#include <map>
#include <vector>

#include "Universe.h"

constexpr int SIM_PUSH_RECORD_SIZE = 4084;

// Seconds of the monotonic clock.
double MonotonicSeconds();

// The YYYYMMDD date nDays calendar days after nDate (before it when negative).
int SimAddDays(int nDate, int nDays);

class CSimClock
{
public:
    CSimClock(int nDate, int nStartTime, double dSpeed);
    int Date() const { return m_nDate; }
    // The simulated time of day, HHMMSS (it stops at 23:59:59).
    int Now() const;

private:
    int m_nDate;
    int m_nStartSeconds;
    double m_dSpeed;
    double m_dStart;  // monotonic seconds at start
};

// The quote values a record holds in hands for a stock (the day's total, the
// last trade, the inner and outer volumes); its level volumes are shares.
inline bool IsHandsField(int nField)
{
    return nField == 5 || nField == 19 || nField == 21 || nField == 28;
}

class CQuoteModel
{
public:
    CQuoteModel(const CUniverse& universe, unsigned nSeed);

    // The intraday record of a stock at a time of day, as the push carries it
    // (little-endian fields): false when the stock is unknown.
    bool BuildRecord(int nFullCode, int nTime, std::vector<unsigned char>& out);
    // Last price at a time of day (the previous close before the open).
    double PriceAt(int nFullCode, int nTime);
    // Today's 241 minute closes and minute volumes (hands) of a stock and
    // its previous close; false when the stock is unknown.
    bool TodayPath(int nFullCode, std::vector<double>& prices, std::vector<double>& volumes, double& dPreClose);
    // The bid (b) and ask (a) volumes of the five levels at a minute, as the
    // pushes carry them.
    void LevelVolumes(int nFullCode, int nMinute, double bid[5], double ask[5]) const;

private:
    struct Path
    {
        double dPreClose = 0;
        double dFloatShares = 0;
        double dEps = 0;
        std::vector<double> prices;   // 241 minute closes
        std::vector<double> volumes;  // 241 minute volumes in hands
    };
    const Path* GetPath(int nFullCode);

    const CUniverse& m_universe;
    unsigned m_nSeed;
    std::map<int, Path> m_paths;
};
