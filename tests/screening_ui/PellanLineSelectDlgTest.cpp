// The Pellan line selection run modally over day-bar files: the "HRK" vane
// screen with its hits and result sector, the back-test with its result
// dialog, and the checks before a start.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <vector>

#include "AppFolderFixture.h"
#include "DialogDriver.h"
#include "MessageBoxRecorder.h"
#include "ScreeningTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "WidgetTextFit.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "formula/IndicatorDef.h"
#include "platform/Controls.h"
#include "screening_ui/PellanLineSelectDlg.h"

using testsupport::U8;

namespace {

// Each test gets a fresh application folder, a two-stock table and its own indicator. The dialogs
// run modally, so a test's steps execute inside the dialog-shown hook while DoModal is still on
// the stack.
class PellanLineSelectDlgTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        GetDataTables().ClearStocks();
        GetDataTables().m_nTradeDate = 20240301;
        auto* def = new CIndicatorDef;
        def->m_strName = "HRK";
        // HRK is the close less 6, so a close of 5 gives -1 and a close of 7 gives 1. The sign of
        // the line is thus set by the bars written below.
        def->AddLine("HRK", "CLOSE-6");
        // The formula list takes over def, so it is not deleted here.
        m_host.formulas.AddFormula(def);
        // 600001 turns positive on its last bar; 600002 stays negative.
        ASSERT_NE(testsupport::AddStock(600001, "甲"), nullptr);
        ASSERT_NE(testsupport::AddStock(600002, "乙"), nullptr);
        screeningtest::WriteDayFile(600001, screeningtest::MakeBars({5, 5, 5, 5, 7}));
        screeningtest::WriteDayFile(600002, screeningtest::MakeBars({5, 5, 5, 5, 5}));
    }
    void TearDown() override
    {
        // The hook goes first, so that no dialog can reach a finished test's locals. The rest
        // undoes SetUp in reverse order.
        SetDialogShownHook(nullptr);
        GetDataTables().ClearStocks();
        AppFolderTest::TearDown();
    }

    // Shows the dialog and runs steps in it. Any other dialog that opens meanwhile goes to nested,
    // told apart by its address, and is just cancelled when nested is null.
    void Run(const std::function<void(CPellanLineSelectDlg*)>& steps,
             const std::function<void(CDialog*)>& nested = nullptr)
    {
        CPellanLineSelectDlg dlg;
        SetDialogShownHook([&](CDialog* p) {
            if (p != &dlg) {
                if (nested) nested(p);
                if (p->GetResult() == 0) p->EndDialog(IDCANCEL);
                return;
            }
            // Delivers the pending show and layout events, so the steps meet a settled window.
            QApplication::processEvents();
            steps(&dlg);
            // A result of 0 means the dialog is still open. A failed ASSERT in steps leaves only
            // that lambda, so control still gets here and DoModal can return.
            if (dlg.GetResult() == 0) dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        // The hook holds references to dlg, steps and nested, which end with this call.
        SetDialogShownHook(nullptr);
    }
    // The cast is unchecked: nId must name a button of p.
    static void Press(CDialog* p, int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); }

    screeningtest::ScreenHost m_host;
};

}  // namespace

// Every text reads whole and clear of the next control, and the vane's and
// the Pellan line's boxes sit inside the condition group, not on its frame.
TEST_F(PellanLineSelectDlgTest, TextsReadWholeInsideTheirGroups)
{
    Run([&](CPellanLineSelectDlg* p) {
        // Comparing with an empty list makes a failure print the offending controls.
        EXPECT_EQ(testsupport::TextsCutOff(p->GetSafeHwnd()), std::vector<std::string>{});
        EXPECT_EQ(testsupport::OverlappingControls(p->GetSafeHwnd()), std::vector<std::string>{});
        EXPECT_EQ(testsupport::CrowdedTexts(p->GetSafeHwnd(), 3), std::vector<std::string>{});
        EXPECT_EQ(testsupport::ControlsOnGroupFrames(p->GetSafeHwnd()), std::vector<std::string>{});
    });
}

TEST_F(PellanLineSelectDlgTest, VaneScreenKeepsTheTurnedStock)
{
    testsupport::MessageBoxRecorder boxes;
    Run([&](CPellanLineSelectDlg* p) {
        EXPECT_EQ(p->m_lbStocks.GetCount(), 2);
        EXPECT_EQ(U8(p->m_stRange.GetWindowText()), U8("测试股票范围:全部Ａ股"));
        // Nothing is ticked yet, so the run is refused and both stocks stay listed for the later
        // one.
        Press(p, CPellanLineSelectDlg::IDC_START);
        EXPECT_TRUE(boxes.Shown("没有任何选股条件！"));
        Press(p, CPellanLineSelectDlg::IDC_BUY_VANE);
        Press(p, CPellanLineSelectDlg::IDC_SELL_VANE);  // the pair is exclusive
        EXPECT_EQ(static_cast<CButton*>(p->GetDlgItem(CPellanLineSelectDlg::IDC_BUY_VANE))->GetCheck(), 0);
        // The sell box had cleared this one, so a further click ticks it again.
        Press(p, CPellanLineSelectDlg::IDC_BUY_VANE);
        Press(p, CPellanLineSelectDlg::IDC_START);
        // The run replaces the list with its hits: 600001 goes from -1 to 1, while 600002 stays at
        // -1 and drops out. The next lines need row 0, hence ASSERT.
        ASSERT_EQ(p->m_lbStocks.GetCount(), 1);
        CString line;
        p->m_lbStocks.GetText(0, line);
        EXPECT_EQ(U8(line), "SH600001 " + U8("甲"));
        EXPECT_EQ(p->m_bUnsaved, 1);
        EXPECT_EQ(U8(p->m_stCount.GetWindowText()), U8("股票数: 1"));
    });
}

