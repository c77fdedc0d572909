#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "data/BarFile.h"
#include "data/Goods.h"
#include "data/StockListFile.h"
#include "platform/SystemPath.h"
#include "TestSupport.h"

namespace {

using testsupport::U8;

class GoodsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetAppFolder(CString(m_dir.path().c_str())); }

    static std::unique_ptr<CGoods> Make(int nMarket, int nCode, const char* pszName = "测试股")
    {
        auto g = std::make_unique<CGoods>();
        g->m_cMarket = static_cast<signed char>(nMarket);
        g->m_nCode = nCode;
        g->InitRecord();
        g->SetName(pszName, static_cast<int>(std::strlen(pszName)));
        g->SetTypeMask();
        return g;
    }

    testsupport::TempDir m_dir;
};

TEST_F(GoodsTest, CodeTexts)
{
    auto sz = Make(1, 399001);
    EXPECT_EQ(sz->GetFullCode(), 1399001);
    EXPECT_EQ(sz->GetMarketCodeText(), "SZ399001");
    EXPECT_EQ(sz->GetCodeText(), "399001");
    auto sh = Make(0, 1);
    EXPECT_EQ(sh->GetFullCode(), 1);
    EXPECT_EQ(sh->GetMarketCodeText(), "SH000001");
    EXPECT_EQ(sh->GetCodeText(), "000001");

    EXPECT_EQ(ParseMarketCode("SZ399001"), 1399001);
    EXPECT_EQ(ParseMarketCode("SH600000"), 600000);
    EXPECT_EQ(ParseMarketCode("sz000001"), 1);  // only a capital Z marks Shenzhen
    EXPECT_EQ(ParseMarketCode("SZ"), 1000000);
    EXPECT_EQ(ParseMarketCode("S"), 0);
    EXPECT_EQ(ParseMarketCode(""), 0);
    EXPECT_EQ(ParseMarketCode(nullptr), 0);
}

TEST_F(GoodsTest, NameIsReadUpToFirstNulAndMayFillAllEightBytes)
{
    CGoods g;
    std::memcpy(g.m_szName, "ABCDEFGH", 8);
    EXPECT_EQ(g.GetName(), "ABCDEFGH");
    std::memcpy(g.m_szName, "AB\0DEFGH", 8);
    EXPECT_EQ(g.GetName(), "AB");

    // A longer name is cut to 8 bytes; a shorter one is NUL-padded.
    g.SetName("ABCDEFGHIJ", 10);
    EXPECT_EQ(g.GetName(), "ABCDEFGH");
    g.SetName("XY", 2);
    EXPECT_EQ(g.GetName(), "XY");
    EXPECT_EQ(g.m_szName[7], '\0');
}

TEST_F(GoodsTest, SetNameRecomputesPinyinAndTypeMask)
{
    auto g = Make(0, 600000, "浦发银行");
    EXPECT_EQ(g->m_strPinyin, "PFYH");
    EXPECT_EQ(g->m_nTypeMask, TYPE_SH_A);
    g->SetName("ST浦发", 6);
    EXPECT_EQ(g->m_strPinyin, "STPF");
    EXPECT_EQ(g->m_nTypeMask, TYPE_SH_A | TYPE_SH_ST);
}

struct TypeRow
{
    int market;
    int code;
    int classified;  // ClassifyCode of the code text alone
    int mask;        // m_nTypeMask after SetTypeMask with a plain name
};

