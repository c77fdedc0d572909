// The quote connection (the main view's m_rDataSocket): logs in, asks for the
// server time and dispatches every received message, control messages to
// their handlers and data replies to the request record of their serial,
// directly or through the receive ring.
#pragma once

#include "net/L2DecodeData.h"
#include "net/QuoteSocket.h"

struct ReqHeader;

// The server's clock as last received.
extern int g_nServerDate;  // YYYYMMDD
extern int g_nServerTime;  // HHMMSS

// The program file whose version the login carries.
constexpr char PROGRAM_FILE_NAME[] = "TVORK.exe";

class CQuoteServerSocket : public CQuoteSocket
{
public:
    CQuoteServerSocket();
    ~CQuoteServerSocket() override;

    void SendLoginRequest();
    void SendServerTimeRequest();
    void SendTestRequest();
    // Version of the program file: "%d.%d.%d.%d" and its two 32-bit halves.
    // Section Version key FileVersion of the settings file gives it when set,
    // else the version this program was built as. FALSE for another file or
    // an unreadable version.
    static BOOL GetFileVersion(const CString& strFile, CString& strText, DWORD& dwHigh, DWORD& dwLow);
    // Queues the update list "INDEX" as a file task of the download dialog.
    void QueueUpdateList();

    // In ring mode: hands every unread ring message to its record (the view's
    // drain timer). Otherwise dispatches the message at the front of the
    // receive buffer.
    void OnPacket() override;

    L2DecodeData m_ring;
    BOOL m_bNoReconnect;
    // The text of the last login reply (the connection-status tip shows it).
    CString m_strLoginReply;

protected:
    void OnConnecting() override;
    void OnConnected(BOOL bOk) override;
    void OnClosed() override;
    void OnHeader() override;
    void OnRawPacket(const BYTE* pMessage, int nLength) override;

    void OnLoginReply(const BYTE* pMessage, int nLength);
    void OnServerTime(const BYTE* pBody, int nLength);
    void OnStockPush(const BYTE* pBody, int nLength);

private:
    // Handles a control message (login reply, sector update, server time,
    // stock push, download reply); FALSE for a data reply.
    BOOL DispatchControl(const ReqHeader& header, const BYTE* pMessage, int nLength);
    void DrainRing();
    // Appends a record to the list and its serial to the queue.
    CSockData* AppendRequest(DWORD dwSerial, WORD wType);
    // The update question; TRUE when the user said yes (and the list is queued).
    void AskUpdate(CString& strText);
};
