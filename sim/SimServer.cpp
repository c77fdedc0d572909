/*
 * Serves two TCP ports, authentication and quotes, from one poll loop. Bytes received gather in a
 * connection's in buffer; Dispatch cuts them into frames and Handle looks up a handler by message
 * type. Replies and periodic pushes gather in the out buffer until FlushTo sends them, while
 * requests of slow types wait in held. Start must succeed before Run, which polls the two
 * listeners it opened. A dropped connection keeps its object, with fd -1, until the end of the
 * loop round, so references held further up the call stack stay valid.
 */
#include "SimServer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Handlers.h"
#include "Level2TickHandlers.h"
#include "StandingRequests.h"
#include "net/FrameCodec.h"
#include "net/MessageBodies.h"

namespace {

// Set by the signal on whichever thread it reaches, read by the main loop: a
// lock-free atomic is safe in a handler and seen by the other thread.
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");

// Bytes (the kernel doubles it) a quote connection's socket holds unsent.
const int kQuoteSendBuffer = 64 * 1024;

void OnStopSignal(int)
{
    // Relaxed order is enough: the flag guards no other data, and Run only has to see it sooner or
    // later.
    g_stop.store(true, std::memory_order_relaxed);
}

}  // namespace

CSimServer::CSimServer(const SimOptions& options, const CUniverse& universe, CQuoteModel& model, CSimClock& clock)
    : m_options(options), m_universe(universe), m_model(model), m_clock(clock)
{
    // A type is looked up only in the table of the port its connection came in on; Handle logs a
    // type without an entry and sends nothing.
    m_authHandlers[MSG_AUTH_REQUEST] = &HandleServerRequest;
    m_quoteHandlers[MSG_LOGIN] = &HandleLogin;
    m_quoteHandlers[MSG_SERVER_TIME] = &HandleServerTime;
    m_quoteHandlers[MSG_TEST] = &HandleTest;
    m_quoteHandlers[MSG_INTRADAY_SUBSCRIBE] = &HandleIntradaySubscribe;
    m_quoteHandlers[11010] = &HandleQuoteList;
    m_quoteHandlers[MSG_GROUP_UPDATE] = &HandleGroupUpdate;
    // Type 0 is the withdrawal. Dispatch tests for the same number to take back held requests, so
    // the two places must agree.
    m_quoteHandlers[0] = &HandleWithdraw;
    m_quoteHandlers[MSG_STOCK_CODES] = &HandleStockCodes;
    m_quoteHandlers[11250] = &HandleInfoPackage;
    m_quoteHandlers[11258] = &HandleExRights;
    m_quoteHandlers[11015] = &HandleHistoryTable;
    m_quoteHandlers[11108] = &HandleTopList;
    m_quoteHandlers[11020] = &HandleMarketStats;
    m_quoteHandlers[11107] = &HandleRankLists;
    m_quoteHandlers[30009] = &HandleDayTrades;
    for (WORD w : {30013, 30014, 11009, 11101, 30019}) m_quoteHandlers[w] = &HandleLevel2Tick;
    for (WORD w : {11113, 11103, 11106, 11260, 11262, 11263}) m_quoteHandlers[w] = ChartHandlerOf(w);
    for (WORD w : {11117, 11300, 11119}) m_quoteHandlers[w] = NewsHandlerOf(w);
    // These are plain assignments: a type from this list that already has an entry gets the later
    // handler.
    for (WORD w : Level2RequestTypes()) m_quoteHandlers[w] = &HandleLevel2;
    m_quoteHandlers[11261] = &HandleStockBasics;
    m_quoteHandlers[11121] = &HandleStockBasics;
    // 11005 asks the quote fields of one code: the ticker's index quotes and
    // a chart's quote line, answered from the index or the chart model.
    m_quoteHandlers[11005] = [](CSimServer& server, SimConnection& conn, const ReqHeader& request,
                                std::span<const BYTE> body) {
        // The code is big-endian: the bytes 00 15 58 D9 give 1399001. A body under four bytes
        // counts as code 0 instead of being read past its end.
        const int nCode = body.size() >= 4 ? (body[0] << 24 | body[1] << 16 | body[2] << 8 | body[3]) : 0;
        const SimStock* s = server.Universe().Find(nCode);
        // A code the universe doesn't know takes the second path, together with the shares.
        if (s && s->bIndex) HandleIndexQuote(server, conn, request, body);
        else HandleQuoteLine(server, conn, request, body);
    };
}

