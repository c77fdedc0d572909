// The market overview: its children and their layout, the drawing with its
// dividers, the compact flag of its index charts, the data rules (news viewer,
// following the list's first row) and the input routing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "ChildProcess.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "blocks/RankTableBlock.h"
#include "blocks/StockListBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "level2/tick/Level2Settings.h"
#include "news/NewsTabBlock.h"
#include "news/NewsTextBlock.h"
#include "news/UrlList.h"
#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "news/WebRetry.h"
#include "pages/CompositePage.h"
#include "pages/ButtonBarBlock.h"
#include "pages/IndexTrendPage.h"
#include "pages/MarketOverviewBlock.h"
#include "pages/MiniIndexTrendBlock.h"

namespace {

class OverviewTestHost : public blocktest::TestHost
{
public:
    OverviewTestHost() : blocktest::TestHost(1600, 1000) {}
    void SetViewOverview(BOOL b) override { m_bOverview = b; }
    BOOL OpenNewsViewer(int nKind, CBlockBase* pNews, std::function<void()> onClosed) override
    {
        m_viewerKinds.push_back(nKind);
        m_closeViewer = std::move(onClosed);
        return m_bHasViewer;
    }
    BOOL m_bHasViewer = TRUE;
    std::vector<int> m_viewerKinds;
    std::function<void()> m_closeViewer;
};

class MarketOverviewTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        blocktest::EnsureApp();
        data_testing::ResetTables();
        DefaultColorScheme(g_colorTable);
        SetLevel2Settings(Level2Settings());
        for (int nCode : {1, 1399001}) testsupport::AddStock(nCode, "指数");
        host = std::make_unique<OverviewTestHost>();
        host->m_sizeChar = CSize(8, 16);
        CMarketOverviewBlock::s_bNewsViewer = FALSE;
        CMarketOverviewBlock::s_nLastFollowedRow = 0;
    }
    void TearDown() override
    {
        host.reset();
        AppFolderTest::TearDown();
    }
    // The self-selected sector with the codes, written to its file.
    void WriteSelfGroup(std::initializer_list<int> codes)
    {
        CStockGroup group;
        group.m_strClass = SELF_GROUP_CLASS;
        group.m_strName = "自选股";
        for (int nCode : codes) {
            CGoods* p = GetDataTables().FindStock(nCode);
            group.m_arStocks.push_back(p ? p : testsupport::AddStock(nCode, "股票"));
            group.m_arCodes.push_back(static_cast<DWORD>(nCode));
        }
        ASSERT_TRUE(group.Save());
    }
    void Draw(CBlockBase& block)
    {
        CDC* pDC = host->GetDC();
        block.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    }
    std::unique_ptr<OverviewTestHost> host;
};

}  // namespace

TEST_F(MarketOverviewTest, BuildsItsChildrenAndLaysThemOut)
{
    EXPECT_EQ(CMarketOverviewBlock::MarketSectorOf(0), 1);
    EXPECT_EQ(CMarketOverviewBlock::MarketSectorOf(8), 9);
    EXPECT_EQ(CMarketOverviewBlock::MarketSectorOf(9), 14) << "创业板";

    CMarketOverviewBlock block;
    block.Init();
    EXPECT_TRUE(host->IsViewOverview()) << "the index charts hold the compact form";
    ASSERT_TRUE(block.m_pShChart && block.m_pSzChart && block.m_pNews && block.m_pRank && block.m_pList);
    ASSERT_TRUE(block.m_pMarketBar && block.m_pSectorBar);
    EXPECT_EQ(block.m_pShChart->m_nStockId, 1);
    EXPECT_EQ(block.m_pShChart->m_nPageKind, 2);
    EXPECT_EQ(block.m_pSzChart->m_nStockId, 1399001);
    EXPECT_EQ(block.m_pSzChart->m_nPageKind, 12);
    EXPECT_EQ(block.m_pList->m_group.m_strName, "自选股");
    EXPECT_EQ(block.m_pRank->m_nGroupIndex, 1);
    EXPECT_EQ(block.m_pMarketBar->m_buttons.size(), 10u);
    // An empty self-selected sector: no first stock, market news.
    EXPECT_EQ(block.m_nFirstStock, -1);
    EXPECT_EQ(block.m_pNews->m_nStockId, -1);

    // T = 1000 / 3 = 333, X = 1600 * 0.372 = 595, ch = 16.
    block.SetRect(0, 0, 1600, 1000);
    EXPECT_EQ(block.m_rcShChart, CRect(0, 0, 595, 333));
    EXPECT_EQ(block.m_rcSzChart, CRect(0, 334, 595, 667));
    EXPECT_EQ(block.m_rcNews, CRect(0, 668, 595, 1000));
    EXPECT_EQ(block.m_rcRank, CRect(596, 0, 1600, 645));
    EXPECT_EQ(block.m_rcMarketBar, CRect(596, 645, 1600, 668));
    EXPECT_EQ(block.m_rcList, CRect(596, 669, 1600, 978));
    EXPECT_EQ(block.m_rcSectorBar, CRect(596, 978, 1600, 1000));
    EXPECT_EQ(block.m_pRank->m_rect, block.m_rcRank);
    EXPECT_FALSE(block.m_pList->m_bHide);

    // Drawing: the dividers in RGB(0xAA, 0x00, 0x01), the drawn flag.
    Draw(block);
    EXPECT_TRUE(CMarketOverviewBlock::s_bOverviewDrawn);
    const COLORREF crDivider = RGB(0xAA, 0x00, 0x01);
    EXPECT_EQ(host->Pixel(300, 333), crDivider) << "under the Shanghai chart";
    EXPECT_EQ(host->Pixel(300, 667), crDivider) << "under the Shenzhen chart";
    EXPECT_EQ(host->Pixel(1200, 668), crDivider) << "under the market buttons";
    EXPECT_EQ(host->Pixel(595, 300), crDivider) << "left of the ranking tables";
    EXPECT_EQ(host->Pixel(595, 800), crDivider) << "right of the news";
    host->SaveImage("market_overview.png");

    // Leaving the page: the compact form and the drawn flag go.
    block.AddData();
    block.RemoveData();
    EXPECT_FALSE(CMarketOverviewBlock::s_bOverviewDrawn);
    EXPECT_FALSE(host->IsViewOverview());
}

