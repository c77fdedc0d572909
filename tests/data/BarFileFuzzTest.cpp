// Random and truncated bytes for every loader of the bar files, data sets,
// index stores and ex-rights files: no crash, no hang, nothing read past the
// data, and results that stay within what the bytes can hold.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/BarFile.h"
#include "data/ExRight.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "data/IndexDayData.h"
#include "data/MinuteDataSet.h"
#include "platform/SystemPath.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Google Test builds a new fixture for each test, so every test starts with its own folder, its
// own m_goods and a generator at the same seed. The application folder and the data tables are
// reached through global functions, so SetUp points them at this test's values before any path is
// asked for.
class LoaderFuzzTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAppFolder(CString(m_dir.path().c_str()));
        // The tests write their files directly under these folders, for m_goods as well as for the
        // index record that IndexStores looks up, so the tree has to exist beforehand.
        for (const char* market : {"shanghai", "shenzhen"})
            for (const char* folder : {"hisday", "hismin", "review", "buysell/bb"})
                std::filesystem::create_directories(m_dir.path() + "/data/" + market + "/" + folder);
        m_goods.m_cMarket = 1;
        m_goods.m_nCode = 2;
        GetDataTables().m_nTradeDate = 20100506;
    }

    // Random bytes of a random length, often near a whole number of records,
    // sometimes made of plausible records so that the deeper paths run.
    std::string RandomBytes(size_t nRecordSize, size_t nMaxRecords)
    {
        std::uniform_int_distribution<size_t> records(0, nMaxRecords);
        std::uniform_int_distribution<int> extra(-3, 3);
        // The sum is signed because zero records with a negative extra would otherwise wrap to a
        // huge length; below it becomes an empty string. For a 32-byte record, 5 records and an
        // extra of -2 give 158 bytes: four whole records and a torn one of 30 bytes.
        const long long n = static_cast<long long>(records(m_rng) * nRecordSize) + extra(m_rng);
        std::string bytes(n > 0 ? static_cast<size_t>(n) : 0, '\0');
        std::uniform_int_distribution<int> byte(0, 255);
        const bool bPlausible = m_rng() % 2 == 0;
        // In the plausible half, each group of four bytes is one free byte, two bytes of 0 to 7
        // and a zero. Read as a little-endian 32-bit integer that is 0 to 460799 (255 + 7 * 256 +
        // 7 * 65536), never negative. The other half uses the full range for every byte.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(bPlausible && i % 4 != 0 ? (i % 4 == 3 ? 0 : byte(m_rng) % 8) : byte(m_rng));
        return bytes;
    }

    std::string RandomText(size_t nMaxLength)
    {
        // Repeated characters are drawn more often: a comma comes up 4 times in 30 and a line feed
        // 3 times, so the text breaks into fields and lines. The embedded zero and the two high
        // bytes try the parser on characters outside plain text.
        static const char kAlphabet[] = "0123456789,,,,--..\r\n\n\n e+xN\0\x80\xfe";
        std::uniform_int_distribution<size_t> length(0, nMaxLength);
        // sizeof counts the embedded zero, where strlen would stop, and also the closing
        // terminator. With 30 characters it is 31, so the last index to pick is 29.
        std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
        std::string text(length(m_rng), ' ');
        for (char& c : text)
            c = kAlphabet[pick(m_rng)];
        return text;
    }

    TempDir m_dir;
    CGoods m_goods;
    // The fixed seed repeats the same sequence of draws, so a failing round can be reached again.
    // Adding or removing a draw changes the data of all later rounds of that test.
    std::mt19937 m_rng{20100506};
};

