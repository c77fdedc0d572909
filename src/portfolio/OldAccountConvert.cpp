/*
 * Turns account files of the older fixed-record layout into current ones, as a step that a profile
 * setting marks as done. ConvertOldAccounts lists the old folder, passes each file's bytes to
 * ConvertOldAccountBytes, and saves the header and records that come back. The conversion itself
 * touches no file. One old record may become two new ones, or none, so sequence numbers are given
 * out as records are added and not taken from the old position.
 */
#include "portfolio/OldAccountConvert.h"

#include <cstring>

#include "platform/DateTime.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

namespace {

constexpr char kIniFile[] = "TVORK.ini";

#pragma pack(push, 1)
// Laid over 128 raw bytes, so field order and sizes must stay as they are. The number in value20
// to value32 is the byte offset: 4 + 4 + 2 + 10 puts the first at 20. What each of them means
// depends on type.
struct OldAccountRecord
{
    int32_t reserved1;
    int32_t date;         // YYYYMMDD
    int16_t type;         // 0 buy, 1 sell, 2 deposit, 3 withdrawal, 4 dividend/bonus, 5 rights
    char code[10];
    int32_t value20;      // shares (0, 1); rights price as a whole number (5)
    float value24;        // price (0, 1); bonus per 10 (4); rights per 10 (5 with value28 0)
    float value28;        // tax rate (0, 1); rights per 10 (5)
    float value32;        // money (0..3); dividend per 10 (4); rights price (5 with value28 0)
    char reserved2[10];
    char remark[82];
};
#pragma pack(pop)
static_assert(sizeof(OldAccountRecord) == OLD_ACCOUNT_RECORD_SIZE, "old account record is 128 bytes");

CString FieldText(const char* p, size_t n)
{
    // A field filled to its last byte has no terminator, so the length is bounded by the field.
    return CString(p, static_cast<int>(strnlen(p, n)));
}

// Local midnight of YYYYMMDD; years before 1976 were written a century short.
int32_t OldDateToTime(int32_t nDate)
{
    // 19050312 has the year 1905, below 1976, and becomes 20050312; 19990105 stays as it is.
    if (nDate / 10000 < 1976) nDate += 1000000;
    return static_cast<int32_t>(CTime(nDate / 10000, nDate / 100 % 100, nDate % 100, 0, 0, 0).GetTime());
}

}  // namespace

// Bytes shorter than the header still give a header, with an empty password and no records.
void ConvertOldAccountBytes(const std::string& bytes, AccountFileHeader& header, std::vector<AccountRecord>& records)
{
    records.clear();
    CString strPassword;
    if (bytes.size() >= OLD_ACCOUNT_HEADER_SIZE) strPassword = FieldText(bytes.data(), OLD_ACCOUNT_HEADER_SIZE);
    header = MakeAccountHeader(strPassword, 0);
    std::memset(header.currency, 0, sizeof header.currency);
    // Division drops a partial record at the end: 300 bytes after the header give 2 records, and
    // the last 44 bytes are ignored.
    const size_t nCount =
        bytes.size() < OLD_ACCOUNT_HEADER_SIZE ? 0 : (bytes.size() - OLD_ACCOUNT_HEADER_SIZE) / OLD_ACCOUNT_RECORD_SIZE;
    // Takes the record by value, so the caller can alter its own copy and add it again under the
    // next number.
    auto add = [&records](AccountRecord rec) {
        rec.sequence = static_cast<int32_t>(records.size()) + 1;
        records.push_back(rec);
    };
    for (size_t i = 0; i < nCount; ++i) {
        OldAccountRecord old;
        // Copied out, since a record inside the string's bytes need not be aligned for its fields.
        std::memcpy(&old, bytes.data() + OLD_ACCOUNT_HEADER_SIZE + i * OLD_ACCOUNT_RECORD_SIZE, sizeof old);
        AccountRecord rec = MakeEmptyRecord();
        rec.date = OldDateToTime(old.date);
        SetRecordCode(rec, FieldText(old.code, sizeof old.code));
        SetRecordRemark(rec, FieldText(old.remark, sizeof old.remark));
        switch (old.type) {
        case 0:
        case 1:
            rec.type = old.type == 0 ? OP_BUY : OP_SELL;
            rec.price = old.value24;
            rec.quantity = old.value20;
            rec.rate = old.value28;
            rec.amount = old.value32;
            add(rec);
            break;
        case 2:
        case 3:
            rec.type = old.type == 2 ? OP_DEPOSIT : OP_WITHDRAW;
            // Cash movements belong to no stock, so the code and remark set above are cleared
            // again.
            SetRecordCode(rec, CString());
            SetRecordRemark(rec, CString());
            rec.amount = old.value32;
            add(rec);
            break;
        case 4:
            // One old entry can hold both a dividend and a bonus. With 3 in value32 and 2 in
            // value24 it becomes two records with consecutive numbers; with both zero it adds
            // nothing.
            if (old.value32 != 0) {
                rec.type = OP_DIVIDEND;
                rec.rate = old.value32;
                add(rec);
            }
            if (old.value24 != 0) {
                rec.type = OP_BONUS;
                rec.rate = old.value24;
                add(rec);
            }
            break;
        case 5:
            rec.type = OP_RIGHTS;
            // Rights come in two layouts, told apart by value28: when it is set it holds the rate
            // and value20 the price, otherwise value24 and value32 do.
            if (old.value28 != 0) {
                rec.rate = old.value28;
                rec.price = static_cast<float>(old.value20);
            } else {
                rec.rate = old.value24;
                rec.price = old.value32;
            }
            add(rec);
            break;
        default: break;
        }
    }
}

void ConvertOldAccounts(const CString& strFolder, std::vector<CString>* pFailed)
{
    char szDone[16] = {};
    // The default "NO" makes a missing setting mean that the conversion has yet to run.
    GetPrivateProfileString("GPGL", "TRANSLATEOLDFILE", "NO", szDone, sizeof szDone, kIniFile);
    if (CString(szDone) == "YES") return;
    BOOL bAllWritten = TRUE;
    const CString strOld = strFolder + "PRV\\";
    for (const CString& strFile : ListFolder(strOld, "HH*.DAT", LIST_FILES)) {
        const int dot = strFile.ReverseFind('.');
        // "HHabc.DAT" gives the account name "abc".
        const CString strName = (dot >= 0 ? strFile.Left(dot) : strFile).Mid(2);
        if (strName.IsEmpty() || !IsValidAccountName(strName)) continue;
        std::string bytes;
        if (!ReadWholeFile(strOld + strFile, bytes)) continue;
        const CString strTarget = AccountFilePath(strFolder, strName);
        // This also lets a repeated run pass over accounts an earlier run has already written.
        if (FileExists(strTarget)) continue;
        AccountFileHeader header;
        std::vector<AccountRecord> records;
        ConvertOldAccountBytes(bytes, header, records);
        if (!MakeSureDirectoryPathExists(strTarget) || !SaveAccountFile(strTarget, header, records)) {
            bAllWritten = FALSE;
            if (pFailed) pFailed->push_back(strName);
        }
    }
    // Set only after the whole loop, so one failed write keeps the conversion due at the next
    // start.
    if (bAllWritten) WritePrivateProfileString("GPGL", "TRANSLATEOLDFILE", "YES", kIniFile);
}
