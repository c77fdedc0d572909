// Input and command routing of the running view and frame: keys, characters,
// buttons and the wheel to the current, capture and start-screen blocks; the
// router's table before the view's handlers; state requests through CCmdUI
// for commands whose subsystem is not built; the frame's owner-drawn menu;
// the replay clock.
#include <QApplication>
#include <QWheelEvent>

#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "app/StockApp.h"
#include "app/ToolBarBlock.h"
#include "blocks/MenuEx.h"
#include "blocks/ReplaySpeedBar.h"
#include "blocks/StockListBlock.h"
#include "blocks/StockPages.h"
#include "data/StockGroup.h"
#include "platform/CmdUI.h"
#include "platform/File.h"
#include "platform/SystemPath.h"
#include "platform/Menu.h"
#include "controls/ColorTable.h"
#include "platform/BackingImage.h"
#include "platform/Controls.h"
#include "platform/WindowRoles.h"

using namespace shelltest;

namespace {

// A block that records its input.
class InputBlock : public RecordingBlock
{
public:
    int KeyDown(UINT nChar) override
    {
        m_keys.push_back(nChar);
        // A key that closes the screen deletes the block: a test reads this.
        if (m_pKeyLog) m_pKeyLog->push_back(nChar);
        return m_bTakeKeys;
    }
    void LButtonDown(CPoint) override { Note("LButtonDown"); }
    void LButtonUp(CPoint) override { Note("LButtonUp"); }
    void RButtonDown(CPoint) override { Note("RButtonDown"); }
    void RButtonUp(CPoint) override { Note("RButtonUp"); }
    void MouseMove(CPoint) override { Note("MouseMove"); }
    int MouseWheel(UINT, short, CPoint) override
    {
        Note("MouseWheel");
        return 1;
    }
    int OnContextCommand(UINT nID) override
    {
        m_contextCommands.push_back(nID);
        return 1;
    }
    int OnUpdateCommand(CCmdUI* pCmdUI) override { return pCmdUI->m_nID == m_nEnabled; }
    std::vector<UINT> m_keys;
    std::vector<UINT>* m_pKeyLog = nullptr;
    std::vector<UINT> m_contextCommands;
    BOOL m_bTakeKeys = FALSE;
    UINT m_nEnabled = 0;
};

class Routing : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        testsupport::AddStock(600000, "浦发银行");
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
    }
    InputBlock* Show(int nScreen = 1)
    {
        auto* p = new InputBlock;
        View()->m_nScreen = nScreen;
        View()->ShowBlock(p, TRUE);
        View()->m_nLastScreen = nScreen;
        return p;
    }
    // The state the frame's routing gives a command.
    CCmdUI State(UINT nID)
    {
        CCmdUI ui(nID);
        m_pFrame->UpdateCommandUI(&ui);
        return ui;
    }
    void Wheel(int nDelta, CPoint pt)
    {
        QWidget* w = View()->GetSafeHwnd();
        const QPointF local(pt.x, pt.y);
        QWheelEvent ev(local, w->mapToGlobal(local), QPoint(), QPoint(0, nDelta), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &ev);
    }
};

TEST_F(Routing, EscapeWalksBackAndTheHomeScreenAlwaysRemains)
{
    CChildView* v = View();
    v->RunKeyCommand("61");
    v->RunKeyCommand("63");
    ASSERT_EQ(v->GetHistoryCount(), 1);
    v->KeyDown(VK_ESCAPE);
    ASSERT_NE(dynamic_cast<CStockListBlock*>(v->m_pBlock), nullptr);
    EXPECT_EQ(dynamic_cast<CStockListBlock*>(v->m_pBlock)->m_nSystemGroup, 1) << "back to the first list";
    v->KeyDown(VK_ESCAPE);
    EXPECT_EQ(v->m_pBlock, nullptr);
    EXPECT_TRUE(theApp.m_bHomeMode);
    EXPECT_EQ(v->m_nScreen, SCREEN_HOME);
    // Further Escapes stay on the home screen, which still offers its menu.
    v->KeyDown(VK_ESCAPE);
    v->KeyDown(VK_ESCAPE);
    EXPECT_TRUE(theApp.m_bHomeMode);
    EXPECT_EQ(v->m_pBlock, nullptr);
    v->RunKeyCommand("61");
    EXPECT_NE(v->m_pBlock, nullptr) << "codes still open screens from home";
}

