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
    const int nHttpPort = nettest::FreePort();
    nettest::Simulator sim;
    ASSERT_TRUE(sim.Start(m_dir.path(), {"--http-port", std::to_string(nHttpPort), "--http-root", root.path(),
                                         "--user", "demo:pw-7"}));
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
