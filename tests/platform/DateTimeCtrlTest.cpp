// The date picker worked by keyboard and mouse as a user types a date:
// what each typed sequence shows, which date the field then holds, when its
// owner is told of the change, and what a date that is none does.
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "WndTestSupport.h"
#include "platform/Controls.h"
#include "platform/DateTime.h"
#include "platform/Dialog.h"

using namespace wndtest;

// Named: the test programs are built as one unit with the other files.
namespace date_ctrl_test {

enum : UINT { IDC_DATE = 1201, IDC_NAME = 1202 };

const char kInvalid[] = "日期输入有错，请重新输入!";
const char kRange[] = "日期须在1970年1月2日至2038年1月19日之间，请重新输入!";

// A date of the account book's range, a field after it and OK/Cancel.
class CDateDlg : public CDialog
{
public:
    CDateDlg() : CDialog(191, nullptr) {}

    CTime m_time = CTime(2024, 5, 2, 0, 0, 0);
    int m_nChanges = 0;  // DTN_DATETIMECHANGE told

protected:
    BOOL CreateControls() override
    {
        SetDialogSize(200, 80);
        SetCaption("日期");
        AddDateTime(IDC_DATE, 7, 7, 100, 13, DTS_LONGDATEFORMAT);
        AddEdit(IDC_NAME, 7, 26, 100, 13);
        AddButton(IDOK, "确定", 90, 60, 50, 14, BS_DEFPUSHBUTTON);
        AddButton(IDCANCEL, "取消", 145, 60, 50, 14);
        return TRUE;
    }
    BOOL OnInitDialog() override
    {
        const CTime last(static_cast<time_t>(INT32_MAX));
        static_cast<CDateTimeCtrl*>(GetDlgItem(IDC_DATE))->SetRange(nullptr, &last);
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override { DDX_DateTimeCtrl(pDX, IDC_DATE, m_time); }
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override
    {
        if (nID == IDC_DATE && pHdr->code == DTN_DATETIMECHANGE) ++m_nChanges;
        return CDialog::OnNotify(nID, pHdr, pResult);
    }
};

class DateTimeCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }
    void TearDown() override { SetDialogShownHook(nullptr); }

    // Runs the dialog opening on the date, its window active and the
    // keyboard in the date; the steps must end it or it is cancelled.
    int Run(CDateDlg& dlg, int nStart, const std::function<void(CDateDlg*)>& steps)
    {
        dlg.m_time = CTime(nStart / 10000, nStart / 100 % 100, nStart % 100, 0, 0, 0);
        SetDialogShownHook([&](CDialog* p) {
            p->m_hWnd->activateWindow();
            EXPECT_TRUE(testsupport::PumpUntil([&] { return QApplication::activeWindow() == p->m_hWnd; }, 3000));
            EXPECT_EQ(p->m_hWnd->focusWidget(), p->GetDlgItem(IDC_DATE)->m_hWnd);
            dlg.m_nChanges = 0;
            steps(&dlg);
            if (p->IsWindow() && p->IsWindowVisible()) p->EndDialog(IDCANCEL);
        });
        const int result = dlg.DoModal();
        SetDialogShownHook(nullptr);
        return result;
    }

    static QDateTimeEdit* Edit(CDialog* p) { return static_cast<QDateTimeEdit*>(p->GetDlgItem(IDC_DATE)->m_hWnd); }
    static QString Shown(CDialog* p) { return Edit(p)->text(); }
    static QString Highlighted(CDialog* p) { return Edit(p)->findChild<QLineEdit*>()->selectedText(); }
    static int Held(CDialog* p)
    {
        CTime t;
        static_cast<CDateTimeCtrl*>(p->GetDlgItem(IDC_DATE))->GetTime(t);
        return t.GetDateInt();
    }
    static int FocusId(CDialog* p)
    {
        CWnd* pFocus = CWnd::GetFocus();
        return pFocus ? pFocus->GetDlgCtrlID() : 0;
    }

    // Keys as a user types them: digits and separators as characters; R, L
    // the arrows right and left, U, D up and down, B backspace, H home.
    static void TypeKeys(CDialog* p, const char* pszKeys)
    {
        QWidget* w = Edit(p);
        for (const char* k = pszKeys; *k; ++k) {
            switch (*k) {
            case 'R': QTest::keyClick(w, Qt::Key_Right); break;
            case 'L': QTest::keyClick(w, Qt::Key_Left); break;
            case 'U': QTest::keyClick(w, Qt::Key_Up); break;
            case 'D': QTest::keyClick(w, Qt::Key_Down); break;
            case 'B': QTest::keyClick(w, Qt::Key_Backspace); break;
            case 'H': QTest::keyClick(w, Qt::Key_Home); break;
            default: QTest::keyClick(w, *k); break;
            }
        }
    }

    // A click on the section that begins at the character nAt of the text.
    static void ClickAt(CDialog* p, int nAt)
    {
        auto* line = Edit(p)->findChild<QLineEdit*>();
        for (int x = 0; x < line->width(); ++x) {
            const QPoint pt(x, line->height() / 2);
            if (line->cursorPositionAt(pt) == nAt + 1) {
                QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, pt);
                return;
            }
        }
        ADD_FAILURE() << "no place in the text for character " << nAt;
    }

    testsupport::MessageBoxRecorder m_boxes;
};

