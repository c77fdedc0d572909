// The quick screening dialog run modally under the offscreen platform and
// driven from the dialog-shown hook: rows, conditions, a real run on the
// progress dialog's worker over day-bar files, the result sector and the
// condition files through the condition name dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "AppFolderFixture.h"
#include "DialogDriver.h"
#include "MessageBoxRecorder.h"
#include "ScreeningTestSupport.h"
#include "StockTestSupport.h"
#include "TestSupport.h"
#include "WidgetTextFit.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockGroup.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "screening/XGCondition.h"
#include "platform/Controls.h"
#include "dialogs/SelectGroupDlg.h"
#include "screening_ui/QuickCondDlg.h"
#include "screening_ui/ScreeningDlgSupport.h"
#include "screening_ui/QuickSelectDlg.h"

using testsupport::U8;

namespace {

constexpr int kMa1 = 12;  // the row "均线" 5上穿10
constexpr int kBoll = 5;

class QuickSelectDlgTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        GetDataTables().ClearStocks();
        // MA1 = close and MA2 = open: the row "5上穿10" finds the stocks
        // whose close crossed above their open on the last bar.
        auto* def = new CIndicatorDef;
        def->m_strName = "MA";
        def->AddLine("MA1", "CLOSE");
        def->AddLine("MA2", "OPEN");
        def->AddLine("MA3", "OPEN");
        m_host.formulas.AddFormula(def);
        for (int k = 1; k <= 4; ++k) {
            const int code = (k <= 2 ? 600000 : 1000000) + k;
            ASSERT_NE(testsupport::AddStock(code, "股票"), nullptr);
            const bool bHit = (k % 2) == 0;
            screeningtest::WriteDayFile(code, screeningtest::MakeBars(bHit ? std::vector<float>{5, 5, 5, 5, 4, 6}
                                                                           : std::vector<float>{5, 5, 5, 5, 6, 4},
                                                                      std::vector<float>(6, 5)));
        }
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        GetDataTables().ClearStocks();
        AppFolderTest::TearDown();
    }

    // Runs the dialog; nested dialogs (the condition name dialog) go to
    // `nested`. A dialog the steps leave open is cancelled.
    int Run(CQuickSelectDlg& dlg, const std::function<void(CQuickSelectDlg*)>& steps,
            const std::function<void(CDialog*)>& nested = nullptr)
    {
        SetDialogShownHook([&](CDialog* p) {
            if (p != &dlg) {
                if (nested) nested(p);
                if (p->GetResult() == 0) p->EndDialog(IDCANCEL);
                return;
            }
            QApplication::processEvents();
            steps(&dlg);
            if (dlg.GetResult() == 0) dlg.EndDialog(IDCANCEL);
        });
        const int result = dlg.DoModal();
        SetDialogShownHook(nullptr);
        return result;
    }

    static void Press(CDialog* p, int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); }
    static bool Checked(CDialog* p, UINT nId) { return static_cast<CButton*>(p->GetDlgItem(nId))->GetCheck() != 0; }
    static std::vector<std::string> Lines(CQuickSelectDlg* p)
    {
        std::vector<std::string> lines;
        for (int k = 0; k < p->m_lbStocks.GetCount(); ++k) {
            CString s;
            p->m_lbStocks.GetText(k, s);
            lines.push_back(U8(s));
        }
        return lines;
    }

    screeningtest::ScreenHost m_host;
};

}  // namespace

TEST_F(QuickSelectDlgTest, StartsWithAllAShares)
{
    CQuickSelectDlg dlg;
    Run(dlg, [](CQuickSelectDlg* p) {
        EXPECT_EQ(Lines(p), (std::vector<std::string>{"SH600001 " + U8("股票"), "SH600002 " + U8("股票"),
                                                      "SZ000003 " + U8("股票"), "SZ000004 " + U8("股票")}));
        EXPECT_EQ(U8(p->m_stCount.GetWindowText()), U8("股票数: 4"));
        EXPECT_EQ(p->m_nDays[kMa1], 1);
        EXPECT_EQ(p->m_nDays[7], 5);  // MACD2
        EXPECT_EQ(U8(p->m_strResultClass), U8(SYSTEM_GROUP_CLASS));
    });
}

