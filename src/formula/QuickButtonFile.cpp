#include "formula/QuickButtonFile.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/File.h"
#include "platform/StoreWatcher.h"
#include "platform/SystemPath.h"

namespace {

const char* const kFolder = ".\\Group";
const char* const kPath = ".\\Group\\DefaultZB.txt";

std::string JoinLines(const std::vector<CString>& names)
{
    std::string out;
    for (const CString& s : names) {
        out.append(static_cast<LPCSTR>(s), static_cast<size_t>(s.GetLength()));
        out += "\r\n";
    }
    return out;
}

// A write of new names: every bar that shows the file follows. A rename's
// writes are not told here: the rename is told with the formula list's
// change, once every file holds the new name, and each bar takes it in its
// place.
BOOL SaveButtonFile(const std::string& bytes)
{
    if (!SaveFileAtomically(kPath, bytes)) return FALSE;
    AnnounceStoreChange(STORED_INDICATOR_BUTTONS);
    return TRUE;
}

}  // namespace

const std::vector<CString>& DefaultIndicatorButtons()
{
    static const std::vector<CString> names{"BOLL", "CCI", "DMI", "EMA", "KDJ", "MACD", "MA", "OBV", "PSY", "WR"};
    return names;
}

namespace {

// Calls fn(pos, len) for the name of each line: its bytes without the line's
// end. Only a CR is taken off: a line ended by a lone LF or by nothing keeps
// its last character.
template <typename Fn>
void ForEachName(const std::string& bytes, const Fn& fn)
{
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos) end = bytes.size();
        size_t len = end - pos;
        if (len > 0 && bytes[pos + len - 1] == '\r') --len;
        fn(pos, len);
        pos = next;
    }
}

}  // namespace

std::vector<CString> SplitIndicatorLines(const std::string& bytes)
{
    std::vector<CString> names;
    ForEachName(bytes, [&](size_t pos, size_t len) { names.emplace_back(bytes.data() + pos, static_cast<int>(len)); });
    return names;
}

std::vector<CString> ReadIndicatorButtons(BOOL* pExists)
{
    CreateDirectory(kFolder);
    std::string bytes;
    const BOOL bExists = ReadWholeFile(kPath, bytes);
    if (pExists) *pExists = bExists;
    if (!bExists) return {};
    std::vector<CString> names = SplitIndicatorLines(bytes);
    if (names.size() < 2) SaveButtonFile(JoinLines(DefaultIndicatorButtons()));
    return names;
}

BOOL WriteIndicatorButtons(const std::vector<CString>& names)
{
    CreateDirectory(kFolder);
    return SaveButtonFile(JoinLines(names));
}

BOOL RenameIndicatorButton(const CString& strOld, const CString& strNew, IndicatorButtonsBefore* pBefore)
{
    if (pBefore) *pBefore = IndicatorButtonsBefore();
    std::string bytes;
    if (!ReadWholeFile(kPath, bytes)) {
        // A file there that cannot be read cannot take the new name either.
        if (FileExists(kPath)) return FALSE;
        const std::vector<CString>& defaults = DefaultIndicatorButtons();
        if (std::find(defaults.begin(), defaults.end(), strOld) == defaults.end()) return TRUE;
        std::vector<CString> names = defaults;
        std::replace(names.begin(), names.end(), strOld, strNew);
        CreateDirectory(kFolder);
        if (!SaveFileAtomically(kPath, JoinLines(names))) return FALSE;
        if (pBefore) pBefore->bWritten = TRUE;
        return TRUE;
    }
    // Every other byte stays, the line ends too.
    std::string out;
    size_t nDone = 0;
    bool bFound = false;
    const std::string_view old(strOld.GetString(), static_cast<size_t>(strOld.GetLength()));
    ForEachName(bytes, [&](size_t pos, size_t len) {
        if (std::string_view(bytes).substr(pos, len) != old) return;
        out.append(bytes, nDone, pos - nDone);
        out.append(strNew.GetString(), static_cast<size_t>(strNew.GetLength()));
        nDone = pos + len;
        bFound = true;
    });
    if (!bFound) return TRUE;
    out.append(bytes, nDone, std::string::npos);
    if (!SaveFileAtomically(kPath, out)) return FALSE;
    if (pBefore) {
        pBefore->bWritten = TRUE;
        pBefore->bExisted = TRUE;
        pBefore->bytes = std::move(bytes);
    }
    return TRUE;
}

BOOL RestoreIndicatorButtons(const IndicatorButtonsBefore& before)
{
    if (!before.bWritten) return TRUE;
    if (!before.bExisted) return DeleteFile(kPath);
    return SaveFileAtomically(kPath, before.bytes);
}
