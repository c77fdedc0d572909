// The tree control over QTreeWidget; an item handle is the item itself.
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>

#include "platform/ControlsList.h"
#include "platform/Gbk.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

HTREEITEM TreeItemSentinel(int n)
{
    // Values no item can have, as the system's markers are.
    return reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(-0x10000 + n));
}

namespace {

constexpr int kDataRole = Qt::UserRole;

QTreeWidgetItem* ItemOf(HTREEITEM h)
{
    if (!h || h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST || h == TVI_SORT) return nullptr;
    return reinterpret_cast<QTreeWidgetItem*>(h);
}

HTREEITEM HandleOf(QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(item);
}

CTreeCtrl* OwnerOf(QWidget* w)
{
    return dynamic_cast<CTreeCtrl*>(CWnd::FromHandlePermanent(w));
}

class TreeWidget : public QTreeWidget
{
protected:
    void Send(int code)
    {
        if (CTreeCtrl* owner = OwnerOf(this)) {
            NMHDR hdr{};
            hdr.code = code;
            owner->NotifyParent(&hdr);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QPointer<QTreeWidget> guard(this);
        QTreeWidget::mouseReleaseEvent(e);
        if (!guard) return;
        if (e->button() == Qt::LeftButton) Send(NM_CLICK);
        else if (e->button() == Qt::RightButton) Send(NM_RCLICK);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QPointer<QTreeWidget> guard(this);
        QTreeWidget::mouseDoubleClickEvent(e);
        if (guard && e->button() == Qt::LeftButton) Send(NM_DBLCLK);
    }
};

QTreeWidget* TreeOf(const CWnd* w)
{
    return qobject_cast<QTreeWidget*>(w->m_hWnd);
}

int CountBelow(QTreeWidgetItem* item)
{
    int n = item->childCount();
    for (int i = 0; i < item->childCount(); ++i) n += CountBelow(item->child(i));
    return n;
}

}  // namespace

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* t = new TreeWidget;
    t->setColumnCount(1);
    t->setHeaderHidden(true);
    t->setRootIsDecorated((dwStyle & TVS_LINESATROOT) != 0);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!(dwStyle & WS_BORDER)) t->setFrameShape(QFrame::NoFrame);
    if (!AttachControl(t, dwStyle, rect, pParentWnd, nID)) return FALSE;
    QObject::connect(t, &QTreeWidget::currentItemChanged, [t](QTreeWidgetItem* now, QTreeWidgetItem* old) {
        if (CTreeCtrl* owner = OwnerOf(t)) {
            NMTREEVIEW nm{};
            nm.hdr.code = TVN_SELCHANGED;
            nm.itemOld = HandleOf(old);
            nm.itemNew = HandleOf(now);
            owner->NotifyParent(&nm.hdr);
        }
    });
    QObject::connect(t, &QTreeWidget::itemExpanded, [t](QTreeWidgetItem* item) {
        if (CTreeCtrl* owner = OwnerOf(t)) {
            NMTREEVIEW nm{};
            nm.hdr.code = TVN_ITEMEXPANDED;
            nm.action = TVE_EXPAND;
            nm.itemNew = HandleOf(item);
            owner->NotifyParent(&nm.hdr);
        }
    });
    return TRUE;
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    QTreeWidget* t = TreeOf(this);
    if (!t) return nullptr;
    QTreeWidgetItem* parent = ItemOf(hParent);
    auto* item = new QTreeWidgetItem;
    item->setText(0, Q(lpszItem));
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
    if (GetStyle() & TVS_CHECKBOXES) item->setCheckState(0, Qt::Unchecked);
    const int count = parent ? parent->childCount() : t->topLevelItemCount();
    auto childAt = [&](int i) { return parent ? parent->child(i) : t->topLevelItem(i); };
    int at = count;
    if (hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (hInsertAfter == TVI_SORT) {
        const CString text = lpszItem ? lpszItem : "";
        at = 0;
        while (at < count && QStringToGbk(childAt(at)->text(0)).CompareNoCase(text) <= 0) ++at;
    } else if (QTreeWidgetItem* after = ItemOf(hInsertAfter)) {
        for (int i = 0; i < count; ++i)
            if (childAt(i) == after) at = i + 1;
    }
    if (parent) parent->insertChild(at, item);
    else t->insertTopLevelItem(at, item);
    return HandleOf(item);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int, int, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(lpszItem, hParent, hInsertAfter);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    if (hItem == TVI_ROOT) return DeleteAllItems();
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item || !TreeOf(this)) return FALSE;
    delete item;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    QTreeWidget* t = TreeOf(this);
    if (!t) return FALSE;
    t->clear();
    return TRUE;
}

