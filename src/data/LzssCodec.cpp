/*
 * Unpacks a bit-coded LZSS stream. Decompress checks the header and stored length, then takes
 * flags, literals and references from ReadBits, whose place in the input is kept in members. Each
 * decoded byte also enters the ring window that later references copy from.
 */
#include "data/LzssCodec.h"

#include <cstring>

namespace {

constexpr char kMagic[5] = {'J', 'A', 'P', 'E', 'R'};

inline UINT LoadLe32(const BYTE* p)
{
    return UINT(p[0]) | (UINT(p[1]) << 8) | (UINT(p[2]) << 16) | (UINT(p[3]) << 24);
}

}  // namespace

// m_byMask marks the next bit of m_byCurrent; once it has shifted down to 0 the next byte is
// fetched, so a value may straddle bytes.
BOOL CLzssCodec::ReadBits(int nBits, UINT& value)
{
    value = 0;
    while (nBits-- > 0) {
        if (m_byMask == 0) {
            if (m_nInPos >= m_nInLen)
                return FALSE;
            m_byCurrent = m_pIn[m_nInPos++];
            m_byMask = 0x80;
        }
        value = (value << 1) | ((m_byCurrent & m_byMask) ? 1u : 0u);
        m_byMask >>= 1;
    }
    return TRUE;
}

BOOL CLzssCodec::Decompress(const BYTE* pIn, UINT nInLen, std::unique_ptr<BYTE[]>& pOut, UINT& nOutLen)
{
    pOut.reset();
    nOutLen = 0;
    if (!pIn || nInLen < HEADER_SIZE || std::memcmp(pIn, kMagic, sizeof(kMagic)) != 0)
        return FALSE;

    const UINT nTotal = LoadLe32(pIn + 5);
    // Every coded bit yields at most one byte (a 17-bit reference copies at
    // most 17), so a larger stored length cannot be honest.
    const unsigned long long nCodedBits = 8ull * (nInLen - HEADER_SIZE);
    if (nTotal > nCodedBits)
        return FALSE;

    std::unique_ptr<BYTE[]> out(new BYTE[nTotal ? nTotal : 1]);
    std::memset(m_window, 0, sizeof(m_window));
    // Output byte k lands in slot (k + 1) % 4096, and a reference names such a slot, not a
    // distance back.
    m_nWrite = 1;
    m_pIn = pIn;
    m_nInLen = nInLen;
    m_nInPos = HEADER_SIZE;
    m_byCurrent = 0;
    m_byMask = 0;

    UINT nDone = 0;
    BOOL bOk = TRUE;
    while (nDone < nTotal) {
        UINT flag, value;
        if (!ReadBits(1, flag)) {
            bOk = FALSE;
            break;
        }
        if (flag) {
            if (!ReadBits(8, value)) {
                bOk = FALSE;
                break;
            }
            const BYTE by = static_cast<BYTE>(value);
            out[nDone++] = by;
            m_window[m_nWrite] = by;
            m_nWrite = (m_nWrite + 1) % WINDOW_SIZE;
            continue;
        }
        UINT nPos, nLen;
        if (!ReadBits(12, nPos) || nPos == 0 || !ReadBits(4, nLen)) {
            // Cut short, or an end marker before the announced length.
            bOk = FALSE;
            break;
        }
        // The 4-bit length 0 to 15 means 2 to 17 bytes. Copying one by one lets a reference
        // overlap its own output: from the slot just written, length 3 repeats that byte five
        // times.
        for (UINT i = 0; i < nLen + 2; ++i) {
            const BYTE by = m_window[(nPos + i) % WINDOW_SIZE];
            // The last reference may run past the announced length; the excess is dropped.
            if (nDone < nTotal)
                out[nDone++] = by;
            m_window[m_nWrite] = by;
            m_nWrite = (m_nWrite + 1) % WINDOW_SIZE;
        }
    }
    m_pIn = nullptr;
    if (!bOk)
        return FALSE;
    pOut = std::move(out);
    nOutLen = nTotal;
    return TRUE;
}
