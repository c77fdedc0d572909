/*
 * Turns stored headline records into display rows and handles GBK text byte by byte. Two steps
 * share the walk over character starts: the keyword search, which filters the rows, and the
 * deletion of the last typed character. The functions keep no state between calls, so the caller
 * owns the lists passed in and out.
 */
#include "news/NewsHomeData.h"

#include <cstring>

namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The byte offsets at which the characters of the text start.
std::vector<int> CharStarts(const char* p, int n)
{
    std::vector<int> starts;
    // The walk has to begin at the front: a second byte can also lie in 0x81 to 0xFE, so one byte
    // alone does not tell where a character starts. A lead byte at the very end counts as one
    // character, which keeps i from passing n.
    for (int i = 0; i < n;) {
        starts.push_back(i);
        i += (IsLeadByte(static_cast<unsigned char>(p[i])) && i + 1 < n) ? 2 : 1;
    }
    return starts;
}

// strnlen stops at the array's size, so a field filled to its last byte needs no terminating zero.
CString Field(const char* p, size_t nMax) { return CString(p, static_cast<int>(strnlen(p, nMax))); }

}  // namespace

BOOL GbkContains(const CString& strText, const CString& strPart)
{
    const int nPart = strPart.GetLength();
    if (nPart == 0) return TRUE;
    const int nText = strText.GetLength();
    const char* p = strText;
    const char* q = strPart;
    for (int nStart : CharStarts(p, nText))
        if (nStart + nPart <= nText && std::memcmp(p + nStart, q, nPart) == 0) return TRUE;
    return FALSE;
}

CString HomeNewsDate(int nDate)
{
    CString str;
    str.Format("%ld", static_cast<long>(nDate));
    const int n = str.GetLength();
    if (n < 5) return str;
    // Cut from the end: for "20261213" n is 8, giving Left(4), Mid(4, 2) and Mid(6). A number
    // under five digits, such as 0, is returned unsplit.
    return str.Left(n - 4) + "-" + str.Mid(n - 4, 2) + "-" + str.Mid(n - 2);
}

std::vector<HomeNewsItem> BuildHomeNews(const std::vector<F9NewsItem>& items, const CString& strColumn,
                                        const CString& strKeyword)
{
    std::vector<HomeNewsItem> rows;
    for (const F9NewsItem& f : items) {
        const CString strTitle = Field(f.szTitle, sizeof(f.szTitle));
        const CString strItemColumn = Field(f.szColumn, sizeof(f.szColumn));
        // With a keyword set the column is not looked at.
        if (strKeyword.IsEmpty() ? strItemColumn != strColumn : !GbkContains(strTitle, strKeyword)) continue;
        HomeNewsItem row;
        row.strTitle = strTitle;
        row.strSource = Field(f.szSource, sizeof(f.szSource));
        // Taken as hhmmss: 93015 gives 9 and 930 % 100 = 30, shown as "09:30".
        row.strTime.Format("%02d:%02d", f.nTime / 10000, f.nTime / 100 % 100);
        row.strDate = HomeNewsDate(f.nDate);
        row.strAuthor = Field(f.szAuthor, sizeof(f.szAuthor));
        row.strColumn = strItemColumn;
        row.strNewsId = Field(f.szNewsId, sizeof(f.szNewsId));
        row.nColumnId = f.nColumnId;
        rows.push_back(std::move(row));
    }
    return rows;
}

BOOL ParseHotKeys(const std::string& xml, std::vector<CString>& out)
{
    std::vector<CString> keys;
    if (!ForEachXmlItem(xml, "Hot", {"Key", "ClickNum"}, [&](const std::vector<CString>& f) { keys.push_back(f[0]); }))
        return FALSE;
    out = std::move(keys);
    return TRUE;
}

BOOL RemoveLastTypedChar(std::vector<CString>& typed)
{
    if (typed.empty()) return FALSE;
    CString strText;
    for (const CString& s : typed) strText += s;
    const std::vector<int> starts = CharStarts(strText, strText.GetLength());
    // One entry per byte: the last character's start is its entry index.
    const size_t nKeep = starts.empty() ? 0 : static_cast<size_t>(starts.back());
    // For "a" and one double-byte character there are three entries and starts {0, 1}, so one
    // entry stays. The other branch makes sure that at least one entry goes.
    typed.resize(nKeep < typed.size() ? nKeep : typed.size() - 1);
    return TRUE;
}