TEST_F(Routing, KeysAndCharactersGoToTheBlockUnlessAToolDragsThem)
{
    CChildView* v = View();
    InputBlock* pBlock = Show();
    v->KeyDown(VK_DOWN);
    ASSERT_EQ(pBlock->m_keys.size(), 1u);
    // The numeric pad's minus, not taken by the block, toggles auto paging.
    v->KeyDown(VK_SUBTRACT);
    EXPECT_TRUE(v->m_bAutoPage);
    v->KeyDown(VK_SUBTRACT);
    EXPECT_FALSE(v->m_bAutoPage);

    // While a drawing tool drags, keys, characters and presses reach no
    // block; the release goes to the dragging block.
    InputBlock capture;
    v->m_pCaptureBlock = &capture;
    const size_t nKeys = pBlock->m_keys.size();
    QWidget* w = v->GetSafeHwnd();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent chr(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(w, &chr);
    EXPECT_EQ(pBlock->m_keys.size(), nKeys);
    EXPECT_TRUE(pBlock->m_chars.empty());
    const CPoint pt(v->m_rcBlock.left + 50, v->m_rcBlock.top + 50);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(pt.x, pt.y), w->mapToGlobal(QPointF(pt.x, pt.y)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(pt.x, pt.y), w->mapToGlobal(QPointF(pt.x, pt.y)),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
    EXPECT_EQ(pBlock->Count("LButtonDown"), 0);
    EXPECT_EQ(pBlock->Count("LButtonUp"), 0);
    EXPECT_EQ(capture.Count("LButtonUp"), 1);
    v->m_pCaptureBlock = nullptr;
}

TEST_F(Routing, TheWheelPagesWithTheChartFocusAndStepsWithout)
{
    CChildView* v = View();
    InputBlock* pBlock = Show();
    const CPoint pt(v->m_rcBlock.left + 40, v->m_rcBlock.top + 40);
    ASSERT_TRUE(theApp.m_bChartFocus) << "the default";
    Wheel(-120, pt);
    ASSERT_FALSE(pBlock->m_keys.empty());
    EXPECT_EQ(pBlock->m_keys.back(), VK_NEXT) << "pages, as the focus flag says";
    Wheel(120, pt);
    EXPECT_EQ(pBlock->m_keys.back(), VK_PRIOR);
    theApp.m_bChartFocus = FALSE;
    Wheel(-120, pt);
    EXPECT_EQ(pBlock->m_keys.back(), VK_DOWN) << "without the chart focus the wheel is an arrow key";
    theApp.m_bChartFocus = TRUE;
    EXPECT_EQ(pBlock->Count("MouseWheel"), 3);
}

TEST_F(Routing, ARightClickOnTheStartScreenActsAsALeftPress)
{
    CChildView* v = View();
    auto* pStart = new InputBlock;
    v->m_startMenuBlock.reset(pStart);
    ASSERT_EQ(v->m_pBlock, nullptr);
    QWidget* w = v->GetSafeHwnd();
    const QPointF p(v->m_rcBlock.left + 30, v->m_rcBlock.top + 30);
    blocks_testing::SetMenuTrackHook([](const CMenuEx&, CPoint) -> UINT { return 0; });
    QMouseEvent down(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    blocks_testing::SetMenuTrackHook(nullptr);
    EXPECT_EQ(pStart->Count("LButtonDown"), 1);
    EXPECT_EQ(pStart->Count("RButtonDown"), 0);
}

TEST_F(Routing, TheContextMenuOffersTheBlocksItemsAndItsChoiceReachesTheBlock)
{
    CChildView* v = View();
    v->RunKeyCommand("61");
    auto* pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
    ASSERT_NE(pList, nullptr);
    std::vector<UINT> offered;
    blocks_testing::SetMenuTrackHook([&](const CMenuEx& menu, CPoint) -> UINT {
        for (int i = 0; i < menu.GetRecordCount(); ++i) offered.push_back(static_cast<UINT>(menu.GetItem(i)->m_nID));
        return 34005;  // 成交量排名
    });
    v->ShowContextMenu(CPoint(v->m_rcBlock.left + 100, v->m_rcBlock.top + 100));
    blocks_testing::SetMenuTrackHook(nullptr);
    const std::vector<UINT> expected = {34002, 34003, 34004, 34005, 34007, 34010, 34011, 34012, 32835};
    EXPECT_EQ(offered, expected);
    ASSERT_TRUE(Pump([&] { return pList->m_nSortType == 3; })) << "the chosen command went through the frame";
    EXPECT_EQ(pList->m_group.m_nSortField, 5);
}

TEST_F(Routing, TheRoutersTableAnswersBeforeTheViewsHandlers)
{
    CChildView* v = View();
    // Market menus are list codes; their state requests leave them enabled.
    m_pFrame->SendCommand(33007);
    auto* pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_nSystemGroup, 1);
    for (UINT nID : {33007u, 34100u, 33150u, 61215u}) {
        CCmdUI ui = State(nID);
        EXPECT_FALSE(ui.IsEnableChanged()) << nID << " answered without action";
    }

    // One list page replaces another without a history entry; from a chart
    // page the history grows.
    const int nBefore = v->GetHistoryCount();
    m_pFrame->SendCommand(33200);
    EXPECT_EQ(v->GetHistoryCount(), nBefore);
    EXPECT_EQ(dynamic_cast<CStockListBlock*>(v->m_pBlock)->m_nSystemGroup, 12);
    EXPECT_EQ(dynamic_cast<CStockListBlock*>(v->m_pBlock)->m_nListSource, 10) << "F6 lights the 自选股 tab";
    v->RunKeyCommand("0600000");
    const int nWithChart = v->GetHistoryCount();
    m_pFrame->SendCommand(33200);
    EXPECT_EQ(v->GetHistoryCount(), nWithChart + 1);

    // The ranking command asks for a sector; cancelled, nothing is shown.
    CBlockBase* pBefore = v->m_pBlock;
    m_pFrame->SendCommand(33400);
    EXPECT_EQ(v->m_pBlock, pBefore);
    EXPECT_EQ(m_dialogs.back(), 3002u) << "the sector selection dialog";

    // Block ranges go to the current block's context commands.
    InputBlock* pBlock = Show();
    m_pFrame->SendCommand(34100);
    m_pFrame->SendCommand(32835);
    EXPECT_EQ(pBlock->m_contextCommands, (std::vector<UINT>{34100, 32835}));

    // While a tool drags, 33000 is no table entry: the screen stays.
    InputBlock capture;
    v->m_pCaptureBlock = &capture;
    m_pFrame->SendCommand(33000);
    EXPECT_EQ(v->m_pBlock, pBlock);
    v->m_pCaptureBlock = nullptr;
    m_pFrame->SendCommand(33000);
    EXPECT_NE(v->m_pBlock, pBlock) << "closed without the drag";
}

TEST_F(Routing, CommandsOfMissingSubsystemsAndGuestOnlyCommandsAreDisabled)
{
    // Screens and dialogs of the subsystems: the unusual-movement list, the
    // formula platform, the account book, the radar window, the F10 screen,
    // the headline lists, the broadcast popup, the composite page, the
    // multi-stock screen, the news home page with its columns, the trade
    // detail and the price table.
    for (UINT nID : {32946u, 33804u, 33802u, 32871u, 32826u, 33501u, 32880u, 32925u, 33003u, 32827u, 32972u,
                     32862u, 32863u})
        EXPECT_TRUE(State(nID).IsEnabled()) << nID;
    // The shared guest account has no screening, statistics or radar bars.
    theApp.m_strUser = "GuEsT";
    for (UINT nID : {32906u, 32802u, 32803u, 32810u, 32812u, 32822u, 33901u})
        EXPECT_FALSE(State(nID).IsEnabled()) << nID;
    theApp.m_strUser = "named";
    EXPECT_TRUE(State(32812).IsEnabled()) << "大盘人气指标 is a keyboard code for named users";
    // Built commands stay enabled; the update check only after a login.
    for (UINT nID : {32859u, 32857u, 33002u, 32818u, 32893u, 32897u})
        EXPECT_TRUE(State(nID).IsEnabled()) << nID;
    EXPECT_FALSE(State(ID_AUTO_UPGRADE).IsEnabled());
    m_pFrame->m_bUpdateEnabled = TRUE;
    EXPECT_TRUE(State(ID_AUTO_UPGRADE).IsEnabled());
    // A block command is enabled when the block says so.
    InputBlock* pBlock = Show();
    pBlock->m_nEnabled = 32821;
    EXPECT_TRUE(State(32821).IsEnabled());
    EXPECT_FALSE(State(32793).IsEnabled());
    // 海底火山 too: the K-line chart enables it, other blocks leave it grey.
    EXPECT_FALSE(State(32833).IsEnabled());
    pBlock->m_nEnabled = 32833;
    EXPECT_TRUE(State(32833).IsEnabled());
    // Unknown ids have no handler.
    EXPECT_FALSE(State(40000).IsEnabled());
}

TEST_F(Routing, TheGuestIsRefusedTheRadarBars)
{
    theApp.m_strUser = "guest";
    m_boxes.Clear();
    m_pFrame->SendCommand(33901);
    ASSERT_EQ(m_boxes.Count(), 1);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "您没有使用权限!");
}

TEST_F(Routing, TheFrameMenuIsOwnerDrawnWithItsPopupsAndStates)
{
    // The popups of the bar are owner-drawn menus; the fourth holds the
    // period and layout popups at 11 and 12.
    HMENU hAnalysis = platform_testing::OpenMenuBarPopup(m_pFrame.get(), 3);
    ASSERT_NE(hAnalysis, nullptr);
    auto* pAnalysis = dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent(hAnalysis));
    ASSERT_NE(pAnalysis, nullptr);
    EXPECT_TRUE(pAnalysis->m_bPopup);
    ASSERT_GT(pAnalysis->GetRecordCount(), 12);
    EXPECT_EQ(pAnalysis->GetItem(11)->m_strText, "分析周期 F8");
    EXPECT_EQ(pAnalysis->GetItem(12)->m_strText, "画面组合");
    ASSERT_NE(pAnalysis->GetItem(11)->m_pSubMenu, nullptr);
    EXPECT_EQ(pAnalysis->GetItem(11)->m_pSubMenu->GetItem(0)->m_nID, 34101);
    EXPECT_EQ(pAnalysis->GetItem(12)->m_pSubMenu->GetItem(5)->m_nID, 34126);
    // The Pellan indicators of the K-line chart and the replay bar.
    for (UINT nID : {32798u, 32793u, 32794u, 32796u, 32799u, 32800u, 32795u, 32833u, 32811u, 32813u, 32815u})
        EXPECT_NE(pAnalysis->FindCommand(nID), nullptr) << nID;
    // Items carry the toolbar's icons by command.
    EXPECT_EQ(pAnalysis->FindCommand(32859)->m_nImage, 6);
    EXPECT_EQ(pAnalysis->FindCommand(32925)->m_nImage, -1);

    // Opening the first popup asks each command's state: the update check
    // is greyed before a login.
    HMENU hSystem = platform_testing::OpenMenuBarPopup(m_pFrame.get(), 0);
    CMenu* pSystem = CMenu::FromHandlePermanent(hSystem);
    ASSERT_NE(pSystem, nullptr);
    int nUpgrade = -1;
    for (int i = 0; i < pSystem->GetMenuItemCount(); ++i)
        if (pSystem->GetMenuItemID(i) == ID_AUTO_UPGRADE) nUpgrade = i;
    ASSERT_GE(nUpgrade, 0);
    EXPECT_TRUE(pSystem->GetMenuState(static_cast<UINT>(nUpgrade), MF_BYPOSITION) & MF_GRAYED);
    EXPECT_TRUE(pSystem->GetMenuState(static_cast<UINT>(nUpgrade), MF_BYPOSITION) & MF_OWNERDRAW)
        << "items of a popup are owner-drawn";
    // The frame's enabling of the upgrade item by position (the after-login
    // work) finds it in the first popup only.
    EXPECT_TRUE(m_pFrame->EnableMenuCommand(0, ID_AUTO_UPGRADE));
    EXPECT_FALSE(m_pFrame->EnableMenuCommand(1, ID_AUTO_UPGRADE));
    // Once an upgrade was offered the item is enabled when the popup opens.
    m_pFrame->m_bUpdateEnabled = TRUE;
    hSystem = platform_testing::OpenMenuBarPopup(m_pFrame.get(), 0);
    pSystem = CMenu::FromHandlePermanent(hSystem);
    ASSERT_NE(pSystem, nullptr);
    EXPECT_FALSE(pSystem->GetMenuState(static_cast<UINT>(nUpgrade), MF_BYPOSITION) & MF_GRAYED);

    // The popup holding 我的桌面 draws its texts red.
    bool bRed = false;
    for (int i = 0; i < 12; ++i) {
        HMENU h = platform_testing::OpenMenuBarPopup(m_pFrame.get(), i);
        auto* p = dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent(h));
        if (p && p->FindCommand(32914)) bRed = p->m_crText == RGB(255, 0, 0);
    }
    EXPECT_TRUE(bRed);
}

