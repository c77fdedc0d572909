// The shell opens the market-index page, the composite page, the
// multi-stock screen, the market overview and the DDE list from its menus,
// commands and codes, and the blocks below open
// the real pages through the application's factory.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstring>
#include <string>
#include <vector>

#include "LayoutFixture.h"
#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "blocks/ChartFactory.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/QuoteCell.h"
#include "charts/history/HisPic.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "data/DataTables.h"
#include "data/MinuteDataSet.h"
#include "data/GoodsFields.h"
#include "data/StockListFile.h"
#include "net/AppSession.h"
#include "pages/CompositePage.h"
#include "pages/IndexTrendPage.h"
#include "pages/MultiStockBlock.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "level2/DDEListBlock.h"
#include "level2/PriceTableBlock.h"
#include "level2/QuotePanelBlocks.h"
#include "level2/TradeDetailBlock.h"
#include "pages/MarketOverviewBlock.h"
#include "pages/PageHost.h"
#include "pages/PicBlock.h"
#include "platform/CmdUI.h"
#include "platform/Gbk.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

using namespace shelltest;

namespace {

class PagesWiring : public ShellFixture
{
protected:
    void Start()
    {
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); })) << "the login dialog of the start, cancelled";
    }
    template <class T>
    T* Current()
    {
        return dynamic_cast<T*>(View()->m_pBlock);
    }
};

TEST_F(PagesWiring, CompositeCommandStepsUpToAnExistingStockAndEnds)
{
    for (int nCode : {1, 600004, 1399001}) testsupport::AddStock(nCode, "测试");
    Start();
    // No block: from 600000 up to the next stock the table holds.
    m_pFrame->SendCommand(32925);
    auto* pPage = Current<CStockPageBlock>();
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(View()->m_nScreen, SCREEN_STOCK_COMPOSITE);
    ASSERT_NE(pPage->m_pChart, nullptr);
    EXPECT_EQ(pPage->m_pChart->m_nStockId, 600004);
    EXPECT_EQ(pPage->m_pIndexQuote->m_nStockId, 600004);

}

TEST_F(PagesWiring, TradeDetailAndPriceTableOpenAwayFromAStockPage)
{
    for (int nCode : {1, 600004}) testsupport::AddStock(nCode, "测试");
    Start();
    // Over the home page: from 600000 up to the next stock held.
    m_pFrame->SendCommand(32862);
    auto* pDetail = Current<CTradeDetailBlock>();
    ASSERT_NE(pDetail, nullptr);
    EXPECT_EQ(pDetail->m_nStockId, 600004);
    EXPECT_EQ(View()->m_nScreen, SCREEN_TRADE_DETAIL);
    EXPECT_EQ(View()->m_nLastScreen, SCREEN_TRADE_DETAIL);
    EXPECT_FALSE(pDetail->m_rect.IsRectEmpty()) << "laid out over the block area";

    // Over the quote list: the command's stock is the list's.
    View()->RunKeyCommand("1");
    ASSERT_EQ(View()->m_nScreen, SCREEN_STOCK_LIST);
    m_pFrame->SendCommand(32863);
    auto* pTable = Current<CPriceTableBlock>();
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->m_nStockId, 600004);
    EXPECT_EQ(View()->m_nScreen, SCREEN_PRICE_TABLE);
    EXPECT_EQ(View()->GetHistoryCount(), 2) << "the trade detail and the list stay on the back history";
}

TEST_F(PagesWiring, CompositeCommandEndsWhenNoStockLiesAbove)
{
    // The current block's stock is the start code; nothing at or above it:
    // the command ends without a page.
    for (int nCode : {1, 2, 600000}) testsupport::AddStock(nCode, "测试");
    Start();
    auto* pBefore = new CBlockBase;
    pBefore->m_nStockId = 1999999;
    View()->ShowBlock(pBefore, TRUE);
    m_pFrame->SendCommand(32925);
    EXPECT_EQ(View()->m_pBlock, pBefore);
    EXPECT_EQ(Current<CStockPageBlock>(), nullptr);
}

