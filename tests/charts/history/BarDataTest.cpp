// The K-line chart's data without drawing: the reply decoders bounded by the
// body, the periods, the local merge, the ex-rights adjustment against prices
// computed by hand, and the regression line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DataWindows.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "formula/IndicatorDef.h"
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
#include "platform/Wnd.h"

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
    AdjustBars(raw, adj, 0, 3, 1, ex, 600000, PERIOD_DAY);
    EXPECT_FLOAT_EQ(adj[2].m_fClose, 10.0f);
    EXPECT_FLOAT_EQ(adj[1].m_fClose, 10.5f);
    EXPECT_FLOAT_EQ(adj[0].m_fClose, 9.5f);
    // The volume follows the amount at the adjusted price.
    EXPECT_FLOAT_EQ(adj[0].m_fVolume, 2000 * 10 / 9.5f);
    // 后复权 (mode 2): bars from the event on are carried back, p -> 2 p + 1.
    std::memcpy(adj, raw, sizeof(raw));
    AdjustBars(raw, adj, 0, 3, 2, ex, 600000, PERIOD_DAY);
    EXPECT_FLOAT_EQ(adj[0].m_fClose, 20.0f);
    EXPECT_FLOAT_EQ(adj[1].m_fClose, 22.0f);
    EXPECT_FLOAT_EQ(adj[2].m_fClose, 10.0f * 2 + 1);
    // Without events 前复权 keeps prices and recomputes volumes from amounts.
    CExRightArray none;
    std::memcpy(adj, raw, sizeof(raw));
    AdjustBars(raw, adj, 0, 3, 1, none, 600000, PERIOD_DAY);
    EXPECT_FLOAT_EQ(adj[1].m_fClose, 22.0f);
    EXPECT_FLOAT_EQ(adj[1].m_fVolume, 2200 * 10 / 22.0f);
    // An event whose date is no bar date has no effect; mode 0 changes nothing.
    std::memcpy(adj, raw, sizeof(raw));
    AdjustBars(raw, adj, 0, 3, 0, ex, 600000, PERIOD_DAY);
    EXPECT_FLOAT_EQ(adj[0].m_fClose, 20.0f);
    EXPECT_FLOAT_EQ(adj[0].m_fVolume, 1.0f);
    // With the range starting after the first bar, that bar keeps its price.
    std::memcpy(adj, raw, sizeof(raw));
    AdjustBars(raw, adj, 1, 3, 2, ex, 600000, PERIOD_DAY);
    EXPECT_FLOAT_EQ(adj[0].m_fClose, 20.0f);
    EXPECT_FLOAT_EQ(adj[1].m_fClose, 22.0f);
    // Bars held far back, the event's bar not held: 前复权 carries them
    // through the later events up to the newest day, as with every bar held.
    const struct
    {
        int nLaterTo;
        float fFirst, fSecond;
    } later[] = {{0, 20.0f, 22.0f}, {20240103, 20.0f, 22.0f}, {20240104, 9.5f, 10.5f}, {20241231, 9.5f, 10.5f}};
    for (const auto& l : later) {
        std::memcpy(adj, raw, sizeof(raw));
        AdjustBars(raw, adj, 0, 2, 1, ex, 600000, PERIOD_DAY, l.nLaterTo);
        EXPECT_FLOAT_EQ(adj[0].m_fClose, l.fFirst) << l.nLaterTo;
        EXPECT_FLOAT_EQ(adj[1].m_fClose, l.fSecond) << l.nLaterTo;
        // 后复权's basis is the range's first bar: nothing later changes it.
        std::memcpy(adj, raw, sizeof(raw));
        AdjustBars(raw, adj, 0, 2, 2, ex, 600000, PERIOD_DAY, l.nLaterTo);
        EXPECT_FLOAT_EQ(adj[1].m_fClose, 22.0f) << l.nLaterTo;
    }
}

