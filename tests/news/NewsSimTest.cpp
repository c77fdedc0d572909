// The news downloads and web-service calls against the simulator on
// loopback: the URL list, a web-content pass and its rules when an index
// fails, the F10 index and documents with error answers, the per-stock news
// index and article texts with their cache.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "TestSupport.h"
#include "news/F10Text.h"
#include "news/NewsStore.h"
#include "news/UrlList.h"
#include "news/WebContent.h"
#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "news/WebRetry.h"
#include "platform/HttpClient.h"
#include "platform/SystemPath.h"
#include "webservice/SoapEndpoint.h"

using testsupport::U8;

namespace {

struct DumpItem
{
    int nKind = 0;
    std::string strId, strClass, strText;
    int nFullCode = 0;
};

// The simulator's web-service host with the extra options, its news dumped.
class CSimWeb
{
public:
    explicit CSimWeb(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args{"--root", m_dir.path(), "--auth-port", "0", "--quote-port", "0", "--http-port", "0",
                                      "--no-stock-list", "--stocks", "200", "--news-dump", m_dir.file("news.txt")};
        args.insert(args.end(), extra.begin(), extra.end());
        int nAuth = 0, nQuote = 0;
        m_bStarted = m_sim.Start(MARKETSIM_PATH, args) &&
                     std::sscanf(m_sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d http=%d", &nAuth, &nQuote, &m_nPort) == 3;
        std::istringstream in(testsupport::ReadFileBytes(m_dir.file("news.txt")));
        for (std::string line; std::getline(in, line);) {
            DumpItem item;
            std::istringstream f(line);
            std::string kind, code;
            std::getline(f, kind, '\t');
            std::getline(f, item.strId, '\t');
            std::getline(f, item.strClass, '\t');
            std::getline(f, code, '\t');
            std::getline(f, item.strText, '\t');
            item.nKind = std::atoi(kind.c_str());
            item.nFullCode = std::atoi(code.c_str());
            m_items.push_back(item);
        }
    }
    bool Started() const { return m_bStarted; }
    CString Base() const { return CString(("http://127.0.0.1:" + std::to_string(m_nPort)).c_str()); }
    const DumpItem& First(int nKind) const
    {
        for (const DumpItem& item : m_items)
            if (item.nKind == nKind) return item;
        static const DumpItem none;
        return none;
    }
    int Count(int nKind) const
    {
        int n = 0;
        for (const DumpItem& item : m_items) n += item.nKind == nKind;
        return n;
    }
    // The items of a kind about one stock.
    int CountOf(int nKind, int nFullCode) const
    {
        int n = 0;
        for (const DumpItem& item : m_items) n += item.nKind == nKind && item.nFullCode == nFullCode;
        return n;
    }

private:
    testsupport::TempDir m_dir;
    testsupport::ChildProcess m_sim;
    bool m_bStarted = false;
    int m_nPort = 0;
    std::vector<DumpItem> m_items;
};

class CEndpoint : public CSoapEndpointSource
{
public:
    explicit CEndpoint(const CString& base) : m_base(base) { SetSoapEndpointSource(this); }
    ~CEndpoint() override { SetSoapEndpointSource(nullptr); }
    CString GetSoapEndpoint() override { return MakeSoapEndpoint(m_base); }

private:
    CString m_base;
};

int CountKind(const std::vector<NewsTitleRecord>& list, int nKind)
{
    int n = 0;
    for (const NewsTitleRecord& r : list) n += r.nCategory == nKind;
    return n;
}

class NewsSim : public ::testing::Test
{
protected:
    void SetUp() override { SetAppFolder(CString(m_app.path().c_str())); }
    testsupport::TempDir m_app;
    CHttpSession m_session;
};

}  // namespace

TEST_F(NewsSim, UrlListNamesTheWebServiceAndErrorPagesKeepTheList)
{
    CSimWeb sim;
    ASSERT_TRUE(sim.Started());
    CUrlList list;
    ASSERT_TRUE(FetchUrlList(m_session, sim.Base(), list));
    EXPECT_EQ(sim.Base(), list.GetWebServiceUrl());
    EXPECT_EQ(sim.Base() + "/web/Default.aspx", list.GetWebUrl("我的首页"));
    // The favourites call is a template on the same server.
    EXPECT_EQ(sim.Base() + "/web/AjaxData/AddFavorites.ashx?classid=&newsid=", list.GetWebUrl("添加收藏"));
    EXPECT_FALSE(FileExists(GetAppFolder() + URL_LIST_LOCAL));

    for (const char* fault : {"error", "badxml", "page"}) {
        CSimWeb bad({"--news-fault", fault});
        ASSERT_TRUE(bad.Started());
        EXPECT_FALSE(FetchUrlList(m_session, bad.Base(), list)) << fault;
        EXPECT_EQ(sim.Base(), list.GetWebServiceUrl()) << fault;
        EXPECT_FALSE(FileExists(GetAppFolder() + URL_LIST_LOCAL));
    }
    // Nobody listening: the list stays.
    CHttpSession quick;
    quick.SetConnectRetries(0);
    EXPECT_FALSE(FetchUrlList(quick, "http://127.0.0.1:1", list));
    EXPECT_EQ(6u, list.Items().size());
}

TEST_F(NewsSim, ContentPassFillsEveryListFromTheCatalogue)
{
    CSimWeb sim;
    ASSERT_TRUE(sim.Started());
    CWebLists lists;
    RunWebContentPass(m_session, sim.Base(), lists);
    EXPECT_EQ(1, lists.m_bWebIdle.load());
    const auto today = lists.m_todayNews.Get();
    EXPECT_EQ(sim.Count(1), CountKind(*today, 1));
    EXPECT_EQ(sim.Count(2), CountKind(*today, 2));
    EXPECT_EQ(sim.Count(3), CountKind(*today, 3));
    ASSERT_FALSE(today->empty());
    EXPECT_EQ(1, (*today)[0].nCategory);  // stock news first
    EXPECT_EQ(static_cast<size_t>(sim.Count(4)), lists.m_marqueeNews.Get()->size());
    // Four columns and their thirteen sub-columns.
    EXPECT_EQ(17u, lists.m_menuNav.Get()->size());
    EXPECT_EQ(static_cast<size_t>(sim.Count(5)), lists.m_f9News.Get()->size());
    EXPECT_EQ(1, (*lists.m_menuNav.Get())[0].nExpanded);
    EXPECT_TRUE(FileExists(GetAppFolder() + WEB_F9LIST_LOCAL));
    EXPECT_TRUE(FileExists(GetAppFolder() + "Group\\MorvaneServices\\F9\\Today_col101.xml"));
    // A second pass never doubles anything.
    RunWebContentPass(m_session, sim.Base(), lists);
    EXPECT_EQ(sim.Count(2), CountKind(*lists.m_todayNews.Get(), 2));
    EXPECT_EQ(static_cast<size_t>(sim.Count(5)), lists.m_f9News.Get()->size());
}

TEST_F(NewsSim, FailedIndexKeepsItsPartAndNothingAppearsTwice)
{
    CSimWeb sim;
    ASSERT_TRUE(sim.Started());
    CWebLists lists;
    RunWebContentPass(m_session, sim.Base(), lists);
    const size_t nToday = lists.m_todayNews.Get()->size();
    ASSERT_FALSE(testsupport::ReadFileBytes(m_app.file("Group/xml/TodayNewsIndexs.xml")).empty());
    for (const std::string fault : {"error", "badxml", "page"}) {
        const std::string localNews = testsupport::ReadFileBytes(m_app.file("Group/xml/TodayNewsIndexs.xml"));
        CSimWeb bad({"--news-fault", fault, "--news-fault-match", "news.xml"});
        ASSERT_TRUE(bad.Started());
        RunWebContentPass(m_session, bad.Base(), lists);
        const auto today = lists.m_todayNews.Get();
        EXPECT_EQ(nToday, today->size()) << fault;
        EXPECT_EQ(sim.Count(1), CountKind(*today, 1)) << fault;
        EXPECT_EQ(sim.Count(2), CountKind(*today, 2)) << fault;
        // An error page is never stored over the local copy (a document that
        // does not parse is, like any answer).
        if (fault != "badxml") {
            EXPECT_EQ(localNews, testsupport::ReadFileBytes(m_app.file("Group/xml/TodayNewsIndexs.xml"))) << fault;
        }
    }
}

TEST_F(NewsSim, MissingChildElementsGiveEmptyFields)
{
    CSimWeb sim({"--news-fault", "missing"});
    ASSERT_TRUE(sim.Started());
    CWebLists lists;
    RunWebContentPass(m_session, sim.Base(), lists);
    const auto today = lists.m_todayNews.Get();
    ASSERT_FALSE(today->empty());
    // f001 (the title) is missing: empty, not the code before it.
    for (const NewsTitleRecord& r : *today) {
        EXPECT_EQ("", FieldText(r.szTitle));
        EXPECT_NE(0, r.nNewsId);
    }
    for (const NewsTitleRecord& r : *lists.m_marqueeNews.Get()) EXPECT_EQ(0, r.nNewsId);
}

TEST_F(NewsSim, F10IndexAndDocumentsRefuseErrorAnswers)
{
    CSimWeb sim;
    ASSERT_TRUE(sim.Started());
    CWebList<F10IndexItem> index;
    ASSERT_EQ(WebDownloadResult::Ok, FetchF10IndexInto(m_session, sim.Base(), 600000, index));
    ASSERT_EQ(5u, index.Get()->size());
    const CString strFile = FieldText((*index.Get())[2].szFile);
    EXPECT_EQ("600000_3.txt", strFile);
    CString strPath;
    ASSERT_EQ(WebDownloadResult::Ok, EnsureF10File(m_session, sim.Base(), F10DocumentName(600000, strFile), strPath));
    std::vector<CString> lines = LoadF10Text(strPath);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_NE(CString(F10_NO_DOCUMENT), lines[0]);

    // A server error is no answer; a page in place of the text is the
    // server's way of saying there is no document.
    const struct
    {
        const char* pszFault;
        WebDownloadResult result;
    } faults[] = {{"error", WebDownloadResult::ServerFailed}, {"page", WebDownloadResult::HttpStatus}};
    for (const auto& f : faults) {
        CSimWeb bad({"--news-fault", f.pszFault, "--news-fault-match", ".txt"});
        ASSERT_TRUE(bad.Started());
        strPath = "previous";
        const WebDownloadResult r = EnsureF10File(m_session, bad.Base(), "SH600000_1.txt", strPath);
        EXPECT_EQ(f.result, r) << f.pszFault;
        EXPECT_TRUE(strPath.IsEmpty());
        EXPECT_FALSE(FileExists(F10LocalPath("SH600000_1.txt"))) << f.pszFault;
        lines = LoadF10Text(strPath, IsWebNoAnswer(r));
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(CString(IsWebNoAnswer(r) ? WEB_NO_ANSWER_TEXT : F10_NO_DOCUMENT), lines[0]) << f.pszFault;
    }
    // Nobody at the address: no answer.
    EXPECT_EQ(WebDownloadResult::NetFailed, EnsureF10File(m_session, "http://127.0.0.1:1", "SH600000_2.txt", strPath));
    // A stored document is read from disk without a fetch.
    EXPECT_EQ(WebDownloadResult::Ok, EnsureF10File(m_session, "http://127.0.0.1:1", "SH600000_3.txt", strPath));
    // Another stock: the Shenzhen index.
    EXPECT_EQ(WebDownloadResult::Ok, FetchF10IndexInto(m_session, sim.Base(), 1000001, index));
    EXPECT_EQ("000001_1.txt", FieldText((*index.Get())[0].szFile));
    // A failed index fetch leaves the list as it was.
    CSimWeb bad({"--news-fault", "badxml", "--news-fault-match", ".xml"});
    ASSERT_TRUE(bad.Started());
    FetchF10IndexInto(m_session, bad.Base(), 600000, index);
    EXPECT_EQ("000001_1.txt", FieldText((*index.Get())[0].szFile));
}

TEST_F(NewsSim, StockNewsIndexAndArticleTexts)
{
    CSimWeb sim;
    ASSERT_TRUE(sim.Started());
    CEndpoint endpoint(sim.Base());
    const DumpItem& stockItem = sim.First(7);
    ASSERT_NE(0, stockItem.nFullCode);
    CNewsStore store;
    store.DownloadStockNewsNow(m_session, sim.Base(), stockItem.nFullCode);
    auto set = store.StockSet();
    ASSERT_EQ(sim.CountOf(7, stockItem.nFullCode), set->Count());
    ASSERT_GT(set->Count(), 0);
    EXPECT_EQ(stockItem.strId, set->ids[0].str());

    // The per-stock item's text, always from the service, cached by id.
    ASSERT_TRUE(store.GetStockNewsContent(set->ids[0]));
    ASSERT_FALSE(store.Paragraphs().empty());
    EXPECT_EQ(stockItem.strText,
              testsupport::ReadFileBytes(m_app.file("Data/webnews/" + stockItem.strId + ".txt")));

    // Main news through the service, then from the cache (the text changed
    // in the cache is what is decoded).
    const DumpItem& main = sim.First(1);
    store.m_nContentKind = 1;
    ASSERT_TRUE(store.GetNewsContent(main.strId.c_str()));
    const std::vector<CString> fromService = store.Paragraphs();
    EXPECT_EQ(3u, fromService.size());
    testsupport::WriteFileBytes(m_app.file("Data/webnews/" + main.strId + ".txt"), "3132");
    ASSERT_TRUE(store.GetNewsContent(main.strId.c_str()));
    ASSERT_EQ(1u, store.Paragraphs().size());
    EXPECT_EQ("    12", store.Paragraphs()[0]);
    // A column item needs its class id; history news go to their own folder.
    const DumpItem& f9 = sim.First(5);
    store.m_nContentKind = 5;
    store.m_strClassId = f9.strClass.c_str();
    EXPECT_TRUE(store.GetNewsContent(f9.strId.c_str()));
    const DumpItem& history = sim.First(6);
    store.m_nContentKind = 6;
    EXPECT_TRUE(store.GetNewsContent(history.strId.c_str()));
    EXPECT_EQ(history.strText, testsupport::ReadFileBytes(m_app.file("Data/historynews/" + history.strId + ".txt")));
    // An id the service has no text for: said so, and nothing is cached.
    store.m_nContentKind = 1;
    EXPECT_TRUE(store.GetNewsContent("999"));
    EXPECT_EQ(store.Paragraphs(), std::vector<CString>{NEWS_NO_ARTICLE_TEXT});
    EXPECT_FALSE(FileExists(GetAppFolder() + "Data\\webnews\\999.txt"));
    // A failing service leaves the paragraphs as they were.
    store.SetParagraphs({"kept"});
    {
        CEndpoint down("http://127.0.0.1:1");
        EXPECT_FALSE(store.GetNewsContent("123"));
    }
    ASSERT_EQ(1u, store.Paragraphs().size());
    EXPECT_EQ("kept", store.Paragraphs()[0]);
}

// Every id a list of the simulator hands out finds its text through the
// operation the program asks it with: the history documents' ids (the K-line
// chart's information mines), the market commentary's through the general
// operation too (the stock page's viewer asks so), the per-stock index's.
TEST_F(NewsSim, EveryIdAListHandsOutIsServed)
{
    CSimWeb sim;
    ASSERT_TRUE(sim.Started());
    CEndpoint endpoint(sim.Base());
    const int nStock = sim.First(7).nFullCode;
    ASSERT_NE(0, nStock);
    char history[96];
    std::snprintf(history, sizeof(history), "/MorvaneServices/xml/StockHistoryNews/%06d.xml", nStock % 1000000);
    struct Case
    {
        std::string strPath;
        const char* pszIdTag;
        std::vector<int> kinds;
    };
    const std::vector<Case> cases = {
        {history, "NewsID", {6}},
        {"/MorvaneServices/xml/NewsDapan.xml", "seq", {2, 1}},
        {"/MorvaneServices/xml/NewsYanjiu.xml", "seq", {3, 1}},
        {"/MorvaneServices/xml/news.xml", "seq", {1}},
        {"/MorvaneServices/xml/Marquee.xml", "ID", {4, 1}},
    };
    for (const Case& c : cases) {
        std::string body;
        ASSERT_EQ(FetchWebBody(m_session, sim.Base() + c.strPath.c_str(), body), WebDownloadResult::Ok) << c.strPath;
        std::vector<std::string> ids;
        const std::string open = std::string("<") + c.pszIdTag + ">", close = std::string("</") + c.pszIdTag + ">";
        for (size_t at = body.find(open); at != std::string::npos; at = body.find(open, at + 1)) {
            const size_t end = body.find(close, at);
            if (end != std::string::npos) ids.push_back(body.substr(at + open.size(), end - at - open.size()));
        }
        ASSERT_FALSE(ids.empty()) << c.strPath;
        for (const std::string& id : ids)
            for (int nKind : c.kinds) {
                CNewsStore store;
                store.m_nContentKind = nKind;
                ASSERT_TRUE(store.GetNewsContent(id.c_str())) << c.strPath << " " << id << " kind " << nKind;
                ASSERT_FALSE(store.Paragraphs().empty());
                EXPECT_NE(store.Paragraphs()[0], NEWS_NO_ARTICLE_TEXT) << c.strPath << " " << id << " kind " << nKind;
            }
    }
    // The stock's own index, asked through the per-stock operation.
    CNewsStore store;
    store.DownloadStockNewsNow(m_session, sim.Base(), nStock);
    const auto set = store.StockSet();
    ASSERT_GT(set->Count(), 0);
    for (const CString& id : set->ids) {
        ASSERT_TRUE(store.GetStockNewsContent(id)) << id.str();
        EXPECT_NE(store.Paragraphs()[0], NEWS_NO_ARTICLE_TEXT) << id.str();
    }
}

TEST_F(NewsSim, StockNewsWorkerDownloadsOncePerStock)
{
    CSimWeb sim;
    ASSERT_TRUE(sim.Started());
    const int nCode = sim.First(7).nFullCode;
    const CString strLocal = GetAppFolder() + STOCK_NEWS_FOLDER + StockNewsFileName(nCode);
    CNewsStore store;
    std::atomic<int> nDone{0};
    const CString base = sim.Base();
    store.DownloadStockNews(nCode, [base] { return base; }, [&] { ++nDone; });
    ASSERT_TRUE(testsupport::PumpUntil([&] { return nDone.load() == 1; }, 10000));
    EXPECT_TRUE(FileExists(strLocal));
    DeleteFile(strLocal);
    store.DownloadStockNews(nCode, [base] { return base; }, [&] { ++nDone; });
    store.StopDownload();
    EXPECT_EQ(1, nDone.load());
    EXPECT_FALSE(FileExists(strLocal));
    EXPECT_GT(store.StockSet()->Count(), 0);
    // A failed download shows nothing of the previous stock and is tried again.
    store.DownloadStockNews(600001, [] { return CString("http://127.0.0.1:1"); }, [&] { ++nDone; });
    store.StopDownload();
    EXPECT_EQ(0, store.StockSet()->Count());
    EXPECT_EQ(0, store.LastStock());
}

TEST_F(NewsSim, ContentThreadStopsAndJoins)
{
    CSimWeb sim;
    ASSERT_TRUE(sim.Started());
    CWebLists lists;
    const CString base = sim.Base();
    CWebContentThread thread([base] { return base; });
    thread.Start(lists, 0, 300000, 60000);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return thread.PassCount() == 1; }, 15000));
    EXPECT_EQ(5u, lists.m_f10Index.Get()->size());
    EXPECT_FALSE(lists.m_todayNews.Get()->empty());
    thread.Wake();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return thread.PassCount() == 2; }, 15000));
    // Stop returns at once although the next pass is five minutes away.
    thread.Stop();
    EXPECT_EQ(2, thread.PassCount());
}

