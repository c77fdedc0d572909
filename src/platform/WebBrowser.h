// The embedded web browser: a child window that shows web pages and local
// files. The browser engine is heavy, so it lives in its own library
// (platform_web) that the program installs at start; without it no browser
// can be made and the callers keep an empty area.
#pragma once

#include "platform/CString.h"
#include "platform/Wnd.h"

class CWebBrowser : public CWnd
{
public:
    // Goes to the address ("http://...", "https://...", "file:///...").
    virtual void Navigate(const CString& strUrl) = 0;
    // Shows the HTML text (GBK) as a page.
    virtual void LoadHtml(const CString& strHtml) = 0;
    // The address of the last completed navigation.
    virtual CString GetLocationURL() const = 0;
};

// Makes a browser as a visible child of the parent over the rectangle with
// the id; NULL when the program has no browser.
using WebBrowserFactory = CWebBrowser* (*)(CWnd* pParent, const RECT& rect, UINT nID);
void SetWebBrowserFactory(WebBrowserFactory factory);
CWebBrowser* CreateWebBrowser(CWnd* pParent, const RECT& rect, UINT nID);
