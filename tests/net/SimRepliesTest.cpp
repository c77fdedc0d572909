// The simulator's replies as a plain peer sees them on the wire: the reply to
// a request of type n has type n + 1, the two figure replies (11121 and
// 11261) carry one body with NUL-padded texts, and a code the market does not
// know fails with the header's failure bit instead of a body of zeros. A
// stock's quote fields are pushed again as its trades go on. The market's
// days: a date opens from the closes the date before dealt, the day files
// agree with what was served during the day, no trade falls outside the
// sessions, and the order queue stands on the ten-level book.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "data/HisDataSet.h"
#include "data/TradingTime.h"
#include "level2/tick/AlertEvents.h"
#include "net/FrameCodec.h"
#include "net/MessageBodies.h"
#include "platform/HttpClient.h"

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
    // nReceiveBuffer: the socket's receive buffer (0: the system's).
    bool Connect(int nPort, int nReceiveBuffer = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0) return false;
        // A receive gives up now and then so a wait can tell whether its
        // limit (scaled, following the load) has passed.
        timeval tv{0, 250 * 1000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        if (nReceiveBuffer > 0) setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &nReceiveBuffer, sizeof(nReceiveBuffer));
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
    // Sends a request without waiting for its answer.
    bool Send(DWORD dwSerial, WORD wType, const std::vector<BYTE>& body)
    {
        const std::vector<BYTE> bytes = BuildMessage(MakeReqHeader(dwSerial, wType), body);
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Sends the request and waits for the first message with its serial.
    bool Ask(DWORD dwSerial, WORD wType, const std::vector<BYTE>& body, Reply& out)
    {
        return Send(dwSerial, wType, body) && Await(dwSerial, out);
    }
    // Waits up to five seconds (scaled) for the next message with the serial: the
    // answer, or a push of a standing request. Pushes of other requests keep
    // arriving, so the limit is on the whole wait, not on each receive.
    bool Await(DWORD dwSerial, Reply& out)
    {
        testsupport::ScaledLimit limit(5000);
        Reply r;
        while (!limit.Passed() && Next(r, limit)) {
            if (r.header.dwSerial == dwSerial && r.header.wType != MSG_STOCK_PUSH) {
                out = std::move(r);
                return true;
            }
        }
        return false;
    }
    // The next message, whatever it is; false when none comes whole within
    // five seconds (scaled).
    bool Next(Reply& out)
    {
        testsupport::ScaledLimit limit(5000);
        return Next(out, limit);
    }
    // The same within the limit.
    bool Next(Reply& out, testsupport::ScaledLimit& limit)
    {
        for (;;) {
            const FrameResult f = DecodeFrame(std::span<const BYTE>(m_in.data(), m_in.size()));
            if (f.status == FrameStatus::BadFrame) return false;
            if (f.status == FrameStatus::Frame) {
                out.header = f.header;
                out.body.assign(m_in.begin() + REQ_HEADER_SIZE, m_in.begin() + f.nLength);
                m_in.erase(m_in.begin(), m_in.begin() + f.nLength);
                return true;
            }
            BYTE buf[4096];
            const ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && !limit.Passed()) continue;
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

// A quote, minutes or trades request of a code the market does not know is
// failed at once, as the figures requests are: the reply type, the failure bit
// and no body, and nothing of it stands to be pushed (the client's request
// counts as answered and its pane stays empty, rather than waiting for ever).
TEST_F(SimReplies, QuoteMinutesAndTradesOfAnUnknownCodeFail)
{
    constexpr DWORD kUnknown = 699999;
    std::vector<BYTE> quote = CodeBody(kUnknown);  // the quote line: last price and volume
    AppendNetWord(quote, 2);
    AppendNetWord(quote, 2);
    AppendNetWord(quote, 5);
    std::vector<BYTE> minutes = CodeBody(kUnknown);
    AppendNetWord(minutes, 0);
    AppendNetLong(minutes, 20240103);
    std::vector<BYTE> latest = CodeBody(kUnknown);  // the latest 20 trades
    AppendNetWord(latest, 20);
    std::vector<BYTE> ticks = CodeBody(kUnknown);   // the tick list: from the first, 50 rows
    AppendNetWord(ticks, 0);
    AppendNetWord(ticks, 50);
    std::vector<BYTE> book;                         // trades with their orders: 50 rows
    AppendNetWord(book, 50);
    AppendNetLong(book, kUnknown);
    const std::vector<std::pair<WORD, std::vector<BYTE>>> cases = {
        {11005, quote}, {11113, minutes}, {30009, CodeBody(kUnknown)}, {11009, latest}, {30013, ticks}, {30014, book}};
    std::set<DWORD> failed;
    DWORD dwSerial = 9100;
    for (const auto& [wType, body] : cases) {
        SCOPED_TRACE(wType);
        Reply r;
        ASSERT_TRUE(client.Ask(++dwSerial, wType, body, r)) << "an answer";
        EXPECT_EQ(r.header.wType, wType + 1);
        EXPECT_TRUE(r.header.byFlags & REQ_FLAG_FAILED);
        EXPECT_TRUE(r.body.empty());
        failed.insert(dwSerial);
    }
    // A known code still answers and is pushed as the clock moves; nothing
    // comes under the failed serials meanwhile.
    std::vector<BYTE> known = quote;
    known[0] = 0, known[1] = 0x09, known[2] = 0x27, known[3] = 0xC0;  // 600000
    Reply r;
    ASSERT_TRUE(client.Ask(9200, 11005, known, r));
    EXPECT_FALSE(r.header.byFlags & REQ_FLAG_FAILED);
    int nPushes = 0;
    testsupport::ScaledLimit limit(10000);
    while (nPushes < 2 && !limit.Passed() && client.Next(r, limit)) {
        EXPECT_EQ(failed.count(r.header.dwSerial), 0u) << "a push of the failed request of type " << r.header.wType;
        if (r.header.dwSerial == 9200) ++nPushes;
    }
    EXPECT_EQ(nPushes, 2) << "the known code's pushes";
}

// The indexes the client's own screens ask for besides the composite ones
// (the strip's 沪深300 and 深圳100R, the Shenzhen category charts, the fund
// index, the ChiNext index of its default setting) are quoted, their names
// and minutes too: a standing request of one is answered, not left waiting.
TEST_F(SimReplies, TheIndexesOfTheClientsPagesAreQuoted)
{
    DWORD dwSerial = 8000;
    for (const DWORD dwCode : {300u, 1399004u, 1399180u, 1399190u, 1399200u, 1399210u, 1399220u, 1399230u, 1399300u,
                               1399305u}) {
        SCOPED_TRACE(dwCode);
        std::vector<BYTE> body = CodeBody(dwCode);
        AppendNetWord(body, 3);
        for (const short nField : {short(-1), short(2), short(24)}) AppendNetWord(body, static_cast<WORD>(nField));
        Reply quote;
        ASSERT_TRUE(client.Ask(++dwSerial, 11005, body, quote));
        EXPECT_EQ(quote.header.wType, 11006);
        ASSERT_EQ(quote.body.size(), 4u + 4 + 2 + 8 + 4 + 4);
        EXPECT_EQ(static_cast<DWORD>(quote.body[0] << 24 | quote.body[1] << 16 | quote.body[2] << 8 | quote.body[3]),
                  dwCode);
        EXPECT_NE(quote.body[10], 0) << "a name";
        const int nLast = quote.body[18] << 24 | quote.body[19] << 16 | quote.body[20] << 8 | quote.body[21];
        EXPECT_GT(nLast, 0) << "a price";
        std::vector<BYTE> minutes = CodeBody(dwCode);
        AppendNetWord(minutes, 0);
        AppendNetLong(minutes, 20240103);
        Reply chart;
        ASSERT_TRUE(client.Ask(++dwSerial, 11113, minutes, chart)) << "the index's minutes";
        EXPECT_FALSE(chart.header.byFlags & REQ_FLAG_FAILED);
        EXPECT_FALSE(chart.body.empty());
    }
}

// Bars asked past the oldest one a series holds (a chart that scrolled to
// the start of its history, the index bars beside a stock's) are answered
// with the series' total and no bar, not left waiting.
TEST_F(SimReplies, BarsAskedPastTheHistoryAreAnsweredWithNone)
{
    DWORD dwSerial = 8100;
    for (const auto& [wType, dwCode] : {std::pair{WORD(11103), 1u}, std::pair{WORD(11106), 600000u}}) {
        SCOPED_TRACE(wType);
        int nTotal = 0;
        for (const int nSkip : {0, 30000}) {
            std::vector<BYTE> body = CodeBody(dwCode);
            AppendNetWord(body, 1);    // the day period
            AppendNetWord(body, 10);   // bars
            AppendNetWord(body, static_cast<WORD>(nSkip));
            Reply r;
            ASSERT_TRUE(client.Ask(++dwSerial, wType, body, r)) << "skipping " << nSkip;
            EXPECT_EQ(r.header.wType, wType + 1);
            ASSERT_GE(r.body.size(), 17u);
            const int nCount = r.body[15] << 8 | r.body[16];
            if (nSkip == 0) {
                nTotal = r.body[11] << 8 | r.body[12];
                EXPECT_EQ(nCount, 10);
                continue;
            }
            EXPECT_EQ(r.body[11] << 8 | r.body[12], nTotal) << "the total";
            EXPECT_EQ(nCount, 0);
            EXPECT_EQ(r.body.size(), 17u);
        }
        EXPECT_GT(nTotal, 10);
    }
}

// The simulator at 10:45:00 of 2024-01-03 with its clock's speed and push
// period, and a client logged in to it (use under ASSERT_NO_FATAL_FAILURE).
void StartLoggedIn(const testsupport::TempDir& dir, Simulator& sim, WireClient& client, const char* pszSpeed,
                   const char* pszPushMs)
{
    EnsureQtApp();
    ASSERT_TRUE(sim.Start(dir.path(), {"--date", "20240103", "--time", "104500", "--speed", pszSpeed, "--push-ms", pszPushMs}));
    ASSERT_TRUE(client.Connect(sim.QuotePort()) && client.LogIn());
}

// A standing index quote is pushed again as the index moves, never the same
// answer twice in a row (300 ticker entries of one index would otherwise be
// sent again on every push however still the market stands). An index deals a
// few times a minute and may stand still longer than a wait, so the clock runs
// a minute a second here.
TEST(SimIndexPushes, AnIndexQuoteIsPushedOnlyWhenItMoved)
{
    testsupport::TempDir dir;
    Simulator sim;
    WireClient client;
    ASSERT_NO_FATAL_FAILURE(StartLoggedIn(dir, sim, client, "60", "200"));
    std::vector<BYTE> body = CodeBody(1);
    AppendNetWord(body, 2);
    AppendNetWord(body, 2);   // the last value
    AppendNetWord(body, 5);   // the volume
    Reply last;
    ASSERT_TRUE(client.Ask(4343, 11005, body, last));
    ASSERT_EQ(last.header.wType, 11006);
    for (int i = 0; i < 3; ++i) {
        Reply next;
        ASSERT_TRUE(client.Await(4343, next)) << "push " << i + 1 << " of the moving index";
        EXPECT_NE(next.body, last.body) << "push " << i + 1 << " repeats the answer before it";
        last = std::move(next);
    }
}

// The market statistics (11020) walk every stock of a market: a standing
// request of them is pushed again only when a figure moved, not at every push
// round while the market stands still.
TEST(SimStatsPushes, TheMarketStatisticsAreNotPushedAgainUnchanged)
{
    testsupport::TempDir dir;
    Simulator sim;
    WireClient client;
    ASSERT_NO_FATAL_FAILURE(StartLoggedIn(dir, sim, client, "0.0001", "50"));
    std::vector<BYTE> subscribe = CodeBody(600000);  // pushed every round, whether it moved or not
    AppendNetLong(subscribe, 0);
    ASSERT_TRUE(client.Send(500, MSG_INTRADAY_SUBSCRIBE, subscribe));
    for (const BYTE byMarket : {BYTE(0), BYTE(1)}) {
        Reply stats;
        ASSERT_TRUE(client.Ask(510 + byMarket, 11020, {byMarket}, stats)) << int(byMarket);
        EXPECT_EQ(stats.header.wType, 11021);
    }
    int nRounds = 0, nStats = 0;
    Reply r;
    testsupport::ScaledLimit limit(20000);
    while (nRounds < 6 && !limit.Passed() && client.Next(r, limit)) {
        if (r.header.dwSerial == 500 && r.header.wType == MSG_STOCK_PUSH) ++nRounds;
        if (r.header.wType == 11021) ++nStats;
    }
    EXPECT_EQ(nRounds, 6) << "the push rounds";
    EXPECT_EQ(nStats, 0) << "statistics pushed again while the market stood still";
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

// -- the market's days

int NetInt(const std::vector<BYTE>& b, size_t at)
{
    return static_cast<int>(static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
                            static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3]);
}

int LeInt(const std::string& b, size_t at)
{
    return static_cast<int>(static_cast<uint32_t>(static_cast<BYTE>(b[at])) |
                            static_cast<uint32_t>(static_cast<BYTE>(b[at + 1])) << 8 |
                            static_cast<uint32_t>(static_cast<BYTE>(b[at + 2])) << 16 |
                            static_cast<uint32_t>(static_cast<BYTE>(b[at + 3])) << 24);
}

struct SimTick
{
    int nTime = 0, nPrice = 0, nVolume = 0;
};

// What a client is served of one security at one moment of a date.
struct Served
{
    int nPreClose = 0;            // * 1000
    int nLast = 0, nHigh = 0, nLow = 0;
    int nBid1 = 0, nAsk1 = 0;     // the ten-level book's best prices
    int nAmount = 0;              // in the quote's unit: 10 yuan, an index's 100,000
    int nTrades = 0, nPerTrade = 0;  // 总笔 and 均笔 of the board
    std::vector<int> book;        // the volumes of levels 1, 2 and 6 each side
    std::vector<SimTick> ticks;   // the day's trades so far
    bool bQueue = false;          // the order queue has a book
    int nQueueTime = 0, nQueueBid = 0, nQueueAsk = 0;
};

// The simulator of one date at a frozen time of day, with its file server.
class MarketAt
{
public:
    bool Start(int nDate, int nTime)
    {
        m_nTime = nTime;
        if (!m_sim.Start(m_dir.path(), {"--date", std::to_string(nDate), "--time", std::to_string(nTime), "--speed",
                                        "0.0001", "--push-ms", "60000"}))
            return false;
        m_nHttpPort = m_sim.HttpPort();
        return m_client.Connect(m_sim.QuotePort()) && m_client.LogIn();
    }

    // The quote fields of a code (11005) as the wire carries them, after
    // its previous close.
    bool Fields(int nFullCode, const std::vector<short>& fields, std::vector<int>& values)
    {
        std::vector<BYTE> body = CodeBody(static_cast<DWORD>(nFullCode));
        AppendNetWord(body, static_cast<WORD>(fields.size()));
        for (short f : fields) AppendNetWord(body, static_cast<WORD>(f));
        Reply line;
        if (!m_client.Ask(++m_dwSerial, 11005, body, line) || line.body.size() < 10 + 4 * fields.size()) return false;
        values.assign(1, NetInt(line.body, 4));
        for (size_t k = 0; k < fields.size(); ++k) values.push_back(NetInt(line.body, 10 + 4 * k));
        return true;
    }

    // The trading date of the market's clock (11099).
    int ClockDate()
    {
        Reply r;
        ServerTimeReply t;
        if (!m_client.Ask(++m_dwSerial, 11099, {}, r) || !DecodeServerTimeReply(r.body, t)) return 0;
        return static_cast<int>(t.nServerDate);
    }

    // The nine ranking lists of the stocks of a type mask (11107): the rows
    // of each table, in order.
    struct RankRow
    {
        int nFullCode = 0, nLast = 0, nValue = 0;
    };
    bool RankLists(DWORD dwMask, std::map<int, std::vector<RankRow>>& out)
    {
        Reply r;
        std::vector<BYTE> body;
        AppendNetLong(body, dwMask);
        if (!m_client.Ask(++m_dwSerial, 11107, body, r) || r.body.size() < 7) return false;
        const size_t n = static_cast<size_t>(r.body[5] << 8 | r.body[6]);
        constexpr size_t kEntry = 1 + 4 + 4 + 8 + 4 + 4;
        if (r.body.size() < 7 + n * kEntry) return false;
        for (size_t i = 0; i < n; ++i) {
            const size_t at = 7 + i * kEntry;
            out[r.body[at]].push_back({NetInt(r.body, at + 1), NetInt(r.body, at + 17), NetInt(r.body, at + 21)});
        }
        return true;
    }

    bool Serve(int nFullCode, Served& out)
    {
        const std::vector<short> fields = {2, 3, 4, 7, 9, 6, 60, 61, 8, 10, 12, 14, 41, 43};
        std::vector<int> v;
        if (!Fields(nFullCode, fields, v)) return false;
        out.nPreClose = v[0];
        out.nLast = v[1];
        out.nHigh = v[2];
        out.nLow = v[3];
        out.nBid1 = v[4];
        out.nAsk1 = v[5];
        out.nAmount = v[6];
        out.nTrades = v[7];
        out.nPerTrade = v[8];
        out.book.assign(v.begin() + 9, v.end());
        // The day's trades come in messages that each tell the total; none
        // come before the first trade.
        const DWORD dwTrades = ++m_dwSerial;
        Reply r;
        if (m_nTime >= 93000 && !m_client.Ask(dwTrades, 30009, CodeBody(static_cast<DWORD>(nFullCode)), r))
            return false;
        for (; m_nTime >= 93000;) {
            if (r.body.size() < 10) return false;
            const int nTotal = NetInt(r.body, 4);
            const size_t n = static_cast<size_t>(r.body[8] << 8 | r.body[9]);
            if (r.body.size() < 10 + 24 * n) return false;
            for (size_t i = 0; i < n; ++i)
                out.ticks.push_back({NetInt(r.body, 10 + 24 * i + 4), NetInt(r.body, 10 + 24 * i + 8),
                                     NetInt(r.body, 10 + 24 * i + 12)});
            if (static_cast<int>(out.ticks.size()) >= nTotal) break;
            if (!m_client.Await(dwTrades, r)) return false;
        }
        // The order queue: a 10-byte head, then per side (buy first) five
        // values and five levels of price, 0, count and the orders.
        Reply q;
        if (!m_client.Ask(++m_dwSerial, 30012, CodeBody(static_cast<DWORD>(nFullCode)), q) || q.body.size() < 10)
            return false;
        out.bQueue = q.body.size() > 10;
        if (out.bQueue) {
            size_t at = 10;
            for (int side = 0; side < 2; ++side) {
                if (q.body.size() < at + 32) return false;
                out.nQueueTime = NetInt(q.body, at + 4);
                (side == 0 ? out.nQueueBid : out.nQueueAsk) = NetInt(q.body, at + 20);
                const int nLevels = NetInt(q.body, at + 16);
                at += 20;
                for (int k = 0; k < nLevels; ++k) {
                    if (q.body.size() < at + 12) return false;
                    at += 12 + 4 * static_cast<size_t>(NetInt(q.body, at + 8));
                }
            }
        }
        return true;
    }

    // A stock's bars of a period (11106), oldest first: the date (MMDDHHMM
    // in the minute periods), open, high, low, close (* 1000) and volume
    // (hands).
    struct WireBar
    {
        int nDate = 0, nOpen = 0, nHigh = 0, nLow = 0, nClose = 0, nVolume = 0;
    };
    bool Bars(int nFullCode, int nPeriod, std::vector<WireBar>& out)
    {
        std::vector<BYTE> body = CodeBody(static_cast<DWORD>(nFullCode));
        AppendNetWord(body, static_cast<WORD>(nPeriod));
        AppendNetWord(body, 30000);
        AppendNetWord(body, 0);
        const DWORD dwSerial = ++m_dwSerial;
        Reply r;
        if (!m_client.Ask(dwSerial, 11106, body, r)) return false;
        for (;;) {
            if (r.body.size() < 17) return false;
            const int nTotal = static_cast<int>(r.body[11] << 8 | r.body[12]);
            const size_t n = static_cast<size_t>(r.body[15] << 8 | r.body[16]);
            if (r.body.size() < 17 + 48 * n) return false;
            for (size_t i = 0; i < n; ++i) {
                const size_t at = 17 + 48 * i;
                out.push_back({NetInt(r.body, at), NetInt(r.body, at + 4), NetInt(r.body, at + 8), NetInt(r.body, at + 12),
                               NetInt(r.body, at + 16), NetInt(r.body, at + 24)});
            }
            if (static_cast<int>(out.size()) >= nTotal) return true;
            if (!m_client.Await(dwSerial, r)) return false;
        }
    }

    // The first reply to a request of the type with the body.
    bool Ask(WORD wType, const std::vector<BYTE>& body, Reply& out)
    {
        return m_client.Ask(++m_dwSerial, wType, body, out);
    }

    // The day file the file server gives for a security.
    std::string DayFile(int nFullCode)
    {
        CString strPath;
        strPath.Format("/%s/%06d.day", nFullCode >= 1000000 ? "SZDay" : "SHDay", nFullCode % 1000000);
        return HttpFile(strPath);
    }

    // A file of the simulator's web and file server.
    std::string HttpFile(const CString& strPath)
    {
        CString strUrl;
        strUrl.Format("http://127.0.0.1:%d%s", m_nHttpPort, strPath.GetString());
        return HttpGet(strUrl);
    }

private:
    testsupport::TempDir m_dir;
    Simulator m_sim;
    WireClient m_client;
    DWORD m_dwSerial = 100;
    int m_nHttpPort = 0;
    int m_nTime = 0;
};

// A busy Shanghai share (over a hundred trades a minute), a quiet one, a
// Shenzhen share and both market indexes.
const int kCodes[] = {600000, 600001, 1000001, 1, 1399001};

TEST(SimMarketDays, EachDateOpensFromTheClosesTheDateBeforeDealtAndItsDayFilesAgree)
{
    EnsureQtApp();
    // Into the first date over New Year's Day, out of it, over a weekend,
    // and over Labour Day and the weekend after it.
    const struct
    {
        int nDay, nNext;
    } kPairs[] = {{20231229, 20240102}, {20240102, 20240103}, {20240105, 20240108}, {20240430, 20240506}};
    for (const auto& pair : kPairs) {
        SCOPED_TRACE(pair.nDay);
        std::map<int, Served> day;
        {
            MarketAt market;
            ASSERT_TRUE(market.Start(pair.nDay, 151000));
            for (int nCode : kCodes) ASSERT_TRUE(market.Serve(nCode, day[nCode])) << nCode;
        }
        MarketAt next;
        ASSERT_TRUE(next.Start(pair.nNext, 100000));
        for (int nCode : kCodes) {
            SCOPED_TRACE(nCode);
            const Served& d = day[nCode];
            Served n;
            ASSERT_TRUE(next.Serve(nCode, n));
            EXPECT_EQ(n.nPreClose, d.nLast) << "yesterday's close is the previous close";
            // The next date is a day of its own, not the same day again.
            std::vector<int> morning, again;
            for (const SimTick& t : d.ticks)
                if (t.nTime <= 100000) morning.insert(morning.end(), {t.nTime, t.nPrice, t.nVolume});
            for (const SimTick& t : n.ticks) again.insert(again.end(), {t.nTime, t.nPrice, t.nVolume});
            EXPECT_NE(again, morning);
            // The day file's newest bar is the day as it was served.
            const std::string file = next.DayFile(nCode);
            ASSERT_GE(file.size(), 56u);
            ASSERT_EQ(file.size() % 56, 0u);
            const size_t at = file.size() - 56;
            EXPECT_EQ(LeInt(file, at), pair.nDay);
            EXPECT_EQ(LeInt(file, at + 16), d.nLast) << "close";
            EXPECT_EQ(LeInt(file, at + 8), d.nHigh) << "high";
            EXPECT_EQ(LeInt(file, at + 12), d.nLow) << "low";
            if (nCode > 1000 && nCode != 1399001) {
                EXPECT_EQ(LeInt(file, at + 28), d.nPreClose) << "previous close";
            }
            long long nTraded = 0;
            for (const SimTick& t : d.ticks) nTraded += t.nVolume;
            // Hands in the file; the trades count shares, an index's hands.
            const bool bIndex = nCode == 1 || nCode == 1399001;
            const int nShares = bIndex ? 1 : 100;
            EXPECT_EQ(static_cast<long long>(LeInt(file, at + 24)) * nShares, nTraded) << "volume";
            // Thousands of yuan in the file, against the quote's unit: the
            // same yuan to the coarser of the two units.
            const long long nFileYuan = static_cast<long long>(LeInt(file, at + 20)) * 1000;
            const long long nLiveYuan = static_cast<long long>(d.nAmount) * (bIndex ? 100000 : 10);
            EXPECT_LE(std::llabs(nFileYuan - nLiveYuan), bIndex ? 100000 : 1000)
                << "amount " << LeInt(file, at + 20) << " against " << d.nAmount;
            if (!bIndex) {
                // The board counts every trade of the day, past 32767 too.
                EXPECT_EQ(static_cast<size_t>(d.nTrades), d.ticks.size()) << "总笔";
                if (nCode == 600000) {
                    EXPECT_GT(d.nTrades, 32767) << "a busy stock's day";
                }
                EXPECT_EQ(d.nPerTrade, d.nTrades > 0 ? nTraded / d.nTrades : 0) << "均笔";
            }
        }
    }
}

// The bars of the minute periods are the trades: at any moment each of the
// day's 5-, 15-, 30- and 60-minute bars opens at its period's first trade,
// reaches its highest and lowest, closes at its last and holds its volume;
// a period without a trade yet has no bar. The running bar is among them,
// with the trades of its running minute so far. A trade is in the minute
// of its HHMM (the 13:00 trades in the morning's last).
TEST(SimMarketDays, EachMinuteBarOfTheDayIsItsTrades)
{
    EnsureQtApp();
    const struct
    {
        int nTime, nFullCode;
    } moments[] = {
        {94020, 600000},   // the second minute of a five-minute period, a busy share
        {100000, 600001},  // a quiet one as a period begins
        {101530, 1000001},
        {120000, 600000},  // the lunch break
        {130030, 600000},  // the afternoon's first trades, in the morning's last bar
        {145959, 600001},
    };
    const int kLengths[] = {5, 15, 30, 60};
    for (const auto& at : moments) {
        SCOPED_TRACE(testing::Message() << at.nTime << " " << at.nFullCode);
        MarketAt market;
        ASSERT_TRUE(market.Start(20240103, at.nTime));
        Served served;
        ASSERT_TRUE(market.Serve(at.nFullCode, served));
        ASSERT_FALSE(served.ticks.empty());
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(kLengths[k]);
            const int L = kLengths[k];
            // The bars the trades make, in order.
            std::vector<MarketAt::WireBar> expected;
            int nLastKey = -1;
            for (const SimTick& t : served.ticks) {
                const int m = HhmmToMinuteIndex(static_cast<short>(t.nTime / 100));
                const int nKey = m == 0 ? 0 : (m - 1) / L;
                if (nKey != nLastKey) {
                    expected.push_back({nKey, t.nPrice, t.nPrice, t.nPrice, t.nPrice, 0});
                    nLastKey = nKey;
                }
                MarketAt::WireBar& b = expected.back();
                b.nHigh = std::max(b.nHigh, t.nPrice);
                b.nLow = std::min(b.nLow, t.nPrice);
                b.nClose = t.nPrice;
                b.nVolume += t.nVolume / 100;
            }
            std::vector<MarketAt::WireBar> bars;
            ASSERT_TRUE(market.Bars(at.nFullCode, 6 + k, bars));
            std::vector<MarketAt::WireBar> today;
            for (const MarketAt::WireBar& b : bars)
                if (b.nDate / 10000 == 103) today.push_back(b);
            ASSERT_EQ(today.size(), expected.size());
            for (size_t i = 0; i < today.size(); ++i) {
                SCOPED_TRACE(today[i].nDate);
                EXPECT_EQ(today[i].nOpen, expected[i].nOpen) << "open: the period's first trade";
                EXPECT_EQ(today[i].nHigh, expected[i].nHigh) << "high";
                EXPECT_EQ(today[i].nLow, expected[i].nLow) << "low";
                EXPECT_EQ(today[i].nClose, expected[i].nClose) << "close: the last trade";
                EXPECT_EQ(today[i].nVolume, expected[i].nVolume) << "hands";
            }
            // The running bar closes at the quote's last price.
            EXPECT_EQ(today.back().nClose, served.nLast);
        }
    }
}

// What the radar and the alerts serve agrees with the quote of its moment:
// a radar row's last price and move are the quote's (the move rounded as the
// page shows it, not cut), a limit event fires only at the limit, and an
// event of the rise (the fall) only where the price did not fall (rise) over
// the minute before.
TEST(SimMarketDays, TheRadarAndTheAlertsAgreeWithTheQuoteOfTheirMoment)
{
    EnsureQtApp();
    for (const int nTime : {100000, 141500}) {
        SCOPED_TRACE(nTime);
        MarketAt market;
        ASSERT_TRUE(market.Start(20240103, nTime));
        std::vector<BYTE> radarBody;
        AppendNetWord(radarBody, 101);
        Reply radar;
        ASSERT_TRUE(market.Ask(11101, radarBody, radar));
        ASSERT_GE(radar.body.size(), 9u);
        const size_t nRows = static_cast<size_t>(radar.body[2] << 8 | radar.body[3]);
        ASSERT_GT(nRows, 0u);
        ASSERT_GE(radar.body.size(), 9 + 40 * nRows);
        for (size_t i = 0; i < nRows; ++i) {
            const size_t at = 9 + 40 * i;
            const int nFullCode = NetInt(radar.body, at);
            std::vector<int> quote;
            ASSERT_TRUE(market.Fields(nFullCode, {2}, quote));
            SCOPED_TRACE(nFullCode);
            EXPECT_EQ(NetInt(radar.body, at + 16), quote[1]) << "last";
            const long long nMove = std::llround((quote[1] - quote[0]) * 10000.0 / quote[0]);
            EXPECT_EQ(NetInt(radar.body, at + 20), quote[1] > 0 ? nMove : 0) << "涨幅 in hundredths of a per cent";
        }

        std::vector<BYTE> alertBody;
        AppendNetWord(alertBody, 500);
        Reply alerts;
        ASSERT_TRUE(market.Ask(30019, alertBody, alerts));
        ASSERT_GE(alerts.body.size(), 2u);
        const size_t nEvents = static_cast<size_t>(alerts.body[0] << 8 | alerts.body[1]);
        ASSERT_GT(nEvents, 10u);
        ASSERT_GE(alerts.body.size(), 2 + 8 * nEvents);
        std::map<int, Served> served;
        for (size_t i = 0; i < nEvents; ++i) {
            const int t = NetInt(alerts.body, 2 + 8 * i);
            const int nValue = NetInt(alerts.body, 6 + 8 * i);
            const int nFullCode = nValue / 1000, nEvent = nValue % 1000;
            SCOPED_TRACE(testing::Message() << t << " " << nFullCode << " " << nEvent);
            if (!served.count(nFullCode)) {
                ASSERT_TRUE(market.Serve(nFullCode, served[nFullCode]));
            }
            const Served& d = served[nFullCode];
            const int nSeconds = t / 10000 * 3600 + t / 100 % 100 * 60 + t % 100 - 60;
            const int tBefore = nSeconds / 3600 * 10000 + nSeconds / 60 % 60 * 100 + nSeconds % 60;
            const auto priceAt = [&d](int nAt) {
                int nPrice = d.nPreClose;
                for (const SimTick& tick : d.ticks)
                    if (tick.nTime <= nAt) nPrice = tick.nPrice;
                return nPrice;
            };
            const int nNow = priceAt(t), nBefore = priceAt(tBefore);
            const int nUp = static_cast<int>(std::llround(d.nPreClose * 1.1 / 10)) * 10;
            const int nDown = static_cast<int>(std::llround(d.nPreClose * 0.9 / 10)) * 10;
            int nSide = 0;
            ASSERT_NE(GetAnomalyEventText(nEvent, &nSide), nullptr);
            if (nEvent == 117) {
                EXPECT_GE(nNow, nUp) << "封涨停板 at the limit";
            } else if (nEvent == 118) {
                EXPECT_LE(nNow, nDown) << "封跌停板 at the limit";
            } else if (nEvent == 119 || nEvent == 120) {
                EXPECT_TRUE(nBefore <= nDown || nBefore >= nUp) << "a limit opened was held a minute before";
            } else if (nSide == ALERT_SIDE_UP) {
                EXPECT_GE(nNow, nBefore) << "an event of the rise";
            } else {
                EXPECT_LE(nNow, nBefore) << "an event of the fall";
            }
        }
    }
}

// The radar's picks and figures come from the day's trades and the stocks'
// bars, so they differ from day to day: 黑马雷达 lists stocks whose price went
// 2 % past the previous close, at the price of the minute they first did,
// with their moves over the last 5 and 20 days of bars; 老马识途 follows a
// day that closed 5 % down from that close, its deepest fall since the lows
// of the bars after it; the head's averages are those of the rows.
TEST(SimMarketDays, TheRadarFollowsTheDaysTradesAndTheStocksBars)
{
    EnsureQtApp();
    auto rows = [](const Reply& r, size_t nHead, size_t nRow) {
        std::vector<size_t> at;
        if (r.body.size() < 9) return at;
        const size_t n = static_cast<size_t>(r.body[2] << 8 | r.body[3]);
        for (size_t i = 0; i < n && nHead + nRow * (i + 1) <= r.body.size(); ++i) at.push_back(nHead + nRow * i);
        return at;
    };
    auto hundredths = [](double dNow, double dThen) { return std::llround((dNow / dThen - 1) * 10000); };
    std::vector<std::set<int>> days;
    for (const int nDate : {20240103, 20240110}) {
        SCOPED_TRACE(nDate);
        MarketAt market;
        ASSERT_TRUE(market.Start(nDate, 110000));
        std::vector<BYTE> body;
        AppendNetWord(body, 101);
        Reply scan;
        ASSERT_TRUE(market.Ask(11101, body, scan));
        std::set<int> picks;
        for (const size_t at : rows(scan, 9, 40)) {
            const int nFullCode = NetInt(scan.body, at);
            SCOPED_TRACE(nFullCode);
            picks.insert(nFullCode);
            std::vector<int> quote;
            ASSERT_TRUE(market.Fields(nFullCode, {2}, quote));
            const int nEntries = scan.body[at + 24] << 8 | scan.body[at + 25];
            EXPECT_GE(nEntries, 1) << "进入次数";
            EXPECT_GE(hundredths(NetInt(scan.body, at + 28), quote[0]), 200) << "进入价格: 2 % past the close before";
            std::vector<MarketAt::WireBar> bars;
            ASSERT_TRUE(market.Bars(nFullCode, 1, bars));
            ASSERT_GE(bars.size(), 21u);
            // Today's bar last; the closes 5 and 20 trading days before.
            const double dLast = quote[1] > 0 ? quote[1] : quote[0];
            EXPECT_NEAR(NetInt(scan.body, at + 32), hundredths(dLast, bars[bars.size() - 6].nClose), 1) << "周涨幅";
            EXPECT_NEAR(NetInt(scan.body, at + 36), hundredths(dLast, bars[bars.size() - 21].nClose), 1) << "月涨幅";
        }
        EXPECT_GT(picks.size(), 5u) << "a morning's scan";
        days.push_back(picks);

        body.clear();
        AppendNetWord(body, 3);
        Reply falls;
        ASSERT_TRUE(market.Ask(11101, body, falls));
        const std::vector<size_t> fallRows = rows(falls, 13, 40);
        EXPECT_FALSE(fallRows.empty()) << "老马识途";
        for (const size_t at : fallRows) {
            const int nFullCode = NetInt(falls.body, at);
            SCOPED_TRACE(nFullCode);
            std::vector<MarketAt::WireBar> bars;
            ASSERT_TRUE(market.Bars(nFullCode, 1, bars));
            const int nDay = NetInt(falls.body, at + 24) % 1000000;
            size_t k = 0;
            while (k < bars.size() && bars[k].nDate % 1000000 != nDay) ++k;
            ASSERT_LT(k + 1, bars.size()) << "推荐日 a day of the bars before today";
            ASSERT_GT(k, 0u);
            EXPECT_EQ(NetInt(falls.body, at + 28), bars[k].nClose) << "推荐价: that day's close";
            EXPECT_LE(hundredths(bars[k].nClose, bars[k - 1].nClose), -500) << "a day 5 % down";
            // The past days' lows, and today's as the quote has it.
            std::vector<int> today;
            ASSERT_TRUE(market.Fields(nFullCode, {4}, today));
            int nLow = today[1] > 0 ? std::min(bars[k].nClose, today[1]) : bars[k].nClose;
            for (size_t j = k + 1; j + 1 < bars.size(); ++j) nLow = std::min(nLow, bars[j].nLow);
            EXPECT_NEAR(NetInt(falls.body, at + 32), std::min<long long>(hundredths(nLow, bars[k].nClose), 0), 1)
                << "最大作空: the lowest low since";
        }

        body.clear();
        AppendNetWord(body, 2);
        Reply followed;
        ASSERT_TRUE(market.Ask(11101, body, followed));
        const std::vector<size_t> followRows = rows(followed, 17, 47);
        ASSERT_FALSE(followRows.empty()) << "快马加鞭";
        double dRise = 0, dGain = 0;
        for (const size_t at : followRows) {
            dRise += NetInt(followed.body, at + 39);
            dGain += NetInt(followed.body, at + 43);
        }
        EXPECT_NEAR(NetInt(followed.body, 9), dRise / static_cast<double>(followRows.size()), 1) << "平均最大幅";
        EXPECT_NEAR(NetInt(followed.body, 13), dGain / static_cast<double>(followRows.size()), 1) << "平均收益";
    }
    EXPECT_NE(days[0], days[1]) << "another day, other picks";
}

// The news lists hold what is published by the market's moment: at 09:17 no
// headline of 09:27 (the lists' newest, published before the open) is
// served, on the web server's indexes or the quote server's lists; at the
// open all of them are.
TEST(SimMarketDays, TheNewsListsHoldOnlyWhatIsPublishedByTheirMoment)
{
    EnsureQtApp();
    std::map<int, size_t> wireCounts;
    for (const int nTime : {91700, 93000}) {
        SCOPED_TRACE(nTime);
        MarketAt market;
        ASSERT_TRUE(market.Start(20240103, nTime));
        size_t nItems = 0;
        for (const char* pszIndex : {"/MorvaneServices/xml/Marquee.xml", "/MorvaneServices/xml/news.xml"}) {
            const std::string xml = market.HttpFile(pszIndex);
            ASSERT_FALSE(xml.empty()) << pszIndex;
            // Each item's <Time> (the marquee's) or <time> (the news index's).
            for (size_t at = 0; (at = xml.find("ime>", at)) != std::string::npos; at += 4) {
                if (at < 2 || xml[at - 2] != '<') continue;
                const int nItemTime = std::atoi(xml.c_str() + at + 4);
                EXPECT_LE(nItemTime, nTime) << pszIndex;
                ++nItems;
            }
        }
        if (nTime == 93000) {
            EXPECT_GT(nItems, 0u);
        }
        // The quote server's headlines of the day (11117), all categories.
        std::vector<BYTE> body;
        AppendNetLong(body, 20240103);
        AppendNetLong(body, 20240103);
        AppendNetWord(body, 0);
        body.insert(body.end(), 10, ' ');
        AppendNetWord(body, 20);  // the newest twenty; the total is told whatever the count
        Reply titles;
        ASSERT_TRUE(market.Ask(11117, body, titles));
        ASSERT_GE(titles.body.size(), 19u);
        wireCounts[nTime] = static_cast<size_t>(titles.body[13] << 8 | titles.body[14]);
    }
    EXPECT_LT(wireCounts[91700], wireCounts[93000]) << "the later headlines appear at their time";
}

TEST(SimMarketDays, TheDayFileTakesTheTradingDateOnceTheMarketHasClosed)
{
    EnsureQtApp();
    // Wednesday 2024-01-03; the day before traded.
    const int nDate = 20240103;
    std::string session;
    for (const int nTime : {93500, 145900, 150000, 150001, 160000, 235959}) {
        SCOPED_TRACE(nTime);
        MarketAt market;
        ASSERT_TRUE(market.Start(nDate, nTime));
        const bool bClosed = nTime > 150000;
        const std::string file = market.DayFile(600000);
        ASSERT_GE(file.size(), 56u * 2);
        ASSERT_EQ(file.size() % 56, 0u);
        const size_t at = file.size() - 56;
        EXPECT_EQ(LeInt(file, at), bClosed ? nDate : 20240102);
        if (!bClosed) {
            if (session.empty()) session = file;
            EXPECT_EQ(file, session) << "the finished days only, whatever the time";
            continue;
        }
        // The closed day is the day as the quotes tell it, behind the very
        // days a fetch in the session got: a resume takes the closed day.
        ASSERT_EQ(file.size(), session.size() + 56);
        EXPECT_EQ(file.compare(0, session.size(), session), 0);
        Served d;
        ASSERT_TRUE(market.Serve(600000, d));
        EXPECT_EQ(LeInt(file, at + 16), d.nLast) << "close";
        EXPECT_EQ(LeInt(file, at + 8), d.nHigh) << "high";
        EXPECT_EQ(LeInt(file, at + 12), d.nLow) << "low";
        EXPECT_EQ(LeInt(file, at + 28), d.nPreClose) << "previous close";
    }
}

TEST(SimMarketDays, NoTradeOutsideTheSessionsAndTheQueueStandsOnTheBook)
{
    EnsureQtApp();
    for (const int nTime : {92500, 93000, 100000, 112959, 113000, 120000, 130030, 145930, 150000, 153000}) {
        SCOPED_TRACE(nTime);
        MarketAt market;
        ASSERT_TRUE(market.Start(20240103, nTime));
        for (int nCode : {600000, 600001, 1000001}) {
            SCOPED_TRACE(nCode);
            Served s;
            ASSERT_TRUE(market.Serve(nCode, s));
            int nPrevious = 0;
            for (const SimTick& t : s.ticks) {
                EXPECT_TRUE(IsTradingTime(t.nTime)) << t.nTime;
                EXPECT_LE(t.nTime, nTime);
                EXPECT_GE(t.nTime, nPrevious);
                nPrevious = t.nTime;
            }
            if (nTime < 93000) {
                EXPECT_TRUE(s.ticks.empty());
                EXPECT_FALSE(s.bQueue) << "no book before the open";
                EXPECT_EQ(s.nBid1, 0);
                continue;
            }
            ASSERT_FALSE(s.ticks.empty());
            EXPECT_EQ(s.ticks.back().nPrice, s.nLast) << "the last price is the last trade's";
            ASSERT_TRUE(s.bQueue);
            EXPECT_EQ(s.nQueueTime, s.ticks.back().nTime) << "the queue stands on the last trade";
            EXPECT_EQ(s.nQueueBid, s.nBid1);
            EXPECT_EQ(s.nQueueAsk, s.nAsk1);
        }
    }
}

// The exchanges' calendar: weekends and the fixed-date holidays do not
// trade. A date given on one opens the next trading day, and no past day of
// a day file falls on one.
TEST(SimMarketDays, WeekendsAndHolidaysDoNotTrade)
{
    EnsureQtApp();
    const struct
    {
        int nAsked, nTrades;
    } kCases[] = {
        {20240101, 20240102},  // New Year's Day
        {20240106, 20240108},  // a Saturday
        {20240501, 20240506},  // Labour Day, then the weekend
        {20241001, 20241008},  // National Day
        {20241231, 20241231},  // an ordinary Tuesday
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nAsked);
        MarketAt market;
        ASSERT_TRUE(market.Start(c.nAsked, 100000));
        EXPECT_EQ(market.ClockDate(), c.nTrades);
    }
    MarketAt market;
    ASSERT_TRUE(market.Start(20241008, 100000));
    const std::string file = market.DayFile(600000);
    ASSERT_GE(file.size(), 56u * 200);
    std::vector<int> dates;
    for (size_t at = 0; at + 56 <= file.size(); at += 56) dates.push_back(LeInt(file, at));
    for (int nDate : dates) {
        SCOPED_TRACE(nDate);
        const int nWeekday = static_cast<int>((DayNumberOfDate(nDate) + 4) % 7);  // 0 Sunday
        EXPECT_TRUE(nWeekday != 0 && nWeekday != 6);
        const int md = nDate % 10000;
        EXPECT_FALSE(md == 101 || (md >= 501 && md <= 503) || (md >= 1001 && md <= 1007));
    }
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    EXPECT_EQ(dates.back(), 20240930) << "the trading day before National Day";
    EXPECT_NE(std::find(dates.begin(), dates.end(), 20240506), dates.end());
}

