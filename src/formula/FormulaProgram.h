// A formula text parsed once into nodes, evaluated through the same engine as
// the interpreter. A syntax error becomes a node at the place where the
// interpreter would meet it, so errors surface in the same order (a window
// function's N before its X, an unread IF branch never), and every result and
// error code equals the interpreter's.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formula/FormulaText.h"

namespace formula {
class CFormulaEngine;
template <typename T>
class PoolArray;
using FVal = PoolArray<float>;
using BVal = PoolArray<unsigned char>;
}  // namespace formula

class CFormulaProgram
{
public:
    // Parses a text (CR and LF already removed) for a context that allows
    // series (bSeriesAllowed) or not.
    static std::shared_ptr<const CFormulaProgram> Compile(const char* text, int nLength, bool bSeriesAllowed);

    // 0 with the value in out, or an error code.
    int Run(formula::CFormulaEngine& engine, formula::FVal& out) const;

    bool SeriesAllowed() const { return m_bSeriesAllowed; }
    // True when the text mentions that name (as a parameter, a line or
    // nothing): a line whose text reads itself gets no direct output.
    bool Mentions(const std::string& name) const;

    // For a text being written: the error at the first place that holds one
    // (also where no evaluation would read, as an IF branch never taken), 0
    // when none, with that place; and the names the text reads that are
    // neither built-in nor numbers, with their places, in text order.
    int FirstError(int& nPos) const;
    std::vector<std::pair<std::string, int>> NamesRead() const;

    struct Node
    {
        enum Kind : unsigned char {
            Error, Number, Data, Named, Sum, Product, Unary, Binary, If, Window, Count,
            Or, And, NotGroup, NotFactor, Compare, Truth,
        };
        Kind kind = Error;
        bool series = false;                       // a series is allowed here
        int err = 0;                               // Error: its code; sequences: the error after them
        formula::Builtin fn = formula::Builtin::None;
        formula::CmpOp op = formula::CmpOp::None;
        float value = 0;                           // Number
        std::string name;                          // Named; Window, Count: the call's text
        size_t hash = 0;                           // Window, Count: of the call's text
        std::vector<int> xNames;                   // Window, Count: the Named nodes inside X
        std::vector<int> kids;                     // Sum, Product, Or, And
        std::vector<char> ops;                     // Sum: 0, 'n' (leading minus), '+', '-'; Product: 0, '*', '/'
        int a = -1, b = -1, c = -1;                // fixed children
        bool direct = false;                       // its last operation gives the text's result
        int pos = -1;                              // Error, sequences with err, Named: place in the text
    };

private:
    friend class CFormulaParser;
    int EvalNumber(formula::CFormulaEngine& E, int node, formula::FVal& out) const;
    int EvalTruth(formula::CFormulaEngine& E, int node, formula::BVal& out) const;
    // True when every name inside a window call's X is a parameter.
    bool ReadsNoLines(const formula::CFormulaEngine& E, const Node& n) const;

    std::vector<Node> m_nodes;
    int m_nRoot = -1;
    std::vector<int> m_named;  // the Named nodes
    bool m_bSeriesAllowed = true;
};
