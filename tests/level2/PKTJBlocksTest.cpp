// The order-book statistics pane: both requests under their serials, replies
// decoded into their own record (a short one leaves it), the charts' scale
// that never falls, the table's tabs, summary and class rows, and a change of
// stock withdrawing the requests of the old serials.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "L2PaneFixture.h"
#include "L2TestSupport.h"
#include "level2/L2RankBlock.h"
#include "level2/PKTJBlocks.h"

using l2test::Bytes;
using PKTJTest = l2test::PaneTest;

namespace {

std::vector<BYTE> Stats(int nTotal, int nScale, int nMaxClassLow = 40)
{
    Bytes b;
    b.L(nTotal).L(nMaxClassLow).L(7000).L(900).L(1234);
    for (int d = 0; d < 3; ++d)
        for (int i = 0; i < 37; ++i) b.L(nScale * (i % 10));
    const int keys[15] = {20, 40, 60, 80, 100, 200, 400, 600, 800, 1000, 2000, 4000, 6000, 8000, 10000};
    for (int k = 0; k < 15; ++k) b.L(keys[k]).L(100 * k + nTotal).L(625);
    return b.v;
}

// The pane of one stock, its requests sent.
void OpenPane(CPKTJBigBlock& pane)
{
    pane.Init();
    pane.SetStockId(600000);
    pane.SetRect(0, 400, 1000, 700);
    pane.AddData();
}

}  // namespace

TEST_F(PKTJTest, RequestsRepliesAndStockChange)
{
    CPKTJBigBlock pane;
    pane.Init();
    pane.SetStockId(600000);
    pane.SetRect(0, 400, 1000, 700);
    pane.AddData();
    EXPECT_EQ(pane.m_dwDataID2, pane.m_dwDataID + 1);
    EXPECT_EQ(Body(pane.m_dwDataID), (std::vector<BYTE>{0x00, 0x09, 0x27, 0xC0}));
    EXPECT_EQ(Body(pane.m_dwDataID2), (std::vector<BYTE>{0x00, 0x09, 0x27, 0xC0}));
    EXPECT_EQ(host.m_pSocket->GetSockData(pane.m_dwDataID)->m_header.wType, MSG_TRADE_STATS);
    EXPECT_EQ(host.m_pSocket->GetSockData(pane.m_dwDataID2)->m_header.wType, MSG_ORDER_STATS);

    // An order reply alone updates the order record only.
    blocktest::DrawnTexts drawn;
    Deliver(pane, pane.m_dwDataID2, Stats(555, 3));
    EXPECT_EQ(pane.m_pOrderStats->total, 555);
    EXPECT_EQ(pane.m_pTradeStats->total, 0);
    EXPECT_TRUE(drawn.Has("成交统计")) << "the table starts on its trade tab";
    EXPECT_TRUE(drawn.Has("逐单统计"));
    Deliver(pane, pane.m_dwDataID, Stats(777, 5));
    EXPECT_EQ(pane.m_pTradeStats->total, 777);
    EXPECT_TRUE(drawn.Has("777"));
    EXPECT_TRUE(drawn.Has("40-60手"));
    EXPECT_TRUE(drawn.Has("12.34手"));
    EXPECT_TRUE(drawn.Has("0-40"));
    EXPECT_TRUE(drawn.Has("6.25%"));
    // A reply shorter than the statistics leaves the record.
    Deliver(pane, pane.m_dwDataID, std::vector<BYTE>(100, 1));
    EXPECT_EQ(pane.m_pTradeStats->total, 777);

    // A new stock: new serials, the old requests withdrawn, the records kept.
    const DWORD dwOld = pane.m_dwDataID, dwOld2 = pane.m_dwDataID2;
    pane.SetStockId(1000001);
    pane.AddData();
    EXPECT_NE(pane.m_dwDataID, dwOld);
    EXPECT_EQ(host.m_pSocket->GetSockData(dwOld)->m_header.wType, 0);
    EXPECT_EQ(host.m_pSocket->GetSockData(dwOld2)->m_header.wType, 0);
    EXPECT_EQ(Body(pane.m_dwDataID), (std::vector<BYTE>{0x00, 0x0F, 0x42, 0x41}));
    EXPECT_EQ(pane.m_pTradeStats->total, 777);
    pane.RemoveData();
    EXPECT_EQ(host.m_pSocket->GetSockData(pane.m_dwDataID2)->m_header.wType, 0);
}

