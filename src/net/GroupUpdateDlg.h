// The small modeless window that shows the sector-file update's progress;
// when the exchange has ended it tells the main view (message 0x8065).
#pragma once

#include "controls/PercentProgressCtrl.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

class CConnectionOwner;
class CGroupUpdateManager;

class CGroupUpdateDlg : public CDialog
{
public:
    enum : UINT { IDD = 313, IDC_PROGRESS = 1204, IDC_TASKS = 1253, IDC_TEXT = 1254 };
    enum : UINT { TIMER_POLL = 748 };
    // Checks without progress after which the window gives up waiting.
    static constexpr int MAX_IDLE_CHECKS = 6;

    explicit CGroupUpdateDlg(CConnectionOwner* pView);
    ~CGroupUpdateDlg() override;

    // Copies the manager's progress; TRUE when the window has finished.
    BOOL UpdateProgress();
    void Refresh();
    void Finish();
    // The task list as shown for a state (the first nState tasks done).
    static std::vector<CString> TaskLines(int nState);

    CListBox m_list;
    CPercentProgressCtrl* m_pProgress = nullptr;
    CGroupUpdateManager* m_pManager = nullptr;
    CConnectionOwner* m_pView;
    int m_nTicks = 0;
    int m_nState = 0;
    DWORD m_nReceived = 0;
    DWORD m_nTotal = 0;
    LPARAM m_lParam = 0;
    BOOL m_bFinished = FALSE;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(UINT nIDEvent) override;
    void OnDestroy() override;

private:
    CWnd m_progressWnd;
};
