#include "WalkScreens.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "NewsHomeLists.h"
#include "ShellTestSupport.h"
#include "TextCheck.h"
#include "blocks/BlockTextRecord.h"
#include "data/Goods.h"
#include "platform/SystemPath.h"
#include "platform/Gbk.h"
#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "blocks/QuoteListBlock.h"
#include "blocks/RankTableBlock.h"
#include "blocks/StockListBlock.h"
#include "charts/history/HisPic.h"
#include "level2/L2RankBlock.h"
#include "news/NewsTabBlock.h"
#include "news/TxtBlock.h"
#include "pages/CompositePage.h"
#include "pages/PicBlock.h"

namespace shelltest {

namespace {

// The blocks that show figures once their data is in, and the least they
// show: texts with a digit, and lines or shapes drawn (a chart's bars). A
// chart or a table that shows fewer has no data, or lost what it had.
struct FigureBlock
{
    const char* pszClass;
    int nFigures;
    int nMarks;
};
constexpr FigureBlock kFigureBlocks[] = {
    {"CHisPic", 2, 0},
    {"CHisPicChart", 2, 0},
    {"CTechPic", 2, 20},
    {"CMinuteChartBlock", 2, 10},
    {"CStockListBlock", 10, 0},
    {"CRankTableBlock", 20, 0},
    {"CIndexTrendBlock", 0, 10},
    {"CMiniIndexTrendBlock", 2, 10},
    {"CHisPriceTableBlock", 10, 0},
    {"CTradeDetailBlock", 10, 0},
    {"CPriceTableBlock", 10, 0},
    // A news pane: a headline at least, each with its time.
    {"CNewsTabBlock", 1, 0},
};

constexpr int kDataLimit = 20000;

ScreenOpened Fail(const std::string& strName, const char* pszWhy)
{
    std::printf("walk screen %s: %s\n", strName.c_str(), pszWhy);
    return ScreenOpened::Failed;
}

CChildView* ViewOf(CMainFrame& frame)
{
    return frame.GetChildView();
}

// A stock's page typed, as the walk opens it.
CPicBlock* StockPage(CMainFrame& frame, const char* pszCode)
{
    ViewOf(frame)->RunKeyCommand(pszCode);
    return dynamic_cast<CPicBlock*>(ViewOf(frame)->m_pBlock);
}

// The stock's page on its K-line chart.
CPicBlock* KLinePage(CMainFrame& frame, const char* pszCode)
{
    CPicBlock* pPage = StockPage(frame, pszCode);
    if (pPage && pPage->m_nChartMode != 1) frame.SendCommand(32857);
    pPage = dynamic_cast<CPicBlock*>(ViewOf(frame)->m_pBlock);
    return pPage && pPage->m_nChartMode == 1 ? pPage : nullptr;
}

// A screen a typed code or a command opens: its block comes.
WalkScreen Typed(const std::string& strName, const char* pszGroup, const std::string& strCode)
{
    return {strName, pszGroup, [strName, strCode](CMainFrame& frame) {
                ViewOf(frame)->RunKeyCommand(strCode.c_str());
                return ViewOf(frame)->m_pBlock ? ScreenOpened::Yes : Fail(strName, "no block");
            }};
}

WalkScreen Command(const std::string& strName, const char* pszGroup, UINT nCommand)
{
    return {strName, pszGroup, [strName, nCommand](CMainFrame& frame) {
                frame.SendCommand(nCommand);
                return ViewOf(frame)->m_pBlock ? ScreenOpened::Yes : Fail(strName, "no block");
            }};
}

// A quote list typed, its first page in; bLastPage: then Page Up to its last.
WalkScreen ListPage(const std::string& strCode, bool bLastPage, const char* pszGroup = "QuoteLists")
{
    const std::string strName = "list " + strCode + (bLastPage ? " last page" : " first page");
    return {strName, pszGroup, [strName, strCode, bLastPage](CMainFrame& frame) {
                const char* pszCode = strCode.c_str();
                ViewOf(frame)->RunKeyCommand(pszCode);
                auto* pList = dynamic_cast<CQuoteListBlock*>(ViewOf(frame)->m_pBlock);
                if (!pList) return Fail(strName, "no list");
                if (!Pump([&] { return !pList->IsPageDue() && !pList->m_visibleRows.empty(); }, kDataLimit))
                    return Fail(strName, "no rows");
                if (!bLastPage) return ScreenOpened::Yes;
                pList->KeyDown(VK_PRIOR);  // from the first page to the last
                return Pump([&] { return !pList->IsPageDue(); }, kDataLimit) ? ScreenOpened::Yes
                                                                            : Fail(strName, "no last page");
            }};
}

// The stock page of 600000 with a choice of its own made on it.
WalkScreen PageWith(const std::string& strName, const std::function<bool(CPicBlock&)>& choose)
{
    return {strName, "StockPageTabsAndPanes", [strName, choose](CMainFrame& frame) {
                CPicBlock* pPage = StockPage(frame, "0600000");
                if (!pPage) return Fail(strName, "no stock page");
                return choose(*pPage) ? ScreenOpened::Yes : Fail(strName, "the choice");
            }};
}

std::vector<WalkScreen> MakeScreens()
{
    std::vector<WalkScreen> s;
    // The quote lists: 沪深股票's first and last page (its rows number past
    // a thousand), 上证A股, the ranking tables (综合排名) with their rows in,
    // and the market overview beside the news.
    for (const char* pszCode : {"60", "61"}) {
        s.push_back(ListPage(pszCode, false));
        s.push_back(ListPage(pszCode, true));
    }
    for (const char* pszCode : {"81", "83"}) {
        const std::string strName = std::string("ranking tables ") + pszCode;
        s.push_back({strName, "QuoteLists", [strName, pszCode](CMainFrame& frame) {
                         ViewOf(frame)->RunKeyCommand(pszCode);
                         auto* pRank = dynamic_cast<CRankTableBlock*>(ViewOf(frame)->m_pBlock);
                         if (!pRank) return Fail(strName, "no ranking tables");
                         return Pump([&] { return pRank->m_tables[0].m_nRowCount > 0; }, kDataLimit)
                                    ? ScreenOpened::Yes
                                    : Fail(strName, "no rankings");
                     }});
    }
    s.push_back(Command("大盘综合分析", "QuoteLists", 32963));

    // The stock page of a Shanghai stock and the index page: the tab panels
    // under the quote board, the side panels, the Level-2 tabs (rankings,
    // the order queue, news, 盘口统计).
    s.push_back(PageWith("stock page", [](CPicBlock&) { return true; }));
    for (int nTab = 0; nTab < 5; ++nTab)
        s.push_back(PageWith("stock page tab " + std::to_string(nTab), [nTab](CPicBlock& page) {
            page.SetViewTab(nTab);
            return true;
        }));
    for (int nPanel = 1; nPanel <= 4; ++nPanel)
        s.push_back(PageWith("stock page side panel " + std::to_string(nPanel), [nPanel](CPicBlock& page) {
            page.SetViewTab(0);
            page.SetSidePanel(nPanel);
            return true;
        }));
    for (int nTab = 0; nTab < L2_RANK_TABS; ++nTab)
        s.push_back(PageWith("Level-2 tab " + std::to_string(nTab), [nTab](CPicBlock& page) {
            page.SetViewTab(0);
            page.SetSidePanel(4);
            if (!page.m_pRankPanel) return false;
            page.m_pRankPanel->SelectTab(nTab);
            return true;
        }));
    s.push_back(Typed("index page", "StockPageTabsAndPanes", "03"));
    // The page of a sector's index (科技行业), its side list headed by the
    // sector's name and code.
    s.push_back({"sector index page", "StockPageTabsAndPanes", [](CMainFrame& frame) {
                     if (!theApp.FindStock(991002)) return Fail("sector index page", "the sector index unquoted");
                     ViewOf(frame)->RunKeyCommand("0991002");
                     CBlockBase* pBlock = ViewOf(frame)->m_pBlock;
                     return pBlock && pBlock->m_nStockId == 991002 ? ScreenOpened::Yes
                                                                  : Fail("sector index page", "not its page");
                 }});

    // The K-line of a stock at every period with three indicator panes.
    for (short nPeriod = PERIOD_DAY; nPeriod <= PERIOD_MIN60; ++nPeriod) {
        const std::string strName = "K-line period " + std::to_string(nPeriod);
        s.push_back({strName, "KLineEveryPeriod", [strName, nPeriod](CMainFrame& frame) {
                         CPicBlock* pPage = KLinePage(frame, "0600000");
                         auto* pK = pPage ? dynamic_cast<CHisPic*>(pPage->GetChart()) : nullptr;
                         if (!pK) return Fail(strName, "no K-line");
                         for (const char* pszIndicator : {"MACD", "KDJ", "RSI", "WR"}) {
                             if (pK->m_charts.size() >= 4) break;
                             pK->OnKeyCode(pszIndicator);
                         }
                         if (pK->m_charts.size() < 4) return Fail(strName, "the three indicator panes");
                         pK->SetPeriod(nPeriod);
                         return Pump([&] { return pK->m_nDataEnd > 0; }, kDataLimit) ? ScreenOpened::Yes
                                                                                    : Fail(strName, "no bars");
                     }});
    }

    // 个股综合分析 of a stock and of an index, and its lower list's tabs.
    for (const char* pszCode : {"0600000", "03"}) {
        for (const short nTab : {0, 1, 2}) {
            const std::string strName = std::string("个股综合分析 of ") + pszCode +
                                        (nTab ? ", list tab " + std::to_string(nTab) : std::string());
            s.push_back({strName, "CompositePages", [strName, pszCode, nTab](CMainFrame& frame) {
                             ViewOf(frame)->RunKeyCommand(pszCode);
                             frame.SendCommand(32925);
                             auto* pComposite = dynamic_cast<CStockPageBlock*>(ViewOf(frame)->m_pBlock);
                             if (!pComposite || !pComposite->m_pList) return Fail(strName, "no composite page");
                             if (nTab) pComposite->m_pList->SelectTab(nTab);
                             return ScreenOpened::Yes;
                         }});
        }
    }

    // 个股综合分析 with its news pane on the 个股 tab (clicked as a user
    // does), the stock's own headlines in.
    s.push_back({"个股综合分析 of 0600000, news tab 个股", "CompositePages", [](CMainFrame& frame) {
                     const std::string strName = "个股综合分析 of 0600000, news tab 个股";
                     ViewOf(frame)->RunKeyCommand("0600000");
                     frame.SendCommand(32925);
                     auto* pComposite = dynamic_cast<CStockPageBlock*>(ViewOf(frame)->m_pBlock);
                     if (!pComposite || !pComposite->m_pNews) return Fail(strName, "no composite page");
                     CNewsTabBlock* pNews = pComposite->m_pNews.get();
                     if (!ClickNewsTab(frame, *pNews, false)) return Fail(strName, "the 个股 tab not taken");
                     return Pump([&] { return pNews->m_store.GetStockNewsState() != StockNewsState::Loading; },
                                 kDataLimit)
                                ? ScreenOpened::Yes
                                : Fail(strName, "the stock's headlines");
                 }});

    // F10 of a stock with each of its tabs, and the news home page with its
    // headlines, menu and broadcast in.
    for (int nTab = 0; nTab < 16; ++nTab) {
        const std::string strName = "F10 tab " + std::to_string(nTab);
        s.push_back({strName, "F10AndNews", [strName, nTab](CMainFrame& frame) {
                         ViewOf(frame)->RunKeyCommand("0600000");
                         ViewOf(frame)->RunKeyCommand("10");
                         auto* pF10 = dynamic_cast<CTxtBlock*>(ViewOf(frame)->m_pBlock);
                         if (!pF10) return Fail(strName, "no F10");
                         if (!Pump([&] { return !pF10->m_tabs[0].strTitle.IsEmpty(); }, kDataLimit))
                             return Fail(strName, "the tabs' titles");
                         const CRect rc = pF10->m_tabs[nTab].rc;
                         if (rc.IsRectEmpty() || pF10->m_tabs[nTab].strTitle.IsEmpty()) return ScreenOpened::Absent;
                         pF10->LButtonDown(rc.CenterPoint());
                         pF10->LButtonUp(rc.CenterPoint());
                         return ScreenOpened::Yes;
                     }});
    }
    s.push_back({"news", "F10AndNews", [](CMainFrame& frame) {
                     FillNewsHomeLists();
                     frame.SendCommand(32827);
                     return ViewOf(frame)->m_pBlock ? ScreenOpened::Yes : Fail("news", "no news page");
                 }});

    // The start page, the lists 62 to 69 (each also at its last page), 自选股
    // (F6), the sector lists and 多股同列 of each kind.
    s.push_back({"start page", "StartPageAndLists", [](CMainFrame& frame) {
                     frame.SendCommand(33001);
                     return ViewOf(frame)->m_pBlock == nullptr ? ScreenOpened::Yes
                                                               : Fail("start page", "a block shown");
                 }});
    for (int nList = 62; nList <= 69; ++nList) {
        s.push_back(Typed("list " + std::to_string(nList), "StartPageAndLists", std::to_string(nList)));
        s.push_back(ListPage(std::to_string(nList), true, "StartPageAndLists"));
    }
    // 自选股, 板块股, 板块排名.
    for (const UINT nCommand : {33200u, 33202u, 32892u})
        s.push_back(Command("list of command " + std::to_string(nCommand), "StartPageAndLists", nCommand));
    for (const UINT nCommand : {33003u, 33005u})
        s.push_back(Command("多股同列 of command " + std::to_string(nCommand), "StartPageAndLists", nCommand));

    // The 大盘 menu's pages, each as its command opens it, and 综合看盘.
    for (UINT nCommand = 33100; nCommand <= 33121; ++nCommand)
        s.push_back(Command("大盘 page " + std::to_string(nCommand), "MarketPages", nCommand));
    s.push_back(Command("综合看盘", "MarketPages", 32922));

    // The K-line page's 筹码 panel, 成交明细 and 分价明细 of a stock.
    s.push_back({"K-line page 筹码", "ChipsAndDetails", [](CMainFrame& frame) {
                     CPicBlock* pPage = KLinePage(frame, "0600000");
                     if (!pPage) return Fail("K-line page 筹码", "no K-line page");
                     pPage->SetViewTab(4);
                     return ScreenOpened::Yes;
                 }});
    for (const UINT nCommand : {32862u, 32863u}) {
        const std::string strName = nCommand == 32862u ? "成交明细" : "分价明细";
        s.push_back({strName, "ChipsAndDetails", [strName, nCommand](CMainFrame& frame) {
                         ViewOf(frame)->RunKeyCommand("0600000");
                         frame.SendCommand(nCommand);
                         return ViewOf(frame)->m_pBlock ? ScreenOpened::Yes : Fail(strName, "no block");
                     }});
    }
    return s;
}

}  // namespace

bool ClickNewsTab(CMainFrame& frame, CNewsTabBlock& news, bool bMarket)
{
    // Laid out as drawn.
    ViewOf(frame)->Invalidate(FALSE);
    ViewOf(frame)->UpdateWindow();
    const CPoint pt = (bMarket ? news.m_rcMarketTab : news.m_rcStockTab).CenterPoint();
    Click(ViewOf(frame)->GetSafeHwnd(), QPoint(pt.x, pt.y), Qt::LeftButton);
    return (news.m_bMarket != 0) == bMarket;
}

std::vector<std::string> WalkFiguresMissing(const testsupport::TextCheck& check)
{
    std::vector<std::string> missing;
    const std::vector<testsupport::TextCheck::BlockFigures> figures = check.FiguresByBlock();
    for (const blocks_testing::PaintedBlock& block : blocks_testing::PaintedBlocks()) {
        const std::string strName = GbkToUtf8(block.strName);
        const auto it = std::find_if(std::begin(kFigureBlocks), std::end(kFigureBlocks),
                                     [&](const FigureBlock& f) { return strName == f.pszClass; });
        if (it == std::end(kFigureBlocks)) continue;
        // A list shows a figure a row at least: one of fewer rows than
        // the least (the 自选股 list under 综合看盘 at 768x597) needs as
        // many as its rows.
        int nLeast = it->nFigures;
        if (const auto* pList = dynamic_cast<const CQuoteListBlock*>(block.pBlock))
            nLeast = std::min(nLeast, static_cast<int>(pList->m_nRowsPerPage));
        const QRect rc(block.rect.left, block.rect.top, block.rect.Width(), block.rect.Height());
        int nFigures = 0;
        for (const auto& f : figures)
            if (f.strBlock == strName && rc.contains(f.rect.center())) nFigures += f.nFigures;
        const int nMarks = it->nMarks > 0 ? check.MarksIn(rc) : 0;
        if (nFigures < nLeast || nMarks < it->nMarks)
            missing.push_back(strName + " at " + std::to_string(rc.left()) + "," + std::to_string(rc.top()) +
                              " " + std::to_string(rc.width()) + "x" + std::to_string(rc.height()) + ": " +
                              std::to_string(nFigures) + " figures, " + std::to_string(nMarks) + " marks");
    }
    return missing;
}

bool IsWalkFigureBlock(const std::string& strBlock)
{
    return std::any_of(std::begin(kFigureBlocks), std::end(kFigureBlocks),
                       [&](const FigureBlock& f) { return strBlock == f.pszClass; });
}

bool WalkListsHaveTheirPages()
{
    for (const blocks_testing::PaintedBlock& block : blocks_testing::PaintedBlocks())
        if (const auto* pList = dynamic_cast<const CQuoteListBlock*>(block.pBlock); pList && pList->IsPageDue())
            return false;
    return true;
}

void StoreDayFileFromSimulator(int nHttpPort, int nFullCode)
{
    const CGoods* pStock = theApp.FindStock(nFullCode);
    ASSERT_NE(pStock, nullptr) << nFullCode;
    const std::string strUrl = "http://127.0.0.1:" + std::to_string(nHttpPort) +
                               (nFullCode > 1000000 ? "/SZDay/" : "/SHDay/") +
                               std::to_string(nFullCode % 1000000 + 1000000).substr(1) + ".day";
    const std::string bytes = nettest::HttpGet(strUrl.c_str());
    ASSERT_FALSE(bytes.empty()) << strUrl;
    testsupport::WriteFileBytes(ToRealPath(pStock->GetHisDayFilePath(1)), bytes);
}

const std::vector<WalkScreen>& WalkScreens()
{
    static const std::vector<WalkScreen> screens = MakeScreens();
    return screens;
}

std::vector<const WalkScreen*> WalkScreensOf(const char* pszGroup)
{
    std::vector<const WalkScreen*> out;
    for (const WalkScreen& s : WalkScreens())
        if (std::strcmp(s.pszGroup, pszGroup) == 0) out.push_back(&s);
    return out;
}

}  // namespace shelltest
