// The dialog controls on their own: lists, combo boxes, the report list,
// edits, progress bars and the tree, with the system's return values.
#include <algorithm>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "WndTestSupport.h"
#include "platform/Controls.h"

using namespace wndtest;
using testsupport::U8;

namespace {

// The parent of the controls: records what they tell it.
class CHost : public CWnd
{
public:
    // Control id and notification code of each command, in the order they came.
    std::vector<std::pair<UINT, UINT>> commands;
    // Copies of the list's notifications, so that row, column and state can be read after the
    // handler has returned.
    std::vector<NMLISTVIEW> listNotes;
    std::vector<int> codes;

protected:
    BOOL OnCommand(UINT id, UINT code) override
    {
        commands.emplace_back(id, code);
        return TRUE;
    }
    BOOL OnNotify(UINT, NMHDR* hdr, LRESULT*) override
    {
        codes.push_back(hdr->code);
        // Only for these codes is the header taken as the start of an NMLISTVIEW; the code has to
        // be checked before the cast.
        if (hdr->code == LVN_ITEMCHANGED || hdr->code == NM_CLICK || hdr->code == NM_DBLCLK)
            listNotes.push_back(*reinterpret_cast<NMLISTVIEW*>(hdr));
        return TRUE;
    }
};

// Gives each test a visible parent of its own, so nothing recorded comes from an earlier test. The
// controls are locals of the test body and go before the host does.
class DialogControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget, so this comes before the host
        // is created.
        EnsureApp();
        ASSERT_TRUE(host.Create("host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr));
    }
    CHost host;
};

// Works two boxes side by side: a sorted drop-down list without an edit field, and an unsorted one
// with an edit field. Indexes, counts and error values are checked after each change, since later
// steps build on the order left by earlier ones.
TEST_F(DialogControlsTest, ComboBoxKeepsTheSystemsIndexes)
{
    CComboBox sorted, plain;
    ASSERT_TRUE(sorted.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(0, 0, 100, 200), &host, 1));
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 30, 100, 200), &host, 2));

    EXPECT_EQ(sorted.GetCurSel(), CB_ERR);
    // AddString returns the place the text landed in. Case is ignored, so the order ends as Alpha,
    // beta, BETA, gamma; by byte values BETA would stand before beta.
    EXPECT_EQ(sorted.AddString("beta"), 0);
    EXPECT_EQ(sorted.AddString("Alpha"), 0);
    EXPECT_EQ(sorted.AddString("gamma"), 2);
    EXPECT_EQ(sorted.AddString("BETA"), 2);  // equal ones go after
    CString s;
    sorted.GetLBText(1, s);
    EXPECT_EQ(s, CString("beta"));
    // An index past the end empties the string; it must not keep the "beta" read just before.
    sorted.GetLBText(9, s);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(sorted.GetLBTextLen(9), CB_ERR);
    // Adding never selects.
    EXPECT_EQ(sorted.GetCurSel(), CB_ERR);

    EXPECT_EQ(plain.InsertString(0, "上海"), 0);
    // -1 appends. With the next insertion at 0 the order is 北京, 上海, 深圳; unlike -1, an index past
    // the end such as 5 is refused.
    EXPECT_EQ(plain.InsertString(-1, "深圳"), 1);
    EXPECT_EQ(plain.InsertString(0, "北京"), 0);
    EXPECT_EQ(plain.InsertString(5, "x"), CB_ERR);
    EXPECT_EQ(plain.GetCount(), 3);
    // Length is in GBK bytes: two characters of two bytes each.
    EXPECT_EQ(plain.GetLBTextLen(1), 4);

    // The search begins behind the index after, with -1 for the top; exact asks for the whole text
    // instead of its beginning.
    struct Find
    {
        int after;
        const char* text;
        bool exact;
        int want;
    };
    // With Alpha, beta, BETA, gamma at 0 to 3, a search for "b" after 2 passes gamma and Alpha and
    // comes round to 1. Case never matters, a mere beginning such as "bet" is no exact match, and
    // a start past the end (7) still finds Alpha at 0.
    const Find finds[] = {
        {-1, "b", false, 1},   {1, "b", false, 2},     {2, "b", false, 1},  // wraps round
        {-1, "BE", false, 1},  {-1, "beta", true, 1},  {1, "BETA", true, 2}, {-1, "bet", true, CB_ERR},
        {-1, "z", false, CB_ERR}, {7, "alpha", true, 0},
    };
    for (const Find& f : finds) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(f.exact ? sorted.FindStringExact(f.after, f.text) : sorted.FindString(f.after, f.text), f.want);
    }

    EXPECT_EQ(sorted.SetCurSel(2), 2);
    EXPECT_EQ(sorted.GetCurSel(), 2);
    EXPECT_EQ(sorted.GetWindowText(), CString("BETA"));
    // An index past the end is an error and also takes away the selection made above.
    EXPECT_EQ(sorted.SetCurSel(9), CB_ERR);
    EXPECT_EQ(sorted.GetCurSel(), CB_ERR);
    // Finds by the beginning of the text and selects what it finds, here gamma at 3.
    EXPECT_EQ(sorted.SelectString(-1, "g"), 3);

    EXPECT_EQ(sorted.SetItemData(1, 600036), CB_OKAY);
    EXPECT_EQ(sorted.GetItemData(1), DWORD_PTR(600036));
    // An item that was given no data reads as 0, while a bad index gives CB_ERR cast to the data's
    // type.
    EXPECT_EQ(sorted.GetItemData(0), DWORD_PTR(0));
    EXPECT_EQ(sorted.GetItemData(-1), DWORD_PTR(CB_ERR));
    EXPECT_EQ(sorted.SetItemData(9, 1), CB_ERR);

    // Returns how many items are left. The deleted one, gamma, was the selected one, so no
    // selection remains.
    EXPECT_EQ(sorted.DeleteString(3), 3);
    EXPECT_EQ(sorted.GetCurSel(), CB_ERR);
    EXPECT_EQ(sorted.DeleteString(3), CB_ERR);
    sorted.ResetContent();
    EXPECT_EQ(sorted.GetCount(), 0);

    // The edit field of a drop-down combo holds any text.
    plain.SetWindowText("广州");
    EXPECT_EQ(plain.GetWindowText(), CString("广州"));
    EXPECT_TRUE(plain.LimitText(4));
    // There is no typed text to limit in a drop-down list, so the call is refused.
    EXPECT_FALSE(sorted.LimitText(4));

    // Only a choice of the user tells the parent.
    host.commands.clear();
    plain.SetCurSel(1);
    EXPECT_TRUE(host.commands.empty());
    // Qt emits activated only for a choice made by the user, so sending it by hand stands for one;
    // SetCurSel above must stay silent.
    emit static_cast<QComboBox*>(plain.m_hWnd)->activated(2);
    ASSERT_FALSE(host.commands.empty());
    EXPECT_EQ(host.commands[0], std::make_pair(2u, CBN_SELCHANGE));
}