// The ten-level book of a minute is a day's own: the same minute of another
// date stands on other volumes.
TEST(SimMarketDays, TheBookOfAMinuteIsADaysOwn)
{
    EnsureQtApp();
    std::map<int, std::vector<int>> books;
    for (int nDate : {20240103, 20240104}) {
        MarketAt market;
        ASSERT_TRUE(market.Start(nDate, 100000));
        Served s;
        ASSERT_TRUE(market.Serve(600001, s));
        ASSERT_EQ(s.book.size(), 6u);
        books[nDate] = s.book;
    }
    EXPECT_NE(books[20240103], books[20240104]);
}

// Before its first trade a stock has no five-minute move and no volume
// ratio; once it trades, the ranking lists carry the ratio the quote line
// has, and after the close it stays the day's.
TEST(SimMarketDays, AStockWithoutATradeHasNoMoveAndNoRatio)
{
    EnsureQtApp();
    constexpr DWORD kShanghaiA = 0x2;
    constexpr int kSpeedUp = 1, kSpeedDown = 4, kRatio = 7;  // the rank tables of fields 31 and 23
    for (const int nTime : {92500, 100000, 151000}) {
        SCOPED_TRACE(nTime);
        MarketAt market;
        ASSERT_TRUE(market.Start(20240103, nTime));
        std::map<int, std::vector<MarketAt::RankRow>> lists;
        ASSERT_TRUE(market.RankLists(kShanghaiA, lists));
        ASSERT_FALSE(lists[kRatio].empty());
        if (nTime < 93000) {
            for (int t : {kSpeedUp, kSpeedDown, kRatio})
                for (const auto& row : lists[t]) {
                    EXPECT_EQ(row.nLast, 0) << row.nFullCode;
                    EXPECT_EQ(row.nValue, 0) << "table " << t << ", " << row.nFullCode;
                }
            std::vector<int> v;
            ASSERT_TRUE(market.Fields(600001, {23, 31, 5}, v));
            EXPECT_EQ(v[1], 0) << "量比";
            EXPECT_EQ(v[2], 0) << "5分钟涨幅";
            continue;
        }
        EXPECT_GT(lists[kRatio].front().nValue, 0);
        // The last five minutes move; after the close nothing does.
        if (nTime < 150000) {
            EXPECT_GT(lists[kSpeedUp].front().nValue, lists[kSpeedDown].front().nValue);
        } else {
            EXPECT_EQ(lists[kSpeedUp].front().nValue, 0);
        }
        for (const auto& row : lists[kRatio]) {
            std::vector<int> v;
            ASSERT_TRUE(market.Fields(row.nFullCode, {23, 20}, v));
            EXPECT_EQ(row.nValue, v[1]) << row.nFullCode << ": the quote line's 量比";
        }
        // The ratio's base is the day file's last five days.
        const int nCode = lists[kRatio].front().nFullCode;
        std::vector<int> v;
        ASSERT_TRUE(market.Fields(nCode, {20}, v));
        const std::string file = market.DayFile(nCode);
        size_t nEnd = file.size();
        if (nEnd >= 56 && LeInt(file, nEnd - 56) == 20240103) nEnd -= 56;  // today's bar so far
        ASSERT_GE(nEnd, 5 * 56u);
        long long nHands = 0;
        for (size_t at = nEnd - 5 * 56; at < nEnd; at += 56) nHands += LeInt(file, at + 24);
        EXPECT_NEAR(v[1], static_cast<double>(nHands) / 5, 1.0) << nCode;
    }
}

