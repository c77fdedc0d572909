// The authentication and quote-server sockets against a raw loopback peer
// that answers with exactly the messages a case needs: reply decoding,
// failures, and dispatch by type and serial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "net/AppSession.h"
#include "data/DataTables.h"
#include "net/MessageBodies.h"
#include "net/SockData.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

using namespace nettest;

namespace {

using Bytes = std::vector<unsigned char>;

// The text is padded with zeros or cut to the width, so a text that fills the field has no
// terminator: Fixed("abc", 5) gives the three letters and two zeros.
Bytes Fixed(const char* text, size_t width)
{
    Bytes out(width, 0);
    std::memcpy(out.data(), text, std::min(width, std::strlen(text)));
    return out;
}

// The two arguments must be different vectors, since inserting a vector's own range into itself is
// undefined.
void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// Numbers travel high byte first: Word(11) gives 0x00, 0x0B.
Bytes Word(WORD w)
{
    return {BYTE(w >> 8), BYTE(w)};
}

// High byte first as well; each cast keeps the low eight bits of the shifted value, so 0x77 gives
// 0, 0, 0, 0x77.
Bytes Long(DWORD d)
{
    return {BYTE(d >> 24), BYTE(d >> 16), BYTE(d >> 8), BYTE(d)};
}

// Stands in for the application session: it counts the new trading days the sockets announce and
// gives a fixed adapter address, so the bytes of the login request do not depend on the machine.
class CountingSession : public CAppSession
{
public:
    void OnNewTradeDay() override { ++m_nNewDays; }
    // The buffer must hold at least 256 bytes, since all of them are cleared before the 17
    // characters are copied in.
    void GetMacAddress(char* pBuffer) override
    {
        std::memset(pBuffer, 0, 256);
        std::strcpy(pBuffer, "00-1A-2B-3C-4D-5E");
    }
    int m_nNewDays = 0;
};

// The two raw peers play the authentication server and the quote server. A test connects one
// socket, reads its request and writes the reply it wants handled; nothing is answered unless the
// test does so. Since the client's sockets run on the event loop, a result is checked only after
// pumping it.
class Sockets : public ::testing::Test
{
protected:
    // The order matters: StartCleanSession makes the application object that is remembered as the
    // previous one, and ResetSession must come after the exchange so that it works on the counting
    // session.
    void SetUp() override
    {
        StartCleanSession(dir.path());
        m_pPrevious = &GetAppSession();
        SetAppSession(&session);
        ResetSession();
    }
    // The session is a member of the fixture, so the application must stop pointing at it before
    // the fixture is destroyed.
    void TearDown() override { SetAppSession(m_pPrevious); }

    // The authentication socket connected to authPeer, its request read.
    ReqHeader ConnectAuth(Bytes* pBody = nullptr)
    {
        view.m_auth.SetServer("127.0.0.1", static_cast<short>(authPeer.Port()));
        view.m_auth.ConnectServer();
        EXPECT_TRUE(authPeer.Accept());
        // A 50-byte header and a two-byte body.
        std::string req = authPeer.ReadAtLeast(52);
        ReqHeader h{};
        // With fewer than 50 bytes the header stays all zero, and the caller's checks of its
        // fields fail instead of reading past the data.
        if (req.size() >= 50) ParseReqHeader(h, req.data());
        if (pBody) pBody->assign(req.begin() + 50, req.end());
        return h;
    }

    // The quote socket connected to quotePeer, the login request read.
    Bytes ConnectQuote()
    {
        view.m_data.SetServer("127.0.0.1", static_cast<short>(quotePeer.Port()));
        view.m_data.ConnectServer();
        EXPECT_TRUE(quotePeer.Accept());
        // The login request is 118 bytes: the 50-byte header and a 68-byte body of user, password
        // and adapter address at 20 bytes each and 8 bytes of version.
        std::string req = quotePeer.ReadAtLeast(118);
        return Bytes(req.begin(), req.end());
    }

