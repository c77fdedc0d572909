// The news home page of the running program at the sizes it lays it out:
// full screen, in the restored (centred) geometry and inside a window
// manager's frame, on the screen the test runs on (CTest runs it on the
// screens of the layout test). The view paints the page and the texts it
// drew are read: every date of the news list whole in its 时间 cell before
// the scroll bar, every column button's caption whole inside its own button,
// and the column menu's word on the web server whole in its column.
#include <QApplication>

#include <algorithm>

#include "DialogDriver.h"
#include "LayoutFixture.h"
#include "NewsHomeLists.h"
#include "ShellTestSupport.h"
#include "blocks/IndexTickerBlock.h"
#include "news/BroadcastBlock.h"
#include "news/NewsHome.h"
#include "news/NewsTextBlock.h"
#include "news/NewsViewDlg.h"
#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "platform/Dc.h"
#include "platform/Gbk.h"

using namespace shelltest;

namespace {

std::string Utf8(const CString& str)
{
    return GbkToQString(str).toStdString();
}

class ScreenLayoutNewsHome : public LayoutFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMarketOnline());
        FillNewsHomeLists();
    }
    void TearDown() override
    {
        ClearNewsHomeLists();
        LayoutFixture::TearDown();
    }
};

}  // namespace

TEST_F(ScreenLayoutNewsHome, DatesAndColumnButtonsWholeAtEverySize)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    CChildView* v = View();
    v->ShowNewsHome();
    auto* pPage = dynamic_cast<CNewsHomeBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    const std::vector<MenuNavItem> menuItems = *GetWebLists().m_menuNav.Get();
    for (const LayoutPlacement& placement : kLayoutPlacements) {
        if (placement.bLevel2) continue;
        const PlacedLayout placed = PlaceFrameForLayout(m_pFrame.get(), placement);
        SCOPED_TRACE(placed.strTrace);
        ASSERT_EQ(v->m_pBlock, pPage);
        blocktest::DrawnTexts drawn;
        PaintView(drawn);
        CStockNewsBlock& list = pPage->m_list;
        ASSERT_FALSE(list.m_rows.empty());
        std::printf("%s: news list %ld px wide\n", placed.strName.c_str(), static_cast<long>(list.m_rcList.Width()));

        // The dates: each drawn whole in its cell, clear of the scroll bar
        // and of the source cell before it.
        int nDates = 0, nHeaders = 0;
        const CString strDate = list.m_rows[0].strDate;
        const CString strSource = list.m_rows[0].strSource;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CRect& rc = drawn.rects[i];
            if (!list.m_rcList.PtInRect(rc.CenterPoint())) continue;
            if (drawn.texts[i] == CString("时间")) {
                ++nHeaders;
                EXPECT_LE(rc.left + drawn.widths[i], list.m_rcScroll.left) << "the header";
            }
            if (drawn.texts[i] != strDate) continue;
            ++nDates;
            EXPECT_LE(drawn.widths[i], rc.Width()) << "a date cut at " << rc.top;
            EXPECT_LE(rc.right, list.m_rcScroll.left) << "a date under the scroll bar at " << rc.top;
            // The source on its row ends (cut with its ellipsis) before the date's ink.
            for (size_t j = 0; j < drawn.texts.size(); ++j)
                if (drawn.texts[j] == strSource && drawn.rects[j].top == rc.top) {
                    EXPECT_LE(drawn.rects[j].right, rc.right - drawn.widths[i]) << "the source over a date at " << rc.top;
                }
        }
        EXPECT_EQ(nHeaders, 1);
        EXPECT_GT(nDates, 5) << "the rows' dates shown";

        // The column buttons: apart from one another, each caption inside
        // its own button; a button without room is left out whole.
        const CNewsColumnBlock& bar = pPage->m_columns;
        int nShown = 0;
        for (int b = 0; b < CNewsColumnBlock::BUTTON_COUNT; ++b) {
            const CRect& rcButton = bar.m_rcButtons[b];
            if (rcButton.IsRectEmpty()) continue;
            ++nShown;
            EXPECT_LE(rcButton.right, bar.m_rect.right - 1) << CNewsColumnBlock::s_captions[b] << " past the bar";
            if (b + 1 < CNewsColumnBlock::BUTTON_COUNT && !bar.m_rcButtons[b + 1].IsRectEmpty()) {
                EXPECT_LT(rcButton.right, bar.m_rcButtons[b + 1].left) << CNewsColumnBlock::s_captions[b];
            }
            bool bDrawn = false;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                if (drawn.rects[i] != rcButton) continue;
                bDrawn = true;
                EXPECT_EQ(drawn.texts[i], CString(CNewsColumnBlock::s_captions[b]));
                EXPECT_LE(drawn.widths[i], rcButton.Width() - 4) << Utf8(drawn.texts[i]) << " cut or at the border";
            }
            EXPECT_TRUE(bDrawn) << CNewsColumnBlock::s_captions[b];
        }
        EXPECT_GE(nShown, 7) << "the bar shows the columns it has room for";
        EXPECT_EQ(drawn.Overprinted(bar.m_rect), std::vector<std::string>{}) << "the column bar";

        // The menu's names: each whole, clear of the scroll bar.
        int nNames = 0;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CRect& rc = drawn.rects[i];
            const CMenuNavBlock& menu = pPage->m_menuNav;
            if (!menu.m_rcList.PtInRect(rc.CenterPoint()) || drawn.texts[i] == CString("菜单导航")) continue;
            ++nNames;
            EXPECT_LE(drawn.widths[i], rc.Width()) << Utf8(drawn.texts[i]) << " cut";
            EXPECT_LE(rc.right, menu.m_rcScroll.left) << Utf8(drawn.texts[i]) << " under the scroll bar";
        }
        EXPECT_EQ(nNames, 3) << "the group and its two columns";

        // Without the column menu, the menu says the web server did not
        // answer, whole inside its column.
        GetWebLists().m_menuNav.Set({});
        GetWebLists().m_nWebAnswer = WEB_LIST_NO_ANSWER;
        pPage->m_menuNav.LoadItems();
        PaintView(drawn);
        CString strSaid;
        const CMenuNavBlock& menu = pPage->m_menuNav;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CRect& rc = drawn.rects[i];
            if (!menu.m_rcList.PtInRect(rc.CenterPoint()) || drawn.texts[i] == CString("菜单导航")) continue;
            strSaid += drawn.texts[i];
            EXPECT_LE(drawn.widths[i], rc.Width()) << Utf8(drawn.texts[i]);
            EXPECT_LE(rc.right, menu.m_rcScroll.left);
        }
        EXPECT_EQ(strSaid, CString(WEB_NO_ANSWER_TEXT));
        EXPECT_EQ(drawn.Overprinted(menu.m_rcList), std::vector<std::string>{}) << "the menu";
        GetWebLists().m_nWebAnswer = WEB_LIST_ANSWERED;
        GetWebLists().m_menuNav.Set(menuItems);
        pPage->m_menuNav.LoadItems();
    }
}

