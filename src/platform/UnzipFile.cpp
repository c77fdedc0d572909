#include "platform/UnzipFile.h"

#include <string>

#include "platform/SystemPath.h"

CUnzipFile::CUnzipFile(const CString& strArchive)
{
    Open(strArchive);
}

CUnzipFile::~CUnzipFile()
{
    Close();
}

BOOL CUnzipFile::Open(const CString& strArchive)
{
    Close();
    if (strArchive.IsEmpty())
        return FALSE;
    const std::string real = ToRealPath(strArchive);
    m_hUnzip = unzOpen64(real.c_str());
    return m_hUnzip != nullptr;
}

void CUnzipFile::Close()
{
    if (!m_hUnzip)
        return;
    if (m_bEntryOpen)
        CloseCurrentFile();
    unzClose(m_hUnzip);
    m_hUnzip = nullptr;
}

BOOL CUnzipFile::GoToFirstFile()
{
    if (!m_hUnzip)
        return FALSE;
    if (m_bEntryOpen)
        CloseCurrentFile();
    return unzGoToFirstFile(m_hUnzip) == UNZ_OK;
}

BOOL CUnzipFile::GoToNextFile()
{
    if (!m_hUnzip)
        return FALSE;
    if (m_bEntryOpen)
        CloseCurrentFile();
    return unzGoToNextFile(m_hUnzip) == UNZ_OK;
}

BOOL CUnzipFile::GetCurrentFileInfo(unz_file_info* pInfo, char* szFileName, UINT nFileNameBufferSize)
{
    if (!m_hUnzip)
        return FALSE;
    unz_file_info info = {};
    if (unzGetCurrentFileInfo(m_hUnzip, &info, szFileName, szFileName ? nFileNameBufferSize : 0,
                              nullptr, 0, nullptr, 0) != UNZ_OK)
        return FALSE;
    if (szFileName && nFileNameBufferSize > 0) {
        // The library does not terminate a name that fills the buffer.
        const UINT nName = static_cast<UINT>(info.size_filename);
        szFileName[nName < nFileNameBufferSize ? nName : nFileNameBufferSize - 1] = '\0';
    }
    if (pInfo)
        *pInfo = info;
    return TRUE;
}

BOOL CUnzipFile::OpenCurrentFile()
{
    if (!m_hUnzip)
        return FALSE;
    if (m_bEntryOpen)
        CloseCurrentFile();
    m_bReadError = FALSE;
    m_bEntryOpen = unzOpenCurrentFile(m_hUnzip) == UNZ_OK;
    return m_bEntryOpen;
}

int CUnzipFile::ReadCurrentFile(void* pBuf, UINT nCount)
{
    if (!m_bEntryOpen || !pBuf)
        return 0;
    // Callers take a short block for the end of the entry, so fill the
    // buffer unless the entry ends or fails.
    UINT nDone = 0;
    while (nDone < nCount) {
        const int n = unzReadCurrentFile(m_hUnzip, static_cast<char*>(pBuf) + nDone, nCount - nDone);
        if (n < 0) {
            m_bReadError = TRUE;
            break;
        }
        if (n == 0)
            break;
        nDone += static_cast<UINT>(n);
    }
    return static_cast<int>(nDone);
}

BOOL CUnzipFile::CloseCurrentFile()
{
    if (!m_bEntryOpen)
        return FALSE;
    m_bEntryOpen = FALSE;
    const int ret = unzCloseCurrentFile(m_hUnzip);
    return ret == UNZ_OK && !m_bReadError;
}

std::vector<CString> SplitSafeRelativePath(const CString& strName)
{
    std::vector<CString> parts;
    const std::string& s = strName.str();
    if (s.empty() || s.find('\0') != std::string::npos || s.find(':') != std::string::npos)
        return parts;
    // Split on every separator byte, trail bytes of double-byte characters
    // included: whatever the path mapping makes of such a byte, no component
    // can then climb out.
    size_t start = 0;
    for (;;) {
        const size_t end = s.find_first_of("\\/", start);
        const std::string_view part(s.data() + start, (end == std::string::npos ? s.size() : end) - start);
        if (part.empty() || part == "." || part == "..") {
            parts.clear();
            return parts;
        }
        parts.emplace_back(std::string(part));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

BOOL IsSafeRelativePath(const CString& strName)
{
    return !SplitSafeRelativePath(strName).empty();
}

BOOL IsLinkEntry(const unz_file_info& info)
{
    // Only an archive made on a Unix-like system keeps the file type in the
    // high half of the external attributes.
    constexpr uLong kMadeOnUnix = 3;
    constexpr uLong kTypeMask = 0170000, kLink = 0120000;
    return (info.version >> 8) == kMadeOnUnix && ((info.external_fa >> 16) & kTypeMask) == kLink;
}
