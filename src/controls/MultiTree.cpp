/*
 * Adds selection of several items to a tree control that by itself knows one selected item, the
 * caret. An item counts as selected when its TVIS_SELECTED state is set, and the caret is reported
 * as TVIS_FOCUSED; SetItemState keeps the two apart and tells the parent of changes. A mouse press
 * first adjusts the selection, then is followed in m_pTrack as an item click or a rubber band
 * until a release, a drag, Escape or a loss of capture ends it. m_hAnchor keeps the fixed end of
 * Shift selections between events. Parent notifications can delete items or the window, so handles
 * are tested again after them.
 */
#include "controls/MultiTree.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QRubberBand>
#include <algorithm>

namespace {

// The timer repeats the last move, so the tree goes on scrolling while the pointer rests outside
// it.
constexpr UINT kBandTimer = 1;
constexpr UINT kBandTimerMs = 75;

QRect ItemArea(CWnd* w)
{
    // A window that is not a scroll area gives an empty rectangle, which contains no point.
    auto* area = qobject_cast<QAbstractScrollArea*>(w->m_hWnd);
    return area ? area->viewport()->rect() : QRect();
}

// Paints the items now, not on the next round of the event loop.
void RepaintNow(CWnd* w)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w->m_hWnd); area && area->isVisible())
        area->viewport()->repaint();
}

bool Beyond(CPoint a, CPoint b)
{
    const int limit = QApplication::startDragDistance();
    // Each axis is tested alone, and the limit itself still counts as no movement: with a limit of
    // 10, a move of 10 stays a click and 11 does not.
    return std::abs(a.x - b.x) > limit || std::abs(a.y - b.y) > limit;
}

}  // namespace

// A press being followed: a click or drag of an item, or a rubber band.
struct CMultiTree::Tracking
{
    // With None no press is followed, and mouse events go to the base control.
    enum Mode { None, Click, Band };
    Mode mode = None;
    BOOL bLeft = TRUE;
    // These decide the whole press; pressing or letting go of Shift or Ctrl later changes nothing.
    UINT nFlags = 0;  // the modifiers of the press
    CPoint press;
    // May be deleted while the button is down, so it is tested with IsItem before use.
    HTREEITEM hItem = nullptr;
    // Band: the press point in scrolled coordinates, whether it has moved
    // far enough to start, the items selected before (Shift/Ctrl), the
    // pointer last seen, the outline.
    CPoint scrolledPress;
    bool started = false;
    std::vector<HTREEITEM> remembered;
    CPoint pointer;
    // The outline is a child of the viewport, which deletes it; the QPointer then turns null by
    // itself.
    QPointer<QRubberBand> outline;
};

// The tracking record lives as long as the tree; its mode, not the pointer, tells whether a press
// is under way.
CMultiTree::CMultiTree() : m_bMultiSelect(TRUE), m_hAnchor(nullptr), m_pTrack(new Tracking) {}

CMultiTree::~CMultiTree()
{
    delete m_pTrack;
}

// --- the selection

BOOL CMultiTree::SetMultiSelectMode(BOOL bMultiSelect)
{
    const BOOL old = m_bMultiSelect;
    // Set before the clean-up on purpose: SetItemState then goes straight to the base control, and
    // this class sends no notifications for the items dropped. What remains is the caret if it was
    // selected, else nothing.
    m_bMultiSelect = bMultiSelect;
    if (!bMultiSelect) {
        HTREEITEM caret = GetSelectedItem();
        if (caret && !IsItemSelected(caret)) caret = nullptr;
        SetAllSelectedExcept(FALSE, caret);
        if (caret) SelectItem(caret);
    }
    return old;
}

UINT CMultiTree::GetSelCount() const
{
    // Walks the shown items, so an item under a collapsed parent is not counted. OnItemExpanding
    // deselects such items when their parent closes, which keeps the count true. The other
    // selection walks rely on the same rule.
    UINT n = 0;
    for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h))
        if (IsItemSelected(h)) ++n;
    return n;
}