TEST_F(PKTJTest, ChartScaleNeverFalls)
{
    CPKTJBigBlock pane;
    OpenPane(pane);
    CPKTJDistChart& a = *pane.m_pChartBlock->m_pDistChart[CPKTJChartBlock::A];
    EXPECT_EQ(a.m_strTitle, CString("逐笔统计"));
    EXPECT_EQ(pane.m_pChartBlock->m_pDistChart[CPKTJChartBlock::F]->m_strTitle, CString("委托卖出"));
    Deliver(pane, pane.m_dwDataID, Stats(10, 10));
    EXPECT_EQ(a.m_nMax, 90);
    // The plot from under the title down to the size axis.
    const float fPlot = static_cast<float>(a.m_rect.bottom - a.m_sizeLabel.cy - 1 - (a.m_rcTitle.bottom + 1));
    EXPECT_FLOAT_EQ(a.m_heights[9], fPlot);
    EXPECT_FLOAT_EQ(a.m_heights[0], 0);
    const int nStep = (a.m_rect.Width() - a.m_sizeLabel.cx - 2) / 37;
    EXPECT_EQ(a.m_xOffsets[36], nStep * 37);
    Deliver(pane, pane.m_dwDataID, Stats(10, 1));
    EXPECT_EQ(a.m_nMax, 90) << "a smaller set is drawn against the raised maximum";
    EXPECT_FLOAT_EQ(a.m_heights[9], 9.0f / 90 * fPlot);
    blocktest::DrawnTexts drawn;
    Paint(pane);
    EXPECT_TRUE(drawn.Has("90"));
    EXPECT_TRUE(drawn.Has("45"));
    EXPECT_TRUE(drawn.Has("10000"));
    // A buy-side stick in red, rising from the axis of chart B.
    CPKTJDistChart& b = *pane.m_pChartBlock->m_pDistChart[CPKTJChartBlock::B];
    const int x0 = b.m_rect.left + b.m_sizeLabel.cx + 1, y0 = b.m_rect.bottom - b.m_sizeLabel.cy - 1;
    EXPECT_EQ(host.Pixel(x0 + b.m_xOffsets[9], y0 - 2), RGB(255, 0, 0));
    EXPECT_EQ(host.Pixel(x0 + b.m_xOffsets[0], y0 - 2), RGB(0, 0, 0)) << "a count of 0 draws no stick";
    host.SaveImage("pktj_pane.png");
    // A new Init of the chart block starts the scale over.
    pane.m_pChartBlock->Init();
    EXPECT_EQ(pane.m_pChartBlock->m_pDistChart[CPKTJChartBlock::A]->m_nMax, 0);
}

