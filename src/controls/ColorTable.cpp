/*
 * Keeps the colour table in use and moves colour tables between memory, the built-in defaults and
 * the scheme files. Loading checks the name, reads the file and joins each four bytes into a slot,
 * and turns to the defaults if the name is refused or the file does not open; saving splits the
 * slots into bytes again. Both directions share one name check and one path builder. The functions
 * work on the table passed to them and touch neither global, so the caller has to keep
 * g_colorTable and g_strColorScheme in step.
 */
#include "controls/ColorTable.h"

#include <cstring>
#include <string>

#include "platform/File.h"
#include "platform/SystemPath.h"

COLORREF g_colorTable[COLOR_TABLE_SIZE] = {};
CString g_strColorScheme = "自定义";
const char* const DEFAULT_COLOR_SCHEME = "自定义";

namespace {

constexpr COLORREF kPalette[COLOR_PALETTE_SIZE] = {
    RGB(0, 0, 0),       RGB(0, 0, 128),     RGB(0, 128, 0),     RGB(64, 128, 128),  RGB(160, 0, 0),
    RGB(128, 0, 128),   RGB(192, 128, 64),  RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 128, 255),
    RGB(0, 255, 96),    RGB(0, 255, 255),   RGB(255, 96, 96),   RGB(255, 96, 255),  RGB(255, 255, 80),
    RGB(255, 255, 255), RGB(238, 83, 63),   RGB(69, 250, 75),   RGB(235, 252, 76),  RGB(122, 142, 173),
    RGB(142, 160, 182), RGB(170, 0, 1),     RGB(2, 226, 244),   RGB(152, 151, 151), RGB(70, 58, 58),
    RGB(238, 252, 84),  RGB(192, 192, 192), RGB(255, 80, 80),   RGB(66, 255, 47),   RGB(235, 252, 76),
    RGB(252, 255, 202), RGB(31, 31, 31),    RGB(20, 19, 19),    RGB(77, 22, 132),   RGB(189, 182, 182),
    RGB(0, 249, 248),   RGB(245, 253, 0),   RGB(251, 248, 105),
};

// Slots 0-23, each named in the appearance dialog.
constexpr COLORREF kNamedSlots[24] = {
    RGB(0, 0, 0),       RGB(0, 0, 128),    RGB(0, 255, 255),  RGB(255, 255, 80), RGB(255, 255, 255),
    RGB(160, 0, 0),     RGB(255, 255, 80), RGB(0, 255, 255),  RGB(192, 192, 192), RGB(255, 255, 255),
    RGB(0, 255, 255),   RGB(255, 96, 96),  RGB(255, 255, 255), RGB(0, 255, 96),  RGB(0, 255, 255),
    RGB(255, 255, 80),  RGB(255, 255, 80), RGB(192, 192, 192), RGB(160, 0, 0),   RGB(255, 96, 96),
    RGB(0, 255, 255),   RGB(64, 128, 128), RGB(0, 255, 96),   RGB(255, 255, 80),
};

// Palette entries of slots 40-63.
constexpr int kUpperSlots[24] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 24, 25, 26,
                                 27, 28, 29, 22, 30, 31, 32, 33, 34, 35, 36, 37};

// A scheme name becomes a file name: it must not reach another folder.
BOOL IsPlainName(const CString& strName)
{
    if (strName.IsEmpty() || strName == "." || strName == "..") return FALSE;
    return strName.FindOneOf("\\/:") < 0;
}

}  // namespace

BOOL IsColorSchemeName(const CString& strName)
{
    return IsPlainName(strName);
}

COLORREF GetPaletteColor(int nIndex)
{
    // An index outside 0-37 gives 0, which is black, and not an error.
    return nIndex >= 0 && nIndex < COLOR_PALETTE_SIZE ? kPalette[nIndex] : 0;
}

void DefaultColorScheme(COLORREF* pTable)
{
    if (!pTable) return;
    for (int i = 0; i < 24; ++i) pTable[i] = kNamedSlots[i];
    // 指标线1..15 take palette entries 15 down to 1.
    for (int i = 24; i <= 38; ++i) pTable[i] = kPalette[39 - i];
    // Goes through the index list: slot 52 takes kUpperSlots[12] = 27, so kPalette[27], RGB(255,
    // 80, 80).
    for (int i = 0; i < 24; ++i) pTable[40 + i] = kPalette[kUpperSlots[i]];
}

CString GetColorSchemePath(const CString& strName)
{
    // The name is joined in unchecked; loading and saving test it with IsPlainName before they
    // come here.
    return "user\\" + strName + ".clr";
}

void LoadColorScheme(const CString& strName, COLORREF* pTable)
{
    if (!pTable) return;
    CFile file;
    if (!IsPlainName(strName) || !file.Open(GetColorSchemePath(strName), CFile::modeRead)) {
        DefaultColorScheme(pTable);
        return;
    }
    BYTE bytes[COLOR_TABLE_BYTES];
    UINT nRead = 0;
    // One read may bring fewer bytes than asked, so reading goes on until the buffer is full or a
    // read brings nothing. With 10 bytes read, the loop below sets slots 0 and 1 and drops the
    // last two bytes; bytes past 512 are not read.
    while (nRead < sizeof(bytes)) {
        UINT n = file.Read(bytes + nRead, sizeof(bytes) - nRead);
        if (n == 0) break;
        nRead += n;
    }
    // Only whole slots change; the rest keep their colours.
    for (UINT i = 0; i + 4 <= nRead; i += 4)
        pTable[i / 4] = static_cast<COLORREF>(bytes[i]) | static_cast<COLORREF>(bytes[i + 1]) << 8 |
                        static_cast<COLORREF>(bytes[i + 2]) << 16 | static_cast<COLORREF>(bytes[i + 3]) << 24;
}

BOOL SaveColorScheme(const CString& strName, const COLORREF* pTable)
{
    if (!pTable || !IsPlainName(strName)) return FALSE;
    std::string bytes(COLOR_TABLE_BYTES, '\0');
    // Low byte first, the order the loader joins them in: RGB(1, 2, 3) is written as 1, 2, 3, 0.
    for (int i = 0; i < COLOR_TABLE_SIZE; ++i)
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<char>((pTable[i] >> (8 * b)) & 0xFF);
    const CString strPath = GetColorSchemePath(strName);
    // Makes the folders up to the last backslash, so the file name at the end does not become a
    // folder.
    MakeSureDirectoryPathExists(strPath);
    return SaveFileAtomically(strPath, bytes);
}