// Each sequence is typed into the date opening on its start, then Tab: the
// text shown while typing is what was typed, the owner hears of nothing
// until Tab, and then either the date typed is the field's date or the
// user is told and the field keeps the text and the focus.
TEST_F(DateTimeCtrlTest, ATypedDateIsTheDateTakenOrTold)
{
    struct Case
    {
        int nStart;
        int nClickAt;  // a click on the character first, -1 for none
        const char* pszKeys;
        const char16_t* pszShown;
        int nTaken;  // 0: refused
        const char* pszTold;
        // What a refused field shows: the year as it is read, else as typed.
        const char16_t* pszRefused = nullptr;
    };
    const Case cases[] = {
        // Right after a section that filled up stays in the next one.
        {20240502, -1, "2023R12R25", u"2023年12月25日", 20231225, nullptr},
        {20240502, -1, "20231225", u"2023年12月25日", 20231225, nullptr},
        {20240502, -1, "2023-12-25", u"2023年12月25日", 20231225, nullptr},
        {20240502, -1, "2023/1/5", u"2023年1月5日", 20230105, nullptr},
        {20240502, -1, "20B023R12R25", u"2023年12月25日", 20231225, nullptr},
        // The year of the field clicked first, as a user does.
        {20240502, 1, "2023R12R25", u"2023年12月25日", 20231225, nullptr},
        // A click on the month: the month alone is typed over.
        {20240502, 5, "7", u"2024年7月2日", 20240702, nullptr},
        {20240502, 7, "19", u"2024年5月19日", 20240519, nullptr},
        {20230301, -1, "2024R02R29", u"2024年2月29日", 20240229, nullptr},
        {20240502, -1, "20380119", u"2038年1月19日", 20380119, nullptr},
        // A year half typed is shown as typed and is no year of the range.
        {20240502, -1, "2", u"2年5月2日", 0, kRange, u"0002年5月2日"},
        {20240502, -1, "20", u"20年5月2日", 0, kRange, u"0020年5月2日"},
        {20240502, -1, "202", u"202年5月2日", 0, kRange, u"0202年5月2日"},
        {20240502, -1, "1969", u"1969年5月2日", 0, kRange},
        // The day after the last the account book holds is not clamped.
        {20240502, -1, "20380120", u"2038年1月20日", 0, kRange},
        {20240502, -1, "2039", u"2039年5月2日", 0, kRange},
        // No day is moved to make a date of what is none.
        {20230402, -1, "RR31", u"2023年4月31日", 0, kInvalid},
        {20230331, -1, "R4", u"2023年4月31日", 0, kInvalid},
        {20240229, -1, "2023", u"2023年2月29日", 0, kInvalid},
        {20240502, -1, "R13", u"2024年13月2日", 0, kInvalid},
        {20240502, -1, "RR00", u"2024年5月0日", 0, kInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszKeys);
        CDateDlg dlg;
        m_boxes.Clear();
        Run(dlg, c.nStart, [&](CDateDlg* p) {
            if (c.nClickAt >= 0) ClickAt(p, c.nClickAt);
            TypeKeys(p, c.pszKeys);
            EXPECT_EQ(Shown(p), QString::fromUtf16(c.pszShown));
            EXPECT_EQ(p->m_nChanges, 0) << "told before the date was whole";
            EXPECT_EQ(Held(p), c.nStart);
            QTest::keyClick(Edit(p), Qt::Key_Tab);
            if (c.nTaken) {
                EXPECT_EQ(Held(p), c.nTaken);
                EXPECT_EQ(p->m_nChanges, c.nTaken != c.nStart ? 1 : 0);
                EXPECT_EQ(FocusId(p), IDC_NAME);
                EXPECT_EQ(m_boxes.Count(), 0u);
            } else {
                EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{c.pszTold});
                EXPECT_EQ(Held(p), c.nStart);
                EXPECT_EQ(p->m_nChanges, 0);
                EXPECT_EQ(FocusId(p), IDC_DATE);
                EXPECT_EQ(Shown(p), QString::fromUtf16(c.pszRefused ? c.pszRefused : c.pszShown));
                EXPECT_FALSE(Highlighted(p).isEmpty()) << "the section at fault is highlighted";
            }
        });
    }
}

