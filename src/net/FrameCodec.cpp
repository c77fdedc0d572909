/*
 * Reads the front of a receive buffer as a frame and writes a header and body out as one, with
 * BuildMessage sizing the buffer that EncodeFrame fills.
 */
#include "net/FrameCodec.h"

#include <cstring>

FrameResult DecodeFrame(std::span<const BYTE> bytes)
{
    FrameResult r;
    if (bytes.size() < static_cast<size_t>(REQ_HEADER_SIZE)) return r;
    ParseReqHeader(r.header, bytes.data());
    r.bHeaderKnown = TRUE;
    // Checked before the sum below, so a huge announced length never reaches the int arithmetic;
    // nLength stays 0 here.
    if (r.header.dwBodyLen > static_cast<DWORD>(MAX_MESSAGE_SIZE)) {
        r.status = FrameStatus::BadFrame;
        return r;
    }
    r.nLength = REQ_HEADER_SIZE + static_cast<int>(r.header.dwBodyLen);
    r.status = bytes.size() >= static_cast<size_t>(r.nLength) ? FrameStatus::Frame : FrameStatus::NeedMore;
    return r;
}

int EncodeFrame(BYTE* out, ReqHeader header, std::span<const BYTE> body)
{
    header.dwBodyLen = static_cast<DWORD>(body.size());
    int n = BuildReqHeader(out, header);
    // An empty span may carry a null pointer, which memcpy must not get even for zero bytes.
    if (!body.empty()) std::memcpy(out + n, body.data(), body.size());
    return n + static_cast<int>(body.size());
}

std::vector<BYTE> BuildMessage(const ReqHeader& header, std::span<const BYTE> body)
{
    std::vector<BYTE> out(static_cast<size_t>(REQ_HEADER_SIZE) + body.size());
    EncodeFrame(out.data(), header, body);
    return out;
}
