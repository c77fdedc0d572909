// The local service-page window: the client's own pages under "MainWeb"
// (main page, my news, service centre, information, online support) in one
// browser pane over the main view. Links between the pages, and to the
// market overview, are keywords after a "#" in their addresses.
#pragma once

#include <memory>

#include "news/BrowserPane.h"
#include "platform/CString.h"
#include "platform/Wnd.h"

class CWebBrowser;

// The pane: the keyword hook on a browser.
class CWebTJYView : public CBrowserPane
{
public:
    using CBrowserPane::CBrowserPane;
    void OnBeforeNavigate2(const CString& strUrl) override;
};

// The page that resource 274 holds: it sends the browser on to the
// provider's mini page.
CString WebMiniPageHtml(const CString& strStockServer);

class CWebTJYWnd : public CWnd
{
public:
    CWebTJYWnd();
    ~CWebTJYWnd() override;

    // The page requests, in the order they are opened (LOCAL_PAGE_*); the
    // frame raises them before the window is made.
    BOOL m_bShowPage[5] = {FALSE, FALSE, FALSE, FALSE, FALSE};
    // The provider's stock server of the mini page.
    CString m_strStockServer;

    CWebTJYView* GetView() const { return m_pView.get(); }

protected:
    int OnCreate() override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    std::unique_ptr<CWebTJYView> m_pView;
};
