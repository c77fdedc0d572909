// The account book opens from the main frame's command "股票管理": the
// account dialog comes first, over the frame.
#include "ShellTestSupport.h"
#include "portfolio/AccountDlg.h"
#include "portfolio/Portfolio.h"

using namespace shelltest;

namespace {

class PortfolioWiring : public ShellFixture
{
};

TEST_F(PortfolioWiring, CommandOpensTheAccountDialog)
{
    ASSERT_NE(MakeFrame(), nullptr);
    // The connection start opens the login dialog, which the fixture cancels.
    ASSERT_TRUE(Pump([&] { return !m_dialogs.empty(); }));
    m_dialogs.clear();
    CWnd* pParent = nullptr;
    m_onDialog = [&](CDialog* p) {
        if (dynamic_cast<CAccountDlg*>(p)) pParent = p->GetParent();
        p->EndDialog(IDCANCEL);
    };
    m_pFrame->SendCommand(ID_PORTFOLIO);
    ASSERT_EQ(m_dialogs, std::vector<UINT>{CAccountDlg::IDD});
    EXPECT_EQ(pParent, m_pFrame.get());
}

}  // namespace
