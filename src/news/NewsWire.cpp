/*
 * Builds the request bodies for headlines and news texts and decodes their replies, with numbers
 * sent high byte first. Replies are read through a bounds-checked cursor whose failure sticks, so
 * a decoder can read several fields and test once. A reply too short for its leading fields is
 * refused, while one that breaks off among its rows keeps the rows already read.
 */
#include "news/NewsWire.h"

#include <algorithm>
#include <cstring>

#include "data/GbkField.h"

namespace {

// A failed read returns 0 or a null pointer and moves the position to the end, so later reads of
// one byte or more fail too. Ok() never becomes true again.
class CReader
{
public:
    CReader(const BYTE* p, int n) : m_p(p), m_n(n < 0 ? 0 : n) {}
    bool Has(int n) const { return n >= 0 && m_at + n <= m_n; }
    int Short()
    {
        if (!Has(2)) return Fail();
        const int v = static_cast<int16_t>((m_p[m_at] << 8) | m_p[m_at + 1]);
        m_at += 2;
        return v;
    }
    // Undoes the sign extension of Short(): the bytes FF FE give 65534, not -2, so a length is
    // never negative.
    unsigned UShort() { return static_cast<uint16_t>(Short()); }
    int Long()
    {
        if (!Has(4)) return Fail();
        const uint32_t v = (uint32_t(m_p[m_at]) << 24) | (uint32_t(m_p[m_at + 1]) << 16) | (uint32_t(m_p[m_at + 2]) << 8) |
                           m_p[m_at + 3];
        m_at += 4;
        return static_cast<int>(v);
    }
    const BYTE* Bytes(int n)
    {
        if (!Has(n)) {
            Fail();
            return nullptr;
        }
        const BYTE* p = m_p + m_at;
        m_at += n;
        return p;
    }
    bool Ok() const { return m_bOk; }

private:
    int Fail()
    {
        m_bOk = false;
        m_at = m_n;
        return 0;
    }
    const BYTE* m_p;
    int m_n;
    int m_at = 0;
    bool m_bOk = true;
};

void PutShort(std::vector<BYTE>& out, int v)
{
    out.push_back(static_cast<BYTE>(v >> 8));
    out.push_back(static_cast<BYTE>(v));
}

void PutLong(std::vector<BYTE>& out, int v)
{
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<BYTE>(static_cast<uint32_t>(v) >> s));
}

}  // namespace

// Cuts to nMax bytes without splitting a two-byte character. One ASCII letter and two such
// characters make 5 bytes; with a limit of 4 the result has 3. A lead byte at the very end counts
// as one byte.
CString CutGbk(const std::string& text, int nMax)
{
    int n = 0;
    const int nSize = static_cast<int>(text.size());
    while (n < nSize) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        const int nChar = (c >= 0x81 && c <= 0xFE && n + 1 < nSize) ? 2 : 1;
        if (n + nChar > nMax) break;
        n += nChar;
    }
    return CString(text.substr(0, n));
}

// The body is always 22 bytes: 4 + 4 + 2 + 10 + 2, the code filling a fixed field of ten.
std::vector<BYTE> BuildHeadlineRequest(int nDateFrom, int nDateTo, int nCategory, const CString& strCode, int nCount)
{
    std::vector<BYTE> out;
    PutLong(out, nDateFrom);
    PutLong(out, nDateTo);
    PutShort(out, nCategory);
    BYTE code[10];
    PadFixedText(code, strCode, 10);
    out.insert(out.end(), code, code + 10);
    PutShort(out, nCount);
    return out;
}

// Keeps the text from the Z of the first "-Z" onwards: "AB-Z12" becomes "Z12".
CString ApplyZRule(const CString& strTitle)
{
    const int n = strTitle.Find("-Z");
    return n < 0 ? strTitle : strTitle.Mid(n + 1);
}

BOOL DecodeHeadlineReply(const BYTE* pBody, int nLength, HeadlineReply& out)
{
    out = HeadlineReply();
    CReader r(pBody, nLength);
    out.nCategory = static_cast<int>(r.UShort());
    const BYTE* pCode = r.Bytes(10);
    r.Bytes(1);
    out.nTotal = r.Short();
    out.nFirst = r.Short();
    out.nCount = r.Short();
    if (!r.Ok()) return FALSE;
    out.strCode = CleanGbkText(pCode, 10);
    // A negative number still counts as a decoded reply, but one without rows.
    if (out.nTotal < 0 || out.nFirst < 0 || out.nCount < 0) return TRUE;
    out.nLast = std::min(out.nFirst + out.nCount, out.nTotal);
    // Rows arrive with the highest index first: total 50, first 20 and count 30 give indexes 49
    // down to 20.
    for (int i = out.nLast - 1; i >= out.nFirst; --i) {
        NewsTitleRecord rec{};
        rec.nCategory = static_cast<int16_t>(out.nCategory);
        rec.nNewsId = r.Long();
        rec.nDate = r.Long();
        const int nTitle = static_cast<int>(r.UShort());
        const BYTE* pTitle = r.Bytes(nTitle);
        const BYTE* pRowCode = r.Bytes(10);
        // Tested before the pointers are used, as they are null after a failed read.
        if (!r.Ok()) break;
        CString strTitle = CutGbk(std::string(reinterpret_cast<const char*>(pTitle), strnlen(reinterpret_cast<const char*>(pTitle), nTitle)), 255);
        if (out.nCategory == 500) strTitle = ApplyZRule(strTitle);
        // Copies no terminator; the zeros after the text come from the value-initialised record.
        std::memcpy(rec.szTitle, strTitle.GetString(), static_cast<size_t>(strTitle.GetLength()));
        std::memcpy(rec.szCode, pRowCode, 10);
        out.rows.emplace_back(i, rec);
    }
    return TRUE;
}

std::vector<BYTE> BuildNewsTextRequest(int nNewsId, int nDate, int nWanted)
{
    std::vector<BYTE> out;
    PutLong(out, nNewsId);
    PutLong(out, nDate);
    PutShort(out, nWanted);
    return out;
}

BOOL DecodeNewsTextReply(const BYTE* pBody, int nLength, NewsTextReply& out)
{
    out = NewsTextReply();
    CReader r(pBody, nLength);
    out.nNewsId = r.Long();
    out.nDate = r.Long();
    out.nTotal = r.Short();
    if (!r.Ok()) return FALSE;
    out.nFirst = static_cast<int>(r.UShort());
    out.nCount = static_cast<int>(r.UShort());
    // Id, date and total alone are a valid reply, with no lines.
    if (!r.Ok()) {
        out.nFirst = out.nCount = 0;
        return TRUE;
    }
    for (int i = 0; i < out.nCount; ++i) {
        const int nLen = static_cast<int>(r.UShort());
        const BYTE* p = r.Bytes(nLen);
        if (!r.Ok()) break;
        out.lines.push_back(CutGbk(std::string(reinterpret_cast<const char*>(p), nLen), 80));
    }
    return TRUE;
}
