/*
 * Stores the records of a downloaded file in the database and works out which dates the next
 * download asks for. OpenImportDatabase has to succeed first, since InsertImportRows prepares its
 * statement against the tables made there. The date functions pass dates as yyyymmdd integers,
 * which compare in calendar order.
 */
#include "net/DbImport.h"

#include "platform/DateTime.h"

// A database that is already open is reused and strPath is then ignored; a failed schema script
// closes it in that case too.
BOOL OpenImportDatabase(CDatabase& db, const CString& strPath)
{
    if (!db.IsOpen() && !db.Open(strPath)) return FALSE;
    if (!db.ExecuteScript(DB_IMPORT_SCHEMA)) {
        db.Close();
        return FALSE;
    }
    return TRUE;
}

BOOL InsertImportRows(CDatabase& db, DbImportKind nKind, const DbImportFile& file,
                      const std::function<void(int)>& onRow, DbImportCounts* pCounts)
{
    DbImportCounts counts;
    // Zeroed before Prepare can fail, so the caller sees no old counts after FALSE.
    if (pCounts) *pCounts = counts;
    const DbImportFormat& fmt = GetDbImportFormat(nKind);
    CDbStatement insert;
    if (!db.Prepare(fmt.pszInsertSql, insert)) return FALSE;
    // One statement per row as before, inside one transaction so that a
    // large file does not wait for the disk once per row.
    const BOOL bTransaction = db.BeginTransaction();
    const auto* pRecords = reinterpret_cast<const BYTE*>(file.records.data());
    CDbRow row;
    for (int i = 0; i < file.nCount; ++i) {
        const DbRowResult result =
            ImportRecordToRow(nKind, pRecords + static_cast<size_t>(i) * static_cast<size_t>(fmt.nRecordSize), row);
        if (result == ROW_SKIP) {
            ++counts.nSkipped;
            continue;
        }
        if (onRow) onRow(i);
        // A record refused by the number check never reaches ExecuteRow, and is counted together
        // with rows the database rejects.
        if (result == ROW_INSERT && insert.ExecuteRow(row))
            ++counts.nInserted;
        else
            ++counts.nRefused;
    }
    insert.Finalize();
    if (bTransaction) db.CommitTransaction();
    if (pCounts) *pCounts = counts;
    return TRUE;
}

BOOL IsImportDateKey(const CString& strValue)
{
    if (strValue.GetLength() != 8) return FALSE;
    for (int i = 0; i < 8; ++i)
        if (strValue[i] < '0' || strValue[i] > '9') return FALSE;
    const int nDate = atoi(strValue);
    const int nYear = nDate / 10000, nMonth = nDate / 100 % 100, nDay = nDate % 100;
    if (nYear < 1900 || nMonth < 1 || nMonth > 12 || nDay < 1) return FALSE;
    // A day the month does not have (20100230) is no date.
    return AddCalendarDays(nDate, 0) == nDate;
}

// The day may leave its month, and CTime carries it over: 20100125 plus 30 is passed as January 55
// and gives 20100224.
int AddCalendarDays(int nDate, int nDays)
{
    // Noon keeps a daylight-saving shift from moving the date.
    const CTime t(nDate / 10000, nDate / 100 % 100, nDate % 100 + nDays, 12, 0, 0);
    return t.GetDateInt();
}

// For trading date 20100310, no valid key gives "2010020820100310". Key 20100301 would reach
// 20100331, is capped, and gives "2010030120100310".
CString GetImportDateRange(const CString& strLastRecv, int nTradeDate)
{
    int nFrom, nTo;
    if (!IsImportDateKey(strLastRecv)) {
        nFrom = AddCalendarDays(nTradeDate, -30);
        nTo = nTradeDate;
    } else {
        nFrom = atoi(strLastRecv);
        nTo = AddCalendarDays(nFrom, 30);
        if (nTo > nTradeDate) nTo = nTradeDate;
    }
    CString s;
    s.Format("%04d%02d%02d%04d%02d%02d", nFrom / 10000, nFrom / 100 % 100, nFrom % 100, nTo / 10000, nTo / 100 % 100,
             nTo % 100);
    return s;
}

// Only an exact match counts, so an invalid key or one naming another day returns FALSE.
BOOL IsImportUpToDate(const CString& strLastRecv, int nTradeDate)
{
    if (!IsImportDateKey(strLastRecv)) return FALSE;
    CString strToday;
    strToday.Format("%04d%02d%02d", nTradeDate / 10000, nTradeDate / 100 % 100, nTradeDate % 100);
    return strLastRecv == strToday;
}
