#include "data/BundleFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/File.h"
#include "platform/Gbk.h"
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
        CUnzip unzip(strSource, MAX_BUNDLE_SIZE);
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
    BOOL bOk = TRUE;
    std::string buffer;
    for (UINT nEntries = 0; nRemaining > 0; ++nEntries) {
        if (nEntries == MAX_ENTRIES)
            return FALSE;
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
    // Bytes that are no GBK text name a file the program could never list,
    // move or remove by its name again.
    if (Utf8ToGbk(GbkToUtf8(strName)) != strName.str())
        return FALSE;
    const std::string_view name(header.szName, nName);
    if (std::count(name.begin(), name.end(), '\\') + std::count(name.begin(), name.end(), '/') > MAX_FOLDER_DEPTH)
        return FALSE;
    strName.Replace('/', '\\');  // either separates folders
    const CString strPath = strDest + "\\" + strName;
    MakePath(strPath);
    return m_bDurable ? SaveFileAtomically(strPath, bytes) : ReplaceFileUnflushed(strPath, bytes);
}

BOOL CBundleFile::MakePath(const CString& strPath)
{
    // A drive names another system's disk: nothing here to create.
    if (strPath.GetLength() > 2 && strPath[1] == ':')
        return FALSE;
    const int nLast = strPath.ReverseFind('\\');
    if (nLast <= 0)
        return TRUE;
    // Most entries go to a folder an earlier one made: one look settles it.
    // Otherwise the missing folders are made in one walk down the path, not
    // each prefix resolved anew.
    if (FolderExists(strPath.Left(nLast)))
        return TRUE;
    return MakeSureDirectoryPathExists(strPath);
}
