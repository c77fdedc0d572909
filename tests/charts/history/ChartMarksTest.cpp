// What the K-line chart marks and labels besides its bars: the ex-rights
// marks of the price pane (a record dated on a weekend or a holiday marks the
// next trading day) with their tips, and the value-scale labels of a pane
// whose values run about zero and of a pane too low for a label at each line.
#include <gtest/gtest.h>

#include <QDate>

#include <cstring>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "blocks/QuoteCell.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/ExRight.h"
#include "data/Goods.h"
#include "formula/IndicatorDef.h"
#include "platform/Dc.h"

using namespace charttest;

namespace {

using ChartMarksTest = ChartTest;

// n day bars dated on the weekdays from 2024-01-02 (a Tuesday) on.
std::vector<BarRecord> WeekdayBars(int n)
{
    std::vector<float> closes;
    for (int i = 0; i < n; ++i) closes.push_back(10.0f + 0.1f * static_cast<float>(i % 9));
    std::vector<BarRecord> bars = MakeBars(closes);
    QDate d(2024, 1, 2);
    for (BarRecord& b : bars) {
        while (d.dayOfWeek() > 5) d = d.addDays(1);
        b.m_nDate = d.year() * 10000 + d.month() * 100 + d.day();
        d = d.addDays(1);
    }
    return bars;
}

int DateOf(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }
QDate DayOf(int nDate) { return QDate(nDate / 10000, nDate / 100 % 100, nDate % 100); }

// The mark of the yellow (除权) triangle in the price pane's bottom strip at x.
bool MarkAt(const blocktest::TestHost& host, const CTechPic& pane, int x)
{
    const int y = pane.m_rect.bottom - 16 + 10;
    return host.Pixel(x, y) == RGB(255, 255, 0) && host.Pixel(x - 3, y) == RGB(255, 255, 0) &&
           host.Pixel(x + 3, y) == RGB(255, 255, 0);
}

// Records of a Saturday, a Sunday, a trading day, a date before the first
// bar held and one after the newest: the first three mark the bar of their
// date or the first one after it, with the record's tip there; the others
// mark nothing, at the chart's left edge least of all.
TEST_F(ChartMarksTest, AnExRightsRecordOfAWeekendMarksTheNextTradingDay)
{
    CGoods* pStock = AddStock(600000, "浦发银行", 10.0f);
    ASSERT_NE(pStock, nullptr);
    const std::vector<BarRecord> bars = WeekdayBars(150);
    WriteBarFile(pStock, PERIOD_DAY, bars);
    auto chart = std::make_unique<CHisPic>();
    chart->SetStockId(600000);
    chart->Init();
    chart->SetRect(0, 0, 798, 572);
    chart->AddData();
    ASSERT_EQ(chart->m_nDataEnd, 150);
    ASSERT_EQ(chart->m_nFirstVisible, 50);
    // Bar 99 is a Monday: bars 98 and 99 lie either side of a weekend.
    const int nMonday = 99;
    const QDate monday = DayOf(bars[nMonday].m_nDate);
    ASSERT_EQ(monday.dayOfWeek(), 1);
    struct Case
    {
        const char* pszName;
        int nDate;
        int nBar;  // -1: no mark
    } cases[] = {
        {"Saturday", DateOf(monday.addDays(-2)), nMonday},
        {"Sunday", DateOf(monday.addDays(-1)), nMonday},
        {"trading day", bars[120].m_nDate, 120},
        {"before the first bar", 20231230, -1},
        {"after the newest bar", DateOf(DayOf(bars[149].m_nDate).addDays(3)), -1},
        {"before the window", bars[10].m_nDate, -1},
    };
    const CTechPic& pane = *chart->m_charts.front();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        chart->m_exRights.RemoveAll();
        ExRightRecord rec{};
        rec.m_nCode = 600000;
        rec.m_nDate = c.nDate;
        rec.m_nDividend = 500;
        chart->m_exRights.InsertSorted(rec);
        CDC* pDC = host->GetDC();
        chart->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        int x = -1;
        const BOOL bMark = chart->ExRightsMarkX(c.nDate, &x);
        std::vector<CString> tip;
        if (c.nBar < 0) {
            EXPECT_FALSE(bMark);
            for (int xe = pane.m_rect.left; xe < pane.m_rect.left + 8; ++xe)
                EXPECT_NE(host->Pixel(xe, pane.m_rect.bottom - 16 + 12), RGB(255, 255, 0)) << "at the left edge " << xe;
            continue;
        }
        ASSERT_TRUE(bMark);
        const int xBar = chart->IndexToX(static_cast<short>(c.nBar));
        EXPECT_EQ(x, xBar);
        EXPECT_TRUE(MarkAt(*host, pane, xBar));
        // The tip over the mark names the mode and the record.
        ASSERT_TRUE(chart->m_charts.front()->GetTipLines(xBar, pane.m_rect.bottom - 8, &tip));
        ASSERT_EQ(tip.size(), 2u);
        EXPECT_EQ(tip[0], CString("除权"));
        EXPECT_EQ(tip[1], rec.GetDescription());
    }
}

