/*
 * Splits the index file's bytes into a code table and a name table, then finds names by scanning
 * the codes. Entry i of both tables comes from the same record, so they must be changed together.
 */
#include "data/SectorIndexFile.h"

#include <cstring>

BOOL ReadSectorIndexRecords(const std::string& bytes, std::vector<int>& codes, std::vector<CString>& names)
{
    codes.clear();
    names.clear();
    constexpr size_t nRecord = SECTOR_INDEX_RECORD_SIZE;
    if (bytes.size() < nRecord || bytes.size() % nRecord != 0) return FALSE;
    const size_t nCount = bytes.size() / nRecord;
    codes.reserve(nCount);
    names.reserve(nCount);
    for (size_t at = 0; at < bytes.size(); at += nRecord) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        // The top byte is widened to unsigned before its shift, as a value of 0x80 or more would
        // not fit a signed int.
        const uint32_t nCode = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        const char* pszName = bytes.data() + at + SECTOR_INDEX_NAME_OFFSET;
        // The search stops at the record's end, so a name without a NUL cannot run into the next
        // record.
        const size_t nLength = strnlen(pszName, nRecord - SECTOR_INDEX_NAME_OFFSET);
        CString strName(pszName, static_cast<int>(nLength));
        if (!strName.IsEmpty() && strName[0] == '_') strName = strName.Mid(1);
        codes.push_back(static_cast<int>(nCode));
        names.push_back(strName);
    }
    return TRUE;
}

BOOL FindSectorIndexName(const std::vector<int>& codes, const std::vector<CString>& names, int nCode,
                         CString& strName)
{
    const size_t nCount = codes.size() < names.size() ? codes.size() : names.size();
    for (size_t i = 0; i < nCount; ++i) {
        if (codes[i] != nCode) continue;
        strName = names[i];
        return TRUE;
    }
    return FALSE;
}
