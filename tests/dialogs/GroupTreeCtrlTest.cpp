// The sector tree on a host window: filling, default names, names refused
// and edited again, renames, deletion, the selection rule, the stock filter
// and the index view beside the program file.
#include <filesystem>
#include <utility>

#include "AppFolderFixture.h"
#include "GroupFixture.h"

using namespace grouptest;

namespace {

const CString kSelf = "自定义板块";
const CString kSystem = "系统板块类";

// Keeps what the tree posts to its parent.
class CTreeHost : public CWnd
{
public:
    std::vector<std::pair<UINT, WPARAM>> posted;

    std::vector<WPARAM> Of(UINT message) const
    {
        std::vector<WPARAM> out;
        for (const auto& [m, w] : posted)
            if (m == message) out.push_back(w);
        return out;
    }

protected:
    LRESULT OnMessage(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_GROUP_EDIT_DONE || m == WM_GROUP_SEL_CHANGED) {
            posted.emplace_back(m, w);
            return 0;
        }
        return CWnd::OnMessage(m, w, l);
    }
};

class GroupTreeTest : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        ASSERT_TRUE(m_host.Create("host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 320, 480), nullptr));
        m_pTree = std::make_unique<CGroupTreeCtrl>();
    }
    void TearDown() override
    {
        m_pTree.reset();
        m_host.DestroyWindow();
        GroupFixture::TearDown();
    }

    // The tree made after the settings and files of a test are in place
    // (it reads the default class when it is constructed).
    CGroupTreeCtrl& Tree()
    {
        if (!m_pTree->IsWindow()) {
            m_pTree = std::make_unique<CGroupTreeCtrl>();
            const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                                TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
            EXPECT_TRUE(m_pTree->Create(style, CRect(0, 0, 300, 460), &m_host, 1010));
            m_pTree->SetFocus();
        }
        return *m_pTree;
    }
    HTREEITEM Class(const CString& cls) { return Child(Tree(), nullptr, cls); }
    HTREEITEM SectorNode(const CString& cls, const CString& name) { return Child(Tree(), Class(cls), name); }

    CTreeHost m_host;
    std::unique_ptr<CGroupTreeCtrl> m_pTree;
};

TEST_F(GroupTreeTest, FillsClassesSortedWithTheSystemClassFirstAndSelectsTheDefault)
{
    Sector(kSelf, "银行");
    Sector(kSelf, "白酒");
    Sector(kSelf, "Alpha");
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    Pump();

    EXPECT_EQ(Texts(tree, nullptr), kSystem + "," + kSelf);
    EXPECT_EQ(tree.GetItemData(Class(kSystem)), GROUP_ITEM_CLASS);
    // The categories keep the table's order.
    std::vector<CString> categories;
    ListGroups(kSystem, categories);
    ASSERT_FALSE(categories.empty());
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(Class(kSystem))), categories.front());
    // Sectors sorted, each with the sector's item data.
    const HTREEITEM hSelf = Class(kSelf);
    EXPECT_EQ(Texts(tree, hSelf), CString("Alpha,白酒,银行"));
    EXPECT_EQ(tree.GetItemData(tree.GetChildItem(hSelf)), GROUP_ITEM_SECTOR);
    // The default class is the one selection, and the parent heard of it.
    EXPECT_EQ(SelectedTexts(tree), kSelf);
    EXPECT_EQ(tree.GetSelectedItem(), hSelf);
    EXPECT_EQ(tree.GetItemState(hSelf, TVIS_EXPANDED) & TVIS_EXPANDED, TVIS_EXPANDED);
    const auto changes = m_host.Of(WM_GROUP_SEL_CHANGED);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(changes.back()), hSelf);
}

TEST_F(GroupTreeTest, AMissingDefaultClassIsCreatedAndOpened)
{
    CGroupTreeCtrl& tree = Tree();
    EXPECT_EQ(tree.m_strDefaultClass, kSelf);
    EXPECT_FALSE(FolderExists(kSelf));
    tree.FillGroups();
    EXPECT_TRUE(FolderExists(kSelf));
    EXPECT_EQ(Texts(tree, nullptr), kSystem + "," + kSelf);
    EXPECT_EQ(SelectedTexts(tree), kSelf);
}

