// The multi-stock screen (layouts, paging, selection, opening a stock) and
// the composite stock page (layout, focus, keys).
#include <gtest/gtest.h>

#include <memory>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "PicPageTestSupport.h"
#include "StockTestSupport.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "charts/history/HisPicChart.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "news/NewsTabBlock.h"
#include "pages/CompositePage.h"
#include "pages/MultiStockBlock.h"
#include "platform/Wnd.h"

namespace {

// Both suites of this file run on this fixture. Each test gets its own host, tables and colours,
// and the blocks are locals of the test body, so they are destroyed before TearDown takes the host
// away.
class MultiStockTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        blocktest::EnsureApp();
        // The tables are global and outlive a test. Show looks a code up before adding it, so
        // stocks left by an earlier test would change what it builds on.
        data_testing::ResetTables();
        // The colours are loaded before anything is drawn; SelectionFrameIsDrawn compares a pixel
        // with an entry of this same table.
        DefaultColorScheme(g_colorTable);
        host = std::make_unique<blocktest::TestHost>(1000, 800);
        // Layouts measure in character cells, so the size is fixed here to make the expected
        // rectangles exact. LayoutAndChildren sets another height to check that dependence.
        host->m_sizeChar = CSize(8, 16);
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp: the host was made after the base fixture's
        // setup, so it goes before the base tears down.
        host.reset();
        AppFolderTest::TearDown();
    }
    // The self-selected sector with n stocks 600000, 600001, ... in that
    // order, written to its file, which Init loads.
    void Show(CMultiStockBlock& block, int nStocks)
    {
        CStockGroup group;
        group.m_strClass = SELF_GROUP_CLASS;
        group.m_strName = "自选股";
        for (int i = 0; i < nStocks; ++i) {
            // A stock already in the tables is reused. ScreensOfASectorFollowItsFile adds its
            // stocks first and relies on this.
            CGoods* p = GetDataTables().FindStock(600000 + i);
            group.m_arStocks.push_back(p ? p : testsupport::AddStock(600000 + i, "股票"));
            // Codes and stock pointers are parallel arrays, so both grow together in the same
            // order.
            group.m_arCodes.push_back(static_cast<DWORD>(600000 + i));
        }
        ASSERT_TRUE(group.Save());
        block.m_group.m_strClass = group.m_strClass;
        block.m_group.m_strName = group.m_strName;
        block.Init();
        ASSERT_EQ(static_cast<int>(block.m_group.m_arStocks.size()), nStocks);
        // The area equals the host's 1000 x 800, so block coordinates are also the pixels read
        // from its image.
        block.SetRect(0, 0, 1000, 800);
    }

    std::unique_ptr<blocktest::TestHost> host;
};

TEST_F(MultiStockTest, LayoutsGiveTheirCellsAndCharts)
{
    // The last column is cell 1, the second in the top row, inset by one pixel on each side. With
    // three columns, 1000 / 3 = 333 and 800 / 3 = 266 in whole numbers, so it runs from 333 + 1 =
    // 334 to 666 - 1 = 665 and ends at 266 - 1 = 265.
    const struct
    {
        short nLayout;
        int nCells;
        short nPaneMode;
        size_t nQuoteCells;
        CRect rcCell1;
    } cases[] = {{0, 4, 7, 4, {501, 1, 999, 399}}, {1, 9, 9, 3, {334, 1, 665, 265}}, {2, 16, 9, 3, {251, 1, 499, 199}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nLayout);
        data_testing::ResetTables();
        CMultiStockBlock block;
        // Set before Show, because the charts it builds depend on the layout.
        block.m_nLayout = c.nLayout;
        // Twenty stocks are more than the largest layout's 16 cells, so no case has an empty cell.
        Show(block, 20);
        ASSERT_EQ(static_cast<int>(block.m_charts.size()), c.nCells);
        const CMinuteChartBlock& chart = *block.m_charts[1];
        EXPECT_EQ(chart.m_nLayoutMode, c.nPaneMode);
        EXPECT_EQ(chart.m_bFrame, 0);
        EXPECT_EQ(chart.m_bRightAxis, 0);
        EXPECT_EQ(chart.m_bTimeAxis, 0);
        EXPECT_EQ(chart.m_quoteCells.size(), c.nQuoteCells);
        EXPECT_EQ(chart.m_rect, c.rcCell1);
        EXPECT_EQ(chart.m_nStockId, 600001);
    }
}

