// The quote-field and order-book statistics records: the 11005 request bodies
// of both boards byte for byte, the reply decoded only with the expected count
// and all its values present, the 644-byte statistics read whole or not at
// all, and the size-class labels.
#include <gtest/gtest.h>

#include "L2TestSupport.h"
#include "level2/L2Records.h"

using l2test::Bytes;

// The expected bytes are built by hand with big-endian writers, so a changed id, order or count in
// either field table fails here.
TEST(QuoteFieldsRecord, RequestBodiesByteForByte)
{
    // Four bytes of code, two of count and two per id: 6 + 2 * 62 = 130. The five-level request, 6
    // + 2 * 40 = 86, fits the same buffer.
    BYTE body[6 + 2 * QUOTE10_FIELD_COUNT];
    ASSERT_EQ(BuildQuoteFieldsRequest(body, 600000, kQuote10Fields, QUOTE10_FIELD_COUNT), 130);
    Bytes ten;
    ten.L(600000).S(62);
    for (int id : {2,  24, 25, 5,  26, 27, 65, 64, 58, 59, 54, 55, 50, 51, 46, 47, 42, 43, 38, 39, 36,
                   37, 17, 18, 13, 14, 9,  10, 7,  8,  11, 12, 15, 16, 32, 33, 34, 35, 40, 41, 44, 45,
                   48, 49, 52, 53, 56, 57, 63, 62, 60, 61, 22, 3,  1,  4,  0,  23, -103, -104, 28, 21})
        ten.S(id);
    EXPECT_EQ(std::vector<BYTE>(body, body + 130), ten.v);
    // -103 follows 58 other ids, so it starts at byte 122; as 16 bits it is 0xFF99, high byte
    // first.
    EXPECT_EQ(body[6 + 2 * 58], 0xFF) << "-103 goes out as its 16-bit two's complement";
    EXPECT_EQ(body[6 + 2 * 58 + 1], 0x99);

    ASSERT_EQ(BuildQuoteFieldsRequest(body, 1000001, kQuote5Fields, QUOTE5_FIELD_COUNT), 86);
    Bytes five;
    five.L(1000001).S(40);
    // Ids 2, 24, 25 and 5 occur twice, and both places must be kept.
    for (int id : {2, 24, 25, 5, 26, 27, 38, 39, 36, 37, 17, 18, 13, 14, 9, 10, -6, -8, 7, 8,
                   11, 12, 15, 16, 32, 33, 34, 35, 2, 22, 24, 1, 25, 3, 5, 4, 19, 23, -103, -104})
        five.S(id);
    EXPECT_EQ(std::vector<BYTE>(body, body + 86), five.v);
}

TEST(QuoteFieldsRecord, ReplyReadOnlyWithItsCountAndAllValues)
{
    Bytes b;
    // A ten-byte head (code, previous close, count) and three four-byte values, 22 bytes in all.
    b.L(600000).L(10250).S(3).L(10300).L(-50).L(1234);
    QuoteFieldsReply r = DecodeQuoteFieldsReply(b.data(), b.size(), 3);
    ASSERT_TRUE(r.bHead);
    EXPECT_EQ(r.nFullCode, 600000);
    EXPECT_EQ(r.nPreClose, 10250);
    EXPECT_EQ(r.values, (std::vector<int>{10300, -50, 1234}));

    // The body still says 3, so expecting 62 must yield no values, not the three that are there.
    r = DecodeQuoteFieldsReply(b.data(), b.size(), 62);
    EXPECT_TRUE(r.bHead) << "another count still gives the head";
    EXPECT_TRUE(r.values.empty());
    r = DecodeQuoteFieldsReply(b.data(), b.size() - 1, 3);
    EXPECT_TRUE(r.bHead);
    EXPECT_TRUE(r.values.empty()) << "a body one byte short of its values reads none";
    // Nine bytes cut the count in half, so not even the head is accepted.
    EXPECT_FALSE(DecodeQuoteFieldsReply(b.data(), 9, 3).bHead);
    EXPECT_FALSE(DecodeQuoteFieldsReply(nullptr, 100, 3).bHead);
    Bytes huge;
    // A count of -1 goes out as 0xFFFF with no values behind it; it must not be taken as a length
    // to read.
    huge.L(600000).L(10250).S(-1);
    EXPECT_TRUE(DecodeQuoteFieldsReply(huge.data(), huge.size(), 62).values.empty());
}

