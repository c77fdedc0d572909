// The clock block: server time once the server sent one, local time before,
// the frame and fill colours (pixels), the tip lines, and nothing drawn when
// the off-screen bitmap cannot be made.
#include <gtest/gtest.h>

#include <vector>

#include "BlockTestHost.h"
#include "TestSupport.h"
#include "net/AppSession.h"
#include "data/DataTables.h"
#include "blocks/ClockBlock.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "net/QuoteServerSocket.h"
#include "platform/DateTime.h"
#include "platform/Dc.h"

namespace {

// The server date and time are globals, so they are saved before each test and put back after it.
// The clock covers 100,40 to 200,64 of a 400 by 200 image, which leaves room around it to check
// for stray drawing.
class ClockBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data_testing::ResetTables();
        net_testing::ResetSession();
        DefaultColorScheme(g_colorTable);
        m_nSavedDate = g_nServerDate;
        m_nSavedTime = g_nServerTime;
        blocks_testing::SetTextRecorder([this](const CString& s, const CRect&, UINT f, COLORREF c, CFont* p) {
            texts.push_back(s);
            formats.push_back(f);
            colors.push_back(c);
            fonts.push_back(p);
        });
        clock.SetRect(100, 40, 200, 64);
    }
    void TearDown() override
    {
        // The recorder captures the fixture, which is destroyed after each test, so it has to be
        // removed here.
        blocks_testing::SetTextRecorder(nullptr);
        g_nServerDate = m_nSavedDate;
        g_nServerTime = m_nSavedTime;
        GetAppSession().m_bOnline = FALSE;
    }
    void Paint()
    {
        CDC* pDC = host.GetDC();
        // Blue marks the pixels the clock has not touched; the pixel tests look for it.
        pDC->FillSolidRect(0, 0, 400, 200, RGB(0, 0, 255));
        clock.Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
    }

    // Declared before the clock and so destroyed after it, which keeps the host there for the
    // clock's whole life.
    blocktest::TestHost host{400, 200};
    CClockBlock clock;
    std::vector<CString> texts;
    std::vector<UINT> formats;
    std::vector<COLORREF> colors;
    std::vector<CFont*> fonts;
    int m_nSavedDate = 0;
    int m_nSavedTime = 0;
};

TEST_F(ClockBlockTest, ServerTimeIsShownCentredInTheThinFont)
{
    g_nServerDate = 20261212;
    // Hours, minutes and seconds as one decimal number, so the leading zero of 09:30:05 is not
    // there and the clock has to supply it.
    g_nServerTime = 93005;
    Paint();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], CString("09:30:05"));
    EXPECT_EQ(formats[0], static_cast<UINT>(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    EXPECT_EQ(colors[0], RGB(255, 255, 255));
    EXPECT_EQ(fonts[0], host.GetFont(VIEW_FONT_THIN));
}

TEST_F(ClockBlockTest, LocalTimeBeforeTheFirstServerTime)
{
    // Both 0 and -1 count as no server date, and the valid time set beside them must then be
    // ignored.
    for (int date : {0, -1}) {
        g_nServerDate = date;
        g_nServerTime = 150000;
        texts.clear();
        // The second may change while the clock paints, so local time is read on both sides and
        // either reading is accepted.
        const int before = GetLocalTimeInt();
        Paint();
        const int after = GetLocalTimeInt();
        ASSERT_EQ(texts.size(), 1u);
        CString a, b;
        a.Format("%02d:%02d:%02d", before / 10000, before / 100 % 100, before % 100);
        b.Format("%02d:%02d:%02d", after / 10000, after / 100 % 100, after % 100);
        EXPECT_TRUE(texts[0] == a || texts[0] == b) << texts[0];
    }
    // A negative server time also falls back to the local clock.
    g_nServerDate = 20261212;
    g_nServerTime = -1;
    EXPECT_NE(CClockBlock::GetClockText(), CString("-0:-0:-1"));
    EXPECT_EQ(CClockBlock::GetClockText().GetLength(), 8);
}

TEST_F(ClockBlockTest, FillEdgeAndNothingOutsideTheBlock)
{
    g_nServerDate = 20261212;
    g_nServerTime = 0;
    Paint();
    EXPECT_EQ(host.Pixel(100, 50), CLOCK_EDGE) << "the left edge line";
    EXPECT_EQ(host.Pixel(103, 42), CLOCK_FILL);
    EXPECT_EQ(host.Pixel(198, 62), CLOCK_FILL);
    // Only the block was copied: the surroundings keep the caller's colour.
    EXPECT_EQ(host.Pixel(99, 50), RGB(0, 0, 255));
    // The rectangle's right and bottom bounds are exclusive: column 200 and row 64 already belong
    // to the caller, as do column 99 and row 39.
    EXPECT_EQ(host.Pixel(200, 50), RGB(0, 0, 255));
    EXPECT_EQ(host.Pixel(150, 39), RGB(0, 0, 255));
    EXPECT_EQ(host.Pixel(150, 64), RGB(0, 0, 255));
    // Some of the white text landed inside.
    int nWhite = 0;
    // The scan starts at column 101 to leave out the edge line in column 100, whose 24 pixels
    // differ from the fill and would pass the threshold without any text.
    for (int y = 40; y < 64; ++y)
        for (int x = 101; x < 200; ++x)
            if (host.Pixel(x, y) != CLOCK_FILL) ++nWhite;
    EXPECT_GT(nWhite, 10);
}

TEST_F(ClockBlockTest, HiddenOrWithoutBitmapDrawsNothing)
{
    g_nServerDate = 20261212;
    g_nServerTime = 120000;
    clock.m_bHide = TRUE;
    Paint();
    EXPECT_TRUE(texts.empty());
    EXPECT_NE(host.Pixel(150, 50), CLOCK_FILL);

    clock.m_bHide = FALSE;
    // A bitmap of the block's size cannot be made this large.
    clock.SetRect(100, 40, 30000, 30000);
    // At 29900 by 29960 the block has to give up before it draws its text, and the caller's blue
    // must remain.
    Paint();
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(host.Pixel(150, 50), RGB(0, 0, 255));
}

TEST_F(ClockBlockTest, TipNamesTheSourceAndTheTradingDate)
{
    GetDataTables().m_nTradeDate = 20261211;
    std::vector<CString> lines;
    GetAppSession().m_bOnline = TRUE;
    // Online, the first line names the server as the source; offline it names the local computer.
    // The second line is the trade date, 20261211 split into year, month and day.
    EXPECT_TRUE(clock.GetTipLines(0, 0, &lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], CString("行情服务器时间"));
    EXPECT_EQ(lines[1], CString("2026年12月11日"));
    GetAppSession().m_bOnline = FALSE;
    // The list still holds the two earlier lines, so finding the new text at index 0 shows that
    // the call replaces the contents and does not append.
    EXPECT_TRUE(clock.GetTipLines(0, 0, &lines));
    EXPECT_EQ(lines[0], CString("本地电脑时间"));
}

}  // namespace
