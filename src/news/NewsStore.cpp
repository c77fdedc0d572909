/*
 * Fills headline sets from the today list, fetches and decodes article texts, and downloads a
 * stock's news index on a worker thread. An article goes from cache file or web service through
 * the same hex decoding into the store's paragraphs. The index is parsed into a fresh set that
 * replaces the published one under a lock, so readers hold a complete set while a newer one
 * arrives. The last stock, the state and the abort flag are atomics shared by the worker and its
 * owner; a new download first stops and joins the old one.
 */
#include "news/NewsStore.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "news/F10Text.h"
#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/HttpClient.h"
#include "platform/SystemPath.h"
#include "webservice/NewsServiceClient.h"
#include "webservice/SoapRuntime.h"

std::string HexDecodeText(const char* pszText, int nLength)
{
    std::string out;
    // Works for 0-9 and A-F only: 'A' is 0x41 - 0x37 = 10.
    auto nibble = [](char c) { return c > '9' ? c - 0x37 : c - 0x30; };
    int j = 0;
    while (j < nLength - 1) {
        // The mark is looked for only where a pair would start. "41S42" gives 'A', a line feed and
        // 'B': the pair after the mark is decoded in the same pass.
        if (pszText[j] == 'S') {
            out.push_back('\n');
            ++j;
            // An "S" before a last single character: nothing follows to pair.
            if (j >= nLength - 1) break;
        }
        out.push_back(static_cast<char>(nibble(pszText[j]) * 16 + nibble(pszText[j + 1])));
        j += 2;
    }
    return out;
}

namespace {

CString Indented(const std::string& text)
{
    CString s(text);
    // Text that already begins with four blanks is not indented twice.
    if (s.Left(4) != "    ") s = "    " + s;
    return s;
}

}  // namespace

std::vector<CString> DecodeNewsText(const CString& strText)
{
    std::vector<CString> paragraphs;
    std::string rest = strText.str();
    while (rest.size() >= 3) {
        // 'Y' is no hex digit, so the separator cannot be confused with coded text. A part of no
        // length, as between two separators in a row, still yields a paragraph of four blanks.
        const size_t p = rest.find("YS");
        if (p == std::string::npos) {
            paragraphs.push_back(Indented(HexDecodeText(rest.data(), static_cast<int>(rest.size()))));
            break;
        }
        paragraphs.push_back(Indented(HexDecodeText(rest.data(), static_cast<int>(p))));
        rest.erase(0, p + 2);
    }
    return paragraphs;
}

void WrapText(std::vector<CString>& lines, const CString& strText, int nWidth)
{
    SplitLine(lines, strText, nWidth);
}

namespace {

// Appends to all seven lists, with an empty content, because row i has to mean the same headline
// in each of them.
void StoreRow(NewsRowSet& set, const NewsTitleRecord& r)
{
    set.titles.push_back(FieldText(r.szTitle));
    CString s;
    s.Format("%d", static_cast<int>(r.nNewsId));
    set.ids.push_back(s);
    s.Format("%d", static_cast<int>(r.nDate));
    set.dates.push_back(s);
    s.Format("%d", static_cast<int>(r.nTime));
    set.times.push_back(s);
    set.authors.push_back(FieldText(r.szAuthor));
    set.sources.push_back(FieldText(r.szSource));
    set.contents.emplace_back();
}

}  // namespace

void LoadTodayNews(const std::vector<NewsTitleRecord>& today, int nListKind, int nCode, NewsRowSet& set)
{
    set.Clear();
    CString strAnchor;
    BOOL bAnchor = FALSE;
    for (const NewsTitleRecord& r : today) {
        // nCode matters for kind 1 only, and is compared as a number rather than as text.
        const BOOL bTake = (r.nCategory == 1 && nListKind == 1 && LeadingNumber(FieldText(r.szCode)) == nCode) ||
                           (r.nCategory == 2 && nListKind == 2) || (r.nCategory == 3 && nListKind == 3);
        if (!bTake) continue;
        // Checked after the filter, so records of other kinds do not use up the limit.
        if (set.Count() >= NEWS_STORE_MAX_ROWS) break;
        StoreRow(set, r);
        if (r.nCategory != 1) continue;
        // Items close in time share the time of the one that opened the group.
        if (!bAnchor || std::abs(LeadingNumber(set.times.back()) - LeadingNumber(strAnchor)) > 119) {
            // The anchor stays with the row that opened the group and does not move along. After
            // 93000, a row at 93110 differs by 110 and shows 93000; one at 93205 differs by 205
            // from the anchor and opens a new group, although it is close to the row before it.
            strAnchor = set.times.back();
            bAnchor = TRUE;
        } else {
            set.times.back() = strAnchor;
        }
    }
}

