// The sector's sort by indicator value, run as the worker of the real
// progress dialog under the offscreen platform, with a formula of the
// application's list evaluated over day-bar files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <algorithm>
#include <functional>
#include <vector>

#include "TestSupport.h"
#include "data/DataTables.h"
#include "controls/WorkerProgressDlg.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/StoreWatcher.h"
#include "platform/SystemPath.h"

using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

const CString kLine = "TST-V";

class StockGroupSortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data_testing::ResetTables();
        SetAppFolder(FromRealPath(m_dir.path()));
        GetDataTables().m_nTradeDate = 20100506;
        auto* pDef = new CIndicatorDef;
        pDef->m_strName = "TST";
        pDef->AddLine("V", "CLOSE");
        ASSERT_GE(GetDataTables().GetFormulas().AddFormula(pDef), 0);
        m_group.m_strClass = "自定义板块";
        m_group.m_strName = "测试";
        m_group.m_strIndicator = kLine;
    }
    void TearDown() override { data_testing::ResetTables(); }

    // A stock of the sector whose indicator value is its last close; without
    // a value it has no day bars, and its computation fails.
    CGoods* Stock(int nFullCode, const char* pszName, const double* pValue)
    {
        auto* p = new CGoods;
        p->m_cMarket = static_cast<signed char>(nFullCode / 1000000);
        p->m_nCode = nFullCode % 1000000;
        char name[8] = {};
        std::memcpy(name, pszName, std::min<size_t>(std::strlen(pszName), 8));
        p->SetName(name);
        p->SetTypeMask();
        EXPECT_GE(GetDataTables().AddStock(p), 0);
        m_group.InsertStock(p);
        m_group.m_arCodes.push_back(static_cast<DWORD>(nFullCode));
        if (pValue) {
            std::string bytes;
            for (int date : {20100505, 20100506}) {
                BarFileRecord bar;
                std::memset(&bar, 0, sizeof bar);
                bar.m_nDate = date;
                bar.m_nOpen = bar.m_nHigh = bar.m_nLow = bar.m_nClose = static_cast<int>(*pValue * 1000);
                bar.m_nVolume = 100;
                bytes.append(reinterpret_cast<const char*>(&bar), sizeof bar);
            }
            WriteFileBytes(ToRealPath(p->GetHisDayFilePath(1)), bytes);
        }
        return p;
    }
    CGoods* Stock(int nFullCode, const char* pszName, double dValue) { return Stock(nFullCode, pszName, &dValue); }

    int RunSort(CWorkerProgressDlg& dlg)
    {
        dlg.m_pfnWorker = SortGroupByIndicatorProc;
        dlg.m_pOwner = &m_group;
        testsupport::AtLimit(&dlg, 20000, [&dlg] {
            ADD_FAILURE() << "the sort did not close its dialog";
            dlg.done(-1);
        });
        return dlg.DoModal();
    }

    // Runs `then` on the UI thread once the worker has moved the bar to nPos.
    void AtPosition(CWorkerProgressDlg& dlg, int nPos, std::function<void()> then)
    {
        auto* pTimer = new QTimer(&dlg);
        QObject::connect(pTimer, &QTimer::timeout, [pTimer, &dlg, nPos, then] {
            if (dlg.m_progress.GetPos() != nPos) return;
            pTimer->stop();
            then();
        });
        pTimer->start(1);
    }

    std::vector<int> Order() const
    {
        std::vector<int> codes;
        for (const CGoods* p : m_group.m_arStocks) codes.push_back(p->GetFullCode());
        EXPECT_EQ(std::vector<int>(m_group.m_arCodes.begin(), m_group.m_arCodes.end()), codes);
        return codes;
    }

    TempDir m_dir;
    CStockGroup m_group;
};

TEST_F(StockGroupSortTest, OrdersByValueInTheSectorsDirection)
{
    Stock(600000, "浦发银行", 2.5);
    Stock(600016, "民生银行", 1.0);
    Stock(600036, "招商银行", 2.5);
    Stock(1000001, "深发展Ａ", 7.0);

    struct Row
    {
        signed char dir;
        std::vector<int> order;
    } rows[] = {
        {1, {600016, 600000, 600036, 1000001}},   // equal values keep the order they came in
        {0, {1000001, 600036, 600000, 600016}},   // 0 sorts descending
        {-1, {1000001, 600000, 600036, 600016}},  // descending again reverses the ties above
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dir);
        m_group.m_nSortDir = row.dir;
        CWorkerProgressDlg dlg;
        EXPECT_EQ(RunSort(dlg), IDCANCEL);
        EXPECT_EQ(Order(), row.order);
        EXPECT_EQ(dlg.GetWindowText(), CString("计算指标值"));
        EXPECT_EQ(WaitForSingleObject(dlg.m_hDoneEvent, 0), WAIT_OBJECT_0);
        EXPECT_EQ(dlg.m_nRunning, 0);
        EXPECT_EQ(dlg.m_progress.GetUpper(), 0);
    }
    EXPECT_DOUBLE_EQ(GetDataTables().FindStock(1000001)->m_mapIndicatorValues[kLine].dValue, 7.0);
}

