// Decoder of the version package's LZSS streams: a 13-byte header starting
// with "JAPER", then literals and references into a 4096-byte ring window.
#pragma once

#include <memory>

#include "platform/WinTypes.h"

class CLzssCodec
{
public:
    CLzssCodec() = default;
    ~CLzssCodec() = default;
    CLzssCodec(const CLzssCodec&) = delete;
    CLzssCodec& operator=(const CLzssCodec&) = delete;

    enum : UINT {
        HEADER_SIZE = 13,
        WINDOW_SIZE = 4096,
    };

    // Decodes a whole stream into a new buffer of the stored length. FALSE,
    // with pOut empty, when the input is not such a stream, is cut short, or
    // ends before it has produced every byte it announces.
    BOOL Decompress(const BYTE* pIn, UINT nInLen, std::unique_ptr<BYTE[]>& pOut, UINT& nOutLen);

private:
    // Next nBits bits, most significant first; FALSE past the input.
    BOOL ReadBits(int nBits, UINT& value);

    BYTE m_window[WINDOW_SIZE] = {};
    UINT m_nWrite = 1;
    const BYTE* m_pIn = nullptr;
    UINT m_nInLen = 0;
    UINT m_nInPos = 0;
    BYTE m_byCurrent = 0;
    BYTE m_byMask = 0;
};
