// The main view's connection life against the simulator: the silent start
// with saved settings, the login dialog filled and confirmed, the watchdog
// that notices a silent connection and rebuilds it from the authentication
// step, the user's offline choice, and the sector update that follows the
// login.
#include "DialogDriver.h"
#include "NetTestSupport.h"
#include "ShellTestSupport.h"
#include "net/SecretSetting.h"
#include <QApplication>
#include <QMouseEvent>

#include "app/MainFrame.h"
#include "blocks/IndexListBlock.h"
#include "blocks/IndexTickerBlock.h"
#include "app/StockApp.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "net/GroupUpdateManager.h"
#include "net/LoginDlg.h"
#include "net/UpdateOffer.h"
#include "platform/ControlsBasic.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"

using namespace shelltest;

namespace {

// This account is both registered with the simulator and typed into the dialog. Tests also search
// the raw ini bytes for the password, so it must stay a text that nothing else in that file could
// contain.
constexpr char kUser[] = "demo";
constexpr char kPassword[] = "pw-Secret-42";

// A test that connects goes in a fixed order: start the simulator, write the ini with its port,
// set the dialog handler or queued answers, then build the frame, which begins the login by
// itself.
class Connection : public ShellFixture
{
protected:
    // Registers two accounts, guest with the program's initial password and the demo user with its
    // own. Extra arguments go after these defaults. The result must be asserted by the caller,
    // since nothing here stops a test whose simulator failed to start.
    bool StartSim(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{"--date", "20240103", "--time", "100000", "--push-ms", "100", "--user",
                                      std::string("guest:") + DEFAULT_INIT_PASSWORD, "--user",
                                      std::string(kUser) + ":" + kPassword};
        args.insert(args.end(), extra.begin(), extra.end());
        return m_sim.Start(m_dir.path(), args);
    }
    // The given text lands inside [System], before [Host], so it must consist of whole lines
    // ending in \r\n. The port is read at the moment of the call, so a test that means to connect
    // starts the simulator first.
    std::string Settings(const std::string& system) const
    {
        // Entry 0 is the loopback host, which is the one FillLogin is told to pick. The second
        // address comes from a range reserved for documentation, so it belongs to no real server.
        return "[System]\r\nAuthPort=" + std::to_string(m_sim.AuthPort()) + "\r\n" + system +
               "[Host]\r\nHosttotal=2\r\nIP1=本地主站(127.0.0.1)\r\nIP2=远程主站(192.0.2.77)\r\n";
    }
    bool LoggedIn()
    {
        // The three conditions cover the application flag, the data socket and the status line.
        // Find gives a position or -1, so a match at position 0 counts too. It reads the view, so
        // the frame must exist.
        return theApp.m_bOnline && View()->m_rDataSocket.m_bConnected &&
               View()->GetStatusText().Find("成功") >= 0;
    }
    // Fills the login dialog as a user would and presses 登录.
    void FillLogin(CDialog* pDlg, const char* pszUser, const char* pszPassword, int nHost, BOOL bSave)
    {
        // The ASSERT macros return from the enclosing function without a value, which is why this
        // helper is void. A dialog of another class ends the helper here instead of being used
        // through a null pointer.
        auto* pLogin = dynamic_cast<CLoginDlg*>(pDlg);
        ASSERT_NE(pLogin, nullptr);
        pLogin->SetDlgItemText(CLoginDlg::IDC_USER, pszUser);
        pLogin->SetDlgItemText(CLoginDlg::IDC_PASSWORD, pszPassword);
        pLogin->m_comboHost.SetCurSel(nHost);
        // A click toggles the box, so it is pressed just when its state differs from the wanted
        // one. The comparison is between BOOL values, so pass TRUE or FALSE and no other nonzero
        // number.
        if (pLogin->m_bSavePassword != bSave) static_cast<CButton*>(pLogin->GetDlgItem(CLoginDlg::IDC_SAVE_PASSWORD))->Click();
        static_cast<CButton*>(pLogin->GetDlgItem(CLoginDlg::IDC_LOGIN))->Click();
    }
    // Logs in through the login dialog (the interactive path that starts
    // the watchdog).
    void LogInWithDialog()
    {
        // The handler has to be in place before MakeFrame, because the frame brings the dialog up
        // without further prompting. Dialogs other than the login are cancelled so that they
        // cannot hold up the wait below.
        m_onDialog = [this](CDialog* pDlg) {
            if (pDlg->GetTemplateID() == CLoginDlg::IDD)
                FillLogin(pDlg, kUser, kPassword, 0, TRUE);
            else
                pDlg->EndDialog(IDCANCEL);
        };
        // With no UserName or Address in the settings there is no saved login, which is what sends
        // the start through the dialog.
        WriteIni(Settings(""));
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return LoggedIn(); }, 15000));
    }

    // Being a fixture member, it is new for each test and keeps running until the test ends or
    // stops it.
    nettest::Simulator m_sim;
};