TEST_F(GroupTreeTest, AStockFilterHidesSectorsAndClassesWithoutTheStock)
{
    Sector(kSelf, "有浦发", {kShenzhenA, kShanghaiA});
    Sector(kSelf, "只有平安", {kShenzhenA});
    CGroupTreeCtrl& tree = Tree();
    tree.m_stockFilter = kShanghaiA;
    tree.FillGroups();
    EXPECT_EQ(Texts(tree, Class(kSelf)), CString("有浦发"));
    // The system class keeps the categories that hold a Shanghai A share.
    EXPECT_NE(SectorNode(kSystem, "沪A股"), nullptr);
    EXPECT_NE(SectorNode(kSystem, "沪深A股"), nullptr);
    EXPECT_EQ(SectorNode(kSystem, "深A股"), nullptr);
    EXPECT_EQ(SectorNode(kSystem, "沪B股"), nullptr);

    // A stock that no sector of the class holds takes the class away.
    tree.m_stockFilter = kUnlisted;
    tree.FillGroups();
    EXPECT_EQ(Class(kSelf), nullptr);
    EXPECT_NE(Class(kSystem), nullptr);
}

TEST_F(GroupTreeTest, ClassesAloneWhenSectorsAreNotFilled)
{
    Sector(kSelf, "银行");
    CGroupTreeCtrl& tree = Tree();
    tree.m_fillSectors = FALSE;
    tree.FillGroups();
    EXPECT_EQ(Texts(tree, nullptr), kSystem + "," + kSelf);
    EXPECT_FALSE(tree.ItemHasChildren(Class(kSelf)));
    EXPECT_FALSE(tree.ItemHasChildren(Class(kSystem)));
}

TEST_F(GroupTreeTest, RefillAndSelectGroup)
{
    Sector(kSelf, "银行");
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    Sector(kSelf, "券商");
    EXPECT_EQ(tree.RefillClass(kSelf), Class(kSelf));
    EXPECT_EQ(Texts(tree, Class(kSelf)), CString("券商,银行"));
    EXPECT_EQ(tree.RefillClass("没有的类"), nullptr);

    tree.SelectGroup(kSelf, "银行");
    EXPECT_EQ(SelectedTexts(tree), CString("银行"));
    EXPECT_EQ(tree.GetSelectedItem(), SectorNode(kSelf, "银行"));
    // An unknown sector leaves the focused node alone selected.
    tree.SelectGroup(kSelf, "没有");
    EXPECT_EQ(SelectedTexts(tree), CString("银行"));
}

TEST_F(GroupTreeTest, DefaultNamesSkipTheTakenOnes)
{
    ClassFolder("新建板块类");
    ClassFolder("新建板块类(2)");
    Sector(kSelf, "新建板块");
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();

    tree.AddNewClass();
    EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_NEW);
    ASSERT_NE(tree.m_hEditItem, nullptr);
    EXPECT_EQ(tree.GetItemText(tree.m_hEditItem), CString("新建板块类(3)"));
    // Appended at the end of the root; nothing made on disk yet.
    HTREEITEM hLast = tree.GetRootItem();
    while (tree.GetNextSiblingItem(hLast)) hLast = tree.GetNextSiblingItem(hLast);
    EXPECT_EQ(hLast, tree.m_hEditItem);
    EXPECT_FALSE(FolderExists("新建板块类(3)"));
    ASSERT_NE(tree.GetEditControl(), nullptr);
    EXPECT_EQ(tree.GetEditControl()->GetWindowText(), CString("新建板块类(3)"));
    EXPECT_TRUE(tree.CancelPendingEdit());
    EXPECT_EQ(Class("新建板块类(3)"), nullptr);

    // A new sector of the selected class; a given name that is taken gets
    // the default form.
    tree.SelectGroup(kSelf, "新建板块");
    ASSERT_TRUE(tree.AddNewGroup("", ""));
    EXPECT_EQ(tree.GetItemText(tree.m_hEditItem), CString("新建板块(2)"));
    EXPECT_EQ(tree.GetParentItem(tree.m_hEditItem), Class(kSelf));
    EXPECT_EQ(SelectedTexts(tree), CString("新建板块(2)"));
    EXPECT_TRUE(tree.CancelPendingEdit());
    EXPECT_FALSE(SectorExists(kSelf, "新建板块(2)"));

    ASSERT_TRUE(tree.AddNewGroup(kSelf, "新建板块"));
    EXPECT_EQ(tree.GetItemText(tree.m_hEditItem), CString("新建板块(2)"));
    EXPECT_TRUE(tree.CancelPendingEdit());
    EXPECT_FALSE(tree.CancelPendingEdit()) << "nothing pending any more";
}