TEST_F(GoodsTest, ClassifyAndTypeMaskAcrossBoards)
{
    const TypeRow rows[] = {
        {0, 1, 0x1, 0x1},                       // Shanghai composite
        {0, 999, 0x1, 0x1},
        {0, 600000, 0x2, 0x2},                  // A share
        {0, 900901, 0x4, 0x4},                  // B share
        {0, 510050, 0x8, 0x8},                  // fund
        {0, 500001, 0x8, 0x8},
        {0, 580001, 0x400, 0x400},              // warrant
        {0, 9001, 0x10, 0x10},                  // bond ranges
        {0, 10001, 0x10, 0x10},
        {0, 90001, 0x10, 0x10},
        {0, 99001, 0x10, 0x10},
        {0, 120001, 0x10, 0x10},
        {0, 100001, 0x30, 0x30},                // convertible
        {0, 110001, 0x10, 0x30},                // bond prefix 11: replaced by 0x30
        {0, 201001, 0x50, 0x50},                // repo
        {1, 1, 0x2000, 0x2000},                 // Shenzhen A share
        {1, 2001, 0x1002000, 0x1002000},        // SME board
        {1, 300001, 0x2000000, 0x2000000},      // ChiNext
        {1, 399001, 0x1000, 0x1000},            // index
        {1, 200002, 0x4000, 0x4000},            // B share
        {1, 159901, 0x8000, 0x30000},           // prefix 15: replaced by 0x30000
        {1, 184688, 0x8000, 0x8000},            // fund
        {1, 101001, 0x10000, 0x10000},          // bond
        {1, 120001, 0x30000, 0x30000},          // convertible
        {1, 31001, 0x200000, 0x200000},         // warrant
        // Outside the table's markets and codes the text is the formatter's.
        {2, 600000, 0, 0},
        {0, 1000000, 0x1, 0x1},                 // seven digits: no code
        {0, -1, 0x1, 0x1},                      // "0-00001"
        {-1, 600000, 0, 0},
        {0, 2147483647, 0x1, 0x1},
    };
    for (const TypeRow& r : rows) {
        CString text;
        text.Format("%d%06d", r.market, r.code);
        EXPECT_EQ(ClassifyCode(text), r.classified) << text.GetString();
        EXPECT_EQ(Make(r.market, r.code)->m_nTypeMask, r.mask) << text.GetString();
    }
    // Only 7-character texts carry a code; a lone Shanghai digit counts as code 0.
    EXPECT_EQ(ClassifyCode("0"), 0x1);
    EXPECT_EQ(ClassifyCode("1399001x"), 0);
    EXPECT_EQ(ClassifyCode(""), 0);
    EXPECT_EQ(ClassifyCode(nullptr), 0);
}

TEST_F(GoodsTest, NamePrefixesAddOneTypeBit)
{
    struct Row { int market; const char* name; int extra; };
    const Row rows[] = {
        {0, "ST金泰", TYPE_SH_ST},   {0, "*ST金泰", 0},         {0, "PT水仙", TYPE_SH_PT},
        {0, "N中石油", TYPE_SH_NEW}, {0, "NST", TYPE_SH_NEW},   {0, "ST", 0},
        {1, "ST中冠", TYPE_SZ_ST},   {1, "PT宝石", TYPE_SZ_PT}, {1, "N深赛格", TYPE_SZ_NEW},
    };
    for (const Row& r : rows) {
        const int base = r.market == 0 ? TYPE_SH_A : TYPE_SZ_A;
        auto g = Make(r.market, r.market == 0 ? 600001 : 1, r.name);
        EXPECT_EQ(g->m_nTypeMask, base | r.extra) << U8(r.name);
    }
}

TEST_F(GoodsTest, KindByte)
{
    struct Row { int market; int code; int kind; };
    const Row rows[] = {
        {0, 600000, 1}, {0, 300001, 1}, {0, 900901, 2}, {0, 510050, 7}, {0, 519001, 7}, {0, 523001, 7},
        {0, 580001, 13}, {0, 582001, 13}, {0, 1, 7}, {0, 110001, 5}, {0, 150001, 5}, {0, 201001, 5},
        {0, 991001, 7},  // sector index
        {1, 1, 3}, {1, 2001, 3}, {1, 200002, 4}, {1, 300001, 9}, {1, 31001, 10}, {1, 184688, 8},
        {1, 159901, 8}, {1, 110001, 8}, {1, 399001, 7}, {1, 80001, 6}, {1, 991001, 7},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Make(r.market, r.code)->m_cKind, r.kind) << r.market << " " << r.code;
}