// With Lock=0 there is no stored password to use, so the start has to fall back to
// DEFAULT_INIT_PASSWORD, the very password StartSim gives the guest account.
TEST_F(Connection, SavedLoginConnectsAtOnceWithTheInitialPassword)
{
    ASSERT_TRUE(StartSim());
    // A saved user and address, no saved password (Lock 0).
    WriteIni(Settings("UserName=guest\r\nAddress=127.0.0.1\r\nLock=0\r\n"));
    ASSERT_NE(MakeFrame(), nullptr);
    ASSERT_TRUE(Pump([&] { return LoggedIn(); }, 15000));
    EXPECT_TRUE(m_dialogs.empty()) << "no login dialog";
    EXPECT_EQ(theApp.m_strPassword, DEFAULT_INIT_PASSWORD);
    EXPECT_TRUE(View()->IsTimerRunning(TIMER_WATCHDOG)) << "a saved login is watched as the dialog's is";
    EXPECT_FALSE(View()->m_bOffline);

    // The login is followed by the sector update: the simulator's package
    // becomes the Group folder and the stock list is loaded from it.
    ASSERT_TRUE(Pump([&] { return View()->m_bGroupUpdateDone; }, 15000));
    ASSERT_NE(View()->m_pGroupUpdate, nullptr);
    // The done flag is not taken as proof of success, so the final state is checked as well before
    // looking at the files.
    EXPECT_EQ(View()->m_pGroupUpdate->m_nState, CGroupUpdateManager::STATE_FINISHED);
    EXPECT_TRUE(FileExists("Group\\TVGoods.dat"));
    EXPECT_TRUE(FileExists("Group\\UpdateTime.txt"));
    EXPECT_TRUE(FileExists("Group.zip"));
    EXPECT_GT(theApp.GetStockCount(), 1000);
    EXPECT_NE(theApp.FindStock(600000), nullptr);
    EXPECT_GT(View()->m_nGroupUpdateBytes, 0);

    // Sector files of every class, the sector-index lists and their names.
    for (const char* pszFolder : {"Group\\001行业板块", "Group\\002地域板块", "Group\\003概念板块"}) {
        const std::vector<CString> files = ListFolder(GetAppFolder() + pszFolder, "*.BLK", LIST_FILES);
        // Must stay an ASSERT: files.front() below is undefined on an empty vector.
        ASSERT_FALSE(files.empty()) << pszFolder;
        CStockGroup group;
        group.LoadFromPath(GetAppFolder() + pszFolder + "\\" + files.front());
        EXPECT_FALSE(group.m_arCodes.empty()) << pszFolder;
        // Ties the two halves of the package together: a code listed in a sector file must also be
        // known to the stock list loaded from the same update.
        for (DWORD nCode : group.m_arCodes) EXPECT_NE(theApp.FindStock(static_cast<int>(nCode)), nullptr) << nCode;
    }
    EXPECT_EQ(ListFolder(GetAppFolder() + "Group\\板块指数", "*.BIL", LIST_FILES).size(), 3u);
    CString strName;
    ASSERT_TRUE(g_pMainFrame->GetSectorIndexName(991001, strName));
    // Right(4) counts bytes, not characters: the two Chinese characters take two bytes each in the
    // program's encoding.
    EXPECT_EQ(strName.Right(4), "行业");
    EXPECT_NE(theApp.FindStock(991001), nullptr) << "the sector index is quoted like a stock";
}

