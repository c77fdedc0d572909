// Layout of the quote list, and keys, mouse and wheel routed as the list
// routes them: paging, selection, header sorting, column scrolling and
// opening a stock.
#include "QuoteListFixture.h"

#include "blocks/QuoteCell.h"
#include "blocks/StockPages.h"
#include "data/GoodsFields.h"

using namespace blocktest;

namespace {

// Adds the points to click at, worked out from the list's current layout. They are valid only
// after the list has been laid out, and a change of size or column scrolling calls for new ones.
class QuoteListInputTest : public QuoteListFixture
{
protected:
    // The centre of a visible row.
    static CPoint RowPoint(const CQuoteListBlock& list, int nVisible)
    {
        const CRect rc = list.GetRowRect(nVisible);
        // Only the height is centred; across, the point is a fixed 30 pixels into the row.
        return CPoint(rc.left + 30, (rc.top + rc.bottom) / 2);
    }
    // The centre of a column's caption.
    static CPoint CaptionPoint(const CQuoteListBlock& list, int nColumn)
    {
        // A hidden column has equal left and right edges, so the point is useful only for a column
        // that is showing.
        const CGridField* f = list.m_fields[static_cast<size_t>(nColumn)];
        // The captions fill the first row height of the list, so half a row below its top is their
        // middle.
        return CPoint((f->m_nLeft + f->m_nRight) / 2, list.m_rect.top + list.m_nRowHeight / 2);
    }
};

TEST_F(QuoteListInputTest, LayoutOfRowNumbersRowsAndPages)
{
    AddStocks(5);
    CStockListBlock list;
    list.m_group.SetSystemGroup(2);
    Show(list, CRect(30, 0, 1000, 600));
    EXPECT_EQ(list.m_rcNumbers, CRect(30, 0, 70, 600));
    EXPECT_EQ(list.m_rect.left, 70);
    EXPECT_EQ(list.m_fields[0]->m_nLeft, 70) << "the columns start after the row numbers";
    EXPECT_EQ(list.m_nRowHeight, host.GetCharSize(FALSE).cy + 11);

    const int h = list.m_nRowHeight;
    list.SetRect(30, 0, 1000, 600);
    // The captions take one row height and one more row is left out. The result is held between 1
    // and 41, so even a very low list has a page of one row.
    EXPECT_EQ(list.m_nRowsPerPage, std::min(41, std::max(1, (600 - h) / h - 1)));
    list.SetRect(30, 0, 1000, 5000);
    EXPECT_EQ(list.m_nRowsPerPage, 41);
    // A fixed page is 30 rows whatever the height. The flag is set before SetRect, since that call
    // works out the page.
    list.m_bFixedPage = TRUE;
    list.SetRect(30, 0, 1000, 600);
    EXPECT_EQ(list.m_nRowsPerPage, 30);
}

TEST_F(QuoteListInputTest, RowsPerPageForATwentyFourPixelRow)
{
    AddStocks(1);
    CStockListBlock list;
    // The character height must be set before SetRect, which derives the row height from it.
    host.m_sizeChar.cy = 13;  // row height 13 + 11 = 24
    list.SetRect(0, 0, 1000, 600);
    EXPECT_EQ(list.m_nRowHeight, 24);
    EXPECT_EQ(list.m_nRowsPerPage, 23) << "(600 - 24) / 24 - 1";
}

TEST_F(QuoteListInputTest, FixedWidthLayoutHidesWhatDoesNotFit)
{
    AddStocks(3);
    auto list = MakeList(CRect(0, 0, 1900, 700));
    EXPECT_FALSE(list->m_bHScroll) << "ten default columns fit a wide list";
    for (const CGridField* f : list->m_fields) EXPECT_TRUE(f->m_bShown);
    // A column is ten characters wide plus 10 pixels.
    EXPECT_EQ(list->m_fields[0]->m_nRight - list->m_fields[0]->m_nLeft, 10 * host.GetCharSize(FALSE).cx + 10);

    auto narrow = MakeList(CRect(0, 0, 600, 700));
    EXPECT_TRUE(narrow->m_bHScroll);
    EXPECT_FALSE(narrow->m_fields.back()->m_bShown);
    EXPECT_EQ(narrow->m_fields.back()->m_nLeft, narrow->m_fields.back()->m_nRight);
    // Right scrolls the columns while the last one is hidden; Left back.
    const int nShownBefore = narrow->m_nShownCols;
    // KeyDown returns 1 when the list used the key and 0 when it left it alone.
    EXPECT_EQ(narrow->KeyDown(VK_RIGHT), 1);
    EXPECT_EQ(narrow->m_nFirstCol, 1);
    // The first column is fixed, so m_nFirstCol counts the columns scrolled away behind it: at 1,
    // column 0 is followed by column 2.
    EXPECT_FALSE(narrow->m_fields[1]->m_bShown) << "column 1 is scrolled off";
    EXPECT_TRUE(narrow->m_fields[0]->m_bShown) << "the first column stays";
    EXPECT_EQ(narrow->KeyDown(VK_LEFT), 1);
    EXPECT_EQ(narrow->m_nFirstCol, 0);
    EXPECT_EQ(narrow->KeyDown(VK_LEFT), 0) << "nothing to scroll: the view may use the key";
    EXPECT_EQ(nShownBefore, narrow->m_nShownCols);
}

TEST_F(QuoteListInputTest, PagingWrapsAtBothEnds)
{
    AddStocks(70);
    auto list = MakeList();
    const int p = list->m_nRowsPerPage;
    EXPECT_EQ(list->KeyDown(VK_PRIOR), 1);
    // The last screen is a full one counted back from the end, not a multiple of the page: with 23
    // rows a page it starts at 70 - 23 = 47.
    EXPECT_EQ(list->m_nFirstRow, 70 - p) << "Page Up on the first page goes to the last full screen";
    EXPECT_EQ(list->KeyDown(VK_NEXT), 1);
    EXPECT_EQ(list->m_nFirstRow, 0) << "Page Down on the last page goes back to row 0";
    EXPECT_EQ(list->KeyDown(VK_NEXT), 1);
    EXPECT_EQ(list->m_nFirstRow, p);
    EXPECT_EQ(list->m_nEndRow, 2 * p);
    // The selection moves along with the page, to its first row.
    EXPECT_EQ(list->m_nSel, p);
    EXPECT_EQ(list->m_vScroll.GetPos(), p);
    // The request follows the page.
    const CSockData* pData = Record(*list);
    // Numbers go high byte first. In the request each field stands two bytes further on than in
    // the echo the fixture builds for a reply: the first row is at 11 and 12 here, at 9 and 10
    // there.
    EXPECT_EQ(pData->m_pBody[11] << 8 | pData->m_pBody[12], p) << "first row";
    // Home and End of the quote list itself (the list page steps its
    // ranking types with them instead).
    EXPECT_EQ(list->CQuoteListBlock::KeyDown(VK_HOME), 1);
    EXPECT_EQ(list->m_nFirstRow, 0);
    EXPECT_EQ(list->CQuoteListBlock::KeyDown(VK_HOME), 0) << "nothing changed";
    EXPECT_EQ(list->CQuoteListBlock::KeyDown(VK_END), 1);
    EXPECT_EQ(list->m_nFirstRow, 70 - p) << "the last full screen";
}

TEST_F(QuoteListInputTest, SelectionWrapsWithinThePage)
{
    AddStocks(70);
    auto list = MakeList();
    const int p = list->m_nRowsPerPage;
    list->m_nSel = 0;
    // A page holds at most 41 rows, so with 70 stocks it is full and the wrap ends at p - 1, not
    // at the last stock of the list.
    EXPECT_EQ(list->KeyDown(VK_UP), 1);
    EXPECT_EQ(list->m_nSel, p - 1) << "Up on the top row selects the bottom row";
    EXPECT_EQ(list->KeyDown(VK_DOWN), 1);
    EXPECT_EQ(list->m_nSel, 0) << "Down on the bottom row selects the top row";
    EXPECT_EQ(list->KeyDown(VK_DOWN), 1);
    EXPECT_EQ(list->m_nSel, 1);
}

TEST_F(QuoteListInputTest, HeaderClicksSortDescendingThenAscending)
{
    AddStocks(10);
    auto list = MakeList();
    ASSERT_EQ(list->m_cSortSign, 0);
    const CPoint last = CaptionPoint(*list, 2);      // 成交
    const CPoint volume = CaptionPoint(*list, 4);    // 总手
    // The release alone sorts; no press has to come before it.
    list->LButtonUp(last);
    EXPECT_EQ(list->m_nSortCol, 2);
    // The sign is an unsigned byte, so the direction -1 reads as 255, and the request carries the
    // same byte.
    EXPECT_EQ(list->m_cSortSign, 255);
    EXPECT_EQ(list->m_group.m_nSortField, FIELD_LAST);
    EXPECT_EQ(list->m_group.m_nSortDir, -1);
    const CSockData* pData = Record(*list);
    // The cast to short brings back the sign, which matters for fields with negative ids.
    EXPECT_EQ(static_cast<short>(pData->m_pBody[6] << 8 | pData->m_pBody[7]), FIELD_LAST);
    EXPECT_EQ(pData->m_pBody[8], 255);
    list->LButtonUp(last);
    EXPECT_EQ(list->m_cSortSign, 1);
    EXPECT_EQ(list->m_group.m_nSortDir, 1);
    list->LButtonUp(last);
    EXPECT_EQ(list->m_cSortSign, 255);
    // Another column keeps the direction.
    list->LButtonUp(volume);
    EXPECT_EQ(list->m_nSortCol, 4);
    EXPECT_EQ(list->m_cSortSign, 255);
    EXPECT_EQ(list->m_group.m_nSortField, FIELD_VOLUME);
    // The name column's caption changes nothing.
    list->LButtonUp(CaptionPoint(*list, 0));
    EXPECT_EQ(list->m_nSortCol, 4);
    EXPECT_EQ(list->m_group.m_nSortField, FIELD_VOLUME);
    // A derived field (买入, 卖出: negative ids) is a sorted column like the
    // others: its arrow shows and a second click turns it.
    for (const short nField : {FIELD_BID_PRICE, FIELD_ASK_PRICE}) {
        SCOPED_TRACE(nField);
        // The column is looked up by its field id, so the test does not depend on where these
        // fields stand in the list.
        size_t j = 0;
        while (j < list->m_fields.size() && list->m_fields[j]->m_nFieldId != nField) ++j;
        ASSERT_LT(j, list->m_fields.size());
        const CPoint pt = CaptionPoint(*list, static_cast<int>(j));
        list->LButtonUp(pt);
        EXPECT_EQ(list->m_nSortCol, static_cast<int>(j));
        EXPECT_EQ(list->m_group.m_nSortField, nField);
        const BYTE cFirst = list->m_cSortSign;
        EXPECT_NE(cFirst, 0);
        list->LButtonUp(pt);
        EXPECT_EQ(list->m_nSortCol, static_cast<int>(j));
        // Either starting direction will do, as long as the second click turns it: 255 becomes 1
        // and 1 becomes 255.
        EXPECT_EQ(list->m_cSortSign, cFirst == 255 ? 1 : 255) << "the direction turned";
    }
}

TEST_F(QuoteListInputTest, ClicksSelectRowsAndEnterOpensTheStockPage)
{
    AddStocks(5);
    // The first code 1000001 splits into market 1 and code 1, giving the full codes 1000001 to
    // 1000003. With the five Shanghai shares that makes the eight rows asked for below.
    AddStocks(3, 1000001);
    CStockListBlock list;
    list.m_group.SetSystemGroup(0);
    list.m_group.m_strClass = SYSTEM_GROUP_CLASS;
    list.m_group.m_strName = "沪深股票";
    list.m_group.m_nTypeMask = GetCategoryMask("沪深股票");
    Show(list, CRect(0, 0, 1200, 700));
    ASSERT_GE(list.GetRowListSize(), 8);

    // A click on the first Shenzhen row: down selects it, up repaints.
    int nSz = -1;
    // The order of the rows is not assumed. The stock is searched by its full code, and the index
    // found counts within the visible page, as RowPoint and m_nSel expect.
    for (int v = 0; v < static_cast<int>(list.m_visibleRows.size()); ++v)
        if (list.m_visibleRows[static_cast<size_t>(v)]->m_nFullCode == 1000001) nSz = v;
    ASSERT_GE(nSz, 0);
    list.LButtonDown(RowPoint(list, nSz));
    list.LButtonUp(RowPoint(list, nSz));
    EXPECT_EQ(list.m_nSel, nSz);
    EXPECT_EQ(list.m_nStockId, 1000001);
    EXPECT_EQ(list.KeyDown(VK_RETURN), 1);
    ASSERT_EQ(host.m_shown.size(), 1u);
    EXPECT_EQ(host.m_screens.back(), SCREEN_STOCK_PAGE);
    // The cast checks the kind of page that was opened; the host keeps ownership and the pointer
    // is only borrowed.
    auto* pPage = dynamic_cast<CStockPage*>(host.m_shown.back().get());
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, 1000001);
    EXPECT_EQ(pPage->m_groupSZ.m_strName, CString("沪深股票")) << "full code above 999999: the first slot";
    EXPECT_EQ(pPage->m_groupSZ.m_nTypeMask, list.m_group.m_nTypeMask);
    EXPECT_TRUE(pPage->m_groupSH.m_strName.IsEmpty());

