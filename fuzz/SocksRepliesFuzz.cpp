// The SOCKS proxy's replies as the client reads them: the authentication or
// the quote-server socket connects through a proxy on loopback played here,
// which answers each of the client's negotiation requests with the next reply
// of the input (sent as it is, sent and the connection closed, the connection
// closed or reset without a reply). While the replies are whole and the
// connection stays, every request the client sends is checked byte for byte
// against the negotiation as the proxy sees it: the greeting of the kind
// tried, the user name and password cut to twenty bytes, the target's address
// and port, a fresh connection with the next kind after a refused greeting,
// the message box and the closed socket after a final refusal, and, once the
// tunnel stands, the client's own first request through it. Other endings
// must leave the socket in a state it can be connected again from.
//
// Input: the socket and the kind tried first (byte), the host form (byte),
// the target address (4 bytes) and port (2 bytes), the proxy user name and
// password (runs), then replies: an action byte and a run of bytes.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "net/AppSession.h"
#include "net/AuthSocket.h"
#include "net/MessageBodies.h"
#include "net/QuoteServerSocket.h"
#include "net/ReqHeader.h"
#include "net/ViewServices.h"
#include "platform/MessageBox.h"

namespace {

// The longest reply the client takes in one read; longer ones leave bytes
// for a later read, whose timing the proxy cannot know.
constexpr size_t REPLY_READ = 100;
// Generous: a request the client owes arrives within milliseconds.
constexpr int WAIT_MS = 5000;

// The view the sockets report to: it keeps the status texts.
class StatusView : public CViewServices
{
public:
    void SetStatusText(const CString& strText) override { m_statuses.push_back(strText); }
    BOOL IsShowMessages() const override { return TRUE; }
    void OnConnectionLost(UINT) override {}
    void SetSendMeter(int) override {}
    void SetReceiveMeter(int) override {}
    void OnDataArrived() override {}
    void RequestScreenData() override {}
    CQuoteServerSocket* GetDataSocket() override { return nullptr; }
    BOOL HasMainFrame() const override { return FALSE; }
    BOOL StartGroupUpdate() override { return FALSE; }
    BOOL HasGroupUpdate() const override { return FALSE; }
    void OnGroupUpdateData(const BYTE*, int) override {}
    BOOL IsRunningJob(DWORD) const override { return FALSE; }
    void OnJobData(const BYTE*, WORD) override {}
    void QueueFirstJobs(BOOL) override {}
    void AddFileTask(int, const CString&, const CString&, const CString&) override {}

    bool Saw(const char* pszText) const
    {
        return std::find(m_statuses.begin(), m_statuses.end(), CString(pszText)) != m_statuses.end();
    }
    std::vector<CString> m_statuses;
};

// Runs the event loop until cond holds or the time is up.
bool PumpUntil(const std::function<bool()>& cond, int nMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (cond()) return true;
        if (timer.elapsed() > nMs) return false;
    }
}

void PumpFor(int nMs)
{
    PumpUntil([] { return false; }, nMs);
}

// The proxy: a loopback listener and the one connection it serves.
class ProxyEnd
{
public:
    ProxyEnd() { m_listen = fuzz::ListenOnLoopback(m_nPort, true); }

    int Port() const { return m_nPort; }

