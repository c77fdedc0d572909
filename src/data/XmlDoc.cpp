/*
 * Loads a text, has Parse index its elements, and answers queries by going from the record offsets
 * back into the held text. Record 0 is the document itself, and index 0 also means "none" in links
 * and positions. FindElement selects a child, EnterElement makes it the current element, and
 * LeaveElement climbs back; GetElementText and GetAttribute read the selected child. Setting a new
 * text parses again and resets the positions, so a walk must start over.
 */
#include "data/XmlDoc.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "data/XmlScanner.h"
#include "platform/File.h"

using namespace xmlscan;

CXmlDoc::CXmlDoc()
{
    // Parsing an empty text creates record 0, which FindElement reads even before a document is
    // loaded.
    SetDocument(nullptr);
}

CXmlDoc::~CXmlDoc() = default;

BOOL CXmlDoc::LoadFile(const CString& strPath)
{
    CFile file;
    // Cleared so that a failure which sets no error code does not report an older one.
    errno = 0;
    if (!file.Open(strPath, CFile::modeRead)) {
        const int err = errno;
        std::string text = err ? std::system_category().message(err) : std::string("Cannot open the file");
        const size_t eol = text.find_first_of("\r\n");
        if (eol != std::string::npos)
            text.resize(eol);
        m_strResult = CString(text);
        return FALSE;
    }
    const ULONGLONG nLength = file.GetLength();
    // Offsets and lengths in the records are int, so larger texts cannot be indexed.
    if (nLength >= 0x7FFFFFFF) {
        m_strResult = "File too large";
        return FALSE;
    }
    std::string text(static_cast<size_t>(nLength), '\0');
    UINT nRead = 0;
    // A read may deliver less than asked for; the loop goes on until the length is reached or
    // nothing more comes, and the text is then cut to what arrived.
    while (nRead < nLength) {
        const UINT n = file.Read(text.data() + nRead, static_cast<UINT>(nLength) - nRead);
        if (n == 0)
            break;
        nRead += n;
    }
    text.resize(nRead);
    m_strDoc = CString(std::move(text));
    // Must be set before Parse, which appends its first error, as in "120 bytes, No root element".
    m_strResult.Format("%s%d bytes", "", static_cast<int>(nRead));
    return Parse();
}

BOOL CXmlDoc::SetDocument(const char* pszDoc)
{
    m_strDoc = pszDoc ? pszDoc : "";
    m_strResult.Empty();
    return Parse();
}

void CXmlDoc::SetPos(int iParent, int iCurrent, int iChild)
{
    m_iParent = iParent;
    m_iCurrent = iCurrent;
    m_iChild = iChild;
    m_nPosType = iCurrent ? 1 : 0;
}

int CXmlDoc::FindSibling(int iParent, int iElem, const char* pszName) const
{
    // With an element given, the search starts after it, so repeated calls step through siblings
    // of the same name; with 0 it starts at the parent's first child.
    int i = iElem ? Rec(iElem).iNext : Rec(iParent).iChild;
    if (!pszName || !*pszName)
        return i;
    const char* p = m_strDoc.GetString();
    const int n = m_strDoc.GetLength();
    for (; i; i = Rec(i).iNext) {
        // The tag name runs up to whitespace or one of "<>=\/?!".
        const int nameStart = Rec(i).nStart + 1;
        int j = nameStart;
        // strchr also finds the terminating zero, so a zero byte in the text ends the name too.
        while (j < n && !IsSpace(p[j]) && !std::strchr("<>=\\/?!", p[j]))
            j += CharLength(p, n, j);
        if (j > n)
            j = n;
        if (NameMatches(p + nameStart, j - nameStart, pszName))
            return i;
    }
    return 0;
}

BOOL CXmlDoc::FindElement(const char* pszName)
{
    // Before any walking, the root becomes the current element, so the name is looked for among
    // the root's children and not compared with the root. The root stays current even when the
    // search then fails.
    if (!m_iCurrent) {
        const int iFirst = FindSibling(m_iParent, 0, nullptr);
        if (!iFirst)
            return FALSE;
        SetPos(m_iParent, iFirst, 0);
    }
    const int iFound = FindSibling(m_iCurrent, m_iChild, pszName);
    // A failed search leaves the selected child as it was.
    if (!iFound)
        return FALSE;
    const int iCurrent = Rec(iFound).iParent;
    SetPos(Rec(iCurrent).iParent, iCurrent, iFound);
    return TRUE;
}

BOOL CXmlDoc::EnterElement()
{
    if (!m_iCurrent)
        return FALSE;
    // The entered element starts with no child selected, so the next FindElement begins at its
    // first child.
    SetPos(m_iCurrent, m_iChild, 0);
    return TRUE;
}

