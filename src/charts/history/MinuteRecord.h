// One intraday minute as the intraday chart keeps it in memory and in its
// cache file (36 bytes, little-endian in the file), the decoder of the
// minute replies 11113 and the cache file of today's minutes.
#pragma once

#include <cstdint>

#include "platform/CString.h"
#include "platform/WinTypes.h"

constexpr int MINUTE_SLOTS = 241;

struct MinuteRecord
{
    float price;         // last price of the minute
    float volume;        // cumulative volume
    float amount;        // cumulative amount
    float buyForce;      // kind 1 buy force; kind 6 bid share in percent (-1 unknown)
    float sellForce;     // kind 1 sell force
    float avgPrice;      // kinds 0, 1 computed; kind 6 the lead line
    float minuteVolume;  // computed by the volume pane
    float ratioValue;    // kinds 5, 6
    int16_t adlStep;     // kind 4
    int16_t pad;
};
static_assert(sizeof(MinuteRecord) == 36, "a minute record is 36 bytes");

enum : WORD {
    MSG_MINUTES = 11113,
    MSG_MINUTES_REPLY = 11114,
    MSG_QUOTE_LINE = 11005,
    MSG_QUOTE_LINE_REPLY = 11006,
    MSG_BIG_ORDER_FLOW = 11260,
    MSG_MINUTE_DDX = 11262,
    MSG_INDEX_BBD = 11263,
};
constexpr DWORD SERIAL_BIG_ORDER_FLOW = 5019;

struct MinuteReplyHeader
{
    int nFullCode = 0;
    short nLayout = 0;
    int nDate = 0;
    float fPrevClose = 0;
    float fHigh = 0;
    float fLow = 0;
    float fAvgVolume = 0;
    BYTE bContinuation = 0;
    short nFirst = 0;
    short nCount = 0;
};
constexpr int MINUTE_REPLY_HEAD = 31;

// The header of a minute reply; FALSE when the body is shorter.
BOOL DecodeMinuteHeader(const BYTE* pBody, int nLength, MinuteReplyHeader& head);
// Decodes the minutes first..end-1 (first below 0 counts as 0, end at most
// 241) from the body after the header into pMinutes, as far as the body
// holds whole minutes; the end of what was decoded.
int DecodeMinutes(const BYTE* pBody, int nLength, const MinuteReplyHeader& head, BOOL bIndex, MinuteRecord* pMinutes);

// The cache file: date, count and the records. Reading gives the count
// read (0 for a missing file, another date or a short file).
int ReadMinuteCache(const CString& strPath, int nTradeDate, MinuteRecord* pMinutes);
BOOL WriteMinuteCache(const CString& strPath, int nTradeDate, const MinuteRecord* pMinutes, int nCount);
