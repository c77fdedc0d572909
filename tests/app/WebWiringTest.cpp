// The web windows in the shell, on browsers that only note where they are
// sent: the consultation window of 32901 with its menu link opening the
// right pane through the frame and "Back" hiding it; the local pages of
// 32918 over the block area, gone when a screen is shown; a keyword link of
// the home page reaching the frame; the tutorial list of 32850 from the
// simulator, whose files are opened only when they are documents or media.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "NetTestSupport.h"
#include "ShellOpenRecorder.h"
#include "ShellTestSupport.h"
#include "app/ChildView.h"
#include "app/MainFrame.h"
#include "app/StartMenuBlock.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "blocks/StockListBlock.h"
#include "news/OnlineWnd.h"
#include "net/LoginDlg.h"
#include "news/WebDialogs.h"
#include "news/WebViewHost.h"
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/SystemPath.h"
#include "platform/WebBrowser.h"

using namespace shelltest;

namespace {

class WebWiring : public ShellFixture
{
protected:
    void SetUp() override
    {
        SetWebBrowserFactory(MakeNotingBrowser);
        ShellFixture::SetUp();
        WriteIni("[System]\r\nExpertServer=http://expert.test/\r\n");
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        SetWebBrowserFactory(nullptr);
    }
    // The browser last made whose address starts so.
    static NotingBrowser* Browser(const char* pszPrefix)
    {
        for (auto it = NotingBrowser::s_made.rbegin(); it != NotingBrowser::s_made.rend(); ++it)
            if ((*it)->m_strUrl.Left(static_cast<int>(strlen(pszPrefix))) == pszPrefix) return *it;
        return nullptr;
    }
};

TEST_F(WebWiring, ConsultationMenuLinkOpensTheRightPaneAndBackHides)
{
    ASSERT_NE(MakeFrame(), nullptr);
    CChildView* v = View();
    ASSERT_NE(GetWebViewHost(), nullptr);
    m_pFrame->OnCmdMsg(32901, CN_COMMAND, nullptr);
    ASSERT_TRUE(IsConsultWindowShown());
    EXPECT_EQ(21, v->m_nLastScreen);
    NotingBrowser* pLeft = Browser("http://expert.test/newleff.asp");
    NotingBrowser* pRight = Browser("http://expert.test/Index.aspx");
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pRight, nullptr);
    // Offline: no user name in the first page.
    EXPECT_EQ(CString("http://expert.test/Index.aspx?username=&usertype=ORK"), pRight->m_strUrl);
    pLeft->Fire("http://expert.test/newleff.asp#abcAnswers.aspx");
    EXPECT_EQ(CString("http://expert.test/Answers.aspx"), pRight->m_strUrl);
    // A second 32901 keeps the shown window.
    m_pFrame->OnCmdMsg(32901, CN_COMMAND, nullptr);
    EXPECT_EQ(CString("http://expert.test/Answers.aspx"), pRight->m_strUrl);
    pRight->Fire("http://expert.test/Answers.aspx#Back");
    EXPECT_FALSE(IsConsultWindowShown());
    // Hidden, the right pane opens nothing.
    pLeft->Fire("http://expert.test/newleff.asp#abcIndex.aspx");
    EXPECT_EQ(CString("http://expert.test/Answers.aspx"), pRight->m_strUrl);
}

TEST_F(WebWiring, LocalPagesCoverTheBlockAreaUntilAScreenIsShown)
{
    ASSERT_NE(MakeFrame(), nullptr);
    CChildView* v = View();
    m_pFrame->OnCmdMsg(32918, CN_COMMAND, nullptr);
    ASSERT_TRUE(HasWebDeskWindow());
    EXPECT_EQ(19, v->m_nLastScreen);
    NotingBrowser* pPane = Browser("file:///");
    ASSERT_NE(pPane, nullptr);
    EXPECT_NE(-1, pPane->m_strUrl.Find("MainWeb/online_support.html"));
    // A keyword of the local pages opens another one in the same pane.
    pPane->Fire(pPane->m_strUrl + "#kefzx");
    EXPECT_NE(-1, pPane->m_strUrl.Find("MainWeb/service.html"));
    v->ShowScreenBlock(new RecordingBlock, 2, FALSE);
    EXPECT_FALSE(HasWebDeskWindow());
}

