// The K-line chart driven as a user drives it: keys and typed codes, the
// mouse over its panes and strips, its context menu and the main-menu
// commands, and the tips of its areas.
#include <gtest/gtest.h>

#include <QCursor>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <functional>

#include <QKeyEvent>

#include "ChartTestSupport.h"
#include "AppFolderFixture.h"
#include "MessageBoxRecorder.h"
#include "blocks/MenuEx.h"
#include "charts/draw/BoxTool.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DataWindows.h"
#include "charts/history/DragLineTracker.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "data/DataTables.h"
#include "dialogs/SmallDlgs.h"
#include "formula_ui/FormulaEditDlg.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "net/AppSession.h"
#include "net/ViewServices.h"
#include "platform/CmdUI.h"
#include "platform/Dc.h"
#include "platform/IntRange.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"
#include "platform/WndPrivate.h"

using namespace charttest;

namespace {

class HisPicInputTest : public ChartTest
{
protected:
    // An overlay of the price pane besides MA and SMX.
    static void AddBoll()
    {
        auto* p = new CIndicatorDef;
        p->m_strName = "BOLL";
        p->m_strDesc = "布林线";
        p->m_bOverlay = 1;
        p->AddParam("N", 20);
        p->AddLine("MID", "MA(CLOSE,N)", 1);
        if (GetDataTables().GetFormulas().AddFormula(p) < 0) delete p;
    }
    // The chart drawn once, so that title rows and close boxes exist.
    std::unique_ptr<CHisPic> DrawnChart(int n, int nWidth = 1000)
    {
        auto chart = MakeChart(n, nWidth);
        CDC* pDC = host->GetDC();
        chart->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        return chart;
    }
    // A point inside pane k below its title row.
    static CPoint InPane(const CHisPic& chart, size_t k, int dx = 200)
    {
        const CRect& rc = chart.m_charts[k]->m_rect;
        return CPoint(rc.left + dx, (rc.top + GetChartMetrics().nTitleH + rc.bottom) / 2);
    }
    static std::vector<CString> Texts(const CMenuEx& menu)
    {
        std::vector<CString> out;
        for (int k = 0; k < menu.GetMenuItemCount(); ++k) out.push_back(menu.GetItem(k)->m_strText);
        return out;
    }
    static const CMenuExItem* Find(const CMenuEx& menu, const CString& strText)
    {
        for (int k = 0; k < menu.GetMenuItemCount(); ++k)
            if (menu.GetItem(k)->m_strText == strText) return menu.GetItem(k);
        return nullptr;
    }
};

// -- keys

TEST_F(HisPicInputTest, UpAndDownZoomWithinTheHeldBars)
{
    auto chart = MakeChart(120);
    struct Row
    {
        short visible;
        UINT key;
        short expected;
    } rows[] = {{26, VK_UP, 17}, {25, VK_UP, 25}, {100, VK_DOWN, 120}, {120, VK_DOWN, 120}};
    for (const Row& r : rows) {
        chart->m_nVisible = r.visible;
        // The view handles nothing more for these keys.
        EXPECT_FALSE(chart->KeyDown(r.key));
        EXPECT_EQ(chart->m_nVisible, r.expected) << r.visible;
    }
    // With 80 bars held, zooming out from 100 never shows fewer.
    chart->m_nBarCount = 80;
    chart->m_nVisible = 100;
    chart->KeyDown(VK_DOWN);
    EXPECT_EQ(chart->m_nVisible, 100);
    chart->m_nBarCount = 120;
    // The wheel zooms as the keys do.
    chart->m_nVisible = 60;
    EXPECT_TRUE(chart->MouseWheel(0, 120, CPoint()));
    EXPECT_EQ(chart->m_nVisible, 40);
}

TEST_F(HisPicInputTest, CtrlArrowsScrollAndOpenTheRightBlank)
{
    auto chart = MakeChart(300);
    chart->m_nRightBlank = 0;
    ASSERT_EQ(chart->m_nEndVisible, 300);
    ASSERT_EQ(chart->m_nVisible, 100);
    CtrlHeld ctrl;
    ASSERT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_TRUE(chart->KeyDown(VK_RIGHT));
    EXPECT_EQ(chart->m_nRightBlank, 20);
    EXPECT_TRUE(chart->KeyDown(VK_RIGHT));
    EXPECT_EQ(chart->m_nRightBlank, 20) << "the 20-bar step is clamped back to the newest bar";
    EXPECT_EQ(chart->m_nEndVisible, 300);
    EXPECT_TRUE(chart->KeyDown(VK_LEFT));
    EXPECT_EQ(chart->m_nRightBlank, 0);
    EXPECT_EQ(chart->m_nEndVisible, 300);
    chart->KeyDown(VK_LEFT);
    EXPECT_EQ(chart->m_nEndVisible, 280);
    EXPECT_EQ(chart->m_nFirstVisible, 180);
    chart->KeyDown(VK_PRIOR);
    EXPECT_EQ(chart->m_nEndVisible, 180);
    chart->KeyDown(VK_HOME);
    EXPECT_EQ(chart->m_nFirstVisible, 0);
    EXPECT_EQ(chart->m_nEndVisible, 100);
    chart->KeyDown(VK_NEXT);
    EXPECT_EQ(chart->m_nEndVisible, 200);
    chart->KeyDown(VK_END);
    EXPECT_EQ(chart->m_nEndVisible, 300);
    // A cursor left outside the window comes back to its edge.
    chart->m_nCursorBar = 10;
    chart->KeyDown(VK_LEFT);
    EXPECT_EQ(chart->m_nCursorBar, chart->m_nFirstVisible);
}

// The cursor mode's price-query bar hidden from outside (the frame hides its
// floating bars as it changes size, another window does too): the chart's
// control bars bring it back, and so does the next cursor key.
TEST_F(HisPicInputTest, TheCursorModesBarComesBackWhenHiddenFromOutside)
{
    auto chart = MakeChart(150);
    EXPECT_TRUE(chart->KeyDown(VK_LEFT));
    ASSERT_TRUE(GetQuoteInfoBar().IsShown());
    GetQuoteInfoBar().Show(FALSE);
    chart->ShowControlBars();
    EXPECT_TRUE(GetQuoteInfoBar().IsShown()) << "back with the chart's control bars";
    GetQuoteInfoBar().Show(FALSE);
    chart->KeyDown(VK_LEFT);
    EXPECT_TRUE(chart->m_bCursor);
    EXPECT_TRUE(GetQuoteInfoBar().IsShown()) << "back with the cursor key";
    chart->KeyDown(VK_ESCAPE);
    chart->ShowControlBars();
    EXPECT_FALSE(GetQuoteInfoBar().IsShown()) << "out of the cursor mode it stays away";
}

TEST_F(HisPicInputTest, CursorKeysWalkIntoTheEmptySlots)
{
    auto chart = MakeChart(150);
    chart->m_nRightBlank = 0;
    // Left outside cursor mode starts it on the newest bar; the pointer goes
    // to that bar at the height the user holds it, which the cursor takes.
    QCursor::setPos(7, 120);
    const int nPointerY = QCursor::pos().y();
    EXPECT_TRUE(chart->KeyDown(VK_LEFT));
    EXPECT_TRUE(chart->m_bCursor);
    EXPECT_EQ(chart->m_nCursorBar, 149);
    EXPECT_TRUE(GetQuoteInfoBar().IsShown());
    ASSERT_FALSE(host->m_cursorMoves.empty());
    EXPECT_EQ(host->m_cursorMoves.back(), CPoint(chart->IndexToX(149), nPointerY));
    EXPECT_EQ(chart->m_nCursorY, nPointerY);
    // Right adds empty slots one by one up to 10; the cursor goes with them.
    for (int i = 1; i <= 10; ++i) {
        EXPECT_FALSE(chart->KeyDown(VK_RIGHT));
        EXPECT_EQ(chart->m_nRightBlank, i);
        EXPECT_EQ(chart->m_nCursorBar, 149 + i);
    }
    chart->KeyDown(VK_RIGHT);
    EXPECT_EQ(chart->m_nRightBlank, 10);
    EXPECT_EQ(chart->m_nCursorBar, 159) << "at most the tenth empty slot";
    // Left takes the slots back one at a time once the cursor reaches the
    // window's first bar.
    chart->KeyDown(VK_HOME);
    EXPECT_EQ(chart->m_nCursorBar, chart->m_nFirstVisible + chart->m_nRightBlank);
    chart->KeyDown(VK_LEFT);
    EXPECT_EQ(chart->m_nRightBlank, 9);
    chart->KeyDown(VK_END);
    EXPECT_EQ(chart->m_nCursorBar, chart->m_nEndVisible - 1);
    // ESC ends cursor mode; outside it ESC is left to the view.
    EXPECT_TRUE(chart->KeyDown(VK_ESCAPE));
    EXPECT_FALSE(chart->m_bCursor);
    EXPECT_EQ(chart->m_nCursorBar, -1);
    EXPECT_FALSE(GetQuoteInfoBar().IsShown()) << "the price-query bar leaves with the cursor";
    EXPECT_FALSE(chart->KeyDown(VK_ESCAPE));
    // Right outside cursor mode starts it on the window's first bar.
    chart->KeyDown(VK_RIGHT);
    EXPECT_EQ(chart->m_nCursorBar, chart->m_nFirstVisible + chart->m_nRightBlank);
    // Enter goes back to the intraday chart through the view.
    EXPECT_FALSE(chart->KeyDown(VK_RETURN));
    ASSERT_FALSE(host->m_codes.empty());
    EXPECT_EQ(host->m_codes.back(), CString("05"));
}

// Left and Right move the cross-hair one bar per press at every zoom, bars
// under two pixels wide and several to a pixel included, wherever the
// pointer is: over the chart (the key puts it on the cross-hair's bar and its
// move comes back, at once or after the next presses when typed fast), on
// the date axis under the panes, or off the view (no move comes back). The
// date label stands on the cross-hair's line and names its bar.
TEST_F(HisPicInputTest, CursorKeysStepOneBarAtEveryZoomWhereverThePointerIs)
{
    enum Pointer { OVER_THE_CHART, ON_THE_DATE_AXIS, OFF_THE_VIEW };
    enum Delivery { AT_ONCE, AFTER_THREE_PRESSES };
    // Chart widths and zooms out: bars of some 9, 4, 1.7 and 0.9 pixels.
    const std::pair<int, int> zooms[] = {{1000, 0}, {1000, 2}, {600, 3}, {400, 4}};
    for (const auto& [nWidth, nZooms] : zooms) {
        for (const Pointer pointer : {OVER_THE_CHART, ON_THE_DATE_AXIS, OFF_THE_VIEW}) {
            for (const Delivery delivery : {AT_ONCE, AFTER_THREE_PRESSES}) {
                if (pointer == OFF_THE_VIEW && delivery == AFTER_THREE_PRESSES) continue;
                // Each case on its own: a failed assertion ends it alone.
                [&] {
                auto chart = DrawnChart(330, nWidth);
                for (int k = 0; k < nZooms; ++k) chart->KeyDown(VK_DOWN);
                SCOPED_TRACE(std::to_string(chart->m_nVisible) + " bars, " +
                             std::to_string(chart->GetBarWidth()) + " pixels a bar, pointer " +
                             std::to_string(pointer) + ", delivery " + std::to_string(delivery));
                const int y = pointer == OVER_THE_CHART ? InPane(*chart, 0).y : chart->m_rcDateAxis.CenterPoint().y;
                QCursor::setPos(chart->m_rcCharts.left + 40, y);
                host->m_cursorMoves.clear();
                size_t nDelivered = 0;
                auto deliver = [&] {
                    if (pointer == OFF_THE_VIEW) return;
                    for (; nDelivered < host->m_cursorMoves.size(); ++nDelivered)
                        chart->MouseMove(host->m_cursorMoves[nDelivered]);
                };
                chart->KeyDown(VK_LEFT);
                deliver();
                int nExpected = chart->m_nEndVisible - 1;
                ASSERT_EQ(chart->m_nCursorBar, nExpected);
                const std::vector<int> steps = {-1, -1, -1, -1, -1, -1, +1, +1, +1};
                for (size_t k = 0; k < steps.size(); ++k) {
                    chart->KeyDown(steps[k] < 0 ? VK_LEFT : VK_RIGHT);
                    nExpected += steps[k];
                    if (delivery == AT_ONCE || k % 3 == 2) deliver();
                    if (delivery == AFTER_THREE_PRESSES && k % 3 != 2) continue;
                    ASSERT_EQ(chart->m_nCursorBar, nExpected) << "press " << k;
                    EXPECT_EQ(chart->ReadoutBar(), nExpected);
                    const long d = chart->m_pAdjBars[nExpected].m_nDate;
                    CString strDate;
                    strDate.Format("%04ld/%02ld/%02ld", d / 10000, d % 10000 / 100, d % 100);
                    ASSERT_TRUE(host->m_tips[0].bShown);
                    EXPECT_EQ(host->m_tips[0].text, strDate);
                    // On its bar's line: centred there, or kept inside the
                    // axis next to its end.
                    const CRect rcTip = host->m_tips[0].rect;
                    const int x = chart->IndexToX(static_cast<short>(nExpected));
                    if (x - rcTip.Width() / 2 >= chart->m_rcDateAxis.left && x + rcTip.Width() / 2 <= chart->m_rcCharts.right)
                        EXPECT_EQ(rcTip.CenterPoint().x, x);
                    else
                        EXPECT_TRUE(rcTip.left <= x && x < rcTip.right && rcTip.right <= chart->m_rcCharts.right);
                }
                }();
            }
        }
    }
}

// The cross-hair's date label on the first and the last bar drawn stays
// inside the date axis (centred on the bar it ran off the window's left
// edge), still on its bar's line.
TEST_F(HisPicInputTest, TheDateLabelOfTheEdgeBarsStaysInsideTheAxis)
{
    auto chart = DrawnChart(150);
    const CPoint pt = InPane(*chart, 0);
    chart->LButtonDown(pt);
    chart->LButtonUp(pt);
    ASSERT_TRUE(chart->m_bCursor);
    for (const int n : {chart->FirstDrawnBar(), chart->FirstDrawnBar() + 1, chart->EndDrawnBar() - 1}) {
        const int x = chart->IndexToX(static_cast<short>(n));
        chart->MouseMove(CPoint(x, pt.y));
        ASSERT_EQ(chart->m_nCursorBar, n);
        ASSERT_TRUE(host->m_tips[0].bShown);
        const CRect rc = host->m_tips[0].rect;
        EXPECT_GE(rc.left, chart->m_rcDateAxis.left) << "bar " << n;
        EXPECT_LE(rc.right, chart->m_rcCharts.right) << "bar " << n;
        EXPECT_EQ(rc.Width(), host->m_tips[0].text.GetLength() * GetChartMetrics().CW);
        EXPECT_TRUE(rc.left <= x && x < rc.right) << "bar " << n << " at " << x << ", label " << rc.left << ".." << rc.right;
    }
}

// The labels on the axes belong to the cross-hair in every state: keys move
// them with it while the pointer is off the chart (the value label only
// where the cross-hair's height lies in a pane), Esc takes both away, and
// after the pointer took the cross-hair off the chart, Left brings it back
// on the bar the read-outs show and the next Left steps one bar from there.
TEST_F(HisPicInputTest, TheAxisLabelsAndTheKeysFollowTheCrossHairInEveryState)
{
    auto chart = DrawnChart(150);
    const CTechPic& price = *chart->m_charts[0];
    auto dateOf = [&](int n) {
        const long d = chart->m_pAdjBars[n].m_nDate;
        CString str;
        str.Format("%04ld/%02ld/%02ld", d / 10000, d % 10000 / 100, d % 100);
        return str;
    };
    // The pointer on the date axis, below the panes: Left shows the date of
    // the newest bar on its line and no value.
    QCursor::setPos(chart->m_rcCharts.left + 40, chart->m_rcDateAxis.CenterPoint().y);
    chart->KeyDown(VK_LEFT);
    ASSERT_EQ(chart->m_nCursorBar, 149);
    ASSERT_TRUE(host->m_tips[0].bShown);
    EXPECT_EQ(host->m_tips[0].text, dateOf(149));
    EXPECT_FALSE(host->m_tips[1].bShown) << "the cross-hair's height is in no pane";
    chart->KeyDown(VK_LEFT);
    EXPECT_EQ(host->m_tips[0].text, dateOf(148)) << "the label walks with the keys";
    // The pointer over the price pane: the value label too, at its height.
    const CPoint pt = InPane(*chart, 0);
    chart->MouseMove(pt);
    const short nPointed = chart->m_nCursorBar;
    EXPECT_EQ(host->m_tips[0].text, dateOf(nPointed));
    ASSERT_TRUE(host->m_tips[1].bShown);
    EXPECT_EQ(host->m_tips[1].text, price.FormatValueAtY(pt.y));
    // Esc: no cross-hair, no label.
    EXPECT_TRUE(chart->KeyDown(VK_ESCAPE));
    EXPECT_FALSE(host->m_tips[0].bShown);
    EXPECT_FALSE(host->m_tips[1].bShown);
    // A click puts the cross-hair back; the pointer leaves for another part
    // of the page and the read-outs go to the last bar drawn.
    chart->LButtonDown(pt);
    chart->LButtonUp(pt);
    ASSERT_EQ(chart->m_nCursorBar, nPointed);
    chart->MouseMove(CPoint(pt.x, chart->m_rect.bottom + 30));
    ASSERT_TRUE(chart->m_bCursor);
    ASSERT_EQ(chart->m_nCursorBar, -1);
    const short nShown = chart->ReadoutBar();
    EXPECT_FALSE(host->m_tips[0].bShown);
    host->m_cursorMoves.clear();
    QCursor::setPos(pt.x, chart->m_rect.bottom + 30);
    chart->KeyDown(VK_LEFT);
    EXPECT_EQ(chart->m_nCursorBar, nShown) << "back on the bar the read-outs show";
    ASSERT_FALSE(host->m_cursorMoves.empty());
    EXPECT_EQ(host->m_cursorMoves.back().x, chart->IndexToX(nShown)) << "the pointer on its line, in the window";
    EXPECT_EQ(host->m_tips[0].text, dateOf(nShown));
    chart->KeyDown(VK_LEFT);
    EXPECT_EQ(chart->m_nCursorBar, nShown - 1);
    // Right after the pointer left brings it back the same way, on the
    // window's first bar.
    chart->MouseMove(CPoint(pt.x, chart->m_rect.bottom + 30));
    chart->KeyDown(VK_RIGHT);
    EXPECT_EQ(chart->m_nCursorBar, chart->m_nFirstVisible + chart->m_nRightBlank);
}

TEST_F(HisPicInputTest, SpaceCyclesThePricePaneDrawing)
{
    auto chart = MakeChart(120);
    CTechPic* P = chart->m_charts[0];
    chart->m_nKLineType = KIND_KLINE;
    P->SetIndicator("MA", FALSE);
    // An own MA overlay: 五彩K线 with MA, K-lines with SMX, K-lines with MA,
    // and never the own set-up again.
    struct Step
    {
        short state;
        const char* indicator;
        int kind;
        BOOL hidden;
    } steps[] = {{2, "MA", KIND_COLOUR_K, TRUE}, {3, "SMX", KIND_KLINE, FALSE}, {1, "MA", KIND_KLINE, FALSE},
                 {2, "MA", KIND_COLOUR_K, TRUE}};
    for (const Step& s : steps) {
        EXPECT_TRUE(chart->KeyDown(VK_SPACE));
        EXPECT_EQ(chart->m_nSpaceState, s.state);
        EXPECT_EQ(P->m_strIndicator, CString(s.indicator));
        EXPECT_EQ(chart->m_nKLineType, s.kind);
        ASSERT_NE(P->m_pIndicator, nullptr) << s.indicator;
        EXPECT_EQ(P->GetKind(), s.kind);
        EXPECT_EQ(P->m_bLinesHidden, s.hidden);
    }
    EXPECT_TRUE(chart->m_bOwnIsOverlay);
    EXPECT_FALSE(chart->m_bFirstSpace);
    // A formula chosen from the pane's menu resets the cycle.
    CMenuEx menu;
    menu.CreatePopupMenu();
    chart->AppendContextMenu(&menu, InPane(*chart, 0));
    ASSERT_EQ(chart->m_pMenuChart, P);
    EXPECT_TRUE(chart->OnContextCommand(34310));
    EXPECT_TRUE(chart->m_bFirstSpace);
    EXPECT_EQ(chart->m_nSpaceState, 0);
    EXPECT_FALSE(chart->m_bOwnIsOverlay);
}

TEST_F(HisPicInputTest, SpaceFromAnOwnIndicatorComesBackToIt)
{
    AddBoll();
    auto chart = MakeChart(120);
    CTechPic* P = chart->m_charts[0];
    chart->m_nKLineType = KIND_BARS;
    P->SetIndicator("BOLL", FALSE);
    const short states[] = {1, 2, 3, 0, 1};
    for (short s : states) {
        chart->KeyDown(VK_SPACE);
        EXPECT_EQ(chart->m_nSpaceState, s);
    }
    // State 0 showed the own indicator with its own kind.
    chart->KeyDown(VK_SPACE);
    chart->KeyDown(VK_SPACE);
    chart->KeyDown(VK_SPACE);
    EXPECT_EQ(chart->m_nSpaceState, 0);
    EXPECT_EQ(P->m_strIndicator, CString("BOLL"));
    EXPECT_EQ(chart->m_nKLineType, KIND_BARS);
}

TEST_F(HisPicInputTest, HomeAndEndCycleTheLastSubChart)
{
    auto chart = MakeChart(120);
    CTechPic* L = chart->m_charts.back();
    struct Row
    {
        const char* from;
        UINT key;
        const char* to;
    } rows[] = {{"PSY", VK_END, "MACD"}, {"MACD", VK_HOME, "PSY"}, {"VOL", VK_HOME, "PSY"},
                {"VOL", VK_END, "DMI"},  {"KDJ", VK_END, "CCI"},   {"KDJ", VK_HOME, "ENV"}};
    for (const Row& r : rows) {
        L->SetIndicator(r.from, FALSE);
        EXPECT_TRUE(chart->KeyDown(r.key));
        EXPECT_EQ(L->m_strIndicator, CString(r.to)) << r.from;
    }
    // The computed copy follows: MACD has its lines.
    L->SetIndicator("PSY", FALSE);
    chart->KeyDown(VK_END);
    ASSERT_NE(L->m_pIndicator, nullptr);
    EXPECT_EQ(L->m_pIndicator->FindLine("DIFF")->m_bValid, 1);
}

TEST_F(HisPicInputTest, PeriodCodes)
{
    auto chart = MakeChart(120);
    struct Row
    {
        short from;
        const char* code;
        BOOL result;
        short to;
    } rows[] = {{PERIOD_MIN60, "08", TRUE, PERIOD_DAY}, {PERIOD_DAY, "08", TRUE, PERIOD_WEEK},
                {PERIOD_DAY, "95", TRUE, PERIOD_YEAR},  {PERIOD_YEAR, "95", TRUE, PERIOD_YEAR},
                {PERIOD_DAY, "99", TRUE, PERIOD_MIN60}, {PERIOD_DAY, "90", FALSE, PERIOD_DAY}};
    for (const Row& r : rows) {
        chart->SetPeriod(r.from);
        EXPECT_EQ(chart->OnKeyCode(r.code), r.result) << r.code;
        EXPECT_EQ(chart->m_nPeriod, r.to) << r.code;
    }
    // "95" on the year period keeps its bars: nothing was read again.
    chart->SetPeriod(PERIOD_DAY);
    const short nBars = chart->m_nBarCount;
    ASSERT_GT(nBars, 0);
    chart->OnKeyCode("91");
    EXPECT_EQ(chart->m_nBarCount, nBars);
}

TEST_F(HisPicInputTest, KindLettersPanelsAndAdjustment)
{
    auto chart = MakeChart(120);
    CTechPic* P = chart->m_charts[0];
    ASSERT_NE(P->m_pIndicator, nullptr);
    struct Row
    {
        const char* code;
        BOOL result;
        int kind;
    } rows[] = {{"W", TRUE, 4}, {"W", FALSE, 4}, {"w", FALSE, 4}, {"B", TRUE, 2}, {"K", TRUE, 1}, {"X", FALSE, 1}};
    for (const Row& r : rows) {
        EXPECT_EQ(chart->OnKeyCode(r.code), r.result) << r.code;
        EXPECT_EQ(P->GetKind(), r.kind) << r.code;
        EXPECT_EQ(chart->m_nKLineType, r.kind) << r.code;
    }
    // The chip distribution: the signal panel off, 后复权 over all bars.
    chart->m_bSignalPanel = TRUE;
    chart->m_bAdjustAll = FALSE;
    GetAppSession().m_bPlainKLine = TRUE;
    EXPECT_TRUE(chart->OnKeyCode("ZNZ"));
    EXPECT_TRUE(chart->m_bChipDist);
    EXPECT_FALSE(chart->m_bSignalPanel);
    EXPECT_TRUE(chart->m_bAdjustAll);
    EXPECT_EQ(chart->m_nAdjustMode, 2);
    EXPECT_FALSE(GetAppSession().m_bPlainKLine);
    EXPECT_LT(chart->m_rcCharts.right, 1000 - 8 * GetChartMetrics().CW) << "the panel narrows the chart";
    EXPECT_TRUE(chart->OnKeyCode("CHLK"));
    EXPECT_TRUE(chart->m_bSignalPanel);
    EXPECT_FALSE(chart->m_bChipDist);
    EXPECT_TRUE(chart->OnKeyCode("CHLK"));
    EXPECT_FALSE(chart->m_bSignalPanel);
    // "CQ" steps the ex-rights mode round.
    EXPECT_TRUE(chart->OnKeyCode("CQ"));
    EXPECT_EQ(chart->m_nAdjustMode, 0);
    EXPECT_TRUE(chart->OnKeyCode("CQ"));
    EXPECT_EQ(chart->m_nAdjustMode, 1);
    // A stock code is the view's.
    EXPECT_FALSE(chart->OnKeyCode("600000"));
    GetAppSession().m_bPlainKLine = TRUE;
}

TEST_F(HisPicInputTest, PanelsOnAPageMaximizeIt)
{
    auto chart = MakeChart(120);
    CBlockBase page;
    page.SetRect(0, 0, 1000, 700);
    chart->m_pHostPage = &page;
    chart->OnKeyCode("ZNZ");
    EXPECT_TRUE(page.m_bMaximized);
    EXPECT_TRUE(chart->m_bMaximized);
    chart->m_pHostPage = nullptr;
}

TEST_F(HisPicInputTest, TypedIndicatorNamesAddOrReplaceSubCharts)
{
    auto chart = MakeChart(120);
    ASSERT_EQ(chart->m_charts.size(), 4u);
    // A new sub-chart goes before the last one; the result lets the view go on.
    EXPECT_FALSE(chart->OnKeyCode("MACD"));
    ASSERT_EQ(chart->m_charts.size(), 5u);
    EXPECT_EQ(chart->m_charts[3]->m_strIndicator, CString("MACD"));
    EXPECT_EQ(chart->m_charts[3]->m_nHeightWeight, 200);
    ASSERT_NE(chart->m_charts[3]->m_pIndicator, nullptr);
    EXPECT_EQ(chart->m_charts[3]->m_pIndicator->FindLine("DIFF")->m_bValid, 1);
    EXPECT_EQ(chart->m_charts.back()->m_strIndicator, CString("VOL"));
    // Shown already: nothing.
    EXPECT_FALSE(chart->OnKeyCode("MACD"));
    EXPECT_EQ(chart->m_charts.size(), 5u);
    // An overlay goes to the price pane.
    EXPECT_FALSE(chart->OnKeyCode("MA"));
    EXPECT_EQ(chart->m_charts[0]->m_strIndicator, CString("MA"));
    EXPECT_EQ(chart->m_charts.size(), 5u);
    // A name the list lacks still makes a pane, which holds no copy.
    chart->OnKeyCode("NOSUCH");
    ASSERT_EQ(chart->m_charts.size(), 6u);
    EXPECT_EQ(chart->m_charts[4]->m_pIndicator, nullptr);
    chart->OnKeyCode("KDJ");
    ASSERT_EQ(chart->m_charts.size(), 7u);
    // Seven panes: the first pane past the price that is not VOL is replaced,
    // only by a formula of the list.
    EXPECT_FALSE(chart->OnKeyCode("NOTHERE"));
    EXPECT_TRUE(chart->OnKeyCode("MACD"));
    EXPECT_EQ(chart->m_charts.size(), 7u);
    EXPECT_EQ(chart->m_charts[1]->m_strIndicator, CString("MACD"));
}

TEST_F(HisPicInputTest, DeleteRemovesTheSelectedTool)
{
    auto chart = MakeChart(120);
    chart->m_tools.push_back(std::make_unique<BoxTool>());
    chart->m_tracker.m_pTool = chart->m_tools.back().get();
    chart->KeyDown(VK_DELETE);
    EXPECT_TRUE(chart->m_tools.empty());
    EXPECT_EQ(chart->m_tracker.m_pTool, nullptr);
}

// -- mouse

// A line whose second point lies at the largest price a tool file holds,
// 2147483.647 on a 10-yuan chart: its row is far above the pane, and picking
// the line up by its first point and moving it keeps the far point above
// the chart with a positive price (what the file holds, not a wrapped one).
TEST_F(HisPicInputTest, AToolWithAFarPointMovesAndStaysAbove)
{
    auto chart = DrawnChart(150);
    CRect rcPrice;
    chart->GetPriceRect(&rcPrice);
    for (float f : {20240.11f, 2147483.647f, 1e30f}) EXPECT_LT(chart->PriceToY(f), rcPrice.top) << f;
    for (float f : {-20240.11f, -2147483.648f, -1e30f}) EXPECT_GT(chart->PriceToY(f), rcPrice.bottom) << f;
    const short nBar = static_cast<short>(chart->m_nEndVisible - 20);
    auto line = std::make_unique<LineTool>();
    line->m_pOwner = chart.get();
    line->m_lKey1 = chart->m_pAdjBars[nBar].m_nDate;
    line->m_lKey2 = chart->m_pAdjBars[nBar + 10].m_nDate;
    line->m_lPrice1 = SaturateToInt(chart->YToPrice((rcPrice.top + rcPrice.bottom) / 2) * 1000.0f);
    line->m_lPrice2 = INT32_MAX;
    line->DataToScreen();
    const CPoint pt = line->m_rect.TopLeft();
    ASSERT_TRUE(rcPrice.PtInRect(pt));
    chart->m_tools.push_back(std::move(line));
    // The stock's tool folder is there, as in an installed program: the
    // moved line is saved (a failed save would bring back what the file holds).
    CGoods* pStock = GetDataTables().FindStock(chart->m_nStockId);
    ASSERT_NE(pStock, nullptr);
    ASSERT_TRUE(MakeSureDirectoryPathExists(pStock->GetToolFilePath(1)));
    chart->m_nToolCmd = ID_TOOL_SELECT;
    chart->LButtonDown(pt);
    ASSERT_EQ(chart->m_tracker.m_nPart, 1);
    chart->MouseMove(CPoint(pt.x, pt.y + 6));
    chart->LButtonUp(CPoint(pt.x, pt.y + 6));
    ASSERT_EQ(chart->m_tools.size(), 1u);
    const BoxTool& moved = *chart->m_tools[0];
    EXPECT_GT(moved.m_lPrice2, moved.m_lPrice1);
    EXPECT_GT(moved.m_lPrice2, static_cast<int32_t>(chart->YToPrice(rcPrice.top) * 1000.0f));
    EXPECT_LT(moved.m_rect.bottom, rcPrice.top);
}

TEST_F(HisPicInputTest, ClickPlacesTheCursorAndMovesLetItFollow)
{
    auto chart = DrawnChart(150);
    ASSERT_EQ(chart->m_nToolCmd, TOOL_CMD_OFF);
    const CPoint pt = InPane(*chart, 1);
    // With drawing mode off a click (a band of no width) places the cursor.
    chart->LButtonDown(pt);
    chart->LButtonUp(pt);
    EXPECT_TRUE(chart->m_bCursor);
    EXPECT_EQ(chart->m_nCursorBar, chart->XToIndex(pt.x));
    EXPECT_EQ(chart->m_nCursorY, pt.y);
    // In cursor mode the pointer carries the cursor.
    const CPoint pt2(pt.x + 40, pt.y + 5);
    chart->MouseMove(pt2);
    EXPECT_EQ(chart->m_nCursorBar, chart->XToIndex(pt2.x));
    EXPECT_EQ(chart->m_nCursorY, pt2.y);
    EXPECT_EQ(chart->m_ptLastMouse, pt2);
    // The date tip names the bar under the pointer, centred on it.
    const long d = chart->m_pAdjBars[chart->XToIndex(pt2.x)].m_nDate;
    CString strDate;
    strDate.Format("%04ld/%02ld/%02ld", d / 10000, d % 10000 / 100, d % 100);
    ASSERT_TRUE(host->m_tips[0].bShown);
    EXPECT_EQ(host->m_tips[0].text, strDate);
    EXPECT_EQ(host->m_tips[0].rect.top, chart->m_rcDateAxis.top);
    EXPECT_EQ(host->m_tips[0].rect.Width(), strDate.GetLength() * GetChartMetrics().CW);
    // The value tip stands right of the chart area.
    ASSERT_TRUE(host->m_tips[1].bShown);
    EXPECT_EQ(host->m_tips[1].rect.left, chart->m_rcCharts.right - 1);
    EXPECT_FALSE(host->m_tips[1].text.IsEmpty());
    // Leaving the chart area hides both and clears the bar, not the mode.
    chart->MouseMove(CPoint(5, chart->m_rect.bottom - 2));
    EXPECT_FALSE(host->m_tips[0].bShown);
    EXPECT_FALSE(host->m_tips[1].bShown);
    EXPECT_EQ(chart->m_nCursorBar, -1);
    EXPECT_TRUE(chart->m_bCursor);
}

TEST_F(HisPicInputTest, BorderDragMovesTheBorderBetweenTwoSubCharts)
{
    auto chart = DrawnChart(120);
    CTechPic* pUpper = chart->m_charts[1];
    CTechPic* pLower = chart->m_charts[2];
    const int y0 = pLower->m_rect.top;
    const CPoint border(300, y0);
    // The pointer over the border shows the up-down arrows.
    chart->MouseMove(border);
    EXPECT_EQ(host->m_nCursor, 154);
    chart->LButtonDown(border);
    EXPECT_EQ(chart->m_nDragLine, 1);
    EXPECT_EQ(chart->m_bRedrawAllowed, 0) << "data arrivals wait for the release";
    chart->MouseMove(CPoint(300, y0 + 30));
    chart->LButtonUp(CPoint(300, y0 + 30));
    EXPECT_EQ(chart->m_nDragLine, -1);
    EXPECT_EQ(chart->m_bRedrawAllowed, 1);
    EXPECT_EQ(pUpper->m_rect.bottom, y0 + 30);
    EXPECT_EQ(pLower->m_rect.top, y0 + 30);
    EXPECT_EQ(chart->m_charts.size(), 4u);
}

// The other button pressed and released while a border drag runs, or the
// release over a close box: the drag moves the border once, ends with its own
// button's release, gives back all it took of the device context, and nothing
// else happens (no second drag, no pane closed, no cross-hair, the chart
// drawing its data again).
TEST_F(HisPicInputTest, ABorderDragIsOneDragWhateverElseThePointerDoes)
{
    enum Step { LDOWN, RDOWN, LUP, RUP };
    const struct
    {
        const char* what;
        std::vector<Step> steps;  // the drag moves 30 down between the first step and the rest
        BOOL bOverCloseBox;       // the releases fall on the lower pane's close box
    } cases[] = {
        {"left drag, right pressed and released", {LDOWN, RDOWN, RUP, LUP}, FALSE},
        {"left drag, right pressed, left released first", {LDOWN, RDOWN, LUP, RUP}, FALSE},
        {"right drag, left pressed and released", {RDOWN, LDOWN, LUP, RUP}, FALSE},
        {"left drag released over a close box", {LDOWN, LUP}, TRUE},
        {"right drag, left released over a close box", {RDOWN, LDOWN, LUP, RUP}, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto chart = DrawnChart(120);
        chart->m_nToolCmd = 0;
        CTechPic* pUpper = chart->m_charts[1];
        CTechPic* pLower = chart->m_charts[2];
        const int y0 = pLower->m_rect.top;
        const CPoint border(300, y0);
        CDC* pDC = host->GetDC();
        chart->m_dragLines[1]->m_pDC = pDC;
        const CPoint moved(c.bOverCloseBox ? pLower->m_rcCloseBox.CenterPoint().x : 300, y0 + 30);
        const CPoint release = c.bOverCloseBox ? pLower->m_rcCloseBox.CenterPoint() : moved;
        const Step end = c.steps[0] == LDOWN ? LUP : RUP;
        BOOL bEnded = FALSE;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const CPoint pt = k == 0 ? border : release;
            if (k == 1) chart->MouseMove(moved);
            switch (c.steps[k]) {
            case LDOWN: chart->LButtonDown(pt); break;
            case RDOWN: chart->RButtonDown(pt); break;
            case LUP: chart->LButtonUp(pt); break;
            case RUP: chart->RButtonUp(pt); break;
            }
            bEnded = bEnded || c.steps[k] == end;
            EXPECT_EQ(chart->m_nDragLine, bEnded ? -1 : 1) << "after step " << k;
            EXPECT_EQ(chart->m_bRedrawAllowed, bEnded ? 1 : 0) << "after step " << k;
        }
        ASSERT_EQ(chart->m_charts.size(), 4u);
        EXPECT_EQ(pUpper->m_rect.bottom, y0 + 30);
        EXPECT_EQ(pLower->m_rect.top, y0 + 30);
        EXPECT_FALSE(chart->m_bCursor);
        EXPECT_FALSE(chart->m_pNewTool);
        // No state of the drag is left saved on the context.
        EXPECT_EQ(pDC->SaveDC(), 1);
        host->ReleaseDC(pDC);
    }
}

TEST_F(HisPicInputTest, MinutePeriodsFromTheStrip)
{
    auto chart = DrawnChart(120);
    chart->m_nToolCmd = 0;
    const CPoint button = chart->m_rcMinuteButton.CenterPoint();
    chart->LButtonUp(button);
    EXPECT_TRUE(chart->m_bMinuteListOpen);
    chart->LButtonUp(button);
    EXPECT_TRUE(chart->m_bMinuteListOpen) << "a second click on the button keeps it open";
    EXPECT_EQ(chart->m_nPeriod, PERIOD_DAY);
    // The pointer lights the item under it.
    chart->MouseMove(chart->m_rcMinuteItems[2].CenterPoint());
    EXPECT_EQ(chart->m_nHotItem, 9);
    chart->LButtonUp(chart->m_rcMinuteItems[2].CenterPoint());
    EXPECT_EQ(chart->m_nPeriod, PERIOD_MIN30);
    EXPECT_FALSE(chart->m_bMinuteListOpen);
    EXPECT_EQ(chart->m_nHotItem, -1);
    // Any other click closes the list.
    chart->LButtonUp(button);
    chart->LButtonUp(InPane(*chart, 1));
    EXPECT_FALSE(chart->m_bMinuteListOpen);
}

TEST_F(HisPicInputTest, CloseBoxRemovesASubChart)
{
    auto chart = DrawnChart(120);
    chart->m_nChartNum = 4;
    ASSERT_EQ(chart->m_charts.size(), 4u);
    const CRect box = chart->m_charts[2]->m_rcCloseBox;
    ASSERT_FALSE(box.IsRectEmpty());
    const CString strGone = chart->m_charts[2]->m_strIndicator;
    // The close box's tip.
    std::vector<CString> lines;
    EXPECT_TRUE(chart->GetTipLines(box.CenterPoint().x, box.CenterPoint().y, &lines));
    EXPECT_EQ(lines, std::vector<CString>{"关闭"});
    chart->LButtonUp(box.CenterPoint());
    ASSERT_EQ(chart->m_charts.size(), 3u);
    EXPECT_EQ(chart->m_nChartNum, 3);
    for (CTechPic* p : chart->m_charts) EXPECT_NE(p->m_strIndicator, strGone);
    EXPECT_EQ(chart->m_charts.back()->m_rect.bottom, chart->m_rcCharts.bottom) << "laid out again";
}

TEST_F(HisPicInputTest, TitleRowEndTogglesThePageMaximized)
{
    auto chart = DrawnChart(120);
    chart->m_nToolCmd = 0;
    CBlockBase page;
    page.SetRect(0, 0, 1000, 700);
    chart->m_pHostPage = &page;
    const CRect& rc = chart->m_charts[1]->m_rect;
    const CPoint corner(chart->m_rect.right - 5, rc.top + 2);
    ASSERT_EQ(chart->m_charts[1]->HitTestTitle(corner.x, corner.y), 4);
    GetAppSession().m_bPlainKLine = TRUE;
    chart->LButtonUp(corner);
    EXPECT_TRUE(page.m_bMaximized);
    EXPECT_TRUE(chart->m_bMaximized);
    EXPECT_FALSE(GetAppSession().m_bPlainKLine);
    chart->m_bChipDist = TRUE;
    chart->LButtonUp(corner);
    EXPECT_FALSE(page.m_bMaximized);
    EXPECT_FALSE(chart->m_bChipDist) << "the normal layout has no panels";
    EXPECT_TRUE(GetAppSession().m_bPlainKLine);
    chart->m_pHostPage = nullptr;
}

TEST_F(HisPicInputTest, ToolCommandsReachOnlyThePricePane)
{
    auto chart = DrawnChart(120);
    chart->m_nToolCmd = ID_TOOL_SELECT + 1;
    chart->LButtonDown(InPane(*chart, 1));
    EXPECT_EQ(host->m_pCaptureBlock, nullptr) << "no tool starts in the second sub-chart";
    // Drawing mode off: a left drag in any sub-chart is a range.
    chart->m_nToolCmd = TOOL_CMD_OFF;
    chart->LButtonDown(InPane(*chart, 2));
    EXPECT_EQ(host->m_pCaptureBlock, chart.get());
}

// -- menu, commands, tips

TEST_F(HisPicInputTest, MenuOutsideSubChartsHasTheChartsItemsOnly)
{
    auto chart = DrawnChart(120);
    CMenuEx menu;
    menu.CreatePopupMenu();
    chart->AppendContextMenu(&menu, CPoint(10, chart->m_rcDateAxis.CenterPoint().y));
    const std::vector<CString> texts = Texts(menu);
    ASSERT_GE(texts.size(), 7u);
    EXPECT_EQ(texts[0], CString("分析周期\tF8"));
    EXPECT_EQ(texts[1], CString("画面组合"));
    EXPECT_EQ(texts[3], CString("不复权"));
    EXPECT_EQ(texts[4], CString("前复权"));
    EXPECT_EQ(texts[5], CString("后复权"));
    EXPECT_EQ(texts[6], CString(chart->m_bAdjustAll ? "显示除权" : "全部除权"));
    EXPECT_EQ(Find(menu, "分析指标"), nullptr);
    EXPECT_EQ(chart->m_pMenuChart, nullptr);
    // Nothing is checked: the chart shows its period and mode itself.
    const CMenuExItem* pPeriods = Find(menu, "分析周期\tF8");
    ASSERT_TRUE(pPeriods && pPeriods->m_pSubMenu);
    ASSERT_EQ(pPeriods->m_pSubMenu->GetMenuItemCount(), 9);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(pPeriods->m_pSubMenu->GetItemFlags(k) & MF_CHECKED, 0u);
    EXPECT_EQ(pPeriods->m_pSubMenu->GetItem(5)->m_strText, CString("5分钟线"));
    EXPECT_EQ(pPeriods->m_pSubMenu->GetItem(5)->m_nID, 34106);
    // A formula id from an earlier menu has no sub-chart to go to.
    EXPECT_FALSE(chart->OnContextCommand(34310));
    // In cursor mode the menu starts with 取消查价, which ends the mode.
    chart->KeyDown(VK_LEFT);
    CMenuEx menu2;
    menu2.CreatePopupMenu();
    chart->AppendContextMenu(&menu2, InPane(*chart, 1));
    EXPECT_EQ(menu2.GetItem(0)->m_strText, CString("取消查价"));
    EXPECT_TRUE(chart->OnContextCommand(34100));
    EXPECT_FALSE(chart->m_bCursor);
}

TEST_F(HisPicInputTest, SubChartMenuEditsItsIndicator)
{
    auto chart = DrawnChart(120);
    CTechPic* pVol = chart->m_charts[3];
    ASSERT_EQ(pVol->m_strIndicator, CString("VOL"));
    CMenuEx menu;
    menu.CreatePopupMenu();
    chart->AppendContextMenu(&menu, InPane(*chart, 3));
    EXPECT_EQ(chart->m_pMenuChart, pVol);
    const std::vector<CString> texts = Texts(menu);
    // The sub-chart's items follow the two popups.
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[2], CString("设置VOL"));
    EXPECT_EQ(texts[3], CString("设置VOL参数"));
    EXPECT_EQ(texts[5], CString("分析指标"));
    // The second formula of the popup is greyed.
    CCmdUI second(34311);
    chart->OnUpdateCommand(&second);
    EXPECT_FALSE(second.IsEnabled());
    CCmdUI first(34310);
    EXPECT_TRUE(pVol->OnUpdateCommand(&first));
    EXPECT_TRUE(first.IsEnabled());
    // Adjustment items: the current mode does nothing, the others recompute.
    chart->m_nAdjustMode = 1;
    EXPECT_TRUE(chart->OnContextCommand(34112));
    EXPECT_EQ(chart->m_nAdjustMode, 1);
    EXPECT_TRUE(chart->OnContextCommand(34111));
    EXPECT_EQ(chart->m_nAdjustMode, 0);
    chart->m_bAdjustAll = FALSE;
    EXPECT_TRUE(chart->OnContextCommand(34114));
    EXPECT_TRUE(chart->m_bAdjustAll);
    CMenuEx menu3;
    menu3.CreatePopupMenu();
    chart->AppendContextMenu(&menu3, InPane(*chart, 1));
    EXPECT_NE(Find(menu3, "显示除权"), nullptr);
    // A period item.
    EXPECT_TRUE(chart->OnContextCommand(34102));
    EXPECT_EQ(chart->m_nPeriod, PERIOD_WEEK);
}

