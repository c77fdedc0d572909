// The shares of each stock held before any time or any record, from one pass
// over the records: a bonus or a rights issue without a quantity adds the
// holding before its own place, so each stock's records are taken in the
// order they take effect and the holding before each place is kept. A
// question is then a binary search, where walking the list again for every
// record made the views slower than cubic in the number of such records.
//
// Records take effect by date and, within one date (every entry of a day
// bears its midnight), in the order they were entered: by sequence number.
// So a dividend entered after the day's sale is paid on what the sale left,
// as the dividend dialog showed it; the file keeps no other order.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "portfolio/AccountFile.h"

class CHoldingHistory
{
public:
    // A sequence number after every record of a day: a new entry's place.
    static constexpr int64_t kAfterTheDay = std::numeric_limits<int64_t>::max();

    // Every stock of the records.
    CHoldingHistory(const AccountRecord* pRecords, int nCount);
    // Only the stock of this full-code text.
    CHoldingHistory(const AccountRecord* pRecords, int nCount, const char* pszCode);

    // The shares of the stock held strictly before the time (CountSharesBefore's rule).
    int SharesBefore(int32_t time, const char* pszCode) const;
    // The shares of the stock held just before a record of that date and
    // sequence number: earlier dates, and the date's records entered before it.
    int SharesBefore(int32_t time, int64_t nSequence, const char* pszCode) const;
    // The shares of the record's stock held just before the record.
    int SharesBefore(const AccountRecord& rec) const;

private:
    struct Stock
    {
        std::vector<std::pair<int32_t, int32_t>> places;  // (date, sequence) of its records, ascending, each once
        std::vector<long long> before;                    // the holding before each of them
        long long total = 0;                              // after all its records
    };
    void Build(const AccountRecord* pRecords, int nCount, const char* pszOnlyCode);

    std::map<std::string, Stock> m_stocks;
};
