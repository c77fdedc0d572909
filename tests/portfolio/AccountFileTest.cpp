// The account file: loading, appending and rewriting with sequence numbers,
// damaged files that must never be written over, failing writes that leave
// file and memory as they were, the shares-held rule and the cost basis.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "PortfolioTestSupport.h"
#include "TestSupport.h"
#include "platform/Profile.h"
#include "portfolio/PortfolioDlg.h"

using namespace portfolio_test;
using testsupport::ReadFileBytes;

using testsupport::WriteFileBytes;

namespace {

// Fixture for tests on the account data of the main dialog. They write a file, load it through
// Open, change it through the dialog's methods and then compare the file on disk with the list in
// memory.
class AccountFileTest : public PortfolioTest
{
protected:
    // A main dialog (no window) with the account read.
    std::unique_ptr<CPortfolioDlg> Open(const char* pszName)
    {
        auto p = std::make_unique<CPortfolioDlg>();
        const CString name(pszName);
        // The name is set before loading and stays even when the load fails. The result of
        // LoadAccount is dropped here, so a test that depends on it asks IsAccountLoaded.
        p->m_strAccount = name;
        p->LoadAccount(&name);
        return p;
    }
    // Reduces records to their sequence numbers, so that order and gaps can be compared with a
    // plain list.
    std::vector<int> Sequences(const std::vector<AccountRecord>& records)
    {
        std::vector<int> out;
        for (const AccountRecord& r : records) out.push_back(r.sequence);
        return out;
    }
};

TEST_F(AccountFileTest, LayoutIsPackedLittleEndian)
{
    AccountRecord rec = Record(OP_BUY, 20100104, "0600000", 10.5f, 1000, 0.003f, 5.0f, 10536.5, "备注");
    rec.sequence = 7;
    WriteAccount("张三", {rec}, "secret", 2);
    const std::string bytes = ReadFileBytes(AccountReal("张三"));
    // A file is a 40-byte header followed by records of 124 bytes each. The offsets below count
    // from the start of the file, so the first record begins at 40.
    ASSERT_EQ(bytes.size(), 40u + 124u);
    // The length is given explicitly because a string built from the literal alone would stop at
    // the first zero byte.
    EXPECT_EQ(bytes.substr(0, 8), std::string("HRMANA\0\0", 8));
    EXPECT_EQ(bytes[8], 2);                    // version
    EXPECT_EQ(static_cast<unsigned char>(bytes[12]), 124u);  // dataLength
    EXPECT_EQ(bytes.substr(16, 7), std::string("secret\0", 7));
    // The password field takes 14 bytes from offset 16, so the currency text follows at 30. Index
    // 2 is stored as "HK".
    EXPECT_EQ(bytes.substr(30, 3), std::string("HK\0", 3));
    EXPECT_EQ(bytes[40], 7);                   // sequence
    EXPECT_EQ(bytes[48], OP_BUY);              // type at offset 8
    // 50 is offset 10 within the record. The code is stored with its leading market digit and a
    // closing zero, eight bytes in all.
    EXPECT_EQ(bytes.substr(50, 8), std::string("0600000\0", 8));
    EXPECT_EQ(bytes.substr(84, 4), std::string("\xB1\xB8\xD7\xA2", 4));  // remark at offset 44, GBK
}

TEST_F(AccountFileTest, EmptyAccountLoadsAndFirstRecordIsNumberOne)
{
    WriteAccount("a", {});
    auto dlg = Open("a");
    ASSERT_TRUE(dlg->IsAccountLoaded());
    EXPECT_TRUE(dlg->m_records.empty());
    AccountRecord rec = Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 5000);
    ASSERT_TRUE(dlg->AppendRecord(rec));
    // AppendRecord writes the assigned number back into the caller's record, and numbering starts
    // at 1 for an empty list.
    EXPECT_EQ(rec.sequence, 1);
    EXPECT_EQ(ReadFileBytes(AccountReal("a")).size(), 164u);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(AccountFileTest, AppendNumbersAfterTheLastRecordAndReusesADeletedLastNumber)
{
    std::vector<AccountRecord> records;
    // The gap after 2 is deliberate. The next number must be 5 + 1 = 6; counting the records would
    // give 4, and filling the gap would give 3.
    for (int seq : {1, 2, 5}) {
        records.push_back(Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, seq * 100.0));
        records.back().sequence = seq;
    }
    WriteAccount("a", records);
    auto dlg = Open("a");
    AccountRecord rec = Record(OP_DEPOSIT, 20100105, "", 0, 0, 0, 0, 1);
    ASSERT_TRUE(dlg->AppendRecord(rec));
    EXPECT_EQ(rec.sequence, 6);
    // With 6 gone the last record is 5 again, so the next append gets 6 a second time. A sequence
    // number is thus unique within the file at one moment, but not over its whole life.
    ASSERT_TRUE(dlg->DeleteRecords({6}));
    AccountRecord again = Record(OP_DEPOSIT, 20100106, "", 0, 0, 0, 0, 2);
    ASSERT_TRUE(dlg->AppendRecord(again));
    EXPECT_EQ(again.sequence, 6);
    // Read back from disk, so this checks what was saved and not just the list in memory.
    EXPECT_EQ(Sequences(ReadAccount("a")), (std::vector<int>{1, 2, 5, 6}));
}

