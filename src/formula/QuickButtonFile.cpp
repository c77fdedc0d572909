#include "formula/QuickButtonFile.h"

#include <string>

#include "platform/File.h"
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

}  // namespace

const std::vector<CString>& DefaultIndicatorButtons()
{
    static const std::vector<CString> names{"BOLL", "CCI", "DMI", "EMA", "KDJ", "MACD", "MA", "OBV", "PSY", "WR"};
    return names;
}

std::vector<CString> SplitIndicatorLines(const std::string& bytes)
{
    std::vector<CString> names;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos) end = bytes.size();
        size_t len = end - pos;
        // Only a CR is taken off: a line ended by a lone LF or by nothing
        // keeps its last character.
        if (len > 0 && bytes[pos + len - 1] == '\r') --len;
        names.emplace_back(bytes.data() + pos, static_cast<int>(len));
        pos = next;
    }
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
    if (names.size() < 2) SaveFileAtomically(kPath, JoinLines(DefaultIndicatorButtons()));
    return names;
}

BOOL WriteIndicatorButtons(const std::vector<CString>& names)
{
    CreateDirectory(kFolder);
    std::string bytes;
    if (!ReadWholeFile(kPath, bytes)) return FALSE;
    return SaveFileAtomically(kPath, JoinLines(names));
}
