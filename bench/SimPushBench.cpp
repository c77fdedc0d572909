// The market simulator over a whole simulated day at a fast push rate: its
// resident memory every half hour of market time, and how far behind the
// market clock the pushes two clients read are. One client reads all it is
// sent at once; the other reads 64 kB every 100 ms, as a client that cannot
// keep up with the pushes (a busy window, a debugger). Both subscribe to
// three stocks' intraday pushes, one tick list, three K-line charts (their
// running bars pushed as they follow the trades) and what a ten-level stock
// page with the radar bars open keeps standing besides (the intraday chart's
// minutes and its 大单流向 pane, pushed as the clock moves, the lists of
// 黑马雷达 and 快马加鞭, pushed each round, and the market statistics the
// ticker and an index page keep standing); the client keeps one
// intraday record a minute for its replay, so it also counts the minutes
// that have one.
//
//   build/bench/sim_push_bench [push-ms] [speed] [from HHMMSS] [until HHMMSS]
//                              [--without=charts,ticks,page]
//
// Defaults: 10 ms, 120 market seconds a second, 09:15:00 to 15:05:00 (about
// three minutes). --without leaves out the K-line charts, the tick list or the
// page's minutes, flow and radar lists, so two runs tell what those pushes
// cost. The bytes each client read are also
// told by message type, and what each read before the running pushes (a
// subscription's backlog of the day, when the run starts after the open).
// Run by hand; asserts nothing.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SimBenchClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace simbench;

