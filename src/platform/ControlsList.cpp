// Combo boxes and list boxes.
#include "platform/ControlsList.h"

#include <algorithm>

#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "platform/Gbk.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

namespace {

// Key of the dynamic property that carries the byte limit from LimitText to the textEdited handler
// connected in Create. The limit lives on the widget, so a property not yet set reads as 0, which
// means no limit.
const char kLimitProperty[] = "tvork_limit";

// Where an item goes in a sorted list: after the items that compare lower
// or equal, case-insensitively on the GBK bytes.
template <class TextAt>
int SortedPosition(int count, const CString& text, TextAt textAt)
{
    // The list must already be in this order, since the scan stops at the first greater item. With
    // "apple", "Banana", "cherry", the text "BANANA" passes the first two, the equal one included,
    // and goes to index 2, so equal texts keep the order they were added in.
    int i = 0;
    while (i < count && textAt(i).CompareNoCase(text) <= 0) ++i;
    return i;
}

// The first item after nStartAfter, wrapping round, that matches.
template <class Match>
int FindFrom(int count, int nStartAfter, Match match)
{
    // Returns -1 for an empty list before the modulo below could divide by zero.
    if (count <= 0) return -1;
    // A negative start, or one past the end, searches from the first item. With 5 items and
    // nStartAfter 3 the order is 4, 0, 1, 2, 3: the item searched after is tested last, so it is
    // found again when it is the only match. nStartAfter 4 gives a start of 5, which the modulo
    // turns into 0.
    const int start = (nStartAfter < 0 || nStartAfter >= count) ? 0 : nStartAfter + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (start + n) % count;
        if (match(i)) return i;
    }
    return -1;
}

