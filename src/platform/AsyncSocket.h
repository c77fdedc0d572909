// The asynchronous TCP socket: a non-blocking BSD socket whose connect,
// receive, send and close notifications arrive on the UI thread through the
// Qt event loop. Error codes are the system's socket error numbers (10035
// would block, 10053 connection aborted, ...), so callers compare them as the
// system does.
#pragma once

#include "platform/WinTypes.h"

namespace platform_detail {
class SocketHub;
}

// Notification bits of AsyncSelect and Create.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;
constexpr long FD_ALL_EVENTS = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

constexpr int INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// Socket error numbers.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAHOST_NOT_FOUND = 11001;

// The last socket error of the calling thread.
int WSAGetLastError();

class CAsyncSocket
{
public:
    CAsyncSocket();
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // A TCP stream socket, bound to the local port and address when given
    // (0 and NULL: any), asking for the notifications in lEvent.
    BOOL Create(UINT nSocketPort = 0, long lEvent = FD_ALL_EVENTS, LPCSTR lpszSocketAddress = nullptr);
    // Starts a connect to a dotted IPv4 address or a host name. It always
    // completes through OnConnect: with 0 on success, with the error number
    // otherwise, also when the connect fails at once (the call then returns
    // FALSE with that error). A connect in progress returns FALSE with
    // WSAEWOULDBLOCK, as a non-blocking connect does.
    BOOL Connect(LPCSTR lpszHostAddress, UINT nHostPort);
    // Bytes read (0: the peer closed), or SOCKET_ERROR with WSAEWOULDBLOCK
    // when nothing waits. Each call re-arms the receive notification.
    int Receive(void* lpBuf, int nBufLen);
    // Bytes written, or SOCKET_ERROR; WSAEWOULDBLOCK arms a send notification
    // for when there is room again.
    int Send(const void* lpBuf, int nBufLen);
    // Replaces the wanted notifications. Asking for FD_WRITE on a connected
    // socket with room to send produces a fresh send notification; asking for
    // FD_READ re-arms the receive notification.
    BOOL AsyncSelect(long lEvent = FD_ALL_EVENTS);
    void Close();

    static int GetLastError() { return WSAGetLastError(); }

    int m_hSocket;

protected:
    virtual void OnReceive(int nErrorCode);
    virtual void OnSend(int nErrorCode);
    virtual void OnConnect(int nErrorCode);
    virtual void OnClose(int nErrorCode);

private:
    friend class platform_detail::SocketHub;
    platform_detail::SocketHub* m_pHub;
};
