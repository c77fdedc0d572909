// The frame online against a simulator at 10:30 of its trading day, for the
// tests that lay the screens out and check what the view drew where.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "BlockTestHost.h"
#include "ShellTestSupport.h"
#include "app/ChildView.h"
#include "app/StockApp.h"
#include "data/StockGroup.h"
#include "net/AppSession.h"
#include "net/MessageBodies.h"
#include "news/UrlList.h"
#include "news/WebContent.h"
#include "news/WebIndex.h"
#include "platform/HttpClient.h"
#include "data/DataTables.h"
#include "formula/FormulaList.h"
#include "net/SecretSetting.h"

namespace shelltest {

class LayoutFixture : public ShellFixture
{
protected:
    // The simulator of the session in progress and the frame logged in to
    // it (use under ASSERT_NO_FATAL_FAILURE).
    void StartMarketOnline()
    {
        ASSERT_TRUE(m_sim.Start(m_dir.path(), MarketArgs()));
        ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
    }
    // The simulator as the program is set up to use it, data and web server
    // too, with extra arguments (a held clock), a ten-level subscriber
    // logged in to it and a 自选股 of a few stocks of both markets (use
    // under ASSERT_NO_FATAL_FAILURE).
    void StartSubscriberMarket(const std::vector<std::string>& extraArgs = {})
    {
        std::vector<std::string> args = MarketArgs();
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        ASSERT_TRUE(m_sim.Start(m_dir.path(), args));
        ASSERT_NO_FATAL_FAILURE(
            MakeFrameOnline(m_sim.AuthPort(), "HttpPort=" + std::to_string(m_sim.HttpPort()) + "\r\n"));
        SetWebService();
        GetAppSession().m_bFree = FALSE;
        CreateGroupClass(SELF_GROUP_CLASS);
        ASSERT_TRUE(WriteGroupFile(SELF_GROUP_CLASS, "自选股", {600000, 600004, 600005, 1000001, 1000002}));
    }
    // The web lists (today's headlines of the stock news, the market
    // commentary and research, the marquee, the F9 columns) taken from the
    // simulator's web service as the program's web content thread takes
    // them after its start: one pass from empty lists, done when it returns.
    // The fixture's frame starts no web thread of its own (those start with
    // the program's heavy parts). TearDown empties them again.
    void LoadWebLists()
    {
        ClearWebLists();
        m_bWebListsLoaded = true;
        CHttpSession session;
        RunWebContentPass(session, GetUrlList().GetWebServiceUrl(), GetWebLists());
    }
    // The simulator's market as the walk's screens show it: a subscriber
    // logged in, and the web lists in as the program has them once its web
    // content thread has made its first pass - the news panes, the K-line's
    // and the minute chart's headline marks and the lists' news flags have
    // their rows (use under ASSERT_NO_FATAL_FAILURE).
    void StartWalkMarket(const std::vector<std::string>& extraArgs = {})
    {
        ASSERT_NO_FATAL_FAILURE(StartSubscriberMarket(extraArgs));
        LoadWebLists();
        ASSERT_FALSE(GetWebLists().m_todayNews.Get()->empty()) << "the web service's today list";
    }
    // The requests still on their way: a figure whose reply has not come
    // may read as one ("0" for a market's counts), a list whose reply has
    // not come has no rows. The server answers each request it is sent, a
    // standing one at once and again on a change; each ask counts apart (a
    // page kept for Back asks again under its old serial when it is shown
    // again). The sector-file update alone is answered only when the server
    // holds a newer package than the one installed: the program waits for it
    // a few seconds at the login, no screen does.
    std::vector<CQuoteSocket::AwaitedRequest> PendingRequests()
    {
        std::vector<CQuoteSocket::AwaitedRequest> pending = View()->m_rDataSocket.AwaitedRequests();
        std::erase_if(pending, [](const CQuoteSocket::AwaitedRequest& r) { return r.dwSerial == SERIAL_GROUP_UPDATE; });
        return pending;
    }
    static void ClearWebLists()
    {
        CWebLists& lists = GetWebLists();
        lists.m_marqueeNews.Set({});
        lists.m_todayNews.Set({});
        lists.m_menuNav.Set({});
        lists.m_f9News.Set({});
        lists.m_f10Index.Set({});
        lists.m_bWebIdle = 0;
        lists.m_nWebAnswer = WEB_LIST_NOT_ASKED;
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        if (m_bWebListsLoaded) ClearWebLists();
        m_bWebListsLoaded = false;
    }
    // The web service is the simulator's.
    void SetWebService()
    {
        GetUrlList().Set(
            {CUrlItem{"webservice", CString(("http://127.0.0.1:" + std::to_string(m_sim.HttpPort())).c_str())}});
    }
    static std::vector<std::string> MarketArgs()
    {
        return {"--date", "20240103", "--time", "103000", "--speed", "30", "--push-ms", "50",
                "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD};
    }
    // The quote server goes down and comes back on the same ports; the
    // view's watchdog logs in again by itself (use under
    // ASSERT_NO_FATAL_FAILURE).
    void RestartMarket()
    {
        CChildView* v = View();
        m_sim.Stop();
        ASSERT_TRUE(Pump([&] { return !v->m_rDataSocket.m_bConnected && !theApp.m_bOnline; }, 15000));
        ASSERT_TRUE(m_sim.Restart(m_dir.path(), MarketArgs()));
        ASSERT_TRUE(Pump([&] { return theApp.m_bOnline && v->m_rDataSocket.m_bConnected; }, 30000))
            << "the watchdog logs in again";
    }
    // The view paints itself whole; the texts it drew.
    void PaintView(blocktest::DrawnTexts& drawn)
    {
        drawn.Clear();
        View()->Invalidate(FALSE);
        View()->UpdateWindow();
    }

    nettest::Simulator m_sim;
    bool m_bWebListsLoaded = false;
};

}  // namespace shelltest
