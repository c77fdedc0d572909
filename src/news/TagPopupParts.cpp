/*
 * Dresses, places, highlights and draws the three buttons of a popup through borrowed pointers.
 * The struct owns none of the objects and uses the pointers unchecked, so all six must be set
 * first. Place fills the rectangles that Hover tests.
 */
#include "news/TagPopupParts.h"

#include "blocks/ImageButton.h"
#include "platform/Wnd.h"

void TagPopupButtons::SetImages() const
{
    const UINT close[4] = {660, 661, 660, 661};
    const UINT ok[4] = {665, 663, 665, 664};
    const UINT cancel[4] = {668, 666, 668, 667};
    for (UINT s = 0; s < 4; ++s) {
        pClose->SetImage(close[s], s);
        pOK->SetImage(ok[s], s);
        pCancel->SetImage(cancel[s], s);
    }
}

void TagPopupButtons::Place(int left, int top, int right, int bottom) const
{
    pRcClose->SetRect(right - 22, top + 2, right, top + 20);
    // The pair is 192 wide and stands about the middle: in a popup from 0 to 400, x is 100, 确定
    // takes 100 to 164 and 取消 228 to 292.
    const int x = left + (right - left) / 2 - 100;
    pRcOK->SetRect(x, bottom - 34, x + 64, bottom - 10);
    pRcCancel->SetRect(x + 128, bottom - 34, x + 192, bottom - 10);
    pClose->SetRect(pRcClose->left, pRcClose->top, pRcClose->right, pRcClose->bottom);
    pOK->SetRect(pRcOK->left, pRcOK->top, pRcOK->right, pRcOK->bottom);
    pCancel->SetRect(pRcCancel->left, pRcCancel->top, pRcCancel->right, pRcCancel->bottom);
}

void TagPopupButtons::Hover(CWnd* pOwner, CPoint pt) const
{
    CDC* pDC = pOwner && pOwner->GetSafeHwnd() ? pOwner->GetDC() : nullptr;
    const std::pair<CImageButton*, const CRect*> buttons[] = {{pClose, pRcClose}, {pOK, pRcOK}, {pCancel, pRcCancel}};
    for (const auto& [pButton, pArea] : buttons) {
        if (pArea->PtInRect(pt)) pButton->DrawHover(pt, pDC);
        else pButton->DrawNormal(pDC);
    }
    if (pDC) pOwner->ReleaseDC(pDC);
}

void TagPopupButtons::Draw(CDC* pDC) const
{
    pClose->Draw(pDC);
    pOK->Draw(pDC);
    pCancel->Draw(pDC);
}
