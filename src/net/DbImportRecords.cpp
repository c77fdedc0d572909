/*
 * Turns the raw bytes of three import file kinds into database row values, without touching files
 * or the database itself. SplitImportFile separates the header from the whole records;
 * ImportRecordToRow then takes one record at a time, decodes its fixed offsets into a struct and
 * converts that struct into a row, or reports that it is skipped or refused. The format table ties
 * each kind to its record size and insert statement, so offsets, sizes, placeholders and row
 * values have to change together.
 */
#include "net/DbImportRecords.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Each statement's placeholders must match in number and order the values its converter builds: 7
// for holders, 3 for stock codes, 13 for main force (3 plus 5 pairs). The first entry also serves
// as the fallback of GetDbImportFormat.
const DbImportFormat kFormats[] = {
    {IMPORT_HOLDER, "GD10", "vaskeldata/gd10.dat", "temp\\Gd.GD10", IMPORT_HEADER_SIZE, HOLDER_RECORD_SIZE,
     "GDLastRecv",
     "insert into TOP10_STOCKHOLDER_DETAIL_TAB(fld_Corp_ID, fld_Seq, fld_Stockholder_Name, fld_Stock_Vol_Holded, "
     "fld_Stock_Hold_Rate, fld_Hold_Type, fld_TOP10_Changed_Date) values(?, ?, ?, ?, ?, ?, ?)",
     "正在下载股东数据", "下载股东数据,已下载了%2d%%.", "正在处理股东数据", "处理股东数据,已处理了%2d%%."},
    {IMPORT_STOCK_CODE, "STB", "vaskeldata/stb.dat", "temp\\Gd.stb", 0, STOCK_CODE_RECORD_SIZE, nullptr,
     "insert into STOCK_CODE_TAB(fld_Stock_Code, fld_Stock_Name, fld_Corp_ID) values(?, ?, ?)",
     "正在下载股票基本数据", "下载股票基本数据,已下载了%2d%%.", "正在处理股票基本数据",
     "处理股票基本数据,已处理了%2d%%."},
    {IMPORT_MAIN_FORCE, "ZLTC", "vaskeldata/zltc.dat", "temp\\zltc.dat", IMPORT_HEADER_SIZE, MAIN_FORCE_RECORD_SIZE,
     "ZLLastRecv",
     "insert into PUBLIC_NEWS_TAB(fld_Stock_Code, fld_Stock_Market, fld_Released_Date, fld_Sales_Name1, "
     "fld_Total_Money1, fld_Sales_Name2, fld_Total_Money2, fld_Sales_Name3, fld_Total_Money3, fld_Sales_Name4, "
     "fld_Total_Money4, fld_Sales_Name5, fld_Total_Money5) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
     "正在下载主力数据", "下载主力数据,已下载了%2d%%.", "正在处理主力数据", "处理主力数据,已处理了%2d%%."},
};

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters. The
// unsigned casts keep the top byte from being shifted into a sign bit.
int32_t ReadLe32(const BYTE* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The bits are copied, not converted, so a NaN or an infinity in the file arrives here intact and
// is caught later by FloatValue.
float ReadLeFloat(const BYTE* p)
{
    const uint32_t bits = static_cast<uint32_t>(ReadLe32(p));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// At most nMax bytes of a text.
CString Cut(const CString& s, int nMax)
{
    return s.GetLength() > nMax ? s.Left(nMax) : s;
}

// The trading office's name without its ideographic spaces ("　", the GBK
// double-byte blank), stepping over double-byte characters whole.
CString RemoveWideBlanks(const CString& s)
{
    // Walking pair by pair matters because the bytes A1 A1 can also straddle two characters: in B0
    // A1 A1 A2 a plain search would cut both in half. A lead byte at the very end has no partner
    // and is kept as a single byte.
    std::string out;
    const std::string& in = s.str();
    for (size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c >= 0x81 && i + 1 < in.size()) {
            if (!(c == 0xA1 && static_cast<unsigned char>(in[i + 1]) == 0xA1)) out.append(in, i, 2);
            i += 2;
        } else {
            out.push_back(in[i]);
            ++i;
        }
    }
    return CString(std::move(out));
}

// A float field as the row keeps it; FALSE when it is not a finite number.
BOOL FloatValue(float f, int nDecimals, CDbValue& value)
{
    // On FALSE the value is left untouched, and the converters refuse the whole record.
    if (!std::isfinite(f)) return FALSE;
    value = CDbValue::Real(RoundFloatField(f, nDecimals));
    return TRUE;
}

}  // namespace

