// The sector selection dialog run modally and driven from the dialog-shown
// hook: its five modes, what OK hands back, the overwrite question, the
// default class it writes, and the editing buttons.
#include <QTreeView>
#include <filesystem>
#include <functional>

#include "GroupFixture.h"
#include "WidgetTextFit.h"
#include "dialogs/SelectGroupDlg.h"

using namespace grouptest;

namespace {

// The class the tests write their sectors into. It is also the one a new dialog proposes as long
// as no other default class has been stored.
const CString kSelf = "自定义板块";
// Its sectors, such as 沪A股, are selected below without any file being made for them.
const CString kSystem = "系统板块类";

// Each test hands Run a list of steps, which work on the live dialog from inside DoModal; results
// are read from the dialog object after Run returns. Questions and notices go to m_boxes, where an
// answer has to be queued before the click that asks for it.
class SelectGroupDlgTest : public GroupFixture
{
protected:
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        std::error_code ec;
        // The path is set by ProgramFile alone, so tests that wrote no program folder remove
        // nothing.
        if (!m_programGroup.empty()) std::filesystem::remove_all(m_programGroup, ec);
        GroupFixture::TearDown();
    }

    // Runs the dialog; the steps drive it once it shows (the messages it
    // posted while opening delivered first). A dialog the steps leave open
    // is cancelled.
    int Run(CSelectGroupDlg& dlg, const std::function<void(CSelectGroupDlg*)>& steps)
    {
        // The cast is unchecked, so the steps must not bring up a CDialog of another type while
        // this hook is installed.
        SetDialogShownHook([&](CDialog* p) {
            auto* pDlg = static_cast<CSelectGroupDlg*>(p);
            Pump();
            steps(pDlg);
            // A result of 0 means the dialog is still running. It is ended with IDCANCEL + 100,
            // which is neither IDOK nor IDCANCEL, so a test that expects a real Cancel cannot pass
            // through this fallback.
            if (pDlg->GetResult() == 0) {
                m_bLeftOpen = true;
                pDlg->EndDialog(IDCANCEL + 100);
            }
        });
        // Reset on each run, since one test may run several dialogs.
        m_bLeftOpen = false;
        const int result = dlg.DoModal();
        // The hook refers to this call's steps and must not outlive it.
        SetDialogShownHook(nullptr);
        return result;
    }

    // Presses a button; TRUE when that ended the dialog.
    bool Press(CSelectGroupDlg* p, int nId)
    {
        static_cast<CButton*>(p->GetDlgItem(nId))->Click();
        // Messages the click posted are delivered before the result is read, so a close or a
        // finished edit has taken effect by then.
        Pump();
        return p->GetResult() != 0;
    }

    // Without a name this gives the class node itself. A missing class gives null rather than a
    // search among the top-level nodes, which is what a null parent would mean to Child.
    static HTREEITEM Node(CSelectGroupDlg* p, const CString& cls, const CString& name = CString())
    {
        const HTREEITEM hClass = Child(p->m_tree, nullptr, cls);
        return name.IsEmpty() || !hClass ? hClass : Child(p->m_tree, hClass, name);
    }

    // The expected form of one returned item, class|group|path with empty parts kept: a system
    // sector reads 系统板块类|深A股| and a file chosen by path reads || followed by the path.
    static std::string Item(const CString& cls, const CString& group, const CString& path = CString())
    {
        return U8(cls) + "|" + U8(group) + "|" + U8(path);
    }
    // Keeps the order of m_items, so comparing the result checks the order as well as the content.
    static std::vector<std::string> Items(const CSelectGroupDlg& dlg)
    {
        std::vector<std::string> items;
        for (const SelectedGroupItem* pItem : dlg.m_items)
            items.push_back(U8(pItem->m_strClass) + "|" + U8(pItem->m_strGroup) + "|" + U8(pItem->m_strPath));
        return items;
    }

    // The relative name is GBK, as the literals are.
    void ProgramFile(const CString& relative)
    {
        // Stored before the file is written, so TearDown removes the folder even if the test stops
        // early.
        m_programGroup = QCoreApplication::applicationDirPath().toStdString() + "/Group";
        // The leading 0 is the header word, which leaves kShanghaiA as the one stock in the file.
        testsupport::WriteFileBytes(m_programGroup + "/" + U8(relative), Codes({0, kShanghaiA}));
    }

