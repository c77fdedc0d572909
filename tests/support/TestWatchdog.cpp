// test_watchdog SECONDS PROGRAM [ARGS...]: runs a test program as ctest's
// test, passing its output on, and ends it only when it hangs: when it has
// made no progress for SECONDS on a quiet machine, a figure that follows the
// machine's load while the program runs (testsupport::ScaledLimit). A test
// program writes a line as each of its cases begins and ends, so a program
// that goes on with its cases is never ended, however long all of them take
// together and however the load rises meanwhile; a limit on the whole run
// taken from the load when the run began ended such programs half-way.
// Progress is a case begun or ended once the program has shown it is a
// GoogleTest program, any output before that and in any other program: a
// hung case whose simulator goes on logging, or whose warning repeats, would
// otherwise never be ended.
//
// The program runs in a process group of its own, which goes with it (what it
// started and left behind, and the whole group when it hangs), and it dies
// with the watchdog should ctest end the watchdog. Its exit status is the
// watchdog's, a signal that ended it ends the watchdog the same way, so ctest
// tells a crash as it would without the watchdog.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MachineScale.h"

namespace {

// What the watchdog's own exit says when it ended a program that hung.
constexpr int kHungExit = 124;
// How long a program ended for hanging has to go before it is killed.
constexpr long long kTermGraceMs = 5000;

int g_wake[2] = {-1, -1};
volatile sig_atomic_t g_nForward = 0;

// A child's end and a signal to the watchdog wake the loop.
void OnSignal(int nSignal)
{
    if (nSignal != SIGCHLD) g_nForward = nSignal;
    const int nSaved = errno;
    const char c = 0;
    [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &c, 1);
    errno = nSaved;
}

void WriteAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Whether a line is GoogleTest's own: a case or the run beginning or ending.
bool IsCaseLine(const std::string& line)
{
    static const char* const kMarks[] = {"[==========]", "[----------]", "[ RUN      ]", "[       OK ]",
                                         "[  FAILED  ]", "[  SKIPPED ]", "[  PASSED  ]"};
    return std::any_of(std::begin(kMarks), std::end(kMarks),
                       [&](const char* pszMark) { return line.rfind(pszMark, 0) == 0; });
}

class Relay
{
public:
    explicit Relay(int fd) : m_fd(fd) {}
    // Passes on what the program wrote; false at the end of its output.
    bool Pass()
    {
        char buf[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof(buf));
            if (n > 0) {
                WriteAll(1, buf, static_cast<size_t>(n));
                Remember(buf, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return n < 0 && errno == EAGAIN;
        }
    }
    // Whether the program made progress since the last call.
    bool TakeProgress() { return std::exchange(m_bProgress, false); }
    // Whether the program writes GoogleTest's case lines.
    bool Cases() const { return m_bCases; }
    // The last whole line the program wrote, and the last case line.
    std::string LastLine() const { return m_lastLine; }
    std::string LastCaseLine() const { return m_lastCase; }

private:
    void Remember(const char* p, size_t n)
    {
        // Before the first case line any output counts: the line may still
        // turn out to be one.
        if (!m_bCases) m_bProgress = true;
        for (size_t i = 0; i < n; ++i) {
            if (p[i] == '\n') {
                if (!m_line.empty()) m_lastLine = m_line;
                if (IsCaseLine(m_line)) {
                    m_bCases = m_bProgress = true;
                    m_lastCase = m_line;
                }
                m_line.clear();
            } else if (m_line.size() < 300) {
                m_line += p[i];
            }
        }
    }
    int m_fd;
    std::string m_line, m_lastLine, m_lastCase;
    bool m_bCases = false;
    bool m_bProgress = false;
};

// Waits for the program's end without reaping it, so its process id (the
// group's id) cannot be handed to another process meanwhile; true when it
// has ended.
bool Ended(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Runs the loop until the program ends or the limit passes; true when it ended.
bool RunUntilEnd(pid_t pid, Relay& relay, int out, testsupport::ScaledLimit* pSilence, long long nFixedMs)
{
    const auto start = std::chrono::steady_clock::now();
    bool bOutputOpen = true;
    for (;;) {
        if (g_nForward) {
            ::killpg(pid, g_nForward);
            g_nForward = 0;
        }
        if (Ended(pid)) return true;
        if (pSilence && pSilence->Passed()) return false;
        if (!pSilence && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(nFixedMs)) return false;
        pollfd fds[2] = {{g_wake[0], POLLIN, 0}, {bOutputOpen ? out : -1, POLLIN, 0}};
        const int n = ::poll(fds, 2, 250);
        if (n <= 0) continue;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(g_wake[0], drain, sizeof(drain)) > 0) {
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            // Progress starts the silence again; so does the end of the
            // output, after which nothing more can be seen.
            bOutputOpen = relay.Pass();
            if (pSilence && (relay.TakeProgress() || !bOutputOpen)) pSilence->Restart();
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: test_watchdog SECONDS PROGRAM [ARGS...]\n");
        return 2;
    }
    const long long nQuietMs = std::atoll(argv[1]) * 1000LL;
    int out[2];
    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        std::perror("test_watchdog: pipe");
        return 2;
    }
    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    for (int nSignal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::sigaction(nSignal, &sa, nullptr);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("test_watchdog: fork");
        return 2;
    }
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        for (int nSignal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::signal(nSignal, SIG_DFL);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::execvp(argv[2], argv + 2);
        std::fprintf(stderr, "test_watchdog: cannot run %s: %s\n", argv[2], std::strerror(errno));
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    ::close(out[1]);
    ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
    Relay relay(out[0]);

    testsupport::ScaledLimit silence(nQuietMs);
    if (!RunUntilEnd(pid, relay, out[0], &silence, 0)) {
        const long long nSilentS = silence.ElapsedMs() / 1000;
        const std::string last = relay.LastLine();
        const std::string lastCase = relay.LastCaseLine();
        const bool bCaseToo = !lastCase.empty() && lastCase != last;
        std::fprintf(stderr,
                     "\ntest_watchdog: %s wrote nothing%s for %lld s (%lld s on a quiet machine, the machine at up to "
                     "%d times that); it hangs and is ended. Its last line: %s%s%s\n",
                     argv[2], relay.Cases() ? " that begins or ends a case" : "", nSilentS, nQuietMs / 1000,
                     silence.Scale(), last.empty() ? "(none)" : last.c_str(), bCaseToo ? "; its last case line: " : "",
                     bCaseToo ? lastCase.c_str() : "");
        std::fflush(stderr);
        ::killpg(pid, SIGTERM);
        if (!RunUntilEnd(pid, relay, out[0], nullptr, kTermGraceMs)) ::killpg(pid, SIGKILL);
        ::killpg(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        relay.Pass();
        return kHungExit;
    }
    // What the program left running goes with it; its output up to now is
    // passed on.
    ::killpg(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    relay.Pass();
    if (WIFSIGNALED(status)) {
        const int nSignal = WTERMSIG(status);
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        ::signal(nSignal, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, nSignal);
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(nSignal);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
