// The sub-chart's value range and row mapping, its drawing kinds and title,
// the faults of drawing (headline count, colour classes at the edges), the
// chip distribution against an independent computation, the drag line, the
// history news and the two cursor read-outs.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ChartTestSupport.h"
#include "TextCheck.h"
#include "QtTestApp.h"
#include "blocks/MenuEx.h"
#include "blocks/NewsListBlock.h"
#include "blocks/QuoteCell.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/ChipDistribution.h"
#include "charts/history/DataWindows.h"
#include "charts/history/DragLineTracker.h"
#include "charts/history/HisPic.h"
#include "charts/history/HistoryNews.h"
#include "charts/history/TechPic.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/IndicatorDef.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

using namespace charttest;

namespace {

class TechPicTest : public ChartTest
{
protected:
    // A chart holding bars in memory (no file, no request).
    std::unique_ptr<CHisPic> ChartWith(const std::vector<float>& closes)
    {
        AddStock(600000, "浦发银行", closes.empty() ? 10 : closes[0]);
        auto chart = std::make_unique<CHisPic>();
        chart->SetStockId(600000);
        chart->m_bDefaultCharts = TRUE;
        chart->Init();
        const std::vector<BarRecord> bars = MakeBars(closes);
        chart->m_nBarCount = static_cast<short>(bars.size());
        chart->GrowBars();
        std::memcpy(chart->m_pBars.get(), bars.data(), sizeof(BarRecord) * bars.size());
        chart->m_nDataFirst = 0;
        chart->m_nDataEnd = chart->m_nBarCount;
        chart->m_nEndVisible = chart->m_nBarCount;
        chart->ClampVisibleRange();
        chart->SetRect(0, 0, 900, 600);
        chart->Recalc(0, chart->m_nDataEnd, TRUE, FALSE);
        return chart;
    }
    // Runs the check on a chart of each shape at each size (traced).
    template <size_t N>
    void EachShapeAndSize(const CSize (&sizes)[N],
                          const std::function<void(std::unique_ptr<CHisPic>&, CTechPic&)>& check);
    // The same at a size, its price pane drawing its candles and averages.
    std::unique_ptr<CHisPic> PriceChartWith(const std::vector<float>& closes, const CSize& size)
    {
        auto chart = ChartWith(closes);
        chart->SetRect(0, 0, size.cx, size.cy);
        CTechPic& pane = *chart->m_charts[0];
        if (pane.m_strIndicator != CString("MA")) pane.SetIndicator("MA", FALSE);
        chart->Recalc(0, chart->m_nDataEnd, TRUE, FALSE);
        return chart;
    }
};

TEST_F(TechPicTest, ValueRangeAndRowMapping)
{
    auto chart = ChartWith(std::vector<float>(40, 5.0f));
    CTechPic pic;
    pic.m_pHisPic = chart.get();
    pic.SetIndicator("MA", FALSE);
    pic.SetBarCount();
    pic.SetRect(0, 100, 800, 300);
    ASSERT_TRUE(pic.m_pIndicator);
    pic.m_pIndicator->m_bOverlay = 0;  // the lines only
    pic.CalcIndicator(0, 40);
    // All values 5.0: the range is widened to 5.0 .. 5.02, 5.0 at the bottom.
    EXPECT_FLOAT_EQ(pic.m_fMin, 5.0f);
    EXPECT_FLOAT_EQ(pic.m_fMax, 5.02f);
    EXPECT_EQ(pic.ValueToY(5.0f, FALSE), pic.PlotBottom());
    // The table of value/row conversions both ways.
    pic.m_fMax = 20;
    pic.m_fMin = 10;
    const int T = pic.PlotTop(), B = pic.PlotBottom();
    struct Row
    {
        float v;
        int y;
    } rows[] = {{20, T}, {10, B}, {15, T + (B - T) / 2}};
    for (const Row& r : rows) {
        EXPECT_EQ(pic.ValueToY(r.v, FALSE), r.y) << r.v;
        EXPECT_NEAR(pic.YToValue(r.y), r.v, 10.0f / (B - T)) << r.v;
    }
    EXPECT_EQ(pic.ValueToY(30, TRUE), T);
    EXPECT_EQ(pic.ValueToY(0, TRUE), B - 1);
    // A range of exactly 0.01 maps everything to the middle.
    pic.m_fMax = 0.01f;
    pic.m_fMin = 0.0f;
    EXPECT_EQ(pic.ValueToY(0.0f, FALSE), (T + B) / 2);
    // Reference lines fix the range, first and last in list order.
    pic.SetIndicator("KDJ", FALSE);
    pic.SetBarCount();
    pic.CalcIndicator(0, 40);
    EXPECT_FLOAT_EQ(pic.m_fMin, 20);
    EXPECT_FLOAT_EQ(pic.m_fMax, 80);
    // An unknown name leaves the sub-chart without an indicator.
    pic.SetIndicator("NOSUCH", FALSE);
    EXPECT_EQ(pic.m_pIndicator, nullptr);
    EXPECT_EQ(pic.m_strIndicator, CString("NOSUCH"));
    EXPECT_FALSE(pic.CalcIndicator(0, 40));
}

// The measures are kept between calls, and taken again when the view's
// font or character cell changes or another view draws.
TEST_F(TechPicTest, MeasuresFollowTheViewsFontsAndCell)
{
    auto chart = ChartWith(std::vector<float>(40, 5.0f));
    CTechPic pic;
    pic.m_pHisPic = chart.get();
    pic.SetRect(0, 100, 800, 300);
    const ChartMetrics before = GetChartMetrics();
    const int nTopBefore = pic.PlotTop();
    EXPECT_EQ(nTopBefore, 100 + before.nTitleH + 2);

    host->m_fonts[VIEW_FONT_NAME].CreateFont(-40, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    const ChartMetrics bigger = GetChartMetrics();
    EXPECT_GT(bigger.nTitleH, before.nTitleH + 10);
    EXPECT_EQ(pic.PlotTop(), 100 + bigger.nTitleH + 2);

    host->m_fonts[VIEW_FONT_THIN].CreateFont(-30, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    EXPECT_GT(GetChartMetrics().SH, before.SH + 8);

    host->m_sizeChar = CSize(before.CW + 5, before.LH + 7);
    EXPECT_EQ(GetChartMetrics().CW, before.CW + 5);
    EXPECT_EQ(GetChartMetrics().LH, before.LH + 7);

    // Another view with the first view's fonts measures as the first did.
    host.reset();
    host = std::make_unique<blocktest::TestHost>(1000, 700);
    EXPECT_EQ(GetChartMetrics().nTitleH, before.nTitleH);
    EXPECT_EQ(pic.PlotTop(), nTopBefore);
}

TEST_F(TechPicTest, VolumeSticksKeepZeroAtTheBottom)
{
    std::vector<float> closes;
    for (int i = 0; i < 60; ++i) closes.push_back(10 + 0.1f * (i % 5));
    auto chart = ChartWith(closes);
    CTechPic* pVol = chart->m_charts.back();
    ASSERT_EQ(pVol->m_strIndicator, CString("VOL"));
    EXPECT_FLOAT_EQ(pVol->m_fMin, 0);
    EXPECT_FLOAT_EQ(pVol->m_fMax, chart->m_pAdjBars[59].m_fVolume);
    EXPECT_EQ(pVol->FormatValueAtY(pVol->PlotBottom()), CString("0.00"));
}

TEST_F(TechPicTest, DrawingKeepsTheHeadlineCount)
{
    std::vector<float> closes;
    for (int i = 0; i < 50; ++i) closes.push_back(10 + 0.05f * i);
    auto chart = ChartWith(closes);
    NewsTitleRecord rec;
    std::memset(&rec, 0, sizeof(rec));
    rec.nDate = chart->m_pAdjBars[40].m_nDate;
    chart->m_pNews.assign(3, rec);
    chart->m_nNewsCount = 3;
    CDC* pDC = host->GetDC();
    chart->Draw(pDC, TRUE);
    chart->Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    EXPECT_EQ(chart->m_nNewsCount, 3);
    EXPECT_EQ(chart->m_pNews.size(), 3u);
}

TEST_F(TechPicTest, HistoryNewsIconsAndTheirPopup)
{
    std::vector<float> closes;
    for (int i = 0; i < 60; ++i) closes.push_back(10 + 0.03f * i);
    auto chart = ChartWith(closes);
    const int nDate = chart->m_pAdjBars[50].m_nDate;
    CString strDate;
    strDate.Format("%d-%d-%d", nDate / 10000, nDate / 100 % 100, nDate % 100);
    std::vector<HistoryNewsItem>& items = GetHistoryNews().Items();
    items.clear();
    for (const char* pszTitle : {"公告一", "公告二", "公告三"}) {
        HistoryNewsItem item;
        item.strTitle = pszTitle;
        item.strDate = strDate;
        items.push_back(item);
    }
    CDC* pDC = host->GetDC();
    chart->Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    // Three items of one date: icons 3, 6 and 9 pixels left of the bar's body.
    const int x = chart->IndexToX(50);
    const int w = static_cast<int>(chart->GetBarWidth() / 2.75);
    EXPECT_EQ(items[0].rcIcon.left, x - w - 3);
    EXPECT_EQ(items[2].rcIcon.left, x - w - 9);
    EXPECT_EQ(items[2].rcIcon.Height(), 7);
    // The pointer on the last icon shows the pop-up with the titles under it.
    chart->MouseMove(items[2].rcIcon.TopLeft() + CPoint(1, 1));
    CTechPic& pane = *chart->m_charts[0];
    ASSERT_NE(pane.m_pNewsPopup, nullptr);
    EXPECT_GE(pane.m_pNewsPopup->GetLines().size(), 2u);
    chart->MouseMove(CPoint(5, chart->m_rect.bottom - 5));
    EXPECT_EQ(pane.m_pNewsPopup, nullptr);
    items.clear();
}

TEST_F(TechPicTest, HeadlineIconsPopUpTheHeadlinesOfTheirDate)
{
    std::vector<float> closes;
    for (int i = 0; i < 60; ++i) closes.push_back(10 + 0.03f * i);
    auto chart = ChartWith(closes);
    GetHistoryNews().Items().clear();
    auto headline = [&](int nBar, const char* pszTitle) {
        NewsTitleRecord rec;
        std::memset(&rec, 0, sizeof(rec));
        rec.nDate = chart->m_pAdjBars[nBar].m_nDate;
        rec.nNewsId = 700 + nBar;
        std::strcpy(rec.szTitle, pszTitle);
        std::strcpy(rec.szAuthor, "记者");
        std::strcpy(rec.szSource, "交易所");
        return rec;
    };
    chart->m_pNews = {headline(30, "年报披露"), headline(30, "分红预案"), headline(45, "股东大会")};
    chart->m_nNewsCount = 3;
    CDC* pDC = host->GetDC();
    chart->Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    CTechPic& pane = *chart->m_charts[0];
    const int nTitleH = GetChartMetrics().nTitleH;
    const CRect rc = pane.HeadlineIconRect(chart->m_pAdjBars[30].m_nDate, nTitleH);
    EXPECT_EQ(rc.left, chart->IndexToX(30) - 3);
    EXPECT_EQ(rc.Width(), 7);
    // The pointer on the icon lists both headlines of that date.
    chart->MouseMove(rc.CenterPoint());
    ASSERT_NE(pane.m_pNewsPopup, nullptr);
    const std::vector<CString> lines = pane.m_pNewsPopup->GetLines();
    ASSERT_EQ(lines.size(), 3u) << "the heading and two titles";
    EXPECT_EQ(lines[1], CString("年报披露"));
    EXPECT_EQ(lines[2], CString("分红预案"));
    // The rows carry what a press hands to the news viewer.
    ASSERT_NE(pane.m_pPopupList, nullptr);
    EXPECT_EQ(pane.m_pPopupList->m_arIds, (std::vector<CString>{"730", "730"}));
    EXPECT_EQ(pane.m_pPopupList->m_arAuthors, (std::vector<CString>{"记者", "记者"}));
    EXPECT_EQ(pane.m_pPopupList->m_arSources, (std::vector<CString>{"交易所", "交易所"}));
    EXPECT_EQ(pane.m_rcNewsIcon, rc);
    // Away from every icon the pop-up goes; a headline count of 0 shows none.
    chart->MouseMove(CPoint(5, chart->m_rect.bottom - 5));
    EXPECT_EQ(pane.m_pNewsPopup, nullptr);
    chart->m_nNewsCount = 0;
    chart->MouseMove(rc.CenterPoint());
    EXPECT_EQ(pane.m_pNewsPopup, nullptr);

    // A long headline is shown whole: the pop-up is as wide as its titles
    // in the pop-up's own font.
    chart->m_pNews = {headline(45, "云南旅游关于签订日常经营重大合同的公告及其补充说明与风险提示")};
    chart->m_nNewsCount = 1;
    const CRect rcLong = pane.HeadlineIconRect(chart->m_pAdjBars[45].m_nDate, nTitleH);
    chart->MouseMove(rcLong.CenterPoint());
    ASSERT_NE(pane.m_pNewsPopup, nullptr);
    CDC* pTextDC = host->GetDC();
    const int nWidth = NewsFlashTextWidth(pTextDC, {CString(chart->m_pNews[0].szTitle)});
    host->ReleaseDC(pTextDC);
    EXPECT_GE(pane.m_rcPopup.Width(), nWidth) << "the title shown whole";
}

TEST_F(TechPicTest, ColourClassesReadOnlyHeldBars)
{
    // Fewer bars than the 43-bar reach of the colour classes, and a flat
    // series (every range 0): no read outside the bars, class 0.
    auto chart = ChartWith(std::vector<float>(40, 8.0f));
    CTechPic& pane = *chart->m_charts[0];
    for (int e = 0; e < 45; ++e) EXPECT_EQ(pane.ClassifyColourK(e, 6), 0) << e;
    EXPECT_FLOAT_EQ(pane.HighestHigh(-5, 21), 0);
    // Drawn as colour K-lines the pane draws without a fault.
    chart->m_nKLineType = KIND_COLOUR_K;
    chart->m_charts[0]->SetIndicator("SMX", FALSE);
    CDC* pDC = host->GetDC();
    chart->Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
}

TEST_F(TechPicTest, LifeLineReachesTenSlotsPastTheNewestBarAndNoFurther)
{
    // The life line is drawn 11 bars after its values, so with the usual
    // 10 blank slots it forecasts into them; a 20-slot blank must stay empty
    // past the slot of the newest value instead of plotting unheld zeros.
    std::vector<float> closes;
    for (int i = 0; i < 120; ++i) closes.push_back(10 + 0.5f * std::sin(i / 6.0f));
    auto chart = ChartWith(closes);
    CTechPic& pane = *chart->m_charts[0];
    ASSERT_EQ(pane.m_strIndicator, CString("SMX"));
    const short nEnd = chart->m_nDataEnd;
    auto lineColumns = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = pane.PlotTop() + 1; y < pane.m_rect.bottom - 1; ++y)
                if (const COLORREF cr = host->Pixel(x, y); cr != g_colorTable[0] && cr != g_colorTable[18]) {
                    ++n;
                    break;
                }
        return n;
    };
    for (int nBlank : {10, 20}) {
        chart->m_nRightBlank = nBlank;
        chart->m_nFirstVisible = static_cast<short>(std::max(0, nEnd + nBlank - chart->m_nVisible));
        chart->m_nEndVisible = nEnd;
        CDC* pDC = host->GetDC();
        chart->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        const int xNewest = chart->IndexToX(static_cast<short>(nEnd - 1));
        const int xLastValue = chart->IndexToX(static_cast<short>(nEnd + 10));
        EXPECT_GT(lineColumns(xNewest + 2, xLastValue - 1), (xLastValue - xNewest) / 2)
            << "blank " << nBlank << ": the forecast fills the slots after the newest bar";
        EXPECT_EQ(lineColumns(xLastValue + 2, pane.m_rect.right - 1), 0)
            << "blank " << nBlank << ": nothing past the newest value";
    }
}

TEST_F(TechPicTest, TitleShowsIndicatorParametersAndValues)
{
    std::vector<float> closes;
    for (int i = 0; i < 80; ++i) closes.push_back(10 + std::sin(i / 5.0f));
    auto chart = ChartWith(closes);
    chart->m_charts[1]->SetIndicator("KDJ", FALSE);
    chart->m_charts[1]->SetBarCount();
    chart->Recalc(0, chart->m_nDataEnd, TRUE, FALSE);
    std::vector<CString> texts;
    blocks_testing::SetTextRecorder([&](const CString& s, const CRect&, UINT, COLORREF, CFont*) { texts.push_back(s); });
    CDC* pDC = host->GetDC();
    chart->m_charts[1]->DrawTitle(pDC, 60, TRUE);
    host->ReleaseDC(pDC);
    blocks_testing::SetTextRecorder(nullptr);
    bool bTitle = false, bParams = false, bK = false;
    for (const CString& s : texts) {
        bTitle = bTitle || s == "随机指标[KDJ]";
        bParams = bParams || s == "(9,3,3)";
        bK = bK || s.Left(2) == "K=";
    }
    EXPECT_TRUE(bTitle);
    EXPECT_TRUE(bParams) << "the parameter M of KDJ is left out";
    EXPECT_TRUE(bK);
}

TEST_F(TechPicTest, SubChartMenuChoosesAnotherIndicator)
{
    std::vector<float> closes;
    for (int i = 0; i < 80; ++i) closes.push_back(10 + std::sin(i / 6.0f));
    auto chart = ChartWith(closes);
    CTechPic* pPane = chart->m_charts[2];
    const CPoint pt(pPane->m_rect.left + 20, pPane->m_rect.top + 30);
    CMenuEx menu;
    menu.CreatePopupMenu();
    chart->AppendContextMenu(&menu, pt);
    // The popup "分析指标" with the whole formula list; the tool host's
    // "画线工具" ends the menu.
    const int nCount = menu.GetMenuItemCount();
    ASSERT_GE(nCount, 3);
    EXPECT_EQ(menu.GetItem(nCount - 1)->m_strText, CString("画线工具"));
    EXPECT_EQ(menu.GetItem(nCount - 1)->m_nID, 32807u);
    auto findPopup = [](const CMenuEx& m) -> const CMenuExItem* {
        for (int k = 0; k < m.GetMenuItemCount(); ++k)
            if (m.GetItem(k)->m_strText == "分析指标") return m.GetItem(k);
        return nullptr;
    };
    const CMenuExItem* pItem = findPopup(menu);
    ASSERT_NE(pItem, nullptr);
    ASSERT_TRUE(pItem->m_pSubMenu);
    int nMacd = -1;
    for (int k = 0; k < pItem->m_pSubMenu->GetMenuItemCount(); ++k)
        if (pItem->m_pSubMenu->GetItem(k)->m_strText.Left(4) == "MACD") nMacd = static_cast<int>(pItem->m_pSubMenu->GetItem(k)->m_nID);
    ASSERT_GE(nMacd, 34310);
    EXPECT_TRUE(chart->OnContextCommand(static_cast<UINT>(nMacd)));
    EXPECT_EQ(pPane->m_strIndicator, CString("MACD"));
    ASSERT_NE(pPane->m_pIndicator, nullptr);
    EXPECT_EQ(pPane->m_pIndicator->FindLine("DIFF")->m_bValid, 1);
    // The price pane lists only the formulas drawn over the price.
    CMenuEx priceMenu;
    priceMenu.CreatePopupMenu();
    chart->AppendContextMenu(&priceMenu, CPoint(50, chart->m_charts[0]->m_rect.top + 40));
    const CMenuExItem* pPrice = findPopup(priceMenu);
    ASSERT_TRUE(pPrice && pPrice->m_pSubMenu);
    for (int k = 0; k < pPrice->m_pSubMenu->GetMenuItemCount(); ++k)
        EXPECT_NE(pPrice->m_pSubMenu->GetItem(k)->m_strText.Left(4), CString("MACD"));
}

// -- chips

TEST(ChipBuckets, CountsAndStepsByPriceSpan)
{
    CGoods stock;
    stock.m_nCode = 600000;
    struct Row
    {
        float low, high;
        size_t buckets;
    } rows[] = {{10.0f, 10.5f, 500}, {10.0f, 10.501f, 251}, {10.0f, 11.001f, 334}, {10.0f, 12.0f, 500}};
    for (const Row& r : rows) {
        BarRecord b;
        std::memset(&b, 0, sizeof(b));
        b.m_fHigh = r.high;
        b.m_fLow = r.low;
        b.m_fOpen = b.m_fClose = (r.high + r.low) / 2;
        b.m_fVolume = 1000;
        b.m_fAmount = b.m_fVolume * b.m_fClose / 10;
        std::vector<ChipBucket> chips;
        int32_t nMax = 0;
        ChipStats stats;
        ASSERT_TRUE(CalcChips(&b, 0, 0, 1, b.m_nDate, stock, chips, nMax, stats));
        EXPECT_EQ(chips.size(), r.buckets) << r.high;
    }
}

TEST(ChipBuckets, MatchAnIndependentComputationAndSurviveHugeVolumes)
{
    CGoods stock;
    stock.m_nCode = 600000;
    stock.m_fFloatShares = 100;  // millions: 10000 万股
    std::vector<BarRecord> bars = MakeBars({10, 10.3f, 10.1f, 10.6f, 10.4f, 10.8f});
    // Independent: the same rules in 64-bit integers and doubles.
    auto expect = [&](std::vector<int64_t>& above, std::vector<int64_t>& below, std::vector<int64_t>& price) {
        double hi = bars[0].m_fHigh, lo = bars[0].m_fLow, vmax = bars[0].m_fVolume;
        for (const BarRecord& b : bars) {
            hi = std::max<double>(hi, b.m_fHigh);
            lo = std::min<double>(lo, b.m_fLow);
            vmax = std::max<double>(vmax, b.m_fVolume);
        }
        double cap = std::min(vmax * 7, 10000.0 * 90);
        const int64_t H = static_cast<int64_t>(static_cast<float>(hi) * 1000), L = static_cast<int64_t>(static_cast<float>(lo) * 1000);
        const int64_t step = (H - L - 1) / 500 + 1, n = (H - L - 1) / step + 1;
        above.assign(static_cast<size_t>(n), 0);
        below.assign(static_cast<size_t>(n), 0);
        price.resize(static_cast<size_t>(n));
        for (int64_t k = 0; k < n; ++k) price[static_cast<size_t>(k)] = L + k * step;
        for (size_t i = 0; i < bars.size(); ++i) {
            const BarRecord& b = bars[i];
            int64_t avg = static_cast<int64_t>(b.m_fAmount / b.m_fVolume * 10 * 1000);
            const int64_t h = static_cast<int64_t>(b.m_fHigh * 1000), l = static_cast<int64_t>(b.m_fLow * 1000);
            if (avg > h || avg < l) avg = (h + l) / 2;
            const float sigma = static_cast<float>(std::max(h - avg, avg - l)) / 1.3f;
            std::vector<int64_t> w(static_cast<size_t>(n));
            int64_t N = 0;
            for (int64_t k = 0; k < n; ++k) {
                const float z = static_cast<float>(price[static_cast<size_t>(k)] - avg) / sigma;
                N += w[static_cast<size_t>(k)] = static_cast<int64_t>(std::exp(-z * z) * 500);
            }
            const float pc = i > 0 ? bars[i - 1].m_fClose : b.m_fOpen;
            const int64_t v = static_cast<int64_t>(b.m_fVolume);
            const int64_t keep = static_cast<int64_t>(100 - static_cast<double>(v) / cap * 100);
            for (int64_t k = 0; k < n; ++k) {
                int64_t& c = static_cast<float>(price[static_cast<size_t>(k)]) / 1000 > pc ? above[static_cast<size_t>(k)]
                                                                                           : below[static_cast<size_t>(k)];
                c = c * keep / 100 + v * w[static_cast<size_t>(k)] / N;
            }
        }
    };
    std::vector<int64_t> above, below, price;
    expect(above, below, price);
    std::vector<ChipBucket> chips;
    int32_t nMax = 0;
    ChipStats stats;
    ASSERT_TRUE(CalcChips(bars.data(), 0, 0, static_cast<int>(bars.size()), bars.back().m_nDate, stock, chips, nMax, stats));
    ASSERT_EQ(chips.size(), above.size());
    for (size_t k = 0; k < chips.size(); ++k) {
        EXPECT_EQ(chips[k].price, price[k]);
        EXPECT_EQ(chips[k].m_nAbove, above[k]) << k;
        EXPECT_EQ(chips[k].m_nBelow, below[k]) << k;
    }
    EXPECT_GT(stats.fGainRatio, 0);
    EXPECT_LE(stats.fGainRatio, 1);
    // The fixed bands of the span 9.9 .. 10.9.
    EXPECT_NEAR(stats.f90Low, stats.fLow + (stats.fHigh - stats.fLow) * 0.05f, 1e-4);
    EXPECT_NEAR(stats.f70High, stats.fLow + (stats.fHigh - stats.fLow) * 0.85f, 1e-4);
    // A capital so small that a bar turns over more than the cap: no chip
    // count goes negative.
    stock.m_fFloatShares = 0.0001f;
    ASSERT_TRUE(CalcChips(bars.data(), 0, 0, static_cast<int>(bars.size()), bars.back().m_nDate, stock, chips, nMax, stats));
    for (const ChipBucket& b : chips) {
        EXPECT_GE(b.m_nAbove, 0);
        EXPECT_GE(b.m_nBelow, 0);
    }
    EXPECT_GT(stats.fAvgCost, 0);
    // Huge volumes: products beyond 32 bits neither wrap nor go negative.
    for (BarRecord& b : bars) {
        b.m_fVolume = 2.0e9f;
        b.m_fAmount = b.m_fVolume * b.m_fClose / 10;
    }
    stock.m_fFloatShares = 0;
    ASSERT_TRUE(CalcChips(bars.data(), 0, 0, static_cast<int>(bars.size()), bars.back().m_nDate, stock, chips, nMax, stats));
    for (const ChipBucket& b : chips) {
        EXPECT_GE(b.m_nAbove, 0);
        EXPECT_GE(b.m_nBelow, 0);
    }
    // No volume at all: no division by zero, every chip 0.
    for (BarRecord& b : bars) b.m_fVolume = b.m_fAmount = 0;
    ASSERT_TRUE(CalcChips(bars.data(), 0, 0, static_cast<int>(bars.size()), bars.back().m_nDate, stock, chips, nMax, stats));
    EXPECT_EQ(nMax, 1);
    EXPECT_FLOAT_EQ(stats.fGainRatio, 0);
    // A single price: no buckets.
    BarRecord flat = bars[0];
    flat.m_fHigh = flat.m_fLow = 10;
    EXPECT_FALSE(CalcChips(&flat, 0, 0, 1, flat.m_nDate, stock, chips, nMax, stats));
}

// -- drag line

TEST_F(TechPicTest, DragLineReportsItsOffsetAndLeavesNothingBehind)
{
    CDC* pDC = host->GetDC();
    pDC->FillSolidRect(0, 0, 400, 400, RGB(0, 0, 0));
    CDragLineTracker line;
    line.m_rcLimit = CRect(0, 100, 300, 300);
    line.m_pDC = pDC;
    line.BeginTrack(50, 200);
    EXPECT_EQ(line.m_nState, 0);
    EXPECT_NE(host->Pixel(100, 200), RGB(0, 0, 0)) << "the line is drawn";
    EXPECT_TRUE(line.Track(60, 150));
    EXPECT_FALSE(line.Track(60, 350)) << "outside the limit the line stays";
    EXPECT_EQ(line.m_nPos, 150);
    line.EndTrack();
    EXPECT_EQ(line.m_nOffset, -50);
    EXPECT_EQ(line.m_nState, 2);
    for (int y : {149, 150, 151, 200, 201}) EXPECT_EQ(host->Pixel(100, y), RGB(0, 0, 0)) << y;
    // Begun again while it tracks (a second button pressed on it), the line
    // stays one line: ended, nothing of it is drawn or left saved.
    line.BeginTrack(50, 200);
    line.BeginTrack(50, 220);
    EXPECT_EQ(line.m_nPos, 200);
    EXPECT_TRUE(line.Track(60, 180));
    line.EndTrack();
    EXPECT_EQ(line.m_nOffset, -20);
    for (int y : {179, 180, 181, 200, 201, 220}) EXPECT_EQ(host->Pixel(100, y), RGB(0, 0, 0)) << y;
    EXPECT_EQ(pDC->SaveDC(), 1);
    host->ReleaseDC(pDC);
    // A vertical line not tracking is hit only on its band.
    CDragLineTracker v;
    v.m_nOrientation = 0;
    v.m_rcLimit = CRect(100, 0, 500, 300);
    v.m_nPos = 200;
    EXPECT_TRUE(v.HitTest(CPoint(202, 50)));
    EXPECT_FALSE(v.HitTest(CPoint(204, 50)));
    v.m_nState = 1;
    EXPECT_TRUE(v.HitTest(CPoint(400, 50)));
}

// -- history news

TEST_F(TechPicTest, HistoryNewsFileNamesAndItems)
{
    EXPECT_EQ(HistoryNewsFileName(1600000), CString("600000.xml"));
    EXPECT_EQ(HistoryNewsFileName(1000001), CString("000001.xml"));
    EXPECT_EQ(HistoryNewsFileName(1), CString("000001.xml"));
    EXPECT_EQ(HistoryNewsFileName(1399001), CString("399001.xml"));
    std::string title(100, 'T'), author(30, 'A');
    const std::string xml = "<root><taginfo><NewsID>7</NewsID><NewsTitles>" + title + "</NewsTitles><Author>" + author +
                            "</Author><Source>S</Source><date>2010-11-6</date><time>10:00</time></taginfo>"
                            "<taginfo><NewsID>8</NewsID><NewsTitles>B</NewsTitles><Author>x</Author><Source>y</Source>"
                            "<date>2010-5-6</date><time>9</time></taginfo></root>";
    ASSERT_TRUE(SaveFileAtomically("news.xml", xml));
    const std::vector<HistoryNewsItem> items = ParseHistoryNews("news.xml");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].strTitle.GetLength(), 79);
    EXPECT_EQ(items[0].strAuthor.GetLength(), 19);
    EXPECT_EQ(items[0].strDate, CString("2010-11-6"));
    EXPECT_EQ(items[1].strNewsId, CString("8"));
    ASSERT_TRUE(SaveFileAtomically("bad.xml", std::string("<root><unclosed>")));
    EXPECT_TRUE(ParseHistoryNews("bad.xml").empty());
    EXPECT_TRUE(ParseHistoryNews("missing.xml").empty());
}

