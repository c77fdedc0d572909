/*
 * Runs a program as a child process, with its standard output on a pipe. Start prepares the report
 * folder, arguments and environment before it forks; ReadLine and ReadToEnd then poll the
 * non-blocking pipe and share m_pending, which holds bytes read but not yet handed out. WaitExit,
 * Kill and Stop each reap the child, set m_pid to -1 and collect the sanitizer reports. Stop alone
 * closes the pipe, so output can still be read after WaitExit or Kill.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"

extern char** environ;

namespace testsupport {

namespace {

// The sanitizers' option variables a child reads; each gets the report
// path added after what the test's own environment gives it.
const char* const kSanitizerOptions[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS"};

// The child's environment: the test's, with log_path=<folder>/report in
// each sanitizer's options (a program built without them reads none).
std::vector<std::string> ChildEnvironment(const std::string& strFolder)
{
    std::vector<std::string> env;
    // An entry is held back only when '=' follows the name directly, so ASAN_OPTIONS_X=1 would
    // pass through unchanged.
    for (char** p = environ; *p; ++p) {
        bool bOptions = false;
        for (const char* pszName : kSanitizerOptions)
            bOptions = bOptions || (std::strncmp(*p, pszName, std::strlen(pszName)) == 0 && (*p)[std::strlen(pszName)] == '=');
        if (!bOptions) env.emplace_back(*p);
    }
    // With ASAN_OPTIONS=a=1 in the test's environment the child gets
    // ASAN_OPTIONS=a=1:log_path=<folder>/report; an unset or empty variable gets no leading colon.
    for (const char* pszName : kSanitizerOptions) {
        const char* pszHad = std::getenv(pszName);
        std::string v = std::string(pszName) + "=" + (pszHad ? pszHad : "");
        if (pszHad && *pszHad) v += ":";
        env.push_back(v + "log_path=" + strFolder + "/report");
    }
    return env;
}

}  // namespace

ChildProcess::~ChildProcess()
{
    // Stop comes first: it ends the child and deletes the reports, and rmdir removes only an empty
    // folder.
    Stop();
    if (!m_strReportFolder.empty()) ::rmdir(m_strReportFolder.c_str());
}

void ChildProcess::CheckSanitizerReports()
{
    if (m_strReportFolder.empty()) return;
    DIR* pDir = ::opendir(m_strReportFolder.c_str());
    if (!pDir) return;
    // The names are gathered before any file is deleted, so the folder does not change while it is
    // being read. Deleting each report also keeps a later call, such as Stop after WaitExit, from
    // failing the test twice for it.
    std::vector<std::string> files;
    while (const dirent* e = ::readdir(pDir))
        if (std::strncmp(e->d_name, "report", 6) == 0) files.push_back(m_strReportFolder + "/" + e->d_name);
    ::closedir(pDir);
    for (const std::string& file : files) {
        const std::string text = ReadFileBytes(file);
        ::unlink(file.c_str());
        if (!text.empty()) ADD_FAILURE() << "a sanitizer reported in " << m_strProgram << " (a child of the test):\n" << text;
    }
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args)
{
    int pipefd[2];
    // Close-on-exec keeps both pipe ends out of other programs started; a stray copy of the write
    // end would hold back the end of output. dup2 clears the flag on the child's descriptor 1.
    if (::pipe2(pipefd, O_CLOEXEC) != 0) return false;
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, which must not grow or go before execve; envp depends
    // on envText in the same way.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (m_strReportFolder.empty()) {
        char szFolder[] = "/tmp/tvork-child-XXXXXX";
        if (::mkdtemp(szFolder)) m_strReportFolder = szFolder;
    }
    m_strProgram = program;
    // Without a folder of its own the child keeps the test's environment.
    std::vector<std::string> envText;
    if (!m_strReportFolder.empty()) envText = ChildEnvironment(m_strReportFolder);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    char** ppEnv = envText.empty() ? environ : envp.data();
    // Taken before the fork: if the test dies before the child's prctl call, no death signal would
    // come, but getppid then gives another number and the child exits.
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // The child goes with the test, also when the test crashes: an
        // orphan would keep the test's output open for ever.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(pipefd[1], 1);
        ::execve(program.c_str(), argv.data(), ppEnv);
        ::_exit(127);
    }
    ::close(pipefd[1]);
    if (pid < 0) {
        ::close(pipefd[0]);
        return false;
    }
    m_pid = pid;
    m_out = pipefd[0];
    // Non-blocking, so the read loops can check their time limit between attempts.
    fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
    // True says that the fork worked; a program that could not be executed shows up later as exit
    // status 127.
    return true;
}

std::string ChildProcess::ReadLine(int timeoutMs)
{
    ScaledLimit limit(timeoutMs);
    for (;;) {
        // Buffered text is served before the pipe is read: if one read brings "a\nb\n", this call
        // returns "a" and the next returns "b" without reading.
        size_t nl = m_pending.find('\n');
        if (nl != std::string::npos) {
            std::string line = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            return line;
        }
        char buf[512];
        ssize_t n = m_out >= 0 ? ::read(m_out, buf, sizeof(buf)) : -1;
        if (n > 0) {
            m_pending.append(buf, static_cast<size_t>(n));
            continue;
        }
        // Zero is the end of output and returns at once; a negative result, as when nothing has
        // come yet, is retried every 10 ms until the limit.
        if (n == 0 || limit.Passed()) return {};
        usleep(10000);
    }
}

std::string ChildProcess::ReadToEnd(int timeoutMs)
{
    ScaledLimit limit(timeoutMs);
    std::string all = std::move(m_pending);
    m_pending.clear();
    while (m_out >= 0) {
        char buf[4096];
        const ssize_t n = ::read(m_out, buf, sizeof(buf));
        if (n > 0) {
            all.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0 || limit.Passed()) break;
        usleep(10000);
    }
    return all;
}

bool ChildProcess::WaitExit(int timeoutMs, int* pStatus)
{
    // With no child left this succeeds at once and leaves *pStatus untouched.
    if (m_pid <= 0) return true;
    int status = 0;
    ScaledLimit limit(timeoutMs);
    for (;;) {
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // A reaped pid may be given to another process, so it is forgotten before Kill or Stop
            // could signal it.
            m_pid = -1;
            if (pStatus) *pStatus = status;
            CheckSanitizerReports();
            return true;
        }
        if (limit.Passed()) return false;
        usleep(10000);
    }
}

void ChildProcess::Kill()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    CheckSanitizerReports();
}

void ChildProcess::Stop(int* pStatus)
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        // A program saves its state on the way out; a loaded machine may take
        // seconds before it is scheduled to.
        int status = 0;
        ScaledLimit limit(15000);
        while (::waitpid(m_pid, &status, WNOHANG) == 0 && !limit.Passed()) usleep(10000);
        // Zero means still running after the limit. If the loop already reaped the child, this
        // call fails instead, and no SIGKILL is sent to a pid that is gone.
        if (::waitpid(m_pid, &status, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        if (pStatus) *pStatus = status;
    }
    // Closed only after the child has ended, since writing to a pipe without a reader would raise
    // SIGPIPE during its shutdown.
    if (m_out >= 0) ::close(m_out);
    m_out = -1;
    CheckSanitizerReports();
}

}  // namespace testsupport
