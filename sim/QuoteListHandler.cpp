// Request 11010: a quote-list page. The body names a sector (a type mask, or
// explicit full codes), a sort field and direction, the first and end rows
// and the columns. The answer is the page of the sorted sector (kind 0); the
// request stands under the same serial until type 0 withdraws it. The client
// takes a pushed row only for a stock it shows, so as the quotes move (once a
// simulated minute) the page goes out whole again when other stocks or
// another order are on it (the open reorders a page sorted by the change),
// and otherwise the rows of that page whose values moved go out (kind 1).
//
// Units of the values sent: prices * 1000, ratios * 100 (the scales of the
// client's field table); volumes in shares (indexes in hands); amounts in
// tens of yuan (indexes in units of 100000 yuan), so that the list shows
// 万元 for stocks and 亿 for indexes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Handlers.h"
#include "SentPage.h"
#include "StandingRequests.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "net/MessageBodies.h"

constexpr WORD MSG_QUOTE_LIST = 11010;
constexpr WORD MSG_QUOTE_LIST_REPLY = 11011;

namespace {

constexpr int kMaxRows = 100;
constexpr short kIndicatorField = -100;

struct ListRequest
{
    DWORD dwKey = 0;
    std::vector<DWORD> codes;
    short nSortField = -1;
    BYTE cSortDir = 0;
    WORD wEnd = 0;
    WORD wFirst = 0;
    std::vector<short> columns;
};

WORD ReadWord(std::span<const BYTE> body, size_t at)
{
    return static_cast<WORD>(body[at] << 8 | body[at + 1]);
}

bool ParseRequest(std::span<const BYTE> body, ListRequest& out)
{
    if (body.size() < 6 || !ReadNetLong(body, 0, out.dwKey)) return false;
    const size_t n = ReadWord(body, 4);
    size_t at = 6;
    if (body.size() < at + 4 * n + 9) return false;
    for (size_t i = 0; i < n; ++i, at += 4) {
        DWORD code = 0;
        ReadNetLong(body, at, code);
        out.codes.push_back(code);
    }
    out.nSortField = static_cast<short>(ReadWord(body, at));
    out.cSortDir = body[at + 2];
    out.wEnd = ReadWord(body, at + 3);
    out.wFirst = ReadWord(body, at + 5);
    const size_t c = ReadWord(body, at + 7);
    at += 9;
    if (body.size() < at + 2 * c) return false;
    for (size_t j = 0; j < c; ++j, at += 2) out.columns.push_back(static_cast<short>(ReadWord(body, at)));
    return true;
}

// The quotes of every security at one minute of the simulated day, as stock
// records of the client (so sorting and derived values are the client's own).
class CSnapshot
{
public:
    const std::vector<std::unique_ptr<CGoods>>& Stocks() const { return m_stocks; }
    // The minute of the simulated day the quotes are taken at.
    int Minute() const { return m_nMinute; }
    CGoods* Find(int nFullCode) const
    {
        auto it = std::lower_bound(m_stocks.begin(), m_stocks.end(), nFullCode,
                                   [](const std::unique_ptr<CGoods>& g, int code) { return g->GetFullCode() < code; });
        return it != m_stocks.end() && (*it)->GetFullCode() == nFullCode ? it->get() : nullptr;
    }

