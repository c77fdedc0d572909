// The tool dialogs open from the main frame's and the view's commands, and
// typing a letter or digit over the view opens the keyboard wizard, whose
// choice the view runs.
#include <algorithm>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "AppFolderFixture.h"
#include "ShellTestSupport.h"
#include "app/FloatingPlacement.h"
#include "app/MainFrame.h"
#include "app/StockApp.h"
#include "app/SubsystemHooks.h"
#include "app/ToolBarBlock.h"
#include "charts/history/HisPic.h"
#include "charts/history/TechPic.h"
#include "data/DataTables.h"
#include "blocks/BlockHost.h"
#include "dialogs/AppearanceDlg.h"
#include "dialogs/DetectDlg.h"
#include "dialogs/GroupDefineDlg.h"
#include "dialogs/GroupStageStatDlg.h"
#include "dialogs/KeyWizardDlg.h"
#include "dialogs/SmallDlgs.h"
#include "dialogs/StockPickDlg.h"
#include "dialogs/TradeCalcDlg.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "formula_ui/FormulaEditDlg.h"
#include "formula_ui/FormulaPlatformDlg.h"
#include "pages/ButtonBarBlock.h"
#include "platform/File.h"
#include "platform/Profile.h"

using namespace shelltest;

namespace {

class ToolDialogsWiring : public ShellFixture
{
protected:
    void Open()
    {
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
        m_dialogs.clear();
    }
};

TEST_F(ToolDialogsWiring, FrameAndViewCommandsOpenTheirDialogs)
{
    Open();
    CTime start, end;
    m_onDialog = [&](CDialog* p) {
        if (auto* pStage = dynamic_cast<CGroupStageStatDlg*>(p)) {
            start = pStage->m_startTime;
            end = pStage->m_endTime;
        }
        if (p->IsModal()) p->EndDialog(IDCANCEL);
    };
    const struct
    {
        UINT nCommand;
        UINT nDialog;
    } cases[] = {
        {33801, CGroupDefineDlg::IDD},         {32814, CAppearanceDlg::IDD},
        {32788, CAboutDlg::IDD},                       {32810, CGroupStageStatDlg::IDD},
        {33980, CCostCalcDlg::IDD},                {33981, CSellCalcDlg::IDD},
    };
    for (const auto& c : cases) {
        m_dialogs.clear();
        m_pFrame->SendCommand(c.nCommand);
        EXPECT_EQ(m_dialogs, std::vector<UINT>{c.nDialog}) << c.nCommand;
    }
    // The statistics run from 1 January of the trading date's year.
    EXPECT_EQ(start.GetMonth(), 1);
    EXPECT_EQ(start.GetDay(), 1);
    EXPECT_EQ(start.GetYear(), end.GetYear());
}

TEST_F(ToolDialogsWiring, DetectorsWithoutADatabaseSayItAndClose)
{
    Open();
    m_pFrame->SendCommand(32837);
    EXPECT_TRUE(m_boxes.Shown("初始化数据库错误!"));
    // A second command makes a new one.
    m_boxes.Clear();
    m_pFrame->SendCommand(32840);
    EXPECT_TRUE(m_boxes.Shown("初始化数据库错误!"));
}

TEST_F(ToolDialogsWiring, TypingOverTheViewOpensTheWizardWithTheCharacter)
{
    Open();
    CString typed;
    int nGap = -1;
    m_onDialog = [&](CDialog* p) {
        if (auto* pWizard = dynamic_cast<CKeyWizardDlg*>(p)) {
            typed = pWizard->m_edit.GetWindowText();
            nGap = pWizard->m_nBottomGap;
            EXPECT_FALSE(pWizard->m_bStockOnly);
        }
        if (p->IsModal()) p->EndDialog(IDCANCEL);
    };
    View()->CharInput('k');
    EXPECT_EQ(m_dialogs, std::vector<UINT>{CKeyWizardDlg::IDD});
    EXPECT_EQ(typed, CString("K"));
    EXPECT_EQ(nGap, 2 * View()->m_sizeChar.cy);
    // Other characters open nothing.
    m_dialogs.clear();
    View()->CharInput(',');
    EXPECT_TRUE(m_dialogs.empty());
}

// A new text drawing tool asks the view for its text: the one-line popup
// opens with its bottom-left corner at the tool's point, Enter hands the text
// back and Escape drops it.
TEST_F(ToolDialogsWiring, TheTextToolGetsItsTextFromTheInputPopup)
{
    Open();
    CBlockHost* pHost = GetBlockHost();
    ASSERT_NE(pHost, nullptr);
    CRect rcShown;
    m_onDialog = [&](CDialog* p) {
        ASSERT_NE(dynamic_cast<CTextInputDlg*>(p), nullptr);
        p->GetWindowRect(&rcShown);
        p->SetDlgItemText(CTextInputDlg::IDC_TEXT, "突破口");
        p->SendMessage(WM_COMMAND, IDOK, 0);
    };
    CString strText;
    EXPECT_TRUE(pHost->InputToolText(CPoint(300, 400), strText));
    EXPECT_EQ(strText, CString("突破口"));
    EXPECT_EQ(m_dialogs, std::vector<UINT>{CTextInputDlg::IDD});
    // It stands on the point: its left edge there, the point on its lower
    // border (the frame the platform reports after the move may add a few
    // pixels below).
    EXPECT_EQ(rcShown.left, 300);
    EXPECT_LT(rcShown.top, 400);
    EXPECT_GE(rcShown.bottom, 400);
    EXPECT_LE(rcShown.bottom, 400 + 8) << rcShown.top << " " << rcShown.bottom;

    m_onDialog = [](CDialog* p) { p->SendMessage(WM_COMMAND, IDCANCEL, 0); };
    strText.Empty();
    EXPECT_FALSE(pHost->InputToolText(CPoint(300, 400), strText));
    EXPECT_TRUE(strText.IsEmpty());
}

// The charts' "画线工具" shows and hides the frame's drawing-tool bar, whose
// buttons pick the tools.
TEST_F(ToolDialogsWiring, TheChartsShowTheFramesDrawingToolBar)
{
    Open();
    CBlockHost* pHost = GetBlockHost();
    ASSERT_NE(pHost, nullptr);
    ASSERT_TRUE(m_pFrame->m_wndDrawToolBar.IsWindow());
    EXPECT_FALSE(pHost->IsDrawToolBarVisible());
    pHost->ShowDrawToolBar(TRUE);
    EXPECT_TRUE(m_pFrame->m_wndDrawToolBar.IsWindowVisible());
    EXPECT_TRUE(pHost->IsDrawToolBarVisible());
    pHost->ShowDrawToolBar(FALSE);
    EXPECT_FALSE(m_pFrame->m_wndDrawToolBar.IsWindowVisible());
    EXPECT_FALSE(pHost->IsDrawToolBarVisible());

    // Each of the nineteen icons names its tool when the pointer rests on it.
    const CToolBar& bar = m_pFrame->m_wndDrawToolBar;
    ASSERT_EQ(bar.GetButtonCount(), 19);
    const struct { int nIndex; UINT nID; const char* pszTip; } tips[] = {
        {1, 33952, "速度阻力线"}, {2, 33953, "甘氏线"}, {5, 33956, "平行线"}, {9, 33960, "线性回归"},
        {13, 33964, "费波拉契线"}, {14, 33965, "文字工具"}, {17, 33968, "费波拉契圆弧"}, {18, 33969, "删除画线"}};
    for (const auto& t : tips) {
        EXPECT_EQ(bar.GetItemID(t.nIndex), t.nID);
        EXPECT_EQ(bar.GetButtonTip(t.nIndex), CString(t.pszTip)) << t.nIndex;
    }
    for (int i = 0; i < bar.GetButtonCount(); ++i) EXPECT_FALSE(bar.GetButtonTip(i).IsEmpty()) << i;
}

// The main toolbar's exit button shows the borderless question; 取消 only
// hides it, 确定 closes the frame as its own exit question's Yes does.
TEST_F(ToolDialogsWiring, TheToolbarExitButtonAsksInItsPopup)
{
    Open();
    auto* pBar = dynamic_cast<CToolBarBlock*>(View()->m_toolBarBlock.get());
    ASSERT_NE(pBar, nullptr);
    m_onDialog = [](CDialog*) {};  // the popup stays up
    pBar->RunButton(18);
    ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
    EXPECT_EQ(m_dialogs, std::vector<UINT>{CExitConfirmDlg::IDD});
    CExitConfirmDlg* pDlg = pBar->m_pExitDlg.get();
    ASSERT_NE(pDlg, nullptr);
    EXPECT_TRUE(pDlg->IsWindowVisible());
    EXPECT_EQ(pDlg->m_block.m_strMessage, CString("确定要退出系统吗？"));
    EXPECT_EQ(pDlg->m_block.m_strTitle, CString("TavrinOrleskV2.0证券平台"));
    EXPECT_EQ(pDlg->m_nMode, 0);

    // A press and a release, as a user's click reaches the popup.
    auto click = [&](const CRect& rc) {
        QWidget* w = pDlg->GetSafeHwnd();
        const QPointF local(rc.CenterPoint().x, rc.CenterPoint().y);
        QMouseEvent press(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, w->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    click(pDlg->m_block.m_btnRight.m_rect);
    ASSERT_TRUE(Pump([&] { return !pDlg->IsWindowVisible(); })) << "取消 hides the question";
    PumpFor(50);
    EXPECT_TRUE(m_pFrame->IsWindow());

    // The next press shows the same popup again.
    pBar->RunButton(18);
    EXPECT_EQ(pBar->m_pExitDlg.get(), pDlg);
    EXPECT_TRUE(pDlg->IsWindowVisible());
    // The frame ends here without ending the test's event loop.
    theApp.m_pMainWnd = nullptr;
    click(pDlg->m_block.m_btnLeft.m_rect);
    EXPECT_TRUE(Pump([&] { return !m_pFrame->IsWindow(); })) << "确定 closes the frame";
    EXPECT_FALSE(pDlg->IsWindowVisible());
}

// The status strip's index menu entry 111111 shows the frame's one stock
// picker.
TEST_F(ToolDialogsWiring, TheStripOpensTheStockPickerOnce)
{
    Open();
    m_onDialog = [](CDialog*) {};
    CBlockHost* pHost = GetBlockHost();
    ASSERT_NE(pHost, nullptr);
    pHost->ShowStockPicker();
    ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
    EXPECT_EQ(m_dialogs, std::vector<UINT>{CStockPickDlg::IDD});
    pHost->ShowStockPicker();
    PumpFor(50);
    EXPECT_EQ(m_dialogs.size(), 1u) << "made once, shown again";
}

}  // namespace

// The radar bars and the drawing bar open inside the main window, each
// beside those already open: two bars never share a spot, and none reaches
// past the window's edge (one wider than the restored window starts at its
// left edge).
TEST_F(ToolDialogsWiring, FloatingBarsOpenInsideTheWindowBesideEachOther)
{
    Open();
    CBlockHost* pHost = GetBlockHost();
    ASSERT_NE(pHost, nullptr);
    for (const BOOL bMaximized : {TRUE, FALSE}) {
        if (m_pFrame->m_bMaximized != bMaximized) m_pFrame->ToggleWindowSize();
        QApplication::sendPostedEvents();
        const CRect rcMain = MainClientOnScreen();
        ASSERT_FALSE(rcMain.IsRectEmpty());
        SCOPED_TRACE(bMaximized ? "maximised" : "restored");
        ASSERT_TRUE(ToggleRadarBar(2));
        ASSERT_TRUE(ToggleRadarBar(4));
        pHost->ShowDrawToolBar(TRUE);
        std::vector<const CWnd*> shown;
        ShownFloatingBars(shown);
        ASSERT_EQ(shown.size(), 3u);
        std::vector<CRect> rects;
        int nWide = 0;
        for (const CWnd* p : shown) {
            CRect rc;
            p->GetWindowRect(&rc);
            rects.push_back(rc);
            SCOPED_TRACE(std::to_string(rc.left) + "," + std::to_string(rc.top) + " " + std::to_string(rc.Width()) +
                         "x" + std::to_string(rc.Height()) + " in " + std::to_string(rcMain.left) + "," +
                         std::to_string(rcMain.top) + " " + std::to_string(rcMain.Width()) + "x" +
                         std::to_string(rcMain.Height()));
            EXPECT_GE(rc.top, rcMain.top);
            EXPECT_LE(rc.bottom, rcMain.bottom);
            EXPECT_GE(rc.left, rcMain.left);
            if (rc.Width() <= rcMain.Width()) EXPECT_LE(rc.right, rcMain.right);
            else ++nWide;
        }
        if (nWide == 0) {
            for (size_t a = 0; a < rects.size(); ++a)
                for (size_t b = a + 1; b < rects.size(); ++b) {
                    CRect rcBoth;
                    EXPECT_FALSE(rcBoth.IntersectRect(rects[a], rects[b])) << a << " over " << b;
                }
        } else {
            // The radar bars at least never cover each other.
            CRect rcBoth;
            EXPECT_FALSE(rcBoth.IntersectRect(rects[0], rects[1])) << rects[0].top << "-" << rects[0].bottom << " " << rects[1].top << "-" << rects[1].bottom;
        }
        ToggleRadarBar(0);
        pHost->ShowDrawToolBar(FALSE);
    }
}

// 修改 in the formula platform (系统 > 公式平台) renames VOL to AVOL: the
// K-line charts of three stocks and the stock page's indicator bar follow at
// once, the stack kept in the settings and the bar's file name AVOL, and
// after a restart every chart shows AVOL. With the settings read-only the
// rename is told while the platform is still open and lands nowhere: the
// list, the charts, the bar and every file keep VOL.
TEST_F(ToolDialogsWiring, ARenameInTheFormulaPlatformReachesEveryChartOrNone)
{
    for (const BOOL bReadOnly : {FALSE, TRUE}) {
        SCOPED_TRACE(bReadOnly ? "settings read-only" : "settings writable");
        m_boxes.Clear();
        CFormulaList& list = GetDataTables().GetFormulas();
        list.ClearFormulas();
        list.AddBuiltinFormulas();
        auto* pVol = new CIndicatorDef;
        pVol->m_strName = "VOL";
        pVol->m_strDesc = "成交量";
        pVol->m_bStored = 1;
        pVol->AddLine("VOLUME", "VOL", 2);
        ASSERT_GE(list.AddFormula(pVol), 0);
        WriteIni("[HisPic]\r\nChartNum=4\r\nChart1=SMX\r\nChart2=NDB\r\nChart3=XDT\r\nChart4=VOL\r\n");
        ASSERT_TRUE(SaveFileAtomically(".\\Group\\DefaultZB.txt", "SMX\r\nVOL\r\n"));
        auto panes = [](const CHisPic& chart) {
            std::vector<CString> names;
            for (const CTechPic* p : chart.m_charts) names.push_back(p->m_strIndicator + (p->m_pIndicator ? "" : "!"));
            return names;
        };
        auto chartOf = [](int nCode) {
            auto chart = std::make_unique<CHisPic>();
            chart->SetStockId(nCode);
            chart->Init();
            return chart;
        };
        std::vector<std::unique_ptr<CHisPic>> charts;
        for (int nCode : {600007, 600000, 600010}) charts.push_back(chartOf(nCode));
        ASSERT_EQ(panes(*charts[0]), (std::vector<CString>{"SMX", "NDB", "XDT", "VOL"}));
        CButtonBarBlock bar(BAR_KIND_INDICATOR);
        ASSERT_EQ(bar.Captions(), (std::vector<CString>{"SMX", "VOL"}));
        std::unique_ptr<ScopedWriteFault> readOnly;
        if (bReadOnly) readOnly = std::make_unique<ScopedWriteFault>(WriteFault::ReadOnlyFile, m_dir.file("TVORK.ini"));

        std::vector<CString> toldWhileOpen;
        m_onDialog = [&](CDialog* p) {
            auto press = [p](int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); };
            if (auto* pPlatform = dynamic_cast<CFormulaPlatformDlg*>(p)) {
                int nRow = 0;
                while (nRow < list.GetCount() && list.GetAt(nRow)->m_strName != "VOL") ++nRow;
                pPlatform->m_list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                QApplication::processEvents();
                press(CFormulaPlatformDlg::IDC_MODIFY);
                toldWhileOpen = m_boxes.Texts();
                press(IDOK);
            } else if (dynamic_cast<CFormulaEditDlg*>(p)) {
                p->GetDlgItem(CFormulaEditDlg::IDC_NAME)->SetWindowText("AVOL");
                press(IDOK);
            } else {
                p->EndDialog(IDCANCEL);
            }
        };
        EXPECT_TRUE(RunFormulaPlatform(nullptr));
        readOnly.reset();
        const char* pszNow = bReadOnly ? "VOL" : "AVOL";
        EXPECT_EQ(toldWhileOpen, bReadOnly ? std::vector<CString>{"保存设置出错，操作失败！"} : std::vector<CString>{});
        EXPECT_EQ(m_boxes.Texts(), toldWhileOpen);
        const std::vector<CString> after = {"SMX", "NDB", "XDT", pszNow};
        for (const auto& chart : charts) EXPECT_EQ(panes(*chart), after) << chart->m_nStockId;
        EXPECT_EQ(bar.Captions(), (std::vector<CString>{"SMX", pszNow}));
        char buf[100] = {};
        GetPrivateProfileString("HisPic", "Chart4", "", buf, sizeof(buf), "TVORK.ini");
        EXPECT_EQ(CString(buf), pszNow);
        std::string buttons;
        ASSERT_TRUE(ReadWholeFile(".\\Group\\DefaultZB.txt", buttons));
        EXPECT_EQ(buttons, std::string("SMX\r\n") + pszNow + "\r\n");

        // A restart: the formula file (written by 确认) and the settings read
        // again.
        charts.clear();
        list.ClearFormulas();
        list.LoadFormulas();
        for (int nCode : {600007, 600000, 600010}) EXPECT_EQ(panes(*chartOf(nCode)), after) << nCode;
        // A bar built anew lists its buttons in the formula list's order.
        std::vector<CString> rebuilt = CButtonBarBlock(BAR_KIND_INDICATOR).Captions();
        std::sort(rebuilt.begin(), rebuilt.end());
        EXPECT_EQ(rebuilt, bReadOnly ? (std::vector<CString>{"SMX", "VOL"}) : (std::vector<CString>{"AVOL", "SMX"}));
    }
}

// A new user's stock page has no button file: its indicator bar shows the ten
// defaults. MACD renamed MACD2 in the formula platform keeps its button after
// a restart (the file now holds the defaults under their names); with the
// disk full the rename is told and lands nowhere, no file left behind.
TEST_F(ToolDialogsWiring, ARenameOfADefaultButtonLastsWithoutAButtonFile)
{
    for (const BOOL bDiskFull : {FALSE, TRUE}) {
        SCOPED_TRACE(bDiskFull ? "disk full" : "room");
        m_boxes.Clear();
        DeleteFile(".\\Group\\DefaultZB.txt");
        CFormulaList& list = GetDataTables().GetFormulas();
        list.ClearFormulas();
        list.AddBuiltinFormulas();
        for (const char* pszName : {"KDJ", "MACD"}) {
            auto* pDef = new CIndicatorDef;
            pDef->m_strName = pszName;
            pDef->m_bStored = 1;
            pDef->AddLine("X", "CLOSE", 2);
            ASSERT_GE(list.AddFormula(pDef), 0);
        }
        ASSERT_TRUE(list.SaveFormulas());
        CButtonBarBlock bar(BAR_KIND_INDICATOR);
        ASSERT_EQ(bar.Captions(), (std::vector<CString>{"KDJ", "MACD"}));

        m_onDialog = [&](CDialog* p) {
            auto press = [p](int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); };
            if (auto* pPlatform = dynamic_cast<CFormulaPlatformDlg*>(p)) {
                int nRow = 0;
                while (nRow < list.GetCount() && list.GetAt(nRow)->m_strName != "MACD") ++nRow;
                pPlatform->m_list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                QApplication::processEvents();
                if (bDiskFull) platform_testing::FailWritesAfter(0);
                press(CFormulaPlatformDlg::IDC_MODIFY);
                platform_testing::ClearWriteFailure();
                press(IDOK);
            } else if (dynamic_cast<CFormulaEditDlg*>(p)) {
                p->GetDlgItem(CFormulaEditDlg::IDC_NAME)->SetWindowText("MACD2");
                press(IDOK);
            } else {
                p->EndDialog(IDCANCEL);
            }
        };
        EXPECT_TRUE(RunFormulaPlatform(nullptr));
        const char* pszNow = bDiskFull ? "MACD" : "MACD2";
        EXPECT_EQ(m_boxes.Texts(), bDiskFull ? std::vector<CString>{"保存设置出错，操作失败！"} : std::vector<CString>{});
        EXPECT_EQ(bar.Captions(), (std::vector<CString>{"KDJ", pszNow}));
        EXPECT_EQ(FileExists(".\\Group\\DefaultZB.txt"), !bDiskFull);

        // A restart: the formula file read again, the bar built anew.
        list.ClearFormulas();
        list.LoadFormulas();
        ASSERT_NE(list.FindFormula(pszNow), nullptr);
        EXPECT_EQ(CButtonBarBlock(BAR_KIND_INDICATOR).Captions(), (std::vector<CString>{"KDJ", pszNow}));
    }
}
