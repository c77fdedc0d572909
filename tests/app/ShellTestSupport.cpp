/*
 * Puts a real main frame into a temporary folder for each test and drives it with simulated keys,
 * clicks and self-answering dialogs. SetUp redirects the folders before it resets and initialises
 * the application; settings must then be written before MakeFrame, which reads them. Dialogs
 * opened later are noted in m_dialogs by a hook that lives until TearDown. The browser and block
 * doubles keep static records that belong to the process, not to one fixture.
 */
#include "ShellTestSupport.h"

#include <cstdlib>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "app/ChildView.h"
#include "app/StockApp.h"
#include "data/DataTables.h"
#include "formula/FormulaList.h"
#include "net/AppSession.h"
#include "pages/PageHost.h"
#include "platform/SingleInstance.h"
#include "platform/SystemPath.h"

// The toolkit's own entry for a key from the window system (its test
// library declares it the same way): a window that a modal dialog blocks
// drops such a key, as it drops a real one.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace shelltest {

// A submenu adds only its caption to the path of the entries below it; entries with id 0, as
// separators have, are left out.
void CollectMenuEntries(CMenu& menu, const CString& strPath, std::vector<std::pair<UINT, CString>>& entries)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        CString strText;
        menu.GetMenuString(static_cast<UINT>(i), strText, MF_BYPOSITION);
        if (CMenu* pSub = menu.GetSubMenu(i)) {
            CollectMenuEntries(*pSub, strPath + strText + " > ", entries);
            continue;
        }
        if (const UINT nID = menu.GetMenuItemID(i); nID != 0) entries.emplace_back(nID, strPath + strText);
    }
}

