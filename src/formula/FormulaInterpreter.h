// The formula interpreter: a recursive descent that evaluates straight from
// the text, operand by operand into whole arrays. It is the reference the
// parsed form (FormulaProgram) is checked against.
#pragma once

#include "formula/FormulaEngine.h"

namespace formula {

class CFormulaInterpreter
{
public:
    CFormulaInterpreter(CFormulaEngine& engine, const char* text, int limit) : E(engine), m_t{text, limit} {}

    // The whole text: one sum that ends at ';' or ','.
    int Run(bool bSeriesAllowed, FVal& out);

private:
    int Sum(int& pos, int limit, bool bInParens, bool bSeries, FVal& out);
    int Product(int& pos, int limit, bool bSeries, FVal& out);
    int Operand(int& pos, int limit, bool bSeries, FVal& out);
    int Factor(int& pos, int limit, bool bSeries, FVal& out);
    int Call(Builtin fn, NameKind kind, int& pos, int limit, bool bSeries, FVal& out);
    int Or(int& pos, int limit, bool bInParens, bool bSeries, BVal& out);
    int And(int& pos, int limit, bool bSeries, BVal& out, bool& bHadTerm);
    int Term(int& pos, int limit, bool bSeries, BVal& out);

    TextView View(int limit) const { return {m_t.text, limit}; }

    CFormulaEngine& E;
    TextView m_t;
};

}  // namespace formula
