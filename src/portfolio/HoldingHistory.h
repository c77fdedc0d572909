// The shares of each stock held before any time or any record, from one pass
// over the records: a bonus or a rights issue without a quantity adds shares
// worked out from the holding before it, so each stock's records are taken
// in the order they take effect and the holding before each place is kept.
// A question is then a binary search, where walking the list again for every
// record made the views slower than cubic in the number of such records.
//
// Records take effect by date and, within one date (every entry of a day
// bears its midnight), in the order they were entered: by sequence number.
// So a sale entered after the day's buy sells what the buy brought, and the
// sale dialog checks a sale against that holding.
//
// A company's actions (dividend, bonus shares, rights issue) are owed to the
// holding before their date: records dated earlier, whatever the records of
// their own date. A sale on the ex-date keeps the entitlement and a buy of
// that day has none, and no action counts what another of its day brought.
// 1000 shares, then on one day 卖出 400 and 10派3, pay 300.00 in either order
// of entry. Every window, view and dialog that needs what an action works
// from asks SharesWorkedFrom.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "portfolio/AccountFile.h"

// A dividend, bonus shares or a rights issue: what a company gives per 10
// shares of the holding before its date.
bool IsCorporateAction(int16_t type);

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
    // The shares of the stock held just before a place: earlier dates, and
    // the date's records entered before it, the day's actions included.
    int SharesBefore(int32_t time, int64_t nSequence, const char* pszCode) const;
    // The shares an entry of this type at that place works from: a buy or
    // sale the holding just before it (SharesBefore at the place); a
    // corporate action the holding before its date, none when that is less
    // than nothing (the place within the date plays no part).
    int SharesWorkedFrom(int32_t date, int64_t nSequence, int16_t type, const char* pszCode) const;
    // The same for a record at its own place.
    int SharesWorkedFrom(const AccountRecord& rec) const;
    // The shares a record brings, given the holding it works from: a bonus,
    // and a rights issue without a quantity, that holding x rate / 10,
    // truncated; a rights issue's quantity; a buy's quantity, minus a
    // sale's; nothing for any other record.
    static long long SharesBrought(const AccountRecord& rec, long long nWorkedFrom);

private:
    struct Stock
    {
        std::vector<std::pair<int32_t, int32_t>> places;  // (date, sequence) of its records, ascending, each once
        std::vector<long long> before;                    // the holding before each of them
        long long total = 0;                              // after all its records
    };
    void Build(const AccountRecord* pRecords, int nCount, const char* pszOnlyCode);
    int WorkedFrom(int32_t date, int64_t nSequence, int16_t type, std::string_view code) const;
    // The stock's holding before the place; 0 for a stock without records.
    long long HeldBefore(int32_t date, int64_t nSequence, std::string_view code) const;

    std::map<std::string, Stock, std::less<>> m_stocks;
};
