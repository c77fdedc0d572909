/*
 * Matches rules on the tail of the HRK indicator line, and measures what trading a stock on its
 * buy and sell signals would have yielded. EvaluateHrkLine produces one value per bar, the form
 * MatchHrkRule takes. BacktestPellanStock loads daily bars for a date range, adjusts them,
 * computes the signals and passes both to ComputePellanYield. Signals and bars share one index
 * there, so they must cover the same bars.
 */
#include "screening/PellanBacktest.h"

#include <cmath>
#include <memory>

#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "formula/FormulaHost.h"
#include "formula/IndicatorDef.h"
#include "formula/PellanLineCalc.h"
#include "screening/ScreeningRun.h"

BOOL MatchHrkRule(std::vector<float>& v, int nRule, int N)
{
    const int n = static_cast<int>(v.size());
    // Values near zero take the value before them, in the caller's vector. 0.5, 0.05, -0.02, -0.4
    // becomes 0.5, 0.5, 0.5, -0.4, so a slow crossing still shows as a jump between two
    // neighbouring bars. The first value has nothing before it and stays.
    for (int j = 1; j < n; ++j)
        if (std::fabs(v[j]) < 0.1f) v[j] = v[j - 1];
    if (N <= 0) return FALSE;
    switch (nRule) {
    case HRK_BUY_VANE:
    case HRK_SELL_VANE:
        // Each window bar is compared with the one before it: a window
        // reaching before the first bar is no hit.
        if (N > n - 1) return FALSE;
        // Goes back from the newest bar, and one crossing is enough. With 10 values and N = 3 the
        // pairs are 9/8, 8/7 and 7/6.
        for (int c = 0; c < N; ++c) {
            const float now = v[n - 1 - c], before = v[n - 2 - c];
            if (nRule == HRK_BUY_VANE && now > 0.1f && before < -0.1f) return TRUE;
            if (nRule == HRK_SELL_VANE && now < -0.1f && before > 0.1f) return TRUE;
        }
        return FALSE;
    case HRK_HOLDING:
    case HRK_FLAT:
        if (N > n) return FALSE;
        for (int c = 0; c < N; ++c) {
            const float now = v[n - 1 - c];
            // Here every bar of the window must comply. Zero satisfies both rules, and the negated
            // form makes a NaN fail either one.
            if (nRule == HRK_HOLDING && !(now >= 0)) return FALSE;
            if (nRule == HRK_FLAT && !(now <= 0)) return FALSE;
        }
        return TRUE;
    default: return FALSE;
    }
}

BOOL EvaluateHrkLine(const BarRecord* pBars, int nCount, int nFullCode, std::vector<float>& values)
{
    values.clear();
    const CIndicatorDef* pFound = GetFormulaHost().FindFormula("HRK");
    if (pFound == nullptr || pBars == nullptr || nCount <= 0) return FALSE;
    // The run happens on a copy, so the bars of this stock are not set on the host's definition.
    CIndicatorDef def;
    def.CopyFrom(*pFound);
    // The cast relies on BarRecord and FormulaBar having the same layout.
    def.m_pBars = reinterpret_cast<const FormulaBar*>(pBars);
    def.m_nBarCount = nCount;
    def.m_nFirst = 0;
    def.m_nEnd = nCount;
    def.m_nFullCode = nFullCode;
    def.SetBarCount(nCount);
    // The last argument is the index of the last bar, unlike m_nEnd, which is one past it.
    def.RunIndicator(0, nCount - 1);
    const CIndicatorLine* pLine = def.FindLine("HRK");
    if (pLine == nullptr || !pLine->m_bValid || !pLine->m_pValues) return FALSE;
    // Copied out because def ends with this function.
    values.assign(pLine->m_pValues.get(), pLine->m_pValues.get() + nCount);
    return TRUE;
}

