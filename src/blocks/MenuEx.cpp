/*
 * Builds menus whose popup items the program measures and draws itself. Loading from a resource or
 * a handle and adding single items all lead to InsertOwnerDrawItem, where MakeRecord makes a
 * record whose address becomes the menu item's data. MeasureMenuItem and DrawItem read the record
 * back through that address, so a record must live as long as its item. The list m_items runs in
 * step with the menu's positions, and SyncOwnerDrawItems restores that before a popup opens. A
 * submenu belongs to the record of its item and is freed with it.
 */
#include "blocks/MenuEx.h"

#include "blocks/BlockHost.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"
#include "platform/Picture.h"
#include "platform/Wnd.h"

namespace {

blocks_testing::MenuTrackHook g_menuTrackHook;

constexpr COLORREF kSeparatorLine = RGB(197, 194, 184);

// The menu font: the system's menu text. Unsmoothed, as the system draws
// its menus: the face's Chinese characters come from its crisp bitmaps at
// this size, and smoothed outlines made the Latin letters of an item
// (Tavrin三绝, Pellan指标) thin and grey beside them.
CFont& MenuFont()
{
    static CFont font;
    // Created on first use and then kept; as long as there is no handle, the next call tries
    // again.
    if (!font.GetSafeHandle())
        font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        NONANTIALIASED_QUALITY, DEFAULT_PITCH, "宋体");
    return font;
}

