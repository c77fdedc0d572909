/*
 * Converts the message header between its struct and its 50 big-endian bytes. Parsing and building
 * both walk the fields with a running offset, advanced by the width that the field functions
 * return, so the order of the calls is the layout on the wire and must be the same in both.
 */
#include "net/ReqHeader.h"

#include <cstring>

int GetNetField(void* dst, const void* src, int width)
{
    const BYTE* p = static_cast<const BYTE*>(src);
    if (width == 4) {
        // The bytes are widened to DWORD before the shift; as an int, a first byte of 0x80 or more
        // would be shifted into the sign bit.
        DWORD v = (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
        std::memcpy(dst, &v, 4);
    } else if (width == 1) {
        *static_cast<BYTE*>(dst) = p[0];
    } else {
        WORD v = static_cast<WORD>((p[0] << 8) | p[1]);
        // memcpy lets the variable lie at any alignment. The bytes 01 58 give 0x0158 here.
        std::memcpy(dst, &v, 2);
    }
    return width;
}

int PutNetField(void* dst, const void* src, int width)
{
    BYTE* p = static_cast<BYTE*>(dst);
    if (width == 4) {
        DWORD v;
        std::memcpy(&v, src, 4);
        p[0] = BYTE(v >> 24);
        p[1] = BYTE(v >> 16);
        p[2] = BYTE(v >> 8);
        p[3] = BYTE(v);
    } else {
        WORD v;
        std::memcpy(&v, src, 2);
        p[0] = BYTE(v >> 8);
        p[1] = BYTE(v);
    }
    return width;
}

void InitReqHeader(ReqHeader& header)
{
    // Clears the reserved fields too, so they go out as zeros, and leaves dwBodyLen at 0 until the
    // body is known.
    std::memset(&header, 0, sizeof(header));
    header.wTag1 = REQ_TAG1;
    header.wTag2 = REQ_TAG2;
}

ReqHeader MakeReqHeader(DWORD dwSerial, WORD wType, BYTE byFlags, DWORD dwSession)
{
    ReqHeader h;
    InitReqHeader(h);
    h.dwSerial = dwSerial;
    h.wType = wType;
    h.byFlags = byFlags;
    h.dwSession = dwSession;
    return h;
}

// The struct cannot be copied in one piece, since the compiler may pad it and its numbers are in
// host order. The fields before abReserved take 39 bytes, and its 11 make 50. The tags and the
// body length are taken as they come, without a check.
int ParseReqHeader(ReqHeader& h, const void* src)
{
    const BYTE* p = static_cast<const BYTE*>(src);
    int n = 0;
    n += GetNetField(&h.wTag1, p + n, 2);
    n += GetNetField(&h.wTag2, p + n, 2);
    n += GetNetField(&h.dwSerial, p + n, 4);
    n += GetNetField(&h.wType, p + n, 2);
    n += GetNetField(&h.dwBodyLen, p + n, 4);
    n += GetNetField(&h.wReserved1, p + n, 2);
    n += GetNetField(&h.dwReserved2, p + n, 4);
    n += GetNetField(&h.wReserved3, p + n, 2);
    n += GetNetField(&h.dwReserved4, p + n, 4);
    n += GetNetField(&h.dwReserved5, p + n, 4);
    n += GetNetField(&h.dwReserved6, p + n, 4);
    n += GetNetField(&h.byFlags, p + n, 1);
    n += GetNetField(&h.dwSession, p + n, 4);
    std::memcpy(h.abReserved, p + n, sizeof(h.abReserved));
    return n + static_cast<int>(sizeof(h.abReserved));
}

int BuildReqHeader(void* dst, const ReqHeader& h)
{
    BYTE* p = static_cast<BYTE*>(dst);
    int n = 0;
    n += PutNetField(p + n, &h.wTag1, 2);
    n += PutNetField(p + n, &h.wTag2, 2);
    n += PutNetField(p + n, &h.dwSerial, 4);
    n += PutNetField(p + n, &h.wType, 2);
    n += PutNetField(p + n, &h.dwBodyLen, 4);
    n += PutNetField(p + n, &h.wReserved1, 2);
    n += PutNetField(p + n, &h.dwReserved2, 4);
    n += PutNetField(p + n, &h.wReserved3, 2);
    n += PutNetField(p + n, &h.dwReserved4, 4);
    n += PutNetField(p + n, &h.dwReserved5, 4);
    n += PutNetField(p + n, &h.dwReserved6, 4);
    // Written directly, because PutNetField has no width of 1 and would put out two bytes.
    p[n++] = h.byFlags;
    n += PutNetField(p + n, &h.dwSession, 4);
    std::memcpy(p + n, h.abReserved, sizeof(h.abReserved));
    return n + static_cast<int>(sizeof(h.abReserved));
}