TEST_F(WebWiring, WebWindowsChosenOverAQuoteScreenStayThroughItsRepaints)
{
    ASSERT_NE(MakeFrame(), nullptr);
    CChildView* v = View();
    auto repaint = [&] {
        CDC* pDC = v->GetDC();
        ASSERT_NE(pDC, nullptr);
        v->DrawAll(pDC);
        v->ReleaseDC(pDC);
    };
    for (UINT nID : {32901u, 32915u, 32918u}) {
        auto* pList = new RecordingBlock;
        v->ShowScreenBlock(pList, 1, FALSE);
        ASSERT_TRUE(theApp.m_bBlockMode);
        m_pFrame->OnCmdMsg(nID, CN_COMMAND, nullptr);
        EXPECT_EQ(pList->Count("RemoveData"), 1) << nID << ": the screen below withdraws its requests";
        repaint();
        EXPECT_TRUE(m_pFrame->IsContentWindowOver()) << nID;
        EXPECT_TRUE(nID == 32901 ? IsConsultWindowShown() : HasWebDeskWindow()) << nID;
        // Another screen takes the window's place.
        v->ShowScreenBlock(new RecordingBlock, 2, FALSE);
        EXPECT_FALSE(m_pFrame->IsContentWindowOver()) << nID;
    }
}

TEST_F(WebWiring, HomePageKeywordReachesTheFrame)
{
    ASSERT_NE(MakeFrame(), nullptr);
    auto* pStart = dynamic_cast<CStartMenuBlock*>(View()->m_startMenuBlock.get());
    ASSERT_NE(pStart, nullptr);
    // The home window is made once the view has first painted.
    ASSERT_TRUE(Pump([&] { return pStart->m_pHomeView != nullptr; }));
    auto* pHome = dynamic_cast<NotingBrowser*>(pStart->m_pHomeView);
    ASSERT_NE(pHome, nullptr);
    // 金股扫描: the radar window over the block area.
    pHome->Fire("http://h/default.aspx#jgsm");
    EXPECT_TRUE(HasRadarWindow());
    CloseRadarWindow();
}

