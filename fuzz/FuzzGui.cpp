#include "FuzzGui.h"

#include "blocks/BlockBase.h"
#include "controls/ColorTable.h"
#include "platform/Dc.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"

namespace fuzz {

namespace {
blocktest::TestHost* g_pHost = nullptr;
}

void InitGui()
{
    blocktest::EnsureApp();
    SetMessageBoxHook([](const CString&, const CString&, UINT type) { return GetDefaultMessageBoxAnswer(type); });
    // A dialog (the range statistics, a viewer) closes as soon as it shows;
    // a context menu chooses nothing.
    SetDialogShownHook([](CDialog* pDlg) { pDlg->EndDialog(IDCANCEL); });
    platform_testing::SetMenuTrackHook([](HMENU, CPoint) { return 0u; });
}

blocktest::TestHost& GuiHost(int cx, int cy)
{
    if (!g_pHost) {
        g_pHost = new blocktest::TestHost(cx, cy);
        DefaultColorScheme(g_colorTable);
    }
    return *g_pHost;
}

void PaintBlock(CBlockBase& block)
{
    blocktest::TestHost& host = *g_pHost;
    CDC* pDC = host.GetDC();
    pDC->FillSolidRect(&block.m_rect, RGB(0, 0, 0));
    block.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
}

}  // namespace fuzz