TEST_F(HisPicInputTest, LayoutItemsRebuildTheStack)
{
    auto chart = DrawnChart(120);
    EXPECT_FALSE(chart->OnContextCommand(34126));
    EXPECT_EQ(chart->m_nChartNum, 6);
    EXPECT_EQ(chart->m_charts.size(), 6u);
    EXPECT_EQ(chart->m_pMenuChart, nullptr);
    EXPECT_FALSE(chart->OnContextCommand(34121));
    EXPECT_EQ(chart->m_nChartNum, 1);
    EXPECT_EQ(chart->m_charts[0]->m_strIndicator, CString("SMX"));
}

// A sub-chart whose dialogs answer at once.
class ScriptedPane : public CTechPic
{
public:
    std::function<int(CDialog&)> m_answer;

protected:
    int RunDialog(CDialog& dlg) override { return m_answer ? m_answer(dlg) : IDCANCEL; }
};

// Puts a scripted pane showing the indicator in place of the chart's second.
ScriptedPane* ScriptedSecondPane(CHisPic& chart, const char* pszIndicator)
{
    auto* pPane = new ScriptedPane;
    pPane->m_pHisPic = &chart;
    pPane->SetIndicator(pszIndicator, FALSE);
    delete chart.m_charts[1];
    chart.m_charts[1] = pPane;
    chart.LayoutSubCharts();
    pPane->SetBarCount();
    return pPane;
}