// The user and system CPU seconds a process has used.
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t nClose = text.rfind(')');
    if (nClose == std::string::npos) return 0;
    std::istringstream fields(text.substr(nClose + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k) {
        if (k == 14) utime = std::stoull(field);
        if (k == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int ToSeconds(int nHhmmss) { return nHhmmss / 10000 * 3600 + nHhmmss / 100 % 100 * 60 + nHhmmss % 100; }

std::string Hhmmss(double dSeconds)
{
    const long s = std::clamp(static_cast<long>(dSeconds), 0L, 86399L);
    char sz[32];
    std::snprintf(sz, sizeof(sz), "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return sz;
}

// A client and the market time of the newest push it has read.
struct Reader
{
    CBenchClient client;
    int nNewestPush = -1;  // HHMMSS
    long long nBytes = 0;
    std::map<WORD, long long> bytesByType, messagesByType;
    std::set<int> minutes;  // the minutes (HHMM) 600000's records were kept under
    bool bOpen = true;

    bool Subscribe(int nPort, bool bCharts, bool bTicks, bool bPage)
    {
        if (!client.Connect(nPort) || !client.LogIn()) return false;
        DWORD dwSerial = 100;
        for (unsigned nCode : {600000u, 1000001u, 600004u}) {
            std::vector<BYTE> body;
            PutBe(body, nCode, 4);
            PutBe(body, 0, 4);
            if (!client.Send(++dwSerial, MSG_INTRADAY_SUBSCRIBE, body)) return false;
        }
        // Standing K-line requests, as open charts hold them: 600000's 5-minute
        // and day bars, 600004's 60-minute bars. Their newest bar is pushed as
        // it changes.
        const std::pair<unsigned, int> charts[] = {{600000u, 6}, {600000u, 1}, {600004u, 9}};
        for (const auto& [nCode, nPeriod] : charts) {
            if (!bCharts) break;
            std::vector<BYTE> body;
            PutBe(body, nCode, 4);
            PutBe(body, static_cast<unsigned>(nPeriod), 2);
            PutBe(body, 240, 2);  // bars
            PutBe(body, 0, 2);    // skipped
            if (!client.Send(++dwSerial, 11106, body)) return false;
        }
        std::vector<BYTE> ticks;
        PutBe(ticks, 600000, 4);
        PutBe(ticks, 0, 2);
        PutBe(ticks, 40, 2);  // rows
        if (bTicks && !client.Send(++dwSerial, 30013, ticks)) return false;
        if (bPage) {
            std::vector<BYTE> minutes;
            PutBe(minutes, 600000, 4);
            PutBe(minutes, 0, 2);  // the price and volume minutes
            PutBe(minutes, 0, 4);  // today
            std::vector<BYTE> flow;
            PutBe(flow, 600000, 4);
            if (!client.Send(++dwSerial, 11113, minutes) || !client.Send(++dwSerial, 11260, flow)) return false;
            for (unsigned nCategory : {101u, 2u}) {
                std::vector<BYTE> radar;
                PutBe(radar, nCategory, 2);
                if (!client.Send(++dwSerial, 11101, radar)) return false;
            }
            // The market statistics the ticker keeps standing for both
            // markets, and an index page's of Shanghai besides.
            for (const BYTE byMarket : {BYTE(0), BYTE(1), BYTE(0)})
                if (!client.Send(++dwSerial, 11020, {byMarket})) return false;
        }
        return fcntl(client.Fd(), F_SETFL, fcntl(client.Fd(), F_GETFL) | O_NONBLOCK) == 0;
    }
    void Read(size_t nMax)
    {
        if (!bOpen) return;
        bOpen = client.ReadSome(nMax, [&](const ReqHeader& r, std::span<const BYTE> body) {
            nBytes += REQ_HEADER_SIZE + static_cast<long long>(body.size());
            bytesByType[r.wType] += REQ_HEADER_SIZE + static_cast<long long>(body.size());
            ++messagesByType[r.wType];
            StockPush push;
            if (r.wType != MSG_STOCK_PUSH || !DecodeStockPush(body, push)) return;
            // A subscription's backlog of the day comes first: the newest is
            // the latest time read, not the last message.
            nNewestPush = std::max(nNewestPush, static_cast<int>(push.nServerTime));
            if (push.nFullCode == 600000 && push.pRecord)
                minutes.insert(static_cast<int>(push.pRecord[4] | push.pRecord[5] << 8 | push.pRecord[6] << 16) / 100);
        });
    }
    // Market seconds between the clock and the newest push read.
    double Lag(double dMarket) const { return nNewestPush < 0 ? 0 : dMarket - ToSeconds(nNewestPush); }
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> numbers;
    bool bCharts = true, bTicks = true, bPage = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--without=", 0) != 0) {
            numbers.push_back(arg);
            continue;
        }
        std::istringstream parts(arg.substr(10));
        for (std::string part; std::getline(parts, part, ',');) {
            if (part == "charts") bCharts = false;
            else if (part == "ticks") bTicks = false;
            else if (part == "page") bPage = false;
            else {
                std::fprintf(stderr, "--without takes charts, ticks and page, not %s\n", part.c_str());
                return 2;
            }
        }
    }
    const auto number = [&](size_t k, const char* pszDefault) { return k < numbers.size() ? numbers[k] : pszDefault; };
    const int nPushMs = std::max(1, std::atoi(number(0, "10").c_str()));
    const double dSpeed = std::max(0.1, std::atof(number(1, "120").c_str()));
    const int nFrom = std::atoi(number(2, "91500").c_str());
    const int nUntil = std::atoi(number(3, "150500").c_str());
    char folderTemplate[] = "/tmp/sim-push-bench.XXXXXX";
    const char* pszFolder = mkdtemp(folderTemplate);
    if (!pszFolder) return 1;
    CSimChild sim;
    if (!sim.Start({"--root", pszFolder, "--auth-port", "0", "--quote-port", "0", "--http-port", "-1", "--time",
                    std::to_string(nFrom), "--speed", std::to_string(dSpeed), "--push-ms", std::to_string(nPushMs)}))
        return 1;
    Reader prompt, slow;
    if (!prompt.Subscribe(sim.QuotePort(), bCharts, bTicks, bPage) ||
        !slow.Subscribe(sim.QuotePort(), bCharts, bTicks, bPage)) {
        std::fprintf(stderr, "The clients could not subscribe.\n");
        return 1;
    }
    // The market clock as the running pushes show it: the first push, then
    // what follows for half a second (the day's backlog comes first).
    while (prompt.nNewestPush < 0 && prompt.bOpen) {
        pollfd p{prompt.client.Fd(), POLLIN, 0};
        poll(&p, 1, 100);
        prompt.Read(1 << 20);
    }
    for (const auto tDrain = Clock::now() + std::chrono::milliseconds(500); Clock::now() < tDrain && prompt.bOpen;) {
        pollfd p{prompt.client.Fd(), POLLIN, 0};
        poll(&p, 1, 20);
        prompt.Read(1 << 20);
    }
    const auto t0 = Clock::now();
    const double dMarket0 = ToSeconds(prompt.nNewestPush);
    const long long nPromptBefore = prompt.nBytes;
    const auto market = [&] {
        return dMarket0 + std::chrono::duration<double>(Clock::now() - t0).count() * dSpeed;
    };
    std::printf("marketsim, pushes every %d ms, %.0f market seconds a second, from %s%s%s%s\n", nPushMs, dSpeed,
                Hhmmss(dMarket0).c_str(), bCharts ? "" : ", without the K-line charts",
                bTicks ? "" : ", without the tick list", bPage ? "" : ", without the page's minutes, flow and radar");
    std::printf("  before the running pushes (the subscriptions' answers): prompt read %.1f kB\n",
                nPromptBefore / 1024.0);
    std::printf("  market time   RSS (MB)   prompt client behind   slow client behind (market s)\n");
    double dNextSample = (static_cast<long>(dMarket0) / 1800 + 1) * 1800.0;
    double dMaxPromptLag = 0, dMaxSlowLag = 0, dMaxPromptAt = 0;
    std::vector<double> promptLags;  // one a loop turn: the prompt client's lag at that moment
    auto nextSlowRead = Clock::now();
    const double dEnd = ToSeconds(nUntil);
    for (double dNow = market(); dNow < dEnd && prompt.bOpen; dNow = market()) {
        pollfd p{prompt.client.Fd(), POLLIN, 0};
        poll(&p, 1, 5);
        prompt.Read(1 << 20);
        if (Clock::now() >= nextSlowRead) {
            slow.Read(64 * 1024);
            nextSlowRead += std::chrono::milliseconds(100);
        }
        // The clock after the reads: a push read is never newer than it.
        dNow = market();
        promptLags.push_back(prompt.Lag(dNow));
        if (promptLags.back() > dMaxPromptLag) {
            dMaxPromptLag = promptLags.back();
            dMaxPromptAt = dNow;
        }
        dMaxSlowLag = std::max(dMaxSlowLag, slow.Lag(dNow));
        if (dNow >= dNextSample) {
            std::printf("  %s     %7.1f   %12.0f           %12.0f\n", Hhmmss(dNow).c_str(),
                        StatusKb(sim.Pid(), "VmRSS:") / 1024.0, prompt.Lag(dNow), slow.Lag(dNow));
            std::fflush(stdout);
            dNextSample += 1800;
        }
    }
    std::printf("  at the end: RSS %.1f MB, peak %.1f MB; the most behind: prompt %.0f s, slow %.0f s (market)\n",
                StatusKb(sim.Pid(), "VmRSS:") / 1024.0, StatusKb(sim.Pid(), "VmHWM:") / 1024.0, dMaxPromptLag,
                dMaxSlowLag);
    // The clock above is read off one push, whole seconds and all; no push
    // is ahead of the market, so the least the prompt client was behind is
    // the clock's own error: the figures below are counted from it.
    std::sort(promptLags.begin(), promptLags.end());
    const double dLeast = promptLags.empty() ? 0 : promptLags.front();
    const auto quantile = [&](double q) {
        return promptLags.empty()
                   ? 0
                   : promptLags[static_cast<size_t>(q * static_cast<double>(promptLags.size() - 1))] - dLeast;
    };
    std::printf("  behind the freshest push (the least behind counts 0): prompt median %.1f s, 99th percentile "
                "%.1f s, 99.9th %.1f s, most %.1f s at %s; slow most %.1f s\n",
                quantile(0.5), quantile(0.99), quantile(0.999), dMaxPromptLag - dLeast, Hhmmss(dMaxPromptAt).c_str(),
                dMaxSlowLag - dLeast);
    std::printf("  read: prompt %.1f MB, slow %.1f MB; minutes with a record of 600000: prompt %zu, slow %zu\n",
                prompt.nBytes / 1048576.0, slow.nBytes / 1048576.0, prompt.minutes.size(), slow.minutes.size());
    std::printf("  by message type: MB (messages) prompt, slow\n");
    std::set<WORD> types;
    for (const Reader* r : {&prompt, &slow})
        for (const auto& [wType, n] : r->bytesByType) types.insert(wType);
    const auto of = [](const std::map<WORD, long long>& m, WORD w) {
        const auto it = m.find(w);
        return it == m.end() ? 0LL : it->second;
    };
    for (WORD wType : types)
        std::printf("    %5u  %8.1f (%7lld)  %8.1f (%7lld)\n", wType, of(prompt.bytesByType, wType) / 1048576.0,
                    of(prompt.messagesByType, wType), of(slow.bytesByType, wType) / 1048576.0,
                    of(slow.messagesByType, wType));
    std::printf("  simulator CPU: %.1f s over %.1f s of wall time\n", CpuSeconds(sim.Pid()),
                std::chrono::duration<double>(Clock::now() - t0).count());
    sim.Stop();
    std::string cmd = std::string("rm -rf ") + pszFolder;
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