// The ticker's tall broadcast list at every size the program gives it: a
// row's title, source and time each whole or left out, none over another.
TEST_F(ScreenLayoutNewsHome, TickerBroadcastRowsApartAtEverySize)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    CChildView* v = View();
    auto* pTicker = dynamic_cast<CIndexTickerBlock*>(v->m_tickerBlock.get());
    ASSERT_NE(pTicker, nullptr);
    for (const LayoutPlacement& placement : kLayoutPlacements) {
        if (placement.bLevel2) continue;
        const PlacedLayout placed = PlaceFrameForLayout(m_pFrame.get(), placement);
        SCOPED_TRACE(placed.strTrace);
        v->LayoutTickerBlock(0);
        auto* pBroadcast = dynamic_cast<CLBtInfoBlock*>(pTicker->m_pBroadcast);
        ASSERT_NE(pBroadcast, nullptr);
        ASSERT_EQ(pBroadcast->m_nLayout, 1);
        pBroadcast->m_strCurTab = BROADCAST_TAB;
        pBroadcast->LoadItems();
        pBroadcast->Data(FALSE);
        ASSERT_FALSE(pBroadcast->m_items.empty());
        blocktest::DrawnTexts drawn;
        PaintView(drawn);
        const CRect& rcBlock = pBroadcast->m_rect;
        std::printf("%s: broadcast pane %ld px wide\n", placed.strName.c_str(), static_cast<long>(rcBlock.Width()));
        const CRect rcRows(rcBlock.left + 20, rcBlock.top + 25, rcBlock.right - 20, rcBlock.bottom);
        // Each text's ink along its row: a title shortened with its ellipsis
        // ends at its rectangle, the others are whole where they are drawn.
        struct Ink {
            CString str;
            int top, left, right;
        };
        std::vector<Ink> inks;
        int nTimes = 0;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CRect& rc = drawn.rects[i];
            if (!rcRows.PtInRect(rc.CenterPoint()) || drawn.texts[i].IsEmpty()) continue;
            const UINT nFormat = drawn.formats[i];
            const int w = drawn.widths[i];
            if (nFormat & DT_END_ELLIPSIS) {
                inks.push_back({drawn.texts[i], rc.top, rc.left, std::min(rc.right, rc.left + w)});
                continue;
            }
            EXPECT_LE(w, rc.Width()) << Utf8(drawn.texts[i]) << " cut";
            inks.push_back({drawn.texts[i], rc.top, nFormat & DT_RIGHT ? rc.right - w : rc.left,
                            nFormat & DT_RIGHT ? rc.right : rc.left + w});
            if (drawn.texts[i] == CString("14:56")) ++nTimes;
        }
        EXPECT_GT(nTimes, 0) << "the rows' times shown";
        for (size_t a = 0; a < inks.size(); ++a)
            for (size_t b = a + 1; b < inks.size(); ++b)
                if (inks[a].top == inks[b].top) {
                    EXPECT_TRUE(inks[a].right <= inks[b].left || inks[b].right <= inks[a].left)
                        << Utf8(inks[a].str) << " / " << Utf8(inks[b].str) << " at " << inks[a].top;
                }
        v->LayoutTickerBlock(1);
    }
}

