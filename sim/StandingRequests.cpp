// Requests 11005 (index quote fields), 11020 (market statistics), 11107 (the
// nine ranking lists of a sector) and 30009 (all the day's trades of a
// stock), answered at once and again at every push as standing requests.
#include "StandingRequests.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "ChartMarket.h"
#include "Handlers.h"
#include "TradeModel.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "net/MessageBodies.h"

namespace {

constexpr WORD MSG_INDEX_QUOTE_REPLY = 11006;
constexpr WORD MSG_MARKET_STATS_REPLY = 11021;
constexpr WORD MSG_RANK_REPLY = 11108;
constexpr WORD MSG_TRADES_REPLY = 30010;
constexpr int kTradeRecordSize = 24;
// At most 340 records, as many as a message of 8192 bytes holds.
constexpr int kTradesPerMessage = (MAX_BODY_SIZE - 10) / kTradeRecordSize;

WORD ReadWord(std::span<const BYTE> body, size_t at)
{
    return static_cast<WORD>(body[at] << 8 | body[at + 1]);
}

// Ranking tables: field and direction, as the client's tables are set.
struct RankTableDef
{
    short nField;
    int nDir;
};
const RankTableDef kRankTables[9] = {{25, -1}, {31, -1}, {26, -1}, {25, 1}, {31, 1}, {26, 1}, {29, -1}, {23, -1}, {6, -1}};

void AppendName(std::vector<BYTE>& out, const std::string& name)
{
    char sz[8] = {};
    std::copy_n(name.data(), std::min<size_t>(name.size(), 8), sz);
    out.insert(out.end(), sz, sz + 8);
}

void AppendRankEntry(std::vector<BYTE>& out, int nTable, const SimStock& s, const CGoods& g)
{
    out.push_back(static_cast<BYTE>(nTable));
    AppendNetLong(out, static_cast<DWORD>(s.nFullCode));
    AppendNetLong(out, static_cast<DWORD>(ToWireValue(0, g.m_fValues[0])));
    AppendName(out, s.strName);
    AppendNetLong(out, static_cast<DWORD>(ToWireValue(2, g.m_fValues[2])));
    AppendNetLong(out, static_cast<DWORD>(ToWireValue(const_cast<CGoods&>(g), kRankTables[nTable].nField)));
}

}  // namespace

const std::vector<int>& SimTypeMasks(const CUniverse& universe)
{
    static std::vector<int> masks;
    if (masks.empty()) {
        for (const SimStock& s : universe.Stocks()) {
            CGoods g;
            g.m_cMarket = static_cast<signed char>(s.nFullCode / 1000000);
            g.m_nCode = s.nFullCode % 1000000;
            g.SetTypeMask();
            masks.push_back(g.m_nTypeMask);
        }
    }
    return masks;
}

bool SimQuoteOf(CSimServer& server, int nFullCode, CGoods& g)
{
    const SimStock* s = server.Universe().Find(nFullCode);
    std::vector<unsigned char> record;
    if (!s || !server.Model().BuildRecord(nFullCode, server.Clock().Now(), record)) return false;
    g.m_cMarket = static_cast<signed char>(nFullCode / 1000000);
    g.m_nCode = nFullCode % 1000000;
    g.SetName(s->strName.c_str(), static_cast<int>(std::min<size_t>(s->strName.size(), GOODS_NAME_SIZE)));
    g.SetTypeMask();
    // The kind decides the units the record counts its volumes in.
    g.CalcKind();
    g.m_fFloatShares = static_cast<float>(s->dFloatShares);
    g.m_fEps = static_cast<float>(s->dEps);
    SimGoodsFromRecord(record, server.Clock().Now(), g);
    return true;
}

int ToWireValue(CGoods& g, short nField)
{
    // The record already holds every value in its quote units.
    return ToWireValue(nField, g.GetFieldValue(nField));
}

