// The start screen's numbered menus in the running view: the menu tables,
// the column layout and the arrow keys' wrapping, entering and leaving
// submenus, executing entries into screens, the start address, and the
// local page standing in for a page of the home web window that could not
// be had (also against the simulator's web server down and up).
#include <algorithm>
#include <cstdio>

#include <QTimer>

#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "app/MainFrame.h"
#include "app/StartMenuBlock.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "blocks/RankTableBlock.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "news/UrlList.h"
#include "pages/IndexTrendPage.h"
#include "platform/HttpClient.h"
#include "platform/MessageBox.h"
#include "platform/SystemPath.h"
#include "platform/WebBrowser.h"

using namespace shelltest;

namespace {

class StartMenu : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (int nCode : {600000, 600001, 1000001}) testsupport::AddStock(nCode, "测试股");
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
        m_pStart = dynamic_cast<CStartMenuBlock*>(View()->m_startMenuBlock.get());
        ASSERT_NE(m_pStart, nullptr);
    }
    // Keys to the start screen as the view hands them on.
    void Keys(std::initializer_list<UINT> keys)
    {
        for (UINT k : keys) View()->KeyDown(k);
    }
    CStartMenuBlock* m_pStart = nullptr;
};

TEST_F(StartMenu, MenusHaveTheirTitlesAndEntries)
{
    CString strTitle;
    std::vector<CString> items;
    CStartMenuBlock::BuildMenu(0, strTitle, items);
    EXPECT_EQ(strTitle, "TavrinOrleskLevel-2");
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0], " 1. 大盘分析");
    EXPECT_EQ(items[8], " 9. 退出系统");
    CStartMenuBlock::BuildMenu(1, strTitle, items);
    ASSERT_EQ(items.size(), 23u);
    EXPECT_EQ(items[9], "10. 上证基金指数走势");
    CStartMenuBlock::BuildMenu(4, strTitle, items);
    EXPECT_EQ(items[1], " 2. 指数类");
    CStartMenuBlock::BuildMenu(202, strTitle, items);
    EXPECT_EQ(strTitle, "报价分析-选择分类股");
    EXPECT_EQ(items[6], " 7. 创业证券");
    CStartMenuBlock::BuildMenu(607, strTitle, items);
    EXPECT_EQ(strTitle, "5分钟涨跌幅排名-选择分类股");
    CStartMenuBlock::BuildMenu(801, strTitle, items);
    EXPECT_EQ(strTitle, "无此功能");
    EXPECT_TRUE(items.empty());
}

TEST_F(StartMenu, ArrowsMoveByColumnsAndWrap)
{
    m_pStart->m_nMenu = 1;
    m_pStart->Init();
    ASSERT_EQ(m_pStart->m_nRowsPerCol, 12) << "23 entries: columns of 12";
    struct Row
    {
        int nFrom;
        UINT nKey;
        int nTo;
    };
    const Row rows[] = {{10, VK_RIGHT, 22}, {12, VK_RIGHT, 12}, {13, VK_LEFT, 1}, {5, VK_LEFT, 5},
                        {22, VK_DOWN, 0},   {0, VK_UP, 22},     {4, VK_DOWN, 5}};
    for (const Row& r : rows) {
        m_pStart->m_nSel = static_cast<short>(r.nFrom);
        m_pStart->KeyDown(r.nKey);
        EXPECT_EQ(m_pStart->m_nSel, r.nTo) << r.nFrom << " key " << r.nKey;
    }
    m_pStart->m_nMenu = 0;
    m_pStart->Init();
    EXPECT_EQ(m_pStart->m_nRowsPerCol, 10);
    // An entry's place and the hit test agree.
    m_pStart->SetRect(0, 0, 0, 0);
    const CPoint pos = m_pStart->EntryPos(3);
    EXPECT_EQ(m_pStart->HitTest(CPoint(pos.x + 2, pos.y + 2)), 3);
    EXPECT_EQ(m_pStart->HitTest(CPoint(m_pStart->m_rect.left, m_pStart->m_rect.top)), -1);
}

