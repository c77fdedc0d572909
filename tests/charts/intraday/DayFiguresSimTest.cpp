// One security's day, as every screen gets it from the market simulator on
// loopback, with the simulated clock standing inside a minute: the quote
// line, its row in the quote list, the intraday minutes, the newest day bar,
// the tick-by-tick trades and the price-volume table, and the period
// statistics over the whole day so far all tell the same volume and amount
// (and the same last price: the last trade's),
// each in the unit its screen counts in (a stock's quote in shares and tens of
// yuan, an index's in hands and 100,000 yuan, bars in hands and thousands of
// yuan, the statistics in hands and 10,000 yuan). A bond's order book counts
// in the unit of its volume (hands) on the five-level board and the 买卖力道
// pane alike, and the order queue's orders (shares) add up to its levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "BlockTestHost.h"
#include "ChartTestSupport.h"
#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "blocks/GridField.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "charts/history/HisPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "data/MinuteDataSet.h"
#include "data/StockGroup.h"
#include "data/TradingTime.h"
#include "dialogs/RangeStat.h"
#include "level2/L2RankBlock.h"
#include "level2/L2Records.h"
#include "level2/PriceTableBlock.h"
#include "level2/QuotePanelBlocks.h"
#include "level2/TradeDetailBlock.h"
#include "level2/tick/InOutVolBlock.h"
#include "net/AppSession.h"
#include "net/QuoteServerSocket.h"
#include "news/F10BaseBlock.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

using namespace nettest;

