// The text form of an account: one tab-separated line per record, written by
// the export and read back by the import.
#pragma once

#include <string>
#include <vector>

#include "portfolio/AccountFile.h"

// The line of one record (ended by "\r\n"), with the stock's name; empty for
// a record type outside 1 to 7.
CString FormatAccountLine(const AccountRecord& rec, const CString& strName);
// The record of one line (the line end removed); FALSE for a line whose
// operation word is none of the seven or whose date does not hold three
// numbers. Buys and sells take the tax rate and handling charge of the
// current settings.
BOOL ParseAccountLine(const CString& strLine, AccountRecord& rec);
// Every record of a text, in line order.
std::vector<AccountRecord> ParseAccountText(const std::string& text);
