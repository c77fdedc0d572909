/*
 * Implements a non-blocking TCP client socket whose events arrive as virtual calls from the Qt
 * event loop. CAsyncSocket makes the system calls, while its SocketHub owns the notifiers and the
 * connection state and calls the owner back. Create attaches a descriptor to the hub, Connect
 * starts the connection, and Connected then arms reading and posts the first send notification.
 * Each notifier is switched off when it fires and is armed again by Receive, Send or AsyncSelect.
 * Failures go through Fail, which stores the code that WSAGetLastError returns.
 */
#include "platform/AsyncSocket.h"

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One value per thread, written on failure and not reset by success, so it is meaningful just
// after a call that failed.
thread_local int t_lastError = 0;

// Several causes share a code: EPIPE is reported as a reset connection, EINPROGRESS as
// would-block, and a value not listed here as WSAEINVAL.
int MapErrno(int e)
{
    switch (e) {
    case 0: return 0;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: return WSAEMFILE;
    case ENFILE: return WSAEMFILE;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

// Returns SOCKET_ERROR for the calls that yield a count. The BOOL functions write "Fail(...),
// FALSE" because -1 itself would count as true.
int Fail(int wsaError)
{
    t_lastError = wsaError;
    return SOCKET_ERROR;
}

// Dotted IPv4 text or a host name to an IPv4 address in network order.
bool ResolveIPv4(const char* host, in_addr* out)
{
    if (!host || !*host) return false;
    if (inet_pton(AF_INET, host, out) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    // A name lookup blocks the calling thread until it is answered; the first address in the list
    // is taken.
    if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return false;
    *out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    freeaddrinfo(res);
    return true;
}

}  // namespace

int WSAGetLastError()
{
    return t_lastError;
}

namespace platform_detail {

// The Qt side of one socket: its two notifiers and its deferred
// notifications. Every deferred call carries the generation of the handle it
// was made for, so nothing meant for a closed handle reaches a new one.
class SocketHub : public QObject
{
public:
    explicit SocketHub(CAsyncSocket* owner) : m_owner(owner) {}

    // Null once the owning socket has been destroyed; the hub outlives it until the event loop
    // deletes it.
    CAsyncSocket* m_owner;
    int m_fd = INVALID_SOCKET;
    // Raised by both Attach and Detach, so a call queued before a close no longer matches, even if
    // the same descriptor number comes back.
    unsigned m_generation = 0;
    long m_events = 0;
    bool m_connecting = false;
    bool m_connected = false;
    bool m_closeDelivered = false;
    bool m_writePosted = false;
    QSocketNotifier* m_read = nullptr;
    QSocketNotifier* m_write = nullptr;

    // Both notifiers start disabled: there is nothing to read or write until a connect has been
    // started.
    void Attach(int fd)
    {
        m_fd = fd;
        ++m_generation;
        m_connecting = m_connected = m_closeDelivered = m_writePosted = false;
        m_read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        m_read->setEnabled(false);
        QObject::connect(m_read, &QSocketNotifier::activated, this, [this] { OnReadable(); });
        m_write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        m_write->setEnabled(false);
        QObject::connect(m_write, &QSocketNotifier::activated, this, [this] { OnWritable(); });
    }

    void Detach()
    {
        // The notifiers may be the ones whose signal is running: disable now,
        // delete later.
        for (QSocketNotifier* n : {m_read, m_write}) {
            if (n) {
                // Must happen before the descriptor is closed below, since the system may give the
                // same number to another file at once.
                n->setEnabled(false);
                n->deleteLater();
            }
        }
        m_read = m_write = nullptr;
        if (m_fd != INVALID_SOCKET) ::close(m_fd);
        m_fd = INVALID_SOCKET;
        ++m_generation;
        m_connecting = m_connected = m_writePosted = false;
    }

    void ArmRead()
    {
        // FD_CLOSE alone is enough to watch for reading, because the end of the stream shows up as
        // readability.
        if (m_read && m_connected && !m_closeDelivered && (m_events & (FD_READ | FD_CLOSE)))
            m_read->setEnabled(true);
    }

    // Queues the outcome so that OnConnect runs from the event loop and not inside the caller's
    // Connect.
    void PostConnect(int error)
    {
        unsigned gen = m_generation;
        QMetaObject::invokeMethod(this, [this, gen, error] {
            if (gen != m_generation || !m_owner) return;
            m_connecting = false;
            if (error == 0) Connected();
            else if (m_events & FD_CONNECT) m_owner->OnConnect(error);
        }, Qt::QueuedConnection);
    }

    void PostWrite()
    {
        // Requests made before the queued call has run collapse into one OnSend.
        if (m_writePosted) return;
        m_writePosted = true;
        unsigned gen = m_generation;
        QMetaObject::invokeMethod(this, [this, gen] {
            if (gen != m_generation || !m_owner) return;
            m_writePosted = false;
            if (m_connected && (m_events & FD_WRITE)) m_owner->OnSend(0);
        }, Qt::QueuedConnection);
    }

    void Connected()
    {
        m_connected = true;
        unsigned gen = m_generation;
        if (m_events & FD_CONNECT) m_owner->OnConnect(0);
        // OnConnect may have closed, reopened or destroyed the socket; the generation and the
        // owner tell whether this connection is still the current one.
        if (gen != m_generation || !m_owner) return;
        ArmRead();
        // A fresh connection has room to send.
        if (m_events & FD_WRITE) PostWrite();
    }

    void OnWritable()
    {
        // A socket with room stays writable, so an enabled notifier would fire over and over.
        m_write->setEnabled(false);
        if (m_connecting) {
            m_connecting = false;
            int err = 0;
            socklen_t len = sizeof(err);
            // Writability ends a pending connect whether it succeeded or failed; SO_ERROR tells
            // which, with 0 for success.
            if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            if (err == 0) Connected();
            else if (m_events & FD_CONNECT) m_owner->OnConnect(MapErrno(err));
            return;
        }
        if (m_connected && (m_events & FD_WRITE)) m_owner->OnSend(0);
    }

    void OnReadable()
    {
        // Like the system's sockets: one receive notification until the
        // owner reads again.
        m_read->setEnabled(false);
        char probe;
        // Peeking leaves the byte in the queue for the owner's Receive while telling data, end of
        // stream and error apart.
        ssize_t n = ::recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            if (m_events & FD_READ) m_owner->OnReceive(0);
            return;
        }
        // A wake-up with nothing to read must arm the notifier again here, as the owner is not
        // told and so will not call Receive.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            m_read->setEnabled(true);
            return;
        }
        // End of stream or a broken connection: one close notification.
        int error = n == 0 ? 0 : MapErrno(errno);
        // Set before the callback, so that a Receive made inside OnClose cannot arm reading again
        // and cause a second close notification.
        m_closeDelivered = true;
        if (m_events & FD_CLOSE) m_owner->OnClose(error);
    }

    void ArmWriteWhenWritable()
    {
        if (!m_connected || !(m_events & FD_WRITE)) return;
        // A zero timeout only asks for the present state: with room now the notification is
        // queued, otherwise the write notifier waits for it.
        pollfd p{m_fd, POLLOUT, 0};
        if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT)) PostWrite();
        else if (m_write) m_write->setEnabled(true);
    }
};

}  // namespace platform_detail