// Nobody at the web server's address when the program starts: the first ask
// (an F10 index) is followed by a long pause before the first pass, but the
// screens waiting for the news columns hear at once that it got no answer.
TEST_F(NewsSim, ContentThreadTellsAtOnceThatTheWebServerDidNotAnswer)
{
    CWebLists lists;
    CWebContentThread thread([] { return CString("http://127.0.0.1:1"); });
    thread.Start(lists, 0, 300000, 3600 * 1000);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return lists.m_nWebAnswer.load() == WEB_LIST_NO_ANSWER; }, 15000));
    EXPECT_EQ(0, thread.PassCount());
    thread.Stop();
}

// The web server is down when the program starts (its down file made) and
// comes back: the URL list, which names the web-service host every page and
// text is fetched from, is asked for again after each retry pause until it
// comes, and the content thread's next pass comes after that pause too while
// no column list has come, not a period later. The abort flag ends the
// waiting.
TEST_F(NewsSim, UrlListAndContentComeOnceTheWebServerAnswersAgain)
{
    const std::string strDown = m_app.file("web-down");
    testsupport::WriteFileBytes(strDown, "");
    CSimWeb sim({"--web-down-file", strDown});
    ASSERT_TRUE(sim.Started());
    SetWebRetryInterval(100);
    GetUrlList().Set({});
    std::atomic<int> nAbort{0};
    std::atomic<int> nResult{-1};
    std::thread urls([&] { nResult = UrlListThread(sim.Base(), &nAbort); });
    CWebLists lists;
    EXPECT_EQ(WEB_LIST_NOT_ASKED, lists.m_nWebAnswer.load());
    const CString base = sim.Base();
    CWebContentThread content([base] { return base; });
    content.Start(lists, 0, 3600 * 1000, 3600 * 1000);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return content.PassCount() >= 2; }, 15000))
        << "passes while the server is down " << content.PassCount();
    EXPECT_EQ(-1, nResult.load()) << "the list is still asked for";
    EXPECT_TRUE(lists.m_menuNav.Get()->empty());
    EXPECT_EQ(WEB_LIST_NO_ANSWER, lists.m_nWebAnswer.load()) << "the 503 of a server down is no answer";

    std::remove(strDown.c_str());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return nResult.load() != -1; }, 15000));
    urls.join();
    EXPECT_EQ(TRUE, nResult.load());
    EXPECT_EQ(sim.Base(), GetUrlList().GetWebServiceUrl());
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return !lists.m_menuNav.Get()->empty() && !lists.m_f9News.Get()->empty(); }, 15000));
    EXPECT_EQ(WEB_LIST_ANSWERED, lists.m_nWebAnswer.load());
    // With the columns come, the next pass waits for the period (the pass
    // that brought them has ended and been counted meanwhile).
    ASSERT_TRUE(testsupport::PumpUntil([&] { return lists.m_bWebIdle.load() == 1; }, 15000));
    testsupport::PumpFor(1000);
    const int nPasses = content.PassCount();
    testsupport::PumpFor(1000);
    EXPECT_EQ(nPasses, content.PassCount());
    content.Stop();

    // A server that stays down: the abort flag ends the asking.
    testsupport::WriteFileBytes(strDown, "");
    nResult = -1;
    std::thread again([&] { nResult = UrlListThread(sim.Base(), &nAbort); });
    testsupport::PumpFor(300);
    EXPECT_EQ(-1, nResult.load());
    nAbort = 1;
    again.join();
    EXPECT_EQ(FALSE, nResult.load());
    SetWebRetryInterval(WEB_RETRY_MS);
    GetUrlList().Set({});
}
