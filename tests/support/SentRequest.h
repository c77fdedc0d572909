// A request the socket holds queued, sent as the socket would send it: what a
// test, benchmark or fuzz target that hands a reply to a record does first,
// since a requester pairs replies with the requests that went out.
#pragma once

#include <algorithm>

#include "net/QuoteSocket.h"
#include "net/SockData.h"

namespace testsupport {

inline void SendQueuedRequest(CQuoteSocket& socket, DWORD dwSerial)
{
    CSockData* pData = socket.GetSockData(dwSerial);
    auto it = std::find(socket.m_sendQueue.begin(), socket.m_sendQueue.end(), dwSerial);
    if (!pData || it == socket.m_sendQueue.end() || pData->m_header.wType == 0) return;
    socket.m_sendQueue.erase(it);
    ++pData->m_nAsked;
}

}  // namespace testsupport
