// The DDE list: its column files per screen width, the default columns, the
// column dialog driven as a user would, and the grid's own column widths.
#include <gtest/gtest.h>

#include <functional>
#include <fstream>

#include <QApplication>

#include "DialogDriver.h"
#include "L2PaneFixture.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "blocks/MenuEx.h"
#include "data/GoodsFields.h"
#include "level2/DDEListBlock.h"
#include "platform/Controls.h"
#include "platform/SystemMetrics.h"

using namespace l2test;

namespace {

class DDEListTest : public PaneTest
{
protected:
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        PaneTest::TearDown();
    }
    std::string FilePath() const
    {
        return Real(std::string("User/") + CDDEListBlock::ColumnFileName(GetSystemMetrics(SM_CXSCREEN)));
    }
    void WriteFile(const std::string& bytes)
    {
        testsupport::WriteFileBytes(FilePath(), bytes);
    }
    // Runs the block's column dialog; the steps return the button that
    // closes it.
    BOOL RunDialog(CDDEListBlock& block, std::function<int(CDialog*)> steps)
    {
        SetDialogShownHook([&](CDialog* p) { p->EndDialog(steps(p)); });
        const int nHandled = block.OnContextCommand(CMD_DDE_COLUMNS);
        SetDialogShownHook(nullptr);
        return nHandled;
    }
    static CListBox* List(CDialog* p, int id) { return static_cast<CListBox*>(p->GetDlgItem(id)); }
    static void Press(CDialog* p, int id) { static_cast<CButton*>(p->GetDlgItem(id))->Click(); }
    static BOOL Enabled(CDialog* p, int id) { return p->GetDlgItem(id)->IsWindowEnabled(); }
    // A click into the width field through the window, its text selected
    // and replaced by the keys typed, then the key that ends the typing.
    static void TypeWidth(CDialog* p, const char* pszWidth, Qt::Key end)
    {
        ASSERT_TRUE(testsupport::ActivateDialog(p));
        testsupport::ClickControl(p, CColumnSetupDlg::IDC_WIDTH);
        ASSERT_EQ(QApplication::focusWidget(), p->GetDlgItem(CColumnSetupDlg::IDC_WIDTH)->m_hWnd);
        testsupport::PressKey(p, Qt::Key_A, Qt::ControlModifier);
        testsupport::TypeText(p, pszWidth);
        testsupport::PressKey(p, end);
    }
    static std::vector<CString> Items(CDialog* p, int id)
    {
        std::vector<CString> items;
        for (int i = 0; i < List(p, id)->GetCount(); ++i) {
            CString s;
            List(p, id)->GetText(i, s);
            items.push_back(s);
        }
        return items;
    }
    static std::vector<short> Ids(const CDDEListBlock& block)
    {
        std::vector<short> ids;
        for (const CGridField* f : block.m_fields) ids.push_back(f->m_nFieldId);
        return ids;
    }
};

const std::vector<short> kDefaultIds = {-101, -102, -103, -104, -105, -106, -107, -108, -109, -110};

std::string Record(short nField, short nWidth)
{
    std::string r(40, '\0');
    std::memcpy(&r[4], &nField, 2);
    std::memcpy(&r[6], &nWidth, 2);
    return r;
}

}  // namespace

TEST_F(DDEListTest, ColumnFilesPerScreenWidthAndTheDefaults)
{
    struct Case { int cx; const char* file; };
    for (const Case& c : {Case{800, "TVDDE800600.dat"}, Case{1024, "TVDDE1024768.dat"}, Case{1152, "TVDDE1152864.dat"},
                          Case{1280, "TVDDE12801024.dat"}, Case{1600, "TVDDE12801024.dat"}})
        EXPECT_STREQ(CDDEListBlock::ColumnFileName(c.cx), c.file) << c.cx;

    // No file: the ten defaults, each 10 characters wide; the sector sorted
    // by 最新价, descending.
    CDDEListBlock block;
    EXPECT_FALSE(block.m_bFitColumns) << "each column at its own width";
    block.Init();
    EXPECT_EQ(Ids(block), kDefaultIds);
    for (const CGridField* f : block.m_fields) EXPECT_EQ(f->m_nWidth, 10);
    EXPECT_EQ(block.m_group.m_nSortField, -101);
    EXPECT_EQ(block.m_group.m_nSortDir, -1);
    EXPECT_EQ(GetFieldCaption(-105), "DDX");
    EXPECT_EQ(GetFieldCaption(-118), "单数比");

    // A file of whole records gives its columns; 81 bytes are ignored.
    WriteFile(Record(-105, 6) + Record(-118, 0));
    block.Init();
    EXPECT_EQ(Ids(block), (std::vector<short>{-105, -118}));
    EXPECT_EQ(block.m_fields[0]->m_nWidth, 6);
    WriteFile(Record(-105, 6) + Record(-118, 0) + "x");
    block.Init();
    EXPECT_EQ(Ids(block), kDefaultIds);
}