namespace {

// Five totals, 3 * 37 distribution values and 15 classes of three make 161 ints, or 644 bytes. The
// seed shifts only the first total and the distribution, which is enough to tell two bodies apart.
Bytes StatsBody(int nSeed)
{
    Bytes b;
    b.L(1000 + nSeed).L(40).L(7000).L(900).L(1234);
    for (int d = 0; d < 3; ++d)
        for (int i = 0; i < 37; ++i) b.L(d * 100 + i + nSeed);
    for (int k = 0; k < 15; ++k) b.L(20 * (k + 1)).L(1000 * k).L(100 * k);
    return b;
}

}  // namespace

TEST(PKTJRecord, WholeBodyDecodedInOrder)
{
    const Bytes b = StatsBody(0);
    ASSERT_EQ(b.size(), PKTJ_REPLY_SIZE);
    PKTJStatRecord r;
    ASSERT_TRUE(DecodePKTJReply(b.data(), b.size(), r));
    EXPECT_EQ(r.total, 1000);
    EXPECT_EQ(r.maxClassLow, 40);
    EXPECT_EQ(r.maxClassLots, 7000);
    EXPECT_EQ(r.maxSingle, 900);
    EXPECT_EQ(r.avgLotsX100, 1234);
    EXPECT_EQ(r.dist[0][0], 0);
    EXPECT_EQ(r.dist[1][36], 136);
    EXPECT_EQ(r.dist[2][5], 205);
    // The last class has k = 14: 20 * 15 = 300, 1000 * 14 and 100 * 14.
    EXPECT_EQ(r.classes[14].classLow, 300);
    EXPECT_EQ(r.classes[14].volume, 14000);
    EXPECT_EQ(r.classes[14].shareX10000, 1400);

    // A body short of the 644 bytes leaves the record as it was.
    const Bytes other = StatsBody(5);
    // Seed 5 would give a total of 1005 and 210 in dist[2][5], so a partial write would show
    // below.
    EXPECT_FALSE(DecodePKTJReply(other.data(), PKTJ_REPLY_SIZE - 1, r));
    EXPECT_FALSE(DecodePKTJReply(other.data(), 0, r));
    EXPECT_EQ(r.total, 1000);
    EXPECT_EQ(r.dist[2][5], 205);
}

TEST(PKTJRecord, ClassLabels)
{
    // The two labels differ at the low keys: 20 gives 0-40 in the row but 20-40 in the summary.
    // Key 70000 wraps to 70000 - 65536 = 4464, and the upper bound adds 2000 to that.
    const struct { int key; const char* row; const char* summary; } cases[] = {
        {0, "0-20", "0-40手"},        {20, "0-40", "20-40手"},      {40, "40-60", "40-60手"},
        {80, "80-100", "80-100手"},   {100, "100-200", "100-200手"}, {200, "200-400", "200-400手"},
        {800, "800-1000", "800-1000手"}, {1000, "1000-2000", "1000-2000手"}, {2000, "2000-4000", "2000-4000手"},
        {8000, "8000-10000", "8000-10000手"}, {10000, "10000以上", "10000-12000手"},
        {70000, "4464-6464", "70000-6464手"},  // the key is read as 16 bits; the summary shows it whole
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PKTJClassLabel(c.key), CString(c.row)) << c.key;
        EXPECT_EQ(PKTJSummaryClassLabel(c.key), CString(c.summary)) << c.key;
    }
}
