// Every screen a user reaches, painted by the view at the sizes the program
// is given (a 1024x768 and a 1366x768 desktop's window inside a window
// manager's frame, 1014x713 and 1356x713; a 1280x1024 screen maximised; a
// 1920x1080 desktop's framed window, 1910x1025), logged in against the
// simulator as a ten-level subscriber, with every text it draws checked: none
// cut by its clip, its block or the window's edge, none run into another, and
// no figure left out while its column has room. CTest runs each group of
// screens once per size.
#include <QApplication>
#include <QMouseEvent>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "LayoutFixture.h"
#include "NewsHomeLists.h"
#include "ShellTestSupport.h"
#include "TextCheck.h"
#include "WidgetTextFit.h"
#include "app/StockApp.h"
#include "blocks/BlockTextRecord.h"
#include "blocks/QuoteListBlock.h"
#include "blocks/RankTableBlock.h"
#include "blocks/StockListBlock.h"
#include "blocks/TipWnd.h"
#include "charts/history/HisPic.h"
#include "dialogs/GroupStageStatDlg.h"
#include "charts/history/TechPic.h"
#include "level2/L2RankBlock.h"
#include "net/AppSession.h"
#include "news/TxtBlock.h"
#include "news/UrlList.h"
#include "pages/CompositePage.h"
#include "pages/PicBlock.h"
#include "platform/BackingImage.h"
#include "platform/Gbk.h"

using namespace shelltest;

namespace {

// The frame's size the program is given on the screen the test runs on.
// TVORK_TEXTCHECK_PLACEMENT=restored takes the program's own restored
// geometry on the screen instead (768x597 on a 1024x768 screen).
struct ProgramSize
{
    int nScreenWidth;
    int nWidth;
    int nHeight;
    BOOL bMaximized;
};
constexpr ProgramSize kSizes[] = {
    {1024, 1014, 713, FALSE},
    {1366, 1356, 713, FALSE},
    {1280, 1280, 1024, TRUE},
    {1920, 1910, 1025, FALSE},
};

bool RestoredPlacement()
{
    const char* psz = std::getenv("TVORK_TEXTCHECK_PLACEMENT");
    return psz && std::string(psz) == "restored";
}

class TextCheckWalk : public LayoutFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Run by CTest once per screen; on any other screen (the test
        // program's shards) there is nothing to walk.
        const int nScreen = CMainFrame::FullGeometry().Width();
        if (!RestoredPlacement() &&
            std::none_of(std::begin(kSizes), std::end(kSizes), [&](const ProgramSize& s) { return s.nScreenWidth == nScreen; }))
            GTEST_SKIP() << "a screen the program is given no size on";
        // The program's own formulas: the K-line's panes draw their lines.
        ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
        ASSERT_NO_FATAL_FAILURE(StartMarketOnline());
        GetUrlList().Set(
            {CUrlItem{"webservice", CString(("http://127.0.0.1:" + std::to_string(m_sim.HttpPort())).c_str())}});
        // A ten-level subscriber: the stock page shows its Level-2 panels.
        GetAppSession().m_bFree = FALSE;
        blocks_testing::NameBlocksInTextRecord(true);
    }
    void TearDown() override
    {
        blocks_testing::NameBlocksInTextRecord(false);
        LayoutFixture::TearDown();
    }

