// A tree control in which several items can be selected at once: Ctrl-click
// toggles, Shift-click and Shift with the arrow keys select a span, and a
// rubber band drawn from empty space selects the rows it crosses. The
// control's caret item stays the focus item; TVIS_SELECTED marks the
// members of the selection, each change announced to the parent with
// TVN_SELCHANGING (non-zero vetoes) and TVN_SELCHANGED.
#pragma once

#include <vector>

#include "platform/ControlsList.h"

class CMultiTree : public CTreeCtrl
{
public:
    CMultiTree();
    ~CMultiTree() override;

    // Returns the previous mode. Switching off keeps only the caret item,
    // and it only when it was selected.
    BOOL SetMultiSelectMode(BOOL bMultiSelect);
    BOOL IsMultiSelectMode() const { return m_bMultiSelect; }

    // The selection, walked in visible order.
    UINT GetSelCount() const;
    HTREEITEM GetFirstSelected() const;
    HTREEITEM GetNextSelected(HTREEITEM hItem) const;
    BOOL IsItemSelected(HTREEITEM hItem) const;
    // Empties the list and appends the selected items in visible order.
    void CollectSelected(std::vector<HTREEITEM>& list) const;

    // TVIS_FOCUSED is the caret item; TVIS_SELECTED the selection bit.
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    // Moves the caret (the control's own selection).
    BOOL SelectItem(HTREEITEM hItem);
    // The item becomes the only selected item and the caret, scrolled to
    // the top of the view.
    BOOL SelectAndShowItem(HTREEITEM hItem);
    // The item becomes the only selected item and the caret; no scrolling.
    BOOL SelectOnly(HTREEITEM hItem);
    // Sets or clears TVIS_SELECTED of every visible item (but hItem).
    void SetAllSelected(BOOL bSelect);
    void SetAllSelectedExcept(BOOL bSelect, HTREEITEM hExcept);
    // Selects the visible items from one to the other, both included; with
    // bOnly every visible item outside the span is deselected.
    void SelectSpan(HTREEITEM hFirst, HTREEITEM hLast, BOOL bOnly = TRUE);
    // Sets or clears TVIS_SELECTED of the children (and, with bRecurse, of
    // the children of expanded children); TRUE when one was the caret.
    BOOL SetChildrenSelected(HTREEITEM hParent, BOOL bSelect = FALSE, BOOL bRecurse = TRUE);

protected:
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnCaptureChanged(CWnd* pWnd) override;
    void OnTimer(UINT nIDEvent) override;
    // Handles TVN_ITEMEXPANDING and lets the parent have it too. A derived
    // class that reflects notifications of its own calls this for the rest.
    BOOL ReflectNotify(NMHDR* pHdr, LRESULT* pResult) override;

    // A left or right press on the tree.
    void OnMouseButtonDown(BOOL bLeft, UINT nFlags, CPoint point);
    void ApplyClickModifiers(BOOL bLeft, UINT nFlags, HTREEITEM hItem);
    void TrackItemClick(BOOL bLeft, UINT nFlags, CPoint point, HTREEITEM hItem);
    void TrackRubberBand(BOOL bLeft, UINT nFlags, CPoint point);
    void ApplyBandToItems(const CRect& rcBand, UINT nFlags);
    // A collapse deselects what it hides; the caret leaves with it.
    void OnItemExpanding(NMTREEVIEW* pNm);

    BOOL m_bMultiSelect;
    HTREEITEM m_hAnchor;

private:
    // Ends a band: timer, capture, outline, NM_CLICK or NM_RCLICK.
    void EndBand();

    struct Tracking;
    Tracking* m_pTrack;
};
