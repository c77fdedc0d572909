// The tree control's widget and behaviour: the caret, expanding, the mouse
// (click, drag, double click, the slow second click that edits a label),
// the keys, and the notifications to the parent.
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

#include "platform/Gbk.h"
#include "platform/TreeCtrlPrivate.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

namespace {

// The cast gives null for a control that has no window and for a handle to any other kind of
// widget. Callers therefore also use it as a test: after the parent has been notified, a null
// result means the tree is gone.
TreeWidget* TreeOf(const CWnd* w)
{
    return dynamic_cast<TreeWidget*>(w->m_hWnd);
}

// Looks at strict ancestors only: an item is not below itself, and a null item is below nothing.
// Expand relies on this to leave the caret alone when it already sits on the item being collapsed.
bool Below(QTreeWidgetItem* item, QTreeWidgetItem* ancestor)
{
    for (QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

}  // namespace

// --- the widget

TreeWidget::TreeWidget()
{
    setColumnCount(1);
    setHeaderHidden(true);
    // In this mode selecting one item does not deselect another, so MoveCaret takes TVIS_SELECTED
    // off the old caret itself.
    setSelectionMode(QAbstractItemView::MultiSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformRowHeights(true);
    // Rows with room above and below the glyphs: the first keeps off the
    // frame line.
    setItemDelegate(NewListRowDelegate(this, 3));
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAutoScroll(false);
    // Moves arrive with no button down as well, so OnMouseMove has to check that a press is being
    // tracked.
    viewport()->setMouseTracking(true);
}

CTreeCtrl* TreeWidget::Owner() const
{
    return dynamic_cast<CTreeCtrl*>(CWnd::FromHandlePermanent(const_cast<TreeWidget*>(this)));
}

// The caret is Qt's current index. NoUpdate keeps the selection as it is, so the caller sets the
// selected state separately; a null item leaves the tree without a caret.
void TreeWidget::SetCaret(QTreeWidgetItem* item)
{
    selectionModel()->setCurrentIndex(item ? indexFromItem(item) : QModelIndex(), QItemSelectionModel::NoUpdate);
}

// True means the event is used up and Qt's item view must not see it, which also holds for a
// button that has no message here, such as the middle one. False is returned only without an owner
// or for another event type.
bool TreeWidget::RouteMouse(QEvent* e, QPoint pos)
{
    CTreeCtrl* owner = Owner();
    if (!owner) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    UINT message = 0;
    const Qt::MouseButton b = me->button();
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        message = b == Qt::LeftButton ? WM_LBUTTONDOWN : b == Qt::RightButton ? WM_RBUTTONDOWN : 0;
        break;
    case QEvent::MouseButtonRelease:
        message = b == Qt::LeftButton ? WM_LBUTTONUP : b == Qt::RightButton ? WM_RBUTTONUP : 0;
        break;
    case QEvent::MouseButtonDblClick:
        message = b == Qt::LeftButton ? WM_LBUTTONDBLCLK : b == Qt::RightButton ? WM_RBUTTONDBLCLK : 0;
        break;
    case QEvent::MouseMove: message = WM_MOUSEMOVE; break;
    default: return false;
    }
    e->accept();
    // The position is packed as two 16-bit halves, x in the low one: (10, 20) becomes 0x0014000A.
    // The handler may run the parent's code, so no member is used after this call.
    if (message)
        owner->DispatchToHandlers(message, MouseFlags(me->buttons(), me->modifiers()), MAKELPARAM(pos.x(), pos.y()));
    return true;
}

bool TreeWidget::viewportEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return RouteMouse(e, static_cast<QMouseEvent*>(e)->position().toPoint());
    default: return QTreeWidget::viewportEvent(e);
    }
}

bool TreeWidget::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // The tree itself has the mouse captured: the same handlers, in the
        // coordinates of the item area. (Presses on the frame do nothing.)
        if (QWidget::mouseGrabber() != this) return QTreeWidget::event(e);
        // Positions arrive relative to the whole widget, frame included. With the item area
        // starting at (1, 1), a press at (11, 21) is handed on as (10, 20), the same as
        // viewportEvent would give.
        return RouteMouse(e, viewport()->mapFrom(this, static_cast<QMouseEvent*>(e)->position().toPoint()));
    default: return QTreeWidget::event(e);
    }
}