// The overview's and the composite page's lists show a self-selected sector;
// their tab strip lights that sector's tab, not 全部股票, whose stocks the
// list does not show.
TEST_F(MarketOverviewTest, ListTabStripNamesTheSelfSelectedSector)
{
    WriteSelfGroup({600000, 600004});
    CMarketOverviewBlock overview;
    overview.Init();
    CStockPageBlock page;
    page.SetStockId(600000);
    page.Init();
    const struct
    {
        const char* pszName;
        CBlockBase* pBlock;
        CStockListBlock* pList;
    } cases[] = {{"overview", &overview, overview.m_pList.get()}, {"composite", &page, page.m_pList.get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        c.pBlock->SetRect(0, 0, 1600, 1000);
        Draw(*c.pBlock);
        CStockListBlock& list = *c.pList;
        ASSERT_EQ(list.m_group.m_arStocks.size(), 2u);
        EXPECT_EQ(list.m_nListSource, 10) << "the user-sector tab";
        EXPECT_EQ(list.m_tabNames[10], "自选股");
        // The 自选股 tab is in view and the first tab drawn before it is
        // unlit: none of its fill is the lit grey.
        const CRect& rcTabs = list.m_rcTabs;
        ASSERT_FALSE(rcTabs.IsRectEmpty());
        ASSERT_TRUE(list.m_abTabShown[10]);
        int nLeft = rcTabs.left;
        for (int j = list.m_nFirstTab; j < 10; ++j)
            if (list.m_abTabShown[static_cast<size_t>(j)]) nLeft += list.m_arTabWidths[static_cast<size_t>(j)];
        int nLit = 0;
        ASSERT_GT(nLeft - rcTabs.left, 60) << "tabs before the lit one";
        for (int x = rcTabs.left; x < rcTabs.left + 60; ++x)
            for (int y = rcTabs.top; y < rcTabs.bottom; ++y) nLit += host->Pixel(x, y) == RGB(17, 17, 17);
        // A lit fill is hundreds of pixels; an edge of a glyph may match alone.
        EXPECT_LT(nLit, 30);
    }
}

TEST_F(MarketOverviewTest, NewsFollowTheFirstRowOnlyInPerStockModeAndNotUnderTheViewer)
{
    WriteSelfGroup({600000, 600036});
    CMarketOverviewBlock block;
    block.Init();
    EXPECT_EQ(block.m_nFirstStock, 600000);
    EXPECT_EQ(block.m_pNews->m_nStockId, 600000);
    block.SetRect(0, 0, 1600, 1000);
    block.AddData();

    // The market tab shows: the news block is not switched.
    block.m_pNews->m_bStockNews = 0;
    block.m_pNews->SetStockId(1);
    block.Data(TRUE);
    EXPECT_EQ(block.m_pNews->m_nStockId, 1);
    // In per-stock mode it follows the first row once.
    block.m_pNews->m_bStockNews = 1;
    block.Data(TRUE);
    EXPECT_EQ(block.m_pNews->m_nStockId, 600000);
    EXPECT_EQ(CMarketOverviewBlock::s_nLastFollowedRow, 600000);
    block.m_pNews->SetStockId(1);
    block.Data(TRUE);
    EXPECT_EQ(block.m_pNews->m_nStockId, 1) << "the same first row does not switch again";
    // Without bDraw, nothing.
    CMarketOverviewBlock::s_nLastFollowedRow = 0;
    block.Data(FALSE);
    EXPECT_EQ(block.m_pNews->m_nStockId, 1);

    // A double click in the news opens the viewer; while it is up the
    // overview's data refresh nothing; closing it lets them through again.
    block.m_pNews->m_bMarket = 1;
    block.LButtonDblClk(CPoint(100, 800));
    ASSERT_EQ(host->m_viewerKinds, (std::vector<int>{2})) << "market news on the 市场 tab";
    EXPECT_TRUE(CMarketOverviewBlock::s_bNewsViewer);
    block.Data(TRUE);
    EXPECT_EQ(block.m_pNews->m_nStockId, 1);
    ASSERT_TRUE(host->m_closeViewer);
    host->m_closeViewer();
    EXPECT_FALSE(CMarketOverviewBlock::s_bNewsViewer);
    block.Data(TRUE);
    EXPECT_EQ(block.m_pNews->m_nStockId, 600000);
    // No viewer to open: the flag stays clear.
    host->m_bHasViewer = FALSE;
    block.LButtonDblClk(CPoint(100, 800));
    EXPECT_FALSE(CMarketOverviewBlock::s_bNewsViewer);

    // The tick list covered by the restoration page: nothing is fed.
    Level2Settings s;
    s.m_bTickList = 0;
    SetLevel2Settings(s);
    CMarketOverviewBlock::s_nLastFollowedRow = 0;
    block.m_pNews->SetStockId(1);
    block.Data(TRUE);
    EXPECT_EQ(block.m_pNews->m_nStockId, 1);
    EXPECT_FALSE(CMarketOverviewBlock::IsLayoutOn());
    SetLevel2Settings(Level2Settings());
    block.RemoveData();
}

TEST_F(MarketOverviewTest, MarketButtonsRebuildTheRankingAndChartsOpenTheIndexPage)
{
    CMarketOverviewBlock block;
    block.Init();
    block.SetRect(0, 0, 1600, 1000);
    Draw(block);
    ASSERT_EQ(block.m_pMarketBar->m_buttons.size(), 10u);
    const CRect rcTenth = block.m_pMarketBar->m_buttons[9]->rect;
    ASSERT_FALSE(rcTenth.IsRectEmpty()) << "all ten buttons fit";
    const CRankTableBlock* pOld = block.m_pRank.get();
    block.LButtonUp(rcTenth.CenterPoint());
    ASSERT_NE(block.m_pRank.get(), nullptr);
    EXPECT_NE(block.m_pRank.get(), pOld) << "built anew";
    EXPECT_EQ(block.m_pMarketBar->m_nCurMarket, 9);
    EXPECT_EQ(block.m_pRank->m_group.m_strName, [] {
        CStockGroup g;
        g.SetSystemGroup(14);
        return g.m_strName;
    }()) << "创业板, system sector 14";
    EXPECT_EQ(block.m_pRank->m_nGroupIndex, 1) << "the cache keeps market number 1";
    EXPECT_EQ(block.m_pRank->m_rect, block.m_rcRank);
    // A click beside the buttons rebuilds nothing.
    const CRankTableBlock* pNow = block.m_pRank.get();
    block.LButtonUp(CPoint(block.m_rcMarketBar.left + 2, block.m_rcMarketBar.top + 2));
    EXPECT_EQ(block.m_pRank.get(), pNow);

    // A double click on the Shenzhen chart opens the index page, kind 12.
    block.LButtonDblClk(CPoint(300, 500));
    ASSERT_EQ(host->m_screens.size(), 1u);
    EXPECT_EQ(host->m_screens[0], SCREEN_INDEX_PAGE);
    auto* pPage = dynamic_cast<CIndexTrendBlock*>(host->m_shown[0].get());
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_nPageKind, 12);
    EXPECT_EQ(pPage->m_nStockId, 1399001);
    EXPECT_EQ(dynamic_cast<CMiniIndexTrendBlock*>(pPage), nullptr) << "the full page";
    block.RemoveData();
}