TEST_F(GroupTreeTest, NewSectorRefusals)
{
    Sector(kSelf, "银行");
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();

    // The system class cannot take sectors.
    tree.SelectGroup(kSystem, "沪A股");
    EXPECT_FALSE(tree.AddNewGroup("", ""));
    EXPECT_FALSE(tree.AddNewGroup(kSystem, "X"));
    EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"不能修改系统板块类!", "不能修改系统板块类!"}));
    EXPECT_EQ(m_boxes.Boxes().front().caption, CString("信息提示"));
    EXPECT_EQ(m_boxes.Boxes().front().type, MB_OK | MB_ICONINFORMATION);

    // Two sectors selected: no class to add to.
    m_boxes.Clear();
    Tree().SetItemState(SectorNode(kSystem, "沪A股"), TVIS_SELECTED, TVIS_SELECTED);
    Tree().SetItemState(SectorNode(kSystem, "沪B股"), TVIS_SELECTED, TVIS_SELECTED);
    ASSERT_EQ(tree.GetSelCount(), 2u);
    EXPECT_FALSE(tree.AddNewGroup("", ""));
    EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"请确定要增加的板块所在的板块类！"}));
    EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
}

TEST_F(GroupTreeTest, AGivenClassThatIsMissingIsCreatedForTheNewSector)
{
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    ASSERT_TRUE(tree.AddNewGroup("我的类", "A∩B"));
    EXPECT_TRUE(FolderExists("我的类"));
    ASSERT_NE(Class("我的类"), nullptr);
    EXPECT_EQ(tree.GetParentItem(tree.m_hEditItem), Class("我的类"));
    EXPECT_EQ(tree.GetItemText(tree.m_hEditItem), CString("A∩B"));
    TypeName(tree, "A∩B");
    EXPECT_TRUE(SectorExists("我的类", "A∩B"));
    EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
    Pump();
    EXPECT_EQ(m_host.Of(WM_GROUP_EDIT_DONE), (std::vector<WPARAM>{1}));
}

// Names the end of an edit refuses: the box shows the code's text and the
// edit opens again; a good name then goes through the same edit.
struct BadName
{
    const char* name;
    const char* message;
};

TEST_F(GroupTreeTest, RefusedNamesReopenTheEditUntilAGoodOneIsTyped)
{
    const CString badChars = "名称不能包括以下字符\n\t\\ / : * ? \" < > |";
    const std::vector<BadName> cases = {
        {"", "请输入名称！"},
        {"a|b", badChars},
        {"行业?", badChars},
        {"a\\b", badChars},
        {"x:y", badChars},
        {"<>", badChars},
        {"\"", badChars},
        {"a*", badChars},
        {"a/b", badChars},
        // One double-byte character whose trail byte is the vertical bar.
        {"亅", badChars},
    };
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    ASSERT_TRUE(tree.AddNewGroup("", ""));
    const HTREEITEM hNew = tree.m_hEditItem;
    for (const BadName& c : cases) {
        SCOPED_TRACE(U8(c.name));
        m_boxes.Clear();
        TypeName(tree, c.name);
        Pump();
        ASSERT_EQ(m_boxes.Count(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].text, CString(c.message));
        EXPECT_EQ(m_boxes.Boxes()[0].caption, CString("信息提示"));
        EXPECT_EQ(m_boxes.Boxes()[0].type, MB_OK | MB_ICONSTOP);
        EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_NEW);
        EXPECT_EQ(tree.m_hEditItem, hNew);
        EXPECT_NE(tree.GetEditControl(), nullptr) << "edit opened again";
        EXPECT_EQ(tree.GetItemText(hNew), CString(c.name)) << "the label shows what was typed";
        EXPECT_FALSE(SectorExists(kSelf, c.name));
    }
    EXPECT_TRUE(m_host.Of(WM_GROUP_EDIT_DONE).empty());

    // A character whose trail byte is harmless passes.
    m_boxes.Clear();
    TypeName(tree, "股票池");
    Pump();
    EXPECT_EQ(m_boxes.Count(), 0u);
    EXPECT_TRUE(SectorExists(kSelf, "股票池"));
    EXPECT_EQ(tree.GetItemText(hNew), CString("股票池"));
    EXPECT_EQ(m_host.Of(WM_GROUP_EDIT_DONE), (std::vector<WPARAM>{1}));
}

TEST_F(GroupTreeTest, AnEmptyNameThenCancelRemovesTheNodeAndCreatesNothing)
{
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    tree.AddNewClass();
    TypeName(tree, "");
    Pump();
    EXPECT_TRUE(m_boxes.Shown("请输入名称！"));
    ASSERT_NE(tree.GetEditControl(), nullptr);
    // What is typed into the box now is not applied when it closes.
    tree.GetEditControl()->SetWindowText("不要");
    EXPECT_TRUE(tree.CancelPendingEdit());
    Pump();
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    EXPECT_EQ(Texts(tree, nullptr), kSystem + "," + kSelf);
    EXPECT_FALSE(FolderExists("不要"));
    EXPECT_FALSE(FolderExists("新建板块类"));
    EXPECT_TRUE(m_host.Of(WM_GROUP_EDIT_DONE).empty());
}

