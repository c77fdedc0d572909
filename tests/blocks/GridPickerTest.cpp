// The stock grid's column layout (fitted, cut, two halves) and rows per
// page, its column scrolling and swallowed keys; the keyboard stock picker's
// grid, paging, cursor and opening; the self-selected list's numbering,
// Up and Down with the pointer following in client coordinates, and its
// double click.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "StockTestSupport.h"
#include "blocks/MenuEx.h"
#include "blocks/QuoteCell.h"
#include "blocks/SelfStockBlock.h"
#include "blocks/StockGridBlock.h"
#include "blocks/StockPages.h"
#include "blocks/StockPickBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"
#include "platform/Wnd.h"

namespace {

// Makes one record per field id, all of the same width. The caller owns the records and must clear
// them. The tests do so straight after SetFields and go on using the grid's fields, since the grid
// keeps its own.
CGridFieldArray Columns(const std::vector<short>& fields, short nWidth)
{
    CGridFieldArray out;
    for (short f : fields) {
        auto* p = new CGridField;
        p->m_nFieldId = f;
        p->m_nWidth = nWidth;
        out.push_back(p);
    }
    return out;
}

// Base of the grid and picker tests. The host belongs to the fixture, so the blocks made inside a
// test body are gone before it is destroyed.
class GridTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the tables and colours are then put back to a known
        // state, as both are global and outlive a test.
        AppFolderTest::SetUp();
        data_testing::ResetTables();
        DefaultColorScheme(g_colorTable);
    }
    blocktest::TestHost host{1280, 800};
};

TEST_F(GridTest, ColumnsWithoutFittingAreCutAtTheEdge)
{
    CStockGridBlock grid;
    grid.m_bFitColumns = FALSE;
    CGridFieldArray cols = Columns({-1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10);
    grid.SetFields(cols);
    ClearGridFields(cols);
    const int c = host.m_sizeChar.cx;
    grid.SetRect(0, 0, 640, 500);
    // The row numbers take the first 40 pixels, and the grid's own rectangle is moved right by as
    // much, so columns are measured from 40.
    EXPECT_EQ(grid.m_rcNumber, CRect(0, 0, 40, 500));
    EXPECT_EQ(grid.m_rect.left, 40);
    const int w = 10 * c + 10;
    int nShown = 0;
    for (size_t i = 0; i < grid.m_fields.size(); ++i) {
        const CGridField* f = grid.m_fields[i];
        // A column is ten characters plus 10 pixels wide, and column i ends at 40 + (i + 1) * w.
        // The limit is 640 - 21 = 619: a column that would pass it is pinned there and marked as
        // not shown.
        const int nRight = 40 + static_cast<int>(i + 1) * w;
        if (nRight <= 640 - 21) {
            EXPECT_EQ(f->m_nRight, nRight) << i;
            EXPECT_EQ(f->m_bShown, 1);
            ++nShown;
        } else {
            EXPECT_EQ(f->m_nRight, 619) << i;
            EXPECT_EQ(f->m_bShown, 0);
        }
    }
    // Makes sure that the width chosen really leaves some columns out, so that both branches above
    // were taken.
    EXPECT_LT(nShown, 10);
    EXPECT_TRUE(grid.m_bColumnsCut);
}

TEST_F(GridTest, FittedColumnsSpreadOverTheWidthAndTwoHalves)
{
    CStockGridBlock grid;
    CGridFieldArray cols = Columns({-1, 2, 3, 4}, 8);
    grid.SetFields(cols);
    ClearGridFields(cols);
    const int c = host.m_sizeChar.cx;
    grid.SetRect(0, 0, 1000, 500);
    // The first column keeps its own width of 8 characters plus 10 pixels; fitting applies to the
    // columns after it.
    const int nName = 8 * c + 10;
    EXPECT_EQ(grid.m_fields[0]->m_nRight, 40 + nName);
    // What is left after the 21 pixels and the first column is shared equally by the other three.
    // The last one runs to the edge, taking up the rounding of the division and the rest of the
    // space.
    const int avail = 1000 - 21 - (8 * c + 2);
    EXPECT_EQ(grid.m_fields[1]->m_nRight, 40 + nName + avail / 3);
    EXPECT_EQ(grid.m_fields[3]->m_nRight, 1000) << "the last column ends at the edge";
    EXPECT_FALSE(grid.m_bColumnsCut);
    // The flag alone moves nothing; the columns are laid out again by SetRect. They then end at
    // the middle of the grid's part, (40 + 1000) / 2 = 520.
    grid.m_bTwoHalves = TRUE;
    grid.SetRect(0, 0, 1000, 500);
    EXPECT_EQ(grid.m_fields[3]->m_nRight, 520) << "the middle";
}

TEST_F(GridTest, RowsPerPageKeepWithinOneAndFortyOne)
{
    const int h = host.m_sizeChar.cy + 11;
    const struct
    {
        int nHeight;
        int nRows;
    } cases[] = {{2 * h, 1}, {3 * h - 1, 1}, {10 * h, 8}, {100 * h, 41}};
    for (const auto& c : cases) {
        CStockGridBlock grid;
        grid.SetRect(100, 0, 900, c.nHeight);
        EXPECT_EQ(grid.m_nPageRows, c.nRows) << c.nHeight;
    }
}

TEST_F(GridTest, RowsFollowTheSectorAndKeysAreSwallowed)
{
    testsupport::AddStock(600000, "浦发银行");
    testsupport::AddStock(600036, "招商银行");
    CStockGridBlock grid;
    // The sector has to be chosen before Init, which fills the rows from it.
    grid.m_group.SetSystemGroup(1);
    CGridFieldArray cols = Columns({-1, 2, 3}, 8);
    grid.SetFields(cols);
    ClearGridFields(cols);
    grid.Init();
    ASSERT_EQ(grid.m_rows.size(), 2u);
    EXPECT_EQ(grid.m_rows[1]->m_nFullCode, 600036);
    EXPECT_EQ(grid.m_rows[1]->m_nIndex, 1);
    grid.SetRect(0, 0, 800, 400);
    grid.AddData();
    CSockData* p = host.m_pSocket->GetSockData(grid.m_dwDataID);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_header.wType, MSG_STOCK_GRID);
    // Enter, a letter and an unknown command are answered as handled though they do nothing here,
    // so they go no further. Esc is the exception.
    EXPECT_TRUE(grid.KeyDown(VK_RETURN));
    EXPECT_TRUE(grid.KeyDown('A'));
    EXPECT_FALSE(grid.KeyDown(VK_ESCAPE)) << "Esc is the view's, which leaves the screen";
    EXPECT_TRUE(grid.OnCommand(12345));
    blocktest::DrawnTexts drawn;
    CDC* pDC = host.GetDC();
    grid.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    EXPECT_TRUE(drawn.Has(" 序号"));
    // An empty sector says so.
    CStockGridBlock empty;
    empty.m_group.SetSystemGroup(2);
    empty.Init();
    empty.SetRect(0, 0, 800, 400);
    // The texts of the first grid are dropped, so the message found below can come from the empty
    // one alone.
    drawn.Clear();
    pDC = host.GetDC();
    empty.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    EXPECT_TRUE(drawn.Has("无设定之股票"));
}

