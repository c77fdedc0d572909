// A figure is one thing in an edit: a figure the program put there is
// selected whole by every way the user comes to it (a click, a slow click, a
// double and a triple click, Tab), so the first key replaces it; a double
// click takes a typed figure whole too. What the user typed into the field
// that has the keyboard stays when the program's own work (a timer, a posted
// message) writes the field, and goes when the user's own key makes the
// dialog write it. Everything through the window's real mouse and key events.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

#include "DialogDriver.h"
#include "WndTestSupport.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/HandlerScope.h"
#include "platform/Message.h"

using namespace wndtest;

namespace {

enum : UINT {
    IDC_FIGURE = 1101,
    IDC_DIGITS = 1102,
    IDC_OTHER = 1103,
};
constexpr UINT WM_PROGRAM_WRITE = WM_USER + 77;

class CFiguresDlg : public CDialog
{
public:
    CFiguresDlg() : CDialog(193, nullptr) {}
    // Run as the dialog's own handlers: a change of the figure field (the
    // user's key) and a posted message (the program's work).
    std::function<void()> onFigureChange;
    std::function<void()> onPosted;

protected:
    BOOL CreateControls() override
    {
        SetDialogSize(200, 80);
        AddEdit(IDC_OTHER, 7, 7, 100, 12);
        AddEdit(IDC_FIGURE, 7, 24, 100, 12);
        AddEdit(IDC_DIGITS, 7, 41, 100, 12, ES_NUMBER);
        AddButton(IDOK, "确定", 120, 7, 50, 14, BS_DEFPUSHBUTTON);
        AddButton(IDCANCEL, "取消", 120, 24, 50, 14);
        return TRUE;
    }
    BOOL OnCommand(UINT nID, UINT nCode) override
    {
        if (nID == IDC_FIGURE && nCode == EN_CHANGE && onFigureChange) onFigureChange();
        return CDialog::OnCommand(nID, nCode);
    }
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_PROGRAM_WRITE) return CDialog::OnMessage(message, wParam, lParam);
        if (onPosted) onPosted();
        return 0;
    }
};

using testsupport::Gesture;
using testsupport::GestureName;

class EditFigureTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }
    void TearDown() override { SetDialogShownHook(nullptr); }

    // Runs the dialog; the step works it while it shows.
    void Run(const std::function<void()>& step)
    {
        bool bRan = false;
        SetDialogShownHook([&](CDialog* p) {
            if (p != &m_dlg) return;
            bRan = true;
            m_dlg.m_hWnd->activateWindow();
            ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == m_dlg.m_hWnd; }));
            step();
            m_dlg.EndDialog(IDCANCEL);
        });
        m_dlg.DoModal();
        EXPECT_TRUE(bRan);
    }
    QWindow* Window() { return m_dlg.m_hWnd->windowHandle(); }
    QWidget* Field(UINT nID) { return m_dlg.GetDlgItem(static_cast<int>(nID))->m_hWnd; }
    // A point of the field in the window, at x pixels from its left.
    QPoint At(UINT nID, int x) { return Field(nID)->mapTo(m_dlg.m_hWnd, QPoint(x, Field(nID)->height() / 2)); }
    CString Text(UINT nID) { return m_dlg.GetDlgItem(static_cast<int>(nID))->GetWindowText(); }

    // The way into the field, from the field before it.
    void Come(Gesture g, UINT nID, int x) { testsupport::MakeGesture(Window(), At(nID, x), g); }
    void Type(const char* psz)
    {
        for (const char* c = psz; *c; ++c) QTest::keyClick(Window(), *c);
    }

    CFiguresDlg m_dlg;
};

