/*
 * Copies fixed-width GBK fields both ways: reading filters bytes into a string, writing clips the
 * text to the field and fills the rest. Widths count bytes, so a clip can split a double-byte
 * character, whose lone lead byte CleanGbkText then drops.
 */
#include "data/GbkField.h"

#include <cstring>
#include <string>

CString CleanGbkText(const void* src, int width)
{
    const BYTE* p = static_cast<const BYTE*>(src);
    std::string out;
    // The lead byte waiting for its partner, or -1. It is written only once a second high byte
    // follows, so the bytes B0 20 41 give just "A".
    int held = -1;
    for (int i = 0; i < width && p && p[i] != 0; ++i) {
        BYTE c = p[i];
        if (c == ' ' || c == '\'') {
            held = -1;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            held = -1;
        } else if (held >= 0) {
            out += static_cast<char>(held);
            out += static_cast<char>(c);
            held = -1;
        } else {
            held = c;
        }
    }
    return CString(std::move(out));
}

int ReadGbkField(CString& out, const void* src, int width)
{
    out = CleanGbkText(src, width);
    return width;
}

int PadFixedText(void* dst, const CString& text, int width)
{
    if (width <= 0) return width;
    int n = text.GetLength() < width ? text.GetLength() : width;
    std::memcpy(dst, text.GetString(), static_cast<size_t>(n));
    std::memset(static_cast<BYTE*>(dst) + n, ' ', static_cast<size_t>(width - n));
    return width;
}

int PutFixedText(void* dst, const CString& text, int width)
{
    if (width <= 0) return width;
    // A bounded string copy stops at the text's first NUL.
    int n = static_cast<int>(strnlen(text.GetString(), static_cast<size_t>(width)));
    std::memcpy(dst, text.GetString(), static_cast<size_t>(n));
    std::memset(static_cast<BYTE*>(dst) + n, 0, static_cast<size_t>(width - n));
    return width;
}
