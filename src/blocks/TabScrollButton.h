// A small two-halved arrow button drawn inside a screen block: a click on
// the left half yields the left command id, on the right half the right
// one. Not a window: the owner places it, passes it the mouse and draws it.
#pragma once

#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;
class CBlockBase;

class CTabScrollButton
{
public:
    CTabScrollButton() = default;
    virtual ~CTabScrollButton() = default;

    // Stores the rectangle, both ids and the owner and enables the button.
    BOOL Create(int left, int top, int right, int bottom, int nLeftId, int nRightId, CBlockBase* pOwner);
    void SetRect(int left, int top, int right, int bottom) { m_rect.SetRect(left, top, right, bottom); }
    void Enable(BOOL bEnable) { m_bEnabled = bEnable; }
    // TRUE when enabled and the point lies in the button.
    BOOL HitTest(CPoint pt) const;
    // A press the owner's hit test accepted; answers 0.
    int OnButtonDown(CPoint pt);
    // A release inside after a press: the hit id becomes the half's id;
    // TRUE when there is one.
    BOOL OnButtonUp(CPoint pt);
    // Nothing when disabled.
    void Draw(CDC* pDC);

    const CRect& GetRect() const { return m_rect; }
    BOOL IsEnabled() const { return m_bEnabled; }

public:
    CRect m_rect;
    int m_nLeftId = -1;
    int m_nRightId = -1;
    CBlockBase* m_pOwner = nullptr;
    BOOL m_bPressed = FALSE;
    BOOL m_bEnabled = FALSE;
    int m_nHitId = -1;

private:
    void DrawHalf(CDC* pDC, const CRect& rc, int nDirection);
};
