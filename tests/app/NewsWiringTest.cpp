// The news screens in the shell: the frame's background news panes, the
// headline screens of the 资讯 commands, the F10 screen of the command, F10
// and the keyboard code "10", the news window of the start screen with the
// frame's messages and Escape, the broadcast pane in the index ticker and
// its enlarged page, and the news-column choice that rebuilds its tabs.
#include <QTest>
#include <QWindow>
#include <cstring>

#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "app/MainFrame.h"
#include "app/StartMenuBlock.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "blocks/IndexTickerBlock.h"
#include "blocks/NewsListBlock.h"
#include "data/DataTables.h"
#include "platform/DateTime.h"
#include "news/BroadcastBlock.h"
#include "news/NewsHome.h"
#include "news/NewsHost.h"
#include "news/NewsTextBlock.h"
#include "news/NewsTitleBlock.h"
#include "news/NewsViewDlg.h"
#include "news/NewsWnd.h"
#include "news/SelectNewsDlg.h"
#include "news/TxtBlock.h"
#include "news/UrlList.h"
#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "news/WebRetry.h"
#include "platform/BackingImage.h"
#include "platform/Dc.h"
#include "platform/HttpClient.h"

using namespace shelltest;

namespace {

class NewsWiring : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (int nCode : {600000, 600004}) testsupport::AddStock(nCode, "测试股");
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
        m_dialogs.clear();
    }
};

TEST_F(NewsWiring, QuoteListAndChartNewsComeFromTheDaysNewsIndex)
{
    // The day's stock news as the web-content thread keeps them, none of it
    // in the news panes' headline list.
    const int nToday = GetDataTables().m_nTradeDate > 0 ? GetDataTables().m_nTradeDate : GetLocalDateInt();
    auto record = [&](int nCategory, const char* pszCode, const char* pszTitle, int nDate) {
        NewsTitleRecord r{};
        r.nCategory = static_cast<short>(nCategory);
        r.nNewsId = 100 + static_cast<int>(std::strlen(pszTitle));
        r.nDate = nDate;
        r.nTime = 92700;
        std::strncpy(r.szCode, pszCode, sizeof(r.szCode) - 1);
        std::strncpy(r.szTitle, pszTitle, sizeof(r.szTitle) - 1);
        return r;
    };
    GetWebLists().m_todayNews.Set({record(1, "600000", "测试股：签订重大合同", nToday), record(1, "600004", "别的股", nToday),
                                   record(2, "", "大盘评述", nToday), record(1, "600000", "上周的新闻", nToday - 7)});
    const int nIdle = GetWebLists().m_bWebIdle.load();
    GetWebLists().m_bWebIdle = 1;
    CNewsListBlock list;
    list.LoadTodayNews(600000);
    EXPECT_EQ(list.m_arTitles, (std::vector<CString>{"测试股：签订重大合同"}));
    // While a pass of the thread rebuilds the lists they are not read.
    GetWebLists().m_bWebIdle = 0;
    list.LoadTodayNews(600000);
    EXPECT_TRUE(list.m_arTitles.empty());
    GetWebLists().m_bWebIdle = nIdle;
    GetWebLists().m_todayNews.Set({});
}

TEST_F(NewsWiring, FramePanesTakeConsecutiveSerialsAndTheViewServesTheNewsBlocks)
{
    CFrameNewsPanes& panes = m_pFrame->m_newsPanes;
    // The first list, the text block, then the other three.
    const DWORD first = panes.m_pTitles[0]->m_dwDataID;
    EXPECT_EQ(first + 1, panes.m_pText->m_dwDataID);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(first + 1 + i, panes.m_pTitles[i]->m_dwDataID);
    CNewsHost* pHost = GetNewsHost();
    ASSERT_NE(pHost, nullptr);
    EXPECT_EQ(pHost->GetNewsColumns(), &View()->m_newsColumns);
    EXPECT_EQ(pHost->ParseStockCode("0600000"), 600000);
    EXPECT_EQ(pHost->ParseStockCode("0999999"), -1);
}