TEST_F(Routing, TheReplayClockStepsWithinTheSessions)
{
    CChildView* v = View();
    struct Row
    {
        int nFrom, nDelta, nTo;
    };
    const Row rows[] = {{112500, 600, 130000}, {130500, -600, 113000}, {113500, -600, 112500},
                        {93500, -600, 93000},  {145500, 600, 150000},  {112950, 60, 130000}};
    for (const Row& r : rows) {
        v->m_nReplayTime = r.nFrom;
        v->StepReplayClock(r.nDelta);
        EXPECT_EQ(v->m_nReplayTime, r.nTo) << r.nFrom << " " << r.nDelta;
    }
    for (const auto& [nSpeed, nStep] : std::vector<std::pair<int, int>>{{1, 10}, {2, 60}, {10, 300}, {0, 10}}) {
        v->m_nReplaySpeed = nSpeed;
        v->SetReplayStep();
        EXPECT_EQ(v->m_nReplayStep, nStep) << nSpeed;
    }
    // The bar's speed steps: page down at 9 gives 10, page up at 2 gives 1,
    // the top is 10 and the bottom 1, a thumb drag changes nothing.
    EXPECT_EQ(CReplaySpeedBar::SpeedAfter(9, SB_PAGEDOWN, 0), 10);
    EXPECT_EQ(CReplaySpeedBar::SpeedAfter(2, SB_PAGEUP, 0), 1);
    EXPECT_EQ(CReplaySpeedBar::SpeedAfter(1, SB_LINEUP, 0), 1);
    EXPECT_EQ(CReplaySpeedBar::SpeedAfter(4, SB_TOP, 0), 10);
    EXPECT_EQ(CReplaySpeedBar::SpeedAfter(4, SB_BOTTOM, 0), 1);
    EXPECT_EQ(CReplaySpeedBar::SpeedAfter(4, SB_THUMBTRACK, 8), 4);
    EXPECT_EQ(CReplaySpeedBar::SpeedAfter(4, SB_THUMBPOSITION, 8), 8);
    // The bar's scroll bar sets the view's speed.
    CReplaySpeedBar& bar = m_pFrame->m_wndReplayBar;
    bar.m_nSpeed = 2;
    bar.m_speedBar.SendAction(SB_PAGEDOWN);
    EXPECT_EQ(v->m_nReplaySpeed, 4);
    EXPECT_EQ(v->m_nReplayStep, 120);

    // The replay commands: the jumps are disabled until the first ">".
    EXPECT_FALSE(State(IDC_REPLAY_BACK).IsEnabled());
    EXPECT_EQ(State(IDC_REPLAY_PLAY).GetText(), ">");
    InputBlock* pBlock = Show();
    v->m_nReplayTime = 100000;
    m_pFrame->SendCommand(IDC_REPLAY_PLAY);
    EXPECT_TRUE(v->m_bReplay);
    EXPECT_TRUE(v->m_bReplayTimer);
    EXPECT_EQ(State(IDC_REPLAY_PLAY).GetText(), "||");
    EXPECT_TRUE(State(IDC_REPLAY_BACK).IsEnabled());
    m_pFrame->SendCommand(IDC_REPLAY_FORWARD);
    EXPECT_EQ(v->m_nReplayTime, 101000);
    EXPECT_EQ(State(IDC_REPLAY_CLOCK).GetText(), "10:10:00");
    m_pFrame->SendCommand(IDC_REPLAY_PLAY);
    EXPECT_TRUE(v->m_bReplay) << "paused";
    EXPECT_FALSE(v->m_bReplayTimer);
    // A change of screen ends the replay.
    v->RunKeyCommand("61");
    EXPECT_FALSE(v->m_bReplay);
    static_cast<void>(pBlock);
}

