// The lists of the running program when the window changes size: the frame
// restored, a list opened, then maximised, restored and maximised again on
// the screen the test runs on (CTest runs it on the screens of the layout
// test). Each time every row on screen is a stock of the list shown, with
// its name and figures from the simulator; once the list's own page came,
// no row shows another list's stock, not even for a moment of a resize.
#include <QApplication>

#include <algorithm>
#include <set>

#include "LayoutFixture.h"
#include "ShellTestSupport.h"
#include "app/StockApp.h"
#include "blocks/StockListBlock.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "net/AppSession.h"
#include "news/NewsTabBlock.h"
#include "pages/CompositePage.h"
#include "pages/MarketOverviewBlock.h"
#include "pages/MultiStockBlock.h"
#include "platform/Dc.h"
#include "platform/Gbk.h"

using namespace shelltest;

namespace {

// The user's 自选股 sector saved with the first n Shanghai stocks.
size_t SaveSelfSector(size_t n)
{
    CStockGroup self;
    self.m_strClass = SELF_GROUP_CLASS;
    self.m_strName = "自选股";
    for (CGoods* pGoods : GetDataTables().GetStocks())
        if (pGoods->GetFullCode() >= 600000 && pGoods->GetFullCode() < 601000 && self.m_arStocks.size() < n)
            self.InsertStock(pGoods);
    return self.Save() ? self.m_arStocks.size() : 0;
}

class ScreenLayoutRows : public LayoutFixture
{
protected:
    // The row is drawn with what a page of the list's request filled in.
    static bool Held(const CQuoteListBlock* pList, const CQuoteRow* pRow) { return pList->IsRowHeld(pRow->m_nIndex); }

    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMarketOnline());
    }

    // The frame maximised or restored, laid out as the window manager would.
    void Place(BOOL bMaximized)
    {
        if (m_pFrame->m_bMaximized != bMaximized) m_pFrame->ToggleWindowSize();
        QApplication::sendPostedEvents();
        ASSERT_EQ(m_pFrame->m_bMaximized, bMaximized);
    }

    // The quote list shown: the current screen, the market overview's or
    // the composite stock page's.
    CQuoteListBlock* List() const
    {
        CBlockBase* pBlock = m_pFrame->GetChildView()->m_pBlock;
        if (auto* pOverview = dynamic_cast<CMarketOverviewBlock*>(pBlock)) return pOverview->m_pList.get();
        if (auto* pPage = dynamic_cast<CStockPageBlock*>(pBlock)) return pPage->m_pList.get();
        return dynamic_cast<CQuoteListBlock*>(pBlock);
    }

    // A row number the list drew, with the span of its ink.
    struct DrawnNumber
    {
        CString strText;
        int nInkLeft;
        int nInkRight;
    };
    // The numbers of the rows shown, drawn in the band left of the list's
    // names (not a figure of a block beside the list).
    std::vector<DrawnNumber> RowNumbersDrawn(const CQuoteListBlock* pList) const
    {
        std::vector<DrawnNumber> numbers;
        const int nTop = pList->m_vScroll.GetPos();
        for (size_t i = 0; i < m_drawn.texts.size(); ++i) {
            const CRect& rc = m_drawn.rects[i];
            const CString& s = m_drawn.texts[i];
            if (s.IsEmpty() || s.SpanIncluding("0123456789") != s || rc.top <= pList->m_rect.top + 2 ||
                rc.CenterPoint().x >= pList->m_rect.left ||
                rc.CenterPoint().x < pList->m_rect.left - QUOTE_NUMBERS_WIDTH)
                continue;
            const int nNumber = std::atoi(s.GetString());
            if (nNumber <= nTop || nNumber > nTop + pList->m_nRowsPerPage) continue;
            const int nRight = (m_drawn.formats[i] & DT_RIGHT) ? rc.right : rc.left + m_drawn.widths[i];
            numbers.push_back({s, nRight - m_drawn.widths[i], nRight});
        }
        return numbers;
    }

    // Checks the rows on screen after the view painted: each drawn row a
    // stock of the list; with bSettled every row the list shows drawn, with
    // its name and a price.
    void ExpectRowsOfTheList(const char* pszWhen, BOOL bSettled)
    {
        CQuoteListBlock* pList = List();
        ASSERT_NE(pList, nullptr) << pszWhen;
        const std::set<DWORD> listed(pList->m_group.m_arCodes.begin(), pList->m_group.m_arCodes.end());
        size_t nLast = 0;
        while (nLast < pList->m_fields.size() && pList->m_fields[nLast]->m_nFieldId != FIELD_LAST) ++nLast;
        ASSERT_LT(nLast, pList->m_fields.size()) << "the list shows 成交";
        const size_t nWanted = std::min<size_t>(pList->m_nRowsPerPage, listed.size());
        if (bSettled) {
            EXPECT_EQ(pList->m_visibleRows.size(), nWanted) << pszWhen << ": rows shown";
        }
        for (size_t i = 0; i < pList->m_visibleRows.size(); ++i) {
            const CQuoteRow* pRow = pList->m_visibleRows[i];
            if (!Held(pList, pRow)) {
                EXPECT_FALSE(bSettled) << pszWhen << ": row " << i + 1 << " still empty";
                continue;
            }
            EXPECT_TRUE(listed.count(static_cast<DWORD>(pRow->m_nFullCode)))
                << pszWhen << ": row " << i + 1 << " shows " << pRow->m_nFullCode << " "
                << GbkToUtf8(pRow->GetName()) << ", not a stock of " << GbkToUtf8(pList->m_group.m_strName);
            const CGoods* pGoods = GetDataTables().FindStock(pRow->m_nFullCode);
            ASSERT_NE(pGoods, nullptr) << pszWhen << ": row " << i + 1;
            EXPECT_EQ(pRow->GetName(), pGoods->GetName().Left(8)) << pszWhen << ": row " << i + 1;
            EXPECT_GT(pRow->m_fValues[nLast], 0.0f) << pszWhen << ": row " << i + 1 << " (" << pRow->m_nFullCode
                                                     << ") has no price";
        }
    }

    // Every row the list shows is filled by the server's page of the list. A
    // page the server sent before it had the list's request (the list shown
    // before) may show for a moment: the list's own page comes after it.
    bool Settled()
    {
        CQuoteListBlock* pList = List();
        if (!pList || pList->IsPageDue()) return false;
        PaintView(m_drawn);
        const std::vector<DWORD>& codes = pList->m_group.m_arCodes;
        const size_t nWanted = std::min<size_t>(pList->m_nRowsPerPage, codes.size());
        if (pList->m_visibleRows.size() != nWanted) return false;
        for (const CQuoteRow* pRow : pList->m_visibleRows)
            if (!Held(pList, pRow) ||
                std::find(codes.begin(), codes.end(), static_cast<DWORD>(pRow->m_nFullCode)) == codes.end())
                return false;
        return true;
    }

    blocktest::DrawnTexts m_drawn;
};

}  // namespace

