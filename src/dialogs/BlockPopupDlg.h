// A borderless dialog drawn by one screen block: the block paints it, a
// press acts on the block's click (its LButtonUp), and a press in the top
// strip outside the close box drags the window.
#pragma once

#include "platform/Dialog.h"

class CBlockBase;

// Grows a popup before it shows so its client area holds cx x cy pixels,
// centred again; a popup that holds them already keeps its size.
void GrowPopupToHold(CWnd* pPopup, int cx, int cy);

class CBlockPopupDlg : public CDialog
{
public:
    CBlockPopupDlg(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

protected:
    // The hosted block, and its close box (never a drag handle).
    virtual CBlockBase* PopupBlock() = 0;
    virtual CRect PopupCloseRect() = 0;
    // A mouse move that is not a drag, before the block sees it.
    virtual void OnPopupMouseMove(CPoint point) { (void)point; }

    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

private:
    BOOL m_bDragging = FALSE;
    CPoint m_ptDrag;
};
