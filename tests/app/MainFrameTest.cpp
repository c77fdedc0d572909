// The main frame's window: its two geometries and the minimum size, the
// minimise that hides it in the notification area and the tray icon that
// brings it back, the icon added once, and the sector-index names.
#include <algorithm>
#include <cstring>
#include <string>

#include <QWidget>
#include <QWindow>

#include "AppFolderFixture.h"
#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "blocks/TipWnd.h"
#include "charts/history/DataWindows.h"
#include "platform/Dialog.h"
#include "platform/FullScreen.h"
#include "platform/Profile.h"
#include "platform/TrayIcon.h"
#include "platform/SystemMetrics.h"
#include "platform/File.h"
#include "platform/FileDialog.h"
#include "platform/Shell.h"
#include "platform/SystemPath.h"

using namespace shelltest;

namespace {

class MainFrameWindow : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        g_bInTray = FALSE;
        g_bTrayIconPending = TRUE;
        ASSERT_NE(MakeFrame(), nullptr);
    }
    static std::string Text(const CRect& rc)
    {
        return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
               std::to_string(rc.bottom);
    }
    CRect WindowRect()
    {
        CRect rc;
        m_pFrame->GetWindowRect(&rc);
        return rc;
    }
};

TEST_F(MainFrameWindow, TwoGeometriesAndTheMinimumSize)
{
    CMainFrame* f = m_pFrame.get();
    const CRect full = CMainFrame::FullGeometry(), centred = CMainFrame::CentredGeometry();
    EXPECT_EQ(centred.left - full.left, full.Width() / 8);
    EXPECT_EQ(centred.top - full.top, full.Height() / 9);
    ASSERT_TRUE(f->m_bMaximized);
    f->ApplyWindowSize();
    EXPECT_EQ(Text(WindowRect()), Text(full));
    f->ToggleWindowSize();
    EXPECT_FALSE(f->m_bMaximized);
    EXPECT_EQ(Text(WindowRect()), Text(centred));
    // Not smaller than the centred geometry, frame and all.
    f->MoveWindow(centred.left, centred.top, 200, 150);
    EXPECT_EQ(WindowRect().Width(), centred.Width());
    EXPECT_EQ(WindowRect().Height(), centred.Height());
    // A move by anything else snaps back when the geometry is applied.
    f->MoveWindow(10, 10, centred.Width() + 40, centred.Height() + 40);
    f->ApplyWindowSize();
    EXPECT_EQ(Text(WindowRect()), Text(centred));
    f->ToggleWindowSize();
    EXPECT_EQ(Text(WindowRect()), Text(full));
}

// The full frame is a maximised window as the window manager knows it: its
// maximise button shows as restore and restores the centred frame, and the
// window manager's maximise of the restored frame maximises it (a click on
// the full frame's maximise button shrank it).
TEST_F(MainFrameWindow, TheFullFrameIsAMaximisedWindow)
{
    CMainFrame* f = m_pFrame.get();
    QWidget* w = f->GetSafeHwnd();
    ASSERT_TRUE(f->m_bMaximized);
    ASSERT_TRUE(Pump([&] { return f->GetChildView()->m_nPaints > 0; }));
    EXPECT_TRUE(w->isMaximized()) << "maximised as it first shows";
    EXPECT_EQ(Text(WindowRect()), Text(CMainFrame::FullGeometry()));
    const struct
    {
        const char* pszStep;
        bool bByFrame;              // the frame's own button, else the window manager's
        Qt::WindowStates state;     // what the window manager sets
        bool bMaximized;
    } steps[] = {
        {"the frame's restore", true, {}, false},
        {"the window manager's maximise", false, Qt::WindowMaximized, true},
        {"the window manager's restore", false, Qt::WindowNoState, false},
        {"the frame's maximise", true, {}, true},
        {"the window manager's restore of the first frame", false, Qt::WindowNoState, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pszStep);
        if (step.bByFrame) f->ToggleWindowSize();
        else w->windowHandle()->setWindowStates(step.state);
        EXPECT_TRUE(Pump([&] { return (f->m_bMaximized != FALSE) == step.bMaximized; }));
        PumpFor(30);
        EXPECT_EQ(w->isMaximized(), step.bMaximized);
        // The window manager sizes the window it maximises; the frame places
        // itself in every other step.
        if (step.bByFrame || !step.bMaximized) {
            EXPECT_EQ(Text(WindowRect()),
                      Text(step.bMaximized ? CMainFrame::FullGeometry() : CMainFrame::CentredGeometry()));
        }
    }
}