    // The body is an optional 200-byte text followed by three 32-bit numbers, 212 bytes with text
    // and 12 without. The text argument is used only when the flags contain REQ_FLAG_TEXT; an
    // offer of 1 on a refused login makes the client ask about an update.
    void SendLoginReply(BYTE flags, const char* text, DWORD offer)
    {
        Bytes body;
        if (flags & REQ_FLAG_TEXT) body = Fixed(text, 200);
        Append(body, Long(0));
        Append(body, Long(offer));
        // The header carries 0x77 as the session number, which the client is expected to keep and
        // send back in later requests.
        Append(body, Long(1));
        quotePeer.Write(MakeMessage(SERIAL_LOGIN, MSG_LOGIN_REPLY, body, flags, 0x77));
    }

    // Logged in, the client's trading date set.
    void LogInOnTradeDate(int nTradeDate)
    {
        // A failed assertion in here ends only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to end the test too.
        ConnectQuote();
        SendLoginReply(REQ_FLAG_TEXT, "登录成功", 0);
        ASSERT_TRUE(PumpUntil([&] { return session.m_bOnline; }));
        // The lock is held until the function returns and so covers the write below.
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        GetDataTables().m_nTradeDate = nTradeDate;
    }

    // A server-time reply 11100 as the peer sends it.
    void SendServerTime(DWORD date, DWORD t, DWORD trade)
    {
        Bytes body = Long(date);
        Append(body, Long(t));
        Append(body, Long(trade));
        // The type alone is not enough: the same type under another serial is handled as a data
        // reply, so the serial has to be SERIAL_SERVER_TIME for the clock to be set.
        quotePeer.Write(MakeMessage(SERIAL_SERVER_TIME, MSG_SERVER_TIME_REPLY, body));
    }

