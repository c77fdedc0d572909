// The K-line chart over a stock's local bar file: loading and merging,
// coordinates both ways, the visible window and zooming, the sub-chart stack
// and its settings, the adjustment through the chart, and what it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AppFolderFixture.h"
#include "ChartTestSupport.h"
#include "MessageBoxRecorder.h"
#include "charts/history/ChartCommon.h"
#include "charts/history/HisPic.h"
#include "charts/history/HisPicChart.h"
#include "charts/history/TechPic.h"
#include "controls/ColorTable.h"
#include "dialogs/TimeStatDlg.h"
#include "data/BarFile.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

using namespace charttest;

namespace {

using HisPicTest = ChartTest;

TEST_F(HisPicTest, LocalBarsAreShownAndComputedAtOnce)
{
    auto chart = MakeChart(150);
    EXPECT_EQ(chart->m_nBarCount, 150);
    EXPECT_TRUE(chart->m_bLocalData);
    EXPECT_EQ(chart->m_nDataFirst, 0);
    EXPECT_EQ(chart->m_nDataEnd, 150);
    EXPECT_EQ(chart->m_nEndVisible, 150);
    EXPECT_EQ(chart->m_nFirstVisible, 50);
    // The sub-charts of the settings (defaults: SMX, NDB, XDT) and the VOL
    // appended to them; their indicators computed by the formula code.
    ASSERT_EQ(chart->m_charts.size(), 4u);
    EXPECT_EQ(chart->m_charts[0]->m_strIndicator, CString("SMX"));
    EXPECT_EQ(chart->m_charts[3]->m_strIndicator, CString("VOL"));
    const CIndicatorDef* pVol = chart->m_charts[3]->m_pIndicator.get();
    ASSERT_NE(pVol, nullptr);
    const CIndicatorLine* pLine = pVol->FindLine("VOLUME");
    ASSERT_NE(pLine, nullptr);
    ASSERT_EQ(pLine->m_bValid, 1);
    EXPECT_FLOAT_EQ(pLine->m_pValues[149], chart->m_pAdjBars[149].m_fVolume);
    // The requests went out: 11103 for the index, 11106 for the stock.
    CSockData* pBars = host->m_pSocket->GetSockData(chart->m_dwDataID);
    ASSERT_NE(pBars, nullptr);
    EXPECT_EQ(pBars->m_header.wType, MSG_STOCK_BARS);
    EXPECT_EQ(pBars->m_nBodyLen, 10);
    EXPECT_NE(host->m_pSocket->GetSockData(chart->m_dwIndexDataID), nullptr);
}

TEST_F(HisPicTest, CoordinatesBothWays)
{
    auto chart = MakeChart(150, 1000, 700);
    // 100 bars over a chart area of 1000 - 8 CW wide.
    const double w = chart->GetBarWidth();
    ASSERT_GT(w, 0);
    chart->m_nRightBlank = 0;
    struct Row
    {
        short index;
    } rows[] = {{50}, {51}, {75}, {120}, {149}};
    for (const Row& r : rows) {
        const int x = chart->IndexToX(r.index);
        EXPECT_EQ(x, chart->m_rcCharts.left + 1 + static_cast<int>(w * (r.index - 50 + 0.5)));
        EXPECT_EQ(chart->XToIndex(x), r.index) << r.index;
    }
    // Left of the window the bars before it, never before the first held
    // bar; right of the held bars the last one.
    EXPECT_EQ(chart->XToIndex(chart->m_rcCharts.left - 50), static_cast<int>(-51 / w + 50));
    EXPECT_EQ(chart->XToIndex(chart->m_rcCharts.left - 5000), 0);
    EXPECT_EQ(chart->XToIndex(chart->m_rcCharts.right + 500), 149);
    // Dates are the keys of the tools.
    const int x = chart->IndexToX(100);
    EXPECT_EQ(chart->XToData(x), chart->m_pAdjBars[100].m_nDate);
    EXPECT_EQ(chart->DataToX(chart->m_pAdjBars[100].m_nDate), x);
    EXPECT_EQ(chart->DataToX(19990101), 0);
    // Prices map through the price pane, both ways within a pixel's price.
    const int y = chart->PriceToY(11.0f);
    EXPECT_NEAR(chart->YToPrice(y), 11.0f, (chart->m_charts[0]->m_fMax - chart->m_charts[0]->m_fMin) / 100);
}

TEST_F(HisPicTest, NotFullWindowAndRightBlank)
{
    // 30 bars on a screen of 100: the window is 0..30, x right of the newest
    // bar reaches the held end + 9 (the blank slots).
    auto chart = MakeChart(30);
    EXPECT_EQ(chart->m_nFirstVisible, 0);
    EXPECT_EQ(chart->m_nEndVisible, 30);
    chart->m_nRightBlank = 0;
    EXPECT_EQ(chart->XToIndex(chart->IndexToX(38)), 38);
    EXPECT_EQ(chart->XToIndex(chart->IndexToX(60)), 29);
}

TEST_F(HisPicTest, ZoomsByTwoThirdsDownTo25)
{
    auto chart = MakeChart(150);
    chart->m_nVisible = 26;
    chart->ShowRangeStat(nullptr);
    EXPECT_EQ(chart->m_nVisible, 17);
    chart->m_nVisible = 25;
    chart->ShowRangeStat(nullptr);
    EXPECT_EQ(chart->m_nVisible, 25);
    // The keys zoom too, and the window stays on the newest bar.
    chart->m_nVisible = 100;
    chart->KeyDown(VK_UP);
    EXPECT_EQ(chart->m_nVisible, 66);
    EXPECT_EQ(chart->m_nEndVisible, 150);
    EXPECT_EQ(chart->m_nFirstVisible, 84);
}

TEST_F(HisPicTest, TinyPaneDividesByNoZeroWidth)
{
    auto chart = MakeChart(40, 5, 5);
    EXPECT_EQ(chart->XToIndex(3), chart->m_nFirstVisible + chart->m_nRightBlank);
    chart->Draw(host->GetDC(), TRUE);
    chart->m_nVisible = 0;
    EXPECT_EQ(chart->GetBarWidth(), 0);
    EXPECT_GE(chart->XToIndex(100), 0);
}

TEST_F(HisPicTest, SettingsRoundTripWithDefaultsAndClamps)
{
    // "ChartNum" 9 is used as 6, 0 as 1; a missing VOL is appended.
    WritePrivateProfileString("HisPic", "ChartNum", "9", "TVORK.ini");
    auto chart = std::make_unique<CHisPic>();
    chart->Init();
    EXPECT_EQ(chart->m_nChartNum, 6);
    EXPECT_EQ(chart->m_charts.size(), 6u) << "KDJ.. VOL is among the defaults";
    chart.reset();
    WritePrivateProfileString("HisPic", "ChartNum", "0", "TVORK.ini");
    chart = std::make_unique<CHisPic>();
    chart->Init();
    EXPECT_EQ(chart->m_nChartNum, 1);
    ASSERT_EQ(chart->m_charts.size(), 2u);
    EXPECT_EQ(chart->m_charts[1]->m_strIndicator, CString("VOL"));
    EXPECT_EQ(chart->m_charts[1]->m_nHeightWeight, 200);
    chart.reset();
    // "ChartNum" 2 with SMX and MACD gets a third sub-chart VOL of weight 200.
    WritePrivateProfileString("HisPic", "ChartNum", "2", "TVORK.ini");
    WritePrivateProfileString("HisPic", "Chart1", "SMX", "TVORK.ini");
    WritePrivateProfileString("HisPic", "Chart2", "MACD", "TVORK.ini");
    WritePrivateProfileString("HisPic", "Chart2H", "0", "TVORK.ini");
    WritePrivateProfileString("HisPic", "KLineType", "3", "TVORK.ini");
    chart = std::make_unique<CHisPic>();
    chart->Init();
    ASSERT_EQ(chart->m_charts.size(), 3u);
    EXPECT_EQ(chart->m_charts[1]->m_strIndicator, CString("MACD"));
    EXPECT_EQ(chart->m_charts[1]->m_nHeightWeight, 300) << "a weight of 0 takes its default";
    EXPECT_EQ(chart->m_charts[0]->m_nGridLines, 5);
    EXPECT_EQ(chart->m_charts[1]->m_nGridLines, 2);
    EXPECT_EQ(chart->m_nKLineType, 3);
    // Layout: 500, 300, 200 on an area 500 high give 250, 150, 100.
    chart->m_charts[1]->m_nHeightWeight = 300;
    chart->m_charts[0]->m_nHeightWeight = 500;
    chart->m_rcCharts = CRect(0, 0, 800, 500);
    chart->LayoutSubCharts();
    EXPECT_EQ(chart->m_charts[0]->m_rect.Height(), 250);
    EXPECT_EQ(chart->m_charts[1]->m_rect.Height(), 150);
    EXPECT_EQ(chart->m_charts[2]->m_rect.Height(), 100);
    ASSERT_EQ(chart->m_dragLines.size(), 2u);
    // Destruction writes nothing: the stack is the user's as it stands; the
    // volume pane added for lack of one comes again.
    std::string before, after;
    ASSERT_TRUE(ReadWholeFile("TVORK.ini", before));
    chart.reset();
    ASSERT_TRUE(ReadWholeFile("TVORK.ini", after));
    EXPECT_EQ(after, before);
    chart = std::make_unique<CHisPic>();
    chart->Init();
    ASSERT_EQ(chart->m_charts.size(), 3u);
    EXPECT_EQ(chart->m_charts[1]->m_strIndicator, CString("MACD"));
    EXPECT_EQ(chart->m_charts[2]->m_strIndicator, CString("VOL"));
    chart.reset();
    // The built-in set.
    chart = std::make_unique<CHisPic>();
    chart->m_bDefaultCharts = TRUE;
    chart->Init();
    ASSERT_EQ(chart->m_charts.size(), 4u);
    EXPECT_EQ(chart->m_charts[1]->m_strIndicator, CString("NDB"));
    EXPECT_EQ(chart->m_charts[3]->m_nHeightWeight, 200);
}

// The panes a user puts on the chart - indicators typed on it (one of the
// user's own formulas among them), closed, or a layout chosen - are the panes
// that come back, whether the chart is left for another screen and taken back
// (F10, Esc), replaced by another chart, or the program started again; the
// settings count every pane they name and name none past the count.
TEST_F(HisPicTest, ThePanesTheUserPutOnTheChartComeBack)
{
    auto* pOwn = new CIndicatorDef;
    pOwn->m_strName = "MYX";
    pOwn->m_strDesc = "我的指标";
    pOwn->AddLine("A", "MA(CLOSE,3)", 1);
    ASSERT_GE(GetDataTables().GetFormulas().AddFormula(pOwn), 0);
    auto panes = [](const CHisPic& c) {
        std::vector<CString> out;
        for (const CTechPic* p : c.m_charts) out.push_back(p->m_strIndicator);
        return out;
    };
    auto closeBox = [](CHisPic& c, const char* pszName) {
        for (CTechPic* p : c.m_charts)
            if (p->m_strIndicator == pszName) return c.LButtonUp(p->m_rcCloseBox.CenterPoint());
        ADD_FAILURE() << "no pane " << pszName;
    };
    struct Case
    {
        const char* pszName;
        std::function<void(CHisPic&)> act;
        std::vector<CString> shown;
        int nCount;                    // ChartNum kept
        std::vector<CString> after;    // what comes back when not the panes shown
        bool bLayoutKeys = false;      // a narrower layout chosen keeps the wider one's panes past the count
    };
    const std::vector<Case> cases = {
        {"an own formula typed", [](CHisPic& c) { c.OnKeyCode("MYX"); }, {"SMX", "NDB", "XDT", "MYX", "VOL"}, 4, {}},
        {"two typed", [](CHisPic& c) { c.OnKeyCode("KDJ"), c.OnKeyCode("MYX"); },
         {"SMX", "NDB", "XDT", "KDJ", "MYX", "VOL"}, 5, {}},
        {"a pane closed, one typed", [&](CHisPic& c) { closeBox(c, "NDB"), c.OnKeyCode("MACD"); },
         {"SMX", "XDT", "MACD", "VOL"}, 3, {}},
        // The stack always holds a volume pane: closed, it comes back last.
        {"the volume pane closed, one typed", [&](CHisPic& c) { closeBox(c, "VOL"), c.OnKeyCode("KDJ"); },
         {"SMX", "NDB", "KDJ", "XDT"}, 4, {"SMX", "NDB", "KDJ", "XDT", "VOL"}},
        {"six panes chosen, a seventh typed", [](CHisPic& c) { c.OnContextCommand(34126), c.OnKeyCode("MYX"); },
         {"SMX", "NDB", "XDT", "VOL", "KDJ", "MYX", "BIAS"}, 7, {}},
        {"one pane chosen, one typed", [](CHisPic& c) { c.OnContextCommand(34121), c.OnKeyCode("KDJ"); },
         {"SMX", "KDJ", "VOL"}, 2, {}, true},
    };
    enum Leave { RESTART, REPLACED, BACK_FROM_F10 };
    for (const Leave leave : {RESTART, REPLACED, BACK_FROM_F10}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pszName) + (leave == RESTART    ? ", after a restart"
                                                   : leave == REPLACED ? ", in the chart built in its place"
                                                                       : ", back from F10"));
            DeleteFile("TVORK.ini");
            auto chart = MakeChart(60);
            CDC* pDC = host->GetDC();
            chart->Draw(pDC, TRUE);
            host->ReleaseDC(pDC);
            c.act(*chart);
            ASSERT_EQ(panes(*chart), c.shown);
            std::unique_ptr<CHisPic> next;
            if (leave == RESTART) {
                chart.reset();
                next = MakeChart(60);
            } else if (leave == REPLACED) {
                chart->OnRetire();
                next = MakeChart(60);
                chart.reset();
            } else {
                // Taken back, the page's chart reads the panes kept.
                chart->Init();
                next = std::move(chart);
            }
            EXPECT_EQ(panes(*next), c.after.empty() ? c.shown : c.after);
            next.reset();
            // The count names every pane kept, and nothing stands past it but
            // what a wider layout chosen before named there.
            const int nCount = static_cast<int>(GetPrivateProfileInt("HisPic", "ChartNum", 0, "TVORK.ini"));
            EXPECT_EQ(nCount, c.nCount);
            if (c.bLayoutKeys) continue;
            for (int i = nCount + 1; i <= 7; ++i) {
                char buf[100] = {};
                CString strKey;
                strKey.Format("Chart%d", i);
                GetPrivateProfileString("HisPic", strKey, "", buf, sizeof(buf), "TVORK.ini");
                EXPECT_STREQ(buf, "") << strKey.GetString();
            }
        }
    }
}

