/*
 * Shows one centred line of text in a dark box with red edges, in a popup window. Painting goes
 * from OnPaint to Paint, which works on a given context and rectangle and reads the text, font and
 * style from the public fields. The owner sets these before the window is painted.
 */
#include "blocks/TipWnd.h"

#include "controls/ColorTable.h"
#include "platform/Dc.h"
#include "platform/WindowRoles.h"

BOOL CTipWnd::Create(CWnd* pOwner)
{
    if (!CWnd::CreateEx(0, "", WS_POPUP, CRect(0, 0, 20, 10), pOwner, 0)) return FALSE;
    // The value it shows belongs to the pointer over the owner.
    MakeLabelOf(this, pOwner);
    return TRUE;
}

void CTipWnd::OnPaint(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    Paint(pDC, rc);
}

void CTipWnd::Paint(CDC* pDC, const CRect& rcClient) const
{
    if (!pDC) return;
    pDC->SetBkMode(TRANSPARENT);
    CRect rc = rcClient;
    const COLORREF crFill = RGB(17, 17, 17);
    const COLORREF crLine = RGB(170, 0, 0);
    CPen pen(PS_SOLID, 1, crLine);
    CPen* pOldPen = pDC->SelectObject(&pen);
    if (m_nStyle == 0) {
        // Raising the top by one pixel puts the frame's upper edge outside the client area, so
        // style 0 shows no line there.
        rc.top -= 1;
        pDC->FillSolidRect(&rc, crFill);
        pDC->MoveTo(rc.left, rc.top);
        pDC->LineTo(rc.left, rc.bottom);
        pDC->MoveTo(rc.right - 1, rc.top);
        pDC->LineTo(rc.right - 1, rc.bottom);
    } else {
        pDC->FillSolidRect(&rc, crFill);
    }
    CBrush frame(crLine);
    pDC->FrameRect(&rc, &frame);
    if (m_nStyle != 0) {
        pDC->MoveTo(rc.left, rc.top);
        pDC->LineTo(rc.right, rc.top);
        pDC->MoveTo(rc.left, rc.bottom - 1);
        pDC->LineTo(rc.right, rc.bottom - 1);
    }
    // The pen is a local and must leave the context before it is destroyed.
    pDC->SelectObject(pOldPen);
    // Without a font only the box is drawn.
    if (m_pFont) {
        CFont* pOldFont = pDC->SelectObject(m_pFont);
        pDC->SetTextColor(g_colorTable[COLORIDX_FRAME]);
        // The text is centred in the untouched client rectangle, not in the one raised for style
        // 0.
        CRect rcText = rcClient;
        pDC->DrawText(m_strText, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        pDC->SelectObject(pOldFont);
    }
}
