#include "formula/IndicatorDef.h"

#include <algorithm>
#include <cstring>

#include "formula/FormulaProgram.h"
#include "platform/ControlBytes.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

// ---- parameters, reference lines, expression lines

CIndicatorParam::~CIndicatorParam() = default;

short CIndicatorParam::GetValue(int nPeriod) const
{
    if (nPeriod < 1 || nPeriod > kPeriodCount || m_nValue[nPeriod - 1] == 0)
        return m_nDefault;
    return m_nValue[nPeriod - 1];
}

void CIndicatorParam::SetValue(int nPeriod, short nValue)
{
    if (nPeriod >= 1 && nPeriod <= kPeriodCount)
        m_nValue[nPeriod - 1] = nValue;
}

CIndicatorRefLine::~CIndicatorRefLine() = default;

CIndicatorLine::CIndicatorLine() = default;

CIndicatorLine::CIndicatorLine(const CIndicatorLine& other)
    : m_strName(other.m_strName),
      m_strExpr(other.m_strExpr),
      m_nStyle(other.m_nStyle),
      m_pProgram(other.m_pProgram),
      m_strProgramText(other.m_strProgramText)
{
}

CIndicatorLine::~CIndicatorLine() = default;

// ---- the definition

CIndicatorDef::CIndicatorDef() = default;

CIndicatorDef::~CIndicatorDef() = default;

void CIndicatorDef::ClearRecords()
{
    m_params.clear();
    m_refLines.clear();
    m_lines.clear();
}

void CIndicatorDef::SetBarCount(int n)
{
    if (n < 0)
        n = 0;
    m_nResultLen = n;
    for (auto& pLine : m_lines) {
        CIndicatorLine& line = *pLine;
        if (n == 0) {
            line.m_pValues.reset();
            line.m_nValueCount = 0;
            continue;
        }
        if (line.m_pValues && line.m_nValueCount == n)
            continue;
        // A new tail is not set: every use reads only the bars a run wrote.
        auto p = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(n));
        if (line.m_pValues)
            std::copy_n(line.m_pValues.get(), std::min(n, line.m_nValueCount), p.get());
        line.m_pValues = std::move(p);
        line.m_nValueCount = n;
    }
}

void CIndicatorDef::ResetResults()
{
    for (auto& pLine : m_lines) {
        CIndicatorLine& line = *pLine;
        line.m_nLineFirst = kNoLineFirst;
        line.m_nLineEnd = 0;
        line.m_bSeries = 0;
        line.m_bValid = 0;
        if (line.m_pValues)
            std::fill_n(line.m_pValues.get(), line.m_nValueCount, 0.0f);
    }
}

void CIndicatorDef::ForgetResultRanges()
{
    for (auto& pLine : m_lines) {
        pLine->m_nLineFirst = kNoLineFirst;
        pLine->m_nLineEnd = 0;
    }
}

void CIndicatorDef::CopyFrom(const CIndicatorDef& other)
{
    if (&other == this)
        return;
    ClearRecords();
    m_strName = other.m_strName;
    m_strDesc = other.m_strDesc;
    m_bOverlay = other.m_bOverlay;
    m_bShowDecimals = other.m_bShowDecimals;
    m_bIndexBars = other.m_bIndexBars;
    m_params.reserve(other.m_params.size());
    m_refLines.reserve(other.m_refLines.size());
    m_lines.reserve(other.m_lines.size());
    for (const auto& p : other.m_params)
        m_params.push_back(std::make_unique<CIndicatorParam>(*p));
    for (const auto& p : other.m_refLines)
        m_refLines.push_back(std::make_unique<CIndicatorRefLine>(*p));
    for (const auto& p : other.m_lines)
        m_lines.push_back(std::make_unique<CIndicatorLine>(*p));
    m_nResultLen = 0;
    m_nPeriod = other.m_nPeriod;
    m_bStored = other.m_bStored;
    m_evalMode = other.m_evalMode;
}

