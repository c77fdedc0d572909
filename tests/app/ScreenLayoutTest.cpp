// The pages at the sizes the program lays them out: the main frame full
// screen, in its restored (centred) geometry and at the smallest client area
// it allows under a window manager's frame, on the screen the test runs on
// (CTest runs it on 1024x768, 1366x768, 1280x1024, 1920x1080 and 2560x1440
// screens of the offscreen platform), logged in against the simulator as a
// ten-level subscriber. At each, the single-stock page (tick list, order
// queue, the unusual-movement side list, the tab strips and the ticker's
// broadcast line), the market-index page, the market overview with its
// ranking tables filled and the quote list's tab strip are painted by the
// view, and their texts checked: no stock name is cut and nothing prints over
// anything else.
#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>

#include "BlockTestHost.h"
#include "LayoutFixture.h"
#include "ShellTestSupport.h"
#include "app/StockApp.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/BackingImage.h"
#include "platform/Dc.h"
#include "platform/Gbk.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/QuoteCell.h"
#include "charts/history/HisPicChart.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "level2/BigTradeListBlock.h"
#include "level2/OrderSizeBlock.h"
#include "level2/PriceTableBlock.h"
#include "level2/tick/TickTrades.h"
#include "blocks/IndexTickerBlock.h"
#include "blocks/RankTableBlock.h"
#include "blocks/StockListBlock.h"
#include "level2/L2Common.h"
#include "level2/L2RankBlock.h"
#include "level2/tick/SBarBlock2.h"
#include "level2/tick/AlertBlocks.h"
#include "net/AppSession.h"
#include "net/SecretSetting.h"
#include "news/F10BaseBlock.h"
#include "news/NewsTabBlock.h"
#include "news/TxtBlock.h"
#include "pages/IndexTrendPage.h"
#include "pages/MarketOverviewBlock.h"
#include "pages/PicBlock.h"
#include "pages/PicTabBlock.h"

using namespace shelltest;

namespace {

class ScreenLayout : public LayoutFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The program's own formulas, as an installed client has them: the
        // small K-line chart draws its price pane's indicator.
        ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
        ASSERT_NO_FATAL_FAILURE(StartMarketOnline());
        // A ten-level subscriber: the stock page shows its Level-2 panels.
        GetAppSession().m_bFree = FALSE;
    }

};

}  // namespace

