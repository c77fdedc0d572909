// The multi-selection tree driven by real mouse and key events: clicks with
// and without Ctrl and Shift, drags, the rubber band with its memory of the
// earlier selection, Escape, scrolling while the pointer is outside, the
// arrow keys, collapsing, and the notifications the parent receives.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TreeTestSupport.h"
#include "controls/MultiTree.h"

namespace {

using treetest::CTreeHost;
using treetest::Note;

void RunFor(int ms)
{
    QElapsedTimer t;
    t.start();
    do QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (t.elapsed() < ms);
}

class MultiTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.Create("parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 400), nullptr));
    }
    // P (expanded: P1..P4), then R0..R19, in a view of about twelve rows.
    void Build(DWORD extraStyle = 0)
    {
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | extraStyle,
                                CRect(0, 0, 300, 215), &parent, 1010));
        p = tree.InsertItem("P");
        for (int i = 1; i <= 4; ++i) pk[i] = tree.InsertItem(Name("P", i), p);
        for (int i = 0; i < 20; ++i) r[i] = tree.InsertItem(Name("R", i));
        tree.SetItemData(pk[2], 502);
        tree.Expand(p, TVE_EXPAND);
        RunFor(10);
        parent.notes.clear();
    }
    static CString Name(const char* stem, int i)
    {
        CString s;
        s.Format("%s%d", stem, i);
        return s;
    }
    QWidget* View() { return static_cast<QAbstractScrollArea*>(tree.m_hWnd)->viewport(); }
    QPoint Label(HTREEITEM h)
    {
        CRect rc;
        EXPECT_TRUE(tree.GetItemRect(h, &rc, TRUE));
        return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
    // Empty space on the item's row, right of its label.
    QPoint RightOf(HTREEITEM h)
    {
        CRect rc;
        EXPECT_TRUE(tree.GetItemRect(h, &rc, TRUE));
        return QPoint(250, (rc.top + rc.bottom) / 2);
    }
    void Send(QEvent::Type type, QPoint pos, Qt::MouseButton b, Qt::MouseButtons held, Qt::KeyboardModifiers m)
    {
        QMouseEvent e(type, QPointF(pos), QPointF(View()->mapToGlobal(pos)), b, held, m);
        QApplication::sendEvent(View(), &e);
    }
    void Press(QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        Send(QEvent::MouseButtonPress, at, b, b, m);
    }
    void Move(QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        Send(QEvent::MouseMove, at, Qt::NoButton, b, m);
    }
    void Release(QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        Send(QEvent::MouseButtonRelease, at, b, Qt::NoButton, m);
    }
    void Click(QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        Press(at, m, b);
        Release(at, m, b);
    }
    void KeyDown(int key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent down(QEvent::KeyPress, key, m);
        QApplication::sendEvent(tree.m_hWnd, &down);
        QKeyEvent up(QEvent::KeyRelease, key, m);
        QApplication::sendEvent(tree.m_hWnd, &up);
    }
    std::vector<HTREEITEM> Selected()
    {
        std::vector<HTREEITEM> out;
        tree.CollectSelected(out);
        return out;
    }
    QRubberBand* Outline() { return View()->findChild<QRubberBand*>(); }

    CTreeHost parent;
    CMultiTree tree;
    HTREEITEM p{};
    HTREEITEM pk[5]{};
    HTREEITEM r[20]{};
};

TEST_F(MultiTreeTest, PlainClickInsideASelectionKeepsItUntilRelease)
{
    Build();
    Click(Label(pk[1]));
    Click(Label(pk[3]), Qt::ControlModifier);
    ASSERT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[3]}));

    Press(Label(pk[3]));
    // Held: still both, so that both could be dragged.
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[3]}));
    EXPECT_EQ(tree.GetSelectedItem(), pk[3]);
    parent.notes.clear();
    Release(Label(pk[3]));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[3]}));
    EXPECT_EQ(tree.GetSelectedItem(), pk[3]);
    EXPECT_EQ(parent.Codes().back(), NM_CLICK);
    EXPECT_EQ(CWnd::GetFocus(), &tree);

    // A plain click on an unselected item drops the others at once.
    Click(Label(pk[1]), Qt::ControlModifier);
    Press(Label(r[0]));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{r[0]}));
    Release(Label(r[0]));
}

