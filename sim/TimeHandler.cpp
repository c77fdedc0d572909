// Request 11099: the server's date and time and the trading date.
#include "Handlers.h"
#include "net/MessageBodies.h"

void HandleServerTime(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE>)
{
    ServerTimeReply reply;
    reply.nServerDate = server.Clock().Date();
    reply.nServerTime = server.Clock().Now();
    reply.nTradeDate = server.Clock().Date();
    server.Send(conn, request.dwSerial, MSG_SERVER_TIME_REPLY, 0, EncodeServerTimeReply(reply));
}

// Request 11271: the connection test, echoed with its own type and body.
void HandleTest(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    server.Send(conn, request.dwSerial, MSG_TEST, 0, body);
}