BOOL CXmlDoc::LeaveElement()
{
    if (!m_iParent)
        return FALSE;
    // The element just left becomes the selected child again, and the next FindElement continues
    // after it.
    SetPos(Rec(m_iParent).iParent, m_iParent, m_iCurrent);
    return TRUE;
}

CString CXmlDoc::GetElementText() const
{
    if (!m_iChild)
        return CString();
    const ElemRecord& e = Rec(m_iChild);
    // Equal lengths mean that the element is empty or was never ended, so it has no content range.
    if (e.iChild || e.nLength == e.nStartTagLength)
        return CString();
    const char* p = m_strDoc.GetString();
    const int n = m_strDoc.GetLength();
    const int a = e.nStart + e.nStartTagLength;
    // For "<a>hi</a>" at offset 0 the lengths are 9, 3 and 4, so the content runs from 3 up to 5.
    int b = e.nStart + e.nLength - e.nEndTagLength;
    if (b > n)
        b = n;
    if (a >= b)
        return CString();

    std::string out;
    if (!std::memchr(p + a, '<', b - a)) {
        AppendUnescaped(p, a, b, out);
        return CString(std::move(out));
    }
    // Text nodes and CDATA sections; comments, instructions and other markup dropped.
    Node node;
    for (int pos = a; pos < b; pos += node.nLength) {
        // Passing b as the end of the text keeps the scan out of the end tag.
        ScanNode(p, b, pos, node);
        if (node.nLength <= 0)
            break;
        if (node.kind == NODE_TEXT) {
            AppendUnescaped(p, node.nStart, node.nStart + node.nLength, out);
        } else if (node.kind == NODE_CDATA) {
            // CDATA content is copied as it stands, without unescaping.
            const int from = node.nStart + 9;  // "<![CDATA["
            const int to = node.nStart + node.nLength - 3;  // "]]>"
            if (to > from)
                out.append(p + from, to - from);
        }
    }
    return CString(std::move(out));
}

// Walks the start tag token by token. A matching name is remembered in nMatch, and the next value
// token is its result; values of other attributes are skipped, so text inside them cannot match as
// a name.
CString CXmlDoc::GetAttribute(const char* pszName) const
{
    if (!m_iCurrent || !m_iChild)
        return CString();
    const char* p = m_strDoc.GetString();
    const int n = m_strDoc.GetLength();
    int pos = Rec(m_iChild).nStart + 1;
    bool bTagName = true;      // the first name token is the tag's own name
    bool bExpectValue = false; // the last token was "="
    int nMatch = -1, nMatchLength = 0;

    auto result = [&](int a, int b) {
        std::string out;
        AppendUnescaped(p, a, b, out);
        return CString(std::move(out));
    };
    auto ownName = [&]() { return nMatch >= 0 ? result(nMatch, nMatch + nMatchLength) : CString(); };

    for (;;) {
        while (pos < n && IsSpace(p[pos]))
            ++pos;
        if (pos >= n)
            return ownName();
        const char c = p[pos];
        int a = pos, b;
        bool bQuoted = false;
        if (c == '"' || c == '\'') {
            bQuoted = true;
            a = pos + 1;
            b = a;
            while (b < n && p[b] != c)
                b += CharLength(p, n, b);
            if (b > n)
                b = n;
            pos = b < n ? b + 1 : n;
        } else {
            // After "=" an unquoted value may contain the other stop characters: src=a/b?c=1 gives
            // "a/b?c=1".
            const char* stops = bExpectValue ? ">" : "=>/?";
            b = pos;
            while (b < n && !IsSpace(p[b]) && !std::strchr(stops, p[b]))
                b += CharLength(p, n, b);
            if (b > n)
                b = n;
            // This is how "=" becomes a token of its own, and it keeps the loop moving.
            if (b == pos)
                b = pos + 1;  // a token takes at least one character
            pos = b;
        }
        if (!bQuoted && (c == '/' || c == '>' || c == '?'))
            return ownName();  // the tag ends
        if (bQuoted || bExpectValue) {
            if (nMatch >= 0)
                return result(a, b);
            bExpectValue = false;
            continue;
        }
        if (b - a == 1 && c == '=') {
            bExpectValue = true;
            continue;
        }
        // Skipped so that asking for "item" on <item id="1"> does not match the tag.
        if (bTagName) {
            bTagName = false;
            continue;
        }
        // In <option selected value="1">, asking for "selected" ends here at "value" and returns
        // "selected".
        if (nMatch >= 0)
            return ownName();  // another name before any value
        if (NameMatches(p + a, b - a, pszName)) {
            nMatch = a;
            nMatchLength = b - a;
        }
    }
}
