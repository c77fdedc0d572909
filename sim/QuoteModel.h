// Quotes that move through the simulated trading day: a deterministic path of
// minute prices and volumes per stock, and the simulated clock.
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "ChartMarket.h"
#include "SimCalendar.h"
#include "TradeModel.h"
#include "Universe.h"

constexpr int SIM_PUSH_RECORD_SIZE = 4084;

// Seconds of the monotonic clock.
double MonotonicSeconds();

class CSimClock
{
public:
    // bHeld: the clock stands at nStartTime until Release.
    CSimClock(int nDate, int nStartTime, double dSpeed, bool bHeld = false);
    int Date() const { return m_nDate; }
    // The simulated time of day, HHMMSS (it stops at 23:59:59).
    int Now() const;
    // A held clock starts from its start time now; a running one goes on.
    void Release();
    bool IsHeld() const { return m_bHeld; }
    // The clock runs on to nTime (HHMMSS) and stands there, or stands where
    // it is when it is past it already; a later stop, or none (nTime < 0),
    // lets it go on from where it stands.
    void StopAt(int nTime);

private:
    int NowSeconds() const;

    int m_nDate;
    int m_nStartSeconds;
    double m_dSpeed;
    // Monotonic seconds at start; read by the HTTP server's thread too. A
    // stop moves it, so that the clock goes on from where it stood; it is
    // written before the stop and read after it.
    std::atomic<double> m_dStart;
    std::atomic<bool> m_bHeld;
    // The second of the day the clock stands at once there, -1 none.
    std::atomic<int> m_nStopSeconds{-1};
};

// An index's minute volume in hands at an ordinary minute: with the members'
// prices its busiest periods (a year of days) stay within the 32-bit
// integers the bar replies carry, in hands and in thousands of yuan.
constexpr double SIM_INDEX_MINUTE_HANDS = 20000;

// The yuan one share of a minute's trades costs: the price, or for an index
// the price of its members' shares (about 12 yuan, moving with the index),
// so an index's turnover is not counted in points.
double SimSharePrice(bool bIndex, double dPreClose, double dPrice);

// The day of a stock up to a time: per minute index the hands and the yuan
// of the trades done by then (the running minute holds its trades so far).
struct SimSoFar
{
    std::vector<double> hands, yuan;  // 241 each
    double dOuterShares = 0;          // bought at the ask, the day so far
    double dLastShares = 0;           // the last trade
    double dLastPrice = 0;            // its price (yuan or points), 0 before the first trade
    std::vector<SimTrade> minuteTrades;  // the running minute's trades so far
    int nMinute = -1;                 // the running minute index, -1 before the open
};

class CGoods;

// A quote record's values in a stock record of the client: the values, the
// quote time nTime, the values the client derives, and the figures the
// record carries of its own (the volume ratio and the five-minute move:
// none before the stock's first trade).
void SimGoodsFromRecord(const std::vector<unsigned char>& record, int nTime, CGoods& g);

class CQuoteModel
{
public:
    // nDate: the trading day the model deals (YYYYMMDD).
    CQuoteModel(const CUniverse& universe, unsigned nSeed, int nDate);

    // The intraday record of a stock at a time of day, as the push carries it
    // (little-endian fields, volumes and amounts in the stock's quote units,
    // the day's trades up to that time): false when the stock is unknown.
    bool BuildRecord(int nFullCode, int nTime, std::vector<unsigned char>& out);
    // The time a record built at nTime carries (HHMMSS): when its figures
    // were taken. The client keeps one record a minute, the last pushed.
    static int RecordTime(int nTime);
    // The day so far at a time of day (HHMMSS); false for an unknown stock.
    bool DaySoFar(int nFullCode, int nTime, SimSoFar& out);
    // The units a stock's quote counts in, as the client reads them: shares
    // per unit of volume (1, or 100 for an index-like record) and yuan per
    // unit of amount (10, or 100,000).
    bool UnitsOf(int nFullCode, double& dSharesPerUnit, double& dYuanPerUnit);
    // Last price at a time of day (the previous close before the open).
    double PriceAt(int nFullCode, int nTime);
    // Today's whole day of a stock: its 241 minute closes, volumes (hands)
    // and the yuan of each minute's trades, and its previous close; false
    // when the stock is unknown.
    bool TodayPath(int nFullCode, SimDay& day);
    // The bid and ask volumes of the five levels at a minute of a date, in
    // shares (a record carries them in its volume unit, as it does the day's
    // volume).
    void LevelVolumes(int nFullCode, int nDate, int nMinute, double bid[5], double ask[5]) const;
    // The average volume (shares) of the five trading days before today, as
    // their day bars count it; made once per stock.
    double AverageVolume(int nFullCode);
    // The volume ratio of dShares traded up to the minute index nMinute
    // against that average, as the intraday chart's ratio pane computes it;
    // 0 before the open, without a trade or without an average.
    double VolumeRatio(int nFullCode, double dShares, int nMinute);

private:
    struct Path
    {
        double dPreClose = 0;
        double dFloatShares = 0;
        double dEps = 0;
        SimDay day;  // 241 minute closes and volumes (hands)
        // Each minute's trades in full: their yuan and the shares bought.
        std::vector<double> minuteYuan, minuteBought;
        bool bIndex = false;
        double dSharesPerUnit = 1, dYuanPerUnit = 10;
        double dAverageShares = -1;  // AverageVolume, -1 until asked
    };
    Path* GetPath(int nFullCode);

    const CUniverse& m_universe;
    unsigned m_nSeed;
    int m_nDate;
    std::map<int, Path> m_paths;
};
