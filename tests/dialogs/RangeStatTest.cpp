// Range statistics against hand computations: the ex-rights adjustment of a
// sector row, the row texts and their sort, the values of a stretch of bars
// and of minute records, and the average cost price.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "dialogs/RangeStat.h"

namespace {

using testsupport::U8;

BarRecord Bar(int nDate, float o, float h, float l, float c, float fAmount, float fVolume, float fPre = 0)
{
    BarRecord b{};
    b.m_nDate = nDate;
    b.m_fOpen = o;
    b.m_fHigh = h;
    b.m_fLow = l;
    b.m_fClose = c;
    b.m_fAmount = fAmount;
    b.m_fVolume = fVolume;
    b.m_fPreClose = fPre;
    return b;
}

TEST(GroupStageStat, BonusIssueHalvesTheEarlyBarsAndTheRowComparesAdjustedPrices)
{
    // A 10-for-10 bonus before the third bar: its previous close is half the
    // second bar's close.
    std::vector<BarRecord> bars{
        Bar(20240102, 10, 11, 9, 10, 0, 1000, 10),
        Bar(20240103, 10.5f, 12, 10, 11, 0, 1000, 10),
        Bar(20240104, 5.6f, 6, 5.4f, 5.8f, 0, 1000, 5.5f),
        Bar(20240105, 5.8f, 6.2f, 5.7f, 6, 0, 1000, 5.8f),
    };
    AdjustBarsForExRights(bars.data(), static_cast<int>(bars.size()));
    EXPECT_FLOAT_EQ(bars[0].m_fOpen, 5);
    EXPECT_FLOAT_EQ(bars[0].m_fLow, 4.5f);
    EXPECT_FLOAT_EQ(bars[1].m_fHigh, 6);
    EXPECT_FLOAT_EQ(bars[1].m_fClose, 5.5f);
    EXPECT_FLOAT_EQ(bars[2].m_fOpen, 5.6f);  // from the event on, unchanged
    EXPECT_FLOAT_EQ(bars[3].m_fClose, 6);
    EXPECT_FLOAT_EQ(bars[0].m_fVolume, 1000);

    const GroupStageItem item = BuildGroupStageItem(bars.data(), 4, 1000001, "平安银行", 100);
    EXPECT_FLOAT_EQ(item.fOpen, 5);
    EXPECT_FLOAT_EQ(item.fClose, 6);
    EXPECT_FLOAT_EQ(item.fHigh, 6.2f);
    EXPECT_EQ(item.nHighDate, 20240105);
    EXPECT_FLOAT_EQ(item.fLow, 4.5f);
    EXPECT_EQ(item.nLowDate, 20240102);
    EXPECT_FLOAT_EQ(item.fVolume, 4000);

    const std::vector<CString> t = GroupStageRowTexts(item);
    ASSERT_EQ(t.size(), 12u);
    // A Shenzhen code shows its six digits.
    EXPECT_EQ(t[0], CString("000001"));
    EXPECT_EQ(t[1], CString("平安银行"));
    EXPECT_EQ(t[2], CString("20.00"));
    EXPECT_EQ(t[3], CString("40.00"));
    EXPECT_EQ(t[4], CString("24.00"));
    EXPECT_EQ(t[5], CString("37.78"));
    EXPECT_EQ(t[6], CString("5.00"));
    EXPECT_EQ(t[7], CString("6.00"));
    EXPECT_EQ(t[9], CString("2024-01-05"));
    EXPECT_EQ(t[11], CString("2024-01-02"));
}

TEST(GroupStageStat, ZeroPreviousCloseKeepsTheFactorAndTiesKeepTheEarlierBar)
{
    std::vector<BarRecord> bars{
        Bar(20240102, 10, 12, 9, 10, 0, 10),
        Bar(20240103, 10, 12, 9, 10, 0, 10, 0),  // no previous close: no adjustment
        Bar(20240104, 10, 11, 9, 10, 0, 10, 10),
    };
    AdjustBarsForExRights(bars.data(), 3);
    EXPECT_FLOAT_EQ(bars[0].m_fOpen, 10);
    const GroupStageItem item = BuildGroupStageItem(bars.data(), 3, 600000, "x", 0);
    EXPECT_EQ(item.nHighDate, 20240102);
    EXPECT_EQ(item.nLowDate, 20240102);
    const std::vector<CString> t = GroupStageRowTexts(item);
    EXPECT_EQ(t[3], CString(""));  // no capital
    // Empty cells where the divisor is 0.
    GroupStageItem zero;
    zero.nFullCode = 600000;
    const std::vector<CString> z = GroupStageRowTexts(zero);
    EXPECT_EQ(z[2], CString(""));
    EXPECT_EQ(z[4], CString(""));
    EXPECT_EQ(z[5], CString(""));
}

TEST(GroupStageStat, FundPricesThreeDecimalsAndTheTitle)
{
    std::vector<BarRecord> bars{Bar(20240102, 1.234f, 1.3f, 1.2f, 1.25f, 0, 10)};
    const GroupStageItem item = BuildGroupStageItem(bars.data(), 1, 500001, "基金", 1);
    EXPECT_TRUE(IsFundCode(500001));
    EXPECT_EQ(GroupStageRowTexts(item)[6], CString("1.234"));
    EXPECT_EQ(GroupStageTitle("全部股票", 20240101, 20240630),
              CString("板块阶段统计结果 - 全部股票 (从 2024-01-01 到 2024-06-30)"));
}

TEST(GroupStageStat, SortOrderOfTheComparator)
{
    struct Case
    {
        const char* a;
        const char* b;
        int nColumn;
        int nDirection;
        int nExpected;
    };
    const Case cases[] = {
        // Direction 1 puts the greater first (descending), 3 the smaller.
        {"5.00", "3.00", 2, 1, -1}, {"5.00", "3.00", 2, 3, 1}, {"3.00", "5.00", 2, 1, 1},
        {"3.00", "5.00", 2, 3, -1},
        // Numbers by value, not by text; an empty cell is 0.
        {"10.00", "9.00", 3, 1, -1}, {"", "-1.00", 4, 1, -1},
        // Text columns by bytes.
        {"600000", "000001", 0, 1, -1}, {"2024-01-05", "2024-01-02", 9, 3, 1}, {"9", "10", 1, 1, -1},
        // Equal values count as not greater.
        {"1.00", "1.00", 2, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareGroupStageTexts(c.a, c.b, c.nColumn, c.nDirection), c.nExpected) << c.a << " " << c.b;
}

class RangeStatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_stock.m_cMarket = 0;
        m_stock.m_nCode = 600000;
        m_stock.m_fFloatShares = 100;  // one million shares: 100 x 10,000
        m_bars = {
            Bar(20240102, 10, 10.5f, 9.8f, 10.2f, 1020, 1000),
            Bar(20240103, 10.2f, 11, 10, 10.8f, 1080, 1000),
            Bar(20240104, 10.8f, 10.9f, 10.1f, 10.5f, 2100, 2000),
        };
    }
    CGoods m_stock;
    std::vector<BarRecord> m_bars;
};

