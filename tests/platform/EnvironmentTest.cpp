// The environment is written while the process has one thread only, and a
// write after it was settled is found by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/Environment.h"

namespace {

std::string JoinEnvNames(const std::vector<std::string>& names)
{
    std::string s;
    for (const std::string& n : names) s += n + " ";
    return s;
}

// In a process of its own (the test program started again), which has one
// thread as the program's main has at its start; each step says what went
// wrong.
int SettleThenStartAThread()
{
    auto fail = [](const char* pszWhat, const std::string& strMore = std::string()) {
        std::fprintf(stderr, "%s %s\n", pszWhat, strMore.c_str());
        return 1;
    };
    ::unsetenv("force_s3tc_enable");
    if (CountProcessThreads() != 1) return fail("threads at the start:", std::to_string(CountProcessThreads()));
    if (!SettleEnvironment()) return fail("not settled with one thread");
    if (!std::getenv("force_s3tc_enable")) return fail("the engine's variable was not set beforehand");
    if (!EnvironmentChangesSinceSettled().empty()) return fail("changes right after:", JoinEnvNames(EnvironmentChangesSinceSettled()));
    if (!SetEnvironmentBeforeThreads("TVORK_ENV_EARLY", "1")) return fail("refused with one thread");
    if (EnvironmentChangesSinceSettled() != std::vector<std::string>{"TVORK_ENV_EARLY"})
        return fail("an added variable not found:", JoinEnvNames(EnvironmentChangesSinceSettled()));

    std::promise<void> stop;
    std::thread worker([done = stop.get_future()]() mutable { done.wait(); });
    const int nThreads = CountProcessThreads();
    const BOOL bWritten = SetEnvironmentBeforeThreads("TVORK_ENV_LATE", "1");
    const BOOL bSettled = SettleEnvironment();
    stop.set_value();
    worker.join();
    // The thread build's checker starts a thread of its own beside the first
    // one the program starts.
    if (nThreads < 2) return fail("threads with a worker:", std::to_string(nThreads));
    if (bWritten || std::getenv("TVORK_ENV_LATE")) return fail("written while a worker ran");
    if (bSettled) return fail("told alone while a worker ran");

    // What another library writes behind the program's back: a value
    // changed, a variable removed.
    ::setenv("TVORK_ENV_EARLY", "2", 1);
    ::unsetenv("force_s3tc_enable");
    const std::vector<std::string> expected{"TVORK_ENV_EARLY", "force_s3tc_enable"};
    if (EnvironmentChangesSinceSettled() != expected)
        return fail("a change or a removal not found:", JoinEnvNames(EnvironmentChangesSinceSettled()));
    std::fprintf(stderr, "all steps passed\n");
    return 0;
}

}  // namespace

TEST(Environment, IsWrittenBeforeTheFirstThreadOnlyAndLaterWritesAreFound)
{
    // Not a fork of this process: the thread build's checker keeps a thread
    // in a forked child from its start, which a started program has not.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(SettleThenStartAThread()), ::testing::ExitedWithCode(0), "all steps passed");
}
