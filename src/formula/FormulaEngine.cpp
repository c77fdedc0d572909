#include "formula/FormulaEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "formula/FormulaHost.h"
#include "formula/IndicatorDef.h"

namespace formula {

namespace {
constexpr double kTiny = 1e-6;
}

// ---- engine and its pool

CFormulaEngine::CFormulaEngine(CIndicatorDef& def, int nLength, const FormulaEvalChain* pChain)
    : m_def(def), m_nLength(std::max(nLength, 1)), m_pChain(pChain)
{
}

CFormulaEngine::~CFormulaEngine() = default;

int CFormulaEngine::NewNumber(FVal& v)
{
    v.Release();
    float* p = nullptr;
    if (!m_freeNumbers.empty()) {
        p = m_freeNumbers.back();
        m_freeNumbers.pop_back();
    } else {
        std::unique_ptr<float[]> a(new (std::nothrow) float[m_nLength]);
        if (!a)
            return FORMULA_ERR_OPERAND;
        p = a.get();
        m_numbers.push_back(std::move(a));
    }
    std::memset(p, 0, sizeof(float) * m_nLength);
    v.p = p;
    v.series = false;
    v.pEngine = this;
    return FORMULA_OK;
}

int CFormulaEngine::NewTruth(BVal& v)
{
    v.Release();
    uint8_t* p = nullptr;
    if (!m_freeTruths.empty()) {
        p = m_freeTruths.back();
        m_freeTruths.pop_back();
    } else {
        std::unique_ptr<uint8_t[]> a(new (std::nothrow) uint8_t[m_nLength]);
        if (!a)
            return FORMULA_ERR_OPERAND;
        p = a.get();
        m_truths.push_back(std::move(a));
    }
    std::memset(p, 0, m_nLength);
    v.p = p;
    v.series = false;
    v.pEngine = this;
    return FORMULA_OK;
}

void CFormulaEngine::Give(float* p) { m_freeNumbers.push_back(p); }
void CFormulaEngine::Give(uint8_t* p) { m_freeTruths.push_back(p); }

int CFormulaEngine::Single(float f, FVal& v)
{
    int err = NewNumber(v);
    if (err)
        return err;
    v.p[0] = f;
    return FORMULA_OK;
}

// ---- range helpers

int CFormulaEngine::ClipTo(int nFirst, int nLast)
{
    m_nFirst = std::max({m_nFirst, nFirst, 0});
    m_nLast = std::min({m_nLast, nLast, m_nLength - 1});
    return m_nFirst > m_nLast ? FORMULA_ERR_RANGE : FORMULA_OK;
}

int CFormulaEngine::ClipToBars(int nLastUsable)
{
    return ClipTo(m_def.m_nFirst, nLastUsable);
}

// The loops never leave the operand arrays, whatever range a caller passed.
#define FORMULA_LOOP_RANGE(f, l)                  \
    int f = std::max(m_nFirst, 0);                \
    int l = std::min(m_nLast, m_nLength - 1)

void CFormulaEngine::Spread(FVal& v)
{
    if (v.series)
        return;
    float x = v.p[0];
    FORMULA_LOOP_RANGE(f, l);
    for (int i = f; i <= l; i++)
        v.p[i] = x;
    v.series = true;
}

void CFormulaEngine::Spread(BVal& v)
{
    if (v.series)
        return;
    uint8_t x = v.p[0];
    FORMULA_LOOP_RANGE(f, l);
    for (int i = f; i <= l; i++)
        v.p[i] = x;
    v.series = true;
}

// ---- names

int CFormulaEngine::Number(std::string_view run, FVal& out)
{
    float f = 0;
    int err = ParseNumber(run, f);
    if (err)
        return err;
    return Single(f, out);
}

int CFormulaEngine::DataName(Builtin id, bool bSeriesAllowed, FVal& out)
{
    if (!bSeriesAllowed)
        return FORMULA_ERR_SERIES;
    const FormulaBar* pBars = m_def.m_pBars;
    int nLastUsable = std::min(m_def.m_nEnd, m_def.m_nBarCount) - 1;
    if (!pBars)
        return FORMULA_ERR_RANGE;
    int err = ClipToBars(nLastUsable);
    if (err)
        return err;
    if ((err = NewNumber(out)) != 0)
        return err;
    out.series = true;
    float* v = out.p;
    const int f = m_nFirst;
    const int l = m_nLast;

    auto fromSeries = [&](const float* s) {
        if (s)
            std::copy(s + f, s + l + 1, v + f);
    };
    switch (id) {
    case Builtin::High: for (int i = f; i <= l; i++) v[i] = pBars[i].high; break;
    case Builtin::Open: for (int i = f; i <= l; i++) v[i] = pBars[i].open; break;
    case Builtin::Low: for (int i = f; i <= l; i++) v[i] = pBars[i].low; break;
    case Builtin::Close:
    case Builtin::Twr: for (int i = f; i <= l; i++) v[i] = pBars[i].close; break;
    case Builtin::Vol: for (int i = f; i <= l; i++) v[i] = pBars[i].volume; break;
    case Builtin::Amount: for (int i = f; i <= l; i++) v[i] = pBars[i].amount; break;
    case Builtin::Sar: fromSeries(m_def.m_pSar); break;
    case Builtin::Dplx: fromSeries(m_def.m_pDplx); break;
    case Builtin::Gzzb: fromSeries(m_def.m_pGzzb); break;
    case Builtin::Ndb: fromSeries(m_def.m_pNdb); break;
    case Builtin::Ddx: fromSeries(m_def.m_pDdx); break;
    case Builtin::Ddxv: fromSeries(m_def.m_pDdxv); break;
    case Builtin::Ddy: fromSeries(m_def.m_pDdy); break;
    case Builtin::Ddyv: fromSeries(m_def.m_pDdyv); break;
    case Builtin::Xdt: fromSeries(m_def.m_pXdt); break;
    case Builtin::Smx: fromSeries(m_def.m_pSmx); break;
    case Builtin::BigBarBuy:
    case Builtin::BigBarSell: {
        BigBillTotalsByDate totals;
        GetFormulaHost().GetBigBillTotals(m_def.m_nFullCode, totals);
        bool bBuy = id == Builtin::BigBarBuy;
        for (int i = f; i <= l; i++) {
            auto it = totals.find(pBars[i].date);
            if (it != totals.end())
                v[i] = static_cast<float>(bBuy ? it->second.first : it->second.second);
        }
        break;
    }
    case Builtin::IsIndex: {
        float x = GetFormulaHost().IsIndexStock(m_def.m_nFullCode) ? 1.0f : 0.0f;
        std::fill(v + f, v + l + 1, x);
        break;
    }
    default: {
        // The market index's bar of each bar's date.
        CFormulaHost& host = GetFormulaHost();
        BOOL bShanghai = m_def.m_nFullCode < kFirstShenzhenCode;
        for (int i = f; i <= l; i++) {
            FormulaBar ib;
            if (!host.FindIndexBar(bShanghai, pBars[i].date, ib))
                continue;
            switch (id) {
            case Builtin::IndexC: v[i] = ib.close; break;
            case Builtin::IndexH: v[i] = ib.high; break;
            case Builtin::IndexL: v[i] = ib.low; break;
            case Builtin::IndexO: v[i] = ib.open; break;
            case Builtin::IndexV: v[i] = ib.volume; break;
            case Builtin::IndexA: v[i] = ib.amount; break;
            case Builtin::IndexAdv: v[i] = static_cast<float>(ib.extra1 % 1024); break;
            case Builtin::IndexDec: v[i] = static_cast<float>((ib.extra1 / 1024) % 1024); break;
            default: break;
            }
        }
        break;
    }
    }
    if (id == Builtin::Sar) {
        // The SAR has no value on the first bars of the range.
        m_nFirst = std::min(m_nFirst + 4, nLastUsable);
        if (m_nFirst > m_nLast)
            return FORMULA_ERR_RANGE;
    }
    return FORMULA_OK;
}

int CFormulaEngine::LineValue(const CIndicatorLine& line, bool bSeriesAllowed, FVal& out)
{
    if (!line.m_bValid || !line.m_pValues)
        return FORMULA_ERR_NAME;
    if (line.m_bSeries && !bSeriesAllowed)
        return FORMULA_ERR_SERIES;
    int err = ClipTo(line.m_nLineFirst, std::min(line.m_nLineEnd, line.m_nValueCount) - 1);
    if (err)
        return err;
    if (!line.m_bSeries)
        return Single(line.m_pValues[m_nFirst], out);
    if ((err = NewNumber(out)) != 0)
        return err;
    out.series = true;
    std::copy(line.m_pValues.get() + m_nFirst, line.m_pValues.get() + m_nLast + 1, out.p + m_nFirst);
    return FORMULA_OK;
}

int CFormulaEngine::OtherLine(std::string_view name, std::string_view lineName, bool bSeriesAllowed, FVal& out)
{
    CString strName(name);
    // An indicator already under evaluation would be evaluated again without
    // end: such a reference cannot be resolved.
    for (const FormulaEvalChain* p = m_pChain; p; p = p->pParent)
        if (p->pName && *p->pName == strName)
            return FORMULA_ERR_NAME;
    const CIndicatorDef* pSource = GetFormulaHost().FindFormula(strName);
    if (!pSource)
        return FORMULA_ERR_NAME;
    CIndicatorDef copy;
    copy.CopyFrom(*pSource);
    copy.m_evalMode = m_def.m_evalMode;
    copy.m_pBars = m_def.m_pBars;
    copy.m_pSar = m_def.m_pSar;
    copy.m_nFullCode = m_def.m_nFullCode;
    copy.m_nBarCount = m_def.m_nBarCount;
    copy.m_nFirst = m_def.m_nFirst;
    copy.m_nEnd = m_def.m_nEnd;
    copy.SetBarCount(m_def.m_nEnd);
    copy.RunIndicatorIn(0, m_def.m_nEnd - 1, m_pChain);
    const CIndicatorLine* pLine = copy.FindLine(CString(lineName));
    if (!pLine)
        return FORMULA_ERR_NAME;
    return LineValue(*pLine, bSeriesAllowed, out);
}

int CFormulaEngine::NamedValue(std::string_view name, bool bSeriesAllowed, FVal& out)
{
    CString strName(name);
    if (const CIndicatorParam* pParam = m_def.FindParam(strName))
        return Single(static_cast<float>(std::max<short>(pParam->GetValue(m_def.m_nPeriod), 0)), out);
    if (const CIndicatorLine* pLine = m_def.FindLine(strName))
        return LineValue(*pLine, bSeriesAllowed, out);
    size_t nHash = name.find('#');
    if (nHash != std::string_view::npos && nHash > 0)
        return OtherLine(name.substr(0, nHash), name.substr(nHash + 1), bSeriesAllowed, out);
    return FORMULA_ERR_NAME;
}

// ---- arithmetic

int CFormulaEngine::Arith(char op, FVal& a, FVal& b)
{
    if (!a.series && !b.series) {
        float x = a.p[0], y = b.p[0];
        switch (op) {
        case '+': a.p[0] = x + y; break;
        case '-': a.p[0] = x - y; break;
        case '*': a.p[0] = x * y; break;
        default:
            if (std::fabs(y) < kTiny)
                return FORMULA_ERR_DIVIDE;
            a.p[0] = x / y;
            break;
        }
        return FORMULA_OK;
    }
    if (op == '/' && !b.series && std::fabs(b.p[0]) < kTiny)
        return FORMULA_ERR_DIVIDE;
    Spread(a);
    Spread(b);
    FORMULA_LOOP_RANGE(f, l);
    float* x = a.p;
    const float* y = b.p;
    switch (op) {
    case '+': for (int i = f; i <= l; i++) x[i] += y[i]; break;
    case '-': for (int i = f; i <= l; i++) x[i] -= y[i]; break;
    case '*': for (int i = f; i <= l; i++) x[i] *= y[i]; break;
    default:
        // A bar with a (near) zero divisor repeats the previous result.
        for (int i = f; i <= l; i++) {
            if (std::fabs(y[i]) <= kTiny)
                x[i] = i == f ? 0.0f : x[i - 1];
            else
                x[i] /= y[i];
        }
        break;
    }
    return FORMULA_OK;
}

int CFormulaEngine::Negate(FVal& a)
{
    if (!a.series) {
        a.p[0] = 0.0f - a.p[0];
        return FORMULA_OK;
    }
    FORMULA_LOOP_RANGE(f, l);
    for (int i = f; i <= l; i++)
        a.p[i] = 0.0f - a.p[i];
    return FORMULA_OK;
}

namespace {
float Sgn(float x) { return x > kTiny ? 1.0f : (x >= -kTiny ? 0.0f : -1.0f); }
}  // namespace

int CFormulaEngine::Unary(Builtin fn, FVal& x)
{
    if (!x.series) {
        float v = x.p[0];
        switch (fn) {
        case Builtin::Rev: x.p[0] = -v; break;
        case Builtin::Abs: x.p[0] = std::fabs(v); break;
        case Builtin::Sgn: x.p[0] = Sgn(v); break;
        default:
            if (!(v > kTiny))
                return FORMULA_ERR_DIVIDE;
            x.p[0] = std::sqrt(v);
            break;
        }
        return FORMULA_OK;
    }
    FORMULA_LOOP_RANGE(f, l);
    float* p = x.p;
    switch (fn) {
    case Builtin::Rev: for (int i = f; i <= l; i++) p[i] = -p[i]; break;
    case Builtin::Abs: for (int i = f; i <= l; i++) p[i] = std::fabs(p[i]); break;
    case Builtin::Sgn: for (int i = f; i <= l; i++) p[i] = Sgn(p[i]); break;
    default:
        for (int i = f; i <= l; i++)
            p[i] = p[i] > kTiny ? std::sqrt(p[i]) : (i == f ? 0.0f : p[i - 1]);
        break;
    }
    return FORMULA_OK;
}

int CFormulaEngine::Binary(Builtin fn, FVal& a, FRange ra, FVal& b, FRange rb)
{
    m_nFirst = std::max(ra.first, rb.first);
    m_nLast = std::min(ra.last, rb.last);
    if (m_nFirst > m_nLast)
        return FORMULA_ERR_RANGE;
    auto one = [fn](float x, float y) {
        switch (fn) {
        case Builtin::Max: return x >= y ? x : y;
        case Builtin::Min: return x > y ? y : x;
        default: return std::fmod(x, y);
        }
    };
    if (!a.series && !b.series) {
        if (fn == Builtin::Mod && std::fabs(b.p[0]) < kTiny)
            return FORMULA_ERR_DIVIDE;
        a.p[0] = one(a.p[0], b.p[0]);
        return FORMULA_OK;
    }
    if (fn == Builtin::Mod && !b.series && std::fabs(b.p[0]) < kTiny)
        return FORMULA_ERR_DIVIDE;
    Spread(a);
    Spread(b);
    FORMULA_LOOP_RANGE(f, l);
    for (int i = f; i <= l; i++) {
        if (fn == Builtin::Mod && std::fabs(b.p[i]) <= kTiny)
            a.p[i] = i == f ? 0.0f : a.p[i - 1];
        else
            a.p[i] = one(a.p[i], b.p[i]);
    }
    return FORMULA_OK;
}

// ---- conditions

int CFormulaEngine::Compare(CmpOp op, FVal& a, FVal& b, BVal& out)
{
    int err = NewTruth(out);
    if (err)
        return err;
    auto cmp = [op](float x, float y) -> uint8_t {
        switch (op) {
        case CmpOp::Gt: return x > y;
        case CmpOp::Ge: return x >= y;
        case CmpOp::Lt: return x < y;
        case CmpOp::Le: return x <= y;
        case CmpOp::Eq: return x == y;
        default: return x != y;
        }
    };
    if (!a.series && !b.series) {
        out.p[0] = cmp(a.p[0], b.p[0]);
        return FORMULA_OK;
    }
    Spread(a);
    Spread(b);
    out.series = true;
    FORMULA_LOOP_RANGE(f, l);
    for (int i = f; i <= l; i++)
        out.p[i] = cmp(a.p[i], b.p[i]);
    return FORMULA_OK;
}

int CFormulaEngine::Truth(FVal& a, bool bNegate, BVal& out)
{
    int err = NewTruth(out);
    if (err)
        return err;
    auto t = [bNegate](float x) -> uint8_t { return bNegate ? std::fabs(x) < kTiny : std::fabs(x) > kTiny; };
    if (!a.series) {
        out.p[0] = t(a.p[0]);
        return FORMULA_OK;
    }
    out.series = true;
    FORMULA_LOOP_RANGE(f, l);
    for (int i = f; i <= l; i++)
        out.p[i] = t(a.p[i]);
    return FORMULA_OK;
}

int CFormulaEngine::Logic(bool bAnd, BVal& a, BVal& b)
{
    if (!a.series && !b.series) {
        a.p[0] = bAnd ? (a.p[0] && b.p[0]) : (a.p[0] || b.p[0]);
        return FORMULA_OK;
    }
    Spread(a);
    Spread(b);
    FORMULA_LOOP_RANGE(f, l);
    for (int i = f; i <= l; i++)
        a.p[i] = bAnd ? (a.p[i] && b.p[i]) : (a.p[i] || b.p[i]);
    return FORMULA_OK;
}

void CFormulaEngine::Not(BVal& a)
{
    if (!a.series) {
        a.p[0] = !a.p[0];
        return;
    }
    FORMULA_LOOP_RANGE(f, l);
    for (int i = f; i <= l; i++)
        a.p[i] = !a.p[i];
}

int CFormulaEngine::True(BVal& out)
{
    int err = NewTruth(out);
    if (!err)
        out.p[0] = 1;
    return err;
}

int CFormulaEngine::Select(BVal& c, FRange rc, FVal& a, FRange ra, FVal& b, FRange rb, FVal& out)
{
    m_nFirst = std::max({rc.first, ra.first, rb.first});
    m_nLast = std::min({rc.last, ra.last, rb.last});
    if (m_nFirst > m_nLast)
        return FORMULA_ERR_RANGE;
    int err = NewNumber(out);
    if (err)
        return err;
    Spread(c);
    Spread(a);
    Spread(b);
    out.series = true;
    FORMULA_LOOP_RANGE(f, l);
    for (int i = f; i <= l; i++)
        out.p[i] = c.p[i] ? a.p[i] : b.p[i];
    return FORMULA_OK;
}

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
    if (!std::isfinite(n.p[0]))
        return FORMULA_ERR_WINDOW;
    double N = ClampWindow(n.p[0], m_def.m_nEnd - m_def.m_nFirst);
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
    int err = NewNumber(out);
    if (err)
        return err;
    out.series = true;
    const float* X = x.p;
    float* R = out.p;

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
    if (rf > rl)
        return FORMULA_ERR_RANGE;