TEST_F(TechPicTest, HistoryNewsOfAnOvertakenFetchAreDropped)
{
    CHistoryNews news;
    // No server: each restart empties the list at once and fetches nothing
    // usable; the same stock does not fetch again.
    news.m_baseUrl = [] { return CString("http://127.0.0.1:1"); };
    news.Restart(1600000);
    EXPECT_EQ(news.GetStock(), 1600000);
    EXPECT_TRUE(news.Items().empty());
    news.Restart(1600000);
    news.Restart(1000001);
    news.Join();
    EXPECT_TRUE(news.Items().empty());
    EXPECT_EQ(news.GetStock(), 1000001);
}

// -- read-outs

TEST_F(TechPicTest, QuoteInfoBarRepaintsOnlyOnChangeAndShowsTheWeekday)
{
    CQuoteInfoBar bar;
    BarRecord b = MakeBars({10, 10.5f})[1];
    b.m_nDate = 20240104;  // a Thursday
    const BarRecord prev = MakeBars({10})[0];
    EXPECT_TRUE(bar.SetData(101, 10, 2000, FALSE, FALSE, &b, &prev));
    EXPECT_FALSE(bar.SetData(101, 10, 2000, FALSE, FALSE, &b, &prev));
    EXPECT_EQ(bar.m_nPaints, 1);
    std::vector<CString> texts;
    blocks_testing::SetTextRecorder([&](const CString& s, const CRect&, UINT, COLORREF, CFont*) { texts.push_back(s); });
    CDC* pDC = host->GetDC();
    bar.Paint(pDC, CRect(0, 0, 200, 250));
    host->ReleaseDC(pDC);
    blocks_testing::SetTextRecorder(nullptr);
    bool bDate = false, bTurnover = false;
    for (const CString& s : texts) {
        bDate = bDate || s == "2024/01/04四";
        bTurnover = bTurnover || s.Right(1) == "%";
    }
    EXPECT_TRUE(bDate);
    EXPECT_TRUE(bTurnover);
    EXPECT_EQ(CQuoteInfoBar::MeasureText(&b), 11);
    // The first bar of a series has no bar before it: no change is shown.
    CQuoteInfoBar first;
    first.SetData(101, 10, 0, FALSE, FALSE, &b, nullptr);
    EXPECT_FALSE(first.m_bHasPrev);
    pDC = host->GetDC();
    first.Paint(pDC, CRect(0, 0, 200, 250));
    host->ReleaseDC(pDC);
}