CSimServer::~CSimServer()
{
    // Dropped connections hold -1 and are passed over; closing their old number again could hit a
    // descriptor opened since.
    for (auto& c : m_conns)
        if (c->fd >= 0) ::close(c->fd);
    if (m_authListener >= 0) ::close(m_authListener);
    if (m_quoteListener >= 0) ::close(m_quoteListener);
}

namespace {

// Takes a va_list so that Log and Verbose can share it; the caller starts and ends the list.
void WriteLogLine(const char* fmt, va_list ap)
{
    std::fputs("marketsim: ", stderr);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
}

}  // namespace

void CSimServer::Log(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    WriteLogLine(fmt, ap);
    va_end(ap);
}

void CSimServer::Verbose(const char* fmt, ...)
{
    if (!m_options.verbose) return;
    va_list ap;
    va_start(ap, fmt);
    WriteLogLine(fmt, ap);
    va_end(ap);
}

// Returns a listening socket, or -1 with the reason in error. nBound is set only on success.
int CSimServer::Listen(int nPort, int& nBound, std::string& error)
{
    // The listener must not block: Accept calls accept4 until it fails, and on a blocking socket
    // that last call would halt the whole loop.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    int one = 1;
    // Lets a restarted simulator bind its port again while connections of the previous run are
    // still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (m_options.reusePort) setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(nPort));
    // inet_pton takes numeric IPv4 addresses only, so a host of "localhost" ends here with an
    // error.
    if (inet_pton(AF_INET, m_options.host.c_str(), &a.sin_addr) != 1) {
        error = "bad host address " + m_options.host;
        ::close(fd);
        return -1;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(fd, 16) != 0) {
        // The text is made before the close, which could overwrite errno.
        error = "port " + std::to_string(nPort) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // With port 0 the kernel picks the port, and only getsockname tells which one it was.
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    nBound = ntohs(a.sin_port);
    return fd;
}

// When the second listener fails, the first stays open until the destructor closes it.
bool CSimServer::Start(std::string& error)
{
    m_authListener = Listen(m_options.authPort, m_nAuthPort, error);
    if (m_authListener < 0) return false;
    m_quoteListener = Listen(m_options.quotePort, m_nQuotePort, error);
    return m_quoteListener >= 0;
}

void CSimServer::Accept(int listener, bool bQuote)
{
    // Takes every connection waiting, not just one. Any failure ends the loop; if connections are
    // still waiting, the next poll reports the listener again.
    for (;;) {
        sockaddr_in a{};
        socklen_t len = sizeof(a);
        int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // A small send buffer: what a slow quote client has yet to read
        // stays a few rounds of pushes, not megabytes of them.
        if (bQuote) setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kQuoteSendBuffer, sizeof(kQuoteSendBuffer));
        // Each connection is a heap object of its own, so a SimConnection& stays valid when
        // m_conns grows.
        auto c = std::make_unique<SimConnection>();
        c->fd = fd;
        c->bQuote = bQuote;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof(text));
        c->peer = std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
        // The session number follows from the seed and the connection's ordinal, so a run with the
        // same seed and order of connections repeats it. Setting the lowest bit keeps it from
        // being 0.
        c->dwSession = static_cast<DWORD>(SimHash(m_options.seed, ++m_nConnections, 77)) | 1u;
        Verbose("%s connection from %s", bQuote ? "quote" : "authentication", c->peer.c_str());
        m_conns.push_back(std::move(c));
    }
}

