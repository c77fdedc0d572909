// Helpers of the formula tests: bar fixtures, a host with its own formula
// list and index bars, and one-call evaluation of a text by either evaluator.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaHost.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"

namespace formulatest {

// Bars with the given closes; open = close - 0.5, high = close + 1,
// low = close - 1, volume = 100 * (i + 1), amount = volume * close, dates
// from 20240102 on (one per day, no calendar checks needed).
std::vector<FormulaBar> MakeBars(const std::vector<float>& closes);

// A deterministic random walk of n bars with positive prices and volumes.
std::vector<FormulaBar> RandomBars(int n, unsigned seed);

// A host that serves its own formula list, index bars by date, index
// flags, big-order totals and last prices.
class TestHost : public CFormulaHost
{
public:
    TestHost() { SetFormulaHost(this); }
    ~TestHost() override { SetFormulaHost(nullptr); }

    const CIndicatorDef* FindFormula(const CString& strName) override { return formulas.FindFormula(strName); }
    BOOL FindIndexBar(BOOL bShanghai, int nDate, FormulaBar& bar) override;
    BOOL IsIndexStock(int nFullCode) override { return indexCodes.count(nFullCode) ? TRUE : FALSE; }
    BOOL GetBigBillTotals(int nFullCode, BigBillTotalsByDate& totals) override;
    BOOL GetLastPrice(int nFullCode, float& fPrice) override;

    CFormulaList formulas;
    std::map<int, FormulaBar> shanghaiIndex;
    std::map<int, FormulaBar> shenzhenIndex;
    std::map<int, int> indexCodes;
    std::map<int, BigBillTotalsByDate> bigBills;
    std::map<int, float> lastPrices;
};

// A definition with parameters (name, default) and lines (name, expression).
std::unique_ptr<CIndicatorDef> MakeDef(const char* name, const std::vector<std::pair<const char*, short>>& params,
                                       const std::vector<std::pair<const char*, const char*>>& lines);

// Binds bars into a definition: first 0, end = count, bar count = count.
void Bind(CIndicatorDef& def, const std::vector<FormulaBar>& bars);

struct EvalResult
{
    int err = 0;
    int first = 0;
    int last = 0;
    bool series = false;
    std::vector<float> values;  // as long as the bars (at least 1)
    float At(int i) const { return series ? values[i] : values[0]; }
};

// Evaluates a text over def's bound bars and range first..last.
EvalResult Eval(CIndicatorDef& def, const char* text, FormulaEvalMode mode, int first, int last,
                bool bSeriesAllowed = true);

inline const FormulaEvalMode kBothModes[] = {FormulaEvalMode::Interpreter, FormulaEvalMode::Program};
inline const char* ModeName(FormulaEvalMode m) { return m == FormulaEvalMode::Program ? "program" : "interpreter"; }

// Float comparison with a relative tolerance.
inline bool Near(double a, double b, double rel = 1e-4)
{
    return std::fabs(a - b) <= rel * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

}  // namespace formulatest
