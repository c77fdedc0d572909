// Request 11122: a standing subscription to one stock's intraday pushes
// (11123 under the request's serial), and type 0, its withdrawal.
#include "Handlers.h"
#include "Level2Book.h"
#include "Level2TickHandlers.h"
#include "net/MessageBodies.h"

void PushStock(CSimServer& server, SimConnection& conn, DWORD dwSerial, int nFullCode)
{
    int nTime = server.Clock().Now();
    std::vector<unsigned char> record;
    if (!server.Model().BuildRecord(nFullCode, nTime, record)) return;
    FillOrderQueueSnapshot(server, nFullCode, record);
    std::vector<BYTE> body = EncodeStockPush(nFullCode, nTime, record);
    server.Send(conn, FaultTarget::Push, dwSerial, MSG_STOCK_PUSH, 0, body);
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
    PushStock(server, conn, request.dwSerial, static_cast<int>(dwCode));
}

void HandleWithdraw(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE>)
{
    if (conn.subscriptions.erase(request.dwSerial) + conn.quoteLists.erase(request.dwSerial) +
        conn.standing.erase(request.dwSerial) + conn.charts.erase(request.dwSerial) +
        conn.level2.erase(request.dwSerial) + conn.level2Tick.erase(request.dwSerial))
        server.Verbose("serial %u withdrawn", request.dwSerial);
}
