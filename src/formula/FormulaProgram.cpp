/*
 * Turns the text of a formula into a tree of nodes once, and then evaluates that tree against an
 * engine as often as needed. Compile checks the text and lets the parser append nodes to the
 * program's vector, where they refer to one another by index. Syntax errors do not stop
 * compilation: they stay in the nodes at their text positions, where FirstError finds them and
 * evaluation returns them when it reaches them. Run walks the tree from the root, EvalNumber for
 * values and EvalTruth for conditions, calling each other where a condition sits inside a number
 * or the reverse. Evaluation leaves the nodes unchanged; the current range and the shared window
 * results are held by the engine.
 */
#include "formula/FormulaProgram.h"

#include <algorithm>
#include <functional>

#include "formula/FormulaEngine.h"
#include "formula/IndicatorDef.h"

using namespace formula;
using Node = CFormulaProgram::Node;

// Builds the nodes in the order the interpreter would read the text. Each
// parse function returns a node; `ok` is false when the text could not be
// read past it (an error node stands at that place), which ends the sequence
// around it as the interpreter would end there.
class CFormulaParser
{
public:
    // Nodes go straight into the program's own vector. Names and call texts are copied into the
    // nodes, so the caller's text is needed only while parsing.
    CFormulaParser(CFormulaProgram& prog, const char* text, int limit) : m_nodes(prog.m_nodes), m_t{text, limit} {}

    // pos is read and moved on: it enters at the first character of the sum and leaves behind the
    // character that ended it, or at the place of an error.
    int Sum(int& pos, int limit, bool bInParens, bool bSeries, bool& ok);

private:
    // Gives an index, not a reference, because a later Add can move the whole vector. Callers look
    // up m_nodes[node] afresh after parsing anything below it.
    int Add(Node::Kind kind, bool bSeries)
    {
        m_nodes.emplace_back();
        m_nodes.back().kind = kind;
        m_nodes.back().series = bSeries;
        return static_cast<int>(m_nodes.size()) - 1;
    }
    int Fail(int code, int at, bool& ok)
    {
        int n = Add(Node::Error, false);
        m_nodes[n].err = code;
        m_nodes[n].pos = at;
        ok = false;
        return n;
    }
    // Ends a sequence node with the error the interpreter meets after it.
    int End(int node, int code, int at, bool& ok)
    {
        m_nodes[node].err = code;
        m_nodes[node].pos = at;
        // A clean end stores code 0 along with a position; FirstError skips such nodes, so that
        // position does no harm.
        ok = code == 0;
        return node;
    }
    // Cuts the text at an earlier limit but keeps its start, so positions inside a cut part still
    // count from the beginning of the whole formula.
    TextView View(int limit) const { return {m_t.text, limit}; }

    int Product(int& pos, int limit, bool bSeries, bool& ok);
    int Factor(int& pos, int limit, bool bSeries, bool& ok);
    int Call(Builtin fn, NameKind kind, int start, int& pos, int limit, bool bSeries, bool& ok);
    int Or(int& pos, int limit, bool bInParens, bool bSeries, bool& ok);
    int And(int& pos, int limit, bool bSeries, bool& ok);
    int Term(int& pos, int limit, bool bSeries, bool& ok);

    std::vector<Node>& m_nodes;
    TextView m_t;
};

