// A browser pane of a web window: it owns its browser, hands every
// navigation the page starts to the window's address hook and destroys the
// browser's window with it.
#pragma once

#include <memory>

#include "platform/CString.h"

class CWebBrowser;

class CBrowserPane
{
public:
    explicit CBrowserPane(CWebBrowser* pBrowser);
    virtual ~CBrowserPane();
    CBrowserPane(const CBrowserPane&) = delete;
    CBrowserPane& operator=(const CBrowserPane&) = delete;

    void OpenUrl(const CString& strUrl);
    // The address hook: each window decides what its page's links do.
    virtual void OnBeforeNavigate2(const CString& strUrl) = 0;
    CWebBrowser* GetBrowser() const { return m_pBrowser.get(); }

private:
    std::unique_ptr<CWebBrowser> m_pBrowser;
};