    // A double click on a Shanghai row opens it with the second slot.
    int nSh = -1;
    for (int v = 0; v < static_cast<int>(list.m_visibleRows.size()); ++v)
        if (list.m_visibleRows[static_cast<size_t>(v)]->m_nFullCode == 600000) nSh = v;
    ASSERT_GE(nSh, 0);
    // The Shenzhen row is still selected at this point and no single click comes first, so the
    // double click itself has to pick the row it opens.
    list.LButtonDblClk(RowPoint(list, nSh));
    ASSERT_EQ(host.m_shown.size(), 2u);
    pPage = dynamic_cast<CStockPage*>(host.m_shown.back().get());
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, 600000);
    EXPECT_EQ(pPage->m_groupSH.m_strName, CString("沪深股票"));
    EXPECT_TRUE(pPage->m_groupSZ.m_strName.IsEmpty());
}

TEST_F(QuoteListInputTest, TheIndexListOpensTheIndexPageOfTheSelectedIndex)
{
    AddStocks(2);
    CStockListBlock list;
    list.m_group.m_strClass = SYSTEM_GROUP_CLASS;
    list.m_group.m_strName = "指数";
    list.m_group.m_nTypeMask = GetCategoryMask("沪深指数");
    Show(list, CRect(0, 0, 1200, 700));
    ASSERT_GE(list.GetRowListSize(), 2);
    blocktest::PageFactory pages;
    // Only the selection is set, as the arrow keys would do it, and no row has been clicked. Enter
    // therefore has to take the stock from the selected row.
    list.m_nSel = 1;
    list.KeyDown(VK_RETURN);
    ASSERT_EQ(host.m_screens.size(), 1u);
    EXPECT_EQ(host.m_screens[0], SCREEN_INDEX_PAGE);
    CBlockBase* pPage = host.m_shown[0].get();
    EXPECT_EQ(pPage->m_nPageKind, -1);
    EXPECT_EQ(pPage->m_nStockId, list.GetRow(1)->m_nFullCode) << "the row selected by the keys, not an older click";
}