// The replay bar is worked with the mouse: after a click on one of its
// buttons (which a window manager may answer by focusing the bar) the keys
// still reach the view, so Escape leaves the replay; like the other floating
// bars it has no task-bar button.
TEST_F(Routing, TheReplayBarHandsItsKeysToTheView)
{
    CChildView* v = View();
    InputBlock* pBlock = Show();
    CReplaySpeedBar& bar = m_pFrame->m_wndReplayBar;
    ASSERT_TRUE(bar.IsWindow());
    QWidget* w = bar.GetSafeHwnd();
    EXPECT_EQ(w->windowType(), Qt::Tool);
    EXPECT_TRUE(platform_detail::IsKeptOffTaskbar(w));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    v->m_nReplayTime = 100000;
    m_pFrame->SendCommand(IDC_REPLAY_PLAY);
    ASSERT_TRUE(v->m_bReplay);
    bar.ShowWindow(SW_SHOWNA);
    CWnd* pForward = bar.GetDlgItem(IDC_REPLAY_FORWARD);
    ASSERT_NE(pForward, nullptr);
    EXPECT_EQ(pForward->GetSafeHwnd()->focusPolicy(), Qt::NoFocus);
    static_cast<CButton*>(pForward)->Click();
    EXPECT_EQ(v->m_nReplayTime, 101000) << "the click still works the replay";
    // Keys reaching the bar (or the button under the pointer) go to the view.
    // Escape closes the screen, and the block with it.
    std::vector<UINT> keys;
    pBlock->m_pKeyLog = &keys;
    for (QWidget* pTarget : {w, pForward->GetSafeHwnd()}) {
        keys.clear();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &press);
        EXPECT_EQ(keys, std::vector<UINT>{VK_ESCAPE});
        if (!v->m_bReplay) break;
    }
    EXPECT_FALSE(v->m_bReplay) << "Escape left the replay";
    EXPECT_FALSE(bar.IsWindowVisible());
}

}  // namespace

