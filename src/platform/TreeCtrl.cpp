// The tree control over QTreeWidget: items, states, walking and geometry. An
// item handle is the item itself.
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cstring>

#include "platform/Gbk.h"
#include "platform/TreeCtrlPrivate.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

// The sum is a negative int for small n, and the cast to uintptr_t extends its sign. The markers
// thus land in the top 64 KB of the address space at either pointer size. In 64 bits, n = 2 gives
// 0xFFFFFFFFFFFF0002.
HTREEITEM TreeItemSentinel(int n)
{
    // Values no item can have, as the system's markers are.
    return reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(-0x10000 + n));
}

namespace {

// Null both when there is no window and when the window is some other widget. The methods below
// test for null before they touch the tree.
TreeWidget* TreeOf(const CWnd* w)
{
    return dynamic_cast<TreeWidget*>(w->m_hWnd);
}

// Counts descendants at every depth but not the item itself. A node with two children, one of
// which has three of its own, gives 2 + 3 = 5.
int CountBelow(QTreeWidgetItem* item)
{
    int n = item->childCount();
    for (int i = 0; i < item->childCount(); ++i) n += CountBelow(item->child(i));
    return n;
}

// Holds just the bits SetItemState wrote. Expansion and focus are read from the live widget in
// GetItemState. An item without the role reads as 0.
UINT StoredState(QTreeWidgetItem* item)
{
    return item->data(0, kTreeStateRole).toUInt();
}

// Qt's selection and font follow the stored bits.
void ShowState(QTreeWidgetItem* item, UINT state)
{
    // Selection and drop highlight share Qt's one selected flag, so clearing either bit must leave
    // the item lit while the other is still set.
    const bool lit = (state & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
    if (item->isSelected() != lit) item->setSelected(lit);
    QFont f = item->font(0);
    // The font is written back only when the weight differs, so an item that was never bold gets
    // no font of its own.
    if (f.bold() != ((state & TVIS_BOLD) != 0)) {
        f.setBold((state & TVIS_BOLD) != 0);
        item->setFont(0, f);
    }
}

// True when every ancestor is expanded. The item's own expansion and the scroll position play no
// part, and a top-level item always passes.
bool IsShown(QTreeWidgetItem* item)
{
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        if (!p->isExpanded()) return false;
    return true;
}

// The next item in drawing order below the item, ignoring expansion.
QTreeWidgetItem* NextInOrder(QTreeWidget* t, QTreeWidgetItem* item, bool intoChildren)
{
    // A caller that passes false for intoChildren steps over the whole subtree, as
    // GetNextVisibleItem does for a collapsed item.
    if (intoChildren && item->childCount() > 0) return item->child(0);
    // Climbs until some ancestor has a following sibling. With A holding B and C, and D after A,
    // the step from C finds nothing after C, climbs to A and returns D.
    for (QTreeWidgetItem* cur = item; cur; cur = cur->parent()) {
        // parent() is null for a top-level item. The invisible root stands in for it, so that
        // top-level siblings are found by the same code.
        QTreeWidgetItem* parent = cur->parent() ? cur->parent() : t->invisibleRootItem();
        const int i = parent->indexOfChild(cur);
        if (i >= 0 && i + 1 < parent->childCount()) return parent->child(i + 1);
    }
    return nullptr;
}

}  // namespace

CTreeCtrl::CTreeCtrl() = default;

CTreeCtrl::~CTreeCtrl()
{
    // The widget outlives this object for a moment (deleted later); its
    // edit box and timer find no owner from now on.
    if (TreeWidget* t = TreeOf(this)) {
        TreeState& s = t->state;
        if (s.editTimer) s.editTimer->stop();
        // The CEdit lets go of the box before it is destroyed. The box itself goes through
        // deleteLater, which waits for the event loop, so this can run from inside one of the
        // box's own events.
        if (s.edit) s.edit->Detach();
        s.edit.reset();
        if (QLineEdit* box = s.editBox) {
            box->hide();
            box->deleteLater();
        }
    }
}

// Never returns null, so callers may read a field through it without testing. The state lives in
// the widget and goes with it, so fetch it again after telling the parent anything.
TreeState* CTreeCtrl::State() const
{
    // Without a widget: an empty state that nothing writes to (every
    // operation that changes state needs the widget first).
    static TreeState none;
    TreeWidget* t = TreeOf(this);
    return t ? &t->state : &none;
}

// Builds the item completely before linking it in, so the tree gets it with text, data and state
// already set. A null parent item means the top level.
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    QTreeWidget* t = TreeOf(this);
    if (!t) return nullptr;
    QTreeWidgetItem* parent = TreeItemOf(hParent);
    auto* item = new QTreeWidgetItem;
    item->setText(0, Q(lpszItem));
    item->setData(0, kTreeDataRole, QVariant::fromValue<qulonglong>(0));
    item->setData(0, kTreeStateRole, 0u);
    // Qt draws a check box only for an item that has a check state, so each item gets one here
    // when the style asks for it.
    if (GetStyle() & TVS_CHECKBOXES) item->setCheckState(0, Qt::Unchecked);
    const int count = parent ? parent->childCount() : t->topLevelItemCount();
    auto childAt = [&](int i) { return parent ? parent->child(i) : t->topLevelItem(i); };
    // Appending is the default. It also covers an hInsertAfter item that is not a child of this
    // parent, since the search below then leaves the value alone.
    int at = count;
    if (hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (hInsertAfter == TVI_SORT) {
        // Stops at the first sibling that compares greater, which places the item correctly only
        // if the siblings are already in order. Equal texts go after the existing ones: "pear"
        // inserted into "apple", "Pear" lands at 2. SortChildren compares in the same way.
        const CString text = lpszItem ? lpszItem : "";
        at = 0;
        while (at < count && QStringToGbk(childAt(at)->text(0)).CompareNoCase(text) <= 0) ++at;
    } else if (QTreeWidgetItem* after = TreeItemOf(hInsertAfter)) {
        for (int i = 0; i < count; ++i)
            if (childAt(i) == after) at = i + 1;
    }
    if (parent) parent->insertChild(at, item);
    else t->insertTopLevelItem(at, item);
    return TreeHandleOf(item);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int, int, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(lpszItem, hParent, hInsertAfter);
}

// Ends an edit inside the subtree and moves the caret out of it before deleting, because both
// steps may tell the parent, which can still look at the item then.
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    if (hItem == TVI_ROOT) return DeleteAllItems();
    TreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!item || !t) return FALSE;
    // An edit of an item going away ends without a label to take.
    if (State()->editBox && State()->editItem.isValid()) {
        // The search runs upward from the edited item, so deleting any ancestor of it ends the
        // edit too.
        QTreeWidgetItem* edited = t->ItemAtIndex(State()->editItem);
        for (QTreeWidgetItem* p = edited; p; p = p->parent())
            if (p == item) {
                EndEditLabelNow(TRUE);
                break;
            }
    }
    QTreeWidgetItem* caret = t->currentItem();
    // The caret is affected when it sits on the item or anywhere beneath it.
    bool caretGoes = false;
    for (QTreeWidgetItem* p = caret; p; p = p->parent())
        if (p == item) caretGoes = true;
    if (caretGoes) {
        QTreeWidgetItem* parent = item->parent() ? item->parent() : t->invisibleRootItem();
        const int i = parent->indexOfChild(item);
        // The caret's heir is the next sibling, else the previous one, else the parent. Among X,
        // Y, Z, deleting Y picks Z and deleting Z picks Y. The last top-level item leaves null.
        QTreeWidgetItem* next = i + 1 < parent->childCount() ? parent->child(i + 1)
                                : i > 0                      ? parent->child(i - 1)
                                                             : item->parent();
        MoveCaret(TreeHandleOf(next), TVC_UNKNOWN, FALSE);
        // The parent may have deleted the item while it was told.
        if (!IsItem(hItem)) return TRUE;
        // The caret may have ended somewhere other than the chosen heir. If it is still inside the
        // subtree it is cleared, so that the delete does not take the current item away from under
        // the widget.
        if (t->currentItem() && t->currentItem() != next) {
            for (QTreeWidgetItem* p = t->currentItem(); p; p = p->parent())
                if (p == item) t->SetCaret(nullptr);
        }
    }
    // Qt's item destructor unlinks the item from the tree and deletes its children with it.
    delete item;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    QTreeWidget* t = TreeOf(this);
    if (!t) return FALSE;
    // The edit and the caret are dealt with while the items still exist. After clear() every
    // handle into the tree is dead.
    EndEditLabelNow(TRUE);
    if (t->currentItem()) MoveCaret(nullptr, TVC_UNKNOWN, FALSE);
    t->clear();
    return TRUE;
}