HTREEITEM CMultiTree::GetFirstSelected() const
{
    for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h))
        if (IsItemSelected(h)) return h;
    return nullptr;
}

HTREEITEM CMultiTree::GetNextSelected(HTREEITEM hItem) const
{
    // The start item need not be selected itself; the search begins after it.
    for (HTREEITEM h = GetNextVisibleItem(hItem); h; h = GetNextVisibleItem(h))
        if (IsItemSelected(h)) return h;
    return nullptr;
}

BOOL CMultiTree::IsItemSelected(HTREEITEM hItem) const
{
    return (CTreeCtrl::GetItemState(hItem, TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

void CMultiTree::CollectSelected(std::vector<HTREEITEM>& list) const
{
    list.clear();
    for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h))
        if (IsItemSelected(h)) list.push_back(h);
}

UINT CMultiTree::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    // The focus bit is not asked of the base control but worked out from the caret, to match what
    // SetItemState does with it.
    UINT state = CTreeCtrl::GetItemState(hItem, nStateMask & ~TVIS_FOCUSED);
    if ((nStateMask & TVIS_FOCUSED) && hItem && hItem == GetSelectedItem()) state |= TVIS_FOCUSED;
    return state;
}

BOOL CMultiTree::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    if (!m_bMultiSelect) return CTreeCtrl::SetItemState(hItem, nState, nStateMask);
    if (!hItem) return FALSE;
    const HTREEITEM caret = GetSelectedItem();
    // Focus is handled first and its bit removed, since it means moving the caret and not setting
    // a state.
    if (nStateMask & TVIS_FOCUSED) {
        const bool focus = (nState & TVIS_FOCUSED) != 0;
        nStateMask &= ~TVIS_FOCUSED;
        nState &= ~TVIS_FOCUSED;
        if (focus) {
            const bool wasSelected = IsItemSelected(hItem);
            const bool askedSelected = (nStateMask & TVIS_SELECTED) != 0;
            const bool caretSelected = caret && IsItemSelected(caret);
            // Dropping the caret first and marking the old item again leaves the base control no
            // old caret to deselect when it moves to hItem.
            if (hItem != caret && caretSelected) {
                // The control deselects its old caret: keep it selected.
                CTreeCtrl::SelectItem(nullptr);
                CTreeCtrl::SetItemState(caret, TVIS_SELECTED, TVIS_SELECTED);
                RepaintNow(this);
            }
            if (!CTreeCtrl::SelectItem(hItem)) return FALSE;
            // Moving the caret has already selected the item, so the bit is done with. The
            // exception is an item that was the caret but not selected: the move changes nothing
            // there, and the state has to be set below.
            if ((nStateMask & TVIS_SELECTED) && (nState & TVIS_SELECTED) && !(hItem == caret && !caretSelected)) {
                nStateMask &= ~TVIS_SELECTED;
                nState &= ~TVIS_SELECTED;
            }
            // Focusing alone does not select.
            if (!askedSelected && !wasSelected) CTreeCtrl::SetItemState(hItem, 0, TVIS_SELECTED);
        } else if (hItem == caret) {
            // Without the focus there is no caret. The base control deselects the item along with
            // it, so one that was selected is marked again.
            const bool had = IsItemSelected(hItem);
            CTreeCtrl::SelectItem(nullptr);
            if (had) CTreeCtrl::SetItemState(hItem, TVIS_SELECTED, TVIS_SELECTED);
            if (nState & TVIS_SELECTED) {
                nStateMask &= ~TVIS_SELECTED;
                nState &= ~TVIS_SELECTED;
            }
        }
    }
    if (!nStateMask) return TRUE;
    if (nStateMask & TVIS_SELECTED) {
        const bool select = (nState & TVIS_SELECTED) != 0;
        // A plain state change would pass unnoticed, so the parent gets the same pair of messages
        // as for a caret change. The item goes in itemNew when selected and in itemOld when
        // deselected. They are sent even if the state is already as asked, which is why callers
        // compare first.
        NMTREEVIEW nm{};
        nm.hdr.code = TVN_SELCHANGING;
        nm.action = TVC_UNKNOWN;
        TVITEM& part = select ? nm.itemNew : nm.itemOld;
        part.mask = TVIF_HANDLE | TVIF_PARAM;
        part.hItem = hItem;
        part.lParam = static_cast<LPARAM>(GetItemData(hItem));
        // A nonzero answer forbids the change.
        if (NotifyParent(&nm.hdr)) return FALSE;
        // The parent may have deleted the item while it was answering.
        if (!IsItem(hItem)) return FALSE;
        CTreeCtrl::SetItemState(hItem, nState, nStateMask);
        nm.hdr.code = TVN_SELCHANGED;
        NotifyParent(&nm.hdr);
        return TRUE;
    }
    return CTreeCtrl::SetItemState(hItem, nState, nStateMask);
}

