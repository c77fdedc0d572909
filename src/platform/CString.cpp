/*
 * Works on one std::string, m_str, which holds the raw bytes. Searches, replacements, right trims
 * and case changes walk from the front through NextChar, because only a walk that begins on a
 * character can tell a trail byte from an ASCII one; a start position passed in must therefore lie
 * on a character boundary. Extraction, Insert and Delete clamp their arguments to the text instead
 * of failing. GetBuffer and ReleaseBuffer form a pair around direct writes into m_str.
 */
#include "platform/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Byte offset of the character that follows the one at i.
inline int NextChar(const std::string& s, int i)
{
    // A lead byte at the very end counts as one byte, so the result never passes s.size().
    if (IsGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < static_cast<int>(s.size()))
        return i + 2;
    return i + 1;
}

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool InSet(const char* set, char c)
{
    // strchr also finds the terminator, so NUL is excluded first; a null set matches nothing.
    return c != '\0' && set && std::strchr(set, c) != nullptr;
}

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

// Pads the text with NULs up to nMinLength but never shortens it. Call ReleaseBuffer after
// writing, or the padding stays part of the text; the pointer is void once the string reallocates.
char* CString::GetBuffer(int nMinLength)
{
    if (nMinLength > GetLength())
        m_str.resize(nMinLength, '\0');
    // The caller may write one byte past the text (the terminator).
    m_str.reserve(m_str.size() + 1);
    return m_str.data();
}

char* CString::GetBufferSetLength(int nLength)
{
    m_str.resize(nLength > 0 ? nLength : 0, '\0');
    return m_str.data();
}

// Only shortens: a length greater than the current one leaves the text as it is.
void CString::ReleaseBuffer(int nNewLength)
{
    if (nNewLength < 0) {
        size_t n = std::strlen(m_str.c_str());
        m_str.resize(n);
    } else if (nNewLength <= GetLength()) {
        m_str.resize(nNewLength);
    }
}

void CString::FormatV(const char* fmt, va_list args)
{
    if (!fmt) { m_str.clear(); return; }
    va_list copy;
    // The first vsnprintf uses up its list, so it works on a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) { m_str.clear(); return; }
    // n excludes the terminator, so 255 bytes still fit in small and 256 go to big. m_str changes
    // only after formatting, so its own text may be an argument.
    if (n < static_cast<int>(sizeof small)) { m_str.assign(small, n); return; }
    std::string big(n + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, args);
    big.resize(n);
    m_str = std::move(big);
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(const char* fmt, ...)
{
    CString tail;
    va_list args;
    va_start(args, fmt);
    tail.FormatV(fmt, args);
    va_end(args);
    m_str += tail.m_str;
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength() - (nFirst < 0 ? 0 : nFirst));
}

CString CString::Mid(int nFirst, int nCount) const
{
    if (nFirst < 0) nFirst = 0;
    if (nCount < 0) nCount = 0;
    const int len = GetLength();
    if (nFirst > len) return CString();
    // Comparing with len - nFirst avoids the overflow that nFirst + nCount could cause for a huge
    // count.
    if (nCount > len - nFirst) nCount = len - nFirst;
    return CString(m_str.substr(nFirst, nCount));
}

CString CString::Left(int nCount) const
{
    if (nCount < 0) nCount = 0;
    if (nCount >= GetLength()) return *this;
    return CString(m_str.substr(0, nCount));
}

CString CString::Right(int nCount) const
{
    if (nCount < 0) nCount = 0;
    const int len = GetLength();
    if (nCount >= len) return *this;
    return CString(m_str.substr(len - nCount));
}

CString CString::SpanIncluding(const char* set) const
{
    int i = 0;
    while (i < GetLength() && InSet(set, m_str[i])) ++i;
    return Left(i);
}

CString CString::SpanExcluding(const char* set) const
{
    int i = 0;
    while (i < GetLength() && !InSet(set, m_str[i])) i = NextChar(m_str, i);
    return Left(std::min(i, GetLength()));
}

