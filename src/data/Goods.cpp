/*
 * Gives a stock record its classification, its memory and the quote values derived from its stored
 * ones. Market and code become a short text that ClassifyCode turns into bits, which feed the type
 * mask, the sort group and the index, fund and warrant tests. A new name refreshes the pinyin
 * initials and the mask, while the sort group comes from CalcKind. That group and the cached
 * sector-index flag decide the units of volume and amount, so market, code and group must be
 * settled before CalcDerivedValues runs. Records come from a locked pool, with the heap as
 * fallback.
 */
#include "data/Goods.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "data/BarFile.h"
#include "data/HisDataSet.h"
#include "data/Pinyin.h"
#include "data/TradingTime.h"
#include "platform/HugePages.h"
#include "platform/SystemPath.h"

// Masks are unions of the bits ClassifyCode sets. 0x2002002, for one, joins Shanghai's 0x2 with
// Shenzhen's 0x2000 and 0x2000000, so codes beginning with 30 count among the A shares.
const GoodsCategory g_goodsCategories[GOODS_CATEGORY_COUNT] = {
    {"沪市指数", 0x1},
    {"深市指数", 0x1000},
    {"沪A股", 0x2},
    {"沪B股", 0x4},
    {"沪基金", 0x8},
    {"沪债券", 0x10},
    {"沪转债", 0x20},
    {"沪回购", 0x40},
    {"深A股", 0x2002000},
    {"深B股", 0x4000},
    {"深基金", 0x8000},
    {"深债券", 0x10000},
    {"深转债", 0x20000},
    {"沪深指数", 0x1001},
    {"沪深A股", 0x2002002},
    {"沪深B股", 0x4004},
    {"沪深基金", 0x8008},
    {"沪深债券", 0x10010},
    {"沪市股票", 0xE},
    {"深市股票", 0x200E000},
    {"沪深股票", static_cast<int>(0xFFFFFFFF)},
    {"中小板", 0x1000000},
    {"创业板", 0x2000000},
    {"沪权证", 0x400},
    {"深权证", 0x200000},
};

namespace {

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Compares the first n characters only, so n has to be the length of the listed prefixes; with a
// larger n the NUL ending a prefix would have to match as well.
bool OneOf(const char* p, int n, std::initializer_list<const char*> list)
{
    for (const char* s : list)
        if (std::strncmp(p, s, n) == 0)
            return true;
    return false;
}

// Bonds and convertibles share the prefixes 11, 15 and 16 in both markets.
bool IsBondPrefixCode(int nCode)
{
    const int h = nCode / 10000;
    return InRange(nCode, 110000, 169999) && (h == 11 || h == 15 || h == 16);
}

// The text "%d%06d" makes of a market and a code (market digit, code in six
// digits), which the classification reads: written digit by digit for the
// markets and codes of the table, since every record and many drawing
// predicates classify; anything else goes through the formatter.
struct MarketCodeText
{
    MarketCodeText(int nMarket, int nCode)
    {
        if (nMarket >= 0 && nMarket <= 9 && nCode >= 0 && nCode <= 999999) {
            sz[0] = static_cast<char>('0' + nMarket);
            // Filling from the last digit backwards leaves the leading zeros in place: market 1
            // and code 2001 give "1002001", the same text the formatter would make.
            for (int i = 6; i >= 1; --i, nCode /= 10)
                sz[i] = static_cast<char>('0' + nCode % 10);
            sz[7] = 0;
        } else {
            std::snprintf(sz, sizeof sz, "%d%06d", nMarket, nCode);
        }
    }
    // "-128" and "-2147483648" at the most.
    char sz[24];
};

}  // namespace

// ---------------------------------------------------------------------------
// Classification

