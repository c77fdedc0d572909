// The technical-indicator sheet: the pages' conditions, the start checks, a
// screen written into the result sector, a cancelled-free empty screen, and
// condition files saved and loaded from the history list.
#include <gtest/gtest.h>

#include <QApplication>

#include "AppFolderFixture.h"
#include "MessageBoxRecorder.h"
#include "ScreeningTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "formula/IndicatorDef.h"
#include "platform/Controls.h"
#include "screening/XGCondition.h"
#include "screening_ui/XGTechDlg.h"

using testsupport::U8;

namespace {

class XGTechDlgTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        GetDataTables().ClearStocks();
        GetDataTables().m_nTradeDate = 20240301;
        ASSERT_NE(testsupport::AddStock(600001, "甲"), nullptr);
        ASSERT_NE(testsupport::AddStock(600002, "乙"), nullptr);
        screeningtest::WriteDayFile(600001, screeningtest::MakeBars({5, 5, 5, 5, 7}));
        screeningtest::WriteDayFile(600002, screeningtest::MakeBars({5, 5, 5, 5, 5}));
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        GetDataTables().ClearStocks();
        AppFolderTest::TearDown();
    }
    static void Press(CWnd* p, int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); }
    static void Check(CWnd* p, int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->SetCheck(1); }
    // A condition the test formula answers: the last close between the bounds.
    static std::unique_ptr<CXGCondition> CloseBetween(const char* low, const char* high)
    {
        auto c = std::make_unique<CLineRangeCond>();
        c->m_strIndicator = "T";
        c->m_strLine = "P";
        c->m_strLow = low;
        c->m_strHigh = high;
        c->m_nKind = 0;
        c->m_nDays = 1;
        return c;
    }

    screeningtest::ScreenHost m_host;
};

TEST_F(XGTechDlgTest, PagesAddTheirConditions)
{
    CXGTechDlg::OpenModal(nullptr, [&](CXGTechDlg& sheet) {
        QApplication::processEvents();
        EXPECT_EQ(sheet.GetPageCount(), 7);
        EXPECT_EQ(U8(sheet.GetPage(5)->GetTabCaption()), U8("Pellan线"));
        EXPECT_FALSE(sheet.GetDlgItem(CPropertySheet::ID_APPLY_NOW)->IsWindowEnabled());
        CString text;
        sheet.GetDlgItem(IDOK)->GetWindowText(text);
        EXPECT_EQ(U8(text), U8("选股"));

        // KDJ: the K pair alone, and 金叉 with 0 days adds no cross.
        CXGTechKDJPage& kdj = sheet.m_kdjPage;
        kdj.SetDlgItemText(CXGTechKDJPage::IDC_K_LOW, "20");
        kdj.SetDlgItemText(CXGTechKDJPage::IDC_K_HIGH, "80");
        kdj.SetDlgItemText(CXGTechKDJPage::IDC_DAYS, "0");
        Check(&kdj, CXGTechKDJPage::IDC_GOLDEN);
        Press(&kdj, CXGTechKDJPage::IDC_ADD);
        ASSERT_EQ(sheet.m_conditions.size(), 1u);
        EXPECT_EQ(sheet.m_conditions[0]->m_nType, XG_RANGE);
        EXPECT_TRUE(sheet.GetDlgItem(CPropertySheet::ID_APPLY_NOW)->IsWindowEnabled());
        EXPECT_EQ(sheet.m_lbConditions.GetCount(), 1);

        // The pair boxes exclude each other.
        Press(&kdj, CXGTechKDJPage::IDC_DEAD);
        EXPECT_EQ(static_cast<CButton*>(kdj.GetDlgItem(CXGTechKDJPage::IDC_GOLDEN))->GetCheck(), 0);

        // 均线: no first pair; the cross needs positive days and a box.
        CXGTechSARPage& ma = sheet.m_maPage;
        EXPECT_FALSE(ma.GetDlgItem(CXGTechSARPage::IDC_FIRST_A)->IsWindowVisible());
        Press(&ma, CXGTechSARPage::IDC_ADD);
        EXPECT_EQ(sheet.m_conditions.size(), 1u);
        Check(&ma, CXGTechSARPage::IDC_SECOND_B);
        ma.SetDlgItemText(CXGTechSARPage::IDC_DAYS, "3");
        Press(&ma, CXGTechSARPage::IDC_ADD);
        ASSERT_EQ(sheet.m_conditions.size(), 2u);
        const auto* pCross = dynamic_cast<const CCrossCond*>(sheet.m_conditions[1].get());
        ASSERT_NE(pCross, nullptr);
        EXPECT_EQ(U8(pCross->m_strIndicator), "MA");
        EXPECT_EQ(pCross->m_nKind, 2);
        EXPECT_EQ(pCross->m_nDays, 3);

        // Pellan线: 当日为绿 (kind 3, one day) and 买入信号 (kind 0) in one press.
        CXGTechSARPage& pellan = sheet.m_pellanPage;
        Check(&pellan, CXGTechSARPage::IDC_FIRST_B);
        Check(&pellan, CXGTechSARPage::IDC_SECOND_A);
        Press(&pellan, CXGTechSARPage::IDC_ADD);
        ASSERT_EQ(sheet.m_conditions.size(), 4u);
        EXPECT_EQ(sheet.m_conditions[2]->m_nKind, 3);
        EXPECT_EQ(sheet.m_conditions[2]->m_nDays, 1);
        EXPECT_EQ(sheet.m_conditions[3]->m_nKind, 0);

        // A double click deletes that line's condition; 清除 all of them.
        sheet.DeleteCondition(0);
        EXPECT_EQ(sheet.m_conditions.size(), 3u);
        EXPECT_EQ(sheet.m_lbConditions.GetCount(), 3);
        sheet.PressButton(CPropertySheet::ID_HELP);
        EXPECT_TRUE(sheet.m_conditions.empty());
        sheet.EndDialog(IDCANCEL);
    });
}

