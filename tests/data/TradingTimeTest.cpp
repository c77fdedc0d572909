/*
 * Checks the conversions between clock times and minutes of the trading day, whose two sessions
 * run from 9:30 to 11:30 and from 13:00 to 15:00 and share one index from 0 to 240. Tables of
 * inputs and expected results drive the conversion tests, and one test goes through each second of
 * a day to show that the HHMMSS and HHMM functions agree. The rest covers float comparison,
 * rounding, and the splitting of text into lines, called through Wrap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/TradingTime.h"
#include "TestSupport.h"

namespace {

TEST(TradingTimeTest, MinuteIndexToHhmm)
{
    // Index 120 is 11:30 and 121 is 13:01, so 13:00 has no index of its own. Values outside 0 to
    // 240 are held at 930 and 1500.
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
    // Input is HHMMSS and output HHMM. Seconds are dropped before the minute is added: 105930
    // becomes 1059 and then 1100, with the carry into the hour. A result inside the lunch break
    // falls back to 1130.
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
    // A time that is already a period end stays, and the opening minute counts towards the first
    // period. Sixty-minute periods follow trading time, so 1031 ends at 1130 and 1301 at 1400.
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

// -- HHMMSS times, float comparison and rounding

TEST(TradingTimeTest, HhmmssMinuteIndexAndTradingTime)
{
    // Unlike the HHMM functions, which clamp, these refuse times outside the sessions. The session
    // end counts to the second: 113000 is index 120, 113001 gives -1.
    const struct
    {
        LONG t;
        LONG index;
        BOOL trading;
    } rows[] = {
        {93000, 0, TRUE},     {93059, 0, TRUE},     {93100, 1, TRUE},    {113000, 120, TRUE},
        {130000, 120, TRUE},  {130100, 121, TRUE},  {150000, 240, TRUE}, {92959, -1, FALSE},
        {113001, -1, FALSE},  {125959, -1, FALSE},  {150001, -1, FALSE}, {0, -1, FALSE},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(TimeToMinuteIndex(r.t), r.index) << r.t;
        EXPECT_EQ(IsTradingTime(r.t), r.trading) << r.t;
    }
}

TEST(TradingTimeTest, ClampTradingTime)
{
    // The function changes the time in place and returns whether it moved. The lunch break goes
    // back to 113000, while 116000 and 156000, with a minute of 60, are left as they are.
    const struct
    {
        LONG in;
        LONG out;
    } rows[] = {
        {91500, 90000},   {92959, 90000},   {90000, 90000},   {90001, 90000},   {114500, 113000},
        {123000, 113000}, {120000, 113000}, {115959, 113000}, {116000, 116000}, {153000, 150000},
        {155999, 150000}, {201500, 150000}, {235959, 150000}, {160000, 150000}, {100000, 100000},
        {80000, 80000},   {130000, 130000}, {150000, 150000}, {233000, 150000}, {156000, 156000},
    };
    for (const auto& r : rows) {
        LONG t = r.in;
        EXPECT_EQ(ClampTradingTime(&t), r.in != r.out) << r.in;
        EXPECT_EQ(t, r.out) << r.in;
    }
    EXPECT_FALSE(ClampTradingTime(nullptr));
}

TEST(TradingTimeTest, FloatCompareAndRounding)
{
    EXPECT_EQ(FloatCompare(1.00005f, 1.0f), 0);
    EXPECT_EQ(FloatCompare(1.0002f, 1.0f), 1);
    EXPECT_EQ(FloatCompare(1.0f, 1.0002f), -1);
    // 0.49999997f catches rounding done by adding 0.5 in float, where the sum rounds up to 1.
    const struct
    {
        float x;
        LONG r;
    } rows[] = {
        {2.6f, 3},   {-2.6f, -3}, {2.4f, 2},  {-2.4f, -2}, {0.5f, 1},   {1.5f, 2},
        // Halves round away from zero on every C library (printf's "%.0f"
        // gives 2 for 2.5 on this one).
        {2.5f, 3},   {-2.5f, -3}, {-0.5f, -1}, {0.0f, 0},  {123456.5f, 123457},
        {0.49999997f, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(RoundToLong(r.x), r.r) << r.x;
    // NaN has no nearest integer and gives 0; values too large for 32 bits stop at the limits.
    EXPECT_EQ(RoundToLong(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(RoundToLong(3e10f), INT32_MAX);
    EXPECT_EQ(RoundToLong(-3e10f), INT32_MIN);
}

// The HHMMSS index and the HHMM grid are one grid: every second of both
// sessions lands on the minute the HHMM functions give, and every other
// second of the day is outside.
TEST(TradingTimeTest, HhmmssIndexFollowsTheHhmmGrid)
{
    for (LONG h = 0; h < 24; ++h)
        for (LONG m = 0; m < 60; ++m)
            for (LONG s = 0; s < 60; ++s) {
                const LONG t = h * 10000 + m * 100 + s;
                const LONG index = TimeToMinuteIndex(t);
                if (!IsTradingTime(t)) {
                    ASSERT_EQ(index, -1) << t;
                    continue;
                }
                const short hhmm = static_cast<short>(h * 100 + m);
                ASSERT_EQ(index, HhmmToMinuteIndex(hhmm)) << t;
                // 13:00 shares index 120 with 11:30.
                ASSERT_EQ(MinuteIndexToHhmm(static_cast<short>(index)), hhmm == 1300 ? 1130 : hhmm) << t;
            }
}

// Passes the length explicitly, so a NUL inside the text reaches the function instead of ending
// it.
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
    // The pair takes bytes 73 and 74, so the line grows to 74 rather than being cut between them.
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
    // The carriage returns vanish, and the empty line between the two breaks is not kept.
    auto lines = Wrap("a\r\n\r\nb");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");

    // A tab becomes four blanks, the NUL is dropped, and the closing newline adds no empty line.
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
