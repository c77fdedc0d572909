// The quote list inside the running view, against the simulator: after the
// login the view opens the Shanghai A-share list, which fills from 11010
// pages and pushes, sorts by a header click, pages with Page Down, opens the
// selected stock with Enter and a double click, and paints its rows in the
// colour table's rise and fall colours. Input goes through Qt events on the
// view's window, as a user's would.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "BlockTestHost.h"
#include "ShellTestSupport.h"
#include "net/SecretSetting.h"
#include "app/StartMenuBlock.h"
#include "app/StockApp.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "pages/PicBlock.h"
#include "data/Goods.h"
#include "controls/ColorTable.h"
#include "platform/BackingImage.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"

using namespace shelltest;

namespace {

class QuoteListE2E : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // A simulated minute every two seconds: prices move often enough for
        // the pushes to be seen, and the morning session (prices stand still
        // from 11:30) lasts three minutes, longer than a sanitized build on a
        // loaded machine takes to get here.
        ASSERT_TRUE(m_sim.Start(m_dir.path(), SimArgs()));
        ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
        // The login leaves the start screen; the code "61" opens the list.
        EXPECT_TRUE(theApp.m_bHomeMode);
        EXPECT_EQ(View()->m_pBlock, nullptr);
        View()->RunKeyCommand("61");
        ASSERT_TRUE(Pump([&] { return List() && List()->m_nRowCount > 0 && !List()->m_visibleRows.empty(); }, 15000))
            << "the list fills from the server";
    }

    static std::vector<std::string> SimArgs()
    {
        return {"--date", "20240103", "--time", "100000", "--speed", "30", "--push-ms", "50", "--user",
                std::string("guest:") + DEFAULT_INIT_PASSWORD};
    }

    CStockListBlock* List() const
    {
        return m_pFrame ? dynamic_cast<CStockListBlock*>(m_pFrame->GetChildView()->m_pBlock) : nullptr;
    }
    QWidget* Widget() { return View()->GetSafeHwnd(); }

    void Key(int nQtKey)
    {
        QKeyEvent press(QEvent::KeyPress, nQtKey, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, nQtKey, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &release);
    }
    void Mouse(QEvent::Type type, CPoint pt)
    {
        const QPointF local(pt.x, pt.y);
        const QPointF global = Widget()->mapToGlobal(local);
        QMouseEvent ev(type, local, global, Qt::LeftButton,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &ev);
    }
    void Click(CPoint pt)
    {
        Mouse(QEvent::MouseButtonPress, pt);
        Mouse(QEvent::MouseButtonRelease, pt);
    }

    // The codes and one column's values of the rows on screen.
    std::vector<int> ShownCodes() const
    {
        std::vector<int> codes;
        for (const CQuoteRow* p : List()->m_visibleRows) codes.push_back(p->m_nFullCode);
        return codes;
    }
    std::vector<float> ShownValues(int nColumn) const
    {
        std::vector<float> values;
        for (const CQuoteRow* p : List()->m_visibleRows) values.push_back(p->m_fValues[nColumn]);
        return values;
    }
    // The page in the server's order, falling. Pushes move single rows'
    // values between the page's replies, so two rows out of place are the
    // market moving, not an unsorted page.
    static bool Descending(const std::vector<float>& v)
    {
        int nOutOfPlace = 0;
        for (size_t i = 1; i < v.size(); ++i)
            if (v[i - 1] + 0.0001f < v[i]) ++nOutOfPlace;
        return nOutOfPlace <= 2 && v.size() > 10;
    }

    const QImage& Image() { return View()->GetBackingImage()->GetImage(); }
    int CountColour(const CRect& rc, COLORREF cr)
    {
        const QImage& img = Image();
        int n = 0;
        for (int y = std::max(0L, static_cast<long>(rc.top)); y < rc.bottom && y < img.height(); ++y)
            for (int x = std::max(0L, static_cast<long>(rc.left)); x < rc.right && x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                if (qRed(c) == GetRValue(cr) && qGreen(c) == GetGValue(cr) && qBlue(c) == GetBValue(cr)) ++n;
            }
        return n;
    }

    nettest::Simulator m_sim;
};

