/*
 * Checks how pinyin initials are made from an 8-byte GBK stock name: first without a table, so
 * that only level-one characters count, then with small hand-made tables and with the shipped one.
 * Most cases go through Initials, which pads the name and passes the table in. The overload for a
 * stock record stores its result in m_strPinyin and takes the table from GetDataTables(), state
 * shared by the whole process. Loading a table from a file is checked last.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/Pinyin.h"
#include "platform/SystemPath.h"

using testsupport::TempDir;
using testsupport::U8;
using testsupport::WriteFileBytes;

namespace {

// The 8-byte, NUL-padded name field of a stock record.
std::string Name8(const char* psz)
{
    // Bytes past the eighth are cut, so a name of four double-byte characters fills the field and
    // leaves no NUL in it.
    std::string name(psz, std::min<size_t>(std::strlen(psz), 8));
    name.resize(8, '\0');
    return name;
}

CString Initials(const char* pszName, const std::vector<CString>& table = {})
{
    // The temporary from Name8 lives until the end of this statement, so the pointer stays valid
    // for the whole call.
    return MakePinyinInitials(Name8(pszName).data(), table);
}

struct Case
{
    const char* name;
    const char* initials;
};

std::vector<CString> ShippedTable()
{
    // Without this environment variable the table comes back empty, and the test that uses it
    // fails at its first assertion.
    const char* src = std::getenv("TVORK_SOURCE_DIR");
    std::vector<CString> table;
    if (src) LoadPinyinTable(FromRealPath(std::string(src) + "/res/Hzk.dat"), table);
    return table;
}

}  // namespace

TEST(Pinyin, LevelOneNamesLettersDigitsAndPolyphones)
{
    // 重 gives C in 重庆 but Z in 重工, so the neighbouring characters decide. Lower case is raised,
    // full-width Ａ counts as A, and spaces and signs give nothing: "*st a-b" becomes STAB.
    const Case cases[] = {
        {"浦发银行", "PFYH"}, {"深发展Ａ", "SFZA"}, {"ST金泰", "STJT"},   {"中国银行", "ZGYH"},
        {"重庆啤酒", "CQPJ"}, {"长江电力", "CJDL"}, {"招商银行", "ZSYH"}, {"行", "H"},
        {"西藏药业", "XZYY"}, {"09重庆债", "09CQZ"}, {"中国重工", "ZGZG"}, {"*st a-b", "STAB"},
        {"G天威", "GTW"},     {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Initials(c.name), CString(c.initials)) << U8(c.name);
}

TEST(Pinyin, TheNameOfZhangziIslandGivesZzdAndIsKept)
{
    // 獐 is beyond level one and the table is empty, so the Z can only come from knowing the whole
    // name.
    EXPECT_EQ(Initials("獐 子 岛"), CString("ZZD"));

    CGoods goods;
    std::memcpy(goods.m_szName, Name8("獐 子 岛").data(), 8);
    MakePinyinInitials(goods);
    EXPECT_EQ(goods.m_strPinyin, CString("ZZD"));
    EXPECT_EQ(std::string(goods.m_szName, 8), Name8("獐 子 岛"));

    // A name that really is 张子岛 is not rewritten to the island's.
    std::memcpy(goods.m_szName, Name8("张子岛").data(), 8);
    MakePinyinInitials(goods);
    EXPECT_EQ(goods.m_strPinyin, CString("ZZD"));
    EXPECT_EQ(std::string(goods.m_szName, 8), Name8("张子岛"));
}

TEST(Pinyin, ALeadByteCutOffAtTheEndIsDropped)
{
    std::string name = "ABCDEFG";
    // D6 opens a double-byte character whose second byte would be the ninth, outside the field.
    name += '\xD6';
    EXPECT_EQ(MakePinyinInitials(name.data(), {}), CString("ABCDEFG"));
    // A full 8-byte name is read to its end without a terminator.
    EXPECT_EQ(MakePinyinInitials("12345678", {}), CString("12345678"));
}

TEST(Pinyin, CharactersBeyondLevelOneComeFromTheTable)
{
    // 鑫 (level 2) has no initial without the table.
    EXPECT_EQ(Initials("鑫科材料"), CString("KCL"));

    // A line matches only on whole characters: "Q" + B0E2 AFB0 holds the
    // bytes E2 AF (獐) across its two characters, which is no match.
    std::vector<CString> table;
    // Lines too short to hold a character must do no harm to the search.
    table.emplace_back("");
    table.emplace_back("A");
    table.emplace_back(std::string("Q\xB0\xE2\xAF\xB0"));
    table.emplace_back("X鑫");
    table.emplace_back("Z獐");
    EXPECT_EQ(Initials("鑫科材料", table), CString("XKCL"));
    EXPECT_EQ(Initials("獐", table), CString("Z"));
    // Level-1 characters never reach the table.
    table.insert(table.begin(), CString("Q中"));
    // The new first line would give Q if the table were asked; Z shows that level one answers
    // before it.
    EXPECT_EQ(Initials("中", table), CString("Z"));
}

TEST(Pinyin, ShippedTableCoversCommonCharactersBeyondLevelOne)
{
    const std::vector<CString> table = ShippedTable();
    ASSERT_FALSE(table.empty()) << "res/Hzk.dat";
    const Case cases[] = {
        {"鑫科材料", "XKCL"}, {"焱", "Y"}, {"昊华", "HH"}, {"珏", "J"}, {"獐", "Z"},
        {"琨", "K"}, {"赟", "Y"},    {"Ｉ", "I"},  {"ａｂ", "AB"},
    };
    for (const Case& c : cases) EXPECT_EQ(Initials(c.name, table), CString(c.initials)) << U8(c.name);
    // Every line is an initial letter and whole double-byte characters.
    for (const CString& line : table) {
        // The shortest valid line is three bytes, a letter and one character, so each valid length
        // is odd.
        ASSERT_GE(line.GetLength(), 3);
        EXPECT_TRUE(line[0] >= 'A' && line[0] <= 'Z');
        EXPECT_EQ((line.GetLength() - 1) % 2, 0);
    }
}

TEST(Pinyin, RecordUsesTheApplicationsTable)
{
    CGoods goods;
    std::memcpy(goods.m_szName, Name8("鑫科").data(), 8);
    // The table is put back at the end, as other tests in the process may read it.
    const std::vector<CString> saved = GetDataTables().m_pinyinTable;
    GetDataTables().m_pinyinTable = {CString("X鑫")};
    MakePinyinInitials(goods);
    EXPECT_EQ(goods.m_strPinyin, CString("XK"));
    GetDataTables().m_pinyinTable.clear();
    MakePinyinInitials(goods);
    // The second call replaces XK with K: the initials are computed afresh and not added to the
    // old ones.
    EXPECT_EQ(goods.m_strPinyin, CString("K"));
    GetDataTables().m_pinyinTable = saved;
}

TEST(Pinyin, LoadPinyinTableReadsLinesOfEitherEnding)
{
    TempDir dir;
    // The old entry shows that even a failed load empties the table.
    std::vector<CString> table = {CString("stale")};
    EXPECT_FALSE(LoadPinyinTable(FromRealPath(dir.file("missing.dat")), table));
    EXPECT_TRUE(table.empty());

    // One line ends in CR LF, one in LF, one is blank and the last has no ending. The blank one is
    // kept as an empty entry, which makes four.
    WriteFileBytes(dir.file("Hzk.dat"), "X\xF6\xCE\r\nY\xEC\xCD\n\nZ");
    ASSERT_TRUE(LoadPinyinTable(FromRealPath(dir.file("Hzk.dat")), table));
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0], CString("X\xF6\xCE"));
    EXPECT_EQ(table[1], CString("Y\xEC\xCD"));
    EXPECT_EQ(table[2], CString(""));
    EXPECT_EQ(table[3], CString("Z"));
}