TEST_F(NewsWiring, CommandsAndKeyCodesOpenHeadlineAndF10Screens)
{
    CChildView* v = View();
    const struct
    {
        UINT nCommand;
        short nIndex, nCategory;
    } cases[] = {{33501, 0, 100}, {33502, 1, 200}, {33503, 2, 300}, {33504, 3, 400}};
    for (const auto& c : cases) {
        m_pFrame->SendCommand(c.nCommand);
        auto* pList = dynamic_cast<CNewsTitleBlock*>(v->m_pBlock);
        ASSERT_NE(pList, nullptr) << c.nCommand;
        EXPECT_EQ(pList->m_nCategoryIndex, c.nIndex);
        EXPECT_EQ(pList->m_nCategory, c.nCategory);
        EXPECT_TRUE(pList->m_strCode.IsEmpty());
        EXPECT_EQ(v->m_nScreen, SCREEN_NEWS_TITLES);
    }
    // F10 without a stock block: 600000.
    m_pFrame->SendCommand(32826);
    auto* pF10 = dynamic_cast<CTxtBlock*>(v->m_pBlock);
    ASSERT_NE(pF10, nullptr);
    EXPECT_EQ(pF10->m_nStockId, 600000);
    EXPECT_EQ(v->m_nScreen, SCREEN_F10);
    // A typed code on the F10 screen switches its stock.
    v->RunKeyCommand("600004");
    ASSERT_EQ(v->m_pBlock, pF10);
    EXPECT_EQ(pF10->m_nStockId, 600004);
    // The code "10" on another screen opens F10 of that screen's stock.
    m_pFrame->SendCommand(32876);
    ASSERT_NE(dynamic_cast<CNewsTitleBlock*>(v->m_pBlock), nullptr);
    v->m_pBlock->m_nStockId = 600004;
    v->RunKeyCommand("10");
    pF10 = dynamic_cast<CTxtBlock*>(v->m_pBlock);
    ASSERT_NE(pF10, nullptr);
    EXPECT_EQ(pF10->m_nStockId, 600004);
}

TEST_F(NewsWiring, TheNewsHomePageAndItsColumnCommands)
{
    // Nobody listens there: the page's keyword download fails at once.
    GetUrlList().Set({CUrlItem{"webservice", "http://127.0.0.1:1"}});
    MenuNavItem column;
    SetFieldText(column.szName, "发行上市");
    column.nId = 12;
    GetWebLists().m_menuNav.Set({column});
    F9NewsItem item;
    SetFieldText(item.szColumn, "发行上市");
    SetFieldText(item.szTitle, "新股");
    GetWebLists().m_f9News.Set({item});
    CChildView* v = View();
    EXPECT_EQ(GetNewsHost()->GetNewsHomeFilter(), &v->m_newsHome);
    m_pFrame->SendCommand(32827);
    auto* pPage = dynamic_cast<CNewsHomeBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(v->m_nScreen, SCREEN_F10);
    EXPECT_EQ(pPage->m_nPageKind, PAGE_KIND_TEXT_INPUT);
    EXPECT_EQ(v->m_newsHome.m_strNewsColumn, CString("证券要闻"));
    // A column of the navigation list becomes the filter, on the same page.
    m_pFrame->SendCommand(32973);
    EXPECT_EQ(v->m_pBlock, pPage);
    EXPECT_EQ(v->m_newsHome.m_strNewsColumn, CString("发行上市"));
    EXPECT_EQ(v->m_newsHome.m_strNewsTopic, CString("焦点资讯>>发行上市"));
    EXPECT_EQ(pPage->m_list.m_rows.size(), 1u);
    // A column the list does not name leaves the filter as it was.
    m_pFrame->SendCommand(32972);
    EXPECT_EQ(v->m_newsHome.m_strNewsColumn, CString("发行上市"));
    // Typed characters reach the page's keyword box.
    v->CharInput('A');
    EXPECT_EQ(pPage->m_hotKeys.TypedText(), CString("A"));
    // 返回 closes the page once its click is handled: the view shows the
    // previous screen (here the home screen) and the page is gone.
    GetNewsHost()->GoBack();
    EXPECT_EQ(v->m_pBlock, pPage) << "not while the page's own handler runs";
    ASSERT_TRUE(Pump([&] { return v->m_pBlock != pPage; }));
    EXPECT_EQ(v->m_pBlock, nullptr);
    EXPECT_EQ(v->m_nScreen, SCREEN_HOME);
    GetWebLists().m_menuNav.Set({});
    GetWebLists().m_f9News.Set({});
    GetUrlList().Set({});
}