TEST_F(DDEListTest, DialogEditsColumnsAndWritesTheFileAfterOk)
{
    CDDEListBlock block;
    block.Init();
    block.SetRect(0, 0, 1000, 600);
    CMenuEx menu;
    menu.CreatePopupMenu();
    block.AppendContextMenu(&menu, CPoint(10, 10));
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.GetMenuItemID(0), CMD_DDE_COLUMNS);

    // "&D:缺省" then "&C:取消" leaves the block's columns as they were.
    WriteFile(Record(-105, 6));
    block.Init();
    EXPECT_TRUE(RunDialog(block, [](CDialog* p) {
        Press(p, CColumnSetupDlg::IDC_DEFAULT);
        EXPECT_EQ(Items(p, CColumnSetupDlg::IDC_SHOWN).size(), 10u);
        return IDCANCEL;
    }));
    EXPECT_EQ(Ids(block), (std::vector<short>{-105}));

    // Start from the defaults: remove DDX, add it again after the selected
    // column, move, width, OK.
    std::remove(FilePath().c_str());
    block.Init();
    RunDialog(block, [](CDialog* p) -> int {
        const std::vector<CString> shown = Items(p, CColumnSetupDlg::IDC_SHOWN);
        const std::vector<CString> available = Items(p, CColumnSetupDlg::IDC_AVAILABLE);
        EXPECT_EQ(shown.size(), 10u);
        EXPECT_EQ(available.size(), 8u) << "only the fields no column shows";
        if (available.empty() || shown.size() != 10u) return IDCANCEL;
        EXPECT_EQ(available[0], "周换手");
        EXPECT_EQ(available.back(), "单数比");
        // The first column selected: up disabled, the width shown.
        EXPECT_FALSE(Enabled(p, CColumnSetupDlg::IDC_UP));
        EXPECT_TRUE(Enabled(p, CColumnSetupDlg::IDC_DOWN));
        EXPECT_EQ(p->GetDlgItem(CColumnSetupDlg::IDC_WIDTH)->GetWindowText(), "10");
        // Remove DDX (the fifth): it goes to the end of the available list.
        List(p, CColumnSetupDlg::IDC_SHOWN)->SetCurSel(4);
        Press(p, CColumnSetupDlg::IDC_REMOVE);
        EXPECT_EQ(Items(p, CColumnSetupDlg::IDC_AVAILABLE).back(), "DDX");
        // Add it again after the second column.
        CListBox* pAvailable = List(p, CColumnSetupDlg::IDC_AVAILABLE);
        pAvailable->SetCurSel(pAvailable->GetCount() - 1);
        List(p, CColumnSetupDlg::IDC_SHOWN)->SetCurSel(1);
        Press(p, CColumnSetupDlg::IDC_ADD);
        EXPECT_EQ(Items(p, CColumnSetupDlg::IDC_SHOWN)[2], "DDX");
        // The last column: down disabled; 0 as its width restores 10.
        CListBox* pShown = List(p, CColumnSetupDlg::IDC_SHOWN);
        pShown->SetCurSel(pShown->GetCount() - 1);
        p->SendCommand(CColumnSetupDlg::IDC_SHOWN, LBN_SELCHANGE);
        EXPECT_FALSE(Enabled(p, CColumnSetupDlg::IDC_DOWN));
        EXPECT_TRUE(Enabled(p, CColumnSetupDlg::IDC_UP));
        // The width typed takes effect as the field is left (Tab), and as
        // Enter closes the dialog from the field.
        TypeWidth(p, "14", Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), p->GetDlgItem(CColumnSetupDlg::IDC_WIDTH)->m_hWnd);
        pShown->SetCurSel(0);
        p->SendCommand(CColumnSetupDlg::IDC_SHOWN, LBN_SELCHANGE);
        TypeWidth(p, "0", Qt::Key_Return);
        EXPECT_EQ(p->GetResult(), IDOK);
        return IDOK;
    });
    EXPECT_EQ(Ids(block), (std::vector<short>{-101, -102, -105, -103, -104, -106, -107, -108, -109, -110}));
    EXPECT_EQ(block.m_fields[0]->m_nWidth, 10);
    EXPECT_EQ(block.m_fields[9]->m_nWidth, 14);
    // The file holds 40 bytes a column, and a new block reads them back.
    const std::string bytes = testsupport::ReadFileBytes(FilePath());
    EXPECT_EQ(bytes.size(), 400u);
    CDDEListBlock again;
    again.Init();
    EXPECT_EQ(Ids(again), Ids(block));
}