// The time (HHMMSS) an intraday record pushed in the body was taken at; -1
// for another message.
int RecordTimeOf(const Reply& r)
{
    StockPush push;
    if (r.header.wType != MSG_STOCK_PUSH || !DecodeStockPush(r.body, push) || !push.pRecord) return -1;
    return push.pRecord[4] | push.pRecord[5] << 8 | push.pRecord[6] << 16 | push.pRecord[7] << 24;
}

// A client that stops reading while the pushes go on finds, when it reads
// again, what its socket held, the records that closed the minutes it
// missed and the newest: not a backlog of every push meanwhile (which the
// simulator would hold and the client wade through, behind the clock), and
// still a record a minute, the minute's last, for its replay.
TEST(SimPushes, AClientThatStopsReadingGetsTheMinutesItMissedNotABacklog)
{
    EnsureQtApp();
    testsupport::TempDir dir;
    Simulator sim;
    ASSERT_TRUE(sim.Start(dir.path(), {"--time", "100000", "--speed", "60", "--push-ms", "10", "--push-codes", "600000"}));
    WireClient client, clock;
    ASSERT_TRUE(client.Connect(sim.QuotePort(), 4096) && client.LogIn());
    ASSERT_TRUE(clock.Connect(sim.QuotePort()) && clock.LogIn());
    Reply r;
    do {
        ASSERT_TRUE(client.Next(r));
    } while (RecordTimeOf(r) < 0);
    const int nStopped = RecordTimeOf(r);
    std::map<int, int> lastOfMinute{{nStopped / 100, nStopped}};

    // Three market minutes without reading: some 300 rounds of pushes.
    const auto seconds = [](int nTime) { return nTime / 10000 * 3600 + nTime / 100 % 100 * 60 + nTime % 100; };
    ServerTimeReply t;
    do {
        Reply now;
        ASSERT_TRUE(clock.Ask(7, MSG_SERVER_TIME, {}, now) && DecodeServerTimeReply(now.body, t));
    } while (seconds(t.nServerTime) < seconds(nStopped) + 180);
    const int nStalledMinutes = (seconds(t.nServerTime) - seconds(nStopped)) / 60 + 1;
    int nPushes = 0;
    for (int nTaken = -1; nTaken < static_cast<int>(t.nServerTime);) {
        ASSERT_TRUE(client.Next(r));
        nTaken = RecordTimeOf(r);
        if (nTaken < 0) continue;
        ++nPushes;
        lastOfMinute[nTaken / 100] = nTaken;
    }
    // Some 30 pushes fill the simulator's send buffer; then one a minute.
    EXPECT_LE(nPushes, 40 + nStalledMinutes);
    ASSERT_GE(lastOfMinute.size(), 3u);
    int nMinute = lastOfMinute.begin()->first;
    for (const auto& [nKey, nLast] : lastOfMinute) {
        EXPECT_EQ(nKey, nMinute) << "a record every minute";
        nMinute = nKey % 100 == 59 ? nKey + 41 : nKey + 1;
        if (nKey != lastOfMinute.begin()->first && nKey != lastOfMinute.rbegin()->first) {
            EXPECT_EQ(nLast % 100, 59) << nKey << ": the minute's last record holds all its trades";
        }
    }
}

