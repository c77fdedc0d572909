// The K-line chart's data without drawing: the reply decoders bounded by the
// body, the periods, the local merge, the ex-rights adjustment against prices
// computed by hand, and the regression line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "ChartTestSupport.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "controls/ColorTable.h"
#include "data/BarFile.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/QuoteSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

using namespace charttest;

namespace {

std::vector<BYTE> StockBarReply(int nCode, short nPeriod, short nTotal, short nFirst, short nCount, int nEntries)
{
    std::vector<BYTE> out;
    PutLong(out, nCode);
    PutShort(out, nPeriod);
    PutLong(out, 10500);
    out.push_back(0);
    PutShort(out, nTotal);
    PutShort(out, nFirst);
    PutShort(out, nCount);
    for (int i = 0; i < nEntries; ++i) {
        PutLong(out, 20240102 + i);
        for (int v : {10000, 10500, 9900, 10200}) PutLong(out, v + i);
        PutLong(out, 123456);
        PutLong(out, 7890);
        const float f[4] = {1.5f, 2.5f, 3.5f, 4.5f};
        const BYTE* p = reinterpret_cast<const BYTE*>(f);
        out.insert(out.end(), p, p + 16);
        PutLong(out, 10100);
    }
    return out;
}

TEST(BarReplies, StockBarsAreBoundedByTheBodyAndKeepTheirFields)
{
    BarReplyHeader head;
    std::vector<BarRecord> bars;
    std::vector<int32_t> last;
    // 50 bars announced, 3 in the body.
    std::vector<BYTE> body = StockBarReply(1600000, 1, 200, 150, 50, 3);
    ASSERT_TRUE(DecodeStockBarReply(body.data(), static_cast<int>(body.size()), head, bars, last));
    EXPECT_EQ(head.nFullCode, 1600000);
    EXPECT_EQ(head.nTotal, 200);
    EXPECT_EQ(head.nFirst, 150);
    EXPECT_EQ(head.nCount, 3);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[1].m_nDate, 20240103);
    EXPECT_FLOAT_EQ(bars[1].m_fOpen, 10.001f);
    EXPECT_FLOAT_EQ(bars[1].m_fClose, 10.201f);
    EXPECT_FLOAT_EQ(bars[0].m_fVolume, 7890.0f);
    // DDXV, DDX, DDYV, DDY on the wire become DDXV, DDYV, DDX, DDY.
    EXPECT_FLOAT_EQ(bars[0].m_fReserved[0], 1.5f);
    EXPECT_FLOAT_EQ(bars[0].m_fReserved[2], 2.5f);
    EXPECT_FLOAT_EQ(bars[0].m_fReserved[1], 3.5f);
    EXPECT_FLOAT_EQ(bars[0].m_fReserved[3], 4.5f);
    EXPECT_EQ(last[2], 10100);
    // A body cut inside the header is refused; cut inside an entry keeps the whole ones.
    EXPECT_FALSE(DecodeStockBarReply(body.data(), 16, head, bars, last));
    ASSERT_TRUE(DecodeStockBarReply(body.data(), 17 + 48 + 20, head, bars, last));
    EXPECT_EQ(bars.size(), 1u);
    // A negative count reads nothing.
    body = StockBarReply(1600000, 1, 200, 150, -5, 3);
    ASSERT_TRUE(DecodeStockBarReply(body.data(), static_cast<int>(body.size()), head, bars, last));
    EXPECT_TRUE(bars.empty());
}

// The titles' own lengths unless another is given.
constexpr short kTitleOwnLength = -32768;