// Counts items in collapsed branches too. The invisible root is the starting point and is not
// counted.
UINT CTreeCtrl::GetCount() const
{
    QTreeWidget* t = TreeOf(this);
    return t ? static_cast<UINT>(CountBelow(t->invisibleRootItem())) : 0;
}

// Looks for the handle among the live items by comparing addresses and reads nothing through it
// here. That is why it can be asked after the parent was told something and may have deleted the
// item. The cost grows with the size of the tree.
BOOL CTreeCtrl::IsItem(HTREEITEM hItem) const
{
    QTreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!t || !item) return FALSE;
    for (QTreeWidgetItem* cur = t->topLevelItemCount() ? t->topLevelItem(0) : nullptr; cur;
         cur = NextInOrder(t, cur, true))
        if (cur == item) return TRUE;
    return FALSE;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    QTreeWidget* t = TreeOf(this);
    return t && t->topLevelItemCount() > 0 ? TreeHandleOf(t->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const
{
    // Null is taken as the root, so a walk can start from either and gets the first top-level
    // item.
    if (hItem == TVI_ROOT || !hItem) return GetRootItem();
    QTreeWidgetItem* item = TreeItemOf(hItem);
    return item && item->childCount() > 0 ? TreeHandleOf(item->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const
{
    QTreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!t || !item) return nullptr;
    QTreeWidgetItem* parent = item->parent() ? item->parent() : t->invisibleRootItem();
    const int i = parent->indexOfChild(item);
    return i >= 0 && i + 1 < parent->childCount() ? TreeHandleOf(parent->child(i + 1)) : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const
{
    QTreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!t || !item) return nullptr;
    QTreeWidgetItem* parent = item->parent() ? item->parent() : t->invisibleRootItem();
    const int i = parent->indexOfChild(item);
    return i > 0 ? TreeHandleOf(parent->child(i - 1)) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = TreeItemOf(hItem);
    return item ? TreeHandleOf(item->parent()) : nullptr;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = TreeItemOf(hItem);
    return item && item->childCount() > 0;
}

// The root, first and last visible, drop highlight and caret codes ignore hItem. The others start
// from it.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    switch (nCode) {
    case TVGN_ROOT: return GetRootItem();
    case TVGN_NEXT: return GetNextSiblingItem(hItem);
    case TVGN_PREVIOUS: return GetPrevSiblingItem(hItem);
    case TVGN_PARENT: return GetParentItem(hItem);
    case TVGN_CHILD: return GetChildItem(hItem);
    case TVGN_FIRSTVISIBLE: return GetFirstVisibleItem();
    case TVGN_NEXTVISIBLE: return GetNextVisibleItem(hItem);
    case TVGN_PREVIOUSVISIBLE: return GetPrevVisibleItem(hItem);
    case TVGN_DROPHILITE: return GetDropHilightItem();
    case TVGN_CARET: return GetSelectedItem();
    case TVGN_LASTVISIBLE: return GetLastVisibleItem();
    default: return nullptr;
    }
}

