// Request 11015: the latest records of one stock's bars for a period, as a
// paged table asks for them: the bars the charts get (hands and thousands of
// yuan); the answer goes out in as many messages as the asked records need,
// each naming the index of its first record.
#include <algorithm>
#include <cmath>

#include "ChartMarket.h"
#include "Handlers.h"
#include "net/MessageBodies.h"

// Turns a stock code, a period and a count into a run of fixed-size binary bar records. The
// handler fetches the whole bar series once, numbers its tail from 0, and cuts the asked end of it
// into messages that each repeat the same head. A request too short to read gets no answer, while
// one without bars still gets a head alone.
constexpr WORD MSG_HIS_TABLE = 11015;
constexpr WORD MSG_HIS_TABLE_REPLY = 11016;

namespace {

// Bytes written by the head lambda: 4+2+4+1+2+2+2. It must change along with that lambda, since
// the message split relies on it.
constexpr size_t kHead = 17;
// Seven 4-byte fields: date, four prices, amount and volume.
constexpr size_t kRecord = 28;

// Clamping comes before rounding so the narrowing to 32 bits cannot overflow; negatives go out as
// two's complement.
DWORD WireInt(double v)
{
    return static_cast<DWORD>(static_cast<int32_t>(std::llround(std::clamp(v, -2147483648.0, 2147483647.0))));
}

}  // namespace

void HandleHistoryTable(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    DWORD dwCode = 0;
    if (body.size() < 8 || !ReadNetLong(body, 0, dwCode)) {
        server.Verbose("malformed history-table request (serial %u) ignored", request.dwSerial);
        return;
    }
    const int nPeriod = body[4] << 8 | body[5];
    const int nCount = body[6] << 8 | body[7];
    const SimStock* pStock = server.Universe().Find(static_cast<int>(dwCode));
    const std::vector<SimBar> bars = pStock && nPeriod >= 1 && nPeriod <= 9
                                         ? SharedChartMarket(server).Bars(pStock->nFullCode, nPeriod, server.Clock().Now())
                                         : std::vector<SimBar>();
    // The cap keeps totals and indexes within a signed 16-bit word; nSkip passes over the bars at
    // the front beyond it.
    const int nTotal = static_cast<int>(std::min<size_t>(bars.size(), 32767));
    const size_t nSkip = bars.size() - static_cast<size_t>(nTotal);
    const double dPreClose = pStock ? pStock->dPreClose : 0;

    auto head = [&](int nFirst, int nRecords) {
        std::vector<BYTE> out;
        AppendNetLong(out, dwCode);
        AppendNetWord(out, static_cast<WORD>(nPeriod));
        AppendNetLong(out, static_cast<DWORD>(std::llround(dPreClose * 1000)));
        out.push_back(0);
        AppendNetWord(out, static_cast<WORD>(nTotal));
        AppendNetWord(out, static_cast<WORD>(nFirst));
        AppendNetWord(out, static_cast<WORD>(nRecords));
        return out;
    };
    if (nTotal == 0) {
        // First index -1 goes out as 0xFFFF, with zero records.
        server.Send(conn, request.dwSerial, MSG_HIS_TABLE_REPLY, 0, head(-1, 0));
        return;
    }
    // A count of 0 is taken as 1; with 500 bars and a count of 120 the first index is 380.
    const int nFirst = std::max(0, nTotal - std::max(nCount, 1));
    const int nPerMessage = static_cast<int>((static_cast<size_t>(MAX_BODY_SIZE) - kHead) / kRecord);
    for (int at = nFirst; at < nTotal; at += nPerMessage) {
        const int n = std::min(nPerMessage, nTotal - at);
        std::vector<BYTE> out = head(at, n);
        for (int i = at; i < at + n; ++i) {
            // Wire indexes start after the skipped bars, so nSkip is added back here.
            const SimBar& b = bars[nSkip + static_cast<size_t>(i)];
            AppendNetLong(out, static_cast<DWORD>(b.nDate));
            for (double v : {b.open, b.high, b.low, b.close}) AppendNetLong(out, WireInt(v * 1000));
            AppendNetLong(out, WireInt(b.amount));
            AppendNetLong(out, WireInt(b.volume));
        }
        server.Send(conn, request.dwSerial, MSG_HIS_TABLE_REPLY, 0, out);
    }
    server.Verbose("history table serial %u: %d of %d records from %d", request.dwSerial, nTotal - nFirst, nTotal,
                   nFirst);
}
