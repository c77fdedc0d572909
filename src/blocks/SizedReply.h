// A request record that remembers how long its last reply was, and a reader
// of big-endian fields that never reads past that length. Blocks whose
// replies carry counts read them through these, so a short or lying reply
// ends decoding instead of reading stale or foreign bytes.
#pragma once

#include "net/SockData.h"

class CSizedSockData : public CSockData
{
public:
    void OnReply(const BYTE* pBody, short nLength) override;
    // Bytes of the last reply kept in m_pReply.
    int m_nReplyLen = 0;
};

// The record of the serial, made as a CSizedSockData of the message type when
// there is none; NULL without a socket.
CSockData* GetOrAddSizedRequest(DWORD dwSerial, WORD wType);
// Bytes of the reply held by the record (the whole buffer for a record that
// does not keep its length).
int GetReplyLength(const CSockData* pData);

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
