/*
 * Finds, lists, reads and writes the files that hold lists of screening conditions. On reading,
 * the bytes go to ParseWholeConditionFile, which asks MakeCondition for an object by folder and
 * type code and lets that object load its own fields. The same type code can mean another class in
 * another folder, so the folder number has to travel with the bytes. MakeConditionFile goes the
 * other way, and a rename is a full read, a change in memory and a new set of bytes.
 */
#include "screening/ConditionFile.h"

#include <algorithm>
#include <cstring>

#include "platform/File.h"
#include "platform/SystemPath.h"

CString GetConditionFolder(int nFolder)
{
    // The trailing backslash lets callers append a file name directly.
    const char* psz = nFolder == COND_FOLDER_SUPER  ? "data\\超级指标选股\\"
                      : nFolder == COND_FOLDER_TECH ? "data\\技术指标选股\\"
                                                    : "data\\快速指标选股\\";
    return GetAppFolder() + psz;
}

CString GetConditionFilePath(int nFolder, const CString& strName)
{
    return GetConditionFolder(nFolder) + strName + ".ind";
}

std::vector<CString> ListConditionNames(int nFolder)
{
    std::vector<CString> names;
    for (const CString& file : ListFolder(GetConditionFolder(nFolder), "*.ind", LIST_FILES)) {
        // "MACD.ind" becomes "MACD", the form GetConditionFilePath takes back.
        const int nDot = file.Find('.');
        names.push_back(nDot >= 0 ? file.Left(nDot) : file);
    }
    // The order is by byte value, so it does not follow the locale, and capitals come before small
    // letters.
    std::sort(names.begin(), names.end(),
              [](const CString& a, const CString& b) { return std::strcmp(a.GetString(), b.GetString()) < 0; });
    return names;
}

std::unique_ptr<CXGCondition> MakeCondition(int nFolder, int nType)
{
    // This folder leaves before the shared types below, so it holds range conditions and nothing
    // else. XG_RANGE gives CFieldRangeCond here, CLineRangeCond in the technical folder and NULL
    // in the quick one.
    if (nFolder == COND_FOLDER_SUPER) {
        if (nType == XG_RANGE) return std::make_unique<CFieldRangeCond>();
        return nullptr;
    }
    switch (nType) {
    case XG_PELLAN_LINE: return std::make_unique<CPellanLineCond>();
    case XG_CROSS: return std::make_unique<CCrossCond>();
    case XG_SAR: return std::make_unique<CSarCond>();
    case XG_TWR: return std::make_unique<CTwrCond>();
    default: break;
    }
    if (nFolder == COND_FOLDER_TECH) {
        if (nType == XG_RANGE) return std::make_unique<CLineRangeCond>();
        if (nType == XG_COLOR_TURN) return std::make_unique<CColorTurnCond>();
        return nullptr;
    }
    // Reached by the quick folder and by any unknown folder number, as in GetConditionFolder.
    switch (nType) {
    case XG_LINE_TREND: return std::make_unique<CLineTrendCond>();
    case XG_PRICE_CROSS: return std::make_unique<CPriceCrossCond>();
    case XG_LINE_LEVEL: return std::make_unique<CLineLevelCond>();
    default: return nullptr;
    }
}

namespace {

// Appends the whole records; TRUE when every record the count names read
// and no byte is left over.
BOOL ParseWholeConditionFile(const std::string& bytes, int nFolder, ConditionList& conditions)
{
    if (bytes.size() < 2) return FALSE;
    uint16_t nCount = 0;
    std::memcpy(&nCount, bytes.data(), 2);
    size_t pos = 2;
    for (int k = 0; k < nCount; ++k) {
        // The subtraction is unsigned and would wrap if pos passed the end, so Load must never
        // report more bytes used than it was given.
        if (bytes.size() - pos < 2) return FALSE;
        int16_t nType = 0;
        std::memcpy(&nType, bytes.data() + pos, 2);
        pos += 2;
        std::unique_ptr<CXGCondition> cond = MakeCondition(nFolder, nType);
        // No record length is stored, so an unknown type cannot be skipped: reading stops, and the
        // records already appended stay in the list.
        if (!cond) return FALSE;
        size_t nUsed = 0;
        if (!cond->Load(bytes.data() + pos, bytes.size() - pos, nUsed)) return FALSE;
        pos += nUsed;
        conditions.push_back(std::move(cond));
    }
    // Bytes left over give FALSE even though every counted record has been appended.
    return pos == bytes.size();
}

}  // namespace

void ParseConditionFile(const std::string& bytes, int nFolder, ConditionList& conditions)
{
    // The result is dropped on purpose of the partial read: the records before a bad one remain
    // usable.
    ParseWholeConditionFile(bytes, nFolder, conditions);
}

std::vector<std::pair<int, CString>> ListConditionFiles()
{
    std::vector<std::pair<int, CString>> files;
    for (const int nFolder : {COND_FOLDER_QUICK, COND_FOLDER_SUPER, COND_FOLDER_TECH})
        for (const CString& file : ListFolder(GetConditionFolder(nFolder), "*.ind", LIST_FILES))
            files.emplace_back(nFolder, GetConditionFolder(nFolder) + file);
    return files;
}

BOOL RenameConditionIndicator(const std::string& bytes, int nFolder, const CString& strOld, const CString& strNew,
                              std::string& out)
{
    ConditionList conditions;
    // A file that does not read whole would lose what follows on a rewrite.
    if (!ParseWholeConditionFile(bytes, nFolder, conditions)) return FALSE;
    BOOL bRenamed = FALSE;
    std::vector<const CXGCondition*> kept;
    for (const auto& cond : conditions) {
        // The pointer leads into the condition itself, so assigning through it renames in place;
        // it is checked because a condition may give none.
        CString* pName = cond->IndicatorName();
        if (pName && *pName == strOld) {
            *pName = strNew;
            bRenamed = TRUE;
        }
        // Conditions that are not renamed are kept too, in their old order, or the rewrite would
        // lose them. The pointers are borrowed from the list above, which outlives them.
        kept.push_back(cond.get());
    }
    if (!bRenamed) return FALSE;
    out = MakeConditionFile(kept);
    return TRUE;
}

BOOL ReadConditionFile(const CString& strPath, int nFolder, ConditionList& conditions)
{
    conditions.clear();
    std::string bytes;
    // On failure the list stays empty, while a file that breaks off midway still returns TRUE with
    // the records before the break.
    if (!ReadWholeFile(strPath, bytes)) return FALSE;
    ParseConditionFile(bytes, nFolder, conditions);
    return TRUE;
}

std::string MakeConditionFile(const std::vector<const CXGCondition*>& conditions)
{
    std::string out;
    // The count is 16 bits wide. With 70000 conditions it is capped at 65535, where a bare cast
    // would give 4464; the loop runs to the same count, so header and records agree.
    const uint16_t nCount = static_cast<uint16_t>(std::min<size_t>(conditions.size(), 0xFFFF));
    out.append(reinterpret_cast<const char*>(&nCount), 2);
    for (size_t k = 0; k < nCount; ++k) conditions[k]->Save(out);
    return out;
}

BOOL WriteConditionFile(const CString& strPath, const std::vector<const CXGCondition*>& conditions)
{
    // The path includes the file name; what follows the last backslash is not created as a folder.
    MakeSureDirectoryPathExists(strPath);
    return SaveFileAtomically(strPath, MakeConditionFile(conditions));
}