// A bar made lower to fit a low main pane (a restored window) lowers its nine
// rows: every text stays inside the bar, each row under the one above.
TEST_F(TechPicTest, QuoteInfoBarRowsFitALowerBar)
{
    CQuoteInfoBar bar;
    BarRecord b = MakeBars({10, 10.5f})[1];
    const BarRecord prev = MakeBars({10})[0];
    bar.SetData(101, 10, 2000, FALSE, FALSE, &b, &prev);
    const int nLine = GetChartMetrics(nullptr).LH;
    // Down to nine rows of 12 pixels all rows show; lower, the rows that fit
    // whole, the date first (a low price pane of six panes gave the bar no
    // more than 76 pixels, and its nine rows ran over the next pane's title).
    for (int nHeight : {nLine * 9 + 9, 9 * 14 + 8, 9 * 12 + 8, 9 * 12 + 7, 76, 52, CQuoteInfoBar::kMinHeight}) {
        SCOPED_TRACE(nHeight);
        const size_t nRows = nHeight >= 9 * 12 + 8 ? 9u : static_cast<size_t>((nHeight + 1) / 13);
        std::vector<CRect> rects;
        blocks_testing::SetTextRecorder([&](const CString&, const CRect& rc, UINT, COLORREF, CFont*) {
            rects.push_back(rc);
        });
        const CRect rcBar(0, 0, 200, nHeight);
        CDC* pDC = host->GetDC();
        bar.Paint(pDC, rcBar);
        host->ReleaseDC(pDC);
        blocks_testing::SetTextRecorder(nullptr);
        ASSERT_GE(rects.size(), 2 * nRows - 1);
        std::set<int> tops;
        for (const CRect& rc : rects) {
            EXPECT_GE(rc.top, rcBar.top);
            EXPECT_LE(rc.bottom, rcBar.bottom) << "a row below the bar";
            EXPECT_GE(rc.Height(), std::min(nLine, 12)) << "a row lower than its face";
            tops.insert(rc.top);
        }
        EXPECT_EQ(tops.size(), nRows) << "the rows that fit";
        for (auto it = tops.begin(); std::next(it) != tops.end(); ++it)
            EXPECT_GE(*std::next(it) - *it, std::min(nLine, 12) + 1) << "rows apart by a row and its line";
    }
    // The bar's place caps its height, never below the least it can show
    // (the date and a row).
    bar.m_nMaxHeight = 40;
    bar.Fit(CSize(150, nLine * 9 + 9), "查价");
    EXPECT_EQ(bar.m_size.cy, 40);
    bar.m_nMaxHeight = 10;
    bar.Fit(CSize(150, nLine * 9 + 9), "查价");
    EXPECT_EQ(bar.m_size.cy, CQuoteInfoBar::kMinHeight);
    bar.m_nMaxHeight = 0;
    bar.Fit(CSize(150, nLine * 9 + 9), "查价");
    EXPECT_EQ(bar.m_size.cy, nLine * 9 + 9);
}