namespace {

constexpr int kDate = 20240103;

// Every data arrival goes to every block shown.
class FiguresView : public TestView
{
public:
    void OnDataArrived() override
    {
        TestView::OnDataArrived();
        for (CBlockBase* p : m_blocks) p->Data(TRUE);
    }
    std::vector<CBlockBase*> m_blocks;
};

// Little-endian fields of a pushed intraday record.
float RecordFloat(const ReviewRecord& r, size_t at)
{
    float f = 0;
    std::memcpy(&f, reinterpret_cast<const BYTE*>(&r) + at, 4);
    return f;
}
int RecordInt(const ReviewRecord& r, size_t at)
{
    int n = 0;
    std::memcpy(&n, reinterpret_cast<const BYTE*>(&r) + at, 4);
    return n;
}

// The trades of a record's trade block: their volumes added up.
double RecordTradeVolume(const ReviewRecord& r, int& nTrades)
{
    constexpr size_t kBlock = 292, kGroup = 56;
    double dSum = 0;
    nTrades = 0;
    const int nGroups = RecordInt(r, kBlock + 4);
    for (int g = 0; g < nGroups && kBlock + 8 + kGroup * static_cast<size_t>(g + 1) <= sizeof(r); ++g) {
        const size_t at = kBlock + 8 + kGroup * static_cast<size_t>(g);
        const int n = RecordInt(r, at + 4);
        for (int k = 0; k < n && k < 4; ++k, ++nTrades) dSum += RecordFloat(r, at + 8 + 12 * static_cast<size_t>(k) + 4);
    }
    return dSum;
}

// A whole number of a text such as "21971手" or "1300万元".
long TextNumber(const CString& s)
{
    return std::strtol(s.GetString(), nullptr, 10);
}

class DayFiguresSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blocktest::EnsureApp();
        StartCleanSession(dir.path());
        DefaultColorScheme(g_colorTable);
        view = std::make_unique<FiguresView>();
        host = std::make_unique<blocktest::TestHost>(1200, 760, &view->m_data);
    }
    void TearDown() override
    {
        view->m_blocks.clear();
        host.reset();
        view.reset();
    }
    // Clears the stock's figures, lets the block ask for them and waits for
    // its reply to store them.
    bool BasicsArrive(CBlockBase& block, CGoods& goods)
    {
        goods.m_fFloatShares = goods.m_fTotalShares = goods.m_fEps = goods.m_fNavPerShare = 0;
        goods.m_nReportDate = 0;
        view->m_blocks = {&block};
        block.AddData();
        const bool bArrived = PumpUntil([&] { return goods.m_nReportDate > 0; }, 20000);
        view->m_blocks.clear();
        block.RemoveData();
        return bArrived;
    }
    // The clock stands (almost) still at the time, inside its minute.
    bool StartAndLogIn(const char* pszTime)
    {
        m_nStartTime = std::atoi(pszTime);
        const std::vector<std::string> args{"--root", dir.path(), "--auth-port", "0", "--quote-port", "0",
                                            "--date", std::to_string(kDate), "--time", pszTime, "--push-ms", "50",
                                            "--speed", "0.001"};
        if (!sim.Start(MARKETSIM_PATH, args)) return false;
        int nAuth = 0, nQuote = 0;
        if (std::sscanf(sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d", &nAuth, &nQuote) != 2) return false;
        GetDataTables().LoadStockList();
        charttest::LoadTestFormulas();
        for (const char* pszFolder : {"data", "data\\shanghai", "data\\shanghai\\hisday", "data\\shanghai\\hismin",
                                      "data\\shanghai\\minute", "data\\shanghai\\buysell", "data\\shanghai\\buysell\\bs",
                                      "data\\shanghai\\buysell\\bg", "data\\shanghai\\bar"})
            CreateDirectory(pszFolder);
        view->Connect(nAuth);
        return PumpUntil([&] { return GetAppSession().m_bOnline && g_nServerDate == kDate; });
    }

    // The figures every screen shows for one code, read once all arrived.
    struct Figures
    {
        float fQuoteVolume = 0, fQuoteAmount = 0;  // quote units
        float fMinuteVolume = 0, fMinuteAmount = 0;
        float fLast = 0, fMinutePrice = 0;         // the quote's last price, the running minute's
        double dMinuteVolumeSum = 0;               // the volume pane's minute volumes
        float fRunningMinuteVolume = 0;            // the last (running) minute's own volume
        float fBusiestMinuteVolume = 0;
        float fBarVolume = 0, fBarAmount = 0;      // hands, thousands of yuan
        RangeStatTexts stat;                       // the period statistics
    };
    void ReadFigures(int nFullCode, Figures& f)
    {
        CGoods* pGoods = GetDataTables().FindStock(nFullCode);
        ASSERT_NE(pGoods, nullptr);
        // The quote line of a side list: last, change, amount, volume...
        CIndexQuoteBlock quote;
        quote.m_nLayout = INDEX_LAYOUT_SIDE_LIST;
        quote.Init();
        quote.SetStockId(nFullCode);
        quote.SetRect(900, 0, 1200, 300);
        CMinuteChartBlock minutes(nFullCode);
        minutes.Init();
        minutes.SetRect(0, 0, 900, 380);
        CHisPic kline;
        kline.SetStockId(nFullCode);
        kline.Init();
        kline.SetRect(0, 380, 900, 760);
        view->m_blocks = {&quote, &minutes, &kline};
        quote.AddData();
        minutes.AddData();
        kline.AddData();
        // Every screen's figures of the moment: the minutes up to the running
        // one, the bars up to today's (a reply in pieces, or a push before
        // the history, may show less for a while).
        const int nMinutes = TimeToMinuteIndex(m_nStartTime) + 1;
        ASSERT_TRUE(PumpUntil([&] {
            return pGoods->m_fValues[FIELD_VOLUME] > 0 && minutes.m_nMinuteCount == nMinutes && kline.m_nDataEnd > 0 &&
                   !kline.m_bLocalData && kline.m_nDataEnd == kline.m_nBarCount &&
                   kline.m_pBars[kline.m_nDataEnd - 1].m_nDate == kDate;
        }, 20000)) << minutes.m_nMinuteCount << " minutes of " << nMinutes;
        // Whatever is still on its way.
        PumpFor(500);
        f.fQuoteVolume = pGoods->m_fValues[FIELD_VOLUME];
        f.fQuoteAmount = pGoods->m_fValues[FIELD_AMOUNT];
        const MinuteRecord& last = minutes.m_pMinutes[minutes.m_nMinuteCount - 1];
        f.fLast = pGoods->m_fValues[FIELD_LAST];
        f.fMinutePrice = last.price;
        f.fMinuteVolume = last.volume;
        f.fMinuteAmount = last.amount;
        for (int i = 0; i < minutes.m_nMinuteCount; ++i) f.dMinuteVolumeSum += minutes.m_pMinutes[i].minuteVolume;
        f.fRunningMinuteVolume = last.minuteVolume;
        for (int i = 0; i < minutes.m_nMinuteCount; ++i)
            f.fBusiestMinuteVolume = std::max(f.fBusiestMinuteVolume, minutes.m_pMinutes[i].minuteVolume);
        const BarRecord& today = kline.m_pBars[kline.m_nDataEnd - 1];
        EXPECT_EQ(today.m_nDate, kDate);
        f.fBarVolume = today.m_fVolume;
        f.fBarAmount = today.m_fAmount;
        f.stat = CalcMinuteRangeStat(minutes.m_pMinutes.get(), minutes.m_nMinuteCount, 0, minutes.m_nMinuteCount - 1,
                                     pGoods, FALSE);
        CDC* pDC = host->GetDC();
        minutes.Draw(pDC, TRUE);
        kline.Draw(pDC, TRUE);
        quote.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        view->m_blocks.clear();
        quote.RemoveData();
        minutes.RemoveData();
        kline.RemoveData();
    }

    // The day's trades so far as the tick-by-tick list holds them: their
    // volumes added up, and volume times price in dYuan.
    double TradeDetailSum(int nFullCode, double& dYuan, double* pLastPrice = nullptr)
    {
        CTradeDetailBlock trades;
        trades.SetRect(0, 0, 1000, 600);
        trades.SetStockId(nFullCode);
        trades.m_nWanted = 32767;
        view->m_blocks = {&trades};
        trades.AddData();
        EXPECT_TRUE(PumpUntil([&] { return trades.m_nCount > 0 && trades.m_nCachedTo == trades.m_nCount; }, 20000));
        PumpFor(500);
        double dVolume = 0;
        dYuan = 0;
        for (int i = 0; i < trades.m_nCount; ++i)
            if (const TradeDetailRecord* r = trades.GetRecord(i)) {
                dVolume += r->fVolume;
                dYuan += static_cast<double>(r->fVolume) * r->fPrice;
                if (pLastPrice) *pLastPrice = r->fPrice;
            }
        view->m_blocks.clear();
        trades.RemoveData();
        return dVolume;
    }

    // The newest intraday record the quote server pushed (11123) for a code
    // the simulator pushes: the record of the running minute.
    bool NewestPush(int nFullCode, ReviewRecord& out)
    {
        CGoods* pGoods = GetDataTables().FindStock(nFullCode);
        CHisDataSet* pSet = pGoods ? pGoods->GetDataSet(DATASET_INTRADAY, 0) : nullptr;
        if (!pSet) return false;
        // The subscription brings the day so far too, a record a minute: the
        // running minute's is the one taken at the clock's time (which all but
        // stands), wherever the set holds it.
        const auto newest = [&] {
            const ReviewRecord* pRecords = static_cast<CMinuteDataSet*>(pSet)->GetRecords();
            int k = -1;
            for (int i = 0; pRecords && i < pSet->m_nCount; ++i)
                if (k < 0 || pRecords[i].m_nTime > pRecords[k].m_nTime) k = i;
            return k;
        };
        const bool bArrived = PumpUntil(
            [&] {
                const int k = newest();
                return k >= 0 && static_cast<CMinuteDataSet*>(pSet)->GetRecords()[k].m_nTime >= m_nStartTime;
            },
            20000);
        // A few more pushes of the same minute.
        PumpFor(300);
        if (bArrived) out = static_cast<CMinuteDataSet*>(pSet)->GetRecords()[newest()];
        pGoods->ReleaseDataSet(pSet);
        return bArrived;
    }

    int m_nStartTime = 0;
    testsupport::TempDir dir;
    testsupport::MessageBoxRecorder boxes;
    ChildProcess sim;
    std::unique_ptr<FiguresView> view;
    std::unique_ptr<blocktest::TestHost> host;
};

TEST_F(DayFiguresSimTest, OneStocksDayAgreesOnEveryScreen)
{
    // Thirty seconds into the minute that ends 10:01: half of its trades done.
    ASSERT_TRUE(StartAndLogIn("100030"));
    const int nCode = 600000;
    CGoods* pGoods = GetDataTables().FindStock(nCode);
    ASSERT_NE(pGoods, nullptr);
    Figures f;
    ReadFigures(nCode, f);
    if (HasFatalFailure()) return;
    host->SaveImage("day_figures_stock.png");

    // The quote line counts shares and tens of yuan.
    const double dShares = f.fQuoteVolume;
    const double dYuan = static_cast<double>(f.fQuoteAmount) * 10;
    ASSERT_GT(dShares, 0);
    const double dAverage = dYuan / dShares;
    EXPECT_GT(dAverage, pGoods->m_fValues[FIELD_LOW] * 0.99) << "an average price within the day's range";
    EXPECT_LT(dAverage, pGoods->m_fValues[FIELD_HIGH] * 1.01);

    // The minutes: the same cumulative figures, and minute volumes that add
    // up to them.
    EXPECT_NEAR(f.fMinuteVolume, dShares, 1);
    EXPECT_NEAR(static_cast<double>(f.fMinuteAmount) * 10, dYuan, dYuan * 1e-6 + 10);
    EXPECT_NEAR(f.dMinuteVolumeSum, dShares, 1);
    // The pushed intraday record of the running minute: the quote line's
    // figures, and a trade block whose trades (in shares) are the minute's.
    ReviewRecord push{};
    ASSERT_TRUE(NewestPush(nCode, push));
    EXPECT_EQ(push.m_nTime, 100030) << "the time its figures were taken, not its minute's start";
    EXPECT_NEAR(RecordFloat(push, 20 + 4 * FIELD_VOLUME), dShares, 1);
    EXPECT_NEAR(RecordFloat(push, 20 + 4 * FIELD_AMOUNT) * 10.0, dYuan, dYuan * 1e-6 + 10);
    int nPushTrades = 0;
    EXPECT_NEAR(RecordTradeVolume(push, nPushTrades), f.fRunningMinuteVolume, 1);
    EXPECT_GT(nPushTrades, 0);
    // Today's day bar: hands and thousands of yuan.
    EXPECT_NEAR(f.fBarVolume * 100.0, dShares, 100);
    EXPECT_NEAR(f.fBarAmount * 1000.0, dYuan, dYuan * 1e-6 + 1000);
    // The period statistics over the day so far: hands and 10,000 yuan.
    EXPECT_NEAR(TextNumber(f.stat.strVolume) * 100.0, dShares, 100) << f.stat.strVolume.GetString();
    EXPECT_NEAR(TextNumber(f.stat.strAmount) * 10000.0, dYuan, 10000) << f.stat.strAmount.GetString();
    EXPECT_NE(f.stat.strVolume.Find("手"), -1);
    EXPECT_NE(f.stat.strAmount.Find("万元"), -1);
    // The turnover of the quote line (percent of the circulating shares).
    if (pGoods->m_fFloatShares > 0) {
        EXPECT_NEAR(pGoods->GetFieldValue(FIELD_TURNOVER), dShares / (pGoods->m_fFloatShares * 1e4) * 100, 1e-3);
    }

    // The tick-by-tick trades and the price-volume table: shares and yuan.
    double dTradeYuan = 0, dLastTradePrice = 0;
    const double dTradeShares = TradeDetailSum(nCode, dTradeYuan, &dLastTradePrice);
    EXPECT_DOUBLE_EQ(dTradeShares, dShares) << "every trade of the day so far, and no more";
    EXPECT_NEAR(dTradeYuan, dYuan, dYuan * 1e-5);
    CPriceTableBlock table;
    table.SetRect(0, 0, 1000, 600);
    table.SetStockId(nCode);
    view->m_blocks = {&table};
    table.AddData();
    ASSERT_TRUE(PumpUntil([&] { return table.GetLevelCount() > 0; }, 20000));
    PumpFor(500);
    double dLevelShares = 0;
    for (const PriceVolLevel& l : table.m_arrLevels) dLevelShares += l.fVolume;
    // The last price is the last trade's, also for the running minute (its
    // trades are still on their way to the minute's close).
    EXPECT_NEAR(dLastTradePrice, f.fLast, 0.0005);
    EXPECT_NEAR(f.fMinutePrice, f.fLast, 0.0005);
    EXPECT_DOUBLE_EQ(dLevelShares, dShares);
    view->m_blocks.clear();
    table.RemoveData();

    // Its row in the quote list (Shanghai A shares by code: it comes first).
    CStockListBlock list;
    list.m_group.m_strClass = SYSTEM_GROUP_CLASS;
    list.m_group.m_strName = "沪A股";
    list.m_group.m_nTypeMask = GetCategoryMask("沪A股");
    list.Init();
    list.SetRect(0, 0, 1200, 760);
    list.m_group.m_nSortField = FIELD_CODE;
    list.m_group.m_nSortDir = 1;
    int nVolumeColumn = -1;
    for (size_t i = 0; i < list.m_fields.size(); ++i)
        if (list.m_fields[i]->m_nFieldId == FIELD_VOLUME) nVolumeColumn = static_cast<int>(i);
    ASSERT_GE(nVolumeColumn, 0) << "the default columns show 总手";
    view->m_blocks = {&list};
    list.AddData();
    const CQuoteRow* pRow = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (const CQuoteRow* p : list.m_visibleRows)
            if (p->m_nFullCode == nCode && p->m_fValues[nVolumeColumn] > 0) pRow = p;
        return pRow != nullptr;
    }, 20000));
    EXPECT_NEAR(pRow->m_fValues[nVolumeColumn], dShares, 1);
    view->m_blocks.clear();
    list.RemoveData();
}

