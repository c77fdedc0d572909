// Keys typed in a dialog are the dialog's: typed through the window system
// into the focused control of a modal dialog, they reach that control and
// the dialog's own pre-translation, and no owner of the dialog (a dialog
// behind it, the frame window) sees them; Esc in a plain window of a dialog
// cancels the dialog. Enter presses the default button the dialog declares,
// and an edit tells the dialog when it takes and loses the keyboard.
#include <algorithm>

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "WndTestSupport.h"
#include "platform/Accel.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

using namespace wndtest;

namespace {

// The key messages a window's pre-translation saw.
struct KeyLog
{
    std::vector<UINT> keys;   // WM_KEYDOWN / WM_SYSKEYDOWN virtual keys
    std::vector<UINT> chars;  // WM_CHAR codes

    void Note(const MSG* pMsg)
    {
        if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) keys.push_back(UINT(pMsg->wParam));
        if (pMsg->message == WM_CHAR) chars.push_back(UINT(pMsg->wParam));
    }
    bool Empty() const { return keys.empty() && chars.empty(); }
};

// A frame-like top-level window: its pre-translation takes F3 as an
// accelerator would, and notes everything.
class COwnerWnd : public CWnd
{
public:
    KeyLog log;
    int nAccelerated = 0;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        log.Note(pMsg);
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F3) {
            ++nAccelerated;
            return TRUE;
        }
        return FALSE;
    }
};

enum : UINT {
    IDC_FIELD = 1031,
    IDC_PLAIN = 1040,
};

// A dialog with one edit; its pre-translation notes the keys and, when
// bTakeDigits, takes typed digits as the stock-code typing of some dialogs
// does (opening a helper of its own there).
class CKeysDlg : public CDialog
{
public:
    explicit CKeysDlg(CWnd* pParent, BOOL bTakeDigits = FALSE) : CDialog(190, pParent), m_bTakeDigits(bTakeDigits) {}

    KeyLog log;
    int nDigitsTaken = 0;
    std::function<void(CKeysDlg*)> onShown;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        log.Note(pMsg);
        if (m_bTakeDigits && pMsg->message == WM_CHAR && pMsg->wParam >= '0' && pMsg->wParam <= '9') {
            ++nDigitsTaken;
            return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }

protected:
    BOOL CreateControls() override
    {
        SetDialogSize(160, 60);
        AddEdit(IDC_FIELD, 7, 7, 100, 12);
        AddButton(IDOK, "确定", 7, 40, 50, 14, BS_DEFPUSHBUTTON);
        AddButton(IDCANCEL, "取消", 60, 40, 50, 14);
        return TRUE;
    }

private:
    BOOL m_bTakeDigits;
};

// A plain window that notes the keys its handlers get.
class CPlainWnd : public CWnd
{
public:
    std::vector<UINT> keys;

protected:
    void OnKeyDown(UINT nChar, UINT, UINT) override { keys.push_back(nChar); }
};

class DialogKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(m_owner.CreateEx(0, "owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(40, 40, 440, 340),
                                     nullptr, 0));
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        m_owner.DestroyWindow();
    }

    // Types through the window system into the window's focused control, as
    // the keyboard does.
    static void TypeInto(CWnd* pWnd, const std::vector<Qt::Key>& keys)
    {
        QWindow* pWindow = pWnd->GetSafeHwnd()->window()->windowHandle();
        ASSERT_NE(pWindow, nullptr);
        for (Qt::Key key : keys) QTest::keyClick(pWindow, key);
    }
    static CString Field(CDialog* p) { return p->GetDlgItem(IDC_FIELD)->GetWindowText(); }

    COwnerWnd m_owner;
};

// The keys without the modifier keys' own presses.
std::vector<UINT> Plain(const std::vector<UINT>& keys)
{
    std::vector<UINT> out;
    for (UINT k : keys)
        if (k != VK_CONTROL && k != VK_SHIFT && k != VK_MENU) out.push_back(k);
    return out;
}

const std::vector<Qt::Key> kTyped = {Qt::Key_1, Qt::Key_2, Qt::Key_F3, Qt::Key_F10, Qt::Key_5};