// The values are computed on several threads; the order is still the one of
// a stable sort by value, whatever order they finish in.
TEST_F(StockGroupSortTest, ManyStocksSortStablyByValue)
{
    std::vector<std::pair<double, int>> expect;
    for (int k = 0; k < 240; ++k) {
        const double dValue = (k * 37 % 23) * 0.5;  // many equal values
        const int nFullCode = 600000 + k;
        Stock(nFullCode, "股票", dValue);
        expect.emplace_back(dValue, nFullCode);
    }
    std::stable_sort(expect.begin(), expect.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> order;
    for (const auto& e : expect) order.push_back(e.second);
    m_group.m_nSortDir = 1;
    CWorkerProgressDlg dlg;
    EXPECT_EQ(RunSort(dlg), IDCANCEL);
    EXPECT_EQ(Order(), order);
}

TEST_F(StockGroupSortTest, ShowsEachStockWithARangeOfTheStockCount)
{
    Stock(600000, "浦发银行", 1);
    Stock(600036, "招商银行", 2);
    CGoods* pLast = Stock(1000001, "深发展Ａ", 3);
    m_group.m_nSortDir = 1;
    // The computation of the last stock waits for its record's lock.
    CSingleLock hold(&pLast->m_mutex, TRUE);
    CWorkerProgressDlg dlg;
    bool bSeen = false;
    AtPosition(dlg, 1, [&] {
        // The worker's texts reach the shown dialog as calls posted to the UI
        // thread, which a loaded machine may not have run yet.
        const QString strTitle = GbkToQString(CString("计算指标值"));
        EXPECT_TRUE(testsupport::PumpUntil([&] { return dlg.windowTitle() == strTitle; }));
        EXPECT_EQ(dlg.m_stLine.GetWindowText(), CString("正在处理 600036 招商银行"));
        EXPECT_EQ(dlg.windowTitle(), strTitle);
        EXPECT_EQ(dlg.m_progress.GetUpper(), 3);
        EXPECT_TRUE(dlg.isVisible());
        bSeen = true;
        hold.Unlock();
    });
    EXPECT_EQ(RunSort(dlg), IDCANCEL);
    EXPECT_TRUE(bSeen);
    EXPECT_EQ(dlg.m_stLine.GetWindowText(), CString("正在处理 000001 深发展Ａ"));
    EXPECT_EQ(Order(), std::vector<int>({600000, 600036, 1000001}));
}

TEST_F(StockGroupSortTest, CancelKeepsTheStocksHandledSoFarOrdered)
{
    Stock(600000, "浦发银行", 5);
    Stock(600016, "民生银行", 1);
    CGoods* pThird = Stock(600036, "招商银行", 3);
    Stock(1000001, "深发展Ａ", 0.5);
    Stock(1000002, "万科Ａ", 9);
    m_group.m_nSortDir = 1;
    CSingleLock hold(&pThird->m_mutex, TRUE);
    CWorkerProgressDlg dlg;
    AtPosition(dlg, 1, [&] {
        dlg.findChild<QPushButton*>(QStringLiteral("2"))->click();
        EXPECT_TRUE(dlg.isVisible());  // the worker runs: Cancel only raised the event
        hold.Unlock();
    });
    EXPECT_EQ(RunSort(dlg), IDCANCEL);
    // The worker stops at its next check: before the third stock, or, when
    // it was already waiting inside it, right after it.
    const std::vector<int> order = Order();
    if (order.size() == 2)
        EXPECT_EQ(order, std::vector<int>({600016, 600000}));
    else
        EXPECT_EQ(order, std::vector<int>({600016, 600036, 600000}));
}

// The figures a sort ranks by are those of the formula as it now stands: a
// change of it (told by its owner) is not ranked by the figures kept before.
TEST_F(StockGroupSortTest, AChangedFormulaDecidesNotTheFiguresKeptBefore)
{
    CGoods* a = Stock(600000, "浦发银行", nullptr);  // no bars: its computation fails (0)
    Stock(600036, "招商银行", 2);
    Stock(1000001, "深发展Ａ", 3);
    m_group.m_nSortDir = 1;
    {
        CWorkerProgressDlg dlg;
        EXPECT_EQ(RunSort(dlg), IDCANCEL);
        EXPECT_EQ(Order(), std::vector<int>({600000, 600036, 1000001}));
    }
    EXPECT_EQ(a->m_mapIndicatorValues.count(kLine), 1u) << "kept, a figure of none";
    GetDataTables().GetFormulas().FindFormula("TST")->m_lines[0]->m_strExpr = "0-CLOSE";
    AnnounceStoreChange(STORED_FORMULAS);
    CWorkerProgressDlg dlg;
    EXPECT_EQ(RunSort(dlg), IDCANCEL);
    EXPECT_EQ(Order(), std::vector<int>({1000001, 600036, 600000}));
}

TEST_F(StockGroupSortTest, AnEmptySectorAndAMissingOwnerStillCloseTheDialog)
{
    {
        CWorkerProgressDlg dlg;
        EXPECT_EQ(RunSort(dlg), IDCANCEL);
        EXPECT_TRUE(m_group.m_arStocks.empty());
        EXPECT_EQ(dlg.m_stLine.GetWindowText(), CString());
    }
    {
        CWorkerProgressDlg dlg;
        dlg.m_pfnWorker = SortGroupByIndicatorProc;
        testsupport::AtLimit(&dlg, 20000, [&dlg] {
            ADD_FAILURE() << "the dialog stayed open";
            dlg.done(-1);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(WaitForSingleObject(dlg.m_hDoneEvent, 0), WAIT_OBJECT_0);
    }
    EXPECT_EQ(SortGroupByIndicatorProc(nullptr), 1u);
}

}  // namespace