// A newer version named in the server's notice is offered after the login
// and enables 自动升级 whatever the answer; the command then fetches the
// update list and its files into Update\, and the offer reads the new
// version's description whole.
TEST_F(Connection, AnOfferedVersionEnablesTheUpdateCommand)
{
    ASSERT_TRUE(StartSim({"--offer-version", "3.10"}));
    const std::string strHttpPort = std::to_string(m_sim.HttpPort());
    WriteIni(Settings("UserName=guest\r\nAddress=127.0.0.1\r\nLock=0\r\nIsFirstRun=0\r\nHttpPort=" + strHttpPort +
                      "\r\n"));
    // Queued before the frame exists, because the question can come up during any later pump and
    // must find its answer waiting.
    m_boxes.QueueAnswer(IDNO);
    ASSERT_NE(MakeFrame(), nullptr);
    EXPECT_FALSE(m_pFrame->m_bUpdateEnabled);
    ASSERT_TRUE(Pump([&] { return m_boxes.Shown("系统已经更新，要升级你的软件吗？"); }, 15000));
    // A wait of its own, since the command may be enabled a moment after the box has been
    // answered. IDNO was the answer, so this shows that declining does not keep it disabled.
    ASSERT_TRUE(Pump([&] { return m_pFrame->m_bUpdateEnabled != FALSE; }));
    EXPECT_FALSE(FileExists("INDEX.ini")) << "declined: nothing fetched yet";

    m_pFrame->OnCmdMsg(ID_AUTO_UPGRADE, CN_COMMAND, nullptr);
    // Waits for both files, because the description is read straight afterwards and the two need
    // not arrive together.
    ASSERT_TRUE(Pump([&] { return FileExists("Update\\notes.txt") && FileExists("Update\\Update.des"); }, 15000));
    UpdateDescription desc;
    ASSERT_TRUE(ReadUpdateDescription("Update\\Update.des", desc));
    // The version stays text from the simulator's argument to the question: 3.10 keeps its final
    // zero, which a number would lose.
    EXPECT_EQ(FormatUpdateOffer(desc), "“TavrinOrlesk证券分析系统”已经有新的版本，\n 版本号：3.10\n 是否进行软件更新？");
}

TEST_F(Connection, TheLoginDialogSavesItsChoicesAndConnects)
{
    ASSERT_TRUE(StartSim());
    LogInWithDialog();
    // Comparing the whole vector also shows that the login dialog came up once and that no other
    // dialog appeared.
    EXPECT_EQ(m_dialogs, std::vector<UINT>{CLoginDlg::IDD});
    EXPECT_EQ(theApp.m_strUser, kUser);
    EXPECT_EQ(theApp.m_strServer, "127.0.0.1");
    EXPECT_TRUE(View()->IsTimerRunning(TIMER_WATCHDOG));
    EXPECT_FALSE(View()->m_bOffline);
    EXPECT_EQ(GetProfileText("System", "UserName", "", "TVORK.ini"), kUser);
    EXPECT_EQ(GetProfileText("System", "Address", "", "TVORK.ini"), "127.0.0.1");
    // Lock is 1 because LogInWithDialog asks for the password to be saved.
    EXPECT_EQ(GetProfileText("System", "Lock", "", "TVORK.ini"), "1");
    EXPECT_EQ(GetProfileText("System", "LockServer", "", "TVORK.ini"), "0");
    // The saved password is there, but not in clear.
    const std::string ini = testsupport::ReadFileBytes(m_dir.file("TVORK.ini"));
    EXPECT_EQ(ini.find(kPassword), std::string::npos);
    // Completes the search above, which would also pass if no password had been written: reading
    // it back gives the original text.
    EXPECT_EQ(ReadSecretSetting("System", "Password", "", "TVORK.ini"), kPassword);

    // The next start finds the saved login and connects without the dialog.
    DestroyFrame();
    m_dialogs.clear();
    // theApp is global and would still hold the user and password from the first login. Resetting
    // it forces the second start to take them from the ini, and the folder has to be set up again
    // after the reset.
    app_testing::ResetApp();
    theApp.InitAppFolder(FALSE);
    ASSERT_NE(MakeFrame(), nullptr);
    ASSERT_TRUE(Pump([&] { return LoggedIn(); }, 15000));
    EXPECT_TRUE(m_dialogs.empty());
    EXPECT_EQ(theApp.m_strPassword, kPassword);
}