TEST_F(ScreenLayoutRows, EveryRowOfAListIsItsListsWhateverTheWindowDid)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    CChildView* v = View();
    // 自选股 of the user's own: twelve Shenzhen stocks.
    CStockGroup self;
    self.m_strClass = SELF_GROUP_CLASS;
    self.m_strName = "自选股";
    for (CGoods* pGoods : GetDataTables().GetStocks())
        if (pGoods->GetFullCode() >= 1000001 && pGoods->GetFullCode() < 1002000 && self.m_arStocks.size() < 12)
            self.InsertStock(pGoods);
    ASSERT_EQ(self.m_arStocks.size(), 12u);
    ASSERT_TRUE(self.Save());

    ASSERT_NO_FATAL_FAILURE(Place(FALSE));
    struct Case
    {
        const char* pszWhat;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"61 沪A股", [&] { v->RunKeyCommand("61"); }},
        {"地区板块 > 四川, after 沪A股",
         [&] {
             auto* pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
             ASSERT_NE(pList, nullptr);
             // The Shanghai list paged on first: its rows lie below the page.
             for (int k = 0; k < 2; ++k) pList->KeyDown(VK_NEXT);
             ASSERT_TRUE(Pump([&] { return !pList->IsPageDue(); }, 15000));
             pList->BuildRegionMenu();
             size_t k = 0;
             while (k < pList->m_menuRegion.paths.size() && pList->m_menuRegion.paths[k].Find("四川") < 0) ++k;
             ASSERT_LT(k, pList->m_menuRegion.paths.size()) << "the menu offers 四川";
             ASSERT_TRUE(pList->OnContextCommand(CMD_MENU_REGION + static_cast<UINT>(k)));
             ASSERT_EQ(pList->m_group.m_strName, "四川");
         }},
        {"06 自选股", [&] { v->RunKeyCommand("06"); }},
        {"market overview", [&] { m_pFrame->SendCommand(32963); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_NO_FATAL_FAILURE(Place(FALSE));
        c.open();
        ASSERT_NE(List(), nullptr);
        ASSERT_FALSE(List()->m_group.m_arCodes.empty());
        ASSERT_TRUE(Pump([&] { return Settled(); }, 20000)) << "the list's first page";
        ASSERT_NO_FATAL_FAILURE(ExpectRowsOfTheList("restored", TRUE));
        for (BOOL bMaximized : {TRUE, FALSE, TRUE}) {
            const char* pszWhen = bMaximized ? "maximised" : "restored";
            SCOPED_TRACE(pszWhen);
            const int nBefore = List()->m_nRowsPerPage;
            ASSERT_NO_FATAL_FAILURE(Place(bMaximized));
            PaintView(m_drawn);
            EXPECT_NE(List()->m_nRowsPerPage, nBefore) << "the window holds another number of rows";
            ASSERT_NO_FATAL_FAILURE(ExpectRowsOfTheList(pszWhen, FALSE));
            EXPECT_TRUE(Pump([&] { return Settled(); }, 20000)) << "the rows shown were never asked for";
            ASSERT_NO_FATAL_FAILURE(ExpectRowsOfTheList(pszWhen, TRUE));
        }
    }

    // 多股同列 of the 自选股: the cells show the sector's stocks in order
    // at every size, each chart with its request standing.
    ASSERT_NO_FATAL_FAILURE(Place(FALSE));
    m_pFrame->SendCommand(33003);
    auto* pMulti = dynamic_cast<CMultiStockBlock*>(v->m_pBlock);
    ASSERT_NE(pMulti, nullptr);
    for (BOOL bMaximized : {TRUE, FALSE}) {
        ASSERT_NO_FATAL_FAILURE(Place(bMaximized));
        PaintView(m_drawn);
        for (int i = 0; i < pMulti->CellCount(); ++i) {
            const int nAt = pMulti->m_nFirst + i;
            const int nWant = nAt < static_cast<int>(pMulti->m_group.m_arStocks.size())
                                  ? pMulti->m_group.m_arStocks[static_cast<size_t>(nAt)]->GetFullCode()
                                  : -1;
            EXPECT_EQ(pMulti->CellStock(i), nWant) << "cell " << i;
            if (nWant >= 0) {
                EXPECT_NE(v->m_rDataSocket.GetSockData(pMulti->m_charts[static_cast<size_t>(i)]->m_dwDataID), nullptr)
                    << "cell " << i << " asks for its stock";
            }
        }
    }
}