TEST_F(LoaderFuzzTest, BarFilesAndMerges)
{
    const CString path = m_goods.GetHisDayFilePath(1);
    for (int round = 0; round < 150; ++round) {
        const std::string bytes = RandomBytes(sizeof(BarFileRecord), 40);
        WriteFileBytes(ToRealPath(path), bytes);

        // Every whole record that can be a bar is read, a torn last record
        // left out; the merge keeps them all.
        std::vector<BarFileRecord> records;
        ASSERT_TRUE(ReadBarFile(path, records, TRUE));
        // The parser gives all whole records without judging them, so it serves as the reference:
        // its size follows from the byte count, and filtering it with IsPlausibleBar gives the
        // number ReadBarFile must return.
        const std::vector<BarFileRecord> raw = ParseBarFileRecords(bytes);
        ASSERT_EQ(raw.size(), bytes.size() / sizeof(BarFileRecord));
        const size_t nPlausible = static_cast<size_t>(
            std::count_if(raw.begin(), raw.end(), [](const BarFileRecord& r) { return IsPlausibleBar(r, TRUE); }));
        ASSERT_EQ(records.size(), nPlausible);

        // The last record comes back whether or not it is a plausible bar, hence the comparison
        // with raw rather than records. The caller owns it; the byte check is an EXPECT so that a
        // mismatch still reaches the delete.
        BarFileRecord* pLast = m_goods.ReadLastDayBar();
        ASSERT_EQ(pLast != nullptr, !raw.empty());
        if (pLast) {
            EXPECT_EQ(std::memcmp(pLast, &raw.back(), sizeof(BarFileRecord)), 0);
        }
        delete pLast;

        // Random bars merged in as a download would: the file stays whole records.
        const std::string add = RandomBytes(sizeof(BarFileRecord), 5);
        const std::vector<BarFileRecord> addRecs = ParseBarFileRecords(add);
        // At most five whole records are passed, so the cast to short cannot overflow. With none,
        // the file must keep its exact bytes, torn tail included.
        m_goods.MergeBarFile(path, addRecs.data(), static_cast<short>(addRecs.size()), round % 2, 0);
        const std::string after = ReadFileBytes(ToRealPath(path));
        if (addRecs.empty()) {
            EXPECT_EQ(after, bytes);
        } else {
            EXPECT_EQ(after.size() % sizeof(BarFileRecord), 0u);
            // The bound counts only the plausible bars already in the file. If 10 of 40 records
            // are plausible and 3 are added, at most 13 may remain, so the merge cannot carry the
            // implausible ones over.
            EXPECT_LE(after.size(), (records.size() + addRecs.size()) * sizeof(BarFileRecord));
        }
        for (const BarFileRecord& r : records)
            BarRecord::FromFileRecord(r);
    }
}

TEST_F(LoaderFuzzTest, HistorySets)
{
    const CString path = m_goods.GetHisDayFilePath(1);
    for (int round = 0; round < 300; ++round) {
        const std::string bytes = RandomBytes(sizeof(BarFileRecord), 60);
        WriteFileBytes(ToRealPath(path), bytes);
        CHisDataSet set;
        set.m_pOwner = &m_goods;
        set.m_nKind = DATASET_DAY_BARS;
        // The cast comes before the subtraction so that 0 becomes -1 and does not wrap. The key
        // runs from -1 to 4; skip and limit run from -10 to 69, which covers negative values and
        // values beyond the 60 records a file can hold.
        set.m_nKey = static_cast<int>(m_rng() % 6) - 1;
        set.m_nSkip = static_cast<short>(static_cast<int>(m_rng() % 80) - 10);
        set.m_nLimit = static_cast<short>(static_cast<int>(m_rng() % 80) - 10);
        // One round in three, on average, also sets a date range. The two ends are drawn
        // independently, so the range may be reversed or contain no real date.
        if (m_rng() % 3 == 0) {
            set.m_nFromDate = static_cast<int>(m_rng() % 30000000);
            set.m_nToDate = static_cast<int>(m_rng() % 30000000);
        }
        set.Load();
        ASSERT_LE(set.m_nCount, static_cast<int>(bytes.size() / sizeof(BarFileRecord)));
        ASSERT_LE(set.m_nCount, set.m_nCapacity);
        for (int i = 0; i < set.m_nCount; ++i) {
            // Both bounds are exclusive. Random bytes give dates far outside them, and such
            // records must not reach the loaded set.
            ASSERT_GT(set.GetBars()[i].m_nDate, 19800101);
            ASSERT_LT(set.GetBars()[i].m_nDate, 20300101);
        }
    }
}

