// The whole road of a log-in against the market simulator on loopback:
// authentication server, quote server, login, server time, pushes, the
// receive ring, and every fault the simulator can inject.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "net/AppSession.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "net/MessageBodies.h"
#include "net/SockData.h"
#include "platform/SystemPath.h"

using namespace nettest;

namespace {

// Given to the simulator as its trading date and expected back as the server date, so Online can
// tell that the server's own date has arrived.
constexpr int kDate = 20240103;

// Drives a TestView through authentication, quote server and login against a simulator process,
// with all progress made by pumping events. A test starts the simulator with StartSim, adjusts the
// session or view, then either calls LogIn or connects by hand when it expects a refusal. Results
// are read from the view's recorded calls, the recorded message boxes and the shared session
// state. SetUp resets that state first, since it outlives a single test.
class SimLogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartCleanSession(dir.path());
        // Differs from kDate on purpose: this is what makes the first-jobs call after an
        // interactive login carry TRUE.
        GetAppSession().m_nCqUpDate = 20240101;
    }

    // Extra arguments go after the defaults; pushes come every 30 ms to keep the tests short.
    bool StartSim(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{"--date", std::to_string(kDate), "--time", "100000", "--push-ms", "30"};
        args.insert(args.end(), extra.begin(), extra.end());
        return sim.Start(dir.path(), args);
    }

    // Both parts are needed, because the online flag and the server date come from separate
    // replies.
    bool Online() const { return GetAppSession().m_bOnline && g_nServerDate == kDate; }

    // Clears the flag and the date first, or a second login would count as done on the values of
    // the one before. Gives false if the wait ends without both.
    bool LogIn()
    {
        GetAppSession().m_bOnline = FALSE;
        g_nServerDate = 0;
        view->Connect(sim.AuthPort());
        return PumpUntil([&] { return Online(); });
    }

    // Members are destroyed in reverse order: the view with its sockets goes first, then the
    // simulator, and the directory last.
    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    Simulator sim;
    std::unique_ptr<TestView> view = std::make_unique<TestView>();
};

TEST_F(SimLogin, LogsInThroughTheAuthenticationServerAndReceivesTimeAndPushes)
{
    ASSERT_TRUE(StartSim({"--push-codes", "600000,1399001"}));
    // A stock in the table whose intraday set is held open, so the pushed
    // records stay to be looked at.
    CGoods* goods = testsupport::AddStock(600000, "浦东发展");
    ASSERT_NE(goods, nullptr);
    // Opened before the login so that no push is missed, and given back by ReleaseDataSet at the
    // end of the test.
    CHisDataSet* set = goods->GetDataSet(DATASET_INTRADAY, 0);
    ASSERT_NE(set, nullptr);

    ASSERT_TRUE(LogIn());
    for (const char* s : {"连接用户认证服务器...", "获取行情服务器信息...", "连接行情服务器...", "检查用户信息...", "登录成功"})
        EXPECT_TRUE(view->StatusSeen(s)) << testsupport::U8(s);
    EXPECT_EQ(boxes.Count(), 0u) << "a welcome text with 成功 shows no box";
    EXPECT_FALSE(view->m_auth.HasHandle()) << "the authentication connection ends with its answer";
    // Connect was given only the authentication port, so the quote server's host and port must
    // have come from the authentication answer.
    EXPECT_EQ(view->m_data.m_strHost, "127.0.0.1");
    // The port is kept in a short, so the expected value is narrowed the same way: port 40000
    // would be -25536 on both sides.
    EXPECT_EQ(view->m_data.m_nPort, static_cast<short>(sim.QuotePort()));
    // Comparing the whole vector also proves that the call came exactly once.
    EXPECT_EQ(view->m_firstJobs, (std::vector<BOOL>{TRUE})) << "the ex-rights date differs from the trading date";
    EXPECT_EQ(view->m_nGroupUpdates, 1);
    EXPECT_EQ(view->m_nScreenRequests, 1);
    EXPECT_NE(GetAppSession().m_nSession, 0) << "the server's session value is taken";
    {
        // The block ends the lock before the test pumps again.
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        EXPECT_EQ(GetDataTables().m_nTradeDate, kDate);
    }
    EXPECT_EQ(GetDataTables().m_nStartTradeDate, kDate);

    // Pushes: the held set collects this minute's record, and the server
    // time moves with them.
    ASSERT_TRUE(PumpUntil([&] { return set->m_nCount >= 1 && g_nServerTime >= 100000; }));
    const ReviewRecord* rec = static_cast<CMinuteDataSet*>(set)->GetRecords();
    EXPECT_EQ(rec[0].m_nValue0, 600000);
    // Times are written as HHMMSS; the simulator started at 100000, so the record's time must lie
    // between that and the latest server time.
    EXPECT_GE(rec[0].m_nTime, 100000) << "the record carries the time its figures were taken";
    EXPECT_LE(rec[0].m_nTime, g_nServerTime);

    // The connection test comes back to its record.
    view->m_data.SendTestRequest();
    // The record is looked up anew on each poll and tested for null before its flag is read.
    ASSERT_TRUE(PumpUntil([&] {
        CSockData* d = view->m_data.GetSockData(SERIAL_TEST);
        return d && d->m_bReply;
    }));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view->m_data.GetSockData(SERIAL_TEST)->m_pReply), 4), "1234");
    goods->ReleaseDataSet(set);
}