TEST_F(StartMenu, EnterAndEscapeWalkTheMenusAndEntriesOpenScreens)
{
    CChildView* v = View();
    // 2. 报价分析, then 2. 分类股: the class menu 202.
    Keys({VK_DOWN, VK_RETURN});
    EXPECT_EQ(m_pStart->m_nMenu, 2);
    EXPECT_EQ(m_pStart->m_strTitle, "报价分析");
    EXPECT_EQ(m_pStart->m_nSel, 1) << "the selection stays when it is an entry of the new menu";
    Keys({VK_RETURN});
    EXPECT_EQ(m_pStart->m_nMenu, 202);
    // 7. 创业证券 opens the list of system sector 13; the menu goes back to 2.
    m_pStart->m_nSel = 6;
    m_pStart->KeyDown(VK_RETURN);
    auto* pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_nSystemGroup, 13);
    EXPECT_EQ(v->m_nScreen, SCREEN_STOCK_LIST);
    EXPECT_EQ(m_pStart->m_nMenu, 2);

    // Back home, 4. 商品顺序 of the same menu lists the whole stock table.
    v->CloseScreen(TRUE);
    ASSERT_TRUE(theApp.m_bHomeMode);
    EXPECT_EQ(m_pStart->m_nMenu, 2) << "the menu stays where it was";
    m_pStart->m_nSel = 3;
    m_pStart->KeyDown(VK_RETURN);
    pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_nSystemGroup, 0);
    EXPECT_EQ(pList->m_group.m_strName, "商品顺序");
    EXPECT_EQ(pList->GetRowListSize(), 3) << "every stock of the table";

    // Escape climbs: 601 to 6 to 0; at 0 it stays.
    v->CloseScreen(TRUE);
    m_pStart->m_nMenu = 601;
    m_pStart->Init();
    m_pStart->KeyDown(VK_ESCAPE);
    EXPECT_EQ(m_pStart->m_nMenu, 6);
    m_pStart->KeyDown(VK_ESCAPE);
    EXPECT_EQ(m_pStart->m_nMenu, 0);
    m_pStart->KeyDown(VK_ESCAPE);
    EXPECT_EQ(m_pStart->m_nMenu, 0);

    // The ranking menus: 601-610 list pages ranked by their type, 611 the
    // ranking table.
    m_pStart->m_nMenu = 603;
    m_pStart->Init();
    m_pStart->m_nSel = 2;
    m_pStart->KeyDown(VK_RETURN);
    pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_nSortType, 2);
    EXPECT_EQ(pList->m_nSystemGroup, 3);
    EXPECT_EQ(m_pStart->m_nMenu, 6);
    v->CloseScreen(TRUE);
    m_pStart->m_nMenu = 611;
    m_pStart->Init();
    m_pStart->m_nSel = 0;
    m_pStart->KeyDown(VK_RETURN);
    ASSERT_NE(dynamic_cast<CRankTableBlock*>(v->m_pBlock), nullptr);
    EXPECT_EQ(v->m_nScreen, SCREEN_RANK_TABLE);

    // 大盘分析 entries open the index page of their view.
    v->CloseScreen(TRUE);
    m_pStart->m_nMenu = 1;
    m_pStart->Init();
    m_pStart->m_nSel = 4;
    m_pStart->KeyDown(VK_RETURN);
    ASSERT_NE(dynamic_cast<CIndexTrendBlock*>(v->m_pBlock), nullptr);
    EXPECT_EQ(dynamic_cast<CIndexTrendBlock*>(v->m_pBlock)->m_nPageKind, 4);
}

TEST_F(StartMenu, AnEmptyMenuKeepsItsSelectionAndLeadsFurther)
{
    m_pStart->m_nMenu = 9;
    m_pStart->Init();
    EXPECT_EQ(m_pStart->m_strTitle, "无此功能");
    EXPECT_EQ(m_pStart->m_nSel, 0);
    m_pStart->KeyDown(VK_DOWN);
    EXPECT_EQ(m_pStart->m_nSel, 0);
    m_pStart->KeyDown(VK_RETURN);
    EXPECT_EQ(m_pStart->m_nMenu, 901);
    m_pStart->KeyDown(VK_ESCAPE);
    EXPECT_EQ(m_pStart->m_nMenu, 9);
}

class StartMenuWeb : public ShellFixture
{
protected:
    void SetUp() override
    {
        SetWebBrowserFactory(MakeNotingBrowser);
        ShellFixture::SetUp();
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        SetWebBrowserFactory(nullptr);
        NotingBrowser::s_bHoldsNew = FALSE;
    }
    // Logged in, with a local start page: the frame made.
    void MakeOnlineFrame(CStartMenuBlock*& pStart)
    {
        testsupport::WriteFileBytes(m_dir.file("MainWeb/Main.html"), "<html><body>start</body></html>");
        theApp.m_bOnline = TRUE;
        ASSERT_NE(MakeFrame(), nullptr);
        pStart = dynamic_cast<CStartMenuBlock*>(View()->m_startMenuBlock.get());
        ASSERT_NE(pStart, nullptr);
    }
    // The browser made and holding every navigation: the first page is on
    // its way.
    void StartWithTheFirstPageOnItsWay(const char* pszIni, CStartMenuBlock*& pStart, NotingBrowser*& pBrowser)
    {
        NotingBrowser::s_bHoldsNew = TRUE;
        WriteIni(pszIni);
        ASSERT_NO_FATAL_FAILURE(MakeOnlineFrame(pStart));
        ASSERT_TRUE(Pump([&] { return NotingBrowser::s_made.size() == 1; }));
        pBrowser = NotingBrowser::s_made[0];
    }
    // The home window shown, its browser holding every navigation until the
    // test finishes it.
    void ShowOnlineHomeWindow(CStartMenuBlock*& pStart, NotingBrowser*& pBrowser)
    {
        ASSERT_NO_FATAL_FAILURE(MakeOnlineFrame(pStart));
        CStartMenuBlock* p = pStart;
        ASSERT_TRUE(Pump([&] { return p->m_pShownView && p->m_pShownView->IsWindowVisible(); }));
        ASSERT_EQ(NotingBrowser::s_made.size(), 1u);
        pBrowser = NotingBrowser::s_made[0];
        pBrowser->m_bHolds = TRUE;
    }
};