TEST_F(PagesWiring, MenusOpenTheIndexPageAndTheMultiStockScreen)
{
    for (int nCode : {1, 2, 1399001, 600000}) testsupport::AddStock(nCode, "测试");
    Start();
    m_pFrame->SendCommand(33101);
    auto* pIndex = Current<CIndexTrendBlock>();
    ASSERT_NE(pIndex, nullptr);
    EXPECT_EQ(pIndex->m_nPageKind, -1);
    EXPECT_EQ(pIndex->m_nStockId, 1);
    EXPECT_EQ(View()->m_nScreen, SCREEN_INDEX_PAGE);
    EXPECT_FALSE(pIndex->m_children.empty()) << "the view ran the page's Init";

    m_pFrame->SendCommand(33103);
    pIndex = Current<CIndexTrendBlock>();
    ASSERT_NE(pIndex, nullptr);
    EXPECT_EQ(pIndex->m_nPageKind, 3);
    EXPECT_EQ(pIndex->m_nStockId, 2);

    m_pFrame->SendCommand(33003);
    auto* pMulti = Current<CMultiStockBlock>();
    ASSERT_NE(pMulti, nullptr);
    EXPECT_EQ(View()->m_nScreen, SCREEN_MULTI_STOCK);
    EXPECT_EQ(pMulti->m_group.m_strName, CString("自选股"));
    EXPECT_EQ(pMulti->m_charts.size(), 4u);

    // An index quote panel opens the real page through the factory.
    EXPECT_TRUE(ShowIndexPage(11, 1399001));
    pIndex = Current<CIndexTrendBlock>();
    ASSERT_NE(pIndex, nullptr);
    EXPECT_EQ(pIndex->m_nPageKind, 11);
    EXPECT_EQ(pIndex->m_nStockId, 1399001);
    EXPECT_TRUE(ShowCompositePage(600000));
    EXPECT_NE(Current<CStockPageBlock>(), nullptr);
}

// 多股同列 > 商品顺序 shared its command id with 资讯 > 我的资讯 > 信息早报, so
// it opened the web page of the morning news. Each entry of the main menu
// now has an id of its own, and 商品顺序 shows the intraday charts of the
// whole stock table.
TEST_F(PagesWiring, EachMenuEntryHasItsOwnCommandAndTheMultiStockScreenListsTheWholeTable)
{
    for (int nCode : {1, 2, 1399001, 600000, 600004, 1000001}) testsupport::AddStock(nCode, "测试");
    Start();
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(256));
    std::vector<std::pair<UINT, CString>> entries;
    CollectMenuEntries(bar, "", entries);
    ASSERT_GT(entries.size(), 100u);
    std::map<UINT, CString> byId;
    UINT nAllStocks = 0;
    for (const auto& [nID, strPath] : entries) {
        const auto [it, bNew] = byId.emplace(nID, strPath);
        EXPECT_TRUE(bNew) << nID << ": " << GbkToUtf8(strPath) << " and " << GbkToUtf8(it->second);
        if (strPath.Find("多股同列 > 商品顺序") >= 0) nAllStocks = nID;
    }
    ASSERT_NE(nAllStocks, 0u);
    // Offline, a web page's command says to log in first.
    m_boxes.Clear();
    m_pFrame->SendCommand(nAllStocks);
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{});
    auto* pMulti = Current<CMultiStockBlock>();
    ASSERT_NE(pMulti, nullptr);
    EXPECT_EQ(View()->m_nScreen, SCREEN_MULTI_STOCK);
    EXPECT_EQ(pMulti->m_group.m_strName, CString("商品顺序"));
    EXPECT_EQ(pMulti->m_group.m_strClass, CString("系统板块类"));
    EXPECT_EQ(pMulti->m_charts.size(), 4u);
}

