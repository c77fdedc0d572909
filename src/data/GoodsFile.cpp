// One record of the stock list file, 653 bytes little-endian:
// market, code, 8-byte name, 66 quote values, basic data, two blank-padded texts.
#include <bit>
#include <cstdint>
#include <cstring>

#include "data/GbkField.h"
#include "data/Goods.h"
#include "data/Pinyin.h"

static_assert(std::endian::native == std::endian::little, "records are copied as little-endian bytes");

namespace {

// The fields are packed without padding, so the code starts at the odd offset 1 and nothing after
// it is aligned.
constexpr size_t OFF_MARKET = 0;
constexpr size_t OFF_CODE = 1;
constexpr size_t OFF_NAME = 5;
constexpr size_t OFF_VALUES = 13;
constexpr size_t OFF_TOTAL_SHARES = 277;
constexpr size_t OFF_FLOAT_SHARES = 281;
constexpr size_t OFF_EPS = 285;
constexpr size_t OFF_NAV = 289;
constexpr size_t OFF_REPORT_DATE = 293;
constexpr size_t OFF_BASIC_TEXT = 297;
constexpr size_t OFF_ADVICE = 397;
static_assert(OFF_ADVICE + GOODS_ADVICE_SIZE == GOODS_FILE_RECORD_SIZE);
// 13 + 66 * 4 = 277: changing the number of quote values breaks the build here instead of shifting
// the later fields.
static_assert(OFF_VALUES + sizeof(float) * GOODS_VALUE_COUNT == OFF_TOTAL_SHARES);

// Copies bytes because the offsets are unaligned and a cast pointer could not be read portably. It
// checks no bounds; the caller must have verified the length.
template <typename T>
T Get(const unsigned char* p, size_t off)
{
    T v;
    std::memcpy(&v, p + off, sizeof v);
    return v;
}

template <typename T>
void Put(char* p, size_t off, T v)
{
    std::memcpy(p + off, &v, sizeof v);
}

}  // namespace

BOOL CGoods::ReadFileRecord(const void* pData, size_t nLength)
{
    // A longer buffer is accepted, and only its first 653 bytes are used.
    if (!pData || nLength < static_cast<size_t>(GOODS_FILE_RECORD_SIZE))
        return FALSE;
    const auto* p = static_cast<const unsigned char*>(pData);
    const signed char cMarket = static_cast<signed char>(p[OFF_MARKET]);
    const int32_t nCode = Get<int32_t>(p, OFF_CODE);
    // The full code (market * 1000000 + code) is an int: a record beyond
    // that names no stock the program can hold.
    const long long nFullCode = cMarket * 1000000LL + nCode;
    // The sum is formed in 64 bits, so it cannot wrap before the test: market 1 with code
    // 2147483647 gives 2148483647 and is refused. Both refusals come before the first assignment,
    // which leaves the record untouched.
    if (nFullCode < INT32_MIN || nFullCode > INT32_MAX)
        return FALSE;
    m_cMarket = cMarket;
    m_nCode = nCode;
    // All eight bytes may be in use, so m_szName need not end in a NUL.
    std::memcpy(m_szName, p + OFF_NAME, GOODS_NAME_SIZE);
    std::memcpy(m_fValues, p + OFF_VALUES, sizeof(m_fValues));
    m_fTotalShares = Get<float>(p, OFF_TOTAL_SHARES);
    m_fFloatShares = Get<float>(p, OFF_FLOAT_SHARES);
    m_fEps = Get<float>(p, OFF_EPS);
    m_fNavPerShare = Get<float>(p, OFF_NAV);
    m_nReportDate = Get<int32_t>(p, OFF_REPORT_DATE);
    ReadGbkField(m_strBasicText, p + OFF_BASIC_TEXT, GOODS_BASIC_TEXT_SIZE);
    ReadGbkField(m_strAdvice, p + OFF_ADVICE, GOODS_ADVICE_SIZE);

    // Pinyin, type mask and kind are not stored in the file, so they are derived again once name,
    // market and code are in place.
    MakePinyinInitials(*this);
    SetTypeMask();
    CalcKind();
    return TRUE;
}

void CGoods::WriteFileRecord(std::string& out) const
{
    // Starts uninitialized, so the writes below must cover bytes 0 to 652 without a gap; a field
    // left out would put indeterminate bytes in the file.
    char rec[GOODS_FILE_RECORD_SIZE];
    rec[OFF_MARKET] = static_cast<char>(m_cMarket);
    Put<int32_t>(rec, OFF_CODE, m_nCode);
    std::memcpy(rec + OFF_NAME, m_szName, GOODS_NAME_SIZE);
    std::memcpy(rec + OFF_VALUES, m_fValues, sizeof(m_fValues));
    Put<float>(rec, OFF_TOTAL_SHARES, m_fTotalShares);
    Put<float>(rec, OFF_FLOAT_SHARES, m_fFloatShares);
    Put<float>(rec, OFF_EPS, m_fEps);
    Put<float>(rec, OFF_NAV, m_fNavPerShare);
    Put<int32_t>(rec, OFF_REPORT_DATE, m_nReportDate);
    PadFixedText(rec + OFF_BASIC_TEXT, m_strBasicText, GOODS_BASIC_TEXT_SIZE);
    PadFixedText(rec + OFF_ADVICE, m_strAdvice, GOODS_ADVICE_SIZE);
    // Appending lets repeated calls build a run of records in one buffer.
    out.append(rec, sizeof rec);
}

void CGoods::CopyFileFields(const CGoods& other)
{
    // Copying a record onto itself would also hand memcpy overlapping ranges, which is undefined.
    if (&other == this)
        return;
    // Workers may be reading this record: touch only what changed, so that
    // an unchanged text is never reallocated under a reader.
    auto take = [](CString& to, const CString& from) {
        if (to != from)
            to = from;
    };
    if (m_cMarket != other.m_cMarket || m_nCode != other.m_nCode) {
        m_cMarket = other.m_cMarket;
        m_nCode = other.m_nCode;
    }
    if (std::memcmp(m_szName, other.m_szName, GOODS_NAME_SIZE) != 0)
        std::memcpy(m_szName, other.m_szName, GOODS_NAME_SIZE);
    // Numbers are overwritten without a comparison, as they own no buffer that could be
    // reallocated.
    m_cKind = other.m_cKind;
    std::memcpy(m_fValues, other.m_fValues, sizeof(m_fValues));
    take(m_strPinyin, other.m_strPinyin);
    // Derived values are copied with the fields they come from, so nothing is recomputed here.
    m_nTypeMask = other.m_nTypeMask;
    m_fTotalShares = other.m_fTotalShares;
    m_fFloatShares = other.m_fFloatShares;
    m_fEps = other.m_fEps;
    m_fNavPerShare = other.m_fNavPerShare;
    m_nReportDate = other.m_nReportDate;
    take(m_strBasicText, other.m_strBasicText);
    take(m_strAdvice, other.m_strAdvice);
    m_bSectorIndex = other.m_bSectorIndex;
}
