// The ex-rights dialogs driven under the offscreen platform: a stock picked
// in the grid, records added, changed and deleted through the edit dialog,
// the import of "tvcq.txt" and the save to "data\TVcq.dat"; keys typed in
// the record dialog stay in it.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "AppFolderFixture.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "data/Goods.h"
#include "dialogs/ExRightEditDlg.h"
#include "dialogs/ExRightManageDlg.h"
#include "dialogs/KeyWizardDlg.h"
#include "platform/Controls.h"
#include "platform/SystemPath.h"
#include "QtTestApp.h"

namespace {

constexpr int kShenzhen = 1000001;   // 000001, Shenzhen A share
constexpr int kShanghai = 600000;    // 600000, Shanghai A share
constexpr int kShanghai2 = 600036;

void EnsureApp()
{
    testsupport::EnsureQtApp("exright_dlg_test");
}

ExRightRecord Record(int nCode, int nDate, int nDividend = 0, int nBonus = 0, int nRights = 0, int nPrice = 0)
{
    ExRightRecord r;
    std::memset(&r, 0, sizeof r);
    r.m_nCode = nCode;
    r.m_nDate = nDate;
    r.m_nDividend = nDividend;
    r.m_nBonusShares = nBonus;
    r.m_nRightsShares = nRights;
    r.m_nRightsPrice = nPrice;
    return r;
}

// The values typed into one edit dialog.
struct EditValues
{
    int nDate = 0;  // 0: leave the date as preset
    const char* dividend = nullptr;
    const char* bonus = nullptr;
    const char* rights = nullptr;
    const char* price = nullptr;
    int nButton = IDOK;
};

class ExRightDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        m_saved = GetAppFolder();
        SetAppFolder(FromRealPath(m_dir.path()) + "\\");
        data_testing::ResetTables();
        net_testing::ResetSession();
        ASSERT_TRUE(MakeSureDirectoryPathExists("data\\"));
        AddStock(1, 1, "平安银行");
        AddStock(0, 600000, "浦发银行");
        AddStock(0, 600036, "招商银行");
        GetDataTables().m_nTradeDate = 20100506;
        CExRightArray table;
        table.InsertSorted(Record(600000, 20080612, 150, 300));
        table.InsertSorted(Record(600000, 20090701, 200));
        table.InsertSorted(Record(36, 20070101, 100));
        GetDataTables().RebuildExRights(table);
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        SetAppFolder(m_saved);
    }

    static void AddStock(int nMarket, int nCode, const char* pszName)
    {
        auto* g = new CGoods;
        g->m_cMarket = static_cast<signed char>(nMarket);
        g->m_nCode = nCode;
        g->SetName(pszName, static_cast<int>(std::strlen(pszName)));
        g->SetTypeMask();
        if (GetDataTables().AddStock(g) < 0) delete g;
    }

    // Runs the management dialog; the steps drive it once it shows, and
    // every edit dialog it opens takes the next queued values.
    int Run(CExRightManageDlg& dlg, const std::function<void(CExRightManageDlg*)>& steps)
    {
        SetDialogShownHook([this, &steps](CDialog* p) {
            if (auto* pEdit = dynamic_cast<CExRightEditDlg*>(p)) {
                FillEdit(pEdit);
            } else if (auto* pManage = dynamic_cast<CExRightManageDlg*>(p)) {
                steps(pManage);
                if (pManage->IsWindow() && pManage->IsWindowVisible()) pManage->EndDialog(IDCANCEL);
            }
        });
        const int result = dlg.DoModal();
        SetDialogShownHook(nullptr);
        return result;
    }

    void FillEdit(CExRightEditDlg* p)
    {
        ++m_nEditsShown;
        m_lastEditTexts.clear();
        for (int id : {CExRightEditDlg::IDC_DIVIDEND, CExRightEditDlg::IDC_BONUS_SHARES,
                       CExRightEditDlg::IDC_RIGHTS_SHARES, CExRightEditDlg::IDC_RIGHTS_PRICE})
            m_lastEditTexts.push_back(p->GetDlgItem(id)->GetWindowText());
        CTime shown;
        static_cast<CDateTimeCtrl*>(p->GetDlgItem(CExRightEditDlg::IDC_DATE))->GetTime(shown);
        m_nLastEditDate = shown.GetDateInt();
        if (m_edits.empty()) {
            p->EndDialog(IDCANCEL);
            return;
        }
        const EditValues v = m_edits.front();
        m_edits.erase(m_edits.begin());
        if (v.nDate) {
            const CTime t(v.nDate / 10000, v.nDate / 100 % 100, v.nDate % 100, 0, 0, 0);
            static_cast<CDateTimeCtrl*>(p->GetDlgItem(CExRightEditDlg::IDC_DATE))->SetTime(t);
        }
        if (v.dividend) p->GetDlgItem(CExRightEditDlg::IDC_DIVIDEND)->SetWindowText(v.dividend);
        if (v.bonus) p->GetDlgItem(CExRightEditDlg::IDC_BONUS_SHARES)->SetWindowText(v.bonus);
        if (v.rights) p->GetDlgItem(CExRightEditDlg::IDC_RIGHTS_SHARES)->SetWindowText(v.rights);
        if (v.price) p->GetDlgItem(CExRightEditDlg::IDC_RIGHTS_PRICE)->SetWindowText(v.price);
        static_cast<CButton*>(p->GetDlgItem(v.nButton))->Click();
    }

    static void Press(CDialog* p, int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); }

    // The stock shown (with its count of records), its newest record opened
    // with 修改 (the edit dialog takes the next queued values).
    static void ChangeNewest(CExRightManageDlg* p, int nFullCode, int nRecords)
    {
        p->SetStock(nFullCode);
        EXPECT_EQ(p->m_records.GetSize(), nRecords);
        p->OnClickRecordList(0);
        Press(p, CExRightManageDlg::IDC_MODIFY);
    }

    static std::vector<CString> Row(CExRightManageDlg* p, int nRow)
    {
        std::vector<CString> cells;
        for (int c = 0; c < 5; ++c) cells.push_back(p->m_recordList.GetItemText(nRow, c));
        return cells;
    }

    static int SelectedRow(CExRightManageDlg* p) { return p->m_recordList.GetNextItem(-1, LVNI_SELECTED); }

    // The stock and date of each record, sorted.
    static std::vector<std::pair<int, int>> Keys(const CExRightArray& records)
    {
        std::vector<std::pair<int, int>> keys;
        for (int i = 0; i < records.GetSize(); ++i)
            keys.emplace_back(records.ElementAt(i)->m_nCode, records.ElementAt(i)->m_nDate);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // The same of the application's table, over the stocks of the test.
    static std::vector<std::pair<int, int>> TableKeys()
    {
        std::vector<std::pair<int, int>> keys;
        for (int nFullCode : {kShenzhen, 1000036, kShanghai, kShanghai2}) {
            CExRightArray records;
            GetDataTables().GetStockExRights(records, nFullCode);
            const std::vector<std::pair<int, int>> stock = Keys(records);
            keys.insert(keys.end(), stock.begin(), stock.end());
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    // The records of the saved file.
    CExRightArray SavedFile()
    {
        CExRightArray saved;
        LoadExRightFile("data\\TVcq.dat", saved);
        return saved;
    }

    testsupport::TempDir m_dir;
    CString m_saved;
    std::vector<EditValues> m_edits;
    int m_nEditsShown = 0;
    std::vector<CString> m_lastEditTexts;
    int m_nLastEditDate = 0;
};

TEST_F(ExRightDlgTest, StartsWithTheMarkedStockShownAndAnEmptyStatus)
{
    CExRightManageDlg dlg;
    Run(dlg, [&](CExRightManageDlg* p) {
        EXPECT_EQ(p->GetDlgItem(CExRightManageDlg::IDC_STATUS)->GetWindowText(), CString(""));
        ASSERT_EQ(p->m_recordList.GetColumnCount(), 5);
        // The grid holds the A shares and marks the first: that stock is the
        // dialog's, its records shown newest first, 新增 ready for it.
        EXPECT_EQ(p->m_stockGrid.GetItemCount(), 3);
        EXPECT_EQ(p->m_stockGrid.GetSelectedStock(), kShanghai);
        EXPECT_EQ(p->m_nStockCode, kShanghai);
        ASSERT_EQ(p->m_recordList.GetItemCount(), 2);
        EXPECT_EQ(Row(p, 0), (std::vector<CString>{"2009/07/01", "2", "", "", ""}));
        EXPECT_EQ(Row(p, 1), (std::vector<CString>{"2008/06/12", "1.5", "3", "", ""}));
        EXPECT_EQ(SelectedRow(p), 0);
        EXPECT_TRUE(p->GetDlgItem(CExRightManageDlg::IDC_ADD)->IsWindowEnabled());
        EXPECT_FALSE(p->m_bModified);
    });
}

TEST_F(ExRightDlgTest, WithNoStockInTheGridNothingIsBooked)
{
    data_testing::ResetTables();
    GetDataTables().m_nTradeDate = 20100506;
    m_edits.push_back({20231204, "8"});
    testsupport::MessageBoxRecorder boxes;
    CExRightManageDlg dlg;
    const int result = Run(dlg, [&](CExRightManageDlg* p) {
        EXPECT_EQ(p->m_stockGrid.GetItemCount(), 0);
        EXPECT_EQ(p->m_nStockCode, 0);
        EXPECT_FALSE(p->GetDlgItem(CExRightManageDlg::IDC_ADD)->IsWindowEnabled());
        // Reached all the same (a key, a stale button): no record dialog.
        p->OnAdd();
        Press(p, CExRightManageDlg::IDC_MODIFY);
        Press(p, CExRightManageDlg::IDC_DELETE);
        EXPECT_EQ(m_nEditsShown, 0);
        EXPECT_FALSE(p->m_bModified);
        Press(p, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    CExRightArray table;
    GetDataTables().GetStockExRights(table, 0);
    EXPECT_EQ(table.GetSize(), 0);
    EXPECT_EQ(SavedFile().GetSize(), 0);
}

// The grid's item under a click, as the user presses it.
static void ClickGridItem(CExRightManageDlg* p, int nItem)
{
    const CRect rc = p->m_stockGrid.GetItemRect(nItem);
    const QPoint pt(rc.CenterPoint().x, rc.CenterPoint().y);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pt), QPointF(p->m_stockGrid.m_hWnd->mapToGlobal(pt)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(p->m_stockGrid.m_hWnd, &press);
}

TEST_F(ExRightDlgTest, AClickOnTheGridShowsTheStocksRecordsNewestFirst)
{
    CExRightManageDlg dlg;
    Run(dlg, [&](CExRightManageDlg* p) {
        ClickGridItem(p, 1);
        ASSERT_EQ(p->m_nStockCode, kShanghai2);
        EXPECT_EQ(p->m_recordList.GetItemCount(), 0);
        ClickGridItem(p, 0);
        ASSERT_EQ(p->m_nStockCode, kShanghai);
        ASSERT_EQ(p->m_recordList.GetItemCount(), 2);
        EXPECT_EQ(Row(p, 0), (std::vector<CString>{"2009/07/01", "2", "", "", ""}));
        EXPECT_EQ(SelectedRow(p), 0);
    });
}

TEST_F(ExRightDlgTest, ARecordAddedAfterAClickOnTheMarkedStockIsBookedToIt)
{
    // The first stock, marked as the dialog opens, clicked; 新增 2023-12-04
    // 红利 8; 退出.
    m_edits.push_back({20231204, "8"});
    CExRightManageDlg dlg;
    const int result = Run(dlg, [&](CExRightManageDlg* p) {
        ClickGridItem(p, 0);
        ASSERT_EQ(p->m_nStockCode, kShanghai);
        Press(p, CExRightManageDlg::IDC_ADD);
        ASSERT_EQ(m_nEditsShown, 1);
        ASSERT_EQ(p->m_recordList.GetItemCount(), 3);
        EXPECT_EQ(Row(p, 0), (std::vector<CString>{"2023/12/04", "8", "", "", ""}));
        // Another stock and back: the record is still the stock's.
        ClickGridItem(p, 1);
        ClickGridItem(p, 0);
        ASSERT_EQ(p->m_recordList.GetItemCount(), 3);
        EXPECT_EQ(Row(p, 0)[0], CString("2023/12/04"));
        Press(p, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const CExRightArray saved = SavedFile();
    EXPECT_GE(saved.Find(Record(600000, 20231204)), 0);
    EXPECT_LT(saved.Find(Record(0, 20231204)), 0) << "booked to no stock";
    CExRightArray stock;
    GetDataTables().GetStockExRights(stock, kShanghai);
    EXPECT_EQ(stock.GetSize(), 3);
}

TEST_F(ExRightDlgTest, AddedRecordIsStoredUnderTheSixDigitCodeAndSaved)
{
    m_edits.push_back({0, "2", "3", "0", "0"});
    CExRightManageDlg dlg;
    const int result = Run(dlg, [&](CExRightManageDlg* p) {
        p->SetStock(kShenzhen);
        EXPECT_EQ(p->m_recordList.GetItemCount(), 0);
        Press(p, CExRightManageDlg::IDC_ADD);
        EXPECT_EQ(m_nLastEditDate, 20100506);  // preset with the trading date
        ASSERT_EQ(p->m_records.GetSize(), 1);
        const ExRightRecord* r = p->m_records.ElementAt(0);
        EXPECT_EQ(r->m_nCode, 1);
        EXPECT_EQ(r->m_nDate, 20100506);
        EXPECT_EQ(r->m_nDividend, 200);
        EXPECT_EQ(r->m_nBonusShares, 300);
        EXPECT_EQ(r->m_nRightsShares, 0);
        EXPECT_EQ(r->m_nRightsPrice, 0);
        EXPECT_EQ(Row(p, 0), (std::vector<CString>{"2010/05/06", "2", "3", "", ""}));
        EXPECT_TRUE(p->m_bModified);

        // Another stock and back: the record went to the application's table.
        p->SetStock(kShanghai);
        EXPECT_FALSE(p->m_bModified);
        p->SetStock(kShenzhen);
        ASSERT_EQ(p->m_records.GetSize(), 1);
        EXPECT_EQ(p->m_records.ElementAt(0)->m_nDividend, 200);
        Press(p, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const CExRightArray saved = SavedFile();
    EXPECT_EQ(saved.GetSize(), 4);
    EXPECT_GE(saved.Find(Record(1, 20100506)), 0);
}

TEST_F(ExRightDlgTest, RightsPriceAndFractionsRoundTrip)
{
    m_edits.push_back({20100101, "0.15", "1.5", "10", "5.5"});
    m_edits.push_back({20100102, "0.125"});
    m_edits.push_back({});  // the modify dialog, cancelled after reading it
    CExRightManageDlg dlg;
    Run(dlg, [&](CExRightManageDlg* p) {
        p->SetStock(kShenzhen);
        Press(p, CExRightManageDlg::IDC_ADD);
        Press(p, CExRightManageDlg::IDC_ADD);
        ASSERT_EQ(p->m_records.GetSize(), 2);
        const ExRightRecord* a = p->m_records.ElementAt(1);
        EXPECT_EQ(a->m_nDividend, 15);
        EXPECT_EQ(a->m_nBonusShares, 150);
        EXPECT_EQ(a->m_nRightsShares, 1000);
        EXPECT_EQ(a->m_nRightsPrice, 5500);
        EXPECT_EQ(Row(p, 1), (std::vector<CString>{"2010/01/01", "0.15", "1.5", "10", "5.5"}));
        EXPECT_EQ(p->m_records.ElementAt(0)->m_nDividend, 12);
        EXPECT_EQ(Row(p, 0)[1], CString("0.12"));

        // The edit dialog shows the stored values again.
        p->OnClickRecordList(1);
        Press(p, CExRightManageDlg::IDC_MODIFY);
        EXPECT_EQ(m_nLastEditDate, 20100101);
        EXPECT_EQ(m_lastEditTexts, (std::vector<CString>{"0.15", "1.5", "10", "5.5"}));
    });
}

TEST_F(ExRightDlgTest, ConversionsOfTheEditDialog)
{
    struct Case
    {
        double perTen;
        int32_t stored;
        const char* shown;
    } cases[] = {
        {2, 200, "2"}, {0.15, 15, "0.15"}, {1.5, 150, "1.5"}, {10, 1000, "10"}, {0.125, 12, "0.12"}, {0, 0, ""},
        {0.0001, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CExRightEditDlg::StoredFromPerTen(c.perTen), c.stored) << c.perTen;
        EXPECT_EQ(CExRightManageDlg::FormatValue(c.stored * 10), CString(c.shown)) << c.perTen;
    }
    EXPECT_EQ(CExRightEditDlg::StoredFromPrice(5.5), 5500);
    EXPECT_DOUBLE_EQ(CExRightEditDlg::PriceFromStored(5500), 5.5);
    EXPECT_DOUBLE_EQ(CExRightEditDlg::PerTenFromStored(12), 0.12);
    EXPECT_EQ(CExRightManageDlg::FormatValue(1234), CString("1.234"));
    // Values beyond 32 bits stay within them; a negative figure rounds as
    // the positive one does.
    EXPECT_EQ(CExRightEditDlg::StoredFromPrice(1e12), 2147483647);
    EXPECT_EQ(CExRightEditDlg::StoredFromPerTen(-1e12), -2147483647 - 1);
    EXPECT_EQ(CExRightEditDlg::StoredFromPerTen(21474836.47), 2147483647);
    EXPECT_EQ(CExRightEditDlg::StoredFromPerTen(-5), -500);
    EXPECT_EQ(CExRightEditDlg::StoredFromPrice(-0.0005), -1);
}

// 新增 on a date that holds a record of the stock, or 修改 of a record onto
// such a date, is refused and told, with the date, so no typed figure goes
// unnoticed; the records stay as they were.
TEST_F(ExRightDlgTest, ADateTakenAlreadyIsRefusedAndTold)
{
    m_edits.push_back({20090701, "9"});  // add on the date of an existing record
    m_edits.push_back({20090701, "7"});  // modify the older record onto that date
    m_edits.push_back({20080613, "7"});  // modify it onto a free date
    testsupport::MessageBoxRecorder boxes;
    CExRightManageDlg dlg;
    Run(dlg, [&](CExRightManageDlg* p) {
        p->SetStock(kShanghai);
        Press(p, CExRightManageDlg::IDC_ADD);
        EXPECT_EQ(p->m_records.GetSize(), 2);
        EXPECT_EQ(p->m_records.ElementAt(0)->m_nDividend, 200);
        EXPECT_FALSE(p->m_bModified);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, CString("该股票2009/07/01已有除权数据,新增的数据没有存入。\n"
                                                 "要更改这一天的数据,请选中它后按“修改”。"));
        EXPECT_EQ(boxes.Boxes()[0].caption, CString("警告"));

        p->OnClickRecordList(1);
        Press(p, CExRightManageDlg::IDC_MODIFY);
        EXPECT_EQ(p->m_records.ElementAt(1)->m_nDate, 20080612);
        EXPECT_EQ(p->m_records.ElementAt(1)->m_nDividend, 150);
        EXPECT_FALSE(p->m_bModified);
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Boxes()[1].text, CString("该股票2009/07/01已有除权数据,修改后的数据没有存入。\n"
                                                 "要更改这一天的数据,请选中它后按“修改”。"));

        Press(p, CExRightManageDlg::IDC_MODIFY);
        EXPECT_EQ(p->m_records.ElementAt(1)->m_nDate, 20080613);
        EXPECT_EQ(p->m_records.ElementAt(1)->m_nDividend, 700);
        EXPECT_EQ(p->m_nSelected, 1);
        EXPECT_TRUE(p->m_bModified);
        EXPECT_EQ(boxes.Count(), 2u);
    });
}

TEST_F(ExRightDlgTest, DeletingTheLastRowSelectsTheNewLastRow)
{
    CExRightManageDlg dlg;
    Run(dlg, [&](CExRightManageDlg* p) {
        p->SetStock(kShanghai);
        p->OnClickRecordList(1);
        Press(p, CExRightManageDlg::IDC_DELETE);
        EXPECT_EQ(p->m_records.GetSize(), 1);
        EXPECT_EQ(p->m_nSelected, 0);
        EXPECT_EQ(SelectedRow(p), 0);
        EXPECT_TRUE(p->m_bModified);
        // A click on no row puts the marked row back.
        p->m_recordList.SetItemState(0, 0, LVIS_SELECTED | LVIS_FOCUSED);
        NMITEMACTIVATE nm{};
        nm.hdr.code = NM_CLICK;
        nm.iItem = -1;
        p->m_recordList.NotifyParent(&nm.hdr);
        EXPECT_EQ(SelectedRow(p), 0);
        Press(p, CExRightManageDlg::IDC_DELETE);
        EXPECT_EQ(p->m_records.GetSize(), 0);
        Press(p, CExRightManageDlg::IDC_DELETE);  // nothing left: nothing happens
    });
    // Ended unseen (no 退出, close box or Esc), the dialog saved nothing; the
    // stock's deletion would reach the table only through a switch.
    EXPECT_EQ(SavedFile().GetSize(), 0);
    EXPECT_EQ(GetDataTables().GetExRightCount(), 3);
}

TEST_F(ExRightDlgTest, ImportReplacesTheTableOnlyWhenRecordsWereRead)
{
    testsupport::MessageBoxRecorder boxes;
    CExRightManageDlg dlg;
    Run(dlg, [&](CExRightManageDlg* p) {
        // Not there: the warning, the table as it was.
        Press(p, CExRightManageDlg::IDC_IMPORT);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, CString("引入文本除权文件不可读!"));
        EXPECT_EQ(boxes.Boxes()[0].caption, CString("警告"));
        EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_EQ(GetDataTables().GetExRightCount(), 3);

        // Only short lines: no record read, the table stays, "引入失败!".
        testsupport::WriteFileBytes(m_dir.file("tvcq.txt"), "1234567\r\nabc\r\n\r\n");
        Press(p, CExRightManageDlg::IDC_IMPORT);
        EXPECT_EQ(p->GetDlgItem(CExRightManageDlg::IDC_STATUS)->GetWindowText(), CString("引入失败!"));
        EXPECT_EQ(GetDataTables().GetExRightCount(), 3);

        // A good file replaces the whole table.
        testsupport::WriteFileBytes(m_dir.file("tvcq.txt"),
                                    "600036,2010-06-01,0,0,0.2,0.3\r\n000001,2009-05-04,3,5.5,0,0\r\nshort\r\n");
        Press(p, CExRightManageDlg::IDC_IMPORT);
        EXPECT_EQ(p->GetDlgItem(CExRightManageDlg::IDC_STATUS)->GetWindowText(), CString("引入完毕!"));
        EXPECT_EQ(GetDataTables().GetExRightCount(), 2);
        p->SetStock(kShanghai2);
        ASSERT_EQ(p->m_records.GetSize(), 1);
        EXPECT_EQ(Row(p, 0), (std::vector<CString>{"2010/06/01", "2", "3", "", ""}));
        Press(p, IDOK);
    });
    const CExRightArray saved = SavedFile();
    ASSERT_EQ(saved.GetSize(), 2);
    EXPECT_EQ(saved.ElementAt(0)->m_nRightsShares, 300);
    EXPECT_EQ(saved.ElementAt(0)->m_nRightsPrice, 5500);
}

// What the user adds, changes and deletes is noted as the user's: 退出
// stores it beside the table ("data\TVcqUser.dat"), and the table rebuilt
// from the text file (导入 here, the download alike) keeps it over the file's
// events. A change still shown when 导入 runs goes over the imported records
// too, and takes none of them away.
TEST_F(ExRightDlgTest, WhatTheUserDidStaysOverTheImportedEvents)
{
    testsupport::WriteFileBytes(m_dir.file("tvcq.txt"),
                                "600000,2008-06-12,0,0,0.15,0.3\r\n600000,2009-07-01,0,0,0.2,0\r\n"
                                "000001,2009-05-04,3,5.5,0,0\r\n600036,2010-06-01,0,0,0.2,0.3\r\n");
    m_edits.push_back({0, "9"});             // 修改 600000's 2009-07-01: 红利 9
    m_edits.push_back({20100506, "2", "3"});  // 新增 on 000001
    CExRightManageDlg dlg;
    Run(dlg, [&](CExRightManageDlg* p) {
        ChangeNewest(p, kShanghai, 2);
        p->OnClickRecordList(1);
        Press(p, CExRightManageDlg::IDC_DELETE);
        p->SetStock(kShenzhen);
        Press(p, CExRightManageDlg::IDC_ADD);
        ASSERT_TRUE(p->m_bModified);
        Press(p, CExRightManageDlg::IDC_IMPORT);
        EXPECT_EQ(p->GetDlgItem(CExRightManageDlg::IDC_STATUS)->GetWindowText(), CString("引入完毕!"));
        Press(p, IDOK);
    });
    const std::vector<std::pair<int, int>> table = {
        {1, 20090504}, {1, 20100506}, {600000, 20090701}, {600036, 20100601}};
    EXPECT_EQ(Keys(SavedFile()), table);
    CExRightArray user;
    ASSERT_TRUE(LoadExRightUserFile("data\\TVcqUser.dat", user));
    const std::vector<std::pair<int, int>> noted = {{1, 20100506}, {600000, 20080612}, {600000, 20090701}};
    ASSERT_EQ(Keys(user), noted);
    EXPECT_EQ(user.ElementAt(0)->m_nReserved[0], EXRIGHT_USER_ADDED);
    EXPECT_EQ(user.ElementAt(1)->m_nReserved[0], EXRIGHT_USER_DELETED);
    EXPECT_EQ(user.ElementAt(2)->m_nReserved[0], EXRIGHT_USER_CHANGED);
    EXPECT_EQ(Keys(GetDataTables().GetUserExRights()), noted);

    // The next start, and a table rebuilt from the file again, are the same.
    data_testing::ResetTables();
    GetDataTables().LoadExRights();
    EXPECT_EQ(TableKeys(), table);
    CExRightArray events;
    ASSERT_EQ(ImportExRightText("tvcq.txt", events, FALSE), 4);
    GetDataTables().RebuildExRights(events);
    EXPECT_EQ(TableKeys(), table);
    CExRightArray stock;
    GetDataTables().GetStockExRights(stock, kShanghai);
    ASSERT_EQ(stock.GetSize(), 1);
    EXPECT_EQ(stock.ElementAt(0)->m_nDividend, 900);
    GetDataTables().GetStockExRights(stock, kShenzhen);
    ASSERT_EQ(stock.GetSize(), 2);
    EXPECT_EQ(stock.ElementAt(1)->m_nBonusShares, 300);
}

// 导入 shows the stock on show with the file's events at once; a change the
// user had made to it before is noted first and stays over them, and an edit
// made right after works on the list shown, the imported event kept.
TEST_F(ExRightDlgTest, TheStockOnShowShowsTheImportedListAtOnce)
{
    testsupport::WriteFileBytes(m_dir.file("tvcq.txt"),
                                "600000,2010-03-01,0,0,0.5,0\r\n600000,2009-07-01,0,0,0.2,0\r\n"
                                "600036,2010-06-01,0,0,0.2,0.3\r\n");
    m_edits.push_back({0, "7"});  // 修改 600000's 2009-07-01 before 导入: 红利 7
    m_edits.push_back({0, "9"});  // 修改 the imported 2010-03-01 right after: 红利 9
    CExRightManageDlg dlg;
    Run(dlg, [&](CExRightManageDlg* p) {
        ChangeNewest(p, kShanghai, 2);
        Press(p, CExRightManageDlg::IDC_IMPORT);
        EXPECT_EQ(p->GetDlgItem(CExRightManageDlg::IDC_STATUS)->GetWindowText(), CString("引入完毕!"));
        // The file's events, 2008-06-12 gone, the user's change over its 2009-07-01.
        ASSERT_EQ(p->m_recordList.GetItemCount(), 2);
        EXPECT_EQ(Row(p, 0), (std::vector<CString>{"2010/03/01", "5", "", "", ""}));
        EXPECT_EQ(Row(p, 1), (std::vector<CString>{"2009/07/01", "7", "", "", ""}));
        p->OnClickRecordList(0);
        Press(p, CExRightManageDlg::IDC_MODIFY);
        EXPECT_EQ(Row(p, 0), (std::vector<CString>{"2010/03/01", "9", "", "", ""}));
        Press(p, IDOK);
    });
    EXPECT_EQ(m_nEditsShown, 2);
    const std::vector<std::pair<int, int>> table = {{600000, 20090701}, {600000, 20100301}, {600036, 20100601}};
    EXPECT_EQ(Keys(SavedFile()), table);
    CExRightArray stock;
    GetDataTables().GetStockExRights(stock, kShanghai);
    ASSERT_EQ(stock.GetSize(), 2);
    EXPECT_EQ(stock.ElementAt(0)->m_nDividend, 700);  // 2009-07-01
    EXPECT_EQ(stock.ElementAt(1)->m_nDividend, 900);  // 2010-03-01
}

// 退出 with a save that fails (full disk, read-only file or folder) says so
// at once and the dialog stays; the table keeps what the user left, whether
// the file held the table before or never existed (a table the download
// built lives in memory only). Every file of the save stays as it was, the
// user's records and the server's events beside the table too, whichever of
// them cannot be written, so the next start has none of what was told as not
// stored. Once the files can be written, the next 退出 writes the whole table.
TEST_F(ExRightDlgTest, ChangesThatCannotBeSavedAreToldAndKept)
{
    struct Case
    {
        WriteFault fault;
        bool bFileBefore;  // data\TVcq.dat holds the table before
        const char* pszFile = "data/TVcq.dat";  // the file the fault is on
    };
    std::vector<Case> cases;
    for (WriteFault fault : AllWriteFaults()) cases.push_back({fault, true});
    for (WriteFault fault : NewFileWriteFaults()) {
        if (fault != WriteFault::DiskFull) cases.push_back({fault, true});
        cases.push_back({fault, false});
    }
    cases.push_back({WriteFault::ReadOnlyFile, true, "data/TVcqUser.dat"});
    cases.push_back({WriteFault::ReadOnlyFile, true, "data/TVcqServer.dat"});
    const char* const kFiles[] = {"data/TVcq.dat", "data/TVcqServer.dat", "data/TVcqUser.dat"};
    CExRightArray table;
    table.InsertSorted(Record(600000, 20080612, 150, 300));
    table.InsertSorted(Record(600000, 20090701, 200));
    table.InsertSorted(Record(36, 20070101, 100));
    const std::vector<std::pair<int, int>> kept = {{36, 20070101}, {600000, 20080612}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(WriteFaultName(c.fault)) + (c.bFileBefore ? ", file saved before" : ", no file") +
                     ", " + c.pszFile);
        DeleteFile(EXRIGHT_TABLE_FILE);
        DeleteFile(EXRIGHT_SERVER_FILE);
        testsupport::WriteFileBytes(m_dir.file("data/TVcqUser.dat"), "");
        GetDataTables().LoadExRights();
        GetDataTables().RebuildExRights(table);
        if (c.bFileBefore) {
            ASSERT_TRUE(GetDataTables().SaveExRights());
        }
        std::vector<std::string> before;
        for (const char* pszFile : kFiles) before.push_back(testsupport::ReadFileBytes(m_dir.file(pszFile)));
        testsupport::MessageBoxRecorder boxes;
        CExRightManageDlg dlg;
        const int result = Run(dlg, [&](CExRightManageDlg* p) {
            p->SetStock(kShanghai);
            ASSERT_EQ(p->m_records.GetSize(), 2);
            p->m_nSelected = 0;
            Press(p, CExRightManageDlg::IDC_DELETE);
            ASSERT_EQ(p->m_records.GetSize(), 1);
            {
                ScopedWriteFault failing(c.fault, m_dir.file(c.pszFile));
                Press(p, IDOK);
            }
            EXPECT_EQ(boxes.Texts(), std::vector<CString>{"保存除权文件出错，操作失败！"});
            EXPECT_EQ(p->GetResult(), 0) << "the dialog stays";
            EXPECT_EQ(p->m_records.GetSize(), 1);
            EXPECT_EQ(p->m_recordList.GetItemCount(), 1);
            EXPECT_EQ(TableKeys(), kept) << "the table keeps the change it could not write";
            for (size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ(testsupport::ReadFileBytes(m_dir.file(kFiles[i])), before[i]) << kFiles[i] << " is as it was";
            if (!c.bFileBefore) {
                EXPECT_FALSE(FileExists(EXRIGHT_TABLE_FILE));
            }

            // The file writable again: the next 退出 writes the whole table.
            Press(p, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(Keys(SavedFile()), kept);
        EXPECT_EQ(TableKeys(), kept);
        GetDataTables().LoadExRights();
        EXPECT_EQ(TableKeys(), kept) << "the next start";
    }
}

TEST_F(ExRightDlgTest, AFailedImportThenExitKeepsTheSavedTable)
{
    testsupport::MessageBoxRecorder boxes;
    testsupport::WriteFileBytes(m_dir.file("tvcq.txt"), "short\n");
    CExRightManageDlg dlg;
    Run(dlg, [&](CExRightManageDlg* p) {
        Press(p, CExRightManageDlg::IDC_IMPORT);
        Press(p, IDOK);
    });
    EXPECT_EQ(SavedFile().GetSize(), 3);
}

// The keyboard wizard's choice, as the user would make it.
class CWizardTestDlg : public CExRightManageDlg
{
public:
    CString m_strChoice;
    std::vector<UINT> m_typed;

protected:
    BOOL RunKeyWizard(UINT nChar, CString& strItemText) override
    {
        m_typed.push_back(nChar);
        strItemText = m_strChoice;
        return !m_strChoice.IsEmpty();
    }
};

TEST_F(ExRightDlgTest, ALetterOrDigitPicksAStockThroughTheKeyboardWizard)
{
    CWizardTestDlg dlg;
    dlg.m_strChoice = "1000001";
    Run(dlg, [&](CExRightManageDlg* p) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : p->m_hWnd;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
        QApplication::sendEvent(target, &key);
        EXPECT_EQ(dlg.m_typed, (std::vector<UINT>{'0'}));
        EXPECT_EQ(p->m_nStockCode, kShenzhen);
        EXPECT_EQ(p->m_stockGrid.GetSelectedStock(), kShenzhen);

        // A stock the grid does not hold changes nothing; other keys do not
        // open the wizard.
        dlg.m_strChoice = "1399001";
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(target, &letter);
        EXPECT_EQ(p->m_nStockCode, kShenzhen);
        QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
        QApplication::sendEvent(target, &comma);
        EXPECT_EQ(dlg.m_typed, (std::vector<UINT>{'0', 'a'}));
    });
}

TEST_F(ExRightDlgTest, TheKeyboardWizardPicksTheStockByItsCode)
{
    CExRightManageDlg dlg;
    int nWizards = 0;
    Run(dlg, [&](CExRightManageDlg* p) {
        // The wizard opens stocks-only with the typed character; the rest of
        // the code is typed into it and Enter takes the first entry.
        SetDialogShownHook([&](CDialog* pShown) {
            auto* pWizard = dynamic_cast<CKeyWizardDlg*>(pShown);
            if (!pWizard) return;
            ++nWizards;
            EXPECT_TRUE(pWizard->m_bStockOnly);
            EXPECT_EQ(pWizard->m_edit.GetWindowText(), CString("6"));
            for (char ch : std::string("00036")) pWizard->AppendInputChar(ch);
            ASSERT_NE(pWizard->m_pSelEntry, nullptr);
            pWizard->SendCommand(IDOK);
        });
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : p->m_hWnd;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_6, Qt::NoModifier, QStringLiteral("6"));
        QApplication::sendEvent(target, &key);
        EXPECT_EQ(p->m_nStockCode, kShanghai2);
        EXPECT_EQ(p->m_stockGrid.GetSelectedStock(), kShanghai2);
    });
    EXPECT_EQ(nWizards, 1);
}

// Typed through the window system into the focused control of the dialog's
// window, as the keyboard types.
void TypeText(CWnd* pDlg, const char* pszText)
{
    QWindow* pWindow = pDlg->GetSafeHwnd()->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    for (const char* p = pszText; *p; ++p) QTest::keyClick(pWindow, *p);
}

// 新增 and 修改: the figures typed into 红利, 送股, 配股 and 配股价 are the
// fields' own; no keyboard wizard opens and the stock behind stays.
TEST_F(ExRightDlgTest, FiguresTypedIntoTheRecordDialogGoIntoItsFields)
{
    struct Field
    {
        int nId;
        const char* pszTyped;
    };
    const Field fields[] = {{CExRightEditDlg::IDC_DIVIDEND, "1.5"},
                            {CExRightEditDlg::IDC_BONUS_SHARES, "3"},
                            {CExRightEditDlg::IDC_RIGHTS_SHARES, "2"},
                            {CExRightEditDlg::IDC_RIGHTS_PRICE, "8.25"}};
    CExRightManageDlg dlg;
    int nWizards = 0;
    std::vector<CString> shown;
    int nEditDate = 20100301;
    SetDialogShownHook([&](CDialog* p) {
        if (dynamic_cast<CKeyWizardDlg*>(p)) {
            ++nWizards;
            p->EndDialog(IDCANCEL);
        } else if (auto* pEdit = dynamic_cast<CExRightEditDlg*>(p)) {
            static_cast<CDateTimeCtrl*>(pEdit->GetDlgItem(CExRightEditDlg::IDC_DATE))
                ->SetTime(CTime(nEditDate / 10000, nEditDate / 100 % 100, nEditDate % 100, 0, 0, 0));
            for (const Field& f : fields) {
                CWnd* pField = pEdit->GetDlgItem(f.nId);
                pField->SetWindowText("");
                pField->SetFocus();
                TypeText(pEdit, f.pszTyped);
                shown.push_back(pField->GetWindowText());
            }
            Press(pEdit, IDOK);
            // A figure that did not validate keeps the dialog: it is left.
            if (pEdit->GetResult() == 0) pEdit->EndDialog(IDCANCEL);
        } else if (auto* pManage = dynamic_cast<CExRightManageDlg*>(p)) {
            pManage->SetStock(kShanghai);
            Press(pManage, CExRightManageDlg::IDC_ADD);
            EXPECT_EQ(pManage->m_nStockCode, kShanghai);
            EXPECT_EQ(pManage->m_records.GetSize(), 3);
            EXPECT_EQ(Row(pManage, 0), (std::vector<CString>{"2010/03/01", "1.5", "3", "2", "8.25"}));

            // 修改 of the older record, typed the same way.
            nEditDate = 20080612;
            pManage->OnClickRecordList(2);
            Press(pManage, CExRightManageDlg::IDC_MODIFY);
            EXPECT_EQ(pManage->m_nStockCode, kShanghai);
            EXPECT_EQ(pManage->m_records.GetSize(), 3);
            EXPECT_EQ(Row(pManage, 2), (std::vector<CString>{"2008/06/12", "1.5", "3", "2", "8.25"}));
            pManage->EndDialog(IDCANCEL);
        }
    });
    dlg.DoModal();
    SetDialogShownHook(nullptr);
    EXPECT_EQ(nWizards, 0);
    const std::vector<CString> typed = {"1.5", "3", "2", "8.25"};
    std::vector<CString> expected = typed;
    expected.insert(expected.end(), typed.begin(), typed.end());
    EXPECT_EQ(shown, expected);
}

// A stock picked while the record dialog is open (as a wizard's pick would
// do) does not take the record: it is booked to the stock that was shown
// when 新增 or 修改 was pressed, which is shown again.
TEST_F(ExRightDlgTest, ARecordIsBookedToTheStockItWasOpenedFor)
{
    m_edits.push_back({20100301, "4"});
    m_edits.push_back({20090702, "6"});
    CExRightManageDlg dlg;
    Run(dlg, [&](CExRightManageDlg* p) {
        p->SetStock(kShanghai);
        // The pick comes while the edit dialog runs, before its values are
        // taken.
        SetDialogShownHook([&, p](CDialog* pShown) {
            if (auto* pEdit = dynamic_cast<CExRightEditDlg*>(pShown)) {
                p->OnKeyWizardChoice("1000001");
                FillEdit(pEdit);
            }
        });
        Press(p, CExRightManageDlg::IDC_ADD);
        EXPECT_EQ(p->m_nStockCode, kShanghai);
        EXPECT_EQ(p->m_stockGrid.GetSelectedStock(), kShanghai);
        ASSERT_EQ(p->m_records.GetSize(), 3);
        EXPECT_EQ(p->m_records.ElementAt(0)->m_nCode, 600000);
        EXPECT_EQ(p->m_records.ElementAt(0)->m_nDividend, 400);
        EXPECT_EQ(Row(p, SelectedRow(p))[0], CString("2010/03/01"));

        p->OnClickRecordList(1);
        Press(p, CExRightManageDlg::IDC_MODIFY);
        EXPECT_EQ(p->m_nStockCode, kShanghai);
        ASSERT_EQ(p->m_records.GetSize(), 3);
        EXPECT_EQ(p->m_records.ElementAt(1)->m_nDate, 20090702);
        EXPECT_EQ(p->m_records.ElementAt(1)->m_nDividend, 600);
        EXPECT_EQ(p->m_records.ElementAt(2)->m_nDate, 20080612);
        p->SetStock(kShenzhen);
        EXPECT_EQ(p->m_records.GetSize(), 0) << "nothing went to the stock picked meanwhile";
    });
}

// Esc (from the record list or the stock grid) or the close box drops the
// whole visit: what was added, deleted or imported, for a stock switched away
// from too, is neither in the files nor in the table the K-line charts read,
// and the next visit and the next start show the records as before. So does
// Esc after a 退出 that could not write the files.
TEST_F(ExRightDlgTest, EscOrTheCloseBoxDropsTheWholeVisit)
{
    enum class Close { EscInList, EscInGrid, CloseBox };
    struct Visit
    {
        const char* pszWhat;
        std::function<void(CExRightManageDlg*)> steps;
        size_t nBoxes;
    };
    testsupport::WriteFileBytes(m_dir.file("tvcq.txt"), "600036,2010-06-01,0,0,0.2,0.3\r\n");
    const std::vector<Visit> visits = {
        {"新增 红利 2 送股 3",
         [&](CExRightManageDlg* p) {
             m_edits.push_back({0, "2", "3"});
             p->SetStock(kShenzhen);
             Press(p, CExRightManageDlg::IDC_ADD);
             ASSERT_EQ(p->m_records.GetSize(), 1);
         },
         0},
        {"新增, then another stock picked",
         [&](CExRightManageDlg* p) {
             m_edits.push_back({20231204, "8"});
             p->SetStock(kShanghai2);
             Press(p, CExRightManageDlg::IDC_ADD);
             p->OnKeyWizardChoice("1000001");
             ASSERT_EQ(p->m_nStockCode, kShenzhen);
             ASSERT_EQ(TableKeys().size(), 4u) << "the switch put it into the table for the visit";
         },
         0},
        {"删除 of a server event, then another stock",
         [&](CExRightManageDlg* p) {
             p->SetStock(kShanghai);
             p->OnClickRecordList(0);
             Press(p, CExRightManageDlg::IDC_DELETE);
             p->SetStock(kShanghai2);
             ASSERT_EQ(TableKeys().size(), 2u);
         },
         0},
        {"导入",
         [&](CExRightManageDlg* p) {
             Press(p, CExRightManageDlg::IDC_IMPORT);
             ASSERT_EQ(GetDataTables().GetExRightCount(), 1);
         },
         0},
        {"a 退出 that cannot write",
         [&](CExRightManageDlg* p) {
             p->SetStock(kShanghai);
             p->OnClickRecordList(0);
             Press(p, CExRightManageDlg::IDC_DELETE);
             ScopedWriteFault readOnly(WriteFault::ReadOnlyFile, m_dir.file("data/TVcq.dat"));
             Press(p, IDOK);
             ASSERT_EQ(p->GetResult(), 0);
         },
         1},
    };
    ASSERT_TRUE(GetDataTables().SaveExRights());
    const char* const kFiles[] = {"data/TVcq.dat", "data/TVcqServer.dat", "data/TVcqUser.dat"};
    std::vector<std::string> before;
    for (const char* pszFile : kFiles) before.push_back(testsupport::ReadFileBytes(m_dir.file(pszFile)));
    const std::vector<std::pair<int, int>> keys = TableKeys();
    CExRightArray shanghai;
    GetDataTables().GetStockExRights(shanghai, kShanghai);
    for (const Visit& v : visits) {
        for (Close close : {Close::EscInList, Close::EscInGrid, Close::CloseBox}) {
            SCOPED_TRACE(std::string(testsupport::U8(v.pszWhat)) + ", closed by " +
                         (close == Close::CloseBox ? "the close box" : close == Close::EscInGrid ? "Esc in the grid"
                                                                                                 : "Esc in the list"));
            testsupport::MessageBoxRecorder boxes;
            CExRightManageDlg dlg;
            const int result = Run(dlg, [&](CExRightManageDlg* p) {
                v.steps(p);
                if (close == Close::CloseBox) {
                    p->GetSafeHwnd()->close();
                } else {
                    const int nCtrl = close == Close::EscInGrid ? int(CExRightManageDlg::IDC_STOCK_GRID)
                                                                : int(CExRightManageDlg::IDC_RECORD_LIST);
                    p->GetDlgItem(nCtrl)->SetFocus();
                    ASSERT_EQ(p->GetSafeHwnd()->focusWidget(), p->GetDlgItem(nCtrl)->GetSafeHwnd());
                    QTest::keyClick(p->GetSafeHwnd()->windowHandle(), Qt::Key_Escape);
                }
                EXPECT_EQ(p->GetResult(), IDCANCEL);
            });
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(boxes.Count(), v.nBoxes);
            for (size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ(testsupport::ReadFileBytes(m_dir.file(kFiles[i])), before[i]) << kFiles[i] << " is as it was";
            EXPECT_EQ(TableKeys(), keys);
            CExRightArray chart;
            GetDataTables().GetStockExRights(chart, kShanghai);
            ASSERT_EQ(chart.GetSize(), shanghai.GetSize());
            for (int i = 0; i < chart.GetSize(); ++i)
                EXPECT_EQ(std::memcmp(chart.ElementAt(i), shanghai.ElementAt(i), sizeof(ExRightRecord)), 0);

            CExRightManageDlg next;
            Run(next, [&](CExRightManageDlg* p) {
                p->SetStock(kShenzhen);
                EXPECT_EQ(p->m_recordList.GetItemCount(), 0) << "the next visit";
                p->SetStock(kShanghai);
                EXPECT_EQ(p->m_recordList.GetItemCount(), 2) << "the next visit";
            });
            GetDataTables().LoadExRights();
            EXPECT_EQ(TableKeys(), keys) << "the next start";
        }
    }
}

// A download that comes while 除权管理 is open is no part of the visit: Esc
// keeps its events, in the table and the files, and drops only what the
// user did; the download's save stored none of it.
TEST_F(ExRightDlgTest, ADownloadDuringTheVisitStaysWhenEscDropsIt)
{
    ASSERT_TRUE(GetDataTables().SaveExRights());
    m_edits.push_back({20231204, "8"});
    const std::vector<std::pair<int, int>> downloaded = {{600000, 20090701}, {600036, 20100601}};
    CExRightManageDlg dlg;
    const int result = Run(dlg, [&](CExRightManageDlg* p) {
        p->SetStock(kShanghai2);
        Press(p, CExRightManageDlg::IDC_ADD);
        p->SetStock(kShenzhen);
        // The download's step: the events, then the files.
        CExRightArray events;
        events.InsertSorted(Record(600036, 20100601, 20, 300));
        events.InsertSorted(Record(600000, 20090701, 200));
        GetDataTables().RebuildExRights(events);
        ASSERT_TRUE(GetDataTables().SaveExRights());
        EXPECT_EQ(Keys(SavedFile()), downloaded) << "the download stores no part of the visit";
        std::vector<std::pair<int, int>> shown = downloaded;
        shown.emplace_back(600036, 20231204);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(TableKeys(), shown) << "the visit goes on over the downloaded events";
        QTest::keyClick(p->GetSafeHwnd()->windowHandle(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(TableKeys(), downloaded);
    EXPECT_EQ(Keys(SavedFile()), downloaded);
    GetDataTables().LoadExRights();
    EXPECT_EQ(TableKeys(), downloaded) << "the next start";
}

// The user's own record: 新增 红利 8 on 2024-01-02, 退出; on a later visit
// selected and 删除, 退出: the next visit and the next start list it no more
// and the table's file holds it no more. One moved with 修改 on a later
// visit is listed once, on its new date; deleted once more, a server event
// of that day shows when it comes.
TEST_F(ExRightDlgTest, TheUsersOwnRecordDeletedOrMovedOnALaterVisit)
{
    const auto Visit = [&](const std::function<void(CExRightManageDlg*)>& steps) {
        CExRightManageDlg dlg;
        const int result = Run(dlg, [&](CExRightManageDlg* p) {
            p->SetStock(kShanghai);
            steps(p);
            Press(p, IDOK);
        });
        EXPECT_EQ(result, IDOK);
    };
    const auto Dates = [](CExRightManageDlg* p) {
        std::vector<CString> dates;
        for (int i = 0; i < p->m_recordList.GetItemCount(); ++i) dates.push_back(Row(p, i)[0]);
        return dates;
    };
    const auto StartKeys = [] {
        GetDataTables().LoadExRights();
        return TableKeys();
    };
    const std::vector<CString> kServer = {"2009/07/01", "2008/06/12"};
    m_edits.push_back({20240102, "8"});
    Visit([&](CExRightManageDlg* p) { Press(p, CExRightManageDlg::IDC_ADD); });
    Visit([&](CExRightManageDlg* p) {
        ASSERT_EQ(Dates(p), (std::vector<CString>{"2024/01/02", "2009/07/01", "2008/06/12"}));
        p->OnClickRecordList(0);
        Press(p, CExRightManageDlg::IDC_DELETE);
    });
    Visit([&](CExRightManageDlg* p) { EXPECT_EQ(Dates(p), kServer) << "the next visit"; });
    EXPECT_LT(SavedFile().Find(Record(600000, 20240102)), 0);
    const std::vector<std::pair<int, int>> server = {{36, 20070101}, {600000, 20080612}, {600000, 20090701}};
    EXPECT_EQ(StartKeys(), server) << "the next start";

    m_edits.push_back({20231201, "3"});
    m_edits.push_back({20231205});
    Visit([&](CExRightManageDlg* p) { Press(p, CExRightManageDlg::IDC_ADD); });
    Visit([&](CExRightManageDlg* p) {
        p->OnClickRecordList(0);
        Press(p, CExRightManageDlg::IDC_MODIFY);
    });
    Visit([&](CExRightManageDlg* p) {
        EXPECT_EQ(Dates(p), (std::vector<CString>{"2023/12/05", "2009/07/01", "2008/06/12"}));
        EXPECT_EQ(Row(p, 0)[1], CString("3"));
    });
    std::vector<std::pair<int, int>> moved = server;
    moved.emplace_back(600000, 20231205);
    EXPECT_EQ(StartKeys(), moved) << "booked once, on its new date";
    EXPECT_EQ(Keys(SavedFile()), moved);

    Visit([&](CExRightManageDlg* p) {
        p->OnClickRecordList(0);
        Press(p, CExRightManageDlg::IDC_DELETE);
    });
    CExRightArray events;
    for (const ExRightRecord& r : {Record(600000, 20080612, 150, 300), Record(600000, 20090701, 200),
                                   Record(36, 20070101, 100), Record(600000, 20231205, 70)})
        events.InsertSorted(r);
    GetDataTables().RebuildExRights(events);  // a download
    Visit([&](CExRightManageDlg* p) {
        ASSERT_EQ(Dates(p), (std::vector<CString>{"2023/12/05", "2009/07/01", "2008/06/12"}));
        EXPECT_EQ(Row(p, 0)[1], CString("0.7")) << "the server's event of that day";
    });
}

// A Shenzhen code typed (000002) names the Shenzhen stock, not the Shanghai
// index of the same digits: the wizard lists the stocks the grid holds, and
// Enter picks it.
TEST_F(ExRightDlgTest, ATypedCodePicksTheStockItNames)
{
    AddStock(0, 2, "A股指数");
    AddStock(1, 2, "万科A");
    std::vector<CString> listed;
    CExRightManageDlg dlg;
    Run(dlg, [&](CExRightManageDlg* p) {
        SetDialogShownHook([&](CDialog* pShown) {
            auto* pWizard = dynamic_cast<CKeyWizardDlg*>(pShown);
            if (!pWizard) return;
            for (char ch : std::string("00002")) pWizard->AppendInputChar(ch);
            for (const auto& pEntry : pWizard->m_entries) listed.push_back(pEntry->m_strText);
            QTest::keyClick(pWizard->GetSafeHwnd()->windowHandle(), Qt::Key_Return);
        });
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : p->m_hWnd;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
        QApplication::sendEvent(target, &key);
        EXPECT_EQ(p->m_nStockCode, 1000002);
        EXPECT_EQ(p->m_stockGrid.GetSelectedStock(), 1000002);
    });
    EXPECT_EQ(listed, std::vector<CString>{"000002  万科A"});
}

}  // namespace
