// The market simulator: plays the provider's servers on loopback with
// deterministic generated data.
#include <cstdio>
#include <fstream>
#include <string>

#include "QuoteModel.h"
#include "SimOptions.h"
#include "SimServer.h"
#include "Universe.h"

int main(int argc, char** argv)
{
    SimOptions options;
    std::string error;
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
    LoadSimConfig(options);
    CUniverse universe(options.seed, options.stockCount);
    if (options.writeStockList && !universe.WriteStockList(options.root)) {
        std::fprintf(stderr, "marketsim: cannot write the stock list under %s\n", options.root.c_str());
        return 1;
    }
    CSimClock clock(options.date, options.startTime, options.speed);
    CQuoteModel model(universe, options.seed);
    CSimServer server(options, universe, model, clock);
    if (!server.Start(error)) {
        std::fprintf(stderr, "marketsim: %s\n", error.c_str());
        return 1;
    }
    server.Log("%zu securities, trading date %d, authentication port %d, quote port %d", universe.Stocks().size(),
               options.date, server.AuthPort(), server.QuotePort());
    if (!options.portsFile.empty()) {
        std::ofstream out(options.portsFile, std::ios::trunc);
        out << "auth=" << server.AuthPort() << " quote=" << server.QuotePort() << "\n";
    }
    std::printf("READY auth=%d quote=%d\n", server.AuthPort(), server.QuotePort());
    std::fflush(stdout);
    server.Run();
    return 0;
}
