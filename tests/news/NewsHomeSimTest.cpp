// The news home page against the simulator's web-service host on loopback:
// the page fetches the hot keywords on its worker and hands them to the
// strip, a keyword lists the column headlines that hold it, a headline opens
// the viewer, which fetches the article's text, and the favourites star's
// request is answered.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "BlockTestHost.h"
#include "ChildProcess.h"
#include "TestSupport.h"
#include "news/NewsHome.h"
#include "news/NewsTextBlock.h"
#include "news/NewsViewDlg.h"
#include "news/UrlList.h"
#include "news/WebContent.h"
#include "news/WebDownload.h"
#include "news/WebIndex.h"
#include "news/WebRetry.h"
#include "platform/HttpClient.h"
#include "platform/SystemPath.h"
#include "webservice/SoapEndpoint.h"

namespace {

class Endpoint : public CSoapEndpointSource
{
public:
    explicit Endpoint(const CString& base) : m_base(base) { SetSoapEndpointSource(this); }
    ~Endpoint() override { SetSoapEndpointSource(nullptr); }
    CString GetSoapEndpoint() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return MakeSoapEndpoint(m_base);
    }
    // The web server moves (the fetches run on workers).
    void Set(const CString& base)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_base = base;
    }

private:
    std::mutex m_lock;
    CString m_base;
};

// The texts drawn in the area (their rectangle's centre in it), joined in
// the order drawn.
CString TextsIn(const blocktest::DrawnTexts& drawn, const CRect& rcArea)
{
    CString str;
    for (size_t i = 0; i < drawn.texts.size(); ++i)
        if (rcArea.PtInRect(drawn.rects[i].CenterPoint())) str += drawn.texts[i];
    return str;
}

