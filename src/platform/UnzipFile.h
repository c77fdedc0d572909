// Reads zip archives (news archives, update packages): entries in stored
// order, their names and sizes, and their bytes in blocks that come back
// short only at the end of an entry. Entry names are the stored bytes (GBK).
#pragma once

#include <minizip/unzip.h>

#include <vector>

#include "platform/CString.h"

class CUnzipFile
{
public:
    CUnzipFile() = default;
    // Opens the archive; IsOpen tells whether that worked.
    explicit CUnzipFile(const CString& strArchive);
    ~CUnzipFile();
    CUnzipFile(const CUnzipFile&) = delete;
    CUnzipFile& operator=(const CUnzipFile&) = delete;

    BOOL Open(const CString& strArchive);
    BOOL IsOpen() const { return m_hUnzip != nullptr; }
    void Close();

    // FALSE when the archive holds no (further) entry.
    BOOL GoToFirstFile();
    BOOL GoToNextFile();
    // Sizes and the name length of the current entry into *pInfo (may be
    // NULL); the name, NUL-terminated and cut to the buffer, into szFileName
    // when given.
    BOOL GetCurrentFileInfo(unz_file_info* pInfo, char* szFileName = nullptr, UINT nFileNameBufferSize = 0);

    BOOL OpenCurrentFile();
    // Bytes read into the buffer: nCount except at the end of the entry or
    // when its data is damaged (CloseCurrentFile then returns FALSE).
    int ReadCurrentFile(void* pBuf, UINT nCount);
    // FALSE when the entry was damaged or failed its checksum.
    BOOL CloseCurrentFile();

private:
    unzFile m_hUnzip = nullptr;
    BOOL m_bEntryOpen = FALSE;
    BOOL m_bReadError = FALSE;
};

// TRUE for a name that stays inside the folder it is joined to: relative,
// without a drive, without empty, "." or ".." components; "\" or "/"
// separate sub-folders. Names from archives and bundles are checked with it.
BOOL IsSafeRelativePath(const CString& strName);
// The components of a name IsSafeRelativePath accepts, split at every "\\"
// and "/" byte; empty for any other name.
std::vector<CString> SplitSafeRelativePath(const CString& strName);
// TRUE for an archive entry stored as a symbolic link.
BOOL IsLinkEntry(const unz_file_info& info);
