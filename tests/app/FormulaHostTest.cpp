// A stock's indicator value over its own day files, through the application's
// formula host; and the sector sort by such a value.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "StockTestSupport.h"
#include "TestSupport.h"
#include "app/AppFormulaHost.h"
#include "data/DataTables.h"
#include "controls/WorkerProgressDlg.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "platform/MessageBox.h"
#include "platform/StoreWatcher.h"
#include "platform/SystemPath.h"

using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

constexpr int kStockSH = 600000;
constexpr int kStockSZ = 1000001;
constexpr int kNoBars = 600036;
constexpr int kFirstDate = 20100104;  // bar i is dated kFirstDate + i

// Raw file values, prices x 1000.
struct RawBar
{
    int open, high, low, close, preClose, volume;
};

// Twelve days with a 2:1 split before bar 8 (its previous close is half the
// close before) and a small correction before bar 4.
std::vector<RawBar> SplitBars()
{
    std::vector<RawBar> bars;
    const int closes[] = {20000, 20400, 20800, 21000, 21300, 21100, 21500, 22000, 11200, 11400, 11100, 11600};
    for (int i = 0; i < 12; ++i) {
        const int c = closes[i];
        int pre = i == 0 ? c : closes[i - 1];
        if (i == 8) pre = 11000;
        if (i == 4) pre = 20790;
        bars.push_back({c - 100, c + 300, c - 200, c, pre, 1000 + 10 * i});
    }
    return bars;
}

std::string FileBytes(const std::vector<RawBar>& raw, int nExtraBase = 0)
{
    std::vector<BarFileRecord> recs;
    for (size_t i = 0; i < raw.size(); ++i) {
        BarFileRecord r;
        std::memset(&r, 0, sizeof(r));
        r.m_nDate = kFirstDate + static_cast<int>(i);
        r.m_nOpen = raw[i].open;
        r.m_nHigh = raw[i].high;
        r.m_nLow = raw[i].low;
        r.m_nClose = raw[i].close;
        r.m_nPreClose = raw[i].preClose;
        r.m_nVolume = raw[i].volume;
        r.m_nAmount = raw[i].volume * 20;
        r.m_nExtra1 = nExtraBase ? nExtraBase + static_cast<int>(i) + (50 + static_cast<int>(i)) * 1024 : 0;
        recs.push_back(r);
    }
    return std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(BarFileRecord));
}

// Prices in yuan carried back onto the newest bar's basis: the factor of bar
// i is the product of pre(j) / close(j - 1) over every later bar j.
struct Adjusted
{
    std::vector<double> open, high, low, close, volume;
};

Adjusted Adjust(const std::vector<RawBar>& raw)
{
    const int n = static_cast<int>(raw.size());
    Adjusted a;
    for (int i = 0; i < n; ++i) {
        double f = 1;
        for (int j = i + 1; j < n; ++j)
            f *= (raw[j].preClose / 1000.0) / (raw[j - 1].close / 1000.0);
        a.open.push_back(raw[i].open / 1000.0 * f);
        a.high.push_back(raw[i].high / 1000.0 * f);
        a.low.push_back(raw[i].low / 1000.0 * f);
        a.close.push_back(raw[i].close / 1000.0 * f);
        a.volume.push_back(raw[i].volume);
    }
    return a;
}

double Mean(const std::vector<double>& v, int nLast, int n)
{
    double s = 0;
    for (int i = nLast - n + 1; i <= nLast; ++i) s += v[i];
    return s / n;
}

void AddFormula(const char* pszName, const std::vector<std::pair<const char*, const char*>>& lines)
{
    auto def = std::make_unique<CIndicatorDef>();
    def->m_strName = pszName;
    for (const auto& [name, expr] : lines) def->AddLine(name, expr);
    ASSERT_GE(GetDataTables().GetFormulas().AddFormula(def.get()), 0);
    def.release();
}

class GoodsIndicatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data_testing::ResetTables();
        SetAppFolder(FromRealPath(m_dir.path()));
        GetDataTables().m_nTradeDate = 20100301;  // today's index bar lies after the files' dates
        m_pSH = Stock(kStockSH, "浦发银行");
        m_pSZ = Stock(kStockSZ, "深发展Ａ");
        m_pNoBars = Stock(kNoBars, "招商银行");
        WriteDayFile(m_pSH, SplitBars());
        // The Shenzhen stock's bars: no capital change, rising by 0.1 a day.
        std::vector<RawBar> sz;
        for (int i = 0; i < 12; ++i) sz.push_back({5000 + 100 * i, 5100 + 100 * i, 4900 + 100 * i, 5000 + 100 * i,
                                                   i ? 4900 + 100 * i : 5000, 500});
        WriteDayFile(m_pSZ, sz);
        m_sz = sz;

        // Both index stores: Shanghai closes 3000 + i, Shenzhen 10000 + i; the
        // Shanghai file lacks the newest stock date.
        std::vector<RawBar> sh, szi;
        for (int i = 0; i < 12; ++i) {
            if (i < 11) sh.push_back({0, 0, 0, (3000 + i) * 1000, 0, 1});
            szi.push_back({0, 0, 0, (10000 + i) * 1000, 0, 1});
        }
        WriteFileBytes(ToRealPath(GetDataTables().FindStock(FULLCODE_SH_INDEX)->GetHisDayFilePath(1)), FileBytes(sh, 300));
        WriteFileBytes(ToRealPath(GetDataTables().FindStock(FULLCODE_SZ_INDEX)->GetHisDayFilePath(1)), FileBytes(szi, 600));
        GetDataTables().m_indexBarsSH.Load(1, 1);
        GetDataTables().m_indexBarsSZ.Load(1, 1);

        AddFormula("MA5", {{"M", "MA(CLOSE,5)"}});
        AddFormula("PX", {{"CL", "CLOSE"}, {"OHL", "OPEN+HIGH+LOW"}, {"VV", "VOL"}});
        AddFormula("MYREF", {{"Y", "MA5#M*2"}});
        AddFormula("IDX", {{"I", "INDEXC"}, {"ADV", "INDEXADV"}, {"DEC", "INDEXDEC"}});
        AddFormula("BIG", {{"B", "BIGBAR_BUY"}, {"S", "BIGBAR_SELL"}});
        AddFormula("ISI", {{"X", "ISINDEX+1"}});
        SetFormulaHost(&m_host);
    }

    void TearDown() override
    {
        SetFormulaHost(nullptr);
        data_testing::ResetTables();
    }

    CGoods* Stock(int nFullCode, const char* pszName)
    {
        auto* p = new CGoods;
        p->m_cMarket = static_cast<signed char>(nFullCode / 1000000);
        p->m_nCode = nFullCode % 1000000;
        char name[8] = {};
        std::memcpy(name, pszName, std::min<size_t>(std::strlen(pszName), 8));
        p->SetName(name);
        p->SetTypeMask();
        EXPECT_GE(GetDataTables().AddStock(p), 0);
        return p;
    }

    void WriteDayFile(CGoods* p, const std::vector<RawBar>& raw)
    {
        WriteFileBytes(ToRealPath(p->GetHisDayFilePath(1)), FileBytes(raw));
    }

    TempDir m_dir;
    CAppFormulaHost m_host;
    CGoods* m_pSH = nullptr;
    CGoods* m_pSZ = nullptr;
    CGoods* m_pNoBars = nullptr;
    std::vector<RawBar> m_sz;
};

TEST_F(GoodsIndicatorTest, LineValueOverTheAdjustedBarsAtEachBarBack)
{
    const Adjusted a = Adjust(SplitBars());
    const int n = 12;
    struct Row
    {
        const char* line;
        int back;
        double expected;  // NAN: the computation fails
    } rows[] = {
        {"MA5-M", 0, Mean(a.close, n - 1, 5)},
        {"MA5-M", 1, Mean(a.close, n - 2, 5)},
        {"MA5-M", 4, Mean(a.close, n - 5, 5)},     // spans the split
        {"MA5-M", -3, Mean(a.close, n - 1, 5)},    // negative counts as 0
        {"MA5-M", n - 5, Mean(a.close, 4, 5)},     // the first bar with five before it
        {"MA5-M", n - 4, NAN},                     // too few bars for the average
        {"MA5-M", n, NAN},                         // before the first bar
        {"MA5-M", n + 7, NAN},
        {"PX-CL", 0, a.close[n - 1]},              // the newest bar is not scaled
        {"PX-CL", 5, a.close[n - 6]},              // before the split: halved
        {"PX-CL", n - 1, a.close[0]},              // both changes applied
        {"PX-OHL", 9, a.open[2] + a.high[2] + a.low[2]},
        {"PX-VV", 11, a.volume[0]},                // volumes stay as they were
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.line << " back " << row.back);
        const double d = m_pSH->CalcIndicatorValue(row.line, row.back);
        if (std::isnan(row.expected)) EXPECT_EQ(d, 0);
        else EXPECT_NEAR(d, row.expected, std::fabs(row.expected) * 1e-5);
    }
    // A value of any bar back is no list figure: none is kept.
    EXPECT_TRUE(m_pSH->m_mapIndicatorValues.empty());
    // A sanity check of the expectations themselves: the split halves the
    // older prices.
    EXPECT_NEAR(a.close[7], 22.0 * 11.0 / 22.0, 1e-9);
}

TEST_F(GoodsIndicatorTest, MissingTextDefinitionLineOrBarsGiveZeroAndStoreNothing)
{
    const char* texts[] = {"NOPE-M", "MA5-Z", "MA5", "-M", "MA5-", "", "ma5-M", "MA5 -M"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(m_pSH->CalcIndicatorValue(text, 0), 0);
    }
    EXPECT_TRUE(m_pSH->m_mapIndicatorValues.empty());

    EXPECT_EQ(m_pNoBars->CalcIndicatorValue("PX-CL", 0), 0);
    EXPECT_TRUE(m_pNoBars->m_mapIndicatorValues.empty());
    // The day file gone, the value is gone too.
    ASSERT_NE(m_pSH->CalcIndicatorValue("PX-CL", 0), 0);
    std::filesystem::remove(ToRealPath(m_pSH->GetHisDayFilePath(1)));
    EXPECT_EQ(m_pSH->CalcIndicatorValue("PX-CL", 0), 0);
}

// The list's figure: the line on the last whole day's bar, kept while its
// inputs stay and computed again the moment one moves - the formulas (told
// by their owners), the index bars, the day file, the day itself - so a
// column never shows figures of two formulas, two index files or two days.
TEST_F(GoodsIndicatorTest, TheListsFigureFollowsEveryInputItIsComputedFrom)
{
    const Adjusted a = Adjust(SplitBars());
    const int nNewest = kFirstDate + 11;
    GetDataTables().m_nTradeDate = nNewest + 1;
    testsupport::ServerClockAt clock(nNewest + 1, 103000);
    ASSERT_EQ(GetDataTables().GetLastWholeDay(), nNewest);
    double d = 0;
    ASSERT_TRUE(m_pSH->GetDayIndicatorValue("PX-CL", d));
    EXPECT_NEAR(d, a.close[11], 1e-4);
    // A value some bars back (海底火山's TOP-TOP of an earlier day) is not
    // the figure.
    EXPECT_NEAR(m_pSH->CalcIndicatorValue("PX-CL", 2), a.close[9], 1e-4);
    EXPECT_NEAR(m_pSH->GetCachedIndicatorValue("PX-CL"), a.close[11], 1e-4);

    // A parameter or line changed and told: every stock computes again.
    CIndicatorDef* pDef = GetDataTables().GetFormulas().FindFormula("PX");
    pDef->FindLine("CL")->m_strExpr = "CLOSE*2";
    AnnounceStoreChange(STORED_FORMULAS);
    EXPECT_NEAR(m_pSH->GetCachedIndicatorValue("PX-CL"), 2 * a.close[11], 1e-3);
    // Another indicator's line read through a third: the reader follows.
    pDef->FindLine("CL")->m_strExpr = "CLOSE";
    AddFormula("REF2", {{"R", "PX#CL+1"}});
    AnnounceStoreChange(STORED_FORMULAS);
    EXPECT_NEAR(m_pSH->GetCachedIndicatorValue("REF2-R"), a.close[11] + 1, 1e-3);
    pDef->FindLine("CL")->m_strExpr = "CLOSE*3";
    AnnounceStoreChange(STORED_FORMULAS);
    EXPECT_NEAR(m_pSH->GetCachedIndicatorValue("REF2-R"), 3 * a.close[11] + 1, 1e-3);

    // The index bars read again (a chart wrote the index's day file): the
    // breadth figures are the new file's on every row, not on new rows only.
    EXPECT_EQ(m_pSZ->GetCachedIndicatorValue("IDX-ADV"), 600 + 11);
    WriteFileBytes(ToRealPath(GetDataTables().FindStock(FULLCODE_SZ_INDEX)->GetHisDayFilePath(1)),
                   FileBytes(std::vector<RawBar>(12, RawBar{0, 0, 0, 10000000, 0, 1}), 700));
    GetDataTables().m_indexBarsSZ.Load(1, 1);
    EXPECT_EQ(m_pSZ->GetCachedIndicatorValue("IDX-ADV"), 700 + 11);

    // A stock whose bars end before the last whole day has no figure of it.
    {
        testsupport::ServerClockAt later(nNewest + 4, 153000);
        GetDataTables().m_nTradeDate = nNewest + 4;
        EXPECT_FALSE(m_pSH->GetDayIndicatorValue("PX-CL", d));
        EXPECT_EQ(d, 0);
    }
}

