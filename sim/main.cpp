// The market simulator: plays the provider's servers on loopback with
// deterministic generated data.
#include <cstdio>
#include <fstream>
#include <string>

#include "HttpServer.h"
#include "QuoteModel.h"
#include "SimOptions.h"
#include "SimServer.h"
#include "Universe.h"

int main(int argc, char** argv)
{
    SimOptions options;
    std::string error;
    // --help is looked for in a pass of its own, so it prints the usage and exits with 0 even when
    // another argument would be refused by the parser.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") {
            std::fputs(SimUsage(), stdout);
            return 0;
        }
    }
    if (!ParseSimOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "marketsim: %s\n%s", error.c_str(), SimUsage());
        return 2;
    }
    // Both calls get the options after the command line is parsed and before the seed, date and
    // start time build the objects below, so any change they make there still counts.
    LoadSimConfig(options);
    ResumeSimClock(options);
    CUniverse universe(options.seed, options.stockCount, options.date);
    if (options.writeStockList && !universe.WriteStockList(options.root)) {
        std::fprintf(stderr, "marketsim: cannot write the stock list under %s\n", options.root.c_str());
        return 1;
    }
    // Each security's day (its trades included) is dealt when it is first
    // asked for: deterministic, whatever the clock says then.
    CQuoteModel model(universe, options.seed, options.date);
    CSimClock clock(options.date, options.startTime, options.speed,
                    options.holdClock || !options.holdClockFile.empty());
    CSimServer server(options, universe, model, clock);
    if (!server.Start(error)) {
        std::fprintf(stderr, "marketsim: %s\n", error.c_str());
        return 1;
    }
    CSimHttpServer http(options, universe, clock);
    // A negative port switches the HTTP server off: it is not started, and 0 is reported as its
    // port.
    if (options.httpPort >= 0 && !http.Start(error)) {
        std::fprintf(stderr, "marketsim: %s\n", error.c_str());
        return 1;
    }
    const int nHttpPort = options.httpPort >= 0 ? http.Port() : 0;
    server.Log("%zu securities, trading date %d, authentication port %d, quote port %d, http port %d",
               universe.Stocks().size(), options.date, server.AuthPort(), server.QuotePort(), nHttpPort);
    if (!options.portsFile.empty()) {
        std::ofstream out(options.portsFile, std::ios::trunc);
        out << "auth=" << server.AuthPort() << " quote=" << server.QuotePort() << " http=" << nHttpPort << "\n";
    }
    std::printf("READY auth=%d quote=%d http=%d\n", server.AuthPort(), server.QuotePort(), nHttpPort);
    // A stdout that is a pipe is buffered, so without the flush a launcher waiting for READY could
    // wait as long as Run lasts. The ports file is already closed by then and can be read.
    std::fflush(stdout);
    server.Run();
    return 0;
}
