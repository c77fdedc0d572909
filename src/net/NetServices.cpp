// The registration of the application object and the main view that the
// connection reaches, and the application's default connection services.
#include <cstdio>
#include <cstring>

#include "app/AppSession.h"
#include "app/StockApp.h"
#include "app/ViewServices.h"
#include "data/Goods.h"
#include "platform/NetAdapter.h"
#include "platform/SystemPath.h"

namespace {

CAppSession* g_pAppSession = nullptr;
CViewServices* g_pViewServices = nullptr;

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
}

void CAppSession::GetMacAddress(char* pBuffer)
{
    if (!pBuffer) return;
    std::memset(pBuffer, 0, 256);
    BYTE a[6];
    if (GetFirstAdapterAddress(a))
        std::snprintf(pBuffer, 256, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
}

void CAppSession::OnNewTradeDay()
{
    // The day caches of both markets start empty on a new trading day.
    static const char* const kMarkets[] = {"Data\\shanghai\\buysell\\", "Data\\shenzhen\\buysell\\"};
    static const char* const kCaches[] = {"bs", "bs2", "tranExp"};
    for (const char* pszMarket : kMarkets) {
        for (const char* pszCache : kCaches) {
            CString strFolder = CString(pszMarket) + pszCache;
            for (const CString& strName : ListFolder(strFolder, "*", LIST_FILES)) DeleteFile(strFolder + "\\" + strName);
        }
    }
    for (CGoods* pGoods : theApp.GetStocks()) pGoods->ResetDailyValues();
}