// Reads products joined by signs. ops runs parallel to kids: the first entry is 0, or 'n' for a
// leading minus, and later ones are '+' or '-'. So "-a*b+c" gives two kids with ops 'n' and '+',
// and the minus applies to the whole product a*b.
int CFormulaParser::Sum(int& pos, int limit, bool bInParens, bool bSeries, bool& ok)
{
    TextView t = View(limit);
    int node = Add(Node::Sum, bSeries);
    bool bHave = false;
    int nSign = 0;
    while (true) {
        SkipBlanks(t, pos);
        char c = t.At(pos);
        if (IsSumEnd(c)) {
            if (!bHave)
                return End(node, FORMULA_ERR_OPERAND, pos, ok);
            // The caller says which end it expects. A ')' in a sum that was not opened by a
            // parenthesis, or a comma or the end of the text in one that was, is an error.
            if ((c == ')') != bInParens)
                return End(node, FORMULA_ERR_PAREN, pos, ok);
            // Steps over the ')' or comma, but at the end of the view there is nothing to step
            // over and pos stays at the limit.
            if (pos < limit)
                pos++;
            return End(node, FORMULA_OK, pos, ok);
        }
        if (c == '+' || c == '-') {
            if (nSign)
                return End(node, FORMULA_ERR_OPERATORS, pos, ok);
            nSign = c == '+' ? 1 : -1;
            pos++;
            continue;
        }
        if (bHave && !nSign)
            return End(node, FORMULA_ERR_SUMOPERANDS, pos, ok);
        bool bKidOk = true;
        int kid = Product(pos, limit, bSeries, bKidOk);
        m_nodes[node].kids.push_back(kid);
        m_nodes[node].ops.push_back(!bHave ? (nSign < 0 ? 'n' : 0) : (nSign > 0 ? '+' : '-'));
        bHave = true;
        nSign = 0;
        // The kid already holds the error, so this node records none of its own and only passes
        // the failure up to end the sequences around it.
        if (!bKidOk) {
            ok = false;
            return node;
        }
    }
}

// Reads factors joined by '*' and '/', with ops parallel to kids and 0 for the first. Unlike Sum,
// it leaves the character that ends it unread, because Sum has to see whether that is a sign or an
// end.
int CFormulaParser::Product(int& pos, int limit, bool bSeries, bool& ok)
{
    TextView t = View(limit);
    int node = Add(Node::Product, bSeries);
    bool bHave = false;
    char op = 0;
    while (true) {
        SkipBlanks(t, pos);
        char c = t.At(pos);
        if (IsProductEnd(c))
            return End(node, bHave ? FORMULA_OK : FORMULA_ERR_OPERAND, pos, ok);
        if (c == '*' || c == '/') {
            if (!bHave || op)
                return End(node, FORMULA_ERR_OPERATORS, pos, ok);
            op = c;
            pos++;
            continue;
        }
        if (bHave && !op)
            return End(node, FORMULA_ERR_OPERANDS, pos, ok);
        bool bKidOk = true;
        int kid;
        // The inner Sum consumes the matching ')', so the loop goes on right behind it.
        if (c == '(') {
            pos++;
            kid = Sum(pos, limit, true, bSeries, bKidOk);
        } else {
            kid = Factor(pos, limit, bSeries, bKidOk);
        }
        m_nodes[node].kids.push_back(kid);
        m_nodes[node].ops.push_back(op);
        bHave = true;
        op = 0;
        if (!bKidOk) {
            ok = false;
            return node;
        }
    }
}

// Reads one run of characters as a number, a built-in name or a call. Errors point at the start of
// the run although pos has already moved behind it.
int CFormulaParser::Factor(int& pos, int limit, bool bSeries, bool& ok)
{
    TextView t = View(limit);
    SkipBlanks(t, pos);
    int end = FactorRunEnd(t, pos);
    std::string_view run(t.text + pos, static_cast<size_t>(end - pos));
    if (run.empty())
        return Fail(FORMULA_ERR_OPERAND, pos, ok);
    const int start = pos;
    pos = end;
    ok = true;
    if (IsNumberRun(run)) {
        float f = 0;
        int err = ParseNumber(run, f);
        if (err)
            return Fail(err, start, ok);
        int node = Add(Node::Number, bSeries);
        m_nodes[node].value = f;
        return node;
    }
    NameKind kind;
    Builtin fn = FindBuiltin(run, kind);
    switch (kind) {
    case NameKind::Data: {
        int node = Add(Node::Data, bSeries);
        m_nodes[node].fn = fn;
        return node;
    }
    case NameKind::Window:
        // Window functions are refused where only single values are allowed. That covers a whole
        // program compiled without series, and the N argument of another window call.
        if (!bSeries)
            return Fail(FORMULA_ERR_SERIES, start, ok);
        [[fallthrough]];
    case NameKind::Unary:
    case NameKind::Binary:
    case NameKind::If:
        return Call(fn, kind, start, pos, limit, bSeries, ok);
    // A name that is no built-in is not an error here; the engine looks it up at run time. The
    // position is kept for NamesRead.
    default: {
        int node = Add(Node::Named, bSeries);
        m_nodes[node].name = std::string(run);
        m_nodes[node].pos = start;
        return node;
    }
    }
}