// The tags given here replace those MakeReqHeader set, which lets the Magic fault send an
// otherwise sound message.
std::vector<BYTE> CSimServer::Encode(DWORD dwSession, DWORD dwSerial, WORD wType, BYTE byFlags,
                                     std::span<const BYTE> body, WORD wTag1, WORD wTag2) const
{
    ReqHeader h = MakeReqHeader(dwSerial, wType, byFlags, dwSession);
    h.wTag1 = wTag1;
    h.wTag2 = wTag2;
    return BuildMessage(h, body);
}

void CSimServer::Queue(SimConnection& conn, const std::vector<BYTE>& bytes)
{
    // After a Truncate or Close fault nothing more is queued, so the faulty bytes stay the last
    // ones the peer gets.
    if (conn.bStalled || conn.bClosing) return;
    conn.out.insert(conn.out.end(), bytes.begin(), bytes.end());
}

void CSimServer::Send(SimConnection& conn, DWORD dwSerial, WORD wType, BYTE byFlags, std::span<const BYTE> body)
{
    Queue(conn, Encode(conn.dwSession, dwSerial, wType, byFlags, body));
}

void CSimServer::Send(SimConnection& conn, FaultTarget target, DWORD dwSerial, WORD wType, BYTE byFlags,
                      std::span<const BYTE> body)
{
    // Pushes are counted per connection, but m_bFaultDone belongs to the server, so one fault is
    // sent in a run, on the first connection to qualify. With faultAfter 1 the first push sees
    // nPushes 0 and goes out whole; the second sees 1 and is replaced.
    bool bFault = m_options.fault != FaultKind::None && !m_bFaultDone && m_options.faultOn == target &&
                  (target != FaultTarget::Push || conn.nPushes >= m_options.faultAfter);
    if (target == FaultTarget::Push) ++conn.nPushes;
    if (!bFault) {
        Send(conn, dwSerial, wType, byFlags, body);
        return;
    }
    m_bFaultDone = true;
    SendFault(conn, dwSerial, wType, byFlags, body);
}

void CSimServer::SendFault(SimConnection& conn, DWORD dwSerial, WORD wType, BYTE byFlags, std::span<const BYTE> body)
{
    std::vector<BYTE> whole = Encode(conn.dwSession, dwSerial, wType, byFlags, body);
    switch (m_options.fault) {
    case FaultKind::Garbage: {
        std::vector<BYTE> junk(512);
        // Made from the seed, so the same junk comes again on a rerun.
        for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<BYTE>(SimHash(m_options.seed, i, 99));
        Queue(conn, junk);
        Log("fault: garbage in place of message type %u", wType);
        break;
    }
    case FaultKind::Oversize: {
        // One byte over the limit. Encode builds the header from this body, so the announced
        // length and the bytes sent agree.
        std::vector<BYTE> big(static_cast<size_t>(MAX_BODY_SIZE) + 1, 0x20);
        Queue(conn, Encode(conn.dwSession, dwSerial, wType, byFlags, big));
        Log("fault: body of %d bytes, message type %u", MAX_BODY_SIZE + 1, wType);
        break;
    }
    case FaultKind::Truncate:
        // At least the header and one more byte go out, so the peer learns the full length and
        // then waits for the rest.
        whole.resize(std::max<size_t>(REQ_HEADER_SIZE + 1, whole.size() / 2));
        Queue(conn, whole);
        // Set only after the cut message is queued, since Queue discards everything once it is
        // set.
        conn.bStalled = true;
        Log("fault: message type %u truncated to %zu bytes, then silence", wType, whole.size());
        break;
    case FaultKind::Short: {
        // The body is cut before encoding, so the header announces the shorter length: 9 bytes
        // become 4 and the frame itself is sound.
        std::span<const BYTE> cut = body.first(body.size() / 2);
        Queue(conn, Encode(conn.dwSession, dwSerial, wType, byFlags, cut));
        Log("fault: message type %u with a body of %zu bytes instead of %zu", wType, cut.size(), body.size());
        break;
    }
    case FaultKind::Close:
        whole.resize(whole.size() / 2);
        Queue(conn, whole);
        // FlushTo shuts down the sending side once the queued half has gone out.
        conn.bClosing = true;
        Log("fault: half of message type %u, then close", wType);
        break;
    case FaultKind::Magic:
        Queue(conn, Encode(conn.dwSession, dwSerial, wType, byFlags, body, 0xDEAD, 0xBEEF));
        Log("fault: message type %u with wrong header tags", wType);
        break;
    case FaultKind::None:
        Queue(conn, whole);
        break;
    }
}

