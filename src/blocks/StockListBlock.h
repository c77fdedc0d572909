// The ranking and report list page: the full-screen quote list behind the
// ranking menus, the market and sector lists and the default quote page. On
// top of the quote list it keeps the ranking type (the server's sort field),
// the column set of the screen width in its column file, the right-click
// menu and the context commands of the market tabs and sector menus, Home
// and End stepping through the ranking types into the ranking tables, the
// codes "07" and "08" stepping through the market tabs, and sorting by a
// column's title.
#pragma once

#include "blocks/QuoteListBlock.h"
#include "platform/StoreWatcher.h"

// The context commands of the page (34000 + d).
enum : UINT {
    CMD_LIST_PAGE_UP = 34000,
    CMD_LIST_PAGE_DOWN = 34001,
    CMD_RANK_FIRST = 34002,  // 34002 + ranking type
    CMD_RANK_TABLE = 34012,
    CMD_REMOVE_FROM_GROUP = 34013,
    CMD_ENTER_GROUP = 34014,
};
constexpr int RANK_TYPE_COUNT = 10;
constexpr int COLUMN_RECORD_SIZE = 40;

class CStockListBlock : public CQuoteListBlock
{
public:
    CStockListBlock() = default;

    void Init() override;
    int KeyDown(UINT nChar) override;
    int OnKeyCode(CString strCode) override;
    CString GetHintText() override { return CString(); }
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;

    // The full code of the selected row, -1 when none or while its page is
    // on its way.
    int GetSelectedStock() const;
    // The full code of the first row, -1 for an empty list.
    int GetFirstStock() const;
    // Sorts by the shown column whose title is the caption.
    void SortByColumnName(const CString& strCaption);
    // The sector's sort field from the ranking type.
    void UpdateSortField();
    // Reads the columns of the screen width's column file (the ten default
    // columns when there is none or its length is not a multiple of 40).
    void LoadColumns();
    // Writes the columns to the column file; FALSE when it cannot be written.
    BOOL SaveColumns() const;
    CString GetColumnFilePath() const;
    // The column file's name for a screen width.
    static const char* ColumnFileName(int nScreenWidth);
    void SelectTab(short nTab);
    // The sort field of a ranking type (type 0 outside 0-9).
    static short SortFieldOf(int nSortType);
    // Runs the column setup dialog on the list's columns; TRUE after OK.
    BOOL RunColumnSetup();
    // Init for a page coming back from the back history: the sector and the
    // columns are read again, and the page shows the order and the rows it
    // was left with, the selection on the stock it was left on.
    void ReturnFromHistory();

    short m_nSortType = 0;
    short m_nTab = 0;

protected:
    // As coming back from the back history: the order, the page and the
    // selected stock stay. A page kept for Back reads its file when shown.
    void ShowChangedSector() override;

private:
    // Init, SetRect, AddData and a full redraw.
    void Reload(BOOL bInit);
    void ShowRankTable(BOOL bTopLists);
    // Another list wrote the column file: this one shows its columns.
    void FollowColumnFile(const StoreChange& change);

    CStoreWatcher m_columnWatch{STORED_LIST_COLUMNS, [this](const StoreChange& change) { FollowColumnFile(change); }};
};
