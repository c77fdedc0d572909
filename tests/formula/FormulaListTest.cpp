// The formula list and the formula file: order by name, the choice between
// the file and its backup, the built-ins, and saving without damage.
#include <gtest/gtest.h>

#include <functional>

#include "AppFolderFixture.h"
#include "DamagedIndicatorFiles.h"
#include "FormulaTestSupport.h"
#include "TestSupport.h"

using namespace formulatest;
using testsupport::ReadFileBytes;
using testsupport::U8;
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
    // The damaged main file is kept beside, never over the backup just read,
    // and the save writes what was read from the backup.
    const std::string damaged = FileOf({a.get()}, 2047), backup = FileOf({b.get()});
    EXPECT_NE(list.GetLoadNote().Find("TVORKBak2.ind"), -1) << list.GetLoadNote();
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak2.ind")), damaged);
    ASSERT_TRUE(list.SaveFormulas());
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak.ind")), backup);
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak2.ind")), damaged);
    CFormulaList reread;
    reread.LoadFormulas();
    EXPECT_NE(reread.FindFormula("BAK"), nullptr);
    EXPECT_TRUE(reread.GetLoadNote().IsEmpty());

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

// The count is not a limit: the records after it are read whatever it says,
// and only a count that matches them all with no byte left over is whole.
TEST(IndicatorFile, EveryRecordThatReadsIsTakenWhateverTheCount)
{
    auto a = UserDef("A", "CLOSE"), b = UserDef("B", "OPEN"), c = UserDef("C", "VOL");
    const std::string bytes = FileOf({a.get(), b.get(), c.get()});
    struct Row
    {
        int nCount;
        std::string tail;
        BOOL bWhole;
    };
    const Row rows[] = {
        {3, "", TRUE},        {1, "", FALSE},  {0, "", FALSE},    {-1, "", FALSE},
        {32767, "", FALSE},   {4, "", FALSE},  {3, "x", FALSE},   {3, std::string(400, '\0'), FALSE},
    };
    for (const Row& row : rows) {
        std::string damaged = bytes + row.tail;
        damaged[0] = static_cast<char>(row.nCount & 0xFF);
        damaged[1] = static_cast<char>((row.nCount >> 8) & 0xFF);
        std::vector<std::unique_ptr<CIndicatorDef>> defs;
        EXPECT_EQ(ParseIndicatorFile(damaged, defs), row.bWhole) << row.nCount << " +" << row.tail.size();
        ASSERT_EQ(defs.size(), 3u) << row.nCount;
        EXPECT_EQ(defs[2]->m_strName, CString("C"));
    }
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    EXPECT_FALSE(ParseIndicatorFile(std::string(1, '\1'), defs));
    EXPECT_TRUE(ParseIndicatorFile(std::string(), defs));
    EXPECT_TRUE(defs.empty());
}

