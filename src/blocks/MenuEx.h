// Popup menus of the blocks: items appended in order (commands, separators,
// popups, column breaks), tracked at a screen point. Tracking returns the
// chosen command id; the caller routes it (the view to its current block,
// a block to its own OnContextCommand).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

// Item flags
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_SEPARATOR = 0x0800;
// Tracking flags
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenuEx
{
public:
    struct Item
    {
        UINT nFlags = 0;
        UINT nID = 0;          // 0 for a separator or a popup
        CString strText;
        std::unique_ptr<CMenuEx> pSubMenu;  // a popup's own menu
    };

    CMenuEx() = default;
    virtual ~CMenuEx();
    CMenuEx(const CMenuEx&) = delete;
    CMenuEx& operator=(const CMenuEx&) = delete;

    // Makes the menu exist (empty); FALSE when it exists already.
    BOOL CreatePopupMenu();
    BOOL IsCreated() const { return m_bCreated; }
    // A command (flags 0, MF_GRAYED, MF_CHECKED, MF_MENUBREAK ...) or a
    // separator (MF_SEPARATOR); FALSE when the menu does not exist.
    BOOL AppendOwnerDrawItem(UINT nFlags, UINT nID, const CString& strText);
    // A popup item; the menu takes the sub-menu over (NULL is refused).
    BOOL AppendOwnerDrawItem(UINT nFlags, CMenuEx* pSubMenu, const CString& strText);
    // Shows the menu at a screen point until the user chooses or dismisses
    // it; the chosen command id, 0 for none.
    UINT TrackPopupMenu(UINT nFlags, int x, int y);
    // Frees every item and the menu.
    void DestroyOwnerDrawMenu();

    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    const Item* GetItem(int nIndex) const;
    // The item with the command id, searched through the popups; NULL when none.
    const Item* FindCommand(UINT nID) const;

private:
    BOOL m_bCreated = FALSE;
    std::vector<std::unique_ptr<Item>> m_items;
};

namespace blocks_testing {
// Answers TrackPopupMenu in place of the user: the command to choose (0 for
// none). An empty hook restores the real menu.
using MenuTrackHook = std::function<UINT(const CMenuEx& menu, CPoint ptScreen)>;
void SetMenuTrackHook(MenuTrackHook hook);
}  // namespace blocks_testing