TEST_F(Connection, TheLoginDialogChecksWhatWasEntered)
{
    ASSERT_TRUE(StartSim());
    struct Case
    {
        const char* user;
        const char* password;
        const char* host;
        const char* message;
    };
    // The first two rows leave out one field each. The third fills both but names a host whose
    // bracketed part is too short, for which AddressOfHost gives an empty address.
    const Case cases[] = {
        {"", "x", "本地主站", "请输入用户名称"},
        {"demo", "", "本地主站", "请输入用户密码"},
        {"demo", "x", "短址(1.2.3)", "请重新选择主机"},
    };
    for (const Case& c : cases) {
        m_boxes.Clear();
        // Captures the loop's row by reference. That holds because the frame is destroyed before
        // the loop moves to the next row.
        m_onDialog = [&](CDialog* pDlg) {
            auto* pLogin = dynamic_cast<CLoginDlg*>(pDlg);
            ASSERT_NE(pLogin, nullptr);
            pLogin->SetDlgItemText(CLoginDlg::IDC_USER, c.user);
            pLogin->SetDlgItemText(CLoginDlg::IDC_PASSWORD, c.password);
            pLogin->m_comboHost.SetWindowText(c.host);
            static_cast<CButton*>(pLogin->GetDlgItem(CLoginDlg::IDC_LOGIN))->Click();
            EXPECT_TRUE(pLogin->IsWindowVisible()) << "the dialog stays open";
            // The refused login leaves the dialog open, so the test has to close it itself.
            pLogin->EndDialog(IDCANCEL);
        };
        WriteIni(Settings(""));
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
        EXPECT_TRUE(m_boxes.Shown(c.message)) << testsupport::U8(c.message);
        EXPECT_FALSE(theApp.m_bOnline);
        // The frame goes first and the list is emptied after it; a leftover entry would satisfy
        // the next round's wait before its dialog had opened.
        DestroyFrame();
        m_dialogs.clear();
    }
}

TEST_F(Connection, HostTextsGiveTheirAddress)
{
    struct Row
    {
        const char* host;
        const char* address;
    };
    // Text in closed brackets is taken out, and text without brackets passes unchanged. Half a
    // pair gives an empty result on either side. The content need not be dotted, as eight plain
    // digits are accepted, while the short 1.2.3 is refused.
    for (const Row& r : {Row{"主站(127.0.0.1)", "127.0.0.1"}, Row{"主站(12345678)", "12345678"},
                         Row{"短址(1.2.3)", ""}, Row{"10.1.2.3", "10.1.2.3"}, Row{"半开(127.0.0.1", ""},
                         Row{"127.0.0.1)", ""}})
        EXPECT_EQ(CLoginDlg::AddressOfHost(r.host), r.address) << testsupport::U8(r.host);
    const std::vector<CString> hosts{"甲(127.0.0.1)", "乙(127.0.0.2)", "丙(127.0.0.1)"};
    // Entries 0 and 2 both hold the address and the answer is 2, so a later duplicate wins over an
    // earlier one.
    EXPECT_EQ(CLoginDlg::FindServerHost(hosts, "127.0.0.1"), 2) << "the last entry that holds it";
    EXPECT_EQ(CLoginDlg::FindServerHost(hosts, ""), 2) << "every entry holds the empty text";
    // No match gives -1, which a caller must tell apart from index 0, a valid entry.
    EXPECT_EQ(CLoginDlg::FindServerHost(hosts, "10.0.0.1"), -1);
    EXPECT_EQ(CLoginDlg::NameOfHost("甲(127.0.0.1)"), "甲");
}