TEST_F(GroupTreeTest, NewClassNamesTakenOrImpossible)
{
    ClassFolder("已有");
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    tree.AddNewClass();
    TypeName(tree, "已有");
    Pump();
    EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"该板块类已存在！"}));
    EXPECT_NE(tree.GetEditControl(), nullptr);

    // A folder name the system cannot create removes the node.
    m_boxes.Clear();
    TypeName(tree, "..");
    Pump();
    EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"创建板块类失败！"}));
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
    EXPECT_EQ(Class(".."), nullptr);
    EXPECT_EQ(m_host.Of(WM_GROUP_EDIT_DONE), (std::vector<WPARAM>{0}));

    // A good name creates the class, which becomes the selection.
    tree.AddNewClass();
    TypeName(tree, "新类");
    Pump();
    EXPECT_TRUE(FolderExists("新类"));
    EXPECT_EQ(SelectedTexts(tree), CString("新类"));
    EXPECT_EQ(m_host.Of(WM_GROUP_EDIT_DONE), (std::vector<WPARAM>{0, 0}));
}

TEST_F(GroupTreeTest, RenamesOfSectorsAndClasses)
{
    Sector(kSelf, "银行", {kShanghaiA});
    Sector(kSelf, "券商");
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    Pump();
    m_host.posted.clear();

    // The same name changes nothing and still reports an edit.
    tree.SelectGroup(kSelf, "银行");
    ASSERT_TRUE(tree.BeginRename());
    EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_RENAME);
    EXPECT_EQ(tree.m_strOldText, CString("银行"));
    TypeName(tree, "银行");
    Pump();
    EXPECT_EQ(m_host.Of(WM_GROUP_EDIT_DONE), (std::vector<WPARAM>{0}));
    EXPECT_EQ(SectorBytes(kSelf, "银行"), Codes({kShanghaiA}));
    EXPECT_EQ(m_boxes.Count(), 0u);

    // Onto a sector the class holds: refused, the edit stays.
    ASSERT_TRUE(tree.BeginRename());
    TypeName(tree, "券商");
    Pump();
    EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"该板块已存在！"}));
    EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_RENAME);
    TypeName(tree, "大银行");
    Pump();
    EXPECT_FALSE(SectorExists(kSelf, "银行"));
    EXPECT_EQ(SectorBytes(kSelf, "大银行"), Codes({kShanghaiA}));
    EXPECT_EQ(SectorBytes(kSelf, "券商"), "");
    EXPECT_EQ(tree.GetItemText(SectorNode(kSelf, "大银行")), CString("大银行"));

    // Cancelling a rename gives the old label back.
    tree.SelectGroup(kSelf, "券商");
    ASSERT_TRUE(tree.BeginRename());
    tree.GetEditControl()->SetWindowText("别的");
    EXPECT_TRUE(tree.CancelPendingEdit());
    EXPECT_NE(SectorNode(kSelf, "券商"), nullptr);
    EXPECT_TRUE(SectorExists(kSelf, "券商"));
}

TEST_F(GroupTreeTest, RenameRefusals)
{
    Sector(kSelf, "银行");
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    tree.SelectGroup(kSystem, "沪A股");
    EXPECT_FALSE(tree.BeginRename());
    tree.SelectOnly(Class(kSystem));
    EXPECT_FALSE(tree.BeginRename());
    EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"不能修改系统板块类！", "不能修改系统板块类！"}));
    EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
    EXPECT_EQ(tree.GetEditControl(), nullptr);

    m_boxes.Clear();
    tree.SelectOnly(nullptr);
    tree.SetAllSelected(FALSE);
    ASSERT_EQ(tree.GetSelCount(), 0u);
    EXPECT_FALSE(tree.BeginRename());
    EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"请确定要重命名的板块或板块类！"}));
}

TEST_F(GroupTreeTest, DefaultClassRenamedThenDeleted)
{
    Sector(kSelf, "银行");
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    ASSERT_EQ(SelectedTexts(tree), kSelf);

    ASSERT_TRUE(tree.BeginRename());
    TypeName(tree, "我的板块");
    Pump();
    EXPECT_TRUE(FolderExists("我的板块"));
    EXPECT_FALSE(FolderExists(kSelf));
    EXPECT_EQ(tree.m_strDefaultClass, CString("我的板块"));
    EXPECT_EQ(DefaultClassSetting(), CString("我的板块"));

    // Renaming onto an existing class is refused.
    ClassFolder("别人的");
    ASSERT_TRUE(tree.BeginRename());
    TypeName(tree, "别人的");
    Pump();
    EXPECT_TRUE(m_boxes.Shown("该板块类已存在！"));
    EXPECT_TRUE(tree.CancelPendingEdit());
    EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), CString("我的板块"));

    m_boxes.QueueAnswer(IDYES);
    tree.SelectOnly(Class("我的板块"));
    EXPECT_TRUE(tree.DeleteSelected());
    EXPECT_FALSE(FolderExists("我的板块"));
    EXPECT_EQ(Class("我的板块"), nullptr);
    EXPECT_EQ(tree.m_strDefaultClass, kSelf);
    EXPECT_EQ(DefaultClassSetting(), kSelf);
}