// Skips leading delimiters, takes the text up to the next one and leaves iStart just past that.
// For "a,,b" split at "," from 0, the calls give "a" (iStart 2), "b" (iStart 5), then an empty
// string with iStart -1. The last token still leaves iStart non-negative; only the following call
// reports the end.
CString CString::Tokenize(const char* delims, int& iStart) const
{
    const int len = GetLength();
    if (iStart < 0 || iStart >= len) { iStart = -1; return CString(); }
    int i = iStart;
    while (i < len && InSet(delims, m_str[i])) ++i;
    if (i >= len) { iStart = -1; return CString(); }
    int j = i;
    while (j < len && !InSet(delims, m_str[j])) j = NextChar(m_str, j);
    if (j > len) j = len;
    iStart = j + 1;
    return Mid(i, j - i);
}

int CString::Find(char ch, int nStart) const
{
    const int len = GetLength();
    if (nStart < 0) nStart = 0;
    if (nStart > len || ch == '\0') return -1;
    // Stepping by characters keeps a trail byte such as 0x5C from matching a backslash.
    for (int i = nStart; i < len; i = NextChar(m_str, i))
        if (m_str[i] == ch) return i;
    return -1;
}

int CString::Find(const char* sub, int nStart) const
{
    const int len = GetLength();
    if (nStart < 0) nStart = 0;
    if (nStart > len || !sub) return -1;
    const size_t n = std::strlen(sub);
    // An empty search text matches at the start position, even at the end of the text.
    if (n == 0) return nStart;
    for (int i = nStart; i + static_cast<int>(n) <= len; i = NextChar(m_str, i))
        if (m_str.compare(i, n, sub) == 0) return i;
    return -1;
}

int CString::ReverseFind(char ch) const
{
    // Scans from the front and keeps the last hit, since from the back a trail byte cannot be told
    // from a single byte.
    int found = -1;
    for (int i = 0; i < GetLength(); i = NextChar(m_str, i))
        if (m_str[i] == ch) found = i;
    return found;
}

int CString::FindOneOf(const char* set) const
{
    for (int i = 0; i < GetLength(); i = NextChar(m_str, i))
        if (InSet(set, m_str[i])) return i;
    return -1;
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    if (chOld == chNew) return 0;
    for (int i = 0; i < GetLength(); i = NextChar(m_str, i))
        if (m_str[i] == chOld) { m_str[i] = chNew; ++n; }
    return n;
}

int CString::Replace(const char* pszOld, const char* pszNew)
{
    if (!pszOld || !*pszOld) return 0;
    const std::string from(pszOld), to(pszNew ? pszNew : "");
    std::string out;
    int n = 0;
    int i = 0;
    const int len = GetLength();
    while (i < len) {
        // Inserted text goes to out and is not scanned again, so replacing "a" with "aa" ends.
        // Near the end compare sees a shorter piece, which cannot equal from.
        if (m_str.compare(i, from.size(), from) == 0) {
            out += to;
            i += static_cast<int>(from.size());
            ++n;
        } else {
            int next = std::min(NextChar(m_str, i), len);
            out.append(m_str, i, next - i);
            i = next;
        }
    }
    if (n) m_str = std::move(out);
    return n;
}

int CString::Remove(char ch)
{
    std::string out;
    int n = 0;
    for (int i = 0; i < GetLength();) {
        int next = std::min(NextChar(m_str, i), GetLength());
        // Only single-byte characters are removed; dropping half of a pair would change how the
        // bytes after it pair up.
        if (m_str[i] == ch && next == i + 1) { ++n; }
        else out.append(m_str, i, next - i);
        i = next;
    }
    m_str = std::move(out);
    return n;
}

int CString::Insert(int nIndex, char ch)
{
    char s[2] = {ch, '\0'};
    return Insert(nIndex, s);
}