// Every argument is read from where the interpreter reads it (the positions
// of the call's commas), so an argument that cannot be read does not hide the
// others; after the call the text goes on behind its ')'.
int CFormulaParser::Call(Builtin fn, NameKind kind, int start, int& pos, int limit, bool bSeries, bool& ok)
{
    TextView t = View(limit);
    SkipBlanks(t, pos);
    if (t.At(pos) != '(')
        return Fail(FORMULA_ERR_NAME, start, ok);
    const int open = pos;
    CallScan scan = ScanCall(t, open);
    if (scan.close < 0)
        return Fail(FORMULA_ERR_CLOSE, open, ok);
    int nWant = kind == NameKind::Unary ? 0 : (kind == NameKind::If ? 2 : 1);
    // This check must come before the arguments are read, since comma[0] and comma[1] are used
    // below without a further test.
    if (scan.commas != nWant)
        return Fail(FORMULA_ERR_ARGCOUNT, start, ok);

    // Collects the outcome of the arguments but is deliberately not passed on. A failed argument
    // keeps its error in its own nodes, and evaluation returns it from there.
    bool bArgOk = true;
    int node = -1;
    int p = open + 1;
    switch (kind) {
    // The last argument of each call is read with bInParens true because it ends at ')'; the ones
    // before it end at a comma and are read with false.
    case NameKind::Unary: {
        int x = Sum(p, limit, true, bSeries, bArgOk);
        node = Add(Node::Unary, bSeries);
        m_nodes[node].a = x;
        break;
    }
    case NameKind::Binary: {
        int a = Sum(p, limit, false, bSeries, bArgOk);
        p = scan.comma[0] + 1;
        int b = Sum(p, limit, true, bSeries, bArgOk);
        node = Add(Node::Binary, bSeries);
        m_nodes[node].a = a;
        m_nodes[node].b = b;
        break;
    }
    case NameKind::If: {
        int c = Or(p, limit, false, bSeries, bArgOk);
        p = scan.comma[0] + 1;
        int a = Sum(p, limit, false, bSeries, bArgOk);
        p = scan.comma[1] + 1;
        int b = Sum(p, limit, true, bSeries, bArgOk);
        node = Add(Node::If, bSeries);
        m_nodes[node].c = c;
        m_nodes[node].a = a;
        m_nodes[node].b = b;
        break;
    }
    default: {
        int pn = scan.comma[0] + 1;
        // N is the second argument but is parsed first, as a single value. Its nodes therefore lie
        // before xFrom, and the span from xFrom to xTo holds the nodes of X alone.
        int n = Sum(pn, limit, true, false, bArgOk);
        const size_t xFrom = m_nodes.size();
        int x = fn == Builtin::Count ? Or(p, limit, false, true, bArgOk) : Sum(p, limit, false, true, bArgOk);
        const size_t xTo = m_nodes.size();
        node = Add(fn == Builtin::Count ? Node::Count : Node::Window, bSeries);
        m_nodes[node].fn = fn;
        m_nodes[node].a = x;
        m_nodes[node].b = n;
        // The call's text names its result within one run (with N and the
        // range X is read over), so a repeated call is computed once.
        m_nodes[node].name.assign(t.text + start, static_cast<size_t>(scan.close + 1 - start));
        // The lowest bit is forced on so that the hash is never 0; evaluation takes 0 to mean that
        // there is no result to share.
        m_nodes[node].hash = std::hash<std::string>()(m_nodes[node].name) | 1;
        // The span also takes in calls nested inside X, so their names count as names X depends
        // on.
        for (size_t k = xFrom; k < xTo; k++)
            if (m_nodes[k].kind == Node::Named)
                m_nodes[node].xNames.push_back(static_cast<int>(k));
        break;
    }
    }
    m_nodes[node].fn = fn;
    pos = scan.close + 1;
    ok = true;
    return node;
}

