// The semantics of the formula language over whole arrays: values, the
// working range, data names, parameters, line references and every function.
// The interpreter (which walks the text) and the parsed form (which walks its
// nodes) both evaluate through one engine, so they compute alike.
//
// An operand is conceptually an array as long as the bars, zero wherever
// nothing was written. Arrays are not zero-filled up front: each value keeps
// the extent it holds, and a loop that reaches past it sees zeros there.
// Data columns and other lines' results are read in place (borrowed) and
// copied only when an operation writes into them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/FormulaText.h"
#include "formula/PoolArray.h"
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

// Bar range, both ends included.
struct FRange
{
    int first;
    int last;
};

// A window function's result kept for the rest of a run, for another line
// (or another place of the same text) that asks for the same call.
struct WindowKey
{
    const std::string* pText;  // the call's text
    size_t nHash;
    int n;
    int first;  // the range its X is evaluated over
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
    const CIndicatorDef& Def() const { return m_def; }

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

    // Results of window calls kept for this engine's life: FindWindow gives a
    // view of a kept result (and sets the range it left), KeepWindow keeps one.
    bool FindWindow(const WindowKey& key, FVal& out);
    void KeepWindow(const WindowKey& key, FVal& out);

    // Makes a value hold its own copy (before what it borrows goes away).
    void MakeOwned(FVal& v);
    // The array the text's result goes to (the line's own, n floats long),
    // or NULL; ArmOutput marks the next operation as the one giving that
    // result, which then writes there instead of into a pool array.
    void SetOutput(float* p, int n) { m_pOutput = p; m_nOutputCount = n; m_bOutputArmed = false; }
    void ArmOutput() { m_bOutputArmed = true; }

    // A series' bars f..l (zero outside what it holds); NULL when no array
    // could be had.
    const float* ReadSeries(FVal& v, int f, int l) { return Cover(v, f, l); }

private:
    int ClipToBars(int nLastUsable);
    int ClipTo(int nFirst, int nLast);
    int LineValue(const CIndicatorLine& line, bool bSeriesAllowed, FVal& out);
    int OtherLine(std::string_view name, std::string_view line, bool bSeriesAllowed, FVal& out);
    float SmaWeight() const;
    const float* Column(Builtin id, int f, int l);

    template <typename T>
    T* NewSeries(PoolArray<T>& v, int f, int l);
    float* TakeOutput(int l);
    float* NewResult(FVal& v, int f, int l);
    float* ResultTarget(FVal& a, int f, int l, const float*& src, FVal& hold);
    template <typename T>
    const T* Cover(PoolArray<T>& v, int f, int l);
    template <typename T>
    T* Writable(PoolArray<T>& v, int f, int l, const T*& src);

    CIndicatorDef& m_def;
    int m_nLength;
    const FormulaEvalChain* m_pChain;
    int m_nFirst = 0;
    int m_nLast = -1;
    float* m_pOutput = nullptr;
    int m_nOutputCount = 0;
    bool m_bOutputArmed = false;

    // Data columns read out of the bars once per engine: bars lo..hi.
    struct ColumnCache
    {
        Builtin id = Builtin::None;
        FVal p;
        int lo = 0;
        int hi = -1;
    };
    static constexpr int kMaxColumns = 8;
    ColumnCache m_columns[kMaxColumns];
    int m_nColumns = 0;
    struct KeptWindow
    {
        WindowKey key;
        FVal value;
        FRange range;
    };
    std::vector<KeptWindow> m_windows;
};

}  // namespace formula
