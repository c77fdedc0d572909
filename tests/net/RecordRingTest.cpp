// The request record and the receive ring.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/L2DecodeData.h"
#include "net/SockData.h"

namespace {

// -- request record

TEST(SockData, BuildsHeaderAndBody)
{
    // A new record has an empty body, so the first Build returns the header's 50 bytes alone.
    CSockData d;
    d.m_header.dwSerial = 300;
    d.m_header.wType = 11010;
    // The buffer holds the 50 header bytes and a body of the full 8192. The 0xEE fill shows where
    // Build stops: a byte that still reads 0xEE was not written.
    std::vector<BYTE> out(50 + 8192, 0xEE);
    EXPECT_EQ(d.Build(out.data()), 50);
    EXPECT_EQ(out[50], 0xEE) << "an empty body writes nothing after the header";

    // Body byte i holds i + 1, so the first lands at out[50] as 1 and the last at out[50 + 67] =
    // out[117] as 68, while out[118] keeps its fill.
    for (int i = 0; i < 68; ++i) d.m_pBody[i] = static_cast<BYTE>(i + 1);
    d.m_nBodyLen = 68;
    EXPECT_EQ(d.Build(out.data()), 118);
    // Build sets the header's length field itself from m_nBodyLen; the test never assigns it.
    EXPECT_EQ(d.m_header.dwBodyLen, 68u);
    EXPECT_EQ(out[13], 68) << "body length in the header";
    EXPECT_EQ(out[50], 1);
    EXPECT_EQ(out[117], 68);
    EXPECT_EQ(out[118], 0xEE);

    // A creator that overran the body length is cut to the buffer.
    d.m_nBodyLen = 9000;
    EXPECT_EQ(d.Build(out.data()), 50 + 8192);
}

TEST(SockData, RepliesOverwriteAndZeroBytesOnlyRaiseTheFlag)
{
    CSockData d;
    const BYTE first[] = {1, 2, 3, 4};
    const BYTE second[] = {9, 8};
    d.OnReply(first, 4);
    // The shorter reply overwrites only its own two bytes, so the buffer reads 9, 8, 3, 4.
    d.OnReply(second, 2);
    EXPECT_EQ(d.m_bReply, 1);
    EXPECT_EQ(d.m_pReply[0], 9);
    EXPECT_EQ(d.m_pReply[1], 8);
    EXPECT_EQ(d.m_pReply[2], 3) << "no reply length is kept";
    // The flag is cleared by hand so that the next check proves a reply of no bytes raises it
    // again.
    d.m_bReply = 0;
    d.OnReply(second, 0);
    EXPECT_EQ(d.m_bReply, 1);
    EXPECT_EQ(d.m_pReply[0], 9);
    d.OnReply(second, -5);
    EXPECT_EQ(d.m_pReply[0], 9);
}

TEST(SockData, ARecordReadsZerosUntilItsOwnFirstReply)
{
    // Two records live side by side so that a reply buffer shared between them would show up in
    // the one still waiting.
    CSockData replied, waiting;
    EXPECT_EQ(replied.m_pReply[0], 0);
    EXPECT_EQ(replied.m_pReply[SOCKDATA_BUFFER_SIZE - 1], 0);
    const BYTE body[] = {7, 6, 5};
    replied.OnReply(body, 3);
    EXPECT_EQ(replied.m_pReply[0], 7);
    EXPECT_EQ(replied.m_pReply[3], 0) << "the rest of a first reply's buffer is zeros";
    EXPECT_EQ(replied.m_pReply[SOCKDATA_BUFFER_SIZE - 1], 0);
    EXPECT_EQ(waiting.m_pReply[0], 0) << "one record's reply is not another's";
    EXPECT_EQ(waiting.m_nReplyLen, 0);
    waiting.OnReply(body, 0);
    EXPECT_EQ(waiting.m_bReply, 1);
    EXPECT_EQ(waiting.m_pReply[0], 0);
}

// -- receive ring

LONG g_clock = 0;
// Time stands still unless a test moves g_clock, so the age of parked blocks is exact and no test
// has to sleep.
LONG TestClock()
{
    return g_clock;
}

// The tag fills the whole message, so any one byte identifies it. Tags are bytes and wrap: message
// 256 carries tag 0 again.
std::vector<BYTE> Msg(BYTE tag, int length = 60)
{
    std::vector<BYTE> m(static_cast<size_t>(length), tag);
    return m;
}

TEST(L2DecodeData, WrapsAfterEightHundredAndCountsUnread)
{
    L2DecodeData ring;
    ring.SetClock(&TestClock);
    g_clock = 1000;
    EXPECT_EQ(ring.GetCount(), 0);
    EXPECT_EQ(ring.NextRead(), -1) << "nothing to read";
    // Each message is read and released before the next push, so the ring never holds more than
    // one and message i sits in slot i, up to slot 799 on the first lap.
    for (int i = 0; i < 800; ++i) {
        ring.Push(Msg(static_cast<BYTE>(i)).data(), 60);
        int slot = ring.NextRead();
        ASSERT_EQ(slot, i);
        ASSERT_EQ(ring.GetSlotData(slot)[0], static_cast<BYTE>(i));
        ring.ReleaseRead();
    }
    EXPECT_EQ(ring.m_nWriteLap, 0);
    // Message 801 goes back to slot 0, and both lap counters step to 1, which keeps the unread
    // count at 0 across the wrap.
    ring.Push(Msg(1).data(), 60);
    EXPECT_EQ(ring.NextRead(), 0);
    ring.ReleaseRead();
    EXPECT_EQ(ring.m_nWriteLap, 1);
    EXPECT_EQ(ring.m_nReadLap, 1);
    EXPECT_EQ(ring.GetCount(), 0);
}

TEST(L2DecodeData, FullAtSevenHundredNinetyAndAFullPushNeverWaits)
{
    L2DecodeData ring;
    ring.SetClock(&TestClock);
    g_clock = 5000;
    // Nothing is read here. 789 unread messages are one short of full, and the next push reaches
    // 790 although there are 800 slots.
    for (int i = 0; i < 789; ++i) ring.Push(Msg(static_cast<BYTE>(i)).data(), 60);
    EXPECT_EQ(ring.GetCount(), 789);
    EXPECT_FALSE(ring.IsFull());
    ring.Push(Msg(0xAA).data(), 60);
    EXPECT_TRUE(ring.IsFull());
    // The only drain runs on the pushing thread: a push into a full ring
    // gives up the oldest unread message and returns at once.
    ring.Push(Msg(0xBB).data(), 60);
    EXPECT_EQ(ring.GetCount(), 790);
    EXPECT_EQ(ring.GetDroppedCount(), 1);
    // Tag 0 was given up to make room for 0xBB, so reading resumes at tag 1.
    int slot = ring.NextRead();
    EXPECT_EQ(ring.GetSlotData(slot)[0], 1) << "the oldest message went";
}

TEST(L2DecodeData, ParkedBlocksAreFreedInOrderWhenMoreThanASecondOld)
{
    L2DecodeData ring;
    ring.SetClock(&TestClock);
    g_clock = 36030;  // 10:00:30
    ring.Push(Msg(1).data(), 60);
    ring.Push(Msg(2).data(), 60);
    // Releasing a read message parks its block instead of freeing it at once.
    ring.NextRead();
    ring.ReleaseRead();
    EXPECT_EQ(ring.GetParkedCount(), 1);
    g_clock = 36031;
    ring.NextRead();
    ring.ReleaseRead();  // parked at :31, behind the one of :30
    ring.Push(Msg(3).data(), 60);
    EXPECT_EQ(ring.GetParkedCount(), 2) << "one second is not more than one second";
    // The next push finds the first block two seconds old and the second only one, so just the
    // first goes.
    g_clock = 36032;
    ring.Push(Msg(4).data(), 60);
    EXPECT_EQ(ring.GetParkedCount(), 1) << "the one of :30 is freed, the younger one waits";
    g_clock = 36033;
    ring.Push(Msg(5).data(), 60);
    EXPECT_EQ(ring.GetParkedCount(), 0);
}

TEST(L2DecodeData, CopiesOnlyWhatFitsAndKeepsMessagesWhole)
{
    L2DecodeData ring;
    std::vector<BYTE> big(9000, 0x77);
    ring.Push(big.data(), static_cast<int>(big.size()));
    // A null message still takes a slot, and that slot's data starts with 0.
    ring.Push(nullptr, 10);
    int slot = ring.NextRead();
    EXPECT_EQ(ring.GetSlotData(slot)[L2_BLOCK_DATA - 1], 0x77);
    slot = ring.NextRead();
    EXPECT_EQ(ring.GetSlotData(slot)[0], 0);
    // Slots run from 0 to 799; an index on either side of that gives null.
    EXPECT_EQ(ring.GetSlotData(-1), nullptr);
    EXPECT_EQ(ring.GetSlotData(800), nullptr);
}

}  // namespace
