/*
 * Binds the one application object to the data layer's tables and registers it with the lower
 * layers as session, formula host and web-service endpoint. The destructor ends the background
 * threads before it withdraws those registrations. The test reset runs both in place, so theApp
 * keeps its address.
 */
#include "app/StockApp.h"

#include <new>

#include "app/AppFormulaHost.h"
#include "app/NewsList.h"
#include "net/DownloadArchive.h"
#include "data/Goods.h"
#include "formula/FormulaHost.h"
#include "news/WebContent.h"
#include "formula/FormulaList.h"

CStockApp theApp;

// The reference members alias the tables' own fields: a write through either name shows in both,
// and they can't be rebound later.
CStockApp::CStockApp()
    : m_dataLock(GetDataTables().m_dataLock),
      m_dateLock(GetDataTables().m_dateLock),
      m_nTradeDate(GetDataTables().m_nTradeDate),
      m_nStartTradeDate(GetDataTables().m_nStartTradeDate),
      m_bStartDateSet(GetDataTables().m_bStartDateSet),
      m_nRequestSerial(GetDataTables().m_nRequestSerial),
      m_exRights(GetDataTables().m_exRights),
      m_indexBarsSH(GetDataTables().m_indexBarsSH),
      m_indexBarsSZ(GetDataTables().m_indexBarsSZ),
      m_pinyinTable(GetDataTables().m_pinyinTable),
      m_pFormulaHost(std::make_unique<CAppFormulaHost>())
{
    m_strPassword = DEFAULT_INIT_PASSWORD;
    m_nProxyPort = 1080;
    // The connection reaches the session values through this registration,
    // the formula code the formula list, index bars and stock records
    // through the host, web-service calls their endpoint.
    SetAppSession(this);
    SetFormulaHost(m_pFormulaHost.get());
    SetSoapEndpointSource(this);
}

CStockApp::~CStockApp()
{
    // TRUE cuts the sweep short; destroying a std::thread that is still joinable would terminate
    // the program.
    EndStaleSweep(TRUE);
    StopWebThreads();
    // Withdrawn only while this object is the registered one, so a session installed since stays
    // in place.
    if (&GetAppSession() == this)
        SetAppSession(nullptr);
    if (&GetFormulaHost() == m_pFormulaHost.get())
        SetFormulaHost(nullptr);
    SetSoapEndpointSource(nullptr);
    if (GetDownloadNewsList() == &GetNewsList()) SetDownloadNewsList(nullptr);
}

namespace app_testing {

void ResetApp()
{
    // Destroyed by hand, since theApp is static; its threads end before the news list and tables
    // are reset.
    theApp.~CStockApp();
    GetNewsList().Clear();
    data_testing::ResetTables();
    new (&theApp) CStockApp();
}

}  // namespace app_testing