std::vector<BYTE> HeadlineBody(const char* pszCode, short nFirst, const std::vector<std::string>& titles,
                                 short nTitleLength = kTitleOwnLength)
{
    std::vector<BYTE> out;
    PutShort(out, 3);
    char code[10];
    std::memset(code, ' ', 10);
    std::memcpy(code, pszCode, std::strlen(pszCode));
    out.insert(out.end(), code, code + 10);
    out.push_back(0);
    PutShort(out, static_cast<int16_t>(titles.size()));
    PutShort(out, nFirst);
    PutShort(out, static_cast<int16_t>(titles.size()));
    for (size_t i = 0; i < titles.size(); ++i) {
        PutLong(out, static_cast<int32_t>(100 + i));
        PutLong(out, 20240105);
        PutShort(out, nTitleLength != kTitleOwnLength ? nTitleLength : static_cast<int16_t>(titles[i].size()));
        out.insert(out.end(), titles[i].begin(), titles[i].end());
        out.insert(out.end(), code, code + 10);
    }
    return out;
}

TEST(BarReplies, HeadlineTitlesAreCutOnACharacterBoundaryAndLengthsChecked)
{
    // 300 bytes: one ASCII byte, then double-byte characters; 255 would split one.
    std::string title = "A";
    while (title.size() < 300) title += "股";
    ChartHeadlineReply reply;
    std::vector<BYTE> body = HeadlineBody("1600000", 0, {title, "短"});
    ASSERT_TRUE(DecodeChartHeadlineReply(body.data(), static_cast<int>(body.size()), reply));
    EXPECT_EQ(reply.strCode, CString("1600000"));
    ASSERT_EQ(reply.items.size(), 2u);
    const size_t n = std::strlen(reply.items[0].szTitle);
    EXPECT_LE(n, 255u);
    EXPECT_EQ(n % 2, 1u) << "one byte and whole characters";
    EXPECT_EQ(std::string(reply.items[0].szTitle), title.substr(0, n));
    EXPECT_STREQ(reply.items[1].szTitle, "短");
    EXPECT_EQ(reply.items[1].nNewsId, 101);
    // A title length beyond the body stops the decoding there.
    body = HeadlineBody("1600000", 0, {"abc"}, 5000);
    ASSERT_TRUE(DecodeChartHeadlineReply(body.data(), static_cast<int>(body.size()), reply));
    EXPECT_TRUE(reply.items.empty());
    body = HeadlineBody("1600000", 0, {"abc"}, -3);
    ASSERT_TRUE(DecodeChartHeadlineReply(body.data(), static_cast<int>(body.size()), reply));
    EXPECT_TRUE(reply.items.empty());
}

TEST(BarPeriods, NamesAndSamePeriodTable)
{
    EXPECT_EQ(GetPeriodName(1), CString("日线"));
    EXPECT_EQ(GetPeriodName(9), CString("60分钟"));
    EXPECT_EQ(GetPeriodName(0), CString("Error"));
    struct Row
    {
        short nPeriod;
        int a, b;
        BOOL same;
    } rows[] = {
        {1, 20240102, 20240102, TRUE},  {1, 20240102, 20240103, FALSE},
        // Tuesday 2 January and Friday 5 January 2024 share a week; Monday 8th does not.
        {2, 20240102, 20240105, TRUE},  {2, 20240105, 20240108, FALSE}, {2, 20240105, 20240102, FALSE},
        {3, 20240102, 20240131, TRUE},  {3, 20240131, 20240201, FALSE}, {4, 20240102, 20240329, TRUE},
        {4, 20240329, 20240401, FALSE}, {5, 20240102, 20241231, TRUE},  {5, 20231229, 20240102, FALSE},
        // 5 minutes: the bar ending 09:35 holds 09:31 .. 09:35.
        {6, 1020935, 1020931, TRUE},    {6, 1020935, 1020936, FALSE},   {7, 1020945, 1020931, TRUE},
        {8, 1021000, 1020959, TRUE},    {9, 1021030, 1020931, TRUE},    {9, 1021030, 1021031, FALSE},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsSamePeriodOf(r.nPeriod, r.a, r.b), r.same) << r.nPeriod << " " << r.a << " " << r.b;
}

BarFileRecord FileRecord(int nDate, int o, int h, int l, int c, int vol)
{
    BarFileRecord r;
    std::memset(&r, 0, sizeof(r));
    r.m_nDate = nDate;
    r.m_nOpen = o;
    r.m_nHigh = h;
    r.m_nLow = l;
    r.m_nClose = c;
    r.m_nVolume = vol;
    r.m_nAmount = vol * 10;
    r.m_nPreClose = o;
    return r;
}

