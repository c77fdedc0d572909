// Settings files of sections and "key=value" lines. The file is a system
// path; a relative one lies in the application folder. Sections and keys are
// compared without regard to ASCII case; contents are GBK.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/CString.h"

// Copies the value (trimmed of blanks) or lpDefault into lpReturnedString,
// cut to nSize-1 bytes, and returns the bytes copied. A NULL key lists the
// section's keys, a NULL section lists the sections: each name ends with a
// NUL, the list with a second one; a list that does not fit is cut and the
// return is nSize-2.
DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                              LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
// The leading decimal number of the value (a sign allowed); nDefault when the
// key is absent, 0 when the value does not start with a number.
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault, LPCSTR lpFileName);
// Sets a key, creating the file and the section when needed; a NULL value
// deletes the key, a NULL key deletes the section. Every other line stays as
// it was. The file is rewritten atomically. A section, key or value that
// holds a line break is refused (FALSE, the file unchanged).
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
// A key and its value for WritePrivateProfileKeys; no value deletes the key.
using ProfileKeyValue = std::pair<CString, std::optional<CString>>;
// Sets several keys of one section, in order, in one rewrite of the file:
// all of them land or, FALSE, none (the file as it was). An empty key or a
// line break is refused as WritePrivateProfileString refuses it.
BOOL WritePrivateProfileKeys(LPCSTR lpAppName, const std::vector<ProfileKeyValue>& keys, LPCSTR lpFileName);

// The value as a CString, without length limit.
CString GetProfileText(LPCSTR section, LPCSTR key, LPCSTR def, LPCSTR file);

// The damaged lines of a settings file's bytes: lines that hold bytes no
// text has (NUL and the other control bytes but the tab), bytes that are
// neither GBK nor UTF-8, or text that is neither blank, a comment (";" or
// "#"), a section nor a "key=value" line. Their count; pRepaired gets the
// bytes without them (every other line as it was), pnFirstLine the number of
// the first (from 1).
int FindDamagedProfileLines(std::string_view bytes, std::string* pRepaired = nullptr, int* pnFirstLine = nullptr);

// A settings file read once, for a caller that reads many keys of it (a list
// of numbered sections): the values the functions above give, found through
// an index of the sections instead of a read of the file per key.
class CProfileSnapshot
{
public:
    CProfileSnapshot();
    ~CProfileSnapshot();
    // FALSE when the file is there but cannot be read; a missing file reads
    // as empty.
    BOOL Load(LPCSTR lpFileName);
    // As GetProfileText and GetPrivateProfileInt.
    CString GetText(LPCSTR section, LPCSTR key, LPCSTR def) const;
    UINT GetInt(LPCSTR section, LPCSTR key, int nDefault) const;

private:
    struct Index;
    std::optional<std::string_view> Find(LPCSTR section, LPCSTR key) const;
    std::unique_ptr<Index> m_pIndex;
};
