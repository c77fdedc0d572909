// The asynchronous socket and posted messages of the platform layer, and the
// quote socket's framing and send queue, against a raw loopback peer that
// writes exactly the bytes a case needs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "net/AppSession.h"
#include "net/MessageBodies.h"
#include "net/SockData.h"
#include "platform/AsyncSocket.h"
#include "platform/Message.h"

using namespace nettest;

namespace {

// -- the asynchronous socket

class RecordingSocket : public CAsyncSocket
{
public:
    // Each notification is stored as its name and error code in one string, such as "connect 0" or
    // "receive 0", so a test can check order and count together.
    std::vector<std::string> events;
    std::string received;
    // When false, OnReceive only records the event and the data stays in the socket, so the test
    // decides when the next read happens.
    bool bReadOnNotify = true;
    bool bCloseOnReceive = false;

protected:
    void OnConnect(int e) override { events.push_back("connect " + std::to_string(e)); }
    void OnSend(int e) override { events.push_back("send " + std::to_string(e)); }
    void OnReceive(int e) override
    {
        events.push_back("receive " + std::to_string(e));
        if (bCloseOnReceive) {
            // Close is followed by a return because the handle is gone afterwards: the Receive
            // below must not run on it.
            Close();
            return;
        }
        if (!bReadOnNotify) return;
        // The small buffer is deliberate. It leaves data behind after a read, so a longer message
        // needs several notifications: eight bytes take reads of 3, 3 and 2.
        char buf[3];
        int n = Receive(buf, sizeof(buf));
        if (n > 0) received.append(buf, static_cast<size_t>(n));
    }
    void OnClose(int e) override { events.push_back("close " + std::to_string(e)); }
};

int Count(const std::vector<std::string>& v, const std::string& s)
{
    int n = 0;
    // The comparison is exact and adds 0 or 1, so "connect 0" does not count a connect event that
    // carries an error code.
    for (const auto& x : v) n += x == s;
    return n;
}

// The socket connected to the peer, the peer's end accepted.
void ConnectTo(RecordingSocket& s, RawPeer& peer)
{
    ASSERT_TRUE(s.Create());
    // The result is ignored because a connect on a non-blocking socket normally reports
    // WSAEWOULDBLOCK. Nothing is pumped here, so a caller that needs the connect notification must
    // wait for it.
    s.Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(peer.Accept());
}

TEST(AsyncSocket, ConnectThenSendNotification)
{
    RawPeer peer;
    RecordingSocket s;
    ASSERT_TRUE(s.Create());
    EXPECT_FALSE(s.Connect("127.0.0.1", peer.Port()));
    // The error code has to be read right after Connect, before another socket call can replace
    // it. Would-block means the attempt is under way and its outcome comes as a notification.
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([&] { return Count(s.events, "send 0") > 0; }));
    // Waiting for the send event and then looking at the front proves the order: the connection is
    // reported before the socket is reported writable.
    EXPECT_EQ(s.events.front(), "connect 0");
    ASSERT_TRUE(peer.Accept());
    EXPECT_EQ(s.Send("hello", 5), 5);
    EXPECT_EQ(peer.ReadAtLeast(5), "hello");
    // Asking for FD_WRITE again gives one fresh send notification.
    s.events.clear();
    s.AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE);
    ASSERT_TRUE(PumpUntil([&] { return Count(s.events, "send 0") > 0; }));
    // A pause: no second one follows.
    PumpFor(50);
    EXPECT_EQ(Count(s.events, "send 0"), 1);
}

TEST(AsyncSocket, RefusedAndUnresolvableConnectsComeBackAsNotifications)
{
    RecordingSocket s;
    ASSERT_TRUE(s.Create());
    const HeldPort nobody;
    s.Connect("127.0.0.1", nobody.Port());
    ASSERT_TRUE(PumpUntil([&] { return !s.events.empty(); }));
    // A refusal arrives through OnConnect with the error as its argument, not through OnClose, and
    // it is the first event recorded.
    EXPECT_EQ(s.events[0], "connect " + std::to_string(WSAECONNREFUSED));

    RecordingSocket t;
    ASSERT_TRUE(t.Create());
    EXPECT_FALSE(t.Connect("", 80));
    ASSERT_TRUE(PumpUntil([&] { return !t.events.empty(); }));
    // Which error a failed lookup gives is left open. The test needs only a connect notification
    // with a code other than zero.
    EXPECT_NE(t.events[0], "connect 0");
}