HTREEITEM CTreeCtrl::GetFirstVisibleItem() const
{
    TreeWidget* t = TreeOf(this);
    if (!t || t->topLevelItemCount() == 0) return nullptr;
    // The view scrolls by rows: the scroll position is the top row's index.
    int skip = t->verticalScrollBar()->value();
    HTREEITEM h = GetRootItem();
    // A scroll position of 3 means three steps down from the root item.
    while (h && skip-- > 0) {
        HTREEITEM next = GetNextVisibleItem(h);
        // Keeps the last row reached if the scroll position is larger than the number of rows,
        // rather than returning null.
        if (!next) break;
        h = next;
    }
    return h;
}

// "Visible" means that all ancestors are expanded, so the result may lie below the window. An item
// inside a collapsed branch has no next row and gives null.
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM hItem) const
{
    QTreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!t || !item || !IsShown(item)) return nullptr;
    return TreeHandleOf(NextInOrder(t, item, item->isExpanded()));
}

HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM hItem) const
{
    QTreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!t || !item || !IsShown(item)) return nullptr;
    QTreeWidgetItem* parent = item->parent() ? item->parent() : t->invisibleRootItem();
    const int i = parent->indexOfChild(item);
    // The row above a first child is its parent.
    if (i <= 0) return TreeHandleOf(item->parent());
    // Otherwise it is the lowest open row under the previous sibling. With D after an expanded A
    // holding B and C, the row above D is C. With A collapsed it is A itself.
    QTreeWidgetItem* cur = parent->child(i - 1);
    while (cur->isExpanded() && cur->childCount() > 0) cur = cur->child(cur->childCount() - 1);
    return TreeHandleOf(cur);
}