TEST_F(MultiTreeTest, CtrlClickTogglesAndFocuses)
{
    Build();
    Click(Label(pk[1]));
    Click(Label(pk[2]), Qt::ControlModifier);
    Click(Label(pk[4]), Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2], pk[4]}));
    EXPECT_EQ(tree.GetSelectedItem(), pk[4]);

    // Ctrl on a selected item: deselected, but it has the focus now.
    parent.notes.clear();
    Click(Label(pk[2]), Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[4]}));
    EXPECT_EQ(tree.GetSelectedItem(), pk[2]);
    EXPECT_EQ(tree.GetItemState(pk[2], TVIS_FOCUSED | TVIS_SELECTED), TVIS_FOCUSED);
    // The deselection was announced with the item in the old-item part.
    bool announced = false;
    for (const Note& n : parent.notes)
        if (n.code == TVN_SELCHANGED && n.hOld == pk[2] && n.lOld == 502 && n.hNew == nullptr) announced = true;
    EXPECT_TRUE(announced);
    EXPECT_EQ(tree.GetSelCount(), 2u);
}

TEST_F(MultiTreeTest, ShiftClickSelectsSpans)
{
    Build();
    Click(Label(pk[1]));
    Click(Label(pk[4]), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2], pk[3], pk[4]}));
    EXPECT_EQ(tree.GetSelectedItem(), pk[4]);
    // The anchor stays: a second Shift-click spans from it again.
    Click(Label(pk[2]), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2]}));

    // Ctrl+Shift adds the span to what is selected.
    Click(Label(r[0]));
    Click(Label(r[5]), Qt::ControlModifier);
    Click(Label(r[2]), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{r[0], r[2], r[3], r[4], r[5]}));
    EXPECT_EQ(tree.GetSelectedItem(), r[2]);

    // A right Ctrl-press sets the anchor for the next Shift-click.
    Click(Label(pk[1]));
    Click(Label(pk[3]), Qt::ControlModifier, Qt::RightButton);
    Click(Label(r[0]), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[3], pk[4], r[0]}));
}

TEST_F(MultiTreeTest, RightClickSelectsLikeAPlainLeftPress)
{
    Build();
    Click(Label(pk[1]));
    Click(Label(pk[2]), Qt::ControlModifier);
    parent.notes.clear();
    Click(Label(pk[2]), Qt::NoModifier, Qt::RightButton);  // part of the selection: kept
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2]}));
    EXPECT_EQ(parent.Codes().back(), NM_RCLICK);
    Click(Label(r[1]), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{r[1]}));
    EXPECT_EQ(tree.GetSelectedItem(), r[1]);
}

TEST_F(MultiTreeTest, ClickOnEmptySpaceClearsUnlessShiftOrCtrl)
{
    Build();
    struct Case { Qt::KeyboardModifiers mods; bool cleared; };
    for (const Case& k : {Case{Qt::ShiftModifier, false}, Case{Qt::ControlModifier, false},
                          Case{Qt::NoModifier, true}}) {
        SCOPED_TRACE(int(k.mods));
        Click(Label(pk[1]));
        Click(Label(pk[3]), Qt::ControlModifier);
        parent.notes.clear();
        Click(RightOf(pk[2]), k.mods);
        EXPECT_EQ(Selected().empty(), k.cleared);
        EXPECT_EQ(parent.Codes().back(), NM_CLICK);
        EXPECT_EQ(Outline() && Outline()->isVisible(), false);
    }
    EXPECT_EQ(tree.GetSelectedItem(), pk[3]);  // the caret stays where it was
}