// The pane at the rectangles the stock page's ranking panel gives it (the
// panel less its tab strip) in the view's faces: the size axis's labels
// apart ("100010000" ran together at 1024), no stick across a chart's
// title, both tabs whole inside the table's right edge, and the shares'
// "%" clear of the scroll bar.
TEST_F(PKTJTest, LabelsTitlesTabsAndSharesStandClearAtThePagesSizes)
{
    const struct
    {
        const char* pszName;
        int nB;
        CRect rc;
    } sizes[] = {
        {"1024x768_icewm", 14, CRect(0, 466, 610, 622)},   {"1024x768", 14, CRect(0, 500, 612, 673)},
        {"restored_1024", 12, CRect(0, 369, 456, 477)},    {"1366x768_icewm", 14, CRect(0, 466, 814, 622)},
        {"1920x1080", 17, CRect(0, 540, 1270, 792)},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.pszName);
        host.UseViewFaces(c.nB);
        CPKTJBigBlock pane;
        pane.Init();
        pane.SetStockId(600000);
        pane.SetRect(c.rc.left, c.rc.top, c.rc.right, c.rc.bottom);
        pane.AddData();
        blocktest::DrawnTexts drawn;
        Deliver(pane, pane.m_dwDataID, Stats(777, 500));
        Deliver(pane, pane.m_dwDataID2, Stats(555, 300));
        drawn.Clear();
        Paint(pane);
        EXPECT_EQ(drawn.Overlapping(), std::vector<std::string>{});
        for (int k = 0; k < CPKTJChartBlock::CHARTS; ++k) {
            const CPKTJDistChart& chart = *pane.m_pChartBlock->m_pDistChart[static_cast<size_t>(k)];
            SCOPED_TRACE(testsupport::U8(chart.m_strTitle));
            // The size axis: its labels apart, and no text over another.
            const CRect rcAxis(chart.m_rect.left + chart.m_sizeLabel.cx, chart.m_rect.bottom - chart.m_sizeLabel.cy,
                               chart.m_rect.right, chart.m_rect.bottom);
            std::vector<std::pair<int, int>> spans;
            for (size_t i = 0; i < drawn.texts.size(); ++i)
                if (rcAxis.PtInRect(drawn.rects[i].CenterPoint()) || (drawn.rects[i].bottom == rcAxis.bottom &&
                                                                       drawn.rects[i].right > rcAxis.left &&
                                                                       drawn.rects[i].right <= rcAxis.right &&
                                                                       drawn.rects[i].top == rcAxis.top))
                    spans.push_back({drawn.rects[i].right - drawn.widths[i], drawn.rects[i].right});
            std::sort(spans.begin(), spans.end());
            ASSERT_GE(spans.size(), 2u) << "the size axis's labels";
            for (size_t i = 1; i < spans.size(); ++i)
                EXPECT_GE(spans[i].first - spans[i - 1].second, 2) << "labels run together at " << spans[i].first;
            // No stick's pixel in the title's ink.
            const CRect rcTitle = drawn.RectOf(chart.m_strTitle);
            ASSERT_FALSE(rcTitle.IsRectEmpty());
            const COLORREF crStick = k == CPKTJChartBlock::B || k == CPKTJChartBlock::E ? RGB(255, 0, 0)
                                     : k == CPKTJChartBlock::C || k == CPKTJChartBlock::F ? RGB(0, 255, 0)
                                                                                         : RGB(255, 255, 255);
            if (crStick != RGB(255, 255, 255)) {
                int nStick = 0;
                for (int y = rcTitle.top; y < rcTitle.bottom; ++y)
                    for (int x = rcTitle.right - drawn.WidthOf(chart.m_strTitle); x < rcTitle.right; ++x)
                        nStick += host.Pixel(x, y) == crStick;
                EXPECT_EQ(nStick, 0) << "sticks across the title";
            }
        }
        // The table's tabs and shares.
        const CPKTJTableBlock& table = *pane.m_pTableBlock;
        for (const char* psz : {"逐笔", "逐单"}) {
            const auto it = std::find(drawn.texts.begin(), drawn.texts.end(), CString(psz));
            ASSERT_NE(it, drawn.texts.end()) << psz;
            const size_t i = static_cast<size_t>(it - drawn.texts.begin());
            const CRect& rc = drawn.rects[i];
            const int w = drawn.widths[i];
            const int nInkRight = (drawn.formats[i] & DT_RIGHT)    ? rc.right
                                  : (drawn.formats[i] & DT_CENTER) ? rc.left + (rc.Width() + w) / 2
                                                                   : rc.left + w;
            EXPECT_LE(nInkRight, table.m_rect.right - 2) << psz << " at the edge";
        }
        int nShares = 0;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            if (drawn.texts[i].Right(1) != "%" || !table.m_rect.PtInRect(drawn.rects[i].CenterPoint())) continue;
            ++nShares;
            EXPECT_LE(drawn.rects[i].right, table.m_rcScroll.left - 2) << testsupport::U8(drawn.texts[i]);
        }
        if (table.m_rcRows.top + 2 * table.m_nRowHeight <= table.m_rect.bottom) {
            EXPECT_GT(nShares, 0);
        }
    }
}

