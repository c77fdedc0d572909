// Blocks whose own handler ends their screen or their chart, sub-chart
// border drags with both mouse buttons, and charts of a page kept in the
// back history: all through the view's real key and mouse events.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "BlockTestHost.h"
#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "blocks/MenuEx.h"
#include "charts/history/DragLineTracker.h"
#include "charts/history/HisPic.h"
#include "charts/history/HisPicChart.h"
#include "charts/history/TechPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "level2/tick/RadarWnd.h"
#include "pages/CompositePage.h"
#include "pages/PicBlock.h"
#include "platform/BackingImage.h"
#include "platform/Dc.h"
#include "platform/HandlerScope.h"
#include "platform/Profile.h"

using namespace shelltest;

namespace {

// A screen whose key handler ends its own screen and then goes on with its
// own members, as a chart's Enter goes on after switching its page's chart;
// it notes whether it was still alive there.
class SelfClosingBlock : public RecordingBlock
{
public:
    SelfClosingBlock(std::function<void()> onEnter, bool* pAliveAfter, bool* pDeleted)
        : m_onEnter(std::move(onEnter)), m_pAliveAfter(pAliveAfter), m_pDeleted(pDeleted)
    {
    }
    ~SelfClosingBlock() override { *m_pDeleted = true; }
    int KeyDown(UINT nChar) override
    {
        if (nChar != VK_RETURN) return FALSE;
        m_onEnter();
        *m_pAliveAfter = !*m_pDeleted;
        m_nKeysAfter += 1;
        return TRUE;
    }
    int m_nKeysAfter = 0;

private:
    std::function<void()> m_onEnter;
    bool* m_pAliveAfter;
    bool* m_pDeleted;
};

class BlockLifetime : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (int nCode : {600000, 600001, 1399001}) testsupport::AddStock(nCode, nCode == 1399001 ? "深证成指" : "测试股");
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); })) << "the login dialog of the start, cancelled";
    }
    void TearDown() override
    {
        blocks_testing::SetMenuTrackHook(nullptr);
        ShellFixture::TearDown();
    }
    QWidget* ViewWidget() { return View()->GetSafeHwnd(); }
    void Key(int nKey)
    {
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
        QApplication::sendEvent(ViewWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier);
        QApplication::sendEvent(ViewWidget(), &release);
    }
    // One mouse event at a client point with the buttons held after it.
    void Mouse(QEvent::Type type, CPoint pt, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPointF p(pt.x, pt.y);
        QMouseEvent e(type, p, ViewWidget()->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(ViewWidget(), &e);
    }
    // 600000's page on its K-line chart, laid out.
    CHisPic* OpenKLine()
    {
        CChildView* v = View();
        v->RunKeyCommand("0600000");
        auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
        if (!pPage) return nullptr;
        if (pPage->m_nChartMode != 1) v->RunKeyCommand("05");
        return dynamic_cast<CHisPic*>(pPage->GetChart());
    }
};

}  // namespace

