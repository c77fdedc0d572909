// The K-line chart's cross-hair, drawn with XOR on the view's image: what the
// image shows after the user's moves, keys, clicks and the dialogs that open
// over the chart is what a paint of the whole view would show, one cross-hair
// at the pointer, and nothing of an earlier one left behind.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "LayoutFixture.h"
#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "blocks/MenuEx.h"
#include "blocks/QuoteCell.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DataWindows.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "pages/PicBlock.h"
#include "platform/BackingImage.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

using namespace shelltest;

namespace {

class CrossHair : public LayoutFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (m_bFormulas) {
            ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
        }
        ASSERT_NO_FATAL_FAILURE(StartMarketOnline());
        // A sector of the user's, so that Alt+Z adds the stock and says so.
        CreateDirectory(GetAppFolder() + "自定义板块");
        ASSERT_TRUE(SaveFileAtomically(GetAppFolder() + "自定义板块\\我的.BLK", std::string()));
        CChildView* v = View();
        v->RunKeyCommand("0600000");
        m_pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
        ASSERT_NE(m_pPage, nullptr);
        if (m_pPage->m_nChartMode != 1) v->RunKeyCommand("05");
        m_pK = dynamic_cast<CHisPic*>(m_pPage->GetChart());
        ASSERT_NE(m_pK, nullptr);
        ASSERT_TRUE(Pump([&] { return m_pK->m_nDataEnd > 40; }, 20000)) << "the day bars";
        // Every dialog goes as a user closes it, with Escape.
        m_onDialog = [](CDialog* pDlg) { QTest::keyClick(pDlg->GetSafeHwnd(), Qt::Key_Escape); };
        blocks_testing::SetMenuTrackHook([](const CMenuEx&, CPoint) -> UINT { return 0; });
    }
    void TearDown() override
    {
        blocks_testing::SetMenuTrackHook(nullptr);
        LayoutFixture::TearDown();
    }
    QWidget* ViewWidget() { return View()->GetSafeHwnd(); }
    void Mouse(QEvent::Type type, CPoint pt, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPointF p(pt.x, pt.y);
        QMouseEvent e(type, p, ViewWidget()->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(ViewWidget(), &e);
    }
    void Click(CPoint pt, Qt::MouseButton button)
    {
        Mouse(QEvent::MouseButtonPress, pt, button, button);
        Mouse(QEvent::MouseButtonRelease, pt, button, Qt::NoButton);
    }
    void Key(int nKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, nKey, mods);
        QApplication::sendEvent(ViewWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, nKey, mods);
        QApplication::sendEvent(ViewWidget(), &release);
    }
    // A key with Ctrl held, as the keyboard sends them: Ctrl's own press
    // without the modifier, its release with it.
    void CtrlKey(int nKey)
    {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(ViewWidget(), &down);
        Key(nKey, Qt::ControlModifier);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(ViewWidget(), &up);
    }
    // The values the sub-charts' title rows draw ("MA5=12.34") while f runs.
    std::vector<std::string> TitleValues(const std::function<void()>& f)
    {
        std::vector<std::string> out;
        std::vector<CRect> rows;
        for (const CTechPic* p : m_pK->m_charts)
            rows.emplace_back(p->m_rect.left, p->m_rect.top, p->m_rect.right, p->m_rect.top + 4);
        blocks_testing::SetTextRecorder([&](const CString& str, const CRect& rc, UINT, COLORREF, CFont*) {
            if (str.Find('=') < 0) return;
            for (const CRect& r : rows)
                if (rc.top >= r.top && rc.top < r.bottom && rc.left >= r.left && rc.left < r.right)
                    out.emplace_back(str.GetString());
        });
        f();
        blocks_testing::SetTextRecorder(nullptr);
        return out;
    }
    // What a paint of the whole view draws in the title rows.
    std::vector<std::string> PaintedTitleValues()
    {
        return TitleValues([&] {
            View()->Invalidate(FALSE);
            View()->UpdateWindow();
        });
    }
    // The date of the bar the price-query bar shows.
    static int QueryBoxDate() { return GetQuoteInfoBar().m_bar.m_nDate; }
    int DateOf(int nBar) const { return m_pK->m_pAdjBars[nBar].m_nDate; }
    // Every slot of the window before the newest bar holds a drawn bar.
    ::testing::AssertionResult EverySlotDrawn() const
    {
        const CHisPic& k = *m_pK;
        if (k.FirstDrawnBar() == k.m_nFirstVisible + k.m_nRightBlank && k.EndDrawnBar() == k.m_nEndVisible)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "window [" << k.m_nFirstVisible << ", " << k.m_nEndVisible << ") of " << k.m_nBarCount
               << " with " << k.m_nRightBlank << " empty slots, drawn [" << k.FirstDrawnBar() << ", "
               << k.EndDrawnBar() << ")";
    }
    // A hot key typed as the keyboard types it, at the frame's window.
    void HotKey(Qt::Key key) { QTest::keyClick(m_pFrame->GetSafeHwnd()->windowHandle(), key, Qt::AltModifier); }
    // The pixels of the page's chart side (the quote board and the trade list,
    // which change with every push, left out) that differ from what a paint of
    // the whole view gives.
    int StrayPixels()
    {
        CChildView* v = View();
        v->UpdateWindow();
        const QImage now = v->GetBackingImage()->GetImage().copy();
        v->Invalidate(FALSE);
        v->UpdateWindow();
        const QImage& painted = v->GetBackingImage()->GetImage();
        CRect rc = m_pPage->m_rect;
        for (const CBlockBase* p : {m_pPage->m_quote10.get(), m_pPage->m_quote5.get()})
            if (p && !p->m_bHide) rc.right = std::min<int>(rc.right, p->m_rect.left);
        int n = 0;
        for (int y = std::max(0, rc.top); y < std::min(rc.bottom, now.height()); ++y)
            for (int x = std::max(0, rc.left); x < std::min(rc.right, now.width()); ++x)
                n += now.pixel(x, y) != painted.pixel(x, y);
        return n;
    }

    CPicBlock* m_pPage = nullptr;
    CHisPic* m_pK = nullptr;
    BOOL m_bFormulas = FALSE;
};