// The frame takes its geometry before it first shows, so its view is laid
// out (and its image made) once, at the size it paints at: the first paint
// finds the frame in place and moves nothing.
TEST_F(MainFrameWindow, ShowsAtItsGeometryAndLaysItsViewOutOnce)
{
    CMainFrame* f = m_pFrame.get();
    CChildView* v = f->GetChildView();
    EXPECT_EQ(Text(WindowRect()), Text(CMainFrame::FullGeometry())) << "placed before it showed";
    CRect rcView;
    v->GetClientRect(&rcView);
    EXPECT_EQ(v->m_rcClient.right, rcView.right) << "laid out at the size it shows";
    EXPECT_EQ(v->m_rcClient.bottom, rcView.bottom);
    ASSERT_TRUE(Pump([&] { return v->m_nPaints > 0; }));
    CRect rcPainted;
    v->GetClientRect(&rcPainted);
    EXPECT_EQ(Text(rcPainted), Text(rcView)) << "the first paint did not move the frame";
    EXPECT_EQ(Text(WindowRect()), Text(CMainFrame::FullGeometry()));
    EXPECT_TRUE(v->HasBackingPixels());
    EXPECT_FALSE(f->HasBackingPixels()) << "the frame, covered by its menu bar and view, has no image of its own";
}