// The period boxes show their "日", and no row's check boxes run into each
// other, into its days box and period box, or onto its frame; the name
// dialog reads whole too.
TEST_F(QuickSelectDlgTest, EveryTextFitsItsControl)
{
    CQuickSelectDlg dlg;
    Run(
        dlg,
        [](CQuickSelectDlg* p) {
            EXPECT_EQ(testsupport::TextsCutOff(p->GetSafeHwnd()), std::vector<std::string>{});
            EXPECT_EQ(testsupport::OverlappingControls(p->GetSafeHwnd()), std::vector<std::string>{});
            // MIKE's and BOLL's four boxes too: each text clear of the next
            // box, every box inside its row's frame.
            EXPECT_EQ(testsupport::CrowdedTexts(p->GetSafeHwnd(), 3), std::vector<std::string>{});
            EXPECT_EQ(testsupport::ControlsOnGroupFrames(p->GetSafeHwnd()), std::vector<std::string>{});
        });
    CQuickCondDlg name;
    SetDialogShownHook([](CDialog* p) {
        EXPECT_EQ(testsupport::TextsCutOff(p->GetSafeHwnd()), std::vector<std::string>{});
        EXPECT_EQ(testsupport::OverlappingControls(p->GetSafeHwnd()), std::vector<std::string>{});
        p->EndDialog(IDCANCEL);
    });
    name.DoModal();
    SetDialogShownHook(nullptr);
}

TEST_F(QuickSelectDlgTest, RowsKeepOneBoxAndMakeTheirConditions)
{
    testsupport::MessageBoxRecorder boxes;
    CQuickSelectDlg dlg;
    Run(dlg, [&](CQuickSelectDlg* p) {
        const UINT golden = CQuickSelectDlg::CheckId(0, 0), dead = CQuickSelectDlg::CheckId(0, 1);
        Press(p, golden);
        Press(p, dead);
        EXPECT_FALSE(Checked(p, golden));
        EXPECT_TRUE(Checked(p, dead));
        for (int b = 0; b < 4; ++b) Press(p, CQuickSelectDlg::CheckId(kBoll, b));
        for (int b = 0; b < 3; ++b) EXPECT_FALSE(Checked(p, CQuickSelectDlg::CheckId(kBoll, b)));
        Press(p, CQuickSelectDlg::CheckId(9, 0));  // SAR2 适宜做多
        ASSERT_TRUE(p->BuildConditions());
        ASSERT_EQ(p->m_conditions.size(), 3u);
        EXPECT_EQ(p->m_conditions[0]->m_nType, XG_CROSS);
        EXPECT_EQ(p->m_conditions[0]->m_nKind, 2);
        EXPECT_EQ(p->m_conditions[1]->m_nType, XG_PRICE_CROSS);
        EXPECT_EQ(p->m_conditions[1]->m_nKind, 4);
        EXPECT_EQ(p->m_conditions[2]->m_nType, XG_SAR);
        EXPECT_EQ(p->m_conditions[2]->m_nKind, 3);
        EXPECT_EQ(p->m_conditions[2]->m_nDays, 5);

        // A checked row without days stops with its message.
        p->GetDlgItem(CQuickSelectDlg::DaysEditId(kBoll))->SetWindowText("0");
        EXPECT_FALSE(p->BuildConditions());
        EXPECT_TRUE(boxes.Shown("请输入BOLL选股参数"));

        Press(p, CQuickSelectDlg::IDC_RESET);
        boxes.Clear();
        Press(p, CQuickSelectDlg::IDC_START);
        EXPECT_TRUE(boxes.Shown("当前没有任何选股条件!"));
    });
}

// Every row of the dialog reads lines that the default formula file has:
// a row whose indicator or line is missing would empty every result.
TEST_F(QuickSelectDlgTest, EveryRowReadsLinesOfTheDefaultFormulaFile)
{
    const char* dir = std::getenv("TVORK_BINARY_DIR");
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    ASSERT_TRUE(ReadIndicatorFile((std::string(dir ? dir : ".") + "/TVORK.ind").c_str(), defs));
    CFormulaList list;
    for (auto& d : defs) ASSERT_GE(list.AddFormula(d.release()), 0);
    auto expectLine = [&](const CString& ind, const CString& line) {
        SCOPED_TRACE(std::string(ind.GetString()) + "." + line.GetString());
        const CIndicatorDef* def = list.FindFormula(ind);
        ASSERT_NE(def, nullptr);
        EXPECT_NE(def->FindLine(line), nullptr);
    };
    CQuickSelectDlg dlg;
    Run(dlg, [&](CQuickSelectDlg* p) {
        for (int row = 0; row < CQuickSelectDlg::kRowCount; ++row) Press(p, CQuickSelectDlg::CheckId(row, 0));
        ASSERT_TRUE(p->BuildConditions());
        ASSERT_EQ(p->m_conditions.size(), static_cast<size_t>(CQuickSelectDlg::kRowCount));
        int nLines = 0;
        for (const auto& c : p->m_conditions) {
            if (auto* x = dynamic_cast<CCrossCond*>(c.get())) {
                expectLine(x->m_strIndicator, x->m_strLine1);
                expectLine(x->m_strIndicator, x->m_strLine2);
                nLines += 2;
            } else if (auto* pc = dynamic_cast<CPriceCrossCond*>(c.get())) {
                expectLine(pc->m_strIndicator, pc->m_strLine1);
                expectLine(pc->m_strIndicator, pc->m_strLine2);
                nLines += 2;
            } else if (auto* t = dynamic_cast<CLineTrendCond*>(c.get())) {
                expectLine(t->m_strIndicator, t->m_strLine);
                ++nLines;
            } else if (auto* l = dynamic_cast<CLineLevelCond*>(c.get())) {
                expectLine(l->m_strIndicator, l->m_strLine);
                ++nLines;
            }
        }
        // KDJ, RSI, W%R, MIKE, BOLL, MACD and the two MA rows cross two lines; OBV and MACD2 read one.
        EXPECT_EQ(nLines, 8 * 2 + 2);
    });
}

