/*
 * Paints a colour swatch that marks itself when selected, and reports a click to the parent when
 * the button is released inside it.
 */
#include "dialogs/OwnerDrawButton.h"

#include "platform/ControlsBasic.h"
#include "platform/Dc.h"

void COwnerDrawButton::DrawFace(CDC* pDC, const CRect& rc) const
{
    pDC->FillSolidRect(&rc, RGB(0, 0, 0));
    CRect inner = rc;
    inner.DeflateRect(1, 1);
    pDC->FillSolidRect(&inner, m_color);
    if (!m_bSelected) return;
    pDC->SetBkMode(TRANSPARENT);
    // Red gives cyan. Grey 128 would give 127, barely visible on itself, so it gets black.
    pDC->SetTextColor(m_color == RGB(128, 128, 128) ? RGB(0, 0, 0) : 0xFFFFFF - m_color);
    CRect text = rc;
    pDC->DrawText("Ａ", &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void COwnerDrawButton::OnPaint(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    DrawFace(pDC, rc);
}

void COwnerDrawButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    CRect rc;
    GetClientRect(&rc);
    if (rc.PtInRect(point)) NotifyParent(BN_CLICKED);
    CWnd::OnLButtonUp(nFlags, point);
}
