// What the browser panes ask of the main view and the main frame: the
// screens and windows their keyword links open, the keyboard of the quote
// screens, and the few values their addresses are built from. The main view
// installs it; without it the keyword actions are skipped.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

struct NewsLinkValues;

class CWebViewHost
{
public:
    virtual ~CWebViewHost() = default;

    // -- the main view's screens and commands
    virtual void OnBack() = 0;                 // 返回
    virtual void ShowMarketOverview() = 0;     // screen 7
    virtual void OnGoldStockScan() = 0;        // 金股扫描
    virtual void OnSpecialStockPage() = 0;     // Tavrin三绝
    virtual void ShowPageBusyMessage() = 0;
    // The news viewer with a news column's article (content kind 5).
    virtual void OpenNewsLink(const NewsLinkValues& news) = 0;

    // -- the keyboard of the quote screens
    virtual BOOL HasCurrentBlock() = 0;
    virtual BOOL HasPopupBlock() = 0;
    virtual void CharInput(UINT nChar) = 0;
    // A key-down handed over from a page (the view notes where it came from).
    virtual void KeyDownFromWeb(UINT nChar) = 0;

    // -- values
    // The address fragments of pages that keep the keyboard.
    virtual std::vector<CString> GetWebNotKeys() = 0;
    // The provider's main web server, without a trailing "/".
    virtual CString GetWebServer() = 0;
    // The expert consultation server, without a trailing "/".
    virtual CString GetExpertServer() = 0;
    // The application folder, ending with a separator.
    virtual CString GetAppDir() = 0;
    virtual BOOL IsOnline() = 0;
    // The quote connection is up.
    virtual BOOL IsQuoteConnected() = 0;
    virtual CString GetUserName() = 0;

    // -- the frame's expert window
    // Hides the window and returns the view to its previous screen.
    virtual void HideDoctorWindow() = 0;
    // Opens the address in the window's right pane while it is shown.
    virtual void OpenDoctorRightUrl(const CString& strUrl) = 0;

    // -- the frame's online page window
    // Hides the window and returns the view to its previous screen.
    virtual void HideOnlineWindow() = 0;
};

void SetWebViewHost(CWebViewHost* pHost);
// NULL until the main view installs one.
CWebViewHost* GetWebViewHost();