void TreeWidget::keyPressEvent(QKeyEvent* e)
{
    CTreeCtrl* owner = Owner();
    const UINT vk = VirtualKeyFromQtKey(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
    // An ignored key event goes on to the parent widget, so keys without a virtual key code are
    // not swallowed here.
    if (!owner || !vk) {
        e->ignore();
        return;
    }
    // These bits become the high half of the message's lParam, above a repeat count of 1: scan
    // code 0x1C held down gives flags 0x401C and lParam 0x401C0001.
    UINT flags = e->nativeScanCode() & 0xFF;
    if (e->isAutoRepeat()) flags |= KF_REPEAT;
    // While the control holds the mouse (a press being followed) every key
    // is its own; otherwise the keys a dialog acts on are left to it.
    const bool captured = QWidget::mouseGrabber() == this;
    // The capture was looked up before this call because a handler may release the mouse in answer
    // to the key, and that key still belongs to the control.
    owner->DispatchToHandlers(WM_KEYDOWN, vk, MAKELPARAM(1, flags));
    if (!captured && (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB)) e->ignore();
    else e->accept();
}

// Starts again from the application's palette each time, so the colours set for the unfocused
// state vanish once the focus is back.
void TreeWidget::ShowSelectionFor(bool bFocused)
{
    CTreeCtrl* owner = Owner();
    QPalette pal = QApplication::palette(this);
    if (!bFocused) {
        const bool always = owner && (owner->GetStyle() & TVS_SHOWSELALWAYS);
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            // Base is the background colour of the rows, so a selected row then looks like any
            // other.
            pal.setColor(g, QPalette::Highlight, pal.color(g, always ? QPalette::Button : QPalette::Base));
            pal.setColor(g, QPalette::HighlightedText, pal.color(g, QPalette::Text));
        }
    }
    setPalette(pal);
    viewport()->update();
}

void TreeWidget::focusInEvent(QFocusEvent* e)
{
    // Not the item view's: it would make the first row the caret.
    QAbstractScrollArea::focusInEvent(e);
    ShowSelectionFor(true);
}

void TreeWidget::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    ShowSelectionFor(false);
}

// --- creation

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* t = new TreeWidget;
    t->setRootIsDecorated((dwStyle & TVS_LINESATROOT) != 0);
    if (!(dwStyle & WS_BORDER)) t->setFrameShape(QFrame::NoFrame);
    if (!AttachControl(t, dwStyle, rect, pParentWnd, nID)) return FALSE;
    // Has to follow AttachControl: ShowSelectionFor reads the style through the owner, which is
    // found by the attached handle.
    t->ShowSelectionFor(t->hasFocus());
    TreeState& state = t->state;
    // The timer is a child of the widget and the widget is also the connection's context, so the
    // lambda cannot run with a dead pointer.
    state.editTimer = new QTimer(t);
    state.editTimer->setSingleShot(true);
    QObject::connect(state.editTimer, &QTimer::timeout, t, [t]() {
        // The persistent index turns invalid when its item is removed, which gives a null item
        // here. The edit also opens only if the item is still the caret, since keys or the program
        // may have moved it during the wait.
        QTreeWidgetItem* item = t->ItemAtIndex(t->state.editTimerItem);
        t->state.editTimerItem = QPersistentModelIndex();
        CTreeCtrl* owner = t->Owner();
        if (owner && item && t->currentItem() == item) owner->EditLabel(TreeHandleOf(item));
    });
    return TRUE;
}

// --- notifications

namespace {

void FillItem(const CTreeCtrl* tree, HTREEITEM h, TVITEM* out)
{
    // A null handle leaves the caller's zeroed struct untouched, so the parent sees a null hItem,
    // for example as the old item when there was no caret.
    if (!h) return;
    out->mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    out->hItem = h;
    out->lParam = static_cast<LPARAM>(tree->GetItemData(h));
    out->stateMask = 0xFFFF;
    out->state = tree->GetItemState(h, 0xFFFF);
}

}  // namespace

LRESULT CTreeCtrl::NotifySelection(int nCode, UINT nAction, HTREEITEM hOld, HTREEITEM hNew)
{
    NMTREEVIEW nm{};
    nm.hdr.code = nCode;
    nm.action = nAction;
    FillItem(this, hOld, &nm.itemOld);
    FillItem(this, hNew, &nm.itemNew);
    return NotifyParent(&nm.hdr);
}

// --- the caret and expanding