using platform_detail::SocketHub;

CAsyncSocket::CAsyncSocket() : m_hSocket(INVALID_SOCKET), m_pHub(new SocketHub(this)) {}

CAsyncSocket::~CAsyncSocket()
{
    // Comes before the owner is cleared, so that the notifiers are off and the descriptor closed
    // while the hub is deleted later.
    Close();
    // The destructor may run inside one of this socket's own notifications.
    m_pHub->m_owner = nullptr;
    m_pHub->deleteLater();
}

BOOL CAsyncSocket::Create(UINT nSocketPort, long lEvent, LPCSTR lpszSocketAddress)
{
    if (m_hSocket != INVALID_SOCKET) return Fail(WSAEINVAL), FALSE;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(MapErrno(errno)), FALSE;
    int one = 1;
    // Turns off Nagle's algorithm, so small writes are not held back to be joined with later ones.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    if (nSocketPort != 0 || (lpszSocketAddress && *lpszSocketAddress)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(static_cast<uint16_t>(nSocketPort));
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        if (lpszSocketAddress && *lpszSocketAddress && inet_pton(AF_INET, lpszSocketAddress, &local.sin_addr) != 1) {
            ::close(fd);
            return Fail(WSAEINVAL), FALSE;
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
            // Saved first because close may overwrite errno.
            int e = errno;
            ::close(fd);
            return Fail(MapErrno(e)), FALSE;
        }
    }
    m_hSocket = fd;
    m_pHub->Attach(fd);
    m_pHub->m_events = lEvent;
    return TRUE;
}