// Reads And groups joined by "||". Like Sum it consumes its end character, and bInParens says
// whether that must be ')'.
int CFormulaParser::Or(int& pos, int limit, bool bInParens, bool bSeries, bool& ok)
{
    TextView t = View(limit);
    int node = Add(Node::Or, bSeries);
    while (true) {
        bool bKidOk = true;
        int kid = And(pos, limit, bSeries, bKidOk);
        m_nodes[node].kids.push_back(kid);
        if (!bKidOk) {
            ok = false;
            return node;
        }
        // And returns cleanly without kids when it meets its end at once. Such an empty group is
        // an error in front of "||", as in "||a".
        bool bHad = !m_nodes[kid].kids.empty();
        SkipBlanks(t, pos);
        char c = t.At(pos);
        if (c == '|') {
            if (t.At(pos + 1) != '|')
                return End(node, FORMULA_ERR_LOGIC, pos, ok);
            if (!bHad)
                return End(node, FORMULA_ERR_OPERATORS, pos, ok);
            pos += 2;
            continue;
        }
        if (IsSumEnd(c)) {
            if ((c == ')') != bInParens)
                return End(node, FORMULA_ERR_PAREN, pos, ok);
            if (pos < limit)
                pos++;
            return End(node, FORMULA_OK, pos, ok);
        }
        return End(node, FORMULA_ERR_OPERATORS, pos, ok);
    }
}

// Reads terms joined by "&&" and leaves the end character for Or to judge. A node without kids is
// a valid result and evaluates as true.
int CFormulaParser::And(int& pos, int limit, bool bSeries, bool& ok)
{
    TextView t = View(limit);
    int node = Add(Node::And, bSeries);
    bool bHad = false;
    bool bPending = false;
    while (true) {
        SkipBlanks(t, pos);
        char c = t.At(pos);
        if (c == '&') {
            if (t.At(pos + 1) != '&')
                return End(node, FORMULA_ERR_LOGIC, pos, ok);
            if (!bHad || bPending)
                return End(node, FORMULA_ERR_OPERATORS, pos, ok);
            bPending = true;
            pos += 2;
            continue;
        }
        if (IsAndEnd(c))
            return End(node, FORMULA_OK, pos, ok);
        if (bHad && !bPending)
            return End(node, FORMULA_ERR_OPERANDS, pos, ok);
        bool bKidOk = true;
        int kid = Term(pos, limit, bSeries, bKidOk);
        m_nodes[node].kids.push_back(kid);
        bHad = true;
        bPending = false;
        if (!bKidOk) {
            ok = false;
            return node;
        }
    }
}