// A condition ticked with a click, then Enter: the screen runs (开始选股 is
// the dialog's default button; Enter closed the dialog and lost the
// conditions) and the dialog stays with its conditions.
TEST_F(PellanLineSelectDlgTest, EnterRunsTheScreen)
{
    // Starts at a value other than 0, so the last check also fails if the steps stop early.
    int nResult = -1;
    Run([&](CPellanLineSelectDlg* p) {
        ASSERT_TRUE(testsupport::ActivateDialog(p));
        testsupport::ClickControl(p, CPellanLineSelectDlg::IDC_BUY_VANE, testsupport::ClickAt::Left);
        testsupport::PressKey(p, Qt::Key_Return);
        // Read in here, because Run cancels the open dialog afterwards and that changes the
        // result.
        nResult = p->GetResult();
        ASSERT_EQ(p->m_lbStocks.GetCount(), 1);
        EXPECT_EQ(static_cast<CButton*>(p->GetDlgItem(CPellanLineSelectDlg::IDC_BUY_VANE))->GetCheck(), 1);
    });
    EXPECT_EQ(nResult, 0);
}

TEST_F(PellanLineSelectDlgTest, BacktestShowsOneRowPerStockWithBars)
{
    testsupport::MessageBoxRecorder boxes;
    // -1 means that no result dialog has appeared; 0 would be an empty one.
    int nRows = -1;
    CString firstCode;
    Run(
        [&](CPellanLineSelectDlg* p) {
            // End before start is refused.
            p->m_dtEnd.SetTime(CTime(1989, 1, 1, 12, 0, 0));
            Press(p, CPellanLineSelectDlg::IDC_TEST);
            EXPECT_TRUE(boxes.Shown("结束日期必须大于起始日期！"));
            // Still -1: the refused test opened no result dialog.
            EXPECT_EQ(nRows, -1);
            p->m_dtEnd.SetTime(CTime(2024, 3, 1, 12, 0, 0));
            Press(p, CPellanLineSelectDlg::IDC_TEST);
        },
        [&](CDialog* pNested) {
            auto* pResult = dynamic_cast<CPellanYieldResultDlg*>(pNested);
            ASSERT_NE(pResult, nullptr);
            nRows = pResult->m_list.GetItemCount();
            firstCode = pResult->m_list.GetItemText(0, 0);
            // The rows show what the back-test of the stock computes.
            PellanYieldRecord expected;
            // The start date is never set in this test, so the dialog's own must give the same row
            // as 19900101.
            ASSERT_TRUE(BacktestPellanStock(*GetDataTables().FindStock(600001), 19900101, 20240301, expected));
            for (int c = 0; c < 11; ++c)
                EXPECT_EQ(U8(pResult->m_list.GetItemText(0, c)), U8(CPellanYieldResultDlg::CellText(expected, c))) << c;
        });
    // 600002 gets a row too, although its HRK never rises above zero.
    EXPECT_EQ(nRows, 2);
    EXPECT_EQ(U8(firstCode), "600001");
}

TEST(PellanYieldResultTest, CellsAndSorting)
{
    PellanYieldRecord a, b;
    a.m_strCode = "600001";
    a.m_fSuccessRate = 0.5f;
    a.m_nLastState = 2;
    b.m_strCode = "600002";
    b.m_fSuccessRate = 0.25f;
    b.m_nLastState = -2;
    EXPECT_EQ(U8(CPellanYieldResultDlg::CellText(a, 4)), "50.00%");
    EXPECT_EQ(U8(CPellanYieldResultDlg::CellText(a, 10)), U8("持仓"));
    EXPECT_EQ(U8(CPellanYieldResultDlg::CellText(b, 10)), U8("空仓"));
    CPellanYieldResultDlg dlg;
    // The lower rate goes in first, so the descending sort has to move a row to pass.
    dlg.m_records = {b, a};
    SetDialogShownHook([](CDialog* p) {
        auto* r = static_cast<CPellanYieldResultDlg*>(p);
        r->SortByColumn(4);  // descending first
        EXPECT_EQ(U8(r->m_list.GetItemText(0, 0)), "600001");
        // A second call on the same column turns the order round: 0.25 now comes before 0.5.
        r->SortByColumn(4);  // then ascending
        EXPECT_EQ(U8(r->m_list.GetItemText(0, 0)), "600002");
        r->EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    // This test has no fixture whose TearDown would clear the hook for the next one.
    SetDialogShownHook(nullptr);
}