void LoadMarketNews(const std::vector<NewsTitleRecord>& today, NewsRowSet& set)
{
    set.Clear();
    for (const NewsTitleRecord& r : today) {
        if (r.nCategory != 2) continue;
        if (set.Count() >= NEWS_STORE_MAX_ROWS) break;
        StoreRow(set, r);
    }
}

BOOL IsSafeNewsId(const CString& strId)
{
    const int n = strId.GetLength();
    if (n < 1 || n > 40) return FALSE;
    for (int i = 0; i < n; ++i) {
        const char c = strId[i];
        // With no dot, slash or colon in it, the id stays a plain file name when it is joined to
        // the cache folder.
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return FALSE;
    }
    return TRUE;
}

CString NewsCacheFolder(int nContentKind)
{
    if (nContentKind >= 1 && nContentKind <= 5) return GetAppFolder() + NEWS_CACHE_FOLDER;
    if (nContentKind == 6) return GetAppFolder() + NEWS_HISTORY_CACHE_FOLDER;
    return CString();
}

BOOL FindCacheFile(const CString& strFolder, const CString& strName)
{
    std::error_code ec;
    const std::filesystem::path dir(ToRealPath(strFolder));
    const std::string realName = GbkToUtf8(strName);
    // Listing the folder and comparing names keeps the match exact in case even on a file system
    // that ignores case. A folder that is absent or cannot be read sets ec, which ends the loop
    // and gives FALSE.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string() == realName && it->is_regular_file(ec)) return TRUE;
    }
    return FALSE;
}

namespace {

// A context for one call, ended and released with the call.
class CSoapCall
{
public:
    CSoapCall() : m_p(soap_new()) {}
    ~CSoapCall()
    {
        if (!m_p) return;
        // The order matters: the objects and data that the context manages are released first, the
        // context itself last.
        soap_destroy(m_p);
        soap_end(m_p);
        soap_free(m_p);
    }
    CSoapCall(const CSoapCall&) = delete;
    CSoapCall& operator=(const CSoapCall&) = delete;
    struct soap* get() { return m_p; }

private:
    struct soap* m_p;
};

// One body serves all the operations: the two member pointers say which request field takes the id
// and which response field holds the text. Returns the call's own error code, or -1 when no
// context could be made.
template <class Req, class Resp, class Call>
int CallOne(Call call, const CString& strId, const CString* pClass, std::string& result,
            char* Req::*pIdField, char* Resp::*pResultField)
{
    CSoapCall ctx;
    if (!ctx.get()) return -1;
    // The request takes pointers to writable characters, so the id and class are copied into
    // strings that live until the call is over.
    std::string id = strId.str(), cls = pClass ? pClass->str() : std::string();
    Req request;
    Resp response;
    request.*pIdField = id.data();
    // Compiled only for request types that have a ClassID member; the others skip it.
    if constexpr (requires { request.ClassID; }) request.ClassID = pClass ? cls.data() : nullptr;
    const int nError = call(ctx.get(), nullptr, nullptr, &request, &response);
    if (nError != 0) return nError;
    const char* pszResult = response.*pResultField;
    // Copied out here because the response text belongs to the context, which is released on
    // return. A null text counts as success with an empty result.
    result = pszResult ? pszResult : "";
    return 0;
}

}  // namespace

