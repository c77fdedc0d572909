/*
 * Decodes a reply body field by field: each read first checks that enough bytes remain, then moves
 * the shared position on, so the order of calls must match the body's layout.
 */
#include "blocks/BodyReader.h"

#include "net/ReqHeader.h"

BYTE CBodyReader::Byte()
{
    if (!Has(1)) return 0;
    return m_p[m_nPos++];
}

short CBodyReader::Short()
{
    if (!Has(2)) return 0;
    WORD w = 0;
    m_nPos += GetNetField(&w, m_p + m_nPos, 2);
    return static_cast<short>(w);
}

int CBodyReader::Long()
{
    if (!Has(4)) return 0;
    DWORD d = 0;
    m_nPos += GetNetField(&d, m_p + m_nPos, 4);
    return static_cast<int>(d);
}

const BYTE* CBodyReader::Bytes(int n)
{
    if (!Has(n)) return nullptr;
    const BYTE* p = m_p + m_nPos;
    m_nPos += n;
    return p;
}