TEST_F(QuoteListE2E, TheListAfterLoginIsLiveSortsPagesAndOpensAStock)
{
    CChildView* v = View();
    CStockListBlock* pList = List();
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(v->m_nScreen, SCREEN_STOCK_LIST);
    EXPECT_EQ(v->m_nLastScreen, SCREEN_STOCK_LIST);
    EXPECT_TRUE(theApp.m_bBlockMode);
    EXPECT_EQ(pList->m_nSystemGroup, 1);
    EXPECT_EQ(pList->m_group.m_strName, "沪Ａ股");
    // The first page, ranked by 涨跌幅: Shanghai A shares with names and prices.
    ASSERT_TRUE(Pump([&] { return pList->m_nPageRecords > 0 && !ShownCodes().empty() && ShownCodes()[0] > 0; }, 10000));
    for (int nCode : ShownCodes()) {
        EXPECT_GE(nCode, 600000);
        EXPECT_LT(nCode, 700000);
    }
    EXPECT_FALSE(pList->m_visibleRows[0]->GetName().IsEmpty());
    EXPECT_GT(pList->m_visibleRows[0]->m_fValues[2], 0.0f);

    // Pushes change prices in place.
    const std::vector<float> before = ShownValues(2);
    EXPECT_TRUE(Pump([&] { return ShownValues(2) != before; }, 10000)) << "pushes update the rows";

    // A click on the 开盘 header sorts descending through the server. The
    // opening price stays put while pushes move the others, so the order the
    // server gave is still there however late the test looks at it.
    size_t nOpenCol = 0;
    while (nOpenCol < pList->m_fields.size() && pList->m_fields[nOpenCol]->m_nFieldId != FIELD_OPEN) ++nOpenCol;
    ASSERT_LT(nOpenCol, pList->m_fields.size()) << "the list shows 开盘";
    const CGridField* pOpen = pList->m_fields[nOpenCol];
    const int nOpen = static_cast<int>(nOpenCol);
    Click(CPoint((pOpen->m_nLeft + pOpen->m_nRight) / 2, pList->m_rect.top + 5));
    EXPECT_EQ(pList->m_cSortSign, 255);
    ASSERT_TRUE(Pump([&] { return List()->m_nPageRecords > 0 && Descending(ShownValues(nOpen)); }, 10000))
        << "the page comes back sorted";

    // Painted: the list area is not background, and rising and falling rows
    // carry the colour table's rise and fall colours.
    const CRect rcList = pList->m_rect;
    const COLORREF crBack = g_colorTable[COLORIDX_BACKGROUND];
    const int nArea = rcList.Width() * rcList.Height();
    ASSERT_GT(nArea, 0);
    EXPECT_GT(nArea - CountColour(rcList, crBack), nArea / 100) << "the list is drawn";
    ASSERT_TRUE(Pump([&] {
        bool bRise = false, bFall = false;
        for (const CQuoteRow* p : List()->m_visibleRows) {
            if (p->m_fValues[2] > p->m_fPreClose && p->m_fPreClose > 0) bRise = true;
            if (p->m_fValues[2] < p->m_fPreClose && p->m_fValues[2] > 0) bFall = true;
        }
        return bRise && bFall;
    }, 10000)) << "the simulator has rising and falling stocks";
    v->Invalidate(FALSE);
    v->UpdateWindow();
    int nRiseRows = 0, nFallRows = 0;
    for (const CQuoteRow* p : pList->m_visibleRows) {
        if (p->m_fValues[2] > p->m_fPreClose && p->m_fPreClose > 0) {
            ++nRiseRows;
            EXPECT_GT(CountColour(p->m_rect, g_colorTable[COLORIDX_RISE]), 0) << "rising row " << p->m_nFullCode;
        } else if (p->m_fValues[2] < p->m_fPreClose && p->m_fValues[2] > 0) {
            ++nFallRows;
            EXPECT_GT(CountColour(p->m_rect, g_colorTable[COLORIDX_FALL]), 0) << "falling row " << p->m_nFullCode;
        }
    }
    EXPECT_GT(nRiseRows, 0);
    EXPECT_GT(nFallRows, 0);

    // Page Down asks for the rows after the first page; the click gave the
    // view the keyboard.
    const std::vector<int> firstPage = ShownCodes();
    const std::vector<float> firstOpens = ShownValues(nOpen);
    ASSERT_EQ(QApplication::focusWidget(), Widget());
    Key(Qt::Key_PageDown);
    EXPECT_EQ(pList->m_nFirstRow, pList->m_nRowsPerPage);
    EXPECT_EQ(pList->m_vScroll.GetPos(), pList->m_nRowsPerPage);
    // The rows on screen are filled from the stock records at once; the
    // page is the server's when its full reply has come (m_nPageRecords).
    ASSERT_TRUE(Pump([&] {
        const std::vector<int> codes = ShownCodes();
        return List()->m_nPageRecords > 0 && !codes.empty() && codes != firstPage && Descending(ShownValues(nOpen));
    }, 30000)) << "the second page arrives, still sorted: " << ::testing::PrintToString(ShownValues(nOpen)) << " "
               << ::testing::PrintToString(ShownCodes()) << " first " << ::testing::PrintToString(firstPage);
    // It continues the first: nothing on it opens higher than the first
    // page's last row.
    EXPECT_LE(ShownValues(nOpen).front(), firstOpens.back() + 0.0001f)
        << ::testing::PrintToString(firstOpens) << " then " << ::testing::PrintToString(ShownValues(nOpen));
    int nOverlap = 0;
    for (int nCode : ShownCodes()) nOverlap += static_cast<int>(std::count(firstPage.begin(), firstPage.end(), nCode));
    EXPECT_LE(nOverlap, 2) << "the second page repeats the first";

    // Enter opens the selected stock's chart page as the current screen;
    // Escape returns to the list, which lays itself out and asks again.
    const int nSelected = pList->GetRow(pList->m_nSel)->m_nFullCode;
    Key(Qt::Key_Return);
    auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, nSelected);
    EXPECT_EQ(v->m_nScreen, SCREEN_STOCK_PAGE);
    EXPECT_EQ(v->GetHistoryCount(), 1);
    Key(Qt::Key_Escape);
    ASSERT_EQ(v->m_pBlock, pList);
    EXPECT_EQ(v->m_nScreen, SCREEN_STOCK_LIST);
    // The rows are the server's again once its page is in (until then they
    // are empty and open nothing).
    ASSERT_TRUE(Pump([&] {
        return !List()->IsPageDue() && List()->m_visibleRows.size() > 3 && List()->IsRowHeld(List()->m_visibleRows[2]->m_nIndex);
    }));

    // A double click on the third row opens that stock.
    ASSERT_GT(pList->m_visibleRows.size(), 3u);
    const CQuoteRow* pThird = pList->m_visibleRows[2];
    const int nThird = pThird->m_nFullCode;
    const CPoint ptThird(pThird->m_rect.left + 40, pThird->m_rect.CenterPoint().y);
    Click(ptThird);
    Mouse(QEvent::MouseButtonDblClick, ptThird);
    Mouse(QEvent::MouseButtonRelease, ptThird);
    pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, nThird);
}