// A list maximised while the server pushes: a whole repaint of the view (a
// dialog, a refused minimise, a relayout at the same size) shows each row
// with the newest figures the pushes gave it, never the older figures of
// the last full page.
TEST_F(ScreenLayoutRows, ARepaintShowsTheFiguresThePushesSet)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    ASSERT_NO_FATAL_FAILURE(Place(TRUE));
    View()->RunKeyCommand("61");
    ASSERT_NE(List(), nullptr);
    ASSERT_TRUE(Pump([&] { return Settled(); }, 20000)) << "the list's first page";
    // Sorted by the previous close, an order the market never changes: the
    // server pushes the rows' figures rather than send the page whole again
    // in a new order.
    CQuoteListBlock* pList = List();
    pList->m_group.m_nSortField = FIELD_PRECLOSE;
    pList->m_group.m_nSortDir = -1;
    pList->AddData();
    ASSERT_TRUE(Pump([&] { return Settled(); }, 20000)) << "the page by previous close";
    const size_t nColumns = std::min<size_t>(pList->m_fields.size(), QUOTE_ROW_VALUES);
    auto shown = [&] {
        std::vector<std::vector<float>> rows;
        for (const CQuoteRow* pRow : pList->m_visibleRows)
            rows.emplace_back(pRow->m_fValues, pRow->m_fValues + nColumns);
        return rows;
    };
    // Rows changed by a push alone, no full page since.
    bool bPushed = false;
    for (int nTry = 0; nTry < 5 && !bPushed; ++nTry) {
        pList->m_nPageRecords = 0;
        const auto before = shown();
        ASSERT_TRUE(Pump([&] { return shown() != before; }, 15000)) << "pushes change the rows";
        bPushed = pList->m_nPageRecords == 0;
    }
    ASSERT_TRUE(bPushed) << "a push, not a page, changed the rows";
    const auto pushed = shown();
    std::vector<int> codes;
    for (const CQuoteRow* pRow : pList->m_visibleRows) codes.push_back(pRow->m_nFullCode);

    // The view painted whole, then laid out again at its size as after a
    // refused minimise.
    PaintView(m_drawn);
    EXPECT_EQ(shown(), pushed) << "a whole repaint shows the pushed figures";
    const CRect rc = View()->m_rcBlock;
    View()->m_pBlock->SetRect(rc.left, rc.top, rc.right, rc.bottom);
    PaintView(m_drawn);
    EXPECT_EQ(shown(), pushed) << "a relayout at the same size shows the pushed figures";
    for (size_t i = 0; i < pList->m_visibleRows.size() && i < codes.size(); ++i) {
        EXPECT_EQ(pList->m_visibleRows[i]->m_nFullCode, codes[i]) << "row " << i + 1;
        const CQuoteRow* pListed = pList->GetRow(pList->m_nTopRow + static_cast<int>(i));
        ASSERT_NE(pListed, nullptr);
        EXPECT_EQ(std::vector<float>(pListed->m_fValues, pListed->m_fValues + nColumns), pushed[i])
            << "row " << i + 1 << ": the list's own row holds the pushed figures";
    }
}