namespace {

// The tab strip of a list page as the view draws it: every drawn tab is the
// one a click on it selects, to the last one.
// A sector file of each folder a tab's menu lists.
void WriteSectorFiles()
{
    const std::string blk("\x01\0\0\0\xC0\x27\x09\0", 8);  // one member, 600000
    const std::string bil("\xE9\x1F\x0F\0", 4);                // 991209
    for (const char* pszFile : {"Group\\001行业板块\\001银行240102.BLK", "Group\\002地域板块\\001上海240102.BLK",
                                "Group\\003概念板块\\001新能源240102.BLK"}) {
        const CString strPath = GetAppFolder() + pszFile;
        CreateDirectory(strPath.Left(strPath.ReverseFind('\\')));
        ASSERT_TRUE(SaveFileAtomically(strPath, blk)) << pszFile;
    }
    CreateDirectory(GetAppFolder() + "Group\\板块指数");
    ASSERT_TRUE(SaveFileAtomically(GetAppFolder() + "Group\\板块指数\\001行业指数.BIL", bil));
}

TEST_F(Routing, EveryDrawnTabIsTheTabAClickSelects)
{
  WriteSectorFiles();
  for (const int nWidth : {1280, 1024, 960, 800}) {
    SCOPED_TRACE(nWidth);
    CChildView* v = View();
    DefaultColorScheme(g_colorTable);
    v->MoveWindow(0, 0, nWidth, TOOLBAR_HEIGHT + 900);
    ASSERT_TRUE(Pump([&] { return v->m_rcClient.Width() == nWidth; }));
    v->RunKeyCommand("61");
    auto* pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
    ASSERT_NE(pList, nullptr);
    v->Invalidate(FALSE);
    v->UpdateWindow();
    const int nShown = static_cast<int>(std::count(pList->m_abTabShown.begin(), pList->m_abTabShown.end(), 1));

    // The tabs' edges in the strip as drawn: columns of the outline colour
    // (read again after each click, as a chosen sector renames its tab).
    const int y = pList->m_rcTabs.top + pList->m_rcTabs.Height() / 2;
    auto drawnEdges = [&] {
        const QImage& image = v->GetBackingImage()->GetImage();
        const COLORREF crLine = g_colorTable[COLORIDX_LIST_FRAME];
        std::vector<int> edges;
        for (int x = pList->m_rcTabs.left; x < pList->m_rcTabs.right && x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) == GetRValue(crLine) && qGreen(c) == GetGValue(crLine) && qBlue(c) == GetBValue(crLine) &&
                (edges.empty() || x > edges.back() + 3))
                edges.push_back(x);
        }
        return edges;
    };
    // The first entry of a tab's menu is chosen.
    blocks_testing::SetMenuTrackHook([](const CMenuEx& menu, CPoint) -> UINT { return menu.GetMenuItemID(0); });
    for (int i = 0; i < nShown; ++i) {
        // The drawn tabs in order (a tab too wide for the strip is left out).
        std::vector<int> shownTabs;
        for (size_t j = 0; j < pList->m_abTabShown.size(); ++j)
            if (pList->m_abTabShown[j]) shownTabs.push_back(static_cast<int>(j));
        if (i >= static_cast<int>(shownTabs.size())) break;
        const int nTab = shownTabs[static_cast<size_t>(i)];
        const std::vector<int> edges = drawnEdges();
        ASSERT_GE(edges.size(), shownTabs.size() + 1);
        const int x = (edges[static_cast<size_t>(i)] + edges[static_cast<size_t>(i + 1)]) / 2;
        pList->LButtonUp(CPoint(x, y));
        pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
        ASSERT_NE(pList, nullptr);
        EXPECT_EQ(pList->m_nListSource, nTab) << "the click in the middle of drawn tab " << nTab;
        v->Invalidate(FALSE);
        v->UpdateWindow();
    }
    blocks_testing::SetMenuTrackHook(nullptr);
    v->RunKeyCommand("61");
  }
}

}  // namespace

