#include "QuoteModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "ChartMarket.h"
#include "TradeModel.h"
#include "data/Goods.h"
#include "data/TradingTime.h"

double SimSharePrice(bool bIndex, double dPreClose, double dPrice)
{
    return bIndex && dPreClose > 0 ? 12.0 * dPrice / dPreClose : dPrice;
}

double MonotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

CSimClock::CSimClock(int nDate, int nStartTime, double dSpeed, bool bHeld)
    : m_nDate(nDate),
      m_nStartSeconds(nStartTime / 10000 * 3600 + nStartTime / 100 % 100 * 60 + nStartTime % 100),
      m_dSpeed(dSpeed),
      m_dStart(MonotonicSeconds()),
      m_bHeld(bHeld)
{
}

void CSimClock::Release()
{
    if (!m_bHeld) return;
    m_dStart = MonotonicSeconds();
    m_bHeld = false;
}

int CSimClock::NowSeconds() const
{
    const int nStop = m_nStopSeconds;
    const double elapsed = m_bHeld ? 0 : MonotonicSeconds() - m_dStart;
    long s = m_nStartSeconds + static_cast<long>(elapsed * m_dSpeed);
    if (nStop >= 0 && s > nStop) s = nStop;
    return static_cast<int>(std::min<long>(s, 86399));
}

int CSimClock::Now() const
{
    const int s = NowSeconds();
    return s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60;
}

void CSimClock::StopAt(int nTime)
{
    if (m_bHeld) Release();
    const int nNow = NowSeconds();
    // Going on from where it stands: half a second ahead, so the whole
    // seconds counted from the new start do not fall short of it.
    m_dStart = MonotonicSeconds() - (nNow - m_nStartSeconds + 0.5) / m_dSpeed;
    const int nStop = nTime < 0 ? -1 : nTime / 10000 * 3600 + nTime / 100 % 100 * 60 + nTime % 100;
    m_nStopSeconds = nStop < 0 ? -1 : std::max(nStop, nNow);
}

CQuoteModel::CQuoteModel(const CUniverse& universe, unsigned nSeed, int nDate)
    : m_universe(universe), m_nSeed(nSeed), m_nDate(nDate)
{
}

CQuoteModel::Path* CQuoteModel::GetPath(int nFullCode)
{
    auto it = m_paths.find(nFullCode);
    if (it != m_paths.end()) return &it->second;
    const SimStock* s = m_universe.Find(nFullCode);
    if (!s) return nullptr;
    Path p;
    p.dPreClose = s->dPreClose;
    p.dFloatShares = s->dFloatShares;
    p.dEps = s->dEps;
    // Today is one day of the market's chain: it opens from the close the
    // day before dealt and closes where the next day opens from.
    const std::vector<double> pre =
        SimPreCloses(m_nSeed, nFullCode, s->bIndex, s->dFirstPreClose, {m_nDate, SimNextTradingDay(m_nDate)});
    SimWalkDay(m_nSeed, nFullCode, s->bIndex, m_nDate, pre[0], pre[1], p.day);
    // The units the client reads this record's quote in.
    CGoods g;
    g.m_cMarket = static_cast<signed char>(nFullCode / 1000000);
    g.m_nCode = nFullCode % 1000000;
    g.SetTypeMask();
    g.CalcKind();
    p.bIndex = s->bIndex;
    p.dSharesPerUnit = g.SharesPerVolumeUnit();
    p.dYuanPerUnit = g.YuanPerAmountUnit();
    // Each minute's trades, as the tick-by-tick replies deal them.
    p.dPreClose = p.day.dPreClose;
    SimTradeSums(m_nSeed, nFullCode, p.day, p.minuteYuan, &p.minuteBought, &p.day.ranges);
    return &m_paths.emplace(nFullCode, std::move(p)).first->second;
}

bool CQuoteModel::UnitsOf(int nFullCode, double& dSharesPerUnit, double& dYuanPerUnit)
{
    const Path* p = GetPath(nFullCode);
    if (!p) return false;
    dSharesPerUnit = p->dSharesPerUnit;
    dYuanPerUnit = p->dYuanPerUnit;
    return true;
}

