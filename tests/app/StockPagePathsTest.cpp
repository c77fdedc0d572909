// Every way a stock page is opened or switched, taken from the program's own
// tables - the main menu, the toolbar's buttons, the accelerators, the
// keyboard wizard's codes and a typed stock code, the page's keys and its
// context menu, the screens those reach (a row's Enter, a double-click on a
// stock shown) and the floating windows they open (the radar bars' rows,
// 异动精灵's rows, 金股扫描's charts) - taken from a ten-level subscriber's
// stock page in three states: live with a chosen lower pane, side panel, tab
// and K-line period; in a paused replay; and in drawing mode with a radar bar
// open. Through real keys and clicks on the frame's windows, each way must
// give the page it opens the panes, tabs and period chosen; a switch within
// the stock page (a typed code, Page Up/Down, the toolbar's next stock)
// keeps a replay going at its moment, any other screen ends it; Esc returns
// to the page and stock left, live, with its floating bars as they were.
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "LayoutFixture.h"
#include "ShellOpenRecorder.h"
#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "app/SubsystemHooks.h"
#include "app/ToolBarBlock.h"
#include "blocks/BlockHost.h"
#include "blocks/MenuEx.h"
#include "blocks/QuoteCell.h"
#include "charts/draw/DrawToolBlock.h"
#include "charts/history/HisPic.h"
#include "charts/history/MinuteRecord.h"
#include "charts/intraday/MinuteChartBlock.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "dialogs/KeyWizardDlg.h"
#include "dialogs/KeyWizardMatch.h"
#include "level2/QuotePanelBlocks.h"
#include "level2/tick/AlertBlocks.h"
#include "level2/tick/RadarBar.h"
#include "net/AppSession.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "pages/PageHost.h"
#include "pages/PicBlock.h"
#include "pages/PicTabBlock.h"
#include "platform/Accel.h"
#include "platform/ControlsList.h"
#include "platform/FileDialog.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

extern const ACCEL g_mainAccelerators[];
extern const int g_nMainAccelerators;

using namespace shelltest;

namespace {

enum class PageState { Live, Replay, Floating };

const char* StateName(PageState s)
{
    return s == PageState::Live ? "live" : s == PageState::Replay ? "paused replay" : "drawing mode, radar bar open";
}

// What the user chose on the stock page before taking the ways: 大单流向
// below the chart, the 大单 side panel, the 财务 tab and 5-minute K-lines.
constexpr short kLowerPane = 10;
constexpr short kSidePanel = 3;
constexpr short kTab = 3;
constexpr short kPeriod = 6;
constexpr int kStartStock = 600000;

// One way of the program's tables, as a user takes it.
struct Way
{
    std::string strName;
    std::function<void()> take;
    // A stock code typed on the page: a switch within the stock page.
    bool bTypedStock = false;
    // The radar bar whose row Enter opened (0: none).
    int nRadarEnter = 0;
};

// The commands a walk leaves out: they end the session or the program
// (退出系统, 断开连接, 连接主站, 自动升级, 客户升级), take the frame's geometry
// (全屏显示) or are the replay's own control (Pellan重现, its end).
bool EndsTheWalk(UINT nID)
{
    static const std::set<UINT> kLeftOut = {33002, 32873, 33806, 32883, 32809, 32791, 32815, 32819};
    return kLeftOut.count(nID) > 0;
}

class StockPagePaths : public LayoutFixture, public ::testing::WithParamInterface<std::pair<PageState, int>>
{
protected:
    static constexpr int kSlices = 6;

    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(m_sim.Start(m_dir.path(), {"--date", "20240103", "--time", "103000", "--speed", "2", "--push-ms",
                                               "100", "--user", std::string("guest:") + DEFAULT_INIT_PASSWORD}));
        ASSERT_NO_FATAL_FAILURE(MakeFrameOnline(m_sim.AuthPort()));
        // A ten-level subscriber under a name: the Level-2 panes and the
        // radar bars are his.
        GetAppSession().m_strUser = "trader";
        GetAppSession().m_bFree = FALSE;
        theApp.m_strUser = "trader";
        PlaceFrameForLayout(m_pFrame.get(), kLayoutPlacements[3]);
        // Every question is declined and every dialog cancelled, but the
        // keyboard wizard, which takes the typed codes; nothing is started.
        m_previousBoxes = SetMessageBoxHook([](const CString&, const CString&, UINT type) {
            const UINT kind = type & MB_TYPEMASK;
            return kind == MB_YESNO || kind == MB_YESNOCANCEL ? IDNO : kind == MB_OKCANCEL ? IDCANCEL : IDOK;
        });
        m_previousFiles = SetFileDialogHook([](const CFileDialog&, CString&) { return IDCANCEL; });
        m_previousExec = SetExecProgramHook([](const char*) -> intptr_t { return 33; });
        m_onDialog = [](CDialog* pDlg) {
            if (!dynamic_cast<CKeyWizardDlg*>(pDlg)) pDlg->EndDialog(IDCANCEL);
        };
    }
    void TearDown() override
    {
        SetMessageBoxHook(m_previousBoxes);
        SetFileDialogHook(m_previousFiles);
        SetExecProgramHook(m_previousExec);
        GetAppSession().m_bFree = TRUE;
        // The frame goes without its view's teardown, which closes the
        // popups the ways opened (信息放大).
        DestroyNewsPopups();
        LayoutFixture::TearDown();
    }

