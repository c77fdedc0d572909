// Every list and table row a screen of the text walk shows, double-clicked
// through the program's window as the window system gives it (each press and
// release to the top-level window under the point, quickly): it does what a
// click on the row and Enter do on a fresh copy of the same screen - the
// screen then shown, its stock, the back history, the dialogs and windows
// that came - and, where the row is of a list or a ranking table filling the
// screen, opens the row's stock. The first row and a middle one of each list
// the screen draws, the lists found from what the view painted. CTest runs it
// once per group of the walk's screens (TVORK_DBLCLICK set).
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "DialogDriver.h"
#include "LayoutFixture.h"
#include "NewsHomeLists.h"
#include "WalkScreens.h"
#include "app/MainFrame.h"
#include "blocks/BlockTextRecord.h"
#include "blocks/QuoteListBlock.h"
#include "blocks/RankTableBlock.h"
#include "data/StockGroup.h"
#include "level2/L2RankBlock.h"
#include "level2/PriceTableBlock.h"
#include "level2/TradeDetailBlock.h"
#include "level2/tick/AlertBlocks.h"
#include "pages/CompositePage.h"
#include "pages/MarketOverviewBlock.h"
#include "net/AppSession.h"
#include "news/InfoMineBlock.h"
#include "news/NewsTabBlock.h"
#include "news/NewsViewDlg.h"
#include "news/WebIndex.h"
#include "news/UrlList.h"
#include "platform/Gbk.h"

using namespace shelltest;

namespace {

// A row of a block the screen drew: the block as the nth drawn of its
// class, and the row's index among the rows it shows.
struct RowTarget
{
    std::string strBlock;
    int nNth;
    int nRow;
    bool operator==(const RowTarget&) const = default;
};

// What a user sees after a gesture.
struct Outcome
{
    std::string strBlock;
    int nStock = 0;
    int nCurrent = 0;
    int nHistory = 0;
    std::vector<UINT> dialogs;
    std::vector<std::string> windows;
    bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& o)
{
    std::string s = o.strBlock + " stock " + std::to_string(o.nStock) + " current " + std::to_string(o.nCurrent) +
                    " history " + std::to_string(o.nHistory) + " dialogs";
    for (UINT n : o.dialogs) s += " " + std::to_string(n);
    s += " windows";
    for (const std::string& w : o.windows) s += " [" + w + "]";
    return s;
}

// A list of a page whose Enter is the page's own: the market overview's
// lower list (大盘综合分析, 综合看盘: the page passes its keys to the ranking
// tables, so Enter after a click on the list opens the tables' row) and
// 个股综合分析's list (the page takes Enter as a double-click at its
// top-left corner, over none of its areas). There the double-click alone is
// checked: it opens the row clicked.
bool IsKeysElsewhere(const CBlockBase* pScreen, const std::string& strBlock)
{
    return (dynamic_cast<const CMarketOverviewBlock*>(pScreen) || dynamic_cast<const CStockPageBlock*>(pScreen)) &&
           strBlock == "CStockListBlock";
}

// A row whose double-click is its block's own while the screen's keys go
// elsewhere: an event of the big-order alert strip (the block takes no key;
// its double-click opens the event's stock) and a ranking row of the
// Level-2 panel (the panel takes every key and does nothing with it; its
// double-click opens the row's stock key). The code (six digits) of the
// stock the double-click must open; 0 for any other row, -1 for such a row
// without one.
int OwnDoubleClickCode(const CBlockBase* pBlock, int nRow)
{
    const CRect rc = pBlock->RowRect(nRow);
    if (const auto* pAlerts = dynamic_cast<const CBigOrderAlertBlock*>(pBlock)) {
        for (const auto& e : pAlerts->m_events)
            if (e->m_rect == rc) return e->m_nFullCode > 0 ? e->m_nFullCode % 1000000 : -1;
        return -1;
    }
    if (const auto* pPanel = dynamic_cast<const CL2RankBlock*>(pBlock)) {
        const int nTable = rc.left == pPanel->Layout(pPanel->m_nCurTab, 0).nLeft ? 0 : 1;
        const CString strKey = pPanel->RowKey(nTable, pPanel->RowAt(rc.CenterPoint().y));
        return strKey.GetLength() >= 6 ? std::atoi(strKey.Right(6).GetString()) : -1;
    }
    return 0;
}

// The headline of a row of a stock's news pane (个股综合分析's news, the
// market overview's, the Level-2 panel's news tab): the pane's double-click
// is its host's, which opens the news viewer on the row pointed at, while
// Enter stays with the host (a double-click at the page's corner, the
// ranking tables' key, the panel's keys). Empty for another block's row.
CString NewsRowTitle(const CBlockBase* pBlock, int nRow)
{
    const auto* pNews = dynamic_cast<const CNewsTabBlock*>(pBlock);
    if (!pNews) return CString();
    const CRect rc = pBlock->RowRect(nRow);
    const NewsRowSet& rows = pNews->m_bMarket ? pNews->m_store.m_today : *pNews->m_store.StockSet();
    for (int i = 0; i < 30 && i < rows.Count(); ++i)
        if (pNews->m_rcRows[i] == rc) return rows.titles[static_cast<size_t>(i)];
    return CString("?");
}

// The headline a news viewer opens on.
std::string ViewerHeadline(const CNewsViewDlg& viewer)
{
    if (!viewer.m_pInfoBlock) return "(no list)";
    const CInfoMineBlock& block = *viewer.m_pInfoBlock;
    const NewsRowSet& rows = block.m_store.m_today;
    return block.m_nSelected >= 0 && block.m_nSelected < rows.Count()
               ? GbkToUtf8(rows.titles[static_cast<size_t>(block.m_nSelected)])
               : std::string("(none)");
}

// A block the frame shows on every screen: its rows are taken once a group.
bool IsOnEveryScreen(const std::string& strBlock)
{
    return strBlock == "CBigOrderAlertBlock";
}

std::string ClassOf(const CBlockBase* p)
{
    return p ? typeid(*p).name() : "none";
}

class ScreenDoubleClick : public LayoutFixture
{
protected:
    void SetUp() override
    {
        if (!std::getenv("TVORK_DBLCLICK")) GTEST_SKIP() << "run by CTest once per group (TVORK_DBLCLICK)";
        ShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
        // The market stands still: the two copies of a screen show the same
        // rows.
        m_pClock = std::make_unique<nettest::HeldClock>(m_clockDir.path());
        ASSERT_TRUE(m_pClock->Held());
        // The web service's headlines in: the news panes show rows.
        ASSERT_NO_FATAL_FAILURE(StartWalkMarket(m_pClock->Args()));
        if (!m_pFrame->m_bMaximized) m_pFrame->ToggleWindowSize();
        QApplication::sendPostedEvents();
        // The dialogs a gesture brings are answered as a user leaving them.
        m_onDialog = [this](CDialog* pDlg) {
            // A news viewer as it shows: the headline it opens on.
            if (const auto* pViewer = dynamic_cast<const CNewsViewDlg*>(pDlg))
                m_viewerHeadlines.push_back(ViewerHeadline(*pViewer));
            pDlg->EndDialog(IDCANCEL);
        };
        blocks_testing::NameBlocksInTextRecord(true);
    }
    void TearDown() override
    {
        blocks_testing::NameBlocksInTextRecord(false);
        LayoutFixture::TearDown();
    }

