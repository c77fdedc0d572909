// The sector definition dialog run modally: intersection and union stored
// as a new sector, the stock delete and the add by typed code writing only
// the focused sector, copies, and Enter that never closes the dialog.
#include <QKeyEvent>
#include <QTest>
#include <QLineEdit>
#include <QTreeView>
#include <QWindow>
#include <filesystem>
#include <functional>

#include "AppFolderFixture.h"
#include "GroupFixture.h"
#include "WidgetTextFit.h"
#include "dialogs/GroupDefineDlg.h"
#include "dialogs/KeyWizardDlg.h"
#include "dialogs/SelectGroupDlg.h"

using namespace grouptest;

namespace {

const CString kSelf = "自定义板块";
const CString kSystem = "系统板块类";

// Answers the dialogs it opens from the test's functions.
class TestDefineDlg : public CGroupDefineDlg
{
public:
    std::function<int(CSelectGroupDlg&)> onSelect;
    std::function<int(CKeyWizardDlg&)> onWizard;
    int nWizardRuns = 0;

protected:
    int RunSelectGroup(CSelectGroupDlg& dlg) override { return onSelect ? onSelect(dlg) : IDCANCEL; }
    int RunKeyWizard(CKeyWizardDlg& dlg) override
    {
        ++nWizardRuns;
        return onWizard ? onWizard(dlg) : IDCANCEL;
    }
};

SelectedGroupItem* Item(const CString& cls, const CString& group)
{
    auto* p = new SelectedGroupItem;
    p->m_strClass = cls;
    p->m_strGroup = group;
    return p;
}

class GroupDefineDlgTest : public GroupFixture
{
protected:
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        GroupFixture::TearDown();
    }
    static void Run(TestDefineDlg& dlg, const std::function<void(TestDefineDlg*)>& steps) { RunDialog(dlg, steps); }
    static HTREEITEM Node(CGroupDefineDlg* p, const CString& cls, const CString& name)
    {
        const HTREEITEM hClass = Child(p->m_tree, nullptr, cls);
        return hClass ? Child(p->m_tree, hClass, name) : nullptr;
    }
    static void Press(CGroupDefineDlg* p, int nId) { PressButton(p, nId); }
    // Keys typed through the window system into the dialog's focused
    // control, as the keyboard does.
    static void TypeKeys(CDialog* p, std::initializer_list<QKeyCombination> keys)
    {
        QWindow* pWindow = p->GetSafeHwnd()->windowHandle();
        ASSERT_NE(pWindow, nullptr);
        for (QKeyCombination key : keys) QTest::keyClick(pWindow, key.key(), key.keyboardModifiers());
        Pump();
    }
    static void Type(CGroupDefineDlg* p, char ch) { TypeChar(p, ch); }
};

// The sector tree's first row keeps off the tree's frame line, as painted.
TEST_F(GroupDefineDlgTest, TheTreesFirstRowKeepsOffItsFrame)
{
    Sector(kSelf, "A", {kShanghaiA});
    TestDefineDlg dlg;
    Run(dlg, [&](TestDefineDlg* p) {
        auto* pTree = dynamic_cast<QTreeView*>(p->m_tree.GetSafeHwnd());
        ASSERT_NE(pTree, nullptr);
        EXPECT_GE(testsupport::FirstRowGapBelowFrame(pTree), 2);
    });
}