// What a chart holds of its bars from the messages of its standing request
// (11107 stock bars, 11104 index bars): every entry at its index, the whole
// series' total, and the number of pushes (incremental messages).
struct HeldBars
{
    size_t nEntry = 48;
    int nTotal = 0, nPushes = 0;
    std::map<int, std::vector<BYTE>> entries;
    std::vector<BYTE> lastPush;
    int nSamePushes = 0;        // pushes the same as the one before
    int nOpensChanged = 0;      // bars of a date whose open another push changed
    std::map<int, int> opens;   // date -> open, as first pushed

    bool Take(const Reply& r)
    {
        if (r.body.size() < 17) return false;
        const bool bPush = r.body[10] != 0;
        nTotal = static_cast<int>(r.body[11] << 8 | r.body[12]);
        const int nFirst = static_cast<int>(r.body[13] << 8 | r.body[14]);
        const size_t n = static_cast<size_t>(r.body[15] << 8 | r.body[16]);
        if (r.body.size() != 17 + nEntry * n) return false;
        for (size_t i = 0; i < n; ++i) {
            const auto at = r.body.begin() + static_cast<std::ptrdiff_t>(17 + nEntry * i);
            entries[nFirst + static_cast<int>(i)].assign(at, at + static_cast<std::ptrdiff_t>(nEntry));
            if (!bPush) continue;
            const int nDate = NetInt(r.body, 17 + nEntry * i), nOpen = NetInt(r.body, 21 + nEntry * i);
            const auto [it, bNew] = opens.emplace(nDate, nOpen);
            if (!bNew && it->second != nOpen) ++nOpensChanged;
        }
        if (bPush) {
            ++nPushes;
            if (r.body == lastPush) ++nSamePushes;
            lastPush = r.body;
        }
        return true;
    }
};