// Every window the frame lays over the view's block area (金股扫描, 在线支持)
// takes the block area again when the frame changes its size: the
// radar window opened maximised stayed as large in the restored frame, its
// chart strip cut at the frame's edge.
TEST_F(MainFrameWindow, TheWindowsOverTheBlockAreaFollowANewSize)
{
    CMainFrame* f = m_pFrame.get();
    CChildView* v = f->GetChildView();
    ASSERT_TRUE(f->m_bMaximized);
    ASSERT_TRUE(Pump([&] { return v->m_nPaints > 0; }));
    const struct
    {
        const char* pszName;
        UINT nCommand;
    } windows[] = {{"the radar window (金股扫描)", 32871}, {"the local page of 在线支持", 32918}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.pszName);
        std::vector<QWidget*> before;
        for (QWidget* p : v->GetSafeHwnd()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (p->isVisible()) before.push_back(p);
        f->SendCommand(w.nCommand);
        PumpFor(50);

        // The window the command laid over the block area.
        QWidget* pOver = nullptr;
        for (QWidget* p : v->GetSafeHwnd()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (p->isVisible() && std::find(before.begin(), before.end(), p) == before.end() &&
                p->geometry() == QRect(v->m_rcBlock.left, v->m_rcBlock.top, v->m_rcBlock.Width(), v->m_rcBlock.Height()))
                pOver = p;
        ASSERT_NE(pOver, nullptr) << "a window over the block area";
        for (int n = 0; n < 2; ++n) {
            f->ToggleWindowSize();
            PumpFor(50);
            SCOPED_TRACE(f->m_bMaximized ? "maximised" : "restored");
            EXPECT_EQ(pOver->geometry(),
                      QRect(v->m_rcBlock.left, v->m_rcBlock.top, v->m_rcBlock.Width(), v->m_rcBlock.Height()));
        }
        // Back to the home screen for the next.
        v->KeyDown(VK_ESCAPE);
        PumpFor(50);
    }
}

TEST_F(MainFrameWindow, MinimiseHidesToTheTrayAndTheIconBringsItBack)
{
    CMainFrame* f = m_pFrame.get();
    platform_testing::SetTrayAvailable(1);
    struct Reset
    {
        ~Reset() { platform_testing::SetTrayAvailable(-1); }
    } reset;
    f->m_hWnd->showMinimized();
    ASSERT_TRUE(Pump([&] { return g_bInTray; }));
    EXPECT_FALSE(f->IsWindowVisible()) << "hidden, not iconified";
    EXPECT_FALSE(g_bTrayIconPending) << "the icon was added";
    EXPECT_FALSE(f->GetChildView()->IsWindowEnabled()) << "the view takes no input meanwhile";

    // A click on the icon.
    f->SendMessage(WM_TRAY_NOTIFY, TRAY_ICON_ID, WM_LBUTTONDOWN);
    EXPECT_TRUE(f->IsWindowVisible());
    EXPECT_FALSE(g_bInTray);
    EXPECT_TRUE(f->GetChildView()->IsWindowEnabled());
    EXPECT_FALSE(f->m_hWnd->isMinimized());

    // A second trip: the same icon, not a new one.
    f->HideToTray();
    EXPECT_TRUE(g_bInTray);
    EXPECT_FALSE(g_bTrayIconPending);
    f->HideToTray();
    EXPECT_TRUE(g_bInTray) << "hiding twice changes nothing";
    f->RestoreFromTray();
    EXPECT_TRUE(f->IsWindowVisible());

    // Back from the tray, the window manager's minimised state of before
    // the tray, heard a moment after the click and undone by it at once, is
    // no minimise of the user's: the frame stays out of the tray, shown.
    f->HideToTray();
    f->SendMessage(WM_TRAY_NOTIFY, TRAY_ICON_ID, WM_LBUTTONDOWN);
    f->m_hWnd->showMinimized();
    f->m_hWnd->showNormal();
    PumpFor(300);
    EXPECT_FALSE(g_bInTray) << "a minimise undone before the frame went to the tray";
    EXPECT_TRUE(f->IsWindowVisible());
}

// Without a notification area there is no icon to bring the window back: the
// frame is minimised as any window is (by the system's minimise and by its
// own caption button alike), its tips hidden meanwhile, and comes back with
// its view taking input.
TEST_F(MainFrameWindow, WithoutANotificationAreaMinimiseMinimises)
{
    CMainFrame* f = m_pFrame.get();
    platform_testing::SetTrayAvailable(0);
    struct Reset
    {
        ~Reset() { platform_testing::SetTrayAvailable(-1); }
    } reset;
    CTipWnd& tip = f->GetChildView()->m_tipWnd1;
    // The frame shown and maximised, the window system's answers in.
    ASSERT_TRUE(Pump([&] { return f->GetChildView()->m_nPaints > 0; }));
    PumpFor(50);
    for (const char* pszWay : {"the system's minimise", "the caption's button"}) {
        SCOPED_TRACE(pszWay);
        tip.SetWindowPos(nullptr, 40, 40, 50, 16, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        if (std::string(pszWay) == "the caption's button")
            f->HideToTray();
        else
            f->m_hWnd->showMinimized();
        ASSERT_TRUE(Pump([&] { return f->IsIconic() != FALSE; }));
        PumpFor(50);
        EXPECT_TRUE(f->IsIconic()) << "it stays minimised";
        EXPECT_TRUE(f->IsWindowVisible()) << "minimised, not hidden";
        EXPECT_FALSE(g_bInTray);
        EXPECT_TRUE(g_bTrayIconPending) << "no icon was added";
        EXPECT_FALSE(tip.IsWindowVisible());
        f->ShowWindow(SW_RESTORE);
        ASSERT_TRUE(Pump([&] { return !f->IsIconic(); }));
        EXPECT_TRUE(f->IsWindowVisible());
        EXPECT_TRUE(f->GetChildView()->IsWindowEnabled());
        EXPECT_TRUE(Pump([&] { return tip.IsWindowVisible() != FALSE; }, 3000)) << "what was shown comes back";
    }
}

// The charts' floating read-outs (the K-line data box, the intraday data
// window) go under a dialog opened over their window (the account book) and
// with the window to the tray or minimised; they come back with it.
TEST_F(MainFrameWindow, TheDataWindowsGoUnderADialogAndWithTheWindow)
{
    CMainFrame* f = m_pFrame.get();
    struct Reset
    {
        ~Reset()
        {
            platform_testing::SetTrayAvailable(-1);
            GetQuoteInfoBar().Show(FALSE);
            GetKLineDataBar().Show(FALSE);
        }
    } reset;
    CQuoteInfoBar& bar = GetQuoteInfoBar();
    CKLineDataBar& data = GetKLineDataBar();
    auto shown = [&] { return std::make_pair(bar.IsWindowVisible() != FALSE, data.IsWindowVisible() != FALSE); };
    const auto both = std::make_pair(true, true), none = std::make_pair(false, false);
    bar.Show(TRUE);
    data.Show(TRUE);
    ASSERT_EQ(shown(), both);

    class CPlainDlg : public CDialog
    {
    public:
        explicit CPlainDlg(CWnd* pParent) : CDialog(0, pParent) {}

    protected:
        BOOL CreateControls() override
        {
            SetCaption("股票管理");
            SetDialogSize(200, 100);
            AddButton(IDOK, "确认", 70, 70, 50, 14, BS_DEFPUSHBUTTON);
            return TRUE;
        }
    } dlg(f);
    std::pair<bool, bool> underDialog = both;
    BOOL bHeldShown = FALSE;
    SetDialogShownHook([&](CDialog* p) {
        underDialog = shown();
        bHeldShown = bar.IsShown() && data.IsShown();
        bar.Show(TRUE);  // the chart asking again while the dialog is open
        if (bar.IsWindowVisible()) underDialog.first = true;
        p->EndDialog(IDOK);
    });
    dlg.DoModal();
    SetDialogShownHook(nullptr);
    EXPECT_EQ(underDialog, none) << "over the dialog";
    EXPECT_TRUE(bHeldShown) << "the charts see them as shown";
    EXPECT_EQ(shown(), both) << "back after the dialog";

    for (int nTray : {1, 0}) {
        SCOPED_TRACE(nTray ? "to the tray" : "minimised");
        platform_testing::SetTrayAvailable(nTray);
        f->m_hWnd->showMinimized();
        ASSERT_TRUE(Pump([&] { return nTray ? g_bInTray != FALSE : f->IsIconic() != FALSE; }));
        PumpFor(50);
        EXPECT_EQ(shown(), none) << "left alone on the desktop";
        if (nTray)
            f->RestoreFromTray();
        else
            f->ShowWindow(SW_RESTORE);
        ASSERT_TRUE(Pump([&] { return f->IsWindowVisible() && !f->IsIconic(); }));
        EXPECT_EQ(shown(), both) << "back with the window";
    }

    // A read-out the chart put away meanwhile stays away.
    platform_testing::SetTrayAvailable(1);
    f->HideToTray();
    data.Show(FALSE);
    EXPECT_FALSE(data.IsShown());
    f->RestoreFromTray();
    EXPECT_EQ(shown(), std::make_pair(true, false));
}

// 全屏显示 asks the window manager for the whole screen and gives it back:
// the frame returns to the geometry it had.
TEST_F(MainFrameWindow, FullScreenIsAskedForAndLeftAgain)
{
    CMainFrame* f = m_pFrame.get();
    const CRect before = WindowRect();
    f->SendMessage(WM_COMMAND, 32791, 0);
    EXPECT_TRUE(f->m_bFullScreen);
    ASSERT_TRUE(Pump([&] { return IsWindowFullScreen(f) != FALSE; }));
    CRect client;
    f->GetClientRect(&client);
    f->ClientToScreen(&client);
    EXPECT_EQ(Text(client), Text(CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))))
        << "the client area covers the screen";
    f->ApplyWindowSize();
    EXPECT_TRUE(IsWindowFullScreen(f)) << "the view's erase does not undo it";
    f->SendMessage(WM_COMMAND, 32791, 0);
    EXPECT_FALSE(f->m_bFullScreen);
    ASSERT_TRUE(Pump([&] { return !IsWindowFullScreen(f); }));
    EXPECT_EQ(Text(WindowRect()), Text(before));
}