// A keyword typed and searched with Enter is named in the page's caption at
// once, as after a click on 搜索: the caption is painted again with the list
// (it named the column, or the keyword searched before, until another paint).
TEST_F(NewsWiring, TheCaptionNamesTheKeywordSearchedWithEnter)
{
    GetUrlList().Set({CUrlItem{"webservice", "http://127.0.0.1:1"}});
    F9NewsItem item;
    SetFieldText(item.szColumn, "证券要闻");
    SetFieldText(item.szTitle, "成交放大");
    GetWebLists().m_f9News.Set({item});
    CChildView* v = View();
    m_pFrame->SendCommand(32827);
    auto* pPage = dynamic_cast<CNewsHomeBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    const int nPaints = v->m_nPaints;
    ASSERT_TRUE(Pump([&] { return v->m_nPaints > nPaints; }));
    PumpFor(100);
    QWindow* pWindow = m_pFrame->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    const CRect rc = pPage->m_focus.m_rcCaption;
    const auto caption = [&] {
        return v->GetBackingImage()->GetImage().copy(QRect(rc.left, rc.top, rc.Width(), rc.Height()));
    };
    for (const char* pszKeyword : {"abc", "xy"}) {
        SCOPED_TRACE(pszKeyword);
        for (int i = 0; i < 4; ++i) QTest::keyClick(pWindow, Qt::Key_Backspace);
        for (const char* p = pszKeyword; *p; ++p) QTest::keyClick(pWindow, static_cast<char>(*p));
        QTest::keyClick(pWindow, Qt::Key_Return);
        EXPECT_EQ(v->m_newsHome.m_strNewsTopic, CString(pszKeyword));
        PumpFor(300);
        // What the screen shows against the same screen painted afresh.
        const QImage shown = caption();
        const int nBefore = v->m_nPaints;
        v->Invalidate(FALSE);
        ASSERT_TRUE(Pump([&] { return v->m_nPaints > nBefore; }));
        EXPECT_TRUE(shown == caption()) << "the caption still names what was searched before";
    }
    GetWebLists().m_f9News.Set({});
    GetUrlList().Set({});
}

// An article whose text could not be fetched (the web server down) is asked
// for again when the view asks its screen for its data again: in the news
// home page's viewer and in a viewer kept for a web page's news link.
TEST_F(NewsWiring, ArticlesThatFailedAreAskedAgainWithTheScreensData)
{
    GetUrlList().Set({CUrlItem{"webservice", "http://127.0.0.1:1"}});
    F9NewsItem item;
    SetFieldText(item.szColumn, "证券要闻");
    SetFieldText(item.szTitle, "新股");
    SetFieldText(item.szNewsId, "77");
    GetWebLists().m_f9News.Set({item});
    CChildView* v = View();
    m_pFrame->SendCommand(32827);
    auto* pPage = dynamic_cast<CNewsHomeBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    ASSERT_EQ(pPage->m_list.m_rows.size(), 1u);
    if (CDC* pDC = v->GetDC()) {
        pPage->Draw(pDC, TRUE);
        v->ReleaseDC(pDC);
    }
    ASSERT_FALSE(pPage->m_list.m_rows[0].rcRow.IsRectEmpty());
    pPage->LButtonUp(pPage->m_list.m_rows[0].rcRow.CenterPoint());
    ASSERT_NE(pPage->m_list.m_pViewer, nullptr);
    CNewsViewDlg* pKept = OpenNewsColumnViewer("101", {"标题", "78", "", "", ""});
    ASSERT_NE(pKept, nullptr);
    std::vector<CInfoMineBlock*> blocks = {pPage->m_list.m_pViewer->m_pInfoBlock.get(), pKept->m_pInfoBlock.get()};
    auto allFailed = [&] {
        for (CInfoMineBlock* p : blocks) p->WaitForReload();
        return std::all_of(blocks.begin(), blocks.end(), [](CInfoMineBlock* p) { return p->m_bTextFailed != FALSE; });
    };
    ASSERT_TRUE(Pump(allFailed));
    v->RequestScreenData();
    for (CInfoMineBlock* p : blocks) EXPECT_FALSE(p->m_bTextFailed) << "asked again";
    ASSERT_TRUE(Pump(allFailed)) << "and failed again, the server still down";
    CloseKeptNewsViewer(pKept);
    GetWebLists().m_f9News.Set({});
    GetUrlList().Set({});
}

