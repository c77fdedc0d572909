// The quote list's sector association command: its state by user, and the
// sector chosen for the selected stock opened as a list page.
#include "QuoteListFixture.h"

#include <filesystem>

#include <QCoreApplication>

#include "net/AppSession.h"
#include "dialogs/SelectGroupDlg.h"
#include "platform/CmdUI.h"
#include "platform/Controls.h"
#include "platform/Profile.h"
#include "TreeNodes.h"

using namespace blocktest;

namespace {

// A state request that records what the handler applied.
class RecordingCmdUI : public CCmdUI
{
public:
    explicit RecordingCmdUI(UINT nID) : CCmdUI(nID) {}
    // Starts at -1 so a handler that never sets a state can be told from one that applied FALSE
    // (0) or TRUE (1).
    int m_nApplied = -1;

protected:
    void DoEnable(BOOL bOn) override { m_nApplied = bOn; }
};

// Puts the real selection dialog behind the host's selector, so a test runs the command and steers
// the dialog through the dialog-shown hook. The session user is shared between tests, so it is
// saved and put back around each one.
class QuoteListCommandTest : public QuoteListFixture
{
protected:
    void SetUp() override
    {
        QuoteListFixture::SetUp();
        EnsureApp();
        m_savedUser = GetAppSession().m_strUser;
        // The view opens the real sector selection dialog for the block.
        host.m_selectGroups = [this](int nMode, int nFullCode, std::vector<SelectedGroupItem>& items) -> BOOL {
            CSelectGroupDlg dlg(host.GetViewWnd());
            dlg.m_nMode = nMode;
            // A code of 0 or less leaves the dialog without a stock filter.
            if (nFullCode > 0) dlg.SetStock(nFullCode);
            // Any other result returns before the loop, so items is left as the caller passed it.
            if (dlg.DoModal() != IDOK) return FALSE;
            // The items are copied by value, since the dialog is a local and is gone when the
            // caller reads them.
            for (const SelectedGroupItem* pItem : dlg.m_items) items.push_back(*pItem);
            return TRUE;
        };
    }
    void TearDown() override
    {
        // The hooks capture locals of the test by reference, so none may stay installed once the
        // test body has returned.
        SetDialogShownHook(nullptr);
        GetAppSession().m_strUser = m_savedUser;
        QuoteListFixture::TearDown();
    }

    CString m_savedUser;
};

TEST_F(QuoteListCommandTest, SectorAssociationIsOffForTheGuestOnly)
{
    AddStocks(3);
    auto list = MakeList();
    const struct {
        const char* pszUser;
        // The name is compared whole and without regard to case: "GUEST" is refused, while
        // "guest1" and an empty user are let through.
        int nEnabled;
    } cases[] = {{"guest", 0}, {"GUEST", 0}, {"Guest", 0}, {"zhang", 1}, {"guest1", 1}, {"", 1}};
    for (const auto& c : cases) {
        GetAppSession().m_strUser = c.pszUser;
        RecordingCmdUI ui(CMD_SECTOR_OF_STOCK);
        // The answer is 1 for the guest too: the handler has dealt with the command even when the
        // state it applies is off.
        EXPECT_EQ(list->OnUpdateCommand(&ui), 1) << c.pszUser;
        EXPECT_EQ(ui.m_nApplied, c.nEnabled) << c.pszUser;
        EXPECT_TRUE(ui.IsEnableChanged());
    }
    // Other commands are the base's: nothing answered.
    RecordingCmdUI other(32822);
    EXPECT_EQ(list->OnUpdateCommand(&other), 0);
    EXPECT_FALSE(other.IsEnableChanged());
    EXPECT_EQ(list->OnCommand(32822), 0);
}

TEST_F(QuoteListCommandTest, ChosenSystemSectorOpensAsAListPage)
{
    AddStocks(5);
    auto list = MakeList();
    list->m_nSel = 2;  // 600002
    int nShown = 0;
    int nStock = 0;
    int nMode = -1;
    // The hook runs inside OnCommand while the dialog is modal. What it sees is copied to locals,
    // because the dialog no longer exists when the checks below run.
    SetDialogShownHook([&](CDialog* p) {
        ++nShown;
        auto* pDlg = dynamic_cast<CSelectGroupDlg*>(p);
        ASSERT_NE(pDlg, nullptr);
        nMode = pDlg->m_nMode;
        nStock = pDlg->m_tree.m_stockFilter;
        HTREEITEM h = testsupport::FindTreeNode(pDlg->m_tree, SYSTEM_GROUP_CLASS, "沪A股");
        ASSERT_NE(h, nullptr);
        pDlg->m_tree.SelectOnly(h);
        static_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
    });
    EXPECT_EQ(list->OnCommand(CMD_SECTOR_OF_STOCK), 1);
    EXPECT_EQ(nShown, 1);
    EXPECT_EQ(nMode, SELGROUP_MODE_ASSOCIATE);
    EXPECT_EQ(nStock, 600002) << "the selected row's stock";
    ASSERT_EQ(host.m_screens.size(), 1u);
    EXPECT_EQ(host.m_screens[0], SCREEN_STOCK_LIST);
    auto* pPage = dynamic_cast<CStockListBlock*>(host.m_shown.back().get());
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_group.m_strClass, SYSTEM_GROUP_CLASS);
    EXPECT_EQ(pPage->m_group.m_strName, "沪A股");
    // A system sector travels as class, name and category mask with an empty path; a sector file,
    // in the next test, travels the other way round.
    EXPECT_EQ(pPage->m_group.m_nTypeMask, GetCategoryMask("沪A股"));
    EXPECT_TRUE(pPage->m_group.m_strPath.IsEmpty());
}