TEST_F(StartMenuWeb, TheHomePageStaysShownWhileTheMenuIsWalked)
{
    ASSERT_NE(MakeFrame(), nullptr);
    CChildView* v = View();
    auto* pStart = dynamic_cast<CStartMenuBlock*>(v->m_startMenuBlock.get());
    ASSERT_NE(pStart, nullptr);
    ASSERT_TRUE(Pump([&] { return pStart->m_pShownView && pStart->m_pShownView->IsWindowVisible(); }));
    v->KeyDown(VK_RETURN);
    EXPECT_EQ(pStart->m_nMenu, 1);
    PumpFor(300);
    EXPECT_TRUE(pStart->m_pShownView->IsWindowVisible()) << "a submenu keeps the page";
    v->KeyDown(VK_ESCAPE);
    PumpFor(300);
    EXPECT_TRUE(pStart->m_pShownView->IsWindowVisible());
}

// The browser is heavy: the frame, its bars and the first screen (the
// menus) are painted before it is made.
TEST_F(StartMenuWeb, TheBrowserIsMadeAfterTheFirstPaint)
{
    ASSERT_NE(MakeFrame(), nullptr);
    CChildView* v = View();
    auto* pStart = dynamic_cast<CStartMenuBlock*>(v->m_startMenuBlock.get());
    ASSERT_NE(pStart, nullptr);
    EXPECT_TRUE(NotingBrowser::s_made.empty()) << "no browser while the window is being shown";
    EXPECT_TRUE(pStart->IsHomeViewHeld());
    EXPECT_EQ(pStart->m_pShownView, nullptr) << "the first paint draws the menus";
    ASSERT_TRUE(Pump([&] { return pStart->m_pShownView && pStart->m_pShownView->IsWindowVisible(); }));
    EXPECT_GE(v->m_nPaints, 1);
    ASSERT_EQ(NotingBrowser::s_made.size(), 1u);
    EXPECT_EQ(NotingBrowser::s_made[0]->m_strUrl, CStartMenuBlock::GetStartAddress());
}

// What start-up could not read is told once the window has painted, in one
// box, and the box holds nothing of the start up: the home page is made
// before it shows.
TEST_F(StartMenuWeb, FilesThatCouldNotBeReadAreToldAfterTheHomePageIsMade)
{
    ASSERT_NE(MakeFrame(), nullptr);
    auto* pStart = dynamic_cast<CStartMenuBlock*>(View()->m_startMenuBlock.get());
    ASSERT_NE(pStart, nullptr);
    theApp.m_loadNotes = {"股票代码表Group\\TVGoods.dat已损坏"};
    struct Shown
    {
        BOOL bHomeHeld;
        size_t nBrowsers;
        int nPaints;
    };
    std::vector<Shown> shown;
    // The login's own prompts come too; only the report is looked at.
    const MessageBoxHook previous = SetMessageBoxHook([&](const CString& text, const CString&, UINT type) {
        if (text.Find("TVGoods.dat") != -1)
            shown.push_back({pStart->IsHomeViewHeld(), NotingBrowser::s_made.size(), View()->m_nPaints});
        return GetDefaultMessageBoxAnswer(type);
    });
    const bool bShown = Pump([&] { return !shown.empty(); });
    PumpFor(300);
    SetMessageBoxHook(previous);
    ASSERT_TRUE(bShown);
    ASSERT_EQ(shown.size(), 1u) << "once";
    EXPECT_GE(shown[0].nPaints, 1) << "over the painted window";
    EXPECT_FALSE(shown[0].bHomeHeld) << "the home page is not held back by the box";
    EXPECT_EQ(shown[0].nBrowsers, 1u);
}