class NewsHomeSim : public ::testing::Test
{
protected:
    // Further simulator arguments of a fixture.
    virtual std::vector<std::string> ExtraArgs() const { return {}; }
    void SetUp() override
    {
        blocktest::EnsureApp();
        SetAppFolder(CString(m_app.path().c_str()));
        std::vector<std::string> args{"--root", m_dir.path(), "--auth-port", "0", "--quote-port", "0",
                                      "--http-port", "0", "--no-stock-list", "--stocks", "200"};
        for (const std::string& a : ExtraArgs()) args.push_back(a);
        int nAuth = 0, nQuote = 0;
        m_bStarted = m_sim.Start(MARKETSIM_PATH, args) &&
                     std::sscanf(m_sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d http=%d", &nAuth, &nQuote, &m_nPort) == 3;
        m_base = CString(("http://127.0.0.1:" + std::to_string(m_nPort)).c_str());
        GetUrlList().Set({CUrlItem{"webservice", m_base},
                          CUrlItem{"添加收藏", m_base + "/web/AjaxData/AddFavorites.ashx?classid=&newsid="}});
        host = std::make_unique<blocktest::TestHost>(1280, 800);
    }
    // One column's headlines, as the web-content thread keeps them.
    void KeepColumnHeadlines(const CString& strColumn = "焦点资讯")
    {
        CHttpSession session;
        std::string xml;
        ASSERT_EQ(FetchWebBody(session, m_base + "/MorvaneServices/xml/F9/Today_col101.xml", xml), WebDownloadResult::Ok);
        std::vector<F9NewsItem> items;
        ASSERT_TRUE(ParseColumnHeadlines(xml, strColumn, 101, items));
        ASSERT_FALSE(items.empty());
        GetWebLists().m_f9News.Set(items);
    }
    // The news home page laid out, asked for its data and drawn, with its
    // first headline's article opened (no viewer when it has no headline).
    std::unique_ptr<CNewsHomeBlock> OpenFirstArticle()
    {
        auto page = std::make_unique<CNewsHomeBlock>();
        page->Init();
        page->SetRect(0, 0, 1280, 760);
        page->AddData();
        CDC* pDC = host->GetDC();
        page->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
        EXPECT_FALSE(page->m_list.m_rows.empty()) << "no headline";
        if (!page->m_list.m_rows.empty()) page->LButtonUp(page->m_list.m_rows[0].rcRow.CenterPoint());
        return page;
    }
    void TearDown() override
    {
        SetWebRetryInterval(WEB_RETRY_MS);
        GetWebLists().m_f9News.Set({});
        GetUrlList().Set({});
    }
    testsupport::TempDir m_app, m_dir;
    testsupport::ChildProcess m_sim;
    bool m_bStarted = false;
    int m_nPort = 0;
    CString m_base;
    std::unique_ptr<blocktest::TestHost> host;
};

TEST_F(NewsHomeSim, KeywordsFromTheServerLeadToAnArticle)
{
    ASSERT_TRUE(m_bStarted);
    Endpoint endpoint(m_base);
    ASSERT_NO_FATAL_FAILURE(KeepColumnHeadlines());

    auto page = std::make_unique<CNewsHomeBlock>();
    page->Init();
    page->SetRect(0, 0, 1280, 760);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !page->m_hotKeys.m_hotKeys.empty(); }));
    EXPECT_EQ(page->m_hotKeys.m_hotKeys[0], CString("成交"));
    EXPECT_TRUE(FileExists(GetAppFolder() + HOT_KEY_FILE)) << "the local copy";

    // A keyword lists every headline that holds it.
    CDC* pDC = host->GetDC();
    page->Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    const std::vector<CRect> keys = page->m_hotKeys.KeywordRects();
    ASSERT_GE(keys.size(), 2u);
    page->LButtonUp(keys[1].CenterPoint());
    ASSERT_FALSE(page->m_list.m_rows.empty());
    for (const HomeNewsItem& row : page->m_list.m_rows) EXPECT_TRUE(GbkContains(row.strTitle, "机构调研"));

    // The first headline opens the viewer, which fetches its text.
    pDC = host->GetDC();
    page->Draw(pDC, TRUE);
    host->ReleaseDC(pDC);
    const HomeNewsItem row = page->m_list.m_rows[0];
    page->LButtonUp(row.rcRow.CenterPoint());
    ASSERT_NE(page->m_list.m_pViewer, nullptr);
    CNewsViewDlg& viewer = *page->m_list.m_pViewer;
    EXPECT_EQ(viewer.m_nContentKind, 5);
    EXPECT_EQ(viewer.m_strClassId, CString("101"));
    EXPECT_EQ(viewer.m_strNewsId, row.strNewsId);
    CInfoMineBlock& block = *viewer.m_pInfoBlock;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !block.m_lines.empty(); }));
    CString strText;
    for (const CString& s : block.m_lines) strText += s;
    EXPECT_TRUE(GbkContains(strText, "机构调研")) << "the article about the headline";

    // The star's request, filled from the URL list.
    EXPECT_EQ(block.FavoriteUrl(), m_base + "/web/AjaxData/AddFavorites.ashx?classid=101&newsid=" + row.strNewsId);
    EXPECT_EQ(block.SendFavorite(block.FavoriteUrl()), CString("收藏成功"));

    // A click anywhere in the list closes the viewer.
    page->LButtonUp(CPoint(page->m_rcList.right - 30, page->m_rcList.bottom - 5));
    EXPECT_EQ(page->m_list.m_pViewer, nullptr);
}

// The page and an article opened while the web server is down: when the
// view asks its screen for its data again (every watchdog tick while the
// connection is down, and after the login), the keywords and the article
// are asked for again and come with the server.
TEST_F(NewsHomeSim, KeywordsAndAnArticleComeBackWithTheWebServer)
{
    ASSERT_TRUE(m_bStarted);
    ASSERT_NO_FATAL_FAILURE(KeepColumnHeadlines());

    // Nothing answers at the web server's address (port 1 on loopback).
    const CString strDown = "http://127.0.0.1:1";
    Endpoint endpoint(strDown);
    GetUrlList().Set({CUrlItem{"webservice", strDown}});
    auto page = OpenFirstArticle();
    ASSERT_NE(page->m_list.m_pViewer, nullptr);
    CInfoMineBlock& block = *page->m_list.m_pViewer->m_pInfoBlock;
    block.WaitForReload();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return block.m_bTextFailed != FALSE; }));
    EXPECT_TRUE(block.m_lines.empty()) << "the waiting text";
    // Asked again while the server is still down: still nothing.
    RetryNewsViewerTexts();
    page->AddData();
    block.WaitForReload();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return block.m_bTextFailed != FALSE; }));
    testsupport::PumpFor(200);
    EXPECT_TRUE(page->m_hotKeys.m_hotKeys.empty());
    EXPECT_TRUE(block.m_lines.empty());

    // The server answers again at that address.
    endpoint.Set(m_base);
    GetUrlList().Set({CUrlItem{"webservice", m_base}});
    RetryNewsViewerTexts();
    page->AddData();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !page->m_hotKeys.m_hotKeys.empty() && !block.m_lines.empty(); }));
    EXPECT_EQ(page->m_hotKeys.m_hotKeys[0], CString("成交"));
    EXPECT_FALSE(block.m_bTextFailed);

    // Come once: neither is asked for again.
    GetUrlList().Set({CUrlItem{"webservice", strDown}});
    endpoint.Set(strDown);
    RetryNewsViewerTexts();
    page->AddData();
    testsupport::PumpFor(200);
    EXPECT_FALSE(page->m_hotKeys.m_hotKeys.empty());
    EXPECT_FALSE(block.m_lines.empty());
}

