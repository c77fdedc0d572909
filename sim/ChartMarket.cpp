#include "ChartMarket.h"

#include <algorithm>
#include <cmath>

#include "QuoteModel.h"
#include "SimCalendar.h"
#include "TradeModel.h"
#include "Universe.h"
#include "data/TradingTime.h"

namespace {

double RoundPrice(double p, bool bIndex) { return bIndex ? std::round(p * 1000) / 1000 : std::round(p * 100) / 100; }

// One trading day's move of the close (a fraction of the previous close), as
// a real market makes them: most days within a couple of per cent, and on
// about one day in fifty a strong move of 5% to the 10% limit either way. An
// index moves about half as much and has no limit days.
double DayMove(unsigned nSeed, int nFullCode, int nDate, bool bIndex)
{
    const auto draw = [&](unsigned long long k) {
        return SimUnit(SimHash(nSeed ^ 0x3c3c, static_cast<unsigned long long>(nFullCode) * 100000000ULL + nDate, k));
    };
    // A normal draw (Box-Muller) for the ordinary days.
    const double u1 = std::max(draw(1), 1e-12), u2 = draw(2);
    double r = std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.141592653589793 * u2) * (bIndex ? 0.009 : 0.016);
    if (!bIndex && draw(3) < 0.02) r = (draw(4) < 0.5 ? -1 : 1) * (0.05 + 0.05 * draw(5));
    // Inside the limit once the prices are rounded to the fen.
    const double cap = bIndex ? 0.06 : 0.097;
    return std::clamp(r, -cap, cap);
}

// Strong days trade heavily: the volume grows with the size of the move.
double MoveVolumeScale(double r)
{
    const double a = std::fabs(r);
    return (1 + 30 * a) * (a >= 0.04 ? 1.5 : 1.0);
}

// The slight pull of a day's move towards the first date's price, which
// keeps years of moves within the range a stock trades in.
constexpr double kPull = 0.003;

// The previous close of a day that closed at dClose.
double PreCloseOf(unsigned nSeed, int nFullCode, bool bIndex, double dFirst, int nDate, double dClose)
{
    const double move = (1 + DayMove(nSeed, nFullCode, nDate, bIndex)) * std::exp(kPull * std::log(dClose / dFirst));
    return std::max(dClose / move, 0.5);
}

// The close of a day that opened from dPreClose: PreCloseOf turned round.
double CloseOf(unsigned nSeed, int nFullCode, bool bIndex, double dFirst, int nDate, double dPreClose)
{
    const double m = 1 + DayMove(nSeed, nFullCode, nDate, bIndex);
    return std::pow(dPreClose * m, 1 / (1 - kPull)) * std::pow(dFirst, -kPull / (1 - kPull));
}

// HHMM of the end of a minute index.
int MinuteHhmm(int m)
{
    if (m <= 120) {
        const int t = 9 * 60 + 30 + m;
        return t / 60 * 100 + t % 60;
    }
    const int t = 13 * 60 + (m - 120);
    return t / 60 * 100 + t % 60;
}

void Merge(SimBar& into, const SimBar& b)
{
    into.high = std::max(into.high, b.high);
    into.low = std::min(into.low, b.low);
    into.close = b.close;
    into.volume += b.volume;
    into.amount += b.amount;
    into.nDate = b.nDate;
}

}  // namespace

double SimRoundPrice(double dPrice, bool bIndex) { return RoundPrice(dPrice, bIndex); }

std::vector<double> SimPreCloses(unsigned nSeed, int nFullCode, bool bIndex, double dFirstPreClose,
                                 const std::vector<int>& dates)
{
    std::vector<double> out(dates.size());
    // Walked outwards from the first date, so a day's previous close is the
    // same whichever date the market runs on.
    const size_t nFirst =
        static_cast<size_t>(std::lower_bound(dates.begin(), dates.end(), SIM_FIRST_DATE) - dates.begin());
    int d = SIM_FIRST_DATE;
    double pre = dFirstPreClose;
    for (size_t i = nFirst; i < dates.size(); ++i) {
        // A day the exchanges are closed has the close of the trading day
        // before it.
        for (; d < dates[i]; d = SimNextTradingDay(d)) pre = CloseOf(nSeed, nFullCode, bIndex, dFirstPreClose, d, pre);
        out[i] = pre;
    }
    d = SIM_FIRST_DATE;
    pre = dFirstPreClose;
    for (size_t i = nFirst; i-- > 0;) {
        const int nTradingDay = SimTradingDayFrom(dates[i]);
        while (d > nTradingDay) {
            d = StepExchangeTradingDay(d, -1);
            pre = PreCloseOf(nSeed, nFullCode, bIndex, dFirstPreClose, d, pre);
        }
        out[i] = pre;
    }
    return out;
}

