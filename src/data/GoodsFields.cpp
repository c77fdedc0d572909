/*
 * Turns quote field ids into captions, display kinds and scales, and recovers the decimal figures
 * behind floats. One constant list is spread once into a table with a row for each id in range, so
 * a lookup by id is a bounds test and an array access. The reverse lookup, from caption to id,
 * scans the list itself. The remaining functions use no table and depend only on their arguments.
 */
#include "data/GoodsFields.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "data/Goods.h"

namespace {

// nScale divides a received integer, with 1 for no scaling, and nKind -1 stands for no display
// kind.
struct FieldInfo
{
    short nId;
    const char* pszCaption;  // nullptr: no caption
    short nScale;
    short nKind;
    // Set it only where pszCaption is not null: the caption search hands the pointer to strcmp on
    // the strength of this flag alone.
    bool bByCaption;         // its caption names the field in column setups
};

// Every id with a caption, scale or display kind; ids 40-59 are generated.
constexpr FieldInfo kFields[] = {
    {0, "昨收", 1000, 1, true},
    {1, "开盘", 1000, 1, true},
    {2, "成交", 1000, 1, true},
    {3, "最高", 1000, 1, true},
    {4, "最低", 1000, 1, true},
    {5, "总手", 1, 2, true},
    {6, "总金额", 1, 3, true},
    {7, "买价一", 1000, 1, true},
    {8, "买量一", 1, 4, true},
    {9, "卖价一", 1000, 1, true},
    {10, "卖量一", 1, 4, true},
    {11, "买价二", 1000, 1, true},
    {12, "买量二", 1, 4, true},
    {13, "卖价二", 1000, 1, true},
    {14, "卖量二", 1, 4, true},
    {15, "买价三", 1000, 1, true},
    {16, "买量三", 1, 4, true},
    {17, "卖价三", 1000, 1, true},
    {18, "卖量三", 1, 4, true},
    {32, "买价四", 1000, 1, true},
    {33, "买量四", 1, 4, true},
    {36, "卖价四", 1000, 1, true},
    {37, "卖量四", 1, 4, true},
    {34, "买价五", 1000, 1, true},
    {35, "买量五", 1, 4, true},
    {38, "卖价五", 1000, 1, true},
    {39, "卖量五", 1, 4, true},
    // Levels six to ten of the ten-level board: bid price, volume, ask price,
    // volume from 40 on.
    {40, nullptr, 1000, 1, false},
    {41, nullptr, 1, 4, false},
    {42, nullptr, 1000, 1, false},
    {43, nullptr, 1, 4, false},
    {44, nullptr, 1000, 1, false},
    {45, nullptr, 1, 4, false},
    {46, nullptr, 1000, 1, false},
    {47, nullptr, 1, 4, false},
    {48, nullptr, 1000, 1, false},
    {49, nullptr, 1, 4, false},
    {50, nullptr, 1000, 1, false},
    {51, nullptr, 1, 4, false},
    {52, nullptr, 1000, 1, false},
    {53, nullptr, 1, 4, false},
    {54, nullptr, 1000, 1, false},
    {55, nullptr, 1, 4, false},
    {56, nullptr, 1000, 1, false},
    {57, nullptr, 1, 4, false},
    {58, nullptr, 1000, 1, false},
    {59, nullptr, 1, 4, false},
    {19, "现手", 1, 4, true},
    {20, nullptr, 1, -1, false},
    {21, "内盘", 1, 10, true},
    {22, "均价", 1000, 1, true},
    {23, "量比", 100, 9, true},
    {24, "涨跌", 1000, 5, true},
    {25, "涨跌幅", 100, 6, true},
    {26, "委比", 100, 7, true},
    {27, nullptr, 1, 8, false},
    {28, "外盘", 1, 11, true},
    {29, "震幅", 100, 6, true},
    {30, "涨速", 1000, 5, true},
    {31, "涨速幅", 100, 6, true},
    {60, nullptr, 1, 19, false},
    {61, nullptr, 1, 2, false},
    {62, nullptr, 1, 2, false},
    {64, nullptr, 1, 2, false},
    {63, nullptr, 1, 1, false},
    {65, nullptr, 1, 1, false},
    {-1, "名称", 1, 0, true},
    {-2, nullptr, 1, 20, false},
    {-3, nullptr, 1, 12, false},
    {-4, nullptr, 1, 13, false},
    {-5, nullptr, 1, 14, false},
    {-6, "买入价", 1000, 1, true},
    {-7, nullptr, 1, 11, false},
    {-8, "卖出价", 1000, 1, true},
    {-9, nullptr, 1, 10, false},
    {-10, "代码", 1, 18, true},
    {-11, nullptr, 1, 22, false},
    {-12, nullptr, 1, 21, false},
    // The DDE list's own columns map back only through its own tables; the
    // quote-list columns among these ids (-103, -104, -110 to -113) map back here.
    {-101, "最新价", 1, -1, false},
    {-102, "涨幅", 1, -1, false},
    {-103, "市盈率", 100, 15, true},
    {-104, "换手率", 100, 16, true},
    {-105, "DDX", 1, 6, false},
    {-106, "DDY", 100, 16, false},
    {-107, "5日DDX", 1, 17, false},
    {-108, "5日DDY", 1, 6, false},
    {-109, "60日DDX", 1, -1, false},
    {-110, "周涨幅", 1000, 6, true},
    {-111, "周换手", 100, 16, true},
    {-112, "月涨幅", 1000, 6, true},
    {-113, "月换手", 100, 16, true},
    {-114, "大户增仓", 1, -1, false},
    {-115, "超大户增仓", 1, -1, false},
    {-116, "散户增仓", 1, -1, false},
    {-117, "主力资金净流入", 1, -1, false},
    {-118, "单数比", 1, -1, false},
};

// Must not lie above the lowest id in kFields, or the table constructor would write before the
// start of its array.
constexpr int kMinId = -118;
constexpr int kMaxId = GOODS_VALUE_COUNT - 1;

// Lookup by id; ids without an entry keep nScale 1 and nKind -1.
struct FieldTable
{
    // Holds 65 + 118 + 1 = 184 rows; id -118 is row 0 and id 0 is row 118.
    std::array<FieldInfo, kMaxId - kMinId + 1> rows;

