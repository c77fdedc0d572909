// The Level-2 record decoders on byte strings built from the wire layouts:
// heads, stop rules (negative total or start), counts that claim more than
// the body holds; the cache images with their dates and counts; the price
// levels kept in descending order.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "L2TestSupport.h"
#include "level2/L2Records.h"

namespace {

using l2test::Bytes;

// Lays out the 15-byte reply head in wire order: code, previous close, push flag, then total,
// start and count as 16-bit values. A test appends its rows after it, and the count is free to
// disagree with the rows that follow.
Bytes TradeHead(int nCode, int nPre, int nPush, int nTotal, int nStart, int nCount)
{
    Bytes b;
    b.L(nCode).L(nPre).B(nPush).S(nTotal).S(nStart).S(nCount);
    return b;
}

// One row is 21 bytes: five 32-bit values and a signed direction byte. Prices travel in
// thousandths, and bid and ask are set 10 either side of the price, so the three decoded fields
// cannot be confused.
void TradeRow(Bytes& b, int nTime, int nPrice, int nVolume, int nDir)
{
    b.L(nTime).L(nPrice).L(nPrice - 10).L(nPrice + 10).L(nVolume).B(nDir);
}

}  // namespace

TEST(TradeDetailReply, HeadRowsAndScaling)
{
    // Start 1 with count 2 ends exactly at the total of 3, so no limit cuts the rows here.
    Bytes b = TradeHead(600000, 10500, 0, 3, 1, 2);
    TradeRow(b, 93001, 10510, 1200, 1);
    TradeRow(b, 93002, 10490, 300, -1);
    const TradeDetailReply r = DecodeTradeDetailReply(b.data(), b.size());
    ASSERT_TRUE(r.bHead && r.bRange);
    EXPECT_EQ(r.nFullCode, 600000);
    EXPECT_EQ(r.nPreClose, 10500);
    EXPECT_EQ(r.nTotal, 3);
    EXPECT_EQ(r.nStart, 1);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].nTime, 93001);
    // 10510 on the wire becomes 10.51, while the head's previous close stays the raw integer
    // 10500.
    EXPECT_FLOAT_EQ(r.rows[0].fPrice, 10.51f);
    EXPECT_FLOAT_EQ(r.rows[0].fBid, 10.50f);
    EXPECT_FLOAT_EQ(r.rows[0].fAsk, 10.52f);
    EXPECT_FLOAT_EQ(r.rows[0].fVolume, 1200);
    EXPECT_EQ(r.rows[1].cDirection, -1);
}

TEST(TradeDetailReply, StopRulesAndCountsBeyondTheBody)
{
    // A negative total ends after the head; the previous close is still there.
    Bytes neg = TradeHead(600000, 10500, 1, -1, 0, 0);
    TradeDetailReply r = DecodeTradeDetailReply(neg.data(), neg.size());
    EXPECT_TRUE(r.bHead);
    EXPECT_FALSE(r.bRange);
    EXPECT_EQ(r.nPreClose, 10500);
    // A negative start reads no rows.
    Bytes negStart = TradeHead(600000, 10500, 1, 5, -2, 1);
    // The row is really in the body, so an empty result comes from the negative start and not from
    // a lack of data.
    TradeRow(negStart, 93001, 10510, 100, 0);
    r = DecodeTradeDetailReply(negStart.data(), negStart.size());
    EXPECT_FALSE(r.bRange);
    EXPECT_TRUE(r.rows.empty());
    // A count of 30000 with one row present: one row.
    Bytes lying = TradeHead(600000, 10500, 0, 30000, 0, 30000);
    // The total is 30000 as well, so only the length of the body can limit the rows.
    TradeRow(lying, 93001, 10510, 100, 0);
    lying.B(7);  // a part of a second row
    r = DecodeTradeDetailReply(lying.data(), lying.size());
    EXPECT_EQ(r.rows.size(), 1u);
    // Bodies cut inside the head.
    for (int n : {0, 3, 8, 10, 12}) {
        r = DecodeTradeDetailReply(lying.data(), n);
        EXPECT_TRUE(r.rows.empty()) << n;
        // The head counts as read once the total is in: 4 + 4 + 1 + 2 = 11 bytes. At 12 the start
        // is cut in half, yet the head still stands.
        EXPECT_EQ(r.bHead, n >= 11) << n;
    }
    EXPECT_FALSE(DecodeTradeDetailReply(nullptr, 100).bHead);
}

