// The simulator's replies as a plain peer sees them on the wire: the reply to
// a request of type n has type n + 1, the two figure replies (11121 and
// 11261) carry one body with NUL-padded texts, and a code the market does not
// know fails with the header's failure bit instead of a body of zeros. A
// stock's quote fields are pushed again as its trades go on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "net/FrameCodec.h"
#include "net/MessageBodies.h"

using namespace nettest;

namespace {

struct Reply
{
    ReqHeader header{};
    std::vector<BYTE> body;
};

// A blocking loopback client that logs in and then asks one request at a
// time, skipping the pushes in between.
class WireClient
{
public:
    ~WireClient()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Connect(int nPort)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0) return false;
        timeval tv{5, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(nPort));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    bool LogIn()
    {
        LoginRequest req;
        req.strUser = "guest";
        req.strPassword = "guest";
        BYTE body[128] = {};
        const int n = EncodeLoginRequest(body, req);
        Reply r;
        return Ask(0, MSG_LOGIN, std::vector<BYTE>(body, body + n), r) && !(r.header.byFlags & REQ_FLAG_FAILED);
    }
    // Sends the request and waits for the first message with its serial.
    bool Ask(DWORD dwSerial, WORD wType, const std::vector<BYTE>& body, Reply& out)
    {
        const std::vector<BYTE> bytes = BuildMessage(MakeReqHeader(dwSerial, wType), body);
        if (::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) return false;
        return Await(dwSerial, out);
    }
    // Waits up to five seconds (scaled) for the next message with the serial: the
    // answer, or a push of a standing request. Pushes of other requests keep
    // arriving, so the limit is on the whole wait, not on each receive.
    bool Await(DWORD dwSerial, Reply& out)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::ScaledWaitMs(5000));
        for (;;) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            const FrameResult f = DecodeFrame(std::span<const BYTE>(m_in.data(), m_in.size()));
            if (f.status == FrameStatus::BadFrame) return false;
            if (f.status == FrameStatus::Frame) {
                const auto first = m_in.begin() + REQ_HEADER_SIZE;
                const auto end = m_in.begin() + f.nLength;
                const bool bMine = f.header.dwSerial == dwSerial && f.header.wType != MSG_STOCK_PUSH;
                if (bMine) {
                    out.header = f.header;
                    out.body.assign(first, end);
                }
                m_in.erase(m_in.begin(), end);
                if (bMine) return true;
                continue;
            }
            BYTE buf[4096];
            const ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
            if (n <= 0) return false;
            m_in.insert(m_in.end(), buf, buf + n);
        }
    }

private:
    int m_fd = -1;
    std::vector<BYTE> m_in;
};

std::vector<BYTE> CodeBody(DWORD dwFullCode)
{
    std::vector<BYTE> b;
    AppendNetLong(b, dwFullCode);
    return b;
}

class SimReplies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureQtApp();
        ASSERT_TRUE(sim.Start(dir.path(), {"--date", "20240103", "--time", "104500", "--push-ms", "200"}));
        ASSERT_TRUE(client.Connect(sim.QuotePort()));
        ASSERT_TRUE(client.LogIn());
    }

    testsupport::TempDir dir;
    Simulator sim;
    WireClient client;
};

TEST_F(SimReplies, EveryReplyTypeIsTheRequestTypePlusOne)
{
    struct Case
    {
        WORD wType;
        std::vector<BYTE> body;
    };
    std::vector<BYTE> ranking;
    AppendNetWord(ranking, 0);
    const std::vector<Case> cases = {
        {30012, CodeBody(600000)},  // the order queue
        {30001, ranking},           // the rankings of the Level-2 panel
        {30002, ranking},
        {30004, ranking},
        {30005, ranking},
        {30016, CodeBody(600000)},  // order sizes
        {30017, CodeBody(600000)},  // trade and order statistics
        {30018, CodeBody(600000)},
        {11260, CodeBody(600000)},  // big-order flow, minute DDX, index BBD
        {11262, CodeBody(600000)},
        {11263, CodeBody(1)},
        {11261, CodeBody(600000)},  // the stock's figures
        {11121, CodeBody(600000)},
    };
    DWORD dwSerial = 7000;
    for (const Case& c : cases) {
        Reply r;
        ASSERT_TRUE(client.Ask(++dwSerial, c.wType, c.body, r)) << c.wType;
        EXPECT_EQ(r.header.wType, c.wType + 1) << "the reply to " << c.wType;
        EXPECT_FALSE(r.header.byFlags & REQ_FLAG_FAILED) << c.wType;
    }
}