// A pane whose values reach a little below zero (the monthly MACD of a
// quiet stock) labels its scale "0.00", never "-0.00"; values that show a
// digit keep their sign.
TEST_F(ChartMarksTest, TheScaleOfValuesAboutZeroHasNoNegativeZero)
{
    CGoods* pStock = AddStock(600000, "浦发银行", 10.0f);
    ASSERT_NE(pStock, nullptr);
    auto chart = MakeChart(120);
    ASSERT_GE(chart->m_charts.size(), 2u);
    CTechPic& pane = *chart->m_charts[1];
    pane.SetIndicator("MACD", FALSE);
    pane.SetBarCount();
    chart->Recalc(chart->m_nDataFirst, chart->m_nDataEnd, TRUE, FALSE);
    ASSERT_TRUE(pane.m_pIndicator);
    pane.m_pIndicator->m_bShowDecimals = 1;
    struct Case
    {
        float fMax, fMin;
        const char* pszBottom;
    } cases[] = {{0.02f, -0.004f, "0.00"}, {0.01f, -0.0001f, "0.00"}, {0.02f, -0.012f, "-0.01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszBottom);
        pane.m_fMax = c.fMax;
        pane.m_fMin = c.fMin;
        pane.m_bNoValues = FALSE;
        std::vector<CString> texts;
        blocks_testing::SetTextRecorder(
            [&](const CString& s, const CRect&, UINT, COLORREF, CFont*) { texts.push_back(s); });
        CDC* pDC = host->GetDC();
        pane.DrawFrameAndAxis(pDC, TRUE, TRUE);
        host->ReleaseDC(pDC);
        blocks_testing::SetTextRecorder(nullptr);
        ASSERT_FALSE(texts.empty());
        for (const CString& s : texts) EXPECT_NE(s, CString("-0.00"));
        EXPECT_EQ(texts.back(), CString(c.pszBottom));
    }
}


// The price pane's scale in panes from the small daily chart's of a restored
// window (about 100 pixels) up: each label apart from the others, the top and
// bottom values always, the lines between only where they have room.
TEST_F(ChartMarksTest, TheScaleLeavesOutALabelThatWouldPrintOverAnother)
{
    auto chart = MakeChart(120);
    ASSERT_NE(chart, nullptr);
    ASSERT_FALSE(chart->m_charts.empty());
    CTechPic& pane = *chart->m_charts[0];
    ASSERT_TRUE(pane.m_pIndicator);
    ASSERT_GE(pane.GetKind(), 1) << "a price scale";
    const CRect rcChart = chart->m_rect;
    const struct
    {
        int nHeight;
        bool bAllSix;
    } rows[] = {{70, false}, {90, false}, {110, false}, {130, false}, {400, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nHeight);
        pane.SetRect(rcChart.left, rcChart.top, pane.m_rect.right, rcChart.top + row.nHeight);
        pane.m_nGridLines = 5;
        pane.m_fMax = 77.14f;
        pane.m_fMin = 46.39f;
        pane.m_bNoValues = FALSE;
        blocktest::DrawnTexts drawn;
        CDC* pDC = host->GetDC();
        pane.DrawFrameAndAxis(pDC, TRUE, TRUE);
        host->ReleaseDC(pDC);
        const CRect rcScale(pane.m_rect.right, pane.m_rect.top, rcChart.right, pane.m_rect.bottom);
        std::vector<CString> labels;
        for (size_t i = 0; i < drawn.texts.size(); ++i)
            if (rcScale.PtInRect(drawn.rects[i].CenterPoint())) labels.push_back(drawn.texts[i]);
        EXPECT_EQ(drawn.Overprinted(rcScale), std::vector<std::string>{});
        ASSERT_GE(labels.size(), 2u);
        EXPECT_EQ(labels.front(), CString("77.14")) << "the top value";
        EXPECT_EQ(labels.back(), CString("46.39")) << "the bottom value";
        if (row.bAllSix) {
            EXPECT_EQ(labels.size(), 6u);
        }
    }
}

}  // namespace