void CSimServer::Dispatch(SimConnection& conn)
{
    size_t at = 0;
    while (at < conn.in.size()) {
        FrameResult f = DecodeFrame(std::span<const BYTE>(conn.in.data() + at, conn.in.size() - at));
        // An incomplete frame stays in conn.in, and decoding resumes from its start after the next
        // read.
        if (f.status == FrameStatus::NeedMore) break;
        // Frames follow each other without a gap, so after a bad one the start of the next can't
        // be found; the connection is given up.
        if (f.status == FrameStatus::BadFrame || f.nLength > MAX_MESSAGE_SIZE) {
            Log("bad frame from %s, connection dropped", conn.peer.c_str());
            Drop(conn);
            return;
        }
        // A view into conn.in, valid only until the erase at the end. A held request outlives that
        // and therefore gets its own copy.
        std::span<const BYTE> body(conn.in.data() + at + REQ_HEADER_SIZE, f.header.dwBodyLen);
        auto slow = conn.bQuote ? m_options.slowTypes.find(f.header.wType) : m_options.slowTypes.end();
        if (slow != m_options.slowTypes.end()) {
            // A busy server: the request waits its time, behind the earlier
            // ones of its type.
            conn.held.push_back({MonotonicSeconds() + slow->second / 1000.0, f.header, {body.begin(), body.end()}});
            Verbose("%s: type %u serial %u held for %d ms", conn.peer.c_str(), f.header.wType, f.header.dwSerial,
                    slow->second);
        } else {
            // A withdrawal also takes back what of its serial is still held.
            if (f.header.wType == 0)
                std::erase_if(conn.held, [&](const HeldRequest& h) { return h.header.dwSerial == f.header.dwSerial; });
            Handle(conn, f.header, body);
        }
        // A connection dropped while its request was handled gets no further frames handled.
        if (conn.fd < 0) return;
        at += static_cast<size_t>(f.nLength);
    }
    // The handled frames are removed in one go after the loop; removing them one at a time would
    // move the remaining bytes for each.
    conn.in.erase(conn.in.begin(), conn.in.begin() + static_cast<std::ptrdiff_t>(at));
}

// The order of the tests matters: silentTypes comes before the login test, so it can silence the
// login itself. bLoggedIn is read when the request is handled, so a held request passes if the
// login was handled while it waited.
void CSimServer::Handle(SimConnection& conn, const ReqHeader& header, std::span<const BYTE> body)
{
    const auto& handlers = conn.bQuote ? m_quoteHandlers : m_authHandlers;
    auto it = handlers.find(header.wType);
    if (it == handlers.end()) {
        Verbose("%s: no handler for type %u (serial %u)", conn.peer.c_str(), header.wType, header.dwSerial);
    } else if (std::find(m_options.silentTypes.begin(), m_options.silentTypes.end(), header.wType) !=
               m_options.silentTypes.end()) {
        Verbose("%s: type %u left unanswered", conn.peer.c_str(), header.wType);
    } else if (conn.bQuote && !conn.bLoggedIn && header.wType != MSG_LOGIN) {
        Verbose("%s: type %u before the login ignored", conn.peer.c_str(), header.wType);
    } else {
        Verbose("%s: type %u serial %u, %u body bytes", conn.peer.c_str(), header.wType, header.dwSerial,
                header.dwBodyLen);
        it->second(*this, conn, header, body);
    }
}

