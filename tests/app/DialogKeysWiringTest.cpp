// Keys typed in the program's dialogs stay there: F3, F10 and figures typed
// into a dialog over the frame, or into a dialog that dialog opened, reach
// the control in front and never the frame's accelerators, the view or the
// dialog behind; under a modal dialog the frame keeps its size.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "PortfolioTestSupport.h"
#include "ShellTestSupport.h"
#include "StockTestSupport.h"
#include "dialogs/ExRightEditDlg.h"
#include "dialogs/ExRightManageDlg.h"
#include "dialogs/GroupDefineDlg.h"
#include "dialogs/KeyWizardDlg.h"
#include "platform/Controls.h"
#include "platform/Menu.h"
#include "platform/TrayIcon.h"
#include "portfolio/AccountDlg.h"
#include "portfolio/CashDlg.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioDlg.h"
#include "screening_ui/PellanReviewDlg.h"

using namespace shelltest;

namespace {

class DialogKeysWiring : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        testsupport::AddStock(600000, "浦发银行");
        ASSERT_NE(MakeFrameAfterLogin(), 0u);
    }
    // Typed through the window system into the focused control of the
    // dialog's window, as the keyboard types.
    static void TypeKeys(CDialog* p, const std::vector<Qt::Key>& keys)
    {
        QWindow* pWindow = p->GetSafeHwnd()->windowHandle();
        ASSERT_NE(pWindow, nullptr);
        for (Qt::Key key : keys) QTest::keyClick(pWindow, key);
    }
    static void Focus(CDialog* p, int nId, BOOL bEmpty)
    {
        CWnd* pCtrl = p->GetDlgItem(nId);
        ASSERT_NE(pCtrl, nullptr) << nId;
        if (bEmpty) pCtrl->SetWindowText("");
        pCtrl->SetFocus();
    }
    static void Click(CDialog* p, int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); }
};

const std::vector<Qt::Key> kFKeys = {Qt::Key_F3, Qt::Key_F10, Qt::Key_F4};
const std::vector<Qt::Key> kFKeysAndFigures = {Qt::Key_F3, Qt::Key_1, Qt::Key_F10, Qt::Key_2, Qt::Key_F4};