// The data window, as wide as the chart makes it for the bar under the
// cursor, holds the widest figures of a bar whole: a stock of four-digit
// prices on a limit-up day and over a month of heavy trading, a fund of
// three-decimal prices, an index's day and month in 万手 and 亿.
TEST_F(TechPicTest, QuoteInfoBarHoldsTheWidestFiguresWhole)
{
    struct Case
    {
        const char* pszWhat;
        BOOL bIndex, bThreeDecimals;
        float fPrev, fOpen, fHigh, fLow, fClose;
        float fVolume;  // hands
        float fAmount;  // thousands of yuan
        float fCapital; // 万股
    };
    const Case cases[] = {
        {"stock, a limit-up day", FALSE, FALSE, 1234.56f, 1234.56f, 1358.02f, 1111.11f, 1358.02f, 23456789.0f,
         30000000.0f, 100000.0f},
        {"stock, a month", FALSE, FALSE, 555.55f, 555.55f, 1388.88f, 555.55f, 1241.37f, 123456792.0f, 98765432.0f,
         40000.0f},
        {"fund about 100", FALSE, TRUE, 100.123f, 100.123f, 100.456f, 99.987f, 100.456f, 9876543.0f, 987654.0f,
         5000.0f},
        {"index, a day", TRUE, FALSE, 12345.67f, 12345.67f, 12617.83f, 11111.11f, 12617.83f, 512345600.0f,
         987654336.0f, 0.0f},
        {"index, a month", TRUE, FALSE, 12345.67f, 12345.67f, 13617.83f, 11111.11f, 12617.83f, 10246912000.0f,
         9876543488.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        BarRecord prev = MakeBars({c.fPrev})[0];
        BarRecord b = MakeBars({c.fPrev, c.fClose})[1];
        b.m_nDate = 20240104;
        b.m_fOpen = c.fOpen, b.m_fHigh = c.fHigh, b.m_fLow = c.fLow, b.m_fClose = c.fClose;
        b.m_fVolume = c.fVolume, b.m_fAmount = c.fAmount;
        prev.m_fClose = c.fPrev;
        CQuoteInfoBar bar;
        bar.SetData(101, c.fPrev, c.fCapital, c.bThreeDecimals, c.bIndex, &b, &prev);
        const ChartMetrics m = GetChartMetrics(nullptr);
        const CRect rc(0, 0, m.CW * CQuoteInfoBar::MeasureText(&b) + 40, m.LH * 9 + 9);
        testsupport::TextCheck check;
        CDC* pDC = host->GetDC();
        bar.Paint(pDC, rc);
        host->ReleaseDC(pDC);
        EXPECT_EQ(check.Problems(), std::vector<std::string>{});
        EXPECT_GE(check.ShownTexts(), 16) << "eight labels, the date and seven figures at least";
    }
}

TEST_F(TechPicTest, KLineDataWindowMeasuresAndRows)
{
    MinuteRecord rec{};
    rec.minuteVolume = 356;
    EXPECT_EQ(CKLineDataBar::MeasureVolumeText(3, FALSE, &rec), 8);
    EXPECT_EQ(CKLineDataBar::MeasureVolumeText(0, FALSE, &rec), 8);
    rec.minuteVolume = 1.0e9f;
    EXPECT_EQ(CKLineDataBar::MeasureVolumeText(0, TRUE, &rec), 10);
    CKLineDataBar bar;
    rec.minuteVolume = 356;
    rec.price = 10.0f;
    EXPECT_TRUE(bar.SetData(0, 10.0f, FALSE, FALSE, 5, &rec));
    EXPECT_FALSE(bar.SetData(0, 10.0f, FALSE, FALSE, 5, &rec));
    std::vector<CString> texts;
    blocks_testing::SetTextRecorder([&](const CString& s, const CRect&, UINT, COLORREF cr, CFont*) {
        texts.push_back(s);
        if (s == "4") {
            EXPECT_EQ(cr, g_colorTable[15]);
        }
    });
    CDC* pDC = host->GetDC();
    bar.Paint(pDC, CRect(0, 0, 80, 200));
    host->ReleaseDC(pDC);
    blocks_testing::SetTextRecorder(nullptr);
    const std::vector<CString> want = {"时间", "价格", "均价", "现手", "9:35", "4"};
    for (const CString& w : want) EXPECT_NE(std::find(texts.begin(), texts.end(), w), texts.end()) << w.GetString();
    // An index has no average row.
    texts.clear();
    bar.SetData(0, 10.0f, FALSE, TRUE, 5, &rec);
    blocks_testing::SetTextRecorder([&](const CString& s, const CRect&, UINT, COLORREF, CFont*) { texts.push_back(s); });
    pDC = host->GetDC();
    bar.Paint(pDC, CRect(0, 0, 80, 200));
    host->ReleaseDC(pDC);
    blocks_testing::SetTextRecorder(nullptr);
    EXPECT_EQ(std::find(texts.begin(), texts.end(), CString("均价")), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), CString("356")), texts.end());
}

}  // namespace

