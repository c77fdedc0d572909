// The main web pane on the real browser engine under the offscreen
// platform, against the simulator's pages: a page loads and its address is
// kept; clicked keyword links (to another address and within the page) reach
// the hook and act; an unreachable address reaches it again as the error
// page's address with the failed one after "#"; a column link opens the
// custom news-column popup for its tag.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "AppFolderFixture.h"
#include "ChildProcess.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "news/ColumnPopupDlg.h"
#include "news/DoctorOnlineWnd.h"
#include "news/MainWebView.h"
#include "news/SelectNewsDlg.h"
#include "news/WebDialogs.h"
#include "news/WebTJYWnd.h"
#include "news/WebViewHost.h"
#include "news/WebViewKeywords.h"
#include "platform/Environment.h"
#include "platform/File.h"
#include "platform/SystemPath.h"
#include "platform/WebBrowser.h"
#include "platform/WebEngineBrowser.h"
#include "platform/Wnd.h"

// Under the address sanitizer: the browser engine frees some of its own
// objects through a base type (a size mismatch inside the library, not in
// this program), which would stop every run at the first page closed.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace {

// The engine shares its drawing contexts and cannot sandbox itself as root:
// both are set before the application object exists, and the environment
// before any thread, as the program does.
const bool kEngineSettings = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return SettleEnvironment() != FALSE;
}();

// The run ends as the program's does: the windows the tests destroyed go,
// then the application object, whose end takes the browser engine down. An
// engine left running while the process's libraries are finalised frees
// memory under them (the heap was found damaged at exit).
class EndAsTheProgramEnds : public ::testing::Environment
{
public:
    void TearDown() override
    {
        DeleteDestroyedWindows();
        delete QCoreApplication::instance();
    }
};
[[maybe_unused]] ::testing::Environment* const g_pEnd = ::testing::AddGlobalTestEnvironment(new EndAsTheProgramEnds);

// A port of loopback nobody listens on (any more); 0 when none was found.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof(addr);
    int nPort = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &n) == 0)
        nPort = ntohs(addr.sin_port);
    ::close(fd);
    return nPort;
}

class RecordingHost : public CWebViewHost
{
public:
    RecordingHost() { SetWebViewHost(this); }
    ~RecordingHost() override { SetWebViewHost(nullptr); }
    void OnBack() override { m_actions.push_back("back"); }
    void ShowMarketOverview() override { m_actions.push_back("overview"); }
    void OnGoldStockScan() override { m_actions.push_back("scan"); }
    void OnSpecialStockPage() override { m_actions.push_back("special"); }
    void ShowPageBusyMessage() override { m_actions.push_back("busy"); }
    void OpenNewsLink(const NewsLinkValues& news) override
    {
        m_actions.push_back("news " + news.m_strNewsId.str());
        m_news.push_back(news);
    }
    BOOL HasCurrentBlock() override { return FALSE; }
    BOOL HasPopupBlock() override { return FALSE; }
    void CharInput(UINT) override {}
    void KeyDownFromWeb(UINT) override {}
    std::vector<CString> GetWebNotKeys() override { return {}; }
    CString GetWebServer() override { return m_strServer; }
    CString GetExpertServer() override { return m_strServer; }
    CString GetAppDir() override { return m_strAppDir; }
    BOOL IsOnline() override { return TRUE; }
    BOOL IsQuoteConnected() override { return m_bConnected; }
    CString GetUserName() override { return "guest"; }
    void HideDoctorWindow() override { m_actions.push_back("hide"); }
    void OpenDoctorRightUrl(const CString& strUrl) override { m_actions.push_back("right " + strUrl.str()); }
    void HideOnlineWindow() override { m_actions.push_back("hide online"); }

    std::vector<NewsLinkValues> m_news;
    size_t Count(const std::string& action) const { return std::count(m_actions.begin(), m_actions.end(), action); }

    CString m_strServer;
    CString m_strAppDir;
    BOOL m_bConnected = FALSE;
    std::vector<std::string> m_actions;
};

class WebEngineViewTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        ASSERT_TRUE(kEngineSettings);
        static const bool bInstalled = [] {
            InstallWebEngineBrowser();
            return true;
        }();
        ASSERT_TRUE(bInstalled);
        int nAuth = 0, nQuote = 0;
        ASSERT_TRUE(m_sim.Start(MARKETSIM_PATH, {"--root", m_dir.path(), "--auth-port", "0", "--quote-port", "0",
                                                 "--http-port", "0", "--no-stock-list", "--stocks", "200",
                                                 "--web-down-file", DownFile()}));
        ASSERT_EQ(3, std::sscanf(m_sim.ReadLine(testsupport::kReadyLineWaitMs).c_str(), "READY auth=%d quote=%d http=%d", &nAuth, &nQuote,
                                 &m_nPort));
        m_host.m_strServer = Base();
        m_host.m_strAppDir = CString(m_dir.path().c_str()) + "/";
        ASSERT_TRUE(m_parent.Create(nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr));
        m_pBrowser = CreateWebBrowser(&m_parent, CRect(0, 0, 800, 600), 1);
        ASSERT_NE(nullptr, m_pBrowser);
        m_view.Attach(m_pBrowser);
        // Every address the hook sees, then the pane's own handling.
        m_pBrowser->SetBeforeNavigate([this](const CString& strUrl) {
            m_seen.push_back(strUrl.str());
            m_view.OnBeforeNavigate2(strUrl);
        });
    }
    void TearDown() override
    {
        m_view.Attach(nullptr);
        if (m_view.m_pColumnDlg && m_view.m_pColumnDlg->IsWindow()) m_view.m_pColumnDlg->DestroyWindow();
        delete m_pBrowser;
        m_parent.DestroyWindow();
        GetF9Tags().clear();
        m_sim.Stop();
        AppFolderTest::TearDown();
    }
    CString Base() const { return CString(("http://127.0.0.1:" + std::to_string(m_nPort)).c_str()); }
    // The web server is down (answers 503 "down") while this file exists.
    std::string DownFile() const { return m_dir.path() + "/web-down"; }
    CString Page() const { return Base() + "/web/MyNews/MyColumn.aspx"; }
    bool Seen(const std::string& url) const { return std::find(m_seen.begin(), m_seen.end(), url) != m_seen.end(); }

    testsupport::ChildProcess m_sim;
    int m_nPort = 0;
    RecordingHost m_host;
    CWnd m_parent;
    CWebBrowser* m_pBrowser = nullptr;
    CMainWebView m_view;
    std::vector<std::string> m_seen;
};

TEST_F(WebEngineViewTest, PageLoadsAndClickedKeywordLinksAct)
{
    testsupport::MessageBoxRecorder boxes;
    m_view.OpenUrl(Page());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_view.GetURL() == Page(); }, 60000)) << m_view.GetURL().str();
    EXPECT_TRUE(Seen(Page().str()));
    EXPECT_TRUE(m_host.m_actions.empty());

    // A link within the page.
    m_view.OpenUrl(Page() + "?click=overview");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_host.Count("overview") == 1; }, 60000));
    EXPECT_TRUE(Seen((Page() + "?click=overview#wodhq").str()));

    // A link to another address: a news link with its values, those of the
    // server's first focus headline (its blank came as "%20").
    m_view.OpenUrl(Page() + "?click=news");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_host.m_news.size() == 1; }, 60000));
    const NewsLinkValues& news = m_host.m_news[0];
    EXPECT_EQ(news.m_strClassId, CString("101"));
    EXPECT_EQ(news.m_strTitle, CString("两市成交额连续三日超万亿元 市场情绪逐步回暖"));
    EXPECT_EQ(news.m_strNewsId.GetLength(), 9) << news.m_strNewsId.str();
    EXPECT_EQ(news.m_strNewsId.Left(1), CString("5")) << "a news-column item";
    EXPECT_FALSE(news.m_strSource.IsEmpty());

    // A column link: the popup for custom column 3, marked from the
    // simulator's configuration.
    m_view.OpenUrl(Page() + "?click=column3");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_view.m_pColumnDlg && m_view.m_pColumnDlg->IsWindow(); }, 60000));
    EXPECT_EQ(CString("3"), m_view.m_pColumnDlg->m_strTag);
    EXPECT_EQ(0, m_view.m_pColumnDlg->m_nMode);
    EXPECT_EQ(m_host.m_strServer, m_view.m_pColumnDlg->m_block.m_strServer);
}