TEST(BarPeriods, LocalMergeJoinsRecordsOfOnePeriod)
{
    // Two records of one week: one bar with the later date, the first open,
    // the highest high, the lowest low, the last close and the summed volume.
    const BarFileRecord week[3] = {FileRecord(20240102, 10000, 10500, 9800, 10200, 100),
                                   FileRecord(20240104, 10200, 10900, 9500, 10700, 50),
                                   FileRecord(20240108, 10700, 10800, 10600, 10650, 70)};
    BarRecord bars[4];
    ASSERT_EQ(MergeFileRecords(PERIOD_WEEK, week, 3, bars, 4, TRUE), 2);
    EXPECT_EQ(bars[0].m_nDate, 20240104);
    EXPECT_FLOAT_EQ(bars[0].m_fOpen, 10.0f);
    EXPECT_FLOAT_EQ(bars[0].m_fHigh, 10.9f);
    EXPECT_FLOAT_EQ(bars[0].m_fLow, 9.5f);
    EXPECT_FLOAT_EQ(bars[0].m_fClose, 10.7f);
    EXPECT_FLOAT_EQ(bars[0].m_fVolume, 150.0f);
    EXPECT_FLOAT_EQ(bars[0].m_fAmount, 1500.0f);
    EXPECT_EQ(bars[1].m_nDate, 20240108);
    // Five minutes: a 09:31 record starts the bar that ends 09:35.
    const BarFileRecord minutes[3] = {FileRecord(1020931, 10000, 10100, 9900, 10050, 10),
                                      FileRecord(1020933, 10050, 10200, 10000, 10150, 20),
                                      FileRecord(1020936, 10150, 10150, 10100, 10120, 30)};
    ASSERT_EQ(MergeFileRecords(PERIOD_MIN5, minutes, 3, bars, 4, TRUE), 2);
    EXPECT_EQ(bars[0].m_nDate, 1020935);
    EXPECT_FLOAT_EQ(bars[0].m_fVolume, 30.0f);
    EXPECT_FLOAT_EQ(bars[0].m_fClose, 10.15f);
    EXPECT_EQ(bars[1].m_nDate, 1020940);
    // The capacity bounds the bars built.
    ASSERT_EQ(MergeFileRecords(PERIOD_DAY, week, 3, bars, 2, TRUE), 2);
}

BarRecord Bar(int nDate, float fClose, float fAmount)
{
    BarRecord b;
    std::memset(&b, 0, sizeof(b));
    b.m_nDate = nDate;
    b.m_fOpen = b.m_fHigh = b.m_fLow = b.m_fClose = fClose;
    b.m_fAmount = fAmount;
    b.m_fVolume = 1;
    return b;
}

