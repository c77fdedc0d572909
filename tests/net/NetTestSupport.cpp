/*
 * Gives the network tests both ends of a connection on the loopback address: the market simulator
 * run as a child process, or a bare socket that a test drives byte by byte. A test normally calls
 * StartCleanSession first, since it sets the server address and clears the state that the login
 * and its waits read. TestView then registers itself as the view services and connects to the
 * simulator's login port. Waits that involve the client pump Qt events, because client and test
 * share a thread. Ports are chosen by the system and read back, and a restart keeps them by
 * holding them in between.
 */
#include "NetTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "net/AppSession.h"
#include "data/DataTables.h"
#include "platform/SystemPath.h"
#include "net/FrameCodec.h"
#include "net/QuoteServerSocket.h"
#include "platform/HttpClient.h"

namespace nettest {

void EnsureQtApp()
{
    testsupport::EnsureCoreApp();
}

// Binds a loopback port without listening on it, so the number is taken but nobody can connect.
// Port 0 lets the system choose, and getsockname reads the choice back. On failure m_fd is -1.
HeldPort::HeldPort(int nPort, Reuse reuse)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return;
    const int one = 1;
    // The options must be set before bind to have effect. Reuse::Port sets both of them; on Linux
    // sockets can share a port only if each has SO_REUSEPORT.
    if (reuse != Reuse::None) ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (reuse == Reuse::Port) ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(nPort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_port = ntohs(a.sin_port);
}

HeldPort::~HeldPort()
{
    if (m_fd >= 0) ::close(m_fd);
}

// Returns the body, or an empty string if the request can't be opened. Appending by length keeps
// zero bytes in the body.
std::string HttpGet(const char* pszUrl)
{
    CHttpSession session;
    CHttpRequest request;
    std::string out;
    if (!request.Open(session, CString(pszUrl))) return out;
    char buf[8192];
    for (int n; (n = request.Read(buf, sizeof(buf))) > 0;) out.append(buf, static_cast<size_t>(n));
    return out;
}

// Tries a real connection with a new socket every 20 ms, so the listener sees one short connection
// that closes at once. It sleeps instead of pumping, so no Qt events are handled meanwhile.
bool WaitForListener(int port, int timeoutMs)
{
    testsupport::ScaledLimit limit(timeoutMs);
    while (!limit.Passed()) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        ::close(fd);
        if (ok) return true;
        usleep(20000);
    }
    return false;
}

// -- Simulator

bool Simulator::Start(const std::string& root, const std::vector<std::string>& extra)
{
    return StartOn(root, 0, 0, extra);
}

void Simulator::Stop()
{
    // Held beside its listeners before they close (both share the port).
    if (m_process.Running() && m_authPort > 0 && m_quotePort > 0 && m_held.empty()) {
        m_held.push_back(std::make_unique<HeldPort>(m_authPort, HeldPort::Reuse::Port));
        m_held.push_back(std::make_unique<HeldPort>(m_quotePort, HeldPort::Reuse::Port));
    }
    m_process.Stop();
}

// The ports are copied first because StartOn overwrites the members with what the new process
// reports. Success means the same two ports again, so clients can reconnect to the address they
// know.
bool Simulator::Restart(const std::string& root, const std::vector<std::string>& extra)
{
    const int authPort = m_authPort, quotePort = m_quotePort;
    Stop();
    return StartOn(root, authPort, quotePort, extra) && m_authPort == authPort && m_quotePort == quotePort;
}

bool Simulator::StartWithStockList(const std::string& root, const std::vector<std::string>& extra)
{
    return StartOn(root, 0, 0, extra, true);
}

// The clock is held by a file named hold-clock in the given folder, empty at first. The object
// owns that file and removes it when it goes.
HeldClock::HeldClock(const std::string& folder) : m_path(folder + "/hold-clock")
{
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    m_bHeld = fd >= 0;
    if (fd >= 0) ::close(fd);
}

HeldClock::~HeldClock()
{
    Release();
}

// Can be called repeatedly: the flag makes sure the file is removed once, and the destructor's
// call then does nothing.
void HeldClock::Release()
{
    if (m_bHeld) ::unlink(m_path.c_str());
    m_bHeld = false;
}

// Writes the time as plain digits, for instance "93000" for 93000. The temporary file is in the
// same folder, so rename replaces the old one in a single step.
bool HeldClock::StopAt(int nTime)
{
    // Written beside it and renamed over it: the simulator never reads half.
    const std::string strTemp = m_path + ".new";
    const std::string strText = std::to_string(nTime);
    const int fd = ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool bWritten = ::write(fd, strText.data(), strText.size()) == static_cast<ssize_t>(strText.size());
    ::close(fd);
    m_bHeld = bWritten && ::rename(strTemp.c_str(), m_path.c_str()) == 0;
    return m_bHeld;
}

bool Simulator::StartOn(const std::string& root, int authPort, int quotePort, const std::vector<std::string>& extra,
                        bool bStockList)
{
    // Its listeners share their ports with what holds them across a restart.
    std::vector<std::string> args{"--root", root, "--auth-port", std::to_string(authPort), "--quote-port",
                                  std::to_string(quotePort), "--reuse-port"};
    if (!bStockList) args.push_back("--no-stock-list");
    args.insert(args.end(), extra.begin(), extra.end());
    const bool bStarted = m_process.Start(MARKETSIM_PATH, args);
    // If the process didn't start, the line stays empty, sscanf matches nothing and the function
    // returns false.
    std::string line = bStarted ? m_process.ReadLine(testsupport::kReadyLineWaitMs) : std::string();
    // Let go only after the ready line was awaited, so the ports are never free between the old
    // process and the new one.
    m_held.clear();
    m_httpPort = 0;
    // Two matches are enough because the http port is optional: "READY auth=5001 quote=5002"
    // succeeds and leaves m_httpPort at 0.
    return std::sscanf(line.c_str(), "READY auth=%d quote=%d http=%d", &m_authPort, &m_quotePort, &m_httpPort) >= 2;
}

