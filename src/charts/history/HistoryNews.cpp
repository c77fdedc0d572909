/*
 * Fetches one stock's news XML over HTTP and turns it into a list for the UI thread. Restart or a
 * due retry calls StartFetch, which raises m_nGeneration and runs Fetch on a worker; Fetch saves
 * the body to disk, parses it and leaves the list in m_pending under m_lock. TakePending moves it
 * into m_items, reached by the posted call or by Items. The generation is compared before saving
 * and again at the swap, so an overtaken answer does not replace the current list.
 */
#include "charts/history/HistoryNews.h"

#include "data/XmlDoc.h"
#include "net/AppSession.h"
#include "net/HttpDownloadWorker.h"
#include "news/WebDownload.h"
#include "platform/File.h"
#include "platform/HttpClient.h"
#include "platform/SystemPath.h"

namespace {

const char* const kFolder = ".\\Group\\History\\";
const char* const kUrlPath = "/MorvaneServices/xml/StockHistoryNews/";

// Walks whole characters from the front, since a byte alone does not tell whether it leads or
// trails. With nMax 19 and ten two-byte characters, n stops at 18, because 18 + 2 passes 19.
CString CutField(const CString& str, int nMax)
{
    if (str.GetLength() <= nMax) return str;
    // Never half a double-byte character.
    int n = 0;
    while (n < nMax) {
        // Plain char may be signed, which would make lead bytes negative and fail the 0x81 test.
        const unsigned char c = static_cast<unsigned char>(str[n]);
        const int w = c >= 0x81 && c <= 0xFE && n + 1 < str.GetLength() ? 2 : 1;
        if (n + w > nMax) break;
        n += w;
    }
    return str.Left(n);
}

}  // namespace

CHistoryNews::CHistoryNews() = default;

CHistoryNews::~CHistoryNews()
{
    // A fetch that has not yet compared its generation drops its result; Join then waits, since
    // the worker uses this object.
    ++m_nGeneration;
    Join();
}

CHistoryNews& GetHistoryNews()
{
    static CHistoryNews news;
    return news;
}

CString HistoryNewsFileName(int nFullCode)
{
    CString str;
    str.Format("%ld", static_cast<long>(nFullCode));
    while (str.GetLength() < 6) str = "0" + str;
    return str.Right(6) + ".xml";
}

std::vector<HistoryNewsItem> ParseHistoryNews(const CString& strPath)
{
    std::vector<HistoryNewsItem> items;
    CXmlDoc doc;
    if (!doc.LoadFile(strPath)) return items;
    while (doc.FindElement("taginfo")) {
        HistoryNewsItem item;
        doc.EnterElement();
        struct Field
        {
            const char* pszName;
            CString* pText;
            int nMax;
        } fields[6] = {{"NewsID", &item.strNewsId, 79}, {"NewsTitles", &item.strTitle, 79},
                       {"Author", &item.strAuthor, 19}, {"Source", &item.strSource, 19},
                       {"date", &item.strDate, 19},     {"time", &item.strTime, 19}};
        for (Field& f : fields) {
            if (!doc.FindElement(f.pszName)) continue;
            const CString text = doc.GetElementText();
            // A missing or empty element leaves the field empty; the item is still listed.
            if (!text.IsEmpty()) *f.pText = CutField(text, f.nMax);
        }
        doc.LeaveElement();
        items.push_back(item);
    }
    return items;
}

void CHistoryNews::Restart(int nFullCode)
{
    if (nFullCode == m_nStock) return;
    m_items.clear();
    m_items.shrink_to_fit();
    m_nStock = nFullCode;
    StartFetch();
}

void CHistoryNews::RetryDue()
{
    if (m_retry.TakeDue()) StartFetch();
}

void CHistoryNews::StartFetch()
{
    // Raised before the early returns, so a restart with no stock or no server also overtakes the
    // fetch in flight.
    const unsigned nGeneration = ++m_nGeneration;
    m_retry.Clear();
    if (m_nStock == 0) return;
    CString strBase = m_baseUrl ? m_baseUrl() : CString();
    if (strBase.IsEmpty() && !GetAppSession().m_strServer.IsEmpty()) strBase = MakeHttpUrl(GetAppSession().m_strServer);
    if (strBase.IsEmpty()) return;
    const CString strUrl = strBase + kUrlPath + HistoryNewsFileName(m_nStock);
    // Finished workers are joined here; a running one ends on its own.
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        // The flag is set as the worker's last step, so this join hardly blocks the caller.
        if (it->pDone->load()) {
            it->thread.join();
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
    auto pDone = std::make_shared<std::atomic<bool>>(false);
    // The worker gets copies, as m_nStock may change while it runs.
    const int nFullCode = m_nStock;
    std::thread thread([this, nFullCode, nGeneration, strUrl, pDone] {
        Fetch(nFullCode, nGeneration, strUrl);
        *pDone = true;
    });
    m_threads.push_back(Worker{std::move(thread), std::move(pDone)});
}

void CHistoryNews::Join()
{
    for (Worker& w : m_threads)
        if (w.thread.joinable()) w.thread.join();
    m_threads.clear();
}

void CHistoryNews::Fetch(int nFullCode, unsigned nGeneration, CString strUrl)
{
    CreateDirectory(kFolder);
    const CString strPath = CString(kFolder) + HistoryNewsFileName(nFullCode);
    DeleteFile(strPath);
    CHttpSession session;
    session.SetConnectRetries(0);
    session.SetReceiveTimeout(20000);
    std::string bytes;
    const WebDownloadResult result = FetchWebBody(session, strUrl, bytes);
    if (m_nGeneration.load() != nGeneration) return;  // another stock was charted meanwhile
    if (result != WebDownloadResult::Ok) {
        // No answer (down, unreachable, a server error) is asked again; an
        // answer that there is nothing is not.
        if (IsWebNoAnswer(result)) m_retry.Failed();
        return;
    }
    if (!SaveFileAtomically(strPath, bytes)) return;
    std::vector<HistoryNewsItem> items = ParseHistoryNews(strPath);
    {
        CSingleLock lock(&m_lock, TRUE);
        m_pending = std::move(items);
        m_nPendingGeneration = nGeneration;
        m_bPending = true;
    }
    // If Items already took the list, TakePending finds m_bPending cleared and does nothing.
    m_uiCalls.PostCall([this] {
        TakePending();
        if (m_onArrived) m_onArrived();
    });
}

void CHistoryNews::TakePending()
{
    CSingleLock lock(&m_lock, TRUE);
    if (!m_bPending) return;
    m_bPending = false;
    // A restart may have come between the worker's own check and this swap.
    if (m_nPendingGeneration == m_nGeneration.load()) {
        m_items = std::move(m_pending);
        ++m_nArrivals;
    }
    m_pending.clear();
}

std::vector<HistoryNewsItem>& CHistoryNews::Items()
{
    TakePending();
    return m_items;
}