namespace {

// A tab whose menu is empty or dismissed leaves the list and its tab as they
// were; the 自选股 tab without sectors of the user's own shows his 自选股.
TEST_F(Routing, TabsWithoutAChoiceKeepTheListAndTheSelfTabAlwaysOpens)
{
    CChildView* v = View();
    DefaultColorScheme(g_colorTable);
    v->MoveWindow(0, 0, 1280, TOOLBAR_HEIGHT + 900);
    ASSERT_TRUE(Pump([&] { return v->m_rcClient.Width() == 1280; }));
    v->RunKeyCommand("61");
    auto* pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
    ASSERT_NE(pList, nullptr);
    v->Invalidate(FALSE);
    v->UpdateWindow();
    const int nSource = pList->m_nListSource;
    const CString strGroup = pList->m_group.m_strName;
    auto clickTab = [&](int nTab) {
        int x = pList->m_rcTabs.left + 1;
        for (int j = 0; j < nTab; ++j) x += pList->m_arTabWidths[static_cast<size_t>(j)];
        pList->LButtonUp(CPoint(x + pList->m_arTabWidths[static_cast<size_t>(nTab)] / 2,
                                pList->m_rcTabs.top + pList->m_rcTabs.Height() / 2));
    };
    int nTracked = 0;
    blocks_testing::SetMenuTrackHook([&](const CMenuEx&, CPoint) -> UINT {
        ++nTracked;
        return 0;
    });
    for (int nTab : {0, 6, 7, 8, 9}) {
        clickTab(nTab);
        EXPECT_EQ(pList->m_nListSource, nSource) << "tab " << nTab;
        EXPECT_EQ(pList->m_group.m_strName, strGroup) << "tab " << nTab;
    }
    EXPECT_EQ(nTracked, 1) << "only the market tab had entries to show";

    // No sector files of the user's own.
    std::vector<CString> own;
    ListGroups(SELF_GROUP_CLASS, own);
    ASSERT_TRUE(own.empty());
    clickTab(10);
    blocks_testing::SetMenuTrackHook(nullptr);
    EXPECT_EQ(pList->m_nListSource, 10);
    EXPECT_EQ(pList->m_group.m_strClass, SELF_GROUP_CLASS);
    EXPECT_EQ(pList->m_group.m_strName, "自选股");
}

}  // namespace

