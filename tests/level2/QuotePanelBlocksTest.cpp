// The ten- and five-level quote boards: the standing request under the
// board's serial, replies scaled by field into the cells and the stock record
// (another stock or another count changes no cell), the titles, the arrow
// picture chosen by the change, and the replay cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "L2PaneFixture.h"
#include "L2TestSupport.h"
#include "TextCheck.h"
#include "data/GoodsFields.h"
#include "data/MinuteDataSet.h"
#include "level2/L2Common.h"
#include "level2/L2Records.h"
#include "level2/PriceTableBlock.h"
#include "level2/QuotePanelBlocks.h"
#include "platform/Picture.h"
#include "TestSupport.h"

using l2test::Bytes;
using QuoteBoardTest = l2test::PaneTest;

namespace {

// A reply with value i + 1 for the i-th field (prices: (i + 1) * 1000 + 500).
std::vector<BYTE> Reply(int nCode, int nPreClose, const short* pFields, int nCount, int nSaidCount = -1)
{
    Bytes b;
    b.L(nCode).L(nPreClose).S(nSaidCount < 0 ? nCount : nSaidCount);
    for (int i = 0; i < nCount; ++i) b.L((i + 1) * 1000 + 500);
    return b.v;
}

// TRUE when the first bright pixel of the picture is where a board put it
// into its arrow box, at x.
bool PictureAt(blocktest::TestHost& host, const CRect& rcArrow, int x, const CPicture& pic)
{
    const QImage* p = pic.GetImage();
    for (int py = 0; py < pic.GetHeight() && py < rcArrow.Height(); ++py)
        for (int px = 0; px < pic.GetWidth(); ++px) {
            const QRgb q = p->pixel(px, py);
            if (qAlpha(q) < 255 || (qRed(q) < 40 && qGreen(q) < 40 && qBlue(q) < 40)) continue;
            return host.Pixel(x + px, rcArrow.top + py) == RGB(qRed(q), qGreen(q), qBlue(q));
        }
    return false;
}

// Counts the pixels of the box in the colour.
int CountColour(blocktest::TestHost& host, const CRect& rc, COLORREF cr)
{
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) n += host.Pixel(x, y) == cr;
    return n;
}

// A board of 600000 placed in the rectangle.
void PlaceBoard(CQuoteBoardBlock& board, int nLeft, int nTop, int nRight, int nBottom)
{
    board.Init();
    board.SetStockId(600000);
    board.SetRect(nLeft, nTop, nRight, nBottom);
}

int CellIndexOf(const CQuoteBoardBlock& board, short nField)
{
    for (int i = 0; i < board.CellCount(); ++i)
        if (board.m_cells[static_cast<size_t>(i)].m_nFieldId == nField) return i;
    return -1;
}

}  // namespace