    // Registers a request as if it had been sent, so that a reply with this serial has a record to
    // land in. The pointer returned is for looking at that reply; the tests do not delete it.
    CSockData* AddRecord(DWORD serial, WORD type = 11010)
    {
        auto* d = new CSockData;
        d->m_header.dwSerial = serial;
        d->m_header.wType = type;
        view.m_data.AddSockData(d);
        return d;
    }

    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    // Declared before the view, so it is still alive when the view and its sockets are destroyed.
    CountingSession session;
    CAppSession* m_pPrevious = nullptr;
    TestView view;
    RawPeer authPeer;
    RawPeer quotePeer;
};

TEST_F(Sockets, TheAuthenticationRequestAndAnAnswerWithText)
{
    Bytes body;
    ReqHeader h = ConnectAuth(&body);
    EXPECT_EQ(h.wType, MSG_AUTH_REQUEST);
    EXPECT_EQ(h.dwSerial, 0u);
    EXPECT_EQ(h.wTag1, REQ_TAG1);
    // The body is the number 11, high byte first; the reply below has to name the same kind.
    EXPECT_EQ(body, (Bytes{0x00, 0x0B}));
    EXPECT_TRUE(view.StatusSeen("获取行情服务器信息..."));

    // The text takes bytes 0 to 63, the kind 64 and 65, the address 66 to 85 and the port 86 and
    // 87. Without REQ_FLAG_TEXT the kind would stand at offset 0.
    Bytes reply = Fixed("通知", 64);
    Append(reply, Word(11));
    Append(reply, Fixed("127.0.0.1", 20));
    Append(reply, Word(static_cast<WORD>(quotePeer.Port())));
    // Changed only after this socket has connected and before the reply is sent, so the quote
    // socket can have the value only by getting it from here.
    view.m_auth.m_nProxyKind = PROXY_SOCKS4;
    authPeer.Write(MakeMessage(0, MSG_AUTH_REPLY, reply, REQ_FLAG_TEXT, 0x1234));
    ASSERT_TRUE(quotePeer.Accept()) << "the quote socket connects to the address at body offset 66";
    EXPECT_FALSE(view.m_auth.HasHandle());
    EXPECT_TRUE(view.m_data.m_bWanted);
    EXPECT_EQ(view.m_data.m_nProxyKind, PROXY_SOCKS4) << "the proxy kind is handed on";
    EXPECT_EQ(view.m_data.m_nPort, static_cast<short>(quotePeer.Port()));
}

TEST_F(Sockets, TheLoginRequestCarriesTheUserTheAdapterAndTheVersion)
{
    // Written before connecting, because the login request is sent as soon as the connection
    // stands and takes its version from this entry.
    ASSERT_TRUE(WritePrivateProfileString("Version", "FileVersion", "2.3.4.5", "TVORK.ini"));
    session.m_strUser = "trader";
    session.m_strPassword = "pass word";
    Bytes req = ConnectQuote();
    ASSERT_EQ(req.size(), 118u);
    ReqHeader h;
    ParseReqHeader(h, req.data());
    EXPECT_EQ(h.wType, MSG_LOGIN);
    EXPECT_EQ(h.dwSerial, SERIAL_LOGIN);
    EXPECT_EQ(h.dwBodyLen, 68u);
    const unsigned char* b = req.data() + 50;
    EXPECT_EQ(Bytes(b, b + 20), Fixed("trader", 20));
    EXPECT_EQ(Bytes(b + 20, b + 40), Fixed("pass word", 20));
    EXPECT_EQ(Bytes(b + 40, b + 60), Fixed("00-1A-2B-3C-4D-5E", 20));
    // Each of the four version parts is a 16-bit number, high byte first.
    EXPECT_EQ(Bytes(b + 60, b + 68), (Bytes{0, 2, 0, 3, 0, 4, 0, 5}));

    CString text;
    DWORD hi = 0, lo = 0;
    // Only the program's own name has a version, and the case of its letters does not matter; an
    // empty or foreign name fails.
    EXPECT_FALSE(CQuoteServerSocket::GetFileVersion("", text, hi, lo));
    EXPECT_FALSE(CQuoteServerSocket::GetFileVersion("other.exe", text, hi, lo));
    ASSERT_TRUE(CQuoteServerSocket::GetFileVersion("tvork.EXE", text, hi, lo));
    EXPECT_EQ(text, "2.3.4.5");
    // A part must fit 16 bits. 99999 is above 65535, so the whole version is refused rather than
    // cut.
    WritePrivateProfileString("Version", "FileVersion", "2.3.99999.5", "TVORK.ini");
    EXPECT_FALSE(CQuoteServerSocket::GetFileVersion("TVORK.exe", text, hi, lo));
}

// One row of the table below: the reply the peer sends, whether the view shows messages, and the
// status text expected.
struct AuthFailure
{
    WORD type;
    BYTE flags;
    Bytes body;
    BOOL interactive;
    const char* status;  // nullptr: the answer is ignored, the connection stays
};

TEST_F(Sockets, AuthenticationAnswersThatFail)
{
    // A kind other than 11 is a type error even when the rest of the reply is missing.
    Bytes kind12 = Word(12);
    // A complete reply without text: kind, address and port in 24 bytes. The second row sends it
    // under a wrong message type, so only the type can be at fault.
    Bytes goodBody = Word(11);
    Append(goodBody, Fixed("127.0.0.1", 20));
    Append(goodBody, Word(1));
    // kind 11 but the address cut short
    Bytes cutBody(goodBody.begin(), goodBody.begin() + 12);
    // The kind is checked before the length: ten zero bytes give the type error, while the cut
    // body with kind 11 gives the general one. The third and fourth rows send the same refusal; an
    // interactive view gets a general status besides its box, a silent one gets the server's own
    // text as status.
    const AuthFailure rows[] = {
        {MSG_AUTH_REPLY, 0, kind12, TRUE, "用户认证服务器类型错!"},
        {5, 0, goodBody, FALSE, "用户认证服务器异常错!"},
        {MSG_AUTH_REPLY, REQ_FLAG_FAILED | REQ_FLAG_TEXT, Fixed("无该类服务器!", 64), TRUE, "行情服务器暂时无法连接"},
        {MSG_AUTH_REPLY, REQ_FLAG_FAILED | REQ_FLAG_TEXT, Fixed("无该类服务器!", 64), FALSE, "无该类服务器!"},
        {MSG_AUTH_REPLY, 0, cutBody, FALSE, "用户认证服务器异常错!"},
        {MSG_AUTH_REPLY, 0, Bytes(10, 0), FALSE, "用户认证服务器类型错!"},
        {MSG_AUTH_REPLY, REQ_FLAG_FAILED, {}, FALSE, nullptr},
    };
    for (const AuthFailure& r : rows) {
        SCOPED_TRACE(r.status ? testsupport::U8(r.status) : "ignored");
        RawPeer peer;
        view.m_statuses.clear();
        view.m_bShowMessages = r.interactive;
        boxes.Clear();
        // Set beforehand so that the checks can tell a failure, which clears it, from an ignored
        // answer, which leaves it alone.
        session.m_bOnline = TRUE;
        view.m_auth.SetServer("127.0.0.1", static_cast<short>(peer.Port()));
        view.m_auth.ConnectServer();
        ASSERT_TRUE(peer.Accept());
        peer.ReadAtLeast(52);
        peer.Write(MakeMessage(0, r.type, r.body, r.flags));
        if (r.status) {
            // The lambda runs only when the wait fails and lists the statuses that did come.
            ASSERT_TRUE(PumpUntil([&] { return view.StatusSeen(r.status); }, 2000)) << [&] {
                std::string all;
                for (const CString& s : view.m_statuses) all += testsupport::U8(s) + "|";
                return all;
            }();
            EXPECT_FALSE(view.m_auth.HasHandle());
            EXPECT_FALSE(session.m_bOnline);
            EXPECT_EQ(boxes.Count(), r.interactive ? 1u : 0u);
        } else {
            // An ignored answer leaves no sign to wait for, so the loop runs long enough for it to
            // arrive before the unchanged state is checked.
            PumpFor(100);
            EXPECT_TRUE(view.m_auth.HasHandle());
            EXPECT_TRUE(session.m_bOnline);
        }
        EXPECT_FALSE(view.m_data.HasHandle()) << "the quote socket is not started";
        // The ignored row leaves its connection open; it must not reach into the next row.
        view.m_auth.Disconnect();
    }
}

TEST_F(Sockets, AnAcceptedLoginWithoutSuccessInItsTextIsShownOnlyWhenInteractive)
{
    ConnectQuote();
    // The login is accepted, but the text does not say that it succeeded, so an interactive user
    // gets to see it.
    SendLoginReply(REQ_FLAG_TEXT, "请注意账户到期", 0);
    ASSERT_TRUE(PumpUntil([&] { return session.m_bOnline; }));
    EXPECT_TRUE(boxes.Shown("请注意账户到期"));
    EXPECT_EQ(boxes.Count(), 1u);
    // Showing the box sets this flag; the silent reconnect below ends with it cleared.
    EXPECT_TRUE(view.m_data.m_bNoReconnect);
    EXPECT_TRUE(view.StatusSeen("请注意账户到期"));
    EXPECT_EQ(session.m_nSession, 0x77);
    // The server-time request follows the reply.
    std::string req = quotePeer.ReadAtLeast(50);
    ReqHeader h;
    ParseReqHeader(h, req.data());
    EXPECT_EQ(h.wType, MSG_SERVER_TIME);
    EXPECT_EQ(h.dwSerial, SERIAL_SERVER_TIME);
    EXPECT_EQ(h.dwSession, 0x77u);

    // The same reply in a reconnect of the watchdog shows nothing.
    RawPeer second;
    boxes.Clear();
    view.m_bShowMessages = FALSE;
    // Otherwise the wait for the second login would be over before its reply came.
    session.m_bOnline = FALSE;
    view.m_data.SetServer("127.0.0.1", static_cast<short>(second.Port()));
    view.m_data.ConnectServer();
    ASSERT_TRUE(second.Accept());
    second.ReadAtLeast(118);
    // Built by hand because SendLoginReply writes to quotePeer. This reply has serial 0 instead of
    // SERIAL_LOGIN and is taken as a login reply all the same.
    Bytes body = Fixed("请注意账户到期", 200);
    Append(body, Bytes(12, 0));
    second.Write(MakeMessage(0, MSG_LOGIN_REPLY, body, REQ_FLAG_TEXT));
    ASSERT_TRUE(PumpUntil([&] { return session.m_bOnline; }));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FALSE(view.m_data.m_bNoReconnect);
}

TEST_F(Sockets, RepeatedLoginRepliesKeepOneServerTimeRequest)
{
    ConnectQuote();
    view.m_bShowMessages = FALSE;
    // A peer that answers the login again and again: each reply asks for the
    // server time, which replaces the standing request instead of piling up.
    for (int i = 0; i < 50; ++i)
        SendLoginReply(REQ_FLAG_TEXT, "登录成功", 0);
    ASSERT_TRUE(PumpUntil([&] { return session.m_bOnline; }));
    // Being online shows only that the first reply was handled; the message count shows that all
    // 50 were.
    ASSERT_TRUE(PumpUntil([&] { return view.m_data.m_nRecvMsgs >= 50; }));
    int nTimeRecords = 0;
    for (CSockData* p : view.m_data.m_sockDatas)
        nTimeRecords += p->m_header.dwSerial == SERIAL_SERVER_TIME ? 1 : 0;
    EXPECT_EQ(nTimeRecords, 1);
    // The serial may be gone from the queue if the request has been sent already, so none or one
    // is right.
    EXPECT_LE(std::count(view.m_data.m_sendQueue.begin(), view.m_data.m_sendQueue.end(), SERIAL_SERVER_TIME), 1);
    // With a record left for every reply there would be at least 50.
    EXPECT_LT(view.m_data.GetRecordCount(), 10);
}

// However the server ends the quote connection, the socket is closed, the
// user counts as no longer logged in (the lamp's double click connects), and
// the view's watchdog is started to rebuild it.
TEST_F(Sockets, AConnectionTheServerEndsStartsTheWatchdogAndLeavesTheUserOffline)
{
    // The two ways a server can end the connection; the client must react to both alike.
    struct Case
    {
        const char* name;
        bool bReset;
    };
    for (const Case& c : {Case{"closed", false}, Case{"reset", true}}) {
        SCOPED_TRACE(c.name);
        RawPeer peer;
        view.m_statuses.clear();
        // Cleared for each case so that the value checked below comes from this connection.
        view.m_nLostTimer = 0;
        view.m_bShowMessages = FALSE;
        view.m_data.SetServer("127.0.0.1", static_cast<short>(peer.Port()));
        view.m_data.ConnectServer();
        ASSERT_TRUE(peer.Accept());
        peer.ReadAtLeast(118);
        Bytes body = Fixed("登录成功", 200);
        Append(body, Bytes(12, 0));
        peer.Write(MakeMessage(SERIAL_LOGIN, MSG_LOGIN_REPLY, body, REQ_FLAG_TEXT));
        ASSERT_TRUE(PumpUntil([&] { return session.m_bOnline; }));
        // An unanswered request, to see that losing the connection does not discard it.
        AddRecord(400);

        // What the client sent is read first: a close with unread bytes
        // would be a reset.
        PumpFor(100);
        peer.ReadAvailable();
        if (c.bReset) peer.ResetConnection();
        else peer.CloseConnection();
        ASSERT_TRUE(PumpUntil([&] { return !view.m_data.HasHandle(); }));
        EXPECT_FALSE(view.m_data.m_bConnected);
        EXPECT_FALSE(session.m_bOnline);
        EXPECT_TRUE(view.StatusSeen("行情服务器连接断开."));
        EXPECT_EQ(view.m_nLostTimer, 3000) << "the watchdog is started";
        EXPECT_TRUE(view.m_data.m_bWanted) << "the connection is still wanted";
        EXPECT_NE(view.m_data.GetSockData(400), nullptr) << "records wait for the next connect";
    }
}

TEST_F(Sockets, ARefusedLoginWithoutTextShowsAnEmptyBox)
{
    ConnectQuote();
    // Without REQ_FLAG_TEXT the body is only the three numbers, so there is no text for the client
    // to show.
    SendLoginReply(REQ_FLAG_FAILED, "", 0);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Texts()[0], "");
    EXPECT_TRUE(view.m_data.m_bNoReconnect);
    EXPECT_FALSE(view.m_data.HasHandle());
    // The connection is still wanted although it was closed; m_bNoReconnect is what marks the
    // refusal.
    EXPECT_TRUE(view.m_data.m_bWanted);
    EXPECT_TRUE(quotePeer.PeerClosed());
}

