// Request 11122: a standing subscription to one stock's intraday pushes
// (11123 under the request's serial), and type 0, its withdrawal.
#include <map>
#include <utility>
#include <vector>

#include "Handlers.h"
#include "Level2Book.h"
#include "Level2TickHandlers.h"
#include "net/MessageBodies.h"

namespace {

int DaySeconds(int nTime) { return nTime / 10000 * 3600 + nTime / 100 % 100 * 60 + nTime % 100; }
int Hhmmss(int nSeconds) { return nSeconds / 3600 * 10000 + nSeconds / 60 % 60 * 100 + nSeconds % 60; }
// The minute a record taken at a second of the day is kept under.
int RecordMinute(int nSeconds) { return CQuoteModel::RecordTime(Hhmmss(nSeconds)) / 100; }

// The record of a stock taken at nTaken. The last one made of each stock is
// kept: every connection pushed the stock at the same second gets it as it
// is (the pushes run on the server's one loop).
const std::vector<unsigned char>* RecordAt(CSimServer& server, int nFullCode, int nTaken)
{
    static std::map<int, std::pair<int, std::vector<unsigned char>>> made;
    auto it = made.find(nFullCode);
    if (it != made.end() && it->second.first == nTaken) return &it->second.second;
    std::vector<unsigned char> record;
    if (!server.Model().BuildRecord(nFullCode, nTaken, record)) return nullptr;
    // The ten levels and the order-book figures as the quote line had them
    // then, so a replayed board shows what the live one showed.
    FillLevel2QuoteFields(server, nFullCode, record, nTaken);
    FillOrderQueueSnapshot(server, nFullCode, nTaken, record);
    auto& kept = made[nFullCode];
    kept = {nTaken, std::move(record)};
    return &kept.second;
}

// The record taken at nTaken, pushed at the clock's nNow.
bool PushRecord(CSimServer& server, SimConnection& conn, DWORD dwSerial, int nFullCode, int nTaken, int nNow)
{
    const std::vector<unsigned char>* record = RecordAt(server, nFullCode, nTaken);
    if (!record) return false;
    std::vector<BYTE> body = EncodeStockPush(nFullCode, nNow, *record);
    server.Send(conn, FaultTarget::Push, dwSerial, MSG_STOCK_PUSH, 0, body);
    return true;
}

}  // namespace

void PushStock(CSimServer& server, SimConnection& conn, DWORD dwSerial, int nFullCode)
{
    const int nTime = server.Clock().Now();
    // The client keeps the last record of each minute for its replay. One
    // that fell behind (the pushes wait while it reads) missed the last
    // records of some minutes: they go first, taken at each minute's last
    // second, so it still has a record a minute. A new subscription counts
    // as pushed up to just before the open: it gets the whole day so far.
    auto last = conn.pushedAt.find(nFullCode);
    if (last != conn.pushedAt.end()) {
        const int nFrom = DaySeconds(last->second), nTo = DaySeconds(nTime);
        for (int s = nFrom / 60 * 60 + 59; s < nTo; s += 60)
            if (s > nFrom && RecordMinute(s) != RecordMinute(s + 1))
                PushRecord(server, conn, dwSerial, nFullCode, Hhmmss(s), nTime);
    }
    if (PushRecord(server, conn, dwSerial, nFullCode, nTime, nTime)) conn.pushedAt[nFullCode] = nTime;
}

void HandleIntradaySubscribe(CSimServer& server, SimConnection& conn, const ReqHeader& request,
                             std::span<const BYTE> body)
{
    DWORD dwCode = 0;
    if (!ReadNetLong(body, 0, dwCode) || !server.Universe().Find(static_cast<int>(dwCode))) {
        server.Verbose("intraday subscription for an unknown stock %u ignored", dwCode);
        return;
    }
    conn.subscriptions[request.dwSerial] = static_cast<int>(dwCode);
    // A new subscription is a new set on the client's side (its replay
    // reads it): it gets the day from its start, the figures before the open
    // and each minute's record, whatever this connection sent the stock
    // before. The stocks pushed unasked get no such backlog.
    conn.pushedAt[static_cast<int>(dwCode)] = 92958;
    PushStock(server, conn, request.dwSerial, static_cast<int>(dwCode));
}

void HandleWithdraw(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE>)
{
    if (conn.subscriptions.erase(request.dwSerial) + conn.quoteLists.erase(request.dwSerial) +
        conn.standing.erase(request.dwSerial) + conn.charts.erase(request.dwSerial) +
        conn.level2.erase(request.dwSerial) + conn.level2Tick.erase(request.dwSerial))
        server.Verbose("serial %u withdrawn", request.dwSerial);
}