// The program's navigation is pending until the page (or the error page of
// an address nobody answers) has loaded.
TEST_F(WebEngineViewTest, ANavigationIsPendingUntilItsPageHasLoaded)
{
    EXPECT_FALSE(m_pBrowser->IsNavigationPending());
    m_view.OpenUrl(Page());
    EXPECT_TRUE(m_pBrowser->IsNavigationPending());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_view.GetURL() == Page(); }, 60000));
    EXPECT_FALSE(m_pBrowser->IsNavigationPending());
    const int nClosedPort = ClosedPort();
    ASSERT_GT(nClosedPort, 0);
    m_view.OpenUrl(CString(("http://127.0.0.1:" + std::to_string(nClosedPort) + "/nobody.aspx").c_str()));
    EXPECT_TRUE(m_pBrowser->IsNavigationPending());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_pBrowser->IsNavigationPending(); }, 60000));
    EXPECT_EQ(m_view.GetURL().Left(static_cast<int>(sizeof(WEB_DNSERROR_PREFIX) - 1)), CString(WEB_DNSERROR_PREFIX));
}

// A server that answers with an error status (the web server down: 503 with
// its text "down") shows that text, but the page asked for has not come:
// the load failed, as for an address nobody answers; the page that comes
// once the server is back has loaded.
TEST_F(WebEngineViewTest, AnErrorStatusIsAFailedLoad)
{
    testsupport::WriteFileBytes(DownFile(), "");
    m_view.OpenUrl(Page());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_pBrowser->IsNavigationPending(); }, 60000));
    EXPECT_TRUE(m_pBrowser->HasLoadFailed());
    EXPECT_NE(m_view.GetURL(), Page()) << "not the page asked for";

    std::remove(DownFile().c_str());
    m_view.OpenUrl(Page());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_view.GetURL() == Page(); }, 60000));
    EXPECT_FALSE(m_pBrowser->HasLoadFailed());

    const int nClosedPort = ClosedPort();
    ASSERT_GT(nClosedPort, 0);
    m_view.OpenUrl(CString(("http://127.0.0.1:" + std::to_string(nClosedPort) + "/nobody.aspx").c_str()));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_pBrowser->IsNavigationPending(); }, 60000));
    // The error page shown after the failure is no page of the site either.
    testsupport::PumpFor(500);
    EXPECT_TRUE(m_pBrowser->HasLoadFailed());
}

// A link that shows no page (a file the server hands over for download)
// leaves the page as it was: a keyword link of the page still acts after it,
// and the program's own navigation within the page has ended at once.
TEST_F(WebEngineViewTest, AKeywordLinkActsAfterALinkThatShowedNoPage)
{
    m_view.OpenUrl(Page());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_view.GetURL() == Page(); }, 60000));
    const CString strFile = Base() + "/isapidll/download.dll?CheckUser&guest&629";
    m_view.OpenUrl(strFile);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Seen(strFile.str()) && !m_pBrowser->IsNavigationPending(); }, 60000));
    EXPECT_EQ(Page(), m_view.GetURL()) << "no page shown";
    m_view.OpenUrl(Page() + "#wodhq");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_host.Count("overview") == 1; }, 60000));
    EXPECT_EQ(Page() + "#wodhq", m_view.GetURL());
    EXPECT_FALSE(m_pBrowser->IsNavigationPending());
}

// A page behind another screen draws and runs nothing: hidden it is frozen,
// shown again it is active.
TEST_F(WebEngineViewTest, AHiddenPageIsFrozenAndWakesWhenShown)
{
    m_view.OpenUrl(Page());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_view.GetURL() == Page(); }, 60000));
    auto* pView = qobject_cast<QWebEngineView*>(m_pBrowser->m_hWnd);
    ASSERT_NE(pView, nullptr);
    QWebEnginePage* pPage = pView->page();
    EXPECT_EQ(pPage->lifecycleState(), QWebEnginePage::LifecycleState::Active);
    m_pBrowser->ShowWindow(SW_HIDE);
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] { return pPage->lifecycleState() == QWebEnginePage::LifecycleState::Frozen; }, 10000));
    m_pBrowser->ShowWindow(SW_SHOW);
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] { return pPage->lifecycleState() == QWebEnginePage::LifecycleState::Active; }, 10000));
    // Awake, it goes on working.
    m_view.OpenUrl(Page() + "?click=overview");
    EXPECT_TRUE(testsupport::PumpUntil([&] { return m_host.Count("overview") == 1; }, 60000));
}