// A dialog over the frame window and a dialog over that dialog: in each, the
// digits land in the field and F3 is no accelerator of the frame; the dialog
// behind sees nothing typed in the one in front.
TEST_F(DialogKeysTest, KeysTypedInTheDialogInFrontReachNoOwner)
{
    CKeysDlg outer(&m_owner, TRUE);
    CKeysDlg inner(&outer);
    CString strInner, strOuter;
    KeyLog innerLog, outerLogWhileInner, ownerLogWhileInner;
    SetDialogShownHook([&](CDialog* p) {
        if (p == &inner) {
            inner.GetDlgItem(IDC_FIELD)->SetFocus();
            TypeInto(&inner, kTyped);
            strInner = Field(&inner);
            innerLog = inner.log;
            outerLogWhileInner = outer.log;
            ownerLogWhileInner = m_owner.log;
            inner.EndDialog(IDOK);
            return;
        }
        if (p != &outer) return;
        inner.DoModal();
        // Typed into the outer dialog itself: its own pre-translation still
        // has its keys first (the digits it takes), the frame none of them.
        outer.GetDlgItem(IDC_FIELD)->SetFocus();
        TypeInto(&outer, {Qt::Key_7, Qt::Key_A, Qt::Key_F3});
        strOuter = Field(&outer);
        outer.EndDialog(IDOK);
    });
    outer.DoModal();

    EXPECT_EQ(strInner, CString("125"));
    EXPECT_EQ(innerLog.chars, (std::vector<UINT>{'1', '2', '5'}));
    EXPECT_EQ(innerLog.keys, (std::vector<UINT>{'1', '2', VK_F3, VK_F10, '5'}));
    EXPECT_TRUE(outerLogWhileInner.Empty()) << outerLogWhileInner.keys.size() << " keys reached the dialog behind";
    EXPECT_TRUE(ownerLogWhileInner.Empty()) << ownerLogWhileInner.keys.size() << " keys reached the frame";
    EXPECT_EQ(outer.nDigitsTaken, 1);
    EXPECT_EQ(strOuter, CString("a"));
    EXPECT_EQ(m_owner.nAccelerated, 0);
    EXPECT_TRUE(m_owner.log.Empty());
}

// A window owned by the frame that is no dialog (a floating window with a
// caption) still hands its keys on to the frame, accelerators and all.
TEST_F(DialogKeysTest, AnOwnedWindowThatIsNoDialogHandsKeysToItsOwner)
{
    CPlainWnd floating;
    ASSERT_TRUE(floating.CreateEx(0, "floating", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(60, 60, 260, 160),
                                  &m_owner, 0));
    floating.SetFocus();
    TypeInto(&floating, {Qt::Key_F3, Qt::Key_4});
    EXPECT_EQ(m_owner.nAccelerated, 1);
    EXPECT_EQ(m_owner.log.chars, std::vector<UINT>{'4'});
    EXPECT_EQ(floating.keys, std::vector<UINT>{'4'}) << "F3 was the frame's";
    floating.DestroyWindow();
}