TEST_F(MainFrameWindow, SectorIndexNamesComeFromTheNameFileAndABadFileIsNotReadAgain)
{
    CMainFrame* f = m_pFrame.get();
    CString strName = "unchanged";
    EXPECT_FALSE(f->GetSectorIndexName(991001, strName)) << "no file";
    EXPECT_EQ(strName, "unchanged");

    // Two records: the first of a code wins, a leading "_" is dropped.
    auto record = [](int nCode, const char* pszName) {
        std::string r(SECTOR_INDEX_RECORD_SIZE, '\0');
        for (int i = 0; i < 4; ++i) r[static_cast<size_t>(i)] = static_cast<char>((nCode >> (8 * i)) & 0xFF);
        std::memcpy(&r[12], pszName, std::strlen(pszName));
        return r;
    };
    const CString strPath = theApp.m_strAppDir + "Group\\" + SECTOR_INDEX_FILE;
    CreateDirectory(theApp.m_strAppDir + "Group");
    ASSERT_TRUE(SaveFileAtomically(strPath, record(991001, "_银行行业") + record(991001, "重复") +
                                                record(992003, "上海地域")));
    f->m_sectorIndexCodes.clear();
    ASSERT_TRUE(f->GetSectorIndexName(991001, strName));
    EXPECT_EQ(strName, "银行行业");
    ASSERT_TRUE(f->GetSectorIndexName(992003, strName));
    EXPECT_EQ(strName, "上海地域");
    EXPECT_FALSE(f->GetSectorIndexName(990999, strName)) << "below the range";
    EXPECT_FALSE(f->GetSectorIndexName(994000, strName)) << "above the range";
    EXPECT_FALSE(f->GetSectorIndexName(0, strName));
    EXPECT_TRUE(CMainFrame::IsSectorIndexCode(991000));
    EXPECT_TRUE(CMainFrame::IsSectorIndexCode(993999));
    EXPECT_FALSE(CMainFrame::IsSectorIndexCode(994000));

    // A file one byte short of whole records is refused and remembered.
    ASSERT_TRUE(SaveFileAtomically(strPath, record(991001, "银行").substr(1)));
    f->m_sectorIndexCodes.clear();
    EXPECT_FALSE(f->LoadSectorIndexTable());
    EXPECT_FALSE(f->LoadSectorIndexTable()) << "remembered, not read again";
    EXPECT_FALSE(f->GetSectorIndexName(991001, strName));
    // Once it changes it is read again.
    ASSERT_TRUE(SaveFileAtomically(strPath, record(991002, "钢铁")));
    f->m_sectorIndexCodes.clear();
    EXPECT_TRUE(f->GetSectorIndexName(991002, strName));
    EXPECT_EQ(strName, "钢铁");
}

