// The simulator's HTTP data server ("isapidll\download.dll?" operations)
// and file server (the update list and the files it names, day files,
// information and news archives, with range requests) and the news web
// service (SOAP posts to "/MorvaneServices/service.asmx"), on its own
// threads, serving data generated from the same universe and quote model as
// the quote server.
#pragma once

#include <memory>
#include <string>

#include "SimOptions.h"

class CUniverse;
class CSimClock;

class CSimHttpServer
{
public:
    CSimHttpServer(const SimOptions& options, const CUniverse& universe, const CSimClock& clock);
    ~CSimHttpServer();
    CSimHttpServer(const CSimHttpServer&) = delete;
    CSimHttpServer& operator=(const CSimHttpServer&) = delete;

    // Binds the port and starts serving; false with a message when the port
    // cannot be bound.
    bool Start(std::string& error);
    int Port() const;
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
