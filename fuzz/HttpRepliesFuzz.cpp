// The HTTP data server's replies to every download step over HTTP: stock
// information and annual reports, day bars, today's trend, the news archive,
// the company basics, the new-version check, and the quote values of a
// stock. A server on loopback answers each request of the step with the
// next reply of the input (a well-framed reply, one without a length, one
// whose length lies, raw bytes or a refusal), and the step runs on this
// thread through its real HTTP client, writing the data tree as it does.
//
// Input: the step (byte), the bar options (byte), then replies: a framing
// byte and a run of body.
#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DataTreeFuzz.h"
#include "FuzzGui.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/AppSession.h"
#include "net/DownLoadDlg.h"
#include "net/DownloadJob.h"
#include "net/HttpDownloadWorker.h"
#include "platform/MessageBox.h"
#include "platform/SystemPath.h"

namespace {

// Answers the requests of one input in turn; a request past the last reply
// gets a 404.
class ReplyServer
{
public:
    ReplyServer()
    {
        m_listen = fuzz::ListenOnLoopback(m_nPort, false);
        std::thread([this] { Serve(); }).detach();
    }

    int Port() const { return m_nPort; }

    void SetReplies(std::vector<std::string> replies)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies = std::move(replies);
        m_nNext = 0;
    }

private:
    void Serve()
    {
        for (;;) {
            const int s = accept(m_listen, nullptr, nullptr);
            if (s < 0) continue;
            // The request's head; its bytes do not matter.
            std::string head;
            char buf[2048];
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
                const ssize_t n = recv(s, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                reply = m_nNext < m_replies.size() ? m_replies[m_nNext++]
                                                   : std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            }
            for (size_t at = 0; at < reply.size();) {
                const ssize_t n = send(s, reply.data() + at, reply.size() - at, MSG_NOSIGNAL);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            // The end of the reply is the end of the connection.
            shutdown(s, SHUT_WR);
            close(s);
        }
    }

    int m_listen = -1;
    int m_nPort = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_replies;
    size_t m_nNext = 0;
};

ReplyServer& Server()
{
    static ReplyServer* p = new ReplyServer;
    return *p;
}

CDownLoadDlg& Dialog()
{
    static CDownLoadDlg* p = new CDownLoadDlg;
    return *p;
}

// A reply of the framing the byte chooses around the body.
std::string Frame(BYTE byFraming, const std::string& body)
{
    const std::string len = std::to_string(body.size());
    switch (byFraming % 6) {
    case 0: return "HTTP/1.1 200 OK\r\nContent-Length: " + len + "\r\nConnection: close\r\n\r\n" + body;
    case 1: return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
    // A length that promises more than comes, or less.
    case 2:
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size() + 1 + byFraming / 6) +
               "\r\nConnection: close\r\n\r\n" + body;
    case 3:
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size() / 2) + "\r\nConnection: close\r\n\r\n" +
               body;
    // The bytes as they stand: status line and headers of the input's own.
    case 4: return body;
    default: return "HTTP/1.1 500 Internal Server Error\r\nContent-Length: " + len + "\r\nConnection: close\r\n\r\n" + body;
    }
}

std::unique_ptr<CDownloadJob> MakeJob(int nStep, BYTE byOptions)
{
    const std::vector<DWORD> codes = {600000, 1000002};
    auto withCodes = [&](auto job) {
        job->m_codes = codes;
        return job;
    };
    switch (nStep) {
    case 0: return withCodes(std::make_unique<CStockInfoJob>());
    case 1: return withCodes(std::make_unique<CAnnualReportJob>());
    case 2: {
        auto job = withCodes(std::make_unique<CDayBarJob>());
        job->m_bDayBars = byOptions & 1;
        if (byOptions & 2) {
            job->m_nFromDate = 20240102;
            job->m_nToDate = 20240105;
        }
        return job;
    }
    case 3: return withCodes(std::make_unique<CTodayTrendJob>());
    case 4: {
        auto job = std::make_unique<CNewsJob>();
        job->m_wCategory = byOptions;
        job->m_nFromDate = 20240102;
        job->m_nToDate = 20240105;
        return job;
    }
    case 5: return withCodes(std::make_unique<CBaseInfoJob>());
    default: return std::make_unique<CUpdateCheckJob>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The widget application (the account book's and the download dialog's
    // window objects, never shown) and unattended answers.
    fuzz::InitGui();
    Server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int nStep = in.Byte() % 8;
    const BYTE byOptions = in.Byte();
    std::vector<std::string> replies;
    while (in.Left() > 0 && replies.size() < 8) {
        const BYTE byFraming = in.Byte();
        replies.push_back(Frame(byFraming, in.Run(16384)));
    }

    fuzz::Scratch::Get().Reset();
    for (const char* folder : {"data/shanghai/hisday", "data/shenzhen/hisday", "data/shanghai/info", "data/shenzhen/info"})
        std::filesystem::create_directories(fuzz::Scratch::Get().File(folder));
    GetDataTables().m_nTradeDate = 20240105;
    fuzz::EnsureStock(600000, "浦发银行");
    fuzz::EnsureStock(1000002, "万科Ａ");
    CAppSession& session = GetAppSession();
    session.m_strServer.Format("127.0.0.1:%d", Server().Port());
    session.m_strUser = "trader";
    session.m_strPassword = "secret";
    Server().SetReplies(std::move(replies));

    if (nStep == 7) {
        // The quote values of one stock, fetched on a session of its own.
        const std::unique_ptr<CDownloadJob> job = MakeJob(0, byOptions);
        CHttpWorker worker(Dialog(), 1, *job);
        GetValueData(worker, 600000);
    } else {
        const std::unique_ptr<CDownloadJob> job = MakeJob(nStep, byOptions);
        CHttpWorker worker(Dialog(), 1, *job);
        worker.Run();
    }
    // What the step handed to the dialog is shown (and answered).
    QCoreApplication::processEvents();
    return 0;
}