TEST_F(QuoteBoardTest, TenLevelReplyFillsCellsAndStockRecord)
{
    CQuote10Block board;
    board.Init();
    board.SetStockId(600000);
    board.SetRect(900, 0, 1200, 760);
    pGoods->m_fValues[FIELD_PRECLOSE] = 9.5f;
    pGoods->m_fValues[FIELD_LAST] = 9.8f;
    board.AddData();
    EXPECT_FLOAT_EQ(board.m_cells[0].m_fValue, 9.8f) << "filled from the stock record before the reply";
    EXPECT_FLOAT_EQ(board.m_cells[0].m_fBase, 9.5f);
    const std::vector<BYTE> body = Body(board.m_dwDataID);
    ASSERT_EQ(body.size(), 130u);
    EXPECT_EQ(host.m_pSocket->GetSockData(board.m_dwDataID)->m_header.wType, MSG_QUOTE_FIELDS);

    {
        blocktest::DrawnTexts drawn;
        Deliver(board, board.m_dwDataID, Reply(600000, 10250, kQuote10Fields, QUOTE10_FIELD_COUNT));
        EXPECT_TRUE(drawn.Has(" 600000")) << "the ten-level board redraws its title line with the cells";
    }
    for (int i = 0; i < QUOTE10_FIELD_COUNT; ++i) {
        const short id = kQuote10Fields[i];
        const CQuoteCell& c = board.m_cells[static_cast<size_t>(i)];
        const int nRaw = (i + 1) * 1000 + 500;
        EXPECT_FLOAT_EQ(c.m_fValue, ScaleFieldValue(id, nRaw)) << id;
        EXPECT_FLOAT_EQ(c.m_fBase, 10.25f);
        if (id >= 0) {
            EXPECT_FLOAT_EQ(pGoods->m_fValues[id], c.m_fValue) << id;
        }
    }
    // Prices by 1000, ratios by 100, volumes and the summaries 60..65 as received.
    EXPECT_FLOAT_EQ(board.m_cells[0].m_fValue, 1.5f);   // 2, last price
    EXPECT_FLOAT_EQ(board.m_cells[4].m_fValue, 55.0f);  // 26, bid/ask ratio
    EXPECT_FLOAT_EQ(board.m_cells[3].m_fValue, 4500);   // 5, volume
    EXPECT_FLOAT_EQ(board.m_cells[6].m_fValue, 7500);   // 65, average ask price * 1000
    EXPECT_EQ(board.m_cells[6].m_nPriceStyle, 1);
    EXPECT_FLOAT_EQ(board.m_cells[CellIndexOf(board, -103)].m_fValue, 595.0f);
    EXPECT_FLOAT_EQ(pGoods->m_fValues[FIELD_PRECLOSE], 57.5f) << "the previous close of the field list comes last";
    Paint(board);
    EXPECT_FLOAT_EQ(GetL2LastPrice(), 1.5f) << "the board's draw stores the current price";

    // Another count: only the previous close is kept. Another stock: nothing.
    Deliver(board, board.m_dwDataID, Reply(600000, 11000, kQuote5Fields, QUOTE5_FIELD_COUNT));
    EXPECT_FLOAT_EQ(pGoods->m_fValues[FIELD_PRECLOSE], 11.0f) << "a wrong count still stores the previous close";
    EXPECT_FLOAT_EQ(board.m_cells[0].m_fValue, 1.5f);
    EXPECT_FLOAT_EQ(board.m_cells[0].m_fBase, 10.25f);
    Deliver(board, board.m_dwDataID, Reply(1000001, 12000, kQuote10Fields, QUOTE10_FIELD_COUNT));
    EXPECT_FLOAT_EQ(pGoods->m_fValues[FIELD_PRECLOSE], 11.0f);
    // A count of 62 that the body does not hold is not read beyond it.
    std::vector<BYTE> cut = Reply(600000, 10000, kQuote10Fields, 10, QUOTE10_FIELD_COUNT);
    Deliver(board, board.m_dwDataID, cut);
    EXPECT_FLOAT_EQ(board.m_cells[0].m_fValue, 1.5f);

    board.RemoveData();
    EXPECT_EQ(host.m_pSocket->GetSockData(board.m_dwDataID)->m_header.wType, 0);
}

TEST_F(QuoteBoardTest, FiveLevelBoardWithoutStockStillRequests)
{
    CQuote5Block board;
    board.Init();
    board.SetStockId(600999);  // no stock record
    board.SetRect(900, 0, 1200, 600);
    board.AddData();
    ASSERT_EQ(Body(board.m_dwDataID).size(), 86u);
    for (const CQuoteCell& c : board.m_cells) {
        EXPECT_EQ(c.m_fValue, 0);
        EXPECT_EQ(c.m_fBase, 1.0f);
    }
    Deliver(board, board.m_dwDataID, Reply(600999, 5000, kQuote10Fields, QUOTE10_FIELD_COUNT));
    EXPECT_EQ(board.m_cells[0].m_fValue, 0) << "a ten-level count on the five-level board";
    blocktest::DrawnTexts drawn;
    Deliver(board, board.m_dwDataID, Reply(600999, 5000, kQuote5Fields, QUOTE5_FIELD_COUNT));
    EXPECT_FLOAT_EQ(board.m_cells[16].m_fValue, 17.5f) << "-6, the best bid, a price";
    EXPECT_FALSE(drawn.texts.empty()) << "the cells are drawn on arrival";
    EXPECT_FALSE(drawn.Has("600999")) << "the five-level board leaves its title to Draw";
    EXPECT_FLOAT_EQ(board.m_cells[28].m_fValue, 29.5f) << "the summary's last price";
}

