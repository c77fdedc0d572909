// The registration of the application object and the main view that the
// connection reaches, and the application's default connection services.
#include <cstdio>
#include <cstring>
#include <new>

#include "net/AppSession.h"
#include "data/DataRequests.h"
#include "data/DataTables.h"
#include "net/QuoteServerSocket.h"
#include "net/SockData.h"
#include "net/ViewServices.h"
#include "data/Goods.h"
#include "platform/NetAdapter.h"
#include "platform/SystemPath.h"

namespace {

CAppSession* g_pAppSession = nullptr;
CViewServices* g_pViewServices = nullptr;

// Data sets' standing requests go out through the view's quote socket.
class CNetDataRequests : public CDataRequestSink
{
public:
    void SendRequest(DWORD dwSerial, WORD wType, const BYTE* pBody, int nLength) override
    {
        CQuoteSocket* pSocket = g_pViewServices ? g_pViewServices->GetDataSocket() : nullptr;
        if (pSocket == nullptr || nLength < 0 || nLength > SOCKDATA_BUFFER_SIZE)
            return;
        CSockData* pData = pSocket->GetSockData(dwSerial);
        if (pData == nullptr) {
            pData = new CSockData;
            pData->m_header.dwSerial = dwSerial;
            pSocket->AddSockData(pData);
        }
        pData->m_header.wType = wType;
        if (nLength > 0)
            std::memcpy(pData->m_pBody, pBody, static_cast<size_t>(nLength));
        pData->m_nBodyLen = static_cast<short>(nLength);
        pSocket->SendSockData(dwSerial);
    }

    void WithdrawRequest(DWORD dwSerial) override
    {
        CQuoteSocket* pSocket = g_pViewServices ? g_pViewServices->GetDataSocket() : nullptr;
        CSockData* pData = pSocket ? pSocket->GetSockData(dwSerial) : nullptr;
        if (pData == nullptr)
            return;
        pData->m_header.wType = 0;
        pData->m_nBodyLen = 0;
        pSocket->SendSockData(dwSerial);
    }

    BOOL HoldsSerial(DWORD dwSerial) override
    {
        CQuoteSocket* pSocket = g_pViewServices ? g_pViewServices->GetDataSocket() : nullptr;
        return pSocket != nullptr && pSocket->HoldsSerial(dwSerial);
    }
};

CNetDataRequests g_dataRequests;

CAppSession& DefaultSession()
{
    static CAppSession s_session;
    return s_session;
}

}  // namespace

CAppSession& GetAppSession()
{
    return g_pAppSession ? *g_pAppSession : DefaultSession();
}

void SetAppSession(CAppSession* pSession)
{
    g_pAppSession = pSession;
}

CViewServices* GetViewServices()
{
    return g_pViewServices;
}

void SetViewServices(CViewServices* pView)
{
    g_pViewServices = pView;
    SetDataRequestSink(pView ? &g_dataRequests : nullptr);
}

void CAppSession::GetMacAddress(char* pBuffer)
{
    if (!pBuffer) return;
    // Without an adapter the address is all zero: six groups of 00.
    BYTE a[6] = {0, 0, 0, 0, 0, 0};
    GetFirstAdapterAddress(a);
    char text[20] = {};
    std::snprintf(text, sizeof(text), "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    // The 17 characters without a terminator: the caller's field is zeroed.
    std::memcpy(pBuffer, text, 17);
}

void CAppSession::OnNewTradeDay()
{
    // The day caches of both markets start empty on a new trading day; the
    // big-order folders keep their files.
    static const char* const kFolders[] = {
        "Data\\shenzhen\\buysell\\bs\\", "Data\\shenzhen\\buysell\\bs2\\", "Data\\shenzhen\\buysell\\tranExp\\",
        "Data\\shanghai\\buysell\\bs\\", "Data\\shanghai\\buysell\\bs2\\", "Data\\shanghai\\buysell\\tranExp\\",
    };
    for (const char* pszFolder : kFolders) EmptyFolder(pszFolder);
    for (CGoods* pGoods : GetDataTables().GetStocks()) pGoods->ResetDailyValues();
}

namespace net_testing {

void ResetSession()
{
    CAppSession& session = DefaultSession();
    session.~CAppSession();
    new (&session) CAppSession();
}

}  // namespace net_testing