BOOL CMultiTree::SelectItem(HTREEITEM hItem)
{
    return CTreeCtrl::SelectItem(hItem);
}

BOOL CMultiTree::SelectAndShowItem(HTREEITEM hItem)
{
    // Leaving multiple selection for a moment drops the other selected items; the old mode is put
    // back whether or not the item could be selected.
    const BOOL old = SetMultiSelectMode(FALSE);
    const BOOL ok = SelectItem(hItem);
    if (ok && hItem) SelectSetFirstVisible(hItem);
    SetMultiSelectMode(old);
    return ok;
}

BOOL CMultiTree::SelectOnly(HTREEITEM hItem)
{
    if (!hItem) return FALSE;
    // The others go first, the item itself keeping its state, so it is not deselected and selected
    // again.
    SetAllSelectedExcept(FALSE, hItem);
    return SetItemState(hItem, TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED);
}

void CMultiTree::SetAllSelected(BOOL bSelect)
{
    SetAllSelectedExcept(bSelect, nullptr);
}

void CMultiTree::SetAllSelectedExcept(BOOL bSelect, HTREEITEM hExcept)
{
    // Only items whose state differs are touched, so the parent hears of real changes alone. The
    // comparison with 0 lets any nonzero BOOL count as TRUE.
    for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h))
        if (h != hExcept && (IsItemSelected(h) != 0) != (bSelect != 0))
            SetItemState(h, bSelect ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

void CMultiTree::SelectSpan(HTREEITEM hFirst, HTREEITEM hLast, BOOL bOnly)
{
    // An end that is not a visible item (hidden or gone) spans nothing.
    bool firstShown = false, lastShown = false;
    for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h)) {
        firstShown = firstShown || h == hFirst;
        lastShown = lastShown || h == hLast;
    }
    // One missing end falls together with the other, leaving a single item. If both are missing no
    // row matches, and with bOnly the whole selection is cleared.
    if (!firstShown) hFirst = hLast;
    if (!lastShown) hLast = hFirst;
    bool inside = false;
    bool done = false;
    HTREEITEM end = nullptr;
    for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h)) {
        bool take = false;
        if (!inside && !done && (h == hFirst || h == hLast)) {
            // The ends may come in either order; whichever is met first opens the span and the
            // other closes it. With rows A to D, hFirst = D and hLast = B, the walk starts at B,
            // ends at D and takes B, C and D. Equal ends take one row.
            end = h == hFirst ? hLast : hFirst;
            take = true;
            inside = h != end;
            done = !inside;
        } else if (inside) {
            take = true;
            if (h == end) {
                inside = false;
                done = true;
            }
        }
        if (take) {
            if (!IsItemSelected(h)) SetItemState(h, TVIS_SELECTED, TVIS_SELECTED);
        } else if (bOnly && IsItemSelected(h)) {
            SetItemState(h, 0, TVIS_SELECTED);
        }
    }
}