// The keys make a repeated import harmless to the row count: the inserts are plain ones, so a row
// already present is refused by the table. Because of IF NOT EXISTS, a column changed here does
// not reach a table that already exists.
const char* const DB_IMPORT_SCHEMA =
    "CREATE TABLE IF NOT EXISTS STOCK_CODE_TAB("
    "fld_Stock_Code TEXT NOT NULL PRIMARY KEY, fld_Stock_Name TEXT, fld_Corp_ID INTEGER);"
    "CREATE TABLE IF NOT EXISTS TOP10_STOCKHOLDER_DETAIL_TAB("
    "fld_Corp_ID INTEGER NOT NULL, fld_Seq INTEGER NOT NULL, fld_Stockholder_Name TEXT, "
    "fld_Stock_Vol_Holded REAL, fld_Stock_Hold_Rate REAL, fld_Hold_Type NUMERIC, "
    "fld_TOP10_Changed_Date TEXT NOT NULL, "
    "PRIMARY KEY(fld_Corp_ID, fld_TOP10_Changed_Date, fld_Seq));"
    "CREATE TABLE IF NOT EXISTS PUBLIC_NEWS_TAB("
    "fld_Stock_Code TEXT NOT NULL, fld_Stock_Market INTEGER, fld_Released_Date TEXT, "
    "fld_Sales_Name1 TEXT, fld_Total_Money1 REAL, fld_Sales_Name2 TEXT, fld_Total_Money2 REAL, "
    "fld_Sales_Name3 TEXT, fld_Total_Money3 REAL, fld_Sales_Name4 TEXT, fld_Total_Money4 REAL, "
    "fld_Sales_Name5 TEXT, fld_Total_Money5 REAL, "
    // The same list received again (overlapping date windows) is one row.
    "UNIQUE(fld_Stock_Code, fld_Stock_Market, fld_Released_Date, fld_Sales_Name1, fld_Total_Money1, "
    "fld_Sales_Name2, fld_Total_Money2, fld_Sales_Name3, fld_Total_Money3, fld_Sales_Name4, fld_Total_Money4, "
    "fld_Sales_Name5, fld_Total_Money5));";

// An unknown kind gets the holder format, so the reference is valid for every input.
const DbImportFormat& GetDbImportFormat(DbImportKind nKind)
{
    for (const DbImportFormat& fmt : kFormats)
        if (fmt.nKind == nKind) return fmt;
    return kFormats[0];
}

// A field filled to its last byte has no NUL and yields all nSize bytes, so that many must be
// readable at p.
CString ReadFieldText(const BYTE* p, int nSize)
{
    const void* pNul = std::memchr(p, 0, static_cast<size_t>(nSize));
    const int n = pNul ? static_cast<int>(static_cast<const BYTE*>(pNul) - p) : nSize;
    return CString(reinterpret_cast<const char*>(p), n);
}

// Printing and reading back drops the noise of widening a float: 0.1f is 0.100000001490116 as a
// double, prints as "0.100" with three decimals and returns as 0.1. The largest float has 39
// digits before the point, which the buffer holds along with the two or three decimals used here.
double RoundFloatField(float f, int nDecimals)
{
    char sz[64];
    std::snprintf(sz, sizeof sz, "%.*f", nDecimals, static_cast<double>(f));
    return std::strtod(sz, nullptr);
}

// Accepts an optional sign, digits and at most one point, with blanks around them. " 12 " becomes
// the integer 12 and "12.50" the real 12.5; "1e5", "-" and "." are refused, the last two because
// they contain no digit.
BOOL ParseNumberText(const CString& strText, CDbValue& value)
{
    CString s = strText;
    s.Trim(" \t");
    const char* p = s.GetString();
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    int nDigits = 0;
    while (*q >= '0' && *q <= '9') ++q, ++nDigits;
    BOOL bFraction = FALSE;
    if (*q == '.') {
        bFraction = TRUE;
        ++q;
        while (*q >= '0' && *q <= '9') ++q, ++nDigits;
    }
    if (nDigits == 0 || *q != '\0') return FALSE;
    if (!bFraction) {
        // strtoll reports overflow only through errno and does not clear it on success, so an old
        // value has to be removed first. A whole number too large for 64 bits falls through and is
        // stored as a real.
        errno = 0;
        const long long n = std::strtoll(p, nullptr, 10);
        if (errno == 0) {
            value = CDbValue::Integer(n);
            return TRUE;
        }
    }
    value = CDbValue::Real(std::strtod(p, nullptr));
    return TRUE;
}

// The fields fill the 148 bytes exactly: 4 + 4 + 100 + 4 + 4 + 10 + 22. The date field is 22 bytes
// wide, but at most 19 are kept.
HolderDetailRecord DecodeHolderRecord(const BYTE* p)
{
    HolderDetailRecord rec;
    rec.m_nCorpId = ReadLe32(p);
    rec.m_nSeq = ReadLe32(p + 4);
    rec.m_strHolderName = ReadFieldText(p + 8, 100);
    rec.m_fVolHolded = ReadLeFloat(p + 108);
    rec.m_fHoldRate = ReadLeFloat(p + 112);
    rec.m_strHoldType = ReadFieldText(p + 116, 10);
    rec.m_strChangedDate = Cut(ReadFieldText(p + 126, 22), 19);
    return rec;
}

// The layout is 8 + 12 + 4 = 24 bytes, with the company id last.
StockCodeRecord DecodeStockCodeRecord(const BYTE* p)
{
    StockCodeRecord rec;
    rec.m_strCode = ReadFieldText(p, 8);
    rec.m_strName = ReadFieldText(p + 8, 12);
    rec.m_nCorpId = ReadLe32(p + 20);
    return rec;
}

MainForceRecord DecodeMainForceRecord(const BYTE* p)
{
    MainForceRecord rec;
    rec.m_strCode = ReadFieldText(p, 8);
    rec.m_strReleasedDate = Cut(ReadFieldText(p + 8, 32), 19);
    rec.m_nMarket = ReadLe32(p + 40);
    for (int i = 0; i < 5; ++i) {
        // Five blocks of 104 bytes, a 100-byte name and a float, follow the 44 bytes before them,
        // ending at 44 + 520 = 564. Block 2 starts at 252 and its amount at 352.
        const BYTE* pOffice = p + 44 + 104 * i;
        rec.m_strSalesName[i] = Cut(RemoveWideBlanks(ReadFieldText(pOffice, 100)), 100);
        rec.m_fTotalMoney[i] = ReadLeFloat(pOffice + 100);
    }
    return rec;
}

DbRowResult HolderRecordToRow(const HolderDetailRecord& rec, CDbRow& row)
{
    // Cleared first, so a refused record leaves an empty row and not the values of the record
    // before it.
    row.clear();
    CDbValue vol, rate, type;
    if (!FloatValue(rec.m_fVolHolded, 3, vol) || !FloatValue(rec.m_fHoldRate, 3, rate)) return ROW_REFUSE;
    // The holding type is a number or nothing; any other text is refused
    // rather than handed to the database.
    if (rec.m_strHoldType.IsEmpty())
        type = CDbValue::Null();
    else if (!ParseNumberText(rec.m_strHoldType, type))
        return ROW_REFUSE;
    row = {CDbValue::Integer(rec.m_nCorpId), CDbValue::Integer(rec.m_nSeq), CDbValue::Text(rec.m_strHolderName),
           vol, rate, type, CDbValue::Text(rec.m_strChangedDate)};
    return ROW_INSERT;
}

DbRowResult StockCodeRecordToRow(const StockCodeRecord& rec, CDbRow& row)
{
    row.clear();
    // The field can hold up to 8 bytes, but only codes of exactly 6 become rows.
    if (rec.m_strCode.GetLength() != 6) return ROW_SKIP;
    row = {CDbValue::Text(rec.m_strCode), CDbValue::Text(rec.m_strName), CDbValue::Integer(rec.m_nCorpId)};
    return ROW_INSERT;
}

DbRowResult MainForceRecordToRow(const MainForceRecord& rec, CDbRow& row)
{
    row.clear();
    // Collected in a local row and moved out at the end, so a bad amount in the fifth pair does
    // not leave a half-filled row behind.
    CDbRow values = {CDbValue::Text(rec.m_strCode), CDbValue::Integer(rec.m_nMarket),
                     CDbValue::Text(rec.m_strReleasedDate)};
    for (int i = 0; i < 5; ++i) {
        CDbValue money;
        if (!FloatValue(rec.m_fTotalMoney[i], 2, money)) return ROW_REFUSE;
        values.push_back(CDbValue::Text(rec.m_strSalesName[i]));
        values.push_back(money);
    }
    row = std::move(values);
    return ROW_INSERT;
}

DbRowResult ImportRecordToRow(DbImportKind nKind, const BYTE* p, CDbRow& row)
{
    switch (nKind) {
    case IMPORT_HOLDER: return HolderRecordToRow(DecodeHolderRecord(p), row);
    case IMPORT_STOCK_CODE: return StockCodeRecordToRow(DecodeStockCodeRecord(p), row);
    case IMPORT_MAIN_FORCE: return MainForceRecordToRow(DecodeMainForceRecord(p), row);
    }
    // A kind outside the three is skipped and not read as holder data, unlike the fallback of
    // GetDbImportFormat.
    row.clear();
    return ROW_SKIP;
}

// file.records is a view into bytes, so the buffer behind it must outlive the result. A holder
// file of 314 bytes has 8 for the header and 306 for records, which gives two records of 148 and
// ignores the last 10 bytes. A file with no whole record still returns TRUE, with a count of 0.
BOOL SplitImportFile(DbImportKind nKind, std::string_view bytes, DbImportFile& file)
{
    const DbImportFormat& fmt = GetDbImportFormat(nKind);
    file = DbImportFile();
    const size_t nHeader = static_cast<size_t>(fmt.nHeaderSize);
    if (bytes.size() < nHeader) return FALSE;
    if (nHeader > 0) file.strHeader = ReadFieldText(reinterpret_cast<const BYTE*>(bytes.data()), fmt.nHeaderSize);
    const size_t nRecordSize = static_cast<size_t>(fmt.nRecordSize);
    const size_t nCount = (bytes.size() - nHeader) / nRecordSize;
    // Counts stay in int: a file of more records than that is not a file
    // the server sends.
    const size_t nKept = nCount > 0x7FFFFFFF / nRecordSize ? 0x7FFFFFFF / nRecordSize : nCount;
    // The cap limits the byte total and not just the count: with 24-byte records at most 89478485
    // are kept, so their combined size also fits an int.
    file.nCount = static_cast<int>(nKept);
    file.records = bytes.substr(nHeader, nKept * nRecordSize);
    return TRUE;
}