TEST_F(QuoteListInputTest, TabKeyCyclesTheSystemSectors)
{
    AddStocks(3);
    auto list = MakeList();
    // Starting at 11 shows both steps in two presses: on to 12, the last sector, and then round to
    // 1, not to 0.
    list->m_nSystemGroup = 11;
    EXPECT_EQ(list->KeyDown(VK_TAB), 1);
    EXPECT_EQ(list->m_nSystemGroup, 12);
    EXPECT_EQ(list->m_group.m_strName, CString("自选股"));
    EXPECT_EQ(list->m_group.m_strClass, CString("自定义板块"));
    EXPECT_EQ(list->KeyDown(VK_TAB), 1);
    EXPECT_EQ(list->m_nSystemGroup, 1);
    // A new sector starts at its top; a row or selection kept from a longer list could lie past
    // its end.
    EXPECT_EQ(list->m_nSel, 0);
    EXPECT_EQ(list->m_nFirstRow, 0);
}

TEST_F(QuoteListInputTest, WheelRequestsThePageOfTheBarAndTheScrollBarPages)
{
    AddStocks(80);
    auto list = MakeList();
    // Moving the bar by itself does not move the list. The wheel then takes over the position it
    // finds, so the first row is exactly 10, with no step of its own added.
    list->m_vScroll.SetPos(10);
    EXPECT_EQ(list->MouseWheel(0, -WHEEL_DELTA, CPoint(100, 100)), 1);
    EXPECT_EQ(list->m_nFirstRow, 10);
    EXPECT_EQ(list->m_nEndRow, 10 + list->m_nRowsPerPage);
    EXPECT_GT(host.m_nInvalidates, 0);

    // A press and release on the bar's down arrow pages to its position.
    const CRect rcDown = list->m_vScroll.GetDownArrowRect();
    const CPoint pt = rcDown.CenterPoint();
    // The press moves the bar from 10 to 11 and marks a drag; the rows follow when the button is
    // released.
    list->LButtonDown(pt);
    EXPECT_TRUE(list->m_bDragRows);
    list->LButtonUp(pt);
    EXPECT_FALSE(list->m_bDragRows);
    EXPECT_EQ(list->m_nFirstRow, 11);
    EXPECT_EQ(list->m_vScroll.GetPos(), 11);
}