// The news tabs of the market overview and of the composite stock page while
// the simulator's web server is down (its down file made), then up again,
// with nobody asking the pages for their data: each tab says the network
// failed in place of rows, and the page's tick, passed on to the tab, asks
// again until the stock's news and the commentary show.
TEST_F(MarketOverviewTest, NewsTabsSayTheWebFailedAndFillByThemselvesWhenItAnswers)
{
    testsupport::TempDir simDir;
    const std::string strDown = simDir.path() + "/web-down";
    testsupport::WriteFileBytes(strDown, "");
    testsupport::ChildProcess sim;
    int nAuth = 0, nQuote = 0, nHttp = 0;
    ASSERT_TRUE(sim.Start(MARKETSIM_PATH, {"--root", simDir.path(), "--auth-port", "0", "--quote-port", "0", "--http-port",
                                           "0", "--no-stock-list", "--stocks", "200", "--web-down-file", strDown}));
    ASSERT_EQ(std::sscanf(sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d http=%d", &nAuth,
                          &nQuote, &nHttp),
              3);
    GetUrlList().Set({CUrlItem{"webservice", CString(("http://127.0.0.1:" + std::to_string(nHttp)).c_str())}});
    SetWebRetryInterval(1);
    GetWebLists().m_todayNews.Set({});
    GetWebLists().m_nWebAnswer = WEB_LIST_NO_ANSWER;
    WriteSelfGroup({600000});

    CMarketOverviewBlock overview;
    overview.Init();
    overview.SetRect(0, 0, 1600, 1000);
    overview.AddData();
    CStockPageBlock page;
    page.SetStockId(600000);
    page.Init();
    page.SetRect(0, 0, 1600, 1000);
    page.AddData();
    struct Case
    {
        const char* pszName;
        CBlockBase* pPage;
        CNewsTabBlock* pTab;
    };
    const Case cases[] = {{"overview", &overview, overview.m_pNews.get()}, {"composite", &page, page.m_pNews.get()}};
    // The texts drawn inside the tab's own rectangle, after its page's tick.
    const auto tabTexts = [&](const Case& c) {
        blocktest::DrawnTexts drawn;
        c.pPage->OnTimer();
        Draw(*c.pPage);
        CString str;
        for (size_t i = 0; i < drawn.texts.size(); ++i)
            if (c.pTab->m_rect.PtInRect(drawn.rects[i].CenterPoint())) str += drawn.texts[i] + "|";
        return str;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(c.pTab);
        c.pTab->m_nStockId = 600000;
        EXPECT_NE(tabTexts(c).Find(WEB_NO_ANSWER_TEXT), -1) << "the 市场 tab";
        c.pTab->LButtonDown(c.pTab->m_rcStockTab.CenterPoint());
        ASSERT_EQ(c.pTab->m_bMarket, 0);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] { return c.pTab->m_store.GetStockNewsState() == StockNewsState::NoAnswer; }));
        const CString strShown = tabTexts(c);
        EXPECT_NE(strShown.Find(WEB_NO_ANSWER_TEXT), -1) << "the 个股 tab: " << strShown.str();
        EXPECT_TRUE(c.pTab->m_rcRows[0].IsRectEmpty());
    }

    std::remove(strDown.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Only the tick asks again.
        EXPECT_TRUE(testsupport::PumpUntil([&] {
            c.pPage->OnTimer();
            return c.pTab->m_store.GetStockNewsState() == StockNewsState::Loaded;
        }));
        const CString strShown = tabTexts(c);
        EXPECT_EQ(strShown.Find(WEB_NO_ANSWER_TEXT), -1) << strShown.str();
        EXPECT_FALSE(c.pTab->m_rcRows[0].IsRectEmpty()) << "the stock's news drawn";
    }

    // The commentary comes with the web lists: the 市场 tab shows it on the
    // tick, without a click or new data.
    NewsTitleRecord r{};
    r.nCategory = 2;
    r.nNewsId = 100;
    r.nTime = 93000;
    std::snprintf(r.szTitle, sizeof(r.szTitle), "%s", "大盘评述");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        GetWebLists().m_todayNews.Set({});
        GetWebLists().m_nWebAnswer = WEB_LIST_NO_ANSWER;
        c.pTab->LButtonDown(c.pTab->m_rcMarketTab.CenterPoint());
        EXPECT_NE(tabTexts(c).Find(WEB_NO_ANSWER_TEXT), -1);
        GetWebLists().m_todayNews.Set({r});
        GetWebLists().m_nWebAnswer = WEB_LIST_ANSWERED;
        const int nInvalidated = host->m_nInvalidates;
        c.pPage->OnTimer();
        EXPECT_GT(host->m_nInvalidates, nInvalidated) << "drawn again with its rows";
        const CString strShown = tabTexts(c);
        EXPECT_NE(strShown.Find("大盘评述"), -1) << strShown.str();
        EXPECT_EQ(strShown.Find(WEB_NO_ANSWER_TEXT), -1);
    }
    overview.RemoveData();
    page.RemoveData();
    GetWebLists().m_todayNews.Set({});
    GetWebLists().m_nWebAnswer = WEB_LIST_NOT_ASKED;
    SetWebRetryInterval(WEB_RETRY_MS);
    GetUrlList().Set({});
}