    void Refresh(CSimServer& server)
    {
        const int nMinute = server.Clock().Now() / 100;
        if (nMinute == m_nMinute && !m_stocks.empty()) return;
        m_nMinute = nMinute;
        const bool bFirst = m_stocks.empty();
        const auto& universe = server.Universe().Stocks();
        if (bFirst) m_stocks.reserve(universe.size());
        std::vector<unsigned char> record;
        for (size_t i = 0; i < universe.size(); ++i) {
            const SimStock& s = universe[i];
            if (bFirst) {
                auto g = std::make_unique<CGoods>();
                g->m_cMarket = static_cast<signed char>(s.nFullCode / 1000000);
                g->m_nCode = s.nFullCode % 1000000;
                g->SetName(s.strName.c_str(), static_cast<int>(std::min<size_t>(s.strName.size(), GOODS_NAME_SIZE)));
                g->SetTypeMask();
                g->CalcKind();
                g->m_fFloatShares = static_cast<float>(s.dFloatShares);
                g->m_fEps = static_cast<float>(s.dEps);
                m_stocks.push_back(std::move(g));
            }
            CGoods& g = *m_stocks[i];
            if (!server.Model().BuildRecord(s.nFullCode, server.Clock().Now(), record)) continue;
            SimGoodsFromRecord(record, server.Clock().Now(), g);
        }
    }

private:
    int m_nMinute = -1;
    std::vector<std::unique_ptr<CGoods>> m_stocks;
};

CSnapshot& Snapshot()
{
    static CSnapshot snapshot;
    return snapshot;
}

// The integer the wire carries for a field of a stock.
int RawValue(CGoods& g, short nField)
{
    return ToWireValue(g, nField);
}

void PutLong(std::vector<BYTE>& out, DWORD v)
{
    AppendNetLong(out, v);
}

// One row record: full code, previous close, the columns.
void AppendRow(std::vector<BYTE>& out, CGoods& g, const std::vector<short>& columns)
{
    PutLong(out, static_cast<DWORD>(g.GetFullCode()));
    PutLong(out, static_cast<DWORD>(RawValue(g, FIELD_PRECLOSE)));
    for (short nField : columns) {
        if (nField == FIELD_NAME) {
            out.insert(out.end(), g.m_szName, g.m_szName + GOODS_NAME_SIZE);
        } else {
            PutLong(out, static_cast<DWORD>(RawValue(g, nField)));
        }
    }
}

size_t RowSize(const std::vector<short>& columns)
{
    size_t n = 8;
    for (short f : columns) n += f == FIELD_NAME ? 8 : 4;
    return n;
}

// The sector in the order the request asks for.
std::vector<CGoods*> SortedSector(const ListRequest& req)
{
    CSnapshot& snap = Snapshot();
    std::vector<CGoods*> sector;
    if (req.dwKey != 0) {
        for (const auto& g : snap.Stocks())
            if (g->m_nTypeMask & static_cast<int>(req.dwKey)) sector.push_back(g.get());
    } else {
        for (DWORD code : req.codes)
            if (CGoods* g = snap.Find(static_cast<int>(code))) sector.push_back(g);
    }
    const signed char cDir = static_cast<signed char>(req.cSortDir);
    if (req.nSortField == FIELD_NAME || (req.nSortField != kIndicatorField && cDir != 0)) {
        std::stable_sort(sector.begin(), sector.end(),
                         [&](CGoods* a, CGoods* b) { return a->Compare(*b, req.nSortField, cDir == 0 ? 1 : cDir) < 0; });
    }
    return sector;
}

// The page rows of a request: [first, end) of the sorted sector, at most
// 100 and as many as fit one message.
std::vector<CGoods*> PageRows(const ListRequest& req, const std::vector<CGoods*>& sector)
{
    std::vector<CGoods*> rows;
    const size_t nFit = (static_cast<size_t>(MAX_BODY_SIZE) - 18) / RowSize(req.columns);
    for (size_t i = req.wFirst; i < req.wEnd && i < sector.size(); ++i) {
        if (rows.size() >= static_cast<size_t>(kMaxRows) || rows.size() >= nFit) break;
        rows.push_back(sector[i]);
    }
    return rows;
}

// The head: the request's fields echoed (or, as --list-head asks, 13 bytes
// of zeros or 0xFF in their place), the total, the kind and the row count.
std::vector<BYTE> ReplyHead(const SimOptions& options, const ListRequest& req, size_t nTotal, BYTE cKind, size_t nRows)
{
    std::vector<BYTE> out;
    if (!options.listHead.empty()) {
        out.assign(13, options.listHead == "ff" ? 0xFF : 0);
    } else {
        PutLong(out, req.dwKey);
        AppendNetWord(out, static_cast<WORD>(req.nSortField));
        out.push_back(req.cSortDir);
        AppendNetWord(out, req.wEnd);
        AppendNetWord(out, req.wFirst);
        AppendNetWord(out, static_cast<WORD>(req.columns.size()));
    }
    AppendNetWord(out, static_cast<WORD>(std::min<size_t>(nTotal, 0xFFFF)));
    out.push_back(cKind);
    AppendNetWord(out, static_cast<WORD>(nRows));
    return out;
}

}  // namespace

struct QuoteListState
{
    ListRequest request;
    // The minute of the quotes the page was last looked at with.
    int nMinute = -1;
    // The rows of the last whole page sent, by full code, and their bytes.
    CSentPage sent;
};

namespace {

// The page of a request as the quotes now stand: the whole page (kind 0)
// when its rows are not the ones the client holds (the first answer, or the
// sorted order put other stocks or another order on it), else the held rows
// that moved (kind 1); nothing when none moved.
void SendPage(CSimServer& server, SimConnection& conn, DWORD dwSerial, QuoteListState& state)
{
    CSnapshot& snap = Snapshot();
    snap.Refresh(server);
    if (snap.Minute() == state.nMinute) return;
    state.nMinute = snap.Minute();
    const std::vector<CGoods*> sector = SortedSector(state.request);
    const std::vector<CGoods*> rows = PageRows(state.request, sector);
    std::vector<int> codes;
    std::vector<std::vector<BYTE>> records(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        codes.push_back(rows[i]->GetFullCode());
        AppendRow(records[i], *rows[i], state.request.columns);
    }
    bool bWhole = false;
    size_t nRows = 0;
    const std::vector<BYTE> body = state.sent.Update(std::move(codes), std::move(records), bWhole, nRows);
    if (!bWhole && nRows == 0) return;
    std::vector<BYTE> out = ReplyHead(server.Options(), state.request, sector.size(), bWhole ? 0 : 1, nRows);
    out.insert(out.end(), body.begin(), body.end());
    if (bWhole)
        server.Verbose("quote list serial %u: %zu of %zu rows from %u", dwSerial, nRows, sector.size(),
                       state.request.wFirst);
    server.Send(conn, dwSerial, MSG_QUOTE_LIST_REPLY, 0, out);
}

}  // namespace

void HandleQuoteList(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    auto state = std::make_shared<QuoteListState>();
    if (!ParseRequest(body, state->request)) {
        server.Verbose("malformed quote-list request (serial %u, %zu bytes) ignored", request.dwSerial, body.size());
        return;
    }
    conn.quoteLists[request.dwSerial] = state;
    SendPage(server, conn, request.dwSerial, *state);
}

void PushQuoteLists(CSimServer& server, SimConnection& conn)
{
    for (auto& [serial, state] : conn.quoteLists) SendPage(server, conn, serial, *state);
}
