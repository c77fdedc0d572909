// The quote list page: the stocks of one sector as a table, one row per stock
// and one column per quote field, sorted and paged by the quote server
// through one standing request 11010. The base of the list pages; it owns
// the rows, the layout and painting, selection, paging by keys, mouse, wheel
// and scroll bars, horizontal column scrolling, sorting by a header click,
// the category tab strip with its sector menus, the hover news popup, and
// opening a stock from the list.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "blocks/AskedRows.h"
#include "blocks/BlockBase.h"
#include "blocks/GridField.h"
#include "blocks/MenuEx.h"
#include "blocks/SectorRanking.h"
#include "blocks/SkinScrollBar.h"
#include "data/SectorWatcher.h"
#include "data/StockGroup.h"
#include "platform/Sync.h"

class CNewsFlashDlg;
class CNewsListBlock;
class CQuoteListBlock;
class CTabScrollButton;

// Only the first columns have value slots in a row.
constexpr int QUOTE_ROW_VALUES = 50;
// Rows of the page arrays and the most records one reply carries.
constexpr int QUOTE_PAGE_ROWS = 100;
// The bytes a reply's head echoes of its request.
constexpr int QUOTE_ECHO_SIZE = 13;
constexpr int QUOTE_MAX_ROWS_PER_PAGE = 41;
constexpr int QUOTE_NUMBERS_WIDTH = 40;
// The space between a row's number and its name.
constexpr int QUOTE_NUMBER_GAP = 5;
// The least of that space, for a number of four digits.
constexpr int QUOTE_NUMBER_LEAST_GAP = 3;
// The ▾ of a sector tab with a menu: its left edge in the tab and its width.
constexpr int QUOTE_TAB_SIGN_LEFT = 4;
constexpr int QUOTE_TAB_SIGN_WIDTH = 6;
constexpr int QUOTE_VSCROLL_WIDTH = 21;
constexpr int QUOTE_CATEGORY_COUNT = 11;
constexpr WORD MSG_QUOTE_LIST = 11010;

// Commands of the tab-strip arrows, the user-sector command and the popup
// menus of the category tabs (base + item).
enum : UINT {
    CMD_TABS_FORWARD = 13455,
    CMD_TABS_BACK = 13456,
    CMD_SECTOR_OF_STOCK = 32821,
    CMD_COLUMN_SETUP = 32835,
    CMD_MENU_CONCEPT = 34100,
    CMD_MENU_REGION = 34200,
    CMD_MENU_SHANGHAI = 34400,
    CMD_MENU_SHENZHEN = 34500,
    CMD_MENU_MARKET = 34600,
    CMD_MENU_SELF = 34700,
    CMD_MENU_INDUSTRY = 34900,
    CMD_MENU_SECTOR_INDEX = 35200,
};

// The empty-list text.
extern const char* const QUOTE_LIST_EMPTY_TEXT;
// 1 while a quote list's news popup is pinned: the lists then take no replies.
extern BOOL g_bNewsPopupOpen;

class CQuoteRow
{
public:
    CQuoteRow(CQuoteListBlock* pOwner, int nIndex);
    CQuoteRow(const CQuoteRow& other) = default;
    CQuoteRow& operator=(const CQuoteRow& other) = default;
    virtual ~CQuoteRow() = default;

    // Draws the row into the rectangle (stored as m_rect).
    void Draw(CDC* pDC, BOOL bSelected, int left, int top, int right, int bottom);
    // Draws it again at the stored rectangle.
    void Redraw(CDC* pDC, BOOL bSelected);
    // The 8 name bytes up to the first NUL.
    CString GetName() const;
    void SetName(const char* pName);
    // Moves the current value of a column to the previous one and stores the
    // new value (columns from QUOTE_ROW_VALUES on have no slot).
    void ShiftValue(int nColumn, float fValue);

public:
    int m_nBadges = 0;
    CQuoteListBlock* m_pOwner;
    CRect m_rect;
    int m_nFullCode = -1;
    float m_fPreClose = 0;
    char m_szName[8] = {};
    float m_fValues[QUOTE_ROW_VALUES] = {};
    float m_fPrevValues[QUOTE_ROW_VALUES] = {};
    short m_nIndex;
    CRect m_rcBadge;
};