TEST_F(GroupDefineDlgTest, IntersectionIsStoredUnderItsExpressionAndShown)
{
    Sector(kSelf, "A", {kShanghaiA, kShenzhenA, kUnlisted});
    Sector(kSelf, "B", {kUnlisted, kShenzhenA});
    TestDefineDlg dlg;
    CString proposed;
    dlg.onSelect = [&](CSelectGroupDlg& s) {
        EXPECT_EQ(s.m_nMode, SELGROUP_MODE_RESULT);
        proposed = s.m_strNewName;
        s.m_items.push_back(Item(kSelf, s.m_strNewName));
        return IDOK;
    };
    Run(dlg, [&](TestDefineDlg* p) {
        ClickItem(p->m_tree, Node(p, kSelf, "A"));
        Pump();
        EXPECT_EQ(p->m_list.GetCount(), 3);
        ClickItem(p->m_tree, Node(p, kSelf, "B"), Qt::ControlModifier);
        Pump();
        EXPECT_EQ(p->m_title.GetWindowText(), CString("股票"));
        Press(p, CGroupDefineDlg::IDC_INTERSECT);
        // The stored sector is selected and shows its stocks.
        EXPECT_EQ(p->m_list.GetCount(), 2);
        EXPECT_EQ(p->m_title.GetWindowText(), CString("2支股票"));
    });
    EXPECT_EQ(U8(proposed), U8("A∩B"));
    // A's order, and A and B untouched.
    EXPECT_EQ(SectorBytes(kSelf, "A∩B"), Codes({kShenzhenA, kUnlisted}));
    EXPECT_EQ(SectorBytes(kSelf, "A"), Codes({kShanghaiA, kShenzhenA, kUnlisted}));
    EXPECT_EQ(SectorBytes(kSelf, "B"), Codes({kUnlisted, kShenzhenA}));
}

TEST_F(GroupDefineDlgTest, EmptyResultAndTooFewSectorsOnlyTell)
{
    Sector(kSelf, "A", {kShanghaiA});
    Sector(kSelf, "B", {kShenzhenA});
    TestDefineDlg dlg;
    int nSelects = 0;
    dlg.onSelect = [&](CSelectGroupDlg&) {
        ++nSelects;
        return IDCANCEL;
    };
    Run(dlg, [&](TestDefineDlg* p) {
        ClickItem(p->m_tree, Node(p, kSelf, "A"));
        Pump();
        Press(p, CGroupDefineDlg::IDC_UNION);
        EXPECT_TRUE(m_boxes.Shown("请选择两个以上板块进行运算！"));
        ClickItem(p->m_tree, Node(p, kSelf, "B"), Qt::ControlModifier);
        Pump();
        Press(p, CGroupDefineDlg::IDC_INTERSECT);
        EXPECT_TRUE(m_boxes.Shown("交集为空!"));
        EXPECT_EQ(p->m_title.GetWindowText(), CString("0支股票"));
        // The computed (empty) set is never written into the focused sector.
        Press(p, CGroupDefineDlg::IDC_UNION);
        EXPECT_EQ(p->m_list.GetCount(), 2);
        p->m_list.SetSel(0);
        Press(p, CGroupDefineDlg::IDC_DELETE);
    });
    EXPECT_EQ(nSelects, 1);  // the union asked where to store it; cancelled
    EXPECT_EQ(SectorBytes(kSelf, "A"), Codes({kShanghaiA}));
    EXPECT_EQ(SectorBytes(kSelf, "B"), Codes({kShenzhenA}));
}

TEST_F(GroupDefineDlgTest, DeletingStocksRewritesTheSelectedSectorOnly)
{
    Sector(kSelf, "A", {kShanghaiA, kShenzhenA, kUnlisted});
    Sector(kSelf, "B", {kShanghaiA});
    TestDefineDlg dlg;
    m_boxes.QueueAnswer(IDNO);
    m_boxes.QueueAnswer(IDYES);
    Run(dlg, [&](TestDefineDlg* p) {
        ClickItem(p->m_tree, Node(p, kSelf, "A"));
        Pump();
        p->m_list.SetSel(1);
        Press(p, CGroupDefineDlg::IDC_DELETE);  // answered No
        EXPECT_EQ(p->m_list.GetCount(), 3);
        p->m_list.SetSel(1);
        Press(p, CGroupDefineDlg::IDC_DELETE);
        EXPECT_EQ(p->m_list.GetCount(), 2);
        EXPECT_EQ(p->m_title.GetWindowText(), CString("2支股票"));
    });
    EXPECT_TRUE(m_boxes.Shown("确认删除所选股票？"));
    EXPECT_EQ(SectorBytes(kSelf, "A"), Codes({kShanghaiA, kUnlisted}));
    EXPECT_EQ(SectorBytes(kSelf, "B"), Codes({kShanghaiA}));
}

