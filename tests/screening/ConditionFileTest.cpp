/*
 * Turns screening conditions into the bytes of a condition file and reads them back, in memory or
 * through the application folder. A ConditionList owns the conditions, View lends them to the
 * writer, and Bytes compares records by what Save gives. A file is a two-byte count followed by
 * the records; a SAR record takes 12 bytes, a cross record 12 plus three texts of 32. The folder
 * passed to the reader decides which type numbers it knows, so the same bytes can give different
 * lists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "AppFolderFixture.h"
#include "TestSupport.h"
#include "platform/SystemPath.h"
#include "screening/ConditionFile.h"

using testsupport::U8;

namespace {

// Adds nothing to AppFolderTest. The tests count on starting with no condition files, as they
// expect exact name lists and an empty super folder.
class ConditionFileTest : public AppFolderTest
{
};

// The list owns the new condition; the returned pointer is for setting the class's own fields. It
// stays good while the list grows, since only the unique_ptr moves, not the condition.
template <class T>
T* Add(ConditionList& list, short kind, short days, int period = 0, int baseDate = 0)
{
    auto c = std::make_unique<T>();
    c->m_nKind = kind;
    c->m_nDays = days;
    c->m_nDataPeriod = period;
    c->m_nBaseDate = baseDate;
    T* p = c.get();
    list.push_back(std::move(c));
    return p;
}

// Borrowed pointers in list order, the form the file writers take. The list must outlive them.
std::vector<const CXGCondition*> View(const ConditionList& list)
{
    std::vector<const CXGCondition*> v;
    for (const auto& c : list) v.push_back(c.get());
    return v;
}

// Every stored field of two records, by their saved bytes.
std::string Bytes(const CXGCondition& c)
{
    std::string s;
    c.Save(s);
    return s;
}

}  // namespace

// Index k of the list read back must match index k written, so the checks by number further down
// depend on the order of the Add calls.
TEST_F(ConditionFileTest, QuickFolderRoundTripOfEveryClass)
{
    ConditionList list;
    Add<CPellanLineCond>(list, 0, 3, 1);
    auto* cross = Add<CCrossCond>(list, 1, 2, 0, 20240105);
    cross->m_strIndicator = "KDJ";
    cross->m_strLine1 = "K";
    cross->m_strLine2 = "D";
    auto* trend = Add<CLineTrendCond>(list, 2, 4, 2);
    trend->m_strIndicator = "OBV";
    trend->m_strLine = "OBV";
    auto* price = Add<CPriceCrossCond>(list, 3, 1);
    price->m_strIndicator = "BOLL";
    price->m_strLine1 = "UPPER";
    price->m_strLine2 = "LOWER";
    auto* level = Add<CLineLevelCond>(list, 2, 5);
    level->m_strIndicator = "MACD";
    level->m_strLine = "MACD";
    // A value that binary floating point holds exactly, so it can be compared with plain equality
    // after the round trip.
    level->m_fLevel = -1.25f;
    Add<CSarCond>(list, 3, 5, 1);
    Add<CTwrCond>(list, 4, 5, 4, -20240105);

    const CString path = GetConditionFilePath(COND_FOLDER_QUICK, "我的条件");
    ASSERT_TRUE(WriteConditionFile(path, View(list)));
    EXPECT_TRUE(FileExists(GetAppFolder() + "data\\快速指标选股\\我的条件.ind"));

    ConditionList back;
    ASSERT_TRUE(ReadConditionFile(path, COND_FOLDER_QUICK, back));
    ASSERT_EQ(back.size(), list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        EXPECT_EQ(back[k]->m_nType, list[k]->m_nType);
        // The class is checked besides the type number because one number can stand for two
        // classes, as type 8 does. The pointers are dereferenced so that typeid sees the real
        // class.
        EXPECT_EQ(typeid(*back[k]), typeid(*list[k]));
        EXPECT_EQ(Bytes(*back[k]), Bytes(*list[k])) << k;
    }
    // A field that Save left out would compare equal by bytes on both sides, so a level, a
    // negative date and a period are also read directly.
    auto* levelBack = dynamic_cast<CLineLevelCond*>(back[4].get());
    ASSERT_NE(levelBack, nullptr);
    EXPECT_EQ(levelBack->m_fLevel, -1.25f);
    EXPECT_EQ(back[6]->m_nBaseDate, -20240105);
    EXPECT_EQ(back[2]->m_nDataPeriod, 2);

    const std::vector<CString> names = ListConditionNames(COND_FOLDER_QUICK);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(U8(names[0]), U8("我的条件"));
}

TEST_F(ConditionFileTest, EachFolderStopsAtATypeItDoesNotKnow)
{
    ConditionList list;
    Add<CCrossCond>(list, 1, 2)->m_strIndicator = "KDJ";
    Add<CColorTurnCond>(list, 1, 2)->m_strIndicator = "MACD";  // type 9: technical only
    // The quick folder does read SAR conditions, yet this one is lost there: reading ends at the
    // unknown type instead of skipping over it.
    Add<CSarCond>(list, 1, 2);
    const std::string bytes = MakeConditionFile(View(list));

    ConditionList quick;
    ParseConditionFile(bytes, COND_FOLDER_QUICK, quick);
    ASSERT_EQ(quick.size(), 1u);
    EXPECT_EQ(quick[0]->m_nType, XG_CROSS);

    ConditionList tech;
    ParseConditionFile(bytes, COND_FOLDER_TECH, tech);
    ASSERT_EQ(tech.size(), 3u);
    EXPECT_NE(dynamic_cast<CColorTurnCond*>(tech[1].get()), nullptr);

    // Type 8 is a line range in the technical folder, a field range in the
    // super folder, and unknown in the quick folder.
    ConditionList ranges;
    auto* field = Add<CFieldRangeCond>(ranges, -1, 0);
    field->m_strField = "收盘价";
    field->m_strLow = "5";
    field->m_strHigh = "10";
    // Set to values other than 0, so that the zeros read back show they were not stored.
    field->m_fShares = 100;
    field->m_fEps = 2;
    const std::string rangeBytes = MakeConditionFile(View(ranges));
    ConditionList super;
    ParseConditionFile(rangeBytes, COND_FOLDER_SUPER, super);
    ASSERT_EQ(super.size(), 1u);
    auto* fieldBack = dynamic_cast<CFieldRangeCond*>(super[0].get());
    ASSERT_NE(fieldBack, nullptr);
    EXPECT_EQ(U8(fieldBack->m_strField), U8("收盘价"));
    EXPECT_EQ(U8(fieldBack->m_strHigh), "10");
    EXPECT_EQ(fieldBack->m_fShares, 0);  // not stored
    EXPECT_EQ(fieldBack->m_fEps, 0);
    // A field range is shorter than a line range: read in the technical
    // folder its record is cut short and dropped.
    ConditionList techRange;
    // The technical reader expects four texts for type 8, where this record has three, so the
    // bytes run out before the record is whole.
    ParseConditionFile(rangeBytes, COND_FOLDER_TECH, techRange);
    EXPECT_TRUE(techRange.empty());
    ConditionList lineRanges;
    auto* line = Add<CLineRangeCond>(lineRanges, -1, 0);
    line->m_strIndicator = "MACD";
    line->m_strLine = "DIFF";
    line->m_strLow = "0";
    line->m_strHigh = "1";
    ParseConditionFile(MakeConditionFile(View(lineRanges)), COND_FOLDER_TECH, techRange);
    ASSERT_EQ(techRange.size(), 1u);
    auto* lineBack = dynamic_cast<CLineRangeCond*>(techRange[0].get());
    ASSERT_NE(lineBack, nullptr);
    EXPECT_EQ(Bytes(*lineBack), Bytes(*line));
    ConditionList quickRange;
    ParseConditionFile(rangeBytes, COND_FOLDER_QUICK, quickRange);
    EXPECT_TRUE(quickRange.empty());
    // Technical files stop at a trend condition.
    ConditionList withTrend;
    Add<CSarCond>(withTrend, 1, 1);
    Add<CLineTrendCond>(withTrend, 1, 1);
    ConditionList techTrend;
    ParseConditionFile(MakeConditionFile(View(withTrend)), COND_FOLDER_TECH, techTrend);
    EXPECT_EQ(techTrend.size(), 1u);
}

TEST_F(ConditionFileTest, ARecordCutShortIsDropped)
{
    ConditionList list;
    Add<CSarCond>(list, 1, 2);
    auto* cross = Add<CCrossCond>(list, 1, 2);
    cross->m_strIndicator = "KDJ";
    const std::string bytes = MakeConditionFile(View(list));
    // Every cut inside the second record keeps only the first; a cut inside
    // the first keeps nothing.
    const size_t firstEnd = 2 + 12;
    ASSERT_EQ(bytes.size(), firstEnd + 12 + 3 * 32);
    // The first record ends at 2 + 12 = 14 and the file at 14 + 12 + 96 = 122. Cuts at 0 to 13
    // give nothing, cuts at 14 to 121 give one record.
    for (size_t n = 0; n < bytes.size(); ++n) {
        ConditionList back;
        ParseConditionFile(bytes.substr(0, n), COND_FOLDER_QUICK, back);
        EXPECT_EQ(back.size(), n >= firstEnd ? 1u : 0u) << n;
    }
    ConditionList whole;
    ParseConditionFile(bytes, COND_FOLDER_QUICK, whole);
    EXPECT_EQ(whole.size(), 2u);
    // A count larger than the records holds reads what is there.
    std::string more = bytes;
    // Raises the count in the file's first bytes above the two records that follow.
    more[0] = 9;
    ConditionList back;
    ParseConditionFile(more, COND_FOLDER_QUICK, back);
    EXPECT_EQ(back.size(), 2u);
}

TEST_F(ConditionFileTest, LongTextsAreCutAndMissingFilesReadNothing)
{
    ConditionList list;
    auto* cross = Add<CCrossCond>(list, 1, 2);
    cross->m_strIndicator = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    ConditionList back;
    ParseConditionFile(MakeConditionFile(View(list)), COND_FOLDER_QUICK, back);
    ASSERT_EQ(back.size(), 1u);
    // Of the 36 characters 31 come back, A to Z and 01234: a 32-byte text keeps its last byte for
    // the NUL. The cast to a reference throws if the class is wrong.
    EXPECT_EQ(U8(dynamic_cast<CCrossCond&>(*back[0]).m_strIndicator), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");

    // Makes sure the list holds something, so that finding it empty shows a failed read clears it.
    back.push_back(std::make_unique<CSarCond>());
    EXPECT_FALSE(ReadConditionFile(GetConditionFilePath(COND_FOLDER_TECH, "无"), COND_FOLDER_TECH, back));
    EXPECT_TRUE(back.empty());
    EXPECT_TRUE(ListConditionNames(COND_FOLDER_SUPER).empty());
}

TEST_F(ConditionFileTest, NamesAreCutAtTheirFirstDot)
{
    // Two zero bytes are a count of 0, a file without conditions. This one is written before
    // a.ind, yet a is expected first.
    testsupport::WriteFileBytes(ToRealPath(GetConditionFolder(COND_FOLDER_TECH) + "b.x.ind"), std::string(2, '\0'));
    testsupport::WriteFileBytes(ToRealPath(GetConditionFolder(COND_FOLDER_TECH) + "a.ind"), std::string(2, '\0'));
    testsupport::WriteFileBytes(ToRealPath(GetConditionFolder(COND_FOLDER_TECH) + "c.txt"), std::string(2, '\0'));
    const std::vector<CString> names = ListConditionNames(COND_FOLDER_TECH);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(U8(names[0]), "a");
    EXPECT_EQ(U8(names[1]), "b");
}
