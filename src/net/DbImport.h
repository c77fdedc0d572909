// Filling the application's database from the import files: the tables, the
// rows of one downloaded file, and the date window a download asks for.
#pragma once

#include <functional>

#include "net/DbImportRecords.h"

// Opens the database file (a system path) and makes the three tables when
// they are missing. FALSE when either fails; the database is then closed.
BOOL OpenImportDatabase(CDatabase& db, const CString& strPath);

struct DbImportCounts
{
    int nInserted = 0;  // rows the table took
    int nRefused = 0;   // rows the table (or the number check) refused
    int nSkipped = 0;   // records that are no row
};

// Inserts the records of a split file into the kind's table, one row per
// record; a refused row loses only itself. onRow(i) runs before the insert
// of every record i that yields a row. FALSE when the insert cannot be
// prepared (database not open, table missing).
BOOL InsertImportRows(CDatabase& db, DbImportKind nKind, const DbImportFile& file,
                      const std::function<void(int)>& onRow, DbImportCounts* pCounts = nullptr);

// A value of section Receive keys GDLastRecv and ZLLastRecv that counts as
// a date received: eight digits of a calendar date (yyyymmdd).
BOOL IsImportDateKey(const CString& strValue);
// The date YYYYMMDD moved by nDays calendar days.
int AddCalendarDays(int nDate, int nDays);
// The 16-character range argument "from" + "to" for the trading date:
// without a valid key the 30 days up to the trading date; with one, from
// the key's date on for 30 days, but not beyond the trading date.
CString GetImportDateRange(const CString& strLastRecv, int nTradeDate);
// The key already names the trading date.
BOOL IsImportUpToDate(const CString& strLastRecv, int nTradeDate);