TEST_F(PagesWiring, FrameChartButtonsReachTheIndexPageAndTheBackHistoryKeepsAStockPage)
{
    for (int nCode : {1, 600000}) testsupport::AddStock(nCode, "测试");
    Start();
    // 0xd95 from the K-line index page's bar: code 13 gives monthly bars.
    auto* pIndex = new CIndexTrendBlock;
    pIndex->m_nPageKind = -2;
    pIndex->SetStockId(1);
    View()->ShowBlock(pIndex, FALSE);
    auto* pK = dynamic_cast<CHisPic*>(pIndex->GetMainChart());
    ASSERT_NE(pK, nullptr);
    m_pFrame->SendMessage(WM_FRAME_INDEX_BUTTON, 13);
    EXPECT_EQ(pK->m_nPeriod, 3);

    // A stock page on its third tab, kept on the back history while another
    // screen shows, comes back on that tab with the same panel.
    auto* pPage = new CPicBlock;
    pPage->SetStockId(600000);
    View()->ShowScreenBlock(pPage, SCREEN_STOCK_PAGE, FALSE);
    pPage->SetViewTab(3);
    CBlockBase* pTabPanel = pPage->m_pTabPanel;
    ASSERT_NE(pTabPanel, nullptr);
    View()->ShowScreenBlock(new CBlockBase, SCREEN_F10, TRUE);
    GetPicPageFlags().m_bNormalLayout = FALSE;
    View()->CloseScreen(FALSE);
    ASSERT_EQ(View()->m_pBlock, pPage);
    EXPECT_EQ(pPage->m_nTab, 3);
    EXPECT_EQ(pPage->m_pTabPanel, pTabPanel);
    EXPECT_TRUE(GetPicPageFlags().m_bNormalLayout) << "the page's own side panel is not expanded";
}

TEST_F(PagesWiring, ThePellanMenuCommandsReachTheChartsOfTheShownPage)
{
    for (int nCode : {1, 600000}) testsupport::AddStock(nCode, "测试");
    Start();
    theApp.m_strUser = "named";
    m_pFrame->SendCommand(32857);
    auto* pPage = Current<CPicBlock>();
    ASSERT_NE(pPage, nullptr);
    auto* pK = dynamic_cast<CHisPic*>(pPage->GetChart());
    ASSERT_NE(pK, nullptr);
    m_pFrame->SendCommand(32796);
    EXPECT_TRUE(pK->m_bChipDist) << "Pellan筹码流动";
    m_pFrame->SendCommand(32798);
    EXPECT_TRUE(pK->m_bSignalPanel) << "Pellan凌空";
    EXPECT_FALSE(pK->m_bChipDist);

    // Pellan重现 on the intraday page: with nothing of the day it says so and
    // the page stays; with a recorded day it shows the replay bar and hides it.
    m_pFrame->SendCommand(32859);
    ASSERT_NE(Current<CPicBlock>(), nullptr);
    m_boxes.Clear();
    m_pFrame->SendCommand(32815);
    EXPECT_FALSE(m_pFrame->m_wndReplayBar.IsWindowVisible());
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"本股当日没有可重现的行情记录。"});
    const CGoods* pShown = GetDataTables().FindStock(600000);
    ASSERT_NE(pShown, nullptr);
    testsupport::WriteFileBytes(ToRealPath(pShown->GetReviewFilePath()), std::string(REVIEW_RECORD_SIZE, '\0'));
    m_pFrame->SendCommand(32815);
    EXPECT_TRUE(m_pFrame->m_wndReplayBar.IsWindowVisible());
    m_pFrame->SendCommand(32815);
    EXPECT_FALSE(m_pFrame->m_wndReplayBar.IsWindowVisible());
}

