// A grid of the stock names of one sector (three rows, filled column by
// column); a click selects a stock. The owner always knows the marked stock:
// the grid tells it (a command with the grid's id and ITEM_MARKED) when a fill
// marks one and on every click on an item, the marked one included.
#pragma once

#include <vector>

#include "data/StockGroup.h"
#include "platform/Wnd.h"

class CItemListCtrl : public CWnd
{
public:
    CItemListCtrl() = default;

    // The notification code the owner gets; GetSelectedStock gives the stock.
    enum : UINT { ITEM_MARKED = 1 };

    // Shows the stocks of m_group; the item of the full code (the first one
    // for 0) is selected, scrolled into view and told to the owner.
    void FillStocks(int nFullCode);
    // The owner's own choice: marked without telling it. FALSE when the
    // stock is not in the sector.
    BOOL SelectStock(int nFullCode);
    // The selected stock's full code, -1 when none.
    int GetSelectedStock() const;
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Item i's rectangle in client coordinates (before scrolling).
    CRect GetItemRect(int i) const;
    // The item under a client point, -1 for none.
    int HitTest(CPoint pt) const;

    int m_nColumns = 3;
    int m_nRows = 3;
    CStockGroup m_group;
    int m_nSelected = -1;

protected:
    void OnPaint(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;

private:
    struct Item
    {
        CString strName;
        int nFullCode;
    };
    void EnsureVisible(int i);
    CSize ItemSize() const;

    std::vector<Item> m_items;
    int m_nFirstColumn = 0;  // the leftmost column shown
};