// Until its first page has loaded the browser stays hidden and the start
// screen shows its menus, never an empty page.
TEST_F(StartMenuWeb, TheBrowserShowsOnceItsFirstPageHasLoaded)
{
    CStartMenuBlock* pStart = nullptr;
    NotingBrowser* pBrowser = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithTheFirstPageOnItsWay("[System]\r\nPublicSite=http://site.test\r\n", pStart, pBrowser));
    EXPECT_EQ(pBrowser->m_strUrl, CString("http://site.test/ork/web/default.aspx"));
    PumpFor(300);
    EXPECT_FALSE(pBrowser->IsWindowVisible()) << "the menus, not a page still loading";
    // A first page that does not load gives way to the local one even so.
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, CStartMenuBlock::GetLocalStartAddress() + "?state=wait");
    pBrowser->Finish();
    EXPECT_TRUE(Pump([&] { return pBrowser->IsWindowVisible(); }));
    theApp.m_bOnline = FALSE;
}

// A home page asked for before the browser exists is where it goes once made.
TEST_F(StartMenuWeb, AHomePageAskedForWhileHeldIsOpenedOnRelease)
{
    ASSERT_NE(MakeFrame(), nullptr);
    auto* pStart = dynamic_cast<CStartMenuBlock*>(View()->m_startMenuBlock.get());
    ASSERT_NE(pStart, nullptr);
    ASSERT_TRUE(pStart->IsHomeViewHeld());
    pStart->NavigateHome("http://home.test/web/Default.aspx?UserName=guest");
    EXPECT_TRUE(NotingBrowser::s_made.empty());
    pStart->ReleaseHomeView();
    ASSERT_EQ(NotingBrowser::s_made.size(), 1u);
    EXPECT_EQ(NotingBrowser::s_made[0]->m_strUrl, CString("http://home.test/web/Default.aspx?UserName=guest"));
}

// A home page that has not loaded when the start screen's timer runs gives
// way to the local start page; a loaded one, another page, or a folder
// without the local page keep what they have.
TEST_F(StartMenuWeb, AHomePageThatDoesNotLoadGivesWayToTheLocalStartPage)
{
    WriteIni("[System]\r\nPublicSite=http://site.test\r\nWebServer=http://web.test\r\n");
    CStartMenuBlock* pStart = nullptr;
    NotingBrowser* pBrowser = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowOnlineHomeWindow(pStart, pBrowser));
    const CString strLocal = CStartMenuBlock::GetLocalStartAddress();
    EXPECT_EQ(strLocal.Right(17), CString("MainWeb/Main.html"));
    // Logged in, the local page says it stands in for the home page.
    const CString strWaiting = strLocal + "?state=wait";

    struct Case
    {
        const char* pszUrl;
        BOOL bLoaded;
        BOOL bLocalPage;
    };
    const Case cases[] = {
        {"http://site.test/ork/web/default.aspx", FALSE, TRUE},
        {"http://web.test/web/Default.aspx?UserName=guest", FALSE, TRUE},
        {"http://web.test/web/Default.aspx?UserName=guest", TRUE, FALSE},
        // A page of the web-page commands is left to load.
        {"http://web.test/web/xxzb/index.aspx", FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszUrl);
        pStart->NavigateHome(c.pszUrl);
        if (c.bLoaded) pBrowser->Finish();
        pStart->OnStartPageTimer();
        EXPECT_EQ(pBrowser->m_strUrl, c.bLocalPage ? strWaiting : CString(c.pszUrl));
    }
    // Hidden behind a screen: it waits for the home screen to come back.
    pStart->NavigateHome("http://site.test/ork/web/default.aspx");
    pStart->ShowHomeWindow(FALSE);
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, CString("http://site.test/ork/web/default.aspx"));
    pStart->ShowHomeWindow(TRUE);
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, strWaiting);
    // Without the local page the window keeps the one it waits for.
    std::remove(m_dir.file("MainWeb/Main.html").c_str());
    pStart->NavigateHome("http://site.test/ork/web/default.aspx");
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, CString("http://site.test/ork/web/default.aspx"));
    theApp.m_bOnline = FALSE;
}