    // Places the frame at the program's size for this screen (the view
    // takes what a window manager's frame and task bar leave it, as
    // ShrinkViewByWindowManagerFrame does); false when the screen is none of
    // the program's.
    bool Place()
    {
        const CRect rcScreen = CMainFrame::FullGeometry();
        if (RestoredPlacement()) {
            if (m_pFrame->m_bMaximized) m_pFrame->ToggleWindowSize();
            QApplication::sendPostedEvents();
            CRect rcWindow;
            m_pFrame->GetWindowRect(&rcWindow);
            const CRect rcCentred = CMainFrame::CentredGeometry();
            EXPECT_EQ(rcWindow.Width(), rcCentred.Width());
            EXPECT_EQ(rcWindow.Height(), rcCentred.Height());
            m_strSize = std::to_string(rcWindow.Width()) + "x" + std::to_string(rcWindow.Height());
            return true;
        }
        for (const ProgramSize& size : kSizes) {
            if (size.nScreenWidth != rcScreen.Width()) continue;
            if (!m_pFrame->m_bMaximized) m_pFrame->ToggleWindowSize();
            QApplication::sendPostedEvents();
            CRect rcWindow, rcView;
            m_pFrame->GetWindowRect(&rcWindow);
            CChildView* v = View();
            v->GetClientRect(&rcView);
            const int nMenuBar = rcWindow.Height() - rcView.Height();
            if (!size.bMaximized) {
                const QRect g = v->GetSafeHwnd()->geometry();
                v->MoveWindow(g.x(), g.y(), size.nWidth, size.nHeight - nMenuBar);
                QApplication::sendPostedEvents();
                v->GetClientRect(&rcView);
            }
            if (size.bMaximized) {
                EXPECT_EQ(rcWindow.Width(), size.nWidth);
                EXPECT_EQ(rcWindow.Height(), size.nHeight);
            } else {
                EXPECT_EQ(rcView.Width(), size.nWidth);
                EXPECT_EQ(rcView.Height() + nMenuBar, size.nHeight);
            }
            m_strSize = std::to_string(size.nWidth) + "x" + std::to_string(size.nHeight);
            return true;
        }
        return false;
    }

    // The view painted whole; the texts that reached it.
    int Paint(testsupport::TextCheck& check)
    {
        check.Clear();
        View()->Invalidate(FALSE);
        View()->UpdateWindow();
        return check.ShownTexts();
    }

    // Waits until the screen's replies are in: two paints a moment apart
    // show as many texts, at least nLeast.
    void Settle(int nLeast = 10)
    {
        testsupport::TextCheck check;
        int nLast = -1;
        bool bSame = false;
        Pump([&] {
            PumpFor(150);
            const int n = Paint(check);
            bSame = n >= nLeast && n == nLast;
            nLast = n;
            return bSame;
        }, 20000);
    }

