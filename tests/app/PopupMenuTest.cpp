// The program's popup menus as a user meets them: each is opened through the
// window it belongs to and shown by the platform's real menu; the test reads
// the items' states in the open menu, takes one with Enter and checks that
// the command reached the handler it names.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <optional>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include "PopupDriver.h"
#include "PortfolioTestSupport.h"
#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "app/StockApp.h"
#include "blocks/StockListBlock.h"
#include "charts/draw/DrawToolBlock.h"
#include "pages/PicBlock.h"
#include "platform/Controls.h"
#include "platform/Gbk.h"
#include "platform/Menu.h"
#include "platform/Wnd.h"
#include "portfolio/CashDlg.h"
#include "portfolio/PortfolioDlg.h"

using namespace shelltest;
using testsupport::PopupRun;
using testsupport::RunPopup;

namespace {

std::vector<UINT> Greyed(const PopupRun& run)
{
    std::vector<UINT> out;
    for (const testsupport::PopupItem& item : run.items)
        if (!item.bEnabled) out.push_back(item.nID);
    return out;
}

class PopupMenus : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        testsupport::AddStock(600000, "浦发银行");
        ASSERT_NE(MakeFrameAfterLogin(), 0u);
    }
    // A click on the view's block area.
    void ClickView(Qt::MouseButton button)
    {
        CChildView* v = View();
        Click(v->GetSafeHwnd(), QPoint(v->m_rcBlock.left + 100, v->m_rcBlock.top + 100), button);
    }
    // A right click there, which opens a menu.
    PopupRun RightClickView(UINT nChoose)
    {
        return RunPopup([&] { ClickView(Qt::RightButton); }, nChoose);
    }
};

// The account book's ledger: the popup is the book's, not the main frame's.
// Its two items are enabled there, and each acts as the button of its name.
TEST_F(PopupMenus, TheLedgerPopupOffersModifyAndDeleteToTheBook)
{
    using namespace portfolio_test;
    std::vector<AccountRecord> records;
    for (int i = 1; i <= 3; ++i) {
        records.push_back(Record(OP_DEPOSIT, 20100103 + i, "", 0, 0, 0, 0, i * 1000.0));
        records.back().sequence = i;
    }
    WriteAccount("a", records);
    CPortfolioDlg book(m_pFrame.get());
    book.m_strAccount = "a";
    std::vector<PopupRun> runs;
    int nModifyDialogs = 0;
    QPoint ptClicked;
    m_onDialog = [&](CDialog* p) {
        if (dynamic_cast<CDepositDlg*>(p)) {
            ++nModifyDialogs;
            p->EndDialog(IDCANCEL);
            return;
        }
        auto* pBook = dynamic_cast<CPortfolioDlg*>(p);
        if (!pBook) {
            ADD_FAILURE() << "unexpected dialog " << p->GetTemplateID();
            p->EndDialog(IDCANCEL);
            return;
        }
        auto* pList = dynamic_cast<QTreeWidget*>(pBook->m_pListLedger->GetSafeHwnd());
        ASSERT_NE(pList, nullptr);
        ASSERT_EQ(pList->topLevelItemCount(), 3);
        const QPoint ptRow = pList->visualItemRect(pList->topLevelItem(0)).center();
        ptClicked = pList->viewport()->mapToGlobal(ptRow);
        // 修改 on the first row opens its deposit for editing.
        Click(pList->viewport(), ptRow, Qt::LeftButton);
        runs.push_back(RunPopup([&] { Click(pList->viewport(), ptRow, Qt::RightButton); }, CPortfolioDlg::IDC_MODIFY));
        Pump([&] { return nModifyDialogs == 1; });
        // 删除 asks, and the row goes.
        m_boxes.Clear();
        m_boxes.QueueAnswer(IDYES);
        runs.push_back(RunPopup([&] { Click(pList->viewport(), ptRow, Qt::RightButton); }, CPortfolioDlg::IDC_DELETE));
        Pump([&] { return pList->topLevelItemCount() == 2; });
        pBook->EndDialog(IDCANCEL);
    };
    book.DoModal();
    ASSERT_EQ(runs.size(), 2u);
    for (const PopupRun& run : runs) {
        ASSERT_EQ(run.nShown, 1);
        ASSERT_EQ(run.items.size(), 2u);
        EXPECT_EQ(run.items[0].nID, 1007u);
        EXPECT_EQ(run.items[0].strText, QStringLiteral(u"修改"));
        EXPECT_EQ(run.items[1].nID, 1008u);
        EXPECT_EQ(run.items[1].strText, QStringLiteral(u"删除"));
        EXPECT_EQ(Greyed(run), std::vector<UINT>{}) << "nothing greys the book's own commands";
        EXPECT_TRUE(run.bChosen);
        // The menu opens at the pointer, not a header's height above it.
        EXPECT_EQ(run.ptShown, ptClicked) << "shown at " << run.ptShown.x() << "," << run.ptShown.y() << ", clicked at "
                                          << ptClicked.x() << "," << ptClicked.y();
    }
    EXPECT_EQ(nModifyDialogs, 1);
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"请确认是否删除第1号操作记录？"});
    EXPECT_EQ(ReadAccount("a").size(), 2u);
}

