// The last save of a process ended by its display: other threads' faults do
// not cut it short, its own still end the process, and a save that cannot
// finish does not leave the process hanging.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "platform/AbruptExit.h"

namespace {

std::string g_strSavedFile;

void WriteSaved()
{
    std::ofstream(g_strSavedFile) << "saved";
}

// Another thread faults while the state is being saved.
void SaveWhileAnotherThreadFaults()
{
    std::atomic<bool> bFaulting{false};
    std::thread([&bFaulting] {
        bFaulting = true;
        std::raise(SIGSEGV);
        std::raise(SIGABRT);
    }).detach();
    while (!bFaulting) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WriteSaved();
}

void SaveThatFaultsItself()
{
    std::raise(SIGSEGV);
    WriteSaved();
}

void SaveThatNeverEnds()
{
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

TEST(AbruptExitDeathTest, AnotherThreadsFaultDoesNotCutTheSaveShort)
{
    testsupport::TempDir dir;
    g_strSavedFile = dir.file("state");
    EXPECT_EXIT(SaveAndExitAbruptly(SaveWhileAnotherThreadFaults, 1, 20), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(testsupport::ReadFileBytes(g_strSavedFile), "saved");
}

TEST(AbruptExitDeathTest, TheSavingThreadsOwnFaultEndsTheProcess)
{
    testsupport::TempDir dir;
    g_strSavedFile = dir.file("state");
    EXPECT_EXIT(SaveAndExitAbruptly(SaveThatFaultsItself, 1, 20), ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(testsupport::ReadFileBytes(g_strSavedFile), "");
}

TEST(AbruptExitDeathTest, ASaveThatCannotFinishStillEndsTheProcess)
{
    EXPECT_EXIT(SaveAndExitAbruptly(SaveThatNeverEnds, 3, 1), ::testing::ExitedWithCode(3), "");
}
