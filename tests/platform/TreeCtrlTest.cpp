// The tree control's own behaviour: the caret and the per-item selection
// bit, walking and hit-testing, the mouse and keys with the notifications
// the parent receives, in-place label editing and notifications reflected
// to the control.
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TreeTestSupport.h"
#include "WndTestSupport.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

using namespace wndtest;
using treetest::CTreeHost;
using treetest::Note;

namespace {

CString RowName(int i)
{
    CString s;
    s.Format("row %d", i);
    return s;
}

// Qt delivers a scroll area's mouse events to its viewport, and the item rectangles are used as
// viewport coordinates, so the synthetic mouse events go here. The cast is unchecked: the tree
// must already have been created.
QWidget* Viewport(CTreeCtrl& tree)
{
    return static_cast<QAbstractScrollArea*>(tree.m_hWnd)->viewport();
}

// Asks for the label rectangle (TRUE), so the point falls on the text and not on the indent or the
// button. The item has to be shown: for one under a collapsed parent GetItemRect fails, which
// fails the test but does not stop it.
QPoint LabelCentre(CTreeCtrl& tree, HTREEITEM h)
{
    CRect rc;
    EXPECT_TRUE(tree.GetItemRect(h, &rc, TRUE));
    return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

// The button is passed twice, as the one that changed and as the one now held. Release passes no
// held button, since by then it is up.
void Press(CTreeCtrl& tree, QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    Mouse(Viewport(tree), QEvent::MouseButtonPress, p, b, b, m);
}
void Release(CTreeCtrl& tree, QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    Mouse(Viewport(tree), QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
}
// Sends a press and a release at one point. Tests that want a double click send
// MouseButtonDblClick themselves.
void Click(CTreeCtrl& tree, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    Press(tree, p, b);
    Release(tree, p, b);
}

class TreeCtrlTest : public ::testing::Test
{
protected:
    // Creates the parent window alone. A test then calls Build for the standard tree or creates
    // its own, because styles and sizes differ between tests. A failed assertion here keeps the
    // test body from running.
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(host.Create("host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 400), nullptr));
        host.tree = &tree;
    }
    // root A (children A1, A2, A3), root B (child B1), root C.
    void Build(DWORD extraStyle = 0)
    {
        // A failed assertion leaves Build but not the test that called it. The id 1010 is what the
        // notes are later checked against.
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | extraStyle,
                                CRect(0, 0, 300, 300), &host, 1010));
        a = tree.InsertItem("A");
        a1 = tree.InsertItem("A1", a);
        a2 = tree.InsertItem("A2", a);
        a3 = tree.InsertItem("A3", a);
        b = tree.InsertItem("B");
        b1 = tree.InsertItem("B1", b);
        c = tree.InsertItem("C");
        // Item data follows the order of the list: A 101, A1 102, A2 103, A3 104, B 105, B1 106, C
        // 107. The tests compare lOld and lNew with these numbers.
        int n = 1;
        for (HTREEITEM h : {a, a1, a2, a3, b, b1, c}) tree.SetItemData(h, 100 + n++);
        // A is opened and B is left collapsed, so the tests have both shown and hidden children to
        // work with.
        tree.Expand(a, TVE_EXPAND);
        // Pending events run before the notes are cleared, so what the set-up caused is not
        // counted in a test's expected codes.
        RunFor(20);
        host.notes.clear();
    }
    // An HTREEITEM is the QTreeWidgetItem pointer under another type. Reading Qt's flag directly
    // checks the highlight independently of GetItemState. The item must still exist.
    bool QtSelected(HTREEITEM h) { return reinterpret_cast<QTreeWidgetItem*>(h)->isSelected(); }

    // Declared before tree, so that it is destroyed after it: members go in reverse order, and the
    // parent has to outlive the control that reports to it.
    CTreeHost host;
    CTreeCtrl tree;
    HTREEITEM a{}, a1{}, a2{}, a3{}, b{}, b1{}, c{};
};

TEST_F(TreeCtrlTest, CaretAndSelectionBitsAreSeparate)
{
    Build();
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    ASSERT_TRUE(tree.SelectItem(a1));
    EXPECT_EQ(tree.GetSelectedItem(), a1);
    // The caret reads back as TVIS_FOCUSED; selecting an item sets its selection bit as well.
    EXPECT_EQ(tree.GetItemState(a1, TVIS_FOCUSED | TVIS_SELECTED), TVIS_FOCUSED | TVIS_SELECTED);
    ASSERT_EQ(host.Codes(), (std::vector<int>{TVN_SELCHANGING, TVN_SELCHANGED}));
    // A reference into host.notes, valid until the notes are cleared below. The ASSERT on the
    // codes guarantees that index 1 exists.
    const Note& changed = host.notes[1];
    EXPECT_EQ(changed.id, 1010u);
    EXPECT_EQ(changed.from, &tree);
    EXPECT_EQ(changed.hOld, nullptr);
    EXPECT_EQ(changed.hNew, a1);
    EXPECT_EQ(changed.lNew, 102);

    // Several items carry the bit at once; Qt's highlight follows it.
    EXPECT_TRUE(tree.SetItemState(a3, TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_TRUE(tree.SetItemState(c, TVIS_SELECTED | TVIS_BOLD, TVIS_SELECTED | TVIS_BOLD));
    EXPECT_TRUE(QtSelected(a1) && QtSelected(a3) && QtSelected(c));
    EXPECT_FALSE(QtSelected(a2));
    // The wide mask returns the whole low state word, so equality also proves that C did not
    // become the caret: TVIS_FOCUSED would show up here.
    EXPECT_EQ(tree.GetItemState(c, 0xFFFF), TVIS_SELECTED | TVIS_BOLD);
    EXPECT_EQ(tree.GetSelectedItem(), a1);

    // Moving the caret takes the bit from the old caret only.
    host.notes.clear();
    // The caret goes from A1 to A2. A1 loses its bit, while A3, which was marked separately, keeps
    // it.
    ASSERT_TRUE(tree.SelectItem(a2));
    EXPECT_EQ(host.notes.back().hOld, a1);
    EXPECT_EQ(host.notes.back().lOld, 102);
    EXPECT_FALSE(tree.GetItemState(a1, TVIS_SELECTED));
    EXPECT_TRUE(tree.GetItemState(a3, TVIS_SELECTED));
    EXPECT_EQ(tree.GetItemState(a2, TVIS_FOCUSED | TVIS_SELECTED), TVIS_FOCUSED | TVIS_SELECTED);

    // Re-selecting the caret says nothing; NULL removes it.
    host.notes.clear();
    EXPECT_TRUE(tree.SelectItem(a2));
    EXPECT_TRUE(host.notes.empty());
    EXPECT_TRUE(tree.SelectItem(nullptr));
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_FALSE(tree.GetItemState(a2, TVIS_SELECTED));
    // Removing the caret is announced with the same pair of notifications as moving it.
    EXPECT_EQ(host.Codes(), (std::vector<int>{TVN_SELCHANGING, TVN_SELCHANGED}));

    // TVIS_FOCUSED through SetItemState moves the caret.
    EXPECT_TRUE(tree.SetItemState(b, TVIS_FOCUSED, TVIS_FOCUSED));
    EXPECT_EQ(tree.GetSelectedItem(), b);
}

TEST_F(TreeCtrlTest, VetoedSelChangingKeepsTheCaret)
{
    Build();
    tree.SelectItem(a1);
    // host.answers holds the parent's reply for a notification code; a nonzero reply to
    // TVN_SELCHANGING refuses the change. It is set after A1 is selected, so that first selection
    // still goes through.
    host.answers[TVN_SELCHANGING] = 1;
    host.notes.clear();
    EXPECT_FALSE(tree.SelectItem(c));
    EXPECT_EQ(tree.GetSelectedItem(), a1);
    EXPECT_FALSE(tree.GetItemState(c, TVIS_SELECTED));
    // A refused change stops after the question: no TVN_SELCHANGED follows.
    EXPECT_EQ(host.Codes(), (std::vector<int>{TVN_SELCHANGING}));
    // Also against a click.
    Click(tree, LabelCentre(tree, c));
    EXPECT_EQ(tree.GetSelectedItem(), a1);
}

TEST_F(TreeCtrlTest, WalksVisibleItemsAndCodes)
{
    Build();
    std::vector<HTREEITEM> order;
    // Visible here means not hidden under a collapsed parent. The walk goes down into A's
    // children, back up to B, and passes over B1.
    for (HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextVisibleItem(h)) order.push_back(h);
    EXPECT_EQ(order, (std::vector<HTREEITEM>{a, a1, a2, a3, b, c}));  // B is collapsed
    order.clear();
    for (HTREEITEM h = tree.GetLastVisibleItem(); h; h = tree.GetPrevVisibleItem(h)) order.push_back(h);
    EXPECT_EQ(order, (std::vector<HTREEITEM>{c, b, a3, a2, a1, a}));
    EXPECT_EQ(tree.GetNextVisibleItem(b1), nullptr);  // hidden items have no visible neighbours

    // Gives the TVGN_CARET row of the table below its answer.
    tree.SelectItem(a2);
    // One GetNextItem query and its expected result. The from item is null for codes that concern
    // the whole tree, such as the root or the caret. TVGN_NEXT stays among siblings, so it ends at
    // C, while TVGN_NEXTVISIBLE crosses levels, from A3 to B.
    struct Row { UINT code; HTREEITEM from; HTREEITEM want; };
    const Row rows[] = {
        {TVGN_ROOT, nullptr, a},       {TVGN_NEXT, a1, a2},       {TVGN_PREVIOUS, a2, a1},
        {TVGN_PARENT, a2, a},          {TVGN_CHILD, b, b1},       {TVGN_NEXTVISIBLE, a3, b},
        {TVGN_PREVIOUSVISIBLE, b, a3}, {TVGN_CARET, nullptr, a2}, {TVGN_FIRSTVISIBLE, nullptr, a},
        {TVGN_LASTVISIBLE, nullptr, c}, {TVGN_NEXT, c, nullptr},
    };
    for (const Row& r : rows) EXPECT_EQ(tree.GetNextItem(r.from, r.code), r.want) << "code " << r.code;

    // Expanding B shows B1 between B and C.
    tree.Expand(b, TVE_EXPAND);
    EXPECT_EQ(tree.GetNextVisibleItem(b), b1);
    EXPECT_EQ(tree.GetNextVisibleItem(b1), c);
}

TEST_F(TreeCtrlTest, RectanglesAndHitTest)
{
    Build();
    CRect row, text;
    ASSERT_TRUE(tree.GetItemRect(a1, &row, FALSE));
    ASSERT_TRUE(tree.GetItemRect(a1, &text, TRUE));
    // The row rectangle (FALSE) starts at the client edge whatever the item's depth; the label
    // rectangle (TRUE) covers the text alone.
    EXPECT_EQ(row.left, 0);
    EXPECT_EQ(row.Height(), tree.GetItemHeight());
    EXPECT_GT(text.left, row.left);  // indented
    EXPECT_LT(text.right, row.right);
    EXPECT_EQ(text.top, row.top);
    CRect rowA;
    tree.GetItemRect(a, &rowA, FALSE);
    // Rows touch without a gap: the bottom of A is the top of A1, its first child.
    EXPECT_EQ(row.top, rowA.bottom);
    EXPECT_FALSE(tree.GetItemRect(b1, &row, FALSE));  // under a collapsed item

    struct Case { QPoint pt; HTREEITEM item; UINT flags; };
    CRect textA, textB;
    tree.GetItemRect(a, &textA, TRUE);
    tree.GetItemRect(b, &textB, TRUE);
    const int mid = (text.top + text.bottom) / 2;
    // The first four points lie on a row: on the label, to its right, in the indent, and on B's
    // button just left of its label. The other four hit no item. At y 280 the point is still
    // inside the 300 high tree but under its last row, while 500 and the negative values lie
    // outside the client area.
    const Case cases[] = {
        {QPoint((text.left + text.right) / 2, mid), a1, TVHT_ONITEMLABEL},
        {QPoint(text.right + 20, mid), a1, TVHT_ONITEMRIGHT},
        {QPoint(1, mid), a1, TVHT_ONITEMINDENT},
        {QPoint(textB.left - 4, (textB.top + textB.bottom) / 2), b, TVHT_ONITEMBUTTON},
        {QPoint(50, 280), nullptr, TVHT_NOWHERE},
        {QPoint(50, -5), nullptr, TVHT_ABOVE},
        {QPoint(50, 500), nullptr, TVHT_BELOW},
        {QPoint(-5, mid), nullptr, TVHT_TOLEFT},
    };
    for (const Case& k : cases) {
        // Reset for each case, so a flag left from the previous point cannot satisfy the check.
        UINT flags = 0;
        EXPECT_EQ(tree.HitTest(CPoint(k.pt.x(), k.pt.y()), &flags), k.item) << k.pt.x() << "," << k.pt.y();
        EXPECT_EQ(flags, k.flags) << k.pt.x() << "," << k.pt.y();
    }
    // The structure form of HitTest returns the item and also writes it to hItem, along with the
    // flags.
    TVHITTESTINFO info{};
    info.pt = {(textA.left + textA.right) / 2, (textA.top + textA.bottom) / 2};
    EXPECT_EQ(tree.HitTest(&info), a);
    EXPECT_EQ(info.hItem, a);
    EXPECT_EQ(info.flags, TVHT_ONITEMLABEL);
}

TEST_F(TreeCtrlTest, ScrollsByRows)
{
    // A tree of its own, 100 high, instead of Build's: thirty rows do not fit, so there is
    // something to scroll.
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &host, 7));
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 30; ++i) items.push_back(tree.InsertItem(RowName(i)));
    RunFor(20);
    // The scroll position counts rows, not pixels, which is why it can be compared with item
    // indexes below.
    EXPECT_EQ(tree.GetScrollPos(SB_VERT), 0);
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[0]);
    EXPECT_GT(tree.GetVisibleCount(), 0u);
    EXPECT_TRUE(tree.ScrollLines(SB_VERT, 1));
    EXPECT_EQ(tree.GetScrollPos(SB_VERT), 1);
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[1]);
    // From position 1 a move of -5 is cut off at 0. It still returns TRUE because the view moved
    // by one row; the next call cannot move at all and returns FALSE.
    EXPECT_TRUE(tree.ScrollLines(SB_VERT, -5));
    EXPECT_EQ(tree.GetScrollPos(SB_VERT), 0);
    EXPECT_FALSE(tree.ScrollLines(SB_VERT, -1));  // already at the top
    EXPECT_TRUE(tree.SelectSetFirstVisible(items[10]));
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[10]);
    EXPECT_EQ(tree.GetScrollPos(SB_VERT), 10);
    // A row above the view lies above the client area.
    CRect rc;
    ASSERT_TRUE(tree.GetItemRect(items[8], &rc, FALSE));
    // Item 10 is at the top, so item 8 starts (8 - 10) = -2 row heights from the client's edge.
    EXPECT_EQ(rc.top, -2 * tree.GetItemHeight());
}