// The view's context menu on a quote list: the list's own items, all enabled
// by the frame's update pass; the choice goes through the frame to the list.
TEST_F(PopupMenus, TheQuoteListsContextMenuReachesTheList)
{
    CChildView* v = View();
    v->RunKeyCommand("61");
    auto* pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
    ASSERT_NE(pList, nullptr);
    const PopupRun run = RightClickView(34005);  // 成交量排名
    ASSERT_EQ(run.nShown, 1);
    EXPECT_NE(run.Find(34005), nullptr);
    EXPECT_NE(run.Find(32835), nullptr);
    EXPECT_EQ(Greyed(run), std::vector<UINT>{});
    ASSERT_TRUE(run.bChosen);
    ASSERT_TRUE(Pump([&] { return pList->m_nSortType == 3; }));
}

// The chart page's context menu: every command enabled (加入自选股 too,
// which says how to make a sector while the user has none, as here), the
// page's own command reaches it through the frame.
TEST_F(PopupMenus, TheChartPagesContextMenuReachesThePage)
{
    CChildView* v = View();
    v->RunKeyCommand("0600000");
    auto* pPage = dynamic_cast<CPicBlock*>(v->m_pBlock);
    ASSERT_NE(pPage, nullptr);
    ASSERT_EQ(pPage->m_nChartMode, 0);
    const PopupRun run = RightClickView(34002);  // 技术分析
    ASSERT_EQ(run.nShown, 1);
    EXPECT_NE(run.Find(32826), nullptr);
    EXPECT_EQ(Greyed(run), std::vector<UINT>{});
    ASSERT_TRUE(run.bChosen);
    ASSERT_TRUE(Pump([&] {
        auto* p = dynamic_cast<CPicBlock*>(v->m_pBlock);
        return p && p->m_nChartMode == 1;
    }));
}

// A tab of the quote list with a menu: its entries are enabled and the one
// taken becomes the list's source.
TEST_F(PopupMenus, TheQuoteListTabMenuSwitchesTheList)
{
    CChildView* v = View();
    v->RunKeyCommand("61");
    auto* pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
    ASSERT_NE(pList, nullptr);
    v->Invalidate(FALSE);
    v->UpdateWindow();
    ASSERT_GT(pList->m_arTabWidths.size(), 1u);
    // The second tab, 上证: its third entry.
    const int x = pList->m_rcTabs.left + 1 + pList->m_arTabWidths[0] + pList->m_arTabWidths[1] / 2;
    const int y = pList->m_rcTabs.top + pList->m_rcTabs.Height() / 2;
    const PopupRun run = RunPopup([&] { Click(v->GetSafeHwnd(), QPoint(x, y), Qt::LeftButton); },
                                  CMD_MENU_SHANGHAI + 2);
    ASSERT_EQ(run.nShown, 1);
    EXPECT_EQ(run.items.size(), 7u);
    EXPECT_EQ(Greyed(run), std::vector<UINT>{});
    ASSERT_TRUE(run.bChosen);
    pList = dynamic_cast<CStockListBlock*>(v->m_pBlock);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_nListSource, 1);
}