TEST_F(DialogControlsTest, ComboBoxTellsFocusComingAndGoing)
{
    CComboBox box;
    CEdit edit;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 100, 200), &host, 7));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 40, 100, 60), &host, 8));
    // Qt gives the keyboard focus only within the active window, so the host is activated before
    // SetFocus.
    host.m_hWnd->activateWindow();
    box.SetFocus();
    // The focus change may arrive through the event loop, so events are run until the pair turns
    // up. Other commands may be recorded as well, hence the search through all of them.
    ASSERT_TRUE(RunUntil([&] {
        return std::count(host.commands.begin(), host.commands.end(), std::make_pair(7u, CBN_SETFOCUS)) > 0;
    }));
    edit.SetFocus();
    EXPECT_TRUE(RunUntil([&] {
        return std::count(host.commands.begin(), host.commands.end(), std::make_pair(7u, CBN_KILLFOCUS)) > 0;
    }));
}

// A single-selection list uses GetCurSel and SetCurSel, one with LBS_EXTENDEDSEL uses SetSel and
// its companions. The test covers both ways, and the error a single list gives to the calls meant
// for the other kind.
TEST_F(DialogControlsTest, ListBoxSingleAndMultipleSelection)
{
    CListBox single, multi;
    ASSERT_TRUE(single.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT, CRect(0, 0, 100, 100), &host, 1));
    ASSERT_TRUE(multi.Create(WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL, CRect(110, 0, 210, 100), &host, 2));
    // Sorted as text, the codes stand as 000001, 300750, 600000.
    for (const char* s : {"600000", "000001", "300750"}) single.AddString(s);
    CString t;
    single.GetText(0, t);
    EXPECT_EQ(t, CString("000001"));
    EXPECT_EQ(single.GetCurSel(), LB_ERR);
    EXPECT_EQ(single.SetCurSel(2), 2);
    EXPECT_EQ(single.GetCurSel(), 2);
    // -1 clears the selection and counts as success.
    EXPECT_EQ(single.SetCurSel(-1), LB_OKAY);
    EXPECT_EQ(single.GetCurSel(), LB_ERR);
    EXPECT_EQ(single.SetSel(0), LB_ERR);
    EXPECT_EQ(single.GetSelCount(), LB_ERR);
    EXPECT_EQ(single.FindStringExact(-1, "300750"), 1);
    // Returns the number of items left; 300750 moves up to 0 and 600000 to 1.
    EXPECT_EQ(single.DeleteString(0), 2);
    EXPECT_EQ(single.GetTextLen(5), LB_ERR);
    // The program's selection is not a notification; the user's is.
    EXPECT_TRUE(host.commands.empty());
    // Changing the row on the Qt widget itself goes round the wrapper's SetCurSel, and so reaches
    // the parent as a user's choice does.
    static_cast<QListWidget*>(single.m_hWnd)->setCurrentRow(1);
    ASSERT_FALSE(host.commands.empty());
    EXPECT_EQ(host.commands.back(), std::make_pair(1u, LBN_SELCHANGE));

    for (const char* s : {"a", "b", "c", "d"}) multi.AddString(s);
    EXPECT_EQ(multi.SetSel(1), LB_OKAY);
    EXPECT_EQ(multi.SetSel(3), LB_OKAY);
    EXPECT_EQ(multi.GetSelCount(), 2);
    int items[4] = {};
    // The selected indexes are written in ascending order, and the return value says how many were
    // written.
    EXPECT_EQ(multi.GetSelItems(4, items), 2);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 3);
    // Two rows are selected, but the buffer has room for one, so one is written and counted.
    EXPECT_EQ(multi.GetSelItems(1, items), 1);
    EXPECT_EQ(multi.GetSel(3), 1);
    EXPECT_EQ(multi.GetSel(0), 0);
    // Index -1 means every row, here to deselect them all.
    EXPECT_EQ(multi.SetSel(-1, FALSE), LB_OKAY);
    EXPECT_EQ(multi.GetSelCount(), 0);
    EXPECT_EQ(multi.SetItemData(2, 99), LB_OKAY);
    EXPECT_EQ(multi.GetItemData(2), DWORD_PTR(99));
}

