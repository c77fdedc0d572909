/*
 * Passes mouse presses and moves to the hosted block and lets the user drag the window by its top
 * strip. A press there sets m_bDragging and m_ptDrag and captures the mouse; moves then shift the
 * window and bypass the block until the release.
 */
#include "dialogs/BlockPopupDlg.h"

#include <algorithm>

#include "blocks/BlockBase.h"

void GrowPopupToHold(CWnd* pPopup, int cx, int cy)
{
    if (!pPopup || !pPopup->GetSafeHwnd()) return;
    CRect rcClient, rcWindow;
    pPopup->GetClientRect(&rcClient);
    pPopup->GetWindowRect(&rcWindow);
    // The missing client size is added to the window size, which keeps the frame: a client width
    // of 300 with cx 340 adds 40.
    const int nGrowX = std::max(0, cx - rcClient.Width());
    const int nGrowY = std::max(0, cy - rcClient.Height());
    if (nGrowX == 0 && nGrowY == 0) return;
    pPopup->SetWindowPos(nullptr, 0, 0, rcWindow.Width() + nGrowX, rcWindow.Height() + nGrowY,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Placed by the program now, it is no longer centred when it shows.
    pPopup->CenterWindow();
}

void CBlockPopupDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The title band drags the window; the block acts on the press.
    if (point.y < 35 && !PopupCloseRect().PtInRect(point)) {
        m_bDragging = TRUE;
        m_ptDrag = point;
        SetCapture();
    }
    if (CBlockBase* pBlock = PopupBlock()) pBlock->LButtonUp(point);
    CDialog::OnLButtonDown(nFlags, point);
}

void CBlockPopupDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        m_bDragging = FALSE;
        ReleaseCapture();
    }
    CDialog::OnLButtonUp(nFlags, point);
}

void CBlockPopupDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_bDragging) {
        CRect rc;
        GetWindowRect(&rc);
        // Both points are client coordinates: grabbed at x 50 and now at 60, the window moves 10
        // to the right, which puts the cursor back at 50.
        SetWindowPos(nullptr, rc.left + point.x - m_ptDrag.x, rc.top + point.y - m_ptDrag.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    OnPopupMouseMove(point);
    if (CBlockBase* pBlock = PopupBlock()) pBlock->MouseMove(point);
    CDialog::OnMouseMove(nFlags, point);
}
