// The data side of the news home page: the rows of its news list built from
// the news-column headlines by column or keyword, the hot-keyword file, and
// the typed keyword's characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "news/WebIndex.h"
#include "platform/CString.h"
#include "platform/Rect.h"

// The column the home page shows until another is chosen.
constexpr char NEWS_HOME_DEFAULT_COLUMN[] = "证券要闻";
// Where the hot keywords are kept, and their path on the web-service host.
constexpr char HOT_KEY_FILE[] = "Group\\xml\\HotKey.xml";
constexpr char HOT_KEY_PATH[] = "/MorvaneServices/xml/hotkey.xml";

// One row of the home page's news list.
struct HomeNewsItem
{
    CString strTitle;
    // The title cell of the row, written by the last painting.
    CRect rcRow;
    CString strSource;
    CString strTime;   // "hh:mm"
    CString strDate;   // "yyyy-mm-dd"
    CString strAuthor;
    CString strColumn;
    CString strNewsId;
    int32_t nColumnId = 0;
};

// TRUE when the GBK text holds the part at a character boundary (a
// double-byte character is never matched by its second byte and the next
// character's first). An empty part is held by every text.
BOOL GbkContains(const CString& strText, const CString& strPart);
// "20261213" -> "2026-12-13".
CString HomeNewsDate(int nDate);
// The rows of one column (exact name), or, with a keyword, of every item
// whose title holds it; in the order of the items.
std::vector<HomeNewsItem> BuildHomeNews(const std::vector<F9NewsItem>& items, const CString& strColumn,
                                        const CString& strKeyword);

// The "Key" texts of the "Hot" entries under the root, in document order;
// FALSE (and the list untouched) when the text is no XML document.
BOOL ParseHotKeys(const std::string& xml, std::vector<CString>& out);

// Removes the last whole character of a typed text kept one byte per entry:
// both bytes of a double-byte character go. FALSE when there is none.
BOOL RemoveLastTypedChar(std::vector<CString>& typed);