TEST(AsyncSocket, OneReceiveNotificationPerReadAndCloseAfterTheData)
{
    RawPeer peer;
    RecordingSocket s;
    ConnectTo(s, peer);
    ASSERT_TRUE(PumpUntil([&] { return Count(s.events, "connect 0") == 1; }));
    char buf[4];
    // This read comes before the peer has written anything, so it must fail with would-block
    // instead of waiting or returning 0, which would mean an orderly close.
    EXPECT_EQ(s.Receive(buf, 4), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    peer.Write(std::string("abcdefgh"));
    // Closing straight after the write lets the data and the close be pending together. The close
    // event must still wait until the last byte has been read.
    peer.CloseConnection();
    // Three bytes per notification: the data comes in order, then one close.
    ASSERT_TRUE(PumpUntil([&] { return Count(s.events, "close 0") == 1; }));
    EXPECT_EQ(s.received, "abcdefgh");
    // Eight bytes at three per read make 3 + 3 + 2, hence three notifications. The last read
    // empties the socket and must not cause a fourth.
    EXPECT_EQ(Count(s.events, "receive 0"), 3);
    PumpFor(50);
    EXPECT_EQ(Count(s.events, "close 0"), 1);
}

TEST(AsyncSocket, UnreadDataWaitsForTheNextRead)
{
    RawPeer peer;
    RecordingSocket s;
    s.bReadOnNotify = false;
    ConnectTo(s, peer);
    peer.Write(std::string("xyz"));
    ASSERT_TRUE(PumpUntil([&] { return Count(s.events, "receive 0") == 1; }));
    PumpFor(50);
    EXPECT_EQ(Count(s.events, "receive 0"), 1) << "no second notification before a read";
    char buf[8];
    // Reading one byte of three leaves two behind. The read itself arms the notification again, so
    // the remaining bytes bring the second event without a new write by the peer.
    EXPECT_EQ(s.Receive(buf, 1), 1);
    ASSERT_TRUE(PumpUntil([&] { return Count(s.events, "receive 0") == 2; }));
}

TEST(AsyncSocket, ClosingInsideANotificationIsSafe)
{
    RawPeer peer;
    RecordingSocket s;
    s.bCloseOnReceive = true;
    ConnectTo(s, peer);
    peer.Write(std::string("data"));
    ASSERT_TRUE(PumpUntil([&] { return Count(s.events, "receive 0") == 1; }));
    // The handle is already invalid when the handler returns, so the code that called OnReceive
    // must cope with a socket closed beneath it.
    EXPECT_EQ(s.m_hSocket, INVALID_SOCKET);
    EXPECT_TRUE(peer.PeerClosed());
    PumpFor(50);
    // The three events are connect, send and receive. A close event or another receive would make
    // a fourth.
    EXPECT_EQ(s.events.size(), 3u) << "nothing arrives for a closed handle";
    // The same object connects again on a fresh handle.
    RawPeer second;
    ASSERT_TRUE(s.Create());
    s.Connect("127.0.0.1", second.Port());
    // The events were not cleared, so the first connection's "connect 0" is still in the list and
    // the new one brings the count to 2.
    ASSERT_TRUE(PumpUntil([&] { return Count(s.events, "connect 0") == 2; }));
}

// -- posted messages and timers

class RecordingTarget : public CMessageTarget
{
public:
    std::vector<std::vector<long long>> messages;
    std::vector<UINT> ticks;

protected:
    LRESULT OnMessage(UINT m, WPARAM w, LPARAM l) override
    {
        messages.push_back({m, static_cast<long long>(w), static_cast<long long>(l)});
        // Returning the message number plus one lets a test see that SendMessage hands back the
        // handler's own result: 0x75E gives 0x75F.
        return static_cast<LRESULT>(m + 1);
    }
    void OnTimer(UINT id) override
    {
        ticks.push_back(id);
        // The timer is stopped from inside its own tick. The test is for exactly three ticks, so a
        // timer started later in the same target is not stopped here.
        if (ticks.size() == 3) KillTimer(id);
    }
};

TEST(Message, PostedMessagesArriveInOrderWithTheirParameters)
{
    EnsureQtApp();
    RecordingTarget t;
    t.PostMessage(0x401, 1, -2);
    t.PostMessage(0x8065, 0, 77);
    EXPECT_TRUE(t.messages.empty()) << "posting does not run the handler";
    // Sending runs the handler before the call returns, so this message overtakes the two posted
    // ones and takes index 0. The posted pair keeps its own order behind it.
    EXPECT_EQ(t.SendMessage(0x75E, 5, 6), 0x75F);
    ASSERT_TRUE(PumpUntil([&] { return t.messages.size() == 3; }));
    EXPECT_EQ(t.messages[0], (std::vector<long long>{0x75E, 5, 6}));
    // The -2 checks that a negative LPARAM keeps its sign on the way through the queue.
    EXPECT_EQ(t.messages[1], (std::vector<long long>{0x401, 1, -2}));
    EXPECT_EQ(t.messages[2], (std::vector<long long>{0x8065, 0, 77}));
}

TEST(Message, MessagesPostedToADestroyedTargetAreDropped)
{
    EnsureQtApp();
    auto* t = new RecordingTarget;
    t->PostMessage(0x401);
    // The message is still queued at this point because nothing has been pumped since it was
    // posted.
    delete t;
    PumpFor(30);  // nothing runs on the freed target
}

TEST(Message, TimersKeepTheirIdsAndStop)
{
    EnsureQtApp();
    RecordingTarget t;
    EXPECT_EQ(t.SetTimer(8, 5), 8u);
    // Id 0 is refused: the call returns 0, and the list of ticks checked below holds no 0.
    EXPECT_EQ(t.SetTimer(0, 5), 0u);
    ASSERT_TRUE(PumpUntil([&] { return t.ticks.size() >= 3; }));
    EXPECT_FALSE(t.IsTimerRunning(8));
    // The pause spans several periods of 5, so a timer that survived KillTimer in its own handler
    // would add a fourth tick.
    PumpFor(40);
    EXPECT_EQ(t.ticks, (std::vector<UINT>{8, 8, 8}));
    EXPECT_FALSE(t.KillTimer(8));
    // Setting a running timer again restarts it under the same id.
    t.SetTimer(1001, 100000);
    // If the first period of 100000 still held, the fourth tick would be far off. Its prompt
    // arrival shows that the second call replaced the period.
    t.SetTimer(1001, 5);
    ASSERT_TRUE(PumpUntil([&] { return t.ticks.size() >= 4; }));
    EXPECT_EQ(t.ticks[3], 1001u);
}

// -- the quote socket's framing and queue

class FramingSocket : public CQuoteSocket
{
public:
    struct Packet
    {
        DWORD serial;
        WORD type;
        int length;
        // The number of the OnReceive call that delivered the packet. Equal values mean that one
        // notification handed out both packets.
        int pass;
    };
    std::vector<Packet> packets;
    int nHeaders = 0;
    int nPass = 0;
    int nClosed = 0;
    bool bConnected = false;

protected:
    void OnReceive(int e) override
    {
        // Counted before the base class runs, because OnPacket is called from inside it and stores
        // this number.
        ++nPass;
        CQuoteSocket::OnReceive(e);
    }
    void OnConnected(BOOL ok) override
    {
        bConnected = ok;
        AskNotifications();
    }
    void OnHeader() override { ++nHeaders; }
    void OnPacket() override
    {
        ReqHeader h;
        // During OnPacket the message being delivered starts at the front of m_pRecvBuf, and
        // m_nMsgLen is its whole length, header included.
        ParseReqHeader(h, m_pRecvBuf);
        packets.push_back({h.dwSerial, h.wType, m_nMsgLen, nPass});
    }
    void OnClosed() override { ++nClosed; }
};

class QuoteSocketFraming : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSession();
        // A port above 32767 becomes a negative short with the same 16 bits, for example 50000
        // becomes -15536.
        sock.SetServer("127.0.0.1", static_cast<short>(peer.Port()));
        sock.ConnectServer();
        ASSERT_TRUE(peer.Accept());
        // Each test starts only after OnConnected has run. Without the wait, the peer could write
        // before the socket had reported its connection.
        ASSERT_TRUE(PumpUntil([&] { return sock.bConnected; }));
    }
    std::vector<unsigned char> Body(size_t n, unsigned char v = 0x31) { return std::vector<unsigned char>(n, v); }

    // Declared before the socket, so it is destroyed after it and the peer outlives the connection
    // under test.
    RawPeer peer;
    FramingSocket sock;
};