// The frame's accelerators work from every window of the program that has
// the keyboard: a modeless dialog without an owner whose pre-translation
// hands every key elsewhere (the unusual-movement window), a modeless dialog
// of the frame, a floating window of the frame, the frame itself; only a
// modal dialog keeps them. Each accelerator runs its command once.
TEST_F(DialogKeysTest, TheFramesAcceleratorsWorkFromEveryWindowButAModalDialog)
{
    static const ACCEL kTable[] = {{FVIRTKEY, VK_F3, 7}, {FVIRTKEY | FCONTROL, '1', 8}};
    // Its own pre-translation runs the table, as the main frame's does.
    class CFrameWnd : public CWnd
    {
    public:
        std::vector<UINT> commands;

    protected:
        BOOL PreTranslateMessage(MSG* pMsg) override
        {
            if (TranslateAccelerator(this, kTable, 2, pMsg)) return TRUE;
            return CWnd::PreTranslateMessage(pMsg);
        }
        BOOL OnCommand(UINT nID, UINT) override
        {
            commands.push_back(nID);
            return TRUE;
        }
    };
    // Takes every key as the alert window does (to the view, elsewhere).
    class CHandingDlg : public CKeysDlg
    {
    public:
        using CKeysDlg::CKeysDlg;
        int nHanded = 0;
        BOOL PreTranslateMessage(MSG* pMsg) override
        {
            if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN) return CKeysDlg::PreTranslateMessage(pMsg);
            log.Note(pMsg);
            ++nHanded;
            return TRUE;
        }
    };
    CFrameWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, "frame", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(30, 30, 430, 330), nullptr, 0));
    SetFrameAccelerators(&frame, kTable, 2);
    struct FrameGone
    {
        ~FrameGone() { SetFrameAccelerators(nullptr, nullptr, 0); }
    } frameGone;
    auto type = [&](CWnd* pWnd, Qt::Key key, Qt::KeyboardModifiers mods) {
        QWindow* pWindow = pWnd->GetSafeHwnd()->window()->windowHandle();
        ASSERT_NE(pWindow, nullptr);
        QTest::keyClick(pWindow, key, mods);
    };

    // A modal dialog over the frame keeps every key, the frame's too.
    CKeysDlg modal(&frame);
    std::vector<UINT> commandsWhileModal;
    SetDialogShownHook([&](CDialog* p) {
        if (p != &modal) return;
        frame.commands.clear();
        modal.GetDlgItem(IDC_FIELD)->SetFocus();
        TypeInto(&modal, {Qt::Key_F3, Qt::Key_5});
        QTest::keyClick(modal.GetSafeHwnd()->windowHandle(), Qt::Key_1, Qt::ControlModifier);
        commandsWhileModal = frame.commands;
        modal.EndDialog(IDOK);
    });
    modal.DoModal();
    EXPECT_TRUE(commandsWhileModal.empty()) << commandsWhileModal.size() << " commands ran from a modal dialog";
    for (UINT nKey : {UINT(VK_F3), UINT('5'), UINT('1')})
        EXPECT_NE(std::find(modal.log.keys.begin(), modal.log.keys.end(), nKey), modal.log.keys.end())
            << nKey << " did not reach the modal dialog";

    CHandingDlg alerts(nullptr);
    ASSERT_TRUE(alerts.Create(190, nullptr));
    alerts.ShowWindow(SW_SHOW);
    CKeysDlg owned(&frame);
    ASSERT_TRUE(owned.Create(190, &frame));
    owned.ShowWindow(SW_SHOW);
    CPlainWnd floating;
    ASSERT_TRUE(floating.CreateEx(0, "floating", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(60, 60, 260, 160),
                                  &frame, 0));
    struct Row
    {
        const char* pszName;
        CWnd* pWnd;
        CWnd* pFocus;
    };
    const Row rows[] = {
        {"a modeless dialog without an owner", &alerts, alerts.GetDlgItem(IDC_FIELD)},
        {"a modeless dialog of the frame", &owned, owned.GetDlgItem(IDC_FIELD)},
        {"a floating window of the frame", &floating, &floating},
        {"the frame", &frame, &frame},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszName);
        QApplication::setActiveWindow(r.pWnd->GetSafeHwnd()->window());
        r.pFocus->SetFocus();
        ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == r.pFocus->GetSafeHwnd(); }));
        frame.commands.clear();
        type(r.pFocus, Qt::Key_1, Qt::ControlModifier);
        type(r.pFocus, Qt::Key_F3, Qt::NoModifier);
        type(r.pFocus, Qt::Key_4, Qt::NoModifier);
        EXPECT_EQ(frame.commands, (std::vector<UINT>{8, 7}));
    }
    EXPECT_EQ(Plain(alerts.log.keys), std::vector<UINT>{'4'}) << "the window keeps the keys that are no command";
    EXPECT_EQ(CString(owned.GetDlgItem(IDC_FIELD)->GetWindowText()), CString("4"));
    EXPECT_EQ(Plain(floating.keys), std::vector<UINT>{'4'});

    floating.DestroyWindow();
    owned.DestroyWindow();
    alerts.DestroyWindow();
    frame.DestroyWindow();
}

