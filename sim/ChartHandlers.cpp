// The charts' requests: 11113 intraday minutes (five record layouts, fresh
// day, continuation pushes, past days), 11005 the quote line, 11106 stock
// bars and 11103 index bars of every period with pushes of the newest bar,
// and the Level-2 flows 11260, 11262 and 11263. Everything
// comes from the one chart market (ChartMarket.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "ChartMarket.h"
#include "Level2Book.h"
#include "Handlers.h"
#include "data/TradingTime.h"
#include "net/MessageBodies.h"
#include "data/GoodsFields.h"

namespace {

constexpr WORD MSG_MINUTES_REPLY = 11114;
constexpr WORD MSG_QUOTE_LINE_REPLY = 11006;
constexpr WORD MSG_INDEX_BARS_REPLY = 11104;
constexpr WORD MSG_STOCK_BARS_REPLY = 11107;

CChartMarket& Market(CSimServer& server)
{
    return SharedChartMarket(server);
}

int NowMinute(CSimServer& server)
{
    return SimNowMinute(server);
}

void PutLong(std::vector<BYTE>& out, long long v) { AppendNetLong(out, static_cast<DWORD>(static_cast<int32_t>(v))); }
void PutShort(std::vector<BYTE>& out, int v) { AppendNetWord(out, static_cast<WORD>(static_cast<int16_t>(v))); }
void PutRawFloat(std::vector<BYTE>& out, float f)
{
    BYTE b[4];
    std::memcpy(b, &f, 4);
    out.insert(out.end(), b, b + 4);
}

long long SaturatedInt(double v)
{
    return std::llround(std::clamp(v, -2147483648.0, 2147483647.0));
}

int ReadShort(std::span<const BYTE> body, size_t at)
{
    return at + 2 <= body.size() ? static_cast<int16_t>(body[at] << 8 | body[at + 1]) : 0;
}

// -- minutes

// The lead line of an index's minute: the unweighted index, in the index's
// own points. Small companies swing wider than the heavy weights, so it
// follows the index's move from the previous close a quarter further, with a
// little drift of its own.
double LeadLineAt(unsigned nSeed, int nFullCode, const SimDay& day, int m)
{
    const double p = day.prices[static_cast<size_t>(m)];
    const double drift = (SimUnit(SimHash(nSeed, static_cast<unsigned long long>(nFullCode), 9100 + m)) - 0.5) * 0.001;
    return p + (p - day.dPreClose) * 0.25 + day.dPreClose * drift;
}

void SendMinutes(CSimServer& server, SimConnection& conn, ChartRequest& req, int nFirst, int nEnd, BYTE bContinue)
{
    CChartMarket& market = Market(server);
    SimDay day;
    const SimStock* s = server.Universe().Find(req.nFullCode);
    double dSharesPerUnit = 1, dYuanPerUnit = 10;
    if (!s || !server.Model().UnitsOf(req.nFullCode, dSharesPerUnit, dYuanPerUnit)) return;
    // Today's minutes hold the trades done by now, as the quote line does.
    if (req.nDate == 0 ? !market.TodaySoFar(req.nFullCode, server.Clock().Now(), day)
                       : !market.Day(req.nFullCode, req.nDate, day))
        return;
    double high = 0, low = 0, vol = 0, amount = 0;
    for (int m = 0; m < nEnd; ++m) {
        const double p = day.prices[static_cast<size_t>(m)];
        high = m == 0 ? p : std::max(high, p);
        low = m == 0 ? p : std::min(low, p);
    }
    std::vector<BYTE> out;
    PutLong(out, req.nFullCode);
    PutShort(out, req.nKind);
    PutLong(out, req.nDate);
    PutLong(out, std::llround(day.dPreClose * 1000));
    PutLong(out, std::llround(high * 1000));
    PutLong(out, std::llround(low * 1000));
    // Volumes and amounts go out in the units of the stock's quote: shares
    // and tens of yuan, or for an index hands and 100,000 yuan.
    PutLong(out, std::llround(market.AverageVolume(req.nFullCode) / dSharesPerUnit));
    out.push_back(bContinue);
    PutShort(out, nFirst);
    PutShort(out, nEnd - nFirst);
    double adl = 0, shares = 0, yuan = 0;
    for (int m = 0; m < nEnd; ++m) {
        const double p = day.prices[static_cast<size_t>(m)];
        shares += day.volumes[static_cast<size_t>(m)] * 100;
        yuan += SimMinuteYuan(day, m);
        vol = shares / dSharesPerUnit;
        amount = yuan / dYuanPerUnit;
        const double prev = m > 0 ? day.prices[static_cast<size_t>(m - 1)] : day.dPreClose;
        const int step = p > prev ? 1 : (p < prev ? -1 : 0);
        adl += step;
        if (m < nFirst) continue;
        PutLong(out, std::llround(p * 1000));
        double bid[5], ask[5];
        server.Model().LevelVolumes(req.nFullCode, day.nDate, m, bid, ask);
        double b = 0, a = 0;
        for (int k = 0; k < 5; ++k) {
            b += bid[k];
            a += ask[k];
        }
        switch (req.nKind) {
        case 0:
        case 1:
            PutLong(out, std::llround(vol));
            if (!s->bIndex) PutLong(out, std::llround(amount));
            if (req.nKind == 1) {
                PutLong(out, std::llround(b / dSharesPerUnit));
                PutLong(out, std::llround(a / dSharesPerUnit));
            }
            break;
        case 4:
            PutLong(out, std::llround(vol));
            PutShort(out, step);
            break;
        case 5:
            PutLong(out, std::llround(vol));
            PutLong(out, std::llround((b - a) / (b + a) * 100 * 100));
            break;
        case 6:
            PutLong(out, std::llround(vol));
            PutLong(out, std::llround(LeadLineAt(server.Options().seed, req.nFullCode, day, m) * 1000));
            PutLong(out, std::llround((b - a) / (b + a) * 100 * 100));
            PutShort(out, static_cast<int>(b));
            PutShort(out, static_cast<int>(a));
            break;
        default: break;
        }
    }
    (void)adl;
    server.Send(conn, req.dwSerial, MSG_MINUTES_REPLY, 0, out);
}

// -- bars

// Sends bars nFirst..nEnd-1 of a series of nTotal bars, of which bars holds
// those from nBase on; with pLast (a push of the newest bars, one message)
// nothing goes when the message is the one last pushed, which is kept there.
void SendBars(CSimServer& server, SimConnection& conn, ChartRequest& req, const std::vector<SimBar>& bars, int nBase,
              int nTotal, int nFirst, int nEnd, BYTE bIncremental, bool bIndexReply,
              std::vector<BYTE>* pLast = nullptr)
{
    const SimStock* s = server.Universe().Find(req.nFullCode);
    const size_t nHead = 17, nEntry = bIndexReply ? 32 : 48;
    const int nPer = static_cast<int>((static_cast<size_t>(MAX_BODY_SIZE) - nHead) / nEntry);
    const double dPreClose = s ? s->dPreClose : 0;
    // A request of bars the series does not hold (skipped past its oldest
    // one) is answered all the same: its total and no bar.
    const bool bNoBar = nFirst >= nEnd && !pLast;
    for (int at = nFirst; at < nEnd || (bNoBar && at == nFirst); at += nPer) {
        const int n = std::max(0, std::min(nPer, nEnd - at));
        std::vector<BYTE> out;
        PutLong(out, req.nFullCode);
        PutShort(out, req.nPeriod);
        PutLong(out, std::llround(dPreClose * 1000));
        out.push_back(bIncremental);
        PutShort(out, nTotal);
        PutShort(out, at);
        PutShort(out, n);
        for (int i = at; i < at + n; ++i) {
            const SimBar& b = bars[static_cast<size_t>(i - nBase)];
            PutLong(out, b.nDate);
            for (double v : {b.open, b.high, b.low, b.close}) PutLong(out, std::llround(v * 1000));
            // Hands and thousands of yuan; a figure beyond the wire's
            // integer stops at its limit instead of wrapping negative.
            PutLong(out, SaturatedInt(b.amount));
            PutLong(out, SaturatedInt(b.volume));
            if (bIndexReply) {
                // The market's advancing and declining shares that day, as
                // the index's day file keeps them.
                PutLong(out, Market(server).PackedBreadth(req.nFullCode, req.nPeriod, b.nDate));
                continue;
            }
            // DDXV, DDX, DDYV, DDY as raw floats.
            const float ddx = static_cast<float>((b.close - b.open) / std::max(b.open, 0.01) * 2);
            PutRawFloat(out, static_cast<float>(b.volume * 0.2));
            PutRawFloat(out, ddx);
            PutRawFloat(out, static_cast<float>(b.volume * 0.1));
            PutRawFloat(out, ddx / 2);
            PutLong(out, s && s->bIndex ? 0 : std::llround(b.preClose * 1000));
        }
        if (pLast && nEnd - nFirst <= nPer) {
            if (out == *pLast) return;
            *pLast = out;
        }
        server.Send(conn, req.dwSerial, bIndexReply ? MSG_INDEX_BARS_REPLY : MSG_STOCK_BARS_REPLY, 0, out);
    }
}

void AnswerBars(CSimServer& server, SimConnection& conn, ChartRequest& req, bool bIndexReply)
{
    const std::vector<SimBar> bars = Market(server).Bars(req.nFullCode, req.nPeriod, server.Clock().Now());
    const int nTotal = static_cast<int>(bars.size());
    const int nEnd = std::max(0, nTotal - std::max(req.nSkip, 0));
    const int nFirst = std::max(0, nEnd - std::max(req.nCount, 1));
    SendBars(server, conn, req, bars, 0, nTotal, nFirst, nEnd, 0, bIndexReply);
    req.nLastTotal = nTotal;
    req.nLastMinute = NowMinute(server);
    req.nLastTime = server.Clock().Now();
    req.lastAnswer.clear();
}

// -- flows

void SendFlow(CSimServer& server, SimConnection& conn, ChartRequest& req, int nEnd)
{
    CChartMarket& market = Market(server);
    SimDay day;
    if (!market.TodaySoFar(req.nFullCode, server.Clock().Now(), day) || nEnd <= 0) return;
    std::vector<BYTE> out;
    PutLong(out, req.nFullCode);
    PutShort(out, nEnd);
    if (req.wType != 11263) PutShort(out, 0);
    double cum = 0, netAmount = 0, netVolume = 0;
    for (int m = 0; m < nEnd; ++m) {
        double buy = 0, sell = 0;
        float ddx = 0;
        market.FlowAt(day, m, buy, sell, ddx);
        const int hhmm = m <= 120 ? (9 * 60 + 30 + m) / 60 * 100 + (9 * 60 + 30 + m) % 60
                                  : (13 * 60 + m - 120) / 60 * 100 + (13 * 60 + m - 120) % 60;
        PutLong(out, hhmm * 100);
        if (req.wType == 11260) {
            PutLong(out, std::llround(buy));
            PutLong(out, std::llround(sell));
        } else if (req.wType == 11262) {
            cum += ddx;
            PutRawFloat(out, ddx);
            PutRawFloat(out, static_cast<float>(cum));
        } else {
            netAmount += (buy - sell) / 10000;
            netVolume += (buy - sell) / 10000 / std::max(day.prices[static_cast<size_t>(m)], 0.01);
            PutRawFloat(out, static_cast<float>(netAmount));
            PutRawFloat(out, static_cast<float>(netVolume));
        }
    }
    server.Send(conn, req.dwSerial, static_cast<WORD>(req.wType + 1), 0, out);
    req.nLastMinute = nEnd - 1;
}

std::shared_ptr<ChartRequest> Stand(SimConnection& conn, const ReqHeader& request)
{
    auto p = std::make_shared<ChartRequest>();
    p->dwSerial = request.dwSerial;
    p->wType = request.wType;
    conn.charts[request.dwSerial] = p;
    return p;
}

}  // namespace