// The tutorial command against the simulator, whose tutorial list offers a
// launcher and a script beside a page: only the page is fetched and handed
// to the desktop's opener; the others are refused with a message and never
// land on the disk.
TEST_F(WebWiring, TutorialListOpensOnlyDocumentsAndMedia)
{
    testsupport::TempDir root;
    testsupport::WriteFileBytes(root.file("media/index.txt"), "入门教程<intro.html>\r\n快捷启动<run.desktop>\r\n"
                                                              "安装脚本<setup.sh>\r\n");
    const std::string page = "<html><body>入门</body></html>";
    testsupport::WriteFileBytes(root.file("media/intro.html"), page);
    testsupport::WriteFileBytes(root.file("media/run.desktop"), "[Desktop Entry]\nType=Application\nExec=xterm\n");
    testsupport::WriteFileBytes(root.file("media/setup.sh"), "#!/bin/sh\necho run\n");
    nettest::Simulator sim;
    ASSERT_TRUE(sim.Start(m_dir.path(), {"--http-root", root.path(), "--user", "demo:pw-7"}));
    const int nHttpPort = sim.HttpPort();
    WriteIni("[System]\r\nIsFirstRun=0\r\nHttpPort=" + std::to_string(nHttpPort) + "\r\n");
    ASSERT_NE(MakeFrame(), nullptr);
    // The login the start asks for is declined: the tutorial list needs none.
    ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
    ASSERT_EQ(m_dialogs, std::vector<UINT>{CLoginDlg::IDD});
    theApp.m_strServer = "127.0.0.1";
    theApp.m_strUser = "demo";
    theApp.m_strPassword = "pw-7";
    testsupport::ShellOpenRecorder opener;
    const std::vector<std::string>& opened = opener.Texts();

    struct Case
    {
        const char* pszTitle;
        const char* pszFile;
        bool bOpened;
    };
    const Case cases[] = {
        {"快捷启动", "run.desktop", false},
        {"安装脚本", "setup.sh", false},
        {"入门教程", "intro.html", true},
    };
    for (const Case& c : cases) {
        opener.Clear();
        m_boxes.Clear();
        int nRows = 0;
        // The user picks the title in the list and presses 打开.
        m_onDialog = [&](CDialog* pDlg) {
            if (pDlg->GetTemplateID() != IDD_TUTORIAL) return pDlg->EndDialog(IDCANCEL);
            auto* pList = static_cast<CListCtrl*>(pDlg->GetDlgItem(IDC_TUTORIAL_LIST));
            nRows = pList->GetItemCount();
            for (int i = 0; i < nRows; ++i)
                if (pList->GetItemText(i, 0) == c.pszTitle) pList->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
            static_cast<CButton*>(pDlg->GetDlgItem(IDOK))->Click();
        };
        m_pFrame->OnCmdMsg(32850, CN_COMMAND, nullptr);
        EXPECT_EQ(nRows, 3) << c.pszFile << ": the server's list";
        const CString strLocal = CString("Temp\\") + c.pszFile;
        if (c.bOpened) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_NE(opened[0].find("/Temp/intro.html"), std::string::npos) << opened[0];
            EXPECT_EQ(testsupport::ReadFileBytes(ToRealPath(strLocal)), page);
            EXPECT_TRUE(m_boxes.Texts().empty());
        } else {
            EXPECT_TRUE(opened.empty()) << c.pszFile << " handed to " << opened[0];
            EXPECT_TRUE(m_boxes.Shown(CString("不能打开此类型的教程文件：") + c.pszFile)) << c.pszFile;
            EXPECT_FALSE(FileExists(strLocal)) << c.pszFile << " fetched";
        }
    }
}

}  // namespace