bool StartMarketAndLogIn(Simulator& sim, TestView& view, const std::string& root, int nDate,
                         const std::vector<std::string>& extra)
{
    std::vector<std::string> args{"--date", std::to_string(nDate)};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!sim.StartWithStockList(root, args)) return false;
    GetDataTables().LoadStockList();
    view.Connect(sim.AuthPort());
    // Waits for both, as being online doesn't by itself show that the server's date has arrived.
    return PumpUntil([&] { return GetAppSession().m_bOnline && g_nServerDate == nDate; });
}

// -- TestView

TestView::TestView()
{
    EnsureQtApp();
    SetViewServices(this);
}

TestView::~TestView()
{
    // Another view may have registered since; only this object's own registration is withdrawn.
    if (GetViewServices() == this) SetViewServices(nullptr);
}

// Disconnects first so that a test can call it again. The port is passed as a short: 40000 turns
// into -25536, which has the same 16 bits.
void TestView::Connect(int authPort)
{
    m_auth.Disconnect();
    m_auth.SetServer(GetAppSession().m_strServer, static_cast<short>(authPort));
    m_auth.ConnectServer();
}

// Searches every status text recorded so far for an exact match, not just the latest.
bool TestView::StatusSeen(const CString& text) const
{
    for (const CString& s : m_statuses)
        if (s == text) return true;
    return false;
}

void ResetSession()
{
    CAppSession& app = GetAppSession();
    app.m_strUser = "guest";
    app.m_strPassword = "guest";
    app.m_strServer = "127.0.0.1";
    app.m_bUseProxy = FALSE;
    app.m_strProxyAddr = "127.0.0.1";
    app.m_nProxyPort = 1080;
    app.m_strProxyUser.Empty();
    app.m_strProxyPassword.Empty();
    app.m_bDrawBuffer = FALSE;
    app.m_nSession = 0;
    app.m_bOnline = FALSE;
    app.m_nCqUpDate = 0;
}

void StartCleanSession(const std::string& appFolder)
{
    EnsureQtApp();
    data_testing::ResetTables();
    net_testing::ResetSession();
    SetAppFolder(CString(appFolder.c_str()));
    ResetSession();
    // A date left by an earlier test could satisfy StartMarketAndLogIn's wait too early.
    g_nServerDate = 0;
    g_nServerTime = 0;
}

// -- RawPeer

RawPeer::RawPeer()
{
    EnsureQtApp();
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(m_listener, 4);
    socklen_t len = sizeof(a);
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    // Accept polls from inside the event pump, where a blocking accept4 would stop the client it's
    // waiting for.
    fcntl(m_listener, F_SETFL, fcntl(m_listener, F_GETFL) | O_NONBLOCK);
}

RawPeer::~RawPeer()
{
    CloseConnection();
    if (m_listener >= 0) ::close(m_listener);
}

bool RawPeer::Accept(int timeoutMs)
{
    return PumpUntil(
        [&] {
            // A connection already held counts as accepted; close it before waiting for the next
            // one.
            if (m_conn < 0) m_conn = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            return m_conn >= 0;
        },
        timeoutMs);
}

bool RawPeer::Write(const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test program. A partial send moves the position on, and a full buffer pumps
        // events so the client can read.
        ssize_t n = ::send(m_conn, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n > 0) at += static_cast<size_t>(n);
        else if (n < 0 && errno == EAGAIN) PumpFor(5);
        else return false;
    }
    return true;
}

bool RawPeer::Write(const std::vector<unsigned char>& bytes)
{
    return Write(std::string(bytes.begin(), bytes.end()));
}

std::string RawPeer::ReadAvailable()
{
    std::string out;
    char buf[4096];
    ssize_t n;
    while (m_conn >= 0 && (n = ::recv(m_conn, buf, sizeof(buf), MSG_DONTWAIT)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
}

// May return more than n bytes, or fewer when the time runs out, so callers should check the size.
std::string RawPeer::ReadAtLeast(size_t n, int timeoutMs)
{
    std::string out;
    PumpUntil(
        [&] {
            out += ReadAvailable();
            return out.size() >= n;
        },
        timeoutMs);
    return out;
}

void RawPeer::CloseConnection()
{
    if (m_conn >= 0) ::close(m_conn);
    // Marks the slot free, so closing again does nothing and Accept can take another client.
    m_conn = -1;
}

void RawPeer::ResetConnection()
{
    if (m_conn < 0) return;
    // A zero linger time makes the close send a reset instead of the end of
    // the stream.
    const linger noLinger{1, 0};
    ::setsockopt(m_conn, SOL_SOCKET, SO_LINGER, &noLinger, sizeof(noLinger));
    CloseConnection();
}

bool RawPeer::PeerClosed(int timeoutMs)
{
    return PumpUntil(
        [&] {
            char c;
            // Peeking leaves data in place for a later read. Unread bytes hide the close, so read
            // them before asking. A reset counts as closed just like an orderly end.
            ssize_t n = ::recv(m_conn, &c, 1, MSG_DONTWAIT | MSG_PEEK);
            return n == 0 || (n < 0 && errno != EAGAIN);
        },
        timeoutMs);
}

std::vector<unsigned char> MakeMessage(DWORD dwSerial, WORD wType, const std::vector<unsigned char>& body,
                                       BYTE byFlags, DWORD dwSession)
{
    return BuildMessage(MakeReqHeader(dwSerial, wType, byFlags, dwSession), body);
}

}  // namespace nettest