// The program started by F12.
CString g_strStarted;
intptr_t RecordStart(const char* pszPath)
{
    g_strStarted = pszPath;
    return 42;
}

// 委托设置 and the document viewer's choice with "TVORK.ini" that cannot be
// written (full disk, read-only file): told, and the session keeps the
// program the file names; F12 starts that one. Written, the choice is taken.
TEST_F(MainFrameWindow, AProgramChoiceThatCannotBeSavedIsToldAndNotTaken)
{
    const CString kOld = "/opt/old/prog.exe";
    const CString kNew = "/opt/new/prog.exe";
    struct Case
    {
        UINT nCommand;
        const char* pszKey;
        CString* pSetting;
    };
    const Case cases[] = {{32816, "Trade", &theApp.m_strTrade}, {32823, "PDF", &theApp.m_strPdf}};
    const FileDialogHook previous = SetFileDialogHook([&](const CFileDialog&, CString& strPath) {
        strPath = kNew;
        return IDOK;
    });
    const ExecProgramHook previousExec = SetExecProgramHook(RecordStart);
    struct Restore
    {
        FileDialogHook dialog;
        ExecProgramHook exec;
        ~Restore()
        {
            SetFileDialogHook(dialog);
            SetExecProgramHook(exec);
        }
    } restore{previous, previousExec};

    for (WriteFault fault : AllWriteFaults()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(WriteFaultName(fault)) + ", " + c.pszKey);
            ASSERT_TRUE(WritePrivateProfileString("System", c.pszKey, kOld, "TVORK.ini"));
            *c.pSetting = kOld;  // as the start read it
            m_boxes.Clear();
            {
                ScopedWriteFault failing(fault, m_dir.file("TVORK.ini"));
                m_pFrame->SendCommand(c.nCommand);
            }
            EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"保存设置出错，操作失败！"});
            EXPECT_EQ(GetProfileText("System", c.pszKey, "", "TVORK.ini"), kOld);
            EXPECT_EQ(*c.pSetting, kOld) << "the session keeps what the file holds";
        }
        g_strStarted.Empty();
        m_pFrame->SendCommand(33805);
        EXPECT_EQ(g_strStarted, kOld);
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszKey);
        m_boxes.Clear();
        m_pFrame->SendCommand(c.nCommand);
        EXPECT_EQ(m_boxes.Count(), 0u);
        EXPECT_EQ(GetProfileText("System", c.pszKey, "", "TVORK.ini"), kNew);
        EXPECT_EQ(*c.pSetting, kNew);
    }
    m_pFrame->SendCommand(33805);
    EXPECT_EQ(g_strStarted, kNew);
}