TEST_F(GroupDefineDlgTest, TypingOpensTheWizardAndAddsTheChosenStockOnce)
{
    Sector(kSelf, "A", {kShanghaiA});
    TestDefineDlg dlg;
    dlg.onWizard = [&](CKeyWizardDlg& w) {
        EXPECT_TRUE(w.m_bStockOnly);
        EXPECT_EQ(w.m_nInitChar, '6');
        EXPECT_EQ(w.m_nBottomGap, 0);
        // The wizard driven unseen: "600036" picks 招商银行.
        for (char ch : std::string("600036")) w.AppendInputChar(ch);
        EXPECT_NE(w.m_pSelEntry, nullptr);
        return IDOK;
    };
    Run(dlg, [&](TestDefineDlg* p) {
        ClickItem(p->m_tree, Node(p, kSelf, "A"));
        Pump();
        Type(p, '6');
        EXPECT_EQ(p->m_list.GetCount(), 2);
        Type(p, '6');  // already held: nothing changes
        EXPECT_EQ(p->m_list.GetCount(), 2);
        // A category of the system class takes no typed stock.
        const HTREEITEM hSystem = Child(p->m_tree, nullptr, kSystem);
        p->m_tree.Expand(hSystem, TVE_EXPAND);
        ClickItem(p->m_tree, p->m_tree.GetChildItem(hSystem));
        Pump();
        Type(p, '6');
    });
    EXPECT_EQ(dlg.nWizardRuns, 2);
    EXPECT_EQ(SectorBytes(kSelf, "A"), Codes({kShanghaiA, kUnlisted}));
}

// Keyboard alone: the sector of a new user chosen with the arrow keys takes
// typed codes, and the count over the list follows each stock added.
TEST_F(GroupDefineDlgTest, ASectorChosenByKeysTakesTypedCodesAndItsCountFollows)
{
    Sector(kSelf, "A", {});
    TestDefineDlg dlg;
    const char* const typed[] = {"600000", "600036"};
    dlg.onWizard = [&](CKeyWizardDlg& w) {
        for (char ch : std::string(typed[(dlg.nWizardRuns - 1) % 2])) w.AppendInputChar(ch);
        return w.m_pSelEntry ? IDOK : IDCANCEL;
    };
    Run(dlg, [&](TestDefineDlg* p) {
        p->m_tree.SetFocus();
        Pump();
        EXPECT_EQ(p->m_tree.GetItemText(p->m_tree.GetSelectedItem()), kSelf);
        // The class lit at the start is open: Right steps onto its sector.
        TypeKeys(p, {Qt::Key_Right});
        const HTREEITEM hA = Node(p, kSelf, "A");
        EXPECT_EQ(p->m_tree.GetSelectedItem(), hA);
        EXPECT_TRUE(p->m_tree.IsItemSelected(hA));
        EXPECT_EQ(p->m_title.GetWindowText(), CString("0支股票"));
        TypeKeys(p, {Qt::Key_6});
        EXPECT_EQ(p->m_title.GetWindowText(), CString("1支股票"));
        TypeKeys(p, {Qt::Key_6});
        EXPECT_EQ(p->m_list.GetCount(), 2);
        EXPECT_EQ(p->m_title.GetWindowText(), CString("2支股票"));
    });
    EXPECT_EQ(dlg.nWizardRuns, 2);
    EXPECT_EQ(SectorBytes(kSelf, "A"), Codes({kShanghaiA, kUnlisted}));
}