// A figure the program offered, come to by each gesture at each place of the
// figure (before, inside either side of the decimal point, after): the
// figure typed replaces it whole, in a plain field and in a digits-only one.
TEST_F(EditFigureTest, EveryWayIntoAnOfferedFigureSelectsItWhole)
{
    const Gesture gestures[] = {Gesture::Click, Gesture::SlowClick, Gesture::DoubleClick, Gesture::TripleClick,
                                Gesture::Tab};
    struct Row
    {
        UINT nID;
        const char* pszOffered;
        const char* pszTyped;
    } rows[] = {
        {IDC_FIGURE, "54.10", "55"}, {IDC_FIGURE, "1.00", "5"},  {IDC_FIGURE, "0.75", "2"},
        {IDC_FIGURE, "-3.5", "4"},   {IDC_FIGURE, "12.5%", "7"}, {IDC_DIGITS, "5410", "55"},
    };
    Run([&] {
        for (const Row& row : rows)
            for (Gesture g : gestures)
                for (int x : {2, 12, 20, 60}) {
                    SCOPED_TRACE(std::string(row.pszOffered) + " " + GestureName(g) + " at " + std::to_string(x));
                    // The keyboard elsewhere, before the field (Tab comes from there).
                    Field(IDC_OTHER)->setFocus();
                    if (row.nID == IDC_DIGITS) Field(IDC_FIGURE)->setFocus();
                    m_dlg.SetDlgItemText(static_cast<int>(row.nID), row.pszOffered);
                    Come(g, row.nID, x);
                    ASSERT_TRUE(Field(row.nID)->hasFocus());
                    Type(row.pszTyped);
                    EXPECT_EQ(Text(row.nID), CString(row.pszTyped));
                }
    });
}

// A figure the user typed: a click places the caret where it lands (the
// user goes on editing), a double click takes the whole figure, never the
// digits on one side of its point; a text that is no figure keeps the
// platform's word selection; a drag over an offered figure selects from
// where it began.
TEST_F(EditFigureTest, ATypedFigureIsEditedWhereClickedAndDoubleClickedWhole)
{
    Run([&] {
        auto* e = qobject_cast<QLineEdit*>(Field(IDC_FIGURE));
        Field(IDC_OTHER)->setFocus();
        m_dlg.SetDlgItemText(IDC_FIGURE, "");
        Come(Gesture::Click, IDC_FIGURE, 2);
        Type("54.10");
        // Right of the whole text: the caret goes after it.
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, At(IDC_FIGURE, Field(IDC_FIGURE)->width() - 4));
        Type("9");
        EXPECT_EQ(Text(IDC_FIGURE), CString("54.109"));
        // A double click on the digits after the point takes them all.
        const int xDecimals = e->contentsRect().left() + 2 + e->fontMetrics().horizontalAdvance(QStringLiteral("54.10"));
        QTest::mouseDClick(Window(), Qt::LeftButton, Qt::NoModifier, At(IDC_FIGURE, xDecimals - 3));
        EXPECT_EQ(e->selectedText(), QStringLiteral("54.109"));
        Type("7");
        EXPECT_EQ(Text(IDC_FIGURE), CString("7"));

        // No figure: a click places the caret, a double click a word.
        Field(IDC_OTHER)->setFocus();
        m_dlg.SetDlgItemText(IDC_FIGURE, "ab cd");
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, At(IDC_FIGURE, Field(IDC_FIGURE)->width() - 4));
        EXPECT_FALSE(e->hasSelectedText());
        Type("x");
        EXPECT_EQ(Text(IDC_FIGURE), CString("ab cdx"));

        // A drag over an offered figure from its start selects what it spans.
        Field(IDC_OTHER)->setFocus();
        m_dlg.SetDlgItemText(IDC_FIGURE, "12345678");
        const QPoint from = At(IDC_FIGURE, 3);
        const QPoint to = from + QPoint(QApplication::startDragDistance() + 12, 0);
        QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Window(), to);
        QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, to);
        EXPECT_TRUE(e->hasSelectedText());
        EXPECT_LT(e->selectedText().size(), 8);
        EXPECT_EQ(e->selectionStart(), 0);
    });
}

