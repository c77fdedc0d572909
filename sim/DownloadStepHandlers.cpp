// The download steps the quote server answers: the stock codes (11003 ->
// 11004, the universe in parts), an information package (11250 -> 11251, in
// chunks of 4000 bytes) and the ex-rights text lines since a date (11258 ->
// 11259).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "Handlers.h"
#include "data/ExRight.h"
#include "net/MessageBodies.h"

namespace {

constexpr int kCodesPerReply = 500;
constexpr int kPackageChunk = 4000;
constexpr int kLinesPerReply = 100;
constexpr int kNameSize = 20;

// Appends exactly width bytes, cutting longer text and padding shorter, so the fields after it
// keep their offsets.
void PutText(std::vector<BYTE>& out, const std::string& text, size_t width, char pad)
{
    for (size_t i = 0; i < width; ++i) out.push_back(static_cast<BYTE>(i < text.size() ? text[i] : pad));
}

// The package's bytes: the system notice (id 0) or an indicator's notes.
std::string PackageBytes(const CSimServer& server, DWORD dwId, const std::string& name)
{
    std::string text;
    if (dwId == 0) {
        text = "系统公告\r\n当前版本 3.00\r\n";
        // At more than 40 bytes a line, 120 lines take the notice past one chunk of kPackageChunk,
        // so it goes out in several replies.
        for (int i = 0; i < 120; ++i) {
            char line[96];
            std::snprintf(line, sizeof(line), "第%03d条: 交易日%d 行情服务器运行正常。\r\n", i + 1,
                          server.Clock().Date());
            text += line;
        }
        // The version offered runs from three characters after the '&' to
        // the end of the notice.
        if (!server.Options().offerVersion.empty()) text += "新版本&V " + server.Options().offerVersion;
    } else {
        text = "指标说明: " + name + "\r\n";
        for (int i = 0; i < 20; ++i) text += "该指标用于观察价格与成交量的变化。\r\n";
    }
    return text;
}

}  // namespace

// Sends the universe in parts that all carry the request's serial. With 1200 stocks the parts
// start at 0, 500 and 1000, and the last holds 200.
void HandleStockCodes(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE>)
{
    const std::vector<SimStock>& stocks = server.Universe().Stocks();
    // Total, offset and count go out as 16-bit words, so stocks beyond 65535 are left out rather
    // than wrapping the numbers.
    const size_t nTotal = std::min<size_t>(stocks.size(), 0xFFFF);
    size_t nDone = 0;
    // The test comes after the send, so an empty universe still gets one reply, with a total of 0.
    do {
        const size_t n = std::min<size_t>(kCodesPerReply, nTotal - nDone);
        std::vector<BYTE> out;
        AppendNetWord(out, static_cast<WORD>(nTotal));
        AppendNetWord(out, static_cast<WORD>(nDone));
        AppendNetWord(out, static_cast<WORD>(n));
        for (size_t i = nDone; i < nDone + n; ++i) {
            AppendNetLong(out, static_cast<DWORD>(stocks[i].nFullCode));
            // The name field is 8 bytes wide; a name that fills it has no closing zero.
            PutText(out, stocks[i].strName, 8, '\0');
        }
        server.Send(conn, request.dwSerial, MSG_STOCK_CODES_REPLY, 0, out);
        nDone += n;
    } while (nDone < nTotal);
    server.Log("stock codes: %zu sent", nTotal);
}