bool StartsWithNoCase(const CString& item, const CString& prefix)
{
    // Lengths are in GBK bytes. An empty prefix matches every item, so a search with a null or
    // empty text returns the next item in turn.
    return item.GetLength() >= prefix.GetLength() && item.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

// A combo box that turns Qt's popup and focus events into the CBN_ codes the owner expects. The
// choice and edit codes come from the signals connected in CComboBox::Create instead.
class ComboWidget : public QComboBox
{
public:
    void showPopup() override
    {
        // The owner is told before the base class opens the list; on closing it is told after the
        // list has gone.
        NotifyOwner(this, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        NotifyOwner(this, CBN_CLOSEUP);
    }

protected:
    // Enter takes a completion the box offers of what was typed (the rest of
    // an entry, selected after the typed text); with none, the edit's text
    // selected as the box took the focus is no completion, and Enter goes
    // on to the dialog's default button.
    void LeaveEnterToTheDialog(QKeyEvent* e)
    {
        QLineEdit* edit = lineEdit();
        if (!edit || (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || !edit->hasSelectedText()) return;
        const QCompleter* c = edit->completer();
        const int nTyped = edit->selectionStart();
        // A completion is a selected tail behind typed text. For "Sha" completed to "Shanghai" the
        // selection runs from 3 to 8, the text's end, and the completer's prefix equals the first
        // 3 characters, so it stays for Enter to take. Text selected whole starts at 0, fails
        // nTyped > 0 and is deselected.
        const bool bCompletion = c && nTyped > 0 && edit->selectionEnd() == edit->text().size() &&
                                 c->completionPrefix() == edit->text().left(nTyped);
        if (!bCompletion) edit->deselect();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Must run before the base class handles the key, which would otherwise still see the
        // selection and could use up Enter.
        LeaveEnterToTheDialog(e);
        QComboBox::keyPressEvent(e);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Keys delivered to the inner edit itself do not pass through keyPressEvent above, so the
        // same Enter rule is applied here.
        if (o == lineEdit() && e->type() == QEvent::KeyPress) LeaveEnterToTheDialog(static_cast<QKeyEvent*>(e));
        return QComboBox::eventFilter(o, e);
    }
    // Opening the drop-down list moves no focus away from the box.
    void focusInEvent(QFocusEvent* e) override
    {
        QComboBox::focusInEvent(e);
        if (e->reason() != Qt::PopupFocusReason) NotifyOwner(this, CBN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QComboBox::focusOutEvent(e);
        if (e->reason() != Qt::PopupFocusReason) NotifyOwner(this, CBN_KILLFOCUS);
    }
};

QComboBox* ComboOf(const CWnd* w)
{
    // Null both when there is no widget and when the widget is of another class; the methods below
    // test for it and return their error value or do nothing.
    return qobject_cast<QComboBox*>(w->m_hWnd);
}

QListWidget* ListOf(const CWnd* w)
{
    return qobject_cast<QListWidget*>(w->m_hWnd);
}

}  // namespace

// --- CComboBox

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* c = new ComboWidget;
    // The low two bits hold the kind of box; a kind other than the two tested here gets no text
    // field.
    const DWORD kind = dwStyle & 0x3;
    c->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
    c->setInsertPolicy(QComboBox::NoInsert);
    // The height passed in is that of the opened list, so it becomes a number of rows. With a font
    // 16 pixels high, a rectangle of 200 gives 200 / 18 = 11 rows, and one of 60 gives 3, raised
    // to the minimum of 5.
    c->setMaxVisibleItems(std::max(5, (rect.bottom - rect.top) / std::max(1, c->fontMetrics().height() + 2)));
    // The height of the closed box follows the font, as the system's does.
    RECT rc = rect;
    rc.bottom = rc.top + c->sizeHint().height();
    if (!AttachControl(c, dwStyle, rc, pParentWnd, nID)) return FALSE;
    // Qt emits activated for a choice of the user, even of the item already current, and not for
    // setCurrentIndex, so selections made by the program are not reported. CBN_SELCHANGE goes out
    // before CBN_SELENDOK.
    QObject::connect(c, qOverload<int>(&QComboBox::activated), [c](int) {
        NotifyOwner(c, CBN_SELCHANGE);
        NotifyOwner(c, CBN_SELENDOK);
    });
    // Only an editable box has a line edit. textEdited comes from the user's edits alone, so the
    // setText below does not call this handler again.
    if (QLineEdit* e = c->lineEdit()) {
        e->installEventFilter(c);
        QObject::connect(e, &QLineEdit::textEdited, [c](const QString& text) {
            // A limit set with LimitText holds for typing.
            const UINT limit = c->property(kLimitProperty).toUInt();
            if (limit && static_cast<UINT>(QStringToGbk(text).GetLength()) > limit) {
                // Cuts whole characters from the end until the GBK form fits: with a limit of 5,
                // three Chinese characters take 6 bytes, so one is dropped and 4 bytes remain. The
                // owner is notified afterwards and reads the shortened text.
                QString cut = text;
                while (!cut.isEmpty() && static_cast<UINT>(QStringToGbk(cut).GetLength()) > limit) cut.chop(1);
                c->lineEdit()->setText(cut);
            }
            NotifyOwner(c, CBN_EDITCHANGE);
        });
    }
    return TRUE;
}

int CComboBox::AddString(LPCTSTR lpszString)
{
    QComboBox* c = ComboOf(this);
    if (!c) return CB_ERR;
    int at = c->count();
    // Sorting is decided here; InsertString puts the item exactly where it is told, so inserting
    // by index into a sorted box can break the order SortedPosition relies on.
    if (GetStyle() & CBS_SORT) {
        const CString text = lpszString ? lpszString : "";
        at = SortedPosition(c->count(), text, [c](int i) { return QStringToGbk(c->itemText(i)); });
    }
    return InsertString(at, lpszString);
}

int CComboBox::InsertString(int nIndex, LPCTSTR lpszString)
{
    QComboBox* c = ComboOf(this);
    // Valid positions run from 0 to the count, and -1 appends.
    if (!c || nIndex > c->count() || nIndex < -1) return CB_ERR;
    if (nIndex == -1) nIndex = c->count();
    const QSignalBlocker block(c);
    // Saved because setCurrentIndex(-1) below empties the edit, which would lose text the user has
    // typed that belongs to no item.
    const QString editText = c->isEditable() ? c->currentText() : QString();
    const int sel = c->currentIndex();
    // Each item starts with data 0, held as a 64-bit value so that a pointer-sized DWORD_PTR comes
    // back whole from GetItemData.
    c->insertItem(nIndex, Q(lpszString), QVariant::fromValue<qulonglong>(0));
    // Adding items never changes the selection.
    if (sel < 0) {
        // Qt makes the first item added to an empty box current, so the empty selection is put
        // back. An existing selection needs no care, as Qt moves its index along: with item 2
        // selected, an insertion at 0 makes it 3.
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(editText);
    }
    return nIndex;
}

int CComboBox::DeleteString(UINT nIndex)
{
    QComboBox* c = ComboOf(this);
    if (!c || static_cast<int>(nIndex) >= c->count()) return CB_ERR;
    const QSignalBlocker block(c);
    const int sel = c->currentIndex();
    c->removeItem(static_cast<int>(nIndex));
    // Qt would make a neighbour current when the selected item goes; here the box is left with no
    // selection. Deleting another item keeps the selection on the same text. The result is the
    // number of items left.
    if (sel == static_cast<int>(nIndex)) c->setCurrentIndex(-1);
    return c->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* c = ComboOf(this)) {
        const QSignalBlocker block(c);
        c->clear();
        // Typed text that matches no item is cleared along with the list.
        if (c->isEditable()) c->setEditText(QString());
    }
}

int CComboBox::GetCount() const
{
    QComboBox* c = ComboOf(this);
    return c ? c->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    QComboBox* c = ComboOf(this);
    if (!c) return CB_ERR;
    return c->currentIndex() >= 0 ? c->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
    QComboBox* c = ComboOf(this);
    if (!c) return CB_ERR;
    const QSignalBlocker block(c);
    // Any index out of range clears the selection and the edit. CB_ERR is therefore also the
    // normal result of SetCurSel(-1), unlike the list box, which returns LB_OKAY for it.
    if (nSelect < 0 || nSelect >= c->count()) {
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(QString());
        return CB_ERR;
    }
    c->setCurrentIndex(nSelect);
    return nSelect;
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    QComboBox* c = ComboOf(this);
    // A bad index gives an empty string, the same as an item with no text; GetLBTextLen tells them
    // apart by returning CB_ERR.
    rString = (c && nIndex >= 0 && nIndex < c->count()) ? QStringToGbk(c->itemText(nIndex)) : CString();
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    QComboBox* c = ComboOf(this);
    if (!c || nIndex < 0 || nIndex >= c->count()) return CB_ERR;
    // Counts GBK bytes, not characters, without a terminator: one Chinese character followed by
    // "A" gives 3.
    return QStringToGbk(c->itemText(nIndex)).GetLength();
}

int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const
{
    QComboBox* c = ComboOf(this);
    if (!c) return CB_ERR;
    const CString prefix = lpszString ? lpszString : "";
    const int i = FindFrom(c->count(), nStartAfter,
                           [&](int n) { return StartsWithNoCase(QStringToGbk(c->itemText(n)), prefix); });
    return i < 0 ? CB_ERR : i;
}

int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    QComboBox* c = ComboOf(this);
    if (!c) return CB_ERR;
    const CString text = lpszFind ? lpszFind : "";
    // Exact means the whole text, still without regard to case.
    const int i = FindFrom(c->count(), nIndexStart,
                           [&](int n) { return QStringToGbk(c->itemText(n)).CompareNoCase(text) == 0; });
    return i < 0 ? CB_ERR : i;
}

