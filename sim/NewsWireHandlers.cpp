// The quote server's news requests, answered from the news catalogue that
// the web service and the web-service host's files come from: headlines
// (11117 and 11300) by category, stock and dates, an item's text lines
// (11119).
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Handlers.h"
#include "NewsCatalog.h"
#include "net/MessageBodies.h"

namespace {

// The catalogue of the server's trading date (the HTTP server builds the
// same one from the same universe and date).
const CSimNewsCatalog& Catalog(CSimServer& server)
{
    // Holds one catalogue per server, built at its first request and kept until the process ends.
    // Each sits behind its own pointer, so the reference handed out stays valid after the lock is
    // released and when other servers join the map.
    static std::mutex lock;
    static std::map<const CSimServer*, std::unique_ptr<CSimNewsCatalog>> catalogs;
    std::lock_guard<std::mutex> guard(lock);
    auto& p = catalogs[&server];
    if (!p) {
        p = std::make_unique<CSimNewsCatalog>(server.Universe(), server.Clock().Date());
        p->SetClock(&server.Clock());
    }
    return *p;
}

// Keeps the low 16 bits, so -1 goes out as 0xFFFF.
void PutShort(std::vector<BYTE>& out, int v) { AppendNetWord(out, static_cast<WORD>(static_cast<int16_t>(v))); }
void PutLong(std::vector<BYTE>& out, long long v) { AppendNetLong(out, static_cast<DWORD>(static_cast<int32_t>(v))); }
// Reads the most significant byte first and does not check the length, so the caller has to test
// the body's size beforehand.
int GetLong(std::span<const BYTE> b, size_t at) { return static_cast<int>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]); }
// The result has no sign (0 to 65535), so a row count read with it cannot be negative.
int GetShort(std::span<const BYTE> b, size_t at) { return b[at] << 8 | b[at + 1]; }

// The width counts bytes: longer text is cut, shorter text is filled with spaces.
void PutField(std::vector<BYTE>& out, const std::string& text, size_t width)
{
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    out.insert(out.end(), f.begin(), f.end());
}

struct WireHeadline
{
    int nCategory;
    const SimNewsItem* pItem;
    std::string strTitle;
};

// The news window's category codes, given in turn to the main news.
const char* const kWindowCodes[] = {"ZX1", "ZX3", "ZX5", "ZX7", "ZX8", "Z", "ZX9", "ZX10", "ZX11",
                                    "ZX12", "ZX16", "ZX17", "ZX18", "ZX19", "ZX20", "ZX21", "ZX23"};

// The headlines of the items (they outlive the headlines).
std::vector<WireHeadline> Headlines(const std::vector<SimNewsItem>& items)
{
    std::vector<WireHeadline> out;
    // Main and F9 items share this counter, so the 18th of them gets ZX1 again. It runs before any
    // filtering, so a request's category, stock or dates do not change a title's prefix.
    int nMain = 0;
    for (const SimNewsItem& item : items) {
        switch (item.nKind) {
        case SIM_NEWS_MAIN:
        case SIM_NEWS_F9:
            out.push_back({100, &item, std::string(kWindowCodes[nMain++ % std::size(kWindowCodes)]) + "-" + item.strTitle});
            break;
        case SIM_NEWS_STOCK: out.push_back({200, &item, item.strTitle}); break;
        case SIM_NEWS_MARKET: out.push_back({300, &item, item.strTitle}); break;
        case SIM_NEWS_RESEARCH: out.push_back({400, &item, item.strTitle}); break;
        case SIM_NEWS_MARQUEE: out.push_back({500, &item, "播报-Z" + item.strTitle}); break;
        // Other kinds get no headline, yet HandleNewsText still finds them by id and date.
        default: break;
        }
    }
    return out;
}

