// Keys typed in a dialog are the dialog's: typed through the window system
// into the focused control of a modal dialog, they reach that control and
// the dialog's own pre-translation, and no owner of the dialog (a dialog
// behind it, the frame window) sees them; Esc in a plain window of a dialog
// cancels the dialog.
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "WndTestSupport.h"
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

}  // namespace