// Logged in at a simulator whose web server goes down and comes back (its
// down file made, then removed) while the quote server goes on: the quote
// connection stays up, so the view never asks its screen for its data again.
class NewsWiringOnline : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(m_sim.Start(m_dir.path(), {"--date", "20240103", "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD,
                                               "--web-down-file", DownFile()}));
        ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
        m_strBase = CString(("http://127.0.0.1:" + std::to_string(m_sim.HttpPort())).c_str());
        GetUrlList().Set({CUrlItem{"webservice", m_strBase}});
    }
    void TearDown() override
    {
        SetWebRetryInterval(WEB_RETRY_MS);
        GetWebLists().m_f9News.Set({});
        GetUrlList().Set({});
        ShellFixture::TearDown();
    }
    std::string DownFile() const { return m_dir.path() + "/web-down"; }
    nettest::Simulator m_sim;
    CString m_strBase;
};

// The news home page shown and an article opened from it while the web
// server is down: once it answers again, the strip and the viewer fill by
// themselves, with no click, no key and no reconnection.
TEST_F(NewsWiringOnline, KeywordsAndAnArticleThatFailedComeWhileShown)
{
    CHttpSession session;
    std::string xml;
    ASSERT_EQ(FetchWebBody(session, m_strBase + "/MorvaneServices/xml/F9/Today_col101.xml", xml), WebDownloadResult::Ok);
    std::vector<F9NewsItem> items;
    CChildView* v = View();
    // Headlines of the column the page opens on.
    ASSERT_TRUE(ParseColumnHeadlines(xml, v->m_newsHome.m_strNewsColumn, 101, items));
    ASSERT_FALSE(items.empty());
    GetWebLists().m_f9News.Set(items);
    testsupport::WriteFileBytes(DownFile(), "");
    SetWebRetryInterval(200);
    m_pFrame->SendCommand(32827);
    auto* pPage = dynamic_cast<CNewsHomeBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    if (CDC* pDC = v->GetDC()) {
        pPage->Draw(pDC, TRUE);
        v->ReleaseDC(pDC);
    }
    ASSERT_FALSE(pPage->m_list.m_rows.empty());
    ASSERT_FALSE(pPage->m_list.m_rows[0].rcRow.IsRectEmpty());
    pPage->LButtonUp(pPage->m_list.m_rows[0].rcRow.CenterPoint());
    ASSERT_NE(pPage->m_list.m_pViewer, nullptr);
    CInfoMineBlock* pBlock = pPage->m_list.m_pViewer->m_pInfoBlock.get();
    ASSERT_TRUE(Pump([&] { return pPage->m_hotKeyRetry.HasFailed() && pBlock->m_bTextFailed; }));
    PumpFor(500);
    EXPECT_TRUE(pPage->m_hotKeys.m_hotKeys.empty());
    EXPECT_TRUE(pBlock->m_lines.empty()) << "the waiting text";

    std::remove(DownFile().c_str());
    ASSERT_TRUE(Pump([&] { return !pPage->m_hotKeys.m_hotKeys.empty() && !pBlock->m_lines.empty(); }, 30000))
        << "keywords " << pPage->m_hotKeys.m_hotKeys.size() << ", article failed " << pBlock->m_bTextFailed;
    EXPECT_EQ(v->m_pBlock, pPage);
    EXPECT_TRUE(v->m_rDataSocket.m_bConnected) << "the quote connection stayed up";
    EXPECT_EQ(pPage->m_hotKeys.m_hotKeys[0], CString("成交"));
}

