// The tabbed Level-2 panel along the bottom of the single-stock page: four
// market-wide rankings (industries, orders, cumulative and current
// cancellations), the shown stock's order queue, its news and its order-book
// statistics. The current tab's request stands on the quote connection under
// the tab's fixed serial; replies carry a 10-byte head with a length field,
// then "|" texts (rankings) or binary queues (order queue).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/ImageButton.h"
#include "blocks/PictureBlocks.h"
#include "blocks/SkinScrollBar.h"
#include "platform/GdiObjects.h"
#include "level2/L2RankReplies.h"

constexpr int L2_RANK_TABS = 8;
constexpr int L2_TAB_QUEUE = 4;
constexpr int L2_TAB_NEWS = 5;
constexpr int L2_TAB_STATS = 6;

// The industry ranking of the last decoded reply, shared by every panel:
// [2i] the name of the industry ranked i + 1, [2i + 1] its turnover text.
extern std::array<CString, 2 * L2_MAX_INDUSTRIES> g_strIndustryRank;
// [15i + 3j] the name of stock j of industry i, [+1] its turnover, [+2] its key.
extern std::array<CString, 15 * L2_MAX_INDUSTRIES> g_strIndustryStocks;

// The application's open or folded state of the panel, shared by every panel.
BOOL GetRankPanelOpen();
void SetRankPanelOpen(BOOL bOpen);
// The application's panorama state: a panel fills the main window.
BOOL GetRankPanorama();
void SetRankPanorama(BOOL bPanorama);
// The pointer over a panorama spot (a cursor resource of the application).
constexpr int L2_PANORAMA_CURSOR = 147;

struct RankTabInfo
{
    const char* pszCaption;
    const char* pszTip;
    WORD wType;     // 0: no request
    DWORD dwSerial;
};
const RankTabInfo& GetRankTabInfo(int nTab);

// One table's columns: right edges and captions, and where its scroll bar
// begins (the panel's right edge for a table without one). The first
// nShown columns are drawn, all left of the bar; the others (the blank last
// column, and those that find no room left of the bar) show no caption and
// no cells, their header one blank cell to the table's end.
struct RankTableLayout
{
    int nLeft = 0;
    std::vector<int> rights;
    std::vector<const char*> captions;
    int nBarLeft = 0;
    size_t nShown = 0;
};

class CL2RankBlock : public CBlockBase
{
public:
    CL2RankBlock();
    ~CL2RankBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetStockId(long nFullCode) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    // The intraday replay: the order-queue tab shows the best level of each
    // side as the replayed record at the replay time holds it.
    void BeginReplay() override;
    void EndReplay() override;
    void ReplayTo(long nTime) override;

    // Decodes one reply body of the record's request type; FALSE when the
    // head says there is nothing to decode.
    BOOL DecodeReply(WORD wType, const BYTE* pBody, int nLength);
    void ApplyIndustryRank(const IndustryRankReply& r);
    void ApplyOrderRank(const OrderRankReply& r);
    void ApplyCancelRank(int nTab, const CancelRankReply& r);
    void ApplyOrderQueue(const OrderQueueReply& r);
    void BuildQueueGrids();
    // Selects a tab as a click on its strip position would.
    void SelectTab(int nTab);
    // Shows the tab (0-6) and lights it in the strip, with nothing asked for:
    // the panel's next AddData asks for its rows.
    void ShowTab(int nTab);
    // The panorama: the order queues over the main view's client area; left
    // by the page (Esc), which lays the panel out again.
    void EnterPanorama();
    void LeavePanorama();
    int PanoramaSpotAt(CPoint pt) const;
    int RowAt(int y) const;
    // The rows of the ranking tab shown that open a stock, the left table's
    // before the right one's.
    CRect RowRect(int nRow) const override;
    // The stock key of a row of a table of the current tab; empty for none.
    CString RowKey(int nTable, int nRow) const;
    const RankTableLayout& Layout(int nTab, int nTable) const { return m_layouts[nTab][nTable]; }
    CSkinScrollBar& Bar(int nTab, int nTable);