// The local page stands in for a home page that is slow or refused (also
// refused at once), says which, and the home page is asked for again until it
// has come: one on its way is left to load, and the stand-in ends with it.
TEST_F(StartMenuWeb, TheLocalPageStandsInUntilTheHomePageHasCome)
{
    WriteIni("[System]\r\nWebServer=http://web.test\r\n");
    CStartMenuBlock* pStart = nullptr;
    NotingBrowser* pBrowser = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowOnlineHomeWindow(pStart, pBrowser));
    const CString strLocal = CStartMenuBlock::GetLocalStartAddress();
    const CString strHome = "http://web.test/web/Default.aspx?UserName=guest";

    // Slow: the local page says the home page is on its way.
    pStart->NavigateHome(strHome);
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, strLocal + "?state=wait");
    EXPECT_EQ(pStart->GetRetriedUrl(), strHome);
    pBrowser->Finish();
    // The next tick asks again, and a slow answer is waited for, not cut off.
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, strHome);
    EXPECT_TRUE(pBrowser->IsNavigationPending());
    pBrowser->m_strUrl = "http://web.test/elsewhere.html";  // stands for "not sent again"
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, CString("http://web.test/elsewhere.html"));
    // Unreachable: the browser's error page gives way to the local page,
    // which says the home page could not be had, and it is tried again.
    pBrowser->m_strUrl = CString(WEB_DNSERROR_PREFIX) + "#" + strHome;
    pBrowser->Finish();
    EXPECT_EQ(pBrowser->m_strUrl, strLocal + "?state=fail");
    EXPECT_EQ(pStart->GetRetriedUrl(), strHome);
    pBrowser->Finish();
    // Behind another screen the frozen page is not sent anywhere.
    pStart->ShowHomeWindow(FALSE);
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, strLocal + "?state=fail");
    pStart->ShowHomeWindow(TRUE);
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, strHome);
    // It comes: the stand-in ends and the page stays.
    pBrowser->Finish();
    EXPECT_TRUE(pStart->GetRetriedUrl().IsEmpty());
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, strHome);

    // Refused at once (the error page before the wait is over): the
    // stand-in at once, saying the home page could not be had, and the
    // next tick asks again.
    pStart->NavigateHome(strHome + "&n=2");
    pBrowser->m_strUrl = CString(WEB_DNSERROR_PREFIX) + "#" + strHome + "&n=2";
    pBrowser->Finish();
    EXPECT_EQ(pBrowser->m_strUrl, strLocal + "?state=fail") << "no error page in place of the home page";
    EXPECT_EQ(pStart->GetRetriedUrl(), strHome + "&n=2");
    pBrowser->Finish();
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, strHome + "&n=2");
    pBrowser->Finish();
    EXPECT_TRUE(pStart->GetRetriedUrl().IsEmpty());
    // A home page that has loaded ends the wait: a later failure of a page
    // the user went to from it is the browser's to show.
    pStart->NavigateHome(strHome + "&n=3");
    pBrowser->Finish();
    pBrowser->m_strUrl = CString(WEB_DNSERROR_PREFIX) + "#http://web.test/gone.html";
    pBrowser->m_bPending = TRUE;
    pBrowser->Finish();
    EXPECT_EQ(pBrowser->m_strUrl, CString(WEB_DNSERROR_PREFIX) + "#http://web.test/gone.html");
    pStart->OnStartPageTimer();
    EXPECT_TRUE(pStart->GetRetriedUrl().IsEmpty());

    // Offline there is nothing to wait for: the plain local page.
    pStart->NavigateHome(strHome);
    pStart->OnStartPageTimer();
    pBrowser->Finish();
    ASSERT_FALSE(pStart->GetRetriedUrl().IsEmpty());
    theApp.m_bOnline = FALSE;
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, strLocal);
    EXPECT_TRUE(pStart->GetRetriedUrl().IsEmpty());
}

// The web server down at the start: the home page is answered with an error
// status, whose text ("down") the browser shows. That is no home page: the
// window shows the local page in its place, never the error text, saying
// the home page could not be had, and the home page is asked for again at
// every tick until it comes.
TEST_F(StartMenuWeb, AHomePageAnsweredWithAnErrorStatusIsAskedForAgainUntilItComes)
{
    CStartMenuBlock* pStart = nullptr;
    NotingBrowser* pBrowser = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithTheFirstPageOnItsWay(
        "[System]\r\nPublicSite=http://site.test\r\nWebServer=http://web.test\r\n", pStart, pBrowser));
    const CString strStart = "http://site.test/ork/web/default.aspx";
    const CString strFailed = CStartMenuBlock::GetLocalStartAddress() + "?state=fail";
    ASSERT_EQ(pBrowser->m_strUrl, strStart);

    // The first answer, at once: an error status.
    pBrowser->m_bFailed = TRUE;
    pBrowser->Finish();
    EXPECT_EQ(pBrowser->m_strUrl, strFailed);
    EXPECT_EQ(pStart->GetRetriedUrl(), strStart);
    PumpFor(300);
    EXPECT_FALSE(pBrowser->IsWindowVisible()) << "the menus while the local page loads, not the error text";
    pBrowser->m_bFailed = FALSE;
    pBrowser->Finish();
    EXPECT_TRUE(Pump([&] { return pBrowser->IsWindowVisible(); })) << "the local page";

    // Still down at the next tick, and at the one after: each try's error
    // gives way to the local page again.
    for (int i = 0; i < 2; ++i) {
        pStart->OnStartPageTimer();
        EXPECT_EQ(pBrowser->m_strUrl, strStart);
        pBrowser->m_bFailed = TRUE;
        pBrowser->Finish();
        EXPECT_EQ(pBrowser->m_strUrl, strFailed);
        pBrowser->m_bFailed = FALSE;
        pBrowser->Finish();
        EXPECT_EQ(pStart->GetRetriedUrl(), strStart);
    }
    // The server is back: the home page comes and stays.
    pStart->OnStartPageTimer();
    pBrowser->Finish();
    EXPECT_EQ(pBrowser->m_strUrl, strStart);
    EXPECT_TRUE(pStart->GetRetriedUrl().IsEmpty());
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, strStart);
    EXPECT_TRUE(pBrowser->IsWindowVisible());

    // 我的首页 asked for later (0 Enter, 返回) and refused the same way.
    const CString strHome = "http://web.test/web/Default.aspx?UserName=guest";
    pStart->NavigateHome(strHome);
    pBrowser->m_bFailed = TRUE;
    pBrowser->Finish();
    EXPECT_EQ(pBrowser->m_strUrl, strFailed);
    EXPECT_EQ(pStart->GetRetriedUrl(), strHome);
    pBrowser->m_bFailed = FALSE;
    theApp.m_bOnline = FALSE;
}