TEST_F(QuoteBoardTest, TitlesLabelsAndLayout)
{
    CQuote10Block ten;
    ten.Init();
    ten.SetStockId(1000001);
    ten.SetRect(900, 0, 1200, 760);
    blocktest::DrawnTexts drawn;
    CDC* pDC = host.GetDC();
    ten.Draw(pDC, TRUE);
    EXPECT_TRUE(drawn.Has(" 000001")) << "Shenzhen codes without the market digit";
    EXPECT_TRUE(drawn.Has("深发展A"));
    EXPECT_EQ(drawn.ColourOf(" 000001"), RGB(0x02, 0xE2, 0xF4));
    for (const char* label : {"卖十", "买十", "均卖", "总卖", "均买", "总笔", "外盘", "内盘"})
        EXPECT_TRUE(drawn.Has(label)) << label << " of " << drawn.texts.size();
    EXPECT_EQ(drawn.ColourOf("卖十"), g_colorTable[COLORIDX_VALUE_LABEL]);
    // Rows 2, 3, 4, 14, 24, 25, 26 are 4 pixels taller.
    EXPECT_EQ(ten.m_rowHeight[2], ten.m_rowHeight[0] + 4);
    EXPECT_EQ(ten.m_rowHeight[14], ten.m_rowHeight[13] + 4);
    EXPECT_EQ(ten.m_rowTop[1], ten.m_rowTop[0] + ten.m_rowHeight[0]);
    EXPECT_EQ(ten.m_cells[8].m_rect.top, ten.m_rowTop[5]) << "卖十 in row 5";
    EXPECT_EQ(ten.m_cells[28].m_rect.top, ten.m_rowTop[15]) << "买一 in row 15";
    EXPECT_EQ(ten.m_cells[61].m_rect.top, ten.m_rowTop[31]) << "内盘 in row 31";

    CQuote5Block five;
    five.Init();
    five.SetStockId(600000);
    five.SetRect(600, 40, 890, 640);  // the rows are measured with the top taken off twice
    drawn.Clear();
    five.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    EXPECT_TRUE(drawn.Has("浦发银行"));
    EXPECT_TRUE(drawn.Has("600000"));
    EXPECT_EQ(drawn.ColourOf("600000"), RGB(0x45, 0xB4, 0xD8));
    for (const char* label : {" 卖五", " 买入", " 卖出", " 现手", " 换手"}) EXPECT_TRUE(drawn.Has(label)) << label;
    EXPECT_EQ(five.m_cells[16].m_rect.top, five.RowTop(9)) << "买入 in row 9";
    EXPECT_EQ(five.m_cells[39].m_rect.top, five.RowTop(20));
    host.SaveImage("quote_boards.png");
}

TEST_F(QuoteBoardTest, ArrowPictureByTheChange)
{
    // Each board paints one picture into its arrow box; a change of 0 shows
    // the up picture on the five-level board and the down one on the ten.
    // Before the first trade (no last price) neither board shows a picture:
    // nothing has risen or fallen yet.
    CPicture up, down;
    ASSERT_TRUE(up.LoadResource(319));
    ASSERT_TRUE(down.LoadResource(392));
    const COLORREF crUp = RGB(0xFF, 0x32, 0x32), crDown = RGB(0x00, 0xE6, 0x00);
    const auto drawnLike = [&](const CRect& rcArrow, int x, const CPicture& pic) {
        return PictureAt(host, rcArrow, x, pic);
    };
    const auto blank = [&](const CRect& rcArrow) {
        return CountColour(host, rcArrow, crUp) == 0 && CountColour(host, rcArrow, crDown) == 0;
    };
    const struct
    {
        float fLast, fChange;
    } cases[] = {{10.0f, 0.0f}, {10.5f, 0.5f}, {9.5f, -0.5f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "last " << c.fLast << " change " << c.fChange);
        CQuote5Block five;
        five.Init();
        five.SetStockId(600000);
        five.SetRect(600, 0, 890, 600);
        five.m_cells[0].m_fValue = c.fLast;
        five.m_cells[1].m_fValue = c.fChange;
        CQuote10Block ten;
        ten.Init();
        ten.SetStockId(600000);
        ten.SetRect(900, 0, 1200, 760);
        ten.m_cells[0].m_fValue = c.fLast;
        ten.m_cells[1].m_fValue = c.fChange;
        CDC* pDC = host.GetDC();
        five.Draw(pDC, TRUE);
        ten.Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
        if (c.fLast == 0) {
            EXPECT_TRUE(blank(five.m_rcArrow));
            EXPECT_TRUE(blank(ten.m_rcArrow));
            continue;
        }
        EXPECT_TRUE(drawnLike(five.m_rcArrow, five.m_rcArrow.left + 20, c.fChange < 0 ? down : up));
        EXPECT_TRUE(drawnLike(ten.m_rcArrow, ten.m_rcArrow.right - 26, c.fChange > 0 ? up : down));
        EXPECT_FLOAT_EQ(GetQuote10ArrowChange(), c.fChange);
    }
}