// Reads one operand of a condition: a negated group or factor, a group in parentheses, a
// comparison, or a plain number taken as true or false.
int CFormulaParser::Term(int& pos, int limit, bool bSeries, bool& ok)
{
    TextView t = View(limit);
    SkipBlanks(t, pos);
    if (t.At(pos) == '!') {
        int q = pos + 1;
        SkipBlanks(t, q);
        if (t.At(q) == '(') {
            q++;
            int kid = Or(q, limit, true, bSeries, ok);
            int node = Add(Node::NotGroup, bSeries);
            m_nodes[node].a = kid;
            pos = q;
            return node;
        }
        TermScan scan;
        int err = ScanTerm(t, q, false, scan);
        if (err)
            return Fail(err, q, ok);
        // Only one factor is negated, and it is read within the end the scan found, so it cannot
        // run on into the next term.
        int kid = Factor(q, scan.end, bSeries, ok);
        int node = Add(Node::NotFactor, bSeries);
        m_nodes[node].a = kid;
        pos = q;
        return node;
    }
    if (t.At(pos) == '(') {
        CallScan group = ScanCall(t, pos);
        if (group.close < 0)
            return Fail(FORMULA_ERR_CLOSE, pos, ok);
        // A '(' may open a condition, as in "(a>b||c>d)", or just arithmetic, as in "(a+b)>c".
        // Only the first is read as a group here; the second falls through and is scanned as a
        // comparison from its '('.
        if (GroupIsCondition(t, pos, group.close)) {
            int q = pos + 1;
            int node = Or(q, limit, true, bSeries, ok);
            pos = q;
            return node;
        }
    }
    TermScan scan;
    int err = ScanTerm(t, pos, true, scan);
    if (err)
        return Fail(err, pos, ok);
    bool bSideOk = true;
    int q = pos;
    int node;
    if (scan.op == CmpOp::None) {
        int a = Sum(q, scan.end, false, bSeries, bSideOk);
        node = Add(Node::Truth, bSeries);
        m_nodes[node].a = a;
    } else {
        // Each side is parsed as a whole sum within its own limits. With a two-character operator
        // at position 2, the left side stops at 2 and the right side starts at 4.
        int a = Sum(q, scan.opPos, false, bSeries, bSideOk);
        q = scan.opPos + scan.opLen;
        int b = Sum(q, scan.end, false, bSeries, bSideOk);
        node = Add(Node::Compare, bSeries);
        m_nodes[node].op = scan.op;
        m_nodes[node].a = a;
        m_nodes[node].b = b;
    }
    // The term's end comes from the scan, not from how far the sides were read, so parsing
    // continues behind it even when a side holds an error.
    pos = scan.end;
    ok = true;
    return node;
}

// ---- compile and run

std::shared_ptr<const CFormulaProgram> CFormulaProgram::Compile(const char* text, int nLength, bool bSeriesAllowed)
{
    auto prog = std::make_shared<CFormulaProgram>();
    prog->m_bSeriesAllowed = bSeriesAllowed;
    int limit = 0;
    int err = CheckText(text, nLength, limit);
    if (err) {
        // Text that fails the check gets a single node with the error as its root, so FirstError
        // and Run need no special case.
        prog->m_nodes.emplace_back();
        prog->m_nodes.back().err = err;
        prog->m_nodes.back().pos = err == FORMULA_ERR_PAREN ? UnbalancedParen(text, limit) : 0;
        prog->m_nRoot = 0;
        return prog;
    }
    CFormulaParser parser(*prog, text, limit);
    int pos = 0;
    bool ok = true;
    prog->m_nRoot = parser.Sum(pos, limit, false, bSeriesAllowed, ok);
    for (size_t k = 0; k < prog->m_nodes.size(); k++)
        if (prog->m_nodes[k].kind == Node::Named)
            prog->m_named.push_back(static_cast<int>(k));
    // Down the sums and products of one operand to the operation that gives
    // the result; none when an error follows it.
    for (int k = prog->m_nRoot; k >= 0;) {
        Node& n = prog->m_nodes[k];
        if (n.err)
            break;
        const bool bSequence = n.kind == Node::Sum || n.kind == Node::Product;
        // A leading minus stops the descent, because the value below is still to be negated and is
        // not yet the result. For "(a+b)" the walk goes through the outer sum and product to the
        // inner sum, which is marked.
        if (bSequence && n.kids.size() == 1 && n.ops[0] == 0) {
            k = n.kids[0];
            continue;
        }
        if ((bSequence && n.kids.size() >= 2) || n.kind == Node::Window || n.kind == Node::Count ||
            n.kind == Node::Unary || n.kind == Node::Binary || n.kind == Node::If)
            n.direct = true;
        break;
    }
    return prog;
}

// Looks only at names that are not built-ins, compared exactly, wherever they stand in the
// formula, including branches that a run may not take.
bool CFormulaProgram::Mentions(const std::string& name) const
{
    for (int k : m_named)
        if (m_nodes[k].name == name)
            return true;
    return false;
}

// Finds the error that stands first in the text, which need not be the first in the vector: a
// window call stores N before X, so an error at 12 can precede one at 5. Without errors it returns
// FORMULA_OK and sets nPos to -1.
int CFormulaProgram::FirstError(int& nPos) const
{
    int err = FORMULA_OK;
    nPos = -1;
    for (const Node& n : m_nodes)
        if (n.err && (!err || n.pos < nPos)) {
            err = n.err;
            nPos = std::max(n.pos, 0);
        }
    return err;
}