// The demo's saved user on the quote list when the server goes down and comes
// back on the same ports: without any user action the connection is rebuilt,
// the list asks for its page again and its rows move with the pushes.
TEST_F(QuoteListE2E, TheListIsLiveAgainAfterTheServerRestarts)
{
    CChildView* v = View();
    ASSERT_TRUE(Pump([&] { return !ShownCodes().empty() && ShownCodes()[0] > 0; }, 10000));
    m_boxes.Clear();
    m_dialogs.clear();

    m_sim.Stop();
    ASSERT_TRUE(Pump([&] { return !v->m_rDataSocket.m_bConnected && !theApp.m_bOnline; }, 15000));
    ASSERT_TRUE(m_sim.Restart(m_dir.path(), SimArgs()));
    ASSERT_TRUE(Pump([&] { return theApp.m_bOnline && v->m_rDataSocket.m_bConnected; }, 30000))
        << "the watchdog logs in again";
    CStockListBlock* pList = List();
    ASSERT_NE(pList, nullptr);
    EXPECT_NE(v->m_rDataSocket.GetSockData(pList->m_dwDataID), nullptr) << "the list's request stands again";
    // The rows follow the new server: two changes in a row are pushes, not
    // one last reply of the old connection.
    for (int i = 0; i < 2; ++i) {
        const std::vector<float> before = ShownValues(2);
        EXPECT_TRUE(Pump([&] { return ShownValues(2) != before; }, 15000)) << "change " << i;
    }
    EXPECT_GT(pList->m_nRowCount, 0);
    EXPECT_EQ(m_boxes.Count(), 0u) << "no question on the way";
    EXPECT_TRUE(m_dialogs.empty()) << "no login dialog";
}

