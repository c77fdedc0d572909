// The main frame's floating Level-2 windows against the simulator: the radar
// bars (黑马雷达, 快马加鞭) and the unusual-movement list (异动精灵) ask the
// server again after every login, whatever brought it (the server back after
// a restart, 断开连接 and 连接主站, the next trading day), so none of them
// keeps showing figures of before; a bar hidden and shown again comes back
// where the user left it; and the frame's keys (the bars' Ctrl+1..4) work
// while the unusual-movement list has the keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "NetTestSupport.h"
#include "ShellTestSupport.h"
#include "app/ChildView.h"
#include "app/FloatingPlacement.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "blocks/QuoteCell.h"
#include "data/DataTables.h"
#include "level2/tick/AlertBlocks.h"
#include "level2/tick/RadarBar.h"
#include "level2/tick/RadarList.h"
#include "net/AppSession.h"
#include "net/LoginDlg.h"
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"

using namespace shelltest;

namespace {

constexpr int kToday = 20240103;
constexpr int kNextDay = 20240104;

// Every cell of a bar's list, row by row.
std::vector<CString> Cells(CRadarBar* pBar)
{
    std::vector<CString> cells;
    CListCtrl& list = pBar->m_list;
    const int nColumns = static_cast<int>(GetRadarBarColumns(pBar->m_nCategory).size());
    for (int nRow = 0; nRow < list.GetItemCount(); ++nRow)
        for (int nCol = 0; nCol < nColumns; ++nCol) cells.push_back(list.GetItemText(nRow, nCol));
    return cells;
}

class FloatingWindows : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(m_sim.Start(m_dir.path(), SimArgs(kToday, "103000")));
        ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
        // A ten-level subscriber under a name: the radar bars are his.
        GetAppSession().m_bFree = FALSE;
        theApp.m_strUser = "named";
    }
    void TearDown() override
    {
        GetAppSession().m_bFree = TRUE;
        ShellFixture::TearDown();
    }
    static std::vector<std::string> SimArgs(int nDate, const char* pszTime)
    {
        return {"--date", std::to_string(nDate), "--time", pszTime, "--speed", "60", "--push-ms", "50",
                "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD, "--user",
                std::string("named:") + DEFAULT_INIT_PASSWORD};
    }
    bool Online() { return theApp.m_bOnline && View()->m_rDataSocket.m_bConnected; }

    // The two bars and the alert list opened by their commands, with rows.
    void OpenWindows()
    {
        m_pFrame->SendCommand(33901);
        m_pFrame->SendCommand(33902);
        m_pFrame->SendCommand(32946);
        m_pScan = GetRadarBar(1);
        m_pTrack = GetRadarBar(2);
        m_pAlerts = GetAnomalyDlg();
        ASSERT_NE(m_pScan, nullptr);
        ASSERT_NE(m_pTrack, nullptr);
        ASSERT_NE(m_pAlerts, nullptr);
        ASSERT_TRUE(m_pScan->IsWindowVisible());
        ASSERT_TRUE(m_pTrack->IsWindowVisible());
        ASSERT_TRUE(Pump([&] {
            return m_pScan->m_list.GetItemCount() > 0 && m_pTrack->m_list.GetItemCount() > 0 &&
                   !m_pAlerts->m_block.m_rows.empty();
        }, 30000)) << "the windows fill";
    }

    nettest::Simulator m_sim;
    CRadarBar* m_pScan = nullptr;
    CRadarBar* m_pTrack = nullptr;
    CAnomalyDlg* m_pAlerts = nullptr;
};

}  // namespace

