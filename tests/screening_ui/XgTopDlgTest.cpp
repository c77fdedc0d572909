// The sea-bottom volcano screen: the "TOP" line above 99 on the chosen day,
// exactly 99 no hit, a day before the first bar no hit; a run of the dialog
// replaces the list by its hits.
#include <gtest/gtest.h>

#include <QApplication>
#include <vector>

#include "AppFolderFixture.h"
#include "DialogDriver.h"
#include "MessageBoxRecorder.h"
#include "ScreeningTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "platform/Controls.h"
#include "screening_ui/XgTopDlg.h"

using testsupport::U8;

namespace {

class XgTopDlgTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        GetDataTables().ClearStocks();
        // TOP = 20 x close: 100 at a close of 5, exactly 99 at 4.95.
        auto* def = new CIndicatorDef;
        def->m_strName = "TOP";
        def->AddLine("TOP", "CLOSE*20");
        ASSERT_GE(GetDataTables().GetFormulas().AddFormula(def), 0);
        ASSERT_NE(m_a = testsupport::AddStock(600001, "甲"), nullptr);
        ASSERT_NE(m_b = testsupport::AddStock(600002, "乙"), nullptr);
        screeningtest::WriteDayFile(600001, screeningtest::MakeBars({4, 5, 4, 4, 4, 4.95f}));
        screeningtest::WriteDayFile(600002, screeningtest::MakeBars({5, 4}));
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        GetDataTables().GetFormulas().RemoveFormula("TOP");
        GetDataTables().ClearStocks();
        AppFolderTest::TearDown();
    }
    CGoods* m_a = nullptr;
    CGoods* m_b = nullptr;
};

}  // namespace

TEST_F(XgTopDlgTest, SignalOnTheChosenDay)
{
    EXPECT_FALSE(IsVolcanoSignal(*m_a, 1));  // exactly 99
    EXPECT_TRUE(IsVolcanoSignal(*m_a, 5));   // four bars before the newest
    EXPECT_FALSE(IsVolcanoSignal(*m_a, 4));
    EXPECT_TRUE(IsVolcanoSignal(*m_b, 2));
    EXPECT_FALSE(IsVolcanoSignal(*m_b, 3));  // before the first bar
}

TEST_F(XgTopDlgTest, ARunKeepsTheHits)
{
    testsupport::MessageBoxRecorder boxes;
    CXgTopDlg dlg;
    SetDialogShownHook([&](CDialog* p) {
        QApplication::processEvents();
        EXPECT_EQ(dlg.m_lbStocks.GetCount(), 2);
        p->GetDlgItem(CXgTopDlg::IDC_DAY)->SetWindowText("2");
        static_cast<CButton*>(p->GetDlgItem(CXgTopDlg::IDC_START))->Click();
        ASSERT_EQ(dlg.m_lbStocks.GetCount(), 1);
        CString line;
        dlg.m_lbStocks.GetText(0, line);
        EXPECT_EQ(U8(line), "SH600002 " + U8("乙"));
        EXPECT_EQ(dlg.m_bUnsaved, 1);
        // A day outside 1..60 does not start.
        p->GetDlgItem(CXgTopDlg::IDC_DAY)->SetWindowText("61");
        static_cast<CButton*>(p->GetDlgItem(CXgTopDlg::IDC_START))->Click();
        EXPECT_EQ(dlg.m_lbStocks.GetCount(), 1);
        p->EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    SetDialogShownHook(nullptr);
}

// TOP renamed or deleted in 公式平台: the screen says so and does not run (it
// read no signal anywhere and left an empty list as its result).
TEST_F(XgTopDlgTest, WithoutTheTopIndicatorTheScreenIsToldAndNotRun)
{
    testsupport::MessageBoxRecorder boxes;
    GetDataTables().GetFormulas().RemoveFormula("TOP");
    CXgTopDlg dlg;
    SetDialogShownHook([&](CDialog* p) {
        QApplication::processEvents();
        p->GetDlgItem(CXgTopDlg::IDC_DAY)->SetWindowText("2");
        static_cast<CButton*>(p->GetDlgItem(CXgTopDlg::IDC_START))->Click();
        EXPECT_TRUE(boxes.Shown("找不到指标TOP,选股未进行!"));
        EXPECT_EQ(dlg.m_lbStocks.GetCount(), 2) << "the range stays";
        p->EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    SetDialogShownHook(nullptr);
}

// Enter typed in the day field runs the screen: 开始选股 is the dialog's
// default button. The dialog stays, the day typed in its field.
TEST_F(XgTopDlgTest, EnterRunsTheScreen)
{
    testsupport::MessageBoxRecorder boxes;
    CXgTopDlg dlg;
    int nHits = -1, nResult = -1;
    CString strDay;
    SetDialogShownHook([&](CDialog* p) {
        ASSERT_TRUE(testsupport::ActivateDialog(p));
        testsupport::ClickControl(p, CXgTopDlg::IDC_DAY);
        testsupport::PressKey(p, Qt::Key_A, Qt::ControlModifier);
        testsupport::TypeText(p, "2");
        testsupport::PressKey(p, Qt::Key_Return);
        nHits = dlg.m_lbStocks.GetCount();
        nResult = dlg.GetResult();
        strDay = p->GetDlgItem(CXgTopDlg::IDC_DAY)->GetWindowText();
        p->EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    SetDialogShownHook(nullptr);
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(nHits, 1);
    EXPECT_EQ(strDay, CString("2"));
}