// The last row of the expanded tree, whether or not it is scrolled into the window.
HTREEITEM CTreeCtrl::GetLastVisibleItem() const
{
    QTreeWidget* t = TreeOf(this);
    if (!t || t->topLevelItemCount() == 0) return nullptr;
    QTreeWidgetItem* cur = t->topLevelItem(t->topLevelItemCount() - 1);
    while (cur->isExpanded() && cur->childCount() > 0) cur = cur->child(cur->childCount() - 1);
    return TreeHandleOf(cur);
}

HTREEITEM CTreeCtrl::GetDropHilightItem() const
{
    TreeWidget* t = TreeOf(this);
    // A persistent index turns invalid when its row is removed, so a deleted drop target reads as
    // none and not as a dangling handle.
    return t && State()->dropItem.isValid() ? TreeHandleOf(t->ItemAtIndex(State()->dropItem)) : nullptr;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    QTreeWidget* t = TreeOf(this);
    // The caret is Qt's current item. The selected bit in the stored state is not consulted.
    return t ? TreeHandleOf(t->currentItem()) : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    return MoveCaret(hItem, TVC_UNKNOWN, TRUE);
}

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
    switch (nCode) {
    case TVGN_CARET: return SelectItem(hItem);
    case TVGN_FIRSTVISIBLE: return SelectSetFirstVisible(hItem);
    case TVGN_DROPHILITE: return SelectDropTarget(hItem);
    default: return FALSE;
    }
}

BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM hItem)
{
    TreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!t || !item) return FALSE;
    // An item under a collapsed ancestor has no row to scroll to, so the whole chain is opened
    // first.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        if (!p->isExpanded()) Expand(TreeHandleOf(p), TVE_EXPAND);
    t->scrollToItem(item, QAbstractItemView::PositionAtTop);
    return TRUE;
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem)
{
    TreeWidget* t = TreeOf(this);
    if (!t) return FALSE;
    // The old mark goes before the new one is set, so at most one item is the drop target. A null
    // hItem just clears it.
    if (QTreeWidgetItem* old = t->ItemAtIndex(State()->dropItem))
        SetItemState(TreeHandleOf(old), 0, TVIS_DROPHILITED);
    State()->dropItem = QPersistentModelIndex();
    if (QTreeWidgetItem* item = TreeItemOf(hItem)) {
        State()->dropItem = t->IndexOf(item);
        SetItemState(hItem, TVIS_DROPHILITED, TVIS_DROPHILITED);
    }
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    QTreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!t || !item) return 0;
    // Joins the stored bits with the two that Qt keeps itself, expansion and the current item, and
    // only then applies the mask.
    UINT state = StoredState(item);
    if (item->isExpanded()) state |= TVIS_EXPANDED;
    if (t->currentItem() == item) state |= TVIS_FOCUSED;
    return state & nStateMask;
}

// Handles focus, then expansion, then the stored bits. A FALSE from an early step leaves the later
// ones undone, but what was already changed stays changed.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    QTreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!t || !item) return FALSE;
    if (nStateMask & TVIS_FOCUSED) {
        if (nState & TVIS_FOCUSED) {
            if (!SelectItem(hItem)) return FALSE;
        } else if (t->currentItem() == item && !SelectItem(nullptr)) {
            return FALSE;
        }
    }
    if (nStateMask & TVIS_EXPANDED) {
        if (!Expand(hItem, (nState & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE)) return FALSE;
        // The item may be gone after expanding or collapsing, and the code below writes to it.
        if (!IsItem(hItem)) return FALSE;
    }
    const UINT stored = nStateMask & kTreeStoredStates;
    if (stored) {
        const UINT old = StoredState(item);
        // Bits outside the mask keep their old value. With selected and bold stored, a mask of
        // bold and a state of 0 leaves selected alone.
        const UINT now = (old & ~stored) | (nState & stored);
        if (now != old) {
            item->setData(0, kTreeStateRole, now);
            ShowState(item, now);
        }
    }
    return TRUE;
}