// The right-click menu offers only commands that work here: none that would
// open another window or tab, save or download (the program makes none).
TEST_F(WebEngineViewTest, TheRightClickMenuOffersOnlyWhatWorks)
{
    m_view.OpenUrl(Page());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_view.GetURL() == Page(); }, 60000));
    auto* pView = qobject_cast<QWebEngineView*>(m_pBrowser->m_hWnd);
    ASSERT_NE(pView, nullptr);
    QWebEnginePage* pPage = pView->page();
    const std::vector<QWebEnginePage::WebAction> dead = {
        QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::OpenLinkInNewTab,  QWebEnginePage::OpenLinkInNewBackgroundTab,
        QWebEnginePage::DownloadLinkToDisk,  QWebEnginePage::DownloadImageToDisk, QWebEnginePage::DownloadMediaToDisk,
        QWebEnginePage::SavePage,            QWebEnginePage::ViewSource,        QWebEnginePage::InspectElement};
    const std::vector<QWebEnginePage::WebAction> working = {QWebEnginePage::Back, QWebEnginePage::Reload,
                                                            QWebEnginePage::CopyLinkToClipboard,
                                                            QWebEnginePage::OpenLinkInThisWindow};
    // A menu of every kind, separators between: the working ones stay, in
    // order, with one separator between the groups that are left.
    QMenu menu;
    menu.addSeparator();
    for (QWebEnginePage::WebAction a : dead) menu.addAction(pPage->action(a));
    menu.addSeparator();
    menu.addAction(pPage->action(working[0]));
    menu.addAction(pPage->action(working[1]));
    menu.addSeparator();
    menu.addAction(pPage->action(QWebEnginePage::SavePage));
    menu.addSeparator();
    menu.addAction(pPage->action(working[2]));
    menu.addAction(pPage->action(working[3]));
    menu.addSeparator();
    KeepWorkingEngineActions(&menu, pPage);
    const QList<QAction*> left = menu.actions();
    ASSERT_EQ(left.size(), 5);
    EXPECT_EQ(left[0], pPage->action(working[0]));
    EXPECT_EQ(left[1], pPage->action(working[1]));
    EXPECT_TRUE(left[2]->isSeparator());
    EXPECT_EQ(left[3], pPage->action(working[2]));
    EXPECT_EQ(left[4], pPage->action(working[3]));

    // The menu a right-click on the page shows. The page's render widget
    // may come, or take input, only after the page is on screen on a busy
    // machine: the click is made again until a menu shows.
    const QPoint at(40, 40);
    QMenu* pShown = nullptr;
    QElapsedTimer sinceClick;
    testsupport::PumpUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) pShown = m;
            if (!pShown && (!sinceClick.isValid() || sinceClick.elapsed() > 2000)) {
                sinceClick.start();
                QWidget* pTarget = pView->focusProxy() ? pView->focusProxy() : pView;
                QTest::mousePress(pTarget, Qt::RightButton, Qt::NoModifier, at);
                QTest::mouseRelease(pTarget, Qt::RightButton, Qt::NoModifier, at);
            }
            return pShown != nullptr;
        },
        30000);
    ASSERT_NE(pShown, nullptr);
    EXPECT_FALSE(pShown->actions().isEmpty());
    for (QAction* pAction : pShown->actions())
        for (QWebEnginePage::WebAction a : dead) EXPECT_NE(pAction, pPage->action(a)) << static_cast<int>(a);
    pShown->close();
}

// The engine starts, chooses its rendering (software here, without a GPU)
// and loads a page while the program's threads run: none of it writes the
// environment they read.
TEST_F(WebEngineViewTest, TheEngineStartsWithoutWritingTheEnvironment)
{
    m_view.OpenUrl(Page());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_view.GetURL() == Page(); }, 60000));
    const std::vector<std::string> changed = EnvironmentChangesSinceSettled();
    std::string strNames;
    for (const std::string& s : changed) strNames += s + " ";
    EXPECT_TRUE(changed.empty()) << strNames;
}

bool g_bPageOutlivedProfile = false;

