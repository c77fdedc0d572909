// Every screen a user reaches, painted by the view at the sizes the program
// is given (a 1024x768 and a 1366x768 desktop's window inside a window
// manager's frame, 1014x713 and 1356x713; a 1280x1024 screen maximised; a
// 1920x1080 desktop's framed window, 1910x1025; 1600x900 and 2560x1440
// screens maximised; restored, the program's own
// 768x597 on a 1024x768 screen and, framed, 1015x568 on 1366x768 and 1430x811
// on 1920x1080), logged in against the simulator as a ten-level subscriber,
// with every text it draws checked once the screen's figures are in: none
// cut by its clip, its block or the window's edge, none crossed by a line
// drawn later, none run into another or into a separator, texts of different
// cells apart, no figure left out while its column has room, no two names cut
// alike in one column. CTest runs each group of screens once per size.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <cstdlib>
#include <functional>
#include <string>

#include "LayoutFixture.h"
#include "NewsHomeLists.h"
#include "ShellTestSupport.h"
#include "TextCheck.h"
#include "TreeNodes.h"
#include "WalkScreens.h"
#include "WidgetTextFit.h"
#include "app/StockApp.h"
#include "blocks/BlockTextRecord.h"
#include "blocks/QuoteListBlock.h"
#include "blocks/RankTableBlock.h"
#include "blocks/StockListBlock.h"
#include "blocks/TipWnd.h"
#include "charts/history/HisPic.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "dialogs/GroupStageStatDlg.h"
#include "dialogs/SelectGroupDlg.h"
#include "controls/WorkerProgressDlg.h"
#include "charts/history/TechPic.h"
#include "level2/L2RankBlock.h"
#include "net/AppSession.h"
#include "level2/tick/RadarBar.h"
#include "level2/tick/RadarWnd.h"
#include "news/InfoMineBlock.h"
#include "news/NewsHome.h"
#include "news/NewsViewDlg.h"
#include "news/TxtBlock.h"
#include "PortfolioTestSupport.h"
#include "portfolio/AccountDlg.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioDlg.h"
#include "portfolio/QueryRangeDlg.h"
#include "news/UrlList.h"
#include "pages/CompositePage.h"
#include "pages/PicBlock.h"
#include "platform/BackingImage.h"
#include "platform/Gbk.h"
#include "platform/PlantedFault.h"
#include "platform/SystemPath.h"

using namespace shelltest;

