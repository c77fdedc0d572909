// What the single-stock page asks: 11261 its stock's capital and financial
// figures (the 392-byte reply; 11121, the same figures up to the advice text,
// is answered with the news requests).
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

void PutText(std::vector<BYTE>& out, const std::string& s, size_t nWidth)
{
    const size_t n = std::min(s.size(), nWidth);
    out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), nWidth - n, 0);
}

// The figures of a code with the three ratios.
std::vector<BYTE> BasicsReply(const CUniverse& universe, int nFullCode, bool bRatios)
{
    std::vector<BYTE> out;
    const SimStock* s = universe.Find(nFullCode);
    PutInt(out, nFullCode);
    // Capitals in millions of shares x 100 (the client divides by 100).
    const double dFloat = s ? s->dFloatShares : 0;
    PutInt(out, static_cast<long long>(dFloat * 160));
    PutInt(out, static_cast<long long>(dFloat * 100));
    PutInt(out, static_cast<long long>((s ? s->dEps : 0) * 1000));
    PutInt(out, static_cast<long long>(((s ? s->dEps : 0) * 8 + 2.5) * 1000));
    PutInt(out, 20250930);
    PutText(out, s ? s->strName + "主营业务" : std::string(), 100);
    PutText(out, s && !s->bIndex ? "谨慎持有，关注量能变化。" : std::string(), 256);
    if (bRatios) {
        const double dEps = s && s->dEps > 0 ? s->dEps : 0.01;
        PutInt(out, static_cast<long long>((s ? s->dPreClose : 0) / dEps * 1000));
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

void HandleStockBasics(CSimServer& server, SimConnection& conn, const ReqHeader& request, std::span<const BYTE> body)
{
    if (body.size() < 4) return;
    const std::vector<BYTE> out = BasicsReply(server.Universe(), BodyCode(body), request.wType == 11261);
    server.Send(conn, request.dwSerial, request.wType, 0, out);
}
