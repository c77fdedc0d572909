// Generates the character table "Hzk.dat": one line per pinyin initial, the
// letter followed by every GBK Han character with that initial that the
// level-1 ranges built into the pinyin code do not already serve.
//
// The initial comes from ICU's Han-Latin transliteration (the most common
// reading of a character). Usage: hzkgen <output file>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/Gbk.h"

namespace {

// Level-1 GB2312 characters, compared as two-byte values as the pinyin code
// does; it never consults the table for them.
bool InLevel1Ranges(unsigned code) { return code >= 0xB0A1 && code <= 0xD7F9; }

// Full-width letters the built-in rows do not cover (no pinyin starts with
// I, U or V, and the rows hold capitals only).
char FullWidthLetter(UChar32 c)
{
    if (c == 0xFF29 || c == 0xFF35 || c == 0xFF36) return static_cast<char>('A' + (c - 0xFF21));
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char>('A' + (c - 0xFF41));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> toLatin(
        icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !toLatin) {
        std::fprintf(stderr, "ICU transliterator unavailable: %s\n", u_errorName(status));
        return 1;
    }

    std::string lines[26];
    int total = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const unsigned code = (lead << 8) | trail;
            if (InLevel1Ranges(code)) continue;
            const char gbk[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = GbkToUtf8(std::string_view(gbk, 2));
            icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
            if (text.countChar32() != 1) continue;
            const UChar32 c = text.char32At(0);
            if (c == 0xFFFD) continue;

            char letter = FullWidthLetter(c);
            if (!letter) {
                UErrorCode scriptStatus = U_ZERO_ERROR;
                if (uscript_getScript(c, &scriptStatus) != USCRIPT_HAN || U_FAILURE(scriptStatus)) continue;
                toLatin->transliterate(text);
                if (text.isEmpty()) continue;
                const UChar32 first = text.char32At(0);
                if (first >= 'a' && first <= 'z') letter = static_cast<char>(first - 'a' + 'A');
                else if (first >= 'A' && first <= 'Z') letter = static_cast<char>(first);
                else continue;  // no reading known
            }
            lines[letter - 'A'].append(gbk, 2);
            ++total;
        }
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 26; ++i) {
        if (lines[i].empty()) continue;
        out << static_cast<char>('A' + i) << lines[i] << "\r\n";
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%d characters written to %s\n", total, argv[1]);
    return 0;
}