TEST_F(SimLogin, AWrongPasswordIsRefusedWithTheServersText)
{
    ASSERT_TRUE(StartSim());
    GetAppSession().m_strPassword = "wrong";
    // LogIn would wait for a session that never comes, so the test connects directly and waits for
    // the box.
    view->Connect(sim.AuthPort());
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_TRUE(boxes.Shown("用户名或密码错误!"));
    // A refusal sets this flag, whereas a connection lost to a fault stays wanted, as SimFault
    // checks.
    EXPECT_TRUE(view->m_data.m_bNoReconnect);
    EXPECT_FALSE(GetAppSession().m_bOnline);
    EXPECT_FALSE(view->m_data.HasHandle());
    EXPECT_TRUE(view->StatusSeen("行情服务器连接断开."));
    EXPECT_TRUE(view->m_firstJobs.empty());
}

TEST_F(SimLogin, AnUpdateOfferAsksOnceAndYesQueuesTheUpdateList)
{
    ASSERT_TRUE(StartSim({"--update-offer", "2"}));
    // The answer is queued before the login because the box opens while LogIn is still pumping.
    boxes.QueueAnswer(IDYES);
    ASSERT_TRUE(LogIn());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "登录成功\n您是否现在就要更新？");
    // The mask strips icon and default-button bits, leaving only the set of buttons to compare.
    EXPECT_EQ(boxes.Boxes()[0].type & MB_TYPEMASK, MB_YESNO);
    ASSERT_EQ(view->m_fileTasks.size(), 1u);
    EXPECT_EQ(view->m_fileTasks[0].nKind, 9);
    EXPECT_EQ(view->m_fileTasks[0].strName, "INDEX");
    EXPECT_EQ(view->m_fileTasks[0].strUrl, "127.0.0.1/version/INDEX.update");
    EXPECT_EQ(view->m_fileTasks[0].strLocalFile, GetAppFolder() + "INDEX.ini");
    EXPECT_TRUE(view->StatusSeen("登录成功\n您是否现在就要更新？"));
}

TEST_F(SimLogin, TheSimulatorsWelcomeComesFromItsSettings)
{
    // ./run gives a subscriber a welcome that names the ten-level account.
    testsupport::WriteFileBytes(dir.path() + "/simulator.ini", "[Login]\nWelcome=登录成功，您是十档用户\n");
    ASSERT_TRUE(StartSim());
    ASSERT_TRUE(LogIn());
    EXPECT_TRUE(view->StatusSeen("登录成功，您是十档用户"));
}

