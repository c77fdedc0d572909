// What the user typed or chose in a screening dialog stays as the user goes
// on: a box ticked, a condition file loaded, a condition picked from its list
// change what they show and nothing else. Each row types into a field (or
// chooses a stock), does one thing and checks what shows afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <vector>

#include "AppFolderFixture.h"
#include "DialogDriver.h"
#include "MessageBoxRecorder.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "platform/Controls.h"
#include "screening_ui/PellanLineSelectDlg.h"
#include "screening_ui/QuickCondDlg.h"
#include "screening_ui/QuickSelectDlg.h"
#include "screening_ui/XGSuperDlg.h"

using testsupport::U8;

namespace {

constexpr int kBollRow = 5;
constexpr int kMa1Row = 12;

class TypedFieldsTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        GetDataTables().ClearStocks();
        for (const int code : {600001, 600002}) ASSERT_NE(testsupport::AddStock(code, "股票"), nullptr);
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        GetDataTables().ClearStocks();
        AppFolderTest::TearDown();
    }

    static void Press(CDialog* p, int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); }
    static bool Checked(CDialog* p, UINT nId) { return static_cast<CButton*>(p->GetDlgItem(nId))->GetCheck() != 0; }
    static CString Text(CDialog* p, UINT nId) { return p->GetDlgItem(static_cast<int>(nId))->GetWindowText(); }
    // A click into the field, all of it selected and replaced by the text.
    static void TypeInto(CDialog* p, UINT nId, const char* pszText)
    {
        testsupport::ClickControl(p, static_cast<int>(nId));
        testsupport::PressKey(p, Qt::Key_A, Qt::ControlModifier);
        testsupport::PressKey(p, Qt::Key_Delete);
        testsupport::TypeText(p, pszText);
    }
};

struct TypedFieldRow
{
    const char* pszWhat;
    std::function<std::unique_ptr<CDialog>()> make;
    std::function<void(CDialog*)> prepare;  // before the user types (may be empty)
    UINT nField;                             // the field typed into (0: none)
    const char* pszTyped;
    std::function<void(CDialog*)> act;
    std::function<void(CDialog*)> check;
};

}  // namespace