// A chart's standing bar request through the close: its newest bars are
// pushed as the trades change them and only then (never the same push
// twice, none once the market has closed), a bar's open stays what its
// first trade set, and what the chart holds from the answer and the pushes is
// what a new request is answered at the same moment, every bar at its index:
// the day, month, 5- and 60-minute bars of a busy share and an index's week.
TEST(SimPushes, AStandingChartHoldsTheBarsANewRequestGetsAndOnlyChangesArePushed)
{
    EnsureQtApp();
    testsupport::TempDir dir;
    HeldClock held(dir.path());
    ASSERT_TRUE(held.Held());
    // 14:58:30 held until the charts stand, then a minute a second through
    // the close; 600000's quote pushes tell the clock.
    std::vector<std::string> args{"--time", "145830", "--speed", "60", "--push-ms", "10", "--push-codes", "600000"};
    for (const std::string& a : held.Args()) args.push_back(a);
    Simulator sim;
    ASSERT_TRUE(sim.Start(dir.path(), args));
    WireClient client;
    ASSERT_TRUE(client.Connect(sim.QuotePort()) && client.LogIn());
    const struct
    {
        WORD wType;
        int nFullCode, nPeriod;
    } charts[] = {{11106, 600000, 1}, {11106, 600000, 3}, {11106, 600000, 6}, {11106, 600000, 9}, {11103, 1, 2}};
    const auto ask = [&](DWORD dwSerial, WORD wType, int nFullCode, int nPeriod) {
        std::vector<BYTE> body = CodeBody(static_cast<DWORD>(nFullCode));
        AppendNetWord(body, static_cast<WORD>(nPeriod));
        AppendNetWord(body, 30000);
        AppendNetWord(body, 0);
        return client.Send(dwSerial, wType, body);
    };
    std::map<DWORD, HeldBars> held_bars;
    const auto take = [&](const Reply& r) {
        const auto it = held_bars.find(r.header.dwSerial);
        if (it == held_bars.end() || (r.header.wType != 11107 && r.header.wType != 11104)) return true;
        return it->second.Take(r);
    };
    DWORD dwSerial = 200;
    for (const auto& c : charts) {
        held_bars[++dwSerial].nEntry = c.wType == 11103 ? 32 : 48;
        ASSERT_TRUE(ask(dwSerial, c.wType, c.nFullCode, c.nPeriod));
    }
    // Every chart's answer whole before the clock goes.
    Reply r;
    const auto whole = [](const std::map<DWORD, HeldBars>& charts) {
        for (const auto& [serial, bars] : charts)
            if (bars.nTotal == 0 || static_cast<int>(bars.entries.size()) < bars.nTotal) return false;
        return true;
    };
    while (!whole(held_bars)) {
        ASSERT_TRUE(client.Next(r));
        ASSERT_TRUE(take(r));
    }
    held.Release();
    // Past the close, the pushes read as they come.
    const auto readUntil = [&](int nTime) {
        for (;;) {
            if (!client.Next(r) || !take(r)) return false;
            StockPush push;
            if (r.header.wType == MSG_STOCK_PUSH && DecodeStockPush(r.body, push) &&
                static_cast<int>(push.nServerTime) >= nTime)
                return true;
        }
    };
    ASSERT_TRUE(readUntil(150030));
    std::map<DWORD, int> pushesAtTheClose;
    for (const auto& [serial, bars] : held_bars) pushesAtTheClose[serial] = bars.nPushes;
    // A new request of each chart now: its answer is what the chart holds.
    std::map<DWORD, HeldBars> fresh;
    DWORD dwFresh = 300;
    for (const auto& c : charts) {
        fresh[++dwFresh].nEntry = c.wType == 11103 ? 32 : 48;
        ASSERT_TRUE(ask(dwFresh, c.wType, c.nFullCode, c.nPeriod));
    }
    while (!whole(fresh)) {
        ASSERT_TRUE(client.Next(r));
        ASSERT_TRUE(take(r));
        const auto it = fresh.find(r.header.dwSerial);
        if (it != fresh.end()) {
            ASSERT_TRUE(it->second.Take(r));
        }
    }
    // Half a market minute more: nothing changed, so nothing was pushed.
    ASSERT_TRUE(readUntil(150100));
    for (size_t k = 0; k < std::size(charts); ++k) {
        const DWORD dwHeld = 201 + static_cast<DWORD>(k);
        const HeldBars& bars = held_bars[dwHeld];
        const HeldBars& now = fresh[301 + static_cast<DWORD>(k)];
        SCOPED_TRACE(testing::Message() << charts[k].nFullCode << " period " << charts[k].nPeriod);
        EXPECT_GT(pushesAtTheClose[dwHeld], 0) << "the newest bar moved with the trades";
        EXPECT_EQ(bars.nPushes, pushesAtTheClose[dwHeld]) << "no push after the close";
        EXPECT_EQ(bars.nSamePushes, 0) << "an unchanged bar is not pushed again";
        EXPECT_EQ(bars.nOpensChanged, 0) << "a bar's open stays";
        EXPECT_EQ(bars.nTotal, now.nTotal);
        EXPECT_TRUE(bars.entries == now.entries) << "the chart holds the bars a new request gets";
    }
}