TEST_F(QuoteBoardTest, FiveLevelArrowFollowsTheChangeOfEachReply)
{
    // The page draws the board once, before the first reply, of a stock that
    // has not traded yet (no picture); replies then draw only the cells. The
    // first trade, a fall, must bring the down arrow, a rise after it the up
    // one, without a full draw in between.
    CPicture up, down;
    ASSERT_TRUE(up.LoadResource(319));
    ASSERT_TRUE(down.LoadResource(392));
    const COLORREF crUp = RGB(0xFF, 0x32, 0x32), crDown = RGB(0x00, 0xE6, 0x00);
    pGoods->m_fValues[FIELD_LAST] = 0;
    CQuote5Block five;
    five.Init();
    five.SetStockId(600000);
    five.SetRect(600, 0, 890, 600);
    five.AddData();
    Paint(five);
    const int x = five.m_rcArrow.left + 20;
    EXPECT_EQ(CountColour(host, five.m_rcArrow, crUp), 0) << "no arrow before the first trade";
    EXPECT_EQ(CountColour(host, five.m_rcArrow, crDown), 0);
    const auto replyWithChange = [](int nChange) {
        Bytes b;
        b.L(600000).L(10250).S(QUOTE5_FIELD_COUNT);
        for (int i = 0; i < QUOTE5_FIELD_COUNT; ++i) b.L(i == 1 ? nChange : (i + 1) * 1000 + 500);
        return b.v;
    };
    Deliver(five, five.m_dwDataID, replyWithChange(-330));
    ASSERT_FLOAT_EQ(five.m_cells[1].m_fValue, -0.33f);
    EXPECT_TRUE(PictureAt(host, five.m_rcArrow, x, down)) << "a fall shows the green down arrow";
    EXPECT_EQ(CountColour(host, five.m_rcArrow, crUp), 0) << "no trace of the red up arrow is left";
    EXPECT_GT(CountColour(host, five.m_rcArrow, crDown), 0);
    Deliver(five, five.m_dwDataID, replyWithChange(120));
    EXPECT_TRUE(PictureAt(host, five.m_rcArrow, x, up)) << "a rise shows the red up arrow again";
    EXPECT_EQ(CountColour(host, five.m_rcArrow, crDown), 0);
    host.SaveImage("quote5_arrow_after_rise.png");
}

// The ten-level board before the first trade: the change and its per cent
// show the dash, not "(0.00%)", and no arrow; the first trade's reply brings
// the figures and the arrow with the cells, without a full draw.
TEST_F(QuoteBoardTest, TenLevelBoardShowsNoMoveBeforeTheFirstTrade)
{
    CPicture up, down;
    ASSERT_TRUE(up.LoadResource(319));
    ASSERT_TRUE(down.LoadResource(392));
    const COLORREF crUp = RGB(0xFF, 0x32, 0x32), crDown = RGB(0x00, 0xE6, 0x00);
    pGoods->m_fValues[FIELD_PRECLOSE] = 10.0f;
    pGoods->m_fValues[FIELD_LAST] = 0;
    CQuote10Block ten;
    ten.Init();
    ten.SetStockId(600000);
    ten.SetRect(900, 0, 1200, 760);
    ten.AddData();
    const auto texts = [&](const blocktest::DrawnTexts& drawn, const CQuoteCell& cell) {
        std::string out;
        for (size_t i = 0; i < drawn.texts.size(); ++i)
            if (cell.m_rect.PtInRect(drawn.rects[i].CenterPoint())) out += testsupport::U8(drawn.texts[i]) + "|";
        return out;
    };
    const auto reply = [](int nLast, int nChange, int nPercent) {
        Bytes b;
        b.L(600000).L(10000).S(QUOTE10_FIELD_COUNT);
        for (int i = 0; i < QUOTE10_FIELD_COUNT; ++i) b.L(i == 0 ? nLast : i == 1 ? nChange : i == 2 ? nPercent : 0);
        return b.v;
    };
    {
        blocktest::DrawnTexts drawn;
        Paint(ten);
        const std::string dash = testsupport::U8(CELL_DASH_TEXT) + "|";
        EXPECT_EQ(texts(drawn, ten.m_cells[1]), dash) << "涨跌";
        EXPECT_EQ(texts(drawn, ten.m_cells[2]), dash) << "the per cent beside it";
        // The average prices and the trade count have nothing behind them yet.
        for (const CQuoteCell& c : ten.m_cells) {
            if (c.m_nFieldId == 65 || c.m_nFieldId == 63 || c.m_nFieldId == 60) {
                EXPECT_EQ(texts(drawn, c), dash) << "field " << c.m_nFieldId;
            }
        }
        EXPECT_EQ(CountColour(host, ten.m_rcArrow, crUp), 0);
        EXPECT_EQ(CountColour(host, ten.m_rcArrow, crDown), 0);
    }
    // A stock that opens flat has traded: its flat day reads 0.00.
    {
        blocktest::DrawnTexts drawn;
        Deliver(ten, ten.m_dwDataID, reply(10000, 0, 0));
        EXPECT_EQ(texts(drawn, ten.m_cells[2]), "%)|(0.00|");
        EXPECT_TRUE(PictureAt(host, ten.m_rcArrow, ten.m_rcArrow.right - 26, down)) << "up only for a rise";
    }
    Deliver(ten, ten.m_dwDataID, reply(10200, 200, 200));
    EXPECT_TRUE(PictureAt(host, ten.m_rcArrow, ten.m_rcArrow.right - 26, up));
}