TEST_F(QuoteSocketFraming, TwoMessagesInOneReadArriveInOrderInOnePass)
{
    auto a = MakeMessage(101, 11011, Body(10), 0, 0x1234);
    auto b = MakeMessage(102, 11016, Body(20), 0, 0x5678);
    // Joining both messages and writing them at once is what lets a single read carry them: 50 +
    // 10 bytes, then 50 + 20.
    a.insert(a.end(), b.begin(), b.end());
    peer.Write(a);
    ASSERT_TRUE(PumpUntil([&] { return sock.packets.size() == 2; }));
    EXPECT_EQ(sock.packets[0].serial, 101u);
    EXPECT_EQ(sock.packets[0].length, 60);
    EXPECT_EQ(sock.packets[1].serial, 102u);
    EXPECT_EQ(sock.packets[1].length, 70);
    EXPECT_EQ(sock.packets[0].pass, sock.packets[1].pass);
    EXPECT_EQ(GetAppSession().m_nSession, 0x5678) << "the session value of the last header";
    EXPECT_EQ(sock.m_nRecvMsgs, 2);
    // Nothing is left in the buffer once both messages are taken out, so the next read starts at
    // its front.
    EXPECT_EQ(sock.m_nRecvLen, 0);
}

TEST_F(QuoteSocketFraming, AMessageSplitInsideItsHeaderWaitsForTheRest)
{
    auto m = MakeMessage(7, 11123, Body(100));
    peer.Write(std::vector<unsigned char>(m.begin(), m.begin() + 30));
    PumpFor(60);
    EXPECT_TRUE(sock.packets.empty());
    EXPECT_EQ(sock.nHeaders, 0) << "no header before 50 bytes";
    // This brings the total to 80 of 150 bytes: the header is whole, but only 30 of the 100 body
    // bytes are there.
    peer.Write(std::vector<unsigned char>(m.begin() + 30, m.begin() + 80));
    ASSERT_TRUE(PumpUntil([&] { return sock.nHeaders == 1; }));
    EXPECT_TRUE(sock.packets.empty());
    peer.Write(std::vector<unsigned char>(m.begin() + 80, m.end()));
    ASSERT_TRUE(PumpUntil([&] { return sock.packets.size() == 1; }));
    EXPECT_EQ(sock.nHeaders, 2) << "once per pass while the body is incomplete";
    EXPECT_EQ(sock.packets[0].length, 150);
}

