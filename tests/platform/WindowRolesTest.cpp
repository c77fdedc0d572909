// Secondary windows: which ones the window manager keeps off its task bar,
// the captionless dialog that opens on typed keys and never takes the
// activation, labels that go when a dialog opens or the pointer leaves their
// surface, a floating bar that hands its keys back, a list whose parent takes
// a key; on an X11 display under a window manager, a helper's place in the
// stacking order and on the workspaces.
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

#ifdef TVORK_TEST_HAVE_XCB
#include "X11Windows.h"
#endif

#include "WndTestSupport.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/ToolBar.h"
#include "platform/WindowRoles.h"

using namespace wndtest;
using platform_detail::IsKeptOffTaskbar;

namespace {

// A window recording the keys its handlers get.
class CRoleKeyProbe : public CWnd
{
public:
    std::vector<UINT> keys;
    std::vector<UINT> chars;

protected:
    void OnKeyDown(UINT nChar, UINT, UINT) override { keys.push_back(nChar); }
    void OnChar(UINT nChar, UINT, UINT) override { chars.push_back(nChar); }
};

class CRolePopupDlg : public CDialog
{
public:
    CRolePopupDlg(CWnd* pParent, DWORD dwStyle) : CDialog(144, pParent), m_dwStyle(dwStyle) {}
    CEdit m_edit;

protected:
    BOOL CreateControls() override
    {
        SetDialogStyle(m_dwStyle);
        SetDialogSize(100, 60);
        return AddEdit(1001, 0, 40, 100, 14, ES_AUTOHSCROLL, &m_edit) != nullptr;
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_edit.SetFocus();
        return FALSE;
    }

private:
    DWORD m_dwStyle;
};

class WindowRolesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(owner.CreateEx(0, "主窗口", WS_POPUP | WS_CAPTION, CRect(10, 10, 410, 310), nullptr));
        owner.ShowWindow(SW_SHOW);
        owner.SetFocus();
        owner.m_hWnd->activateWindow();
        RunUntil([&] { return QApplication::activeWindow() == owner.m_hWnd; });
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        owner.DestroyWindow();
    }

    CRoleKeyProbe owner;
};

