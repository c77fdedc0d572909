// Start-up of the market simulator: from exec to its READY line (both
// servers listening), and the peak resident memory (VmHWM) then; next to it
// the time of the first answer that needs every security's day at once (a
// quote-list page of the whole Shanghai A-share sector, 11010), so a day
// built later is not counted as saved.
//
//   build/bench/sim_start_bench [rounds]
//
// Prints medians. Run by hand; asserts nothing.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/MessageBodies.h"
#include "net/ReqHeader.h"

namespace {

using Clock = std::chrono::steady_clock;

long PeakRssKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void PutBe(std::vector<BYTE>& out, unsigned v, int nBytes)
{
    for (int i = nBytes - 1; i >= 0; --i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A blocking quote-server connection: one request, then the messages up to
// the first of the wanted type.
class CBenchClient
{
public:
    ~CBenchClient()
    {
        if (m_fd >= 0) close(m_fd);
    }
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
    bool Ask(DWORD dwSerial, WORD wType, const std::vector<BYTE>& body, WORD wReply)
    {
        ReqHeader h = MakeReqHeader(dwSerial, wType);
        h.dwBodyLen = static_cast<DWORD>(body.size());
        std::vector<BYTE> msg(REQ_HEADER_SIZE);
        BuildReqHeader(msg.data(), h);
        msg.insert(msg.end(), body.begin(), body.end());
        if (write(m_fd, msg.data(), msg.size()) != static_cast<ssize_t>(msg.size())) return false;
        BYTE buf[65536];
        for (;;) {
            while (m_in.size() >= static_cast<size_t>(REQ_HEADER_SIZE)) {
                ReqHeader r;
                ParseReqHeader(r, m_in.data());
                const size_t nWhole = REQ_HEADER_SIZE + r.dwBodyLen;
                if (m_in.size() < nWhole) break;
                m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(nWhole));
                if (r.wType == wReply) return true;
            }
            const ssize_t n = read(m_fd, buf, sizeof(buf));
            if (n <= 0) return false;
            m_in.insert(m_in.end(), buf, buf + n);
        }
    }

private:
    int m_fd = -1;
    std::vector<BYTE> m_in;
};

// Logs in as the guest and asks one quote-list page of 沪A股 sorted by the
// change (every member's quote is needed to sort).
bool AskWholeSectorPage(int nPort)
{
    CBenchClient client;
    if (!client.Connect(nPort)) return false;
    LoginRequest login;
    login.strUser = "guest";
    login.strPassword = "guest";
    BYTE loginBody[128] = {};
    const int n = EncodeLoginRequest(loginBody, login);
    if (!client.Ask(0, MSG_LOGIN, std::vector<BYTE>(loginBody, loginBody + n), MSG_LOGIN + 1)) return false;
    std::vector<BYTE> body;
    PutBe(body, 0x2, 4);  // type mask
    PutBe(body, 0, 2);    // no listed codes
    PutBe(body, 25, 2);   // sort field
    body.push_back(0);    // descending
    PutBe(body, 30, 2);   // rows
    PutBe(body, 0, 2);    // first row
    PutBe(body, 3, 2);    // fields: last, change, volume
    for (unsigned f : {2u, 25u, 5u}) PutBe(body, f, 2);
    return client.Ask(500, 11010, body, 11011);
}

}  // namespace

int main(int argc, char** argv)
{
    const int nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    char folderTemplate[] = "/tmp/sim-start-bench.XXXXXX";
    const char* pszFolder = mkdtemp(folderTemplate);
    if (!pszFolder) return 1;
    std::vector<double> readyMs, listMs, readyKb, listKb;
    for (int round = 0; round < nRounds; ++round) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const auto t0 = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            execl(SIM_PATH, SIM_PATH, "--root", pszFolder, "--auth-port", "0", "--quote-port", "0", "--time", "104500",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string line;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
        const double dReady = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const long nReadyKb = PeakRssKb(pid);
        int nAuth = 0, nQuote = 0;
        if (std::sscanf(line.c_str(), "READY auth=%d quote=%d", &nAuth, &nQuote) != 2) {
            std::fprintf(stderr, "The simulator did not start: %s\n", line.c_str());
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        const bool bList = AskWholeSectorPage(nQuote);
        const double dList = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const long nListKb = PeakRssKb(pid);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        close(fds[0]);
        readyMs.push_back(dReady);
        readyKb.push_back(static_cast<double>(nReadyKb));
        if (bList) {
            listMs.push_back(dList);
            listKb.push_back(static_cast<double>(nListKb));
        }
    }
    std::printf("marketsim start-up, median of %d rounds\n", nRounds);
    std::printf("  to READY (listening):          %8.1f ms   peak RSS %7.1f MB\n", Median(readyMs),
                Median(readyKb) / 1024);
    if (!listMs.empty())
        std::printf("  to the first whole-sector page: %8.1f ms   peak RSS %7.1f MB\n", Median(listMs),
                    Median(listKb) / 1024);
    else
        std::printf("  the quote-list page did not come back\n");
    std::string cmd = std::string("rm -rf ") + pszFolder;
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