// An event on a day without a bar (a weekend, days of a suspension, a day
// inside a week) takes effect at the first bar on or after its day, in every
// period, 前复权 and 后复权, on the whole range and on a range far back that
// ends before it, once. Events give p -> (p - 1) / 2 (a one-for-one bonus and
// 1 yuan a share) and p -> 0.5 p (a one-for-one bonus).
TEST(BarAdjustment, AnEventTakesEffectAtTheFirstBarOnOrAfterItsDay)
{
    struct Case
    {
        const char* pszName;
        short nPeriod;
        int nDates[4];
        std::vector<int> events;  // bonus and dividend on the first, bonus only on the others
        int nMode;
        int nEnd;      // the range [0, nEnd)
        int nLaterTo;  // the newest bar's day when the range ends before it
        float fCloses[4];
    };
    const float kRaw[4] = {22, 24, 11, 12};
    const Case cases[] = {
        {"day, a Saturday", PERIOD_DAY, {20231207, 20231208, 20231211, 20231212}, {20231209}, 1, 4, 0,
         {10.5f, 11.5f, 11, 12}},
        {"day, a Saturday, far back", PERIOD_DAY, {20231207, 20231208, 20231211, 20231212}, {20231209}, 1, 2,
         20231212, {10.5f, 11.5f, 11, 12}},
        {"day, a Saturday, far back, no bar after it yet", PERIOD_DAY, {20231207, 20231208, 20231211, 20231212},
         {20231213}, 1, 2, 20231212, {22, 24, 11, 12}},
        {"day, a Saturday, far back, a bar not held after the run", PERIOD_DAY, {20231207, 20231208, 0, 20231212},
         {20231209}, 1, 4, 20231212, {10.5f, 11.5f, 11, 12}},
        {"day, a Saturday, 后复权", PERIOD_DAY, {20231207, 20231208, 20231211, 20231212}, {20231209}, 2, 4, 0,
         {22, 24, 23, 25}},
        {"day, suspended from Wednesday to Friday", PERIOD_DAY, {20231204, 20231205, 20231211, 20231212},
         {20231207}, 1, 4, 0, {10.5f, 11.5f, 11, 12}},
        {"day, suspended, far back", PERIOD_DAY, {20231204, 20231205, 20231211, 20231212}, {20231207}, 1, 2,
         20231212, {10.5f, 11.5f, 11, 12}},
        {"day, on a bar's own day, far back up to it", PERIOD_DAY, {20231207, 20231208, 20231211, 20231212},
         {20231211}, 1, 2, 20231211, {10.5f, 11.5f, 11, 12}},
        {"day, two events at one bar", PERIOD_DAY, {20231207, 20231208, 20231211, 20231212}, {20231209, 20231211},
         1, 4, 0, {5.25f, 5.75f, 11, 12}},
        {"day, two events at one bar, 后复权", PERIOD_DAY, {20231207, 20231208, 20231211, 20231212},
         {20231209, 20231211}, 2, 4, 0, {22, 24, 45, 49}},
        {"week, a Saturday", PERIOD_WEEK, {20231201, 20231208, 20231215, 20231220}, {20231209}, 1, 4, 0,
         {10.5f, 11.5f, 11, 12}},
        {"week, a Wednesday", PERIOD_WEEK, {20231201, 20231208, 20231215, 20231220}, {20231213}, 1, 4, 0,
         {10.5f, 11.5f, 11, 12}},
        {"week, the week's last day", PERIOD_WEEK, {20231201, 20231208, 20231215, 20231220}, {20231208}, 1, 4, 0,
         {10.5f, 24, 11, 12}},
        {"week, a Saturday, far back", PERIOD_WEEK, {20231201, 20231208, 20231215, 20231220}, {20231209}, 1, 2,
         20231220, {10.5f, 11.5f, 11, 12}},
        {"week, a Saturday, 后复权", PERIOD_WEEK, {20231201, 20231208, 20231215, 20231220}, {20231209}, 2, 4, 0,
         {22, 24, 23, 25}},
        {"15 minutes, a Saturday", PERIOD_MIN15, {12081445, 12081500, 12110945, 12111000}, {20231209}, 1, 4, 0,
         {10.5f, 11.5f, 11, 12}},
        {"15 minutes, a Saturday, far back", PERIOD_MIN15, {12081445, 12081500, 12110945, 12111000}, {20231209},
         1, 2, 20231211, {10.5f, 11.5f, 11, 12}},
        {"15 minutes, far back, the event after the newest day", PERIOD_MIN15,
         {12081445, 12081500, 12110945, 12111000}, {20231212}, 1, 2, 20231211, {22, 24, 11, 12}},
        {"15 minutes, a Saturday, 后复权", PERIOD_MIN15, {12081445, 12081500, 12110945, 12111000}, {20231209}, 2,
         4, 0, {22, 24, 23, 25}},
    };
    CDataTables& tables = GetDataTables();
    const int nTradeDate = tables.m_nTradeDate;
    tables.m_nTradeDate = 20231212;  // the year of the minute bars
    for (const Case& t : cases) {
        SCOPED_TRACE(t.pszName);
        CExRightArray ex;
        for (size_t k = 0; k < t.events.size(); ++k) {
            ExRightRecord rec{};
            rec.m_nCode = 600000;
            rec.m_nDate = t.events[k];
            rec.m_nBonusShares = 1000;
            rec.m_nDividend = k == 0 ? 1000 : 0;
            ex.InsertSorted(rec);
        }
        // Another stock's event on the same day moves nothing.
        ExRightRecord other{};
        other.m_nCode = 600001;
        other.m_nDate = t.events[0];
        other.m_nBonusShares = 1000;
        ex.InsertSorted(other);
        BarRecord raw[4], adj[4];
        for (int i = 0; i < 4; ++i) raw[i] = Bar(t.nDates[i], kRaw[i], 1000);
        std::memcpy(adj, raw, sizeof(raw));
        AdjustBars(raw, adj, 0, t.nEnd, t.nMode, ex, 600000, t.nPeriod, t.nLaterTo);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(adj[i].m_fClose, t.fCloses[i], 1e-5f) << "bar " << i;
    }
    tables.m_nTradeDate = nTradeDate;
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
// message whose older ones were lost leaves a gap. The index bars that came
// are all kept, gap or not, and the index's day file gets no bar that never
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
    // Three messages of one answer; the middle one is overwritten unread.
    for (int nFirst : {600, 940}) {
        const std::vector<BYTE> m = IndexBarReply(1, PERIOD_DAY, kServerBars, nFirst, kPerMessage, 0, ServerDate,
                                                  [](int i) { return 3000500 + i; });
        pIndexData->OnReply(m.data(), static_cast<short>(m.size()));
        chart->Data(FALSE);
    }
    const std::vector<std::pair<int, int>> runs = {{600, 600 + kPerMessage}, {940, 940 + kPerMessage}};
    EXPECT_EQ(chart->m_heldIndexBars.Runs(), runs) << "both runs kept, the gap between them not";
    for (const auto& [f, e] : runs)
        for (int i = f; i < e; ++i) ASSERT_EQ(chart->m_pIndexBars[i].m_nDate, ServerDate(i)) << i;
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

namespace {

// The chart's server for the moves below: 600000's day and week bars on
// weekdays from 2010, its 15-minute bars of the last 25 days, a push adding
// today's bar. An answer is cut into three pieces at most, so every order of
// them can be tried.
class MovingServer
{
public:
    int m_nTotal[3] = {1201, 240, 400};
    // The first day of the 15-minute bars, sixteen a day.
    static constexpr int kMinuteDay0 = 1176;

    static int Slot(short nPeriod) { return nPeriod == PERIOD_WEEK ? 1 : (nPeriod > PERIOD_YEAR ? 2 : 0); }
    static int Date(short nPeriod, int i)
    {
        if (nPeriod == PERIOD_WEEK) return WeekdayDate(i * 5 + 4);
        if (nPeriod <= PERIOD_YEAR) return WeekdayDate(i);
        const int nSlot = i % 16;
        const int nMinute = nSlot < 8 ? 9 * 60 + 45 + 15 * nSlot : 13 * 60 + 15 + 15 * (nSlot - 8);
        return WeekdayDate(kMinuteDay0 + i / 16) % 10000 * 10000 + nMinute / 60 * 100 + nMinute % 60;
    }
    static int Close(short nPeriod, int i) { return (nPeriod == PERIOD_WEEK ? 20000 : 10000) + i * 37 % 613 * 10; }
    int Total(short nPeriod) const { return m_nTotal[Slot(nPeriod)]; }

    std::vector<BYTE> Message(short nPeriod, int nFirst, int nCount, BYTE bIncremental) const
    {
        return PeriodBarReply(
            nPeriod, Total(nPeriod), nFirst, nCount, bIncremental, [nPeriod](int i) { return Date(nPeriod, i); },
            [nPeriod](int i) { return Close(nPeriod, i); });
    }
    // The pieces answering the request body the record holds, oldest first.
    std::vector<std::vector<BYTE>> Answer(const CSockData& request, int nPieces = 3) const
    {
        int16_t nPeriod = 0, nCount = 0, nSkip = 0;
        GetNetField(&nPeriod, request.m_pBody + 4, 2);
        GetNetField(&nCount, request.m_pBody + 6, 2);
        GetNetField(&nSkip, request.m_pBody + 8, 2);
        const int nEnd = std::max(0, Total(nPeriod) - std::max<int>(nSkip, 0));
        const int nFirst = std::max(0, nEnd - std::max<int>(nCount, 1));
        const int nPer = std::max(1, (nEnd - nFirst + nPieces - 1) / nPieces);
        std::vector<std::vector<BYTE>> out;
        for (int at = nFirst; at < nEnd; at += nPer) out.push_back(Message(nPeriod, at, std::min(nPer, nEnd - at), 0));
        return out;
    }
    // Today's bar begins: the newest two bars pushed.
    std::vector<BYTE> Push(short nPeriod)
    {
        ++m_nTotal[Slot(nPeriod)];
        return Message(nPeriod, Total(nPeriod) - 2, 2, 1);
    }
};

// How the first answer after a move reaches the chart: its pieces in an
// order, a push among them, and which ones are overwritten by the next
// before the chart reads them (the last one delivered is always read).
struct Delivery
{
    std::vector<int> order;
    int nPushAt = -1;     // the push comes before the piece at this position; -1 none
    unsigned nLost = 0;   // bit k: the k-th message delivered is overwritten unread
};

std::string Describe(const Delivery& d)
{
    std::string s = "order";
    for (int k : d.order) s += " " + std::to_string(k);
    if (d.nPushAt >= 0) s += ", push before position " + std::to_string(d.nPushAt);
    s += ", lost mask " + std::to_string(d.nLost);
    return s;
}

// Every order of n pieces with every loss and no push, and the pieces in
// their order with a push before, among and after them and every loss.
std::vector<Delivery> AllDeliveries(int n)
{
    std::vector<Delivery> out;
    std::vector<int> order(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) order[static_cast<size_t>(k)] = k;
    do {
        for (unsigned m = 0; m < (1u << std::max(n - 1, 0)); ++m) out.push_back({order, -1, m});
    } while (std::next_permutation(order.begin(), order.end()));
    std::sort(order.begin(), order.end());
    for (int nAt = 0; nAt <= n; ++nAt) {
        if (nAt > 1 && nAt < n) continue;
        for (unsigned m = 0; m < (1u << n); ++m) out.push_back({order, nAt, m});
    }
    return out;
}

// Answers the chart's bar requests until it asks no more, every piece read:
// the window's and the one bar of the history's end asked for beside it.
template <class Server>
void ServeEveryRequest(blocktest::TestHost& host, CHisPic& chart, const Server& server)
{
    std::vector<DWORD>& queue = host.m_pSocket->m_sendQueue;
    for (int nRound = 0; nRound < 20; ++nRound) {
        BOOL bAsked = FALSE;
        for (DWORD dwSerial : {chart.m_dwDataID, chart.m_dwEdgeDataID}) {
            if (!std::count(queue.begin(), queue.end(), dwSerial)) continue;
            std::erase(queue, dwSerial);
            CSockData* pData = host.m_pSocket->GetSockData(dwSerial);
            // A withdrawal is answered by nothing.
            if (!pData || pData->m_header.wType == 0) continue;
            bAsked = TRUE;
            for (const auto& m : server.Answer(*pData)) {
                pData->OnReply(m.data(), static_cast<short>(m.size()));
                chart.Data(FALSE);
            }
        }
        if (!bAsked) return;
    }
}

}  // namespace

// Whatever moves the window (Ctrl+Home, Ctrl+PgUp, Ctrl+Left, Left past the
// first bar held in cursor mode, a zoom out, a period change), the window is
// drawn once its answer has come, whatever order its pieces came in, which
// of them were overwritten unread and whether a push came among them (in the
// session) or not (after the close): a lost piece is asked again at once,
// or two ticks of the view's clock after the answer fell quiet when its last
// piece was overwritten by an older one, never left until a push. The bars
// held before stay, the chart draws the window's held bars meanwhile, and
// the day file gets the bars that came and no other.
TEST_F(BarDataChartTest, EveryWindowMovedToIsDrawnWhateverBecomesOfThePieces)
{
    struct Move
    {
        const char* pszName;
        void (*prepare)(CHisPic&);
        void (*apply)(CHisPic&);
        bool bRepeat;       // pressed until the window lacks bars
        bool bEveryLength;  // also with answers in fewer pieces
    };
    auto none = [](CHisPic&) {};
    const Move moves[] = {
        {"Ctrl+Home", none, [](CHisPic& c) { CtrlHeld ctrl; c.KeyDown(VK_HOME); }, false, true},
        {"Ctrl+PgUp", none, [](CHisPic& c) { CtrlHeld ctrl; c.KeyDown(VK_PRIOR); }, true, false},
        {"Ctrl+Left", none, [](CHisPic& c) { CtrlHeld ctrl; c.KeyDown(VK_LEFT); }, true, false},
        // Half a window back, the cursor on its first bar, then Left.
        {"Left in cursor mode",
         [](CHisPic& c) {
             for (int k = 0; k < 6; ++k) {
                 CtrlHeld ctrl;
                 c.KeyDown(VK_LEFT);
             }
             c.KeyDown(VK_LEFT);
             c.KeyDown(VK_HOME);
         },
         [](CHisPic& c) { c.KeyDown(VK_LEFT); }, true, false},
        {"zoom out", none, [](CHisPic& c) { c.KeyDown(VK_DOWN); }, true, false},
        {"period change", none, [](CHisPic& c) { c.SetPeriod(PERIOD_WEEK); }, false, true},
    };
    CGoods* pStock = AddStock(600000, "浦发银行", 10.0f);
    ASSERT_NE(pStock, nullptr);
    auto chart = MakeChart(40);
    ASSERT_TRUE(chart);
    CSockData* pData = host->m_pSocket->GetSockData(chart->m_dwDataID);
    ASSERT_NE(pData, nullptr);
    std::vector<DWORD>& queue = host->m_pSocket->m_sendQueue;
    auto asked = [&] { return std::count(queue.begin(), queue.end(), chart->m_dwDataID) > 0; };
    int nTotalRead = 0;
    auto deliver = [&](const std::vector<BYTE>& body, bool bRead) {
        pData->OnReply(body.data(), static_cast<short>(body.size()));
        if (!bRead) return;
        chart->Data(FALSE);
        int16_t nTotal = 0;
        GetNetField(&nTotal, body.data() + 11, 2);
        nTotalRead = std::max<int>(nTotalRead, nTotal);
    };
    auto whole = [&] {
        return chart->m_nDataFirst <= chart->m_nFirstVisible && chart->m_nDataEnd >= chart->m_nEndVisible &&
               chart->m_nEndVisible > chart->m_nFirstVisible;
    };
    for (const Move& move : moves) {
        // The chart anew at the newest day bars, every piece read, then the
        // move, pressed until the window lacks bars; the length of the
        // window's answer.
        MovingServer server;
        int nHeldFirst = 0, nHeldEnd = 0;  // the bars held before the move
        // The bar files start afresh: the bars come from the answers alone.
        const std::string strFolder = ToRealPath(CString("data\\shanghai\\hisday"));
        auto start = [&]() -> int {
            std::filesystem::remove_all(strFolder);
            if (chart->m_nPeriod != PERIOD_DAY) chart->SetPeriod(PERIOD_DAY);
            chart->m_nVisible = 100;
            chart->SetStockId(600000);
            chart->AddData();
            std::erase(queue, chart->m_dwDataID);
            nTotalRead = 0;
            for (const auto& m : server.Answer(*pData)) deliver(m, true);
            if (asked() || chart->m_nDataEnd != server.Total(PERIOD_DAY)) return -1;
            nHeldFirst = chart->m_nDataFirst;
            nHeldEnd = chart->m_nDataEnd;
            // The file gets what comes after the move.
            std::filesystem::create_directories(strFolder);
            move.prepare(*chart);
            if (asked()) return -1;
            for (int k = 0; k < 400 && !asked(); ++k) {
                move.apply(*chart);
                if (!move.bRepeat) break;
            }
            if (!asked()) return -1;
            nTotalRead = std::max<int>(chart->m_nBarCount, 0);
            int16_t nCount = 0, nSkip = 0;
            GetNetField(&nCount, pData->m_pBody + 6, 2);
            GetNetField(&nSkip, pData->m_pBody + 8, 2);
            return std::min<int>(nCount, server.Total(chart->m_nPeriod) - nSkip);
        };
        // The pieces are messages of 170 bars at most, as the server's.
        const int nLength = start();
        ASSERT_GT(nLength, 0) << move.pszName << ": the window's missing bars are asked for at once";
        const int nFewest = (nLength + kPerMessage - 1) / kPerMessage;
        for (int nPieces = 3; nPieces >= nFewest && (nPieces == 3 || move.bEveryLength); --nPieces) {
            const std::vector<Delivery> deliveries = AllDeliveries(nPieces);
            for (const Delivery& how : deliveries) {
                SCOPED_TRACE(std::string(move.pszName) + ", " + std::to_string(nPieces) + " pieces, " + Describe(how));
                server = MovingServer();
                ASSERT_EQ(start(), nLength);
                const short nPeriod = chart->m_nPeriod;
                const CTechPic* P = chart->m_charts[0];
                if (nPeriod == PERIOD_DAY) {
                    // The window's held bars are drawn meanwhile.
                    const bool bShares = chart->m_nFirstVisible < nHeldEnd && nHeldFirst < chart->m_nEndVisible;
                    EXPECT_EQ(P->FirstDrawn() < P->EndDrawn(), bShares) << "the held bars drawn meanwhile";
                }
                int nRound = 0;
                for (; nRound < 8 && asked(); ++nRound) {
                    std::erase(queue, chart->m_dwDataID);
                    if (nRound > 0) {
                        for (const auto& m : server.Answer(*pData)) deliver(m, true);
                        continue;
                    }
                    // A push before the answer is one the server made before it.
                    std::vector<BYTE> push;
                    if (how.nPushAt == 0) push = server.Push(nPeriod);
                    const std::vector<std::vector<BYTE>> answer = server.Answer(*pData, nPieces);
                    ASSERT_EQ(static_cast<int>(answer.size()), nPieces) << "the test's pieces";
                    if (how.nPushAt > 0) push = server.Push(nPeriod);
                    std::vector<const std::vector<BYTE>*> items;
                    for (size_t k = 0; k < how.order.size(); ++k) {
                        if (static_cast<int>(k) == how.nPushAt) items.push_back(&push);
                        items.push_back(&answer[static_cast<size_t>(how.order[k])]);
                    }
                    if (how.nPushAt == nPieces) items.push_back(&push);
                    for (size_t k = 0; k < items.size(); ++k)
                        deliver(*items[k], k + 1 == items.size() || !(how.nLost & (1u << k)));
                    if (how.nLost == 0) {
                        EXPECT_TRUE(whole()) << "every piece read: drawn within the round";
                    }
                    // The view's clock ticks on: the last piece of the answer
                    // may have been overwritten by an older one.
                    chart->OnTimer();
                    chart->OnTimer();
                }
                EXPECT_FALSE(asked()) << "the chart kept asking";
                // A push overwritten unread leaves the next answer to tell of
                // the new bar, which one round more brings.
                const bool bPushLost = how.nPushAt >= 0 && how.nPushAt < nPieces && (how.nLost & (1u << how.nPushAt));
                EXPECT_LE(nRound, bPushLost ? 3 : 2) << "a lost piece is asked again in the next round";
                ASSERT_TRUE(whole()) << "window " << chart->m_nFirstVisible << ".." << chart->m_nEndVisible
                                     << " drawn " << chart->m_nDataFirst << ".." << chart->m_nDataEnd;
                // The newest bar a message read told of (a push overwritten
                // unread told nothing).
                EXPECT_EQ(chart->m_nBarCount, nTotalRead);
                int nWrong = 0;
                for (int i = chart->m_nDataFirst; i < chart->m_nDataEnd; ++i) {
                    const BarRecord& raw = chart->m_pBars[i];
                    const BarRecord& adj = chart->m_pAdjBars[i];
                    if (raw.m_nDate != MovingServer::Date(nPeriod, i) || adj.m_nDate != raw.m_nDate ||
                        std::abs(adj.m_fClose - MovingServer::Close(nPeriod, i) / 1000.0f) > 1e-3f)
                        ++nWrong;
                }
                EXPECT_EQ(nWrong, 0) << "drawn bars that are not the server's";
                // The price scale is the window's bars'.
                float lo = 1e9f, hi = -1e9f;
                for (int i = P->FirstDrawn(); i < P->EndDrawn(); ++i) {
                    lo = std::min(lo, (MovingServer::Close(nPeriod, i) - 130) / 1000.0f);
                    hi = std::max(hi, (MovingServer::Close(nPeriod, i) + 120) / 1000.0f);
                }
                EXPECT_LE(P->m_fMin, lo + 1e-3f);
                EXPECT_GE(P->m_fMax, hi - 1e-3f);
                // The day file: every bar of the window that came after the
                // move, and only bars that came (prices x 1000 truncated).
                std::ifstream in(ToRealPath(pStock->GetHisDayFilePath(nPeriod)), std::ios::binary);
                ASSERT_TRUE(in) << "the day file";
                std::map<int, int> closes;
                BarFileRecord rec{};
                while (in.read(reinterpret_cast<char*>(&rec), sizeof(rec))) closes[rec.m_nDate] = rec.m_nClose;
                EXPECT_EQ(closes.count(0), 0u) << "a bar dated 0 stored";
                int nMissing = 0, nOther = 0;
                for (int i = chart->m_nFirstVisible; i < chart->m_nEndVisible; ++i) {
                    auto it = closes.find(MovingServer::Date(nPeriod, i));
                    const bool bBefore = nPeriod == PERIOD_DAY && i >= nHeldFirst && i < nHeldEnd;
                    if (it == closes.end()) nMissing += !bBefore;
                    else if (std::abs(it->second - MovingServer::Close(nPeriod, i)) > 1) ++nOther;
                }
                EXPECT_EQ(nMissing, 0) << "window bars not in the day file";
                EXPECT_EQ(nOther, 0) << "day-file bars that are not the server's";
                // Every bar of the file is one of the server's.
                int nFound = 0, nStrange = 0;
                for (int i = 0; i < server.Total(nPeriod); ++i) {
                    auto it = closes.find(MovingServer::Date(nPeriod, i));
                    if (it == closes.end()) continue;
                    ++nFound;
                    nStrange += std::abs(it->second - MovingServer::Close(nPeriod, i)) > 1;
                }
                nStrange += static_cast<int>(closes.size()) - nFound;
                EXPECT_EQ(nStrange, 0) << "day-file bars that are not the server's";
                // The bars held before the move were kept: back at the
                // newest bars they are drawn at once, and only a bar pushed
                // since, if it was overwritten unread, is asked for.
                if (nPeriod == PERIOD_DAY) {
                    {
                        CtrlHeld ctrl;
                        chart->KeyDown(VK_END);
                    }
                    EXPECT_EQ(chart->m_nEndVisible, chart->m_nBarCount);
                    EXPECT_LE(chart->m_nDataFirst, chart->m_nFirstVisible) << "the newest bars kept";
                    EXPECT_GE(chart->m_nDataEnd, nHeldEnd) << "the newest bars kept";
                    if (asked()) {
                        int16_t nSkip = -1;
                        GetNetField(&nSkip, pData->m_pBody + 8, 2);
                        EXPECT_EQ(nSkip, 0) << "only the new bar asked for";
                        EXPECT_NE(chart->m_nBarCount, nHeldEnd);
                        std::erase(queue, chart->m_dwDataID);
                        for (const auto& m : server.Answer(*pData)) deliver(m, true);
                        EXPECT_TRUE(whole());
                    }
                    if (chart->m_bCursor) chart->KeyDown(VK_ESCAPE);
                }
            }
        }
    }
}

// What the chart reads out names bars on the screen only: without a cursor
// the titles name the last bar drawn, and while the window the user moved
// to waits for its bars, the quote information bar, the titles and the date
// tip under the pointer name no bar at all (the bars held elsewhere in the
// history are not drawn) until the window's bars come.
TEST_F(BarDataChartTest, ReadoutsNameOnlyBarsOnTheScreen)
{
    MovingServer server;
    auto chart = MakeChart(40);
    ASSERT_TRUE(chart);
    std::vector<DWORD>& queue = host->m_pSocket->m_sendQueue;
    auto serve = [&] { ServeEveryRequest(*host, *chart, server); };
    serve();
    ASSERT_EQ(chart->m_nDataEnd, server.Total(PERIOD_DAY));
    blocktest::DrawnTexts texts;
    auto paint = [&] {
        texts.Clear();
        CDC* pDC = host->GetDC();
        chart->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    };
    auto volumeTitles = [&] {
        std::vector<CString> out;
        for (const CString& s : texts.texts)
            if (s.Left(7) == "VOLUME=") out.push_back(s);
        return out;
    };
    auto volumeTitle = [](int i) {
        CString s;
        s.Format("VOLUME=%.02f", 10000.0 + i);
        return s;
    };
    // A page back, all of it held: the titles name the last bar drawn.
    {
        CtrlHeld ctrl;
        chart->KeyDown(VK_LEFT);
        chart->KeyDown(VK_LEFT);
    }
    ASSERT_LT(chart->m_nEndVisible, chart->m_nBarCount);
    ASSERT_EQ(chart->m_charts[0]->EndDrawn(), chart->m_nEndVisible);
    paint();
    EXPECT_EQ(volumeTitles(), std::vector<CString>{volumeTitle(chart->m_nEndVisible - 1)});
    // Cursor mode on the last bar, then the oldest bars, not held yet.
    EXPECT_TRUE(chart->KeyDown(VK_LEFT));
    ASSERT_TRUE(GetQuoteInfoBar().IsShown());
    EXPECT_EQ(GetQuoteInfoBar().m_bar.m_nDate, MovingServer::Date(PERIOD_DAY, chart->m_nEndVisible - 1));
    {
        CtrlHeld ctrl;
        chart->KeyDown(VK_HOME);
    }
    ASSERT_EQ(chart->m_nFirstVisible, 0);
    ASSERT_TRUE(std::count(queue.begin(), queue.end(), chart->m_dwDataID)) << "the window's bars asked for";
    EXPECT_GE(chart->m_charts[0]->FirstDrawn(), chart->m_charts[0]->EndDrawn()) << "no bar of the window held";
    paint();
    EXPECT_EQ(GetQuoteInfoBar().m_bar.m_nDate, 0) << "the quote information bar names no bar";
    EXPECT_TRUE(volumeTitles().empty()) << "the titles name no bar";
    const CRect& rc = chart->m_rcCharts;
    const CPoint pt(rc.left + rc.Width() / 2, rc.top + rc.Height() / 2);
    host->m_tips[0].bShown = FALSE;
    chart->MouseMove(pt);
    EXPECT_FALSE(host->m_tips[0].bShown) << "no date under the pointer: " << host->m_tips[0].text.GetString();
    const short nSlot = chart->XToIndex(pt.x);
    EXPECT_GE(nSlot, chart->m_nFirstVisible);
    EXPECT_LT(nSlot, chart->m_nEndVisible) << "the pointer names a slot of the window";
    EXPECT_EQ(chart->XToData(pt.x), 0);
    // The bars come: every read-out names the cursor's bar.
    serve();
    ASSERT_EQ(chart->m_charts[0]->FirstDrawn(), chart->m_nFirstVisible);
    ASSERT_EQ(chart->m_charts[0]->EndDrawn(), chart->m_nEndVisible);
    paint();
    const int nCursor = chart->m_nCursorBar;
    ASSERT_GE(nCursor, 0);
    EXPECT_EQ(GetQuoteInfoBar().m_bar.m_nDate, MovingServer::Date(PERIOD_DAY, nCursor));
    EXPECT_EQ(volumeTitles(), std::vector<CString>{volumeTitle(nCursor)});
    chart->MouseMove(pt);
    EXPECT_TRUE(host->m_tips[0].bShown);
    chart->KeyDown(VK_ESCAPE);
}

// The runs of bars held: joined when they touch, the window's missing bars
// as one range, the run drawn for a window.
TEST(HeldBarRuns, JoinLackAndBestRun)
{
    CBarRuns runs;
    runs.Add(10, 20);
    runs.Add(30, 40);
    runs.Add(20, 25);
    runs.Add(5, 5);
    EXPECT_EQ(runs.Runs(), (std::vector<std::pair<int, int>>{{10, 25}, {30, 40}}));
    EXPECT_TRUE(runs.Holds(24));
    EXPECT_FALSE(runs.Holds(25));
    EXPECT_FALSE(runs.Holds(9));
    struct Lack
    {
        int nFirst, nEnd;
        bool bLacks;
        int a, b;
    } lacks[] = {{10, 25, false, 0, 0}, {0, 12, true, 0, 10}, {12, 35, true, 25, 30}, {20, 50, true, 25, 50},
                 {26, 29, true, 26, 29}, {31, 39, false, 0, 0},  {0, 50, true, 0, 50}};
    for (const Lack& l : lacks) {
        int a = -1, b = -1;
        EXPECT_EQ(runs.Lack(l.nFirst, l.nEnd, &a, &b), l.bLacks) << l.nFirst << ".." << l.nEnd;
        if (l.bLacks) {
            EXPECT_EQ(std::make_pair(a, b), std::make_pair(l.a, l.b)) << l.nFirst << ".." << l.nEnd;
        }
    }
    int f = 0, e = 0;
    ASSERT_TRUE(runs.BestRunFor(20, 33, &f, &e));
    EXPECT_EQ(std::make_pair(f, e), std::make_pair(10, 25)) << "five bars against three";
    ASSERT_TRUE(runs.BestRunFor(22, 33, &f, &e));
    EXPECT_EQ(std::make_pair(f, e), std::make_pair(30, 40)) << "as many: the newer";
    EXPECT_FALSE(runs.BestRunFor(0, 10, &f, &e));
    runs.Add(0, 100);
    EXPECT_EQ(runs.Runs(), (std::vector<std::pair<int, int>>{{0, 100}}));
    // The answer of a request skipping 10 of 100 bars and holding 30: its
    // last message ends at bar 90, however the total moved.
    CBarAnswerWait wait;
    wait.Sent(10, 30);
    EXPECT_TRUE(wait.Brings(100, 60, 90));
    EXPECT_FALSE(wait.Brings(100, 59, 90));
    EXPECT_FALSE(wait.TakeMessage(100, 60, 75));
    EXPECT_FALSE(wait.TakeMessage(101, 60, 90)) << "a message of another answer";
    EXPECT_TRUE(wait.IsWaiting());
    EXPECT_TRUE(wait.TakeMessage(100, 75, 90));
    EXPECT_FALSE(wait.IsWaiting());
    EXPECT_FALSE(wait.Brings(100, 60, 90));
}

// The window leaps between runs of bars held far apart (the newest bars,
// the first ones, the newest again, then pages back): every sub-chart line
// names values of the drawn bars only, and its moving averages are those of
// the drawn bars from the line's first value on, never mixed with values a
// line held for bars of another run.
TEST_F(BarDataChartTest, LinesAfterTheWindowLeapsAreTheDrawnBarsOwn)
{
    MovingServer server;
    auto chart = MakeChart(40);
    ASSERT_TRUE(chart);
    auto serve = [&] { ServeEveryRequest(*host, *chart, server); };
    serve();
    const struct
    {
        const char* pszKey;
        UINT nKey;
    } steps[] = {{"Ctrl+Home", VK_HOME}, {"Ctrl+End", VK_END}, {"Ctrl+PgUp", VK_PRIOR}, {"Ctrl+PgUp", VK_PRIOR},
                 {"Ctrl+PgUp", VK_PRIOR}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pszKey);
        {
            CtrlHeld ctrl;
            chart->KeyDown(step.nKey);
        }
        serve();
        ASSERT_LE(chart->m_nDataFirst, chart->m_nFirstVisible);
        ASSERT_GE(chart->m_nDataEnd, chart->m_nEndVisible);
        for (const CTechPic* p : chart->m_charts) {
            ASSERT_TRUE(p->m_pIndicator);
            for (const auto& pLine : p->m_pIndicator->m_lines) {
                if (!pLine->m_bValid) continue;
                EXPECT_GE(pLine->m_nLineFirst, chart->m_nDataFirst) << pLine->m_strName.GetString();
                EXPECT_LE(pLine->m_nLineEnd, chart->m_nDataEnd) << pLine->m_strName.GetString();
            }
        }
        const CIndicatorLine* pMa = chart->m_charts.back()->m_pIndicator->FindLine("MAVOL1");
        ASSERT_NE(pMa, nullptr);
        ASSERT_EQ(chart->m_charts.back()->m_pIndicator->m_params[0]->GetValue(PERIOD_DAY), 5);
        int nWrong = 0;
        for (int i = std::max(pMa->m_nLineFirst, chart->m_nDataFirst + 4); i < pMa->m_nLineEnd; ++i) {
            double s = 0;
            for (int k = 0; k < 5; ++k) s += chart->m_pAdjBars[i - k].m_fVolume;
            nWrong += std::abs(pMa->m_pValues[i] - s / 5) > 0.5;
        }
        EXPECT_EQ(nWrong, 0) << "MA(VOLUME,5) over " << pMa->m_nLineFirst << ".." << pMa->m_nLineEnd;
    }
}