std::vector<std::pair<std::string, int>> CFormulaProgram::NamesRead() const
{
    std::vector<std::pair<std::string, int>> names;
    for (int k : m_named)
        names.emplace_back(m_nodes[k].name, m_nodes[k].pos);
    // Node order differs from text order for window calls, hence the sort. A name read twice is
    // listed twice.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return names;
}

int CFormulaProgram::Run(CFormulaEngine& engine, FVal& out) const
{
    if (m_nRoot < 0)
        return FORMULA_ERR_OPERAND;
    return EvalNumber(engine, m_nRoot, out);
}

// Parameters are looked up in the definition the engine is running, so the answer belongs to the
// run and is not stored in the program. One name that is not a parameter is enough to rule out
// sharing.
bool CFormulaProgram::ReadsNoLines(const CFormulaEngine& E, const Node& n) const
{
    for (int k : n.xNames)
        if (!E.Def().FindParam(CString(m_nodes[k].name)))
            return false;
    return true;
}

// Returns 0 with the value in out, or the first error met in evaluation order. Callers should not
// use out after an error.
int CFormulaProgram::EvalNumber(CFormulaEngine& E, int index, FVal& out) const
{
    const Node& n = m_nodes[index];
    int err = FORMULA_OK;
    switch (n.kind) {
    case Node::Error:
        return n.err;
    case Node::Number:
        return E.Single(n.value, out);
    case Node::Data:
        return E.DataName(n.fn, n.series, out);
    case Node::Named:
        return E.NamedValue(n.name, n.series, out);
    case Node::Sum:
    case Node::Product:
        for (size_t i = 0; i < n.kids.size(); i++) {
            if (i == 0) {
                if ((err = EvalNumber(E, n.kids[0], out)) != 0)
                    return err;
                if (n.ops[0] == 'n' && (err = E.Negate(out)) != 0)
                    return err;
                continue;
            }
            FVal v;
            if ((err = EvalNumber(E, n.kids[i], v)) != 0)
                return err;
            // Armed only for the last operation of the marked node, and only after its operand has
            // been evaluated, so that no operation inside the operand comes between.
            if (n.direct && i + 1 == n.kids.size())
                E.ArmOutput();
            if ((err = E.Arith(n.ops[i], out, v)) != 0)
                return err;
        }
        // An error that follows the operands is reported only after all of them have been
        // evaluated, so a failure inside an operand comes first.
        return n.err;
    case Node::Unary:
        if ((err = EvalNumber(E, n.a, out)) != 0)
            return err;
        if (n.direct)
            E.ArmOutput();
        return E.Unary(n.fn, out);
    case Node::Binary: {
        if ((err = EvalNumber(E, n.a, out)) != 0)
            return err;
        // The range belongs to the value just computed and must be saved now, because evaluating
        // the next operand can change it.
        FRange ra = E.Range();
        FVal b;
        if ((err = EvalNumber(E, n.b, b)) != 0)
            return err;
        if (n.direct)
            E.ArmOutput();
        return E.Binary(n.fn, out, ra, b, E.Range());
    }
    case Node::If: {
        BVal c;
        if ((err = EvalTruth(E, n.c, c)) != 0)
            return err;
        // A single condition evaluates just the chosen branch, so a run can succeed although the
        // other branch holds an error. A series condition needs both branches.
        if (!c.series)
            return EvalNumber(E, c.s ? n.a : n.b, out);
        FRange rc = E.Range();
        FVal a, b;
        if ((err = EvalNumber(E, n.a, a)) != 0)
            return err;
        FRange ra = E.Range();
        if ((err = EvalNumber(E, n.b, b)) != 0)
            return err;
        if (n.direct)
            E.ArmOutput();
        return E.Select(c, rc, a, ra, b, E.Range(), out);
    }
    case Node::Window:
    case Node::Count: {
        // N sits in b and X in a. N has to be evaluated first, because the range X is read over is
        // widened by the window length w.
        FVal nv;
        if ((err = EvalNumber(E, n.b, nv)) != 0)
            return err;
        int w = 0;
        if ((err = E.WindowN(n.fn, nv, w)) != 0)
            return err;
        E.WidenForX(n.fn, w);
        // X reads only parameters and bound data: its result depends on N and
        // the range alone, and may be shared within the run. (A range that
        // starts before bar 0 reads as one starting at 0.)
        const FRange rx = E.Range();
        // The key is built after widening. With the same text and w, ranges starting at -3 and at
        // 0 and ending at the same bar give the same key.
        const WindowKey key{&n.name, n.hash, w, std::max(rx.first, 0), rx.last};
        const bool bShared = n.hash != 0 && ReadsNoLines(E, n);
        if (bShared && E.FindWindow(key, out))
            return FORMULA_OK;
        if (n.kind == Node::Count) {
            BVal c;
            if ((err = EvalTruth(E, n.a, c)) != 0)
                return err;
            if (!c.series)
                return FORMULA_ERR_SINGLE;
            if (n.direct)
                E.ArmOutput();
            err = E.Count(w, c, out);
        } else {
            FVal x;
            if ((err = EvalNumber(E, n.a, x)) != 0)
                return err;
            if (!x.series)
                return FORMULA_ERR_SINGLE;
            if (n.direct)
                E.ArmOutput();
            err = E.Window(n.fn, w, x, out);
        }
        // Only a successful result is kept, so a failing call is evaluated again and reports its
        // error each time.
        if (!err && bShared)
            E.KeepWindow(key, out);
        return err;
    }
    default:
        return FORMULA_ERR_OPERAND;
    }
}

