// Dialogs: modal runs driven from the shown hook, OK/Cancel/EndDialog, data
// exchange with validation, controls reached by id, radio groups.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <gtest/gtest.h>

#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "WndTestSupport.h"
#include "platform/Controls.h"
#include "platform/DateTime.h"
#include "platform/Dialog.h"
#include "platform/GuiMessageBox.h"
#include "platform/MessageBox.h"

using namespace wndtest;

namespace {

// Runs small dialogs against the platform layer and checks what a caller sees: return codes,
// exchanged values, layout, focus, painting and lifetime. A modal test blocks in DoModal, so its
// steps are handed to a process-wide shown hook, which Run sets before the call and clears after
// it. The steps work the controls by id and must end the dialog, or DoModal does not come back.
// The dialog classes build their controls in CreateControls rather than from a resource, and
// CSampleDlg carries one member for each exchanged control. Modeless tests call Create and show
// and destroy the window themselves.
enum : UINT {
    IDC_PROMPT = 1001,
    IDC_NAME = 1031,
    IDC_COUNT = 1032,
    IDC_PRICE = 1033,
    IDC_CHECK = 1002,
    IDC_RADIO_A = 1003,
    IDC_RADIO_B = 1004,
    IDC_RADIO_C = 1005,
    IDC_RADIO_X = 1010,
    IDC_RADIO_Y = 1011,
    IDC_KIND = 1006,
    IDC_DATE = 1111,
    IDC_LIST = 1192,
};

// The dialog most tests share. Its member defaults are the expected starting values in several
// tests, so a changed default, id or coordinate here breaks assertions further down.
class CSampleDlg : public CDialog
{
public:
    explicit CSampleDlg(CWnd* pParent = nullptr) : CDialog(190, pParent) {}

