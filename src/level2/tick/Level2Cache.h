// The day caches of the Level-2 panes: a uint32 trading date (YYYYMMDD), a
// uint16 record count and that many fixed-size records, little-endian. The
// count field is 16 bits, so a writer never describes more than 65535
// records: it keeps the newest ones with a matching count.
#pragma once

#include <string>

#include "platform/CString.h"
#include "platform/WinTypes.h"

constexpr int LEVEL2_CACHE_HEADER = 6;
constexpr int LEVEL2_CACHE_MAX_RECORDS = 65535;

// The records of a cache of the trading date: at most nMaxRecords, and no
// more than the file holds whole. FALSE (out empty) for a missing file,
// another date or a count of 0; out holds nRecordSize bytes a record.
BOOL ReadLevel2Cache(const CString& sysPath, int nTradeDate, int nRecordSize, int nMaxRecords, std::string& out);
// The header alone: TRUE when the file is of the date and its count is above 0.
BOOL HasLevel2CacheOfDate(const CString& sysPath, int nTradeDate);
// Writes the date, min(count, 65535) and the newest that many records of
// pRecords (nCount records of nRecordSize bytes), atomically.
BOOL WriteLevel2Cache(const CString& sysPath, int nTradeDate, const void* pRecords, int nRecordSize, int nCount);

// Little-endian fields of the cache records.
inline void PutLe32(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v), p[1] = static_cast<BYTE>(v >> 8), p[2] = static_cast<BYTE>(v >> 16),
    p[3] = static_cast<BYTE>(v >> 24);
}
inline DWORD GetLe32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}
// Big-endian fields of the wire bodies.
inline DWORD GetBe32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) << 24 | static_cast<DWORD>(p[1]) << 16 | static_cast<DWORD>(p[2]) << 8 |
           static_cast<DWORD>(p[3]);
}
inline WORD GetBe16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }
