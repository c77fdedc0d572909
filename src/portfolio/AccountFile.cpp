/*
 * Reads and writes portfolio account files and works out a stock's average cost from the records
 * in them. Reading copies the raw bytes straight into the packed header and record structs, so
 * their layout is the file format; saving lays the same bytes out again and hands them to one
 * atomic file replacement. Text fields go through two helpers that respect fixed widths and
 * missing terminators. The average cost is found by replaying an account's records for one code,
 * in file order, through a running basis.
 */
#include "portfolio/AccountFile.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaCheck.h"
#include "portfolio/HoldingHistory.h"
#include "portfolio/TradeMoney.h"
#include "platform/DateTime.h"
#include "platform/IntRange.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

const char* const kNoSuchAccountText = "不存在此用户！";
const char* const kAccountFileErrorText = "打开用户资金管理文件出错，操作失败！";
const char* const kAccountSaveErrorText = "保存用户资金管理文件出错，操作失败！";
const char* const kAccountNameCharsText = "用户名不能包括以下字符\n\t\\ / : * ? \" < > | ..";

namespace {

// Both tables share one index, and these texts are what the header stores: changing one makes
// files that already hold it read back as index 0.
const char* const kCurrencyHeader[ACCOUNT_CURRENCY_COUNT] = {"CN", "USA", "HK", "OTHER"};
const char* const kCurrencyList[ACCOUNT_CURRENCY_COUNT] = {"人民币", "美元", "港币", "混合币种"};
// What a file name cannot hold.
constexpr char kForbidden[] = "\\/:*?\"<>|";

CString FieldText(const char* pField, size_t nSize)
{
    // The length is bounded by the field because a full field has no NUL, as with a 14-byte
    // password.
    return CString(pField, static_cast<int>(strnlen(pField, nSize)));
}

// nKeep must not exceed nSize. Passing nSize lets the text fill the field without a terminator;
// passing nSize - 1 guarantees one. Clearing first leaves no bytes of a longer earlier text
// behind.
void SetField(char* pField, size_t nSize, const CString& strText, size_t nKeep)
{
    std::memset(pField, 0, nSize);
    std::memcpy(pField, strText.GetString(), std::min(static_cast<size_t>(strText.GetLength()), nKeep));
}

BOOL CodeEquals(const AccountRecord& rec, const char* pszCode)
{
    const size_t n = strnlen(rec.code, sizeof rec.code);
    // Lengths must agree before the bytes are compared, so a code that is only a prefix of the
    // other does not match.
    return std::strlen(pszCode) == n && std::memcmp(rec.code, pszCode, n) == 0;
}

}  // namespace

CString PortfolioFolder()
{
    CString folder = GetAppFolder();
    // The path functions append "user\\account\\" directly, so the separator has to be there
    // already.
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\') folder += '\\';
    return folder;
}

CString AccountFolder(const CString& strFolder)
{
    return strFolder + "user\\account\\";
}

CString AccountFilePath(const CString& strFolder, const CString& strName)
{
    return AccountFolder(strFolder) + "HH" + strName + ".dat";
}

BOOL IsValidAccountName(const CString& strName)
{
    if (strName.IsEmpty() || strName.Find("..") >= 0) return FALSE;
    // Character by character: the trail byte of a double-byte character is
    // no separator.
    for (int i = 0; i < strName.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(strName[i]);
        // In GBK a trail byte can be 0x5C, the same value as a backslash, so the pair is skipped
        // together. A lead byte that ends the name has no partner and falls through to the test
        // below.
        if (IsGbkLeadByte(c) && i + 1 < strName.GetLength()) {
            ++i;
            continue;
        }
        // The control test comes first also because strchr finds the terminator when asked for 0.
        if (c < 0x20 || std::strchr(kForbidden, c)) return FALSE;
    }
    return TRUE;
}

int ReadAccountFile(const CString& strPath, AccountFileHeader& header, std::vector<AccountRecord>& records)
{
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes)) return ACCOUNT_MISSING;
    // This must precede the subtraction below, which is unsigned and would wrap for a file shorter
    // than the header.
    if (bytes.size() < ACCOUNT_HEADER_SIZE) return ACCOUNT_DAMAGED;
    AccountFileHeader read;
    std::memcpy(&read, bytes.data(), ACCOUNT_HEADER_SIZE);
    // A negative length is refused before the cast, which would turn it into a huge size. Bytes
    // beyond the stated length are tolerated and ignored.
    if (read.dataLength < 0 || static_cast<size_t>(read.dataLength) > bytes.size() - ACCOUNT_HEADER_SIZE)
        return ACCOUNT_DAMAGED;
    // A length of 300 gives 2 records (248 bytes), and the other 52 bytes are dropped.
    const size_t nCount = static_cast<size_t>(read.dataLength) / ACCOUNT_RECORD_SIZE;
    std::vector<AccountRecord> list(nCount);
    if (nCount > 0) std::memcpy(list.data(), bytes.data() + ACCOUNT_HEADER_SIZE, nCount * ACCOUNT_RECORD_SIZE);
    // The caller's objects are touched only here, after the last check has passed.
    header = read;
    records.swap(list);
    return ACCOUNT_READ_OK;
}

