/*
 * Turns message bodies into structures and back, field by field in a fixed order, so each encoder
 * and its decoder have to change together. Decoders reset their output first and check the body's
 * length before reading; the flags byte, which travels outside the body, tells the reply decoders
 * whether a text comes first. A FALSE result can still leave some fields filled.
 */
#include "net/MessageBodies.h"

#include "data/GbkField.h"
#include "data/TradingCalendar.h"

BOOL ReadNetLong(std::span<const BYTE> body, size_t nOffset, DWORD& out)
{
    // The offset is compared first because the subtraction is unsigned and would wrap to a huge
    // number. With 10 bytes and offset 8 only 2 remain, so the read is refused and out keeps its
    // value.
    if (nOffset > body.size() || body.size() - nOffset < 4) return FALSE;
    GetNetField(&out, body.data() + nOffset, 4);
    return TRUE;
}

void AppendNetLong(std::vector<BYTE>& out, DWORD value)
{
    BYTE b[4];
    PutNetField(b, &value, 4);
    out.insert(out.end(), b, b + 4);
}

void AppendNetWord(std::vector<BYTE>& out, WORD value)
{
    BYTE b[2];
    PutNetField(b, &value, 2);
    out.insert(out.end(), b, b + 2);
}

namespace {

void AppendFixed(std::vector<BYTE>& out, const CString& text, int width)
{
    size_t at = out.size();
    // The pointer for the text is taken after the resize, which may move the buffer.
    out.resize(at + static_cast<size_t>(width));
    PutFixedText(out.data() + at, text, width);
}

}  // namespace

BOOL DecodeAuthReply(BYTE byFlags, std::span<const BYTE> body, AuthReply& out)
{
    out = AuthReply();
    out.bFailed = (byFlags & REQ_FLAG_FAILED) != 0;
    out.bHasText = (byFlags & REQ_FLAG_TEXT) != 0;
    size_t at = 0;
    if (out.bHasText) {
        if (body.size() < AUTH_TEXT_SIZE) return FALSE;
        out.strText = CleanGbkText(body.data(), AUTH_TEXT_SIZE);
        at = AUTH_TEXT_SIZE;
    }
    // A failed reply ends after its optional text; EncodeAuthReply stops at the same place.
    if (out.bFailed) return TRUE;
    if (body.size() < at + 2) return FALSE;
    GetNetField(&out.wKind, body.data() + at, 2);
    at += 2;
    // For other kinds the address and port are not read, though EncodeAuthReply writes them
    // whatever the kind. The result is still TRUE.
    if (out.wKind != SERVER_KIND_QUOTE) return TRUE;
    if (body.size() < at + AUTH_ADDRESS_SIZE + 2) return FALSE;
    out.strAddress = CleanGbkText(body.data() + at, AUTH_ADDRESS_SIZE);
    at += AUTH_ADDRESS_SIZE;
    GetNetField(&out.wPort, body.data() + at, 2);
    return TRUE;
}

BYTE AuthReplyFlags(const AuthReply& reply)
{
    return MakeReplyFlags(reply.bFailed, reply.bHasText);
}

std::vector<BYTE> EncodeAuthReply(const AuthReply& reply)
{
    std::vector<BYTE> out;
    if (reply.bHasText) AppendFixed(out, reply.strText, AUTH_TEXT_SIZE);
    if (reply.bFailed) return out;
    AppendNetWord(out, reply.wKind);
    AppendFixed(out, reply.strAddress, AUTH_ADDRESS_SIZE);
    AppendNetWord(out, reply.wPort);
    return out;
}

// The caller provides room for the whole request, as nothing here checks pDst. The order written
// must match the offsets DecodeLoginRequest uses: 0, 20 and 40 for the texts, 60 and 64 for the
// version.
int EncodeLoginRequest(BYTE* pDst, const LoginRequest& req)
{
    int n = 0;
    n += PutFixedText(pDst + n, req.strUser, LOGIN_FIELD_SIZE);
    n += PutFixedText(pDst + n, req.strPassword, LOGIN_FIELD_SIZE);
    n += PutFixedText(pDst + n, req.strAdapter, LOGIN_FIELD_SIZE);
    n += PutNetField(pDst + n, &req.dwVersionHigh, 4);
    n += PutNetField(pDst + n, &req.dwVersionLow, 4);
    return n;
}

namespace {

// A NUL-padded field as its bytes up to the first NUL (login fields are
// compared as sent, blanks included).
CString RawField(const BYTE* p, int width)
{
    int n = 0;
    while (n < width && p[n] != 0) ++n;
    return CString(reinterpret_cast<const char*>(p), n);
}

}  // namespace

