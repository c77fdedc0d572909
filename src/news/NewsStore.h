// The news store: the logic of the news store block without its drawing.
// It fills headline sets from the today list (per-stock news of one stock,
// market commentary or research), fetches an article's text by its NewsID
// from the local cache or the news web service and decodes the service's
// hex text into paragraphs, and downloads a stock's per-stock news index on
// a worker of its own (one at a time, joined before the store goes; the
// finished set is published whole).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/NewsTitle.h"
#include "news/WebRetry.h"
#include "platform/CString.h"

class CHttpSession;

// At most this many rows are taken from the today list.
constexpr int NEWS_STORE_MAX_ROWS = 10;
// What an empty per-stock index says, and what is shown in its place.
constexpr char NEWS_EMPTY_ANSWER[] = "您所查找的数据为空！";
constexpr char NEWS_NO_STOCK_NEWS[] = "暂时没有关于该股票的资讯！";
// The text of an article the news service answered without any.
constexpr char NEWS_NO_ARTICLE_TEXT[] = "暂时没有该条资讯的内容！";
// The article caches, under the application folder (the system kept them in
// "C:\TVORK\Data\news\" and "C:\TVORK\Data\historynews\").
constexpr char NEWS_CACHE_FOLDER[] = "Data\\webnews\\";
constexpr char NEWS_HISTORY_CACHE_FOLDER[] = "Data\\historynews\\";
constexpr char STOCK_NEWS_FOLDER[] = "Group\\HistoryGeGu\\";
constexpr char STOCK_NEWS_PATH[] = "/MorvaneServices/xml/GGXX/";

// One headline set: index-aligned lists, row i is one headline.
struct NewsRowSet
{
    std::vector<CString> titles, contents, ids, dates, times, authors, sources;
    void Clear() { *this = NewsRowSet(); }
    int Count() const { return static_cast<int>(titles.size()); }
};

// One item of a stock's per-stock news index (texts cut to their limits).
struct StockNewsItem
{
    CString strNewsId;   // at most 80 bytes
    CString strTitle;    // 80
    CString strAuthor;   // 20
    CString strSource;   // 20
    CString strDate;     // 20
    CString strTime;     // 20
};

// Hex text to bytes: two upper-case digits a byte, "S" a line feed; a last
// single character (also one after an "S") is ignored.
std::string HexDecodeText(const char* pszText, int nLength);
// The paragraphs of a web-service text: "YS"-separated hex parts, each
// behind four blanks; a remainder shorter than three characters is dropped.
std::vector<CString> DecodeNewsText(const CString& strText);
// Appends the lines of the text, each at most nWidth bytes, never splitting
// a double-byte character.
void WrapText(std::vector<CString>& lines, const CString& strText, int nWidth);
// The today set of a list kind (1 per-stock news of the code, 2 commentary,
// 3 research), at most 10 rows; kind-1 times within 119 of the row that
// opened their group show that row's time.
void LoadTodayNews(const std::vector<NewsTitleRecord>& today, int nListKind, int nCode, NewsRowSet& set);
// The first ten commentary rows.
void LoadMarketNews(const std::vector<NewsTitleRecord>& today, NewsRowSet& set);

// TRUE for an id of 1 to 40 letters and digits: only such ids name cache files.
BOOL IsSafeNewsId(const CString& strId);
// The cache folder (system path) of a content kind 1 to 6; empty for others.
CString NewsCacheFolder(int nContentKind);
// TRUE when the folder holds a file of exactly that name (case counts).
BOOL FindCacheFile(const CString& strFolder, const CString& strName);

// The web-service call of a content kind (1 to 6, or 7 for a per-stock
// item): 0 and the result text on success, else the call's error.
int CallNewsService(int nContentKind, const CString& strId, const CString& strClassId, std::string& result);

// The per-stock index file name of a full code ("0600000.xml").
CString StockNewsFileName(int nFullCode);
// The taginfo items of a per-stock index; FALSE when it is no XML document.
BOOL ParseStockNewsIndex(const std::string& xml, std::vector<StockNewsItem>& out);

// What the per-stock download did for the stock asked last.
enum class StockNewsState
{
    Loading,   // asked, no answer yet
    Loaded,    // the index came (its set is the stock's)
    NoAnswer,  // the web server did not answer, or failed the request
    Missing,   // the server has no index for the stock, or it could not be read
};

class CNewsStore
{
public:
    CNewsStore();
    ~CNewsStore();
    CNewsStore(const CNewsStore&) = delete;
    CNewsStore& operator=(const CNewsStore&) = delete;

    // 1 per-stock news, 2 market commentary, 3 research.
    int m_nListKind = 1;
    // 1 to 6: the web-service operation and cache folder of GetNewsContent.
    int m_nContentKind = 0;
    CString m_strClassId;
    NewsRowSet m_today;

    // -- articles
    // Fills the paragraphs with the article's text from the cache or the web
    // service; a failed fetch leaves them as they were. TRUE when filled:
    // an answer without text fills them with NEWS_NO_ARTICLE_TEXT.
    BOOL GetNewsContent(const CString& strId);
    // The same for a per-stock item: always asks the web service.
    BOOL GetStockNewsContent(const CString& strId);
    const std::vector<CString>& Paragraphs() const { return m_paragraphs; }
    void SetParagraphs(std::vector<CString> paragraphs) { m_paragraphs = std::move(paragraphs); }

    // -- the per-stock index
    // Starts the download for the stock on the store's worker unless that
    // stock's index is loaded or loading; a running download of another
    // stock is cancelled and joined first. done runs on the worker when a
    // download ended (the caller hands it on to its own thread).
    void DownloadStockNews(int nFullCode, std::function<CString()> baseUrl, std::function<void()> done = {});
    // Runs the download on the calling thread (the worker's body).
    void DownloadStockNewsNow(const CHttpSession& session, const CString& strBase, int nFullCode);
    // The per-stock set of the last finished download.
    std::shared_ptr<const NewsRowSet> StockSet() const;
    int LastStock() const { return m_nLastStock; }
    StockNewsState GetStockNewsState() const { return m_stockState.load(); }
    // Set when the download got no answer: the owner asks again once the
    // retry pause has passed.
    CWebRetry m_stockRetry;
    // Cancels and joins the worker.
    void StopDownload();

private:
    BOOL FetchArticle(int nContentKind, const CString& strId, BOOL bUseCache);

    std::vector<CString> m_paragraphs;
    mutable std::mutex m_lock;
    std::shared_ptr<const NewsRowSet> m_pStockSet;
    std::atomic<int> m_nLastStock{0};
    std::atomic<StockNewsState> m_stockState{StockNewsState::Loading};
    // The stock of the last DownloadStockNews (the UI thread's).
    int m_nAskedStock = 0;
    std::thread m_worker;
    std::atomic<int> m_nAbort{0};
};
