// The sector index name file read into its two tables, and the lookup the
// quote lists, the index pages and the keyboard wizard go through.
#include <gtest/gtest.h>

#include <cstring>

#include "data/SectorIndexFile.h"

namespace {

// Builds one record of the file. The name must fit between its offset and the record's end, as the
// copy checks no length.
std::string Record(int nCode, const std::string& name, char cFill = '\0')
{
    std::string r(SECTOR_INDEX_RECORD_SIZE, cFill);
    // Clears what lies before the name, so that cFill is left only in the name field.
    std::memset(&r[0], 0, SECTOR_INDEX_NAME_OFFSET);
    // The code is stored low byte first: 991001 is 0x0F1F19 and becomes 19 1F 0F 00.
    for (int i = 0; i < 4; ++i) r[static_cast<size_t>(i)] = static_cast<char>((nCode >> (8 * i)) & 0xFF);
    // No NUL is added. The default fill ends the name, while a fill of 'x' gives a name without an
    // end.
    std::memcpy(&r[SECTOR_INDEX_NAME_OFFSET], name.data(), name.size());
    return r;
}

TEST(SectorIndexFile, RecordsAsTheFileHoldsThem)
{
    // The longest name possible, filling the field to its last byte.
    const std::string endless(SECTOR_INDEX_RECORD_SIZE - SECTOR_INDEX_NAME_OFFSET, 'x');
    struct Case
    {
        const char* what;
        std::string bytes;
        BOOL bRead;
        std::vector<int> codes;
        std::vector<CString> names;
    };
    // A length that is not a whole number of records refuses the entire file: one byte over loses
    // even the good record before it. An empty file is refused too.
    const Case cases[] = {
        {"one record", Record(991001, "银行"), TRUE, {991001}, {"银行"}},
        {"one leading '_' dropped", Record(991001, "__银行") + Record(991002, "a_b"), TRUE, {991001, 991002},
         {"_银行", "a_b"}},
        {"a name without NUL runs to the record's end", Record(991003, "", 'x'), TRUE, {991003},
         {CString(endless.c_str())}},
        {"any code is kept", Record(-5, "负") + Record(991001, ""), TRUE, {-5, 991001}, {"负", ""}},
        {"empty", "", FALSE, {}, {}},
        {"a byte short", Record(991001, "银行").substr(1), FALSE, {}, {}},
        {"a byte over", Record(991001, "银行") + "x", FALSE, {}, {}},
    };
    for (const Case& c : cases) {
        // What the tables held before goes in any case.
        std::vector<int> codes{1};
        // The old entries differ from each expected result, so a refused read that left the tables
        // alone would show.
        std::vector<CString> names{"old"};
        EXPECT_EQ(ReadSectorIndexRecords(c.bytes, codes, names), c.bRead) << c.what;
        EXPECT_EQ(codes, c.codes) << c.what;
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST(SectorIndexFile, TheFirstEntryOfACodeNamesIt)
{
    std::vector<int> codes;
    std::vector<CString> names;
    // The names are stored without their leading '_', so the lookup gives 银行. The second record of
    // 991001 stays hidden behind the first.
    ASSERT_TRUE(ReadSectorIndexRecords(Record(991001, "_银行") + Record(991001, "重复") + Record(992003, "上海"),
                                       codes, names));
    // A failed lookup must leave the caller's string as it was.
    CString strName = "unchanged";
    EXPECT_FALSE(FindSectorIndexName(codes, names, 991002, strName));
    EXPECT_EQ(strName, "unchanged");
    EXPECT_TRUE(FindSectorIndexName(codes, names, 991001, strName));
    EXPECT_EQ(strName, "银行");
    EXPECT_TRUE(FindSectorIndexName(codes, names, 992003, strName));
    EXPECT_EQ(strName, "上海");
}

}  // namespace
