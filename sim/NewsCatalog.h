// The simulator's generated news of a trading date: the items that the
// headline lists announce and whose texts the web service returns, all from
// one catalogue so that an id seen in a list always finds its text.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CSimClock;
class CUniverse;

// The content kinds of the news blocks, and the per-stock news.
enum SimNewsKind
{
    SIM_NEWS_MAIN = 1,        // GetNewsContentByNewsID
    SIM_NEWS_MARKET = 2,      // GetDaPanNewsContentByNewsID (commentary)
    SIM_NEWS_RESEARCH = 3,    // GetYanJiuNewsContentByNewsID
    SIM_NEWS_MARQUEE = 4,     // GetMarqueeNewsContentByNewsID
    SIM_NEWS_F9 = 5,          // GetF9NewsContentByNewsID, per column class
    SIM_NEWS_HISTORY = 6,     // GetStockHistoryNewsContentByID, per stock
    SIM_NEWS_STOCK = 7,       // GetGGXXContent, per stock
};

struct SimNewsItem
{
    int nKind = 0;
    std::string strId;       // the NewsID (vid for per-stock news): digits
    std::string strClassId;  // the F9 column of a kind-5 item
    int nFullCode = 0;       // the stock of a per-stock item, else 0
    int nDate = 0;           // YYYYMMDD
    int nTime = 0;           // HHMMSS
    std::string strTitle;    // GBK
    std::string strAuthor;   // GBK
    std::string strSource;   // GBK
    std::vector<std::string> paragraphs;  // GBK
};

// One entry of the news-column list.
struct SimNewsColumn
{
    const char* pszId;        // the class id
    const char* pszName;      // GBK
    const char* pszParentId;  // "0" for a top-level column
};

class CSimNewsCatalog
{
public:
    CSimNewsCatalog(const CUniverse& universe, int nDate);

    // The items published by the clock's moment (all without a clock): an
    // item of the day appears at its time, as the quotes of that moment do.
    std::vector<SimNewsItem> Items() const;
    // Every item of the day, published or not (the news dump of the start).
    const std::vector<SimNewsItem>& AllItems() const { return m_items; }
    // The clock whose moment Items() follows; it outlives the catalogue.
    void SetClock(const CSimClock* pClock) { m_pClock = pClock; }
    // The item of that kind and id (and column, for kind 5), or nullptr.
    const SimNewsItem* Find(int nKind, const std::string& strId, const std::string& strClassId = std::string()) const;
    // The item the service answers an operation of that kind with: the
    // kind's own, else, for the general news operation (kind 1) and the
    // per-stock one (kind 7), an item of another list by its id (ids carry
    // their kind, so they never clash); for history news (kind 6) the item
    // a stock's history document named. Every id a list hands out is served.
    std::optional<SimNewsItem> Serve(int nKind, const std::string& strId, const std::string& strClassId) const;
    // The news columns (top-level ones and their sub-columns), in the order
    // of the column list; each has headlines of its own.
    static const std::vector<SimNewsColumn>& F9Columns();

private:
    const CUniverse& m_universe;
    std::vector<SimNewsItem> m_items;
    const CSimClock* m_pClock = nullptr;
};

// The history-news item of an id a stock's history document handed out
// ("/MorvaneServices/xml/StockHistoryNews/600000.xml"); false for another id.
bool HistoryNewsItem(const CUniverse& universe, const std::string& strId, SimNewsItem& item);

// The text form the web service returns: each paragraph's GBK bytes as
// upper-case hex digits, the paragraphs joined by "YS".
std::string EncodeNewsText(const SimNewsItem& item);

// The keyword part of a page link that opens the client's news viewer on the
// item: "#news?NewsID=..&ClassID=..&Title=..&Author=..&Date=..&Source=..",
// blanks as "%20".
std::string NewsViewerKeyword(const SimNewsItem& item);