// The login dialog's own look: no system frame, a rounded edge, the caption
// strip that drags it, the close box, the picture buttons, the label colours
// and the link's hand pointer.
TEST_F(Connection, TheLoginDialogHasItsOwnLook)
{
    // Set inside the handler, so the test cannot pass merely because the login dialog never
    // appeared and its checks were skipped.
    BOOL bChecked = FALSE;
    m_onDialog = [&](CDialog* pDlg) {
        auto* pLogin = dynamic_cast<CLoginDlg*>(pDlg);
        if (!pLogin) {
            pDlg->EndDialog(IDCANCEL);
            return;
        }
        bChecked = TRUE;
        // WS_CAPTION is a combination of two style bits, so this fails if either the border or the
        // dialog frame bit is present.
        EXPECT_FALSE(pLogin->GetStyle() & WS_CAPTION) << "no system caption";
        EXPECT_TRUE(pLogin->m_hWnd->windowFlags() & Qt::FramelessWindowHint);
        CRect rc;
        pLogin->GetClientRect(&rc);
        EXPECT_EQ(pLogin->m_rectCaption, CRect(0, 0, rc.Width(), 30));
        // The close box lies inside the caption strip: in a dialog 400 wide it spans x 375 to 400
        // and y 10 to 20, while the strip covers y 0 to 30. A press there must therefore close the
        // dialog and not start a drag.
        EXPECT_EQ(pLogin->m_rectClose, CRect(rc.Width() - 25, 10, rc.Width(), 20));
        const QRegion mask = pLogin->m_hWnd->mask();
        EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "rounded corners";
        EXPECT_FALSE(mask.contains(QPoint(rc.Width() - 1, rc.Height() - 1)));
        // Without this check an empty mask would satisfy the two corner checks as well.
        EXPECT_TRUE(mask.contains(QPoint(rc.Width() / 2, rc.Height() / 2)));
        EXPECT_TRUE(pLogin->m_imgClose.IsValid());
        EXPECT_NE(pLogin->GetDlgItem(CLoginDlg::IDC_LOGIN)->m_hWnd->styleSheet().indexOf(QStringLiteral("mylogin")), -1);
        const QColor label = pLogin->GetDlgItem(CLoginDlg::IDC_SAVE_LABEL)->m_hWnd->palette().color(QPalette::Window);
        EXPECT_EQ(label, QColor(0xF1, 0xF4, 0xF9));
        QWidget* pLink = pLogin->GetDlgItem(CLoginDlg::IDC_LINK)->m_hWnd;
        EXPECT_EQ(pLink->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(pLink->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));

        // Dragged by the caption strip.
        CRect rcBefore;
        pLogin->GetWindowRect(&rcBefore);
        // The press at y 12 is within the strip and well left of the close box. Moving from (60,
        // 12) to (90, 32) is a shift of 30 and 20, which the window's corner must follow exactly.
        pLogin->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 12));
        pLogin->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 32));
        pLogin->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(90, 32));
        CRect rcAfter;
        pLogin->GetWindowRect(&rcAfter);
        EXPECT_EQ(rcAfter.TopLeft(), rcBefore.TopLeft() + CPoint(30, 20));
        // A press in the close box closes it without a login.
        pLogin->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                            MAKELPARAM(pLogin->m_rectClose.left + 3, pLogin->m_rectClose.top + 3));
    };
    WriteIni(Settings(""));
    ASSERT_NE(MakeFrame(), nullptr);
    // Closed can show in three ways: the view has dropped its pointer, the window is gone, or it
    // is merely hidden. The pointer is tested first because the other two go through it.
    ASSERT_TRUE(Pump([&] {
        return bChecked && (!View()->m_pLoginDlg || !View()->m_pLoginDlg->IsWindow() ||
                            !View()->m_pLoginDlg->IsWindowVisible());
    }));
    EXPECT_TRUE(bChecked);
    EXPECT_FALSE(LoggedIn());
}

TEST_F(Connection, CancelInTheProxyDialogTurnsTheProxyOff)
{
    WriteIni("[Proxy]\r\nUse=1\r\nAddress=10.9.9.9\r\nPort=1081\r\n");
    // Brings the ini just written into theApp before the frame opens its dialogs.
    theApp.ReadStartupSettings();
    m_onDialog = [&](CDialog* pDlg) {
        if (pDlg->GetTemplateID() == CLoginDlg::IDD) {
            // The click opens the proxy dialog, for which this same handler runs again and takes
            // the other branch.
            static_cast<CButton*>(pDlg->GetDlgItem(CLoginDlg::IDC_PROXY))->Click();
            pDlg->EndDialog(IDCANCEL);
        } else {
            EXPECT_EQ(pDlg->GetTemplateID(), static_cast<UINT>(CProxySetDlg::IDD));
            CString strAddress;
            pDlg->GetDlgItemText(CProxySetDlg::IDC_ADDRESS, strAddress);
            EXPECT_EQ(strAddress, "10.9.9.9");
            pDlg->EndDialog(IDCANCEL);
        }
    };
    ASSERT_NE(MakeFrame(), nullptr);
    ASSERT_TRUE(Pump([&] { return m_dialogs.size() == 2; }));
    // Use started as 1 and is now off in memory and 0 in the ini. Cancel changes the switch but
    // keeps the address, so the proxy can be turned on again without retyping it.
    EXPECT_FALSE(theApp.m_bUseProxy);
    EXPECT_EQ(GetProfileText("Proxy", "Use", "", "TVORK.ini"), "0");
    EXPECT_EQ(GetProfileText("Proxy", "Address", "", "TVORK.ini"), "10.9.9.9");
}