BOOL DecodeLoginRequest(std::span<const BYTE> body, LoginRequest& out)
{
    out = LoginRequest();
    if (body.size() < LOGIN_REQUEST_SIZE) return FALSE;
    const BYTE* p = body.data();
    out.strUser = RawField(p, LOGIN_FIELD_SIZE);
    out.strPassword = RawField(p + 20, LOGIN_FIELD_SIZE);
    out.strAdapter = RawField(p + 40, LOGIN_FIELD_SIZE);
    GetNetField(&out.dwVersionHigh, p + 60, 4);
    GetNetField(&out.dwVersionLow, p + 64, 4);
    return TRUE;
}

BOOL DecodeLoginReply(BYTE byFlags, std::span<const BYTE> body, LoginReply& out)
{
    out = LoginReply();
    out.bRefused = (byFlags & REQ_FLAG_FAILED) != 0;
    out.bHasText = (byFlags & REQ_FLAG_TEXT) != 0;
    size_t at = 0;
    BOOL bWhole = TRUE;
    if (out.bHasText) {
        // A text cut short by the body keeps what arrived.
        size_t n = body.size() < LOGIN_TEXT_SIZE ? body.size() : LOGIN_TEXT_SIZE;
        out.strText = CleanGbkText(body.data(), static_cast<int>(n));
        if (n < LOGIN_TEXT_SIZE) bWhole = FALSE;
        // The numbers start after the full text width even when the text was cut short. The offset
        // then lies past the end of the body, and ReadNetLong refuses it.
        at = LOGIN_TEXT_SIZE;
    }
    DWORD* values[] = {&out.dwValue0, &out.dwUpdateOffer, &out.dwAccountKind};
    for (DWORD* v : values) {
        // A missing number becomes 0 and the loop goes on. Without a text, an 8-byte body yields
        // the first two values, a zero account kind and FALSE.
        if (!ReadNetLong(body, at, *v)) {
            *v = 0;
            bWhole = FALSE;
        }
        at += 4;
    }
    return bWhole;
}

BYTE LoginReplyFlags(const LoginReply& reply)
{
    return MakeReplyFlags(reply.bRefused, reply.bHasText);
}

std::vector<BYTE> EncodeLoginReply(const LoginReply& reply)
{
    std::vector<BYTE> out;
    if (reply.bHasText) AppendFixed(out, reply.strText, LOGIN_TEXT_SIZE);
    AppendNetLong(out, reply.dwValue0);
    AppendNetLong(out, reply.dwUpdateOffer);
    AppendNetLong(out, reply.dwAccountKind);
    return out;
}

BOOL DecodeServerTimeReply(std::span<const BYTE> body, ServerTimeReply& out)
{
    out = ServerTimeReply();
    DWORD d, t, td;
    if (!ReadNetLong(body, 0, d) || !ReadNetLong(body, 4, t) || !ReadNetLong(body, 8, td)) return FALSE;
    out.nServerDate = static_cast<LONG>(d);
    out.nServerTime = static_cast<LONG>(t);
    out.nTradeDate = static_cast<LONG>(td);
    // The fields are already filled when the values are judged, so a caller must look at the
    // result before using them.
    return IsCalendarDate(out.nServerDate) && IsCalendarDate(out.nTradeDate) && IsTimeOfDay(out.nServerTime);
}

std::vector<BYTE> EncodeServerTimeReply(const ServerTimeReply& reply)
{
    std::vector<BYTE> out;
    AppendNetLong(out, static_cast<DWORD>(reply.nServerDate));
    AppendNetLong(out, static_cast<DWORD>(reply.nServerTime));
    AppendNetLong(out, static_cast<DWORD>(reply.nTradeDate));
    return out;
}

BOOL DecodeStockPush(std::span<const BYTE> body, StockPush& out)
{
    out = StockPush();
    DWORD code, time;
    if (!ReadNetLong(body, 0, code) || !ReadNetLong(body, 4, time)) return FALSE;
    out.nFullCode = static_cast<LONG>(code);
    out.nServerTime = static_cast<LONG>(time);
    // The record is not copied: pRecord points into body and is valid only as long as that buffer.
    // A body too short for a record still returns TRUE, so the pointer needs its own test.
    if (body.size() >= STOCK_PUSH_HEAD_SIZE + PUSH_RECORD_SIZE) out.pRecord = body.data() + STOCK_PUSH_HEAD_SIZE;
    return TRUE;
}

std::vector<BYTE> EncodeStockPush(LONG nFullCode, LONG nServerTime, std::span<const BYTE> record)
{
    std::vector<BYTE> out;
    AppendNetLong(out, static_cast<DWORD>(nFullCode));
    AppendNetLong(out, static_cast<DWORD>(nServerTime));
    // An empty record is allowed and leaves just the code and the time, which DecodeStockPush
    // accepts.
    out.insert(out.end(), record.begin(), record.end());
    return out;
}