TEST(BarAdjustment, ForwardAndBackwardAgainstHandComputedPrices)
{
    // A one-for-one bonus and a 1 yuan dividend (both 1000 thousandths per
    // share) on 20240104.
    CExRightArray ex;
    ExRightRecord rec{};
    rec.m_nCode = 600000;
    rec.m_nDate = 20240104;
    rec.m_nBonusShares = 1000;
    rec.m_nDividend = 1000;
    ex.InsertSorted(rec);
    const BarRecord raw[3] = {Bar(20240102, 20.0f, 2000), Bar(20240103, 22.0f, 2200), Bar(20240104, 10.0f, 1000)};
    // 前复权 (mode 1): bars before the event are carried onto today's basis,
    // p -> (p - 1) / 2.
    BarRecord adj[3];
    std::memcpy(adj, raw, sizeof(raw));
    AdjustBars(raw, adj, 0, 3, 1, ex, 600000);
    EXPECT_FLOAT_EQ(adj[2].m_fClose, 10.0f);
    EXPECT_FLOAT_EQ(adj[1].m_fClose, 10.5f);
    EXPECT_FLOAT_EQ(adj[0].m_fClose, 9.5f);
    // The volume follows the amount at the adjusted price.
    EXPECT_FLOAT_EQ(adj[0].m_fVolume, 2000 * 10 / 9.5f);
    // 后复权 (mode 2): bars from the event on are carried back, p -> 2 p + 1.
    std::memcpy(adj, raw, sizeof(raw));
    AdjustBars(raw, adj, 0, 3, 2, ex, 600000);
    EXPECT_FLOAT_EQ(adj[0].m_fClose, 20.0f);
    EXPECT_FLOAT_EQ(adj[1].m_fClose, 22.0f);
    EXPECT_FLOAT_EQ(adj[2].m_fClose, 10.0f * 2 + 1);
    // Without events 前复权 keeps prices and recomputes volumes from amounts.
    CExRightArray none;
    std::memcpy(adj, raw, sizeof(raw));
    AdjustBars(raw, adj, 0, 3, 1, none, 600000);
    EXPECT_FLOAT_EQ(adj[1].m_fClose, 22.0f);
    EXPECT_FLOAT_EQ(adj[1].m_fVolume, 2200 * 10 / 22.0f);
    // An event whose date is no bar date has no effect; mode 0 changes nothing.
    std::memcpy(adj, raw, sizeof(raw));
    AdjustBars(raw, adj, 0, 3, 0, ex, 600000);
    EXPECT_FLOAT_EQ(adj[0].m_fClose, 20.0f);
    EXPECT_FLOAT_EQ(adj[0].m_fVolume, 1.0f);
    // With the range starting after the first bar, that bar keeps its price.
    std::memcpy(adj, raw, sizeof(raw));
    AdjustBars(raw, adj, 1, 3, 2, ex, 600000);
    EXPECT_FLOAT_EQ(adj[0].m_fClose, 20.0f);
    EXPECT_FLOAT_EQ(adj[1].m_fClose, 22.0f);
}

TEST(Regression, FitsTheLeastSquaresLine)
{
    float a = 0, b = 0;
    const float one[1] = {5};
    FitRegressionLine(one, 1, &a, &b);
    EXPECT_FLOAT_EQ(a, 5);
    EXPECT_FLOAT_EQ(b, 5);
    const float two[2] = {3, 7};
    FitRegressionLine(two, 2, &a, &b);
    EXPECT_FLOAT_EQ(a, 3);
    EXPECT_FLOAT_EQ(b, 7);
    const float line[3] = {2, 4, 6};
    FitRegressionLine(line, 3, &a, &b);
    EXPECT_NEAR(a, 2, 1e-5);
    EXPECT_NEAR(b, 6, 1e-5);
    const float noisy[4] = {1, 3, 2, 4};
    FitRegressionLine(noisy, 4, &a, &b);
    EXPECT_NEAR(a, 1.3f, 1e-5);  // b = 0.8, intercept 0.5
    EXPECT_NEAR(b, 3.7f, 1e-5);
    a = b = -1;
    FitRegressionLine(nullptr, 3, &a, &b);
    FitRegressionLine(noisy, 0, &a, &b);
    EXPECT_EQ(a, -1);
}

using BarDataChartTest = ChartTest;