// Orders rows by their item data. The third argument is the one handed to SortItems; nonzero turns
// the order round. The values are compared and not subtracted, so large ones cannot overflow the
// int result.
int CompareByData(LPARAM a, LPARAM b, LPARAM descending)
{
    const int r = a < b ? -1 : a > b ? 1 : 0;
    return descending ? -r : r;
}

// Follows three rows through insertion, selection, deletion and sorting. The item data set along
// the way marks each row, so a row can still be told apart once its index has changed.
TEST_F(DialogControlsTest, ReportListRowsColumnsAndStates)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(0, 0, 400, 200), &host, 1192));
    EXPECT_EQ(list.InsertItem(0, "x"), -1);  // no column yet
    EXPECT_EQ(list.InsertColumn(0, "除权日", LVCFMT_LEFT, 100), 0);
    EXPECT_EQ(list.InsertColumn(1, "红利", LVCFMT_RIGHT, 60), 1);
    EXPECT_EQ(list.InsertColumn(9, "配股", LVCFMT_RIGHT, 60), 2);  // past the end appends
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetColumnWidth(1), 60);

    // The second row goes in at 0 and pushes the first down; 99 is past the end and appends. The
    // order is 2023/06/01, 2024/03/05, 2022/07/08.
    EXPECT_EQ(list.InsertItem(0, "2024/03/05"), 0);
    EXPECT_EQ(list.InsertItem(0, "2023/06/01"), 0);
    EXPECT_EQ(list.InsertItem(99, "2022/07/08"), 2);
    EXPECT_TRUE(list.SetItemText(0, 1, "1.5"));
    // With three columns and three rows, index 3 is the first one out of range in both directions.
    EXPECT_FALSE(list.SetItemText(0, 3, "no"));
    EXPECT_FALSE(list.SetItemText(3, 0, "no"));
    EXPECT_EQ(list.GetItemText(0, 0), CString("2023/06/01"));
    EXPECT_EQ(list.GetItemText(0, 1), CString("1.5"));
    EXPECT_EQ(list.GetItemText(0, 2), CString());
    EXPECT_EQ(list.GetItemText(7, 0), CString());
    EXPECT_EQ(list.GetItemCount(), 3);
    // Rows 0, 1 and 2 get 30, 20 and 10: descending, so that the ascending sort below has
    // something to move.
    for (int i = 0; i < 3; ++i) list.SetItemData(i, 30 - i * 10);

    // Nothing selected yet.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_ALL), 0);
    EXPECT_EQ(list.GetSelectionMark(), -1);
    host.listNotes.clear();
    // The first argument holds the new bits, the second the mask of bits that may change.
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    // The search starts behind the given row, so the selected row 1 does not find itself.
    EXPECT_EQ(list.GetNextItem(1, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED), 1);
    EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), LVIS_SELECTED);
    ASSERT_FALSE(host.listNotes.empty());
    EXPECT_EQ(host.listNotes.back().iItem, 1);
    EXPECT_EQ(host.listNotes.back().uNewState, LVIS_SELECTED);
    // The notification carries the row's item data: 30 - 1 * 10 = 20.
    EXPECT_EQ(host.listNotes.back().lParam, 20);
    // One selection at a time in a single-selection list.
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    // The position works as a cursor: each GetNextSelectedItem returns a row and moves it on, and
    // it becomes null after the last.
    POSITION pos = list.GetFirstSelectedItemPosition();
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(list.GetNextSelectedItem(pos), 2);
    EXPECT_EQ(pos, nullptr);

    // Returns the old mark, still -1, because selecting a row from the program does not set it.
    EXPECT_EQ(list.SetSelectionMark(2), -1);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    EXPECT_TRUE(list.DeleteItem(0));
    // Removing row 0 moves the marked row from 2 to 1, and the mark goes along.
    EXPECT_EQ(list.GetSelectionMark(), 1);
    EXPECT_FALSE(list.DeleteItem(5));
    EXPECT_EQ(list.GetItemText(0, 0), CString("2024/03/05"));

    // Two rows are left with data 20 and 10; ascending order brings 2022/07/08 to the top.
    EXPECT_TRUE(list.SortItems(CompareByData, 0));
    EXPECT_EQ(list.GetItemData(0), DWORD_PTR(10));
    EXPECT_EQ(list.GetItemText(0, 0), CString("2022/07/08"));
    // The selection moves with its row.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_TRUE(list.EnsureVisible(1, FALSE));
    EXPECT_FALSE(list.EnsureVisible(4, FALSE));

    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetSelectionMark(), -1);
}

