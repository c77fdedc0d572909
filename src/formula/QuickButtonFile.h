// The indicator quick buttons of the single-stock page, kept between runs in
// ".\Group\DefaultZB.txt": one indicator name per line, lines ended by CR LF.
// A bar without the file shows the ten defaults; a choice of buttons creates
// it, and so does a rename of one of the defaults, as the defaults under
// their new names.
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
// Replaces the file's names, making the file when there is none (the user's
// choice is kept for every bar and the next start); FALSE when nothing was
// written.
BOOL WriteIndicatorButtons(const std::vector<CString>& names);
// What a rename replaced, so that it can be put back.
struct IndicatorButtonsBefore
{
    BOOL bWritten = FALSE;
    BOOL bExisted = FALSE;  // FALSE: the rename created the file
    std::string bytes;
};
// An indicator renamed: every line of an existing file naming strOld names
// strNew, the other bytes as they were; without the file, a rename of one of
// the defaults creates it as the defaults renamed (the bar shows them, and
// they must name the indicator after a restart). TRUE when that is what the
// file now says (nothing to write when no line names strOld); FALSE when it
// could not be written, the file as it was. *pBefore tells what to put back.
BOOL RenameIndicatorButton(const CString& strOld, const CString& strNew, IndicatorButtonsBefore* pBefore);
// Puts back what RenameIndicatorButton wrote (a file it created goes).
BOOL RestoreIndicatorButtons(const IndicatorButtonsBefore& before);
// The names of a file's bytes: lines split at LF, a CR before the LF taken
// off (only when present), an unterminated last line kept whole.
std::vector<CString> SplitIndicatorLines(const std::string& bytes);
