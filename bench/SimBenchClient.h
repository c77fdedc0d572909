// What the simulator benchmarks share: the simulator started as a child that
// says its ports, its memory read from /proc, and a plain quote-server
// connection that logs in and sends requests.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "net/MessageBodies.h"
#include "net/ReqHeader.h"

namespace simbench {

// A field of /proc/<pid>/status in kB ("VmHWM:", "VmRSS:"); 0 when missing.
inline long StatusKb(pid_t pid, const char* pszField)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(pszField, 0) == 0) return std::atol(line.c_str() + std::string(pszField).size());
    return 0;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline void PutBe(std::vector<BYTE>& out, unsigned v, int nBytes)
{
    for (int i = nBytes - 1; i >= 0; --i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The simulator as a child process: started with the arguments, its READY
// line read; stopped with SIGTERM.
class CSimChild
{
public:
    ~CSimChild() { Stop(); }
    bool Start(const std::vector<std::string>& args)
    {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            // SIM_BENCH_MARKETSIM names another build of the simulator, so
            // the same bench measures two of them back to back.
            const char* pszOther = std::getenv("SIM_BENCH_MARKETSIM");
            const char* pszPath = pszOther && *pszOther ? pszOther : SIM_PATH;
            std::vector<char*> argv{const_cast<char*>(pszPath)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(pszPath, argv.data());
            _exit(127);
        }
        close(fds[1]);
        std::string line;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
        close(fds[0]);
        if (std::sscanf(line.c_str(), "READY auth=%d quote=%d", &m_nAuthPort, &m_nQuotePort) == 2) return true;
        std::fprintf(stderr, "The simulator did not start: %s\n", line.c_str());
        Stop();
        return false;
    }
    void Stop()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t Pid() const { return m_pid; }
    int QuotePort() const { return m_nQuotePort; }

private:
    pid_t m_pid = -1;
    int m_nAuthPort = 0;
    int m_nQuotePort = 0;
};

// A blocking quote-server connection.
class CBenchClient
{
public:
    ~CBenchClient()
    {
        if (m_fd >= 0) close(m_fd);
    }
    int Fd() const { return m_fd; }
    bool Connect(int nPort)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0) return false;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<unsigned short>(nPort));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    bool Send(DWORD dwSerial, WORD wType, const std::vector<BYTE>& body)
    {
        ReqHeader h = MakeReqHeader(dwSerial, wType);
        h.dwBodyLen = static_cast<DWORD>(body.size());
        std::vector<BYTE> msg(REQ_HEADER_SIZE);
        BuildReqHeader(msg.data(), h);
        msg.insert(msg.end(), body.begin(), body.end());
        return write(m_fd, msg.data(), msg.size()) == static_cast<ssize_t>(msg.size());
    }
    // Takes the whole messages received so far off the buffer, each to
    // onMessage(header, body); false once the connection ended.
    template <typename F>
    bool ReadSome(size_t nMax, F&& onMessage)
    {
        std::vector<BYTE> buf(std::min<size_t>(nMax, 65536));
        size_t nRead = 0;
        while (nRead < nMax) {
            const ssize_t n = read(m_fd, buf.data(), std::min(buf.size(), nMax - nRead));
            if (n == 0) return false;
            if (n < 0) break;
            m_in.insert(m_in.end(), buf.begin(), buf.begin() + n);
            nRead += static_cast<size_t>(n);
            if (static_cast<size_t>(n) < buf.size()) break;
        }
        size_t at = 0;
        while (m_in.size() - at >= static_cast<size_t>(REQ_HEADER_SIZE)) {
            ReqHeader r;
            ParseReqHeader(r, m_in.data() + at);
            const size_t nWhole = REQ_HEADER_SIZE + r.dwBodyLen;
            if (m_in.size() - at < nWhole) break;
            onMessage(r, std::span<const BYTE>(m_in.data() + at + REQ_HEADER_SIZE, r.dwBodyLen));
            at += nWhole;
        }
        m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }
    // Sends one request and reads up to the first message of the wanted type.
    bool Ask(DWORD dwSerial, WORD wType, const std::vector<BYTE>& body, WORD wReply)
    {
        if (!Send(dwSerial, wType, body)) return false;
        bool bDone = false;
        while (!bDone)
            if (!ReadSome(65536, [&](const ReqHeader& r, std::span<const BYTE>) { bDone = bDone || r.wType == wReply; }))
                return false;
        return true;
    }
    // Logs in as the guest.
    bool LogIn()
    {
        LoginRequest login;
        login.strUser = "guest";
        login.strPassword = "guest";
        BYTE body[128] = {};
        const int n = EncodeLoginRequest(body, login);
        return Ask(0, MSG_LOGIN, std::vector<BYTE>(body, body + n), MSG_LOGIN + 1);
    }

private:
    int m_fd = -1;
    std::vector<BYTE> m_in;
};

}  // namespace simbench