void HandleMinutes(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    DWORD dwCode = 0, dwDate = 0;
    if (body.size() < 10 || !ReadNetLong(body, 0, dwCode) || !ReadNetLong(body, 6, dwDate)) return;
    if (FailUnknownCode(server, conn, request, static_cast<int>(dwCode))) return;
    auto req = Stand(conn, request);
    req->nFullCode = static_cast<int>(dwCode);
    req->nKind = ReadShort(body, 4);
    req->nDate = static_cast<int>(dwDate) == server.Clock().Date() ? 0 : static_cast<int>(dwDate);
    const int nEnd = req->nDate != 0 ? 241 : NowMinute(server) + 1;
    SendMinutes(server, conn, *req, 0, std::max(nEnd, 0), 0);
    req->nLastMinute = nEnd - 1;
    if (req->nDate != 0) req->nDate = static_cast<int>(dwDate);
}

namespace {

// A field of a quote record in its quote units; the derived ids as the
// client derives them: best bid and ask, price-earnings ratio and turnover
// (percent of the circulating shares, which the record holds in 10,000 shares).
float QuoteFieldOf(const std::vector<unsigned char>& record, int nField, double dSharesPerUnit)
{
    auto at = [&](size_t nOffset) {
        float f = 0;
        std::memcpy(&f, record.data() + nOffset, 4);
        return f;
    };
    if (nField >= 0 && nField < 66) return at(20 + 4 * static_cast<size_t>(nField));
    switch (nField) {
    case -6: return at(20 + 4 * 7);
    case -8: return at(20 + 4 * 9);
    case -103: return at(12) != 0 ? at(20 + 4 * 2) / at(12) : 0.0f;
    case -104: return at(8) != 0 ? static_cast<float>(at(20 + 4 * 5) * dSharesPerUnit / at(8) / 100) : 0.0f;
    default: return 0;
    }
}

}  // namespace