// The category strip of a list that shows 自选股 (its last tab): restored it
// may scroll to keep that tab in view; maximised again it starts where a
// list opened maximised starts, showing the tabs it has room for.
TEST_F(ScreenLayoutRows, TheTabStripShowsTheTabsItHasRoomFor)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    ASSERT_EQ(SaveSelfSector(5), 5u);
    CChildView* v = View();
    auto firstTab = [&](BOOL bMaximized) {
        Place(bMaximized);
        PaintView(m_drawn);
        std::printf("%s: strip to %d, first tab %d\n", bMaximized ? "maximised" : "restored", List()->m_nTabsRight,
                    List()->m_nFirstTab);
        return List()->m_nFirstTab;
    };
    ASSERT_NO_FATAL_FAILURE(Place(TRUE));
    v->RunKeyCommand("06");
    ASSERT_NE(List(), nullptr);
    ASSERT_EQ(List()->m_nListSource, 10);
    const int nMaximized = firstTab(TRUE);
    ASSERT_TRUE(List()->m_abTabShown[10]) << "the listed tab in view";
    firstTab(FALSE);
    ASSERT_TRUE(List()->m_abTabShown[10]) << "the listed tab in view";
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(firstTab(TRUE), nMaximized) << "maximised again";
        EXPECT_TRUE(List()->m_abTabShown[10]);
        firstTab(FALSE);
    }
}

// The row numbers left of the names: whole, inside their column and a gap
// clear of the name, on the first page and on pages of three-digit rows,
// maximised and restored.
TEST_F(ScreenLayoutRows, RowNumbersStandApartFromTheNames)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    for (const BOOL bMaximized : {FALSE, TRUE}) {
        SCOPED_TRACE(bMaximized ? "maximised" : "restored");
        ASSERT_NO_FATAL_FAILURE(Place(bMaximized));
        View()->RunKeyCommand("61");
        ASSERT_NE(List(), nullptr);
        ASSERT_TRUE(Pump([&] { return Settled(); }, 20000)) << "the list's first page";
        // The first page, then pages down to rows past 100.
        for (int nPage = 0; nPage < 8; ++nPage) {
            CQuoteListBlock* pList = List();
            ASSERT_NE(pList, nullptr);
            const int nTop = pList->m_vScroll.GetPos();
            if (nPage == 0 || nTop + pList->m_nRowsPerPage >= 100) {
                PaintView(m_drawn);
                const int nColumnLeft = pList->m_rect.left - QUOTE_NUMBERS_WIDTH;
                const std::vector<DrawnNumber> numbers = RowNumbersDrawn(pList);
                for (const DrawnNumber& n : numbers) {
                    EXPECT_LE(n.nInkRight, pList->m_rect.left - 3) << "row number " << n.strText.GetString() << " at the name";
                    EXPECT_GE(n.nInkLeft, nColumnLeft) << "row number " << n.strText.GetString() << " cut";
                }
                EXPECT_FALSE(numbers.empty()) << "row numbers drawn from row " << nTop + 1;
            }
            if (nTop + 1 > 100) break;
            pList->KeyDown(VK_NEXT);
            ASSERT_TRUE(Pump([&] { return Settled(); }, 20000)) << "the page from row " << nTop + 1;
        }
        EXPECT_GE(List()->m_vScroll.GetPos() + List()->m_nRowsPerPage, 100) << "three-digit rows reached";
    }
}