int ToWireValue(short nField, double dValue)
{
    const double dScale = std::round(1.0 / ScaleFieldValue(nField, 1));
    const double dRaw = std::round(dValue * dScale);
    return static_cast<int>(std::clamp(dRaw, -2147483648.0, 2147483647.0));
}

void SendIndexQuote(CSimServer& server, SimConnection& conn, DWORD dwSerial, StandingRequest& req, bool bPush)
{
    CGoods g;
    if (!SimQuoteOf(server, req.nFullCode, g)) return;
    std::vector<BYTE> out;
    AppendNetLong(out, static_cast<DWORD>(req.nFullCode));
    AppendNetLong(out, static_cast<DWORD>(ToWireValue(0, g.m_fValues[0])));
    AppendNetWord(out, static_cast<WORD>(req.fields.size()));
    for (short f : req.fields) {
        // The name (a chart's quote line of an index asks it) goes as its
        // 8 bytes, as in every 11006 reply.
        if (f == -1) out.insert(out.end(), g.m_szName, g.m_szName + GOODS_NAME_SIZE);
        else AppendNetLong(out, static_cast<DWORD>(ToWireValue(g, f)));
    }
    if (bPush && out == req.lastAnswer) return;
    server.Send(conn, dwSerial, MSG_INDEX_QUOTE_REPLY, 0, out);
    req.lastAnswer = std::move(out);
}

namespace {

// The statistics of a market (its byte as the request names it) at the
// clock's second, made once for every standing request that names it: each
// push round asks them again and they walk every stock of the market.
const std::vector<BYTE>& MarketStatsBody(CSimServer& server, BYTE byMarket)
{
    CSimServer::SecondsBody& kept = server.MarketStatsMade(byMarket);
    if (kept.nTime == server.Clock().Now()) return kept.body;
    kept.nTime = server.Clock().Now();
    // The statistics of every stock of the market (market 9, the CY board,
    // counts the Shenzhen codes of 300000 and above).
    const int nMarket = byMarket == 0 ? 0 : 1;
    int nUp = 0, nDown = 0, nFlat = 0, nHalted = 0;
    const bool bClosed = server.Clock().Now() >= 150000;
    double dBid = 0, dAsk = 0, dShares = 0;
    CGoods g;
    for (const SimStock& s : server.Universe().Stocks()) {
        if (!SimCountsInBreadth(s.bIndex, s.nFullCode, nMarket)) continue;
        if (byMarket == 9 && s.nFullCode % 1000000 < 300000) continue;
        if (!SimQuoteOf(server, s.nFullCode, g)) continue;
        dShares += s.dFloatShares;
        // A stock that has not traded yet has neither moved nor been
        // suspended: it counts in no figure until it trades, and only one
        // that dealt nothing the whole session counts as suspended.
        if (g.m_fValues[5] <= 0) nHalted += bClosed ? 1 : 0;
        else if (g.m_fValues[2] > g.m_fValues[0]) ++nUp;
        else if (g.m_fValues[2] < g.m_fValues[0]) ++nDown;
        else ++nFlat;
        // The levels count in the record's volume unit (a bond: hands).
        const double dPerUnit = g.SharesPerVolumeUnit();
        for (int f : {8, 12, 16, 33, 35}) dBid += g.m_fValues[f] * dPerUnit;
        for (int f : {10, 14, 18, 37, 39}) dAsk += g.m_fValues[f] * dPerUnit;
    }
    const int nIndex = byMarket == 0 ? 1 : 1399001;
    CGoods idx;
    SimQuoteOf(server, nIndex, idx);
    const double dRatio = dBid + dAsk > 0 ? (dBid - dAsk) / (dBid + dAsk) * 100 : 0;
    // The bid and ask totals in 万手 (dBid and dAsk count shares).
    const double dValues[11] = {dBid / 1e6, dAsk / 1e6, dRatio, (dBid - dAsk) / 1e6,
                                idx.GetFieldValue(25), idx.GetFieldValue(22), idx.m_fValues[0], double(nUp),
                                double(nFlat), double(nDown), double(nHalted)};
    const short kFields[11] = {-7, -9, 26, 27, 25, 22, 0, -3, -5, -4, -2};
    std::vector<BYTE>& out = kept.body;
    out.clear();
    out.push_back(byMarket);
    AppendNetLong(out, static_cast<DWORD>(ToWireValue(0, idx.m_fValues[0])));
    // The share total in 10,000,000 shares: the client multiplies by 1000
    // into its record's 10,000 shares.
    AppendNetLong(out, static_cast<DWORD>(std::llround(dShares / 1000)));
    out.resize(out.size() + 8 + 40, 0);
    for (int k = 0; k < 11; ++k) AppendNetLong(out, static_cast<DWORD>(ToWireValue(kFields[k], dValues[k])));
    return out;
}

}  // namespace

