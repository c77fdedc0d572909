// Device-independent bitmaps as ".bmp" files hold them: the packed bitmap
// (information header, colour table, pixels) after the 14-byte file header.
#pragma once

#include <vector>

#include "platform/WinTypes.h"

class CFile;

// One logical palette entry.
struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// A logical palette (version 0x300).
struct CPalette
{
    WORD wVersion = 0;
    std::vector<PALETTEENTRY> entries;
};

// The packed bitmap of a ".bmp" file read from its current position; empty
// when the file header is short, its type is not "BM", or the rest of the
// file does not arrive whole.
std::vector<BYTE> DibReadFile(CFile& file);
// Sizes of a packed bitmap (information or core header); 0 when the block is
// too short for its header.
DWORD DibGetWidth(const std::vector<BYTE>& dib);
DWORD DibGetHeight(const std::vector<BYTE>& dib);
// Colours of the colour table: the used-colour count of an information
// header when set, else 2, 16 or 256 for 1, 4 and 8 bits per pixel, 0 for
// any other depth.
WORD DibNumColors(const std::vector<BYTE>& dib);
// Bytes of the colour table: 4 per colour after an information header, 3
// after a core header.
WORD DibPaletteSize(const std::vector<BYTE>& dib);
// Offset of the pixels in the block (header and colour table before them).
DWORD DibFindBits(const std::vector<BYTE>& dib);
// Builds the palette of the colour table; FALSE when there are no colours
// or the table does not lie in the block.
BOOL DibCreatePalette(const std::vector<BYTE>& dib, CPalette* pPalette);
