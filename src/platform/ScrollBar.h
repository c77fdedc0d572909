// The scroll bar control: a child window that tells its parent of every
// action as the system does, with WM_VSCROLL or WM_HSCROLL (wParam
// MAKEWPARAM(code, thumb position), lParam the control). The bar does not
// move by itself: the parent sets the new position (SetScrollPos), except
// while the thumb is dragged.
#pragma once

#include "platform/Wnd.h"

constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;

class CScrollBar : public CWnd
{
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos() const;
    // Acts as the user's action on the bar would (tests and keys): the
    // parent gets the message of the code.
    void SendAction(UINT nCode, int nThumb = 0);
};
