/*
 * Stores fixed-size records behind a six-byte header that ties them to one trading date. Both
 * readers load the whole file and pass it through the same header check, so a file of another date
 * counts as no cache. The writer builds the complete image in memory before saving it.
 */
#include "level2/tick/Level2Cache.h"

#include <algorithm>
#include <cstring>

#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

BOOL ReadHeader(const std::string& data, int nTradeDate, int& nCount)
{
    if (data.size() < static_cast<size_t>(LEVEL2_CACHE_HEADER)) return FALSE;
    const BYTE* p = reinterpret_cast<const BYTE*>(data.data());
    if (static_cast<int>(GetLe32(p)) != nTradeDate) return FALSE;
    // The two bytes give 0 to 65535, so the count can't turn negative.
    nCount = p[4] | p[5] << 8;
    return nCount > 0;
}

}  // namespace

BOOL ReadLevel2Cache(const CString& sysPath, int nTradeDate, int nRecordSize, int nMaxRecords, std::string& out)
{
    out.clear();
    std::string data;
    int nCount = 0;
    if (nRecordSize <= 0 || !ReadWholeFile(sysPath, data) || !ReadHeader(data, nTradeDate, nCount)) return FALSE;
    // ReadHeader has already ensured the header is there, so this unsigned subtraction can't wrap.
    // With 106 bytes and 40-byte records, 100 / 40 gives 2 and the partial third record is
    // dropped.
    const int nAvailable = static_cast<int>((data.size() - LEVEL2_CACHE_HEADER) / nRecordSize);
    nCount = std::min({nCount, nAvailable, nMaxRecords});
    if (nCount <= 0) return FALSE;
    out.assign(data, LEVEL2_CACHE_HEADER, static_cast<size_t>(nCount) * nRecordSize);
    return TRUE;
}

BOOL HasLevel2CacheOfDate(const CString& sysPath, int nTradeDate)
{
    std::string data;
    int nCount = 0;
    return ReadWholeFile(sysPath, data) && ReadHeader(data, nTradeDate, nCount);
}

BOOL WriteLevel2Cache(const CString& sysPath, int nTradeDate, const void* pRecords, int nRecordSize, int nCount)
{
    if (nCount < 0 || nRecordSize <= 0) return FALSE;
    const int nKept = std::min(nCount, LEVEL2_CACHE_MAX_RECORDS);
    std::string out(LEVEL2_CACHE_HEADER + static_cast<size_t>(nKept) * nRecordSize, '\0');
    BYTE* p = reinterpret_cast<BYTE*>(out.data());
    PutLe32(p, static_cast<DWORD>(nTradeDate));
    p[4] = static_cast<BYTE>(nKept), p[5] = static_cast<BYTE>(nKept >> 8);
    if (nKept > 0) {
        // Records are expected oldest first: of 70000, the first 4465 are skipped.
        const BYTE* pFrom = static_cast<const BYTE*>(pRecords) + static_cast<size_t>(nCount - nKept) * nRecordSize;
        std::memcpy(p + LEVEL2_CACHE_HEADER, pFrom, static_cast<size_t>(nKept) * nRecordSize);
    }
    // The stock's folder of the data tree may not exist yet on a new install.
    MakeSureDirectoryPathExists(sysPath);
    return SaveFileAtomically(sysPath, out);
}
