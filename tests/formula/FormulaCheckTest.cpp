// Checking a line's text before the editor keeps it: what the evaluator's
// parser cannot read and names that resolve to nothing are found with their
// place in the text as written; a line that fails whatever the bars are is
// found by a run over bars of the check's own; what only the bars decide is
// left to the run.
#include <gtest/gtest.h>

#include <string>

#include "FormulaTestSupport.h"
#include "formula/FormulaCheck.h"

using namespace formulatest;

namespace {

struct CheckCase
{
    const char* text;
    int code;        // 0: kept
    int offset;      // byte offset of the place in the text as written
    const char* in;  // what the description must hold
};

class FormulaCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host.formulas.AddFormula(MakeDef("OTHER", {}, {{"L1", "CLOSE"}}).release());
        m_def = MakeDef("MINE", {{"N", 5}, {"M", 3}}, {{"BASE", "MA(CLOSE,N)"}});
    }

    TestHost m_host;
    std::unique_ptr<CIndicatorDef> m_def;
};

TEST_F(FormulaCheckTest, FaultsAreFoundWithTheirPlace)
{
    const std::string tooLong(256, '1');
    const CheckCase cases[] = {
        // Kept: the evaluator reads them; what the bars decide shows at the run.
        {"CLOSE/0", 0, 0, ""},  // (never drawn: CheckLineDraws)
        {"MA(CLOSE,N)+BASE*2", 0, 0, ""},
        {"NEW+1", 0, 0, ""},  // the line's own name
        {"OTHER#L1-REF(CLOSE,M)", 0, 0, ""},
        {"IF(CLOSE>OPEN,1,-1)", 0, 0, ""},
        {"MA(CLOSE,1)", 0, 0, ""},  // N below 2: an error of the run
        {"CLOSE;junk", 0, 0, ""},
        // Refused, with the place.
        {"MA(CLOSE,N)+*2", 4, 12, "第13个字符“*2”处"},
        {"CLOSE OPEN", 5, 6, "缺少运算符"},
        {"XYZ+1", 7, 0, "“XYZ”"},
        {"CLOSE+OTHER#NOPE", 7, 6, "“OTHER#NOPE”"},
        {"CLOSE+NONE#L1", 7, 6, "“NONE#L1”"},
        {"MINE#BASE", 7, 0, "“MINE#BASE”"},  // itself, through the list
        {"MA(CLOSE,5", 3, 2, "括号不配对"},
        {"CLOSE)+(1", 3, 5, "括号不配对"},
        {"MA(CLOSE)", 11, 0, "参数个数"},
        {"MA (CLOSE,2)+MAX", 7, 13, "缺少“(”"},
        {"05+CLOSE", 6, 0, "数字"},
        {"IF(CLOSE>OPEN>1,1,2)", 8, 3, "运算符"},
        {"IF(1>0,CLOSE,+*)", 4, 14, "运算符"},  // a branch the run would never read
        {"MA(CLOSE,HIGH+XYZ)", 7, 14, "“XYZ”"},
        {"", 1, 0, "为空"},
        {tooLong.c_str(), 1, 255, "太长"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.text);
        FormulaTextFault fault;
        EXPECT_EQ(CheckIndicatorLine(*m_def, "MINE", "NEW", c.text, fault), c.code);
        EXPECT_EQ(fault.nCode, c.code);
        if (!c.code) continue;
        EXPECT_EQ(fault.nOffset, c.offset);
        const CString text = DescribeFormulaFault(c.text, fault);
        EXPECT_NE(text.Find(c.in), -1) << text;
    }
}