// A series shorter than the window, after a day chart that filled it: the
// empty slots the day chart kept at its right end do not push the short
// series (the yearly bars) off the chart, whether its bars come from the
// server or from the local file.
TEST_F(BarDataChartTest, AShortSeriesAfterAFullWindowIsDrawnWhole)
{
    for (const bool bReply : {true, false}) {
        SCOPED_TRACE(bReply ? "bars of a reply" : "bars of the local file");
        auto chart = MakeChart(150);
        ASSERT_EQ(chart->m_nRightBlank, 10) << "a full window keeps ten empty slots";
        CGoods* pStock = GetDataTables().FindStock(600000);
        ASSERT_NE(pStock, nullptr);
        if (!bReply) {
            std::vector<BarRecord> years = MakeBars({12.0f, 14.5f, 13.0f, 16.0f, 15.5f, 17.0f});
            for (size_t i = 0; i < years.size(); ++i) years[i].m_nDate = (2019 + static_cast<int>(i)) * 10000 + 1231;
            WriteBarFile(pStock, PERIOD_YEAR, years);
        }
        chart->SetPeriod(PERIOD_YEAR);
        if (bReply) {
            CSockData* pData = host->m_pSocket->GetSockData(chart->m_dwDataID);
            ASSERT_NE(pData, nullptr);
            const std::vector<BYTE> body = StockBarReply(600000, PERIOD_YEAR, 6, 0, 6, 6);
            pData->OnReply(body.data(), static_cast<short>(body.size()));
            chart->Data(FALSE);
        }
        ASSERT_EQ(chart->m_nDataEnd, 6);
        EXPECT_EQ(chart->m_nRightBlank, 0);
        // Every bar is in view, and the price pane's scale is theirs.
        const CTechPic* P = chart->m_charts[0];
        EXPECT_EQ(P->FirstDrawn(), 0);
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 6; ++i) {
            lo = std::min(lo, chart->m_pAdjBars[i].m_fLow);
            hi = std::max(hi, chart->m_pAdjBars[i].m_fHigh);
        }
        EXPECT_LE(P->m_fMin, lo);
        EXPECT_GE(P->m_fMax, hi);
        EXPECT_GT(P->m_fMin, lo - (hi - lo));
        // Each bar is drawn: its column holds the rise or the fall colour.
        CDC* pDC = host->GetDC();
        chart->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        for (int i = 0; i < 6; ++i) {
            const BarRecord& b = chart->m_pAdjBars[i];
            const int x = chart->IndexToX(static_cast<short>(i));
            const int w = std::max(1, static_cast<int>(chart->GetBarWidth() / 2.75));
            bool bFound = false;
            for (int y = P->ValueToY(b.m_fHigh, TRUE); y <= P->ValueToY(b.m_fLow, TRUE) && !bFound; ++y)
                for (int dx = -w; dx <= w && !bFound; ++dx)
                    bFound = host->Pixel(x + dx, y) == g_colorTable[19] || host->Pixel(x + dx, y) == g_colorTable[20];
            EXPECT_TRUE(bFound) << "bar " << i;
        }
    }
}

}  // namespace

namespace {

// A server of 1201 day bars that answers the chart's 11106 as the real one
// does: the bars [total - skip - count, total - skip), oldest first, in
// messages of 170 bars (what an 8192-byte body holds).
constexpr int kServerBars = 1201;
constexpr int kPerMessage = 170;

int ServerDate(int i) { return 20100000 + i; }
int ServerClose(int i) { return 10000 + i % 50 * 100; }

std::vector<BYTE> ServerMessage(int nTotal, int nFirst, int nCount, BYTE bIncremental)
{
    return DayBarReply(nTotal, nFirst, nCount, bIncremental, 20100000, ServerClose);
}

// The messages answering the request body the chart queued last.
std::vector<std::vector<BYTE>> ServerAnswer(const CSockData& request, int nTotal)
{
    int16_t nCount = 0, nSkip = 0;
    GetNetField(&nCount, request.m_pBody + 6, 2);
    GetNetField(&nSkip, request.m_pBody + 8, 2);
    const int nEnd = std::max(0, nTotal - std::max<int>(nSkip, 0));
    const int nFirst = std::max(0, nEnd - std::max<int>(nCount, 1));
    std::vector<std::vector<BYTE>> out;
    for (int at = nFirst; at < nEnd; at += kPerMessage)
        out.push_back(ServerMessage(nTotal, at, std::min(kPerMessage, nEnd - at), 0));
    return out;
}

}  // namespace