    // Tells, after Run, whether the steps left the dialog open, which is how a refused OK shows
    // from outside.
    bool m_bLeftOpen = false;
    std::string m_programGroup;
};

// --- the look of each mode

struct ModeLook
{
    int nMode;
    const char* caption;
    bool newGroup, newClass, rename, remove;
    bool taller;       // the tree took over the row of the hidden buttons
    BOOL multi;
    // FALSE for the mode that lists classes without the sectors below them.
    bool sectorsShown;
};

TEST_F(SelectGroupDlgTest, EachModeHasItsCaptionButtonsAndTree)
{
    Sector(kSelf, "银行");
    // The RESULT row must stay first: its tree and box heights are the base the later rows are
    // measured against. The last row shows that an unknown mode, 7, looks like
    // SELGROUP_MODE_SELECT.
    const std::vector<ModeLook> looks = {
        {SELGROUP_MODE_RESULT, "编辑自选股板块", true, true, true, true, false, FALSE, true},
        {SELGROUP_MODE_SELECT, "选择板块", false, false, true, false, true, FALSE, true},
        {SELGROUP_MODE_MULTI, "选择板块", false, false, true, false, true, TRUE, true},
        {SELGROUP_MODE_ASSOCIATE, "板块联想", false, false, false, false, true, FALSE, true},
        {SELGROUP_MODE_CLASS, "请选择目标板块类", false, true, true, true, false, FALSE, false},
        {7, "选择板块", false, false, true, false, true, FALSE, true},
    };
    int nBaseTree = 0, nBaseBox = 0;
    for (const ModeLook& look : looks) {
        SCOPED_TRACE(look.nMode);
        CSelectGroupDlg dlg;
        dlg.m_nMode = look.nMode;
        Run(dlg, [&](CSelectGroupDlg* p) {
            EXPECT_EQ(p->GetWindowText(), CString(look.caption));
            EXPECT_EQ(p->m_btnNewGroup.IsWindowVisible() != FALSE, look.newGroup);
            EXPECT_EQ(p->m_btnNewClass.IsWindowVisible() != FALSE, look.newClass);
            EXPECT_EQ(p->m_btnRename.IsWindowVisible() != FALSE, look.rename);
            EXPECT_EQ(p->m_btnDelete.IsWindowVisible() != FALSE, look.remove);
            EXPECT_TRUE(p->GetDlgItem(IDOK)->IsWindowVisible());
            EXPECT_TRUE(p->GetDlgItem(IDCANCEL)->IsWindowVisible());
            EXPECT_EQ(p->m_tree.IsMultiSelectMode(), look.multi);
            // The system class is asked because it has sectors without any being written, so
            // missing children can come from the mode alone.
            EXPECT_EQ(p->m_tree.ItemHasChildren(Node(p, kSystem)) != FALSE, look.sectorsShown);
            CRect rcTree, rcBox;
            p->m_tree.GetWindowRect(&rcTree);
            p->m_groupBox.GetWindowRect(&rcBox);
            if (look.nMode == SELGROUP_MODE_RESULT) {
                nBaseTree = rcTree.Height();
                nBaseBox = rcBox.Height();
            } else {
                // The extra 24 pixels appear in the modes where New group and New class are both
                // hidden. SELGROUP_MODE_CLASS hides just the first, so its row of buttons stays
                // and the tree keeps the base height.
                EXPECT_EQ(rcTree.Height(), nBaseTree + (look.taller ? 24 : 0));
                EXPECT_EQ(rcBox.Height(), nBaseBox + (look.taller ? 24 : 0));
            }
        });
        EXPECT_EQ(m_boxes.Count(), 0u);
    }
}

// --- mode 0