BOOL CMultiTree::SetChildrenSelected(HTREEITEM hParent, BOOL bSelect, BOOL bRecurse)
{
    // Returns whether the caret is among the items walked, which OnItemExpanding needs to know
    // before they are hidden. The parent itself is left alone, and collapsed children are not
    // entered.
    const HTREEITEM caret = GetSelectedItem();
    BOOL caretAmong = FALSE;
    for (HTREEITEM h = GetChildItem(hParent); h; h = GetNextSiblingItem(h)) {
        if ((IsItemSelected(h) != 0) != (bSelect != 0)) SetItemState(h, bSelect ? TVIS_SELECTED : 0, TVIS_SELECTED);
        if (h == caret) caretAmong = TRUE;
        if (bRecurse && (CTreeCtrl::GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED))
            if (SetChildrenSelected(h, bSelect, bRecurse)) caretAmong = TRUE;
    }
    return caretAmong;
}

// --- presses

void CMultiTree::OnLButtonDown(UINT nFlags, CPoint point)
{
    OnMouseButtonDown(TRUE, nFlags, point);
}

void CMultiTree::OnRButtonDown(UINT nFlags, CPoint point)
{
    OnMouseButtonDown(FALSE, nFlags, point);
}

void CMultiTree::OnMouseButtonDown(BOOL bLeft, UINT nFlags, CPoint point)
{
    if (!m_bMultiSelect) {
        if (bLeft) CTreeCtrl::OnLButtonDown(nFlags, point);
        else CTreeCtrl::OnRButtonDown(nFlags, point);
        return;
    }
    // The other button while one press is followed belongs to that press.
    if (m_pTrack->mode != Tracking::None) return;
    UINT hit = 0;
    HTREEITEM h = HitTest(point, &hit);
    // The expand button belongs to the base control for both mouse buttons, the check box for the
    // left one only. Neither changes the selection here.
    if (h && ((hit & TVHT_ONITEMBUTTON) || (bLeft && (hit & TVHT_ONITEMSTATEICON) && (GetStyle() & TVS_CHECKBOXES)))) {
        if (bLeft) CTreeCtrl::OnLButtonDown(nFlags, point);
        else CTreeCtrl::OnRButtonDown(nFlags, point);
        return;
    }
    // A press elsewhere ends an open label edit, as taking the focus does.
    EndEditLabelNow(FALSE);
    // Ending the edit notifies the parent, which may close the window.
    if (!IsWindow()) return;
    // A press beside the text or on empty space starts a rubber band, and so does one whose item
    // went away with the label edit.
    if (!h || (hit & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT | TVHT_NOWHERE)) || !IsItem(h)) {
        TrackRubberBand(bLeft, nFlags, point);
        return;
    }
    ApplyClickModifiers(bLeft, nFlags, h);
    // The selection messages just sent may have deleted the item.
    if (IsItem(h)) TrackItemClick(bLeft, nFlags, point, h);
}

void CMultiTree::ApplyClickModifiers(BOOL bLeft, UINT nFlags, HTREEITEM hItem)
{
    const bool shift = (nFlags & MK_SHIFT) != 0;
    const bool ctrl = (nFlags & MK_CONTROL) != 0;
    if (m_hAnchor && !IsItem(m_hAnchor)) m_hAnchor = nullptr;
    if (bLeft) {
        if (shift) {
            // The span starts at the caret, or at the item itself if there is none. The anchor is
            // kept for the next Shift click: from row 3, Shift on row 6 selects 3-6 and then Shift
            // on row 1 selects 1-3. Ctrl with Shift adds the span and keeps the rest.
            if (!m_hAnchor) m_hAnchor = GetSelectedItem();
            if (!m_hAnchor) m_hAnchor = hItem;
            SelectSpan(m_hAnchor, hItem, !ctrl);
            SetItemState(hItem, TVIS_FOCUSED, TVIS_FOCUSED);
        } else {
            // Pressing an item that is already selected keeps the others, so that several can be
            // dragged; OnLButtonUp drops them if no drag came. A Ctrl press waits for the release
            // to toggle.
            if (!ctrl) {
                if (!IsItemSelected(hItem)) SetAllSelectedExcept(FALSE, hItem);
                SetItemState(hItem, TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED);
            }
            m_hAnchor = nullptr;
        }
    } else if (ctrl && !shift) {
        // Ctrl with the right button marks where a later Shift click starts and selects nothing.
        m_hAnchor = hItem;
    } else if (!ctrl && !shift) {
        // A right press inside the selection keeps all of it.
        if (!IsItemSelected(hItem)) SetAllSelectedExcept(FALSE, hItem);
        SetItemState(hItem, TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED);
    }
}