namespace {

// The frame's size the program is given on the screen the test runs on.
// TVORK_TEXTCHECK_PLACEMENT=restored takes the program's own restored
// geometry on the screen instead (768x597 on a 1024x768 screen; on the
// larger screens inside a window manager's frame, as kRestoredSizes).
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
    {1600, 1600, 900, TRUE},
    {2560, 2560, 1440, TRUE},
};
constexpr ProgramSize kRestoredSizes[] = {
    {1366, 1015, 568, FALSE},
    {1920, 1430, 811, FALSE},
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
        std::copy(std::begin(g_colorTable), std::end(g_colorTable), m_heldColors.begin());
        // Run by CTest once per screen; on any other screen (the test
        // program's shards) there is nothing to walk.
        const int nScreen = CMainFrame::FullGeometry().Width();
        const bool bRestored = RestoredPlacement();
        if (std::none_of(std::begin(kSizes), std::end(kSizes), [&](const ProgramSize& s) { return s.nScreenWidth == nScreen; }) ||
            (bRestored && nScreen != 1024 &&
             std::none_of(std::begin(kRestoredSizes), std::end(kRestoredSizes),
                          [&](const ProgramSize& s) { return s.nScreenWidth == nScreen; })))
            GTEST_SKIP() << "a screen the program is given no size on";
        // The program's colours, as it loads them at its start: the
        // pictures show what a user sees (texts in the table's colours, not
        // black on the black ground).
        LoadColorScheme(g_strColorScheme, g_colorTable);
        // The program's own formulas: the K-line's panes draw their lines.
        ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
        // The simulator is the data server too, as the program is set up
        // to use it: the history download the screening menus offer comes
        // from there.
        // A ten-level subscriber (the stock page shows its Level-2 panels)
        // with a 自选股 (F6, the lists under 大盘综合分析 and 个股综合分析), and
        // the web service's headlines in (the news panes show rows).
        ASSERT_NO_FATAL_FAILURE(StartWalkMarket());
        blocks_testing::NameBlocksInTextRecord(true);
    }
    void TearDown() override
    {
        blocks_testing::NameBlocksInTextRecord(false);
        std::copy(m_heldColors.begin(), m_heldColors.end(), std::begin(g_colorTable));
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
            for (const ProgramSize& size : kRestoredSizes)
                if (size.nScreenWidth == rcScreen.Width()) return PlaceView(size, "r");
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
            return PlaceView(size, "");
        }
        return false;
    }

    // The view given the size (its frame's client, menu bar and all), as
    // the window manager's frame leaves it; a maximised frame's whole.
    bool PlaceView(const ProgramSize& size, const char* pszTag)
    {
        {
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
            m_strSize = std::to_string(size.nWidth) + "x" + std::to_string(size.nHeight) + pszTag;
            return true;
        }
    }

    // The view painted whole; the texts that reached it.
    int Paint(testsupport::TextCheck& check)
    {
        check.Clear();
        View()->Invalidate(FALSE);
        View()->UpdateWindow();
        return check.ShownTexts();
    }

    static std::vector<std::string> FiguresMissing(const testsupport::TextCheck& check)
    {
        return WalkFiguresMissing(check);
    }

    static bool IsFigureBlock(const std::string& strBlock) { return IsWalkFigureBlock(strBlock); }

    // Waits until the screen's replies are in: its chart and table blocks
    // show their figures, and two paints a moment apart show as many texts
    // in each block (their figures change as quotes come), at least nLeast.
    // A chart or table that has shown its figures for a while may go on
    // changing its count: a list of the day's trades grows a row a trade and
    // turns to a new page when the newest no longer fits, which at the
    // simulator's pace it does between any two paints.
    void Settle(int nLeast = 10)
    {
        constexpr int kFiguresInPaints = 6;
        testsupport::TextCheck check;
        std::map<std::string, int> last, before;
        int nFiguresIn = 0;
        const bool bSettled = Pump([&] {
            PumpFor(150);
            const int n = Paint(check);
            std::map<std::string, int> texts;
            for (const text_record::Event& e : check.Events())
                if (e.kind == text_record::EventKind::Text) ++texts[GbkToUtf8(e.block)];
            nFiguresIn = FiguresMissing(check).empty() ? nFiguresIn + 1 : 0;
            bool bSame = n >= nLeast && nFiguresIn > 0 && texts.size() == last.size();
            for (const auto& [strBlock, nTexts] : texts) {
                const auto it = last.find(strBlock);
                if (it == last.end()) bSame = false;
                else if (it->second != nTexts && !(IsFigureBlock(strBlock) && nFiguresIn >= kFiguresInPaints))
                    bSame = false;
            }
            before = std::move(last);
            last = std::move(texts);
            return bSame;
        }, 20000);
        if (!bSettled) {
            std::string strChanged;
            for (const auto& [strBlock, n] : last)
                if (before[strBlock] != n)
                    strChanged += " " + strBlock + " " + std::to_string(before[strBlock]) + "->" + std::to_string(n);
            std::printf("text check %s: not settled, %d texts; %s; counts changed:%s\n", m_strSize.c_str(),
                        check.ShownTexts(), testing::PrintToString(FiguresMissing(check)).c_str(), strChanged.c_str());
        }
    }

    // The screen painted and its texts checked.
    void Check(const std::string& strScreenGbk)
    {
        const std::string strScreen = GbkToUtf8(CString(strScreenGbk.c_str()));
        SCOPED_TRACE(m_strSize + " " + strScreen);
        testsupport::TextCheck check;
        check.RequireEdgeGap(2);
        const int nShown = Paint(check);
        EXPECT_GT(nShown, 0) << "texts drawn";
        const std::vector<std::string> missing = FiguresMissing(check);
        EXPECT_EQ(missing, std::vector<std::string>{}) << "chart and table blocks without their figures";
        const std::vector<std::string> problems = check.Problems();
        for (const std::string& p : problems) std::printf("text check %s %s: %s\n", m_strSize.c_str(), strScreen.c_str(), p.c_str());
        for (const std::string& p : check.Shortenings())
            std::printf("text check %s %s: shortened %s\n", m_strSize.c_str(), strScreen.c_str(), p.c_str());
        EXPECT_EQ(problems, std::vector<std::string>{});
        if (std::getenv("TVORK_TEXTCHECK_BLOCKS"))
            for (const blocks_testing::PaintedBlock& b : blocks_testing::PaintedBlocks())
                std::printf("block %s %s: %s %ld,%ld %ldx%ld\n", m_strSize.c_str(), strScreen.c_str(),
                            GbkToUtf8(b.strName).c_str(), static_cast<long>(b.rect.left), static_cast<long>(b.rect.top),
                            static_cast<long>(b.rect.Width()), static_cast<long>(b.rect.Height()));
        // TVORK_TEXTCHECK_PICTURES=1 keeps every screen's picture, not only
        // those with findings.
        if (!problems.empty() || !missing.empty() || std::getenv("TVORK_TEXTCHECK_PICTURES"))
            SavePicture(View()->GetBackingImage()->GetImage(), strScreen);
    }

    void SavePicture(const QImage& image, const std::string& strScreen)
    {
        std::string strFile = strScreen;
        // Names in Chinese stay apart: only ASCII other than letters and digits
        // becomes '_'.
        std::replace_if(strFile.begin(), strFile.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x80 && !std::isalnum(u);
        }, '_');
        image.save(QString::fromStdString(blocktest::TestOutputFolder() + "/textcheck_" + m_strSize + "_" + strFile + ".png"));
    }

    // A window of its own (a dialog, a floating bar) painted whole: what it
    // draws itself checked as the screens', its controls whole, apart and
    // inside it, every report list's cells whole.
    std::vector<std::string> CheckWindow(QWidget* w, const std::string& strName)
    {
        std::vector<std::string> problems;
        testsupport::TextCheck check;
        const QPixmap picture = GrabWhole(w);
        for (const std::string& s : check.Problems()) problems.push_back(strName + ": " + s);
        for (const auto& found : {testsupport::TextsCutOff(w), testsupport::OverlappingControls(w),
                                  testsupport::ControlsOutside(w)})
            for (const std::string& s : found) problems.push_back(strName + ": " + s);
        for (QTreeView* pList : w->findChildren<QTreeView*>())
            if (pList->isVisibleTo(w))
                for (const std::string& s : testsupport::ListCellsCutOff(pList)) problems.push_back(strName + ": " + s);
        for (const std::string& p : problems) std::printf("text check %s %s\n", m_strSize.c_str(), p.c_str());
        if (!problems.empty() || std::getenv("TVORK_TEXTCHECK_PICTURES")) SavePicture(picture.toImage(), strName);
        return problems;
    }

    // The window and every window in it painted anew: a grab alone paints
    // only what is due, and a window painted before shows nothing to the
    // record.
    static QPixmap GrabWhole(QWidget* w)
    {
        for (QWidget* p : w->findChildren<QWidget*>())
            if (CWnd* pWnd = CWnd::FromHandlePermanent(p); pWnd && p->isVisible()) pWnd->Invalidate(FALSE);
        if (CWnd* pWnd = CWnd::FromHandlePermanent(w)) pWnd->Invalidate(FALSE);
        return w->grab();
    }

    static std::string DialogName(CDialog* pDlg)
    {
        return "dialog " + std::to_string(pDlg->GetTemplateID()) + " " + pDlg->GetSafeHwnd()->windowTitle().toStdString();
    }

    // Waits until a window's chart and table blocks show their figures.
    bool WaitWindowFigures(QWidget* w)
    {
        std::vector<std::string> missing;
        const bool bIn = Pump([&] {
            PumpFor(150);
            testsupport::TextCheck check;
            (void)GrabWhole(w);
            missing = FiguresMissing(check);
            return check.ShownTexts() > 0 && missing.empty();
        }, 20000);
        if (!bIn) std::printf("text check %s: figures missing %s\n", m_strSize.c_str(), testing::PrintToString(missing).c_str());
        return bIn;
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

    // The walk's screens of one group, each opened, settled and checked;
    // then(s) checks more of a screen.
    void WalkGroup(const char* pszGroup, const std::function<void(const WalkScreen&)>& then = nullptr)
    {
        for (const WalkScreen* s : WalkScreensOf(pszGroup)) {
            const ScreenOpened opened = s->open(*m_pFrame);
            if (opened == ScreenOpened::Absent) continue;
            ASSERT_EQ(opened, ScreenOpened::Yes) << GbkToUtf8(CString(s->strName.c_str()));
            std::printf("text check %s: walked %s\n", m_strSize.c_str(), GbkToUtf8(CString(s->strName.c_str())).c_str());
            // The start page shows its menus' few texts.
            Settle(View()->m_pBlock ? 10 : 3);
            Check(s->strName);
            if (then) then(*s);
        }
    }

    std::string m_strSize;
    std::array<COLORREF, COLOR_TABLE_SIZE> m_heldColors{};
};

