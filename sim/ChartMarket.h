// The simulated market's history for the charts, one consistent whole: every
// trading day of a stock is a walk of 241 minutes, and each period's bars,
// the minute replies, the big-order and DDX figures are derived from those
// minutes. Today is the quote model's day (what the pushes carry), so the
// newest day bar is today's minutes so far, and every earlier day closes at
// the price the next day opens from.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CQuoteModel;
class CUniverse;

// The market's first trading date: the universe's previous closes are that
// day's. Every other date's previous close is chained from it day by day, so
// a later --date opens from the closes the dates before it dealt, and an
// earlier one closes at the price the next opens from.
constexpr int SIM_FIRST_DATE = 20240102;

// Each minute's trades as a bar sees them: the first trade's price, the
// highest and the lowest (0: the minute has dealt no trade).
struct SimMinuteRanges
{
    std::vector<double> opens, highs, lows;  // 241 each
    // Counts a trade at dPrice into minute m (the vectors sized to 241 first).
    void Note(size_t m, double dPrice);
};

// One day of minutes: closes and volumes (hands), and the previous close.
struct SimDay
{
    int nDate = 0;  // YYYYMMDD
    double dPreClose = 0;
    std::vector<double> prices;   // 241
    std::vector<double> volumes;  // 241, hands
    std::vector<double> amounts;  // 241, yuan (empty: each minute at its close)
    // The minutes' trades (empty: each minute dealt at its close alone):
    // what a minute period's bar opens at and how far it reaches.
    SimMinuteRanges ranges;
    bool bIndex = false;
};

// A bar in the units the bar replies carry: prices in yuan, volume in hands,
// amount in thousands of yuan.
struct SimBar
{
    int nDate = 0;  // YYYYMMDD, or MMDDHHMM in the minute periods
    double open = 0, high = 0, low = 0, close = 0;
    double volume = 0, amount = 0;
    double preClose = 0;
};

// The previous closes of the dates (ascending), chained from dFirstPreClose,
// the stock's previous close on SIM_FIRST_DATE (unrounded), over the
// trading days of the calendar (SimCalendar.h). A date the exchanges are
// closed has the close of the trading day before it.
std::vector<double> SimPreCloses(unsigned nSeed, int nFullCode, bool bIndex, double dFirstPreClose,
                                 const std::vector<int>& dates);
// A price as the market quotes it: the fen for a stock, a thousandth of a
// point for an index.
double SimRoundPrice(double dPrice, bool bIndex);
// A trading day's minutes (closes and volumes), walked from its previous
// close dPreClose and bent to end at dClose, within the day's price limits.
void SimWalkDay(unsigned nSeed, int nFullCode, bool bIndex, int nDate, double dPreClose, double dClose, SimDay& day);
// The average volume (shares) of the five trading days before nToday, as
// their day bars count it.
double SimAverageDayShares(unsigned nSeed, int nFullCode, bool bIndex, double dFirstPreClose, int nToday);

class CChartMarket
{
public:
    CChartMarket(const CUniverse& universe, CQuoteModel& model, unsigned nSeed, int nToday);

