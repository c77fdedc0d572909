/*
 * Reads the packed bitmap out of a ".bmp" file and takes its sizes, colour count, pixel offset and
 * palette from the raw bytes. DibReadFile makes the block, and the other functions take it as
 * input and keep no state. They rest on HeaderSize, which tells the two header layouts apart and
 * gives 0 for a block too short for its header, so each query has a defined result for broken
 * input.
 */
#include "blocks/Dib.h"

#include "platform/File.h"

namespace {

constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kCoreHeaderSize = 12;

// Assembles the value byte by byte, so alignment does not matter. A read past the end gives 0
// instead of touching memory outside the block.
DWORD Le32(const std::vector<BYTE>& b, size_t at)
{
    if (at + 4 > b.size()) return 0;
    return DWORD(b[at]) | (DWORD(b[at + 1]) << 8) | (DWORD(b[at + 2]) << 16) | (DWORD(b[at + 3]) << 24);
}

WORD Le16(const std::vector<BYTE>& b, size_t at)
{
    if (at + 2 > b.size()) return 0;
    return static_cast<WORD>(b[at] | (b[at + 1] << 8));
}

// The header size when the block holds a whole information or core header,
// else 0.
DWORD HeaderSize(const std::vector<BYTE>& dib)
{
    // The header's first field is its own size. Longer information headers, such as 108 or 124
    // bytes, pass too, and the colour table is then looked for after that full length.
    const DWORD n = Le32(dib, 0);
    if (n >= kInfoHeaderSize && dib.size() >= n) return n;
    if (n == kCoreHeaderSize && dib.size() >= kCoreHeaderSize) return n;
    return 0;
}

BOOL IsInfo(const std::vector<BYTE>& dib)
{
    return HeaderSize(dib) >= kInfoHeaderSize;
}

}  // namespace

std::vector<BYTE> DibReadFile(CFile& file)
{
    BYTE header[kFileHeaderSize];
    if (file.Read(header, kFileHeaderSize) != kFileHeaderSize || header[0] != 'B' || header[1] != 'M') return {};
    const ULONGLONG nLength = file.GetLength();
    const ULONGLONG nPos = file.GetPosition();
    // The upper limit keeps the length within the UINT passed to Read below.
    if (nLength <= nPos || nLength - nPos > 0x7FFFFFFF) return {};
    std::vector<BYTE> dib(static_cast<size_t>(nLength - nPos), 0);
    if (file.Read(dib.data(), static_cast<UINT>(dib.size())) != dib.size()) return {};
    return dib;
}

DWORD DibGetWidth(const std::vector<BYTE>& dib)
{
    const DWORD n = HeaderSize(dib);
    if (!n) return 0;
    // A core header has 16-bit sizes at 4 and 6, an information header 32-bit ones at 4 and 8.
    return n == kCoreHeaderSize ? Le16(dib, 4) : Le32(dib, 4);
}

DWORD DibGetHeight(const std::vector<BYTE>& dib)
{
    const DWORD n = HeaderSize(dib);
    if (!n) return 0;
    // The height is returned as stored, unsigned: a top-down bitmap of -10 rows comes back as
    // 4294967286.
    return n == kCoreHeaderSize ? Le16(dib, 6) : Le32(dib, 8);
}

WORD DibNumColors(const std::vector<BYTE>& dib)
{
    const DWORD n = HeaderSize(dib);
    if (!n) return 0;
    if (n >= kInfoHeaderSize) {
        const DWORD nUsed = Le32(dib, 32);
        // A stated count is held at 256, so 300 gives 256. It applies at any depth, also above 8
        // bits.
        if (nUsed != 0) return static_cast<WORD>(std::min<DWORD>(nUsed, 256));
    }
    const WORD nBits = n == kCoreHeaderSize ? Le16(dib, 10) : Le16(dib, 14);
    switch (nBits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

WORD DibPaletteSize(const std::vector<BYTE>& dib)
{
    // The largest result is 256 * 4 = 1024, which fits a WORD.
    return static_cast<WORD>(DibNumColors(dib) * (IsInfo(dib) ? 4 : 3));
}

DWORD DibFindBits(const std::vector<BYTE>& dib)
{
    // A 40-byte header with 256 colours gives 40 + 1024 = 1064; a block without a valid header
    // gives 0.
    return HeaderSize(dib) + DibPaletteSize(dib);
}

BOOL DibCreatePalette(const std::vector<BYTE>& dib, CPalette* pPalette)
{
    const WORD nColors = DibNumColors(dib);
    if (!pPalette || nColors == 0) return FALSE;
    const DWORD nAt = HeaderSize(dib);
    const DWORD nEntry = IsInfo(dib) ? 4 : 3;
    // Checked before the palette is touched, so a failure leaves the caller's palette unchanged
    // and the loop stays within the block.
    if (nAt + static_cast<size_t>(nColors) * nEntry > dib.size()) return FALSE;
    pPalette->wVersion = 0x300;
    pPalette->entries.clear();
    for (WORD i = 0; i < nColors; ++i) {
        const size_t at = nAt + static_cast<size_t>(i) * nEntry;
        // The colour table stores blue, green, red.
        pPalette->entries.push_back({dib[at + 2], dib[at + 1], dib[at], 0});
    }
    return TRUE;
}