// 前复权 on a window far back, with the ex-rights day among the bars not
// held between it and the newest bars: its prices are those the whole
// history gives (a one-for-one bonus halves them), the newest bars' stay.
TEST_F(BarDataChartTest, ForwardAdjustedBarsFarBackTakeTheLaterEvents)
{
    MovingServer server;
    auto chart = MakeChart(40);
    ASSERT_TRUE(chart);
    ExRightRecord rec{};
    rec.m_nCode = 600000;
    rec.m_nDate = MovingServer::Date(PERIOD_DAY, 600);
    rec.m_nBonusShares = 1000;
    chart->m_exRights.InsertSorted(rec);
    chart->SetAdjustMode(1);
    ServeEveryRequest(*host, *chart, server);
    auto close = [&](int i) { return MovingServer::Close(PERIOD_DAY, i) / 1000.0f; };
    for (int i = chart->m_nFirstVisible; i < chart->m_nEndVisible; ++i)
        ASSERT_NEAR(chart->m_pAdjBars[i].m_fClose, close(i), 1e-3f) << i;
    {
        CtrlHeld ctrl;
        chart->KeyDown(VK_HOME);
    }
    ServeEveryRequest(*host, *chart, server);
    ASSERT_EQ(chart->m_nFirstVisible, 0);
    ASSERT_LT(chart->m_nDataEnd, 600) << "the ex-rights day is not held";
    for (int i = chart->m_nFirstVisible; i < chart->m_nEndVisible; ++i)
        ASSERT_NEAR(chart->m_pAdjBars[i].m_fClose, close(i) / 2, 1e-3f) << i;
}