TEST_F(QuoteSocketFraming, LargeBackToBackMessagesNeverOverflowTheBuffer)
{
    // The first message ends inside a read that also carries the start of
    // the second: the buffer must not count both against its 8192 bytes.
    std::vector<unsigned char> stream;
    for (DWORD serial : {1u, 2u, 3u, 4u}) {
        // Odd serials get a body of 8000 bytes and even ones the largest body allowed, so the
        // message boundaries fall at changing places within the reads.
        auto m = MakeMessage(serial, 11010, Body(serial % 2 ? 8000 : MAX_BODY_SIZE));
        stream.insert(stream.end(), m.begin(), m.end());
    }
    peer.Write(stream);
    ASSERT_TRUE(PumpUntil([&] { return sock.packets.size() == 4; }));
    EXPECT_EQ(sock.packets[1].length, MAX_MESSAGE_SIZE);
    EXPECT_EQ(sock.nClosed, 0);
}

TEST_F(QuoteSocketFraming, ABodyThatCannotFitEndsTheConnectionWhenTheBufferFills)
{
    ReqHeader h;
    InitReqHeader(h);
    // With its header this message needs 50 + 8192 = 8242 bytes, more than the buffer of 8192
    // holds, although the length alone still passes the header check.
    h.dwBodyLen = 8192;
    std::vector<unsigned char> w(50);
    BuildReqHeader(w.data(), h);
    peer.Write(w);
    PumpFor(60);
    EXPECT_EQ(sock.nClosed, 0) << "a body of 8192 is not refused at once";
    peer.Write(Body(8192));
    ASSERT_TRUE(PumpUntil([&] { return sock.nClosed == 1; }));
    EXPECT_TRUE(sock.packets.empty());
    EXPECT_FALSE(sock.HasHandle());
    EXPECT_TRUE(peer.PeerClosed());
}