bool CQuoteModel::DaySoFar(int nFullCode, int nTime, SimSoFar& out)
{
    const Path* p = GetPath(nFullCode);
    if (!p) return false;
    out.hands.assign(241, 0);
    out.yuan.assign(241, 0);
    out.dOuterShares = out.dLastShares = out.dLastPrice = 0;
    out.minuteTrades.clear();
    int m = nTime > 150000 ? 240 : TimeToMinuteIndex(nTime);
    if (m < 0 && nTime >= 113000 && nTime < 130000) m = 120;
    out.nMinute = m;
    // Whole minutes before the running one; its own trades up to the time.
    for (int i = 0; i < m; ++i) {
        out.hands[static_cast<size_t>(i)] = p->day.volumes[static_cast<size_t>(i)];
        out.yuan[static_cast<size_t>(i)] = p->minuteYuan[static_cast<size_t>(i)];
        out.dOuterShares += p->minuteBought[static_cast<size_t>(i)];
    }
    if (m < 0) return true;
    const SimDay& day = p->day;
    std::vector<SimTrade> trades;
    for (int i = m; i >= 0 && trades.empty(); --i) {
        SimTradesOfMinute(m_nSeed, nFullCode, day, i, trades);
        while (!trades.empty() && trades.back().nTime > nTime) trades.pop_back();
        if (i != m) {
            // An earlier minute only gives the last trade.
            if (!trades.empty()) {
                out.dLastShares = trades.back().nVolume;
                out.dLastPrice = trades.back().nPrice / 1000.0;
            }
            break;
        }
        for (const SimTrade& t : trades) {
            out.hands[static_cast<size_t>(m)] += t.nVolume / 100.0;
            out.yuan[static_cast<size_t>(m)] += t.nVolume * SimSharePrice(p->bIndex, p->dPreClose, t.nPrice / 1000.0);
            if (t.nSide == 2) out.dOuterShares += t.nVolume;
        }
        if (!trades.empty()) {
            out.dLastShares = trades.back().nVolume;
            out.dLastPrice = trades.back().nPrice / 1000.0;
        }
        out.minuteTrades = trades;
    }
    return true;
}

namespace {

void PutLong(std::vector<unsigned char>& out, size_t at, int v)
{
    unsigned u = static_cast<unsigned>(v);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(u >> (8 * i));
}

void PutFloat(std::vector<unsigned char>& out, size_t at, double v)
{
    float f = static_cast<float>(v);
    unsigned u;
    std::memcpy(&u, &f, 4);
    PutLong(out, at, static_cast<int>(u));
}

// Record layout: 0 full code, 4 time (the key), 8 circulating shares, 12
// earnings per share, 20 the 66 quote values, 284 trade direction, 292 the
// trade block (4 reserved, 4 group count, groups of 56 bytes) up to 3660,
// where the order-queue snapshot of the best levels follows (filled by the
// Level-2 book).
constexpr size_t OFF_VALUES = 20;
constexpr size_t OFF_DIRECTION = 284;
constexpr size_t OFF_TRADES = 292;
constexpr size_t OFF_QUEUE_SNAPSHOT = 3660;
constexpr size_t TRADE_GROUP_SIZE = 56;
constexpr size_t TRADE_GROUPS_MAX = (OFF_QUEUE_SNAPSHOT - OFF_TRADES - 8) / TRADE_GROUP_SIZE;

// One group a second, a second of more than four trades taking several, so
// each trade keeps its own second when replayed. A minute that needs more
// groups than the block holds keeps its newest whole seconds: the last group
// stays the minute's last trade, whose direction the replay reads. (The
// trade model deals at most three trades a second, 160 in the closing one:
// every minute fits.)
void PutTradeGroups(std::vector<unsigned char>& out, const std::vector<SimTrade>& trades, double dSharesPerUnit)
{
    std::vector<size_t> starts;  // the first trade of each group
    for (size_t i = 0; i < trades.size(); ++i)
        if (starts.empty() || trades[i].nTime != trades[i - 1].nTime || i - starts.back() == 4) starts.push_back(i);
    size_t nFirst = starts.size() > TRADE_GROUPS_MAX ? starts.size() - TRADE_GROUPS_MAX : 0;
    while (nFirst > 0 && nFirst < starts.size() && trades[starts[nFirst]].nTime == trades[starts[nFirst] - 1].nTime)
        ++nFirst;
    size_t nGroups = 0;
    for (size_t k = nFirst; k < starts.size(); ++k, ++nGroups) {
        const size_t g = OFF_TRADES + 8 + TRADE_GROUP_SIZE * nGroups;
        const size_t nEnd = k + 1 < starts.size() ? starts[k + 1] : trades.size();
        for (size_t i = starts[k]; i < nEnd; ++i) {
            const SimTrade& t = trades[i];
            const size_t slot = g + 8 + 12 * (i - starts[k]);
            PutFloat(out, slot, t.nPrice / 1000.0);
            PutFloat(out, slot + 4, SimWireVolume(t, dSharesPerUnit));
            out[slot + 8] = t.nSide == 2 ? 1 : 0xFF;
        }
        PutLong(out, g, trades[starts[k]].nTime);
        PutLong(out, g + 4, static_cast<int>(nEnd - starts[k]));
    }
    PutLong(out, OFF_TRADES + 4, static_cast<int>(nGroups));
}

}  // namespace