// The counterpart of EvalNumber for conditions. Or and And evaluate all their operands without
// stopping early, so an error in a later operand is returned even when an earlier one has settled
// the answer.
int CFormulaProgram::EvalTruth(CFormulaEngine& E, int index, BVal& out) const
{
    const Node& n = m_nodes[index];
    int err = FORMULA_OK;
    switch (n.kind) {
    case Node::Error:
        return n.err;
    case Node::Or:
        for (size_t i = 0; i < n.kids.size(); i++) {
            if (i == 0) {
                if ((err = EvalTruth(E, n.kids[0], out)) != 0)
                    return err;
                continue;
            }
            BVal v;
            if ((err = EvalTruth(E, n.kids[i], v)) != 0)
                return err;
            // An empty And after the first is left out of the join. It evaluates as true and would
            // otherwise make the whole condition true.
            if (!m_nodes[n.kids[i]].kids.empty() && (err = E.Logic(false, out, v)) != 0)
                return err;
        }
        return n.err;
    case Node::And:
        // The starting value stands only when there are no kids; the first kid replaces it instead
        // of being joined to it.
        if ((err = E.True(out)) != 0)
            return err;
        for (size_t i = 0; i < n.kids.size(); i++) {
            BVal v;
            if ((err = EvalTruth(E, n.kids[i], v)) != 0)
                return err;
            if (i == 0)
                out = std::move(v);
            else if ((err = E.Logic(true, out, v)) != 0)
                return err;
        }
        return n.err;
    case Node::NotGroup:
        if ((err = EvalTruth(E, n.a, out)) != 0)
            return err;
        E.Not(out);
        return FORMULA_OK;
    case Node::NotFactor: {
        FVal f;
        if ((err = EvalNumber(E, n.a, f)) != 0)
            return err;
        return E.Truth(f, true, out);
    }
    case Node::Truth: {
        FVal a;
        if ((err = EvalNumber(E, n.a, a)) != 0)
            return err;
        return E.Truth(a, false, out);
    }
    case Node::Compare: {
        FVal a, b;
        if ((err = EvalNumber(E, n.a, a)) != 0)
            return err;
        if ((err = EvalNumber(E, n.b, b)) != 0)
            return err;
        return E.Compare(n.op, a, b, out);
    }
    default:
        return FORMULA_ERR_OPERAND;
    }
}