// The base date starts on the market's trading date, which the server gives
// and which may lie days behind the machine's (a weekend, a holiday).
TEST_F(XGTechDlgTest, BaseDateStartsOnTheTradingDate)
{
    CXGTechDlg::OpenModal(nullptr, [&](CXGTechDlg& sheet) {
        QApplication::processEvents();
        CTime base;
        sheet.m_condPage.m_dtBase.GetTime(base);
        EXPECT_EQ(base.GetDateInt(), 20240301);
        sheet.EndDialog(IDCANCEL);
    });
}

TEST_F(XGTechDlgTest, StartChecksThenScreenWritesTheResultSector)
{
    testsupport::MessageBoxRecorder boxes;
    // A sector the user already had: choosing it does not empty it.
    ASSERT_TRUE(WriteGroupFile("自定义板块", "结果", {600002}));
    CXGTechDlg::OpenModal(nullptr, [&](CXGTechDlg& sheet) {
        QApplication::processEvents();
        EXPECT_EQ(sheet.m_range.m_arStocks.size(), 2u);
        sheet.PressButton(IDOK);
        EXPECT_TRUE(boxes.Shown("当前没有任何选股条件!"));
        ConditionList list;
        list.push_back(CloseBetween("6", "100"));
        sheet.AddConditions(std::move(list));
        sheet.PressButton(IDOK);
        EXPECT_TRUE(boxes.Shown("请选择结果板块!"));
        sheet.m_strResultClass = "自定义板块";
        sheet.m_strResultSector = "结果";
        sheet.m_condPage.m_dtBase.SetTime(CTime(2024, 3, 1, 0, 0, 0));
        sheet.PressButton(IDOK);
        EXPECT_TRUE(boxes.Shown("共选出1个股票,\r\n结果保存在结果板块"));
        ASSERT_EQ(sheet.m_hits.size(), 1u);
        EXPECT_EQ(sheet.m_hits[0], 600001u);
        EXPECT_EQ(sheet.m_conditions[0]->m_nBaseDate, -20240301) << "kept negated for a later save";

        // No hit: the sector is written empty and the user is told.
        sheet.m_conditions.clear();
        ConditionList none;
        none.push_back(CloseBetween("50", "100"));
        sheet.AddConditions(std::move(none));
        sheet.PressButton(IDOK);
        EXPECT_TRUE(boxes.Shown("没有符合条件的股票!"));
        sheet.EndDialog(IDCANCEL);
    });
    CStockGroup group;
    group.m_strClass = "自定义板块";
    group.m_strName = "结果";
    group.LoadGroup();
    EXPECT_TRUE(group.m_arStocks.empty());
}

