// The embedded web browser: a child window that shows web pages and local
// files. The browser engine is heavy, so it lives in a shared library of its
// own (platform_web) that the program loads with the first browser it makes
// (InstallWebBrowserModule); without it no browser can be made and the
// callers keep an empty area.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/CString.h"
#include "platform/Wnd.h"

// The address the browser reports, before it shows its own error page, for
// an address it cannot reach: this prefix, a "#" and the failed address.
constexpr char WEB_DNSERROR_PREFIX[] = "res://ieframe.dll/dnserror.htm";

class CWebBrowser : public CWnd
{
public:
    // Told of every navigation of the main page (a link, a script, a
    // redirect, the program's own) as it starts, and of the error page's
    // address when an address cannot be reached. The navigation always goes
    // on; the handler runs after the notification returned to the loop, so
    // it may navigate or close the browser.
    using BeforeNavigateHandler = std::function<void(const CString& strUrl)>;
    // The page's key presses (WM_KEYDOWN with the virtual key, WM_CHAR with
    // each byte typed) and left-button releases (WM_LBUTTONUP, 0) before
    // the page has them; TRUE keeps the message from the page.
    using PreTranslateHandler = std::function<BOOL(UINT nMessage, UINT nChar)>;

    // Goes to the address ("http://...", "https://...", "file:///...").
    virtual void Navigate(const CString& strUrl) = 0;
    // Goes to the address without reading the page from the cache.
    virtual void OpenUrl(const CString& strUrl) { Navigate(strUrl); }
    // Shows the HTML text (GBK) as a page.
    virtual void LoadHtml(const CString& strHtml) = 0;
    // The address of the last completed navigation.
    virtual CString GetLocationURL() const = 0;
    // TRUE from a navigation the program asked for (Navigate, OpenUrl,
    // LoadHtml) until the browser has finished it, with the page or with its
    // error page.
    virtual BOOL IsNavigationPending() const { return FALSE; }
    // TRUE when the last page load ended without its page: the address could
    // not be reached (the error page shows) or the server answered with an
    // error status (its error text shows, which is no page of the site).
    virtual BOOL HasLoadFailed() const { return FALSE; }

    void SetBeforeNavigate(BeforeNavigateHandler handler) { m_beforeNavigate = std::move(handler); }
    void SetPreTranslate(PreTranslateHandler handler) { m_preTranslate = std::move(handler); }
    // Told, on the loop, when a navigation the program asked for has
    // finished (IsNavigationPending turned FALSE).
    void SetNavigationDone(std::function<void()> handler) { m_navigationDone = std::move(handler); }

protected:
    BeforeNavigateHandler m_beforeNavigate;
    PreTranslateHandler m_preTranslate;
    std::function<void()> m_navigationDone;
};

// Makes a browser as a visible child of the parent over the rectangle with
// the id; NULL when the program has no browser.
using WebBrowserFactory = CWebBrowser* (*)(CWnd* pParent, const RECT& rect, UINT nID);
void SetWebBrowserFactory(WebBrowserFactory factory);
CWebBrowser* CreateWebBrowser(CWnd* pParent, const RECT& rect, UINT nID);

// Makes the browser library at the path (a file-system path) the factory:
// it is loaded, and installs its own factory, when the first browser is
// asked for, so a program that shows no page never maps the engine.
// onEngineStarted is handed to the library (InstallWebEngineBrowser). A
// library that cannot be loaded is told once on stderr, and no browser is
// made from then on.
void InstallWebBrowserModule(const std::string& strPath, std::function<void()> onEngineStarted = {});

// The function the browser library exports (extern "C") for the loader.
constexpr char WEB_BROWSER_MODULE_ENTRY[] = "InstallWebBrowserLibrary";
using WebBrowserModuleEntry = void (*)(const std::function<void()>* pOnEngineStarted);
