// The colour table: the built-in scheme, scheme files read whole or in part,
// and the table written back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestSupport.h"
#include "controls/ColorTable.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

// Points the application folder at a temporary directory for the length of each test, so that
// schemes are saved to and loaded from its user subfolder. GoogleTest builds a new fixture object
// per test, so no scheme file carries over from one test to the next.
class ColorTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old folder has to be read before it is replaced, or TearDown would have nothing to
        // restore for tests that run later in the same process.
        m_saved = GetAppFolder();
        SetAppFolder(FromRealPath(dir.path()));
    }
    void TearDown() override { SetAppFolder(m_saved); }

    // The real file of a scheme (the name is GBK, the file system UTF-8).
    std::string SchemeFile(const char* pszName) const
    {
        return dir.file("user/" + testsupport::U8(CString(pszName)) + ".clr");
    }

    // Builds the expected file image by shifting, lowest byte first, so it does not depend on the
    // host's byte order. RGB(1, 2, 3) is 0x00030201 and becomes the bytes 01 02 03 00.
    static std::string Bytes(const COLORREF* table, int nSlots)
    {
        std::string s;
        for (int i = 0; i < nSlots; ++i)
            for (int b = 0; b < 4; ++b) s += static_cast<char>((table[i] >> (8 * b)) & 0xFF);
        return s;
    }

    testsupport::TempDir dir;
    CString m_saved;
};

TEST_F(ColorTableTest, BuiltInSchemeFillsTheNamedSlotsAndThePaletteSlots)
{
    COLORREF table[COLOR_TABLE_SIZE];
    // The filler matches none of the colours expected below, so a slot the scheme fails to write
    // shows up as a mismatch.
    for (COLORREF& c : table) c = 0x00123456;
    DefaultColorScheme(table);
    struct Slot
    {
        int n;
        COLORREF c;
    };
    const Slot expected[] = {
        {0, RGB(0, 0, 0)},          {3, RGB(255, 255, 80)},   {6, RGB(255, 255, 80)},   {7, RGB(0, 255, 255)},
        {10, RGB(0, 255, 255)},     {12, RGB(255, 255, 255)}, {15, RGB(255, 255, 80)},  {23, RGB(255, 255, 80)},
        {24, RGB(255, 255, 255)},   {38, RGB(0, 0, 128)},     {40, RGB(238, 83, 63)},   {45, RGB(170, 0, 1)},
        {48, RGB(70, 58, 58)},      {49, RGB(70, 58, 58)},    {52, RGB(255, 80, 80)},   {53, RGB(66, 255, 47)},
        {55, RGB(2, 226, 244)},     {63, RGB(251, 248, 105)},
    };
    for (const Slot& s : expected) EXPECT_EQ(table[s.n], s.c) << "slot " << s.n;
    // Slot 39 and the slots from 64 on are not the scheme's.
    EXPECT_EQ(table[39], 0x00123456u);
    EXPECT_EQ(table[64], 0x00123456u);
    EXPECT_EQ(table[127], 0x00123456u);
}

TEST_F(ColorTableTest, MissingSchemeFileGivesTheBuiltInScheme)
{
    COLORREF table[COLOR_TABLE_SIZE] = {};
    // Both tables start zeroed because the scheme leaves some slots alone, and memcmp compares
    // those too.
    COLORREF builtIn[COLOR_TABLE_SIZE] = {};
    DefaultColorScheme(builtIn);
    LoadColorScheme("自定义", table);
    EXPECT_EQ(0, std::memcmp(table, builtIn, sizeof(table)));
}

TEST_F(ColorTableTest, ShortFileChangesOnlyTheSlotsItCovers)
{
    COLORREF file[3] = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)};
    // Two whole slots and half of a third.
    testsupport::WriteFileBytes(SchemeFile("部分"), Bytes(file, 3).substr(0, 10));
    COLORREF table[COLOR_TABLE_SIZE];
    for (COLORREF& c : table) c = RGB(9, 9, 9);
    LoadColorScheme("部分", table);
    EXPECT_EQ(table[0], RGB(1, 2, 3));
    EXPECT_EQ(table[1], RGB(4, 5, 6));
    // The file holds only 07 08 for this slot. Merging them into the old value would give RGB(7,
    // 8, 9), so the incomplete slot must be dropped whole.
    EXPECT_EQ(table[2], RGB(9, 9, 9));
    // The built-in colour here is RGB(255, 80, 80); keeping the filler shows that a short file
    // does not pull in the built-in scheme.
    EXPECT_EQ(table[52], RGB(9, 9, 9));
}

TEST_F(ColorTableTest, SavedSchemeIsTheRawTableAndLoadsBack)
{
    COLORREF table[COLOR_TABLE_SIZE] = {};
    DefaultColorScheme(table);
    // Changes one slot the built-in scheme sets and one it leaves alone, so a load that fell back
    // to the built-in scheme would fail the final comparison.
    table[52] = RGB(200, 10, 20);
    table[127] = 0x00ABCDEF;
    ASSERT_TRUE(SaveColorScheme("红绿", table));
    const std::string bytes = testsupport::ReadFileBytes(SchemeFile("红绿"));
    ASSERT_EQ(bytes.size(), static_cast<size_t>(COLOR_TABLE_BYTES));
    EXPECT_EQ(bytes, Bytes(table, COLOR_TABLE_SIZE)) << "little-endian slots, slot 0 first, no header";

    COLORREF loaded[COLOR_TABLE_SIZE] = {};
    LoadColorScheme("红绿", loaded);
    EXPECT_EQ(0, std::memcmp(table, loaded, sizeof(table)));
}

TEST_F(ColorTableTest, SchemeNamesThatLeaveTheFolderAreRefused)
{
    COLORREF table[COLOR_TABLE_SIZE] = {};
    DefaultColorScheme(table);
    EXPECT_FALSE(SaveColorScheme("..\\TVORK", table));
    EXPECT_FALSE(SaveColorScheme("a/b", table));
    EXPECT_FALSE(SaveColorScheme("", table));
    // The target exists one level above user, so following the name would put 0x7F7F7F7F in slot 0
    // instead of black.
    testsupport::WriteFileBytes(dir.file("TVORK.clr"), std::string(COLOR_TABLE_BYTES, '\x7F'));
    COLORREF loaded[COLOR_TABLE_SIZE] = {};
    LoadColorScheme("..\\TVORK", loaded);
    EXPECT_EQ(loaded[0], RGB(0, 0, 0)) << "an unsafe name reads the built-in scheme, not a file outside user";
}

}  // namespace
