// The quote cell painter: texts, formats and colours of every display kind
// (recorded as they are drawn), the index highlight and the sign triangles
// (pixels), captions with their sort marks.
#include <gtest/gtest.h>

#include <vector>

#include "BlockTestHost.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "blocks/QuoteCell.h"
#include "data/Goods.h"
#include "controls/ColorTable.h"
#include "platform/Dc.h"

namespace {

// One recorded text call. The font is kept as a bare pointer and compared by identity with the
// fonts the host hands out, so a record means something only while that host lives.
struct Drawn
{
    CString text;
    CRect rc;
    UINT format;
    COLORREF color;
    CFont* font;
};

class QuoteCellTest : public ::testing::Test
{
protected:
    // Each test starts from reset tables, a reset session and the default colours, because the
    // expected colours are read back from g_colorTable. The black fill gives the pixel tests a
    // known background.
    void SetUp() override
    {
        data_testing::ResetTables();
        net_testing::ResetSession();
        DefaultColorScheme(g_colorTable);
        // The lambda writes into this fixture's own list, so it must be taken out again in
        // TearDown; left in place it would point at a destroyed fixture.
        blocks_testing::SetTextRecorder([this](const CString& s, const CRect& rc, UINT f, COLORREF c, CFont* p) {
            drawn.push_back({s, rc, f, c, p});
        });
        dc = host.GetDC();
        dc->FillSolidRect(0, 0, 400, 100, RGB(0, 0, 0));
    }
    void TearDown() override
    {
        blocks_testing::SetTextRecorder(nullptr);
        host.ReleaseDC(dc);
    }

    // Draws one cell of a field with a value and returns the texts drawn.
    std::vector<Drawn> DrawCell(short nField, float fValue, float fBase = 10.0f, BOOL bIndex = FALSE,
                                BOOL bBold = FALSE)
    {
        // The list is emptied first and returned by value, so a caller gets the texts of this one
        // call and a later DrawCell does not change them.
        drawn.clear();
        CQuoteCell cell;
        cell.SetRect(10, 10, 200, 40);
        cell.m_nFieldId = nField;
        cell.m_fValue = fValue;
        cell.m_fBase = fBase;
        cell.m_bIndex = bIndex;
        cell.m_bBold = bBold;
        cell.Draw(dc, FALSE, CELL_STATE_NORMAL, 0, 0, CString());
        return drawn;
    }

    // The bar after each text keeps separate calls apart: "%" followed by "0.00" joins to
    // "%|0.00|", while one call with "%0.00" would give "%0.00|".
    static CString Joined(const std::vector<Drawn>& d)
    {
        CString s;
        for (const Drawn& x : d) s += x.text + "|";
        return s;
    }

    COLORREF Slot(int n) const { return g_colorTable[n]; }

