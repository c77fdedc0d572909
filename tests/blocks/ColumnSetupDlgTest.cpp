// The column setup dialog driven as a user would: the lists it offers, add,
// remove, move, width and the default set, and what the caller gets back.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "BlockTestHost.h"
#include "DialogDriver.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "WidgetTextFit.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "blocks/ColumnSetupDlg.h"
#include "data/GoodsFields.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "platform/Controls.h"

namespace {

// A click into the width field through the window, its text replaced by
// the keys typed, then Tab: the width takes effect as the field is left.
void TypeWidth(CDialog* p, const char* pszWidth)
{
    ASSERT_TRUE(testsupport::ActivateDialog(p));
    testsupport::ClickControl(p, CColumnSetupDlg::IDC_WIDTH);
    QWidget* w = p->GetDlgItem(CColumnSetupDlg::IDC_WIDTH)->m_hWnd;
    ASSERT_EQ(QApplication::focusWidget(), w);
    testsupport::PressKey(p, Qt::Key_A, Qt::ControlModifier);
    testsupport::TypeText(p, pszWidth);
    testsupport::PressKey(p, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), w);
}

// The keys typed into the width field after a click into it (its figure
// selected whole), the field left as it is.
void TypeWidthKeys(CDialog* p, const char* pszWidth)
{
    ASSERT_TRUE(testsupport::ActivateDialog(p));
    testsupport::ClickControl(p, CColumnSetupDlg::IDC_WIDTH);
    testsupport::TypeText(p, pszWidth);
}

class ColumnSetupDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        blocktest::EnsureApp();
        data_testing::ResetTables();
        net_testing::ResetSession();
        GetDataTables().GetFormulas().ClearFormulas();
        // One indicator with a drawn and a hidden line, and one the lists cannot show.
        auto* pDef = new CIndicatorDef;
        pDef->m_strName = "KDJ";
        for (const char* pszLine : {"K", "TMP"}) {
            auto pLine = std::make_unique<CIndicatorLine>();
            pLine->m_strName = pszLine;
            pLine->m_nStyle = CString(pszLine) == "K" ? 1 : 0;
            pDef->m_lines.push_back(std::move(pLine));
        }
        GetDataTables().GetFormulas().AddFormula(pDef);
        auto* pSar = new CIndicatorDef;
        pSar->m_strName = "SAR";
        auto pLine = std::make_unique<CIndicatorLine>();
        pLine->m_strName = "SAR";
        pLine->m_nStyle = 1;
        pSar->m_lines.push_back(std::move(pLine));
        GetDataTables().GetFormulas().AddFormula(pSar);
    }
    void TearDown() override { SetDialogShownHook(nullptr); }

    // Runs the dialog; the steps return the button that closes it, which is
    // pressed even when a check in the steps failed.
    int Run(CColumnSetupDlg& dlg, std::function<int(CColumnSetupDlg*)> steps)
    {
        SetDialogShownHook([&](CDialog* p) {
            const int nClose = steps(static_cast<CColumnSetupDlg*>(p));
            p->EndDialog(nClose);
        });
        const int result = dlg.DoModal();
        SetDialogShownHook(nullptr);
        return result;
    }
    static CListBox* List(CDialog* p, int id) { return static_cast<CListBox*>(p->GetDlgItem(id)); }
    static BOOL Enabled(CDialog* p, int id) { return p->GetDlgItem(id)->IsWindowEnabled(); }
    static void Press(CDialog* p, int id) { static_cast<CButton*>(p->GetDlgItem(id))->Click(); }
    static std::vector<CString> Items(CDialog* p, int id)
    {
        std::vector<CString> items;
        CListBox* pList = List(p, id);
        for (int i = 0; i < pList->GetCount(); ++i) {
            CString s;
            pList->GetText(i, s);
            items.push_back(s);
        }
        return items;
    }
};

