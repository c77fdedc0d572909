// The expert consultation window over the main view's block area: the
// expert site's menu page in a left pane, 220 pixels wide, and the chosen
// content in a right pane. A menu link of the left page opens its page on
// the right; a "Back" link in either pane hides the window.
#pragma once

#include <memory>

#include "news/BrowserPane.h"
#include "platform/CString.h"
#include "platform/Wnd.h"

class CWebBrowser;

// A browser pane of the window with its own address hook.
class CDoctorView : public CBrowserPane
{
public:
    using CBrowserPane::CBrowserPane;
    void OnBeforeNavigate2(const CString& strUrl) override;
};

// The window's child ids of its two panes.
constexpr UINT DOCTOR_LEFT_PANE_ID = 0xE900;
constexpr UINT DOCTOR_RIGHT_PANE_ID = 0xE901;
constexpr int DOCTOR_LEFT_WIDTH = 220;

class CDoctorOnlineWnd : public CWnd
{
public:
    explicit CDoctorOnlineWnd(int nMode = 1);
    ~CDoctorOnlineWnd() override;

    // The right pane, NULL when the panes could not be made.
    CDoctorView* GetRightView() const { return m_pRightView.get(); }

    int m_nMode;
    CDoctorView* m_pLeftView = nullptr;
    int m_bHidden = 0;

protected:
    int OnCreate() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

private:
    std::unique_ptr<CDoctorView> m_pLeft;
    std::unique_ptr<CDoctorView> m_pRightView;
};
