// The ranking panel's replies: the head's length field (0, 1-9, low 16 bits,
// beyond the body), the "|" texts with their stop rules and the limits of the
// stores (22 industries, 10 rows a grid), and the order queues (present
// flags, five levels, 200 orders a level) with their grids sized to the data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "L2TestSupport.h"
#include "level2/L2RankReplies.h"

using l2test::Bytes;

namespace {

std::vector<BYTE> Reply(const std::string& text, int nLengthField)
{
    Bytes b;
    b.L(nLengthField).L(0).S(0);
    b.v.insert(b.v.end(), text.begin(), text.end());
    return b.v;
}

std::string Industry(int nRank, const char* pszCode, int nStocks)
{
    std::string s = std::to_string(nRank) + "|" + pszCode + "|" + std::to_string(nRank * 1000000) + "|" +
                    std::to_string(nStocks) + "|";
    for (int j = 0; j < nStocks; ++j) s += std::to_string(600000 + nRank * 10 + j) + "|" + std::to_string(j) + "|";
    return s;
}

}  // namespace

TEST(L2RankHead, LengthFieldRules)
{
    const std::vector<BYTE> body = Reply("x|y|", 14);
    int nEnd = 0;
    struct Case
    {
        int nField;
        L2Head result;
        int nEnd;
    } cases[] = {
        {0, L2Head::Zero, 0},                 // ignored, no message
        {5, L2Head::Short, 0},                // 1 to 9: nothing
        {9, L2Head::Short, 0},
        {14, L2Head::Payload, 14},
        {12, L2Head::Payload, 12},            // shorter than the body: as far as it says
        {0x7F00, L2Head::Payload, 14},        // beyond the body: clamped to it
        {0x0001000E, L2Head::Payload, 14},    // only the low 16 bits count
        {0x00010000, L2Head::Zero, 0},
        {0xFFF0, L2Head::Short, 0},           // negative as a signed 16-bit value
    };
    for (const Case& c : cases) {
        std::vector<BYTE> b = body;
        for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<BYTE>(static_cast<unsigned>(c.nField) >> (24 - 8 * i));
        EXPECT_EQ(ReadL2RankHead(b.data(), static_cast<int>(b.size()), nEnd), c.result) << c.nField;
        EXPECT_EQ(nEnd, c.nEnd) << c.nField;
    }
    EXPECT_EQ(ReadL2RankHead(body.data(), 3, nEnd), L2Head::Short);
    EXPECT_EQ(L2PayloadText(body.data(), 14), "x|y|");
    EXPECT_EQ(L2PayloadText(body.data(), 12), "x|");
    std::vector<BYTE> zero = Reply(std::string("a|\0b|", 5), 15);
    EXPECT_EQ(L2PayloadText(zero.data(), 15), "a|") << "up to the first zero byte";
    EXPECT_EQ(SplitL2Fields("a||b|tail"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(L2RankText, IndustriesStopAtABrokenRankAndAtTwentyTwo)
{
    std::string text = "lead|3|" + Industry(1, "C5", 5) + Industry(2, "G", 5) + Industry(4, "I", 5);
    IndustryRankReply r = DecodeIndustryRank(SplitL2Fields(text));
    EXPECT_EQ(r.nCount, 3);
    ASSERT_EQ(r.industries.size(), 2u) << "the third carries rank 4";
    EXPECT_EQ(r.industries[0].strCode, "C5");
    EXPECT_STREQ(IndustryNameOf(r.industries[0].strCode), "电子");
    EXPECT_STREQ(IndustryNameOf("G"), "信息技术业");
    EXPECT_STREQ(IndustryNameOf("Z"), "");
    EXPECT_EQ(r.industries[1].stocks[4].strCode, "600024");
    EXPECT_EQ(r.industries[1].strTurnover, "2000000");

    // Four stocks: the industry's name and turnover stay, its stocks do not.
    r = DecodeIndustryRank(SplitL2Fields("lead|2|" + Industry(1, "A", 4) + Industry(2, "B", 5)));
    ASSERT_EQ(r.industries.size(), 1u);
    EXPECT_FALSE(r.industries[0].bStocks);

    // Thirty industries: the stores hold 22 and the rest is not read.
    text = "lead|30|";
    for (int i = 1; i <= 30; ++i) text += Industry(i, "M", 5);
    r = DecodeIndustryRank(SplitL2Fields(text));
    EXPECT_EQ(r.nCount, 22);
    EXPECT_EQ(r.industries.size(), 22u);
    // A reply cut anywhere keeps what came before.
    for (size_t n = 0; n < text.size(); n += 7) DecodeIndustryRank(SplitL2Fields(text.substr(0, n)));
}

TEST(L2RankText, OrderRankingSections)
{
    const std::string buy = "lead|1|x|x|2|600000|149|100|125000|600001|200|0|0|";
    OrderRankReply r = DecodeOrderRank(SplitL2Fields(buy + "^|2|x|x|1|1000001|300|300|30000|"));
    ASSERT_TRUE(r.bBuy && r.bSell);
    ASSERT_EQ(r.buy.size(), 2u);
    EXPECT_EQ(r.buy[0].strOrder, "149");
    EXPECT_EQ(r.buy[0].strTurnover, "125000");
    ASSERT_EQ(r.sell.size(), 1u);
    EXPECT_EQ(r.sell[0].strCode, "1000001");
    // Only a section "2": the sell list, the buy list kept.
    r = DecodeOrderRank(SplitL2Fields("lead|2|x|x|1|600000|5|5|5|"));
    EXPECT_FALSE(r.bBuy);
    ASSERT_TRUE(r.bSell);
    EXPECT_EQ(r.sell.size(), 1u);
    // A second section without "^" is not read; a count beyond the rows reads the rows.
    r = DecodeOrderRank(SplitL2Fields("lead|1|x|x|40|600000|5|5|5|"));
    EXPECT_EQ(r.buy.size(), 1u);
    EXPECT_FALSE(r.bSell);
    // More than ten rows: ten are kept and the reply is not read further.
    std::string many = "lead|1|x|x|12|";
    for (int i = 0; i < 12; ++i) many += std::to_string(600000 + i) + "|1|1|1|";
    r = DecodeOrderRank(SplitL2Fields(many + "^|2|x|x|1|1000001|300|300|30000|"));
    ASSERT_EQ(r.buy.size(), 10u);
    EXPECT_EQ(r.buy[9].strCode, "600009");
    EXPECT_FALSE(r.bSell);
}

TEST(L2RankText, CancellationsAlternateGridsAndHoldTenRows)
{
    auto section = [](int n, bool bCurrent) {
        std::string s = std::to_string(n) + "|";
        for (int i = 0; i < n; ++i)
            s += std::to_string(600000 + i) + (bCurrent ? "|93005|16" + std::to_string(i) + "0|10.5|" : "|" + std::to_string(i) + "|");
        return s;
    };
    // First section "1" fills the buy grid, the second the sell grid.
    CancelRankReply r = DecodeCancelRank(SplitL2Fields("lead|1|" + section(3, false) + "^|x|" + section(10, false)), false);
    EXPECT_EQ(r.nCount, 3);
    ASSERT_TRUE(r.bFilled[1] && r.bFilled[0]);
    EXPECT_EQ(r.grid[1].size(), 3u);
    EXPECT_EQ(r.grid[0].size(), 10u);
    EXPECT_EQ(r.grid[1][2].strVolume, "2");
    // A later section whose count is 9 ends the decoding.
    r = DecodeCancelRank(SplitL2Fields("lead|1|" + section(10, false) + "^|x|" + section(9, false)), false);
    EXPECT_TRUE(r.bFilled[1]);
    EXPECT_FALSE(r.bFilled[0]);
    // Fourteen rows in a section: ten kept, the rest not read.
    r = DecodeCancelRank(SplitL2Fields("lead|2|" + section(14, true) + "^|x|" + section(10, true)), true);
    EXPECT_EQ(r.grid[0].size(), 10u);
    EXPECT_FALSE(r.bFilled[1]);
    EXPECT_EQ(r.grid[0][1].strTime, "93005");
    EXPECT_EQ(r.grid[0][1].strVolume, "1610");
    EXPECT_EQ(r.grid[0][1].strPrice, "10.5");
}

namespace {

void QueueSide(Bytes& b, int nTime, int nCode, const std::vector<std::pair<int, int>>& levels)  // price, orders
{
    b.L(nTime).L(0).L(nCode).L(static_cast<int>(levels.size()));
    for (const auto& [nPrice, nOrders] : levels) {
        b.L(nPrice).L(0).L(nOrders);
        for (int i = 0; i < nOrders; ++i) b.L(100 * (i + 1) + 50);
    }
}

}  // namespace

TEST(L2OrderQueue, PresentFlagsLevelsAndLimits)
{
    Bytes b;
    b.L(0).L(1);
    QueueSide(b, 93005, 600000, {{12345, 50}, {12340, 3}});
    OrderQueueReply r = DecodeOrderQueue(b.data(), b.size());
    EXPECT_FALSE(r.bBuy) << "buy present 0: only the sell side";
    ASSERT_TRUE(r.bSell);
    EXPECT_EQ(r.sell.nLevels, 2);
    EXPECT_FLOAT_EQ(r.sell.levels[0].fPrice, 12.345f);
    EXPECT_EQ(r.sell.levels[0].nOrders, 50);
    EXPECT_EQ(r.sell.levels[1].volumes[2], 350);

    // Six levels and 250 orders: five levels, 200 orders, and no more read.
    Bytes big;
    big.L(1);
    QueueSide(big, 93005, 600000, {{10000, 250}});
    big.L(1);
    QueueSide(big, 93005, 600000, {{10010, 1}});
    r = DecodeOrderQueue(big.data(), big.size());
    EXPECT_EQ(r.buy.levels[0].nOrders, 200);
    EXPECT_FALSE(r.bSell);
    Bytes six;
    six.L(1);
    QueueSide(six, 93005, 600000, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}});
    r = DecodeOrderQueue(six.data(), six.size());
    EXPECT_EQ(r.buy.nLevels, 5);
    // Cut bodies never read beyond the end.
    for (int n = 0; n < b.size(); n += 5) DecodeOrderQueue(b.data(), n);
}

TEST(L2OrderQueue, GridRowsSizedToTheData)
{
    Bytes b;
    b.L(1);
    QueueSide(b, 93005, 600000, {{12345, 50}, {12340, 0}, {12330, 200}, {12320, 200}, {12310, 200}});
    b.L(0);
    const OrderQueueReply r = DecodeOrderQueue(b.data(), b.size());
    int nStarts[5];
    const std::vector<QueueGridRow> grid = BuildOrderQueueGrid(r.buy, false, 2, nStarts);
    // 1 + 9, 1, 1 + 34 three times: 116 rows after the empty row 0.
    EXPECT_EQ(grid.size(), 1u + 10 + 1 + 35 * 3);
    EXPECT_EQ(nStarts[0], 1);
    EXPECT_EQ(nStarts[1], 11);
    EXPECT_EQ(nStarts[2], 12);
    EXPECT_EQ(grid[1][0], "买一");
    EXPECT_EQ(grid[1][1], "09:30:05");
    EXPECT_EQ(grid[1][2], "12.35");
    EXPECT_EQ(grid[1][3], "50笔");
    EXPECT_EQ(grid[2][0], "1") << "150 shares are one lot";
    EXPECT_EQ(grid[10][0], "49") << "the ninth volume row holds orders 49 and 50";
    EXPECT_EQ(grid[10][1], "50");
    EXPECT_EQ(grid[10][2], "");
    EXPECT_EQ(grid[11][0], "买二");
    EXPECT_EQ(grid[11][3], "") << "a level without orders shows only its label";
    int nSell[5];
    const std::vector<QueueGridRow> sell = BuildOrderQueueGrid(r.buy, true, 3, nSell);
    EXPECT_EQ(sell[1][0], "卖一");
    EXPECT_EQ(sell[1][2], "12.345");
    const std::vector<QueueGridRow> unknown = BuildOrderQueueGrid(r.buy, true, 0, nSell);
    EXPECT_EQ(unknown[1][2], "") << "no price for a stock the table does not know";
}