    // The screen painted and its texts checked.
    void Check(const std::string& strScreenGbk)
    {
        const std::string strScreen = GbkToUtf8(CString(strScreenGbk.c_str()));
        SCOPED_TRACE(m_strSize + " " + strScreen);
        testsupport::TextCheck check;
        const int nShown = Paint(check);
        EXPECT_GT(nShown, 0) << "texts drawn";
        const std::vector<std::string> problems = check.Problems();
        for (const std::string& p : problems) std::printf("text check %s %s: %s\n", m_strSize.c_str(), strScreen.c_str(), p.c_str());
        EXPECT_EQ(problems, std::vector<std::string>{});
        // TVORK_TEXTCHECK_PICTURES=1 keeps every screen's picture, not only
        // those with findings.
        if (!problems.empty() || std::getenv("TVORK_TEXTCHECK_PICTURES")) {
            std::string strFile = strScreen;
            std::replace_if(strFile.begin(), strFile.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
            View()->GetBackingImage()->GetImage().save(QString::fromStdString(
                blocktest::TestOutputFolder() + "/textcheck_" + m_strSize + "_" + strFile + ".png"));
        }
    }

    void Mouse(QEvent::Type type, CPoint pt, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QWidget* w = View()->GetSafeHwnd();
        const QPointF p(pt.x, pt.y);
        QMouseEvent e(type, p, w->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    CPicBlock* StockPage(const char* pszCode)
    {
        View()->RunKeyCommand(pszCode);
        return dynamic_cast<CPicBlock*>(View()->m_pBlock);
    }

    std::string m_strSize;
};

#define PLACE_OR_SKIP()                                                          \
    if (!Place()) GTEST_SKIP() << "a screen the program is given no size on"

}  // namespace

// The quote lists: 沪深股票's first and last page (its rows number past a
// thousand), 上证A股 and the market overview beside the news.
TEST_F(TextCheckWalk, QuoteLists)
{
    PLACE_OR_SKIP();
    for (const char* pszCode : {"60", "61"}) {
        View()->RunKeyCommand(pszCode);
        auto* pList = dynamic_cast<CQuoteListBlock*>(View()->m_pBlock);
        ASSERT_NE(pList, nullptr);
        ASSERT_TRUE(Pump([&] { return !pList->IsPageDue() && !pList->m_visibleRows.empty(); }, 20000));
        Settle();
        Check(std::string("list ") + pszCode + " first page");
        pList->KeyDown(VK_PRIOR);  // from the first page to the last
        ASSERT_TRUE(Pump([&] { return !pList->IsPageDue(); }, 20000));
        Settle();
        EXPECT_GT(pList->m_vScroll.GetPos() + 1, 1000) << "the last page's rows numbered past a thousand";
        Check(std::string("list ") + pszCode + " last page");
    }
    m_pFrame->SendCommand(32963);
    Settle();
    Check("大盘综合分析");
    // The ranking tables (综合排名) with their rows in.
    for (const char* pszCode : {"81", "83"}) {
        View()->RunKeyCommand(pszCode);
        auto* pRank = dynamic_cast<CRankTableBlock*>(View()->m_pBlock);
        ASSERT_NE(pRank, nullptr) << pszCode;
        ASSERT_TRUE(Pump([&] { return pRank->m_tables[0].m_nRowCount > 0; }, 20000)) << "the rankings of " << pszCode;
        Settle();
        Check(std::string("ranking tables ") + pszCode);
    }
}

// The stock page of a Shanghai stock and the index page: the tab panels
// under the quote board, the side panels, the Level-2 tabs (rankings, the
// order queue, news, 盘口统计).
TEST_F(TextCheckWalk, StockPageTabsAndPanes)
{
    PLACE_OR_SKIP();
    CPicBlock* pPage = StockPage("0600000");
    ASSERT_NE(pPage, nullptr);
    Settle();
    Check("stock page");
    for (int nTab = 0; nTab < 5; ++nTab) {
        pPage->SetViewTab(nTab);
        Settle();
        Check("stock page tab " + std::to_string(nTab));
    }
    pPage->SetViewTab(0);
    for (int nPanel = 1; nPanel <= 4; ++nPanel) {
        pPage->SetSidePanel(nPanel);
        Settle();
        Check("stock page side panel " + std::to_string(nPanel));
    }
    ASSERT_NE(pPage->m_pRankPanel, nullptr);
    for (int nTab = 0; nTab < L2_RANK_TABS; ++nTab) {
        pPage->m_pRankPanel->SelectTab(nTab);
        Settle();
        Check("Level-2 tab " + std::to_string(nTab));
    }
    View()->RunKeyCommand("03");
    Settle();
    Check("index page");
    // The page of a sector's index (科技行业), its side list headed by the
    // sector's name and code.
    ASSERT_NE(theApp.FindStock(991002), nullptr) << "the sector index quoted";
    View()->RunKeyCommand("0991002");
    ASSERT_NE(View()->m_pBlock, nullptr);
    EXPECT_EQ(View()->m_pBlock->m_nStockId, 991002) << "the sector index's page";
    Settle();
    Check("sector index page");
}

// The K-line of a stock at every period with three indicator panes.
TEST_F(TextCheckWalk, KLineEveryPeriod)
{
    PLACE_OR_SKIP();
    CPicBlock* pPage = StockPage("0600000");
    ASSERT_NE(pPage, nullptr);
    if (pPage->m_nChartMode != 1) m_pFrame->SendCommand(32857);
    pPage = dynamic_cast<CPicBlock*>(View()->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    auto* pK = dynamic_cast<CHisPic*>(pPage->GetChart());
    ASSERT_NE(pK, nullptr);
    for (const char* pszIndicator : {"MACD", "KDJ", "RSI", "WR"}) {
        if (pK->m_charts.size() >= 4) break;
        pK->OnKeyCode(pszIndicator);
    }
    ASSERT_GE(pK->m_charts.size(), 4u) << "the price pane and three indicator panes";
    for (short nPeriod = PERIOD_DAY; nPeriod <= PERIOD_MIN60; ++nPeriod) {
        pK->SetPeriod(nPeriod);
        ASSERT_TRUE(Pump([&] { return pK->m_nDataEnd > 0; }, 20000)) << "bars of period " << nPeriod;
        Settle();
        Check("K-line period " + std::to_string(nPeriod));
    }
    // The cross-hair's readouts over the first and the last bars drawn, of
    // day and of minute bars: what the moves draw is checked.
    for (const short nPeriod : {PERIOD_DAY, PERIOD_MIN5}) {
        pK->SetPeriod(nPeriod);
        ASSERT_TRUE(Pump([&] { return pK->m_nDataEnd > 0; }, 20000)) << "bars of period " << nPeriod;
        Settle();
        const CRect rc = pK->m_rcCharts;
        const CPoint ptMid(rc.left + rc.Width() / 2, rc.top + rc.Height() / 3);
        Mouse(QEvent::MouseButtonPress, ptMid, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, ptMid, Qt::LeftButton, Qt::NoButton);
        ASSERT_TRUE(pK->m_bCursor) << "the cross-hair";
        for (const int x : {rc.left + 1, rc.right - 2}) {
            SCOPED_TRACE(m_strSize + " cross-hair of period " + std::to_string(nPeriod) + " at " + std::to_string(x));
            testsupport::TextCheck check;
            Mouse(QEvent::MouseMove, CPoint(x, ptMid.y), Qt::NoButton, Qt::NoButton);
            EXPECT_GT(check.ShownTexts(), 0) << "the readouts";
            EXPECT_EQ(check.Problems(), std::vector<std::string>{});
            // The tips on the axes (the bar's date, the price) are windows
            // of their own: inside the view and their texts whole.
            CRect rcView;
            View()->GetWindowRect(&rcView);
            // The page sets the chart a pixel left of the view, its frame
            // line out of sight; a tip on its axis may start there.
            rcView.left -= 1;
            int nTips = 0;
            for (CTipWnd* pTip : {&View()->m_tipWnd1, &View()->m_tipWnd2}) {
                if (!pTip->IsWindow() || !pTip->IsWindowVisible()) continue;
                ++nTips;
                CRect rcTip;
                pTip->GetWindowRect(&rcTip);
                CRect rcBoth;
                rcBoth.IntersectRect(rcTip, rcView);
                EXPECT_TRUE(rcBoth == rcTip) << "a tip off the view: " << GbkToUtf8(pTip->m_strText) << " at "
                                             << rcTip.left << "," << rcTip.top << ".." << rcTip.right << ","
                                             << rcTip.bottom << ", the view " << rcView.left << "," << rcView.top
                                             << ".." << rcView.right << "," << rcView.bottom;
                testsupport::TextCheck tipCheck;
                (void)pTip->GetSafeHwnd()->grab();
                EXPECT_EQ(tipCheck.Problems(), std::vector<std::string>{}) << GbkToUtf8(pTip->m_strText);
            }
            EXPECT_GT(nTips, 0) << "the axis tips";
        }
        pK->KeyDown(VK_ESCAPE);
    }
}

// 个股综合分析 of a stock and of an index, and its lower list's tabs.
TEST_F(TextCheckWalk, CompositePages)
{
    PLACE_OR_SKIP();
    for (const char* pszCode : {"0600000", "03"}) {
        View()->RunKeyCommand(pszCode);
        m_pFrame->SendCommand(32925);
        auto* pComposite = dynamic_cast<CStockPageBlock*>(View()->m_pBlock);
        ASSERT_NE(pComposite, nullptr);
        Settle();
        Check(std::string("个股综合分析 of ") + pszCode);
        // Its lower list's tabs, one after another.
        ASSERT_NE(pComposite->m_pList, nullptr);
        for (const short nTab : {1, 2}) {
            pComposite->m_pList->SelectTab(nTab);
            Settle();
            Check(std::string("个股综合分析 of ") + pszCode + ", list tab " + std::to_string(nTab));
        }
    }
}

// F10 of a stock with each of its tabs, and the news.
TEST_F(TextCheckWalk, F10AndNews)
{
    PLACE_OR_SKIP();
    View()->RunKeyCommand("0600000");
    View()->RunKeyCommand("10");
    auto* pF10 = dynamic_cast<CTxtBlock*>(View()->m_pBlock);
    ASSERT_NE(pF10, nullptr);
    ASSERT_TRUE(Pump([&] { return !pF10->m_tabs[0].strTitle.IsEmpty(); }, 20000)) << "the tabs' titles";
    for (int nTab = 0; nTab < 16; ++nTab) {
        const CRect rc = pF10->m_tabs[nTab].rc;
        if (rc.IsRectEmpty() || pF10->m_tabs[nTab].strTitle.IsEmpty()) continue;
        pF10->LButtonDown(rc.CenterPoint());
        pF10->LButtonUp(rc.CenterPoint());
        Settle();
        Check("F10 tab " + std::to_string(nTab));
    }
    // The news home page with its headlines, menu and broadcast in.
    FillNewsHomeLists();
    m_pFrame->SendCommand(32827);
    Settle();
    Check("news");
    ClearNewsHomeLists();
}

// The tool dialogs and the account book as their commands open them: what
// they draw themselves checked as the screens', their controls whole, apart
// and inside the window, every report list's cells whole.
TEST_F(TextCheckWalk, ToolDialogs)
{
    PLACE_OR_SKIP();
    View()->RunKeyCommand("0600000");
    std::vector<std::string> problems;
    int nShown = 0;
    m_onDialog = [&](CDialog* pDlg) {
        QWidget* w = pDlg->GetSafeHwnd();
        const std::string strName = "dialog " + std::to_string(pDlg->GetTemplateID()) + " " +
                                    w->windowTitle().toStdString() + ": ";
        ++nShown;
        {
            testsupport::TextCheck check;
            (void)w->grab();
            for (const std::string& s : check.Problems()) problems.push_back(strName + s);
        }
        for (const auto& found : {testsupport::TextsCutOff(w), testsupport::OverlappingControls(w),
                                  testsupport::ControlsOutside(w)})
            for (const std::string& s : found) problems.push_back(strName + s);
        for (QTreeView* pList : w->findChildren<QTreeView*>())
            if (pList->isVisibleTo(w))
                for (const std::string& s : testsupport::ListCellsCutOff(pList)) problems.push_back(strName + s);
        if (pDlg->IsModal()) pDlg->EndDialog(IDCANCEL);
    };
    // 自选股设定, 外观设置, 关于, 买入成本计算, 卖出盈亏计算, 股票管理.
    for (const UINT nCommand : {33801u, 32814u, 32788u, 33980u, 33981u, 33802u}) {
        const int nBefore = nShown;
        m_pFrame->SendCommand(nCommand);
        EXPECT_TRUE(Pump([&] { return nShown > nBefore; }, 10000)) << "the dialog of " << nCommand;
    }
    // 超级统计's result table (its command first brings the whole market's
    // day history down, which the simulator's session does not hold).
    {
        const int nBefore = nShown;
        CGroupStageResultDlg result(View());
        result.DoModal();
        EXPECT_GT(nShown, nBefore) << "超级统计's result";
    }
    m_onDialog = nullptr;
    SCOPED_TRACE(m_strSize);
    for (const std::string& p : problems) std::printf("text check %s %s\n", m_strSize.c_str(), p.c_str());
    EXPECT_EQ(problems, std::vector<std::string>{});
}
