// The replay bar: a small floating window that controls the intraday replay
// of the main view. Five buttons send the replay commands (">" play/pause,
// "|<", "<<", ">>", ">|"), a static shows the replay clock and a vertical
// scroll bar sets the speed from 1 to 10. The buttons' commands go to the
// command target (the main frame, which routes them to the view); their
// states and the clock text are asked of it every 200 ms through CCmdUI.
#pragma once

#include <functional>

#include "platform/Dialog.h"
#include "platform/ScrollBar.h"

class CCmdUI;

// Template and controls.
enum : UINT {
    IDD_REPLAY_BAR = 182,
    IDC_REPLAY_PLAY = 1187,
    IDC_REPLAY_SPEED = 1188,
    IDC_REPLAY_START = 1183,
    IDC_REPLAY_BACK = 1007,
    IDC_REPLAY_FORWARD = 1008,
    IDC_REPLAY_END = 1009,
    IDC_REPLAY_CLOCK = 1189,
};

class CReplaySpeedBar : public CDialog
{
public:
    CReplaySpeedBar() : CDialog(IDD_REPLAY_BAR) {}

    // Makes the bar hidden with the speed bar's range 1-10 at m_nSpeed. The
    // bar never takes the keyboard: keys go to the parent's focus window.
    BOOL Create(CWnd* pParentWnd);
    // The speed for a scroll code from the old speed (1-10); the old speed
    // for codes that do not set one.
    static int SpeedAfter(int nOld, UINT nCode, int nThumb);
    // Asks the command target for the controls' states and texts.
    void UpdateControls();

    // The view whose speed the bar sets (SetReplaySpeed of the block host).
    BOOL m_bHasView = FALSE;
    int m_nSpeed = 1;
    CScrollBar m_speedBar;
    // Where the buttons' commands go, and how their states are asked.
    CWnd* m_pCommandTarget = nullptr;
    std::function<BOOL(UINT nID, CCmdUI* pCmdUI)> m_updateRoute;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT nIDEvent) override;
    void OnCancel() override {}
    void OnOK() override {}

    void OnVScroll(UINT nCode, int nPos);
};