void SendMarketStats(CSimServer& server, SimConnection& conn, DWORD dwSerial, StandingRequest& req, bool bPush)
{
    const std::vector<BYTE>& out = MarketStatsBody(server, req.byMarket);
    // Pushed again only when a figure moved.
    if (bPush && out == req.lastAnswer) return;
    server.Send(conn, dwSerial, MSG_MARKET_STATS_REPLY, 0, out);
    req.lastAnswer = out;
}

std::shared_ptr<StandingRequest> RegisterStanding(SimConnection& conn, DWORD dwSerial, StandingRequest req)
{
    auto p = std::make_shared<StandingRequest>(std::move(req));
    conn.standing[dwSerial] = p;
    return p;
}

void SendRankEntries(CSimServer& server, SimConnection& conn, DWORD dwSerial, WORD wReplyType, StandingRequest& req,
                     std::vector<std::vector<BYTE>> entries)
{
    bool bWhole = false;
    size_t nEntries = 0;
    const std::vector<BYTE> body = req.sent.Update(req.ranked, std::move(entries), bWhole, nEntries);
    if (!bWhole && nEntries == 0) return;
    std::vector<BYTE> out;
    AppendNetLong(out, req.dwMask);
    out.push_back(bWhole ? 0 : 1);
    AppendNetWord(out, static_cast<WORD>(nEntries));
    out.insert(out.end(), body.begin(), body.end());
    server.Send(conn, dwSerial, wReplyType, 0, out);
}

void SendRankLists(CSimServer& server, SimConnection& conn, DWORD dwSerial, StandingRequest& req)
{
    // The lists ranked again as the clock moves (a server ranks as the
    // quotes come), so each table stands in its order.
    const int nNow = server.Clock().Now();
    if (nNow == req.nRankedAt) return;
    req.nRankedAt = nNow;
    const auto& stocks = server.Universe().Stocks();
    const auto& masks = SimTypeMasks(server.Universe());
    std::vector<std::pair<const SimStock*, std::unique_ptr<CGoods>>> members;
    for (size_t i = 0; i < stocks.size(); ++i) {
        if (stocks[i].bIndex || !(masks[i] & static_cast<int>(req.dwMask))) continue;
        auto g = std::make_unique<CGoods>();
        if (SimQuoteOf(server, stocks[i].nFullCode, *g)) members.emplace_back(&stocks[i], std::move(g));
    }
    req.ranked.clear();
    std::vector<std::vector<BYTE>> entries;
    for (int t = 0; t < 9; ++t) {
        const RankTableDef& table = kRankTables[t];
        std::stable_sort(members.begin(), members.end(), [&](const auto& a, const auto& b) {
            const float va = a.second->GetFieldValue(table.nField), vb = b.second->GetFieldValue(table.nField);
            return table.nDir < 0 ? va > vb : va < vb;
        });
        for (size_t r = 0; r < members.size() && r < 10; ++r) {
            req.ranked.push_back(RankKey(t, members[r].first->nFullCode));
            AppendRankEntry(entries.emplace_back(), t, *members[r].first, *members[r].second);
        }
    }
    SendRankEntries(server, conn, dwSerial, MSG_RANK_REPLY, req, std::move(entries));
}