// A record is as long as its own counts say, with nothing to mark where the
// next begins: after a damaged one the definitions are taken again only from
// where well-formed records run unbroken to the end of the file.
TEST(IndicatorFile, DefinitionsAfterADamagedRecordAreFoundWhenTheyRunToTheEnd)
{
    auto a = UserDef("A", "CLOSE"), b = UserDef("B", "OPEN"), c = UserDef("C", "VOL"), d = UserDef("D", "HIGH"),
         e = UserDef("E", "LOW");
    const std::string bytes = FileOf({a.get(), b.get(), c.get(), d.get(), e.get()});
    const size_t nRecord = FileOf({c.get()}).size() - 2;
    ASSERT_EQ(bytes.size(), 2 + 5 * nRecord);
    const size_t nC = 2 + 2 * nRecord, nD = nC + nRecord, nE = nD + nRecord;
    // Within a record: name 32, description 128, two flags, the parameter
    // count and one parameter of 52, the reference-line and line counts.
    const size_t kParamCount = 162, kLineCount = 218;
    auto zero = [](std::string& s, size_t at, size_t n) { s.replace(at, n, n, '\0'); };
    auto count = [](std::string& s, size_t at, int v) {
        s[at] = static_cast<char>(v & 0xFF);
        s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    struct Row
    {
        const char* what;
        std::function<void(std::string&)> damage;
        std::vector<std::string> names;
    };
    const Row rows[] = {
        {"C without a name", [&](std::string& s) { zero(s, nC, 32); }, {"A", "B", "D", "E"}},
        {"C's first 300 bytes zeroed", [&](std::string& s) { zero(s, nC, 300); }, {"A", "B", "D", "E"}},
        {"C's line count beyond the file", [&](std::string& s) { count(s, nC + kLineCount, 30000); },
         {"A", "B", "D", "E"}},
        // C reads with the wrong count and ends inside its own expression.
        {"C's parameter count 2", [&](std::string& s) { count(s, nC + kParamCount, 2); },
         {"A", "B", "C", "D", "E"}},
        // C takes D's first 100 bytes, and D is lost with them.
        {"100 bytes gone from C", [&](std::string& s) { s.erase(nC + 400, 100); }, {"A", "B", "C", "E"}},
        {"C and D without a name", [&](std::string& s) { zero(s, nC, 32), zero(s, nD, 32); }, {"A", "B", "E"}},
        // Nothing after C runs whole to the end: nothing is guessed.
        {"C without a name, E cut short", [&](std::string& s) { zero(s, nC, 32), s.resize(s.size() - 10); },
         {"A", "B"}},
        {"E without a name", [&](std::string& s) { zero(s, nE, 32); }, {"A", "B", "C", "D"}},
        {"E cut short", [&](std::string& s) { s.resize(nE + 200); }, {"A", "B", "C", "D"}},
    };
    for (const Row& row : rows) {
        std::string damaged = bytes;
        row.damage(damaged);
        std::vector<std::unique_ptr<CIndicatorDef>> defs;
        EXPECT_FALSE(ParseIndicatorFile(damaged, defs)) << row.what << ": not whole, so kept as the backup";
        std::vector<std::string> names;
        for (const auto& p : defs)
            names.push_back(p->m_strName.str());
        EXPECT_EQ(names, row.names) << row.what;
        for (const auto& p : defs) {
            if (p->m_strName == "C")
                continue;  // read with a wrong count: whatever it holds
            EXPECT_EQ(p->m_lines.size(), 1u) << row.what << " " << p->m_strName;
        }
    }
}

// Reading a file reads each of its bytes a bounded number of times, whatever
// the file: records are refused by their counts before their parameters are
// read, and the search for an intact tail stops within a fixed allowance per
// byte. A crafted file whose records each read far before they fail gives up
// its tail rather than its time; a user's long file with a damaged record
// still has its intact tail found.
TEST(IndicatorFile, ReadingIsLinearInTheFileSize)
{
    constexpr size_t kMB = 1 << 20;
    // Bytes read per byte of the file at most (each try starts with a
    // 32-byte name; the tail search's allowance is 64).
    constexpr size_t kReadsPerByte = 100;
    for (CraftedCounts counts : {CraftedCounts::Largest, CraftedCounts::Fitting}) {
        for (size_t nBytes : {kMB / 4, kMB}) {
            SCOPED_TRACE(std::to_string(nBytes) + (counts == CraftedCounts::Largest ? " largest" : " fitting"));
            std::vector<std::unique_ptr<CIndicatorDef>> defs;
            size_t nRead = 0;
            EXPECT_FALSE(ParseIndicatorFile(CraftedIndicatorFile(nBytes, counts), defs, &nRead));
            EXPECT_GT(nRead, nBytes);
            EXPECT_LE(nRead, kReadsPerByte * nBytes);
        }
    }
    size_t nDefs = 0;
    const std::string user = LongFileWithADamagedRecord(kMB, &nDefs);
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    size_t nRead = 0;
    EXPECT_FALSE(ParseIndicatorFile(user, defs, &nRead));
    ASSERT_EQ(defs.size(), nDefs - 1);
    EXPECT_EQ(defs[1]->m_strName, CString("U10001"));
    EXPECT_EQ(defs[2]->m_strName, CString("U10003"));
    EXPECT_EQ(defs.back()->m_strName, CString(("U" + std::to_string(10000 + nDefs - 1)).c_str()));
    EXPECT_LE(nRead, kReadsPerByte * user.size());
}

// A record is taken only when its names are ones a user could have typed:
// the first bytes of a picture renamed to an indicator file read as a record
// with control characters in its name, and are not taken.
TEST(IndicatorFile, ARecordWhoseNamesNoUserTypedIsNotTaken)
{
    auto a = UserDef("A", "CLOSE"), b = UserDef("中文", "OPEN");
    const std::string whole = FileOf({a.get(), b.get()});
    const size_t nRecord = FileOf({a.get()}).size() - 2;
    // Within a record: the parameter's name at 164, the line's at 220.
    const size_t kParamName = 164, kLineName = 220;
    struct Row
    {
        const char* what;
        size_t at;
        std::string bytes;
        std::vector<std::string> names;
    };
    const Row rows[] = {
        {"as written", 0, "", {"A", "中文"}},
        {"a picture's header", 2, std::string("\x89PNG\r\n\x1a\n", 8), {"中文"}},
        {"a control character", 2, "A\x01", {"中文"}},
        {"DEL", 2, "A\x7F", {"中文"}},
        {"half a character at the end", 2, "A\xD6", {"中文"}},
        {"a lead byte before a control character", 2, "\xD6\x0A", {"中文"}},
        {"a parameter's name", 2 + kParamName, "N\x1B", {"中文"}},
        {"a line's name", 2 + kLineName, "\tL", {"中文"}},
        {"the second's name", 2 + nRecord, std::string("\x89PNG\r\n\x1a\n", 8), {"A"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string damaged = whole;
        damaged.replace(row.at, row.bytes.size(), row.bytes);
        std::vector<std::unique_ptr<CIndicatorDef>> defs;
        EXPECT_EQ(ParseIndicatorFile(damaged, defs), row.bytes.empty());
        std::vector<std::string> names;
        for (const auto& p : defs)
            names.push_back(p->m_strName.str());
        EXPECT_EQ(names, row.names);
    }
}

// One rule for names, the editor's and the reader's: a file holding a
// definition reads back whole exactly when CheckDefinitionName passes its
// names, whichever of them it is.
TEST(IndicatorFile, TheReaderKeepsTheNameRuleOfTheEditor)
{
    struct Row
    {
        const char* what;
        std::string name;
        int fault;       // as the indicator's own name
        int faultOther;  // as a parameter's or a line's
    };
    const Row rows[] = {
        {"plain", "MACD", NAME_OK, NAME_OK},
        {"Chinese", "均线", NAME_OK, NAME_OK},
        {"a blank inside", "A B", NAME_OK, NAME_OK},
        {"empty", "", NAME_EMPTY, NAME_OK},
        {"a pasted tab", "P\tQ", NAME_NOT_TYPEABLE, NAME_NOT_TYPEABLE},
        {"a line break", "P\r\nQ", NAME_NOT_TYPEABLE, NAME_NOT_TYPEABLE},
        {"DEL", "A\x7F", NAME_NOT_TYPEABLE, NAME_NOT_TYPEABLE},
        {"half a character", "A\xD6", NAME_NOT_TYPEABLE, NAME_NOT_TYPEABLE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CString name(row.name.c_str());
        EXPECT_EQ(CheckDefinitionName(name, TRUE), row.fault);
        EXPECT_EQ(CheckDefinitionName(name, FALSE), row.faultOther);
        auto asIndicator = MakeDef("X", {{"N", 5}}, {{"L", "CLOSE"}});
        asIndicator->m_strName = name;
        auto asParam = MakeDef("X", {{"N", 5}}, {{"L", "CLOSE"}});
        asParam->m_params[0]->m_strName = name;
        auto asLine = MakeDef("X", {{"N", 5}}, {{"L", "CLOSE"}});
        asLine->m_lines[0]->m_strName = name;
        for (const auto* def : {asIndicator.get(), asParam.get(), asLine.get()}) {
            const int fault = def == asIndicator.get() ? row.fault : row.faultOther;
            std::vector<std::unique_ptr<CIndicatorDef>> defs;
            EXPECT_EQ(ParseIndicatorFile(FileOf({def}), defs), fault == NAME_OK);
            EXPECT_EQ(defs.size(), fault == NAME_OK ? 1u : 0u);
        }
    }
}

// A backup the program made of a file it could not read holds what the
// editor used to keep: a nameless definition first (names sort first) and
// one without lines. The definitions after the nameless one are found, the
// one without lines with them, as at the start so through 导入.
TEST(IndicatorFile, DefinitionsWithoutLinesAreFoundAfterADamagedRecord)
{
    auto nameless = UserDef("", "CLOSE"), a = UserDef("A", "OPEN"), b = UserDef("B", "HIGH");
    auto empty = MakeDef("ZZZ", {}, {});
    auto alsoEmpty = MakeDef("M", {{"N", 3}}, {});
    const std::string bytes = FileOf({nameless.get(), a.get(), alsoEmpty.get(), b.get(), empty.get()});
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    EXPECT_FALSE(ParseIndicatorFile(bytes, defs));
    std::vector<std::string> names;
    for (const auto& p : defs)
        names.push_back(p->m_strName.str());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "M", "B", "ZZZ"}));
    ASSERT_EQ(defs.size(), 4u);
    EXPECT_EQ(defs[1]->m_params.size(), 1u);
    EXPECT_TRUE(defs[3]->m_lines.empty());
}

std::vector<std::unique_ptr<CIndicatorDef>> ManyDefs(int n)
{
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    for (int i = 0; i < n; i++) {
        std::string name = "U" + std::to_string(100 + i);
        defs.push_back(UserDef(name.c_str(), "MA(CLOSE,N)"));
    }
    return defs;
}

// A formula file whose count was damaged loads every definition, says so,
// and is kept whole beside the backups, which stay as they were, before the
// exit writes the file again.
TEST_F(FormulaFileTest, ADamagedCountLosesNoDefinitionAndTheFileIsKept)
{
    auto owned = ManyDefs(33);
    std::vector<const CIndicatorDef*> defs;
    for (const auto& p : owned)
        defs.push_back(p.get());
    std::string bytes = MakeIndicatorFile(defs);
    ASSERT_GE(bytes.size(), 2048u);
    bytes[0] = 1;  // 33 -> 1
    WriteFileBytes(Real("TVORK.ind"), bytes);
    WriteFileBytes(Real("TVORKBak.ind"), "old backup");

    CFormulaList list;
    list.LoadFormulas();
    EXPECT_EQ(list.GetCount(), 33 + 5);
    EXPECT_NE(list.GetLoadNote().Find("33"), -1) << list.GetLoadNote();
    EXPECT_NE(list.GetLoadNote().Find("TVORKBak2.ind"), -1) << list.GetLoadNote();
    ASSERT_TRUE(list.SaveFormulas());
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak.ind")), "old backup");
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak2.ind")), bytes);
    std::vector<std::unique_ptr<CIndicatorDef>> saved;
    EXPECT_TRUE(ParseIndicatorFile(ReadFileBytes(Real("TVORK.ind")), saved));
    EXPECT_EQ(saved.size(), 33u);

    // The repaired file loads whole; a second save touches no kept file.
    ASSERT_TRUE(list.SaveFormulas());
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak.ind")), "old backup");
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak2.ind")), bytes);
    EXPECT_FALSE(FileExists(GetAppFolder() + "TVORKBak3.ind"));
    CFormulaList again;
    again.LoadFormulas();
    EXPECT_TRUE(again.GetLoadNote().IsEmpty());
    EXPECT_EQ(again.GetCount(), 33 + 5);
}

// Without a backup there, the damaged file becomes the backup the next
// start may read; a copy whose bytes a kept file holds already takes no
// second name; and a copy that could not be written at the start is written
// by the save before it replaces the file.
TEST_F(FormulaFileTest, ADamagedLongFileTakesTheFirstFreeName)
{
    auto owned = ManyDefs(33);
    std::vector<const CIndicatorDef*> defs;
    for (const auto& p : owned)
        defs.push_back(p.get());
    std::string bytes = MakeIndicatorFile(defs) + "junk";
    WriteFileBytes(Real("TVORK.ind"), bytes);
    {
        CFormulaList list;
        list.LoadFormulas();
        EXPECT_NE(list.GetLoadNote().Find("TVORKBak.ind"), -1) << list.GetLoadNote();
        EXPECT_EQ(ReadFileBytes(Real("TVORKBak.ind")), bytes);
    }
    {
        CFormulaList list;  // the same damage at the next start: kept already
        list.LoadFormulas();
        EXPECT_NE(list.GetLoadNote().Find("TVORKBak.ind"), -1) << list.GetLoadNote();
        EXPECT_FALSE(FileExists(GetAppFolder() + "TVORKBak2.ind"));
    }
    ASSERT_TRUE(DeleteFile(GetAppFolder() + "TVORKBak.ind"));
    // Every name taken while the list loads; one frees before the exit.
    for (int n = 1; n <= 9; ++n)
        WriteFileBytes(Real(n == 1 ? std::string("TVORKBak.ind") : "TVORKBak" + std::to_string(n) + ".ind"), "taken");
    CFormulaList list;
    list.LoadFormulas();
    EXPECT_NE(list.GetLoadNote().Find("原文件保留不变"), -1) << list.GetLoadNote();
    ASSERT_TRUE(DeleteFile(GetAppFolder() + "TVORKBak5.ind"));
    ASSERT_TRUE(list.SaveFormulas());
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak5.ind")), bytes);
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak.ind")), "taken");
}

// A short file that reads whole is the user's few definitions, not damage:
// it is loaded and neither it nor the backup is replaced by the other.
TEST_F(FormulaFileTest, AShortFileThatReadsWholeIsLoaded)
{
    auto a = UserDef("MINE", "CLOSE"), b = UserDef("BAK", "OPEN");
    const std::string mine = FileOf({a.get()});
    ASSERT_LT(mine.size(), 2048u);
    WriteFileBytes(Real("TVORK.ind"), mine);
    WriteFileBytes(Real("TVORKBak.ind"), FileOf({b.get()}));
    CFormulaList list;
    list.LoadFormulas();
    EXPECT_NE(list.FindFormula("MINE"), nullptr);
    EXPECT_EQ(list.FindFormula("BAK"), nullptr);
    EXPECT_TRUE(list.GetLoadNote().IsEmpty());
    ASSERT_TRUE(list.SaveFormulas());
    EXPECT_EQ(ReadFileBytes(Real("TVORK.ind")), mine);
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak.ind")), FileOf({b.get()}));
}

// A damaged short file read from the backup that cannot be kept beside:
// neither it nor the backup is written over.
TEST_F(FormulaFileTest, AFileReadFromTheBackupThatCannotBeKeptLeavesBothFiles)
{
    auto a = UserDef("MAIN", "CLOSE"), b = UserDef("BAK", "OPEN");
    const std::string damaged = FileOf({a.get()}, 2047), backup = FileOf({b.get()});
    WriteFileBytes(Real("TVORK.ind"), damaged);
    WriteFileBytes(Real("TVORKBak.ind"), backup);
    for (int n = 2; n <= 9; ++n)
        WriteFileBytes(Real("TVORKBak" + std::to_string(n) + ".ind"), "taken");
    CFormulaList list;
    list.LoadFormulas();
    ASSERT_NE(list.FindFormula("BAK"), nullptr);
    EXPECT_NE(list.GetLoadNote().Find("原文件保留不变"), -1) << list.GetLoadNote();
    EXPECT_FALSE(list.SaveFormulas());
    EXPECT_EQ(ReadFileBytes(Real("TVORK.ind")), damaged);
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak.ind")), backup);
}

// When the damaged file cannot be kept (every name is taken, the first by a
// folder), the save writes nothing over it.
TEST_F(FormulaFileTest, ADamagedFileThatCannotBeKeptIsNotWrittenOver)
{
    auto owned = ManyDefs(3);
    std::string bytes = MakeIndicatorFile({owned[0].get(), owned[1].get(), owned[2].get()});
    bytes += std::string(2048, 'z');
    WriteFileBytes(Real("TVORK.ind"), bytes);
    ASSERT_TRUE(CreateDirectory(GetAppFolder() + "TVORKBak.ind"));
    WriteFileBytes(Real("TVORKBak.ind/x"), "x");
    for (int n = 2; n <= 9; ++n)
        WriteFileBytes(Real("TVORKBak" + std::to_string(n) + ".ind"), "taken");
    CFormulaList list;
    list.LoadFormulas();
    EXPECT_EQ(list.GetCount(), 3 + 5);
    EXPECT_NE(list.GetLoadNote().Find("原文件保留不变"), -1) << list.GetLoadNote();
    EXPECT_FALSE(list.SaveFormulas());
    EXPECT_EQ(ReadFileBytes(Real("TVORK.ind")), bytes);
    for (int n = 2; n <= 9; ++n)
        EXPECT_EQ(ReadFileBytes(Real("TVORKBak" + std::to_string(n) + ".ind")), "taken");
}

}  // namespace

