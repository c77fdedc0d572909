// The colour button of the appearance dialog: a black frame filled with its
// colour, and a centred "Ａ" in the complementary colour while selected.
// A release of the left button over it tells the parent (BN_CLICKED).
#pragma once

#include "platform/Wnd.h"

class CDC;

class COwnerDrawButton : public CWnd
{
public:
    COLORREF m_color = 0;
    int m_bSelected = 0;

    // Draws the face into the rectangle.
    void DrawFace(CDC* pDC, const CRect& rc) const;

protected:
    void OnPaint(CDC* pDC) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
};