// A condition of an indicator the formula list no longer has (renamed or
// deleted in 公式平台 after the condition was made, or a page's indicator
// renamed): the screen says so and does not run; it read nothing before and
// told "没有符合条件的股票!", emptying the result sector.
TEST_F(XGTechDlgTest, AConditionOfAMissingIndicatorIsToldAndNotRun)
{
    testsupport::MessageBoxRecorder boxes;
    ASSERT_TRUE(WriteGroupFile("自定义板块", "结果", {600002}));
    CXGTechDlg::OpenModal(nullptr, [&](CXGTechDlg& sheet) {
        QApplication::processEvents();
        ConditionList list;
        list.push_back(CloseBetween("6", "100"));
        auto gone = CloseBetween("6", "100");
        *gone->IndicatorName() = "TX";
        list.push_back(std::move(gone));
        sheet.AddConditions(std::move(list));
        sheet.m_strResultClass = "自定义板块";
        sheet.m_strResultSector = "结果";
        sheet.m_condPage.m_dtBase.SetTime(CTime(2024, 3, 1, 0, 0, 0));
        sheet.PressButton(IDOK);
        EXPECT_TRUE(boxes.Shown("找不到指标TX,选股未进行!"));
        EXPECT_FALSE(boxes.Shown("没有符合条件的股票!"));
        EXPECT_TRUE(sheet.m_hits.empty());
        sheet.EndDialog(IDCANCEL);
    });
    CStockGroup group;
    group.m_strClass = "自定义板块";
    group.m_strName = "结果";
    group.LoadGroup();
    ASSERT_EQ(group.m_arStocks.size(), 1u) << "the result sector is left as it was";
}

TEST_F(XGTechDlgTest, SavedConditionsComeBackFromTheHistoryList)
{
    testsupport::MessageBoxRecorder boxes;
    ConditionList saved;
    saved.push_back(CloseBetween("1", "2"));
    auto sar = std::make_unique<CSarCond>();
    sar->m_nKind = 3;
    sar->m_nDays = 4;
    saved.push_back(std::move(sar));
    std::vector<const CXGCondition*> raw;
    for (const auto& c : saved) raw.push_back(c.get());
    ASSERT_TRUE(WriteConditionFile(GetConditionFilePath(COND_FOLDER_TECH, "两条"), raw));
    CXGTechDlg::OpenModal(nullptr, [&](CXGTechDlg& sheet) {
        QApplication::processEvents();
        CListBox& history = sheet.m_condPage.m_lbHistory;
        ASSERT_EQ(history.GetCount(), 1);
        sheet.LoadHistory("两条");
        ASSERT_EQ(sheet.m_conditions.size(), 2u);
        EXPECT_EQ(sheet.m_conditions[1]->m_nType, XG_SAR);
        EXPECT_EQ(sheet.m_conditions[1]->m_nDays, 4);
        EXPECT_EQ(sheet.m_lbConditions.GetCount(), 2);
        sheet.EndDialog(IDCANCEL);
    });
}

}  // namespace
