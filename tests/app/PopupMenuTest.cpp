// The program's popup menus as a user meets them: each is opened through the
// window it belongs to and shown by the platform's real menu; the test reads
// the items' states in the open menu, takes one with Enter and checks that
// the command reached the handler it names.
#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include "PopupDriver.h"
#include "PortfolioTestSupport.h"
#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "app/StockApp.h"
#include "blocks/StockListBlock.h"
#include "pages/PicBlock.h"
#include "platform/Controls.h"
#include "portfolio/CashDlg.h"
#include "portfolio/PortfolioDlg.h"

using namespace shelltest;
using testsupport::PopupRun;
using testsupport::RunPopup;

namespace {

void Click(QWidget* w, QPoint p, Qt::MouseButton button)
{
    const QPointF pf(p);
    QMouseEvent down(QEvent::MouseButtonPress, pf, w->mapToGlobal(pf), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, pf, w->mapToGlobal(pf), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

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
    // A right click on the view's block area.
    PopupRun RightClickView(UINT nChoose)
    {
        CChildView* v = View();
        const QPoint p(v->m_rcBlock.left + 100, v->m_rcBlock.top + 100);
        return RunPopup([&] { Click(v->GetSafeHwnd(), p, Qt::RightButton); }, nChoose);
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
        Pump([&] { return nModifyDialogs == 1; }, 3000);
        // 删除 asks, and the row goes.
        m_boxes.Clear();
        m_boxes.QueueAnswer(IDYES);
        runs.push_back(RunPopup([&] { Click(pList->viewport(), ptRow, Qt::RightButton); }, CPortfolioDlg::IDC_DELETE));
        Pump([&] { return pList->topLevelItemCount() == 2; }, 3000);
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
    ASSERT_TRUE(Pump([&] { return pList->m_nSortType == 3; }, 3000));
}

// The chart page's context menu: every item enabled, the page's own command
// reaches it through the frame.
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
    }, 3000));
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

}  // namespace