TEST_F(QuoteListE2E, MarketCommandsAndCodesOpenTheirLists)
{
    CChildView* v = View();
    // 深圳A股 of the menu: the Shenzhen A shares under the 深市 tab, which
    // now carries the sector's name.
    v->SendCommand(33008);
    CStockListBlock* pList = List();
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(v->GetHistoryCount(), 1) << "the first list stays in the history";
    EXPECT_EQ(pList->m_nSystemGroup, 3);
    EXPECT_EQ(pList->m_nListSource, 2);
    EXPECT_EQ(pList->m_tabNames[2], "深Ａ股");
    ASSERT_TRUE(Pump([&] { return !ShownCodes().empty() && ShownCodes()[0] > 0; }, 10000));
    for (int nCode : ShownCodes()) {
        EXPECT_GE(nCode, 1000000) << "Shenzhen codes only";
        EXPECT_LT(nCode, 1300000);
    }

    // A list code of one digit, and the growth board's three digits.
    const struct {
        const char* pszCode;
        short nGroup;
        int nCategory;
    } cases[] = {{"2", 2, 0}, {"612", 14, 1}, {"65", 5, 1}, {"64", 4, 2}};
    for (const auto& c : cases) {
        v->RunKeyCommand(c.pszCode);
        pList = List();
        ASSERT_NE(pList, nullptr) << c.pszCode;
        EXPECT_EQ(pList->m_nSystemGroup, c.nGroup) << c.pszCode;
        EXPECT_EQ(pList->m_nListSource, c.nCategory) << c.pszCode;
        EXPECT_EQ(v->m_nScreen, SCREEN_STOCK_LIST) << c.pszCode;
    }

    // A seven-digit code of a known stock opens its chart page; an unknown
    // one, a six-digit one and an unlisted two-digit code open nothing.
    CBlockBase* pBefore = v->m_pBlock;
    v->RunKeyCommand("1999999");
    v->RunKeyCommand("600000");
    v->RunKeyCommand("67");
    EXPECT_EQ(v->m_pBlock, pBefore);
    ASSERT_NE(theApp.FindStock(600000), nullptr);
    v->RunKeyCommand("0600000");
    auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, 600000);
    EXPECT_EQ(pPage->m_groupSH.m_strClass, SYSTEM_GROUP_CLASS);
    EXPECT_EQ(v->m_nScreen, SCREEN_STOCK_PAGE);

    // The history keeps at most eleven screens.
    for (int i = 0; i < 14; ++i) v->RunKeyCommand(i % 2 ? "61" : "63");
    EXPECT_EQ(v->GetHistoryCount(), MAX_HISTORY);
}

