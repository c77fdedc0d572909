// Request 11015: the latest records of one stock's bars for a period, as a
// paged table asks for them. The bars are generated from the stock's
// previous close, one deterministic walk per stock and period; the answer
// goes out in as many messages as the asked records need, each naming the
// index of its first record.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "Handlers.h"
#include "net/MessageBodies.h"

constexpr WORD MSG_HIS_TABLE = 11015;
constexpr WORD MSG_HIS_TABLE_REPLY = 11016;

namespace {

constexpr size_t kHead = 17;
constexpr size_t kRecord = 28;

// Records the server offers per period 1..9.
int TotalOf(int nPeriod)
{
    static const int kTotals[9] = {1200, 250, 60, 20, 6, 960, 320, 160, 80};
    return nPeriod >= 1 && nPeriod <= 9 ? kTotals[nPeriod - 1] : 0;
}

// The weekday dates before and including the date, oldest first.
std::vector<int> TradingDays(int nDate, int nCount)
{
    std::tm tm = {};
    tm.tm_year = nDate / 10000 - 1900;
    tm.tm_mon = nDate / 100 % 100 - 1;
    tm.tm_mday = nDate % 100;
    tm.tm_hour = 12;
    std::vector<int> days;
    while (static_cast<int>(days.size()) < nCount) {
        std::time_t t = std::mktime(&tm);
        std::tm* p = std::localtime(&t);
        if (p->tm_wday != 0 && p->tm_wday != 6)
            days.push_back((p->tm_year + 1900) * 10000 + (p->tm_mon + 1) * 100 + p->tm_mday);
        tm.tm_mday -= 1;
    }
    std::reverse(days.begin(), days.end());
    return days;
}

// The time of record i of the period (YYYYMMDD, or MMDDHHMM for minutes).
std::vector<int> TimesOf(int nPeriod, int nDate, int nTotal)
{
    std::vector<int> times;
    if (nPeriod <= 5) {
        static const int kStep[5] = {1, 5, 21, 63, 250};
        std::vector<int> days = TradingDays(nDate, nTotal * kStep[nPeriod - 1]);
        for (int i = 0; i < nTotal; ++i) times.push_back(days[static_cast<size_t>((i + 1) * kStep[nPeriod - 1] - 1)]);
        return times;
    }
    static const int kMinutes[4] = {5, 15, 30, 60};
    const int nStep = kMinutes[nPeriod - 6];
    const int nPerDay = 240 / nStep;
    std::vector<int> days = TradingDays(nDate, (nTotal + nPerDay - 1) / nPerDay);
    std::vector<int> all;
    for (int d : days)
        for (int k = 1; k <= nPerDay; ++k) {
            int m = k * nStep;  // minutes into the session
            int hhmm = m <= 120 ? 930 + (m / 60) * 100 + m % 60 : 1300 + ((m - 120) / 60) * 100 + (m - 120) % 60;
            if (hhmm % 100 >= 60) hhmm += 40;
            all.push_back(d % 10000 * 10000 + hhmm);
        }
    times.assign(all.end() - nTotal, all.end());
    return times;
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
    const int nTotal = pStock ? TotalOf(nPeriod) : 0;
    const std::vector<int> times = nTotal > 0 ? TimesOf(nPeriod, server.Clock().Date(), nTotal) : std::vector<int>();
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
        server.Send(conn, request.dwSerial, MSG_HIS_TABLE_REPLY, 0, head(-1, 0));
        return;
    }
    // A walk from the oldest record that ends near the previous close.
    std::vector<double> closes(static_cast<size_t>(nTotal));
    double p = dPreClose;
    for (int i = nTotal - 1; i >= 0; --i) {
        closes[static_cast<size_t>(i)] = p;
        p = std::max(0.5, p * (1 + (SimUnit(SimHash(dwCode, static_cast<unsigned>(nPeriod), static_cast<unsigned>(i))) - 0.5) * 0.04));
    }
    const int nFirst = std::max(0, nTotal - std::max(nCount, 1));
    const int nPerMessage = static_cast<int>((static_cast<size_t>(MAX_BODY_SIZE) - kHead) / kRecord);
    for (int at = nFirst; at < nTotal; at += nPerMessage) {
        const int n = std::min(nPerMessage, nTotal - at);
        std::vector<BYTE> out = head(at, n);
        for (int i = at; i < at + n; ++i) {
            const double c = closes[static_cast<size_t>(i)];
            const double o = i > 0 ? closes[static_cast<size_t>(i - 1)] : c;
            const double h = std::max(o, c) * 1.01, l = std::min(o, c) * 0.99;
            const double vol = 1000 + 9000 * SimUnit(SimHash(dwCode, static_cast<unsigned>(i), 7));
            AppendNetLong(out, static_cast<DWORD>(times[static_cast<size_t>(i)]));
            for (double v : {o, h, l, c}) AppendNetLong(out, static_cast<DWORD>(std::llround(v * 1000)));
            AppendNetLong(out, static_cast<DWORD>(std::llround(vol * c * 100)));
            AppendNetLong(out, static_cast<DWORD>(std::llround(vol)));
        }
        server.Send(conn, request.dwSerial, MSG_HIS_TABLE_REPLY, 0, out);
    }
    server.Verbose("history table serial %u: %d of %d records from %d", request.dwSerial, nTotal - nFirst, nTotal,
                   nFirst);
}