// Each route of the menus to a dialog that takes typed keys, down to the
// dialog the keys are typed in: the figures land in its field, the screen
// behind stays and no keyboard wizard opens behind it. (In 板块定义 and
// Pellan揭密 themselves a typed letter or digit is the dialog's own stock
// typing: only F-keys are typed there.)
TEST_F(DialogKeysWiring, FKeysAndFiguresTypedInADialogStayInIt)
{
    portfolio_test::WriteAccount("帐户甲", {});
    struct Case
    {
        const char* pszName;
        UINT nCommand;
        // Drives the dialogs on the way; TRUE for the one typed into.
        std::function<BOOL(CDialog*)> isTarget;
        int nField;  // the edit typed into, 0 for the dialog's focused control
        std::vector<Qt::Key> keys;
    };
    const std::vector<Case> cases = {
        {"板块定义", 33801, [](CDialog* p) { return dynamic_cast<CGroupDefineDlg*>(p) != nullptr; }, 0, kFKeys},
        {"Pellan揭密", 32822, [](CDialog* p) { return dynamic_cast<CPellanReviewDlg*>(p) != nullptr; }, 0, kFKeys},
        {"除权管理 > 新增", 32818,
         [](CDialog* p) -> BOOL {
             if (auto* pManage = dynamic_cast<CExRightManageDlg*>(p)) {
                 pManage->SetStock(600000);
                 Click(pManage, CExRightManageDlg::IDC_ADD);
                 EXPECT_EQ(pManage->m_nStockCode, 600000);
                 return FALSE;
             }
             return dynamic_cast<CExRightEditDlg*>(p) != nullptr;
         },
         CExRightEditDlg::IDC_DIVIDEND, kFKeysAndFigures},
        {"股票管理: the account", 33802, [](CDialog* p) { return dynamic_cast<CAccountDlg*>(p) != nullptr; },
         CAccountDlg::IDC_PASSWORD, kFKeysAndFigures},
        {"股票管理 > 存入", 33802,
         [](CDialog* p) -> BOOL {
             if (auto* pAccount = dynamic_cast<CAccountDlg*>(p)) {
                 pAccount->GetDlgItem(CAccountDlg::IDC_NAME)->SetWindowText("帐户甲");
                 Click(pAccount, IDOK);
                 return FALSE;
             }
             if (auto* pBook = dynamic_cast<CPortfolioDlg*>(p)) {
                 Click(pBook, CPortfolioDlg::IDC_DEPOSIT);
                 Click(pBook, CPortfolioDlg::IDC_EXIT);
                 return FALSE;
             }
             return dynamic_cast<CDepositDlg*>(p) != nullptr;
         },
         CDepositDlg::IDC_AMOUNT, kFKeysAndFigures},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const int nScreen = View()->m_nScreen;
        CBlockBase* pBlock = View()->m_pBlock;
        int nTypedIn = 0;
        CString strField;
        m_dialogs.clear();
        m_onDialog = [&](CDialog* p) {
            if (!dynamic_cast<CKeyWizardDlg*>(p) && c.isTarget(p)) {
                ++nTypedIn;
                if (c.nField) Focus(p, c.nField, TRUE);
                TypeKeys(p, c.keys);
                if (c.nField) strField = p->GetDlgItem(c.nField)->GetWindowText();
                EXPECT_EQ(View()->m_nScreen, nScreen) << "the screen behind changed";
            }
            if (p->IsWindow() && p->GetResult() == 0) p->EndDialog(IDCANCEL);
        };
        m_pFrame->SendCommand(c.nCommand);
        EXPECT_TRUE(Pump([&] { return nTypedIn > 0; }));
        // A pause: no second dialog and no wizard follow.
        PumpFor(30);
        EXPECT_EQ(nTypedIn, 1);
        EXPECT_EQ(View()->m_nScreen, nScreen);
        EXPECT_EQ(View()->m_pBlock, pBlock);
        for (UINT nDialog : m_dialogs) {
            EXPECT_NE(nDialog, static_cast<UINT>(CKeyWizardDlg::IDD)) << "a wizard opened";
        }
        if (c.nField) {
            EXPECT_EQ(strField, CString("12"));
        }
    }
}

// The item of the frame's menu bar that runs the command, searched through
// its menus (each filled as it is when it opens).
QAction* MenuAction(QWidget* pMenuOwner, UINT nCommand)
{
    for (QAction* pAction : pMenuOwner->actions()) {
        if (QMenu* pMenu = pAction->menu()) {
            Q_EMIT pMenu->aboutToShow();
            if (QAction* pFound = MenuAction(pAction->menu(), nCommand)) return pFound;
        } else if (pAction->data().toUInt() == nCommand) {
            return pAction;
        }
    }
    return nullptr;
}