// The board at a replayed moment shows the quote as it stood then: the
// newest entry taken at or before the time, never a later one (a minute's
// entry holds its last push, the recording ends at the wall clock), and
// before the first entry no quote but the known previous close.
TEST_F(QuoteBoardTest, ReplayShowsTheNewestEntryAtOrBeforeTheTime)
{
    CQuote10Block board;
    board.Init();
    board.SetStockId(600000);
    board.SetRect(900, 0, 1200, 760);
    board.AddData();
    board.BeginReplay();
    EXPECT_EQ(board.m_cells[0].m_fValue, 0);
    auto* pSet = dynamic_cast<CMinuteDataSet*>(board.m_pReplayData);
    ASSERT_NE(pSet, nullptr) << "the stock's intraday set";
    for (int i = 0; i < 3; ++i) {
        ReviewRecord r{};
        r.m_nValue0 = 600000;
        r.m_nTime = 93110 + 100 * i;  // taken ten seconds into each minute
        float v = 10.0f + i;
        std::memcpy(reinterpret_cast<BYTE*>(&r) + 20 + 4 * FIELD_LAST, &v, 4);
        v = 9.0f;
        std::memcpy(reinterpret_cast<BYTE*>(&r) + 20 + 4 * FIELD_PRECLOSE, &v, 4);
        pSet->AddRecord(&r);
    }

    struct Step
    {
        long nTime;
        float fLast;     // 0: no quote
        int nQuoteTime;  // the stock record's quote time after the step
        const char* pszLast;  // as the board prints it, NULL: dashes
        const char* pszWhy;
    };
    const Step steps[] = {
        {93050, 0, 0, nullptr, "before the first entry there is no quote"},
        {93109, 0, 0, nullptr, "the 09:31 entry was taken after 09:31:09"},
        {93150, 10.0f, 93110, "10.00", "the newest entry at or before the time, not the next one"},
        {93310, 12.0f, 93310, "12.00", "an entry of the very time"},
        {93209, 10.0f, 93110, "10.00", "an earlier time; the 09:32 entry's figures came later"},
        {93250, 11.0f, 93210, "11.00", "forward again"},
        {150000, 12.0f, 93310, "12.00", "after every entry the last one stands"},
        {93000, 0, 93310, nullptr, "back before the first entry the quote goes again"},
    };
    for (const Step& step : steps) {
        blocktest::DrawnTexts drawn;
        board.ReplayTo(step.nTime);
        EXPECT_FLOAT_EQ(board.m_cells[0].m_fValue, step.fLast) << step.pszWhy;
        if (step.fLast > 0) {
            EXPECT_FLOAT_EQ(board.m_cells[0].m_fBase, 9.0f) << step.pszWhy;
            EXPECT_EQ(pGoods->m_nQuoteTime, step.nQuoteTime) << step.pszWhy;
        }
        for (const char* pszPrice : {"10.00", "11.00", "12.00"}) {
            const bool bShown = step.pszLast && std::strcmp(step.pszLast, pszPrice) == 0;
            EXPECT_EQ(drawn.Has(pszPrice), bShown) << step.pszWhy << ": " << pszPrice;
        }
        // With no quote the average prices and the trade count are missing
        // as every other figure is, not "0.000" and "0"; the previous close
        // is known all the same.
        if (!step.pszLast) {
            EXPECT_FALSE(drawn.Has("0.000")) << step.pszWhy;
            EXPECT_TRUE(drawn.Has("9.00")) << step.pszWhy << ": 昨收";
            EXPECT_FLOAT_EQ(board.m_cells[static_cast<size_t>(CellIndexOf(board, FIELD_PRECLOSE))].m_fValue, 9.0f);
            for (const CQuoteCell& c : board.m_cells) {
                if (c.m_nFieldId != 65 && c.m_nFieldId != 63 && c.m_nFieldId != 60) continue;
                std::string cell;
                for (size_t i = 0; i < drawn.texts.size(); ++i)
                    if (c.m_rect.PtInRect(drawn.rects[i].CenterPoint())) cell += testsupport::U8(drawn.texts[i]);
                EXPECT_EQ(cell, testsupport::U8(CELL_DASH_TEXT)) << step.pszWhy << ": field " << c.m_nFieldId;
            }
        }
    }

    // No request goes out or is decoded while replaying.
    board.ReplayTo(93150);
    Deliver(board, board.m_dwDataID, Reply(600000, 10250, kQuote10Fields, QUOTE10_FIELD_COUNT));
    EXPECT_FLOAT_EQ(board.m_cells[0].m_fValue, 10.0f);
    board.EndReplay();
    EXPECT_FALSE(board.m_bReplay);
}

