// The simulator's network side: the authentication and quote listeners on
// loopback, one poll loop for every connection, the push timer, the fault
// injection, and the table of request handlers.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "QuoteModel.h"
#include "SimOptions.h"
#include "Universe.h"
#include "net/ReqHeader.h"

struct QuoteListState;
struct StandingRequest;
struct Level2Request;
struct Level2TickRequest;

// A standing request of the charts (11113, 11005, 11103, 11106, 11117,
// 11260, 11262, 11263) and what was last sent for it.
struct ChartRequest
{
    DWORD dwSerial = 0;
    WORD wType = 0;
    int nFullCode = 0;
    int nKind = 0;      // 11113: record layout
    int nDate = 0;      // 11113: 0 today, else a past day
    int nPeriod = 1;    // bars
    int nCount = 0;     // bars asked for
    int nSkip = 0;      // bars skipped at the newest end
    int nLastMinute = -1;
    int nLastTotal = 0;
    int nLastTime = -1;         // 11005, bars: the simulated time (HHMMSS) of the last answer
    std::vector<unsigned char> lastAnswer;  // 11005, bar pushes: its body, not pushed again unchanged
    std::vector<short> fields;  // 11005: the quote fields asked, pushed again as the clock moves
};

// A request held back by a slow server, handled when it is due.
struct HeldRequest
{
    double dDue = 0;  // monotonic seconds
    ReqHeader header{};
    std::vector<BYTE> body;
};

struct SimConnection
{
    int fd = -1;
    bool bQuote = false;     // accepted on the quote port
    std::string peer;
    std::vector<BYTE> in;    // received, not yet framed
    std::vector<BYTE> out;   // waiting to be sent
    DWORD dwSession = 0;     // the session value every reply carries
    bool bLoggedIn = false;
    std::string user;
    std::map<DWORD, int> subscriptions;  // standing intraday requests: serial -> full code
    std::map<int, int> pushedAt;  // full code -> the clock (HHMMSS) its last intraday record was taken at
    std::map<DWORD, std::shared_ptr<QuoteListState>> quoteLists;  // standing quote-list pages by serial
    std::map<DWORD, std::shared_ptr<StandingRequest>> standing;  // index quotes, rankings, trades
    std::map<DWORD, std::shared_ptr<ChartRequest>> charts;  // standing chart requests by serial
    std::map<DWORD, std::shared_ptr<Level2Request>> level2;  // standing Level-2 pane requests by serial
    std::map<DWORD, std::shared_ptr<Level2TickRequest>> level2Tick;  // Level-2 tick lists, radar and alerts by serial
    std::vector<HeldRequest> held;  // requests of slow types, oldest first
    int nPushes = 0;
    bool bStalled = false;   // a truncated message went out: nothing more is sent
    bool bClosing = false;   // our side closes once what is queued is sent
    bool bShutDown = false;  // our side is shut down; closed when the peer closes
};

class CSimServer;
using SimHandler = void (*)(CSimServer& server, SimConnection& conn, const ReqHeader& request,
                            std::span<const BYTE> body);

class CSimServer
{
public:
    CSimServer(const SimOptions& options, const CUniverse& universe, CQuoteModel& model, CSimClock& clock);
    ~CSimServer();

    // Binds both listeners; false with a message when one cannot be bound.
    bool Start(std::string& error);
    int AuthPort() const { return m_nAuthPort; }
    int QuotePort() const { return m_nQuotePort; }
    // Serves until SIGINT or SIGTERM.
    void Run();

    // Sends a message to the connection, or the configured fault in its
    // place when this message is the fault's first target of the run.
    void Send(SimConnection& conn, FaultTarget target, DWORD dwSerial, WORD wType, BYTE byFlags,
              std::span<const BYTE> body);
    void Send(SimConnection& conn, DWORD dwSerial, WORD wType, BYTE byFlags, std::span<const BYTE> body);

    const SimOptions& Options() const { return m_options; }
    const CUniverse& Universe() const { return m_universe; }
    CQuoteModel& Model() { return m_model; }
    const CSimClock& Clock() const { return m_clock; }
    // Starts a clock held until the first login (--hold-clock); one held by
    // a file (--hold-clock-file) waits for the file to go.
    void ReleaseClock()
    {
        if (m_options.holdClockFile.empty()) m_clock.Release();
    }
    // A reply body made once per clock second for every request that names
    // the same key (a market's statistics walk every stock of the market).
    struct SecondsBody
    {
        int nTime = -1;
        std::vector<BYTE> body;
    };
    SecondsBody& MarketStatsMade(BYTE byMarket) { return m_marketStats[byMarket]; }
    void Log(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void Verbose(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

private:
    int Listen(int nPort, int& nBound, std::string& error);
    void Accept(int listener, bool bQuote);
    void ReadFrom(SimConnection& conn);
    void FlushTo(SimConnection& conn);
    void Dispatch(SimConnection& conn);
    void Handle(SimConnection& conn, const ReqHeader& header, std::span<const BYTE> body);
    // Handles the held requests that are due; the seconds until the next one
    // (a large value when none is held).
    double HandleHeld(double dNow);
    // Starts the clock once the --hold-clock-file is gone, and stops it at a
    // time the file names; the seconds until it is looked at again (a large
    // value without the file's option).
    double CheckClockFile();
    int m_nClockStop = -1;
    void PushQuotes();
    void Drop(SimConnection& conn);
    void Queue(SimConnection& conn, const std::vector<BYTE>& bytes);
    std::vector<BYTE> Encode(DWORD dwSession, DWORD dwSerial, WORD wType, BYTE byFlags, std::span<const BYTE> body,
                             WORD wTag1 = REQ_TAG1, WORD wTag2 = REQ_TAG2) const;
    void SendFault(SimConnection& conn, DWORD dwSerial, WORD wType, BYTE byFlags, std::span<const BYTE> body);

    const SimOptions& m_options;
    const CUniverse& m_universe;
    CQuoteModel& m_model;
    CSimClock& m_clock;
    int m_authListener = -1;
    int m_quoteListener = -1;
    int m_nAuthPort = 0;
    int m_nQuotePort = 0;
    unsigned m_nConnections = 0;
    // A fault is injected once per run, so a client that reconnects after it
    // finds a sound server.
    bool m_bFaultDone = false;
    std::vector<std::unique_ptr<SimConnection>> m_conns;
    std::map<WORD, SimHandler> m_authHandlers;
    std::map<WORD, SimHandler> m_quoteHandlers;
    std::map<BYTE, SecondsBody> m_marketStats;
};