// Greyed text as the system draws it: raised by a highlight one pixel down
// and right, the text in the shadow colour.
// An item text at a point on one line: "&" underlines the next character
// (the item's access key) and "&&" stands for "&", as in every menu.
void DrawItemLabel(CDC* pDC, int x, int y, const CString& strText)
{
    // Only the top left corner places the text; the size is just a generous bound, since DrawText
    // clips at the rectangle.
    CRect rc(x, y, x + 4096, y + 256);
    pDC->DrawText(strText, &rc, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

void DrawDisabledText(CDC* pDC, int x, int y, const CString& strText)
{
    pDC->SetTextColor(GetSysColor(COLOR_3DHIGHLIGHT));
    DrawItemLabel(pDC, x + 1, y + 1, strText);
    // The shadow text goes second so that it covers the highlight where the two overlap. This
    // relies on the transparent background mode that DrawItemText sets before either caller gets
    // here; an opaque pass would wipe out the highlight.
    pDC->SetTextColor(GetSysColor(COLOR_3DSHADOW));
    DrawItemLabel(pDC, x, y, strText);
}

// A text with one tab: the part after it at the next tab stop.
// Where the text after a tab starts: the next stop of eight "x" widths.
int TabbedOffset(CDC* pDC, const CString& strLeft)
{
    // The lower bound of 1 keeps the division below from dividing by zero when the extent comes
    // back as 0.
    const int nStop = std::max(1, static_cast<int>(pDC->GetTextExtent("x").cx) * 8);
    // Adding 1 gives a stop strictly past the text: with an "x" 6 wide the stops are 48 apart, so
    // a text 40 wide leads to 48 and one exactly 48 wide leads to 96.
    return (static_cast<int>(pDC->GetTextExtent(strLeft).cx) / nStop + 1) * nStop;
}

void DrawTabbedText(CDC* pDC, int x, int y, const CString& strText)
{
    // Only the first tab splits the text; a further one would stay in the right-hand part.
    const int nTab = strText.Find('\t');
    if (nTab < 0) {
        DrawItemLabel(pDC, x, y, strText);
        return;
    }
    const CString strLeft = strText.Left(nTab);
    DrawItemLabel(pDC, x, y, strLeft);
    DrawItemLabel(pDC, x + TabbedOffset(pDC, strLeft), y, strText.Mid(nTab + 1));
}

}  // namespace

namespace blocks_testing {
void SetMenuTrackHook(MenuTrackHook hook)
{
    g_menuTrackHook = std::move(hook);
    if (!g_menuTrackHook) {
        platform_testing::SetMenuTrackHook(nullptr);
        return;
    }
    // The platform hook gets a bare handle, so the permanent handle map is used to find the
    // CMenuEx object behind it. A menu of another class answers 0, the same as choosing nothing.
    platform_testing::SetMenuTrackHook([](HMENU h, CPoint pt) -> UINT {
        auto* pMenu = dynamic_cast<CMenuEx*>(CMenu::FromHandlePermanent(h));
        return pMenu && g_menuTrackHook ? g_menuTrackHook(*pMenu, pt) : 0;
    });
}
}  // namespace blocks_testing

int CMenuEx::MeasureText(const CString& strText)
{
    // A memory context made from nullptr matches the screen, so a text can be measured without a
    // window at hand.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* pOld = dc.SelectObject(&MenuFont());
    // The width as the item draws it: a tab expanded to its stop.
    const int nTab = strText.Find('\t');
    const int n = nTab < 0 ? static_cast<int>(dc.GetTextExtent(strText).cx)
                           : TabbedOffset(&dc, strText.Left(nTab)) +
                                 static_cast<int>(dc.GetTextExtent(strText.Mid(nTab + 1)).cx);
    dc.SelectObject(pOld);
    return n;
}

int CMenuExItem::GetWidth() const
{
    if (m_nID == 0) return 0;
    // A negative width marks a text not measured yet. The result is kept until SetText resets it,
    // so changing m_strText directly would leave an outdated width.
    if (m_nTextWidth < 0) m_nTextWidth = CMenuEx::MeasureText(m_strText);
    return m_nTextWidth + m_nMargin;
}

void CMenuExItem::SetText(const CString& strText)
{
    m_strText = strText;
    m_nTextWidth = -1;
}

CMenuEx::CMenuEx()
    : m_crBackground(GetSysColor(COLOR_MENU)),
      m_crSelectedText(GetSysColor(COLOR_MENUTEXT)),
      m_crText(GetSysColor(COLOR_MENUTEXT)),
      m_crMargin(RGB(236, 233, 216)),
      m_crSelectionFrame(RGB(49, 106, 197)),
      m_crSelectionFill(RGB(200, 220, 253))
{
}

CMenuEx::~CMenuEx()
{
    // Inside a destructor a virtual call runs this class's version, so an override in a derived
    // class is not reached from here.
    DestroyOwnerDrawMenu();
}

void CMenuEx::DestroyOwnerDrawMenu()
{
    // This frees the images but not the CImageList objects, which the menu only points to. A list
    // set on this menu has no images left afterwards, even if it is used elsewhere.
    for (CImageList* p : {m_pImageList, m_pDisabledImageList, m_pHotImageList})
        if (p) p->DeleteImageList();
    // The record has no destructor that frees its submenu, so each submenu is emptied and deleted
    // here before its record. Clearing the list afterwards keeps a second call, such as the one
    // from the destructor, from freeing the records again.
    for (CMenuExItem* pItem : m_items) {
        if (pItem->m_bPopup && pItem->m_pSubMenu) {
            pItem->m_pSubMenu->DestroyOwnerDrawMenu();
            delete pItem->m_pSubMenu;
        }
        delete pItem;
    }
    m_items.clear();
    if (m_hMenu) DestroyMenu();
}

BOOL CMenuEx::LoadOwnerDrawMenu(UINT nIDResource)
{
    CMenu source;
    if (!source.LoadMenu(nIDResource)) return FALSE;
    // The old content goes only after the resource has loaded, so an ID that can't be loaded
    // leaves the menu as it was.
    DestroyOwnerDrawMenu();
    const BOOL bBar = source.IsMenuBar();
    // Must be set before ConvertItems: InsertOwnerDrawItem marks items as owner-drawn only when
    // m_bPopup is set, and the items of a bar stay plain strings.
    m_bPopup = !bBar;
    if (!(bBar ? CreateMenu() : CreatePopupMenu())) return FALSE;
    const BOOL bOk = ConvertItems(source);
    source.DestroyMenu();
    return bOk;
}

BOOL CMenuEx::LoadFromHandle(HMENU hMenu, BOOL bPopup)
{
    CMenu source;
    if (!source.Attach(hMenu)) return FALSE;
    DestroyOwnerDrawMenu();
    m_bPopup = bPopup;
    if (!CreatePopupMenu()) return FALSE;
    // The items are rebuilt in this menu rather than moved, which is why the source can be
    // destroyed right after. A FALSE result can leave the items converted so far in place.
    const BOOL bOk = ConvertItems(source);
    source.DestroyMenu();
    return bOk;
}

BOOL CMenuEx::ConvertItems(CMenu& source)
{
    const int nCount = source.GetMenuItemCount();
    for (int i = 0; i < nCount; ++i) {
        const UINT nID = source.GetMenuItemID(i);
        UINT nState = source.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        CString strText;
        source.GetMenuString(static_cast<UINT>(i), strText, MF_BYPOSITION);
        BOOL bOk;
        // GetMenuItemID returns 0 for a separator and -1 for an item that opens a popup. The
        // records keep the same two values in m_nID, which lets SyncOwnerDrawItems compare them
        // directly.
        if (nID == 0) {
            bOk = AppendOwnerDrawItem(MF_SEPARATOR, static_cast<UINT_PTR>(0), CString());
        } else if (nID == static_cast<UINT>(-1)) {
            // For a popup item GetMenuState puts the number of submenu items in the high byte.
            // Without the mask that count would be read as flags: a state of 0x0510, five items,
            // becomes 0x10.
            nState &= 0xFF;
            // The submenu has to leave the source first. LoadFromHandle, reached through
            // MakeRecord, destroys this handle once it has copied the items, and destroying the
            // source would otherwise destroy it again.
            HMENU hSub = source.DetachSubMenu(i);
            bOk = hSub && AppendOwnerDrawItem((nState & ~MF_OWNERDRAW) | MF_POPUP, reinterpret_cast<UINT_PTR>(hSub),
                                              strText);
        } else {
            bOk = AppendOwnerDrawItem(nState & ~(MF_OWNERDRAW | MF_POPUP), static_cast<UINT_PTR>(nID), strText);
        }
        if (!bOk) return FALSE;
    }
    return TRUE;
}

CMenuExItem* CMenuEx::MakeRecord(UINT nFlags, UINT nID, HMENU hSub, const CString& strText)
{
    auto* pItem = new CMenuExItem;
    // A separator record leaves early with no text, image lists or margin; its height is the
    // complete row height, as MeasureMenuItem adds nothing to it.
    if (nFlags & MF_SEPARATOR) {
        pItem->m_nID = 0;
        pItem->m_nHeight = m_nSeparatorHeight;
        return pItem;
    }
    pItem->SetText(strText);
    pItem->m_pImageList = m_pImageList;
    pItem->m_pDisabledImageList = m_pDisabledImageList;
    pItem->m_pHotImageList = m_pHotImageList;
    // Only the padding: MeasureMenuItem adds the image height, or 20 without images, so a plain
    // row comes out 22 high.
    pItem->m_nHeight = 2;
    if (nFlags & MF_POPUP) {
        pItem->m_nID = -1;
        pItem->m_nMargin = 25;
        pItem->m_bPopup = TRUE;
        auto* pSub = new CMenuEx;
        // The submenu is built from the handle as a CMenuEx of its own. It starts without image
        // lists, whatever this menu has; SetItemImageList passes one down later.
        if (!pSub->LoadFromHandle(hSub, TRUE)) {
            delete pSub;
            delete pItem;
            return nullptr;
        }
        pItem->m_pSubMenu = pSub;
    } else {
        pItem->m_nID = static_cast<int>(nID);
        pItem->m_nMargin = 10;
    }
    return pItem;
}

BOOL CMenuEx::AppendOwnerDrawItem(UINT nFlags, UINT_PTR nIDNewItem, const CString& strText)
{
    // The record count serves as the end position, which holds only while m_items and the menu are
    // in step.
    return InsertOwnerDrawItem(static_cast<UINT>(m_items.size()), nFlags | MF_BYPOSITION, nIDNewItem, strText);
}

BOOL CMenuEx::AppendOwnerDrawItem(UINT nFlags, CMenuEx* pSubMenu, const CString& strText)
{
    if (!pSubMenu) return FALSE;
    // The handle is taken out first so that deleting pSubMenu does not destroy it. The append
    // makes new records from the handle, and the old ones go with pSubMenu.
    HMENU h = pSubMenu->Detach();
    const BOOL bOk = h && AppendOwnerDrawItem(nFlags | MF_POPUP, reinterpret_cast<UINT_PTR>(h), strText);
    if (!bOk && h) DestroyMenuHandle(h);
    delete pSubMenu;
    return bOk;
}

BOOL CMenuEx::InsertOwnerDrawItem(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CString& strText)
{
    if (!(nFlags & MF_BYPOSITION) || !m_hMenu) return FALSE;
    const UINT nItemFlags = nFlags & ~MF_BYPOSITION;
    // The same value is passed both as a command ID and as a menu handle; MakeRecord uses the one
    // that the flags call for.
    CMenuExItem* pItem = MakeRecord(nItemFlags, static_cast<UINT>(nIDNewItem), reinterpret_cast<HMENU>(nIDNewItem),
                                    strText);
    if (!pItem) return FALSE;
    BOOL bOk;
    if (nItemFlags & MF_SEPARATOR) {
        // Each kind of item is inserted in its plain form and, in a popup, then modified to
        // owner-drawn. With MF_OWNERDRAW the last argument is no longer a string but the item
        // data, here the record's address.
        bOk = InsertMenu(nPosition, MF_BYPOSITION | MF_SEPARATOR);
        if (bOk && m_bPopup)
            ModifyMenu(nPosition, MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW, 0, reinterpret_cast<LPCTSTR>(pItem));
    } else if (nItemFlags & MF_POPUP) {
        // The handle passed in was used up by MakeRecord, so the item has to refer to the rebuilt
        // submenu instead.
        const UINT_PTR hSub = reinterpret_cast<UINT_PTR>(pItem->m_pSubMenu->GetSafeHmenu());
        bOk = InsertMenu(nPosition, MF_BYPOSITION | nItemFlags, hSub, strText);
        if (bOk && m_bPopup)
            ModifyMenu(nPosition, MF_BYPOSITION | nItemFlags | MF_OWNERDRAW, hSub, reinterpret_cast<LPCTSTR>(pItem));
    } else {
        bOk = InsertMenu(nPosition, MF_BYPOSITION | nItemFlags, nIDNewItem, strText);
        if (bOk && m_bPopup)
            ModifyMenu(nPosition, MF_BYPOSITION | nItemFlags | MF_OWNERDRAW, nIDNewItem, reinterpret_cast<LPCTSTR>(pItem));
    }
    if (!bOk) {
        if (pItem->m_pSubMenu) {
            pItem->m_pSubMenu->DestroyOwnerDrawMenu();
            delete pItem->m_pSubMenu;
        }
        delete pItem;
        return FALSE;
    }
    // The record goes in at the position the item got, which keeps both lists in step. A position
    // past the end is cut to the record count, so the record is appended.
    m_items.insert(m_items.begin() + std::min<size_t>(nPosition, m_items.size()), pItem);
    return TRUE;
}

void CMenuEx::SetItemImageList(CImageList* pImageList)
{
    if (!pImageList) return;
    m_pImageList = pImageList;
    // An empty list leaves the former size in place, so the image margin does not shrink to
    // nothing.
    if (pImageList->GetImageCount() > 0) m_sizeImage = pImageList->GetImageSize();
    for (CMenuExItem* pItem : m_items) {
        if (pItem->m_nID == 0) continue;
        pItem->m_pImageList = pImageList;
        // Passing the list to the submenu also sets its m_pImageList, so items added there later
        // get it too.
        if (pItem->m_bPopup && pItem->m_pSubMenu) pItem->m_pSubMenu->SetItemImageList(pImageList);
    }
}

void CMenuEx::MapImageIndexes(const UINT* pIDs, int nCount)
{
    if (!pIDs || (!m_pImageList && !m_pDisabledImageList && !m_pHotImageList)) return;
    for (CMenuExItem* pItem : m_items) {
        if (pItem->m_bPopup) {
            if (pItem->m_pSubMenu) pItem->m_pSubMenu->MapImageIndexes(pIDs, nCount);
            continue;
        }
        // The position in pIDs becomes the image index. The loop runs on after a match, so for an
        // ID listed twice the last position counts; a command that is not listed keeps the image
        // it has.
        for (int i = 0; i < nCount; ++i)
            if (pItem->m_nID > 0 && static_cast<UINT>(pItem->m_nID) == pIDs[i]) pItem->m_nImage = i;
    }
}

void CMenuEx::SetTextColorForItem(COLORREF crText, const CString& strText)
{
    // A std::function is used because the lambda calls itself. The text colour is held per menu,
    // so the first item containing the text changes the colour for the whole menu that holds it. A
    // popup's submenu is searched before the popup's own caption.
    std::function<BOOL(CMenuEx&)> search = [&](CMenuEx& menu) -> BOOL {
        for (CMenuExItem* pItem : menu.m_items) {
            if (pItem->m_bPopup && pItem->m_pSubMenu && search(*pItem->m_pSubMenu)) return TRUE;
            if (pItem->m_nID != 0 && pItem->m_strText.Find(strText) >= 0) {
                menu.m_crText = crText;
                return TRUE;
            }
        }
        return FALSE;
    };
    search(*this);
}

void CMenuEx::PrepareMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu) return;
    // Menus of another class and menu bars have no owner-drawn items to bring in line, so they are
    // passed over.
    auto* p = dynamic_cast<CMenuEx*>(pPopupMenu);
    if (p && p->m_bPopup) p->SyncOwnerDrawItems();
}