TEST_F(MultiTreeTest, BandSelectsTheRowsItCrosses)
{
    Build();
    Click(Label(r[0]));
    const QPoint from = RightOf(pk[1]);
    Press(from);
    Move(from + QPoint(1, 1));  // within the drag distance: nothing yet
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{r[0]}));
    Move(RightOf(pk[3]) + QPoint(-100, 0));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2], pk[3]}));
    ASSERT_NE(Outline(), nullptr);
    EXPECT_TRUE(Outline()->isVisible());
    // Shrinking the band gives rows back.
    Move(RightOf(pk[2]) + QPoint(-100, 0));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2]}));
    parent.notes.clear();
    Release(RightOf(pk[2]));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2]}));
    EXPECT_FALSE(Outline()->isVisible());
    EXPECT_EQ(parent.Codes(), (std::vector<int>{NM_CLICK}));
    // After the band, moves do nothing.
    Move(RightOf(pk[4]) + QPoint(-100, 0));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2]}));
}

TEST_F(MultiTreeTest, CtrlBandInvertsAndRestores)
{
    Build();
    Click(Label(pk[2]));
    Click(Label(r[0]), Qt::ControlModifier);
    const QPoint from = RightOf(pk[1]);
    Press(from, Qt::ControlModifier);
    Move(RightOf(pk[3]) + QPoint(-100, 0), Qt::ControlModifier);
    // P2 was selected: inverted; P1 and P3 join; R0 is untouched.
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[3], r[0]}));
    // Leaving P2 and P3 again restores them.
    Move(from + QPoint(-100, 3), Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2], r[0]}));
    Release(from, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2], r[0]}));
}

TEST_F(MultiTreeTest, ShiftBandKeepsWhatItCrossed)
{
    Build();
    Click(Label(pk[2]));
    const QPoint from = RightOf(pk[1]);
    Press(from, Qt::ShiftModifier);
    Move(RightOf(pk[3]) + QPoint(-100, 0), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2], pk[3]}));
    // Crossed once, P2 now belongs to the band: leaving deselects it.
    Move(from + QPoint(-100, 3), Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1]}));
    Release(from, Qt::ShiftModifier);
}

TEST_F(MultiTreeTest, EscapeDuringABandDeselectsEverything)
{
    Build();
    Click(Label(r[0]));
    Press(RightOf(pk[1]), Qt::ControlModifier);
    Move(RightOf(pk[3]) + QPoint(-100, 0), Qt::ControlModifier);
    ASSERT_FALSE(Selected().empty());
    parent.notes.clear();
    KeyDown(Qt::Key_Escape);
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(Outline()->isVisible());
    EXPECT_EQ(parent.Count(NM_CLICK), 1);
    // The band is over: further moves and the release change nothing.
    Move(RightOf(pk[4]) + QPoint(-100, 0), Qt::ControlModifier);
    Release(RightOf(pk[4]), Qt::ControlModifier);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(MultiTreeTest, BandBelowTheTreeScrollsPerMoveAndByTimer)
{
    Build();
    ASSERT_EQ(tree.GetScrollPos(SB_VERT), 0);
    const QPoint from = RightOf(pk[2]);
    Press(from);
    const QPoint below(200, View()->height() + 20);
    Move(below);
    EXPECT_EQ(tree.GetScrollPos(SB_VERT), 1);
    Move(below + QPoint(0, 1));
    EXPECT_EQ(tree.GetScrollPos(SB_VERT), 2);
    // Rows scrolled in are taken; the press row, now above, still counts.
    std::vector<HTREEITEM> sel = Selected();
    ASSERT_FALSE(sel.empty());
    EXPECT_EQ(sel.front(), pk[2]);
    EXPECT_EQ(tree.GetFirstVisibleItem(), pk[2]);
    // Held still outside: the band's timer goes on scrolling.
    testsupport::ScaledLimit limit(5000);
    while (tree.GetScrollPos(SB_VERT) < 5 && !limit.Passed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(tree.GetScrollPos(SB_VERT), 5);
    EXPECT_EQ(Selected().front(), pk[2]);
    EXPECT_GT(Selected().size(), sel.size());
    Release(below);
    const int atRelease = tree.GetScrollPos(SB_VERT);
    RunFor(200);
    EXPECT_EQ(tree.GetScrollPos(SB_VERT), atRelease);
    // Inside the tree the timer scrolls nothing.
    tree.SelectSetFirstVisible(p);
    Press(RightOf(pk[1]));
    Move(RightOf(pk[3]) + QPoint(-100, 0));
    RunFor(200);
    EXPECT_EQ(tree.GetScrollPos(SB_VERT), 0);
    Release(RightOf(pk[3]));
}

TEST_F(MultiTreeTest, DraggingAnItemSelectsItAndTellsTheParent)
{
    Build();
    Click(Label(pk[1]));
    parent.notes.clear();
    const QPoint at = Label(pk[2]);
    Press(at, Qt::ControlModifier);
    Move(at + QPoint(30, 30), Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2]}));
    EXPECT_EQ(tree.GetSelectedItem(), pk[2]);
    const Note* drag = parent.Last(TVN_BEGINDRAG);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->hNew, pk[2]);
    EXPECT_EQ(drag->lNew, 502);
    EXPECT_EQ(drag->pt.x, at.x());
    EXPECT_EQ(drag->pt.y, at.y());
    Release(at + QPoint(30, 30), Qt::ControlModifier);
    EXPECT_EQ(parent.Count(NM_CLICK), 0);  // a drag is no click

    Press(Label(r[0]), Qt::NoModifier, Qt::RightButton);
    Move(Label(r[0]) + QPoint(30, 30), Qt::NoModifier, Qt::RightButton);
    EXPECT_NE(parent.Last(TVN_BEGINRDRAG), nullptr);
    Release(Label(r[0]) + QPoint(30, 30), Qt::NoModifier, Qt::RightButton);
}