// A page of the web-page commands that fails (answered with an error status,
// or unreachable) gives way to the local page, which says the network
// failed (not that the home page could not be had), and is asked for again
// at every tick until it comes; a slow one is left to load; another page
// sent for ends the retries of the one left.
TEST_F(StartMenuWeb, AMenuPageThatFailsGivesWayToTheLocalPageUntilItComes)
{
    WriteIni("[System]\r\nWebServer=http://web.test\r\n");
    CStartMenuBlock* pStart = nullptr;
    NotingBrowser* pBrowser = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowOnlineHomeWindow(pStart, pBrowser));
    const CString strFailed = CStartMenuBlock::GetLocalStartAddress() + "?state=neterror";
    const CString strPage = "http://web.test/web/MyNews/NewsList.aspx";
    // The page's try ends: with the server's error status, or the browser's
    // error page.
    const auto fail = [&](BOOL bUnreachable) {
        if (bUnreachable)
            pBrowser->m_strUrl = CString(WEB_DNSERROR_PREFIX) + "#" + strPage;
        else
            pBrowser->m_bFailed = TRUE;
        pBrowser->Finish();
        pBrowser->m_bFailed = FALSE;
    };
    for (BOOL bUnreachable : {FALSE, TRUE}) {
        SCOPED_TRACE(bUnreachable ? "unreachable" : "error status");
        pStart->NavigateHome(strPage);
        fail(bUnreachable);
        EXPECT_EQ(pBrowser->m_strUrl, strFailed) << "no error text in place of the page";
        EXPECT_EQ(pStart->GetRetriedUrl(), strPage);
        pBrowser->Finish();
        // Still failing at the next tick: the local page again.
        pStart->OnStartPageTimer();
        EXPECT_EQ(pBrowser->m_strUrl, strPage);
        fail(bUnreachable);
        EXPECT_EQ(pBrowser->m_strUrl, strFailed);
        EXPECT_EQ(pStart->GetRetriedUrl(), strPage);
        pBrowser->Finish();
        // It comes: the stand-in ends and the page stays.
        pStart->OnStartPageTimer();
        EXPECT_EQ(pBrowser->m_strUrl, strPage);
        pBrowser->Finish();
        EXPECT_TRUE(pStart->GetRetriedUrl().IsEmpty());
        pStart->OnStartPageTimer();
        EXPECT_EQ(pBrowser->m_strUrl, strPage);
    }
    // Slow: the page shown stays while it loads, and a failure after the
    // wait still gives way to the local page.
    pStart->NavigateHome(strPage + "?n=2");
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, strPage + "?n=2");
    fail(FALSE);
    EXPECT_EQ(pBrowser->m_strUrl, strFailed);
    pBrowser->Finish();
    // Another page sent for during the retries: the one left is not asked
    // for again.
    const CString strOther = "http://web.test/web/tvsd/index.aspx";
    pStart->NavigateHome(strOther);
    pBrowser->Finish();
    EXPECT_TRUE(pStart->GetRetriedUrl().IsEmpty());
    pStart->OnStartPageTimer();
    EXPECT_EQ(pBrowser->m_strUrl, strOther);
    theApp.m_bOnline = FALSE;
}