int ClassifyCode(const char* pszText)
{
    if (!pszText)
        return 0;
    const size_t nLength = std::strlen(pszText);
    int nCode = 0;
    const char* six = "";
    // A text of any other length has no code: nCode stays 0 and six stays empty, so for market 0
    // just the index range is tested, and other markets get no bits.
    const bool bHasCode = nLength == 7;
    if (bHasCode) {
        six = pszText + 1;
        for (int i = 0; i < 6 && six[i] >= '0' && six[i] <= '9'; ++i)
            nCode = nCode * 10 + (six[i] - '0');
    }

    // The tests below are independent and their bits add up: "0100500" gets 0x10 for its prefix 10
    // and 0x20 for its range, together 0x30.
    int bits = 0;
    if (pszText[0] == '0') {
        if (InRange(nCode, 0, 999))
            bits |= 0x1;
        if (!bHasCode)
            return bits;
        if (six[0] == '6')
            bits |= 0x2;
        if (std::strncmp(six, "90", 2) == 0)
            bits |= 0x4;
        if (OneOf(six, 3, {"500", "510", "524", "519", "521", "522", "523"}))
            bits |= 0x8;
        if (OneOf(six, 3, {"580", "582"}))
            bits |= 0x400;
        if (OneOf(six, 3, {"201", "202", "203", "204"}))
            bits |= 0x10;
        if (OneOf(six, 2, {"10", "11", "12", "13"}))
            bits |= 0x10;
        if (InRange(nCode, 9000, 9999) || InRange(nCode, 10000, 10999) || InRange(nCode, 90000, 90999) ||
            InRange(nCode, 99000, 99999))
            bits |= 0x10;
        if (InRange(nCode, 100000, 100999))
            bits |= 0x20;
        if (InRange(nCode, 201000, 201999))
            bits |= 0x40;
    } else if (bHasCode) {
        // Any first character other than 0 is classified by the Shenzhen rules. A code can again
        // match several: 002001 gets 0x2000 and 0x1000000.
        if (std::strncmp(six, "399", 3) == 0)
            bits |= 0x1000;
        if (InRange(nCode, 0, 9999))
            bits |= 0x2000;
        if (std::strncmp(six, "200", 3) == 0)
            bits |= 0x4000;
        if (OneOf(six, 2, {"10", "11", "12", "13"}))
            bits |= 0x10000;
        if (OneOf(six, 2, {"15", "16"}))
            bits |= 0x8000;
        if (std::strncmp(six, "184", 3) == 0)
            bits |= 0x8000;
        if (InRange(nCode, 31000, 31999))
            bits |= 0x200000;
        if (std::strncmp(six, "002", 3) == 0)
            bits |= 0x1000000;
        if (std::strncmp(six, "30", 2) == 0)
            bits |= 0x2000000;
        if (std::strncmp(six, "12", 2) == 0)
            bits |= 0x20000;
    }
    return bits;
}

BOOL IsSectorIndexCode(int nCode) { return InRange(nCode, 991000, 993999); }

namespace {

int ClassifyMarketCode(int nMarket, int nCode)
{
    // The temporary text lives until the end of the full expression, so its buffer is still valid
    // while ClassifyCode reads it.
    return ClassifyCode(MarketCodeText(nMarket, nCode).sz);
}

}  // namespace

int ClassifyFullCode(int nFullCode)
{
    // A full code is market * 1000000 + code: 1002001 splits into market 1 and code 2001.
    return ClassifyMarketCode(nFullCode / 1000000, nFullCode % 1000000);
}

BOOL IsShanghaiBCode(int nFullCode)
{
    if (IsSectorIndexCode(nFullCode))
        return FALSE;
    return (ClassifyFullCode(nFullCode) & TYPE_SH_B) != 0;
}

BOOL IsFundCode(int nFullCode) { return (ClassifyFullCode(nFullCode) & (TYPE_SH_FUND | TYPE_SZ_FUND)) != 0; }

int ParseMarketCode(const char* pszText)
{
    if (!pszText)
        return 0;
    // Looks at two characters at the most, so a shorter text is not read past its end. Only the
    // second one picks the market: "SZ002001" gives 1002001 and "SH600000" gives 600000.
    const size_t nLength = strnlen(pszText, 2);
    int nFullCode = (nLength >= 2 && pszText[1] == 'Z') ? 1000000 : 0;
    if (nLength < 2)
        return nFullCode;
    // One byte more than strncpy may copy, and zeroed, so the digits stay terminated even when ten
    // characters are taken.
    char digits[11] = {};
    std::strncpy(digits, pszText + 2, 10);
    return static_cast<int>(nFullCode + std::strtoll(digits, nullptr, 10));
}

// ---------------------------------------------------------------------------
// Identity

