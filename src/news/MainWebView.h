// The main view's web pane: the provider's pages in the embedded browser,
// whose link addresses steer the client through keywords after a "#", and
// the routing of the keyboard between the page and the quote screens. It
// works on a browser someone else made (the start screen's home window).
#pragma once

#include <memory>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CColumnPopupDlg;
class CWebBrowser;

class CMainWebView
{
public:
    CMainWebView();
    ~CMainWebView();

    // Hooks the browser's navigations and keyboard to this pane; NULL
    // detaches. The pane does not own the browser.
    void Attach(CWebBrowser* pBrowser);
    CWebBrowser* GetBrowser() const { return m_pBrowser; }

    // Goes to the address without reading it from the cache.
    void OpenUrl(const CString& strUrl);
    // The keyword hook of a navigation that starts.
    void OnBeforeNavigate2(const CString& strUrl);
    // The keyboard routing: TRUE when the page does not get the message.
    BOOL PreTranslateMessage(UINT nMessage, UINT nChar);
    // The address of the last navigation the browser completed.
    CString GetURL() const;

    // 1: typed characters go to the quote screens even while the page keeps
    // the keyboard.
    int m_bForwardChars = 1;
    // The page shown keeps the keyboard.
    BOOL m_bWebKeepsKeys = FALSE;
    // The custom news-column popup of the last column link.
    std::unique_ptr<CColumnPopupDlg> m_pColumnDlg;

private:
    void OpenColumnPopup(const CString& strTag, const CString& strUrl, int nMode);

    CWebBrowser* m_pBrowser = nullptr;
};
