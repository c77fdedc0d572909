// The web lists of the application and the XML index documents they are
// built from: the marquee, the stock news, the market commentary and the
// research indexes (headline records), the news-column list with one
// headline index per column, and a stock's F10 index. Every parser takes the
// children of the root's item elements, searching the fields forward in
// their order; a missing field is empty (never the text of the field found
// before it), and every text is cut to its field's width on a character
// boundary.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/NewsTitle.h"
#include "platform/CString.h"
#include "platform/Rect.h"

class CXmlDoc;

// Headline kinds of the today list and the marquee.
enum : int16_t {
    NEWS_KIND_STOCK = 1,
    NEWS_KIND_MARKET = 2,
    NEWS_KIND_RESEARCH = 3,
    NEWS_KIND_MARQUEE = 4,
};

// One headline of a news column.
struct F9NewsItem
{
    char szColumn[256] = {};
    char szNewsId[20] = {};
    int32_t nDate = 0;
    int32_t nTime = 0;
    char szTitle[256] = {};
    char szCode[10] = {};
    char szAuthor[256] = {};
    char szSource[256] = {};
    int32_t nColumnId = 0;
};

// One entry of the news-column list. The icons are the drawing block's.
struct MenuNavItem
{
    char szName[80] = {};
    char szScript[80] = {};
    CRect rcText;
    CRect rcIcon;
    int32_t nExpanded = 0;
    int32_t nParentId = 0;
    int32_t nId = 0;
    int32_t nLevel = 0;
    int32_t nFree = 0;
    // The column's headline index base name ("Today_" + file + ".xml").
    CString strFile;
    // The name as the list gives it (the F9 headlines keep up to 256 bytes).
    CString strFullName;
};

// One document of a stock's F10 index.
struct F10IndexItem
{
    char szTitle[80] = {};
    char szFile[20] = {};
    char szDate[20] = {};
    CRect rc;
};

// A text bounded by its field's width (a full field has no terminating zero).
CString FieldText(const char* field, int width);
template <size_t N>
CString FieldText(const char (&field)[N])
{
    return FieldText(field, static_cast<int>(N));
}
// Copies the text into the field: at most width bytes, never ending inside a
// double-byte character; the rest of the field zero.
void SetFieldText(char* field, int width, const CString& text);
template <size_t N>
void SetFieldText(char (&field)[N], const CString& text)
{
    SetFieldText(field, static_cast<int>(N), text);
}
// The same for a field the record's format ends with a zero: the text takes
// at most width - 1 bytes.
template <size_t N>
void SetTerminatedText(char (&field)[N], const CString& text)
{
    SetFieldText(field, static_cast<int>(N) - 1, text);
    field[N - 1] = 0;
}
// The leading decimal digits of a text as a number (0 when there are none).
int LeadingNumber(const CString& text);

// Reads the children of the current item (entered), in order; a child that
// is not found gives an empty text and the search goes on from the last one
// found.
std::vector<CString> ReadItemFields(CXmlDoc& doc, const std::vector<const char*>& names);
// Calls add with the fields of each item element under the root, in
// document order; FALSE when the text is no XML document.
BOOL ForEachXmlItem(const std::string& xml, const char* pszItem, const std::vector<const char*>& names,
                    const std::function<void(const std::vector<CString>&)>& add);

// -- the index parsers: FALSE when the text is no XML document (the list is
// then left to the caller unchanged)
BOOL ParseMarqueeIndex(const std::string& xml, std::vector<NewsTitleRecord>& out);
// news.xml, NewsDapan.xml, NewsYanjiu.xml: kind 1, 2 or 3.
BOOL ParseTableNewsIndex(const std::string& xml, int16_t nKind, std::vector<NewsTitleRecord>& out);
BOOL ParseMenuNavList(const std::string& xml, std::vector<MenuNavItem>& out);
// The column's name is kept whole (up to 256 bytes) in every headline.
BOOL ParseColumnHeadlines(const std::string& xml, const CString& strColumn, int nColumnId, std::vector<F9NewsItem>& out);
BOOL ParseF10Index(const std::string& xml, std::vector<F10IndexItem>& out);

// A list replaced whole: readers take the current snapshot, which stays valid
// while they hold it, however often the writer replaces the list meanwhile.
template <class T>
class CWebList
{
public:
    using Snapshot = std::shared_ptr<const std::vector<T>>;
    CWebList() : m_p(std::make_shared<const std::vector<T>>()) {}
    Snapshot Get() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_p;
    }
    void Set(std::vector<T> items)
    {
        auto p = std::make_shared<const std::vector<T>>(std::move(items));
        std::lock_guard<std::mutex> lock(m_lock);
        m_p = std::move(p);
    }

private:
    mutable std::mutex m_lock;
    Snapshot m_p;
};

// How a web list's last fetch went.
enum : int {
    WEB_LIST_NOT_ASKED = 0,  // none has ended yet
    WEB_LIST_ANSWERED = 1,   // the server answered (with the list, or with nothing)
    WEB_LIST_NO_ANSWER = 2,  // no answer, or a server error
};

// The web lists the web-content thread keeps and the blocks read.
struct CWebLists
{
    CWebList<NewsTitleRecord> m_marqueeNews;
    // Kinds 1, 2, 3: the stock news first, then the commentary and research.
    CWebList<NewsTitleRecord> m_todayNews;
    CWebList<MenuNavItem> m_menuNav;
    CWebList<F9NewsItem> m_f9News;
    CWebList<F10IndexItem> m_f10Index;
    // 0 while a pass of the web-content thread runs.
    std::atomic<int> m_bWebIdle{0};
    // How the web server last answered the web-content thread's ask for the
    // news-column list (WEB_LIST_...; a first F10 index that got no answer
    // counts too): a screen without columns tells a list on its way or one
    // the web server did not give from one that has nothing.
    std::atomic<int> m_nWebAnswer{WEB_LIST_NOT_ASKED};
};

// The application's lists (one per process).
CWebLists& GetWebLists();
