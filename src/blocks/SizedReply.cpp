/*
 * Records how many bytes of a reply are valid and reads big-endian fields from a body within a
 * given size, moving a position forward with each successful read.
 */
#include "blocks/SizedReply.h"

#include "blocks/BlockBase.h"
#include "net/QuoteSocket.h"

void CSizedSockData::OnReply(const BYTE* pBody, short nLength)
{
    CSockData::OnReply(pBody, nLength);
    // Capped at the buffer size, and 0 for a zero or negative length, so readers can use it as a
    // bound.
    m_nReplyLen = nLength <= 0 ? 0 : (nLength < SOCKDATA_BUFFER_SIZE ? nLength : SOCKDATA_BUFFER_SIZE);
}

CSockData* GetOrAddSizedRequest(DWORD dwSerial, WORD wType)
{
    CQuoteSocket* pSocket = GetBlockSocket();
    if (!pSocket) return nullptr;
    CSockData* pData = pSocket->GetSockData(dwSerial);
    // An existing record is returned unchanged, whatever its class or type, which is why
    // GetReplyLength has to test for CSizedSockData.
    if (!pData) {
        pData = new CSizedSockData;
        pData->m_header.dwSerial = dwSerial;
        pData->m_header.wType = wType;
        pSocket->AddSockData(pData);
    }
    return pData;
}

int GetReplyLength(const CSockData* pData)
{
    if (!pData) return 0;
    if (auto* p = dynamic_cast<const CSizedSockData*>(pData)) return p->m_nReplyLen;
    return SOCKDATA_BUFFER_SIZE;
}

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