    // The dc below is borrowed from this host. TearDown gives it back before the members are
    // destroyed, so the host is still there to take it.
    blocktest::TestHost host{400, 100};
    CDC* dc = nullptr;
    std::vector<Drawn> drawn;
};

TEST_F(QuoteCellTest, TextsAndColoursByKind)
{
    struct Case
    {
        short field;
        float value;
        float base;
        BOOL index;
        const char* texts;  // the texts in drawing order, each followed by "|"
        int color;          // colour-table slot of the last text
    };
    // Some rows sit on a limit. A price of 0.002 is above 0.001, so it prints as a figure although
    // two decimals leave "0.00". Percentages have two decimals below 100 and one from 100 on:
    // -99.99 stays, -100 becomes "-100.0". Hands drop the fraction, 12345 / 100 = 123.45 giving
    // "123", and so do counts, 7.9 giving "7". For amounts 123456789 / 1000 = 123456.789 shows one
    // decimal for a stock and two for an index.
    const Case cases[] = {
        // prices (kind 1): colour by the base; at or below 0.001 the dash
        {FIELD_LAST, 0.0f, 10.0f, FALSE, " — |", COLORIDX_FALL},
        {FIELD_LAST, 0.0005f, 10.0f, FALSE, " — |", COLORIDX_FALL},
        {FIELD_LAST, 0.002f, 0.001f, FALSE, "0.00|", COLORIDX_RISE},
        {FIELD_LAST, 10.0f, 10.0f, FALSE, "10.00|", COLORIDX_QUOTE_FLAT},
        {FIELD_HIGH, 10.5f, 10.0f, FALSE, "10.50|", COLORIDX_RISE},
        // changes (kind 5): the absolute value with a triangle
        {FIELD_CHANGE, -0.25f, 10.0f, FALSE, "0.25|", COLORIDX_FALL},
        {FIELD_CHANGE, 0.0f, 10.0f, FALSE, " — |", COLORIDX_QUOTE_FLAT},
        // percentages (kind 6): "%" first, then the number
        {FIELD_CHANGE_PERCENT, 0.0f, 0.0f, FALSE, " — |", COLORIDX_QUOTE_FLAT},
        {FIELD_CHANGE_PERCENT, 0.0f, 10.0f, FALSE, "%|0.00|", COLORIDX_QUOTE_FLAT},
        {FIELD_CHANGE_PERCENT, 123.456f, 10.0f, FALSE, "%|+123.5|", COLORIDX_RISE},
        {FIELD_CHANGE_PERCENT, -99.99f, 10.0f, FALSE, "%|-99.99|", COLORIDX_FALL},
        {FIELD_CHANGE_PERCENT, -100.0f, 10.0f, FALSE, "%|-100.0|", COLORIDX_FALL},
        // volumes (kinds 2 and 4): shares in hands, an index already in hands
        {FIELD_VOLUME, 12345.0f, 10.0f, FALSE, "123|", COLORIDX_CUR_VOLUME},
        {FIELD_VOLUME, 12345.0f, 10.0f, TRUE, "12345|", COLORIDX_CUR_VOLUME},
        {FIELD_CUR_VOLUME, 0.0f, 10.0f, FALSE, " — |", COLORIDX_CUR_VOLUME},
        // amount (kind 3): value / 1000, an index in 亿
        {FIELD_AMOUNT, 123456789.0f, 10.0f, FALSE, "123456.8|", COLORIDX_CUR_VOLUME},
        {FIELD_AMOUNT, 123456789.0f, 10.0f, TRUE, "123456.79亿|", COLORIDX_CUR_VOLUME},
        // 委比 (kind 7), 量比 (kind 9), 市盈率 (15), 换手率 (16), 内盘/外盘 (10/11)
        {FIELD_BID_ASK_RATIO, -12.5f, 10.0f, FALSE, "%|-12.50|", COLORIDX_FALL},
        {FIELD_VOLUME_RATIO, 1.234f, 10.0f, FALSE, "1.23|", COLORIDX_CUR_VOLUME},
        {FIELD_PE_RATIO, 0.0f, 10.0f, FALSE, " — |", COLORIDX_CUR_VOLUME},
        {FIELD_TURNOVER, 2.5f, 10.0f, FALSE, "2.50%|", COLORIDX_CUR_VOLUME},
        {FIELD_INNER_VOLUME, 1000.0f, 10.0f, FALSE, "10|", COLORIDX_FALL},
        {FIELD_OUTER_VOLUME, 1000.0f, 10.0f, FALSE, "10|", COLORIDX_RISE},
        // counts (kinds 12-14) show zero as "0"
        {FIELD_ADVANCING, 0.0f, 10.0f, FALSE, "0|", COLORIDX_RISE},
        {FIELD_DECLINING, 7.9f, 10.0f, FALSE, "7|", COLORIDX_FALL},
    };
    for (const Case& c : cases) {
        const std::vector<Drawn> d = DrawCell(c.field, c.value, c.base, c.index);
        // back() on an empty vector is undefined, so a cell that draws nothing has to end the test
        // here.
        ASSERT_FALSE(d.empty()) << c.field;
        EXPECT_EQ(testsupport::U8(Joined(d)), testsupport::U8(c.texts)) << "field " << c.field << " value " << c.value;
        // The last text is the one that counts for the colour: in a percentage cell that is the
        // number, since "%" is drawn before it.
        EXPECT_EQ(d.back().color, Slot(c.color)) << "field " << c.field << " value " << c.value;
        for (const Drawn& x : d) EXPECT_TRUE(x.format & DT_RIGHT) << "values are right-aligned";
    }
}

// A stock that has not traded today has no change, amplitude, speed or
// volume ratio: those cells show the dash however they are styled, while a
// traded stock's zero stays a figure and the other fields keep theirs.
TEST_F(QuoteCellTest, FiguresOfTodaysTradesAreMissingBeforeTheFirstTrade)
{
    // There is no base here: every case is drawn against a base of 10.
    struct Case
    {
        short field;
        float value;
        BOOL noTrade;
        const char* texts;
        int color;
    };
    // The missing figure wins over the value: a speed of -100 percent without a trade gives the
    // dash in the flat colour, not a falling number. The volume ratio's dash keeps the colour its
    // figures have.
    const Case cases[] = {
        {FIELD_CHANGE_PERCENT, 0.0f, TRUE, " — |", COLORIDX_QUOTE_FLAT},
        {FIELD_CHANGE_PERCENT, 0.0f, FALSE, "%|0.00|", COLORIDX_QUOTE_FLAT},
        {FIELD_SPEED_PERCENT, -100.0f, TRUE, " — |", COLORIDX_QUOTE_FLAT},
        {FIELD_SPEED_PERCENT, -1.5f, FALSE, "%|-1.50|", COLORIDX_FALL},
        {FIELD_AMPLITUDE, 0.0f, TRUE, " — |", COLORIDX_QUOTE_FLAT},
        {FIELD_CHANGE, -10.0f, TRUE, " — |", COLORIDX_QUOTE_FLAT},
        {FIELD_SPEED, 0.0f, TRUE, " — |", COLORIDX_QUOTE_FLAT},
        {FIELD_VOLUME_RATIO, 1.5f, TRUE, " — |", COLORIDX_CUR_VOLUME},
        {FIELD_VOLUME_RATIO, 1.5f, FALSE, "1.50|", COLORIDX_CUR_VOLUME},
        // the rest of the record is no trade figure
        {FIELD_PRECLOSE, 10.0f, TRUE, "10.00|", COLORIDX_QUOTE_FLAT},
        {FIELD_BID_ASK_RATIO, -12.5f, TRUE, "%|-12.50|", COLORIDX_FALL},
    };
    // Both styles run through the same cases, since the dash must not depend on the bold style.
    for (const BOOL bBold : {FALSE, TRUE}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "field " << c.field << " value " << c.value << " bold " << bBold);
            // The cell is built by hand because DrawCell has no argument for m_bNoTrade, so the
            // recorded texts must be cleared here as well.
            drawn.clear();
            CQuoteCell cell;
            cell.SetRect(10, 10, 200, 40);
            cell.m_nFieldId = c.field;
            cell.m_fValue = c.value;
            cell.m_fBase = 10.0f;
            cell.m_bBold = bBold;
            cell.m_bNoTrade = c.noTrade;
            cell.Draw(dc, FALSE, CELL_STATE_NORMAL, 0, 0, CString());
            ASSERT_FALSE(drawn.empty());
            // Bold figures are not compared as text, only by colour. The dash text begins with a
            // space, so the test on the first character lets the dash cases through in both
            // styles.
            if (!bBold || c.texts[0] == ' ') {
                EXPECT_EQ(testsupport::U8(Joined(drawn)), testsupport::U8(c.texts));
            }
            EXPECT_EQ(drawn.back().color, Slot(c.color));
        }
    }
}