// Down on the tree's last item keeps that sector chosen, so a code typed
// next still goes into it; Up on the first item keeps the first.
TEST_F(GroupDefineDlgTest, ArrowsPastEitherEndKeepTheSectorForTypedCodes)
{
    Sector(kSelf, "A", {});
    TestDefineDlg dlg;
    dlg.onWizard = [&](CKeyWizardDlg& w) {
        for (char ch : std::string("600000")) w.AppendInputChar(ch);
        return w.m_pSelEntry ? IDOK : IDCANCEL;
    };
    Run(dlg, [&](TestDefineDlg* p) {
        p->m_tree.SetFocus();
        Pump();
        TypeKeys(p, {Qt::Key_Right});
        const HTREEITEM hA = Node(p, kSelf, "A");
        ASSERT_EQ(p->m_tree.GetSelectedItem(), hA);
        ASSERT_EQ(p->m_tree.GetNextVisibleItem(hA), nullptr);
        TypeKeys(p, {Qt::Key_Down, Qt::Key_Down});
        EXPECT_EQ(p->m_tree.GetSelectedItem(), hA);
        EXPECT_TRUE(p->m_tree.IsItemSelected(hA));
        TypeKeys(p, {Qt::Key_6});
        EXPECT_EQ(p->m_title.GetWindowText(), CString("1支股票"));
        const HTREEITEM hFirst = p->m_tree.GetRootItem();
        TypeKeys(p, {Qt::Key_Home, Qt::Key_Up});
        EXPECT_EQ(p->m_tree.GetSelectedItem(), hFirst);
        EXPECT_EQ(p->m_tree.GetSelCount(), 1u);
        EXPECT_TRUE(p->m_tree.IsItemSelected(hFirst));
    });
    EXPECT_EQ(dlg.nWizardRuns, 1);
    EXPECT_EQ(SectorBytes(kSelf, "A"), Codes({kShanghaiA}));
}

// A sector that cannot be written (full disk, read-only file) is told at
// once, and the list shows what the file holds, for the add by code and for
// the delete alike.
TEST_F(GroupDefineDlgTest, AWriteThatFailsIsToldAndTheListShowsTheFile)
{
    const CString kFailed = "保存板块文件出错，操作失败！";
    for (WriteFault fault : AllWriteFaults()) {
        SCOPED_TRACE(WriteFaultName(fault));
        Sector(kSelf, "A", {kShanghaiA, kShenzhenA});
        m_boxes.Clear();
        TestDefineDlg dlg;
        dlg.onWizard = [&](CKeyWizardDlg& w) {
            for (char ch : std::string("00036")) w.AppendInputChar(ch);
            return w.m_pSelEntry ? IDOK : IDCANCEL;
        };
        m_boxes.QueueAnswer(IDYES);
        Run(dlg, [&](TestDefineDlg* p) {
            ClickItem(p->m_tree, Node(p, kSelf, "A"));
            Pump();
            ScopedWriteFault failing(fault, SectorPath(kSelf, "A"));
            Type(p, '6');
            EXPECT_EQ(dlg.nWizardRuns, 1);
            EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{kFailed});
            EXPECT_EQ(p->m_list.GetCount(), 2) << "the stock not kept is not listed";
            EXPECT_EQ(p->m_groupStocks.size(), 2u);
            EXPECT_EQ(p->m_title.GetWindowText(), CString("2支股票"));

            p->m_list.SetSel(0);
            Press(p, CGroupDefineDlg::IDC_DELETE);
            EXPECT_TRUE(m_boxes.Shown("确认删除所选股票？"));
            EXPECT_EQ(m_boxes.Count(), 3u);
            EXPECT_EQ(m_boxes.Texts().back(), kFailed);
            EXPECT_EQ(p->m_list.GetCount(), 2) << "the stock still in the file is listed";
            CString first;
            p->m_list.GetText(0, first);
            EXPECT_EQ(first, CString("(600000)浦发银行"));
        });
        EXPECT_EQ(SectorBytes(kSelf, "A"), Codes({kShanghaiA, kShenzhenA}));
    }
}