BOOL CTreeCtrl::MoveCaret(HTREEITEM hItem, UINT nAction, BOOL bVetoable)
{
    // Asks the parent, takes the selected state off the old caret, opens the new item's ancestors,
    // sets the caret and then reports it. The parent's code can run at several of these steps, so
    // handles are checked again after them. A null hItem clears the caret.
    TreeWidget* t = TreeOf(this);
    if (!t) return FALSE;
    QTreeWidgetItem* item = TreeItemOf(hItem);
    QTreeWidgetItem* old = t->currentItem();
    // No notification is sent when the caret stays where it is; the item is only brought into
    // view.
    if (item == old) {
        if (item) EnsureVisible(hItem);
        return TRUE;
    }
    // The parent is asked even when bVetoable is FALSE, but its refusal then has no effect. Expand
    // uses this to get the caret out of a branch that is already collapsed.
    if (NotifySelection(TVN_SELCHANGING, nAction, TreeHandleOf(old), hItem) && bVetoable) return FALSE;
    // The parent may have changed the tree while it was asked.
    if (!TreeOf(this) || (item && !IsItem(hItem))) return FALSE;
    // Read again because the parent may have moved the caret or deleted the old item while
    // answering.
    old = t->currentItem();
    if (old && IsItem(TreeHandleOf(old))) SetItemState(TreeHandleOf(old), 0, TVIS_SELECTED);
    if (item) {
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            if (!p->isExpanded()) Expand(TreeHandleOf(p), TVE_EXPAND);
        if (!IsItem(hItem)) return FALSE;
    }
    t->SetCaret(item);
    if (item) {
        SetItemState(hItem, TVIS_SELECTED, TVIS_SELECTED);
        t->scrollToItem(item);
    }
    NotifySelection(TVN_SELCHANGED, nAction, TreeHandleOf(old), hItem);
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    TreeWidget* t = TreeOf(this);
    QTreeWidgetItem* item = TreeItemOf(hItem);
    if (!t || !item) return FALSE;
    // The low two bits hold the action and TVE_COLLAPSERESET is a separate flag: 0x8001 gives
    // TVE_COLLAPSE with reset true.
    const UINT action = nCode & 0x3;
    const bool reset = (nCode & TVE_COLLAPSERESET) != 0;
    bool expand;
    switch (action) {
    case TVE_EXPAND: expand = true; break;
    case TVE_COLLAPSE: expand = false; break;
    case TVE_TOGGLE: expand = !item->isExpanded(); break;
    default: return FALSE;
    }
    if (expand && item->childCount() == 0) return FALSE;
    // Already in the wanted state, so the parent is not notified; a reset still deletes the
    // children of a collapsed item.
    if (expand == item->isExpanded()) {
        if (!expand && reset) qDeleteAll(item->takeChildren());
        return TRUE;
    }
    NMTREEVIEW nm{};
    nm.hdr.code = TVN_ITEMEXPANDING;
    // A toggle is reported as the direction it turned out to be, so the parent never sees
    // TVE_TOGGLE.
    nm.action = expand ? TVE_EXPAND : (TVE_COLLAPSE | (reset ? TVE_COLLAPSERESET : 0));
    FillItem(this, hItem, &nm.itemNew);
    if (NotifyParent(&nm.hdr)) return FALSE;
    if (!TreeOf(this) || !IsItem(hItem)) return FALSE;
    item->setExpanded(expand);
    if (!expand) {
        // The caret does not stay hidden: it moves to the collapsed item.
        if (Below(t->currentItem(), item)) MoveCaret(hItem, TVC_UNKNOWN, FALSE);
        // Moving the caret notified the parent, which may have deleted the item. The collapse
        // itself has happened, hence TRUE.
        if (!IsItem(hItem)) return TRUE;
        // Comes after the caret has moved up, so the caret's item is not among those deleted.
        // takeChildren hands over ownership, which is why they are deleted here.
        if (reset) qDeleteAll(item->takeChildren());
    }
    nm.hdr.code = TVN_ITEMEXPANDED;
    // Filled again so that the state sent is the one after the change.
    FillItem(this, hItem, &nm.itemNew);
    NotifyParent(&nm.hdr);
    return TRUE;
}

// --- the mouse

void CTreeCtrl::OnLButtonDown(UINT, CPoint point)
{
    PressButton(1, point);
}

void CTreeCtrl::OnRButtonDown(UINT, CPoint point)
{
    PressButton(2, point);
}

