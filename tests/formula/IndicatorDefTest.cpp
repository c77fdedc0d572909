// Indicator definitions: parameters per period, the file record, copying,
// result arrays and the market index's bars lined up by date.
#include <gtest/gtest.h>

#include <cstring>

#include "AppFolderFixture.h"
#include "FormulaTestSupport.h"

using namespace formulatest;
using testsupport::TempDir;

namespace {

TEST(IndicatorParam, ValueByPeriodFallsBackToTheDefault)
{
    CIndicatorParam p;
    p.m_nDefault = 9;
    p.SetValue(1, 5);
    p.SetValue(2, -3);
    // Periods run from 1 to 9, so 0 and 10 are the nearest values outside on either side.
    p.SetValue(0, 77);   // ignored
    p.SetValue(10, 77);  // ignored
    EXPECT_EQ(p.GetValue(1), 5);
    EXPECT_EQ(p.GetValue(2), -3);  // negative as it is
    EXPECT_EQ(p.GetValue(3), 9);   // 0 means the default
    EXPECT_EQ(p.GetValue(0), 9);
    EXPECT_EQ(p.GetValue(10), 9);
    // Scans the stored array itself, because GetValue's fallback to the default would hide a 77
    // written into a wrong slot.
    for (short v : p.m_nValue)
        EXPECT_NE(v, 77);
}

// The common sample of the record and copy tests. It sets a double-byte description, unequal
// flags, one positive and one negative period value, and a style on the second line only, so that
// swapped or shifted fields show up as differences.
std::unique_ptr<CIndicatorDef> SampleDef()
{
    auto def = MakeDef("KDJ", {{"N", 9}, {"M1", 3}}, {{"RSV", "(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100"},
                                                       {"K", "SMA(RSV,M1,M)"}});
    def->m_strDesc = "随机指标";
    def->m_bOverlay = 1;
    def->m_bShowDecimals = 0;
    def->m_params[0]->SetValue(6, 14);
    def->m_params[1]->SetValue(9, -2);
    def->m_lines[1]->m_nStyle = LINE_STYLE_STICK;
    for (short v : {20, 80}) {
        auto r = std::make_unique<CIndicatorRefLine>();
        r->m_nValue = v;
        r->m_bCritical = v == 80;
        def->m_refLines.push_back(std::move(r));
    }
    return def;
}

// The sizes are asserted before the loops because both sides are indexed with a's count. A failed
// ASSERT returns from this helper only; the calling test carries on after it.
void ExpectSameDefinition(const CIndicatorDef& a, const CIndicatorDef& b)
{
    EXPECT_EQ(a.m_strName, b.m_strName);
    EXPECT_EQ(a.m_strDesc, b.m_strDesc);
    EXPECT_EQ(a.m_bOverlay, b.m_bOverlay);
    EXPECT_EQ(a.m_bShowDecimals, b.m_bShowDecimals);
    ASSERT_EQ(a.m_params.size(), b.m_params.size());
    for (size_t i = 0; i < a.m_params.size(); i++) {
        EXPECT_EQ(a.m_params[i]->m_strName, b.m_params[i]->m_strName);
        EXPECT_EQ(a.m_params[i]->m_nDefault, b.m_params[i]->m_nDefault);
        // Compares the stored per-period values, zeros included. GetValue would turn a 0 into the
        // default and so hide a difference between an unset value and one set to the default.
        EXPECT_EQ(0, std::memcmp(a.m_params[i]->m_nValue, b.m_params[i]->m_nValue, sizeof(a.m_params[i]->m_nValue)));
    }
    ASSERT_EQ(a.m_refLines.size(), b.m_refLines.size());
    for (size_t i = 0; i < a.m_refLines.size(); i++) {
        EXPECT_EQ(a.m_refLines[i]->m_nValue, b.m_refLines[i]->m_nValue);
        EXPECT_EQ(a.m_refLines[i]->m_bCritical, b.m_refLines[i]->m_bCritical);
    }
    ASSERT_EQ(a.m_lines.size(), b.m_lines.size());
    for (size_t i = 0; i < a.m_lines.size(); i++) {
        EXPECT_EQ(a.m_lines[i]->m_strName, b.m_lines[i]->m_strName);
        EXPECT_EQ(a.m_lines[i]->m_strExpr, b.m_lines[i]->m_strExpr);
        EXPECT_EQ(a.m_lines[i]->m_nStyle, b.m_lines[i]->m_nStyle);
    }
}

TEST(IndicatorRecord, LayoutOfTheFields)
{
    auto def = SampleDef();
    std::string rec;
    def->AppendRecord(rec);
    // In order: name, description, two flag bytes, then three lists, each a two-byte count
    // followed by fixed-size entries. With 2 parameters of 52 bytes, 2 reference lines of 3 and 2
    // formula lines of 546, the record is 1370 bytes long.
    ASSERT_EQ(rec.size(), 32u + 128 + 1 + 1 + 2 + 2 * 52 + 2 + 2 * 3 + 2 + 2 * 546);
    EXPECT_STREQ(rec.data(), "KDJ");
    EXPECT_EQ(CString(rec.data() + 32), CString("随机指标"));
    EXPECT_EQ(rec[160], 1);  // overlay
    EXPECT_EQ(rec[161], 0);  // decimals
    EXPECT_EQ(rec[162], 2);  // parameter count, little-endian
    EXPECT_EQ(rec[163], 0);
    // 164 is 32 + 128 + 2 flag bytes + 2 count bytes, the start of the first parameter.
    const char* p1 = rec.data() + 164;
    EXPECT_STREQ(p1, "N");
    EXPECT_EQ(static_cast<unsigned char>(p1[32]), 9);              // default
    // A parameter is 32 bytes of name, a two-byte default and nine two-byte values, so period p
    // sits at 34 + (p - 1) * 2; period 6 is at 44.
    EXPECT_EQ(static_cast<unsigned char>(p1[34 + 5 * 2]), 14);     // period 6
    const char* p2 = p1 + 52;
    // -2 as a 16-bit number is 0xFFFE, stored low byte first. Without the cast, a signed char
    // would compare as -2 and not as 0xFE.
    EXPECT_EQ(static_cast<unsigned char>(p2[34 + 8 * 2]), 0xFE);  // period 9: -2
    EXPECT_EQ(static_cast<unsigned char>(p2[34 + 8 * 2 + 1]), 0xFF);
    // After the two-byte count, each entry is a two-byte value and a one-byte critical flag: 20 at
    // offset 2 with its flag at 4, 80 at offset 5 with its flag at 7.
    const char* refs = p2 + 52;
    EXPECT_EQ(refs[0], 2);
    EXPECT_EQ(refs[2], 20);
    EXPECT_EQ(refs[4], 0);
    EXPECT_EQ(refs[5], 80);
    EXPECT_EQ(refs[7], 1);
    const char* lines = refs + 2 + 6;
    EXPECT_EQ(lines[0], 2);
    EXPECT_STREQ(lines + 2, "RSV");
    EXPECT_STREQ(lines + 2 + 32, "(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100");
    // A line entry is 32 bytes of name, 512 of expression and a two-byte style, so the style
    // starts at 544 within the entry. The extra 546 skips the first line.
    EXPECT_EQ(lines[2 + 546 + 544], LINE_STYLE_STICK);
}

TEST(IndicatorRecord, WrittenAndReadBackThroughAFile)
{
    TempDir dir;
    CString path = FromRealPath(dir.file("one.ind"));
    auto def = SampleDef();
    // These three get values unlike the constructor's 1, 0 and 1; otherwise the checks at the end
    // couldn't tell a skipped field from a stored one.
    def->m_bStored = 0;
    def->m_bIndexBars = 1;
    def->m_nPeriod = 7;
    {
        // The inner scope destroys the writing CFile before the same path is opened for reading.
        CFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(def->Write(f));
    }
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    CIndicatorDef back;
    ASSERT_TRUE(back.Read(f));
    ExpectSameDefinition(*def, back);
    // Not part of the record: the constructor's values stay.
    EXPECT_EQ(back.m_bStored, 1);
    EXPECT_EQ(back.m_bIndexBars, 0);
    EXPECT_EQ(back.m_nPeriod, 1);
}

TEST(IndicatorRecord, EveryCutShortRecordFailsToRead)
{
    auto def = SampleDef();
    std::string rec;
    def->AppendRecord(rec);
    // Tries each length from 0 to one byte short of the full record, so a cut inside a count, a
    // text or a list entry is covered. A fresh definition per length keeps a partial read from
    // affecting the next.
    for (size_t n = 0; n < rec.size(); n++) {
        CIndicatorDef back;
        size_t used = 0;
        EXPECT_FALSE(back.ReadRecord(rec.data(), n, used)) << n;
    }
    CIndicatorDef back;
    size_t used = 0;
    ASSERT_TRUE(back.ReadRecord(rec.data(), rec.size(), used));
    // The consumed length must match exactly, since a caller reading several records from one
    // buffer would step forward by it.
    EXPECT_EQ(used, rec.size());
}

TEST(IndicatorRecord, TextFieldsKeepTheirLastByteForNul)
{
    CIndicatorDef def;
    def.m_strName = CString(std::string(40, 'A'));
    // 16 double-byte characters: 32 bytes, cut to 30 rather than through a character.
    def.m_lines.push_back(std::make_unique<CIndicatorLine>());
    def.m_lines[0]->m_strName = "中中中中中中中中中中中中中中中中";
    // The expression field has 512 bytes, so 511 of the 600 characters survive beside the NUL.
    def.m_lines[0]->m_strExpr = CString(std::string(600, 'X'));
    std::string rec;
    def.AppendRecord(rec);
    CIndicatorDef back;
    size_t used = 0;
    ASSERT_TRUE(back.ReadRecord(rec.data(), rec.size(), used));
    EXPECT_EQ(back.m_strName, CString(std::string(31, 'A')));
    // GetLength counts bytes here: 31 would fit beside the NUL, but the 31st is the first half of
    // the 16th character, which leaves 15 * 2 = 30.
    EXPECT_EQ(back.m_lines[0]->m_strName.GetLength(), 30);
    EXPECT_EQ(back.m_lines[0]->m_strExpr.GetLength(), 511);

    // A name field of 32 bytes without a NUL is read as its first 31.
    std::memset(rec.data(), 'B', 32);
    CIndicatorDef raw;
    ASSERT_TRUE(raw.ReadRecord(rec.data(), rec.size(), used));
    EXPECT_EQ(raw.m_strName, CString(std::string(31, 'B')));
}

TEST(IndicatorRecord, NegativeCountsReadNoRecords)
{
    CIndicatorDef def;
    def.m_strName = "X";
    std::string rec;
    def.AppendRecord(rec);
    // Both bytes 0xFF make -1 as a signed short. Taken as unsigned it would ask for 65535
    // parameters, and the short record would fail to read.
    rec[162] = static_cast<char>(0xFF);  // parameter count -1
    rec[163] = static_cast<char>(0xFF);
    CIndicatorDef back;
    size_t used = 0;
    ASSERT_TRUE(back.ReadRecord(rec.data(), rec.size(), used));
    EXPECT_TRUE(back.m_params.empty());
}

TEST(IndicatorDef, CopyHasTheTextsButNoResultsNorBinding)
{
    auto bars = MakeBars({1, 2, 3, 4, 5});
    auto def = SampleDef();
    Bind(*def, bars);
    def->m_nFullCode = 600000;
    def->m_nPeriod = 3;
    def->m_bIndexBars = 1;
    // Gives the source result buffers, and the next lines mark one as valid, so the checks on the
    // copy would notice results carried over.
    def->SetBarCount(5);
    def->m_lines[0]->m_bValid = 1;
    def->m_lines[0]->m_nLineFirst = 0;
    def->m_lines[0]->m_nLineEnd = 5;

    CIndicatorDef copy;
    // If CopyFrom appended to the list and didn't replace it, the copy would have three lines and
    // the size check would fail.
    copy.m_lines.push_back(std::make_unique<CIndicatorLine>());  // replaced
    copy.CopyFrom(*def);
    ExpectSameDefinition(*def, copy);
    EXPECT_EQ(copy.m_nPeriod, 3);
    EXPECT_EQ(copy.m_bIndexBars, 1);
    EXPECT_EQ(copy.m_bStored, def->m_bStored);
    EXPECT_EQ(copy.m_pBars, nullptr);
    EXPECT_EQ(copy.m_nBarCount, 0);
    EXPECT_EQ(copy.m_nFullCode, 0);
    // The copied lines must look never evaluated: invalid, with an empty range and no buffer of
    // their own.
    for (const auto& l : copy.m_lines) {
        EXPECT_EQ(l->m_bValid, 0);
        EXPECT_EQ(l->m_nLineFirst, kNoLineFirst);
        EXPECT_EQ(l->m_nLineEnd, 0);
        EXPECT_EQ(l->m_pValues, nullptr);
    }
}

TEST(IndicatorDef, SetBarCountKeepsComputedValuesAtTheFront)
{
    auto def = MakeDef("T", {}, {{"A", "1"}, {"B", "2"}});
    def->SetBarCount(3);
    EXPECT_EQ(def->m_nResultLen, 3);
    for (int i = 0; i < 3; i++)
        def->m_lines[0]->m_pValues[i] = static_cast<float>(i + 1);
    // Growing from 3 to 6 must carry over the values 1, 2, 3 at their old indexes, so that bars
    // added at the end don't cost the earlier results.
    def->SetBarCount(6);
    ASSERT_EQ(def->m_lines[0]->m_nValueCount, 6);
    EXPECT_EQ(def->m_lines[0]->m_pValues[0], 1);
    EXPECT_EQ(def->m_lines[0]->m_pValues[2], 3);
    // A count of zero drops the buffers altogether, for each line and not just the one that was
    // filled.
    def->SetBarCount(0);
    EXPECT_EQ(def->m_lines[0]->m_pValues, nullptr);
    EXPECT_EQ(def->m_lines[1]->m_nValueCount, 0);
}

TEST(IndicatorDef, ResetResultsClearsEveryLine)
{
    auto bars = MakeBars({1, 2, 3});
    auto def = MakeDef("T", {}, {{"A", "CLOSE"}});
    Bind(*def, bars);
    def->SetBarCount(3);
    // The run must succeed and mark the line valid first; otherwise the checks after the reset
    // would pass on a line that never held a result.
    ASSERT_TRUE(def->RunIndicator(0, 2));
    ASSERT_EQ(def->m_lines[0]->m_bValid, 1);
    def->ResetResults();
    const CIndicatorLine& l = *def->m_lines[0];
    EXPECT_EQ(l.m_bValid, 0);
    EXPECT_EQ(l.m_bSeries, 0);
    EXPECT_EQ(l.m_nLineFirst, kNoLineFirst);
    EXPECT_EQ(l.m_nLineEnd, 0);
    // The last bar held the close 3 before the reset. The buffer stays allocated and is zeroed, so
    // it can still be indexed.
    EXPECT_EQ(l.m_pValues[2], 0);
}

TEST(IndicatorDef, FindLineIsCaseSensitive)
{
    auto def = MakeDef("T", {{"N", 1}}, {{"DIFF", "1"}, {"DIFF", "2"}});
    // Two lines share the name DIFF, and the lookup returns the earlier one.
    EXPECT_EQ(def->FindLine("DIFF"), def->m_lines[0].get());
    EXPECT_EQ(def->FindLine("diff"), nullptr);
    EXPECT_EQ(def->FindParam("n"), nullptr);
    EXPECT_NE(def->FindParam("N"), nullptr);
}

// Day-file records of an index: date and prices x 1000.
std::string IndexFile(const std::vector<std::pair<int, int>>& dateClose)
{
    std::string out;
    for (auto [date, close] : dateClose) {
        // Ten of the 14 fields are given and the language sets the rest to 0. A close of 2900000
        // is read back as 2900, and the high of that record as 2920.
        int32_t rec[14] = {date, close - 10000, close + 20000, close - 30000, close, 5000, 600, 0, 1000 + 200 * 1024, 0};
        out.append(reinterpret_cast<const char*>(rec), sizeof(rec));
    }
    return out;
}

using IndexBarsTest = AppFolderTest;

TEST_F(IndexBarsTest, LinesUpByDateAndLeavesMissingDatesZero)
{
    // The file begins before the first bar's date and ends after the last one's, so the matching
    // has to skip records at both ends. Only the 3rd and the 5th occur on both sides.
    testsupport::WriteFileBytes(Real("data/shanghai/hisday/000001.1day"),
                                IndexFile({{20240101, 2900000}, {20240103, 3000000}, {20240105, 3100000},
                                           {20240108, 3200000}}));
    auto bars = MakeBars({1, 2, 3, 4});
    for (int i = 0; i < 4; i++)
        bars[i].date = 20240103 + i;  // 3, 4, 5, 6
    CIndicatorDef def;
    Bind(def, bars);
    ASSERT_TRUE(def.LoadIndexBars(TRUE));
    ASSERT_NE(def.m_pIndexBars, nullptr);
    EXPECT_EQ(def.m_pIndexBars[0].close, 3000);
    EXPECT_EQ(def.m_pIndexBars[0].high, 3020);
    EXPECT_EQ(def.m_pIndexBars[0].volume, 600);
    EXPECT_EQ(def.m_pIndexBars[0].extra1, 1000 + 200 * 1024);
    EXPECT_EQ(def.m_pIndexBars[1].close, 0);  // no index bar on the 4th
    EXPECT_EQ(def.m_pIndexBars[1].date, 0);
    EXPECT_EQ(def.m_pIndexBars[2].close, 3100);
    EXPECT_EQ(def.m_pIndexBars[3].close, 0);
}

TEST_F(IndexBarsTest, MissingFileFailsWithAllBarsZero)
{
    auto bars = MakeBars({1, 2});
    CIndicatorDef def;
    Bind(def, bars);
    // No index file was written for this test. The call fails but still leaves an array as long as
    // the bars, so code that reads the index bars regardless finds zeros.
    EXPECT_FALSE(def.LoadIndexBars(FALSE));
    ASSERT_NE(def.m_pIndexBars, nullptr);
    EXPECT_EQ(def.m_pIndexBars[0].close, 0);
    EXPECT_EQ(def.m_pIndexBars[1].date, 0);
}

// A sub-chart with index bars evaluates CLOSE as the index's close.
TEST_F(IndexBarsTest, BoundIndexBarsAreWhatTheFormulasRead)
{
    testsupport::WriteFileBytes(Real("data/shenzhen/hisday/399001.1day"),
                                IndexFile({{20240102, 9000000}, {20240104, 9100000}}));
    // The stock's own closes 1 to 3 are far from the index's 9000 and 9100, so a result taken from
    // the wrong bars can't pass.
    auto bars = MakeBars({1, 2, 3});
    auto def = MakeDef("IMACD", {}, {{"C", "CLOSE"}});
    Bind(*def, bars);
    def->SetBarCount(3);
    // Comes after Bind, because index bars are matched to the dates of the bound bars, and before
    // the run that reads them.
    def->BindIndexBars(FALSE);
    ASSERT_TRUE(def->RunIndicator(0, 2));
    const CIndicatorLine& l = *def->m_lines[0];
    ASSERT_EQ(l.m_bValid, 1);
    EXPECT_EQ(l.m_pValues[0], 9000);
    // The index has no record for 20240103, so CLOSE is 0 there; the previous close isn't carried
    // forward.
    EXPECT_EQ(l.m_pValues[1], 0);
    EXPECT_EQ(l.m_pValues[2], 9100);
}

}  // namespace
