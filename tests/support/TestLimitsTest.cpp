// The limits that keep a test from hanging: a wait's limit follows the load
// while the wait runs, and the watchdog every test runs under ends a program
// only when it has stopped writing, however long it goes on writing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <csignal>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace {

using testsupport::PumpUntil;
using testsupport::ScaledLimit;

// Sets the machine's scale (TVORK_WAIT_SCALE) while it lives; what was set
// before comes back.
class ScaleOverride
{
public:
    explicit ScaleOverride(int nScale)
    {
        if (const char* psz = std::getenv("TVORK_WAIT_SCALE")) m_before = psz, m_bHad = true;
        Set(nScale);
    }
    ~ScaleOverride()
    {
        if (m_bHad) setenv("TVORK_WAIT_SCALE", m_before.c_str(), 1);
        else unsetenv("TVORK_WAIT_SCALE");
    }
    void Set(int nScale) { setenv("TVORK_WAIT_SCALE", std::to_string(nScale).c_str(), 1); }

private:
    std::string m_before;
    bool m_bHad = false;
};

// A load that rises just after a wait began counts for the whole wait: the
// wait lasts its time times the busiest scale seen, also once the load has
// eased again. A limit taken when the wait began ended it at the quiet
// machine's time.
TEST(WaitLimits, ALoadThatRisesDuringAWaitLengthensIt)
{
    ScaleOverride scale(1);
    const int nBuild = testsupport::WaitScale();
    QElapsedTimer clock;
    clock.start();
    int nCalls = 0;
    const bool bHeld = PumpUntil([&] {
        if (++nCalls == 1) scale.Set(4);
        else if (clock.elapsed() > 600 * nBuild) scale.Set(1);
        return false;
    }, 300);
    EXPECT_FALSE(bHeld);
    // A lower bound only: however late the thread runs, the wait never ends
    // before its limit.
    EXPECT_GE(clock.elapsed(), 4 * 300 * nBuild);
}

TEST(WaitLimits, ALimitStartedAgainForgetsTheLoadItSaw)
{
    ScaleOverride scale(1);
    const int nBuild = testsupport::WaitScale();
    scale.Set(3);
    ScaledLimit limit(100);
    EXPECT_EQ(limit.Scale(), 3 * nBuild);
    scale.Set(1);
    limit.Restart();
    EXPECT_EQ(limit.Scale(), nBuild);
    EXPECT_TRUE(PumpUntil([&] { return limit.Passed(); }, 5000));
    EXPECT_GE(limit.ElapsedMs(), 100 * nBuild);
}

// Runs scripts/wait-scale.sh with the arguments; its one line, empty when it
// could not run.
std::string WaitScaleScript(const std::vector<std::string>& args)
{
    const char* pszSource = std::getenv("TVORK_SOURCE_DIR");
    if (!pszSource) return std::string();
    testsupport::ChildProcess child;
    std::vector<std::string> all = {std::string(pszSource) + "/scripts/wait-scale.sh"};
    all.insert(all.end(), args.begin(), args.end());
    if (!child.Start("/bin/bash", all)) return std::string();
    std::string line = child.ReadLine(60000);
    child.WaitExit(60000);
    return line;
}

// Pinned to two processors (as taskset -c 0,1 does), the tests and the
// scripts divide the load by the same two: the tests counted every processor
// online, the scripts those they may run on, so at a load of 4 the one
// allowed a wait twice as long as the other.
TEST(WaitLimits, TheTestsAndTheScriptsCountTheSameCoresUnderTaskset)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
    if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "this process may run on one processor only";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int i = 0, n = 0; i < CPU_SETSIZE && n < 2; ++i)
        if (CPU_ISSET(i, &before)) CPU_SET(i, &two), ++n;
    ASSERT_EQ(sched_setaffinity(0, sizeof(two), &two), 0);
    const char* pszScale = std::getenv("TVORK_WAIT_SCALE");
    const std::string strScale = pszScale ? pszScale : "";
    unsetenv("TVORK_WAIT_SCALE");

    EXPECT_EQ(testsupport::MachineCores(), 2);
    EXPECT_EQ(WaitScaleScript({"--cores"}), "2");
    // The load moves on while the script starts (on a busy machine the
    // figure may cross a step and come back between two readings): the two
    // must agree at least once in twenty readings where the tests' own stayed
    // the same around the script's; a script that counts otherwise never does.
    bool bAgreed = false;
    std::string strLast = "the load never held still for one reading of the script";
    for (int nTry = 0; nTry < 20 && !bAgreed; ++nTry) {
        const int nBefore = testsupport::MachineScale();
        const std::string strScript = WaitScaleScript({});
        if (testsupport::MachineScale() != nBefore) continue;
        bAgreed = strScript == std::to_string(nBefore);
        strLast = "the load per core of the scripts " + strScript + ", of the tests " + std::to_string(nBefore);
    }
    EXPECT_TRUE(bAgreed) << strLast;

    if (!strScale.empty()) setenv("TVORK_WAIT_SCALE", strScale.c_str(), 1);
    sched_setaffinity(0, sizeof(before), &before);
}