TEST_F(Sockets, ARefusedLoginWithAnUpdateOfferAsksAndNoQueuesNothing)
{
    ConnectQuote();
    // Queued before the reply is sent, because the question is answered as soon as the box comes
    // up.
    boxes.QueueAnswer(IDNO);
    SendLoginReply(REQ_FLAG_FAILED | REQ_FLAG_TEXT, "版本太旧", 1);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    // The server's text and the question share one box, separated by a line break.
    EXPECT_EQ(boxes.Texts()[0], "版本太旧\n您是否现在就要更新？");
    EXPECT_TRUE(view.m_fileTasks.empty());
    // Unlike the refusal without an offer, this one leaves the flag clear.
    EXPECT_FALSE(view.m_data.m_bNoReconnect);
}

TEST_F(Sockets, ServerTimeStartsANewTradingDayOnlyForALaterDate)
{
    ASSERT_NO_FATAL_FAILURE(LogInOnTradeDate(20240105));
    SendServerTime(20240104, 93001, 20240104);
    // Each reply in this test has its own time, so waiting for that time shows that this very
    // reply was handled.
    ASSERT_TRUE(PumpUntil([&] { return g_nServerTime == 93001; }));
    EXPECT_EQ(g_nServerDate, 20240104);
    EXPECT_EQ(session.m_nNewDays, 0) << "an older trading date changes nothing";
    EXPECT_EQ(GetDataTables().m_nStartTradeDate, 20240104);
    SendServerTime(20240108, 93002, 20240108);
    ASSERT_TRUE(PumpUntil([&] { return g_nServerTime == 93002; }));
    // The same date a second time must not count as another new day.
    SendServerTime(20240108, 93003, 20240108);
    ASSERT_TRUE(PumpUntil([&] { return g_nServerTime == 93003; }));
    EXPECT_EQ(session.m_nNewDays, 1);
    EXPECT_EQ(GetDataTables().m_nTradeDate, 20240108);
    EXPECT_EQ(GetDataTables().m_nStartTradeDate, 20240104) << "the first server date taken stays";
}