int CQuoteModel::RecordTime(int nTime)
{
    // The figures stand still outside the sessions: over lunch they are the
    // morning close's, after the close the day's, before the open the
    // previous close alone. Those pushes share one record, so a whole day of
    // them fits the client's 256 records.
    LONG t = nTime;
    ClampTradingTime(&t);
    return t < 93000 ? 90000 : static_cast<int>(t);
}

double CQuoteModel::PriceAt(int nFullCode, int nTime)
{
    const Path* p = GetPath(nFullCode);
    if (!p) return 0;
    LONG t = nTime;
    ClampTradingTime(&t);
    int m = nTime > 150000 ? 240 : TimeToMinuteIndex(t);
    if (m < 0 && nTime >= 113000 && nTime < 130000) m = 120;
    return m < 0 ? p->dPreClose : p->day.prices[m];
}

bool CQuoteModel::TodayPath(int nFullCode, SimDay& day)
{
    const Path* p = GetPath(nFullCode);
    if (!p) return false;
    day = p->day;
    day.amounts = p->minuteYuan;
    return true;
}

void CQuoteModel::LevelVolumes(int nFullCode, int nDate, int nMinute, double bid[5], double ask[5]) const
{
    // Each day has a book of its own.
    const unsigned long long h = SimHash(m_nSeed, static_cast<unsigned long long>(nDate), 4000);
    for (int k = 0; k < 5; ++k) {
        // 10 to 510 lots, in shares.
        bid[k] = 100 * std::floor(10 + 500 * SimUnit(SimHash(h, nFullCode, 4000 + nMinute * 10 + k)));
        ask[k] = 100 * std::floor(10 + 500 * SimUnit(SimHash(h, nFullCode, 5000 + nMinute * 10 + k)));
    }
}

double CQuoteModel::AverageVolume(int nFullCode)
{
    Path* p = GetPath(nFullCode);
    if (!p) return 0;
    if (p->dAverageShares < 0) {
        const SimStock* s = m_universe.Find(nFullCode);
        p->dAverageShares = SimAverageDayShares(m_nSeed, nFullCode, p->bIndex, s->dFirstPreClose, m_nDate);
    }
    return p->dAverageShares;
}

double CQuoteModel::VolumeRatio(int nFullCode, double dShares, int nMinute)
{
    const double dAverage = AverageVolume(nFullCode);
    if (dAverage <= 0 || nMinute < 0 || dShares <= 0) return 0;
    return dShares * 241 / (std::min(nMinute, 240) + 1) / dAverage;
}