TEST_F(GoodsTest, ClassificationOfTheRecord)
{
    EXPECT_TRUE(Make(0, 1)->IsIndex());
    EXPECT_TRUE(Make(1, 399106)->IsIndex());
    EXPECT_FALSE(Make(1, 1)->IsIndex());

    auto sector = Make(0, 991500);
    EXPECT_TRUE(sector->IsSectorIndex());
    EXPECT_EQ(sector->m_bSectorIndex, 1);
    EXPECT_TRUE(sector->IsIndex());
    EXPECT_FALSE(Make(0, 990999)->IsSectorIndex());
    EXPECT_FALSE(Make(0, 994000)->IsSectorIndex());

    EXPECT_TRUE(Make(0, 900901)->IsShanghaiB());
    EXPECT_FALSE(Make(1, 200002)->IsShanghaiB());
    EXPECT_TRUE(IsShanghaiBCode(900901));
    EXPECT_FALSE(IsShanghaiBCode(600000));
    EXPECT_FALSE(IsShanghaiBCode(991000));
    EXPECT_TRUE(Make(0, 510050)->IsFund());
    EXPECT_TRUE(Make(1, 184688)->IsFund());
    EXPECT_TRUE(IsFundCode(1159901));
    EXPECT_FALSE(IsFundCode(600000));
    EXPECT_TRUE(Make(0, 580001)->IsWarrant());
    EXPECT_TRUE(Make(1, 31001)->IsWarrant());
    EXPECT_FALSE(Make(0, 600000)->IsWarrant());
}