// Line breaks are taken out before the text is read, as the run does, but
// the place found is in the text as written; the character number counts
// what the user sees, a Chinese character as one.
TEST_F(FormulaCheckTest, PlacesAreInTheTextAsWritten)
{
    FormulaTextFault fault;
    const CString text = "MA(CLOSE,N)\r\n+\r\n*2";
    ASSERT_EQ(CheckIndicatorLine(*m_def, "MINE", "L", text, fault), 4);
    EXPECT_EQ(fault.nOffset, 16);
    EXPECT_EQ(fault.nLength, 1);
    EXPECT_NE(DescribeFormulaFault(text, fault).Find("第13个字符“*2”处"), -1) << DescribeFormulaFault(text, fault);

    m_def->AddParam("周期", 3);
    const CString named = "MA(CLOSE,周期)+未知\r\n";
    ASSERT_EQ(CheckIndicatorLine(*m_def, "MINE", "L", named, fault), 7);
    EXPECT_EQ(named.Mid(fault.nOffset, fault.nLength), CString("未知"));
    EXPECT_NE(DescribeFormulaFault(named, fault).Find("第14个字符“未知”处"), -1) << DescribeFormulaFault(named, fault);

    // Line breaks do not count toward the 255 characters; the field's 511
    // bytes hold them too.
    std::string lines;
    for (int i = 0; i < 100; i++)
        lines += "1+\r\n";
    lines += "1";
    EXPECT_EQ(CheckIndicatorLine(*m_def, "MINE", "L", CString(lines.c_str()), fault), 0);
    std::string blank;
    for (int i = 0; i < 260; i++)
        blank += "\r\n";
    EXPECT_EQ(CheckIndicatorLine(*m_def, "MINE", "L", CString((blank + "CLOSE").c_str()), fault), 1);
}