BOOL ReadAccountHeader(const CString& strPath, AccountFileHeader& header)
{
    CFile file;
    if (!file.Open(strPath, CFile::modeRead)) return FALSE;
    AccountFileHeader read;
    if (file.Read(&read, ACCOUNT_HEADER_SIZE) != ACCOUNT_HEADER_SIZE) return FALSE;
    header = read;
    return TRUE;
}

BOOL SaveAccountBytes(const CString& strPath, const AccountFileHeader& header, const std::string& records)
{
    AccountFileHeader out = header;
    // The length comes from the bytes being written, so callers may pass a header whose count is
    // out of date.
    out.dataLength = static_cast<int32_t>(records.size());
    std::string bytes(reinterpret_cast<const char*>(&out), ACCOUNT_HEADER_SIZE);
    bytes += records;
    return SaveFileAtomically(strPath, bytes);
}

BOOL SaveAccountFile(const CString& strPath, const AccountFileHeader& header,
                     const std::vector<AccountRecord>& records)
{
    // Keeps the byte count within the header's signed 32-bit length: at most 17,318,416 records.
    if (records.size() > static_cast<size_t>(INT32_MAX / ACCOUNT_RECORD_SIZE)) return FALSE;
    return SaveAccountBytes(strPath, header,
                            std::string(reinterpret_cast<const char*>(records.data()),
                                        records.size() * ACCOUNT_RECORD_SIZE));
}

AccountFileHeader MakeAccountHeader(const CString& strPassword, int nCurrency)
{
    AccountFileHeader header;
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.magic, "HRMANA", 6);
    header.version = 2;
    header.dataLength = 0;
    SetHeaderPassword(header, strPassword);
    SetHeaderCurrency(header, nCurrency);
    return header;
}

CString GetHeaderPassword(const AccountFileHeader& header)
{
    return FieldText(header.password, sizeof header.password);
}

void SetHeaderPassword(AccountFileHeader& header, const CString& strPassword)
{
    SetField(header.password, sizeof header.password, strPassword, sizeof header.password);
}

int CurrencyIndexFromHeader(const AccountFileHeader& header)
{
    const CString text = FieldText(header.currency, sizeof header.currency);
    for (int i = 0; i < ACCOUNT_CURRENCY_COUNT; ++i)
        if (text == kCurrencyHeader[i]) return i;
    return 0;
}

void SetHeaderCurrency(AccountFileHeader& header, int nCurrency)
{
    SetField(header.currency, sizeof header.currency, CurrencyHeaderText(nCurrency), sizeof header.currency);
}

const char* CurrencyHeaderText(int nCurrency)
{
    return nCurrency >= 0 && nCurrency < ACCOUNT_CURRENCY_COUNT ? kCurrencyHeader[nCurrency] : kCurrencyHeader[0];
}

const char* CurrencyListText(int nCurrency)
{
    return nCurrency >= 0 && nCurrency < ACCOUNT_CURRENCY_COUNT ? kCurrencyList[nCurrency] : kCurrencyList[0];
}

CString GetRecordCode(const AccountRecord& rec)
{
    return FieldText(rec.code, sizeof rec.code);
}

CString GetRecordRemark(const AccountRecord& rec)
{
    return FieldText(rec.remark, sizeof rec.remark);
}

void SetRecordCode(AccountRecord& rec, const CString& strCode)
{
    // Keeps 9 bytes so that the tenth stays NUL. Unlike the remark, the cut ignores character
    // edges.
    SetField(rec.code, sizeof rec.code, strCode, sizeof rec.code - 1);
}

void SetRecordRemark(AccountRecord& rec, const CString& strRemark)
{
    static_assert(ACCOUNT_REMARK_MAX == sizeof rec.remark - 1);
    // Cut on a character's edge first; SetField alone cuts by bytes and could leave half a
    // character.
    const CString strKept = CutToBytes(strRemark, ACCOUNT_REMARK_MAX);
    SetField(rec.remark, sizeof rec.remark, strKept, ACCOUNT_REMARK_MAX);
}

AccountRecord MakeEmptyRecord()
{
    AccountRecord rec;
    std::memset(&rec, 0, sizeof rec);
    return rec;
}

