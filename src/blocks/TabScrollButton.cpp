/*
 * Splits one rectangle into a left and a right arrow and turns a press and release into the id of
 * the half released on. Create must come first, since the button starts disabled and then neither
 * draws nor answers hits. After OnButtonUp answers TRUE the owner finds the id in m_nHitId.
 */
#include "blocks/TabScrollButton.h"

#include "blocks/SkinScrollBar.h"
#include "platform/Dc.h"

BOOL CTabScrollButton::Create(int left, int top, int right, int bottom, int nLeftId, int nRightId, CBlockBase* pOwner)
{
    m_rect.SetRect(left, top, right, bottom);
    m_nLeftId = nLeftId;
    m_nRightId = nRightId;
    m_pOwner = pOwner;
    m_bEnabled = TRUE;
    return TRUE;
}

BOOL CTabScrollButton::HitTest(CPoint pt) const
{
    return m_bEnabled && m_rect.PtInRect(pt);
}

int CTabScrollButton::OnButtonDown(CPoint)
{
    m_bPressed = TRUE;
    return 0;
}

BOOL CTabScrollButton::OnButtonUp(CPoint pt)
{
    if (!m_bEnabled || !m_bPressed || !m_rect.PtInRect(pt)) return FALSE;
    m_bPressed = FALSE;
    m_nHitId = -1;
    // An odd width gives its spare pixel to the right half: from 10 to 31, mid is 20, so the
    // halves are 10 to 19 and 20 to 30.
    const int mid = m_rect.left + (m_rect.right - m_rect.left) / 2;
    if (CRect(m_rect.left, m_rect.top, mid, m_rect.bottom).PtInRect(pt)) m_nHitId = m_nLeftId;
    if (CRect(mid, m_rect.top, m_rect.right, m_rect.bottom).PtInRect(pt)) m_nHitId = m_nRightId;
    // A half whose id is -1 counts as having no command, so the answer is FALSE.
    return m_nHitId != -1;
}

void CTabScrollButton::DrawHalf(CDC* pDC, const CRect& rc, int nDirection)
{
    // The arrow pictures are stretched over the half, one pixel short of
    // its height.
    DrawSkinArrow(pDC, CRect(rc.left, rc.top, rc.right, rc.bottom - 1), nDirection);
}

void CTabScrollButton::Draw(CDC* pDC)
{
    if (!pDC || !m_bEnabled) return;
    pDC->Rectangle(&m_rect);
    const int mid = m_rect.left + (m_rect.right - m_rect.left) / 2;
    DrawHalf(pDC, CRect(m_rect.left, m_rect.top, mid, m_rect.bottom), 0);
    DrawHalf(pDC, CRect(mid, m_rect.top, m_rect.right, m_rect.bottom), 1);
}