// Esc in a plain window of a dialog (a grid of stocks) cancels the dialog as
// it does from any control; the window keeps its other keys. In a plain
// window of a window that is no dialog, Esc is the window's own.
TEST_F(DialogKeysTest, EscapeInAPlainWindowOfADialogCancelsTheDialog)
{
    CKeysDlg dlg(&m_owner);
    CPlainWnd grid;
    std::vector<UINT> gridKeys;
    SetDialogShownHook([&](CDialog* p) {
        if (p != &dlg) return;
        ASSERT_TRUE(grid.Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 60, 110, 90), &dlg, IDC_PLAIN));
        grid.SetFocus();
        TypeInto(&dlg, {Qt::Key_Down, Qt::Key_Escape});
        gridKeys = grid.keys;
        if (dlg.GetResult() == 0) dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(gridKeys, std::vector<UINT>{VK_DOWN});

    CPlainWnd child;
    ASSERT_TRUE(child.Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &m_owner, IDC_PLAIN));
    child.SetFocus();
    TypeInto(&child, {Qt::Key_Escape});
    EXPECT_EQ(child.keys, std::vector<UINT>{VK_ESCAPE});
    EXPECT_TRUE(m_owner.IsWindowVisible());
}

// A dialog with a text control of every kind and a button with a mnemonic.
class CFieldsDlg : public CDialog
{
public:
    enum : UINT {
        IDC_PASSWORD = 1032,
        IDC_NOTES = 1033,
        IDC_COMBO = 1034,
        IDC_LIST_COMBO = 1035,
        IDC_DELETE = 1036,
    };
    KeyLog log;
    int nDeletes = 0;

    CFieldsDlg() : CDialog(192, nullptr) {}

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        log.Note(pMsg);
        return CDialog::PreTranslateMessage(pMsg);
    }

protected:
    BOOL CreateControls() override
    {
        SetDialogSize(200, 140);
        AddEdit(IDC_FIELD, 7, 7, 100, 12);
        AddEdit(IDC_PASSWORD, 7, 22, 100, 12, ES_PASSWORD);
        AddEdit(IDC_NOTES, 7, 37, 100, 30, ES_MULTILINE);
        AddComboBox(IDC_COMBO, 7, 70, 100, 60, CBS_DROPDOWN);
        CComboBox* pList = AddComboBox(IDC_LIST_COMBO, 7, 88, 100, 60, CBS_DROPDOWNLIST);
        for (const char* psz : {"ab", "bd", "dd"}) pList->AddString(psz);
        pList->SetCurSel(0);
        AddButton(IDC_DELETE, "删除(&D)", 120, 7, 50, 14);
        AddButton(IDOK, "确定", 120, 100, 50, 14, BS_DEFPUSHBUTTON);
        AddButton(IDCANCEL, "取消", 120, 118, 50, 14);
        return TRUE;
    }
    BOOL OnCommand(UINT nID, UINT nCode) override
    {
        if (nID != IDC_DELETE) return CDialog::OnCommand(nID, nCode);
        ++nDeletes;
        return TRUE;
    }
};

