// The semantics of the formula language over whole arrays: values, the
// working range, data names, parameters, line references and every function.
// The interpreter (which walks the text) and the parsed form (which walks its
// nodes) both evaluate through one engine, so they compute alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "formula/FormulaText.h"
#include "platform/CString.h"

class CIndicatorDef;
class CIndicatorLine;

// The indicators whose evaluation is under way, innermost first: a reference
// to one of them would evaluate it again without end.
struct FormulaEvalChain
{
    const CString* pName;
    const FormulaEvalChain* pParent;
};

namespace formula {

class CFormulaEngine;

// An array of the engine's pool, given back when the value goes.
template <typename T>
class PoolArray
{
public:
    PoolArray() = default;
    PoolArray(const PoolArray&) = delete;
    PoolArray& operator=(const PoolArray&) = delete;
    PoolArray(PoolArray&& o) noexcept { *this = std::move(o); }
    PoolArray& operator=(PoolArray&& o) noexcept
    {
        if (this != &o) {
            Release();
            p = o.p;
            series = o.series;
            pEngine = o.pEngine;
            o.p = nullptr;
            o.pEngine = nullptr;
        }
        return *this;
    }
    ~PoolArray() { Release(); }
    inline void Release();

    T* p = nullptr;
    bool series = false;
    CFormulaEngine* pEngine = nullptr;
};

// A number value: a series (one float per bar over the working range) or a
// single value in element 0.
using FVal = PoolArray<float>;
// A truth value: bytes 0/1 per bar, or a single byte in element 0.
using BVal = PoolArray<uint8_t>;

// Bar range, both ends included.
struct FRange
{
    int first;
    int last;
};

class CFormulaEngine
{
public:
    // Evaluates texts of `def` over its bound bars; nLength is the length of
    // every operand array (at least the bar count and the range's end).
    CFormulaEngine(CIndicatorDef& def, int nLength, const FormulaEvalChain* pChain);
    ~CFormulaEngine();
    CFormulaEngine(const CFormulaEngine&) = delete;
    CFormulaEngine& operator=(const CFormulaEngine&) = delete;

    int Length() const { return m_nLength; }
    FRange Range() const { return {m_nFirst, m_nLast}; }
    void SetRange(FRange r) { m_nFirst = r.first; m_nLast = r.last; }

    // Arrays from the pool, zeroed.
    int NewNumber(FVal& v);
    int NewTruth(BVal& v);
    int Single(float f, FVal& v);

    // Names
    int DataName(Builtin id, bool bSeriesAllowed, FVal& out);
    int Number(std::string_view run, FVal& out);
    // Parameter, own line or another indicator's line; 7 when nothing matches.
    int NamedValue(std::string_view name, bool bSeriesAllowed, FVal& out);

    // Arithmetic: a = a op b over the range as it stands after b.
    int Arith(char op, FVal& a, FVal& b);
    int Negate(FVal& a);
    int Unary(Builtin fn, FVal& x);
    int Binary(Builtin fn, FVal& a, FRange ra, FVal& b, FRange rb);

    // Conditions
    int Compare(CmpOp op, FVal& a, FVal& b, BVal& out);
    int Truth(FVal& a, bool bNegate, BVal& out);
    int Logic(bool bAnd, BVal& a, BVal& b);
    void Not(BVal& a);
    int True(BVal& out);
    int Select(BVal& c, FRange rc, FVal& a, FRange ra, FVal& b, FRange rb, FVal& out);

    // Window functions: check N (single, its first element), widen the range
    // before X, then compute from X over the range X left.
    int WindowN(Builtin fn, const FVal& n, int& nOut);
    void WidenForX(Builtin fn, int n);
    int Window(Builtin fn, int n, FVal& x, FVal& out);
    int Count(int n, BVal& c, FVal& out);

    // Releases arrays to the pool.
    void Give(float* p);
    void Give(uint8_t* p);

private:
    int ClipToBars(int nLastUsable);
    int ClipTo(int nFirst, int nLast);
    void Spread(FVal& v);
    void Spread(BVal& v);
    int LineValue(const CIndicatorLine& line, bool bSeriesAllowed, FVal& out);
    int OtherLine(std::string_view name, std::string_view line, bool bSeriesAllowed, FVal& out);
    float SmaWeight() const;

    CIndicatorDef& m_def;
    int m_nLength;
    const FormulaEvalChain* m_pChain;
    int m_nFirst = 0;
    int m_nLast = -1;
    std::vector<float*> m_freeNumbers;
    std::vector<uint8_t*> m_freeTruths;
    std::vector<std::unique_ptr<float[]>> m_numbers;
    std::vector<std::unique_ptr<uint8_t[]>> m_truths;
};

template <typename T>
void PoolArray<T>::Release()
{
    if (p && pEngine)
        pEngine->Give(p);
    p = nullptr;
}

}  // namespace formula
