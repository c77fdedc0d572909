/*
 * Drives the replay from a small dialog that keeps no replay state except the speed. A button's
 * command goes out through m_pCommandTarget, and the states and clock text come back through
 * m_updateRoute, asked by a timer and once more right after each command. The speed takes its own
 * path: a scroll message becomes a new m_nSpeed, the thumb follows, and the block host hears of it
 * while m_bHasView is set. Until the owner sets the target and the route, the buttons send nothing
 * and the controls keep their first texts.
 */
#include "blocks/ReplaySpeedBar.h"

#include "blocks/BlockHost.h"
#include "platform/CmdUI.h"
#include "platform/Controls.h"
#include "platform/WindowRoles.h"

namespace {

constexpr UINT kUpdateTimer = 1;

// A CCmdUI that applies the answers to one control of the bar.
class CBarCmdUI : public CCmdUI
{
public:
    CBarCmdUI(UINT nID, CWnd* pCtrl) : CCmdUI(nID), m_pCtrl(pCtrl) {}

protected:
    // Compares before it sets, as DoSetText does, because the answers come several times a second
    // and most polls should not touch the window. A null control is passed over.
    void DoEnable(BOOL bOn) override
    {
        if (m_pCtrl && m_pCtrl->IsWindowEnabled() != bOn) m_pCtrl->EnableWindow(bOn);
    }
    void DoSetText(const CString& strText) override
    {
        if (m_pCtrl && m_pCtrl->GetWindowText() != strText) m_pCtrl->SetWindowText(strText);
    }

private:
    CWnd* m_pCtrl;
};

}  // namespace

BOOL CReplaySpeedBar::Create(CWnd* pParentWnd)
{
    if (!CDialog::Create(IDD_REPLAY_BAR, pParentWnd)) return FALSE;
    ShowWindow(SW_HIDE);
    // Worked with the mouse only: the keys stay with the view, so Escape
    // after a click on a button still leaves the replay.
    MakeKeylessBar(this, pParentWnd);
    m_speedBar.SetScrollRange(1, 10, TRUE);
    m_speedBar.SetScrollPos(m_nSpeed, TRUE);
    return TRUE;
}

BOOL CReplaySpeedBar::CreateControls()
{
    SetDialogSize(41, 96);
    SetDialogStyle(WS_POPUP | WS_CAPTION);
    SetCaption("回放");
    AddButton(IDC_REPLAY_PLAY, ">", 20, 65, 14, 14, BS_DEFPUSHBUTTON);
    m_speedBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(DluToPixelX(5), DluToPixelY(5), DluToPixelX(15),
                                                                DluToPixelY(80)),
                      this, IDC_REPLAY_SPEED);
    AddButton(IDC_REPLAY_START, "|<", 20, 5, 14, 14);
    AddButton(IDC_REPLAY_BACK, "<<", 20, 20, 14, 14);
    AddButton(IDC_REPLAY_FORWARD, ">>", 20, 35, 14, 14);
    AddButton(IDC_REPLAY_END, ">|", 20, 50, 14, 14);
    AddStatic(IDC_REPLAY_CLOCK, "15:00:00", 4, 85, 33, 8);
    return TRUE;
}

BOOL CReplaySpeedBar::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Runs for a hidden bar too; OnTimer then skips the asking.
    SetTimer(kUpdateTimer, 200);
    return TRUE;
}

// Position 1 is at the top, so up steps lower the speed and down steps raise it. The clamp holds
// the ends: a page down from 9 gives 11 and returns 10.
int CReplaySpeedBar::SpeedAfter(int nOld, UINT nCode, int nThumb)
{
    int n = nOld;
    switch (nCode) {
    case SB_LINEUP: n = nOld - 1; break;
    case SB_LINEDOWN: n = nOld + 1; break;
    case SB_PAGEUP: n = nOld - 2; break;
    case SB_PAGEDOWN: n = nOld + 2; break;
    case SB_THUMBPOSITION: n = nThumb; break;
    case SB_TOP: n = 10; break;
    case SB_BOTTOM: n = 1; break;
    default: break;
    }
    return std::clamp(n, 1, 10);
}

void CReplaySpeedBar::OnVScroll(UINT nCode, int nPos)
{
    const int nSpeed = SpeedAfter(m_nSpeed, nCode, nPos);
    // At an end of the range a further step changes nothing, for example line up at 1, so the host
    // is not called again.
    if (nSpeed == m_nSpeed) return;
    m_nSpeed = nSpeed;
    m_speedBar.SetScrollPos(nSpeed, TRUE);
    if (m_bHasView)
        if (CBlockHost* pHost = GetBlockHost()) pHost->SetReplaySpeed(nSpeed);
}

LRESULT CReplaySpeedBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL && reinterpret_cast<CScrollBar*>(lParam) == &m_speedBar) {
        OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return 0;
    }
    return CDialog::OnMessage(message, wParam, lParam);
}

BOOL CReplaySpeedBar::OnCommand(UINT nID, UINT nCode)
{
    switch (nID) {
    case IDC_REPLAY_PLAY:
    case IDC_REPLAY_START:
    case IDC_REPLAY_BACK:
    case IDC_REPLAY_FORWARD:
    case IDC_REPLAY_END:
        if (m_pCommandTarget && m_pCommandTarget->IsWindow()) m_pCommandTarget->SendCommand(nID);
        // Shows the command's effect at once instead of at the next timer tick.
        UpdateControls();
        return TRUE;
    default:
        return CDialog::OnCommand(nID, nCode);
    }
}

void CReplaySpeedBar::OnTimer(UINT nIDEvent)
{
    if (nIDEvent == kUpdateTimer && IsWindowVisible()) UpdateControls();
}

void CReplaySpeedBar::UpdateControls()
{
    if (!m_updateRoute) return;
    for (UINT nID : {IDC_REPLAY_PLAY, IDC_REPLAY_START, IDC_REPLAY_BACK, IDC_REPLAY_FORWARD, IDC_REPLAY_END,
                     IDC_REPLAY_CLOCK}) {
        CBarCmdUI ui(nID, GetDlgItem(static_cast<int>(nID)));
        m_updateRoute(nID, &ui);
    }
}