TEST_F(QuoteCellTest, FontsFollowTheCellStyle)
{
    std::vector<Drawn> d = DrawCell(FIELD_LAST, 10.5f);
    EXPECT_EQ(d.back().font, host.GetFont(VIEW_FONT_PRICE)) << "plain prices use the price font";
    // The base and index arguments repeat their defaults only to reach the last one, which turns
    // bold on.
    d = DrawCell(FIELD_LAST, 10.5f, 10.0f, FALSE, TRUE);
    EXPECT_EQ(d.back().font, host.GetFont(VIEW_FONT_BOLD_VALUE));
    d = DrawCell(FIELD_VOLUME, 500.0f);
    EXPECT_EQ(d.back().font, host.GetFont(VIEW_FONT_VALUE));
}

TEST_F(QuoteCellTest, NameCellShowsEightBytesOrTheSectorIndexName)
{
    CQuoteCell cell;
    cell.SetRect(10, 10, 200, 40);
    cell.m_nFieldId = FIELD_NAME;
    // Three double-byte characters and two letters: 3 * 2 + 2 = 8 bytes, which fills the name
    // completely.
    cell.SetName("深发展AB", 8);
    cell.m_nFullCode = 1000001;
    cell.Draw(dc, FALSE, CELL_STATE_NORMAL, 1, 0, CString());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, CString("深发展AB")) << "all 8 bytes, no terminator needed";
    EXPECT_EQ(drawn[0].color, Slot(COLORIDX_STOCK_NAME));
    // DT_LEFT is the value 0, so left alignment shows as the absence of the right and centre bits.
    EXPECT_TRUE(drawn[0].format & DT_LEFT || (drawn[0].format & (DT_RIGHT | DT_CENTER)) == 0);
    EXPECT_EQ(drawn[0].font, host.GetFont(VIEW_FONT_NAME));
    // Drawing the name also leaves a code and a point in the cell. The point lies 2 pixels below
    // the cell's top (10 + 2 = 12) and more than 5 pixels in from its left edge.
    EXPECT_EQ(cell.m_nBadgeCode, 1000001);
    EXPECT_EQ(cell.m_ptBadge.y, 12);
    EXPECT_GT(cell.m_ptBadge.x, 15);

    drawn.clear();
    // The cell still holds the earlier name bytes, so the new text can only come from the host's
    // list, looked up by the full code 991005.
    host.m_sectorNames.push_back({991005, "银行板块指数"});
    cell.m_nFullCode = 991005;
    cell.Draw(dc, FALSE, CELL_STATE_SELF, 0, 0, CString());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, CString("银行板块指数"));
    EXPECT_EQ(drawn[0].color, Slot(COLORIDX_QUOTE_TITLE)) << "a self-selected row's name";
}

