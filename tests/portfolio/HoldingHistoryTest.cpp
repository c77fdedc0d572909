// The holding before a time over a ledger of every kind of record, out of
// date order, with many records on one day, sales past the holding and
// rates large enough to saturate: the one-pass rule against the rule as the
// list walk states it (recursion for every bonus and rights record), and the
// views' texts against those the list walk gave.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "PortfolioTestSupport.h"
#include "portfolio/AccountFile.h"
#include "portfolio/HoldingHistory.h"
#include "portfolio/PortfolioStats.h"

using namespace portfolio_test;

namespace {

// The rule as stated: walk the list, and for a bonus or a rights issue
// without a quantity walk it again for the holding before that record. A
// record counts before a place (a date and a sequence number) when its date
// is earlier, or it is the same and its number lower.
long long ListWalkBefore(int32_t time, int64_t nSequence, const CString& strCode,
                         const std::vector<AccountRecord>& records, std::map<std::pair<int32_t, int64_t>, long long>& memo)
{
    if (auto it = memo.find({time, nSequence}); it != memo.end()) return it->second;
    long long shares = 0;
    for (const AccountRecord& rec : records) {
        if (rec.date > time || (rec.date == time && rec.sequence >= nSequence) ||
            strncmp(rec.code, strCode, sizeof rec.code) != 0)
            continue;
        auto perTen = [&] {
            const double before = static_cast<double>(ListWalkBefore(rec.date, rec.sequence, strCode, records, memo));
            return TruncToInt(static_cast<double>(TruncToInt(before)) * rec.rate / 10);
        };
        switch (rec.type) {
        case OP_BUY: shares += rec.quantity; break;
        case OP_SELL: shares -= rec.quantity; break;
        case OP_BONUS: shares += perTen(); break;
        case OP_RIGHTS: shares += rec.quantity != 0 ? rec.quantity : perTen(); break;
        default: break;
        }
    }
    memo[{time, nSequence}] = shares;
    return shares;
}

int ListWalkSharesBefore(int32_t time, int64_t nSequence, const CString& strCode,
                         const std::vector<AccountRecord>& records)
{
    std::map<std::pair<int32_t, int64_t>, long long> memo;
    return TruncToInt(static_cast<double>(ListWalkBefore(time, nSequence, strCode, records, memo)));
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

// Just before each record: the earlier dates and the records of its own date
// numbered lower; a new entry's place comes after every record of its date.
TEST_F(HoldingHistoryTest, BeforeARecordAgreesWithTheListWalk)
{
    for (uint32_t nSeed : {3u, 11u}) {
        const std::vector<AccountRecord> records = VariedLedger(400, nSeed);
        const CHoldingHistory history(records.data(), static_cast<int>(records.size()));
        int nSameDay = 0;
        for (const AccountRecord& rec : records) {
            const CString code = GetRecordCode(rec);
            const int expected = ListWalkSharesBefore(rec.date, rec.sequence, code, records);
            ASSERT_EQ(history.SharesBefore(rec), expected) << "seed " << nSeed << " record " << rec.sequence;
            nSameDay += expected != ListWalkSharesBefore(rec.date, code, records);
            ASSERT_EQ(history.SharesBefore(rec.date, CHoldingHistory::kAfterTheDay, code),
                      ListWalkSharesBefore(rec.date, INT64_MAX, code, records));
        }
        // The ledger holds records that a same-day entry before them changes.
        EXPECT_GT(nSameDay, 10);
    }
}

// The profit and holdings views of a varied ledger keep their texts
// (checksums of every row and summary text), taken with the holdings the test
// above checks against the list walk: the records of a day counted in the
// order they were entered.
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
        {FALSE, 0, "", 3, 11806332333864432262ull},
        {TRUE, 20, "", 3, 17592859956468938541ull},
        {TRUE, 0, "0600000", 1, 12816877266565173636ull},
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