// Enter takes a whole date and goes on to the dialog's OK; a date that is
// none is told and the dialog stays, with the focus in it, until it is put
// right. A click elsewhere takes a whole date; OK refuses one that is none.
TEST_F(DateTimeCtrlTest, EnterAndOkBookOnlyAWholeDate)
{
    {
        CDateDlg dlg;
        const int result = Run(dlg, 20240502, [&](CDateDlg* p) {
            TypeKeys(p, "20231225");
            QTest::keyClick(Edit(p), Qt::Key_Return);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dlg.m_time.GetDateInt(), 20231225);
        EXPECT_EQ(m_boxes.Count(), 0u);
    }
    {
        CDateDlg dlg;
        m_boxes.Clear();
        const int result = Run(dlg, 20240502, [&](CDateDlg* p) {
            TypeKeys(p, "20380120");
            QTest::keyClick(Edit(p), Qt::Key_Return);
            EXPECT_TRUE(p->IsWindowVisible());
            EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{kRange});
            EXPECT_EQ(FocusId(p), IDC_DATE);
            EXPECT_EQ(Highlighted(p), QStringLiteral("2038"));
            TypeKeys(p, "20370120");
            QTest::keyClick(Edit(p), Qt::Key_Return);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dlg.m_time.GetDateInt(), 20370120);
    }
    {
        // The mouse leaves for another field: a whole date is taken at once.
        CDateDlg dlg;
        m_boxes.Clear();
        Run(dlg, 20240502, [&](CDateDlg* p) {
            TypeKeys(p, "2023R12");
            QTest::mouseClick(p->GetDlgItem(IDC_NAME)->m_hWnd, Qt::LeftButton);
            EXPECT_EQ(Held(p), 20231202);
            EXPECT_EQ(p->m_nChanges, 1);
            EXPECT_EQ(FocusId(p), IDC_NAME);
        });
    }
    {
        // One that is none stays shown as typed; OK tells it and keeps the
        // dialog open on the date.
        CDateDlg dlg;
        m_boxes.Clear();
        Run(dlg, 20230402, [&](CDateDlg* p) {
            TypeKeys(p, "RR31");
            QTest::mouseClick(p->GetDlgItem(IDC_NAME)->m_hWnd, Qt::LeftButton);
            EXPECT_EQ(FocusId(p), IDC_NAME);
            EXPECT_EQ(Shown(p), QString::fromUtf16(u"2023年4月31日"));
            EXPECT_EQ(m_boxes.Count(), 0u);
            dynamic_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
            EXPECT_TRUE(p->IsWindowVisible());
            EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{kInvalid});
            EXPECT_EQ(FocusId(p), IDC_DATE);
            EXPECT_EQ(Highlighted(p), QStringLiteral("31"));
            EXPECT_EQ(Held(p), 20230402);
        });
        EXPECT_EQ(dlg.m_time.GetDateInt(), 20230402);
    }
}

// The arrow keys step the highlighted section within the month and the
// range and tell the change at once; from a date that is none, a step that
// makes one takes it.
TEST_F(DateTimeCtrlTest, StepsStayInTheMonthAndTheRange)
{
    CDateDlg dlg;
    Run(dlg, 20230430, [&](CDateDlg* p) {
        TypeKeys(p, "RRU");
        EXPECT_EQ(Held(p), 20230430);
        EXPECT_EQ(p->m_nChanges, 0);
        TypeKeys(p, "D");
        EXPECT_EQ(Held(p), 20230429);
        EXPECT_EQ(p->m_nChanges, 1);
        EXPECT_EQ(Highlighted(p), QStringLiteral("29"));
        TypeKeys(p, "31");
        EXPECT_EQ(Held(p), 20230429);
        TypeKeys(p, "D");
        EXPECT_EQ(Held(p), 20230430);
        EXPECT_EQ(p->m_nChanges, 2);
        // A year past the range is not stepped to.
        dynamic_cast<CDateTimeCtrl*>(p->GetDlgItem(IDC_DATE))->SetTime(CTime(2037, 6, 1, 0, 0, 0));
        TypeKeys(p, "HU");
        EXPECT_EQ(Held(p), 20370601);
        EXPECT_EQ(Shown(p), QString::fromUtf16(u"2037年6月1日"));
    });
}

// The calendar opens on a whole date typed before it, and a day picked there
// is the date, whatever was typed and not yet taken.
TEST_F(DateTimeCtrlTest, TheCalendarShowsTheDateTypedAndItsDayIsTaken)
{
    CDateDlg dlg;
    Run(dlg, 20240502, [&](CDateDlg* p) {
        QDateTimeEdit* edit = Edit(p);
        const QPoint arrow(edit->width() - 4, edit->height() / 2);
        TypeKeys(p, "20231225");
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, arrow);
        EXPECT_EQ(Held(p), 20231225);
        EXPECT_EQ(p->m_nChanges, 1);
        QCalendarWidget* calendar = edit->calendarWidget();
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->selectedDate(), QDate(2023, 12, 25));
        if (QWidget* popup = calendar->window(); popup != p->m_hWnd) popup->hide();
        // A day that is none, typed, then a day picked: the field's own.
        edit->setFocus();
        TypeKeys(p, "HR2R30");
        EXPECT_EQ(Shown(p), QString::fromUtf16(u"2023年2月30日"));
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, arrow);
        emit calendar->clicked(QDate(2023, 12, 25));
        EXPECT_EQ(Held(p), 20231225);
        EXPECT_EQ(Shown(p), QString::fromUtf16(u"2023年12月25日"));
        if (QWidget* popup = calendar->window(); popup != p->m_hWnd) popup->hide();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(FocusId(p), IDC_NAME);
        EXPECT_EQ(m_boxes.Count(), 0u);
        EXPECT_EQ(Held(p), 20231225);
    });
}

}  // namespace date_ctrl_test
