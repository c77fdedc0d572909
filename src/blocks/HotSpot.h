// An enabled rectangle that answers a hit test; buttons and scroll bars of
// the blocks build on it.
#pragma once

#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CHotSpot
{
public:
    void Enable(BOOL bEnable) { m_bEnable = bEnable; }
    BOOL IsEnabled() const { return m_bEnable; }
    // TRUE when enabled and the point lies in the rectangle (left and top
    // edges inside, right and bottom edges outside).
    BOOL HitTest(int x, int y) const
    {
        return m_bEnable && x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom;
    }

    BOOL m_bEnable = TRUE;
    CRect m_rect;
};