namespace {

// Fixed-size slots for records, cut from blocks of huge pages that stay for
// the life of the process; a freed slot goes on a list for the next record.
// A record made while the memory cannot be had comes from the heap. Under
// the address sanitizer every record comes from the heap, so that a use
// after free still shows.
class CGoodsPool
{
public:
    void* Allocate()
    {
        std::lock_guard lock(m_lock);
        // Freed slots are used before new ones are cut. A free slot holds the address of the next
        // free one in its own first bytes, so the list needs no memory of its own.
        if (m_pFree) {
            void* p = m_pFree;
            m_pFree = *static_cast<void**>(p);
            return p;
        }
        if (m_nLeft == 0) {
            auto* pBlock = static_cast<char*>(MapHugeBlocks(HUGE_BLOCK_SIZE));
            if (!pBlock) return nullptr;
            m_blocks.push_back(pBlock);
            m_pNext = pBlock;
            // Counts whole slots only; a remainder at the end of the block too small for a record
            // stays unused.
            m_nLeft = HUGE_BLOCK_SIZE / kSlot;
        }
        void* p = m_pNext;
        m_pNext += kSlot;
        --m_nLeft;
        return p;
    }

    // FALSE for memory that is not a slot of the pool.
    bool Release(void* p)
    {
        std::lock_guard lock(m_lock);
        // Compared as integers, because the language gives no dependable order between pointers
        // into different blocks.
        const auto nAddress = reinterpret_cast<std::uintptr_t>(p);
        const bool bOurs = std::any_of(m_blocks.begin(), m_blocks.end(), [nAddress](const char* pBlock) {
            const auto nBlock = reinterpret_cast<std::uintptr_t>(pBlock);
            return nAddress >= nBlock && nAddress < nBlock + HUGE_BLOCK_SIZE;
        });
        if (!bOurs) return false;
        *static_cast<void**>(p) = m_pFree;
        m_pFree = p;
        return true;
    }

    // The record's size rounded up to its alignment, so that each slot cut after another is
    // aligned too: 100 bytes at alignment 8 would take 104.
    static constexpr std::size_t kSlot = (sizeof(CGoods) + alignof(CGoods) - 1) / alignof(CGoods) * alignof(CGoods);

private:
    // Guards the blocks, the uncut rest of the newest block and the free list, which Allocate and
    // Release change together.
    std::mutex m_lock;
    std::vector<char*> m_blocks;
    char* m_pNext = nullptr;
    std::size_t m_nLeft = 0;
    void* m_pFree = nullptr;
};

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer by this macro, Clang through __has_feature. The latter is asked in a
// nested #if, since a preprocessor without it could not parse the call.
constexpr bool kPooledGoods = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooledGoods = false;
#else
constexpr bool kPooledGoods = true;
#endif
#else
constexpr bool kPooledGoods = true;
#endif

CGoodsPool& GoodsPool()
{
    // Never destroyed: records may be let go by other statics' destructors.
    static CGoodsPool* s_pPool = new CGoodsPool;
    return *s_pPool;
}

}  // namespace

void* CGoods::operator new(std::size_t nSize)
{
    // Slots fit exactly one CGoods, so an object of another size, such as a derived class, goes to
    // the heap, as does a record the pool has no memory for.
    if (kPooledGoods && nSize == sizeof(CGoods))
        if (void* p = GoodsPool().Allocate())
            return p;
    return ::operator new(nSize);
}

void CGoods::operator delete(void* p, std::size_t nSize)
{
    if (!p)
        return;
    // The size alone does not tell where the record came from, since Allocate may have failed when
    // it was made. Release therefore checks the address, and what it refuses is given back to the
    // heap.
    if (kPooledGoods && nSize == sizeof(CGoods) && GoodsPool().Release(p))
        return;
    ::operator delete(p);
}

CGoods::CGoods() = default;

CGoods::~CGoods()
{
    // The record owns its data sets. An entry that is null needs no test, as deleting null does
    // nothing.
    for (CHisDataSet* pSet : m_dataSets)
        delete pSet;
}

// A name that fills the whole field has no NUL behind it, hence the bounded length.
CString CGoods::GetName() const { return CString(m_szName, static_cast<int>(strnlen(m_szName, GOODS_NAME_SIZE))); }

CString CGoods::GetCodeText() const
{
    CString s;
    s.Format("%06d", m_nCode);
    return s;
}

