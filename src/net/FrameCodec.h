// The pure frame codec: what the bytes at the front of a received stream hold.
// No socket, no state; the connection buffers and loops over it.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "net/ReqHeader.h"

enum class FrameStatus
{
    NeedMore,  // the header or the body is not complete yet
    BadFrame,  // the header announces a body no message can have
    Frame,     // a whole message: header and nLength - 50 body bytes
};

struct FrameResult
{
    FrameStatus status = FrameStatus::NeedMore;
    BOOL bHeaderKnown = FALSE;  // header decoded (always with BadFrame and Frame)
    ReqHeader header{};
    int nLength = 0;  // 50 + dwBodyLen once the header is known
};

// Decodes the frame at the front of bytes. A body over 8192 bytes is a bad
// frame; a body of 8143 to 8192 bytes passes here but can never be held whole
// (a whole message is at most 8192 bytes), which the connection detects when
// its buffer fills.
FrameResult DecodeFrame(std::span<const BYTE> bytes);

// Encodes header (with dwBodyLen set to the body's length) and body into out,
// which must hold 50 + body.size() bytes. Returns the message length.
int EncodeFrame(BYTE* out, ReqHeader header, std::span<const BYTE> body);
// The whole message of a header and a body.
std::vector<BYTE> BuildMessage(const ReqHeader& header, std::span<const BYTE> body);