TEST(TradeDetailReply, RequestBody)
{
    BYTE body[6];
    ASSERT_EQ(BuildTradeDetailRequest(body, 1600036, 40), 6);
    // The body is the code in four bytes and then 40 in two, high byte first: 1600036 is
    // 0x00186A24 and 40 is 0x0028.
    EXPECT_EQ(std::vector<BYTE>(body, body + 6), (std::vector<BYTE>{0x00, 0x18, 0x6A, 0x24, 0x00, 0x28}));
}

TEST(TradeDetailCache, RoundTripDatesAndCounts)
{
    std::vector<TradeDetailRecord> rows(3);
    for (int i = 0; i < 3; ++i) {
        rows[static_cast<size_t>(i)].nTime = 93000 + i;
        rows[static_cast<size_t>(i)].fPrice = 10.0f + static_cast<float>(i);
        // Gives directions -1, 0 and 1, so the sign has to survive the trip through the image.
        rows[static_cast<size_t>(i)].cDirection = static_cast<signed char>(i - 1);
    }
    const std::string image = BuildTradeDetailCache(20240103, rows.data(), 3);
    // Six bytes of head, a four-byte date and a two-byte count, then 24 bytes a record.
    ASSERT_EQ(image.size(), 6u + 3 * 24);
    DWORD dwDate = 0;
    std::vector<TradeDetailRecord> back;
    ASSERT_TRUE(ParseTradeDetailCache(reinterpret_cast<const BYTE*>(image.data()), image.size(), dwDate, back));
    EXPECT_EQ(dwDate, 20240103u);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].nTime, 93002);
    EXPECT_FLOAT_EQ(back[2].fPrice, 12.0f);
    EXPECT_EQ(back[0].cDirection, -1);
    // A file cut inside its second record holds one whole record.
    ASSERT_TRUE(ParseTradeDetailCache(reinterpret_cast<const BYTE*>(image.data()), 6 + 24 + 10, dwDate, back));
    // The vector still held three rows from the parse above, so a size of 1 also shows that
    // parsing replaces its contents.
    EXPECT_EQ(back.size(), 1u);
    // Shorter than the head: no file.
    EXPECT_FALSE(ParseTradeDetailCache(reinterpret_cast<const BYTE*>(image.data()), 5, dwDate, back));
    // A negative count reads nothing.
    std::string neg = image;
    // Bytes 4 and 5 are the count, after the date. 0xFFFF is -1 as a signed 16-bit value, in
    // either byte order.
    neg[4] = static_cast<char>(0xFF), neg[5] = static_cast<char>(0xFF);
    ASSERT_TRUE(ParseTradeDetailCache(reinterpret_cast<const BYTE*>(neg.data()), neg.size(), dwDate, back));
    EXPECT_TRUE(back.empty());
}

TEST(BigTradeReply, RecordsSidesAndCounts)
{
    Bytes b;
    // The head is 10 bytes with the count last, which is why a 9-byte body further down yields no
    // records.
    b.L(0).L(0).S(3);
    b.L(1).L(0).L(93500).L(10520).L(2).L(50000);
    b.L(0).L(0).L(93000).L(10480).L(1).L(80000);
    // Only 12 of the record's 24 bytes are present, so the count of 3 gives two records.
    b.L(1).L(0).L(93600);  // cut
    const std::vector<BigOrderRecord> r = DecodeBigTradeReply(b.data(), b.size());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].nAppend, 1);
    // Unlike the trade detail rows, the price keeps its wire integer.
    EXPECT_EQ(r[0].nPrice, 10520);
    EXPECT_EQ(r[1].nSide, 1);
    EXPECT_EQ(r[1].nVolume, 80000);
    EXPECT_TRUE(DecodeBigTradeReply(b.data(), 9).empty());
    EXPECT_STREQ(BigTradeSideText(1), "卖出");
    EXPECT_STREQ(BigTradeSideText(2), "买入");
    EXPECT_STREQ(BigTradeSideText(3), "未知");
    BYTE body[6];
    ASSERT_EQ(BuildBigTradeRequest(body, 12, 600000), 6);
    // Here the 16-bit value comes first and the code second, the reverse of the trade detail
    // request: 12 is 0x000C, 600000 is 0x000927C0.
    EXPECT_EQ(std::vector<BYTE>(body, body + 6), (std::vector<BYTE>{0x00, 0x0C, 0x00, 0x09, 0x27, 0xC0}));
}