    // Forgets the connection and any left waiting by the last input.
    void Clear()
    {
        Close();
        for (int s; (s = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) close(s);
    }
    bool Accept()
    {
        Close();
        return PumpUntil(
            [&] {
                m_conn = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                return m_conn >= 0;
            },
            WAIT_MS);
    }
    // Exactly n bytes from the client; fewer when it stops sending.
    std::string Read(size_t n)
    {
        std::string out;
        PumpUntil(
            [&] {
                char buf[512];
                while (out.size() < n) {
                    const ssize_t k = recv(m_conn, buf, std::min(sizeof buf, n - out.size()), 0);
                    if (k <= 0) return k == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                    out.append(buf, static_cast<size_t>(k));
                }
                return true;
            },
            WAIT_MS);
        return out;
    }
    void Send(const std::string& bytes)
    {
        if (!bytes.empty() && send(m_conn, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) return;
    }
    void Close()
    {
        if (m_conn >= 0) close(m_conn);
        m_conn = -1;
    }
    void Reset()
    {
        if (m_conn < 0) return;
        const linger noLinger{1, 0};
        setsockopt(m_conn, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
        Close();
    }

private:
    int m_listen = -1;
    int m_conn = -1;
    int m_nPort = 0;
};

struct Fixture
{
    ProxyEnd proxy;
    StatusView view;
    CAuthSocket auth;
    CQuoteServerSocket quote;
    std::vector<CString> boxes;
};
Fixture* g_pFixture = nullptr;

// A proxy field: the first twenty bytes and their number in front.
std::string Field(const std::string& s)
{
    const std::string cut = s.substr(0, 20);
    return std::string(1, static_cast<char>(cut.size())) + cut;
}

// What the client must send in a negotiation state for a kind.
std::string Request(int nState, short nKind, const std::string& addr, const std::string& port,
                    const std::string& user, const std::string& password)
{
    if (nState == 1 && nKind == PROXY_SOCKS4) return std::string("\x04\x01", 2) + port + addr + std::string(1, '\0');
    if (nState == 1 && nKind == PROXY_SOCKS5_AUTH) return std::string("\x05\x02\x02\x00", 4);
    if (nState == 1) return std::string("\x05\x01\x00", 3);
    if (nState == 2) return "\x01" + Field(user) + Field(password);
    return std::string("\x05\x01\x00\x01", 4) + addr + port;
}

// Input text as a settings field holds it: no NUL bytes.
std::string Text(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

bool KnownBox(const CString& strText)
{
    for (const char* psz : {"代理连接的支持方式不适用!", "代理连接用户名密码错误!", "代理连接目标服务器失败!"})
        if (strText == psz) return true;
    return false;
}

// What holds however the negotiation ended.
void CheckSettled(CQuoteSocket& socket)
{
    fuzz::FuzzCheck(socket.m_nProxyKind >= PROXY_SOCKS4 && socket.m_nProxyKind <= PROXY_SOCKS5_AUTH, "a known kind");
    fuzz::FuzzCheck(socket.m_nProxyState >= 0 && socket.m_nProxyState <= 4, "a known negotiation state");
    if (!socket.HasHandle())
        fuzz::FuzzCheck(!socket.m_bConnected && !socket.m_bConnecting, "no handle, no connection");
    for (const CString& strBox : g_pFixture->boxes) fuzz::FuzzCheck(KnownBox(strBox), "only the proxy's own boxes");
    fuzz::FuzzCheck(g_pFixture->boxes.size() <= 1, "one box at most");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int nArgs = 1;
    static char name[] = "fuzz";
    static char* args[] = {name, nullptr};
    new QCoreApplication(nArgs, args);
    g_pFixture = new Fixture;
    SetViewServices(&g_pFixture->view);
    SetMessageBoxHook([](const CString& text, const CString&, UINT type) {
        g_pFixture->boxes.push_back(text);
        return GetDefaultMessageBoxAnswer(type);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const BYTE bySocket = in.Byte();
    const bool bQuote = bySocket & 1;
    short nKind = static_cast<short>(PROXY_SOCKS4 + (bySocket >> 1) % 3);
    const BYTE byHost = in.Byte();
    std::string addr = in.Bytes(4);
    addr.resize(4, '\0');
    std::string port = in.Bytes(2);
    port.resize(2, '\0');
    const std::string user = Text(in.Run(30));
    const std::string password = Text(in.Run(30));

    Fixture& f = *g_pFixture;
    f.proxy.Clear();
    f.boxes.clear();
    f.view.m_statuses.clear();
    CAppSession& session = GetAppSession();
    session.m_bUseProxy = TRUE;
    session.m_strProxyAddr = "127.0.0.1";
    session.m_nProxyPort = static_cast<short>(f.proxy.Port());
    session.m_strProxyUser = CString(user.c_str());
    session.m_strProxyPassword = CString(password.c_str());
    session.m_strUser = "trader";
    session.m_strPassword = "secret";

    // The target as the user typed it: a dotted address, or a host name
    // (which the requests carry as 0.0.0.0).
    CString strHost;
    const auto* a = reinterpret_cast<const unsigned char*>(addr.data());
    if (byHost & 1) {
        strHost = "quotes.example";
        addr.assign(4, '\0');
    } else {
        strHost.Format("%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    }
    const WORD wPort = static_cast<WORD>((static_cast<unsigned char>(port[0]) << 8) | static_cast<unsigned char>(port[1]));

    CQuoteSocket& socket = bQuote ? static_cast<CQuoteSocket&>(f.quote) : static_cast<CQuoteSocket&>(f.auth);
    socket.SetServer(strHost, static_cast<short>(wPort));
    socket.m_nProxyKind = nKind;
    socket.ConnectServer();

    int nState = 1;
    bool bNewConnection = true;
    bool bRequestDue = true;
    bool bModel = true;
    while (bModel) {
        if (bNewConnection) {
            fuzz::FuzzCheck(f.proxy.Accept(), "the client connects to the proxy");
            bNewConnection = false;
        }
        if (bRequestDue) {
            const std::string expected = Request(nState, nKind, addr, port, user, password);
            fuzz::FuzzCheck(f.proxy.Read(expected.size()) == expected, "the request of the state and kind");
            bRequestDue = false;
        }
        if (in.Left() == 0) break;
        const BYTE byAction = in.Byte();
        const std::string reply = in.Run(REPLY_READ + 20);
        if (byAction % 4 == 1) {
            f.proxy.Send(reply);
            f.proxy.Close();
            bModel = false;
            break;
        }
        if (byAction % 4 == 2) {
            f.proxy.Close();
            bModel = false;
            break;
        }
        if (byAction % 4 == 3) {
            f.proxy.Reset();
            bModel = false;
            break;
        }
        if (reply.empty()) continue;  // the proxy says nothing yet
        f.proxy.Send(reply);
        if (reply.size() > REPLY_READ) {
            bModel = false;
            break;
        }

        // The proxy's view of what the client does next. Only the first two
        // bytes count; a reply of one byte is none the table accepts.
        const unsigned char r0 = reply.size() >= 2 ? static_cast<unsigned char>(reply[0]) : 0xFF;
        const unsigned char r1 = reply.size() >= 2 ? static_cast<unsigned char>(reply[1]) : 0xFF;
        const char* pszRefusal = nullptr;
        bool bTunnel = false;
        if (nState == 1) {
            if (nKind == PROXY_SOCKS5 && r0 == 0x05 && r1 == 0x00) nState = 3;
            else if (nKind == PROXY_SOCKS5_AUTH && r0 == 0x05 && r1 == 0x02) nState = 2;
            else if (nKind == PROXY_SOCKS4 && r0 == 0x00 && r1 == 0x5A) bTunnel = true;
            else if (nKind == PROXY_SOCKS4) pszRefusal = "代理连接的支持方式不适用!";
            else {
                // A refused greeting: the next kind on a fresh connection.
                nKind = nKind == PROXY_SOCKS5 ? PROXY_SOCKS5_AUTH : PROXY_SOCKS4;
                bNewConnection = true;
            }
        } else if (nState == 2) {
            if (r1 == 0x00) nState = 3;
            else pszRefusal = "代理连接用户名密码错误!";
        } else if (r0 == 0x05 && r1 == 0x00) {
            bTunnel = true;
        } else {
            pszRefusal = "代理连接目标服务器失败!";
        }

        if (pszRefusal) {
            fuzz::FuzzCheck(PumpUntil([&] { return !f.boxes.empty() && !socket.HasHandle(); }, WAIT_MS),
                            "a refusal ends the attempt");
            fuzz::FuzzCheck(f.boxes.size() == 1 && f.boxes[0] == pszRefusal, "the refusal's own box");
            fuzz::FuzzCheck(!socket.m_bWanted, "a refused connection is not wanted");
            if (nState == 2) fuzz::FuzzCheck(f.view.Saw("代理服务器验证失败"), "the failed check is reported");
            bModel = false;
            break;
        }
        if (bTunnel) {
            // The tunnel stands: the client's own protocol starts through it.
            if (bQuote) {
                const std::string login = f.proxy.Read(REQ_HEADER_SIZE + LOGIN_REQUEST_SIZE);
                fuzz::FuzzCheck(login.size() == REQ_HEADER_SIZE + LOGIN_REQUEST_SIZE, "the login comes through");
                ReqHeader header;
                ParseReqHeader(header, login.data());
                fuzz::FuzzCheck(header.wType == MSG_LOGIN && header.dwBodyLen == LOGIN_REQUEST_SIZE, "a login");
                fuzz::FuzzCheck(login.compare(REQ_HEADER_SIZE, 7, std::string("trader\0", 7)) == 0, "the user's name");
                fuzz::FuzzCheck(f.view.Saw("检查用户信息..."), "the login is reported");
            } else {
                const std::string request = f.proxy.Read(REQ_HEADER_SIZE + 2);
                fuzz::FuzzCheck(request.size() == REQ_HEADER_SIZE + 2, "the server request comes through");
                ReqHeader header;
                ParseReqHeader(header, request.data());
                fuzz::FuzzCheck(header.wType == MSG_AUTH_REQUEST && header.dwBodyLen == 2, "a server request");
                fuzz::FuzzCheck(request.compare(REQ_HEADER_SIZE, 2, std::string("\x00\x0B", 2)) == 0, "for a quote server");
                fuzz::FuzzCheck(f.view.Saw("获取行情服务器信息..."), "the request is reported");
            }
            fuzz::FuzzCheck(f.view.Saw("代理连接成功，正在等待数据..."), "the tunnel is reported");
            fuzz::FuzzCheck(socket.m_nProxyState == 0 && socket.m_bConnected, "the tunnel is the connection");
            fuzz::FuzzCheck(socket.m_nProxyKind == nKind, "the kind that worked is kept");
            fuzz::FuzzCheck(f.boxes.empty(), "no box on the way");
            break;
        }
        if (nState == 2) fuzz::FuzzCheck(PumpUntil([&] { return f.view.Saw("验证代理服务器口令"); }, WAIT_MS), "the check is reported");
        if (nState == 3) fuzz::FuzzCheck(PumpUntil([&] { return f.view.Saw("通过代理连接目标..."); }, WAIT_MS), "the target is reported");
        bRequestDue = true;
    }

    // The client settles whatever came: a close, a reset, bytes beyond one
    // read, or the end of the input.
    if (!bModel) PumpFor(30);
    CheckSettled(socket);
    socket.m_bWanted = FALSE;
    socket.Disconnect();
    f.proxy.Clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return 0;
}