bool CQuoteModel::BuildRecord(int nFullCode, int nTime, std::vector<unsigned char>& out)
{
    const Path* p = GetPath(nFullCode);
    if (!p) return false;
    out.assign(SIM_PUSH_RECORD_SIZE, 0);
    int m = nTime > 150000 ? 240 : TimeToMinuteIndex(nTime);
    if (m < 0 && nTime >= 113000 && nTime < 130000) m = 120;
    PutLong(out, 0, nFullCode);
    PutLong(out, 4, RecordTime(nTime));
    PutFloat(out, 8, p->dFloatShares);
    PutFloat(out, 12, p->dEps);

    double v[66] = {};
    v[0] = p->dPreClose;
    SimSoFar sofar;
    DaySoFar(nFullCode, nTime, sofar);
    if (m >= 0) {
        // The last price is the last trade's: within the running minute the
        // trades are still on their way to the minute's close, which the
        // minute's last trade deals.
        const double last = sofar.dLastPrice > 0 ? sofar.dLastPrice : p->day.prices[m];
        double high = last, low = last, hands = 0, yuan = 0;
        for (int i = 0; i <= m; ++i) {
            if (i < m) {
                high = std::max(high, p->day.prices[i]);
                low = std::min(low, p->day.prices[i]);
            }
            hands += sofar.hands[static_cast<size_t>(i)];
            yuan += sofar.yuan[static_cast<size_t>(i)];
        }
        v[1] = p->day.prices[0];
        v[2] = last;
        v[3] = high;
        v[4] = low;
        // The day's volume and amount in the units the client reads them.
        v[5] = std::round(hands * 100 / p->dSharesPerUnit);
        v[6] = yuan / p->dYuanPerUnit;
        v[19] = sofar.dLastShares / p->dSharesPerUnit;
        v[28] = std::round(sofar.dOuterShares / p->dSharesPerUnit);
        v[21] = v[5] - v[28];  // the inner volume: the rest of the day's volume
        // Five levels each side, one tick apart.
        const int bidPrice[] = {7, 11, 15, 32, 34}, bidVol[] = {8, 12, 16, 33, 35};
        const int askPrice[] = {9, 13, 17, 36, 38}, askVol[] = {10, 14, 18, 37, 39};
        for (int k = 0; k < 5; ++k) {
            v[bidPrice[k]] = last - 0.01 * (k + 1);
            v[askPrice[k]] = last + 0.01 * (k + 1);
        }
        // The book counts in the day's volume unit: shares for a stock,
        // hands for an index-like record (a bond).
        double bid[5], ask[5];
        LevelVolumes(nFullCode, m_nDate, m, bid, ask);
        for (int k = 0; k < 5; ++k) {
            v[bidVol[k]] = bid[k] / p->dSharesPerUnit;
            v[askVol[k]] = ask[k] / p->dSharesPerUnit;
        }
        if (v[5] > 0) {
            // The five-minute move: against the last trade five minutes ago
            // (the previous close when there was none yet).
            const int nSeconds = nTime / 10000 * 3600 + nTime / 100 % 100 * 60 + nTime % 100 - 300;
            SimSoFar before;
            if (nSeconds >= 0)
                DaySoFar(nFullCode, nSeconds / 3600 * 10000 + nSeconds / 60 % 60 * 100 + nSeconds % 60, before);
            const double dBefore = before.dLastPrice > 0 ? before.dLastPrice : p->dPreClose;
            v[30] = last - dBefore;
            v[31] = dBefore > 0 ? (last - dBefore) / dBefore * 100 : 0;
            if (!p->bIndex) v[23] = VolumeRatio(nFullCode, hands * 100, m);
        }
        // The running minute's trades so far, the same the trade lists deal,
        // in the record's volume unit: they add up to the minute's volume.
        const std::vector<SimTrade>& trades = sofar.minuteTrades;
        if (!trades.empty()) out[OFF_DIRECTION] = trades.back().nSide == 2 ? 1 : 0xFF;
        PutTradeGroups(out, trades, p->dSharesPerUnit);
    }
    // The five-day average volume in hands (the volume ratio divides by
    // it), known before the open.
    if (!p->bIndex) v[20] = AverageVolume(nFullCode) / 100;
    for (int i = 0; i < 66; ++i) PutFloat(out, OFF_VALUES + 4 * static_cast<size_t>(i), v[i]);
    return true;
}

void SimGoodsFromRecord(const std::vector<unsigned char>& record, int nTime, CGoods& g)
{
    if (record.size() < OFF_VALUES + 4 * GOODS_VALUE_COUNT) return;
    for (int f = 0; f < GOODS_VALUE_COUNT; ++f) std::memcpy(&g.m_fValues[f], record.data() + OFF_VALUES + 4 * f, 4);
    g.m_nQuoteTime = nTime;
    g.CalcDerivedValues();
    // The server's own figures, which the client's derivation leaves out or
    // counts by another minute: as the record has them.
    for (int f : {FIELD_VOLUME_RATIO, FIELD_SPEED, FIELD_SPEED_PERCENT})
        std::memcpy(&g.m_fValues[f], record.data() + OFF_VALUES + 4 * f, 4);
}
