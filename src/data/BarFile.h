// History bar files (day and minute bars, 56 bytes a bar) and the big-order
// file of the data tree, with the record merges that write downloads into them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/CString.h"

class CFile;

// One bar of a day file (".%dday") or minute file (".%dnmn"), little-endian;
// a file is a bare array of these in ascending date order.
struct BarFileRecord
{
    int32_t m_nDate;       // YYYYMMDD in day files, MMDDhhmm in minute files
    int32_t m_nOpen;       // prices x 1000
    int32_t m_nHigh;
    int32_t m_nLow;
    int32_t m_nClose;
    int32_t m_nAmount;
    int32_t m_nVolume;     // hands
    int32_t m_nPreClose;   // x 1000, 0 in index files
    int32_t m_nExtra1;     // index files: advancing + declining * 1024 + v(-5) * 1048576
    int32_t m_nExtra2;
    float m_fReserved[4];  // kept as the writer left them
};
static_assert(sizeof(BarFileRecord) == 56, "bar file record is 56 bytes");

// The in-memory bar.
struct BarRecord
{
    int32_t m_nDate;
    float m_fOpen;
    float m_fHigh;
    float m_fLow;
    float m_fClose;
    float m_fAmount;
    float m_fVolume;
    float m_fPreClose;
    int32_t m_nExtra1;
    int32_t m_nExtra2;
    float m_fReserved[4];

    static BarRecord FromFileRecord(const BarFileRecord& rec);
};
static_assert(sizeof(BarRecord) == 56, "bar record is 56 bytes");

// One big order of a ".bb" file (ascending by date, then time).
struct BigBillRecord
{
    int32_t m_nDate;       // YYYYMMDD
    int32_t m_nTime;
    int32_t m_nFullCode;
    int32_t m_nValue1;
    int32_t m_nValue2;
    float m_fAmount;
    int8_t m_cDirection;   // < 0 sell, > 0 buy, 0 neither
    uint8_t m_pad[3];
};
static_assert(sizeof(BigBillRecord) == 28, "big-order record is 28 bytes");

constexpr int BAR_FILE_RECORD_SIZE = 56;
constexpr int BIG_BILL_RECORD_SIZE = 28;
// The most bars of one file the program keeps (a chart's count is 16-bit):
// a day file longer than this is not history but damage.
constexpr int BAR_FILE_MAX_RECORDS = 32000;

// Whole records of a file's bytes; the bytes after the last whole record are
// ignored.
std::vector<BarFileRecord> ParseBarFileRecords(std::string_view bytes);
std::vector<BigBillRecord> ParseBigBillRecords(std::string_view bytes);
// Reads up to nCount records of nSize bytes from the file's position; the
// number of whole records read.
size_t ReadFileRecords(CFile& file, void* pBuffer, size_t nCount, size_t nSize);
// Opens a bar file for reading and gives its number of whole records (the
// bytes of a torn last record are not counted); FALSE when it cannot be
// opened.
BOOL OpenBarFile(CFile& file, const CString& strPath, ULONGLONG& nRecords);
// Reads a bar file's newest nNewest whole records (all by default), without
// the records that cannot be real bars (IsPlausibleBar); FALSE when it cannot
// be read. bDayFile: a day file (dates YYYYMMDD), else a minute file
// (MMDDhhmm). A merge reads every bar so and rewrites the file whole.
BOOL ReadBarFile(const CString& strPath, std::vector<BarFileRecord>& records, BOOL bDayFile,
                 size_t nNewest = static_cast<size_t>(-1));
// A bar that can be real: a date of the calendar (YYYYMMDD from 1980 on in day
// files, MMDDhhmm in minute files), no negative price and the low not above
// the high.
BOOL IsPlausibleBar(const BarFileRecord& rec, BOOL bDayFile);

// The day a minute bar belongs to: its MMDD put in the trading date's year,
// or in the year before when MMDD lies after the trading date's MMDD. Wide
// enough for any date a file or the server may carry.
long long MinuteBarDayKey(int32_t nMinuteDate, int nTradeDate);
// The trading date that dates minute bars; today's date until the server
// has sent one.
int GetMinuteKeyDate();

// The merge of a download into a file's records: the old records before the
// first new key, the new records, then the old records after the last new
// key. bDayFile selects the key (the date, or the day of a minute bar).
std::vector<BarFileRecord> MergeBarRecords(const std::vector<BarFileRecord>& old, const BarFileRecord* pNew, int nNew,
                                           BOOL bDayFile, int nTradeDate);
// The same for big orders keyed by (date, time).
std::vector<BigBillRecord> MergeBigBillRecords(const std::vector<BigBillRecord>& old, const BigBillRecord* pNew,
                                               int nNew);