double SimMinuteYuan(const SimDay& day, int m)
{
    const size_t i = static_cast<size_t>(m);
    if (i < day.amounts.size()) return day.amounts[i];
    return day.volumes[i] * 100 * SimSharePrice(day.bIndex, day.dPreClose, day.prices[i]);
}

void SimMinuteRanges::Note(size_t m, double dPrice)
{
    if (m >= opens.size()) return;
    if (opens[m] == 0) {
        opens[m] = highs[m] = lows[m] = dPrice;
        return;
    }
    highs[m] = std::max(highs[m], dPrice);
    lows[m] = std::min(lows[m], dPrice);
}

void AppendMinuteBars(const SimDay& day, int nPeriod, int nLast, std::vector<SimBar>& out)
{
    static const int kLength[4] = {5, 15, 30, 60};
    const int L = kLength[std::clamp(nPeriod - 6, 0, 3)];
    const SimMinuteRanges& r = day.ranges;
    const bool bTrades = r.opens.size() == day.prices.size() && r.highs.size() == r.opens.size() &&
                         r.lows.size() == r.opens.size();
    double prev = day.dPreClose;
    for (int start = 0; start <= nLast; start += L) {
        // Minute 0 (the open) joins the first period.
        const int first = start == 0 ? 0 : start + 1;
        const int end = std::min(start + L, nLast);
        if (first > end) break;
        SimBar b;
        b.preClose = prev;
        bool bOpened = false;
        for (int m = first; m <= end; ++m) {
            const size_t i = static_cast<size_t>(m);
            b.volume += day.volumes[i];
            b.amount += SimMinuteYuan(day, m) / 1000;
            // A minute without a trade moves no price of the bar.
            if (bTrades && r.opens[i] == 0) continue;
            const double p = day.prices[i];
            const double hi = bTrades ? r.highs[i] : p, lo = bTrades ? r.lows[i] : p;
            if (!bOpened) {
                b.open = bTrades ? r.opens[i] : p;
                b.high = hi;
                b.low = lo;
                bOpened = true;
            }
            b.high = std::max(b.high, hi);
            b.low = std::min(b.low, lo);
            b.close = p;
        }
        // No bar before the period's first trade.
        if (!bOpened) continue;
        b.nDate = day.nDate % 10000 * 10000 + MinuteHhmm(std::min(start + L, 240));
        prev = b.close;
        out.push_back(b);
    }
}

SimBar DayBarOf(const SimDay& day, int nLastMinute)
{
    SimBar bar;
    bar.nDate = day.nDate;
    bar.preClose = day.dPreClose;
    const int nEnd = std::min<int>(nLastMinute, static_cast<int>(day.prices.size()) - 1);
    for (int m = 0; m <= nEnd; ++m) {
        const double p = day.prices[static_cast<size_t>(m)];
        if (m == 0) bar.open = bar.high = bar.low = p;
        bar.high = std::max(bar.high, p);
        bar.low = std::min(bar.low, p);
        bar.close = p;
        bar.volume += day.volumes[static_cast<size_t>(m)];
        bar.amount += SimMinuteYuan(day, m) / 1000;
    }
    return bar;
}

CChartMarket::CChartMarket(const CUniverse& universe, CQuoteModel& model, unsigned nSeed, int nToday)
    : m_universe(universe), m_model(model), m_nSeed(nSeed), m_nToday(nToday), m_days(SimTradingDaysBefore(nToday, HISTORY_DAYS))
{
}

