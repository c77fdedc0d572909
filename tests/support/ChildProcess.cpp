#include "ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"

namespace testsupport {

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args)
{
    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) return false;
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // The child goes with the test, also when the test crashes: an
        // orphan would keep the test's output open for ever.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(pipefd[1], 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    if (pid < 0) {
        ::close(pipefd[0]);
        return false;
    }
    m_pid = pid;
    m_out = pipefd[0];
    fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
    return true;
}

std::string ChildProcess::ReadLine(int timeoutMs)
{
    ScaledLimit limit(timeoutMs);
    for (;;) {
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
    if (m_pid <= 0) return true;
    int status = 0;
    ScaledLimit limit(timeoutMs);
    for (;;) {
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            if (pStatus) *pStatus = status;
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
        if (::waitpid(m_pid, &status, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        if (pStatus) *pStatus = status;
    }
    if (m_out >= 0) ::close(m_out);
    m_out = -1;
}

}  // namespace testsupport