TEST_F(SimLogin, AReconnectByTheWatchdogIsNotInteractive)
{
    ASSERT_TRUE(StartSim({"--update-offer", "7"}));
    // With messages off, the update offer brings up no box, and no answer needs to be queued.
    view->m_bShowMessages = FALSE;
    ASSERT_TRUE(LogIn());
    EXPECT_TRUE(view->m_firstJobs.empty()) << "the first downloads follow interactive connects only";
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SimLogin, RingModeHandlesControlMessagesAtOnceAndDataOnTheDrain)
{
    ASSERT_TRUE(StartSim());
    GetAppSession().m_bDrawBuffer = TRUE;
    ASSERT_TRUE(LogIn()) << "login reply and server time do not wait for the drain";
    view->m_data.SendTestRequest();
    // The wait is on the ring's count, not on the reply flag, because the flag stays 0 until the
    // drain.
    ASSERT_TRUE(PumpUntil([&] { return view->m_data.m_ring.GetCount() >= 1; }));
    CSockData* d = view->m_data.GetSockData(SERIAL_TEST);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_bReply, 0);
    int arrived = view->m_nDataArrived;
    // No events are pumped between the drain and the checks, so new pushes cannot disturb the
    // expected count of 0.
    view->m_data.OnPacket();  // the view's drain timer
    EXPECT_EQ(d->m_bReply, 1);
    EXPECT_EQ(view->m_data.m_ring.GetCount(), 0);
    EXPECT_GT(view->m_nDataArrived, arrived);
}

// The replies the socket handles itself - the login reply, the server
// time, a download step's - answer their requests as a data reply does: once
// they are in, no request stands awaited, read at once or from the ring.
TEST_F(SimLogin, ControlRepliesAnswerTheirRequests)
{
    ASSERT_TRUE(StartSim());
    constexpr DWORD kStepSerial = 4444;
    for (const BOOL bRing : {FALSE, TRUE}) {
        SCOPED_TRACE(bRing ? "ring" : "direct");
        // Each round gets a fresh view, so answer counts and step replies start from nothing; the
        // simulator keeps running across both.
        view = std::make_unique<TestView>();
        GetAppSession().m_bDrawBuffer = bRing;
        ASSERT_TRUE(LogIn());
        auto* pStep = new CSockData;
        pStep->m_header.dwSerial = kStepSerial;
        pStep->m_header.wType = MSG_STOCK_CODES;
        view->m_data.AddSockData(pStep);
        // The running step and its serial are set before sending, so that the reply meets a step
        // that expects it.
        view->m_bJobRunning = TRUE;
        view->m_dwJobSerial = kStepSerial;
        view->m_data.SendSockData(kStepSerial);
        std::string strAwaited;
        const bool bAnswered = PumpUntil([&] {
            // Rebuilt on every poll, so a failure message lists just the requests still open at
            // the last one, such as " 5/4444" for type 5 and serial 4444.
            strAwaited.clear();
            for (const CQuoteSocket::AwaitedRequest& r : view->m_data.AwaitedRequests())
                strAwaited += " " + std::to_string(r.wType) + "/" + std::to_string(r.dwSerial);
            // An empty list alone is not enough; the step's reply must also have reached the view.
            return !view->m_jobReplies.empty() && strAwaited.empty();
        });
        EXPECT_TRUE(bAnswered) << "awaited:" << strAwaited << ", " << view->m_jobReplies.size() << " step replies";
        // The step may be asked for more than once, but the login and the server time below must
        // be answered exactly once.
        EXPECT_GE(pStep->m_nAsked, 1);
        ASSERT_NE(view->m_data.GetSockData(SERIAL_LOGIN), nullptr);
        EXPECT_EQ(view->m_data.GetSockData(SERIAL_LOGIN)->m_nAnswered, 1) << "the login";
        ASSERT_NE(view->m_data.GetSockData(SERIAL_SERVER_TIME), nullptr);
        EXPECT_EQ(view->m_data.GetSockData(SERIAL_SERVER_TIME)->m_nAnswered, 1) << "the server time";
    }
    // The session object is shared by the whole program, so ring mode is switched off again.
    GetAppSession().m_bDrawBuffer = FALSE;
}

