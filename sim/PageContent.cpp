// A stock's capital and financial figures: 11261 of the single-stock page
// (the 392-byte reply with the three ratios) and 11121 of the F10 basic-data
// block and the index page (the same body up to the advice text).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "Handlers.h"
#include "HttpContent.h"
#include "Universe.h"
#include "net/MessageBodies.h"

namespace {

void PutInt(std::vector<BYTE>& out, long long v)
{
    AppendNetLong(out, static_cast<DWORD>(static_cast<int32_t>(v)));
}

// Fixed-width texts of these replies are NUL-padded.
void PutText(std::vector<BYTE>& out, const std::string& s, size_t nWidth)
{
    const size_t n = std::min(s.size(), nWidth);
    out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), nWidth - n, 0);
}

// The figures of a stock, the three ratios last when asked. They agree with
// the company basics of the data server: total capital 1.5 times the float.
std::vector<BYTE> BasicsReply(const SimStock& s, int nTradeDate, bool bRatios)
{
    std::vector<BYTE> out;
    PutInt(out, s.nFullCode);
    // Capitals in the stock record's unit times 100 (the client divides by 100).
    PutInt(out, std::llround(s.dFloatShares * 150));
    PutInt(out, std::llround(s.dFloatShares * 100));
    PutInt(out, std::llround(s.dEps * 1000));
    PutInt(out, std::llround((2.5 + s.dEps * 4) * 1000));
    // The last annual report before the trading date.
    PutInt(out, (nTradeDate / 10000 - 1) * 10000 + 1231);
    PutText(out, s.strName + "主营业务稳定", 100);
    PutText(out, s.bIndex ? std::string() : std::string("谨慎持有，关注量能变化。"), 256);
    if (bRatios) {
        const double dEps = s.dEps > 0 ? s.dEps : 0.01;
        PutInt(out, std::llround(s.dPreClose / dEps * 1000));
        PutInt(out, 2350);
        PutInt(out, 1000);
    }
    return out;
}

int BodyCode(std::span<const BYTE> body)
{
    return body.size() >= 4 ? static_cast<int>(body[0] << 24 | body[1] << 16 | body[2] << 8 | body[3]) : 0;
}

}  // namespace

bool FailUnknownCode(CSimServer& server, SimConnection& conn, const ReqHeader& request, int nFullCode)
{
    if (server.Universe().Find(nFullCode)) return false;
    server.Verbose("request %u of unknown code %d failed", request.wType, nFullCode);
    server.Send(conn, request.dwSerial, static_cast<WORD>(request.wType + 1), REQ_FLAG_FAILED, std::span<const BYTE>());
    return true;
}

void HandleStockBasics(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    if (body.size() < 4) return;
    const WORD wReply = static_cast<WORD>(request.wType + 1);
    const int nFullCode = BodyCode(body);
    // A code the market does not know fails, rather than answering zeros.
    if (FailUnknownCode(server, conn, request, nFullCode)) return;
    const SimStock* pStock = server.Universe().Find(nFullCode);
    const std::vector<BYTE> out = BasicsReply(*pStock, server.Clock().Date(), request.wType == 11261);
    server.Send(conn, request.dwSerial, wReply, 0, out);
}