// The sector buttons name the user's sectors as the folder holds them: a new,
// a renamed and a deleted sector show at once, the listed one chosen.
TEST_F(MarketOverviewTest, TheSectorButtonsFollowTheFolder)
{
    ASSERT_TRUE(WriteGroupFile(SELF_GROUP_CLASS, "自选股", {600000}));
    CMarketOverviewBlock overview;
    overview.Init();
    overview.SetRect(0, 0, 1600, 1000);
    auto names = [&] { return overview.m_pSectorBar->m_sectorNames; };
    ASSERT_EQ(names(), std::vector<CString>{"自选股"});
    ASSERT_TRUE(CreateGroupFile(SELF_GROUP_CLASS, "甲组"));
    EXPECT_EQ(names().size(), 2u);
    ASSERT_TRUE(RenameGroupFile(SELF_GROUP_CLASS, "自选股", "乙组"));
    const std::vector<CString> now = names();
    EXPECT_EQ(now.size(), 2u);
    EXPECT_EQ(std::count(now.begin(), now.end(), CString("乙组")), 1);
    EXPECT_EQ(std::count(now.begin(), now.end(), CString("自选股")), 0);
    EXPECT_EQ(overview.m_pList->m_group.m_strName, "乙组");
    EXPECT_EQ(names()[static_cast<size_t>(overview.m_pSectorBar->m_nCurSector)], "乙组") << "the listed sector";
    ASSERT_TRUE(DeleteGroupFile(SELF_GROUP_CLASS, "甲组"));
    EXPECT_EQ(names(), std::vector<CString>{"乙组"});
    EXPECT_EQ(overview.m_pSectorBar->m_rect, overview.m_rcSectorBar) << "laid out where the old bar was";
}