TEST_F(QuoteSocketFraming, AHeaderAnnouncingMoreThan8192BytesEndsTheConnectionAtOnce)
{
    ReqHeader h;
    InitReqHeader(h);
    h.dwBodyLen = 8193;
    h.dwSession = 99;
    std::vector<unsigned char> w(50);
    BuildReqHeader(w.data(), h);
    peer.Write(w);
    ASSERT_TRUE(PumpUntil([&] { return sock.nClosed == 1; }));
    // The session value is taken from the header before the length is refused, so it changes even
    // though no packet is delivered.
    EXPECT_EQ(GetAppSession().m_nSession, 99);
    EXPECT_EQ(sock.m_nMsgLen, 0);
}

TEST_F(QuoteSocketFraming, IdleTicksAndRecovery)
{
    TestView view;  // records the status texts
    sock.m_nIdleTicks = 10;
    // Sets up a connection marked as lost while its handle is still open. The next message must
    // clear both the mark and the idle count.
    sock.m_bConnected = FALSE;
    peer.Write(MakeMessage(5, 11010, Body(1)));
    ASSERT_TRUE(PumpUntil([&] { return sock.packets.size() == 1; }));
    EXPECT_TRUE(sock.m_bConnected);
    EXPECT_EQ(sock.m_nIdleTicks, 0);
    peer.Write(MakeMessage(6, 11010, Body(1)));
    ASSERT_TRUE(PumpUntil([&] { return sock.packets.size() == 2; }));
    int n = 0;
    for (const CString& s : view.m_statuses) n += s == "行情服务器连接恢复!";
    // The second message finds the connection already marked as restored, so the text is not shown
    // again.
    EXPECT_EQ(n, 1);
}

