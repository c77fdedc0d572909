// The news replies of the quote server: headlines (11118 and 11301), a news
// item's text lines (11120) and a stock's F10 basic figures (11122, with the
// single-stock page's 11261 form), each decoded from the received body alone.
#include <cstring>

#include "FuzzTarget.h"
#include "data/StockBasics.h"
#include "news/NewsWire.h"

namespace {

void CheckHeadlines(const BYTE* p, int n)
{
    HeadlineReply reply;
    if (!DecodeHeadlineReply(p, n, reply)) return;
    fuzz::FuzzCheck(reply.strCode.GetLength() <= 10, "the code text stays within its field");
    // Each row holds at least its id, date, title length and code.
    fuzz::FuzzCheck(reply.rows.size() * 20 <= static_cast<size_t>(n), "no more rows than the body holds");
    for (const auto& [nIndex, record] : reply.rows) {
        fuzz::FuzzCheck(nIndex >= reply.nFirst && nIndex < reply.nLast, "rows lie in the reply's range");
        fuzz::FuzzCheck(strnlen(record.szTitle, sizeof(record.szTitle)) <= 255, "titles end within 255 bytes");
        fuzz::FuzzCheck(record.nCategory == static_cast<int16_t>(reply.nCategory), "rows carry the category");
    }
}

void CheckText(const BYTE* p, int n)
{
    NewsTextReply reply;
    if (!DecodeNewsTextReply(p, n, reply)) return;
    fuzz::FuzzCheck(reply.lines.size() <= static_cast<size_t>(reply.nCount), "no more lines than announced");
    fuzz::FuzzCheck(reply.lines.size() * 2 <= static_cast<size_t>(n), "no more lines than the body holds");
    for (const CString& s : reply.lines) fuzz::FuzzCheck(s.GetLength() <= 80, "lines are at most 80 bytes");
}

void CheckF10Base(const BYTE* p, int n)
{
    StockBasicsReply reply;
    if (!DecodeStockBasicsReply(p, n, reply)) {
        fuzz::FuzzCheck(n < 380, "a whole body decodes");
        return;
    }
    fuzz::FuzzCheck(reply.strBasicText.GetLength() <= 100, "the text stays within 100 bytes");
    fuzz::FuzzCheck(reply.strAdvice.GetLength() <= 256, "the advice stays within 256 bytes");
    fuzz::FuzzCheck(reply.bRatios == (n >= 392), "the ratios are read when the body holds them");
    // The F10 pane's reply is the page's without the ratios: the figures
    // before them read alike.
    StockBasicsReply head;
    fuzz::FuzzCheck(DecodeStockBasicsReply(p, 380, head) && !head.bRatios, "the figures up to the advice decode");
    fuzz::FuzzCheck(head.nFullCode == reply.nFullCode && head.nReportDate == reply.nReportDate &&
                        head.fTotalShares == reply.fTotalShares && head.fFloatShares == reply.fFloatShares &&
                        head.fEps == reply.fEps && head.fNavPerShare == reply.fNavPerShare &&
                        head.strBasicText == reply.strBasicText && head.strAdvice == reply.strAdvice,
                    "both replies read the same figures");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t kind = in.Byte();
    const int nCut = in.Word() % 300;
    const std::string body = in.Rest();
    const auto* p = reinterpret_cast<const BYTE*>(body.data());
    const int n = static_cast<int>(body.size());
    switch (kind % 3) {
    case 0: CheckHeadlines(p, n); break;
    case 1: CheckText(p, n); break;
    default: CheckF10Base(p, n); break;
    }
    const CString cut = CutGbk(body, nCut);
    fuzz::FuzzCheck(cut.GetLength() <= nCut, "a cut text is at most the limit");
    return 0;
}
