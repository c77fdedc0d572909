// The categories of the news window: sixteen names, each with the codes its
// headlines carry before the first "-" of their titles, and the listing of
// the application's kind-100 headlines under one category.
#pragma once

#include <vector>

#include "data/NewsTitle.h"
#include "platform/CString.h"

// "name-code-code...", in the window's order of lines.
const std::vector<CString>& NewsCategoryLines();
// The tree's order of the category names under "财经资讯".
const std::vector<CString>& NewsTreeCategories();

struct NewsListRow
{
    int nDate = 0;
    CString strTitle;  // after the first "-"
    int nNewsId = 0;
};

// The rows of a category: the first category line whose text contains the
// name; for each of its codes in order, the kind-100 records whose title
// code (before the first "-") equals it, newest (last) first. FALSE when no
// line matches.
BOOL ListNewsCategory(const std::vector<NewsTitleRecord>& news, const CString& strCategory, std::vector<NewsListRow>& rows);