namespace {

// The quote line of a stock with the fields asked (-1 the name), scaled as
// the wire carries them.
// Answers the quote line; a push (bPush) goes only when the figures moved
// since the last answer (after the close and over lunch they stand still).
void SendQuoteLine(CSimServer& server, SimConnection& conn, ChartRequest& req, bool bPush)
{
    const SimStock* s = server.Universe().Find(req.nFullCode);
    if (!s) return;
    std::vector<unsigned char> record;
    if (!server.Model().BuildRecord(s->nFullCode, server.Clock().Now(), record)) return;
    double dSharesPerUnit = 1, dYuanPerUnit = 10;
    server.Model().UnitsOf(s->nFullCode, dSharesPerUnit, dYuanPerUnit);
    FillLevel2QuoteFields(server, s->nFullCode, record);
    std::vector<BYTE> out;
    PutLong(out, s->nFullCode);
    PutLong(out, std::llround(s->dPreClose * 1000));
    PutShort(out, static_cast<int>(req.fields.size()));
    for (short nField : req.fields) {
        if (nField == -1) {
            char name[8] = {};
            std::memcpy(name, s->strName.data(), std::min<size_t>(8, s->strName.size()));
            out.insert(out.end(), name, name + 8);
            continue;
        }
        float v = QuoteFieldOf(record, nField, dSharesPerUnit);
        // The field's wire scale: what 1000 received becomes.
        const float unit = ScaleFieldValue(nField, 1000);
        const double scale = unit != 0 ? 1000.0 / unit : 1;
        PutLong(out, std::llround(v * scale));
    }
    if (bPush && out == req.lastAnswer) return;
    server.Send(conn, req.dwSerial, MSG_QUOTE_LINE_REPLY, 0, out);
    req.lastAnswer = std::move(out);
}

}  // namespace