// The tray icon's menu belongs to the view: its items are enabled and 退出
// reaches the view, which asks the exit question.
TEST_F(PopupMenus, TheTrayMenuReachesTheView)
{
    // The boxes answer No; the first-login prompt may come first.
    for (int i = 0; i < 3; ++i) m_boxes.QueueAnswer(IDNO);
    auto asked = [&] {
        for (const CString& s : m_boxes.Texts())
            if (s == "真的要退出TavrinOrleskLevel-2吗?") return true;
        return false;
    };
    const PopupRun run = RunPopup([&] { m_pFrame->ShowTrayMenu(); }, 32940);
    ASSERT_EQ(run.nShown, 1);
    EXPECT_NE(run.Find(32931), nullptr);
    EXPECT_EQ(Greyed(run), std::vector<UINT>{});
    ASSERT_TRUE(run.bChosen);
    EXPECT_TRUE(Pump(asked, 3000));
    EXPECT_TRUE(m_pFrame->IsWindow());
}

// The main menu's popups as they show: every separator is drawn as its line
// across a row of its own, and no item's text (a key name after a tab among
// them) runs into the menu's right edge.
TEST_F(PopupMenus, TheMainMenusDrawTheirSeparatorsAndKeepTheKeysOffTheEdge)
{
    auto* pBar = qobject_cast<QMenuBar*>(GetMenuBarWidget(m_pFrame.get()));
    ASSERT_NE(pBar, nullptr);
    const QRgb line = qRgb(197, 194, 184);
    const QRgb back = qRgb(GetRValue(GetSysColor(COLOR_MENU)), GetGValue(GetSysColor(COLOR_MENU)),
                           GetBValue(GetSysColor(COLOR_MENU)));
    // 系统 (separators between groups, "交易委托\tF12"), 选股 ("黑马金牌榜\tCtrl+4"),
    // 资讯 ("个股新闻\tAlt+F10", a popup's arrow), 工具 ("公式平台\tAlt+F").
    for (const char* pszTitle : {"系统(&S)", "选股(&G)", "资讯(&N)", "工具(&T)"}) {
        SCOPED_TRACE(pszTitle);
        QMenu* pMenu = nullptr;
        for (QAction* a : pBar->actions())
            if (a->menu() && a->text() == GbkToQString(CString(pszTitle))) pMenu = a->menu();
        ASSERT_NE(pMenu, nullptr);
        const CMenuEx* pPopup = nullptr;
        for (int i = 0; i < m_pFrame->m_menu.GetRecordCount(); ++i)
            if (m_pFrame->m_menu.GetItem(i)->m_strText == pszTitle) pPopup = m_pFrame->m_menu.GetItem(i)->m_pSubMenu;
        ASSERT_NE(pPopup, nullptr);
        int nSeparators = 0;
        for (int i = 0; i < pPopup->GetRecordCount(); ++i) nSeparators += pPopup->GetItem(i)->m_nID == 0;
        ASSERT_GT(nSeparators, 0);

        const PopupRun run = RunPopup([&] { pMenu->exec(QPoint(100, 100)); }, 0);
        ASSERT_EQ(run.nShown, 1);
        const QImage image = run.image.convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        // Separator lines: runs of rows more than half covered by the line colour.
        int nLines = 0;
        bool bInLine = false;
        for (int y = 0; y < image.height(); ++y) {
            int n = 0;
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == line;
            const bool b = n > image.width() / 2;
            nLines += b && !bInLine;
            bInLine = b;
        }
        EXPECT_EQ(nLines, nSeparators);
        // Dark pixels (text, check signs, arrows) keep 6 pixels from the
        // panel's one-pixel frame on the right.
        int nRightmostInk = -1;
        for (int y = 1; y + 1 < image.height(); ++y)
            for (int x = 1; x + 1 < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) nRightmostInk = std::max(nRightmostInk, x);
        EXPECT_GT(nRightmostInk, 0);
        EXPECT_LE(nRightmostInk, image.width() - 2 - 6) << "menu " << image.width() << " wide";
        EXPECT_EQ(image.pixel(image.width() - 4, image.height() / 2), back);
    }
}

