// Reading formula texts: the character classes, the scans that look ahead for
// a matching ")" or the end of a condition term, numbers and the built-in
// names. Shared by the interpreter and the parser of the parsed form, so that
// both split a text in exactly the same places.
#pragma once

#include <string>
#include <string_view>

namespace formula {

// A text region: characters at or past `limit` read as ';' (the end).
struct TextView
{
    const char* text;
    int limit;
    char At(int pos) const { return (pos >= 0 && pos < limit) ? text[pos] : ';'; }
};

inline bool IsBlank(char c) { return c == ' '; }
inline void SkipBlanks(const TextView& t, int& pos)
{
    while (pos < t.limit && IsBlank(t.text[pos]))
        pos++;
}
// Characters that end a factor's run.
inline bool IsFactorEnd(char c)
{
    return c == ';' || c == ',' || c == ')' || c == '+' || c == '-' || c == '*' || c == '/' || c == ' ' ||
           c == '(';
}
// Characters that end a sum (consumed by it).
inline bool IsSumEnd(char c) { return c == ';' || c == ',' || c == ')'; }
// Characters that end a product (not consumed).
inline bool IsProductEnd(char c) { return IsSumEnd(c) || c == '+' || c == '-'; }
// Characters that end an and-level (not consumed).
inline bool IsAndEnd(char c) { return IsSumEnd(c) || c == '|'; }

// Steps over one character; a GBK double-byte character counts as one, so
// that its trail byte is never taken for '|'. Bytes below 0x40 are never
// trail bytes: parentheses, commas and the other operators always count.
inline int NextChar(const TextView& t, int pos)
{
    unsigned char c = static_cast<unsigned char>(t.text[pos]);
    if (c >= 0x81 && c <= 0xFE && pos + 1 < t.limit) {
        unsigned char d = static_cast<unsigned char>(t.text[pos + 1]);
        if (d >= 0x40 && d <= 0xFE && d != 0x7F)
            return pos + 2;
    }
    return pos + 1;
}

// The end of a factor's run starting at pos.
int FactorRunEnd(const TextView& t, int pos);

// From the "(" at openPos, the position of its matching ")" before the limit
// (-1 when there is none), the number of commas at its own level and the
// positions of the first two of them.
struct CallScan
{
    int close = -1;
    int commas = 0;
    int comma[2] = {-1, -1};
};
CallScan ScanCall(const TextView& t, int openPos);

// A parenthesised group in a condition holds one of & | ! > < = before its
// matching ")".
bool GroupIsCondition(const TextView& t, int openPos, int closePos);

// Comparison operators.
enum class CmpOp { None, Gt, Ge, Lt, Le, Eq, Ne };
// Scans a condition term from pos at parenthesis depth 0 up to ';', '&',
// '|', ',' or a ')' that closes an outer level. With bOperators, records the
// single comparison operator at depth 0. Returns 0 or an error code (10: the
// end was reached; 8: a second operator, or '!' not followed by '=').
struct TermScan
{
    int end = 0;
    CmpOp op = CmpOp::None;
    int opPos = -1;
    int opLen = 0;
};
int ScanTerm(const TextView& t, int pos, bool bOperators, TermScan& out);

// A run of digits and '.': 0 with its value, or error 6.
bool IsNumberRun(std::string_view run);
int ParseNumber(std::string_view run, float& fValue);

// Built-in names in the order they are looked up.
enum class NameKind { None, Unary, Binary, Data, Window, If };
enum class Builtin {
    None,
    // one argument
    Rev, Abs, Sgn, Sqrt,
    // two arguments
    Mod, Max, Min,
    // data names
    High, Open, Low, Close, Vol, Sar, BigBarBuy, BigBarSell, Dplx, Twr, Gzzb, Ndb, Ddx, Ddxv, Ddy, Ddyv, Xdt,
    Smx, Amount, IsIndex, IndexC, IndexH, IndexL, IndexO, IndexV, IndexA, IndexAdv, IndexDec,
    // window functions
    Ma, Sum, Hhv, Llv, Last, Ref, Fall, Ema, Sma, Count, Std, AveDev,
    // three arguments
    If,
};
Builtin FindBuiltin(std::string_view name, NameKind& kind);

// Text checks every evaluation starts with: 0, 1 (length) or 3 (parentheses);
// limit receives the position of the first ';' or the length.
int CheckText(const char* text, int nLength, int& limit);
// Where the parentheses before limit fail to pair: the first ")" that closes
// nothing, else the first "(" left open; -1 when they pair.
int UnbalancedParen(const char* text, int limit);

// KDJ texts are written with SMA's weight as a third argument ",M", which the
// evaluator does not take: the whole argument M is removed (not the ",M" at
// the start of a longer name such as ",MA(" or ",M1").
void RemoveKdjWeight(std::string& text);

}  // namespace formula