// The next time the tree is filled (the dialog opened again, the program
// started again) it lists the user's class under the name a rename gave it,
// opened as the default, and a class made empty.
TEST_F(GroupTreeTest, RenamedAndNewClassesAreListedWhenFilledAgain)
{
    Sector(kSelf, "银行");
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    ASSERT_TRUE(tree.BeginRename());
    TypeName(tree, "Zdy2");
    Pump();
    ASSERT_EQ(DefaultClassSetting(), CString("Zdy2"));
    tree.AddNewClass();
    TypeName(tree, "新类");
    Pump();
    ASSERT_TRUE(FolderExists("新类"));
    m_pTree->DestroyWindow();

    CGroupTreeCtrl& again = Tree();
    ASSERT_NE(&again, &tree);
    again.FillGroups();
    Pump();
    const std::string roots = Texts(again, nullptr).str();
    EXPECT_EQ(std::count(roots.begin(), roots.end(), ','), 2) << testsupport::U8(Texts(again, nullptr));
    EXPECT_NE(Class(kSystem), nullptr);
    EXPECT_NE(Class("Zdy2"), nullptr);
    EXPECT_NE(Class("新类"), nullptr);
    EXPECT_EQ(SelectedTexts(again), CString("Zdy2"));
    EXPECT_EQ(Texts(again, Class("Zdy2")), CString("银行"));
    EXPECT_FALSE(FolderExists(kSelf)) << "no class is made in place of the renamed one";
}

TEST_F(GroupTreeTest, DeletionAsksAndStopsAtTheSystemClass)
{
    Sector(kSelf, "甲");
    Sector(kSelf, "乙");
    Sector(kSelf, "丙");
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    auto selectSectors = [&](std::initializer_list<const char*> names) {
        tree.SelectGroup(kSelf, *names.begin());
        for (const char* name : names) tree.SetItemState(SectorNode(kSelf, name), TVIS_SELECTED, TVIS_SELECTED);
    };

    // Nothing selected: no question.
    tree.SelectOnly(nullptr);
    tree.SetAllSelected(FALSE);
    EXPECT_FALSE(tree.DeleteSelected());
    EXPECT_EQ(m_boxes.Count(), 0u);

    // No keeps everything.
    selectSectors({"甲", "乙"});
    m_boxes.QueueAnswer(IDNO);
    EXPECT_FALSE(tree.DeleteSelected());
    EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"是否删除所选板块类或板块?"}));
    EXPECT_EQ(m_boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(SectorExists(kSelf, "甲"));

    // Yes deletes the selected sectors and their nodes.
    m_boxes.QueueAnswer(IDYES);
    EXPECT_TRUE(tree.DeleteSelected());
    EXPECT_FALSE(SectorExists(kSelf, "甲"));
    EXPECT_FALSE(SectorExists(kSelf, "乙"));
    EXPECT_TRUE(SectorExists(kSelf, "丙"));
    EXPECT_EQ(Texts(tree, Class(kSelf)), CString("丙"));

    // A selection that reaches a sector of the system class: the sectors
    // before it in visible order go, then the deletion stops with a message.
    // Visible order puts the system class first; a second class node named
    // like it at the end of the root makes the case.
    const HTREEITEM hLateSystem = tree.InsertItem(kSystem, TVI_ROOT, TVI_LAST);
    tree.SetItemData(hLateSystem, GROUP_ITEM_CLASS);
    const HTREEITEM hLateSector = tree.InsertItem("沪A股", hLateSystem, TVI_LAST);
    tree.SetItemData(hLateSector, GROUP_ITEM_SECTOR);
    tree.Expand(hLateSystem, TVE_EXPAND);
    Sector(kSelf, "丁");
    tree.RefillClass(kSelf);
    selectSectors({"丙", "丁"});
    tree.SetItemState(hLateSector, TVIS_SELECTED, TVIS_SELECTED);
    ASSERT_EQ(tree.GetSelCount(), 3u);
    m_boxes.Clear();
    m_boxes.QueueAnswer(IDYES);
    EXPECT_FALSE(tree.DeleteSelected());
    EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"是否删除所选板块类或板块?", "不能删除系统板块类!"}));
    EXPECT_FALSE(SectorExists(kSelf, "丙"));
    EXPECT_FALSE(SectorExists(kSelf, "丁"));
    EXPECT_EQ(Texts(tree, Class(kSelf)), CString(""));
    EXPECT_NE(Child(tree, hLateSystem, "沪A股"), nullptr);

    // The system class itself, first in visible order, stops at once.
    m_boxes.Clear();
    Sector(kSelf, "戊");
    tree.RefillClass(kSelf);
    tree.SelectGroup(kSystem, "沪A股");
    tree.SetItemState(SectorNode(kSelf, "戊"), TVIS_SELECTED, TVIS_SELECTED);
    m_boxes.QueueAnswer(IDYES);
    EXPECT_FALSE(tree.DeleteSelected());
    EXPECT_TRUE(m_boxes.Shown("不能删除系统板块类!"));
    EXPECT_TRUE(SectorExists(kSelf, "戊"));
}

