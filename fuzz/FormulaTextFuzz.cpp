// Formula texts: any text evaluated over the same bars by the interpreter and
// by the parsed form, with and without series allowed, over a range the
// input chooses. Both must give the same error, range, kind and values.
#include "FormulaBars.h"

namespace {

struct Result
{
    int err = 0;
    int first = 0;
    int last = 0;
    int mode = 0;
    std::vector<float> values;
};

Result Evaluate(CIndicatorDef& def, const CString& text, FormulaEvalMode mode, int first, int last, int nMode)
{
    Result r;
    def.m_evalMode = mode;
    r.values.assign(static_cast<size_t>(def.m_nBarCount), 0.0f);
    r.first = first;
    r.last = last;
    r.mode = nMode;
    r.err = def.EvalExpression(text, r.values.data(), static_cast<int>(r.values.size()), r.first, r.last, r.mode);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<FormulaBar> bars = fuzz::FormulaTestBars(60);
    fuzz::Input in(data, size);
    const int first = in.Byte() % 64;
    const int last = in.Byte() % 64;
    const int nMode = in.Byte() & FORMULA_SERIES_ALLOWED;
    const std::string text = in.Bytes(300);

    CIndicatorDef def;
    def.m_strName = CString("F");  // not = "F": g++ 12 warns of a false overlap there
    def.AddParam("N", 5);
    def.AddParam("M", 2);
    def.AddParam("ZERO", 0);
    def.AddLine("A", "CLOSE-OPEN");
    fuzz::BindBars(def, bars);
    const CString strText(text.c_str());
    const Result a = Evaluate(def, strText, FormulaEvalMode::Interpreter, first, last, nMode);
    const Result b = Evaluate(def, strText, FormulaEvalMode::Program, first, last, nMode);
    fuzz::FuzzCheck(a.err == b.err, "both evaluators give the same error");
    if (a.err == 0) {
        fuzz::FuzzCheck(a.first == b.first && a.last == b.last, "both evaluators give the same range");
        fuzz::FuzzCheck(a.mode == b.mode, "both evaluators give the same kind of result");
        fuzz::FuzzCheck(fuzz::SameBits(a.values.data(), b.values.data(), a.values.size()),
                        "both evaluators give the same values");
    }
    return 0;
}