TEST_F(PKTJTest, StickHeightsStayInsideThePlotWhateverTheCounts)
{
    CPKTJBigBlock pane;
    OpenPane(pane);
    // Counts as a broken or hostile server may send them: far below zero
    // against a small maximum, the extremes of the field.
    struct Case
    {
        int nFirst;
        int nSecond;
    };
    const Case cases[] = {{-2000000000, 1}, {INT_MIN, 3}, {INT_MAX, -1}, {-1, 0}, {0, INT_MIN}};
    for (const Case& c : cases) {
        Bytes b;
        b.L(1).L(40).L(7000).L(900).L(1234);
        for (int d = 0; d < 3; ++d)
            for (int i = 0; i < 37; ++i) b.L(i == 0 ? c.nFirst : i == 1 ? c.nSecond : 0);
        for (int k = 0; k < 15; ++k) b.L(20).L(1).L(625);
        // A scale that never falls is reset by making the charts anew, laid
        // out where they were; the chart to look at is the one made here.
        const CRect rcCharts = pane.m_pChartBlock->m_rect;
        pane.m_pChartBlock->Init();
        pane.m_pChartBlock->SetRect(rcCharts.left, rcCharts.top, rcCharts.right, rcCharts.bottom);
        Deliver(pane, pane.m_dwDataID, b.v);
        const CPKTJDistChart& a = *pane.m_pChartBlock->m_pDistChart[CPKTJChartBlock::A];
        const float fPlot = static_cast<float>(a.m_rect.Height() - a.m_sizeLabel.cy - 2);
        ASSERT_GT(fPlot, 0.0f);
        for (int k = 0; k < 37; ++k) {
            EXPECT_GE(a.m_heights[static_cast<size_t>(k)], 0.0f) << c.nFirst << "/" << c.nSecond << " bucket " << k;
            EXPECT_LE(a.m_heights[static_cast<size_t>(k)], fPlot) << c.nFirst << "/" << c.nSecond << " bucket " << k;
        }
        Paint(pane);
    }
    // A negative count (the last case's second bucket) draws no stick below
    // the axis.
    CPKTJDistChart& b = *pane.m_pChartBlock->m_pDistChart[CPKTJChartBlock::B];
    const int x0 = b.m_rect.left + b.m_sizeLabel.cx + 1, y0 = b.m_rect.bottom - b.m_sizeLabel.cy - 1;
    EXPECT_NE(host.Pixel(x0 + b.m_xOffsets[1], y0 + 2), RGB(255, 0, 0));
}

TEST_F(PKTJTest, TabsSwitchTheTableAndPagingFollowsTheRows)
{
    CPKTJBigBlock pane;
    pane.Init();
    pane.SetStockId(600000);
    pane.SetRect(0, 400, 1000, 560);  // too low for fifteen rows
    pane.AddData();
    Deliver(pane, pane.m_dwDataID, Stats(111, 1, 0));
    Deliver(pane, pane.m_dwDataID2, Stats(222, 1, 20));
    CPKTJTableBlock& table = *pane.m_pTableBlock;
    EXPECT_EQ(table.m_nTotal, 111);
    EXPECT_EQ(table.m_nRowCount, 15);
    ASSERT_GT(table.m_nPageRows, 0);
    ASSERT_LT(table.m_nPageRows, 15);
    EXPECT_EQ(table.m_scrollBar.GetTotal(), 15);
    blocktest::DrawnTexts drawn;
    pane.LButtonUp(table.m_rcTabOrder.CenterPoint());
    EXPECT_EQ(table.m_bTradeMode, 0);
    EXPECT_EQ(table.m_nTotal, 222);
    EXPECT_TRUE(drawn.Has("委托统计"));
    EXPECT_TRUE(drawn.Has("单笔最大委托"));
    EXPECT_TRUE(drawn.Has("20-40手"));
    pane.LButtonUp(table.m_rcTabOrder.CenterPoint());
    EXPECT_EQ(table.m_bTradeMode, 0) << "the selected tab again re-reads only";
    pane.LButtonUp(table.m_rcTabTrade.CenterPoint());
    EXPECT_EQ(table.m_nTotal, 111);
    drawn.Clear();
    Paint(pane);
    EXPECT_TRUE(drawn.Has("0-40手")) << "a summary key of 0";
    EXPECT_FALSE(drawn.Has("10000以上")) << "the last row is below the page";
    const CPoint ptRows(table.m_rcRows.left + 5, table.m_rcRows.top + 5);
    for (int i = 0; i < 20; ++i) pane.MouseWheel(0, -120, ptRows);
    drawn.Clear();
    Paint(pane);
    EXPECT_TRUE(drawn.Has("10000以上"));
}

TEST_F(PKTJTest, RankingPanelShowsThePaneAsItsStatisticsTab)
{
    CL2RankBlock panel;
    panel.SetStockId(600000);
    panel.Init();
    panel.SetRect(0, 500, 1280, 790);
    ASSERT_NE(dynamic_cast<CPKTJBigBlock*>(panel.m_pPKTJblock.get()), nullptr);
    auto* pPane = static_cast<CPKTJBigBlock*>(panel.m_pPKTJblock.get());
    panel.SelectTab(6);
    EXPECT_EQ(pPane->m_nStockId, 600000);
    ASSERT_NE(host.m_pSocket->GetSockData(pPane->m_dwDataID), nullptr);
    EXPECT_EQ(Body(pPane->m_dwDataID), (std::vector<BYTE>{0x00, 0x09, 0x27, 0xC0}));
}