BOOL CAsyncSocket::Connect(LPCSTR lpszHostAddress, UINT nHostPort)
{
    if (m_hSocket == INVALID_SOCKET) return Fail(WSAENOTSOCK), FALSE;
    if (m_pHub->m_connecting || m_pHub->m_connected) return Fail(m_pHub->m_connected ? WSAEISCONN : WSAEALREADY), FALSE;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(nHostPort));
    if (!ResolveIPv4(lpszHostAddress, &peer.sin_addr) || nHostPort == 0 || nHostPort > 65535) {
        // Marks the attempt as pending until the queued failure is delivered; a further Connect
        // before that gets WSAEALREADY.
        m_pHub->m_connecting = true;
        m_pHub->PostConnect(lpszHostAddress && *lpszHostAddress && nHostPort ? WSAHOST_NOT_FOUND : WSAEADDRNOTAVAIL);
        return Fail(WSAEADDRNOTAVAIL), FALSE;
    }
    m_pHub->m_connecting = true;
    if (::connect(m_hSocket, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) == 0) {
        m_pHub->PostConnect(0);
        // Even an immediate success is reported as would-block, so the caller has a single path:
        // wait for OnConnect.
        return Fail(WSAEWOULDBLOCK), FALSE;
    }
    // An interrupted connect carries on in the background, so it is awaited through writability
    // just like one in progress.
    if (errno == EINPROGRESS || errno == EINTR) {
        m_pHub->m_write->setEnabled(true);
        return Fail(WSAEWOULDBLOCK), FALSE;
    }
    int e = MapErrno(errno);
    m_pHub->PostConnect(e);
    return Fail(e), FALSE;
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen)
{
    if (m_hSocket == INVALID_SOCKET) return Fail(WSAENOTSOCK);
    if (nBufLen < 0 || (!lpBuf && nBufLen > 0)) return Fail(WSAEFAULT);
    ssize_t n = ::recv(m_hSocket, lpBuf, static_cast<size_t>(nBufLen), MSG_DONTWAIT);
    // Kept before ArmRead, whose Qt calls may change errno.
    int e = errno;
    // Also armed after a read of 0 bytes, which lets OnReadable see the end of the stream and
    // deliver OnClose.
    if (n >= 0 || e == EAGAIN || e == EINTR) m_pHub->ArmRead();
    if (n < 0) return Fail(MapErrno(e));
    return static_cast<int>(n);
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen)
{
    if (m_hSocket == INVALID_SOCKET) return Fail(WSAENOTSOCK);
    if (!m_pHub->m_connected) return Fail(WSAENOTCONN);
    if (nBufLen < 0 || (!lpBuf && nBufLen > 0)) return Fail(WSAEFAULT);
    // MSG_NOSIGNAL makes a broken connection return EPIPE instead of raising SIGPIPE, whose
    // default action ends the process.
    ssize_t n = ::send(m_hSocket, lpBuf, static_cast<size_t>(nBufLen), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0) {
        int e = errno;
        if ((e == EAGAIN || e == EINTR) && m_pHub->m_write && (m_pHub->m_events & FD_WRITE))
            m_pHub->m_write->setEnabled(true);
        return Fail(MapErrno(e));
    }
    // May be less than nBufLen; the caller keeps the rest, and no send notification is armed for a
    // partial write.
    return static_cast<int>(n);
}

BOOL CAsyncSocket::AsyncSelect(long lEvent)
{
    if (m_hSocket == INVALID_SOCKET) return Fail(WSAENOTSOCK), FALSE;
    // Stored first because both calls below test it. A dropped bit does not disable a notifier
    // already armed; the handlers check the mask before calling the owner.
    m_pHub->m_events = lEvent;
    m_pHub->ArmRead();
    m_pHub->ArmWriteWhenWritable();
    return TRUE;
}

void CAsyncSocket::Close()
{
    // A repeated Close does nothing, which the destructor relies on. Closing locally does not call
    // OnClose.
    if (m_hSocket == INVALID_SOCKET) return;
    m_pHub->Detach();
    m_hSocket = INVALID_SOCKET;
}

// The defaults ignore their notification; a derived class overrides the ones it needs.
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
