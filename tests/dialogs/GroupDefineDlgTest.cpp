// The sector definition dialog run modally: intersection and union stored
// as a new sector, the stock delete and the add by typed code writing only
// the focused sector, copies, and Enter that never closes the dialog.
#include <QTreeView>
#include <functional>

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
    void Run(TestDefineDlg& dlg, const std::function<void(TestDefineDlg*)>& steps)
    {
        SetDialogShownHook([&](CDialog* p) {
            if (p != &dlg) return;
            Pump();
            steps(&dlg);
            if (dlg.GetResult() == 0) dlg.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        SetDialogShownHook(nullptr);
    }
    static HTREEITEM Node(CGroupDefineDlg* p, const CString& cls, const CString& name)
    {
        const HTREEITEM hClass = Child(p->m_tree, nullptr, cls);
        return hClass ? Child(p->m_tree, hClass, name) : nullptr;
    }
    static void Press(CGroupDefineDlg* p, int nId)
    {
        static_cast<CButton*>(p->GetDlgItem(nId))->Click();
        Pump();
    }
    static void Type(CGroupDefineDlg* p, char ch)
    {
        MSG msg{};
        msg.message = WM_CHAR;
        msg.wParam = static_cast<WPARAM>(ch);
        p->PreTranslateMessage(&msg);
        Pump();
    }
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

}  // namespace