// What the watchdog and its program wrote, and how the watchdog ended.
struct WatchedRun
{
    std::string output;
    int status = -1;
};

// The process has ended: gone, or a zombie that nobody has reaped yet.
bool Gone(pid_t pid)
{
    const std::string stat = testsupport::ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    return stat.empty() || stat.find(") Z ") != std::string::npos;
}

// Runs `test_watchdog SECONDS sh -c SCRIPT` with the machine's scale fixed
// at 1 for the watchdog (so its limit is SECONDS) and waits for its end.
WatchedRun Watch(int nSeconds, const std::string& script)
{
    ScaleOverride scale(1);
    testsupport::ChildProcess child;
    WatchedRun run;
    const std::string command =
        std::string("exec '") + TEST_WATCHDOG_PATH + "' " + std::to_string(nSeconds) + " sh -c '" + script + "' 2>&1";
    if (!child.Start("/bin/sh", {"-c", command})) {
        ADD_FAILURE() << "cannot start the watchdog";
        return run;
    }
    run.output = child.ReadToEnd(60000);
    EXPECT_TRUE(child.WaitExit(60000, &run.status)) << "the watchdog did not end: " << run.output;
    return run;
}

// A program that goes on writing runs to its end however long it takes
// together, and ends the watchdog as it ended itself.
TEST(TestWatchdog, AProgramThatGoesOnWritingRunsToItsEnd)
{
    const WatchedRun run = Watch(2, "i=0; while [ $i -lt 40 ]; do echo case $i; sleep 0.1; i=$((i+1)); done; exit 3");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 3) << run.output;
    EXPECT_NE(run.output.find("case 0\ncase 1\n"), std::string::npos) << "passed on in order";
    EXPECT_NE(run.output.find("case 39\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("test_watchdog"), std::string::npos) << run.output;
}

// A program that stops writing is ended, with what it ran under it, and the
// watchdog says so with the last line the program wrote.
TEST(TestWatchdog, AProgramThatStopsWritingIsEnded)
{
    testsupport::TempDir dir;
    const std::string pidFile = dir.file("sleeper");
    const WatchedRun run = Watch(1, "sleep 600 & echo $! > " + pidFile + "; echo \"[ RUN      ] Case.Hangs\"; wait");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 124) << run.output;
    EXPECT_NE(run.output.find("it hangs and is ended. Its last line: [ RUN      ] Case.Hangs"), std::string::npos)
        << run.output;
    const pid_t sleeper = std::atoi(testsupport::ReadFileBytes(pidFile).c_str());
    ASSERT_GT(sleeper, 0);
    EXPECT_TRUE(PumpUntil([&] { return Gone(sleeper); })) << "the program's own child still runs";
}

