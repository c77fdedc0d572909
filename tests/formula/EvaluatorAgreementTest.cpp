// The parsed form against the interpreter on many generated texts, well
// formed and damaged: the same error code, range, series flag and values.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "FormulaTestSupport.h"

using namespace formulatest;

namespace {

// Draws random formula texts from a small grammar: Text starts Expr at depth 0, Expr and Cond call
// each other for the nested parts, and Mutate may then damage single characters. The word lists
// mix names that resolve with names that do not, so errors arise without damage too. A seed is
// sure to repeat its texts within one build only, since the order in which the operands of + are
// drawn is left to the compiler.
class TextGenerator
{
public:
    explicit TextGenerator(unsigned seed) : m_rng(seed) {}

    std::string Text()
    {
        std::string s = Expr(0);
        // About one text in four gets one to three changes. The loop's check for an empty text
        // keeps Mutate from being called with nothing to pick from, as after the text 3 has lost
        // its one character.
        int nMutations = Pick(4) == 0 ? 1 + Pick(3) : 0;
        for (int k = 0; k < nMutations && !s.empty(); k++)
            Mutate(s);
        return s;
    }

private:
    // Gives 0 to n-1. n must be at least 1, since the distribution needs a lower bound that is not
    // above the upper one.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    const char* Of(std::initializer_list<const char*> l) { return l.begin()[Pick(static_cast<int>(l.size()))]; }

    // Beside lengths that fit, the list has a fraction, a negative, zero and 40, the full bar
    // count of the test below, so the window checks are reached as well as results.
    std::string Window() { return Of({"0", "1", "2", "3", "5", "N", "2.5", "-1", "ZERO", "NUM#N", "9", "40"}); }

    std::string Expr(int depth)
    {
        // Past depth 3 only the four cases without recursion are left, which ends the text. Cond
        // narrows in the same way to its first two cases, whose Expr calls are then deep enough to
        // be leaves.
        int choice = depth > 3 ? Pick(4) : Pick(14);
        switch (choice) {
        case 0: return Of({"1", "0", "2.5", ".5", "05", "1.2.3", "100", "0.0000001"});
        case 1: return Of({"CLOSE", "OPEN", "HIGH", "LOW", "VOL", "AMOUNT", "SAR", "DPLX", "ISINDEX", "INDEXC", "TWR"});
        case 2: return Of({"N", "ZERO", "L1", "L2", "SELF", "XYZ", "MACD#DIFF", "MACD#NONE", "T#L1", "close"});
        case 3: return Of({"CLOSE", "N", "L1", "3"});
        case 4: return std::string(Of({"REV", "ABS", "SGN", "SQRT"})) + "(" + Expr(depth + 1) + ")";
        case 5:
            return std::string(Of({"MAX", "MIN", "MOD"})) + "(" + Expr(depth + 1) + "," + Expr(depth + 1) + ")";
        case 6:
            return std::string(Of({"MA", "SUM", "HHV", "LLV", "LAST", "REF", "FALL", "EMA", "SMA", "STD", "AVEDEV"})) +
                   "(" + Expr(depth + 1) + "," + Window() + ")";
        case 7: return "IF(" + Cond(depth + 1) + "," + Expr(depth + 1) + "," + Expr(depth + 1) + ")";
        case 8: return "COUNT(" + Cond(depth + 1) + "," + Window() + ")";
        case 9: return "(" + Expr(depth + 1) + ")";
        case 10: return Expr(depth + 1) + Of({"+", "-", "*", "/", " + ", "*-"}) + Expr(depth + 1);
        case 11: return std::string(Of({"-", "+", "- "})) + Expr(depth + 1);
        // With "/(" the closing parenthesis has its partner, as in CLOSE/(N-3). With "/" it has
        // none, as in CLOSE/N-3), and the text carries a pairing error.
        case 12: return Expr(depth + 1) + Of({"/", "/("}) + Expr(depth + 1) + Of({"-", "-CLOSE+"}) + Expr(depth + 1) + ")";
        default: return Expr(depth + 1) + Of({"+", "*", " "}) + Expr(depth + 1);
        }
    }

