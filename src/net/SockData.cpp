#include "net/SockData.h"

#include <cstring>

namespace {

// What every record reads as its reply until one comes: most requests stand
// for a long time before their first reply, and many records never get one.
// Read-only: nothing but OnReply writes a reply, and it takes a buffer of
// the record's own first.
const BYTE kNoReply[SOCKDATA_BUFFER_SIZE] = {};

}  // namespace

CSockData::CSockData() : m_bReply(0), m_nBodyLen(0), m_bodyBuf(new BYTE[SOCKDATA_BUFFER_SIZE]())
{
    InitReqHeader(m_header);
    m_pReply = kNoReply;
    m_pBody = m_bodyBuf.get();
}

CSockData::~CSockData() = default;

void CSockData::OnReply(const BYTE* pBody, short nLength)
{
    m_nReplyLen = 0;
    if (pBody && nLength > 0) {
        if (!m_replyBuf) {
            m_replyBuf.reset(new BYTE[SOCKDATA_BUFFER_SIZE]());
            m_pReply = m_replyBuf.get();
        }
        size_t n = nLength < SOCKDATA_BUFFER_SIZE ? static_cast<size_t>(nLength) : SOCKDATA_BUFFER_SIZE;
        std::memcpy(m_replyBuf.get(), pBody, n);
        m_nReplyLen = static_cast<int>(n);
    }
    m_nAnswered = m_nAsked;
    m_bReply = 1;
}

short CSockData::Build(BYTE* pDst)
{
    // A creator that overran the body is cut to the buffer rather than read past it.
    int nBody = m_nBodyLen < 0 ? 0 : (m_nBodyLen > SOCKDATA_BUFFER_SIZE ? SOCKDATA_BUFFER_SIZE : m_nBodyLen);
    m_header.dwBodyLen = static_cast<DWORD>(nBody);
    int n = BuildReqHeader(pDst, m_header);
    if (nBody > 0) std::memcpy(pDst + n, m_pBody, static_cast<size_t>(nBody));
    return static_cast<short>(n + nBody);
}
