/*
 * Splits XML text in a caller's buffer into nodes, one per ScanNode call, with no state kept
 * between calls. ScanNode resets the caller's Node, settles end of text, whitespace and text
 * itself, and hands anything that starts with "<" to ScanMarkup, which picks a scanner by the
 * characters that follow. Each scanner sets a kind and a length counted from nStart, so the next
 * node begins at nStart + nLength. A node that runs off the end carries an error text, which
 * ScanNode finally turns into NODE_ERROR. NameMatches and AppendUnescaped stand apart from the
 * scan and work on ranges already found.
 */
#include "data/XmlScanner.h"

#include <cstdio>
#include <cstring>

namespace xmlscan {

namespace {

// First position at or after pos where the ASCII text what starts, -1 if none.
int FindText(const char* p, int n, int pos, const char* what)
{
    const int len = static_cast<int>(std::strlen(what));
    // Whole characters are stepped because "]" (0x5D) is also a legal GBK trail byte: a bytewise
    // search for "]]>" could match in the middle of a character. The bound keeps memcmp inside the
    // text.
    for (int i = pos; i + len <= n; i += CharLength(p, n, i)) {
        if (std::memcmp(p + i, what, len) == 0)
            return i;
    }
    return -1;
}

// End of a tag name that starts at pos: whitespace, "/" or ">".
int TagNameEnd(const char* p, int n, int pos)
{
    int i = pos;
    while (i < n && !IsSpace(p[i]) && p[i] != '/' && p[i] != '>')
        i += CharLength(p, n, i);
    return i < n ? i : n;
}

// fmt must take a string and then an int, in that order. A text longer than the buffer is cut, not
// overrun.
void SetError(Node& node, const char* fmt, const char* what, int offset)
{
    char buf[128];
    std::snprintf(buf, sizeof(buf), fmt, what, offset);
    node.strError = buf;
}

// The node ends with the terminator searched from 'from', or runs off the end.
void EndAt(const char* p, int n, int from, const char* term, const char* unterminatedName, Node& node)
{
    const int i = FindText(p, n, from, term);
    if (i < 0) {
        // The node takes all the remaining text, so the scan after it meets the end of the
        // document. The kind is left for ScanNode to change.
        node.nLength = n - node.nStart;
        SetError(node, "%s at offset %d unterminated", unterminatedName, node.nStart);
    } else {
        // For "<!--a-->" at 0 the terminator is found at 5, so the length is 5 + 3 - 0 = 8.
        node.nLength = i + static_cast<int>(std::strlen(term)) - node.nStart;
    }
}

// Malformed markup: runs to the next "<" or to its terminator, whichever
// comes first.
void ErrorNode(const char* p, int n, const char* what, const char* term, Node& node)
{
    node.kind = NODE_ERROR;
    SetError(node, "Incorrect %s at offset %d", what, node.nStart);
    const int len = static_cast<int>(std::strlen(term));
    // Starting past the node's own "<" makes every error node at least one byte long, so a caller
    // always moves on. In "<5 <b>" the node is the 3 bytes before the second "<".
    for (int i = node.nStart + 1; i < n; i += CharLength(p, n, i)) {
        if (p[i] == '<') {
            node.nLength = i - node.nStart;
            return;
        }
        if (i + len <= n && std::memcmp(p + i, term, len) == 0) {
            node.nLength = i + len - node.nStart;
            return;
        }
    }
    node.nLength = n - node.nStart;
    // Replaces the "Incorrect" text set at the top, since neither a "<" nor the terminator came.
    SetError(node, "%s at offset %d unterminated", "tag", node.nStart);
}

void ScanStartTag(const char* p, int n, Node& node)
{
    node.kind = NODE_START_TAG;
    node.nNameStart = node.nStart + 1;
    const int nameEnd = TagNameEnd(p, n, node.nNameStart);
    node.nNameLength = nameEnd - node.nNameStart;
    // Ends at the first ">" outside a quoted value.
    char quote = 0;
    int i = nameEnd;
    for (; i < n; i += CharLength(p, n, i)) {
        const char c = p[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    if (i >= n) {
        node.nLength = n - node.nStart;
        SetError(node, "%s at offset %d unterminated", "Element tag", node.nStart);
        return;
    }
    node.nLength = i + 1 - node.nStart;
    const int slash = i - 1;
    // The slash counts only right after the name, a space or a closing quote: <a/> and <a b="1"/>
    // are empty elements, while in <a b=1/> it belongs to the unquoted value.
    if (slash > node.nStart && p[slash] == '/') {
        const char before = p[slash - 1];
        node.bEmptyElement = slash == nameEnd || IsSpace(before) || before == '"' || before == '\'';
    }
}

void ScanDoctype(const char* p, int n, Node& node)
{
    node.kind = NODE_DOCTYPE;
    // A nested "<" opens a declaration of the internal subset, closed by its ">".
    int depth = 0;
    // Starts past "<!" so that the doctype's own "<" is not counted. In "<!DOCTYPE a [<!ELEMENT b
    // ANY>]>" the depth goes to 1 and back to 0, and the last ">" ends the node.
    for (int i = node.nStart + 2; i < n; i += CharLength(p, n, i)) {
        if (p[i] == '<') {
            ++depth;
        } else if (p[i] == '>') {
            if (depth == 0) {
                node.nLength = i + 1 - node.nStart;
                return;
            }
            --depth;
        }
    }
    node.nLength = n - node.nStart;
    SetError(node, "%s at offset %d unterminated", "Doctype", node.nStart);
}

void ScanMarkup(const char* p, int n, Node& node)
{
    const int pos = node.nStart;
    const char c1 = pos + 1 < n ? p[pos + 1] : '\0';
    const unsigned char u1 = static_cast<unsigned char>(c1);
    if (pos + 1 < n && c1 == '/') {
        node.kind = NODE_END_TAG;
        node.nNameStart = pos + 2;
        const int nameEnd = TagNameEnd(p, n, node.nNameStart);
        node.nNameLength = nameEnd - node.nNameStart;
        EndAt(p, n, nameEnd, ">", "Element end tag", node);
    } else if (pos + 1 < n && (c1 == ':' || c1 == '_' || (c1 >= 'A' && c1 <= 'Z') || (c1 >= 'a' && c1 <= 'z') || u1 >= 0x7B)) {
        // Bytes from 0x7B up include the GBK lead bytes, so a tag name may start with a Chinese
        // character. A digit or "-" falls through to the error at the end.
        ScanStartTag(p, n, node);
    } else if (pos + 1 < n && c1 == '?') {
        node.kind = NODE_PROCESSING;
        // The search starts after the opening "?", so "<?>" does not count as closed by its own
        // question mark.
        EndAt(p, n, pos + 2, "?>", "Processing instruction", node);
    } else if (pos + 2 < n && c1 == '!') {
        const char c2 = p[pos + 2];
        const char c3 = pos + 3 < n ? p[pos + 3] : '\0';
        if (c2 == '-') {
            if (c3 != '-')
                return ErrorNode(p, n, "comment tag", "-->", node);
            node.kind = NODE_COMMENT;
            // Likewise the opening dashes cannot serve as part of the terminator: "<!-->" is still
            // open.
            EndAt(p, n, pos + 4, "-->", "Comment", node);
        } else if (c2 == '[') {
            if (c3 != 'C')
                return ErrorNode(p, n, "tag", "]]>", node);
            node.kind = NODE_CDATA;
            EndAt(p, n, pos + 3, "]]>", "CDATA Section", node);
        } else if (c2 == 'D') {
            ScanDoctype(p, n, node);
        } else if (c2 == 'E' || c2 == 'A' || c2 == 'N') {
            node.kind = NODE_DECLARATION;
            EndAt(p, n, pos + 2, ">", "Doctype", node);
        } else {
            ErrorNode(p, n, "! tag", ">", node);
        }
    } else if (pos + 1 < n && c1 == '!') {
        ErrorNode(p, n, "! tag", ">", node);
    } else {
        ErrorNode(p, n, "tag name character", ">", node);
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Value of a character reference p[a, b) (after "&#", before ";"), -1 when
// it is not a number.
long ReferenceValue(const char* p, int a, int b)
{
    const bool bHex = a < b && p[a] == 'x';
    if (bHex)
        ++a;
    if (a >= b)
        return -1;
    // The caller passes at most 7 characters, so the largest values are 9999999 and 0xFFFFFF and a
    // long cannot overflow. "x41" gives 4 * 16 + 1 = 65.
    long value = 0;
    for (int i = a; i < b; ++i) {
        const int d = bHex ? HexDigit(p[i]) : ((p[i] >= '0' && p[i] <= '9') ? p[i] - '0' : -1);
        if (d < 0)
            return -1;
        value = value * (bHex ? 16 : 10) + d;
    }
    return value;
}

}  // namespace

void ScanNode(const char* p, int n, int pos, Node& node)
{
    node = Node();
    node.nStart = pos;
    if (pos >= n) {
        node.kind = NODE_END_OF_DOC;
        return;
    }
    if (p[pos] != '<') {
        // One character that is not a space makes the whole run text, leading blanks included: "
        // a<b>" gives a text node of length 3.
        node.kind = NODE_WHITESPACE;
        int i = pos;
        while (i < n && p[i] != '<') {
            if (!IsSpace(p[i]))
                node.kind = NODE_TEXT;
            i += CharLength(p, n, i);
        }
        node.nLength = (i < n ? i : n) - pos;
        return;
    }
    ScanMarkup(p, n, node);
    if (!node.strError.empty() && node.kind != NODE_ERROR)
        node.kind = NODE_ERROR;
}

bool NameMatches(const char* pName, int nNameLen, const char* pszSought)
{
    if (!pszSought)
        return false;
    for (int i = 0; i < nNameLen; ++i) {
        // The test for '\0' stops the loop at the end of a sought name shorter than the tag's,
        // before anything past it is read.
        if (pszSought[i] != pName[i] || pszSought[i] == '\0')
            return false;
    }
    // A path can be passed as it stands: the name "a" matches "a/b" and "a[2]" but not "ab".
    const char next = pszSought[nNameLen];
    return next == '\0' || std::strchr(" =/[]", next) != nullptr;
}

void AppendUnescaped(const char* p, int a, int b, std::string& out)
{
    static const struct
    {
        const char* text;
        int len;
        char ch;
    } kEntities[] = {{"&lt;", 4, '<'}, {"&amp;", 5, '&'}, {"&gt;", 4, '>'}, {"&apos;", 6, '\''}, {"&quot;", 6, '"'}};

    int i = a;
    while (i < b) {
        const char* amp = static_cast<const char*>(std::memchr(p + i, '&', b - i));
        if (!amp) {
            out.append(p + i, b - i);
            return;
        }
        const int at = static_cast<int>(amp - p);
        out.append(p + i, at - i);
        i = at;
        bool bDone = false;
        // Decoded text is not looked at again, so "&amp;lt;" becomes "&lt;" and not "<".
        for (const auto& e : kEntities) {
            if (i + e.len <= b && std::memcmp(p + i, e.text, e.len) == 0) {
                out += e.ch;
                i += e.len;
                bDone = true;
                break;
            }
        }
        if (bDone)
            continue;
        if (i + 1 < b && p[i + 1] == '#') {
            // Up to 7 characters, then ";".
            const int digits = i + 2;
            for (int j = digits + 1; j <= digits + 7 && j < b; ++j) {
                if (p[j] != ';')
                    continue;
                const long value = ReferenceValue(p, digits, j);
                // Values outside one byte stay as written: "&#65;" becomes "A", "&#300;" is copied
                // through unchanged.
                if (value >= 1 && value <= 255) {
                    out += static_cast<char>(value);
                    i = j + 1;
                    bDone = true;
                }
                break;
            }
            if (bDone)
                continue;
        }
        // An "&" that starts nothing known is kept, and stepping over it lets the search go on
        // behind it.
        out += '&';
        ++i;
    }
}

}  // namespace xmlscan
