// A reader of big-endian fields that never reads past the length of the
// reply a request record holds. Blocks whose replies carry counts read them
// through it, so a short or lying reply ends decoding instead of reading stale
// or foreign bytes.
#pragma once

#include "net/SockData.h"

// Bytes of the reply held by the record; 0 without one.
inline int GetReplyLength(const CSockData* pData) { return pData ? pData->m_nReplyLen : 0; }

class CBodyReader
{
public:
    CBodyReader(const BYTE* p, int nSize) : m_p(p), m_nSize(nSize < 0 ? 0 : nSize) {}
    BOOL Has(int n) const { return n >= 0 && m_nPos + n <= m_nSize; }
    int Pos() const { return m_nPos; }
    // Each read is 0 (and consumes nothing) when the body is too short.
    BYTE Byte();
    short Short();
    int Long();
    // n bytes, or NULL when they are not all there.
    const BYTE* Bytes(int n);
    void Skip(int n) { m_nPos = Has(n) ? m_nPos + n : m_nSize; }

private:
    const BYTE* m_p;
    int m_nSize;
    int m_nPos = 0;
};