// A change made on any of three open K-line charts - an indicator typed, the
// kind, a pane closed, the price pane's indicator chosen - is kept at once
// and shown by the others (the compact chart's price pane too), and freeing
// the charts, newest or oldest first, writes no older stack over it.
TEST_F(HisPicTest, TheLastChangeOnAnyChartIsKeptAndFollowedWhateverTheOrderOfFreeing)
{
    auto panes = [](const CHisPic& c) {
        std::vector<CString> out;
        for (const CTechPic* p : c.m_charts) out.push_back(p->m_strIndicator);
        out.emplace_back(std::to_string(c.m_nKLineType).c_str());
        return out;
    };
    auto kept = [] {
        std::vector<CString> out;
        const int nCount = static_cast<int>(GetPrivateProfileInt("HisPic", "ChartNum", 0, "TVORK.ini"));
        for (int i = 1; i <= nCount; ++i) {
            CString strKey;
            strKey.Format("Chart%d", i);
            char buf[100] = {};
            GetPrivateProfileString("HisPic", strKey, "", buf, sizeof(buf), "TVORK.ini");
            out.emplace_back(buf);
        }
        out.emplace_back(std::to_string(GetPrivateProfileInt("HisPic", "KLineType", 0, "TVORK.ini")).c_str());
        return out;
    };
    for (const bool bNewestFirst : {true, false}) {
        SCOPED_TRACE(bNewestFirst ? "the newest freed first" : "the oldest freed first");
        DeleteFile("TVORK.ini");
        std::vector<std::unique_ptr<CHisPic>> charts;
        for (int i = 0; i < 3; ++i) charts.push_back(MakeChart(60));
        CHisPicChart compact(600000);
        compact.Init();
        CDC* pDC = host->GetDC();
        for (auto& c : charts) c->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);

        charts[2]->OnKeyCode("KDJ");
        charts[2]->OnKeyCode("P");
        ASSERT_EQ(panes(*charts[2]), (std::vector<CString>{"SMX", "NDB", "XDT", "KDJ", "VOL", "3"}));
        for (int i : {0, 1}) EXPECT_EQ(panes(*charts[static_cast<size_t>(i)]), panes(*charts[2])) << i;
        EXPECT_EQ(kept(), (std::vector<CString>{"SMX", "NDB", "XDT", "KDJ", "3"}));

        // A pane closed on the oldest chart.
        for (CTechPic* p : charts[0]->m_charts)
            if (p->m_strIndicator == "NDB") {
                charts[0]->LButtonUp(p->m_rcCloseBox.CenterPoint());
                break;
            }
        ASSERT_EQ(panes(*charts[0]), (std::vector<CString>{"SMX", "XDT", "KDJ", "VOL", "3"}));
        for (int i : {1, 2}) EXPECT_EQ(panes(*charts[static_cast<size_t>(i)]), panes(*charts[0])) << i;

        // The price pane's indicator chosen on the middle one: the compact
        // chart's price pane shows it too.
        ASSERT_TRUE(charts[1]->ChooseIndicatorOn(charts[1]->m_charts[0], "MA"));
        const std::vector<CString> last = panes(*charts[1]);
        ASSERT_EQ(last, (std::vector<CString>{"MA", "XDT", "KDJ", "VOL", "3"}));
        for (int i : {0, 2}) EXPECT_EQ(panes(*charts[static_cast<size_t>(i)]), last) << i;
        ASSERT_EQ(compact.m_charts.size(), 1u);
        EXPECT_EQ(compact.m_charts[0]->m_strIndicator, CString("MA"));

        const std::vector<CString> keptLast = kept();
        EXPECT_EQ(keptLast, (std::vector<CString>{"MA", "XDT", "KDJ", "3"}));
        if (bNewestFirst) std::reverse(charts.begin(), charts.end());
        for (auto& c : charts) c.reset();
        EXPECT_EQ(kept(), keptLast);
        EXPECT_EQ(panes(*MakeChart(60)), last) << "a chart built afterwards";
    }
}