TEST_F(SimLogin, AnUnknownUserAndAMissingAuthenticationServer)
{
    ASSERT_TRUE(StartSim());
    GetAppSession().m_strUser = "nobody";
    // A refused user is reported in a box even when the connect is not interactive.
    view->m_bShowMessages = FALSE;
    view->Connect(sim.AuthPort());
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_TRUE(boxes.Shown("用户名或密码错误!"));
    // An authentication server that is not there.
    GetAppSession().m_strUser = "guest";
    view->m_bShowMessages = TRUE;
    // Holds a port on which no authentication server answers, for as long as the object lives.
    const HeldPort nobody;
    view->Connect(nobody.Port());
    ASSERT_TRUE(PumpUntil([&] { return view->StatusSeen("用户认证服务器连接失败!"); }));
    EXPECT_TRUE(boxes.Shown("用户认证服务器连接失败!"));
    // A failed authentication connect also withdraws the wish for a quote connection.
    EXPECT_FALSE(view->m_data.m_bWanted);
    EXPECT_FALSE(GetAppSession().m_bOnline);
}

// -- faults: the client reports, drops or waits as its Parts say, never
// crashes, and logs in again afterwards (the fault comes once per run).

struct FaultCase
{
    // Both strings go to the simulator's command line unchanged and also form the test's name.
    const char* fault;
    const char* target;
    // Offline means no session after a short wait, Closed a dropped quote connection, Stalled a
    // message that stays incomplete, and StaysOnline a session that carries on.
    enum Expect { Offline, Closed, Stalled, StaysOnline } expect;
};

class SimFault : public SimLogin, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(SimFault, ClientSurvivesAndLogsInAgain)
{
    const FaultCase& c = GetParam();
    ASSERT_TRUE(StartSim({"--fault", c.fault, "--fault-on", c.target, "--fault-after", "2"}));
    // Messages are off, which is why the test can demand at the end that no box was shown.
    view->m_bShowMessages = FALSE;
    view->Connect(sim.AuthPort());
    const bool onPush = std::string(c.target) == "push";
    if (onPush) {
        // The login went through. On a loaded machine the faulty push may
        // come before the server time and in the same read, so the session
        // need not be seen online in between.
        ASSERT_TRUE(PumpUntil([&] { return view->StatusSeen("登录成功"); }));
    }

    switch (c.expect) {
    case FaultCase::Offline:
        // No single event marks this outcome, so the test pumps for a fixed 400 ms and then looks.
        PumpFor(400);
        EXPECT_FALSE(Online());
        break;
    case FaultCase::Closed:
        ASSERT_TRUE(PumpUntil([&] { return view->StatusSeen("行情服务器连接断开."); }));
        EXPECT_FALSE(view->m_data.HasHandle());
        EXPECT_TRUE(view->m_data.m_bWanted) << "the watchdog rebuilds a wanted connection";
        break;
    case FaultCase::Stalled: {
        // The cut message has begun to arrive (a busy machine may take a while).
        ASSERT_TRUE(PumpUntil([&] { return view->m_data.m_nRecvLen > 0 && view->m_data.m_nRecvLen < view->m_data.m_nMsgLen; }));
        // The count is taken only after things have settled. At one push per 30 ms, the second 300
        // ms would bring about ten more messages if the stream still worked.
        PumpFor(300);
        int before = view->m_data.m_nRecvMsgs;
        PumpFor(300);
        EXPECT_EQ(view->m_data.m_nRecvMsgs, before) << "nothing is delivered after the truncated message";
        // The receive state stays between empty and complete: the client goes on waiting for the
        // rest of the message.
        EXPECT_GT(view->m_data.m_nRecvLen, 0);
        EXPECT_LT(view->m_data.m_nRecvLen, view->m_data.m_nMsgLen);
        break;
    }
    case FaultCase::StaysOnline: {
        ASSERT_TRUE(PumpUntil([&] { return Online(); }));
        int before = view->m_data.m_nRecvMsgs;
        // One message could already have been under way, so more than three are asked for: from 10
        // the count must reach 14.
        ASSERT_TRUE(PumpUntil([&] { return view->m_data.m_nRecvMsgs > before + 3; }));
        EXPECT_TRUE(view->m_data.HasHandle());
        break;
    }
    }
    EXPECT_EQ(boxes.Count(), 0u);

