// The names of the sector indexes, "Group\板块指数.BIM": a bare array of
// fixed records, each with its code in the first four bytes (little-endian)
// and its name from byte 12 to the first NUL or the record's end.
#pragma once

#include <string>
#include <vector>

#include "platform/CString.h"

constexpr int SECTOR_INDEX_RECORD_SIZE = 16472;
// The folder of the sector indexes' lists ("Group\板块指数"), beside which
// the names lie: a change of this class concerns the names too.
constexpr char SECTOR_INDEX_CLASS[] = "板块指数";
constexpr int SECTOR_INDEX_NAME_OFFSET = 12;

// Reads the file's bytes into two parallel tables in file order, a leading
// "_" dropped from each name. FALSE, both tables empty, when the bytes are
// not one or more whole records.
BOOL ReadSectorIndexRecords(const std::string& bytes, std::vector<int>& codes, std::vector<CString>& names);

// The name of the first entry with the code; FALSE, the name left as it
// was, when no entry has it.
BOOL FindSectorIndexName(const std::vector<int>& codes, const std::vector<CString>& names, int nCode,
                         CString& strName);