// After a modal dialog, opened from the menu bar or by a hot key and closed
// by Escape, the keys typed go to the view again: Escape leaves the 自选股
// page and F6 opens it. Typed as the keyboard types: into the window that
// has the focus.
TEST_F(DialogKeysWiring, AfterAModalDialogTheKeysReachTheViewAgain)
{
    QWidget* pFrameWidget = m_pFrame->GetSafeHwnd();
    pFrameWidget->activateWindow();
    ASSERT_TRUE(Pump([&] { return QApplication::activeWindow() == pFrameWidget; }));
    View()->SetFocus();
    auto typeKey = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWindow* pWindow = QGuiApplication::focusWindow();
        ASSERT_NE(pWindow, nullptr) << "no window has the keyboard";
        QTest::keyClick(pWindow, key, mods);
    };
    QWidget* pBar = GetMenuBarWidget(m_pFrame.get());
    ASSERT_NE(pBar, nullptr);
    const auto menuItem = [&](UINT nCommand) {
        return [&, nCommand] {
            QAction* pAction = MenuAction(pBar, nCommand);
            ASSERT_NE(pAction, nullptr) << nCommand;
            pAction->trigger();
        };
    };
    struct Case
    {
        const char* pszName;
        std::function<void()> open;
    };
    const std::vector<Case> cases = {
        {"除权管理 from the menu", menuItem(32818)},
        {"股票管理 from the menu", menuItem(33802)},
        {"自选股设定 by Alt+X", [&] { typeKey(Qt::Key_X, Qt::AltModifier); }},
    };
    const int nHome = View()->m_nScreen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_NO_FATAL_FAILURE(typeKey(Qt::Key_F6));
        ASSERT_TRUE(Pump([&] { return View()->m_nScreen != nHome; })) << "F6 before the dialog";
        const int nList = View()->m_nScreen;
        int nShown = 0;
        m_onDialog = [&](CDialog* p) {
            ++nShown;
            TypeKeys(p, {Qt::Key_Escape});
        };
        ASSERT_NO_FATAL_FAILURE(c.open());
        ASSERT_TRUE(Pump([&] { return nShown > 0 && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(nShown, 1);
        ASSERT_TRUE(Pump([&] { return QGuiApplication::focusWindow() != nullptr; }, 3000))
            << "the keyboard went nowhere after the dialog";
        EXPECT_EQ(QApplication::focusWidget(), View()->GetSafeHwnd());
        ASSERT_NO_FATAL_FAILURE(typeKey(Qt::Key_Escape));
        EXPECT_TRUE(Pump([&] { return View()->m_nScreen != nList; })) << "Escape after the dialog";
    }
}

// The frame's maximise, restore and minimise (the window manager's title-bar
// buttons, here the platform window's state changes) do nothing while a modal
// dialog is open over it, so the dialog stays over the frame; after it they
// switch the frame's geometry as before.
TEST_F(DialogKeysWiring, UnderAModalDialogTheFrameKeepsItsSize)
{
    platform_testing::SetTrayAvailable(1);
    struct Reset
    {
        ~Reset() { platform_testing::SetTrayAvailable(-1); }
    } reset;
    for (BOOL bMaximized : {TRUE, FALSE}) {
        SCOPED_TRACE(bMaximized ? "maximised" : "restored");
        if (m_pFrame->m_bMaximized != bMaximized) m_pFrame->ToggleWindowSize();
        PumpFor(20);
        const QRect before = m_pFrame->GetSafeHwnd()->geometry();
        QRect during;
        BOOL bDuring = !bMaximized;
        // The window manager's maximise button on the restored frame, its
        // restore button on the maximised one.
        const Qt::WindowStates other = bMaximized ? Qt::WindowNoState : Qt::WindowMaximized;
        m_onDialog = [&](CDialog* p) {
            m_pFrame->GetSafeHwnd()->windowHandle()->setWindowStates(other);
            PumpFor(50);
            during = m_pFrame->GetSafeHwnd()->geometry();
            bDuring = m_pFrame->m_bMaximized;
            EXPECT_EQ(m_pFrame->GetSafeHwnd()->isMaximized(), bMaximized != FALSE);
            m_pFrame->GetSafeHwnd()->windowHandle()->setWindowStates(Qt::WindowMinimized);
            PumpFor(50);
            EXPECT_FALSE(m_pFrame->GetSafeHwnd()->isMinimized());
            EXPECT_TRUE(m_pFrame->IsWindowVisible()) << "not gone to the tray";
            EXPECT_FALSE(g_bInTray);
            p->EndDialog(IDCANCEL);
        };
        m_pFrame->SendCommand(33801);
        EXPECT_EQ(bDuring, bMaximized);
        EXPECT_EQ(during, before);

        m_pFrame->GetSafeHwnd()->windowHandle()->setWindowStates(other);
        EXPECT_TRUE(Pump([&] { return m_pFrame->m_bMaximized == !bMaximized; }))
            << "without a dialog the button switches";
        EXPECT_EQ(m_pFrame->GetSafeHwnd()->isMaximized(), !bMaximized);
    }
}

}  // namespace
