// The screening dialogs and the formula platform open from their commands:
// the view's over the main window, the frame's over the frame; the formula
// platform saves the formula file on "确认" and is then shown once more,
// closing at once.
#include "AppFolderFixture.h"
#include "ShellTestSupport.h"
#include "app/ChildView.h"
#include "data/DataTables.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "formula_ui/FormulaPlatformDlg.h"
#include "platform/SystemPath.h"
#include "screening_ui/KLinePatternDlg.h"
#include "screening_ui/PellanLineSelectDlg.h"
#include "screening_ui/PellanPickDlg.h"
#include "screening_ui/QuickCondDlg.h"
#include "screening_ui/QuickSelectDlg.h"
#include "screening_ui/XgTopDlg.h"
#include "screening_ui/XGSuperDlg.h"

using namespace shelltest;

namespace {

class ScreeningWiring : public ShellFixture
{
};

TEST_F(ScreeningWiring, CommandsOpenTheirDialogs)
{
    ASSERT_NE(MakeFrame(), nullptr);
    ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));  // the login, cancelled
    m_dialogs.clear();
    std::vector<CWnd*> parents;
    m_onDialog = [&](CDialog* p) {
        parents.push_back(p->GetParent());
        p->EndDialog(IDCANCEL);
    };
    const struct
    {
        UINT nCommand;
        UINT nDialog;
    } commands[] = {
        {32905, CQuickSelectDlg::IDD},
        {32865, CXGSuperDlg::IDD},
        {32906, CPellanLineSelectDlg::IDD},
        {32802, CPellanSoarPickDlg::IDD},
        {32803, CPellanSetPickDlg::IDD},
        {ID_SUPER_COMBO_SHELL, CSuperComboShellDlg::IDD},
        {ID_VOLCANO_SCREEN, CXgTopDlg::IDD},
    };
    for (const auto& c : commands) {
        m_dialogs.clear();
        m_pFrame->SendCommand(c.nCommand);
        EXPECT_EQ(m_dialogs, std::vector<UINT>{c.nDialog}) << c.nCommand;
    }
    ASSERT_EQ(parents.size(), 7u);
    for (CWnd* p : parents) EXPECT_EQ(p, m_pFrame.get());
}

TEST_F(ScreeningWiring, FormulaPlatformSavesOnConfirm)
{
    ASSERT_NE(MakeFrame(), nullptr);
    ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
    m_dialogs.clear();
    auto* def = new CIndicatorDef;
    def->m_strName = "ZZTEST";
    def->AddLine("ZZTEST", "CLOSE");
    ASSERT_GE(GetDataTables().GetFormulas().AddFormula(def), 0);
    const CString path = GetAppFolder() + "TVORK.ind";
    m_onDialog = [&](CDialog* p) { p->EndDialog(IDOK); };
    m_pFrame->SendCommand(ID_FORMULA_PLATFORM);
    // Shown once: the second showing closes before it opens.
    EXPECT_EQ(m_dialogs, std::vector<UINT>{CFormulaPlatformDlg::IDD});
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    ASSERT_TRUE(ReadIndicatorFile(path, defs));
    bool bFound = false;
    for (const auto& d : defs) bFound = bFound || d->m_strName == "ZZTEST";
    EXPECT_TRUE(bFound);
    GetDataTables().GetFormulas().RemoveFormula("ZZTEST");
}

// A formula file that cannot be written on "确认" (full disk, read-only
// TVORK.ind) is said at once, not only at exit; the file keeps what it held.
TEST_F(ScreeningWiring, AFormulaFileThatCannotBeSavedOnConfirmIsToldAtOnce)
{
    ASSERT_NE(MakeFrame(), nullptr);
    ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
    m_dialogs.clear();
    ASSERT_TRUE(GetDataTables().GetFormulas().SaveFormulas());
    const std::string path = ToRealPath(GetAppFolder() + "TVORK.ind");
    const std::string held = testsupport::ReadFileBytes(path);
    auto* def = new CIndicatorDef;
    def->m_strName = "ZZTEST";
    def->AddLine("ZZTEST", "CLOSE");
    ASSERT_GE(GetDataTables().GetFormulas().AddFormula(def), 0);
    m_onDialog = [&](CDialog* p) { p->EndDialog(IDOK); };
    for (WriteFault fault : AllWriteFaults()) {
        SCOPED_TRACE(WriteFaultName(fault));
        m_boxes.Clear();
        {
            ScopedWriteFault failing(fault, path);
            m_pFrame->SendCommand(ID_FORMULA_PLATFORM);
        }
        EXPECT_EQ(m_boxes.Texts(), std::vector<CString>{"保存公式文件出错，修改未保存！"});
        EXPECT_EQ(testsupport::ReadFileBytes(path), held);
    }
    // The list keeps the indicator: the next save that can write takes it.
    EXPECT_NE(GetDataTables().GetFormulas().FindFormula("ZZTEST"), nullptr);
    GetDataTables().GetFormulas().RemoveFormula("ZZTEST");
}

}  // namespace