TEST_F(TreeCtrlTest, MouseClickDoubleClickAndButton)
{
    Build();
    // A click on a label: NM_CLICK first, then the caret moves by mouse.
    Click(tree, LabelCentre(tree, a2));
    EXPECT_EQ(tree.GetSelectedItem(), a2);
    ASSERT_EQ(host.Codes(), (std::vector<int>{NM_CLICK, TVN_SELCHANGING, TVN_SELCHANGED}));
    // The action tells the parent what moved the caret; the key test expects TVC_BYKEYBOARD in the
    // same field.
    EXPECT_EQ(host.notes.back().action, TVC_BYMOUSE);
    EXPECT_EQ(CWnd::GetFocus(), &tree);

    // The button toggles B, told before and after; a veto keeps it shut.
    CRect textB;
    tree.GetItemRect(b, &textB, TRUE);
    // The button sits directly left of the label, so a point 4 pixels before the text falls on it.
    const QPoint button(textB.left - 4, (textB.top + textB.bottom) / 2);
    host.notes.clear();
    host.answers[TVN_ITEMEXPANDING] = 1;
    // The press alone works the button; no release is sent in either attempt.
    Press(tree, button);
    EXPECT_FALSE(tree.GetItemState(b, TVIS_EXPANDED));
    host.answers.erase(TVN_ITEMEXPANDING);
    Press(tree, button);
    EXPECT_TRUE(tree.GetItemState(b, TVIS_EXPANDED));
    // The first TVN_ITEMEXPANDING is the refused attempt, which has no TVN_ITEMEXPANDED; the other
    // two codes belong to the second press.
    EXPECT_EQ(host.Codes(), (std::vector<int>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_EQ(host.notes.back().hNew, b);
    EXPECT_EQ(host.notes.back().action, TVE_EXPAND);

    // A double click on a label toggles it after NM_DBLCLK, unless the
    // parent takes the double click.
    host.notes.clear();
    Mouse(Viewport(tree), QEvent::MouseButtonDblClick, LabelCentre(tree, a), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(tree.GetItemState(a, TVIS_EXPANDED));
    EXPECT_EQ(host.Codes().front(), NM_DBLCLK);
    // A is already collapsed by the first double click, so a toggle would open it. Staying shut
    // therefore proves that the parent's nonzero answer suppressed the toggle.
    host.answers[NM_DBLCLK] = 1;
    Mouse(Viewport(tree), QEvent::MouseButtonDblClick, LabelCentre(tree, a), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(tree.GetItemState(a, TVIS_EXPANDED));

    // A click on empty space: NM_CLICK, the caret stays.
    HTREEITEM caret = tree.GetSelectedItem();
    // Without a caret the comparisons below would hold trivially. Collapsing A has already moved
    // it away from A2.
    ASSERT_NE(caret, nullptr);
    host.notes.clear();
    Click(tree, QPoint(100, 290));
    EXPECT_EQ(host.Codes(), (std::vector<int>{NM_CLICK}));
    EXPECT_EQ(tree.GetSelectedItem(), caret);
    // The right button only tells the parent.
    host.notes.clear();
    Click(tree, LabelCentre(tree, c), Qt::RightButton);
    EXPECT_EQ(host.Codes(), (std::vector<int>{NM_RCLICK}));
    EXPECT_EQ(tree.GetSelectedItem(), caret);
}

TEST_F(TreeCtrlTest, CollapseMovesTheCaretToTheItem)
{
    Build();
    tree.SelectItem(a3);
    host.notes.clear();
    // A3 would be hidden with the caret on it, so the caret goes to A while the collapse is under
    // way: its two notifications come between TVN_ITEMEXPANDING and TVN_ITEMEXPANDED.
    ASSERT_TRUE(tree.Expand(a, TVE_COLLAPSE));
    EXPECT_EQ(tree.GetSelectedItem(), a);
    EXPECT_EQ(host.Codes(),
              (std::vector<int>{TVN_ITEMEXPANDING, TVN_SELCHANGING, TVN_SELCHANGED, TVN_ITEMEXPANDED}));
    // Collapse-and-reset drops the children.
    tree.Expand(b, TVE_EXPAND);
    // The reset deletes B1, so the handle b1 is dangling from here on and must not be used.
    ASSERT_TRUE(tree.Expand(b, TVE_COLLAPSE | TVE_COLLAPSERESET));
    EXPECT_FALSE(tree.ItemHasChildren(b));
    EXPECT_FALSE(tree.Expand(b, TVE_EXPAND));  // nothing to expand
}

TEST_F(TreeCtrlTest, DragStartsBeyondTheDragDistance)
{
    // Runs once with dragging allowed and once with it disabled. Each pass has its own tree, which
    // is destroyed at the end of the pass.
    for (DWORD style : {DWORD(0), TVS_DISABLEDRAGDROP}) {
        SCOPED_TRACE(style);
        CTreeCtrl t2;
        ASSERT_TRUE(t2.Create(WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 200, 200), &host, 2));
        HTREEITEM x = t2.InsertItem("x");
        t2.InsertItem("y");
        t2.SetItemData(x, 77);
        // Clears the previous pass's notes; otherwise Last could find its drag notifications in
        // the pass where none are expected.
        host.notes.clear();
        const QPoint p = LabelCentre(t2, x);
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            Press(t2, p, button);
            // The move by one pixel stays within the drag distance and the move by 40 and 30
            // passes it, so the drag begins on the second move.
            Mouse(Viewport(t2), QEvent::MouseMove, p + QPoint(1, 1), Qt::NoButton, button);
            Mouse(Viewport(t2), QEvent::MouseMove, p + QPoint(40, 30), Qt::NoButton, button);
            Release(t2, p + QPoint(40, 30), button);
        }
        // Last gives the latest note with that code, or null if none came. The results point at
        // recorded notes, so nothing may clear those before the checks.
        const Note* left = host.Last(TVN_BEGINDRAG);
        const Note* right = host.Last(TVN_BEGINRDRAG);
        if (style) {
            EXPECT_EQ(left, nullptr);
            EXPECT_EQ(right, nullptr);
        } else {
            ASSERT_NE(left, nullptr);
            ASSERT_NE(right, nullptr);
            EXPECT_EQ(left->hNew, x);
            EXPECT_EQ(left->lNew, 77);
            // The notification carries the point where the button went down, not the one where the
            // drag distance was passed.
            EXPECT_EQ(left->pt.x, p.x());
            EXPECT_EQ(left->pt.y, p.y());
            // A drag is no click.
            EXPECT_EQ(host.Last(NM_CLICK), nullptr);
            EXPECT_EQ(host.Last(NM_RCLICK), nullptr);
            EXPECT_EQ(t2.GetSelectedItem(), nullptr);
        }
    }
}

TEST_F(TreeCtrlTest, KeysMoveTheCaret)
{
    Build();
    // The keys are sent to the control's own widget, unlike the mouse events, which go to its
    // viewport.
    tree.SetFocus();
    tree.SelectItem(a);
    QWidget* w = tree.m_hWnd;
    struct Step { int key; HTREEITEM want; };
    // The steps depend on one another. Left on A1 goes to its parent A, and Left on the open A
    // collapses it without moving the caret. That is why the next Down reaches B and not A1. The
    // first Right on B opens it and stays; the second steps into B1.
    const Step steps[] = {
        {Qt::Key_Down, a1}, {Qt::Key_Down, a2}, {Qt::Key_Up, a1}, {Qt::Key_Left, a},
        {Qt::Key_Left, a},  // collapses A
        {Qt::Key_Down, b},  {Qt::Key_Right, b},  // expands B
        {Qt::Key_Right, b1}, {Qt::Key_End, c}, {Qt::Key_Home, a},
    };
    for (const Step& s : steps) {
        Key(w, QEvent::KeyPress, s.key);
        Key(w, QEvent::KeyRelease, s.key);
        EXPECT_EQ(tree.GetSelectedItem(), s.want) << "key " << s.key;
    }
    // Still shut from the fifth step: End and Home moved the caret without opening anything.
    EXPECT_FALSE(tree.GetItemState(a, TVIS_EXPANDED));
    EXPECT_EQ(host.Last(TVN_SELCHANGED)->action, TVC_BYKEYBOARD);
    EXPECT_NE(host.Last(TVN_KEYDOWN), nullptr);
}

TEST_F(TreeCtrlTest, LabelEditEndsWithEnterOrCancelsWithEscape)
{
    Build(TVS_EDITLABELS);
    // Accepted: the typed text becomes the label.
    host.answers[TVN_ENDLABELEDIT] = 1;
    // A nonzero answer to TVN_ENDLABELEDIT accepts the new text, and 0 rejects it. The answer
    // stays in force until it is changed, so the parts of this test set it anew where they need
    // another one.
    CEdit* edit = tree.EditLabel(a2);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(tree.GetEditControl(), edit);
    EXPECT_EQ(edit->GetWindowText(), CString("A2"));
    ASSERT_NE(host.Last(TVN_BEGINLABELEDIT), nullptr);
    EXPECT_EQ(host.Last(TVN_BEGINLABELEDIT)->hNew, a2);
    // The edit control's widget is a QLineEdit. The test types into it directly, and the
    // notification must still report that text.
    auto* box = qobject_cast<QLineEdit*>(edit->m_hWnd);
    ASSERT_NE(box, nullptr);
    box->setText(QString::fromUtf16(u"新名"));
    // The edit ends inside this key event, so the notification has been recorded and
    // GetEditControl is null as soon as the call returns.
    Key(box, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    const Note* end = host.Last(TVN_ENDLABELEDIT);
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->hasText);
    EXPECT_EQ(end->text, CString("新名"));
    EXPECT_EQ(end->editBoxText, CString("新名"));  // the box is still there during the notification
    EXPECT_EQ(end->hNew, a2);
    EXPECT_EQ(end->lNew, 103);
    EXPECT_EQ(tree.GetItemText(a2), CString("新名"));

    // Answered 0: the label stays.
    host.answers[TVN_ENDLABELEDIT] = 0;
    edit = tree.EditLabel(a3);
    ASSERT_NE(edit, nullptr);
    box = qobject_cast<QLineEdit*>(edit->m_hWnd);
    box->setText(QStringLiteral("other"));
    Key(box, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(tree.GetItemText(a3), CString("A3"));

    // Escape: no text, the label stays, and the box holds the label it
    // opened with: the typed text is dropped for whoever reads the box.
    host.answers[TVN_ENDLABELEDIT] = 1;
    edit = tree.EditLabel(c);
    box = qobject_cast<QLineEdit*>(edit->m_hWnd);
    box->setText(QStringLiteral("typed"));
    Key(box, QEvent::KeyPress, Qt::Key_Escape);
    end = host.Last(TVN_ENDLABELEDIT);
    EXPECT_FALSE(end->hasText);
    EXPECT_EQ(end->editBoxText, CString("C"));
    EXPECT_EQ(tree.GetItemText(c), CString("C"));
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    // The box outlives the end of the edit until the event loop deletes it, so looking for it
    // makes sense only after events have run.
    RunFor(20);
    EXPECT_EQ(tree.m_hWnd->findChild<QLineEdit*>(), nullptr);  // the box is gone

    // Losing the focus ends the edit as Enter does.
    CButton other;
    ASSERT_TRUE(other.Create("other", WS_CHILD | WS_VISIBLE, CRect(310, 0, 390, 30), &host, 9));
    edit = tree.EditLabel(b);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("BB");
    // Taking the focus away ends the edit within the call. The answer is still 1 from the Escape
    // part, so "BB" is accepted as the label.
    other.SetFocus();
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    EXPECT_TRUE(host.Last(TVN_ENDLABELEDIT)->hasText);
    EXPECT_EQ(tree.GetItemText(b), CString("BB"));
}

// A dialog holding a tree with label editing: it keeps the ends of edits
// and what its cancel found. bDropEdit makes the cancel end the edit as its
// owner would (cancelled, the dialog stays); otherwise the dialog closes
// with the edit still open.
class CTreeDlg : public CDialog
{
public:
    // What one TVN_ENDLABELEDIT carried. hasText keeps a cancelled edit, which has no text, apart
    // from one that ended with an empty string; boxText is what the editor held at that moment.
    struct End
    {
        bool hasText = false;
        CString text, boxText;
    };
    CTreeCtrl tree;
    std::vector<End> ends;
    int nCancels = 0;
    // This and strBoxAtCancel are sampled on entry to OnCancel, before anything there can end the
    // edit.
    bool bEditOpenAtCancel = false;
    CString strBoxAtCancel;
    BOOL bDropEdit = FALSE;
    std::function<void()> onShown;

    CTreeDlg() : CDialog(191, nullptr) {}

protected:
    BOOL CreateControls() override
    {
        SetDialogSize(160, 120);
        AddTreeCtrl(1010, 7, 7, 140, 80, WS_BORDER | TVS_EDITLABELS, &tree);
        AddButton(IDOK, "确定", 7, 95, 50, 14, BS_DEFPUSHBUTTON);
        AddButton(IDCANCEL, "取消", 60, 95, 50, 14);
        return TRUE;
    }
    // Records the ends of label edits and leaves every other notification to the default handling
    // by returning FALSE.
    BOOL OnNotify(UINT, NMHDR* hdr, LRESULT* result) override
    {
        if (hdr->code != TVN_ENDLABELEDIT) return FALSE;
        const auto* di = reinterpret_cast<const NMTVDISPINFO*>(hdr);
        End end;
        // A null text pointer means the edit was cancelled, so it is tested before the text is
        // copied.
        end.hasText = di->item.pszText != nullptr;
        if (end.hasText) end.text = di->item.pszText;
        if (tree.GetEditControl()) end.boxText = tree.GetEditControl()->GetWindowText();
        ends.push_back(end);
        *result = 1;
        return TRUE;
    }
    // Notes the editor's state first, then takes one of two paths: end the edit and stay open, or
    // close the dialog through the base class with the edit still open.
    void OnCancel() override
    {
        ++nCancels;
        bEditOpenAtCancel = tree.GetEditControl() != nullptr;
        if (bEditOpenAtCancel) strBoxAtCancel = tree.GetEditControl()->GetWindowText();
        if (bDropEdit && bEditOpenAtCancel) {
            // Sends TVN_ENDLABELEDIT before it returns, so OnNotify has stored the end by then.
            // Leaving without the base class call is what keeps the dialog open.
            tree.EndEditLabelNow(TRUE);
            return;
        }
        CDialog::OnCancel();
    }
};

// Esc typed in a tree's label editor inside a dialog is the dialog's cancel,
// which finds the edit still open and the typed text already dropped; an
// edit the cancel leaves open ends cancelled, with no typed text, however
// the focus moves as the dialog closes.
TEST_F(TreeCtrlTest, EscInALabelEditorOfADialogIsTheDialogsCancel)
{
    for (BOOL bDropEdit : {TRUE, FALSE}) {
        SCOPED_TRACE(bDropEdit ? "the dialog drops the edit" : "the dialog closes");
        CTreeDlg dlg;
        dlg.bDropEdit = bDropEdit;
        bool bShown = false;
        // The hook receives whichever dialog is shown, hence the comparison with dlg. It captures
        // locals by reference, so it must be removed before they go out of scope, as is done right
        // after DoModal.
        SetDialogShownHook([&](CDialog* p) {
            if (p != &dlg) return;
            bShown = true;
            const HTREEITEM h = dlg.tree.InsertItem("Old");
            CEdit* edit = dlg.tree.EditLabel(h);
            ASSERT_NE(edit, nullptr);
            edit->SetFocus();
            // Empties the box so that the three letters typed next are its whole text, clearly
            // different from "Old".
            edit->SetWindowText("");
            QWindow* window = dlg.GetSafeHwnd()->windowHandle();
            // The keys go to the window and not to the box, so they pass through Qt's focus and
            // shortcut handling on their way, where Escape can become the dialog's cancel.
            for (Qt::Key key : {Qt::Key_N, Qt::Key_E, Qt::Key_W, Qt::Key_Escape}) QTest::keyClick(window, key);
            RunFor(20);
            EXPECT_EQ(dlg.tree.GetItemText(h), CString("Old"));
            // When the cancel only dropped the edit, the dialog has no result yet and is closed
            // here with IDOK, which lets DoModal return. When the cancel closed it, the result is
            // already IDCANCEL and is left alone.
            if (dlg.GetResult() == 0) dlg.EndDialog(IDOK);
        });
        const int nResult = dlg.DoModal();
        SetDialogShownHook(nullptr);
        ASSERT_TRUE(bShown);
        EXPECT_EQ(nResult, bDropEdit ? IDOK : IDCANCEL);
        EXPECT_EQ(dlg.nCancels, 1);
        EXPECT_TRUE(dlg.bEditOpenAtCancel);
        // Escape had put the original label back in the box before OnCancel ran, so neither "new"
        // nor an empty text is found.
        EXPECT_EQ(dlg.strBoxAtCancel, CString("Old"));
        // Exactly one end, although the focus also moves while the dialog closes: an edit must not
        // be reported as ended twice.
        ASSERT_EQ(dlg.ends.size(), 1u);
        EXPECT_FALSE(dlg.ends[0].hasText) << dlg.ends[0].text.GetString();
        EXPECT_EQ(dlg.ends[0].boxText, CString("Old"));
    }
}

TEST_F(TreeCtrlTest, AnEndedEditStopsWatchingItsBox)
{
    Build(TVS_EDITLABELS);
    CEdit* edit = tree.EditLabel(b);
    ASSERT_NE(edit, nullptr);
    // A QPointer turns null when its object is deleted, which lets the test tell a lingering box
    // from a deleted one.
    QPointer<QLineEdit> box = qobject_cast<QLineEdit*>(edit->m_hWnd);
    ASSERT_NE(box, nullptr);
    // Qt sends ShortcutOverride to ask whether a widget wants a key before it is used as a
    // shortcut. A new event counts as accepted, so it is ignored first; if it comes back accepted,
    // something watching the box has claimed Enter.
    auto swallowsEnter = [&] {
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
        override.ignore();
        QCoreApplication::sendEvent(box, &override);
        return override.isAccepted();
    };
    // While the edit lasts, Enter belongs to it and not to a default button.
    EXPECT_TRUE(swallowsEnter());
    EXPECT_TRUE(tree.EndEditLabelNow(FALSE));
    // The box lingers until the event loop deletes it; the watcher does not.
    ASSERT_FALSE(box.isNull());
    EXPECT_FALSE(swallowsEnter());
    // Lets the event loop carry out the deferred deletion, after which the QPointer reads null.
    RunFor(20);
    EXPECT_TRUE(box.isNull());
}

TEST_F(TreeCtrlTest, EndEditLabelNowIsSynchronousAndRefusalsOpenNothing)
{
    // Built without TVS_EDITLABELS, yet EditLabel works below: the style decides whether clicks
    // open an edit, not whether the program may.
    Build();
    host.answers[TVN_ENDLABELEDIT] = 1;
    EXPECT_FALSE(tree.EndEditLabelNow(FALSE));  // nothing open
    CEdit* edit = tree.EditLabel(b);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("BB");
    host.notes.clear();
    EXPECT_TRUE(tree.EndEditLabelNow(FALSE));
    // Checked without running the event loop: the notification and the label change both happen
    // inside EndEditLabelNow.
    EXPECT_EQ(host.Codes(), (std::vector<int>{TVN_ENDLABELEDIT}));
    EXPECT_EQ(tree.GetItemText(b), CString("BB"));
    EXPECT_EQ(tree.GetEditControl(), nullptr);

    edit = tree.EditLabel(b);
    edit->SetWindowText("dropped");
    // TRUE cancels: the parent is told without a text, and the label keeps the "BB" accepted
    // earlier.
    EXPECT_TRUE(tree.EndEditLabelNow(TRUE));
    EXPECT_FALSE(host.Last(TVN_ENDLABELEDIT)->hasText);
    EXPECT_EQ(tree.GetItemText(b), CString("BB"));

    // A refused begin opens no edit and sends no end.
    host.answers[TVN_BEGINLABELEDIT] = 1;
    host.notes.clear();
    EXPECT_EQ(tree.EditLabel(c), nullptr);
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    EXPECT_EQ(host.Codes(), (std::vector<int>{TVN_BEGINLABELEDIT}));

    // Deleting the edited item ends its edit as cancelled.
    host.answers.erase(TVN_BEGINLABELEDIT);
    ASSERT_NE(tree.EditLabel(a1), nullptr);
    host.notes.clear();
    // Deleting A takes its children along, so the edit on A1 ends although A1 was not named in the
    // call.
    EXPECT_TRUE(tree.DeleteItem(a));
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    ASSERT_NE(host.Last(TVN_ENDLABELEDIT), nullptr);
    EXPECT_FALSE(host.Last(TVN_ENDLABELEDIT)->hasText);
}

TEST_F(TreeCtrlTest, SlowSecondClickOnTheCaretEditsWithTheStyle)
{
    for (DWORD style : {TVS_EDITLABELS, DWORD(0)}) {
        SCOPED_TRACE(style);
        CTreeCtrl t2;
        ASSERT_TRUE(t2.Create(WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 200, 200), &host, 3));
        HTREEITEM x = t2.InsertItem("x");
        HTREEITEM y = t2.InsertItem("y");
        Click(t2, LabelCentre(t2, x));
        EXPECT_EQ(t2.GetSelectedItem(), x);
        // Waits past the double-click interval, so an edit wrongly scheduled by the first click
        // would have opened by now, and the next click counts as a slow one.
        RunFor(QApplication::doubleClickInterval() + 50);
        EXPECT_EQ(t2.GetEditControl(), nullptr);  // the first click only selects
        Click(t2, LabelCentre(t2, x));
        // The edit opens after a delay, so the test polls for up to 500 ms beyond the interval.
        // Without the style the wait runs out and gives false.
        const bool opened = RunUntil([&] { return t2.GetEditControl() != nullptr; },
                                     QApplication::doubleClickInterval() + 500);
        EXPECT_EQ(opened, style != 0);
        // Closes the editor for the pass that opened one; with nothing open it just returns FALSE.
        t2.EndEditLabelNow(TRUE);
        // A click on another item selects it and opens nothing.
        Click(t2, LabelCentre(t2, y));
        RunFor(QApplication::doubleClickInterval() + 50);
        EXPECT_EQ(t2.GetSelectedItem(), y);
        EXPECT_EQ(t2.GetEditControl(), nullptr);
    }
}

// A tree that handles its own selection changes; the parent sees them
// only when it lets them pass.
class CSelfTree : public CTreeCtrl
{
public:
    // The answer given for TVN_SELCHANGED: TRUE keeps the notification from the parent, FALSE lets
    // it go on.
    BOOL keep = TRUE;
    int seen = 0;

protected:
    BOOL ReflectNotify(NMHDR* hdr, LRESULT* result) override
    {
        // Other codes take the base class's path, which is how TVN_SELCHANGING still reaches the
        // parent in the test below.
        if (hdr->code != TVN_SELCHANGED) return CTreeCtrl::ReflectNotify(hdr, result);
        ++seen;
        return keep;
    }
};

TEST_F(TreeCtrlTest, NotificationsAreOfferedToTheControlFirst)
{
    CSelfTree self;
    ASSERT_TRUE(self.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &host, 4));
    HTREEITEM x = self.InsertItem("x");
    HTREEITEM y = self.InsertItem("y");
    host.notes.clear();
    self.SelectItem(x);
    EXPECT_EQ(self.seen, 1);
    EXPECT_EQ(host.Codes(), (std::vector<int>{TVN_SELCHANGING}));
    self.keep = FALSE;
    self.SelectItem(y);
    EXPECT_EQ(self.seen, 2);
    // The notes are not cleared between the two selections: the first code comes from selecting x,
    // the other two from y, where the control let TVN_SELCHANGED pass.
    EXPECT_EQ(host.Codes(), (std::vector<int>{TVN_SELCHANGING, TVN_SELCHANGING, TVN_SELCHANGED}));
    // Also for a WM_NOTIFY sent to the parent directly.
    NMHDR hdr{&self, 4, TVN_SELCHANGED};
    self.keep = TRUE;
    // The header names self as the sender, so the parent offers the message back to it first. With
    // keep set again, seen rises to 3 and the parent's list stays at three codes.
    host.SendMessage(WM_NOTIFY, 4, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(self.seen, 3);
    EXPECT_EQ(host.Codes().size(), 3u);
}

TEST_F(TreeCtrlTest, DeletingTheCaretMovesItToANeighbour)
{
    Build();
    // The deletions run through the order of choice: from A2 to the next sibling A3, from A3, now
    // the last, to the previous sibling A1, and from A1, then the only child, to the parent A.
    tree.SelectItem(a2);
    ASSERT_TRUE(tree.DeleteItem(a2));
    EXPECT_EQ(tree.GetSelectedItem(), a3);
    ASSERT_TRUE(tree.DeleteItem(a3));
    EXPECT_EQ(tree.GetSelectedItem(), a1);
    ASSERT_TRUE(tree.DeleteItem(a1));
    EXPECT_EQ(tree.GetSelectedItem(), a);
    host.notes.clear();
    ASSERT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    // Clearing the whole tree reports the loss of the caret once, not once for each item removed.
    EXPECT_EQ(host.Codes(), (std::vector<int>{TVN_SELCHANGING, TVN_SELCHANGED}));
    EXPECT_EQ(tree.GetCount(), 0u);
}

}  // namespace

namespace {

// A dialog hands the widget its template made to the member that stands
// for it: the control's state and behaviour go along.
TEST_F(TreeCtrlTest, AWidgetHandedToAnotherObjectKeepsItsBehaviour)
{
    auto made = std::make_unique<CTreeCtrl>();
    ASSERT_TRUE(made->Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(0, 0, 200, 200), &host, 1011));
    HTREEITEM x = made->InsertItem("x");
    CSelfTree member;
    // Lets TVN_SELCHANGED go on to the parent while the control still counts it.
    member.keep = FALSE;
    CDataExchange dx(&host, FALSE);
    // Finds the control by its id 1011 in the host and moves its widget from made to member. The
    // item handle x stays usable because the items belong to the widget.
    DDX_Control(&dx, 1011, member);
    ASSERT_EQ(made->m_hWnd, nullptr);
    // made no longer holds a widget, so destroying it removes just the old C++ object. The clicks
    // that follow show that nothing still refers to it.
    made.reset();
    host.tree = &member;
    host.notes.clear();
    Click(member, LabelCentre(member, x));
    EXPECT_EQ(member.GetSelectedItem(), x);
    EXPECT_EQ(member.seen, 1);
    // The second click on the caret opens an edit after the delay, so the label-editing style came
    // along with the widget.
    Click(member, LabelCentre(member, x));
    ASSERT_TRUE(RunUntil([&] { return member.GetEditControl() != nullptr; }, QApplication::doubleClickInterval() + 500));
    host.answers[TVN_ENDLABELEDIT] = 1;
    auto* box = qobject_cast<QLineEdit*>(member.GetEditControl()->m_hWnd);
    box->setText(QStringLiteral("y"));
    Key(box, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(member.GetItemText(x), CString("y"));
    EXPECT_EQ(host.Last(TVN_ENDLABELEDIT)->from, &member);
}

}  // namespace

namespace {

// The colour behind a selected item's row, right of its label.
QRgb RowColour(CTreeCtrl& tree, HTREEITEM h)
{
    // Renders the viewport to an image and reads one pixel, 10 to the right of the label at
    // mid-height: there the row's background shows, not the text. The point must lie inside the
    // view.
    CRect rc;
    EXPECT_TRUE(tree.GetItemRect(h, &rc, TRUE));
    const QImage image = Viewport(tree)->grab().toImage();
    return image.pixel(rc.right + 10, (rc.top + rc.bottom) / 2);
}

TEST_F(TreeCtrlTest, SelectionColourFollowsTheFocus)
{
    CButton other;
    ASSERT_TRUE(other.Create("other", WS_CHILD | WS_VISIBLE, CRect(310, 0, 390, 30), &host, 9));
    for (DWORD style : {TVS_SHOWSELALWAYS, DWORD(0)}) {
        SCOPED_TRACE(style);
        CTreeCtrl t2;
        ASSERT_TRUE(t2.Create(WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 300, 200), &host, 5));
        HTREEITEM x = t2.InsertItem("x");
        HTREEITEM y = t2.InsertItem("y");
        // Sets the selection bit alone and does not make x the caret, so the colour is shown to
        // follow the bit.
        t2.SetItemState(x, TVIS_SELECTED, TVIS_SELECTED);
        t2.SetFocus();
        RunFor(20);
        const QPalette pal = QApplication::palette(t2.m_hWnd);
        // The palette's Base colour is the background of an unselected row; y, which is not
        // selected, confirms that before the other comparisons rely on it.
        const QRgb base = pal.color(QPalette::Active, QPalette::Base).rgb();
        const QRgb focused = RowColour(t2, x);
        EXPECT_NE(focused, base);
        EXPECT_EQ(RowColour(t2, y), base);
        other.SetFocus();
        RunFor(20);
        const QRgb unfocused = RowColour(t2, x);
        // With TVS_SHOWSELALWAYS the selection stays visible without the focus, in a colour
        // different from the focused one; without the style the row looks unselected.
        if (style) {
            EXPECT_NE(unfocused, base);
            EXPECT_NE(unfocused, focused);
        } else {
            EXPECT_EQ(unfocused, base);
        }
        // Taking the focus back must restore the first colour exactly, which shows that losing it
        // changed the drawing and not the selection.
        t2.SetFocus();
        RunFor(20);
        EXPECT_EQ(RowColour(t2, x), focused);
    }
}

}  // namespace
