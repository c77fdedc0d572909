/*
 * Turns the XML index documents into fixed-width records for the lists. Each Parse function hands
 * ForEachXmlItem an item tag, a list of child tags and a callback; ReadItemFields collects the
 * children as texts, and the callback copies them into a record by position. SetFieldText and
 * SetTerminatedText bound the texts, and LeadingNumber reads the numbers. GetWebLists holds the
 * one set of lists shared by the process.
 */
#include "news/WebIndex.h"

#include <cstdlib>
#include <cstring>

#include "data/XmlDoc.h"

CString FieldText(const char* field, int width)
{
    // strnlen stops at the width, so a full field without a zero is not read past its end.
    return CString(std::string(field, strnlen(field, static_cast<size_t>(width))));
}

void SetFieldText(char* field, int width, const CString& text)
{
    std::memset(field, 0, static_cast<size_t>(width));
    const std::string& s = text.str();
    int n = 0;
    // Whole characters only: a GBK lead byte takes its trail byte along.
    while (n < static_cast<int>(s.size())) {
        const unsigned char c = static_cast<unsigned char>(s[n]);
        // A lead byte at the very end of the text counts as one byte, since no trail byte follows.
        // With width 5, three double-byte characters give n = 2, then 4; the next would reach 6,
        // so four bytes are copied and the fifth stays zero.
        const int nChar = (c >= 0x81 && c <= 0xFE && n + 1 < static_cast<int>(s.size())) ? 2 : 1;
        if (n + nChar > width) break;
        n += nChar;
    }
    std::memcpy(field, s.data(), static_cast<size_t>(n));
}

int LeadingNumber(const CString& text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    bool bNegative = false;
    // Either sign is stepped over, but only a minus sets the flag: "+5" gives 5, "-12ab" gives
    // -12.
    if (*p == '-' || *p == '+') bNegative = *p++ == '-';
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        // Clamping after each digit keeps the next multiplication within long long: "9999999999"
        // gives 2147483647.
        if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
    }
    return static_cast<int>(bNegative ? -n : n);
}

std::vector<CString> ReadItemFields(CXmlDoc& doc, const std::vector<const char*>& names)
{
    std::vector<CString> out;
    out.reserve(names.size());
    // A miss still adds an entry, so out has one text per name and the callers can index it
    // without a check.
    for (const char* pszName : names)
        out.push_back(doc.FindElement(pszName) ? doc.GetElementText() : CString());
    return out;
}

BOOL ForEachXmlItem(const std::string& xml, const char* pszItem, const std::vector<const char*>& names,
                    const std::function<void(const std::vector<CString>&)>& add)
{
    CXmlDoc doc;
    if (!doc.SetDocument(xml.c_str())) return FALSE;
    // The walk starts among the root's children.
    while (doc.FindElement(pszItem)) {
        // Enter and leave must stay paired: the fields are searched inside the item, and the next
        // FindElement must run among its siblings again.
        doc.EnterElement();
        add(ReadItemFields(doc, names));
        doc.LeaveElement();
    }
    // A document without a matching item is still a success, with add not called.
    return TRUE;
}

BOOL ParseMarqueeIndex(const std::string& xml, std::vector<NewsTitleRecord>& out)
{
    out.clear();
    // f follows this tag list, so f[4] is "Souce"; a tag added or moved shifts the indexes below.
    return ForEachXmlItem(xml, "taginfo", {"Title", "ID", "Date", "Time", "Souce", "author"}, [&](const std::vector<CString>& f) {
        NewsTitleRecord r{};
        r.nCategory = NEWS_KIND_MARQUEE;
        SetTerminatedText(r.szTitle, f[0]);
        r.nNewsId = LeadingNumber(f[1]);
        r.nDate = LeadingNumber(f[2]);
        r.nTime = LeadingNumber(f[3]);
        SetTerminatedText(r.szSource, f[4]);
        SetTerminatedText(r.szAuthor, f[5]);
        out.push_back(r);
    });
}

BOOL ParseTableNewsIndex(const std::string& xml, int16_t nKind, std::vector<NewsTitleRecord>& out)
{
    out.clear();
    return ForEachXmlItem(xml, "Table", {"code", "f001", "seq", "date", "time", "source", "author"},
                       [&](const std::vector<CString>& f) {
                           NewsTitleRecord r{};
                           r.nCategory = nKind;
                           // The code may fill its field with no zero behind it, so reading it
                           // back needs the width, as in FieldText.
                           SetFieldText(r.szCode, f[0]);
                           SetTerminatedText(r.szTitle, f[1]);
                           r.nNewsId = LeadingNumber(f[2]);
                           r.nDate = LeadingNumber(f[3]);
                           r.nTime = LeadingNumber(f[4]);
                           SetTerminatedText(r.szSource, f[5]);
                           SetTerminatedText(r.szAuthor, f[6]);
                           out.push_back(r);
                       });
}

BOOL ParseMenuNavList(const std::string& xml, std::vector<MenuNavItem>& out)
{
    out.clear();
    return ForEachXmlItem(xml, "taginfo", {"name", "id", "level", "parentid", "free", "Script", "file"},
                       [&](const std::vector<CString>& f) {
                           MenuNavItem item;
                           SetFieldText(item.szName, f[0]);
                           item.nId = LeadingNumber(f[1]);
                           item.nLevel = LeadingNumber(f[2]);
                           item.nParentId = LeadingNumber(f[3]);
                           item.nFree = LeadingNumber(f[4]);
                           SetFieldText(item.szScript, f[5]);
                           item.strFile = f[6];
                           item.strFullName = f[0];
                           item.nExpanded = (f[0] == "焦点资讯" || f[0] == "Tavrin研究" || f[0] == "交易提示") ? 1 : 0;
                           out.push_back(item);
                       });
}

BOOL ParseColumnHeadlines(const std::string& xml, const CString& strColumn, int nColumnId, std::vector<F9NewsItem>& out)
{
    out.clear();
    return ForEachXmlItem(xml, "taginfo", {"NewsID", "NewsTitles", "Author", "Souce", "date", "time"},
                       [&](const std::vector<CString>& f) {
                           F9NewsItem item;
                           // Column name and id come from the caller, not from the document;
                           // szCode stays empty.
                           SetFieldText(item.szColumn, strColumn);
                           item.nColumnId = nColumnId;
                           SetFieldText(item.szNewsId, f[0]);
                           SetFieldText(item.szTitle, f[1]);
                           SetFieldText(item.szAuthor, f[2]);
                           SetFieldText(item.szSource, f[3]);
                           item.nDate = LeadingNumber(f[4]);
                           item.nTime = LeadingNumber(f[5]);
                           out.push_back(item);
                       });
}

BOOL ParseF10Index(const std::string& xml, std::vector<F10IndexItem>& out)
{
    out.clear();
    return ForEachXmlItem(xml, "Table", {"Title", "File", "Date"}, [&](const std::vector<CString>& f) {
        F10IndexItem item;
        SetFieldText(item.szTitle, f[0]);
        SetFieldText(item.szFile, f[1]);
        SetFieldText(item.szDate, f[2]);
        out.push_back(item);
    });
}

CWebLists& GetWebLists()
{
    // Built on the first call; C++ runs this initialisation once even when several threads arrive
    // together.
    static CWebLists lists;
    return lists;
}