    // Trading days held before today.
    static constexpr int HISTORY_DAYS = 1200;
    // A day's minutes: today (the quote model's) or a past trading day
    // (with its trades' amounts); false for an unknown stock or a day
    // outside the history.
    bool Day(int nFullCode, int nDate, SimDay& day);
    // Today up to a time of day (HHMMSS): the minutes' prices, and their
    // volumes and amounts as the trades done by then make them.
    bool TodaySoFar(int nFullCode, int nTime, SimDay& day);
    // The bars of a period (1..9) up to the time of day nTime (HHMMSS) of
    // today (before the open today has no bar yet), oldest first: those from
    // the bar nFrom of the whole series on, with pTotal (when given) the
    // number of bars in the whole series. Only the bars asked for are made.
    std::vector<SimBar> Bars(int nFullCode, int nPeriod, int nTime, int nFrom = 0, int* pTotal = nullptr);
    // The day bars of the past days within the dates (nToDate 0: up to
    // yesterday), oldest first. It needs no quote model, so callers may ask
    // from several threads at once.
    std::vector<SimBar> PastDayBars(int nFullCode, int nFromDate, int nToDate);
    // The quote model's five-day average volume and volume ratio
    // (CQuoteModel::AverageVolume, VolumeRatio).
    double AverageVolume(int nFullCode);
    double VolumeRatio(int nFullCode, double dShares, int nMinute);
    // The minute bars of a period (6..9) of the past days within the dates
    // (nToDate 0: up to yesterday), oldest first.
    std::vector<SimBar> PastMinuteBars(int nFullCode, int nPeriod, int nFromDate, int nToDate);
    // Trading days before today, oldest first.
    const std::vector<int>& PastDays() const { return m_days; }
    int Today() const { return m_nToday; }
    // Big buy and sell (万) and the minute DDX figures of a minute, derived
    // from its volume and price move.
    void FlowAt(const SimDay& day, int m, double& buy, double& sell, float& ddx) const;
    // The advancing, declining and flat shares of an index's market on the
    // day a bar of a day period (1..5) opens its period with, packed as index
    // bar files keep them: advancing + declining * 1024 + flat * 1048576,
    // each at most 1023. 0 for a security that is no index, a minute period,
    // today (the index quote counts today) or a day before the history.
    int PackedBreadth(int nFullCode, int nPeriod, int nBarDate);

private:
    // A stock's past: the previous closes are made at once (they are cheap
    // and fix every day's move), the day bars only as far back as someone
    // asked, since each takes a day's minute walk.
    struct History
    {
        std::vector<double> preCloses;  // each past day's walk starts here; never changes once made
        bool bIndex = false;
        double dTodayPreClose = 0;
        std::vector<SimBar> dayBars;    // past days nMadeFrom.. on, oldest first
        size_t nMadeFrom = 0;
        // The minute periods' bars (6..9) of the last past days, made on
        // first use: the running bar is pushed as the trades go on, and
        // the past stays as it was.
        std::map<int, std::vector<SimBar>> pastMinuteBars;
    };
    // The stock's history (its address stays while the market lives), null
    // for an unknown stock.
    History* GetHistory(int nFullCode);
    // The day bars of past days [nFrom, end).
    std::vector<SimBar> DayBarsFrom(int nFullCode, size_t nFrom);
    // Past day k of the history with its minutes, as the history made it.
    void MakePastDay(int nFullCode, const History& h, size_t k, SimDay& day) const;

    const CUniverse& m_universe;
    CQuoteModel& m_model;
    unsigned m_nSeed;
    int m_nToday;
    std::vector<int> m_days;
    // The packed counts of each past day (PackedBreadth) of a market (0
    // Shanghai, 1 Shenzhen), made on first use.
    const std::vector<int>& MarketBreadth(int nMarket);
    std::mutex m_breadthLock;
    std::map<int, std::vector<int>> m_breadth;
    // Guards m_history and the bars made into it; the minute walks run
    // outside it.
    std::mutex m_historyLock;
    std::map<int, std::unique_ptr<History>> m_history;
    // Today so far of the stocks asked at one time of day: every chart,
    // book and client asking within the same second shares one, and a new
    // second starts afresh. At most kSoFarKept stocks are kept (a pass over
    // the whole market makes its own).
    static constexpr size_t kSoFarKept = 64;
    std::mutex m_soFarLock;
    int m_nSoFarTime = -1;
    std::map<int, SimDay> m_soFar;
};

// Whether a security counts in its market's advancing, declining and flat
// shares (nMarket 0 Shanghai, 1 Shenzhen): every one that is no index.
inline bool SimCountsInBreadth(bool bIndex, int nFullCode, int nMarket)
{
    return !bIndex && nFullCode / 1000000 == nMarket;
}

class CSimServer;
// The one chart market of the server, made on first use.
CChartMarket& SharedChartMarket(CSimServer& server);
// The minute index of a time of day (HHMMSS): -1 before the open, the lunch
// break holds 120, after the close 240.
int SimMinuteAt(int nTime);
// The minute index of the simulated time.
int SimNowMinute(CSimServer& server);

// Appends the bars of a minute period (6..9) of a day's minutes 0..nLast.
// With the day's trades (SimDay::ranges) a bar opens at its first trade and
// reaches its highest and lowest; a period without a trade so far has no bar.
void AppendMinuteBars(const SimDay& day, int nPeriod, int nLast, std::vector<SimBar>& out);
// Aggregates minutes into a day bar (volume hands, amount thousands of yuan).
SimBar DayBarOf(const SimDay& day, int nLastMinute);
// The yuan of one minute of a day.
double SimMinuteYuan(const SimDay& day, int m);
