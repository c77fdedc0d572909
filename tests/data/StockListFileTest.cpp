/*
 * Pins the byte layout of one stock record and of the stock list file, a 16-bit count followed by
 * 653-byte records. MakeFull builds a filled record, WriteFileRecord turns it into bytes, and the
 * tests read those bytes at fixed offsets or pass them back through ReadFileRecord. FileOf
 * assembles whole files whose count may disagree with what follows, for ParseStockList and,
 * through a temporary file, for ReadStockListFile, which must agree. BuildStockList is checked in
 * the opposite direction, from records to bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/GbkField.h"
#include "data/Goods.h"
#include "data/StockListFile.h"
#include "platform/SystemPath.h"
#include "TestSupport.h"

namespace {

using testsupport::U8;

// The caller owns the returned record. Pinyin, type mask and kind are left alone here, so a test
// that finds them after a read knows that reading derived them.
std::unique_ptr<CGoods> MakeFull(int nMarket, int nCode, const char* pszName)
{
    auto g = std::make_unique<CGoods>();
    g->m_cMarket = static_cast<signed char>(nMarket);
    g->m_nCode = nCode;
    // strnlen stops at 8 bytes, so a name that fills the field is copied without a terminating
    // NUL.
    std::memcpy(g->m_szName, pszName, strnlen(pszName, GOODS_NAME_SIZE));
    // Neighbouring values differ by 0.5, so a value read from the wrong slot shows up. For code
    // 600000 the remainder by 7 is 2, which gives 2, 2.5, 3 and so on.
    for (int i = 0; i < GOODS_VALUE_COUNT; ++i)
        g->m_fValues[i] = 0.5f * i + nCode % 7;
    g->m_fTotalShares = 1234.5f;
    g->m_fFloatShares = 678.25f;
    g->m_fEps = 0.321f;
    g->m_fNavPerShare = 4.5f;
    g->m_nReportDate = 20100331;
    g->m_strBasicText = "主营业务";
    g->m_strAdvice = "观望";
    return g;
}

// Copies the bytes out instead of casting the pointer, because fields sit at odd offsets such as 1
// and 13, where a direct read would be misaligned. The caller must keep off + sizeof(T) within the
// string.
template <typename T>
T At(const std::string& bytes, size_t off)
{
    T v;
    std::memcpy(&v, bytes.data() + off, sizeof v);
    return v;
}

TEST(StockListFileTest, RecordLayout)
{
    auto g = MakeFull(1, 399001, "深证成指");
    std::string rec;
    g->WriteFileRecord(rec);
    ASSERT_EQ(rec.size(), static_cast<size_t>(GOODS_FILE_RECORD_SIZE));
    EXPECT_EQ(rec[0], 1);
    EXPECT_EQ(At<int32_t>(rec, 1), 399001);
    EXPECT_EQ(rec.substr(5, 8), std::string("深证成指", 8));
    EXPECT_FLOAT_EQ(At<float>(rec, 13), g->m_fValues[0]);
    // Index 65 is the last value: it starts at 13 + 260 = 273 and ends at 277, where the total
    // shares begin.
    EXPECT_FLOAT_EQ(At<float>(rec, 13 + 4 * 65), g->m_fValues[65]);
    EXPECT_FLOAT_EQ(At<float>(rec, 277), 1234.5f);
    EXPECT_FLOAT_EQ(At<float>(rec, 281), 678.25f);
    EXPECT_FLOAT_EQ(At<float>(rec, 285), 0.321f);
    EXPECT_FLOAT_EQ(At<float>(rec, 289), 4.5f);
    EXPECT_EQ(At<int32_t>(rec, 293), 20100331);
    // Texts are blank-padded without a NUL.
    const std::string basic = std::string("主营业务") + std::string(100 - 8, ' ');
    EXPECT_EQ(rec.substr(297, 100), basic);
    EXPECT_EQ(rec.substr(397, 256), std::string("观望") + std::string(256 - 4, ' '));
}

TEST(StockListFileTest, RecordRoundTripComputesPinyinTypeAndKind)
{
    auto g = MakeFull(0, 600000, "浦发银行");
    std::string rec;
    g->WriteFileRecord(rec);

    CGoods back;
    ASSERT_TRUE(back.ReadFileRecord(rec.data(), rec.size()));
    EXPECT_EQ(back.GetFullCode(), 600000);
    EXPECT_EQ(std::memcmp(back.m_szName, g->m_szName, GOODS_NAME_SIZE), 0);
    EXPECT_EQ(std::memcmp(back.m_fValues, g->m_fValues, sizeof back.m_fValues), 0);
    EXPECT_EQ(back.m_fTotalShares, g->m_fTotalShares);
    EXPECT_EQ(back.m_fFloatShares, g->m_fFloatShares);
    EXPECT_EQ(back.m_fEps, g->m_fEps);
    EXPECT_EQ(back.m_fNavPerShare, g->m_fNavPerShare);
    EXPECT_EQ(back.m_nReportDate, 20100331);
    EXPECT_EQ(back.m_strBasicText, CString("主营业务"));
    EXPECT_EQ(back.m_strAdvice, CString("观望"));
    // The record carries none of these three, so ReadFileRecord has to work them out; the pinyin
    // is made of the initials of the four name characters.
    EXPECT_EQ(back.m_strPinyin, "PFYH");
    EXPECT_EQ(back.m_nTypeMask, TYPE_SH_A);
    EXPECT_EQ(back.m_cKind, 1);
}

TEST(StockListFileTest, NamesAndTextsAcrossSaveAndLoad)
{
    auto g = MakeFull(1, 1, "ABCDEFGH");  // a full 8-byte name, no NUL
    std::string rec;
    g->m_strBasicText = "A B'C";
    g->m_strAdvice = std::string(300, 'x');  // longer than its field
    g->WriteFileRecord(rec);
    CGoods back;
    ASSERT_TRUE(back.ReadFileRecord(rec.data(), rec.size()));
    EXPECT_EQ(back.GetName(), "ABCDEFGH");
    EXPECT_EQ(back.m_strBasicText, "ABC");  // blanks and apostrophes do not survive
    EXPECT_EQ(back.m_strAdvice, CString(std::string(256, 'x')));
}

// The text fields are read as the wire decoders read theirs (ReadGbkField);
// the 8 name bytes are copied as they stand.
TEST(StockListFileTest, TextFieldsAreReadAsOnTheWireAndTheNameAsItStands)
{
    auto g = MakeFull(0, 600000, "X");
    std::string rec;
    g->WriteFileRecord(rec);
    using namespace std::string_view_literals;
    struct Row { std::string_view name; std::string_view basic; std::string_view text; };
    const Row rows[] = {
        // trailing blanks: gone from the text, kept in the name
        {"AB  "sv, "\xD6\xD0\xB9\xFA  "sv, "\xD6\xD0\xB9\xFA"sv},
        // trailing NULs end the text; the name keeps all 8 bytes
        {"\xD6\xD0\0\0\0\0\0\0"sv, "ab\0cd\0\0"sv, "ab"sv},
        // a double-byte character cut by the end of the field: the lead byte
        // is dropped from the text; the name keeps it
        {"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"sv, "xy\xD6"sv, "xy"sv},
        {"ABCDEFG\xD6"sv, "\xD6 \xB9\xFA"sv, "\xB9\xFA"sv},  // lead byte before a blank
        {"A'B"sv, "\xD6'x"sv, "x"sv},                            // ... and before an apostrophe
        // a trail byte below 0x80 does not pair: the lead byte is dropped
        {"Z"sv, "\x81\x40z"sv, "\x40z"sv},
    };
    for (const Row& r : rows) {
        std::string bytes = rec;
        std::string name(r.name);
        name.resize(GOODS_NAME_SIZE, '\0');
        bytes.replace(5, GOODS_NAME_SIZE, name);
        // The basic-data text fills its field to the end: a cut character
        // sits in the last byte.
        std::string basic(r.basic);
        // For "xy\xD6" this puts 97 blanks in front, so the lead byte lands on index 99. Reading
        // drops the blanks, so the expected text is still "xy".
        if (basic.back() == '\xD6')
            basic.insert(0, 100 - basic.size(), ' ');
        basic.resize(100, ' ');
        bytes.replace(297, 100, basic);
        // The same 100 bytes followed by 156 NULs fill the longer field, so here the cut lead byte
        // meets a NUL instead of the field end.
        bytes.replace(397, 256, basic + std::string(156, '\0'));
        CGoods back;
        ASSERT_TRUE(back.ReadFileRecord(bytes.data(), bytes.size()));
        EXPECT_EQ(std::string(back.m_szName, GOODS_NAME_SIZE), name) << U8(CString(name));
        EXPECT_EQ(back.m_strBasicText, CString(r.text)) << U8(CString(basic));
        EXPECT_EQ(back.m_strAdvice, CString(r.text)) << U8(CString(basic));
        CString viaWire;
        ReadGbkField(viaWire, basic.data(), 100);
        EXPECT_EQ(back.m_strBasicText, viaWire);
    }
}

TEST(StockListFileTest, ShortRecordIsRefused)
{
    auto g = MakeFull(0, 600000, "X");
    std::string rec;
    g->WriteFileRecord(rec);
    CGoods back;
    // A marker value: it must still be there after both refusals, which shows that the length and
    // null checks come before the code is stored.
    back.m_nCode = 42;
    EXPECT_FALSE(back.ReadFileRecord(rec.data(), rec.size() - 1));
    EXPECT_FALSE(back.ReadFileRecord(nullptr, rec.size()));
    EXPECT_EQ(back.m_nCode, 42);
}

// Writes nCount as given, even when it does not match the records, then drops nCut bytes from the
// end. WriteFileRecord appends, so the records line up behind the 2-byte count. nCut must not
// exceed the total size, as the unsigned subtraction would wrap.
std::string FileOf(int16_t nCount, const std::vector<CGoods*>& records, size_t nCut = 0)
{
    std::string bytes(reinterpret_cast<const char*>(&nCount), 2);
    for (CGoods* p : records)
        p->WriteFileRecord(bytes);
    bytes.resize(bytes.size() - nCut);
    return bytes;
}

TEST(StockListFileTest, ParseReadsWholeRecordsUpToTheCount)
{
    auto a = MakeFull(0, 600000, "A");
    auto b = MakeFull(0, 600001, "B");
    auto c = MakeFull(1, 2, "C");
    const std::vector<CGoods*> all = {a.get(), b.get(), c.get()};

    // The result is the smaller of the count and the whole records present, and a count of zero or
    // less gives none. With count 3 and one byte cut, the third record has 652 bytes and is left
    // out.
    struct Row { int16_t count; size_t cut; size_t expected; };
    const Row rows[] = {
        {3, 0, 3},
        {3, 1, 2},                   // truncated last record
        {3, 653, 2},
        {3, 653 * 3, 0},
        {2, 0, 2},                   // bytes after the counted records are ignored
        {5, 0, 3},                   // fewer records than the count
        {0, 0, 0},
        {-1, 0, 0},
    };
    for (const Row& r : rows) {
        const auto records = ParseStockList(FileOf(r.count, all, r.cut));
        ASSERT_EQ(records.size(), r.expected) << r.count << " cut " << r.cut;
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i]->GetFullCode(), all[i]->GetFullCode());
    }
    EXPECT_TRUE(ParseStockList("").empty());
    EXPECT_TRUE(ParseStockList(std::string(1, '\x05')).empty());
}

// The file is read a hundred records at a time: whatever the count and
// wherever the file ends, it gives what parsing its bytes gives.
TEST(StockListFileTest, ReadingTheFileGivesWhatParsingItsBytesGives)
{
    // Keeps the records alive while the raw pointers in all are handed to FileOf.
    std::vector<std::unique_ptr<CGoods>> owned;
    std::vector<CGoods*> all;
    for (int i = 0; i < 250; ++i) {
        owned.push_back(MakeFull(i % 2, 600000 + i, "S"));
        all.push_back(owned.back().get());
    }
    testsupport::TempDir dir;
    const std::string path = dir.file("TVGoods.dat");
    const CString sysPath = FromRealPath(path);
    struct Row { int16_t count; size_t cut; };
    // These sit around the batch limits of 100. Cutting 150 records leaves exactly 100, one byte
    // more leaves 99 whole ones, count 101 needs a second batch for one record, and cutting all
    // 250 leaves just the count.
    const Row rows[] = {{250, 0}, {250, 1}, {250, 653 * 150}, {250, 653 * 150 + 1}, {200, 0}, {100, 0},
                        {101, 0}, {300, 0}, {250, 653 * 250}, {0, 0}, {-3, 0}};
    for (const Row& r : rows) {
        const std::string bytes = FileOf(r.count, all, r.cut);
        testsupport::WriteFileBytes(path, bytes);
        std::vector<std::unique_ptr<CGoods>> read;
        ASSERT_TRUE(ReadStockListFile(sysPath, read));
        const auto parsed = ParseStockList(bytes);
        ASSERT_EQ(read.size(), parsed.size()) << r.count << " cut " << r.cut;
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i]->GetFullCode(), parsed[i]->GetFullCode());
            // Writing both back out compares all that the file format stores, not just the full
            // code.
            std::string a, b;
            read[i]->WriteFileRecord(a);
            parsed[i]->WriteFileRecord(b);
            EXPECT_EQ(a, b);
        }
    }
    testsupport::WriteFileBytes(path, "");
    std::vector<std::unique_ptr<CGoods>> read;
    EXPECT_TRUE(ReadStockListFile(sysPath, read));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(ReadStockListFile(FromRealPath(dir.file("missing.dat")), read));
    EXPECT_TRUE(read.empty());
}

TEST(StockListFileTest, RecordsWhoseFullCodeAnIntCannotHoldAreSkipped)
{
    auto a = MakeFull(0, 600000, "A");
    // The full code is market * 1000000 + code, here 1000000 + 2146483647 = 2147483647, the
    // largest value that still fits.
    auto edge = MakeFull(1, 2146483647, "E");   // full code INT32_MAX
    auto over = MakeFull(1, 2146483648, "O");  // one more overflows
    // Market -1 takes another 1000000 off INT32_MIN, which leaves the range at the lower end.
    auto low = MakeFull(-1, INT32_MIN, "L");    // market byte 0xFF
    auto b = MakeFull(1, 2, "B");
    // The count of 5 includes the two records that are skipped: passing over them must not shift
    // or end the reading of b behind them.
    const auto records = ParseStockList(FileOf(5, {a.get(), edge.get(), over.get(), low.get(), b.get()}));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->GetFullCode(), 600000);
    EXPECT_EQ(records[1]->GetFullCode(), INT32_MAX);
    EXPECT_EQ(records[2]->GetFullCode(), 1000002);
}

TEST(StockListFileTest, BuildWritesCountAndRecordsInOrder)
{
    auto a = MakeFull(0, 600000, "A");
    auto b = MakeFull(1, 2, "B");
    const std::string bytes = BuildStockList({a.get(), b.get()});
    ASSERT_EQ(bytes.size(), 2u + 2 * 653);
    EXPECT_EQ(At<int16_t>(bytes, 0), 2);
    // Offset 2 skips the count and 1 more skips the market byte; the second record starts 653
    // bytes later.
    EXPECT_EQ(At<int32_t>(bytes, 2 + 1), 600000);
    EXPECT_EQ(At<int32_t>(bytes, 2 + 653 + 1), 2);
    EXPECT_EQ(BuildStockList({}), std::string(2, '\0'));
}

TEST(StockListFileTest, MoreRecordsThanTheCountCanHoldAreCapped)
{
    // The 16-bit count would turn negative and the whole list would read as empty.
    auto a = MakeFull(0, 600000, "A");
    const std::vector<CGoods*> many(STOCK_LIST_MAX_RECORDS + 2, a.get());
    const std::string bytes = BuildStockList(many);
    EXPECT_EQ(At<int16_t>(bytes, 0), STOCK_LIST_MAX_RECORDS);
    EXPECT_EQ(bytes.size(), 2u + static_cast<size_t>(STOCK_LIST_MAX_RECORDS) * 653);
    EXPECT_EQ(ParseStockList(bytes).size(), static_cast<size_t>(STOCK_LIST_MAX_RECORDS));
}

}  // namespace