TEST_F(SelectGroupDlgTest, Mode0ProposedNameIsNamedByEnterThenReturnedWithoutQuestion)
{
    Sector(kSelf, "银行", {kShanghaiA});
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_RESULT;
    // No sector of this name exists, so the dialog starts naming a new one instead of selecting
    // it.
    dlg.m_strNewName = "银行∩券商";
    const int result = Run(dlg, [&](CSelectGroupDlg* p) {
        // A new node of that name is being named under the default class.
        const HTREEITEM hNew = Node(p, kSelf, "银行∩券商");
        ASSERT_NE(hNew, nullptr);
        // The edit is already running although no button was pressed; Run's Pump has delivered the
        // message that starts it.
        EXPECT_EQ(p->m_tree.m_hEditItem, hNew);
        EXPECT_EQ(p->m_tree.m_editMode, CGroupTreeCtrl::EDIT_NEW);
        EXPECT_NE(p->m_tree.GetEditControl(), nullptr);
        EXPECT_FALSE(p->m_btnNewGroup.IsWindowEnabled());
        EXPECT_FALSE(p->m_btnNewClass.IsWindowEnabled());
        EXPECT_FALSE(p->m_btnDelete.IsWindowEnabled());
        // Rename stays on during the edit, while the buttons that would add or delete a node are
        // off.
        EXPECT_TRUE(p->m_btnRename.IsWindowEnabled());
        // The node is in the tree but has no file yet; the file is made when the name is finished.
        EXPECT_FALSE(SectorExists(kSelf, "银行∩券商"));

        // Enter finishes the name and keeps the dialog open.
        TypeName(p->m_tree, "银行∩券商");
        // The end of an edit is reported by a posted message, so the file, the buttons and
        // m_bChanged are checked after it is delivered.
        Pump();
        EXPECT_EQ(p->GetResult(), 0);
        EXPECT_TRUE(SectorExists(kSelf, "银行∩券商"));
        // The handle from before the edit is still valid: finishing the name keeps the node rather
        // than building a new one.
        EXPECT_EQ(p->m_tree.GetSelectedItem(), hNew);
        EXPECT_TRUE(p->m_bChanged);
        EXPECT_TRUE(p->m_btnNewGroup.IsWindowEnabled());
        EXPECT_TRUE(p->m_btnDelete.IsWindowEnabled());
        // The second returns it: the new file is empty, so no question.
        EXPECT_TRUE(Press(p, IDOK));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_boxes.Count(), 0u);
    EXPECT_EQ(Items(dlg), (std::vector<std::string>{Item(kSelf, "银行∩券商")}));
    // The new sector's file is already on disk, and the flag lets the caller know after the dialog
    // has closed.
    EXPECT_TRUE(dlg.m_bChanged);
}

TEST_F(SelectGroupDlgTest, Mode0ExistingSectorWithStocksAsksBeforeItIsChosen)
{
    Sector(kSelf, "银行", {kShanghaiA});
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_RESULT;
    // This name exists, so its node is selected and no edit starts, unlike a proposed name that is
    // new.
    dlg.m_strNewName = "银行";
    const int result = Run(dlg, [&](CSelectGroupDlg* p) {
        EXPECT_EQ(p->m_tree.GetSelectedItem(), Node(p, kSelf, "银行"));
        EXPECT_EQ(p->m_tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
        // The question is asked inside the click, so its answer has to be waiting beforehand.
        m_boxes.QueueAnswer(IDNO);
        EXPECT_FALSE(Press(p, IDOK));
        ASSERT_EQ(m_boxes.Count(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].text, CString("是否覆盖原有板块内容？"));
        EXPECT_EQ(m_boxes.Boxes()[0].caption, CString("信息提示"));
        EXPECT_EQ(m_boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
        // No must leave nothing behind in m_items, or the sector would be returned twice after the
        // Yes below.
        EXPECT_TRUE(p->m_items.empty());
        m_boxes.QueueAnswer(IDYES);
        EXPECT_TRUE(Press(p, IDOK));
    });
    EXPECT_EQ(result, IDOK);
    // One question for each OK: the earlier No is not remembered.
    EXPECT_EQ(m_boxes.Count(), 2u);
    EXPECT_EQ(Items(dlg), (std::vector<std::string>{Item(kSelf, "银行")}));
    // Choosing a sector to overwrite is not an edit of the tree, so the flag stays off.
    EXPECT_FALSE(dlg.m_bChanged);
    EXPECT_EQ(SectorBytes(kSelf, "银行"), Codes({kShanghaiA})) << "the dialog writes no stocks";
}

TEST_F(SelectGroupDlgTest, Mode0WithoutTheQuestionAndWithASystemSector)
{
    Sector(kSelf, "银行", {kShanghaiA});
    {
        CSelectGroupDlg dlg;
        dlg.m_nMode = SELGROUP_MODE_RESULT;
        // 银行 holds a stock and would be asked about; with the flag off OK takes it at once.
        dlg.m_bAskOverwrite = FALSE;
        const int result = Run(dlg, [&](CSelectGroupDlg* p) {
            p->m_tree.SelectGroup(kSelf, "银行");
            EXPECT_TRUE(Press(p, IDOK));
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(m_boxes.Count(), 0u);
        EXPECT_EQ(Items(dlg), (std::vector<std::string>{Item(kSelf, "银行")}));
    }
    {
        // A system sector always counts as holding stocks.
        CSelectGroupDlg dlg;
        dlg.m_nMode = SELGROUP_MODE_RESULT;
        Run(dlg, [&](CSelectGroupDlg* p) {
            p->m_tree.SelectGroup(kSystem, "沪A股");
            m_boxes.QueueAnswer(IDNO);
            EXPECT_FALSE(Press(p, IDOK));
            EXPECT_TRUE(m_boxes.Shown("是否覆盖原有板块内容？"));
        });
        // The No kept the dialog open, so it was Run that ended it.
        EXPECT_TRUE(m_bLeftOpen);
    }
}

TEST_F(SelectGroupDlgTest, Mode0NeedsASector)
{
    Sector(kSelf, "银行");
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_RESULT;
    Run(dlg, [&](CSelectGroupDlg* p) {
        EXPECT_EQ(p->m_tree.GetSelectedItem(), Node(p, kSelf)) << "opens on the default class";
        EXPECT_FALSE(Press(p, IDOK));
        // The whole list is compared, so a second notice would fail as well.
        EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"请选择结果板块！"}));
        EXPECT_EQ(m_boxes.Boxes()[0].type, MB_OK | MB_ICONINFORMATION);
    });
    EXPECT_TRUE(m_bLeftOpen);
    EXPECT_TRUE(dlg.m_items.empty());
}

// --- mode 1

TEST_F(SelectGroupDlgTest, Mode1WritesTheDefaultClassAndTheNextDialogOpensOnIt)
{
    Sector(kSelf, "银行");
    {
        CSelectGroupDlg dlg;
        EXPECT_EQ(dlg.m_nMode, SELGROUP_MODE_SELECT);
        // The constructor fills in the default class, so it can be read before the dialog is
        // shown.
        EXPECT_EQ(dlg.m_strDefaultClass, kSelf);
        const int result = Run(dlg, [&](CSelectGroupDlg* p) {
            // A class is no sector.
            EXPECT_FALSE(Press(p, IDOK));
            // The notice differs from mode 0, which asks for a result sector.
            EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"请选择板块！"}));
            p->m_tree.SelectGroup(kSystem, "深A股");
            EXPECT_TRUE(Press(p, IDOK));
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(Items(dlg), (std::vector<std::string>{Item(kSystem, "深A股")}));
        // OK stores the class of the chosen sector, not the class the dialog opened on.
        EXPECT_EQ(DefaultClassSetting(), kSystem);
    }
    // Constructed after the first dialog has closed, because the setting is read on construction;
    // an object made earlier would still hold the old class.
    CSelectGroupDlg next;
    EXPECT_EQ(next.m_strDefaultClass, kSystem);
    Run(next, [&](CSelectGroupDlg* p) {
        EXPECT_EQ(p->m_tree.GetSelectedItem(), Node(p, kSystem));
        // The class node alone is selected; the sector chosen last time is not remembered.
        EXPECT_EQ(SelectedTexts(p->m_tree), kSystem);
    });
}

// --- mode 2

TEST_F(SelectGroupDlgTest, Mode2ReturnsEverySelectedSectorInVisibleOrder)
{
    Sector(kSelf, "甲");
    Sector(kSelf, "乙");
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_MULTI;
    const int result = Run(dlg, [&](CSelectGroupDlg* p) {
        CGroupTreeCtrl& tree = p->m_tree;
        // The system class is opened first so that its sector has a visible row to click.
        tree.Expand(Node(p, kSystem), TVE_EXPAND);
        // Clicked as 乙, 深A股, 甲 but returned as 深A股, 甲, 乙: the result follows the rows from top to
        // bottom, not the order of the clicks.
        ClickItem(tree, Node(p, kSelf, "乙"));
        ClickItem(tree, Node(p, kSystem, "深A股"), Qt::ControlModifier);
        ClickItem(tree, Node(p, kSelf, "甲"), Qt::ControlModifier);
        Pump();
        ASSERT_EQ(tree.GetSelCount(), 3u);
        EXPECT_TRUE(Press(p, IDOK));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Items(dlg), (std::vector<std::string>{Item(kSystem, "深A股"), Item(kSelf, "甲"), Item(kSelf, "乙")}));
    // (none) is what the helper gives when no default class has been stored.
    EXPECT_EQ(DefaultClassSetting(), CString("(none)")) << "mode 2 writes no default class";
}

TEST_F(SelectGroupDlgTest, Mode2AClassClickedLeavesItAloneAndOkRefuses)
{
    Sector(kSelf, "甲");
    Sector(kSelf, "乙");
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_MULTI;
    Run(dlg, [&](CSelectGroupDlg* p) {
        CGroupTreeCtrl& tree = p->m_tree;
        ClickItem(tree, Node(p, kSelf, "甲"));
        ClickItem(tree, Node(p, kSelf, "乙"), Qt::ControlModifier);
        // Ctrl would normally add to the selection, but a class does not mix with sectors: both
        // sectors are dropped and the class remains, which OK then refuses.
        ClickItem(tree, Node(p, kSelf), Qt::ControlModifier);
        Pump();
        EXPECT_EQ(SelectedTexts(tree), kSelf);
        EXPECT_FALSE(Press(p, IDOK));
        EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"请选择板块！"}));
    });
    EXPECT_TRUE(m_bLeftOpen);
}

