// One sector's stocks laid out as a grid: a title row of column captions, a
// 40-pixel row-number column " 序号", one row object per stock, a vertical
// scroll bar over the rows and a horizontal one that scrolls the columns
// behind a fixed first column; drawn through a memory bitmap. The grid keeps
// no quote values: a subclass (the DDE list) requests and draws them.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/GridField.h"
#include "blocks/SkinScrollBar.h"
#include "controls/Picture.h"
#include "data/StockGroup.h"

constexpr WORD MSG_STOCK_GRID = 11264;
constexpr int GRID_NUMBER_WIDTH = 40;

class CStockGridBlock;

class CStockGridRow
{
public:
    virtual ~CStockGridRow() = default;

    CStockGridBlock* m_pOwner = nullptr;
    int m_nFlag = 0;
    int m_nFullCode = -1;
    int m_nIndex = 0;
    char m_szName[8] = {};
    CDrawnPicture m_img1;
    CDrawnPicture m_img2;
};

class CStockGridBlock : public CBlockBase
{
public:
    CStockGridBlock();
    ~CStockGridBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    // Every key is swallowed.
    int KeyDown(UINT nChar) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnCommand(UINT nID) override;
    int OnUpdateCommand(CCmdUI* pCmdUI) override;
    // The grid's rows are not selected: the screen has no stock to act on.
    int GetCurrentStock() const override { return CURRENT_STOCK_UNSELECTED; }

    void SetFields(const CGridFieldArray& fields);
    void DeleteFields();
    void BuildRows();
    // Keeps every column's edges as laid out now and counts the shown ones:
    // the column bar scrolls over these slots, from its first position.
    void RecordColumnSlots();
    // Draws the grid again at once through the view's device context.
    void Redraw();
    void LayoutColumns(int left, int top, int right, int bottom);
    void SyncColumns();
    void DrawGrid(CDC* pDC, BOOL bErase);
    void FitNameColumn();

public:
    std::vector<short> m_slotLeft;
    std::vector<short> m_slotRight;
    int m_nSlotCount = 0;
    short m_nSystemGroup = 0;
    CStockGroup m_group;
    int m_nKind = 0;
    CGridFieldArray m_fields;
    CSkinScrollBar m_hScroll;
    CSkinScrollBar m_vScroll;
    CRect m_rcVScroll;
    short m_nRowHeight = 0;
    BOOL m_bColumnsCut = FALSE;
    int m_nSortColumn = 0;
    int m_nSortDir = 0;
    BOOL m_bTwoHalves = FALSE;
    BOOL m_bFitColumns = TRUE;
    int m_nFirstColWidth = 0;
    std::vector<CStockGridRow*> m_rows;
    short m_nPageRows = 30;
    short m_nFirstRow = 0;
    CRect m_rcNumber;
    short m_nStockCount = -1;
    short m_nLastCount = 0;
    DWORD m_dwDataID;
};