void CTreeCtrl::PressButton(int nButton, CPoint point)
{
    TreeWidget* t = TreeOf(this);
    if (!t) return;
    EndEditLabelNow(FALSE);
    // A new press calls off a label edit still waiting from the click before.
    State()->editTimer->stop();
    UINT hit = 0;
    HTREEITEM h = HitTest(point, &hit);
    QPointer<QWidget> guard(t);
    const bool left = nButton == 1;
    if (left && h && (hit & TVHT_ONITEMBUTTON)) {
        Expand(h, TVE_TOGGLE);
    } else if (left && h && (hit & TVHT_ONITEMSTATEICON) && (GetStyle() & TVS_CHECKBOXES)) {
        SetCheck(h, !GetCheck(h));
    } else if (h && (hit & (TVHT_ONITEM | ((GetStyle() & TVS_FULLROWSELECT) ? TVHT_ONITEMRIGHT : 0)))) {
        // Click or drag: the release or the moves decide.
        TreeState* s = State();
        s->pressButton = nButton;
        s->pressPoint = QPoint(point.x, point.y);
        // Kept as a persistent index, not a pointer: if the item is removed before the release,
        // the lookup gives null instead of a dangling item.
        s->pressItem = t->IndexOf(TreeItemOf(h));
        s->pressHit = hit;
        // Noted at the press because only a click on an item that was the caret beforehand may
        // open the label edit; the first click just moves the caret there.
        s->pressOnCaret = left && t->currentItem() == TreeItemOf(h);
        // Without drag and drop there is nothing to wait for.
        if (GetStyle() & TVS_DISABLEDRAGDROP) ClickItem(nButton);
    } else {
        // A press that hits no item is reported at once and not tracked, so its release does
        // nothing.
        NMHDR hdr{};
        hdr.code = left ? NM_CLICK : NM_RCLICK;
        NotifyParent(&hdr);
    }
    // The calls above may have let the parent destroy the tree, so the focus is set only if the
    // widget survived.
    if (guard && TreeOf(this)) SetFocus();
}

void CTreeCtrl::ClickItem(int nButton)
{
    TreeWidget* t = TreeOf(this);
    if (!t) return;
    QTreeWidgetItem* item = t->ItemAtIndex(State()->pressItem);
    const UINT hit = State()->pressHit;
    const bool onCaret = State()->pressOnCaret;
    // The press is copied and cleared before the parent is told, so messages handled during the
    // notification cannot complete the same click twice.
    State()->pressButton = 0;
    State()->pressItem = QPersistentModelIndex();
    NMHDR hdr{};
    hdr.code = nButton == 1 ? NM_CLICK : NM_RCLICK;
    // A non-zero answer means the parent took the click.
    if (NotifyParent(&hdr) || nButton != 1 || !item || !TreeOf(this)) return;
    if (!IsItem(TreeHandleOf(item))) return;
    if ((GetStyle() & TVS_EDITLABELS) && (hit & TVHT_ONITEMLABEL) && onCaret && t->currentItem() == item)
        StartLabelEditTimer(TreeHandleOf(item));
    else
        MoveCaret(TreeHandleOf(item), TVC_BYMOUSE, TRUE);
}

void CTreeCtrl::StartLabelEditTimer(HTREEITEM hItem)
{
    TreeWidget* t = TreeOf(this);
    if (!t) return;
    State()->editTimerItem = t->IndexOf(TreeItemOf(hItem));
    // Waits one double-click interval, so the second press of a double click can stop the timer
    // before the edit opens.
    State()->editTimer->start(QApplication::doubleClickInterval());
}

void CTreeCtrl::OnMouseMove(UINT, CPoint point)
{
    TreeWidget* t = TreeOf(this);
    if (!t || !State()->pressButton) return;
    const QPoint d = QPoint(point.x, point.y) - State()->pressPoint;
    const int limit = QApplication::startDragDistance();
    // The distance must be exceeded on one axis: with a limit of 10, a move by (10, 3) is still a
    // click and one by (11, 0) starts a drag.
    if (std::abs(d.x()) <= limit && std::abs(d.y()) <= limit) return;
    const int button = State()->pressButton;
    QTreeWidgetItem* item = t->ItemAtIndex(State()->pressItem);
    // Ending the press here means one drag notification per press and no click at the release.
    State()->pressButton = 0;
    State()->pressItem = QPersistentModelIndex();
    if (!item || (GetStyle() & TVS_DISABLEDRAGDROP)) return;
    NMTREEVIEW nm{};
    nm.hdr.code = button == 1 ? TVN_BEGINDRAG : TVN_BEGINRDRAG;
    nm.action = TVC_BYMOUSE;
    FillItem(this, TreeHandleOf(item), &nm.itemNew);
    // The drag is reported from where the button went down, not from where the limit was passed.
    nm.ptDrag = {State()->pressPoint.x(), State()->pressPoint.y()};
    NotifyParent(&nm.hdr);
}

void CTreeCtrl::OnLButtonUp(UINT, CPoint)
{
    if (State()->pressButton == 1) ClickItem(1);
}

void CTreeCtrl::OnRButtonUp(UINT, CPoint)
{
    if (State()->pressButton == 2) ClickItem(2);
}

void CTreeCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    if (!TreeOf(this)) return;
    State()->editTimer->stop();
    // The release that follows the double click then finds no press to turn into a click.
    State()->pressButton = 0;
    UINT hit = 0;
    HTREEITEM h = HitTest(point, &hit);
    if (h && (hit & TVHT_ONITEMBUTTON)) {
        Expand(h, TVE_TOGGLE);
        return;
    }
    NMHDR hdr{};
    hdr.code = NM_DBLCLK;
    if (NotifyParent(&hdr)) return;
    if (h && (hit & TVHT_ONITEM) && IsItem(h)) Expand(h, TVE_TOGGLE);
}

void CTreeCtrl::OnCaptureChanged(CWnd*)
{
    // Whoever takes the capture will get the release, so the press is dropped. Clearing the button
    // is enough, as the other press fields are read only while it is set.
    State()->pressButton = 0;
}

// --- keys

void CTreeCtrl::OnKeyDown(UINT nChar, UINT, UINT nFlags)
{
    TreeWidget* t = TreeOf(this);
    if (!t) return;
    NMTVKEYDOWN kd{};
    kd.hdr.code = TVN_KEYDOWN;
    kd.wVKey = static_cast<WORD>(nChar);
    kd.flags = nFlags;
    // The answer is not used: the key is handled below whatever the parent returns. The caret is
    // read only afterwards, since the parent may have moved it.
    NotifyParent(&kd.hdr);
    if (!TreeOf(this)) return;
    HTREEITEM caret = GetSelectedItem();
    HTREEITEM target = nullptr;
    // Ctrl with the arrows scrolls and leaves the caret.
    if ((nChar == VK_UP || nChar == VK_DOWN) && GetKeyState(VK_CONTROL) < 0) {
        ScrollLines(SB_VERT, nChar == VK_UP ? -1 : 1);
        return;
    }
    switch (nChar) {
    case VK_UP: target = caret ? GetPrevVisibleItem(caret) : GetRootItem(); break;
    case VK_DOWN: target = caret ? GetNextVisibleItem(caret) : GetRootItem(); break;
    case VK_HOME: target = GetRootItem(); break;
    case VK_END: target = GetLastVisibleItem(); break;
    case VK_PRIOR:
    case VK_NEXT: {
        target = caret ? caret : GetRootItem();
        // One row less than fits, so a row of the old page stays in view: 20 visible rows give 19
        // steps. The minimum of 1 keeps the key working in a very low window.
        const int page = std::max<int>(1, static_cast<int>(GetVisibleCount()) - 1);
        for (int i = 0; i < page && target; ++i) {
            HTREEITEM n = nChar == VK_PRIOR ? GetPrevVisibleItem(target) : GetNextVisibleItem(target);
            // Near either end the walk stops at the last item reached, so a short page still moves
            // the caret.
            if (!n) break;
            target = n;
        }
        break;
    }
    // An open item collapses and keeps the caret; a closed or childless one passes it to its
    // parent. VK_RIGHT mirrors this, first opening the item and on the next press entering its
    // first child.
    case VK_LEFT:
        if (caret && ItemHasChildren(caret) && (GetItemState(caret, TVIS_EXPANDED) & TVIS_EXPANDED))
            Expand(caret, TVE_COLLAPSE);
        else if (caret)
            target = GetParentItem(caret);
        break;
    case VK_RIGHT:
        if (caret && ItemHasChildren(caret)) {
            if (GetItemState(caret, TVIS_EXPANDED) & TVIS_EXPANDED) target = GetChildItem(caret);
            else Expand(caret, TVE_EXPAND);
        }
        break;
    case VK_ADD:
        if (caret) Expand(caret, TVE_EXPAND);
        break;
    case VK_SUBTRACT:
        if (caret) Expand(caret, TVE_COLLAPSE);
        break;
    case VK_SPACE:
        if (caret && (GetStyle() & TVS_CHECKBOXES)) SetCheck(caret, !GetCheck(caret));
        break;
    default: break;
    }
    // Keys that only expand, collapse or check leave target null. The parent may refuse this move,
    // as it may one made by mouse.
    if (target && target != caret) MoveCaret(target, TVC_BYKEYBOARD, TRUE);
}

// --- focus

void CTreeCtrl::OnSetFocus(CWnd*)
{
    NMHDR hdr{};
    hdr.code = NM_SETFOCUS;
    NotifyParent(&hdr);
}

void CTreeCtrl::OnKillFocus(CWnd*)
{
    // A press does not outlive the focus: a later move or release neither starts a drag nor counts
    // as a click.
    State()->pressButton = 0;
    NMHDR hdr{};
    hdr.code = NM_KILLFOCUS;
    NotifyParent(&hdr);
}