// Handles the requests whose time has come and returns the seconds until the next one, or 3600
// when none waits. A request due at 10.5, seen at 10.2, gives 0.3, which limits Run's poll.
double CSimServer::HandleHeld(double dNow)
{
    double dNext = 3600;
    for (size_t i = 0; i < m_conns.size(); ++i) {
        SimConnection& conn = *m_conns[i];
        for (size_t k = 0; conn.fd >= 0 && k < conn.held.size();) {
            if (conn.held[k].dDue > dNow) {
                dNext = std::min(dNext, conn.held[k].dDue - dNow);
                ++k;
                continue;
            }
            // Taken out of the list before it is handled, so the handler sees only what still
            // waits. k stays put, as the next entry has moved into its place.
            HeldRequest request = std::move(conn.held[k]);
            conn.held.erase(conn.held.begin() + static_cast<std::ptrdiff_t>(k));
            Handle(conn, request.header, request.body);
        }
    }
    return dNext;
}

// Follows holdClockFile and returns the seconds until the next look, or 3600 when no file is
// named. m_nClockStop is the stop time last read, -1 for none.
double CSimServer::CheckClockFile()
{
    if (m_options.holdClockFile.empty()) return 3600;
    // The file's text: empty while the clock stands at its start, or a time
    // of day the clock runs on to and stands at (HHMMSS).
    std::string text;
    if (FILE* f = std::fopen(m_options.holdClockFile.c_str(), "rb")) {
        char buf[32] = {};
        text.assign(buf, std::fread(buf, 1, sizeof(buf) - 1, f));
        std::fclose(f);
    } else if (m_clock.IsHeld() || m_nClockStop >= 0) {
        // The file is gone: a clock still held at its start is released, one that was let run to a
        // stop time has that stop lifted.
        m_nClockStop = -1;
        if (m_clock.IsHeld()) {
            m_clock.Release();
            Log("the market clock starts at %06d", m_clock.Now());
        } else {
            m_clock.StopAt(-1);
            Log("the market clock goes on from %06d", m_clock.Now());
        }
        return 0.05;
    } else {
        return 0.05;
    }
    char* pEnd = nullptr;
    const long nStop = std::strtol(text.c_str(), &pEnd, 10);
    // Text without a leading number changes nothing, and a time already set isn't set again, so
    // StopAt and the log line come once per new time although the file is read on every round.
    if (pEnd == text.c_str() || nStop < 0 || nStop > 235959 || nStop == m_nClockStop) return 0.02;
    m_nClockStop = static_cast<int>(nStop);
    m_clock.StopAt(m_nClockStop);
    Log("the market clock stops at %06d", m_nClockStop);
    return 0.02;
}

void CSimServer::ReadFrom(SimConnection& conn)
{
    BYTE buf[4096];
    for (;;) {
        // Reads until the socket is empty and dispatches once afterwards, so a message split over
        // several reads is put together first.
        ssize_t n = ::recv(conn.fd, buf, sizeof(buf), 0);
        if (n > 0) {
            // A closing connection only drains what the peer still sends.
            if (!conn.bClosing) conn.in.insert(conn.in.end(), buf, buf + n);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            Verbose("%s closed", conn.peer.c_str());
            Drop(conn);
            return;
        }
        break;
    }
    if (!conn.bClosing) Dispatch(conn);
}

