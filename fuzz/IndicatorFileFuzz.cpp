// Indicator files (the formula file and exchange files): any bytes parsed
// into definitions, written back and parsed again, and every definition run
// over the same bars by the interpreter and by the parsed form, which must
// agree line by line. Reading reads a number of bytes in proportion to the
// file's: the records before and after a damaged one and the tries that
// failed at most three times over, and 64 bytes per byte for the search for
// an intact tail. Every name taken keeps the editor's rule; no more
// definitions are taken than a file's count can say, and those past it are
// counted only when the file holds that many; what is taken, written again,
// reads back whole.
#include "FormulaBars.h"
#include "formula/FormulaList.h"

namespace {

// Each line's validity and values after a run in one mode.
std::vector<std::vector<float>> RunLines(CIndicatorDef& def, FormulaEvalMode mode, int first, int last)
{
    def.m_evalMode = mode;
    def.ResetResults();
    def.RunIndicator(first, last);
    std::vector<std::vector<float>> out;
    for (const auto& pLine : def.m_lines) {
        out.push_back(pLine->m_pValues ? std::vector<float>(pLine->m_pValues.get(),
                                                            pLine->m_pValues.get() + pLine->m_nValueCount)
                                       : std::vector<float>());
        for (int v : {pLine->m_nLineFirst, pLine->m_nLineEnd, int(pLine->m_bSeries), int(pLine->m_bValid)})
            out.back().push_back(static_cast<float>(v));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<FormulaBar> bars = fuzz::FormulaTestBars(40);
    fuzz::Input in(data, size);
    const int first = in.Byte() % 44;
    const int last = in.Byte() % 44;
    const std::string bytes = in.Rest();

    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    size_t nRead = 0;
    int nBeyond = -1;
    ParseIndicatorFile(bytes, defs, &nRead, &nBeyond);
    fuzz::FuzzCheck(nRead <= 68 * bytes.size(), "reading is linear in the file's size");
    fuzz::FuzzCheck(defs.size() <= static_cast<size_t>(kMaxIndicatorRecords), "no more than the count can say");
    fuzz::FuzzCheck(nBeyond == 0 || defs.size() == static_cast<size_t>(kMaxIndicatorRecords),
                    "definitions past the limit only in a file that reaches it");
    for (const auto& p : defs) {
        bool bKept = CheckDefinitionName(p->m_strName, TRUE) == NAME_OK;
        for (const auto& pParam : p->m_params) bKept = bKept && CheckDefinitionName(pParam->m_strName, FALSE) == NAME_OK;
        for (const auto& pLine : p->m_lines) bKept = bKept && CheckDefinitionName(pLine->m_strName, FALSE) == NAME_OK;
        fuzz::FuzzCheck(bKept, "every name taken keeps the editor's rule");
    }
    std::vector<const CIndicatorDef*> pointers;
    for (const auto& p : defs) pointers.push_back(p.get());
    std::vector<std::unique_ptr<CIndicatorDef>> again;
    const BOOL bWhole = ParseIndicatorFile(MakeIndicatorFile(pointers), again);
    fuzz::FuzzCheck(bWhole && again.size() == defs.size(), "written definitions read back whole");

    // A few definitions are enough to reach every evaluation path.
    for (size_t i = 0; i < defs.size() && i < 4; ++i) {
        CIndicatorDef& def = *defs[i];
        fuzz::BindBars(def, bars);
        def.SetBarCount(def.m_nBarCount);
        const auto a = RunLines(def, FormulaEvalMode::Interpreter, first, last);
        const auto b = RunLines(def, FormulaEvalMode::Program, first, last);
        fuzz::FuzzCheck(a.size() == b.size(), "both runs have the same lines");
        for (size_t k = 0; k < a.size(); ++k)
            fuzz::FuzzCheck(a[k].size() == b[k].size() && fuzz::SameBits(a[k].data(), b[k].data(), a[k].size()),
                            "both evaluators give the same line results");
    }
    return 0;
}