// 前复权 and 后复权 of the same bars in every window, at day, week and
// 15-minute periods, with the stock's ex-rights event (10送1 and 0.40 a
// share) on a Saturday: the newest bars, the oldest ones with the bars
// between them and the newest not held (Ctrl+Home), and the oldest again once
// every bar is held (Ctrl+End, then paged back). In 前复权 each bar before the
// first one after the weekend reads (close - 0.04) / 1.1, the others their
// close, and the mark stands on that first bar; in 后复权, with the event
// before the newest bars held, the bars from that first one read
// close x 1.1 + 0.04, the others their close.
TEST_F(BarDataChartTest, AdjustedBarsReadTheSameInEveryWindowAndPeriod)
{
    auto saturdayAfter = [](int nFriday) {
        using namespace std::chrono;
        const year_month_day d{sys_days{year{nFriday / 10000} / month{static_cast<unsigned>(nFriday / 100 % 100)} /
                                        day{static_cast<unsigned>(nFriday % 100)}} +
                               days{1}};
        return static_cast<int>(d.year()) * 10000 + static_cast<int>(static_cast<unsigned>(d.month())) * 100 +
               static_cast<int>(static_cast<unsigned>(d.day()));
    };
    // The minute bars' year.
    GetDataTables().m_nTradeDate = WeekdayDate(1200);
    const struct
    {
        const char* pszName;
        int nMode;
        short nPeriod;
        int nTotal;
        int nFriday;    // WeekdayDate's index of the Friday before the event
        int nEventBar;  // the first bar after the weekend
    } periods[] = {{"前复权, day", 1, PERIOD_DAY, 1201, 1194, 1195},
                   {"前复权, week", 1, PERIOD_WEEK, 600, 589 * 5 + 4, 590},
                   {"前复权, 15 minutes", 1, PERIOD_MIN15, 400, 1199, (1200 - MovingServer::kMinuteDay0) * 16},
                   {"后复权, day", 2, PERIOD_DAY, 1201, 194, 195},
                   {"后复权, week", 2, PERIOD_WEEK, 600, 89 * 5 + 4, 90}};
    for (const auto& period : periods) {
        SCOPED_TRACE(period.pszName);
        const short nPeriod = period.nPeriod;
        MovingServer server;
        server.m_nTotal[MovingServer::Slot(nPeriod)] = period.nTotal;
        const int nTotal = period.nTotal;
        const int nSaturday = saturdayAfter(WeekdayDate(period.nFriday));
        ASSERT_EQ(BarDayDate(nPeriod, MovingServer::Date(nPeriod, period.nEventBar - 1), WeekdayDate(1200)),
                  WeekdayDate(period.nFriday));
        ASSERT_GT(BarDayDate(nPeriod, MovingServer::Date(nPeriod, period.nEventBar), WeekdayDate(1200)), nSaturday);
        ExRightRecord rec{};
        rec.m_nCode = 600000;
        rec.m_nDate = nSaturday;
        rec.m_nBonusShares = 100;
        rec.m_nDividend = 40;
        GetDataTables().m_exRights.RemoveAll();
        GetDataTables().m_exRights.InsertSorted(rec);
        auto chart = MakeChart(40);
        ASSERT_TRUE(chart);
        const bool bForward = period.nMode == 1;
        chart->SetAdjustMode(period.nMode);
        chart->SetPeriod(nPeriod);
        auto serve = [&] { ServeEveryRequest(*host, *chart, server); };
        auto press = [&](UINT nKey) {
            {
                CtrlHeld ctrl;
                chart->KeyDown(nKey);
            }
            serve();
        };
        auto expected = [&](int i) {
            const float c = MovingServer::Close(nPeriod, i) / 1000.0f;
            if (!bForward) return i < period.nEventBar ? c : c * 1.1f + 0.04f;
            return i < period.nEventBar ? (c - 0.04f) / 1.1f : c;
        };
        auto check = [&](const char* pszWindow) {
            SCOPED_TRACE(pszWindow);
            ASSERT_LT(chart->m_nDataFirst, chart->m_nDataEnd);
            for (int i = chart->m_nDataFirst; i < chart->m_nDataEnd; ++i) {
                ASSERT_EQ(chart->m_pAdjBars[i].m_nDate, MovingServer::Date(nPeriod, i));
                ASSERT_NEAR(chart->m_pAdjBars[i].m_fClose, expected(i), 1e-3f) << "bar " << i;
            }
        };
        serve();
        ASSERT_EQ(chart->m_nBarCount, nTotal);
        if (bForward) {
            ASSERT_LE(chart->m_nDataFirst, period.nEventBar - 1) << "the newest bars hold the event's bar";
        } else {
            ASSERT_GT(chart->m_nDataFirst, period.nEventBar) << "the newest bars begin after the event";
        }
        check("the newest bars");
        if (bForward) {
            int x = 0;
            ASSERT_TRUE(chart->ExRightsMarkX(nSaturday, &x));
            EXPECT_EQ(x, chart->IndexToX(static_cast<short>(period.nEventBar)));
        }
        press(VK_HOME);
        ASSERT_EQ(chart->m_nFirstVisible, 0);
        if (bForward) {
            ASSERT_LT(chart->m_nDataEnd, period.nEventBar) << "the event's bar is not held";
        }
        check("far back");
        const float fFarBack = chart->m_pAdjBars[0].m_fClose;
        press(VK_END);
        for (int k = 0; k < 100 && chart->m_nFirstVisible > 0; ++k) press(VK_PRIOR);
        ASSERT_EQ(chart->m_nFirstVisible, 0);
        ASSERT_EQ(chart->m_nDataFirst, 0);
        ASSERT_EQ(chart->m_nDataEnd, nTotal) << "every bar held";
        check("every bar held");
        EXPECT_FLOAT_EQ(chart->m_pAdjBars[0].m_fClose, fFarBack);
    }
}