// Stands for the browser engine on the simulator's pages: a navigation asks
// the server for its address with the program's HTTP client and ends on the
// loop as the engine's does: an answer with an error status is a failed
// load, an address that cannot be reached shows the error page. Only the
// simulator on loopback is asked; any other host stands for one that
// cannot be reached. Every address sent for is in m_asked.
class FetchingBrowser : public NotingBrowser
{
public:
    ~FetchingBrowser() override { *m_pAlive = false; }
    void Navigate(const CString& strUrl) override
    {
        m_asked.push_back(strUrl);
        m_strUrl = strUrl;
        m_bPending = TRUE;
        m_bFailed = FALSE;
        if (strUrl.Left(8) != "file:///") {
            CHttpRequest request;
            const BOOL bAnswered = strUrl.Left(17) == "http://127.0.0.1:" && request.Open(m_session, strUrl);
            if (!bAnswered) m_strUrl = CString(WEB_DNSERROR_PREFIX) + "#" + strUrl;
            m_bFailed = !bAnswered || request.GetStatusCode() != 200;
            request.Close();
        }
        QTimer::singleShot(0, GetSafeHwnd(), [this, pAlive = m_pAlive] {
            if (*pAlive) Finish();
        });
    }
    std::vector<CString> m_asked;

private:
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
    CHttpSession m_session;
};

CWebBrowser* MakeFetchingBrowser(CWnd* pParent, const RECT& rect, UINT nID)
{
    auto* p = new FetchingBrowser;
    p->Make(pParent, rect, nID);
    return p;
}

// Logged in at a simulator whose web server goes down and comes back (its
// down file made, then removed), the start screen's pages fetched from it.
class StartMenuOnline : public ShellFixture
{
protected:
    void SetUp() override
    {
        SetWebBrowserFactory(MakeFetchingBrowser);
        ShellFixture::SetUp();
        testsupport::WriteFileBytes(m_dir.file("MainWeb/Main.html"), "<html><body>start</body></html>");
        ASSERT_TRUE(m_sim.Start(m_dir.path(), {"--date", "20240103", "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD,
                                               "--web-down-file", DownFile()}));
        m_strBase = CString(("http://127.0.0.1:" + std::to_string(m_sim.HttpPort())).c_str());
        const std::string strSite = std::string("=") + m_strBase.GetString() + "\r\n";
        ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort(), "WebServer" + strSite + "PublicSite" + strSite));
        m_pStart = dynamic_cast<CStartMenuBlock*>(View()->m_startMenuBlock.get());
        ASSERT_NE(m_pStart, nullptr);
        // A page of the simulator on show.
        ASSERT_TRUE(Pump([&] { return Settled() && m_pStart->GetShownUrl().Left(m_strBase.GetLength()) == m_strBase; }));
        m_pBrowser = dynamic_cast<FetchingBrowser*>(m_pStart->m_pHomeView);
        ASSERT_NE(m_pBrowser, nullptr);
        ASSERT_TRUE(m_pStart->m_pShownView->IsWindowVisible());
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        SetWebBrowserFactory(nullptr);
        GetUrlList().Set({});
        theApp.m_bOnline = FALSE;
    }
    // The home window has no navigation on its way.
    bool Settled() const
    {
        return m_pStart->m_pHomeView && !m_pStart->m_pHomeView->IsNavigationPending() && m_pStart->m_pShownView &&
               m_pStart->m_pShownView->IsWindowVisible();
    }
    // The window settled on the address.
    bool Shows(const CString& strUrl) { return Pump([&] { return Settled() && m_pStart->GetShownUrl() == strUrl; }); }
    // The retry tick: the page the local page stands in for asked for, and
    // its answer in.
    void Tick()
    {
        const size_t nAsked = m_pBrowser->m_asked.size();
        m_pStart->OnStartPageTimer();
        ASSERT_TRUE(Pump([&] { return m_pBrowser->m_asked.size() > nAsked && Settled(); }));
    }
    std::string DownFile() const { return m_dir.path() + "/web-down"; }
    nettest::Simulator m_sim;
    CString m_strBase;
    CStartMenuBlock* m_pStart = nullptr;
    FetchingBrowser* m_pBrowser = nullptr;
};

