#include "Level2TickHandlers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ChartMarket.h"
#include "QuoteModel.h"
#include "SimRadar.h"
#include "Handlers.h"
#include "StandingRequests.h"
#include "TradeModel.h"
#include "data/Goods.h"
#include "data/TradingTime.h"
#include "net/MessageBodies.h"

namespace {

constexpr WORD MSG_TICKS_REPLY = 30014;
constexpr WORD MSG_ORDER_BOOK_REQUEST = 30014;
constexpr WORD MSG_ORDER_BOOK_REPLY = 30015;
constexpr WORD MSG_LATEST_TRADES_REPLY = 11010;
constexpr WORD MSG_RADAR_REPLY = 11102;
constexpr WORD MSG_ALERT_REPLY = 30020;
constexpr size_t kTickRecord = 28;
constexpr size_t kOrderRecord = 56;

WORD Word(std::span<const BYTE> body, size_t at) { return static_cast<WORD>(body[at] << 8 | body[at + 1]); }

// The day's trades up to a time, their volumes in the unit the lists show
// them: shares, or hands for an index and the bond-like kinds. With
// pMinuteEnds the whole day, and where each minute's trades end in it.
std::vector<SimTrade> DealtUpTo(CSimServer& server, int nFullCode, int nTime, std::vector<size_t>* pMinuteEnds = nullptr)
{
    SimDay day;
    if (!SharedChartMarket(server).Day(nFullCode, 0, day)) return {};
    std::vector<SimTrade> trades;
    if (pMinuteEnds) {
        for (size_t m = 0; m < day.prices.size() && m < day.volumes.size(); ++m) {
            SimTradesOfMinute(server.Options().seed, nFullCode, day, static_cast<int>(m), trades);
            pMinuteEnds->push_back(trades.size());
        }
    } else {
        trades = SimTradesOf(server.Options().seed, nFullCode, day, nTime);
    }
    double dSharesPerUnit = 1, dYuanPerUnit = 10;
    if (server.Model().UnitsOf(nFullCode, dSharesPerUnit, dYuanPerUnit) && dSharesPerUnit != 1)
        for (SimTrade& t : trades) t.nVolume = SimWireVolume(t, dSharesPerUnit);
    return trades;
}

// The day's trades so far. A stock's whole day is dealt once (today's trades
// never change) and those so far are its first ones: those of the minutes
// begun by the clock, up to the clock, as the day's trades run in time
// order; a day that did not would be dealt up to the clock each time.
std::vector<SimTrade> TradesOf(CSimServer& server, int nFullCode)
{
    struct Day
    {
        bool bInOrder = false;
        std::vector<SimTrade> trades;
        std::vector<size_t> minuteEnds;
    };
    static CSimPerStock<Day> days;
    const std::shared_ptr<const Day> d = days.Get(nFullCode, [&] {
        auto made = std::make_shared<Day>();
        made->trades = DealtUpTo(server, nFullCode, 235959, &made->minuteEnds);
        made->bInOrder = std::is_sorted(made->trades.begin(), made->trades.end(),
                                        [](const SimTrade& a, const SimTrade& b) { return a.nTime < b.nTime; });
        return made;
    });
    const int nNow = server.Clock().Now();
    if (!d->bInOrder) return DealtUpTo(server, nFullCode, nNow);
    size_t nBegun = 0;  // the trades of the minutes begun by the clock
    for (size_t m = 0; m < d->minuteEnds.size() && MinuteIndexToHhmm(static_cast<short>(m)) * 100 <= nNow; ++m)
        nBegun = d->minuteEnds[m];
    const auto end = std::upper_bound(d->trades.begin(), d->trades.begin() + static_cast<std::ptrdiff_t>(nBegun), nNow,
                                      [](int nTime, const SimTrade& t) { return nTime < t.nTime; });
    return std::vector<SimTrade>(d->trades.begin(), end);
}

// Runs of trades of one side and price are filled from one order when the
// run's first trade hashes so; a trade in eight has no reported order.
std::vector<SimRelatedOrder> RelatedOrdersOf(unsigned nSeed, int nFullCode, const std::vector<SimTrade>& trades)
{
    std::vector<SimRelatedOrder> out(trades.size());
    size_t i = 0;
    while (i < trades.size()) {
        size_t j = i + 1;
        while (j < trades.size() && trades[j].nSide == trades[i].nSide && trades[j].nPrice == trades[i].nPrice) ++j;
        const unsigned long long h = SimHash(nSeed, static_cast<unsigned long long>(nFullCode), 77000 + i);
        const int nOtherSide = trades[i].nSide == 2 ? 2 : 1;  // the order on the other side of the trade
        if (h % 8 == 0) {
            for (size_t k = i; k < j; ++k) out[k] = {0, 0, 0, 0, 0, 0};
        } else if (h % 3 == 0 && j - i > 1) {
            int nTotal = 0;
            for (size_t k = i; k < j; ++k) nTotal += trades[k].nVolume;
            nTotal += 100 * static_cast<int>(h % 5);  // part of the order may stay open
            for (size_t k = i; k < j; ++k)
                out[k] = {static_cast<int>(i), nOtherSide, trades[i].nTime, static_cast<int>(h % 1000), nTotal, 0};
        } else {
            for (size_t k = i; k < j; ++k)
                out[k] = {static_cast<int>(k), nOtherSide, trades[k].nTime, 0, trades[k].nVolume, 0};
        }
        i = j;
    }
    return out;
}

void PutTick(std::vector<BYTE>& out, int nCode, const SimTrade& t, int nIndex)
{
    for (int v : {nCode, t.nTime, t.nPrice, t.nVolume, t.nSide, nIndex, 0}) AppendNetLong(out, static_cast<DWORD>(v));
}

void SendTicks(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2TickRequest& req)
{
    const std::vector<SimTrade> trades = TradesOf(server, req.nFullCode);
    if (req.nTradesSent == 0 && trades.size() > static_cast<size_t>(std::max(req.nRows, 1)))
        req.nTradesSent = trades.size() - static_cast<size_t>(std::max(req.nRows, 1));
    const size_t nPerMessage = (MAX_BODY_SIZE - 10) / kTickRecord;
    while (req.nTradesSent < trades.size()) {
        const size_t n = std::min(nPerMessage, trades.size() - req.nTradesSent);
        std::vector<BYTE> out(8, 0);
        AppendNetWord(out, static_cast<WORD>(n));
        for (size_t k = 0; k < n; ++k)
            PutTick(out, req.nFullCode, trades[req.nTradesSent + k], static_cast<int>(req.nTradesSent + k + 1));
        req.nTradesSent += n;
        server.Send(conn, dwSerial, MSG_TICKS_REPLY, 0, out);
    }
}

void PutOrderRecord(std::vector<BYTE>& out, int nCode, int nPlacement, int nSeq, const SimTrade& t,
                    const SimRelatedOrder& o)
{
    for (int v : {nCode, nPlacement, nSeq, t.nTime, t.nPrice, t.nSide, t.nVolume, 0, o.nKeyA, o.nSide, o.nOrderTime,
                  o.nKeyB, o.nOrderQty, o.nFurtherQty})
        AppendNetLong(out, static_cast<DWORD>(v));
}

// The first answer sends the day so far newest first, each record to the
// front, then the end record; later answers append the new trades.
void SendOrderBook(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2TickRequest& req)
{
    const std::vector<SimTrade> trades = TradesOf(server, req.nFullCode);
    const std::vector<SimRelatedOrder> orders = RelatedOrdersOf(server.Options().seed, req.nFullCode, trades);
    const size_t nPerMessage = (MAX_BODY_SIZE - 10) / kOrderRecord;
    std::vector<BYTE> out;
    size_t nInMessage = 0;
    auto flush = [&]() {
        if (out.size() < 10) return;
        out[8] = static_cast<BYTE>(nInMessage >> 8);
        out[9] = static_cast<BYTE>(nInMessage);
        server.Send(conn, dwSerial, MSG_ORDER_BOOK_REPLY, 0, out);
        out.clear();
        nInMessage = 0;
    };
    auto add = [&](int nPlacement, size_t k, bool bEnd) {
        if (out.empty()) out.assign(10, 0);
        if (bEnd) PutOrderRecord(out, req.nFullCode, 1, 0, SimTrade{0, 0, 0, 0}, SimRelatedOrder{});
        else PutOrderRecord(out, req.nFullCode, nPlacement, static_cast<int>(k + 1), trades[k], orders[k]);
        if (++nInMessage == nPerMessage) flush();
    };
    if (req.nTradesSent == 0) {
        for (size_t k = trades.size(); k-- > 0;) add(-1, k, false);
        add(1, 0, true);
        flush();
        req.nTradesSent = trades.size();
        return;
    }
    for (size_t k = req.nTradesSent; k < trades.size(); ++k) add(1, k, false);
    flush();
    req.nTradesSent = trades.size();
}

void SendLatestTrades(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2TickRequest& req)
{
    const SimStock* s = server.Universe().Find(req.nFullCode);
    if (!s) return;
    const std::vector<SimTrade> trades = TradesOf(server, req.nFullCode);
    const bool bFirst = req.nTradesSent == 0;
    if (!bFirst && req.nTradesSent >= trades.size()) return;
    const size_t nWanted = static_cast<size_t>(std::clamp(req.nRows, 1, 20));
    size_t nFrom = bFirst ? (trades.size() > nWanted ? trades.size() - nWanted : 0) : req.nTradesSent;
    if (trades.size() - nFrom > nWanted) nFrom = trades.size() - nWanted;
    std::vector<BYTE> out;
    AppendNetLong(out, static_cast<DWORD>(req.nFullCode));
    AppendNetLong(out, static_cast<DWORD>(std::llround(s->dPreClose * 1000)));
    out.push_back(bFirst ? 0 : 1);
    AppendNetWord(out, static_cast<WORD>(trades.size() - nFrom));
    for (size_t k = nFrom; k < trades.size(); ++k) {
        const SimTrade& t = trades[k];
        AppendNetLong(out, static_cast<DWORD>(t.nTime));
        AppendNetLong(out, static_cast<DWORD>(t.nPrice));
        AppendNetLong(out, static_cast<DWORD>(t.nVolume));
        out.push_back(static_cast<BYTE>(t.nSide == 2 ? 1 : -1));
        AppendNetLong(out, static_cast<DWORD>(1 + SimHash(static_cast<unsigned long long>(k), 11009) % 9));
    }
    req.nTradesSent = std::max<size_t>(trades.size(), 1);
    server.Send(conn, dwSerial, MSG_LATEST_TRADES_REPLY, 0, out);
}

// -- radar

// --l2-fault on the first radar reply: a count far beyond the rows sent, a
// body cut inside a row, or an empty body.
void ApplyRadarFault(CSimServer& server, Level2TickRequest& req, std::vector<BYTE>& out)
{
    const std::string& fault = server.Options().l2Fault;
    if (fault.empty() || req.bFaultDone || out.size() < 9) return;
    req.bFaultDone = true;
    if (fault == "count") out[7] = 0x75, out[8] = 0x30;  // 30000 rows announced
    else if (fault == "length") out.resize(out.size() - 5);
    else out.clear();
}

void SendRadar(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2TickRequest& req, bool bUpdate)
{
    std::vector<BYTE> out = SimRadarReply(server, req.nCategory, bUpdate);
    if (out.empty()) return;
    ApplyRadarFault(server, req, out);
    server.Send(conn, dwSerial, MSG_RADAR_REPLY, 0, out);
}

// -- alert events: two a minute, each of a stock of the universe, and each
// what that stock's quote did at that moment

struct SimEvent
{
    int nTime;
    DWORD dwValue;
};

// The last trade's price at a time of day (the previous close before the
// first), as the quote served then carries it.
double LastPriceAt(CSimServer& server, const SimStock& s, int nTime)
{
    SimSoFar sofar;
    if (nTime < 93000 || !server.Model().DaySoFar(s.nFullCode, nTime, sofar) || sofar.dLastPrice <= 0)
        return s.dPreClose;
    return sofar.dLastPrice;
}

// The event code (101..131) of a stock at nTime, drawn by nDraw among those
// the quote bears out: the limit events only at or off a limit, the others on
// the side the price moved over the minute before (the drawn code's side
// when it stood still).
DWORD EventCodeAt(CSimServer& server, const SimStock& s, int nTime, unsigned long long nDraw)
{
    static const DWORD kUp[] = {101, 103, 105, 107, 109, 111, 113, 115, 121, 122, 125, 127, 128, 129};
    static const DWORD kDown[] = {102, 104, 106, 108, 110, 112, 114, 116, 123, 124, 126, 130, 131};
    const int nSeconds = nTime / 10000 * 3600 + nTime / 100 % 100 * 60 + nTime % 100 - 60;
    const int nBefore = nSeconds / 3600 * 10000 + nSeconds / 60 % 60 * 100 + nSeconds % 60;
    const double dNow = LastPriceAt(server, s, nTime), dBefore = LastPriceAt(server, s, nBefore);
    const double dUp = SimRoundPrice(s.dPreClose * 1.1, false), dDown = SimRoundPrice(s.dPreClose * 0.9, false);
    const double dHalfTick = 0.005;
    if (dNow >= dUp - dHalfTick) return 117;                                  // 封涨停板
    if (dNow <= dDown + dHalfTick) return 118;                                // 封跌停板
    if (dBefore >= dUp - dHalfTick) return 120;                               // 打开涨停板
    if (dBefore <= dDown + dHalfTick) return 119;                             // 打开跌停板
    const bool bDrawnUp = nDraw % 2 == 0;
    const bool bUp = dNow > dBefore + dHalfTick || (std::fabs(dNow - dBefore) <= dHalfTick && bDrawnUp);
    return bUp ? kUp[nDraw / 2 % std::size(kUp)] : kDown[nDraw / 2 % std::size(kDown)];
}

// The events up to nTime. An event's moment and stock never change, so they
// are worked out once (the server's one process deals one market).
std::vector<SimEvent> EventsUpTo(CSimServer& server, int nTime)
{
    struct Made
    {
        int nTime;
        bool bEvent;  // an index draws none
        DWORD dwValue;
    };
    static std::mutex lock;
    static std::vector<Made> made;
    std::vector<SimEvent> out;
    const std::vector<SimStock>& stocks = server.Universe().Stocks();
    if (stocks.empty()) return out;
    std::lock_guard<std::mutex> guard(lock);
    for (size_t i = 0; i < 480; ++i) {
        if (i == made.size()) {
            const int m = static_cast<int>(i / 2), k = static_cast<int>(i % 2);
            const int nMinutes = m < 120 ? 9 * 60 + 30 + m : 13 * 60 + (m - 120);
            const unsigned long long h = SimHash(server.Options().seed, 30019, static_cast<unsigned long long>(m * 2 + k));
            const int t = nMinutes / 60 * 10000 + nMinutes % 60 * 100 + static_cast<int>(h % 30) + 30 * k;
            if (t > nTime) break;
            const SimStock& s = stocks[(h >> 8) % stocks.size()];
            made.push_back({t, !s.bIndex,
                            s.bIndex ? 0u
                                     : static_cast<DWORD>(s.nFullCode) * 1000u + EventCodeAt(server, s, t, h >> 20)});
        }
        if (made[i].nTime > nTime) break;
        if (made[i].bEvent) out.push_back({made[i].nTime, made[i].dwValue});
    }
    return out;
}

void SendAlerts(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2TickRequest& req)
{
    const std::vector<SimEvent> events = EventsUpTo(server, server.Clock().Now());
    size_t nFrom = 0;
    if (req.nLastEventTime < 0) {
        const size_t nPage = static_cast<size_t>(std::max(req.nRows, 1));
        nFrom = events.size() > nPage ? events.size() - nPage : 0;
    } else {
        while (nFrom < events.size() && events[nFrom].nTime <= req.nLastEventTime) ++nFrom;
        if (nFrom == events.size()) return;
    }
    std::vector<BYTE> out;
    AppendNetWord(out, static_cast<WORD>(events.size() - nFrom));
    for (size_t k = nFrom; k < events.size(); ++k) {
        AppendNetLong(out, static_cast<DWORD>(events[k].nTime));
        AppendNetLong(out, events[k].dwValue);
    }
    req.nLastEventTime = events.empty() ? 0 : events.back().nTime;
    server.Send(conn, dwSerial, MSG_ALERT_REPLY, 0, out);
}

void Answer(CSimServer& server, SimConnection& conn, DWORD dwSerial, Level2TickRequest& req, bool bPush)
{
    switch (req.wType) {
    case 30013: SendTicks(server, conn, dwSerial, req); break;
    case MSG_ORDER_BOOK_REQUEST: SendOrderBook(server, conn, dwSerial, req); break;
    case 11009: SendLatestTrades(server, conn, dwSerial, req); break;
    case 11101: SendRadar(server, conn, dwSerial, req, bPush); break;
    case 30019: SendAlerts(server, conn, dwSerial, req); break;
    default: break;
    }
}

}  // namespace