TEST_F(DayFiguresSimTest, AnIndexsDayAgreesOnEveryScreen)
{
    // In the afternoon, inside the minute that ends 14:01.
    ASSERT_TRUE(StartAndLogIn("140059"));
    Figures f;
    ReadFigures(1, f);
    if (HasFatalFailure()) return;
    host->SaveImage("day_figures_index.png");

    // An index's quote counts hands and 100,000 yuan.
    const double dHands = f.fQuoteVolume;
    const double dYuan = static_cast<double>(f.fQuoteAmount) * 100000;
    ASSERT_GT(dHands, 0);
    ASSERT_GT(dYuan, 0) << "no amount wrapped below zero";
    // Its members' shares cost a few yuan to a few tens of yuan, not points.
    EXPECT_GT(dYuan / (dHands * 100), 1);
    EXPECT_LT(dYuan / (dHands * 100), 100);
    EXPECT_NEAR(f.fMinuteVolume, dHands, 1);
    EXPECT_NEAR(f.dMinuteVolumeSum, dHands, 1);
    EXPECT_NEAR(f.fBarVolume, dHands, 1);
    EXPECT_GT(f.fBarAmount, 0);
    EXPECT_NEAR(f.fBarAmount * 1000.0, dYuan, 100000 + dYuan * 1e-5);
    EXPECT_NEAR(TextNumber(f.stat.strVolume), dHands, 1) << f.stat.strVolume.GetString();

    // The lead-line chart of the market-index page: the lead line is the
    // unweighted index in the index's points, so the price scale stays
    // within a few percent of the previous close (a lead line in yuan per
    // share stretched it to +-100% and flattened the index to a line).
    CGoods* pIndex = GetDataTables().FindStock(1);
    ASSERT_NE(pIndex, nullptr);
    CMinuteChartBlock lead(1);
    lead.m_nLayoutMode = 3;
    lead.Init();
    ASSERT_EQ(lead.m_nDataKind, 6);
    lead.SetRect(0, 0, 900, 500);
    view->m_blocks = {&lead};
    lead.AddData();
    ASSERT_TRUE(PumpUntil([&] { return lead.m_nMinuteCount > 0; }, 20000));
    PumpFor(300);
    const float fPreClose = pIndex->m_fValues[FIELD_PRECLOSE];
    ASSERT_GT(fPreClose, 0);
    for (int i = 0; i < lead.m_nMinuteCount; ++i)
        ASSERT_NEAR(lead.m_pMinutes[i].avgPrice, lead.m_pMinutes[i].price, fPreClose * 0.05) << "minute " << i;
    CDC* pLeadDC = host->GetDC();
    lead.Draw(pLeadDC, TRUE);
    host->ReleaseDC(pLeadDC);
    EXPECT_LT(lead.m_pricePane.m_fMaxPrice, fPreClose * 1.1f);
    EXPECT_GT(lead.m_pricePane.m_fMinPrice, fPreClose * 0.9f);
    view->m_blocks.clear();
    lead.RemoveData();

    // The pushed record of the running minute: hands and 100,000 yuan, its
    // trades in hands.
    ReviewRecord push{};
    ASSERT_TRUE(NewestPush(1, push));
    EXPECT_NEAR(RecordFloat(push, 20 + 4 * FIELD_VOLUME), dHands, 1);
    EXPECT_NEAR(RecordFloat(push, 20 + 4 * FIELD_AMOUNT) * 100000.0, dYuan, dYuan * 1e-6 + 100000);
    int nPushTrades = 0;
    EXPECT_NEAR(RecordTradeVolume(push, nPushTrades), f.fRunningMinuteVolume, 1);
    EXPECT_GT(nPushTrades, 0);

    // The tick-by-tick trades count hands too: they add up to the quote.
    double dTradeYuan = 0;
    EXPECT_NEAR(TradeDetailSum(1, dTradeYuan), dHands, 1);

    // The index page's latest trades: each in hands, no more than the
    // minute's, painted apart from its price in the side column.
    CInOutVolBlock inout;
    inout.SetStockId(1);
    inout.Init();
    ASSERT_TRUE(inout.m_bIndex);
    const int cw = host->GetCharSize(FALSE).cx;
    inout.SetRect(0, 0, 25 * cw, 12 * (host->GetCharSize(FALSE).cy + 1) + 2);
    view->m_blocks = {&inout};
    inout.AddData();
    ASSERT_TRUE(PumpUntil([&] { return inout.m_trades.Count() > 0; }, 20000));
    PumpFor(300);
    for (const InOutTradeRow& row : inout.m_trades.m_rows) {
        EXPECT_GT(row.m_fVolume, 0);
        EXPECT_LE(row.m_fVolume, f.fBusiestMinuteVolume) << row.m_nTime;
    }
    blocktest::DrawnTexts drawn;
    CDC* pDC = host->GetDC();
    inout.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("day_figures_index_trades.png");
    CString strNewest;
    strNewest.Format("%ld", std::lround(inout.m_trades.m_rows.back().m_fVolume));
    EXPECT_TRUE(drawn.Has(strNewest)) << "an index's trade volume is shown whole, in hands";
    EXPECT_EQ(drawn.Overlapping(), std::vector<std::string>{});
    EXPECT_EQ(drawn.CutOff(), std::vector<std::string>{});
    view->m_blocks.clear();
    inout.RemoveData();
}

