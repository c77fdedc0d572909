/*
 * Evaluates a formula while reading it, by recursive descent. Sum calls Product, which calls
 * Operand, which returns to Sum for a parenthesis or goes on to Factor. Factor hands function
 * names to Call, whose arguments re-enter at Sum or, for conditions, at Or, And and Term. All of
 * them advance a position passed by reference and compute through the shared engine E, whose
 * current range depends on the order of evaluation. A nonzero error code is passed up at once, and
 * out may then hold a partial result.
 */
#include "formula/FormulaInterpreter.h"

#include "formula/IndicatorDef.h"

namespace formula {

// The text counts as outside parentheses, so an unmatched ')' gives FORMULA_ERR_PAREN. Whatever
// follows the ending ';' or ',' is not read.
int CFormulaInterpreter::Run(bool bSeriesAllowed, FVal& out)
{
    int pos = 0;
    return Sum(pos, m_t.limit, false, bSeriesAllowed, out);
}

// Sum: products separated by '+' or '-', with an optional leading sign. Ends
// at ';', ',' or ')' and consumes it; only a sum in parentheses ends at ')'.
int CFormulaInterpreter::Sum(int& pos, int limit, bool bInParens, bool bSeries, FVal& out)
{
    TextView t = View(limit);
    bool bHave = false;
    int nSign = 0;
    while (true) {
        SkipBlanks(t, pos);
        char c = t.At(pos);
        if (IsSumEnd(c)) {
            if (!bHave)
                return FORMULA_ERR_OPERAND;
            if ((c == ')') != bInParens)
                return FORMULA_ERR_PAREN;
            // At the limit there is no character to consume: the text has ended, or Term has cut
            // it just before a comparison operator.
            if (pos < limit)
                pos++;
            return FORMULA_OK;
        }
        if (c == '+' || c == '-') {
            if (nSign)
                return FORMULA_ERR_OPERATORS;
            nSign = c == '+' ? 1 : -1;
            pos++;
            continue;
        }
        if (bHave && !nSign)
            return FORMULA_ERR_SUMOPERANDS;
        FVal p;
        int err = Product(pos, limit, bSeries, p);
        if (err)
            return err;
        if (!bHave) {
            out = std::move(p);
            // The leading sign covers the whole first product: "-2*3+10" negates 6 and then adds
            // 10, giving 4.
            if (nSign < 0 && (err = E.Negate(out)) != 0)
                return err;
            bHave = true;
        } else if ((err = E.Arith(nSign > 0 ? '+' : '-', out, p)) != 0) {
            return err;
        }
        nSign = 0;
    }
}

// Product: operands separated by '*' or '/'. Ends, without consuming, at
// ';', ',', ')', '+' or '-'; an operator with nothing after it is dropped.
int CFormulaInterpreter::Product(int& pos, int limit, bool bSeries, FVal& out)
{
    TextView t = View(limit);
    bool bHave = false;
    char op = 0;
    while (true) {
        SkipBlanks(t, pos);
        char c = t.At(pos);
        if (IsProductEnd(c))
            return bHave ? FORMULA_OK : FORMULA_ERR_OPERAND;
        if (c == '*' || c == '/') {
            if (!bHave || op)
                return FORMULA_ERR_OPERATORS;
            op = c;
            pos++;
            continue;
        }
        if (bHave && !op)
            return FORMULA_ERR_OPERANDS;
        FVal v;
        int err = Operand(pos, limit, bSeries, v);
        if (err)
            return err;
        if (!bHave) {
            out = std::move(v);
            bHave = true;
        } else if ((err = E.Arith(op, out, v)) != 0) {
            return err;
        }
        op = 0;
    }
}

// Product has already skipped the blanks, so pos is at the operand's first character. The inner
// Sum consumes the matching ')'.
int CFormulaInterpreter::Operand(int& pos, int limit, bool bSeries, FVal& out)
{
    if (View(limit).At(pos) == '(') {
        pos++;
        return Sum(pos, limit, true, bSeries, out);
    }
    return Factor(pos, limit, bSeries, out);
}

int CFormulaInterpreter::Factor(int& pos, int limit, bool bSeries, FVal& out)
{
    TextView t = View(limit);
    SkipBlanks(t, pos);
    int end = FactorRunEnd(t, pos);
    std::string_view run(t.text + pos, static_cast<size_t>(end - pos));
    if (run.empty())
        return FORMULA_ERR_OPERAND;
    pos = end;
    if (IsNumberRun(run))
        return E.Number(run, out);
    // Numbers are tried first, then built-in names; only a run that is neither goes to NamedValue.
    // A name the built-ins hold therefore hides the same name there.
    NameKind kind;
    Builtin fn = FindBuiltin(run, kind);
    switch (kind) {
    case NameKind::Data:
        return E.DataName(fn, bSeries, out);
    case NameKind::Window:
        // A window needs a series to run over, so it is refused where only a single value may
        // stand, such as in another window's N.
        if (!bSeries)
            return FORMULA_ERR_SERIES;
        [[fallthrough]];
    case NameKind::Unary:
    case NameKind::Binary:
    case NameKind::If:
        return Call(fn, kind, pos, limit, bSeries, out);
    default:
        return E.NamedValue(run, bSeries, out);
    }
}

// On entry pos is just behind the name. The call's commas and closing parenthesis are located
// before any argument is evaluated, so a wrong argument count costs no computation.
int CFormulaInterpreter::Call(Builtin fn, NameKind kind, int& pos, int limit, bool bSeries, FVal& out)
{
    TextView t = View(limit);
    SkipBlanks(t, pos);
    if (t.At(pos) != '(')
        return FORMULA_ERR_NAME;
    const int open = pos;
    CallScan scan = ScanCall(t, open);
    if (scan.close < 0)
        return FORMULA_ERR_CLOSE;
    // Commas, not arguments: one argument has none, two have one, and the three of an If have two.
    int nWant = kind == NameKind::Unary ? 0 : (kind == NameKind::If ? 2 : 1);
    if (scan.commas != nWant)
        return FORMULA_ERR_ARGCOUNT;

    int err = FORMULA_OK;
    int p = open + 1;
    switch (kind) {
    case NameKind::Unary:
        if ((err = Sum(p, limit, true, bSeries, out)) != 0)
            return err;
        err = E.Unary(fn, out);
        break;
    case NameKind::Binary: {
        if ((err = Sum(p, limit, false, bSeries, out)) != 0)
            return err;
        // The range is engine state, so it is copied before the second argument is evaluated and
        // handed over together with the value it belongs to.
        FRange ra = E.Range();
        FVal b;
        if ((err = Sum(p, limit, true, bSeries, b)) != 0)
            return err;
        err = E.Binary(fn, out, ra, b, E.Range());
        break;
    }
    case NameKind::If: {
        BVal c;
        if ((err = Or(p, limit, false, bSeries, c)) != 0)
            return err;
        if (!c.series) {
            // Only the chosen branch is read.
            if (c.s) {
                err = Sum(p, limit, false, bSeries, out);
            } else {
                // p is now at the first branch. The second starts behind comma[1], which exists
                // because exactly two commas were counted.
                p = scan.comma[1] + 1;
                err = Sum(p, limit, true, bSeries, out);
            }
            break;
        }
        FRange rc = E.Range();
        FVal a, b;
        if ((err = Sum(p, limit, false, bSeries, a)) != 0)
            return err;
        FRange ra = E.Range();
        if ((err = Sum(p, limit, true, bSeries, b)) != 0)
            return err;
        err = E.Select(c, rc, a, ra, b, E.Range(), out);
        break;
    }
    // Window functions, which Factor lets through only when a series is allowed. In "MA(DDX,3)"
    // open is 2 and comma[0] is 6, so the "3" at 7 is evaluated before the "DDX" at 3: the
    // widening needs N.
    default: {
        // N first, as a single value; then X over the widened range.
        int pn = scan.comma[0] + 1;
        FVal nv;
        if ((err = Sum(pn, limit, true, false, nv)) != 0)
            return err;
        int n = 0;
        if ((err = E.WindowN(fn, nv, n)) != 0)
            return err;
        E.WidenForX(fn, n);
        if (fn == Builtin::Count) {
            BVal c;
            if ((err = Or(p, limit, false, true, c)) != 0)
                return err;
            if (!c.series)
                return FORMULA_ERR_SINGLE;
            err = E.Count(n, c, out);
        } else {
            FVal x;
            if ((err = Sum(p, limit, false, true, x)) != 0)
                return err;
            if (!x.series)
                return FORMULA_ERR_SINGLE;
            err = E.Window(fn, n, x, out);
        }
        break;
    }
    }
    // A window's X and the first branch of a single-valued If stop at a comma, so the position
    // comes from the scan and not from p.
    pos = scan.close + 1;
    return err;
}

// Or-level: and-levels separated by "||"; ends at ';', ',' or ')' and
// consumes it, with the parenthesis rule of sums.
int CFormulaInterpreter::Or(int& pos, int limit, bool bInParens, bool bSeries, BVal& out)
{
    TextView t = View(limit);
    bool bFirst = true;
    while (true) {
        BVal a;
        bool bHad = false;
        int err = And(pos, limit, bSeries, a, bHad);
        if (err)
            return err;
        if (bFirst) {
            out = std::move(a);
            bFirst = false;
        } else if (bHad && (err = E.Logic(false, out, a)) != 0) {
            return err;
        }
        SkipBlanks(t, pos);
        char c = t.At(pos);
        if (c == '|') {
            if (t.At(pos + 1) != '|')
                return FORMULA_ERR_LOGIC;
            if (!bHad)
                return FORMULA_ERR_OPERATORS;
            pos += 2;
            continue;
        }
        if (IsSumEnd(c)) {
            if ((c == ')') != bInParens)
                return FORMULA_ERR_PAREN;
            if (pos < limit)
                pos++;
            return FORMULA_OK;
        }
        return FORMULA_ERR_OPERATORS;
    }
}

// And-level: terms separated by "&&", starting true; ends, without consuming,
// at ';', ',', ')' or '|'.
int CFormulaInterpreter::And(int& pos, int limit, bool bSeries, BVal& out, bool& bHadTerm)
{
    TextView t = View(limit);
    int err = E.True(out);
    if (err)
        return err;
    bHadTerm = false;
    bool bPending = false;
    while (true) {
        SkipBlanks(t, pos);
        char c = t.At(pos);
        if (c == '&') {
            if (t.At(pos + 1) != '&')
                return FORMULA_ERR_LOGIC;
            if (!bHadTerm || bPending)
                return FORMULA_ERR_OPERATORS;
            bPending = true;
            pos += 2;
            continue;
        }
        if (IsAndEnd(c))
            return FORMULA_OK;
        if (bHadTerm && !bPending)
            return FORMULA_ERR_OPERANDS;
        BVal v;
        if ((err = Term(pos, limit, bSeries, v)) != 0)
            return err;
        if (!bHadTerm)
            out = std::move(v);
        else if ((err = E.Logic(true, out, v)) != 0)
            return err;
        bHadTerm = true;
        bPending = false;
    }
}

// A term: "!(" condition ")", "!" factor, a parenthesised condition, or a
// comparison of two sums (or one sum, true where it is not 0).
int CFormulaInterpreter::Term(int& pos, int limit, bool bSeries, BVal& out)
{
    TextView t = View(limit);
    SkipBlanks(t, pos);
    int err = FORMULA_OK;
    if (t.At(pos) == '!') {
        // A copy of the position is advanced, and pos is set only once the term has succeeded.
        int q = pos + 1;
        SkipBlanks(t, q);
        if (t.At(q) == '(') {
            q++;
            if ((err = Or(q, limit, true, bSeries, out)) != 0)
                return err;
            E.Not(out);
            pos = q;
            return FORMULA_OK;
        }
        // Without parentheses '!' covers a single factor. In "!A+B" pos is left at the '+', which
        // And then rejects as a second term without "&&".
        TermScan scan;
        if ((err = ScanTerm(t, q, false, scan)) != 0)
            return err;
        FVal f;
        if ((err = Factor(q, scan.end, bSeries, f)) != 0)
            return err;
        pos = q;
        return E.Truth(f, true, out);
    }
    if (t.At(pos) == '(') {
        CallScan group = ScanCall(t, pos);
        if (group.close < 0)
            return FORMULA_ERR_CLOSE;
        // A '(' may open a condition, as in "(A>B)", or merely the left sum of a comparison, as in
        // "(A+B)>C". The second kind goes on to the comparison below.
        if (GroupIsCondition(t, pos, group.close)) {
            int q = pos + 1;
            if ((err = Or(q, limit, true, bSeries, out)) != 0)
                return err;
            pos = q;
            return FORMULA_OK;
        }
    }
    TermScan scan;
    if ((err = ScanTerm(t, pos, true, scan)) != 0)
        return err;
    int q = pos;
    FVal a;
    if (scan.op == CmpOp::None) {
        if ((err = Sum(q, scan.end, false, bSeries, a)) != 0)
            return err;
        err = E.Truth(a, false, out);
    } else {
        FVal b;
        // The operator's position serves as the limit, so the left sum ends there as at the end of
        // the text. In "DDX>=5" opPos is 3 and opLen 2, so the right sum starts at 5.
        if ((err = Sum(q, scan.opPos, false, bSeries, a)) != 0)
            return err;
        q = scan.opPos + scan.opLen;
        if ((err = Sum(q, scan.end, false, bSeries, b)) != 0)
            return err;
        err = E.Compare(scan.op, a, b, out);
    }
    pos = scan.end;
    return err;
}

}  // namespace formula
