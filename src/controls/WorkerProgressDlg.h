// The modal progress dialog that runs a long computation over a list of
// stocks on a thread of its own: a line of text, a percentage bar and Cancel.
//
// The worker receives the dialog as its argument and keeps this contract:
//   - reads m_pOwner; without one it ends at once;
//   - m_progress.SetRange(0, n - 1), then before each record
//     WaitForSingleObject(m_hCancelEvent, 1) == WAIT_OBJECT_0 leaves the loop;
//   - per record: SetWindowText(caption), m_stLine.SetWindowText(text),
//     m_progress.SetPos(index);
//   - at its end: m_progress.SetRange(0, 0), m_progress.SetPos(0), its own
//     finishing work, then EndWorker(IDCANCEL) (or IDOK) as its last touch.
// Every call above may be made from the worker thread.
#pragma once

#include <QDialog>
#include <atomic>
#include <thread>

#include "controls/PercentProgressCtrl.h"
#include "platform/CString.h"
#include "platform/Message.h"
#include "platform/Rect.h"
#include "platform/Sync.h"

class QLabel;
class QPushButton;

class CWorkerProgressDlg : public QDialog
{
public:
    // Control ids of the dialog's template.
    enum : int { IDD = 130, IDC_LINE = 1001, IDC_PROGRESS = 1016 };

    // A thread procedure: the dialog in, an exit code out.
    typedef UINT (*WorkerProc)(void* pDialog);

    // The static line of text; its text may be set from the worker thread.
    class CLineText
    {
    public:
        void SetWindowText(const CString& strText);
        CString GetWindowText() const;

    private:
        friend class CWorkerProgressDlg;
        QLabel* m_pLabel = nullptr;
        mutable CCriticalSection m_lock;
        CString m_strText;
        CMessageTarget m_uiCalls;  // the worker's texts for the label
    };

    explicit CWorkerProgressDlg(QWidget* pParent = nullptr);
    ~CWorkerProgressDlg() override;

    // Runs the dialog modally: IDCANCEL or IDOK, as the worker's closing
    // command (or the user's Cancel after the worker ended) said.
    int DoModal();

    // The caption; may be set from the worker thread.
    void SetWindowText(const CString& strText);
    CString GetWindowText() const;

    // Posts the dialog a command (IDOK or IDCANCEL) from any thread.
    void PostCommand(int nId);
    // The worker's last touch: the done event, not running, then the closing
    // command (IDCANCEL or IDOK); may be called from the worker thread.
    void EndWorker(int nCommand);

    CLineText m_stLine;
    CPercentProgressCtrl m_progress;
    WorkerProc m_pfnWorker = nullptr;
    void* m_pOwner = nullptr;
    // A window of the program (screen coordinates) that the dialog opens
    // beside rather than over (the download dialog whose list it follows);
    // empty for none.
    RECT m_rcKeepClear{0, 0, 0, 0};
    CEvent m_hCancelEvent{FALSE, FALSE};
    CEvent m_hDoneEvent{FALSE, FALSE};
    std::atomic<short> m_nRunning{0};

protected:
    virtual BOOL OnInitDialog();
    // Cancel button, Escape, Enter on Cancel, the close request and the
    // worker's IDCANCEL all come here.
    virtual void OnCancel();
    virtual void OnOK();

    void showEvent(QShowEvent* pEvent) override;

public:
    void reject() override;
    void accept() override;

private:
    void CenterWindow();

    QLabel* m_pLine = nullptr;
    QPushButton* m_pCancel = nullptr;
    std::thread m_worker;
    bool m_bInitDone = false;
    mutable CCriticalSection m_captionLock;
    CString m_strCaption;
    // The worker's caption and closing command; the worker is joined before
    // it goes.
    CMessageTarget m_uiCalls;
};