void HandleQuoteLine(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    DWORD dwCode = 0;
    if (body.size() < 6 || !ReadNetLong(body, 0, dwCode)) return;
    if (FailUnknownCode(server, conn, request, static_cast<int>(dwCode))) return;
    const SimStock* s = server.Universe().Find(static_cast<int>(dwCode));
    const int n = std::clamp(ReadShort(body, 4), 0, static_cast<int>((body.size() - 6) / 2));
    auto req = Stand(conn, request);
    req->nFullCode = s->nFullCode;
    for (int k = 0; k < n; ++k) req->fields.push_back(static_cast<short>(ReadShort(body, 6 + 2 * static_cast<size_t>(k))));
    req->nLastTime = server.Clock().Now();
    SendQuoteLine(server, conn, *req, false);
}

void HandleBars(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    DWORD dwCode = 0;
    if (body.size() < 10 || !ReadNetLong(body, 0, dwCode)) return;
    auto req = Stand(conn, request);
    req->nFullCode = static_cast<int>(dwCode);
    req->nPeriod = std::clamp(ReadShort(body, 4), 1, 9);
    req->nCount = std::clamp(ReadShort(body, 6), 1, 32000);
    req->nSkip = std::max(ReadShort(body, 8), 0);
    AnswerBars(server, conn, *req, request.wType == 11103);
}