TEST_F(GoodsIndicatorTest, TheColumnsReadTheClosedDayOnceTheSessionHasEnded)
{
    // The file's newest bar is the trading date's (a chart wrote it, or the
    // day download after the close).
    const std::vector<RawBar> raw = SplitBars();
    const int nTradeDate = kFirstDate + 11;
    GetDataTables().m_nTradeDate = nTradeDate;
    {
        testsupport::ServerClockAt clock(nTradeDate, 103000);
        EXPECT_NEAR(m_pSH->GetCachedIndicatorValue("PX-CL"), raw[10].close / 1000.0, 1e-4) << "the day before";
    }
    {
        // The close moves the last whole day: the value kept is not the column's.
        testsupport::ServerClockAt clock(nTradeDate, 150500);
        EXPECT_NEAR(m_pSH->GetCachedIndicatorValue("PX-CL"), raw[11].close / 1000.0, 1e-4) << "the closed day";
        // A day file that changes drops the values computed from it.
        BarFileRecord r;
        std::memset(&r, 0, sizeof(r));
        r.m_nDate = nTradeDate;
        r.m_nOpen = r.m_nHigh = r.m_nLow = r.m_nClose = 11800;
        r.m_nPreClose = raw[10].close;
        r.m_nVolume = 2000;
        r.m_nAmount = 40000;
        m_pSH->MergeBarFile(m_pSH->GetHisDayFilePath(1), &r, 1, 1, 0);
        EXPECT_NEAR(m_pSH->GetCachedIndicatorValue("PX-CL"), 11.8, 1e-4);
        // The same bars again keep them.
        m_pSH->MergeBarFile(m_pSH->GetHisDayFilePath(1), &r, 1, 1, 0);
        EXPECT_EQ(m_pSH->m_mapIndicatorValues.count("PX-CL"), 1u);
        // An install of day files computes every stock's again.
        const unsigned nBefore = GetDataTables().GetIndicatorInputs();
        GetDataTables().ForgetIndicatorValues();
        EXPECT_NE(GetDataTables().GetIndicatorInputs(), nBefore);
    }
}