// The overview's list draws every cell of the two main indexes' rows as it
// draws a stock's: their names, volumes and current hands in the bold face,
// never a grey cell without ink (the overview's forms know prices, amounts,
// changes and percentages only).
TEST_F(MarketOverviewTest, TheListDrawsEveryCellOfTheMainIndexesRows)
{
    WriteSelfGroup({600000, 1, 1399001});
    CMarketOverviewBlock block;
    block.Init();
    block.SetRect(0, 0, 1600, 1000);
    ASSERT_TRUE(host->IsViewOverview());
    CStockListBlock& list = *block.m_pList;
    ASSERT_EQ(list.m_rowList.size(), 3u);
    for (CQuoteRow* pRow : list.m_rowList) {
        pRow->SetName(pRow->m_nFullCode == 600000 ? "股票" : "指数");
        pRow->m_fPreClose = 10;
        for (float& v : pRow->m_fValues) v = 12.5f;
    }
    blocktest::DrawnTexts drawn;
    Draw(block);
    // The texts drawn on each row of the list under its header, by the row's
    // top: the stock's row and the two indexes' have as many.
    std::map<int, int> rows;
    int nHeaderTop = INT32_MAX;
    for (size_t i = 0; i < drawn.texts.size(); ++i)
        if (list.m_rect.PtInRect(drawn.rects[i].CenterPoint()) && drawn.texts[i] == CString("名称"))
            nHeaderTop = drawn.rects[i].top;
    ASSERT_NE(nHeaderTop, INT32_MAX) << "the list's header";
    for (size_t i = 0; i < drawn.texts.size(); ++i) {
        const CRect& rc = drawn.rects[i];
        if (!list.m_rect.PtInRect(rc.CenterPoint()) || rc.top <= nHeaderTop || drawn.texts[i].IsEmpty()) continue;
        ++rows[rc.top];
    }
    ASSERT_GE(rows.size(), 3u) << "three rows";
    const int nFirst = rows.begin()->second;
    EXPECT_GT(nFirst, 3);
    for (const auto& [nTop, nTexts] : rows) EXPECT_EQ(nTexts, nFirst) << "the row at " << nTop << " has a cell without ink";
    int nIndexNames = 0;
    for (const CString& s : drawn.texts) nIndexNames += s == CString("指数");
    EXPECT_EQ(nIndexNames, 2) << "上证综指's and 深证成指's names";
    block.RemoveData();
}