class CQuoteListBlock : public CBlockBase, public CSectorWatcher
{
public:
    CQuoteListBlock();
    ~CQuoteListBlock() override;

    // -- slots the list replaces
    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    // Lays the list out again in the rectangle it was given last (its own
    // starts right of a number band it keeps inside).
    void Relayout();
    int KeyDown(UINT nChar) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    CRect RowRect(int nRow) const override { return GetRowRect(nRow); }
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    // Repaints the list once the figures of its indicator columns changed
    // under it (today's market counts came, formulas changed) since the
    // last paint: every row then shows the figures of one moment.
    void OnTimer() override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnCommand(UINT nID) override;
    int OnUpdateCommand(CCmdUI* pCmdUI) override;
    // The selected row's stock, however it was selected (keys, a click):
    // none while the list is empty or the row waits for its page.
    int GetCurrentStock() const override;
    // The list's sector: a page opened from here walks it.
    BOOL GetStockSector(int nFullCode, CStockGroup& sector) const override;

    // The shown sector's file (or 自选股's, which the rows mark) changed
    // elsewhere: the list follows a rename and shows what the file holds.
    void OnSectorChanged(const SectorChange& change) override;

    // -- columns
    void ClearFields();
    // Replaces the columns by copies of the given records.
    void CopyFields(const CGridFieldArray& fields);

    // -- rows
    // The visible row under the point, -1 when none.
    short HitTestRow(int x, int y) const;
    // The rectangle of a visible row; empty out of range.
    CRect GetRowRect(int nIndex) const;
    CQuoteRow* FindVisibleRow(int nFullCode) const;
    void RebuildVisibleRows();
    void RefreshRowsFromStocks();
    void ResetRowList();
    // The row of m_rowList at an index, NULL out of range.
    CQuoteRow* GetRow(int nIndex) const;
    int GetRowListSize() const { return static_cast<int>(m_rowList.size()); }

    // -- layout and painting
    void DrawList(CDC* pDC, BOOL bErase);
    void LayoutColumns(CDC* pDC);
    void DrawRowAt(CDC* pDC, int nFirst, int nRow);
    void ApplyColumnScroll();
    // Keeps every column's edges and counts the shown columns (the column
    // bar scrolls over them).
    void StoreColumnEdges();
    // The main view's horizontal scroll message.
    void OnHScroll(int nPos);
    // Redraws the whole list on the view (bErase as given).
    void Redraw(BOOL bErase);

    // -- the request
    // The 11010 body for the current sector, columns and page; its length.
    int BuildRequestBody(BYTE* pDst, int nCapacity) const;
    // The sector key the request carries (0 for explicit codes).
    DWORD RequestKey() const;
    // The sector's codes do not fit one request body: each request sends
    // the codes of the rows it asks for, in the order the list shows.
    BOOL IsWindowed() const;
    // A windowed sector in an order of the server's (a quote field, or the
    // name): the list ranks it on the server's values first.
    BOOL IsServerRanked() const;
    // The sector's codes in the order the rows show them.
    const std::vector<DWORD>& PageOrder() const;
    // The number of columns a request body of nCapacity bytes carries.
    int RequestColumns(int nCapacity) const;
    // The request's fields a reply's head echoes (QUOTE_ECHO_SIZE bytes):
    // sector key, sort field and direction, end row, first row, nColumns.
    void RequestEcho(BYTE* pEcho, int nColumns) const;
    // TRUE while the page asked for is on its way: its rows are drawn empty
    // rather than from local records, which know neither the server's order
    // nor its values.
    BOOL IsPageDue() const { return m_bPageDue; }
    // Whether row nIndex of m_rowList is drawn. Rows a server sends are
    // drawn only where one of its pages filled them for what the list asks
    // now (its sector, order and columns); the others stay empty until their
    // page comes, rather than show a stock of another page, sector or window
    // size. Without a server the rows are the local records, all drawn.
    BOOL IsRowHeld(int nIndex) const;
    // The first row the standing request asks for: the page, or the rows
    // around it while a stock to keep selected is looked for.
    int RequestFirstRow() const { return m_nFollowFirst >= 0 ? m_nFollowFirst : m_nFirstRow; }
    // Keeps the stock selected when the list's next rows come: the selection
    // moves to wherever the server's order has put it (on the page the list
    // shows or one near it) instead of staying at a row that may show
    // another stock by then.
    void FollowStock(int nFullCode) { m_nFollowStock = nFullCode; }

