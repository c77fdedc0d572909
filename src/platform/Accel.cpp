#include "platform/Accel.h"

#include "platform/Wnd.h"

BOOL TranslateAccelerator(CWnd* pWnd, const ACCEL* pTable, int nCount, const MSG* pMsg)
{
    if (!pWnd || !pTable || !pMsg) return FALSE;
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN) return FALSE;
    BYTE mods = 0;
    if (GetKeyState(VK_CONTROL) < 0) mods |= FCONTROL;
    if (GetKeyState(VK_SHIFT) < 0) mods |= FSHIFT;
    if (GetKeyState(VK_MENU) < 0 || pMsg->message == WM_SYSKEYDOWN) mods |= FALT;
    for (int i = 0; i < nCount; ++i) {
        const ACCEL& a = pTable[i];
        if (a.key != pMsg->wParam) continue;
        if ((a.fVirt & (FCONTROL | FSHIFT | FALT)) != mods) continue;
        pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return TRUE;
    }
    return FALSE;
}