// The highest and lowest prices' labels lie where no candle and no line of
// the price pane crosses their figures, whatever the shape of the prices
// around them and at the sizes the stock page gives the chart: the label
// beside the high ran under the next candles ("77.14" read "77.1").
namespace {

// Shapes of the prices around the highest and the lowest bar.
struct PriceShape
{
    const char* pszShape;
    int n;
    float (*close)(int i, int n);
};
const PriceShape kPriceShapes[] = {
    {"hill", 80, [](int i, int n) { return 10 + 3 * std::sin(3.14159f * i / (n - 1)); }},
    {"rise to the newest", 120, [](int i, int) { return 10 + 0.04f * i + 0.3f * (i % 3); }},
    {"fall from the first", 60, [](int i, int) { return 20 - 0.1f * i; }},
    {"saw", 200, [](int i, int) { return 10 + 0.25f * (i % 9) + 0.002f * i; }},
    {"valley", 150, [](int i, int n) { return 12 - 2 * std::sin(3.14159f * i / (n - 1)) + 0.1f * (i % 2); }},
    {"two peaks", 160, [](int i, int n) { return 50 + 12 * std::sin(6.2832f * i / (n - 1)) + 0.8f * (i % 4); }},
};

std::vector<float> ClosesOf(const PriceShape& shape)
{
    std::vector<float> closes;
    for (int i = 0; i < shape.n; ++i) closes.push_back(shape.close(i, shape.n));
    return closes;
}

}  // namespace

