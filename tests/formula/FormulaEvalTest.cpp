// The formula evaluator against a table of texts with hand-checked results
// and error codes. Every row runs through the interpreter and through the
// parsed form, which must agree with the table and with each other.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FormulaTestSupport.h"

using namespace formulatest;

namespace {

// Closes of the fixture bars (10 bars): open = close - 0.5, high = close + 1,
// low = close - 1, volume = 100 * (i + 1).
const std::vector<float> kCloses = {10, 11, 12, 11, 13, 14, 13, 15, 16, 15};

// One entry of the table: a text, the range handed to the evaluator and what must come back. Many
// rows fill it by position, so swapping two of the int members would put a row's numbers into the
// wrong places without a word from the compiler. The defaults describe a series over the ten
// fixture bars, 0 to 9.
struct Row
{
    const char* text = "";
    // For a code other than 0 the test stops at comparing the code with the table; the expected
    // range, flag and values below are then not looked at.
    int err = 0;                  // expected error code (0: success)
    // The range that comes back can be narrower or wider than the one given: MA(CLOSE,5) over 0..9
    // starts at bar 4, while EMA(CLOSE,3) asked for 5..9 starts at bar 0.
    int outFirst = 0;             // expected range after evaluation
    int outLast = 9;
    // False for a text made of single values. Such a text keeps the range it was given: 5 over
    // 3..7 comes back with 3..7.
    bool series = true;           // expected series flag
    // Entry 0 belongs to bar outFirst, not to bar 0. For MA(CLOSE,5) it is the value at bar 4,
    // (10+11+12+11+13)/5 = 11.4, and six entries cover bars 4 to 9.
    std::vector<float> values;    // over outFirst..outLast, or the single value
    // May reach past the bars: CLOSE over 0..10 comes back as 0..9, while 12..20 lies wholly
    // outside and is a range error.
    int first = 0;                // range given to the evaluator
    int last = 9;
};

// Sets the text and the code and leaves the rest at its defaults, so the evaluator is given bars
// 0..9 and the failure has to come from the text.
Row Fail(const char* text, int err)
{
    Row r;
    r.text = text;
    r.err = err;
    return r;
}
// f and l are the range expected back; the range given stays at the default 0..9, and a row that
// needs another one is written out as Row{...}. REF(CLOSE,1) has f = 1 and nine values, the first
// being the close of bar 0.
Row Series(const char* text, int f, int l, std::vector<float> v) { return Row{text, 0, f, l, true, std::move(v)}; }
// Puts v in as the one entry of values and sets the series flag to false, which sends the test to
// its single-value comparison.
Row Single(const char* text, float v, int f = 0, int l = 9) { return Row{text, 0, f, l, false, {v}}; }

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row.
// Without it a failing row would be shown as the raw bytes of the struct instead of its text.
void PrintTo(const Row& r, std::ostream* os) { *os << '"' << r.text << '"'; }

// GoogleTest makes a new fixture object for each row, so a row starts with bars and a definition
// that no earlier row has evaluated anything on. The two modes of one row do share them.
class EvalTable : public ::testing::TestWithParam<Row>
{
protected:
    void SetUp() override
    {
        bars = MakeBars(kCloses);
        // The parameters serve the rows: N is a window of 5, M the weight that SMA looks up by
        // name, and ZERO a window that must be refused. The definition has no lines, so XYZ
        // resolves to nothing and gives the name error.
        def = MakeDef("T", {{"N", 5}, {"M", 1}, {"ZERO", 0}}, {});
        Bind(*def, bars);
    }
    // Declared before def and therefore destroyed after it, so the bars bound in SetUp outlast the
    // definition.
    std::vector<FormulaBar> bars;
    std::unique_ptr<CIndicatorDef> def;
};

// Evaluates the row once in each mode, checks each result against the table with a tolerance, and
// then compares the two value vectors with each other without one. A small difference between the
// modes that the tolerance would let through is caught by that last step.
TEST_P(EvalTable, BothEvaluatorsGiveTheTableResult)
{
    const Row& row = GetParam();
    EvalResult results[2];
    int k = 0;
    for (FormulaEvalMode mode : kBothModes) {
        SCOPED_TRACE(ModeName(mode));
        EvalResult r = Eval(*def, row.text, mode, row.first, row.last);
        // An ASSERT, because range and values mean nothing for the comparison once the code is
        // wrong. It leaves the test at once, so the second mode is not tried after the first has
        // failed here.
        ASSERT_EQ(r.err, row.err);
        if (row.err == 0) {
            EXPECT_EQ(r.first, row.outFirst);
            EXPECT_EQ(r.last, row.outLast);
            EXPECT_EQ(r.series, row.series);
            if (row.series) {
                // Guards the loop below: a row whose list is shorter than its range would
                // otherwise be read past its end. Both ends of the range are included, hence the +
                // 1.
                ASSERT_EQ(row.values.size(), static_cast<size_t>(row.outLast - row.outFirst + 1));
                // i is a bar number. The evaluator's values are indexed by bar, the table's from
                // the start of the expected range, so bar 4 of MA(CLOSE,5) is compared with entry
                // 0.
                for (int i = row.outFirst; i <= row.outLast; i++)
                    EXPECT_TRUE(Near(r.values[i], row.values[i - row.outFirst], 1e-5))
                        << "bar " << i << ": " << r.values[i] << " expected " << row.values[i - row.outFirst];
            } else {
                // A single value sits in slot 0 whatever the range is, also for the row that
                // evaluates 5 over 3..7.
                EXPECT_TRUE(Near(r.values[0], row.values[0], 1e-6)) << r.values[0];
            }
        }
        // Kept for the comparison after the loop, which also runs for rows that expect an error.
        // results has two slots, so kBothModes may not hold more than two modes.
        results[k++] = std::move(r);
    }
    // The two evaluators agree bit for bit.
    EXPECT_EQ(results[0].values, results[1].values);
}

// STD divides by N-1. Two closes that differ by d therefore give d/sqrt(2): 10 and 11 give 0.7071,
// and 11 and 13 give twice that, which the rows write as 2 * kR2.
const float kR2 = 0.70710678f;  // 1 / sqrt(2)

// Results, ranges and the language's edge cases.
INSTANTIATE_TEST_SUITE_P(
    Results, EvalTable,
    ::testing::Values(
        // Data names clip the range to the bound bars.
        Row{"CLOSE", 0, 0, 9, true, {10, 11, 12, 11, 13, 14, 13, 15, 16, 15}, 0, 10},
        Series("HIGH", 0, 9, {11, 12, 13, 12, 14, 15, 14, 16, 17, 16}),
        Series("LOW-OPEN", 0, 9, {-0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f}),
        Series("VOL/100", 0, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
        Series("AMOUNT/VOL", 0, 9, {10, 11, 12, 11, 13, 14, 13, 15, 16, 15}),
        Series("TWR", 0, 9, {10, 11, 12, 11, 13, 14, 13, 15, 16, 15}),
        // Unbound calculator series read as 0.
        Series("DPLX+GZZB+NDB+XDT+SMX+DDX+DDXV+DDY+DDYV", 0, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        Row{"CLOSE", 0, 3, 6, true, {11, 13, 14, 13}, 3, 6},
        Row{"CLOSE", FORMULA_ERR_RANGE, 0, 0, true, {}, 12, 20},
        // Numbers and signs
        Single("2*-3", -1),
        Single("-2+5", 3),
        Single("0", 0),
        Single("0.5", 0.5f),
        Single(".5", 0.5f),
        Single(" 1 + 2 * 3 ", 7),
        Single("(1+2)*3", 9),
        Single("7/2", 3.5f),
        Single("1,XYZ", 1),
        Single("1;XYZ", 1),
        Series("CLOSE+", 0, 9, {10, 11, 12, 11, 13, 14, 13, 15, 16, 15}),
        Series("-CLOSE", 0, 9, {-10, -11, -12, -11, -13, -14, -13, -15, -16, -15}),
        Row{"5", 0, 3, 7, false, {5}, 3, 7},
        // Parameters: the period's value, the default for 0, negatives as 0.
        Single("N", 5),
        Single("ZERO", 0),
        Series("MA(CLOSE,N)", 4, 9, {11.4f, 12.2f, 12.6f, 13.2f, 14.2f, 14.6f}),
        // Window functions
        Series("MA(CLOSE,5)", 4, 9, {11.4f, 12.2f, 12.6f, 13.2f, 14.2f, 14.6f}),
        Series("MA(CLOSE,9)", 8, 9, {115.0f / 9, 120.0f / 9}),
        Row{"MA(CLOSE,3)", 0, 4, 9, true, {12, 38.0f / 3, 40.0f / 3, 14, 44.0f / 3, 46.0f / 3}, 4, 9},
        Series("SUM(VOL,0)", 0, 9, {100, 300, 600, 1000, 1500, 2100, 2800, 3600, 4500, 5500}),
        Series("SUM(CLOSE,3)", 2, 9, {33, 34, 36, 38, 40, 42, 44, 46}),
        Series("REF(CLOSE,1)", 1, 9, {10, 11, 12, 11, 13, 14, 13, 15, 16}),
        Series("REF(CLOSE,0)", 0, 9, {10, 11, 12, 11, 13, 14, 13, 15, 16, 15}),
        Series("REF(CLOSE,9)", 9, 9, {10}),
        Series("HHV(HIGH,3)", 2, 9, {13, 13, 14, 15, 15, 16, 17, 17}),
        Series("LLV(LOW,3)", 2, 9, {9, 10, 10, 10, 12, 12, 12, 14}),
        Series("STD(CLOSE,2)", 1, 9, {kR2, kR2, kR2, 2 * kR2, kR2, kR2, 2 * kR2, kR2, kR2}),
        Series("STD(CLOSE,4)", 3, 9, {0.816497f, 0.957427f, 1.29099f, 1.25831f, 0.957427f, 1.29099f, 1.25831f}),
        Series("AVEDEV(CLOSE,3)", 2, 9,
               {0.666667f, 0.444444f, 0.666667f, 1.11111f, 0.444444f, 0.666667f, 1.11111f, 0.444444f}),
        Series("EMA(CLOSE,3)", 0, 9,
               {10, 10.5f, 11.25f, 11.125f, 12.0625f, 13.03125f, 13.015625f, 14.0078125f, 15.00390625f,
                15.001953125f}),
        // EMA needs history: its range starts at X's first bar.
        Row{"EMA(CLOSE,3)", 0, 0, 9, true,
            {10, 10.5f, 11.25f, 11.125f, 12.0625f, 13.03125f, 13.015625f, 14.0078125f, 15.00390625f, 15.001953125f},
            5, 9},
        Series("SMA(CLOSE,3)", 0, 9,
               {10, 10.3333f, 10.8889f, 10.9259f, 11.6173f, 12.4115f, 12.6077f, 13.4051f, 14.2701f, 14.5134f}),
        // From a later first bar SMA starts at X's first bar with the bars
        // before it counted as 0.
        Row{"SMA(CLOSE,3)", 0, 3, 9, true, {3.66667f, 6.77778f, 9.18519f, 10.4568f, 11.9712f, 13.3141f, 13.8761f}, 5,
            9},
        Series("FALL(CLOSE,3)", 0, 9,
               {10, 10.6923f, 11.6345f, 11.264f, 12.4213f, 13.5838f, 13.264f, 14.4213f, 15.5838f, 15.264f}),
        Series("FALL(CLOSE,4)", 0, 9,
               {10, 10.64f, 11.4138f, 11.2629f, 12.2776f, 13.3686f, 13.2383f, 14.2776f, 15.3686f, 15.2383f}),
        Series("LAST(CLOSE-11,2)", 1, 9, {-1, 1, 1, 2, 3, 2, 4, 5, 4}),
        Series("COUNT(CLOSE>REF(CLOSE,1),5)", 5, 9, {4, 3, 3, 4, 3}),
        Series("COUNT(CLOSE>REF(CLOSE,1),0)", 1, 9, {1, 2, 2, 3, 4, 4, 5, 6, 6}),
        Series("COUNT(CLOSE>12,1)", 0, 9, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1}),
        Series("MA(MA(CLOSE,2),2)", 2, 9, {11, 11.5f, 11.75f, 12.75f, 13.5f, 13.75f, 14.75f, 15.5f}),
        // Crossing conditions as the screens write them.
        Series("IF(CLOSE>REF(CLOSE,1)&&REF(CLOSE,1)<=REF(CLOSE,2),1,0)", 2, 9, {0, 0, 1, 0, 0, 1, 0, 0}),
        Series("IF(CLOSE>12&&REF(CLOSE,1)<=12,1,0)", 1, 9, {0, 0, 0, 1, 0, 0, 0, 0, 0}),
        Series("IF(CLOSE<12||CLOSE>=15,1,0)", 0, 9, {1, 1, 0, 1, 0, 0, 0, 1, 1, 1}),
        Series("IF(!(CLOSE>12),1,0)", 0, 9, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0}),
        Series("IF(!(CLOSE-12),1,0)", 0, 9, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}),
        Series("IF(!MOD(CLOSE,2),1,0)", 0, 9, {1, 0, 1, 0, 0, 1, 0, 0, 1, 0}),
        Series("IF(CLOSE-12,1,0)", 0, 9, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1}),
        Series("IF(CLOSE=12||CLOSE==16,1,0)", 0, 9, {0, 0, 1, 0, 0, 0, 0, 0, 1, 0}),
        Series("IF(CLOSE!=11,1,0)", 0, 9, {1, 0, 1, 0, 1, 1, 1, 1, 1, 1}),
        Series("IF((CLOSE+1)>13,1,0)", 0, 9, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1}),
        Series("IF((CLOSE>13)&&(CLOSE<16),1,0)", 0, 9, {0, 0, 0, 0, 0, 1, 0, 1, 0, 1}),
        Series("IF(CLOSE>REF(CLOSE,1),1,-1)", 1, 9, {1, 1, -1, 1, 1, -1, 1, 1, -1}),
        // A single-valued condition reads only the chosen branch.
        Series("IF(1>0,CLOSE,XYZ)", 0, 9, {10, 11, 12, 11, 13, 14, 13, 15, 16, 15}),
        Single("IF(1<0,XYZ,2)", 2),
        Series("IF(1>0,CLOSE,05)+1", 0, 9, {11, 12, 13, 12, 14, 15, 14, 16, 17, 16}),
        Single("IF(,1,2)", 1),
        // Division by near-zero series repeats the previous result.
        Series("CLOSE/(CLOSE-CLOSE)", 0, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        Series("VOL/(CLOSE-11)", 0, 9, {-100, -100, 300, 300, 250, 200, 350, 200, 180, 250}),
        Series("SQRT(CLOSE-CLOSE)", 0, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        Series("SQRT(CLOSE-11)", 0, 9, {0, 0, 1, 1, 1.41421356f, 1.7320508f, 1.41421356f, 2, 2.2360680f, 2}),
        Single("SQRT(16)", 4),
        Series("MOD(CLOSE,3)", 0, 9, {1, 2, 0, 2, 1, 2, 1, 0, 1, 0}),
        Series("MOD(CLOSE,VOL)", 0, 9, {10, 11, 12, 11, 13, 14, 13, 15, 16, 15}),
        Series("MOD(VOL,CLOSE)", 0, 9, {0, 2, 0, 4, 6, 12, 11, 5, 4, 10}),
        Series("MOD(VOL,CLOSE-11)", 0, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        Single("MOD(-7,3)", -1),
        Series("MAX(CLOSE,12)", 0, 9, {12, 12, 12, 12, 13, 14, 13, 15, 16, 15}),
        Series("MIN(CLOSE,12)", 0, 9, {10, 11, 12, 11, 12, 12, 12, 12, 12, 12}),
        Series("MAX(REF(CLOSE,2),CLOSE)", 2, 9, {12, 11, 13, 14, 13, 15, 16, 15}),
        Single("MAX(1,2)", 2),
        Single("MIN(1,2)", 1),
        Series("REV(CLOSE)", 0, 9, {-10, -11, -12, -11, -13, -14, -13, -15, -16, -15}),
        Series("ABS(CLOSE-12)", 0, 9, {2, 1, 0, 1, 1, 2, 1, 3, 4, 3}),
        Series("SGN(CLOSE-12)", 0, 9, {-1, -1, 0, -1, 1, 1, 1, 1, 1, 1}),
        Single("SGN(-0.0000001)", 0),
        // A single value meets a series in the range as it stands after the
        // series; a later EMA widens the range back to its own first bar.
        Row{"CLOSE+EMA(CLOSE,3)", 0, 0, 9, true,
            {10, 10.5f, 11.25f, 11.125f, 12.0625f, 27.03125f, 26.015625f, 29.0078125f, 31.00390625f, 30.001953125f},
            5, 9}));

// Every error code the language has, each reached by a text.
INSTANTIATE_TEST_SUITE_P(
    Errors, EvalTable,
    ::testing::Values(
        Fail("", FORMULA_ERR_LENGTH),
        Fail("(1", FORMULA_ERR_PAREN), Fail("1)", FORMULA_ERR_PAREN), Fail(")(", FORMULA_ERR_PAREN),
        Fail("(1,2)", FORMULA_ERR_PAREN), Fail("MA(CLOSE,5", FORMULA_ERR_PAREN),
        Fail("IF(CLOSE>OPEN;1,2)", FORMULA_ERR_PAREN),
        Fail("- -CLOSE", FORMULA_ERR_OPERATORS), Fail("+-1", FORMULA_ERR_OPERATORS),
        Fail("2**3", FORMULA_ERR_OPERATORS), Fail("*2", FORMULA_ERR_OPERATORS), Fail("(/2)", FORMULA_ERR_OPERATORS),
        Fail("IF(&&CLOSE>1,1,2)", FORMULA_ERR_OPERATORS), Fail("IF(CLOSE>1&&&&OPEN>1,1,2)", FORMULA_ERR_OPERATORS),
        Fail("IF(||CLOSE>1,1,2)", FORMULA_ERR_OPERATORS), Fail("IF(CLOSE>1||||OPEN>1,1,2)", FORMULA_ERR_OPERATORS),
        Fail("CLOSE OPEN", FORMULA_ERR_OPERANDS), Fail("2(3)", FORMULA_ERR_OPERANDS),
        Fail("(1)(2)", FORMULA_ERR_OPERANDS), Fail("IF((CLOSE>1)(OPEN>1),1,2)", FORMULA_ERR_OPERANDS),
        Fail("IF(!CLOSE OPEN,1,2)", FORMULA_ERR_OPERANDS), Fail("IF(!CLOSE-12,1,0)", FORMULA_ERR_OPERANDS),
        Fail("05", FORMULA_ERR_OPERAND), Fail("1.2.3", FORMULA_ERR_OPERAND), Fail("()", FORMULA_ERR_OPERAND),
        Fail("MAX(,1)", FORMULA_ERR_OPERAND), Fail("-", FORMULA_ERR_OPERAND), Fail("IF(!,1,2)", FORMULA_ERR_OPERAND),
        Fail("XYZ", FORMULA_ERR_NAME), Fail("CLOSE>OPEN", FORMULA_ERR_NAME), Fail("ma(CLOSE,5)", FORMULA_ERR_NAME),
        Fail("MA CLOSE", FORMULA_ERR_NAME), Fail("OTHER#LINE1", FORMULA_ERR_NAME), Fail("#L", FORMULA_ERR_NAME),
        Fail("IF(!CLOSE>1,1,2)", FORMULA_ERR_NAME),
        Fail("IF(CLOSE>1&OPEN>1,1,2)", FORMULA_ERR_LOGIC), Fail("IF(CLOSE>1|OPEN>1,1,2)", FORMULA_ERR_LOGIC),
        Fail("IF(CLOSE>OPEN>1,1,2)", FORMULA_ERR_LOGIC), Fail("IF(CLOSE!OPEN,1,2)", FORMULA_ERR_LOGIC),
        Fail("IF(CLOSE=>OPEN,1,2)", FORMULA_ERR_LOGIC),
        Fail("MA(CLOSE)", FORMULA_ERR_ARGCOUNT), Fail("MA(CLOSE,5,1)", FORMULA_ERR_ARGCOUNT),
        Fail("IF(CLOSE>1,1)", FORMULA_ERR_ARGCOUNT), Fail("ABS(1,2)", FORMULA_ERR_ARGCOUNT),
        Fail("SMA(CLOSE,3,M)", FORMULA_ERR_ARGCOUNT), Fail("SMA(CLOSE,3,1)", FORMULA_ERR_ARGCOUNT),
        Fail("MA(CLOSE,MA(CLOSE,2))", FORMULA_ERR_SERIES), Fail("MA(CLOSE,CLOSE)", FORMULA_ERR_SERIES),
        Fail("MA(CLOSE,IF(CLOSE>1,2,3))", FORMULA_ERR_SERIES),
        Fail("MA(CLOSE,10)", FORMULA_ERR_RANGE), Fail("REF(CLOSE,10)", FORMULA_ERR_RANGE),
        // Windows far outside the bars, where a float has no fraction left.
        Fail("REF(CLOSE,0-4444444444444444441)", FORMULA_ERR_WINDOW),
        Fail("COUNT(CLOSE>OPEN,0-4444444444444444441)", FORMULA_ERR_WINDOW),
        Fail("SMA(CLOSE,0-4444444444444444441)", FORMULA_ERR_WINDOW),
        Fail("FALL(CLOSE,0-4444444444444444441)", FORMULA_ERR_WINDOW),
        Fail("REF(CLOSE,4444444444444444441)", FORMULA_ERR_RANGE),
        Fail("COUNT(CLOSE>OPEN,4444444444444444441)", FORMULA_ERR_RANGE),
        Fail("MA(CLOSE,1)", FORMULA_ERR_WINDOW), Fail("MA(CLOSE,2.5)", FORMULA_ERR_WINDOW),
        Fail("MA(CLOSE,-1)", FORMULA_ERR_WINDOW), Fail("EMA(CLOSE,1)", FORMULA_ERR_WINDOW),
        Fail("SUM(CLOSE,1)", FORMULA_ERR_WINDOW), Fail("MA(CLOSE,ZERO)", FORMULA_ERR_WINDOW),
        Fail("MA(5,3)", FORMULA_ERR_SINGLE), Fail("COUNT(1>0,3)", FORMULA_ERR_SINGLE),
        Fail("CLOSE/0", FORMULA_ERR_DIVIDE), Fail("1/0.0000001", FORMULA_ERR_DIVIDE), Fail("SQRT(0)", FORMULA_ERR_DIVIDE),
        Fail("SQRT(-4)", FORMULA_ERR_DIVIDE), Fail("MOD(7,0)", FORMULA_ERR_DIVIDE),
        Fail("MOD(CLOSE,0)", FORMULA_ERR_DIVIDE),
        // The error met first wins: N before X, operands left to right.
        Fail("MA(XYZ,05)", FORMULA_ERR_OPERAND), Fail("MA(XYZ,5)", FORMULA_ERR_NAME),
        Fail("XYZ+05", FORMULA_ERR_NAME), Fail("1/0+05", FORMULA_ERR_DIVIDE), Fail("1/0 2", FORMULA_ERR_DIVIDE),
        Fail("MA(CLOSE,1)+XYZ", FORMULA_ERR_WINDOW), Fail("IF(1>0,05,XYZ)", FORMULA_ERR_OPERAND)));

TEST(FormulaEval, TextsOf256CharactersOrMoreAreRejected)
{
    auto bars = MakeBars(kCloses);
    auto def = MakeDef("T", {}, {});
    Bind(*def, bars);
    // 1 + 252 + 2 characters. The spaces count toward the length although they do not change the
    // result, so a single further space is enough to pass the limit.
    std::string ok = "1" + std::string(252, ' ') + "+1";  // 255 characters
    std::string tooLong = ok + " ";
    for (FormulaEvalMode mode : kBothModes) {
        EXPECT_EQ(Eval(*def, ok.c_str(), mode, 0, 9).err, 0);
        EXPECT_EQ(Eval(*def, tooLong.c_str(), mode, 0, 9).err, FORMULA_ERR_LENGTH);
    }
}

// Only a series may stand where the caller allows it.
TEST(FormulaEval, SingleValueContextsRejectSeries)
{
    auto bars = MakeBars(kCloses);
    auto def = MakeDef("T", {{"N", 5}}, {});
    Bind(*def, bars);
    for (FormulaEvalMode mode : kBothModes) {
        // The last argument, false, tells the evaluator that a series is not acceptable. Both a
        // plain data name and a window function must then fail with the series error, although the
        // same texts succeed in the table above.
        EXPECT_EQ(Eval(*def, "CLOSE", mode, 0, 9, false).err, FORMULA_ERR_SERIES);
        EXPECT_EQ(Eval(*def, "MA(CLOSE,5)", mode, 0, 9, false).err, FORMULA_ERR_SERIES);
        EvalResult r = Eval(*def, "N*2+MAX(1,3)", mode, 0, 9, false);
        EXPECT_EQ(r.err, 0);
        EXPECT_FALSE(r.series);
        // 5*2 + 3 = 13. Small whole numbers are exact in a float, so no tolerance is needed.
        EXPECT_EQ(r.values[0], 13);
    }
}

// SMA's weight is the period-1 value of the parameter "M" (0 for a negative
// value, -1 without such a parameter).
TEST(FormulaEval, SmaWeightComesFromParameterM)
{
    auto bars = MakeBars(kCloses);
    // With weight w and N = 3 the expected values follow y = (w*x + (3-w)*y') / 3, starting from
    // the first close. At bar 1 the weight 1 gives (11 + 2*10)/3 = 10.3333, the missing parameter,
    // with weight -1, gives (-11 + 4*10)/3 = 9.66667, and weight 0 stays at 10 for good.
    struct Case
    {
        std::vector<std::pair<const char*, short>> params;
        // 0 here means that the period-1 value is left unset, so the first case falls back on the
        // default, 1. The third case sets -2, which has to count as 0 and not as its default of 5.
        short nPeriod1Value;
        std::vector<float> expect;
    } cases[] = {
        {{{"M", 1}}, 0, {10, 10.3333f, 10.8889f, 10.9259f, 11.6173f, 12.4115f, 12.6077f, 13.4051f, 14.2701f, 14.5134f}},
        {{}, 0, {10, 9.66667f, 8.88889f, 8.18519f, 6.58025f, 4.107f, 1.14266f, -3.47645f, -9.9686f, -18.2915f}},
        {{{"M", 5}}, -2, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        auto def = MakeDef("T", c.params, {});
        // Period 6, the chart's period below, gets the value 3. Were the weight taken from there,
        // SMA(CLOSE,3) would give (3*x + 0*y')/3, the closes themselves, and the expected numbers
        // would not match.
        if (!c.params.empty())
            def->m_params[0]->SetValue(6, 3);
        // The case without parameters has 0 here, which also keeps m_params[0] from being read on
        // an empty list.
        if (c.nPeriod1Value)
            def->m_params[0]->SetValue(1, c.nPeriod1Value);
        def->m_nPeriod = 6;  // the weight does not follow the chart's period
        Bind(*def, bars);
        for (FormulaEvalMode mode : kBothModes) {
            EvalResult r = Eval(*def, "SMA(CLOSE,3)", mode, 0, 9);
            ASSERT_EQ(r.err, 0);
            for (int i = 0; i < 10; i++)
                EXPECT_TRUE(Near(r.values[i], c.expect[i], 1e-5)) << i << ": " << r.values[i];
        }
    }
}

// The first bar of MA(CLOSE,N) shows which N was used, as it is N-1 from bar 0: the default 5 for
// period 1, which has no value of its own, gives 4, and the value 3 for period 2 gives 2. The text
// stays the same while the period changes, so a parsed form must not hold on to the N of an
// earlier evaluation.
TEST(FormulaEval, ParameterValueFollowsTheChartPeriod)
{
    auto bars = MakeBars(kCloses);
    auto def = MakeDef("T", {{"N", 5}}, {});
    Bind(*def, bars);
    def->m_params[0]->SetValue(2, 3);
    def->m_params[0]->SetValue(3, -4);
    for (FormulaEvalMode mode : kBothModes) {
        // Set again for each mode, since the pass before ends with period 3.
        def->m_nPeriod = 1;
        EXPECT_EQ(Eval(*def, "MA(CLOSE,N)", mode, 0, 9).first, 4);
        def->m_nPeriod = 2;
        EXPECT_EQ(Eval(*def, "MA(CLOSE,N)", mode, 0, 9).first, 2);
        def->m_nPeriod = 3;  // a negative value counts as 0
        EXPECT_EQ(Eval(*def, "N", mode, 0, 9).values[0], 0);
    }
}

// SAR reads the bound series and starts 4 bars after the first bar.
TEST(FormulaEval, SarSeriesStartsFourBarsLater)
{
    auto bars = MakeBars(kCloses);
    // Bar 3 already has the value 9, yet the result must start at bar 4 with 9.5: the start
    // depends on the bar number, not on where the numbers begin.
    std::vector<float> sar = {0, 0, 0, 9, 9.5f, 10, 10.5f, 11, 11.5f, 12};
    auto def = MakeDef("T", {}, {});
    Bind(*def, bars);
    def->m_pSar = sar.data();
    for (FormulaEvalMode mode : kBothModes) {
        EvalResult r = Eval(*def, "SAR", mode, 0, 9);
        ASSERT_EQ(r.err, 0);
        EXPECT_EQ(r.first, 4);
        EXPECT_EQ(r.last, 9);
        EXPECT_EQ(r.values[4], 9.5f);
        // Not past the last usable bar.
        r = Eval(*def, "SAR", mode, 7, 9);
        // 7 + 4 would be bar 11, so the start is held at 9, the last bar there is.
        EXPECT_EQ(r.first, 9);
        // Here the start, 3 + 4 = 7, is a bar that exists but lies beyond the requested end 5,
        // which leaves an empty range and thus the range error.
        EXPECT_EQ(Eval(*def, "SAR", mode, 3, 5).err, FORMULA_ERR_RANGE);
    }
}

TEST(FormulaEval, CalculatorSeriesAreReadByName)
{
    auto bars = MakeBars(kCloses);
    std::vector<float> s[10];
    // Series k is filled with k + 1, so a name that reads a neighbour's array shows up as a wrong
    // number. DDX must give 6 and DDXV 7, which also tells a full match of the name from a match
    // of its beginning.
    for (int k = 0; k < 10; k++)
        s[k].assign(10, static_cast<float>(k + 1));
    auto def = MakeDef("T", {}, {});
    Bind(*def, bars);
    def->m_pDplx = s[0].data();
    def->m_pGzzb = s[1].data();
    def->m_pNdb = s[2].data();
    def->m_pXdt = s[3].data();
    def->m_pSmx = s[4].data();
    def->m_pDdx = s[5].data();
    def->m_pDdxv = s[6].data();
    def->m_pDdy = s[7].data();
    def->m_pDdyv = s[8].data();
    // The order must be that of the assignments above, since the loop expects names[k] to read
    // s[k].
    const char* names[] = {"DPLX", "GZZB", "NDB", "XDT", "SMX", "DDX", "DDXV", "DDY", "DDYV"};
    for (FormulaEvalMode mode : kBothModes) {
        for (int k = 0; k < 9; k++) {
            EvalResult r = Eval(*def, names[k], mode, 0, 9);
            ASSERT_EQ(r.err, 0) << names[k];
            EXPECT_EQ(r.values[5], k + 1) << names[k];
        }
    }
}

// Data names served by the application: the market index's bars, the index
// flag of the stock record and its big-order totals.
TEST(FormulaEval, HostDataNames)
{
    TestHost host;
    auto bars = MakeBars(kCloses);
    FormulaBar ib;
    ib.close = 3000;
    ib.high = 3010;
    ib.low = 2990;
    ib.open = 2995;
    ib.volume = 7;
    ib.amount = 8;
    // Several counts share this field: the lowest ten bits hold 1000, the next ten 200, and 5
    // stands above them. INDEXADV must return 1000 and INDEXDEC 200. Shifting down without masking
    // off the upper part would give 200 + 5*1024 = 5320 for the latter.
    ib.extra1 = 1000 + 200 * 1024 + 5 * 1048576;
    host.shanghaiIndex[bars[2].date] = ib;
    // The Shanghai entry holds its own copy by now. Only the close is changed for Shenzhen, so
    // 3000 or 9000 tells which of the two indexes INDEXC was read from.
    ib.close = 9000;
    host.shenzhenIndex[bars[2].date] = ib;
    // The entry is found by stock code and then by date. The first number is read back as
    // BIGBAR_BUY and the second as BIGBAR_SELL.
    host.bigBills[600000][bars[3].date] = {1.5, 2.5};
    host.indexCodes[1] = 1;

    auto def = MakeDef("T", {}, {});
    Bind(*def, bars);
    for (FormulaEvalMode mode : kBothModes) {
        // Reset for each mode, as the pass before leaves the Shenzhen code in place.
        def->m_nFullCode = 600000;
        EXPECT_EQ(Eval(*def, "INDEXC", mode, 0, 9).values[2], 3000);
        EXPECT_EQ(Eval(*def, "INDEXC", mode, 0, 9).values[3], 0);  // no index bar that day
        EXPECT_EQ(Eval(*def, "INDEXH", mode, 0, 9).values[2], 3010);
        EXPECT_EQ(Eval(*def, "INDEXL", mode, 0, 9).values[2], 2990);
        EXPECT_EQ(Eval(*def, "INDEXO", mode, 0, 9).values[2], 2995);
        EXPECT_EQ(Eval(*def, "INDEXV", mode, 0, 9).values[2], 7);
        EXPECT_EQ(Eval(*def, "INDEXA", mode, 0, 9).values[2], 8);
        EXPECT_EQ(Eval(*def, "INDEXADV", mode, 0, 9).values[2], 1000);
        EXPECT_EQ(Eval(*def, "INDEXDEC", mode, 0, 9).values[2], 200);
        EXPECT_EQ(Eval(*def, "BIGBAR_BUY", mode, 0, 9).values[3], 1.5f);
        EXPECT_EQ(Eval(*def, "BIGBAR_SELL", mode, 0, 9).values[3], 2.5f);
        // Bar 4 has no entry of its own and must read as 0, not as the totals of the day before.
        EXPECT_EQ(Eval(*def, "BIGBAR_SELL", mode, 0, 9).values[4], 0);
        EXPECT_EQ(Eval(*def, "ISINDEX", mode, 0, 9).values[5], 0);
        def->m_nFullCode = 1;
        EXPECT_EQ(Eval(*def, "ISINDEX", mode, 0, 9).values[5], 1);
        EXPECT_EQ(Eval(*def, "BIGBAR_BUY", mode, 0, 9).values[3], 0);  // no such stock record
        def->m_nFullCode = 1000002;  // Shenzhen: the component index
        EXPECT_EQ(Eval(*def, "INDEXC", mode, 0, 9).values[2], 9000);
    }
}

// A formula with fewer bars than its windows never reads before the first
// bar nor after the last; the window checks reject what cannot fit.
TEST(FormulaEval, ShortSeriesStayInsideTheBars)
{
    auto bars = MakeBars({10, 11, 12});
    auto def = MakeDef("T", {{"M", 1}}, {});
    Bind(*def, bars);
    // The windows are 2, 1 or 0, all below the bar count of 3, so each text has to succeed. The
    // parameter M is there for the SMA text.
    const char* texts[] = {"MA(CLOSE,2)",   "SUM(CLOSE,2)", "HHV(CLOSE,2)", "LLV(CLOSE,2)",  "STD(CLOSE,2)",
                           "AVEDEV(CLOSE,2)", "LAST(CLOSE,2)", "REF(CLOSE,2)", "EMA(CLOSE,2)", "SMA(CLOSE,2)",
                           "FALL(CLOSE,2)", "FALL(CLOSE,0)", "COUNT(CLOSE>11,2)", "SUM(CLOSE,0)", "REF(CLOSE,1)"};
    for (FormulaEvalMode mode : kBothModes) {
        for (const char* t : texts) {
            // The end given, 3, is one past the last bar, so the evaluator has to clip it to 2.
            EvalResult r = Eval(*def, t, mode, 0, 3);
            ASSERT_EQ(r.err, 0) << t;
            EXPECT_GE(r.first, 0) << t;
            EXPECT_LE(r.last, 2) << t;
        }
        // A window as long as the bars is refused for MA, although three bars would be enough for
        // one average: N has to be smaller than the number of usable bars.
        EXPECT_EQ(Eval(*def, "MA(CLOSE,3)", mode, 0, 2).err, FORMULA_ERR_RANGE);
        // Bars 1..2 usable only: N must stay below 2.
        def->m_nFirst = 1;
        EXPECT_EQ(Eval(*def, "MA(CLOSE,2)", mode, 0, 2).err, FORMULA_ERR_RANGE);
        // With bar 0 out of use, the first bar that has a predecessor is 2. Its value is the close
        // of bar 1, 11; a result that began at bar 1 would have had to read the 10 of bar 0.
        EvalResult r = Eval(*def, "REF(CLOSE,1)", mode, 0, 2);
        EXPECT_EQ(r.err, 0);
        EXPECT_EQ(r.first, 2);
        EXPECT_EQ(r.values[2], 11);
        // Put back because def is shared by both modes; the second pass would otherwise run the
        // list of texts with two usable bars.
        def->m_nFirst = 0;
    }
}

}  // namespace
