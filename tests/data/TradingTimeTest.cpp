#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/TradingTime.h"
#include "TestSupport.h"

namespace {

TEST(TradingTimeTest, MinuteIndexToHhmm)
{
    const std::pair<short, short> cases[] = {
        {-5, 930}, {0, 930}, {1, 931}, {30, 1000}, {119, 1129}, {120, 1130},
        {121, 1301}, {180, 1400}, {239, 1459}, {240, 1500}, {241, 1500}, {1000, 1500},
    };
    for (const auto& [index, hhmm] : cases)
        EXPECT_EQ(MinuteIndexToHhmm(index), hhmm) << "index " << index;
}

TEST(TradingTimeTest, HhmmToMinuteIndex)
{
    const std::pair<short, short> cases[] = {
        {800, 0}, {929, 0}, {930, 0}, {931, 1}, {1000, 30}, {1130, 120}, {1215, 120},
        {1300, 120}, {1301, 121}, {1400, 180}, {1500, 240}, {1501, 240}, {1600, 240},
    };
    for (const auto& [hhmm, index] : cases)
        EXPECT_EQ(HhmmToMinuteIndex(hhmm), index) << "time " << hhmm;
}

TEST(TradingTimeTest, EveryMinuteIndexRoundTrips)
{
    for (short i = 0; i < TRADING_MINUTES; ++i)
        EXPECT_EQ(HhmmToMinuteIndex(MinuteIndexToHhmm(i)), i) << "index " << i;
}

TEST(TradingTimeTest, NextMinuteHhmmStaysInTradingHours)
{
    const std::pair<int, int> cases[] = {
        {93059, 931}, {105930, 1100}, {113000, 1130}, {112959, 1130}, {120000, 1130},
        {125959, 1130}, {130000, 1301}, {145959, 1500}, {150000, 1500}, {150100, 1500}, {80000, 930},
        {0, 930},
    };
    for (const auto& [t, next] : cases)
        EXPECT_EQ(NextMinuteHhmm(t), next) << "time " << t;
}

TEST(TradingTimeTest, PeriodEndTimes)
{
    struct Row { int time; int type; int end; };
    const Row rows[] = {
        // five minutes (type 0 and any unknown type)
        {930, 0, 935}, {935, 0, 935}, {936, 0, 940}, {1130, 0, 1130}, {1301, 0, 1305}, {1500, 0, 1500},
        {936, 7, 940},
        // fifteen, thirty and sixty minutes
        {930, 1, 945}, {946, 1, 1000}, {1001, 2, 1030}, {1031, 2, 1100},
        {1029, 3, 1030}, {1030, 3, 1030}, {1031, 3, 1130}, {1301, 3, 1400}, {1500, 3, 1500},
    };
    for (const Row& r : rows) {
        // The day part (MMDD) is carried through unchanged.
        const int day = 5030000;
        EXPECT_EQ(GetPeriodEndTime(day + r.time, r.type), day + r.end) << r.time << " type " << r.type;
    }
}

std::vector<CString> Wrap(const std::string& text)
{
    std::vector<CString> lines;
    WrapTextLines(&lines, text.data(), static_cast<int>(text.size()));
    return lines;
}

TEST(TradingTimeTest, WrapsAt73Characters)
{
    const auto lines = Wrap(std::string(100, 'x'));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].GetLength(), 73);
    EXPECT_EQ(lines[1].GetLength(), 27);
}

TEST(TradingTimeTest, WrapKeepsDoubleByteCharacterWhole)
{
    // 72 letters, then a double-byte character whose lead byte is the 73rd byte.
    const std::string hz = "\xD6\xD0";  // GBK of 中
    const auto lines = Wrap(std::string(72, 'a') + hz + "bc");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].GetLength(), 74);
    EXPECT_EQ(lines[0].Right(2), CString(hz.c_str()));
    EXPECT_EQ(lines[1], "bc");

    // Double-byte characters all the way: lines end after whole characters.
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += hz;
    for (const CString& line : Wrap(text))
        EXPECT_EQ(line.GetLength() % 2, 0);
}

TEST(TradingTimeTest, WrapLineBreaksTabsAndNul)
{
    auto lines = Wrap("a\r\n\r\nb");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");

    lines = Wrap(std::string("a\tb\0c\n", 6));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "a    bc");

    // Only the given length is read.
    std::vector<CString> cut;
    WrapTextLines(&cut, "abcdef", 3);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0], "abc");

    EXPECT_TRUE(Wrap("").empty());
}

}  // namespace
