// In-place label editing of the tree control: a line edit over the item's
// label; Enter or losing the focus ends it, Escape cancels.
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "platform/Gbk.h"
#include "platform/TreeCtrlPrivate.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

namespace {

TreeWidget* TreeOf(const CWnd* w)
{
    return dynamic_cast<TreeWidget*>(w->m_hWnd);
}

// Watches the edit box's keys and focus for the tree.
class EditWatcher : public QObject
{
public:
    EditWatcher(TreeWidget* tree, QObject* parent) : QObject(parent), m_tree(tree) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Escape) {
                e->accept();
                Cancel(qobject_cast<QLineEdit*>(o));
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                e->accept();
                if (CTreeCtrl* owner = m_tree ? m_tree->Owner() : nullptr) owner->EndEditLabelNow(FALSE);
                return true;
            }
            return false;
        }
        case QEvent::ShortcutOverride: {
            // The dialog's default button must not see these.
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                e->accept();
                return true;
            }
            return false;
        }
        case QEvent::FocusOut:
            if (CTreeCtrl* owner = m_tree ? m_tree->Owner() : nullptr) owner->EndEditLabelNow(m_tree->state.editCancelled);
            return false;
        default: return false;
        }
    }

private:
    // Esc: the typed text is dropped first, so that whatever ends the edit
    // from here on (the dialog's cancel, the focus moving on as a window
    // closes) takes none of it. In a dialog Esc is then the dialog's cancel,
    // as a dialog manager gives it, and the dialog decides what the dropped
    // edit means (an item made for it may go); an edit still open after
    // that ends cancelled.
    void Cancel(QLineEdit* box)
    {
        if (!m_tree || !box || m_tree->state.editBox != box) return;
        m_tree->state.editCancelled = true;
        box->setText(m_tree->state.editStartText);
        QPointer<TreeWidget> tree = m_tree;
        if (auto* dlg = qobject_cast<QDialog*>(box->window())) dlg->reject();
        if (!tree) return;
        CTreeCtrl* owner = tree->Owner();
        if (owner && tree->state.editBox == box) owner->EndEditLabelNow(TRUE);
    }

    QPointer<TreeWidget> m_tree;
};

}  // namespace

CEdit* CTreeCtrl::EditLabel(HTREEITEM hItem)
{
    TreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    // No new edit while the end of one is being told to the parent.
    if (!t || !item || State()->ending || !IsItem(hItem)) return nullptr;
    if (State()->editBox) EndEditLabelNow(FALSE);
    if (!TreeOf(this) || !IsItem(hItem) || State()->editBox) return nullptr;
    State()->editTimer->stop();
    EnsureVisible(hItem);
    if (!IsItem(hItem)) return nullptr;

    CString text = GetItemText(hItem);
    NMTVDISPINFO di{};
    di.hdr.code = TVN_BEGINLABELEDIT;
    di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_TEXT;
    di.item.hItem = hItem;
    di.item.lParam = static_cast<LPARAM>(GetItemData(hItem));
    di.item.stateMask = 0xFFFF;
    di.item.state = GetItemState(hItem, 0xFFFF);
    di.item.pszText = text.GetBuffer(text.GetLength() + 1);
    di.item.cchTextMax = text.GetLength() + 1;
    const LRESULT refused = NotifyParent(&di.hdr);
    text.ReleaseBuffer();
    if (refused || !TreeOf(this) || !IsItem(hItem) || State()->editBox) return nullptr;

    auto* box = new QLineEdit(t->viewport());
    box->setText(item->text(0));
    box->setFont(t->font());
    box->setFrame(true);
    CRect rc;
    GetItemRect(hItem, &rc, TRUE);
    QRect r = ToQRect(rc);
    const int minWidth = box->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 4;
    r.setWidth(std::max(r.width() + minWidth, minWidth * 2));
    if (r.right() >= t->viewport()->width()) r.setRight(std::max(r.left() + minWidth, t->viewport()->width() - 1));
    r.setHeight(std::max(r.height(), box->sizeHint().height()));
    box->setGeometry(r);
    box->selectAll();
    box->installEventFilter(new EditWatcher(t, box));
    State()->editBox = box;
    State()->editItem = t->IndexOf(item);
    State()->editStartText = box->text();
    State()->editCancelled = false;
    State()->edit = std::make_unique<CEdit>();
    State()->edit->Attach(box);
    box->show();
    box->setFocus(Qt::OtherFocusReason);
    return State()->edit.get();
}

CEdit* CTreeCtrl::GetEditControl() const
{
    return State()->editBox ? State()->edit.get() : nullptr;
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL bCancel)
{
    TreeWidget* t = TreeOf(this);
    if (!t) return FALSE;
    QPointer<QLineEdit> box = State()->editBox;
    if (!box || State()->ending) return FALSE;
    State()->ending = true;
    QTreeWidgetItem* item = t->ItemAtIndex(State()->editItem);
    const HTREEITEM hItem = TreeHandleOf(item);
    CString text = QStringToGbk(box->text());
    LRESULT take = 0;
    if (item) {
        NMTVDISPINFO di{};
        di.hdr.code = TVN_ENDLABELEDIT;
        di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT;
        di.item.hItem = hItem;
        di.item.lParam = static_cast<LPARAM>(GetItemData(hItem));
        di.item.pszText = bCancel ? nullptr : text.GetBuffer(text.GetLength() + 1);
        di.item.cchTextMax = bCancel ? 0 : text.GetLength() + 1;
        take = NotifyParent(&di.hdr);
        if (!bCancel) text.ReleaseBuffer();
    }
    // The parent may have destroyed the tree or the item meanwhile.
    if (!TreeOf(this)) return TRUE;
    if (take && !bCancel && item && IsItem(hItem)) SetItemText(hItem, text);
    const bool hadFocus = box && box->hasFocus();
    if (State()->edit) State()->edit->Detach();
    State()->edit.reset();
    State()->editBox = nullptr;
    State()->editItem = QPersistentModelIndex();
    State()->editCancelled = false;
    State()->ending = false;
    if (box) {
        // The watcher has no meta-object of its own, so findChild cannot tell
        // it apart from the box's other children: its type does.
        for (QObject* child : box->children())
            if (auto* watcher = dynamic_cast<EditWatcher*>(child)) delete watcher;
        box->hide();
        box->deleteLater();
    }
    if (hadFocus) t->setFocus(Qt::OtherFocusReason);
    return TRUE;
}