// Whatever brings the login, every floating window shows the market of after
// it: the bars' figures move on and the alert list takes the events that
// come, on any screen (the start page is a web screen, whose own data is not
// asked again).
TEST_F(FloatingWindows, EveryWindowAsksAgainAfterALogin)
{
    CChildView* v = View();
    ASSERT_NO_FATAL_FAILURE(OpenWindows());
    struct Way
    {
        const char* pszName;
        const char* pszScreen;  // the code of the screen shown meanwhile
        std::function<void()> go;
    };
    const Way ways[] = {
        {"the server back after a restart", "0600000",
         [&] {
             m_sim.Stop();
             ASSERT_TRUE(Pump([&] { return !Online(); }, 15000));
             ASSERT_TRUE(m_sim.Restart(m_dir.path(), SimArgs(kToday, "110000")));
         }},
        {"断开连接, 连接主站", "0",
         [&] {
             m_pFrame->SendCommand(32873);
             ASSERT_TRUE(Pump([&] { return !Online(); }, 15000));
             m_onDialog = [](CDialog* pDlg) {
                 auto* pLogin = dynamic_cast<CLoginDlg*>(pDlg);
                 if (!pLogin) {
                     pDlg->EndDialog(IDCANCEL);
                     return;
                 }
                 pLogin->SetDlgItemText(CLoginDlg::IDC_USER, "named");
                 pLogin->SetDlgItemText(CLoginDlg::IDC_PASSWORD, DEFAULT_INIT_PASSWORD);
                 pLogin->m_comboHost.SetCurSel(0);
                 static_cast<CButton*>(pLogin->GetDlgItem(CLoginDlg::IDC_LOGIN))->Click();
             };
             m_pFrame->SendCommand(33806);
         }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.pszName);
        v->RunKeyCommand(w.pszScreen);
        const std::vector<CString> scanBefore = Cells(m_pScan), trackBefore = Cells(m_pTrack);
        ASSERT_FALSE(m_pAlerts->m_block.m_rows.empty());
        const DWORD dwLastEvent = m_pAlerts->m_block.m_rows.back()->m_dwTime;
        ASSERT_NO_FATAL_FAILURE(w.go());
        ASSERT_TRUE(Pump([&] { return Online(); }, 30000)) << "logged in again";
        m_onDialog = nullptr;
        EXPECT_TRUE(Pump([&] { return Cells(m_pScan) != scanBefore; }, 20000)) << "黑马雷达 moves on";
        EXPECT_TRUE(Pump([&] { return Cells(m_pTrack) != trackBefore; }, 20000)) << "快马加鞭 moves on";
        EXPECT_TRUE(Pump([&] {
            return !m_pAlerts->m_block.m_rows.empty() && m_pAlerts->m_block.m_rows.back()->m_dwTime > dwLastEvent;
        }, 20000)) << "the alert list takes new events";
        EXPECT_TRUE(m_pScan->IsWindowVisible());
        EXPECT_TRUE(m_pTrack->IsWindowVisible());
    }
}

// The client left running into the next trading day: before its first trade
// no bar shows the day before's prices or date as today's.
TEST_F(FloatingWindows, TheNextDayShowsNoFiguresOfTheDayBefore)
{
    CChildView* v = View();
    ASSERT_NO_FATAL_FAILURE(OpenWindows());
    ASSERT_NE(m_pScan->GetCaption().Find("2024年1月3日"), -1) << m_pScan->GetCaption().GetString();
    m_sim.Stop();
    ASSERT_TRUE(Pump([&] { return !Online(); }, 15000));
    std::vector<std::string> args = SimArgs(kNextDay, "091600");
    args[5] = "0.001";  // the clock stays before the open
    ASSERT_TRUE(m_sim.Restart(m_dir.path(), args));
    ASSERT_TRUE(Pump([&] { return Online(); }, 30000)) << "the watchdog logs in again";
    ASSERT_TRUE(Pump([&] { return GetDataTables().GetTradeDateInt() == kNextDay; }, 10000));
    // The day's first replies come; until then the bars show no rows.
    PumpFor(2000);
    EXPECT_EQ(m_pScan->GetCaption().Find("2024年1月3日"), -1) << m_pScan->GetCaption().GetString();
    for (int nRow = 0; nRow < m_pTrack->m_list.GetItemCount(); ++nRow)
        EXPECT_EQ(m_pTrack->m_list.GetItemText(nRow, 2), CString(CELL_DASH_TEXT)) << "现价 before the open";
    EXPECT_TRUE(m_pScan->IsWindowVisible());
    (void)v;
}