// --- mode 4

TEST_F(SelectGroupDlgTest, Mode4ReturnsAnIndexFileByItsPath)
{
    // Written before the dialog is built, so the folder is there when the tree is filled.
    ProgramFile("001行业指数/001_银行991001.BLK");
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_ASSOCIATE;
    dlg.SetStock(kShanghaiA);
    // SetStock hands the code straight to the tree, ahead of DoModal.
    EXPECT_EQ(dlg.m_tree.m_stockFilter, kShanghaiA);
    const int result = Run(dlg, [&](CSelectGroupDlg* p) {
        CGroupTreeCtrl& tree = p->m_tree;
        // The self-defined class is absent in this mode, and the index folder is shown without its
        // leading digits.
        EXPECT_EQ(Texts(tree, nullptr), kSystem + ",行业指数");
        // A folder: OK does nothing.
        tree.SelectOnly(Node(p, "行业指数"));
        EXPECT_FALSE(Press(p, IDOK));
        // Unlike modes 0, 1 and 2, refusing here gives no notice.
        EXPECT_EQ(m_boxes.Count(), 0u);
        tree.SelectOnly(Node(p, "行业指数", "银行"));
        EXPECT_TRUE(Press(p, IDOK));
    });
    EXPECT_EQ(result, IDOK);
    // The path is returned in the program's own form with backslashes, so the real path of the
    // test folder is converted before the two are compared.
    const CString path = FromRealPath(m_programGroup) + "\\001行业指数\\001_银行991001.BLK";
    EXPECT_EQ(Items(dlg), (std::vector<std::string>{Item("", "", path)}));
    // A file chosen by path has no class, so there is nothing to store as the default; the next
    // test shows a system sector doing so.
    EXPECT_EQ(DefaultClassSetting(), CString("(none)"));
}

