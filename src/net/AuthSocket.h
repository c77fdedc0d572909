// The first connection of every session: asks the authentication server
// which quote server to use and starts the quote-server socket on it.
#pragma once

#include "net/QuoteSocket.h"

// The authentication server's port. Section System key AuthPort of the
// settings file overrides it (a test or demo peer on another port).
constexpr short AUTH_SERVER_PORT = 32000;
short GetAuthServerPort();

class CAuthSocket : public CQuoteSocket
{
public:
    CAuthSocket() = default;

    // Request 3 with the wanted server kind 11, appended to the records and
    // the queue (the caller asks for notifications).
    void SendServerRequest();

protected:
    void OnConnecting() override;
    void OnConnected(BOOL bOk) override;
    void OnPacket() override;

private:
    // The answer failed with a reason: disconnect and go offline.
    void Fail(CString strReason);
};