TEST_F(ColumnSetupDlgTest, OpensWithTheDefaultColumnsAndOffersTheRest)
{
    CColumnSetupDlg dlg;
    const int result = Run(dlg, [](CColumnSetupDlg* p) -> int {
        const std::vector<CString> shown = Items(p, CColumnSetupDlg::IDC_SHOWN);
        EXPECT_EQ(shown.size(), 10u);
        if (shown.size() != 10u) return IDCANCEL;
        EXPECT_EQ(shown[0], CString("名称"));
        EXPECT_EQ(shown[9], CString("卖出价"));
        const std::vector<CString> available = Items(p, CColumnSetupDlg::IDC_AVAILABLE);
        EXPECT_EQ(available.size(), 23u) << "22 fields and one indicator line";
        if (available.empty()) return IDCANCEL;
        EXPECT_EQ(available[0], CString("代码"));
        EXPECT_EQ(available.back(), CString("KDJ-K")) << "hidden lines and excluded indicators are not offered";
        EXPECT_EQ(List(p, CColumnSetupDlg::IDC_SHOWN)->GetCurSel(), 0);
        EXPECT_EQ(List(p, CColumnSetupDlg::IDC_AVAILABLE)->GetCurSel(), 0);
        EXPECT_TRUE(Enabled(p, CColumnSetupDlg::IDC_ADD));
        EXPECT_TRUE(Enabled(p, CColumnSetupDlg::IDC_REMOVE));
        EXPECT_FALSE(Enabled(p, CColumnSetupDlg::IDC_UP));
        EXPECT_TRUE(Enabled(p, CColumnSetupDlg::IDC_DOWN));
        EXPECT_EQ(p->GetDlgItem(CColumnSetupDlg::IDC_WIDTH)->GetWindowText(), CString("10"));
        return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
}

// Both lists' rows, the labels and the buttons read whole in the dialog font.
TEST_F(ColumnSetupDlgTest, EveryTextFitsItsControl)
{
    CColumnSetupDlg dlg;
    Run(dlg, [](CColumnSetupDlg* p) -> int {
        EXPECT_EQ(testsupport::TextsCutOff(p->GetSafeHwnd()), std::vector<std::string>{});
        EXPECT_EQ(testsupport::OverlappingControls(p->GetSafeHwnd()), std::vector<std::string>{});
        return IDCANCEL;
    });
}

TEST_F(ColumnSetupDlgTest, EditsReachTheCallerOnlyAfterOk)
{
    CGridFieldArray mine;
    BuildDefaultColumns(mine);
    CColumnSetupDlg dlg;
    dlg.SetColumns(mine);
    const int result = Run(dlg, [](CColumnSetupDlg* p) -> int {
        CListBox* pShown = List(p, CColumnSetupDlg::IDC_SHOWN);
        CListBox* pAvailable = List(p, CColumnSetupDlg::IDC_AVAILABLE);
        // Add 代码 after 开盘 (index 1).
        pShown->SetCurSel(1);
        p->UpdateShownButtons();
        pAvailable->SelectString(-1, "代码");
        p->OnAdd();
        EXPECT_EQ(Items(p, CColumnSetupDlg::IDC_SHOWN)[2], CString("代码"));
        EXPECT_EQ(pShown->GetCurSel(), 1) << "the selection stays where it was";
        // The indicator line, appended with nothing selected.
        pShown->SetCurSel(-1);
        pAvailable->SelectString(-1, "KDJ-K");
        p->OnAdd();
        EXPECT_EQ(Items(p, CColumnSetupDlg::IDC_SHOWN).back(), CString("KDJ-K"));
        // Remove 总手: offered again.
        pShown->SetCurSel(5);
        p->OnRemove();
        const std::vector<CString> available = Items(p, CColumnSetupDlg::IDC_AVAILABLE);
        EXPECT_NE(std::find(available.begin(), available.end(), CString("总手")), available.end());
        // Move 成交 up, then set a width of 0 on 代码 (its default, 8).
        pShown->SetCurSel(3);
        p->UpdateShownButtons();
        p->OnMoveUp();
        EXPECT_EQ(Items(p, CColumnSetupDlg::IDC_SHOWN)[2], CString("成交"));
        EXPECT_EQ(pShown->GetCurSel(), 2);
        pShown->SetCurSel(3);
        p->UpdateShownButtons();
        TypeWidth(p, "0");
        // The last column cannot move down.
        pShown->SetCurSel(pShown->GetCount() - 1);
        p->UpdateShownButtons();
        EXPECT_FALSE(Enabled(p, CColumnSetupDlg::IDC_DOWN));
        EXPECT_TRUE(Enabled(p, CColumnSetupDlg::IDC_UP));
        return IDOK;
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(mine.size(), 10u) << "the caller's columns are untouched until it copies";
    const CGridFieldArray& cols = dlg.m_arrColumns;
    ASSERT_EQ(cols.size(), 11u);
    const short ids[] = {-1, 1, 2, -10, 24, 19, 3, 4, -6, -8, -100};
    for (size_t i = 0; i < cols.size(); ++i) EXPECT_EQ(cols[i]->m_nFieldId, ids[i]) << i;
    EXPECT_EQ(cols[3]->m_nWidth, 8) << "a width of 0 is the field's default";
    EXPECT_EQ(cols[10]->m_bIndicator, 1);
    EXPECT_EQ(cols[10]->GetCaption(), CString("KDJ-K"));
    EXPECT_EQ(cols[10]->m_nWidth, 10);
    ClearGridFields(mine);
}

TEST_F(ColumnSetupDlgTest, DefaultButtonRestoresTheTenColumns)
{
    CGridFieldArray one;
    one.push_back(new CGridField);
    CColumnSetupDlg dlg;
    dlg.SetColumns(one);
    Run(dlg, [](CColumnSetupDlg* p) -> int {
        EXPECT_EQ(Items(p, CColumnSetupDlg::IDC_SHOWN).size(), 1u);
        EXPECT_FALSE(Enabled(p, CColumnSetupDlg::IDC_UP));
        EXPECT_FALSE(Enabled(p, CColumnSetupDlg::IDC_DOWN)) << "one column moves nowhere";
        Press(p, CColumnSetupDlg::IDC_DEFAULT);
        EXPECT_EQ(Items(p, CColumnSetupDlg::IDC_SHOWN).size(), 10u);
        EXPECT_EQ(List(p, CColumnSetupDlg::IDC_SHOWN)->GetCurSel(), 0);
        return IDOK;
    });
    EXPECT_EQ(dlg.m_arrColumns.size(), 10u);
    ClearGridFields(one);
}

}  // namespace

namespace {

// A width the column record cannot hold (40000, its int16 wrapped it to
// -25536) is refused once, whichever way the field is left: Tab, Enter, a
// click on another column, on 后移↓ or on 确认. The box takes the keyboard
// as a real one does; until it is answered no other column is chosen and no
// button acts; afterwards the keyboard is back in the field with the figure
// selected, the column keeps its width, and a width it holds goes in.
TEST_F(ColumnSetupDlgTest, AWidthTheRecordCannotHoldIsRefusedOnceHoweverTheFieldIsLeft)
{
    struct Way
    {
        const char* pszWhat;
        std::function<void(CDialog*)> leave;
    } ways[] = {
        {"Tab", [](CDialog* p) { testsupport::PressKey(p, Qt::Key_Tab); }},
        {"Enter", [](CDialog* p) { testsupport::PressKey(p, Qt::Key_Return); }},
        {"a click on another column",
         [](CDialog* p) {
             QWidget* w = p->GetDlgItem(CColumnSetupDlg::IDC_SHOWN)->m_hWnd;
             QTest::mouseClick(p->m_hWnd->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                               w->mapTo(p->m_hWnd, QPoint(20, 60)));
         }},
        {"后移", [](CDialog* p) { testsupport::ClickControl(p, CColumnSetupDlg::IDC_DOWN); }},
        {"确认", [](CDialog* p) { testsupport::ClickControl(p, IDOK); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.pszWhat);
        int nBoxes = 0;
        // As a real box: it has the keyboard while it shows.
        MessageBoxHook previous = SetMessageBoxHook([&](const CString& text, const CString&, UINT) {
            ++nBoxes;
            EXPECT_EQ(text, CString("请输入一个介于 0 和 32767 之间的整数。"));
            if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
            QApplication::processEvents();
            return IDOK;
        });
        CColumnSetupDlg dlg;
        const int result = Run(dlg, [&](CColumnSetupDlg* p) -> int {
            List(p, CColumnSetupDlg::IDC_SHOWN)->SetCurSel(1);  // 开盘
            p->UpdateShownButtons();
            TypeWidthKeys(p, "40000");
            way.leave(p);
            testsupport::PumpFor(100);
            EXPECT_EQ(nBoxes, 1);
            EXPECT_TRUE(p->IsWindowVisible());
            EXPECT_EQ(List(p, CColumnSetupDlg::IDC_SHOWN)->GetCurSel(), 1);
            EXPECT_EQ(Items(p, CColumnSetupDlg::IDC_SHOWN)[1], CString("开盘"));
            auto* e = qobject_cast<QLineEdit*>(p->GetDlgItem(CColumnSetupDlg::IDC_WIDTH)->m_hWnd);
            EXPECT_TRUE(e->hasFocus());
            EXPECT_EQ(e->selectedText(), QStringLiteral("40000"));
            EXPECT_EQ(p->m_arrColumns[1]->m_nWidth, 10);
            testsupport::TypeText(p, "32767");
            testsupport::PressKey(p, Qt::Key_Return);
            testsupport::PumpFor(50);
            EXPECT_EQ(nBoxes, 1);
            EXPECT_EQ(p->GetResult(), IDOK) << "Enter with a width it holds is the dialog's OK";
            return IDOK;
        });
        SetMessageBoxHook(previous);
        EXPECT_EQ(result, IDOK);
        ASSERT_GE(dlg.m_arrColumns.size(), 2u);
        EXPECT_EQ(dlg.m_arrColumns[1]->m_nWidth, 32767);
    }
}

}  // namespace