    CString m_strName = "初始";
    CString m_strPrompt = "请输入名称:";
    int m_nCount = 5;
    double m_dPrice = 1.25;
    int m_nCheck = 1;
    // Radio members hold a position in their group counted from 0, not an id: 1 stands for
    // IDC_RADIO_B here, and pressing C makes it 2.
    int m_nRadio = 1;
    int m_nOther = 0;
    int m_nKind = 2;
    CTime m_time = CTime(2024, 3, 5, 0, 0, 0);
    CListCtrl m_recordList;
    int m_nInit = 0;
    int m_nEndInInit = 0;  // EndDialog with this code from OnInitDialog
    // Every command in order of arrival as (id, notification code), kept over the whole life of
    // the object.
    std::vector<std::pair<UINT, UINT>> commands;

protected:
    BOOL CreateControls() override
    {
        SetDialogSize(200, 150);
        SetCaption("除权数据");
        AddStatic(IDC_PROMPT, "", 7, 7, 100, 10);
        AddEdit(IDC_NAME, 7, 20, 100, 12);
        AddEdit(IDC_COUNT, 7, 35, 50, 12);
        AddEdit(IDC_PRICE, 60, 35, 50, 12);
        AddCheckBox(IDC_CHECK, "自动", 7, 50, 50, 10);
        // WS_GROUP starts a new radio group, which runs until the next control with that style. A
        // to C form one group and X and Y another; the combo box carries the style too and so
        // closes the second.
        AddRadio(IDC_RADIO_A, "A", 7, 62, 20, 10, WS_GROUP);
        AddRadio(IDC_RADIO_B, "B", 30, 62, 20, 10);
        AddRadio(IDC_RADIO_C, "C", 53, 62, 20, 10);
        AddRadio(IDC_RADIO_X, "X", 7, 74, 20, 10, WS_GROUP);
        AddRadio(IDC_RADIO_Y, "Y", 30, 74, 20, 10);
        CComboBox* kind = AddComboBox(IDC_KIND, 7, 86, 80, 60, CBS_DROPDOWNLIST | WS_GROUP);
        for (const char* s : {"日线", "周线", "月线"}) kind->AddString(s);
        AddDateTime(IDC_DATE, 100, 86, 80, 12);
        // The dialog places the caller's own CListCtrl member instead of making a control object,
        // so GetDlgItem(IDC_LIST) gives back the address of m_recordList.
        AddListCtrl(IDC_LIST, 7, 100, 180, 30, LVS_SINGLESEL, &m_recordList);
        AddButton(IDOK, "确定", 90, 132, 50, 14, BS_DEFPUSHBUTTON);
        AddButton(IDCANCEL, "取消", 145, 132, 50, 14);
        return TRUE;
    }
    BOOL OnInitDialog() override
    {
        ++m_nInit;
        CDialog::OnInitDialog();
        // The column has to be added on every run, because the list's window is made anew with the
        // dialog while the member object stays.
        m_recordList.InsertColumn(0, "除权日", LVCFMT_LEFT, 60);
        // Zero means the dialog starts normally, so only nonzero codes can be used to end it this
        // early.
        if (m_nEndInInit) EndDialog(m_nEndInInit);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // One routine serves both directions, with pDX telling which. Each DDV check stands
        // directly after the DDX call of its own field, as in MFC, where a failed check sends the
        // focus to the control exchanged last.
        DDX_Text(pDX, IDC_PROMPT, m_strPrompt);
        DDX_Text(pDX, IDC_NAME, m_strName);
        DDV_MaxChars(pDX, m_strName, 8);
        DDX_Text(pDX, IDC_COUNT, m_nCount);
        DDV_MinMaxInt(pDX, m_nCount, 0, 100);
        // The price has no range check, so any number passes, negative ones included.
        DDX_Text(pDX, IDC_PRICE, m_dPrice);
        DDX_Check(pDX, IDC_CHECK, m_nCheck);
        // A radio group is exchanged through the id of its first button; the others follow from
        // the grouping.
        DDX_Radio(pDX, IDC_RADIO_A, m_nRadio);
        DDX_Radio(pDX, IDC_RADIO_X, m_nOther);
        DDX_CBIndex(pDX, IDC_KIND, m_nKind);
        DDX_DateTimeCtrl(pDX, IDC_DATE, m_time);
    }
    BOOL OnCommand(UINT nID, UINT nCode) override
    {
        // Noted before the base class acts, since handling IDOK or IDCANCEL there may end the
        // dialog.
        commands.emplace_back(nID, nCode);
        return CDialog::OnCommand(nID, nCode);
    }
};

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }
    // Some tests set the hook directly and capture their own locals by reference, so it must not
    // stay installed once the test body has returned.
    void TearDown() override { SetDialogShownHook(nullptr); }

    // Runs the dialog modally, driving it with the steps once it shows.
    int Run(CDialog& dlg, std::function<void(CDialog*)> steps)
    {
        int shown = 0;
        // The steps are copied into the hook, but the counter is captured by reference and lives
        // only in this call. That is why the hook is cleared again before returning.
        SetDialogShownHook([&, steps](CDialog* p) {
            ++shown;
            steps(p);
        });
        const int result = dlg.DoModal();
        SetDialogShownHook(nullptr);
        // Zero is allowed as well as one, because a dialog that ends while it starts never reaches
        // the hook.
        EXPECT_LE(shown, 1);
        return result;
    }

    static void Type(CDialog* p, UINT id, const char* text) { p->GetDlgItem(id)->SetWindowText(text); }
    // The id must belong to a CButton, which here includes check boxes and radio buttons.
    static void Press(CDialog* p, UINT id) { dynamic_cast<CButton*>(p->GetDlgItem(id))->Click(); }
};

