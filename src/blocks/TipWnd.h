// The small popup tip of the main view: one line of text in a dark framed box
// beside the cursor (chart blocks show axis values in it).
#pragma once

#include "platform/CString.h"
#include "platform/Wnd.h"

class CFont;

class CTipWnd : public CWnd
{
public:
    // Style 0: framed left and right in dark red; style 1: framed, with lines
    // along the top and bottom edges.
    explicit CTipWnd(int nStyle = 0) : m_nStyle(nStyle) {}

    // A 20 x 10 popup at (0, 0) owned by the window; TRUE on success.
    BOOL Create(CWnd* pOwner);
    // Draws the tip into the context over the rectangle (the paint uses it).
    void Paint(CDC* pDC, const CRect& rcClient) const;

    CString m_strText;
    CFont* m_pFont = nullptr;
    int m_nStyle;

protected:
    void OnPaint(CDC* pDC) override;
};