TEST_F(DayFiguresSimTest, OneStocksCapitalAgreesOnEveryScreen)
{
    ASSERT_TRUE(StartAndLogIn("100030"));
    const int nCode = 600000;
    CGoods* pGoods = GetDataTables().FindStock(nCode);
    ASSERT_NE(pGoods, nullptr);
    // The stock list the simulator served holds the capital in the record's
    // unit; the single-stock page's figures (11261) and the F10 figures
    // (11121) bring the same.
    const float fListFloat = pGoods->m_fFloatShares, fListTotal = pGoods->m_fTotalShares;
    ASSERT_GT(fListFloat, 0);
    EXPECT_NEAR(fListTotal / fListFloat, 1.5, 1e-3);
    auto arrived = [&](CBlockBase& block) { return BasicsArrive(block, *pGoods); };
    CStockPage page;
    page.SetStockId(nCode);
    page.Init();
    page.SetRect(0, 0, 1200, 760);
    ASSERT_TRUE(arrived(page));
    EXPECT_NEAR(pGoods->m_fFloatShares, fListFloat, 0.01);
    EXPECT_NEAR(pGoods->m_fTotalShares, fListTotal, 0.01);
    CF10BaseBlock base;
    base.SetStockId(nCode);
    base.m_nStockId = nCode;
    base.SetRect(0, 0, 300, 300);
    ASSERT_TRUE(arrived(base));
    EXPECT_NEAR(pGoods->m_fFloatShares, fListFloat, 0.01);
    EXPECT_NEAR(pGoods->m_fTotalShares, fListTotal, 0.01);

    // The circulating shares the quote panel's 换手率 divides by: the day's
    // shares over the turnover in percent.
    Figures f;
    ReadFigures(nCode, f);
    if (HasFatalFailure()) return;
    const double dShares = f.fQuoteVolume;
    const double dTurnover = pGoods->GetFieldValue(FIELD_TURNOVER);
    ASSERT_GT(dTurnover, 0);
    const double dCapital = dShares / dTurnover * 100;
    // A listed company of this market circulates millions to billions of
    // shares, not thousands.
    EXPECT_GT(dCapital, 1e7);
    EXPECT_LT(dCapital, 1e11);
    // The stock page's quote panel shows the turnover the server reckons:
    // the same, painted as "x.xx%".
    CQuote5Block panel;
    panel.SetStockId(nCode);
    panel.Init();
    panel.SetRect(900, 0, 1200, 700);
    const CQuoteCell* pTurnover = nullptr;
    for (const CQuoteCell& c : panel.m_cells)
        if (c.m_nFieldId == FIELD_TURNOVER) pTurnover = &c;
    ASSERT_NE(pTurnover, nullptr);
    // Without the capital in the record the panel has only the server's
    // figure to show.
    const float fFloat = pGoods->m_fFloatShares;
    pGoods->m_fFloatShares = 0;
    view->m_blocks = {&panel};
    panel.AddData();
    ASSERT_TRUE(PumpUntil([&] { return pTurnover->m_fValue > 0; }, 20000));
    pGoods->m_fFloatShares = fFloat;
    EXPECT_NEAR(pTurnover->m_fValue, dTurnover, 0.011);
    blocktest::DrawnTexts drawn;
    CDC* pPanelDC = host->GetDC();
    panel.Draw(pPanelDC, TRUE);
    host->ReleaseDC(pPanelDC);
    CString strTurnover;
    strTurnover.Format("%.02f%%", pTurnover->m_fValue);
    EXPECT_TRUE(drawn.Has(strTurnover)) << strTurnover.GetString();
    view->m_blocks.clear();
    panel.RemoveData();

    // The market's statistics count the bids of every Shanghai security in
    // 万手: per security about as many hands as this stock's five levels
    // hold (they count shares).
    double dStockBidHands = 0;
    for (int f : {int(FIELD_BID1_VOLUME), int(FIELD_BID2_VOLUME), int(FIELD_BID3_VOLUME), 33, 35})
        dStockBidHands += pGoods->m_fValues[f] / 100.0;
    ASSERT_GT(dStockBidHands, 0);
    int nShanghai = 0;
    for (int i = 0; i < GetDataTables().GetStockCount(); ++i)
        if (CGoods* g = GetDataTables().GetStockAt(i); g && g->m_cMarket == 0 && !g->IsIndex()) ++nShanghai;
    CIndexQuoteBlock stats;
    stats.m_nLayout = INDEX_LAYOUT_MARKET_STATS;
    stats.Init();
    stats.SetStockId(1);
    stats.SetRect(900, 0, 1200, 300);
    ASSERT_EQ(stats.m_arCells.size(), 11u);
    view->m_blocks = {&stats};
    stats.AddData();
    ASSERT_TRUE(PumpUntil([&] { return stats.m_arCells[0]->m_fValue > 0; }, 20000));
    const double dPerSecurity = stats.m_arCells[0]->m_fValue * 10000.0 / nShanghai;
    EXPECT_GT(dPerSecurity, dStockBidHands / 10) << stats.m_arCells[0]->m_fValue << " 万手 over " << nShanghai;
    EXPECT_LT(dPerSecurity, dStockBidHands * 10) << stats.m_arCells[0]->m_fValue << " 万手 over " << nShanghai;
    view->m_blocks.clear();
    stats.RemoveData();

    // F10's rows in millions of shares, one decimal.
    const CString strFloat = CF10BaseBlock::RowValue(*pGoods, 3);
    const CString strTotal = CF10BaseBlock::RowValue(*pGoods, 2);
    EXPECT_NEAR(std::atof(strFloat.GetString()) * 1e6, dCapital, 0.05e6 + dCapital * 1e-6) << strFloat.GetString();
    EXPECT_NEAR(std::atof(strTotal.GetString()) * 1e6, dCapital * 1.5, 0.05e6 + dCapital * 1e-6)
        << strTotal.GetString();
    // The period statistics: the capital in 万股 and the same turnover.
    EXPECT_NEAR(std::atof(f.stat.strCapital.GetString()) * 1e4, dCapital, 0.05e4 + dCapital * 1e-6)
        << f.stat.strCapital.GetString();
    EXPECT_NE(f.stat.strCapital.Find("万股"), -1);
    EXPECT_NEAR(std::atof(f.stat.strTurnover.GetString()), dTurnover, 0.0015) << f.stat.strTurnover.GetString();
}