TEST_F(DialogTest, OkTakesTheValuesFromTheControls)
{
    CSampleDlg dlg;
    CString seenPrompt, seenName;
    // Start values no filled control would give: -1 is already the combo's answer for no
    // selection, so -2 shows that the steps never ran.
    int seenRadioB = -1, seenKind = -2;
    CTime seenTime;
    const int result = Run(dlg, [&](CDialog* p) {
        // The members reached the controls before the dialog showed.
        p->GetDlgItemText(IDC_PROMPT, seenPrompt);
        p->GetDlgItemText(IDC_NAME, seenName);
        seenRadioB = p->IsDlgButtonChecked(IDC_RADIO_B);
        seenKind = dynamic_cast<CComboBox*>(p->GetDlgItem(IDC_KIND))->GetCurSel();
        dynamic_cast<CDateTimeCtrl*>(p->GetDlgItem(IDC_DATE))->GetTime(seenTime);
        EXPECT_EQ(p->GetWindowText(), CString("除权数据"));

        Type(p, IDC_NAME, "新名称");
        // Blanks around a number are accepted: this text is read back as 42.
        Type(p, IDC_COUNT, " 42 ");
        Type(p, IDC_PRICE, "3.5");
        // The box starts checked (m_nCheck is 1), so one click clears it and the member comes back
        // as 0.
        Press(p, IDC_CHECK);
        Press(p, IDC_RADIO_C);
        dynamic_cast<CComboBox*>(p->GetDlgItem(IDC_KIND))->SetCurSel(0);
        dynamic_cast<CDateTimeCtrl*>(p->GetDlgItem(IDC_DATE))->SetTime(CTime(2023, 12, 29, 0, 0, 0));
        Press(p, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(seenPrompt, CString("请输入名称:"));
    EXPECT_EQ(seenName, CString("初始"));
    EXPECT_EQ(seenRadioB, 1);
    EXPECT_EQ(seenKind, 2);
    // GetDateInt packs the date as year * 10000 + month * 100 + day: 2024, 3, 5 gives 20240305.
    EXPECT_EQ(seenTime.GetDateInt(), 20240305);

    EXPECT_EQ(dlg.m_strName, CString("新名称"));
    EXPECT_EQ(dlg.m_nCount, 42);
    EXPECT_DOUBLE_EQ(dlg.m_dPrice, 3.5);
    EXPECT_EQ(dlg.m_nCheck, 0);
    EXPECT_EQ(dlg.m_nRadio, 2);
    EXPECT_EQ(dlg.m_nOther, 0);
    EXPECT_EQ(dlg.m_nKind, 0);
    EXPECT_EQ(dlg.m_time.GetDateInt(), 20231229);
    EXPECT_EQ(dlg.m_nInit, 1);
    // The window is gone; the member control with it.
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_FALSE(dlg.m_recordList.IsWindow());
}

TEST_F(DialogTest, CancelEscapeAndCloseLeaveTheMembers)
{
    // Three ways out: 0 presses the Cancel button, 1 sends Escape to the edit that would have the
    // typing, 2 closes the window as its title bar would.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        CSampleDlg dlg;
        const int result = Run(dlg, [&](CDialog* p) {
            Type(p, IDC_NAME, "不要");
            if (how == 0) Press(p, IDCANCEL);
            else if (how == 1) Key(p->GetDlgItem(IDC_NAME)->m_hWnd, QEvent::KeyPress, Qt::Key_Escape);
            else p->m_hWnd->close();
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(dlg.m_strName, CString("初始"));
    }
}

TEST_F(DialogTest, EnterPressesTheDefaultButton)
{
    CSampleDlg dlg;
    const int result = Run(dlg, [&](CDialog* p) {
        Type(p, IDC_NAME, "回车");
        QWidget* edit = p->GetDlgItem(IDC_NAME)->m_hWnd;
        edit->setFocus();
        // The key goes to the edit, not to the button, so the dialog itself has to pass Return on
        // to its default button.
        Key(edit, QEvent::KeyPress, Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_strName, CString("回车"));
}

TEST_F(DialogTest, EndDialogCodeIsWhatDoModalReturns)
{
    CSampleDlg dlg;
    // 42 belongs to no button, which shows that the code is passed through as it is.
    EXPECT_EQ(Run(dlg, [](CDialog* p) { p->EndDialog(42); }), 42);
    EXPECT_EQ(dlg.GetResult(), 42);
    // A dialog can run again after it ended.
    EXPECT_EQ(Run(dlg, [](CDialog* p) { p->EndDialog(IDNO); }), IDNO);
    EXPECT_EQ(dlg.m_nInit, 2);

    // Ended while it starts: no loop runs, no hook is called.
    CSampleDlg early;
    early.m_nEndInInit = 77;
    bool hooked = false;
    // Set directly instead of through Run, which accepts a dialog that is shown once and so could
    // not tell whether the hook was called.
    SetDialogShownHook([&](CDialog*) { hooked = true; });
    EXPECT_EQ(early.DoModal(), 77);
    // Gives a hook call that was merely queued the time to arrive before the flag is checked.
    RunFor(20);
    EXPECT_FALSE(hooked);
}

// A dialog maximised by its style; maximising and restoring reach OnSize
// with their types also when the size stays the same.
class CMaximisedDlg : public CDialog
{
public:
    CMaximisedDlg() : CDialog(341) {}
    std::vector<UINT> types;

protected:
    BOOL CreateControls() override
    {
        // The maximise bit is part of the style, so no test code has to call ShowWindow for the
        // first, maximised display.
        SetDialogStyle(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZE);
        SetDialogSize(200, 150);
        return TRUE;
    }
    void OnSize(UINT nType, int cx, int cy) override
    {
        CDialog::OnSize(nType, cx, cy);
        types.push_back(nType);
    }
};

TEST_F(DialogTest, DialogShownMaximisedTellsRestoreAndMaximise)
{
    CMaximisedDlg dlg;
    Run(dlg, [](CDialog* p) {
        auto* d = static_cast<CMaximisedDlg*>(p);
        EXPECT_TRUE(p->IsZoomed());
        // Drops the sizes reported while the dialog was being shown, so the next entry can only
        // come from the restore.
        d->types.clear();
        p->ShowWindow(SW_RESTORE);
        EXPECT_TRUE(RunUntil([&] { return !d->types.empty(); }));
        EXPECT_EQ(d->types.back(), SIZE_RESTORED);
        p->ShowWindow(SW_SHOWMAXIMIZED);
        // The list still holds the restore's entries, so waiting for it to be non-empty would end
        // at once; the last type has to be looked at.
        EXPECT_TRUE(RunUntil([&] { return d->types.back() == SIZE_MAXIMIZED; }));
        p->EndDialog(IDOK);
    });
}

// A sizing dialog with a label along its bottom edge.
class CLabelledDlg : public CDialog
{
public:
    CLabelledDlg() : CDialog(412) {}

protected:
    BOOL CreateControls() override
    {
        SetDialogStyle(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
        SetDialogSize(100, 60);
        AddStatic(IDC_PROMPT, "当前帐号", 0, 0, 100, 14, SS_CENTERIMAGE);
        return TRUE;
    }
};

TEST_F(DialogTest, AStateChangeBeforeItsSizeStillPaintsTheWholeDialog)
{
    // A window manager may report the maximised state before the new size
    // arrives, and the resize then looks like no change at all.
    CLabelledDlg dlg;
    ASSERT_TRUE(dlg.Create(412, nullptr));
    QWidget* w = dlg.GetSafeHwnd();
    // The template's 100 by 60 units come to 150 by 90 pixels. The widget is still hidden, and Qt
    // holds a hidden widget's resize event back until it is shown, so the new geometry is in place
    // before the dialog hears of it.
    w->resize(500, 300);
    QWindowStateChangeEvent state(Qt::WindowNoState);
    // sendEvent delivers at once, so the state change is handled ahead of the pending resize
    // event.
    QCoreApplication::sendEvent(w, &state);
    CWnd* pLabel = dlg.GetDlgItem(IDC_PROMPT);
    ASSERT_NE(pLabel, nullptr);
    pLabel->MoveWindow(5, 270, 300, 25);
    dlg.ShowWindow(SW_SHOW);
    // The sample points below are only inside the picture, and only mean anything, at this size.
    ASSERT_EQ(w->size(), QSize(500, 300));
    const QImage image = w->grab().toImage();
    const QColor face = w->palette().color(QPalette::Window);
    const QColor text = w->palette().color(QPalette::WindowText);
    // With equal colours every check below would lose its meaning: text could not be told from
    // background.
    ASSERT_NE(face, text);
    struct Spot
    {
        int x, y;
    };
    // Beyond the template's size, under the label and in the middle.
    for (const Spot& s : {Spot{480, 10}, Spot{250, 150}, Spot{490, 290}, Spot{302, 272}})
        EXPECT_EQ(image.pixelColor(s.x, s.y), face) << s.x << "," << s.y;
    int nText = 0;
    // The loops cover exactly the rectangle given to MoveWindow: x from 5 to 304 and y from 270 to
    // 294. Any pixel that differs from the face colour counts, smoothed glyph edges included.
    for (int y = 270; y < 295; ++y)
        for (int x = 5; x < 305; ++x)
            if (image.pixelColor(x, y) != face) ++nText;
    EXPECT_GT(nText, 20) << "the label's text shows on the face colour";
    dlg.DestroyWindow();
}

// A popup without a sizing frame, as the news popups are.
class CPopupDlg : public CDialog
{
public:
    CPopupDlg() : CDialog(411) {}

protected:
    BOOL CreateControls() override
    {
        SetDialogStyle(WS_POPUP);
        SetDialogSize(100, 40);
        return TRUE;
    }
};

TEST_F(DialogTest, APopupWithoutSizingFrameTakesTheSizeItsProgramGives)
{
    CPopupDlg dlg;
    ASSERT_TRUE(dlg.Create(411, nullptr));
    // 520 by 120 pixels, against the 150 by 60 that the template's 100 by 40 units come to.
    const CRect rcPlace(40, 60, 560, 180);
    dlg.MoveWindow(&rcPlace);
    dlg.ShowWindow(SW_SHOW);
    CRect rc;
    // A plain WS_POPUP has neither border nor caption, so the client area can be compared with the
    // whole rectangle given to MoveWindow.
    dlg.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), rcPlace.Width()) << "wider than its template";
    EXPECT_EQ(rc.Height(), rcPlace.Height());
    dlg.DestroyWindow();
}

TEST_F(DialogTest, ValuesThatDoNotValidateKeepTheDialogOpen)
{
    // Collects the texts of the validation messages, so the steps can go on without anyone
    // answering a box.
    testsupport::MessageBoxRecorder boxes;
    CSampleDlg dlg;
    bool stillOpen = false;
    CWnd* focusAfterFailure = nullptr;
    const int result = Run(dlg, [&](CDialog* p) {
        Type(p, IDC_COUNT, "12a");
        Press(p, IDOK);
        stillOpen = p->IsWindowVisible();
        focusAfterFailure = CWnd::GetFocus();
        // One above the upper bound: it parses as an integer but fails the range check, which
        // gives a different message from the text before.
        Type(p, IDC_COUNT, "101");
        Press(p, IDOK);
        // The bound itself is valid, so this press gets past the count and stops at the empty
        // price.
        Type(p, IDC_COUNT, "100");
        Type(p, IDC_PRICE, "");
        Press(p, IDOK);
        Type(p, IDC_PRICE, "-0.5");
        Type(p, IDC_NAME, "一二三四五");  // 10 bytes, 8 allowed
        Press(p, IDOK);
        // Four characters of two bytes each fill the limit of 8 exactly, and this press closes the
        // dialog.
        Type(p, IDC_NAME, "一二三四");
        Press(p, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(stillOpen);
    // No focus at all is accepted too, but if a control has it, it must be the field that failed.
    EXPECT_TRUE(focusAfterFailure == nullptr || focusAfterFailure->GetDlgCtrlID() == IDC_COUNT);
    const std::vector<CString> texts = boxes.Texts();
    // Four refused presses give four boxes: the exchange stops at the first field that fails and
    // does not report the rest.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], CString("请输入一个整数。"));
    EXPECT_EQ(texts[1], CString("请输入一个介于 0 和 100 之间的整数。"));
    EXPECT_EQ(texts[2], CString("请输入一个数字。"));
    EXPECT_EQ(texts[3], CString("请输入不超过 8 个字符。"));
    EXPECT_EQ(dlg.m_nCount, 100);
    EXPECT_DOUBLE_EQ(dlg.m_dPrice, -0.5);
    EXPECT_EQ(dlg.m_strName, CString("一二三四"));
}

TEST_F(DialogTest, RadioGroupsAreSeparate)
{
    CSampleDlg dlg;
    Run(dlg, [&](CDialog* p) {
        Press(p, IDC_RADIO_Y);
        // The other group keeps its choice.
        EXPECT_EQ(p->IsDlgButtonChecked(IDC_RADIO_B), 1u);
        EXPECT_EQ(p->IsDlgButtonChecked(IDC_RADIO_Y), 1u);
        EXPECT_EQ(p->IsDlgButtonChecked(IDC_RADIO_X), 0u);
        Press(p, IDC_RADIO_A);
        EXPECT_EQ(p->GetCheckedRadioButton(IDC_RADIO_A, IDC_RADIO_C), int(IDC_RADIO_A));
        // A click on the checked radio keeps it checked.
        Press(p, IDC_RADIO_A);
        EXPECT_EQ(p->IsDlgButtonChecked(IDC_RADIO_A), 1u);
        // Setting the choice from the program moves the check mark but sends no click, which the
        // count at the end relies on.
        p->CheckRadioButton(IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_C);
        EXPECT_EQ(p->GetCheckedRadioButton(IDC_RADIO_A, IDC_RADIO_C), int(IDC_RADIO_C));
        Press(p, IDOK);
    });
    EXPECT_EQ(dlg.m_nRadio, 2);
    EXPECT_EQ(dlg.m_nOther, 1);
    // Each click told the dialog.
    int radioClicks = 0;
    // The id range 1003 to 1011 also takes in the combo box, 1006. The code keeps it out, as
    // BN_CLICKED is 0 and combo notifications are not. The three clicks are Y, A and A again: a
    // click on a checked radio is still reported.
    for (const auto& [id, code] : dlg.commands)
        if (id >= IDC_RADIO_A && id <= IDC_RADIO_Y && code == BN_CLICKED) ++radioClicks;
    EXPECT_EQ(radioClicks, 3);
}

TEST_F(DialogTest, LayoutUsesDialogUnitsAndKeepsIds)
{
    CSampleDlg dlg;
    Run(dlg, [&](CDialog* p) {
        CRect rc;
        p->GetClientRect(&rc);
        // Here a dialog unit is 1.5 pixels both ways: 200 by 150 units give 300 by 225.
        EXPECT_EQ(rc, CRect(0, 0, 300, 225));
        CWnd* name = p->GetDlgItem(IDC_NAME);
        ASSERT_NE(name, nullptr);
        CRect nr;
        name->GetWindowRect(&nr);
        p->ScreenToClient(&nr);
        // From units 7, 20, 100, 12: the left edge 10.5 is cut to 10, the top is 30, and the size
        // of 150 by 18 leads to 160 and 48.
        EXPECT_EQ(nr, CRect(10, 30, 160, 48));
        // The member list control is the one the dialog placed.
        EXPECT_EQ(p->GetDlgItem(IDC_LIST), &dlg.m_recordList);
        EXPECT_EQ(dlg.m_recordList.GetColumnCount(), 1);
        EXPECT_EQ(p->GetDefID(), UINT(IDOK));
        p->EndDialog(IDCANCEL);
    });
}

TEST_F(DialogTest, ModelessDialogLivesUntilDestroyed)
{
    struct CModeless : CSampleDlg
    {
        int* finished;
        explicit CModeless(int* f) : finished(f) {}
        // A modeless dialog has no modal loop to end, so cancelling destroys the window, which
        // leads on to PostNcDestroy.
        void OnCancel() override { DestroyWindow(); }
        void PostNcDestroy() override
        {
            // The count lies outside the object and is raised before the delete, so the test can
            // still read it afterwards. Deleting itself means the object must come from new.
            ++*finished;
            delete this;
        }
    };
    int finished = 0;
    auto* dlg = new CModeless(&finished);
    ASSERT_TRUE(dlg->Create(190, nullptr));
    // A second Create is refused while the window exists; the first one leaves it hidden until
    // ShowWindow.
    EXPECT_FALSE(dlg->Create(190, nullptr));
    EXPECT_FALSE(dlg->IsWindowVisible());
    dlg->ShowWindow(SW_SHOW);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(dlg->m_nInit, 1);
    EXPECT_FALSE(dlg->IsModal());
    // OK on a modeless dialog only hides it.
    dynamic_cast<CButton*>(dlg->GetDlgItem(IDOK))->Click();
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(dlg->GetResult(), IDOK);
    dlg->ShowWindow(SW_SHOW);
    // The dialog deletes itself inside this click, so dlg must not be used from here on.
    dynamic_cast<CButton*>(dlg->GetDlgItem(IDCANCEL))->Click();
    EXPECT_EQ(finished, 1);
    RunFor(20);
}

TEST_F(DialogTest, CenterWindowPutsTheDialogOverItsParent)
{
    CWnd owner;
    ASSERT_TRUE(owner.Create("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 700, 500), nullptr));
    RunUntil([&] { return owner.IsWindowVisible(); });
    CSampleDlg dlg(&owner);
    Run(dlg, [&](CDialog* p) {
        p->CenterWindow();
        CRect a, b;
        owner.GetWindowRect(&a);
        p->GetWindowRect(&b);
        // The owner's centre is at 400, 300. Two pixels of play allow for halves lost when an odd
        // width or height is divided.
        EXPECT_NEAR(a.CenterPoint().x, b.CenterPoint().x, 2);
        EXPECT_NEAR(a.CenterPoint().y, b.CenterPoint().y, 2);
        p->EndDialog(IDOK);
    });
}

TEST_F(DialogTest, DialogMadeInsideADialog)
{
    CSampleDlg outer;
    int inner = 0;
    const int result = Run(outer, [&](CDialog* p) {
        CSampleDlg nested(p);
        // Replaces the hook that is running now. Otherwise the nested dialog would call the outer
        // steps again and open yet another one.
        SetDialogShownHook([&](CDialog* q) {
            EXPECT_EQ(q, &nested);
            q->EndDialog(IDYES);
        });
        inner = nested.DoModal();
        // A code other than the nested one, so the two results cannot be mistaken for each other.
        p->EndDialog(IDNO);
    });
    EXPECT_EQ(inner, IDYES);
    EXPECT_EQ(result, IDNO);
}

// A dialog or box opened without a parent while a passing window is active
// (the download window that hides when its steps end) must outlive that
// window: as its child it would hide with it, ending the modal loop as if
// cancelled, or be deleted under its caller.
TEST_F(DialogTest, ParentlessDialogsOutliveTheWindowThatWasActive)
{
    auto activate = [] {
        auto* w = new QWidget;
        w->show();
        w->activateWindow();
        return w;
    };
    QWidget* passing = activate();
    // Activation arrives through events. Without the wait the dialog could open with no active
    // window, and the test would prove nothing.
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == passing; }));
    CSampleDlg dlg;
    bool bVisibleAfter = false;
    const int result = Run(dlg, [&](CDialog* p) {
        // Hiding and deleting are both tried, as a child dialog would vanish with the first and be
        // destroyed by the second.
        passing->hide();
        delete passing;
        QCoreApplication::processEvents();
        bVisibleAfter = p->IsWindowVisible();
        p->EndDialog(IDOK);
    });
    EXPECT_TRUE(bVisibleAfter);
    EXPECT_EQ(result, IDOK);

    // The same for a message box: the window goes while the box is open.
    MessageBoxHook old = SetMessageBoxHook(nullptr);
    InstallGuiMessageBox();
    passing = activate();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == passing; }));
    // MessageBox blocks, so this is queued first and runs inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        delete passing;
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                // Matched by its beginning, since a button's text may go on with a shortcut
                // letter.
                for (QAbstractButton* b : box->buttons())
                    if (b->text().startsWith(QStringLiteral("是"))) b->click();
            }
    });
    EXPECT_EQ(MessageBox("是否继续?", "提示", MB_YESNO), IDYES);
    SetMessageBoxHook(old);
}

// The style a dialog gives itself as it makes its controls decides its
// frame: one that draws its own caption (no WS_CAPTION) has none from the
// window manager, one with a caption has the window manager's title bar.
class CStyledDlg : public CDialog
{
public:
    explicit CStyledDlg(DWORD dwStyle) : CDialog(413), m_dwStyle(dwStyle) {}

protected:
    BOOL CreateControls() override
    {
        SetDialogStyle(m_dwStyle);
        SetDialogSize(80, 40);
        return TRUE;
    }

private:
    DWORD m_dwStyle;
};

TEST_F(DialogTest, TheStyleSetWithTheControlsDecidesTheFrame)
{
    struct Case
    {
        DWORD dwStyle;
        bool bFrameless;
    };
    // WS_BORDER is one of the two bits that make up WS_CAPTION. The first case therefore has part
    // of the mask set and must still be frameless: a caption counts only with both bits.
    for (const Case& c : {Case{WS_POPUP | WS_BORDER, true}, Case{WS_POPUP, true},
                          Case{WS_POPUP | WS_CAPTION | WS_SYSMENU, false}, Case{WS_CAPTION, false}}) {
        SCOPED_TRACE(c.dwStyle);
        CStyledDlg dlg(c.dwStyle);
        Run(dlg, [&](CDialog* p) {
            const Qt::WindowFlags flags = p->GetSafeHwnd()->windowFlags();
            EXPECT_EQ(bool(flags & Qt::FramelessWindowHint), c.bFrameless);
            // Losing the frame must not change the kind of window: it stays a dialog in all four
            // cases.
            EXPECT_EQ(p->GetSafeHwnd()->windowType(), Qt::Dialog);
            EXPECT_EQ(p->GetStyle() & WS_CAPTION, c.dwStyle & WS_CAPTION);
            p->EndDialog(IDOK);
        });
    }
}

}  // namespace