// In a GoogleTest program only a case begun or ended is progress: a case that
// hangs while its simulator goes on logging (or a warning repeats) is ended,
// and the watchdog names the case; cases that go on past the silence, each
// quickly, run to the end. Any output counting, the hung case ran on until
// ctest's backstop of hours.
TEST(TestWatchdog, InATestProgramOnlyACaseBegunOrEndedIsProgress)
{
    const std::string begin = "echo \"[==========] Running 2 tests from 1 test suite.\"; ";
    const WatchedRun hung =
        Watch(1, begin + "echo \"[ RUN      ] Case.Spins\"; while :; do echo marketsim: login accepted; sleep 0.1; done");
    ASSERT_TRUE(WIFEXITED(hung.status)) << hung.output;
    EXPECT_EQ(WEXITSTATUS(hung.status), 124) << hung.output;
    EXPECT_NE(hung.output.find("wrote nothing that begins or ends a case for"), std::string::npos) << hung.output;
    EXPECT_NE(hung.output.find("Its last line: marketsim: login accepted; its last case line: [ RUN      ] Case.Spins"),
              std::string::npos)
        << hung.output;

    const WatchedRun going = Watch(1, begin + "i=0; while [ $i -lt 60 ]; do echo \"[ RUN      ] Case.N$i\"; "
                                              "echo marketsim: login accepted; sleep 0.1; "
                                              "echo \"[       OK ] Case.N$i (100 ms)\"; i=$((i+1)); done; exit 0");
    ASSERT_TRUE(WIFEXITED(going.status)) << going.output;
    EXPECT_EQ(WEXITSTATUS(going.status), 0) << going.output;
    EXPECT_NE(going.output.find("[       OK ] Case.N59"), std::string::npos) << going.output;
    EXPECT_EQ(going.output.find("test_watchdog"), std::string::npos) << going.output;
}

// A crash ends the watchdog with the same signal, so ctest tells it as a
// crash; a child the program left running goes with it.
TEST(TestWatchdog, ASignalAndWhatTheProgramLeftBehindGoWithIt)
{
    const WatchedRun crashed = Watch(60, "echo before; kill -SEGV $$");
    ASSERT_TRUE(WIFSIGNALED(crashed.status)) << crashed.output;
    EXPECT_EQ(WTERMSIG(crashed.status), SIGSEGV);
    EXPECT_NE(crashed.output.find("before\n"), std::string::npos);

    // The left child would hold the output open: the run would not end.
    testsupport::TempDir dir;
    const std::string pidFile = dir.file("left");
    const WatchedRun left = Watch(60, "sleep 600 & echo $! > " + pidFile + "; exit 0");
    ASSERT_TRUE(WIFEXITED(left.status)) << left.output;
    EXPECT_EQ(WEXITSTATUS(left.status), 0);
    const pid_t sleeper = std::atoi(testsupport::ReadFileBytes(pidFile).c_str());
    ASSERT_GT(sleeper, 0);
    EXPECT_TRUE(PumpUntil([&] { return Gone(sleeper); })) << "left running";
}

// A child's sanitizer report fails the test that started it, whichever way
// the child ends; a child that reports nothing fails nothing. The children
// here write what a sanitized program would to the path its options name.
TEST(ChildReports, ASanitizerReportOfAChildFailsTheTest)
{
    const std::string kWrite =
        "p=${ASAN_OPTIONS##*log_path=}; printf '==%d==ERROR: AddressSanitizer: heap-use-after-free\\n' $$ > \"$p.$$\"";
    struct Case
    {
        const char* pszName;
        std::string strScript;
        int nEnd;  // 0 Stop, 1 Kill, 2 WaitExit
    };
    const Case cases[] = {
        {"stopped", kWrite + "; echo ready; exec sleep 60", 0},
        {"killed", kWrite + "; echo ready; exec sleep 60", 1},
        {"ended by itself", kWrite, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        testsupport::ChildProcess child;
        ASSERT_TRUE(child.Start("/bin/sh", {"-c", c.strScript + "\n"}));
        // The report is on disk before the child is ended.
        if (c.nEnd != 2) {
            ASSERT_EQ(child.ReadLine(20000), "ready");
        }
        EXPECT_NONFATAL_FAILURE(
            {
                if (c.nEnd == 0) child.Stop();
                else if (c.nEnd == 1) child.Kill();
                else EXPECT_TRUE(child.WaitExit(20000));
            },
            "heap-use-after-free");
    }
    testsupport::ChildProcess quiet;
    ASSERT_TRUE(quiet.Start("/bin/sh", {"-c", "exit 0"}));
    EXPECT_TRUE(quiet.WaitExit(20000));
}

}  // namespace