// A bar the user moved, hidden (its hot key, its close box, Ctrl+0) and shown
// again comes back to where it was left, not to the bars' corner: also where
// it lies over another bar or over the menu bar.
TEST_F(FloatingWindows, ABarShownAgainReturnsWhereTheUserLeftIt)
{
    m_pFrame->SendCommand(33902);
    m_pFrame->SendCommand(33901);
    CRadarBar* pBar = GetRadarBar(1);
    CRadarBar* pOther = GetRadarBar(2);
    ASSERT_NE(pBar, nullptr);
    ASSERT_NE(pOther, nullptr);
    ASSERT_TRUE(pBar->IsWindowVisible());
    ASSERT_TRUE(pOther->IsWindowVisible());
    const CRect rcMain = MainClientOnScreen();
    CRect rcOther, rc, rcFrame;
    m_pFrame->GetWindowRect(&rcFrame);
    pOther->GetWindowRect(&rcOther);
    pBar->GetWindowRect(&rc);
    struct Row
    {
        const char* pszName;
        CPoint ptMoved;
        std::function<void()> hide;
    };
    const Row rows[] = {
        {"over the other bar, Ctrl+1", CPoint(rcOther.left + 40, rcOther.top + 30), [&] { m_pFrame->SendCommand(33901); }},
        {"over the menu bar, the close box", CPoint(rcMain.left + 60, rcFrame.top + 2),
         [&] { pBar->SendMessage(WM_CLOSE, 0, 0); }},
        {"inside the window, Ctrl+0", CPoint(rcMain.left + 150, rcMain.bottom - rc.Height() - 20),
         [&] { m_pFrame->SendCommand(33900); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszName);
        if (!pOther->IsWindowVisible()) m_pFrame->SendCommand(33902);
        // Moved by the user.
        pBar->SetWindowPos(nullptr, r.ptMoved.x, r.ptMoved.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ASSERT_TRUE(Pump([&] {
            pBar->GetWindowRect(&rc);
            return rc.TopLeft() == r.ptMoved;
        }));
        r.hide();
        ASSERT_TRUE(Pump([&] { return !pBar->IsWindowVisible(); }));
        m_pFrame->SendCommand(33901);
        ASSERT_TRUE(Pump([&] { return pBar->IsWindowVisible(); }));
        pBar->GetWindowRect(&rc);
        EXPECT_EQ(rc.TopLeft(), r.ptMoved);
    }
}

// Ctrl+1..4 typed while the unusual-movement list has the keyboard show and
// hide their bars.
TEST_F(FloatingWindows, TheBarsKeysWorkWhileTheAlertListHasTheKeyboard)
{
    m_pFrame->SendCommand(32946);
    CAnomalyDlg* pAlerts = GetAnomalyDlg();
    ASSERT_NE(pAlerts, nullptr);
    QWidget* pWidget = pAlerts->GetSafeHwnd();
    QApplication::setActiveWindow(pWidget);
    pWidget->setFocus();
    ASSERT_TRUE(Pump([&] { return QApplication::focusWidget() == pWidget; }));
    QWindow* pWindow = pWidget->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        QTest::keyClick(pWindow, static_cast<Qt::Key>(Qt::Key_0 + n), Qt::ControlModifier);
        CRadarBar* pBar = GetRadarBar(n);
        ASSERT_NE(pBar, nullptr);
        EXPECT_TRUE(Pump([&] { return pBar->IsWindowVisible(); }));
        // The bar took the keyboard; the next key is typed in the list again.
        QApplication::setActiveWindow(pWidget);
        QTest::keyClick(pWindow, static_cast<Qt::Key>(Qt::Key_0 + n), Qt::ControlModifier);
        EXPECT_TRUE(Pump([&] { return !pBar->IsWindowVisible(); }));
    }
    EXPECT_EQ(m_boxes.Count(), 0u);
}