void ComputePellanYield(const short* pSignal, const BarRecord* pBars, int nCount, PellanYieldRecord& r)
{
    std::vector<int> B, S;
    for (int k = 0; k < nCount; ++k) {
        if (pSignal[k] == CPellanLineCalc::SIGNAL_BUY) B.push_back(k);
        if (pSignal[k] == CPellanLineCalc::SIGNAL_SELL) S.push_back(k);
    }
    const int nb = static_cast<int>(B.size()), ns = static_cast<int>(S.size());
    r.m_nBuyCount = static_cast<short>(std::min(nb, 32767));
    r.m_nSellCount = static_cast<short>(std::min(ns, 32767));
    r.m_nLastState = nCount > 0 ? pSignal[nCount - 1] : 0;
    size_t nFirstSell = 0;
    int t = 0;
    // A sell before the first buy closes nothing and is skipped. With sells at 3, 12, 20 and buys
    // at 5, 15 the pairs are 5/12 and 15/20. Pairing goes by order alone, so it presumes signals
    // that alternate; a last buy without a sell is left out.
    if (nb > 0 && ns > 0 && S[0] < B[0]) {
        nFirstSell = 1;
        t = ns - 1;
    } else {
        t = ns < nb ? ns : nb;
    }
    t = std::min(t, nb);
    // Cleared before the early return, so a stock without a finished trade reports zeros.
    r.m_fSuccessRate = r.m_fMinYield = r.m_fMaxYield = r.m_fAverageYield = r.m_fSumYield = r.m_fCompoundYield = 0;
    if (t <= 0) return;
    double sum = 0, compound = 1;
    int nSuccess = 0;
    for (int j = 0; j < t; ++j) {
        const float buy = pBars[B[j]].m_fClose, sell = pBars[S[j + nFirstSell]].m_fClose;
        const float y = buy != 0 ? sell / buy - 1 : 0;
        // The first trade seeds both extremes; starting from 0 would hide the minimum of a run of
        // gains.
        if (j == 0) r.m_fMinYield = r.m_fMaxYield = y;
        r.m_fMinYield = std::min(r.m_fMinYield, y);
        r.m_fMaxYield = std::max(r.m_fMaxYield, y);
        if (y > 0) ++nSuccess;
        sum += y;
        // Yields of 10% and -5% sum to 5%, but compound to 1.1 x 0.95 - 1 = 4.5%.
        compound *= 1 + y;
    }
    r.m_fSumYield = static_cast<float>(sum);
    r.m_fCompoundYield = static_cast<float>(compound - 1);
    r.m_fSuccessRate = static_cast<float>(nSuccess) / static_cast<float>(t);
    r.m_fAverageYield = static_cast<float>(sum / t);
}

BOOL BacktestPellanStock(CGoods& goods, int nStartDate, int nEndDate, PellanYieldRecord& record)
{
    CHisDataSet set;
    set.m_pOwner = &goods;
    set.m_nKind = DATASET_DAY_BARS;
    set.m_nKey = DATASET_PERIOD_DAY;
    set.m_nFromDate = nStartDate;
    set.m_nToDate = nEndDate;
    set.Load();
    const int n = set.m_nCount;
    if (n <= 0) return FALSE;
    // Must come before the signals and yields, or an ex-rights gap would count as a fall in price.
    AdjustBarsBackward(set.GetBars(), n);
    CPellanLineCalc calc;
    calc.m_pBars = reinterpret_cast<const FormulaBar*>(set.GetBars());
    calc.m_nCapacity = n;
    calc.m_nFirst = 0;
    calc.m_nEnd = n;
    calc.m_nPeriod = 1;
    calc.Alloc();
    record.m_strCode = goods.GetCodeText();
    record.m_strName = goods.GetName();
    // The record then has its code and name, while the yield fields keep what the caller passed
    // in.
    if (!calc.m_pSignal) return TRUE;
    calc.Calc(0, n);
    ComputePellanYield(calc.m_pSignal.get(), set.GetBars(), n, record);
    return TRUE;
}
