// The view's download dialog after an interactive login against the
// simulator: the first steps (stock codes, the information package, the
// ex-rights text) run one after the other and the queue ends.
#include "NetTestSupport.h"
#include "ShellTestSupport.h"
#include "app/StockApp.h"
#include "net/DownLoadDlg.h"
#include "net/DownloadExRightJob.h"
#include "net/LoginDlg.h"
#include "platform/ControlsBasic.h"
#include "platform/SystemPath.h"

using namespace shelltest;

namespace {

constexpr char kUser[] = "demo";
constexpr char kPassword[] = "pw-Secret-42";

class DownloadWiring : public ShellFixture
{
protected:
    nettest::Simulator m_sim;
};

TEST_F(DownloadWiring, TheFirstStepsRunAfterTheLoginAndTheQueueEnds)
{
    std::vector<std::string> args{"--date", "20240103", "--time", "100000", "--push-ms", "100", "--user"};
    args.push_back(std::string(kUser).append(":").append(kPassword));
    ASSERT_TRUE(m_sim.Start(m_dir.path(), args));
    m_onDialog = [](CDialog* pDlg) {
        auto* pLogin = dynamic_cast<CLoginDlg*>(pDlg);
        if (!pLogin) {
            pDlg->EndDialog(IDCANCEL);
            return;
        }
        pLogin->SetDlgItemText(CLoginDlg::IDC_USER, kUser);
        pLogin->SetDlgItemText(CLoginDlg::IDC_PASSWORD, kPassword);
        pLogin->m_comboHost.SetCurSel(0);
        static_cast<CButton*>(pLogin->GetDlgItem(CLoginDlg::IDC_LOGIN))->Click();
    };
    WriteIni("[System]\r\nAuthPort=" + std::to_string(m_sim.AuthPort()) +
             "\r\nCQ_UpDate=20231229\r\n[Host]\r\nHosttotal=1\r\nIP1=本地主站(127.0.0.1)\r\n");
    ASSERT_NE(MakeFrame(), nullptr);
    CChildView* pView = View();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_downloadDlg.m_pView, static_cast<CDownloadOwner*>(pView));
    ASSERT_TRUE(Pump([&] { return theApp.m_bOnline && pView->m_rDataSocket.m_bConnected; }, 15000));
    // Made hidden after the first paint, or by the first steps queued before it.
    EXPECT_TRUE(pView->m_downloadDlg.IsWindow());

    // The steps are queued at the login; wait until the last one has ended.
    ASSERT_TRUE(Pump(
        [&] {
            return theApp.m_nCqUpDate == 20240103 && pView->m_downloadDlg.GetCurrentJob() == nullptr &&
                   pView->m_downloadDlg.GetQueuedCount() == 0;
        },
        30000))
        << "current step " << pView->m_downloadDlg.GetCurrentJob() << ", waiting "
        << pView->m_downloadDlg.GetQueuedCount() << ", ex-rights date " << theApp.m_nCqUpDate;
    // The stock codes came and the ex-rights text was stored.
    EXPECT_GT(theApp.GetStockCount(), 1000);
    EXPECT_TRUE(FileExists(EXRIGHT_TEXT_FILE));
    EXPECT_FALSE(pView->m_downloadDlg.IsWindowVisible()) << "the login's steps run hidden";
}

}  // namespace
