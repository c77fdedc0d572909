// Control bytes in GBK text: a field of a tab-separated line or a name must
// hold none (a tab or line break would cut it where it is read back).
#pragma once

#include <cstddef>
#include <string_view>

// The offset of the first control byte (below 0x20, or 0x7F), or npos. A GBK
// trail byte is never one, so the offset always starts a character.
inline std::size_t FindControlByte(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return i;
    }
    return std::string_view::npos;
}