CString FormatRecordDate(int32_t date)
{
    return CTime(static_cast<time_t>(date)).Format("%Y-%m-%d");
}

int TruncToInt(double d)
{
    return SaturateToInt(d);
}

int CountSharesBefore(int32_t time, const char* pszCode, const AccountRecord* pRecords, int nCount)
{
    if (pszCode == nullptr || pRecords == nullptr || nCount <= 0) return 0;
    return CHoldingHistory(pRecords, nCount, pszCode).SharesBefore(time, pszCode);
}

double AverageCost(double dCost, int nShares)
{
    return nShares != 0 ? dCost / nShares : 0.0;
}

void CCostBasis::Average()
{
    m_dAverage = AverageCost(m_dCost, m_nShares);
}

// Records must be applied in order, since each step builds on the holding and average before it.
// Buying 1000 shares for 10000 gives an average of 10; selling 400 leaves 600 shares costing 6000,
// still at 10; buying 500 more for 8000 gives 1100 shares costing 14000, about 12.73 each.
void CCostBasis::Apply(const AccountRecord& rec)
{
    switch (rec.type) {
    case OP_BUY:
        // Added as doubles, so the sum cannot overflow an int before it is brought back into
        // range.
        m_nShares = TruncToInt(static_cast<double>(m_nShares) + rec.quantity);
        m_dCost += rec.amount;
        Average();
        break;
    case OP_SELL:
        // Selling more than is held stops at zero. The average is not recomputed, so it survives a
        // complete sale, while the cost drops to 0 and the next purchase starts afresh.
        m_nShares = std::max(0, TruncToInt(static_cast<double>(m_nShares) - rec.quantity));
        m_dCost = m_nShares * m_dAverage;
        break;
    case OP_BONUS:
        m_nShares = TruncToInt(m_nShares + PerTenOf(m_nShares, rec.rate));
        Average();
        break;
    case OP_RIGHTS:
        // A quantity of 0 stands for the whole entitlement, worked out from the holding; otherwise
        // the record's own shares and amount count.
        if (rec.quantity == 0) {
            // The cost has to be taken before the share count grows, because both lines work from
            // the holding before the issue.
            m_dCost += RightsCost(m_nShares, rec.rate, rec.price);
            m_nShares = TruncToInt(m_nShares + PerTenOf(m_nShares, rec.rate));
        } else {
            m_nShares = TruncToInt(static_cast<double>(m_nShares) + rec.quantity);
            m_dCost += rec.amount;
        }
        Average();
        break;
    // Deposits, withdrawals and dividends change neither shares nor cost.
    default: break;
    }
}

float CalcAverageCost(const char* pszCode)
{
    if (pszCode == nullptr) return 0;
    char szAccount[100] = {};
    GetPrivateProfileString("GPGL", "CurrentAccount", "", szAccount, sizeof szAccount, "TVORK.ini");
    const CString strAccount(szAccount);
    // The configured name becomes part of a path, so it passes the same check as a typed one; an
    // empty setting also ends here.
    if (!IsValidAccountName(strAccount)) return 0;
    AccountFileHeader header;
    std::vector<AccountRecord> records;
    if (ReadAccountFile(AccountFilePath(PortfolioFolder(), strAccount), header, records) != ACCOUNT_READ_OK)
        return 0;
    CCostBasis basis;
    for (const AccountRecord& rec : records)
        if (CodeEquals(rec, pszCode)) basis.Apply(rec);
    const double a = basis.m_dAverage;
    // Catches NaN and infinity as well as a negative average, which negative amounts in the
    // records could produce.
    return std::isfinite(a) && a >= 0 ? static_cast<float>(a) : 0.0f;
}

int CompareStockEntryCode(const void* a, const void* b)
{
    const auto* e1 = static_cast<const StockEntry*>(a);
    const auto* e2 = static_cast<const StockEntry*>(b);
    const CString c1 = FieldText(e1->code, sizeof e1->code);
    const CString c2 = FieldText(e2->code, sizeof e2->code);
    // Skips the first character, so "0600000" and "1600000" compare equal and qsort may leave them
    // in either order. The length test keeps the pointer from stepping past the terminator of an
    // empty code.
    return std::strcmp(c1.GetLength() > 0 ? c1.GetString() + 1 : "", c2.GetLength() > 0 ? c2.GetString() + 1 : "");
}

CString LookupStockName(const CString& strCode)
{
    if (strCode.IsEmpty()) return CString();
    // Base 10 is explicit because full codes can start with 0, which automatic base detection
    // would read as octal.
    const CGoods* pGoods = GetDataTables().FindStock(static_cast<int>(std::strtol(strCode, nullptr, 10)));
    return pGoods ? pGoods->GetName() : CString();
}