// A new sector whose file cannot be made leaves no node behind: it is said,
// and nothing stands in the tree that the folder does not hold.
TEST_F(GroupDefineDlgTest, ANewSectorThatCannotBeMadeLeavesNoNode)
{
    Sector(kSelf, "A", {kShanghaiA});
    TestDefineDlg dlg;
    Run(dlg, [&](TestDefineDlg* p) {
        ClickItem(p->m_tree, Node(p, kSelf, "A"));
        Pump();
        Press(p, CGroupDefineDlg::IDC_NEW_GROUP);
        // A folder in the way: the file cannot be made (as in a folder the
        // user may not write).
        ASSERT_TRUE(CreateDirectory(kSelf + "\\新板块.BLK"));
        TypeName(p->m_tree, "新板块");
        Pump();
        EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"创建板块失败！"});
        EXPECT_EQ(Node(p, kSelf, "新板块"), nullptr);
        EXPECT_EQ(p->m_tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
        EXPECT_TRUE(p->m_btnNewGroup.IsWindowEnabled()) << "the buttons come back";
    });
    EXPECT_TRUE(std::filesystem::is_directory(SectorPath(kSelf, "新板块")));
}

// Deleting or renaming the 自选股 sector with its class folder read-only is
// told at once; the tree and the list show what the folder holds, no edit
// opens again and the buttons come back.
TEST_F(GroupDefineDlgTest, ADeleteOrRenameTheFolderRefusesIsTold)
{
    if (!ReadOnlyFolderPossible()) GTEST_SKIP() << "no read-only folder can be had here";
    Sector(kSelf, "自选股", {kShanghaiA, kShenzhenA});
    TestDefineDlg dlg;
    Run(dlg, [&](TestDefineDlg* p) {
        ClickItem(p->m_tree, Node(p, kSelf, "自选股"));
        Pump();
        ASSERT_EQ(p->m_list.GetCount(), 2);
        ScopedReadOnlyFolder folder(m_dir.file(U8(kSelf)));
        ASSERT_TRUE(folder.Held());

        m_boxes.QueueAnswer(IDYES);
        Press(p, CGroupDefineDlg::IDC_DELETE);
        EXPECT_EQ(m_boxes.Texts(), (std::vector<CString>{"是否删除所选板块类或板块?", "删除板块失败！"}));
        EXPECT_NE(Node(p, kSelf, "自选股"), nullptr);
        EXPECT_EQ(p->m_list.GetCount(), 2);

        m_boxes.Clear();
        Press(p, CGroupDefineDlg::IDC_RENAME);
        TypeName(p->m_tree, "我的股票");
        Pump();
        EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"重命名板块失败！"});
        EXPECT_NE(Node(p, kSelf, "自选股"), nullptr);
        EXPECT_EQ(Node(p, kSelf, "我的股票"), nullptr);
        EXPECT_EQ(p->m_tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
        EXPECT_EQ(p->m_tree.GetEditControl(), nullptr) << "no edit opens again";
        EXPECT_TRUE(p->m_btnNewGroup.IsWindowEnabled()) << "the buttons come back";
        EXPECT_EQ(p->m_list.GetCount(), 2);
    });
    EXPECT_EQ(SectorBytes(kSelf, "自选股"), Codes({kShanghaiA, kShenzhenA}));
    EXPECT_FALSE(SectorExists(kSelf, "我的股票"));
}

