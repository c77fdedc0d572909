// The real program against the simulator: started in a fresh application
// folder under the offscreen platform, it logs in with the saved settings,
// paints its main view, says it is connected, and at SIGTERM saves what the
// run changed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "NetTestSupport.h"
#include "TestSupport.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::U8;

std::string Field(const std::string& state, const std::string& name)
{
    const size_t at = state.find(name + "=");
    if (at == std::string::npos) return std::string();
    const size_t start = at + name.size() + 1;
    return state.substr(start, state.find('\n', start) - start);
}

// The program started in a fresh folder against a simulator of 5 January
// 2024, logged in, painted and with the sector update landed.
class ProgramRun
{
public:
    // The platform is the offscreen one unless a display is given.
    void Start(const std::string& display = std::string())
    {
        ASSERT_TRUE(sim.Start(dir.path(), {"--date", "20240105", "--time", "100000", "--user", "guest:629"}));
        setenv("TVORK_KEY_FILE", dir.file("secret.key").c_str(), 1);
        if (display.empty()) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        } else {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("DISPLAY", display.c_str(), 1);
        }
        WriteSettings(dir.path());
        Launch(program, dir.path(), dir.file("state.txt"), dir.path());
        if (::testing::Test::HasFatalFailure()) return;
        ExpectLoggedIn(dir.file("state.txt"));

        // Let the sector update land (asked after the server time, on the
        // same connection, so the trading date is in too).
        testsupport::ScaledLimit updated(20000);
        while (ReadFileBytes(dir.file("Group/TVGoods.dat")).empty() && !updated.Passed())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Saved settings in a folder that log in to this run's simulator.
    void WriteSettings(const std::string& folder) const
    {
        testsupport::WriteFileBytes(folder + "/TVORK.ini", "[System]\r\nUserName=guest\r\nAddress=127.0.0.1\r\nAuthPort=" +
                                                               std::to_string(sim.AuthPort()) + "\r\nValueDate=20240102\r\n");
    }
    // The program started in a folder (its current directory), telling its
    // state in the status file, with its own runtime folder.
    static void Launch(nettest::ChildProcess& process, const std::string& folder, const std::string& status,
                       const std::string& runtime)
    {
        setenv("TVORK_STATUS_FILE", status.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        const bool bStarted = process.Start(TVORK_PATH, {});
        ASSERT_EQ(chdir(cwd), 0);
        ASSERT_TRUE(bStarted);
    }
    // Waits until the status file shows a painted, logged-in program.
    static void ExpectLoggedIn(const std::string& status)
    {
        std::string state;
        testsupport::ScaledLimit limit(20000);
        while (!limit.Passed()) {
            state = ReadFileBytes(status);
            if (std::atoi(Field(state, "paints").c_str()) > 0 && Field(state, "status").find("成功") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_GT(std::atoi(Field(state, "paints").c_str()), 0) << "the main view painted";
        EXPECT_EQ(Field(state, "connected"), "1") << U8(state.c_str());
        EXPECT_NE(Field(state, "status").find("成功"), std::string::npos) << U8(state.c_str());
    }
    ~ProgramRun()
    {
        program.Stop();
        unsetenv("TVORK_STATUS_FILE");
        unsetenv("TVORK_KEY_FILE");
    }

    testsupport::TempDir dir;
    nettest::Simulator sim;
    nettest::ChildProcess program;
};

// An X display of its own: Xvfb picks a free one and says its number
// ("" when it did not start).
std::string StartDisplay(nettest::ChildProcess& xvfb, const char* pszScreen)
{
    if (!xvfb.Start("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", pszScreen, "-nolisten", "tcp"}))
        return std::string();
    return xvfb.ReadLine(20000);
}

// Ends the program as a desktop would: it ends with status 0 (in the
// sanitizer build also saying it left nothing behind) and has saved its state.
void CloseAndExpectSaved(ProgramRun& run)
{
    const testsupport::TempDir& dir = run.dir;
    int nStatus = -1;
    run.program.Stop(&nStatus);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "status " << nStatus;
    const std::string ini = ReadFileBytes(dir.file("TVORK.ini"));
    EXPECT_NE(ini.find("ValueDate=20240105"), std::string::npos) << "the server's trading date is kept" << ini;
    EXPECT_FALSE(ReadFileBytes(dir.file("Group/TVGoods.dat")).empty()) << "the stock list of the sector package";
    for (const char* folder : {"User", "Temp", "Data/news", "Data/shanghai/hisday", "Data/shenzhen/buysell/bs"})
        EXPECT_EQ(access(dir.file(folder).c_str(), F_OK), 0) << folder;
}

TEST(Program, LogsInPaintsAndSavesItsState)
{
    ProgramRun run;
    run.Start();
    if (::testing::Test::HasFatalFailure()) return;
    CloseAndExpectSaved(run);
}

// The program started on an X display of its own, logged in and painted.
class ProgramOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no Xvfb to run a display";
        const std::string strDisplay = StartDisplay(xvfb, "1280x1024x24");
        ASSERT_FALSE(strDisplay.empty()) << "Xvfb did not start";
        run.Start(":" + strDisplay);
    }