// The menu bar by keyboard: Alt alone or a title's letter gives the bar the
// keyboard and marks the title that holds it; the arrows move the mark and
// Escape closes an open menu, then lets the bar go, with no mark left.
TEST_F(PopupMenus, TheMenuBarMarksTheTitleThatHoldsTheKeyboard)
{
    InstallApplicationStyle();
    auto* pBar = qobject_cast<QMenuBar*>(GetMenuBarWidget(m_pFrame.get()));
    ASSERT_NE(pBar, nullptr);
    QWidget* w = m_pFrame->GetSafeHwnd();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return QApplication::activeWindow() == w; }, 3000));
    View()->SetFocus();
    auto title = [&](int i) { return pBar->grab(pBar->actionGeometry(pBar->actions()[i])).toImage(); };
    const QImage plain0 = title(0), plain1 = title(1);
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = QApplication::activePopupWidget();
        if (!target) target = QApplication::focusWidget();
        QTest::keyClick(target ? target : w, k, m);
    };

    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(pBar->activeAction(), pBar->actions()[0]);
    EXPECT_NE(title(0), plain0) << "Alt alone: the first title holds the keyboard and shows it";
    key(Qt::Key_Right);
    EXPECT_EQ(title(0), plain0);
    EXPECT_NE(title(1), plain1) << "the arrow moves the mark";
    key(Qt::Key_Escape);
    EXPECT_EQ(pBar->activeAction(), nullptr);
    EXPECT_EQ(title(1), plain1) << "one Escape lets the bar go";
    EXPECT_FALSE(pBar->hasFocus());

    key(Qt::Key_S, Qt::AltModifier);  // 系统(&S)
    ASSERT_TRUE(testsupport::PumpUntil([&] { return QApplication::activePopupWidget() != nullptr; }, 3000));
    key(Qt::Key_Escape);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return QApplication::activePopupWidget() == nullptr; }, 3000));
    EXPECT_EQ(pBar->activeAction(), pBar->actions()[0]);
    EXPECT_NE(title(0), plain0) << "back from its menu, the title shows it holds the keyboard";
    key(Qt::Key_Escape);
    EXPECT_EQ(pBar->activeAction(), nullptr);
    EXPECT_EQ(title(0), plain0);
}

// The K-line chart's right button in and out of drawing mode: 画线工具 shows
// the drawing bar and the button then draws instead of opening the menu;
// closing the bar (its close box, or the command of 画线工具 again) leaves
// drawing mode and the menu comes back.
TEST_F(PopupMenus, ClosingTheDrawingBarGivesTheChartItsMenuBack)
{
    CChildView* v = View();
    v->RunKeyCommand("0600000");
    ASSERT_TRUE(RightClickView(34002).bChosen);  // 技术分析: the K-line chart
    ASSERT_TRUE(Pump([&] {
        auto* p = dynamic_cast<CPicBlock*>(v->m_pBlock);
        return p && p->m_nChartMode == 1;
    }));
    CWnd& bar = m_pFrame->m_wndDrawToolBar;
    ASSERT_TRUE(bar.IsWindow());
    struct Way
    {
        const char* pszName;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"the bar's close box", [&] { bar.GetSafeHwnd()->close(); }},
        // The command of the chart menu's 画线工具, which shows while the bar does.
        {"画线工具 again", [&] { m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_DRAW_TOOLBAR, 0), 0); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.pszName);
        const PopupRun open = RightClickView(ID_DRAW_TOOLBAR);  // 画线工具
        ASSERT_TRUE(open.bChosen);
        ASSERT_TRUE(Pump([&] { return bar.IsWindowVisible() != FALSE; }));
        EXPECT_EQ(RightClickView(0).nShown, 0) << "drawing mode: the button draws";
        way.close();
        ASSERT_TRUE(Pump([&] { return !bar.IsWindowVisible(); }));
        EXPECT_TRUE(bar.IsWindow()) << "closed, the bar can come again";
        const PopupRun back = RightClickView(0);
        EXPECT_EQ(back.nShown, 1) << "out of drawing mode: the menu again";
        EXPECT_NE(back.Find(ID_DRAW_TOOLBAR), nullptr);
    }
}

// The cross-hair's date and value labels go when a menu opens over the chart.
TEST_F(PopupMenus, TheChartsLabelsHideWhenAMenuOpens)
{
    CChildView* v = View();
    v->RunKeyCommand("0600000");
    for (CWnd* pTip : {static_cast<CWnd*>(&v->m_tipWnd1), static_cast<CWnd*>(&v->m_tipWnd2)}) {
        ASSERT_TRUE(pTip->IsWindow());
        pTip->SetWindowPos(nullptr, 50, 50, 60, 16, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        ASSERT_TRUE(pTip->IsWindowVisible());
    }
    std::optional<bool> tipsShownWithMenu;
    const PopupRun run = RunPopup([&] { ClickView(Qt::RightButton); }, 0, [&] {
        tipsShownWithMenu = v->m_tipWnd1.IsWindowVisible() || v->m_tipWnd2.IsWindowVisible();
    });
    ASSERT_EQ(run.nShown, 1);
    ASSERT_TRUE(tipsShownWithMenu.has_value());
    EXPECT_FALSE(*tipsShownWithMenu);
    EXPECT_FALSE(v->m_tipWnd1.IsWindowVisible());
    EXPECT_FALSE(v->m_tipWnd2.IsWindowVisible());
}

}  // namespace

