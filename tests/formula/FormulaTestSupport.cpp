/*
 * Builds the inputs of the formula tests and runs one text through the evaluator. Bars come either
 * from fixed closes or from a seeded generator, and a definition made from names and expressions
 * is then bound to them. Binding has to precede evaluation, because the evaluation sizes its
 * output from the bound bar count. The host lookups answer from plain maps that a test fills
 * beforehand, and report a missing key with FALSE.
 */
#include "FormulaTestSupport.h"

namespace formulatest {

std::vector<FormulaBar> MakeBars(const std::vector<float>& closes)
{
    std::vector<FormulaBar> bars(closes.size());
    for (size_t i = 0; i < closes.size(); i++) {
        FormulaBar& b = bars[i];
        // Plain integer addition: the 31st bar gets 20240132, so dates rise strictly but need not
        // exist in the calendar.
        b.date = 20240102 + static_cast<int>(i);
        b.close = closes[i];
        b.open = closes[i] - 0.5f;
        b.high = closes[i] + 1;
        b.low = closes[i] - 1;
        b.volume = 100.0f * (i + 1);
        b.amount = b.volume * b.close;
    }
    return bars;
}

std::vector<FormulaBar> RandomBars(int n, unsigned seed)
{
    std::vector<FormulaBar> bars(n);
    unsigned s = seed;
    auto next = [&s]() {
        // Unsigned arithmetic wraps without undefined behaviour, so a seed gives the same bars in
        // each run. Sixteen middle bits are scaled to 0..1, both ends included.
        s = s * 1103515245u + 12345u;
        return ((s >> 8) & 0xFFFF) / 65535.0;
    };
    double price = 20;
    for (int i = 0; i < n; i++) {
        FormulaBar& b = bars[i];
        b.date = 20000000 + i;
        // One draw per statement keeps the order of draws fixed. Open lies within 1% of the
        // previous close, and close within 4% of open.
        double open = price * (1 + (next() - 0.5) * 0.02);
        double close = open * (1 + (next() - 0.5) * 0.08);
        double high = std::max(open, close) * (1 + next() * 0.02);
        double low = std::min(open, close) * (1 - next() * 0.02);
        b.open = static_cast<float>(open);
        b.close = static_cast<float>(close);
        b.high = static_cast<float>(high);
        b.low = static_cast<float>(low);
        b.volume = static_cast<float>(1000 + std::floor(next() * 100000));
        b.amount = static_cast<float>(b.volume * close);
        price = close;
    }
    return bars;
}

BOOL TestHost::FindIndexBar(BOOL bShanghai, int nDate, FormulaBar& bar)
{
    const auto& m = bShanghai ? shanghaiIndex : shenzhenIndex;
    auto it = m.find(nDate);
    if (it == m.end())
        return FALSE;
    bar = it->second;
    return TRUE;
}

BOOL TestHost::GetBigBillTotals(int nFullCode, BigBillTotalsByDate& totals)
{
    auto it = bigBills.find(nFullCode);
    if (it == bigBills.end()) {
        // Emptied on a miss, so totals from an earlier call can't linger; the other two lookups
        // leave their output untouched.
        totals.clear();
        return FALSE;
    }
    totals = it->second;
    return TRUE;
}

BOOL TestHost::GetLastPrice(int nFullCode, float& fPrice)
{
    auto it = lastPrices.find(nFullCode);
    if (it == lastPrices.end())
        return FALSE;
    fPrice = it->second;
    return TRUE;
}

std::unique_ptr<CIndicatorDef> MakeDef(const char* name, const std::vector<std::pair<const char*, short>>& params,
                                       const std::vector<std::pair<const char*, const char*>>& lines)
{
    auto def = std::make_unique<CIndicatorDef>();
    def->m_strName = name;
    for (const auto& [pname, value] : params)
        def->AddParam(pname, value);
    for (const auto& [lname, expr] : lines)
        def->AddLine(lname, expr);
    return def;
}

void Bind(CIndicatorDef& def, const std::vector<FormulaBar>& bars)
{
    // Only the pointer is kept: the vector must outlive the definition's use of it and must not
    // reallocate.
    def.m_pBars = bars.data();
    def.m_nBarCount = static_cast<int>(bars.size());
    def.m_nFirst = 0;
    def.m_nEnd = static_cast<int>(bars.size());
}

EvalResult Eval(CIndicatorDef& def, const char* text, FormulaEvalMode mode, int first, int last,
                bool bSeriesAllowed)
{
    EvalResult r;
    def.m_evalMode = mode;
    // At least one element, so a single-value result has a place even without bars. With 5 bars
    // and last = 9, it holds 10.
    r.values.assign(std::max({def.m_nBarCount, last + 1, 1}), 0.0f);
    r.first = first;
    r.last = last;
    // Carries the permission in and, after the call, the flag telling whether the result is a
    // series.
    int nMode = bSeriesAllowed ? FORMULA_SERIES_ALLOWED : 0;
    r.err = def.EvalExpression(CString(text), r.values.data(), static_cast<int>(r.values.size()), r.first, r.last,
                               nMode);
    r.series = (nMode & FORMULA_SERIES_RESULT) != 0;
    return r;
}

}  // namespace formulatest