#define PLACE_OR_SKIP()                                                          \
    if (!Place()) GTEST_SKIP() << "a screen the program is given no size on"

}  // namespace

// The quote lists: 沪深股票's first and last page (its rows number past a
// thousand), 上证A股, the ranking tables and the market overview beside the
// news.
TEST_F(TextCheckWalk, QuoteLists)
{
    PLACE_OR_SKIP();
    WalkGroup("QuoteLists", [&](const WalkScreen& s) {
        if (s.strName.find("last page") == std::string::npos) return;
        auto* pList = dynamic_cast<CQuoteListBlock*>(View()->m_pBlock);
        ASSERT_NE(pList, nullptr);
        EXPECT_GT(pList->m_vScroll.GetPos() + 1, 1000) << "the last page's rows numbered past a thousand";
    });
}

// The stock page of a Shanghai stock and the index page: the tab panels
// under the quote board, the side panels, the Level-2 tabs (rankings, the
// order queue, news, 盘口统计), the page of a sector's index.
TEST_F(TextCheckWalk, StockPageTabsAndPanes)
{
    PLACE_OR_SKIP();
    WalkGroup("StockPageTabsAndPanes");
}

// The K-line of a stock at every period with three indicator panes.
TEST_F(TextCheckWalk, KLineEveryPeriod)
{
    PLACE_OR_SKIP();
    WalkGroup("KLineEveryPeriod");
    auto* pPage = dynamic_cast<CPicBlock*>(View()->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    auto* pK = dynamic_cast<CHisPic*>(pPage->GetChart());
    ASSERT_NE(pK, nullptr);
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

// The K-line of a stock zoomed in by Up to its limit and out by Down to its
// limit, every step checked.
TEST_F(TextCheckWalk, KLineZoom)
{
    PLACE_OR_SKIP();
    const std::vector<const WalkScreen*> screens = WalkScreensOf("KLineEveryPeriod");
    ASSERT_FALSE(screens.empty());
    ASSERT_EQ(screens.front()->open(*m_pFrame), ScreenOpened::Yes);
    auto* pPage = dynamic_cast<CPicBlock*>(View()->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    auto* pK = dynamic_cast<CHisPic*>(pPage->GetChart());
    ASSERT_NE(pK, nullptr);
    Settle();
    for (const auto& [key, pszWay] : {std::pair{Qt::Key_Up, "in"}, std::pair{Qt::Key_Down, "out"}}) {
        int nSteps = 0;
        for (; nSteps < 40; ++nSteps) {
            const short nBefore = pK->m_nVisible;
            QTest::keyClick(View()->GetSafeHwnd(), key);
            if (pK->m_nVisible == nBefore) break;
            Settle();
            Check("K-line zoomed " + std::string(pszWay) + " step " + std::to_string(nSteps + 1) + ", " +
                  std::to_string(pK->m_nVisible) + " bars");
        }
        std::printf("text check %s: zoomed %s %d steps to %d bars\n", m_strSize.c_str(), pszWay, nSteps, pK->m_nVisible);
        EXPECT_GT(nSteps, 0) << "the K-line zooms " << pszWay;
        EXPECT_LT(nSteps, 40) << "the K-line's zoom " << pszWay << " stops at its limit";
    }
}

// A user's own sector of 3,266 stocks and indexes (自选股, F6, as a user who
// keeps the whole market there): sorted by each column its header shows (a
// click on the header), each order at its first, last and middle page.
TEST_F(TextCheckWalk, UserSector)
{
    PLACE_OR_SKIP();
    constexpr size_t kSectorSize = 3266;
    std::vector<DWORD> codes;
    for (CGoods* pGoods : GetDataTables().GetStocks())
        if (pGoods && codes.size() < kSectorSize) codes.push_back(static_cast<DWORD>(pGoods->GetFullCode()));
    ASSERT_EQ(codes.size(), kSectorSize) << "the market's stocks and indexes";
    ASSERT_TRUE(WriteGroupFile(SELF_GROUP_CLASS, "自选股", codes));
    m_pFrame->SendCommand(33200);
    auto* pList = dynamic_cast<CStockListBlock*>(View()->m_pBlock);
    ASSERT_NE(pList, nullptr);
    const auto rowsIn = [&] {
        return Pump([&] { return !pList->IsPageDue() && !pList->m_visibleRows.empty(); }, 20000);
    };
    ASSERT_TRUE(rowsIn());
    EXPECT_EQ(static_cast<size_t>(pList->m_nRowCount), codes.size());
    std::vector<int> headers;
    for (const CGridField* pField : pList->m_fields)
        if (pField->m_bShown && pField->m_nFieldId != FIELD_NAME)
            headers.push_back((pField->m_nLeft + pField->m_nRight) / 2);
    ASSERT_FALSE(headers.empty());
    const int yHeader = pList->m_rect.top + pList->m_nRowHeight / 2;
    QWidget* pView = View()->GetSafeHwnd();
    for (size_t nColumn = 0; nColumn < headers.size(); ++nColumn) {
        const CPoint pt(headers[nColumn], yHeader);
        Mouse(QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(View()->m_pBlock, pList) << "the list sorted in place";
        // A user waits a while for a new order; one that never comes is
        // reported and the next order tried.
        if (!Pump([&] { return !pList->IsPageDue() && !pList->m_visibleRows.empty(); }, 60000)) {
            ADD_FAILURE() << "sorted by header " << nColumn << " (field " << pList->m_group.m_nSortField
                          << "): no page in a minute, " << pList->m_visibleRows.size() << " rows";
            continue;
        }
        const CGridField* pSorted = pList->m_fields[static_cast<size_t>(std::max(0, pList->m_nSortCol))];
        const std::string strSort = "sorted by column " + std::to_string(pList->m_nSortCol) + " (" +
                                    GbkToUtf8(pSorted->GetHeaderTitle()) + ", field " +
                                    std::to_string(pSorted->m_nFieldId) + ")";
        std::printf("text check %s: user sector %s\n", m_strSize.c_str(), strSort.c_str());
        EXPECT_EQ(pList->m_nFirstRow, 0) << "a new order shows its first page";
        Settle();
        Check("user sector " + strSort + ", first page");
        // Page Up from the first page: the last (Home and End choose the
        // list's ranking here, not its ends).
        QTest::keyClick(pView, Qt::Key_PageUp);
        ASSERT_TRUE(rowsIn());
        EXPECT_GE(pList->m_nFirstRow + pList->m_nRowsPerPage, pList->m_nRowCount) << "the last page";
        Settle();
        Check("user sector " + strSort + ", last page");
        // The middle page: Page Down to the first again, then half the
        // pages, as fast as a user presses it.
        const int nPages = (pList->m_nRowCount + pList->m_nRowsPerPage - 1) / std::max<int>(pList->m_nRowsPerPage, 1);
        for (int i = 0; i <= nPages / 2; ++i) QTest::keyClick(pView, Qt::Key_PageDown);
        ASSERT_TRUE(rowsIn());
        EXPECT_GT(pList->m_nFirstRow, pList->m_nRowCount / 3) << "the middle page";
        EXPECT_LT(pList->m_nFirstRow, 2 * pList->m_nRowCount / 3) << "the middle page";
        Settle();
        Check("user sector " + strSort + ", middle page");
        // Back to the first page for the next order.
        for (int i = 0; i < nPages && pList->m_nFirstRow > 0; ++i) QTest::keyClick(pView, Qt::Key_PageUp);
        ASSERT_TRUE(rowsIn());
    }
}

// 个股综合分析 of a stock and of an index, and its lower list's tabs.
TEST_F(TextCheckWalk, CompositePages)
{
    PLACE_OR_SKIP();
    WalkGroup("CompositePages");
}

// F10 of a stock with each of its tabs, and the news.
TEST_F(TextCheckWalk, F10AndNews)
{
    PLACE_OR_SKIP();
    WalkGroup("F10AndNews");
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
        ++nShown;
        for (const std::string& s : CheckWindow(pDlg->GetSafeHwnd(), DialogName(pDlg))) problems.push_back(s);
        if (pDlg->IsModal()) pDlg->EndDialog(IDCANCEL);
    };
    // 自选股设定, 外观设置, 关于, 买入成本计算, 卖出盈亏计算, 股票管理.
    for (const UINT nCommand : {33801u, 32814u, 32788u, 33980u, 33981u, 33802u}) {
        const int nBefore = nShown;
        m_pFrame->SendCommand(nCommand);
        EXPECT_TRUE(Pump([&] { return nShown > nBefore; }, 10000)) << "the dialog of " << nCommand;
    }
    m_onDialog = nullptr;
    SCOPED_TRACE(m_strSize);
    EXPECT_EQ(problems, std::vector<std::string>{});
}

// The formula platform, the download and ex-rights dialogs and the
// screening dialogs as the menus open them.
TEST_F(TextCheckWalk, FormulaAndScreeningDialogs)
{
    PLACE_OR_SKIP();
    View()->RunKeyCommand("0600000");
    std::vector<std::string> problems;
    int nShown = 0;
    m_onDialog = [&](CDialog* pDlg) {
        ++nShown;
        for (const std::string& s : CheckWindow(pDlg->GetSafeHwnd(), DialogName(pDlg))) problems.push_back(s);
        if (pDlg->IsModal()) pDlg->EndDialog(IDCANCEL);
    };
    // 公式平台, 数据下载, 除权管理.
    for (const UINT nCommand : {33804u, 33803u, 32818u}) {
        const int nBefore = nShown;
        m_pFrame->SendCommand(nCommand);
        EXPECT_TRUE(Pump([&] { return nShown > nBefore; }, 10000)) << "the dialog of " << nCommand;
    }
    // The 选股 menu's dialogs as a named user opens them: 快速指标选股,
    // 超级组合选股, Pellan线精选, the soaring and indicator-set picks,
    // 技术指标选股, Ｋ线组合选股, 海底火山选股 (超级统计 below). Each first
    // offers the whole market's day history, which the user declines here
    // (the download itself is the download tests').
    theApp.m_strUser = "named";
    const CString strOffer = "需要下载历史数据,要下载吗?";
    for (const UINT nCommand : {32905u, 32865u, 32906u, 32802u, 32803u, ID_MENU_TECH_SHEET,
                                ID_MENU_KLINE_PATTERN, ID_VOLCANO_SCREEN}) {
        const int nBefore = nShown;
        m_boxes.Clear();
        m_boxes.QueueAnswer(IDNO);
        m_pFrame->SendCommand(nCommand);
        EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{strOffer}) << nCommand;
        EXPECT_GT(nShown, nBefore) << "the dialog of " << nCommand;
    }
    m_onDialog = nullptr;
    {
        SCOPED_TRACE(m_strSize);
        EXPECT_EQ(problems, std::vector<std::string>{});
    }
    problems.clear();
    // 超级统计 run as a user runs it, the offer declined: in its setup
    // 统计板块 > 自选股 and a start date in October, Enter (开始统计); the
    // progress box counts the sector's stocks, then the result table shows
    // a row of figures a stock over the progress box; 退出 there and in the
    // setup, which stays open after a run. The sector's day files lie in
    // the folder as an earlier download left them.
    const std::vector<int> self = {600000, 600004, 600005, 1000001, 1000002};
    for (const int nFullCode : self) ASSERT_NO_FATAL_FAILURE(StoreDayFileFromSimulator(m_sim.HttpPort(), nFullCode));
    int nSetups = 0, nResults = 0;
    bool bProgressShown = false;
    std::string strTitle, strGroup;
    std::vector<std::string> rows;
    m_onDialog = [&](CDialog* pDlg) {
        for (const std::string& s : CheckWindow(pDlg->GetSafeHwnd(), DialogName(pDlg))) problems.push_back(s);
        if (auto* pSelect = dynamic_cast<CSelectGroupDlg*>(pDlg)) {
            const HTREEITEM hSelf = testsupport::FindTreeNode(pSelect->m_tree, SELF_GROUP_CLASS, "自选股");
            EXPECT_NE(hSelf, nullptr) << "自选股 among the sectors";
            if (hSelf) pSelect->m_tree.SelectOnly(hSelf);
            portfolio_test::Click(pSelect, IDOK);
            return;
        }
        if (auto* pResult = dynamic_cast<CGroupStageResultDlg*>(pDlg)) {
            ++nResults;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* pProgress = dynamic_cast<CWorkerProgressDlg*>(w); pProgress && w->isVisible()) {
                    bProgressShown = pProgress->m_stLine.GetWindowText() == "板块阶段统计结束.";
                    for (const std::string& s : CheckWindow(w, "progress box")) problems.push_back(s);
                }
            strTitle = GbkToUtf8(pResult->GetWindowText());
            // A row a stock, its code and name, then its figures in every
            // column.
            for (int nRow = 0; nRow < pResult->m_list.GetItemCount(); ++nRow) {
                std::string strRow;
                for (int nCol = 0; nCol < 12; ++nCol) {
                    const std::string strCell = GbkToUtf8(pResult->m_list.GetItemText(nRow, nCol));
                    const bool bFigure = std::any_of(strCell.begin(), strCell.end(), [](char c) { return c >= '0' && c <= '9'; });
                    strRow += (nCol ? "|" : "") + (nCol == 1 || bFigure ? strCell : "?" + strCell);
                }
                rows.push_back(strRow);
            }
            portfolio_test::Click(pResult, IDCANCEL);
            return;
        }
        auto* pSetup = dynamic_cast<CGroupStageStatDlg*>(pDlg);
        if (!pSetup) {
            ADD_FAILURE() << "an unexpected dialog: " << DialogName(pDlg);
            if (pDlg->IsModal()) pDlg->EndDialog(IDCANCEL);
            return;
        }
        ++nSetups;
        portfolio_test::Click(pSetup, CGroupStageStatDlg::IDC_SELECT_GROUP);
        strGroup = GbkToUtf8(pSetup->m_groupName.GetWindowText());
        auto* pStart = static_cast<CDateTimeCtrl*>(pSetup->GetDlgItem(CGroupStageStatDlg::IDC_START_DATE));
        pStart->SetTime(CTime(2023, 10, 9, 0, 0, 0));
        // Enter in the date just set: the progress box and the table run
        // before the key's handling returns.
        pStart->SetFocus();
        QWidget* pFocus = QApplication::focusWidget();
        QTest::keyClick(pFocus ? pFocus : pSetup->GetSafeHwnd(), Qt::Key_Return);
        EXPECT_EQ(nResults, 1) << "Enter in the setup runs the statistics";
        EXPECT_TRUE(pSetup->IsWindowVisible()) << "the setup stays open after a run";
        portfolio_test::Click(pSetup, IDCANCEL);
    };
    // A run that never comes back (the worker stuck, a window left open) is
    // cancelled at a limit and fails: the progress box's count, every
    // dialog still up.
    {
        QObject guard;
        testsupport::AtLimit(&guard, 60000, [] {
            ADD_FAILURE() << "超级统计 never came back to the view";
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible()) continue;
                if (auto* pProgress = dynamic_cast<CWorkerProgressDlg*>(w)) pProgress->m_hCancelEvent.SetEvent();
                else if (auto* pOpen = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(w)); pOpen && pOpen->IsModal())
                    pOpen->EndDialog(IDCANCEL);
            }
        });
        m_boxes.Clear();
        m_boxes.QueueAnswer(IDNO);
        m_pFrame->SendCommand(32810);
    }
    m_onDialog = nullptr;
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{strOffer});
    EXPECT_EQ(nSetups, 1);
    EXPECT_EQ(nResults, 1);
    EXPECT_TRUE(bProgressShown) << "the progress box, its count ended, under the table";
    EXPECT_EQ(strGroup, GbkToUtf8(CString("自选股")));
    EXPECT_EQ(strTitle, GbkToUtf8(CString("板块阶段统计结果 - 自选股 (从 2023-10-09 到 2024-01-03)")));
    std::printf("stage statistics %s: %s\n", m_strSize.c_str(), testing::PrintToString(rows).c_str());
    EXPECT_EQ(rows.size(), self.size()) << "a row a stock of the sector";
    for (const std::string& strRow : rows) EXPECT_EQ(strRow.find('?'), std::string::npos) << strRow;
    SCOPED_TRACE(m_strSize);
    EXPECT_EQ(problems, std::vector<std::string>{});
}