TEST_F(DialogControlsTest, ReportListColumnsAreDeletedAnywhere)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 200), &host, 1193));
    list.InsertColumn(0, "a", LVCFMT_LEFT, 40);
    list.InsertColumn(1, "b", LVCFMT_RIGHT, 50);
    list.InsertColumn(2, "c", LVCFMT_RIGHT, 60);
    ASSERT_EQ(list.InsertItem(0, "a0"), 0);
    list.SetItemText(0, 1, "b0");
    list.SetItemText(0, 2, "c0");
    list.SetItemData(0, 7);
    EXPECT_FALSE(list.DeleteColumn(3));
    // The first column goes like any other: the texts of b and c move one place left, with their
    // widths, and the row stays along with its data.
    EXPECT_TRUE(list.DeleteColumn(0));
    EXPECT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetColumnWidth(0), 50);
    EXPECT_EQ(list.GetItemText(0, 0), CString("b0"));
    EXPECT_EQ(list.GetItemText(0, 1), CString("c0"));
    EXPECT_EQ(list.GetItemData(0), DWORD_PTR(7));
    EXPECT_TRUE(list.DeleteColumn(1));
    EXPECT_EQ(list.GetItemText(0, 0), CString("b0"));
    // The way a view rebuilds its columns: delete the first one until none is left.
    for (int i = 0; i < 15; ++i) list.DeleteColumn(0);
    // One column was left, so the first of the fifteen calls removed it and the others found
    // nothing. Such calls must do no harm, and a new column must still fit in afterwards.
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_EQ(list.InsertColumn(0, "x", LVCFMT_RIGHT, 30), 0);
    EXPECT_EQ(list.GetColumnCount(), 1);
}

