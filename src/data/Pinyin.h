// Pinyin initials of stock names: what users type to find a stock by name.
#pragma once

#include <vector>

#include "platform/CString.h"

class CGoods;

// The initials of an 8-byte GBK name (NUL-padded). Characters outside the
// level-1 ranges are looked up in `table`, the lines of the character table
// (an initial letter followed by the characters that have it).
CString MakePinyinInitials(const char* pszName8, const std::vector<CString>& table);

// Rewrites the record's m_strPinyin from its m_szName with the application's
// character table.
void MakePinyinInitials(CGoods& goods);

// Reads the character table "Hzk.dat" (a system path), one entry per line,
// into `table`; a missing file leaves it empty and returns FALSE.
BOOL LoadPinyinTable(const CString& sysPath, std::vector<CString>& table);