    // What the watchdog does next: the session from the authentication step.
    view->m_data.m_bConnected = FALSE;
    // Works from each of the four outcomes because LogIn clears the online state itself before
    // connecting.
    ASSERT_TRUE(LogIn());
    int before = view->m_data.m_nRecvMsgs;
    ASSERT_TRUE(PumpUntil([&] { return view->m_data.m_nRecvMsgs > before + 2; })) << "pushes flow again";
}

// The same fault can end differently by target: a truncated authentication or login reply leaves
// the client offline, while a truncated push stalls a session already logged in.
INSTANTIATE_TEST_SUITE_P(
    Faults, SimFault,
    ::testing::Values(FaultCase{"garbage", "auth", FaultCase::Offline}, FaultCase{"oversize", "auth", FaultCase::Offline},
                      FaultCase{"truncate", "auth", FaultCase::Offline}, FaultCase{"short", "auth", FaultCase::Offline},
                      FaultCase{"close", "auth", FaultCase::Offline}, FaultCase{"magic", "auth", FaultCase::StaysOnline},
                      FaultCase{"garbage", "login", FaultCase::Closed}, FaultCase{"oversize", "login", FaultCase::Closed},
                      FaultCase{"truncate", "login", FaultCase::Offline}, FaultCase{"short", "login", FaultCase::StaysOnline},
                      FaultCase{"close", "login", FaultCase::Closed}, FaultCase{"magic", "login", FaultCase::StaysOnline},
                      FaultCase{"garbage", "push", FaultCase::Closed}, FaultCase{"oversize", "push", FaultCase::Closed},
                      FaultCase{"truncate", "push", FaultCase::Stalled}, FaultCase{"short", "push", FaultCase::StaysOnline},
                      FaultCase{"close", "push", FaultCase::Closed}, FaultCase{"magic", "push", FaultCase::StaysOnline}),
    [](const ::testing::TestParamInfo<FaultCase>& info) {
        // Test names may hold only letters, digits and underscores and must be unique; fault and
        // target together give names such as garbage_auth.
        return std::string(info.param.fault) + "_" + info.param.target;
    });

TEST_F(SimLogin, AShortAuthenticationAnswerFailsWithTheSystemsReason)
{
    ASSERT_TRUE(StartSim({"--fault", "short", "--fault-on", "auth"}));
    // The view still shows messages here, unlike in SimFault's case with the same fault, so the
    // failure reaches both the status line and a box.
    view->Connect(sim.AuthPort());
    ASSERT_TRUE(PumpUntil([&] { return view->StatusSeen("用户认证服务器异常错!"); }));
    EXPECT_TRUE(boxes.Shown("用户认证服务器异常错!")) << "an interactive connect shows the reason";
    EXPECT_FALSE(view->m_auth.HasHandle());
    EXPECT_FALSE(view->m_data.HasHandle()) << "the quote socket is not started";
}

}  // namespace
