// The formula engine's element operations: arithmetic, the functions of one
// and two arguments, conditions and IF.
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
            // With no previous bar to repeat, a single divisor nearer to zero than 1e-6 is an
            // error.
            if (std::fabs(y) < kTiny)
                return FORMULA_ERR_DIVIDE;
            a.s = x / y;
            break;
        }
        return FORMULA_OK;
    }
    // A single divisor applies to the whole range, so a near-zero one fails the call; a series
    // divisor is dealt with bar by bar after the loop.
    if (op == '/' && !b.series && std::fabs(b.s) < kTiny)
        return FORMULA_ERR_DIVIDE;
    FORMULA_LOOP_RANGE(f, l);
    // B stays null when b is a single value, and Dispatch2 goes by that.
    const float* B = b.series ? Cover(b, f, l) : nullptr;
    const float* A = nullptr;
    // Copied before ResultTarget prepares a for the result, so the loop does not depend on what
    // a.s holds afterwards.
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
    // Two single values must have returned earlier: the last branch of Dispatch2 reads B without
    // testing it. Example for '/': 6, 8, 9 over 2, 0, 3 first gives 3, infinity, 3, and the pass
    // below turns the middle bar into 3.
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
        // Subtracting from zero turns +0 into +0, where the plain minus of Rev in Unary gives -0.
        a.s = 0.0f - a.s;
        return FORMULA_OK;
    }
    FORMULA_LOOP_RANGE(f, l);
    const float* A = nullptr;
    // If a owns its array, A and dst are the same; if it borrows, dst is a pool array and the
    // borrowed data stays unwritten. Each bar reads only its own index, so both cases work.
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
            // The negated test refuses NaN along with zero, negative and tiny values.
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
        // This pass only looks for bars without a usable root, NaN included; a series with none
        // gets the plain loop, which does not depend on the previous bar.
        for (int i = f; i <= l; i++)
            bad |= !(X[i] > kTinyFloat);
        if (!bad) {
            for (int i = f; i <= l; i++)
                p[i] = std::sqrt(X[i]);
            break;
        }
        // Must run upwards, since p[i - 1] has to be a finished result: 4, -1, -1, 9 gives 2, 2,
        // 2, 3.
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
    // Each operand comes with the range its own evaluation left, and the result covers the
    // overlap: 4..99 and 9..99 give 9..99. This has to be set before FORMULA_LOOP_RANGE reads it.
    m_nFirst = std::max(ra.first, rb.first);
    m_nLast = std::min(ra.last, rb.last);
    if (m_nFirst > m_nLast)
        return FORMULA_ERR_RANGE;
    auto one = [fn](float x, float y) {
        switch (fn) {
        // With NaN on either side the test fails, so Max gives y and Min gives x. The series loops
        // below use the same tests, so single values and series agree.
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
    // fmod by zero gives NaN, so such bars are rewritten after the loop: 7, 7, 8 by 4, 0, 3 ends
    // as 3, 3, 2.
    if (fn == Builtin::Mod && B && AnyTiny(B, f, l))
        RepeatWhereTiny(dst, B, f, l);
    return FORMULA_OK;
}

// ---- conditions

FORMULA_VECTOR_CLONES
int CFormulaEngine::Compare(CmpOp op, FVal& a, FVal& b, BVal& out)
{
    // Comparisons are exact, without the 1e-6 allowance Truth makes. A NaN operand fails each test
    // except the default, !=.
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
    // out holds flags for f..l only; Cover later reads bars outside that as 0, that is false.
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

// NaN passes neither test, so it gives 0 with or without bNegate. Negating here therefore differs
// from calling Truth and then Not, which would give 1.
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
        // Both sides are already evaluated, so doing without short-circuit loses nothing and keeps
        // branches out of the loop. The != 0 tests bring any nonzero byte to 1 first.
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

// Flips the flags in place. Bars of a series outside the current range keep their old flags, so
// the result holds only within it.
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
    // A constant stays a single value and needs no array; Logic and Select spread it over the
    // range.
    out.Release();
    out.series = false;
    out.s = 1;
    return FORMULA_OK;
}

FORMULA_VECTOR_CLONES
int CFormulaEngine::Select(BVal& c, FRange rc, FVal& a, FRange ra, FVal& b, FRange rb, FVal& out)
{
    // All three ranges narrow the result, whichever branch the bars take: 0..50, 4..50 and 9..50
    // give 9..50 even if b is never chosen.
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
    // Both branches are already computed and the loop only picks: flags 1, 0, 1 with a = 5, 6, 7
    // and a single b of 0 give 5, 0, 7.
    for (int i = f; i <= l; i++)
        dst[i] = (C ? C[i] : sc) ? (A ? A[i] : sa) : (B ? B[i] : sb);
    return FORMULA_OK;
}
}  // namespace formula
