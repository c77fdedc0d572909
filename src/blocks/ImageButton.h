// The picture button of the screen blocks: not a window; the owning block
// places it by its top-left corner, tests the mouse against its rectangle
// and draws the face of the state it wants (normal, pressed, hover).
#pragma once

#include "platform/Picture.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;

class CImageButton
{
public:
    CImageButton() = default;
    virtual ~CImageButton() = default;

    // The picture resource of a state (0 normal, 1 pressed, 2, 3 hover);
    // FALSE for a state above 3.
    BOOL SetImage(UINT nPngId, UINT nState);
    // The pictures of the four states at once, in state order.
    void SetImages(const UINT (&ids)[4]);
    void SetRect(int left, int top, int right, int bottom) { m_rect.SetRect(left, top, right, bottom); }
    // The rectangle with the size of the picture drawn last (collapsed to its
    // top-left corner before the first draw).
    CRect GetRect();
    void Draw(CDC* pDC);
    void DrawNormal(CDC* pDC);
    void DrawDown(CPoint pt, CDC* pDC);
    void DrawUp(CPoint pt, CDC* pDC);
    void DrawHover(CPoint pt, CDC* pDC);

    UINT m_nPngIds[4] = {0, 0, 0, 0};
    CPicture m_image;
    int m_nState = 0;
    CRect m_rect;
    int m_nCommand = 0;
};
