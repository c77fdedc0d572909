/*
 * Runs the mutex, critical section, scoped lock and event of platform/Sync.h against real threads.
 * Ownership is probed by a second thread that is joined before its results are read, so the plain
 * BOOLs it writes need no lock. The event tests count released waiters in an atomic and use
 * zero-timeout waits to show whether a signal is left over.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Sync.h"

TEST(SyncTest, MutexIsRecursiveForItsOwnerOnly)
{
    CMutex m;
    ASSERT_TRUE(m.Lock());
    ASSERT_TRUE(m.Lock(0));
    {
        // The third hold by this thread. The destructor gives back just this one, so two remain,
        // which the Unlock calls further down take off until the last finds nothing to release.
        CSingleLock inner(&m, TRUE);
        EXPECT_TRUE(inner.IsLocked());
    }

    BOOL otherGot = TRUE, otherUnlock = TRUE;
    std::thread([&] {
        otherUnlock = m.Unlock();
        otherGot = m.Lock(30);
    }).join();
    EXPECT_FALSE(otherUnlock);
    EXPECT_FALSE(otherGot);

    EXPECT_TRUE(m.Unlock());
    std::thread([&] { otherGot = m.Lock(30); }).join();
    EXPECT_FALSE(otherGot);  // still held once
    EXPECT_TRUE(m.Unlock());
    EXPECT_FALSE(m.Unlock());

    std::thread([&] {
        otherGot = WaitForSingleObject(m, 0) == WAIT_OBJECT_0;
        m.Unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(SyncTest, SingleLockSerialisesThreads)
{
    CCriticalSection cs;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                CSingleLock lock(&cs, TRUE);
                // The same section is already held by this thread through lock: without recursion
                // Lock() would hang here.
                CSingleLock again(&cs);
                again.Lock();
                ++counter;
            }
        });
    }
    for (auto& th : threads) th.join();
    // 8 threads times 2000 rounds; counter is a plain int, so failed exclusion could lose
    // increments.
    EXPECT_EQ(counter, 16000);
    CSingleLock lock(&cs);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_FALSE(lock.Unlock());
    EXPECT_TRUE(lock.Lock(0));
}

TEST(SyncTest, AutoResetEventLetsOneWaiterThroughPerSet)
{
    CEvent ev;
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(ev, 20), WAIT_TIMEOUT);

    std::atomic<int> through{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(ev, INFINITE) == WAIT_OBJECT_0) ++through;
        });
    for (int i = 1; i <= 3; ++i) {
        // Setting an auto-reset event that is still set adds nothing, so the next set waits until
        // this one is taken; otherwise a waiter could be left behind and join() would hang.
        ev.SetEvent();
        while (through.load() < i) std::this_thread::yield();
    }
    for (auto& th : waiters) th.join();
    EXPECT_EQ(through.load(), 3);
    // Each set was taken by one waiter: nothing is left.
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);

    ev.SetEvent();
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
}

TEST(SyncTest, ManualResetEventStaysSetUntilReset)
{
    CEvent ev(FALSE, TRUE);
    std::atomic<int> through{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (ev.Lock(INFINITE)) ++through;
        });
    ev.SetEvent();
    for (auto& th : waiters) th.join();
    EXPECT_EQ(through.load(), 4);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
    ev.ResetEvent();
    EXPECT_EQ(WaitForSingleObject(ev, 10), WAIT_TIMEOUT);

    CEvent initiallySet(TRUE, FALSE);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_TIMEOUT);
}

TEST(SyncTest, PulseReleasesOnlyThoseWaiting)
{
    CEvent ev(FALSE, TRUE);
    ev.PulseEvent();  // nobody waiting: nothing happens, the event stays reset
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);

    // A waiter that is in its wait when the pulse comes goes through.
    std::atomic<bool> done{false};
    std::thread waiter([&] { done = ev.Lock(INFINITE); });
    while (!done.load()) {
        // The thread may not be in its wait yet and a pulse is not kept, so pulses are repeated
        // until one gets it through.
        ev.PulseEvent();
        std::this_thread::yield();
    }
    waiter.join();
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
}