TEST_F(QuoteCellTest, CodeCellNeedsAKnownStock)
{
    CGoods* g = testsupport::AddStock(600036, "招商银行");
    ASSERT_NE(g, nullptr);
    CQuoteCell cell;
    cell.SetRect(10, 10, 200, 40);
    cell.m_nFieldId = FIELD_CODE;
    cell.m_nFullCode = 600036;
    cell.Draw(dc, FALSE, CELL_STATE_NORMAL, 0, 0, CString());
    // The same cell is drawn again with a code that was never added to the stock table.
    cell.m_nFullCode = 600037;
    cell.Draw(dc, FALSE, CELL_STATE_NORMAL, 0, 0, CString());
    // The unknown code still makes a text call, with an empty string, so two records are expected
    // rather than one.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, CString("600036"));
    EXPECT_EQ(drawn[0].color, Slot(COLORIDX_STOCK_CODE));
    EXPECT_TRUE(drawn[1].text.IsEmpty()) << "an unknown code leaves the cell empty";
}

TEST_F(QuoteCellTest, IndexRowsOfTheThreeMainIndexesGetTheHighlight)
{
    for (int nCode : {1, 300, 1399001, 2}) {
        // Without this fill the highlight of the code before would still be on the surface, and
        // code 2, which comes last and must stay black, would fail.
        dc->FillSolidRect(0, 0, 400, 100, RGB(0, 0, 0));
        CQuoteCell cell;
        cell.SetRect(10, 10, 200, 40);
        cell.m_nFieldId = FIELD_VOLUME;
        cell.m_fValue = 0;
        cell.m_bIndex = TRUE;
        cell.m_nFullCode = nCode;
        cell.Draw(dc, FALSE, CELL_STATE_NORMAL, 0, 0, CString());
        // The pixel lies 2 pixels inside the cell's top left corner, well away from the
        // right-aligned text, so it shows the background alone.
        EXPECT_EQ(host.Pixel(12, 12), nCode == 2 ? RGB(0, 0, 0) : CELL_HIGHLIGHT_BK) << nCode;
    }
}

