/*
 * Each face-drawing method only stores its state number; Draw then loads that state's picture and
 * paints it at the rectangle's top-left corner. Setting a picture number loads nothing, so a
 * change shows at the next Draw.
 */
#include "blocks/ImageButton.h"

BOOL CImageButton::SetImage(UINT nPngId, UINT nState)
{
    if (nState > 3) return FALSE;
    m_nPngIds[nState] = nPngId;
    return TRUE;
}

void CImageButton::SetImages(const UINT (&ids)[4])
{
    for (UINT s = 0; s < 4; ++s) m_nPngIds[s] = ids[s];
}

CRect CImageButton::GetRect()
{
    // The size comes from the loaded picture, so right and bottom given to SetRect are replaced
    // here.
    m_rect.right = m_rect.left + m_image.GetWidth();
    m_rect.bottom = m_rect.top + m_image.GetHeight();
    return m_rect;
}

void CImageButton::Draw(CDC* pDC)
{
    // A state without a picture shows the picture drawn last.
    if (m_nState >= 0 && m_nState <= 3) m_image.LoadResource(m_nPngIds[m_nState]);
    if (pDC) m_image.Draw(pDC, m_rect.left, m_rect.top);
}

void CImageButton::DrawNormal(CDC* pDC)
{
    m_nState = 0;
    Draw(pDC);
}

void CImageButton::DrawDown(CPoint, CDC* pDC)
{
    m_nState = 1;
    Draw(pDC);
}

void CImageButton::DrawUp(CPoint, CDC* pDC)
{
    m_nState = 3;
    Draw(pDC);
}

void CImageButton::DrawHover(CPoint, CDC* pDC)
{
    m_nState = 3;
    Draw(pDC);
}