TEST_F(NewsWiring, NewsWindowOpensFromTheStartScreenAndAnswersTheFrame)
{
    CChildView* v = View();
    auto* pStart = dynamic_cast<CStartMenuBlock*>(v->m_startMenuBlock.get());
    ASSERT_NE(pStart, nullptr);
    pStart->m_nMenu = 8;
    pStart->m_nSel = 0;
    ASSERT_TRUE(pStart->ExecuteEntry());
    ASSERT_TRUE(HasNewsWindow());
    // The window lists through the frame's second headline list.
    EXPECT_EQ(m_pFrame->m_newsPanes.m_pTitles[1]->m_nCategory, 100);
    // A second entry makes no second window.
    EXPECT_FALSE(pStart->ExecuteEntry());
    // The frame's messages reach the window's panes.
    m_pFrame->SendMessage(WM_FRAME_NEWS_TITLES);
    m_pFrame->SendMessage(WM_FRAME_NEWS_TEXT);
    // Escape on the view closes it.
    v->KeyDown(VK_ESCAPE);
    EXPECT_FALSE(HasNewsWindow());
    // Without a window the messages do nothing.
    m_pFrame->SendMessage(WM_FRAME_NEWS_TITLES);
    m_pFrame->SendMessage(WM_FRAME_NEWS_TEXT);
}

TEST_F(NewsWiring, TickerHostsTheBroadcastPaneAndTheColumnChoiceRebuildsItsTabs)
{
    CChildView* v = View();
    auto* pTicker = dynamic_cast<CIndexTickerBlock*>(v->m_tickerBlock.get());
    ASSERT_NE(pTicker, nullptr);
    auto* pBroadcast = dynamic_cast<CLBtInfoBlock*>(pTicker->m_pBroadcast);
    ASSERT_NE(pBroadcast, nullptr);
    EXPECT_EQ(pBroadcast->m_nLayout, 0);
    // The tall ticker lays the pane out tabbed with the default tabs.
    v->LayoutTickerBlock(0);
    EXPECT_EQ(pBroadcast->m_nLayout, 1);
    EXPECT_EQ(pBroadcast->m_tabs.size(), 4u);
    EXPECT_EQ(v->m_newsColumns.size(), 4u);
    // OK in the choice with nothing chosen empties the columns and the tabs.
    m_onDialog = [&](CDialog* p) {
        auto* pDlg = dynamic_cast<CSelectNewsDlg*>(p);
        if (!pDlg) return;
        const CPoint pt = pDlg->m_block.m_rcOK.CenterPoint();
        pDlg->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    };
    v->ChooseNewsTags(TRUE);
    EXPECT_EQ(m_dialogs, std::vector<UINT>{IDD_SELECT_NEWS});
    EXPECT_TRUE(v->m_newsColumns.empty());
    EXPECT_TRUE(pBroadcast->m_tabs.empty());
    EXPECT_EQ(v->m_bNewsColumnsChanged, 1);
    // The enlarged page is screen 13 until its size button closes it.
    v->ShowBroadcastPage();
    auto* pPage = dynamic_cast<CInfoZoomBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(v->m_nScreen, SCREEN_BROADCAST);
    EXPECT_TRUE(v->m_bBroadcastPage);
    pPage->LButtonUp(pPage->m_btnSize.GetRect().CenterPoint());
    ASSERT_TRUE(Pump([&] { return !v->m_bBroadcastPage; }));
    EXPECT_EQ(dynamic_cast<CInfoZoomBlock*>(v->m_pBlock), nullptr);
    v->LayoutTickerBlock(1);
    EXPECT_EQ(pBroadcast->m_nLayout, 0);
}

}  // namespace