CString CGoods::GetMarketCodeText() const
{
    CString s;
    s.Format(m_cMarket != 0 ? "SZ%06d" : "SH%06d", m_nCode);
    return s;
}

void CGoods::SetName(const char* pName, int nLength)
{
    // Zero filling makes the comparison of the whole field below depend on the new name alone. A
    // null pointer or a length of 0 clears the name.
    char name[GOODS_NAME_SIZE] = {};
    if (pName && nLength > 0)
        std::memcpy(name, pName, nLength < GOODS_NAME_SIZE ? nLength : GOODS_NAME_SIZE);
    // An unchanged name skips SetTypeMask as well, so a change of only the market or the code
    // needs its own call of it.
    if (std::memcmp(name, m_szName, GOODS_NAME_SIZE) == 0)
        return;
    std::memcpy(m_szName, name, GOODS_NAME_SIZE);
    MakePinyinInitials(*this);
    SetTypeMask();
}

// Needs m_cMarket and m_nCode to be set already, since the sector-index flag and the sort group
// are both derived from them.
void CGoods::InitRecord()
{
    // Sector-index names come from the main frame's table, which is not
    // reachable from here yet; the flag is still settled now.
    IsSectorIndex();
    // A new record starts without a stale replay file of an earlier listing.
    DeleteFile(GetReviewFilePath());
    CalcKind();
}

void CGoods::SetTypeMask()
{
    int bits = ClassifyMarketCode(m_cMarket, m_nCode);

    // Replaces the bits instead of adding to them, marking the code as both bond and convertible.
    // Shenzhen 159901 thus has 0x30000 in its mask, without the 0x8000 that ClassifyCode gives it.
    if (IsBondPrefixCode(m_nCode))
        bits = m_cMarket == 0 ? 0x30 : 0x30000;

    const CString name = GetName();
    // The length is in bytes, so a name of one Chinese character, or a bare "ST", gets no name
    // bits. The marks count only at the very start: "*ST" sets none.
    if (name.GetLength() > 2) {
        const bool bSh = m_cMarket == 0;
        if (name[0] == 'N')
            bits |= bSh ? TYPE_SH_NEW : TYPE_SZ_NEW;
        else if (name.Left(2) == "ST")
            bits |= bSh ? TYPE_SH_ST : TYPE_SZ_ST;
        else if (name.Left(2) == "PT")
            bits |= bSh ? TYPE_SH_PT : TYPE_SZ_PT;
    }
    m_nTypeMask = bits;
}

void CGoods::CalcKind()
{
    const int nCode = m_nCode;
    int kind;
    // This first choice is provisional: the market blocks further down overwrite it for narrower
    // code ranges, so they have to run after it.
    if (IsIndex()) {
        kind = 7;
    } else if (m_cMarket == 0) {
        // The first of six digits decides: 600000 gives 1, 900901 gives 2 and 204001 gives 5.
        const int h = nCode / 100000;
        kind = (h == 3 || h == 5 || h == 6 || h == 8) ? 1 : h == 9 ? 2 : 5;
    } else {
        // The first two of six digits decide: 2001 gives 3, 200002 gives 4, 300001 gives 9, and
        // what is left falls to 6.
        const int h = nCode / 10000;
        kind = (h == 0 || h == 18) ? 3 : h == 20 ? 4 : h == 30 ? 9 : 6;
    }

    if (m_cMarket == 0) {
        // Takes funds and warrants out of group 1, where their leading 5 put them: 510050 becomes
        // 7, the group of the indices, and 580001 becomes 13.
        if (InRange(nCode, 500001, 589999)) {
            const int t = nCode / 1000;
            if (t == 500 || t == 510 || t == 519 || InRange(t, 521, 524))
                kind = 7;
            else if (t == 580 || t == 582)
                kind = 13;
        }
        if (IsBondPrefixCode(nCode))
            kind = 5;
    }

    if (m_cMarket == 1) {
        // Corrects the first choice in the same way: 31001 moves from 6 to 10, 159901 from 6 to 8,
        // and 184001 from 3 to 8.
        const int h = nCode / 10000;
        if (InRange(nCode, 31000, 31999))
            kind = 10;
        else if (h == 11 || h == 15 || h == 16)
            kind = 8;
        else if (InRange(nCode, 184000, 184999))
            kind = 8;
    }
    m_cKind = static_cast<signed char>(kind);
}