// The single-stock page (11261) and the F10 basic-data pane (11121) read the
// same figures of a loss-making company: negative earnings per share, shown
// with its sign, and neither reply changes what the other stored.
TEST_F(DayFiguresSimTest, ALossReadsAlikeOnTheStockPageAndTheF10Pane)
{
    ASSERT_TRUE(StartAndLogIn("100030"));
    CGoods* pGoods = nullptr;
    for (CGoods* p : GetDataTables().GetStocks())
        if (p->m_fEps < -0.01f && p->m_nCode >= 600000 && p->m_nCode < 700000) {
            pGoods = p;
            break;
        }
    ASSERT_NE(pGoods, nullptr) << "the market lists a Shanghai stock with a loss";
    const int nCode = pGoods->GetFullCode();
    RecordProperty("stock", nCode);
    const float fListEps = pGoods->m_fEps;
    CStockPage page;
    page.SetStockId(nCode);
    page.Init();
    page.SetRect(0, 0, 1200, 760);
    ASSERT_TRUE(BasicsArrive(page, *pGoods));
    // What the record holds after each reply, as the panes draw it.
    auto held = [&] {
        CString s;
        s.Format("%.3f %.3f %.2f %.2f %d %.3f|", pGoods->m_fEps, pGoods->m_fNavPerShare, pGoods->m_fTotalShares,
                 pGoods->m_fFloatShares, pGoods->m_nReportDate, pGoods->m_fPeRatio);
        return s + pGoods->m_strBasicText + "|" + pGoods->m_strAdvice;
    };
    const CString strFromPage = held();
    EXPECT_NEAR(pGoods->m_fEps, fListEps, 0.001);
    EXPECT_LT(pGoods->m_fNavPerShare, 2.5f) << "net assets are worked from the loss";
    ASSERT_NE(pGoods->m_fPeRatio, 0);
    const float fEps = pGoods->m_fEps;
    CF10BaseBlock base;
    base.SetStockId(nCode);
    base.m_nStockId = nCode;
    base.SetRect(0, 0, 300, 300);
    ASSERT_TRUE(BasicsArrive(base, *pGoods));
    // The F10 reply carries no ratios: the page's stay.
    EXPECT_EQ(held(), strFromPage);
    CString strEps;
    strEps.Format("%.03f", fEps);
    EXPECT_EQ(CF10BaseBlock::RowValue(*pGoods, 4), strEps);
    EXPECT_EQ(strEps.Left(1), "-");
}

