/*
 * Splits formula text by position: the scans take a TextView and hand back offsets or an error
 * code, and build no tree. CheckText belongs first, because it sets the limit that ends the view
 * and rejects unpaired parentheses, which the later scans assume to pair. A run found by
 * FactorRunEnd can then go to IsNumberRun and ParseNumber, or to FindBuiltin. No state is kept
 * between calls; the one shared object is the constant name table.
 */
#include "formula/FormulaText.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formula/IndicatorDef.h"

namespace formula {

// Comparison and logic characters do not end a run: in "C>5" it covers all three characters unless
// the view's limit lies before the '>'.
int FactorRunEnd(const TextView& t, int pos)
{
    while (pos < t.limit && !IsFactorEnd(t.text[pos]))
        pos = NextChar(t, pos);
    // NextChar never steps past the limit, so the clamp matters just for a pos that began beyond
    // it.
    return pos < t.limit ? pos : t.limit;
}

// Depth starts at 0, so openPos must be on the "(" itself. For "MA(CLOSE,5)" with openPos 2 the
// result is one comma at 8 and close 10.
CallScan ScanCall(const TextView& t, int openPos)
{
    CallScan scan;
    int depth = 0;
    for (int pos = openPos; pos < t.limit; pos++) {
        char c = t.text[pos];
        if (c == '(') {
            depth++;
        } else if (c == ')') {
            if (--depth == 0) {
                scan.close = pos;
                return scan;
            }
        } else if (c == ',' && depth == 1) {
            // Two positions are stored but counting goes on, so a caller can still tell that a
            // call has too many arguments.
            if (scan.commas < 2)
                scan.comma[scan.commas] = pos;
            scan.commas++;
        }
    }
    return scan;
}

// Looks at every nesting depth, so "(A+(B>1))" is a condition too. NextChar is needed since '|'
// can be the trail byte of a double-byte character.
bool GroupIsCondition(const TextView& t, int openPos, int closePos)
{
    for (int pos = openPos + 1; pos < closePos; pos = NextChar(t, pos)) {
        char c = t.text[pos];
        if (c == '&' || c == '|' || c == '!' || c == '>' || c == '<' || c == '=')
            return true;
    }
    return false;
}

// On "CLOSE>=OPEN)" with bOperators the result is Ge at 5, length 2, and end 11, the ")". The end
// is set on success alone; after an error it is still 0.
int ScanTerm(const TextView& t, int pos, bool bOperators, TermScan& out)
{
    out = TermScan();
    int depth = 0;
    while (true) {
        if (pos >= t.limit)
            return FORMULA_ERR_CLOSE;
        char c = t.text[pos];
        if (depth == 0 && (c == '&' || c == '|' || c == ','))
            break;
        if (c == '(') {
            depth++;
        } else if (c == ')') {
            if (depth == 0)
                break;
            depth--;
        } else if (bOperators && depth == 0 && (c == '>' || c == '<' || c == '=' || c == '!')) {
            if (out.op != CmpOp::None)
                return FORMULA_ERR_LOGIC;
            // At() gives ';' past the limit, so looking ahead from the last character is harmless.
            bool bEq = t.At(pos + 1) == '=';
            out.opPos = pos;
            out.opLen = bEq ? 2 : 1;
            switch (c) {
            case '>': out.op = bEq ? CmpOp::Ge : CmpOp::Gt; break;
            case '<': out.op = bEq ? CmpOp::Le : CmpOp::Lt; break;
            // "==" is also Eq, with length 2, so its second '=' is not met as a second operator.
            // "=>" does fail that way.
            case '=': out.op = CmpOp::Eq; break;
            default:
                if (!bEq)
                    return FORMULA_ERR_LOGIC;
                out.op = CmpOp::Ne;
                break;
            }
            pos += out.opLen;
            continue;
        }
        pos = NextChar(t, pos);
    }
    out.end = pos;
    return FORMULA_OK;
}

// Judges characters alone: "1.2.3" passes here and is turned down by ParseNumber.
bool IsNumberRun(std::string_view run)
{
    if (run.empty())
        return false;
    for (char c : run)
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    return true;
}

int ParseNumber(std::string_view run, float& fValue)
{
    // "0" and "0.5" are numbers, "05" is an error. fValue is left untouched on errors.
    if (run.size() > 1 && run[0] == '0' && run[1] != '.')
        return FORMULA_ERR_OPERAND;
    int nDots = 0;
    for (size_t i = 1; i < run.size(); i++)
        if (run[i] == '.')
            nDots++;
    if (nDots > 1)
        return FORMULA_ERR_OPERAND;
    // strtod needs a terminating NUL, which a string_view does not promise, hence the copy.
    std::string s(run);
    fValue = static_cast<float>(std::strtod(s.c_str(), nullptr));
    return FORMULA_OK;
}

namespace {

struct BuiltinName
{
    const char* name;
    NameKind kind;
    Builtin id;
};

// Looked up in this order; the first match wins.
const BuiltinName kBuiltins[] = {
    {"REV", NameKind::Unary, Builtin::Rev},
    {"ABS", NameKind::Unary, Builtin::Abs},
    {"SGN", NameKind::Unary, Builtin::Sgn},
    {"SQRT", NameKind::Unary, Builtin::Sqrt},
    {"MOD", NameKind::Binary, Builtin::Mod},
    {"MAX", NameKind::Binary, Builtin::Max},
    {"MIN", NameKind::Binary, Builtin::Min},
    {"HIGH", NameKind::Data, Builtin::High},
    {"OPEN", NameKind::Data, Builtin::Open},
    {"LOW", NameKind::Data, Builtin::Low},
    {"CLOSE", NameKind::Data, Builtin::Close},
    {"VOL", NameKind::Data, Builtin::Vol},
    {"SAR", NameKind::Data, Builtin::Sar},
    {"BIGBAR_BUY", NameKind::Data, Builtin::BigBarBuy},
    {"BIGBAR_SELL", NameKind::Data, Builtin::BigBarSell},
    {"DPLX", NameKind::Data, Builtin::Dplx},
    {"TWR", NameKind::Data, Builtin::Twr},
    {"GZZB", NameKind::Data, Builtin::Gzzb},
    {"NDB", NameKind::Data, Builtin::Ndb},
    {"DDX", NameKind::Data, Builtin::Ddx},
    {"DDXV", NameKind::Data, Builtin::Ddxv},
    {"DDY", NameKind::Data, Builtin::Ddy},
    {"DDYV", NameKind::Data, Builtin::Ddyv},
    {"XDT", NameKind::Data, Builtin::Xdt},
    {"SMX", NameKind::Data, Builtin::Smx},
    {"AMOUNT", NameKind::Data, Builtin::Amount},
    {"ISINDEX", NameKind::Data, Builtin::IsIndex},
    {"INDEXC", NameKind::Data, Builtin::IndexC},
    {"INDEXH", NameKind::Data, Builtin::IndexH},
    {"INDEXL", NameKind::Data, Builtin::IndexL},
    {"INDEXO", NameKind::Data, Builtin::IndexO},
    {"INDEXV", NameKind::Data, Builtin::IndexV},
    {"INDEXA", NameKind::Data, Builtin::IndexA},
    {"INDEXADV", NameKind::Data, Builtin::IndexAdv},
    {"INDEXDEC", NameKind::Data, Builtin::IndexDec},
    {"MA", NameKind::Window, Builtin::Ma},
    {"SUM", NameKind::Window, Builtin::Sum},
    {"HHV", NameKind::Window, Builtin::Hhv},
    {"LLV", NameKind::Window, Builtin::Llv},
    {"LAST", NameKind::Window, Builtin::Last},
    {"REF", NameKind::Window, Builtin::Ref},
    {"FALL", NameKind::Window, Builtin::Fall},
    {"EMA", NameKind::Window, Builtin::Ema},
    {"SMA", NameKind::Window, Builtin::Sma},
    {"COUNT", NameKind::Window, Builtin::Count},
    {"STD", NameKind::Window, Builtin::Std},
    {"AVEDEV", NameKind::Window, Builtin::AveDev},
    {"IF", NameKind::If, Builtin::If},
};

}  // namespace

Builtin FindBuiltin(std::string_view name, NameKind& kind)
{
    for (const BuiltinName& b : kBuiltins) {
        // The whole name must match, case included, so "MAX" is never taken for "MA".
        if (name == b.name) {
            kind = b.kind;
            return b.id;
        }
    }
    kind = NameKind::None;
    return Builtin::None;
}

// The limit is set before parentheses are counted, so it is valid after a parenthesis error but
// not after a length error. Parentheses behind the first ';' are ignored.
int CheckText(const char* text, int nLength, int& limit)
{
    if (!text || nLength <= 0 || nLength > kMaxFormulaText)
        return FORMULA_ERR_LENGTH;
    const char* pSemi = static_cast<const char*>(std::memchr(text, ';', static_cast<size_t>(nLength)));
    limit = pSemi ? static_cast<int>(pSemi - text) : nLength;
    int depth = 0;
    for (int i = 0; i < limit; i++) {
        if (text[i] == '(') {
            depth++;
        } else if (text[i] == ')') {
            // Must stop at once: "A)(" would end at depth 0 and seem paired.
            if (--depth < 0)
                return FORMULA_ERR_PAREN;
        }
    }
    return depth == 0 ? FORMULA_OK : FORMULA_ERR_PAREN;
}

// Keeps a stack of open positions. In "(A+(B)" the ")" pops 3, which leaves 0 as the answer.
int UnbalancedParen(const char* text, int limit)
{
    std::vector<int> open;
    for (int i = 0; i < limit; i++) {
        if (text[i] == '(') {
            open.push_back(i);
        } else if (text[i] == ')') {
            if (open.empty())
                return i;
            open.pop_back();
        }
    }
    return open.empty() ? -1 : open.front();
}

// Turns "SMA(X,3,M)" into "SMA(X,3)". Once SMA occurs anywhere, the removal covers the whole text.
void RemoveKdjWeight(std::string& s)
{
    if (s.find("SMA") == std::string::npos)
        return;
    for (size_t i = 0; i + 1 < s.size();) {
        // The index stays put after an erase, so a ",M" that moves up into this place is checked
        // as well.
        if (s[i] == ',' && s[i + 1] == 'M' && (i + 2 == s.size() || IsFactorEnd(s[i + 2])))
            s.erase(i, 2);
        else
            i++;
    }
}

}  // namespace formula