TEST_F(GoodsIndicatorTest, HostServesOtherIndicatorsIndexBarsAndBigOrders)
{
    const Adjusted a = Adjust(SplitBars());
    // "NAME#LINE" finds the other definition in the application's list.
    EXPECT_NEAR(m_pSH->CalcIndicatorValue("MYREF-Y", 1), 2 * Mean(a.close, 10, 5), 1e-3);

    // Each stock reads its own market's index on the same date.
    EXPECT_NEAR(m_pSH->CalcIndicatorValue("IDX-I", 3), 3008, 1e-3);
    EXPECT_NEAR(m_pSZ->CalcIndicatorValue("IDX-I", 3), 10008, 1e-3);
    EXPECT_NEAR(m_pSZ->CalcIndicatorValue("IDX-I", 0), 10011, 1e-3);
    EXPECT_EQ(m_pSH->CalcIndicatorValue("IDX-I", 0), 0);  // the index file lacks that date
    EXPECT_EQ(m_pSH->CalcIndicatorValue("IDX-ADV", 2), 300 + 9);
    EXPECT_EQ(m_pSH->CalcIndicatorValue("IDX-DEC", 2), 50 + 9);

    EXPECT_EQ(m_pSH->CalcIndicatorValue("ISI-X", 0), 1);
    WriteFileBytes(ToRealPath(GetDataTables().FindStock(FULLCODE_SZ_INDEX)->GetHisDayFilePath(1)), FileBytes(m_sz));
    EXPECT_EQ(GetDataTables().FindStock(FULLCODE_SZ_INDEX)->CalcIndicatorValue("ISI-X", 0), 2);

    // Big orders: the totals of each bar's date from the stock's ".bb" file.
    std::vector<BigBillRecord> bills;
    auto bill = [&](int date, float amount, int dir) {
        BigBillRecord r;
        std::memset(&r, 0, sizeof(r));
        r.m_nDate = date;
        r.m_nTime = 93000 + static_cast<int>(bills.size());
        r.m_nFullCode = kStockSH;
        r.m_fAmount = amount;
        r.m_cDirection = static_cast<int8_t>(dir);
        bills.push_back(r);
    };
    bill(kFirstDate + 10, 100, 1);
    bill(kFirstDate + 11, 150, 1);
    bill(kFirstDate + 11, 50, 1);
    bill(kFirstDate + 11, 30, -1);
    bill(kFirstDate + 11, 999, 0);
    WriteFileBytes(ToRealPath(m_pSH->GetBigBillFilePath()),
                   std::string(reinterpret_cast<const char*>(bills.data()), bills.size() * sizeof(BigBillRecord)));
    EXPECT_EQ(m_pSH->CalcIndicatorValue("BIG-B", 0), 200);
    EXPECT_EQ(m_pSH->CalcIndicatorValue("BIG-S", 0), 30);
    EXPECT_EQ(m_pSH->CalcIndicatorValue("BIG-B", 1), 100);
    EXPECT_EQ(m_pSH->CalcIndicatorValue("BIG-B", 2), 0);
}

TEST_F(GoodsIndicatorTest, HostAnswersFromTheApplicationsTables)
{
    EXPECT_EQ(m_host.FindFormula("MA5"), GetDataTables().GetFormulas().FindFormula("MA5"));
    EXPECT_NE(m_host.FindFormula("MA5"), nullptr);
    EXPECT_EQ(m_host.FindFormula("ma5"), nullptr);

    FormulaBar bar;
    ASSERT_TRUE(m_host.FindIndexBar(TRUE, kFirstDate + 4, bar));
    EXPECT_EQ(bar.date, kFirstDate + 4);
    EXPECT_EQ(bar.close, 3004);
    EXPECT_EQ(bar.extra1, 304 + 54 * 1024);
    ASSERT_TRUE(m_host.FindIndexBar(FALSE, kFirstDate + 11, bar));
    EXPECT_EQ(bar.close, 10011);
    EXPECT_FALSE(m_host.FindIndexBar(TRUE, kFirstDate + 11, bar));
    EXPECT_FALSE(m_host.FindIndexBar(FALSE, 19990101, bar));

    EXPECT_TRUE(m_host.IsIndexStock(FULLCODE_SH_INDEX));
    EXPECT_TRUE(m_host.IsIndexStock(FULLCODE_SZ_INDEX));
    EXPECT_FALSE(m_host.IsIndexStock(kStockSH));
    EXPECT_FALSE(m_host.IsIndexStock(600001));  // no such record

    m_pSZ->m_fValues[FIELD_LAST] = 12.5f;
    float f = -1;
    EXPECT_TRUE(m_host.GetLastPrice(kStockSZ, f));
    EXPECT_EQ(f, 12.5f);
    EXPECT_FALSE(m_host.GetLastPrice(600001, f));
    EXPECT_EQ(f, 0);

    // Loaded once: a file written after the first load is not read again.
    BigBillTotalsByDate totals{{1, {1, 1}}};
    EXPECT_TRUE(m_host.GetBigBillTotals(kStockSH, totals));
    EXPECT_TRUE(totals.empty());
    EXPECT_EQ(m_pSH->m_bBigBillLoaded, 1);
    m_pSZ->m_mapBigBill[20100105] = {7, 3};
    m_pSZ->m_bBigBillLoaded = 1;
    EXPECT_TRUE(m_host.GetBigBillTotals(kStockSZ, totals));
    EXPECT_EQ(totals, (BigBillTotalsByDate{{20100105, {7.0, 3.0}}}));
    EXPECT_FALSE(m_host.GetBigBillTotals(600001, totals));
    EXPECT_TRUE(totals.empty());
}

