/*
 * Fills one SimOptions from three sources: the command line, an ini file and the clock saved by an
 * earlier start. ParseSimOptions checks each argument and stops at the first bad one, while
 * LoadSimConfig passes over lines it does not know. ResumeSimClock and LoadSimConfig look for
 * their files under o.root, and the saved clock is matched against o.date, so both fields must be
 * final before those calls. The ini and the command line can set the same fields, and there the
 * call made last wins.
 */
#include "SimOptions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "SimCalendar.h"

namespace {

// Takes the whole text or nothing: "12x" fails because strtol stops at the x, and out keeps its
// old value on failure. A number too big for a long comes back as the limit of long, so turning it
// away is left to the range check.
bool ParseInt(const char* text, long lo, long hi, int& out)
{
    if (!text || !*text) return false;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Names must match exactly, in lower case; an unknown one leaves out as it was.
bool ParseFault(const std::string& s, FaultKind& out)
{
    static const std::map<std::string, FaultKind> kinds = {
        {"none", FaultKind::None},         {"garbage", FaultKind::Garbage}, {"oversize", FaultKind::Oversize},
        {"truncate", FaultKind::Truncate}, {"short", FaultKind::Short},     {"close", FaultKind::Close},
        {"magic", FaultKind::Magic},
    };
    auto it = kinds.find(s);
    if (it == kinds.end()) return false;
    out = it->second;
    return true;
}

bool ParseTarget(const std::string& s, FaultTarget& out)
{
    if (s == "auth") out = FaultTarget::Auth;
    else if (s == "login") out = FaultTarget::Login;
    else if (s == "push") out = FaultTarget::Push;
    else return false;
    return true;
}

// Text of blanks only gives an empty string; that test has to come before substr, which throws
// when its start lies past the end. For " ab " a is 1 and b is 2, so two characters are kept.
std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    size_t b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

// The adjacent literals join into one constant that lives as long as the program, so the caller
// must not free it. Nothing ties it to the parser: an option added there has to be added here by
// hand.
const char* SimUsage()
{
    return "usage: marketsim --root DIR [--auth-port N] [--quote-port N] [--host ADDR] [--quote-host ADDR]\n"
           "                 [--seed N] [--date YYYYMMDD] [--time HHMMSS] [--speed X] [--push-ms N]\n"
           "                 [--push-codes C1,C2,...] [--stocks N] [--user NAME:PASSWORD]\n"
           "                 [--update-offer N] [--offer-version V] [--account-kind N]\n"
           "                 [--fault garbage|oversize|truncate|short|close|magic] [--fault-on auth|login|push]\n"
           "                 [--fault-after N] [--ports-file PATH] [--[no-]stock-list] [--verbose] [--reuse-port]\n"
           "                 [--hold-clock] [--hold-clock-file PATH]\n"
           "                 [--http-port N] [--http-root DIR] [--http-fault 404|500|cut|length|stall|norange|archive|bomb|huge]\n"
           "                 [--http-fault-match TEXT] [--http-fault-count N] [--no-access NAME] [--silent TYPE]\n"
           "                 [--slow TYPE:MS] [--l2-fault count|length|zero] [--list-head zero|ff]\n"
           "                 [--soap-fault soap12|soap11|http500|notxml|nil|missing|cut|slow|long]\n"
           "                 [--soap-fault-count N] [--soap-log DIR] [--news-dump PATH]\n"
           "                 [--news-fault error|page|badxml|missing|slow] [--news-fault-match TEXT]\n"
           "                 [--web-down-file PATH] [--sector-name CODE:NAME]\n"
           "Ports 0 pick free ports; the line \"READY auth=N quote=M http=H\" on standard output tells them.\n"
           "--reuse-port shares the authentication and quote ports with other sockets of the same user that\n"
           "ask to (SO_REUSEPORT): a test holds them that way while it restarts the simulator on them.\n"
           "--hold-clock keeps the market clock at its start time until the first login on the quote port, so\n"
           "a test sees the moment of the day it asked for however long its start and login take.\n"
           "While the --hold-clock-file exists the market clock stands at its start time, logins or not; it\n"
           "starts from there when the file is removed (a test removes it once its screens are open). A time\n"
           "HHMMSS written into the file runs the clock on to that time and stands it there, whatever it held\n"
           "before; the file removed, it goes on from where it stands.\n"
           "The market clock is kept in ROOT/simulator.clock: started there again without --time, on the\n"
           "same date, the market goes on from where it is by then. A --date the exchanges are closed on\n"
           "(a weekend, 1-01, 5-01 to 5-03, 10-01 to 10-07) trades as the next trading day.\n"
           "--list-head fills the 13 bytes of a quote-list reply's head that echo the request with zeros or\n"
           "with 0xFF (the client then pairs pages with its requests by count alone).\n"
           "While the --web-down-file exists the web server and the news service answer 503 to everything\n"
           "(the quote and data servers go on); once it is removed they answer again.\n"
           "--sector-name gives the sector of the index CODE (991001-993999) a new name in the sector package\n"
           "(its file and the index's name in the name table), as an update that renames a sector.\n";
}

// Options are written into o as they are read, so after a false return o holds those before the
// bad one. Given again, an option replaces its earlier value, but --user, --no-access, --silent,
// --slow and --sector-name collect entries.
bool ParseSimOptions(int argc, char** argv, SimOptions& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value so that the loop does not read it as an option. The next argument
        // is taken whatever it looks like: "--root --verbose" makes the root "--verbose".
        auto value = [&](const char*& out) -> bool {
            if (i + 1 >= argc) {
                error = "missing value after " + a;
                return false;
            }
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        bool ok = true;
        // The order of this chain matters. Flags without a value stand before the call of
        // value(v), which takes the next argument for everything below it; a flag tested after
        // that call would swallow its neighbour.
        if (a == "--verbose") o.verbose = true;
        else if (a == "--no-stock-list") o.writeStockList = false;
        else if (a == "--stock-list") o.writeStockList = true;
        else if (a == "--reuse-port") o.reusePort = true;
        else if (a == "--hold-clock") o.holdClock = true;
        else if (!value(v)) return false;
        else if (a == "--root") o.root = v;
        else if (a == "--host") o.host = v;
        else if (a == "--quote-host") o.quoteHost = v;
        else if (a == "--hold-clock-file") o.holdClockFile = v;
        else if (a == "--auth-port") ok = ParseInt(v, 0, 65535, o.authPort);
        else if (a == "--quote-port") ok = ParseInt(v, 0, 65535, o.quotePort);
        else if (a == "--seed") {
            // ParseInt writes an int, so the seed goes through one and stays within 0 to
            // 2147483647.
            int s = 0;
            ok = ParseInt(v, 0, 0x7FFFFFFF, s);
            o.seed = static_cast<unsigned>(s);
        } else if (a == "--date") {
            // A calendar date; a day the exchanges are closed opens the
            // next trading day.
            ok = ParseInt(v, 19900101, 20991231, o.date) && SimAddDays(o.date, 0) == o.date;
            // Adding zero days takes the date to a day number and back, and only a date that comes
            // back unchanged gets here. From here on o.date is a trading day, which is also the
            // date the saved clock is matched with.
            if (ok) o.date = SimTradingDayFrom(o.date);
        }
        else if (a == "--time") {
            // The flag makes ResumeSimClock keep this time instead of going on from the saved
            // clock.
            ok = ParseInt(v, 0, 235959, o.startTime);
            o.bTimeGiven = true;
        }
        else if (a == "--speed") {
            // The whole text must be a number. An empty text reads as 0 and fails the test above
            // zero, as "nan" does, and "inf" fails the upper limit.
            char* end = nullptr;
            o.speed = std::strtod(v, &end);
            ok = *end == 0 && o.speed > 0 && o.speed <= 100000;
        } else if (a == "--push-ms") ok = ParseInt(v, 10, 3600000, o.pushMs);
        else if (a == "--stocks") ok = ParseInt(v, 100, 30000, o.stockCount);
        else if (a == "--push-codes") {
            // A new list replaces the one before it, and an empty value leaves no codes. The loop
            // ends at the first bad code; an empty item, as in "1,,2", is bad as well, but a comma
            // at the very end adds no item.
            o.pushCodes.clear();
            std::stringstream ss(v);
            std::string item;
            while (ok && std::getline(ss, item, ',')) {
                int code = 0;
                ok = ParseInt(item.c_str(), 0, 1999999, code);
                o.pushCodes.push_back(code);
            }
        } else if (a == "--user") {
            // Split at the first colon, so a password may hold colons or be empty but a name may
            // not: "ann:x:y" is the user ann with the password "x:y".
            std::string s = v;
            size_t colon = s.find(':');
            ok = colon != std::string::npos && colon > 0;
            if (ok) o.users[s.substr(0, colon)] = s.substr(colon + 1);
        } else if (a == "--update-offer") {
            int n = 0;
            ok = ParseInt(v, 0, 0x7FFFFFFF, n);
            o.updateOffer = static_cast<unsigned>(n);
        } else if (a == "--offer-version") {
            o.offerVersion = v;
            // The ini's OfferVersion has the same limit of 20 bytes, but there a longer one is
            // skipped silently and an empty one is accepted.
            ok = !o.offerVersion.empty() && o.offerVersion.size() <= 20;
        } else if (a == "--account-kind") {
            int n = 0;
            ok = ParseInt(v, 0, 0x7FFFFFFF, n);
            o.accountKind = static_cast<unsigned>(n);
        } else if (a == "--fault") ok = ParseFault(v, o.fault);
        else if (a == "--fault-on") ok = ParseTarget(v, o.faultOn);
        else if (a == "--fault-after") ok = ParseInt(v, 0, 1000000, o.faultAfter);
        else if (a == "--ports-file") o.portsFile = v;
        else if (a == "--http-port") ok = ParseInt(v, -1, 65535, o.httpPort);
        else if (a == "--http-root") o.httpRoot = v;
        else if (a == "--http-fault") {
            // The fault stays text, so a new word has to be added to this list as well as to the
            // usage, or it is refused.
            o.httpFault = v;
            ok = o.httpFault == "404" || o.httpFault == "500" || o.httpFault == "cut" || o.httpFault == "length" ||
                 o.httpFault == "stall" || o.httpFault == "norange" || o.httpFault == "archive" || o.httpFault == "bomb" ||
                 o.httpFault == "huge";
        } else if (a == "--http-fault-match") o.httpFaultMatch = v;
        else if (a == "--http-fault-count") ok = ParseInt(v, 0, 1000000, o.httpFaultCount);
        else if (a == "--no-access") o.noAccessUsers.push_back(v);
        else if (a == "--soap-fault") {
            o.soapFault = v;
            ok = o.soapFault == "soap12" || o.soapFault == "soap11" || o.soapFault == "http500" ||
                 o.soapFault == "notxml" || o.soapFault == "nil" || o.soapFault == "missing" || o.soapFault == "cut" ||
                 o.soapFault == "slow" || o.soapFault == "long";
        } else if (a == "--soap-fault-count") ok = ParseInt(v, 0, 1000000, o.soapFaultCount);
        else if (a == "--soap-log") o.soapLog = v;
        else if (a == "--news-dump") o.newsDump = v;
        else if (a == "--l2-fault") {
            o.l2Fault = v;
            ok = o.l2Fault == "count" || o.l2Fault == "length" || o.l2Fault == "zero";
        } else if (a == "--list-head") {
            o.listHead = v;
            ok = o.listHead == "zero" || o.listHead == "ff";
        } else if (a == "--news-fault") {
            o.newsFault = v;
            ok = o.newsFault == "error" || o.newsFault == "page" || o.newsFault == "badxml" || o.newsFault == "missing" ||
                 o.newsFault == "slow";
        } else if (a == "--news-fault-match") o.newsFaultMatch = v;
        else if (a == "--web-down-file") o.webDownFile = v;
        else if (a == "--silent") {
            int type = 0;
            ok = ParseInt(v, 0, 65535, type);
            o.silentTypes.push_back(type);
        } else if (a == "--slow") {
            std::string s = v;
            const size_t colon = s.find(':');
            int type = 0, ms = 0;
            // The colon is tested first, since the parts on either side mean nothing without it.
            // "5:200" sets slowTypes[5] to 200, and "5:" fails because ParseInt refuses an empty
            // text.
            ok = colon != std::string::npos && ParseInt(s.substr(0, colon).c_str(), 0, 65535, type) &&
                 ParseInt(s.c_str() + colon + 1, 0, 600000, ms);
            if (ok) o.slowTypes[type] = ms;
        } else if (a == "--sector-name") {
            std::string s = v;
            const size_t colon = s.find(':');
            int code = 0;
            // The name must have 1 to 40 bytes; that something follows the colon is tested before
            // the length is taken. Slashes are refused because the name also goes to a file of the
            // sector package.
            ok = colon != std::string::npos && colon + 1 < s.size() && s.size() - colon - 1 <= 40 &&
                 s.find_first_of("\\/", colon) == std::string::npos &&
                 ParseInt(s.substr(0, colon).c_str(), 991000, 993999, code);
            if (ok) o.sectorNames[code] = s.substr(colon + 1);
        }
        else {
            // The value has been taken by now, so an unknown option that ends the command line is
            // reported as missing its value instead.
            error = "unknown option " + a;
            return false;
        }
        // Only branches below value(v) can clear ok, so v is never null when it is added to the
        // message.
        if (!ok) {
            error = "bad value for " + a + ": " + v;
            return false;
        }
    }
    // Done after the loop so that --host and --quote-host may come in either order.
    if (o.quoteHost.empty()) o.quoteHost = o.host;
    return true;
}

// Reads the last start's line, then writes one for this start, even when the time was given: date,
// market time, system time in seconds and speed. The system clock is used because its count still
// means the same in a later process.
void ResumeSimClock(SimOptions& o)
{
    const std::string path = o.root + "/simulator.clock";
    const double dNow =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (!o.bTimeGiven) {
        std::ifstream in(path);
        int nDate = 0, nTime = 0;
        double dSince = 0, dSpeed = 0;
        // The reads stand first, so the tests see only values that were really read. A line of
        // another date, or one stamped later than the present, is ignored and o.startTime stays as
        // it was.
        if (in >> nDate >> nTime >> dSince >> dSpeed && nDate == o.date && nTime >= 0 && nTime <= 235959 &&
            dSpeed > 0 && dSince <= dNow) {
            // Elapsed time counts at the saved speed, the one in force since that line was
            // written; o.speed applies from this start on. Saved 93000 at speed 2, 60 seconds ago:
            // 34200 + 120 = 34320 seconds, turned back into 93200 below.
            const double dSeconds =
                nTime / 10000 * 3600 + nTime / 100 % 100 * 60 + nTime % 100 + (dNow - dSince) * dSpeed;
            // Capped at 23:59:59 before the cast, because after a long pause the sum could be too
            // large for a long.
            const long s = static_cast<long>(std::min(dSeconds, 86399.0));
            o.startTime = static_cast<int>(s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60);
        }
    }
    // Written beside, then renamed over: a start killed half way leaves the
    // last clock whole.
    const std::string temp = path + ".tmp";
    {
        // The inner block closes the stream, and so writes out its buffer, before the rename.
        // Fixed notation matters for dNow: the default six digits would round a ten-digit count of
        // seconds to steps of 10000.
        std::ofstream out(temp, std::ios::trunc);
        out << o.date << ' ' << o.startTime << ' ' << std::fixed << std::setprecision(3) << dNow << ' '
            << std::defaultfloat << o.speed << '\n';
        if (!out) return;
    }
    std::rename(temp.c_str(), path.c_str());
}

// Without the file no line is read and o stays as it is. When a key is repeated, the later line
// wins.
void LoadSimConfig(SimOptions& o)
{
    // [Users] name=password, [Login] UpdateOffer=, OfferVersion=, AccountKind=, Welcome= (GBK)
    std::ifstream in(o.root + "/simulator.ini");
    std::string line, section;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        // The line is not empty here, so front and back are valid. Keys above the first section
        // header match no section and are dropped.
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Only the first equals sign splits, so a value may contain more of them. Blanks around
        // key and value are lost, while a ';' further along the line stays part of the value.
        std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (section == "Users" && !key.empty()) o.users[key] = value;
        else if (section == "Login" && key == "UpdateOffer") o.updateOffer = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (section == "Login" && key == "OfferVersion" && value.size() <= 20) o.offerVersion = value;
        else if (section == "Login" && key == "AccountKind") o.accountKind = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (section == "Login" && key == "Welcome" && !value.empty()) o.welcome = value;
    }
}