CIndicatorParam& CIndicatorDef::AddParam(const CString& strName, short nDefault)
{
    m_params.push_back(std::make_unique<CIndicatorParam>());
    m_params.back()->m_strName = strName;
    m_params.back()->m_nDefault = nDefault;
    return *m_params.back();
}

CIndicatorLine& CIndicatorDef::AddLine(const CString& strName, const CString& strExpr, short nStyle)
{
    m_lines.push_back(std::make_unique<CIndicatorLine>());
    CIndicatorLine& line = *m_lines.back();
    line.m_strName = strName;
    line.m_strExpr = strExpr;
    line.m_nStyle = nStyle;
    return line;
}

CIndicatorLine* CIndicatorDef::FindLine(const CString& strName) const
{
    for (const auto& p : m_lines)
        if (p->m_strName == strName)
            return p.get();
    return nullptr;
}

CIndicatorParam* CIndicatorDef::FindParam(const CString& strName) const
{
    for (const auto& p : m_params)
        if (p->m_strName == strName)
            return p.get();
    return nullptr;
}

// ---- the file record

BOOL IsTypeableName(const CString& strName)
{
    // Printable characters only: no control byte (a GBK trail byte is never
    // one) and every double-byte character whole.
    const std::string& s = strName.str();
    return FindControlByte(s) == std::string_view::npos && IsGbkText(s);
}

int CheckDefinitionName(const CString& strName, BOOL bIndicator)
{
    if (bIndicator && strName.IsEmpty())
        return NAME_EMPTY;
    return IsTypeableName(strName) ? NAME_OK : NAME_NOT_TYPEABLE;
}

