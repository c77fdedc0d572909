// Accelerator tables: key combinations that a window's message pre-translation
// turns into commands before the key reaches the focused window.
#pragma once

#include "platform/WinTypes.h"

class CWnd;
struct MSG;

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL
{
    BYTE fVirt;  // FVIRTKEY with the modifiers that must be down (and no others)
    WORD key;    // the virtual key
    WORD cmd;
};

// A key-down message (plain or with Alt) that matches an entry: the window
// gets the entry's command (WM_COMMAND, sent now) and TRUE is returned.
BOOL TranslateAccelerator(CWnd* pWnd, const ACCEL* pTable, int nCount, const MSG* pMsg);

// The frame's table serves every window of the program that has the
// keyboard: a key pressed in a window outside the frame's own top-level
// window (a floating bar, a modeless dialog) runs it before that window's own
// handlers; inside the frame the key reaches the frame's pre-translation
// anyway. While a modal dialog or message box is open, its keys are its own.
// A NULL frame forgets the table.
void SetFrameAccelerators(CWnd* pFrame, const ACCEL* pTable, int nCount);
// The key walk's call for every key message: TRUE when the key was one of the
// frame's commands and has been sent to it.
BOOL TranslateFrameAccelerator(const MSG* pMsg);
