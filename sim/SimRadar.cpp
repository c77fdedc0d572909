#include "SimRadar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ChartMarket.h"
#include "Handlers.h"
#include "QuoteModel.h"
#include "StandingRequests.h"
#include "TradeModel.h"
#include "data/Goods.h"
#include "data/TradingTime.h"
#include "net/MessageBodies.h"

namespace {

// Today's move (per cent over the previous close) a minute's close reaches
// to enter the scan.
constexpr double kScanMove = 2.0;
// A past day closing this far up is a pick that is followed (快马加鞭, the
// gold list); this far down, a fall that is followed (老马识途).
constexpr double kStrongDay = 5.0;
constexpr double kWeakDay = -5.0;
// The trading days the followed picks and falls reach back.
constexpr int kFollowDays = 20;
// The gold list: picks of 10 to 40 trading days ago, each held at most 10
// days and sold at the best close of those.
constexpr int kGoldFrom = 40, kGoldTo = 10, kGoldHold = 10;
constexpr size_t kRows101 = 30, kRows2 = 20, kRows3 = 12, kRows4 = 25;

int Thousandths(double dPrice) { return static_cast<int>(std::llround(dPrice * 1000)); }
int Hundredths(double dPercent) { return static_cast<int>(std::llround(dPercent * 100)); }
double Percent(double dNow, double dThen) { return dThen > 0 ? (dNow / dThen - 1) * 100 : 0; }

void PutLong(std::vector<BYTE>& out, int v) { AppendNetLong(out, static_cast<DWORD>(v)); }
void PutWord(std::vector<BYTE>& out, int v) { AppendNetWord(out, static_cast<WORD>(v)); }

void PutName(std::vector<BYTE>& out, const std::string& name)
{
    char sz[8] = {};
    std::memcpy(sz, name.data(), std::min<size_t>(8, name.size()));
    out.insert(out.end(), sz, sz + 8);
}

// The stocks the radar looks at: shares only (no index, bond or fund), an
// eighth of the market chosen once, in the universe's order.
const std::vector<const SimStock*>& RadarPool(CSimServer& server)
{
    static std::vector<const SimStock*> pool;
    static bool bMade = false;
    if (!bMade) {
        bMade = true;
        for (const SimStock& s : server.Universe().Stocks()) {
            if (s.bIndex || !(ClassifyFullCode(s.nFullCode) & (TYPE_SH_A | TYPE_SZ_A | TYPE_SZ_CHINEXT))) continue;
            if (SimHash(server.Options().seed, static_cast<unsigned long long>(s.nFullCode), 11100) % 8 == 0)
                pool.push_back(&s);
        }
    }
    return pool;
}

// A stock's quote now: its last price (0 before its first trade today), and
// the day's high and low so far.
struct Quote
{
    double dLast = 0, dHigh = 0, dLow = 0;
    bool Traded() const { return dLast > 0; }
};

Quote QuoteOf(CSimServer& server, int nFullCode)
{
    Quote q;
    CGoods g;
    if (!SimQuoteOf(server, nFullCode, g)) return q;
    q.dLast = g.m_fValues[2];
    q.dHigh = g.m_fValues[3];
    q.dLow = g.m_fValues[4];
    return q;
}

// A row's last price and today's move as a quote page shows them (none
// before the stock's first trade today).
void PutQuote(std::vector<BYTE>& out, const Quote& q, const SimStock& s)
{
    PutLong(out, q.Traded() ? Thousandths(q.dLast) : 0);
    PutLong(out, q.Traded() ? Hundredths(Percent(q.dLast, s.dPreClose)) : 0);
}

// The day bars of the last nDays trading days before today, oldest first.
std::vector<SimBar> LastDays(CSimServer& server, int nFullCode, int nDays)
{
    CChartMarket& market = SharedChartMarket(server);
    const std::vector<int>& days = market.PastDays();
    if (days.empty()) return {};
    const size_t nFrom = days.size() > static_cast<size_t>(nDays) ? days.size() - static_cast<size_t>(nDays) : 0;
    return market.PastDayBars(nFullCode, days[nFrom], 0);
}

double DayMove(const SimBar& b) { return Percent(b.close, b.preClose); }

// What a followed pick of an earlier day reached since: the highest and the
// lowest price of the days after it and of today so far.
struct Since
{
    double dHigh = 0, dLow = 0;
};


Since SinceDay(const std::vector<SimBar>& bars, size_t nDay, const Quote& today)
{
    Since s{bars[nDay].close, bars[nDay].close};
    for (size_t k = nDay + 1; k < bars.size(); ++k) {
        s.dHigh = std::max(s.dHigh, bars[k].high);
        s.dLow = std::min(s.dLow, bars[k].low);
    }
    if (today.Traded()) {
        s.dHigh = std::max(s.dHigh, today.dHigh);
        s.dLow = std::min(s.dLow, today.dLow);
    }
    return s;
}

// The newest of the days (from nFirst on) whose move passes the mark
// (bUp: at or above it, else at or below); -1 when none does.
int NewestDayPast(const std::vector<SimBar>& bars, size_t nFirst, size_t nEnd, double dMark, bool bUp)
{
    for (size_t k = std::min(nEnd, bars.size()); k-- > nFirst;)
        if (bUp ? DayMove(bars[k]) >= dMark : DayMove(bars[k]) <= dMark) return static_cast<int>(k);
    return -1;
}

// One row of a reply, with what the averages of the head take.
struct Row
{
    const SimStock* pStock = nullptr;
    double dMaxRise = 0, dGain = 0;
    double dMove = 0;  // 101: today's move now, which orders the rows
    std::vector<BYTE> body;  // after the code, the unused field and the name
};

// A stock a category picked, with the day bars it was picked by: the picks
// change with the day (2, 3, 4) or with each finished minute (101), the
// figures beside them with every quote.
struct Pick
{
    const SimStock* pStock = nullptr;
    double dOrder = 0;  // larger first
    std::vector<SimBar> bars;
    size_t nDay = 0;     // 2, 3, 4: the bar it was picked by
    int nEntries = 0;    // 101: how often it went past the mark, and when first
    int nFirst = -1;
};

struct Picks
{
    int nDate = 0;
    int nMinute = -2;
    std::vector<Pick> picks;
};

std::vector<Pick> Ordered(std::vector<Pick> picks, size_t nKept)
{
    std::stable_sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) { return a.dOrder > b.dOrder; });
    if (picks.size() > nKept) picks.resize(nKept);
    return picks;
}