// The program's own work (a posted message, a timer) never rewrites what the
// user typed into the field that has the keyboard; into a field the user
// left, or one the user is in without having typed, it writes, and a figure
// so written stands selected whole for the next key. A write the user's own
// key makes the dialog do goes in.
TEST_F(EditFigureTest, WhatTheUserTypedStaysWhileTheFieldHasTheKeyboard)
{
    Run([&] {
        auto* e = qobject_cast<QLineEdit*>(Field(IDC_FIGURE));
        Field(IDC_OTHER)->setFocus();
        m_dlg.SetDlgItemText(IDC_FIGURE, "54.10");
        Come(Gesture::Click, IDC_FIGURE, 4);
        Type("5");
        // A reply comes in while the user types: the typed figure stays.
        bool bPosted = false;
        m_dlg.onPosted = [&] {
            bPosted = true;
            m_dlg.SetDlgItemText(IDC_FIGURE, "54.21");
        };
        m_dlg.PostMessage(WM_PROGRAM_WRITE);
        ASSERT_TRUE(RunUntil([&] { return bPosted; }));
        EXPECT_EQ(Text(IDC_FIGURE), CString("5"));
        Type("5");
        EXPECT_EQ(Text(IDC_FIGURE), CString("55"));
        bool bTimerRan = false;
        QTimer::singleShot(0, [&] {
            bTimerRan = true;
            m_dlg.SetDlgItemText(IDC_FIGURE, "1.00");
        });
        ASSERT_TRUE(RunUntil([&] { return bTimerRan; }));
        EXPECT_EQ(Text(IDC_FIGURE), CString("55"));

        // The user's own key makes the dialog write the field: it goes in.
        m_dlg.onFigureChange = [&] {
            if (Text(IDC_FIGURE) == "550") m_dlg.SetDlgItemText(IDC_FIGURE, "55.00");
        };
        Type("0");
        EXPECT_EQ(Text(IDC_FIGURE), CString("55.00"));
        m_dlg.onFigureChange = nullptr;

        // In the field without having typed: the reply goes in, selected whole.
        Field(IDC_OTHER)->setFocus();
        m_dlg.SetDlgItemText(IDC_FIGURE, "54.10");
        Come(Gesture::Tab, IDC_FIGURE, 0);
        e->setCursorPosition(2);  // the arrow keys moved the caret
        m_dlg.onPosted = [&] { m_dlg.SetDlgItemText(IDC_FIGURE, "54.21"); };
        m_dlg.PostMessage(WM_PROGRAM_WRITE);
        ASSERT_TRUE(RunUntil([&] { return Text(IDC_FIGURE) == "54.21"; }));
        EXPECT_EQ(e->selectedText(), QStringLiteral("54.21"));
        Type("6");
        EXPECT_EQ(Text(IDC_FIGURE), CString("6"));

        // A field the user typed into and left takes the program's figure.
        Type("1");
        Field(IDC_OTHER)->setFocus();
        m_dlg.PostMessage(WM_PROGRAM_WRITE);
        ASSERT_TRUE(RunUntil([&] { return Text(IDC_FIGURE) == "54.21"; }));
    });
}

// Outside every handler a call is the caller's own; a timer's and a posted
// message's handlers are the program's, a key's the user's.
TEST_F(EditFigureTest, TheOriginOfTheHandlerUnderWay)
{
    EXPECT_TRUE(IsInUserInput());
    bool bInTimer = true;
    QTimer::singleShot(0, [&] { bInTimer = IsInUserInput(); });
    RunFor(30);
    EXPECT_FALSE(bInTimer);
    Run([&] {
        bool bInPosted = true, bInKey = false;
        m_dlg.onPosted = [&] { bInPosted = IsInUserInput(); };
        m_dlg.PostMessage(WM_PROGRAM_WRITE);
        RunUntil([&] { return !bInPosted; }, 500);
        EXPECT_FALSE(bInPosted);
        m_dlg.onFigureChange = [&] { bInKey = IsInUserInput(); };
        Field(IDC_FIGURE)->setFocus();
        Type("3");
        EXPECT_TRUE(bInKey);
        m_dlg.onFigureChange = nullptr;
    });
}

}  // namespace