void HandleNewsTitles(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    // The body holds the from and to dates (4 bytes each), category (2), stock code (10) and row
    // count (2); a shorter one gets no answer.
    if (body.size() < 22) return;
    const int nFrom = GetLong(body, 0), nTo = GetLong(body, 4);
    const int nCategory = GetShort(body, 8);
    std::string code(reinterpret_cast<const char*>(body.data() + 10), 10);
    while (!code.empty() && (code.back() == ' ' || code.back() == '\0')) code.pop_back();
    const int nCount = GetShort(body, 20);
    // A blank code becomes -1, which turns the stock filter off; "0600000" becomes 600000.
    const int nFullCode = code.empty() ? -1 : std::atoi(code.c_str());
    std::vector<WireHeadline> rows;
    // Only what is published by the clock's moment.
    const std::vector<SimNewsItem> items = Catalog(server).Items();
    // The rows point into items, so that vector must stay unchanged until the reply is built.
    for (const WireHeadline& h : Headlines(items)) {
        if (nCategory != 0 && h.nCategory != nCategory) continue;
        if (nFullCode >= 0 && h.pItem->nFullCode != nFullCode) continue;
        if (h.pItem->nDate < nFrom || h.pItem->nDate > nTo) continue;
        rows.push_back(h);
    }
    const int nTotal = static_cast<int>(rows.size());
    // With 40 matches and a count of 15, the head reports a total of 40 and 15 rows follow.
    const int n = std::min(nCount, nTotal);
    std::vector<BYTE> out;
    PutShort(out, nCategory);
    PutField(out, code, 10);
    out.push_back(0);
    PutShort(out, nTotal);
    PutShort(out, 0);
    PutShort(out, n);
    // The first n matches go out in reverse of the catalogue's order: for n = 3, rows 2, 1, 0.
    for (int i = n - 1; i >= 0; --i) {
        const WireHeadline& h = rows[static_cast<size_t>(i)];
        // The id travels as a 32-bit number, and HandleNewsText compares it with the same
        // conversion of strId.
        PutLong(out, std::atoll(h.pItem->strId.c_str()));
        PutLong(out, h.pItem->nDate);
        PutShort(out, static_cast<int>(h.strTitle.size()));
        out.insert(out.end(), h.strTitle.begin(), h.strTitle.end());
        char field[16];
        std::snprintf(field, sizeof(field), "%07d", h.pItem->nFullCode);
        // Full code 0 is sent as ten spaces, 600000 as "0600000" and three spaces.
        PutField(out, h.pItem->nFullCode ? field : "", 10);
    }
    server.Send(conn, request.dwSerial, request.wType == 11300 ? 11301 : 11118, 0, out);
}

// Lines of at most 70 bytes, never ending inside a double-byte character.
void AppendLines(std::vector<std::string>& lines, const std::string& text)
{
    size_t at = 0;
    // The body runs before the test, so an empty text still gives one empty line.
    do {
        size_t n = 0;
        while (at + n < text.size() && n < 70) n += static_cast<unsigned char>(text[at + n]) >= 0x81 ? 2 : 1;
        // A lead byte at the very end of the text counts as two and takes n one past it, hence the
        // min.
        lines.push_back(text.substr(at, std::min(n, text.size() - at)));
        at += n;
    } while (at < text.size());
}

void HandleNewsText(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    if (body.size() < 10) return;
    const int nId = GetLong(body, 0), nDate = GetLong(body, 4), nWanted = GetShort(body, 8);
    std::vector<std::string> lines;
    for (const SimNewsItem& item : Catalog(server).Items()) {
        // Both id and date must match, and the first such item wins. With no match the reply still
        // goes out, with a total of 0.
        if (std::atoll(item.strId.c_str()) != nId || item.nDate != nDate) continue;
        lines.push_back(item.strTitle);
        for (const std::string& p : item.paragraphs) AppendLines(lines, "　　" + p);
        break;
    }
    const int nTotal = static_cast<int>(lines.size());
    const int n = std::min(nWanted, nTotal);
    std::vector<BYTE> out;
    PutLong(out, nId);
    PutLong(out, nDate);
    PutShort(out, nTotal);
    PutShort(out, 0);
    PutShort(out, n);
    for (int i = 0; i < n; ++i) {
        PutShort(out, static_cast<int>(lines[i].size()));
        out.insert(out.end(), lines[i].begin(), lines[i].end());
    }
    server.Send(conn, request.dwSerial, 11120, 0, out);
}

}  // namespace

SimHandler NewsHandlerOf(WORD wType)
{
    switch (wType) {
    case 11119: return &HandleNewsText;
    // Every type but 11119 lands here, and HandleNewsTitles picks the reply type from the
    // request's own.
    default: return &HandleNewsTitles;
    }
}