void HandleLevel2Tick(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    Level2TickRequest req;
    req.wType = request.wType;
    DWORD dwCode = 0;
    switch (request.wType) {
    case 30013:
        if (!ReadNetLong(body, 0, dwCode) || body.size() < 8) return;
        req.nFullCode = static_cast<int>(dwCode);
        req.nRows = static_cast<int>(Word(body, 6));
        break;
    case MSG_ORDER_BOOK_REQUEST:
        if (body.size() < 6 || !ReadNetLong(body, 2, dwCode)) return;
        req.nFullCode = static_cast<int>(dwCode);
        req.nRows = Word(body, 0);
        break;
    case 11009:
        if (body.size() < 6 || !ReadNetLong(body, 0, dwCode)) return;
        req.nFullCode = static_cast<int>(dwCode);
        req.nRows = Word(body, 4);
        break;
    case 11101:
    case 30019:
        if (body.size() < 2) return;
        req.nCategory = static_cast<short>(Word(body, 0));
        req.nRows = static_cast<short>(Word(body, 0));
        break;
    default: return;
    }
    if (req.nFullCode && FailUnknownCode(server, conn, request, req.nFullCode)) return;
    auto p = std::make_shared<Level2TickRequest>(req);
    conn.level2Tick[request.dwSerial] = p;
    Answer(server, conn, request.dwSerial, *p, false);
}

void PushLevel2Tick(CSimServer& server, SimConnection& conn)
{
    for (auto& [serial, p] : conn.level2Tick) Answer(server, conn, serial, *p, true);
}
