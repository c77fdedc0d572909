// Every window comes back as it was left, as the window manager sees it: on
// an X11 display of its own under a window manager (icewm, with its task bar
// and notification area), the main window goes through the window manager's
// maximise, restore and minimise and the tray icon that brings it back, and
// the floating windows (a radar bar, 异动精灵) through those and through
// screens left and taken back with Esc. The window manager's view of each
// (_NET_WM_STATE, mapped or not, where it stands) is read from the X server.
#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>

#include "DisplayRun.h"
#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "X11Windows.h"
#include "app/ChildView.h"
#include "app/FloatingPlacement.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "charts/draw/DrawToolBlock.h"
#include "level2/tick/AlertBlocks.h"
#include "level2/tick/RadarBar.h"
#include "platform/Menu.h"
#include "platform/TrayIcon.h"

using namespace shelltest;
using namespace x11test;

namespace {

constexpr char kOnDisplayVar[] = "TVORK_WINDOW_STATES_ON_DISPLAY";

// The frame on the display, shown as the program shows it at its start.
class WindowStatesOnDisplay : public ShellFixture
{
protected:
    void SetUp() override
    {
        if (!std::getenv(kOnDisplayVar)) GTEST_SKIP() << "run by WindowStatesX11";
        ShellFixture::SetUp();
        // Each test's frame adds its own icon to the notification area.
        g_bInTray = FALSE;
        g_bTrayIconPending = TRUE;
        c = Conn();
        ASSERT_NE(c, nullptr) << "an X11 display";
        ASSERT_TRUE(Pump([&] { return WindowManagerReady(c); }, 20000)) << "the window manager runs";
        ASSERT_TRUE(Pump([&] { return CTrayIcon::IsAvailable() != FALSE; }, 20000)) << "the notification area is there";
        testsupport::AddStock(600000, "浦发银行");
        ASSERT_NE(MakeFrameAfterLogin(), 0u);
        ASSERT_TRUE(Pump([&] { return IsMaximisedByWm() && Viewable(c, Frame()); }, 20000))
            << "the frame shows maximised as the window manager knows it";
    }
    xcb_window_t Frame() { return Win(*m_pFrame); }
    int WmState()
    {
        const xcb_atom_t a = Atom(c, "WM_STATE");
        xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, Frame(), a, a, 0, 2), nullptr);
        int n = -1;
        if (r && xcb_get_property_value_length(r) >= 4) n = static_cast<int>(*static_cast<const uint32_t*>(xcb_get_property_value(r)));
        free(r);
        return n;
    }
    std::vector<std::string> States() { return NetWmState(c, Frame()); }
    bool IsMaximisedByWm()
    {
        const std::vector<std::string> s = States();
        return HasState(s, "_NET_WM_STATE_MAXIMIZED_VERT") && HasState(s, "_NET_WM_STATE_MAXIMIZED_HORZ");
    }
    std::string Describe()
    {
        std::string s = "the frame: m_bMaximized " + std::to_string(m_pFrame->m_bMaximized) + ", maximised " +
                        std::to_string(m_pFrame->GetSafeHwnd()->isMaximized()) + ", minimised " +
                        std::to_string(m_pFrame->GetSafeHwnd()->isMinimized()) + ", in the tray " +
                        std::to_string(g_bInTray) + ", mapped " +
                        std::to_string(Viewable(c, Frame())) + ", WM_STATE " + std::to_string(WmState()) +
                        ", _NET_WM_STATE";
        for (const std::string& a : States()) s += " " + a;
        CRect rc;
        m_pFrame->GetWindowRect(&rc);
        return s + ", at " + std::to_string(rc.left) + "," + std::to_string(rc.top) + " " + std::to_string(rc.Width()) +
               "x" + std::to_string(rc.Height());
    }
    // What the window manager's buttons and a task bar ask of it, after
    // what the frame asked itself (its placing at the last step, still in
    // the toolkit's buffer): a user's next click comes after those, while
    // this connection's request would overtake them and the window manager
    // take the frame's restored geometry after its maximise.
    void AskMaximised(bool bMaximised)
    {
        QGuiApplication::sync();
        const uint32_t vert = Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"), horz = Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
        AskWindowManager(c, Frame(), "_NET_WM_STATE", {bMaximised ? 1u : 0u, vert, horz, 2});
    }
    void AskMinimised()
    {
        QGuiApplication::sync();
        AskWindowManager(c, Frame(), "WM_CHANGE_STATE", {3});
    }
    // A click on the program's icon in the notification area.
    bool ClickTrayIcon()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (std::string(w->metaObject()->className()) != "QSystemTrayIconSys" || !w->isVisible()) continue;
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
            return true;
        }
        return false;
    }
    // The window manager's view of the frame: withdrawn (in the tray: no
    // WM_STATE or its withdrawn state, no _NET_WM_STATE_HIDDEN, which marks
    // a minimised window), or shown (normal, mapped, not hidden).
    bool WithdrawnByWm() { return !Viewable(c, Frame()) && WmState() <= 0 && !HasState(States(), "_NET_WM_STATE_HIDDEN"); }
    bool ShownByWm() { return Viewable(c, Frame()) && WmState() == 1 && !HasState(States(), "_NET_WM_STATE_HIDDEN"); }
    // The frame taken to the tray (as its state changes) and brought back,
    // each once the window manager has taken the change: on a loaded machine
    // a click on the icon that comes while the window manager still holds
    // the frame as minimised brings it back as it holds it.
    void ThroughTheTray(const std::function<void()>& minimise)
    {
        minimise();
        ASSERT_TRUE(Pump([&] { return g_bInTray != FALSE && WithdrawnByWm(); }, 60000))
            << "in the tray; " << Describe();
        ASSERT_TRUE(ClickTrayIcon()) << "the icon in the notification area";
        ASSERT_TRUE(Pump([&] { return g_bInTray == FALSE && ShownByWm(); }, 60000))
            << "back from the tray; " << Describe();
        // Back from the tray the frame keeps its state a moment against the
        // window manager's settling (IsSettlingFromTray); the next step asks
        // once that is over, as a user's next click comes.
        ASSERT_TRUE(Pump([&] { return !m_pFrame->IsSettlingFromTray(); }, 60000)) << "settled; " << Describe();
    }
    // The frame in its state, as the program and the window manager know it
    // and at its geometry, once the window manager has settled: shown, in
    // the state and, restored, at the program's size; back from the tray,
    // once the frame no longer holds its state against the window manager's
    // (a restore asked before would not be the user's).
    void ExpectState(bool bMaximised, const char* pszAfter)
    {
        const CRect centred = CMainFrame::CentredGeometry();
        const auto sized = [&] {
            CRect rc;
            m_pFrame->GetWindowRect(&rc);
            // The window manager's border besides.
            return bMaximised || std::abs(rc.Width() - centred.Width()) <= 24;
        };
        const bool bSettled = Pump(
            [&] {
                return !m_pFrame->IsSettlingFromTray() && (m_pFrame->m_bMaximized != FALSE) == bMaximised &&
                       IsMaximisedByWm() == bMaximised &&
                       m_pFrame->GetSafeHwnd()->isMaximized() == bMaximised && ShownByWm() && sized();
            },
            60000);
        EXPECT_TRUE(bSettled && (m_pFrame->m_bMaximized != FALSE) == bMaximised && IsMaximisedByWm() == bMaximised)
            << (bMaximised ? "maximised" : "restored") << " after " << pszAfter << "; " << Describe();
        EXPECT_TRUE(ShownByWm()) << pszAfter << "; " << Describe();
        if (!bMaximised) {
            CRect rc;
            m_pFrame->GetWindowRect(&rc);
            EXPECT_NEAR(rc.Width(), centred.Width(), 24) << pszAfter << "; " << Describe();
        }
    }
    // A floating window shown again after the frame came back: mapped, not
    // hidden to the window manager, and inside the frame's view.
    void ExpectBack(CWnd& wnd, const char* pszWindow, const char* pszAfter)
    {
        const bool bBack = Pump(
            [&] {
                return wnd.IsWindowVisible() && Viewable(c, Win(wnd)) &&
                       !HasState(NetWmState(c, Win(wnd)), "_NET_WM_STATE_HIDDEN");
            },
            60000);
        EXPECT_TRUE(bBack) << pszWindow << " after " << pszAfter << ": shown " << wnd.IsWindowVisible() << ", mapped "
                           << Viewable(c, Win(wnd));
        EXPECT_FALSE(HasState(NetWmState(c, Win(wnd)), "_NET_WM_STATE_HIDDEN")) << pszWindow << " after " << pszAfter;
        // Where the window manager has put both, once it has.
        CRect rc, rcIn, rcView;
        const auto inside = [&] {
            wnd.GetWindowRect(&rc);
            rcView = MainClientOnScreen();
            return rcIn.IntersectRect(rc, rcView) && rcIn == rc;
        };
        Pump(inside, 60000);
        EXPECT_TRUE(inside())
            << pszWindow << " inside the main window after " << pszAfter << ": " << rc.left << "," << rc.top << " "
            << rc.Width() << "x" << rc.Height() << " in " << rcView.left << "," << rcView.top << " " << rcView.Width()
            << "x" << rcView.Height();
    }

    xcb_connection_t* c = nullptr;
};

}  // namespace