    // Fills in three passes whose order matters, since each overwrites the rows of the one before:
    // placeholders, listed entries, then levels six to ten.
    FieldTable()
    {
        // Gives the gaps between listed ids, such as -13 to -100, a valid row, so Find never
        // returns an unset one.
        for (int id = kMinId; id <= kMaxId; ++id)
            rows[id - kMinId] = FieldInfo{static_cast<short>(id), nullptr, 1, -1, false};
        for (const FieldInfo& f : kFields)
            rows[f.nId - kMinId] = f;
        // Levels 6 to 10: bid price, bid volume, ask price, ask volume.
        for (int k = 0; k < 5; ++k) {
            // Runs from 40 to 56 in steps of four, so the last id written is 59.
            const int base = FIELD_LEVEL6_BASE + 4 * k;
            for (int j = 0; j < 4; ++j) {
                const bool bPrice = j == 0 || j == 2;
                rows[base + j - kMinId] = FieldInfo{static_cast<short>(base + j), nullptr,
                                                    static_cast<short>(bPrice ? 1000 : 1),
                                                    static_cast<short>(bPrice ? 1 : 4), false};
            }
        }
    }

    const FieldInfo* Find(short nField) const
    {
        // FIELD_UNKNOWN (-100) is inside the range and gets its placeholder row; only ids such as
        // -119 or 66 yield null.
        if (nField < kMinId || nField > kMaxId)
            return nullptr;
        return &rows[nField - kMinId];
    }
};

const FieldTable& Table()
{
    // Built on the first call, which the language makes safe between threads, and constant
    // afterwards, so readers need no lock.
    static const FieldTable table;
    return table;
}

}  // namespace

CString GetFieldCaption(short nField)
{
    const FieldInfo* p = Table().Find(nField);
    return (p && p->pszCaption) ? CString(p->pszCaption) : CString();
}

short GetFieldIdByCaption(const char* pszCaption)
{
    if (!pszCaption)
        return FIELD_UNKNOWN;
    // The flag is tested first, which keeps null captions away from strcmp. The match is exact,
    // and a caption whose flag is false, such as "DDX", comes back as FIELD_UNKNOWN.
    for (const FieldInfo& f : kFields)
        if (f.bByCaption && std::strcmp(f.pszCaption, pszCaption) == 0)
            return f.nId;
    return FIELD_UNKNOWN;
}

int GetFieldKind(short nField)
{
    const FieldInfo* p = Table().Find(nField);
    return p ? p->nKind : -1;
}

int GetFieldWidth(short nField)
{
    switch (nField) {
    case FIELD_NAME: return 10;
    case FIELD_CODE: return 8;
    case FIELD_VOLUME: return 11;
    default: return 10;
    }
}

float ScaleFieldValue(short nField, int nValue)
{
    const FieldInfo* p = Table().Find(nField);
    // Dividing in double rounds to float only once: 53760 with scale 1000 becomes the float
    // nearest 53.76. Unscaled and unknown ids take the plain conversion below, where integers
    // beyond 16,777,216 may lose their last digits.
    if (p && p->nScale != 1)
        return static_cast<float>(static_cast<double>(nValue) / p->nScale);
    return static_cast<float>(nValue);
}

double PriceFigure(float fPrice)
{
    if (!std::isfinite(fPrice)) return fPrice;
    // 53.76f is really about 53.759998; times 1000 it rounds to 53760, and dividing gives the
    // double nearest 53.76.
    return std::nearbyint(static_cast<double>(fPrice) * 1000) / 1000;
}

double TypedDecimal(float f)
{
    if (!std::isfinite(f)) return f;
    // The fewest decimals that read back as the same float; the fields hold
    // a few (prices, fees, rates), so this rarely goes past a handful.
    const double d = f;
    double dScale = 1;
    // Tries zero to six decimals and stops at the first that converts back to the same float. For
    // 0.0125f three decimals give 0.013, which fails, and four give 0.0125.
    for (int k = 0; k <= 6; ++k, dScale *= 10) {
        const double r = std::nearbyint(d * dScale) / dScale;
        if (static_cast<float>(r) == f) return r;
    }
    // Otherwise the shortest decimal that reads back as the same float.
    char text[32];
    // Reached by figures that six decimals cannot reproduce, such as 1.2e-7f, which rounds to 0 in
    // every pass.
    const auto written = std::to_chars(text, text + sizeof(text), f);
    // Stays the plain widened value if the text conversion fails.
    double dParsed = d;
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, dParsed);
    return dParsed;
}

// A NaN on either side fails both tests and so counts as equal.
signed char CompareWithBase(float fBase, float fValue)
{
    if (fValue > fBase)
        return 1;
    if (fValue < fBase)
        return -1;
    return 0;
}