class PriceQueryBarPlace : public ShellFixture
{
};

TEST_F(PriceQueryBarPlace, TheBarFloatsWhereTheLastSessionLeftItAndHidesWithTheScreens)
{
    const int nRight = GetSystemMetrics(SM_CXSCREEN);
    const int nCaption = GetSystemMetrics(SM_CYSMCAPTION);
    struct Case
    {
        const char* pszIni;
        int nLeft, nTop;
    };
    const Case cases[] = {
        {"", nRight - 200, 100},
        {"[Receive]\nValueLeft=300\nValueTop=200\n", 300, 200},
        {"[Receive]\nValueLeft=-5\nValueTop=-1\n", nRight - 200, 300},
        {"[Receive]\nValueLeft=10\nValueTop=99999\n", 10, 300},
    };
    CQuoteInfoBar& bar = GetQuoteInfoBar();
    for (const Case& c : cases) {
        DestroyFrame();
        WriteIni(c.pszIni);
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(bar.IsWindow()) << c.pszIni;
        EXPECT_FALSE(bar.IsShown());
        CRect rc;
        bar.GetWindowRect(&rc);
        EXPECT_EQ(rc.left, c.nLeft + 2) << c.pszIni;
        EXPECT_EQ(rc.top, c.nTop + nCaption + 2) << c.pszIni;
    }

    // A screen change hides both cursor read-outs.
    bar.Show(TRUE);
    GetKLineDataBar().Show(TRUE);
    ASSERT_TRUE(bar.IsShown());
    View()->ShowBlock(new CBlockBase, TRUE);
    EXPECT_FALSE(bar.IsShown());
    EXPECT_FALSE(GetKLineDataBar().IsShown());

    // Moved by the user, it is written back at the close.
    bar.MoveWindow(402, 250 + nCaption + 2, 100, 100, FALSE);
    theApp.m_pMainWnd = nullptr;
    m_boxes.QueueAnswer(IDYES);
    m_pFrame->ConfirmExit();
    EXPECT_EQ(GetPrivateProfileInt("Receive", "ValueLeft", -1, "TVORK.ini"), 400u);
    EXPECT_EQ(GetPrivateProfileInt("Receive", "ValueTop", -1, "TVORK.ini"), 250u);
}

// The intraday chart's data window stands one pixel in from the corner of the
// view's own area: below the toolbar strip across the view's top, not over it.
TEST_F(PriceQueryBarPlace, TheDataWindowStandsAtTheViewsCornerBelowTheToolbar)
{
    ASSERT_NE(MakeFrame(), nullptr);
    CChildView* pView = View();
    ASSERT_TRUE(pView && pView->m_toolBarBlock);
    CKLineDataBar& data = GetKLineDataBar();
    data.Show(TRUE);
    data.Place(CPoint(1, 1), CSize(80, 120));
    CRect rc;
    data.GetWindowRect(&rc);
    CPoint corner(0, pView->m_toolBarBlock->m_rect.bottom);
    pView->CWnd::ClientToScreen(&corner);
    EXPECT_EQ(rc.TopLeft(), CPoint(corner.x + 1, corner.y + 1));
    EXPECT_EQ(rc.Size(), CSize(80, 120));
    data.Show(FALSE);
}

}  // namespace

