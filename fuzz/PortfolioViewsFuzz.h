// What the account book's fuzz targets do with records: the profit and the
// holdings view over the whole time, each row and the summary checked to show
// numbers.
#pragma once

#include <climits>
#include <vector>

#include "FuzzTarget.h"
#include "portfolio/AccountFile.h"
#include "portfolio/PortfolioStats.h"

namespace fuzz {

inline void CheckShownNumber(const CString& s)
{
    FuzzCheck(s.Find("nan") < 0 && s.Find("inf") < 0, "a view shows numbers, not nan or inf");
}

inline void WalkStatisticsViews(const std::vector<AccountRecord>& records)
{
    for (BOOL bProfit : {FALSE, TRUE}) {
        PortfolioQuery query;
        query.bProfit = bProfit;
        query.nFrom = INT32_MIN;
        query.nTo = INT32_MAX;
        std::vector<std::vector<CString>> rows;
        PortfolioTotals totals;
        WalkPortfolio(records, query, rows, totals);
        for (const auto& row : rows) {
            FuzzCheck(row.size() == (bProfit ? 12u : 11u), "a statistics row fills its columns");
            // The code and the name are the file's own text (a stock may be
            // named "inf"); the figures after them are the view's.
            for (size_t i = 2; i < row.size(); ++i) CheckShownNumber(row[i]);
        }
        for (const auto& row : SummaryTexts(totals))
            for (const CString& s : row) CheckShownNumber(s);
    }
}

}  // namespace fuzz