TEST_F(ScreenLayout, PagesPrintNothingOverAnythingAndNamesWhole)
{
    const CRect rcScreen = CMainFrame::FullGeometry();
    if (rcScreen.Width() < 1024 || rcScreen.Height() < 768) GTEST_SKIP() << "a screen below 1024x768";
    CChildView* v = View();
    const CRect rcCentred = CMainFrame::CentredGeometry();
    const struct
    {
        const char* pszName;
        BOOL bMaximized;
        BOOL bShrunk;  // by a window manager's frame
    } placements[] = {
        {"", TRUE, FALSE},
        {"_restored", FALSE, FALSE},
        {"_framed", FALSE, TRUE},
    };
    for (const auto& placement : placements) {
        const BOOL bRestored = !placement.bMaximized;
        if (m_pFrame->m_bMaximized == bRestored) m_pFrame->ToggleWindowSize();
        ASSERT_EQ(m_pFrame->m_bMaximized, !bRestored);
        QApplication::sendPostedEvents();
        CRect rcWindow;
        m_pFrame->GetWindowRect(&rcWindow);
        const CRect rcFrame = bRestored ? rcCentred : rcScreen;
        ASSERT_EQ(rcWindow.Width(), rcFrame.Width());
        ASSERT_EQ(rcWindow.Height(), rcFrame.Height());
        if (placement.bShrunk) ShrinkViewByWindowManagerFrame(v);
        CRect rcView;
        v->GetClientRect(&rcView);
        const std::string strName = std::to_string(rcScreen.Width()) + "x" + std::to_string(rcScreen.Height()) +
                                    placement.pszName;
        SCOPED_TRACE(strName + " (view " + std::to_string(rcView.Width()) + "x" + std::to_string(rcView.Height()) +
                     ")");

        // The single-stock page of a Shanghai stock with the unusual
        // movements at its side.
        v->RunKeyCommand("0600000");
        auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
        ASSERT_NE(pPage, nullptr);
        ASSERT_TRUE(pPage->IsLevel2Layout());
        pPage->SetSidePanel(4);
        auto* pAlerts = dynamic_cast<CBigOrderAlertBlock*>(pPage->m_pSidePanel);
        ASSERT_NE(pAlerts, nullptr);
        ASSERT_TRUE(Pump([&] { return pAlerts->m_events.size() >= 3; }, 20000)) << "events of the day";
        ASSERT_TRUE(Pump([&] { return pPage->m_pRankPanel && pPage->m_pRankPanel->m_queue[1].nLevels > 0; }, 20000));
        blocktest::DrawnTexts drawn;
        PaintView(drawn);
        const CRect rcSide = pAlerts->m_rect;
        std::printf("%s: side list %ld px wide\n", strName.c_str(), static_cast<long>(rcSide.Width()));
        int nNames = 0;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            if (!rcSide.PtInRect(drawn.rects[i].CenterPoint())) continue;
            for (const auto& e : pAlerts->m_events) {
                const CGoods* pGoods = GetDataTables().FindStock(static_cast<int>(e->m_dwValue / 1000));
                if (!pGoods || drawn.texts[i] != pGoods->GetName()) continue;
                ++nNames;
                EXPECT_LE(drawn.widths[i], drawn.rects[i].Width()) << "a name cut: " << GbkToQString(drawn.texts[i]).toStdString();
                break;
            }
        }
        EXPECT_GT(nNames, 0) << "names shown";
        EXPECT_EQ(drawn.Overprinted(rcSide), std::vector<std::string>{}) << "the side list";
        EXPECT_EQ(drawn.Overprinted(pPage->m_pRankPanel->m_rect), std::vector<std::string>{}) << "the order queue";
        ASSERT_NE(pPage->m_quote10, nullptr);
        EXPECT_EQ(drawn.Overprinted(pPage->m_quote10->m_rect), std::vector<std::string>{}) << "the ten-level board";
        // The panel's market-wide rankings: every shown column's caption
        // whole in its column (in a lower face where the view's is too wide,
        // the columns that find no room left out), on every panel but one
        // narrower than the least face needs, which cuts them to whole
        // characters inside their columns.
        CL2RankBlock* pRankPanel = pPage->m_pRankPanel;
        std::printf("%s: ranking panel %ld px wide, captions %s\n", strName.c_str(),
                    static_cast<long>(pRankPanel->m_rect.Width()), pRankPanel->m_bCaptionsFit ? "whole" : "cut");
        if (pRankPanel->m_rect.Width() >= 560) {
            EXPECT_TRUE(pRankPanel->m_bCaptionsFit);
        }
        for (int nTab = 0; nTab < L2_TAB_QUEUE; ++nTab) {
            pRankPanel->SelectTab(nTab);
            EXPECT_TRUE(Pump([&] { return pRankPanel->m_bArrived[nTab] != FALSE; }, 20000)) << "the tab's ranking";
            PaintView(drawn);
            SCOPED_TRACE(GbkToUtf8(std::string_view(GetRankTabInfo(nTab).pszCaption)));
            for (int k = 0; k < 2; ++k) {
                const RankTableLayout& lay = pRankPanel->Layout(nTab, k);
                int x = lay.nLeft;
                for (size_t c = 0; c < std::min(lay.nShown, lay.captions.size()); ++c) {
                    const CString strCaption = lay.captions[c];
                    const int nRight = lay.rights[c];
                    if (!strCaption.IsEmpty()) {
                        // The caption, or with captions cut a whole-character start of it.
                        auto isCaption = [&](const CString& str) {
                            return str == strCaption ||
                                   (!pRankPanel->m_bCaptionsFit && !str.IsEmpty() &&
                                    strCaption.Left(str.GetLength()) == str && CutGbkText(str, str.GetLength()) == str);
                        };
                        size_t i = 0;
                        while (i < drawn.texts.size() &&
                               !(isCaption(drawn.texts[i]) && drawn.rects[i].left >= x && drawn.rects[i].right <= nRight &&
                                 pRankPanel->m_rect.PtInRect(drawn.rects[i].CenterPoint())))
                            ++i;
                        ASSERT_LT(i, drawn.texts.size()) << GbkToUtf8(strCaption) << " drawn in its column";
                        EXPECT_LE(drawn.widths[i], drawn.rects[i].Width())
                            << GbkToUtf8(strCaption) << " cut, table " << k << " of " << lay.nLeft << ".."
                            << lay.rights.back();
                        // The rows' texts under it: inside the column, none
                        // into the next, and aligned left no further left
                        // than the caption starts.
                        const int nCaptionLeft = drawn.rects[i].left;
                        const int nRowsTop = pRankPanel->m_rect.top + 2 * L2ListCellHeight();
                        const CRect rcRows(x, nRowsTop, nRight, pRankPanel->m_rect.bottom - 21);
                        int nInside = 0;
                        EXPECT_EQ(drawn.InkedOutside(rcRows, 0, &nInside), std::vector<std::string>{})
                            << GbkToUtf8(strCaption) << "'s rows, table " << k;
                        for (size_t j = 0; j < drawn.texts.size(); ++j)
                            if (rcRows.PtInRect(drawn.rects[j].CenterPoint()) && !(drawn.formats[j] & (DT_CENTER | DT_RIGHT))) {
                                EXPECT_GE(drawn.rects[j].left, nCaptionLeft)
                                    << GbkToUtf8(drawn.texts[j]) << " starts left of " << GbkToUtf8(strCaption);
                            }
                    }
                    x = nRight;
                }
            }
        }
        pRankPanel->SelectTab(L2_TAB_QUEUE);

        // The market-index page of the Shanghai composite.
        v->RunKeyCommand("03");
        auto* pIndex = dynamic_cast<CIndexTrendBlock*>(v->m_pBlock);
        ASSERT_NE(pIndex, nullptr);
        ASSERT_TRUE(Pump([&] { return GetDataTables().FindStock(1) && GetDataTables().FindStock(1)->m_nReportDate != 0; }, 20000));
        PaintView(drawn);
        ASSERT_GE(pIndex->m_children.size(), 3u);
        CRect rcColumn = pIndex->m_children[0]->m_rect;
        rcColumn.UnionRect(rcColumn, pIndex->m_children[2]->m_rect);
        EXPECT_EQ(drawn.Overprinted(rcColumn), std::vector<std::string>{}) << "the index page's side table";
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/layout_index_" + strName + ".png"));
        // The page with its tick list at the side: prices apart from their
        // volumes, the order queue's tabs apart from the page's tab bar, the
        // broadcast line clear of the panes at its right.
        v->RunKeyCommand("0600000");
        pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
        ASSERT_NE(pPage, nullptr);
        pPage->SetSidePanel(0);
        auto* pTicks = dynamic_cast<CSBarBlock2*>(pPage->m_pSidePanel);
        ASSERT_NE(pTicks, nullptr);
        ASSERT_TRUE(Pump([&] { return pTicks->m_tickList.m_ticks.size() >= 3; }, 20000)) << "ticks of the day";
        PaintView(drawn);
        EXPECT_EQ(drawn.Overprinted(pTicks->m_rect), std::vector<std::string>{}) << "the tick list";
        ASSERT_NE(pPage->m_pRankPanel, nullptr);
        ASSERT_NE(pPage->m_pTabBar, nullptr);
        const CRect& rcRank = pPage->m_pRankPanel->m_rect;
        const CRect rcStrips(rcRank.left, rcRank.bottom - 21, pPage->m_pTabBar->m_rect.right, pPage->m_rect.bottom);
        EXPECT_EQ(drawn.Overprinted(rcStrips), std::vector<std::string>{}) << "the tab strips";
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            if (drawn.texts[i] == "个股资讯" || drawn.texts[i] == "委托队列") {
                EXPECT_LE(drawn.rects[i].right, pPage->m_pTabBar->m_rect.left) << "a tab under the tab bar";
            }
        }
        auto* pTicker = dynamic_cast<CIndexTickerBlock*>(v->m_tickerBlock.get());
        ASSERT_NE(pTicker, nullptr);
        ASSERT_NE(pTicker->m_pBroadcast, nullptr);
        const CRect rcPanes(pTicker->m_rect.left, pTicker->m_pBroadcast->m_rect.top, pTicker->m_rect.right,
                            pTicker->m_rect.bottom);
        EXPECT_EQ(drawn.Overprinted(rcPanes), std::vector<std::string>{}) << "the broadcast line and its neighbours";
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/layout_stock_" + strName + ".png"));

        // The tab panel under the quote board: the 日线 chart's price scale
        // (its labels printed over each other in a low panel) and the 财务
        // rows with the advice (cut at the panel's bottom mid-word): every
        // text whole, inside the panel and apart.
        for (int nTab : {1, 3}) {
            SCOPED_TRACE(GbkToUtf8(CString(nTab == 1 ? "日线" : "财务")));
            pPage->SetViewTab(nTab);
            ASSERT_NE(pPage->m_pTabPanel, nullptr);
            const CGoods* pGoods = GetDataTables().FindStock(static_cast<int>(pPage->m_nStockId));
            ASSERT_NE(pGoods, nullptr);
            if (dynamic_cast<CHisPicChart*>(pPage->m_pTabPanel)) {
                // The daily bars in, their price scale drawn.
                ASSERT_TRUE(Pump([&] {
                    PaintView(drawn);
                    int nLabels = 0;
                    const CRect& rc = pPage->m_pTabPanel->m_rect;
                    for (size_t i = 0; i < drawn.texts.size(); ++i)
                        if (rc.PtInRect(drawn.rects[i].CenterPoint()) && drawn.texts[i].Find('.') > 0) ++nLabels;
                    return nLabels >= 2;
                }, 20000)) << "the daily bars' scale";
            } else {
                ASSERT_NE(dynamic_cast<CF10BaseBlock*>(pPage->m_pTabPanel), nullptr);
                ASSERT_TRUE(Pump([&] { return pGoods->m_nReportDate != 0 && !pGoods->m_strAdvice.IsEmpty(); }, 20000))
                    << "the basic figures";
            }
            PaintView(drawn);
            const CRect rcPanel = pPage->m_pTabPanel->m_rect;
            std::printf("%s: tab panel %d %ldx%ld\n", strName.c_str(), nTab, static_cast<long>(rcPanel.Width()),
                        static_cast<long>(rcPanel.Height()));
            int nInside = 0;
            EXPECT_EQ(drawn.InkedOutside(rcPanel, 0, &nInside), std::vector<std::string>{});
            EXPECT_GE(nInside, 3) << "the panel's texts";
            EXPECT_EQ(drawn.Overprinted(rcPanel), std::vector<std::string>{});
            std::string strAdvice;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                if (!rcPanel.PtInRect(drawn.rects[i].CenterPoint())) continue;
                EXPECT_LE(drawn.widths[i], drawn.rects[i].Width()) << "cut: " << GbkToUtf8(drawn.texts[i]);
                if (nTab == 3 && drawn.rects[i].top >= drawn.RectOf("操作建议").top) strAdvice += drawn.texts[i].str();
            }
            if (nTab == 3) {
                // Whole, line after line, or left out where the panel is too
                // low for it (it ended mid-word at the panel's bottom).
                const std::string strCaption = "操作建议";
                EXPECT_TRUE(strAdvice == strCaption + pGoods->m_strAdvice.str() || strAdvice == strCaption)
                    << GbkToUtf8(CString(strAdvice));
                if (rcPanel.Height() >= 170) {
                    EXPECT_EQ(strAdvice, strCaption + pGoods->m_strAdvice.str()) << "room for the advice";
                }
            }
            View()->GetBackingImage()->GetImage().save(QString::fromStdString(
                blocktest::TestOutputFolder() + "/layout_tab" + std::to_string(nTab) + "_" + strName + ".png"));
        }
        pPage->SetViewTab(0);

        // The big-trade list at the side: each row's time, price and volume
        // whole and apart (a restored 1024x768 window cut times to
        // "14:56:4" and printed prices over the volumes' leading digits).
        pPage->SetSidePanel(3);
        auto* pBig = dynamic_cast<CBigTradeListBlock*>(pPage->m_pSidePanel);
        ASSERT_NE(pBig, nullptr);
        ASSERT_TRUE(Pump([&] { return pBig->m_listTrades.size() >= 3; }, 20000)) << "big trades of the day";
        PaintView(drawn);
        {
            const CRect rcRows(pBig->m_rect.left, pBig->m_rcScroll.top, pBig->m_rcScroll.left, pBig->m_rect.bottom);
            std::printf("%s: big-trade list %ld px wide\n", strName.c_str(), static_cast<long>(rcRows.Width()));
            int nRowTexts = 0, nTimes = 0;
            EXPECT_EQ(drawn.InkedOutside(rcRows, 0, &nRowTexts), std::vector<std::string>{}) << "the big trades";
            EXPECT_EQ(drawn.Overprinted(rcRows), std::vector<std::string>{}) << "the big trades";
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                if (!rcRows.PtInRect(drawn.rects[i].CenterPoint())) continue;
                EXPECT_LE(drawn.widths[i], drawn.rects[i].Width()) << "cut: " << GbkToUtf8(drawn.texts[i]);
                if (drawn.texts[i].Find(':') < 0) continue;
                bool bTrade = false;
                for (const BigOrderRecord& r : pBig->m_arrShown)
                    bTrade = bTrade || drawn.texts[i] == " " + TradeTimeText(r.nTime, TRUE) ||
                             drawn.texts[i] == " " + TradeTimeText(r.nTime, FALSE);
                EXPECT_TRUE(bTrade) << "a time of no trade: " << GbkToUtf8(drawn.texts[i]);
                ++nTimes;
            }
            EXPECT_GE(nRowTexts, 3 * 3) << "price and volume of three trades at least";
            EXPECT_GT(nTimes, 0) << "the trades' times";
        }
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/layout_bigtrades_" + strName + ".png"));

        // The 分价 and 龙虎 side panels: their details and legend lines apart,
        // each whole inside the panel.
        for (int nPanel : {1, 2}) {
            SCOPED_TRACE(nPanel == 1 ? "分价" : "龙虎");
            pPage->SetSidePanel(nPanel);
            CBlockBase* pSide = pPage->m_pSidePanel;
            ASSERT_NE(pSide, nullptr);
            if (auto* pBars = dynamic_cast<CPriceBarBlock*>(pSide)) {
                ASSERT_TRUE(Pump([&] { return pBars->GetLevelCount() >= 3; }, 20000)) << "the day's levels";
            } else {
                auto* pPie = dynamic_cast<COrderSizeBlock*>(pSide);
                ASSERT_NE(pPie, nullptr);
                ASSERT_TRUE(Pump([&] { return pPie->Total() > 0.0001; }, 20000)) << "the day's orders";
            }
            PaintView(drawn);
            std::printf("%s: side panel %d %ldx%ld\n", strName.c_str(), nPanel, static_cast<long>(pSide->m_rect.Width()),
                        static_cast<long>(pSide->m_rect.Height()));
            // The lines' boxes (the text's width by its face's height) apart
            // by a whole pixel: glyphs of these faces fill their height.
            std::vector<CRect> boxes;
            std::vector<CString> lines;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                if (!pSide->m_rect.PtInRect(drawn.rects[i].CenterPoint()) || !(drawn.formats[i] & DT_SINGLELINE)) continue;
                const CRect& rc = drawn.rects[i];
                EXPECT_LE(drawn.widths[i], rc.Width()) << "cut: " << GbkToUtf8(drawn.texts[i]);
                const int w = drawn.widths[i], h = drawn.heights[i];
                const int x = drawn.formats[i] & DT_RIGHT ? rc.right - w
                              : drawn.formats[i] & DT_CENTER ? rc.left + (rc.Width() - w) / 2 : rc.left;
                const int y = drawn.formats[i] & DT_VCENTER ? rc.top + (rc.Height() - h) / 2 : rc.top;
                EXPECT_GE(x, pSide->m_rect.left) << GbkToUtf8(drawn.texts[i]);
                EXPECT_LE(x + w, pSide->m_rect.right) << GbkToUtf8(drawn.texts[i]);
                boxes.emplace_back(x, y, x + w, y + h);
                lines.push_back(drawn.texts[i]);
            }
            for (size_t a = 0; a < boxes.size(); ++a)
                for (size_t b = a + 1; b < boxes.size(); ++b) {
                    CRect rcBoth;
                    if (!(lines[a] == lines[b] && boxes[a] == boxes[b]) && rcBoth.IntersectRect(boxes[a], boxes[b])) {
                        ADD_FAILURE() << GbkToUtf8(lines[a]) << " over " << GbkToUtf8(lines[b]);
                    }
                }
            View()->GetBackingImage()->GetImage().save(QString::fromStdString(
                blocktest::TestOutputFolder() + "/layout_side" + std::to_string(nPanel) + "_" + strName + ".png"));
        }

        // The intraday chart's 大单流向 pane: its scale labels apart, whole
        // and inside the pane (five of them overprinted in a low one).
        ASSERT_EQ(pPage->m_nChartMode, 0);
        auto* pMinute = dynamic_cast<CMinuteChartBlock*>(pPage->GetChart());
        ASSERT_NE(pMinute, nullptr);
        m_pFrame->SendCommand(34125);
        ASSERT_EQ(pMinute->m_nLayoutMode, 10);
        CBigOrderFlowPane& flow = pMinute->m_bigOrderPane;
        ASSERT_TRUE(Pump([&] {
            return std::any_of(flow.m_records.begin(), flow.m_records.end(),
                               [](const BigOrderFlowRecord& r) { return r.time > 0; });
        }, 20000)) << "the day's flow";
        PaintView(drawn);
        {
            const CRect rcLabels(pMinute->m_rect.left, flow.m_rect.top, flow.m_rect.left, flow.m_rect.bottom);
            std::printf("%s: flow pane %ld px high\n", strName.c_str(), static_cast<long>(flow.m_rect.Height()));
            EXPECT_EQ(drawn.Overprinted(rcLabels), std::vector<std::string>{}) << "the flow pane's scale";
            int nLabels = 0;
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                if (!rcLabels.PtInRect(drawn.rects[i].CenterPoint())) continue;
                ++nLabels;
                EXPECT_LE(drawn.widths[i], drawn.rects[i].Width()) << "cut: " << GbkToUtf8(drawn.texts[i]);
                EXPECT_LE(drawn.rects[i].bottom, flow.m_rect.bottom) << GbkToUtf8(drawn.texts[i]);
            }
            EXPECT_GE(nLabels, 2) << "the caption and the scale's magnitude";
        }
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/layout_flow_" + strName + ".png"));
        m_pFrame->SendCommand(34121);

        // The F10 page's quote strip shows the price and its percentage
        // apart, as maximised (at 1024 wide, not maximised, it left the
        // percentage out).
        v->RunKeyCommand("10");
        auto* pF10 = dynamic_cast<CTxtBlock*>(v->m_pBlock);
        ASSERT_NE(pF10, nullptr);
        ASSERT_NE(pF10->m_pQuote, nullptr);
        CIndexQuoteBlock* pStrip = pF10->m_pQuote.get();
        ASSERT_EQ(pStrip->m_arCells.size(), 2u);
        ASSERT_TRUE(Pump([&] { return pStrip->m_arCells[0]->m_fValue > 0; }, 20000)) << "the strip's price";
        PaintView(drawn);
        const CRect rcStrip(pStrip->m_rect.left, pStrip->m_rect.top - 36, pStrip->m_rect.right, pStrip->m_rect.bottom);
        EXPECT_GT(pStrip->m_arCells[1]->m_rect.Width(), 0) << "涨跌幅 left out";
        int nPercent = 0;
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            if (!rcStrip.PtInRect(drawn.rects[i].CenterPoint())) continue;
            if (drawn.texts[i].Left(1) == "(") ++nPercent;
            EXPECT_LE(drawn.widths[i], drawn.rects[i].Width()) << "cut: " << GbkToUtf8(drawn.texts[i]);
        }
        EXPECT_EQ(nPercent, 1) << "the percentage in the strip";
        EXPECT_EQ(drawn.Overprinted(rcStrip), std::vector<std::string>{}) << "the F10 quote strip";
        int nInStrip = 0;
        EXPECT_EQ(drawn.InkedOutside(rcStrip, 0, &nInStrip), std::vector<std::string>{}) << "the F10 quote strip";
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/layout_f10_" + strName + ".png"));

        // The F10 page of the Shanghai index: its four-digit price whole in
        // its cell, clear of the percentage's cell, which an index's fills
        // (it took the price's second decimal on a large screen).
        v->RunKeyCommand("03");
        ASSERT_NE(dynamic_cast<CIndexTrendBlock*>(v->m_pBlock), nullptr);
        v->RunKeyCommand("10");
        pF10 = dynamic_cast<CTxtBlock*>(v->m_pBlock);
        ASSERT_NE(pF10, nullptr);
        ASSERT_EQ(pF10->m_nStockId, 1);
        pStrip = pF10->m_pQuote.get();
        ASSERT_NE(pStrip, nullptr);
        ASSERT_TRUE(Pump([&] { return pStrip->m_arCells[0]->m_fValue > 1000; }, 20000)) << "the index's price";
        PaintView(drawn);
        {
            const CQuoteCell& price = *pStrip->m_arCells[0];
            const CRect rcPercent = pStrip->m_arCells[1]->m_rect;
            const CString strPrice = QuotePriceText(price.m_fValue, FALSE);
            const CRect rcPrice = drawn.RectOf(strPrice);
            ASSERT_FALSE(rcPrice.IsRectEmpty()) << GbkToUtf8(strPrice) << " drawn";
            const int nInkLeft = rcPrice.right - drawn.WidthOf(strPrice);
            EXPECT_GE(nInkLeft, rcPrice.left) << GbkToUtf8(strPrice) << " cut";
            if (rcPercent.Width() > 0) {
                EXPECT_TRUE(rcPrice.right <= rcPercent.left || nInkLeft >= rcPercent.right)
                    << GbkToUtf8(strPrice) << " under the percentage's cell";
            }
            const CRect rcIndexStrip(pStrip->m_rect.left, pStrip->m_rect.top - 36, pStrip->m_rect.right,
                                     pStrip->m_rect.bottom);
            EXPECT_EQ(drawn.Overprinted(rcIndexStrip), std::vector<std::string>{}) << "the index's F10 strip";
        }
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/layout_f10_index_" + strName + ".png"));

        // The market overview: the news left of the split, the stock list
        // right of it with its number column inside its own rectangle.
        m_pFrame->SendCommand(32963);
        auto* pOverview = dynamic_cast<CMarketOverviewBlock*>(v->m_pBlock);
        ASSERT_NE(pOverview, nullptr);
        ASSERT_NE(pOverview->m_pList, nullptr);
        ASSERT_NE(pOverview->m_pNews, nullptr);
        PaintView(drawn);
        const CRect& rcOverview = pOverview->m_rect;
        const int X = rcOverview.left + static_cast<int>(rcOverview.Width() * 0.372);
        EXPECT_EQ(pOverview->m_pNews->m_rect.right, X);
        EXPECT_GT(pOverview->m_pList->m_rcNumbers.left, X) << "the list's numbers right of the split";
        const CRect rcNumbers = drawn.RectOfNumbersCaption();
        ASSERT_FALSE(rcNumbers.IsRectEmpty());
        EXPECT_GT(rcNumbers.left, X) << "序号 drawn right of the split";
        for (size_t i = 0; i < drawn.texts.size(); ++i) {
            const CRect& rc = drawn.rects[i];
            if (rc.top >= pOverview->m_rcNews.top && rc.bottom <= pOverview->m_rcNews.bottom && rc.left < X) {
                EXPECT_LE(rc.left + drawn.widths[i], X + 1) << GbkToQString(drawn.texts[i]).toStdString();
            }
        }
        EXPECT_EQ(drawn.Overprinted(rcOverview), std::vector<std::string>{}) << "the overview";

        // Its ranking tables once the server's lists are in: every row's
        // name, price and ranked figure apart, the figures inside the table.
        CRankTableBlock* pRank = pOverview->m_pRank.get();
        ASSERT_NE(pRank, nullptr);
        auto filledRows = [pRank] {
            int n = 0;
            for (const CRankTable& t : pRank->m_tables) n += std::min(t.m_nRowCount, t.m_nVisibleRows);
            return n;
        };
        ASSERT_TRUE(Pump([&] { return filledRows() >= RANK_TABLE_COUNT; }, 20000)) << "the ranked lists";
        PaintView(drawn);
        EXPECT_EQ(drawn.Overprinted(pOverview->m_rcRank), std::vector<std::string>{}) << "the ranking tables";
        for (const CRankTable& t : pRank->m_tables) {
            SCOPED_TRACE(GbkToQString(t.m_strTitle).toStdString());
            EXPECT_TRUE(t.m_bShowPrice) << "room for the price at this size";
            // Right-aligned figures end at the table's edge, so a figure
            // wider than its cell runs left, not out of the table.
            int nTexts = 0;
            EXPECT_EQ(drawn.InkedOutside(t.m_rect, 2, &nTexts), std::vector<std::string>{});
            EXPECT_GE(nTexts, 3 * std::min(t.m_nRowCount, t.m_nVisibleRows)) << "name, price and figure of each row";
        }
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/layout_overview_" + strName + ".png"));

        // The quote list's tab strip: each tab's caption clear of its ▾ and
        // inside its own tab.
        v->RunKeyCommand("61");
        auto* pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
        ASSERT_NE(pList, nullptr);
        PaintView(drawn);
        EXPECT_EQ(drawn.Overprinted(pList->m_rcTabs), std::vector<std::string>{}) << "the tab strip";
        int nLeft = pList->m_rcTabs.left, nTabs = 0;
        for (size_t j = 0; j < pList->m_tabNames.size() && j < pList->m_abTabShown.size(); ++j) {
            if (!pList->m_abTabShown[j]) continue;
            const int nRight = nLeft + pList->m_arTabWidths[j];
            const CString& strTab = pList->m_tabNames[j];
            SCOPED_TRACE(GbkToQString(strTab).toStdString());
            size_t k = 0;
            while (k < drawn.texts.size() && !(drawn.texts[k] == strTab && pList->m_rcTabs.PtInRect(
                                                   CPoint(drawn.rects[k].left, drawn.rects[k].CenterPoint().y))))
                ++k;
            ASSERT_LT(k, drawn.texts.size()) << "the tab's caption drawn";
            const CRect& rc = drawn.rects[k];
            const int nInkLeft = rc.left + (rc.Width() - drawn.widths[k]) / 2;
            const BOOL bMenu = j < 3 || j > 5;
            // The first tab starts a pixel inside the strip, each next one at
            // its neighbour's right edge.
            const int nTabLeft = nTabs == 0 ? nLeft + 1 : nLeft;
            EXPECT_GE(nInkLeft, nTabLeft + (bMenu ? QUOTE_TAB_SIGN_LEFT + QUOTE_TAB_SIGN_WIDTH : 0))
                << "the caption right of the tab's edge and its drop mark";
            EXPECT_LE(nInkLeft + drawn.widths[k], nRight) << "the caption inside its tab";
            nLeft = nRight;
            ++nTabs;
        }
        EXPECT_GE(nTabs, 3) << "tabs shown";
        View()->GetBackingImage()->GetImage().save(
            QString::fromStdString(blocktest::TestOutputFolder() + "/layout_list_" + strName + ".png"));
    }
}