TEST_F(MultiTreeTest, NoDragNotificationWhenTheStyleDisablesIt)
{
    Build(TVS_DISABLEDRAGDROP);
    const QPoint at = Label(pk[2]);
    Press(at);
    Move(at + QPoint(30, 30));
    Release(at + QPoint(30, 30));
    EXPECT_EQ(parent.Last(TVN_BEGINDRAG), nullptr);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[2]}));
}

TEST_F(MultiTreeTest, ArrowKeys)
{
    Build();
    Click(Label(pk[1]));
    Click(Label(r[1]), Qt::ControlModifier);
    Click(Label(pk[2]), Qt::ControlModifier);
    // Plain Down: the selection moves with the caret.
    KeyDown(Qt::Key_Down);
    EXPECT_EQ(tree.GetSelectedItem(), pk[3]);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[3]}));
    // Shift+Down twice spans from where it started.
    KeyDown(Qt::Key_Down, Qt::ShiftModifier);
    KeyDown(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(tree.GetSelectedItem(), r[0]);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[3], pk[4], r[0]}));
    KeyDown(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[3], pk[4]}));
    // Ctrl+Up moves the focus alone.
    KeyDown(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(tree.GetSelectedItem(), pk[3]);
    KeyDown(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(tree.GetSelectedItem(), pk[2]);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[3], pk[4]}));
    // At the top the span ends at the old item itself.
    tree.SelectOnly(p);
    KeyDown(Qt::Key_Up);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{p}));
    KeyDown(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(tree.GetSelectedItem(), p);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{p}));
}