CString CGoods::GetLegacyIndexCode() const
{
    CString s;
    const int c = m_nCode;
    // Codes 1 to 3 become 1A0001 to 1A0003, and 4 to 11 become 1B0001 to 1B0008. A code without an
    // older form returns an empty string.
    if (m_cMarket == 0) {
        if (InRange(c, 1, 3))
            s.Format("1A%04d", c);
        else if (InRange(c, 4, 11))
            s.Format("1B%04d", c - 3);
        return s;
    }
    // The position in this table makes the number, 399180 giving 2B01 and 399305 giving 2B07, so
    // the order of the entries must be kept.
    static const int kB[] = {399180, 399190, 399200, 399210, 399220, 399230, 399305};
    if (InRange(c, 399001, 399003)) {
        s.Format("2A%02d", c - 399000);
    } else if (InRange(c, 399106, 399108)) {
        s.Format("2C%02d", c - 399105);
    } else {
        for (int i = 0; i < 7; ++i)
            if (kB[i] == c)
                s.Format("2B%02d", i + 1);
    }
    return s;
}

// ---------------------------------------------------------------------------
// Classification of the record

static int ClassifyRecord(const CGoods& g)
{
    // Works from market and code, not from m_nTypeMask, so neither the name bits nor the bond
    // override of SetTypeMask reaches the tests built on it.
    return ClassifyMarketCode(g.m_cMarket, g.m_nCode);
}

BOOL CGoods::IsIndex()
{
    // Asked first because it also settles the cached flag, which is why this method is not const.
    if (IsSectorIndex())
        return TRUE;
    return (ClassifyRecord(*this) & (TYPE_SH_INDEX | TYPE_SZ_INDEX)) != 0;
}

BOOL CGoods::IsShanghaiB() const
{
    if (IsSectorIndexCode(GetFullCode()))
        return FALSE;
    return (ClassifyRecord(*this) & TYPE_SH_B) != 0;
}

BOOL CGoods::IsFund() const { return (ClassifyRecord(*this) & (TYPE_SH_FUND | TYPE_SZ_FUND)) != 0; }

BOOL CGoods::IsWarrant() const { return (ClassifyRecord(*this) & (TYPE_SH_WARRANT | TYPE_SZ_WARRANT)) != 0; }

BOOL CGoods::IsIndexLike() const
{
    // Repeats the sector-index test without storing the flag, so that const methods can use it.
    if (m_bSectorIndex == 1 || (m_nCode >= 991000 && m_nCode <= 993999))
        return TRUE;
    if ((ClassifyRecord(*this) & (TYPE_SH_INDEX | TYPE_SZ_INDEX)) != 0)
        return TRUE;
    // Groups 5 and 6 count in the units of an index too. This rests on m_cKind, so CalcKind must
    // have run before volumes or amounts are converted.
    return m_cKind == 5 || m_cKind == 6;
}

double CGoods::SharesPerVolumeUnit() const { return IsIndexLike() ? 100.0 : 1.0; }

double CGoods::YuanPerAmountUnit() const { return IsIndexLike() ? 100000.0 : 10.0; }