// The start page, the lists 62 to 69, 自选股 (F6), the sector lists and
// 多股同列 of each kind.
TEST_F(TextCheckWalk, StartPageAndLists)
{
    PLACE_OR_SKIP();
    WalkGroup("StartPageAndLists");
}

// The 大盘 menu's pages, each as its command opens it, and 综合看盘.
TEST_F(TextCheckWalk, MarketPages)
{
    PLACE_OR_SKIP();
    WalkGroup("MarketPages");
}

// The K-line page's 筹码 panel, 成交明细 and 分价明细 of a stock.
TEST_F(TextCheckWalk, ChipsAndDetails)
{
    PLACE_OR_SKIP();
    WalkGroup("ChipsAndDetails");
}

// The radar bars, 金股扫描's window with its chart, and an article opened
// from the news page.
TEST_F(TextCheckWalk, RadarAndArticle)
{
    PLACE_OR_SKIP();
    std::vector<std::string> problems;
    theApp.m_strUser = "named";
    View()->RunKeyCommand("0600000");
    for (const UINT nCommand : {33901u, 33902u, 33903u, 33904u}) {
        m_pFrame->SendCommand(nCommand);
        CRadarBar* pBar = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* p = dynamic_cast<CRadarBar*>(CWnd::FromHandlePermanent(w));
                p && p->IsWindowVisible())
                pBar = p;
        ASSERT_NE(pBar, nullptr) << nCommand;
        // Its list filled as the server answers.
        ASSERT_TRUE(Pump([&] { return pBar->m_list.GetItemCount() > 0; }, 20000)) << "the rows of " << nCommand;
        for (const std::string& s : CheckWindow(pBar->GetSafeHwnd(), "radar bar " + std::to_string(nCommand)))
            problems.push_back(s);
        m_pFrame->SendCommand(nCommand);
    }
    // An article of the news page, its text in.
    FillNewsHomeLists();
    m_pFrame->SendCommand(32827);
    auto* pNews = dynamic_cast<CNewsHomeBlock*>(View()->m_pBlock);
    ASSERT_NE(pNews, nullptr);
    Settle();
    ASSERT_FALSE(pNews->m_list.m_rows.empty());
    pNews->LButtonUp(pNews->m_list.m_rows[0].rcRow.CenterPoint());
    ASSERT_NE(pNews->m_list.m_pViewer, nullptr) << "the article's window";
    CInfoMineBlock* pArticle = pNews->m_list.m_pViewer->m_pInfoBlock.get();
    ASSERT_TRUE(Pump([&] {
        pArticle->WaitForReload();
        return !pArticle->m_strTextId.IsEmpty() || pArticle->m_bTextFailed;
    }, 20000));
    EXPECT_FALSE(pArticle->m_bTextFailed) << "the article's text";
    for (const std::string& s : CheckWindow(pNews->m_list.m_pViewer->GetSafeHwnd(), "article")) problems.push_back(s);
    ClearNewsHomeLists();
    {
        SCOPED_TRACE(m_strSize);
        EXPECT_EQ(problems, std::vector<std::string>{});
    }
    problems.clear();
    // 金股扫描 from a stock page.
    View()->RunKeyCommand("0600000");
    m_pFrame->SendCommand(32935);
    CRadarWnd* pRadar = nullptr;
    ASSERT_TRUE(Pump([&] {
        for (QWidget* w : View()->GetSafeHwnd()->findChildren<QWidget*>())
            if (auto* p = dynamic_cast<CRadarWnd*>(CWnd::FromHandlePermanent(w)); p && w->isVisible()) pRadar = p;
        return pRadar != nullptr;
    }, 10000)) << "金股扫描's window";
    ASSERT_NE(pRadar->m_pChartView, nullptr);
    EXPECT_TRUE(WaitWindowFigures(pRadar->GetSafeHwnd())) << "金股扫描's chart with its bars";
    for (const std::string& s : CheckWindow(pRadar->GetSafeHwnd(), "金股扫描")) problems.push_back(s);
    m_pFrame->SendCommand(33001);
    SCOPED_TRACE(m_strSize);
    EXPECT_EQ(problems, std::vector<std::string>{});
}