// Sends what the kernel takes now. The rest stays in conn.out, and Run then asks poll for POLLOUT.
void CSimServer::FlushTo(SimConnection& conn)
{
    while (!conn.out.empty()) {
        ssize_t n = ::send(conn.fd, conn.out.data(), conn.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            conn.out.erase(conn.out.begin(), conn.out.begin() + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        Drop(conn);
        return;
    }
    // Half-sent and closed: a FIN, so the peer reads the half message, then
    // the end of the stream.
    if (conn.bClosing && !conn.bShutDown) {
        ::shutdown(conn.fd, SHUT_WR);
        // Shut down once only. The descriptor stays open for reading until the peer closes, when
        // ReadFrom drops it.
        conn.bShutDown = true;
    }
}

// Only marks the connection as closed; Run removes the object at the end of its round. A second
// call does nothing.
void CSimServer::Drop(SimConnection& conn)
{
    if (conn.fd >= 0) ::close(conn.fd);
    conn.fd = -1;
}

void CSimServer::PushQuotes()
{
    for (auto& c : m_conns) {
        SimConnection& conn = *c;
        if (conn.fd < 0 || !conn.bQuote || !conn.bLoggedIn || conn.bStalled || conn.bClosing) continue;
        // Pushes are the market's state: a client still reading the last
        // round gets the newest state once it has, not a backlog of old
        // ones, so neither its queue here nor its lag behind the clock grows.
        if (!conn.out.empty()) continue;
        // Keyed by code, so each code is pushed once a round. A subscription overrides the login's
        // serial: 600000 in pushCodes and also subscribed under serial 57 goes out once, with 57.
        std::map<int, DWORD> targets;  // full code -> serial
        for (int code : m_options.pushCodes) targets[code] = SERIAL_LOGIN;
        for (const auto& [serial, code] : conn.subscriptions) targets[code] = serial;
        for (const auto& [code, serial] : targets) PushStock(*this, conn, serial, code);
        PushQuoteLists(*this, conn);
        PushStanding(*this, conn);
        PushCharts(*this, conn);
        PushLevel2(*this, conn);
        PushLevel2Tick(*this, conn);
    }
}

void CSimServer::Run()
{
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGPIPE, SIG_IGN);
    const double dPeriod = m_options.pushMs / 1000.0;
    double dNextPush = MonotonicSeconds() + dPeriod;
    while (!g_stop.load(std::memory_order_relaxed)) {
        // Done before the poll list is built, so replies to held requests already count when
        // POLLOUT is chosen.
        const double dHeld = std::min(HandleHeld(MonotonicSeconds()), CheckClockFile());
        std::vector<pollfd> fds;
        // The listeners take places 0 and 1, so entry i belongs to m_conns[i - 2]. This holds
        // because Accept only appends and closed connections are erased at the end of the round.
        fds.push_back({m_authListener, POLLIN, 0});
        fds.push_back({m_quoteListener, POLLIN, 0});
        for (auto& c : m_conns)
            fds.push_back({c->fd, static_cast<short>(POLLIN | (c->out.empty() ? 0 : POLLOUT)), 0});
        // Sleeps until the earliest of the next push, the next held request and the next look at
        // the clock file. The cast cuts fractions, so 1 ms is added: 12.4 ms waits 13 instead of
        // waking too early and polling again.
        double dWait = std::min(dNextPush - MonotonicSeconds(), dHeld) * 1000;
        int rc = ::poll(fds.data(), fds.size(), dWait > 0 ? static_cast<int>(dWait) + 1 : 0);
        // A stop signal interrupts poll with EINTR; the round is finished and the loop condition
        // then sees the flag.
        if (rc < 0 && errno != EINTR) break;
        if (rc > 0) {
            if (fds[0].revents & POLLIN) Accept(m_authListener, false);
            if (fds[1].revents & POLLIN) Accept(m_quoteListener, true);
            for (size_t i = 2; i < fds.size(); ++i) {
                SimConnection& conn = *m_conns[i - 2];
                if (conn.fd < 0) continue;
                // Hang-ups and errors also go to ReadFrom, where recv reports them and the
                // connection is dropped.
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(conn);
                if (conn.fd >= 0 && !conn.out.empty()) FlushTo(conn);
            }
        }
        double dNow = MonotonicSeconds();
        if (dNow >= dNextPush) {
            PushQuotes();
            // Counting from the planned time keeps the pushes from drifting. With a period of 1 s
            // and a push planned for 10.0, one made at 10.02 is followed at 11.0; at 12.5 the plan
            // is already past, so the next is set to 13.5 instead of making up the missed ones in
            // a burst.
            dNextPush += dPeriod;
            if (dNextPush < dNow) dNextPush = dNow + dPeriod;
        }
        // Replies queued by handlers and pushes go out at once where they can.
        for (auto& c : m_conns)
            if (c->fd >= 0 && (!c->out.empty() || (c->bClosing && !c->bShutDown))) FlushTo(*c);
        // The one place where connections leave m_conns, after every loop that uses their indexes
        // or references.
        m_conns.erase(std::remove_if(m_conns.begin(), m_conns.end(), [](const auto& c) { return c->fd < 0; }),
                      m_conns.end());
    }
}