// Runs the tests below in a copy of this program on a display of its own,
// under icewm at 1280x1024.
TEST(WindowStatesX11, EveryWindowComesBackAsItWasLeft)
{
    if (std::getenv(kOnDisplayVar)) GTEST_SKIP() << "running on the display";
    if (!testsupport::DisplayRun::ToolsThere(true)) GTEST_SKIP() << "no Xvfb or icewm";
    testsupport::DisplayRun display;
    ASSERT_TRUE(display.Start("1280x1024", true)) << "Xvfb or icewm did not start";
    int status = -1;
    const std::string out = display.RunTests(kOnDisplayVar, "WindowStatesOnDisplay.*", &status);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    for (const char* pszTest : {"TheFrameComesBackFromTheTrayInItsState", "FloatingWindowsComeBackWithTheFrame"})
        EXPECT_NE(out.find(std::string("[       OK ] WindowStatesOnDisplay.") + pszTest), std::string::npos)
            << pszTest << "\n" << out;
}

// The frame comes back from the tray as it was left: maximised, also after
// the window manager's restore and then its maximise button (it came back
// restored, 3 times of 4), restored when it was restored, whichever way it
// went there (the window manager's minimise, the frame's own button).
TEST_F(WindowStatesOnDisplay, TheFrameComesBackFromTheTrayInItsState)
{
    ASSERT_NO_FATAL_FAILURE(ThroughTheTray([&] { AskMinimised(); }));
    ExpectState(true, "the window manager's minimise of the maximised frame");
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("time " + std::to_string(n));
        AskMaximised(false);
        ExpectState(false, "the window manager's restore");
        AskMaximised(true);
        ExpectState(true, "the window manager's maximise");
        ASSERT_NO_FATAL_FAILURE(ThroughTheTray([&] { AskMinimised(); }));
        ExpectState(true, "the tray, maximised by the window manager");
    }
    // Restored, through the tray by the window manager's minimise and by the
    // frame's own button.
    AskMaximised(false);
    ExpectState(false, "the window manager's restore");
    ASSERT_NO_FATAL_FAILURE(ThroughTheTray([&] { AskMinimised(); }));
    ExpectState(false, "the tray, restored");
    auto* pBar = qobject_cast<QMenuBar*>(GetMenuBarWidget(m_pFrame.get()));
    ASSERT_NE(pBar, nullptr);
    QWidget* pStrip = pBar->cornerWidget(Qt::TopRightCorner);
    ASSERT_NE(pStrip, nullptr);
    // Where the button is drawn now: the rectangles the frame kept from its
    // last layout may be from before the window manager moved it.
    const auto clickMinimise = [&] {
        m_pFrame->LayoutCaptionButtons();
        const CPoint pt = m_pFrame->m_rcMinBtn.CenterPoint();
        QTest::mouseClick(pStrip, Qt::LeftButton, Qt::NoModifier, pStrip->mapFromGlobal(QPoint(pt.x, pt.y)));
    };
    ASSERT_NO_FATAL_FAILURE(ThroughTheTray(clickMinimise));
    ExpectState(false, "the tray by the frame's button, restored");
    AskMaximised(true);
    ExpectState(true, "the window manager's maximise");
    ASSERT_NO_FATAL_FAILURE(ThroughTheTray(clickMinimise));
    ExpectState(true, "the tray by the frame's button, maximised");
}