CChartMarket::History* CChartMarket::GetHistory(int nFullCode)
{
    {
        std::lock_guard<std::mutex> lock(m_historyLock);
        auto it = m_history.find(nFullCode);
        if (it != m_history.end()) return it->second.get();
    }
    const SimStock* s = m_universe.Find(nFullCode);
    if (!s) return nullptr;
    auto h = std::make_unique<History>();
    h->bIndex = s->bIndex;
    std::vector<int> dates = m_days;
    dates.push_back(m_nToday);
    h->preCloses = SimPreCloses(m_nSeed, nFullCode, s->bIndex, s->dFirstPreClose, dates);
    h->dTodayPreClose = h->preCloses.back();
    h->preCloses.pop_back();
    h->nMadeFrom = m_days.size();
    // Two threads may have made the same history: the first one kept serves.
    std::lock_guard<std::mutex> lock(m_historyLock);
    return m_history.emplace(nFullCode, std::move(h)).first->second.get();
}

std::vector<SimBar> CChartMarket::DayBarsFrom(int nFullCode, size_t nFrom)
{
    std::vector<SimBar> out;
    History* h = GetHistory(nFullCode);
    if (!h || nFrom >= m_days.size()) return out;
    size_t nMadeFrom = 0;
    {
        std::lock_guard<std::mutex> lock(m_historyLock);
        nMadeFrom = h->nMadeFrom;
    }
    if (nFrom < nMadeFrom) {
        // The missing days' walks, outside the lock: they read only what
        // never changes.
        std::vector<SimBar> made;
        made.reserve(nMadeFrom - nFrom);
        SimDay day;
        for (size_t k = nFrom; k < nMadeFrom; ++k) {
            MakePastDay(nFullCode, *h, k, day);
            made.push_back(DayBarOf(day, 240));
        }
        std::lock_guard<std::mutex> lock(m_historyLock);
        if (nFrom < h->nMadeFrom) {
            h->dayBars.insert(h->dayBars.begin(), made.begin(),
                              made.begin() + static_cast<std::ptrdiff_t>(h->nMadeFrom - nFrom));
            h->nMadeFrom = nFrom;
        }
    }
    std::lock_guard<std::mutex> lock(m_historyLock);
    out.assign(h->dayBars.begin() + static_cast<std::ptrdiff_t>(nFrom - h->nMadeFrom), h->dayBars.end());
    return out;
}

std::vector<SimBar> CChartMarket::PastDayBars(int nFullCode, int nFromDate, int nToDate)
{
    const size_t nFrom = static_cast<size_t>(std::lower_bound(m_days.begin(), m_days.end(), nFromDate) - m_days.begin());
    std::vector<SimBar> bars = DayBarsFrom(nFullCode, nFrom);
    if (nToDate != 0)
        bars.erase(std::upper_bound(bars.begin(), bars.end(), nToDate,
                                    [](int nDate, const SimBar& b) { return nDate < b.nDate; }),
                   bars.end());
    return bars;
}