TEST_F(AccountFileTest, RewriteReplacesInPlaceAndRewritesAlsoWhenNoRecordMatches)
{
    std::vector<AccountRecord> records = {Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100),
                                          Record(OP_DEPOSIT, 20100105, "", 0, 0, 0, 0, 200)};
    records[0].sequence = 1;
    records[1].sequence = 2;
    WriteAccount("a", records);
    auto dlg = Open("a");
    // The copy keeps sequence 1, and that number is how RewriteRecord finds the record to replace.
    AccountRecord changed = records[0];
    changed.amount = 150;
    ASSERT_TRUE(dlg->RewriteRecord(changed));
    auto back = ReadAccount("a");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(double{back[0].amount}, 150);
    EXPECT_EQ(double{back[1].amount}, 200);

    // No record 9: the list stays, the file is written again all the same.
    WriteFileBytes(AccountReal("a"), ReadFileBytes(AccountReal("a")) + "junk");
    AccountRecord stray = records[1];
    stray.sequence = 9;
    ASSERT_TRUE(dlg->RewriteRecord(stray));
    // The four extra bytes are the proof of a write: had the file been left alone, its size would
    // still be 292 and not 40 + 248 = 288.
    EXPECT_EQ(ReadFileBytes(AccountReal("a")).size(), 40u + 2 * 124u);
    EXPECT_EQ(Sequences(dlg->m_records), (std::vector<int>{1, 2}));
}

TEST_F(AccountFileTest, DataLengthRemainderIsDroppedAndTheNextRewriteWritesWholeRecords)
{
    AccountRecord rec = Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100);
    rec.sequence = 1;
    WriteAccount("a", {rec});
    std::string bytes = ReadFileBytes(AccountReal("a"));
    // 134 bytes hold one whole record and a remainder of 10. The ten bytes are also added to the
    // file, as it would otherwise be shorter than its header claims, which is refused as damage.
    bytes[12] = static_cast<char>(124 + 10);  // dataLength 134: ten bytes too many
    bytes += std::string(10, 'x');
    WriteFileBytes(AccountReal("a"), bytes);
    auto dlg = Open("a");
    ASSERT_TRUE(dlg->IsAccountLoaded());
    EXPECT_EQ(dlg->m_records.size(), 1u);
    AccountRecord more = Record(OP_DEPOSIT, 20100105, "", 0, 0, 0, 0, 1);
    ASSERT_TRUE(dlg->AppendRecord(more));
    const std::string after = ReadFileBytes(AccountReal("a"));
    // The new record follows directly after the first whole one. If the remainder had been kept,
    // the size would be 298 and the records would no longer line up.
    EXPECT_EQ(after.size(), 40u + 2 * 124u);
    // The cast is needed because 248 does not fit in a signed char and would compare as a negative
    // number.
    EXPECT_EQ(static_cast<unsigned char>(after[12]), 248u);
}

