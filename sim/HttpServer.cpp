#include "HttpServer.h"

#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "HttpContent.h"
#include "NewsCatalog.h"
#include "WebPages.h"
#include "NewsHomeWeb.h"
#include "NewsWeb.h"
#include "WebWindowPages.h"
#include "SoapService.h"

namespace {

// The data server's path, as the client sends it (a backslash, escaped by
// other clients).
bool IsDataServerPath(const std::string& path)
{
    const std::string decoded = PercentDecode(path);
    std::string lower;
    for (char c : decoded) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    return lower == "/isapidll\\download.dll" || lower == "/isapidll/download.dll";
}

// One connection as the server reads it. The library refuses a request
// target holding a second '?', which the data server's clients send as they
// built it: the server is handed the request line with every '?' after the
// first escaped, and the target as it came is kept for the handlers.
class CRawTargetStream : public httplib::Stream
{
public:
    CRawTargetStream(int sock, int nTimeoutMs) : m_sock(sock), m_nTimeoutMs(nTimeoutMs) {}

    using httplib::Stream::write;
    bool is_readable() const override { return m_nAt < m_head.size() || Wait(POLLIN); }
    bool is_writable() const override { return Wait(POLLOUT); }
    ssize_t read(char* ptr, size_t size) override
    {
        if (!m_bLineRead) ReadRequestLine();
        if (m_nAt < m_head.size()) {
            const size_t n = std::min(size, m_head.size() - m_nAt);
            std::memcpy(ptr, m_head.data() + m_nAt, n);
            m_nAt += n;
            return static_cast<ssize_t>(n);
        }
        return Wait(POLLIN) ? ::recv(m_sock, ptr, size, 0) : -1;
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        return Wait(POLLOUT) ? ::send(m_sock, ptr, size, MSG_NOSIGNAL) : -1;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip.clear();
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip.clear();
        port = 0;
    }
    int socket() const override { return m_sock; }
    const std::string& RawTarget() const { return m_strRawTarget; }

private:
    static constexpr size_t kMaxRequestLine = 16384;

    bool Wait(short events) const
    {
        pollfd p{m_sock, events, 0};
        return ::poll(&p, 1, m_nTimeoutMs) > 0;
    }

    void ReadRequestLine()
    {
        m_bLineRead = true;
        std::string line;
        char c = 0;
        while (line.size() < kMaxRequestLine && Wait(POLLIN) && ::recv(m_sock, &c, 1, 0) == 1) {
            line.push_back(c);
            if (c == '\n') break;
        }
        const size_t a = line.find(' ');
        const size_t b = a == std::string::npos ? std::string::npos : line.find(' ', a + 1);
        if (b != std::string::npos) {
            m_strRawTarget = line.substr(a + 1, b - a - 1);
            std::string target = m_strRawTarget;
            const size_t q = target.find('?');
            for (size_t at = q == std::string::npos ? q : target.find('?', q + 1); at != std::string::npos;
                 at = target.find('?', at))
                target.replace(at, 1, "%3F");
            line = line.substr(0, a + 1) + target + line.substr(b);
        }
        m_head = line;
    }

    int m_sock;
    int m_nTimeoutMs;
    bool m_bLineRead = false;
    std::string m_head;
    size_t m_nAt = 0;
    std::string m_strRawTarget;
};

// The library's server, reading each connection through the stream above;
// one request a connection (the client opens one for each).
class CSimHttpd : public httplib::Server
{
private:
    bool process_and_close_socket(int sock) override
    {
        CRawTargetStream stream(sock, static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000));
        bool bClosed = false;
        const bool bServed = process_request(stream, true, bClosed, [&stream](httplib::Request& req) {
            if (!stream.RawTarget().empty()) req.target = stream.RawTarget();
        });
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return bServed;
    }
};

}  // namespace

struct CSimHttpServer::Impl
{
    Impl(const SimOptions& o, const CUniverse& u, const CSimClock& c)
        : options(o), universe(u), content(o, u, c), news(u, c.Date()), soap(o, news)
    {
        // The lists show what is published by the clock's moment.
        news.SetClock(&c);
    }

