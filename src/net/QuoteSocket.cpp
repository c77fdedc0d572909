#include "net/QuoteSocket.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "net/AppSession.h"
#include "net/ViewServices.h"
#include "net/FrameCodec.h"
#include "net/SockData.h"

namespace {

// Bytes asked of one read; the receive buffer holds at most one whole message.
constexpr int RECV_CHUNK = 1024;
// A record builds 50 header bytes and at most 8192 body bytes.
constexpr int SEND_BUFFER_SIZE = REQ_HEADER_SIZE + SOCKDATA_BUFFER_SIZE;
// The watchdog's first tick after the peer ended the connection comes sooner
// than its usual period.
constexpr UINT CLOSED_RETRY_MS = 3000;

}  // namespace

CQuoteSocket::CQuoteSocket()
    : m_bUseRing(0),
      m_nIdleTicks(0),
      m_bConnected(FALSE),
      m_bConnecting(FALSE),
      m_bWanted(FALSE),
      m_nRecvMsgs(0),
      m_nRecvBytes(0),
      m_nSendMsgs(0),
      m_nSendBytes(0),
      m_nProxyKind(PROXY_SOCKS5),
      m_nPort(0),
      m_nMsgLen(0),
      m_nRecvLen(0),
      m_nSendLen(0),
      m_nSendPos(0),
      m_nProxyState(0),
      m_nProxySent(-1),
      m_recvStore(new BYTE[MAX_MESSAGE_SIZE]()),
      m_sendStore(new BYTE[SEND_BUFFER_SIZE]())
{
    m_pRecvBuf = m_recvStore.get();
    m_pSendBuf = m_sendStore.get();
}

CQuoteSocket::~CQuoteSocket()
{
    m_sendQueue.clear();
    DeleteAllSockData();
}

void CQuoteSocket::SetServer(const CString& strHost, short nPort)
{
    m_strHost = strHost;
    m_nPort = nPort;
}

void CQuoteSocket::ResetFraming()
{
    ++m_nFramingEpoch;
    m_nMsgLen = 0;
    m_nRecvLen = 0;
    m_nSendLen = 0;
    m_nSendPos = 0;
}

void CQuoteSocket::AskNotifications()
{
    if (m_hSocket == INVALID_SOCKET) return;
    // A connect under way keeps its notification: dropping it would leave the
    // socket connecting for ever.
    AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE | (m_bConnecting ? FD_CONNECT : 0));
}

BOOL CQuoteSocket::TunnelReady()
{
    if (!GetAppSession().m_bUseProxy) return TRUE;
    if (m_nProxyState == 0) {
        ReportStatus("连接代理服务器成功!");
        m_nProxyState = 1;
    } else if (m_nProxyState == 4) {
        m_nProxyState = 0;
        return TRUE;
    }
    return FALSE;
}

void CQuoteSocket::ConnectServer()
{
    if (m_bConnecting) return;
    // A handle left from an earlier connection, live or failed, cannot connect
    // again: start from a fresh one.
    if (m_hSocket != INVALID_SOCKET) {
        Close();
        m_bConnected = FALSE;
        ResetFraming();
    }
    if (!Create()) {
        ReportStatus("无法产生SOCKET!");
        return;
    }
    OnConnecting();
    m_bWanted = TRUE;
    m_bConnecting = TRUE;
    CAppSession& app = GetAppSession();
    app.m_bFirstJobDone = FALSE;
    app.m_nJobTotal = 0;
    app.m_nJobDone = 0;
    m_nProxyState = 0;
    if (app.m_bUseProxy) {
        m_nProxySent = 0;
        Connect(app.m_strProxyAddr, static_cast<UINT>(static_cast<WORD>(app.m_nProxyPort)));
    } else {
        Connect(m_strHost, static_cast<UINT>(static_cast<WORD>(m_nPort)));
    }
}

void CQuoteSocket::Disconnect()
{
    m_sendQueue.clear();
    DeleteAllSockData();
    if (m_hSocket != INVALID_SOCKET) {
        Close();
        m_bConnecting = FALSE;
        m_bConnected = FALSE;
        ResetFraming();
        OnClosed();
    }
}

CSockData* CQuoteSocket::GetSockData(DWORD dwSerial) const
{
    for (CSockData* p : m_sockDatas)
        if (p->m_header.dwSerial == dwSerial) return p;
    return nullptr;
}