TEST_F(DialogControlsTest, ReportListClicksTellTheRowOrNone)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &host, 1192));
    list.InsertColumn(0, "a", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "b", LVCFMT_LEFT, 100);
    list.InsertItem(0, "r0");
    list.InsertItem(1, "r1");
    // The row's rectangle is read below for the mouse positions, so the list has to be on screen
    // first.
    RunUntil([&] { return list.IsWindowVisible(); });
    auto* tree = static_cast<QTreeWidget*>(list.m_hWnd);
    const QRect row1 = tree->visualItemRect(tree->topLevelItem(1));
    // Qt's item views take mouse events on the viewport, not on the outer widget.
    QWidget* vp = tree->viewport();
    host.listNotes.clear();
    // Columns are 100 wide, so 150 from the row's left edge lies in the second one, subitem 1.
    const QPoint onRow(row1.left() + 150, row1.center().y());
    Mouse(vp, QEvent::MouseButtonPress, onRow, Qt::LeftButton, Qt::LeftButton);
    Mouse(vp, QEvent::MouseButtonRelease, onRow, Qt::LeftButton, Qt::NoButton);
    // Row 1 is the last, so 60 below it is the empty part of the list.
    const QPoint below(10, row1.bottom() + 60);
    Mouse(vp, QEvent::MouseButtonPress, below, Qt::LeftButton, Qt::LeftButton);
    Mouse(vp, QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);

    // Selection changes are recorded in the same list, so the clicks are picked out first.
    std::vector<NMLISTVIEW> clicks;
    for (const NMLISTVIEW& n : host.listNotes)
        if (n.hdr.code == NM_CLICK) clicks.push_back(n);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].iItem, 1);
    EXPECT_EQ(clicks[0].iSubItem, 1);
    EXPECT_EQ(clicks[0].hdr.idFrom, UINT_PTR(1192));
    // A click beside the rows is still told to the parent, with row -1, and leaves the mark on the
    // row clicked before.
    EXPECT_EQ(clicks[1].iItem, -1);
    EXPECT_EQ(list.GetSelectionMark(), 1);

    // -2 is neither a column nor the usual -1 for none, so a 1 afterwards can only have been
    // written by HitTest.
    int sub = -2;
    // HitTest takes points of the whole list, which includes the header above the viewport, so the
    // viewport point is converted.
    const QPoint inList = vp->mapTo(tree, onRow);
    EXPECT_EQ(list.HitTest(CPoint(inList.x(), inList.y()), &sub), 1);
    EXPECT_EQ(sub, 1);
}

