// Text and background colours of a control and its items, as a window
// answering the control-colour messages would give them.
#pragma once

#include "platform/WinTypes.h"

class CWnd;

void SetControlColors(CWnd* pControl, COLORREF crText, COLORREF crBack);
