// One security's day, as every screen gets it from the market simulator on
// loopback, with the simulated clock standing inside a minute: the quote
// line, its row in the quote list, the intraday minutes, the newest day bar,
// the tick-by-tick trades and the price-volume table, and the period
// statistics over the whole day so far all tell the same volume and amount,
// each in the unit its screen counts in (a stock's quote in shares and tens of
// yuan, an index's in hands and 100,000 yuan, bars in hands and thousands of
// yuan, the statistics in hands and 10,000 yuan).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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
#include "charts/history/HisPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "data/StockGroup.h"
#include "dialogs/RangeStat.h"
#include "level2/L2Records.h"
#include "level2/PriceTableBlock.h"
#include "level2/TradeDetailBlock.h"
#include "net/AppSession.h"
#include "net/QuoteServerSocket.h"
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
    // The clock stands (almost) still at the time, inside its minute.
    bool StartAndLogIn(const char* pszTime)
    {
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
        double dMinuteVolumeSum = 0;               // the volume pane's minute volumes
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
        ASSERT_TRUE(PumpUntil([&] {
            return pGoods->m_fValues[FIELD_VOLUME] > 0 && minutes.m_nMinuteCount > 0 && kline.m_nDataEnd > 0 &&
                   !kline.m_bLocalData && kline.m_nDataEnd == kline.m_nBarCount;
        }, 20000));
        // Whatever is still on its way.
        PumpUntil([] { return false; }, 500);
        f.fQuoteVolume = pGoods->m_fValues[FIELD_VOLUME];
        f.fQuoteAmount = pGoods->m_fValues[FIELD_AMOUNT];
        const MinuteRecord& last = minutes.m_pMinutes[minutes.m_nMinuteCount - 1];
        f.fMinuteVolume = last.volume;
        f.fMinuteAmount = last.amount;
        for (int i = 0; i < minutes.m_nMinuteCount; ++i) f.dMinuteVolumeSum += minutes.m_pMinutes[i].minuteVolume;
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
        EXPECT_NEAR(pGoods->GetFieldValue(FIELD_TURNOVER), dShares / (pGoods->m_fFloatShares * 1e6) * 100, 1e-3);
    }

    // The tick-by-tick trades and the price-volume table: shares and yuan.
    CTradeDetailBlock trades;
    trades.SetRect(0, 0, 1000, 600);
    trades.SetStockId(nCode);
    trades.m_nWanted = 32767;
    CPriceTableBlock table;
    table.SetRect(0, 0, 1000, 600);
    table.SetStockId(nCode);
    view->m_blocks = {&trades, &table};
    trades.AddData();
    table.AddData();
    ASSERT_TRUE(PumpUntil([&] {
        return trades.m_nCount > 0 && trades.m_nCachedTo == trades.m_nCount && table.GetLevelCount() > 0;
    }, 20000));
    PumpUntil([] { return false; }, 500);
    double dTradeShares = 0, dTradeYuan = 0, dLevelShares = 0;
    for (int i = 0; i < trades.m_nCount; ++i)
        if (const TradeDetailRecord* r = trades.GetRecord(i)) {
            dTradeShares += r->fVolume;
            dTradeYuan += static_cast<double>(r->fVolume) * r->fPrice;
        }
    for (const PriceVolLevel& l : table.m_arrLevels) dLevelShares += l.fVolume;
    EXPECT_DOUBLE_EQ(dTradeShares, dShares) << "every trade of the day so far, and no more";
    EXPECT_NEAR(dTradeYuan, dYuan, dYuan * 1e-5);
    EXPECT_DOUBLE_EQ(dLevelShares, dShares);
    view->m_blocks.clear();
    trades.RemoveData();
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
}

}  // namespace
