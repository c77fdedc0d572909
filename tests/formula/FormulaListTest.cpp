// The formula list and the formula file: order by name, the choice between
// the file and its backup, the built-ins, and saving without damage.
#include <gtest/gtest.h>

#include "AppFolderFixture.h"
#include "FormulaTestSupport.h"

using namespace formulatest;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

std::vector<std::string> Names(const CFormulaList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); i++)
        out.push_back(list.GetAt(i)->m_strName.str());
    return out;
}

TEST(FormulaList, KeepsNamesSortedAndUnique)
{
    CFormulaList list;
    EXPECT_EQ(list.AddFormula(MakeDef("MACD", {}, {}).release()), 0);
    EXPECT_EQ(list.AddFormula(MakeDef("KDJ", {}, {}).release()), 0);
    EXPECT_EQ(list.AddFormula(MakeDef("MA", {}, {}).release()), 1);
    EXPECT_EQ(list.AddFormula(MakeDef("MAC", {}, {}).release()), 2);
    EXPECT_EQ(list.AddFormula(MakeDef("ZZ", {}, {}).release()), 4);
    EXPECT_EQ(list.AddFormula(MakeDef("kdj", {}, {}).release()), 5);  // lower case sorts after
    auto dup = MakeDef("MA", {}, {{"X", "1"}});
    EXPECT_EQ(list.AddFormula(dup.get()), -1);  // refused: the caller keeps it
    EXPECT_EQ(Names(list), (std::vector<std::string>{"KDJ", "MA", "MAC", "MACD", "ZZ", "kdj"}));
    EXPECT_TRUE(list.FindFormula("MA")->m_lines.empty());
    EXPECT_EQ(list.FindFormula("macd"), nullptr);
    list.RemoveFormula("MAC");
    list.RemoveFormula("NONE");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"KDJ", "MA", "MACD", "ZZ", "kdj"}));
    list.ClearFormulas();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(FormulaList, BuiltinsAreTheFiveCalculatorIndicators)
{
    CFormulaList list;
    list.AddBuiltinFormulas();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"DDX", "DDY", "NDB", "SMX", "XDT"}));
    const CIndicatorDef* ddx = list.FindFormula("DDX");
    EXPECT_EQ(ddx->m_strDesc, CString("大单动向 "));
    EXPECT_EQ(ddx->m_bStored, 0);
    EXPECT_EQ(ddx->m_bShowDecimals, 1);
    ASSERT_EQ(ddx->m_lines.size(), 4u);
    EXPECT_EQ(ddx->m_lines[0]->m_strExpr, CString("DDXV"));
    EXPECT_EQ(ddx->m_lines[0]->m_nStyle, LINE_STYLE_DDSTICK);
    EXPECT_EQ(ddx->m_lines[3]->m_strExpr, CString("MA(DDX,10)"));
    EXPECT_EQ(list.FindFormula("SMX")->m_bOverlay, 1);
    EXPECT_EQ(list.FindFormula("SMX")->m_lines[0]->m_nStyle, LINE_STYLE_LIFE);
    EXPECT_EQ(list.FindFormula("XDT")->m_strDesc, CString("心电图"));
    EXPECT_EQ(list.FindFormula("NDB")->m_lines[2]->m_strExpr, CString("MA(DK1,10)"));
    EXPECT_EQ(list.FindFormula("DDY")->m_lines[1]->m_strExpr, CString("DDY"));
}

// MA(DDX,3) in the built-in DDX reads the data name DDX, not its line DDX.
TEST(FormulaList, BuiltinDdxReadsTheDataNameBeforeItsLine)
{
    CFormulaList list;
    list.AddBuiltinFormulas();
    auto bars = MakeBars({1, 2, 3, 4, 5});
    std::vector<float> ddx = {1, 2, 3, 4, 5}, ddxv = {10, 20, 30, 40, 50};
    CIndicatorDef def;
    def.CopyFrom(*list.FindFormula("DDX"));
    Bind(def, bars);
    def.m_pDdx = ddx.data();
    def.m_pDdxv = ddxv.data();
    def.SetBarCount(5);
    ASSERT_TRUE(def.RunIndicator(0, 4));
    EXPECT_EQ(def.m_lines[0]->m_pValues[4], 50);
    ASSERT_EQ(def.m_lines[1]->m_bValid, 1);
    EXPECT_EQ(def.m_lines[1]->m_pValues[4], 4);  // (3 + 4 + 5) / 3
}

std::unique_ptr<CIndicatorDef> UserDef(const char* name, const char* expr)
{
    return MakeDef(name, {{"N", 5}}, {{"L", expr}});
}

std::string FileOf(const std::vector<const CIndicatorDef*>& defs, size_t nPadTo = 0)
{
    std::string bytes = MakeIndicatorFile(defs);
    if (bytes.size() < nPadTo)
        bytes.append(nPadTo - bytes.size(), '\0');
    return bytes;
}

using FormulaFileTest = AppFolderTest;

