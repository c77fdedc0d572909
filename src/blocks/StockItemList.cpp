/*
 * Shows a group's stocks as a grid of names, scrolled sideways by whole columns, with at most one
 * item marked. Item rectangles are computed without the scroll offset, and painting and hit
 * testing subtract it in the same way, so a click finds the item drawn there. FillStocks and a
 * click tell the parent about the mark, while SelectStock changes it silently.
 */
#include "blocks/StockItemList.h"

#include "data/Goods.h"
#include "platform/Dc.h"

CSize CItemListCtrl::ItemSize() const
{
    CRect rc;
    if (IsWindow()) GetClientRect(&rc);
    // Dividing by one row more than is used leaves a free strip at the bottom: 10 rows in a height
    // of 220 are 20 each and fill 200.
    return CSize(m_nColumns > 0 ? rc.Width() / m_nColumns : 0, rc.Height() / (m_nRows + 1));
}

// Items run down a column before the next one starts: with 10 rows, item 23 is in column 2, row 3.
// m_nRows must not be 0.
CRect CItemListCtrl::GetItemRect(int i) const
{
    const CSize size = ItemSize();
    const int x = (i / m_nRows) * size.cx;
    const int y = (i % m_nRows) * size.cy;
    return CRect(x, y, x + size.cx, y + size.cy);
}

void CItemListCtrl::FillStocks(int nFullCode)
{
    m_items.clear();
    m_nSelected = -1;
    m_nFirstColumn = 0;
    for (CGoods* pGoods : m_group.m_arStocks) {
        if (!pGoods) continue;
        m_items.push_back({pGoods->GetName(), pGoods->GetFullCode()});
        const int i = static_cast<int>(m_items.size()) - 1;
        // The first match wins, and code 0 asks for the first item. Without a match nothing is
        // marked.
        if (m_nSelected < 0 && (pGoods->GetFullCode() == nFullCode || (nFullCode == 0 && i == 0))) m_nSelected = i;
    }
    if (m_nSelected >= 0) EnsureVisible(m_nSelected);
    if (!IsWindow()) return;
    Invalidate(TRUE);
    // What the grid shows marked is the owner's stock from the start.
    if (m_nSelected >= 0) NotifyParent(ITEM_MARKED);
}

// A code that is not in the list returns FALSE and leaves the mark and the scroll position as they
// were.
BOOL CItemListCtrl::SelectStock(int nFullCode)
{
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        if (m_items[static_cast<size_t>(i)].nFullCode == nFullCode) {
            m_nSelected = i;
            EnsureVisible(i);
            if (IsWindow()) Invalidate(TRUE);
            return TRUE;
        }
    }
    return FALSE;
}

int CItemListCtrl::GetSelectedStock() const
{
    return m_nSelected >= 0 && m_nSelected < static_cast<int>(m_items.size())
               ? m_items[static_cast<size_t>(m_nSelected)].nFullCode
               : -1;
}

// Scrolls no further than needed. With 10 rows and 4 columns from column 0, item 57 is in column
// 5, so the first column becomes 5 - 4 + 1 = 2.
void CItemListCtrl::EnsureVisible(int i)
{
    const int nColumn = i / m_nRows;
    if (nColumn < m_nFirstColumn) m_nFirstColumn = nColumn;
    if (nColumn >= m_nFirstColumn + m_nColumns) m_nFirstColumn = nColumn - m_nColumns + 1;
}

int CItemListCtrl::HitTest(CPoint pt) const
{
    const CSize size = ItemSize();
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        CRect rc = GetItemRect(i);
        rc.OffsetRect(-m_nFirstColumn * size.cx, 0);
        if (rc.PtInRect(pt)) return i;
    }
    return -1;
}

void CItemListCtrl::OnPaint(CDC* pDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    pDC->FillSolidRect(&rcClient, RGB(255, 255, 255));
    pDC->SetBkMode(TRANSPARENT);
    const CSize size = ItemSize();
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        CRect rc = GetItemRect(i);
        rc.OffsetRect(-m_nFirstColumn * size.cx, 0);
        // Columns scrolled out on either side are skipped.
        if (rc.right <= 0 || rc.left >= rcClient.right) continue;
        const BOOL bSelected = i == m_nSelected;
        if (bSelected) pDC->FillSolidRect(&rc, RGB(0, 0, 128));
        pDC->SetTextColor(bSelected ? RGB(255, 255, 255) : RGB(0, 0, 0));
        pDC->DrawText(m_items[static_cast<size_t>(i)].strName, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void CItemListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int i = HitTest(point);
    if (i >= 0) {
        if (i != m_nSelected) {
            m_nSelected = i;
            Invalidate(TRUE);
        }
        // A click on the item already marked is a choice all the same.
        NotifyParent(ITEM_MARKED);
    }
    CWnd::OnLButtonDown(nFlags, point);
}