// The bars of a reply in several messages, read late: a record keeps one
// reply, so on a busy machine a message is overwritten by the next before
// the chart reads it, a push can take the place of the last one, and an
// answer can come for a window the user has since widened. However they
// come, the chart ends with its whole window held and drawn: every held bar
// is one that came, with its date and prices, and the adjusted bars the
// drawing reads hold them too.
TEST_F(BarDataChartTest, BarsReadLateOrInPiecesEndWithTheWholeWindowDrawn)
{
    enum Reading { READ_ALL, READ_LAST, LOSE_MIDDLE, PUSH_OVER_LAST, STALE_THEN_LAST };
    struct Case
    {
        const char* pszName;
        Reading first;   // how the first answer is read
        Reading later;   // how every later answer is read
        short nVisible;  // bars on the screen
    };
    const Case cases[] = {
        {"every message read", READ_ALL, READ_ALL, 100},
        {"only the last message of each answer read", READ_LAST, READ_LAST, 100},
        {"the middle message lost, then only last messages", LOSE_MIDDLE, READ_LAST, 300},
        {"the middle message lost, then every message", LOSE_MIDDLE, READ_ALL, 300},
        {"a push overwrote the last message", PUSH_OVER_LAST, READ_LAST, 100},
        {"an answer for a narrower window, then only last messages", STALE_THEN_LAST, READ_LAST, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto chart = MakeChart(40);
        ASSERT_TRUE(chart);
        CSockData* pData = host->m_pSocket->GetSockData(chart->m_dwDataID);
        ASSERT_NE(pData, nullptr);
        std::vector<DWORD>& queue = host->m_pSocket->m_sendQueue;
        int nTotal = kServerBars;
        std::vector<std::vector<BYTE>> stale;
        if (c.first == STALE_THEN_LAST) stale = ServerAnswer(*pData, nTotal);
        // The window the user set before the bars came.
        chart->m_nVisible = c.nVisible;
        chart->m_nWanted = c.nVisible;
        chart->AddData();
        auto deliver = [&](const std::vector<BYTE>& body, bool bRead) {
            pData->OnReply(body.data(), static_cast<short>(body.size()));
            if (bRead) chart->Data(FALSE);
        };
        for (const auto& m : stale) deliver(m, true);
        for (int nRound = 0; nRound < 20 && std::count(queue.begin(), queue.end(), chart->m_dwDataID); ++nRound) {
            std::erase(queue, chart->m_dwDataID);
            const std::vector<std::vector<BYTE>> answer = ServerAnswer(*pData, nTotal);
            const Reading how = nRound == 0 && c.first != STALE_THEN_LAST ? c.first : c.later;
            for (size_t k = 0; k < answer.size(); ++k) {
                const bool bLast = k + 1 == answer.size();
                if (how == PUSH_OVER_LAST && bLast) {
                    // Today's bar begins: the push comes before the last
                    // message is read and takes its place.
                    pData->OnReply(answer[k].data(), static_cast<short>(answer[k].size()));
                    ++nTotal;
                    deliver(ServerMessage(nTotal, nTotal - 2, 2, 1), true);
                    continue;
                }
                const bool bRead = how == READ_ALL || how == PUSH_OVER_LAST || bLast ||
                                   (how == LOSE_MIDDLE && k != answer.size() / 2);
                deliver(answer[k], bRead);
            }
        }
        EXPECT_EQ(std::count(queue.begin(), queue.end(), chart->m_dwDataID), 0) << "the chart kept asking";
        ASSERT_EQ(chart->m_nBarCount, nTotal);
        EXPECT_EQ(chart->m_nDataEnd, nTotal);
        EXPECT_EQ(chart->m_nEndVisible, nTotal);
        EXPECT_EQ(chart->m_nEndVisible - chart->m_nFirstVisible, c.nVisible);
        EXPECT_LE(chart->m_nDataFirst, chart->m_nFirstVisible) << "the window starts before the held bars";
        int nWrong = 0;
        for (int i = chart->m_nDataFirst; i < chart->m_nDataEnd; ++i) {
            const BarRecord& raw = chart->m_pBars[i];
            const BarRecord& adj = chart->m_pAdjBars[i];
            if (raw.m_nDate != ServerDate(i) || adj.m_nDate != ServerDate(i) ||
                std::abs(adj.m_fClose - ServerClose(i) / 1000.0f) > 1e-3f)
                ++nWrong;
        }
        EXPECT_EQ(nWrong, 0) << "held bars that are not the server's";
        // The drawing reads the dates across the chart.
        const CRect& rc = chart->m_rcCharts;
        const int a = chart->XToData(rc.left + rc.Width() / 3), b = chart->XToData(rc.left + rc.Width() * 2 / 3);
        EXPECT_GT(a, 20100000);
        EXPECT_LT(a, b);
        // The price scale is the drawn bars', not one stretched to a zero.
        float lo = 1e9f, hi = -1e9f;
        for (int i = chart->m_nFirstVisible + chart->m_nRightBlank; i < chart->m_nEndVisible; ++i) {
            lo = std::min(lo, (ServerClose(i) - 130) / 1000.0f);
            hi = std::max(hi, (ServerClose(i) + 120) / 1000.0f);
        }
        const CTechPic* P = chart->m_charts[0];
        EXPECT_LE(P->m_fMin, lo + 1e-3f);
        EXPECT_GE(P->m_fMax, hi - 1e-3f);
        EXPECT_GT(P->m_fMin, lo - (hi - lo));
    }
}

// The index bars a chart reads beside the stock's come the same way: a
// message whose older ones were lost leaves a gap. The held index bars stay
// one run of bars that came, and the index's day file gets no bar that never
// came (a date of 0 over a day it holds).
TEST_F(BarDataChartTest, IndexBarsReadInPiecesWriteOnlyBarsThatCame)
{
    CGoods* pIndex = GetDataTables().FindStock(1);
    if (!pIndex) pIndex = AddStock(1, "上证指数", 3000.0f);
    ASSERT_NE(pIndex, nullptr);
    auto chart = MakeChart(40);
    ASSERT_TRUE(chart);
    chart->AddData();
    CSockData* pIndexData = host->m_pSocket->GetSockData(chart->m_dwIndexDataID);
    ASSERT_NE(pIndexData, nullptr);
    auto message = [](int nTotal, int nFirst, int nCount) {
        std::vector<BYTE> out;
        PutLong(out, 1);
        PutShort(out, 1);
        PutLong(out, 3000000);
        out.push_back(0);
        PutShort(out, static_cast<int16_t>(nTotal));
        PutShort(out, static_cast<int16_t>(nFirst));
        PutShort(out, static_cast<int16_t>(nCount));
        for (int i = nFirst; i < nFirst + nCount; ++i) {
            PutLong(out, ServerDate(i));
            for (int v : {3000000 + i, 3001000 + i, 2999000 + i, 3000500 + i, 500000 + i, 40000 + i, 0}) PutLong(out, v);
        }
        return out;
    };
    // Three messages of one answer; the middle one is overwritten unread.
    for (int nFirst : {600, 940}) {
        const std::vector<BYTE> m = message(kServerBars, nFirst, kPerMessage);
        pIndexData->OnReply(m.data(), static_cast<short>(m.size()));
        chart->Data(FALSE);
    }
    EXPECT_EQ(chart->m_nIndexFirst, 940) << "the held index bars are one run";
    EXPECT_EQ(chart->m_nIndexEnd, 940 + kPerMessage);
    for (int i = chart->m_nIndexFirst; i < chart->m_nIndexEnd; ++i)
        ASSERT_EQ(chart->m_pIndexBars[i].m_nDate, ServerDate(i)) << i;
    std::ifstream in(ToRealPath(pIndex->GetHisDayFilePath(PERIOD_DAY)), std::ios::binary);
    ASSERT_TRUE(in) << "the index's day file";
    BarFileRecord rec{};
    int nRecords = 0, nUndated = 0;
    while (in.read(reinterpret_cast<char*>(&rec), sizeof(rec))) {
        ++nRecords;
        if (rec.m_nDate == 0) ++nUndated;
    }
    EXPECT_GT(nRecords, 0);
    EXPECT_EQ(nUndated, 0) << "bars that never came written to the file";
}
