#include "formula/FormulaEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "formula/FormulaHost.h"
#include "formula/FormulaKernels.h"
#include "formula/IndicatorDef.h"

namespace formula {

namespace {
constexpr double kTiny = 1e-6;
using kernels::kTinyFloat;

// Arrays a thread keeps for its next operands; more than this are freed.
constexpr size_t kMaxPooled = 64;

template <typename T>
struct ThreadPool
{
    std::vector<std::pair<T*, int>> free;
    ~ThreadPool()
    {
        for (auto& e : free)
            delete[] e.first;
    }
};

template <typename T>
ThreadPool<T>& Pool()
{
    thread_local ThreadPool<T> pool;
    return pool;
}

// Loops over an operand read in place or a single value spread over the range.
template <typename T>
struct VecIn
{
    const T* p;
    T operator[](int i) const { return p[i]; }
};
template <typename T>
struct OneIn
{
    T s;
    T operator[](int) const { return s; }
};

// Calls k(A, B) with each side an array or a single value, so that every
// combination gets its own straight loop.
template <typename T, typename K>
[[gnu::always_inline]] inline void Dispatch2(const T* pa, T sa, const T* pb, T sb, K&& k)
{
    if (pa && pb)
        k(VecIn<T>{pa}, VecIn<T>{pb});
    else if (pa)
        k(VecIn<T>{pa}, OneIn<T>{sb});
    else
        k(OneIn<T>{sa}, VecIn<T>{pb});
}

// Bars whose divisor is (nearly) zero take the previous bar's result (0 at
// the first bar of the range); the loop before them computed all bars.
void RepeatWhereTiny(float* dst, const float* divisor, int f, int l)
{
    for (int i = f; i <= l; i++)
        if (std::fabs(divisor[i]) <= kTinyFloat)
            dst[i] = i == f ? 0.0f : dst[i - 1];
}

bool AnyTiny(const float* y, int f, int l)
{
    int any = 0;
    for (int i = f; i <= l; i++)
        any |= std::fabs(y[i]) <= kTinyFloat;
    return any != 0;
}

float Sgn(float x) { return x > kTinyFloat ? 1.0f : (x >= -kTinyFloat ? 0.0f : -1.0f); }

}  // namespace

template <typename T>
T* TakePoolArray(int nLength, int& nCapacity)
{
    auto& pool = Pool<T>();
    while (!pool.free.empty()) {
        auto [p, c] = pool.free.back();
        pool.free.pop_back();
        if (c >= nLength) {
            nCapacity = c;
            return p;
        }
        delete[] p;
    }
    T* p = new (std::nothrow) T[static_cast<size_t>(std::max(nLength, 1))];
    nCapacity = p ? std::max(nLength, 1) : 0;
    return p;
}

template <typename T>
void GivePoolArray(T* p, int nCapacity)
{
    auto& pool = Pool<T>();
    if (pool.free.size() >= kMaxPooled) {
        delete[] p;
        return;
    }
    pool.free.emplace_back(p, nCapacity);
}

template float* TakePoolArray<float>(int, int&);
template uint8_t* TakePoolArray<uint8_t>(int, int&);
template void GivePoolArray<float>(float*, int);
template void GivePoolArray<uint8_t>(uint8_t*, int);

// ---- engine

CFormulaEngine::CFormulaEngine(CIndicatorDef& def, int nLength, const FormulaEvalChain* pChain)
    : m_def(def), m_nLength(std::max(nLength, 1)), m_pChain(pChain)
{
}

CFormulaEngine::~CFormulaEngine() = default;

int CFormulaEngine::Single(float f, FVal& v)
{
    v.Release();
    v.series = false;
    v.s = f;
    return FORMULA_OK;
}

// ---- values and their extents

// A fresh series of v over f..l (to be written there).
template <typename T>
T* CFormulaEngine::NewSeries(PoolArray<T>& v, int f, int l)
{
    v.Release();
    v.own = TakePoolArray<T>(m_nLength, v.cap);
    v.p = v.own;
    v.lo = f;
    v.hi = l;
    v.series = true;
    return v.own;
}

// v's series readable over f..l: bars outside what it holds read as zero.
template <typename T>
const T* CFormulaEngine::Cover(PoolArray<T>& v, int f, int l)
{
    if (f > l || (f >= v.lo && l <= v.hi))
        return v.p;
    if (!v.own) {
        int cap = 0;
        T* buf = TakePoolArray<T>(m_nLength, cap);
        if (!buf)
            return nullptr;
        if (v.lo <= v.hi)
            std::copy(v.p + v.lo, v.p + v.hi + 1, buf + v.lo);
        v.own = buf;
        v.cap = cap;
        v.p = buf;
    }
    T* q = v.own;
    if (v.lo > v.hi) {
        std::fill(q + f, q + l + 1, T(0));
        v.lo = f;
        v.hi = l;
        return q;
    }
    if (f < v.lo) {
        std::fill(q + f, q + v.lo, T(0));
        v.lo = f;
    }
    if (l > v.hi) {
        std::fill(q + v.hi + 1, q + l + 1, T(0));
        v.hi = l;
    }
    return q;
}

// Prepares v to take a result over f..l in place: returns the array to write
// (which keeps v's bars outside f..l) and sets src to v's bars to read. A
// single value becomes a series, its value staying in element 0 as the value
// spread over the range does.
template <typename T>
T* CFormulaEngine::Writable(PoolArray<T>& v, int f, int l, const T*& src)
{
    if (!v.series) {
        const T s = v.s;
        int cap = 0;
        T* buf = TakePoolArray<T>(m_nLength, cap);
        if (!buf)
            return nullptr;
        v.Release();
        v.own = buf;
        v.cap = cap;
        v.p = buf;
        v.series = true;
        buf[0] = s;
        v.lo = 0;
        v.hi = std::max(l, 0);
        if (f > 1)
            std::fill(buf + 1, buf + std::min(f, v.hi + 1), T(0));
        src = nullptr;
        return buf;
    }
    if (v.own) {
        src = Cover(v, f, l);
        return v.own;
    }
    if (f >= v.lo && l <= v.hi) {
        int cap = 0;
        T* buf = TakePoolArray<T>(m_nLength, cap);
        if (!buf)
            return nullptr;
        if (v.lo < f)
            std::copy(v.p + v.lo, v.p + f, buf + v.lo);
        if (l < v.hi)
            std::copy(v.p + l + 1, v.p + v.hi + 1, buf + l + 1);
        src = v.p;
        v.own = buf;
        v.cap = cap;
        v.p = buf;
        return buf;
    }
    src = Cover(v, f, l);
    return v.own;
}

// The line's own array when this operation gives the text's result and the
// run handed one in (once); else NULL.
float* CFormulaEngine::TakeOutput(int l)
{
    const bool bArmed = m_bOutputArmed;
    m_bOutputArmed = false;
    return bArmed && m_pOutput && l < m_nOutputCount ? m_pOutput : nullptr;
}

float* CFormulaEngine::NewResult(FVal& v, int f, int l)
{
    if (float* d = TakeOutput(l)) {
        v.Release();
        v.p = d;
        v.lo = f;
        v.hi = l;
        v.series = true;
        return d;
    }
    return NewSeries(v, f, l);
}

// Writable for a result: straight into the line's array when a holds nothing
// outside f..l (its old array stays alive in `hold` while it is read).
float* CFormulaEngine::ResultTarget(FVal& a, int f, int l, const float*& src, FVal& hold)
{
    float* d = TakeOutput(l);
    const bool bFits = a.series ? (a.lo >= f && a.hi <= l) : f == 0;
    if (!d || !bFits)
        return Writable(a, f, l, src);
    src = a.series ? Cover(a, f, l) : nullptr;
    if (a.series && !src)
        return nullptr;
    hold = std::move(a);
    a.s = hold.s;
    a.series = true;
    a.p = d;
    a.lo = f;
    a.hi = l;
    return d;
}

void CFormulaEngine::MakeOwned(FVal& v)
{
    if (!v.series || v.own)
        return;
    int cap = 0;
    float* buf = TakePoolArray<float>(m_nLength, cap);
    if (!buf) {
        v.Release();
        v.series = false;
        v.s = 0;
        return;
    }
    if (v.lo <= v.hi)
        std::copy(v.p + v.lo, v.p + v.hi + 1, buf + v.lo);
    v.own = buf;
    v.cap = cap;
    v.p = buf;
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

// ---- names

int CFormulaEngine::Number(std::string_view run, FVal& out)
{
    float f = 0;
    int err = ParseNumber(run, f);
    if (err)
        return err;
    return Single(f, out);
}

// A column of the bound data over bars f..l, read out of the bars once per
// engine and kept for every later mention.
const float* CFormulaEngine::Column(Builtin id, int f, int l)
{
    ColumnCache* pCol = nullptr;
    for (int k = 0; k < m_nColumns; k++)
        if (m_columns[k].id == id)
            pCol = &m_columns[k];
    if (pCol && f >= pCol->lo && l <= pCol->hi)
        return pCol->p.p;
    if (!pCol) {
        if (m_nColumns == kMaxColumns)
            m_columns[--m_nColumns].p.Release();
        pCol = &m_columns[m_nColumns];
        pCol->p.Release();
        pCol->p.own = TakePoolArray<float>(m_nLength, pCol->p.cap);
        if (!pCol->p.own)
            return nullptr;
        pCol->p.p = pCol->p.own;
        pCol->id = id;
        pCol->lo = f;
        pCol->hi = l;
        m_nColumns++;
    } else {
        pCol->lo = std::min(pCol->lo, f);
        pCol->hi = std::max(pCol->hi, l);
        f = pCol->lo;
        l = pCol->hi;
    }
    float* v = pCol->p.own;
    const FormulaBar* pBars = m_def.m_pBars;
    switch (id) {
    case Builtin::High: for (int i = f; i <= l; i++) v[i] = pBars[i].high; break;
    case Builtin::Open: for (int i = f; i <= l; i++) v[i] = pBars[i].open; break;
    case Builtin::Low: for (int i = f; i <= l; i++) v[i] = pBars[i].low; break;
    case Builtin::Close:
    case Builtin::Twr: for (int i = f; i <= l; i++) v[i] = pBars[i].close; break;
    case Builtin::Vol: for (int i = f; i <= l; i++) v[i] = pBars[i].volume; break;
    case Builtin::Amount: for (int i = f; i <= l; i++) v[i] = pBars[i].amount; break;
    case Builtin::BigBarBuy:
    case Builtin::BigBarSell: {
        BigBillTotalsByDate totals;
        GetFormulaHost().GetBigBillTotals(m_def.m_nFullCode, totals);
        bool bBuy = id == Builtin::BigBarBuy;
        for (int i = f; i <= l; i++) {
            auto it = totals.find(pBars[i].date);
            v[i] = it == totals.end() ? 0.0f : static_cast<float>(bBuy ? it->second.first : it->second.second);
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
            v[i] = 0;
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
    return v;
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
    const int f = m_nFirst;
    const int l = m_nLast;

    // Calculator series are read in place; an absent one reads as 0.
    const float* pSeries = nullptr;
    bool bCalculator = true;
    switch (id) {
    case Builtin::Sar: pSeries = m_def.m_pSar; break;
    case Builtin::Dplx: pSeries = m_def.m_pDplx; break;
    case Builtin::Gzzb: pSeries = m_def.m_pGzzb; break;
    case Builtin::Ndb: pSeries = m_def.m_pNdb; break;
    case Builtin::Ddx: pSeries = m_def.m_pDdx; break;
    case Builtin::Ddxv: pSeries = m_def.m_pDdxv; break;
    case Builtin::Ddy: pSeries = m_def.m_pDdy; break;
    case Builtin::Ddyv: pSeries = m_def.m_pDdyv; break;
    case Builtin::Xdt: pSeries = m_def.m_pXdt; break;
    case Builtin::Smx: pSeries = m_def.m_pSmx; break;
    default: bCalculator = false; break;
    }
    out.Release();
    out.series = true;
    out.lo = f;
    out.hi = l;
    if (bCalculator && !pSeries) {
        float* v = NewSeries(out, f, l);
        if (!v)
            return FORMULA_ERR_OPERAND;
        std::fill(v + f, v + l + 1, 0.0f);
    } else {
        out.p = bCalculator ? pSeries : Column(id, f, l);
        if (!out.p)
            return FORMULA_ERR_OPERAND;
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
    // Read in place: the line's array is not written while this run reads it.
    out.Release();
    out.series = true;
    out.p = line.m_pValues.get();
    out.lo = m_nFirst;
    out.hi = m_nLast;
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
    int err = LineValue(*pLine, bSeriesAllowed, out);
    // The copy's lines go with it.
    if (!err)
        MakeOwned(out);
    return err;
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

FORMULA_VECTOR_CLONES
int CFormulaEngine::Arith(char op, FVal& a, FVal& b)
{
    if (!a.series && !b.series) {
        float x = a.s, y = b.s;
        switch (op) {
        case '+': a.s = x + y; break;
        case '-': a.s = x - y; break;
        case '*': a.s = x * y; break;
        default:
            if (std::fabs(y) < kTiny)
                return FORMULA_ERR_DIVIDE;
            a.s = x / y;
            break;
        }
        return FORMULA_OK;
    }
    if (op == '/' && !b.series && std::fabs(b.s) < kTiny)
        return FORMULA_ERR_DIVIDE;
    FORMULA_LOOP_RANGE(f, l);
    const float* B = b.series ? Cover(b, f, l) : nullptr;
    const float* A = nullptr;
    const float sa = a.s;
    FVal hold;
    float* dst = ResultTarget(a, f, l, A, hold);
    if (!dst || (b.series && !B))
        return FORMULA_ERR_OPERAND;
    auto run = [&](auto X, auto Y) [[gnu::always_inline]] {
        switch (op) {
        case '+': for (int i = f; i <= l; i++) dst[i] = X[i] + Y[i]; break;
        case '-': for (int i = f; i <= l; i++) dst[i] = X[i] - Y[i]; break;
        case '*': for (int i = f; i <= l; i++) dst[i] = X[i] * Y[i]; break;
        default: for (int i = f; i <= l; i++) dst[i] = X[i] / Y[i]; break;
        }
    };
    Dispatch2(A, sa, B, b.s, run);
    // A bar with a (near) zero divisor repeats the previous result.
    if (op == '/' && B && AnyTiny(B, f, l))
        RepeatWhereTiny(dst, B, f, l);
    return FORMULA_OK;
}

FORMULA_VECTOR_CLONES
int CFormulaEngine::Negate(FVal& a)
{
    if (!a.series) {
        a.s = 0.0f - a.s;
        return FORMULA_OK;
    }
    FORMULA_LOOP_RANGE(f, l);
    const float* A = nullptr;
    float* dst = Writable(a, f, l, A);
    if (!dst)
        return FORMULA_ERR_OPERAND;
    for (int i = f; i <= l; i++)
        dst[i] = 0.0f - A[i];
    return FORMULA_OK;
}

FORMULA_VECTOR_CLONES
int CFormulaEngine::Unary(Builtin fn, FVal& x)
{
    if (!x.series) {
        float v = x.s;
        switch (fn) {
        case Builtin::Rev: x.s = -v; break;
        case Builtin::Abs: x.s = std::fabs(v); break;
        case Builtin::Sgn: x.s = Sgn(v); break;
        default:
            if (!(v > kTiny))
                return FORMULA_ERR_DIVIDE;
            x.s = std::sqrt(v);
            break;
        }
        return FORMULA_OK;
    }
    FORMULA_LOOP_RANGE(f, l);
    const float* X = nullptr;
    FVal hold;
    float* p = ResultTarget(x, f, l, X, hold);
    if (!p)
        return FORMULA_ERR_OPERAND;
    switch (fn) {
    case Builtin::Rev: for (int i = f; i <= l; i++) p[i] = -X[i]; break;
    case Builtin::Abs: for (int i = f; i <= l; i++) p[i] = std::fabs(X[i]); break;
    case Builtin::Sgn: for (int i = f; i <= l; i++) p[i] = Sgn(X[i]); break;
    default: {
        // Bars not above 1e-6 repeat the previous result.
        int bad = 0;
        for (int i = f; i <= l; i++)
            bad |= !(X[i] > kTinyFloat);
        if (!bad) {
            for (int i = f; i <= l; i++)
                p[i] = std::sqrt(X[i]);
            break;
        }
        for (int i = f; i <= l; i++)
            p[i] = X[i] > kTinyFloat ? std::sqrt(X[i]) : (i == f ? 0.0f : p[i - 1]);
        break;
    }
    }
    return FORMULA_OK;
}

FORMULA_VECTOR_CLONES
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
        if (fn == Builtin::Mod && std::fabs(b.s) < kTiny)
            return FORMULA_ERR_DIVIDE;
        a.s = one(a.s, b.s);
        return FORMULA_OK;
    }
    if (fn == Builtin::Mod && !b.series && std::fabs(b.s) < kTiny)
        return FORMULA_ERR_DIVIDE;
    FORMULA_LOOP_RANGE(f, l);
    const float* B = b.series ? Cover(b, f, l) : nullptr;
    const float* A = nullptr;
    const float sa = a.s;
    FVal hold;
    float* dst = ResultTarget(a, f, l, A, hold);
    if (!dst || (b.series && !B))
        return FORMULA_ERR_OPERAND;
    auto run = [&](auto X, auto Y) [[gnu::always_inline]] {
        switch (fn) {
        case Builtin::Max:
            for (int i = f; i <= l; i++) {
                const float x = X[i], y = Y[i];
                dst[i] = x >= y ? x : y;
            }
            break;
        case Builtin::Min:
            for (int i = f; i <= l; i++) {
                const float x = X[i], y = Y[i];
                dst[i] = x > y ? y : x;
            }
            break;
        default:
            for (int i = f; i <= l; i++)
                dst[i] = std::fmod(X[i], Y[i]);
            break;
        }
    };
    Dispatch2(A, sa, B, b.s, run);
    if (fn == Builtin::Mod && B && AnyTiny(B, f, l))
        RepeatWhereTiny(dst, B, f, l);
    return FORMULA_OK;
}

// ---- conditions

FORMULA_VECTOR_CLONES
int CFormulaEngine::Compare(CmpOp op, FVal& a, FVal& b, BVal& out)
{
    if (!a.series && !b.series) {
        const float x = a.s, y = b.s;
        uint8_t r;
        switch (op) {
        case CmpOp::Gt: r = x > y; break;
        case CmpOp::Ge: r = x >= y; break;
        case CmpOp::Lt: r = x < y; break;
        case CmpOp::Le: r = x <= y; break;
        case CmpOp::Eq: r = x == y; break;
        default: r = x != y; break;
        }
        out.Release();
        out.series = false;
        out.s = r;
        return FORMULA_OK;
    }
    FORMULA_LOOP_RANGE(f, l);
    const float* A = a.series ? Cover(a, f, l) : nullptr;
    const float* B = b.series ? Cover(b, f, l) : nullptr;
    uint8_t* dst = NewSeries(out, f, l);
    if (!dst || (a.series && !A) || (b.series && !B))
        return FORMULA_ERR_OPERAND;
    auto run = [&](auto X, auto Y) [[gnu::always_inline]] {
        switch (op) {
        case CmpOp::Gt: for (int i = f; i <= l; i++) dst[i] = X[i] > Y[i]; break;
        case CmpOp::Ge: for (int i = f; i <= l; i++) dst[i] = X[i] >= Y[i]; break;
        case CmpOp::Lt: for (int i = f; i <= l; i++) dst[i] = X[i] < Y[i]; break;
        case CmpOp::Le: for (int i = f; i <= l; i++) dst[i] = X[i] <= Y[i]; break;
        case CmpOp::Eq: for (int i = f; i <= l; i++) dst[i] = X[i] == Y[i]; break;
        default: for (int i = f; i <= l; i++) dst[i] = X[i] != Y[i]; break;
        }
    };
    Dispatch2(A, a.s, B, b.s, run);
    return FORMULA_OK;
}

FORMULA_VECTOR_CLONES
int CFormulaEngine::Truth(FVal& a, bool bNegate, BVal& out)
{
    if (!a.series) {
        const float x = std::fabs(a.s);
        out.Release();
        out.series = false;
        out.s = bNegate ? x < kTiny : x > kTiny;
        return FORMULA_OK;
    }
    FORMULA_LOOP_RANGE(f, l);
    const float* A = Cover(a, f, l);
    uint8_t* dst = NewSeries(out, f, l);
    if (!dst || !A)
        return FORMULA_ERR_OPERAND;
    if (bNegate)
        for (int i = f; i <= l; i++)
            dst[i] = std::fabs(A[i]) <= kTinyFloat;
    else
        for (int i = f; i <= l; i++)
            dst[i] = std::fabs(A[i]) > kTinyFloat;
    return FORMULA_OK;
}

FORMULA_VECTOR_CLONES
int CFormulaEngine::Logic(bool bAnd, BVal& a, BVal& b)
{
    if (!a.series && !b.series) {
        a.s = bAnd ? (a.s && b.s) : (a.s || b.s);
        return FORMULA_OK;
    }
    FORMULA_LOOP_RANGE(f, l);
    const uint8_t* B = b.series ? Cover(b, f, l) : nullptr;
    const uint8_t* A = nullptr;
    const uint8_t sa = a.s;
    uint8_t* dst = Writable(a, f, l, A);
    if (!dst || (b.series && !B))
        return FORMULA_ERR_OPERAND;
    auto run = [&](auto X, auto Y) [[gnu::always_inline]] {
        if (bAnd)
            for (int i = f; i <= l; i++)
                dst[i] = (X[i] != 0) & (Y[i] != 0);
        else
            for (int i = f; i <= l; i++)
                dst[i] = (X[i] != 0) | (Y[i] != 0);
    };
    Dispatch2(A, sa, B, b.s, run);
    return FORMULA_OK;
}

void CFormulaEngine::Not(BVal& a)
{
    if (!a.series) {
        a.s = !a.s;
        return;
    }
    FORMULA_LOOP_RANGE(f, l);
    const uint8_t* A = nullptr;
    uint8_t* dst = Writable(a, f, l, A);
    if (!dst)
        return;
    for (int i = f; i <= l; i++)
        dst[i] = A[i] == 0;
}

int CFormulaEngine::True(BVal& out)
{
    out.Release();
    out.series = false;
    out.s = 1;
    return FORMULA_OK;
}

FORMULA_VECTOR_CLONES
int CFormulaEngine::Select(BVal& c, FRange rc, FVal& a, FRange ra, FVal& b, FRange rb, FVal& out)
{
    m_nFirst = std::max({rc.first, ra.first, rb.first});
    m_nLast = std::min({rc.last, ra.last, rb.last});
    if (m_nFirst > m_nLast)
        return FORMULA_ERR_RANGE;
    FORMULA_LOOP_RANGE(f, l);
    const uint8_t* C = c.series ? Cover(c, f, l) : nullptr;
    const float* A = a.series ? Cover(a, f, l) : nullptr;
    const float* B = b.series ? Cover(b, f, l) : nullptr;
    float* dst = NewResult(out, f, l);
    if (!dst || (c.series && !C) || (a.series && !A) || (b.series && !B))
        return FORMULA_ERR_OPERAND;
    const uint8_t sc = c.s;
    const float sa = a.s, sb = b.s;
    for (int i = f; i <= l; i++)
        dst[i] = (C ? C[i] : sc) ? (A ? A[i] : sa) : (B ? B[i] : sb);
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