TEST_F(SelectGroupDlgTest, Mode4ASystemSectorBecomesTheDefaultClass)
{
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_ASSOCIATE;
    const int result = Run(dlg, [&](CSelectGroupDlg* p) {
        // No stock is set here, and the system class still offers its sectors.
        p->m_tree.Expand(Node(p, kSystem), TVE_EXPAND);
        // A double click on a sector does what OK does, with no button pressed.
        DoubleClickItem(p->m_tree, Node(p, kSystem, "沪A股"));
        Pump();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Items(dlg), (std::vector<std::string>{Item(kSystem, "沪A股")}));
    EXPECT_EQ(DefaultClassSetting(), kSystem);
}

// --- mode 5

TEST_F(SelectGroupDlgTest, Mode5ShowsClassesAndADoubleClickReturnsOne)
{
    Sector(kSelf, "银行");
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_CLASS;
    const int result = Run(dlg, [&](CSelectGroupDlg* p) {
        CGroupTreeCtrl& tree = p->m_tree;
        EXPECT_EQ(Texts(tree, nullptr), kSystem + "," + kSelf);
        // 银行 exists in the class, so the missing child comes from the mode and not from an empty
        // class.
        EXPECT_FALSE(tree.ItemHasChildren(Node(p, kSelf)));
        DoubleClickItem(tree, Node(p, kSelf));
        Pump();
    });
    EXPECT_EQ(result, IDOK);
    // The group part is empty, which is how a class is told from a sector in the result.
    EXPECT_EQ(Items(dlg), (std::vector<std::string>{Item(kSelf, "")}));
}

TEST_F(SelectGroupDlgTest, Mode5NeedsAClass)
{
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_CLASS;
    Run(dlg, [&](CSelectGroupDlg* p) {
        // Clears the selection the dialog opened with; otherwise OK would return that class.
        p->m_tree.SelectItem(nullptr);
        EXPECT_FALSE(Press(p, IDOK));
        EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"请选择目标板块类！"}));
    });
    EXPECT_TRUE(m_bLeftOpen);
}

