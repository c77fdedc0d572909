/*
 * Draws two arrows side by side in one rectangle and turns a press and release into the command of
 * the half released on. The owner passes in LButtonDown, then LButtonUp, and reads GetHit when the
 * latter answers 1.
 */
#include "blocks/TabArrowPair.h"

#include "blocks/SkinScrollBar.h"

CTabArrowPair::CTabArrowPair(const CRect& rc, int nLeftCommand, int nRightCommand, CBlockBase* pOwner)
    : m_rect(rc), m_nLeftCommand(nLeftCommand), m_nRightCommand(nRightCommand), m_pOwner(pOwner)
{
}

void CTabArrowPair::Draw(CDC* pDC)
{
    if (!m_bShown || !pDC) return;
    const int mid = (m_rect.left + m_rect.right) / 2;
    DrawSkinArrow(pDC, CRect(m_rect.left, m_rect.top, mid, m_rect.bottom), 0);
    DrawSkinArrow(pDC, CRect(mid, m_rect.top, m_rect.right, m_rect.bottom), 1);
}

BOOL CTabArrowPair::HitTest(CPoint pt) const
{
    return m_bShown && m_rect.PtInRect(pt);
}

void CTabArrowPair::LButtonDown(CPoint)
{
    m_bPressed = TRUE;
}

int CTabArrowPair::LButtonUp(CPoint pt)
{
    m_nHit = -1;
    if (!m_bShown || !m_bPressed) return 0;
    m_bPressed = FALSE;
    const int mid = (m_rect.left + m_rect.right) / 2;
    // PtInRect leaves out the right and bottom edges, so a point exactly at mid belongs to the
    // right half only.
    if (CRect(m_rect.left, m_rect.top, mid, m_rect.bottom).PtInRect(pt)) m_nHit = m_nLeftCommand;
    else if (CRect(mid, m_rect.top, m_rect.right, m_rect.bottom).PtInRect(pt)) m_nHit = m_nRightCommand;
    return m_nHit != -1 ? 1 : 0;
}