template <size_t N>
void TechPicTest::EachShapeAndSize(const CSize (&sizes)[N],
                                   const std::function<void(std::unique_ptr<CHisPic>&, CTechPic&)>& check)
{
    for (const PriceShape& shape : kPriceShapes) {
        const std::vector<float> closes = ClosesOf(shape);
        for (const CSize& size : sizes) {
            SCOPED_TRACE(std::string(shape.pszShape) + " at " + std::to_string(size.cx) + "x" + std::to_string(size.cy));
            auto chart = PriceChartWith(closes, size);
            check(chart, *chart->m_charts[0]);
        }
    }
}

TEST_F(TechPicTest, HighLowLabelsLieWhereNoCandleOrLineCrossesThem)
{
    const CSize sizes[] = {{900, 600}, {760, 420}, {620, 330}};
    EachShapeAndSize(sizes, [&](std::unique_ptr<CHisPic>& chart, CTechPic& pane) {
        SCOPED_TRACE("kind " + std::to_string(pane.GetKind()) + " view " + std::to_string(chart->m_nKLineType));
        testsupport::TextCheck check;
        CDC* pDC = host->GetDC();
        chart->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        // The drawn bars, their candles and the pane's lines.
        const int v0 = chart->m_nFirstVisible + chart->m_nRightBlank;
        const int v1 = std::min<int>(chart->m_nEndVisible, chart->m_nDataEnd);
        ASSERT_LT(v0, v1);
        float fHigh = chart->m_pAdjBars[v0].m_fHigh, fLow = chart->m_pAdjBars[v0].m_fLow;
        const int w = static_cast<int>(chart->GetBarWidth() / 2.75);
        std::vector<QRect> candles;
        std::vector<std::vector<QPoint>> lines;
        for (int i = v0; i < v1; ++i) {
            const BarRecord& b = chart->m_pAdjBars[i];
            fHigh = std::max(fHigh, b.m_fHigh);
            fLow = std::min(fLow, b.m_fLow);
            const int x = chart->IndexToX(static_cast<short>(i));
            candles.push_back(QRect(QPoint(x - w, pane.ValueToY(b.m_fHigh, TRUE)),
                                    QPoint(x + w, pane.ValueToY(b.m_fLow, TRUE))));
        }
        ASSERT_TRUE(pane.m_pIndicator);
        for (const auto& pLine : pane.m_pIndicator->m_lines) {
            if (pLine->m_nStyle != LINE_STYLE_LINE || !pLine->m_pValues || !pLine->m_bValid) continue;
            std::vector<QPoint> pts;
            for (int i = std::max(v0, pLine->m_nLineFirst); i < v1; ++i)
                pts.push_back(QPoint(chart->IndexToX(static_cast<short>(i)),
                                     pane.ValueToY(pLine->m_pValues[i], TRUE)));
            lines.push_back(pts);
        }
        EXPECT_FALSE(lines.empty()) << "the price pane's average lines";
        // The labels: the texts inside the plot (the scale and the title
        // row lie outside it), a price between the low and the high.
        const CRect rcPlot(pane.m_rect.left, pane.PlotTop(), pane.m_rect.right, pane.PlotBottom());
        int nFound = 0;
        const std::vector<text_record::Event>& events = check.Events();
        for (size_t n = 0; n < events.size(); ++n) {
            const text_record::Event& e = events[n];
            if (e.kind != text_record::EventKind::Text) continue;
            if (!rcPlot.PtInRect(CPoint(e.rect.center().x(), e.rect.center().y()))) continue;
            const float fLabel = static_cast<float>(std::atof(e.text.GetString()));
            EXPECT_TRUE(fLabel >= fLow - 0.01f && fLabel <= fHigh + 0.01f) << e.text.GetString();
            ++nFound;
            const std::string strText = e.text.GetString();
            // Where the bars leave no clear place, the figure stands on
            // the pane's ground painted over what lies under it.
            if (n > 0 && events[n - 1].kind == text_record::EventKind::Fill && events[n - 1].rect.contains(e.rect))
                continue;
            EXPECT_TRUE(QRect(pane.m_rect.left, pane.PlotTop(), pane.m_rect.Width(), pane.PlotBottom() - pane.PlotTop())
                            .contains(e.rect))
                << strText;
            for (const QRect& rc : candles) EXPECT_FALSE(rc.intersects(e.rect)) << strText << " under a candle";
            // Every pixel a line passes through, its steps included.
            for (const std::vector<QPoint>& pts : lines)
                for (size_t k = 0; k + 1 < pts.size(); ++k) {
                    const QPoint a = pts[k], b = pts[k + 1];
                    const int nSteps = std::max({std::abs(b.x() - a.x()), std::abs(b.y() - a.y()), 1});
                    for (int t = 0; t <= nSteps; ++t) {
                        const QPoint p(a.x() + (b.x() - a.x()) * t / nSteps, a.y() + (b.y() - a.y()) * t / nSteps);
                        if (e.rect.contains(p)) {
                            ADD_FAILURE() << strText << " under a line at " << p.x() << "," << p.y();
                            t = nSteps;
                        }
                    }
                }
        }
        EXPECT_EQ(nFound, 2) << "the high and the low labels";
    });
}