// An Alt chord typed into an edit, a password field, a multi-line edit or a
// combo box inserts no letter (nor picks a list entry by it), while plain
// keys still type; the chord still reaches the dialog's pre-translation,
// and one that is a button's mnemonic still presses the button.
TEST_F(DialogKeysTest, AnAltChordIsACommandAndNeverText)
{
    struct Row
    {
        UINT id;
        const char* pszStart;
        std::vector<QKeyCombination> keys;
        const char* pszExpected;
    };
    const Row rows[] = {
        {IDC_FIELD, "ab", {Qt::ALT | Qt::Key_B, Qt::ALT | Qt::SHIFT | Qt::Key_X, Qt::Key_C}, "abc"},
        {CFieldsDlg::IDC_PASSWORD, "ab", {Qt::ALT | Qt::Key_B, Qt::ALT | Qt::Key_D, Qt::Key_C}, "abc"},
        {CFieldsDlg::IDC_NOTES, "ab", {Qt::ALT | Qt::Key_B, Qt::Key_C}, "abc"},
        {CFieldsDlg::IDC_COMBO, "1.5", {Qt::ALT | Qt::Key_B, Qt::Key_7}, "1.57"},
        {CFieldsDlg::IDC_LIST_COMBO, nullptr, {Qt::ALT | Qt::Key_B}, "ab"},
    };
    CFieldsDlg dlg;
    std::vector<CString> texts;
    int nDeletesSeen = 0;
    SetDialogShownHook([&](CDialog* p) {
        if (p != &dlg) return;
        QWindow* pWindow = dlg.GetSafeHwnd()->windowHandle();
        for (const Row& row : rows) {
            CWnd* pCtrl = dlg.GetDlgItem(static_cast<int>(row.id));
            if (row.pszStart) pCtrl->SetWindowText(row.pszStart);
            pCtrl->SetFocus();
            // The caret after the text, as typing left it.
            if (auto* pEdit = dynamic_cast<CEdit*>(pCtrl)) pEdit->SetSel(2, 2);
            for (QKeyCombination key : row.keys) QTest::keyClick(pWindow, key.key(), key.keyboardModifiers());
            texts.push_back(pCtrl->GetWindowText());
        }
        // The mnemonic's button is pressed; the field keeps its text.
        dlg.GetDlgItem(IDC_FIELD)->SetFocus();
        QTest::keyClick(pWindow, Qt::Key_D, Qt::AltModifier);
        RunUntil([&] { return dlg.nDeletes > 0; });
        // A pause: the button is pressed once.
        RunFor(300);
        nDeletesSeen = dlg.nDeletes;
        texts.push_back(dlg.GetDlgItem(IDC_FIELD)->GetWindowText());
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();

    ASSERT_EQ(texts.size(), std::size(rows) + 1);
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(texts[i], CString(rows[i].pszExpected)) << "control " << rows[i].id;
    EXPECT_EQ(texts.back(), CString("abc"));
    EXPECT_EQ(nDeletesSeen, 1);
    // The chords reached the dialog as keys, never as characters.
    EXPECT_NE(std::find(dlg.log.keys.begin(), dlg.log.keys.end(), UINT('B')), dlg.log.keys.end());
    EXPECT_EQ(std::count(dlg.log.chars.begin(), dlg.log.chars.end(), UINT('b')), 0);
    EXPECT_EQ(std::count(dlg.log.chars.begin(), dlg.log.chars.end(), UINT('x')), 0);
}

}  // namespace

namespace {

enum : UINT {
    IDC_START = 1050,
    IDC_SECOND = 1051,
    IDC_NOTE = 1052,
};

// A dialog whose default button is the one its layout declares (or the one
// SetDefID names as it opens): it notes every command and notification.
class CDefaultDlg : public CDialog
{
public:
    CDefaultDlg(UINT nDeclared, UINT nSetDefID) : CDialog(193, nullptr), m_nDeclared(nDeclared), m_nSetDefID(nSetDefID) {}

    std::vector<std::pair<UINT, UINT>> commands;  // (id, code) but EN_CHANGE

protected:
    BOOL CreateControls() override
    {
        SetDialogSize(200, 90);
        AddEdit(IDC_FIELD, 7, 7, 100, 12);
        AddEdit(IDC_SECOND, 7, 22, 100, 12);
        AddEdit(IDC_NOTE, 7, 37, 100, 24, ES_MULTILINE);
        for (UINT id : {static_cast<UINT>(IDC_START), static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL)}) {
            const int y = id == IDC_START ? 7 : id == IDOK ? 25 : 43;
            AddButton(id, id == IDC_START ? "开始" : id == IDOK ? "确定" : "退出", 130, y, 50, 14,
                      id == m_nDeclared ? BS_DEFPUSHBUTTON : 0);
        }
        return TRUE;
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (m_nSetDefID) SetDefID(m_nSetDefID);
        return TRUE;
    }
    BOOL OnCommand(UINT nID, UINT nCode) override
    {
        if (nCode != EN_CHANGE) commands.emplace_back(nID, nCode);
        // The dialog stays open, whatever is pressed, so the test sees it all.
        return TRUE;
    }

private:
    UINT m_nDeclared;
    UINT m_nSetDefID;
};

// Enter typed in an edit presses the button the dialog declares its default
// (a screening dialog's 开始选股), not IDOK; without one it is IDOK; SetDefID
// moves it; Enter on a push button with the focus presses that button. The
// text typed stays in the field.
TEST_F(DialogKeysTest, EnterPressesTheDeclaredDefaultButton)
{
    struct Row
    {
        const char* pszWhat;
        UINT nDeclared;
        UINT nSetDefID;
        UINT nFocus;
        UINT nPressed;
    };
    const Row rows[] = {
        {"declared 开始", IDC_START, 0, IDC_FIELD, IDC_START},
        {"declared 确定", IDOK, 0, IDC_FIELD, IDOK},
        {"none declared", 0, 0, IDC_FIELD, IDOK},
        {"SetDefID over the declared one", IDC_START, IDC_SECOND + 100, IDC_FIELD, IDC_SECOND + 100},
        {"SetDefID to 退出", IDC_START, IDCANCEL, IDC_FIELD, IDCANCEL},
        {"a focused button", IDC_START, 0, IDOK, IDOK},
    };
    EnsureApp();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszWhat);
        CDefaultDlg dlg(row.nDeclared, row.nSetDefID);
        CString strField;
        UINT nDefID = 0;
        SetDialogShownHook([&](CDialog* p) {
            if (p != &dlg) return;
            nDefID = dlg.GetDefID();
            dlg.m_hWnd->activateWindow();
            RunUntil([&] { return QApplication::activeWindow() == dlg.m_hWnd; });
            dlg.GetDlgItem(static_cast<int>(row.nFocus))->SetFocus();
            if (row.nFocus == IDC_FIELD) TypeInto(&dlg, {Qt::Key_1, Qt::Key_2});
            dlg.commands.clear();
            TypeInto(&dlg, {Qt::Key_Return});
            strField = dlg.GetDlgItem(IDC_FIELD)->GetWindowText();
            dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        // A focused push button takes Enter; the dialog's default stays the declared one.
        EXPECT_EQ(nDefID, row.nFocus == IDC_FIELD ? row.nPressed : row.nDeclared);
        std::vector<std::pair<UINT, UINT>> clicks;
        for (const auto& c : dlg.commands)
            if (c.second == BN_CLICKED) clicks.push_back(c);
        EXPECT_EQ(clicks, (std::vector<std::pair<UINT, UINT>>{{row.nPressed, BN_CLICKED}}));
        EXPECT_EQ(strField, CString(row.nFocus == IDC_FIELD ? "12" : ""));
    }
}

// An edit tells its dialog when it takes and loses the keyboard, by Tab, by
// a click and by the program, single-line and multi-line alike; a handler
// that waits for the edit to be left (a width applied then) hears of it.
TEST_F(DialogKeysTest, AnEditTellsWhenItTakesAndLosesTheKeyboard)
{
    EnsureApp();
    CDefaultDlg dlg(IDOK, 0);
    std::vector<std::pair<UINT, UINT>> notes;
    SetDialogShownHook([&](CDialog* p) {
        if (p != &dlg) return;
        dlg.m_hWnd->activateWindow();
        RunUntil([&] { return QApplication::activeWindow() == dlg.m_hWnd; });
        dlg.GetDlgItem(IDC_FIELD)->SetFocus();
        dlg.commands.clear();
        TypeInto(&dlg, {Qt::Key_Tab, Qt::Key_Tab});  // to the second field, then to the note
        QWidget* first = dlg.GetDlgItem(IDC_FIELD)->m_hWnd;
        QTest::mouseClick(dlg.m_hWnd->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          first->mapTo(dlg.m_hWnd, QPoint(4, first->height() / 2)));
        RunUntil([&] { return first->hasFocus(); });
        dlg.GetDlgItem(IDOK)->SetFocus();
        for (const auto& c : dlg.commands)
            if (c.second == EN_SETFOCUS || c.second == EN_KILLFOCUS) notes.push_back(c);
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    const std::vector<std::pair<UINT, UINT>> expected = {
        {IDC_FIELD, EN_KILLFOCUS}, {IDC_SECOND, EN_SETFOCUS}, {IDC_SECOND, EN_KILLFOCUS}, {IDC_NOTE, EN_SETFOCUS},
        {IDC_NOTE, EN_KILLFOCUS},  {IDC_FIELD, EN_SETFOCUS},  {IDC_FIELD, EN_KILLFOCUS},
    };
    EXPECT_EQ(notes, expected);
}

}  // namespace
