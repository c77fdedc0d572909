// The record of one request on a quote socket: its header and body until they
// are sent, and the latest reply or push that came back under its serial.
#pragma once

#include <memory>
#include <vector>

#include "net/ReqHeader.h"

constexpr int SOCKDATA_BUFFER_SIZE = 8192;

class CSockData
{
public:
    CSockData();
    virtual ~CSockData();
    CSockData(const CSockData&) = delete;
    CSockData& operator=(const CSockData&) = delete;

    // Copies the body of one reply or push (at most 8192 bytes are kept) and
    // raises m_bReply. A body of 0 bytes only raises the flag.
    virtual void OnReply(const BYTE* pBody, short nLength);
    // Writes header and body into pDst (room for 50 + 8192 bytes) and returns
    // the message length, 50 + m_nBodyLen.
    virtual short Build(BYTE* pDst);

    ReqHeader m_header;
    BYTE m_bReply;
    const BYTE* m_pReply;  // 8192 bytes
    // Bytes of the last reply held in m_pReply; decoders read no further.
    int m_nReplyLen = 0;
    BYTE* m_pBody;   // 8192 bytes
    short m_nBodyLen;
    std::vector<DWORD> m_values;
    // Requests that went out under this record (withdrawals not counted): a
    // requester whose replies come in the order asked pairs them with this.
    int m_nAsked = 0;
    // m_nAsked when the last reply came: a request that went out after it
    // is still awaited.
    int m_nAnswered = 0;

private:
    std::unique_ptr<BYTE[]> m_replyBuf;
    std::unique_ptr<BYTE[]> m_bodyBuf;
};
