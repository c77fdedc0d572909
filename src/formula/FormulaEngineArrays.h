// What the formula engine's sources share and no one else needs: the loops'
// views of an operand, the near-zero rules, and the member templates that
// give a value its arrays. Included only by FormulaEngine*.cpp, so that each
// of them inlines these as the engine's single source did.
#pragma once

#include <algorithm>
#include <cmath>

#include "formula/FormulaEngine.h"
#include "formula/FormulaKernels.h"

namespace formula {

namespace engine_detail {

constexpr double kTiny = 1e-6;
using kernels::kTinyFloat;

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
inline void RepeatWhereTiny(float* dst, const float* divisor, int f, int l)
{
    for (int i = f; i <= l; i++)
        if (std::fabs(divisor[i]) <= kTinyFloat)
            dst[i] = i == f ? 0.0f : dst[i - 1];
}

inline bool AnyTiny(const float* y, int f, int l)
{
    int any = 0;
    for (int i = f; i <= l; i++)
        any |= std::fabs(y[i]) <= kTinyFloat;
    return any != 0;
}

inline float Sgn(float x) { return x > kTinyFloat ? 1.0f : (x >= -kTinyFloat ? 0.0f : -1.0f); }

}  // namespace engine_detail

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

}  // namespace formula

// The loops never leave the operand arrays, whatever range a caller passed.
#define FORMULA_LOOP_RANGE(f, l)                  \
    int f = std::max(m_nFirst, 0);                \
    int l = std::min(m_nLast, m_nLength - 1)