TEST_F(SimReplies, BothFigureRepliesCarryOneBodyWithNulPaddedTexts)
{
    Reply page, f10;
    ASSERT_TRUE(client.Ask(6000, 11261, CodeBody(600000), page));
    ASSERT_TRUE(client.Ask(6001, 11121, CodeBody(600000), f10));
    ASSERT_EQ(page.body.size(), 392u);
    ASSERT_EQ(f10.body.size(), 380u);
    EXPECT_EQ(f10.body, std::vector<BYTE>(page.body.begin(), page.body.begin() + 380))
        << "capitals, per-share values, report date and both texts agree";
    // Each text is followed by NULs up to its field's end, never by blanks.
    for (const auto& [nStart, nWidth] : {std::pair{24, 100}, std::pair{124, 256}}) {
        const auto field = f10.body.begin() + nStart;
        const auto nul = std::find(field, field + nWidth, BYTE(0));
        ASSERT_NE(nul, field) << "the text at " << nStart << " is empty";
        ASSERT_NE(nul, field + nWidth) << "the text at " << nStart << " ends in a NUL";
        EXPECT_TRUE(std::all_of(nul, field + nWidth, [](BYTE c) { return c == 0; })) << "padding of " << nStart;
        EXPECT_EQ(std::count(field, field + nWidth, BYTE(' ')), 0) << "no blanks in the field at " << nStart;
    }
    // The report date lies before the trading date.
    const int nDate = f10.body[20] << 24 | f10.body[21] << 16 | f10.body[22] << 8 | f10.body[23];
    EXPECT_EQ(nDate, 20231231);
}

TEST_F(SimReplies, AnUnknownCodeFailsWithTheFailureBit)
{
    for (WORD wType : {WORD(11261), WORD(11121)}) {
        Reply r;
        ASSERT_TRUE(client.Ask(wType, wType, CodeBody(699999), r)) << wType;
        EXPECT_EQ(r.header.wType, wType + 1);
        EXPECT_TRUE(r.header.byFlags & REQ_FLAG_FAILED) << wType;
        EXPECT_TRUE(r.body.empty()) << "no figures of zeros for " << wType;
    }
    // A known code still answers after it.
    Reply r;
    ASSERT_TRUE(client.Ask(9, 11261, CodeBody(600000), r));
    EXPECT_FALSE(r.header.byFlags & REQ_FLAG_FAILED);
    EXPECT_EQ(r.body.size(), 392u);
}

TEST_F(SimReplies, AStocksQuoteFieldsArePushedAgainWithinTheMinute)
{
    // The quote panel's request: last price and volume of 600000. The
    // simulated clock starts at 10:45:00 and runs at the real pace, so the
    // next minute is a minute away: an answer within the five-second wait is
    // a push of the moving quote.
    std::vector<BYTE> body = CodeBody(600000);
    AppendNetWord(body, 2);
    AppendNetWord(body, 2);
    AppendNetWord(body, 5);
    Reply first;
    ASSERT_TRUE(client.Ask(4242, 11005, body, first));
    ASSERT_EQ(first.header.wType, 11006);
    ASSERT_EQ(first.body.size(), 4u + 4 + 2 + 2 * 4);
    auto volume = [](const Reply& r) {
        return static_cast<int>(r.body[14] << 24 | r.body[15] << 16 | r.body[16] << 8 | r.body[17]);
    };
    int nLast = volume(first);
    for (int i = 0; i < 2; ++i) {
        Reply next;
        ASSERT_TRUE(client.Await(4242, next)) << "push " << i + 1 << " of the standing quote request";
        EXPECT_EQ(next.header.wType, 11006);
        ASSERT_EQ(next.body.size(), first.body.size());
        EXPECT_GE(volume(next), nLast) << "the day's volume never shrinks";
        nLast = volume(next);
    }
    EXPECT_GT(nLast, volume(first)) << "trades went on between the pushes";
}

}  // namespace