// The high and low labels stay clear of the pane's icons - the headline
// icons under the title row, the history news icons and the ex-rights marks
// - which are drawn before them ("77.14" read "77.1", "59.95" read "■9.95"
// where an icon lay on a figure); and they stand near their bars, also in a
// low, narrow pane dense with candles (the stock page's 日线 tab), where a
// figure at the end of a long leader reads as a price level of the scale.
TEST_F(TechPicTest, HighLowLabelsStayClearOfTheIconsAndNearTheirBars)
{
    const CSize sizes[] = {{900, 600}, {620, 330}, {230, 180}, {200, 140}};
    const COLORREF icons[] = {RGB(255, 215, 0), RGB(255, 128, 0)};
    EachShapeAndSize(sizes, [&](std::unique_ptr<CHisPic>& chart, CTechPic& pane) {
        const int v0 = chart->m_nFirstVisible + chart->m_nRightBlank;
        const int v1 = std::min<int>(chart->m_nEndVisible, chart->m_nDataEnd);
        ASSERT_LT(v0, v1);
        // The bars labelled: the first of the highest high (lowest low) -
        // by price, not by the pixel row it reaches, which several bars
        // share in a low pane; icons on the bars around them.
        int iHigh = v0, iLow = v0;
        for (int i = v0; i < v1; ++i) {
            if (chart->m_pAdjBars[i].m_fHigh > chart->m_pAdjBars[iHigh].m_fHigh) iHigh = i;
            if (chart->m_pAdjBars[i].m_fLow < chart->m_pAdjBars[iLow].m_fLow) iLow = i;
        }
        chart->m_pNews.clear();
        std::vector<HistoryNewsItem>& items = GetHistoryNews().Items();
        items.clear();
        for (int i = std::max(v0, iHigh - 6); i < std::min(v1, iHigh + 9); i += 2) {
            NewsTitleRecord rec;
            std::memset(&rec, 0, sizeof(rec));
            rec.nDate = chart->m_pAdjBars[i].m_nDate;
            std::strcpy(rec.szTitle, "公告");
            chart->m_pNews.push_back(rec);
            const int nDate = chart->m_pAdjBars[i + 1 < v1 ? i + 1 : i].m_nDate;
            HistoryNewsItem item;
            item.strTitle = "新闻";
            item.strDate.Format("%d-%d-%d", nDate / 10000, nDate / 100 % 100, nDate % 100);
            items.push_back(item);
        }
        chart->m_nNewsCount = static_cast<int>(chart->m_pNews.size());
        testsupport::TextCheck check;
        CDC* pDC = host->GetDC();
        chart->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        items.clear();
        const CRect rcPlot(pane.m_rect.left, pane.PlotTop(), pane.m_rect.right, pane.PlotBottom());
        int nFound = 0;
        for (const text_record::Event& e : check.Events()) {
            if (e.kind != text_record::EventKind::Text) continue;
            if (!rcPlot.PtInRect(CPoint(e.rect.center().x(), e.rect.center().y()))) continue;
            const std::string strText = e.text.GetString();
            const float fLabel = static_cast<float>(std::atof(strText.c_str()));
            const BOOL bHigh = std::fabs(fLabel - chart->m_pAdjBars[iHigh].m_fHigh) < 0.006f;
            const BOOL bLow = std::fabs(fLabel - chart->m_pAdjBars[iLow].m_fLow) < 0.006f;
            if (!bHigh && !bLow) continue;
            ++nFound;
            // No icon's pixel on the figure.
            for (int y = e.rect.top(); y <= e.rect.bottom(); ++y)
                for (int x = e.rect.left(); x <= e.rect.right(); ++x)
                    for (COLORREF cr : icons)
                        if (host->Pixel(x, y) == cr) {
                            ADD_FAILURE() << strText << ": an icon's pixel at " << x << "," << y;
                            y = e.rect.bottom() + 1;
                            x = e.rect.right() + 1;
                            break;
                        }
            // Near its bar: the figure's nearest edge within the short
            // leader's reach of the price it names.
            const int nBar = bHigh ? iHigh : iLow;
            const QPoint pt(chart->IndexToX(static_cast<short>(nBar)),
                            pane.ValueToY(bHigh ? chart->m_pAdjBars[nBar].m_fHigh : chart->m_pAdjBars[nBar].m_fLow,
                                          TRUE));
            const int dx = std::max({e.rect.left() - pt.x(), pt.x() - e.rect.right(), 0});
            const int dy = std::max({e.rect.top() - pt.y(), pt.y() - e.rect.bottom(), 0});
            EXPECT_LE(dx, 15 + 12 * 8) << strText << " stands " << dx << " px aside of its bar";
            EXPECT_LE(dy, std::max(2 * e.cell.height() + 10, (pane.PlotBottom() - pane.PlotTop()) / 6 + 5))
                << strText << " stands " << dy << " px above or below its price";
        }
        EXPECT_EQ(nFound, 2) << "the high and the low labels";
    });
}