TEST_F(QuoteListCommandTest, ChosenIndexSectorFileOpensByItsPath)
{
    AddStocks(5);
    // An industry index folder beside the program, one sector file in it.
    const std::string group = QCoreApplication::applicationDirPath().toStdString() + "/Group";
    std::error_code ec;
    // Clears what an earlier run may have left; with the error_code overload a missing folder
    // raises no exception.
    std::filesystem::remove_all(group, ec);
    // The codes are out of numeric order on purpose, so the last checks can tell file order from a
    // sorted list.
    const DWORD codes[] = {0, 600003, 600001};  // a header word, then the codes
    testsupport::WriteFileBytes(group + "/" + testsupport::U8("001行业指数/001_银行991001.BLK"),
                                std::string(reinterpret_cast<const char*>(codes), sizeof(codes)));
    auto list = MakeList();
    list->m_nSel = 1;
    SetDialogShownHook([&](CDialog* p) {
        auto* pDlg = dynamic_cast<CSelectGroupDlg*>(p);
        ASSERT_NE(pDlg, nullptr);
        // The tree shows bare names: the folder 001行业指数 appears as 行业指数 and the file
        // 001_银行991001.BLK as 银行.
        HTREEITEM h = testsupport::FindTreeNode(pDlg->m_tree, "行业指数", "银行");
        ASSERT_NE(h, nullptr);
        pDlg->m_tree.SelectOnly(h);
        static_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
    });
    EXPECT_EQ(list->OnCommand(CMD_SECTOR_OF_STOCK), 1);
    // Removes the folder even when an ASSERT below returns early. It has to outlive Show, after
    // which the stocks of the file are checked.
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::error_code e; std::filesystem::remove_all(path, e); }
    } cleanup{group};
    ASSERT_EQ(host.m_screens.size(), 1u);
    auto* pPage = dynamic_cast<CStockListBlock*>(host.m_shown.back().get());
    ASSERT_NE(pPage, nullptr);
    EXPECT_TRUE(pPage->m_group.m_strClass.IsEmpty());
    EXPECT_EQ(pPage->m_group.m_nTypeMask, 0);
    EXPECT_NE(pPage->m_group.m_strPath.Find("001_银行991001.BLK"), -1) << testsupport::U8(pPage->m_group.m_strPath);
    // Shown, the page lists the file's stocks in file order.
    Show(*pPage, CRect(0, 0, 1200, 700));
    // Three words in the file give two stocks, as the leading 0 is not taken for a code.
    ASSERT_EQ(pPage->m_group.m_arStocks.size(), 2u);
    EXPECT_EQ(pPage->m_group.m_arStocks[0]->GetFullCode(), 600003);
    EXPECT_EQ(pPage->m_group.m_arStocks[1]->GetFullCode(), 600001);
}

TEST_F(QuoteListCommandTest, CancelOrNoStockOpensNothing)
{
    AddStocks(3);
    auto list = MakeList();
    int nShown = 0;
    SetDialogShownHook([&](CDialog* p) {
        ++nShown;
        p->EndDialog(IDCANCEL);
    });
    list->m_nSel = 1;
    EXPECT_EQ(list->OnCommand(CMD_SECTOR_OF_STOCK), 1) << "handled once the dialog opened";
    EXPECT_EQ(nShown, 1);
    EXPECT_TRUE(host.m_screens.empty());

    // No selected stock: the base answers and no dialog opens.
    list->m_nSel = 50;
    // Row 50 lies past the three stocks added, so there is no row to take a code from.
    EXPECT_EQ(list->OnCommand(CMD_SECTOR_OF_STOCK), 0);
    // Still the 1 counted in the cancelled half; a second dialog would have made it 2.
    EXPECT_EQ(nShown, 1);
}

}  // namespace