TEST_F(QuoteCellTest, ChangeTrianglePointsUpForARiseAndDownForAFall)
{
    // Counts the pixels in the sign's colour on two rows, one near the triangle's top and one near
    // its bottom, over the 11 columns 84 to 94 around its centre. Comparing the two widths tells
    // the direction without fixing the exact shape.
    auto triangleRows = [&](float fValue) {
        dc->FillSolidRect(0, 0, 400, 100, RGB(0, 0, 0));
        DrawCell(FIELD_CHANGE, fValue);
        // The triangle is centred at x = (10 + 200 - 8 * 4) / 2 = 89.
        const COLORREF cr = fValue > 0 ? Slot(COLORIDX_RISE) : Slot(COLORIDX_FALL);
        int top = 0, bottom = 0;
        for (int x = 84; x <= 94; ++x) {
            top += host.Pixel(x, 21) == cr;
            bottom += host.Pixel(x, 28) == cr;
        }
        return std::make_pair(top, bottom);
    };
    const auto up = triangleRows(0.5f);
    EXPECT_LT(up.first, up.second) << "apex up: narrow at the top";
    const auto down = triangleRows(-0.5f);
    EXPECT_GT(down.first, down.second) << "apex down: wide at the top";
}

TEST_F(QuoteCellTest, CaptionsCarryTheSortMark)
{
    CQuoteCell cell;
    cell.SetRect(10, 10, 200, 40);
    cell.m_nFieldId = FIELD_CHANGE_PERCENT;
    // An empty text stands for the field's own caption and any other text replaces it. The last
    // argument picks the mark: 0 none, -1 the down arrow, 1 the up arrow.
    cell.DrawCaption(dc, "", FALSE, 0);
    cell.DrawCaption(dc, "", FALSE, -1);
    cell.DrawCaption(dc, "MACD-DIF", FALSE, 1);
    cell.m_nFieldId = 20;  // no caption of its own
    // A sort direction alone must not bring out a lone arrow, so of the four calls only three
    // leave a text.
    cell.DrawCaption(dc, "", FALSE, 1);
    ASSERT_EQ(drawn.size(), 3u) << "an empty caption of a field without one draws nothing";
    EXPECT_EQ(drawn[0].text, CString("涨跌幅"));
    EXPECT_EQ(drawn[1].text, CString("涨跌幅↓"));
    EXPECT_EQ(drawn[2].text, CString("MACD-DIF↑"));
    for (const Drawn& d : drawn) {
        EXPECT_EQ(d.color, CELL_CAPTION_TEXT);
        EXPECT_EQ(d.font, host.GetFont(VIEW_FONT_CAPTION));
        EXPECT_TRUE(d.format & DT_RIGHT);
    }
}