// The code typed fast after a fresh start: the keys that come while the
// wizard opens go to the window they were typed into, and each of them
// reaches the wizard, so Enter adds the stock typed and no other.
TEST_F(GroupDefineDlgTest, EveryKeyTypedWhileTheWizardOpensReachesIt)
{
    Sector(kSelf, "A", {kShanghaiA});
    TestDefineDlg dlg;
    CString chosen;
    dlg.onWizard = [&](CKeyWizardDlg& w) {
        const int nResult = w.DoModal();
        if (w.m_pSelEntry) chosen = w.m_pSelEntry->m_strCode;
        return nResult;
    };
    Run(dlg, [&](TestDefineDlg* p) {
        ClickItem(p->m_tree, Node(p, kSelf, "A"));
        Pump();
        p->m_list.SetFocus();
        // A key lost on the way leaves the wizard open once the queue is
        // empty: it is closed then, so the test ends and tells.
        SetDialogShownHook([&](CDialog* pShown) {
            if (dynamic_cast<CKeyWizardDlg*>(pShown) && pShown->GetResult() == 0) pShown->EndDialog(IDCANCEL);
        });
        // The whole code and Enter are queued for the dialog's window, as the
        // window system hands them over, before the first opens the wizard.
        QWindow* pWindow = p->m_hWnd->windowHandle();
        ASSERT_NE(pWindow, nullptr);
        const std::vector<std::pair<Qt::Key, QString>> keys = {
            {Qt::Key_6, QStringLiteral("6")}, {Qt::Key_0, QStringLiteral("0")}, {Qt::Key_0, QStringLiteral("0")},
            {Qt::Key_0, QStringLiteral("0")}, {Qt::Key_3, QStringLiteral("3")}, {Qt::Key_6, QStringLiteral("6")},
            {Qt::Key_Return, QStringLiteral("\r")}};
        for (const auto& [key, text] : keys) {
            QCoreApplication::postEvent(pWindow, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(pWindow, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        }
        Pump();
        EXPECT_EQ(p->m_list.GetCount(), 2);
    });
    EXPECT_EQ(dlg.nWizardRuns, 1);
    EXPECT_EQ(chosen, CString("0600036"));
    EXPECT_EQ(SectorBytes(kSelf, "A"), Codes({kShanghaiA, kUnlisted}));
}

TEST_F(GroupDefineDlgTest, CopyIntoTheSameClassMakesACopyAndEnterKeepsTheDialog)
{
    Sector(kSelf, "A", {kShanghaiA});
    TestDefineDlg dlg;
    dlg.onSelect = [&](CSelectGroupDlg& s) {
        EXPECT_EQ(s.m_nMode, SELGROUP_MODE_CLASS);
        s.m_items.push_back(Item(kSelf, ""));
        return IDOK;
    };
    Run(dlg, [&](TestDefineDlg* p) {
        ClickItem(p->m_tree, Node(p, kSelf, "A"));
        Pump();
        Press(p, CGroupDefineDlg::IDC_COPY_GROUP);
        EXPECT_NE(Node(p, kSelf, "复件 A"), nullptr);
        p->SendCommand(IDOK);  // Enter: no edit pending, the dialog stays
        Pump();
        EXPECT_EQ(p->GetResult(), 0);
        Press(p, CGroupDefineDlg::IDC_CLOSE);
        EXPECT_EQ(p->GetResult(), IDOK);
    });
    EXPECT_EQ(SectorBytes(kSelf, "复件 A"), Codes({kShanghaiA}));
}

// The name of a new sector class typed in the class dialog that 复制 opens:
// its digits are the name's, not a stock code for the sector behind (the
// define dialog's typing opens no wizard), and F3 stays in the dialog.
TEST_F(GroupDefineDlgTest, KeysTypedInTheDialogItOpensAreThatDialogs)
{
    Sector(kSelf, "A", {kShanghaiA});
    TestDefineDlg dlg;
    CString strTyped;
    dlg.onSelect = [&](CSelectGroupDlg& s) {
        SetDialogShownHook([&](CDialog* pShown) {
            if (pShown != &s) return;
            s.SendCommand(CSelectGroupDlg::IDC_NEW_CLASS);
            Pump();
            CEdit* pEdit = s.m_tree.GetEditControl();
            ASSERT_NE(pEdit, nullptr) << "no name being edited";
            pEdit->SetWindowText("");
            pEdit->SetFocus();
            QWindow* pWindow = s.GetSafeHwnd()->windowHandle();
            for (Qt::Key key : {Qt::Key_2, Qt::Key_0, Qt::Key_F3, Qt::Key_2, Qt::Key_4})
                QTest::keyClick(pWindow, key);
            strTyped = pEdit->GetWindowText();
            s.EndDialog(IDCANCEL);
        });
        return s.DoModal();
    };
    Run(dlg, [&](TestDefineDlg* p) {
        ClickItem(p->m_tree, Node(p, kSelf, "A"));
        Pump();
        Press(p, CGroupDefineDlg::IDC_COPY_GROUP);
    });
    EXPECT_EQ(strTyped, CString("2024"));
    EXPECT_EQ(dlg.nWizardRuns, 0);
    EXPECT_EQ(SectorBytes(kSelf, "A"), Codes({kShanghaiA}));
}

// Esc while a name is typed drops it: a new sector leaves neither a node nor
// a file, a rename keeps the old name on screen and on disk, and the dialog
// stays. An Alt chord typed meanwhile adds no letter to the name.
TEST_F(GroupDefineDlgTest, EscDropsTheNameBeingTypedAndAnAltChordTypesNothing)
{
    Sector(kSelf, "A", {kShanghaiA});
    TestDefineDlg dlg;
    Run(dlg, [&](TestDefineDlg* p) {
        CGroupTreeCtrl& tree = p->m_tree;
        Press(p, CGroupDefineDlg::IDC_NEW_GROUP);
        ASSERT_NE(tree.GetEditControl(), nullptr);
        tree.GetEditControl()->SetFocus();
        TypeKeys(p, {Qt::Key_N, Qt::Key_E, Qt::Key_W, Qt::Key_X, Qt::ALT | Qt::Key_B, Qt::ALT | Qt::Key_D});
        ASSERT_NE(tree.GetEditControl(), nullptr);
        EXPECT_EQ(tree.GetEditControl()->GetWindowText(), CString("newx"));
        TypeKeys(p, {Qt::Key_Escape});
        EXPECT_EQ(p->GetResult(), 0) << "Esc closed the dialog";
        EXPECT_EQ(tree.GetEditControl(), nullptr);
        EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
        EXPECT_EQ(Texts(tree, Child(tree, nullptr, kSelf)), CString("A"));
        EXPECT_FALSE(SectorExists(kSelf, "newx"));
        EXPECT_FALSE(SectorExists(kSelf, "新建板块"));
        EXPECT_TRUE(p->m_btnNewClass.IsWindowEnabled());

        ClickItem(tree, Node(p, kSelf, "A"));
        Pump();
        Press(p, CGroupDefineDlg::IDC_RENAME);
        ASSERT_NE(tree.GetEditControl(), nullptr);
        tree.GetEditControl()->SetFocus();
        TypeKeys(p, {Qt::Key_B, Qt::Key_2, Qt::Key_Escape});
        EXPECT_EQ(p->GetResult(), 0) << "Esc closed the dialog";
        EXPECT_EQ(tree.m_editMode, CGroupTreeCtrl::EDIT_NONE);
        EXPECT_EQ(Texts(tree, Child(tree, nullptr, kSelf)), CString("A"));
        EXPECT_FALSE(SectorExists(kSelf, "b2"));
        EXPECT_EQ(SectorBytes(kSelf, "A"), Codes({kShanghaiA}));
        EXPECT_TRUE(m_boxes.Texts().empty());

        // With no name pending, Esc is the dialog's own again.
        TypeKeys(p, {Qt::Key_Escape});
        EXPECT_EQ(p->GetResult(), IDCANCEL);
    });
}

}  // namespace