// The simulator's web server goes down and comes back (its down file made,
// then removed) while the quote server goes on, so nobody asks the screen for
// its data again.
class NewsHomeSimWebDown : public NewsHomeSim
{
protected:
    std::vector<std::string> ExtraArgs() const override { return {"--web-down-file", DownFile()}; }
    std::string DownFile() const { return m_dir.path() + "/web-down"; }
    void SetWebDown(bool bDown)
    {
        if (bDown) testsupport::WriteFileBytes(DownFile(), "");
        else std::remove(DownFile().c_str());
    }
};

// The hot keywords and an article fail while the web server is down. While
// the page and the viewer show, their ticks (the view's for the page, the
// viewer's own) ask again once the retry pause has passed, never before, and
// once the server answers again both come without the user.
TEST_F(NewsHomeSimWebDown, KeywordsAndAnArticleThatFailedComeWhileShown)
{
    ASSERT_TRUE(m_bStarted);
    Endpoint endpoint(m_base);
    // Headlines of the column the page opens on, while the server answered.
    GetHomeFilter() = NewsHomeFilter();
    ASSERT_NO_FATAL_FAILURE(KeepColumnHeadlines(NewsHomeFilter().m_strNewsColumn));
    SetWebDown(true);
    SetWebRetryInterval(300);
    auto page = OpenFirstArticle();
    ASSERT_NE(page->m_list.m_pViewer, nullptr);
    CInfoMineBlock& block = *page->m_list.m_pViewer->m_pInfoBlock;
    const auto tick = [&] {
        page->OnTimer();
        return true;
    };
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        return tick() && page->m_hotKeyRetry.HasFailed() && block.m_bTextFailed != FALSE;
    })) << "keywords " << page->m_hotKeyRetry.HasFailed() << ", article " << block.m_bTextFailed;
    // Asked again meanwhile, in vain; the strip and the article say the
    // network failed all along, the tries again included.
    blocktest::DrawnTexts drawn;
    const auto draw = [&] {
        drawn.Clear();
        CDC* pDC = host->GetDC();
        page->Draw(pDC, TRUE);
        block.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    };
    for (int i = 0; i < 10; ++i) {
        tick();
        testsupport::PumpFor(100);
        draw();
        EXPECT_NE(TextsIn(drawn, page->m_rcHotKeys).Find(WEB_NO_ANSWER_TEXT), -1) << "the strip, " << i;
        EXPECT_TRUE(drawn.Has(WEB_NO_ANSWER_TEXT) && !drawn.Has(INFO_MINE_WAITING)) << "the article, " << i;
    }
    EXPECT_TRUE(page->m_hotKeys.m_hotKeys.empty());
    EXPECT_TRUE(block.m_lines.empty());

    // A pause no test outlasts: the server answers again, but within the
    // pause the ticks ask for nothing.
    SetWebRetryInterval(3600 * 1000);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        return tick() && page->m_hotKeyRetry.HasFailed() && block.m_bTextFailed != FALSE;
    })) << "the fetches under way have ended";
    SetWebDown(false);
    for (int i = 0; i < 10; ++i) {
        tick();
        testsupport::PumpFor(50);
    }
    EXPECT_TRUE(page->m_hotKeys.m_hotKeys.empty());
    EXPECT_TRUE(block.m_lines.empty());

    // The pause has passed: both come, asked by the ticks alone.
    SetWebRetryInterval(100);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return tick() && !page->m_hotKeys.m_hotKeys.empty() && !block.m_lines.empty(); }, 30000));
    EXPECT_EQ(page->m_hotKeys.m_hotKeys[0], CString("成交"));
    EXPECT_FALSE(block.m_bTextFailed);
    EXPECT_FALSE(page->m_hotKeyRetry.HasFailed());
    EXPECT_FALSE(block.m_textRetry.HasFailed());
    draw();
    EXPECT_FALSE(drawn.Has(WEB_NO_ANSWER_TEXT));
    EXPECT_TRUE(drawn.Has("成交")) << "the keywords in the strip";
}