void CMultiTree::TrackItemClick(BOOL bLeft, UINT nFlags, CPoint point, HTREEITEM hItem)
{
    Tracking& t = *m_pTrack;
    // Starts from a fresh record, so nothing of the last press remains.
    t = Tracking();
    t.mode = Tracking::Click;
    t.bLeft = bLeft;
    t.nFlags = nFlags;
    t.press = point;
    t.hItem = hItem;
    // With the capture the moves and the release arrive even when the pointer is outside the tree.
    SetCapture();
}

void CMultiTree::TrackRubberBand(BOOL bLeft, UINT nFlags, CPoint point)
{
    SetFocus();
    Tracking& t = *m_pTrack;
    t = Tracking();
    t.mode = Tracking::Band;
    t.bLeft = bLeft;
    t.nFlags = nFlags;
    t.press = point;
    t.pointer = point;
    // Without Shift or Ctrl the list stays empty, and the band alone decides what is selected.
    if (nFlags & (MK_SHIFT | MK_CONTROL)) CollectSelected(t.remembered);
    SetCapture();
    SetTimer(kBandTimer, kBandTimerMs);
    const int rowHeight = GetRootItem() ? GetItemHeight() : 0;
    // The vertical scroll position counts rows, so it is turned into pixels; the horizontal one is
    // used as it is. A press at y = 40 with 5 rows of 18 scrolled off is kept as 130, which holds
    // while the tree scrolls. An empty tree has no row height to ask for.
    t.scrolledPress = CPoint(point.x + GetScrollPos(SB_HORZ), point.y + GetScrollPos(SB_VERT) * rowHeight);
}


void CMultiTree::ApplyBandToItems(const CRect& rcBand, UINT nFlags)
{
    std::vector<HTREEITEM>& remembered = m_pTrack->remembered;
    const bool ctrl = (nFlags & MK_CONTROL) != 0;
    const bool shift = (nFlags & MK_SHIFT) != 0;
    for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h)) {
        CRect row;
        // FALSE asks for the whole row and not just its text, so the band need not reach the
        // label.
        if (!GetItemRect(h, &row, FALSE)) continue;
        CRect meet;
        const bool inside = meet.IntersectRect(&row, &rcBand) != 0;
        auto it = std::find(remembered.begin(), remembered.end(), h);
        const bool known = it != remembered.end();
        const bool selected = IsItemSelected(h) != 0;
        if (inside) {
            // A row the band covers is selected, but a remembered one is treated by its key. Ctrl
            // deselects it while covered. Shift leaves it selected and forgets it, so from then on
            // it follows the band like any other row.
            if (!selected && !known) SetItemState(h, TVIS_SELECTED, TVIS_SELECTED);
            else if (known && ctrl) {
                if (selected) SetItemState(h, 0, TVIS_SELECTED);
            } else if (known && shift) {
                remembered.erase(it);
            }
        } else {
            // Outside the band each row goes back to its state before the press: new ones are
            // deselected, remembered ones selected again. This lets a shrinking band undo what it
            // did.
            if (selected && !known) SetItemState(h, 0, TVIS_SELECTED);
            else if (known && !selected) SetItemState(h, TVIS_SELECTED, TVIS_SELECTED);
        }
    }
    RepaintNow(this);
}

// --- following a press

