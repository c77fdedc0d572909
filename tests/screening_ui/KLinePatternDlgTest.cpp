// The K-line pattern screen run modally over day-bar files: the hits as the
// pattern's sector, the base day, and the overwrite question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <functional>
#include <vector>

#include "AppFolderFixture.h"
#include "MessageBoxRecorder.h"
#include "ScreeningTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "WidgetTextFit.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "platform/Controls.h"
#include "platform/ScrollBar.h"
#include "screening_ui/KLinePatternDlg.h"

using testsupport::U8;

namespace {

class KLinePatternDlgTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        GetDataTables().ClearStocks();
        // 600001 ends on a doji; 600002 had one the day before.
        ASSERT_NE(testsupport::AddStock(600001, "甲"), nullptr);
        ASSERT_NE(testsupport::AddStock(600002, "乙"), nullptr);
        auto doji = screeningtest::MakeBars({5, 6, 7}, {4, 5, 7});
        screeningtest::WriteDayFile(600001, doji);
        auto before = screeningtest::MakeBars({5, 6, 7}, {4, 6, 6});
        screeningtest::WriteDayFile(600002, before);
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        GetDataTables().ClearStocks();
        AppFolderTest::TearDown();
    }

    void Run(const std::function<void(CKLinePatternDlg*)>& steps)
    {
        CKLinePatternDlg dlg;
        SetDialogShownHook([&](CDialog* p) {
            QApplication::processEvents();
            steps(static_cast<CKLinePatternDlg*>(p));
            if (p->GetResult() == 0) p->EndDialog(IDCANCEL);
        });
        dlg.DoModal();
        SetDialogShownHook(nullptr);
    }

    static std::vector<int> Sector(const char* name)
    {
        std::vector<CGoods*> stocks;
        ReadGroupStocks("K线组合选股", name, stocks);
        std::vector<int> codes;
        for (CGoods* p : stocks) codes.push_back(p->GetFullCode());
        return codes;
    }
};

}  // namespace

TEST_F(KLinePatternDlgTest, HitsBecomeThePatternsSectorAndTheOverwriteIsAsked)
{
    testsupport::MessageBoxRecorder boxes;
    Run([&](CKLinePatternDlg* p) {
        EXPECT_EQ(p->m_group.m_arStocks.size(), 2u);
        EXPECT_EQ(U8(p->GetDlgItem(CKLinePatternDlg::IDC_BASE_LABEL)->GetWindowText()), U8("以当天为基准"));
        p->m_cbPatterns.SetCurSel(4);  // 十字星
        static_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
        EXPECT_EQ(Sector("十字星"), (std::vector<int>{600001}));
        EXPECT_EQ(boxes.Count(), 0u);

        // One day back: the other stock's doji; the sector exists, so the
        // question comes, and Cancel keeps the old content.
        p->SetBaseDay(30);
        EXPECT_EQ(U8(p->GetDlgItem(CKLinePatternDlg::IDC_BASE_LABEL)->GetWindowText()), U8("以前1天为基准"));
        EXPECT_EQ(p->m_nOffset, 1);
        boxes.QueueAnswer(IDCANCEL);
        static_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
        EXPECT_TRUE(boxes.Shown("覆盖结果板块原有的内容吗？"));
        EXPECT_EQ(Sector("十字星"), (std::vector<int>{600001}));
        boxes.QueueAnswer(IDOK);
        static_cast<CButton*>(p->GetDlgItem(IDOK))->Click();
        EXPECT_EQ(Sector("十字星"), (std::vector<int>{600002}));
    });
}

// The base day is a scroll bar: a line moves one day, a page five, both stop
// at 0 and 31; a released thumb sets the day; dragging leaves it.
TEST_F(KLinePatternDlgTest, BaseDayScrollBarStepsPagesAndStopsAtItsEnds)
{
    Run([&](CKLinePatternDlg* p) {
        auto* pBar = dynamic_cast<CScrollBar*>(p->GetDlgItem(CKLinePatternDlg::IDC_BASE_DAY));
        ASSERT_NE(pBar, nullptr) << "control 1018 is a scroll bar";
        EXPECT_EQ(pBar->GetScrollPos(), 31);
        struct Step
        {
            UINT nCode;
            int nThumb;
            int nPos;  // the position after it
            const char* pszLabel;
        };
        const Step steps[] = {
            {SB_LINEDOWN, 0, 31, "以当天为基准"},   // already at the right end
            {SB_LINEUP, 0, 30, "以前1天为基准"},
            {SB_PAGEUP, 0, 25, "以前6天为基准"},
            {SB_PAGEDOWN, 0, 30, "以前1天为基准"},
            {SB_PAGEDOWN, 0, 31, "以当天为基准"},   // clamped at 31
            {SB_THUMBPOSITION, 3, 3, "以前28天为基准"},
            {SB_THUMBTRACK, 20, 3, "以前28天为基准"},  // dragging leaves it
            {SB_PAGEUP, 0, 0, "以前31天为基准"},
            {SB_LINEUP, 0, 0, "以前31天为基准"},    // clamped at 0
            {SB_ENDSCROLL, 0, 0, "以前31天为基准"},
            {SB_LINEDOWN, 0, 1, "以前30天为基准"},
        };
        for (const Step& s : steps) {
            pBar->SendAction(s.nCode, s.nThumb);
            EXPECT_EQ(pBar->GetScrollPos(), s.nPos) << s.nCode;
            EXPECT_EQ(p->m_nOffset, 31 - s.nPos) << s.nCode;
            EXPECT_EQ(U8(p->GetDlgItem(CKLinePatternDlg::IDC_BASE_LABEL)->GetWindowText()), U8(s.pszLabel)) << s.nCode;
        }
        // The bar itself: a click on its right arrow moves one day on.
        auto* pWidget = dynamic_cast<QScrollBar*>(pBar->m_hWnd);
        ASSERT_NE(pWidget, nullptr);
        pWidget->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(pBar->GetScrollPos(), 2);
        EXPECT_EQ(p->m_nOffset, 29);
        // Every text reads whole, every option inside its group's frame.
        EXPECT_EQ(testsupport::TextsCutOff(p->GetSafeHwnd()), std::vector<std::string>{});
        EXPECT_EQ(testsupport::OverlappingControls(p->GetSafeHwnd()), std::vector<std::string>{});
        EXPECT_EQ(testsupport::ControlsOnGroupFrames(p->GetSafeHwnd()), std::vector<std::string>{});
        // The radio choices survive the round trip through the members.
        p->CheckRadioButton(CKLinePatternDlg::IDC_PERIOD_FIRST, CKLinePatternDlg::IDC_PERIOD_FIRST + 3,
                            CKLinePatternDlg::IDC_PERIOD_FIRST + 2);
        pBar->SendAction(SB_LINEDOWN);
        EXPECT_EQ(p->m_nPeriod, 2);
        EXPECT_EQ(p->IsDlgButtonChecked(CKLinePatternDlg::IDC_PERIOD_FIRST + 2), BST_CHECKED);
    });
}