TEST_F(RangeStatTest, BarStretchValues)
{
    const RangeStatTexts t = CalcBarRangeStat(m_bars.data(), 3, 0, 2, 2, &m_stock, FALSE, RANGE_STYLE_BLOCK);
    EXPECT_EQ(t.strStart, CString("2024-01-02"));
    EXPECT_EQ(t.strEnd, CString("2024-01-04"));
    EXPECT_EQ(t.strCount, CString("2"));
    EXPECT_EQ(t.strLast, CString("10.50"));
    EXPECT_EQ(t.strOpen, CString("10.00"));
    EXPECT_EQ(t.strHigh, CString("11.00"));
    EXPECT_EQ(t.strLow, CString("9.80"));
    EXPECT_EQ(t.strVolume, CString("40.0万股"));
    EXPECT_EQ(t.strAmount, CString("4.2百万元"));
    EXPECT_EQ(t.strAverage, CString("10.50"));
    EXPECT_FALSE(t.bCostPrice);
    EXPECT_EQ(t.strTurnover, CString("40.00％"));
    EXPECT_EQ(t.strChange, CString("5.00％"));
    EXPECT_EQ(t.strAmplitude, CString("12.24％"));
    // The dialog shows the amount in 万元 and the capital.
    const RangeStatTexts d = CalcBarRangeStat(m_bars.data(), 3, 0, 2, 2, &m_stock, FALSE, RANGE_STYLE_DIALOG);
    EXPECT_EQ(d.strAmount, CString("420.0万元"));
    EXPECT_EQ(d.strCapital, CString("100.0万股"));
    // Without a stock: no turnover.
    const RangeStatTexts n = CalcBarRangeStat(m_bars.data(), 3, 1, 1, 1, nullptr, FALSE, RANGE_STYLE_BLOCK);
    EXPECT_EQ(n.strTurnover, CString(""));
    EXPECT_EQ(n.strCount, CString("0"));
    EXPECT_EQ(n.strChange, CString("5.88％"));  // the bar's close against its own open
    // A single bar gives no average cost price: the plain average stays.
    const RangeStatTexts one = CalcBarRangeStat(m_bars.data(), 3, 1, 1, 1, &m_stock, TRUE, RANGE_STYLE_BLOCK);
    EXPECT_FALSE(one.bCostPrice);
    EXPECT_EQ(one.strAverage, CString("10.800"));
}