TEST_F(GridTest, HorizontalScrollKeepsTheFirstColumn)
{
    CStockGridBlock grid;
    grid.m_bFitColumns = FALSE;
    CGridFieldArray cols = Columns({-1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10);
    grid.SetFields(cols);
    ClearGridFields(cols);
    grid.SetRect(0, 0, 640, 500);
    grid.Init();
    // Scrolling needs a second slot for a later column to move into.
    ASSERT_GT(grid.m_nSlotCount, 1);
    // Setting the position changes the scroll bar only; SyncColumns carries it over to the
    // columns.
    grid.m_hScroll.SetPos(1);
    grid.SyncColumns();
    // The first column stays in slot 0 at every position. At position 1 column 1 is skipped, and
    // the following columns move up one slot.
    EXPECT_EQ(grid.m_fields[0]->m_bShown, 1);
    EXPECT_EQ(grid.m_fields[1]->m_bShown, 0);
    EXPECT_EQ(grid.m_fields[2]->m_bShown, 1);
    EXPECT_EQ(grid.m_fields[2]->m_nLeft, grid.m_slotLeft[1]) << "column 2 takes column 1's slot";
}

class PickerTest : public GridTest
{
protected:
    // Adds n stocks with codes from 600000 upwards, named by their number, and loads them into the
    // picker. The stocks must be in the table before Init reads the sector.
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            CString strName;
            strName.Format("股%d", i);
            testsupport::AddStock(600000 + i, strName);
        }
        picker.m_group.SetSystemGroup(1);
        picker.Init();
    }
    CStockPickBlock picker;
};