// The rest of the main screen in the running program: a stock opened by its
// typed code, the back history down to the start screen and no further, the
// start screen's menus worked by the keyboard, and a menu command of the
// frame's menu bar with its command states.
TEST_F(QuoteListE2E, CodesTheBackHistoryTheStartMenusAndTheFrameMenu)
{
    CChildView* v = View();
    CStockListBlock* pList = List();
    ASSERT_NE(pList, nullptr);
    // The code the keyboard wizard hands on for 600000: market and code.
    v->RunKeyCommand("0600000");
    auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nStockId, 600000);
    EXPECT_EQ(v->GetHistoryCount(), 1);

    // Back: the list, then the start screen, where further Escapes stay.
    Key(Qt::Key_Escape);
    EXPECT_EQ(v->m_pBlock, pList);
    Key(Qt::Key_Escape);
    EXPECT_EQ(v->m_pBlock, nullptr);
    EXPECT_TRUE(theApp.m_bHomeMode);
    EXPECT_EQ(v->m_nLastScreen, SCREEN_HOME);
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(theApp.m_bHomeMode) << "the start screen always stays";
    auto* pStart = dynamic_cast<CStartMenuBlock*>(v->m_startMenuBlock.get());
    ASSERT_NE(pStart, nullptr);

    // 2. 报价分析 > 2. 分类股 > 1. 上证Ａ股 by the arrows and Enter.
    pStart->m_nMenu = 0;
    pStart->m_nSel = 0;
    pStart->Init();
    for (int nKey : {Qt::Key_Down, Qt::Key_Return, Qt::Key_Return, Qt::Key_Up, Qt::Key_Return}) Key(nKey);
    pList = List();
    ASSERT_NE(pList, nullptr) << "menu " << pStart->m_nMenu << " entry " << pStart->m_nSel;
    EXPECT_EQ(pList->m_nSystemGroup, 1);
    ASSERT_TRUE(Pump([&] { return List() && !List()->m_visibleRows.empty() && List()->m_visibleRows[0]->m_nFullCode > 0; },
                     10000));

    // The frame's menu bar: 报价 > 深圳A股 runs through the frame to the view;
    // a command of a subsystem not built is offered greyed.
    HMENU hQuote = platform_testing::OpenMenuBarPopup(m_pFrame.get(), 1);
    ASSERT_NE(hQuote, nullptr);
    // A temporary wrapper of the bar's popup, let go again.
    auto stateOf = [](HMENU h, UINT nID) {
        CMenu m;
        m.Attach(h);
        const UINT n = m.GetMenuState(nID, MF_BYCOMMAND);
        m.Detach();
        return n;
    };
    EXPECT_FALSE(stateOf(hQuote, 33008) & MF_GRAYED);
    m_pFrame->SendMessage(WM_COMMAND, 33008, 0);
    pList = List();
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_nSystemGroup, 3) << "深圳A股";
    EXPECT_EQ(v->GetHistoryCount(), 1) << "the earlier list is in the back history";
    int nGreyed = 0, nChecked = 0;
    for (int nPopup = 0; nPopup < 9; ++nPopup) {
        HMENU h = platform_testing::OpenMenuBarPopup(m_pFrame.get(), nPopup);
        if (!h) continue;
        for (UINT nID : {32826u}) {
            const UINT nState = stateOf(h, nID);
            if (nState == static_cast<UINT>(-1)) continue;
            ++nChecked;
            if (nState & MF_GRAYED) ++nGreyed;
        }
    }
    EXPECT_GT(nChecked, 0);
    EXPECT_EQ(nGreyed, 0) << "the F10 screen is there";
}