// Of the two limits, the one a text passed is told: the field's 511 bytes
// with the line breaks, or the evaluator's 255 characters without them. A
// text within both is kept; one past the field has what does not fit as the
// place.
TEST_F(FormulaCheckTest, ATooLongTextIsToldTheLimitItPassed)
{
    // nTerms terms "1+" (the last "1"), one per line or all on one.
    auto terms = [](int nTerms, const char* pszBreak) {
        std::string s;
        for (int i = 1; i < nTerms; i++)
            s += std::string("1+") + pszBreak;
        return s + "1";
    };
    auto eachOnALine = [](const std::string& text) {
        std::string s;
        for (char c : text)
            s += (s.empty() ? "" : "\r\n") + std::string(1, c);
        return s;
    };
    struct Case
    {
        const char* what;
        std::string text;
        int code;
        int offset;
        const char* said;
    };
    const Case cases[] = {
        // 181 characters, each on a line of its own: 541 bytes.
        {"181 characters on 181 lines", eachOnALine(terms(91, "")), 1, 511,
         "表达式太长:连同换行最多511个字符(一个汉字或一个换行占两个)。"},
        {"255 characters on 128 lines, 509 bytes", terms(128, "\r\n"), 0, 0, ""},
        {"257 characters on 129 lines", terms(129, "\r\n"), 1, 511,
         "表达式太长:连同换行最多511个字符(一个汉字或一个换行占两个)。"},
        // Past the evaluator's 255: what runs past it is the place, in the
        // text as written, never half a character.
        {"256 characters on one line", terms(128, "") + "0", 1, 255,
         "表达式太长:去掉换行最多255个字符(一个汉字占两个)。"},
        {"256 characters on two lines", terms(128, "").substr(0, 200) + "\r\n" + terms(128, "").substr(200) + "0",
         1, 257, "表达式太长:去掉换行最多255个字符(一个汉字占两个)。"},
        {"a Chinese character across 255", terms(127, "") + "+中", 1, 254,
         "表达式太长:去掉换行最多255个字符(一个汉字占两个)。"},
        {"255 characters on one line", terms(128, ""), 0, 0, ""},
        {"255 characters after 256 line breaks", std::string(256, '\n') + terms(128, ""), 0, 0, ""},
        {"255 characters after 257 line breaks", std::string(257, '\n') + terms(128, ""), 1, 511,
         "表达式太长:连同换行最多511个字符(一个汉字或一个换行占两个)。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormulaTextFault fault;
        const CString text(c.text.c_str());
        EXPECT_EQ(CheckIndicatorLine(*m_def, "MINE", "L", text, fault), c.code);
        if (!c.code) continue;
        EXPECT_EQ(fault.nOffset, c.offset);
        if (c.offset) {
            EXPECT_EQ(fault.nOffset + fault.nLength, text.GetLength());  // what did not fit
        }
        EXPECT_EQ(DescribeFormulaFault(text, fault), CString(c.said));
    }
}

// A line that reads but fails whatever the bars are is never drawn: single
// values come only from numbers, parameters and single-valued lines, so a
// division by one too small, a window length not whole or below its least
// value, or a single value where a series is needed fail on every stock.
// What the bars decide (a series divisor, a window longer than the bars) and
// what fails in some periods only are kept.
TEST_F(FormulaCheckTest, ALineThatCanNeverBeDrawnIsFound)
{
    m_def->AddParam("Z", 0);  // 0 in every period
    m_def->AddParam("P", 0).SetValue(3, 4);  // 0 but in the month period
    m_def->AddLine("ONE", "1", LINE_STYLE_HIDDEN);
    struct Case
    {
        const char* text;
        int code;
    };
    const Case cases[] = {
        {"CLOSE/0", FORMULA_ERR_DIVIDE},
        {"CLOSE/(1-1)", FORMULA_ERR_DIVIDE},
        {"MOD(CLOSE,0)", FORMULA_ERR_DIVIDE},
        {"SQRT(0)", FORMULA_ERR_DIVIDE},
        {"CLOSE/Z", FORMULA_ERR_DIVIDE},
        {"CLOSE/(ONE-1)", FORMULA_ERR_DIVIDE},  // a single-valued line above
        {"IF(CLOSE>OPEN,CLOSE/0,1)", FORMULA_ERR_DIVIDE},
        {"MA(CLOSE,1)", FORMULA_ERR_WINDOW},
        {"MA(CLOSE,2.5)", FORMULA_ERR_WINDOW},
        {"MA(CLOSE,Z)", FORMULA_ERR_WINDOW},
        {"MA(5,3)", FORMULA_ERR_SINGLE},
        // Drawn on some bars or in some period.
        {"CLOSE/(CLOSE-CLOSE)", 0},
        {"SQRT(CLOSE-OPEN)", 0},
        {"MA(CLOSE,N)+BASE", 0},
        {"MA(CLOSE,5000)", 0},  // longer than the bars: more bars draw it
        {"CLOSE/P", 0},
        {"MA(CLOSE,P)", 0},
        {"IF(1>0,CLOSE,CLOSE/0)", 0},  // the branch is never read
        {"OTHER#L1/2", 0},
        {"50", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CheckLineDraws(*m_def, "MINE", -1, "NEW", c.text), c.code);
    }
    // Only the lines above the row count: BASE modified to read ONE, which
    // is below it, is not judged by ONE.
    EXPECT_EQ(CheckLineDraws(*m_def, "MINE", 0, "BASE", "CLOSE/(ONE-1)"), 0);
    EXPECT_NE(DescribeNeverDrawn(FORMULA_ERR_DIVIDE).Find("不会画出"), -1);
    EXPECT_NE(DescribeNeverDrawn(FORMULA_ERR_WINDOW).Find("周期数N"), -1);
}

// The indicator named KDJ has SMA's ",M" taken out before its texts are run.
TEST_F(FormulaCheckTest, KdjTextsAreCheckedAsTheyRun)
{
    FormulaTextFault fault;
    EXPECT_EQ(CheckIndicatorLine(*m_def, "KDJ", "K", "SMA(CLOSE,3,M)", fault), 0);
    EXPECT_EQ(CheckIndicatorLine(*m_def, "MINE", "K", "SMA(CLOSE,3,M)", fault), 11);
    EXPECT_EQ(CheckIndicatorLine(*m_def, "KDJ", "K", "SMA(CLOSE,3,1)", fault), 11);
}

TEST(FormulaCheck, TextsAreCutOnCharacterBoundaries)
{
    EXPECT_EQ(CutToBytes("SHORT", 31), CString("SHORT"));
    EXPECT_EQ(CutToBytes(CString(std::string(40, 'A').c_str()), 31).GetLength(), 31);
    // 16 Chinese characters are 32 bytes: the 16th does not fit whole.
    const CString wide = "一二三四五六七八九十一二三四五六";
    EXPECT_EQ(CutToBytes(wide, 31), CString("一二三四五六七八九十一二三四五"));
    EXPECT_EQ(CutToBytes("A一二三四五六七八九十一二三四五六", 31), CString("A一二三四五六七八九十一二三四五"));
}

}  // namespace
