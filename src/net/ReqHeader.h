// The 50-byte header in front of every message in both directions, and the
// big-endian field functions of every message body (its fixed-width GBK text
// fields: data/GbkField.h).
#pragma once

#include "platform/WinTypes.h"

constexpr int REQ_HEADER_SIZE = 50;
// A whole message, header and body, never exceeds this.
constexpr int MAX_MESSAGE_SIZE = 8192;
constexpr int MAX_BODY_SIZE = MAX_MESSAGE_SIZE - REQ_HEADER_SIZE;

constexpr WORD REQ_TAG1 = 0x0158;
constexpr WORD REQ_TAG2 = 0x0210;

// Reply flag bits of byFlags.
constexpr BYTE REQ_FLAG_FAILED = 0x01;
constexpr BYTE REQ_FLAG_TEXT = 0x02;

// The flags of a reply: failed, and a message text at the start of the body.
inline BYTE MakeReplyFlags(BOOL bFailed, BOOL bHasText)
{
    return static_cast<BYTE>((bFailed ? REQ_FLAG_FAILED : 0) | (bHasText ? REQ_FLAG_TEXT : 0));
}

struct ReqHeader
{
    WORD wTag1;
    WORD wTag2;
    DWORD dwSerial;
    WORD wType;
    DWORD dwBodyLen;
    WORD wReserved1;
    DWORD dwReserved2;
    WORD wReserved3;
    DWORD dwReserved4;
    DWORD dwReserved5;
    DWORD dwReserved6;
    BYTE byFlags;
    DWORD dwSession;
    BYTE abReserved[11];
};

// Width 4: a big-endian 32-bit value into the 32-bit variable at dst; width 1:
// one byte; any other width: a big-endian 16-bit value into a 16-bit variable.
// Returns width.
int GetNetField(void* dst, const void* src, int width);
// Width 4: the 32-bit variable at src big-endian; otherwise the 16-bit variable
// at src big-endian (2 bytes). Returns width.
int PutNetField(void* dst, const void* src, int width);

void InitReqHeader(ReqHeader& header);
// A default header with these fields set.
ReqHeader MakeReqHeader(DWORD dwSerial, WORD wType, BYTE byFlags = 0, DWORD dwSession = 0);
// Decodes the 50 bytes at src; returns 50.
int ParseReqHeader(ReqHeader& header, const void* src);
// Encodes the header into 50 bytes at dst; returns 50.
int BuildReqHeader(void* dst, const ReqHeader& header);
