// The three database import files of the HTTP data server: the shareholder
// file (TOP10_STOCKHOLDER_DETAIL_TAB), the stock-code file (STOCK_CODE_TAB)
// and the main-force file (PUBLIC_NEWS_TAB). Pure functions over the file's
// bytes: the header and the whole records, each record decoded and turned
// into the values of one table row.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Database.h"

enum DbImportKind
{
    IMPORT_HOLDER = 0,      // "GD10"
    IMPORT_STOCK_CODE = 1,  // "STB"
    IMPORT_MAIN_FORCE = 2,  // "ZLTC"
};

constexpr int IMPORT_HEADER_SIZE = 8;
constexpr int HOLDER_RECORD_SIZE = 148;
constexpr int STOCK_CODE_RECORD_SIZE = 24;
constexpr int MAIN_FORCE_RECORD_SIZE = 564;

// What one kind of import is: its request, files, table and texts.
struct DbImportFormat
{
    DbImportKind nKind;
    const char* pszKind;          // the getfile kind
    const char* pszServerFile;    // path on the data server, no leading slash
    const char* pszTempFile;      // under the application folder
    int nHeaderSize;              // 0: no header
    int nRecordSize;
    const char* pszSettingsKey;   // section Receive; NULL: none
    const char* pszInsertSql;     // one row, every value a parameter
    const char* pszDownloadState; // step line while downloading
    const char* pszDownloadText;  // message line, takes the percent
    const char* pszProcessState;  // step line while inserting
    const char* pszProcessText;   // message line, takes the percent
};

const DbImportFormat& GetDbImportFormat(DbImportKind nKind);

// The statements that make the three tables when they are missing.
extern const char* const DB_IMPORT_SCHEMA;

// A shareholder record, 148 bytes.
struct HolderDetailRecord
{
    int32_t m_nCorpId;
    int32_t m_nSeq;
    CString m_strHolderName;    // at most 100 bytes
    float m_fVolHolded;
    float m_fHoldRate;
    CString m_strHoldType;      // at most 10 bytes; a number or empty
    CString m_strChangedDate;   // at most 19 bytes
};

// A stock-code record, 24 bytes.
struct StockCodeRecord
{
    CString m_strCode;  // at most 8 bytes
    CString m_strName;  // at most 12 bytes
    int32_t m_nCorpId;
};

// A main-force record, 564 bytes.
struct MainForceRecord
{
    CString m_strCode;          // at most 8 bytes
    CString m_strReleasedDate;  // at most 19 bytes
    int32_t m_nMarket;
    CString m_strSalesName[5];  // ideographic spaces removed, at most 100 bytes
    float m_fTotalMoney[5];
};

// The caller passes a pointer to a whole record of the kind's size.
HolderDetailRecord DecodeHolderRecord(const BYTE* p);
StockCodeRecord DecodeStockCodeRecord(const BYTE* p);
MainForceRecord DecodeMainForceRecord(const BYTE* p);

// What becomes of a record.
enum DbRowResult
{
    ROW_INSERT = 0,  // the row's values are ready
    ROW_SKIP = 1,    // not a row at all (a stock code of another length)
    ROW_REFUSE = 2,  // a row the table cannot take (a number field that is no number)
};

// The values of a record's table row, in the order of the kind's insert.
DbRowResult HolderRecordToRow(const HolderDetailRecord& rec, CDbRow& row);
DbRowResult StockCodeRecordToRow(const StockCodeRecord& rec, CDbRow& row);
DbRowResult MainForceRecordToRow(const MainForceRecord& rec, CDbRow& row);
// Decodes the record at p (a whole record of the kind) and builds its row.
DbRowResult ImportRecordToRow(DbImportKind nKind, const BYTE* p, CDbRow& row);

// A downloaded file: its header text (up to its first NUL, empty for a kind
// without header) and where its whole records lie. FALSE when the file is
// shorter than its header; bytes after the last whole record are ignored.
struct DbImportFile
{
    CString strHeader;
    std::string_view records;  // nCount whole records
    int nCount = 0;
};
BOOL SplitImportFile(DbImportKind nKind, std::string_view bytes, DbImportFile& file);

// Helpers shared with the tests: the text of a fixed field up to its first
// NUL; a float printed with n decimals and read back (the precision the
// rows keep); the value of a decimal number text.
CString ReadFieldText(const BYTE* p, int nSize);
double RoundFloatField(float f, int nDecimals);
BOOL ParseNumberText(const CString& strText, CDbValue& value);
