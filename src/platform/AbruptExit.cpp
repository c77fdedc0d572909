#include "platform/AbruptExit.h"

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

pthread_t g_savingThread;
int g_nExitCode = 1;

void OnFaultWhileSaving(int nSignal)
{
    // Another thread: it sleeps until the saving thread ends the process.
    if (!pthread_equal(pthread_self(), g_savingThread)) {
        for (;;) ::pause();
    }
    // The saving thread's own fault: the default action, on return.
    ::signal(nSignal, SIG_DFL);
    ::raise(nSignal);
}

void OnSaveTimeout(int)
{
    ::_exit(g_nExitCode);
}

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// The addresses an X display is reached at, worked out before any fault: the
// fault handler only tries them.
struct DisplayAddress
{
    sockaddr_storage address;
    socklen_t nLength;
};
struct DisplayAddresses
{
    static constexpr int kMax = 4;
    DisplayAddress items[kMax];
    int nCount = 0;
    // The local server's socket file as it was: a server started since on
    // the same number (it makes the file anew) is not the display that went.
    char szSocketFile[sizeof(sockaddr_un::sun_path)] = {};
    dev_t nDevice = 0;
    ino_t nInode = 0;
};
DisplayAddresses g_guardedDisplay;
int g_nStartExitCode = 1;

void AddUnixAddress(DisplayAddresses& out, const char* pszPath, bool bAbstract)
{
    if (out.nCount >= DisplayAddresses::kMax) return;
    DisplayAddress& a = out.items[out.nCount];
    std::memset(&a, 0, sizeof(a));
    auto* pUnix = reinterpret_cast<sockaddr_un*>(&a.address);
    pUnix->sun_family = AF_UNIX;
    const size_t nOffset = bAbstract ? 1 : 0;
    const size_t nPath = std::strlen(pszPath);
    if (nOffset + nPath >= sizeof(pUnix->sun_path)) return;
    std::memcpy(pUnix->sun_path + nOffset, pszPath, nPath);
    a.nLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + nOffset + nPath + (bAbstract ? 0 : 1));
    ++out.nCount;
}

// ":N" and "unix:N" are the local sockets (abstract and in /tmp/.X11-unix),
// "host:N" is TCP port 6000 + N; a screen number after a dot is ignored.
bool ResolveDisplay(const char* pszDisplay, DisplayAddresses& out)
{
    out.nCount = 0;
    out.szSocketFile[0] = '\0';
    if (!pszDisplay || !*pszDisplay) return false;
    const char* pColon = std::strrchr(pszDisplay, ':');
    if (!pColon || pColon[1] < '0' || pColon[1] > '9') return false;
    const long nDisplay = std::strtol(pColon + 1, nullptr, 10);
    if (nDisplay < 0 || nDisplay > 65535 - 6000) return false;
    const std::string strHost(pszDisplay, pColon);
    if (strHost.empty() || strHost == "unix") {
        const std::string strPath = "/tmp/.X11-unix/X" + std::to_string(nDisplay);
        AddUnixAddress(out, strPath.c_str(), true);
        AddUnixAddress(out, strPath.c_str(), false);
        struct stat st;
        out.szSocketFile[0] = '\0';
        if (strPath.size() < sizeof(out.szSocketFile) && ::stat(strPath.c_str(), &st) == 0) {
            std::memcpy(out.szSocketFile, strPath.c_str(), strPath.size() + 1);
            out.nDevice = st.st_dev;
            out.nInode = st.st_ino;
        }
        return out.nCount > 0;
    }
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pList = nullptr;
    if (getaddrinfo(strHost.c_str(), std::to_string(6000 + nDisplay).c_str(), &hints, &pList) != 0) return false;
    for (addrinfo* p = pList; p && out.nCount < DisplayAddresses::kMax; p = p->ai_next) {
        if (p->ai_addrlen > sizeof(sockaddr_storage)) continue;
        DisplayAddress& a = out.items[out.nCount++];
        std::memset(&a, 0, sizeof(a));
        std::memcpy(&a.address, p->ai_addr, p->ai_addrlen);
        a.nLength = p->ai_addrlen;
    }
    freeaddrinfo(pList);
    return out.nCount > 0;
}

// Only calls that may be made in a signal handler.
bool AnyAddressAnswers(const DisplayAddresses& addresses)
{
    if (addresses.szSocketFile[0]) {
        struct stat st;
        if (::stat(addresses.szSocketFile, &st) != 0 || st.st_dev != addresses.nDevice ||
            st.st_ino != addresses.nInode)
            return false;
    }
    for (int i = 0; i < addresses.nCount; ++i) {
        const DisplayAddress& a = addresses.items[i];
        const int fd = ::socket(a.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        const bool bConnected = ::connect(fd, reinterpret_cast<const sockaddr*>(&a.address), a.nLength) == 0;
        ::close(fd);
        if (bConnected) return true;
    }
    return false;
}

// The actions the guard took the place of.
struct sigaction g_previousActions[sizeof(kFaultSignals) / sizeof(kFaultSignals[0])];

void RestorePreviousActions()
{
    for (size_t i = 0; i < sizeof(kFaultSignals) / sizeof(kFaultSignals[0]); ++i)
        sigaction(kFaultSignals[i], &g_previousActions[i], nullptr);
}

void OnFaultDuringStart(int nSignal, siginfo_t* pInfo, void*)
{
    if (!AnyAddressAnswers(g_guardedDisplay)) ::_exit(g_nStartExitCode);
    // A fault of the program's own goes where it went before the guard (the
    // default action and its core, or a checker's report): a fault of the
    // processor comes again as the instruction runs again, a sent one is sent
    // again.
    RestorePreviousActions();
    if (!pInfo || pInfo->si_code <= 0) ::raise(nSignal);
}

}  // namespace

void BeginStartFaultGuard(const char* pszDisplay, int nExitCode)
{
    if (!ResolveDisplay(pszDisplay, g_guardedDisplay)) return;
    g_nStartExitCode = nExitCode;
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    action.sa_sigaction = OnFaultDuringStart;
    for (size_t i = 0; i < sizeof(kFaultSignals) / sizeof(kFaultSignals[0]); ++i) {
        struct sigaction current = {};
        // Guarded already: what came before stays the one to go back to.
        if (sigaction(kFaultSignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) &&
            current.sa_sigaction == OnFaultDuringStart)
            continue;
        sigaction(kFaultSignals[i], &action, &g_previousActions[i]);
    }
}

void EndStartFaultGuard()
{
    for (size_t i = 0; i < sizeof(kFaultSignals) / sizeof(kFaultSignals[0]); ++i) {
        struct sigaction current = {};
        // Only the guard's own handler goes; one installed since stays.
        if (sigaction(kFaultSignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) &&
            current.sa_sigaction == OnFaultDuringStart)
            sigaction(kFaultSignals[i], &g_previousActions[i], nullptr);
    }
}

bool IsDisplayReachable(const char* pszDisplay)
{
    DisplayAddresses addresses;
    return ResolveDisplay(pszDisplay, addresses) && AnyAddressAnswers(addresses);
}

void SaveAndExitAbruptly(void (*pfnSave)(), int nExitCode, unsigned nTimeoutSeconds)
{
    g_savingThread = pthread_self();
    g_nExitCode = nExitCode;
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnFaultWhileSaving;
    for (int nSignal : kFaultSignals) sigaction(nSignal, &action, nullptr);
    action.sa_handler = OnSaveTimeout;
    sigaction(SIGALRM, &action, nullptr);
    ::alarm(nTimeoutSeconds);
    pfnSave();
    ::_exit(nExitCode);
}