    std::string Cond(int depth)
    {
        int choice = depth > 3 ? Pick(2) : Pick(8);
        switch (choice) {
        case 0: return Expr(depth + 1) + Of({">", ">=", "<", "<=", "=", "==", "!=", "!", ">>"}) + Expr(depth + 1);
        case 1: return Expr(depth + 1);
        case 2: return Cond(depth + 1) + Of({"&&", "||", "&", "|", "&& ", " || "}) + Cond(depth + 1);
        case 3: return "!(" + Cond(depth + 1) + ")";
        case 4: return "!" + Expr(depth + 2);
        case 5: return "(" + Cond(depth + 1) + ")";
        // An empty condition can be evaluated: the table in FormulaEvalTest has IF(,1,2) giving 1.
        case 6: return "";
        default: return Of({"&&", "||"}) + Cond(depth + 1);
        }
    }

    void Mutate(std::string& s)
    {
        static const char kChars[] = ",()+-*/&|!<>= 0123456789.ABCMNXZ#;";
        // s must not be empty. The place is that of an existing character, so an insertion goes
        // before one and never after the last.
        int pos = Pick(static_cast<int>(s.size()));
        // The array's closing zero is left out of the draw; a zero byte inside the text would cut
        // it short at c_str().
        char c = kChars[Pick(static_cast<int>(sizeof(kChars) - 1))];
        switch (Pick(3)) {
        case 0: s[pos] = c; break;
        case 1: s.insert(s.begin() + pos, c); break;
        default: s.erase(s.begin() + pos); break;
        }
    }

