// What the K-line chart reads out beside its panes: the chip panel's figures
// and profit bar, the quote information bar's record, and the sub-charts'
// value scale, painted into the test host's image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "blocks/QuoteCell.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/DataWindows.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "formula/IndicatorDef.h"
#include "platform/Dc.h"

namespace {

using charttest::ChartTest;

class ChartReadoutsTest : public ChartTest
{
protected:
    void Paint(CHisPic& chart)
    {
        CDC* pDC = host->GetDC();
        chart.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    }
    ChartMetrics Metrics()
    {
        CDC* pDC = host->GetDC();
        const ChartMetrics m = GetChartMetrics(pDC);
        host->ReleaseDC(pDC);
        return m;
    }
    // Pixels of the colour along the row y from x0 to x1 (exclusive).
    int CountColour(int y, int x0, int x1, COLORREF cr)
    {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += host->Pixel(x, y) == cr;
        return n;
    }
    static CString Text(const char* pszFormat, double v)
    {
        CString s;
        s.Format(pszFormat, v);
        return s;
    }
};

// The chip panel of "ZNZ" describes the newest bar while no cursor is on:
// its rows hold the figures and the profit bar splits at the profit ratio.
TEST_F(ChartReadoutsTest, ChipPanelShowsTheNewestBarsFiguresOutsideCursorMode)
{
    auto chart = MakeChart(150);
    ASSERT_TRUE(chart->OnKeyCode("ZNZ"));
    ASSERT_TRUE(chart->m_bChipDist && chart->m_bChipText);
    ASSERT_FALSE(chart->m_bCursor);
    blocktest::DrawnTexts texts;
    Paint(*chart);
    host->SaveImage("chip_panel_newest_bar.png");

    const ChipStats& s = chart->m_chipStats;
    const int nDate = chart->m_pAdjBars[chart->m_nDataEnd - 1].m_nDate;
    EXPECT_EQ(s.nYear * 10000 + s.nMonth * 100 + s.nDay, nDate);
    ASSERT_GT(s.fGainRatio, 0.05f);
    ASSERT_LT(s.fGainRatio, 0.95f);
    CString strDate;
    strDate.Format("%d年%d月%d日", nDate / 10000, nDate / 100 % 100, nDate % 100);
    CString strRange;
    strRange.Format("%.2f-%.2f", s.f90Low, s.f90High);
    for (const CString& str : {strDate, Text("%.2f %%", s.fGainRatio * 100), Text("%.2f %%", 100 - s.fGainRatio * 100),
                               Text("%.2f元", s.fAvgCost), strRange, Text("%.2f %%", s.f70Conc * 100)})
        EXPECT_TRUE(texts.Has(str)) << str.GetString();
    EXPECT_TRUE(texts.Has("获利盘：")) << "no share under a pointer outside cursor mode";

    // The profit bar, row 4 of the text block: the rise colour up to the
    // ratio, the fall colour after it.
    const ChartMetrics m = Metrics();
    const int nTop = chart->m_rect.bottom - 10 * m.LH - 5 + 3 * m.nTitleH;
    const int x0 = chart->m_rcCharts.right + 4, x1 = chart->m_rect.right - 4;
    const int y = nTop + m.nTitleH / 2;
    const int nRise = CountColour(y, x0, x1, ChartColor(11)), nFall = CountColour(y, x0, x1, ChartColor(13));
    EXPECT_EQ(nRise + nFall, x1 - x0);
    EXPECT_NEAR(nRise, (x1 - x0) * s.fGainRatio, 2.0);
}

// In cursor mode the chip panel's share row names the price of the line under
// the pointer, the price the value tip beside that line shows, wherever the
// pointer goes after the click (on the cursor bar and on other bars), and
// after the chart was drawn again.
TEST_F(ChartReadoutsTest, ChipShareRowNamesThePriceOfTheLineUnderThePointer)
{
    auto chart = MakeChart(150);
    ASSERT_TRUE(chart->OnKeyCode("ZNZ"));
    Paint(*chart);
    const CRect& rc = chart->m_charts[0]->m_rect;
    const int top = rc.top + GetChartMetrics().nTitleH + 2, bottom = rc.bottom - 16;
    const CPoint click(rc.left + 300, (top + bottom) / 2);
    chart->LButtonDown(click);
    chart->LButtonUp(click);
    ASSERT_TRUE(chart->m_bCursor);
    const CPoint moves[] = {{click.x, top + (bottom - top) / 5},       // same bar, higher
                            {click.x, bottom - (bottom - top) / 6},    // same bar, lower
                            {click.x + 60, top + (bottom - top) / 3},  // another bar
                            {click.x - 40, (top + bottom) / 2 + 7}};
    int nRows = 0;
    for (const CPoint& pt : moves) {
        for (int pass = 0; pass < 2; ++pass) {
            blocktest::DrawnTexts texts;
            chart->MouseMove(pt);
            if (pass == 1) Paint(*chart);  // a full drawing names the same price
            ASSERT_TRUE(host->m_tips[1].bShown);
            const CString strTip = host->m_tips[1].text;
            if (chart->m_chipStats.fMouseShare <= 0) {
                EXPECT_TRUE(texts.Has("获利盘：")) << strTip.GetString();
                continue;
            }
            ++nRows;
            EXPECT_TRUE(texts.Has(strTip + "处的获利盘占：")) << "tip " << strTip.GetString() << ", row price "
                                                               << chart->m_chipStats.fMousePrice;
        }
    }
    EXPECT_GE(nRows, 4) << "most points lie on chips";
    host->SaveImage("chip_panel_cursor.png");
}

// A distribution asked for before the bars came, or of bars since dropped,
// is computed again once there are bars, whatever the cursor did meanwhile.
TEST_F(ChartReadoutsTest, ChipFiguresFollowTheBarsHeld)
{
    CGoods* pStock = AddStock(600000, "浦发银行", 10.0f);
    ASSERT_NE(pStock, nullptr);
    WriteDayFile(pStock, 120);
    CHisPic chart;
    chart.SetStockId(600000);
    chart.Init();
    chart.SetRect(0, 0, 1000, 700);
    EXPECT_FALSE(chart.CalcChipDistribution(FALSE)) << "no bars yet";
    chart.AddData();  // the local bars
    ASSERT_GT(chart.m_nDataEnd, 0);
    EXPECT_TRUE(chart.CalcChipDistribution(FALSE));
    EXPECT_GT(chart.m_chipStats.fGainRatio, 0);
    EXPECT_GT(chart.m_chipStats.nYear, 0);
    // Another stock without bars: nothing of the old one is left.
    AddStock(600001, "邯郸钢铁", 5.0f);
    chart.SetStockId(600001);
    EXPECT_EQ(chart.m_chipStats.nYear, 0);
    EXPECT_EQ(chart.m_chipStats.fGainRatio, 0);
    EXPECT_FALSE(chart.CalcChipDistribution(FALSE));
}

// Shown for the cursor mode, the quote information bar always holds a bar of
// the chart: the newest one while the cursor stands on an empty slot right of
// it or on none.
TEST_F(ChartReadoutsTest, QuoteInfoBarNeverShowsAnEmptyRecord)
{
    auto chart = MakeChart(150);
    Paint(*chart);
    CQuoteInfoBar& bar = GetQuoteInfoBar();
    const BarRecord& newest = chart->m_pAdjBars[chart->m_nDataEnd - 1];
    ASSERT_GT(chart->m_nRightBlank, 0) << "empty slots right of the newest bar";
    struct Case
    {
        const char* what;
        void (*enter)(CHisPic&);
    } cases[] = {
        // As the page's chip tab does: cursor mode on, the bar shown, no bar
        // under the cursor yet.
        {"cursor mode without a cursor bar", [](CHisPic& c) {
             c.m_bCursor = TRUE;
             c.ShowQuoteInfoBar();
         }},
        // The pointer comes to rest on an empty slot in cursor mode.
        {"cursor on an empty slot", [](CHisPic& c) {
             c.m_bCursor = TRUE;
             GetQuoteInfoBar().Show(TRUE);
             c.MouseMove(CPoint(c.m_rcCharts.right - 3, (c.m_rcCharts.top + c.m_rcCharts.bottom) / 2));
             EXPECT_GE(c.m_nCursorBar, c.m_nDataEnd);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar.Show(FALSE);
        bar.m_bar = BarRecord{};
        chart->m_bCursor = FALSE;
        chart->m_nCursorBar = -1;
        c.enter(*chart);
        EXPECT_TRUE(bar.IsShown());
        EXPECT_EQ(bar.m_bar.m_nDate, newest.m_nDate);
        EXPECT_FLOAT_EQ(bar.m_bar.m_fClose, newest.m_fClose);
    }
    // Left moves onto the newest bar; the bar before it comes along.
    chart->EndCursorMode();
    ASSERT_TRUE(chart->KeyDown(VK_LEFT));
    EXPECT_EQ(bar.m_bar.m_nDate, newest.m_nDate);
    EXPECT_EQ(bar.m_prevBar.m_nDate, chart->m_pAdjBars[chart->m_nDataEnd - 2].m_nDate);
    EXPECT_TRUE(chart->KeyDown(VK_ESCAPE));
    EXPECT_FALSE(bar.IsShown());
}

// The cross-hair in the empty slots after the newest bar: the titles read
// the newest bar, as the price-query bar does, not values of a slot that has
// no bar.
TEST_F(ChartReadoutsTest, TheEmptySlotsReadTheNewestBarInEveryReadout)
{
    auto chart = MakeChart(150);
    Paint(*chart);
    ASSERT_GT(chart->m_nRightBlank, 0) << "empty slots right of the newest bar";
    const short nNewest = static_cast<short>(chart->m_nDataEnd - 1);
    std::vector<std::string> texts;
    blocks_testing::SetTextRecorder([&](const CString& str, const CRect&, UINT, COLORREF, CFont*) {
        if (str.Find('=') >= 0) texts.emplace_back(str.GetString());
    });
    auto titlesAt = [&](short nBar) {
        texts.clear();
        GetQuoteInfoBar().Show(TRUE);
        chart->MoveCursor(nBar, (chart->m_rcCharts.top + chart->m_rcCharts.bottom) / 2);
        Paint(*chart);
        return texts;
    };
    const std::vector<std::string> newest = titlesAt(nNewest);
    ASSERT_FALSE(newest.empty());
    for (short nSlot : {static_cast<short>(nNewest + 1), static_cast<short>(nNewest + 5)}) {
        EXPECT_EQ(titlesAt(nSlot), newest) << "slot " << nSlot;
        EXPECT_EQ(chart->m_nCursorBar, nSlot) << "the cross-hair stays on its slot";
        EXPECT_EQ(GetQuoteInfoBar().m_bar.m_nDate, chart->m_pAdjBars[nNewest].m_nDate) << "slot " << nSlot;
    }
    blocks_testing::SetTextRecorder(nullptr);
    GetQuoteInfoBar().Show(FALSE);
}

// A value scale whose labels are wider than the scale column (a big-order
// flow in the tens of thousands) keeps each whole label, minus sign
// included, inside the column and clear of the pane's border.
TEST_F(ChartReadoutsTest, ScaleLabelsKeepTheirSignInsideTheColumn)
{
    auto chart = MakeChart(150);
    ASSERT_GE(chart->m_charts.size(), 2u);
    CTechPic& pane = *chart->m_charts[1];
    ASSERT_NE(pane.m_pIndicator, nullptr);
    const struct
    {
        BYTE bDecimals;
        float fMax, fMin;
    } cases[] = {
        {1, 86341.81f, -40107.20f},
        {0, 86341.81f, -40107.20f},
        {1, 2.5e7f, -3.1e9f},
        {1, 12.34f, -5.67f},  // fits as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fMin << " .. " << c.fMax << (c.bDecimals ? " with decimals" : ""));
        pane.m_pIndicator->m_bShowDecimals = c.bDecimals;
        pane.m_fMax = c.fMax;
        pane.m_fMin = c.fMin;
        blocktest::DrawnTexts texts;
        CDC* pDC = host->GetDC();
        pane.DrawFrameAndAxis(pDC, TRUE, TRUE);
        host->ReleaseDC(pDC);
        const int nColumnLeft = pane.m_rect.right + 1, nColumnRight = chart->m_rect.right - 5;
        int nLabels = 0;
        CString strBottom;
        for (size_t i = 0; i < texts.texts.size(); ++i) {
            if (texts.rects[i].left != nColumnLeft) continue;
            ++nLabels;
            const int nInkLeft = texts.rects[i].right - texts.widths[i];
            EXPECT_GT(nInkLeft, pane.m_rect.right) << texts.texts[i].GetString();
            EXPECT_LE(texts.rects[i].right, nColumnRight);
            strBottom = texts.texts[i];
        }
        EXPECT_EQ(nLabels, pane.m_nGridLines + 1);
        EXPECT_TRUE(texts.CutOff().empty());
        EXPECT_EQ(strBottom.Left(1), CString("-")) << strBottom.GetString();
        if (c.fMax < 100) {
            EXPECT_EQ(strBottom, CString("-5.67"));
        }
    }
}

// A sub-chart's scale with nothing to scale: a volume of nothing (its range
// widened to 0 .. 0.02, whole numbers) shows its 0 once, at the bottom, not
// "0" on every line; a pane with no value in view yet labels no line.
TEST_F(ChartReadoutsTest, AFlatScaleShowsItsValueOnceAndAnEmptyOneNone)
{
    auto chart = MakeChart(150);
    ASSERT_GE(chart->m_charts.size(), 2u);
    CTechPic& pane = *chart->m_charts[1];
    ASSERT_NE(pane.m_pIndicator, nullptr);
    ASSERT_TRUE(pane.m_pIndicator->m_refLines.empty());
    const auto labels = [&] {
        blocktest::DrawnTexts texts;
        CDC* pDC = host->GetDC();
        pane.DrawFrameAndAxis(pDC, TRUE, TRUE);
        host->ReleaseDC(pDC);
        std::vector<std::pair<CString, long>> out;
        for (size_t i = 0; i < texts.texts.size(); ++i)
            if (texts.rects[i].left == pane.m_rect.right + 1) out.emplace_back(texts.texts[i], texts.rects[i].bottom);
        return out;
    };
    pane.m_pIndicator->m_bShowDecimals = 0;
    pane.m_bNoValues = FALSE;
    pane.m_fMax = 0.02f;
    pane.m_fMin = 0.0f;
    const auto flat = labels();
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].first, CString("0"));
    EXPECT_GE(flat[0].second, pane.m_rect.bottom - 2) << "at the bottom line";
    pane.m_fMax = 3000.0f;
    EXPECT_EQ(labels().size(), static_cast<size_t>(pane.m_nGridLines + 1)) << "a scale with a span labels every line";
    pane.m_bNoValues = TRUE;
    EXPECT_TRUE(labels().empty());
    // What the chart computes: with its bars every pane has values.
    pane.CalcValueRange();
    EXPECT_FALSE(pane.m_bNoValues);
}

// An indicator that does not suit the period (the price pane's SMX in weekly
// bars) or the index (XDT of the composite index) says so in its pane's title
// row, after its name and in white, and nowhere over the candles or lines;
// a suitable one says nothing.
TEST_F(ChartReadoutsTest, AnUnsuitedIndicatorSaysSoInItsTitleRow)
{
    const struct
    {
        int nCode;
        short nPeriod;
        size_t nPane;
        const char* pszText;  // nullptr: no message
    } cases[] = {
        {600000, PERIOD_WEEK, 0, "此指标在该周期无效!"},
        {600000, PERIOD_MONTH, 0, "此指标在该周期无效!"},
        {1, PERIOD_DAY, 2, "此指标对此指数无效!"},
        {600000, PERIOD_DAY, 0, nullptr},
        {600000, PERIOD_DAY, 2, nullptr},
    };
    const char* const kTexts[] = {"此指标在该周期无效!", "此指标对此指数无效!"};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nCode << " period " << c.nPeriod << " pane " << c.nPane);
        CGoods* pStock = GetDataTables().FindStock(c.nCode);
        if (!pStock) pStock = AddStock(c.nCode, c.nCode == 1 ? "上证指数" : "浦发银行", 10.0f);
        ASSERT_NE(pStock, nullptr);
        WriteDayFile(pStock, 150);
        std::vector<float> closes;
        for (int i = 0; i < 60; ++i) closes.push_back(10.0f + static_cast<float>(i % 9) * 0.4f);
        WriteBarFile(pStock, c.nPeriod, MakeBars(closes));
        CHisPic chart;
        chart.m_bDefaultCharts = TRUE;
        chart.SetStockId(c.nCode);
        chart.m_nPeriod = c.nPeriod;
        chart.Init();
        chart.SetRect(0, 0, 1000, 700);
        chart.AddData();
        ASSERT_GT(chart.m_nDataEnd, 0);
        ASSERT_GT(chart.m_charts.size(), c.nPane);
        const CTechPic& pane = *chart.m_charts[c.nPane];
        ASSERT_NE(pane.m_pIndicator, nullptr);
        blocktest::DrawnTexts texts;
        Paint(chart);
        if (!c.pszText) {
            for (const char* psz : kTexts) EXPECT_FALSE(texts.Has(psz)) << psz;
            continue;
        }
        host->SaveImage(c.nCode == 1 ? "validity_index.png" : "validity_period.png");
        ASSERT_TRUE(texts.Has(c.pszText));
        EXPECT_EQ(texts.ColourOf(c.pszText), RGB(255, 255, 255));
        // Within the title row, after the indicator's name.
        const ChartMetrics m = Metrics();
        const CRect rcTitle(pane.m_rect.left, pane.m_rect.top, pane.m_rect.right, pane.m_rect.top + m.nTitleH + 2);
        const CRect rcText = texts.RectOf(c.pszText);
        EXPECT_GE(rcText.top, rcTitle.top);
        EXPECT_LE(rcText.bottom, rcTitle.bottom);
        const CString strName = "[" + pane.m_pIndicator->m_strName + "]";
        bool bNamed = false;
        for (size_t i = 0; i < texts.texts.size(); ++i)
            if (texts.texts[i].Find(strName) >= 0 && texts.rects[i].top == rcText.top) {
                bNamed = true;
                EXPECT_LT(texts.rects[i].left, rcText.left);
            }
        EXPECT_TRUE(bNamed) << "the title drawn on the same row";
        // Nothing of it in the plot below the row.
        const CRect rcPlot(pane.m_rect.left, rcTitle.bottom + 1, pane.m_rect.right, pane.m_rect.bottom);
        CRect rcOver;
        EXPECT_FALSE(rcOver.IntersectRect(rcText, rcPlot));
    }
}

}  // namespace
