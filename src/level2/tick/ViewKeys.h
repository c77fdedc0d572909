// The keys a floating Level-2 window (a radar bar, the unusual-movement
// window) does not use itself go to the main view as if typed there: codes
// open the keyboard wizard, the function keys and Escape act on the screen.
#pragma once

#include "platform/WinTypes.h"

// Hands the key (a virtual-key code) to the main view: with Ctrl held as a
// key; Backspace, the digits and the letters (lower case) and the keypad's
// digits as typed characters; any other key as a key. FALSE, handing nothing
// on, for the modifier keys alone and without a main view.
BOOL HandKeyToView(UINT nKey);