    // -- category tabs and sector menus
    void DrawTabs(CDC* pDC);
    // Moves the first tab so that the tab of what is listed is drawn (when
    // the strip has room for it at all).
    void KeepListedTabInView(CDC* pDC);
    void MeasureTabs(CDC* pDC);
    // The category tab under x in the strip, -1 when none.
    int HitTestTab(int x) const;
    void OnTabClick(CPoint pt);
    void ScrollTabs(UINT nCommand);
    void BuildIndustryMenu();
    void BuildSectorIndexMenu();
    void BuildRegionMenu();
    void BuildConceptMenu();
    CMenuEx* BuildIndustrySubMenu(const CString& strFolder);
    CMenuEx* BuildSectorIndexSubMenu(const CString& strFolder);

    // -- news popup
    void OnHoverRow(CPoint pt);
    // Handles a click for the popup; TRUE when the click ends there.
    BOOL OnPopupClick(CPoint pt);
    void DeleteNewsPopup();

    // -- opening the selected stock (Enter, double click)
    void OpenSelectedStock();
    // Command 32821: the sectors that hold the stock, one of them opened as a
    // list page (the charts offer the same command).
    static void OpenSectorOfStock(int nFullCode);

    struct SectorMenu
    {
        CMenuEx menu;
        std::vector<CString> paths;
        BOOL bBuilt = FALSE;
    };

public:
    DWORD m_dwDataID;
    int m_nRowShift = 0;
    BOOL m_bFixedPage = FALSE;
    CSkinScrollBar m_vScroll2;
    std::vector<short> m_arColLeft;
    std::vector<short> m_arColRight;
    int m_nShownCols = 0;
    CRect m_rcNewsPopup;
    CRect m_rcNameArea;
    CRect m_rcNumbers;
    // The rectangle the list was last given, its number band included.
    CRect m_rcGiven;
    // The list keeps the band of its row numbers (序号) inside its own left
    // edge; without it, only a list that starts at the view's left edge does,
    // and the numbers of another go left of its rectangle.
    BOOL m_bSideBand = FALSE;
    BOOL m_bClicksOff = FALSE;
    CSkinScrollBar m_hScroll;
    CSkinScrollBar m_vScroll;
    CRect m_rcVScroll;
    int m_nTopRow = 0;
    std::vector<CString> m_tabNames;
    short m_nSystemGroup = 0;
    CStockGroup m_group;
    // The sector-index file the list shows (set only by choosing a sector
    // index); while set, Init only reloads that file.
    CString m_strLoadPath;
    CStockGroup m_selfGroup;
    CGridFieldArray m_fields;
    short m_nFirstCol = 0;
    BOOL m_bFitColumns = TRUE;
    BOOL m_bTwoColumns = FALSE;
    BOOL m_bHeaderSort = FALSE;
    int m_nSortCol = 0;
    BYTE m_cSortSign = 0;
    CRect m_rcTabs;
    int m_nListSource = 0;
    BOOL m_bHScroll = FALSE;
    CRect m_rcColLeft;
    CRect m_rcColRight;
    CNewsListBlock* m_pNewsList = nullptr;
    CNewsFlashDlg* m_pNewsDlg = nullptr;
    SectorMenu m_menuIndustry;
    SectorMenu m_menuSectorIndex;
    SectorMenu m_menuRegion;
    SectorMenu m_menuConcept;
    int m_nTabsRight = 0;
    CRect m_rcHoverRow;
    CRect m_rcHoverKeep;
    CRect m_rcPopupBase;
    int m_nPopupLines = 0;
    int m_nPopupChars = 0;
    BOOL m_bPopupArmed = FALSE;
    short m_nRowCount = -1;
    CQuoteRow* m_pageRows[QUOTE_PAGE_ROWS] = {};
    std::vector<CQuoteRow*> m_rowList;
    std::vector<CQuoteRow*> m_visibleRows;
    // The indicator inputs (CDataTables::GetIndicatorInputs) the last whole
    // paint of the list showed.
    unsigned m_nPaintedInputs = 0;
    BOOL m_bDragRows = FALSE;
    short m_nPageRecords = 0;
    short m_nRowHeight = 0;
    short m_nRowsPerPage = 30;
    short m_nRowsShown = 0;
    short m_nFirstRow = 0;
    short m_nEndRow = 0;
    short m_nSel = 0;
    CMutex m_mutex;
    std::vector<int> m_arTabWidths;
    float m_fTabUnit = 0;
    CTabScrollButton* m_tabArrows = nullptr;
    int m_nFirstTab = 0;
    short m_nSectorSize = 0;
    short m_nLastCount = 0;
    std::vector<BYTE> m_abTabShown;
    // Width of the first column as the last layout measured it (0 before).
    int m_nFirstColWidth = 0;
    // A page was asked of a connected server and its full page has not come.
    BOOL m_bPageDue = FALSE;
    // The page waits for the server's ranking of a large sector: it goes out
    // once the ranking is whole, though its rows be those of the last page
    // sent (another field may rank the same stocks first).
    BOOL m_bPageAwaitsRanking = FALSE;
    // The stock the selection follows (-1 none) and the rows asked for to
    // find it (first -1 while none are asked).
    int m_nFollowStock = -1;
    short m_nFollowFirst = -1;
    short m_nFollowEnd = 0;
    // The rows the standing request asks for (the page, not the rows
    // around it while a stock is looked for).
    CAskedRows m_askedRows;
    // The rows a server's full page filled, from m_nHeldFirst up to
    // m_nHeldEnd, for the request that m_heldFor names; m_bServerRows while
    // a server answers the list's requests.
    short m_nHeldFirst = 0;
    short m_nHeldEnd = 0;
    std::vector<BYTE> m_heldFor;
    BOOL m_bServerRows = FALSE;
    // One request of the standing page request as it went out: its number on
    // the request's record (CSockData::m_nAsked), the head its reply echoes,
    // the columns its records carry and the first row they fill.
    struct CAskedPage
    {
        int nSeq = 0;
        std::array<BYTE, QUOTE_ECHO_SIZE> echo{};
        std::vector<short> columns;
        int nFirst = 0;
        // Asked by the codes of its rows: its total counts only those.
        BOOL bWindowed = FALSE;
        // The order whose codes a windowed page sent: its records are placed
        // by it though the server's ranking came in meanwhile.
        std::vector<DWORD> codes;
    };
    // The last request a full page answered (first, while its pages still
    // come) and those asked after it, oldest first. The server answers each
    // request with one full page in the order asked; pages and pushes of a
    // request that a later one replaced are dropped.
    std::deque<CAskedPage> m_pagesAsked;
    int m_nPagesAnswered = 0;
    // The standing request was withdrawn: replies it had on the way may still
    // come under its serial, so the next request takes a new one.
    BOOL m_bWithdrawn = FALSE;
    // What the strip last scrolled to show: the listed tab, its caption and
    // the strip's right edge; the arrows scroll freely until one changes.
    int m_nTabsInViewFor = -1;
    CString m_strTabsInViewName;
    int m_nTabsInViewRight = 0;
    // A tab's menu is open: the tab shows as listed meanwhile, which is not
    // what the list shows, so the strip is not scrolled for it.
    BOOL m_bTabMenuOpen = FALSE;
    // The order of a windowed sector the server ranks.
    CSectorRanking m_ranking;

protected:
    // The first and end rows from the vertical bar, clamped to its range.
    void RowsFromScrollBar();
    // A header click at the point (m_bHeaderSort): sorts by the column.
    void OnHeaderClick(CPoint pt);
    // Sorts by a column: the name column unsorted, the column sorted by
    // already reversed, another one descending; the computed indicator
    // column in the worker progress dialog.
    void ApplyColumnSort(int nColumn);
    // Selects the visible row of a click (derived lists shift it).
    void OnRowClick(short nHit);
    // Moves the selection by an arrow key; 1 when it changed.
    int MoveSelection(UINT nChar);
    // Paging keys: the new first row, m_nFirstRow unchanged when none.
    int PageKey(UINT nChar);
    // Fixed-width layout: one column left (-1) or right (1); TRUE when moved.
    BOOL ScrollColumns(int nStep);
    // Rows per paging step (doubled when the list has two halves).
    int PageStep() const;
    // Draws one row (visible index) in the selected or plain state.
    void RedrawVisible(CDC* pDC, int nVisible, BOOL bSelected, BOOL bNew);
    // Shows the system sector of a tab (categories 3-5) or the Tab key cycle.
    void SwitchToSystemGroup(short nSystemGroup);
    // Reloads the sector after a sort change.
    void ReloadForSort();
    // Shows the shown sector again after its file changed: read anew, and
    // on the screen laid out, asked for and drawn.
    virtual void ShowChangedSector();
    // Reads 自选股 again when the change concerns it; TRUE when it did.
    BOOL FollowSelfSector(const SectorChange& change);
    // Points m_nSortCol and m_cSortSign at the column the rows are sorted
    // by (the sector's sort field and direction; an indicator column by its
    // caption): -1 and 0 when no shown order is a column's.
    void SyncSortColumn();
    // The line height and the two-character width of the block's font set.
    int LineHeight() const;
    int UnitWidth() const;

private:
    // Sends the standing request for the rows in m_nFirstRow..m_nEndRow (or
    // the rows asked for around them while a stock is looked for).
    void SendPageRequest();
    // Asks for the ranking a windowed sector's order needs, or withdraws it.
    void UpdateRanking();
    // The request that would go now differs from the one standing.
    BOOL PageCodesMoved() const;
    // After a new layout: asks for the rows the list now shows when the
    // standing request asks for others.
    void AskForShownRows();
    // No row holds a server's page any more.
    void DropHeldRows();
    // Selects the followed stock among the rows from nFirst on (nRecords of
    // them) and shows the page that holds it; the page left when it is not
    // among them.
    void SelectFollowedStock(int nFirst, int nRecords);
    // Lays out and draws the tabs from m_nFirstTab, with a sign where tabs
    // are left out; fills m_abTabShown and m_arTabWidths.
    void LayTabs(CDC* pDC);
    // The columns a request of the list carries now (their field ids).
    std::vector<short> AskedColumns() const;
    // The request a full page (bWhole) or a push with this head answers when
    // it is the list's latest and carries the columns shown; NULL to drop it.
    const CAskedPage* AnsweredRequest(const CSockData* pData, const BYTE* pHead, BOOL bWhole);
    void ApplyFullPage(const BYTE* pBody, int nSize, int nRecords, const CAskedPage& asked, CDC* pDC);
    void ApplyPush(const BYTE* pBody, int nSize, int nRecords, const CAskedPage& asked, CDC* pDC);
    void BuildFolderMenu(SectorMenu& target, const CString& strFolder, BOOL bIndexSectors);
    void BuildFlatMenu(SectorMenu& target, const CString& strFolder);
    // The chosen command (run through OnContextCommand), 0 for none.
    UINT TrackMenu(CMenuEx& menu, CPoint pt);
};

// Orders folder entries by their leading number (no digits count as 0):
// ascending, the first found winning a tie; entries numbered 99999 or more
// follow in the order they were found.
std::vector<CString> OrderMenuEntries(const std::vector<CString>& names);