UINT CTreeCtrl::GetCount() const
{
    QTreeWidget* t = TreeOf(this);
    return t ? static_cast<UINT>(CountBelow(t->invisibleRootItem())) : 0;
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    QTreeWidget* t = TreeOf(this);
    return t && t->topLevelItemCount() > 0 ? HandleOf(t->topLevelItem(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const
{
    if (hItem == TVI_ROOT) return GetRootItem();
    QTreeWidgetItem* item = ItemOf(hItem);
    return item && item->childCount() > 0 ? HandleOf(item->child(0)) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const
{
    QTreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!t || !item) return nullptr;
    QTreeWidgetItem* parent = item->parent() ? item->parent() : t->invisibleRootItem();
    const int i = parent->indexOfChild(item);
    return i >= 0 && i + 1 < parent->childCount() ? HandleOf(parent->child(i + 1)) : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const
{
    QTreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!t || !item) return nullptr;
    QTreeWidgetItem* parent = item->parent() ? item->parent() : t->invisibleRootItem();
    const int i = parent->indexOfChild(item);
    return i > 0 ? HandleOf(parent->child(i - 1)) : nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(hItem);
    return item ? HandleOf(item->parent()) : nullptr;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(hItem);
    return item && item->childCount() > 0;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    QTreeWidget* t = TreeOf(this);
    return t ? HandleOf(t->currentItem()) : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    QTreeWidget* t = TreeOf(this);
    if (!t) return FALSE;
    QTreeWidgetItem* item = ItemOf(hItem);
    t->setCurrentItem(item);
    if (item) t->scrollToItem(item);
    return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(hItem);
    return item ? QStringToGbk(item->text(0)) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item) return FALSE;
    item->setText(0, Q(lpszItem));
    return TRUE;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item) return FALSE;
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(hItem);
    return item ? static_cast<DWORD_PTR>(item->data(0, kDataRole).toULongLong()) : 0;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item) return FALSE;
    switch (nCode) {
    case TVE_EXPAND: item->setExpanded(true); break;
    case TVE_COLLAPSE: item->setExpanded(false); break;
    case TVE_TOGGLE: item->setExpanded(!item->isExpanded()); break;
    default: return FALSE;
    }
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    QTreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!t || !item) return FALSE;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    t->scrollToItem(item);
    return TRUE;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem)
{
    QTreeWidget* t = TreeOf(this);
    if (!t) return FALSE;
    QTreeWidgetItem* parent = hItem == TVI_ROOT || !hItem ? t->invisibleRootItem() : ItemOf(hItem);
    if (!parent) return FALSE;
    QList<QTreeWidgetItem*> kids = parent->takeChildren();
    std::stable_sort(kids.begin(), kids.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return QStringToGbk(a->text(0)).CompareNoCase(QStringToGbk(b->text(0))) < 0;
    });
    parent->addChildren(kids);
    return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const
{
    QTreeWidgetItem* item = ItemOf(hItem);
    return item && item->checkState(0) == Qt::Checked;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck)
{
    QTreeWidgetItem* item = ItemOf(hItem);
    if (!item) return FALSE;
    item->setCheckState(0, fCheck ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt) const
{
    QTreeWidget* t = TreeOf(this);
    if (!t) return nullptr;
    return HandleOf(t->itemAt(t->viewport()->mapFrom(t, QPoint(pt.x, pt.y))));
}