TEST(PriceVolReply, LevelsBelowTheTotalOnly)
{
    Bytes b;
    // Total 2, start 0, count 3: the third level would have index 2, which is not below the total,
    // so it is dropped although its bytes are there.
    b.L(600000).L(10000).B(0).S(2).S(0).S(3);
    b.L(10100).L(500).L(200);
    b.L(10000).L(800).L(900);
    b.L(9900).L(100).L(0);  // beyond the total
    const PriceVolReply r = DecodePriceVolReply(b.data(), b.size());
    ASSERT_TRUE(r.bRange);
    ASSERT_EQ(r.levels.size(), 2u);
    EXPECT_FLOAT_EQ(r.levels[0].fPrice, 10.1f);
    // The buy volume is kept as sent, even where it exceeds the level's volume of 800.
    EXPECT_FLOAT_EQ(r.levels[1].fBuyVolume, 900);
    Bytes neg;
    neg.L(600000).L(10000).B(0).S(-1);
    EXPECT_FALSE(DecodePriceVolReply(neg.data(), neg.size()).bRange);
}

TEST(PriceVolCache, RoundTripAndShortFiles)
{
    std::vector<PriceVolLevel> levels = {{10.2f, 300, 100}, {10.1f, 500, 500}};
    const std::string image = BuildPriceVolCache(20240103, levels);
    ASSERT_EQ(image.size(), 6u + 2 * 16);
    DWORD dwDate = 0;
    std::vector<PriceVolLevel> back;
    ASSERT_TRUE(ParsePriceVolCache(reinterpret_cast<const BYTE*>(image.data()), image.size(), dwDate, back));
    EXPECT_EQ(dwDate, 20240103u);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_FLOAT_EQ(back[1].fVolume, 500);
    // One byte short of the second 16-byte level, so only the first is returned.
    ASSERT_TRUE(ParsePriceVolCache(reinterpret_cast<const BYTE*>(image.data()), 6 + 16 + 15, dwDate, back));
    EXPECT_EQ(back.size(), 1u);
    EXPECT_FALSE(ParsePriceVolCache(reinterpret_cast<const BYTE*>(image.data()), 4, dwDate, back));
}

// The result carries both position and kind: a new level at index i returns -(i + 1), an updated
// one i + 1. So 10.1 goes in at index 1 as -2, and its repeat returns 2.
TEST(InsertPriceLevel, DescendingOrderOneLevelPerPrice)
{
    std::vector<PriceVolLevel> levels;
    EXPECT_EQ(InsertPriceLevel(levels, 10.0f, 100, 50), -1) << "appended to an empty list";
    EXPECT_EQ(InsertPriceLevel(levels, 10.2f, 200, 0), -1) << "a higher price goes first";
    EXPECT_EQ(InsertPriceLevel(levels, 10.1f, 300, 100), -2);
    EXPECT_EQ(InsertPriceLevel(levels, 9.9f, 400, 400), -4) << "the lowest is appended";
    EXPECT_EQ(InsertPriceLevel(levels, 10.1f, 350, 150), 2) << "a repeated price updates in place";
    ASSERT_EQ(levels.size(), 4u);
    const float prices[] = {10.2f, 10.1f, 10.0f, 9.9f};
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(levels[i].fPrice, prices[i]);
    // The repeat replaces the volumes: 350, not 300 + 350.
    EXPECT_FLOAT_EQ(levels[1].fVolume, 350);
    EXPECT_FLOAT_EQ(levels[1].fBuyVolume, 150);
}
