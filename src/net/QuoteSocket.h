// The client end of the framed protocol: connects to one server, directly or
// through a SOCKS proxy, keeps the request records and the queue of serials
// to send, and turns the received byte stream into whole messages for the
// derived class.
#pragma once

#include <memory>
#include <vector>

#include "platform/AsyncSocket.h"
#include "platform/CString.h"
#include "platform/Sync.h"

class CSockData;

// SOCKS variants, in the order a refused greeting moves through them.
constexpr short PROXY_SOCKS4 = 100;
constexpr short PROXY_SOCKS5 = 101;
constexpr short PROXY_SOCKS5_AUTH = 102;

class CQuoteSocket : public CAsyncSocket
{
public:
    CQuoteSocket();
    ~CQuoteSocket() override;

    void SetServer(const CString& strHost, short nPort);
    void ConnectServer();
    // Empties the queue, deletes every record, closes the handle and reports
    // the close; m_bWanted stays.
    void Disconnect();

    CSockData* GetSockData(DWORD dwSerial) const;
    // Whether a record of that serial is in the list; safe from any thread
    // (the serial allocator asks it from workers too).
    BOOL HoldsSerial(DWORD dwSerial) const;
    // The socket owns the record from now on.
    void AddSockData(CSockData* pData);
    // Queues a serial once and asks for a send notification.
    void SendSockData(DWORD dwSerial);
    void RemoveSockData(DWORD dwSerial);
    // The requests queued, or sent and not answered since (a standing
    // request answered once counts as answered): serial, type and how many
    // times it went out.
    struct AwaitedRequest
    {
        DWORD dwSerial = 0;
        WORD wType = 0;
        int nAsked = 0;
        bool operator<(const AwaitedRequest& o) const
        {
            return dwSerial != o.dwSerial ? dwSerial < o.dwSerial : nAsked < o.nAsked;
        }
    };
    std::vector<AwaitedRequest> AwaitedRequests() const;
    void DeleteAllSockData();
    // Fills the free send buffer with the next queued request.
    void PrepareSend();

    // The message at the front of the receive buffer (valid in OnPacket).
    const BYTE* GetRecvBuffer() const { return m_pRecvBuf; }
    int GetQueuedCount() const { return static_cast<int>(m_sendQueue.size()); }
    int GetRecordCount() const { return static_cast<int>(m_sockDatas.size()); }
    BOOL HasHandle() const { return m_hSocket != INVALID_SOCKET; }

    BYTE m_bUseRing;
    int m_nIdleTicks;
    BOOL m_bConnected;
    BOOL m_bConnecting;
    BOOL m_bWanted;
    int m_nRecvMsgs;
    int m_nRecvBytes;
    int m_nSendMsgs;
    int m_nSendBytes;
    short m_nProxyKind;
    CString m_strHost;
    short m_nPort;
    BYTE* m_pRecvBuf;
    short m_nMsgLen;
    short m_nRecvLen;
    BYTE* m_pSendBuf;
    short m_nSendLen;
    short m_nSendPos;
    // Changed on the UI thread only, always under m_recordsLock, so that
    // HoldsSerial can read it from other threads.
    std::vector<CSockData*> m_sockDatas;
    mutable CCriticalSection m_recordsLock;
    std::vector<DWORD> m_sendQueue;
    short m_nProxyState;
    short m_nProxySent;

protected:
    void OnReceive(int nErrorCode) override;
    void OnSend(int nErrorCode) override;
    void OnConnect(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

    // A whole message in ring mode.
    virtual void OnRawPacket(const BYTE* pMessage, int nLength);
    // Shows a connection state in the view's connection-status block.
    virtual void ReportStatus(const CString& strText);
    virtual void OnConnecting();
    // The connect (or, through a proxy, the tunnel) succeeded or failed.
    virtual void OnConnected(BOOL bOk);
    virtual void OnClosed();
    virtual void OnHeader();
    // A whole message of m_nMsgLen bytes lies at the front of m_pRecvBuf.
    virtual void OnPacket();

    // Asks for read, write and close notifications.
    void AskNotifications();
    // A reply the socket handles itself (login, server time, a download
    // step), not kept in its record, answers the record of its serial all
    // the same.
    void NoteAnswered(DWORD dwSerial);
    // The proxy steps of a successful connect: the TCP connection to the
    // proxy starts the negotiation (reported), the ready tunnel ends it. TRUE
    // when the server's own protocol may start: no proxy, or the tunnel ready.
    BOOL TunnelReady();
    // Frames bytes as if they had been read from the connection (the receive
    // path after the read; benchmarks feed it directly).
    void FeedReceived(const BYTE* pBytes, int nLength);

    // Forgets a message half received or half sent, as a new connection does.
    void ResetFraming();

private:
    void ReceiveFrames();
    // Delivers every whole message held in the receive buffer.
    void ConsumeFrames();
    // SOCKS negotiation (QuoteSocketProxy.cpp)
    BOOL SendProxyRequest();
    void ReceiveProxyReply();
    void RefuseProxy(const char* pszMessage);

    // Changes whenever the framing state is reset (connect, close,
    // disconnect), so a receive loop sees that a handler started anew.
    unsigned m_nFramingEpoch = 0;
    BOOL m_bInReceive = FALSE;
    BOOL m_bReceivePending = FALSE;
    std::unique_ptr<BYTE[]> m_recvStore;
    std::unique_ptr<BYTE[]> m_sendStore;
};
