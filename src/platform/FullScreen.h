// A top-level window over the whole screen, as the window manager gives it.
#pragma once

#include "platform/WinTypes.h"

class CWnd;

// Asks the window manager to show the top-level window over the whole
// screen, its panels included (TRUE), or to end that (FALSE: the normal
// state again). Without a window manager the window takes the screen's
// rectangle itself.
void SetWindowFullScreen(CWnd* pWnd, BOOL bFullScreen);
BOOL IsWindowFullScreen(const CWnd* pWnd);