TEST_F(QuickSelectDlgTest, ARunLeavesTheHitsAndWritesTheResultSectorOnlyOnceChosen)
{
    CQuickSelectDlg dlg;
    Run(dlg, [&](CQuickSelectDlg* p) {
        Press(p, CQuickSelectDlg::CheckId(kMa1, 0));
        Press(p, CQuickSelectDlg::IDC_START);  // runs the worker under the progress dialog
        EXPECT_EQ(Lines(p), (std::vector<std::string>{"SH600002 " + U8("股票"), "SZ000004 " + U8("股票")}));
        EXPECT_EQ(U8(p->m_stCount.GetWindowText()), U8("股票数: 2"));
        EXPECT_EQ(p->m_bUnsaved, 1);
        EXPECT_FALSE(GroupFileExists("自定义板块", "结果"));

        // With a result sector the next run writes its hits: it screens the
        // two hits of the first run only.
        p->m_strResultClass = "自定义板块";
        p->m_strResultSector = "结果";
        Press(p, CQuickSelectDlg::IDC_START);
        EXPECT_EQ(p->m_bUnsaved, 0);
        std::vector<CGoods*> stocks;
        ReadGroupStocks("自定义板块", "结果", stocks);
        ASSERT_EQ(stocks.size(), 2u);
        EXPECT_EQ(stocks[0]->GetFullCode(), 600002);
        EXPECT_EQ(stocks[1]->GetFullCode(), 1000004);
    });
}

TEST_F(QuickSelectDlgTest, ConditionsSavedAndLoadedByName)
{
    CQuickSelectDlg dlg;
    int nNested = 0;
    Run(
        dlg,
        [&](CQuickSelectDlg* p) {
            Press(p, CQuickSelectDlg::CheckId(kBoll, 2));
            p->GetDlgItem(CQuickSelectDlg::DaysEditId(kBoll))->SetWindowText("3");
            Press(p, CQuickSelectDlg::IDC_SAVE);
            EXPECT_TRUE(FileExists(GetAppFolder() + "data\\快速指标选股\\布林.ind"));
            Press(p, CQuickSelectDlg::IDC_RESET);
            EXPECT_FALSE(Checked(p, CQuickSelectDlg::CheckId(kBoll, 2)));
            Press(p, CQuickSelectDlg::IDC_LOAD);
            EXPECT_TRUE(Checked(p, CQuickSelectDlg::CheckId(kBoll, 2)));
            EXPECT_EQ(U8(p->GetDlgItem(CQuickSelectDlg::DaysEditId(kBoll))->GetWindowText()), "3");
        },
        [&](CDialog* pNested) {
            auto* pCond = dynamic_cast<CQuickCondDlg*>(pNested);
            ASSERT_NE(pCond, nullptr);
            ++nNested;
            if (pCond->m_bSaveMode) {
                pCond->GetDlgItem(CQuickCondDlg::IDC_NAME)->SetWindowText("布林");
            } else {
                EXPECT_FALSE(pCond->GetDlgItem(CQuickCondDlg::IDC_NAME)->IsWindowVisible());
                ASSERT_EQ(pCond->m_lbHistory.GetCount(), 1);
                pCond->m_lbHistory.SetCurSel(0);
            }
            Press(pCond, IDOK);
        });
    EXPECT_EQ(nNested, 2);
}

