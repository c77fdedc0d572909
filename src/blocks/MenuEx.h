// The owner-drawn menu: every popup it builds draws its items itself, with an
// image margin, images from image lists, a flat selection rectangle and a
// drawn check sign. One record per item travels as the item's data; the
// owner window (the main frame) forwards popup initialisation, measuring and
// drawing to it. The frame's menu bar and every context menu go through it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/Menu.h"
#include "platform/Rect.h"

class CImageList;
class CMenuEx;

// One item's record.
struct CMenuExItem
{
    CString m_strText;
    int m_nID = 0;  // -1 a popup, 0 a separator
    // Beside the text: room for the popup arrow or the right edge.
    int m_nMargin = 0;
    int m_nHeight = 0;
    CImageList* m_pImageList = nullptr;
    CImageList* m_pDisabledImageList = nullptr;
    CImageList* m_pHotImageList = nullptr;
    int m_nImage = -1;
    BOOL m_bPopup = FALSE;
    CMenuEx* m_pSubMenu = nullptr;  // owned

    // The text's width in the menu font and the margin. The text is measured
    // when a menu first shows the item, so the glyphs of menus nobody opens
    // are never loaded.
    int GetWidth() const;
    // A new text, measured again when next shown.
    void SetText(const CString& strText);

private:
    mutable int m_nTextWidth = -1;
};

class CMenuEx : public CMenu
{
public:
    CMenuEx();
    ~CMenuEx() override;

    // -- building
    // Loads the menu resource and converts every item (a bar stays a bar, a
    // popup becomes a popup-flagged menu); FALSE on a failure.
    BOOL LoadOwnerDrawMenu(UINT nIDResource);
    // The same from a menu handle, which it takes over and destroys.
    BOOL LoadFromHandle(HMENU hMenu, BOOL bPopup = TRUE);
    // A command, separator or popup (nIDNewItem the popup's handle with
    // MF_POPUP) at the end.
    BOOL AppendOwnerDrawItem(UINT nFlags, UINT_PTR nIDNewItem, const CString& strText);
    BOOL AppendOwnerDrawItem(UINT nFlags, int nID, const CString& strText)
    {
        return AppendOwnerDrawItem(nFlags, static_cast<UINT_PTR>(nID), strText);
    }
    BOOL AppendOwnerDrawItem(UINT nFlags, UINT nID, const CString& strText)
    {
        return AppendOwnerDrawItem(nFlags, static_cast<UINT_PTR>(nID), strText);
    }
    // A popup from a menu object built with CreatePopupMenu, which is taken
    // over (deleted here); FALSE for NULL.
    BOOL AppendOwnerDrawItem(UINT nFlags, CMenuEx* pSubMenu, const CString& strText);
    // By position only (MF_BYPOSITION); FALSE otherwise.
    BOOL InsertOwnerDrawItem(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CString& strText);

    // -- images and colours
    void SetItemImageList(CImageList* pImageList);
    void MapImageIndexes(const UINT* pIDs, int nCount);
    void SetTextColorForItem(COLORREF crText, const CString& strText);

    // -- what the owner window forwards
    static void PrepareMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    static void MeasureMenuItem(LPMEASUREITEMSTRUCT lpMIS);
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    // Brings the records in line with the popup's items (popup-flagged only).
    void SyncOwnerDrawItems();

    // Frees the records, the popups and the menu.
    virtual void DestroyOwnerDrawMenu();

    // Shows the menu as a context menu at the screen point with the owner;
    // the chosen command, 0 for none (TPM_RETURNCMD), else TRUE when one was
    // sent to the owner.
    UINT TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pOwner = nullptr);

    // -- reading the records
    int GetRecordCount() const { return static_cast<int>(m_items.size()); }
    const CMenuExItem* GetItem(int nIndex) const;
    // The record of a command, searched through the popups; NULL when none.
    const CMenuExItem* FindCommand(UINT nID) const;
    // The item's flags (MF_GRAYED, MF_CHECKED, MF_MENUBREAK ...) by position.
    UINT GetItemFlags(int nIndex) const { return GetMenuState(static_cast<UINT>(nIndex), MF_BYPOSITION); }

    BOOL m_bPopup = FALSE;
    int m_nSeparatorHeight = 10;
    COLORREF m_crBackground;
    COLORREF m_crSelectedText;
    COLORREF m_crText;
    COLORREF m_crMargin;
    COLORREF m_crSelectionFrame;
    COLORREF m_crSelectionFill;
    CSize m_sizeImage{20, 20};
    CImageList* m_pImageList = nullptr;
    CImageList* m_pDisabledImageList = nullptr;
    CImageList* m_pHotImageList = nullptr;
    std::vector<CMenuExItem*> m_items;

    // The width of a text in the menu font.
    static int MeasureText(const CString& strText);

protected:
    BOOL ConvertItems(CMenu& source);
    CMenuExItem* MakeRecord(UINT nFlags, UINT nID, HMENU hSub, const CString& strText);
    void DrawItemBackground(CDC* pDC, const CRect& rc);
    void DrawItemSelection(CDC* pDC, const CRect& rc, UINT nState, const CMenuExItem* pItem);
    void DrawItemText(CDC* pDC, const CRect& rc, UINT nState, const CMenuExItem* pItem);
    void DrawItemImage(CDC* pDC, const CRect& rc, UINT nState, const CMenuExItem* pItem);
};

namespace blocks_testing {
// Answers the owner-drawn menus' tracking in place of the user: the command
// to choose (0 for none). An empty hook restores the real menu.
using MenuTrackHook = std::function<UINT(const CMenuEx& menu, CPoint ptScreen)>;
void SetMenuTrackHook(MenuTrackHook hook);
}  // namespace blocks_testing
