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
            for (const CString& s : row) CheckShownNumber(s);
        }
        for (const auto& row : SummaryTexts(totals))
            for (const CString& s : row) CheckShownNumber(s);
    }
}

}  // namespace fuzz
