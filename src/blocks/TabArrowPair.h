// The pair of arrow boxes left of a quote list's tab strip: the left half
// gives the first command, the right half the second.
#pragma once

#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;
class CBlockBase;

class CTabArrowPair
{
public:
    CTabArrowPair(const CRect& rc, int nLeftCommand, int nRightCommand, CBlockBase* pOwner);

    void SetRect(const CRect& rc) { m_rect = rc; }
    const CRect& GetRect() const { return m_rect; }
    void SetShown(BOOL bShown) { m_bShown = bShown; }
    BOOL IsShown() const { return m_bShown; }
    // Nothing when hidden.
    void Draw(CDC* pDC);
    // TRUE when shown and the point is inside.
    BOOL HitTest(CPoint pt) const;
    void LButtonDown(CPoint pt);
    // When shown and pressed: the command of the half under the point becomes
    // the hit and the answer is 1; otherwise 0 with the hit -1.
    int LButtonUp(CPoint pt);
    int GetHit() const { return m_nHit; }
    BOOL IsPressed() const { return m_bPressed; }

private:
    CRect m_rect;
    int m_nLeftCommand;
    int m_nRightCommand;
    CBlockBase* m_pOwner;
    BOOL m_bShown = TRUE;
    BOOL m_bPressed = FALSE;
    int m_nHit = -1;
};
