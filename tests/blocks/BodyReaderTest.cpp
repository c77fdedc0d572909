// The bounded reader of reply bodies: every read stays inside the length the
// reply holds, whatever the counts inside it claim.
#include <gtest/gtest.h>

#include <vector>

#include "blocks/BodyReader.h"

namespace {

// The reads take 1, 2, 4 and 3 bytes, which uses up all ten and leaves Pos at 10. At the end,
// asking for no bytes still succeeds.
TEST(BodyReaderTest, ReadsBigEndianFieldsInOrder)
{
    const std::vector<BYTE> body = {0x7F, 0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF, 'a', 'b', 'c'};
    CBodyReader in(body.data(), static_cast<int>(body.size()));
    EXPECT_EQ(in.Byte(), 0x7F);
    EXPECT_EQ(in.Short(), 0x1234);
    // The top bit is set, so as a signed 32-bit number this would be negative; the cast compares
    // the bit pattern.
    EXPECT_EQ(static_cast<unsigned>(in.Long()), 0xDEADBEEFu);
    const BYTE* p = in.Bytes(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 'a');
    EXPECT_EQ(p[2], 'c');
    EXPECT_EQ(in.Pos(), 10);
    EXPECT_FALSE(in.Has(1));
    EXPECT_TRUE(in.Has(0));
}

TEST(BodyReaderTest, ReadsPastTheEndGiveZeroAndConsumeNothing)
{
    const std::vector<BYTE> body = {0x01, 0x02, 0x03};
    CBodyReader in(body.data(), static_cast<int>(body.size()));
    EXPECT_EQ(in.Long(), 0) << "four bytes are not there";
    EXPECT_EQ(in.Pos(), 0);
    EXPECT_EQ(in.Bytes(4), nullptr);
    EXPECT_EQ(in.Bytes(-1), nullptr);
    EXPECT_EQ(in.Pos(), 0);
    // The failed reads left the position at 0, so the first two bytes are still there. The next
    // Short finds only one byte and leaves it for Byte.
    EXPECT_EQ(in.Short(), 0x0102);
    EXPECT_EQ(in.Short(), 0) << "one byte left";
    EXPECT_EQ(in.Byte(), 0x03);
    EXPECT_EQ(in.Byte(), 0);
    EXPECT_EQ(in.Pos(), 3);
}

TEST(BodyReaderTest, SkipStopsAtTheEndAndNegativeSizesHoldNothing)
{
    const std::vector<BYTE> body(8, 0x55);
    CBodyReader in(body.data(), 8);
    in.Skip(5);
    EXPECT_EQ(in.Pos(), 5);
    in.Skip(100);
    EXPECT_EQ(in.Pos(), 8) << "a lying count ends the body";
    EXPECT_EQ(in.Byte(), 0);

    // A negative length counts as an empty body even though the pointer leads to real bytes.
    CBodyReader none(body.data(), -4);
    EXPECT_FALSE(none.Has(1));
    EXPECT_EQ(none.Long(), 0);
    EXPECT_EQ(none.Pos(), 0);
}

TEST(BodyReaderTest, ReplyLengthOfARecord)
{
    // A null record is allowed and has length 0.
    EXPECT_EQ(GetReplyLength(nullptr), 0);
    CSockData data;
    data.m_nReplyLen = 42;
    EXPECT_EQ(GetReplyLength(&data), 42);
}

}  // namespace