// Pellan重现 on a day recorded from 10:00 to the wall clock's 10:51: the
// board shows the replayed moment's quote, and choosing Pellan重现 again ends
// the replay (the clock stops, the panes leave the replay and ask for the
// live day) rather than only hiding the bar.
TEST_F(PagesWiring, PellanReplayShowsTheMomentOnTheBoardAndItsSecondChoiceEndsIt)
{
    for (int nCode : {1, 600000}) testsupport::AddStock(nCode, "测试");
    Start();
    theApp.m_strUser = "named";
    const CGoods* pShown = GetDataTables().FindStock(600000);
    ASSERT_NE(pShown, nullptr);
    std::string file;
    for (const auto& [nTime, fLast] : std::vector<std::pair<int, float>>{{100000, 10.00f}, {101000, 10.10f}, {105100, 10.51f}}) {
        ReviewRecord r{};
        r.m_nValue0 = 600000;
        r.m_nTime = nTime;
        const float fPreClose = 9.9f;
        std::memcpy(reinterpret_cast<BYTE*>(&r) + 20 + 4 * FIELD_PRECLOSE, &fPreClose, 4);
        std::memcpy(reinterpret_cast<BYTE*>(&r) + 20 + 4 * FIELD_LAST, &fLast, 4);
        file.append(reinterpret_cast<const char*>(&r), sizeof(r));
    }
    const CString strReview = pShown->GetReviewFilePath();
    CChildView* v = View();
    // A free user's page shows the five levels, a subscriber's the ten.
    for (const BOOL bFree : {TRUE, FALSE}) {
        SCOPED_TRACE(bFree ? "five levels" : "ten levels");
        GetAppSession().m_bFree = bFree;
        testsupport::WriteFileBytes(ToRealPath(strReview), file);
        m_pFrame->SendCommand(32859);
        auto* pPage = Current<CPicBlock>();
        ASSERT_NE(pPage, nullptr);
        auto* pBoard = dynamic_cast<CQuoteBoardBlock*>((bFree ? pPage->m_quote5 : pPage->m_quote10).get());
        ASSERT_NE(pBoard, nullptr);
        ASSERT_FALSE(pBoard->m_bHide) << "the board the page shows";
        CBlockBase* pChart = pPage->GetChart();
        ASSERT_NE(pChart, nullptr);

        m_pFrame->SendCommand(32815);
        ASSERT_TRUE(m_pFrame->m_wndReplayBar.IsWindowVisible());
        m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        ASSERT_TRUE(v->m_bReplay);
        ASSERT_TRUE(v->m_bReplayTimer);
        v->m_nReplayTime = 100500;
        m_pFrame->SendCommand(IDC_REPLAY_FORWARD);
        ASSERT_EQ(v->m_nReplayTime, 101500);
        EXPECT_FLOAT_EQ(pBoard->m_cells[0].m_fValue, 10.10f) << "the quote of 10:10, not a later one";
        m_pFrame->SendCommand(IDC_REPLAY_BACK);
        EXPECT_FLOAT_EQ(pBoard->m_cells[0].m_fValue, 10.00f) << "10:05: the quote of 10:00";

        // The second choice: the replay ends with the bar.
        m_pFrame->SendCommand(32815);
        EXPECT_FALSE(m_pFrame->m_wndReplayBar.IsWindowVisible());
        EXPECT_FALSE(v->m_bReplay);
        EXPECT_FALSE(v->m_bReplayTimer) << "the replay clock stopped";
        EXPECT_FALSE(pBoard->m_bReplay);
        EXPECT_FALSE(pChart->m_bReplay) << "the chart shows the live day";
        CCmdUI back(IDC_REPLAY_BACK);
        m_pFrame->UpdateCommandUI(&back);
        EXPECT_FALSE(back.IsEnabled()) << "the jumps wait for a new start";
        // A tick of the replay timer already on its way moves nothing.
        const int nClock = v->m_nReplayTime;
        v->SendMessage(WM_TIMER, TIMER_REPLAY, 0);
        EXPECT_EQ(v->m_nReplayTime, nClock);
        // Pellan重现 once more shows the bar again, ready for a new replay.
        m_pFrame->SendCommand(32815);
        EXPECT_TRUE(m_pFrame->m_wndReplayBar.IsWindowVisible());
        EXPECT_FALSE(v->m_bReplay);
        m_pFrame->SendCommand(32815);
        EXPECT_FALSE(m_pFrame->m_wndReplayBar.IsWindowVisible());
    }
}