TEST_F(GoodsTest, LegacyIndexCodes)
{
    struct Row { int market; int code; const char* text; };
    const Row rows[] = {
        {0, 1, "1A0001"}, {0, 3, "1A0003"}, {0, 4, "1B0001"}, {0, 11, "1B0008"}, {0, 12, ""},
        {1, 399001, "2A01"}, {1, 399003, "2A03"}, {1, 399180, "2B01"}, {1, 399305, "2B07"},
        {1, 399106, "2C01"}, {1, 399108, "2C03"}, {1, 399004, ""}, {1, 1, ""}, {0, 399001, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Make(r.market, r.code)->GetLegacyIndexCode(), r.text) << r.market << " " << r.code;
}

TEST_F(GoodsTest, FieldValuesDirectAndDerived)
{
    auto g = Make(0, 600000);
    for (int i = 0; i < GOODS_VALUE_COUNT; ++i)
        g->m_fValues[i] = static_cast<float>(i + 1);
    EXPECT_FLOAT_EQ(g->GetFieldValue(0), 1);
    EXPECT_FLOAT_EQ(g->GetFieldValue(65), 66);
    EXPECT_FLOAT_EQ(g->GetFieldValue(FIELD_BID_PRICE), 8);        // value 7
    EXPECT_FLOAT_EQ(g->GetFieldValue(FIELD_ASK_PRICE), 10);       // value 9
    EXPECT_FLOAT_EQ(g->GetFieldValue(FIELD_BID_VOLUME3), 9 + 13 + 17);
    EXPECT_FLOAT_EQ(g->GetFieldValue(FIELD_ASK_VOLUME3), 11 + 15 + 19);
    EXPECT_FLOAT_EQ(g->GetFieldValue(FIELD_CODE), 600000);
    EXPECT_FLOAT_EQ(g->GetFieldValue(FIELD_PE_RATIO), 0);         // no earnings
    EXPECT_FLOAT_EQ(g->GetFieldValue(FIELD_TURNOVER), 0);         // no float shares
    g->m_fEps = 0.5f;
    g->m_fFloatShares = 200;
    EXPECT_FLOAT_EQ(g->GetFieldValue(FIELD_PE_RATIO), 3 / 0.5f);
    // A stock's volume counts shares, its capital 10,000 shares: 6 shares of
    // 2 million circulating.
    EXPECT_FLOAT_EQ(g->GetFieldValue(FIELD_TURNOVER), 6 / 2.0e6f * 100);
    for (short id : {66, 100, -2, -3, -50, -110, -119})
        EXPECT_FLOAT_EQ(g->GetFieldValue(id), 0) << id;
}

TEST_F(GoodsTest, TurnoverReadsTheVolumeInItsUnit)
{
    // The same 3,000,000 shares traded of 2 million circulating: 150 %,
    // whether the record counts shares (a stock) or hands (a bond-like kind
    // or an index).
    struct Row { int market, code; float volume; BOOL indexLike; };
    const Row rows[] = {{0, 600000, 3000000, FALSE}, {0, 10101, 30000, TRUE}, {0, 1, 30000, TRUE},
                        {1, 1, 3000000, FALSE}};
    for (const Row& r : rows) {
        auto g = Make(r.market, r.code);
        EXPECT_EQ(g->IsIndexLike(), r.indexLike) << r.code;
        g->m_fValues[FIELD_VOLUME] = r.volume;
        g->m_fFloatShares = 200;  // 10,000 shares
        EXPECT_FLOAT_EQ(g->GetFieldValue(FIELD_TURNOVER), 150) << r.code;
        EXPECT_DOUBLE_EQ(g->SharesPerVolumeUnit() * g->YuanPerAmountUnit(), r.indexLike ? 1e7 : 10) << r.code;
    }
}

TEST_F(GoodsTest, SectorIndexTakesItsOwnValues)
{
    auto g = Make(0, 991001);
    ASSERT_TRUE(g->IsSectorIndex());
    g->m_fValues[2] = 5;
    g->m_fEps = 1;
    const int counts[4] = {11, 12, 13, 14};
    std::memcpy(g->m_nSectorCounts, counts, sizeof counts);
    for (int i = 0; i < 6; ++i)
        g->m_fSectorValues[i] = 20.0f + i;
    EXPECT_FLOAT_EQ(g->GetFieldValue(-3), 11);
    EXPECT_FLOAT_EQ(g->GetFieldValue(-5), 12);
    EXPECT_FLOAT_EQ(g->GetFieldValue(-4), 13);
    EXPECT_FLOAT_EQ(g->GetFieldValue(-2), 14);
    EXPECT_FLOAT_EQ(g->GetFieldValue(-103), 20);
    EXPECT_FLOAT_EQ(g->GetFieldValue(-104), 21);
    EXPECT_FLOAT_EQ(g->GetFieldValue(-110), 22);
    EXPECT_FLOAT_EQ(g->GetFieldValue(-113), 25);
    EXPECT_FLOAT_EQ(g->GetFieldValue(2), 5);  // other ids as usual
}

TEST_F(GoodsTest, CompareOrdersByValueThenByCode)
{
    auto a = Make(0, 600001);
    auto b = Make(0, 600002);
    a->m_fValues[2] = b->m_fValues[2] = 10;
    // Equal values: by code ascending whatever the direction.
    EXPECT_EQ(a->Compare(*b, 2, 1), -1);
    EXPECT_EQ(a->Compare(*b, 2, -1), -1);
    EXPECT_EQ(b->Compare(*a, 2, -1), 1);
    EXPECT_EQ(a->Compare(*a, 2, 1), 0);
    // Different values follow the direction.
    b->m_fValues[2] = 11;
    EXPECT_EQ(a->Compare(*b, 2, 1), -1);
    EXPECT_EQ(a->Compare(*b, 2, -1), 1);
    EXPECT_EQ(b->Compare(*a, 2, -1), -1);
    // Direction 0 ties everything (except the code column).
    EXPECT_EQ(a->Compare(*b, 2, 0), 0);
    // The code column sorts by market, kind, code, always ascending.
    auto sz = Make(1, 1);
    EXPECT_EQ(sz->Compare(*a, FIELD_NAME, -1), 1);
    auto fund = Make(0, 510050);  // kind 7 sorts after kind 1
    EXPECT_EQ(fund->Compare(*a, FIELD_NAME, 1), 1);
    EXPECT_EQ(a->Compare(*fund, FIELD_NAME, 0), -1);
}

TEST_F(GoodsTest, AveragePriceByKindOfSecurity)
{
    // The average price in yuan per share, from the volume and amount in the
    // units the record counts them: a stock shares and tens of yuan, the
    // bond-like kinds hands and 100,000 yuan.
    struct Row { int market; int code; float amount; float volume; float average; };
    const Row rows[] = {
        {0, 600000, 1234.56f, 1000, 12.35f},    // 1000 shares for 12,345.6 yuan: two decimals
        {0, 900901, 1234.56f, 1000, 12.346f},   // Shanghai B share: three decimals
        {0, 510050, 1234.56f, 1000, 12.346f},   // fund
        {0, 580001, 1234.56f, 1000, 12.346f},   // warrant
        {0, 110001, 1.012345f, 10, 101.23f},    // kind 5: 10 hands for 101,234.5 yuan
        {1, 80001, 1.012345f, 10, 101.23f},     // kind 6
        {0, 1, 500, 1, 0},                      // index
    };
    for (const Row& r : rows) {
        auto g = Make(r.market, r.code);
        g->m_fValues[FIELD_AMOUNT] = r.amount;
        g->m_fValues[FIELD_VOLUME] = r.volume;
        g->CalcDerivedValues();
        EXPECT_FLOAT_EQ(g->m_fValues[FIELD_AVERAGE_PRICE], r.average) << r.market << " " << r.code;
    }
}

TEST_F(GoodsTest, VolumeRatioAndOuterVolume)
{
    auto g = Make(0, 600000);
    float* v = g->m_fValues;
    v[FIELD_VOLUME] = 3200;
    v[FIELD_AMOUNT] = 1;
    v[FIELD_INNER_VOLUME] = 1200;
    v[FIELD_AVG5_MINUTE_VOLUME] = 2;
    g->m_nQuoteTime = 100000;  // next minute 10:01 is index 31
    g->CalcDerivedValues();
    EXPECT_FLOAT_EQ(v[FIELD_VOLUME_RATIO], 3200.0f / 100 * 241 / 32 / 2);
    EXPECT_FLOAT_EQ(v[FIELD_OUTER_VOLUME], 2000);

    // Indexes count the volume as it stands.
    auto idx = Make(0, 1);
    idx->m_fValues[FIELD_VOLUME] = 3200;
    idx->m_fValues[FIELD_AVG5_MINUTE_VOLUME] = 2;
    idx->m_nQuoteTime = 100000;
    idx->CalcDerivedValues();
    EXPECT_FLOAT_EQ(idx->m_fValues[FIELD_VOLUME_RATIO], 3200.0f * 241 / 32 / 2);

    // Without the five-day average the ratio is left alone.
    v[FIELD_AVG5_MINUTE_VOLUME] = 0;
    v[FIELD_VOLUME_RATIO] = 7;
    g->CalcDerivedValues();
    EXPECT_FLOAT_EQ(v[FIELD_VOLUME_RATIO], 7);

    // No volume: average, ratio, inner and outer volume are 0.
    v[FIELD_VOLUME] = 0;
    v[FIELD_AVERAGE_PRICE] = 5;
    g->CalcDerivedValues();
    EXPECT_FLOAT_EQ(v[FIELD_AVERAGE_PRICE], 0);
    EXPECT_FLOAT_EQ(v[FIELD_VOLUME_RATIO], 0);
    EXPECT_FLOAT_EQ(v[FIELD_INNER_VOLUME], 0);
    EXPECT_FLOAT_EQ(v[FIELD_OUTER_VOLUME], 0);
}

TEST_F(GoodsTest, ChangeAmplitudeAndBidAskRatio)
{
    auto g = Make(0, 600000);
    float* v = g->m_fValues;
    v[FIELD_PRECLOSE] = 10;
    v[FIELD_LAST] = 11;
    v[FIELD_HIGH] = 12;
    v[FIELD_LOW] = 9;
    v[FIELD_SPEED] = v[FIELD_SPEED_PERCENT] = 3;
    v[FIELD_BID1_VOLUME] = 100;
    v[FIELD_BID2_VOLUME] = 200;
    v[FIELD_BID3_VOLUME] = 300;
    v[FIELD_ASK1_VOLUME] = 50;
    v[FIELD_ASK2_VOLUME] = 50;
    g->CalcDerivedValues();
    EXPECT_FLOAT_EQ(v[FIELD_CHANGE], 1);
    EXPECT_FLOAT_EQ(v[FIELD_CHANGE_PERCENT], 10);
    EXPECT_FLOAT_EQ(v[FIELD_AMPLITUDE], 30);
    EXPECT_FLOAT_EQ(v[FIELD_SPEED], 0);
    EXPECT_FLOAT_EQ(v[FIELD_SPEED_PERCENT], 0);
    EXPECT_FLOAT_EQ(v[FIELD_BID_ASK_DIFF], 500);
    EXPECT_FLOAT_EQ(v[FIELD_BID_ASK_RATIO], 500.0f / 700 * 100);

    // A previous close of 0.01 or less (or no last price) gives no change.
    for (float pre : {0.01f, 0.0f}) {
        v[FIELD_PRECLOSE] = pre;
        g->CalcDerivedValues();
        EXPECT_FLOAT_EQ(v[FIELD_CHANGE], 0);
        EXPECT_FLOAT_EQ(v[FIELD_CHANGE_PERCENT], 0);
        EXPECT_FLOAT_EQ(v[FIELD_AMPLITUDE], 0);
    }
    v[FIELD_PRECLOSE] = 10;
    v[FIELD_LAST] = 0;
    g->CalcDerivedValues();
    EXPECT_FLOAT_EQ(v[FIELD_CHANGE], 0);

    // An empty book gives a ratio of 0, not a division by zero.
    for (int id : {8, 10, 12, 14, 16, 18})
        v[id] = 0;
    g->CalcDerivedValues();
    EXPECT_FLOAT_EQ(v[FIELD_BID_ASK_RATIO], 0);
    EXPECT_FLOAT_EQ(v[FIELD_BID_ASK_DIFF], 0);
}

TEST_F(GoodsTest, BarAveragePrice)
{
    BarRecord bar{};
    bar.m_fHigh = 12;
    bar.m_fLow = 8;
    bar.m_fClose = 11;
    bar.m_fAmount = 1000;
    bar.m_fVolume = 10;
    // Bars count hands and thousands of yuan for every kind: 1,000 shares
    // for 1,000,000 yuan.
    EXPECT_FLOAT_EQ(Make(0, 600000)->GetBarAveragePrice(bar), 1000);
    EXPECT_FLOAT_EQ(Make(0, 110001)->GetBarAveragePrice(bar), 1000);  // kind 5 alike
    EXPECT_FLOAT_EQ(Make(1, 80001)->GetBarAveragePrice(bar), 1000);   // kind 6
    EXPECT_FLOAT_EQ(Make(0, 1)->GetBarAveragePrice(bar), 10.5f);      // index: (h + l + 2c) / 4
    bar.m_fVolume = 0;
    EXPECT_FLOAT_EQ(Make(0, 600000)->GetBarAveragePrice(bar), 10.5f);
}

TEST_F(GoodsTest, ResetDailyValuesZeroesQuoteAndLoadsBigOrders)
{
    auto g = Make(0, 600000);
    for (float& v : g->m_fValues)
        v = 3;
    g->ResetDailyValues();
    for (float v : g->m_fValues)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(g->m_bBigBillLoaded, 1);
}

TEST_F(GoodsTest, InitRecordRemovesStaleReviewFile)
{
    CGoods g;
    g.m_cMarket = 0;
    g.m_nCode = 600000;
    const CString review = g.GetReviewFilePath();
    ASSERT_TRUE(MakeSureDirectoryPathExists(review));
    testsupport::WriteFileBytes(ToRealPath(review), "old");
    ASSERT_TRUE(FileExists(review));
    g.InitRecord();
    EXPECT_FALSE(FileExists(review));
}

TEST(GoodsCategoriesTest, TwentyFiveCategoriesEndingWithShenzhenWarrants)
{
    EXPECT_EQ(CString(g_goodsCategories[0].pszName), CString("沪市指数"));
    EXPECT_EQ(g_goodsCategories[0].nMask, 0x1);
    EXPECT_EQ(CString(g_goodsCategories[14].pszName), CString("沪深A股"));
    EXPECT_EQ(g_goodsCategories[14].nMask, 0x2002002);
    EXPECT_EQ(CString(g_goodsCategories[20].pszName), CString("沪深股票"));
    EXPECT_EQ(static_cast<unsigned>(g_goodsCategories[20].nMask), 0xFFFFFFFFu);
    EXPECT_EQ(CString(g_goodsCategories[GOODS_CATEGORY_COUNT - 1].pszName), CString("深权证"));
    EXPECT_EQ(g_goodsCategories[GOODS_CATEGORY_COUNT - 1].nMask, 0x200000);
    // Every board bit of the type mask falls into some category.
    int all = 0;
    for (const GoodsCategory& c : g_goodsCategories)
        if (c.nMask != -1)
            all |= c.nMask;
    EXPECT_EQ(all & 0x7F, 0x7F);
    EXPECT_EQ(all & 0x3F000, 0x3F000);
}

// The stock list's records are made side by side in huge-page blocks (one
// page fault per 2 MiB while the list loads at start).
TEST(GoodsMemoryTest, StockListRecordsSitInHugePageBlocks)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "records come from the heap under the address sanitizer";
#endif
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    std::vector<std::unique_ptr<CGoods>> made;
    std::vector<CGoods*> list;
    for (int i = 0; i < 3300; ++i) {
        made.push_back(std::make_unique<CGoods>());
        made.back()->m_cMarket = static_cast<signed char>(i % 2);
        made.back()->m_nCode = 600000 + i;
        std::memcpy(made.back()->m_szName, "测试", 4);
        list.push_back(made.back().get());
    }
    const std::vector<std::unique_ptr<CGoods>> records = ParseStockList(BuildStockList(list));
    ASSERT_EQ(records.size(), 3300u);
    for (const auto& p : {records.front().get(), records[records.size() / 2].get(), records.back().get()})
        EXPECT_TRUE(testsupport::InHugePageMapping(p));
    EXPECT_EQ(records.back()->m_nCode, 603299);
}

