// The client calls against the simulator's news web service on loopback:
// the request each called operation sends (envelope, namespaces, action),
// the text it reads back, both bindings alike, the default endpoint and its
// limit, and every fault option of the service.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "SoapTestSupport.h"
#include "TestSupport.h"
#include "webservice/NewsServiceClient.h"
#include "webservice/SoapEndpoint.h"
#include "webservice/SoapEnvelope.h"

namespace {

// An item of the simulator's generated news, as it announces it.
struct NewsItem
{
    int nKind = 0;
    std::string strId, strClassId, strText;
};

// The simulator with its web service on a free loopback port, writing the
// requests it receives and its news into a temporary folder.
class CSimService
{
public:
    explicit CSimService(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args{"--root", m_dir.path(), "--auth-port", "0", "--quote-port", "0", "--http-port", "0",
                                      "--no-stock-list", "--stocks", "200", "--soap-log", m_dir.path(), "--news-dump",
                                      m_dir.file("news.txt")};
        args.insert(args.end(), extra.begin(), extra.end());
        int nAuth = 0, nQuote = 0;
        m_bStarted = m_sim.Start(MARKETSIM_PATH, args) &&
                     std::sscanf(m_sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d http=%d", &nAuth, &nQuote, &m_nPort) == 3;
        std::istringstream in(testsupport::ReadFileBytes(m_dir.file("news.txt")));
        for (std::string line; std::getline(in, line);) {
            NewsItem item;
            std::istringstream fields(line);
            std::string kind, code;
            std::getline(fields, kind, '\t');
            std::getline(fields, item.strId, '\t');
            std::getline(fields, item.strClassId, '\t');
            std::getline(fields, code, '\t');
            std::getline(fields, item.strText, '\t');
            item.nKind = std::atoi(kind.c_str());
            m_items.push_back(item);
        }
    }

    bool Started() const { return m_bStarted && !m_items.empty(); }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_nPort); }
    std::string Endpoint() const { return Base() + SOAP_SERVICE_PATH; }
    // The first item of a kind.
    const NewsItem& First(int nKind) const
    {
        for (const NewsItem& item : m_items)
            if (item.nKind == nKind) return item;
        static const NewsItem none;
        return none;
    }
    const std::vector<NewsItem>& Items() const { return m_items; }
    // The n-th request the service received (from 1), empty when none came.
    std::string Request(int n) const { return testsupport::ReadFileBytes(RequestFile(n)); }
    // The same, waiting for it: a call that reads no reply returns before
    // the service has handled its request. The service renames each request
    // file into place whole; the bound only keeps a lost request from hanging
    // the test (a loaded machine with a sanitized service takes seconds; the limit
    // is scaled, see testsupport::WaitScale).
    std::string WaitForRequest(int n) const
    {
        testsupport::ScaledLimit limit(30000);
        while (!std::filesystem::exists(RequestFile(n)) && !limit.Passed())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Request(n);
    }

private:
    std::string RequestFile(int n) const { return m_dir.file("request-" + std::to_string(n) + ".txt"); }

    testsupport::TempDir m_dir;
    testsupport::ChildProcess m_sim;
    bool m_bStarted = false;
    int m_nPort = 0;
    std::vector<NewsItem> m_items;
};

// A context for one fetch, as the news blocks make it.
class CFetch
{
public:
    CFetch() { soap_init(&m_soap); }
    ~CFetch()
    {
        // What the calls allocated goes with the context, as the news store does it.
        soap_destroy(&m_soap);
        soap_end(&m_soap);
        soap_done(&m_soap);
    }
    struct soap* get() { return &m_soap; }
    struct soap* operator->() { return &m_soap; }
    std::string FaultCode() { return Text(soap_faultcode(&m_soap)); }
    std::string FaultString() { return Text(soap_faultstring(&m_soap)); }

private:
    static std::string Text(const char** pp) { return pp && *pp ? *pp : ""; }
    struct soap m_soap;
};

// One of the seven operations the program calls, by the id fields it fills.
struct CalledOperation
{
    const char* pszName;
    int nKind;
    // Makes the call with the item's id (and column); the result string or
    // NULL goes to *ppResult, which stays valid while the context lives.
    std::function<int(struct soap*, const char* endpoint, const char* action, const NewsItem&, const char** ppResult,
                      bool bSecondBinding)>
        call;
};