namespace {

// A day's minute volumes (hands), scaled by dVolumeScale (strong days trade
// more): busy and quiet days, each busy at the open and the close.
// The most a stock deals in a day, in shares and in yuan: its quote carries
// the day's volume in shares and its amount in tens of yuan, each in 32 bits.
constexpr double kMaxDayShares = 2.0e9;
constexpr double kMaxDayYuan = 2.0e10;
// Past these a stock's turnover grows ever more slowly (as the logarithm), as
// a market's busiest stocks do: the busiest keep their order and their own
// figures, and none comes near what the fields carry.
constexpr double kBusyShares = 2.0e8;
constexpr double kBusyYuan = 2.0e9;
// The largest day factor, move scale (a limit day) and minute draw of
// DayVolumes: with them a stock's busiest possible day.
constexpr double kMaxDayFactor = 1.8, kMaxMoveScale = 6.0, kMaxMinuteDraw = 1.5;

// Scales a stock's days so that its busiest possible day, at any price up to
// dMaxPrice, stays within its quote's fields. The factor is the stock's, not
// the day's: its days keep their proportions (a strong day still trades a
// multiple of the quiet ones before it).
void KeepDayInFields(double dBusiestHands, double dMaxPrice, std::vector<double>& volumes)
{
    if (dBusiestHands <= 0) return;
    const auto tame = [](double v, double dKnee) { return v <= dKnee ? v : dKnee * (1 + std::log(v / dKnee)); };
    const double dShares = dBusiestHands * 100, dYuan = dShares * std::max(dMaxPrice, 0.01);
    const double f = std::min({tame(dShares, kBusyShares) / dShares, tame(dYuan, kBusyYuan) / dYuan,
                               kMaxDayShares / dShares, kMaxDayYuan / dYuan});
    if (f >= 1) return;
    for (double& v : volumes) v = std::floor(v * f);
}

void DayVolumes(unsigned nSeed, int nFullCode, int nDate, bool bIndex, double dPreClose, double dVolumeScale,
                std::vector<double>& volumes)
{
    static const std::vector<double> kShape = [] {
        std::vector<double> shape(241);
        for (int m = 0; m < 241; ++m) shape[static_cast<size_t>(m)] = 1.5 - std::sin(3.14159 * m / 240.0);
        return shape;
    }();
    const double dayFactor = (0.4 + 1.4 * SimUnit(SimHash(nSeed, nFullCode, nDate * 11ULL))) * dVolumeScale;
    const double dStockBase = bIndex ? SIM_INDEX_MINUTE_HANDS : 50 + 3000 * SimUnit(SimHash(nSeed, nFullCode, 1001));
    const double base = dayFactor * dStockBase;
    volumes.resize(241);
    for (int m = 0; m < 241; ++m)
        volumes[static_cast<size_t>(m)] = std::floor(
            base * kShape[static_cast<size_t>(m)] * (0.5 + SimUnit(SimHash(nSeed, nFullCode, nDate * 1000ULL + m))));
    // A stock's price stays within a tenth of its previous close (and a fen
    // of rounding); an index's figures are counted in larger units.
    if (bIndex) return;
    double dShape = 0;
    for (double v : kShape) dShape += v;
    KeepDayInFields(dStockBase * kMaxDayFactor * kMaxMoveScale * kMaxMinuteDraw * dShape, dPreClose * 1.1 + 0.01,
                    volumes);
}

// A day's minute walk from its previous close, with its volumes.
void MakeDay(unsigned nSeed, int nFullCode, int nDate, double dPreClose, bool bIndex, double dVolumeScale, SimDay& day)
{
    day.nDate = nDate;
    day.dPreClose = dPreClose;
    day.bIndex = bIndex;
    day.prices.resize(241);
    day.amounts.clear();
    DayVolumes(nSeed, nFullCode, nDate, bIndex, dPreClose, dVolumeScale, day.volumes);
    const double sigma = bIndex ? 0.0008 : 0.0025;
    double price = dPreClose * (1 + 0.02 * (SimUnit(SimHash(nSeed, nFullCode, nDate * 7ULL)) - 0.5));
    const unsigned long long nDayKey = static_cast<unsigned long long>(nFullCode) * 100000000ULL + nDate;
    const double lo = dPreClose * 0.9, hi = dPreClose * 1.1;
    for (int m = 0; m < 241; ++m) {
        const double u = SimUnit(SimHash(nSeed ^ 0x5a5a, nDayKey, m));
        price *= 1 + sigma * (2 * u - 1) * 1.7;
        price = std::clamp(price, lo, hi);
        day.prices[static_cast<size_t>(m)] = RoundPrice(price, bIndex);
    }
}

}  // namespace

void SimWalkDay(unsigned nSeed, int nFullCode, bool bIndex, int nDate, double dPreClose, double dClose, SimDay& day)
{
    MakeDay(nSeed, nFullCode, nDate, dPreClose, bIndex, MoveVolumeScale(dClose / dPreClose - 1), day);
    const double last = day.prices.back();
    const double f = last != 0 ? dClose / last : 1;
    // The walk bent towards the close stays within the day's price limits.
    const double pre = RoundPrice(dPreClose, bIndex);
    const double lo = bIndex ? 0 : RoundPrice(pre * 0.9, false), hi = bIndex ? 1e12 : RoundPrice(pre * 1.1, false);
    for (size_t m = 0; m < day.prices.size(); ++m) {
        const double w = static_cast<double>(m + 1) / static_cast<double>(day.prices.size());
        day.prices[m] = std::clamp(RoundPrice(day.prices[m] * (1 + (f - 1) * w), bIndex), lo, hi);
    }
    day.prices.back() = RoundPrice(dClose, bIndex);
    day.dPreClose = pre;
}