TEST_F(TypedFieldsTest, WhatTheUserTypedStaysAsTheDialogIsWorked)
{
    const UINT kMaDays = CQuickSelectDlg::DaysEditId(kMa1Row);
    const TypedFieldRow rows[] = {
        // A days field emptied to type another figure, then a box ticked: the
        // round trip through the members said "请输入一个整数。", put the old
        // figure back and took back the tick.
        {"快速指标选股: a box ticked", [] { return std::make_unique<CQuickSelectDlg>(); }, nullptr, kMaDays, "",
         [](CDialog* p) { testsupport::ClickControl(p, static_cast<int>(CQuickSelectDlg::CheckId(0, 0))); },
         [](CDialog* p) { EXPECT_TRUE(Checked(p, CQuickSelectDlg::CheckId(0, 0))); }},
        {"Pellan线选股: a box ticked", [] { return std::make_unique<CPellanLineSelectDlg>(); }, nullptr,
         CPellanLineSelectDlg::IDC_VANE_BARS, "",
         [](CDialog* p) { testsupport::ClickControl(p, CPellanLineSelectDlg::IDC_BUY_VANE); },
         [](CDialog* p) {
             EXPECT_TRUE(Checked(p, CPellanLineSelectDlg::IDC_BUY_VANE));
             testsupport::ClickControl(p, CPellanLineSelectDlg::IDC_SELL_VANE);  // the pair stays exclusive
             EXPECT_FALSE(Checked(p, CPellanLineSelectDlg::IDC_BUY_VANE));
         }},
        // A file naming the BOLL row loaded: the MA row keeps the 7 typed (the
        // members still held the 1 of the reset).
        {"快速指标选股: conditions loaded", [] { return std::make_unique<CQuickSelectDlg>(); },
         [](CDialog* p) {
             Press(p, CQuickSelectDlg::CheckId(kBollRow, 2));
             p->GetDlgItem(CQuickSelectDlg::DaysEditId(kBollRow))->SetWindowText("3");
             Press(p, CQuickSelectDlg::IDC_SAVE);
             Press(p, CQuickSelectDlg::IDC_RESET);
         },
         kMaDays, "7", [](CDialog* p) { Press(p, CQuickSelectDlg::IDC_LOAD); },
         [](CDialog* p) {
             EXPECT_TRUE(Checked(p, CQuickSelectDlg::CheckId(kBollRow, 2)));
             EXPECT_EQ(U8(Text(p, CQuickSelectDlg::DaysEditId(kBollRow))), "3");
         }},
        // A condition picked from its list goes into the editor; the stock
        // chosen in the stock list stays chosen (it went back to none).
        {"超级组合选股: a condition picked", [] { return std::make_unique<CXGSuperDlg>(); },
         [](CDialog* p) {
             auto* pDlg = static_cast<CXGSuperDlg*>(p);
             p->GetDlgItem(CXGSuperDlg::IDC_LOW)->SetWindowText("1");
             Press(p, CXGSuperDlg::IDC_ADD);
             static_cast<CComboBox*>(p->GetDlgItem(CXGSuperDlg::IDC_FIELDS))->SetCurSel(1);
             p->GetDlgItem(CXGSuperDlg::IDC_LOW)->SetWindowText("2");
             Press(p, CXGSuperDlg::IDC_ADD);
             ASSERT_EQ(pDlg->m_lbConditions.GetCount(), 2);
             pDlg->m_lbStocks.SetFocus();
             testsupport::PressKey(p, Qt::Key_End);
             ASSERT_EQ(pDlg->m_lbStocks.GetCurSel(), 1);
         },
         0, "",
         [](CDialog* p) {
             static_cast<CXGSuperDlg*>(p)->m_lbConditions.SetFocus();
             testsupport::PressKey(p, Qt::Key_Home);
         },
         [](CDialog* p) {
             EXPECT_EQ(U8(Text(p, CXGSuperDlg::IDC_LOW)), "1");
             EXPECT_EQ(static_cast<CXGSuperDlg*>(p)->m_lbStocks.GetCurSel(), 1);
         }},
    };
    for (const TypedFieldRow& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        testsupport::MessageBoxRecorder boxes;
        std::unique_ptr<CDialog> pDlg = row.make();
        CDialog* pMain = pDlg.get();
        bool bRan = false;
        SetDialogShownHook([&](CDialog* p) {
            if (p != pMain) {
                // The condition name dialog: "布林" to save, the first name to load.
                if (auto* pCond = dynamic_cast<CQuickCondDlg*>(p)) {
                    if (pCond->m_bSaveMode)
                        pCond->GetDlgItem(CQuickCondDlg::IDC_NAME)->SetWindowText("布林");
                    else
                        pCond->m_lbHistory.SetCurSel(0);
                    Press(pCond, IDOK);
                }
                if (p->GetResult() == 0) p->EndDialog(IDCANCEL);
                return;
            }
            QApplication::processEvents();
            ASSERT_TRUE(testsupport::ActivateDialog(p));
            if (row.prepare) row.prepare(p);
            if (row.nField) TypeInto(p, row.nField, row.pszTyped);
            boxes.Clear();
            row.act(p);
            EXPECT_EQ(boxes.Texts(), std::vector<CString>{});
            if (row.nField) {
                EXPECT_EQ(U8(Text(p, row.nField)), row.pszTyped);
            }
            row.check(p);
            bRan = true;
            if (p->GetResult() == 0) p->EndDialog(IDCANCEL);
        });
        pDlg->DoModal();
        SetDialogShownHook(nullptr);
        EXPECT_TRUE(bRan);
    }
}