namespace {

// A box with a time limit that nobody answers closes by itself with its
// default answer; one answered in time gives the button pressed.
TEST_F(DialogTest, ATimedBoxClosesByItselfWithItsDefaultAnswer)
{
    MessageBoxHook old = SetMessageBoxHook(nullptr);
    InstallGuiMessageBox();
    struct Row
    {
        UINT type;
        int nExpected;
    };
    // Without a default flag the first button is the default, so MB_YESNO expects IDYES;
    // MB_DEFBUTTON2 moves it to the second, Cancel. Each box waits 50 milliseconds.
    for (const Row& row : {Row{MB_OK | MB_ICONWARNING, IDOK}, Row{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                           Row{MB_YESNO, IDYES}})
        EXPECT_EQ(MessageBoxTimeout("文件未能保存", "提示", row.type, 50), row.nExpected) << std::hex << row.type;

    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                for (QAbstractButton* b : box->buttons())
                    if (b->text().startsWith(QStringLiteral("否"))) b->click();
    });
    // Ten minutes, far longer than the test runs, so the answer has to come from the queued click.
    // No is not the default here, which rules out the time limit as its source.
    EXPECT_EQ(MessageBoxTimeout("是否继续?", "提示", MB_YESNO, 600000), IDNO);
    EXPECT_EQ(GetMessageBoxTimeout(), 0u) << "the limit was for that box only";
    SetMessageBoxHook(old);
}

}  // namespace