    QWindow* Window() { return m_pFrame->GetSafeHwnd()->windowHandle(); }
    CPicBlock* Page() { return dynamic_cast<CPicBlock*>(View()->m_pBlock); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        View()->SetFocus();
        QTest::keyClick(Window(), key, mods);
        PumpFor(20);
    }
    // A click (or a double-click) at a point of a top-level widget, given to
    // the widget under it as the window system gives it.
    static void ClickAt(QWidget* pTop, QPoint pt, bool bDouble, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* pUnder = pTop->childAt(pt);
        QWidget* pTarget = pUnder ? pUnder : pTop;
        const QPoint local = pTarget->mapFrom(pTop, pt);
        if (bDouble) QTest::mouseDClick(pTarget, button, Qt::NoModifier, local);
        else QTest::mouseClick(pTarget, button, Qt::NoModifier, local);
        PumpFor(20);
    }
    void ClickView(CPoint pt, bool bDouble, Qt::MouseButton button = Qt::LeftButton)
    {
        ClickAt(View()->GetSafeHwnd(), QPoint(pt.x, pt.y), bDouble, button);
    }
    static CPoint Centre(const CRect& rc) { return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2); }

    // -- the page the ways are taken from

    // Opens the start stock by its typed code and chooses the panes, the tab
    // and the period on it with clicks and keys, as a user does.
    void OpenStartPage()
    {
        CChildView* v = View();
        v->EndReplay();
        v->CloseScreen(TRUE);
        v->SetFocus();
        TypeIntoWizard(Window(), std::to_string(kStartStock));
        CPicBlock* pPage = Page();
        ASSERT_NE(pPage, nullptr) << "the start stock's page";
        ASSERT_EQ(pPage->m_nStockId, kStartStock);
        ASSERT_TRUE(pPage->IsLevel2Layout());
        ASSERT_NO_FATAL_FAILURE(ChooseOn(pPage));
        m_pStart = pPage;
    }
    void ChooseOn(CPicBlock* pPage)
    {
        {
            // The period: F5, the code 96 (5分钟), F5 back to the intraday chart.
            Key(Qt::Key_F5);
            ASSERT_EQ(pPage->m_nChartMode, 1);
            TypeIntoWizard(Window(), "96");
            PaintNow();
            auto* pHis = dynamic_cast<CHisPic*>(pPage->GetChart());
            ASSERT_NE(pHis, nullptr);
            ASSERT_EQ(pHis->m_nPeriod, kPeriod);
            Key(Qt::Key_F5);
            ASSERT_EQ(pPage->m_nChartMode, 0);
        }
        PaintNow();
        // The lower pane's button, the side panel's button and the tab.
        for (const CBarButtonItem* p : pPage->m_paneBar.m_buttons)
            if (p->caption == "大单流向") ClickView(Centre(p->rect), false);
        ASSERT_NE(pPage->m_pSideBar, nullptr);
        for (const CBarButtonItem* p : pPage->m_pSideBar->m_buttons)
            if (p->caption == "大单") ClickView(Centre(p->rect), false);
        ASSERT_NE(pPage->m_pTabBar, nullptr);
        PaintNow();
        for (const CPicTabItem* p : pPage->m_pTabBar->m_tabs)
            if (p->index == kTab) ClickView(Centre(p->rect), false);
        PumpFor(50);
        ASSERT_EQ(pPage->LowerPane(), kLowerPane);
        ASSERT_EQ(pPage->m_nSidePanel, kSidePanel);
        ASSERT_EQ(pPage->m_nTab, kTab);
        const PicPageSetup& setup = GetPicPageSetup();
        ASSERT_EQ(setup.m_nLowerPane, kLowerPane);
        ASSERT_EQ(setup.m_nSidePanel, kSidePanel);
        ASSERT_EQ(setup.m_nTab, kTab);
    }
    void PaintNow()
    {
        View()->Invalidate(FALSE);
        View()->UpdateWindow();
        PumpFor(20);
    }
    // The replay started on the page and paused at its moment.
    void StartPausedReplay()
    {
        CChildView* v = View();
        // The replay of a chart that holds the day so far.
        auto* pChart = dynamic_cast<CMinuteChartBlock*>(Page()->GetChart());
        ASSERT_NE(pChart, nullptr);
        ASSERT_TRUE(Pump([&] { return pChart->m_nMinuteCount > 10; }, 20000)) << "the morning's minutes";
        m_pFrame->SendCommand(32815);
        ASSERT_TRUE(m_pFrame->m_wndReplayBar.IsWindowVisible()) << "the replay bar";
        m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        ASSERT_TRUE(v->m_bReplayTimer);
        // Paused, then "|<": the panes at 09:30:00.
        m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        m_pFrame->SendCommand(IDC_REPLAY_START);
        ASSERT_TRUE(v->m_bReplay && !v->m_bReplayTimer);
        auto* pBoard = dynamic_cast<CQuoteBoardBlock*>(Page()->m_quote10.get());
        ASSERT_NE(pBoard, nullptr);
        ASSERT_TRUE(pBoard->m_bReplay);
        ASSERT_EQ(Page()->m_nReplayTime, REPLAY_OPEN);
    }
    // Drawing mode on the page's chart and 黑马雷达 open beside it.
    void OpenFloatingWindows()
    {
        CPicBlock* pPage = Page();
        auto* pTools = dynamic_cast<CDrawToolBlock*>(pPage->GetChart());
        ASSERT_NE(pTools, nullptr);
        if (!View()->m_pBlock || !GetBlockHost()->IsDrawToolBarVisible()) m_pFrame->SendCommand(ID_DRAW_TOOLBAR);
        ASSERT_TRUE(GetBlockHost()->IsDrawToolBarVisible());
        ASSERT_TRUE(pTools->IsDrawMode());
        CRadarBar* pBar = GetRadarBar(1);
        if (!pBar || !pBar->IsShown()) Key(Qt::Key_1, Qt::ControlModifier);
        pBar = GetRadarBar(1);
        ASSERT_TRUE(pBar && pBar->IsShown()) << "黑马雷达";
    }
    // The start page as the state wants it, however the last way left it.
    void Restore(PageState state)
    {
        CChildView* v = View();
        // The windows a way left over the view (news, 金股扫描, web pages).
        CloseNewsWindow();
        CloseRadarWindow();
        m_pFrame->CloseContentWindows();
        // Back through what the way opened (a list's page opened from it).
        for (int i = 0; i < 4 && v->m_pBlock != m_pStart && v->GetHistoryCount() > 0; ++i) Key(Qt::Key_Escape);
        CPicBlock* pPage = Page();
        const bool bSame = pPage && pPage == m_pStart && pPage->m_nStockId == kStartStock;
        if (!bSame) {
            ASSERT_NO_FATAL_FAILURE(OpenStartPage());
        }
        pPage = Page();
        if (pPage->m_nChartMode != 0) Key(Qt::Key_F5);
        ASSERT_EQ(pPage->m_nChartMode, 0);
        const PicPageSetup& setup = GetPicPageSetup();
        if (setup.m_nLowerPane != kLowerPane || setup.m_nSidePanel != kSidePanel || setup.m_nTab != kTab ||
            setup.m_nPeriod != kPeriod || pPage->LowerPane() != kLowerPane || pPage->m_nSidePanel != kSidePanel ||
            pPage->m_nTab != kTab) {
            ASSERT_NO_FATAL_FAILURE(ChooseOn(pPage));
        }
        if (state == PageState::Replay && !v->m_bReplay) {
            ASSERT_NO_FATAL_FAILURE(StartPausedReplay());
        }
        if (state == PageState::Replay && v->m_bReplayTimer) m_pFrame->SendCommand(IDC_REPLAY_PLAY);
        if (state == PageState::Floating) {
            ASSERT_NO_FATAL_FAILURE(OpenFloatingWindows());
        }
        // The radar bars the way opened close again; 黑马雷达 stays in its state.
        for (int n = 1; n <= 4; ++n) {
            CRadarBar* pBar = GetRadarBar(n);
            const bool bWanted = state == PageState::Floating && n == 1;
            if (pBar && pBar->IsShown() != bWanted) ToggleRadarBar(n);
        }
        if (CAnomalyDlg* pAlerts = GetAnomalyDlg(); pAlerts && pAlerts->IsWindowVisible()) pAlerts->ShowWindow(SW_HIDE);
        v->SetFocus();
        PumpFor(20);
    }

    // -- the ways

    std::vector<Way> Ways()
    {
        std::vector<Way> ways;
        CChildView* v = View();
        // The main menu, as its entries send their commands to the frame.
        CMenu bar;
        EXPECT_TRUE(bar.LoadMenu(256));
        std::vector<std::pair<UINT, CString>> entries;
        CollectMenuEntries(bar, "", entries);
        EXPECT_GT(entries.size(), 100u);
        for (const auto& [nID, strPath] : entries) {
            if (EndsTheWalk(nID)) continue;
            const UINT id = nID;
            ways.push_back({"menu " + GbkToUtf8(strPath), [this, id] { m_pFrame->SendCommand(id); }});
        }
        // The accelerators, as keys.
        for (int i = 0; i < g_nMainAccelerators; ++i) {
            const ACCEL& a = g_mainAccelerators[i];
            if (EndsTheWalk(a.cmd)) continue;
            Qt::Key key = Qt::Key_unknown;
            if (a.key >= VK_F1 && a.key <= VK_F12) key = static_cast<Qt::Key>(Qt::Key_F1 + (a.key - VK_F1));
            else if ((a.key >= '0' && a.key <= '9') || (a.key >= 'A' && a.key <= 'Z')) key = static_cast<Qt::Key>(a.key);
            if (key == Qt::Key_unknown) continue;
            Qt::KeyboardModifiers mods = Qt::NoModifier;
            if (a.fVirt & FCONTROL) mods |= Qt::ControlModifier;
            if (a.fVirt & FALT) mods |= Qt::AltModifier;
            if (a.fVirt & FSHIFT) mods |= Qt::ShiftModifier;
            ways.push_back({"accelerator of " + std::to_string(a.cmd), [this, key, mods] { Key(key, mods); }});
        }
        // The toolbar's buttons a user sees, clicked (the exit question left
        // out).
        if (dynamic_cast<CToolBarBlock*>(v->m_toolBarBlock.get())) {
            for (int i = 0; i < TOOLBAR_BUTTON_COUNT; ++i) {
                if (CToolBarBlock::IsHidden(i) || !CToolBarBlock::TipOf(i)) continue;
                ways.push_back({std::string("toolbar ") + GbkToUtf8(CString(CToolBarBlock::TipOf(i))), [this, i] {
                                    auto* pBar = dynamic_cast<CToolBarBlock*>(View()->m_toolBarBlock.get());
                                    const CPoint pt = Centre(pBar->m_buttons[i].m_rect);
                                    QWidget* w = View()->GetSafeHwnd();
                                    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
                                    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
                                    PumpFor(20);
                                }});
            }
        }
        // The keyboard wizard's codes, typed, and two stocks' codes.
        std::set<std::string> codes;
        const KeyWizardSource source = MakeKeyWizardSource(false, false, {});
        for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
            for (const auto& pEntry : BuildKeyWizardEntries(CString(std::string(1, c).c_str()), source))
                if (pEntry->m_nKind == 1) codes.insert(pEntry->m_strCode.GetString());
        }
        EXPECT_GT(codes.size(), 40u);
        for (const std::string& strCode : codes)
            ways.push_back({"typed " + strCode, [this, strCode] { TypeIntoWizard(Window(), strCode); }});
        // A Shanghai stock and a Shenzhen stock whose six digits name nothing
        // else (000002 is also an index's).
        std::vector<std::string> typed = {"600004"};
        for (CGoods* p : GetDataTables().GetStocks()) {
            const int nCode = p ? p->GetFullCode() : 0;
            if (nCode > 1000000 && !p->IsIndex() && !GetDataTables().FindStock(nCode % 1000000)) {
                char szCode[8];
                std::snprintf(szCode, sizeof(szCode), "%06d", nCode % 1000000);
                typed.push_back(szCode);
                break;
            }
        }
        for (const std::string& strStock : typed)
            ways.push_back({"typed stock " + strStock, [this, strStock] { TypeIntoWizard(Window(), strStock); }, true});
        // The page's own keys and its context menu.
        ways.push_back({"Page Down", [this] { Key(Qt::Key_PageDown); }});
        ways.push_back({"Page Up", [this] { Key(Qt::Key_PageUp); }});
        if (CPicBlock* pPage = Page()) {
            CMenuEx menu;
            menu.CreatePopupMenu();
            pPage->AppendContextMenu(&menu, Centre(pPage->GetChart()->m_rect));
            std::vector<std::pair<UINT, CString>> items;
            CollectMenuEntries(menu, "", items);
            menu.DestroyOwnerDrawMenu();
            for (const auto& [nID, strText] : items) {
                if (EndsTheWalk(nID)) continue;
                const UINT id = nID;
                ways.push_back({"page menu " + GbkToUtf8(strText), [this, id] { m_pFrame->SendCommand(id); }});
            }
        }
        // The floating windows' rows: the four radar bars' (a click, a
        // double-click, Enter), 异动精灵's (a double-click) and 金股扫描's charts.
        for (int n = 1; n <= 4; ++n) {
            for (const char* pszGesture : {"click", "double-click", "Enter"}) {
                const std::string strGesture = pszGesture;
                ways.push_back({"radar bar " + std::to_string(n) + " row " + strGesture,
                                [this, n, strGesture] { TakeRadarRow(n, strGesture); }, false,
                                strGesture == "Enter" ? n : 0});
            }
        }
        ways.push_back({"异动精灵 row double-click", [this] { TakeAlertRow(); }});
        ways.push_back({"金股扫描 chart click", [this] { TakeScanChart(); }});
        return ways;
    }

    // A row of radar bar n other than the shown stock's, shown with rows.
    int OpenRadarRow(int n, CRadarBar*& pBar)
    {
        pBar = GetRadarBar(n);
        if (!pBar || !pBar->IsShown()) ToggleRadarBar(n);
        pBar = GetRadarBar(n);
        if (!pBar || !pBar->IsShown()) return -1;
        if (!Pump([&] { return pBar->m_list.GetItemCount() > 1; }, 20000)) return -1;
        const int nShown = View()->m_pBlock ? View()->m_pBlock->m_nStockId : -1;
        for (int i = 0; i < pBar->m_list.GetItemCount(); ++i)
            if (static_cast<int>(pBar->m_list.GetItemData(i)) != nShown && i != pBar->m_list.GetNextItem(-1, LVNI_SELECTED))
                return i;
        return -1;
    }
    static QWidget* ListWidget(CListCtrl& list) { return list.GetSafeHwnd(); }
    // The row's centre in the list control's own coordinates.
    static QPoint RowPoint(CListCtrl& list, int nItem)
    {
        auto* pTree = qobject_cast<QTreeWidget*>(list.GetSafeHwnd());
        if (!pTree || !pTree->topLevelItem(nItem)) return QPoint(-1, -1);
        pTree->scrollToItem(pTree->topLevelItem(nItem));
        const QRect rc = pTree->visualItemRect(pTree->topLevelItem(nItem));
        return pTree->viewport()->mapTo(pTree, rc.center());
    }
    void TakeRadarRow(int n, const std::string& strGesture)
    {
        CRadarBar* pBar = nullptr;
        const int nItem = OpenRadarRow(n, pBar);
        ASSERT_GE(nItem, 0) << "a row of radar bar " << n;
        m_nExpected = static_cast<int>(pBar->m_list.GetItemData(nItem));
        QWidget* pList = ListWidget(pBar->m_list);
        if (strGesture == "Enter") {
            // The row chosen by the keys (its page opens as it is chosen),
            // then Enter on it.
            pBar->m_list.SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            PumpFor(20);
            QTest::keyClick(pList, Qt::Key_Return);
        } else {
            ClickAt(pList, RowPoint(pBar->m_list, nItem), strGesture == "double-click");
        }
        PumpFor(50);
        // The server's pages may move the rows under the pointer between two
        // clicks: the page shows the stock of the row clicked last.
        m_nExpected = pBar->m_nSelectedCode;
    }
    void TakeAlertRow()
    {
        m_pFrame->SendCommand(32946);
        CAnomalyDlg* pAlerts = GetAnomalyDlg();
        ASSERT_NE(pAlerts, nullptr);
        const int nShown = View()->m_pBlock ? View()->m_pBlock->m_nStockId : -1;
        int nRow = -1;
        ASSERT_TRUE(Pump([&] {
            for (size_t i = 0; i < pAlerts->m_block.m_rows.size() && nRow < 0; ++i) {
                const auto& r = pAlerts->m_block.m_rows[i];
                if (!r->m_rect.IsRectEmpty() && std::atoi(r->m_strCode.GetString()) != nShown) nRow = static_cast<int>(i);
            }
            return nRow >= 0;
        }, 30000)) << "a row of 异动精灵";
        const auto& r = pAlerts->m_block.m_rows[static_cast<size_t>(nRow)];
        m_nExpected = std::atoi(r->m_strCode.GetString());
        const CPoint pt = Centre(r->m_rect);
        ClickAt(pAlerts->GetSafeHwnd(), QPoint(pt.x, pt.y), true);
    }
    void TakeScanChart()
    {
        m_pFrame->SendCommand(32935);
        ASSERT_TRUE(HasRadarWindow());
        const CRect& rc = View()->m_rcBlock;
        // The charts' pane under the list, right of the category pane.
        const CPoint pt(rc.left + 140 + 60, rc.bottom - 60);
        PumpFor(300);
        m_nExpected = -1;
        ClickView(pt, false);
    }

    // -- the checks

    // A stock page the way opened or switched to shows the panes, the tab and
    // the period chosen on the page before it.
    void ExpectChosenPanes(CPicBlock* pPage, bool bProbeKLine = true)
    {
        const PicPageSetup& setup = GetPicPageSetup();
        // The K-line shows the period chosen: the page's own, or the one F5
        // shows (and F5 back).
        if (auto* pHis = pPage->m_nChartMode == 1 ? dynamic_cast<CHisPic*>(pPage->GetChart()) : nullptr) {
            EXPECT_EQ(pHis->m_nPeriod, kPeriod) << "the K-line's period";
        } else if (bProbeKLine && pPage->m_nChartMode == 0 && Page() == pPage) {
            Key(Qt::Key_F5);
            auto* pKLine = pPage->m_nChartMode == 1 ? dynamic_cast<CHisPic*>(pPage->GetChart()) : nullptr;
            EXPECT_TRUE(pKLine && pKLine->m_nPeriod == kPeriod)
                << "F5 shows the K-line in " << (pKLine ? pKLine->m_nPeriod : -1);
            if (pPage->m_nChartMode == 1) Key(Qt::Key_F5);
        }
        // The creators' own tabs (the codes 76, 五彩K线's) and side panels (71
        // to 75 choose one, and it is the one pages open with from then on).
        if (pPage->m_nTab <= 3) {
            EXPECT_EQ(pPage->m_nTab, setup.m_nTab) << "the tab";
        }
        if (pPage->IsLevel2Layout()) {
            EXPECT_EQ(pPage->m_nSidePanel, setup.m_nSidePanel) << "the side panel";
            if (pPage->m_nChartMode == 0) {
                EXPECT_EQ(pPage->LowerPane(), setup.m_nLowerPane) << "the lower pane";
            }
        }
    }
    // The page's quote board is live: not replaying, and showing the
    // stock's quote as the server sends it.
    void ExpectLiveBoard(CPicBlock* pPage)
    {
        auto* pBoard = dynamic_cast<CQuoteBoardBlock*>(pPage->m_quote10.get());
        ASSERT_NE(pBoard, nullptr);
        EXPECT_FALSE(pBoard->m_bReplay) << "the board replays";
        for (const CBlockBase* p : {static_cast<const CBlockBase*>(pPage->GetChart()),
                                    static_cast<const CBlockBase*>(pPage->m_pSidePanel),
                                    static_cast<const CBlockBase*>(pPage->m_pTabPanel)})
            if (p) {
                EXPECT_FALSE(p->m_bReplay) << typeid(*p).name() << " replays";
            }
        CGoods* pStock = GetDataTables().FindStock(pPage->m_nStockId);
        ASSERT_NE(pStock, nullptr);
        auto last = [&] {
            for (const CQuoteCell& c : pBoard->m_cells)
                if (c.m_nFieldId == FIELD_LAST) return c.m_fValue;
            return 0.0f;
        };
        EXPECT_TRUE(Pump([&] { return last() > 0 && last() == pStock->GetFieldValue(FIELD_LAST); }, 10000))
            << "the board's 最新 " << last() << " against the live " << pStock->GetFieldValue(FIELD_LAST);
    }

    // The stock a drawn text names: a stock's code (six digits) or its
    // name; 0 for none.
    static int StockNamedBy(const CString& strText)
    {
        CString t = strText;
        t.Trim();
        if (t.GetLength() == 6 && t.SpanIncluding("0123456789").GetLength() == 6) {
            const int n = std::atoi(t.GetString());
            for (int nCode : {n, n + 1000000})
                if (CGoods* p = GetDataTables().FindStock(nCode); p && !p->IsIndex()) return nCode;
            return 0;
        }
        if (t.GetLength() < 4) return 0;
        for (CGoods* p : GetDataTables().GetStocks())
            if (p && !p->IsIndex() && p->GetName() == t) return p->GetFullCode();
        return 0;
    }
    // On a screen a way showed (a list, a ranking table, an index page, ...),
    // the ways it offers to a stock page: Enter on its selected row (Down
    // first), a double-click on a stock it shows. A page opened shows the
    // chosen panes and Esc comes back to the screen.
    void WalkScreen(const std::string& strWay)
    {
        CChildView* v = View();
        CBlockBase* pScreen = v->m_pBlock;
        const std::string strKind = std::string(typeid(*pScreen).name()) + "/" + std::to_string(v->m_nScreen);
        if (!m_walked.insert(strKind).second) return;
        SCOPED_TRACE(strWay + ": the screen " + strKind);
        // The screen's rows in: a stock it draws (a screen of none, a
        // price table or an empty sector, waits its limit once).
        auto firstStockDrawn = [&](CPoint& pt) {
            blocktest::DrawnTexts drawn;
            PaintView(drawn);
            for (size_t i = 0; i < drawn.texts.size(); ++i) {
                pt = drawn.rects[i].CenterPoint();
                if (v->m_rcBlock.PtInRect(pt) && pScreen->m_rect.PtInRect(pt) && StockNamedBy(drawn.texts[i]) > 0)
                    return true;
            }
            return false;
        };
        CPoint ptStock;
        Pump([&] { return firstStockDrawn(ptStock); }, 2000);
        auto backToScreen = [&](const char* pszGesture) {
            CPicBlock* pPage = Page();
            if (std::getenv("TVORK_PATHS_TRACE")) {
                std::printf("  %s on %s: %s %d\n", pszGesture, strKind.c_str(),
                            v->m_pBlock ? typeid(*v->m_pBlock).name() : "-", v->m_pBlock ? v->m_pBlock->m_nStockId : -1);
                std::fflush(stdout);
            }
            if (!pPage || v->m_pBlock == pScreen) return;
            SCOPED_TRACE(pszGesture);
            ExpectChosenPanes(pPage);
            if (m_nExpected > 0) {
                EXPECT_EQ(pPage->m_nStockId, m_nExpected) << "the stock of the row";
            }
            Key(Qt::Key_Escape);
            EXPECT_EQ(v->m_pBlock, pScreen) << "Esc back to the screen";
        };
        // Enter on the row the keys chose.
        Key(Qt::Key_Down);
        m_nExpected = v->GetCurrentStock() > 0 ? v->GetCurrentStock() : 0;
        Key(Qt::Key_Return);
        PumpFor(50);
        backToScreen("Enter on a row");
        if (v->m_pBlock != pScreen) return;
        // A double-click on the first stock the screen shows.
        if (!firstStockDrawn(ptStock)) return;
        m_nExpected = 0;
        ClickView(ptStock, true);
        PumpFor(50);
        backToScreen("a double-click on a stock shown");
    }

    void TakeWay(const Way& way, PageState state)
    {
        SCOPED_TRACE(way.strName + ", " + StateName(state));
        ASSERT_NO_FATAL_FAILURE(Restore(state));
        CChildView* v = View();
        CPicBlock* pStart = Page();
        const int nReplayTime = v->m_nReplayTime;
        const int nHistory = v->GetHistoryCount();
        m_nExpected = 0;
        way.take();
        PumpFor(50);
        CPicBlock* pNow = Page();
        if (std::getenv("TVORK_PATHS_TRACE")) {
            std::printf("way %s: screen %d %s stock %d history %d replay %d\n", way.strName.c_str(), v->m_nScreen,
                        v->m_pBlock ? typeid(*v->m_pBlock).name() : "-", v->m_pBlock ? v->m_pBlock->m_nStockId : -1,
                        v->GetHistoryCount(), v->m_bReplay);
            std::fflush(stdout);
        }
        const bool bSwitched = pNow == pStart && pNow->m_nStockId != kStartStock;
        const bool bNewPage = pNow && pNow != pStart;
        if (pNow && (bSwitched || bNewPage)) {
            if (m_nExpected > 0) {
                EXPECT_EQ(pNow->m_nStockId, m_nExpected) << "the row's stock";
            }
            const bool bWithin = bSwitched || (bNewPage && way.bTypedStock);
            if (state == PageState::Replay && bWithin) {
                // Within the stock page the replay goes on, paused, at its moment.
                EXPECT_TRUE(v->m_bReplay) << "the replay ended";
                EXPECT_FALSE(v->m_bReplayTimer) << "the paused replay runs";
                EXPECT_EQ(v->m_nReplayTime, nReplayTime) << "the replay's moment";
                EXPECT_TRUE(m_pFrame->m_wndReplayBar.IsWindowVisible()) << "the replay bar";
                EXPECT_TRUE(pNow->m_bReplay) << "the page is not in the replay";
                EXPECT_EQ(pNow->m_nReplayTime, nReplayTime) << "the page's moment";
                // The board the page shows: ten levels in the Level-2 layout.
                auto* pBoard = dynamic_cast<CQuoteBoardBlock*>(pNow->IsLevel2Layout() ? pNow->m_quote10.get()
                                                                                        : pNow->m_quote5.get());
                if (pBoard) {
                    EXPECT_TRUE(pBoard->m_bReplay) << "the board is live";
                }
                // The lower pane chosen (大单流向) asks for the new stock's
                // figures and gets them.
                if (auto* pChart = dynamic_cast<CMinuteChartBlock*>(pNow->GetChart()); pChart && pChart->m_nLayoutMode == 10) {
                    CQuoteSocket* pSocket = GetBlockSocket();
                    CSockData* pFlow = pSocket ? pSocket->GetSockData(SERIAL_BIG_ORDER_FLOW) : nullptr;
                    ASSERT_NE(pFlow, nullptr) << "大单流向 asks for nothing";
                    EXPECT_EQ(pFlow->m_header.wType, MSG_BIG_ORDER_FLOW);
                    const BYTE* b = pFlow->m_pBody;
                    EXPECT_EQ((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3], pNow->m_nStockId) << "大单流向 of another stock";
                    EXPECT_TRUE(Pump([&] {
                        const auto& r = pChart->m_bigOrderPane.m_records;
                        return std::any_of(r.begin(), r.end(), [](const BigOrderFlowRecord& x) { return x.buy != 0 || x.sell != 0; });
                    }, 10000)) << "大单流向 of the new stock stays empty";
                }
            } else if (state == PageState::Replay) {
                // A change of screen ends it.
                EXPECT_FALSE(v->m_bReplay) << "the replay goes on on another screen";
                EXPECT_FALSE(m_pFrame->m_wndReplayBar.IsWindowVisible()) << "the replay bar";
            }
            if (bNewPage && state == PageState::Floating) {
                EXPECT_FALSE(GetBlockHost()->IsDrawToolBarVisible()) << "the drawing-tool bar over the new page";
            }
            ExpectChosenPanes(pNow);
        }
        // A screen of another kind, which the user leaves by Esc, and the
        // ways it offers to a stock page (a replay has ended on the way there:
        // its walk is the live state's).
        if (!pNow && state != PageState::Replay && v->m_pBlock && v->m_nScreen < SCREEN_HOME &&
            v->GetHistoryCount() > nHistory && !HasRadarWindow()) {
            ASSERT_NO_FATAL_FAILURE(WalkScreen(way.strName));
        }
        // Esc goes back to the page and stock left, live, with its bars.
        if (v->m_pBlock != pStart && v->GetHistoryCount() > nHistory) {
            if (bNewPage && pNow) {
                // Enter in the radar bar's list never reaches the page.
                if (way.nRadarEnter > 0) {
                    const short nMode = pNow->m_nChartMode;
                    QTest::keyClick(ListWidget(GetRadarBar(way.nRadarEnter)->m_list), Qt::Key_Return);
                    PumpFor(50);
                    EXPECT_EQ(Page(), pNow) << "Enter again on the row opened another page";
                    EXPECT_EQ(pNow->m_nChartMode, nMode) << "Enter on the row switched the page's chart";
                }
            }
            v->SetFocus();
            for (int i = v->GetHistoryCount() - nHistory; i > 0; --i) Key(Qt::Key_Escape);
            ASSERT_EQ(v->m_pBlock, pStart) << "Esc goes back to the page left";
            EXPECT_EQ(pStart->m_nStockId, kStartStock) << "the stock left";
            EXPECT_FALSE(v->m_bReplay) << "Esc leaves the replay on";
            EXPECT_FALSE(m_pFrame->m_wndReplayBar.IsWindowVisible()) << "the replay bar after Esc";
            ExpectChosenPanes(pStart, false);
            ExpectLiveBoard(pStart);
            if (state == PageState::Floating) {
                EXPECT_TRUE(GetBlockHost()->IsDrawToolBarVisible()) << "the drawing-tool bar after Esc";
                auto* pTools = dynamic_cast<CDrawToolBlock*>(pStart->GetChart());
                EXPECT_TRUE(pTools && pTools->IsDrawMode()) << "drawing mode after Esc";
            }
        }
    }

    nettest::Simulator m_sim;
    CPicBlock* m_pStart = nullptr;
    // The kinds of screen already walked.
    std::set<std::string> m_walked;
    int m_nExpected = 0;
    MessageBoxHook m_previousBoxes;
    FileDialogHook m_previousFiles;
    ExecProgramHook m_previousExec = nullptr;
    testsupport::ShellOpenRecorder m_opened;
};