TEST_F(GoodsIndicatorTest, WithoutAHostOtherIndicatorsAndIndexBarsAreAbsent)
{
    SetFormulaHost(nullptr);
    EXPECT_EQ(m_pSH->CalcIndicatorValue("MYREF-Y", 0), 0);
    EXPECT_EQ(m_pSZ->CalcIndicatorValue("IDX-I", 0), 0);
    EXPECT_EQ(m_pSH->CalcIndicatorValue("ISI-X", 0), 1);
    // The definition itself still comes from the application's list.
    EXPECT_NE(m_pSH->CalcIndicatorValue("MA5-M", 0), 0);
}

TEST_F(GoodsIndicatorTest, TwoThreadsComputingTheSameRecordGetTheirOwnValues)
{
    const Adjusted a = Adjust(SplitBars());
    const double dMa = Mean(a.close, 11, 5);
    const double dClose = a.close[9];
    const double dSz = (5000 + 100 * 11) / 1000.0;
    std::atomic<int> nWrong{0};
    auto worker = [&](const char* line, int back, double expected, CGoods* pOther) {
        for (int i = 0; i < 40; ++i) {
            if (std::fabs(m_pSH->CalcIndicatorValue(line, back) - expected) > 1e-3) ++nWrong;
            if (std::fabs(pOther->CalcIndicatorValue("PX-CL", 0) - dSz) > 1e-3) ++nWrong;
        }
    };
    std::thread t1(worker, "MA5-M", 0, dMa, m_pSZ);
    std::thread t2(worker, "PX-CL", 2, dClose, m_pSZ);
    t1.join();
    t2.join();
    EXPECT_EQ(nWrong, 0);

    // A computation waits while another thread holds the record.
    std::atomic<bool> bDone{false};
    std::atomic<double> dValue{0};
    m_pSH->m_mutex.Lock();
    std::thread t3([&] {
        dValue = m_pSH->CalcIndicatorValue("PX-VV", 0);
        bDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(bDone);
    m_pSH->m_mutex.Unlock();
    t3.join();
    EXPECT_TRUE(bDone);
    EXPECT_EQ(dValue, 1110);
}

TEST_F(GoodsIndicatorTest, SectorSortOrdersByTheRealIndicator)
{
    // Closes: Shanghai 11.6 (newest), Shenzhen 6.1, no bars 0, on the last
    // whole day.
    GetDataTables().m_nTradeDate = kFirstDate + 12;
    testsupport::ServerClockAt clock(kFirstDate + 12, 103000);
    CStockGroup group;
    group.m_strClass = "自定义板块";
    group.m_strName = "测试";
    group.m_strIndicator = "PX-CL";
    for (CGoods* p : {m_pSH, m_pNoBars, m_pSZ}) {
        group.InsertStock(p);
        group.m_arCodes.push_back(static_cast<DWORD>(p->GetFullCode()));
    }
    for (signed char dir : {1, -1}) {
        SCOPED_TRACE(static_cast<int>(dir));
        group.m_nSortDir = dir;
        CWorkerProgressDlg dlg;
        dlg.m_pfnWorker = SortGroupByIndicatorProc;
        dlg.m_pOwner = &group;
        testsupport::AtLimit(&dlg, 20000, [&dlg] {
            ADD_FAILURE() << "the sort did not close its dialog";
            dlg.done(-1);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        std::vector<int> order;
        for (const CGoods* p : group.m_arStocks) order.push_back(p->GetFullCode());
        const std::vector<int> up = {kNoBars, kStockSZ, kStockSH};
        EXPECT_EQ(order, dir > 0 ? up : std::vector<int>(up.rbegin(), up.rend()));
    }
    EXPECT_NEAR(m_pSZ->m_mapIndicatorValues["PX-CL"].dValue, 6.1, 1e-4);
}

}  // namespace