int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString)
{
    const int i = FindString(nStartAfter, lpszString);
    // Without a match the selection stays as it was; handing CB_ERR to SetCurSel would clear it.
    if (i == CB_ERR) return CB_ERR;
    return SetCurSel(i);
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    QComboBox* c = ComboOf(this);
    if (!c || nIndex < 0 || nIndex >= c->count()) return CB_ERR;
    c->setItemData(nIndex, QVariant::fromValue<qulonglong>(dwItemData));
    return CB_OKAY;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    QComboBox* c = ComboOf(this);
    // The error value is all bits set, so it cannot be told from an item whose data is that same
    // value.
    if (!c || nIndex < 0 || nIndex >= c->count()) return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(c->itemData(nIndex).toULongLong());
}

BOOL CComboBox::LimitText(int nMaxChars)
{
    QComboBox* c = ComboOf(this);
    if (!c || !c->isEditable()) return FALSE;
    // A negative limit becomes 0, no limit. Text already in the box is not cut here; the limit
    // takes effect at the user's next edit.
    c->setProperty(kLimitProperty, static_cast<UINT>(std::max(0, nMaxChars)));
    return TRUE;
}

void CComboBox::ShowDropDown(BOOL bShowIt)
{
    QComboBox* c = ComboOf(this);
    if (!c) return;
    // Both calls are virtual and reach ComboWidget, so opening or closing from the program
    // notifies the owner as well.
    if (bShowIt) c->showPopup();
    else c->hidePopup();
}