// The class of the 自选股 sector with its folder read-only cannot be
// deleted, nor renamed with the application folder read-only: each is told,
// and the tree shows what the folders hold.
TEST_F(GroupTreeTest, AClassTheFolderRefusesIsTold)
{
    if (!ReadOnlyFolderPossible()) GTEST_SKIP() << "no read-only folder can be had here";
    Sector(kSelf, "自选股", {kShanghaiA});
    Sector(kSelf, "银行", {kShenzhenA});
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    Pump();
    {
        ScopedReadOnlyFolder folder(m_dir.file(U8(kSelf)));
        ASSERT_TRUE(folder.Held());
        tree.SelectOnly(Class(kSelf));
        m_boxes.QueueAnswer(IDYES);
        EXPECT_TRUE(tree.DeleteSelected());
        EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"是否删除所选板块类或板块?", "删除板块类失败！"}));
        ASSERT_NE(Class(kSelf), nullptr);
        EXPECT_EQ(Texts(tree, Class(kSelf)), CString("银行,自选股"));
    }
    {
        ScopedReadOnlyFolder folder(m_dir.path());
        ASSERT_TRUE(folder.Held());
        m_boxes.Clear();
        tree.SelectOnly(Class(kSelf));
        ASSERT_TRUE(tree.BeginRename());
        TypeName(tree, "我的板块");
        Pump();
        EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"重命名板块类失败！"});
        EXPECT_NE(Class(kSelf), nullptr);
        EXPECT_EQ(Class("我的板块"), nullptr);
        EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
        EXPECT_EQ(tree.GetEditControl(), nullptr) << "no edit opens again";
        EXPECT_EQ(tree.m_strDefaultClass, kSelf);
    }
    EXPECT_EQ(SectorBytes(kSelf, "自选股"), Codes({kShanghaiA}));
    EXPECT_EQ(SectorBytes(kSelf, "银行"), Codes({kShenzhenA}));
    EXPECT_FALSE(FolderExists("我的板块"));
}

// What a deletion did is what the tree shows: a class whose sectors went but
// whose folder stayed (it holds a folder of its own) is told and stays
// without them; a sector whose file is gone already simply goes.
TEST_F(GroupTreeTest, APartlyDoneDeletionShowsWhatTheFoldersHold)
{
    Sector(kSelf, "银行", {kShenzhenA});
    Sector(kSelf, "券商");
    ASSERT_TRUE(CreateDirectory(kSelf + "\\资料"));
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    Pump();
    tree.SelectOnly(Class(kSelf));
    m_boxes.QueueAnswer(IDYES);
    EXPECT_TRUE(tree.DeleteSelected());
    EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"是否删除所选板块类或板块?", "删除板块类失败！"}));
    EXPECT_FALSE(SectorExists(kSelf, "银行"));
    EXPECT_FALSE(SectorExists(kSelf, "券商"));
    ASSERT_NE(Class(kSelf), nullptr);
    EXPECT_EQ(Texts(tree, Class(kSelf)), CString(""));

    m_boxes.Clear();
    Sector(kSelf, "自选股", {kShanghaiA});
    tree.RefillClass(kSelf);
    ASSERT_TRUE(DeleteFile(kSelf + "\\自选股.BLK"));
    tree.SelectGroup(kSelf, "自选股");
    m_boxes.QueueAnswer(IDYES);
    EXPECT_TRUE(tree.DeleteSelected());
    EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"是否删除所选板块类或板块?"});
    EXPECT_EQ(SectorNode(kSelf, "自选股"), nullptr);
}