TEST_F(QuoteSocketFraming, QueueSendsEachSerialOnceAndWithdrawalsWithTheirLastBody)
{
    TestView view;
    GetAppSession().m_nSession = 0x0BADF00D;
    auto* a = new CSockData;
    a->m_header.dwSerial = 150;
    a->m_header.wType = 11010;
    a->m_pBody[0] = 0xAB;
    a->m_nBodyLen = 1;
    sock.AddSockData(a);
    sock.SendSockData(150);
    sock.SendSockData(150);
    sock.SendSockData(151);  // no record: dropped silently
    // The repeated 150 is queued once, while 151 takes a place although it has no record. The
    // missing record matters only when the queue is sent.
    EXPECT_EQ(sock.GetQueuedCount(), 2);
    std::string got = peer.ReadAtLeast(51);
    PumpFor(60);
    // ReadAtLeast may stop at the first copy. Pumping and reading again would catch a second one,
    // which would make 102 bytes.
    got += peer.ReadAvailable();
    ASSERT_EQ(got.size(), 51u) << "sent once";
    ReqHeader h;
    ParseReqHeader(h, got.data());
    EXPECT_EQ(h.dwSerial, 150u);
    EXPECT_EQ(h.dwSession, 0x0BADF00Du) << "the session value at the moment of sending";
    EXPECT_EQ(view.m_nSendMeter, 51);

    // The withdrawal: type 0, the record's last body, then the record is gone.
    a->m_header.wType = 0;
    a->m_header.dwBodyLen = 0;
    sock.SendSockData(150);
    got = peer.ReadAtLeast(51);
    ParseReqHeader(h, got.data());
    EXPECT_EQ(h.wType, 0);
    // The header field was set to 0 above, yet 1 goes out: the length sent comes from the record's
    // m_nBodyLen.
    EXPECT_EQ(h.dwBodyLen, 1u);
    EXPECT_EQ(static_cast<BYTE>(got[50]), 0xAB);
    EXPECT_EQ(sock.GetSockData(150), nullptr);
    // The first sending and the withdrawal are counted. The repeated request and the serial
    // without a record add nothing.
    EXPECT_EQ(sock.m_nSendMsgs, 2);
}

TEST_F(QuoteSocketFraming, ConnectAndDisconnectDeleteEveryRecord)
{
    auto* a = new CSockData;
    a->m_header.dwSerial = 200;
    // The socket owns the record from here on, so the test does not delete it.
    sock.AddSockData(a);
    sock.Disconnect();
    EXPECT_EQ(sock.GetSockData(200), nullptr);
    EXPECT_EQ(sock.nClosed, 1);
    sock.Disconnect();
    EXPECT_EQ(sock.nClosed, 1) << "no handle, nothing to report";
    EXPECT_TRUE(sock.m_bWanted) << "a disconnect leaves the wish to be connected";

    RawPeer second;
    sock.SetServer("127.0.0.1", static_cast<short>(second.Port()));
    sock.ConnectServer();
    auto* b = new CSockData;
    b->m_header.dwSerial = 201;
    sock.AddSockData(b);  // added while connecting
    // The flag is still true from SetUp. Without this reset the wait below would end before the
    // second connection is made.
    sock.bConnected = false;
    ASSERT_TRUE(second.Accept());
    ASSERT_TRUE(PumpUntil([&] { return sock.bConnected; }));
    // The record was added after ConnectServer returned, so the deletion also takes place when the
    // connection completes.
    EXPECT_EQ(sock.GetSockData(201), nullptr);
}

TEST_F(QuoteSocketFraming, ThePeerClosingKeepsTheRecordsForTheNextConnect)
{
    auto* a = new CSockData;
    a->m_header.dwSerial = 300;
    sock.AddSockData(a);
    auto m = MakeMessage(300, 11010, Body(100));
    // Only 70 of 150 bytes are sent, so the close finds an unfinished message in the buffer. It is
    // discarded, while the record stays, unlike after Disconnect.
    peer.Write(std::vector<unsigned char>(m.begin(), m.begin() + 70));
    peer.CloseConnection();
    ASSERT_TRUE(PumpUntil([&] { return sock.nClosed == 1; }));
    EXPECT_FALSE(sock.HasHandle());
    EXPECT_FALSE(sock.m_bConnected);
    EXPECT_EQ(sock.m_nRecvLen, 0);
    EXPECT_NE(sock.GetSockData(300), nullptr);
    EXPECT_TRUE(sock.packets.empty());
}

TEST_F(QuoteSocketFraming, GarbageEndsTheConnectionWithoutADelivery)
{
    std::vector<unsigned char> junk(600);
    // The pattern puts 7D A2 C7 EC into bytes 10 to 13, the body length. Read high byte first,
    // that is far above 8192, so the header check ends the connection.
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<unsigned char>(i * 37 + 11);
    peer.Write(junk);
    ASSERT_TRUE(PumpUntil([&] { return sock.nClosed == 1; }));
    EXPECT_TRUE(sock.packets.empty());
}

}  // namespace