// --- editing in the dialog

TEST_F(SelectGroupDlgTest, CancelDuringAnEditDropsItThenCloses)
{
    Sector(kSelf, "银行");
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_RESULT;
    const int result = Run(dlg, [&](CSelectGroupDlg* p) {
        EXPECT_FALSE(Press(p, CSelectGroupDlg::IDC_NEW_GROUP));
        // The handle is used just while the edit runs; the Cancel below removes the node it refers
        // to.
        const HTREEITEM hNew = p->m_tree.m_hEditItem;
        ASSERT_NE(hNew, nullptr);
        EXPECT_EQ(p->m_tree.GetItemText(hNew), CString("新建板块"));
        EXPECT_FALSE(p->m_btnNewClass.IsWindowEnabled());

        // While a name is being edited, Cancel ends the edit and not the dialog, so Press reports
        // that it is still open.
        EXPECT_FALSE(Press(p, IDCANCEL));
        EXPECT_EQ(Texts(p->m_tree, Node(p, kSelf)), CString("银行"));
        EXPECT_FALSE(SectorExists(kSelf, "新建板块"));
        // The buttons switched off for the edit come back when it is dropped, not just when it is
        // finished.
        EXPECT_TRUE(p->m_btnNewClass.IsWindowEnabled());
        EXPECT_EQ(p->m_tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
        EXPECT_EQ(p->m_tree.GetEditControl(), nullptr);

        // Esc in the box is the dialog's Cancel as well.
        EXPECT_FALSE(Press(p, CSelectGroupDlg::IDC_NEW_CLASS));
        // Text typed before Esc must be lost as well, so the checks below look for both the typed
        // name and the proposed one.
        p->m_tree.GetEditControl()->SetWindowText("不建");
        KeyInEdit(p->m_tree, Qt::Key_Escape);
        Pump();
        EXPECT_EQ(p->GetResult(), 0);
        EXPECT_EQ(Child(p->m_tree, nullptr, "不建"), nullptr);
        EXPECT_EQ(Child(p->m_tree, nullptr, "新建板块类"), nullptr);
        EXPECT_FALSE(FolderExists("不建"));
        EXPECT_FALSE(FolderExists("新建板块类"));

        // With no edit running, the same button now closes the dialog.
        EXPECT_TRUE(Press(p, IDCANCEL));
    });
    EXPECT_EQ(result, IDCANCEL);
    // Two edits were begun and dropped, and neither counts as a change.
    EXPECT_FALSE(dlg.m_bChanged);
}

TEST_F(SelectGroupDlgTest, EditingButtonsMarkTheDialogChanged)
{
    Sector(kSelf, "银行", {kShanghaiA});
    Sector(kSelf, "券商");
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_RESULT;
    const int result = Run(dlg, [&](CSelectGroupDlg* p) {
        CGroupTreeCtrl& tree = p->m_tree;
        // A new class, named and created.
        EXPECT_FALSE(Press(p, CSelectGroupDlg::IDC_NEW_CLASS));
        // Delete is off during the edit and is checked again below, once the name is finished.
        EXPECT_FALSE(p->m_btnDelete.IsWindowEnabled());
        TypeName(tree, "我的类");
        Pump();
        EXPECT_TRUE(FolderExists("我的类"));
        EXPECT_TRUE(p->m_bChanged);
        EXPECT_TRUE(p->m_btnDelete.IsWindowEnabled());

        // A new sector in it through the button, its name finished by OK,
        // which keeps the dialog open.
        p->m_bChanged = FALSE;
        EXPECT_FALSE(Press(p, CSelectGroupDlg::IDC_NEW_GROUP));
        // The name is left unfinished in the edit box, so the OK below has to complete it first.
        tree.GetEditControl()->SetWindowText("新的");
        EXPECT_FALSE(Press(p, IDOK));
        // The sector lands in 我的类 because the class just created is still selected; no class is
        // chosen in between.
        EXPECT_TRUE(SectorExists("我的类", "新的"));
        EXPECT_TRUE(p->m_bChanged);

        // A rename marks the change when it starts.
        p->m_bChanged = FALSE;
        tree.SelectGroup(kSelf, "券商");
        EXPECT_FALSE(Press(p, CSelectGroupDlg::IDC_RENAME));
        // Checked before a new name is typed: the flag is already set here, while for a new class
        // or sector it is checked after the name is finished.
        EXPECT_TRUE(p->m_bChanged);
        TypeName(tree, "证券");
        Pump();
        EXPECT_TRUE(SectorExists(kSelf, "证券"));

        // A deletion after Yes.
        p->m_bChanged = FALSE;
        tree.SelectGroup(kSelf, "证券");
        // Deleting asks first, so the Yes is queued ahead of the click.
        m_boxes.QueueAnswer(IDYES);
        EXPECT_FALSE(Press(p, CSelectGroupDlg::IDC_DELETE_GROUP));
        EXPECT_FALSE(SectorExists(kSelf, "证券"));
        EXPECT_TRUE(p->m_bChanged);
        EXPECT_TRUE(Press(p, IDCANCEL));
    });
    EXPECT_EQ(result, IDCANCEL);
    // Cancel does not undo edits or clear the flag. What was created, renamed or deleted is
    // already on disk, and the caller has to learn of it even though the result is IDCANCEL.
    EXPECT_TRUE(dlg.m_bChanged);
    // The edits around it leave the stocks of an untouched sector as they were.
    EXPECT_EQ(SectorBytes(kSelf, "银行"), Codes({kShanghaiA}));
}

TEST_F(SelectGroupDlgTest, AnEditFinishedWhileAnotherSectorIsSelectedLeavesItsStocks)
{
    // 银行 holds two stocks so that a report applied to the selected node, instead of the edited
    // one, would show as a changed file.
    Sector(kSelf, "银行", {kShanghaiA, kShenzhenA});
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_RESULT;
    Run(dlg, [&](CSelectGroupDlg* p) {
        CGroupTreeCtrl& tree = p->m_tree;
        EXPECT_FALSE(Press(p, CSelectGroupDlg::IDC_NEW_GROUP));
        tree.GetEditControl()->SetWindowText("新的");
        // The edit ends and the selection moves before the report arrives.
        tree.EndLabelEditNow();
        // There must be no Pump before this line: the report of the finished edit is still waiting
        // while the selection moves to 银行.
        tree.SelectGroup(kSelf, "银行");
        // The report arrives now and has to act on the node that was edited, not on the one
        // selected.
        Pump();
        EXPECT_TRUE(SectorExists(kSelf, "新的"));
        EXPECT_EQ(SectorBytes(kSelf, "银行"), Codes({kShanghaiA, kShenzhenA}));
        EXPECT_TRUE(p->m_bChanged);
    });
}

}  // namespace

// The tree's first row keeps off the tree's frame line, as painted.
TEST_F(SelectGroupDlgTest, TheTreesFirstRowKeepsOffItsFrame)
{
    Sector(kSelf, "银行");
    CSelectGroupDlg dlg;
    dlg.m_nMode = SELGROUP_MODE_SELECT;
    Run(dlg, [&](CSelectGroupDlg* p) {
        // The cast gives null if the tree's handle is not a QTreeView, and the ASSERT stops before
        // the gap is measured.
        auto* pTree = dynamic_cast<QTreeView*>(p->m_tree.GetSafeHwnd());
        ASSERT_NE(pTree, nullptr);
        // Measured on the shown dialog, after Run has delivered the pending messages; a gap of 0
        // or 1 pixel fails.
        EXPECT_GE(testsupport::FirstRowGapBelowFrame(pTree), 2);
    });
}
