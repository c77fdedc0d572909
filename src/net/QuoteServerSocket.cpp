/*
 * Runs the conversation on the quote connection: it logs in once connected, asks for the server
 * time after an accepted login, and routes each received message. Control messages are handled
 * here, while data replies go to the request record with the same serial. With the session's
 * m_bDrawBuffer set, the base class passes messages to OnRawPacket, which parks data in the ring
 * until OnPacket drains it; otherwise OnPacket handles each message straight from the receive
 * buffer. Requests are only queued here, and leave when the base class gets a write notification,
 * so the code ends its batches with AskNotifications.
 */
#include "net/QuoteServerSocket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "net/AppSession.h"
#include "data/DataTables.h"
#include "net/ViewServices.h"
#include "data/Goods.h"
#include "data/MinuteDataSet.h"
#include "net/MessageBodies.h"
#include "net/SockData.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Version.h"
#include "platform/SystemPath.h"

// A server time reply writes both values; a stock push moves only the time. Both are 0 until the
// first message arrives.
int g_nServerDate = 0;
int g_nServerTime = 0;

namespace {

// File-task kind of the update list.
constexpr int FILE_TASK_UPDATE_LIST = 9;

// A message no longer than its header gives an empty span, so the subtraction below never turns a
// negative length into a huge size_t.
std::span<const BYTE> BodyOf(const BYTE* pMessage, int nLength)
{
    if (nLength <= REQ_HEADER_SIZE) return {};
    return std::span<const BYTE>(pMessage + REQ_HEADER_SIZE, static_cast<size_t>(nLength - REQ_HEADER_SIZE));
}

}  // namespace

CQuoteServerSocket::CQuoteServerSocket() : m_bNoReconnect(FALSE)
{
    // The base class calls OnRawPacket only when this is 1 and the session's m_bDrawBuffer is set;
    // its own default of 0 would send everything to OnPacket.
    m_bUseRing = 1;
}

CQuoteServerSocket::~CQuoteServerSocket() = default;

// The socket owns the returned record and the caller only fills in its body. Nothing is sent from
// here and no notification is asked for: that is left to the callers.
CSockData* CQuoteServerSocket::AppendRequest(DWORD dwSerial, WORD wType)
{
    // One record per serial: a request asked again (every login reply asks
    // for the server time) replaces the standing one and is queued once.
    RemoveSockData(dwSerial);
    CSockData* pData = new CSockData;
    pData->m_header.dwSerial = dwSerial;
    pData->m_header.wType = wType;
    AddSockData(pData);
    // RemoveSockData deletes a record but leaves its serial in the queue. A serial still waiting
    // keeps its place, and PrepareSend then finds the new record under it.
    if (std::find(m_sendQueue.begin(), m_sendQueue.end(), dwSerial) == m_sendQueue.end())
        m_sendQueue.push_back(dwSerial);
    return pData;
}

void CQuoteServerSocket::SendLoginRequest()
{
    CAppSession& app = GetAppSession();
    LoginRequest req;
    req.strUser = app.m_strUser;
    req.strPassword = app.m_strPassword;
    // GetMacAddress copies its 17 characters without a terminator, so the zeroed buffer is what
    // ends the string.
    char adapter[256] = {};
    app.GetMacAddress(adapter);
    adapter[sizeof(adapter) - 1] = 0;
    req.strAdapter = adapter;
    CString strVersion;
    // An unreadable version does not stop the login: the request goes out with both halves 0.
    if (!GetFileVersion(PROGRAM_FILE_NAME, strVersion, req.dwVersionHigh, req.dwVersionLow)) {
        req.dwVersionHigh = 0;
        req.dwVersionLow = 0;
    }
    CSockData* pData = AppendRequest(SERIAL_LOGIN, MSG_LOGIN);
    pData->m_nBodyLen = static_cast<short>(EncodeLoginRequest(pData->m_pBody, req));
}

void CQuoteServerSocket::SendServerTimeRequest()
{
    AppendRequest(SERIAL_SERVER_TIME, MSG_SERVER_TIME);
}

void CQuoteServerSocket::SendTestRequest()
{
    CSockData* pData = AppendRequest(SERIAL_TEST, MSG_TEST);
    // Copies the four characters without their terminating zero, which is not part of the body.
    std::memcpy(pData->m_pBody, TEST_BODY, TEST_BODY_SIZE);
    pData->m_nBodyLen = TEST_BODY_SIZE;
    AskNotifications();
}

