#include "blocks/MenuEx.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPoint>

#include "platform/Gbk.h"

namespace {

blocks_testing::MenuTrackHook g_menuTrackHook;

void FillQMenu(QMenu& qmenu, const CMenuEx& menu)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const CMenuEx::Item* pItem = menu.GetItem(i);
        if (pItem->nFlags & MF_SEPARATOR) {
            qmenu.addSeparator();
        } else if (pItem->pSubMenu) {
            QMenu* pSub = qmenu.addMenu(GbkToQString(pItem->strText));
            FillQMenu(*pSub, *pItem->pSubMenu);
        } else {
            QAction* pAction = qmenu.addAction(GbkToQString(pItem->strText));
            pAction->setData(static_cast<uint>(pItem->nID));
            pAction->setEnabled(!(pItem->nFlags & (MF_GRAYED | MF_DISABLED)));
            if (pItem->nFlags & MF_CHECKED) {
                pAction->setCheckable(true);
                pAction->setChecked(true);
            }
        }
    }
}

}  // namespace

namespace blocks_testing {
void SetMenuTrackHook(MenuTrackHook hook)
{
    g_menuTrackHook = std::move(hook);
}
}  // namespace blocks_testing

CMenuEx::~CMenuEx()
{
    DestroyOwnerDrawMenu();
}

BOOL CMenuEx::CreatePopupMenu()
{
    if (m_bCreated) return FALSE;
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CMenuEx::AppendOwnerDrawItem(UINT nFlags, UINT nID, const CString& strText)
{
    if (!m_bCreated || (nFlags & MF_POPUP)) return FALSE;
    auto pItem = std::make_unique<Item>();
    pItem->nFlags = nFlags;
    pItem->nID = (nFlags & MF_SEPARATOR) ? 0 : nID;
    if (!(nFlags & MF_SEPARATOR)) pItem->strText = strText;
    m_items.push_back(std::move(pItem));
    return TRUE;
}

BOOL CMenuEx::AppendOwnerDrawItem(UINT nFlags, CMenuEx* pSubMenu, const CString& strText)
{
    if (!m_bCreated || !pSubMenu) return FALSE;
    auto pItem = std::make_unique<Item>();
    pItem->nFlags = nFlags | MF_POPUP;
    pItem->strText = strText;
    pItem->pSubMenu.reset(pSubMenu);
    m_items.push_back(std::move(pItem));
    return TRUE;
}

const CMenuEx::Item* CMenuEx::GetItem(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetMenuItemCount() ? m_items[static_cast<size_t>(nIndex)].get() : nullptr;
}

const CMenuEx::Item* CMenuEx::FindCommand(UINT nID) const
{
    for (const auto& pItem : m_items) {
        if (pItem->pSubMenu) {
            if (const Item* p = pItem->pSubMenu->FindCommand(nID)) return p;
        } else if (!(pItem->nFlags & MF_SEPARATOR) && pItem->nID == nID) {
            return pItem.get();
        }
    }
    return nullptr;
}

UINT CMenuEx::TrackPopupMenu(UINT, int x, int y)
{
    if (!m_bCreated) return 0;
    if (g_menuTrackHook) return g_menuTrackHook(*this, CPoint(x, y));
    QMenu qmenu;
    FillQMenu(qmenu, *this);
    QAction* pChosen = qmenu.exec(QPoint(x, y));
    return pChosen ? pChosen->data().toUInt() : 0;
}

void CMenuEx::DestroyOwnerDrawMenu()
{
    m_items.clear();
    m_bCreated = FALSE;
}
