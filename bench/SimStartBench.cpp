// Start-up of the market simulator: from exec to its READY line (both
// servers listening), and the peak resident memory (VmHWM) then; next to it
// the time of the first answer that needs every security's day at once (a
// quote-list page of the whole Shanghai A-share sector, 11010), so a day
// built later is not counted as saved.
//
//   build/bench/sim_start_bench [rounds]
//
// Prints medians. Run by hand; asserts nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SimBenchClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace simbench;

// Logs in as the guest and asks one quote-list page of 沪A股 sorted by the
// change (every member's quote is needed to sort).
bool AskWholeSectorPage(int nPort)
{
    CBenchClient client;
    if (!client.Connect(nPort) || !client.LogIn()) return false;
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
        CSimChild sim;
        const auto t0 = Clock::now();
        if (!sim.Start({"--root", pszFolder, "--auth-port", "0", "--quote-port", "0", "--time", "104500"})) return 1;
        const double dReady = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const long nReadyKb = StatusKb(sim.Pid(), "VmHWM:");
        const bool bList = AskWholeSectorPage(sim.QuotePort());
        const double dList = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const long nListKb = StatusKb(sim.Pid(), "VmHWM:");
        sim.Stop();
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