TEST_F(MultiStockTest, PagingWrapsThroughTheSector)
{
    CMultiStockBlock block;
    Show(block, 10);
    // Ten stocks at four a page start pages at 0, 4 and 8. The next start would be 12, past the
    // end, so the third Page Down returns to 0, and Page Up from there goes to 8.
    EXPECT_EQ(block.KeyDown(VK_NEXT), TRUE);
    EXPECT_EQ(block.m_nFirst, 4);
    EXPECT_EQ(block.KeyDown(VK_NEXT), TRUE);
    EXPECT_EQ(block.m_nFirst, 8);
    EXPECT_EQ(block.CellStock(0), 600008);
    // Cell 2 would be stock 8 + 2 = 10, one past the last index, 9.
    EXPECT_EQ(block.CellStock(2), -1) << "beyond the sector's end";
    // With cells 500 wide and 400 high, the point lies in column 0 of row 1, which is cell 2.
    EXPECT_EQ(block.HitCell(CPoint(10, 500)), -1) << "an empty cell cannot be selected";
    EXPECT_EQ(block.KeyDown(VK_NEXT), TRUE);
    EXPECT_EQ(block.m_nFirst, 0);
    EXPECT_EQ(block.KeyDown(VK_PRIOR), TRUE);
    EXPECT_EQ(block.m_nFirst, 8) << "the last page";

    CMultiStockBlock small;
    data_testing::ResetTables();
    Show(small, 4);
    // Four stocks fill exactly one page, so there is nowhere to turn and the key is reported as
    // not handled.
    EXPECT_EQ(small.KeyDown(VK_NEXT), FALSE);
    EXPECT_EQ(small.m_nFirst, 0);
    // The context menu pages like the keys.
    EXPECT_EQ(small.OnContextCommand(CMD_MULTI_PAGE_DOWN), FALSE);
}

TEST_F(MultiStockTest, HomeEndAndMenuChangeTheLayout)
{
    CMultiStockBlock block;
    Show(block, 20);
    // Both keys are tried across the ends of the range: Home goes from layout 0 to 2, End from 2
    // back to 0.
    EXPECT_EQ(block.KeyDown(VK_HOME), TRUE);
    EXPECT_EQ(block.m_nLayout, 2);
    EXPECT_EQ(block.m_charts.size(), 16u);
    EXPECT_EQ(block.KeyDown(VK_END), TRUE);
    EXPECT_EQ(block.m_nLayout, 0);
    EXPECT_EQ(block.m_charts.size(), 4u);
    // The address is kept only to be compared: the same chart object after the command means the
    // charts were left alone.
    const CMinuteChartBlock* pFirst = block.m_charts[0].get();
    EXPECT_EQ(block.OnContextCommand(CMD_MULTI_LAYOUT_4), TRUE);
    EXPECT_EQ(block.m_charts[0].get(), pFirst) << "the current layout is not rebuilt";
    EXPECT_EQ(block.OnContextCommand(CMD_MULTI_LAYOUT_9), TRUE);
    EXPECT_EQ(block.m_charts.size(), 9u);
    // A command the block does not know must return FALSE.
    EXPECT_EQ(block.OnContextCommand(34099), FALSE);
}

TEST_F(MultiStockTest, ArrowsMoveTheSelectionAndEnterOpensTheStock)
{
    CMultiStockBlock block;
    // Three stocks in two columns leave cell 3, at the bottom right, empty. The selection starts
    // at cell 0.
    Show(block, 3);
    EXPECT_EQ(block.KeyDown(VK_RIGHT), TRUE);
    EXPECT_EQ(block.m_nSelected, 1);
    EXPECT_EQ(block.KeyDown(VK_RIGHT), FALSE) << "the last cell of the row";
    EXPECT_EQ(block.KeyDown(VK_DOWN), FALSE) << "cell 3 has no stock";
    EXPECT_EQ(block.KeyDown(VK_LEFT), TRUE);
    // From cell 0 the cell below is 0 + 2 = 2, which holds the third stock.
    EXPECT_EQ(block.KeyDown(VK_DOWN), TRUE);
    EXPECT_EQ(block.m_nSelected, 2);
    // Moving the mouse is enough to select: x 600 is in column 1 and y 100 in row 0, so cell 1 is
    // chosen without a click.
    block.MouseMove(CPoint(600, 100));
    EXPECT_EQ(block.m_nSelected, 1);
    block.LButtonUp(CPoint(600, 100));
    ASSERT_EQ(host->m_screens.size(), 1u);
    EXPECT_EQ(host->m_screens.back(), SCREEN_STOCK_PAGE);
    auto* pPage = dynamic_cast<CStockPage*>(host->m_shown.back().get());
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, 600001);
    // Opening from here gives chart mode 0, while a double click on the composite page's K-line
    // gives 1.
    EXPECT_EQ(pPage->m_nChartMode, 0);
    block.LButtonUp(CPoint(600, 500));  // an empty cell
    // The count is still the one from the click before, so the empty cell opened nothing.
    EXPECT_EQ(host->m_screens.size(), 1u);
}

