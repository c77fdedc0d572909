// Formula texts: any text evaluated over the same bars by the interpreter and
// by the parsed form, with and without series allowed, over a range the
// input chooses. Both must give the same error, range, kind and values. The
// editor's check of the same text places its fault inside the text, and a
// text it keeps never fails to be read when it is run. A text past the
// formula file's field is refused with the field's limit and what does not
// fit as the place; one within the field is refused for its length only
// when it is empty or past 255 characters without its line breaks, and is
// told that limit.
#include "FormulaBars.h"
#include "formula/FormulaCheck.h"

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
    // Past the field's 511 bytes too.
    const std::string text = in.Bytes(600);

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

    FormulaTextFault fault;
    const int nCheck = CheckIndicatorLine(def, def.m_strName, "B", strText, fault);
    fuzz::FuzzCheck(nCheck == fault.nCode, "the check returns its fault's code");
    fuzz::FuzzCheck(fault.nOffset >= 0 && fault.nLength >= 0 && fault.nOffset + fault.nLength <= strText.GetLength(),
                    "the fault's place lies in the text");
    std::string bare;
    for (char c : strText.str())
        if (c != '\r' && c != '\n') bare.push_back(c);
    if (strText.GetLength() > kIndicatorExprBytes) {
        fuzz::FuzzCheck(nCheck == FORMULA_ERR_LENGTH && fault.nOffset <= kIndicatorExprBytes &&
                            fault.nOffset + fault.nLength == strText.GetLength(),
                        "a text past the field is refused with what does not fit as the place");
        // (Bytes, not characters: this build's literals are UTF-8.)
        fuzz::FuzzCheck(DescribeFormulaFault(strText, fault).str().find("511") != std::string::npos,
                        "the field's limit is told");
    } else if (nCheck == FORMULA_ERR_LENGTH) {
        fuzz::FuzzCheck(bare.empty() || bare.size() > static_cast<size_t>(kMaxFormulaText),
                        "a text within the field is too long only past 255 characters");
        fuzz::FuzzCheck(bare.find_first_not_of(' ') == std::string::npos ||
                            DescribeFormulaFault(strText, fault).str().find("255") != std::string::npos,
                        "the evaluator's limit is told");
    }
    if (nCheck) {
        fuzz::FuzzCheck(!DescribeFormulaFault(strText, fault).IsEmpty(), "a fault is described");
    } else if ((nMode & FORMULA_SERIES_ALLOWED) && text.find_first_of("\r\n") == std::string::npos) {
        // (The runner takes line breaks out before it evaluates; the check
        // reads the text as the runner does.)
        const int err = a.err;
        fuzz::FuzzCheck(err != FORMULA_ERR_LENGTH && err != FORMULA_ERR_PAREN && err != FORMULA_ERR_OPERATORS &&
                            err != FORMULA_ERR_OPERANDS && err != FORMULA_ERR_OPERAND && err != FORMULA_ERR_LOGIC &&
                            err != FORMULA_ERR_CLOSE && err != FORMULA_ERR_ARGCOUNT &&
                            err != FORMULA_ERR_SUMOPERANDS,
                        "a text the check keeps is read when it runs");
    }
    return 0;
}
