// Application-wide hot keys: a key combination pressed anywhere in the
// application's windows reaches the window as WM_HOTKEY (wParam the hot key
// id, lParam MAKELPARAM(modifiers, virtual key)), then OnHotKey.
#pragma once

#include "platform/WinTypes.h"

class CWnd;

constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;

// Ids count per window (registering an id again replaces that window's hot
// key). FALSE when the combination is taken by another hot key or the key is
// unknown.
BOOL RegisterHotKey(CWnd* pWnd, int id, UINT fsModifiers, UINT vk);
BOOL UnregisterHotKey(CWnd* pWnd, int id);
// The hot key's WM_HOTKEY as pressing it would post it (tests); FALSE when
// no hot key has that combination.
BOOL TriggerHotKey(UINT fsModifiers, UINT vk);
