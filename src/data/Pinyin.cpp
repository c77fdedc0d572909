/*
 * Builds the search initials of a stock name by walking its GBK bytes: ASCII letters and digits
 * are taken directly, and double-byte characters go through a lookup that tries fixed readings,
 * then the pinyin ranges, then the character table. A character with no initial adds nothing, so
 * the result can be shorter than the name. LoadPinyinTable fills a table of that form; while the
 * table is empty, characters outside the ranges are dropped.
 */
#include "data/Pinyin.h"

#include <cstring>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/File.h"

namespace {

struct InitialRange
{
    const char* first;  // GBK, two bytes
    const char* last;
    const char* fullWidth;
    char letter;
};

// Level-1 GB2312 characters are ordered by pinyin, so one range per initial.
const InitialRange kRanges[] = {
    {"啊", "澳", "Ａ", 'A'}, {"芭", "怖", "Ｂ", 'B'}, {"擦", "错", "Ｃ", 'C'}, {"搭", "堕", "Ｄ", 'D'},
    {"蛾", "贰", "Ｅ", 'E'}, {"发", "咐", "Ｆ", 'F'}, {"噶", "过", "Ｇ", 'G'}, {"哈", "祸", "Ｈ", 'H'},
    {"击", "骏", "Ｊ", 'J'}, {"喀", "阔", "Ｋ", 'K'}, {"垃", "络", "Ｌ", 'L'}, {"妈", "穆", "Ｍ", 'M'},
    {"拿", "诺", "Ｎ", 'N'}, {"哦", "沤", "Ｏ", 'O'}, {"啪", "瀑", "Ｐ", 'P'}, {"期", "群", "Ｑ", 'Q'},
    {"然", "弱", "Ｒ", 'R'}, {"撒", "所", "Ｓ", 'S'}, {"塌", "唾", "Ｔ", 'T'}, {"挖", "误", "Ｗ", 'W'},
    {"昔", "迅", "Ｘ", 'X'}, {"压", "孕", "Ｙ", 'Y'}, {"匝", "座", "Ｚ", 'Z'},
};

unsigned DoubleByte(const char* p)
{
    // GBK bytes are above 0x7F and plain char may be signed, so without the casts the values would
    // not compare in code order.
    return (static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1]);
}

// The initial of one double-byte character, 0 when it has none.
char InitialOf(const char* pch, const char* name, const std::vector<CString>& table)
{
    const unsigned ch = DoubleByte(pch);
    // These characters are settled before the ranges, which would give 行 an X and 藏 a C.
    if (ch == DoubleByte("行")) return 'H';
    if (ch == DoubleByte("藏")) return 'Z';
    // 重 is C only as the name's first character or in a name starting with "09重庆债"; elsewhere it
    // is Z.
    if (ch == DoubleByte("重")) {
        if (std::memcmp(name, "重", 2) == 0) return 'C';
        return std::memcmp(name, "09重庆债", 8) == 0 ? 'C' : 'Z';
    }
    for (const InitialRange& r : kRanges) {
        if ((DoubleByte(r.first) <= ch && ch <= DoubleByte(r.last)) || ch == DoubleByte(r.fullWidth))
            return r.letter;
    }
    const char sz[3] = {pch[0], pch[1], '\0'};
    for (const CString& line : table) {
        // Find steps over whole characters, so a trail byte never pairs with
        // the next character's lead byte.
        if (line.GetLength() > 1 && line.Find(sz) >= 0) return line[0];
    }
    return 0;
}

}  // namespace

CString MakePinyinInitials(const char* pszName8, const std::vector<CString>& table)
{
    char name[8];
    // Copies eight bytes whatever the name's length, so the caller must pass a full field.
    std::memcpy(name, pszName8, sizeof name);
    // 獐 lies outside the level-1 ranges; 张 has the same initial.
    if (std::memcmp(name, "獐 子 ", 6) == 0) {
        // Zeroing first ends the shorter replacement after six bytes; the initials become ZZD.
        std::memset(name, 0, sizeof name);
        std::memcpy(name, "张子岛", 6);
    }

    CString initials;
    for (int i = 0; i < 8 && name[i] != '\0';) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // Below 0x80 a byte is a character by itself. Spaces and punctuation are skipped, so "万
        // 科Ａ" gives WKA.
        if (c < 0x80) {
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                initials += static_cast<char>(c);
            else if (c >= 'a' && c <= 'z')
                initials += static_cast<char>(c - 'a' + 'A');
            ++i;
        } else if (i == 7) {
            ++i;  // a lead byte cut off by the field's end
        } else {
            if (char letter = InitialOf(name + i, name, table)) initials += letter;
            i += 2;
        }
    }
    return initials;
}

void MakePinyinInitials(CGoods& goods)
{
    goods.m_strPinyin = MakePinyinInitials(goods.m_szName, GetDataTables().m_pinyinTable);
}

BOOL LoadPinyinTable(const CString& sysPath, std::vector<CString>& table)
{
    table.clear();
    std::string bytes;
    if (!ReadWholeFile(sysPath, bytes)) return FALSE;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // A last line without a newline still counts, while a final newline adds no empty entry.
        // Blank lines inside the file are kept as entries, and InitialOf passes over them.
        if (end == std::string::npos) end = bytes.size();
        size_t len = end - start;
        if (len > 0 && bytes[start + len - 1] == '\r') --len;
        table.emplace_back(std::string(bytes, start, len));
        start = end + 1;
    }
    return TRUE;
}
