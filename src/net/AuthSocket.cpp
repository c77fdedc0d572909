/*
 * Asks one server which quote server to use, then hands the session over to it. When the
 * connection is up, OnConnected sends the request; OnPacket decodes the answer, drops this
 * connection and starts the view's data socket on the address received. An answer that cannot be
 * used normally ends in Fail, which disconnects, reports the reason and marks the session offline.
 */
#include "net/AuthSocket.h"

#include <span>

#include "net/AppSession.h"
#include "net/ViewServices.h"
#include "net/MessageBodies.h"
#include "net/QuoteServerSocket.h"
#include "net/SockData.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

// The port travels as a short with its 16 bits unchanged, so 40000 comes back as -25536 and has to
// be read as a WORD again. Zero and values above 65535 give the default.
short GetAuthServerPort()
{
    UINT nPort = GetPrivateProfileInt("System", "AuthPort", AUTH_SERVER_PORT, "TVORK.ini");
    return nPort > 0 && nPort <= 65535 ? static_cast<short>(static_cast<WORD>(nPort)) : AUTH_SERVER_PORT;
}

// The queue refers to the record by its serial, so the record is added first. The serial is read
// through pData after AddSockData, so the record has to outlive that call.
void CAuthSocket::SendServerRequest()
{
    CSockData* pData = new CSockData;
    pData->m_header.dwSerial = SERIAL_AUTH;
    pData->m_header.wType = MSG_AUTH_REQUEST;
    WORD wKind = SERVER_KIND_QUOTE;
    PutNetField(pData->m_pBody, &wKind, 2);
    pData->m_nBodyLen = 2;
    AddSockData(pData);
    m_sendQueue.push_back(pData->m_header.dwSerial);
}

void CAuthSocket::OnConnecting()
{
    ReportStatus("连接用户认证服务器...");
}

void CAuthSocket::OnConnected(BOOL bOk)
{
    CAppSession& app = GetAppSession();
    if (!bOk) {
        ReportStatus("用户认证服务器连接失败!");
        CViewServices* pView = GetViewServices();
        if (pView && pView->IsShowMessages()) {
            AfxMessageBox("用户认证服务器连接失败!");
            // The wanted flag is cleared only when messages are shown; a silent failure leaves it
            // as it was.
            if (CQuoteServerSocket* pData = pView->GetDataSocket()) pData->m_bWanted = FALSE;
        }
        app.m_bOnline = FALSE;
        return;
    }
    if (TunnelReady()) {
        ReportStatus("获取行情服务器信息...");
        SendServerRequest();
    }
    AskNotifications();
}

void CAuthSocket::Fail(CString strReason)
{
    Disconnect();
    CViewServices* pView = GetViewServices();
    BOOL bInteractive = pView && pView->IsShowMessages();
    // The server's own wording is replaced only for a waiting user; a silent connect reports it
    // unchanged.
    if (strReason == "无该类服务器!" && bInteractive) strReason = "行情服务器暂时无法连接";
    // The reason goes where connection failures go: the status block, and a
    // box when the user is waiting for this connect.
    ReportStatus(strReason);
    if (bInteractive) AfxMessageBox(strReason);
    GetAppSession().m_bOnline = FALSE;
}

void CAuthSocket::OnPacket()
{
    ReqHeader header;
    ParseReqHeader(header, m_pRecvBuf);
    if (header.wType != MSG_AUTH_REPLY) {
        Fail("用户认证服务器异常错!");
        return;
    }
    std::span<const BYTE> body(m_pRecvBuf + REQ_HEADER_SIZE, static_cast<size_t>(m_nMsgLen - REQ_HEADER_SIZE));
    AuthReply reply;
    BOOL bWhole = DecodeAuthReply(header.byFlags, body, reply);
    // A refusal is looked at before completeness, so a cut-off refusal that has a text still ends
    // in Fail, but with the general error instead of the partial text.
    if (reply.bFailed) {
        // Without a text the answer is ignored and the connection stays.
        if (!reply.bHasText) return;
        Fail(bWhole ? reply.strText : CString("用户认证服务器异常错!"));
        return;
    }
    if (!bWhole) {
        Fail("用户认证服务器异常错!");
        return;
    }
    if (reply.wKind != SERVER_KIND_QUOTE) {
        Fail("用户认证服务器类型错!");
        return;
    }
    Disconnect();
    CViewServices* pView = GetViewServices();
    CQuoteServerSocket* pData = pView ? pView->GetDataSocket() : nullptr;
    if (!pData) return;
    // Address, wanted flag and proxy kind must all be in place before ConnectServer starts the
    // connection.
    pData->SetServer(reply.strAddress, static_cast<short>(reply.wPort));
    pData->m_bWanted = TRUE;
    pData->m_nProxyKind = m_nProxyKind;
    pData->ConnectServer();
}