    nettest::ChildProcess xvfb;
    ProgramRun run;
};

// A close as on the desktop, where the program also watches the screen's
// windows for its helper windows.
TEST_F(ProgramOnDisplay, ClosesAndSavesItsState)
{
    CloseAndExpectSaved(run);
}

// The X server goes away under the running program: the toolkit ends the
// process, which must not hang and still saves what the run changed.
TEST_F(ProgramOnDisplay, EndsAndSavesWhenTheDisplayGoesAway)
{
    xvfb.Stop();
    int nStatus = 0;
    EXPECT_TRUE(run.program.WaitExit(30000, &nStatus)) << "the program ends without its display";
    EXPECT_TRUE(WIFEXITED(nStatus)) << "no crash: status " << nStatus;
    const std::string ini = ReadFileBytes(run.dir.file("TVORK.ini"));
    EXPECT_NE(ini.find("ValueDate=20240105"), std::string::npos) << "the state is saved";
}

// The display named is not there as the program starts (its X server ended,
// or never ran): the program ends with status 1, not with the toolkit's abort
// and a core, and leaves its folder's settings as they were. The display is
// a loopback port the test holds bound and unserved (display N is TCP port
// 6000 + N): no X server of the machine can take it meanwhile, as one could
// take the number of a display just stopped.
TEST(Program, EndsWithStatusOneWhenItsDisplayIsGoneAtTheStart)
{
    const nettest::HeldPort port;
    ASSERT_GT(port.Port(), 6000) << "a loopback port above the X servers' first";
    const std::string strDisplay = std::to_string(port.Port() - 6000);
    testsupport::TempDir dir;
    const std::string strIni = "[System]\r\nUserName=guest\r\nAddress=127.0.0.1\r\n";
    testsupport::WriteFileBytes(dir.file("TVORK.ini"), strIni);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", ("127.0.0.1:" + strDisplay).c_str(), 1);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    nettest::ChildProcess program;
    const bool bStarted = program.Start(TVORK_PATH, {});
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_TRUE(bStarted);
    int nStatus = 0;
    EXPECT_TRUE(program.WaitExit(30000, &nStatus)) << "the program ends without its display";
    EXPECT_TRUE(WIFEXITED(nStatus)) << "ended by signal " << (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
    if (WIFEXITED(nStatus)) {
        EXPECT_EQ(WEXITSTATUS(nStatus), 1);
    }
    EXPECT_EQ(ReadFileBytes(dir.file("TVORK.ini")), strIni);
    unsetenv("DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// One copy works on an application folder at a time, whatever runtime
// folder each was started with (two users, two sessions): a second copy is
// told and ends, the first runs on; a killed copy does not keep the folder;
// copies in two folders run side by side.
TEST(Program, OneCopyWorksOnAFolderAtATime)
{
    ProgramRun run;
    run.Start();
    if (::testing::Test::HasFatalFailure()) return;
    const testsupport::TempDir& dir = run.dir;
    testsupport::TempDir otherRuntime;

    {
        nettest::ChildProcess second;
        const std::string status = otherRuntime.file("second.txt");
        ProgramRun::Launch(second, dir.path(), status, otherRuntime.path());
        if (::testing::Test::HasFatalFailure()) return;
        testsupport::ScaledLimit limit(20000);
        while (Field(ReadFileBytes(status), "status").empty() && !limit.Passed())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string state = ReadFileBytes(status);
        EXPECT_EQ(Field(state, "status"), "已经运行一个副本") << U8(state.c_str());
        EXPECT_EQ(Field(state, "paints"), "0");
        // The box is answered as a desktop's stop answers it: the copy ends
        // without a window and without saving anything.
        const std::string iniBefore = ReadFileBytes(dir.file("TVORK.ini"));
        second.Stop();
        EXPECT_EQ(ReadFileBytes(dir.file("TVORK.ini")), iniBefore);
    }
    EXPECT_TRUE(run.program.Running());
    ProgramRun::ExpectLoggedIn(dir.file("state.txt"));

    // Killed, the first copy leaves the folder free for the next start.
    run.program.Kill();
    nettest::ChildProcess next;
    const std::string nextStatus = otherRuntime.file("next.txt");
    ProgramRun::Launch(next, dir.path(), nextStatus, otherRuntime.path());
    if (::testing::Test::HasFatalFailure()) return;
    ProgramRun::ExpectLoggedIn(nextStatus);

    // Another folder, the same runtime folder: both run.
    testsupport::TempDir otherFolder;
    run.WriteSettings(otherFolder.path());
    nettest::ChildProcess beside;
    const std::string besideStatus = otherRuntime.file("beside.txt");
    ProgramRun::Launch(beside, otherFolder.path(), besideStatus, otherRuntime.path());
    if (::testing::Test::HasFatalFailure()) return;
    ProgramRun::ExpectLoggedIn(besideStatus);
    EXPECT_TRUE(next.Running());
    next.Stop();
    beside.Stop();
}

}  // namespace