// The file's count is a signed 16-bit number: a file holding more records
// gives the list only what a save can write back (and is kept as not
// whole), and a list holding more is not saved at all rather than saved
// without some of them.
TEST_F(FormulaFileTest, NoMoreDefinitionsThanTheFileHoldsAreLoadedOrSaved)
{
    std::string bytes = "\xFF\x7F";  // the count says 32767
    for (int i = 0; i <= kMaxIndicatorRecords; i++)
        MakeDef(("F" + std::to_string(100000 + i)).c_str(), {}, {})->AppendRecord(bytes);
    WriteFileBytes(Real("TVORK.ind"), bytes);
    CFormulaList list;
    list.LoadFormulas();
    EXPECT_EQ(list.GetStoredCount(), kMaxIndicatorRecords);
    EXPECT_EQ(list.GetCount(), kMaxIndicatorRecords + 5);
    EXPECT_EQ(list.FindFormula(("F" + std::to_string(100000 + kMaxIndicatorRecords)).c_str()), nullptr);
    // Told as more than the file holds, not as damaged.
    EXPECT_EQ(U8(list.GetLoadNote()),
              U8("公式文件TVORK.ind中的公式超过了最多32767个的限度,只读出了前32767个,原文件已另存为TVORKBak.ind。"));
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak.ind")), bytes);
    std::vector<std::unique_ptr<CIndicatorDef>> read;
    int nBeyond = -1;
    EXPECT_FALSE(ParseIndicatorFile(bytes, read, nullptr, &nBeyond));
    EXPECT_EQ(nBeyond, 1);
    // 33,000 with a count that wrapped, and the same with its last record
    // damaged: the well-formed ones past the limit are counted.
    std::string more = bytes;
    for (int i = kMaxIndicatorRecords + 1; i < 33000; i++)
        MakeDef(("F" + std::to_string(100000 + i)).c_str(), {}, {})->AppendRecord(more);
    more[0] = static_cast<char>(33000 & 0xFF), more[1] = static_cast<char>(33000 >> 8);
    read.clear();
    EXPECT_FALSE(ParseIndicatorFile(more, read, nullptr, &nBeyond));
    EXPECT_EQ(read.size(), static_cast<size_t>(kMaxIndicatorRecords));
    EXPECT_EQ(nBeyond, 33000 - kMaxIndicatorRecords);
    more.resize(more.size() - 5);
    read.clear();
    EXPECT_FALSE(ParseIndicatorFile(more, read, nullptr, &nBeyond));
    EXPECT_EQ(nBeyond, 33000 - kMaxIndicatorRecords - 1);
    // Within the limit nothing is past it.
    const auto one = UserDef("A", "CLOSE");
    read.clear();
    EXPECT_TRUE(ParseIndicatorFile(FileOf({one.get()}), read, nullptr, &nBeyond));
    EXPECT_EQ(nBeyond, 0);

    ASSERT_TRUE(list.SaveFormulas());
    std::vector<std::unique_ptr<CIndicatorDef>> saved;
    EXPECT_TRUE(ParseIndicatorFile(ReadFileBytes(Real("TVORK.ind")), saved));
    EXPECT_EQ(saved.size(), static_cast<size_t>(kMaxIndicatorRecords));

    // One more than the file holds: nothing is written.
    const std::string before = ReadFileBytes(Real("TVORK.ind"));
    ASSERT_GE(list.AddFormula(MakeDef("ONE MORE", {}, {}).release()), 0);
    EXPECT_EQ(list.GetStoredCount(), kMaxIndicatorRecords + 1);
    EXPECT_FALSE(list.SaveFormulas());
    EXPECT_EQ(ReadFileBytes(Real("TVORK.ind")), before);
}

// A damaged formula file of 1 MB, crafted so that many offsets read far,
// loads at start as a damaged file: the built-ins only, the file kept.
TEST_F(FormulaFileTest, ACraftedDamagedFileLoadsAsDamaged)
{
    const std::string bytes = CraftedIndicatorFile(1 << 20, CraftedCounts::Fitting);
    WriteFileBytes(Real("TVORK.ind"), bytes);
    CFormulaList list;
    list.LoadFormulas();
    EXPECT_EQ(list.GetStoredCount(), 0);
    EXPECT_NE(list.GetLoadNote().Find("只有内置公式可用"), -1) << list.GetLoadNote();
    EXPECT_EQ(ReadFileBytes(Real("TVORKBak.ind")), bytes);
}