void CMultiTree::OnMouseMove(UINT nFlags, CPoint point)
{
    Tracking& t = *m_pTrack;
    if (t.mode == Tracking::None) {
        CTreeCtrl::OnMouseMove(nFlags, point);
        return;
    }
    if (t.mode == Tracking::Click) {
        if (!Beyond(point, t.press)) return;
        // A drag: the item is taken along selected.
        const HTREEITEM h = t.hItem;
        // Copied out because the messages sent below may start another press in the same record.
        // The mode is cleared before the capture is released, so OnCaptureChanged finds nothing to
        // drop.
        const BOOL left = t.bLeft;
        const CPoint press = t.press;
        t.mode = Tracking::None;
        if (GetCapture() == this) ReleaseCapture();
        if (!IsItem(h)) return;
        SetItemState(h, TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED);
        // The release after a drag finds mode None and goes to the base control, so no click is
        // reported.
        if (!(GetStyle() & TVS_DISABLEDRAGDROP) && IsItem(h)) {
            NMTREEVIEW nm{};
            nm.hdr.code = left ? TVN_BEGINDRAG : TVN_BEGINRDRAG;
            nm.action = TVC_BYMOUSE;
            nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
            nm.itemNew.hItem = h;
            nm.itemNew.lParam = static_cast<LPARAM>(GetItemData(h));
            // The drag is reported from the point of the press, not from where the limit was
            // passed.
            nm.ptDrag = press;
            NotifyParent(&nm.hdr);
        }
        return;
    }
    // The band.
    t.pointer = point;
    const bool modifiers = (t.nFlags & (MK_SHIFT | MK_CONTROL)) != 0;
    if (!t.started) {
        // Until the limit is passed this may still be a click on empty space, which EndBand
        // handles.
        if (!Beyond(point, t.press)) return;
        t.started = true;
        if (!modifiers) {
            SetAllSelected(FALSE);
            RepaintNow(this);
        }
    }
    // Out of sight while the tree scrolls and repaints; it is shown again at its new place below.
    if (t.outline) t.outline->hide();
    const QRect client = ItemArea(this);
    // One line for each move or timer tick while the pointer is outside.
    if (point.y < client.top()) ScrollLines(SB_VERT, -1);
    else if (point.y > client.bottom()) ScrollLines(SB_VERT, 1);
    if (point.x < client.left()) ScrollLines(SB_HORZ, -1);
    else if (point.x > client.right()) ScrollLines(SB_HORZ, 1);
    const int rowHeight = GetRootItem() ? GetItemHeight() : 0;
    // Brings the press point back to where it now lies in the window. The 130 kept above, with 7
    // rows of 18 scrolled off, gives 4, so the corner moves with the items.
    const CPoint from(t.scrolledPress.x - GetScrollPos(SB_HORZ), t.scrolledPress.y - GetScrollPos(SB_VERT) * rowHeight);
    CRect band(std::min(from.x, point.x), std::min(from.y, point.y), std::max(from.x, point.x),
               std::max(from.y, point.y));
    ApplyBandToItems(band, t.nFlags);
    // Selecting items notifies the parent, which may have ended the band or closed the window.
    if (m_pTrack->mode != Tracking::Band || !IsWindow()) return;
    auto* area = qobject_cast<QAbstractScrollArea*>(m_hWnd);
    if (!area) return;
    if (!t.outline) t.outline = new QRubberBand(QRubberBand::Rectangle, area->viewport());
    // Both corners belong to the outline, so from 10 to 50 it is 41 pixels wide.
    t.outline->setGeometry(QRect(band.left, band.top, band.Width() + 1, band.Height() + 1));
    t.outline->show();
}

void CMultiTree::OnTimer(UINT nIDEvent)
{
    if (nIDEvent != kBandTimer || m_pTrack->mode != Tracking::Band) {
        CTreeCtrl::OnTimer(nIDEvent);
        return;
    }
    // Outside the item area the band goes on scrolling as if moved.
    const CPoint p = m_pTrack->pointer;
    // Inside the area real moves do the work, so the tick does nothing.
    if (!ItemArea(this).contains(QPoint(p.x, p.y))) OnMouseMove(m_pTrack->bLeft ? MK_LBUTTON : MK_RBUTTON, p);
}

