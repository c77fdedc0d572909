// The news home page's outside input: the hot-keyword file from the web
// server, and headline titles searched with a keyword (both GBK from the
// provider); the typed keyword's backspace on any bytes.
#include "FuzzTarget.h"
#include "news/NewsHomeData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const std::string keyword = in.Run(16);
    const std::string title = in.Run(255);
    const std::string xml = in.Rest();

    std::vector<CString> keys{"kept"};
    const BOOL bXml = ParseHotKeys(xml, keys);
    fuzz::FuzzCheck(bXml || (keys.size() == 1 && keys[0] == "kept"), "a file that is no XML keeps the keywords");

    F9NewsItem item;
    SetFieldText(item.szTitle, CString(title.c_str()));
    SetFieldText(item.szColumn, CString("column"));
    const CString strKeyword(keyword.c_str());
    const std::vector<HomeNewsItem> rows = BuildHomeNews({item}, CString("column"), strKeyword);
    fuzz::FuzzCheck(rows.size() <= 1, "one item gives at most one row");
    if (!strKeyword.IsEmpty() && rows.size() == 1)
        fuzz::FuzzCheck(rows[0].strTitle.Find(strKeyword) >= 0, "a matched title holds the keyword's bytes");

    std::vector<CString> typed;
    for (char c : keyword) typed.emplace_back(&c, 1);
    size_t nBefore = typed.size();
    while (RemoveLastTypedChar(typed)) {
        fuzz::FuzzCheck(typed.size() < nBefore && nBefore - typed.size() <= 2, "a backspace removes one or two bytes");
        nBefore = typed.size();
    }
    fuzz::FuzzCheck(typed.empty(), "backspaces empty the box");
    return 0;
}
