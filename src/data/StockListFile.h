// The stock list file "Group\TVGoods.dat": a signed 16-bit record count, then
// that many 653-byte stock records in ascending full-code order.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"

class CGoods;

// The file, relative to the application folder.
extern const char* const STOCK_LIST_FILE;
// A count is 16-bit signed: the file holds at most this many records.
constexpr int STOCK_LIST_MAX_RECORDS = 32767;

// The records of a stock list file's bytes, in file order: as many as the
// count says, or the whole records present when the file is shorter. A count
// below 1 or a file shorter than the count field gives none.
std::vector<std::unique_ptr<CGoods>> ParseStockList(std::string_view bytes);
// The same records read from the file a few at a time, so that the whole
// file is never held; FALSE (no records) when it cannot be opened.
// pbWhole (when given): TRUE when the count and the records filled the file
// exactly and every record read.
BOOL ReadStockListFile(const CString& strPath, std::vector<std::unique_ptr<CGoods>>& records,
                       BOOL* pbWhole = nullptr);
// The bytes of a stock list file holding the records in the given order
// (the first STOCK_LIST_MAX_RECORDS of them).
std::string BuildStockList(const std::vector<CGoods*>& records);