void CMultiTree::OnLButtonUp(UINT nFlags, CPoint point)
{
    // OnRButtonUp comes here as well for a followed press, so the button is taken from the record
    // and not from the message.
    Tracking& t = *m_pTrack;
    if (t.mode == Tracking::None) {
        CTreeCtrl::OnLButtonUp(nFlags, point);
        return;
    }
    if (t.mode == Tracking::Band) {
        EndBand();
        return;
    }
    // Either button's release ends the click.
    const Tracking ended = t;
    t.mode = Tracking::None;
    if (GetCapture() == this) ReleaseCapture();
    const HTREEITEM h = ended.hItem;
    if (IsItem(h)) {
        // The left button without Shift finishes what the press put off: Ctrl toggles the item,
        // and a plain click leaves only this item selected. For Shift and the right button the
        // selection was settled on the press, and only the caret moves.
        if (ended.bLeft && !(ended.nFlags & MK_SHIFT)) {
            if (ended.nFlags & MK_CONTROL) {
                const bool select = !IsItemSelected(h);
                SetItemState(h, TVIS_FOCUSED | (select ? TVIS_SELECTED : 0), TVIS_FOCUSED | TVIS_SELECTED);
            } else {
                SetAllSelectedExcept(FALSE, h);
                SetItemState(h, TVIS_FOCUSED | TVIS_SELECTED, TVIS_FOCUSED | TVIS_SELECTED);
            }
        } else {
            SetItemState(h, TVIS_FOCUSED, TVIS_FOCUSED);
        }
    }
    if (!IsWindow()) return;
    SetFocus();
    NMHDR hdr{};
    hdr.code = ended.bLeft ? NM_CLICK : NM_RCLICK;
    // Sent last, so the parent finds the final selection when it handles the click.
    NotifyParent(&hdr);
}

void CMultiTree::EndBand()
{
    Tracking& t = *m_pTrack;
    // Cleared before the capture is released, for the same reason as in a click. Escape, too, ends
    // the band through here.
    t.mode = Tracking::None;
    KillTimer(kBandTimer);
    if (GetCapture() == this) ReleaseCapture();
    if (t.outline) t.outline->hide();
    // A click on empty space clears the selection unless Shift or Ctrl.
    if (!t.started && !(t.nFlags & (MK_SHIFT | MK_CONTROL))) SetAllSelected(FALSE);
    if (!IsWindow()) return;
    NMHDR hdr{};
    hdr.code = t.bLeft ? NM_CLICK : NM_RCLICK;
    NotifyParent(&hdr);
}

void CMultiTree::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_pTrack->mode == Tracking::None) {
        CTreeCtrl::OnRButtonUp(nFlags, point);
        return;
    }
    OnLButtonUp(nFlags, point);
}

void CMultiTree::OnCaptureChanged(CWnd* pWnd)
{
    // Someone else took the mouse: the press is dropped.
    Tracking& t = *m_pTrack;
    if (t.mode == Tracking::Band) {
        KillTimer(kBandTimer);
        if (t.outline) t.outline->hide();
    }
    // The selection stays as the press left it, and no click is reported.
    t.mode = Tracking::None;
    CTreeCtrl::OnCaptureChanged(pWnd);
}

// --- keys and focus