TEST_F(PagesWiring, AKLinePageKeptOnTheBackHistoryKeepsTheUsersSubCharts)
{
    for (int nCode : {1, 600000}) testsupport::AddStock(nCode, "测试");
    Start();
    m_pFrame->SendCommand(32857);
    auto* pPage = Current<CPicBlock>();
    ASSERT_NE(pPage, nullptr);
    ASSERT_EQ(pPage->m_nChartMode, 1);
    auto* pK = dynamic_cast<CHisPic*>(pPage->GetChart());
    ASSERT_NE(pK, nullptr);
    auto savedCharts = [] {
        std::vector<std::string> names;
        for (int i = 1; i <= 7; ++i) {
            char buf[64] = {};
            CString strKey;
            strKey.Format("Chart%d", i);
            GetPrivateProfileString("HisPic", strKey, "", buf, sizeof(buf), "TVORK.ini");
            names.emplace_back(buf);
        }
        return names;
    };
    // A typed indicator adds a sub-chart, kept at once with its count.
    pK->OnKeyCode("KDJ");
    const auto before = savedCharts();
    EXPECT_EQ(std::count(before.begin(), before.end(), "KDJ"), 1);
    EXPECT_EQ(before[3], "KDJ");
    EXPECT_EQ(GetPrivateProfileInt("HisPic", "ChartNum", 0, "TVORK.ini"), 4u);
    // The page goes onto the back history, chart and all: nothing changes.
    m_pFrame->SendCommand(32862);
    ASSERT_EQ(View()->GetHistoryCount(), 1);
    EXPECT_EQ(savedCharts(), before);
}

}  // namespace

TEST_F(PagesWiring, OverviewDdeListAndRadarBarsAreReachable)
{
    for (int nCode : {1, 1399001, 600000}) testsupport::AddStock(nCode, "测试");
    Start();
    // 综合看盘 and 大盘综合分析: the overview as screen 7, its index charts
    // in their compact form.
    for (UINT nID : {32922u, 32963u}) {
        m_pFrame->SendCommand(nID);
        auto* pOverview = Current<CMarketOverviewBlock>();
        ASSERT_NE(pOverview, nullptr) << nID;
        EXPECT_EQ(View()->m_nScreen, SCREEN_MARKET_OVERVIEW);
        ASSERT_NE(pOverview->m_pShChart, nullptr);
        EXPECT_FALSE(pOverview->m_rcRank.IsRectEmpty()) << "laid out by the view";
    }
    // The typed code "DDE": the DDE list over system sector 15.
    View()->RunKeyCommand("DDE");
    auto* pDde = Current<CDDEListBlock>();
    ASSERT_NE(pDde, nullptr);
    EXPECT_EQ(pDde->m_nSystemGroup, DDE_SYSTEM_GROUP);
    EXPECT_EQ(pDde->m_fields.size(), 10u);
    // The radar bars are built; a named user toggles one without a refusal.
    EXPECT_TRUE(IsHookBuilt(EHook::RadarBars));
    theApp.m_strUser = "named";
    m_boxes.Clear();
    m_pFrame->SendCommand(33901);
    m_pFrame->SendCommand(33901);
    m_pFrame->SendCommand(33900);
    EXPECT_EQ(m_boxes.Count(), 0);

    // The radar window's intraday chart: pane mode 7 under four header cells.
    CChartFactory* pFactory = GetChartFactory();
    ASSERT_NE(pFactory, nullptr);
    std::unique_ptr<CBlockBase> pChart(pFactory->CreateRadarMinuteChart(600000));
    auto* pMinute = dynamic_cast<CMinuteChartBlock*>(pChart.get());
    ASSERT_NE(pMinute, nullptr);
    EXPECT_EQ(pMinute->m_nLayoutMode, 7);
    std::vector<short> ids;
    for (const auto& cell : pMinute->m_quoteCells) ids.push_back(cell->m_nFieldId);
    EXPECT_EQ(ids, (std::vector<short>{-1, 2, 24, 5}));
}