TEST_F(MultiStockTest, SelectionFrameIsDrawn)
{
    CMultiStockBlock block;
    Show(block, 4);
    CDC* pDC = host->GetDC();
    block.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    const QImage img = host->Image();
    // Row 0 is free for the frame because the charts start one pixel in. The mask drops the alpha
    // byte, and the colour is rebuilt from its parts because COLORREF keeps red in the low byte
    // and QRgb keeps it in the third.
    EXPECT_EQ(img.pixel(200, 0) & 0xFFFFFF, static_cast<QRgb>(
                  qRgb(GetRValue(g_colorTable[COLORIDX_FRAME]), GetGValue(g_colorTable[COLORIDX_FRAME]),
                       GetBValue(g_colorTable[COLORIDX_FRAME])) & 0xFFFFFF));
}

// Adds nothing to the fixture; it gives the composite page's tests a suite name of their own while
// they share its host and Show.
class CompositeTest : public MultiStockTest
{
};

TEST_F(CompositeTest, LayoutAndChildren)
{
    testsupport::AddStock(600000, "浦发银行");
    CStockPageBlock page;
    page.SetStockId(600000);
    page.Init();
    // Changed after Init but before SetRect, which must read the current size: height 15 gives a
    // caption unit of 16, and the strip is two units, 32.
    host->m_sizeChar = CSize(8, 15);
    page.SetRect(0, 0, 800, 640);
    EXPECT_EQ(page.m_nCaptionUnit, 16);
    EXPECT_EQ(page.m_rcStrip, CRect(0, 0, 800, 32));
    // Right and bottom edges are exclusive, so the chart ends at column 295 and the K-line starts
    // at 297. Column 296 is left for the separator checked below, as row 412 is between the upper
    // and lower areas.
    EXPECT_EQ(page.m_rcChart, CRect(0, 32, 296, 412));
    EXPECT_EQ(page.m_rcNews, CRect(0, 413, 296, 640));
    EXPECT_EQ(page.m_rcKLine, CRect(297, 32, 800, 412));
    EXPECT_EQ(page.m_rcList, CRect(297, 413, 800, 640));
    ASSERT_TRUE(page.m_pChart && page.m_pIndexQuote && page.m_pKLine && page.m_pNews && page.m_pList);
    EXPECT_EQ(page.m_pChart->m_nStockId, 600000);
    EXPECT_EQ(page.m_pIndexQuote->m_nStockId, 600000);
    EXPECT_EQ(page.m_pIndexQuote->m_nLayout, INDEX_LAYOUT_STOCK_HEADER);
    EXPECT_EQ(page.m_pList->m_group.m_strName, CString("自选股"));
    // No self-selected stock: the K-line chart and the news show the page's
    // own stock, and a double-click on the K-line opens its single-stock page.
    EXPECT_EQ(page.m_nStockId, 600000);
    EXPECT_EQ(page.m_pKLine->m_nStockId, 600000);
    EXPECT_EQ(page.m_pNews->m_nStockId, 600000);
    page.LButtonDblClk(page.m_rcKLine.CenterPoint());
    ASSERT_EQ(host->m_shown.size(), 1u);
    auto* pOpened = dynamic_cast<CStockPage*>(host->m_shown.front().get());
    ASSERT_NE(pOpened, nullptr);
    EXPECT_EQ(pOpened->m_nStockId, 600000);
    EXPECT_EQ(pOpened->m_nChartMode, 1) << "the K-line as its main chart";
    host->m_shown.clear();
    // A double-click on the news opens the viewer over the page's news
    // block; mouse moves then stop until another page clears the flag.
    {
        // The page is not handed this host, yet its viewer request arrives here. The braces end
        // its life before the drawing below, which uses the fixture's host.
        pagetest::TestPageHost pages;
        // Cleared first so that TRUE afterwards can come only from the double click.
        CStockPageBlock::s_bPopupShown = FALSE;
        page.LButtonDblClk(page.m_rcNews.CenterPoint());
        EXPECT_TRUE(pages.m_bViewerShown);
        EXPECT_EQ(pages.m_pViewerNews, page.m_pNews.get());
        EXPECT_TRUE(CStockPageBlock::s_bPopupShown);
        // The flag is static and outlives the page; left set, it would stop the mouse moves that
        // later tests depend on.
        CStockPageBlock::s_bPopupShown = FALSE;
    }

    CDC* pDC = host->GetDC();
    page.Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    const QImage img = host->Image();
    // This separator lies in the strip's own last row, 31, so the areas below start at 32 without
    // a gap.
    EXPECT_EQ(img.pixel(500, 31) & 0xFFFFFF, qRgb(170, 0, 0) & 0xFFFFFF) << "the separator below the strip";
    EXPECT_EQ(img.pixel(296, 500) & 0xFFFFFF, qRgb(170, 0, 0) & 0xFFFFFF) << "the separator right of the chart";
}

