// The node scanner of the XML document class: one node (text, tag, comment,
// ...) at a time over GBK text, stepping double-byte characters whole.
// Internal to XmlDoc*.cpp.
#pragma once

#include <string>

namespace xmlscan {

enum NodeKind {
    NODE_END_OF_DOC,
    NODE_WHITESPACE,
    NODE_TEXT,
    NODE_START_TAG,
    NODE_END_TAG,
    NODE_PROCESSING,
    NODE_COMMENT,
    NODE_CDATA,
    NODE_DOCTYPE,
    NODE_DECLARATION,
    NODE_ERROR,  // malformed markup; strError says why
};

struct Node
{
    NodeKind kind = NODE_END_OF_DOC;
    int nStart = 0;
    int nLength = 0;
    // Tag name of start and end tags.
    int nNameStart = 0;
    int nNameLength = 0;
    // A start tag closed by "/>".
    bool bEmptyElement = false;
    // Set for errors and for nodes that run off the end of the text.
    std::string strError;
};

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes of the character at pos: 2 for a GBK lead byte with a valid trail
// byte inside the text, else 1.
inline int CharLength(const char* p, int n, int pos)
{
    const unsigned char c = static_cast<unsigned char>(p[pos]);
    if (c >= 0x81 && c <= 0xFE && pos + 1 < n) {
        const unsigned char t = static_cast<unsigned char>(p[pos + 1]);
        if (t >= 0x40 && t <= 0xFE && t != 0x7F)
            return 2;
    }
    return 1;
}

// Scans the node at pos of the text p[0, n).
void ScanNode(const char* p, int n, int pos, Node& node);

// Compares the name of length nNameLen at pName with the sought name: equal
// bytes over the name's length, after which sought ends or goes on with one
// of " =/[]".
bool NameMatches(const char* pName, int nNameLen, const char* pszSought);

// Appends p[a, b) to out with the five entities and character references
// 1-255 decoded.
void AppendUnescaped(const char* p, int a, int b, std::string& out);

}  // namespace xmlscan
