// The indicator quick buttons of the single-stock page, kept between runs in
// ".\Group\DefaultZB.txt": one indicator name per line, lines ended by CR LF.
// The program never creates the file; it reads and rewrites an existing one.
#pragma once

#include <string>
#include <vector>

#include "platform/CString.h"

// The ten names of a new bar.
const std::vector<CString>& DefaultIndicatorButtons();
// The names in file order; *pExists tells whether the file was there. A file
// of fewer than two lines is rewritten with the defaults (the names read are
// still returned).
std::vector<CString> ReadIndicatorButtons(BOOL* pExists = nullptr);
// Replaces an existing file's names (nothing when there is no file); FALSE
// when nothing was written.
BOOL WriteIndicatorButtons(const std::vector<CString>& names);
// An indicator renamed: every line of an existing file naming strOld names
// strNew, the other bytes as they were. TRUE when that is what the file now
// says (nothing to write when there is no file or no such line); FALSE when
// it could not be written, the file as it was. *pBefore gets the bytes a
// rewrite replaced (empty when nothing was written).
BOOL RenameIndicatorButton(const CString& strOld, const CString& strNew, std::string* pBefore);
// Writes back bytes RenameIndicatorButton replaced.
BOOL RestoreIndicatorButtons(const std::string& bytes);
// The names of a file's bytes: lines split at LF, a CR before the LF taken
// off (only when present), an unterminated last line kept whole.
std::vector<CString> SplitIndicatorLines(const std::string& bytes);