    // The top-level windows shown besides the frame, by class and title.
    std::vector<std::string> OtherWindows() const
    {
        std::vector<std::string> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != m_pFrame->GetSafeHwnd())
                out.push_back(std::string(w->metaObject()->className()) + " " + w->windowTitle().toStdString());
        std::sort(out.begin(), out.end());
        return out;
    }

    // The screen opened afresh, nothing kept for Back, its rows painted;
    // false when it does not open.
    bool OpenFresh(const WalkScreen& screen)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != m_pFrame->GetSafeHwnd()) w->close();
        View()->CloseScreen(TRUE);
        testsupport::PumpFor(30);
        if (screen.open(*m_pFrame) != ScreenOpened::Yes) return false;
        testsupport::PumpFor(300);
        // Every request the screen sent is answered before its rows are
        // taken: on a loaded machine a side panel's list (逐笔, 大单) had its
        // answer after the screen was drawn, and no rows to double-click.
        std::vector<CQuoteSocket::AwaitedRequest> pending;
        if (!Pump([&] {
                pending = PendingRequests();
                return pending.empty();
            }, 20000)) {
            // Taken as it is; the line says what never came.
            std::string strTypes;
            for (const CQuoteSocket::AwaitedRequest& r : pending) strTypes += " " + std::to_string(r.wType);
            std::printf("double-click walk: %s taken with requests unanswered:%s\n", screen.strName.c_str(),
                        strTypes.c_str());
            std::fflush(stdout);
        }
        testsupport::PumpFor(50);
        blocktest::DrawnTexts drawn;
        PaintView(drawn);
        m_painted = blocks_testing::PaintedBlocks();
        // A list whose page is still on its way has rows that hold no stock
        // yet: both copies wait for it.
        bool bWaited = false;
        for (const blocks_testing::PaintedBlock& p : m_painted)
            if (const auto* pList = dynamic_cast<const CQuoteListBlock*>(p.pBlock); pList && pList->IsPageDue()) {
                Pump([&] { return !pList->IsPageDue(); }, 20000);
                bWaited = true;
            }
        // A paged pane of the stock's trades or price levels shows rows once
        // its standing request is answered.
        for (const blocks_testing::PaintedBlock& p : m_painted) {
            if (const auto* pTrades = dynamic_cast<const CTradeDetailBlock*>(p.pBlock)) {
                Pump([&] { return pTrades->m_nCount > 0 && !pTrades->RowRect(0).IsRectEmpty(); }, 20000);
                bWaited = true;
            } else if (const auto* pLevels = dynamic_cast<const CPriceTableBlock*>(p.pBlock)) {
                Pump([&] { return !pLevels->RowRect(0).IsRectEmpty(); }, 20000);
                bWaited = true;
            }
        }
        if (bWaited) {
            blocktest::DrawnTexts again;
            PaintView(again);
            m_painted = blocks_testing::PaintedBlocks();
        }
        m_dialogs.clear();
        m_viewerHeadlines.clear();
        m_windowsBefore = OtherWindows();
        return true;
    }

    // The painted block of the target on the screen now drawn.
    const CBlockBase* BlockOf(const RowTarget& t) const
    {
        int nNth = 0;
        for (const blocks_testing::PaintedBlock& p : m_painted)
            if (GbkToUtf8(p.strName) == t.strBlock && nNth++ == t.nNth) return p.pBlock;
        return nullptr;
    }

    // The rows of the lists the screen drew: the first and a middle one of each.
    std::vector<RowTarget> Targets() const
    {
        std::vector<RowTarget> out;
        std::vector<std::string> seen;
        for (const blocks_testing::PaintedBlock& p : m_painted) {
            const std::string strName = GbkToUtf8(p.strName);
            const int nNth = static_cast<int>(std::count(seen.begin(), seen.end(), strName));
            seen.push_back(strName);
            int nRows = 0;
            while (nRows < 500 && !p.pBlock->RowRect(nRows).IsRectEmpty()) ++nRows;
            if (nRows == 0) continue;
            out.push_back({strName, nNth, 0});
            if (nRows > 2) out.push_back({strName, nNth, nRows / 2});
        }
        return out;
    }

    QPoint PointOf(const CBlockBase* pBlock, int nRow)
    {
        const CRect rc = pBlock->RowRect(nRow);
        // Left of the middle: a list of two halves answers on its left one.
        const CPoint pt(rc.left + std::max(1, rc.Width() / 4), (rc.top + rc.bottom) / 2);
        return View()->GetSafeHwnd()->mapToGlobal(QPoint(pt.x, pt.y));
    }

    Outcome Now()
    {
        testsupport::PumpFor(150);
        Outcome o;
        const CBlockBase* p = View()->m_pBlock;
        o.strBlock = ClassOf(p);
        o.nStock = p ? p->m_nStockId : 0;
        o.nCurrent = p ? p->GetCurrentStock() : 0;
        o.nHistory = View()->GetHistoryCount();
        // Which dialogs came: a headline a click opened and Enter opens
        // again is the one viewer a user sees.
        o.dialogs = m_dialogs;
        std::sort(o.dialogs.begin(), o.dialogs.end());
        o.dialogs.erase(std::unique(o.dialogs.begin(), o.dialogs.end()), o.dialogs.end());
        for (const std::string& w : OtherWindows())
            if (std::find(m_windowsBefore.begin(), m_windowsBefore.end(), w) == m_windowsBefore.end())
                o.windows.push_back(w);
        return o;
    }

    // The lists whose rows were double-clicked, by class.
    std::set<std::string> m_listsClicked;

    void Walk(const char* pszGroup)
    {
        int nRows = 0;
        std::vector<RowTarget> everyScreen;
        for (const WalkScreen* pScreen : WalkScreensOf(pszGroup)) {
            SCOPED_TRACE("screen " + pScreen->strName);
            if (!OpenFresh(*pScreen)) continue;
            for (const RowTarget& t : Targets()) {
                if (IsOnEveryScreen(t.strBlock)) {
                    if (std::find(everyScreen.begin(), everyScreen.end(), t) != everyScreen.end()) continue;
                    everyScreen.push_back(t);
                }
                SCOPED_TRACE(t.strBlock + " #" + std::to_string(t.nNth) + " row " + std::to_string(t.nRow));
                // The double-click, on a fresh copy.
                if (!OpenFresh(*pScreen)) continue;
                const CBlockBase* pBlock = BlockOf(t);
                if (!pBlock || pBlock->RowRect(t.nRow).IsRectEmpty()) continue;
                const bool bWholeList = pBlock == View()->m_pBlock && (dynamic_cast<const CQuoteListBlock*>(pBlock) ||
                                                                       dynamic_cast<const CRankTableBlock*>(pBlock));
                const int nOwnCode = OwnDoubleClickCode(pBlock, t.nRow);
                const std::string strHeadline = GbkToUtf8(NewsRowTitle(pBlock, t.nRow));
                const std::string strScreenBefore = ClassOf(View()->m_pBlock);
                const bool bKeysElsewhere = IsKeysElsewhere(View()->m_pBlock, t.strBlock);
                const int nHistoryBefore = View()->GetHistoryCount();
                m_listsClicked.insert(t.strBlock);
                testsupport::DoubleClickOnScreen(PointOf(pBlock, t.nRow));
                const Outcome dbl = Now();
                if (!strHeadline.empty()) {
                    // The viewer opens on the headline; the screen stays.
                    ++nRows;
                    ++m_nHeadlines;
                    EXPECT_EQ(m_viewerHeadlines, std::vector<std::string>{strHeadline}) << Describe(dbl);
                    EXPECT_EQ(dbl.strBlock, strScreenBefore) << Describe(dbl);
                    EXPECT_EQ(dbl.nHistory, nHistoryBefore) << Describe(dbl);
                    continue;
                }
                if (nOwnCode != 0) {
                    ++nRows;
                    EXPECT_GT(nOwnCode, 0) << "the row's stock";
                    EXPECT_EQ(dbl.nStock % 1000000, nOwnCode) << "the double-click opened the row's stock: "
                                                              << Describe(dbl);
                    // A stock page shows the stock in place of its own (as a
                    // code typed there); another screen is kept for Back.
                    EXPECT_GE(dbl.nHistory, nHistoryBefore) << Describe(dbl);
                    EXPECT_TRUE(dbl.windows.empty() && dbl.dialogs.empty()) << Describe(dbl);
                    continue;
                }
                // A click and Enter, on another.
                if (!OpenFresh(*pScreen)) continue;
                pBlock = BlockOf(t);
                if (!pBlock || pBlock->RowRect(t.nRow).IsRectEmpty()) continue;
                testsupport::ClickOnScreen(PointOf(pBlock, t.nRow));
                const int nRowStock = View()->m_pBlock == pBlock ? pBlock->GetCurrentStock() : 0;
                const int nClicked = pBlock->GetCurrentStock();
                QTest::keyClick(m_pFrame->GetSafeHwnd()->windowHandle(), Qt::Key_Return);
                const Outcome enter = Now();
                ++nRows;
                if (bKeysElsewhere) {
                    // Its keys go to another list of the page: the
                    // double-click opens the row clicked.
                    EXPECT_EQ(dbl.nStock, nClicked) << "the double-click opened the row's stock";
                    continue;
                }
                EXPECT_TRUE(dbl == enter) << "double-click: " << Describe(dbl) << "\n  click and Enter: "
                                          << Describe(enter);
                if (bWholeList && nRowStock > 0) {
                    EXPECT_EQ(dbl.nStock, nRowStock) << "the double-click opened the row's stock";
                    EXPECT_NE(dbl.strBlock, ClassOf(pBlock)) << "its page, not the list";
                }
            }
        }
        std::printf("%s: %d rows double-clicked, %d of them headlines\n", pszGroup, nRows, m_nHeadlines);
        std::string strLists;
        for (const std::string& strList : m_listsClicked) strLists += " " + strList;
        std::printf("%s: the lists:%s\n", pszGroup, strLists.c_str());
        EXPECT_GT(nRows, 0) << "rows found on the group's screens";
    }

    testsupport::TempDir m_clockDir;
    std::unique_ptr<nettest::HeldClock> m_pClock;
    std::vector<blocks_testing::PaintedBlock> m_painted;
    std::vector<std::string> m_windowsBefore;
    int m_nHeadlines = 0;
    std::vector<std::string> m_viewerHeadlines;
};

}  // namespace

TEST_F(ScreenDoubleClick, QuoteLists)
{
    Walk("QuoteLists");
}

TEST_F(ScreenDoubleClick, StockPageTabsAndPanes)
{
    Walk("StockPageTabsAndPanes");
    // The side panels' lists: 逐笔 and the 大单 list among them.
    for (const char* pszList : {"CSBarBlock2", "CBigTradeListBlock"})
        EXPECT_TRUE(m_listsClicked.count(pszList)) << pszList << " rows double-clicked";
}

TEST_F(ScreenDoubleClick, CompositePages)
{
    Walk("CompositePages");
}

TEST_F(ScreenDoubleClick, F10AndNews)
{
    Walk("F10AndNews");
}

TEST_F(ScreenDoubleClick, StartPageAndLists)
{
    Walk("StartPageAndLists");
}

TEST_F(ScreenDoubleClick, MarketPages)
{
    Walk("MarketPages");
}

TEST_F(ScreenDoubleClick, ChipsAndDetails)
{
    Walk("ChipsAndDetails");
}