void CMenuEx::SyncOwnerDrawItems()
{
    if (!m_bPopup || !m_hMenu) return;
    const int nCount = GetMenuItemCount();
    for (int i = 0; i < nCount; ++i) {
        const UINT nID = GetMenuItemID(i);
        const UINT nState = GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        CString strText;
        GetMenuString(static_cast<UINT>(i), strText, MF_BYPOSITION);
        CMenuExItem* pRecord = i < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(i)] : nullptr;
        const int nRecordId = nID == static_cast<UINT>(-1) ? -1 : static_cast<int>(nID);
        // A differing ID is taken as a new item, and its record is inserted here, moving the later
        // ones down. With records 5, 7 and menu items 5, 6, 7, position 1 gets a record for 6, and
        // 7 then meets its old record at position 2.
        if (!pRecord || pRecord->m_nID != nRecordId) {
            UINT nFlags = nState & ~(MF_OWNERDRAW | MF_POPUP);
            HMENU hSub = nullptr;
            if (nID == 0) {
                nFlags = MF_SEPARATOR;
            } else if (nID == static_cast<UINT>(-1)) {
                hSub = DetachSubMenu(i);
                nFlags |= MF_POPUP;
            }
            CMenuExItem* pNew = MakeRecord(nFlags, nID, hSub, strText);
            if (!pNew) continue;
            const UINT_PTR nNewItem =
                pNew->m_pSubMenu ? reinterpret_cast<UINT_PTR>(pNew->m_pSubMenu->GetSafeHmenu()) : nID;
            ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | nFlags | MF_OWNERDRAW, nNewItem,
                       reinterpret_cast<LPCTSTR>(pNew));
            m_items.insert(m_items.begin() + std::min<size_t>(static_cast<size_t>(i), m_items.size()), pNew);
            continue;
        }
        // An owner-drawn item keeps its text in the record only; an item the
        // framework retitled has become a string item again.
        const BOOL bRetitled = !(nState & MF_OWNERDRAW) || (!strText.IsEmpty() && strText != pRecord->m_strText);
        if (nID != static_cast<UINT>(-1) && nID != 0 && bRetitled) {
            // SetText also drops the measured width, so the row is measured for its new caption.
            pRecord->SetText(strText);
            // ModifyMenu replaces the item's flags as a whole, so the current state is passed back
            // in; otherwise a greyed or checked item would lose that state.
            ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | (nState & ~(MF_OWNERDRAW | MF_POPUP)) | MF_OWNERDRAW,
                       nID, reinterpret_cast<LPCTSTR>(pRecord));
        }
    }
    // Records left over from removed items have been pushed to the end by now. With records 5, 6,
    // 7 and menu items 5, 7, the loop above makes 5, 7, 6, 7, and the last two are dropped here.
    while (static_cast<int>(m_items.size()) > nCount) {
        CMenuExItem* pItem = m_items.back();
        m_items.pop_back();
        if (pItem->m_pSubMenu) {
            pItem->m_pSubMenu->DestroyOwnerDrawMenu();
            delete pItem->m_pSubMenu;
        }
        delete pItem;
    }
}