// A time reply whose date is outside the calendar (or whose time is outside
// the day) is not the server's clock: the clock, the trading date and the
// last whole day stay as the last good reply left them.
TEST_F(Sockets, AServerTimeOutsideTheCalendarIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(LogInOnTradeDate(20240105));
    SendServerTime(20240105, 103000, 20240105);
    ASSERT_TRUE(PumpUntil([&] { return g_nServerTime == 103000; }));
    // At 10:30 the session of the 5th is still running, so the last whole day is the 4th.
    ASSERT_EQ(GetDataTables().GetLastWholeDay(), 20240104);
    // Each row has at least one impossible value: a date beyond the calendar, an hour of 24,
    // January 32 or February 30. The last row pairs a bad date with a good later trading date,
    // which would start a new day if the trading date were judged by itself.
    const struct
    {
        DWORD dwDate, dwTime, dwTrade;
    } rows[] = {
        {0x7FFFFFFF, 235959, 20240105}, {0x7FFFFFFF, 240001, 0x7FFFFFFF}, {20240105, 240001, 20240105},
        {20240132, 103000, 20240132},   {20240105, 103000, 20240230},     {0xFFFFFFFF, 103000, 20240108},
    };
    int nReceived = view.m_data.m_nRecvMsgs;
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.dwDate << " " << r.dwTime << " " << r.dwTrade);
        SendServerTime(r.dwDate, r.dwTime, r.dwTrade);
        // A refused reply leaves the clock unchanged, so the message count is the only sign that
        // it was handled.
        ASSERT_TRUE(PumpUntil([&] { return view.m_data.m_nRecvMsgs > nReceived; }));
        nReceived = view.m_data.m_nRecvMsgs;
        EXPECT_EQ(g_nServerDate, 20240105);
        EXPECT_EQ(g_nServerTime, 103000);
        EXPECT_EQ(GetDataTables().GetTradeDateInt(), 20240105);
        EXPECT_EQ(session.m_nNewDays, 0);
        EXPECT_EQ(GetDataTables().GetLastWholeDay(), 20240104) << "the session still runs";
    }
    // The next good reply is taken.
    SendServerTime(20240105, 150500, 20240105);
    // At 15:05 the session is over, and the 5th itself becomes the last whole day.
    ASSERT_TRUE(PumpUntil([&] { return g_nServerTime == 150500; }));
    EXPECT_EQ(GetDataTables().GetLastWholeDay(), 20240105);
}