// A ten-level board lower than the view's faces need prints nothing over
// anything: its rows take faces no higher than a row. A title too narrow for
// the name at its place and the code apart moves the name left, and one too
// narrow even then keeps the name whole and leaves the code out.
TEST_F(QuoteBoardTest, LowAndNarrowTenLevelBoardsPrintNothingOverAnything)
{
    int nName = 0, nCode = 0;
    {
        CDC* pDC = host.GetDC();
        CFont* pOld = pDC->SelectObject(GetViewFont(VIEW_FONT_BOLD_VALUE));
        nName = pDC->GetTextExtent("浦发银行").cx;
        nCode = pDC->GetTextExtent(" 600000").cx;
        pDC->SelectObject(pOld);
        host.ReleaseDC(pDC);
    }
    // The name starts 3 pixels into the board at the least, the code ends 7
    // pixels before its right edge, 4 pixels apart.
    const int nBoth = nName + nCode + 14;
    struct Case
    {
        const char* pszWhat;
        CRect rc;
        bool bSmallFaces;
        bool bCode;
        bool bTitleOnly;  // narrower than the value columns need
    };
    const Case cases[] = {
        {"tall and wide", CRect(900, 0, 1200, 760), false, true, false},
        {"rows of 13 pixels", CRect(900, 0, 1200, 500), true, true, false},
        {"rows of 8 pixels", CRect(900, 0, 1200, 340), true, true, false},
        {"name moved left of the code", CRect(900, 0, 900 + nBoth + 20, 500), true, true, true},
        {"just wide enough for both", CRect(900, 0, 900 + nBoth, 500), true, true, true},
        {"too narrow for both", CRect(900, 0, 900 + nBoth - 1, 500), true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CQuote10Block ten;
        ten.Init();
        ten.SetStockId(600000);
        ten.SetRect(c.rc.left, c.rc.top, c.rc.right, c.rc.bottom);
        ten.AddData();
        Deliver(ten, ten.m_dwDataID, Reply(600000, 10500, kQuote10Fields, QUOTE10_FIELD_COUNT));
        blocktest::DrawnTexts drawn;
        Paint(ten);
        CRect rcArea = ten.m_rect;
        if (c.bTitleOnly) rcArea.bottom = rcArea.top + 1 + L2TitleCellHeight();
        EXPECT_EQ(drawn.Overprinted(rcArea), std::vector<std::string>{});
        EXPECT_EQ(ten.m_nSmallHeight > 0, c.bSmallFaces) << "rows of " << ten.m_nRowHeight;
        for (const CQuoteCell& cell : ten.m_cells) {
            EXPECT_EQ(cell.m_pFace != nullptr, c.bSmallFaces);
            if (cell.m_pFace) {
                EXPECT_LE(L2FontHeight(cell.m_pFace), ten.m_nRowHeight);
            }
        }
        ASSERT_TRUE(drawn.Has("浦发银行"));
        const CRect rcName = drawn.RectOf("浦发银行");
        EXPECT_GE(rcName.left, ten.m_rect.left + 1);
        EXPECT_LE(rcName.left + nName, ten.m_rect.right - 1) << "the name whole";
        EXPECT_EQ(drawn.Has(" 600000"), c.bCode);
    }
}

// The five-level board of a stock page in a window not maximised (1024x768 or
// 1366x768, restored) is lower than its 21 rows in the view's faces: its
// rows take faces no higher than a row and nothing prints over anything; a
// tall board keeps the view's faces.
TEST_F(QuoteBoardTest, ALowFiveLevelBoardPrintsNothingOverAnything)
{
    struct Case
    {
        const char* pszWhat;
        int nBottom;
        bool bSmallFaces;
    };
    const Case cases[] = {
        {"tall", 700, false},
        {"a restored window's", 300, true},
        {"rows of 8 pixels", 220, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CQuote5Block five;
        five.Init();
        five.SetStockId(600000);
        five.SetRect(900, 0, 1200, c.nBottom);
        five.AddData();
        Deliver(five, five.m_dwDataID, Reply(600000, 10500, kQuote5Fields, QUOTE5_FIELD_COUNT));
        blocktest::DrawnTexts drawn;
        Paint(five);
        ASSERT_TRUE(drawn.Has(" 卖五"));
        EXPECT_EQ(drawn.Overprinted(five.m_rect), std::vector<std::string>{});
        EXPECT_EQ(five.m_nSmallHeight > 0, c.bSmallFaces) << "rows of " << five.m_nRowHeight;
        for (const CQuoteCell& cell : five.m_cells) {
            EXPECT_EQ(cell.m_pFace != nullptr, c.bSmallFaces);
            if (cell.m_pFace) {
                EXPECT_LE(cell.m_rect.Height(), five.m_nRowHeight);
                EXPECT_LE(L2FontHeight(cell.m_pFace), five.m_nRowHeight);
            }
        }
    }
}

namespace {

// The boards at the sizes the stock page gives them: as large an image as
// the widest screen's page.
class QuoteBoardFitTest : public l2test::PaneTest
{
protected:
    QuoteBoardFitTest() : PaneTest(1920, 1000) {}

    // The view's faces the boards draw in, as the view makes them for a size
    // class of heights B (the values) and L (the title).
    void UseBoardFaces(int nB, int nL)
    {
        host.UseViewFaces(nB);
        auto make = [&](int nIndex, int nHeight, int nWeight, const char* pszFace) {
            host.m_fonts[nIndex].DeleteObject();
            host.m_fonts[nIndex].CreateFont(nHeight, 0, 0, 0, nWeight, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, pszFace);
        };
        make(VIEW_FONT_BOLD_VALUE, -(nB + 2), 700, "ARIAL");
        make(VIEW_FONT_PRICE, -(nB + 2), 400, "Arial");
        make(VIEW_FONT_ALT_NAME, -nL, 500, "楷体_GB2312");
    }
};

// The widest figures a field takes in the market, as a cell holds them
// (prices in yuan, volumes in shares, ratios in per cent), for a stock of
// four-digit prices and for a fund of three-decimal prices about 100.
std::vector<float> WidestFigures(short nField, bool bFund)
{
    const float fPrice = bFund ? 100.123f : 1234.56f;
    switch (nField) {
    case 24: return bFund ? std::vector<float>{10.012f, -10.012f} : std::vector<float>{112.23f, -112.23f};
    case 25: return {10.0f, -10.0f};
    case 5: return {2345678900.0f};                            // 23456789 hands
    case 26: return {99.99f, -99.99f, -100.0f, 100.0f};        // 委比
    case 27: return {987654300.0f, -987654300.0f};             // 委差, 9876543 hands
    case 62:
    case 64:
    case 28:
    case 21: return {987654300.0f};                            // 9876543 hands
    case 63:
    case 65: return {fPrice * 1000};                           // 均买, 均卖: three decimals
    case 60: return {123456.0f};                               // 总笔
    case 61: return {999900.0f};                               // 均笔, 9999 hands
    case 19: return {12345600.0f};                             // 现手, 123456 hands
    case 23: return {123.45f};                                 // 量比
    case -103: return {1234.56f};                              // 市盈
    case -104: return {88.88f};                                // 换手
    default: break;
    }
    const int nKind = GetFieldKind(nField);
    if (nKind == 1) return {fPrice};
    return {987654300.0f};                                     // a level's volume, 9876543 hands
}

}  // namespace

// Every cell of both boards holds the widest figure its field takes, one
// variant after another (a sign, -100.0 against 99.99), at the sizes the
// stock page gives the boards: maximised and restored on 1024x768, 1366x768
// and 1920x1080 screens and maximised on 1280x1024. No figure is cut by its
// cell, none runs into a label or another figure.
TEST_F(QuoteBoardFitTest, TheWidestFiguresShowWholeAtEveryProgramSize)
{
    testsupport::AddStock(510880, "红利ETF");
    struct Case
    {
        const char* pszWhat;
        CRect rc;  // the ten-level board's; the five-level one shares its right, top and bottom
        int nB, nL;
    };
    const Case cases[] = {
        {"1024x768 maximised", CRect(812, 32, 1014, 639), 14, 25},
        {"1024x768 restored", CRect(612, 32, 764, 523), 12, 21},
        {"1366x768 maximised", CRect(1085, 32, 1356, 639), 14, 25},
        {"1366x768 restored", CRect(812, 32, 1015, 494), 12, 21},
        {"1280x1024 maximised", CRect(1059, 32, 1276, 950), 14, 27},
        {"1920x1080 maximised", CRect(1693, 32, 1910, 951), 14, 27},
        {"1920x1080 restored", CRect(1144, 32, 1430, 737), 14, 25},
    };
    for (const Case& c : cases) {
        UseBoardFaces(c.nB, c.nL);
        const CSize cell = host.m_sizeChar;
        CQuote10Block ten;
        CQuote5Block five;
        CQuoteBoardBlock* boards[] = {&ten, &five};
        ten.Init();
        five.Init();
        ten.SetRect(c.rc.left, c.rc.top, c.rc.right, c.rc.bottom);
        five.SetRect(c.rc.right - 24 * cell.cx, c.rc.top, c.rc.right, c.rc.bottom - 10 * cell.cy + 3);
        for (const bool bFund : {false, true}) {
            for (CQuoteBoardBlock* pBoard : boards) {
                const bool bTen = pBoard == &ten;
                SCOPED_TRACE(std::string(c.pszWhat) + (bTen ? " ten-level" : " five-level") + (bFund ? " fund" : ""));
                pBoard->SetStockId(bFund ? 510880 : 600000);
                ASSERT_EQ(pBoard->m_cells[0].m_bThreeDecimals, bFund ? TRUE : FALSE);
                size_t nVariants = 1;
                for (const CQuoteCell& q : pBoard->m_cells)
                    nVariants = std::max(nVariants, WidestFigures(q.m_nFieldId, bFund).size());
                for (size_t v = 0; v < nVariants; ++v) {
                    for (CQuoteCell& q : pBoard->m_cells) {
                        const std::vector<float> figures = WidestFigures(q.m_nFieldId, bFund);
                        q.m_fValue = figures[std::min(v, figures.size() - 1)];
                        q.m_fBase = bFund ? 100.0f : 1122.33f;
                    }
                    testsupport::TextCheck check;
                    Paint(*pBoard);
                    EXPECT_EQ(check.Problems(), std::vector<std::string>{}) << "variant " << v;
                }
            }
        }
    }
}

// A reply redraws the cells, each filling its own background: the lines
// under the taller rows of the ten-level board and between the parts of the
// five-level board (in faces as high as its rows on a low board) stay whole
// under the figures.
TEST_F(QuoteBoardTest, RowLinesOutlastAReplysCells)
{
    CQuote10Block ten;
    PlaceBoard(ten, 812, 32, 1014, 639);
    CQuote5Block five;
    PlaceBoard(five, 600, 0, 890, 300);
    ASSERT_GT(five.m_nSmallHeight, 0) << "a low board";
    struct Board
    {
        CQuoteBoardBlock* pBoard;
        const short* pFields;
        int nCount;
        std::vector<int> lines;  // the rows of its lines
        COLORREF cr;
    };
    std::vector<int> tenLines, fiveLines;
    for (int r : {2, 3, 4, 14, 24, 25, 26}) tenLines.push_back(ten.m_rowTop[static_cast<size_t>(r)] + ten.m_rowHeight[static_cast<size_t>(r)] - 1);
    for (int r : {3, 4, 9, 10, 15}) fiveLines.push_back(five.RowTop(r) - 1);
    const Board boards[] = {{&ten, kQuote10Fields, QUOTE10_FIELD_COUNT, tenLines, g_colorTable[COLORIDX_SMALL_FRAME]},
                            {&five, kQuote5Fields, QUOTE5_FIELD_COUNT, fiveLines, g_colorTable[COLORIDX_LIST_FRAME]}};
    for (const Board& b : boards) {
        SCOPED_TRACE(b.pBoard == &ten ? "ten-level" : "five-level");
        b.pBoard->AddData();
        Paint(*b.pBoard);
        Deliver(*b.pBoard, b.pBoard->m_dwDataID, Reply(600000, 10500, b.pFields, b.nCount));
        const CRect& rc = b.pBoard->m_rect;
        for (int y : b.lines) {
            int nGaps = 0;
            for (int x = rc.left + 1; x < rc.right - 1; ++x) nGaps += host.Pixel(x, y) != b.cr;
            EXPECT_EQ(nGaps, 0) << "the line at " << y;
        }
    }
}

// The title line a reply or a replay step draws straight into the view is
// the one a whole paint draws: it fills its own ground first, so drawn again
// and again over itself its letters stay as thin as painted (drawn over
// themselves they thickened at every step, and the next whole paint thinned
// them again: the name flickered).
TEST_F(QuoteBoardTest, ARedrawnTitleIsTheWholePaintsTitle)
{
    CQuote10Block ten;
    PlaceBoard(ten, 812, 32, 1014, 639);
    CQuote5Block five;
    PlaceBoard(five, 500, 0, 790, 600);
    struct Board
    {
        CQuoteBoardBlock* pBoard;
        const short* pFields;
        int nCount;
        int nFirstRow;  // where the rows under the title start
    };
    const Board boards[] = {{&ten, kQuote10Fields, QUOTE10_FIELD_COUNT, ten.m_rowTop[0]},
                            {&five, kQuote5Fields, QUOTE5_FIELD_COUNT, five.RowTop(0)}};
    for (const Board& b : boards) {
        SCOPED_TRACE(b.pBoard == &ten ? "ten-level" : "five-level");
        CQuoteBoardBlock& board = *b.pBoard;
        const CRect& rc = board.m_rect;
        const QRect band(rc.left + 1, rc.top + 1, rc.Width() - 2, std::min(L2TitleCellHeight(), b.nFirstRow - rc.top - 1));
        board.AddData();
        Deliver(board, board.m_dwDataID, Reply(600000, 10500, b.pFields, b.nCount));
        Paint(board);
        const QImage whole = host.Image().copy(band);
        // Replies (the ten-level board redraws its title with each) and
        // replay steps (both boards do).
        for (int i = 0; i < 4; ++i) Deliver(board, board.m_dwDataID, Reply(600000, 10500, b.pFields, b.nCount));
        EXPECT_TRUE(host.Image().copy(band) == whole) << "after four replies";
        board.BeginReplay();
        auto* pSet = dynamic_cast<CMinuteDataSet*>(board.m_pReplayData);
        ASSERT_NE(pSet, nullptr);
        ReviewRecord r{};
        r.m_nValue0 = 600000;
        r.m_nTime = 93110;
        pSet->AddRecord(&r);
        Paint(board);
        const QImage replayed = host.Image().copy(band);
        for (long t : {93120L, 93130L, 93140L, 93150L}) board.ReplayTo(t);
        EXPECT_TRUE(host.Image().copy(band) == replayed) << "after four replay steps";
        board.EndReplay();
    }
}