void CMenuEx::MeasureMenuItem(LPMEASUREITEMSTRUCT lpMIS)
{
    if (!lpMIS || lpMIS->CtlType != ODT_MENU || !lpMIS->itemData) return;
    const auto* pItem = reinterpret_cast<const CMenuExItem*>(lpMIS->itemData);
    int w = pItem->GetWidth(), h = pItem->m_nHeight;
    if (pItem->m_nID != 0) {
        // The first list present sets the cell size, in the order plain, disabled, hot. Without
        // images 20 by 20 is used, the initial value of m_sizeImage: a command text 60 wide gives
        // 60 + 10 + 20 = 90.
        const CImageList* pList = pItem->m_pImageList ? pItem->m_pImageList
                                  : pItem->m_pDisabledImageList ? pItem->m_pDisabledImageList
                                                                : pItem->m_pHotImageList;
        if (pList && pList->GetImageCount() > 0) {
            w += pList->GetImageSize().cx;
            h += pList->GetImageSize().cy;
        } else {
            w += 20;
            h += 20;
        }
    }
    // The fields are unsigned, so a negative size would turn into a huge one without the lower
    // bound.
    lpMIS->itemWidth = static_cast<UINT>(std::max(0, w));
    lpMIS->itemHeight = static_cast<UINT>(std::max(0, h));
}