void HandleFlow(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    DWORD dwCode = 0;
    if (body.size() < 4 || !ReadNetLong(body, 0, dwCode)) return;
    auto req = Stand(conn, request);
    req->nFullCode = static_cast<int>(dwCode);
    SendFlow(server, conn, *req, NowMinute(server) + 1);
}

void PushCharts(CSimServer& server, SimConnection& conn)
{
    const int nNow = NowMinute(server);
    for (auto& [serial, p] : conn.charts) {
        ChartRequest& req = *p;
        if (req.wType == 11005) {
            // The quote line (the ten-level quote among it) moves with every
            // trade: it goes again whenever the simulated clock has moved, as
            // the trade lists beside it do, not once a minute.
            const int nTime = server.Clock().Now();
            if (nTime != req.nLastTime) {
                SendQuoteLine(server, conn, req, true);
                req.nLastTime = nTime;
            }
            continue;
        }
        if (req.wType == 11103 || req.wType == 11106) {
            // The newest bar follows the trades: it goes again whenever the
            // clock has moved and it changed, a new period's bar with the
            // period's first trade. Only the bars from the last one pushed
            // on are made.
            const int nTime = server.Clock().Now();
            if (nNow < 0 || nTime == req.nLastTime) continue;
            int nFrom = std::max(0, req.nLastTotal - 1), nTotal = 0;
            std::vector<SimBar> bars = Market(server).Bars(req.nFullCode, req.nPeriod, nTime, nFrom, &nTotal);
            if (nTotal > 0 && nFrom >= nTotal) {
                nFrom = nTotal - 1;
                bars = Market(server).Bars(req.nFullCode, req.nPeriod, nTime, nFrom, &nTotal);
            }
            SendBars(server, conn, req, bars, nFrom, nTotal, nFrom, nTotal, 1, req.wType == 11103, &req.lastAnswer);
            req.nLastTotal = nTotal;
            req.nLastMinute = nNow;
            req.nLastTime = nTime;
            continue;
        }
        // The running minute changes with each trade until its minute ends:
        // it goes again whenever the clock has moved, as the quote line does,
        // so a chart shows what the board beside it shows.
        const int nTime = server.Clock().Now();
        if (nNow < 0 || (nNow == req.nLastMinute && nTime == req.nLastTime)) continue;
        switch (req.wType) {
        case 11113:
            if (req.nDate != 0) break;
            SendMinutes(server, conn, req, std::max(req.nLastMinute, 0), nNow + 1, 1);
            req.nLastMinute = nNow;
            break;
        case 11260:
        case 11262:
        case 11263:
            SendFlow(server, conn, req, nNow + 1);
            req.nLastMinute = nNow;
            break;
        default: break;
        }
        req.nLastTime = nTime;
    }
}

CChartMarket& SharedChartMarket(CSimServer& server)
{
    static std::unique_ptr<CChartMarket> pMarket;
    if (!pMarket)
        pMarket = std::make_unique<CChartMarket>(server.Universe(), server.Model(), server.Options().seed,
                                                 server.Clock().Date());
    return *pMarket;
}

int SimMinuteAt(int t)
{
    if (t < 93000) return -1;
    if (t >= 150000) return 240;
    if (t >= 113000 && t < 130000) return 120;
    return static_cast<int>(TimeToMinuteIndex(t));
}

int SimNowMinute(CSimServer& server)
{
    return SimMinuteAt(server.Clock().Now());
}

SimHandler ChartHandlerOf(WORD wType)
{
    switch (wType) {
    case 11113: return &HandleMinutes;
    case 11005: return &HandleQuoteLine;
    case 11103:
    case 11106: return &HandleBars;
    default: return &HandleFlow;
    }
}