// Damaged files: each refused with its message, nothing of them taken over,
// the account that was open stays open, and the damaged file is never written.
TEST_F(AccountFileTest, DamagedFileIsNeverWrittenOverAndThePreviousAccountStays)
{
    // The two accounts differ in amount, password and number of records, so any piece of the
    // damaged file that is taken over shows up in the checks below.
    AccountRecord good = Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 1000);
    good.sequence = 1;
    WriteAccount("good", {good}, "pw", 1);
    AccountRecord other = Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 77);
    other.sequence = 1;
    WriteAccount("bad", {other, other}, "other", 0);
    const std::string whole = ReadFileBytes(AccountReal("bad"));

    struct Case
    {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::string negative = whole;
    // dataLength is little-endian at offsets 12 to 15, so byte 15 holds the sign bit.
    negative[15] = '\x80';  // dataLength below zero
    // 39 bytes is one short of a header. 40 + 124 + 100 bytes holds the first record whole and
    // cuts the second, so a file is refused even when part of it could be read.
    const std::vector<Case> cases = {
        {"short header", whole.substr(0, 39), "打开用户资金管理文件出错，操作失败！"},
        {"short records", whole.substr(0, 40 + 124 + 100), "打开用户资金管理文件出错，操作失败！"},
        {"negative length", negative, "打开用户资金管理文件出错，操作失败！"},
        {"missing", std::string(), "不存在此用户！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case without bytes stands for a missing file, so the file is removed instead of
        // being written.
        if (c.bytes.empty()) std::remove(AccountReal("bad").c_str());
        else WriteFileBytes(AccountReal("bad"), c.bytes);
        auto dlg = Open("good");
        // Cleared after the good account is open, so that only the boxes of the refused load are
        // counted.
        m_boxes.Clear();
        const CString bad("bad");
        EXPECT_FALSE(dlg->LoadAccount(&bad));
        EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{c.message});
        EXPECT_EQ(CString(dlg->m_strAccount), "good");
        EXPECT_EQ(dlg->m_nCurrency, 0);  // as the opener set it
        // ASSERT stops the test on a wrong count before the first record is read.
        ASSERT_EQ(dlg->m_records.size(), 1u);
        EXPECT_EQ(double{dlg->m_records[0].amount}, 1000);
        EXPECT_EQ(CString(GetHeaderPassword(dlg->m_header)), "pw");
        // A change goes to the account still open, never to the damaged one.
        AccountRecord rec = Record(OP_DEPOSIT, 20100105, "", 0, 0, 0, 0, 5);
        EXPECT_TRUE(dlg->AppendRecord(rec));
        EXPECT_EQ(ReadFileBytes(AccountReal("bad")), c.bytes);
        EXPECT_EQ(ReadAccount("good").size(), 2u);
        // The append above left two records in the good account; each case has to start from one.
        WriteAccount("good", {good}, "pw", 1);
    }
}

TEST_F(AccountFileTest, AccountThatFailedAtOpeningRefusesChanges)
{
    // 20 bytes is half a header, so the load fails while no earlier account is there to fall back
    // on.
    WriteFileBytes(AccountReal("bad"), std::string(20, 'x'));
    auto dlg = Open("bad");
    EXPECT_FALSE(dlg->IsAccountLoaded());
    // The name is set although nothing was loaded, so a name alone does not mean that changes may
    // be written. All three kinds of change have to refuse, or the damaged file would be replaced.
    EXPECT_EQ(CString(dlg->m_strAccount), "bad");
    AccountRecord rec = Record(OP_DEPOSIT, 20100105, "", 0, 0, 0, 0, 5);
    EXPECT_FALSE(dlg->AppendRecord(rec));
    EXPECT_FALSE(dlg->RewriteRecord(rec));
    EXPECT_FALSE(dlg->DeleteRecords({1}));
    EXPECT_EQ(ReadFileBytes(AccountReal("bad")), std::string(20, 'x'));
}

// Every rewrite fails part way: the old file stays whole, the list in memory
// goes back to what the file holds, and the user is told.
TEST_F(AccountFileTest, FailedWritesKeepFileAndMemoryAsTheyWere)
{
    std::vector<AccountRecord> records = {Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100),
                                          Record(OP_DEPOSIT, 20100105, "", 0, 0, 0, 0, 200)};
    records[0].sequence = 1;
    records[1].sequence = 2;
    WriteAccount("a", records);
    const std::string before = ReadFileBytes(AccountReal("a"));
    auto dlg = Open("a");
    // Append, rewrite and delete, each to be run several times. The lambdas refer to dlg and
    // records and build a new record on each call, so one failed try does not affect the next.
    const std::vector<std::function<BOOL()>> changes = {
        [&]() {
            AccountRecord rec = Record(OP_DEPOSIT, 20100106, "", 0, 0, 0, 0, 1);
            return dlg->AppendRecord(rec);
        },
        [&]() {
            AccountRecord rec = records[1];
            rec.amount = 999;
            return dlg->RewriteRecord(rec);
        },
        [&]() { return dlg->DeleteRecords({1}); },
    };
    // Taken as bytes, 0 fails at once, while 50 and 150 fall behind the header, inside the first
    // record. All three lie below 164, the size of the shortest result, which is the file with one
    // record left after the deletion.
    for (long long failAfter : {0LL, 50LL, 150LL}) {
        for (size_t i = 0; i < changes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "change " << i << " fails after " << failAfter);
            m_boxes.Clear();
            {
                // The block ends the failure before the file is read back and the list is checked.
                WriteFailure failure(failAfter);
                EXPECT_FALSE(changes[i]());
            }
            EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{kAccountSaveErrorText});
            EXPECT_EQ(ReadFileBytes(AccountReal("a")), before);
            ASSERT_EQ(dlg->m_records.size(), 2u);
            // The failed rewrite had set this amount to 999 and the failed deletion would have
            // left one record, so both checks show that the list was put back.
            EXPECT_EQ(double{dlg->m_records[1].amount}, 200);
        }
    }
    // And the next change that succeeds numbers on from the file.
    AccountRecord rec = Record(OP_DEPOSIT, 20100106, "", 0, 0, 0, 0, 1);
    ASSERT_TRUE(dlg->AppendRecord(rec));
    // The failed appends used up no number: the last record is still 2.
    EXPECT_EQ(rec.sequence, 3);
}