void CMenuEx::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    if (!lpDIS || lpDIS->CtlType != ODT_MENU || !lpDIS->pDC || !lpDIS->itemData) return;
    const auto* pItem = reinterpret_cast<const CMenuExItem*>(lpDIS->itemData);
    CDC* pDC = lpDIS->pDC;
    const CRect rc(lpDIS->rcItem);
    CFont* pOldFont = pDC->SelectObject(&MenuFont());
    // Each layer paints over the one before. The selection rectangle covers the whole row, margin
    // included, so it must come after the background and before the text and image.
    DrawItemBackground(pDC, rc);
    DrawItemSelection(pDC, rc, lpDIS->itemState, pItem);
    DrawItemText(pDC, rc, lpDIS->itemState, pItem);
    DrawItemImage(pDC, rc, lpDIS->itemState, pItem);
    pDC->SelectObject(pOldFont);
}

void CMenuEx::DrawItemBackground(CDC* pDC, const CRect& rc)
{
    pDC->FillSolidRect(&rc, m_crBackground);
    // The strip is 2 pixels wider than an image, which leaves one pixel on each side of the cell
    // that DrawItemImage places at left + 1.
    pDC->FillSolidRect(rc.left, rc.top, m_sizeImage.cx + 2, rc.Height(), m_crMargin);
}

