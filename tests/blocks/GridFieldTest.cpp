// Column records: the 36-byte image, copies, captions cut on a character
// boundary, and the default column set.
#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "blocks/GridField.h"
#include "data/GoodsFields.h"

namespace {

TEST(GridFieldTest, RecordImageIsThirtySixLittleEndianBytes)
{
    CGridField f;
    EXPECT_EQ(f.m_nFieldId, -1);
    EXPECT_EQ(f.m_nWidth, 8);
    EXPECT_EQ(f.m_nRight, 8);
    EXPECT_EQ(f.m_bShown, 1);
    f.m_nFieldId = -100;
    f.m_nWidth = 10;
    f.m_nLeft = 0x0102;
    f.m_nRight = -2;
    f.m_bShown = 0;
    f.m_bIndicator = 1;
    f.SetCaption("MACD-DIF");
    BYTE bytes[GRID_FIELD_SIZE];
    f.ToBytes(bytes);
    // Fields lie low byte first: -100 is 0xFF9C and is stored as 9C FF, and 0x0102 as 02 01. The
    // four 16-bit fields fill bytes 0 to 7; the two flags take four bytes each.
    const BYTE head[16] = {0x9C, 0xFF, 10, 0, 0x02, 0x01, 0xFE, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes, head, sizeof(head)));
    EXPECT_EQ(0, std::memcmp(bytes + 16, "MACD-DIF\0\0\0\0\0\0\0\0\0\0\0\0", 20));
    // The in-memory record is the file image.
    EXPECT_EQ(0, std::memcmp(&f, bytes, GRID_FIELD_SIZE));

    CGridField g;
    g.FromBytes(bytes);
    EXPECT_EQ(g.m_nFieldId, -100);
    EXPECT_EQ(g.m_nRight, -2);
    EXPECT_EQ(g.GetCaption(), CString("MACD-DIF"));
    EXPECT_EQ(g.GetTitle(), CString("MACD-DIF"));
}

TEST(GridFieldTest, ReadCaptionWithoutTerminatorIsCutToNineteenBytes)
{
    BYTE bytes[GRID_FIELD_SIZE] = {};
    // Fills the whole 20-byte caption, leaving no zero to end it. The last byte has to become the
    // terminator, so 19 letters remain.
    std::memset(bytes + 16, 'A', 20);
    CGridField g;
    g.FromBytes(bytes);
    EXPECT_EQ(g.GetCaption().GetLength(), 19);
}

TEST(GridFieldTest, LongIndicatorCaptionIsCutOnACharacterBoundary)
{
    struct Case
    {
        const char* text;
        int nBytes;  // expected stored length
    };
    // "超买超卖指标" is 12 bytes; with "-" and the line name the text passes 19 bytes.
    const Case cases[] = {
        {"KDJ-K", 5},
        {"1234567890123456789", 19},
        {"12345678901234567890", 19},
        {"超买超卖指标-超买线AB", 19},   // 12 + 1 + 6 = 19, then "AB" dropped
        {"A超买超卖指标-超买线", 18},    // a double-byte character would end at byte 20
    };
    for (const Case& c : cases) {
        CGridField f;
        f.SetCaption(c.text);
        const CString stored = f.GetCaption();
        EXPECT_EQ(stored.GetLength(), c.nBytes) << testsupport::U8(c.text);
        // The stored text must be a plain prefix. In the last case 1 + 12 + 1 + 4 = 18 bytes fit,
        // and the next character would need bytes 19 and 20.
        EXPECT_EQ(stored, CString(c.text).Left(c.nBytes)) << testsupport::U8(c.text);
        EXPECT_EQ(f.m_szCaption[GRID_CAPTION_SIZE - 1], '\0');
    }
}

TEST(GridFieldTest, DefaultColumnsAndCopies)
{
    CGridFieldArray fields;
    BuildDefaultColumns(fields);
    const short ids[] = {-1, 1, 2, 24, 5, 19, 3, 4, -6, -8};
    ASSERT_EQ(fields.size(), 10u);
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i]->m_nFieldId, ids[i]);
        EXPECT_EQ(fields[i]->m_nWidth, GetFieldWidth(ids[i]));
        EXPECT_EQ(fields[i]->m_bIndicator, 0);
    }
    EXPECT_EQ(fields[4]->m_nWidth, 11) << "总手";

    CGridFieldArray copy;
    CopyGridFields(copy, fields);
    ASSERT_EQ(copy.size(), fields.size());
    // The arrays hold pointers, so a copy needs records of its own: different addresses, same
    // bytes.
    EXPECT_NE(copy[0], fields[0]);
    EXPECT_EQ(0, std::memcmp(copy[3], fields[3], GRID_FIELD_SIZE));
    ClearGridFields(fields);
    EXPECT_TRUE(fields.empty());
    // Read after the source was cleared; a copy that shared its records would be left with
    // dangling pointers here.
    EXPECT_EQ(copy[9]->m_nFieldId, -8);
    ClearGridFields(copy);
}

}  // namespace
