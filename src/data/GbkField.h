// Fixed-width GBK text fields, as the wire bodies and the stock list file
// hold them: blank- or NUL-padded, read back without blanks, apostrophes and
// broken double-byte characters.
#pragma once

#include "platform/CString.h"

// The text of a fixed-width GBK field: up to the first NUL, blanks and
// apostrophes dropped, ASCII kept, and a byte of 0x80 or above kept only
// together with a next byte of 0x80 or above (a lead byte before any other
// byte, or at the end, is dropped).
CString CleanGbkText(const void* src, int width);
// out = CleanGbkText(src, width); returns width.
int ReadGbkField(CString& out, const void* src, int width);
// The text's first min(length, width) bytes, then blanks up to width; no NUL.
// Returns width.
int PadFixedText(void* dst, const CString& text, int width);
// The text's first min(length, width) bytes, then NUL bytes up to width (the
// bounded copy of the login and authentication fields). Returns width.
int PutFixedText(void* dst, const CString& text, int width);
