// A sector changed in 自选股设定 while lists of it are open: each list shows
// the file as it stands at once, under the sector's present name, and a
// removal from a list edits the file as it stands, so the dialog's changes
// are kept and no old file or name comes back.
#include <memory>
#include <string>

#include "BlockTestHost.h"
#include "GroupFixture.h"
#include "blocks/MenuEx.h"
#include "blocks/StockListBlock.h"
#include "controls/ColorTable.h"
#include "dialogs/GroupDefineDlg.h"
#include "dialogs/KeyWizardDlg.h"

using namespace grouptest;

namespace {

const CString kSelf = "自定义板块";

// Types the code into the keyboard wizard the dialog opens.
class WizardDefineDlg : public CGroupDefineDlg
{
public:
    std::string m_typed = "600036";

protected:
    int RunKeyWizard(CKeyWizardDlg& w) override
    {
        for (char ch : m_typed) w.AppendInputChar(ch);
        return w.m_pSelEntry ? IDOK : IDCANCEL;
    }
};

class SectorFollowTest : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        DefaultColorScheme(g_colorTable);
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        GroupFixture::TearDown();
    }

    // The list as F6 opens it, shown on the view.
    static std::unique_ptr<CStockListBlock> OpenList(const CString& strName)
    {
        auto list = std::make_unique<CStockListBlock>();
        list->m_group.m_strClass = kSelf;
        list->m_group.m_strName = strName;
        list->m_group.m_nTypeMask = 0;
        list->m_nListSource = 10;
        list->Init();
        list->SetRect(0, 0, 1200, 700);
        list->AddData();
        list->Redraw(TRUE);
        return list;
    }
    static std::vector<int> Rows(const CStockListBlock& list)
    {
        std::vector<int> codes;
        for (int i = 0; i < list.GetRowListSize(); ++i)
            if (const CQuoteRow* p = list.GetRow(i); p && p->m_nFullCode > 0) codes.push_back(p->m_nFullCode);
        return codes;
    }
    // Selects the row of the stock and takes it out of the sector from the
    // list's right-click menu.
    static void RemoveInList(CStockListBlock& list, int nFullCode)
    {
        for (int i = 0; i < list.GetRowListSize(); ++i)
            if (list.GetRow(i)->m_nFullCode == nFullCode) list.m_nSel = static_cast<short>(i);
        const CQuoteRow* pRow = list.GetRow(list.m_nSel);
        ASSERT_TRUE(pRow && pRow->m_nFullCode == nFullCode) << "no row of " << nFullCode;
        EXPECT_TRUE(list.OnContextCommand(CMD_REMOVE_FROM_GROUP));
    }
    static CString RemoveItemText(CStockListBlock& list)
    {
        CMenuEx menu;
        menu.CreatePopupMenu();
        list.AppendContextMenu(&menu, CPoint());
        return menu.GetItem(menu.GetRecordCount() - 1)->m_strText;
    }
    static void Run(WizardDefineDlg& dlg, const std::function<void(WizardDefineDlg*)>& steps)
    {
        RunDialog(dlg, steps);
    }
    static void SelectSector(CGroupDefineDlg* p, const CString& strName)
    {
        const HTREEITEM hClass = Child(p->m_tree, nullptr, kSelf);
        ASSERT_NE(hClass, nullptr);
        p->m_tree.Expand(hClass, TVE_EXPAND);
        const HTREEITEM h = Child(p->m_tree, hClass, strName);
        ASSERT_NE(h, nullptr);
        ClickItem(p->m_tree, h);
        Pump();
    }
    static void Press(CGroupDefineDlg* p, int nId) { PressButton(p, nId); }
    static void Type(CGroupDefineDlg* p, char ch) { TypeChar(p, ch); }

    blocktest::TestHost m_host{1280, 800};
};