TEST_F(PickerTest, PagesOfTheGrid)
{
    Fill(70);
    ASSERT_EQ(picker.StockCount(), 70);
    // Set by hand in place of a layout, so that the figures do not depend on the font: 64 cells a
    // page, and 70 stocks make two pages, starting at 0 and 64.
    picker.m_nRows = 8;
    picker.m_nCols = 8;
    EXPECT_TRUE(picker.KeyDown(VK_NEXT));
    EXPECT_EQ(picker.m_nPageStart, 64);
    // Page Down on the last page wraps to the first, and Page Up on the first wraps to the last.
    EXPECT_TRUE(picker.KeyDown(VK_NEXT));
    EXPECT_EQ(picker.m_nPageStart, 0);
    EXPECT_TRUE(picker.KeyDown(VK_PRIOR));
    EXPECT_EQ(picker.m_nPageStart, 64);
    EXPECT_TRUE(picker.KeyDown(VK_HOME));
    EXPECT_EQ(picker.m_nPageStart, 0);
    EXPECT_TRUE(picker.KeyDown(VK_END));
    EXPECT_EQ(picker.m_nPageStart, 64);
    EXPECT_FALSE(picker.KeyDown(VK_END)) << "no change falls through";
    // On the last page with six stocks Right from cell 5 and Down from 0 do nothing.
    picker.m_nCursor = 5;
    EXPECT_FALSE(picker.KeyDown(VK_RIGHT));
    picker.m_nCursor = 0;
    EXPECT_FALSE(picker.KeyDown(VK_DOWN));
    EXPECT_TRUE(picker.KeyDown(VK_RIGHT));
    EXPECT_EQ(picker.m_nCursor, 1);
    // The context items page like the keys.
    EXPECT_TRUE(picker.OnContextCommand(ID_PICK_FIRST_PAGE));
    EXPECT_EQ(picker.m_nPageStart, 0);
    EXPECT_EQ(picker.m_nCursor, 0) << "paging resets the cursor";
    EXPECT_TRUE(picker.OnContextCommand(ID_PICK_NEXT_PAGE));
    EXPECT_EQ(picker.m_nPageStart, 64);
    // An id that is not one of the picker's is answered with 0, so it can be offered elsewhere.
    EXPECT_EQ(picker.OnContextCommand(99), 0);
    CMenuEx menu;
    menu.CreatePopupMenu();
    picker.AppendContextMenu(&menu, CPoint());
    ASSERT_EQ(menu.GetMenuItemCount(), 5);
    EXPECT_EQ(menu.GetItem(1)->m_strText, CString("第一页"));
}

TEST_F(PickerTest, LayoutHitTestAndOpening)
{
    Fill(10);
    const int cw = host.m_sizeChar.cx, lh = host.m_sizeChar.cy, lh2 = host.m_sizeAlt.cy;
    picker.SetRect(0, 0, 1200, 700);
    // Cells repeat every 12 characters across and every two lines down; the height left for them
    // is 700 less four lines of the second font.
    EXPECT_EQ(picker.m_nCols, 1200 / cw / 12);
    EXPECT_EQ(picker.m_nRows, (700 - 4 * lh2) / lh / 2);
    // Cell 1 starts after a margin of two characters and one step of 12. The cell itself is 8
    // characters wide and one line high, which leaves gaps between cells.
    const CRect rc = picker.GetCellRect(1);
    EXPECT_EQ(rc, CRect(2 * cw + 12 * cw, 2 * lh2 + lh / 2, 2 * cw + 12 * cw + 8 * cw, 2 * lh2 + lh / 2 + lh));
    EXPECT_EQ(picker.HitTest(rc.TopLeft()), 1);
    // A point in the gap belongs to no cell and gives -1.
    EXPECT_EQ(picker.HitTest(CPoint(rc.right + 1, rc.top)), -1);
    // Releasing the button over cell 1 opens its stock at once, the second in the table: 600001.
    picker.LButtonUp(CPoint(rc.left + 1, rc.top + 1));
    auto* pPage = dynamic_cast<CStockPage*>(host.m_shown.back().get());
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, 600001);
    EXPECT_EQ(host.m_screens.back(), SCREEN_STOCK_PAGE);
    // A tiny block still lays out one row and one column.
    picker.SetRect(0, 0, 5, 5);
    EXPECT_EQ(picker.m_nRows, 1);
    EXPECT_EQ(picker.m_nCols, 1);
}

TEST_F(PickerTest, CellsAlternateLikeAChessboard)
{
    Fill(4);
    picker.SetRect(0, 0, 1200, 700);
    blocktest::DrawnTexts drawn;
    CDC* pDC = host.GetDC();
    picker.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    auto colourOf = [&](const char* psz) { return drawn.ColourOf(psz); };
    EXPECT_EQ(colourOf("选择股票"), g_colorTable[COLORIDX_SYSTEM_HINT]);
    // Neighbouring cells take different colours: cell 0 the frame's, cell 1 the stock name's.
    EXPECT_EQ(colourOf("股0"), g_colorTable[COLORIDX_FRAME]);
    EXPECT_EQ(colourOf("股1"), g_colorTable[COLORIDX_STOCK_NAME]);
    // The empty sector's title.
    CStockPickBlock empty;
    // No Init has run, so there is no stock to open and no page to turn to; both keys are left
    // unhandled.
    empty.SetRect(0, 0, 1200, 700);
    EXPECT_FALSE(empty.KeyDown(VK_RETURN));
    EXPECT_FALSE(empty.KeyDown(VK_NEXT));
}

