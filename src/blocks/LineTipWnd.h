// The multi-line tip beside the mouse cursor: a title line on a pale yellow
// band and detail lines below it. Its owner fills m_lines and calls Show;
// the tip appears a tenth of a second later beside the cursor, kept on the
// screen, and goes on the next mouse button or key press relayed to it.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

class CLineTipWnd : public CWnd
{
public:
    CLineTipWnd() = default;
    ~CLineTipWnd() override { m_lines.clear(); }

    // A hidden 100 x 100 popup owned by the window.
    BOOL Create(CWnd* pOwner);
    // FALSE hides; TRUE shows after 100 ms, or places and repaints a shown tip.
    void Show(BOOL bShow);
    // Hides the tip on a mouse button, non-client button or key press.
    void RelayMessage(const MSG* pMsg);
    // Places the tip beside the cursor (each line gets one blank in front).
    void Place();
    // The place Place takes for a cursor and screen limits (x, y, cx, cy).
    CRect ComputePlace(CPoint ptCursor, int nScreenWidth, int nScreenHeight);

    std::vector<CString> m_lines;
    CFont m_font;
    // A quarter of the width of "天亿" and the height of the font, measured
    // when the tip is first placed or painted.
    CSize m_sizeChar;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnPaint(CDC* pDC) override;
    void OnTimer(UINT nIDEvent) override;

private:
    void MeasureChar();
    void StartTimer();
    void StopTimer();
    BOOL m_bTimer = FALSE;
};