namespace {

constexpr size_t kNameField = 32;
constexpr size_t kDescField = 128;
constexpr size_t kExprField = 512;

// Little-endian writer into a byte string.
void PutInt16(std::string& out, int v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// A text in a NUL-padded field; a longer text is cut to the field less one
// byte, never inside a double-byte character.
void PutText(std::string& out, const CString& s, size_t nField)
{
    size_t nLen = static_cast<size_t>(s.GetLength());
    size_t nMax = nField - 1;
    if (nLen > nMax) {
        size_t i = 0;
        while (i < nMax) {
            size_t step = (IsGbkLeadByte(static_cast<unsigned char>(s.GetString()[i])) && i + 1 < nLen) ? 2 : 1;
            if (i + step > nMax)
                break;
            i += step;
        }
        nLen = i;
    }
    out.append(s.GetString(), nLen);
    out.append(nField - nLen, '\0');
}

// Bytes of a parameter, a reference line and an expression line in the
// record.
constexpr size_t kParamBytes = kNameField + 2 + 2 * kPeriodCount;
constexpr size_t kRefLineBytes = 3;
constexpr size_t kLineBytes = kNameField + kExprField + 2;

// Reads the fields of one record from a source that can fail at its end.
// A count whose records cannot fit in what is left fails before any of them
// is read, so a damaged count costs nothing. The names must keep the rule the
// editor keeps (CheckDefinitionName). bStrict: the record must also look as
// this program writes one (every text padded with NULs to its field's end,
// the flags 0 or 1), which a run of bytes taken at the wrong offset hardly
// ever does; a definition without lines is one the editor keeps, so it is
// taken here as well. bKeep: the parameters, reference lines and lines are
// kept in def (else only checked).
template <typename Source>
BOOL ReadDefinition(Source& src, CIndicatorDef& def, BOOL bStrict = FALSE, bool bKeep = true)
{
    auto text = [&](size_t nField, CString& out) -> bool {
        char buf[kExprField];
        if (!src.Get(buf, nField))
            return false;
        if (bStrict) {
            const char* pEnd = static_cast<const char*>(std::memchr(buf, 0, nField));
            if (!pEnd || std::any_of(pEnd, static_cast<const char*>(buf) + nField, [](char c) { return c != 0; }))
                return false;
        }
        buf[nField - 1] = '\0';
        out = CString(buf);
        return true;
    };
    auto name = [&](CString& out, BOOL bIndicator = FALSE) -> bool {
        return text(kNameField, out) && CheckDefinitionName(out, bIndicator) == NAME_OK;
    };
    auto int16 = [&](short& v) -> bool {
        unsigned char b[2];
        if (!src.Get(b, 2))
            return false;
        v = static_cast<short>(b[0] | (b[1] << 8));
        return true;
    };
    // The count, and room for its records and what must follow them.
    auto count = [&](short& n, size_t nEach, size_t nAfter) -> bool {
        return int16(n) && (n <= 0 || static_cast<size_t>(n) * nEach + nAfter <= src.Left());
    };
    auto byte = [&](BYTE& v) -> bool { return src.Get(&v, 1) && (!bStrict || v <= 1); };

    if (!name(def.m_strName, TRUE) || !text(kDescField, def.m_strDesc) ||
        !byte(def.m_bOverlay) || !byte(def.m_bShowDecimals))
        return FALSE;
    short nCount = 0;
    if (!count(nCount, kParamBytes, 4))
        return FALSE;
    // Each record is read into one scratch object and kept as a copy once
    // whole, so a record that is only checked costs no allocation.
    CIndicatorParam param;
    for (int i = 0; i < nCount; i++) {
        if (!name(param.m_strName) || !int16(param.m_nDefault))
            return FALSE;
        for (short& v : param.m_nValue)
            if (!int16(v))
                return FALSE;
        if (bKeep)
            def.m_params.push_back(std::make_unique<CIndicatorParam>(param));
    }
    if (!count(nCount, kRefLineBytes, 2))
        return FALSE;
    CIndicatorRefLine refLine;
    for (int i = 0; i < nCount; i++) {
        if (!int16(refLine.m_nValue) || !byte(refLine.m_bCritical))
            return FALSE;
        if (bKeep)
            def.m_refLines.push_back(std::make_unique<CIndicatorRefLine>(refLine));
    }
    if (!count(nCount, kLineBytes, 0))
        return FALSE;
    CIndicatorLine line;
    for (int i = 0; i < nCount; i++) {
        if (!name(line.m_strName) || !text(kExprField, line.m_strExpr) || !int16(line.m_nStyle))
            return FALSE;
        if (bKeep)
            def.m_lines.push_back(std::make_unique<CIndicatorLine>(line));
    }
    return TRUE;
}

struct FileSource
{
    CFile& file;
    bool Get(void* p, size_t n) { return file.Read(p, static_cast<UINT>(n)) == n; }
    size_t Left() const
    {
        const ULONGLONG nLength = file.GetLength(), nAt = file.GetPosition();
        return nAt < nLength ? static_cast<size_t>(nLength - nAt) : 0;
    }
};

struct BufferSource
{
    const char* p;
    size_t nLeft;
    size_t nUsed = 0;
    bool Get(void* out, size_t n)
    {
        if (n > nLeft)
            return false;
        std::memcpy(out, p, n);
        p += n;
        nLeft -= n;
        nUsed += n;
        return true;
    }
    size_t Left() const { return nLeft; }
};

}  // namespace

void CIndicatorDef::AppendRecord(std::string& out) const
{
    PutText(out, m_strName, kNameField);
    PutText(out, m_strDesc, kDescField);
    out.push_back(static_cast<char>(m_bOverlay));
    out.push_back(static_cast<char>(m_bShowDecimals));
    PutInt16(out, static_cast<int>(m_params.size()));
    for (const auto& p : m_params) {
        PutText(out, p->m_strName, kNameField);
        PutInt16(out, p->m_nDefault);
        for (short v : p->m_nValue)
            PutInt16(out, v);
    }
    PutInt16(out, static_cast<int>(m_refLines.size()));
    for (const auto& p : m_refLines) {
        PutInt16(out, p->m_nValue);
        out.push_back(static_cast<char>(p->m_bCritical));
    }
    PutInt16(out, static_cast<int>(m_lines.size()));
    for (const auto& p : m_lines) {
        PutText(out, p->m_strName, kNameField);
        PutText(out, p->m_strExpr, kExprField);
        PutInt16(out, p->m_nStyle);
    }
}

BOOL CIndicatorDef::Write(CFile& file) const
{
    std::string bytes;
    AppendRecord(bytes);
    return file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

BOOL CIndicatorDef::Read(CFile& file)
{
    FileSource src{file};
    return ReadDefinition(src, *this);
}

BOOL CIndicatorDef::ReadRecord(const char* pData, size_t nSize, size_t& nUsed, BOOL bStrict)
{
    BufferSource src{pData, nSize};
    BOOL bOk = ReadDefinition(src, *this, bStrict);
    nUsed = src.nUsed;
    return bOk;
}

BOOL CIndicatorDef::CheckRecord(const char* pData, size_t nSize, size_t& nUsed)
{
    BufferSource src{pData, nSize};
    // One scratch definition per thread: its texts keep their room from try
    // to try.
    static thread_local CIndicatorDef scratch;
    BOOL bOk = ReadDefinition(src, scratch, TRUE, false);
    nUsed = src.nUsed;
    return bOk;
}

// ---- the market index's bars lined up with the bound bars

BOOL CIndicatorDef::LoadIndexBars(BOOL bShanghai)
{
    m_pIndexBars.reset();
    if (m_nBarCount <= 0)
        return FALSE;
    m_pIndexBars.reset(new (std::nothrow) FormulaBar[m_nBarCount]());
    if (!m_pIndexBars)
        return FALSE;
    // The index's own day file, which the day download and the K-line chart write.
    const char* pszFile = bShanghai ? "data\\shanghai\\hisday\\000001.1day" : "data\\shenzhen\\hisday\\399001.1day";
    std::string bytes;
    if (!ReadWholeFile(GetAppFolder() + pszFile, bytes))
        return FALSE;
    if (!m_pBars)
        return TRUE;
    // Day-file record: date, open, high, low, close (x 1000), amount, volume,
    // previous close, two extra values, 16 reserved bytes.
    constexpr size_t kRecord = 56;
    auto i32 = [](const char* p) {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(p[0])) |
                                    (static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 8) |
                                    (static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 16) |
                                    (static_cast<uint32_t>(static_cast<unsigned char>(p[3])) << 24));
    };
    size_t nRecords = bytes.size() / kRecord;
    int j = 0;
    for (size_t r = 0; r < nRecords && j < m_nBarCount; r++) {
        const char* p = bytes.data() + r * kRecord;
        int nDate = i32(p);
        while (j < m_nBarCount && m_pBars[j].date < nDate)
            j++;
        if (j >= m_nBarCount || m_pBars[j].date != nDate)
            continue;
        FormulaBar& bar = m_pIndexBars[j];
        bar.date = nDate;
        bar.open = i32(p + 4) / 1000.0f;
        bar.high = i32(p + 8) / 1000.0f;
        bar.low = i32(p + 12) / 1000.0f;
        bar.close = i32(p + 16) / 1000.0f;
        bar.amount = static_cast<float>(i32(p + 20));
        bar.volume = static_cast<float>(i32(p + 24));
        float fPre = i32(p + 28) / 1000.0f;
        bar.preClose = (fPre >= bar.close / 10 && fPre <= bar.close * 10) ? fPre : 0.0f;
        bar.extra1 = i32(p + 32);
        bar.extra2 = i32(p + 36);
        j++;
    }
    return TRUE;
}

BOOL CIndicatorDef::BindIndexBars(BOOL bShanghai)
{
    BOOL bOk = LoadIndexBars(bShanghai);
    m_pBars = m_pIndexBars.get();
    return bOk;
}
