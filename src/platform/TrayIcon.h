// The notification-area icon over QSystemTrayIcon. Clicks on it reach the
// window as the notification message the caller chose, with the icon id in
// wParam and the mouse message (WM_LBUTTONDOWN, WM_LBUTTONUP,
// WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP) in lParam.
#pragma once

#include <memory>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CWnd;

namespace platform_detail {
class TrayIconImpl;
}

class CTrayIcon
{
public:
    CTrayIcon();
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // Shows the icon (the image file, a GBK system path or a Qt resource
    // ":/..."; the application's window icon when empty) with the tip.
    // FALSE when the desktop has no notification area or it is shown.
    BOOL Add(CWnd* pNotifyWnd, UINT nCallbackMessage, UINT nIconID, const CString& strIconFile,
             const CString& strTip);
    BOOL Modify(const CString& strIconFile, const CString& strTip);
    BOOL SetTip(const CString& strTip);
    // A balloon message over the icon (timeout in ms).
    BOOL ShowBalloon(const CString& strTitle, const CString& strText, UINT nTimeout = 10000);
    BOOL Remove();
    BOOL IsShown() const;

    // Where the desktop has a notification area at all.
    static BOOL IsAvailable();

    // Delivers a mouse message as a click on the icon would (tests, and
    // platforms that report clicks late).
    void Notify(UINT nMouseMessage);

private:
    std::unique_ptr<platform_detail::TrayIconImpl> m_pImpl;
};

namespace platform_testing {
// Makes CTrayIcon::IsAvailable answer as a desktop with (1) or without (0) a
// notification area would; -1 asks the desktop again.
void SetTrayAvailable(int nAvailable);
}  // namespace platform_testing
