#include "formula/FormulaList.h"

#include <algorithm>

#include "formula/IndicatorDef.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

// Below this length the main formula file is taken as damaged.
constexpr size_t kMinFormulaFile = 2048;

struct BuiltinLine
{
    const char* name;
    const char* expr;
    short style;
};

struct BuiltinFormula
{
    const char* name;
    const char* desc;
    BYTE overlay;
    std::vector<BuiltinLine> lines;
};

// In MA(DDX,3) DDX is the data name, not the line named DDX: data names are
// looked up before lines.
const BuiltinFormula kBuiltinFormulas[] = {
    {"XDT", "心电图", 0, {{"QR1", "XDT", 1}, {"MQR5", "MA(QR1,5)", 1}, {"MQR10", "MA(QR1,10)", 1}}},
    {"NDB", "脑电波", 0, {{"DK1", "NDB", 1}, {"MDK5", "MA(DK1,5)", 1}, {"MDK10", "MA(DK1,10)", 1}}},
    {"SMX", "生命线", 1, {{"LS1", "SMX", 7}}},
    {"DDX", "大单动向 ", 0,
     {{"DDX", "DDXV", 8}, {"DDX3", "MA(DDX,3)", 1}, {"DDX5", "MA(DDX,5)", 1}, {"DDX10", "MA(DDX,10)", 1}}},
    {"DDY", "涨跌动因 ", 0,
     {{"DDY", "DDYV", 8}, {"DDY1", "DDY", 1}, {"DDY5", "MA(DDY1,5)", 1}, {"DDY10", "MA(DDY1,10)", 1}}},
};

}  // namespace

CFormulaList::CFormulaList() = default;

CFormulaList::~CFormulaList() = default;

int CFormulaList::AddFormula(CIndicatorDef* pDef)
{
    if (!pDef)
        return -1;
    auto it = std::lower_bound(m_formulas.begin(), m_formulas.end(), pDef->m_strName,
                               [](const std::unique_ptr<CIndicatorDef>& p, const CString& name) {
                                   return p->m_strName < name;
                               });
    if (it != m_formulas.end() && (*it)->m_strName == pDef->m_strName)
        return -1;
    int nIndex = static_cast<int>(it - m_formulas.begin());
    m_formulas.insert(it, std::unique_ptr<CIndicatorDef>(pDef));
    return nIndex;
}

CIndicatorDef* CFormulaList::FindFormula(const CString& strName) const
{
    for (const auto& p : m_formulas)
        if (p->m_strName == strName)
            return p.get();
    return nullptr;
}

void CFormulaList::RemoveFormula(const CString& strName)
{
    auto it = std::find_if(m_formulas.begin(), m_formulas.end(),
                           [&](const std::unique_ptr<CIndicatorDef>& p) { return p->m_strName == strName; });
    if (it != m_formulas.end())
        m_formulas.erase(it);
}

void CFormulaList::ClearFormulas() { m_formulas.clear(); }

CIndicatorDef* CFormulaList::GetAt(int i) const
{
    return (i >= 0 && i < GetCount()) ? m_formulas[i].get() : nullptr;
}

void CFormulaList::LoadFormulas()
{
    const CString strFolder = GetAppFolder();
    std::string bytes;
    if (ReadWholeFile(strFolder + "TVORK.ind", bytes)) {
        if (bytes.size() < kMinFormulaFile && !ReadWholeFile(strFolder + "TVORKBak.ind", bytes))
            bytes.clear();
        std::vector<std::unique_ptr<CIndicatorDef>> defs;
        ParseIndicatorFile(bytes, defs);
        for (auto& p : defs) {
            if (AddFormula(p.get()) >= 0)
                p.release();
        }
    }
    AddBuiltinFormulas();
}

void CFormulaList::AddBuiltinFormulas()
{
    for (const BuiltinFormula& b : kBuiltinFormulas) {
        auto p = std::make_unique<CIndicatorDef>();
        p->m_strName = b.name;
        p->m_strDesc = b.desc;
        p->m_bOverlay = b.overlay;
        p->m_bShowDecimals = 1;
        for (const BuiltinLine& l : b.lines)
            p->AddLine(l.name, l.expr, l.style);
        p->m_bStored = 0;
        if (AddFormula(p.get()) >= 0)
            p.release();
    }
}

BOOL CFormulaList::SaveFormulas() const
{
    std::vector<const CIndicatorDef*> defs;
    for (const auto& p : m_formulas)
        if (p->m_bStored)
            defs.push_back(p.get());
    return SaveFileAtomically(GetAppFolder() + "TVORK.ind", MakeIndicatorFile(defs));
}

void ParseIndicatorFile(const std::string& bytes, std::vector<std::unique_ptr<CIndicatorDef>>& defs)
{
    if (bytes.size() < 2)
        return;
    int nCount = static_cast<short>(static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8));
    size_t nPos = 2;
    for (int i = 0; i < nCount; i++) {
        auto p = std::make_unique<CIndicatorDef>();
        size_t nUsed = 0;
        if (!p->ReadRecord(bytes.data() + nPos, bytes.size() - nPos, nUsed))
            break;  // cut short by the end of the file: not a definition
        nPos += nUsed;
        defs.push_back(std::move(p));
    }
}

BOOL ReadIndicatorFile(const CString& strPath, std::vector<std::unique_ptr<CIndicatorDef>>& defs)
{
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes))
        return FALSE;
    ParseIndicatorFile(bytes, defs);
    return TRUE;
}

std::string MakeIndicatorFile(const std::vector<const CIndicatorDef*>& defs)
{
    // The count is 16 bits wide.
    size_t nCount = std::min<size_t>(defs.size(), 32767);
    std::string out;
    out.push_back(static_cast<char>(nCount & 0xFF));
    out.push_back(static_cast<char>((nCount >> 8) & 0xFF));
    for (size_t i = 0; i < nCount; i++)
        defs[i]->AppendRecord(out);
    return out;
}