// Both events are delivered before Click returns, so the widget must survive its own press. The
// release carries no held button because that state is the one after letting go.
void Click(QWidget* w, QPoint p, Qt::MouseButton button)
{
    const QPointF pf(p);
    QMouseEvent down(QEvent::MouseButtonPress, pf, w->mapToGlobal(pf), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, pf, w->mapToGlobal(pf), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// The first key may open a modal dialog and not return until it closes. The remaining keys are
// therefore queued beforehand, for the dialog's own event loop to deliver: of "600", the 6 goes at
// once, then 0, 0 and Return from the timer.
void TypeIntoWizard(QWindow* pWindow, const std::string& strKeys)
{
    if (strKeys.empty()) return;
    auto press = [pWindow](int nKey, const QString& text) {
        qt_handleKeyEvent(pWindow, QEvent::KeyPress, nKey, Qt::NoModifier, text, false, 1);
        qt_handleKeyEvent(pWindow, QEvent::KeyRelease, nKey, Qt::NoModifier, text, false, 1);
    };
    // '7' gives Key_0 + 7 and 'C' gives Key_A + 2; other characters, small letters included, fall
    // outside this mapping.
    auto keyOf = [](char c) { return c >= '0' && c <= '9' ? Qt::Key_0 + (c - '0') : Qt::Key_A + (c - 'A'); };
    const std::string strRest = strKeys.substr(1);
    // Captures by value, since the timer may fire after this function has returned.
    QTimer::singleShot(0, [=] {
        for (char c : strRest) press(keyOf(c), QString(QLatin1Char(c)));
        press(Qt::Key_Return, QStringLiteral("\r"));
    });
    press(keyOf(strKeys[0]), QString(QLatin1Char(strKeys[0])));
}

std::vector<NotingBrowser*> NotingBrowser::s_made;
BOOL NotingBrowser::s_bHoldsNew = FALSE;

NotingBrowser::~NotingBrowser()
{
    // Keeps s_made free of dangling pointers.
    std::erase(s_made, this);
}

BOOL NotingBrowser::Make(CWnd* pParent, const RECT& rect, UINT nID)
{
    return AttachControl(new QWidget, WS_CHILD | WS_VISIBLE, rect, pParent, nID);
}

CWebBrowser* MakeNotingBrowser(CWnd* pParent, const RECT& rect, UINT nID)
{
    auto* p = new NotingBrowser;
    p->Make(pParent, rect, nID);
    return p;
}

int RecordingBlock::s_nDeleted = 0;

RecordingBlock::~RecordingBlock()
{
    ++s_nDeleted;
}

// Compares text, not pointers. Ticks and characters go to m_nTicks and m_chars instead of m_calls,
// so they count as 0 here.
int RecordingBlock::Count(const char* what) const
{
    int n = 0;
    for (const std::string& s : m_calls) n += s == what;
    return n;
}

void ShellFixture::SetUp()
{
    setenv("TVORK_KEY_FILE", (m_dir.path() + "/key/secret.key").c_str(), 1);
    SetSingleInstanceFolder(m_dir.path().c_str());
    SetAppFolder(CString(m_dir.path().c_str()));
    app_testing::ResetApp();
    // Each test's pages start from the default panes and tabs.
    GetPicPageSetup() = PicPageSetup();
    theApp.InitAppFolder(FALSE);
    theApp.CreateFolderTree();
    m_previousHook = SetDialogShownHook([this](CDialog* pDlg) {
        // The view's download dialog is created hidden with the view and
        // lives as long as it: it is not a dialog the user answers.
        if (View() && pDlg == &View()->m_downloadDlg) return;
        // So is the frame's replay bar, a floating bar made hidden.
        if (g_pMainFrame && pDlg == &g_pMainFrame->m_wndReplayBar) return;
        // Noted before the handler runs, so a dialog opened from inside the handler comes after
        // its opener.
        m_dialogs.push_back(pDlg->GetTemplateID());
        if (m_onDialog)
            m_onDialog(pDlg);
        else
            pDlg->EndDialog(IDCANCEL);
    });
}

void ShellFixture::TearDown()
{
    // The frame goes first, while the hook can still answer a dialog its closing opens; the hook
    // captures this fixture and must not outlive it.
    DestroyFrame();
    SetDialogShownHook(m_previousHook);
    SetSingleInstanceFolder("");
    unsetenv("TVORK_KEY_FILE");
}

void ShellFixture::WriteIni(const std::string& text)
{
    testsupport::WriteFileBytes(m_dir.file("TVORK.ini"), text);
}

// The fixture owns the frame, even when LoadFrame fails and null is returned. The login dialog
// comes later, from the event loop, so callers pump for it.
CMainFrame* ShellFixture::MakeFrame()
{
    theApp.ReadStartupSettings();
    m_pFrame = std::make_unique<CMainFrame>();
    if (!m_pFrame->LoadFrame()) return nullptr;
    theApp.m_pMainWnd = m_pFrame.get();
    m_pFrame->InstallMenu();
    m_pFrame->ShowAtStart();
    return m_pFrame.get();
}

void ShellFixture::MakeFrameOnline(int nAuthPort, const std::string& strSystem)
{
    // strSystem stands before [Host] to fall within [System]; its last line needs its own line
    // end, or the [Host] header would join it.
    WriteIni("[System]\r\nAuthPort=" + std::to_string(nAuthPort) +
             "\r\nUserName=guest\r\nAddress=127.0.0.1\r\nLock=0\r\n" + strSystem +
             "[Host]\r\nHosttotal=1\r\nIP1=本地主站(127.0.0.1)\r\n");
    ASSERT_NE(MakeFrame(), nullptr);
    ASSERT_TRUE(Pump([&] { return theApp.m_bOnline && View()->m_rDataSocket.m_bConnected; }, 15000));
    ASSERT_TRUE(Pump([&] { return View()->m_bGroupUpdateDone; }, 15000));
}

UINT ShellFixture::MakeFrameAfterLogin()
{
    if (!MakeFrame() || !Pump([&] { return !m_dialogs.empty(); })) return 0;
    const UINT nLogin = m_dialogs.front();
    // Cleared so that the test sees only dialogs opened after the login.
    m_dialogs.clear();
    return nLogin;
}

void ShellFixture::DestroyFrame()
{
    if (!m_pFrame) return;
    // Cleared before the frame is deleted, so the application never points at a dead window; the
    // short pump then lets leftover events run.
    theApp.m_pMainWnd = nullptr;
    m_pFrame.reset();
    PumpFor(20);
}

// Works on a copy, leaving the build's file untouched. appDir must be the current application
// folder, and finding VOL shows that the load took effect.
void LoadProgramFormulas(const testsupport::TempDir& appDir)
{
    const char* pszBinary = std::getenv("TVORK_BINARY_DIR");
    ASSERT_NE(pszBinary, nullptr) << "run by CTest, which names the build folder";
    testsupport::WriteFileBytes(appDir.file("TVORK.ind"),
                                testsupport::ReadFileBytes(std::string(pszBinary) + "/TVORK.ind"));
    GetDataTables().GetFormulas().LoadFormulas();
    ASSERT_NE(GetDataTables().GetFormulas().FindFormula("VOL"), nullptr);
}

// Subtracts from the current size: a view of 1000x700 becomes 990x671, and a second call would
// shrink it again.
void ShrinkViewByWindowManagerFrame(CChildView* pView)
{
    constexpr int kWmFrameWidth = 10;
    constexpr int kWmFrameHeight = 29;
    const QRect g = pView->GetSafeHwnd()->geometry();
    pView->MoveWindow(g.x(), g.y(), g.width() - kWmFrameWidth, g.height() - kWmFrameHeight);
    QApplication::sendPostedEvents();
}

// Order matters: a maximised entry stands between the two framed ones, so the frame is resized
// before the view is shrunk again.
const LayoutPlacement kLayoutPlacements[6] = {
    {"", TRUE, FALSE, FALSE},   {"_restored", FALSE, FALSE, FALSE},   {"_framed", FALSE, TRUE, FALSE},
    {"_l2", TRUE, FALSE, TRUE}, {"_l2_restored", FALSE, FALSE, TRUE}, {"_l2_framed", FALSE, TRUE, TRUE},
};

PlacedLayout PlaceFrameForLayout(CMainFrame* pFrame, const LayoutPlacement& placement)
{
    // Set before the resize, so that a layout it causes already finds the subscriber level.
    GetAppSession().m_bFree = !placement.bLevel2;
    // The call toggles, so it is made only when the state differs.
    if (pFrame->m_bMaximized != placement.bMaximized) pFrame->ToggleWindowSize();
    QApplication::sendPostedEvents();
    CChildView* pView = pFrame->GetChildView();
    if (placement.bFramed) ShrinkViewByWindowManagerFrame(pView);
    // Measured after the shrink, so the trace shows the size actually tested, while the name uses
    // the screen's.
    CRect rcView;
    pView->GetClientRect(&rcView);
    const CRect rcScreen = CMainFrame::FullGeometry();
    PlacedLayout placed;
    placed.strName = std::to_string(rcScreen.Width()) + "x" + std::to_string(rcScreen.Height()) + placement.pszName;
    placed.strTrace =
        placed.strName + " (view " + std::to_string(rcView.Width()) + "x" + std::to_string(rcView.Height()) + ")";
    return placed;
}

}  // namespace shelltest