TEST_F(QuoteCellTest, VolumeMarkHelperDrawsTheSignAndHands)
{
    // The last argument decides the unit: with FALSE 12345 shares become 123 hands, with TRUE the
    // 500 of the next call is printed as it is.
    DrawVolumeWithMark(dc, 12345.0f, 1, CRect(10, 10, 200, 40), RGB(1, 2, 3), host.GetFont(VIEW_FONT_VALUE), FALSE);
    DrawTradeVolume(dc, 500.0f, 0, CRect(10, 50, 200, 80), RGB(1, 2, 3), host.GetFont(VIEW_FONT_VALUE), TRUE);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, CString("123"));
    EXPECT_LT(drawn[0].rc.right, 200) << "the number stops at the sign's box";
    EXPECT_EQ(drawn[1].text, CString("500"));
    int rise = 0, flat = 0;
    // The sign's box runs from the number's right edge to the rectangle's at 200. Both rectangles
    // have the same left and right, so the first number's edge serves for both scans, and their
    // separate rows keep the two signs apart.
    for (int x = drawn[0].rc.right; x < 200; ++x) {
        for (int y = 10; y < 40; ++y) rise += host.Pixel(x, y) == Slot(COLORIDX_RISE);
        for (int y = 50; y < 80; ++y) flat += host.Pixel(x, y) == Slot(COLORIDX_QUOTE_FLAT);
    }
    EXPECT_GT(rise, 0);
    EXPECT_GT(flat, 0) << "type 0 is the flat diamond";
}

}  // namespace

// A text cut to a width keeps whole characters: never half of a double-byte
// one, never wider than the width, the whole text when it fits.
TEST(FitBlockText, CutsAtWholeCharactersWithinTheWidth)
{
    blocktest::TestHost host{400, 100};
    CDC* dc = host.GetDC();
    ASSERT_NE(dc, nullptr);
    CFont font;
    // Widths depend on the font, so one is selected before anything is measured and stays selected
    // for all the calls.
    font.CreateFont(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    CFont* pOld = dc->SelectObject(&font);
    const CString strLine = "[实时播报] 09:25   隔夜美股三大指数集体收涨 中概股普涨";
    const int nWhole = dc->GetTextExtent(strLine).cx;
    // The widths cover no room at all, less than a character, cuts at various places in the text,
    // and the limit itself: one pixel short of the whole, exactly the whole, and more than enough.
    for (const int nWidth : {0, 1, 13, 40, 57, 100, 173, nWhole - 1, nWhole, nWhole + 20}) {
        SCOPED_TRACE(nWidth);
        const CString strFit = FitBlockText(dc, strLine, nWidth);
        EXPECT_LE(dc->GetTextExtent(strFit).cx, std::max(nWidth, 0));
        EXPECT_EQ(strLine.Left(strFit.GetLength()), strFit);
        // Every double-byte character whole.
        for (int i = 0; i < strFit.GetLength(); ++i) {
            if (static_cast<unsigned char>(strFit[i]) >= 0x81) {
                // A lead byte must be followed by its second byte. The increment steps onto that
                // byte; if the text ended on a lead byte, i would equal the length and the check
                // would fail.
                ASSERT_LT(++i, strFit.GetLength());
            }
        }
        // The next whole character would not have fitted.
        if (strFit.GetLength() < strLine.GetLength()) {
            // Adding the next character, two bytes after a lead byte and otherwise one, must
            // overflow the width. This rules out a result that is valid but shorter than it could
            // be.
            const int nNext = static_cast<unsigned char>(strLine[strFit.GetLength()]) >= 0x81 ? 2 : 1;
            EXPECT_GT(dc->GetTextExtent(strLine.Left(strFit.GetLength() + nNext)).cx, nWidth);
        }
    }
    EXPECT_EQ(FitBlockText(dc, strLine, nWhole), strLine);
    // The font is a local object, so the old one goes back into the dc before this one is
    // destroyed.
    dc->SelectObject(pOld);
    host.ReleaseDC(dc);
}