TEST_F(AccountFileTest, SharesBeforeATime)
{
    const std::vector<AccountRecord> records = {
        Trade(OP_BUY, 20100104, "0600000", 10, 1000, 0, 0),
        Record(OP_BONUS, 20100104, "0600000", 0, 0, 3),       // same time as the buy: counts nothing
        Record(OP_BONUS, 20100201, "0600000", 0, 0, 3),       // 10送3 on 1000: 300
        Trade(OP_SELL, 20100301, "0600000", 11, 100, 0, 0),   // 1200
        Record(OP_RIGHTS, 20100401, "0600000", 5, 0, 2.5f),  // full entitlement: 1200 x 0.25 = 300
        Record(OP_RIGHTS, 20100402, "0600000", 5, 50, 3),     // a quantity: 50
        Trade(OP_BUY, 20100104, "1000001", 8, 500, 0, 0),
        Trade(OP_SELL, 20100105, "1000001", 8, 800, 0, 0),    // more than held: negative
        Record(OP_DIVIDEND, 20100106, "1000001", 0, 0, 2),
    };
    // Records on the day asked for do not count: the buy of 20100104 gives 0 on that day and 1000
    // on the next. Then 1000 + 300 = 1300, 1300 - 100 = 1200, 1200 + 300 = 1500 and 1500 + 50 =
    // 1550. A negative holding is returned as it is, 500 - 800 = -300, and the last code, one
    // digit off, matches no record.
    const struct
    {
        int date;
        const char* code;
        int shares;
    } cases[] = {
        {20100104, "0600000", 0},    {20100105, "0600000", 1000}, {20100202, "0600000", 1300},
        {20100302, "0600000", 1200}, {20100402, "0600000", 1500}, {20100403, "0600000", 1550},
        {20100106, "1000001", -300}, {20100301, "0600001", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date << " " << c.code);
        EXPECT_EQ(CountSharesBefore(Day(c.date), c.code, records.data(), static_cast<int>(records.size())), c.shares);
    }
}

TEST_F(AccountFileTest, RightsWithoutQuantityCountsTheEntitlement)
{
    const std::vector<AccountRecord> records = {Trade(OP_BUY, 20100104, "0600000", 10, 1500, 0, 0),
                                                Record(OP_RIGHTS, 20100201, "0600000", 4, 0, 2)};
    // The rights record has no quantity, so the full entitlement is taken: 1500 x 2 / 10 = 300,
    // and 1500 + 300 = 1800.
    EXPECT_EQ(CountSharesBefore(Day(20100202), "0600000", records.data(), 2), 1800);
}

