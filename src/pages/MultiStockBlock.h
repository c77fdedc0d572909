// The "多股同列" screen: the intraday charts of 4, 9 or 16 stocks of one
// sector side by side, paged through the sector's stock list. The selected
// cell is framed and follows the mouse; a click or Enter opens its stock's
// single-stock page.
#pragma once

#include <memory>
#include <vector>

#include "blocks/BlockBase.h"
#include "data/SectorWatcher.h"
#include "data/StockGroup.h"

class CMinuteChartBlock;

// The context commands of the screen.
enum : UINT {
    CMD_MULTI_PAGE_UP = 34000,
    CMD_MULTI_PAGE_DOWN = 34001,
    CMD_MULTI_LAYOUT_4 = 34002,
    CMD_MULTI_LAYOUT_9 = 34003,
    CMD_MULTI_LAYOUT_16 = 34004,
};

class CMultiStockBlock : public CBlockBase, public CSectorWatcher
{
public:
    CMultiStockBlock();
    ~CMultiStockBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    // Assigns the stocks of the current page to the cells (the argument is
    // not used).
    void SetStockId(long nFullCode) override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;

    void DeleteCharts();
    void DrawSelection(CDC* pDC, BOOL bShow);
    // The cell under the point; -1 outside the cells or on a cell without
    // a stock.
    int HitCell(CPoint pt) const;
    int CellCount() const { return m_nRows * m_nColumns; }
    // The cells that show a stock, row by row.
    CRect RowRect(int nRow) const override;
    // The stock a cell shows, -1 for none.
    int CellStock(int nCell) const;
    // The framed cell's stock.
    int GetCurrentStock() const override;
    // The list's sector: a page opened from here walks it.
    BOOL GetStockSector(int nFullCode, CStockGroup& sector) const override;
    // The sector's file changed: the page shown keeps its place and shows
    // the stocks the file holds now; kept for Back, the screen reads the
    // file when it is shown again.
    void OnSectorChanged(const SectorChange& change) override;

    CStockGroup m_group;
    short m_nLayout = 0;
    std::vector<std::unique_ptr<CMinuteChartBlock>> m_charts;
    short m_nPageChartMode = 0;
    short m_nFirst = 0;
    short m_nSelected = 0;
    short m_nRows = 2;
    short m_nColumns = 2;

private:
    int CellWidth() const;
    int CellHeight() const;
    CRect CellRect(int nCell) const;
    // Moves to another page of the sector; FALSE when it stays.
    BOOL ShowPage(int nFirst);
    void ChangeLayout(short nLayout);
    void SelectCell(int nCell);
    void RedrawAll();
};