namespace {

// YYYYMMDD n calendar days after nDate (n may be negative).
int AddDays(int nDate, int n)
{
    using namespace std::chrono;
    const year_month_day d{sys_days{year{nDate / 10000} / month{static_cast<unsigned>(nDate / 100 % 100)} /
                                    day{static_cast<unsigned>(nDate % 100)}} +
                           days{n}};
    return static_cast<int>(d.year()) * 10000 + static_cast<int>(static_cast<unsigned>(d.month())) * 100 +
           static_cast<int>(static_cast<unsigned>(d.day()));
}

// A random history of 600000 in one period: the bars' dates as the chart
// holds them, the day each bar belongs to and its close (x 1000). The
// server holds its first nTotal bars; more of them come as the days go by.
class RandomHistory
{
public:
    short m_nPeriod = PERIOD_DAY;
    std::vector<int> m_dates, m_days, m_closes;
    int m_nTotal = 0;

    RandomHistory(std::mt19937& rng, short nPeriod, int nDays, int nFirstDay) : m_nPeriod(nPeriod)
    {
        auto chance = [&rng](int nPercent) { return static_cast<int>(rng() % 100) < nPercent; };
        int d = nFirstDay;
        for (int k = 0; k < nDays; ++k) {
            // The next trading day: weekends, and now and then a suspension.
            do d = AddDays(d, 1);
            while (WeekdayOf(d) == 0 || WeekdayOf(d) == 6 || chance(8));
            if (nPeriod == PERIOD_WEEK) {
                // The week's bar is dated by its last trading day.
                if (!m_days.empty() && DayNumber(d) - DayNumber(m_days.back()) < 7 &&
                    WeekdayOf(d) > WeekdayOf(m_days.back())) {
                    m_days.back() = d;
                    m_dates.back() = d;
                    continue;
                }
                Add(d, d, rng);
            } else if (nPeriod <= PERIOD_YEAR) {
                Add(d, d, rng);
            } else {
                const int nPerDay = nPeriod == PERIOD_MIN15 ? 16 : 4;
                const int nStep = 240 / nPerDay;
                for (int m = 1; m <= nPerDay; ++m) {
                    const int nMinute = m * nStep <= 120 ? 9 * 60 + 30 + m * nStep : 13 * 60 + m * nStep - 120;
                    Add(d % 10000 * 10000 + nMinute / 60 * 100 + nMinute % 60, d, rng);
                }
            }
        }
    }
    int Last() const { return m_days.back(); }
    std::vector<std::vector<BYTE>> Answer(const CSockData& request) const
    {
        int16_t nCount = 0, nSkip = 0;
        GetNetField(&nCount, request.m_pBody + 6, 2);
        GetNetField(&nSkip, request.m_pBody + 8, 2);
        const int nEnd = std::max(0, m_nTotal - std::max<int>(nSkip, 0));
        const int nFirst = std::max(0, nEnd - std::max<int>(nCount, 1));
        const int nPer = std::max(1, (nEnd - nFirst + 2) / 3);
        std::vector<std::vector<BYTE>> out;
        for (int at = nFirst; at < nEnd; at += nPer)
            out.push_back(PeriodBarReply(
                m_nPeriod, m_nTotal, at, std::min(nPer, nEnd - at), 0, [this](int i) { return m_dates[i]; },
                [this](int i) { return m_closes[i]; }));
        return out;
    }

private:
    static long DayNumber(int d)
    {
        using namespace std::chrono;
        return sys_days{year{d / 10000} / month{static_cast<unsigned>(d / 100 % 100)} /
                        day{static_cast<unsigned>(d % 100)}}
            .time_since_epoch()
            .count();
    }
    // 0 Sunday .. 6 Saturday.
    static int WeekdayOf(int d) { return static_cast<int>(((DayNumber(d) % 7) + 11) % 7); }
    void Add(int nDate, int nDay, std::mt19937& rng)
    {
        m_dates.push_back(nDate);
        m_days.push_back(nDay);
        m_closes.push_back(5000 + static_cast<int>(rng() % 20000));
    }
};

// The close of bar i of the first nTotal bars adjusted by hand: 前复权
// carries it through every event after its day up to the newest bar's day,
// the nearest first; 后复权 every event after the first bar's day up to its
// own, its own day's last first.
double AdjustedByHand(const RandomHistory& h, int nTotal, int i, int nMode, const std::vector<ExRightRecord>& events)
{
    double p = h.m_closes[static_cast<size_t>(i)] / 1000.0;
    std::vector<ExRightRecord> sorted = events;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.m_nDate < b.m_nDate; });
    if (nMode == 2) std::reverse(sorted.begin(), sorted.end());
    const int nDay = h.m_days[static_cast<size_t>(i)];
    for (const ExRightRecord& e : sorted) {
        float f = 1, o = 0;
        if (nMode == 1) {
            if (e.m_nDate <= nDay || e.m_nDate > h.m_days[static_cast<size_t>(nTotal - 1)]) continue;
            e.GetBackwardAdjust(&f, &o);
        } else {
            if (e.m_nDate <= h.m_days[0] || e.m_nDate > nDay) continue;
            e.GetForwardAdjust(&f, &o);
        }
        p = f * p + o;
    }
    return p;
}

}  // namespace