template <class Req, class Resp>
int CallWith(int (*first)(struct soap*, const char*, const char*, Req*, Resp*),
             int (*second)(struct soap*, const char*, const char*, Req*, Resp*), char* Req::*pId, char* Req::*pClass,
             char* Resp::*pResult, struct soap* soap, const char* endpoint, const char* action, const NewsItem& item,
             const char** ppResult, bool bSecondBinding)
{
    Req request;
    Resp response;
    std::string id = item.strId, cls = item.strClassId;
    request.*pId = id.data();
    if (pClass) request.*pClass = cls.data();
    const int nResult = (bSecondBinding ? second : first)(soap, endpoint, action, &request, &response);
    *ppResult = response.*pResult;
    return nResult;
}

#define CALLED_OPERATION(op, kind, idField)                                                                         \
    CalledOperation                                                                                                  \
    {                                                                                                                \
        #op, kind, [](struct soap* soap, const char* e, const char* a, const NewsItem& item, const char** pp, bool b2) { \
            return CallWith<op##Request, op##Response>(Call##op, Call##op##2, &op##Request::idField, nullptr,        \
                                                       &op##Response::op##Result, soap, e, a, item, pp, b2);         \
        }                                                                                                            \
    }

const std::vector<CalledOperation>& CalledOperations()
{
    static const std::vector<CalledOperation> ops = {
        CALLED_OPERATION(GetNewsContentByNewsID, 1, NewsID),
        CALLED_OPERATION(GetDaPanNewsContentByNewsID, 2, NewsID),
        CALLED_OPERATION(GetYanJiuNewsContentByNewsID, 3, NewsID),
        CALLED_OPERATION(GetMarqueeNewsContentByNewsID, 4, NewsID),
        CalledOperation{"GetF9NewsContentByNewsID", 5,
                        [](struct soap* soap, const char* e, const char* a, const NewsItem& item, const char** pp, bool b2) {
                            return CallWith<GetF9NewsContentByNewsIDRequest, GetF9NewsContentByNewsIDResponse>(
                                CallGetF9NewsContentByNewsID, CallGetF9NewsContentByNewsID2,
                                &GetF9NewsContentByNewsIDRequest::NewsID, &GetF9NewsContentByNewsIDRequest::ClassID,
                                &GetF9NewsContentByNewsIDResponse::GetF9NewsContentByNewsIDResult, soap, e, a, item, pp, b2);
                        }},
        CALLED_OPERATION(GetStockHistoryNewsContentByID, 6, NewsID),
        CALLED_OPERATION(GetGGXXContent, 7, vid),
    };
    return ops;
}

// The request a call must send: a SOAP 1.2 envelope with the namespace
// table, no header, the request element alone in the Body.
std::string ExpectedRequest(const CalledOperation& op, const NewsItem& item, const std::string& action)
{
    std::string children;
    if (op.nKind == 7)
        children = "<ns1:vid>" + item.strId + "</ns1:vid>";
    else
        children = "<ns1:NewsID>" + item.strId + "</ns1:NewsID>";
    if (op.nKind == 5) children += "<ns1:ClassID>" + item.strClassId + "</ns1:ClassID>";
    return "Content-Type: application/soap+xml; charset=utf-8; action=\"" + action + "\"\nSOAPAction: \"" + action +
           "\"\n\n" +
           soaptest::Envelope(std::string("<ns1:") + op.pszName + ">" + children + "</ns1:" + op.pszName + ">") + "\r\n";
}

class CEndpointSource : public CSoapEndpointSource
{
public:
    explicit CEndpointSource(std::string base) : m_strBase(std::move(base)) { SetSoapEndpointSource(this); }
    ~CEndpointSource() override { SetSoapEndpointSource(nullptr); }
    CString GetSoapEndpoint() override
    {
        ++m_nAsked;
        return MakeSoapEndpoint(m_strBase);
    }
    std::atomic<int> m_nAsked{0};

private:
    CString m_strBase;
};

}  // namespace