TEST_F(LoaderFuzzTest, ReviewFiles)
{
    const std::string path = ToRealPath(m_goods.GetReviewFilePath());
    for (int round = 0; round < 60; ++round) {
        // Around the 256-record limit as well as small files.
        const size_t nMax = round % 4 == 0 ? 258 : 4;
        const std::string bytes = RandomBytes(REVIEW_RECORD_SIZE, nMax);
        WriteFileBytes(path, bytes);
        // The count is checked against this round's bytes, so a set still held from an earlier
        // round would fail. That is why each round ends with ReleaseDataSet.
        CHisDataSet* pSet = m_goods.GetDataSet(DATASET_INTRADAY, 0);
        ASSERT_NE(pSet, nullptr);
        ASSERT_LE(pSet->m_nCount, REVIEW_RECORD_MAX);
        // Unlike the bar files, a torn tail rejects the whole file here, and so does one record
        // too many: 257 whole records must load as 0, not as 256.
        const bool bValid = !bytes.empty() && bytes.size() % REVIEW_RECORD_SIZE == 0 &&
                            bytes.size() / REVIEW_RECORD_SIZE <= REVIEW_RECORD_MAX;
        ASSERT_EQ(pSet->m_nCount, bValid ? static_cast<int>(bytes.size() / REVIEW_RECORD_SIZE) : 0);
        // A push of random bytes as the only holder.
        ReviewRecord rec;
        // RandomBytes may return nothing, so the padding ensures the copy into rec has enough
        // bytes to read.
        const std::string recBytes = RandomBytes(REVIEW_RECORD_SIZE, 1) + std::string(REVIEW_RECORD_SIZE + 3, 'x');
        std::memcpy(&rec, recBytes.data(), sizeof(rec));
        pSet->OnData(&rec);
        m_goods.ReleaseDataSet(pSet);
        const std::string after = ReadFileBytes(path);
        if (bValid) {
            // Never shorter than it was.
            EXPECT_GE(after.size(), bytes.size());
            EXPECT_EQ(after.size() % REVIEW_RECORD_SIZE, 0u);
        }
    }
}

TEST_F(LoaderFuzzTest, IndexStores)
{
    CGoods* pIndex = GetDataTables().FindStock(FULLCODE_SZ_INDEX);
    ASSERT_NE(pIndex, nullptr);
    CIndexDayData store;
    store.m_nFullCode = FULLCODE_SZ_INDEX;
    for (int round = 0; round < 200; ++round) {
        const std::string bytes = RandomBytes(sizeof(BarFileRecord), 80);
        const bool bDay = round % 2 == 0;
        WriteFileBytes(ToRealPath(bDay ? pIndex->GetHisDayFilePath(1) : pIndex->GetHisMinFilePath(7)), bytes);
        // The same store is loaded in every round, alternating day and minute files, so each load
        // has to replace the bars and the capacity of the one before.
        store.Load(bDay, bDay ? 1 : 7);
        // The whole records, a torn last one left out.
        const int k = static_cast<int>(bytes.size() / sizeof(BarFileRecord));
        ASSERT_EQ(store.m_nBarCapacity, k + INDEX_BARS_SPARE);
        ASSERT_GE(store.m_nBarCount, k);
        // Loading may leave one bar more than the file holds: 80 records give a count of 80 or 81.
        // UpdateToday below must also stay within the spare capacity.
        ASSERT_LE(store.m_nBarCount, k + 1);
        store.m_nUpCount = static_cast<short>(m_rng());
        store.m_nFlatCount = static_cast<short>(m_rng());
        store.UpdateToday();
        ASSERT_LE(store.m_nBarCount, store.m_nBarCapacity);
        // The argument can be any integer, negative ones included. The result is not used; the
        // call only has to return.
        store.FindBar(static_cast<int>(m_rng()));
    }
}

TEST_F(LoaderFuzzTest, BigBillFiles)
{
    const std::string path = ToRealPath(m_goods.GetBigBillFilePath());
    for (int round = 0; round < 100; ++round) {
        const std::string bytes = RandomBytes(sizeof(BigBillRecord), 50);
        WriteFileBytes(path, bytes);
        m_goods.LoadBigBillFile(TRUE);
        EXPECT_EQ(m_goods.m_bBigBillLoaded, 1);
        // Since m_goods is kept across rounds, totals left over from a larger file would break
        // this bound.
        EXPECT_LE(m_goods.m_mapBigBill.size(), bytes.size() / sizeof(BigBillRecord));
        const std::vector<BigBillRecord> add = ParseBigBillRecords(RandomBytes(sizeof(BigBillRecord), 4));
        m_goods.MergeBigBillFile(add.data(), static_cast<int>(add.size()));
        if (add.empty()) {
            EXPECT_EQ(ReadFileBytes(path), bytes);
        } else {
            EXPECT_EQ(ReadFileBytes(path).size() % sizeof(BigBillRecord), 0u);
        }
    }
}

