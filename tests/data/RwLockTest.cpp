/*
 * Checks a lock that many readers may share and one writer holds alone. The first tests step
 * through it and compare its reader count and two signals after each step; the later ones put real
 * threads on it. An enter call takes a timeout and returns WAIT_OBJECT_0 or WAIT_TIMEOUT, and only
 * a successful one is paired with a leave.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "data/EventSignal.h"
#include "platform/Sync.h"

namespace {

struct State
{
    int nReaders;
    // FALSE while a writer holds the lock.
    BOOL bGate;
    // TRUE whenever the reader count is 0, even while a writer is inside.
    BOOL bNoReaders;
    bool operator==(const State&) const = default;
};

State StateOf(const CEventSignal& lock)
{
    // The three values are read one after another, so they form one state only while no other
    // thread uses the lock. The tests call this before starting threads or after joining them.
    return {lock.GetReaderCount(), lock.IsGateSignalled(), lock.IsNoReadersSignalled()};
}

TEST(EventSignal, ReadersShareAndTheLastOneOutSignals)
{
    CEventSignal lock;
    EXPECT_EQ((State{0, TRUE, TRUE}), StateOf(lock));
    EXPECT_EQ(WAIT_OBJECT_0, lock.EnterRead(0));
    EXPECT_EQ((State{1, TRUE, FALSE}), StateOf(lock));
    EXPECT_EQ(WAIT_OBJECT_0, lock.EnterRead(INFINITE));
    EXPECT_EQ((State{2, TRUE, FALSE}), StateOf(lock));
    lock.LeaveRead();
    EXPECT_EQ((State{1, TRUE, FALSE}), StateOf(lock));
    lock.LeaveRead();
    EXPECT_EQ((State{0, TRUE, TRUE}), StateOf(lock));
}

TEST(EventSignal, WriterExcludesEveryone)
{
    CEventSignal lock;
    ASSERT_EQ(WAIT_OBJECT_0, lock.EnterWrite(0));
    const State held{0, FALSE, TRUE};
    EXPECT_EQ(held, StateOf(lock));
    // A reader that times out changes nothing.
    EXPECT_EQ(WAIT_TIMEOUT, lock.EnterRead(0));
    // A timeout of 0 only tries the lock; this one really waits before giving up, and must leave
    // the same state.
    EXPECT_EQ(WAIT_TIMEOUT, lock.EnterRead(20));
    EXPECT_EQ(held, StateOf(lock));
    EXPECT_EQ(WAIT_TIMEOUT, lock.EnterWrite(0));
    lock.LeaveWrite();
    EXPECT_EQ((State{0, TRUE, TRUE}), StateOf(lock));
    EXPECT_EQ(WAIT_OBJECT_0, lock.EnterRead(0));
    lock.LeaveRead();
}

TEST(EventSignal, WriterWaitsForTheLastReader)
{
    CEventSignal lock;
    ASSERT_EQ(WAIT_OBJECT_0, lock.EnterRead(0));
    ASSERT_EQ(WAIT_OBJECT_0, lock.EnterRead(0));
    // Had the writer left the gate closed on giving up, later readers would be shut out.
    EXPECT_EQ(WAIT_TIMEOUT, lock.EnterWrite(10));
    // The failed writer took nothing: readers still come and go.
    EXPECT_EQ((State{2, TRUE, FALSE}), StateOf(lock));

    std::atomic<bool> entered{false};
    std::thread writer([&] {
        EXPECT_EQ(WAIT_OBJECT_0, lock.EnterWrite(INFINITE));
        // Set while the write lock is still held, so it cannot become true before the last reader
        // has left.
        entered = true;
        lock.LeaveWrite();
    });
    lock.LeaveRead();
    // One reader is still inside: the writer must still be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A writer thread that starts late also passes here, so a slow machine cannot make this check
    // fail.
    EXPECT_FALSE(entered.load());
    lock.LeaveRead();
    writer.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ((State{0, TRUE, TRUE}), StateOf(lock));
}

TEST(EventSignal, ManyThreads)
{
    CEventSignal lock;
    std::atomic<int> nReading{0}, nWriting{0}, nViolations{0};
    // Deliberately not atomic: only the write lock guards it, so writers that overlap could lose
    // an increment and spoil the total.
    long long value = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // One pass in five writes. The offset t makes the threads write on different
                // passes, so readers and writers mix.
                if ((i + t) % 5 == 0) {
                    ASSERT_EQ(WAIT_OBJECT_0, lock.EnterWrite(INFINITE));
                    if (++nWriting != 1 || nReading != 0)
                        ++nViolations;
                    ++value;
                    --nWriting;
                    lock.LeaveWrite();
                } else {
                    ASSERT_EQ(WAIT_OBJECT_0, lock.EnterRead(INFINITE));
                    ++nReading;
                    // Other readers may be inside at the same time, so a reader checks for writers
                    // only.
                    if (nWriting != 0)
                        ++nViolations;
                    --nReading;
                    lock.LeaveRead();
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(0, nViolations.load());
    // Each thread writes 2000 / 5 = 400 times, and six threads make 2400.
    EXPECT_EQ(6 * 2000 / 5, value);
    EXPECT_EQ((State{0, TRUE, TRUE}), StateOf(lock));
}

}  // namespace