TEST(NewsServiceSim, EachCalledOperationSendsTheFixedRequestAndReadsTheText)
{
    CSimService sim;
    ASSERT_TRUE(sim.Started());
    int nRequest = 0;
    for (const CalledOperation& op : CalledOperations()) {
        const NewsItem& item = sim.First(op.nKind);
        ASSERT_FALSE(item.strId.empty()) << op.pszName;
        for (bool bSecond : {false, true}) {
            CFetch fetch;
            const char* pszResult = nullptr;
            ASSERT_EQ(SOAP_OK, op.call(fetch.get(), sim.Endpoint().c_str(), nullptr, item, &pszResult, bSecond))
                << op.pszName << " " << fetch.FaultString();
            ASSERT_NE(nullptr, pszResult) << op.pszName;
            EXPECT_EQ(item.strText, pszResult) << op.pszName;
            EXPECT_EQ(ExpectedRequest(op, item, std::string(NEWS_SERVICE_NAMESPACE) + op.pszName), sim.Request(++nRequest))
                << op.pszName << (bSecond ? " (second binding)" : "");
        }
        // Both bindings put the same bytes on the wire.
        EXPECT_EQ(sim.Request(nRequest - 1), sim.Request(nRequest)) << op.pszName;
    }
}

TEST(NewsServiceSim, EveryAnnouncedItemHasItsText)
{
    CSimService sim;
    ASSERT_TRUE(sim.Started());
    for (const NewsItem& item : sim.Items()) {
        for (const CalledOperation& op : CalledOperations()) {
            if (op.nKind != item.nKind) continue;
            CFetch fetch;
            const char* pszResult = nullptr;
            ASSERT_EQ(SOAP_OK, op.call(fetch.get(), sim.Endpoint().c_str(), nullptr, item, &pszResult, false));
            ASSERT_NE(nullptr, pszResult) << item.strId;
            EXPECT_EQ(item.strText, pszResult) << item.strId;
        }
    }
    // An id the service does not know answers without a result (an id its
    // lists hand out is served whichever of the article calls asks it).
    NewsItem unknown = sim.First(2);
    unknown.strId = "999999999";
    CFetch fetch;
    const char* pszResult = "untouched";
    EXPECT_EQ(SOAP_OK, CalledOperations()[0].call(fetch.get(), sim.Endpoint().c_str(), nullptr, unknown, &pszResult, false));
    EXPECT_EQ(nullptr, pszResult);
}

TEST(NewsServiceSim, DefaultEndpointAndActionAndANullResponse)
{
    CSimService sim;
    ASSERT_TRUE(sim.Started());
    CEndpointSource source(sim.Base());
    const CalledOperation& op = CalledOperations()[0];
    const NewsItem& item = sim.First(1);
    {
        CFetch fetch;
        const char* pszResult = nullptr;
        EXPECT_EQ(SOAP_OK, op.call(fetch.get(), nullptr, nullptr, item, &pszResult, false)) << fetch.FaultString();
        EXPECT_EQ(1, source.m_nAsked.load());
        ASSERT_NE(nullptr, pszResult);
        EXPECT_EQ(item.strText, pszResult);
    }
    {
        // A given endpoint and action are used as they are, without asking.
        CFetch fetch;
        const char* pszResult = nullptr;
        EXPECT_EQ(SOAP_FAULT, op.call(fetch.get(), sim.Endpoint().c_str(), "urn:other", item, &pszResult, false));
        EXPECT_EQ(1, source.m_nAsked.load());
        EXPECT_EQ(ExpectedRequest(op, item, "urn:other"), sim.Request(2));
        EXPECT_EQ("SOAP-ENV:Sender", fetch.FaultCode());
    }
    {
        // Without a response object the request goes out and nothing is read.
        CFetch fetch;
        GetNewsContentByNewsIDRequest request;
        std::string id = item.strId;
        request.NewsID = id.data();
        EXPECT_EQ(SOAP_OK, CallGetNewsContentByNewsID(fetch.get(), nullptr, nullptr, &request, nullptr));
        EXPECT_EQ(sim.Request(1), sim.WaitForRequest(3));
    }
}

TEST(NewsServiceSim, OverlongEndpointIsRefusedBeforeAnyConnection)
{
    CSimService sim;
    ASSERT_TRUE(sim.Started());
    // 255 characters are taken, one more is refused. The long base has a
    // path of its own, which the service does not serve.
    const std::string path = SOAP_SERVICE_PATH;
    std::string base = sim.Base() + "/";
    base += std::string(255 - path.size() - base.size(), 'x');
    ASSERT_EQ(255u, base.size() + path.size());
    const NewsItem& item = sim.First(1);
    {
        CEndpointSource source(base);
        CFetch fetch;
        const char* pszResult = nullptr;
        EXPECT_EQ(404, CalledOperations()[0].call(fetch.get(), nullptr, nullptr, item, &pszResult, false));
    }
    {
        CEndpointSource source(base + "y");
        CFetch fetch;
        const char* pszResult = nullptr;
        EXPECT_EQ(SOAP_TCP_ERROR, CalledOperations()[0].call(fetch.get(), nullptr, nullptr, item, &pszResult, false));
        EXPECT_EQ("Endpoint too long", fetch.FaultString());
        EXPECT_EQ(1, source.m_nAsked.load());
    }
    EXPECT_EQ("", sim.Request(1));
}

