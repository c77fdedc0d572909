// The formula engine's window functions (MA, SUM, HHV, ..., COUNT) and the
// window results kept for the rest of a run.
#include "formula/FormulaEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formula/FormulaEngineArrays.h"
#include "formula/FormulaHost.h"
#include "formula/FormulaKernels.h"
#include "formula/IndicatorDef.h"

namespace formula {

using namespace engine_detail;

// ---- window functions

// N held within -1 .. the bar range before any arithmetic: outside it the
// answer is the same error, but far outside a float has no fraction left to
// test and the conversion to int would overflow.
static double ClampWindow(double N, int nRange)
{
    return std::clamp(N, -1.0, static_cast<double>(std::max(nRange, 0)));
}

int CFormulaEngine::WindowN(Builtin fn, const FVal& n, int& nOut)
{
    double N = n.First();
    if (!std::isfinite(N))
        return FORMULA_ERR_WINDOW;
    N = ClampWindow(N, m_def.m_nEnd - m_def.m_nFirst);
    double r = std::trunc(N + 0.5);
    if (std::fabs(r - N) > kTiny)
        return FORMULA_ERR_WINDOW;
    if (r >= static_cast<double>(m_def.m_nEnd - m_def.m_nFirst))
        return FORMULA_ERR_RANGE;
    nOut = static_cast<int>(r);
    switch (fn) {
    case Builtin::Ref:
    case Builtin::Fall:
    case Builtin::Sma:
    case Builtin::Count:
        break;
    case Builtin::Sum:
        if (nOut == 0)
            break;
        [[fallthrough]];
    default:
        if (nOut < 2)
            return FORMULA_ERR_WINDOW;
        break;
    }
    return FORMULA_OK;
}

void CFormulaEngine::WidenForX(Builtin fn, int n)
{
    switch (fn) {
    case Builtin::Ref:
        m_nFirst -= n;
        m_nLast -= n;
        break;
    case Builtin::Ema:
    case Builtin::Fall:
        m_nFirst = 0;
        break;
    case Builtin::Sum:
    case Builtin::Count:
        if (n == 0) {
            m_nFirst = 0;
            break;
        }
        [[fallthrough]];
    default:
        m_nFirst = m_nFirst - n + 1;
        break;
    }
}

float CFormulaEngine::SmaWeight() const
{
    const CIndicatorParam* pM = m_def.FindParam(CString("M"));
    if (!pM)
        return -1.0f;
    return static_cast<float>(std::max<short>(pM->GetValue(1), 0));
}

int CFormulaEngine::Window(Builtin fn, int n, FVal& x, FVal& out)
{
    FORMULA_LOOP_RANGE(xf, xl);

    // First bar of the result.
    int rf = xf;
    int rl = xl;
    switch (fn) {
    case Builtin::Ref:
        rf = std::max(xf + n, 0);
        rl = std::min({xl + n, m_def.m_nBarCount - 1, m_nLength - 1});
        break;
    case Builtin::Ema:
    case Builtin::Sma:
    case Builtin::Fall:
        break;
    case Builtin::Sum:
        if (n == 0)
            break;
        [[fallthrough]];
    default:
        rf = xf + n - 1;
        break;
    }
    m_nFirst = rf;
    m_nLast = rl;
    if (rf > rl) {
        out.Release();
        out.series = true;
        return FORMULA_ERR_RANGE;
    }
    const float* X = Cover(x, xf, xl);
    float* R = NewResult(out, rf, rl);
    if (!X || !R)
        return FORMULA_ERR_OPERAND;

    switch (fn) {
    case Builtin::Ma:
        kernels::MovingSum(X, R, rf, rl, n, 1.0 / n);
        break;
    case Builtin::Sum:
        if (n == 0)
            kernels::RunningSum(X, R, xf, xl);
        else
            kernels::MovingSum(X, R, rf, rl, n, 1.0);
        break;
    case Builtin::Hhv:
        kernels::MovingMax(X, R, rf, rl, n);
        break;
    case Builtin::Llv:
        kernels::MovingMin(X, R, rf, rl, n);
        break;
    case Builtin::Std:
        kernels::MovingStd(X, R, rf, rl, n);
        break;
    case Builtin::AveDev:
        kernels::MovingAveDev(X, R, rf, rl, n);
        break;
    case Builtin::Last: {
        // A bar keeps its value when it is not 0, else the value carried from
        // the latest bar before it that was not 0.
        float carry = 0;
        for (int i = xf; i <= rl; i++) {
            if (X[i] != 0.0f)
                carry = X[i];
            if (i >= rf)
                R[i] = carry;
        }
        break;
    }
    case Builtin::Ref:
        std::copy(X + rf - n, X + rl - n + 1, R + rf);
        break;
    case Builtin::Ema:
        // ((N - 1) * previous + 2 * x) / (N + 1), with the weights computed once.
        kernels::Recurrence(X, R, rf, rl, X[rf], (n - 1.0) / (n + 1.0), 2.0 / (n + 1.0));
        break;
    case Builtin::Sma: {
        // The first value is the mean over the window ending at X's first
        // bar; bars before X's first bar count as 0. Then
        // ((N - M) * previous + M * x) / N.
        const double M = SmaWeight();
        const int lo = std::max(0, rf - n + 1);
        const int cnt = rf - lo + 1;
        const float first = static_cast<float>(static_cast<double>(X[rf]) / cnt);
        if (n == 0) {
            // No weights: the division by N gives what it gives.
            R[rf] = first;
            for (int i = rf + 1; i <= rl; i++)
                R[i] = static_cast<float>(((n - M) * R[i - 1] + M * X[i]) / n);
        } else {
            kernels::Recurrence(X, R, rf, rl, first, (n - M) / n, M / n);
        }
        break;
    }
    case Builtin::Fall:
        kernels::Fall(X, R, xf, rf, rl, n);
        break;
    default:
        break;
    }
    return FORMULA_OK;
}

int CFormulaEngine::Count(int n, BVal& c, FVal& out)
{
    FORMULA_LOOP_RANGE(cf, cl);
    int rf = n == 0 ? cf : cf + n - 1;
    m_nFirst = rf;
    m_nLast = cl;
    if (rf > cl) {
        out.Release();
        out.series = true;
        return FORMULA_ERR_RANGE;
    }
    const uint8_t* C = Cover(c, cf, cl);
    float* R = NewResult(out, rf, cl);
    if (!C || !R)
        return FORMULA_ERR_OPERAND;
    kernels::MovingCount(C, R, cf, rf, cl, n);
    return FORMULA_OK;
}

// ---- window results kept for the engine's life

bool CFormulaEngine::FindWindow(const WindowKey& key, FVal& out)
{
    for (const KeptWindow& w : m_windows) {
        if (w.key.nHash == key.nHash && w.key.n == key.n && w.key.first == key.first && w.key.last == key.last &&
            *w.key.pText == *key.pText) {
            out.Release();
            out.series = true;
            out.p = w.value.p;
            out.lo = w.value.lo;
            out.hi = w.value.hi;
            m_nFirst = w.range.first;
            m_nLast = w.range.last;
            return true;
        }
    }
    return false;
}

void CFormulaEngine::KeepWindow(const WindowKey& key, FVal& out)
{
    if (!out.series || !out.own)
        return;
    KeptWindow w{key, FVal(), Range()};
    w.value = std::move(out);
    out.series = true;
    out.p = w.value.p;
    out.lo = w.value.lo;
    out.hi = w.value.hi;
    m_windows.push_back(std::move(w));
}

}  // namespace formula
