// The "综合排名" screen: nine ranking tables of at most ten stocks of one
// system sector, three by three. The quote server ranks: one standing
// request (11107) with the sector's type mask brings the nine lists and then
// updates of their rows. The last lists of each sector are kept in
// "Temp\MG<sector>.dat" with their trading date, so a page reopened on the
// same trading day shows them at once. Derived screens (the top lists) give
// the tables other titles and fields and their own request and cache name.
#pragma once

#include "blocks/BlockBase.h"
#include "blocks/QuoteCell.h"
#include "data/StockGroup.h"

class CRankTableBlock;

constexpr WORD MSG_RANK_LISTS = 11107;
constexpr WORD MSG_RANK_LISTS_REPLY = 11108;
constexpr int RANK_TABLE_COUNT = 9;
constexpr int RANK_TABLE_ROWS = 10;
constexpr int RANK_ENTRY_SIZE = 25;
// Bytes of one row in memory and in the cache file.
constexpr int RANK_ROW_SIZE = 24;
// Cache file: trading date, table count, then per table a row count and rows.
constexpr int RANK_CACHE_HEAD_SIZE = 6;

// 板块联想: the sectors that hold the selected stock.
constexpr UINT ID_GROUP_ASSOCIATE = 32821;

#pragma pack(push, 1)
struct RankRow
{
    int nFullCode = -1;
    float fPreClose = 0;
    char szName[8] = {};
    float fLast = 0;
    float fValue = 0;
};
#pragma pack(pop)
static_assert(sizeof(RankRow) == RANK_ROW_SIZE);

class CRankTable : public CBlockBase
{
public:
    CRankTable() = default;
    ~CRankTable() override;

    // Stores the rectangle; the rows that fit it become visible (at most ten).
    void SetRect(int left, int top, int right, int bottom) override;
    // Title strip and the filled visible rows.
    void DrawTable(CDC* pDC, BOOL bCurrent, short nSelRow);
    void DrawRow(CDC* pDC, short nRow, BOOL bSelected);
    // Places the name, price and value columns by the measured widths of the
    // visible rows' texts, so none prints over another however narrow the
    // table; TRUE when the columns moved (the drawn rows are stale).
    BOOL LayoutColumns();
    // After a row's figures changed: the row, or the whole table when the
    // change moved the columns.
    void DrawChangedRow(CDC* pDC, short nRow, BOOL bCurrent, short nSelRow);
    // The filled visible row under a point, -1 when none.
    int HitRow(CPoint pt) const;
    // A filled visible row's rectangle; empty for any other.
    CRect FilledRowRect(int nRow) const;
    // Every row empty, no row filled.
    void Clear();

public:
    short m_nSortField = 0;
    signed char m_nSortDir = -1;
    CString m_strTitle;
    RankRow m_rows[RANK_TABLE_ROWS];
    short m_nRowCount = 0;
    short m_nVisibleRows = 6;
    CRankTableBlock* m_pOwner = nullptr;
    // Right edges of the name and price columns; the value column takes the
    // rest. Without room for all three, the price is left out.
    int m_nNameRight = 0;
    int m_nPriceRight = 0;
    BOOL m_bShowPrice = TRUE;

private:
    // The row's three cells (name, price, ranked value) in the columns.
    void MakeCells(short nRow, CQuoteCell cells[3]) const;
};

class CRankTableBlock : public CBlockBase
{
public:
    CRankTableBlock();
    ~CRankTableBlock() override;

    // Loads the ranked sector.
    void Init() override;
    // Through an off-screen bitmap.
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    void LButtonUp(CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    CRect RowRect(int nRow) const override;
    // Shows the cached lists, then asks for the sector's lists.
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnCommand(UINT nID) override;
    int OnUpdateCommand(CCmdUI* pCmdUI) override;

    virtual void GetCachePath(CString& strPath);
    // Fills the tables from the cache file when it holds the current
    // trading date; FALSE (tables unchanged) otherwise.
    virtual BOOL ReadCache();
    // Rewrites the cache file whole; FALSE when it could not be written.
    virtual BOOL WriteCache();

    // Decodes one 11108 reply body of nLength bytes, drawing into pDC when
    // given; FALSE for a reply of another type mask (nothing changes).
    BOOL DecodeReply(const BYTE* pBody, int nLength, CDC* pDC);
    // The first table whose rectangle (top moved down by lh + 2) holds the
    // point, -1 when none.
    int HitTable(CPoint pt) const;
    // Draws the grid lines and every table (the block is not hidden).
    void DrawAll(CDC* pDC, BOOL bErase);
    // Redraws the block at once through the view's device context.
    void Redraw();
    // Moves the selection, redrawing the rows it left and reached; FALSE
    // (selection unchanged) when no device context can be had.
    BOOL MoveSelection(int nTable, int nRow);
    // The selected row's full code when the row is filled and visible, else 0.
    int GetSelectedCode() const;
    // The selected row's stock, none while the row is empty.
    int GetCurrentStock() const override;
    // The list's sector: a page opened from here walks it.
    BOOL GetStockSector(int nFullCode, CStockGroup& sector) const override;
    // Enter: opens the selected stock's chart page; FALSE without one.
    BOOL OpenSelected();

public:
    short m_nGroupIndex = 0;
    CStockGroup m_group;
    DWORD m_dwDataID;
    CRankTable m_tables[RANK_TABLE_COUNT];
    short m_nCurTable = 0;
    short m_nCurRow = 0;
    // The stock the mark stands on, 0 until the user has marked one.
    int m_nMarkedStock = 0;

protected:
    // The marked row's stock becomes the one the mark follows.
    void NoteMarkedStock();
    // Once the user has marked a stock (a key, a click, or the stock marked
    // when the screen was left), fresh lists put the mark on that stock's
    // row of the selected table, wherever the ranking moved it, or on no
    // row (-1) while the table does not show it.
    void PlaceMarkOnStock();
};

// A subclass that nothing creates: six further tables that are never laid
// out, drawn or filled; it swallows keys and typed codes and keeps no cache.
class CRankTableBlockEx : public CRankTableBlock
{
public:
    CRankTableBlockEx() = default;

    int KeyDown(UINT nChar) override;
    int OnKeyCode(CString strCode) override;
    void LButtonUp(CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    BOOL ReadCache() override;
    BOOL WriteCache() override;

    CRankTable m_extraTables[6];
};