// Enter in the proxy dialog's fields goes on to the next one with its text
// selected: a port typed there replaces the one shown; Enter in the last
// field uses the proxy.
TEST_F(Connection, EnterInTheProxyDialogSelectsTheNextField)
{
    WriteIni("[Proxy]\r\nUse=1\r\nAddress=10.9.9.9\r\nPort=1080\r\n");
    theApp.ReadStartupSettings();
    CString strPortShown;
    m_onDialog = [&](CDialog* pDlg) {
        if (pDlg->GetTemplateID() == CLoginDlg::IDD) {
            static_cast<CButton*>(pDlg->GetDlgItem(CLoginDlg::IDC_PROXY))->Click();
            pDlg->EndDialog(IDCANCEL);
            return;
        }
        // Typed keys go to the widget with the focus, so the dialog has to be active before the
        // first one is sent.
        ASSERT_TRUE(testsupport::ActivateDialog(pDlg));
        testsupport::ClickControl(pDlg, CProxySetDlg::IDC_ADDRESS, testsupport::ClickAt::Right);
        testsupport::PressKey(pDlg, Qt::Key_Return);
        // Shows whether the old port was selected: typing over 1080 leaves 8080, while a mere
        // caret at its end would give 10808080.
        testsupport::TypeText(pDlg, "8080");
        pDlg->GetDlgItemText(CProxySetDlg::IDC_PORT, strPortShown);
        // Enter is pressed at most three times to get from the port through the remaining fields.
        // A nonzero result means the dialog has ended, and no further key is sent.
        for (int i = 0; i < 3 && pDlg->GetResult() == 0; ++i) testsupport::PressKey(pDlg, Qt::Key_Return);
        // If the Enters did not finish the dialog, it is cancelled so the test can go on. Cancel
        // turns the proxy off, so the check on m_bUseProxy then reports the failure.
        if (pDlg->GetResult() == 0) pDlg->EndDialog(IDCANCEL);
    };
    ASSERT_NE(MakeFrame(), nullptr);
    ASSERT_TRUE(Pump([&] { return m_dialogs.size() == 2; }));
    EXPECT_EQ(strPortShown, "8080");
    EXPECT_TRUE(theApp.m_bUseProxy);
    EXPECT_EQ(GetProfileText("Proxy", "Port", "", "TVORK.ini"), "8080");
}

TEST_F(Connection, TheProxyPasswordIsSavedOnlyEncrypted)
{
    // The user keeps passwords (the box is ticked when the dialog opens).
    WriteIni("[System]\r\nLock=1\r\n");
    m_onDialog = [&](CDialog* pDlg) {
        if (pDlg->GetTemplateID() == CLoginDlg::IDD) {
            static_cast<CButton*>(pDlg->GetDlgItem(CLoginDlg::IDC_PROXY))->Click();
            pDlg->EndDialog(IDCANCEL);
        } else {
            pDlg->SetDlgItemText(CProxySetDlg::IDC_ADDRESS, "10.1.1.1");
            pDlg->SetDlgItemText(CProxySetDlg::IDC_PORT, "1080");
            pDlg->SetDlgItemText(CProxySetDlg::IDC_USER, "pu");
            pDlg->SetDlgItemText(CProxySetDlg::IDC_PASSWORD, "proxy-Pass-7");
            static_cast<CButton*>(pDlg->GetDlgItem(IDOK))->Click();
        }
    };
    ASSERT_NE(MakeFrame(), nullptr);
    ASSERT_TRUE(Pump([&] { return m_dialogs.size() == 2; }));
    EXPECT_TRUE(theApp.m_bUseProxy);
    EXPECT_EQ(theApp.m_strProxyPassword, "proxy-Pass-7");
    EXPECT_EQ(GetProfileText("Proxy", "Use", "", "TVORK.ini"), "1");
    // The two checks belong together: the password is absent from the file's bytes, yet the secret
    // reader gives it back unchanged.
    EXPECT_EQ(testsupport::ReadFileBytes(m_dir.file("TVORK.ini")).find("proxy-Pass-7"), std::string::npos);
    EXPECT_EQ(ReadSecretSetting("Proxy", "Password", "", "TVORK.ini"), "proxy-Pass-7");
}