TEST_F(DayFiguresSimTest, ABondsOrderBookCountsInItsVolumeUnit)
{
    // A bond counts its volume in hands; its order book must count in hands
    // too, or the five-level board, the 买卖力道 pane and the order queue
    // disagree by a factor of 100. A stock (shares throughout) is the
    // reference row.
    ASSERT_TRUE(StartAndLogIn("100030"));
    struct Case
    {
        int nCode;
        int nKind;
        double dSharesPerUnit;
    };
    const Case cases[] = {{600000, 1, 1}, {10101, 5, 100}, {1100101, 6, 100}};
    const int kBidVolume[5] = {FIELD_BID1_VOLUME, FIELD_BID2_VOLUME, FIELD_BID3_VOLUME, 33, 35};
    const int kAskVolume[5] = {FIELD_ASK1_VOLUME, FIELD_ASK2_VOLUME, FIELD_ASK3_VOLUME, 37, 39};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCode);
        CGoods* pGoods = GetDataTables().FindStock(c.nCode);
        ASSERT_NE(pGoods, nullptr);
        ASSERT_EQ(pGoods->m_cKind, c.nKind);
        ASSERT_DOUBLE_EQ(pGoods->SharesPerVolumeUnit(), c.dSharesPerUnit);

        CQuote5Block five;
        five.Init();
        five.SetStockId(c.nCode);
        five.SetRect(900, 0, 1200, 700);
        CMinuteChartBlock force(c.nCode);
        force.m_nLayoutMode = 1;  // price, volume and 买卖力道
        force.Init();
        ASSERT_EQ(force.m_nDataKind, 1);
        force.SetRect(0, 0, 900, 500);
        CL2RankBlock queue;
        queue.SetStockId(c.nCode);
        queue.Init();
        queue.SetRect(0, 500, 900, 760);
        auto cellOf = [&](int nField) -> const CQuoteCell* {
            for (const CQuoteCell& cell : five.m_cells)
                if (cell.m_nFieldId == nField) return &cell;
            return nullptr;
        };
        const CQuoteCell* pBid1 = cellOf(FIELD_BID1_VOLUME);
        const CQuoteCell* pVolume = cellOf(FIELD_VOLUME);
        ASSERT_NE(pBid1, nullptr);
        ASSERT_NE(pVolume, nullptr);
        pGoods->m_fValues[FIELD_BID1_VOLUME] = 0;
        view->m_blocks = {&five, &force, &queue};
        five.AddData();
        force.AddData();
        queue.AddData();
        ASSERT_TRUE(PumpUntil([&] {
            return pBid1->m_fValue > 0 && force.m_nMinuteCount > 0 && queue.m_queue[0].nFullCode == c.nCode &&
                   queue.m_queue[1].nFullCode == c.nCode && queue.m_queue[0].nLevels == 5 &&
                   queue.m_queue[1].nLevels == 5;
        }, 20000));
        PumpFor(500);

        // The order queue counts shares: the orders of a level add up to the
        // board's level volume in shares.
        double dBids = 0, dAsks = 0;
        for (int k = 0; k < 5; ++k) {
            const double dBid = pGoods->m_fValues[kBidVolume[k]], dAsk = pGoods->m_fValues[kAskVolume[k]];
            dBids += dBid;
            dAsks += dAsk;
            double dQueueBid = 0, dQueueAsk = 0;
            for (int v : queue.m_queue[1].levels[static_cast<size_t>(k)].volumes) dQueueBid += v;
            for (int v : queue.m_queue[0].levels[static_cast<size_t>(k)].volumes) dQueueAsk += v;
            EXPECT_DOUBLE_EQ(dBid * c.dSharesPerUnit, dQueueBid) << "bid level " << k + 1;
            EXPECT_DOUBLE_EQ(dAsk * c.dSharesPerUnit, dQueueAsk) << "ask level " << k + 1;
        }
        // The 买卖力道 pane of the running minute: the same five levels, in
        // the same unit as the board.
        const MinuteRecord& running = force.m_pMinutes[force.m_nMinuteCount - 1];
        EXPECT_DOUBLE_EQ(running.buyForce, dBids);
        EXPECT_DOUBLE_EQ(running.sellForce, dAsks);
        // The average price line lies among the prices traded: the minutes'
        // amounts and volumes are read in the stock's units (a bond's
        // amount counts whole 100,000 yuan: within a percent).
        for (int i = 0; i < force.m_nMinuteCount; ++i) {
            const MinuteRecord& m = force.m_pMinutes[i];
            if (m.volume == 0) continue;
            EXPECT_GE(m.avgPrice, force.m_fLow * 0.99f) << "minute " << i;
            EXPECT_LE(m.avgPrice, force.m_fHigh * 1.01f) << "minute " << i;
        }

        // On the board a level volume and 总手 read in one unit: hands, whole
        // for a bond, shares over 100 for a stock.
        ASSERT_GT(pVolume->m_fValue, 0);
        blocktest::DrawnTexts drawn;
        CDC* pDC = host->GetDC();
        five.Draw(pDC, TRUE);
        force.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        CString strBid1, strVolume;
        strBid1.Format("%ld", std::lround(pBid1->m_fValue / (c.dSharesPerUnit == 1 ? 100 : 1)));
        strVolume.Format("%ld", std::lround(pVolume->m_fValue / (c.dSharesPerUnit == 1 ? 100 : 1)));
        EXPECT_TRUE(drawn.Has(strBid1)) << strBid1.GetString();
        EXPECT_TRUE(drawn.Has(strVolume)) << strVolume.GetString();
        if (c.nKind == 5) host->SaveImage("day_figures_bond_book.png");
        view->m_blocks.clear();
        five.RemoveData();
        force.RemoveData();
        queue.RemoveData();
    }
}

}  // namespace