namespace {

// The frame logged in to the simulator: a new trading day has reset every
// stock's figures, and the sector update at the login reloads the stock list
// from the server's package.
class IndexHeadlineWiring : public LayoutFixture
{
};

// The sector update after the login brings a new stock list; the figures
// the list holds are those of the day it was written, and a reload taking
// them would show 沪深领先's headline flat at the stored close (最新 = 最高 =
// 最低 = 昨收) until the index's first reply, every screen's records the same.
// The day's figures stay as the server gave them (none yet, after the day's
// reset; the previous close the list's): the headline draws dashes beside
// 昨收 until its reply, then the index's day.
TEST_F(IndexHeadlineWiring, TheSectorUpdateLeavesTheDaysFiguresAndTheHeadlineWaitsForItsReply)
{
    ASSERT_NO_FATAL_FAILURE(StartMarketOnline());
    ASSERT_TRUE(Pump([&] { return View()->m_bGroupUpdateDone; }, 20000)) << "the sector update";
    const int nCy = g_nCyIndexCode;
    std::vector<std::unique_ptr<CGoods>> listed;
    ASSERT_TRUE(ReadStockListFile(STOCK_LIST_FILE, listed, nullptr));
    const auto stored = std::find_if(listed.begin(), listed.end(), [&](const auto& p) { return p->GetFullCode() == nCy; });
    ASSERT_NE(stored, listed.end()) << "the package's list holds the index";
    CString strStored;
    strStored.Format("%.2f", (*stored)->m_fValues[FIELD_LAST]);
    ASSERT_GT((*stored)->m_fValues[FIELD_LAST], 0.0f);
    CGoods* pCy = theApp.FindStock(nCy);
    ASSERT_NE(pCy, nullptr);
    // Nothing has asked the index yet: its record has no figure of today.
    for (const short nField : {FIELD_LAST, FIELD_HIGH, FIELD_LOW, FIELD_OPEN})
        EXPECT_EQ(pCy->m_fValues[nField], 0.0f) << "field " << nField << " taken from the list";

    m_pFrame->SendCommand(33121);
    auto* pPage = dynamic_cast<CIndexTrendBlock*>(View()->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    auto* pHeadline = dynamic_cast<CIndexQuoteBlock*>(pPage->m_children.at(0).get());
    ASSERT_NE(pHeadline, nullptr);
    ASSERT_EQ(pHeadline->m_nLayout, INDEX_LAYOUT_HEADLINE);
    // Its previous close is the list's (a chart before the open stands
    // around it), as at the start.
    EXPECT_EQ(pCy->m_fValues[FIELD_PRECLOSE], (*stored)->m_fValues[FIELD_PRECLOSE]);
    // Before its reply: no stored figure passed off as today's. The list's
    // last is its previous close, drawn once, as 昨收.
    blocktest::DrawnTexts drawn;
    PaintView(drawn);
    int nStoredCells = 0;
    for (const auto& pCell : pHeadline->m_arCells) nStoredCells += pCell && pCell->m_fValue == (*stored)->m_fValues[FIELD_LAST];
    EXPECT_LE(nStoredCells, 1) << "the stored close " << strStored.GetString() << " in more cells than 昨收 before the reply";
    EXPECT_EQ(pHeadline->m_arCells[0]->m_fValue, 0.0f) << "最新 before the reply";

    ASSERT_TRUE(Pump([&] {
        const auto pending = View()->m_rDataSocket.AwaitedRequests();
        return std::none_of(pending.begin(), pending.end(), [&](const auto& r) { return r.dwSerial == pHeadline->m_dwDataID; });
    }, 20000)) << "the headline's reply";
    PaintView(drawn);
    CString strLast;
    strLast.Format("%.2f", pHeadline->m_arCells[0]->m_fValue);
    EXPECT_TRUE(drawn.Has(strLast)) << strLast.GetString();
    EXPECT_EQ(pCy->m_fValues[FIELD_LAST], pHeadline->m_arCells[0]->m_fValue) << "the record follows the reply";
    EXPECT_GE(pCy->m_fValues[FIELD_HIGH], pCy->m_fValues[FIELD_LAST]);
    EXPECT_LE(pCy->m_fValues[FIELD_LOW], pCy->m_fValues[FIELD_LAST]);
    EXPECT_LT(pCy->m_fValues[FIELD_LOW], pCy->m_fValues[FIELD_HIGH]) << "at 10:30 the index has moved";
}

}  // namespace
