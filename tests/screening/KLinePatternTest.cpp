/*
 * Checks RecognizeKLinePattern against a table of eighteen patterns and AdjustBarsForward against
 * ratios worked out by hand. Bars turns literal prices into bar records, and the table test feeds
 * each row's bars alone, behind an unrelated bar, one bar short and with a count of 0, then feeds
 * the near miss. Row k is compared with kKLinePatternNames[k], so table and name list must keep
 * the same order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ScreeningTestSupport.h"
#include "TestSupport.h"
#include "screening/KLinePattern.h"

namespace {

struct Ohlc
{
    float o, h, l, c;
};

// MakeBars sees the closes only, so the open, high and low it sets are overwritten here. Fields
// not in Ohlc, such as the previous close, stay as MakeBars left them.
std::vector<BarRecord> Bars(const std::vector<Ohlc>& days)
{
    std::vector<float> closes;
    for (const Ohlc& d : days) closes.push_back(d.c);
    auto bars = screeningtest::MakeBars(closes);
    for (size_t k = 0; k < days.size(); ++k) {
        bars[k].m_fOpen = days[k].o;
        bars[k].m_fHigh = days[k].h;
        bars[k].m_fLow = days[k].l;
    }
    return bars;
}

struct Case
{
    const char* pattern;
    std::vector<Ohlc> match;     // the last bars form the pattern
    std::vector<Ohlc> nearMiss;  // one part of the rule fails
};

}  // namespace

TEST(KLinePatternTest, EveryPatternOnHandMadeBars)
{
    // A near miss often sits right on the limit. For 向上跳空缺口 the second low of 10.6 clears the
    // first high of 10.5, while the near miss has a low of 10.5: bars that touch leave no gap. For
    // 十字星 a close of 10.001 over an open of 10 is already too far.
    const std::vector<Case> cases = {
        {"早晨之星", {{10, 10.2f, 9, 9.5f}, {9.3f, 9.4f, 9.1f, 9.32f}, {9.6f, 10.2f, 9.5f, 10}},
         {{10, 10.2f, 9, 9.5f}, {9.3f, 9.4f, 9.1f, 9.32f}, {9.6f, 9.8f, 9.5f, 9.7f}}},
        {"黄昏之星", {{10, 10.6f, 9.9f, 10.5f}, {10.7f, 10.8f, 10.6f, 10.72f}, {10.6f, 10.6f, 10, 10.2f}},
         {{10, 10.6f, 9.9f, 10.5f}, {10.4f, 10.8f, 10.3f, 10.42f}, {10.6f, 10.6f, 10, 10.2f}}},
        {"射击之星", {{10, 12, 9.9f, 10.1f}}, {{10, 10.2f, 9.9f, 10.1f}}},
        {"锤头", {{10, 10.2f, 8, 10.1f}}, {{10, 10.2f, 9.9f, 10.1f}}},
        {"十字星", {{10, 10.5f, 9.5f, 10}}, {{10, 10.5f, 9.5f, 10.001f}}},
        {"长十字", {{10, 10.5f, 9.5f, 10}}, {{10, 10.1f, 9.9f, 10}}},
        {"垂死十字", {{10, 10.5f, 10, 10}}, {{10, 10.5f, 9.9f, 10}}},
        {"阳穿头破脚", {{10, 10, 9.5f, 9.6f}, {9.5f, 10.3f, 9.4f, 10.2f}}, {{10, 10, 9.5f, 9.6f}, {9.7f, 10.3f, 9.6f, 10.2f}}},
        {"阴穿头破脚", {{10, 10.5f, 10, 10.4f}, {10.5f, 10.6f, 9.8f, 9.9f}}, {{10, 10.5f, 10, 10.4f}, {10.3f, 10.6f, 9.8f, 9.9f}}},
        {"乌云盖顶", {{10, 10.5f, 10, 10.4f}, {10.6f, 10.7f, 10.1f, 10.2f}}, {{10, 10.5f, 10, 10.4f}, {10.6f, 10.7f, 10.1f, 10.5f}}},
        {"曙光初现", {{10, 10, 9.5f, 9.6f}, {9.4f, 9.8f, 9.3f, 9.7f}}, {{10, 10, 9.5f, 9.6f}, {9.4f, 9.8f, 9.3f, 9.5f}}},
        {"身怀六甲", {{10, 10.6f, 9.9f, 10.5f}, {10.2f, 10.3f, 10.1f, 10.25f}}, {{10, 10.6f, 9.9f, 10.5f}, {10.2f, 10.7f, 10.1f, 10.55f}}},
        {"向上跳空缺口", {{10, 10.5f, 9.8f, 10.2f}, {10.7f, 11, 10.6f, 10.9f}}, {{10, 10.5f, 9.8f, 10.2f}, {10.7f, 11, 10.5f, 10.9f}}},
        {"向下跳空缺口", {{10, 10.5f, 9.8f, 10.2f}, {9.5f, 9.7f, 9.3f, 9.4f}}, {{10, 10.5f, 9.8f, 10.2f}, {9.5f, 9.8f, 9.3f, 9.4f}}},
        {"长上影", {{10, 12, 9.9f, 10.1f}}, {{10, 10.5f, 9.9f, 10.4f}}},
        {"长下影", {{10, 10.2f, 8, 10.1f}}, {{10, 10.2f, 9.8f, 9.9f}}},
        {"红三兵", {{10, 10.5f, 9.9f, 10.4f}, {10.4f, 10.9f, 10.3f, 10.8f}, {10.8f, 11.3f, 10.7f, 11.2f}},
         {{10, 10.5f, 9.9f, 10.4f}, {10.4f, 10.9f, 10.3f, 10.8f}, {10.8f, 11.3f, 10.7f, 10.7f}}},
        {"三只乌鸦", {{11, 11.1f, 10.5f, 10.6f}, {10.6f, 10.7f, 10.1f, 10.2f}, {10.2f, 10.3f, 9.7f, 9.8f}},
         {{11, 11.1f, 10.5f, 10.6f}, {10.6f, 10.7f, 10.1f, 10.2f}, {10.2f, 10.3f, 9.7f, 10.3f}}},
    };
    // Fatal on purpose: the loop indexes kKLinePatternNames by row, so a table of another length
    // must not reach it.
    ASSERT_EQ(cases.size(), 18u);
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(testsupport::U8(c.pattern));
        EXPECT_STREQ(kKLinePatternNames[k], c.pattern);  // the screen's order
        // An older unrelated bar in front changes nothing: only the last bars count.
        std::vector<Ohlc> longer = {{50, 60, 40, 45}};
        longer.insert(longer.end(), c.match.begin(), c.match.end());
        auto bars = Bars(longer);
        EXPECT_TRUE(RecognizeKLinePattern(bars.data(), static_cast<short>(bars.size()), c.pattern));
        auto exact = Bars(c.match);
        EXPECT_TRUE(RecognizeKLinePattern(exact.data(), static_cast<short>(exact.size()), c.pattern));
        auto miss = Bars(c.nearMiss);
        EXPECT_FALSE(RecognizeKLinePattern(miss.data(), static_cast<short>(miss.size()), c.pattern));
        // One bar fewer than the pattern needs.
        if (c.match.size() > 1) {
            // Skipping the first bar keeps the newest ones, so a three-bar pattern gets its bars 1
            // and 2. One-bar rows are left out because their count would be 0, the check that
            // follows.
            EXPECT_FALSE(RecognizeKLinePattern(exact.data() + 1, static_cast<short>(exact.size() - 1), c.pattern));
        }
        EXPECT_FALSE(RecognizeKLinePattern(exact.data(), 0, c.pattern));
    }
    auto one = Bars({{10, 10.5f, 9.5f, 10}});
    // This bar matches 十字星 and 长十字 in the table, so the refusal can only come from the name: part
    // of a pattern's name is not enough.
    EXPECT_FALSE(RecognizeKLinePattern(one.data(), 1, "十字"));
}

TEST(KLinePatternTest, ForwardAdjustmentRaisesLaterBars)
{
    auto bars = screeningtest::MakeBars({8, 10, 5, 6});
    bars[1].m_fPreClose = 4;  // 8 / 4 = 2 from bar 1 on
    bars[2].m_fPreClose = 5;  // 10 / 5 = 2 more from bar 2 on
    bars[3].m_fPreClose = 0;  // no step
    // The factors multiply up from the first bar, which keeps its price: 10 * 2 = 20, 5 * 2 * 2 =
    // 20 and 6 * 4 = 24. The zero previous close of bar 3 adds no factor but does not reset the 4
    // reached before it.
    AdjustBarsForward(bars.data(), 4);
    EXPECT_FLOAT_EQ(bars[0].m_fClose, 8);
    EXPECT_FLOAT_EQ(bars[1].m_fClose, 20);
    EXPECT_FLOAT_EQ(bars[2].m_fClose, 20);
    EXPECT_FLOAT_EQ(bars[3].m_fClose, 24);
    EXPECT_FLOAT_EQ(bars[3].m_fHigh, 28);
    // Only prices of the bar itself are scaled; the previous close stays as loaded.
    EXPECT_FLOAT_EQ(bars[1].m_fPreClose, 4);
}
