/*
 * Polls the update manager every 500 ms and shows its state and byte counts until the update ends
 * or the wait runs out. OnInitDialog makes the first check itself, so the window opens only if
 * there is still something to wait for. Each later check comes from the timer through
 * UpdateProgress, which either repaints with Refresh or closes the wait with Finish.
 */
#include "net/GroupUpdateDlg.h"

#include "net/ConnectionOwner.h"
#include "net/GroupUpdateManager.h"

CGroupUpdateDlg::CGroupUpdateDlg(CConnectionOwner* pView)
    : CDialog(IDD, pView ? pView->GetOwnerWnd() : nullptr), m_pView(pView)
{
}

CGroupUpdateDlg::~CGroupUpdateDlg()
{
    // Done here, while the object is still a CGroupUpdateDlg: once the base destructor runs, a
    // virtual call no longer reaches this class's OnDestroy.
    if (IsWindow()) DestroyWindow();
}

BOOL CGroupUpdateDlg::CreateControls()
{
    SetDialogSize(200, 120);
    SetCaption("板块数据更新…");
    AddStatic(0xFFFF, "板块更新操作需要完成如下任务：", 8, 6, 180, 10);
    AddListBox(IDC_TASKS, 8, 18, 184, 60, 0, &m_list);
    AddStatic(IDC_TEXT, "数据下载进度：", 8, 82, 184, 10);
    m_pProgress = new CPercentProgressCtrl;
    m_progressWnd.Attach(m_pProgress, TRUE);
    m_progressWnd.SetDlgCtrlID(IDC_PROGRESS);
    AddWindow(&m_progressWnd, FALSE);
    CRect rc(8, 96, 192, 106);
    MapDialogRect(&rc);
    m_progressWnd.MoveWindow(&rc, FALSE);
    return TRUE;
}

BOOL CGroupUpdateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pManager = m_pView ? m_pView->GetGroupUpdate() : nullptr;
    if (!UpdateProgress()) {
        ShowWindow(SW_SHOW);
        SetTimer(TIMER_POLL, 500);
        Refresh();
    }
    return TRUE;
}

void CGroupUpdateDlg::OnTimer(UINT nIDEvent)
{
    if (nIDEvent == TIMER_POLL && m_pManager)
        UpdateProgress();
    else
        CDialog::OnTimer(nIDEvent);
}

BOOL CGroupUpdateDlg::UpdateProgress()
{
    if (!m_pManager) {
        Finish();
        return TRUE;
    }
    m_pManager->GetProgress(m_nState, m_nReceived, m_nTotal);
    if (m_nState >= CGroupUpdateManager::STATE_FINISHED || (m_pView && m_pView->IsGroupUpdateDone())) {
        Finish();
        return TRUE;
    }
    // The check in OnInitDialog counts as the first, so with the state still at 2 or below the
    // sixth falls on the fifth tick, about 2.5 seconds after opening.
    if (m_nState <= CGroupUpdateManager::STATE_RECEIVING && ++m_nTicks >= MAX_IDLE_CHECKS) {
        Finish();
        return TRUE;
    }
    Refresh();
    return FALSE;
}

std::vector<CString> CGroupUpdateDlg::TaskLines(int nState)
{
    static const char* const kTasks[] = {"向服务器发送数据", "等待服务器返回数据", "下载更新数据",
                                         "解压缩数据",       "释放数据",           "完成更新"};
    std::vector<CString> lines;
    // State 2 marks the first two lines as done; state 6 would mark all six.
    for (int i = 0; i < 6; ++i) lines.push_back(CString(kTasks[i]) + (i < nState ? "--->OK" : ""));
    return lines;
}

void CGroupUpdateDlg::Refresh()
{
    CString strText;
    // Whole kilobytes, rounded down: 1023 bytes read as 0KB, while the bar below works in bytes.
    strText.Format("已经下载了%dKB，一共需要下载%dKB。", static_cast<int>(m_nReceived / 1024),
                   static_cast<int>(m_nTotal / 1024));
    SetDlgItemText(IDC_TEXT, strText);
    if (m_pProgress) {
        m_pProgress->SetRange(0, static_cast<int>(m_nTotal));
        m_pProgress->SetPos(static_cast<int>(m_nReceived));
    }
    if (m_list.IsWindow()) {
        m_list.ResetContent();
        for (const CString& strLine : TaskLines(m_nState)) m_list.AddString(strLine);
    }
}

void CGroupUpdateDlg::Finish()
{
    KillTimer(TIMER_POLL);
    if (IsWindow()) ShowWindow(SW_HIDE);
    // Told once, however often the check runs afterwards.
    CWnd* pViewWnd = m_pView ? m_pView->GetOwnerWnd() : nullptr;
    // Posted, not sent, so the view handles it after this call has returned.
    if (!m_bFinished && pViewWnd && pViewWnd->IsWindow()) pViewWnd->PostMessage(WM_VIEW_AFTER_LOGIN, 0, m_lParam);
    m_bFinished = TRUE;
}

void CGroupUpdateDlg::OnDestroy()
{
    KillTimer(TIMER_POLL);
    CDialog::OnDestroy();
}
