#include "news/WebContent.h"

#include "news/F10Text.h"
#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "news/WebRetry.h"
#include "platform/HttpClient.h"
#include "platform/SystemPath.h"

BOOL IsSafeFileToken(const CString& strName)
{
    const int n = strName.GetLength();
    if (n < 1 || n > 64) return FALSE;
    for (int i = 0; i < n; ++i) {
        const char c = strName[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-'))
            return FALSE;
    }
    return TRUE;
}

namespace {

// Downloads into the local copy; TRUE with the body on success.
BOOL Fetch(const CHttpSession& session, const CString& strUrl, const char* pszLocal, std::string& body,
           WebDownloadResult* pResult = nullptr)
{
    const WebDownloadResult r = DownloadWebFile(session, strUrl, GetAppFolder() + pszLocal, &body);
    if (pResult) *pResult = r;
    return r == WebDownloadResult::Ok;
}

// The records of one kind of the current today list.
std::vector<NewsTitleRecord> KindOf(const std::vector<NewsTitleRecord>& list, int16_t nKind)
{
    std::vector<NewsTitleRecord> out;
    for (const NewsTitleRecord& r : list)
        if (r.nCategory == nKind) out.push_back(r);
    return out;
}

}  // namespace

void RunWebContentPass(const CHttpSession& session, const CString& strBase, CWebLists& lists)
{
    lists.m_bWebIdle = 0;
    std::string body;
    std::vector<NewsTitleRecord> records;
    if (Fetch(session, strBase + WEB_MARQUEE_PATH, WEB_MARQUEE_LOCAL, body) && ParseMarqueeIndex(body, records))
        lists.m_marqueeNews.Set(std::move(records));

    // The today list: each kind from this pass when its index parsed, else
    // as the previous pass left it; published once.
    const auto previous = lists.m_todayNews.Get();
    std::vector<NewsTitleRecord> today;
    const struct { const char* pszPath; const char* pszLocal; int16_t nKind; } kinds[] = {
        {WEB_NEWS_PATH, WEB_NEWS_LOCAL, NEWS_KIND_STOCK},
        {WEB_DAPAN_PATH, WEB_DAPAN_LOCAL, NEWS_KIND_MARKET},
        {WEB_YANJIU_PATH, WEB_YANJIU_LOCAL, NEWS_KIND_RESEARCH},
    };
    std::vector<std::vector<NewsTitleRecord>> parts;
    for (const auto& k : kinds) {
        std::vector<NewsTitleRecord> part;
        if (!(Fetch(session, strBase + k.pszPath, k.pszLocal, body) && ParseTableNewsIndex(body, k.nKind, part)))
            part = KindOf(*previous, k.nKind);
        parts.push_back(std::move(part));
        if (k.nKind == NEWS_KIND_STOCK) {
            // The column step stands between the stock news and the commentary.
            std::vector<MenuNavItem> columns;
            WebDownloadResult listResult;
            const BOOL bList = Fetch(session, strBase + WEB_F9LIST_PATH, WEB_F9LIST_LOCAL, body, &listResult);
            lists.m_nWebAnswer = IsWebNoAnswer(listResult) ? WEB_LIST_NO_ANSWER : WEB_LIST_ANSWERED;
            if (bList && ParseMenuNavList(body, columns)) {
                std::vector<F9NewsItem> headlines;
                std::vector<MenuNavItem> kept;
                for (const MenuNavItem& column : columns) {
                    kept.push_back(column);
                    // Only a plain name becomes part of the local file name.
                    if (!IsSafeFileToken(column.strFile)) continue;
                    const CString strName = "Today_" + column.strFile + ".xml";
                    WebDownloadResult result;
                    std::string columnBody;
                    std::vector<F9NewsItem> items;
                    const CString strLocal = CString(WEB_F9_LOCAL) + strName;
                    if (Fetch(session, strBase + WEB_F9_PATH + strName, strLocal, columnBody, &result)) {
                        if (ParseColumnHeadlines(columnBody, column.strFullName, column.nId, items))
                            headlines.insert(headlines.end(), items.begin(), items.end());
                    } else if (result == WebDownloadResult::NetFailed) {
                        // The host is gone: the rest of the columns wait for the next pass.
                        break;
                    }
                }
                lists.m_menuNav.Set(std::move(kept));
                lists.m_f9News.Set(std::move(headlines));
            }
        }
    }
    for (auto& part : parts) today.insert(today.end(), part.begin(), part.end());
    lists.m_todayNews.Set(std::move(today));
    lists.m_bWebIdle = 1;
}

CWebContentThread::CWebContentThread(std::function<CString()> baseUrl) : m_baseUrl(std::move(baseUrl)) {}

CWebContentThread::~CWebContentThread()
{
    Stop();
}

void CWebContentThread::Start(CWebLists& lists, int nFirstDelayMs, int nPeriodMs, int nFailPauseMs)
{
    if (m_thread.joinable()) return;
    m_thread = std::thread([this, &lists, nFirstDelayMs, nPeriodMs, nFailPauseMs] {
        Run(lists, nFirstDelayMs, nPeriodMs, nFailPauseMs);
    });
}

void CWebContentThread::Wake()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_bWake = true;
    m_cv.notify_all();
}

void CWebContentThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bStop = true;
        m_nAbort = 1;
        m_cv.notify_all();
    }
    if (m_thread.joinable()) m_thread.join();
}

int CWebContentThread::PassCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nPasses;
}

bool CWebContentThread::Wait(int nMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_cv.wait_for(lock, std::chrono::milliseconds(nMs), [this] { return m_bStop || m_bWake; });
    m_bWake = false;
    return !m_bStop;
}

void CWebContentThread::Run(CWebLists& lists, int nFirstDelayMs, int nPeriodMs, int nFailPauseMs)
{
    CHttpSession session;
    session.SetAbortFlag(&m_nAbort);
    if (!Wait(nFirstDelayMs)) return;
    const WebDownloadResult first = FetchF10IndexInto(session, m_baseUrl(), 600000, lists.m_f10Index);
    // A web server silent from the start: the screens waiting for the news
    // columns say so at once, not after the pause.
    if (IsWebNoAnswer(first)) lists.m_nWebAnswer = WEB_LIST_NO_ANSWER;
    if (first == WebDownloadResult::NetFailed && !Wait(nFailPauseMs)) return;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_bStop) return;
        }
        RunWebContentPass(session, m_baseUrl(), lists);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_nPasses;
            m_cv.notify_all();
        }
        // While no column list has come (the web server down since the
        // start), the news home page stays empty: the next pass comes after
        // the retry pause, not the period.
        const bool bColumns = !lists.m_menuNav.Get()->empty();
        if (!Wait(bColumns ? nPeriodMs : static_cast<int>(GetWebRetryInterval()))) return;
    }
}
