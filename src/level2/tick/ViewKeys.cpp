/*
 * Sorts a virtual-key code into a typed character or a plain key press for the main view.
 */
#include "level2/tick/ViewKeys.h"

#include "blocks/BlockHost.h"
#include "platform/Wnd.h"

BOOL HandKeyToView(UINT nKey)
{
    CBlockHost* pHost = GetBlockHost();
    if (!pHost) return FALSE;
    if (nKey == VK_SHIFT || nKey == VK_CONTROL || nKey == VK_MENU) return FALSE;
    // Tested before the character cases, so Ctrl+A arrives as a key, not as a typed "a".
    if (GetKeyState(VK_CONTROL) < 0) pHost->ViewKeyDown(nKey);
    else if (nKey == VK_BACK || (nKey >= '0' && nKey <= '9')) pHost->ViewCharInput(nKey);
    else if (nKey >= 'A' && nKey <= 'Z') pHost->ViewCharInput(nKey - 'A' + 'a');
    else if (nKey >= VK_NUMPAD0 && nKey <= VK_NUMPAD0 + 9) pHost->ViewCharInput(nKey - VK_NUMPAD0 + '0');
    else pHost->ViewKeyDown(nKey);
    return TRUE;
}