// The case styles apply to what the user types into single- and multi-line
// edits alike (and to replaced selections); a multi-line edit leaves the
// program's own text as it was set.
TEST_F(DialogControlsTest, CaseStylesApplyToTypedTextInEveryEdit)
{
    // Text put in by the program first, and the whole text expected after typing and, in a
    // multi-line edit, replacing.
    struct Case
    {
        DWORD style;
        const char* set;
        const char* want;
    };
    const Case cases[] = {
        {ES_UPPERCASE, "", " TYPED,X"},
        {ES_LOWERCASE, "", " typed,x"},
        {ES_MULTILINE | ES_UPPERCASE, "Set By Code", "Set By Code TYPED,X\r\nREPLACED"},
        {ES_MULTILINE | ES_LOWERCASE, "Set By Code", "Set By Code typed,x\r\nreplaced"},
        {ES_MULTILINE, "Set By Code", "Set By Code TypeD,x\r\nRePlaced"},
    };
    UINT nId = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | c.style, CRect(0, 0, 200, 60), &host, ++nId));
        edit.SetWindowText(c.set);
        // Ctrl+End puts the caret behind the text already set, so the typed characters are
        // appended to it.
        QTest::keyClick(edit.m_hWnd, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(edit.m_hWnd, QStringLiteral(" TypeD,x"));
        // The replacement holds a line break, so it is tried only where the edit can keep several
        // lines.
        if (c.style & ES_MULTILINE) edit.ReplaceSel("\r\nRePlaced");
        EXPECT_EQ(U8(edit.GetWindowText()), c.want);
    }
}

TEST_F(DialogControlsTest, EditLimitsSelectionAndPassword)
{
    CEdit edit, pass, number;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &host, 1));
    ASSERT_TRUE(pass.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, CRect(0, 30, 200, 50), &host, 2));
    ASSERT_TRUE(number.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER, CRect(0, 60, 200, 80), &host, 3));
    auto* line = static_cast<QLineEdit*>(edit.m_hWnd);

    // The limit counts GBK bytes; typing past it is refused.
    edit.SetLimitText(5);
    EXPECT_EQ(edit.GetLimitText(), 5u);
    // insert on the Qt line edit stands for typing. 中文 takes 4 of the 5 bytes, so 字 would need 6
    // and is refused whole, while "a" just fits.
    line->insert(QStringLiteral("中文"));
    EXPECT_EQ(edit.GetWindowText(), CString("中文"));
    line->insert(QStringLiteral("字"));
    EXPECT_EQ(edit.GetWindowText(), CString("中文"));
    line->insert(QStringLiteral("a"));
    EXPECT_EQ(edit.GetWindowText(), CString("中文a"));
    // The program's own text is not cut.
    edit.SetWindowText("上证A股指数");
    EXPECT_EQ(edit.GetWindowText(), CString("上证A股指数"));

    // Selections in GBK byte offsets.
    edit.SetLimitText(0);
    // The two characters before A take bytes 0 to 3, so A alone is the range 4 to 5.
    edit.SetSel(4, 5);
    int a = -1, b = -1;
    edit.GetSel(a, b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(line->selectedText(), QStringLiteral("A"));
    // The full-width letter takes two bytes where A took one, so the text grows from 11 to 12
    // bytes, the end read back below.
    edit.ReplaceSel("Ｂ");
    EXPECT_EQ(edit.GetWindowText(), CString("上证Ｂ股指数"));
    // An end of -1 reaches to the end of the text, while a start of -1, further down, removes the
    // selection.
    edit.SetSel(0, -1);
    edit.GetSel(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 12);
    edit.SetSel(-1, 0);
    EXPECT_FALSE(line->hasSelectedText());

    pass.SetWindowText("secret");
    EXPECT_EQ(static_cast<QLineEdit*>(pass.m_hWnd)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pass.GetWindowText(), CString("secret"));
    EXPECT_EQ(pass.GetPasswordChar(), '*');
    // A password character of 0 shows the text openly again.
    pass.SetPasswordChar(0);
    EXPECT_EQ(static_cast<QLineEdit*>(pass.m_hWnd)->echoMode(), QLineEdit::Normal);

    auto* digits = static_cast<QLineEdit*>(number.m_hWnd);
    digits->insert(QStringLiteral("12"));
    // A number edit refuses the letter and keeps the digits typed before it.
    digits->insert(QStringLiteral("x"));
    EXPECT_EQ(number.GetWindowText(), CString("12"));

    EXPECT_TRUE(edit.SetReadOnly(TRUE));
    EXPECT_TRUE(line->isReadOnly());
    // The state is also visible in the style bits, which code that reads GetStyle depends on.
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
}

