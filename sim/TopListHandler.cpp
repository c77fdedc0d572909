// Request 11108: the nine top lists of the stocks of a sector (a type mask).
// Turnover, five-minute big orders, outer-volume ratio and big buys and
// sells are generated per stock and simulated minute; each table's ten best
// go out as entries of table, row, code, previous close, name, last price and
// ranked value. The request stands: as the minutes and prices move, the
// entries that changed go out again.
#include <algorithm>
#include <cmath>
#include <memory>

#include "Handlers.h"
#include "StandingRequests.h"
#include "data/Goods.h"
#include "net/MessageBodies.h"

constexpr WORD MSG_TOP_LIST_REQ = 11108;
constexpr WORD MSG_TOP_LIST_ANSWER = 11109;

namespace {

struct Ranked
{
    const SimStock* pStock;
    int nValue;
};

// The received integer of table t's value for a stock at a minute.
int ValueOf(int nTable, int nFullCode, int nMinute)
{
    const double u = SimUnit(SimHash(static_cast<unsigned long long>(nFullCode), static_cast<unsigned>(nMinute),
                                     static_cast<unsigned>(nTable % 3 + (nTable >= 6 ? 10 : 0))));
    switch (nTable) {
    case 0: case 3: return static_cast<int>(u * 1500);         // turnover, % * 100
    case 1: case 4: return static_cast<int>((u - 0.5) * 2000); // big orders, % * 100
    case 2: case 5: return static_cast<int>(u * 20000);        // outer ratio, % * 100
    case 6: case 7: return static_cast<int>(u * 50000);        // hands
    default: return static_cast<int>(u * 1000);
    }
}

}  // namespace

void SendTopLists(CSimServer& server, SimConnection& conn, DWORD dwSerial, StandingRequest& req)
{
    const auto& stocks = server.Universe().Stocks();
    const auto& masks = SimTypeMasks(server.Universe());
    const int nNow = server.Clock().Now();
    const int nMinute = nNow / 100;
    if (nMinute != req.nRankedAt) {
        // A new minute: new values, ranked again.
        req.nRankedAt = nMinute;
        req.ranked.clear();
        for (int t = 0; t < 9; ++t) {
            std::vector<Ranked> ranked;
            for (size_t i = 0; i < stocks.size(); ++i)
                if (!stocks[i].bIndex && (masks[i] & static_cast<int>(req.dwMask)))
                    ranked.push_back({&stocks[i], ValueOf(t, stocks[i].nFullCode, nMinute)});
            // Tables 0-2 and 7 list the largest first, the others the smallest.
            const bool bDescending = t <= 2 || t == 7;
            std::stable_sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
                return bDescending ? a.nValue > b.nValue : a.nValue < b.nValue;
            });
            for (size_t r = 0; r < ranked.size() && r < 10; ++r) req.ranked.push_back(RankKey(t, ranked[r].pStock->nFullCode));
        }
    }
    // Each entry names its table and row, with the last price as it now stands.
    std::vector<std::vector<BYTE>> entries;
    int nTable = -1, nRow = 0;
    for (int nKey : req.ranked) {
        const int t = RankKeyTable(nKey);
        nRow = t == nTable ? nRow + 1 : 0;
        nTable = t;
        const SimStock* s = server.Universe().Find(RankKeyCode(nKey));
        std::vector<BYTE>& entry = entries.emplace_back();
        if (!s) continue;
        entry.push_back(static_cast<BYTE>(t));
        AppendNetWord(entry, static_cast<WORD>(nRow));
        AppendNetLong(entry, static_cast<DWORD>(s->nFullCode));
        AppendNetLong(entry, static_cast<DWORD>(std::llround(s->dPreClose * 1000)));
        char name[8] = {};
        std::copy_n(s->strName.data(), std::min<size_t>(s->strName.size(), 8), name);
        entry.insert(entry.end(), name, name + 8);
        AppendNetLong(entry, static_cast<DWORD>(std::llround(server.Model().PriceAt(s->nFullCode, nNow) * 1000)));
        AppendNetLong(entry, static_cast<DWORD>(ValueOf(t, s->nFullCode, nMinute)));
    }
    SendRankEntries(server, conn, dwSerial, MSG_TOP_LIST_ANSWER, req, std::move(entries));
}

void HandleTopList(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    DWORD dwMask = 0;
    if (!ReadNetLong(body, 0, dwMask)) {
        server.Verbose("malformed top-list request (serial %u) ignored", request.dwSerial);
        return;
    }
    StandingRequest req;
    req.wType = 11108;
    req.dwMask = dwMask;
    auto p = RegisterStanding(conn, request.dwSerial, std::move(req));
    SendTopLists(server, conn, request.dwSerial, *p);
    server.Verbose("top lists serial %u: %zu entries", request.dwSerial, p->ranked.size());
}