// A bar's adjusted price depends on the bar, the mode and the events, never
// on which bars the chart holds: random histories of day, week, 15- and
// 60-minute bars (suspensions among them), events on days before the
// history's first bar, on that bar's own day, among the bars (weekends
// too), on the newest bar's day and after it (today before the open, a
// suspended stock), a window moved at random (Ctrl+Home, Ctrl+PgUp,
// Ctrl+End) while new bars come to the server unpushed. Every bar drawn reads
// the hand computation over the whole history the chart knows, in 前复权
// and in 后复权 over every bar.
TEST_F(BarDataChartTest, AdjustedPricesDependOnNoHeldRunInRandomHistories)
{
    std::mt19937 rng(20261216);
    CDataTables& tables = GetDataTables();
    const int nTradeDate = tables.m_nTradeDate;
    CGoods* pStock = nullptr;
    const short kPeriods[] = {PERIOD_DAY, PERIOD_WEEK, PERIOD_MIN15, PERIOD_MIN60};
    int nWindows = 0, nApart = 0;
    for (int nCase = 0; nCase < 160; ++nCase) {
        const short nPeriod = kPeriods[nCase % 4];
        const int nMode = 1 + nCase / 4 % 2;
        const int nDays = nPeriod == PERIOD_DAY ? 200 + static_cast<int>(rng() % 500)
                          : nPeriod == PERIOD_WEEK ? 600 + static_cast<int>(rng() % 1400)
                          : nPeriod == PERIOD_MIN15 ? 14 + static_cast<int>(rng() % 30)
                                                    : 60 + static_cast<int>(rng() % 120);
        const int nFirstDay = nPeriod > PERIOD_YEAR ? 20240301 : AddDays(20080101, static_cast<int>(rng() % 2000));
        RandomHistory h(rng, nPeriod, nDays, nFirstDay);
        const int nAll = static_cast<int>(h.m_dates.size());
        h.m_nTotal = nAll - static_cast<int>(rng() % std::min(nAll / 3, 60));
        SCOPED_TRACE(testing::Message() << "case " << nCase << ", period " << nPeriod << ", mode " << nMode << ", "
                                        << nAll << " bars from " << h.m_days[0]);
        // Today: the newest bar's day, or days later (a suspension, an
        // ex-rights day before the open); minute dates take its year.
        tables.m_nTradeDate = AddDays(h.Last(), static_cast<int>(rng() % 4));
        std::vector<ExRightRecord> events;
        auto addEvent = [&](int nDate) {
            for (const ExRightRecord& e : events)
                if (e.m_nDate == nDate) return;
            ExRightRecord rec{};
            rec.m_nCode = 600000;
            rec.m_nDate = nDate;
            rec.m_nBonusShares = static_cast<int>(rng() % 4) * 100;
            rec.m_nDividend = 20 + static_cast<int>(rng() % 300);
            events.push_back(rec);
        };
        const int nFirst = h.m_days[0], nNewest = h.m_days[static_cast<size_t>(h.m_nTotal - 1)];
        const int nSpan = static_cast<int>(AddDays(nNewest, 0) / 10000 - nFirst / 10000) * 366 + 40;
        if (rng() % 3) addEvent(AddDays(nFirst, -1 - static_cast<int>(rng() % 20)));
        if (rng() % 3 == 0) addEvent(nFirst);
        if (rng() % 3) addEvent(AddDays(nNewest, 1 + static_cast<int>(rng() % 3)));
        if (rng() % 4 == 0) addEvent(nNewest);
        for (int k = static_cast<int>(rng() % 3); k > 0; --k) {
            const int d = AddDays(nFirst, static_cast<int>(rng() % static_cast<unsigned>(nSpan)));
            if (d < h.Last()) addEvent(d);
        }
        tables.m_exRights.RemoveAll();
        for (const ExRightRecord& e : events) tables.m_exRights.InsertSorted(e);
        // No bar file of an earlier case shows first.
        if (!pStock) pStock = GetDataTables().FindStock(600000);
        if (pStock) {
            std::error_code ec;
            std::filesystem::remove(ToRealPath(nPeriod <= PERIOD_YEAR ? pStock->GetHisDayFilePath(nPeriod)
                                                                      : pStock->GetHisMinFilePath(nPeriod)),
                                    ec);
        }
        auto chart = MakeChart(40);
        ASSERT_TRUE(chart);
        pStock = GetDataTables().FindStock(600000);
        chart->SetAdjustMode(nMode);
        chart->SetPeriod(nPeriod);
        // The first bar that reads otherwise, told once per case.
        auto check = [&](const char* pszStep) {
            if (chart->m_nDataFirst >= chart->m_nDataEnd || chart->m_nBarCount > h.m_nTotal) {
                ADD_FAILURE() << pszStep << ": nothing drawn, or more bars than the server's";
                return false;
            }
            ++nWindows;
            if (chart->m_nDataFirst > 0 || chart->m_nDataEnd < chart->m_nBarCount) ++nApart;
            for (int i = chart->m_nDataFirst; i < chart->m_nDataEnd; ++i) {
                const double want = AdjustedByHand(h, chart->m_nBarCount, i, nMode, events);
                if (chart->m_pBars[i].m_nDate == h.m_dates[static_cast<size_t>(i)] &&
                    std::abs(chart->m_pAdjBars[i].m_fClose - want) <= 1e-4 * std::max(1.0, std::abs(want)))
                    continue;
                ADD_FAILURE() << pszStep << ": bar " << i << " of " << chart->m_nBarCount << " (drawn "
                              << chart->m_nDataFirst << ".." << chart->m_nDataEnd << ") dated "
                              << chart->m_pBars[i].m_nDate << " reads " << chart->m_pAdjBars[i].m_fClose
                              << ", by hand " << want;
                return false;
            }
            return true;
        };
        ServeEveryRequest(*host, *chart, h);
        if (!check("the newest bars")) continue;
        for (int nStep = 0; nStep < 6; ++nStep) {
            // New days on the server, told with the next answer.
            if (rng() % 3 == 0) h.m_nTotal = std::min(nAll, h.m_nTotal + 1 + static_cast<int>(rng() % 20));
            const UINT kKeys[] = {VK_HOME, VK_PRIOR, VK_PRIOR, VK_END};
            const UINT nKey = kKeys[rng() % 4];
            {
                CtrlHeld ctrl;
                chart->KeyDown(nKey);
            }
            ServeEveryRequest(*host, *chart, h);
            if (!check(nKey == VK_HOME ? "Ctrl+Home" : nKey == VK_END ? "Ctrl+End" : "Ctrl+PgUp")) break;
        }
    }
    // The runs drawn were held apart from the history's ends often enough
    // to tell.
    EXPECT_GT(nApart, nWindows / 3);
    tables.m_exRights.RemoveAll();
    tables.m_nTradeDate = nTradeDate;
}

