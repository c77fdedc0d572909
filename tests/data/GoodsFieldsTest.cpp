/*
 * Pins down the lookups that describe a quote field by its numeric id: caption, display kind,
 * column width and the scale of a received integer, plus the three-way comparison of a value with
 * a base. The tests share no state, and most walk a table of ids with the expected answers. Ids
 * are signed, and both signs are covered, along with ids that have no entry, which must give a
 * neutral answer such as an empty caption, kind -1 or an unscaled value.
 */
#include <gtest/gtest.h>

#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "TestSupport.h"

namespace {

using testsupport::U8;

TEST(GoodsFieldsTest, CaptionsOfTheQuoteColumns)
{
    struct Row { short id; const char* caption; };
    const Row rows[] = {
        {0, "昨收"}, {2, "成交"}, {5, "总手"}, {6, "总金额"}, {7, "买价一"}, {10, "卖量一"},
        {11, "买价二"}, {14, "卖量二"}, {15, "买价三"}, {18, "卖量三"}, {32, "买价四"}, {33, "买量四"},
        {34, "买价五"}, {35, "买量五"}, {36, "卖价四"}, {37, "卖量四"}, {38, "卖价五"}, {39, "卖量五"},
        {19, "现手"}, {21, "内盘"}, {22, "均价"}, {23, "量比"}, {24, "涨跌"}, {25, "涨跌幅"}, {26, "委比"},
        {28, "外盘"}, {29, "震幅"}, {30, "涨速"}, {31, "涨速幅"}, {-1, "名称"}, {-6, "买入价"},
        {-8, "卖出价"}, {-10, "代码"}, {-103, "市盈率"}, {-104, "换手率"}, {-110, "周涨幅"},
        {-111, "周换手"}, {-112, "月涨幅"}, {-113, "月换手"},
    };
    for (const Row& r : rows) {
        // The caption must lead back to the same id, so two fields in this table cannot share one.
        EXPECT_EQ(GetFieldCaption(r.id), CString(r.caption)) << r.id;
        // Each of these captions names its own field in column setups.
        EXPECT_EQ(GetFieldIdByCaption(r.caption), r.id) << U8(r.caption);
    }
}

TEST(GoodsFieldsTest, FieldsWithoutCaptionAndUnknownCaptions)
{
    for (short id : {20, 27, 40, 59, 60, 65, -2, -3, -7, -9, -11, -12, 66, -119, -100, 1000})
        EXPECT_TRUE(GetFieldCaption(id).IsEmpty()) << id;
    // The DDE list's own columns keep their captions but do not map back here.
    EXPECT_EQ(GetFieldCaption(-105), CString("DDX"));
    EXPECT_EQ(GetFieldCaption(-117), CString("主力资金净流入"));
    // The match is exact and untrimmed: "昨收" gives 0, but the same text with a trailing blank is
    // unknown.
    for (const char* caption : {"DDX", "最新价", "涨幅", "单数比", "", "昨收 ", "xyz"})
        EXPECT_EQ(GetFieldIdByCaption(caption), FIELD_UNKNOWN) << U8(caption);
    EXPECT_EQ(GetFieldIdByCaption(nullptr), FIELD_UNKNOWN);
}

TEST(GoodsFieldsTest, DisplayKinds)
{
    struct Row { short id; int kind; };
    // Kind -1 also occurs between valid ids, as at 20 and -109, so a range check alone is not
    // enough. The extremes of short must give -1 too.
    const Row rows[] = {
        {0, 1}, {4, 1}, {5, 2}, {6, 3}, {7, 1}, {8, 4}, {19, 4}, {20, -1}, {21, 10}, {22, 1}, {23, 9},
        {24, 5}, {25, 6}, {26, 7}, {27, 8}, {28, 11}, {29, 6}, {30, 5}, {31, 6}, {32, 1}, {33, 4},
        {40, 1}, {41, 4}, {42, 1}, {43, 4}, {58, 1}, {59, 4}, {60, 19}, {61, 2}, {62, 2}, {63, 1},
        {64, 2}, {65, 1}, {-1, 0}, {-2, 20}, {-3, 12}, {-4, 13}, {-5, 14}, {-6, 1}, {-7, 11},
        {-8, 1}, {-9, 10}, {-10, 18}, {-11, 22}, {-12, 21}, {-101, -1}, {-103, 15}, {-104, 16},
        {-105, 6}, {-106, 16}, {-107, 17}, {-108, 6}, {-109, -1}, {-110, 6}, {-113, 16}, {-118, -1},
        {66, -1}, {-13, -1}, {-100, -1}, {-119, -1}, {32767, -1}, {-32768, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetFieldKind(r.id), r.kind) << r.id;
}

TEST(GoodsFieldsTest, ColumnWidths)
{
    EXPECT_EQ(GetFieldWidth(FIELD_NAME), 10);
    EXPECT_EQ(GetFieldWidth(FIELD_CODE), 8);
    EXPECT_EQ(GetFieldWidth(FIELD_VOLUME), 11);
    // 10 is also the fallback, as the unknown id 999 shows.
    for (short id : {0, 2, 6, 40, -103, 999})
        EXPECT_EQ(GetFieldWidth(id), 10) << id;
}

TEST(GoodsFieldsTest, ScalingOfReceivedIntegers)
{
    struct Row { short id; int value; float scaled; };
    // The divisor does not follow from the display kind. Fields 25 and -110 are both kind 6, yet
    // 1050 becomes 10.5 (by 100) and 1500 becomes 1.5 (by 1000), while -105, also kind 6, stays at
    // 42.
    const Row rows[] = {
        {0, 12345, 12.345f}, {2, -500, -0.5f}, {5, 700, 700}, {6, 2000000000, 2e9f}, {7, 1000, 1},
        {8, 300, 300}, {22, 9990, 9.99f}, {23, 150, 1.5f}, {24, 120, 0.12f}, {25, 1050, 10.5f},
        {26, -2500, -25}, {29, 333, 3.33f}, {30, 10, 0.01f}, {31, 10, 0.1f}, {40, 10500, 10.5f},
        {41, 500, 500}, {58, 2000, 2}, {59, 7, 7}, {60, 3, 3}, {63, 1234, 1234}, {-6, 1000, 1},
        {-8, 2000, 2}, {-103, 2500, 25}, {-104, 150, 1.5f}, {-106, 50, 0.5f}, {-110, 1500, 1.5f},
        {-111, 150, 1.5f}, {-112, 2500, 2.5f}, {-113, 250, 2.5f}, {-105, 42, 42}, {-1, 9, 9},
        {100, 123, 123}, {-119, 123, 123},
    };
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(ScaleFieldValue(r.id, r.value), r.scaled) << r.id;
}

// The base comes first and the sign describes the second argument: 10.5 against base 10 gives 1.
TEST(GoodsFieldsTest, CompareWithBase)
{
    EXPECT_EQ(CompareWithBase(10, 10.5f), 1);
    EXPECT_EQ(CompareWithBase(10, 9.5f), -1);
    EXPECT_EQ(CompareWithBase(10, 10), 0);
    // Negative zero must count as equal, which a comparison of the bits would miss.
    EXPECT_EQ(CompareWithBase(0, -0.0f), 0);
}

}  // namespace