// Records made and let go from several threads at once never share memory,
// and a record let go leaves its memory for the next.
TEST(GoodsMemoryTest, RecordsMadeAndLetGoAcrossThreadsKeepTheirOwnMemory)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            std::vector<std::unique_ptr<CGoods>> held;
            for (int r = 0; r < kRounds; ++r) {
                for (int i = 0; i < 20; ++i) {
                    held.push_back(std::make_unique<CGoods>());
                    held.back()->m_nCode = t * 1000000 + r * 100 + i;
                    held.back()->m_fValues[GOODS_VALUE_COUNT - 1] = static_cast<float>(held.back()->m_nCode);
                }
                // Let every other go, keeping the rest across rounds.
                for (size_t i = held.size() - 20; i < held.size(); i += 2) held[i].reset();
                for (const auto& g : held)
                    if (g && (g->m_nCode / 1000000 != t ||
                              g->m_fValues[GOODS_VALUE_COUNT - 1] != static_cast<float>(g->m_nCode)))
                        ++failures[t];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;

    std::set<const void*> live;
    std::vector<std::unique_ptr<CGoods>> batch;
    for (int i = 0; i < 100; ++i) batch.push_back(std::make_unique<CGoods>());
    const void* pFreed = batch[50].get();
    batch[50].reset();
    for (const auto& g : batch) {
        if (g) {
            EXPECT_TRUE(live.insert(g.get()).second);
        }
    }
#if !defined(__SANITIZE_ADDRESS__)
    auto next = std::make_unique<CGoods>();
    EXPECT_EQ(next.get(), pFreed);
#else
    (void)pFreed;
#endif
}

}  // namespace