    std::mt19937 m_rng;
};

bool SameFloats(const std::vector<float>& a, const std::vector<float>& b)
{
    // Comparing bytes tells 0 from -0 and lets two identical NaN patterns match, neither of which
    // == on floats does. The sizes are compared first, so memcmp stays inside both vectors.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(EvaluatorAgreement, ParsedFormAgreesWithTheInterpreter)
{
    TestHost host;
    host.formulas.AddFormula(MakeDef("MACD", {}, {{"DIFF", "EMA(CLOSE,3)-EMA(CLOSE,6)"}}).release());
    host.formulas.AddFormula(MakeDef("NUM", {}, {{"N", "4"}}).release());
    // L1 of this listed formula names itself through the list, so the generated name T#L1 meets a
    // reference that leads back to its own start.
    host.formulas.AddFormula(MakeDef("T", {}, {{"L1", "T#L1"}}).release());
    host.indexCodes[600000] = 1;
    FormulaBar ib;
    ib.close = 3000;
    const auto bars = RandomBars(40, 21);
    for (int i = 0; i < 40; i += 3)
        host.shanghaiIndex[bars[i].date] = ib;
    std::vector<float> sar(40, 1.5f);

    auto def = MakeDef("T", {{"N", 5}, {"ZERO", 0}, {"M", 1}}, {{"L1", "CLOSE*2"}, {"L2", "7"}, {"SELF", "SELF+1"}});
    Bind(*def, bars);
    def->m_pSar = sar.data();
    def->m_nFullCode = 600000;
    def->SetBarCount(41);
    // The generated texts name L1, L2 and SELF, so the lines are run once before the first text is
    // evaluated.
    ASSERT_TRUE(def->RunIndicator(0, 40));

    TextGenerator gen(12345);
    int nOk = 0, nErr[18] = {};
    const int kTexts = 20000;
    for (int k = 0; k < kTexts; k++) {
        std::string text = gen.Text();
        // The steps of 7 and 5 give all four pairings of start and end; k = 35 has both 15 and 40.
        // Index 40 is one past the last bar.
        int first = k % 7 == 0 ? 15 : 0;
        int last = k % 5 == 0 ? 40 : 39;
        EvalResult a = Eval(*def, text.c_str(), FormulaEvalMode::Interpreter, first, last);
        EvalResult b = Eval(*def, text.c_str(), FormulaEvalMode::Program, first, last);
        ASSERT_EQ(a.err, b.err) << '"' << text << '"';
        if (a.err == 0) {
            nOk++;
            ASSERT_EQ(a.first, b.first) << text;
            ASSERT_EQ(a.last, b.last) << text;
            ASSERT_EQ(a.series, b.series) << text;
            ASSERT_TRUE(SameFloats(a.values, b.values)) << text;
        } else {
            // nErr has 18 slots so that a code from 1 to 17 is its own index; these two checks end
            // the test before another code could index outside it.
            ASSERT_GE(a.err, 1);
            ASSERT_LE(a.err, 17);
            nErr[a.err]++;
        }
    }
    // The generator reaches results and most error codes.
    EXPECT_GT(nOk, kTexts / 10);
    // Codes 1, 2, 9, 10 and 13 are not demanded. A change to the generator's lists or choices
    // shifts the draws after it and may leave one of the listed codes unreached.
    for (int code : {3, 4, 5, 6, 7, 8, 11, 12, 14, 15, 16, 17})
        EXPECT_GT(nErr[code], 0) << "code " << code;
}

// Whole indicators run line by line: lines that repeat window calls of each
// other (computed once per run by the parsed form) and that write their
// result straight into their own array, read by the lines below them.
TEST(EvaluatorAgreement, WholeIndicatorsAgreeLineByLine)
{
    TestHost host;
    const auto bars = RandomBars(60, 5);
    std::vector<float> sar(60, 2.5f);
    std::mt19937 rng(99);
    auto pick = [&rng](std::initializer_list<const char*> l) {
        return std::string(l.begin()[std::uniform_int_distribution<int>(0, static_cast<int>(l.size()) - 1)(rng)]);
    };
    // A round draws up to 16 parts from these 20, so its lines often share a window call. L1, L2
    // and SELF can also turn up in their own line or in one above it.
    auto part = [&]() {
        return pick({"STD(CLOSE,N)", "LLV(LOW,N)", "HHV(HIGH,N)", "MA(CLOSE,N)", "EMA(CLOSE,5)", "SMA(L1,3)",
                     "REF(L2,1)", "MA(L1,N)", "SUM(VOL,0)", "COUNT(CLOSE>OPEN,N)", "L1", "L2", "SELF", "3", "N",
                     "SAR", "MAX(L1,CLOSE)", "IF(CLOSE>L1,HIGH,LOW)", "SQRT(L2)", "ABS(L1-L2)"});
    };
    auto text = [&]() {
        std::string t = part();
        int nOps = std::uniform_int_distribution<int>(0, 3)(rng);
        for (int k = 0; k < nOps; k++)
            t += pick({"+", "-", "*", "/"}) + part();
        return t;
    };
    int nValid = 0;
    for (int round = 0; round < 400; round++) {
        std::vector<std::string> texts;
        for (int k = 0; k < 4; k++)
            texts.push_back(text());
        const char* names[] = {"L1", "L2", "SELF", "L4"};
        // Each mode gets its own definition built from the same four texts, so neither works on
        // line values that the other wrote.
        std::unique_ptr<CIndicatorDef> defs[2];
        for (int m = 0; m < 2; m++) {
            defs[m] = MakeDef("T", {{"N", 4}, {"M", 1}},
                              {{names[0], texts[0].c_str()}, {names[1], texts[1].c_str()},
                               {names[2], texts[2].c_str()}, {names[3], texts[3].c_str()}});
            defs[m]->m_evalMode = m == 0 ? FormulaEvalMode::Interpreter : FormulaEvalMode::Program;
            Bind(*defs[m], bars);
            defs[m]->m_pSar = sar.data();
            defs[m]->m_nBarCount = defs[m]->m_nEnd = 40;
            defs[m]->SetBarCount(61);
            defs[m]->ResetResults();
            ASSERT_TRUE(defs[m]->RunIndicator(0, 39));
            // Later bars arrive: a second run over the newest ones.
            defs[m]->m_nBarCount = defs[m]->m_nEnd = 60;
            // Odd rounds start at bar 35 and overlap the first run by bars 35 to 39; even rounds
            // start over at bar 0.
            ASSERT_TRUE(defs[m]->RunIndicator(round % 2 ? 35 : 0, 59));
        }
        for (int k = 0; k < 4; k++) {
            const CIndicatorLine& a = *defs[0]->m_lines[k];
            const CIndicatorLine& b = *defs[1]->m_lines[k];
            SCOPED_TRACE(texts[k]);
            ASSERT_EQ(a.m_bValid, b.m_bValid);
            if (!a.m_bValid)
                continue;
            nValid++;
            ASSERT_EQ(a.m_nLineFirst, b.m_nLineFirst);
            ASSERT_EQ(a.m_nLineEnd, b.m_nLineEnd);
            ASSERT_EQ(a.m_bSeries, b.m_bSeries);
            // m_nLineEnd is one past the last bar of the line, unlike the last of an EvalResult,
            // which is included.
            for (int i = a.m_nLineFirst; i < a.m_nLineEnd; i++)
                ASSERT_EQ(std::memcmp(&a.m_pValues[i], &b.m_pValues[i], sizeof(float)), 0) << "bar " << i;
        }
    }
    // 400 rounds make 1600 lines; more than a quarter must be valid, or the value comparison would
    // have had little to work on.
    EXPECT_GT(nValid, 400);
}

}  // namespace