// The viewer's next headline asked for while the web server is down: the
// text area says the network failed, never the text of the headline read
// before it under the new title, and the text comes with the server.
TEST_F(NewsHomeSimWebDown, AnotherHeadlinesArticleSaysTheNetworkFailedUntilItComes)
{
    ASSERT_TRUE(m_bStarted);
    Endpoint endpoint(m_base);
    ASSERT_NO_FATAL_FAILURE(KeepColumnHeadlines());
    const auto items = GetWebLists().m_f9News.Get();
    ASSERT_GE(items->size(), 2u);
    CInfoMineBlock block;
    block.Init();
    block.SetRect(0, 0, 600, 450);
    NewsRowSet& set = block.m_store.m_today;
    for (size_t i = 0; i < 2; ++i) {
        set.titles.push_back(FieldText((*items)[i].szTitle));
        set.ids.push_back(FieldText((*items)[i].szNewsId));
        set.dates.push_back("2024-01-03");
        set.times.push_back("93000");
        set.authors.push_back("");
        set.sources.push_back("来源");
    }
    block.m_store.m_nContentKind = 5;
    block.m_store.m_strClassId = "101";
    block.m_nTitleCount = 2;
    block.ReloadAsync();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !block.m_lines.empty(); })) << "the first headline's text";
    const std::vector<CString> first = block.m_lines;

    SetWebDown(true);
    SetWebRetryInterval(200);
    block.NextItem();
    block.ReloadAsync();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return block.m_bTextFailed != FALSE; }));
    blocktest::DrawnTexts drawn;
    const auto draw = [&] {
        drawn.Clear();
        CDC* pDC = host->GetDC();
        block.Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    };
    for (int i = 0; i < 8; ++i) {
        block.OnTimer();
        testsupport::PumpFor(100);
        draw();
        EXPECT_TRUE(block.m_lines.empty()) << "no text of the first headline, " << i;
        EXPECT_TRUE(drawn.Has(WEB_NO_ANSWER_TEXT)) << i;
        EXPECT_FALSE(drawn.Has(INFO_MINE_WAITING)) << i;
    }

    SetWebDown(false);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        block.OnTimer();
        return !block.m_lines.empty();
    }));
    EXPECT_NE(block.m_lines, first) << "the second headline's own text";
    draw();
    EXPECT_FALSE(drawn.Has(WEB_NO_ANSWER_TEXT));
}

