// What the server connection asks of the main view, and through it of the
// view's download dialog and sector-update manager. The main view implements
// this and registers itself with SetViewServices while it exists; with no view
// registered the sockets do nothing of the view's part.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CQuoteServerSocket;

class CViewServices
{
public:
    virtual ~CViewServices() = default;

    // -- the view itself
    // The connection-status block shows a connection state.
    virtual void SetStatusText(const CString& strText) = 0;
    // m_bShowMessages: the connect under way is interactive.
    virtual BOOL IsShowMessages() const = 0;
    // A socket's connection was closed, reset or aborted by the peer: clear
    // m_bOffline and restart the watchdog timer 1 with nElapse ms, so that a
    // wanted connection is rebuilt however the user logged in.
    virtual void OnConnectionLost(UINT nElapse) = 0;
    // The meters of the connection-status block.
    virtual void SetSendMeter(int nBytes) = 0;
    virtual void SetReceiveMeter(int nBytes) = 0;
    // A data reply was dispatched: the current block and the live panes look
    // at their records.
    virtual void OnDataArrived() = 0;
    // Every shown block sends its requests again.
    virtual void RequestScreenData() = 0;
    // The server's trading date moved on (the day caches and quote values
    // were reset): the shown screen and the live panes start the new day.
    virtual void OnNewTradeDay() {}
    // The quote-server socket m_rDataSocket.
    virtual CQuoteServerSocket* GetDataSocket() = 0;
    // The main frame with its view exists (file tasks need both).
    virtual BOOL HasMainFrame() const = 0;

    // -- the sector-file update m_pGroupUpdate
    virtual BOOL StartGroupUpdate() = 0;
    virtual BOOL HasGroupUpdate() const = 0;
    // One whole 11260 message (header and body).
    virtual void OnGroupUpdateData(const BYTE* pMessage, int nLength) = 0;
    // The sector-update manager tells how many package bytes have come and
    // when its exchange has ended (done or failed).
    virtual void SetGroupUpdateBytes(int nBytes) {}
    virtual void OnGroupUpdateDone() {}

    // -- the download dialog m_downloadDlg
    // A step runs (m_pCurJob) and its serial is dwSerial.
    virtual BOOL IsRunningJob(DWORD dwSerial) const = 0;
    virtual void OnJobData(const BYTE* pBody, WORD nLength) = 0;
    // Queues the stock-code step, the information-package step and, when
    // bExRights, the ex-rights step; clears m_pCurJob and starts the queue
    // hidden.
    virtual void QueueFirstJobs(BOOL bExRights) = 0;
    // Adds a file task (kind, name, URL, local file) and starts the file tasks.
    virtual void AddFileTask(int nKind, const CString& strName, const CString& strUrl,
                             const CString& strLocalFile) = 0;
    // Queues a package step (11250) of the kind and name and starts it when
    // no step runs.
    virtual void AddPackageJob(int nKind, const CString& strName) { (void)nKind, (void)strName; }
};

// The registered main view, or NULL.
CViewServices* GetViewServices();
void SetViewServices(CViewServices* pView);
