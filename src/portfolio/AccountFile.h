// The account file of the portfolio account book: a 40-byte header and the
// account's operations, one 124-byte record each, in the order they were
// entered. Little-endian, packed; texts are GBK and NUL-terminated inside
// their fields. Every change rewrites the whole file through a temporary
// file, so a failed write leaves the previous file as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"

#pragma pack(push, 1)
struct AccountFileHeader
{
    char magic[8];        // "HRMANA"; never checked on reading
    int32_t version;      // 2; 1 marks an older file without a currency
    int32_t dataLength;   // record count x 124
    char password[14];    // NUL-padded; 14 bytes fill it without terminator
    char currency[10];    // "CN", "USA", "HK" or "OTHER"
};

struct AccountRecord
{
    int32_t sequence;     // 1 for the first record, then the last one's + 1
    int32_t date;         // seconds since 1970 (local midnight as a date picker gives it)
    int16_t type;         // OP_DEPOSIT .. OP_RIGHTS
    char code[10];        // "%07ld" full code; empty for deposits and withdrawals
    float price;
    int32_t quantity;
    float rate;           // tax rate as a fraction (buy, sell) or the amount per 10 shares
    float fee;
    double amount;
    char remark[80];
};
#pragma pack(pop)
static_assert(sizeof(AccountFileHeader) == 40, "account file header is 40 bytes");
static_assert(sizeof(AccountRecord) == 124, "account record is 124 bytes");

// The entry of the stock choice lists of the operation dialogs.
struct StockEntry
{
    char name[30];
    char code[8];
};

// Record types.
enum : int16_t {
    OP_DEPOSIT = 1,
    OP_WITHDRAW = 2,
    OP_BUY = 3,
    OP_SELL = 4,
    OP_DIVIDEND = 5,
    OP_BONUS = 6,
    OP_RIGHTS = 7,
};

constexpr int ACCOUNT_HEADER_SIZE = 40;
constexpr int ACCOUNT_RECORD_SIZE = 124;
constexpr int ACCOUNT_NAME_MAX = 16;      // bytes of GBK text
constexpr int ACCOUNT_PASSWORD_MAX = 14;  // bytes
constexpr int ACCOUNT_REMARK_MAX = 79;    // bytes of GBK text a record keeps (then its NUL)
constexpr int ACCOUNT_CURRENCY_COUNT = 4;

// What reading an account file found.
enum : int {
    ACCOUNT_READ_OK = 0,
    ACCOUNT_MISSING = 1,   // the file cannot be opened
    ACCOUNT_DAMAGED = 2,   // short header or fewer record bytes than the header says
};

// Texts of the account book's file failures.
extern const char* const kNoSuchAccountText;      // "不存在此用户！"
extern const char* const kAccountFileErrorText;   // "打开用户资金管理文件出错，操作失败！"
extern const char* const kAccountSaveErrorText;   // a write that did not reach the disk

// "user\account\HH" + name + ".dat" in the folder (which ends with a backslash).
CString AccountFilePath(const CString& strFolder, const CString& strName);
// The folder "user\account\" in the folder.
CString AccountFolder(const CString& strFolder);
// The application folder with a trailing backslash.
CString PortfolioFolder();
// A name typed by the user becomes part of a file name: no separators, no
// characters a file name cannot hold, no "..".
BOOL IsValidAccountName(const CString& strName);
// The message for a name IsValidAccountName refuses.
extern const char* const kAccountNameCharsText;

// Reads the header and the records (dataLength / 124 of them; a remainder is
// dropped). On failure header and records are left as they were.
int ReadAccountFile(const CString& strPath, AccountFileHeader& header, std::vector<AccountRecord>& records);
// Reads only the 40-byte header; FALSE when the file cannot be opened or is shorter.
BOOL ReadAccountHeader(const CString& strPath, AccountFileHeader& header);
// Replaces the file whole with the header (dataLength recomputed) and the
// records; FALSE when it could not be written (the old file stays as it was).
BOOL SaveAccountFile(const CString& strPath, const AccountFileHeader& header,
                     const std::vector<AccountRecord>& records);
// Replaces the file whole with these bytes (header and record bytes as given).
BOOL SaveAccountBytes(const CString& strPath, const AccountFileHeader& header, const std::string& records);

// A header of a new account: magic, version 2, no records, the password and
// the currency's header text.
AccountFileHeader MakeAccountHeader(const CString& strPassword, int nCurrency);
// The stored password: up to the first NUL or the 14th byte.
CString GetHeaderPassword(const AccountFileHeader& header);
// Puts a password (at most 14 bytes are kept) into the field, NUL-padded.
void SetHeaderPassword(AccountFileHeader& header, const CString& strPassword);
// 0 to 3 from the header's currency text; any other text gives 0.
int CurrencyIndexFromHeader(const AccountFileHeader& header);
void SetHeaderCurrency(AccountFileHeader& header, int nCurrency);
// "CN", "USA", "HK", "OTHER"; and the list texts "人民币", "美元", "港币", "混合币种".
const char* CurrencyHeaderText(int nCurrency);
const char* CurrencyListText(int nCurrency);

// The record's texts (up to their NUL, within the field) and setters that cut
// a text to what the field holds (9 and 79 bytes) and NUL-pad the rest.
CString GetRecordCode(const AccountRecord& rec);
CString GetRecordRemark(const AccountRecord& rec);
void SetRecordCode(AccountRecord& rec, const CString& strCode);
// The remark's first ACCOUNT_REMARK_MAX bytes at most, cut on a character's
// edge (half a double-byte character is never kept).
void SetRecordRemark(AccountRecord& rec, const CString& strRemark);
// A record of zeros.
AccountRecord MakeEmptyRecord();
// The record's date as a local date "%Y-%m-%d".
CString FormatRecordDate(int32_t date);

// Shares of the stock held strictly before the time: buys add, sells take
// away (the sum may go negative), bonus shares and rights issues without a
// quantity add the holding before their own time x rate / 10, truncated.
int CountSharesBefore(int32_t time, const char* pszCode, const AccountRecord* pRecords, int nCount);

// A value truncated toward zero into 32 bits (NaN gives 0).
int TruncToInt(double d);

// A = C / H, kept in double: a single-precision average times a million
// shares is off by yuan; no holding has no average (0).
double AverageCost(double dCost, int nShares);

// The running average cost of one stock over its records in list order.
struct CCostBasis
{
    int m_nShares = 0;      // H
    double m_dCost = 0;     // C
    double m_dAverage = 0;  // A
    void Apply(const AccountRecord& rec);
    // A = C / H; no holding has no average (0).
    void Average();
};

// The average cost per share of the stock in the account named by
// GPGL/CurrentAccount; 0 for every failure and for a negative or undefined result.
float CalcAverageCost(const char* pszCode);

// qsort comparison of two StockEntry by their six-digit code.
int CompareStockEntryCode(const void* a, const void* b);

// The name of the stock of a full-code text, empty when the table lacks it.
CString LookupStockName(const CString& strCode);
