// The login dialog as it opens: its animated picture is there and playing
// beside the tip, and the dialog's texts read whole.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include "AppFolderFixture.h"
#include "DialogDriver.h"
#include "QtTestApp.h"
#include "TestSupport.h"
#include "WidgetTextFit.h"
#include "net/AppSession.h"
#include "net/LoginDlg.h"
#include "platform/ControlsList.h"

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

// A host the user typed or chose in the box stays there as the list opens:
// the list selects its entry, or none for a host of the user's own (the list
// put back the last host logged in to, over what the user had typed).
TEST_F(LoginDlgTest, TheHostListKeepsTheHostTypedOrChosen)
{
    const std::vector<CString> hosts = GetAppSession().m_hosts;
    const CString strServer = GetAppSession().m_strServer;
    GetAppSession().m_hosts = {"电信主站(127.0.0.1)", "网通主站(127.0.0.2)", "备用主站(127.0.0.3)"};
    GetAppSession().m_strServer = "127.0.0.1";
    const struct
    {
        const char* pszWhat;
        std::function<void(CDialog*)> act;
        const char* pszShown;
        int nSelected;
    } cases[] = {
        {"typed",
         [](CDialog* p) {
             testsupport::ClickControl(p, CLoginDlg::IDC_HOST);
             testsupport::PressKey(p, Qt::Key_A, Qt::ControlModifier);
             testsupport::TypeText(p, "10.0.0.9");
         },
         "10.0.0.9", -1},
        {"chosen with the arrow key",
         [](CDialog* p) {
             testsupport::ClickControl(p, CLoginDlg::IDC_HOST);
             testsupport::PressKey(p, Qt::Key_Down);
         },
         "网通主站", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CLoginDlg dlg(nullptr);
        SetDialogShownHook([&](CDialog* p) {
            SetDialogShownHook(nullptr);
            ASSERT_TRUE(testsupport::ActivateDialog(p));
            auto* pBox = static_cast<CComboBox*>(p->GetDlgItem(CLoginDlg::IDC_HOST));
            EXPECT_EQ(pBox->GetWindowText(), CString("电信主站"));
            c.act(p);
            testsupport::PressKey(p, Qt::Key_F4);  // opens the list
            EXPECT_EQ(pBox->GetWindowText(), CString(c.pszShown));
            EXPECT_EQ(pBox->GetCurSel(), c.nSelected);
            if (auto* q = qobject_cast<QComboBox*>(pBox->m_hWnd)) q->hidePopup();
            EXPECT_EQ(pBox->GetWindowText(), CString(c.pszShown));
            p->EndDialog(IDCANCEL);
        });
        dlg.DoModal();
    }
    GetAppSession().m_hosts = hosts;
    GetAppSession().m_strServer = strServer;
}