TEST_F(RangeStatTest, PriceFormats)
{
    EXPECT_EQ(FormatStatPrice(2.5, TRUE), CString("2.500"));
    EXPECT_EQ(FormatStatPrice(2.5, FALSE), CString("2.50"));
    EXPECT_EQ(FormatStatPrice(1.2346, FALSE), CString("1.24"));  // %.02f alone gives 1.23
    EXPECT_EQ(FormatStatPercent(-3.456), CString("-3.46％"));
}

TEST_F(RangeStatTest, AverageCostPriceOfSymmetricBarsIsTheirMiddle)
{
    // Two equal bars from 10.00 to 10.50: the chips gather at 10.25.
    std::vector<BarRecord> bars{Bar(20240102, 10.25f, 10.5f, 10, 10.25f, 0, 1000),
                                Bar(20240103, 10.25f, 10.5f, 10, 10.25f, 0, 1000)};
    EXPECT_FLOAT_EQ(CalcAvgCostPrice(bars.data(), 2, 0, 1, nullptr), 10.25f);
    // A single-bar stretch scans nothing; a flat stretch has no levels.
    EXPECT_FLOAT_EQ(CalcAvgCostPrice(bars.data(), 2, 1, 1, nullptr), 0);
    std::vector<BarRecord> flat{Bar(20240102, 10, 10, 10, 10, 0, 1000), Bar(20240103, 10, 10, 10, 10, 0, 1000)};
    EXPECT_FLOAT_EQ(CalcAvgCostPrice(flat.data(), 2, 0, 1, nullptr), 0);
    // Indexes outside the bars give nothing.
    EXPECT_FLOAT_EQ(CalcAvgCostPrice(bars.data(), 2, 0, 5, nullptr), 0);
}

TEST_F(RangeStatTest, MinuteStretchValues)
{
    // A stock's minute records count as its quote does: shares and tens of
    // yuan. The texts show hands and 10,000 yuan.
    std::vector<char> records(121 * RANGE_MINUTE_RECORD_BYTES, 0);
    auto put = [&](int i, float p, float v, float a) {
        const float f[3] = {p, v, a};
        std::memcpy(records.data() + i * RANGE_MINUTE_RECORD_BYTES, f, sizeof f);
    };
    for (int i = 0; i < 121; ++i) put(i, 10, 10000.0f * (i + 1), 10000.0f * (i + 1));
    put(1, 10.2f, 30000, 30400);
    put(2, 9.9f, 60000, 60100);

    const RangeStatTexts t = CalcMinuteRangeStat(records.data(), 121, 1, 2, &m_stock, FALSE);
    EXPECT_EQ(t.strVolume, CString("500手"));    // 50,000 shares
    EXPECT_EQ(t.strAmount, CString("50万元"));   // 501,000 yuan
    EXPECT_EQ(t.strAverage, CString("10.02"));
    EXPECT_EQ(t.strOpen, CString("10.20"));
    EXPECT_EQ(t.strLast, CString("9.90"));
    EXPECT_EQ(t.strHigh, CString("10.20"));
    EXPECT_EQ(t.strLow, CString("9.90"));
    EXPECT_EQ(t.strTurnover, CString("5.000％"));  // of one million circulating
    // From the open: volume and amount from 0, not from a record before.
    const RangeStatTexts all = CalcMinuteRangeStat(records.data(), 121, 0, 120, &m_stock, FALSE);
    EXPECT_EQ(all.strStart, CString("09:30"));
    EXPECT_EQ(all.strEnd, CString("11:30"));
    EXPECT_EQ(all.strVolume, CString("12100手"));
    EXPECT_EQ(all.strAmount, CString("1210万元"));
    EXPECT_EQ(all.strAverage, CString("10.00"));
    // Without a stock record nothing is known of the unit or the capital.
    const RangeStatTexts bare = CalcMinuteRangeStat(records.data(), 121, 0, 120, nullptr, FALSE);
    EXPECT_EQ(bare.strTurnover, CString(""));

    // An index counts hands and 100,000 yuan.
    CGoods index;
    index.m_cMarket = 0;
    index.m_nCode = 1;
    put(0, 3000, 2000, 150);
    const RangeStatTexts ix = CalcMinuteRangeStat(records.data(), 121, 0, 0, &index, FALSE);
    EXPECT_EQ(ix.strVolume, CString("2000手"));
    EXPECT_EQ(ix.strAmount, CString("1500万元"));
}

}  // namespace