TEST_F(WindowRolesTest, OwnedToolWindowsAndCaptionlessDialogsKeepOffTheTaskBar)
{
    CWnd tool, helper, plain;
    ASSERT_TRUE(tool.CreateEx(WS_EX_TOOLWINDOW, "画线工具", WS_POPUP | WS_CAPTION, CRect(0, 0, 90, 90), &owner));
    ASSERT_TRUE(helper.CreateEx(0, "", WS_POPUP, CRect(0, 0, 20, 10), &owner));
    ASSERT_TRUE(plain.CreateEx(0, "窗口", WS_POPUP | WS_CAPTION, CRect(0, 0, 90, 90), &owner));
    EXPECT_TRUE(IsKeptOffTaskbar(tool.m_hWnd));
    EXPECT_EQ(tool.m_hWnd->windowType(), Qt::Tool);
    // A captionless popup is not the window manager's at all.
    EXPECT_EQ(helper.m_hWnd->windowType(), Qt::ToolTip);
    EXPECT_FALSE(IsKeptOffTaskbar(plain.m_hWnd));

    struct Case
    {
        DWORD dwStyle;
        bool bOffTaskbar;
    };
    for (const Case& c : {Case{WS_POPUP | WS_BORDER, true}, Case{WS_POPUP, true},
                          Case{WS_POPUP | WS_CAPTION | WS_SYSMENU, false}}) {
        SCOPED_TRACE(c.dwStyle);
        CRolePopupDlg dlg(&owner, c.dwStyle);
        int nShown = 0;
        SetDialogShownHook([&](CDialog* p) {
            ++nShown;
            EXPECT_EQ(IsKeptOffTaskbar(p->m_hWnd), c.bOffTaskbar);
            EXPECT_EQ(p->m_hWnd->windowType(), Qt::Dialog);
            p->EndDialog(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(nShown, 1);
    }
    tool.DestroyWindow();
    helper.DestroyWindow();
    plain.DestroyWindow();
}

// The keyboard wizard's kind: typed into the window that has the keyboard,
// the keys reach the dialog's focus control while that window stays active.
TEST_F(WindowRolesTest, ADialogOpenedOnTypedKeysTakesThemWithoutTheActivation)
{
    CRolePopupDlg dlg(&owner, WS_POPUP | WS_BORDER);
    dlg.m_bTakeTypedKeys = TRUE;
    QString typed;
    bool bOwnerActive = false;
    Qt::WindowType type = Qt::Widget;
    bool bNoActivation = false;
    SetDialogShownHook([&](CDialog* p) {
        type = p->m_hWnd->windowType();
        bNoActivation = p->m_hWnd->testAttribute(Qt::WA_ShowWithoutActivating);
        RunFor(50);
        bOwnerActive = QApplication::activeWindow() == owner.m_hWnd;
        Key(owner.m_hWnd, QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
        Key(owner.m_hWnd, QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        typed = dlg.m_edit.m_hWnd ? static_cast<QLineEdit*>(dlg.m_edit.m_hWnd)->text() : QString();
        p->EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(type, Qt::ToolTip);
    EXPECT_TRUE(bNoActivation);
    EXPECT_TRUE(bOwnerActive) << "the wizard took the activation";
    EXPECT_EQ(typed, QStringLiteral("01"));
    EXPECT_TRUE(owner.keys.empty()) << "the keys went to the owner as well";
}

struct RoleLabelCase
{
    const char* pszWhat;
    std::function<void(CWnd& surface, CWnd& child, CWnd& other)> act;
    bool bDismissed;
};

TEST_F(WindowRolesTest, LabelsGoWhenADialogOpensOrThePointerLeavesTheirSurface)
{
    CWnd child, other, label;
    ASSERT_TRUE(child.CreateEx(0, "", WS_CHILD | WS_VISIBLE, CRect(200, 200, 300, 280), &owner));
    ASSERT_TRUE(other.CreateEx(0, "其他", WS_POPUP | WS_CAPTION, CRect(500, 10, 600, 90), nullptr));
    // Away from the pointer: a label under it keeps its surface from losing it.
    ASSERT_TRUE(label.CreateEx(0, "", WS_POPUP, CRect(300, 400, 340, 412), &owner));
    QCursor::setPos(600, 600);
    int nDismissed = 0;
    MakeLabelOf(&label, &owner, [&] {
        ++nDismissed;
        label.ShowWindow(SW_HIDE);
    });
    EXPECT_TRUE(platform_detail::IsLabel(label.m_hWnd));
    auto send = [](CWnd& w, QEvent::Type type) {
        QEvent e(type);
        QApplication::sendEvent(w.m_hWnd, &e);
    };
    const std::vector<RoleLabelCase> cases = {
        {"pointer moves within the surface", [&](CWnd& s, CWnd&, CWnd&) { send(s, QEvent::Enter); }, false},
        {"pointer leaves the surface", [&](CWnd& s, CWnd&, CWnd&) { send(s, QEvent::Leave); }, true},
        {"pointer enters a child window over it", [&](CWnd&, CWnd& c, CWnd&) { send(c, QEvent::Enter); }, true},
        {"pointer enters another window", [&](CWnd&, CWnd&, CWnd& o) { send(o, QEvent::Enter); }, true},
        {"another window is left", [&](CWnd&, CWnd&, CWnd& o) { send(o, QEvent::Leave); }, false},
        {"a dialog shows",
         [&](CWnd&, CWnd&, CWnd&) {
             QDialog box(owner.m_hWnd);
             box.show();
             box.hide();
         },
         true},
    };
    for (const RoleLabelCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        label.ShowWindow(SW_SHOWNOACTIVATE);
        nDismissed = 0;
        c.act(owner, child, other);
        EXPECT_EQ(nDismissed > 0, c.bDismissed);
        EXPECT_EQ(label.IsWindowVisible() == FALSE, c.bDismissed);
    }
    label.DestroyWindow();
    other.DestroyWindow();
    child.DestroyWindow();
}

// Keys that reach a floating bar (a window manager focused it on a click)
// go to the owner's focus window, and the bar accepts no focus itself.
TEST_F(WindowRolesTest, AFloatingBarHandsItsKeysToItsOwner)
{
    CToolBar bar;
    ASSERT_TRUE(bar.CreateBar(&owner, "画线工具", 0xE800));
    const UINT ids[] = {33951, 33952};
    ASSERT_TRUE(bar.SetButtons(ids, 2));
    EXPECT_TRUE(bar.m_hWnd->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(bar.m_hWnd->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(IsKeptOffTaskbar(bar.m_hWnd));
    for (QWidget* w : bar.m_hWnd->findChildren<QWidget*>()) EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    bar.ShowWindow(SW_SHOWNA);
    Key(bar.m_hWnd, QEvent::KeyPress, Qt::Key_6, Qt::NoModifier, QStringLiteral("6"));
    Key(bar.m_hWnd, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(owner.keys, (std::vector<UINT>{'6', VK_ESCAPE}));
    EXPECT_EQ(owner.chars, (std::vector<UINT>{'6', 0x1B}));
    bar.DestroyWindow();
}

// The menu bar's title is marked while the bar holds the keyboard. Opened by
// its Alt key from a floating window of the program that holds the keys,
// a title's menu left with Escape leaves no mark behind (the keys go on to
// that window) and the owner's focus where it was.
TEST_F(WindowRolesTest, TheMenuBarIsMarkedOnlyWhileItHoldsTheKeyboard)
{
    CMenu menu, file, tools;
    ASSERT_TRUE(menu.CreateMenu());
    file.CreatePopupMenu();
    file.AppendMenu(MF_STRING, 101, "打开");
    tools.CreatePopupMenu();
    tools.AppendMenu(MF_STRING, 102, "选项");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), "文件(&F)");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(tools.Detach()), "工具(&T)");
    const HMENU hMenuBar = menu.Detach();
    SetMenuBar(&owner, hMenuBar);
    auto* pBar = qobject_cast<QMenuBar*>(GetMenuBarWidget(&owner));
    ASSERT_NE(pBar, nullptr);
    // As with the desktop styles the program meets: the bar is worked by
    // keyboard, Escape from a menu comes back to its title.
    class AltKeyStyle : public QProxyStyle
    {
    public:
        int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w, QStyleHintReturn* ret) const override
        {
            return hint == SH_MenuBar_AltKeyNavigation ? 1 : QProxyStyle::styleHint(hint, opt, w, ret);
        }
    };
    AltKeyStyle* pStyle = new AltKeyStyle;
    pStyle->setParent(pBar);
    pBar->setStyle(pStyle);
    CWnd view;
    ASSERT_TRUE(view.CreateEx(0, "", WS_CHILD | WS_VISIBLE, CRect(0, 40, 400, 300), &owner));
    view.SetFocus();
    ASSERT_EQ(owner.m_hWnd->focusWidget(), view.m_hWnd);
    CWnd tool;
    ASSERT_TRUE(tool.CreateEx(WS_EX_TOOLWINDOW, "雷达", WS_POPUP | WS_CAPTION, CRect(450, 10, 650, 150), &owner));
    auto altT = [&](QWidget* pFrom) {
        QTest::keyClick(pFrom, Qt::Key_T, Qt::AltModifier);
        ASSERT_TRUE(RunUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        RunFor(100);
    };
    // The floating window holds the keys.
    tool.ShowWindow(SW_SHOW);
    tool.m_hWnd->activateWindow();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == tool.m_hWnd; }));
    ASSERT_NO_FATAL_FAILURE(altT(tool.m_hWnd));
    EXPECT_EQ(pBar->activeAction(), nullptr) << "a mark the keys cannot reach";
    EXPECT_EQ(owner.m_hWnd->focusWidget(), view.m_hWnd);
    SetMenuBar(&owner, nullptr);
    DestroyMenuHandle(hMenuBar);
    tool.DestroyWindow();
    view.DestroyWindow();
}

// A parent that answers LVN_KEYDOWN nonzero took the key: the list does not
// move with it; a key left to the list moves the current row.
class CRoleListParent : public CWnd
{
public:
    CListCtrl m_list;
    BOOL m_bTake = FALSE;
    std::vector<UINT> keys;

protected:
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override
    {
        if (pHdr && pHdr->code == LVN_KEYDOWN) {
            keys.push_back(reinterpret_cast<const NMLVKEYDOWN*>(pHdr)->wVKey);
            *pResult = m_bTake;
            return TRUE;
        }
        return CWnd::OnNotify(nID, pHdr, pResult);
    }
};

TEST_F(WindowRolesTest, AListLeavesAKeyItsParentTook)
{
    CRoleListParent parent;
    ASSERT_TRUE(parent.CreateEx(0, "雷达", WS_POPUP | WS_CAPTION, CRect(0, 0, 300, 200), nullptr));
    ASSERT_TRUE(parent.m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(0, 0, 300, 200),
                                     &parent, 1048));
    parent.m_list.InsertColumn(0, "代码", LVCFMT_CENTER, 60);
    for (int i = 0; i < 3; ++i) parent.m_list.InsertItem(i, "600000");
    parent.m_list.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    for (BOOL bTake : {TRUE, FALSE}) {
        SCOPED_TRACE(bTake);
        parent.m_bTake = bTake;
        parent.keys.clear();
        Key(parent.m_list.m_hWnd, QEvent::KeyPress, Qt::Key_Down);
        EXPECT_EQ(parent.keys, std::vector<UINT>{VK_DOWN});
        EXPECT_EQ(parent.m_list.GetNextItem(-1, LVNI_FOCUSED), bTake ? 0 : 1);
    }
    parent.DestroyWindow();
}

}  // namespace

#ifdef TVORK_TEST_HAVE_XCB
namespace {

using namespace x11test;

constexpr char kOnDisplayVar[] = "TVORK_WINDOW_ROLES_ON_DISPLAY";

}  // namespace

// Under a window manager (icewm) on a display of its own: this test runs the
// test below in a copy of the program there.
TEST(WindowRolesX11, HelpersStayWithTheirOwnerUnderAWindowManager)
{
    if (std::getenv(kOnDisplayVar)) GTEST_SKIP() << "running on the display";
    if (!testsupport::DisplayRun::ToolsThere(true)) GTEST_SKIP() << "no Xvfb or icewm";
    testsupport::DisplayRun display;
    ASSERT_TRUE(display.Start("800x600", true)) << "Xvfb or icewm did not start";
    int status = -1;
    const std::string out = display.RunTests(kOnDisplayVar, "WindowRolesOnDisplay.*", &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find("[       OK ] WindowRolesOnDisplay.HelperLiesJustOverItsOwner"), std::string::npos) << out;
    EXPECT_NE(out.find("[       OK ] WindowRolesOnDisplay.HelperComesBackAfterEachChangeOfItsOwner"), std::string::npos)
        << out;
    EXPECT_NE(out.find("[       OK ] WindowRolesOnDisplay.AFloatingBarGetsAToolWindowsTitleBar"), std::string::npos)
        << out;
}

// A helper (a chart's data window) lies just over its owner in the stacking
// order: under the owner's floating bars and under another program's window
// over the owner, even when shown again after them; it goes with the owner
// to another workspace instead of staying alone on the one shown.
TEST(WindowRolesOnDisplay, HelperLiesJustOverItsOwner)
{
    if (!std::getenv(kOnDisplayVar)) GTEST_SKIP() << "run by WindowRolesX11";
    EnsureApp();
    xcb_connection_t* c = Conn();
    ASSERT_NE(c, nullptr);
    // The window manager is ready once it named its check window.
    ASSERT_TRUE(RunUntil([&] { return WindowManagerReady(c); }, 10000));
    CWnd owner, bar, helper;
    ASSERT_TRUE(owner.CreateEx(0, "主窗口", WS_POPUP | WS_CAPTION, CRect(40, 40, 640, 500), nullptr));
    owner.ShowWindow(SW_SHOW);
    ASSERT_TRUE(RunUntil([&] { return TopOf(c, Win(owner)) != Win(owner) && Viewable(c, Win(owner)); }, 10000));
    ASSERT_TRUE(bar.CreateEx(WS_EX_TOOLWINDOW, "雷达", WS_POPUP | WS_CAPTION, CRect(100, 100, 400, 300), &owner));
    bar.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(RunUntil([&] { return TopOf(c, Win(bar)) != Win(bar) && Viewable(c, Win(bar)); }, 10000));
    ASSERT_TRUE(helper.CreateEx(0, "", WS_POPUP, CRect(120, 120, 260, 260), &owner));
    helper.ShowWindow(SW_SHOWNOACTIVATE);
    auto order = [&] {
        return std::vector<int>{StackIndex(c, Win(owner)), StackIndex(c, Win(helper)), StackIndex(c, Win(bar))};
    };
    // The window manager stacks it when it gets to it.
    RunUntil([&] {
        const std::vector<int> o = order();
        return Viewable(c, Win(helper)) && o[1] == o[0] + 1 && o[1] < o[2];
    }, 10000);
    EXPECT_TRUE(Viewable(c, Win(helper)));
    std::vector<int> o = order();
    EXPECT_EQ(o[1], o[0] + 1) << "just over the owner";
    EXPECT_LT(o[1], o[2]) << "under the floating bar";

    // Another program's window opened over the owner.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t win = xcb_generate_id(other);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    xcb_create_window(other, XCB_COPY_FROM_PARENT, win, screen->root, 60, 60, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(other, win);
    xcb_flush(other);
    ASSERT_TRUE(RunUntil([&] { return Viewable(c, win) && StackIndex(c, win) > StackIndex(c, Win(owner)); }, 10000));
    helper.ShowWindow(SW_HIDE);
    helper.ShowWindow(SW_SHOWNOACTIVATE);
    RunUntil([&] {
        return Viewable(c, Win(helper)) && StackIndex(c, Win(helper)) < StackIndex(c, win) &&
               StackIndex(c, Win(helper)) == StackIndex(c, Win(owner)) + 1;
    }, 10000);
    EXPECT_LT(StackIndex(c, Win(helper)), StackIndex(c, win)) << "shown again over the other program's window";
    EXPECT_EQ(StackIndex(c, Win(helper)), StackIndex(c, Win(owner)) + 1);
    xcb_disconnect(other);

    // Another workspace: the helper goes with the owner and comes back.
    SwitchWorkspace(c, 1);
    ASSERT_TRUE(RunUntil([&] { return !Viewable(c, Win(owner)); }, 10000));
    EXPECT_TRUE(RunUntil([&] { return !Viewable(c, Win(helper)); }, 3000)) << "left alone on the workspace shown";
    EXPECT_TRUE(IsHelperShown(&helper)) << "only stepped aside";
    SwitchWorkspace(c, 0);
    ASSERT_TRUE(RunUntil([&] { return Viewable(c, Win(owner)); }, 10000));
    EXPECT_TRUE(RunUntil([&] { return Viewable(c, Win(helper)); }, 3000));
    helper.DestroyWindow();
    bar.DestroyWindow();
    owner.DestroyWindow();
}

// A helper goes through the window manager's maximise, restore and minimise
// of its owner (asked as a task bar asks) and is on the screen again after
// each, just over its owner.
TEST(WindowRolesOnDisplay, HelperComesBackAfterEachChangeOfItsOwner)
{
    if (!std::getenv(kOnDisplayVar)) GTEST_SKIP() << "run by WindowRolesX11";
    EnsureApp();
    xcb_connection_t* c = Conn();
    ASSERT_NE(c, nullptr);
    CWnd owner, helper;
    ASSERT_TRUE(owner.CreateEx(0, "主窗口", WS_POPUP | WS_CAPTION, CRect(40, 40, 640, 500), nullptr));
    owner.ShowWindow(SW_SHOW);
    ASSERT_TRUE(RunUntil([&] { return TopOf(c, Win(owner)) != Win(owner) && Viewable(c, Win(owner)); }, 10000));
    ASSERT_TRUE(helper.CreateEx(0, "", WS_POPUP, CRect(120, 120, 260, 260), &owner));
    helper.ShowWindow(SW_SHOWNOACTIVATE);
    ASSERT_TRUE(RunUntil([&] { return Viewable(c, Win(helper)); }, 10000));
    auto backOverOwner = [&](const char* pszAfter) {
        EXPECT_TRUE(RunUntil([&] { return Viewable(c, Win(helper)); }, 5000)) << "not back after " << pszAfter;
        EXPECT_TRUE(RunUntil([&] { return StackIndex(c, Win(helper)) == StackIndex(c, Win(owner)) + 1; }, 3000))
            << "not just over its owner after " << pszAfter;
    };
    const uint32_t vert = Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"), horz = Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    AskWindowManager(c, Win(owner), "_NET_WM_STATE", {1, vert, horz, 2});
    ASSERT_TRUE(RunUntil([&] { return owner.IsZoomed() != FALSE; }, 10000));
    backOverOwner("the maximise");
    AskWindowManager(c, Win(owner), "_NET_WM_STATE", {0, vert, horz, 2});
    ASSERT_TRUE(RunUntil([&] { return !owner.IsZoomed(); }, 10000));
    backOverOwner("the restore");
    AskWindowManager(c, Win(owner), "WM_CHANGE_STATE", {3});
    ASSERT_TRUE(RunUntil([&] { return !Viewable(c, Win(owner)); }, 10000));
    EXPECT_TRUE(RunUntil([&] { return !Viewable(c, Win(helper)); }, 3000)) << "left alone while its owner is iconic";
    EXPECT_TRUE(IsHelperShown(&helper)) << "only stepped aside";
    AskWindowManager(c, Win(owner), "_NET_ACTIVE_WINDOW", {2, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return Viewable(c, Win(owner)); }, 10000));
    backOverOwner("the minimise");
    helper.DestroyWindow();
    owner.DestroyWindow();
}
// A floating bar asks the window manager for a tool window's title bar: its
// caption, and with a system menu a close button, no menu icon, no minimise
// or maximise button; the window manager's own left the replay bar (70
// pixels, "回放") and 画线工具 no room for their captions.
TEST(WindowRolesOnDisplay, AFloatingBarGetsAToolWindowsTitleBar)
{
    if (!std::getenv(kOnDisplayVar)) GTEST_SKIP() << "run by WindowRolesX11";
    EnsureApp();
    xcb_connection_t* c = Conn();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(RunUntil([&] { return WindowManagerReady(c); }, 10000));
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "主窗口", WS_POPUP | WS_CAPTION, CRect(40, 40, 640, 500), nullptr));
    owner.ShowWindow(SW_SHOW);
    ASSERT_TRUE(RunUntil([&] { return Viewable(c, Win(owner)); }, 10000));
    // The decorations the bar's window asks for (the second and third words
    // of _MOTIF_WM_HINTS: flags, functions, decorations).
    const auto decorations = [&](CWnd& w) -> std::vector<uint32_t> {
        const xcb_atom_t a = Atom(c, "_MOTIF_WM_HINTS");
        xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, Win(w), a, a, 0, 5), nullptr);
        std::vector<uint32_t> v;
        if (r && r->format == 32) {
            const auto* p = static_cast<const uint32_t*>(xcb_get_property_value(r));
            v.assign(p, p + xcb_get_property_value_length(r) / 4);
        }
        free(r);
        return v;
    };
    for (const DWORD dwStyle : {DWORD(WS_POPUP | WS_CAPTION), DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU)}) {
        SCOPED_TRACE(dwStyle & WS_SYSMENU ? "with a system menu" : "a caption alone");
        CRolePopupDlg bar(&owner, dwStyle);
        ASSERT_TRUE(bar.Create(144, &owner));
        MakeKeylessBar(&bar, &owner);
        bar.MoveWindow(100, 100, 70, 160);
        bar.ShowWindow(SW_SHOWNA);
        ASSERT_TRUE(RunUntil([&] { return Viewable(c, Win(bar)); }, 10000));
        const std::vector<uint32_t> v = decorations(bar);
        ASSERT_EQ(v.size(), 5u);
        EXPECT_EQ(v[0] & 3u, 3u) << "functions and decorations are given";
        EXPECT_EQ(v[2], 0x2u | 0x8u) << "a border and a title, no menu button";
        EXPECT_EQ(v[1] & 0x18u, 0u) << "no minimise or maximise button";
        EXPECT_EQ((v[1] & 0x20u) != 0, (dwStyle & WS_SYSMENU) != 0) << "a close button with the system menu alone";
        bar.DestroyWindow();
    }
    owner.DestroyWindow();
}
#endif
