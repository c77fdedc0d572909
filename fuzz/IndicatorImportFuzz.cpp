// Exchange files brought in with "导入", and what the program does with them
// next: the definitions taken into a formula list that holds two of its own
// (one named like the seeds' first definition) and a built-in, the list saved
// as the formula file at exit and read again at the next start. Whatever the
// file, every name the list holds keeps the editor's rule, names stay unique
// and sorted, imported definitions belong in the file, and the saved formula
// file reads back whole with every stored definition.
#include <memory>

#include "FuzzTarget.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "formula_ui/FormulaPlatformDlg.h"
#include "platform/SystemPath.h"

namespace {

CIndicatorDef* OwnDef(const char* name, const char* expr)
{
    auto* def = new CIndicatorDef;
    def->m_strName = name;
    def->AddLine("L", expr);
    return def;
}

bool NamesKeepTheRule(const CIndicatorDef& def)
{
    bool bOk = CheckDefinitionName(def.m_strName, TRUE) == NAME_OK;
    for (const auto& p : def.m_params) bOk = bOk && CheckDefinitionName(p->m_strName, FALSE) == NAME_OK;
    for (const auto& p : def.m_lines) bOk = bOk && CheckDefinitionName(p->m_strName, FALSE) == NAME_OK;
    return bOk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    scratch.Write("in.ind", std::string_view(reinterpret_cast<const char*>(data), size));

    CFormulaList list;
    list.AddFormula(OwnDef("MACD", "CLOSE"));
    list.AddFormula(OwnDef("MINE", "OPEN"));
    list.AddBuiltinFormulas();
    BOOL bWhole = FALSE;
    CString strNames;
    int nRefused = -1, nBeyond = -1;
    const int nImported = ImportIndicatorFile(GetAppFolder() + "in.ind", list, &bWhole, &strNames, &nRefused, &nBeyond);
    fuzz::FuzzCheck(nImported >= 0, "a file that is there is read");
    fuzz::FuzzCheck(nRefused == 0 && nBeyond >= 0, "a list with room takes every definition read");
    fuzz::FuzzCheck(nBeyond == 0 || !bWhole, "a file past the limit is not whole");
    fuzz::FuzzCheck(list.GetStoredCount() <= kMaxIndicatorRecords, "no more than the file can hold");
    for (int i = 0; i < list.GetCount(); i++) {
        const CIndicatorDef* p = list.GetAt(i);
        fuzz::FuzzCheck(NamesKeepTheRule(*p), "every name in the list keeps the editor's rule");
        fuzz::FuzzCheck(i == 0 || list.GetAt(i - 1)->m_strName < p->m_strName, "names unique and sorted");
    }
    fuzz::FuzzCheck(nImported == 0 || !strNames.IsEmpty(), "what came in is named");

    // The exit's save and the next start.
    fuzz::FuzzCheck(list.SaveFormulas() != FALSE, "the formula file is saved");
    CFormulaList again;
    again.LoadFormulas();
    fuzz::FuzzCheck(again.GetLoadNote().IsEmpty(), "the saved file reads back whole");
    fuzz::FuzzCheck(again.GetStoredCount() == list.GetStoredCount(), "every stored definition comes back");
    for (int i = 0; i < list.GetCount(); i++) {
        const CIndicatorDef* p = list.GetAt(i);
        if (!p->m_bStored) continue;
        const CIndicatorDef* q = again.FindFormula(p->m_strName);
        fuzz::FuzzCheck(q && q->m_lines.size() == p->m_lines.size() && q->m_params.size() == p->m_params.size() &&
                            q->m_strDesc == p->m_strDesc,
                        "a definition comes back as it was saved");
    }
    return 0;
}
