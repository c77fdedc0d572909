// The Level-2 side panel of the single-stock page: in tick-list mode the
// latest trades of the stock, one a row, with the per-second counts (request
// 30013, serial 4997, and the day cache); in restoration mode the page "%s
// 盘口还原" over the frame's client area that lists the trades joined with
// their related orders and draws the restored orders as merged cells
// (request 30014, serial 5018).
#pragma once

#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/SkinScrollBar.h"
#include "level2/tick/TickTrades.h"
#include "level2/tick/TranEx.h"

class CFont;
struct ReviewRecord;

// Modes of the block.
enum : int {
    SBAR_MODE_RESTORATION = 0,
    SBAR_MODE_TICK_LIST = 1,
};
constexpr int SBAR_PAGE_ROWS = 28;
constexpr int SBAR_NARROW_WIDTH = 200;
// Colours of the restoration page.
constexpr COLORREF PAGE_GRID = 0x3C3C3C;
constexpr COLORREF PAGE_BUY_FILL = 0x0105A5;
constexpr COLORREF PAGE_SELL_FILL = 0x3D7B2B;
constexpr COLORREF PAGE_TITLE_TEXT = 0x50FFFF;
constexpr COLORREF PAGE_CALLOUT_FILL = 0x602000;

// One side cell of a restoration row.
struct PageSideCell
{
    enum Kind { EMPTY, LOTS, MERGED };
    Kind nKind = EMPTY;
    long nLots = 0;
    BOOL bHighlight = FALSE;
    COLORREF crFill = 0;        // MERGED: the fill
    long nBubbleLots = -1;      // MERGED: the "成交%d" callout, -1 none
    COLORREF crBubble = PAGE_CALLOUT_FILL;
};

// What one row of the restoration page shows.
struct PageRowPlan
{
    CString strTime;
    CString strLead;        // "多方", "空方" or "平盘"
    COLORREF crLead = 0;
    CString strDesc;        // the rest of the description
    PageSideCell buy, sell;
    BOOL bInGroup = FALSE;  // in a restored order: side and amount cells merge
    BOOL bDrawMerged = FALSE;  // this row ends the group on the page
    int nMergeFrom = 0;     // first drawn row index of the merged cells
    CString strAmount;      // plain or merged amount, empty when none here
    BOOL bGroupEnds = FALSE;   // a line under the row
};

class CSBarBlock2 : public CBlockBase
{
public:
    CSBarBlock2();
    explicit CSBarBlock2(long nFullCode);
    ~CSBarBlock2() override;
    // The order-book cache is written at once: a panel of the same stock made
    // in this one's place reads it before this one is freed.
    void OnRetire() override { SaveExpCache(); }

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void RButtonDown(CPoint pt) override;
    void RButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    CRect RowRect(int nRow) const override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetStockId(long nFullCode) override;
    void ReplayTo(long nTime) override;
    void BeginReplay() override;
    // Slots of the restoration mode.
    virtual void SetPageRect(int left, int top, int right, int bottom);
    virtual void DrawPageTitle(CDC* pDC);
    virtual void DrawPageGrid(CDC* pDC);

    // -- tick-list mode
    void AddTickData();
    void TickData();
    void TrimTicks() { m_tickList.Trim(m_nRowsPerPage); }
    void DrawTicks(CDC* pDC);
    // The trades of the replay records (oldest first, nCount of them) done
    // at or before nTime, the newest nRows of them, oldest first.
    static std::vector<TickTradeRecord> ReplayTicksAt(const ReviewRecord* pRecs, int nCount, long nTime, int nRows);
    // Puts the replayed trades in the list and draws it.
    void ShowReplayTicks(const std::vector<TickTradeRecord>& ticks);
    // -- restoration mode
    void AddExpData();
    void ExpTransData(BOOL bDraw);
    void RemoveExpData();
    void ReSortNewTranExs(int nUnused = -1) { (void)nUnused, m_book.ReSortNewTranExs(); }
    void UpdatePageScroll();
    // Moves the restoration page by rows (negative: towards older trades);
    // away from the newest rows the page stops following new trades.
    void ScrollRows(int nRows);
    // The restoration mode (TRUE) or the tick list, as the page switches.
    void SetRestorationMode(BOOL bRestoration);
    void SaveExpCache() const;
    void DrawPage(CDC* pDC);
    void DrawPageRows(CDC* pDC, int nPos);
    void DrawBackButton(CDC* pDC);
    // The decisions for row i of the page drawn from nFirst (nGroupFirst: the
    // first drawn row of the group row i belongs to).
    PageRowPlan PlanPageRow(int i, int nFirst, int nGroupFirst) const;
    int GetSingleGroupPos(int i) const { return m_book.GetSingleGroupPos(i); }
    int GetMultiGroupPos(int i) const { return m_book.GetMultiGroupPos(i); }
    int GetGroupEnd(int i) const { return m_book.GetGroupEnd(i); }
    // Redraws into the view.
    void Redraw(BOOL bErase);

public:
    CTickList m_tickList;
    CTranExBook m_book;
    short m_nRefreshTime = 2000;
    int m_nLastRedrawTime = 0;
    CRect m_rcScrollBar;
    CString m_strPageTitle;
    CRect m_rcTitle;
    int m_nColWidth = 0;
    int m_nRowHeight = 0;
    int m_bBackHover = 0;
    int m_nMode = SBAR_MODE_TICK_LIST;
    CRect m_rcBack;
    CSkinScrollBar m_scrollBar;
    int m_bScrollHeld = 0;
    int m_nReceived = 0;
    int m_bCacheToday = 0;
    int m_nPagePerSecond = 0;
    int m_bCacheShown = 0;
    int m_nListPerSecond = 0;
    float m_fPrevClose = 0;
    short m_nLineHeight = 16;
    short m_nRowsPerPage = 1;
    short m_nZero = 0;
    int m_bThreeDecimals = 0;
    int m_bWholeVolume = 0;
    int m_nNarrowWidth = SBAR_NARROW_WIDTH;

private:
    void Construct();
    void TakePrevClose();
    // The stock's display options: three-decimal prices, volumes shown
    // whole (an index or a bond counts hands) or in hands.
    void TakeStockKind();
};
