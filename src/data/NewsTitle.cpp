/*
 * Parses a headline's stock code text into a full code, so "000001" gives 1000001 while "600000"
 * stays 600000.
 */
#include "data/NewsTitle.h"

#include <cstdlib>
#include <cstring>

int NewsRecordFullCode(const NewsTitleRecord& record)
{
    // One byte longer than the field, so strtol finds a NUL even when all ten bytes are used.
    char text[sizeof(record.szCode) + 1] = {};
    std::memcpy(text, record.szCode, sizeof(record.szCode));
    char* pEnd = nullptr;
    const long nCode = std::strtol(text, &pEnd, 10);
    if (pEnd == text || nCode < 0 || nCode > 999999) return -1;
    return nCode < 600000 ? static_cast<int>(nCode) + 1000000 : static_cast<int>(nCode);
}