BOOL CTreeCtrl::GetItem(TVITEM* pItem) const
{
    if (!pItem) return FALSE;
    QTreeWidgetItem* item = TreeItemOf(pItem->hItem);
    if (!item) return FALSE;
    if (pItem->mask & TVIF_TEXT) {
        if (pItem->pszText && pItem->cchTextMax > 0) {
            const CString text = GetItemText(pItem->hItem);
            // cchTextMax includes the terminator, so one place is kept for it. A text of length 10
            // with cchTextMax 8 copies 7 and puts the zero at index 7.
            const int n = std::min(text.GetLength(), pItem->cchTextMax - 1);
            std::memcpy(pItem->pszText, static_cast<const char*>(text), static_cast<size_t>(n));
            pItem->pszText[n] = '\0';
        }
    }
    if (pItem->mask & TVIF_PARAM) pItem->lParam = static_cast<LPARAM>(GetItemData(pItem->hItem));
    // Only the bits the caller named in stateMask come back, so a zero mask gives a zero state.
    if (pItem->mask & TVIF_STATE) pItem->state = GetItemState(pItem->hItem, pItem->stateMask);
    if (pItem->mask & TVIF_CHILDREN) pItem->cChildren = item->childCount() > 0 ? 1 : 0;
    return TRUE;
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem)
{
    if (!pItem || !TreeItemOf(pItem->hItem)) return FALSE;
    BOOL ok = TRUE;
    // Each call stands to the left of "&& ok", so it runs even when an earlier part failed. The
    // result is TRUE only if all requested parts succeeded.
    if (pItem->mask & TVIF_TEXT) ok = SetItemText(pItem->hItem, pItem->pszText) && ok;
    if (pItem->mask & TVIF_PARAM) ok = SetItemData(pItem->hItem, static_cast<DWORD_PTR>(pItem->lParam)) && ok;
    if (pItem->mask & TVIF_STATE) ok = SetItemState(pItem->hItem, pItem->state, pItem->stateMask) && ok;
    return ok;
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = TreeItemOf(hItem);
    return item ? QStringToGbk(item->text(0)) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!item) return FALSE;
    item->setText(0, Q(lpszItem));
    return TRUE;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!item) return FALSE;
    // Stored as a 64-bit unsigned number, wide enough for a pointer passed as item data to come
    // back unchanged.
    item->setData(0, kTreeDataRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

// Returns 0 for a missing item as well as for one whose data is 0. Callers that must tell them
// apart need IsItem.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = TreeItemOf(hItem);
    return item ? static_cast<DWORD_PTR>(item->data(0, kTreeDataRole).toULongLong()) : 0;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    QTreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!t || !item) return FALSE;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        if (!p->isExpanded()) Expand(TreeHandleOf(p), TVE_EXPAND);
    // Expanding an ancestor may have cost the item its life, so it is looked up again before Qt is
    // given the pointer.
    if (IsItem(hItem)) t->scrollToItem(item);
    return TRUE;
}