TEST_F(CompositeTest, TabCyclesTheFocusAndHomeEndRebuild)
{
    testsupport::AddStock(600000, "浦发银行");
    CStockPageBlock page;
    page.SetStockId(600000);
    page.Init();
    page.SetRect(0, 0, 800, 640);
    EXPECT_EQ(page.KeyDown(VK_TAB), FALSE) << "no area has the focus yet";
    // The mouse gives the first focus; Tab only moves one that already exists.
    page.MouseMove(CPoint(100, 100));
    EXPECT_EQ(page.GetFocus(), CStockPageBlock::FOCUS_CHART);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(page.KeyDown(VK_TAB), TRUE);
    EXPECT_EQ(page.GetFocus(), CStockPageBlock::FOCUS_NEWS);
    ASSERT_FALSE(host->m_cursorMoves.empty());
    // Tab takes the cursor along to the centre of the new area, so the pointer and the focus
    // agree.
    EXPECT_EQ(host->m_cursorMoves.back(), page.m_rcNews.CenterPoint());

    page.m_pChart->m_nCursor = 5;  // a mark the old chart carries
    EXPECT_EQ(page.KeyDown(VK_HOME), TRUE);
    EXPECT_EQ(page.m_nModeCode, 22);
    // The chart is read through the page again because Home replaces it; -1 is the value of a new
    // chart, so the mark of 5 went with the old one.
    EXPECT_EQ(page.m_pChart->m_nCursor, -1) << "rebuilt";
    EXPECT_EQ(page.KeyDown(VK_END), TRUE);
    EXPECT_EQ(page.m_nModeCode, 0);
    // Page Up on the composite index is not the page's.
    page.m_nStockId = 1;
    EXPECT_EQ(page.KeyDown(VK_PRIOR), FALSE);
}

}  // namespace

namespace {

// The sector's file changed elsewhere (a dialog, another list): the screens
// that show it follow at once - 多股同列 on the screen, 个股综合分析's list, a
// stock page's Page Down - and a renamed sector keeps its stocks.
TEST_F(CompositeTest, ScreensOfASectorFollowItsFile)
{
    // All the codes written to the file later are known to the tables beforehand, among them
    // 600004, which the sector does not hold at first.
    for (int i = 0; i < 6; ++i) testsupport::AddStock(600000 + i, "股票");
    CMultiStockBlock multi;
    // Comes before the page and the stock group are set up, since it writes the file that both of
    // them load.
    Show(multi, 2);
    CStockPageBlock page;
    page.SetStockId(600000);
    page.Init();
    page.SetRect(0, 0, 800, 640);
    CStockPage stock;
    stock.m_groupSH.m_strClass = SELF_GROUP_CLASS;
    stock.m_groupSH.m_strName = "自选股";
    // This page is never initialised or laid out; loading its group is enough for it to follow the
    // file.
    stock.m_groupSH.LoadGroup();
    ASSERT_EQ(page.m_pList->m_group.m_arStocks.size(), 2u);
    ASSERT_EQ(multi.CellStock(2), -1);
    // Taken after the first layout and before any change to the file, for the last check.
    const CRect rcList = page.m_pList->m_rect;

    // Nothing is refreshed or pumped between the write and the checks, so the screens must have
    // been updated by the time the call returns.
    ASSERT_TRUE(WriteGroupFile(SELF_GROUP_CLASS, "自选股", {600000, 600001, 600004}));
    EXPECT_EQ(multi.CellStock(2), 600004) << "多股同列 shows the added stock";
    EXPECT_EQ(page.m_pList->m_group.m_arStocks.size(), 3u) << "个股综合分析's list";
    // The next code is the next entry in the sector's order, not the next number, so 600002 and
    // 600003 are passed over.
    EXPECT_EQ(stock.m_groupSH.GetNextCode(600001), 600004) << "Page Down walks the file";

    ASSERT_TRUE(RenameGroupFile(SELF_GROUP_CLASS, "自选股", "甲组"));
    // The groups held by the screens must take the new name as well as keep their three stocks,
    // since the name is what ties them to the file.
    for (const CStockGroup* p : {&multi.m_group, &page.m_pList->m_group, &stock.m_groupSH}) {
        EXPECT_EQ(p->m_strName, "甲组");
        EXPECT_EQ(p->m_arStocks.size(), 3u);
    }
    EXPECT_EQ(multi.CellStock(2), 600004);
    // Taking the band off an already reduced rectangle would move an edge, so equality shows that
    // the new layout started from the full area.
    EXPECT_EQ(page.m_pList->m_rect, rcList) << "laid out again in its place, its numbers' band once";
}

}  // namespace