TEST_F(QuoteListInputTest, EmptySectorSaysSo)
{
    CStockListBlock list;
    list.m_group.m_strClass = "自定义板块";
    list.m_group.m_strName = "空";
    std::vector<CString> texts;
    // The captions are drawn as texts too, so only those in the system text colour are kept. The
    // lambda holds a reference to a local vector and must be removed before the test ends.
    blocks_testing::SetTextRecorder([&](const CString& s, const CRect&, UINT, COLORREF c, CFont*) {
        if (c == g_colorTable[COLORIDX_SYSTEM_TEXT]) texts.push_back(s);
    });
    Show(list, CRect(0, 0, 800, 600));
    blocks_testing::SetTextRecorder(nullptr);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), CString("无自选之股票"));
    // With no row to select, the key is reported as unused.
    EXPECT_EQ(list.KeyDown(VK_DOWN), 0);
}

}  // namespace

namespace {

TEST_F(QuoteListInputTest, ColumnBarScrollsTheColumnsFromTheFirstShowing)
{
    AddStocks(3);
    auto list = MakeList(CRect(0, 0, 600, 700));
    ASSERT_TRUE(list->m_bHScroll);
    const int nShown = list->m_nShownCols;
    ASSERT_LT(nShown, static_cast<int>(list->m_fields.size()));
    EXPECT_EQ(list->m_hScroll.GetTotal(), static_cast<int>(list->m_fields.size()));
    EXPECT_EQ(list->m_hScroll.GetPage(), nShown);
    const CGridField* pSecond = list->m_fields[1];
    // The edges are copied as numbers, because the click lays the columns out again and changes
    // the values behind the pointer.
    const int nLeft = pSecond->m_nLeft, nRight = pSecond->m_nRight;
    // The right arrow of the column bar moves one column on.
    const CPoint pt = list->m_hScroll.GetDownArrowRect().CenterPoint();
    // The columns move as soon as the button is pressed, whereas the rows wait for the release.
    list->LButtonDown(pt);
    EXPECT_EQ(list->m_hScroll.GetPos(), 1);
    EXPECT_FALSE(list->m_fields[1]->m_bShown);
    EXPECT_TRUE(list->m_fields[2]->m_bShown);
    EXPECT_EQ(list->m_fields[2]->m_nLeft, nLeft) << "column 2 takes the place of column 1";
    EXPECT_EQ(list->m_fields[2]->m_nRight, nRight);
    EXPECT_TRUE(list->m_fields[0]->m_bShown) << "the first column stays";
}

}  // namespace
