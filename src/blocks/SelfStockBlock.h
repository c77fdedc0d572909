// The self-selected stocks as a numbered list page: a number column "  序号"
// at its left (the first stock numbered 100), its own vertical and
// horizontal scroll bars, Up and Down moving a keyboard selection that the
// mouse pointer follows, and a double click opening the individual-stock
// composite page.
#pragma once

#include <vector>

#include "blocks/StockListBlock.h"

class CQuoteRow;

struct CNumberCell
{
    CRect rect;
    int nNumber = 0;
};

// The keyboard selection every instance shares.
extern short g_nSelfStockRow;
extern int g_nSelfStockCode;
extern int g_bSelfStockKeyed;

constexpr int SELF_STOCK_POOL_ROWS = 100;
constexpr int SELF_STOCK_FIRST_NUMBER = 100;

class CSelfStockBlock : public CStockListBlock
{
public:
    CSelfStockBlock();
    ~CSelfStockBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;

    void DrawList(CDC* pDC, BOOL bErase);
    void ScrollColumns();
    // The rectangle of the pool row at row + the row offset (empty when
    // there is none).
    CRect GetRowRect(short nRow) const;
    // The rows filled with a stock.
    CRect RowRect(int nRow) const override;
    // The row under a point, bounded by the rows filled; -1 when none.
    short HitTestSelfRow(int x, int y) const;
    // Fills the pool rows with the sector's stocks in order, one row height
    // apart below the title row.
    void FillPool();
    int GetStockCount() const { return m_nStockCount; }

public:
    std::vector<CNumberCell*> m_numberCells;
    int m_nFirstStock = 0;
    CRect m_rcVScroll;
    std::vector<CQuoteRow*> m_rowPool;
    int m_nStockCount = 0;
    short m_nPageRows = 0;
    short m_nSelRow = 0;

private:
    void InvalidateArea();
    void DeleteNumberCells();
    void PlaceColumns(CDC* pDC);
};
