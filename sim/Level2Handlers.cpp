// The Level-2 panes' requests, standing on the connection and pushed as the
// simulated day moves on: 11013 trade detail (11014), 30015 big trades
// (30016), 11025 price-volume levels (11026), 30016 order sizes (answered as
// 30016 too), and the ranking panel's 30001, 30002, 30004, 30005 and 30012.
// Everything comes from today's minutes of the chart market: a minute's trades add up to the volume the
// minute replies carry for it, the price levels are those trades summed by
// price, and the big trades are the largest of them.
#include <algorithm>
#include <functional>
#include <string>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "ChartMarket.h"
#include "Handlers.h"
#include "Level2Book.h"
#include "TradeModel.h"
#include "data/GoodsFields.h"
#include "data/TradingTime.h"
#include "net/MessageBodies.h"

struct Level2Request
{
    WORD wType = 0;
    int nFullCode = 0;
    int nWanted = 0;        // 11013: the latest trades asked for
    size_t nSent = 0;       // the day's trades or big trades sent so far
    int nLastMinute = -2;   // the minute of the last answer or push
    int nLastTrade = 0;     // the time of the day's last trade at the last answer or push
    bool bFaultDone = false;
};

namespace {

constexpr WORD MSG_TRADE_DETAIL_REPLY = 11014;
constexpr WORD MSG_BIG_TRADES_REPLY = 30016;
constexpr WORD MSG_PRICE_LEVELS_REPLY = 11026;
constexpr WORD MSG_ORDER_SIZE_REPLY = 30017;
constexpr int kRowsPerMessage = 300;
// The trade detail's total and start are 16-bit on the wire: its list holds
// the day's newest 32767 trades, and past that many each new trade moves the
// list on by one (a push starts inside what was sent: the client lets go of
// as many of its first rows). Every other figure counts them all.
constexpr int kMaxDetailTrades = 32767;

struct L2Trade
{
    int nTime = 0;     // HHMMSS
    int nPrice = 0;    // * 1000
    int nVolume = 0;   // shares
    int nDir = 0;      // 1 buy, -1 sell
};

struct L2Level
{
    int nPrice = 0;
    long long nVolume = 0;
    long long nBuy = 0;
};

int NowMinute(CSimServer& server)
{
    return SimNowMinute(server);
}

// Today's trades of minutes 0 .. nLast up to the clock (the whole of each
// minute with bWholeDay), from the simulator's one trade stream.
// nUntil: the trades up to that time of day (HHMMSS), -1 up to the clock.
std::vector<L2Trade> TradesOf(CSimServer& server, int nFullCode, int nLast, int& nPreClose, bool bWholeDay = false,
                              int nUntilTime = -1)
{
    const int nUntil = bWholeDay ? 235959 : nUntilTime >= 0 ? nUntilTime : server.Clock().Now();
    std::vector<L2Trade> out;
    SimDay day;
    if (!SharedChartMarket(server).Day(nFullCode, 0, day)) return out;
    nPreClose = SimTradePrice(day.dPreClose, day.bIndex);
    // The one trade stream of the day, which the quote line and the minutes
    // count too: shares, or hands for an index and the bond-like kinds.
    double dSharesPerUnit = 1, dYuanPerUnit = 10;
    server.Model().UnitsOf(nFullCode, dSharesPerUnit, dYuanPerUnit);
    std::vector<SimTrade> minute;
    for (int m = 0; m <= nLast && m < static_cast<int>(day.prices.size()); ++m) {
        minute.clear();
        SimTradesOfMinute(server.Options().seed, nFullCode, day, m, minute);
        for (const SimTrade& t : minute) {
            if (t.nTime > nUntil) break;
            out.push_back({t.nTime, t.nPrice, SimWireVolume(t, dSharesPerUnit), t.nSide == 2 ? 1 : -1});
        }
    }
    return out;
}

// What today's trades of minutes 0 .. nLast up to nUntil (HHMMSS) add up to:
// their number, volume (shares, or hands as TradesOf counts them) and amount
// (yuan), summed trade by trade in the order TradesOf gives them.
struct TradeTotals
{
    int nTrades = 0;
    double dVolume = 0, dAmount = 0;
    void Add(const SimTrade& t, double dSharesPerUnit)
    {
        const int nVolume = SimWireVolume(t, dSharesPerUnit);
        ++nTrades;
        dVolume += nVolume;
        dAmount += static_cast<double>(nVolume) * t.nPrice / 1000;
    }
};

TradeTotals TradeTotalsUpTo(CSimServer& server, int nFullCode, int nLast, int nUntil)
{
    // Each stock's totals before each minute and each minute's latest trade,
    // made once (today's trades never change): a total is then the whole
    // minutes' sum and the trades of the minutes not yet whole at nUntil,
    // added on in the same order, so it is the very sum of every trade.
    struct Day
    {
        SimDay day;
        double dSharesPerUnit = 1;
        std::vector<TradeTotals> before;  // minutes + 1
        std::vector<int> latest;          // minutes
    };
    static CSimPerStock<Day> days;
    const unsigned nSeed = server.Options().seed;
    std::vector<SimTrade> minute;
    const std::shared_ptr<const Day> d = days.Get(nFullCode, [&]() -> std::shared_ptr<Day> {
        auto made = std::make_shared<Day>();
        if (!SharedChartMarket(server).Day(nFullCode, 0, made->day)) return nullptr;
        double dYuanPerUnit = 10;
        server.Model().UnitsOf(nFullCode, made->dSharesPerUnit, dYuanPerUnit);
        const size_t n = made->day.prices.size();
        made->before.assign(n + 1, TradeTotals());
        made->latest.assign(n, 0);
        TradeTotals sum;
        for (size_t m = 0; m < n; ++m) {
            made->before[m] = sum;
            minute.clear();
            SimTradesOfMinute(nSeed, nFullCode, made->day, static_cast<int>(m), minute);
            for (const SimTrade& t : minute) {
                sum.Add(t, made->dSharesPerUnit);
                made->latest[m] = std::max(made->latest[m], t.nTime);
            }
        }
        made->before[n] = sum;
        return made;
    });
    if (!d) return {};
    const int nEnd = std::min(nLast + 1, static_cast<int>(d->latest.size()));
    if (nEnd <= 0) return {};
    int nWhole = 0;
    while (nWhole < nEnd && d->latest[static_cast<size_t>(nWhole)] <= nUntil) ++nWhole;
    TradeTotals sum = d->before[static_cast<size_t>(nWhole)];
    for (int m = nWhole; m < nEnd; ++m) {
        minute.clear();
        SimTradesOfMinute(nSeed, nFullCode, d->day, m, minute);
        for (const SimTrade& t : minute) {
            if (t.nTime > nUntil) break;
            sum.Add(t, d->dSharesPerUnit);
        }
    }
    return sum;
}

// The time of the day's last trade up to the clock in minutes 0 .. nLast (0
// before the first): every trade counts, however many the day has.
int LastTradeTime(CSimServer& server, int nFullCode, int nLast)
{
    SimDay day;
    if (nLast < 0 || !SharedChartMarket(server).Day(nFullCode, 0, day)) return 0;
    const int nNow = server.Clock().Now();
    std::vector<SimTrade> minute;
    for (int m = std::min(nLast, static_cast<int>(day.prices.size()) - 1); m >= 0; --m) {
        minute.clear();
        SimTradesOfMinute(server.Options().seed, nFullCode, day, m, minute);
        for (auto it = minute.rbegin(); it != minute.rend(); ++it)
            if (it->nTime <= nNow) return it->nTime;
    }
    return 0;
}

// The trades of five times the day's average trade or more.
std::vector<L2Trade> BigTradesOf(CSimServer& server, int nFullCode, int nLast)
{
    int nPreClose = 0;
    const std::vector<L2Trade> day = TradesOf(server, nFullCode, 240, nPreClose, true);
    long long nTotal = 0;
    for (const L2Trade& t : day) nTotal += t.nVolume;
    const long long nLimit = day.empty() ? 0 : std::max<long long>(100, 5 * nTotal / static_cast<long long>(day.size()));
    std::vector<L2Trade> out;
    const std::vector<L2Trade> now = TradesOf(server, nFullCode, nLast, nPreClose);
    for (const L2Trade& t : now)
        if (t.nVolume >= nLimit) out.push_back(t);
    return out;
}

std::vector<L2Level> LevelsOf(const std::vector<L2Trade>& trades)
{
    std::map<int, L2Level, std::greater<int>> byPrice;
    for (const L2Trade& t : trades) {
        L2Level& l = byPrice[t.nPrice];
        l.nPrice = t.nPrice;
        l.nVolume += t.nVolume;
        if (t.nDir > 0) l.nBuy += t.nVolume;
    }
    std::vector<L2Level> out;
    for (const auto& [p, l] : byPrice) out.push_back(l);
    return out;
}

void PutLong(std::vector<BYTE>& out, long long v) { AppendNetLong(out, static_cast<DWORD>(static_cast<int32_t>(v))); }
void PutShort(std::vector<BYTE>& out, int v) { AppendNetWord(out, static_cast<WORD>(static_cast<int16_t>(v))); }

// The head the trade and level replies share.
std::vector<BYTE> Head(int nFullCode, int nPreClose, BYTE byPush, int nTotal, int nFrom, int nCount)
{
    std::vector<BYTE> out;
    PutLong(out, nFullCode);
    PutLong(out, nPreClose);
    out.push_back(byPush);
    PutShort(out, nTotal);
    PutShort(out, nFrom);
    PutShort(out, nCount);
    return out;
}

// The count field of a reply, or a count far beyond the rows sent when the
// count fault is on (once per request).
int CountField(CSimServer& server, Level2Request& req, int n)
{
    if (server.Options().l2Fault != "count" || req.bFaultDone) return n;
    req.bFaultDone = true;
    return 30000;
}

void SendTrades(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2Request& req, BYTE byPush, int nNow)
{
    int nPreClose = 0;
    std::vector<L2Trade> trades = TradesOf(server, req.nFullCode, nNow, nPreClose);
    const size_t nDay = trades.size();
    if (byPush && nDay <= req.nSent) return;
    if (nDay > static_cast<size_t>(kMaxDetailTrades))
        trades.erase(trades.begin(), trades.begin() + static_cast<std::ptrdiff_t>(nDay - kMaxDetailTrades));
    const int nTotal = static_cast<int>(trades.size());
    // A push brings the trades made since the last message, at the list's end.
    const size_t nNew = nDay - std::min(req.nSent, nDay);
    int nFrom = byPush ? (nNew >= trades.size() ? 0 : nTotal - static_cast<int>(nNew))
                       : std::max(0, nTotal - std::max(req.nWanted, 0));
    do {
        const int nEnd = std::min(nFrom + kRowsPerMessage, nTotal);
        std::vector<BYTE> out =
            Head(req.nFullCode, nPreClose, byPush, nTotal, nFrom, CountField(server, req, nEnd - nFrom));
        for (int i = nFrom; i < nEnd; ++i) {
            const L2Trade& t = trades[static_cast<size_t>(i)];
            PutLong(out, t.nTime);
            PutLong(out, t.nPrice);
            PutLong(out, t.nPrice - 10);
            PutLong(out, t.nPrice + 10);
            PutLong(out, t.nVolume);
            out.push_back(static_cast<BYTE>(static_cast<signed char>(t.nDir)));
        }
        server.Send(conn, dwSerial, MSG_TRADE_DETAIL_REPLY, byPush, out);
        nFrom = nEnd;
    } while (nFrom < nTotal);
    req.nSent = nDay;
}

void SendLevels(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2Request& req, BYTE byPush, int nNow)
{
    int nPreClose = 0;
    const std::vector<L2Level> levels = LevelsOf(TradesOf(server, req.nFullCode, nNow, nPreClose));
    const int nTotal = static_cast<int>(levels.size());
    int nFrom = 0;
    do {
        const int nEnd = std::min(nFrom + 2 * kRowsPerMessage, nTotal);
        std::vector<BYTE> out =
            Head(req.nFullCode, nPreClose, byPush, nTotal, nFrom, CountField(server, req, nEnd - nFrom));
        for (int i = nFrom; i < nEnd; ++i) {
            const L2Level& l = levels[static_cast<size_t>(i)];
            PutLong(out, l.nPrice);
            PutLong(out, l.nVolume);
            PutLong(out, l.nBuy);
        }
        server.Send(conn, dwSerial, MSG_PRICE_LEVELS_REPLY, byPush, out);
        nFrom = nEnd;
    } while (nFrom < nTotal);
}

// The answer holds the newest big trades that fit one message; a push repeats
// the last one sent and adds the new ones.
void SendBigTrades(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2Request& req, BYTE byPush, int nNow)
{
    const std::vector<L2Trade> big = BigTradesOf(server, req.nFullCode, nNow);
    const size_t n = big.size();
    size_t nFrom = byPush ? (req.nSent > 0 ? req.nSent - 1 : 0) : (n > kRowsPerMessage ? n - kRowsPerMessage : 0);
    if (byPush && n <= req.nSent) return;
    nFrom = std::min(nFrom, n);
    if (n - nFrom > kRowsPerMessage) nFrom = n - kRowsPerMessage;
    std::vector<BYTE> out;
    PutLong(out, req.nFullCode);
    PutLong(out, 0);
    PutShort(out, CountField(server, req, static_cast<int>(n - nFrom)));
    for (size_t i = nFrom; i < n; ++i) {
        PutLong(out, 1);
        PutLong(out, 0);
        PutLong(out, big[i].nTime);
        PutLong(out, big[i].nPrice);
        PutLong(out, big[i].nDir > 0 ? 2 : 1);
        PutLong(out, big[i].nVolume);
    }
    server.Send(conn, dwSerial, MSG_BIG_TRADES_REPLY, byPush, out);
    req.nSent = n;
}

// The day's filled orders by side and size: B2/S2 retail (under 1000
// shares), B3/S3 medium (under 10000), B5/S5 large (under 50000), B4/S4 and
// B1/S1 institutional (under 100000, and above).
void SendOrderSizes(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2Request& req, int nNow)
{
    int nPreClose = 0;
    long long buy[5] = {}, sell[5] = {};
    for (const L2Trade& t : TradesOf(server, req.nFullCode, nNow, nPreClose)) {
        const int k = t.nVolume < 1000 ? 1 : t.nVolume < 10000 ? 2 : t.nVolume < 50000 ? 4 : t.nVolume < 100000 ? 3 : 0;
        (t.nDir > 0 ? buy : sell)[k] += t.nVolume;
    }
    std::vector<BYTE> out;
    PutLong(out, req.nFullCode);
    for (long long v : buy) PutLong(out, v);
    for (long long v : sell) PutLong(out, v);
    if (server.Options().l2Fault == "length" && !req.bFaultDone) {
        req.bFaultDone = true;
        out.resize(20);  // a reply shorter than its layout
    }
    server.Send(conn, dwSerial, MSG_ORDER_SIZE_REPLY, 0, out);
}

// -- the ranking panel: 30001, 30002, 30004, 30005 as "|" texts and 30012
// the order queues, each after a 10-byte head whose first field is the
// body's length.

struct RankStock
{
    int nFullCode = 0;
    double dTurnover = 0;  // yuan
    double dVolume = 0;    // shares
    double dPrice = 0;     // the last price
    unsigned long long h = 0;
};

// The Shanghai and Shenzhen shares the rankings are made of, with today's
// figures up to the minute.
std::vector<RankStock> RankStocks(CSimServer& server, int nNow)
{
    std::vector<RankStock> out;
    for (const SimStock& s : server.Universe().Stocks()) {
        if (s.bIndex || out.size() >= 300) continue;
        const int nSix = s.nFullCode % 1000000;
        if (!(nSix >= 600000 && nSix < 604000) && !(s.nFullCode >= 1000001 && s.nFullCode < 1003000)) continue;
        SimDay day;
        if (!SharedChartMarket(server).TodaySoFar(s.nFullCode, server.Clock().Now(), day)) continue;
        RankStock r;
        r.nFullCode = s.nFullCode;
        r.h = SimHash(server.Options().seed, static_cast<unsigned long long>(s.nFullCode), 4242);
        r.dPrice = day.dPreClose;
        for (int m = 0; m <= nNow && m < static_cast<int>(day.prices.size()); ++m) {
            r.dVolume += day.volumes[static_cast<size_t>(m)] * 100;
            r.dTurnover += SimMinuteYuan(day, m);
            r.dPrice = day.prices[static_cast<size_t>(m)];
        }
        out.push_back(r);
    }
    return out;
}

std::string Num(double d)
{
    return std::to_string(std::llround(d));
}

std::vector<BYTE> RankBody(CSimServer& server, Level2Request& req, const std::string& strText)
{
    std::vector<BYTE> out;
    int nLength = static_cast<int>(strText.size()) + 10;
    if (!req.bFaultDone && server.Options().l2Fault == "zero") nLength = 0, req.bFaultDone = true;
    else if (!req.bFaultDone && server.Options().l2Fault == "length") nLength += 500, req.bFaultDone = true;
    PutLong(out, nLength);
    PutLong(out, 0);
    PutShort(out, 0);
    out.insert(out.end(), strText.begin(), strText.end());
    return out;
}

std::string IndustryText(CSimServer& server, Level2Request& req, const std::vector<RankStock>& stocks)
{
    static const char* const kCodes[22] = {"A", "B", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8",
                                           "C9", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"};
    std::vector<std::vector<const RankStock*>> members(22);
    for (const RankStock& s : stocks) members[s.h % 22].push_back(&s);
    struct Industry
    {
        int k;
        double d;
    };
    std::vector<Industry> ranked;
    for (int k = 0; k < 22; ++k) {
        if (members[static_cast<size_t>(k)].size() < 5) continue;
        double d = 0;
        for (const RankStock* s : members[static_cast<size_t>(k)]) d += s->dTurnover;
        ranked.push_back({k, d});
        auto& m = members[static_cast<size_t>(k)];
        std::sort(m.begin(), m.end(), [](const RankStock* a, const RankStock* b) { return a->dTurnover > b->dTurnover; });
    }
    std::sort(ranked.begin(), ranked.end(), [](const Industry& a, const Industry& b) { return a.d > b.d; });
    const bool bOversize = server.Options().l2Fault == "count";
    std::string s = "L2|" + std::to_string(bOversize ? 30 : ranked.size()) + "|";
    for (size_t i = 0; i < ranked.size(); ++i) {
        s += std::to_string(i + 1) + "|" + kCodes[ranked[i].k] + "|" + Num(ranked[i].d) + "|5|";
        for (int j = 0; j < 5; ++j) {
            const RankStock* p = members[static_cast<size_t>(ranked[i].k)][static_cast<size_t>(j)];
            s += std::to_string(p->nFullCode) + "|" + Num(p->dTurnover) + "|";
        }
    }
    (void)req;
    return s;
}

// The ten stocks with the largest value of a figure, largest first.
std::vector<const RankStock*> Top(const std::vector<RankStock>& stocks, const std::function<double(const RankStock&)>& f,
                                  size_t n = 10)
{
    std::vector<const RankStock*> v;
    for (const RankStock& s : stocks) v.push_back(&s);
    std::sort(v.begin(), v.end(), [&](const RankStock* a, const RankStock* b) { return f(*a) > f(*b); });
    if (v.size() > n) v.resize(n);
    return v;
}

// Order volumes, cancellations: shares of the day's volume picked by hash.
double Share(const RankStock& s, int nSalt, int nPercent)
{
    return std::floor(s.dVolume * static_cast<double>((s.h >> nSalt) % static_cast<unsigned>(nPercent) + 1) / 100);
}

// Every trade fills an order of each side, so a side's orders of the day
// come to the day's volume and more (the part still open).
double OrderVolume(const RankStock& r, int nSalt)
{
    return std::floor(r.dVolume * static_cast<double>(100 + (r.h >> nSalt) % 60) / 100);
}

std::string OrderText(const std::vector<RankStock>& stocks)
{
    std::string s;
    for (int side = 0; side < 2; ++side) {
        const int nSalt = side == 0 ? 3 : 9;
        s += side == 0 ? "L2|1|0|0|10|" : "^|2|0|0|10|";
        for (const RankStock* p : Top(stocks, [&](const RankStock& r) { return OrderVolume(r, nSalt); }))
            s += std::to_string(p->nFullCode) + "|" + Num(OrderVolume(*p, nSalt)) + "|" + Num(p->dVolume) + "|" +
                 Num(p->dTurnover) + "|";
    }
    return s;
}

std::string CancelText(CSimServer& server, const std::vector<RankStock>& stocks, bool bCurrent, int nNow)
{
    // A current cancellation's order was placed during the session so far.
    const auto orderTime = [&](const RankStock& r) {
        const int nLast = std::clamp(nNow, 0, 240);
        const int m = static_cast<int>(r.h % static_cast<unsigned>(nLast + 1));
        return SimMinuteHhmm(m) * 100 + (m < nLast ? static_cast<int>(r.h / 241 % static_cast<unsigned>(SimMinuteSeconds(m))) : 0);
    };
    const bool bOversize = server.Options().l2Fault == "count";
    std::string s = "L2|1|" + std::string(bOversize ? "14" : "10") + "|";
    for (int side = 0; side < 2; ++side) {
        if (side == 1) s += "^|2|10|";
        const int nSalt = bCurrent ? 17 + side * 4 : 25 + side * 4;
        for (const RankStock* p : Top(stocks, [&](const RankStock& r) { return Share(r, nSalt, 20); }, bOversize && side == 0 ? 14 : 10)) {
            s += std::to_string(p->nFullCode) + "|";
            if (bCurrent) {
                char szTime[16];  // room for any int, though a time has six digits
                std::snprintf(szTime, sizeof szTime, "%06d", orderTime(*p));  // HHMMSS, as the board shows it
                s += std::string(szTime) + "|";
            }
            s += Num(Share(*p, nSalt, 20)) + "|";
            if (bCurrent) s += std::to_string(p->dPrice).substr(0, 5) + "|";
        }
    }
    return s;
}

// The best five levels of each side of the book; the orders of a level add
// up to its volume. The book moves with every trade (its prices follow the
// last one), so the queue carries the time of the last trade it stands on.
std::string QueueBytes(CSimServer& server, int nFullCode, int nNow)
{
    SimBook book;
    std::vector<BYTE> out;
    // No book before the open, as the quote's levels have none.
    if (nNow < 0 || !SimBookAt(server, nFullCode, nNow, book)) return std::string();
    const int m = std::min(nNow, 240);
    const bool bOversize = server.Options().l2Fault == "count";
    const int nLastTrade = LastTradeTime(server, nFullCode, m);
    const int nTime = nLastTrade > 0 ? nLastTrade : SimMinuteHhmm(m) * 100;
    for (int side = 0; side < 2; ++side) {  // buy first, then sell
        PutLong(out, 1);
        PutLong(out, nTime);
        PutLong(out, 0);
        PutLong(out, nFullCode);
        PutLong(out, 5);
        for (int k = 0; k < 5; ++k) {
            const std::vector<int>& orders = side == 0 ? book.bidOrders[k] : book.askOrders[k];
            const int nOrders = bOversize && k == 0 ? 250 : static_cast<int>(orders.size());
            PutLong(out, side == 0 ? book.bidPrice[k] : book.askPrice[k]);
            PutLong(out, 0);
            PutLong(out, nOrders);
            for (int i = 0; i < nOrders; ++i) PutLong(out, i < static_cast<int>(orders.size()) ? orders[static_cast<size_t>(i)] : 100);
        }
    }
    return std::string(out.begin(), out.end());
}

// -- order-book statistics (30017 trades, 30018 orders), 644 bytes each

// The size bucket of a volume in lots: nine per decade (1-9, 10-90, ...),
// the last for 10000 lots and more.
int SizeBucket(long long nLots)
{
    if (nLots < 1) return 0;
    int nDecade = 0;
    long long n = nLots;
    while (n >= 10 && nDecade < 4) n /= 10, ++nDecade;
    return nDecade >= 4 ? 36 : std::min(36, nDecade * 9 + static_cast<int>(n) - 1);
}

// The size classes of the table, by their lower bound in lots.
constexpr int kClassKeys[15] = {20, 40, 60, 80, 100, 200, 400, 600, 800, 1000, 2000, 4000, 6000, 8000, 10000};

int ClassOf(long long nLots)
{
    int k = 0;
    while (k + 1 < 15 && nLots >= kClassKeys[k + 1]) ++k;
    return k;
}

std::vector<BYTE> StatsBody(CSimServer& server, int nFullCode, int nNow, bool bOrders)
{
    int nPreClose = 0;
    const std::vector<L2Trade> trades = TradesOf(server, nFullCode, nNow, nPreClose);
    // Orders: the trades of one minute on one side come from one order.
    struct Item { long long nLots; int nDir; };
    std::vector<Item> items;
    for (size_t i = 0; i < trades.size(); ++i) {
        const L2Trade& t = trades[i];
        if (bOrders && !items.empty() && i > 0 && trades[i - 1].nTime / 100 == t.nTime / 100 && trades[i - 1].nDir == t.nDir)
            items.back().nLots += t.nVolume / 100;
        else
            items.push_back({t.nVolume / 100, t.nDir});
    }
    long long dist[3][37] = {};
    long long classVolume[15] = {};
    long long nSum = 0, nMaxSingle = 0;
    for (const Item& it : items) {
        const int b = SizeBucket(it.nLots);
        ++dist[0][b];
        ++dist[it.nDir > 0 ? 1 : 2][b];
        classVolume[ClassOf(it.nLots)] += it.nLots;
        nSum += it.nLots;
        nMaxSingle = std::max(nMaxSingle, it.nLots);
    }
    int nMaxClass = 0;
    for (int k = 1; k < 15; ++k)
        if (classVolume[k] > classVolume[nMaxClass]) nMaxClass = k;
    std::vector<BYTE> out;
    PutLong(out, static_cast<long long>(items.size()));
    PutLong(out, nMaxClass == 0 ? 0 : kClassKeys[nMaxClass]);
    PutLong(out, classVolume[nMaxClass]);
    PutLong(out, nMaxSingle);
    PutLong(out, items.empty() ? 0 : nSum * 100 / static_cast<long long>(items.size()));
    for (const auto& d : dist)
        for (long long v : d) PutLong(out, v);
    for (int k = 0; k < 15; ++k) {
        PutLong(out, kClassKeys[k]);
        PutLong(out, classVolume[k]);
        PutLong(out, nSum > 0 ? classVolume[k] * 10000 / nSum : 0);
    }
    return out;
}

void SendStats(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2Request& req, BYTE byPush, int nNow)
{
    std::vector<BYTE> out = StatsBody(server, req.nFullCode, nNow, req.wType == 30018);
    if (!req.bFaultDone && (server.Options().l2Fault == "length" || server.Options().l2Fault == "zero")) {
        req.bFaultDone = true;
        out.resize(server.Options().l2Fault == "zero" ? 0 : 100);  // shorter than the statistics
    }
    server.Send(conn, dwSerial, static_cast<WORD>(req.wType + 1), byPush, out);
}

void SendRanking(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2Request& req, BYTE byPush, int nNow)
{
    std::string strText;
    if (req.wType == 30012) {
        strText = QueueBytes(server, req.nFullCode, nNow);
    } else {
        const std::vector<RankStock> stocks = RankStocks(server, nNow);
        switch (req.wType) {
        case 30001: strText = IndustryText(server, req, stocks); break;
        case 30002: strText = OrderText(stocks); break;
        case 30004: strText = CancelText(server, stocks, false, nNow); break;
        default: strText = CancelText(server, stocks, true, nNow); break;
        }
    }
    server.Send(conn, dwSerial, static_cast<WORD>(req.wType + 1), byPush, RankBody(server, req, strText));
}

// The panes drawn from the day's trades, which move on with every trade
// rather than every minute; so does the order queue, whose book the quote's
// ten levels show.
bool IsTradeBased(WORD wType)
{
    return wType == 11013 || wType == 11025 || wType == 30012 || wType == 30015 || wType == 30016 ||
           wType == 30017 || wType == 30018;
}

void Answer(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2Request& req, BYTE byPush)
{
    const int nNow = NowMinute(server);
    req.nLastMinute = nNow;
    if (IsTradeBased(req.wType)) req.nLastTrade = LastTradeTime(server, req.nFullCode, nNow);
    switch (req.wType) {
    case 11013: SendTrades(server, conn, dwSerial, req, byPush, nNow); break;
    case 11025: SendLevels(server, conn, dwSerial, req, byPush, nNow); break;
    case 30015: SendBigTrades(server, conn, dwSerial, req, byPush, nNow); break;
    case 30016: SendOrderSizes(server, conn, dwSerial, req, nNow); break;
    case 30001:
    case 30002:
    case 30004:
    case 30005:
    case 30012: SendRanking(server, conn, dwSerial, req, byPush, nNow); break;
    case 30017:
    case 30018: SendStats(server, conn, dwSerial, req, byPush, nNow); break;
    default: break;
    }
}

}  // namespace

const std::vector<WORD>& Level2RequestTypes()
{
    static const std::vector<WORD> types = {11013, 11025, 30015, 30016, 30001, 30002, 30004, 30005, 30012, 30017, 30018};
    return types;
}

void HandleLevel2(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    auto req = std::make_shared<Level2Request>();
    req->wType = request.wType;
    DWORD dwCode = 0;
    switch (request.wType) {
    case 11013:
        if (body.size() < 6 || !ReadNetLong(body, 0, dwCode)) return;
        req->nWanted = static_cast<int16_t>(body[4] << 8 | body[5]);
        break;
    case 11025:
    case 30016:
    case 30012:
    case 30017:
    case 30018:
        if (!ReadNetLong(body, 0, dwCode)) return;
        break;
    case 30001:
    case 30002:
    case 30004:
    case 30005: dwCode = 1; break;  // market-wide
    case 30015:
        if (!ReadNetLong(body, 2, dwCode)) return;
        break;
    default: return;
    }
    req->nFullCode = static_cast<int>(dwCode);
    if (!server.Universe().Find(req->nFullCode)) return;
    conn.level2[request.dwSerial] = req;
    Answer(server, conn, request.dwSerial, *req, 0);
}

void PushLevel2(CSimServer& server, SimConnection& conn)
{
    const int nNow = NowMinute(server);
    for (auto& [dwSerial, p] : conn.level2) {
        if (nNow < 0) continue;
        if (nNow != p->nLastMinute ||
            (IsTradeBased(p->wType) && LastTradeTime(server, p->nFullCode, nNow) != p->nLastTrade))
            Answer(server, conn, dwSerial, *p, 1);
    }
}

bool SimBookAt(CSimServer& server, int nFullCode, int nMinute, SimBook& book, int nOrderLevels)
{
    SimDay day;
    // Today so far: the running minute's price is its last trade's.
    if (!SharedChartMarket(server).TodaySoFar(nFullCode, server.Clock().Now(), day) || day.prices.empty()) return false;
    const int m = std::clamp(nMinute, 0, static_cast<int>(day.prices.size()) - 1);
    book.nLast = SimTradePrice(day.prices[static_cast<size_t>(m)], day.bIndex);
    double bid5[5], ask5[5];
    server.Model().LevelVolumes(nFullCode, day.nDate, m, bid5, ask5);
    // The deeper levels and the orders change from day to day as well.
    const unsigned long long nDay = SimHash(server.Options().seed, static_cast<unsigned long long>(day.nDate), 8000);
    for (int k = 0; k < 10; ++k) {
        book.bidPrice[k] = book.nLast - 10 * (k + 1);
        book.askPrice[k] = book.nLast + 10 * (k + 1);
        // The best five are the quote model's; the deeper five hash alike.
        const auto deep = [&](int nSide) {
            return 100 * std::floor(10 + 500 * SimUnit(SimHash(nDay, nFullCode, 8000 + nSide * 1000 + m * 10 + k)));
        };
        book.bidVolume[k] = static_cast<long long>(k < 5 ? bid5[k] : deep(0));
        book.askVolume[k] = static_cast<long long>(k < 5 ? ask5[k] : deep(1));
        for (int side = 0; side < 2 && k < nOrderLevels; ++side) {
            const long long nVolume = side == 0 ? book.bidVolume[k] : book.askVolume[k];
            std::vector<int>& orders = side == 0 ? book.bidOrders[k] : book.askOrders[k];
            const unsigned long long h = SimHash(nDay ^ static_cast<unsigned long long>(nFullCode), m * 10 + k, side);
            // Orders of uneven sizes in whole lots, at least one lot each (no
            // more orders than lots); the last takes what is left, so they
            // add up to the level.
            const long long nLots = std::max<long long>(nVolume / 100, 1);
            const int n = static_cast<int>(std::min<long long>(1 + static_cast<long long>(h % 60), nLots));
            std::vector<int> weights(static_cast<size_t>(n));
            long long nWeights = 0;
            for (int i = 0; i < n; ++i) nWeights += weights[static_cast<size_t>(i)] = 1 + static_cast<int>(SimHash(h, i, 30012) % 9);
            orders.assign(static_cast<size_t>(n), 0);
            long long nLeft = nLots;
            for (int i = 0; i + 1 < n; ++i) {
                const long long nKeep = n - 1 - i;  // a lot for each order still to come
                const long long v = std::clamp(nLots * weights[static_cast<size_t>(i)] / nWeights, 1LL, nLeft - nKeep);
                orders[static_cast<size_t>(i)] = static_cast<int>(v * 100);
                nLeft -= v;
            }
            orders.back() = static_cast<int>(nLeft * 100);
        }
    }
    return true;
}

namespace {

// The record's quote values as the quote line sends them (whole units of
// each field's wire scale), so a replayed figure reads as the live one did.
void QuantizeQuoteFields(std::vector<unsigned char>& record)
{
    if (record.size() < 20 + 4 * 66) return;
    for (int nField = 0; nField < 66; ++nField) {
        float f = 0;
        std::memcpy(&f, record.data() + 20 + 4 * nField, 4);
        const double dUnit = ScaleFieldValue(static_cast<short>(nField), 1000);
        const double dScale = dUnit != 0 ? 1000.0 / dUnit : 1;
        const double v = std::clamp(static_cast<double>(f) * dScale, -2147483648.0, 2147483647.0);
        f = ScaleFieldValue(static_cast<short>(nField), static_cast<int>(std::llround(v)));
        std::memcpy(record.data() + 20 + 4 * nField, &f, 4);
    }
}

// The book's levels and the figures beside them, as worked.
void FillBookFields(CSimServer& server, int nFullCode, std::vector<unsigned char>& record, int nTime)
{
    const int nNow = nTime < 0 ? SimNowMinute(server) : SimMinuteAt(nTime);
    SimBook book;
    if (nNow < 0 || record.size() < 20 + 4 * 66 || !SimBookAt(server, nFullCode, nNow, book, 0)) return;
    auto put = [&](int nField, double v) {
        const float f = static_cast<float>(v);
        std::memcpy(record.data() + 20 + 4 * nField, &f, 4);
    };
    auto get = [&](int nField) {
        float f = 0;
        std::memcpy(&f, record.data() + 20 + 4 * nField, 4);
        return static_cast<double>(f);
    };
    static const int kBid[10] = {7, 11, 15, 32, 34, 40, 44, 48, 52, 56};
    static const int kAsk[10] = {9, 13, 17, 36, 38, 42, 46, 50, 54, 58};
    // The book counts shares; the record counts in its volume unit, as the
    // day's volume does (a bond: hands).
    double dSharesPerUnit = 1, dYuanPerUnit = 10;
    server.Model().UnitsOf(nFullCode, dSharesPerUnit, dYuanPerUnit);
    double bidTotal = 0, askTotal = 0, bidAmount = 0, askAmount = 0;
    for (int k = 0; k < 10; ++k) {
        const double dBid = static_cast<double>(book.bidVolume[k]) / dSharesPerUnit;
        const double dAsk = static_cast<double>(book.askVolume[k]) / dSharesPerUnit;
        put(kBid[k], book.bidPrice[k] / 1000.0);
        put(kBid[k] + 1, dBid);
        put(kAsk[k], book.askPrice[k] / 1000.0);
        put(kAsk[k] + 1, dAsk);
        bidTotal += dBid;
        askTotal += dAsk;
        bidAmount += dBid * book.bidPrice[k];
        askAmount += dAsk * book.askPrice[k];
    }
    // The trades' volume in the record's unit.
    const TradeTotals totals =
        TradeTotalsUpTo(server, nFullCode, nNow, nTime >= 0 ? nTime : server.Clock().Now());
    const double dVolume = totals.dVolume, dAmount = totals.dAmount;
    const double nTrades = totals.nTrades;
    put(60, nTrades);
    put(61, nTrades > 0 ? std::floor(dVolume / nTrades) : 0.0);
    // What the board shows beside the levels: the change against the
    // previous close, the average price of the trades, and the bid/ask
    // ratio and difference over the ten levels.
    const double dPreClose = get(0), dLast = get(2);
    if (dPreClose > 0 && dLast > 0) {
        put(24, dLast - dPreClose);
        put(25, (dLast - dPreClose) / dPreClose * 100);
    }
    if (dVolume > 0) put(22, dAmount / dVolume);
    if (bidTotal + askTotal > 0) put(26, (bidTotal - askTotal) / (bidTotal + askTotal) * 100);
    put(27, bidTotal - askTotal);
    // The average prices go out * 1000, as the summaries arrive unscaled.
    put(62, bidTotal);
    put(63, bidTotal > 0 ? std::floor(bidAmount / bidTotal) : 0.0);
    put(64, askTotal);
    put(65, askTotal > 0 ? std::floor(askAmount / askTotal) : 0.0);
}

}  // namespace

void FillLevel2QuoteFields(CSimServer& server, int nFullCode, std::vector<unsigned char>& record, int nTime)
{
    FillBookFields(server, nFullCode, record, nTime);
    QuantizeQuoteFields(record);
}

void FillOrderQueueSnapshot(CSimServer& server, int nFullCode, int nTime, std::vector<unsigned char>& record)
{
    constexpr size_t kAt = 3660, kSide = 12 + 4 * 50;
    // An earlier minute's book is the one its last second saw: its price is
    // the minute's close, which the day so far keeps.
    const int nMinute = SimMinuteAt(nTime);
    SimBook book;
    if (nMinute < 0 || record.size() < kAt + 2 * kSide || !SimBookAt(server, nFullCode, nMinute, book, 1)) return;
    auto put = [&](size_t at, const void* p) { std::memcpy(record.data() + at, p, 4); };
    for (int side = 0; side < 2; ++side) {
        const size_t at = kAt + kSide * static_cast<size_t>(side);
        const std::vector<int>& orders = side == 0 ? book.askOrders[0] : book.bidOrders[0];
        const float fPrice = static_cast<float>((side == 0 ? book.askPrice[0] : book.bidPrice[0]) / 1000.0);
        const int32_t nOrders = static_cast<int32_t>(orders.size());
        put(at, &nTime);
        put(at + 4, &fPrice);
        put(at + 8, &nOrders);
        for (size_t i = 0; i < orders.size() && i < 50; ++i) {
            const float fLots = static_cast<float>(orders[i] / 100);
            put(at + 12 + 4 * i, &fLots);
        }
    }
}