    // TRUE when the configured fault takes this request (counted).
    bool TakeFault(const std::string& target)
    {
        if (options.httpFault.empty()) return false;
        if (!options.httpFaultMatch.empty() && target.find(options.httpFaultMatch) == std::string::npos &&
            PercentDecode(target).find(options.httpFaultMatch) == std::string::npos)
            return false;
        std::lock_guard<std::mutex> lock(faultLock);
        if (options.httpFaultCount > 0 && faultsDone >= options.httpFaultCount) return false;
        ++faultsDone;
        return true;
    }

    // The web server down (its file exists): the answer is 503.
    bool WebServerDown(httplib::Response& res) const
    {
        if (options.webDownFile.empty() || ::access(options.webDownFile.c_str(), F_OK) != 0) return false;
        res.status = 503;
        res.set_content("down", "text/plain");
        return true;
    }

    void Serve(const httplib::Request& req, httplib::Response& res)
    {
        const std::string& target = req.target;
        const size_t q = target.find('?');
        const std::string path = target.substr(0, q);
        if (!IsDataServerPath(path) && WebServerDown(res)) return;
        SimHttpReply reply;
        std::string rootFile;
        if (IsDataServerPath(path))
            reply = content.Operation(q == std::string::npos ? std::string() : target.substr(q + 1));
        else if (ReadRootFile(options.httpRoot, path, rootFile))
            reply.body = rootFile;
        else if (NewsHomeWebFile(PercentDecode(path), reply))
            ;
        else if (NewsWebFile(PercentDecode(path), news, universe, options,
                             "http://" + options.host + ":" + std::to_string(port), reply))
            ;
        else if (WebWindowReply(target, "http://" + options.host + ":" + std::to_string(port), news, reply))
            ;
        else if (MakeWebPage(PercentDecode(path), news, reply.body))
            reply.type = "text/html; charset=gbk";
        else if ((reply = content.File(PercentDecode(path))).status == 404 && MakeMissingWebPage(path, reply.body))
            reply.type = "text/html; charset=gbk";

        // A server that ignores ranges answers every request with the whole file.
        const bool bFault = TakeFault(target);
        const bool bNoRange = bFault && options.httpFault == "norange";
        const bool bCrafted = bFault && (options.httpFault == "archive" || options.httpFault == "bomb");
        if (bCrafted) {
            reply.status = 200;
            reply.body = options.httpFault == "bomb" ? BombArchive(PercentDecode(path), options.date)
                                                     : CraftedArchive(PercentDecode(path), options.date);
        }
        if (bFault && !bNoRange && !bCrafted) {
            std::fprintf(stderr, "marketsim: http fault %s on %s\n", options.httpFault.c_str(), target.c_str());
            if (options.httpFault == "404" || options.httpFault == "500") {
                res.status = std::atoi(options.httpFault.c_str());
                res.set_content("fault", "text/plain");
                return;
            }
            if (options.httpFault == "huge") {
                // 200 MB of zeros in place of the file, made as they are sent.
                constexpr size_t kHuge = 200u << 20;
                res.status = 200;
                std::atomic<bool>* pStopping = &stopping;
                res.set_content_provider(kHuge, "application/octet-stream",
                                         [pStopping](size_t offset, size_t, httplib::DataSink& sink) {
                                             static const std::string zeros(64 * 1024, '\0');
                                             if (*pStopping) return false;
                                             const size_t n = std::min(zeros.size(), kHuge - offset);
                                             return sink.write(zeros.data(), n);
                                         });
                return;
            }
            // Half the body (cut, stall) or the whole body under a longer
            // length, then the connection closes.
            auto body = std::make_shared<std::string>(reply.body);
            const bool bHalf = options.httpFault != "length";
            const bool bStall = options.httpFault == "stall";
            const size_t nAnnounced = bHalf ? body->size() : body->size() + 1000;
            res.status = reply.status;
            std::atomic<bool>* pStopping = &stopping;
            res.set_content_provider(nAnnounced, reply.type,
                                     [body, bHalf, bStall, pStopping](size_t offset, size_t, httplib::DataSink& sink) {
                                         const size_t nSend = bHalf ? body->size() / 2 : body->size();
                                         if (offset < nSend) sink.write(body->data() + offset, nSend - offset);
                                         for (int i = 0; bStall && i < 100 && !*pStopping; ++i)
                                             std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                         return false;
                                     });
            return;
        }
        res.status = reply.status;
        // A resumed download asks for the rest of a file from an offset.
        long long nFrom = -1;
        const std::string range = req.get_header_value("Range");
        if (reply.status == 200 && !bNoRange && std::sscanf(range.c_str(), "bytes=%lld-", &nFrom) == 1 && nFrom >= 0) {
            const long long nSize = static_cast<long long>(reply.body.size());
            if (nFrom >= nSize) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(nSize));
                return;
            }
            res.status = 206;
        }
        res.set_content(reply.body, reply.type.c_str());
    }

    // The news web service: a POST of a SOAP envelope.
    void ServeSoap(const httplib::Request& req, httplib::Response& res)
    {
        if (WebServerDown(res)) return;
        const SoapHttpReply reply =
            soap.Answer(req.get_header_value("Content-Type"), req.get_header_value("SOAPAction"), req.body);
        for (int waited = 0; waited < reply.nDelayMs && !stopping; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        res.status = reply.status;
        if (!reply.bCut) {
            res.set_content(reply.body, reply.contentType.c_str());
            return;
        }
        auto body = std::make_shared<std::string>(reply.body);
        res.set_content_provider(body->size(), reply.contentType, [body](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset < body->size() / 2) sink.write(body->data() + offset, body->size() / 2 - offset);
            return false;
        });
    }

    const SimOptions& options;
    const CUniverse& universe;
    CHttpContent content;
    CSimNewsCatalog news;
    CSoapService soap;
    CSimHttpd server;
    std::thread thread;
    int port = 0;
    std::mutex faultLock;
    int faultsDone = 0;
    std::atomic<bool> stopping{false};
};

