#include "data/BundleFile.h"

#include <cstring>
#include <string>

#include "platform/File.h"
#include "platform/SystemPath.h"
#include "platform/UnzipFile.h"
#include "platform/Zip.h"

namespace {

// The uncompressed bundle, in the application folder while it is unpacked.
const char kTempBundle[] = "BrevikBigFile.bvf";

}  // namespace

BOOL CBundleFile::Unpack(const CString& strArchive, const CString& strDest)
{
    if (strArchive.IsEmpty())
        return FALSE;
    // A bundle left by an earlier run must not be unpacked in place of this one.
    DeleteFile(kTempBundle);
    if (!Decompress(strArchive, kTempBundle))
        return FALSE;
    const BOOL bOk = UnpackEntries(kTempBundle, strDest);
    DeleteFile(kTempBundle);
    return bOk;
}

BOOL CBundleFile::Decompress(const CString& strSource, const CString& strTarget)
{
    if (strSource.IsEmpty() || strTarget.IsEmpty())
        return FALSE;
    try {
        CUnzip unzip(strSource);
        unzip.SwapSize(strTarget);
    } catch (const CZipException&) {
        // Nothing is logged; the caller only learns that it failed.
        return FALSE;
    }
    return TRUE;
}

BOOL CBundleFile::UnpackEntries(const CString& strBundle, const CString& strDest)
{
    CFile file;
    if (!file.Open(strBundle, CFile::modeRead))
        return FALSE;
    ULONGLONG nRemaining = file.GetLength();
    // Only a bundle longer than one header holds something to write.
    if (nRemaining <= HEADER_SIZE)
        return nRemaining == 0 || nRemaining == HEADER_SIZE;

    BOOL bOk = TRUE;
    std::string buffer;
    while (nRemaining > 0) {
        BYTE raw[HEADER_SIZE];
        if (nRemaining < HEADER_SIZE || file.Read(raw, HEADER_SIZE) != HEADER_SIZE)
            return FALSE;
        EntryHeader header;
        std::memcpy(header.szName, raw, NAME_SIZE);
        header.dwLength = DWORD(raw[512]) | (DWORD(raw[513]) << 8) | (DWORD(raw[514]) << 16) |
                          (DWORD(raw[515]) << 24);
        nRemaining -= HEADER_SIZE;
        // An entry larger than the buffer or the rest of the file: the bundle
        // is damaged and nothing after this point can be trusted.
        if (header.dwLength > MAX_ENTRY_SIZE || header.dwLength > nRemaining)
            return FALSE;
        buffer.resize(header.dwLength);
        if (header.dwLength && file.Read(buffer.data(), header.dwLength) != header.dwLength)
            return FALSE;
        nRemaining -= header.dwLength;
        if (!WriteEntry(header, buffer, strDest))
            bOk = FALSE;
    }
    return bOk;
}

BOOL CBundleFile::WriteEntry(const EntryHeader& header, std::string_view bytes, const CString& strDest)
{
    const size_t nName = strnlen(header.szName, NAME_SIZE);
    if (nName == NAME_SIZE)
        return FALSE;  // no terminator within the field
    CString strName(header.szName, static_cast<int>(nName));
    if (!IsSafeRelativePath(strName))
        return FALSE;
    strName.Replace('/', '\\');  // either separates folders
    const CString strPath = strDest + "\\" + strName;
    MakePath(strPath);
    return SaveFileAtomically(strPath, bytes);
}

BOOL CBundleFile::MakePath(const CString& strPath)
{
    // The backslash after a drive letter names the drive, not a folder.
    const int nDriveSlash = (strPath.GetLength() > 2 && strPath[1] == ':') ? 2 : -1;
    BOOL bOk = TRUE;
    for (int i = strPath.Find('\\'); i >= 0; i = strPath.Find('\\', i + 1)) {
        if (i == 0 || i == nDriveSlash)
            continue;
        bOk = CreateDirectory(strPath.Left(i));
    }
    return bOk;
}
