// How data sets reach the quote server: a standing request by serial. The
// server connection implements it and installs it while a view with a quote
// socket exists; with none installed, data sets send nothing.
#pragma once

#include "platform/WinTypes.h"

class CDataRequestSink
{
public:
    virtual ~CDataRequestSink() = default;
    // Sends the request of serial dwSerial (type wType, nLength body bytes),
    // creating its request record when the socket has none.
    virtual void SendRequest(DWORD dwSerial, WORD wType, const BYTE* pBody, int nLength) = 0;
    // Withdraws the request of that serial (sent again with type 0 and no
    // body); nothing when the socket holds no such request.
    virtual void WithdrawRequest(DWORD dwSerial) = 0;
    // Whether the socket still holds a request record of that serial (a
    // standing request keeps its serial until it is withdrawn or the
    // connection drops its records); asked from any thread.
    virtual BOOL HoldsSerial(DWORD dwSerial) = 0;
};

// The installed sink, or NULL.
CDataRequestSink* GetDataRequestSink();
void SetDataRequestSink(CDataRequestSink* pSink);