TEST_F(DDEListTest, ColumnsKeepTheirWidthsAndScrollBeyondTheEdge)
{
    CDDEListBlock block;
    block.Init();
    block.SetRect(0, 0, 400, 300);
    const int c = host.GetCharSize(FALSE).cx;
    ASSERT_GE(block.m_fields.size(), 2u);
    const CGridField* f = block.m_fields[1];
    EXPECT_EQ(f->m_nRight - f->m_nLeft, 10 * c + 10) << "not stretched to the width";
    EXPECT_TRUE(block.m_bColumnsCut) << "ten columns of 10 characters do not fit 400 pixels";
    EXPECT_FALSE(block.m_fields.back()->m_bShown);
}

// 科目设置 confirmed on the shown page: the header shows the new column at
// once (no new opening of the page), and the column bar reaches every column
// of the new set.
TEST_F(DDEListTest, ConfirmedColumnsShowAtOnceAndScrollToTheLast)
{
    std::remove(FilePath().c_str());
    CDDEListBlock block;
    block.Init();
    block.SetRect(0, 0, 700, 600);
    block.AddData();
    Paint(block);
    blocktest::DrawnTexts drawn;
    RunDialog(block, [](CDialog* p) {
        // 周换手 after the first column.
        List(p, CColumnSetupDlg::IDC_AVAILABLE)->SetCurSel(0);
        List(p, CColumnSetupDlg::IDC_SHOWN)->SetCurSel(0);
        Press(p, CColumnSetupDlg::IDC_ADD);
        return IDOK;
    });
    ASSERT_EQ(block.m_fields.size(), 11u);
    ASSERT_EQ(block.m_fields[1]->m_nFieldId, -111);
    const CRect rc = drawn.RectOf("周换手");
    ASSERT_FALSE(rc.IsRectEmpty()) << "the header shows the new column";
    EXPECT_EQ(rc.top, block.m_rect.top);
    EXPECT_EQ(rc.left, block.m_fields[1]->m_nLeft);

    // The bar at its end shows the last column in the last slot.
    ASSERT_FALSE(block.m_fields.back()->m_bShown) << "eleven columns of 10 characters do not fit";
    block.m_hScroll.SetPos(static_cast<int>(block.m_fields.size()));
    block.SyncColumns();
    EXPECT_TRUE(block.m_fields.back()->m_bShown) << "the last column is reached";
    EXPECT_TRUE(block.m_fields[0]->m_bShown) << "the first column stays";
}

// 科目设置 confirmed while the column file cannot be written (the user made
// it read-only, or the disk is full): the page shows the new columns for
// this run and says they are not kept; the file stays as it was.
TEST_F(DDEListTest, ColumnsThatCannotBeSavedShowForThisRunAndSaySo)
{
    for (WriteFault fault : AllWriteFaults()) {
        SCOPED_TRACE(WriteFaultName(fault));
        WriteFile(Record(-105, 6));
        CDDEListBlock block;
        block.Init();
        block.SetRect(0, 0, 700, 600);
        testsupport::MessageBoxRecorder boxes;
        {
            ScopedWriteFault failing(fault, FilePath());
            RunDialog(block, [](CDialog* p) {
                List(p, CColumnSetupDlg::IDC_AVAILABLE)->SetCurSel(0);
                List(p, CColumnSetupDlg::IDC_SHOWN)->SetCurSel(0);
                Press(p, CColumnSetupDlg::IDC_ADD);
                return IDOK;
            });
        }
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{"保存科目设置出错：新的栏目只在本次运行中显示，不会保留！"});
        EXPECT_EQ(block.m_fields.size(), 2u) << "the new column shows";
        EXPECT_EQ(testsupport::ReadFileBytes(FilePath()), Record(-105, 6));
    }
}
