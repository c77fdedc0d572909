// Account files of the older format ("PRV\HH" + name + ".DAT": an 8-byte
// password and 128-byte records) turned once into account files of the
// current format.
#pragma once

#include <string>
#include <vector>

#include "portfolio/AccountFile.h"

constexpr int OLD_ACCOUNT_HEADER_SIZE = 8;
constexpr int OLD_ACCOUNT_RECORD_SIZE = 128;

// The header and records of the current format from an old file's bytes
// (whole records only; records of unknown old types are dropped).
void ConvertOldAccountBytes(const std::string& bytes, AccountFileHeader& header, std::vector<AccountRecord>& records);

// Unless GPGL/TRANSLATEOLDFILE is "YES": converts every old file of the
// folder's "PRV" into "user\account". An account file that exists already is
// left alone (its records may be newer than the old file's). The setting
// becomes "YES" unless a converted file could not be written; the names of
// those go into pFailed so the caller can tell the user, and the next run
// tries them again.
void ConvertOldAccounts(const CString& strFolder, std::vector<CString>* pFailed);
