// The bundle file: a folder tree packed as one file (each file's relative
// name and bytes, one after the other), compressed as a whole. The sector
// package arrives as such a bundle and is unpacked into the Group folder.
#pragma once

#include <string_view>

#include "platform/CString.h"

class CBundleFile
{
public:
    enum : UINT {
        NAME_SIZE = 512,
        HEADER_SIZE = 516,            // name, then the length (uint32 LE)
        MAX_ENTRY_SIZE = 5242880,     // the unpacking buffer
        // Bounds of what one bundle may unpack to: the sector package is a
        // few hundred small files a folder or two deep.
        MAX_BUNDLE_SIZE = 64u << 20,  // the uncompressed bundle
        MAX_ENTRIES = 4096,
        MAX_FOLDER_DEPTH = 32,        // folders in one entry's name
    };

    // One entry's header as stored: the name is GBK, NUL-padded, with "\"
    // between folders.
    struct EntryHeader
    {
        char szName[NAME_SIZE];
        DWORD dwLength;
    };

    // Decompresses the archive and writes its files under strDest. TRUE when
    // every entry was written; FALSE when the archive path is empty, the
    // archive does not decompress or inflates beyond MAX_BUNDLE_SIZE, the
    // bundle is damaged or holds more than MAX_ENTRIES entries (entries after
    // that point are not read) or an entry was refused or could not be
    // written (the others are still written).
    BOOL Unpack(const CString& strArchive, const CString& strDest);
    // Decompresses strSource into strTarget; FALSE when a path is empty or
    // the data does not decompress within MAX_BUNDLE_SIZE bytes.
    BOOL Decompress(const CString& strSource, const CString& strTarget);
    // Writes one entry's file under strDest. Names that would leave strDest
    // (absolute, with a drive, "..") or lie more than MAX_FOLDER_DEPTH
    // folders deep are refused.
    BOOL WriteEntry(const EntryHeader& header, std::string_view bytes, const CString& strDest);
    // Creates every folder on the path up to its last backslash, in one walk
    // (nothing when the folder is there already). A drive is never created.
    BOOL MakePath(const CString& strPath);

    // FALSE: the entries' files are written without forcing them to the
    // disk, for a caller that makes the whole unpacked set durable at once.
    BOOL m_bDurable = TRUE;

private:
    BOOL UnpackEntries(const CString& strBundle, const CString& strDest);
};