TEST_F(Connection, TheWatchdogRebuildsASilentConnectionFromTheAuthenticationStep)
{
    // The first stock push is cut short; the connection then stays open and
    // silent.
    ASSERT_TRUE(StartSim({"--fault", "truncate", "--fault-on", "push", "--fault-after", "0"}));
    LogInWithDialog();
    CChildView* v = View();
    // Stop the timer: the test ticks the watchdog itself.
    v->KillTimer(TIMER_WATCHDOG);
    // About six push intervals of 100 ms, so the cut push has come in before the idle ticks are
    // counted.
    PumpFor(600);
    // Stops one tick short of the limit: if it were 5, ticks 1 to 4 must leave the connection up
    // and the fifth, after the loop, must close it. No events are pumped in between, so incoming
    // data cannot disturb the count.
    for (int i = 1; i < WATCHDOG_IDLE_TICKS; ++i) {
        v->OnWatchdog();
        EXPECT_EQ(v->GetStatusText(), "行情服器连接成功!") << i;
    }
    EXPECT_TRUE(v->m_rDataSocket.m_bConnected);
    v->OnWatchdog();
    EXPECT_EQ(v->GetStatusText(), "行情服器连接超时!");
    EXPECT_FALSE(v->m_rDataSocket.m_bConnected);

    // The next tick starts again from the authentication server, silently.
    m_boxes.Clear();
    v->OnWatchdog();
    // Closing and rebuilding take separate ticks: the one before closed the socket, this one
    // begins the new login with messages turned off.
    EXPECT_FALSE(v->m_bShowMessages);
    EXPECT_TRUE(v->IsTimerRunning(TIMER_WATCHDOG));
    ASSERT_TRUE(Pump([&] { return LoggedIn() && v->m_rDataSocket.m_nIdleTicks == 0; }, 15000));
    // The rebuilt connection is sound: pushes keep it from going idle.
    v->KillTimer(TIMER_WATCHDOG);
    // One manual tick counts towards idleness, and the next push has to bring the count back to 0.
    // With the timer stopped, no other tick can interfere.
    v->OnWatchdog();
    Pump([&] { return v->m_rDataSocket.m_nIdleTicks == 0; });
    EXPECT_EQ(v->m_rDataSocket.m_nIdleTicks, 0);
    EXPECT_EQ(m_boxes.Count(), 0u) << "a rebuild shows no boxes";
}

