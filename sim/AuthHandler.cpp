// Request 3: which quote server to use.
#include "Handlers.h"
#include "net/MessageBodies.h"

// A refused kind and an accepted one both leave through the one send at the end, so the client
// gets a reply either way.
void HandleServerRequest(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    AuthReply reply;
    WORD wKind = 0;
    // A body under two bytes leaves the kind at 0, which is then tested like one that was sent.
    if (body.size() >= 2) GetNetField(&wKind, body.data(), 2);
    if (wKind != SERVER_KIND_QUOTE) {
        reply.bFailed = TRUE;
        reply.bHasText = TRUE;
        reply.strText = "无该类服务器!";
    } else {
        reply.wKind = SERVER_KIND_QUOTE;
        reply.strAddress = server.Options().quoteHost.c_str();
        reply.wPort = static_cast<WORD>(server.QuotePort());
    }
    std::vector<BYTE> out = EncodeAuthReply(reply);
    server.Verbose("authentication: server kind %u asked, %s", wKind, reply.bFailed ? "refused" : "answered");
    // Flags and body come from the same reply, so they agree.
    server.Send(conn, FaultTarget::Auth, request.dwSerial, MSG_AUTH_REPLY, AuthReplyFlags(reply), out);
}
