// The last save of a process ended by its display: other threads' faults do
// not cut it short, its own still end the process, and a save that cannot
// finish does not leave the process hanging.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// Stands in for a local X server: listens where a client looks for display
// ":N" first (the abstract socket), on a number no server uses.
class StandInDisplay
{
public:
    // With bSocketFile the server also has its socket file in /tmp/.X11-unix.
    explicit StandInDisplay(bool bSocketFile = false)
    {
        for (int n = 9000 + getpid() % 500; n < 9900 && m_fd < 0; ++n) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return;
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            const std::string strPath = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(strPath.c_str(), F_OK) == 0) {
                ::close(fd);
                continue;
            }
            std::memcpy(address.sun_path + 1, strPath.data(), strPath.size());
            const socklen_t nLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + strPath.size());
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), nLength) == 0 && ::listen(fd, 8) == 0) {
                m_fd = fd;
                m_strName = ":" + std::to_string(n) + ".0";
                if (bSocketFile) {
                    m_strFile = strPath;
                    RemakeSocketFile();
                }
            } else {
                ::close(fd);
            }
        }
    }
    ~StandInDisplay()
    {
        End();
        if (!m_strFile.empty()) ::unlink(m_strFile.c_str());
    }
    // The socket file made anew, as a server starting on the number makes it.
    void RemakeSocketFile()
    {
        ::mkdir("/tmp/.X11-unix", 01777);
        ::unlink(m_strFile.c_str());
        if (m_fdFile >= 0) ::close(m_fdFile);
        m_fdFile = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, m_strFile.c_str(), m_strFile.size() + 1);
        if (m_fdFile >= 0) ::bind(m_fdFile, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    // The server goes away.
    void End()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        if (m_fdFile >= 0) ::close(m_fdFile);
        m_fdFile = -1;
    }
    const char* Name() const { return m_strName.c_str(); }
    bool IsUp() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    int m_fdFile = -1;
    std::string m_strName;
    std::string m_strFile;
};

// The start's fault, in the starting thread or in another one.
void FaultDuringStart(const char* pszDisplay, bool bOtherThread)
{
    BeginStartFaultGuard(pszDisplay, 1);
    if (bOtherThread)
        std::thread([] { std::raise(SIGSEGV); }).join();
    else
        std::raise(SIGSEGV);
}

// How a fault that stays the program's ends: killed by the signal, or in a
// sanitizer build by the sanitizer's own handler, which reports it and exits.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
bool EndedAsACrash(int nStatus)
{
    return WIFSIGNALED(nStatus) || (WIFEXITED(nStatus) && WEXITSTATUS(nStatus) != 0);
}
constexpr const char* kCrashReport = "DEADLYSIGNAL";
#else
bool EndedAsACrash(int nStatus)
{
    return WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGSEGV;
}
constexpr const char* kCrashReport = "";
#endif

}  // namespace

TEST(AbruptExitDeathTest, AFaultOfTheStartEndsWithStatusOneOnlyOnceItsDisplayIsGone)
{
    StandInDisplay display;
    ASSERT_TRUE(display.IsUp());
    EXPECT_TRUE(IsDisplayReachable(display.Name()));
    // The display answers: the fault is the program's own and stays one.
    for (bool bOtherThread : {false, true})
        EXPECT_EXIT(FaultDuringStart(display.Name(), bOtherThread), EndedAsACrash, kCrashReport)
            << "other thread " << bOtherThread;
    // A handler set before the start (a checker's) still gets such a fault.
    EXPECT_EXIT(
        {
            std::signal(SIGSEGV, [](int) { ::_exit(7); });
            FaultDuringStart(display.Name(), false);
        },
        ::testing::ExitedWithCode(7), "");
    display.End();
    EXPECT_FALSE(IsDisplayReachable(display.Name()));
    for (bool bOtherThread : {false, true})
        EXPECT_EXIT(FaultDuringStart(display.Name(), bOtherThread), ::testing::ExitedWithCode(1), "")
            << "other thread " << bOtherThread;
    // A server started on the display's number since the start (its socket
    // file made anew) is not the display the start was on; with the file as
    // it was, a fault stays the program's.
    StandInDisplay again(true);
    ASSERT_TRUE(again.IsUp());
    EXPECT_TRUE(IsDisplayReachable(again.Name()));
    EXPECT_EXIT(FaultDuringStart(again.Name(), false), EndedAsACrash, kCrashReport);
    EXPECT_EXIT(
        {
            BeginStartFaultGuard(again.Name(), 1);
            again.RemakeSocketFile();
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(1), "");
    // Once the start is over, a fault is a fault again.
    EXPECT_EXIT(
        {
            BeginStartFaultGuard(display.Name(), 1);
            EndStartFaultGuard();
            std::raise(SIGSEGV);
        },
        EndedAsACrash, kCrashReport);
    // No display, or a name that is not one, guards nothing.
    for (const char* pszName : {"", "nodisplay", "unix:", ":x"})
        EXPECT_EXIT(FaultDuringStart(pszName, false), EndedAsACrash, kCrashReport) << pszName;
}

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