// The 分析 menu, opened by its letter, draws its items unsmoothed, as the
// system draws its menus: the Latin letters of Tavrin三绝 and Pellan指标 as
// solid as their Chinese neighbours, not in the thin grey strokes of
// smoothed outlines beside the face's crisp Chinese bitmaps.
TEST_F(PopupMenus, TheAnalysisMenuDrawsItsLatinLettersAsSolidAsItsChinese)
{
    m_pFrame->SetForegroundWindow();
    ASSERT_TRUE(Pump([&] { return QApplication::activeWindow() == m_pFrame->GetSafeHwnd(); }));
    QTest::keyClick(m_pFrame->GetSafeHwnd()->windowHandle(), Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(Pump([&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5000));
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(Pump([&] { return pMenu->isVisible() && pMenu->width() > 0; }));
    const QImage image = pMenu->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Of an item's ink (pixels darker than the panel), the share that is
    // solid; the ink's columns from the first on, up to nColumns of them.
    const auto solidShare = [&](const QRect& rcItem, int nColumns) {
        int nFirst = -1, nInk = 0, nSolid = 0;
        for (int x = rcItem.left(); x <= rcItem.right() && x < image.width(); ++x) {
            if (nFirst >= 0 && x >= nFirst + nColumns) break;
            for (int y = rcItem.top(); y <= rcItem.bottom() && y < image.height(); ++y) {
                const int g = qGray(image.pixel(x, y));
                if (g >= 200) continue;
                if (nFirst < 0) nFirst = x;
                ++nInk;
                nSolid += g < 100;
            }
        }
        return nInk > 0 ? static_cast<double>(nSolid) / nInk : -1.0;
    };
    // The text's part of an item: right of the icon column.
    const auto textPart = [](QRect rc) { return rc.adjusted(rc.height() + 8, 2, 0, -2); };
    // The items' texts: the menu's own records, in the order of its actions.
    const CMenuEx* pPopup = nullptr;
    for (int i = 0; i < m_pFrame->m_menu.GetRecordCount(); ++i)
        if (m_pFrame->m_menu.GetItem(i)->m_strText == "分析(&A)") pPopup = m_pFrame->m_menu.GetItem(i)->m_pSubMenu;
    ASSERT_NE(pPopup, nullptr);
    const QList<QAction*> actions = pMenu->actions();
    ASSERT_EQ(actions.size(), pPopup->GetRecordCount());
    double fChinese = -1;
    std::vector<std::pair<QString, QRect>> latin;
    for (int i = 0; i < static_cast<int>(actions.size()); ++i) {
        const QString text = GbkToQString(pPopup->GetItem(i)->m_strText);
        const QRect rc = pMenu->actionGeometry(actions[i]);
        if (text.contains(QStringLiteral("个股综合分析"))) fChinese = solidShare(textPart(rc), 1000);
        for (const QString& word : {QStringLiteral("Tavrin"), QStringLiteral("Pellan")})
            if (text.contains(word)) latin.emplace_back(word, rc);
    }
    // Unsmoothed, as the system draws its menus: the Chinese characters'
    // ink solid, and the Latin letters' as solid as theirs.
    EXPECT_GT(fChinese, 0.9) << "个股综合分析's strokes are solid";
    ASSERT_EQ(latin.size(), 2u) << "Tavrin三绝 and Pellan指标";
    for (const auto& [word, rc] : latin) {
        // The Latin word's own columns: six letters of half a 12-pixel
        // character's width each.
        const double f = solidShare(textPart(rc), 30);
        EXPECT_GE(f, std::min(fChinese, 0.9) - 0.05)
            << word.toStdString() << ": " << f << " of its ink solid, the Chinese " << fChinese;
    }
    QTest::keyClick(pMenu, Qt::Key_Escape);
    Pump([&] { return QApplication::activePopupWidget() == nullptr; });
}
