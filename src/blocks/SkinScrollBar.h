// A scroll bar that is not a window: a block embeds it, lays it out inside
// its own rectangle, draws it as part of its own drawing and feeds it the
// mouse events that fall on it. The bar keeps a position, a page and a total
// (abstract steps: rows, columns, lines) and tells whether an event moved
// the position.
#pragma once

#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;

// The system's scroll-arrow size (width of a vertical bar, height of its arrows).
constexpr int SKIN_ARROW_SIZE = 17;

enum : int {
    SKIN_BAR_VERTICAL = 1,
    SKIN_BAR_HORIZONTAL = 2,
};

class CSkinScrollBar
{
public:
    CSkinScrollBar() = default;

    virtual BOOL Reserved0(int nValue);
    // TRUE when the press moved the position.
    virtual BOOL LButtonDown(CPoint pt);
    // TRUE when the end of a drag moved the position.
    virtual BOOL LButtonUp(CPoint pt);
    // The steps a thumb drag moved (signed; 0 for none).
    virtual int MouseMove(CPoint pt);

    // Style 1 vertical or 2 horizontal: visible, total 0, no drag.
    void Create(int nStyle, int left, int top, int right, int bottom);
    void SetRect(int left, int top, int right, int bottom);
    // A page larger than the total makes both 0 (the bar is inert).
    void SetRange(int nTotal, int nPage);
    // Clamped to 0 .. total - page.
    void SetPos(int nPos);
    int GetPos() const { return m_nPos; }
    int GetTotal() const { return m_nTotal; }
    int GetPage() const { return m_nPage; }
    CRect GetRect() const { return m_rcBar; }
    CRect GetUpArrowRect() const { return m_rcUpArrow; }
    CRect GetDownArrowRect() const { return m_rcDownArrow; }
    CRect GetThumbRect() const { return m_rcThumb; }
    BOOL IsDragging() const { return m_bDragging; }
    // Always TRUE; only a vertical bar moves, one step per event.
    BOOL MouseWheel(UINT nFlags, short zDelta, CPoint pt);
    // Nothing when hidden or inert.
    void Draw(CDC* pDC);
    // The thumb for the current position, page and total.
    void CalcThumbRect();

public:
    int m_nPos = 0;
    BOOL m_bVisible = TRUE;
    CRect m_rcBar;
    int m_nPage = 0;
    int m_nTotal = 0;
    CPoint m_ptDrag;
    BOOL m_bDragging = FALSE;
    int m_nStyle = SKIN_BAR_VERTICAL;
    CRect m_rcUpArrow;
    CRect m_rcDownArrow;
    CRect m_rcThumb;

private:
    // Clamps to 0 .. total - page; TRUE when that changed the position.
    BOOL Clamp();
    BOOL IsVertical() const { return m_nStyle != SKIN_BAR_HORIZONTAL; }
};

// An arrow box of the skins: a raised box with a triangle pointing left (0),
// right (1), up (2) or down (3).
void DrawSkinArrow(CDC* pDC, const CRect& rc, int nDirection);