// A tutorial file from the server is handed to the desktop's opener only
// when it is a document or a medium: never a launcher, a script or a program.
TEST(TutorialMedia, OnlyKnownMediaTypesAreOpened)
{
    struct Case
    {
        const char* name;
        BOOL bOpened;
    };
    const Case cases[] = {
        {"intro.html", TRUE},       {"keys.HTM", TRUE},       {"lesson1.mp4", TRUE},   {"课堂.wmv", TRUE},
        {"chart.PNG", TRUE},        {"guide.pdf", TRUE},      {"run.desktop", FALSE},  {"setup.sh", FALSE},
        {"tool.exe", FALSE},        {"page.html.desktop", FALSE}, {"mp4", FALSE},     {".mp4", FALSE},
        {"a.mp4/../x.sh", FALSE},   {"x.", FALSE},            {"", FALSE},             {"list.bat", FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(IsTutorialMediaName(c.name), c.bOpened) << c.name;
}

namespace {

// The browser last made whose address holds the text.
NotingBrowser* BrowserWith(const char* pszText)
{
    for (auto it = NotingBrowser::s_made.rbegin(); it != NotingBrowser::s_made.rend(); ++it)
        if ((*it)->m_strUrl.Find(pszText) >= 0) return *it;
    return nullptr;
}

// Keyword navigation (0x5C3) over the consultation address: the market
// overview, nothing, or one of two messages; a keyword at the very start
// does not count.
TEST_F(WebWiring, KeywordNavigationFollowsTheConsultationAddress)
{
    ASSERT_NE(MakeFrameAfterLogin(), 0u);
    CChildView* v = View();
    struct Case
    {
        const char* pszUrl;
        bool bOverview;
        const char* pszBox;  // nullptr: no message
    };
    const Case cases[] = {
        {"http://www.x.test/web/wodhq.aspx", true, nullptr},
        {"http://www.x.test/wodzx/csSelect.aspx", false, nullptr},
        {"http://www.x.test/touzrl", false, nullptr},
        {"http://www.x.test/a#wodcpjl", false, nullptr},
        {"http://www.x.test/kefzx.html", false, nullptr},
        {"http://www.x.test/report/csSelect.aspx?id=3", false, "半月报告!"},
        {"http://www.x.test/other.aspx", false, "您点击了其他地方!"},
        {"wodhq.aspx", false, "您点击了其他地方!"},
        {"", false, "您点击了其他地方!"},
    };
    for (const Case& c : cases) {
        v->RunKeyCommand("61");
        ASSERT_EQ(v->m_nScreen, SCREEN_STOCK_LIST);
        m_boxes.Clear();
        m_pFrame->m_strConsultUrl = c.pszUrl;
        m_pFrame->PostMessage(WM_FRAME_KEYWORDS, 0, 0);
        if (c.bOverview || c.pszBox)
            Pump([&] { return v->m_nScreen == SCREEN_MARKET_OVERVIEW || !m_boxes.Texts().empty(); });
        // A pause: what a link does happens once, and a link that does
        // nothing does nothing meanwhile.
        PumpFor(30);
        EXPECT_EQ(v->m_nScreen == SCREEN_MARKET_OVERVIEW, c.bOverview) << c.pszUrl;
        EXPECT_EQ(m_boxes.Texts(), c.pszBox ? std::vector<CString>{c.pszBox} : std::vector<CString>{}) << c.pszUrl;
    }
    // The consultation window's menu links store the address the keywords
    // are read from.
    SetConsultRightUrl("http://www.x.test/web/wodhq.aspx");
    EXPECT_EQ(m_pFrame->m_strConsultUrl, CString("http://www.x.test/web/wodhq.aspx"));
}

TEST_F(WebWiring, ConsultationWindowOfAModeAndTheConsultationScreen)
{
    ASSERT_NE(MakeFrameAfterLogin(), 0u);
    CChildView* v = View();
    v->RunKeyCommand("61");
    ASSERT_NE(v->m_pBlock, nullptr);
    m_pFrame->OpenConsultationWindow(1);
    EXPECT_EQ(v->m_pBlock, nullptr) << "the screen is closed";
    EXPECT_TRUE(v->m_arrHistBlocks.empty()) << "with its history";
    ASSERT_TRUE(IsConsultWindowShown());
    EXPECT_EQ(GetShownConsultMode(), 1);
    NotingBrowser* pRight = BrowserWith("/Index.aspx");
    ASSERT_NE(pRight, nullptr);
    pRight->m_strUrl = "http://expert.test/Answers.aspx";
    // The shown window of the same mode stays (its right pane keeps its
    // page); another mode replaces it, whose right pane opens no first page.
    m_pFrame->OpenConsultationWindow(1);
    EXPECT_NE(BrowserWith("/Answers.aspx"), nullptr);
    m_pFrame->OpenConsultationWindow(2);
    EXPECT_EQ(GetShownConsultMode(), 2);
    EXPECT_EQ(BrowserWith("/Answers.aspx"), nullptr);
    EXPECT_EQ(BrowserWith("/Index.aspx"), nullptr);
    // Hidden, it is made again.
    ASSERT_TRUE(HideConsultOrOnlineWindow(FALSE));
    m_pFrame->OpenConsultationWindow(2);
    EXPECT_EQ(GetShownConsultMode(), 2);

    m_pFrame->OpenConsultationScreen();
    EXPECT_EQ(GetShownConsultMode(), 1);
    EXPECT_EQ(v->m_nScreen, SCREEN_WEB);
    EXPECT_EQ(v->m_nLastScreen, SCREEN_WEB);
    ASSERT_NE(BrowserWith("/Index.aspx?username="), nullptr);
}

TEST_F(WebWiring, RadarWindowAlone)
{
    ASSERT_NE(MakeFrameAfterLogin(), 0u);
    CChildView* v = View();
    m_pFrame->OpenRadarWindowPlain();
    EXPECT_TRUE(HasRadarWindow());
    EXPECT_EQ(v->m_nScreen, SCREEN_FRAME_WINDOW);
    EXPECT_EQ(v->m_nLastScreen, SCREEN_FRAME_WINDOW);
}

// The online page window: its page for the mode, the user and the stock,
// the screen ids of its mode, the stock list page under it, the timer that
// keeps the keyboard on the view, and its Back link that hides it.
TEST_F(WebWiring, OnlineWindowOverAStockListPage)
{
    ASSERT_NE(MakeFrameAfterLogin(), 0u);
    CChildView* v = View();
    theApp.m_strUser = "zhang";
    struct Case
    {
        int nMode;
        long nStock;
        int nScreen;
        const char* pszQuery;
    };
    const Case cases[] = {
        {1, 600000, 22, "/online/Default.aspx?mode=1&username=zhang&stockcode=600000"},
        {3, 1000001, 24, "/online/Default.aspx?mode=3&username=zhang&stockcode=000001"},
        {8, 12, 29, "/online/Default.aspx?mode=8&username=zhang&stockcode=000012"},
        {9, 600036, 21, "/online/Default.aspx?mode=9&username=zhang&stockcode=600036"},
    };
    for (const Case& c : cases) {
        m_pFrame->OpenOnlineWindow(c.nMode, FALSE, c.nStock);
        EXPECT_TRUE(IsOnlineWindowShown()) << c.nMode;
        EXPECT_NE(BrowserWith(c.pszQuery), nullptr) << c.pszQuery;
        EXPECT_EQ(v->m_nScreen, c.nScreen) << c.nMode;
        EXPECT_EQ(v->m_nLastScreen, c.nScreen) << c.nMode;
        EXPECT_EQ(v->m_nStockId, c.nStock) << c.nMode;
        EXPECT_NE(dynamic_cast<CStockListBlock*>(v->m_pBlock), nullptr) << c.nMode;
    }
    v->RunKeyCommand("61");
    CBlockBase* pList = v->m_pBlock;
    m_pFrame->OpenOnlineWindow(2, TRUE, 600000);
    EXPECT_EQ(v->m_pBlock, pList) << "no page: the current block stays";
    NotingBrowser* pPage = BrowserWith("/online/Default.aspx?mode=2&");
    ASSERT_NE(pPage, nullptr);
    pPage->Fire(pPage->m_strUrl + "#Back");
    EXPECT_FALSE(IsOnlineWindowShown());
    EXPECT_FALSE(m_pFrame->IsContentWindowOpen());

    m_pFrame->OpenOnlinePageScreen();
    EXPECT_TRUE(IsOnlineWindowShown());
    EXPECT_NE(BrowserWith("/online/Default.aspx?mode=10&username=&stockcode=600000"), nullptr);
    EXPECT_EQ(v->m_nScreen, SCREEN_WEB);
    EXPECT_NE(dynamic_cast<CStockListBlock*>(v->m_pBlock), nullptr);
    // A screen shown from the view takes the window's place.
    v->RunKeyCommand("61");
    EXPECT_FALSE(IsOnlineWindowShown());
}

TEST(OnlineWnd, StockCodeIsSixDigits)
{
    const std::pair<long, const char*> cases[] = {
        {600000, "600000"}, {12, "000012"}, {1600000, "600000"}, {1000001, "000001"}, {0, "000000"}};
    for (const auto& [nCode, pszText] : cases) {
        COnlineWnd wnd(1);
        EXPECT_EQ(wnd.m_strStockCode, CString("600000"));
        wnd.SetStockCode(nCode);
        EXPECT_EQ(wnd.m_strStockCode, CString(pszText)) << nCode;
        EXPECT_EQ(wnd.m_nStockCode, nCode);
    }
}

}  // namespace