void CMenuEx::DrawItemSelection(CDC* pDC, const CRect& rc, UINT nState, const CMenuExItem* pItem)
{
    if (pItem->m_nID == 0 || (nState & (ODS_GRAYED | ODS_DISABLED)) || !(nState & ODS_SELECTED)) return;
    CPen pen(PS_SOLID, 1, m_crSelectionFrame);
    CBrush brush(m_crSelectionFill);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->Rectangle(&rc);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}

void CMenuEx::DrawItemText(CDC* pDC, const CRect& rcItem, UINT nState, const CMenuExItem* pItem)
{
    pDC->SetBkMode(TRANSPARENT);
    CRect rc(rcItem.left + m_sizeImage.cx + 10, rcItem.top, rcItem.right, rcItem.bottom);
    if (pItem->m_nID == 0) {
        CPen pen(PS_SOLID, 1, kSeparatorLine);
        CPen* pOld = pDC->SelectObject(&pen);
        // For a row 10 high the line lies 4 pixels below the top. It starts where the texts start,
        // leaving the image margin free.
        const int y = rcItem.top + rcItem.Height() / 2 - 1;
        pDC->MoveTo(rc.left, y);
        pDC->LineTo(rc.right, y);
        pDC->SelectObject(pOld);
        return;
    }
    // Only the height of this extent is used, to centre the line in the row.
    const CSize text = pDC->GetTextExtent(pItem->m_strText.SpanExcluding("\t"));
    rc.top += (rc.Height() - text.cy) / 2;
    if (nState & ODS_GRAYED) {
        DrawDisabledText(pDC, rc.left, rc.top, pItem->m_strText.SpanExcluding("\t"));
        return;
    }
    pDC->SetTextColor((nState & ODS_SELECTED) ? m_crSelectedText : m_crText);
    DrawTabbedText(pDC, rc.left, rc.top, pItem->m_strText);
}