CSimHttpServer::CSimHttpServer(const SimOptions& options, const CUniverse& universe, const CSimClock& clock)
    : m_pImpl(std::make_unique<Impl>(options, universe, clock))
{
}

CSimHttpServer::~CSimHttpServer()
{
    Stop();
}

bool CSimHttpServer::Start(std::string& error)
{
    Impl& d = *m_pImpl;
    d.server.Get(".*", [&d](const httplib::Request& req, httplib::Response& res) { d.Serve(req, res); });
    d.server.Post(SIM_SOAP_PATH, [&d](const httplib::Request& req, httplib::Response& res) { d.ServeSoap(req, res); });
    // A request envelope is small; a larger body is refused before it is read.
    d.server.set_payload_max_length(1024 * 1024);
    if (d.options.httpPort == 0)
        d.port = d.server.bind_to_any_port(d.options.host);
    else
        d.port = d.server.bind_to_port(d.options.host, d.options.httpPort) ? d.options.httpPort : -1;
    if (d.port <= 0) {
        error = "http port " + std::to_string(d.options.httpPort) + " cannot be bound";
        return false;
    }
    if (!d.options.newsDump.empty()) {
        std::ofstream out(d.options.newsDump, std::ios::binary | std::ios::trunc);
        for (const SimNewsItem& item : d.news.AllItems())
            out << item.nKind << '\t' << item.strId << '\t' << item.strClassId << '\t' << item.nFullCode << '\t'
                << EncodeNewsText(item) << '\n';
    }
    d.thread = std::thread([&d] { d.server.listen_after_bind(); });
    return true;
}

int CSimHttpServer::Port() const
{
    return m_pImpl->port;
}

void CSimHttpServer::Stop()
{
    if (!m_pImpl || !m_pImpl->thread.joinable()) return;
    m_pImpl->stopping = true;
    m_pImpl->server.stop();
    m_pImpl->thread.join();
}
