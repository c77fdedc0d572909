// Message types, fixed serials and the typed bodies of the authentication and
// login exchange, the server time and the stock push. Shared by the client's
// sockets and the simulator. Every decoder reads only inside the body it is
// given.
#pragma once

#include <span>
#include <vector>

#include "net/ReqHeader.h"
#include "platform/CString.h"

// Message types
constexpr WORD MSG_AUTH_REQUEST = 3;
constexpr WORD MSG_AUTH_REPLY = 4;
constexpr WORD MSG_LOGIN = 11002;
constexpr WORD MSG_LOGIN_REPLY = 11003;
constexpr WORD MSG_STOCK_CODES = 11003;  // download step request; its reply is 11004
constexpr WORD MSG_STOCK_CODES_REPLY = 11004;
constexpr WORD MSG_SERVER_TIME = 11099;
constexpr WORD MSG_SERVER_TIME_REPLY = 11100;
constexpr WORD MSG_INTRADAY_SUBSCRIBE = 11122;
constexpr WORD MSG_STOCK_PUSH = 11123;
constexpr WORD MSG_JOB_REPLY_FIRST = 11202;  // download step replies 11202 to 11259
constexpr WORD MSG_JOB_REPLY_LAST = 11259;
constexpr WORD MSG_GROUP_UPDATE = 11259;
constexpr WORD MSG_GROUP_UPDATE_REPLY = 11260;
constexpr WORD MSG_TEST = 11271;

// A download step's reply: it goes to the running step.
constexpr bool IsJobReply(WORD wType)
{
    return wType == MSG_STOCK_CODES_REPLY || (wType >= MSG_JOB_REPLY_FIRST && wType <= MSG_JOB_REPLY_LAST);
}

// Fixed serials
constexpr DWORD SERIAL_AUTH = 0;
constexpr DWORD SERIAL_LOGIN = 0;
constexpr DWORD SERIAL_SERVER_TIME = 1;
constexpr DWORD SERIAL_TEST = 8;
constexpr DWORD SERIAL_GROUP_UPDATE = 20081424;

// The server kind the authentication request asks for.
constexpr WORD SERVER_KIND_QUOTE = 11;

// Widths of the fixed fields
constexpr int AUTH_TEXT_SIZE = 64;
constexpr int AUTH_ADDRESS_SIZE = 20;
constexpr int LOGIN_FIELD_SIZE = 20;
constexpr int LOGIN_REQUEST_SIZE = 68;
constexpr int LOGIN_TEXT_SIZE = 200;
constexpr int SERVER_TIME_SIZE = 12;
constexpr int STOCK_PUSH_HEAD_SIZE = 8;
constexpr int PUSH_RECORD_SIZE = 4084;
constexpr char TEST_BODY[] = "1234";
constexpr int TEST_BODY_SIZE = 4;

// -- authentication reply (type 4)
struct AuthReply
{
    BOOL bFailed = FALSE;
    BOOL bHasText = FALSE;
    CString strText;
    WORD wKind = 0;
    CString strAddress;
    WORD wPort = 0;
};
// FALSE when the body is shorter than the fields its flags announce (a
// failure reply needs only its text).
BOOL DecodeAuthReply(BYTE byFlags, std::span<const BYTE> body, AuthReply& out);
std::vector<BYTE> EncodeAuthReply(const AuthReply& reply);
// The flags a reply is sent with.
BYTE AuthReplyFlags(const AuthReply& reply);

// -- login request (type 11002), 68 bytes
struct LoginRequest
{
    CString strUser;
    CString strPassword;
    CString strAdapter;
    DWORD dwVersionHigh = 0;
    DWORD dwVersionLow = 0;
};
int EncodeLoginRequest(BYTE* pDst, const LoginRequest& req);
BOOL DecodeLoginRequest(std::span<const BYTE> body, LoginRequest& out);

// -- login reply (type 11003)
struct LoginReply
{
    BOOL bRefused = FALSE;
    BOOL bHasText = FALSE;
    CString strText;
    DWORD dwValue0 = 0;
    DWORD dwUpdateOffer = 0;
    DWORD dwAccountKind = 0;
};
// Values missing from a short body read as 0; FALSE when any was missing.
BOOL DecodeLoginReply(BYTE byFlags, std::span<const BYTE> body, LoginReply& out);
std::vector<BYTE> EncodeLoginReply(const LoginReply& reply);
BYTE LoginReplyFlags(const LoginReply& reply);

// -- server time reply (type 11100)
struct ServerTimeReply
{
    LONG nServerDate = 0;
    LONG nServerTime = 0;
    LONG nTradeDate = 0;
};
// FALSE for a short body, and for one whose dates are not dates of the
// calendar or whose time is not a time of day: the client's clock and
// trading date take no such reply.
BOOL DecodeServerTimeReply(std::span<const BYTE> body, ServerTimeReply& out);
std::vector<BYTE> EncodeServerTimeReply(const ServerTimeReply& reply);

// -- stock push (type 11123): full code, server time, one intraday record
struct StockPush
{
    LONG nFullCode = 0;
    LONG nServerTime = 0;
    const BYTE* pRecord = nullptr;  // PUSH_RECORD_SIZE bytes inside the body, or NULL
};
// FALSE when the body lacks the code and time; pRecord is NULL when the
// record is not there whole.
BOOL DecodeStockPush(std::span<const BYTE> body, StockPush& out);
std::vector<BYTE> EncodeStockPush(LONG nFullCode, LONG nServerTime, std::span<const BYTE> record);

// Reads a big-endian 32-bit value at offset; FALSE when it lies outside the body.
BOOL ReadNetLong(std::span<const BYTE> body, size_t nOffset, DWORD& out);
void AppendNetLong(std::vector<BYTE>& out, DWORD value);
void AppendNetWord(std::vector<BYTE>& out, WORD value);
