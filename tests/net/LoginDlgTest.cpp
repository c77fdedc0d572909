// The login dialog as it opens: its animated picture is there and playing
// beside the tip, and the dialog's texts read whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include "AppFolderFixture.h"
#include "QtTestApp.h"
#include "TestSupport.h"
#include "WidgetTextFit.h"
#include "net/LoginDlg.h"

namespace {

class LoginDlgTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        testsupport::EnsureQtApp("net_login_test");
        AppFolderTest::SetUp();
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        AppFolderTest::TearDown();
    }
};

}  // namespace

TEST_F(LoginDlgTest, TheAnimatedPicturePlaysBesideTheTip)
{
    CLoginDlg dlg(nullptr);
    bool bShown = false;
    SetDialogShownHook([&](CDialog* p) {
        bShown = true;
        auto* pLogin = static_cast<CLoginDlg*>(p);
        EXPECT_EQ(pLogin->GetDlgItem(CLoginDlg::IDC_PICTURE), &pLogin->m_picture);
        EXPECT_EQ(pLogin->m_picture.GetFrameCount(), 12);
        EXPECT_TRUE(pLogin->m_picture.IsPlaying());
        // It moves on while the dialog waits for the user.
        const int nFirst = pLogin->m_picture.GetFrame();
        testsupport::ScaledLimit limit(20000);
        while (pLogin->m_picture.GetFrame() == nFirst && !limit.Passed())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_NE(pLogin->m_picture.GetFrame(), nFirst);
        // Inside the dialog, clear of every other control.
        EXPECT_EQ(testsupport::OverlappingControls(p->GetSafeHwnd()), std::vector<std::string>{});
        CRect rcPicture, rcClient;
        pLogin->m_picture.GetWindowRect(&rcPicture);
        pLogin->ScreenToClient(&rcPicture);
        pLogin->GetClientRect(&rcClient);
        EXPECT_TRUE(rcClient.PtInRect(rcPicture.TopLeft()) && rcClient.PtInRect(rcPicture.BottomRight()));
        p->EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_TRUE(bShown);
    EXPECT_FALSE(dlg.m_picture.IsPlaying()) << "the animation stops with the dialog";
}
