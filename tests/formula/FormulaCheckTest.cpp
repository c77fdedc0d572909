// Checking a line's text before the editor keeps it: what the evaluator's
// parser cannot read and names that resolve to nothing are found with their
// place in the text as written; what only the bars decide is left to the run.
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
        {"CLOSE/0", 0, 0, ""},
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
        {tooLong.c_str(), 1, 0, "太长"},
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
