/*
 * Reads the XML list into name and url pairs and answers lookups by name from one list shared by
 * the whole process. A fetch parses into a private vector and hands it over only after a
 * successful parse, so a reader sees either the old list or the complete new one. The thread
 * procedure repeats that fetch over a single session, pausing between tries, until a list arrives
 * or its abort flag is raised.
 */
#include "news/UrlList.h"

#include <mutex>

#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "news/WebRetry.h"
#include "platform/DateTime.h"
#include "platform/File.h"
#include "platform/HttpClient.h"
#include "platform/SystemPath.h"
#include "webservice/SoapEndpoint.h"

BOOL ParseUrlList(const std::string& xml, std::vector<CUrlItem>& out)
{
    out.clear();
    return ForEachXmlItem(xml, "taginfo", {"name", "url"},
                          [&](const std::vector<CString>& f) { out.push_back(CUrlItem{f[0], f[1]}); });
}

CString CUrlList::GetWebUrl(const CString& strName) const
{
    std::shared_lock lock(m_lock);
    for (const CUrlItem& item : m_items)
        if (item.m_strName == strName) return item.m_strUrl;
    return CString();
}

CString CUrlList::GetWebServiceUrl() const
{
    const CString strUrl = GetWebUrl("webservice");
    // An absent entry and an entry with an empty url look the same here, and both fall back to the
    // built-in base.
    return strUrl.IsEmpty() ? CString(BUILTIN_WEB_SERVICE_BASE) : strUrl;
}

void CUrlList::Set(std::vector<CUrlItem> items)
{
    std::unique_lock lock(m_lock);
    m_items = std::move(items);
}

std::vector<CUrlItem> CUrlList::Items() const
{
    std::shared_lock lock(m_lock);
    return m_items;
}

CUrlList& GetUrlList()
{
    static CUrlList list;
    return list;
}

BOOL FetchUrlList(const CHttpSession& session, const CString& strServer, CUrlList& list)
{
    const CString strLocal = GetAppFolder() + URL_LIST_LOCAL;
    std::string body;
    BOOL bReplaced = FALSE;
    if (DownloadWebFile(session, strServer + URL_LIST_PATH, strLocal, &body) == WebDownloadResult::Ok) {
        std::vector<CUrlItem> items;
        if (ParseUrlList(body, items)) {
            list.Set(std::move(items));
            bReplaced = TRUE;
        }
    }
    // The parse worked on body, not on the file, so the copy can go whatever the outcome.
    DeleteFile(strLocal);
    return bReplaced;
}

int UrlListThread(const CString& strServer, const std::atomic<int>* pAbort)
{
    CHttpSession session;
    session.SetAbortFlag(pAbort);
    const CString strHost = strServer.IsEmpty() ? CString(BUILTIN_WEB_SERVER) : strServer;
    // Every page and text of the web service is addressed through the list:
    // a web server down at the start is asked again after each retry pause
    // until the list comes, or the program ends.
    CWebRetry retry;
    for (;;) {
        if (FetchUrlList(session, strHost, GetUrlList())) return TRUE;
        // Without a flag nothing could end the waiting, so one failed pass is final.
        if (!pAbort) return FALSE;
        retry.Failed();
        // The pause is slept in 50 ms slices so that a raised flag is noticed within about one
        // slice.
        while (!retry.TakeDue()) {
            if (*pAbort) return FALSE;
            Sleep(50);
        }
        if (*pAbort) return FALSE;
    }
}
