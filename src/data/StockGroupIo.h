// Internals shared by the sector object and the sector file functions.
#pragma once

#include <vector>

#include "platform/CString.h"

class CGoods;

namespace stockgroup {

// A class or sector name that may become part of a path: not empty, not "."
// or "..", and free of path separators, so no name leaves its folder.
BOOL IsSafeName(const CString& strName);
BOOL IsSystemClass(const CString& strClass);
// Application folder + class + "\" (no trailing backslash with bSlash FALSE).
CString ClassFolder(const CString& strClass, BOOL bSlash = TRUE);
// Class folder + sector + ".BLK"; empty when a name is unsafe.
CString GroupFilePath(const CString& strClass, const CString& strGroup);

// Reads a sector file: FALSE when it cannot be read. `codes` gets the 32-bit
// codes after nSkip header bytes and stays empty when the file holds no more
// than the header or the rest is not a whole number of codes; *pnSize gets
// the file's length.
BOOL ReadCodes(const CString& sysPath, int nSkip, std::vector<DWORD>& codes, size_t* pnSize = nullptr);

// The stock record of a full code: the stock table's, or a new record
// offered to the table; one the table refuses stays alive for the rest of the
// run and is handed out again for the same code.
CGoods* ResolveStock(int nFullCode);

}  // namespace stockgroup