    switch (fn) {
    case Builtin::Ma:
    case Builtin::Sum: {
        double s = 0;
        if (n == 0) {
            for (int i = xf; i <= xl; i++) {
                s += X[i];
                R[i] = static_cast<float>(s);
            }
            break;
        }
        for (int j = xf; j < rf; j++)
            s += X[j];
        for (int i = rf; i <= rl; i++) {
            s += X[i];
            R[i] = static_cast<float>(fn == Builtin::Ma ? s / n : s);
            s -= X[i - n + 1];
        }
        break;
    }
    case Builtin::Hhv:
    case Builtin::Llv:
        for (int i = rf; i <= rl; i++) {
            float m = X[i - n + 1];
            for (int j = i - n + 2; j <= i; j++)
                m = fn == Builtin::Hhv ? std::max(m, X[j]) : std::min(m, X[j]);
            R[i] = m;
        }
        break;
    case Builtin::Std:
        for (int i = rf; i <= rl; i++) {
            double s = 0, s2 = 0;
            for (int j = i - n + 1; j <= i; j++) {
                s += X[j];
                s2 += static_cast<double>(X[j]) * X[j];
            }
            R[i] = static_cast<float>(std::sqrt(std::fabs(n * s2 - s * s) / n / (n - 1)));
        }
        break;
    case Builtin::AveDev:
        for (int i = rf; i <= rl; i++) {
            double s = 0;
            for (int j = i - n + 1; j <= i; j++)
                s += X[j];
            double m = s / n, d = 0;
            for (int j = i - n + 1; j <= i; j++)
                d += std::fabs(X[j] - m);
            R[i] = static_cast<float>(d / n);
        }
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
        for (int i = rf; i <= rl; i++)
            R[i] = i - n >= 0 ? X[i - n] : 0.0f;
        break;
    case Builtin::Ema:
        R[rf] = X[rf];
        for (int i = rf + 1; i <= rl; i++)
            R[i] = static_cast<float>(((n - 1) * static_cast<double>(R[i - 1]) + 2.0 * X[i]) / (n + 1));
        break;
    case Builtin::Sma: {
        // The first value is the mean over the window ending at X's first
        // bar; bars before X's first bar count as 0.
        double M = SmaWeight();
        int lo = std::max(0, rf - n + 1);
        int cnt = rf - lo + 1;
        R[rf] = static_cast<float>(static_cast<double>(X[rf]) / cnt);
        for (int i = rf + 1; i <= rl; i++)
            R[i] = static_cast<float>(((n - M) * R[i - 1] + M * X[i]) / n);
        break;
    }
    case Builtin::Fall:
        for (int i = rf; i <= rl; i++) {
            double sw = 0, swx = 0;
            auto add = [&](int j, double w) {
                if (j < xf)
                    return;  // before X's first bar: counts as 0
                sw += w;
                swx += w * X[j];
            };
            if (i - xf >= n - 1) {
                for (int j = i - n + 1; j <= i - 2; j++) {
                    double k = n - (i - j);
                    add(j, k * k);
                }
                add(i - 1, 1.3 * (n - 1.0) * (n - 1.0));
                add(i, 1.5 * n * static_cast<double>(n));
            } else {
                for (int j = xf; j <= i; j++) {
                    double k = n - (i - j);
                    add(j, k * k);
                }
            }
            R[i] = sw != 0 ? static_cast<float>(swx / sw) : 0.0f;
        }
        break;
    default:
        break;
    }
    return FORMULA_OK;
}

int CFormulaEngine::Count(int n, BVal& c, FVal& out)
{
    FORMULA_LOOP_RANGE(cf, cl);
    int err = NewNumber(out);
    if (err)
        return err;
    out.series = true;
    int rf = n == 0 ? cf : cf + n - 1;
    m_nFirst = rf;
    m_nLast = cl;
    if (rf > cl)
        return FORMULA_ERR_RANGE;
    const uint8_t* C = c.p;
    int cnt = 0;
    if (n == 0) {
        for (int i = cf; i <= cl; i++) {
            cnt += C[i] ? 1 : 0;
            out.p[i] = static_cast<float>(cnt);
        }
        return FORMULA_OK;
    }
    for (int j = cf; j < rf; j++)
        cnt += C[j] ? 1 : 0;
    for (int i = rf; i <= cl; i++) {
        cnt += C[i] ? 1 : 0;
        out.p[i] = static_cast<float>(cnt);
        cnt -= C[i - n + 1] ? 1 : 0;
    }
    return FORMULA_OK;
}

}  // namespace formula