TEST_F(HisPicInputTest, ParameterDialogChangesTheCopyAndTheList)
{
    auto chart = MakeChart(120);
    ScriptedPane* pPane = ScriptedSecondPane(*chart, "MACD");
    // Cancelled: nothing changes.
    EXPECT_TRUE(pPane->OnContextCommand(34302));
    EXPECT_EQ(pPane->m_pIndicator->FindParam("SHORT")->GetValue(PERIOD_DAY), 12);
    pPane->m_answer = [](CDialog& dlg) {
        auto& params = dynamic_cast<CParamSetDlg&>(dlg);
        params.m_pDef->FindParam("SHORT")->SetValue(PERIOD_DAY, 6);
        return IDOK;
    };
    EXPECT_TRUE(pPane->OnContextCommand(34302));
    EXPECT_EQ(pPane->m_pIndicator->FindParam("SHORT")->GetValue(PERIOD_DAY), 6);
    const CIndicatorDef* pEntry = GetDataTables().GetFormulas().FindFormula("MACD");
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->FindParam("SHORT")->GetValue(PERIOD_DAY), 6);
    EXPECT_EQ(pPane->m_pIndicator->FindLine("DIFF")->m_bValid, 1);
    // The editor: name, description and the two flags come back.
    pPane->m_answer = [](CDialog& dlg) {
        auto& edit = dynamic_cast<CFormulaEditDlg&>(dlg);
        EXPECT_EQ(edit.m_strName, CString("MACD"));
        EXPECT_EQ(edit.m_bOverlay, 0);
        // The editor knows the taken names and which entry is being edited.
        EXPECT_EQ(edit.m_pFormulas, &GetDataTables().GetFormulas());
        EXPECT_EQ(edit.m_pEditing, GetDataTables().GetFormulas().FindFormula("MACD"));
        edit.m_strDesc = "新描述";
        edit.m_bShowDecimals = 0;
        return IDOK;
    };
    EXPECT_TRUE(pPane->OnContextCommand(34301));
    EXPECT_EQ(pPane->m_pIndicator->m_strDesc, CString("新描述"));
    EXPECT_EQ(pPane->m_pIndicator->m_bShowDecimals, 0);
    EXPECT_EQ(GetDataTables().GetFormulas().FindFormula("MACD")->m_strDesc, CString("新描述"));
    // A built-in formula is not opened in the editor.
    int nRuns = 0;
    pPane->m_answer = [&](CDialog&) { ++nRuns; return IDOK; };
    pPane->SetIndicator("SMX", FALSE);
    EXPECT_TRUE(pPane->OnContextCommand(34301));
    EXPECT_EQ(nRuns, 0);
}