void SendTrades(CSimServer& server, SimConnection& conn, DWORD dwSerial, StandingRequest& req)
{
    SimDay day;
    if (!SharedChartMarket(server).Day(req.nFullCode, 0, day)) return;
    const std::vector<SimTrade> trades = SimTradesOf(server.Options().seed, req.nFullCode, day, server.Clock().Now());
    // Volumes in shares, or hands for an index and the bond-like kinds.
    double dSharesPerUnit = 1, dYuanPerUnit = 10;
    server.Model().UnitsOf(req.nFullCode, dSharesPerUnit, dYuanPerUnit);
    // The first answer carries the whole day so far; later pushes the new
    // trades, every message announcing the day's total.
    while (req.nTradesSent < trades.size()) {
        const size_t n = std::min<size_t>(kTradesPerMessage, trades.size() - req.nTradesSent);
        std::vector<BYTE> out;
        AppendNetLong(out, static_cast<DWORD>(req.nFullCode));
        AppendNetLong(out, static_cast<DWORD>(trades.size()));
        AppendNetWord(out, static_cast<WORD>(n));
        for (size_t i = 0; i < n; ++i) {
            const SimTrade& t = trades[req.nTradesSent + i];
            AppendNetLong(out, static_cast<DWORD>(req.nFullCode));
            AppendNetLong(out, static_cast<DWORD>(t.nTime));
            AppendNetLong(out, static_cast<DWORD>(t.nPrice));
            AppendNetLong(out, static_cast<DWORD>(SimWireVolume(t, dSharesPerUnit)));
            AppendNetLong(out, static_cast<DWORD>(t.nSide));
            AppendNetLong(out, 0);
        }
        req.nTradesSent += n;
        server.Send(conn, dwSerial, MSG_TRADES_REPLY, 0, out);
    }
}

void HandleIndexQuote(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    DWORD dwCode = 0;
    if (!ReadNetLong(body, 0, dwCode) || body.size() < 6) return;
    const size_t n = ReadWord(body, 4);
    if (body.size() < 6 + 2 * n) return;
    StandingRequest req;
    req.wType = 11005;
    req.nFullCode = static_cast<int>(dwCode);
    for (size_t i = 0; i < n; ++i) req.fields.push_back(static_cast<short>(ReadWord(body, 6 + 2 * i)));
    SendIndexQuote(server, conn, request.dwSerial, *RegisterStanding(conn, request.dwSerial, std::move(req)));
}

void HandleMarketStats(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    if (body.empty()) return;
    StandingRequest req;
    req.wType = 11020;
    req.byMarket = body[0];
    SendMarketStats(server, conn, request.dwSerial, *RegisterStanding(conn, request.dwSerial, std::move(req)));
}

void HandleRankLists(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    DWORD dwMask = 0;
    if (!ReadNetLong(body, 0, dwMask)) return;
    StandingRequest req;
    req.wType = 11107;
    req.dwMask = dwMask;
    SendRankLists(server, conn, request.dwSerial, *RegisterStanding(conn, request.dwSerial, std::move(req)));
}

void HandleDayTrades(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    DWORD dwCode = 0;
    if (!ReadNetLong(body, 0, dwCode) || FailUnknownCode(server, conn, request, static_cast<int>(dwCode))) return;
    StandingRequest req;
    req.wType = 30009;
    req.nFullCode = static_cast<int>(dwCode);
    SendTrades(server, conn, request.dwSerial, *RegisterStanding(conn, request.dwSerial, std::move(req)));
}

void PushStanding(CSimServer& server, SimConnection& conn)
{
    for (auto& [serial, p] : conn.standing) {
        switch (p->wType) {
        case 11005: SendIndexQuote(server, conn, serial, *p, true); break;
        case 11020: SendMarketStats(server, conn, serial, *p, true); break;
        case 11107: SendRankLists(server, conn, serial, *p); break;
        case 11108: SendTopLists(server, conn, serial, *p); break;
        case 30009: SendTrades(server, conn, serial, *p); break;
        default: break;
        }
    }
}