// The page opened before the web-content thread has asked, then while the
// web server is down: the list says the headlines are on their way, then
// that the network failed, never that the column has no news. Once a pass
// brings them, the page's tick shows them.
TEST_F(NewsHomeSimWebDown, TheListSaysTheWebServerDidNotAnswerUntilTheHeadlinesCome)
{
    ASSERT_TRUE(m_bStarted);
    GetHomeFilter() = NewsHomeFilter();
    GetWebLists().m_nWebAnswer = WEB_LIST_NOT_ASKED;
    GetWebLists().m_menuNav.Set({});
    auto page = std::make_unique<CNewsHomeBlock>();
    page->Init();
    page->SetRect(0, 0, 1280, 760);
    const auto drawList = [&](blocktest::DrawnTexts& drawn) {
        drawn.Clear();
        page->OnTimer();
        CDC* pDC = host->GetDC();
        page->Draw(pDC, TRUE);
        host->ReleaseDC(pDC);
    };
    blocktest::DrawnTexts drawn;
    drawList(drawn);
    EXPECT_TRUE(drawn.Has(NEWS_TEXT_WAITING));
    EXPECT_EQ(TextsIn(drawn, page->m_rcMenu), CString(NEWS_TEXT_WAITING)) << "the column menu too";

    SetWebDown(true);
    CHttpSession session;
    RunWebContentPass(session, m_base, GetWebLists());
    EXPECT_TRUE(GetWebLists().m_f9News.Get()->empty());
    const int nInvalidated = host->m_nInvalidates;
    page->OnTimer();
    EXPECT_GT(host->m_nInvalidates, nInvalidated) << "the list is drawn again with its new text";
    drawList(drawn);
    bool bInList = false;
    for (size_t i = 0; i < drawn.texts.size(); ++i)
        bInList = bInList || (drawn.texts[i] == CString(WEB_NO_ANSWER_TEXT) && drawn.rects[i] == page->m_list.m_rcList);
    EXPECT_TRUE(bInList) << "the list says it";
    for (const CString& text : drawn.texts) EXPECT_EQ(text.Find("暂时没有关于"), -1) << text.str();
    EXPECT_EQ(TextsIn(drawn, page->m_rcMenu), CString(WEB_NO_ANSWER_TEXT));
    EXPECT_EQ(drawn.CutOff(), std::vector<std::string>{});

    SetWebDown(false);
    RunWebContentPass(session, m_base, GetWebLists());
    drawList(drawn);
    ASSERT_FALSE(page->m_list.m_rows.empty()) << "shown by the tick, without a click";
    ASSERT_FALSE(page->m_menuNav.m_items.empty());
    EXPECT_FALSE(drawn.Has(WEB_NO_ANSWER_TEXT));
    EXPECT_EQ(TextsIn(drawn, page->m_rcMenu).Find(NEWS_TEXT_WAITING), -1);
    EXPECT_FALSE(page->m_list.m_rows[0].rcRow.IsRectEmpty()) << "drawn";

    // A column the server has no news of says so, with its name.
    GetHomeFilter().m_strNewsColumn = "无此栏目";
    page->m_list.LoadItems();
    drawList(drawn);
    EXPECT_TRUE(drawn.Has("暂时没有关于:【无此栏目】的资讯！"));
    GetHomeFilter() = NewsHomeFilter();
    GetWebLists().m_menuNav.Set({});
    GetWebLists().m_nWebAnswer = WEB_LIST_NOT_ASKED;
}

TEST_F(NewsHomeSim, AFailedKeywordDownloadLeavesTheStripEmpty)
{
    ASSERT_TRUE(m_bStarted);
    GetUrlList().Set({CUrlItem{"webservice", m_base + "/nothing"}});
    auto page = std::make_unique<CNewsHomeBlock>();
    // The page goes while its worker may still run: the worker is joined.
    testsupport::PumpFor(300);
    EXPECT_TRUE(page->m_hotKeys.m_hotKeys.empty());
    page.reset();
}

}  // namespace

TEST_F(NewsHomeSim, EveryColumnButtonListsTheServersHeadlines)
{
    ASSERT_TRUE(m_bStarted);
    // The lists as the web-content thread fills them from the server.
    CHttpSession session;
    RunWebContentPass(session, m_base, GetWebLists());
    ASSERT_FALSE(GetWebLists().m_f9News.Get()->empty());
    GetHomeFilter() = NewsHomeFilter();

    auto page = std::make_unique<CNewsHomeBlock>();
    page->Init();
    page->SetRect(0, 0, 1280, 760);
    // The page opens on its default column, which the server publishes.
    EXPECT_FALSE(page->m_list.m_rows.empty()) << "the first screen lists headlines";
    for (int i = 1; i < CNewsColumnBlock::BUTTON_COUNT; ++i) {
        page->LButtonUp(page->m_columns.m_rcButtons[i].CenterPoint());
        EXPECT_EQ(GetHomeFilter().m_strNewsColumn, CString(CNewsColumnBlock::s_captions[i]));
        EXPECT_FALSE(page->m_list.m_rows.empty()) << CNewsColumnBlock::s_captions[i];
        for (const HomeNewsItem& row : page->m_list.m_rows) EXPECT_FALSE(row.strTitle.IsEmpty());
    }
    GetHomeFilter() = NewsHomeFilter();
}
