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

#include <random>
#include <string>

#include "LayoutFixture.h"
#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "blocks/MenuEx.h"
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