TEST_F(FormulaFileTest, AMainFileOf2047BytesGivesWayToTheBackup)
{
    auto a = UserDef("MAIN", "CLOSE"), b = UserDef("BAK", "OPEN");
    WriteFileBytes(Real("TVORK.ind"), FileOf({a.get()}, 2047));
    WriteFileBytes(Real("TVORKBak.ind"), FileOf({b.get()}));
    CFormulaList list;
    list.LoadFormulas();
    EXPECT_EQ(list.FindFormula("MAIN"), nullptr);
    ASSERT_NE(list.FindFormula("BAK"), nullptr);
    EXPECT_EQ(list.GetCount(), 6);

    WriteFileBytes(Real("TVORK.ind"), FileOf({a.get()}, 2048));
    CFormulaList list2;
    list2.LoadFormulas();
    EXPECT_NE(list2.FindFormula("MAIN"), nullptr);
    EXPECT_EQ(list2.FindFormula("BAK"), nullptr);
}

TEST_F(FormulaFileTest, WithoutTheMainFileOnlyTheBuiltinsAreLoaded)
{
    auto b = UserDef("BAK", "OPEN");
    WriteFileBytes(Real("TVORKBak.ind"), FileOf({b.get()}));
    CFormulaList list;
    list.LoadFormulas();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"DDX", "DDY", "NDB", "SMX", "XDT"}));
}

TEST_F(FormulaFileTest, AUserDefinitionNamedLikeABuiltinWins)
{
    auto ddx = UserDef("DDX", "CLOSE*2");
    auto kdj = UserDef("KDJ", "CLOSE");
    WriteFileBytes(Real("TVORK.ind"), FileOf({kdj.get(), ddx.get()}, 4096));
    CFormulaList list;
    list.LoadFormulas();
    const CIndicatorDef* p = list.FindFormula("DDX");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_lines[0]->m_strExpr, CString("CLOSE*2"));
    EXPECT_EQ(p->m_bStored, 1);
    ASSERT_TRUE(list.SaveFormulas());

    std::vector<std::unique_ptr<CIndicatorDef>> saved;
    ParseIndicatorFile(ReadFileBytes(Real("TVORK.ind")), saved);
    ASSERT_EQ(saved.size(), 2u);  // the user's DDX and KDJ, not the four other built-ins
    EXPECT_EQ(saved[0]->m_strName, CString("DDX"));
    EXPECT_EQ(saved[1]->m_strName, CString("KDJ"));
}

// A record cut by the end of the file is not a definition: it is dropped on
// load and the next save writes only whole records.
TEST_F(FormulaFileTest, ACutRecordIsDroppedAndNeverWrittenBack)
{
    auto a = UserDef("A", "CLOSE"), b = UserDef("B", "OPEN"), d = UserDef("D", "VOL");
    auto c = UserDef("C", std::string(400, '1').c_str());
    std::string bytes = FileOf({a.get(), b.get(), d.get(), c.get()});
    bytes.resize(bytes.size() - 300);  // C loses the end of its expression
    ASSERT_GE(bytes.size(), 2048u);
    WriteFileBytes(Real("TVORK.ind"), bytes);

    CFormulaList list;
    list.LoadFormulas();
    EXPECT_NE(list.FindFormula("A"), nullptr);
    EXPECT_NE(list.FindFormula("B"), nullptr);
    EXPECT_NE(list.FindFormula("D"), nullptr);
    EXPECT_EQ(list.FindFormula("C"), nullptr);
    ASSERT_TRUE(list.SaveFormulas());

    std::string saved = ReadFileBytes(Real("TVORK.ind"));
    std::vector<const CIndicatorDef*> whole = {list.FindFormula("A"), list.FindFormula("B"), list.FindFormula("D")};
    EXPECT_EQ(saved, MakeIndicatorFile(whole));
}

TEST_F(FormulaFileTest, AFailedSaveLeavesTheOldFile)
{
    auto a = UserDef("A", "CLOSE");
    std::string old = FileOf({a.get()}, 2048);
    WriteFileBytes(Real("TVORK.ind"), old);
    CFormulaList list;
    list.LoadFormulas();
    list.AddFormula(UserDef("B", "OPEN").release());
    {
        WriteFailure failure(100);
        EXPECT_FALSE(list.SaveFormulas());
    }
    EXPECT_EQ(ReadFileBytes(Real("TVORK.ind")), old);
    ASSERT_TRUE(list.SaveFormulas());
    std::vector<std::unique_ptr<CIndicatorDef>> saved;
    ASSERT_TRUE(ReadIndicatorFile(GetAppFolder() + "TVORK.ind", saved));
    EXPECT_EQ(saved.size(), 2u);
}

TEST(IndicatorFile, CountsBelowOneReadNothing)
{
    auto a = UserDef("A", "CLOSE");
    std::string bytes = FileOf({a.get()});
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    bytes[0] = 0;
    ParseIndicatorFile(bytes, defs);
    EXPECT_TRUE(defs.empty());
    bytes[0] = static_cast<char>(0xFF);
    bytes[1] = static_cast<char>(0xFF);
    ParseIndicatorFile(bytes, defs);
    EXPECT_TRUE(defs.empty());
    ParseIndicatorFile(std::string(1, '\1'), defs);
    EXPECT_TRUE(defs.empty());
}

}  // namespace
