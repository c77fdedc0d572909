/*
 * Fetches a stock's document index on a worker thread and publishes it on the UI thread. Start
 * raises the generation number and launches Fetch, which parks its parsed result in the pending
 * fields under m_lock and posts a call. That call, or Entries if it comes first, runs TakePending,
 * which publishes and caches the result only if its generation is still current.
 */
#include "pages/F10Index.h"

#include "net/AppSession.h"
#include "net/HttpDownloadWorker.h"
#include "news/F10Text.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

const char* const kCachePath = ".\\Group\\xml\\RaDuzoF10.xml";
// An index lists a few dozen documents; anything far larger is not one.
constexpr size_t MAX_INDEX_BYTES = 1u << 20;

}  // namespace

CF10Index::~CF10Index()
{
    // A worker still downloading then drops its result; Join must follow because Fetch works on
    // this object's members.
    ++m_nGeneration;
    Join();
}

CF10Index& GetF10Index()
{
    static CF10Index index;
    return index;
}

void CF10Index::Start(int nFullCode, BOOL bIndex)
{
    m_nStock = nFullCode;
    // Raised before the early returns, so a switch to an index also outdates a fetch still
    // running.
    const unsigned nGeneration = ++m_nGeneration;
    if (bIndex) {
        m_list.Set({});
        return;
    }
    CString strBase = m_baseUrl ? m_baseUrl() : CString();
    if (strBase.IsEmpty() && !GetAppSession().m_strServer.IsEmpty()) strBase = MakeHttpUrl(GetAppSession().m_strServer);
    if (strBase.IsEmpty()) return;
    // Finished workers are joined at the next start or at the end.
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        // The size is tested again on each pass: of five threads the oldest is joined and erased,
        // and four stay.
        if (it->joinable() && m_threads.size() > 4) {
            it->join();
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
    const CString strUrl = F10IndexUrl(strBase, nFullCode);
    m_threads.emplace_back([this, nGeneration, strUrl] { Fetch(nGeneration, strUrl); });
}

void CF10Index::Join()
{
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();
}

void CF10Index::Fetch(unsigned nGeneration, CString strUrl)
{
    std::string bytes;
    if (!FetchUrlBytes(strUrl, bytes, MAX_INDEX_BYTES)) return;
    if (m_nGeneration.load() != nGeneration) return;  // the page moved on to another stock
    std::vector<F10IndexEntry> entries;
    if (!ParseF10Index(bytes, entries)) return;
    {
        CSingleLock lock(&m_lock, TRUE);
        m_pending = std::move(entries);
        m_pendingBytes = std::move(bytes);
        // Kept with the result because the stock can change again before the posted call runs.
        m_nPendingGeneration = nGeneration;
        m_bPending = true;
    }
    m_uiCalls.PostCall([this] {
        // Does nothing if Entries has already taken the result.
        TakePending();
        if (m_onArrived) m_onArrived();
    });
}

void CF10Index::TakePending()
{
    BOOL bTaken = FALSE;
    {
        CSingleLock lock(&m_lock, TRUE);
        if (!m_bPending) return;
        m_bPending = false;
        if (m_nPendingGeneration == m_nGeneration.load()) {
            m_list.Set(std::move(m_pending));
            CreateDirectory(".\\Group");
            CreateDirectory(".\\Group\\xml");
            SaveFileAtomically(kCachePath, m_pendingBytes);
            bTaken = TRUE;
        }
        m_pending.clear();
        m_pendingBytes.clear();
    }
    // Every F10 screen of the stock (one kept for Back too) shows it.
    if (bTaken) AnnounceF10Index(m_nStock, m_list.Get(), this);
}

std::vector<F10IndexEntry> CF10Index::Entries()
{
    TakePending();
    return *m_list.Get();
}
