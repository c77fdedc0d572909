// A full-screen block offering the stocks of one sector as a grid of names,
// a page at a time; the chosen stock opens on the chart page (intraday or
// K-line, as told), an index of the index sector on the market-index page.
#pragma once

#include "blocks/BlockBase.h"
#include "data/SectorWatcher.h"
#include "data/StockGroup.h"

// Context commands of the picker's menu.
enum : UINT {
    ID_PICK_FIRST_PAGE = 34000,
    ID_PICK_LAST_PAGE = 34001,
    ID_PICK_PREV_PAGE = 34002,
    ID_PICK_NEXT_PAGE = 34003,
};

class CStockPickBlock : public CBlockBase, public CSectorWatcher
{
public:
    CStockPickBlock() = default;
    ~CStockPickBlock() override;

    // Loads the sector.
    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;

    CRect GetCellRect(int nCell) const;
    // The filled cell under a point, -1 when none.
    int HitTest(CPoint pt) const;
    void DrawCursor(CDC* pDC, BOOL bShow);
    int PageSize() const { return m_nRows * m_nCols; }
    // The stock under the cursor frame.
    int GetCurrentStock() const override;
    // The list's sector: a page opened from here walks it.
    BOOL GetStockSector(int nFullCode, CStockGroup& sector) const override;
    int StockCount() const { return static_cast<int>(m_group.m_arStocks.size()); }
    // The sector's file changed: the stocks it holds now are offered.
    void OnSectorChanged(const SectorChange& change) override;

public:
    CStockGroup m_group;
    short m_nOpenMode = 0;
    short m_nPageStart = 0;
    short m_nCursor = 0;
    short m_nRows = 8;
    short m_nCols = 8;

private:
    // Moves the cursor frame to a cell.
    void MoveCursor(int nCell);
    void RedrawAll();
};
