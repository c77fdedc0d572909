// The super combination screen: one condition per field, a screen over the
// bars as loaded that narrows the list, and the condition files of the super
// folder through the condition name dialog.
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
#include "data/DataTables.h"
#include "platform/Controls.h"
#include "screening_ui/QuickCondDlg.h"
#include "screening_ui/XGSuperDlg.h"

using testsupport::U8;

namespace {

class XGSuperDlgTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        GetDataTables().ClearStocks();
        ASSERT_NE(testsupport::AddStock(600001, "甲"), nullptr);
        ASSERT_NE(testsupport::AddStock(600002, "乙"), nullptr);
        auto a = screeningtest::MakeBars({5, 6});
        a[1].m_fPreClose = 3;  // an ex-rights gap the screen must not adjust away
        screeningtest::WriteDayFile(600001, a);
        screeningtest::WriteDayFile(600002, screeningtest::MakeBars({5, 12}));
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        GetDataTables().ClearStocks();
        AppFolderTest::TearDown();
    }
    static void Press(CDialog* p, int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); }
};

}  // namespace

TEST_F(XGSuperDlgTest, ConditionsScreenAndFiles)
{
    testsupport::MessageBoxRecorder boxes;
    CXGSuperDlg dlg;
    SetDialogShownHook([&](CDialog* p) {
        if (p != &dlg) {
            auto* pCond = dynamic_cast<CQuickCondDlg*>(p);
            ASSERT_NE(pCond, nullptr);
            EXPECT_EQ(pCond->m_nFolder, COND_FOLDER_SUPER);
            if (pCond->m_bSaveMode)
                pCond->GetDlgItem(CQuickCondDlg::IDC_NAME)->SetWindowText("价");
            else
                pCond->m_lbHistory.SetCurSel(0);
            Press(pCond, IDOK);
            return;
        }
        QApplication::processEvents();
        Press(p, CXGSuperDlg::IDC_START);
        EXPECT_TRUE(boxes.Shown("当前没有任何选股条件!"));
        // Twice "收盘价": one condition with the second bounds.
        p->GetDlgItem(CXGSuperDlg::IDC_LOW)->SetWindowText("1");
        Press(p, CXGSuperDlg::IDC_ADD);
        p->GetDlgItem(CXGSuperDlg::IDC_LOW)->SetWindowText("5.5");
        p->GetDlgItem(CXGSuperDlg::IDC_HIGH)->SetWindowText("7");
        Press(p, CXGSuperDlg::IDC_ADD);
        ASSERT_EQ(dlg.m_conditions.size(), 1u);
        EXPECT_EQ(U8(static_cast<CFieldRangeCond&>(*dlg.m_conditions[0]).m_strLow), "5.5");
        EXPECT_EQ(dlg.m_lbConditions.GetCount(), 1);

        Press(p, CXGSuperDlg::IDC_SAVE_FILE);
        Press(p, CXGSuperDlg::IDC_CLEAR);
        EXPECT_TRUE(dlg.m_conditions.empty());
        Press(p, CXGSuperDlg::IDC_OPEN_FILE);
        ASSERT_EQ(dlg.m_conditions.size(), 1u);

        // The close of 6 is between 5.5 and 7 as loaded; 12 is not.
        Press(p, CXGSuperDlg::IDC_START);
        ASSERT_EQ(dlg.m_lbStocks.GetCount(), 1);
        CString line;
        dlg.m_lbStocks.GetText(0, line);
        EXPECT_EQ(U8(line), "SH600001 " + U8("甲"));
        EXPECT_EQ(U8(dlg.m_grpStocks.GetWindowText()), U8("股票数: 1"));
        EXPECT_EQ(dlg.m_bUnsaved, 1);
        p->EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    SetDialogShownHook(nullptr);
}

// Enter typed in a bound field presses 选股 (the dialog's default button):
// with no condition yet it says so, and the dialog stays with the bound.
TEST_F(XGSuperDlgTest, EnterPressesTheScreenButton)
{
    testsupport::MessageBoxRecorder boxes;
    CXGSuperDlg dlg;
    int nResult = -1;
    CString strLow;
    SetDialogShownHook([&](CDialog* p) {
        if (p != &dlg) return;
        ASSERT_TRUE(testsupport::ActivateDialog(p));
        testsupport::ClickControl(p, CXGSuperDlg::IDC_LOW);
        testsupport::PressKey(p, Qt::Key_A, Qt::ControlModifier);
        testsupport::TypeText(p, "1");
        testsupport::PressKey(p, Qt::Key_Return);
        nResult = dlg.GetResult();
        strLow = p->GetDlgItem(CXGSuperDlg::IDC_LOW)->GetWindowText();
        p->EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    SetDialogShownHook(nullptr);
    EXPECT_TRUE(boxes.Shown("当前没有任何选股条件!"));
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(strLow, CString("1"));
}