void CMultiTree::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    Tracking& t = *m_pTrack;
    if (t.mode == Tracking::Band && nChar == VK_ESCAPE) {
        // Escape clears the items remembered from before the band too, and does not bring them
        // back.
        SetAllSelected(FALSE);
        EndBand();
        if (IsWindow()) CTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool bJump = nChar == VK_HOME || nChar == VK_END || nChar == VK_PRIOR || nChar == VK_NEXT;
    if (m_bMultiSelect && bJump && !shift && !ctrl) {
        // The selection goes with the caret, as with a plain arrow.
        m_hAnchor = nullptr;
        // The base control finds the target of the jump, so the others can be deselected only
        // after it has moved the caret. The check below covers a caret that did not move and was
        // not selected.
        CTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
        const HTREEITEM caret = GetSelectedItem();
        SetAllSelectedExcept(FALSE, caret);
        if (caret && !IsItemSelected(caret)) SetItemState(caret, TVIS_SELECTED, TVIS_SELECTED);
        return;
    }
    if (!m_bMultiSelect || (nChar != VK_UP && nChar != VK_DOWN)) {
        CTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // Read before the base control handles the key; the target is worked out from it afterwards.
    const HTREEITEM old = GetSelectedItem();
    if (m_hAnchor && !IsItem(m_hAnchor)) m_hAnchor = nullptr;
    // The first arrow with Shift fixes the start at the old caret, and later ones keep it.
    if (!m_hAnchor) m_hAnchor = old;
    if (!ctrl && !shift) {
        m_hAnchor = nullptr;
        // On the first or last item the caret stays, and stays the selection.
        const bool bStays = old && !(nChar == VK_UP ? GetPrevVisibleItem(old) : GetNextVisibleItem(old));
        // Done before the caret moves, so the item it lands on is not deselected again.
        SetAllSelectedExcept(FALSE, bStays ? old : nullptr);
        if (bStays && !IsItemSelected(old)) SetItemState(old, TVIS_SELECTED, TVIS_SELECTED);
    }
    CTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
    if (!old || !IsItem(old)) return;
    HTREEITEM next = nChar == VK_UP ? GetPrevVisibleItem(old) : GetNextVisibleItem(old);
    if (!next) next = old;
    // With the anchor on row 3 and the caret on row 5, Shift+Up spans 3-4 and row 5 is dropped.
    // Ctrl moves the caret alone and leaves the selection as it is.
    if (shift) SelectSpan(m_hAnchor, next, TRUE);
    else if (ctrl) SetItemState(next, TVIS_FOCUSED, TVIS_FOCUSED);
}

void CMultiTree::OnSetFocus(CWnd* pOldWnd)
{
    // Redraws all selected rows on a focus change, not just the caret's.
    if (m_bMultiSelect)
        for (HTREEITEM h = GetFirstSelected(); h; h = GetNextSelected(h)) InvalidateItem(h, TRUE);
    CTreeCtrl::OnSetFocus(pOldWnd);
}

void CMultiTree::OnKillFocus(CWnd* pNewWnd)
{
    if (m_bMultiSelect)
        for (HTREEITEM h = GetFirstSelected(); h; h = GetNextSelected(h)) InvalidateItem(h, TRUE);
    CTreeCtrl::OnKillFocus(pNewWnd);
}

// --- collapsing

BOOL CMultiTree::ReflectNotify(NMHDR* pHdr, LRESULT* pResult)
{
    // The message comes before the item closes, while its children can still be walked.
    if (pHdr && pHdr->code == TVN_ITEMEXPANDING && m_bMultiSelect)
        OnItemExpanding(reinterpret_cast<NMTREEVIEW*>(pHdr));
    return CTreeCtrl::ReflectNotify(pHdr, pResult);
}

void CMultiTree::OnItemExpanding(NMTREEVIEW* pNm)
{
    // The mask leaves just the expand and collapse bits, so a collapse that also removes the
    // children is handled too.
    if ((pNm->action & TVE_TOGGLE) != TVE_COLLAPSE) return;
    const HTREEITEM h = pNm->itemNew.hItem;
    if (!IsItem(h)) return;
    // When an item closes over the caret, the base control moves the caret to it and so selects
    // it. Dropping the caret first keeps an unselected parent unselected.
    if (SetChildrenSelected(h, FALSE, TRUE) && !IsItemSelected(h)) CTreeCtrl::SelectItem(nullptr);
}
