// An XML document held as one GBK text plus an index of its elements. The
// text is parsed once when it is set; element texts and attributes are read
// from the text on demand. Walking keeps three positions: the parent, the
// current element and its current child, which FindElement moves among the
// current element's children.
#pragma once

#include <memory>
#include <vector>

#include "platform/CString.h"

class CXmlDoc
{
public:
    CXmlDoc();
    ~CXmlDoc();
    CXmlDoc(const CXmlDoc&) = delete;
    CXmlDoc& operator=(const CXmlDoc&) = delete;

    // Reads the whole file (a system path) as the document. TRUE when it was
    // read and is well-formed; a file that cannot be read leaves the document
    // held before as it was.
    BOOL LoadFile(const CString& strPath);
    // Takes the text (NULL = empty) as the document; TRUE when well-formed.
    BOOL SetDocument(const char* pszDoc);

    // Next child of the current element with that tag (NULL or "" = any),
    // made the current child.
    BOOL FindElement(const char* pszName = nullptr);
    BOOL EnterElement();
    BOOL LeaveElement();
    // Text content of the current child; empty for an element with children.
    CString GetElementText() const;
    // Attribute of the current child; empty when absent, its own name when
    // written without a value.
    CString GetAttribute(const char* pszName) const;

    // What the last load and parse found: the byte count and the first error.
    const CString& GetResult() const { return m_strResult; }

private:
    struct ElemRecord
    {
        int nStart;          // offset of the start tag's "<"
        int nLength;         // through the end tag's ">" (start tag only when empty or not ended)
        int nStartTagLength;
        int nEndTagLength;   // 0 for an empty or not ended element
        unsigned nLevelFlags;  // nesting level in the low 16 bits, flags above
        int iParent;
        int iChild;          // first child
        int iNext;
        int iPrev;           // the first child's prev names the last child
    };

    enum : unsigned {
        LEVEL_MASK = 0xFFFF,
        FLAG_FIRST_CHILD = 0x80000,
        FLAG_NOT_ENDED = 0x100000,
        FLAG_MISMATCH = 0x200000,
        FLAG_ILL_FORMED = 0x800000,  // on record 0
    };
    enum : int {
        SEGMENT_BITS = 16,
        SEGMENT_SIZE = 1 << SEGMENT_BITS,
    };

    struct OpenElement;

    ElemRecord& Rec(int i) { return m_segments[i >> SEGMENT_BITS][i & (SEGMENT_SIZE - 1)]; }
    const ElemRecord& Rec(int i) const { return m_segments[i >> SEGMENT_BITS][i & (SEGMENT_SIZE - 1)]; }
    void SizeStore(int nRecords);
    int NewRecord();

    BOOL Parse();
    void CloseNotEnded(std::vector<OpenElement>& stack, size_t nFirst, int iNewParent, const char* pszEndTag,
                       int nEndTagOffset, CString& strError);
    BOOL IsWellFormed() const;

    void SetPos(int iParent, int iCurrent, int iChild);
    int FindSibling(int iParent, int iElem, const char* pszName) const;

    CString m_strDoc;
    CString m_strResult;
    int m_iParent = 0;
    int m_iCurrent = 0;
    int m_iChild = 0;
    int m_iFree = 1;
    int m_nPosType = 0;
    // The element store: segments of SEGMENT_SIZE records; all but the last are full.
    std::vector<std::unique_ptr<ElemRecord[]>> m_segments;
    int m_nRoom = 0;
};
