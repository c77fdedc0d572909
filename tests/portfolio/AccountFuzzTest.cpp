// Random and truncated bytes for every reader of outside input of the
// account book: the account file, the old-format file and the text import.
// No crash, nothing read past the data, and whatever is read can be shown
// in every view without "nan" or "inf".
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "PortfolioTestSupport.h"
#include "TestSupport.h"
#include "portfolio/AccountText.h"
#include "portfolio/OldAccountConvert.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/PortfolioStats.h"

using namespace portfolio_test;
using testsupport::WriteFileBytes;

namespace {

// Fixture that feeds generated bytes to each reader and checks what comes out. RandomBytes builds
// inputs for the two binary formats, while the text test joins its own fragments. Records from the
// account file and the text import then go through ExpectShowable, and converted old records have
// only their count and field lengths checked.
class AccountFuzzTest : public PortfolioTest
{
protected:
    // Random bytes, often near whole records, sometimes records of
    // plausible types and small numbers so the deeper paths run.
    std::string RandomBytes(size_t nHeader, size_t nRecord, size_t nMaxRecords)
    {
        std::uniform_int_distribution<size_t> records(0, nMaxRecords);
        std::uniform_int_distribution<int> extra(-3, 3);
        // Summed as signed, because with no records and a short header the -3 could go below zero,
        // which would wrap to a huge size_t.
        const long long n = static_cast<long long>(nHeader + records(m_rng) * nRecord) + extra(m_rng);
        std::string bytes(n > 0 ? static_cast<size_t>(n) : 0, '\0');
        std::uniform_int_distribution<int> byte(0, 255);
        const bool bPlausible = m_rng() % 2 == 0;
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(byte(m_rng));
        // The size test also keeps the unsigned subtraction below from wrapping when the bytes end
        // inside the header.
        if (bPlausible && bytes.size() >= nHeader) {
            // Rounded down to whole records: two records less 3 bytes give the length of one.
            const int32_t length = static_cast<int32_t>((bytes.size() - nHeader) / nRecord * nRecord);
            if (nHeader == ACCOUNT_HEADER_SIZE) std::memcpy(&bytes[12], &length, 4);
            for (size_t r = nHeader; r + nRecord <= bytes.size(); r += nRecord) {
                // The type is a two-byte field, so the zero after it keeps the value within 0 to
                // 8. The code that follows becomes "06" or "16", ended by a zero.
                bytes[r + 8] = static_cast<char>(m_rng() % 9);
                bytes[r + 9] = 0;
                bytes[r + 10] = static_cast<char>('0' + m_rng() % 2);
                bytes[r + 11] = '6';
                bytes[r + 12] = 0;
            }
        }
        return bytes;
    }

    static void ExpectShowable(const std::vector<AccountRecord>& records)
    {
        CPortfolioDlg dlg;
        dlg.m_records = records;
        auto check = [](const CString& s) {
            EXPECT_LT(s.Find("nan"), 0) << testsupport::U8(s);
            EXPECT_LT(s.Find("inf"), 0) << testsupport::U8(s);
        };
        // The ledger texts are built and dropped, so here the calls only have to finish; the word
        // checks apply to the summary.
        for (const AccountRecord& rec : records)
            for (const CString& s : dlg.LedgerRowTexts(rec)) (void)s;
        for (BOOL bProfit : {FALSE, TRUE}) {
            PortfolioQuery query;
            query.bProfit = bProfit;
            // The widest range of dates, so that records with random dates still count in the
            // totals.
            query.nFrom = INT32_MIN;
            query.nTo = INT32_MAX;
            std::vector<std::vector<CString>> rows;
            PortfolioTotals totals;
            WalkPortfolio(records, query, rows, totals);
            for (const auto& row : SummaryTexts(totals))
                for (const CString& s : row) check(s);
        }
    }

    // A fixed seed, and gtest builds a new fixture for each test, so a failing round comes again
    // whichever tests are run.
    std::mt19937 m_rng{20240611};
};

TEST_F(AccountFuzzTest, AccountFiles)
{
    for (int i = 0; i < 300; ++i) {
        const std::string bytes = RandomBytes(ACCOUNT_HEADER_SIZE, ACCOUNT_RECORD_SIZE, 6);
        WriteFileBytes(AccountReal("f"), bytes);
        AccountFileHeader header;
        std::vector<AccountRecord> records;
        const int result = ReadAccountFile(AccountFilePath(PortfolioFolder(), "f"), header, records);
        if (result != ACCOUNT_READ_OK) {
            // A failed read must not leave part of the records behind.
            EXPECT_TRUE(records.empty());
            continue;
        }
        // The records returned must fit in the bytes written, whatever length the header claims.
        EXPECT_LE(ACCOUNT_HEADER_SIZE + records.size() * ACCOUNT_RECORD_SIZE, bytes.size());
        ExpectShowable(records);
    }
}

TEST_F(AccountFuzzTest, OldAccountFiles)
{
    for (int i = 0; i < 300; ++i) {
        const std::string bytes = RandomBytes(OLD_ACCOUNT_HEADER_SIZE, OLD_ACCOUNT_RECORD_SIZE, 6);
        AccountFileHeader header;
        std::vector<AccountRecord> records;
        ConvertOldAccountBytes(bytes, header, records);
        // Twice the count, because one old record can become both a dividend and a bonus.
        EXPECT_LE(records.size(), 2 * (bytes.size() / OLD_ACCOUNT_RECORD_SIZE));
        for (const AccountRecord& rec : records) {
            // Random bytes may fill a field without a closing zero, so the text has to stop at the
            // field's end.
            EXPECT_LE(GetRecordCode(rec).GetLength(), 9);
            EXPECT_LE(GetRecordRemark(rec).GetLength(), 79);
        }
    }
}

TEST_F(AccountFuzzTest, ImportTexts)
{
    // Separators, operation words, dates and figures that can join into nearly valid lines. Among
    // them, 1e308 is too large for a float and the last piece is half a character.
    static const char* const kPieces[] = {"\t", "  ", "存款", "取款", "买入", "卖出", "分红", "送股", "配股",
                                          "2005-1-2", "99-12-31", "-", "0600000 x", "12股", "元", "投入",
                                          "十派", "价格￥", "( ", " )", "\r\n", "\n", "1e308", "nan", "\xB0"};
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    for (int i = 0; i < 300; ++i) {
        std::string text;
        const size_t n = m_rng() % 60;
        for (size_t k = 0; k < n; ++k) text += kPieces[piece(m_rng)];
        const std::vector<AccountRecord> records = ParseAccountText(text);
        for (const AccountRecord& rec : records) {
            EXPECT_GE(rec.type, OP_DEPOSIT);
            EXPECT_LE(rec.type, OP_RIGHTS);
        }
        ExpectShowable(records);
    }
}

}  // namespace
