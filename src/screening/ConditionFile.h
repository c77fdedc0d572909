// Condition files: a u16 count and that many condition records, in one of
// the three condition folders under the application folder. Each folder's
// loader makes the classes its dialog offers and stops at any other type
// code; a record cut short by the end of the file is dropped.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/CString.h"
#include "screening/XGCondition.h"

enum ConditionFolder : short {
    COND_FOLDER_QUICK = 0,  // data\快速指标选股\ .
    COND_FOLDER_SUPER = 1,  // data\超级指标选股\ .
    COND_FOLDER_TECH = 2,   // data\技术指标选股\ .
};

using ConditionList = std::vector<std::unique_ptr<CXGCondition>>;

// The folder (application folder, "data\...\") of a folder number; any number
// but 1 and 2 is the quick folder.
CString GetConditionFolder(int nFolder);
// The file of a condition list's name in a folder.
CString GetConditionFilePath(int nFolder, const CString& strName);
// The saved names of a folder: file names up to their first ".", sorted.
std::vector<CString> ListConditionNames(int nFolder);

// The class a folder's loader makes for a type code, or NULL.
std::unique_ptr<CXGCondition> MakeCondition(int nFolder, int nType);

// Appends the whole records of the bytes to the list.
void ParseConditionFile(const std::string& bytes, int nFolder, ConditionList& conditions);
// Empties the list and reads the file; FALSE when it cannot be read.
BOOL ReadConditionFile(const CString& strPath, int nFolder, ConditionList& conditions);
std::string MakeConditionFile(const std::vector<const CXGCondition*>& conditions);
// Creates the folder when needed and replaces the file whole.
BOOL WriteConditionFile(const CString& strPath, const std::vector<const CXGCondition*>& conditions);

// Every saved condition file of the three folders: its folder number and
// path.
std::vector<std::pair<int, CString>> ListConditionFiles();
// The bytes of a condition file of the folder with every condition of the
// indicator strOld naming strNew (an indicator renamed); FALSE when none
// names it, or the bytes do not read whole (such a file is left as it is).
BOOL RenameConditionIndicator(const std::string& bytes, int nFolder, const CString& strOld, const CString& strNew,
                              std::string& out);