// Sorts the direct children only, not deeper levels. Null and TVI_ROOT both mean the top-level
// items.
BOOL CTreeCtrl::SortChildren(HTREEITEM hItem)
{
    QTreeWidget* t = TreeOf(this);
    if (!t) return FALSE;
    QTreeWidgetItem* parent = hItem == TVI_ROOT || !hItem ? t->invisibleRootItem() : TreeItemOf(hItem);
    if (!parent) return FALSE;
    QTreeWidgetItem* caret = t->currentItem();
    // The items are taken out, reordered and put back, not recreated, so their handles and the
    // saved caret pointer stay valid.
    QList<QTreeWidgetItem*> kids = parent->takeChildren();
    // A stable sort keeps children whose texts differ only in case in the order they had.
    std::stable_sort(kids.begin(), kids.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return QStringToGbk(a->text(0)).CompareNoCase(QStringToGbk(b->text(0))) < 0;
    });
    parent->addChildren(kids);
    // Taking the children out lost their place in Qt's selection.
    for (QTreeWidgetItem* cur = t->topLevelItemCount() ? t->topLevelItem(0) : nullptr; cur;
         cur = NextInOrder(t, cur, true))
        ShowState(cur, StoredState(cur));
    // Taking the children out can move Qt's current item, so the caret is put back last.
    if (caret) static_cast<TreeWidget*>(t)->SetCaret(caret);
    return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = TreeItemOf(hItem);
    return item && item->checkState(0) == Qt::Checked;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck)
{
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!item) return FALSE;
    // An item that had no check state gets one here, and with it a box.
    item->setCheckState(0, fCheck ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

// --- geometry

int CTreeCtrl::GetItemHeight() const
{
    TreeWidget* t = TreeOf(this);
    if (!t) return 0;
    if (t->topLevelItemCount() > 0) {
        // The first top-level item stands for all rows. An empty tree, or an item without a
        // height, falls back to the font height plus 2.
        const int h = t->visualItemRect(t->topLevelItem(0)).height();
        if (h > 0) return h;
    }
    return QFontMetrics(t->font()).height() + 2;
}

UINT CTreeCtrl::GetVisibleCount() const
{
    TreeWidget* t = TreeOf(this);
    const int h = GetItemHeight();
    // Counts whole rows only: a viewport 105 high with rows of 20 gives 5.
    return t && h > 0 ? static_cast<UINT>(t->viewport()->height() / h) : 0;
}

UINT CTreeCtrl::GetIndent() const
{
    TreeWidget* t = TreeOf(this);
    return t ? static_cast<UINT>(t->indentation()) : 0;
}

namespace {

// Where the parts of an item's row lie, in viewport coordinates.
struct RowParts
{
    QRect row;        // the whole row
    int contentLeft;  // after the indent
    int buttonLeft;   // the expand button's column (== contentLeft without one)
    int checkRight;   // after the check box (== contentLeft without one)
    int textRight;    // end of the label
};

// Measures the row for GetItemRect and HitTest. On false the parts are left unset, so callers must
// not read them.
bool PartsOf(TreeWidget* t, QTreeWidgetItem* item, DWORD style, RowParts* parts)
{
    if (!IsShown(item)) return false;
    const QRect cell = t->visualItemRect(item);
    if (!cell.isValid()) {
        // Scrolled out of view: place it by its distance from the top row.
        return false;
    }
    // The row spans the viewport, or further when the cell ends beyond it. The 1 is added because
    // QRect::right() is the last pixel inside.
    parts->row = QRect(0, cell.top(), std::max(t->viewport()->width(), cell.right() + 1), cell.height());
    parts->contentLeft = cell.left();
    // A top-level item shows a button only if the tree also decorates its root level.
    const bool button = item->childCount() > 0 && (style & TVS_HASBUTTONS) && (item->parent() || t->rootIsDecorated());
    // The button takes the indent step just left of the content. With the cell at 40 and an
    // indentation of 20, it covers 20 to 39.
    parts->buttonLeft = button ? cell.left() - t->indentation() : cell.left();
    int x = cell.left();
    if (style & TVS_CHECKBOXES)
        x += t->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, t) +
             t->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, t);
    parts->checkRight = x;
    QFont f = t->font();
    // Bold text is wider, so the label must be measured in the weight it is drawn in.
    if (item->font(0).bold()) f.setBold(true);
    const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    // One margin on each side of the text: a start of 56, a text 50 wide and a margin of 3 end the
    // label at 112.
    parts->textRight = x + QFontMetrics(f).horizontalAdvance(item->text(0)) + 2 * margin;
    return true;
}

}  // namespace

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    TreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!t || !item || !lpRect || !IsShown(item)) return FALSE;
    RowParts parts;
    if (!PartsOf(t, item, GetStyle(), &parts)) {
        // Outside the view: the row's place counted from the top row.
        const int h = GetItemHeight();
        int n = 0;
        HTREEITEM top = GetFirstVisibleItem();
        HTREEITEM cur = top;
        // Counts rows downward from the top row first. Only if the item is not met does the second
        // walk go upward with negative counts. With rows 20 high, an item two rows above the top
        // gets -40 to -20.
        while (cur && cur != hItem) {
            cur = GetNextVisibleItem(cur);
            ++n;
        }
        if (!cur) {
            n = 0;
            for (cur = top; cur && cur != hItem; cur = GetPrevVisibleItem(cur)) --n;
            if (!cur) return FALSE;
        }
        *lpRect = CRect(0, n * h, t->viewport()->width(), (n + 1) * h);
        return TRUE;
    }
    // A QRect built from two points includes both corners, while textRight is one past the label,
    // hence the -1.
    const QRect r = bTextOnly ? QRect(QPoint(parts.checkRight, parts.row.top()),
                                      QPoint(parts.textRight - 1, parts.row.bottom()))
                              : parts.row;
    *lpRect = FromQRect(r);
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info{};
    info.pt = pt;
    HTREEITEM h = HitTest(&info);
    if (pFlags) *pFlags = info.flags;
    return h;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pInfo) const
{
    if (!pInfo) return nullptr;
    pInfo->hItem = nullptr;
    pInfo->flags = 0;
    TreeWidget* t = TreeOf(this);
    if (!t) return nullptr;
    const QRect client = t->viewport()->rect();
    const int x = pInfo->pt.x, y = pInfo->pt.y;
    if (x < client.left()) pInfo->flags |= TVHT_TOLEFT;
    if (x > client.right()) pInfo->flags |= TVHT_TORIGHT;
    if (y < client.top()) pInfo->flags |= TVHT_ABOVE;
    if (y > client.bottom()) pInfo->flags |= TVHT_BELOW;
    // A point outside the client area hits no item. The flags may combine, so a point beyond the
    // top left corner is both above and to the left.
    if (pInfo->flags) return nullptr;
    // The row is looked up just inside the first column and not at the point's own x, so a point
    // right of the column still finds its row. Scrolled 30 pixels sideways, the column starts at
    // -30 and the probe is clamped to 0.
    const int probeX = std::clamp(t->header()->sectionViewportPosition(0) + 1, 0, std::max(0, client.right()));
    QTreeWidgetItem* item = t->itemAt(QPoint(probeX, y));
    RowParts parts;
    if (!item || !PartsOf(t, item, GetStyle(), &parts)) {
        pInfo->flags = TVHT_NOWHERE;
        return nullptr;
    }
    pInfo->hItem = TreeHandleOf(item);
    // The part edges never decrease from left to right, so the first test that holds names the
    // part. A part the item lacks has zero width and cannot match.
    if (x < parts.buttonLeft) pInfo->flags = TVHT_ONITEMINDENT;
    else if (x < parts.contentLeft) pInfo->flags = TVHT_ONITEMBUTTON;
    else if (x < parts.checkRight) pInfo->flags = TVHT_ONITEMSTATEICON;
    else if (x < parts.textRight) pInfo->flags = TVHT_ONITEMLABEL;
    else pInfo->flags = TVHT_ONITEMRIGHT;
    return pInfo->hItem;
}

