// A condition's days typed in 技术指标选股 (every page that has them) and in
// 快速技术指标选股, through the window's keys and clicks: a figure the
// condition file's 16 bits cannot hold (40000, -5) is refused and told, with
// the keyboard back in the field and no condition made; the largest one it
// holds goes into the condition, its description, the file and back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "AppFolderFixture.h"
#include "DialogDriver.h"
#include "MessageBoxRecorder.h"
#include "ScreeningTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "platform/Controls.h"
#include "screening/XGCondition.h"
#include "screening_ui/QuickCondDlg.h"
#include "screening_ui/QuickSelectDlg.h"
#include "screening_ui/XGTechDlg.h"

using testsupport::U8;

namespace {

// Compared whole with the text of the message box, so a new wording or range there has to be
// repeated here. 32767 is the largest signed 16-bit value.
const char kRefused[] = "请输入一个介于 0 和 32767 之间的整数。";

// Each test gets an empty stock table with one stock in it. The helpers send mouse and key events
// to the dialog's top window, so focus and selection change as they would for a user.
class ConditionDaysTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        GetDataTables().ClearStocks();
        // A fatal failure in SetUp keeps the test body from running, so no dialog opens without
        // its stock.
        ASSERT_NE(testsupport::AddStock(600001, "甲"), nullptr);
    }
    void TearDown() override
    {
        // The hook of the quick screening test refers to locals of that test. Left in place, it
        // would be called for the next dialog shown, after those locals are gone.
        SetDialogShownHook(nullptr);
        GetDataTables().ClearStocks();
        AppFolderTest::TearDown();
    }
    // A click into the field, its figure selected whole, and the figure typed.
    static void TypeInto(CWnd* pDlg, CWnd* pPage, int nId, const char* pszFigure)
    {
        // pPage holds the control and pDlg the window that gets the events; for a dialog without
        // pages both are the same. The point is mapped to the window's coordinates, so the page
        // has to be the visible one. Selecting everything first makes the typed figure replace the
        // old one instead of adding to it.
        QWidget* w = pPage->GetDlgItem(nId)->m_hWnd;
        QTest::mouseClick(pDlg->m_hWnd->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          w->mapTo(pDlg->m_hWnd, QPoint(6, w->height() / 2)));
        QTest::keyClick(pDlg->m_hWnd->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        testsupport::TypeText(pDlg, pszFigure);
    }
    static void ClickOn(CWnd* pDlg, CWnd* pPage, int nId)
    {
        QWidget* w = pPage->GetDlgItem(nId)->m_hWnd;
        QTest::mouseClick(pDlg->m_hWnd->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          w->mapTo(pDlg->m_hWnd, QPoint(w->width() / 2, w->height() / 2)));
        // Lets events queued by the click finish before the caller looks at the result.
        QApplication::processEvents();
    }
    static std::vector<std::string> ListLines(CListBox& list)
    {
        std::vector<std::string> lines;
        for (int k = 0; k < list.GetCount(); ++k) {
            CString s;
            list.GetText(k, s);
            lines.push_back(U8(s));
        }
        return lines;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it is there for every
    // dialog a test opens.
    screeningtest::ScreenHost m_host;
};

TEST_F(ConditionDaysTest, EveryPageOfTheTechnicalSheetRefusesDaysItsFileCannotHold)
{
    testsupport::MessageBoxRecorder boxes;
    struct Row
    {
        int nPage;
        int nBox;            // the box that makes a condition of the days
        const char* pszKept;  // the description of the condition of 32767 days
    } rows[] = {
        {1, CXGTechKDJPage::IDC_GOLDEN, "KDJ 32767日内金叉"},
        {2, CXGTechMACDPage::IDC_DEAD, "MACD 32767日内死叉"},
        {3, CXGTechSARPage::IDC_SECOND_A, nullptr},
        {4, CXGTechSARPage::IDC_SECOND_B, nullptr},
        {5, CXGTechSARPage::IDC_SECOND_A, "Pellan线 32767日内买入信号"},
        {6, CXGTechSARPage::IDC_SECOND_B, nullptr},
    };
    // The steps, ended whatever they find (a failed check leaves no sheet
    // open).
    auto steps = [&](CXGTechDlg& sheet) {
        ASSERT_TRUE(testsupport::ActivateDialog(&sheet));
        for (const Row& row : rows) {
            SCOPED_TRACE("page " + std::to_string(row.nPage));
            // The page must be shown and laid out before the clicks, which are aimed by position.
            sheet.SetActivePage(row.nPage);
            QApplication::processEvents();
            CPropertyPage* pPage = sheet.GetPage(row.nPage);
            // The casts are needed because the branches name enumerators of different classes,
            // which must become one type.
            const int nDaysId = row.nPage == 1 ? static_cast<int>(CXGTechKDJPage::IDC_DAYS)
                                : row.nPage == 2 ? static_cast<int>(CXGTechMACDPage::IDC_DAYS)
                                                 : static_cast<int>(CXGTechSARPage::IDC_DAYS);
            ClickOn(&sheet, pPage, row.nBox);
            ASSERT_EQ(static_cast<CButton*>(pPage->GetDlgItem(row.nBox))->GetCheck(), 1);
            // 40000 fits an int but not 16 signed bits, -5 lies below the range, and 99999999999
            // does not even fit a 32-bit int. That is why the check below also accepts the message
            // asking for an integer.
            for (const char* pszFigure : {"40000", "-5", "99999999999"}) {
                SCOPED_TRACE(pszFigure);
                // Conditions added on earlier pages stay in the list, so the count is compared
                // with the one before the click and not with 0.
                const size_t nBefore = sheet.m_conditions.size();
                boxes.Clear();
                TypeInto(&sheet, pPage, nDaysId, pszFigure);
                // The KDJ page's IDC_ADD serves for every page here, which holds only while the
                // pages give their add button the same number.
                ClickOn(&sheet, pPage, CXGTechKDJPage::IDC_ADD);
                EXPECT_EQ(sheet.m_conditions.size(), nBefore);
                const std::vector<CString> told = boxes.Texts();
                // Fatal because the next check reads told[0]. Exactly one box also means that the
                // refusal is not told twice.
                ASSERT_EQ(told.size(), 1u);
                EXPECT_TRUE(told[0] == kRefused || told[0] == "请输入一个整数。") << U8(told[0]);
                // Back in the field with the figure, selected, to be typed over.
                auto* e = qobject_cast<QLineEdit*>(pPage->GetDlgItem(nDaysId)->m_hWnd);
                EXPECT_TRUE(e->hasFocus());
                EXPECT_EQ(e->selectedText().toStdString(), pszFigure);
            }
            boxes.Clear();
            TypeInto(&sheet, pPage, nDaysId, "32767");
            ClickOn(&sheet, pPage, CXGTechKDJPage::IDC_ADD);
            EXPECT_EQ(boxes.Texts(), std::vector<CString>{});
            ASSERT_FALSE(sheet.m_conditions.empty());
            EXPECT_EQ(sheet.m_conditions.back()->m_nDays, 32767);
            if (row.pszKept) {
                EXPECT_EQ(ListLines(sheet.m_lbConditions).back(), U8(row.pszKept));
            }
        }
        // Kept in the file and read back as typed.
        std::vector<const CXGCondition*> raw;
        // These pointers do not own the conditions, which belong to the sheet. They are used up
        // before LoadHistory, which may replace the conditions they point to.
        for (const auto& c : sheet.m_conditions) raw.push_back(c.get());
        ASSERT_TRUE(WriteConditionFile(GetConditionFilePath(COND_FOLDER_TECH, "长"), raw));
        // Copied as text before the reload, so the comparison does not depend on the list that
        // LoadHistory fills again. Equal lists also show that loading replaces the conditions and
        // does not append them.
        const std::vector<std::string> before = ListLines(sheet.m_lbConditions);
        sheet.LoadHistory("长");
        EXPECT_EQ(ListLines(sheet.m_lbConditions), before);
        // A figure cut to 16 bits would show up here: 40000 would come back as 40000 - 65536 =
        // -25536.
        for (const auto& c : sheet.m_conditions) EXPECT_EQ(c->m_nDays == 1 || c->m_nDays == 32767, true);
    };
    CXGTechDlg::OpenModal(nullptr, [&](CXGTechDlg& sheet) {
        steps(sheet);
        // A failed ASSERT inside steps returns from that lambda only, so this line is still
        // reached and the modal sheet closes.
        sheet.EndDialog(IDCANCEL);
    });
}

TEST_F(ConditionDaysTest, QuickScreeningRefusesDaysItsFileCannotHold)
{
    testsupport::MessageBoxRecorder boxes;
    CQuickSelectDlg dlg;
    int nRuns = 0;
    // Called for each dialog shown, nested ones included, so it sorts them: the dialog under test
    // runs the steps, the name window saves or loads, and anything else counts as a started
    // screen. It must be set before DoModal, since the whole test runs inside that call.
    SetDialogShownHook([&](CDialog* p) {
        if (p != &dlg) {
            // A screen that started (its progress) or the name of a file.
            if (auto* pName = dynamic_cast<CQuickCondDlg*>(p); pName && pName->m_bSaveMode) {
                pName->GetDlgItem(CQuickCondDlg::IDC_NAME)->SetWindowText("长");
                static_cast<CButton*>(pName->GetDlgItem(IDOK))->Click();
                return;
            }
            if (auto* pName = dynamic_cast<CQuickCondDlg*>(p)) {
                // Save mode was handled above, so this is the load window. Its first entry is
                // taken as the file saved just before.
                pName->m_lbHistory.SetCurSel(0);
                static_cast<CButton*>(pName->GetDlgItem(IDOK))->Click();
                return;
            }
            ++nRuns;
            // Ends the unexpected dialog so that it cannot hold up the test, unless it already has
            // a result of its own.
            if (p->GetResult() == 0) p->EndDialog(IDCANCEL);
            return;
        }
        auto steps = [&] {
            ASSERT_TRUE(testsupport::ActivateDialog(&dlg));
            for (int nRow : {0, 5, 12}) {
                SCOPED_TRACE("row " + std::to_string(nRow));
                const int nDays = static_cast<int>(CQuickSelectDlg::DaysEditId(nRow));
                ClickOn(&dlg, &dlg, static_cast<int>(CQuickSelectDlg::CheckId(nRow, 0)));
                for (const char* pszFigure : {"40000", "-5"}) {
                    SCOPED_TRACE(pszFigure);
                    boxes.Clear();
                    TypeInto(&dlg, &dlg, nDays, pszFigure);
                    // Enter presses 开始选股: the figure is refused before any screen.
                    testsupport::PressKey(&dlg, Qt::Key_Return);
                    QApplication::processEvents();
                    EXPECT_EQ(boxes.Texts(), std::vector<CString>{kRefused});
                    // nRuns is never reset, so a screen started by an earlier row or figure fails
                    // here too.
                    EXPECT_EQ(nRuns, 0);
                    EXPECT_TRUE(dlg.GetDlgItem(nDays)->m_hWnd->hasFocus());
                }
                // Leaves this ticked row with a valid figure. Otherwise the next row's Enter would
                // still meet the -5 here, and the message and focus could belong to the wrong row.
                TypeInto(&dlg, &dlg, nDays, "32767");
            }
            boxes.Clear();
            static_cast<CButton*>(dlg.GetDlgItem(CQuickSelectDlg::IDC_SAVE))->Click();
            // Resetting between saving and loading makes the check meaningful: the 32767 found
            // afterwards must come from the file and not from what was typed.
            static_cast<CButton*>(dlg.GetDlgItem(CQuickSelectDlg::IDC_RESET))->Click();
            static_cast<CButton*>(dlg.GetDlgItem(CQuickSelectDlg::IDC_LOAD))->Click();
            for (int nRow : {0, 5, 12})
                EXPECT_EQ(U8(dlg.GetDlgItem(static_cast<int>(CQuickSelectDlg::DaysEditId(nRow)))->GetWindowText()),
                          "32767");
        };
        steps();
        // Stands outside the steps lambda so that a failed ASSERT in it still lets DoModal return.
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}

}  // namespace