int CallNewsService(int nContentKind, const CString& strId, const CString& strClassId, std::string& result)
{
    // Cleared before the choice, so a failed call or an unknown kind leaves no text of an earlier
    // article behind.
    result.clear();
    switch (nContentKind) {
    case 1:
        return CallOne(CallGetNewsContentByNewsID, strId, nullptr, result, &GetNewsContentByNewsIDRequest::NewsID,
                       &GetNewsContentByNewsIDResponse::GetNewsContentByNewsIDResult);
    case 2:
        return CallOne(CallGetDaPanNewsContentByNewsID, strId, nullptr, result, &GetDaPanNewsContentByNewsIDRequest::NewsID,
                       &GetDaPanNewsContentByNewsIDResponse::GetDaPanNewsContentByNewsIDResult);
    case 3:
        return CallOne(CallGetYanJiuNewsContentByNewsID, strId, nullptr, result,
                       &GetYanJiuNewsContentByNewsIDRequest::NewsID,
                       &GetYanJiuNewsContentByNewsIDResponse::GetYanJiuNewsContentByNewsIDResult);
    case 4:
        return CallOne(CallGetMarqueeNewsContentByNewsID, strId, nullptr, result,
                       &GetMarqueeNewsContentByNewsIDRequest::NewsID,
                       &GetMarqueeNewsContentByNewsIDResponse::GetMarqueeNewsContentByNewsIDResult);
    case 5:
        return CallOne(CallGetF9NewsContentByNewsID, strId, &strClassId, result, &GetF9NewsContentByNewsIDRequest::NewsID,
                       &GetF9NewsContentByNewsIDResponse::GetF9NewsContentByNewsIDResult);
    case 6:
        return CallOne(CallGetStockHistoryNewsContentByID, strId, nullptr, result,
                       &GetStockHistoryNewsContentByIDRequest::NewsID,
                       &GetStockHistoryNewsContentByIDResponse::GetStockHistoryNewsContentByIDResult);
    case 7:
        return CallOne(CallGetGGXXContent, strId, nullptr, result, &GetGGXXContentRequest::vid,
                       &GetGGXXContentResponse::GetGGXXContentResult);
    default:
        return -1;
    }
}

CString StockNewsFileName(int nFullCode)
{
    CString s;
    // A seven-digit code such as 1600000 is used as it is: "1600000.xml".
    if (nFullCode > 999998)
        s.Format("%d.xml", nFullCode);
    else
        s.Format("0%d.xml", nFullCode);
    return s;
}

BOOL ParseStockNewsIndex(const std::string& xml, std::vector<StockNewsItem>& out)
{
    out.clear();
    auto cut = [](const CString& s, int n) {
        // The buffer has the size of the largest limit used below; n must not exceed 80.
        char buf[80];
        SetFieldText(buf, n, s);
        return FieldText(buf, n);
    };
    return ForEachXmlItem(xml, "taginfo", {"NewsID", "NewsTitles", "Author", "Source", "date", "time"},
                          [&](const std::vector<CString>& f) {
                              out.push_back(StockNewsItem{cut(f[0], 80), cut(f[1], 80), cut(f[2], 20), cut(f[3], 20),
                                                          cut(f[4], 20), cut(f[5], 20)});
                          });
}

// Begins with an empty set, so StockSet() has one to hand out before the first download and
// callers need no null check.
CNewsStore::CNewsStore() : m_pStockSet(std::make_shared<const NewsRowSet>()) {}

CNewsStore::~CNewsStore()
{
    // The worker's code uses this object, and destroying a thread object that is still joinable
    // would end the program.
    StopDownload();
}

BOOL CNewsStore::FetchArticle(int nContentKind, const CString& strId, BOOL bUseCache)
{
    // Kind 7 shares the folder of kind 1. Its callers skip reading the cache, but the answer is
    // still saved there, where a later kind-1 request for the same id finds it.
    const CString strFolder = NewsCacheFolder(nContentKind == 7 ? 1 : nContentKind);
    if (strFolder.IsEmpty()) return FALSE;
    // Only a plain id names a cache file; another id is fetched, never cached.
    const BOOL bCacheable = IsSafeNewsId(strId);
    const CString strPath = strFolder + strId + ".txt";
    if (bUseCache && bCacheable && FindCacheFile(strFolder, strId + ".txt")) {
        std::string text;
        // A cache file that cannot be read is no failure: control falls through to the web
        // service.
        if (ReadWholeFile(strPath, text)) {
            m_paragraphs = DecodeNewsText(CString(text));
            return TRUE;
        }
    }
    std::string result;
    if (CallNewsService(nContentKind, strId, m_strClassId, result) != 0) return FALSE;
    m_paragraphs = DecodeNewsText(CString(result));
    // The service answered, with nothing to show: said, not waited for.
    if (m_paragraphs.empty()) m_paragraphs.emplace_back(NEWS_NO_ARTICLE_TEXT);
    // An empty answer is not kept: the article is asked for again next time.
    if (bCacheable && !result.empty()) {
        MakeSureDirectoryPathExists(strPath);
        // The raw answer is saved, not the paragraphs, so a cached text goes through
        // DecodeNewsText like a fresh one. The article is already in m_paragraphs, so the return
        // value does not depend on saving.
        SaveFileAtomically(strPath, result);
    }
    return TRUE;
}

