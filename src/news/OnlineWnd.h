// The online page window over the main view's block area: one browser pane
// with the provider's online service page of a mode, for the user and a
// stock. A "Back" link of the page, or Escape, hides the window.
#pragma once

#include <memory>

#include "news/BrowserPane.h"
#include "platform/CString.h"
#include "platform/Wnd.h"

class COnlineView : public CBrowserPane
{
public:
    using CBrowserPane::CBrowserPane;
    void OnBeforeNavigate2(const CString& strUrl) override;
};

// The page of the window on the provider's web server.
CString OnlinePageAddress(const CString& strServer, int nMode, const CString& strUser, const CString& strStock);

constexpr UINT ONLINE_PANE_ID = 0xE900;

class COnlineWnd : public CWnd
{
public:
    explicit COnlineWnd(int nMode);
    ~COnlineWnd() override;

    void SetUserName(const CString& strUser) { m_strUserName = strUser; }
    // The stock as six digits: the full code's last six, or padded with
    // leading zeros.
    void SetStockCode(long nFullCode);

    COnlineView* GetView() const { return m_pView.get(); }

    int m_nMode;
    CString m_strUserName;
    long m_nStockCode = 600000;
    CString m_strStockCode = "600000";
    // Set when the main frame has hidden the window.
    int m_bHidden = 0;

protected:
    int OnCreate() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

private:
    std::unique_ptr<COnlineView> m_pView;
};