void HandleInfoPackage(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    DWORD dwId = 0;
    // A body without an id gets no reply at all.
    if (!ReadNetLong(body, 0, dwId)) return;
    // The name is optional: a body shorter than 24 bytes leaves it all blanks, which trim to an
    // empty name below.
    std::string rawName(kNameSize, ' ');
    if (body.size() >= 4 + kNameSize) rawName.assign(reinterpret_cast<const char*>(body.data()) + 4, kNameSize);
    // Only trailing blanks go, since the name is padded with them. The trimmed name is for the
    // text; the reply echoes rawName as it came.
    std::string name = rawName.substr(0, rawName.find_last_not_of(' ') == std::string::npos
                                             ? 0
                                             : rawName.find_last_not_of(' ') + 1);
    const std::string bytes = PackageBytes(server, dwId, name);
    const std::string text = dwId == 0 ? "系统公告" : "指标说明";
    size_t nAt = 0;
    do {
        const size_t n = std::min<size_t>(kPackageChunk, bytes.size() - nAt);
        std::vector<BYTE> out;
        AppendNetLong(out, dwId);
        PutText(out, rawName, kNameSize, ' ');
        PutText(out, text, kNameSize, '\0');
        // Every chunk repeats the total size and gives its own offset and length: 9000 bytes go
        // out as 4000 at 0, 4000 at 4000 and 1000 at 8000.
        AppendNetLong(out, static_cast<DWORD>(bytes.size()));
        AppendNetLong(out, static_cast<DWORD>(nAt));
        AppendNetLong(out, static_cast<DWORD>(n));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(nAt),
                   bytes.begin() + static_cast<std::ptrdiff_t>(nAt + n));
        server.Send(conn, request.dwSerial, 11251, 0, out);
        nAt += n;
    } while (nAt < bytes.size());
    server.Log("information package %u: %zu bytes", dwId, bytes.size());
}

// The ex-rights events of the universe: about one stock in twenty has one
// within the 60 days before the trading date.
static std::vector<std::string> SimExRightLines(const CSimServer& server, int nAfterDate)
{
    std::vector<std::string> lines;
    const unsigned nSeed = server.Options().seed;
    for (const SimStock& s : server.Universe().Stocks()) {
        // The last argument, 7000 to 7003, gives each property its own draw from the same seed and
        // stock. Nothing is stored, so requests on the same trading date see the same events.
        if (s.bIndex || SimHash(nSeed, s.nFullCode, 7000) % 20 != 0) continue;
        // The remainder 0 to 59 becomes 1 to 60 days back, so no event falls on the trading date
        // itself.
        const int nDate = SimAddDays(server.Clock().Date(), -1 - static_cast<int>(SimHash(nSeed, s.nFullCode, 7001) % 60));
        // An event on nAfterDate itself is left out, so a client passing the date of its newest
        // line doesn't get that line again. With 0 every event passes.
        if (nDate <= nAfterDate) continue;
        const double dDividend = 0.1 * static_cast<double>(SimHash(nSeed, s.nFullCode, 7002) % 5);
        const int nBonus = static_cast<int>(SimHash(nSeed, s.nFullCode, 7003) % 3);
        char line[128];
        // Stock 1000001 with a dividend of 0.3 and a bonus of 1 on 20240315 gives
        // "000001,2024-03-15,0,0,0.30,0.1". The market digit is dropped.
        std::snprintf(line, sizeof(line), "%06d,%04d-%02d-%02d,0,0,%.2f,%.1f", s.nFullCode % 1000000, nDate / 10000,
                      nDate / 100 % 100, nDate % 100, dDividend, nBonus * 0.1);
        lines.push_back(line);
    }
    return lines;
}

void HandleExRights(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    DWORD dwSince = 0;
    ReadNetLong(body, 0, dwSince);
    std::vector<std::string> lines = SimExRightLines(server, static_cast<int>(dwSince));
    // The whole history (a client that never had it) opens the client's new
    // file with a heading line, which the client reads past; it has no comma,
    // so the line format skips it too.
    if (dwSince == 0) lines.insert(lines.begin(), EXRIGHT_TEXT_HEADING);
    // Counts lines, not bytes, and includes the heading, which was inserted before the total is
    // taken.
    size_t nDone = 0;
    // With no events since the date, one reply with a total of 0 still goes out, so the client
    // gets an answer.
    do {
        const size_t n = std::min<size_t>(kLinesPerReply, lines.size() - nDone);
        std::vector<BYTE> out;
        AppendNetLong(out, static_cast<DWORD>(lines.size()));
        AppendNetLong(out, static_cast<DWORD>(nDone));
        AppendNetWord(out, static_cast<WORD>(n));
        for (size_t i = nDone; i < nDone + n; ++i) {
            // Each line is preceded by its length and has no terminator, so a reader steps from
            // line to line by these lengths.
            AppendNetWord(out, static_cast<WORD>(lines[i].size()));
            out.insert(out.end(), lines[i].begin(), lines[i].end());
        }
        server.Send(conn, request.dwSerial, 11259, 0, out);
        nDone += n;
    } while (nDone < lines.size());
    server.Log("ex-rights since %u: %zu lines", dwSince, lines.size());
}