// The header's arrow names the order the rows come in, whatever changed the
// order: a header click, Escape back from a stock page, a switch of sector
// by the list's tabs and a column the column setup inserts before the sorted
// one. After each the view paints, and the rows of the arrowed column on
// screen run the arrow's way.
TEST_F(QuoteListE2E, TheSortArrowNamesTheOrderOnScreen)
{
    CChildView* v = View();
    auto paintedSort = [&](int& nCol, int& nSign) {
        v->Invalidate(FALSE);
        v->UpdateWindow();
        nSign = List()->m_cSortSign;
        nCol = nSign != 0 ? List()->m_nSortCol : -1;  // no sign: no arrow drawn
    };
    auto ordered = [&](int nCol, int nSign) {
        std::vector<float> values = ShownValues(nCol);
        if (nSign == 1) std::reverse(values.begin(), values.end());
        return Descending(values);
    };
    auto columnOf = [&](short nField) {
        for (size_t j = 0; j < List()->m_fields.size(); ++j)
            if (List()->m_fields[j]->m_nFieldId == nField) return static_cast<int>(j);
        return -1;
    };
    // The order asked of the server is the arrow's: on its field's column
    // when the list shows one (and the rows there run its way), else on none.
    auto expectArrowNamesRows = [&](const char* pszStep, short nWantField) {
        ASSERT_NE(List(), nullptr) << pszStep;
        EXPECT_EQ(List()->m_group.m_nSortField, nWantField) << pszStep << ": the order asked of the server";
        const int nWantCol = columnOf(List()->m_group.m_nSortField);
        int nCol = -1, nSign = 0;
        const bool bSorted = Pump([&] {
            if (List()->m_nPageRecords <= 0) return false;
            paintedSort(nCol, nSign);
            return nWantCol < 0 || (nCol >= 0 && nSign != 0 && ordered(nCol, nSign));
        }, 15000);
        if (nWantCol < 0) {
            EXPECT_EQ(nCol, -1) << pszStep << ": the rows' order is no column's, the arrow on " << nCol;
            return;
        }
        ASSERT_EQ(nCol, nWantCol) << pszStep << ": the arrow on column " << nCol << " of field "
                                  << (nCol >= 0 ? List()->m_fields[static_cast<size_t>(nCol)]->m_nFieldId : 0);
        EXPECT_EQ(static_cast<signed char>(nSign), List()->m_group.m_nSortDir) << pszStep;
        EXPECT_TRUE(bSorted) << pszStep << ": the arrow " << (nSign == 1 ? "up" : "down") << " but the rows read "
                             << ::testing::PrintToString(ShownValues(nCol));
    };
    auto clickHeader = [&](short nField) {
        const int j = columnOf(nField);
        ASSERT_GE(j, 0) << nField;
        const CGridField* pField = List()->m_fields[static_cast<size_t>(j)];
        Click(CPoint((pField->m_nLeft + pField->m_nRight) / 2, List()->m_rect.top + 5));
    };

    // The list opens ranked by its own field, and says so.
    const short nRankField = CStockListBlock::SortFieldOf(List()->m_nSortType);
    expectArrowNamesRows("at the start", nRankField);
    // A header click.
    clickHeader(FIELD_OPEN);
    expectArrowNamesRows("the 开盘 header clicked", FIELD_OPEN);

    // Escape back from a stock page.
    Key(Qt::Key_Return);
    ASSERT_NE(dynamic_cast<CPicBlock*>(v->m_pBlock), nullptr);
    Key(Qt::Key_Escape);
    ASSERT_NE(List(), nullptr);
    expectArrowNamesRows("back with Escape", List()->m_group.m_nSortField);

    // A switch of sector by a tab of the list (中小板 and the like switch
    // at once, without a menu).
    clickHeader(FIELD_OPEN);
    expectArrowNamesRows("sorted again", FIELD_OPEN);
    CStockListBlock* pList = List();
    int xTab = -1;
    for (int x = pList->m_rcTabs.left; x < pList->m_rcTabs.right && xTab < 0; ++x)
        if (pList->HitTestTab(x) == 3) xTab = x;
    ASSERT_GE(xTab, 0) << "the list shows its fourth tab";
    const CString strBefore = pList->m_group.m_strName;
    Click(CPoint(xTab + 2, pList->m_rcTabs.CenterPoint().y));
    ASSERT_NE(List()->m_group.m_strName, strBefore) << "the sector switched";
    expectArrowNamesRows("after the sector switch", List()->m_group.m_nSortField);

    // The column setup inserts a column before the sorted one.
    clickHeader(FIELD_OPEN);
    expectArrowNamesRows("sorted once more", FIELD_OPEN);
    SetDialogShownHook(blocktest::AddFirstOfferedColumn);
    const size_t nColumns = List()->m_fields.size();
    const int nOpenBefore = columnOf(FIELD_OPEN);
    EXPECT_TRUE(List()->RunColumnSetup());
    SetDialogShownHook(nullptr);
    ASSERT_EQ(List()->m_fields.size(), nColumns + 1) << "a column added";
    ASSERT_EQ(columnOf(FIELD_OPEN), nOpenBefore + 1) << "inserted before 开盘";
    expectArrowNamesRows("after the column setup", FIELD_OPEN);
}