// 后复权 over every bar with an event dated before the history's first bar,
// the window's bars held apart from it: the chart asks for that one bar
// beside the window and draws the bars once it came, not first with the
// event applied. A server that keeps quiet for two ticks of the view's clock
// (and on) is asked once more, and meanwhile the chart says it waits: no
// bar, scale or read-out of a price that depends on the bar, not even in a
// full redraw; the bars are drawn as they are once it came at last.
TEST_F(BarDataChartTest, BarsWaitingForTheHistorysFirstBarAreDrawnOnceItCame)
{
    for (const bool bAnswered : {true, false}) {
        SCOPED_TRACE(bAnswered ? "the bar comes" : "the server keeps quiet");
        MovingServer server;
        ExRightRecord rec{};
        rec.m_nCode = 600000;
        rec.m_nDate = 20091231;  // the Thursday before the first bar
        rec.m_nBonusShares = 1000;
        GetDataTables().m_exRights.RemoveAll();
        GetDataTables().m_exRights.InsertSorted(rec);
        auto chart = MakeChart(40);
        ASSERT_TRUE(chart);
        chart->SetAdjustMode(2);
        std::vector<DWORD>& queue = host->m_pSocket->m_sendQueue;
        CSockData* pData = host->m_pSocket->GetSockData(chart->m_dwDataID);
        ASSERT_NE(pData, nullptr);
        std::erase(queue, chart->m_dwDataID);
        const int nBefore = host->m_nDCs;
        for (const auto& m : server.Answer(*pData)) {
            pData->OnReply(m.data(), static_cast<short>(m.size()));
            chart->Data(TRUE);
        }
        EXPECT_EQ(host->m_nDCs, nBefore) << "nothing drawn while the first bar is coming";
        ASSERT_GT(chart->m_nDataFirst, 0);
        ASSERT_EQ(chart->m_nDataEnd, chart->m_nBarCount);
        ASSERT_EQ(std::count(queue.begin(), queue.end(), chart->m_dwEdgeDataID), 1) << "the first bar asked for";
        CSockData* pEdge = host->m_pSocket->GetSockData(chart->m_dwEdgeDataID);
        ASSERT_NE(pEdge, nullptr);
        int16_t nCount = 0, nSkip = 0;
        GetNetField(&nCount, pEdge->m_pBody + 6, 2);
        GetNetField(&nSkip, pEdge->m_pBody + 8, 2);
        EXPECT_EQ(nCount, 1);
        EXPECT_EQ(nSkip, chart->m_nBarCount - 1);
        const int nDrawn = host->m_nDCs;
        const int nNewest = chart->m_nBarCount - 1;
        const float fRaw = MovingServer::Close(PERIOD_DAY, nNewest) / 1000.0f;
        if (bAnswered) {
            std::erase(queue, chart->m_dwEdgeDataID);
            for (const auto& m : server.Answer(*pEdge)) {
                pEdge->OnReply(m.data(), static_cast<short>(m.size()));
                chart->Data(TRUE);
            }
            EXPECT_TRUE(chart->m_heldBars.Holds(0));
            EXPECT_NEAR(chart->m_pAdjBars[nNewest].m_fClose, fRaw, 1e-3f) << "no event after the first bar";
            // Its record stands no longer.
            EXPECT_EQ(pEdge->m_header.wType, 0);
        } else {
            chart->OnTimer();
            EXPECT_EQ(host->m_nDCs, nDrawn) << "one quiet tick";
            std::erase(queue, chart->m_dwEdgeDataID);
            blocktest::DrawnTexts texts;
            chart->OnTimer();
            EXPECT_GT(host->m_nDCs, nDrawn) << "the chart says what it waits for";
            EXPECT_TRUE(texts.Has("等待服务器返回数据"));
            EXPECT_EQ(std::count(queue.begin(), queue.end(), chart->m_dwEdgeDataID), 1) << "asked once more";
            EXPECT_EQ(chart->ReadoutBar(), -1) << "no read-out";
            EXPECT_EQ(chart->EndDrawnBar(), chart->FirstDrawnBar()) << "no bar drawn";
            for (CTechPic* pPane : chart->m_charts) EXPECT_TRUE(pPane->m_bNoValues) << "no scale";
            // Still quiet: no price is guessed, a full redraw included.
            for (int k = 0; k < 5; ++k) chart->OnTimer();
            texts.Clear();
            CDC* pDC = host->GetDC();
            chart->Draw(pDC, TRUE);
            host->ReleaseDC(pDC);
            EXPECT_TRUE(texts.Has("等待服务器返回数据"));
            CString strWrong;
            strWrong.Format("%.2f", fRaw * 2);
            EXPECT_FALSE(texts.Has(strWrong)) << "the event's price";
            EXPECT_EQ(chart->EndDrawnBar(), chart->FirstDrawnBar());
            // The bar comes at last.
            std::erase(queue, chart->m_dwEdgeDataID);
            const int nBeforeAnswer = host->m_nDCs;
            for (const auto& m : server.Answer(*pEdge)) {
                pEdge->OnReply(m.data(), static_cast<short>(m.size()));
                chart->Data(TRUE);
            }
            EXPECT_GT(host->m_nDCs, nBeforeAnswer);
            EXPECT_NEAR(chart->m_pAdjBars[nNewest].m_fClose, fRaw, 1e-3f) << "no event after the first bar";
            EXPECT_GT(chart->EndDrawnBar(), chart->FirstDrawnBar());
        }
        EXPECT_GT(host->m_nDCs, nDrawn) << "drawn at last";
    }
    GetDataTables().m_exRights.RemoveAll();
}