double SimAverageDayShares(unsigned nSeed, int nFullCode, bool bIndex, double dFirstPreClose, int nToday)
{
    // Only the volumes of the walks: the five days' moves scale them as
    // SimWalkDay does, so they are the volumes the day bars add up.
    std::vector<int> dates = SimTradingDaysBefore(nToday, 5);
    dates.push_back(nToday);
    const std::vector<double> pre = SimPreCloses(nSeed, nFullCode, bIndex, dFirstPreClose, dates);
    std::vector<double> volumes;
    double dHands = 0;
    for (size_t k = 0; k + 1 < dates.size(); ++k) {
        DayVolumes(nSeed, nFullCode, dates[k], bIndex, pre[k], MoveVolumeScale(pre[k + 1] / pre[k] - 1), volumes);
        for (double v : volumes) dHands += v;
    }
    return dHands * 100 / 5;
}

void CChartMarket::MakePastDay(int nFullCode, const History& h, size_t k, SimDay& day) const
{
    // The day ends at the next day's previous close.
    const double target = k + 1 < m_days.size() ? h.preCloses[k + 1] : h.dTodayPreClose;
    SimWalkDay(m_nSeed, nFullCode, h.bIndex, m_days[k], h.preCloses[k], target, day);
    // Its amounts are its trades', as the quote counted them that day, and
    // its bars open and reach where its trades did.
    SimTradeSums(m_nSeed, nFullCode, day, day.amounts, nullptr, &day.ranges);
}

bool CChartMarket::Day(int nFullCode, int nDate, SimDay& day)
{
    if (nDate == 0 || nDate == m_nToday) return m_model.TodayPath(nFullCode, day);
    const History* h = GetHistory(nFullCode);
    if (!h) return false;
    // A past day is made again as the history made it.
    const auto it = std::lower_bound(m_days.begin(), m_days.end(), nDate);
    if (it == m_days.end() || *it != nDate) return false;
    MakePastDay(nFullCode, *h, static_cast<size_t>(it - m_days.begin()), day);
    return true;
}

std::vector<SimBar> CChartMarket::PastMinuteBars(int nFullCode, int nPeriod, int nFromDate, int nToDate)
{
    std::vector<SimBar> out;
    SimDay day;
    for (int nDate : m_days)
        if (nDate >= nFromDate && (nToDate == 0 || nDate <= nToDate) && Day(nFullCode, nDate, day))
            AppendMinuteBars(day, nPeriod, 240, out);
    return out;
}

bool CChartMarket::TodaySoFar(int nFullCode, int nTime, SimDay& day)
{
    {
        std::lock_guard<std::mutex> lock(m_soFarLock);
        if (nTime != m_nSoFarTime) {
            m_soFar.clear();
            m_nSoFarTime = nTime;
        }
        const auto it = m_soFar.find(nFullCode);
        if (it != m_soFar.end()) {
            day = it->second;
            return true;
        }
    }
    SimSoFar sofar;
    if (!Day(nFullCode, 0, day) || !m_model.DaySoFar(nFullCode, nTime, sofar)) return false;
    day.volumes = sofar.hands;
    day.amounts = sofar.yuan;
    // The running minute closes, so far, at its last trade, and opens and
    // reaches where its trades so far did (none yet: no price of its own).
    if (sofar.nMinute >= 0 && static_cast<size_t>(sofar.nMinute) < day.prices.size()) {
        const size_t m = static_cast<size_t>(sofar.nMinute);
        if (sofar.dLastPrice > 0) day.prices[m] = sofar.dLastPrice;
        SimMinuteRanges& r = day.ranges;
        if (m < r.opens.size() && m < r.highs.size() && m < r.lows.size()) {
            r.opens[m] = r.highs[m] = r.lows[m] = 0;
            for (const SimTrade& t : sofar.minuteTrades) r.Note(m, t.nPrice / 1000.0);
        }
    }
    std::lock_guard<std::mutex> lock(m_soFarLock);
    if (nTime == m_nSoFarTime && m_soFar.size() < kSoFarKept) m_soFar.emplace(nFullCode, day);
    return true;
}