TEST_F(BlockLifetime, AScreenEndedByItsOwnKeyLivesUntilTheKeyIsDone)
{
    CChildView* v = View();
    struct Case
    {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"closed", [v] { v->CloseScreen(FALSE); }},
        {"closed with the history", [v] { v->CloseScreen(TRUE); }},
        {"replaced without history", [v] { v->ShowScreenBlock(new RecordingBlock, SCREEN_STOCK_LIST, FALSE); }},
        {"all screens cleared", [v] { v->ClearScreens(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool bAliveAfter = false, bDeleted = false;
        auto* pBlock = new SelfClosingBlock(c.end, &bAliveAfter, &bDeleted);
        v->ShowScreenBlock(pBlock, SCREEN_STOCK_COMPOSITE, FALSE);
        ASSERT_EQ(v->m_pBlock, pBlock);
        Key(Qt::Key_Return);
        EXPECT_TRUE(bAliveAfter) << "the block was freed under its own KeyDown";
        EXPECT_TRUE(bDeleted) << "freed once the key was handled";
        EXPECT_NE(v->m_pBlock, pBlock);
        EXPECT_EQ(HandlerDepth(), 0);
    }
}

TEST_F(BlockLifetime, EnterOnTheKLineGoesBackToTheIntradayChart)
{
    CHisPic* pK = OpenKLine();
    ASSERT_NE(pK, nullptr);
    auto* pPage = dynamic_cast<CPicBlock*>(View()->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    // The chart's KeyDown switches its own page to the intraday chart, which
    // replaces it (under the address sanitizer a freed chart ends the run).
    Key(Qt::Key_Return);
    ASSERT_EQ(View()->m_pBlock, pPage);
    EXPECT_EQ(pPage->m_nChartMode, 0);
    EXPECT_NE(dynamic_cast<CMinuteChartBlock*>(pPage->GetChart()), nullptr);
    // And back again by the intraday chart's own Enter.
    Key(Qt::Key_Return);
    EXPECT_EQ(pPage->m_nChartMode, 1);
    EXPECT_NE(dynamic_cast<CHisPic*>(pPage->GetChart()), nullptr);
}

// Left or right press on the border between two sub-charts, the other
// button pressed meanwhile, a move, and both released in either order: no
// menu opens, the border moves, the drag line and the mouse are given back.
TEST_F(BlockLifetime, ABorderDragWithBothButtonsIsOneDrag)
{
    struct Case
    {
        const char* name;
        Qt::MouseButton first, second;
        bool bFirstUpFirst;
    };
    const Case cases[] = {
        {"left drag, left up first", Qt::LeftButton, Qt::RightButton, true},
        {"left drag, right up first", Qt::LeftButton, Qt::RightButton, false},
        {"right drag, right up first", Qt::RightButton, Qt::LeftButton, true},
        {"right drag, left up first", Qt::RightButton, Qt::LeftButton, false},
    };
    int nMenus = 0;
    blocks_testing::SetMenuTrackHook([&](const CMenuEx&, CPoint) -> UINT {
        ++nMenus;
        return 0;
    });
    CHisPic* pK = OpenKLine();
    ASSERT_NE(pK, nullptr);
    ASSERT_GE(pK->m_charts.size(), 2u);
    ASSERT_FALSE(pK->m_dragLines.empty());
    CChildView* v = View();
    int nShift = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDragLineTracker& line = *pK->m_dragLines.front();
        const int nBorder = pK->m_charts[1]->m_rect.top;
        const CPoint pt((pK->m_rect.left + pK->m_rect.right) / 2, nBorder);
        ASSERT_TRUE(line.HitTest(pt));
        const CPoint ptTo(pt.x, pt.y + nShift);
        Mouse(QEvent::MouseButtonPress, pt, c.first, c.first);
        Mouse(QEvent::MouseButtonPress, pt, c.second, c.first | c.second);
        Mouse(QEvent::MouseMove, CPoint(pt.x, pt.y + nShift / 2), Qt::NoButton, c.first | c.second);
        Mouse(QEvent::MouseMove, ptTo, Qt::NoButton, c.first | c.second);
        EXPECT_EQ(nMenus, 0) << "a menu opened in the middle of the drag";
        const Qt::MouseButton up1 = c.bFirstUpFirst ? c.first : c.second;
        const Qt::MouseButton up2 = c.bFirstUpFirst ? c.second : c.first;
        Mouse(QEvent::MouseButtonRelease, ptTo, up1, (c.first | c.second) & ~Qt::MouseButtons(up1));
        Mouse(QEvent::MouseButtonRelease, ptTo, up2, Qt::NoButton);
        EXPECT_EQ(nMenus, 0) << "a menu opened at a release";
        EXPECT_EQ(pK->m_nDragLine, -1) << "the drag ended";
        EXPECT_EQ(line.m_pDC, nullptr) << "the drag line is still drawn";
        EXPECT_EQ(v->m_pCaptureBlock, nullptr) << "the chart kept the mouse";
        EXPECT_EQ(pK->m_charts[1]->m_rect.top, nBorder + nShift) << "the border stayed";
        EXPECT_EQ(pK->m_charts[0]->m_rect.bottom, nBorder + nShift);
        nShift = -nShift;
    }
    // A plain right click inside a sub-chart still opens the chart's menu.
    const CRect rc = pK->m_charts[0]->m_rect;
    const CPoint ptIn((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    Mouse(QEvent::MouseButtonPress, ptIn, Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, ptIn, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(nMenus, 1);
}

namespace {

const QRgb kMarker = qRgb(255, 0, 255);

// Marks the rectangle of the view's image, as something else on the screen
// would have drawn it.
void MarkViewImage(const CRect& rc)
{
    CBlockDC dc;
    ASSERT_TRUE(dc);
    dc.Get()->FillSolidRect(&rc, RGB(255, 0, 255));
}

// How many pixels of the rectangle no longer hold the mark.
int UnmarkedPixels(CChildView* v, const CRect& rc)
{
    const QImage& image = v->GetBackingImage()->GetImage();
    int n = 0;
    for (int y = std::max(0, rc.top); y < std::min(image.height(), rc.bottom); ++y)
        for (int x = std::max(0, rc.left); x < std::min(image.width(), rc.right); ++x)
            if (image.pixel(x, y) != kMarker) ++n;
    return n;
}

// The indicator of a K-line chart's last sub-chart and the chart's
// rectangle, neither empty.
void LastPaneOf(const CHisPic* pK, CString& strIndicator, CRect& rc)
{
    ASSERT_NE(pK, nullptr);
    ASSERT_FALSE(pK->m_charts.empty());
    strIndicator = pK->m_charts.back()->m_strIndicator;
    ASSERT_FALSE(strIndicator.IsEmpty());
    rc = pK->m_rect;
    ASSERT_FALSE(rc.IsRectEmpty());
}

}  // namespace

// A rename reaches every live chart, also the one of a page kept in the back
// history: that chart takes the new name but draws nothing over the screen
// in front, while the chart of the page in front draws at once.
TEST_F(BlockLifetime, AChartOfAPageInTheHistoryDrawsNothingOnTheViewsImage)
{
    CHisPic* pK = OpenKLine();
    ASSERT_NE(pK, nullptr);
    ASSERT_GE(pK->m_charts.size(), 2u);
    CTechPic* pPane = pK->m_charts[1];
    const CString strOld = pPane->m_strIndicator;
    ASSERT_FALSE(strOld.IsEmpty());
    const CRect rc = pK->m_rect;
    CChildView* v = View();
    v->RunKeyCommand("61");
    ASSERT_EQ(v->GetHistoryCount(), 1);
    ASSERT_EQ(dynamic_cast<CPicBlock*>(v->m_pBlock), nullptr) << "a list in front";
    ASSERT_NO_FATAL_FAILURE(MarkViewImage(rc));
    ASSERT_EQ(UnmarkedPixels(v, rc), 0);
    pK->RenamePanes(strOld, strOld + "X");
    EXPECT_EQ(pPane->m_strIndicator, strOld + "X") << "the hidden chart follows the rename";
    EXPECT_EQ(UnmarkedPixels(v, rc), 0) << "the hidden chart drew over the screen in front";

    v->KeyDown(VK_ESCAPE);
    auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    auto* pShown = dynamic_cast<CHisPic*>(pPage->GetChart());
    ASSERT_NE(pShown, nullptr);
    ASSERT_GE(pShown->m_charts.size(), 2u);
    const CString strShown = pShown->m_charts[1]->m_strIndicator;
    ASSERT_NO_FATAL_FAILURE(MarkViewImage(pShown->m_rect));
    pShown->RenamePanes(strShown, strShown + "X");
    EXPECT_GT(UnmarkedPixels(v, pShown->m_rect), pShown->m_rect.Width() * pShown->m_rect.Height() / 2)
        << "the chart in front did not draw its rename";
}

// The composite page holds a K-line chart of its own: kept in the back
// history, a rename (the formula platform's, which reaches every live chart)
// draws it over the screen in front no more; shown again, it draws one at once.
TEST_F(BlockLifetime, TheCompositePagesKLineDrawsARenameOnlyWhileShown)
{
    CChildView* v = View();
    m_pFrame->SendCommand(32925);
    auto* pPage = dynamic_cast<CStockPageBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    CHisPic* pK = pPage->m_pKLine.get();
    CString strOld;
    CRect rc;
    ASSERT_NO_FATAL_FAILURE(LastPaneOf(pK, strOld, rc));
    v->RunKeyCommand("61");
    ASSERT_EQ(v->GetHistoryCount(), 1);
    ASSERT_NE(v->m_pBlock, pPage) << "a list in front";
    ASSERT_NO_FATAL_FAILURE(MarkViewImage(rc));
    ASSERT_TRUE(CHisPic::RenameIndicator(strOld, strOld + "X"));
    EXPECT_EQ(pK->m_charts.back()->m_strIndicator, strOld + "X") << "the hidden chart follows the rename";
    EXPECT_EQ(UnmarkedPixels(v, rc), 0) << "the composite page's K-line drew over the screen in front";

    v->KeyDown(VK_ESCAPE);
    ASSERT_EQ(v->m_pBlock, pPage);
    // The page comes back with its children made anew.
    pK = pPage->m_pKLine.get();
    ASSERT_NE(pK, nullptr);
    ASSERT_FALSE(pK->m_charts.empty());
    const CString strShown = pK->m_charts.back()->m_strIndicator;
    ASSERT_FALSE(pK->m_rect.IsRectEmpty());
    ASSERT_NO_FATAL_FAILURE(MarkViewImage(pK->m_rect));
    ASSERT_TRUE(CHisPic::RenameIndicator(strShown, strShown + "Y"));
    EXPECT_GT(UnmarkedPixels(v, pK->m_rect), pK->m_rect.Width() * pK->m_rect.Height() / 2)
        << "the chart in front did not draw its rename";
}

// The radar window's K-line chart lives in the window's own chart pane: a
// rename draws nothing of it onto the view under the window, and the pane
// draws the renamed chart anew.
TEST_F(BlockLifetime, TheRadarWindowsKLineDrawsARenameInItsOwnPane)
{
    CChildView* v = View();
    // From a stock page, as 金股扫描 opens it: the page goes to the history.
    ASSERT_NE(OpenKLine(), nullptr);
    m_pFrame->OnGoldStockScan();
    RadarPicView* pPane = nullptr;
    for (QWidget* w : ViewWidget()->findChildren<QWidget*>())
        if (auto* p = dynamic_cast<RadarPicView*>(CWnd::FromHandlePermanent(w))) pPane = p;
    ASSERT_NE(pPane, nullptr) << "the radar window with its chart pane";
    auto* pK = dynamic_cast<CHisPic*>(pPane->GetChart(1));
    CString strOld;
    CRect rc;
    ASSERT_NO_FATAL_FAILURE(LastPaneOf(pK, strOld, rc));
    ASSERT_FALSE(pPane->GetSafeHwnd()->grab().toImage().isNull()) << "the pane painted once";
    // The pane's own pixels marked over the K-line chart, as if stale.
    {
        CDC* pDC = pPane->GetDC();
        ASSERT_NE(pDC, nullptr);
        pDC->FillSolidRect(&rc, RGB(255, 0, 255));
        pPane->ReleaseDC(pDC);
    }
    ASSERT_NO_FATAL_FAILURE(MarkViewImage(rc));
    ASSERT_TRUE(CHisPic::RenameIndicator(strOld, strOld + "X"));
    EXPECT_EQ(pK->m_charts.back()->m_strIndicator, strOld + "X");
    EXPECT_EQ(UnmarkedPixels(v, rc), 0) << "the radar's K-line drew onto the view";
    QPointer<QWidget> pPaneWidget(pPane->GetSafeHwnd());
    auto paneDrawn = [&] {
        if (!pPaneWidget) return true;
        const QImage now = pPaneWidget->grab().toImage();
        return now.pixel(rc.CenterPoint().x, rc.CenterPoint().y) != kMarker;
    };
    EXPECT_TRUE(Pump(paneDrawn, 5000)) << "the pane did not draw the renamed chart";
    EXPECT_FALSE(pPaneWidget.isNull()) << "the radar window closed";
}

// A page rebuilt under a handler (a stock of the other market paged to)
// builds its new K-line chart before the old one is freed: the new one shows
// the sub-chart the user chose on the old one.
TEST_F(BlockLifetime, AKLineChartRebuiltUnderAHandlerKeepsTheOldOnesSubCharts)
{
    ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
    CHisPic* pK = OpenKLine();
    ASSERT_NE(pK, nullptr);
    ASSERT_GE(pK->m_charts.size(), 3u);
    auto* pPage = dynamic_cast<CPicBlock*>(View()->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    const CString strPicked = pK->m_charts[2]->m_strIndicator;
    ASSERT_NE(pK->m_charts[1]->m_strIndicator, strPicked);
    ASSERT_TRUE(pK->ChooseIndicatorOn(pK->m_charts[1], strPicked));
    ASSERT_EQ(pK->m_charts[1]->m_strIndicator, strPicked);
    {
        CHandlerScope scope;
        pPage->Init();
        auto* pNew = dynamic_cast<CHisPic*>(pPage->GetChart());
        ASSERT_NE(pNew, nullptr);
        ASSERT_NE(pNew, pK);
        ASSERT_GE(pNew->m_charts.size(), 2u);
        EXPECT_EQ(pNew->m_charts[1]->m_strIndicator, strPicked) << "the new chart read the settings before the old saved";
    }
}

namespace {

// A chart's panes top to bottom, then its price-pane kind.
std::vector<CString> PanesOf(const CBlockBase* pBlock)
{
    std::vector<CString> names;
    const auto* pK = dynamic_cast<const CHisPic*>(pBlock);
    if (!pK) return names;
    for (const CTechPic* p : pK->m_charts) names.push_back(p->m_strIndicator);
    CString strKind;
    strKind.Format("kind %d", pK->m_nKLineType);
    names.push_back(strKind);
    return names;
}

// The same of the settings: the "ChartNum" panes named, then the kind.
std::vector<CString> KeptPanes()
{
    std::vector<CString> names;
    const int nCount = static_cast<int>(GetPrivateProfileInt("HisPic", "ChartNum", 0, "TVORK.ini"));
    for (int i = 1; i <= nCount; ++i) {
        char buf[100] = {};
        CString strKey;
        strKey.Format("Chart%d", i);
        GetPrivateProfileString("HisPic", strKey, "", buf, sizeof(buf), "TVORK.ini");
        names.emplace_back(buf);
    }
    CString strKind;
    strKind.Format("kind %u", GetPrivateProfileInt("HisPic", "KLineType", 1, "TVORK.ini"));
    names.push_back(strKind);
    return names;
}

}  // namespace

// The panes and kind the user changed last are what every K-line chart shows
// and what the settings keep: the charts of two pages kept for Back follow a
// change made on the page in front, Esc shows the new stack, the radar
// window's chart and a page opened later show it, a change on a page taken
// back reaches them all, and the exit - the page shown freed first, the
// pages kept for Back after it - writes no older copy over it.
TEST_F(BlockLifetime, ThePanesTheUserChangedLastReachEveryKLineAndOutliveTheExit)
{
    ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
    CChildView* v = View();
    CHisPic* pFirst = OpenKLine();
    ASSERT_NE(pFirst, nullptr);
    auto* pFirstPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
    // Two more stock pages typed, on their K-line charts too: the earlier
    // ones wait for Back.
    v->RunKeyCommand("0600001");
    auto* pSecondPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
    ASSERT_NE(pSecondPage, nullptr);
    ASSERT_NE(pSecondPage, pFirstPage);
    CHisPic* pSecond = dynamic_cast<CHisPic*>(pSecondPage->GetChart());
    ASSERT_NE(pSecond, nullptr);
    v->RunKeyCommand("0600000");
    auto* pThirdPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
    ASSERT_NE(pThirdPage, nullptr);
    ASSERT_NE(pThirdPage, pSecondPage);
    ASSERT_EQ(v->GetHistoryCount(), 2);
    CHisPic* pThird = dynamic_cast<CHisPic*>(pThirdPage->GetChart());
    ASSERT_NE(pThird, nullptr);

    // On the page in front: KDJ typed and the kind P.
    v->RunKeyCommand("KDJ");
    pThird->OnKeyCode("P");
    std::vector<CString> now = PanesOf(pThird);
    ASSERT_EQ(std::count(now.begin(), now.end(), CString("KDJ")), 1);
    ASSERT_EQ(pThird->m_nKLineType, 3);
    EXPECT_EQ(PanesOf(pFirst), now) << "the oldest page kept for Back";
    EXPECT_EQ(PanesOf(pSecond), now) << "the page kept for Back";

    // Esc: the page before shows the new stack; a pane closed there.
    v->KeyDown(VK_ESCAPE);
    ASSERT_EQ(v->m_pBlock, pSecondPage);
    ASSERT_EQ(PanesOf(pSecond), now);
    CTechPic* pNdb = nullptr;
    for (CTechPic* p : pSecond->m_charts)
        if (p->m_strIndicator == "NDB") pNdb = p;
    ASSERT_NE(pNdb, nullptr);
    pSecond->LButtonUp(pNdb->m_rcCloseBox.CenterPoint());
    now = PanesOf(pSecond);
    ASSERT_EQ(std::count(now.begin(), now.end(), CString("NDB")), 0);
    EXPECT_EQ(PanesOf(pFirst), now) << "the page kept for Back follows the page taken back";

    // 金股扫描 closes the pages; its window's chart shows the stack, and
    // follows a change made on another chart while it is open.
    m_pFrame->OnGoldStockScan();
    RadarPicView* pPane = nullptr;
    for (QWidget* w : ViewWidget()->findChildren<QWidget*>())
        if (auto* p = dynamic_cast<RadarPicView*>(CWnd::FromHandlePermanent(w))) pPane = p;
    ASSERT_NE(pPane, nullptr);
    EXPECT_EQ(PanesOf(pPane->GetChart(1)), now) << "the radar window's chart";
    {
        CHisPic other;
        other.SetStockId(600001);
        other.Init();
        ASSERT_EQ(PanesOf(&other), now);
        CTechPic* pKdj = nullptr;
        for (CTechPic* p : other.m_charts)
            if (p->m_strIndicator == "KDJ") pKdj = p;
        ASSERT_NE(pKdj, nullptr);
        ASSERT_TRUE(other.ChooseIndicatorOn(pKdj, "MACD"));
        now = PanesOf(&other);
    }
    EXPECT_EQ(PanesOf(pPane->GetChart(1)), now) << "the radar window's chart follows";
    CloseRadarWindow();

    // Pages opened now show it; the last of three changes it, the two before
    // it kept for Back.
    auto openKLine = [v](const char* pszCode) -> CHisPic* {
        v->RunKeyCommand(pszCode);
        auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
        if (!pPage) return nullptr;
        if (pPage->m_nChartMode != 1) pPage->OnKeyCode("05");
        return dynamic_cast<CHisPic*>(pPage->GetChart());
    };
    CHisPic* pOlder = openKLine("0600001");
    ASSERT_NE(pOlder, nullptr);
    EXPECT_EQ(PanesOf(pOlder), now) << "a page opened after the change";
    ASSERT_NE(openKLine("0600000"), nullptr);
    CHisPic* pLast = openKLine("0600001");
    ASSERT_NE(pLast, nullptr);
    ASSERT_GE(v->GetHistoryCount(), 2);
    v->RunKeyCommand("RSI");
    now = PanesOf(pLast);
    ASSERT_EQ(std::count(now.begin(), now.end(), CString("RSI")), 1);
    EXPECT_EQ(PanesOf(pOlder), now) << "the oldest page kept for Back";

    // The exit, and a start again on the settings written: the count names
    // the panes shown (the volume pane added for lack of one aside).
    std::vector<CString> kept;
    for (const CTechPic* p : pLast->m_charts)
        if (!p->m_bAddedVolume) kept.push_back(p->m_strIndicator);
    kept.push_back(now.back());
    DestroyFrame();
    EXPECT_EQ(KeptPanes(), kept);
    CHisPic restarted;
    restarted.Init();
    EXPECT_EQ(PanesOf(&restarted), now) << "after the exit";
}