// A window moved over the local file's bars before the server's first answer
// came (Ctrl+Home, Ctrl+PgUp) stays where the user moved it when the
// server's bars take the file's place: at the history's first bar, or as many
// bars before the newest; it is asked for and drawn, never jumps back to the
// newest bars.
TEST_F(BarDataChartTest, AWindowMovedOverTheFilesBarsStaysWhenTheServersCome)
{
    const struct
    {
        const char* pszName;
        UINT nKey;
    } cases[] = {{"Ctrl+Home", VK_HOME}, {"Ctrl+PgUp", VK_PRIOR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        MovingServer server;
        auto chart = MakeChart(300);
        ASSERT_TRUE(chart);
        ASSERT_TRUE(chart->m_bLocalData);
        ASSERT_EQ(chart->m_nEndVisible, 300);
        {
            CtrlHeld ctrl;
            chart->KeyDown(c.nKey);
        }
        const int nBeforeNewest = 300 - chart->m_nEndVisible;
        const int nVisible = chart->m_nEndVisible - chart->m_nFirstVisible;
        ASSERT_GT(nBeforeNewest, 0);
        ServeEveryRequest(*host, *chart, server);
        ASSERT_FALSE(chart->m_bLocalData);
        const int nTotal = server.Total(PERIOD_DAY);
        ASSERT_EQ(chart->m_nBarCount, nTotal);
        if (c.nKey == VK_HOME) {
            EXPECT_EQ(chart->m_nFirstVisible, 0);
        } else {
            EXPECT_EQ(chart->m_nEndVisible, nTotal - nBeforeNewest);
        }
        EXPECT_EQ(chart->m_nEndVisible - chart->m_nFirstVisible, nVisible);
        ASSERT_LE(chart->m_nDataFirst, chart->m_nFirstVisible);
        ASSERT_GE(chart->m_nDataEnd, chart->m_nEndVisible) << "the window's bars came and are drawn";
        for (int i = chart->m_nFirstVisible; i < chart->m_nEndVisible; ++i)
            ASSERT_EQ(chart->m_pAdjBars[i].m_nDate, MovingServer::Date(PERIOD_DAY, i)) << i;
    }
}