// The picks of a category, made again when the day (or for 101 the
// finished minute) changed since they were made.
const std::vector<Pick>& PicksOf(CSimServer& server, short nCategory, int nMinute,
                                 std::vector<Pick> (*make)(CSimServer&, int))
{
    static Picks cache[4];
    Picks& c = cache[nCategory == 101 ? 0 : nCategory - 1];
    const int nDate = server.Clock().Date();
    if (c.nDate != nDate || c.nMinute != nMinute) {
        c.picks = make(server, nMinute);
        c.nDate = nDate;
        c.nMinute = nMinute;
    }
    return c.picks;
}

// 黑马雷达's picks: the stocks whose minute closes went 2 % past the
// previous close today, the strongest at the last finished minute first.
std::vector<Pick> ScanPicks(CSimServer& server, int nNow)
{
    std::vector<Pick> picks;
    for (const SimStock* s : RadarPool(server)) {
        Pick p;
        p.pStock = s;
        bool bAbove = false;
        // The minutes finished by now: their closes no longer move.
        for (int m = 0; m < std::min(nNow, 241); ++m) {
            const double dClose = server.Model().PriceAt(s->nFullCode, MinuteIndexToHhmm(static_cast<short>(m)) * 100);
            const bool bNow = Percent(dClose, s->dPreClose) >= kScanMove;
            if (bNow && !bAbove) {
                ++p.nEntries;
                if (p.nFirst < 0) p.nFirst = m;
            }
            bAbove = bNow;
            p.dOrder = Percent(dClose, s->dPreClose);
        }
        if (p.nEntries > 0) picks.push_back(std::move(p));
    }
    picks = Ordered(std::move(picks), kRows101);
    for (Pick& p : picks) p.bars = LastDays(server, p.pStock->nFullCode, 20);
    return picks;
}

// The stocks that closed past a day's mark (up or down) on a day of the
// last ones, the newest such day first.
std::vector<Pick> DayPicks(CSimServer& server, int nDays, int nSkipLast, double dMark, bool bUp, size_t nKept)
{
    std::vector<Pick> picks;
    for (const SimStock* s : RadarPool(server)) {
        Pick p;
        p.pStock = s;
        p.bars = LastDays(server, s->nFullCode, nDays);
        if (p.bars.size() <= static_cast<size_t>(nSkipLast)) continue;
        const int k = NewestDayPast(p.bars, 0, p.bars.size() - static_cast<size_t>(nSkipLast), dMark, bUp);
        if (k < 0) continue;
        p.nDay = static_cast<size_t>(k);
        p.dOrder = p.bars[p.nDay].nDate;
        picks.push_back(std::move(p));
    }
    return Ordered(std::move(picks), nKept);
}

std::vector<Pick> FollowPicks(CSimServer& server, int)
{
    return DayPicks(server, kFollowDays, 0, kStrongDay, true, kRows2);
}

