// Menus of the system over Qt: a menu is a list of items (commands,
// separators, popups) held behind a handle, as the system keeps it; a CMenu
// object attaches a handle. Popups are shown as QMenus; owner-drawn items
// are measured and drawn by the owner window (OnMeasureItem, OnDrawItem) and
// each popup is offered to the owner before it opens (OnInitMenuPopup), so
// that command states and owner-draw records can follow. A menu bar is a
// QMenuBar made from a menu for a top-level window.
#pragma once

#include <functional>

#include "platform/CString.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CDC;
class CWnd;
class QImage;
class QWidget;

namespace platform_detail {
struct MenuData;
}
typedef platform_detail::MenuData* HMENU;
typedef uintptr_t UINT_PTR;
typedef uintptr_t DWORD_PTR;

// Item flags and states
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
// Tracking flags
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Messages a menu sends its owner window (through SendMessage): before a
// popup opens (wParam the popup's handle, lParam MAKELPARAM(position, 0)),
// and to measure and draw an owner-drawn item (lParam the record).
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_INITMENUPOPUP = 0x0117;

// Owner-draw records.
constexpr UINT ODT_MENU = 1;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;

struct MEASUREITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    DWORD_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

struct DRAWITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HMENU hwndItem;  // the menu that holds the item
    CDC* pDC;
    RECT rcItem;
    DWORD_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

class CMenu
{
public:
    CMenu() = default;
    // Destroys the attached menu (and its popups).
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // An empty menu bar or popup; FALSE when a menu is attached already.
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // The registered menu resource (see RegisterMenuResource); FALSE when
    // there is none or a menu is attached.
    BOOL LoadMenu(UINT nIDResource);
    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    BOOL DestroyMenu();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    // The object that has the handle attached, NULL when none.
    static CMenu* FromHandlePermanent(HMENU hMenu);

    // Items (nIDNewItem is the popup's handle with MF_POPUP, which the menu
    // then owns). Insert, Modify, Remove and Delete take the position with
    // MF_BYPOSITION, else the command id (searched through the popups).
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    // Removes the item; a popup's menu is kept (its handle stays valid).
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    // Removes the item and destroys a popup's menu.
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    // The previous state, (UINT)-1 when there is no such item.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    // Makes the item owner-drawn with the data (nFlags: the item's flags
    // with MF_OWNERDRAW, by position).
    BOOL SetItemData(UINT nPosition, DWORD_PTR dwData);

    int GetMenuItemCount() const;
    // 0 for a separator, (UINT)-1 for a popup or no such position.
    UINT GetMenuItemID(int nPos) const;
    // The flags of the item (by position or id); (UINT)-1 when none.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    DWORD_PTR GetItemData(UINT nPosition) const;
    HMENU GetSubMenuHandle(int nPos) const;
    // Takes the popup's menu out of the item (which becomes a plain item of
    // the same text) without destroying it; NULL when the item is no popup.
    HMENU DetachSubMenu(int nPos);
    // A menu bar (CreateMenu) rather than a popup.
    BOOL IsMenuBar() const;
    // The popup's menu as a CMenu: the attached object when there is one,
    // else a temporary object that lives as long as the handle.
    CMenu* GetSubMenu(int nPos) const;

    // Shows the popup at the screen point until a choice; the owner gets
    // OnInitMenuPopup before each popup opens, measures and draws owner-drawn
    // items, and receives the chosen command (WM_COMMAND), unless
    // TPM_RETURNCMD asks for it as the result. 0 for no choice.
    UINT TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    // The owner-draw painting of an item (called by the owner window).
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}

protected:
    HMENU m_hMenu = nullptr;
};

// The menu resources of the program: the function builds the menu (a bar or
// a popup) and returns its handle; LoadMenu calls it.
using MenuBuilder = std::function<HMENU()>;
void RegisterMenuResource(UINT nIDResource, MenuBuilder builder);
// A handle freed with its popups (what a menu not attached to an object
// needs).
void DestroyMenuHandle(HMENU hMenu);

// The menu bar of a top-level window: a QMenuBar child of the window's
// widget at its top, showing the menu's popups with the window as owner.
// The window keeps the menu; the bar is rebuilt by SetMenuBar and
// DrawMenuBar. The bar's height, 0 without a bar.
int SetMenuBar(CWnd* pWnd, HMENU hMenu);
void DrawMenuBar(CWnd* pWnd);
int GetMenuBarHeight(CWnd* pWnd);
// The bar widget (to put a corner widget on it), NULL without a bar.
QWidget* GetMenuBarWidget(CWnd* pWnd);
// Makes the program's style the desktop's own, with the menu bar's
// overflow arrows read without probing image format plug-ins; before the
// first window.
void InstallApplicationStyle();

namespace platform_testing {
// Answers TrackPopupMenu in place of the user: the command to choose (0 for
// none). The owner still gets OnInitMenuPopup for the popup. An empty hook
// restores the real menu.
using MenuTrackHook = std::function<UINT(HMENU hMenu, CPoint ptScreen)>;
void SetMenuTrackHook(MenuTrackHook hook);
// Opens a popup of a menu bar as a click would (OnInitMenuPopup runs), and
// returns the popup's handle; NULL for no such popup.
HMENU OpenMenuBarPopup(CWnd* pWnd, int nIndex);
// An item of the menu as the open menu paints it (its owner's drawing and
// what the menu adds), at the size given.
QImage PaintMenuItem(HMENU hMenu, int nPos, CWnd* pOwner, int cx, int cy, bool bSelected);
}  // namespace platform_testing
