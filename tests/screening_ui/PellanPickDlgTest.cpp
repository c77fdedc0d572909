// The Pellan soaring and indicator-set screens: their levels, a run over
// day-bar files that empties the list when nothing qualifies, and the empty
// list's message.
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
#include "screening/XGCondition.h"
#include "screening_ui/PellanPickDlg.h"

using testsupport::U8;

namespace {

class PellanPickDlgTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        GetDataTables().ClearStocks();
        ASSERT_NE(testsupport::AddStock(600001, "甲"), nullptr);
        // Flat bars: no level of either screen is reached.
        screeningtest::WriteDayFile(600001, screeningtest::MakeBars(std::vector<float>(40, 5)));
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        GetDataTables().ClearStocks();
        AppFolderTest::TearDown();
    }
    static void Run(CPellanPickDlg& dlg, const std::function<void(CPellanPickDlg*)>& steps)
    {
        SetDialogShownHook([&](CDialog* p) {
            QApplication::processEvents();
            steps(&dlg);
            if (p->GetResult() == 0) p->EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        SetDialogShownHook(nullptr);
    }
};

}  // namespace

TEST_F(PellanPickDlgTest, LevelsAndARunWithoutHits)
{
    testsupport::MessageBoxRecorder boxes;
    CPellanSoarPickDlg soar;
    Run(soar, [&](CPellanPickDlg* p) {
        EXPECT_EQ(p->m_lbConditions.GetCurSel(), 2);  // "Pellan凌空"
        EXPECT_EQ(U8(p->m_stRange.GetWindowText()), U8("股票范围:全部Ａ股"));
        EXPECT_EQ(p->MakeCondition(1)->m_nType, XG_PELLAN_SOAR);
        p->m_lbConditions.SetCurSel(0);
        static_cast<CButton*>(p->GetDlgItem(CPellanPickDlg::IDC_START))->Click();
        EXPECT_EQ(p->m_nRunLevel, 1);
        EXPECT_EQ(p->m_lbStocks.GetCount(), 0);
        EXPECT_EQ(U8(p->m_stCount.GetWindowText()), U8("股票数: 0"));
        EXPECT_EQ(p->m_bUnsaved, 1);
        static_cast<CButton*>(p->GetDlgItem(CPellanPickDlg::IDC_START))->Click();
        EXPECT_TRUE(boxes.Shown("列表中没有任何股票!"));
    });
    CPellanSetPickDlg set;
    Run(set, [&](CPellanPickDlg* p) {
        CString text;
        p->m_lbConditions.GetText(p->m_lbConditions.GetCurSel(), text);
        EXPECT_EQ(U8(text), U8("Pellan能量"));
        EXPECT_EQ(p->MakeCondition(1)->m_nType, XG_PELLAN_SET);
    });
}

// Enter in the condition list runs the screen at the level chosen there:
// 开始选股 is the dialog's default button; the dialog stays.
TEST_F(PellanPickDlgTest, EnterRunsTheScreen)
{
    testsupport::MessageBoxRecorder boxes;
    CPellanSoarPickDlg soar;
    int nResult = -1;
    Run(soar, [&](CPellanPickDlg* p) {
        ASSERT_TRUE(testsupport::ActivateDialog(p));
        p->m_lbConditions.SetCurSel(0);
        p->m_lbConditions.SetFocus();
        testsupport::PressKey(p, Qt::Key_Return);
        nResult = p->GetResult();
        EXPECT_EQ(p->m_nRunLevel, 1);
        EXPECT_EQ(U8(p->m_stCount.GetWindowText()), U8("股票数: 0"));
    });
    EXPECT_EQ(nResult, 0);
}