TEST_F(AccountFileTest, AverageCostOfTheCurrentAccount)
{
    WriteAccount("a", {Record(OP_BUY, 20100104, "0600000", 10, 1000, 0, 0, 10000.005),
                       Record(OP_SELL, 20100105, "0600000", 12, 400, 0, 0, 4800),
                       Record(OP_BUY, 20100104, "1000001", 10, 1000, 0, 0, 10000),
                       Record(OP_BONUS, 20100105, "1000001", 0, 0, 2.5f),             // H 1250, A 8
                       Record(OP_RIGHTS, 20100106, "1000001", 4, 0, 2),               // C += 1250 x 0.2 x 4
                       Record(OP_BUY, 20100104, "0500001", 1, 100, 0, 0, 100),
                       Record(OP_SELL, 20100105, "0500001", 1, 300, 0, 0, 300),       // more than held: H 0
                       Record(OP_BONUS, 20100106, "0500001", 0, 0, 5)});              // no holding: no average
    // CalcAverageCost gets only a stock code and takes the account from this profile entry, so no
    // dialog has to be open.
    ASSERT_TRUE(WritePrivateProfileString("GPGL", "CurrentAccount", "a", "TVORK.ini"));
    EXPECT_NEAR(CalcAverageCost("0600000"), 10.0, 1e-5);
    // The bonus spreads 10000 over 1250 shares. The rights add 250 shares at 4, which is 1000, so
    // the average is 11000 / 1500, about 7.33.
    EXPECT_NEAR(CalcAverageCost("1000001"), (10000 + 1000.0) / 1500, 1e-4);
    // Selling 300 of 100 shares leaves a holding of 0 and not -200, and the bonus that follows has
    // nothing to work on. The result is 0 and no division by zero takes place.
    EXPECT_EQ(CalcAverageCost("0500001"), 0.0f);
    EXPECT_EQ(CalcAverageCost("0600036"), 0.0f);

    // The cost basis rule itself: a sale keeps the average.
    CCostBasis basis;
    basis.Apply(Record(OP_BUY, 20100104, "0600000", 10, 1000, 0, 0, 10000.005));
    basis.Apply(Record(OP_SELL, 20100105, "0600000", 12, 400, 0, 0, 4800));
    // The buy gives 10000.005 / 1000 = 10.000005 a share. Selling 400 leaves 600 at that same
    // average, whatever the sale brought in, and the cost falls in proportion.
    EXPECT_EQ(basis.m_nShares, 600);
    EXPECT_NEAR(basis.m_dAverage, 10.0, 1e-5);
    EXPECT_NEAR(basis.m_dCost, 600 * basis.m_dAverage, 1e-3);

    // No name, an unknown account and two names with path separators. Account "a" still has
    // records for this code, so the 0 is due to the name and not to a lack of trades.
    for (const char* account : {"", "missing", "..\\..\\a", "x/a"}) {
        SCOPED_TRACE(account);
        ASSERT_TRUE(WritePrivateProfileString("GPGL", "CurrentAccount", account, "TVORK.ini"));
        EXPECT_EQ(CalcAverageCost("0600000"), 0.0f);
    }
}

TEST_F(AccountFileTest, StockEntriesSortBySixDigitCodeAcrossMarkets)
{
    // The braces set all fields to zero, so the comparison does not work on leftover memory. Each
    // code below takes seven characters and a closing zero.
    StockEntry a{}, b{}, c{};
    std::strcpy(a.code, "1000002");
    std::strcpy(b.code, "0600000");
    std::strcpy(c.code, "0000001");
    EXPECT_LT(CompareStockEntryCode(&c, &a), 0);  // 000001 < 000002
    // This pair shows the rule: as whole strings "1000002" would come after "0600000", but without
    // the leading market digit 000002 comes before 600000.
    EXPECT_LT(CompareStockEntryCode(&a, &b), 0);  // 000002 < 600000
    EXPECT_EQ(CompareStockEntryCode(&a, &a), 0);
}

TEST_F(AccountFileTest, StockNamesComeFromTheStockTable)
{
    EXPECT_EQ(CString(LookupStockName("0600000")), "浦发银行");
    EXPECT_EQ(CString(LookupStockName("1000001")), "平安银行");
    // A code that is not in the table gives an empty name and no error, so callers have to expect
    // one.
    EXPECT_EQ(CString(LookupStockName("0600036")), "");
    EXPECT_EQ(CString(LookupStockName("")), "");
}

TEST_F(AccountFileTest, AccountNamesThatWouldLeaveTheFolderAreRefused)
{
    // One dot inside a name is allowed, but two in a row are refused anywhere in it, not only when
    // they are the whole name. The tab stands for the control characters in the message of the
    // account dialog.
    const struct
    {
        const char* name;
        bool ok;
    } cases[] = {
        {"张三", true},   {"abc", true},     {"", false},     {"a.b", true},       {"..", false},     {"a..b", false},
        {"a\\b", false},  {"a/b", false},    {"a:b", false},      {"a*b", false},    {"a?b", false},
        {"a\"b", false},  {"a<b", false},    {"a|b", false},      {"a\tb", false},
        // A double-byte character whose trail byte is a backslash (GBK 0x965C) is one character.
        {"\x96\x5C", true},
    };
    // Comparing with FALSE turns the BOOL into a bool, so any nonzero value counts as valid. The
    // name is added to the output to tell which row failed.
    for (const auto& c : cases) EXPECT_EQ(IsValidAccountName(c.name) != FALSE, c.ok) << c.name;
}

}  // namespace