BOOL CComboBox::GetDroppedState() const
{
    QComboBox* c = ComboOf(this);
    return c && c->view() && c->view()->isVisible();
}

int CComboBox::SetDroppedWidth(UINT nWidth)
{
    QComboBox* c = ComboOf(this);
    if (!c || !c->view()) return CB_ERR;
    // This sets a minimum: the list can still be wider than asked, while the return value is the
    // width requested.
    c->view()->setMinimumWidth(static_cast<int>(nWidth));
    return static_cast<int>(nWidth);
}

// --- CListBox

namespace {

// The CJK faces the system's fonts map to draw their glyphs past the font's
// line height, so rows as high as the font cut every row's bottom (and an
// underscore under the baseline vanishes): each row is as high as the glyphs
// reach, with the pixels to spare asked for, the text centred in it.
class CListRowDelegate : public QStyledItemDelegate
{
public:
    CListRowDelegate(QObject* pParent, int nSpare) : QStyledItemDelegate(pParent), m_nSpare(nSpare) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base height is kept as a floor; the measuring below can only raise it.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Rows share one size, taken from one row: measure a CJK glyph and
        // an underscore too, so an ASCII first row does not size the rows
        // below it.
        const QFontMetrics fm(option.font);
        const QRect rcText = fm.boundingRect(index.data(Qt::DisplayRole).toString());
        const QRect rcWide = fm.boundingRect(QStringLiteral(u"国"));
        const QRect rcLow = fm.boundingRect(QStringLiteral("_"));
        // The underscore is left out here because it is low rather than tall; it counts in nBelow.
        const int nInk = std::max({fm.height(), rcText.height(), rcWide.height()});
        // The line is centred in the row: as much room again above as the
        // deepest glyph reaches below the font's descent.
        const int nBelow = std::max({rcText.bottom(), rcWide.bottom(), rcLow.bottom()}) + 1 - fm.descent();
        // With a font height of 16, descent 3, a CJK glyph 17 high whose bottom is 4, and 1 pixel
        // to spare: nBelow is 4 + 1 - 3 = 2, the row needs max(17, 16 + 2 * 2) = 20, plus 1 makes
        // 21. The + 1 is there because QRect's bottom is the last pixel inside, and a negative
        // nBelow counts as 0.
        size.setHeight(std::max(size.height(), std::max(nInk, fm.height() + 2 * std::max(0, nBelow)) + m_nSpare));
        return size;
    }

private:
    int m_nSpare;
};

}  // namespace