TEST_F(Sockets, RepliesAreDispatchedByTypeAndSerial)
{
    ConnectQuote();
    SendLoginReply(REQ_FLAG_TEXT, "登录成功", 0);
    ASSERT_TRUE(PumpUntil([&] { return session.m_bOnline; }));
    // Takes the client's server-time request off the connection. It is never answered, so the
    // server date stays 0 for the check below.
    quotePeer.ReadAtLeast(50);
    // Taken after the login, so that a second login would show as additional status texts.
    int nStatuses = static_cast<int>(view.m_statuses.size());

    // Each record waits under its own serial; the replies below use message types that could
    // mislead a dispatch by type alone.
    CSockData* step = AddRecord(5, MSG_STOCK_CODES);
    CSockData* other = AddRecord(9);
    CSockData* chunk = AddRecord(7);
    view.m_bGroupUpdate = TRUE;
    view.m_bJobRunning = TRUE;
    // Only replies under this serial belong to the running download step.
    view.m_dwJobSerial = 44;
    int arrived = view.m_nDataArrived;
    // As long as a real server-time body, so the length does not give the reply away.
    Bytes twelve(12, 0x01);

    // A login-reply type under another serial is a data reply, not a login.
    quotePeer.Write(MakeMessage(5, MSG_LOGIN_REPLY, Bytes{0xAA}));
    // A server-time type under another serial likewise.
    quotePeer.Write(MakeMessage(9, MSG_SERVER_TIME_REPLY, twelve));
    // Sector-update chunks go to the manager under their own serial only.
    quotePeer.Write(MakeMessage(SERIAL_GROUP_UPDATE, MSG_GROUP_UPDATE_REPLY, Bytes(30, 0)));
    quotePeer.Write(MakeMessage(7, MSG_GROUP_UPDATE_REPLY, Bytes{0xBB}));
    // Download replies reach the running step of their serial, or nobody.
    quotePeer.Write(MakeMessage(44, MSG_STOCK_CODES_REPLY, Bytes(17, 0)));
    // Serial 45 is not the running step, so this reply must not reach the view's job handler.
    quotePeer.Write(MakeMessage(45, 11251, Bytes(3, 0)));
    // A push of a stock not in the table: the time is still taken.
    quotePeer.Write(MakeMessage(0, MSG_STOCK_PUSH, Bytes{0, 0x15, 0x7C, 0x2A, 0, 1, 0x8A, 0x88}));
    // A reply for a serial without a record is dropped, the view still told.
    quotePeer.Write(MakeMessage(1234, 11016, Bytes(40, 0)));
    ASSERT_TRUE(PumpUntil([&] { return view.m_data.m_nRecvMsgs >= 9; })) << "the login reply and eight more";

    EXPECT_EQ(step->m_bReply, 1);
    EXPECT_EQ(step->m_pReply[0], 0xAA);
    EXPECT_EQ(other->m_bReply, 1);
    EXPECT_EQ(g_nServerDate, 0) << "not taken as the server time";
    // The 50-byte header plus the 30 bytes of body. Job replies, by contrast, are handed on with
    // the length of the body alone.
    EXPECT_EQ(view.m_groupChunks, (std::vector<int>{80})) << "the whole message";
    EXPECT_EQ(chunk->m_bReply, 1);
    EXPECT_EQ(view.m_jobReplies, (std::vector<int>{17}));
    // The last four bytes of the push are 0x00018A88, which is 101000, or 10:10:00.
    EXPECT_EQ(g_nServerTime, 101000);
    EXPECT_EQ(view.m_nDataArrived - arrived, 4) << "two data replies, one chunk reply, one without a record";
    // The view keeps only the latest meter value: the 40-byte body of the last message, without
    // its header.
    EXPECT_EQ(view.m_nReceiveMeter, 40);
    EXPECT_EQ(static_cast<int>(view.m_statuses.size()), nStatuses) << "no second login";
}

TEST_F(Sockets, TheAuthenticationPortCanBeSetForTestsAndDemos)
{
    EXPECT_EQ(GetAuthServerPort(), AUTH_SERVER_PORT);
    WritePrivateProfileString("System", "AuthPort", "40123", "TVORK.ini");
    // 40123 does not fit a signed 16-bit value and comes back as -25413; the cast to WORD restores
    // it.
    EXPECT_EQ(static_cast<WORD>(GetAuthServerPort()), 40123) << "ports travel as 16-bit values";
    // A number above 65535 is no port. It is not cut to 16 bits, which would give 34463; the
    // default port is used instead.
    WritePrivateProfileString("System", "AuthPort", "99999", "TVORK.ini");
    EXPECT_EQ(GetAuthServerPort(), AUTH_SERVER_PORT);
}

}  // namespace
