// Request 11002: the login, checked against the accepted users.
#include "Handlers.h"
#include "net/MessageBodies.h"

// Checks the decoded name and password against the option's user table and sends one reply for
// either outcome.
void HandleLogin(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    const SimOptions& o = server.Options();
    LoginRequest req;
    LoginReply reply;
    reply.bHasText = TRUE;
    reply.dwUpdateOffer = o.updateOffer;
    reply.dwAccountKind = o.accountKind;
    auto it = o.users.end();
    // The iterator stays at end when decoding fails, so such a body is refused before it->second
    // is read, and is logged as an unknown user.
    if (DecodeLoginRequest(body, req)) it = o.users.find(req.strUser.str());
    if (it == o.users.end() || it->second != req.strPassword.str()) {
        // The client gets one text for both causes; only the log tells them apart.
        reply.bRefused = TRUE;
        reply.strText = "用户名或密码错误!";
        server.Log("login refused (%s)", it == o.users.end() ? "unknown user" : "wrong password");
    } else {
        reply.strText = o.welcome.c_str();
        conn.bLoggedIn = true;
        conn.user = req.strUser.str();
        server.ReleaseClock();
        server.Log("login of %s accepted", conn.user.c_str());
    }
    std::vector<BYTE> out = EncodeLoginReply(reply);
    server.Send(conn, FaultTarget::Login, request.dwSerial, MSG_LOGIN_REPLY, LoginReplyFlags(reply), out);
}