// A plain key that cannot move the caret past the first or last item leaves
// that item the caret and the one item selected, as a tree control does.
TEST_F(MultiTreeTest, KeysAtEitherEndKeepTheEndItemSelected)
{
    Build();
    struct Case { const char* what; HTREEITEM start; int key; bool alsoOthers; HTREEITEM at; };
    const Case cases[] = {
        {"Down on the last", r[19], Qt::Key_Down, false, r[19]},
        {"Up on the first", p, Qt::Key_Up, false, p},
        {"End on the last", r[19], Qt::Key_End, false, r[19]},
        {"Home on the first", p, Qt::Key_Home, false, p},
        {"Down on the last of several", r[19], Qt::Key_Down, true, r[19]},
        {"Up on the first of several", p, Qt::Key_Up, true, p},
        {"End on the last of several", r[19], Qt::Key_End, true, r[19]},
        {"Home on the first of several", p, Qt::Key_Home, true, p},
        {"Home from below with several", r[19], Qt::Key_Home, true, p},
        {"End from above with several", p, Qt::Key_End, true, r[19]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.SelectOnly(c.start);
        if (c.alsoOthers) tree.SetItemState(r[5], TVIS_SELECTED, TVIS_SELECTED);
        KeyDown(c.key);
        EXPECT_EQ(tree.GetSelectedItem(), c.at);
        EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{c.at}));
        // A second press changes nothing either.
        KeyDown(c.key);
        EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{c.at}));
    }
    // A page down takes the selection with the caret too.
    tree.SelectOnly(p);
    tree.SetItemState(r[19], TVIS_SELECTED, TVIS_SELECTED);
    KeyDown(Qt::Key_PageDown);
    EXPECT_NE(tree.GetSelectedItem(), p);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{tree.GetSelectedItem()}));
}

TEST_F(MultiTreeTest, CollapsingDeselectsTheHiddenAndDropsTheCaret)
{
    Build();
    Click(Label(pk[2]));
    Click(Label(r[0]), Qt::ControlModifier);
    Click(Label(pk[3]), Qt::ControlModifier);
    parent.notes.clear();
    ASSERT_TRUE(tree.Expand(p, TVE_COLLAPSE));
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{r[0]}));
    EXPECT_FALSE(tree.GetItemState(pk[2], TVIS_SELECTED));  // also when hidden
    EXPECT_EQ(parent.Count(TVN_ITEMEXPANDING), 1);  // the parent has it too
    EXPECT_EQ(parent.Count(TVN_ITEMEXPANDED), 1);

    // With the collapsed item selected the caret moves onto it.
    tree.Expand(p, TVE_EXPAND);
    Click(Label(p));
    Click(Label(pk[1]), Qt::ControlModifier);
    tree.Expand(p, TVE_COLLAPSE);
    EXPECT_EQ(tree.GetSelectedItem(), p);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{p}));
}

TEST_F(MultiTreeTest, VetoedSelChangingLeavesTheSelection)
{
    Build();
    Click(Label(pk[1]));
    parent.answers[TVN_SELCHANGING] = 1;
    parent.notes.clear();
    EXPECT_FALSE(tree.SetItemState(pk[3], TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_FALSE(tree.IsItemSelected(pk[3]));
    EXPECT_EQ(parent.Codes(), (std::vector<int>{TVN_SELCHANGING}));
    tree.SetAllSelected(FALSE);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1]}));
    Click(Label(r[2]), Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1]}));
    EXPECT_EQ(tree.GetSelectedItem(), pk[1]);
    EXPECT_EQ(parent.Count(TVN_SELCHANGED), 0);
}

