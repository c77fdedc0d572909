// The shares of each stock held strictly before any time, from one pass over
// the records: a bonus or a rights issue without a quantity adds the holding
// before its own day, so each stock's records are taken day by day and the
// holding before every day they hold is kept. A question is then a binary
// search, where walking the list again for every record made the views
// slower than cubic in the number of such records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "portfolio/AccountFile.h"

class CHoldingHistory
{
public:
    // Every stock of the records.
    CHoldingHistory(const AccountRecord* pRecords, int nCount);
    // Only the stock of this full-code text.
    CHoldingHistory(const AccountRecord* pRecords, int nCount, const char* pszCode);

    // The shares of the stock held strictly before the time (CountSharesBefore's rule).
    int SharesBefore(int32_t time, const char* pszCode) const;

private:
    struct Stock
    {
        std::vector<int32_t> days;       // the times of its records, ascending, each once
        std::vector<long long> before;   // the holding before each of them
        long long total = 0;             // after all its records
    };
    void Build(const AccountRecord* pRecords, int nCount, const char* pszOnlyCode);

    std::map<std::string, Stock> m_stocks;
};