TEST_F(GroupTreeTest, AClassIsNeverSelectedTogetherWithSectors)
{
    Sector(kSelf, "甲");
    Sector(kSelf, "乙");
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    tree.Expand(Class(kSystem), TVE_COLLAPSE);
    Pump();

    ClickItem(tree, SectorNode(kSelf, "甲"));
    ClickItem(tree, SectorNode(kSelf, "乙"), Qt::ControlModifier);
    Pump();
    EXPECT_EQ(SelectedTexts(tree), CString("甲,乙"));

    // Ctrl-click on a class: the class alone stays selected.
    m_host.posted.clear();
    ClickItem(tree, Class(kSelf), Qt::ControlModifier);
    Pump();
    EXPECT_EQ(SelectedTexts(tree), kSelf);
    EXPECT_EQ(tree.GetSelectedItem(), Class(kSelf));
    const auto changes = m_host.Of(WM_GROUP_SEL_CHANGED);
    ASSERT_FALSE(changes.empty());

    // Ctrl-click on a sector while the class is selected: the sector alone.
    ClickItem(tree, SectorNode(kSelf, "乙"), Qt::ControlModifier);
    Pump();
    EXPECT_EQ(SelectedTexts(tree), CString("乙"));
}

TEST_F(GroupTreeTest, EndLabelEditNowProcessesThePendingName)
{
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    EXPECT_TRUE(tree.EndLabelEditNow()) << "nothing pending";
    ASSERT_TRUE(tree.AddNewGroup("", ""));
    tree.GetEditControl()->SetWindowText("即时");
    EXPECT_FALSE(tree.EndLabelEditNow());
    // Done before it returned.
    EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
    EXPECT_TRUE(SectorExists(kSelf, "即时"));
    EXPECT_EQ(tree.GetEditControl(), nullptr);

    // An edit the control ends by cancelling is processed like Enter.
    ASSERT_TRUE(tree.AddNewGroup("", ""));
    tree.GetEditControl()->SetWindowText("取消也建");
    tree.EndEditLabelNow(TRUE);
    EXPECT_TRUE(SectorExists(kSelf, "取消也建"));
}

TEST_F(GroupTreeTest, AnEditOpenedOnTheControlIsARename)
{
    Sector(kSelf, "银行");
    CGroupTreeCtrl& tree = Tree();
    tree.FillGroups();
    const HTREEITEM hSector = SectorNode(kSelf, "银行");
    ASSERT_NE(tree.EditLabel(hSector), nullptr);
    EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_RENAME);
    EXPECT_EQ(tree.m_hEditItem, hSector);
    TypeName(tree, "商业银行");
    Pump();
    EXPECT_TRUE(SectorExists(kSelf, "商业银行"));

    // A system sector: the file operations refuse, the label comes back.
    const HTREEITEM hSystem = SectorNode(kSystem, "沪A股");
    ASSERT_NE(tree.EditLabel(hSystem), nullptr);
    TypeName(tree, "改名");
    Pump();
    EXPECT_EQ(tree.GetItemText(hSystem), CString("沪A股"));
    EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
}

// --- the index view

class IndexViewTest : public GroupTreeTest
{
protected:
    void SetUp() override
    {
        GroupTreeTest::SetUp();
        m_programGroup = QCoreApplication::applicationDirPath().toStdString() + "/Group";
        ASSERT_FALSE(std::filesystem::exists(m_programGroup)) << "left from an earlier run: " << m_programGroup;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_programGroup, ec);
        GroupTreeTest::TearDown();
    }
    // The relative name is GBK, as the literals are.
    void ProgramFile(const CString& relative, const std::string& bytes = Codes({0, kShanghaiA}))
    {
        testsupport::WriteFileBytes(m_programGroup + "/" + U8(relative), bytes);
    }

    std::string m_programGroup;
};