// Every name of the list in strictly rising byte order, each found by its name.
::testing::AssertionResult ListIsWhole(const CFormulaList& list)
{
    for (int k = 0; k < list.GetCount(); ++k) {
        const CString& name = list.GetAt(k)->m_strName;
        if (k > 0 && !(list.GetAt(k - 1)->m_strName < name))
            return ::testing::AssertionFailure() << "out of order at " << k;
        if (list.FindFormula(name) != list.GetAt(k))
            return ::testing::AssertionFailure() << "lookup misses entry " << k;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(HisPicInputTest, RenameFromTheChartKeepsTheListWhole)
{
    const struct
    {
        const char* pszNew;
        BOOL bStored;  // FALSE: refused, another indicator has the name
    } cases[] = {{"ZMACD", TRUE}, {"AMACD", TRUE}, {"MACD", TRUE}, {"KDJ", FALSE}, {"SMX", FALSE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszNew);
        LoadTestFormulas();
        CFormulaList& list = GetDataTables().GetFormulas();
        const int nCount = list.GetCount();
        auto chart = MakeChart(120);
        ScriptedPane* pPane = ScriptedSecondPane(*chart, "MACD");
        testsupport::MessageBoxRecorder boxes;
        pPane->m_answer = [&](CDialog& dlg) {
            auto& edit = dynamic_cast<CFormulaEditDlg&>(dlg);
            edit.m_strName = c.pszNew;
            edit.m_strDesc = "改过";
            return IDOK;
        };
        EXPECT_TRUE(pPane->OnContextCommand(34301));
        EXPECT_TRUE(ListIsWhole(list));
        EXPECT_EQ(list.GetCount(), nCount);
        const CString strNow = c.bStored ? CString(c.pszNew) : CString("MACD");
        ASSERT_NE(list.FindFormula(strNow), nullptr);
        EXPECT_EQ(list.FindFormula(strNow)->m_strDesc, CString(c.bStored ? "改过" : "平滑异同平均线"));
        if (c.bStored && strNow != "MACD") {
            EXPECT_EQ(list.FindFormula("MACD"), nullptr);
        }
        EXPECT_EQ(boxes.Shown("已有同名的指标，修改未保存!"), !c.bStored);
        // The pane goes on under the name, also when it is set up again.
        EXPECT_EQ(pPane->m_strIndicator, strNow);
        chart->OnFormulasChanged();
        ASSERT_NE(pPane->m_pIndicator, nullptr);
        EXPECT_EQ(pPane->m_pIndicator->m_strName, strNow);
        EXPECT_EQ(pPane->m_strBaseIndicator, strNow);
        // Every other lookup by name still finds its indicator.
        for (const char* pszName : {"SMX", "VOL", "KDJ", "MA", "DDX"}) EXPECT_NE(list.FindFormula(pszName), nullptr);
        // Saved and read again whole.
        ASSERT_TRUE(list.SaveFormulas());
        list.ClearFormulas();
        list.LoadFormulas();
        EXPECT_TRUE(list.GetLoadNote().IsEmpty()) << list.GetLoadNote();
        EXPECT_EQ(list.GetCount(), nCount);
        EXPECT_NE(list.FindFormula(strNow), nullptr);
    }
}

// The indicators of a chart's panes, top to bottom; "!" marks a pane whose
// indicator the list lacks (it shows "无(…)指标!").
std::vector<CString> PaneIndicators(const CHisPic& chart)
{
    std::vector<CString> names;
    for (const CTechPic* p : chart.m_charts) names.push_back(p->m_strIndicator + (p->m_pIndicator ? "" : "!"));
    return names;
}

CString HisPicSetting(const char* pszKey)
{
    char buf[100] = {};
    GetPrivateProfileString("HisPic", pszKey, "", buf, sizeof(buf), "TVORK.ini");
    return CString(buf);
}

// Three K-line charts open over a stack of four kept in the settings (the
// volume pane last), the stock page's indicator buttons in their file and the
// formula file written: what a rename of VOL meets.
class IndicatorRenameTest : public HisPicInputTest
{
protected:
    static constexpr const char* kButtons = "MACD\r\nVOL\nKDJ\r\nVOLX\r\nVOL";
    void SetUp() override
    {
        HisPicInputTest::SetUp();
        LoadTestFormulas();
        Prepare();
    }
    // The files as above, and the charts open over them.
    void Prepare()
    {
        m_charts.clear();
        ASSERT_TRUE(WritePrivateProfileString("HisPic", "ChartNum", "4", "TVORK.ini"));
        for (const auto& [pszKey, pszName] :
             {std::pair{"Chart1", "SMX"}, {"Chart2", "MACD"}, {"Chart3", "KDJ"}, {"Chart4", "VOL"}})
            ASSERT_TRUE(WritePrivateProfileString("HisPic", pszKey, pszName, "TVORK.ini"));
        CreateDirectory(".\\Group");
        ASSERT_TRUE(SaveFileAtomically(".\\Group\\DefaultZB.txt", kButtons));
        ASSERT_TRUE(GetDataTables().GetFormulas().SaveFormulas());
        for (int nCode : {600007, 600000, 600010}) m_charts.push_back(OpenChart(nCode));
        ASSERT_EQ(PaneIndicators(*m_charts[0]), Stack("VOL"));
    }
    void TearDown() override
    {
        m_charts.clear();
        HisPicInputTest::TearDown();
    }
    std::unique_ptr<CHisPic> OpenChart(int nCode)
    {
        CGoods* pStock = GetDataTables().FindStock(nCode);
        if (!pStock) pStock = AddStock(nCode, "股票", 10.0f);
        WriteDayFile(pStock, 120);
        auto chart = std::make_unique<CHisPic>();
        chart->SetStockId(nCode);
        chart->Init();
        chart->SetRect(0, 0, 1000, 700);
        chart->AddData();
        return chart;
    }
    static std::vector<CString> Stack(const char* pszVolume) { return {"SMX", "MACD", "KDJ", pszVolume}; }
    // 设置VOL on the first chart's volume pane, the editor answering with
    // the name; what the command returned.
    int RenameFromTheVolumePane(const char* pszName)
    {
        auto* pPane = new ScriptedPane;
        CHisPic& chart = *m_charts[0];
        pPane->m_pHisPic = &chart;
        pPane->SetIndicator("VOL", FALSE);
        delete chart.m_charts[3];
        chart.m_charts[3] = pPane;
        chart.LayoutSubCharts();
        pPane->SetBarCount();
        pPane->m_answer = [pszName](CDialog& dlg) {
            auto& edit = dynamic_cast<CFormulaEditDlg&>(dlg);
            edit.m_strName = pszName;
            edit.m_strDesc = "改过的成交量";
            return IDOK;
        };
        return pPane->OnContextCommand(34301);
    }
    // A restart: the charts go (each writing its stack), the formula file is
    // read again and the same charts open anew.
    void Restart()
    {
        m_charts.clear();
        CFormulaList& list = GetDataTables().GetFormulas();
        list.ClearFormulas();
        list.LoadFormulas();
        for (int nCode : {600007, 600000, 600010}) m_charts.push_back(OpenChart(nCode));
    }
    std::string Bytes(const char* pszPath)
    {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(pszPath, bytes)) << pszPath;
        return bytes;
    }

    std::vector<std::unique_ptr<CHisPic>> m_charts;
};

// VOL renamed AVOL from one chart's volume pane: the three charts open show
// AVOL, the stack kept in the settings, the built-in volume key, the
// indicator buttons' lines naming VOL (their line ends kept) and the formula
// file name it at once; after a restart every chart, the built-in stack and
// the rule that adds a missing volume pane take AVOL.
TEST_F(IndicatorRenameTest, ARenameFromAChartReachesEveryChartAndEveryName)
{
    testsupport::MessageBoxRecorder boxes;
    EXPECT_TRUE(RenameFromTheVolumePane("AVOL"));
    EXPECT_TRUE(boxes.Texts().empty());
    for (const auto& chart : m_charts) EXPECT_EQ(PaneIndicators(*chart), Stack("AVOL")) << chart->m_nStockId;
    EXPECT_EQ(HisPicSetting("Chart4"), "AVOL");
    EXPECT_EQ(HisPicSetting("VOLName"), "AVOL");
    EXPECT_EQ(Bytes(".\\Group\\DefaultZB.txt"), "MACD\r\nAVOL\nKDJ\r\nVOLX\r\nAVOL");
    // Read back before any exit: the file already holds it.
    CFormulaList fromFile;
    fromFile.LoadFormulas();
    ASSERT_NE(fromFile.FindFormula("AVOL"), nullptr);
    EXPECT_EQ(fromFile.FindFormula("AVOL")->m_strDesc, CString("改过的成交量"));
    EXPECT_EQ(fromFile.FindFormula("VOL"), nullptr);

    Restart();
    for (const auto& chart : m_charts) EXPECT_EQ(PaneIndicators(*chart), Stack("AVOL")) << chart->m_nStockId;
    // The built-in stack, and a stack without a volume pane, get AVOL.
    m_charts.resize(1);
    m_charts[0]->LoadSettings(TRUE);
    EXPECT_EQ(PaneIndicators(*m_charts[0]), (std::vector<CString>{"SMX", "NDB", "XDT", "AVOL"}));
    m_charts.clear();
    ASSERT_TRUE(WritePrivateProfileString("HisPic", "ChartNum", "3", "TVORK.ini"));
    EXPECT_EQ(PaneIndicators(*OpenChart(600007)), (std::vector<CString>{"SMX", "NDB", "XDT", "AVOL"}));
}

// The same rename when a file cannot take it - the settings read-only or the
// disk full, the indicator buttons' file or the formula file read-only, or
// the disk filling up after the settings took it: told at once, and nothing
// renamed anywhere - not the list, no chart, no file (what was written is put
// back) - so that after a restart every volume pane still finds VOL.
TEST_F(IndicatorRenameTest, ARenameThatCannotBeWrittenIsToldAndLandsNowhere)
{
    const struct
    {
        const char* what;
        WriteFault fault;
        const char* pszFile;  // the read-only one
        BOOL bRoomForSmallFiles;  // the disk full after the settings' and the buttons' saves
        const char* pszText;
    } cases[] = {
        {"settings read-only", WriteFault::ReadOnlyFile, "TVORK.ini", FALSE, "保存设置出错，操作失败！"},
        {"disk full", WriteFault::DiskFull, nullptr, FALSE, "保存设置出错，操作失败！"},
        {"buttons read-only", WriteFault::ReadOnlyFile, "Group/DefaultZB.txt", FALSE, "保存设置出错，操作失败！"},
        {"formula file read-only", WriteFault::ReadOnlyFile, "TVORK.ind", FALSE, "保存公式文件出错，操作失败！"},
        {"disk filling up", WriteFault::DiskFull, nullptr, TRUE, "保存公式文件出错，操作失败！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare();
        const std::string ini = Bytes("TVORK.ini"), buttons = Bytes(".\\Group\\DefaultZB.txt"),
                          formulas = Bytes("TVORK.ind");
        // Room for either small file renamed (a few bytes more), not for the
        // formula file.
        const long long nRoom = static_cast<long long>(std::max(ini.size(), buttons.size()) + 40);
        ASSERT_GT(formulas.size(), static_cast<size_t>(nRoom));
        testsupport::MessageBoxRecorder boxes;
        {
            std::unique_ptr<ScopedWriteFault> readOnly;
            std::unique_ptr<WriteFailure> full;
            if (c.fault == WriteFault::ReadOnlyFile) readOnly = std::make_unique<ScopedWriteFault>(c.fault, Real(c.pszFile));
            else full = std::make_unique<WriteFailure>(c.bRoomForSmallFiles ? nRoom : 0);
            RenameFromTheVolumePane("AVOL");
        }
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{c.pszText});
        const CFormulaList& list = GetDataTables().GetFormulas();
        ASSERT_NE(list.FindFormula("VOL"), nullptr);
        EXPECT_EQ(list.FindFormula("VOL")->m_strDesc, CString("成交量")) << "the edit is not kept either";
        EXPECT_EQ(list.FindFormula("AVOL"), nullptr);
        EXPECT_TRUE(ListIsWhole(list));
        for (const auto& chart : m_charts) EXPECT_EQ(PaneIndicators(*chart), Stack("VOL")) << chart->m_nStockId;
        EXPECT_EQ(m_charts[0]->m_charts[3]->m_pIndicator->m_strDesc, CString("成交量"));
        EXPECT_EQ(Bytes("TVORK.ini"), ini);
        EXPECT_EQ(Bytes(".\\Group\\DefaultZB.txt"), buttons);
        EXPECT_EQ(Bytes("TVORK.ind"), formulas);

        Restart();
        for (const auto& chart : m_charts) EXPECT_EQ(PaneIndicators(*chart), Stack("VOL")) << chart->m_nStockId;
        m_charts[0]->LoadSettings(TRUE);
        EXPECT_EQ(PaneIndicators(*m_charts[0]), (std::vector<CString>{"SMX", "NDB", "XDT", "VOL"}));
    }
}

// The view's download queue as the sub-charts reach it.
class PackageQueue : public CViewServices
{
public:
    PackageQueue() { SetViewServices(this); }
    ~PackageQueue() override { SetViewServices(nullptr); }
    void AddPackageJob(int nKind, const CString& strName) override { m_jobs.emplace_back(nKind, strName); }

    void SetStatusText(const CString&) override {}
    BOOL IsShowMessages() const override { return FALSE; }
    void OnConnectionLost(UINT) override {}
    void SetSendMeter(int) override {}
    void SetReceiveMeter(int) override {}
    void OnDataArrived() override {}
    void RequestScreenData() override {}
    CQuoteServerSocket* GetDataSocket() override { return nullptr; }
    BOOL HasMainFrame() const override { return FALSE; }
    BOOL StartGroupUpdate() override { return FALSE; }
    BOOL HasGroupUpdate() const override { return FALSE; }
    void OnGroupUpdateData(const BYTE*, int) override {}
    BOOL IsRunningJob(DWORD) const override { return FALSE; }
    void OnJobData(const BYTE*, WORD) override {}
    void QueueFirstJobs(BOOL) override {}
    void AddFileTask(int, const CString&, const CString&, const CString&) override {}

    std::vector<std::pair<int, CString>> m_jobs;
};

TEST_F(HisPicInputTest, IndicatorPackageOfTheLastSubChart)
{
    auto chart = MakeChart(120);
    PackageQueue queue;
    chart->m_charts.back()->SetIndicator("MACD", FALSE);
    // F9 runs "09"; the menu command 32813 types it too.
    EXPECT_TRUE(chart->OnKeyCode("09"));
    EXPECT_TRUE(chart->OnCommand(32813));
    ASSERT_EQ(queue.m_jobs.size(), 2u);
    EXPECT_EQ(queue.m_jobs[0], (std::pair<int, CString>(2, "MACD")));
    // A sub-chart's own command.
    EXPECT_TRUE(chart->m_charts[1]->OnContextCommand(34303));
    ASSERT_EQ(queue.m_jobs.size(), 3u);
    EXPECT_EQ(queue.m_jobs[2].second, chart->m_charts[1]->m_strIndicator);
    // Without sub-charts the code is not the chart's.
    CHisPic empty;
    EXPECT_FALSE(empty.OnKeyCode("09"));
}

TEST_F(HisPicInputTest, MainMenuCommandsAndTheirChecks)
{
    auto chart = DrawnChart(120);
    CCmdUI chip(32796);
    EXPECT_TRUE(chart->OnUpdateCommand(&chip));
    EXPECT_EQ(chip.GetCheck(), 0);
    EXPECT_TRUE(chart->OnCommand(32796));
    EXPECT_TRUE(chart->m_bChipDist);
    CCmdUI chip2(32796);
    chart->OnUpdateCommand(&chip2);
    EXPECT_EQ(chip2.GetCheck(), 1);
    EXPECT_TRUE(chart->OnCommand(32798));
    EXPECT_TRUE(chart->m_bSignalPanel);
    CCmdUI signal(32798);
    chart->OnUpdateCommand(&signal);
    EXPECT_EQ(signal.GetCheck(), 1);
    // The indicator commands check while the last sub-chart shows theirs.
    chart->m_charts.back()->SetIndicator("DPLX", FALSE);
    CCmdUI lead(32800);
    EXPECT_TRUE(chart->OnUpdateCommand(&lead));
    EXPECT_EQ(lead.GetCheck(), 1);
    CCmdUI band(32799);
    chart->OnUpdateCommand(&band);
    EXPECT_EQ(band.GetCheck(), 0);
    // "Pellan线" types "H", which the chart leaves; its check follows kind 4.
    chart->m_nKLineType = 1;
    EXPECT_TRUE(chart->OnCommand(32793));
    EXPECT_EQ(chart->m_nKLineType, 1);
    chart->OnKeyCode("W");
    CCmdUI line(32793);
    chart->OnUpdateCommand(&line);
    EXPECT_EQ(line.GetCheck(), 1);
    // 32820 ends cursor mode.
    chart->KeyDown(VK_LEFT);
    ASSERT_TRUE(chart->m_bCursor);
    chart->OnCommand(32820);
    EXPECT_FALSE(chart->m_bCursor);
    EXPECT_EQ(chart->m_nCursorBar, -1);
    EXPECT_EQ(chart->GetHintText(), CString());
    // On a sector index the chip item is greyed.
    auto sector = std::make_unique<CHisPic>();
    sector->SetStockId(1991005);
    CCmdUI greyed(32796);
    EXPECT_FALSE(sector->OnUpdateCommand(&greyed));
    EXPECT_FALSE(greyed.IsEnabled());
}

// The Pellan commands of the main menu show the indicators of the default
// formula file on a sub-chart, computed; 海底火山 is enabled like the others and
// checked while the last sub-chart shows its indicator.
TEST_F(HisPicInputTest, PellanMenuCommandsShowTheDefaultFilesIndicators)
{
    const char* pszBin = std::getenv("TVORK_BINARY_DIR");
    ASSERT_NE(pszBin, nullptr);
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    ASSERT_TRUE(ReadIndicatorFile(CString((std::string(pszBin) + "/TVORK.ind").c_str()), defs));
    CFormulaList& list = GetDataTables().GetFormulas();
    list.ClearFormulas();
    for (auto& pDef : defs) ASSERT_GE(list.AddFormula(pDef.release()), 0);
    list.AddBuiltinFormulas();
    const struct
    {
        UINT nID;
        const char* pszName;
    } rows[] = {{32794, "FALL"}, {32799, "AVX"}, {32795, "ME"}, {32811, "CHQS"}, {32833, "TOP"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pszName);
        auto chart = DrawnChart(120);
        EXPECT_TRUE(chart->OnCommand(r.nID));
        // A new sub-chart above the last one.
        CTechPic* pPane = nullptr;
        for (CTechPic* p : chart->m_charts)
            if (p->m_strIndicator == r.pszName) pPane = p;
        ASSERT_NE(pPane, nullptr);
        ASSERT_NE(pPane->m_pIndicator, nullptr) << "the title would read 无(" << r.pszName << ")指标!";
        int nDrawn = 0;
        for (const auto& pLine : pPane->m_pIndicator->m_lines) {
            if (pLine->m_nStyle < 1) continue;
            EXPECT_EQ(pLine->m_bValid, 1) << pLine->m_strName.GetString();
            EXPECT_LT(pLine->m_nLineFirst, chart->m_nDataEnd) << pLine->m_strName.GetString();
            ++nDrawn;
        }
        EXPECT_GT(nDrawn, 0);
        CCmdUI off(r.nID);
        EXPECT_TRUE(chart->OnUpdateCommand(&off));
        EXPECT_EQ(off.GetCheck(), 0);
        chart->m_charts.back()->SetIndicator(r.pszName, FALSE);
        CCmdUI on(r.nID);
        EXPECT_TRUE(chart->OnUpdateCommand(&on));
        EXPECT_EQ(on.GetCheck(), 1);
    }
}

TEST_F(HisPicInputTest, TipsOfTheSignalPanelAndTheBars)
{
    auto chart = DrawnChart(120);
    chart->OnKeyCode("CHLK");
    const CRect& R = chart->m_rcCharts;
    const int y0 = R.top + GetChartMetrics().nTitleH + 2;
    std::vector<CString> lines;
    EXPECT_TRUE(chart->GetTipLines(R.right + 10, y0 + 10, &lines));
    EXPECT_EQ(lines, (std::vector<CString>{"大盘", chart->m_strIndexSignal}));
    lines.clear();
    EXPECT_TRUE(chart->GetTipLines(R.right + 10, y0 + 80, &lines));
    EXPECT_EQ(lines, (std::vector<CString>{"个股", chart->m_strStockSignal}));
    // A bar's high-low span in the price pane gives its seven lines.
    chart->OnKeyCode("CHLK");
    const short n = static_cast<short>(chart->m_nEndVisible - 5);
    const BarRecord& b = chart->m_pAdjBars[n];
    CTechPic& P = *chart->m_charts[0];
    const int y = (P.ValueToY(b.m_fHigh, TRUE) + P.ValueToY(b.m_fLow, TRUE)) / 2;
    lines.clear();
    EXPECT_TRUE(chart->GetTipLines(chart->IndexToX(n), y, &lines));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4].Left(3), CString("收:"));
    // Nowhere in particular: no tip.
    lines.clear();
    EXPECT_FALSE(chart->GetTipLines(chart->m_rect.right - 2, chart->m_rect.bottom - 2, &lines));
}

}  // namespace
