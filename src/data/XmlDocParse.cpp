// Parsing: one pass over the text that records the elements in the element
// store, recovering from mismatched and missing end tags.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/XmlDoc.h"
#include "data/XmlScanner.h"

using namespace xmlscan;

struct CXmlDoc::OpenElement
{
    int iRec;
    int nNameStart;
    int nNameLength;
};

namespace {

// FNV-1a, extended a byte at a time: the prefixes of an end tag's name are
// hashed in one pass over it instead of each from its start.
constexpr uint64_t kNameHashStart = 14695981039346656037ull;
inline uint64_t NameHashStep(uint64_t h, char c)
{
    return (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}
uint64_t NameHash(const char* p, int n)
{
    uint64_t h = kNameHashStart;
    for (int i = 0; i < n; ++i)
        h = NameHashStep(h, p[i]);
    return h;
}

}  // namespace

void CXmlDoc::SizeStore(int nRecords)
{
    // Every segment but the last is full; the last holds what the room needs.
    // Records are written whole when they are taken, so the room starts raw.
    const int nSegments = (nRecords + SEGMENT_SIZE - 1) >> SEGMENT_BITS;
    if (static_cast<int>(m_segments.capacity()) < nSegments)
        m_segments.reserve(2 * static_cast<size_t>(nSegments) + 4);
    for (int s = 0; s < nSegments; ++s) {
        const int nWant = std::min<int>(SEGMENT_SIZE, nRecords - s * SEGMENT_SIZE);
        const int nHave = (s < static_cast<int>(m_segments.size()))
                              ? std::min<int>(SEGMENT_SIZE, m_nRoom - s * SEGMENT_SIZE)
                              : 0;
        if (s >= static_cast<int>(m_segments.size())) {
            m_segments.emplace_back(new ElemRecord[nWant]);
        } else if (nHave < nWant) {
            std::unique_ptr<ElemRecord[]> grown(new ElemRecord[nWant]);
            std::copy(m_segments[s].get(), m_segments[s].get() + nHave, grown.get());
            m_segments[s] = std::move(grown);
        }
    }
    m_nRoom = nRecords;
}

int CXmlDoc::NewRecord()
{
    if (m_iFree >= m_nRoom) {
        // 1.5 times the records in use, at most to the end of the next segment.
        int nRoom = m_iFree + m_iFree / 2 + 1;
        const int nSegmentEnd = ((m_iFree >> SEGMENT_BITS) + 1) << SEGMENT_BITS;
        if (nRoom > nSegmentEnd)
            nRoom = nSegmentEnd;
        SizeStore(nRoom);
    }
    return m_iFree++;
}

BOOL CXmlDoc::IsWellFormed() const
{
    const ElemRecord& doc = Rec(0);
    return !(doc.nLevelFlags & FLAG_ILL_FORMED) && doc.iChild && !Rec(doc.iChild).iNext;
}

// Closes stack[nFirst..] as not ended, innermost first: each gives up its
// children to the element it lies in, which ends with all of them under
// iNewParent, the element left open below them.
void CXmlDoc::CloseNotEnded(std::vector<OpenElement>& stack, size_t nFirst, int iNewParent, const char* pszEndTag,
                            int nEndTagOffset, CString& strError)
{
    if (nFirst >= stack.size())
        return;
    const char* p = m_strDoc.GetString();
    if (strError.IsEmpty()) {
        const OpenElement& top = stack.back();
        const CString strName(p + top.nNameStart, top.nNameLength);
        if (pszEndTag)
            strError.Format("End tag '%s' at offset %d does not match start tag '%s' at offset %d", pszEndTag,
                            nEndTagOffset, strName.GetString(), Rec(top.iRec).nStart);
        else
            strError.Format("Element '%s' at offset %d not ended", strName.GetString(), Rec(top.iRec).nStart);
    }
    for (size_t j = stack.size(); j-- > nFirst;) {
        const int iElem = stack[j].iRec;
        const int iOuter = j > nFirst ? stack[j - 1].iRec : iNewParent;
        ElemRecord& e = Rec(iElem);
        e.nEndTagLength = 0;
        e.nLength = e.nStartTagLength;
        e.nLevelFlags |= FLAG_NOT_ENDED;
        if (e.nLevelFlags & FLAG_MISMATCH) {
            e.nLevelFlags &= ~static_cast<unsigned>(FLAG_MISMATCH);
            Rec(iOuter).nLevelFlags |= FLAG_MISMATCH;
        }
        // An open element is the last child of the element around it, so its
        // children follow it directly.
        if (const int iFirstChild = e.iChild) {
            const int iLastChild = Rec(iFirstChild).iPrev;
            e.iChild = 0;
            e.iNext = iFirstChild;
            Rec(iFirstChild).iPrev = iElem;
            Rec(iFirstChild).nLevelFlags &= ~static_cast<unsigned>(FLAG_FIRST_CHILD);
            Rec(Rec(iOuter).iChild).iPrev = iLastChild;
        }
    }
    // Everything moved now follows the outermost closed element.
    for (int i = Rec(stack[nFirst].iRec).iNext; i; i = Rec(i).iNext)
        Rec(i).iParent = iNewParent;
    Rec(0).nLevelFlags |= FLAG_ILL_FORMED;
    stack.resize(nFirst);
}

BOOL CXmlDoc::Parse()
{
    SetPos(0, 0, 0);
    m_iFree = 1;
    const char* p = m_strDoc.GetString();
    const int n = m_strDoc.GetLength();
    m_segments.clear();
    m_nRoom = 0;
    SizeStore(n / 64 + 8);
    Rec(0) = ElemRecord{0, n, 0, 0, 0, 0, 0, 0, 0};

    CString strError;
    if (n == 0) {
        strError = "Empty document";
    } else {
        std::vector<OpenElement> stack;
        // Open elements by the hash of their name, so that an end tag nothing
        // matches is known at once instead of after a walk down the whole
        // stack (a hash that only collides costs that walk, nothing more).
        std::unordered_map<uint64_t, int> openNames;
        int iParent = 0;
        auto markError = [&](const CString& text) {
            Rec(0).nLevelFlags |= FLAG_ILL_FORMED;
            Rec(iParent).nLevelFlags |= FLAG_MISMATCH;
            if (strError.IsEmpty())
                strError = text;
        };

        Node node;
        for (int pos = 0; pos < n; pos += node.nLength) {
            ScanNode(p, n, pos, node);
            if (node.kind == NODE_END_OF_DOC || node.nLength <= 0)
                break;
            if (node.kind == NODE_ERROR) {
                markError(CString(node.strError));
            } else if (node.kind == NODE_START_TAG) {
                const int iElem = NewRecord();
                ElemRecord& e = Rec(iElem);
                e = ElemRecord{node.nStart, node.nLength, node.nLength, 0,
                               static_cast<unsigned>(stack.size()) & LEVEL_MASK, iParent, 0, 0, 0};
                ElemRecord& parent = Rec(iParent);
                if (!parent.iChild) {
                    parent.iChild = iElem;
                    e.iPrev = iElem;
                    e.nLevelFlags |= FLAG_FIRST_CHILD;
                } else {
                    ElemRecord& first = Rec(parent.iChild);
                    const int iLast = first.iPrev;
                    Rec(iLast).iNext = iElem;
                    e.iPrev = iLast;
                    first.iPrev = iElem;
                }
                if (!node.bEmptyElement) {
                    stack.push_back({iElem, node.nNameStart, node.nNameLength});
                    ++openNames[NameHash(p + node.nNameStart, node.nNameLength)];
                    iParent = iElem;
                }
            } else if (node.kind == NODE_END_TAG) {
                const std::string endName(p + node.nNameStart, node.nNameLength);
                // An open element matches when its name is the end tag's name
                // or a part of it cut before one of " =/[]".
                bool bOpen = false;
                uint64_t hPrefix = kNameHashStart;
                for (size_t k = 1; k <= endName.size() && !bOpen; ++k) {
                    hPrefix = NameHashStep(hPrefix, endName[k - 1]);
                    if (k < endName.size() && !std::strchr(" =/[]", endName[k]))
                        continue;
                    const auto it = openNames.find(hPrefix);
                    bOpen = it != openNames.end() && it->second > 0;
                }
                size_t nFound = stack.size();
                if (bOpen) {
                    while (nFound-- > 0) {
                        const OpenElement& o = stack[nFound];
                        if (NameMatches(p + o.nNameStart, o.nNameLength, endName.c_str()))
                            break;
                    }
                }
                if (nFound < stack.size()) {
                    for (size_t j = nFound; j < stack.size(); ++j)
                        --openNames[NameHash(p + stack[j].nNameStart, stack[j].nNameLength)];
                    const int iElem = stack[nFound].iRec;
                    CloseNotEnded(stack, nFound + 1, iElem, endName.c_str(), node.nStart + 1, strError);
                    ElemRecord& e = Rec(iElem);
                    e.nLength = node.nStart + node.nLength - e.nStart;
                    e.nEndTagLength = node.nLength;
                    stack.pop_back();
                    iParent = e.iParent;
                } else {
                    CString text;
                    text.Format("No start tag for end tag '%s' at offset %d", endName.c_str(), node.nStart);
                    markError(text);
                }
            }
        }
        CloseNotEnded(stack, 0, 0, nullptr, 0, strError);
    }

    if (strError.IsEmpty()) {
        const int iRoot = Rec(0).iChild;
        if (!iRoot)
            strError = "No root element";
        else if (Rec(iRoot).iNext)
            strError = "Root element has sibling";
    }
    SetPos(0, 0, 0);
    if (!m_strResult.IsEmpty() && !strError.IsEmpty())
        m_strResult += ", ";
    m_strResult += strError;
    return IsWellFormed();
}