// A saved user whose server goes away: the lamp goes out, the watchdog runs
// to rebuild the connection, and the lamp's own advice holds: a double click
// on it opens the login.
TEST_F(Connection, AServerThatGoesAwayLeavesTheLampToConnectWithADoubleClick)
{
    ASSERT_TRUE(StartSim());
    WriteIni(Settings("UserName=demo\r\nAddress=127.0.0.1\r\nLock=1\r\n"));
    // Written after WriteIni, so that it goes into the file just laid down. It passes through the
    // secret setting because the start reads the password in that form and not as clear text.
    WriteSecretSetting("System", "Password", kPassword, "TVORK.ini");
    ASSERT_NE(MakeFrame(), nullptr);
    ASSERT_TRUE(Pump([&] { return LoggedIn(); }, 15000));
    CChildView* v = View();
    // The lamp sits two levels down: the view's ticker block points to the index column, which
    // holds the lamp's block. Both are kept as base types, hence the casts.
    auto* pTicker = dynamic_cast<CIndexTickerBlock*>(v->m_tickerBlock.get());
    ASSERT_NE(pTicker, nullptr);
    auto* pColumn = dynamic_cast<CIndexListBlock*>(pTicker->m_pIndexList);
    ASSERT_NE(pColumn, nullptr);
    CConnStateBlock& lamp = pColumn->m_connState;
    // The rectangle must have an area as well, since its centre is used below as the point for the
    // tip and the double click.
    ASSERT_TRUE(Pump([&] { return lamp.m_bLampOn && !lamp.m_rcLamp.IsRectEmpty(); }));

    m_sim.Stop();
    ASSERT_TRUE(Pump([&] { return !v->m_rDataSocket.m_bConnected && !theApp.m_bOnline; }, 15000));
    EXPECT_TRUE(Pump([&] { return !lamp.m_bLampOn; })) << "the lamp goes out";
    EXPECT_TRUE(v->IsTimerRunning(TIMER_WATCHDOG));
    EXPECT_FALSE(v->m_bOffline);
    // This is what sets a lost server apart from the user's own disconnect: the connection is
    // still wanted and the view is not offline, so the watchdog goes on trying.
    EXPECT_TRUE(v->m_rDataSocket.m_bWanted);
    std::vector<CString> tip;
    lamp.GetTipLines(lamp.m_rcLamp.CenterPoint().x, lamp.m_rcLamp.CenterPoint().y, &tip);
    ASSERT_FALSE(tip.empty());
    EXPECT_EQ(tip.back(), "服务器未连接,请双击连接 ...");

    // The double click goes through the view's window as a user's does.
    m_dialogs.clear();
    QWidget* pWidget = v->GetSafeHwnd();
    const QPointF local(lamp.m_rcLamp.CenterPoint().x, lamp.m_rcLamp.CenterPoint().y);
    // The order in which Qt delivers a double click: the second press arrives as a
    // MouseButtonDblClick, with a release after each.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // The buttons argument names what is still held after the event, so a release carries
        // NoButton although the left button caused it.
        QMouseEvent ev(type, local, pWidget->mapToGlobal(local), Qt::LeftButton,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pWidget, &ev);
    }
    ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
    EXPECT_EQ(m_dialogs.front(), static_cast<UINT>(CLoginDlg::IDD));
}

TEST_F(Connection, AfterTheUsersDisconnectNothingReconnects)
{
    ASSERT_TRUE(StartSim());
    LogInWithDialog();
    CChildView* v = View();
    v->Disconnect();
    EXPECT_TRUE(v->m_bOffline);
    EXPECT_FALSE(v->IsTimerRunning(TIMER_WATCHDOG));
    EXPECT_FALSE(v->m_rDataSocket.m_bConnected);
    // The timer is already stopped, so the ticks are made by hand. This shows that the offline
    // state itself holds back a reconnect, and not just the absence of ticks.
    for (int i = 0; i < 12; ++i) v->OnWatchdog();
    PumpFor(500);
    // Stricter than being unconnected: after the pump neither socket has so much as a handle, so
    // no attempt was begun.
    EXPECT_FALSE(v->m_authSocket.HasHandle());
    EXPECT_FALSE(v->m_rDataSocket.HasHandle());
    EXPECT_FALSE(v->m_rDataSocket.m_bConnected);
}

TEST_F(Connection, KeepingTheConnectionAtTheLoginQuestionGoesOffline)
{
    ASSERT_TRUE(StartSim());
    LogInWithDialog();
    CChildView* v = View();
    m_boxes.Clear();
    // The question is whether to disconnect first; IDCANCEL refuses, which keeps the connection
    // and gives up the login.
    m_boxes.QueueAnswer(IDCANCEL);
    m_dialogs.clear();
    v->ShowLoginDialog();
    EXPECT_TRUE(m_boxes.Shown("先断开连接？"));
    EXPECT_TRUE(m_dialogs.empty());
    EXPECT_TRUE(v->m_rDataSocket.m_bConnected);
    // The link stays up, but the view counts as offline and the watchdog is stopped. If the server
    // drops the connection later, the watchdog will not rebuild it.
    EXPECT_TRUE(v->m_bOffline);
    EXPECT_FALSE(v->IsTimerRunning(TIMER_WATCHDOG));
}

}  // namespace