// With the program's formulas, whose titles carry values.
class CrossHairReadouts : public CrossHair
{
protected:
    CrossHairReadouts() { m_bFormulas = TRUE; }
};

}  // namespace

// The cross-hair's vertical line starts below its sub-chart's title row:
// the titles, drawn again over the line whenever the cursor's bar changes,
// left a dot on their underline where the line was once the pointer moved
// on or off the charts.
TEST_F(CrossHair, MovesLeaveNothingOnTheSubChartTitles)
{
    const CRect rc = m_pK->m_charts[0]->m_rect;
    const CPoint pt(rc.left + rc.Width() / 2, rc.top + rc.Height() / 2);
    Click(pt, Qt::LeftButton);
    ASSERT_TRUE(m_pK->m_bCursor);
    ASSERT_EQ(StrayPixels(), 0) << "after the click";
    // On the price scale, beside the charts: the cross-hair goes.
    Mouse(QEvent::MouseMove, CPoint(m_pK->m_rcCharts.right + 5, pt.y), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(m_pK->m_nCursorBar, -1);
    EXPECT_EQ(StrayPixels(), 0) << "the cross-hair taken off left its dots";
    Mouse(QEvent::MouseMove, CPoint(pt.x - 30, pt.y), Qt::NoButton, Qt::NoButton);
    EXPECT_GE(m_pK->m_nCursorBar, 0);
    EXPECT_EQ(StrayPixels(), 0) << "back on the chart";
}

// The pointer goes straight from a sub-chart onto another part of the page
// (the indicator-button bar under the charts, the tab strip over them), as
// a quick move does with no step beside the panes: the cross-hair goes as
// it does beside the panes, and comes back on the charts.
TEST_F(CrossHair, TheCrossHairGoesWhenThePointerGoesOntoAnotherPartOfThePage)
{
    const CRect rc = m_pK->m_charts[0]->m_rect;
    const CPoint pt(rc.left + rc.Width() / 2, rc.top + rc.Height() / 2);
    Click(pt, Qt::LeftButton);
    ASSERT_TRUE(m_pK->m_bCursor);
    for (const CBlockBase* pBar : {static_cast<const CBlockBase*>(m_pPage->m_pIndicatorBar),
                                   static_cast<const CBlockBase*>(m_pPage->m_pChartBar)}) {
        if (!pBar || pBar->m_bHide || pBar->m_rect.IsRectEmpty()) continue;
        const CPoint ptBar = pBar->m_rect.CenterPoint();
        ASSERT_FALSE(m_pK->m_rect.PtInRect(ptBar));
        Mouse(QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton);
        ASSERT_GE(m_pK->m_nCursorBar, 0);
        Mouse(QEvent::MouseMove, ptBar, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(m_pK->m_nCursorBar, -1) << "the cross-hair left where the pointer went off the chart";
        EXPECT_EQ(StrayPixels(), 0);
    }
    Mouse(QEvent::MouseMove, CPoint(pt.x - 30, pt.y), Qt::NoButton, Qt::NoButton);
    EXPECT_GE(m_pK->m_nCursorBar, 0) << "back on the chart";
    EXPECT_EQ(StrayPixels(), 0) << "back on the chart";
}

// Moves, clicks, cursor and zoom keys, the wheel, drags of both buttons,
// 画线工具, the frame's size, and the dialogs a user opens over the chart
// (板块定义 by Alt+X, the message of Alt+Z, the period statistics of a
// right-button drag), in an order a user might take: after each step the
// chart side of the view holds exactly what a paint of it shows.
TEST_F(CrossHair, OneCrossHairWhateverOpensOverTheChart)
{
    CChildView* v = View();
    std::mt19937 rng(12345u);
    const CRect rcC = m_pK->m_rcCharts;
    ASSERT_FALSE(rcC.IsRectEmpty());
    std::string strSteps;
    for (int i = 0; i < 150 && !HasFailure(); ++i) {
        const CRect rcNow = m_pK->m_rcCharts;
        const CPoint pt(rcNow.left + static_cast<int>(rng() % std::max(1, rcNow.Width())),
                        rcNow.top + static_cast<int>(rng() % std::max(1, rcNow.Height())));
        const char* pszStep = "";
        switch (rng() % 22) {
        case 0: case 1: case 2: case 3:
            pszStep = "move";
            Mouse(QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton);
            break;
        case 4: pszStep = "click"; Click(pt, Qt::LeftButton); break;
        case 5: pszStep = "Alt+X"; HotKey(Qt::Key_X); break;
        case 6:
            pszStep = "Alt+Z";
            m_boxes.QueueAnswer(IDOK);
            HotKey(Qt::Key_Z);
            break;
        case 7: pszStep = "Left"; Key(Qt::Key_Left); break;
        case 8: pszStep = "Right"; Key(Qt::Key_Right); break;
        case 9:
            // Escape ends the cursor; without one it would leave the page.
            pszStep = "Escape";
            if (m_pK->m_bCursor) Key(Qt::Key_Escape);
            break;
        case 10: pszStep = "Up"; Key(Qt::Key_Up); break;
        case 11: pszStep = "Down"; Key(Qt::Key_Down); break;
        case 12: pszStep = "Tab"; Key(Qt::Key_Tab); break;
        case 13: pszStep = "画线工具"; m_pFrame->SendCommand(32807); break;
        case 14: pszStep = "size"; m_pFrame->ToggleWindowSize(); break;
        case 15: {
            pszStep = "press, Alt+X, release";
            Mouse(QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
            HotKey(Qt::Key_X);
            Mouse(QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton);
            break;
        }
        case 16: {
            pszStep = "drag";
            const CPoint to(pt.x + 30, pt.y + 10);
            Mouse(QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
            Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
            break;
        }
        case 17: {
            pszStep = "right drag";
            const CPoint to(pt.x + 40, pt.y);
            Mouse(QEvent::MouseButtonPress, pt, Qt::RightButton, Qt::RightButton);
            Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::RightButton);
            Mouse(QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
            break;
        }
        case 18: pszStep = "right click"; Click(pt, Qt::RightButton); break;
        case 19: {
            pszStep = "wheel";
            const QPointF p(pt.x, pt.y);
            QWheelEvent e(p, ViewWidget()->mapToGlobal(p), QPoint(), QPoint(0, (rng() % 2) ? 120 : -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(ViewWidget(), &e);
            break;
        }
        case 20:
            pszStep = "off the charts";
            Mouse(QEvent::MouseMove, CPoint(rcNow.right + 5, pt.y), Qt::NoButton, Qt::NoButton);
            break;
        default: pszStep = "pushes"; PumpFor(100); break;
        }
        strSteps += std::string(pszStep) + ", ";
        QApplication::sendPostedEvents();
        ASSERT_EQ(v->m_pBlock, m_pPage) << "left the page after " << strSteps;
        ASSERT_EQ(m_pPage->GetChart(), m_pK) << "another chart after " << strSteps;
        EXPECT_EQ(StrayPixels(), 0) << "after " << strSteps;
    }
    if (m_pFrame->m_wndDrawToolBar.IsWindowVisible()) m_pFrame->SendCommand(32807);
    EXPECT_FALSE(m_dialogs.empty()) << "no dialog opened over the chart";
    EXPECT_FALSE(m_boxes.Texts().empty()) << "no message of Alt+Z";
}

// A click shows the cross-hair on a bar far from the newest; the pointer then
// goes onto the tab strip and the ticker, which the page hands on to the
// chart: the cross-hair goes, and the titles and the price-query bar go back
// together to the last bar drawn, as a paint of the view shows them.
TEST_F(CrossHairReadouts, TheTitlesAndTheQueryBoxGoBackTogetherWhenThePointerLeaves)
{
    CChildView* v = View();
    const CRect rc = m_pK->m_charts[0]->m_rect;
    const CPoint pt(rc.left + rc.Width() / 4, rc.top + rc.Height() / 2);
    std::vector<std::pair<const char*, CPoint>> targets;
    if (m_pPage->m_pTabBar && !m_pPage->m_pTabBar->m_bHide)
        targets.push_back({"the tab strip", m_pPage->m_pTabBar->m_rect.CenterPoint()});
    if (v->m_tickerBlock) targets.push_back({"the ticker", v->m_tickerBlock->m_rect.CenterPoint()});
    ASSERT_FALSE(targets.empty());
    for (const auto& [pszWhere, ptOff] : targets) {
        ASSERT_FALSE(m_pK->m_rect.PtInRect(ptOff)) << pszWhere;
        Mouse(QEvent::MouseMove, pt, Qt::NoButton, Qt::NoButton);
        Click(pt, Qt::LeftButton);
        ASSERT_TRUE(m_pK->m_bCursor);
        const short nClicked = m_pK->m_nCursorBar;
        ASSERT_GE(nClicked, m_pK->FirstDrawnBar());
        ASSERT_LT(nClicked, m_pK->EndDrawnBar() - 1) << "a bar before the newest";
        EXPECT_EQ(QueryBoxDate(), DateOf(nClicked));
        const std::vector<std::string> onBar = PaintedTitleValues();
        ASSERT_FALSE(onBar.empty());

        const std::vector<std::string> drawn =
            TitleValues([&] { Mouse(QEvent::MouseMove, ptOff, Qt::NoButton, Qt::NoButton); });
        EXPECT_EQ(m_pK->m_nCursorBar, -1) << pszWhere;
        const int nNewest = m_pK->EndDrawnBar() - 1;
        EXPECT_EQ(QueryBoxDate(), DateOf(nNewest)) << pszWhere << ": the price-query bar reads the last bar drawn";
        EXPECT_EQ(drawn, PaintedTitleValues()) << pszWhere << ": the titles read what a paint shows";
        EXPECT_NE(drawn, onBar) << pszWhere << ": the titles left the bar the pointer left";
        EXPECT_EQ(StrayPixels(), 0) << pszWhere;
    }
}

// 600000's day chart at the oldest bars and back (the cross-hair on the
// window's first bar), then the quote server goes down and comes back: once
// logged in again, without a key, every slot before the newest bar holds a
// bar, the cross-hair stands where it stood and the titles and the
// price-query bar read its bar.
TEST_F(CrossHairReadouts, AReconnectKeepsEverySlotAndTheReadouts)
{
    CtrlKey(Qt::Key_Home);
    ASSERT_TRUE(Pump([&] { return m_pK->m_nFirstVisible == 0 && EverySlotDrawn(); }, 20000)) << EverySlotDrawn();
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Left);
    ASSERT_TRUE(m_pK->m_bCursor);
    CtrlKey(Qt::Key_End);
    ASSERT_TRUE(Pump([&] { return m_pK->m_nEndVisible == m_pK->m_nBarCount && EverySlotDrawn(); }, 20000))
        << EverySlotDrawn();
    const short nFirst = m_pK->m_nFirstVisible, nEnd = m_pK->m_nEndVisible, nCursor = m_pK->m_nCursorBar;
    const int nBlank = m_pK->m_nRightBlank;
    ASSERT_EQ(nCursor, m_pK->FirstDrawnBar()) << "the cross-hair on the window's first bar";
    const int nCursorDate = DateOf(nCursor);
    ASSERT_EQ(QueryBoxDate(), nCursorDate);

    ASSERT_NO_FATAL_FAILURE(RestartMarket());
    CChildView* v = View();
    // Online again: the chart has asked for its bars on the new connection.
    ASSERT_NE(v->m_rDataSocket.GetSockData(m_pK->m_dwDataID), nullptr);
    ASSERT_TRUE(Pump([&] { return !m_pK->m_barsWait.IsWaiting(); }, 20000))
        << "the chart's bars asked for and answered again";
    // The answer's last message read, and the pushes after it.
    PumpFor(500);
    EXPECT_TRUE(EverySlotDrawn()) << "after the login again";
    EXPECT_EQ(m_pK->m_nFirstVisible, nFirst);
    EXPECT_EQ(m_pK->m_nEndVisible, nEnd);
    EXPECT_EQ(m_pK->m_nRightBlank, nBlank) << "no empty slots opened over the window's first bars";
    ASSERT_EQ(m_pK->m_nCursorBar, nCursor) << "the cross-hair stays on its bar";
    EXPECT_GE(nCursor, m_pK->FirstDrawnBar()) << "the cross-hair on a drawn bar";
    EXPECT_EQ(DateOf(nCursor), nCursorDate);
    EXPECT_EQ(QueryBoxDate(), nCursorDate) << "the price-query bar's values";
    const std::vector<std::string> titles = PaintedTitleValues();
    EXPECT_FALSE(titles.empty()) << "the titles show values";
    for (const std::string& str : titles) EXPECT_EQ(str.find("---"), std::string::npos) << str;
    EXPECT_EQ(StrayPixels(), 0);
}

// Zoomed out over the day chart's years, at the oldest bars, then the next
// period (the weeks, a shorter history) by its code and the minute bars by
// F8: the newest bar stands at the right edge with the usual ten empty slots
// after it, and every slot before it holds a bar, as after a zoom out.
TEST_F(CrossHairReadouts, APeriodChangeAfterAZoomOutFillsTheScreen)
{
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Down);
    CtrlKey(Qt::Key_Home);
    ASSERT_GT(m_pK->m_nVisible, 300) << "zoomed out";
    ASSERT_EQ(m_pK->m_nFirstVisible, 0);
    CChildView* v = View();
    const struct {
        const char* pszHow;
        short nPeriod;
    } steps[] = {{"08", PERIOD_WEEK}, {"F8", PERIOD_MIN15}};
    for (const auto& step : steps) {
        if (step.pszHow[0] == 'F') {
            // The minute list's period before the one wanted, then F8.
            m_pK->m_nPeriod = static_cast<short>(step.nPeriod - 1);
            Key(Qt::Key_F8);
        } else {
            v->RunKeyCommand(step.pszHow);
        }
        ASSERT_EQ(m_pK->m_nPeriod, step.nPeriod) << step.pszHow;
        ASSERT_TRUE(Pump([&] { return m_pK->m_nBarCount > 0 && m_pK->m_bRightBlankSet && EverySlotDrawn(); }, 20000))
            << step.pszHow << ": " << EverySlotDrawn();
        EXPECT_EQ(m_pK->m_nEndVisible, m_pK->m_nBarCount) << step.pszHow;
        const int nEmpty = m_pK->m_nVisible - (m_pK->m_nEndVisible - m_pK->m_nFirstVisible) + m_pK->m_nRightBlank;
        EXPECT_LE(nEmpty, 10) << step.pszHow << ": " << m_pK->m_nBarCount << " bars on a screen of "
                              << m_pK->m_nVisible;
        EXPECT_EQ(StrayPixels(), 0) << step.pszHow;
    }
}
