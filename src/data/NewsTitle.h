// The headline record of the application's news list: 796 bytes,
// little-endian, GBK texts NUL-terminated.
#pragma once

#include <cstdint>

struct NewsTitleRecord
{
    int16_t nCategory;   // in the first two bytes of a 32-bit slot
    int16_t nReserved;   // the slot's other two bytes, zero
    int32_t nNewsId;
    int32_t nDate;       // YYYYMMDD
    int32_t nTime;
    char szTitle[256];
    char szCode[10];     // the stock's six-digit code as a number text ("null" for none)
    char szAuthor[256];
    char szSource[256];
    char abPadding[2];
};
static_assert(sizeof(NewsTitleRecord) == 796, "a news headline record is 796 bytes");

// The full code a record's code text names: codes below 600000 are Shenzhen;
// -1 when the text is not a number.
int NewsRecordFullCode(const NewsTitleRecord& record);
