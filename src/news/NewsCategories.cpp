/*
 * Ties category names to title codes and lists one category's headlines. The listing finds the
 * category's line, cuts the codes out of it, then scans the records once per code. Both tables are
 * built on first use and shared by later calls.
 */
#include "news/NewsCategories.h"

#include "news/WebIndex.h"

const std::vector<CString>& NewsCategoryLines()
{
    static const std::vector<CString> lines = {
        "特别提示-ZX1", "新股快讯-ZX3",  "股评天地-ZX5",  "精彩博客-ZX7",        "公司公告-Z-ZX8",  "证券要闻-ZX9",
        "公司报道-ZX10", "数据频道-ZX11", "海外财经-ZX12-ZX15-ZX22", "行业研究-ZX16-ZX24", "热点板块-ZX17", "学习园地-ZX18",
        "基金债券-ZX19", "二板三板-ZX20", "Ｂ股Ｈ股-ZX21", "政策法规-ZX23",
    };
    return lines;
}

const std::vector<CString>& NewsTreeCategories()
{
    static const std::vector<CString> names = {
        "特别提示", "新股快讯", "股评天地", "精彩博客", "公司公告", "证券要闻", "公司报道", "数据频道",
        "行业研究", "热点板块", "学习园地", "基金债券", "二板三板", "Ｂ股Ｈ股", "海外财经", "政策法规",
    };
    return names;
}

BOOL ListNewsCategory(const std::vector<NewsTitleRecord>& news, const CString& strCategory, std::vector<NewsListRow>& rows)
{
    // Cleared before the lookup, so a FALSE return leaves no rows of an earlier category.
    rows.clear();
    const CString* pLine = nullptr;
    for (const CString& line : NewsCategoryLines()) {
        if (line.Find(strCategory) >= 0) {
            pLine = &line;
            break;
        }
    }
    if (!pLine) return FALSE;
    std::vector<CString> codes;
    CString rest = pLine->Mid(pLine->Find('-') + 1);
    // The line "海外财经-ZX12-ZX15-ZX22" yields ZX12, ZX15 and ZX22; the last piece has no dash and
    // ends the loop.
    for (;;) {
        const int n = rest.Find('-');
        codes.push_back(n < 0 ? rest : rest.Left(n));
        if (n < 0) break;
        rest = rest.Mid(n + 1);
    }
    for (const CString& code : codes) {
        // Rows stay grouped by code: the reversed order holds within one code, not across the
        // list.
        for (auto it = news.rbegin(); it != news.rend(); ++it) {
            if (it->nCategory != 100) continue;
            CString strTitle = FieldText(it->szTitle);
            strTitle.TrimRight(' ');
            const int nDash = strTitle.Find('-');
            // The whole code is compared, so ZX1 does not take a ZX12 title.
            if (nDash < 0 || strTitle.Left(nDash) != code) continue;
            rows.push_back(NewsListRow{it->nDate, strTitle.Mid(nDash + 1), it->nNewsId});
        }
    }
    return TRUE;
}
