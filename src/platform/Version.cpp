#include "platform/Version.h"

namespace {
// The file version this build reports: major, minor, build, revision.
constexpr WORD kVersion[4] = {1, 80, 0, 0};
}  // namespace

CString GetProgramVersion()
{
    CString text;
    text.Format("%u.%u.%u.%u", kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
    return text;
}

void GetProgramVersionParts(WORD parts[4])
{
    for (int i = 0; i < 4; ++i) parts[i] = kVersion[i];
}