// 600036 added in the dialog is listed at once; the removal of 600000 in the
// list then keeps it in the file.
TEST_F(SectorFollowTest, AnAddInTheDialogReachesTheOpenListAndARemovalThereKeepsIt)
{
    Sector(kSelf, "自选股", {kShanghaiA, kShenzhenA});
    auto list = OpenList("自选股");
    ASSERT_EQ(Rows(*list), (std::vector<int>{kShanghaiA, kShenzhenA}));
    WizardDefineDlg dlg;
    Run(dlg, [&](WizardDefineDlg* p) {
        SelectSector(p, "自选股");
        Type(p, '6');
        EXPECT_EQ(Rows(*list), (std::vector<int>{kShanghaiA, kShenzhenA, kUnlisted})) << "listed while the dialog is open";
    });
    EXPECT_EQ(SectorBytes(kSelf, "自选股"), Codes({kShanghaiA, kShenzhenA, kUnlisted}));
    RemoveInList(*list, kShanghaiA);
    EXPECT_EQ(SectorBytes(kSelf, "自选股"), Codes({kShenzhenA, kUnlisted})) << "both changes are in the file";
    EXPECT_EQ(Rows(*list), (std::vector<int>{kShenzhenA, kUnlisted}));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

// Renamed with its list open and with a list kept for Back: both name the
// new sector, a sort keeps the rows, a removal writes the renamed file only.
TEST_F(SectorFollowTest, ARenameWhileTheListIsOpenIsFollowedEverywhere)
{
    Sector(kSelf, "自选股", {kShanghaiA, kShenzhenA});
    auto list = OpenList("自选股");
    auto kept = OpenList("自选股");
    kept->m_bOffScreen = TRUE;
    EXPECT_EQ(RemoveItemText(*list), "从自选股中删除该股票");
    WizardDefineDlg dlg;
    Run(dlg, [&](WizardDefineDlg* p) {
        SelectSector(p, "自选股");
        Press(p, CGroupDefineDlg::IDC_RENAME);
        TypeName(p->m_tree, "我的股票");
        Pump();
    });
    ASSERT_TRUE(SectorExists(kSelf, "我的股票"));
    for (CStockListBlock* p : {list.get(), kept.get()}) {
        EXPECT_EQ(p->m_group.m_strName, "我的股票");
        EXPECT_EQ(RemoveItemText(*p), "从我的股票中删除该股票");
        EXPECT_EQ(p->m_tabNames[10], "我的股票") << "the tab names the sector listed";
    }
    list->SortByColumnName("最高");
    EXPECT_EQ(Rows(*list).size(), 2u) << "a sort reads the renamed file";
    RemoveInList(*list, kShanghaiA);
    EXPECT_EQ(SectorBytes(kSelf, "我的股票"), Codes({kShenzhenA}));
    EXPECT_FALSE(SectorExists(kSelf, "自选股")) << "no old file made again";
    EXPECT_EQ(Rows(*list), std::vector<int>{kShenzhenA});

    // Back on the kept list: the renamed file as it stands.
    kept->m_bOffScreen = FALSE;
    kept->ReturnFromHistory();
    EXPECT_EQ(Rows(*kept), std::vector<int>{kShenzhenA});
}

// Deleted with its list open: the list empties, and a removal from a row
// read before makes no file.
TEST_F(SectorFollowTest, ADeletedSectorEmptiesItsListAndNoRemovalMakesItAgain)
{
    Sector(kSelf, "自选股", {kShanghaiA, kShenzhenA});
    Sector(kSelf, "B", {kShanghaiA});
    auto list = OpenList("自选股");
    auto other = OpenList("B");
    WizardDefineDlg dlg;
    m_boxes.QueueAnswer(IDYES);
    Run(dlg, [&](WizardDefineDlg* p) {
        SelectSector(p, "自选股");
        Press(p, CGroupDefineDlg::IDC_DELETE);
    });
    ASSERT_FALSE(SectorExists(kSelf, "自选股"));
    EXPECT_TRUE(Rows(*list).empty());
    EXPECT_EQ(Rows(*other), std::vector<int>{kShanghaiA}) << "another sector's list stays";
    list->m_nSel = 0;
    list->OnContextCommand(CMD_REMOVE_FROM_GROUP);
    EXPECT_FALSE(SectorExists(kSelf, "自选股"));
}

// 自选股 renamed and a sector renamed into its place: the rows' 自选股 marks
// follow the file F6 shows.
TEST_F(SectorFollowTest, TheSelfSelectedMarksFollowTheFile)
{
    Sector(kSelf, "自选股", {kShanghaiA});
    Sector(kSelf, "B", {kShenzhenA});
    auto list = OpenList("B");
    ASSERT_EQ(list->m_selfGroup.IndexOfStock(kShanghaiA), 0);
    ASSERT_TRUE(WriteGroupFile(kSelf, "自选股", {static_cast<DWORD>(kShanghaiA), static_cast<DWORD>(kUnlisted)}));
    EXPECT_EQ(list->m_selfGroup.IndexOfStock(kUnlisted), 1);
    ASSERT_TRUE(DeleteGroupFile(kSelf, "自选股"));
    EXPECT_TRUE(list->m_selfGroup.m_arStocks.empty());
    EXPECT_EQ(list->m_selfGroup.m_strName, "自选股") << "the marks stay those of 自选股";
}

}  // namespace