    struct OrderRow
    {
        CString strName, strOrder, strTraded, strTurnover, strKey;
    };
    struct CancelGridRow
    {
        CString strName, strTime, strVolume, strPrice, strKey;
    };

public:
    int m_nCurTab = L2_TAB_QUEUE;
    int m_nFirstTab = 0;
    int m_nVisibleTabs = 7;
    int m_nSelectedPos = L2_TAB_QUEUE;
    int m_nClickedPos = -1;
    BOOL m_bOpen;
    DWORD m_dwDataID = 0;
    int m_nRowHeight = 17;
    int m_nRowsPerPage = 1;
    int m_nQueueRowHeight = 16;
    BOOL m_bPrice3 = FALSE;
    CString m_strReply;
    // The rankings.
    int m_nIndustries = 0;
    std::vector<OrderRow> m_orderSell, m_orderBuy;
    std::array<std::vector<CancelGridRow>, 2> m_cancelTotal, m_cancelNow;  // [0] sell, [1] buy
    int m_nCancelCount[2] = {};  // tabs 2 and 3
    BOOL m_bArrived[4] = {};
    int m_nSelRow[2] = {-1, -1};   // per table: the selected screen row
    int m_nSelPos[2] = {0, 0};     // the table's bar position at the selection
    BOOL m_bPressed = FALSE;
    // The order queues and their grids, [0] sell, [1] buy.
    COrderQueue m_queue[2];
    std::vector<QueueGridRow> m_grid[2];
    int m_nLevelStart[2][5] = {};
    BOOL m_bFrozen = FALSE;
    // Set from BeginReplay to EndReplay, with the newest best levels the
    // records hold taken at or before the replay time (none before the
    // first).
    BOOL m_bReplayMode = FALSE;
    OrderQueueSnapshot m_replaySnapshot;
    // The panorama mode and its two spots at the top of the order-queue
    // tab's halves (placed while that tab is current), and the hovered one.
    BOOL m_bPanorama = FALSE;
    CRect m_rcPanoramaSpots[2];
    int m_nHotSpot = -1;
    // Scroll bars: the industry bar, then left and right of tabs 1 to 4.
    CSkinScrollBar m_industryBar;
    CSkinScrollBar m_bars[4][2];
    CPictureBlock m_tabPictures[L2_RANK_TABS];
    CRect m_rcTabs[L2_RANK_TABS];
    // The strip's arrows and the fold and unfold buttons at its right end.
    CImageButton m_btnLeft, m_btnRight, m_btnFold, m_btnUnfold;
    CRect m_rcFoldSpot;
    std::array<std::array<RankTableLayout, 2>, 4> m_layouts;
    // The same with every caption whole and nothing else measured.
    std::array<std::array<RankTableLayout, 2>, 4> m_captionLayouts;
    // Made when the view's header face is too wide for the captions.
    CFont m_captionFace;
    // Every caption of every tab fits its column whole (a panel narrower
    // than the least face needs cuts some to whole characters).
    BOOL m_bCaptionsFit = FALSE;
    // The news block and the statistics block of tabs 5 and 6, made by the
    // application's view (NULL where it makes none).
    std::unique_ptr<CBlockBase> m_pNewsBlock;
    std::unique_ptr<CBlockBase> m_pPKTJblock;

private:
    // The tables' columns for the panel's rectangle, each caption whole in
    // the header face (CaptionFace).
    void LayoutTables();
    // The columns in proportion to the panel's width, captions not measured.
    void PlaceColumns();
    // A tab's tables with room for a four-character name and for the
    // widest figure the rows hold, where the captions leave it; FALSE when a
    // table has not.
    BOOL FitRowsOfTab(int nTab);
    // The figure columns' texts (the third column on) of every row of a
    // tab's table, as the rows show them.
    std::vector<std::vector<CString>> FigureRows(int nTab, int nTable) const;
    // What each shown column of a tab's table (laid out as t) needs for its
    // rows, measured on dc (the name in the face dc holds, where bNameInDC).
    std::vector<int> RowFloors(const RankTableLayout& t, int nTab, int nTable, CDC& dc, BOOL bNameInDC) const;
    // The face the headers are drawn in: the view's, or one lower in which
    // every caption fits.
    CFont* CaptionFace();
    void PlaceBars();
    // The rankings' scroll bars after a new page size.
    void FitBarsToRows();
    void DrawFrame(CDC* pDC, BOOL bErase);
    void DrawPanorama(CDC* pDC);
    void DrawSpots(CDC* pDC);
    void DrawStrip(CDC* pDC);
    void DrawContent(CDC* pDC);
    void DrawRankTab(CDC* pDC);
    void DrawQueueTab(CDC* pDC);
    void DrawQueueReplay(CDC* pDC);
    int QueueRowHeight(CDC* pDC) const;
    void DrawHeaders(CDC* pDC);
    void RelabelTabs();
    void Redraw();
    int SplitX() const;
};