TEST(NewsServiceSim, ConcurrentCallsEachWithItsOwnContext)
{
    CSimService sim;
    ASSERT_TRUE(sim.Started());
    CEndpointSource source(sim.Base());
    std::atomic<int> nGood{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 8; ++i) {
                const CalledOperation& op = CalledOperations()[(t + i) % CalledOperations().size()];
                const NewsItem& item = sim.First(op.nKind);
                CFetch fetch;
                const char* pszResult = nullptr;
                if (op.call(fetch.get(), nullptr, nullptr, item, &pszResult, i % 2) == SOAP_OK && pszResult &&
                    item.strText == pszResult)
                    ++nGood;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(48, nGood.load());
}

TEST(NewsServiceSim, FaultOptions)
{
    struct Case
    {
        const char* pszFault;
        int nResult;
        const char* pszFaultCode;    // NULL: not looked at
        const char* pszFaultString;  // NULL: not looked at
        bool bText;                  // the result holds the item's text
    };
    const Case cases[] = {
        {"soap12", SOAP_FAULT, "SOAP-ENV:Sender", "News item unavailable", false},
        {"http500", SOAP_FAULT, "SOAP-ENV:Receiver",
         "Server was unable to process request. ---> Object reference not set to an instance of an object.", false},
        // A SOAP 1.1 envelope is not one of the table's version.
        {"soap11", SOAP_TAG_MISMATCH, nullptr, nullptr, false},
        // A body that is no XML: the runtime reports the HTTP status.
        {"notxml", 200, nullptr, nullptr, false},
        {"nil", SOAP_OK, nullptr, nullptr, false},
        {"missing", SOAP_OK, nullptr, nullptr, false},
        {"cut", SOAP_EOF, nullptr, nullptr, false},
        {"slow", SOAP_OK, nullptr, nullptr, true},
        // A reply longer than the call takes.
        {"long", SOAP_EOF, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        CSimService sim({"--soap-fault", c.pszFault, "--soap-fault-count", "1"});
        ASSERT_TRUE(sim.Started()) << c.pszFault;
        const NewsItem& item = sim.First(1);
        {
            CFetch fetch;
            const char* pszResult = "untouched";
            EXPECT_EQ(c.nResult, CalledOperations()[0].call(fetch.get(), sim.Endpoint().c_str(), nullptr, item, &pszResult, false))
                << c.pszFault << ": " << fetch.FaultString();
            if (c.pszFaultCode) {
                EXPECT_EQ(c.pszFaultCode, fetch.FaultCode()) << c.pszFault;
            }
            if (c.pszFaultString) {
                EXPECT_EQ(c.pszFaultString, fetch.FaultString()) << c.pszFault;
            }
            if (c.nResult == SOAP_OK) {
                if (c.bText) {
                    EXPECT_EQ(item.strText, pszResult ? pszResult : "(null)") << c.pszFault;
                } else {
                    EXPECT_EQ(nullptr, pszResult) << c.pszFault;
                }
            }
        }
        // The fault was the first answer only: the next call is served.
        CFetch fetch;
        const char* pszResult = nullptr;
        EXPECT_EQ(SOAP_OK, CalledOperations()[0].call(fetch.get(), sim.Endpoint().c_str(), nullptr, item, &pszResult, false))
            << c.pszFault;
    }
}

TEST(NewsServiceSim, SlowAnswerBeyondTheCallersTimeout)
{
    CSimService sim({"--soap-fault", "slow"});
    ASSERT_TRUE(sim.Started());
    CFetch fetch;
    fetch->recv_timeout = 1;
    const char* pszResult = nullptr;
    EXPECT_NE(SOAP_OK, CalledOperations()[0].call(fetch.get(), sim.Endpoint().c_str(), nullptr, sim.First(1), &pszResult, false));
}