TEST_P(StockPagePaths, EveryWayKeepsThePanesAndTheReplayAndEscReturns)
{
    const auto [state, nSlice] = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenStartPage());
    const std::vector<Way> ways = Ways();
    // TVORK_PATHS_ONLY=text|text takes only the ways whose name holds one of
    // the texts.
    std::vector<std::string> only;
    if (const char* psz = std::getenv("TVORK_PATHS_ONLY")) {
        std::string str = psz;
        for (size_t at = 0; at != std::string::npos;) {
            const size_t bar = str.find('|', at);
            only.push_back(str.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            at = bar == std::string::npos ? bar : bar + 1;
        }
    }
    for (size_t i = static_cast<size_t>(nSlice); i < ways.size(); i += kSlices) {
        if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& o) {
                return ways[i].strName.find(o) != std::string::npos;
            }))
            continue;
        ASSERT_NO_FATAL_FAILURE(TakeWay(ways[i], state));
        if (HasFatalFailure()) return;
    }
}

std::vector<std::pair<PageState, int>> AllCases()
{
    std::vector<std::pair<PageState, int>> cases;
    for (PageState s : {PageState::Live, PageState::Replay, PageState::Floating})
        for (int k = 0; k < 6; ++k) cases.emplace_back(s, k);
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<std::pair<PageState, int>>& info)
{
    static const char* const kNames[] = {"Live", "Replay", "Floating"};
    return std::string(kNames[static_cast<int>(info.param.first)]) + "_" + std::to_string(info.param.second);
}

INSTANTIATE_TEST_SUITE_P(States, StockPagePaths, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