TEST_F(MultiTreeTest, SelectionStateOperations)
{
    Build();
    // Selecting announces the new item with its data, mask handle+data.
    EXPECT_TRUE(tree.SetItemState(pk[2], TVIS_SELECTED, TVIS_SELECTED));
    ASSERT_EQ(parent.Codes(), (std::vector<int>{TVN_SELCHANGING, TVN_SELCHANGED}));
    EXPECT_EQ(parent.notes[1].hNew, pk[2]);
    EXPECT_EQ(parent.notes[1].lNew, 502);
    EXPECT_EQ(parent.notes[1].hOld, nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);  // selecting does not focus

    // Focus only: caret without selection; the old caret keeps its bit.
    tree.SetItemState(pk[1], TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED);
    tree.SetItemState(r[0], TVIS_FOCUSED, TVIS_FOCUSED);
    EXPECT_EQ(tree.GetSelectedItem(), r[0]);
    EXPECT_EQ(tree.GetItemState(r[0], TVIS_FOCUSED | TVIS_SELECTED), TVIS_FOCUSED);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2]}));
    // Clearing the focus keeps the selection bit.
    tree.SetItemState(pk[1], TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED);
    tree.SetItemState(pk[1], 0, TVIS_FOCUSED);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_TRUE(tree.IsItemSelected(pk[1]));

    // Walking and counting go in visible order and skip hidden items.
    tree.SetItemState(r[3], TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_EQ(tree.GetSelCount(), 3u);
    EXPECT_EQ(tree.GetFirstSelected(), pk[1]);
    EXPECT_EQ(tree.GetNextSelected(pk[1]), pk[2]);
    EXPECT_EQ(tree.GetNextSelected(pk[2]), r[3]);
    EXPECT_EQ(tree.GetNextSelected(r[3]), nullptr);

    // Spans, with and without "only".
    tree.SelectSpan(r[6], r[5], FALSE);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2], r[3], r[5], r[6]}));
    tree.SelectSpan(r[8], r[8], TRUE);
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{r[8]}));

    // Children, answering whether the caret was one of them.
    tree.SelectItem(pk[4]);
    EXPECT_TRUE(tree.SetChildrenSelected(p, TRUE, TRUE));
    EXPECT_EQ(tree.GetSelCount(), 5u);
    EXPECT_TRUE(tree.SetChildrenSelected(p, FALSE, TRUE));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{r[8]}));
    tree.SelectItem(r[9]);
    EXPECT_FALSE(tree.SetChildrenSelected(p, TRUE, FALSE));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[1], pk[2], pk[3], pk[4], r[8], r[9]}));
    tree.SetAllSelectedExcept(TRUE, r[0]);
    EXPECT_EQ(tree.GetSelCount(), 24u);
    EXPECT_FALSE(tree.IsItemSelected(r[0]));
}

TEST_F(MultiTreeTest, ModeSwitchAndShowingOneItem)
{
    Build();
    Click(Label(pk[1]));
    Click(Label(pk[3]), Qt::ControlModifier);
    EXPECT_TRUE(tree.SetMultiSelectMode(FALSE));
    EXPECT_FALSE(tree.IsMultiSelectMode());
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{pk[3]}));
    EXPECT_EQ(tree.GetSelectedItem(), pk[3]);
    // Off: clicks are the control's own single selection.
    Click(Label(r[0]));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{r[0]}));
    EXPECT_FALSE(tree.SetMultiSelectMode(TRUE));

    // A focused but unselected caret is not kept by switching off.
    Click(Label(pk[2]), Qt::ControlModifier);
    Click(Label(pk[2]), Qt::ControlModifier);
    ASSERT_EQ(tree.GetSelectedItem(), pk[2]);
    tree.SetMultiSelectMode(FALSE);
    EXPECT_TRUE(Selected().empty());
    tree.SetMultiSelectMode(TRUE);

    Click(Label(pk[1]));
    Click(Label(pk[4]), Qt::ShiftModifier);
    EXPECT_TRUE(tree.SelectAndShowItem(r[5]));
    EXPECT_TRUE(tree.IsMultiSelectMode());
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{r[5]}));
    EXPECT_EQ(tree.GetSelectedItem(), r[5]);
    EXPECT_EQ(tree.GetFirstVisibleItem(), r[5]);

    const int top = tree.GetScrollPos(SB_VERT);
    Click(Label(r[6]), Qt::ControlModifier);
    EXPECT_TRUE(tree.SelectOnly(r[7]));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{r[7]}));
    EXPECT_EQ(tree.GetSelectedItem(), r[7]);
    EXPECT_EQ(tree.GetScrollPos(SB_VERT), top);
    // Also when the item already is the caret, unselected.
    Click(Label(r[7]), Qt::ControlModifier);
    ASSERT_FALSE(tree.IsItemSelected(r[7]));
    EXPECT_TRUE(tree.SelectOnly(r[7]));
    EXPECT_EQ(Selected(), (std::vector<HTREEITEM>{r[7]}));
}

}  // namespace