// A change the settings cannot take is told at once; the other charts keep
// the panes the settings hold.
TEST_F(HisPicTest, AChangeThatCannotBeKeptIsTold)
{
    DeleteFile("TVORK.ini");
    auto changed = MakeChart(60);
    auto other = MakeChart(60);
    const std::vector<CTechPic*> before = other->m_charts;
    testsupport::MessageBoxRecorder boxes;
    {
        ScopedWriteFault full(WriteFault::DiskFull, std::string());
        changed->OnKeyCode("KDJ");
    }
    EXPECT_EQ(boxes.Texts(), std::vector<CString>{"保存设置出错，操作失败！"});
    EXPECT_EQ(changed->m_charts.size(), 5u) << "the chart shows what the user did";
    EXPECT_EQ(other->m_charts, before) << "the other chart was not built again";
    EXPECT_EQ(GetPrivateProfileInt("HisPic", "ChartNum", 0, "TVORK.ini"), 0u);
}

TEST_F(HisPicTest, CompactChartHasThePricePaneAndWritesNoSettings)
{
    WritePrivateProfileString("HisPic", "Chart1", "KDJ", "TVORK.ini");
    const std::string before = [&] {
        std::string s;
        ReadWholeFile("TVORK.ini", s);
        return s;
    }();
    {
        CGoods* pStock = AddStock(600000, "浦发银行", 10.0f);
        (void)pStock;
        CHisPicChart chart(600000);
        chart.Init();
        ASSERT_EQ(chart.m_charts.size(), 1u);
        ASSERT_NE(chart.m_charts[0]->m_pIndicator, nullptr);
        EXPECT_EQ(chart.m_charts[0]->GetKind(), KIND_KLINE) << "a sub-chart indicator still shows bars";
        chart.SetRect(0, 0, 600, 300);
        EXPECT_EQ(chart.m_charts[0]->m_rect.bottom, chart.m_rcCharts.bottom);
    }
    std::string after;
    ReadWholeFile("TVORK.ini", after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(CHisPic::OverlayCommandOf("MA"), 34314);
    EXPECT_EQ(CHisPic::OverlayCommandOf("SMX"), 34317);
    EXPECT_EQ(CHisPic::OverlayCommandOf("KDJ"), 34310);
}

TEST_F(HisPicTest, PeriodsAndAdjustmentThroughTheChart)
{
    auto chart = MakeChart(60);
    const float fRaw = chart->m_pAdjBars[10].m_fClose;
    // An ex-rights event on bar 30: 前复权 moves the bars before it.
    ExRightRecord rec{};
    rec.m_nCode = 600000;
    rec.m_nDate = chart->m_pBars[30].m_nDate;
    rec.m_nBonusShares = 500;
    chart->m_exRights.InsertSorted(rec);
    chart->SetAdjustMode(1);
    EXPECT_NEAR(chart->m_pAdjBars[10].m_fClose, fRaw / 1.5f, 1e-4);
    EXPECT_FLOAT_EQ(chart->m_pAdjBars[40].m_fClose, chart->m_pBars[40].m_fClose);
    EXPECT_FLOAT_EQ(chart->m_pBars[10].m_fClose, fRaw) << "the raw bars stay";
    chart->SetAdjustMode(0);
    EXPECT_FLOAT_EQ(chart->m_pAdjBars[10].m_fClose, fRaw);
    // A suspended day is drawn at the close before it.
    chart->m_pBars[20].m_fOpen = chart->m_pBars[20].m_fHigh = chart->m_pBars[20].m_fLow = chart->m_pBars[20].m_fClose = 0;
    chart->Recalc(chart->m_nDataFirst, chart->m_nDataEnd, FALSE, FALSE);
    EXPECT_FLOAT_EQ(chart->m_pAdjBars[20].m_fClose, chart->m_pAdjBars[19].m_fClose);
    // Another period: the bars reset and the local weekly file is read (none).
    chart->SetPeriod(PERIOD_WEEK);
    EXPECT_EQ(chart->m_nPeriod, PERIOD_WEEK);
    EXPECT_EQ(chart->m_nBarCount, -1);
    CSockData* pBars = host->m_pSocket->GetSockData(chart->m_dwDataID);
    ASSERT_NE(pBars, nullptr);
    EXPECT_EQ(pBars->m_pBody[5], PERIOD_WEEK);
}

TEST_F(HisPicTest, DrawsCandlesInTheRiseAndFallColoursWithDateAxis)
{
    auto chart = MakeChart(120);
    chart->m_nKLineType = KIND_KLINE;
    chart->LoadSettings(FALSE);
    chart->SetRect(0, 0, 1000, 700);
    chart->Recalc(chart->m_nDataFirst, chart->m_nDataEnd, TRUE, FALSE);
    CDC* pDC = host->GetDC();
    chart->Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    host->SaveImage("kline_unit.png");
    // Find a rising and a falling bar in view and check their body colours.
    int nRise = 0, nFall = 0;
    for (int i = chart->m_nFirstVisible; i < chart->m_nEndVisible; ++i) {
        const BarRecord& b = chart->m_pAdjBars[i];
        const int x = chart->IndexToX(static_cast<short>(i));
        const int yMid = (chart->m_charts[0]->ValueToY(b.m_fOpen, TRUE) + chart->m_charts[0]->ValueToY(b.m_fClose, TRUE)) / 2;
        const int w = static_cast<int>(chart->GetBarWidth() / 2.75);
        if (b.m_fClose < b.m_fOpen - 0.05f && host->Pixel(x - w + 1, yMid) == g_colorTable[20]) ++nFall;
        // A rising bar is hollow: its frame's left edge has the rise colour.
        if (b.m_fClose > b.m_fOpen + 0.05f && host->Pixel(x - w, yMid) == g_colorTable[19]) ++nRise;
    }
    EXPECT_GT(nRise, 5);
    EXPECT_GT(nFall, 5);
}

TEST_F(HisPicTest, ARangeStatisticsDragOpensThePopupOverTheVisibleBars)
{
    auto chart = MakeChart(150);
    chart->m_bRangeStat = TRUE;
    short nStart = -1, nEnd = -1, nCount = 0;
    int nFirst = -1, nViewEnd = -1, nLimit = 0;
    SetDialogShownHook([&](CDialog* p) {
        auto* pDlg = dynamic_cast<CTimeStatDlg*>(p);
        if (!pDlg) return;
        nStart = pDlg->m_block.m_nStart;
        nEnd = pDlg->m_block.m_nEnd;
        nCount = pDlg->m_block.m_nCount;
        nFirst = pDlg->m_block.m_nFirstIndex;
        nViewEnd = pDlg->m_block.m_nViewEnd;
        nLimit = pDlg->m_block.m_nLimit;
        pDlg->EndDialog(IDCANCEL);
    });
    const CRect range(chart->IndexToX(60), 0, chart->IndexToX(70), 10);
    chart->ShowRangeStat(&range);
    // An end beyond the visible bars becomes the last one.
    const CRect wide(chart->IndexToX(140), 0, chart->m_rect.right + 50, 10);
    short nWideEnd = -1;
    SetDialogShownHook([&](CDialog* p) {
        if (auto* pDlg = dynamic_cast<CTimeStatDlg*>(p)) {
            nWideEnd = pDlg->m_block.m_nEnd;
            pDlg->EndDialog(IDCANCEL);
        }
    });
    chart->ShowRangeStat(&wide);
    SetDialogShownHook(nullptr);
    EXPECT_EQ(nCount, 100);
    EXPECT_EQ(nFirst, 50);
    EXPECT_EQ(nViewEnd, 150);
    EXPECT_EQ(nLimit, 1);
    EXPECT_EQ(nStart, 10);
    EXPECT_EQ(nEnd, 20);
    EXPECT_EQ(nWideEnd, 99);
}

}  // namespace