// Back from a stock to a sector the user chose: from the industry, region,
// concept, market and sector-index menus of the list's tabs and from a tab
// itself. The user sorts by a header click (another order than the ranking
// type's), pages on where the sector has more pages, opens 600000 by its code
// and comes back with Escape: the same sector under the same tab, the same
// stocks, the same order with its arrow over rows that run its way, the same
// page, and Page Down still pages.
TEST_F(QuoteListE2E, BackFromAStockShowsTheSectorOrderAndRowsTheUserLeft)
{
    CChildView* v = View();
    struct Case
    {
        const char* pszWhat;
        UINT nMenuBase;        // the menu's first command, 0 for a tab
        const char* pszName;   // the entry chosen (its sector name), first entry when empty
        short nTab;            // the tab clicked when no menu
    };
    const Case cases[] = {
        {"industry menu", CMD_MENU_INDUSTRY, "银行", 0},
        {"region menu", CMD_MENU_REGION, "浦东", 0},
        {"concept menu", CMD_MENU_CONCEPT, "新能源", 0},
        {"market menu", CMD_MENU_MARKET + 1, "", 0},
        {"sector-index menu", CMD_MENU_SECTOR_INDEX, "", 0},
        {"tab 中小板", 0, "", 3},
    };
    auto columnOf = [&](short nField) {
        for (size_t j = 0; j < List()->m_fields.size(); ++j)
            if (List()->m_fields[j]->m_nFieldId == nField) return static_cast<int>(j);
        return -1;
    };
    // The rows on screen run the sort's way down the column, but for a
    // pushed row or two.
    auto inOrder = [&](int nCol) {
        std::vector<float> values = ShownValues(nCol);
        if (List()->m_group.m_nSortDir == 1) std::reverse(values.begin(), values.end());
        int nOutOfPlace = 0;
        for (size_t i = 1; i < values.size(); ++i)
            if (values[i - 1] + 0.0001f < values[i]) ++nOutOfPlace;
        return !values.empty() && nOutOfPlace <= 2;
    };
    // The page the server sent, as a repaint shows it: pushes change the
    // values of the rows on screen in place until the next whole paint, and
    // a page looked at only between pushes may be missed for good.
    auto sectorCodes = [&] {
        std::vector<DWORD> codes = List()->m_group.m_arCodes;
        std::sort(codes.begin(), codes.end());
        return codes;
    };
    // A page the server sent before it had the list's latest request (the
    // sector shown before) may show for a moment: the rows are the sector's
    // once its own page came.
    auto rowsOfTheSector = [&] {
        const std::vector<DWORD> codes = sectorCodes();
        for (const CQuoteRow* p : List()->m_visibleRows)
            if (!std::binary_search(codes.begin(), codes.end(), static_cast<DWORD>(p->m_nFullCode))) return false;
        return !List()->m_visibleRows.empty();
    };
    auto paintedInOrder = [&](int nCol) {
        if (List()->m_nPageRecords <= 0) return false;
        v->Invalidate(FALSE);
        v->UpdateWindow();
        return rowsOfTheSector() && inOrder(nCol);
    };
    int nFollowed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CStockListBlock* pList = List();
        ASSERT_NE(pList, nullptr);
        if (c.nMenuBase != 0) {
            UINT nID = c.nMenuBase;
            if (*c.pszName) {
                pList->BuildIndustryMenu();
                pList->BuildRegionMenu();
                pList->BuildConceptMenu();
                const CQuoteListBlock::SectorMenu& menu = c.nMenuBase == CMD_MENU_INDUSTRY ? pList->m_menuIndustry
                                         : c.nMenuBase == CMD_MENU_REGION ? pList->m_menuRegion
                                                                          : pList->m_menuConcept;
                size_t k = 0;
                while (k < menu.paths.size() && menu.paths[k].Find(c.pszName) < 0) ++k;
                ASSERT_LT(k, menu.paths.size()) << "the menu offers the sector";
                nID += static_cast<UINT>(k);
            }
            ASSERT_TRUE(pList->OnContextCommand(nID));
        } else {
            pList->SelectTab(c.nTab);
        }
        const CString strName = pList->m_group.m_strName;
        const int nSource = pList->m_nListSource;
        if (*c.pszName) {
            EXPECT_EQ(strName, c.pszName);
        }
        const std::vector<DWORD> codes = sectorCodes();
        ASSERT_FALSE(codes.empty()) << "the sector has stocks";

        // Sorted by 涨跌 with a header click (falling, or rising when the
        // list was sorted so already), and on to the second page when there
        // is one after it.
        const int nCol = columnOf(FIELD_CHANGE);
        ASSERT_GE(nCol, 0);
        const CGridField* pField = pList->m_fields[static_cast<size_t>(nCol)];
        Click(CPoint((pField->m_nLeft + pField->m_nRight) / 2, pList->m_rect.top + 5));
        ASSERT_EQ(pList->m_group.m_nSortField, FIELD_CHANGE);
        ASSERT_TRUE(Pump([&] { return paintedInOrder(nCol); }, 15000)) << ::testing::PrintToString(ShownValues(nCol));
        if (pList->m_nRowCount > 2 * pList->m_nRowsPerPage) Key(Qt::Key_PageDown);
        const int nFirstRow = pList->m_nFirstRow;
        ASSERT_TRUE(Pump([&] { return paintedInOrder(nCol); }, 15000)) << ::testing::PrintToString(ShownValues(nCol));
        const signed char nDir = pList->m_group.m_nSortDir;
        // The stock selected when the user leaves: the second row of the page.
        if (pList->m_nRowCount > nFirstRow + 1) pList->m_nSel = static_cast<short>(nFirstRow + 1);
        const int nSelStock = pList->GetSelectedStock();
        ASSERT_GE(nSelStock, 0);

        v->RunKeyCommand("0600000");
        ASSERT_NE(dynamic_cast<CPicBlock*>(v->m_pBlock), nullptr);
        Key(Qt::Key_Escape);
        ASSERT_EQ(List(), pList);

        EXPECT_EQ(pList->m_group.m_strName, strName);
        EXPECT_EQ(pList->m_nListSource, nSource);
        EXPECT_EQ(pList->m_tabNames[static_cast<size_t>(nSource)], strName) << "the tab names the sector";
        EXPECT_EQ(sectorCodes(), codes) << "the same stocks";
        EXPECT_EQ(pList->m_group.m_nSortField, FIELD_CHANGE) << "the order the server is asked for";
        EXPECT_EQ(pList->m_group.m_nSortDir, nDir);
        EXPECT_EQ(pList->m_nFirstRow, nFirstRow) << "the page left";
        EXPECT_EQ(pList->m_vScroll.GetPos(), nFirstRow);
        int nArrowCol = -1;
        const bool bSorted = Pump([&] {
            const bool bInOrder = paintedInOrder(nCol);
            nArrowCol = List()->m_cSortSign != 0 ? List()->m_nSortCol : -1;
            return bInOrder && nArrowCol == nCol;
        }, 15000);
        EXPECT_EQ(nArrowCol, nCol) << "the arrow stands over 涨跌";
        EXPECT_TRUE(bSorted) << ::testing::PrintToString(ShownValues(nCol));
        // A sector no longer than the rows asked for around the page: the
        // selection is on the stock left, wherever the order put it, and
        // Enter opens that stock.
        const int nAround = (QUOTE_PAGE_ROWS - pList->m_nRowsPerPage) / 2;
        if (pList->m_nRowCount <= nAround) {
            ++nFollowed;
            EXPECT_EQ(pList->GetSelectedStock(), nSelStock) << "the selection follows the stock";
            const int nShown = pList->m_vScroll.GetPos();
            EXPECT_TRUE(pList->m_nSel >= nShown && pList->m_nSel < nShown + pList->m_nRowsPerPage) << "on the page shown";
            Key(Qt::Key_Return);
            // A stock's page, or an index's for the sector indexes.
            ASSERT_NE(v->m_pBlock, pList);
            EXPECT_EQ(v->m_pBlock->m_nStockId, nSelStock) << "Enter opens the stock the user left";
            Key(Qt::Key_Escape);
            ASSERT_EQ(List(), pList);
            ASSERT_TRUE(Pump([&] { return !List()->IsPageDue() && List()->m_nPageRecords > 0; }, 15000));
        }

        // Paging goes on from the page shown: the one left, or the one the
        // selected stock has moved to meanwhile when it is among the rows
        // asked for around the page (in a longer sector too).
        if (pList->m_nRowCount > pList->m_nRowsPerPage) {
            const int nShown = pList->m_nFirstRow;
            Key(Qt::Key_PageDown);
            EXPECT_NE(pList->m_nFirstRow, nShown) << "Page Down pages, from row " << nShown;
        }
    }
    EXPECT_GT(nFollowed, 0) << "a sector short enough to follow its stock in";
}

}  // namespace
