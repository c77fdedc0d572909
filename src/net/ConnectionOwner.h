// What the login and sector-update windows ask of the main view that opens
// them. The main view implements it and passes itself to the dialogs.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CGroupUpdateManager;
class CWnd;

// Messages the two windows post to the main view.
constexpr UINT WM_VIEW_AFTER_LOGIN = 0x8065;   // the sector update has finished
constexpr UINT WM_VIEW_FIRST_RUN = 0x75E;      // first-login password prompt

class CConnectionOwner
{
public:
    virtual ~CConnectionOwner() = default;
    // The view's window: the dialogs' parent and the target of their messages.
    virtual CWnd* GetOwnerWnd() = 0;
    // The authentication socket connects to that server and port.
    virtual void ConnectAuthServer(const CString& strServer, short nPort) = 0;
    // The login dialog closes on a login under way: the watchdog runs again,
    // the view is online and takes the focus.
    virtual void OnLoginFollowed() = 0;
    // Closes the connection (the user chose to work offline).
    virtual void Disconnect() = 0;
    // The sector-update manager m_pGroupUpdate, NULL when there is none.
    virtual CGroupUpdateManager* GetGroupUpdate() = 0;
    // m_bGroupUpdateDone: the update finished before its window looked.
    virtual BOOL IsGroupUpdateDone() const = 0;
};
