// The ranking-table screen: nine tables of up to ten ranked stocks of one
// sector in a three-by-three grid, with a selected table and row, and a cache
// file of the last rankings so a new showing starts with them at once.
// Derived screens give the tables their titles and sort fields, ask the
// server and decode its rankings into the rows.
#pragma once

#include "blocks/BlockBase.h"
#include "data/StockGroup.h"

class CRankTableBlock;

constexpr int RANK_TABLE_COUNT = 9;
constexpr int RANK_TABLE_ROWS = 10;
// Bytes of the cache file: per table the rows received (int32) and ten rows
// of full code, previous close, last price, ranked value (int32 and three
// floats) and the 8-byte name, little-endian.
constexpr int RANK_CACHE_ROW_SIZE = 24;
constexpr int RANK_CACHE_TABLE_SIZE = 4 + RANK_TABLE_ROWS * RANK_CACHE_ROW_SIZE;
constexpr int RANK_CACHE_SIZE = RANK_TABLE_COUNT * RANK_CACHE_TABLE_SIZE;

struct RankRow
{
    int nFullCode = -1;
    float fPreClose = 0;
    float fLast = 0;
    float fValue = 0;
    char szName[8] = {};
};

class CRankTable
{
public:
    // Empties every row and the count received.
    void Clear();
    // Redraws one row in place, highlighted when bSelected.
    void DrawRow(CDC* pDC, int nRow, BOOL bSelected);
    // The whole table: title, captions, the visible rows.
    void Draw(CDC* pDC, BOOL bSelectedTable, int nSelectedRow);
    // Places the table and sets the rows visible (at most ten).
    void SetRect(const CRect& rc, int nTitleHeight, int nRowHeight);
    // The row under a point, -1 outside the rows.
    int HitRow(CPoint pt) const;
    // The ranked value as shown.
    CString FormatValue(int nRow) const;

    short m_nFieldId = 0;
    signed char m_nSortDir = -1;
    CString m_strTitle;
    short m_nRowsReceived = 0;
    short m_nRowsVisible = 6;
    RankRow m_rows[RANK_TABLE_ROWS];
    CRect m_rect;
    int m_nTitleHeight = 16;
    int m_nRowHeight = 16;

private:
    CRect RowRect(int nRow) const;
};

class CRankTableBlock : public CBlockBase
{
public:
    CRankTableBlock();
    ~CRankTableBlock() override;

    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    // Arrows move the selection through rows and tables.
    int KeyDown(UINT nChar) override;
    void LButtonDown(CPoint pt) override;
    // Shows the last rankings from the cache file.
    void AddData() override;
    void RemoveData() override;

    // The cache file of the cache number.
    virtual CString GetCacheFileName();
    // FALSE (and every table empty) when the file is missing or not whole.
    virtual BOOL ReadCache();
    // Rewrites the cache file whole; FALSE when it could not be written (the
    // old file then stays).
    virtual BOOL WriteCache();

    // Moves the selection and redraws the rows it left and reached.
    void Select(int nTable, int nRow);
    void Redraw();

public:
    short m_nCacheNo = 0;
    CStockGroup m_group;
    DWORD m_dwDataID;
    CRankTable m_tables[RANK_TABLE_COUNT];
    int m_nSelTable = 0;
    int m_nSelRow = 0;
};
