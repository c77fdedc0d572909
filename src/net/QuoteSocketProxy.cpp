// The SOCKS negotiation of CQuoteSocket: SOCKS5 without authentication,
// SOCKS5 with user name and password, SOCKS4; a refused greeting moves on to
// the next kind with a fresh connection.
#include <arpa/inet.h>
#include <cstring>

#include "net/AppSession.h"
#include "net/QuoteSocket.h"
#include "platform/MessageBox.h"

namespace {

constexpr int PROXY_REPLY_READ = 100;
constexpr int PROXY_FIELD_MAX = 20;

// The target as a 4-byte address in network order; zeros when the host is
// not a dotted IPv4 address (the proxy then refuses the target).
void TargetAddress(const CString& strHost, BYTE out[4])
{
    in_addr a{};
    // inet_pton leaves the address in network order already, so its four bytes are copied as they
    // lie, with no swap.
    if (inet_pton(AF_INET, strHost, &a) != 1) a.s_addr = 0;
    std::memcpy(out, &a.s_addr, 4);
}

// A port above 32767 sits in the short as a negative number; as a WORD it has its value back. Port
// 40000 is held as -25536, becomes 0x9C40 and goes out as 9C 40.
void TargetPort(short nPort, BYTE out[2])
{
    WORD w = static_cast<WORD>(nPort);
    out[0] = BYTE(w >> 8);
    out[1] = BYTE(w);
}

// Writes a length byte and then the text without a terminator, and returns the bytes used so that
// the caller can step on. A text of 25 characters becomes 0x14 and its first 20 characters, 21
// bytes in all.
int AppendCut(BYTE* p, const CString& strText)
{
    int n = strText.GetLength() < PROXY_FIELD_MAX ? strText.GetLength() : PROXY_FIELD_MAX;
    p[0] = static_cast<BYTE>(n);
    std::memcpy(p + 1, strText.GetString(), static_cast<size_t>(n));
    return n + 1;
}

}  // namespace

// m_nProxyState picks the request and ReceiveProxyReply moves it on: 1, 3 for SOCKS5, 1, 2, 3 with
// a password, and 1 alone for SOCKS4. Another state sends nothing and gives FALSE, as does a Send
// that takes less than the whole request.
BOOL CQuoteSocket::SendProxyRequest()
{
    // The longest request is that of state 2: 1 + 21 + 21 = 43 bytes.
    BYTE req[64];
    int n = 0;
    switch (m_nProxyState) {
    case 1:
        // SOCKS4 has no greeting; its first request already carries the target, and the closing
        // zero byte ends an empty user id.
        if (m_nProxyKind == PROXY_SOCKS4) {
            req[n++] = 0x04;
            req[n++] = 0x01;
            TargetPort(m_nPort, req + n);
            n += 2;
            TargetAddress(m_strHost, req + n);
            n += 4;
            req[n++] = 0x00;
        } else if (m_nProxyKind == PROXY_SOCKS5_AUTH) {
            const BYTE greeting[] = {0x05, 0x02, 0x02, 0x00};
            std::memcpy(req, greeting, sizeof(greeting));
            n = sizeof(greeting);
        } else {
            const BYTE greeting[] = {0x05, 0x01, 0x00};
            std::memcpy(req, greeting, sizeof(greeting));
            n = sizeof(greeting);
        }
        break;
    case 2: {
        const CAppSession& app = GetAppSession();
        req[n++] = 0x01;
        n += AppendCut(req + n, app.m_strProxyUser);
        n += AppendCut(req + n, app.m_strProxyPassword);
        break;
    }
    case 3:
        req[n++] = 0x05;
        req[n++] = 0x01;
        req[n++] = 0x00;
        req[n++] = 0x01;
        TargetAddress(m_strHost, req + n);
        n += 4;
        TargetPort(m_nPort, req + n);
        n += 2;
        break;
    default:
        return FALSE;
    }
    return Send(req, n) == n;
}

void CQuoteSocket::RefuseProxy(const char* pszMessage)
{
    // Cleared before Disconnect, which leaves this member alone, so that code run by the close
    // report already finds the connection no longer wanted.
    m_bWanted = FALSE;
    Disconnect();
    if (pszMessage) AfxMessageBox(pszMessage);
}

void CQuoteSocket::ReceiveProxyReply()
{
    BYTE reply[PROXY_REPLY_READ] = {};
    int n = Receive(reply, sizeof(reply));
    // Nothing has arrived yet: the state stays, and the same reply is read at a later
    // notification.
    if (n == SOCKET_ERROR && GetLastError() == WSAEWOULDBLOCK) return;
    // A closed or broken connection answers nothing the table accepts.
    if (n < 2) std::memset(reply, 0xFF, 2);

    switch (m_nProxyState) {
    case 1:
        if (reply[0] == 0x05 && reply[1] == 0x00 && m_nProxyKind == PROXY_SOCKS5) {
            m_nProxyState = 3;
            ReportStatus("通过代理连接目标...");
            AskNotifications();
        } else if (reply[0] == 0x05 && reply[1] == 0x02 && m_nProxyKind == PROXY_SOCKS5_AUTH) {
            m_nProxyState = 2;
            ReportStatus("验证代理服务器口令");
            AskNotifications();
        } else if (reply[0] == 0x00 && reply[1] == 0x5A && m_nProxyKind == PROXY_SOCKS4) {
            // Neither switch has a case for state 4, so the negotiation sends and reads nothing
            // more.
            m_nProxyState = 4;
            ReportStatus("代理连接成功，正在等待数据...");
            OnConnected(TRUE);
            AskNotifications();
        } else if (m_nProxyKind == PROXY_SOCKS4) {
            RefuseProxy("代理连接的支持方式不适用!");
        } else {
            // No message here, because another kind is tried at once: SOCKS5 moves to SOCKS5 with
            // a password, and that to SOCKS4, whose refusal ends the series with a message. The
            // old connection must be closed before ConnectServer opens the next.
            RefuseProxy(nullptr);
            m_nProxyKind = m_nProxyKind == PROXY_SOCKS5 ? PROXY_SOCKS5_AUTH : PROXY_SOCKS4;
            ConnectServer();
        }
        break;
    case 2:
        if (reply[1] == 0x00 && m_nProxyKind == PROXY_SOCKS5_AUTH) {
            m_nProxyState = 3;
            ReportStatus("通过代理连接目标...");
            AskNotifications();
        } else {
            RefuseProxy("代理连接用户名密码错误!");
            ReportStatus("代理服务器验证失败");
        }
        break;
    case 3:
        if (reply[0] == 0x05 && reply[1] == 0x00) {
            m_nProxyState = 4;
            ReportStatus("代理连接成功，正在等待数据...");
            OnConnected(TRUE);
            AskNotifications();
        } else {
            RefuseProxy("代理连接目标服务器失败!");
        }
        break;
    default:
        break;
    }
}