// A radar bar, 异动精灵 and the drawing-tool bar of a page in drawing mode
// shown over the frame come back with it from the tray, stay inside it
// through its maximise and restore (the window manager's as well as its
// own), and stay shown through screens left and taken back with Esc.
TEST_F(WindowStatesOnDisplay, FloatingWindowsComeBackWithTheFrame)
{
    theApp.m_strUser = "subscriber";
    // 异动精灵 is a window the user keeps open, not a dialog to answer.
    m_onDialog = [](CDialog* pDlg) {
        if (pDlg->GetTemplateID() != 409) pDlg->EndDialog(IDCANCEL);
    };
    CChildView* v = View();
    v->RunKeyCommand("0600000");
    PumpFor(200);
    m_pFrame->SendCommand(33901);
    CRadarBar* pRadar = GetRadarBar(1);
    ASSERT_NE(pRadar, nullptr);
    m_pFrame->SendCommand(32946);
    CWnd* pAnomaly = GetAnomalyDlg();
    ASSERT_NE(pAnomaly, nullptr);
    // The page's chart in drawing mode (画线工具), with its bar.
    m_pFrame->SendCommand(ID_DRAW_TOOLBAR);
    CWnd& drawBar = m_pFrame->m_wndDrawToolBar;
    ASSERT_TRUE(Pump([&] { return drawBar.IsWindowVisible() != FALSE; }, 20000)) << "the drawing-tool bar shown";
    struct Floating
    {
        CWnd* pWnd;
        const char* pszName;
    };
    const Floating floating[] = {
        {pRadar, "the radar bar 1"}, {pAnomaly, "the anomaly window"}, {&drawBar, "the drawing-tool bar"}};
    for (const Floating& f : floating) ExpectBack(*f.pWnd, f.pszName, "it was shown");
    const struct
    {
        const char* pszStep;
        std::function<void()> run;
        bool bMaximised;
    } steps[] = {
        {"the window manager's restore", [&] { AskMaximised(false); }, false},
        {"the tray, restored", [&] { ThroughTheTray([&] { AskMinimised(); }); }, false},
        {"the window manager's maximise", [&] { AskMaximised(true); }, true},
        {"the tray, maximised", [&] { ThroughTheTray([&] { AskMinimised(); }); }, true},
        {"the frame's restore", [&] { m_pFrame->ToggleWindowSize(); }, false},
        {"a list opened and left with Esc",
         [&] {
             v->RunKeyCommand("61");
             PumpFor(200);
             v->KeyDown(VK_ESCAPE);
         },
         false},
        {"the frame's maximise", [&] { m_pFrame->ToggleWindowSize(); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pszStep);
        ASSERT_NO_FATAL_FAILURE(step.run());
        ExpectState(step.bMaximised, step.pszStep);
        for (const Floating& f : floating) ExpectBack(*f.pWnd, f.pszName, step.pszStep);
    }
}
