// Shared by the shell's tests: a temporary application folder with its own
// key file and single-instance folder, dialogs that answer themselves, the
// main frame with its view, and screen blocks that record what the view
// asks of them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MessageBoxRecorder.h"
#include "NetTestSupport.h"
#include "TestSupport.h"
#include "app/MainFrame.h"
#include "blocks/BlockBase.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/WebBrowser.h"

class QWindow;

namespace shelltest {

// A browser that only notes the address it is sent to; Fire plays a
// navigation the page starts. Every one alive is in s_made, newest last.
class NotingBrowser : public CWebBrowser
{
public:
    NotingBrowser() : m_bHolds(s_bHoldsNew) { s_made.push_back(this); }
    ~NotingBrowser() override;
    // A navigation is done at once, or with m_bHolds only at Finish.
    void Navigate(const CString& strUrl) override
    {
        m_strUrl = strUrl;
        m_bPending = TRUE;
        if (!m_bHolds) Finish();
    }
    void LoadHtml(const CString&) override {}
    CString GetLocationURL() const override { return m_strUrl; }
    BOOL IsNavigationPending() const override { return m_bPending; }
    BOOL HasLoadFailed() const override { return m_bFailed; }
    void Finish()
    {
        m_bPending = FALSE;
        if (m_navigationDone) m_navigationDone();
    }
    void Fire(const CString& strUrl)
    {
        if (m_beforeNavigate) m_beforeNavigate(strUrl);
    }
    // Stands for a plain widget under the parent.
    BOOL Make(CWnd* pParent, const RECT& rect, UINT nID);
    CString m_strUrl;
    BOOL m_bPending = FALSE;
    // The page's server answers with an error status (its text shows).
    BOOL m_bFailed = FALSE;
    BOOL m_bHolds = FALSE;
    static std::vector<NotingBrowser*> s_made;
    // m_bHolds of the browsers made from now on.
    static BOOL s_bHoldsNew;
};
// The browser factory the shell's web tests install.
CWebBrowser* MakeNotingBrowser(CWnd* pParent, const RECT& rect, UINT nID);

// A block that logs the view's calls ("Init", "SetRect", "AddData",
// "RemoveData", "Data", "Draw", "OnTimer", "Char") and counts deletions.
class RecordingBlock : public CBlockBase
{
public:
    explicit RecordingBlock(int nTag = 0, std::vector<std::string>* pLog = nullptr) : m_nTag(nTag), m_pLog(pLog) {}
    ~RecordingBlock() override;

    void Init() override { Note("Init"); }
    void SetRect(int l, int t, int r, int b) override
    {
        Note("SetRect");
        CBlockBase::SetRect(l, t, r, b);
    }
    void AddData() override { Note("AddData"); }
    void RemoveData() override { Note("RemoveData"); }
    void Data(BOOL) override { Note("Data"); }
    void Draw(CDC* pDC, BOOL bErase) override
    {
        Note("Draw");
        CBlockBase::Draw(pDC, bErase);
    }
    void OnTimer() override { ++m_nTicks; }
    void Char(UINT nChar) override { m_chars.push_back(nChar); }
    int OnCommand(UINT nID) override
    {
        Note("OnCommand");
        return nID == m_nCommand;
    }

    void Note(const char* what)
    {
        m_calls.push_back(what);
        if (m_pLog) m_pLog->push_back(std::to_string(m_nTag) + ":" + what);
    }
    int Count(const char* what) const;

    int m_nTag;
    std::vector<std::string>* m_pLog;
    std::vector<std::string> m_calls;
    std::vector<UINT> m_chars;
    int m_nTicks = 0;
    UINT m_nCommand = 0;
    static int s_nDeleted;
};

// Runs the event loop until cond holds or timeoutMs passes.
inline bool Pump(const std::function<bool()>& cond, int timeoutMs = 10000)
{
    return nettest::PumpUntil(cond, timeoutMs);
}
using nettest::PumpFor;

// The program's own formula file (the build's TVORK.ind) in the application
// folder, loaded, as an installed client has it (use under
// ASSERT_NO_FATAL_FAILURE).
void LoadProgramFormulas(const testsupport::TempDir& appDir);

// Every command entry of a menu and its submenus: id and the path of captions
// ("分析 > 多股同列 > 自选股").
void CollectMenuEntries(CMenu& menu, const CString& strPath, std::vector<std::pair<UINT, CString>>& entries);

// Types the keys (digits and capital letters) into the main window as a
// keyboard does, Return last: the first opens the keyboard wizard, the others
// reach it through the window system.
void TypeIntoWizard(QWindow* pWindow, const std::string& strKeys);
// A press and a release of the button at a point of the widget, sent to it.
void Click(QWidget* w, QPoint p, Qt::MouseButton button);

// Takes from the view what a window manager's border and title bar (icewm's)
// take on a desktop, where the restored geometry is the frame's with them.
void ShrinkViewByWindowManagerFrame(CChildView* pView);

// How a page layout test shows the stock page: maximised, in the restored
// geometry or inside a window manager's frame, for a five-level or a
// ten-level subscriber; the six of them.
struct LayoutPlacement
{
    const char* pszName;
    BOOL bMaximized;
    BOOL bFramed;
    BOOL bLevel2;
};
extern const LayoutPlacement kLayoutPlacements[6];
// Places the frame and its view so; the placement's name on this screen
// ("1366x768_l2_framed", for saved pictures) and, for traces, with the view's
// size.
struct PlacedLayout
{
    std::string strName;
    std::string strTrace;
};
PlacedLayout PlaceFrameForLayout(CMainFrame* pFrame, const LayoutPlacement& placement);

// A clean application folder and application object for each test; every
// dialog that opens is handed to m_onDialog (Cancel when it is empty).
class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "TVORK.ini" of the folder.
    void WriteIni(const std::string& text);
    // The main frame with its view, shown; the view's connection start runs
    // with the settings written before.
    CMainFrame* MakeFrame();
    // The frame, after the login dialog of its connection start (which the
    // fixture cancels) has come and gone; that dialog's template, 0 when the
    // frame or the dialog did not come.
    UINT MakeFrameAfterLogin();
    // The frame logged in as guest at a simulator's authentication port, its
    // sector update done (use under ASSERT_NO_FATAL_FAILURE); strSystem adds
    // lines ("Key=value\r\n") to the settings' section System.
    void MakeFrameOnline(int nAuthPort, const std::string& strSystem = std::string());
    CChildView* View() { return m_pFrame ? m_pFrame->GetChildView() : nullptr; }
    void DestroyFrame();

    testsupport::TempDir m_dir;
    testsupport::MessageBoxRecorder m_boxes;
    std::function<void(CDialog*)> m_onDialog;
    std::vector<UINT> m_dialogs;
    std::unique_ptr<CMainFrame> m_pFrame;

private:
    DialogShownHook m_previousHook;
};

}  // namespace shelltest