// --- scrolling

int CTreeCtrl::GetScrollPos(int nBar) const
{
    TreeWidget* t = TreeOf(this);
    if (!t) return 0;
    return nBar == SB_VERT ? t->verticalScrollBar()->value() : nBar == SB_HORZ ? t->horizontalScrollBar()->value() : 0;
}

BOOL CTreeCtrl::ScrollLines(int nBar, int nLines)
{
    TreeWidget* t = TreeOf(this);
    if (!t || (nBar != SB_VERT && nBar != SB_HORZ)) return FALSE;
    QScrollBar* bar = nBar == SB_VERT ? t->verticalScrollBar() : t->horizontalScrollBar();
    // The vertical bar counts rows, so a line is one unit. The horizontal bar moves by a row's
    // height for each line.
    const int step = nBar == SB_VERT ? 1 : std::max(1, GetItemHeight());
    const int old = bar->value();
    bar->setValue(old + nLines * step);
    // Qt clamps the value to the bar's range. From 10 with a maximum of 12, five lines stop at 12
    // and give TRUE, and a second call gives FALSE.
    return bar->value() != old;
}

void CTreeCtrl::InvalidateItem(HTREEITEM hItem, BOOL bTextOnly)
{
    TreeWidget* t = TreeOf(this);
    CRect rc;
    // An item under a collapsed ancestor has no rectangle, so nothing is repainted for it.
    if (t && GetItemRect(hItem, &rc, bTextOnly)) t->viewport()->update(ToQRect(rc));
}
