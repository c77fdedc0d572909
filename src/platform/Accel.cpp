/*
 * Matches key-down messages against accelerator tables and sends the matching entry's command to a
 * window. One table for the whole process belongs to the frame: SetFrameAccelerators stores or
 * clears it, and TranslateFrameAccelerator decides whether a key pressed outside the frame may use
 * it, then leaves the matching to TranslateAccelerator.
 */
#include "platform/Accel.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "platform/Wnd.h"

namespace {

struct FrameTable
{
    // Becomes null by itself when the widget is destroyed, so a key arriving later finds no frame
    // instead of a dangling pointer.
    QPointer<QWidget> frame;
    const ACCEL* pTable = nullptr;
    int nCount = 0;
};

FrameTable& TheFrameTable()
{
    static FrameTable table;
    return table;
}

}  // namespace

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
        // The modifiers must be equal, not just included: Ctrl+Shift gives 0x0C, which does not
        // match an entry with FCONTROL alone (0x08).
        if ((a.fVirt & (FCONTROL | FSHIFT | FALT)) != mods) continue;
        pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return TRUE;
    }
    return FALSE;
}

void SetFrameAccelerators(CWnd* pFrame, const ACCEL* pTable, int nCount)
{
    FrameTable& t = TheFrameTable();
    t.frame = pFrame ? pFrame->GetSafeHwnd() : nullptr;
    t.pTable = pFrame ? pTable : nullptr;
    t.nCount = pFrame && pTable ? nCount : 0;
}

BOOL TranslateFrameAccelerator(const MSG* pMsg)
{
    const FrameTable& t = TheFrameTable();
    if (!pMsg || !pMsg->hwnd || !t.frame || !t.pTable) return FALSE;
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN) return FALSE;
    // A modal window keeps its keys; so does a frame it blocks.
    if (QApplication::activeModalWidget()) return FALSE;
    // Inside the frame the walk of the pre-translation reaches it.
    if (pMsg->hwnd->window() == t.frame->window()) return FALSE;
    CWnd* pFrame = CWnd::FromHandlePermanent(t.frame);
    if (!pFrame || !t.frame->isEnabled()) return FALSE;
    return TranslateAccelerator(pFrame, t.pTable, t.nCount, pMsg);
}