// The web server down: 我的资讯 > 财经资讯 shows the local page saying the
// network failed, never the server's "down"; the page is asked for again at
// each tick while the server stays down, and shows by itself once it answers.
TEST_F(StartMenuOnline, AMenuPageComesByItselfOnceTheWebServerAnswers)
{
    const CString strPage = m_strBase + "/web/MyNews/NewsList.aspx";
    const CString strFailed = CStartMenuBlock::GetLocalStartAddress() + "?state=neterror";
    testsupport::WriteFileBytes(DownFile(), "");
    m_pFrame->SendCommand(32978);
    ASSERT_TRUE(Shows(strFailed)) << m_pStart->GetShownUrl();
    EXPECT_EQ(m_pStart->GetRetriedUrl(), strPage);
    EXPECT_EQ(m_pBrowser->m_asked.end()[-2], strPage);

    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(m_pBrowser->m_asked.end()[-2], strPage) << "asked for again";
    ASSERT_TRUE(Shows(strFailed)) << "and the local page again, the server still down";
    EXPECT_EQ(m_pStart->GetRetriedUrl(), strPage);

    std::remove(DownFile().c_str());
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_TRUE(Shows(strPage)) << m_pStart->GetShownUrl();
    EXPECT_TRUE(m_pStart->GetRetriedUrl().IsEmpty());
    EXPECT_TRUE(m_pStart->m_pShownView->IsWindowVisible());
    EXPECT_TRUE(View()->m_rDataSocket.m_bConnected) << "the quote connection stayed up";
}

// A page left while it is asked for again is asked for no more: 返回
// (Escape) goes to the home page, which says in its own words that it could
// not be had, and another command's page takes the retries after it.
TEST_F(StartMenuOnline, APageLeftDuringItsRetriesIsNotAskedForAgain)
{
    const CString strPage = m_strBase + "/web/MyNews/NewsList.aspx";
    const CString strLocal = CStartMenuBlock::GetLocalStartAddress();
    testsupport::WriteFileBytes(DownFile(), "");
    m_pFrame->SendCommand(32978);
    ASSERT_TRUE(Shows(strLocal + "?state=neterror"));
    const size_t nLeft = m_pBrowser->m_asked.size();

    View()->KeyDown(VK_ESCAPE);
    ASSERT_TRUE(Shows(strLocal + "?state=fail")) << m_pStart->GetShownUrl();
    const CString strHome = m_pStart->GetRetriedUrl();
    EXPECT_NE(strHome.Find("web/Default.aspx"), -1) << strHome;
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(m_pBrowser->m_asked.end()[-2], strHome);

    m_pFrame->SendCommand(32933);
    const CString strOther = m_strBase + "/web/tvsd/index.aspx";
    ASSERT_TRUE(Shows(strLocal + "?state=neterror"));
    EXPECT_EQ(m_pStart->GetRetriedUrl(), strOther);
    std::remove(DownFile().c_str());
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_TRUE(Shows(strOther)) << m_pStart->GetShownUrl();
    EXPECT_EQ(std::count(m_pBrowser->m_asked.begin() + static_cast<std::ptrdiff_t>(nLeft), m_pBrowser->m_asked.end(), strPage), 0)
        << "the page left";
}

TEST_F(StartMenu, OfflineTheStartPageIsTheLocalFile)
{
    theApp.m_bOnline = FALSE;
    const CString strUrl = CStartMenuBlock::GetStartAddress();
    EXPECT_EQ(strUrl.Left(8), "file:///");
    EXPECT_EQ(strUrl.Find('\\'), -1) << "every backslash became a slash";
    EXPECT_NE(strUrl.Find("MainWeb/Main.html"), -1);
    theApp.m_bOnline = TRUE;
    EXPECT_EQ(CStartMenuBlock::GetStartAddress().Left(7), "http://");
    theApp.m_bOnline = FALSE;
}

}  // namespace

TEST_F(StartMenuWeb, TheNewsWindowOfTheNoticeMenuStaysOverTheHomePage)
{
    ASSERT_NE(MakeFrame(), nullptr);
    CChildView* v = View();
    auto* pStart = dynamic_cast<CStartMenuBlock*>(v->m_startMenuBlock.get());
    ASSERT_NE(pStart, nullptr);
    ASSERT_TRUE(Pump([&] { return pStart->m_pShownView && pStart->m_pShownView->IsWindowVisible(); }));
    // Up Up to " 8. 公告信息", Return into it, Return on " 1. 资讯信息".
    for (UINT k : {VK_ESCAPE, VK_UP, VK_UP, VK_RETURN, VK_RETURN}) v->KeyDown(k);
    ASSERT_TRUE(HasNewsWindow());
    EXPECT_EQ(pStart->m_nMenu, 8);
    // The view repaints (the window was uncovered, a block drew): the news
    // window stays.
    CDC* pDC = v->GetDC();
    ASSERT_NE(pDC, nullptr);
    v->DrawAll(pDC);
    v->ReleaseDC(pDC);
    PumpFor(300);
    EXPECT_TRUE(HasNewsWindow());
    // Escape goes home and the home page takes the place again.
    v->KeyDown(VK_ESCAPE);
    EXPECT_FALSE(HasNewsWindow());
    EXPECT_TRUE(pStart->m_pShownView->IsWindowVisible());
}