std::vector<Pick> FallPicks(CSimServer& server, int) { return DayPicks(server, kFollowDays, 0, kWeakDay, false, kRows3); }

std::vector<Pick> GoldPicks(CSimServer& server, int)
{
    return DayPicks(server, kGoldFrom, kGoldTo, kStrongDay, true, kRows4);
}

// 黑马雷达: how often each pick went past the mark today, when and at what
// price first, and its moves over the week and the month of bars.
std::vector<Row> TodayScan(CSimServer& server)
{
    std::vector<Row> rows;
    const int nNow = SimNowMinute(server);
    for (const Pick& p : PicksOf(server, 101, nNow, ScanPicks)) {
        const SimStock* s = p.pStock;
        const Quote q = QuoteOf(server, s->nFullCode);
        const double dLast = q.Traded() ? q.dLast : s->dPreClose;
        const std::vector<SimBar>& bars = p.bars;
        const double dWeekAgo = bars.size() >= 5 ? bars[bars.size() - 5].close : bars.empty() ? 0 : bars.front().close;
        const double dMonthAgo = bars.empty() ? 0 : bars.front().close;
        Row row;
        row.pStock = s;
        PutQuote(row.body, q, *s);
        PutWord(row.body, p.nEntries);
        const short nHhmm = MinuteIndexToHhmm(static_cast<short>(p.nFirst));
        PutWord(row.body, nHhmm);
        PutLong(row.body, Thousandths(server.Model().PriceAt(s->nFullCode, nHhmm * 100)));
        PutLong(row.body, Hundredths(Percent(dLast, dWeekAgo)));
        PutLong(row.body, Hundredths(Percent(dLast, dMonthAgo)));
        row.dMove = Percent(dLast, s->dPreClose);
        rows.push_back(std::move(row));
    }
    // The strongest now first (the picks were made at the last finished
    // minute).
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.dMove > b.dMove; });
    return rows;
}

// The state of a followed pick: a sell signal once it gave back much of its
// rise, else how strongly it moves today (yesterday's move before its first
// trade).
int FollowState(double dMaxRise, double dGain, double dMove)
{
    const double dGivenBack = dMaxRise - dGain;
    if (dGivenBack >= 8) return dGain > 0 ? 6 : 8;  // 获利卖, 弱势卖
    if (dGivenBack >= 4) return dMove >= 0 ? 5 : 7;  // 强势卖, 调整卖
    return dMove >= 5 ? 4 : dMove >= 2 ? 3 : dMove >= -2 ? 2 : 1;  // 加速, 强势, 盘整, 弱势
}

// A followed pick as it stands now: its quote, how far it went since the
// close of its day, and its row begun with its rise since.
struct Followed
{
    Quote q;
    Since since;
    double dFrom = 0, dLast = 0;
    Row row;
};

Followed Follow(CSimServer& server, const Pick& p)
{
    Followed f;
    f.q = QuoteOf(server, p.pStock->nFullCode);
    f.dFrom = p.bars[p.nDay].close;
    f.since = SinceDay(p.bars, p.nDay, f.q);
    f.dLast = f.q.Traded() ? f.q.dLast : p.pStock->dPreClose;
    f.row.pStock = p.pStock;
    f.row.dMaxRise = std::max(Percent(f.since.dHigh, f.dFrom), 0.0);
    return f;
}

// 快马加鞭: each pick followed from the close of its day: how far it rose
// since, what it gains now, and its state with the minute and the price it
// shows at today.
std::vector<Row> FollowedPicks(CSimServer& server)
{
    std::vector<Row> rows;
    const int nNow = SimNowMinute(server);
    for (const Pick& p : PicksOf(server, 2, -1, FollowPicks)) {
        const SimStock* s = p.pStock;
        Followed f = Follow(server, p);
        const Quote& q = f.q;
        const double dEntry = f.dFrom;
        Row& row = f.row;
        row.dGain = Percent(f.dLast, dEntry);
        const double dMove = q.Traded() ? Percent(q.dLast, s->dPreClose) : DayMove(p.bars.back());
        const int nState = FollowState(row.dMaxRise, row.dGain, dMove);
        // The minute today's price stood furthest the state's way, among
        // the finished minutes; before the first trade, the close before.
        int nHintHhmm = 1500;
        double dHint = s->dPreClose;
        const bool bUpward = nState >= 2 && nState <= 5;
        for (int m = 0; q.Traded() && m < std::min(nNow, 241); ++m) {
            const short nHhmm = MinuteIndexToHhmm(static_cast<short>(m));
            const double dClose = server.Model().PriceAt(s->nFullCode, nHhmm * 100);
            if (m == 0 || (bUpward ? dClose > dHint : dClose < dHint)) {
                nHintHhmm = nHhmm;
                dHint = dClose;
            }
        }
        PutQuote(row.body, q, *s);
        row.body.push_back(static_cast<BYTE>(nState));
        PutWord(row.body, nHintHhmm);
        PutLong(row.body, Thousandths(dHint));
        PutLong(row.body, p.bars[p.nDay].nDate);
        PutLong(row.body, Thousandths(dEntry));
        PutLong(row.body, Hundredths(row.dMaxRise));
        PutLong(row.body, Hundredths(row.dGain));
        rows.push_back(std::move(row));
    }
    return rows;
}