std::vector<CQuoteSocket::AwaitedRequest> CQuoteSocket::AwaitedRequests() const
{
    CSingleLock lock(&m_recordsLock, TRUE);
    std::vector<AwaitedRequest> awaited;
    for (const CSockData* p : m_sockDatas) {
        const BOOL bQueued = std::find(m_sendQueue.begin(), m_sendQueue.end(), p->m_header.dwSerial) != m_sendQueue.end();
        if (p->m_header.wType != 0 && (bQueued || p->m_nAsked > p->m_nAnswered))
            awaited.push_back({p->m_header.dwSerial, p->m_header.wType, p->m_nAsked});
    }
    return awaited;
}

void CQuoteSocket::NoteAnswered(DWORD dwSerial)
{
    CSingleLock lock(&m_recordsLock, TRUE);
    if (CSockData* p = GetSockData(dwSerial)) p->m_nAnswered = p->m_nAsked;
}

BOOL CQuoteSocket::HoldsSerial(DWORD dwSerial) const
{
    CSingleLock lock(&m_recordsLock, TRUE);
    return GetSockData(dwSerial) != nullptr;
}

void CQuoteSocket::AddSockData(CSockData* pData)
{
    if (!pData) return;
    CSingleLock lock(&m_recordsLock, TRUE);
    m_sockDatas.push_back(pData);
}

void CQuoteSocket::SendSockData(DWORD dwSerial)
{
    if (std::find(m_sendQueue.begin(), m_sendQueue.end(), dwSerial) != m_sendQueue.end()) return;
    m_sendQueue.push_back(dwSerial);
    AskNotifications();
}

void CQuoteSocket::RemoveSockData(DWORD dwSerial)
{
    auto it = std::find_if(m_sockDatas.begin(), m_sockDatas.end(),
                           [dwSerial](CSockData* p) { return p->m_header.dwSerial == dwSerial; });
    if (it == m_sockDatas.end()) return;
    CSockData* p = *it;
    {
        CSingleLock lock(&m_recordsLock, TRUE);
        m_sockDatas.erase(it);
    }
    delete p;
}

void CQuoteSocket::DeleteAllSockData()
{
    std::vector<CSockData*> records;
    {
        CSingleLock lock(&m_recordsLock, TRUE);
        records.swap(m_sockDatas);
    }
    for (CSockData* p : records) delete p;
}

void CQuoteSocket::PrepareSend()
{
    if (m_nSendLen != 0) return;
    CSockData* pData = nullptr;
    while (!m_sendQueue.empty() && !pData) {
        DWORD dwSerial = m_sendQueue.front();
        m_sendQueue.erase(m_sendQueue.begin());
        pData = GetSockData(dwSerial);
    }
    if (!pData) return;
    pData->m_header.dwSession = static_cast<DWORD>(GetAppSession().m_nSession);
    m_nSendLen = pData->Build(m_pSendBuf);
    m_nSendPos = 0;
    if (pData->m_header.wType != 0) ++pData->m_nAsked;
    if (CViewServices* pView = GetViewServices()) pView->SetSendMeter(m_nSendLen);
    if (pData->m_header.wType == 0) RemoveSockData(pData->m_header.dwSerial);
}

void CQuoteSocket::OnConnect(int nErrorCode)
{
    m_bConnecting = FALSE;
    if (nErrorCode == 0) {
        m_sendQueue.clear();
        DeleteAllSockData();
        m_bConnected = TRUE;
        ResetFraming();
        OnConnected(TRUE);
    } else {
        OnConnected(FALSE);
    }
}

void CQuoteSocket::OnClose(int nErrorCode)
{
    if (nErrorCode == WSAECONNABORTED) {
        Disconnect();
    } else {
        // The peer closed, or reset the connection: either way nothing more
        // comes on it, and the handle is closed so that it is not taken for
        // a live connection. The records stay until the next connect.
        BYTE discard[RECV_CHUNK];
        while (Receive(discard, sizeof(discard)) > 0) {
        }
        Close();
        m_bConnected = FALSE;
        m_bConnecting = FALSE;
        ResetFraming();
        OnClosed();
    }
    if (CViewServices* pView = GetViewServices()) pView->OnConnectionLost(CLOSED_RETRY_MS);
}

void CQuoteSocket::OnSend(int nErrorCode)
{
    if (nErrorCode != 0) return;
    if (m_nProxyState >= 1 && m_nProxyState <= 3) {
        if (m_nProxySent != m_nProxyState) {
            SendProxyRequest();
            m_nProxySent = m_nProxyState;
            AskNotifications();
        }
        // Requests wait for the tunnel: bytes sent now would be taken for
        // the negotiation.
        return;
    }
    if (m_nProxyState == 4) return;
    if (m_nSendLen == 0) PrepareSend();
    if (m_nSendLen == 0) return;
    int n = Send(m_pSendBuf + m_nSendPos, m_nSendLen - m_nSendPos);
    if (n == SOCKET_ERROR) {
        if (GetLastError() != WSAEWOULDBLOCK) Disconnect();
        return;
    }
    m_nSendPos = static_cast<short>(m_nSendPos + n);
    m_nSendBytes += n;
    if (m_nSendPos >= m_nSendLen) {
        m_nSendPos = 0;
        m_nSendLen = 0;
        ++m_nSendMsgs;
    }
    AskNotifications();
}