namespace {

// The toolbar block's row: 32-pixel buttons with three separators, the
// hidden ones left out, the tips, and the buttons' actions.
TEST_F(Routing, ToolbarButtonsSitInTheirRowAndRunTheirCommands)
{
    auto* pBar = dynamic_cast<CToolBarBlock*>(View()->m_toolBarBlock.get());
    ASSERT_NE(pBar, nullptr);
    pBar->SetRect(0, 0, 1280, 32);
    const int lefts[TOOLBAR_BUTTON_COUNT] = {0,   32,  64,  96,  128, 164, 200, 232, 264, 296,
                                             328, 360, 392, -1,  428, 460, 492, -1,  -1,  -1};
    for (int i = 0; i < TOOLBAR_BUTTON_COUNT; ++i) {
        EXPECT_EQ(CToolBarBlock::IsHidden(i), lefts[i] < 0) << i;
        if (lefts[i] >= 0) {
            EXPECT_EQ(pBar->m_buttons[i].m_rect.left, lefts[i]) << i;
        }
    }
    EXPECT_EQ(pBar->m_rcSeparators[0].left, 162);
    EXPECT_EQ(pBar->m_rcSeparators[1].left, 198);
    EXPECT_EQ(pBar->m_rcSeparators[2].left, 426);

    std::vector<CString> lines;
    pBar->GetTipLines(128 + 16, 16, &lines);
    EXPECT_EQ(lines, std::vector<CString>{"自选股(F6)"});

    // 自选股 runs its keyboard code; the back button goes home from a list.
    pBar->LButtonUp(CPoint(128 + 16, 16));
    ASSERT_NE(dynamic_cast<CStockListBlock*>(View()->m_pBlock), nullptr);
    EXPECT_EQ(dynamic_cast<CStockListBlock*>(View()->m_pBlock)->m_group.m_strName, "自选股");
    pBar->LButtonUp(CPoint(16, 16));
    EXPECT_EQ(View()->m_pBlock, nullptr);
    EXPECT_TRUE(theApp.m_bHomeMode);
    // A command number without a button.
    const size_t nBoxes = m_boxes.Texts().size();
    pBar->RunButton(19);
    ASSERT_EQ(m_boxes.Texts().size(), nBoxes + 1);
    EXPECT_EQ(m_boxes.Texts().back(), "未定义功能！");
}

}  // namespace