TEST_F(IndexViewTest, ListsTheSystemSectorsAndTheIndexFoldersBesideTheProgram)
{
    ProgramFile("001行业指数/001_银行991001.BLK");
    ProgramFile("001行业指数/002地产991002.blk");
    ProgramFile("001行业指数/readme.txt");
    ProgramFile("001行业指数/003细分/001_券商991101.BLK");
    ProgramFile("003概念指数/001_新能源993001.BLK");
    std::filesystem::create_directories(m_programGroup + "/" + U8("002地域指数"));  // empty: not shown
    Sector(kSelf, "不在这里");

    CGroupTreeCtrl& tree = Tree();
    tree.FillIndexGroups();
    EXPECT_EQ(Texts(tree, nullptr), kSystem + ",行业指数,概念指数");
    // The system class with its categories in their order.
    std::vector<CString> categories;
    ListGroups(kSystem, categories);
    CString expected;
    for (const CString& c : categories) expected += (expected.IsEmpty() ? "" : ",") + c;
    EXPECT_EQ(Texts(tree, Class(kSystem)), expected);

    const HTREEITEM hIndustry = Class("行业指数");
    EXPECT_EQ(tree.GetItemData(hIndustry), GROUP_ITEM_INDEX_FOLDER);
    EXPECT_EQ(Texts(tree, hIndustry), CString("银行,地产,细分"));
    EXPECT_EQ(Texts(tree, Child(tree, hIndustry, "细分")), CString("券商"));

    // Each file's item data leads to its full path.
    const CString base = FromRealPath(m_programGroup);
    const std::vector<std::pair<HTREEITEM, CString>> files = {
        {Child(tree, hIndustry, "银行"), base + "\\001行业指数\\001_银行991001.BLK"},
        {Child(tree, hIndustry, "地产"), base + "\\001行业指数\\002地产991002.blk"},
        {Child(tree, Child(tree, hIndustry, "细分"), "券商"), base + "\\001行业指数\\003细分\\001_券商991101.BLK"},
        {Child(tree, Class("概念指数"), "新能源"), base + "\\003概念指数\\001_新能源993001.BLK"},
    };
    for (const auto& [hItem, path] : files) {
        ASSERT_NE(hItem, nullptr) << U8(path);
        const DWORD_PTR data = tree.GetItemData(hItem);
        ASSERT_GE(data, GROUP_ITEM_INDEX_BASE);
        ASSERT_LT(data - GROUP_ITEM_INDEX_BASE, tree.m_paths.size());
        EXPECT_EQ(tree.m_paths[data - GROUP_ITEM_INDEX_BASE], path);
        EXPECT_TRUE(FileExists(path));
    }

    // A second filling keeps the earlier paths and appends.
    const size_t nBefore = tree.m_paths.size();
    tree.FillIndexGroups();
    EXPECT_EQ(tree.m_paths.size(), 2 * nBefore);
    const DWORD_PTR data = tree.GetItemData(Child(tree, Class("行业指数"), "银行"));
    EXPECT_EQ(tree.m_paths[data - GROUP_ITEM_INDEX_BASE], files[0].second);
}

TEST_F(IndexViewTest, NoIndexFoldersLeavesTheSystemClassAlone)
{
    CGroupTreeCtrl& tree = Tree();
    tree.FillIndexGroups();
    EXPECT_EQ(Texts(tree, nullptr), kSystem);
    EXPECT_TRUE(tree.m_paths.empty());
}

TEST_F(IndexViewTest, IndexFoldersAndFilesCannotBeRenamed)
{
    ProgramFile("001行业指数/001_银行991001.BLK");
    // A class named like the folder, holding a sector named like the file.
    Sector("行业指数", "银行", {kShanghaiA});
    CGroupTreeCtrl& tree = Tree();
    tree.FillIndexGroups();
    const HTREEITEM hFile = Child(tree, Class("行业指数"), "银行");
    ASSERT_NE(hFile, nullptr);
    EXPECT_EQ(tree.EditLabel(hFile), nullptr);
    EXPECT_EQ(tree.EditLabel(Class("行业指数")), nullptr);
    EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
    EXPECT_EQ(SectorBytes("行业指数", "银行"), Codes({kShanghaiA}));
}

TEST(IsGroupFileEmptyTest, MissingAndZeroLengthFilesAreEmpty)
{
    EnsureApp();
    testsupport::TempDir dir;
    const CString saved = GetAppFolder();
    SetAppFolder(FromRealPath(dir.path()) + "\\");
    testsupport::WriteFileBytes(dir.file(U8(kSelf + "/空.BLK")), "");
    testsupport::WriteFileBytes(dir.file(U8(kSelf + "/满.BLK")), Codes({kShanghaiA}));
    testsupport::WriteFileBytes(dir.file(U8(kSelf + "/残.BLK")), "\x01");
    const struct
    {
        CString cls;
        CString name;
        BOOL empty;
    } cases[] = {
        {kSelf, "空", TRUE},
        {kSelf, "没有", TRUE},
        {"没有的类", "空", TRUE},
        {kSelf, "满", FALSE},
        {kSelf, "残", FALSE},
        {kSystem, "沪A股", FALSE},
        {kSystem, "没有", FALSE},
        {kSelf, "..\\x", TRUE},
    };
    for (const auto& c : cases) EXPECT_EQ(IsGroupFileEmpty(c.cls, c.name), c.empty) << U8(c.cls) << "/" << U8(c.name);
    SetAppFolder(saved);
}

}  // namespace