// Conditions that cannot be written (full disk, read-only file of that
// name) are said at once; the file keeps what it held.
TEST_F(QuickSelectDlgTest, ConditionsThatCannotBeSavedAreTold)
{
    const std::string path = ToRealPath(GetAppFolder() + "data\\快速指标选股\\布林.ind");
    for (WriteFault fault : AllWriteFaults()) {
        SCOPED_TRACE(WriteFaultName(fault));
        ASSERT_TRUE(MakeSureDirectoryPathExists(GetAppFolder() + "data\\快速指标选股\\布林.ind"));
        testsupport::WriteFileBytes(path, "old");
        testsupport::MessageBoxRecorder boxes;
        CQuickSelectDlg dlg;
        Run(
            dlg,
            [&](CQuickSelectDlg* p) {
                Press(p, CQuickSelectDlg::CheckId(kBoll, 2));
                ScopedWriteFault failing(fault, path);
                Press(p, CQuickSelectDlg::IDC_SAVE);
            },
            [&](CDialog* pNested) {
                auto* pCond = dynamic_cast<CQuickCondDlg*>(pNested);
                ASSERT_NE(pCond, nullptr);
                pCond->GetDlgItem(CQuickCondDlg::IDC_NAME)->SetWindowText("布林");
                Press(pCond, IDOK);
            });
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{"选股条件保存失败!"});
        EXPECT_EQ(testsupport::ReadFileBytes(path), "old");
    }
}

// Hits that cannot be written into the chosen result sector (full disk,
// read-only sector file) are said at once and stay unsaved.
TEST_F(QuickSelectDlgTest, HitsThatCannotBeSavedToTheirSectorAreTold)
{
    ASSERT_TRUE(CreateGroupClass("自定义板块"));
    const std::string path = ToRealPath(GetAppFolder() + "自定义板块\\结果.BLK");
    for (WriteFault fault : AllWriteFaults()) {
        SCOPED_TRACE(WriteFaultName(fault));
        testsupport::WriteFileBytes(path, "old!");
        testsupport::MessageBoxRecorder boxes;
        SetDialogShownHook([&](CDialog* p) {
            auto* pSelect = dynamic_cast<CSelectGroupDlg*>(p);
            ASSERT_NE(pSelect, nullptr);
            auto* pItem = new SelectedGroupItem;
            pItem->m_strClass = "自定义板块";
            pItem->m_strGroup = "结果";
            pSelect->m_items.push_back(pItem);
            pSelect->EndDialog(IDOK);
        });
        CStockGroup group;
        group.m_arCodes = {600000};
        CString strClass, strSector;
        int bUnsaved = 1;
        {
            ScopedWriteFault failing(fault, path);
            EXPECT_FALSE(SaveHitsToChosenSector(nullptr, group, strClass, strSector, bUnsaved));
        }
        SetDialogShownHook(nullptr);
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{"结果板块保存失败!"});
        EXPECT_EQ(bUnsaved, 1);
        EXPECT_EQ(testsupport::ReadFileBytes(path), "old!");
    }
}

TEST_F(QuickSelectDlgTest, TheNameDialogInsistsOnAName)
{
    testsupport::MessageBoxRecorder boxes;
    CQuickCondDlg dlg;
    dlg.m_bSaveMode = 1;
    SetDialogShownHook([&](CDialog* p) {
        Press(p, IDOK);
        EXPECT_TRUE(boxes.Shown("请输入条件名!"));
        EXPECT_EQ(p->GetResult(), 0);
        p->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    CQuickCondDlg load;
    SetDialogShownHook([&](CDialog* p) {
        Press(p, IDOK);
        EXPECT_TRUE(boxes.Shown("请选择历史条件!"));
        p->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(load.DoModal(), IDCANCEL);
}

// A condition ticked with a click, then Enter: the screen runs (开始选股 is
// the dialog's default button) and the dialog stays with its conditions.
TEST_F(QuickSelectDlgTest, EnterRunsTheScreen)
{
    CQuickSelectDlg dlg;
    int nResult = -1;
    Run(dlg, [&](CQuickSelectDlg* p) {
        ASSERT_TRUE(testsupport::ActivateDialog(p));
        testsupport::ClickControl(p, static_cast<int>(CQuickSelectDlg::CheckId(kMa1, 0)), testsupport::ClickAt::Left);
        ASSERT_TRUE(Checked(p, CQuickSelectDlg::CheckId(kMa1, 0)));
        testsupport::PressKey(p, Qt::Key_Return);
        nResult = p->GetResult();
        EXPECT_EQ(Lines(p), (std::vector<std::string>{"SH600002 " + U8("股票"), "SZ000004 " + U8("股票")}));
        EXPECT_TRUE(Checked(p, CQuickSelectDlg::CheckId(kMa1, 0)));
    });
    EXPECT_EQ(nResult, 0);
}