// The market clock of a simulator started again where it ran: without a time
// it goes on from where the market is; a time or another date starts anew.
TEST(SimMarketDays, AStartAgainWithoutATimeGoesOnFromWhereTheMarketIs)
{
    EnsureQtApp();
    testsupport::TempDir dir;
    Simulator sim;
    const auto clockOf = [&]() {
        WireClient client;
        Reply r;
        ServerTimeReply t;
        if (!client.Connect(sim.QuotePort()) || !client.LogIn() || !client.Ask(7, 11099, {}, r) ||
            !DecodeServerTimeReply(r.body, t))
            return std::make_pair(0, 0);
        return std::make_pair(static_cast<int>(t.nServerDate), static_cast<int>(t.nServerTime));
    };
    ASSERT_TRUE(sim.Start(dir.path(), {"--time", "104500", "--speed", "50"}));
    const auto first = clockOf();
    EXPECT_EQ(first.first, 20240102);
    EXPECT_GE(first.second, 104500);
    ASSERT_TRUE(sim.Restart(dir.path(), {"--speed", "50"}));
    const auto again = clockOf();
    EXPECT_GE(again.second, first.second) << "the market went on";
    EXPECT_LT(again.second, 120000);
    ASSERT_TRUE(sim.Restart(dir.path(), {"--time", "093000"}));
    EXPECT_LT(clockOf().second, 93100) << "a time given starts the clock there";
    ASSERT_TRUE(sim.Restart(dir.path(), {"--date", "20240103"}));
    const auto other = clockOf();
    EXPECT_EQ(other.first, 20240103);
    EXPECT_LT(other.second, 93100) << "another date opens at the open";
}

}  // namespace
