// The holding before a time over a ledger of every kind of record, out of
// date order, with many records on one day, sales past the holding and
// rates large enough to saturate: the one-pass rule against the rule as the
// list walk states it (recursion for every bonus and rights record), and the
// views' texts against those the list walk gave.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "PortfolioTestSupport.h"
#include "portfolio/AccountFile.h"
#include "portfolio/HoldingHistory.h"
#include "portfolio/PortfolioStats.h"
#include "portfolio/TradeMoney.h"

using namespace portfolio_test;

namespace {

bool IsAction(const AccountRecord& rec)
{
    return rec.type == OP_DIVIDEND || rec.type == OP_BONUS || rec.type == OP_RIGHTS;
}

using Memo = std::map<std::tuple<int32_t, int64_t, bool>, long long>;

// The rule as stated: walk the list, and for a bonus or a rights issue
// without a quantity walk it again for the holding that record works from.
// A record counts before a place (a date and a sequence number) when its
// date is earlier, or it is the same and its number lower; a corporate
// action works from the records of earlier dates alone, and from none when
// they leave less than nothing.
long long ListWalkBefore(int32_t time, int64_t nSequence, bool bForAction, const CString& strCode,
                         const std::vector<AccountRecord>& records, Memo& memo)
{
    if (auto it = memo.find({time, nSequence, bForAction}); it != memo.end()) return it->second;
    long long shares = 0;
    for (const AccountRecord& rec : records) {
        if (rec.date > time || (rec.date == time && (bForAction || rec.sequence >= nSequence)) ||
            strncmp(rec.code, strCode, sizeof rec.code) != 0)
            continue;
        auto perTen = [&] {
            const double before =
                static_cast<double>(ListWalkBefore(rec.date, rec.sequence, true, strCode, records, memo));
            return TruncToInt(PerTenOf(TruncToInt(before), rec.rate));
        };
        switch (rec.type) {
        case OP_BUY: shares += rec.quantity; break;
        case OP_SELL: shares -= rec.quantity; break;
        case OP_BONUS: shares += perTen(); break;
        case OP_RIGHTS: shares += rec.quantity != 0 ? rec.quantity : perTen(); break;
        default: break;
        }
    }
    // A corporate action never works from less than nothing.
    if (bForAction) shares = std::max(0LL, shares);
    memo[{time, nSequence, bForAction}] = shares;
    return shares;
}

int ListWalkSharesBefore(int32_t time, int64_t nSequence, const CString& strCode,
                         const std::vector<AccountRecord>& records, bool bForAction = false)
{
    Memo memo;
    return TruncToInt(static_cast<double>(ListWalkBefore(time, nSequence, bForAction, strCode, records, memo)));
}

int ListWalkSharesBefore(int32_t time, const CString& strCode, const std::vector<AccountRecord>& records)
{
    return ListWalkSharesBefore(time, INT64_MIN, strCode, records);
}

// A ledger drawn from a fixed seed (the generator's raw output, which the
// standard fixes): four stocks and cash, days in any order within two
// months, so that many records share a day.
std::vector<AccountRecord> VariedLedger(int nCount, uint32_t nSeed)
{
    std::mt19937 gen(nSeed);
    const char* const codes[] = {"0600000", "1000001", "0600036", ""};
    const float rates[] = {0.0f, 0.3f, 1.0f, 2.5f, 10.0f, -1.5f, 3e9f};
    std::vector<AccountRecord> records;
    for (int i = 0; i < nCount; ++i) {
        AccountRecord rec = MakeEmptyRecord();
        // Numbers as entered; now and then one repeated, as a damaged file may.
        rec.sequence = i % 17 == 16 ? i : i + 1;
        rec.date = Day(20100104) + static_cast<int32_t>(gen() % 60) * 86400;
        rec.type = static_cast<int16_t>(1 + gen() % 7);
        if (rec.type >= OP_BUY) SetRecordCode(rec, codes[gen() % 3]);
        else if (gen() % 8 == 0) SetRecordCode(rec, codes[gen() % 4]);
        rec.price = static_cast<float>(1 + gen() % 3000) / 100;
        const uint32_t q = gen() % 10;
        rec.quantity = q == 0 ? 0 : (q == 1 ? 2000000000 : static_cast<int>(100 * (1 + gen() % 50)));
        rec.rate = rec.type == OP_BUY || rec.type == OP_SELL ? 0.003f : rates[gen() % 7];
        rec.fee = 5;
        rec.amount = static_cast<double>(rec.quantity) * rec.price;
        records.push_back(rec);
    }
    return records;
}

uint64_t TextsChecksum(const std::vector<std::vector<CString>>& rows, uint64_t h)
{
    for (const auto& row : rows)
        for (const CString& s : row) {
            for (int i = 0; i < s.GetLength(); ++i) {
                h ^= static_cast<uint8_t>(s[i]);
                h *= 1099511628211ull;
            }
            h ^= 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

class HoldingHistoryTest : public PortfolioTest
{
};

TEST_F(HoldingHistoryTest, OnePassAgreesWithTheListWalk)
{
    for (uint32_t nSeed : {1u, 7u, 2024u}) {
        const std::vector<AccountRecord> records = VariedLedger(400, nSeed);
        const int n = static_cast<int>(records.size());
        std::set<int32_t> days;
        for (const AccountRecord& rec : records) days.insert(rec.date);
        int nNonZero = 0;
        for (int32_t day : days)
            for (int32_t t : {day - 1, day, day + 1, day + 86400 * 90}) {
                for (const char* pszCode : {"0600000", "1000001", "0600036", "", "0600001"}) {
                    const int expected = ListWalkSharesBefore(t, pszCode, records);
                    nNonZero += expected != 0;
                    ASSERT_EQ(CountSharesBefore(t, pszCode, records.data(), n), expected)
                        << "seed " << nSeed << " time " << t << " code " << pszCode;
                }
            }
        EXPECT_GT(nNonZero, 300);
    }
}

// What each record works from: a trade the earlier dates and the records of
// its own date numbered lower, a corporate action the earlier dates alone; a
// new entry's place comes after every record of its date.
TEST_F(HoldingHistoryTest, WhatARecordWorksFromAgreesWithTheListWalk)
{
    for (uint32_t nSeed : {3u, 11u}) {
        const std::vector<AccountRecord> records = VariedLedger(400, nSeed);
        const CHoldingHistory history(records.data(), static_cast<int>(records.size()));
        int nSameDay = 0, nSameDayActions = 0;
        for (const AccountRecord& rec : records) {
            const CString code = GetRecordCode(rec);
            const bool bAction = IsAction(rec);
            const int expected = ListWalkSharesBefore(rec.date, rec.sequence, code, records, bAction);
            ASSERT_EQ(history.SharesWorkedFrom(rec), expected) << "seed " << nSeed << " record " << rec.sequence;
            const int before = ListWalkSharesBefore(rec.date, rec.sequence, code, records);
            ASSERT_EQ(history.SharesBefore(rec.date, rec.sequence, code), before);
            nSameDay += before != ListWalkSharesBefore(rec.date, code, records);
            nSameDayActions += expected != before;
            for (int16_t type : {OP_SELL, OP_DIVIDEND, OP_BONUS, OP_RIGHTS})
                ASSERT_EQ(history.SharesWorkedFrom(rec.date, CHoldingHistory::kAfterTheDay, type, code),
                          ListWalkSharesBefore(rec.date, INT64_MAX, code, records, IsCorporateAction(type)));
        }
        // The ledger holds records that a same-day entry before them changes,
        // and actions that the same day's records before them would change.
        EXPECT_GT(nSameDay, 10);
        EXPECT_GT(nSameDayActions, 3);
    }
}

// The records of one day in the order entered, after 6000 shares bought the
// day before, against the hand computation: what each works from and what
// is held after the day. The day's buys and sales count for one another in
// the order entered; its corporate actions work from the 6000 whatever the
// day's trades and actions and their order.
TEST_F(HoldingHistoryTest, OneDaysActionsWorkFromTheHoldingBeforeTheDay)
{
    struct Entry
    {
        int16_t type;
        int nDay;  // 0 the day of the actions, 1 the day after
        int quantity;
        float rate;
        int nWorksFrom;
    };
    const struct
    {
        const char* pszName;
        std::vector<Entry> entries;
        int nHeldAfter;
    } cases[] = {
        {"10送3, then 10派1.5", {{OP_BONUS, 0, 0, 3, 6000}, {OP_DIVIDEND, 0, 0, 1.5f, 6000}}, 7800},
        {"10派1.5, then 10送3", {{OP_DIVIDEND, 0, 0, 1.5f, 6000}, {OP_BONUS, 0, 0, 3, 6000}}, 7800},
        {"a buy of the day brings no entitlement",
         {{OP_BUY, 0, 1000, 0, 6000}, {OP_BONUS, 0, 0, 3, 6000}, {OP_DIVIDEND, 0, 0, 1.5f, 6000}},
         8800},
        {"a buy between them: it counts for neither",
         {{OP_BONUS, 0, 0, 3, 6000}, {OP_BUY, 0, 1000, 0, 7800}, {OP_DIVIDEND, 0, 0, 1.5f, 6000}},
         8800},
        {"a sale of the day keeps the entitlement",
         {{OP_SELL, 0, 2000, 0, 6000}, {OP_RIGHTS, 0, 0, 2, 6000}, {OP_BONUS, 0, 0, 3, 6000}},
         7000},
        {"a bonus, then a rights issue for the entitlement",
         {{OP_BONUS, 0, 0, 3, 6000}, {OP_RIGHTS, 0, 0, 2, 6000}},
         9000},
        {"rights shares taken up, then a bonus", {{OP_RIGHTS, 0, 1200, 2, 6000}, {OP_BONUS, 0, 0, 3, 6000}}, 9000},
        {"the day's bonus shares sold leave the dividend its 6000",
         {{OP_BONUS, 0, 0, 3, 6000}, {OP_SELL, 0, 7800, 0, 7800}, {OP_DIVIDEND, 0, 0, 1.5f, 6000}},
         0},
        {"a bonus the day after counts the first one's shares",
         {{OP_BONUS, 1, 0, 3, 7800}, {OP_BONUS, 0, 0, 3, 6000}},
         10140},
        {"a bonus the day after a sale of everything works from nothing",
         {{OP_SELL, 0, 6000, 0, 6000}, {OP_BONUS, 1, 0, 3, 0}, {OP_DIVIDEND, 0, 0, 1.5f, 6000}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<AccountRecord> records = {Record(OP_BUY, 20231205, "1000002", 10, 6000)};
        for (const Entry& e : c.entries)
            records.push_back(Record(e.type, e.nDay == 0 ? 20231206 : 20231207, "1000002", 5, e.quantity, e.rate));
        for (size_t i = 0; i < records.size(); ++i) records[i].sequence = static_cast<int>(i + 1);
        const CHoldingHistory history(records.data(), static_cast<int>(records.size()));
        for (size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(history.SharesWorkedFrom(records[i + 1]), c.entries[i].nWorksFrom) << "entry " << i;
        EXPECT_EQ(history.SharesBefore(Day(20231208), "1000002"), c.nHeldAfter);
        // An action entered next on the day, or before all of it, works from the same.
        for (int64_t nPlace : {CHoldingHistory::kAfterTheDay, int64_t{0}})
            for (int16_t type : {OP_DIVIDEND, OP_BONUS, OP_RIGHTS})
                EXPECT_EQ(history.SharesWorkedFrom(Day(20231206), nPlace, type, "1000002"), 6000);
    }
}

// The records of one day in every order of entry: an action's figures stay
// those of the holding before the day, and the day leaves the same holding.
// 600007: 1000 held, then 卖出 400 and 10派3; 600010: 1000 held, then 10送2,
// 卖出 1100, 10派3 and 10配2 at 5.00 (the sale after shares it can sell).
TEST_F(HoldingHistoryTest, EveryOrderOfADaysRecordsGivesTheSameActions)
{
    const struct
    {
        const char* pszCode;
        std::vector<AccountRecord> day;
        int nHeldAfter;
    } cases[] = {
        {"0600007",
         {Record(OP_SELL, 20231206, "0600007", 8, 400), Record(OP_DIVIDEND, 20231206, "0600007", 0, 0, 3)},
         600},
        {"0600010",
         {Record(OP_BONUS, 20231206, "0600010", 0, 0, 2), Record(OP_SELL, 20231206, "0600010", 8, 1100),
          Record(OP_DIVIDEND, 20231206, "0600010", 0, 0, 3), Record(OP_RIGHTS, 20231206, "0600010", 5, 0, 2)},
         300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCode);
        std::vector<size_t> order(c.day.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        int nOrders = 0;
        do {
            std::vector<AccountRecord> records = {Record(OP_BUY, 20231201, c.pszCode, 10, 1000)};
            for (size_t i : order) records.push_back(c.day[i]);
            for (size_t i = 0; i < records.size(); ++i) records[i].sequence = static_cast<int>(i + 1);
            const CHoldingHistory history(records.data(), static_cast<int>(records.size()));
            for (const AccountRecord& rec : records) {
                if (!IsAction(rec)) continue;
                EXPECT_EQ(history.SharesWorkedFrom(rec), 1000) << "order " << nOrders << " type " << rec.type;
                // 10派3 pays 300.00, 10送2 and 10配2 bring 200 shares each.
                if (rec.type == OP_DIVIDEND) {
                    EXPECT_EQ(FormatMoney(DividendCash(history.SharesWorkedFrom(rec), rec.rate)), "300.00");
                } else {
                    EXPECT_EQ(CHoldingHistory::SharesBrought(rec, history.SharesWorkedFrom(rec)), 200);
                }
            }
            EXPECT_EQ(history.SharesBefore(Day(20231207), c.pszCode), c.nHeldAfter) << "order " << nOrders;
            ++nOrders;
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// The profit and holdings views of a varied ledger keep their texts
// (checksums of every row and summary text; the fee settings count as the
// figures typed, so 最低卖价 and 浮动盈亏 of two billion shares are exact to
// the fen: 8582881280 x 1.0075 is 8647252889.60, not the float's .16; the
// average cost is a double and the shares a ratio brings are its typed
// decimals, so a sale of a billion shares and 10送0.3 on two billion are
// exact too), taken with the holdings the test
// above checks against the list walk: the trades of a day counted in the
// order they were entered, its corporate actions from the holding before the
// day (none when that is less than nothing), and the shares each bonus or
// rights issue brings to the views' walk taken from the holdings (the list
// is out of date order).
TEST_F(HoldingHistoryTest, ViewsKeepTheirTexts)
{
    SetLastBar(kPufa, 9.00, 8.50);
    const std::vector<AccountRecord> records = VariedLedger(300, 99);
    const struct
    {
        BOOL bProfit;
        int nFromDay;
        const char* pszFilter;
        size_t nRows;
        uint64_t nChecksum;
    } views[] = {
        {FALSE, 0, "", 3, 14777277554634076903ull},
        {TRUE, 20, "", 3, 17485658102224288839ull},
        {TRUE, 0, "0600000", 1, 17875522282049504896ull},
    };
    for (const auto& v : views) {
        PortfolioQuery query;
        query.bProfit = v.bProfit;
        query.nFrom = Day(20100104) + v.nFromDay * 86400;
        query.nTo = Day(20100104) + 45 * 86400;
        query.strFilterCode = v.pszFilter;
        std::vector<std::vector<CString>> rows;
        PortfolioTotals totals;
        WalkPortfolio(records, query, rows, totals);
        const uint64_t h = TextsChecksum(SummaryTexts(totals), TextsChecksum(rows, 1469598103934665603ull));
        EXPECT_EQ(rows.size(), v.nRows) << v.bProfit << " " << v.nFromDay;
        EXPECT_EQ(h, v.nChecksum) << v.bProfit << " " << v.nFromDay;
    }
}

}  // namespace