// The end of the program with a browser in a window destroyed as the loop
// ended (the frame's, when the start menu's exit ends the loop): the windows
// deleted, then the application object. The engine warns when a page is
// still alive as its profile goes.
int EndWithABrowserWindowDestroyed()
{
    InstallWebEngineBrowser();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& strText) {
        if (strText.contains(QLatin1String("WebEnginePage still not deleted"))) g_bPageOutlivedProfile = true;
    });
    CWnd parent;
    if (!parent.Create(nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr)) return 2;
    CWebBrowser* pBrowser = CreateWebBrowser(&parent, CRect(0, 0, 400, 300), 1);
    if (!pBrowser) return 3;
    pBrowser->LoadHtml("<html><body>page</body></html>");
    if (!testsupport::PumpUntil([&] { return !pBrowser->IsNavigationPending(); }, 60000)) return 4;
    delete pBrowser;
    parent.DestroyWindow();
    DeleteDestroyedWindows();
    delete QCoreApplication::instance();
    return g_bPageOutlivedProfile ? 1 : 0;
}

// In a process of its own (the test program started again), which ends there.
TEST(WebEngineEnd, NoPageOutlivesTheEnginesProfile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(EndWithABrowserWindowDestroyed()), ::testing::ExitedWithCode(0), "");
}

// Renderers of the display's OpenGL that draw on the processor.
TEST(WebEngineRendering, SoftwareRenderersAreKnownByName)
{
    const struct
    {
        const char* pszRenderer;
        BOOL bSoftware;
    } cases[] = {
        {nullptr, TRUE},
        {"", TRUE},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", TRUE},
        {"softpipe", TRUE},
        {"Software Rasterizer", TRUE},
        {"Mesa DRI swrast", TRUE},
        {"D3D12 (Microsoft Basic Render Driver)", TRUE},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", FALSE},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", FALSE},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", FALSE},
        {"virgl", FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSoftwareGlRenderer(c.pszRenderer), c.bSoftware) << (c.pszRenderer ? c.pszRenderer : "(none)");
}

TEST_F(WebEngineViewTest, UnreachableAddressReachesTheHookAsTheErrorPage)
{
    const int nClosedPort = ClosedPort();
    ASSERT_GT(nClosedPort, 0);
    const CString strFailed = CString(("http://127.0.0.1:" + std::to_string(nClosedPort) + "/p.aspx#wodhq").c_str());
    m_view.OpenUrl(strFailed);
    const std::string strError = std::string(WEB_DNSERROR_PREFIX) + "#" + strFailed.str();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Seen(strError); }, 60000));
    EXPECT_EQ(CString(strError.c_str()), m_view.GetURL());
    // The keyword acted for the link and again for its error page.
    EXPECT_EQ(2u, m_host.Count("overview"));
}

TEST_F(WebEngineViewTest, ExpertWindowMenuLinksOpenTheRightPaneAndBackHides)
{
    m_host.m_bConnected = TRUE;
    CDoctorOnlineWnd wnd(1);
    ASSERT_TRUE(wnd.Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_parent, 0));
    ASSERT_NE(nullptr, wnd.m_pLeftView);
    ASSERT_NE(nullptr, wnd.GetRightView());
    CRect rc;
    wnd.m_pLeftView->GetBrowser()->GetWindowRect(&rc);
    EXPECT_EQ(DOCTOR_LEFT_WIDTH, rc.Width());
    const CString strMenu = Base() + "/newleff.asp";
    const CString strIndex = Base() + "/Index.aspx?username=guest&usertype=ORK";
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        return wnd.m_pLeftView->GetBrowser()->GetLocationURL() == strMenu &&
               wnd.GetRightView()->GetBrowser()->GetLocationURL() == strIndex;
    }, 60000));
    // A menu link: the page named after "#" and three characters, with the user.
    wnd.m_pLeftView->OpenUrl(strMenu + "#abcAnswers.aspx");
    const std::string strRight = "right " + (Base() + "/Answers.aspx?username=guest&usertype=ORK").str();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_host.Count(strRight) == 1; }, 60000));
    wnd.GetRightView()->OpenUrl(Base() + "/Index.aspx#Back");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_host.Count("hide") == 1; }, 60000));
    wnd.DestroyWindow();
}

