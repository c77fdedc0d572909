// Command line and configuration of the market simulator.
#pragma once

#include <map>
#include <string>
#include <vector>

enum class FaultKind
{
    None,
    Garbage,   // random bytes in place of a message
    Oversize,  // a header announcing a body over 8142 bytes, and that body
    Truncate,  // a header announcing more than is sent; then silence
    Short,     // a well-framed message whose body is shorter than its type needs
    Close,     // half a message, then the connection is closed
    Magic,     // wrong header tags on an otherwise sound message
};

// Which message a fault replaces.
enum class FaultTarget
{
    Auth,   // the authentication reply
    Login,  // the login reply
    Push,   // a stock push after the login
};

struct SimOptions
{
    std::string root = ".";
    std::string host = "127.0.0.1";
    // The quote server address the authentication reply names (default: host).
    std::string quoteHost;
    int authPort = 32000;
    int quotePort = 0;  // 0: any free port
    unsigned seed = 1;
    int date = 20240102;     // trading date YYYYMMDD
    int startTime = 93000;   // simulated time at start, HHMMSS
    bool bTimeGiven = false; // --time was given (else the kept clock goes on)
    bool holdClock = false;  // the clock stands at startTime until the first login
    // While this file exists the clock stands at startTime, logins or not;
    // it starts when the file is removed (a test opens its screens first).
    std::string holdClockFile;
    double speed = 1.0;      // simulated seconds per real second
    int pushMs = 1000;       // stock push period
    std::vector<int> pushCodes = {1, 1399001, 600000, 1000001};
    int stockCount = 3200;
    // Accepted users: name -> password (from the command line and the
    // configuration file "simulator.ini" in the root folder).
    std::map<std::string, std::string> users = {{"guest", "guest"}};
    unsigned updateOffer = 0;
    // A newer program version the system notice offers after the login
    // (empty: none; the update list and its files are served either way).
    std::string offerVersion;
    unsigned accountKind = 1;
    std::string welcome = "登录成功";  // GBK
    FaultKind fault = FaultKind::None;
    FaultTarget faultOn = FaultTarget::Push;
    int faultAfter = 1;  // normal pushes before the faulty one
    std::string portsFile;
    // -- the HTTP data and file server (0: any free port, -1: none)
    int httpPort = 0;
    // Files under this folder are served as they are, before the generated ones.
    std::string httpRoot;
    // A fault of the HTTP server: 404, 500, cut (half the body, then close),
    // length (a Content-Length beyond the body), stall (half the body, then
    // nothing for ten seconds before the close), norange (the whole file
    // whatever range is asked), archive (a crafted archive, CraftedArchive,
    // in place of the file), bomb (an archive of about 1 MB inflating to
    // 1 GiB, BombArchive, in place of the file), huge (200 MB of zeros in
    // place of the file); on
    // requests whose target
    // contains httpFaultMatch, the first httpFaultCount times (0: always).
    std::string httpFault;
    std::string httpFaultMatch;
    int httpFaultCount = 0;
    // A fault of the news web service: soap12 (a SOAP 1.2 fault), soap11 (a
    // SOAP 1.1 fault), http500 (status 500 with a fault body), notxml (a body
    // that is no XML), nil or missing (the result element as nil or left
    // out), cut (half the answer, then close), slow (the answer late), long
    // (an answer of over 5 MB); the first soapFaultCount requests (0: all).
    std::string soapFault;
    int soapFaultCount = 0;
    // A folder where the web service writes each request it receives
    // (request-N.txt: the content type, the SOAPAction and the body).
    std::string soapLog;
    // A file the simulator writes its generated news to at start, a line an
    // item: kind, id, column class, full code and the text the web service
    // returns for it, separated by tabs.
    std::string newsDump;
    // A fault of the web-service host's news files (URL list, indexes, F10
    // files): error (status 500 with an HTML page), page (an HTML page under
    // status 200), badxml (the document cut in half), missing (every item
    // without its second child element), slow (the answer two seconds late);
    // on paths that contain newsFaultMatch (empty: all).
    std::string newsFault;
    std::string newsFaultMatch;
    // While this file exists the web server is down: its pages, indexes,
    // texts and news service answer 503 to every request (the data server
    // and the quote server go on); removed, it answers again.
    std::string webDownFile;
    // Users the data server refuses access to the data.
    std::vector<std::string> noAccessUsers;
    // A fault of the Level-2 replies: count (counts far beyond the rows
    // sent), length (a length field beyond the body), zero (a length field
    // of 0); empty for none.
    std::string l2Fault;
    // What the first 13 bytes of a quote-list reply's head hold: empty for
    // the request's fields echoed, "zero" or "ff" for every byte 0 or 0xFF.
    std::string listHead;
    // Request types the quote server leaves unanswered.
    std::vector<int> silentTypes;
    // Request types the quote server answers late (a busy server): type ->
    // milliseconds. Requests of one type keep their order, and the pushes of
    // what stands go on meanwhile.
    std::map<int, int> slowTypes;
    // Sectors the sector package names anew (the sector-index code -> the
    // sector's new name, GBK): its file and its index's name in the name
    // table carry the new name, as a server's update that renames a sector.
    std::map<int, std::string> sectorNames;
    bool writeStockList = true;
    // The listeners share their ports (SO_REUSEPORT) with sockets of the same
    // user that ask to, as a test that holds them across a restart.
    bool reusePort = false;
    bool verbose = false;
};

// Parses the arguments; false (with a message in error) on a bad one.
bool ParseSimOptions(int argc, char** argv, SimOptions& options, std::string& error);
// Adds the users and login values of "simulator.ini" in the root folder.
void LoadSimConfig(SimOptions& options);
const char* SimUsage();
// The market clock kept in the root folder ("simulator.clock": the date, the
// time of day, the wall-clock second it was that time, the speed): without
// --time, a start on the same date goes on from where that clock is now.
// Then keeps this start's clock there.
void ResumeSimClock(SimOptions& options);