BOOL CGoods::IsSectorIndex()
{
    // The flag is only ever set here, not cleared, so it outlasts a later change of m_nCode.
    if (m_bSectorIndex == 1)
        return TRUE;
    if (IsSectorIndexCode(m_nCode)) {
        m_bSectorIndex = 1;
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Quote values

float CGoods::GetFieldValue(short nField) const
{
    const float* v = m_fValues;
    // Reads the cached flag and not the code, so IsSectorIndex must have run once for a sector
    // index to show its own counts and values. Fields not listed go on to the ordinary lookup.
    if (m_bSectorIndex == 1) {
        switch (nField) {
        case FIELD_ADVANCING: return static_cast<float>(m_nSectorCounts[0]);
        case FIELD_INDEX_5: return static_cast<float>(m_nSectorCounts[1]);
        case FIELD_DECLINING: return static_cast<float>(m_nSectorCounts[2]);
        case FIELD_INDEX_2: return static_cast<float>(m_nSectorCounts[3]);
        case FIELD_PE_RATIO: return m_fSectorValues[0];
        case FIELD_TURNOVER: return m_fSectorValues[1];
        case FIELD_WEEK_CHANGE: return m_fSectorValues[2];
        case FIELD_WEEK_TURNOVER: return m_fSectorValues[3];
        case FIELD_MONTH_CHANGE: return m_fSectorValues[4];
        case FIELD_MONTH_TURNOVER: return m_fSectorValues[5];
        default: break;
        }
    }
    // Stored values come first; the switch after it computes the fields whose numbers lie outside
    // the array.
    if (nField >= 0 && nField < GOODS_VALUE_COUNT)
        return v[nField];
    switch (nField) {
    case FIELD_BID_PRICE: return v[FIELD_BID1_PRICE];
    case FIELD_ASK_PRICE: return v[FIELD_ASK1_PRICE];
    case FIELD_BID_VOLUME3: return v[FIELD_BID1_VOLUME] + v[FIELD_BID2_VOLUME] + v[FIELD_BID3_VOLUME];
    case FIELD_ASK_VOLUME3: return v[FIELD_ASK1_VOLUME] + v[FIELD_ASK2_VOLUME] + v[FIELD_ASK3_VOLUME];
    // A float holds whole numbers exactly up to 16,777,216, so six-digit codes still compare
    // correctly.
    case FIELD_CODE: return static_cast<float>(m_nCode);
    case FIELD_PE_RATIO: return m_fEps != 0 ? v[FIELD_LAST] / m_fEps : 0.0f;
    // With a volume of 1,000,000 shares and m_fFloatShares at 5000, which is 50 million shares,
    // the result is 1000000 / 5000 / 100 = 2 percent.
    case FIELD_TURNOVER:
        // Percent of the circulating shares, which are held in 10,000 shares.
        return m_fFloatShares != 0
                   ? static_cast<float>(v[FIELD_VOLUME] * SharesPerVolumeUnit() / m_fFloatShares / 100)
                   : 0.0f;
    default: return 0.0f;
    }
}

signed char CGoods::Compare(const CGoods& other, short nField, signed char nDirection) const
{
    // Market, then sort group, then code: the order of the code column.
    auto byKey = [&]() -> signed char {
        const long long a = m_cMarket * 10000000LL + m_cKind * 1000000LL + m_nCode;
        const long long b = other.m_cMarket * 10000000LL + other.m_cKind * 1000000LL + other.m_nCode;
        return a > b ? 1 : a < b ? -1 : 0;
    };
    // The name column sorts by the key as well, whatever the direction.
    if (nField == FIELD_NAME)
        return byKey();
    if (nDirection == 0)
        return 0;
    const float a = GetFieldValue(nField);
    const float b = other.GetFieldValue(nField);
    if (a > b)
        return nDirection;
    if (a < b)
        return static_cast<signed char>(-nDirection);
    // Equal values fall back to the key without applying nDirection, so tied records keep the same
    // order among themselves in ascending and descending lists.
    return byKey();
}

void CGoods::CalcDerivedValues()
{
    float* v = m_fValues;
    // Rounds halves up by cutting off the fraction, which suits the non-negative prices it is
    // given: 1234.5 becomes 1235.
    auto round = [](double x) { return std::trunc(x + 0.5); };

    // Also keeps the divisions by volume below from dividing by zero. For a stock, an amount of
    // 1234 (12,340 yuan) over 1000 shares gives an average of 12.34.
    if (v[FIELD_VOLUME] > 0) {
        // Yuan per share, whatever units the record counts its volume and
        // amount in (a bond-like kind: hands and 100,000 yuan).
        const double perShare = static_cast<double>(v[FIELD_AMOUNT]) * YuanPerAmountUnit() /
                                (static_cast<double>(v[FIELD_VOLUME]) * SharesPerVolumeUnit());
        // IsIndex may set the sector-index flag, but the unit factors above come out the same, as
        // IsIndexLike tests the code range itself.
        const bool bIndex = IsIndex();
        const bool bBondLike = m_cKind == 5 || m_cKind == 6;
        if (bIndex)
            v[FIELD_AVERAGE_PRICE] = 0;
        else if (IsShanghaiB() || IsFund() || IsWarrant())
            v[FIELD_AVERAGE_PRICE] = static_cast<float>(round(perShare * 1000) / 1000);
        else
            v[FIELD_AVERAGE_PRICE] = static_cast<float>(round(perShare * 100) / 100);

        if (v[FIELD_AVG5_MINUTE_VOLUME] != 0) {
            const int t = NextMinuteHhmm(m_nQuoteTime);
            const int m = HhmmToMinuteIndex(static_cast<short>(t));
            // For a time without a valid minute index the ratio is left as it was, not cleared.
            if (m >= 0 && m < TRADING_MINUTES) {
                // Brings the volume to hands: index and bond-like records count hands already, the
                // others count shares. It is then scaled to a full day, so at m = 59 the volume of
                // 60 minutes is multiplied by TRADING_MINUTES / 60.
                const double volume = (bIndex || bBondLike) ? v[FIELD_VOLUME] : v[FIELD_VOLUME] / 100.0;
                v[FIELD_VOLUME_RATIO] = static_cast<float>(volume * TRADING_MINUTES / (m + 1) / v[FIELD_AVG5_MINUTE_VOLUME]);
            }
        }
        // Outer volume is whatever inner volume leaves of the total, so the inner volume must be
        // stored before this runs.
        v[FIELD_OUTER_VOLUME] = v[FIELD_VOLUME] - v[FIELD_INNER_VOLUME];
    } else {
        v[FIELD_AVERAGE_PRICE] = 0;
        v[FIELD_VOLUME_RATIO] = 0;
        v[FIELD_INNER_VOLUME] = 0;
        v[FIELD_OUTER_VOLUME] = 0;
    }

    // A price of 0.01 or less counts as absent. This avoids a division by zero, and a fall of 100
    // percent while there is no last price yet. With a previous close of 10, a last price of 10.5,
    // a high of 10.6 and a low of 10.1, change and amplitude are both 5 percent.
    if (v[FIELD_PRECLOSE] > 0.01f && v[FIELD_LAST] > 0.01f) {
        v[FIELD_CHANGE] = v[FIELD_LAST] - v[FIELD_PRECLOSE];
        v[FIELD_CHANGE_PERCENT] = v[FIELD_CHANGE] / v[FIELD_PRECLOSE] * 100;
        v[FIELD_AMPLITUDE] = (v[FIELD_HIGH] - v[FIELD_LOW]) / v[FIELD_PRECLOSE] * 100;
    } else {
        v[FIELD_CHANGE] = 0;
        v[FIELD_CHANGE_PERCENT] = 0;
        v[FIELD_AMPLITUDE] = 0;
    }

    // Each call clears the speed fields, so a value meant to be shown has to be put in after it.
    v[FIELD_SPEED] = 0;
    v[FIELD_SPEED_PERCENT] = 0;

    const float bid = v[FIELD_BID1_VOLUME] + v[FIELD_BID2_VOLUME] + v[FIELD_BID3_VOLUME];
    const float ask = v[FIELD_ASK1_VOLUME] + v[FIELD_ASK2_VOLUME] + v[FIELD_ASK3_VOLUME];
    v[FIELD_BID_ASK_DIFF] = bid - ask;
    // Runs from -100 to 100 for non-negative volumes: 300 bid against 100 asked gives 50. An empty
    // book gives 0 instead of dividing by zero.
    v[FIELD_BID_ASK_RATIO] = bid + ask > 0 ? (bid - ask) / (bid + ask) * 100 : 0.0f;
}

// The factor 10 is 1000 yuan per amount unit over 100 shares per hand: an amount of 617 over 500
// hands gives 12.34 yuan.
float CGoods::GetBarAveragePrice(const BarRecord& bar) const
{
    // Bars count hands and thousands of yuan for every kind: yuan per share.
    if (m_cKind != 7 && bar.m_fVolume != 0)
        return bar.m_fAmount / bar.m_fVolume * 10;
    // Used for a bar without volume and for group 7, which holds Shanghai funds besides the
    // indices. The close counts twice: high 11, low 9 and close 10.4 give 10.2.
    return (bar.m_fHigh + bar.m_fLow + 2 * bar.m_fClose) / 4;
}

void CGoods::ResetDailyValues()
{
    // Clears the previous close along with the rest, so until new quotes are stored
    // CalcDerivedValues takes its zero branches.
    std::memset(m_fValues, 0, sizeof(m_fValues));
    LoadBigBillFile(FALSE);
}