void CMenuEx::DrawItemImage(CDC* pDC, const CRect& rcItem, UINT nState, const CMenuExItem* pItem)
{
    const CRect rcCell(rcItem.left + 1, rcItem.top + 1, rcItem.left + 1 + m_sizeImage.cx,
                       rcItem.top + 1 + m_sizeImage.cy);
    // A check sign takes the place of the image, so a checked item returns before its image is
    // reached.
    if (nState & ODS_CHECKED) {
        CPen pen(PS_SOLID, 1, m_crSelectionFrame);
        CBrush brush(m_crSelectionFill);
        CPen* pOldPen = pDC->SelectObject(&pen);
        CBrush* pOldBrush = pDC->SelectObject(&brush);
        pDC->Rectangle(&rcCell);
        pDC->SelectObject(pOldPen);
        pDC->SelectObject(pOldBrush);
        const CString strSign = "√";
        const CSize sign = pDC->GetTextExtent(strSign);
        CRect rc = rcCell;
        rc.left += (rcCell.Width() - sign.cx) / 2;
        rc.top += (rcCell.Height() - sign.cy) / 2 - 4;
        if (nState & ODS_GRAYED) {
            DrawDisabledText(pDC, rc.left, rc.top, strSign);
            return;
        }
        pDC->SetTextColor((nState & ODS_SELECTED) ? m_crSelectedText : m_crText);
        pDC->DrawText(strSign, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return;
    }
    if (pItem->m_nImage < 0) return;
    // The plain list is the fallback. A greyed item takes the disabled list, if there is one,
    // before the hot list is considered. One index serves all three, so their images must be in
    // the same order.
    const CImageList* pList = pItem->m_pImageList;
    if ((nState & ODS_GRAYED) && pItem->m_pDisabledImageList)
        pList = pItem->m_pDisabledImageList;
    else if ((nState & ODS_SELECTED) && pItem->m_pHotImageList)
        pList = pItem->m_pHotImageList;
    if (pList) pList->Draw(pDC, pItem->m_nImage, rcCell.TopLeft());
}

UINT CMenuEx::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pOwner)
{
    if (!m_hMenu) return 0;
    if (!pOwner) {
        // The menu's messages go to the owner, so by default it is the top-level window above the
        // host's view, which forwards them to this class.
        CBlockHost* pHost = GetBlockHost();
        CWnd* pView = pHost ? pHost->GetViewWnd() : nullptr;
        pOwner = pView ? pView->GetTopLevelParent() : nullptr;
    }
    return CMenu::TrackPopupMenu(nFlags, x, y, pOwner);
}

const CMenuExItem* CMenuEx::GetItem(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(nIndex)] : nullptr;
}

const CMenuExItem* CMenuEx::FindCommand(UINT nID) const
{
    for (const CMenuExItem* pItem : m_items) {
        // A popup is searched but is never itself the result, and the first match in depth-first
        // order is returned. An ID of 0 finds nothing, as records with m_nID 0 are left out.
        if (pItem->m_bPopup && pItem->m_pSubMenu) {
            if (const CMenuExItem* p = pItem->m_pSubMenu->FindCommand(nID)) return p;
        } else if (pItem->m_nID > 0 && static_cast<UINT>(pItem->m_nID) == nID) {
            return pItem;
        }
    }
    return nullptr;
}