// SetPos, StepIt and OffsetPos each return the position before the move, so each expected value is
// the result of the step before. A set position is held within the range, while a step past the
// top starts again from the bottom.
TEST_F(DialogControlsTest, ProgressStepsWrapAndPositionsClamp)
{
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 16), &host, 1));
    int lo = -1, hi = -1;
    bar.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(bar.SetPos(95), 0);
    EXPECT_EQ(bar.StepIt(), 95);
    EXPECT_EQ(bar.GetPos(), 5);  // 105 starts over from the bottom
    EXPECT_EQ(bar.SetPos(500), 5);
    EXPECT_EQ(bar.GetPos(), 100);
    EXPECT_EQ(bar.SetPos(-5), 100);
    EXPECT_EQ(bar.GetPos(), 0);

    bar.SetRange32(0, 250000);
    // Returns the old step, 10, which is also the default used by StepIt above.
    EXPECT_EQ(bar.SetStep(1000), 10);
    bar.SetPos(120000);
    EXPECT_EQ(bar.StepIt(), 120000);
    EXPECT_EQ(bar.GetPos(), 121000);
    EXPECT_EQ(bar.OffsetPos(-1000), 121000);
    EXPECT_EQ(bar.GetPos(), 120000);
    // The new range lies far below the position of 120000, which is pulled down to its upper end.
    bar.SetRange(10, 20);
    EXPECT_EQ(bar.GetPos(), 20);
}

TEST_F(DialogControlsTest, TreeItemsAndOrder)
{
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 200, 200), &host, 1));
    HTREEITEM root = tree.InsertItem("系统板块");
    // The items go in as c, a, b, and TVI_SORT places each among its siblings by text.
    HTREEITEM c = tree.InsertItem("c", root, TVI_SORT);
    HTREEITEM a = tree.InsertItem("a", root, TVI_SORT);
    HTREEITEM b = tree.InsertItem("b", root, TVI_SORT);
    HTREEITEM first = tree.InsertItem("0", root, TVI_FIRST);
    // An item handle as the last argument means directly behind that sibling, so a2 stands between
    // a and b.
    HTREEITEM afterA = tree.InsertItem("a2", root, a);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(tree.GetCount(), 6u);
    EXPECT_EQ(tree.GetRootItem(), root);
    std::vector<HTREEITEM> order;
    // Siblings are walked from the first child until the handle is null; the result is compared
    // with the full expected order.
    for (HTREEITEM h = tree.GetChildItem(root); h; h = tree.GetNextSiblingItem(h)) order.push_back(h);
    EXPECT_EQ(order, (std::vector<HTREEITEM>{first, a, afterA, b, c}));
    EXPECT_EQ(tree.GetParentItem(b), root);
    EXPECT_EQ(tree.GetPrevSiblingItem(a), first);
    EXPECT_TRUE(tree.ItemHasChildren(root));
    EXPECT_EQ(tree.GetItemText(root), CString("系统板块"));
    EXPECT_TRUE(tree.SetItemData(b, 0xE00E));
    EXPECT_EQ(tree.GetItemData(b), DWORD_PTR(0xE00E));
    EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
    EXPECT_TRUE(tree.SelectItem(b));
    EXPECT_EQ(tree.GetSelectedItem(), b);
    EXPECT_TRUE(tree.DeleteItem(b));
    // Only b went, as it had no children; the root and four of its children remain.
    EXPECT_EQ(tree.GetCount(), 5u);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetRootItem(), nullptr);
}

}  // namespace