BOOL CNewsStore::GetNewsContent(const CString& strId)
{
    return FetchArticle(m_nContentKind, strId, TRUE);
}

BOOL CNewsStore::GetStockNewsContent(const CString& strId)
{
    return FetchArticle(7, strId, FALSE);
}

std::shared_ptr<const NewsRowSet> CNewsStore::StockSet() const
{
    // The lock covers only the copying of the pointer. The caller's copy keeps its set alive after
    // the worker publishes another.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pStockSet;
}

void CNewsStore::StopDownload()
{
    // Raised before the join so that the worker's session can give up early, and lowered only
    // after it, or the next download would start out aborted.
    m_nAbort = 1;
    if (m_worker.joinable()) m_worker.join();
    m_nAbort = 0;
}

void CNewsStore::DownloadStockNews(int nFullCode, std::function<CString()> baseUrl, std::function<void()> done)
{
    // Holds for a stock that is loading as well as for a loaded one. Code 0 equals the initial
    // value, so it starts nothing.
    if (m_nLastStock == nFullCode) return;
    StopDownload();
    // Asking again for a stock that got no answer keeps saying so until the
    // answer comes; another stock waits for its own.
    if (!(m_stockState == StockNewsState::NoAnswer && m_nAskedStock == nFullCode)) m_stockState = StockNewsState::Loading;
    m_nAskedStock = nFullCode;
    m_stockRetry.Clear();
    // Set only after StopDownload(): a worker that was cut short may itself have put 0 here before
    // it was joined. Set before the thread starts, so that a repeated request returns at the top.
    m_nLastStock = nFullCode;
    // Both callbacks are moved into the worker and run there. The base URL is asked for on that
    // thread, and done is left out when the download was aborted.
    m_worker = std::thread([this, nFullCode, baseUrl = std::move(baseUrl), done = std::move(done)] {
        CHttpSession session;
        session.SetAbortFlag(&m_nAbort);
        DownloadStockNewsNow(session, baseUrl(), nFullCode);
        if (done && !m_nAbort) done();
    });
}

void CNewsStore::DownloadStockNewsNow(const CHttpSession& session, const CString& strBase, int nFullCode)
{
    // Needed for callers that run the download directly, without DownloadStockNews.
    m_nLastStock = nFullCode;
    const CString strName = StockNewsFileName(nFullCode);
    std::string body;
    const WebDownloadResult r = DownloadWebFile(session, strBase + STOCK_NEWS_PATH + strName,
                                                GetAppFolder() + STOCK_NEWS_FOLDER + strName, &body);
    auto set = std::make_shared<NewsRowSet>();
    std::vector<StockNewsItem> items;
    // An index that arrived but could not be parsed keeps m_nLastStock, so the same stock is not
    // downloaded again at once; with no rows it ends as Missing.
    if (r == WebDownloadResult::Ok && ParseStockNewsIndex(body, items)) {
        for (const StockNewsItem& item : items) {
            set->titles.push_back(item.strTitle);
            set->ids.push_back(item.strNewsId);
            set->dates.push_back(item.strDate);
            set->times.push_back(item.strTime);
            set->authors.push_back(item.strAuthor);
            set->sources.push_back(item.strSource);
            set->contents.emplace_back();
        }
    } else if (r != WebDownloadResult::Ok) {
        // A failed download is tried again at the next request for the stock.
        m_nLastStock = 0;
    }
    // These two results alone arm the retry pause below. Another failed result ends as Missing,
    // and only a new request asks again.
    const BOOL bNoAnswer = r == WebDownloadResult::NetFailed || r == WebDownloadResult::ServerFailed;
    // Counted before the move below, which leaves set empty.
    const int nRows = set->Count();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Published even without rows, so that the headlines of the stock before do not remain.
        m_pStockSet = std::move(set);
    }
    // An aborted download says nothing: the next one for its stock follows.
    if (m_nAbort) return;
    // Set after the new set is in place, so a reader that sees Loaded finds this stock's rows in
    // StockSet().
    m_stockState = bNoAnswer ? StockNewsState::NoAnswer
                             : (nRows > 0 ? StockNewsState::Loaded : StockNewsState::Missing);
    if (bNoAnswer) m_stockRetry.Failed();
}