BOOL CQuoteServerSocket::GetFileVersion(const CString& strFile, CString& strText, DWORD& dwHigh, DWORD& dwLow)
{
    if (strFile.IsEmpty() || strFile.CompareNoCase(PROGRAM_FILE_NAME) != 0) return FALSE;
    CString strSetting = GetProfileText("Version", "FileVersion", GetProgramVersion(), "TVORK.ini");
    unsigned parts[4];
    char tail;
    if (std::sscanf(strSetting, "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4) return FALSE;
    // Each part gets 16 bits below; a second part of 65536 would spill into the first. The outputs
    // are written only after this check, so a failure leaves them untouched.
    for (unsigned p : parts)
        if (p > 0xFFFF) return FALSE;
    dwHigh = (parts[0] << 16) | parts[1];
    dwLow = (parts[2] << 16) | parts[3];
    strText.Format("%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
    return TRUE;
}

void CQuoteServerSocket::QueueUpdateList()
{
    CViewServices* pView = GetViewServices();
    if (!pView || !pView->HasMainFrame()) return;
    CString strUrl, strLocal;
    strUrl.Format("%s/version/%s%s", GetAppSession().m_strServer.GetString(), "INDEX", ".update");
    // No separator is added, so the folder text has to end with one for the file to land inside
    // it.
    strLocal.Format("%s%s%s", GetAppFolder().GetString(), "INDEX", ".ini");
    pView->AddFileTask(FILE_TASK_UPDATE_LIST, "INDEX", strUrl, strLocal);
}

void CQuoteServerSocket::OnConnecting()
{
    ReportStatus("连接行情服务器...");
}

void CQuoteServerSocket::OnConnected(BOOL bOk)
{
    if (!bOk) {
        ReportStatus("行情服务器连接失败!");
        CViewServices* pView = GetViewServices();
        if (pView && pView->IsShowMessages()) AfxMessageBox("行情服务器连接失败!");
        GetAppSession().m_bOnline = FALSE;
        return;
    }
    // Through a proxy the first call only starts the negotiation and returns FALSE. The login
    // waits for a call that finds the tunnel in state 4, since bytes sent earlier would be taken
    // for negotiation.
    if (TunnelReady()) {
        ReportStatus("检查用户信息...");
        SendLoginRequest();
    }
    // Needed on both paths: the queued login and the proxy negotiation each go out on a write
    // notification.
    AskNotifications();
}

void CQuoteServerSocket::OnClosed()
{
    ReportStatus("行情服务器连接断开.");
    // Without the quote connection the user is no longer logged in: the
    // lamp's double click then connects again.
    GetAppSession().m_bOnline = FALSE;
}

void CQuoteServerSocket::OnHeader() {}

// TRUE means the message is used up, even if no view was there to take it. Type 11003 with serial
// 0 is the login reply; with another serial it falls through to FALSE and is treated as data.
BOOL CQuoteServerSocket::DispatchControl(const ReqHeader& header, const BYTE* pMessage, int nLength)
{
    std::span<const BYTE> body = BodyOf(pMessage, nLength);
    CViewServices* pView = GetViewServices();
    // Types are reused by direction and request, so each control message is
    // also told by its serial.
    if (header.wType == MSG_LOGIN_REPLY && header.dwSerial == SERIAL_LOGIN) {
        OnLoginReply(pMessage, nLength);
        return TRUE;
    }
    if (header.wType == MSG_GROUP_UPDATE_REPLY && header.dwSerial == SERIAL_GROUP_UPDATE) {
        if (pView && pView->HasGroupUpdate()) pView->OnGroupUpdateData(pMessage, nLength);
        return TRUE;
    }
    if (header.wType == MSG_SERVER_TIME_REPLY && header.dwSerial == SERIAL_SERVER_TIME) {
        OnServerTime(body.data(), static_cast<int>(body.size()));
        return TRUE;
    }
    if (header.wType == MSG_STOCK_PUSH) {
        OnStockPush(body.data(), static_cast<int>(body.size()));
        return TRUE;
    }
    if (IsJobReply(header.wType)) {
        // A reply for a step that is no longer running is dropped, but still counts as handled.
        if (pView && pView->IsRunningJob(header.dwSerial))
            pView->OnJobData(body.data(), static_cast<WORD>(body.size()));
        return TRUE;
    }
    return FALSE;
}

void CQuoteServerSocket::OnRawPacket(const BYTE* pMessage, int nLength)
{
    if (nLength < REQ_HEADER_SIZE) return;
    ReqHeader header;
    ParseReqHeader(header, pMessage);
    // Control messages skip the ring, so they can overtake data that arrived earlier and is still
    // waiting there.
    if (DispatchControl(header, pMessage, nLength)) {
        // Marks the request as answered, so that AwaitedRequests stops listing it.
        NoteAnswered(header.dwSerial);
        return;
    }
    // The drain runs on this thread too: a full ring is drained now rather
    // than waited on.
    if (m_ring.IsFull()) DrainRing();
    m_ring.Push(pMessage, nLength);
}

void CQuoteServerSocket::DrainRing()
{
    // The count is taken once: messages pushed while a handler runs wait for the next drain.
    int nCount = m_ring.GetCount();
    for (int i = 0; i < nCount; ++i) {
        int nSlot = m_ring.NextRead();
        const BYTE* pMessage = m_ring.GetSlotData(nSlot);
        if (pMessage) {
            ReqHeader header;
            ParseReqHeader(header, pMessage);
            DWORD dwBody = header.dwBodyLen;
            // The length comes from the message's own header, so it is capped at what a slot can
            // hold behind that header.
            if (dwBody > static_cast<DWORD>(L2_BLOCK_DATA - REQ_HEADER_SIZE)) dwBody = L2_BLOCK_DATA - REQ_HEADER_SIZE;
            if (CSockData* pData = GetSockData(header.dwSerial))
                pData->OnReply(pMessage + REQ_HEADER_SIZE, static_cast<short>(dwBody));
        }
        // Released even when the slot gave no data or no record matched, otherwise the ring would
        // not advance.
        m_ring.ReleaseRead();
        if (CViewServices* pView = GetViewServices()) pView->OnDataArrived();
    }
}

void CQuoteServerSocket::OnPacket()
{
    if (GetAppSession().m_bDrawBuffer) {
        DrainRing();
        return;
    }
    if (m_nMsgLen < REQ_HEADER_SIZE) return;
    ReqHeader header;
    ParseReqHeader(header, m_pRecvBuf);
    if (DispatchControl(header, m_pRecvBuf, m_nMsgLen)) {
        NoteAnswered(header.dwSerial);
        return;
    }
    std::span<const BYTE> body = BodyOf(m_pRecvBuf, m_nMsgLen);
    CSockData* pData = GetSockData(header.dwSerial);
    if (pData) pData->OnReply(body.data(), static_cast<short>(body.size()));
    // A test reply leaves the receive meter and the view alone.
    if (header.wType == MSG_TEST) return;
    if (CViewServices* pView = GetViewServices()) {
        pView->SetReceiveMeter(static_cast<int>(header.dwBodyLen));
        pView->OnDataArrived();
    }
}

void CQuoteServerSocket::AskUpdate(CString& strText)
{
    strText += "\n您是否现在就要更新？";
    if (AfxMessageBox(strText, MB_YESNO) == IDYES) QueueUpdateList();
}

void CQuoteServerSocket::OnLoginReply(const BYTE* pMessage, int nLength)
{
    m_bWanted = TRUE;
    ReqHeader header;
    ParseReqHeader(header, pMessage);
    LoginReply reply;
    // A short body is not rejected: its missing values read as 0, which counts as no update offer.
    DecodeLoginReply(header.byFlags, BodyOf(pMessage, nLength), reply);
    // Set again below only where the server's text is shown without an update offer.
    m_bNoReconnect = FALSE;
    CString strText = reply.strText;
    // Kept before AskUpdate appends its question to strText, so this holds the server's text
    // alone.
    m_strLoginReply = strText;
    const BOOL bOffer = reply.dwUpdateOffer == 1 || reply.dwUpdateOffer == 2;
    CAppSession& app = GetAppSession();
    CViewServices* pView = GetViewServices();

    if (reply.bRefused) {
        // Comes before the message boxes, so their event loop runs with the socket closed and the
        // queue empty. It also moves the framing epoch, which makes ConsumeFrames stop.
        Disconnect();
        if (bOffer) {
            AskUpdate(strText);
        } else {
            m_bNoReconnect = TRUE;
            AfxMessageBox(strText, MB_OK);
        }
        app.m_bOnline = FALSE;
        return;
    }

    const BOOL bInteractive = pView && pView->IsShowMessages();
    // Success is recognised by this word in the text. A reply without it is shown to the user, but
    // the login still goes on below.
    if (bInteractive && strText.Find("成功") < 0) {
        if (bOffer) {
            AskUpdate(strText);
        } else {
            m_bNoReconnect = TRUE;
            AfxMessageBox(strText, MB_OK);
        }
    } else if (bOffer) {
        AskUpdate(strText);
    }

    SendServerTimeRequest();
    if (bInteractive) {
        int nTradeDate;
        {
            // The time request above is only queued, so this is still the trade date from before
            // its reply.
            CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
            nTradeDate = GetDataTables().m_nTradeDate;
        }
        pView->QueueFirstJobs(app.m_nCqUpDate != nTradeDate);
    }
    // The view may have gone with a message box's event loop.
    pView = GetViewServices();
    if (pView) pView->StartGroupUpdate();
    if ((pView = GetViewServices()) != nullptr) pView->RequestScreenData();
    AskNotifications();
    ReportStatus(strText);
    app.m_bOnline = TRUE;
}

void CQuoteServerSocket::OnServerTime(const BYTE* pBody, int nLength)
{
    ServerTimeReply reply;
    // A rejected reply changes neither the clock nor the trade date.
    if (!DecodeServerTimeReply(std::span<const BYTE>(pBody, nLength > 0 ? static_cast<size_t>(nLength) : 0), reply))
        return;
    g_nServerDate = reply.nServerDate;
    g_nServerTime = reply.nServerTime;
    GetDataTables().SetServerClock(reply.nServerDate, reply.nServerTime);
    BOOL bNewDay = FALSE;
    {
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        // The trade date only moves forward; a repeated or earlier date resets nothing. The daily
        // values are reset under the same lock, so other holders of it never see the new date with
        // old values.
        if (GetDataTables().m_nTradeDate < reply.nTradeDate) {
            GetDataTables().m_nTradeDate = reply.nTradeDate;
            GetAppSession().OnNewTradeDay();
            bNewDay = TRUE;
        }
    }
    {
        CSingleLock lock(&GetDataTables().m_dateLock, TRUE);
        // Only the first accepted reply sets the start date.
        if (!GetDataTables().m_bStartDateSet) {
            GetDataTables().m_bStartDateSet = TRUE;
            // Taken a second time by the same thread, so m_dateLock must be a lock its owner can
            // enter again.
            CSingleLock again(&GetDataTables().m_dateLock, TRUE);
            GetDataTables().m_nStartTradeDate = g_nServerDate;
        }
    }
    // Outside the locks: the panes redraw and ask again, and a client left
    // running overnight must not keep yesterday's rows under today's date.
    if (bNewDay)
        if (CViewServices* pView = GetViewServices()) pView->OnNewTradeDay();
}

void CQuoteServerSocket::OnStockPush(const BYTE* pBody, int nLength)
{
    StockPush push;
    if (!DecodeStockPush(std::span<const BYTE>(pBody, nLength > 0 ? static_cast<size_t>(nLength) : 0), push)) return;
    g_nServerTime = push.nServerTime;
    // The clock moves even when the stock is unknown or the record incomplete.
    GetDataTables().MoveServerClock(push.nServerTime);
    CGoods* pGoods = GetDataTables().FindStock(push.nFullCode);
    if (!pGoods || !push.pRecord) return;
    // The record sits unaligned in the receive buffer.
    ReviewRecord record;
    // The decoder vouches for PUSH_RECORD_SIZE bytes, so ReviewRecord must not grow beyond 4084.
    std::memcpy(&record, push.pRecord, sizeof(record));
    // The server pushes some stocks unasked: their records are kept, and no
    // subscription is opened (and withdrawn again) for a set no pane holds.
    CHisDataSet* pSet = pGoods->GetDataSet(DATASET_INTRADAY, 0, FALSE);
    if (!pSet) return;
    pSet->OnData(&record);
    // Gives back the set obtained above, once OnData is done with it.
    pGoods->ReleaseDataSet(pSet);
}