void CQuoteSocket::OnReceive(int nErrorCode)
{
    if (nErrorCode != 0) return;
    // A handler that shows a message box runs a nested event loop; a receive
    // notification arriving there waits until the message being handled is
    // done.
    if (m_bInReceive) {
        m_bReceivePending = TRUE;
        return;
    }
    m_bInReceive = TRUE;
    do {
        m_bReceivePending = FALSE;
        if (m_nProxyState >= 1 && m_nProxyState <= 3) ReceiveProxyReply();
        else ReceiveFrames();
    } while (m_bReceivePending && m_hSocket != INVALID_SOCKET);
    m_bInReceive = FALSE;
}

void CQuoteSocket::ReceiveFrames()
{
    // Read no more than the buffer has room for, so that a message that ends
    // inside a read and the start of the next one never overflow it; a full
    // buffer without a whole message can only hold a message too long to be
    // valid.
    int nRoom = MAX_MESSAGE_SIZE - m_nRecvLen;
    if (nRoom <= 0) {
        Disconnect();
        return;
    }
    int n = Receive(m_pRecvBuf + m_nRecvLen, std::min(RECV_CHUNK, nRoom));
    if (n == SOCKET_ERROR) {
        if (GetLastError() != WSAEWOULDBLOCK) Disconnect();
        return;
    }
    if (m_nIdleTicks >= 10) {
        ReportStatus("行情服务器连接恢复!");
        m_bConnected = TRUE;
    }
    m_nIdleTicks = 0;
    m_nRecvBytes += n;
    m_nRecvLen = static_cast<short>(m_nRecvLen + n);
    ConsumeFrames();
}

void CQuoteSocket::FeedReceived(const BYTE* pBytes, int nLength)
{
    while (nLength > 0) {
        int nRoom = MAX_MESSAGE_SIZE - m_nRecvLen;
        if (nRoom <= 0) {
            Disconnect();
            return;
        }
        int n = std::min(nLength, nRoom);
        std::memcpy(m_pRecvBuf + m_nRecvLen, pBytes, static_cast<size_t>(n));
        m_nRecvLen = static_cast<short>(m_nRecvLen + n);
        pBytes += n;
        nLength -= n;
        const unsigned nEpoch = m_nFramingEpoch;
        ConsumeFrames();
        if (m_nFramingEpoch != nEpoch) return;
    }
}

void CQuoteSocket::ConsumeFrames()
{
    const unsigned nEpoch = m_nFramingEpoch;
    for (;;) {
        if (m_nMsgLen == 0) {
            FrameResult frame = DecodeFrame(std::span<const BYTE>(m_pRecvBuf, static_cast<size_t>(m_nRecvLen)));
            if (!frame.bHeaderKnown) return;
            GetAppSession().m_nSession = static_cast<LONG>(frame.header.dwSession);
            if (frame.status == FrameStatus::BadFrame) {
                Disconnect();
                return;
            }
            m_nMsgLen = static_cast<short>(frame.nLength);
        }
        OnHeader();
        if (m_nRecvLen < m_nMsgLen) return;
        ++m_nRecvMsgs;
        if (GetAppSession().m_bDrawBuffer && m_bUseRing == 1) OnRawPacket(m_pRecvBuf, m_nMsgLen);
        else OnPacket();
        // A handler may have closed, reconnected or disconnected this socket;
        // the buffer then belongs to the new state.
        if (m_nFramingEpoch != nEpoch) return;
        if (m_nRecvLen == m_nMsgLen) {
            m_nMsgLen = 0;
            m_nRecvLen = 0;
            return;
        }
        std::memmove(m_pRecvBuf, m_pRecvBuf + m_nMsgLen, static_cast<size_t>(m_nRecvLen - m_nMsgLen));
        m_nRecvLen = static_cast<short>(m_nRecvLen - m_nMsgLen);
        m_nMsgLen = 0;
    }
}

void CQuoteSocket::OnRawPacket(const BYTE*, int) {}

void CQuoteSocket::ReportStatus(const CString& strText)
{
    if (CViewServices* pView = GetViewServices()) pView->SetStatusText(strText);
}

void CQuoteSocket::OnConnecting() {}
void CQuoteSocket::OnConnected(BOOL) {}
void CQuoteSocket::OnClosed() {}
void CQuoteSocket::OnHeader() {}
void CQuoteSocket::OnPacket() {}