// The account book with a ledger of deposits, buys and sells, more than 30
// records: its ledger (its first and last records), 持仓 and 收益 views with their
// figures.
TEST_F(TextCheckWalk, AccountBook)
{
    PLACE_OR_SKIP();
    using namespace portfolio_test;
    std::vector<AccountRecord> records = {
        Record(OP_DEPOSIT, 20231204, "", 0, 0, 0, 0, 500000.00),
        Trade(OP_BUY, 20231205, "0600000", 7.21f, 10000, 0.003f, 5),
        Trade(OP_BUY, 20231206, "1000001", 9.35f, 20000, 0.003f, 5),
        Trade(OP_SELL, 20231220, "1000001", 9.80f, 5000, 0.003f, 5),
        Record(OP_WITHDRAW, 20231228, "", 0, 0, 0, 0, 12345.67),
    };
    // A book a user keeps for a while: more records than its list shows at
    // once, buys and sells of both markets through December.
    for (int nDay = 0; nDay < 28; ++nDay) {
        const char* pszCode = nDay % 3 == 0 ? "0600004" : nDay % 3 == 1 ? "0600005" : "1000002";
        const float fPrice = 10.05f + 0.37f * static_cast<float>(nDay % 7);
        records.push_back(Trade(nDay % 4 == 3 ? OP_SELL : OP_BUY, 20231207 + nDay % 20, pszCode, fPrice,
                                nDay % 4 == 3 ? 1000 : 3000, 0.003f, 5));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const AccountRecord& a, const AccountRecord& b) { return a.date < b.date; });
    for (size_t i = 0; i < records.size(); ++i) records[i].sequence = static_cast<int>(i + 1);
    WriteAccount("walk", records, "pw", 0);
    std::vector<std::string> problems;
    bool bBook = false;
    m_onDialog = [&](CDialog* pDlg) {
        if (auto* pAccount = dynamic_cast<CAccountDlg*>(pDlg)) {
            pAccount->GetDlgItem(CAccountDlg::IDC_NAME)->SetWindowText("walk");
            Type(pAccount, CAccountDlg::IDC_PASSWORD, "pw");
            Click(pAccount, IDOK);
            return;
        }
        if (auto* pRange = dynamic_cast<CQueryRangeDlg*>(pDlg)) {
            static_cast<CDateTimeCtrl*>(pRange->GetDlgItem(CQueryRangeDlg::IDC_START))->SetTime(CTime(2023, 12, 1, 0, 0, 0));
            Click(pRange, IDOK);
            return;
        }
        auto* pBook = dynamic_cast<CPortfolioDlg*>(pDlg);
        if (!pBook) {
            if (pDlg->IsModal()) pDlg->EndDialog(IDCANCEL);
            return;
        }
        bBook = true;
        // Its quotes asked for and in: the holdings' values.
        PumpFor(500);
        for (const auto& [nButton, pszView] : {std::pair{0, "ledger"}, std::pair{int(CPortfolioDlg::IDC_SHOW_HOLDINGS), "持仓"},
                                                std::pair{int(CPortfolioDlg::IDC_SHOW_PROFIT), "收益"}}) {
            if (nButton) Click(pBook, nButton);
            EXPECT_GT(pBook->m_pListLedger->GetItemCount(), 0) << pszView;
            if (!nButton) {
                EXPECT_GE(pBook->m_pListLedger->GetItemCount(), 30) << "the ledger's records";
            }
            for (const std::string& s : CheckWindow(pBook->GetSafeHwnd(), std::string("account book ") + pszView))
                problems.push_back(s);
            if (nButton) continue;
            // The ledger scrolled to its last records.
            pBook->m_pListLedger->EnsureVisible(pBook->m_pListLedger->GetItemCount() - 1, FALSE);
            QApplication::sendPostedEvents();
            for (const std::string& s : CheckWindow(pBook->GetSafeHwnd(), "account book ledger's last records"))
                problems.push_back(s);
        }
        Click(pBook, CPortfolioDlg::IDC_EXIT);
    };
    m_pFrame->SendCommand(ID_PORTFOLIO);
    EXPECT_TRUE(Pump([&] { return bBook; }, 10000)) << "the account book";
    m_onDialog = nullptr;
    SCOPED_TRACE(m_strSize);
    EXPECT_EQ(problems, std::vector<std::string>{});
}