// 老马识途: each fall followed from the close of its day: the deepest fall
// since, and tracking stopped once the price stands above that close again.
std::vector<Row> FollowedFalls(CSimServer& server)
{
    std::vector<Row> rows;
    for (const Pick& p : PicksOf(server, 3, -1, FallPicks)) {
        Followed f = Follow(server, p);
        PutQuote(f.row.body, f.q, *p.pStock);
        PutLong(f.row.body, p.bars[p.nDay].nDate);
        PutLong(f.row.body, Thousandths(f.dFrom));
        PutLong(f.row.body, Hundredths(std::min(Percent(f.since.dLow, f.dFrom), 0.0)));
        PutLong(f.row.body, f.dLast > f.dFrom ? 1000 : 0);
        rows.push_back(std::move(f.row));
    }
    return rows;
}

// 黑马金牌榜: each pick sold at the best close of the 10 days after its day:
// the rise it reached, what it gained, and its market index's move over the
// same days.
std::vector<Row> GoldList(CSimServer& server)
{
    std::vector<Row> rows;
    for (const Pick& p : PicksOf(server, 4, -1, GoldPicks)) {
        const SimStock* s = p.pStock;
        const std::vector<SimBar>& bars = p.bars;
        const size_t nEntry = p.nDay;
        size_t nSell = nEntry + 1;
        for (size_t j = nEntry + 1; j < bars.size() && j <= nEntry + kGoldHold; ++j)
            if (bars[j].close > bars[nSell].close) nSell = j;
        double dHigh = 0;
        for (size_t j = nEntry + 1; j <= nSell; ++j) dHigh = std::max(dHigh, bars[j].high);
        const double dEntry = bars[nEntry].close, dSell = bars[nSell].close;
        const int nIndex = s->nFullCode / 1000000 == 1 ? 1399001 : 1;
        double dIndexFrom = 0, dIndexTo = 0;
        for (const SimBar& b : LastDays(server, nIndex, kGoldFrom)) {
            if (b.nDate == bars[nEntry].nDate) dIndexFrom = b.close;
            if (b.nDate == bars[nSell].nDate) dIndexTo = b.close;
        }
        Row row;
        row.pStock = s;
        row.dMaxRise = std::max(Percent(dHigh, dEntry), 0.0);
        row.dGain = Percent(dSell, dEntry);
        PutLong(row.body, bars[nEntry].nDate);
        PutLong(row.body, Thousandths(dEntry));
        PutLong(row.body, bars[nSell].nDate);
        PutLong(row.body, Thousandths(dSell));
        PutLong(row.body, Hundredths(row.dMaxRise));
        PutLong(row.body, Hundredths(row.dGain));
        PutLong(row.body, Hundredths(Percent(dIndexTo, dIndexFrom)));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::vector<BYTE> SimRadarReply(CSimServer& server, short nCategory, bool bUpdate)
{
    std::vector<Row> rows;
    switch (nCategory) {
    case 101: rows = TodayScan(server); break;
    case 2: rows = FollowedPicks(server); break;
    case 3: rows = FollowedFalls(server); break;
    case 4: rows = GoldList(server); break;
    default: return {};
    }
    double dMaxRise = 0, dGain = 0;
    for (const Row& r : rows) {
        dMaxRise += r.dMaxRise;
        dGain += r.dGain;
    }
    const double n = rows.empty() ? 1 : static_cast<double>(rows.size());
    std::vector<BYTE> out;
    PutWord(out, nCategory);
    PutWord(out, static_cast<int>(rows.size()));
    out.push_back(bUpdate ? 1 : 0);
    PutWord(out, 0);
    PutWord(out, static_cast<int>(rows.size()));
    // The head's averages are those of the rows listed.
    if (nCategory != 101) PutLong(out, Hundredths(dMaxRise / n));
    if (nCategory == 2 || nCategory == 4) PutLong(out, Hundredths(dGain / n));
    for (const Row& r : rows) {
        PutLong(out, r.pStock->nFullCode);
        PutLong(out, 0);
        PutName(out, r.pStock->strName);
        out.insert(out.end(), r.body.begin(), r.body.end());
    }
    return out;
}