double CChartMarket::AverageVolume(int nFullCode)
{
    return m_model.AverageVolume(nFullCode);
}

double CChartMarket::VolumeRatio(int nFullCode, double dShares, int nMinute)
{
    return m_model.VolumeRatio(nFullCode, dShares, nMinute);
}

std::vector<SimBar> CChartMarket::Bars(int nFullCode, int nPeriod, int nTime, int nFrom, int* pTotal)
{
    std::vector<SimBar> out;
    if (pTotal) *pTotal = 0;
    nFrom = std::max(nFrom, 0);
    History* h = GetHistory(nFullCode);
    if (!h) return out;
    SimDay today;
    int nNow = nTime > 150000 ? 240 : static_cast<int>(TimeToMinuteIndex(nTime));
    if (nNow < 0 && nTime >= 113000 && nTime < 130000) nNow = 120;
    const bool bToday = nNow >= 0 && TodaySoFar(nFullCode, nTime, today);
    if (nPeriod >= 1 && nPeriod <= 5) {
        auto key = [nPeriod](int d) {
            switch (nPeriod) {
            case 1: return d;
            case 2: return SimWeekKey(d);
            case 3: return d / 100;
            case 4: return d / 10000 * 10 + (d / 100 % 100 - 1) / 3;
            default: return d / 10000;
            }
        };
        // The bars the past days and today fold into, counted on their
        // dates; only the days of the bars from nFrom on are made.
        std::vector<int> dates = m_days;
        if (bToday) dates.push_back(m_nToday);
        int nBars = 0;
        for (size_t k = 0; k < dates.size(); ++k) nBars += k == 0 || key(dates[k]) != key(dates[k - 1]) ? 1 : 0;
        if (pTotal) *pTotal = nBars;
        if (nFrom >= nBars) return out;
        size_t nFirstDay = dates.size();
        for (int nBar = nBars; nBar > nFrom;) {
            --nFirstDay;
            if (nFirstDay == 0 || key(dates[nFirstDay]) != key(dates[nFirstDay - 1])) --nBar;
        }
        std::vector<SimBar> days = DayBarsFrom(nFullCode, nFirstDay);
        if (bToday) {
            SimBar b = DayBarOf(today, nNow);
            b.preClose = today.dPreClose;
            days.push_back(b);
        }
        for (const SimBar& b : days) {
            if (!out.empty() && key(out.back().nDate) == key(b.nDate)) Merge(out.back(), b);
            else out.push_back(b);
        }
        return out;
    }
    // The minute periods reach back over the last 20 past days; those are
    // made once, outside the lock (a past day never changes).
    const int nMinutePeriod = std::clamp(nPeriod, 6, 9);
    std::vector<SimBar> todays;
    if (bToday) AppendMinuteBars(today, nMinutePeriod, nNow, todays);
    bool bMade = false;
    size_t nPast = 0;
    {
        std::lock_guard<std::mutex> lock(m_historyLock);
        const auto it = h->pastMinuteBars.find(nMinutePeriod);
        if (it != h->pastMinuteBars.end()) {
            nPast = it->second.size();
            out.assign(it->second.begin() + std::min<std::ptrdiff_t>(nFrom, static_cast<std::ptrdiff_t>(nPast)),
                       it->second.end());
            bMade = true;
        }
    }
    if (!bMade) {
        std::vector<SimBar> past;
        SimDay day;
        for (size_t k = m_days.size() > 20 ? m_days.size() - 20 : 0; k < m_days.size(); ++k) {
            MakePastDay(nFullCode, *h, k, day);
            AppendMinuteBars(day, nMinutePeriod, 240, past);
        }
        nPast = past.size();
        out.assign(past.begin() + std::min<std::ptrdiff_t>(nFrom, static_cast<std::ptrdiff_t>(nPast)), past.end());
        std::lock_guard<std::mutex> lock(m_historyLock);
        h->pastMinuteBars.emplace(nMinutePeriod, std::move(past));
    }
    if (pTotal) *pTotal = static_cast<int>(nPast + todays.size());
    const size_t nTodayFrom = static_cast<size_t>(nFrom) > nPast ? static_cast<size_t>(nFrom) - nPast : 0;
    if (nTodayFrom < todays.size())
        out.insert(out.end(), todays.begin() + static_cast<std::ptrdiff_t>(nTodayFrom), todays.end());
    return out;
}