// The check itself: each fault planted one at a time into the drawing (a
// high label 6 px into its bar, a list column 8 px narrower than its figure,
// a board's inner figure 3 px past its cell, a news title cut inside a
// double-byte character, on the news page and in a news pane) fails the screen that shows it, with the finding of
// its kind, which the same screen unplanted does not have. The 筹码 panel's
// row below the panel is the cost panel's own test: the walk's 筹码 screen
// shows no cost rows yet.
TEST_F(TextCheckWalk, PlantedFaults)
{
    PLACE_OR_SKIP();
    using planted_fault::Fault;
    using Kind = testsupport::TextFinding::Kind;
    const struct
    {
        Fault fault;
        const char* pszScreen;
        std::vector<Kind> kinds;  // any of them
    } plants[] = {
        {Fault::LabelIntoCandle, "K-line period 1", {Kind::OnInk, Kind::Crossed, Kind::Cut}},
        {Fault::ColumnTooNarrow, "list 60 first page", {Kind::Cut}},
        {Fault::FigurePastCell, "stock page", {Kind::OutOfBox}},
        {Fault::TitleCutInCharacter, "news", {Kind::Broken}},
        {Fault::TitleCutInCharacter, "个股综合分析 of 0600000", {Kind::Broken}},
        {Fault::ChipsRowBelowPanel, "K-line page 筹码", {Kind::OnInk, Kind::OutOfBox, Kind::Cut}},
    };
    // Findings of the kinds named, one line each.
    const auto found = [](const testsupport::TextCheck& check, const std::vector<Kind>& kinds) {
        std::vector<std::string> out;
        for (const testsupport::TextFinding& f : check.Findings())
            if (std::find(kinds.begin(), kinds.end(), f.kind) != kinds.end()) out.push_back(f.Describe());
        return out;
    };
    for (const auto& plant : plants) {
        const std::string strScreen = GbkToUtf8(CString(plant.pszScreen));
        SCOPED_TRACE(m_strSize + " planted on " + strScreen);
        const auto& screens = WalkScreens();
        const auto it = std::find_if(screens.begin(), screens.end(),
                                     [&](const WalkScreen& w) { return w.strName == plant.pszScreen; });
        ASSERT_NE(it, screens.end());
        ASSERT_EQ(it->open(*m_pFrame), ScreenOpened::Yes);
        Settle();
        testsupport::TextCheck check;
        check.RequireEdgeGap(2);
        Paint(check);
        const std::vector<std::string> before = found(check, plant.kinds);
        planted_fault::Plant(plant.fault);
        Paint(check);
        const std::vector<std::string> after = found(check, plant.kinds);
        planted_fault::Plant(Fault::None);
        std::printf("text check %s planted on %s: %s\n", m_strSize.c_str(), strScreen.c_str(),
                    testing::PrintToString(after).c_str());
        EXPECT_GT(after.size(), before.size()) << "the planted fault found; unplanted: " << testing::PrintToString(before);
        if (after.size() > before.size()) continue;
        for (const std::string& line : check.ShownTextLines()) std::printf("  shown %s\n", line.c_str());
        SavePicture(View()->GetBackingImage()->GetImage(), "planted " + strScreen);
    }
}
