// The tool dialogs open from the main frame's and the view's commands, and
// typing a letter or digit over the view opens the keyboard wizard, whose
// choice the view runs.
#include "ShellTestSupport.h"
#include "app/MainFrame.h"
#include "dialogs/AppearanceDlg.h"
#include "dialogs/DetectDlg.h"
#include "dialogs/GroupDefineDlg.h"
#include "dialogs/GroupStageStatDlg.h"
#include "dialogs/KeyWizardDlg.h"
#include "dialogs/SmallDlgs.h"
#include "dialogs/TradeCalcDlg.h"

using namespace shelltest;

namespace {

class ToolDialogsWiring : public ShellFixture
{
protected:
    void Open()
    {
        ASSERT_NE(MakeFrame(), nullptr);
        ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
        m_dialogs.clear();
    }
};

TEST_F(ToolDialogsWiring, FrameAndViewCommandsOpenTheirDialogs)
{
    Open();
    CTime start, end;
    m_onDialog = [&](CDialog* p) {
        if (auto* pStage = dynamic_cast<CGroupStageStatDlg*>(p)) {
            start = pStage->m_startTime;
            end = pStage->m_endTime;
        }
        if (p->IsModal()) p->EndDialog(IDCANCEL);
    };
    const struct
    {
        UINT nCommand;
        UINT nDialog;
    } cases[] = {
        {33801, CGroupDefineDlg::IDD},         {32814, CAppearanceDlg::IDD},
        {32788, CAboutDlg::IDD},                       {32810, CGroupStageStatDlg::IDD},
        {33980, CCostCalcDlg::IDD},                {33981, CSellCalcDlg::IDD},
    };
    for (const auto& c : cases) {
        m_dialogs.clear();
        m_pFrame->SendCommand(c.nCommand);
        EXPECT_EQ(m_dialogs, std::vector<UINT>{c.nDialog}) << c.nCommand;
    }
    // The statistics run from 1 January of the trading date's year.
    EXPECT_EQ(start.GetMonth(), 1);
    EXPECT_EQ(start.GetDay(), 1);
    EXPECT_EQ(start.GetYear(), end.GetYear());
}

TEST_F(ToolDialogsWiring, DetectorsWithoutADatabaseSayItAndClose)
{
    Open();
    m_pFrame->SendCommand(32837);
    EXPECT_TRUE(m_boxes.Shown("初始化数据库错误!"));
    // A second command makes a new one.
    m_boxes.Clear();
    m_pFrame->SendCommand(32840);
    EXPECT_TRUE(m_boxes.Shown("初始化数据库错误!"));
}

TEST_F(ToolDialogsWiring, TypingOverTheViewOpensTheWizardWithTheCharacter)
{
    Open();
    CString typed;
    int nGap = -1;
    m_onDialog = [&](CDialog* p) {
        if (auto* pWizard = dynamic_cast<CKeyWizardDlg*>(p)) {
            typed = pWizard->m_edit.GetWindowText();
            nGap = pWizard->m_nBottomGap;
            EXPECT_FALSE(pWizard->m_bStockOnly);
        }
        if (p->IsModal()) p->EndDialog(IDCANCEL);
    };
    View()->CharInput('k');
    EXPECT_EQ(m_dialogs, std::vector<UINT>{CKeyWizardDlg::IDD});
    EXPECT_EQ(typed, CString("K"));
    EXPECT_EQ(nGap, 2 * View()->m_sizeChar.cy);
    // Other characters open nothing.
    m_dialogs.clear();
    View()->CharInput(',');
    EXPECT_TRUE(m_dialogs.empty());
}

}  // namespace