void CChartMarket::FlowAt(const SimDay& day, int m, double& buy, double& sell, float& ddx) const
{
    const double v = day.volumes[static_cast<size_t>(m)];
    const double p = day.prices[static_cast<size_t>(m)];
    const double prev = m > 0 ? day.prices[static_cast<size_t>(m - 1)] : day.dPreClose;
    const double u = SimUnit(SimHash(m_nSeed, static_cast<unsigned long long>(day.nDate), 9000 + m));
    // Big orders are a fifth of the turnover, leaning with the price move.
    const double big = v * 100 * p / 10000 * 0.2;
    const double lean = p > prev ? 0.65 : (p < prev ? 0.35 : 0.5);
    buy = std::round(big * (lean + 0.1 * (u - 0.5)));
    sell = std::round(big - buy);
    ddx = static_cast<float>((buy - sell) / std::max(big, 1.0) * 0.05);
}

const std::vector<int>& CChartMarket::MarketBreadth(int nMarket)
{
    std::lock_guard<std::mutex> lock(m_breadthLock);
    auto it = m_breadth.find(nMarket);
    if (it != m_breadth.end()) return it->second;
    // A day's close is the next day's previous close, so the counts need
    // only the chained closes, not the days' walks.
    std::vector<int> up(m_days.size()), down(m_days.size()), flat(m_days.size());
    std::vector<int> dates = m_days;
    dates.push_back(m_nToday);
    for (const SimStock& s : m_universe.Stocks()) {
        if (!SimCountsInBreadth(s.bIndex, s.nFullCode, nMarket)) continue;
        const std::vector<double> pre = SimPreCloses(m_nSeed, s.nFullCode, false, s.dFirstPreClose, dates);
        for (size_t k = 0; k < m_days.size(); ++k) {
            const double dPre = SimRoundPrice(pre[k], false), dClose = SimRoundPrice(pre[k + 1], false);
            ++(dClose > dPre + 0.0005 ? up : dClose < dPre - 0.0005 ? down : flat)[k];
        }
    }
    std::vector<int> packed(m_days.size());
    for (size_t k = 0; k < m_days.size(); ++k)
        packed[k] = std::min(up[k], 1023) + std::min(down[k], 1023) * 1024 + std::min(flat[k], 1023) * 1048576;
    return m_breadth.emplace(nMarket, std::move(packed)).first->second;
}

int CChartMarket::PackedBreadth(int nFullCode, int nPeriod, int nBarDate)
{
    const SimStock* s = m_universe.Find(nFullCode);
    if (!s || !s->bIndex || nPeriod < 1 || nPeriod > 5 || nBarDate > m_nToday) return 0;
    // A longer bar keeps the counts of its period's first day, as the
    // client folds days into it.
    auto key = [nPeriod](int d) {
        switch (nPeriod) {
        case 1: return d;
        case 2: return SimWeekKey(d);
        case 3: return d / 100;
        case 4: return d / 10000 * 10 + (d / 100 % 100 - 1) / 3;
        default: return d / 10000;
        }
    };
    // Today's bar of a longer period opens with a past day when its period
    // began before today.
    auto it = std::lower_bound(m_days.begin(), m_days.end(), nBarDate);
    if (nBarDate == m_nToday) {
        if (it == m_days.begin() || key(*(it - 1)) != key(nBarDate)) return 0;
    } else if (it == m_days.end() || *it != nBarDate) {
        return 0;
    }
    while (it != m_days.begin() && key(*(it - 1)) == key(nBarDate)) --it;
    const std::vector<int>& breadth = MarketBreadth(nFullCode / 1000000 == 0 ? 0 : 1);
    return breadth[static_cast<size_t>(it - m_days.begin())];
}