// A double-click on a headline through the program's window, as the window
// system gives it: the first click opens the viewer, centred over the list,
// and the second press lands on the viewer where it lies over the row. The
// headline stays open in it, the viewer the first click opened.
TEST_F(ScreenLayoutNewsHome, ADoubleClickOnAHeadlineOpensIt)
{
    m_onDialog = [](CDialog*) {};  // the viewers stay as the clicks leave them
    CChildView* v = View();
    v->ShowNewsHome();
    auto* pPage = dynamic_cast<CNewsHomeBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    blocktest::DrawnTexts drawn;
    PaintView(drawn);
    CStockNewsBlock& list = pPage->m_list;
    ASSERT_FALSE(list.m_rows.empty());
    QWidget* pView = v->GetSafeHwnd();
    const auto Global = [pView](const CPoint& pt) { return pView->mapToGlobal(QPoint(pt.x, pt.y)); };
    // Where the viewer comes: a click on the first headline shows it.
    testsupport::ClickOnScreen(Global(list.m_rows[0].rcRow.CenterPoint()));
    ASSERT_NE(list.m_pViewer, nullptr);
    QWidget* pViewer = list.m_pViewer->GetSafeHwnd();
    ASSERT_TRUE(pViewer->isVisible());
    const CRect rcText = list.m_pViewer->m_pInfoBlock->m_rcText;
    const QRect rcOver(pViewer->mapToGlobal(QPoint(rcText.left, rcText.top)), QSize(rcText.Width(), rcText.Height()));
    list.m_pViewer.reset();
    testsupport::PumpFor(50);
    // Each headline drawn: the point of its title that the viewer's text
    // covers, where there is one, else its middle.
    int nUnder = 0;
    for (size_t i = 0; i < list.m_rows.size(); ++i) {
        const CRect rcRow = list.m_rows[i].rcRow;
        if (rcRow.IsRectEmpty()) continue;
        const QRect rcTitle(Global(rcRow.TopLeft()), QSize(rcRow.Width(), rcRow.Height()));
        const QRect rcBoth = rcTitle.intersected(rcOver);
        const QPoint pt = rcBoth.isEmpty() ? rcTitle.center() : rcBoth.center();
        if (!rcBoth.isEmpty()) ++nUnder;
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + (rcBoth.isEmpty() ? "" : ", under the viewer"));
        testsupport::DoubleClickOnScreen(pt);
        ASSERT_NE(list.m_pViewer, nullptr) << "the headline opened";
        EXPECT_EQ(list.m_pViewer->m_strNewsId, list.m_rows[i].strNewsId);
        EXPECT_FALSE(list.m_pViewer->IsClosed());
        EXPECT_TRUE(list.m_pViewer->GetSafeHwnd()->isVisible()) << "the double-click left it open";
        list.m_pViewer.reset();
        testsupport::PumpFor(50);
    }
    EXPECT_GT(nUnder, 0) << "a headline under the viewer";
}