TEST_F(PickerTest, IndexSectorOpensTheIndexPage)
{
    data_testing::ResetTables();
    GetDataTables().SeedIndexStocks();
    picker.m_group.SetSystemGroup(11);
    picker.Init();
    ASSERT_GT(picker.StockCount(), 0);
    picker.SetRect(0, 0, 1200, 700);
    // This mode opens a stock's history, which the host reports through m_bHisMode once Enter is
    // pressed.
    picker.m_nOpenMode = 1;
    // The host's answer for the code, 4 here, decides the kind of index page that is opened.
    host.m_indexListType = [](const CString&) { return 4; };
    blocktest::PageFactory pages;
    EXPECT_TRUE(picker.KeyDown(VK_RETURN));
    EXPECT_TRUE(host.m_bHisMode);
    ASSERT_EQ(host.m_screens.back(), SCREEN_INDEX_PAGE);
    EXPECT_EQ(host.m_shown.back()->m_nPageKind, 4);
    // No index page for the code: nothing opens, still answered.
    host.m_indexListType = nullptr;
    // The count is taken first, as the page opened above is still in the list; it must not grow.
    const size_t nShown = host.m_shown.size();
    EXPECT_TRUE(picker.KeyDown(VK_RETURN));
    EXPECT_EQ(host.m_shown.size(), nShown);
}

class SelfStockTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        // The row, the code and the keyed flag are globals shared by the tests, so each test
        // starts from the first row with nothing keyed.
        g_nSelfStockRow = 0;
        g_nSelfStockCode = 0;
        g_bSelfStockKeyed = 0;
        testsupport::AddStock(600000, "浦发银行");
        testsupport::AddStock(600036, "招商银行");
        testsupport::AddStock(1000001, "平安银行");
        list.m_group.SetSystemGroup(0);
        list.Init();
        list.SetRect(0, 0, 1000, 600);
    }
    CSelfStockBlock list;
};

TEST_F(SelfStockTest, NumbersStartAtOneHundred)
{
    ASSERT_EQ(list.GetStockCount(), 3);
    blocktest::DrawnTexts drawn;
    CDC* pDC = host.GetDC();
    list.Draw(pDC, TRUE);
    host.ReleaseDC(pDC);
    // The label is the row's index plus 100, so three stocks are numbered 100 to 102.
    for (const char* psz : {"100", "101", "102", "  序号"})
        EXPECT_TRUE(drawn.Has(psz)) << psz;
    ASSERT_EQ(list.m_numberCells.size(), 3u);
    EXPECT_EQ(list.m_numberCells[0]->rect.left, 0);
    EXPECT_EQ(list.m_numberCells[0]->rect.right, 40);
}

TEST_F(SelfStockTest, UpAndDownWrapAndMoveThePointerInClientCoordinates)
{
    // From row 0 of three, Up wraps to row 2. The key also records the stock's code and the fact
    // that a key made the choice.
    EXPECT_EQ(list.KeyDown(VK_UP), 1);
    EXPECT_EQ(g_nSelfStockRow, 2) << "up from the first goes to the last";
    EXPECT_EQ(g_bSelfStockKeyed, 1);
    EXPECT_EQ(g_nSelfStockCode, 1000001);
    ASSERT_EQ(host.m_cursorMoves.size(), 1u);
    // The pointer is sent to the middle of the newly chosen row, so that pointer and highlight
    // agree.
    const CRect rc = list.m_rowPool[2]->m_rect;
    EXPECT_EQ(host.m_cursorMoves[0], CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2))
        << "the view is given client coordinates, which it converts";
    EXPECT_EQ(list.KeyDown(VK_DOWN), 1);
    EXPECT_EQ(g_nSelfStockRow, 0) << "down from the last goes to the first";
    // Enter and Tab are left unhandled by the list and must not change the row.
    EXPECT_EQ(list.KeyDown(VK_RETURN), 0);
    EXPECT_EQ(list.KeyDown(VK_TAB), 0);
    EXPECT_EQ(g_nSelfStockRow, 0);
}

TEST_F(SelfStockTest, DoubleClickOpensTheCompositePage)
{
    blocktest::PageFactory pages;
    // The row is set directly; the stock opened is the one at this index, 600036.
    list.m_nSelRow = 1;
    list.LButtonDblClk(CPoint(10, 10));
    ASSERT_EQ(host.m_screens.back(), SCREEN_STOCK_COMPOSITE);
    CBlockBase* pPage = host.m_shown.back().get();
    EXPECT_EQ(pPage->m_nPageKind, blocktest::PageFactory::PAGE_KIND_COMPOSITE);
    EXPECT_EQ(pPage->m_nStockId, 600036);
}

}  // namespace