// The last page of 沪深股票 numbers its rows from 1000 up, whole in the
// number band and apart from the names, maximised and restored: the gap
// after the numbers left no room for four digits, and none was drawn.
TEST_F(ScreenLayoutRows, FourDigitRowNumbersAreDrawnWhole)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    for (const BOOL bMaximized : {FALSE, TRUE}) {
        SCOPED_TRACE(bMaximized ? "maximised" : "restored");
        ASSERT_NO_FATAL_FAILURE(Place(bMaximized));
        View()->RunKeyCommand("60");
        ASSERT_NE(List(), nullptr);
        ASSERT_TRUE(Pump([&] { return Settled(); }, 20000)) << "the list's first page";
        // Page Up from the first page wraps to the last.
        List()->KeyDown(VK_PRIOR);
        ASSERT_TRUE(Pump([&] { return Settled(); }, 20000)) << "the last page";
        CQuoteListBlock* pList = List();
        const int nTop = pList->m_vScroll.GetPos();
        ASSERT_GE(nTop, 1000) << "a list of more than a thousand rows";
        PaintView(m_drawn);
        const std::vector<DrawnNumber> numbers = RowNumbersDrawn(pList);
        EXPECT_EQ(numbers.size(), pList->m_visibleRows.size()) << "a number beside each row from " << nTop + 1;
        const int nColumnLeft = pList->m_rect.left - QUOTE_NUMBERS_WIDTH;
        for (const DrawnNumber& n : numbers) {
            EXPECT_EQ(n.strText.GetLength(), 4);
            EXPECT_LE(n.nInkRight, pList->m_rect.left - 3) << "row number " << n.strText.GetString() << " at the name";
            EXPECT_GE(n.nInkLeft, nColumnLeft) << "row number " << n.strText.GetString() << " cut";
        }
    }
}

// A list beside the news (the composite stock page's under its K-line chart,
// the market overview's right of its split) draws its numbers and their
// caption inside its own area, apart from the names, maximised and restored:
// the composite page's were drawn over the news pane's right edge, where
// the news' scroll bar covered them.
TEST_F(ScreenLayoutRows, ListsBesideTheNewsKeepTheirNumbersInTheirOwnArea)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    ASSERT_EQ(SaveSelfSector(12), 12u);
    CChildView* v = View();
    for (const UINT nCommand : {32925u, 32963u}) {
        for (const BOOL bMaximized : {FALSE, TRUE}) {
            SCOPED_TRACE(std::string(nCommand == 32925 ? "个股综合分析" : "大盘综合分析") +
                         (bMaximized ? ", maximised" : ", restored"));
            ASSERT_NO_FATAL_FAILURE(Place(bMaximized));
            m_pFrame->SendCommand(nCommand);
            // The left edge of the list's area: right of the news.
            int nAreaLeft = 0;
            if (auto* pPage = dynamic_cast<CStockPageBlock*>(v->m_pBlock)) {
                ASSERT_EQ(nCommand, 32925u);
                ASSERT_NE(pPage->m_pNews, nullptr);
                nAreaLeft = pPage->m_rcList.left;
                EXPECT_GT(nAreaLeft, pPage->m_pNews->m_rect.right) << "the list's area right of the news";
            } else {
                auto* pOverview = dynamic_cast<CMarketOverviewBlock*>(v->m_pBlock);
                ASSERT_NE(pOverview, nullptr);
                ASSERT_NE(pOverview->m_pNews, nullptr);
                nAreaLeft = pOverview->m_pNews->m_rect.right;
            }
            ASSERT_NE(List(), nullptr);
            ASSERT_TRUE(Pump([&] { return Settled(); }, 20000)) << "the list's first page";
            CQuoteListBlock* pList = List();
            const std::vector<DrawnNumber> numbers = RowNumbersDrawn(pList);
            EXPECT_EQ(numbers.size(), std::min<size_t>(pList->m_nRowsPerPage, 12)) << "a number beside each row";
            for (const DrawnNumber& n : numbers) {
                EXPECT_GE(n.nInkLeft, nAreaLeft) << "row number " << n.strText.GetString() << " over the news";
                EXPECT_LE(n.nInkRight, pList->m_rect.left - 3) << "row number " << n.strText.GetString() << " at the name";
            }
            const CRect rcCaption = m_drawn.RectOfNumbersCaption();
            ASSERT_FALSE(rcCaption.IsRectEmpty()) << "序号 drawn";
            EXPECT_GE(rcCaption.left, nAreaLeft) << "序号 over the news";
            EXPECT_EQ(m_drawn.Overprinted(CRect(nAreaLeft, rcCaption.top, pList->m_rect.right, rcCaption.bottom)),
                      std::vector<std::string>{})
                << "the captions' row";
        }
    }
}