namespace platform_detail {

// Gives code outside this file the same row height while the class stays private. The parent owns
// the delegate and deletes it.
QAbstractItemDelegate* NewListRowDelegate(QObject* pParent, int nSpare)
{
    return new CListRowDelegate(pParent, nSpare);
}

}  // namespace platform_detail

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* l = new QListWidget;
    // Extended selection wins when both multiple-selection styles are set.
    if (dwStyle & LBS_EXTENDEDSEL) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (dwStyle & LBS_MULTIPLESEL) l->setSelectionMode(QAbstractItemView::MultiSelection);
    else l->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt then asks the delegate for the size of one row and uses it for all, which is why the
    // delegate measures more than that row's own text.
    l->setUniformItemSizes(true);
    // setItemDelegate takes no ownership, so the list is passed as the parent to have the delegate
    // deleted with it.
    l->setItemDelegate(NewListRowDelegate(l, 1));
    if (!(dwStyle & WS_BORDER)) l->setFrameShape(QFrame::NoFrame);
    if (!AttachControl(l, dwStyle, rect, pParentWnd, nID)) return FALSE;
    // Without LBS_NOTIFY the owner hears of neither selection nor double-click.
    // itemSelectionChanged also fires for changes made by the program, so the methods below that
    // change items or selection block the list's signals first.
    if (dwStyle & LBS_NOTIFY) {
        QObject::connect(l, &QListWidget::itemSelectionChanged, [l]() { NotifyOwner(l, LBN_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, [l](QListWidgetItem*) { NotifyOwner(l, LBN_DBLCLK); });
    }
    return TRUE;
}

int CListBox::AddString(LPCTSTR lpszItem)
{
    QListWidget* l = ListOf(this);
    if (!l) return LB_ERR;
    int at = l->count();
    if (GetStyle() & LBS_SORT) {
        const CString text = lpszItem ? lpszItem : "";
        at = SortedPosition(l->count(), text, [l](int i) { return QStringToGbk(l->item(i)->text()); });
    }
    return InsertString(at, lpszItem);
}

int CListBox::InsertString(int nIndex, LPCTSTR lpszItem)
{
    QListWidget* l = ListOf(this);
    if (!l || nIndex > l->count() || nIndex < -1) return LB_ERR;
    if (nIndex == -1) nIndex = l->count();
    // Blocks only what the list widget itself emits. Its model is a separate object, so the view
    // still follows the insertion.
    const QSignalBlocker block(l);
    auto* item = new QListWidgetItem(Q(lpszItem));
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(0));
    // The list owns the item from here on.
    l->insertItem(nIndex, item);
    return nIndex;
}

int CListBox::DeleteString(UINT nIndex)
{
    QListWidget* l = ListOf(this);
    if (!l || static_cast<int>(nIndex) >= l->count()) return LB_ERR;
    const QSignalBlocker block(l);
    // takeItem hands ownership back to the caller, so the item must be deleted here.
    delete l->takeItem(static_cast<int>(nIndex));
    return l->count();
}

void CListBox::ResetContent()
{
    if (QListWidget* l = ListOf(this)) {
        const QSignalBlocker block(l);
        l->clear();
    }
}

int CListBox::GetCount() const
{
    QListWidget* l = ListOf(this);
    return l ? l->count() : LB_ERR;
}

int CListBox::GetCurSel() const
{
    QListWidget* l = ListOf(this);
    if (!l) return LB_ERR;
    const int row = l->currentRow();
    // Qt keeps the current row apart from the selection. In the multiple modes the current row is
    // returned whether selected or not; in single mode it counts only while it is selected.
    if (l->selectionMode() != QAbstractItemView::SingleSelection) return row >= 0 ? row : LB_ERR;
    return (row >= 0 && l->item(row)->isSelected()) ? row : LB_ERR;
}

int CListBox::SetCurSel(int nSelect)
{
    QListWidget* l = ListOf(this);
    // Lists with multiple selection are refused here; they use SetSel.
    if (!l || l->selectionMode() != QAbstractItemView::SingleSelection) return LB_ERR;
    const QSignalBlocker block(l);
    // Any index out of range clears the selection, but only -1 counts as a proper request to do
    // so; others also return LB_ERR.
    if (nSelect < 0 || nSelect >= l->count()) {
        l->clearSelection();
        // Clearing the selection leaves the current row in place, so it is reset separately.
        l->setCurrentRow(-1);
        return nSelect == -1 ? LB_OKAY : LB_ERR;
    }
    l->setCurrentRow(nSelect, QItemSelectionModel::ClearAndSelect);
    l->scrollToItem(l->item(nSelect));
    return nSelect;
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    QListWidget* l = ListOf(this);
    rString = (l && nIndex >= 0 && nIndex < l->count()) ? QStringToGbk(l->item(nIndex)->text()) : CString();
}

int CListBox::GetTextLen(int nIndex) const
{
    QListWidget* l = ListOf(this);
    if (!l || nIndex < 0 || nIndex >= l->count()) return LB_ERR;
    return QStringToGbk(l->item(nIndex)->text()).GetLength();
}