int CString::Insert(int nIndex, const char* psz)
{
    if (nIndex < 0) nIndex = 0;
    if (nIndex > GetLength()) nIndex = GetLength();
    if (psz) m_str.insert(nIndex, psz);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    if (nIndex < 0) nIndex = 0;
    if (nCount > 0 && nIndex < GetLength())
        m_str.erase(nIndex, std::min(nCount, GetLength() - nIndex));
    return GetLength();
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && IsSpace(m_str[i])) ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char ch)
{
    size_t i = 0;
    while (i < m_str.size() && m_str[i] == ch) ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(const char* set)
{
    size_t i = 0;
    while (i < m_str.size() && InSet(set, m_str[i])) ++i;
    m_str.erase(0, i);
    return *this;
}

// Trimming from the right walks the characters from the front, so that the
// trail byte of a double-byte character is never taken for a trimmed byte.
template <typename Pred>
static void TrimRightIf(std::string& s, Pred trim)
{
    // keep is the end of the last character that stays: for "a b  " it is 3, so the inner blank
    // survives.
    size_t keep = 0;
    for (int i = 0; i < static_cast<int>(s.size());) {
        int next = std::min(NextChar(s, i), static_cast<int>(s.size()));
        if (!(next == i + 1 && trim(s[i]))) keep = next;
        i = next;
    }
    s.resize(keep);
}

CString& CString::TrimRight()
{
    TrimRightIf(m_str, IsSpace);
    return *this;
}

CString& CString::TrimRight(char ch)
{
    TrimRightIf(m_str, [ch](char c) { return c == ch; });
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    TrimRightIf(m_str, [set](char c) { return InSet(set, c); });
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

// Trail bytes can fall in the ASCII letter range; NextChar passes over them, and AsciiUpper leaves
// a lead byte unchanged.
CString& CString::MakeUpper()
{
    for (int i = 0; i < GetLength(); i = NextChar(m_str, i))
        m_str[i] = AsciiUpper(m_str[i]);
    return *this;
}

CString& CString::MakeLower()
{
    for (int i = 0; i < GetLength(); i = NextChar(m_str, i))
        m_str[i] = AsciiLower(m_str[i]);
    return *this;
}

CString& CString::MakeReverse()
{
    // Reverse by characters, keeping each double-byte character in order.
    std::vector<std::string_view> chars;
    for (int i = 0; i < GetLength();) {
        int next = std::min(NextChar(m_str, i), GetLength());
        chars.emplace_back(m_str.data() + i, next - i);
        i = next;
    }
    std::string out;
    out.reserve(m_str.size());
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
    // The views in chars point into m_str, so it is replaced only once out is complete.
    m_str = std::move(out);
    return *this;
}

int CString::Compare(const char* psz) const
{
    // Stops at the first NUL, while operator== compares the whole stored length.
    int r = std::strcmp(m_str.c_str(), psz ? psz : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* psz) const
{
    // ASCII letters fold; the two bytes of a double-byte character compare
    // exactly (its trail byte may look like a letter).
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
    bool trail = false;
    for (;; ++a, ++b) {
        unsigned char ca = *a, cb = *b;
        if (!trail) {
            ca = static_cast<unsigned char>(AsciiLower(char(ca)));
            cb = static_cast<unsigned char>(AsciiLower(char(cb)));
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
        // The bytes are equal at this point, so one flag tracks the pairing in both strings.
        trail = !trail && IsGbkLeadByte(ca);
    }
}

bool IsGbkText(std::string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) continue;
        // 0x80 and 0xFF fail as lead bytes, and so does a lead byte with nothing after it.
        if (!IsGbkLeadByte(c) || i + 1 >= s.size()) return false;
        const auto t = static_cast<unsigned char>(s[++i]);
        if (t < 0x40 || t == 0x7F || t == 0xFF) return false;
    }
    return true;
}