TEST_F(WebEngineViewTest, LocalPagesOpenTheRequestedPageAndFollowTheirKeywords)
{
    for (int nPage = 0; nPage < LOCAL_PAGE_COUNT; ++nPage) {
        MakeSureDirectoryPathExists(LocalPagePath(nPage));
        ASSERT_TRUE(SaveFileAtomically(LocalPagePath(nPage), "<html><body>page</body></html>"));
    }
    CWebTJYWnd wnd;
    wnd.m_bShowPage[LOCAL_PAGE_SERVICE] = TRUE;
    wnd.m_strStockServer = Base();
    ASSERT_TRUE(wnd.Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_parent, 0));
    ASSERT_NE(nullptr, wnd.GetView());
    EXPECT_FALSE(wnd.m_bShowPage[LOCAL_PAGE_SERVICE]);
    const CString strService = LocalPageAddress(m_host.m_strAppDir, LOCAL_PAGE_SERVICE);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return wnd.GetView()->GetBrowser()->GetLocationURL() == strService; },
                                       60000))
        << wnd.GetView()->GetBrowser()->GetLocationURL().str();
    // "touzrl" opens the information page in the same pane.
    wnd.GetView()->OpenUrl(strService + "#touzrl");
    const CString strInformation = LocalPageAddress(m_host.m_strAppDir, LOCAL_PAGE_INFORMATION);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return wnd.GetView()->GetBrowser()->GetLocationURL() == strInformation; }, 60000));
    // "wodhq" before "wodzx": the market overview only.
    wnd.GetView()->OpenUrl(strInformation + "#wodhq&wodzx");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_host.Count("overview") == 1; }, 60000));
    testsupport::PumpFor(500);
    EXPECT_EQ(strInformation + "#wodhq&wodzx", wnd.GetView()->GetBrowser()->GetLocationURL());
    wnd.DestroyWindow();
}

TEST_F(WebEngineViewTest, WithoutRequestTheWindowShowsTheMiniPage)
{
    CWebTJYWnd wnd;
    wnd.m_strStockServer = Base();
    ASSERT_TRUE(wnd.Create(nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_parent, 0));
    // The redirect page sends the browser on to the stock server's mini page.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return wnd.GetView()->GetBrowser()->GetLocationURL() == Base() + "/mini.html"; }, 60000));
    wnd.DestroyWindow();
}

TEST_F(WebEngineViewTest, PortalPaneSpansTheDialogWidthDownToItsFrame)
{
    CPortalDlg dlg(&m_parent);
    dlg.m_strStartPage = Page();
    ASSERT_TRUE(dlg.Create(IDD_PORTAL, &m_parent));
    ASSERT_NE(nullptr, dlg.m_pView);
    CRect rcPane, rcClient, rcFrame;
    dlg.m_pView->GetWindowRect(&rcPane);
    dlg.GetClientRect(&rcClient);
    dlg.GetDlgItem(IDC_PORTAL_FRAME)->GetClientRect(&rcFrame);
    EXPECT_EQ(rcClient.Width(), rcPane.Width());
    EXPECT_EQ(rcFrame.Height(), rcPane.Height());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return dlg.m_pView->GetLocationURL() == Page(); }, 60000));
    // OK closes the modeless dialog.
    dlg.SendCommand(IDOK);
    EXPECT_FALSE(dlg.IsWindow());
}

TEST(TutorialDlg, ListsTheNamesAndGivesTheSelectedOne)
{
    const std::map<CString, CString> items = {{"入门", "a.wmv"}, {"进阶", "URL http://x/"}};
    for (int nSelect : {1, -1}) {
        DialogShownHook old = SetDialogShownHook([nSelect](CDialog* d) {
            auto* pList = static_cast<CListCtrl*>(d->GetDlgItem(IDC_TUTORIAL_LIST));
            EXPECT_EQ(2, pList->GetItemCount());
            // The map's order: GBK byte order puts 进阶 first.
            EXPECT_EQ(CString("进阶"), pList->GetItemText(0, 0));
            if (nSelect >= 0) pList->SetItemState(nSelect, LVIS_SELECTED, LVIS_SELECTED);
            d->SendCommand(IDOK);
        });
        CTutorialDlg dlg;
        dlg.SetTutorialMap(&items);
        // 打开 ends with OK, with or without a row selected.
        EXPECT_EQ(IDOK, dlg.DoModal());
        SetDialogShownHook(old);
        EXPECT_EQ(nSelect >= 0 ? CString("入门") : CString(), dlg.m_strChosen);
    }
}

}  // namespace