int CListBox::FindString(int nStartAfter, LPCTSTR lpszItem) const
{
    QListWidget* l = ListOf(this);
    if (!l) return LB_ERR;
    const CString prefix = lpszItem ? lpszItem : "";
    const int i = FindFrom(l->count(), nStartAfter,
                           [&](int n) { return StartsWithNoCase(QStringToGbk(l->item(n)->text()), prefix); });
    return i < 0 ? LB_ERR : i;
}

int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    QListWidget* l = ListOf(this);
    if (!l) return LB_ERR;
    const CString text = lpszFind ? lpszFind : "";
    const int i = FindFrom(l->count(), nIndexStart,
                           [&](int n) { return QStringToGbk(l->item(n)->text()).CompareNoCase(text) == 0; });
    return i < 0 ? LB_ERR : i;
}

int CListBox::SelectString(int nStartAfter, LPCTSTR lpszItem)
{
    const int i = FindString(nStartAfter, lpszItem);
    if (i == LB_ERR) return LB_ERR;
    // Needs no null test, since FindString has just found an item in this list.
    QListWidget* l = ListOf(this);
    if (l->selectionMode() == QAbstractItemView::SingleSelection) return SetCurSel(i);
    // In the multiple modes the match is added to what is already selected, and the list is not
    // scrolled to it as SetCurSel does.
    SetSel(i, TRUE);
    return i;
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    QListWidget* l = ListOf(this);
    if (!l || nIndex < 0 || nIndex >= l->count()) return LB_ERR;
    l->item(nIndex)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(dwItemData));
    return LB_OKAY;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const
{
    QListWidget* l = ListOf(this);
    if (!l || nIndex < 0 || nIndex >= l->count()) return static_cast<DWORD_PTR>(LB_ERR);
    return static_cast<DWORD_PTR>(l->item(nIndex)->data(Qt::UserRole).toULongLong());
}

int CListBox::GetSel(int nIndex) const
{
    QListWidget* l = ListOf(this);
    if (!l || nIndex < 0 || nIndex >= l->count()) return LB_ERR;
    return l->item(nIndex)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int nIndex, BOOL bSelect)
{
    QListWidget* l = ListOf(this);
    if (!l || l->selectionMode() == QAbstractItemView::SingleSelection || nIndex >= l->count()) return LB_ERR;
    const QSignalBlocker block(l);
    // A negative index selects or deselects all items at once.
    if (nIndex < 0) {
        for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(bSelect != FALSE);
    } else {
        l->item(nIndex)->setSelected(bSelect != FALSE);
    }
    return LB_OKAY;
}

int CListBox::GetSelCount() const
{
    QListWidget* l = ListOf(this);
    if (!l || l->selectionMode() == QAbstractItemView::SingleSelection) return LB_ERR;
    return static_cast<int>(l->selectedItems().size());
}

int CListBox::GetSelItems(int nMaxItems, int* rgIndex) const
{
    QListWidget* l = ListOf(this);
    if (!l || l->selectionMode() == QAbstractItemView::SingleSelection || !rgIndex) return LB_ERR;
    int n = 0;
    // Walks the rows so that the indexes come out in ascending order, and stops when the caller's
    // array is full. With rows 1, 3 and 4 selected and nMaxItems 2, it writes 1 and 3 and returns
    // 2.
    for (int i = 0; i < l->count() && n < nMaxItems; ++i)
        if (l->item(i)->isSelected()) rgIndex[n++] = i;
    return n;
}

int CListBox::GetTopIndex() const
{
    QListWidget* l = ListOf(this);
    if (!l || l->count() == 0) return 0;
    // Finds the top row by asking which item lies just inside the upper left corner of the visible
    // area; 0 is returned when there is none.
    QListWidgetItem* top = l->itemAt(2, 2);
    return top ? l->row(top) : 0;
}

int CListBox::SetTopIndex(int nIndex)
{
    QListWidget* l = ListOf(this);
    if (!l || nIndex < 0 || nIndex >= l->count()) return LB_ERR;
    // Near the end of the list the scroll range runs out, so the row may come to stand below the
    // top and GetTopIndex then returns a smaller index.
    l->scrollToItem(l->item(nIndex), QAbstractItemView::PositionAtTop);
    return LB_OKAY;
}