// A new trading day reloads the totals under the data lock while indicator
// workers read them under the record's mutex: the readers always see a whole
// map, and the two locks taken in either order never meet.
TEST_F(LoaderFuzzTest, BigBillTotalsReadWhileReloaded)
{
    std::vector<BigBillRecord> records(40);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i] = BigBillRecord{};
        records[i].m_nDate = 20100501 + static_cast<int>(i % 4);
        records[i].m_fAmount = 1.0f;
        // Each day gets ten records, five in each direction: record 6 falls on 20100503 and, as 6
        // / 4 is 1, has direction -1. Amounts of 1.0 add up exactly, so the readers can compare
        // with 5.0 without a tolerance.
        records[i].m_cDirection = (i / 4) % 2 == 0 ? 1 : -1;
    }
    WriteFileBytes(ToRealPath(m_goods.GetBigBillFilePath()),
                   std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(BigBillRecord)));

    std::vector<std::thread> readers;
    std::atomic<int> nBad{0};
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                CSingleLock lock(&m_goods.m_mutex, TRUE);
                const auto totals = m_goods.CopyBigBillTotals();
                // The data lock is taken while the record's mutex is still held. The loop below
                // starts from the data lock, so a reload that waited for the mutex there could
                // block both threads for good.
                CSingleLock data(&GetDataTables().m_dataLock, TRUE);
                // A reader may get here before the first reload below, and even then four days are
                // expected, so an empty or half-filled map counts as bad.
                if (totals.size() != 4) ++nBad;
                for (const auto& [nDate, day] : totals)
                    if (day.dBuy != 5.0 || day.dSell != 5.0) ++nBad;
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        CSingleLock data(&GetDataTables().m_dataLock, TRUE);
        m_goods.LoadBigBillFile(TRUE);
        m_goods.ResetDailyValues();
    }
    // The threads use nBad and the fixture by reference, so they must end before the test returns,
    // and the count is final only after the joins.
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(nBad.load(), 0);
}

TEST_F(LoaderFuzzTest, ExRightFilesAndTexts)
{
    const std::string dat = m_dir.file("TVcq.dat");
    const std::string txt = m_dir.file("tvcq.txt");
    for (int round = 0; round < 150; ++round) {
        const std::string bytes = RandomBytes(sizeof(ExRightRecord), 40);
        WriteFileBytes(dat, bytes);
        CExRightArray table;
        const BOOL bLoaded = LoadExRightFile(dat.c_str(), table);
        // Only whole records of a stock and a day, ascending, are taken;
        // anything else is damage and gives none.
        if (bytes.size() % sizeof(ExRightRecord) != 0) {
            ASSERT_FALSE(bLoaded);
        }
        // Loading is all or nothing: a successful load holds every record of the file, and a
        // failed one leaves the table empty.
        ASSERT_EQ(table.GetSize(), bLoaded ? static_cast<int>(bytes.size() / sizeof(ExRightRecord)) : 0);
        for (int i = 1; i < table.GetSize(); ++i)
            ASSERT_TRUE(ExRightRecord::IsBefore(*table.ElementAt(i - 1), *table.ElementAt(i)));
        for (int i = 0; i < table.GetSize(); ++i) {
            const ExRightRecord* p = table.ElementAt(i);
            // Finding each record at its own index depends on the strict order checked above; two
            // equal keys would make the answer ambiguous.
            ASSERT_EQ(table.Find(*p), i);
            float f, o;
            p->GetForwardAdjust(&f, &o);
            p->GetBackwardAdjust(&f, &o);
            p->GetDescription();
        }

        WriteFileBytes(txt, RandomText(400));
        const int nBefore = table.GetSize();
        // The text goes into the table just loaded, or into an empty one after a failed load. The
        // returned count must match the growth exactly, so a line that adds no entry must not be
        // counted, and the order must still hold afterwards.
        const int nInserted = ImportExRightText(txt.c_str(), table, round % 2);
        ASSERT_GE(nInserted, 0);
        ASSERT_EQ(table.GetSize(), nBefore + nInserted);
        for (int i = 1; i < table.GetSize(); ++i)
            ASSERT_TRUE(ExRightRecord::IsBefore(*table.ElementAt(i - 1), *table.ElementAt(i)));
    }
}

}  // namespace
