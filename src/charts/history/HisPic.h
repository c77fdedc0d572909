// The K-line (history) chart: one stock in one of nine periods, drawn as a
// stack of indicator sub-charts over one bar series, with a date axis and a
// period strip. It holds the raw bars by the server's bar index, the market
// index's bars, the ex-rights records and the adjusted bars that everything
// draws and computes from; the ten calculators and the sub-charts'
// indicators are evaluated by the formula code over the adjusted bars.
#pragma once

#include <memory>
#include <vector>

#include "charts/history/BarRuns.h"
#include "charts/history/ChipDistribution.h"
#include "charts/history/KLineSettings.h"
#include "charts/draw/DrawToolBlock.h"
#include "data/BarFile.h"
#include "data/ExRight.h"
#include "data/ExRightsWatcher.h"
#include "data/NewsTitle.h"
#include "formula/DdxCalc.h"
#include "formula/FormulaList.h"
#include "formula/DdyCalc.h"
#include "formula/DplxCalc.h"
#include "formula/GzzbCalc.h"
#include "formula/NdbCalc.h"
#include "formula/PellanLineCalc.h"
#include "formula/SmxCalc.h"
#include "formula/TwrCalc.h"
#include "formula/VolPriceFlowCalc.h"
#include "formula/XdtCalc.h"

class CGoods;
class CReadoutFollower;
class CSockData;
class CTechPic;
class CDragLineTracker;

// Messages of the K-line chart's requests and replies.
enum : WORD {
    MSG_INDEX_BARS = 11103,
    MSG_INDEX_BARS_REPLY = 11104,
    MSG_STOCK_BARS = 11106,
    MSG_STOCK_BARS_REPLY = 11107,
    MSG_HEADLINES = 11117,
    MSG_HEADLINES_REPLY = 11118,
};

// Chart periods.
enum : short {
    PERIOD_DAY = 1,
    PERIOD_WEEK = 2,
    PERIOD_MONTH = 3,
    PERIOD_QUARTER = 4,
    PERIOD_YEAR = 5,
    PERIOD_MIN5 = 6,
    PERIOD_MIN15 = 7,
    PERIOD_MIN30 = 8,
    PERIOD_MIN60 = 9,
};

// The fixed part of a bar reply (11107 and 11104) and its entries, read from
// a received body; every count is bounded by the body's length.
struct BarReplyHeader
{
    int nFullCode = 0;
    short nPeriod = 0;
    int nPreClose = 0;     // x 1000 (11107); the unused value of 11104
    BYTE bIncremental = 0;
    short nTotal = 0;
    short nFirst = 0;
    short nCount = 0;      // entries present in the body (at most the count sent)
};
// 11107: entries of 48 bytes; FALSE when the header is cut short.
BOOL DecodeStockBarReply(const BYTE* pBody, int nLength, BarReplyHeader& head, std::vector<BarRecord>& bars,
                         std::vector<int32_t>& lastValues);
// 11104: entries of 32 bytes.
BOOL DecodeIndexBarReply(const BYTE* pBody, int nLength, BarReplyHeader& head, std::vector<BarRecord>& bars);
// 11118: the headlines of one code: kind, code text, total, first and the
// entries present. Titles are cut to 255 bytes on a character boundary.
struct ChartHeadlineReply
{
    short nKind = 0;
    CString strCode;
    short nTotal = 0;
    short nFirst = 0;
    std::vector<NewsTitleRecord> items;
};
BOOL DecodeChartHeadlineReply(const BYTE* pBody, int nLength, ChartHeadlineReply& reply);

// The period's name ("日线" ... "60分钟"), "Error" for any other value.
CString GetPeriodName(short nPeriod);
// Whether two record dates fall into the same bar of the period.
BOOL IsSamePeriodOf(short nPeriod, int nDateA, int nDateB);
// The local merge of file records into bars of the period: records of one
// period join the bar before them. bStock also takes the DDX values.
int MergeFileRecords(short nPeriod, const BarFileRecord* pRecords, int nCount, BarRecord* pBars, int nCapacity,
                     BOOL bStock);
// The day (YYYYMMDD) a bar of the period belongs to: a day to year bar's own
// date (a longer bar is dated by the last day of its period), a minute bar's
// MMDDhhmm put in a year by nKeyDate (GetMinuteKeyDate). Every comparison of
// a bar with a day goes through it.
int BarDayDate(short nPeriod, int nBarDate, int nKeyDate);
// The bar of [nFirst, nEnd) (ascending) at which an ex-rights event of day
// nDate takes effect: the first bar on or after that day, whatever the
// period; nEnd when every bar lies before it. The chart's mark, 前复权 and
// 后复权, near and far back, all place an event so.
int ExRightBarIndex(const BarRecord* pBars, int nFirst, int nEnd, short nPeriod, int nDate, int nKeyDate);
// Ex-rights adjustment of bars [r, e) of the period in mode 1 (前复权) or 2
// (后复权), in place over a copy of the raw bars; each event of the stock
// nCode applies once, at its bar (ExRightBarIndex). In mode 1 the events
// after the range's last dated bar up to day nLaterTo (bars not held between
// it and the newest bar) apply to the whole range too; in mode 2, with
// nEarlierFrom 0 or more (the day of the history's first bar, 0 when that
// bar is not held), the events after that day up to the range's first bar.
void AdjustBars(const BarRecord* pRaw, BarRecord* pAdj, int r, int e, int nMode, const CExRightArray& exRights,
                int nCode, short nPeriod, int nLaterTo = 0, int nEarlierFrom = -1);

class CHisPic : public CDrawToolBlock, public CExRightsWatcher
{
public:
    CHisPic();
    ~CHisPic() override;

    // -- block operations
    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    // Taken off for good: it follows no change of the panes any more.
    void OnRetire() override;
    // Periods ("08", "91".."99"), price-pane kinds (K, B, P, W, S), the
    // panels ("ZNZ", "CHLK"), the ex-rights mode ("CQ"), the indicator
    // package ("09"); any other non-numeric code names an indicator.
    int OnKeyCode(CString strCode) override;
    void LButtonUp(CPoint pt) override;
    void LButtonDown(CPoint pt) override;
    void RButtonDown(CPoint pt) override;
    void RButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    // The view's second tick: an answer that has been quiet for two ticks
    // while the window still lacks bars is given up and asked again (its
    // last message was overwritten by another of its own, read out of order).
    void OnTimer() override;
    void SetStockId(long nFullCode) override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;
    int OnCommand(UINT nID) override;
    int OnUpdateCommand(CCmdUI* pCmdUI) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    CString GetHintText() override { return CString(); }
    // The formula list changed (texts, parameters): every pane set up again
    // from it and the indicators computed again.
    void OnFormulasChanged();
    // The same, then drawn when the chart is on the screen.
    void FollowFormulas();
    // The ex-rights table changed (除权管理, a download): the stock's events
    // read again and, when they differ, the marks, the adjusted prices and
    // the read-outs made again at once, on the screen or kept for Back.
    void OnExRightsChanged() override;
    // The cursor mode's price-query bar and the drawing tools' bar, when a
    // size change of the frame or another window took them away.
    void ShowControlBars() override;
    // An indicator renamed (from a sub-chart or the formula platform), once
    // the formula list holds it by its new name: the stacks saved in the
    // settings, the built-in stack's names (the volume pane's VOLName), the
    // stock page's indicator buttons (Group\DefaultZB.txt) and the formula
    // file take the new name, then it is announced (STORED_FORMULAS with an
    // IndicatorRename) to every chart and bar that shows it, wherever they
    // are shown. A write that fails is told at once and what
    // was written is put back: FALSE, nothing renamed, and the caller puts
    // the list back.
    static BOOL RenameIndicator(const CString& strOld, const CString& strNew);
    // The indicator of the built-in stack's sub-chart i (1..6): its built-in
    // name ("VOL" for the volume pane), or the name it was renamed to.
    static CString DefaultChartIndicator(int i);
    // "" with fewer than two sub-charts, else the last one's indicator.
    CString GetLastChartIndicator() const;
    // Inside the price pane below its title row.
    BOOL HitTestSubChartTitle(int x, int y) const;

    // -- coordinates
    short XToIndex(int x) override;
    int IndexToX(short nIndex) override;
    int XToData(int x) override;
    int DataToX(int nKey) override;
    // The x of an ex-rights record's mark: the first bar on or after its date
    // (a record of a weekend or a holiday marks the next trading day), when
    // that bar is drawn; FALSE otherwise.
    BOOL ExRightsMarkX(int nDate, int* pX);
    float YToPrice(int y) override;
    int PriceToY(float fPrice) override;
    BOOL CalcRegression(short nFirst, short nLast, float* pStart, float* pEnd, float* pMaxAbove,
                        float* pMaxBelow) override;
    CRect* GetPriceRect(CRect* pOut) override;
    void ShowRangeStat(const CRect* pRange) override;
    int GetToolFileIndex() override { return m_nPeriod; }
    // The bars on the screen: those of the window that are drawn.
    int FirstDrawnBar() const;
    int EndDrawnBar() const;
    // The bar every read-out shows (the sub-charts' titles, the price-query
    // bar, the chip and signal panels): the cross-hair's bar while one is
    // shown on a drawn bar, the newest bar drawn while it stands in the
    // empty slots after it, else the last bar drawn; -1 when none is drawn
    // (a cross-hair on a bar that has not come included).
    short ReadoutBar() const;

    // -- the chart's own
    virtual double GetBarWidth() const;
    virtual void RequestNews();
    virtual void CancelNews();
    virtual void OnNewsData(BOOL bDraw);
    // Deletes every sub-chart; nothing is written.
    void ClearCharts();
    // Builds the sub-charts from the stack the user keeps (bDefault: the
    // built-in set) for the count m_nChartNum.
    virtual void LoadSettings(BOOL bDefault);
    // The kind and the count as the user keeps them (the compact chart
    // keeps its own).
    virtual void ReadKindAndCount();
    // The chart's own stack and kind, as it would be kept.
    KLineStackSetting StackSetting() const;
    // The user changed this chart's panes or kind: they become the stack
    // every K-line chart shows; FALSE when not kept (the compact chart's and
    // the built-in set's are their own, or the write failed and was told).
    BOOL StoreStack();
    virtual BOOL StoresStack() const { return !m_bDefaultCharts; }
    // The user changed the panes on another chart: this one shows them.
    void FollowStoredStack();
    // The sub-charts built again from the settings, laid out, computed and
    // drawn.
    void RebuildPanes();
    virtual void LayoutSubCharts();

    void ResetBars();
    // Keeps ten empty bar slots after the newest bar of the window.
    void FitRightBlank();
    // A screen of more bars than the history holds (zoomed out before a
    // period or stock change) narrowed to the history, not below the
    // starting screen.
    void FitVisibleToHistory();
    static constexpr short kDefaultVisible = 100;
    void ResetIndexBars();
    BOOL GrowBars();
    BOOL GrowIndexBars();
    void RequestIndexBars();
    // Reads an 11104 reply; TRUE when it brought index bars of days the
    // chart computes (its indicators read the index).
    BOOL OnIndexBarsData();
    BOOL IsSamePeriod(int nDateA, int nDateB) const { return IsSamePeriodOf(m_nPeriod, nDateA, nDateB); }
    void UpdateWanted();
    void Recalc(short nFirst, short nEnd, BOOL bForce, BOOL bDraw);
    // Rebuilds the adjusted prices of the bars drawn (a part of Recalc).
    void AdjustDrawnBars();
    // The bar at the history's start (后复权 over every bar) or newest end
    // (前复权 of bars before the newest) whose day tells whether an event
    // moves the drawn bars, when it is not held; -1 when none is needed.
    int MissingEdgeBar() const;
    // Asks for that bar, once for a history of so many bars.
    void RequestEdgeBar();
    // While that bar is coming the adjusted prices of the bars drawn are not
    // known: no bar, line, scale or read-out is drawn from them, and the
    // price pane says that the chart waits for the server.
    BOOL IsAdjustAwaited() const { return m_edgeWait.IsWaiting(); }
    BOOL CalcAll(short nFirst, short nEnd);
    void RecalcValueRanges();
    void ClampVisibleRange();
    void DrawDateAxis(CDC* pDC, BOOL bErase);
    void DrawPeriodButtons(CDC* pDC);
    void DrawAllTitles(CDC* pDC);
    void DrawAllCursorLines(CDC* pDC);
    void EraseAllCursorLines(CDC* pDC);
    // The panes naming strOld name strNew, their indicator found again and
    // computed, drawn when the chart is on the screen.
    void RenamePanes(const CString& strOld, const CString& strNew);
    // Changes the period: bars reset, settings kept, new request.
    void SetPeriod(short nPeriod);
    // Changes the ex-rights mode 0..2 and recalculates.
    void SetAdjustMode(int nMode);
    // Makes the pane the selected sub-chart and gives it the indicator as a
    // choice from its menu's formula list would; FALSE when the pane is not
    // one of this chart's or the formula list has no such indicator.
    BOOL ChooseIndicatorOn(CTechPic* pPane, const CString& strName);
    // The overlay command of an indicator name.
    static int OverlayCommandOf(const CString& strName);
    // The stock record of the chart, NULL when the table lacks it.
    CGoods* GetStock() const;
    // The calculators' series bound into an indicator copy.
    void BindSeries(class CIndicatorDef& def) const;
    // The chip distribution at the cursor (or newest) bar; TRUE when it
    // changed.
    BOOL CalcChipDistribution(BOOL bForce);
    BOOL GetChipShareAt(float fPrice, float* pPrice, float* pShare) const;
    void DrawChipPanel(CDC* pDC, BOOL bErase);
    void DrawSignalPanel(CDC* pDC, BOOL bErase);
    // Moves the cross-hair to a bar (−1 off) and redraws its lines and titles.
    void MoveCursor(short nBar, int y);
    // Leaves cursor mode and takes the lines off the screen.
    void EndCursorMode();
    // Shows the quote information bar when hidden and hands it the cursor
    // bar (the newest bar without one), so it never shows an empty record.
    void ShowQuoteInfoBar();

    // Held over a handler of the user's input: when the chart's panes or
    // kind differ after it, the change is stored (StoreStack). Nested
    // handlers store once, at the outermost.
    class CStackChange
    {
    public:
        explicit CStackChange(CHisPic* pChart);
        ~CStackChange();
        CStackChange(const CStackChange&) = delete;
        CStackChange& operator=(const CStackChange&) = delete;

    private:
        CHisPic* m_pChart;
        KLineStackSetting m_before;
    };

public:
    std::vector<NewsTitleRecord> m_pNews;
    short m_nNewsCount = -1;
    DWORD m_dwNewsDataID = 0;
    BOOL m_bNewsFromList = FALSE;
    BOOL m_bIndexBarsLocal = FALSE;
    int m_nRightBlank = 0;
    BOOL m_bRightBlankSet = FALSE;
    BOOL m_bDefaultCharts = FALSE;
    float m_fPreClose = 1.0f;
    BOOL m_bThreeDecimals = FALSE;
    short m_nPeriod = PERIOD_DAY;
    std::unique_ptr<BarRecord[]> m_pBars;
    std::unique_ptr<BarRecord[]> m_pIndexBars;
    std::unique_ptr<BarRecord[]> m_pAdjBars;
    short m_nBarCapacity = 0;
    short m_nIndexCapacity = 0;
    short m_nBarCount = -1;
    short m_nIndexCount = -1;
    signed char m_nAdjustMode = 0;
    CExRightArray m_exRights;
    // The bars drawn and computed: the held run the window shows (the one
    // sharing the most bars with it). They change only with a Recalc.
    short m_nDataFirst = 0;
    short m_nDataEnd = 0;
    // Every bar that came, wherever it lies, and the index bars beside them.
    CBarRuns m_heldBars;
    CBarRuns m_heldIndexBars;
    // The history-news lists swapped in when the chart last looked: a later
    // one is drawn on the tick.
    unsigned m_nHistoryNewsSeen = 0;
    // The indicator inputs (CDataTables::GetIndicatorInputs: today's market
    // counts among them) the last calculation read.
    unsigned m_nCalcInputs = 0;
    // The answers of the 11106 and 11103 requests last sent, still coming.
    CBarAnswerWait m_barsWait;
    CBarAnswerWait m_indexWait;
    // The serial of the 11106 request of one bar at the history's either
    // end, and the bar and bar count last asked for (-1: none).
    DWORD m_dwEdgeDataID = 0;
    short m_nEdgeAsked = -1;
    short m_nEdgeAskedTotal = -1;
    // Its answer, still coming: the adjusted bars are not drawn meanwhile
    // (IsAdjustAwaited).
    CBarAnswerWait m_edgeWait;
    // The end of the window's missing bars when they were last asked for,
    // and the skip and count of the index bars last asked for (-1: none
    // since AddData).
    short m_nAskedEnd = -1;
    int m_nIndexAskedSkip = -1;
    int m_nIndexAskedCount = -1;
    short m_nFirstVisible = 0;
    short m_nEndVisible = 0;
    BOOL m_bCursor = FALSE;
    short m_nCursorBar = -1;
    int m_nCursorY = -1;
    int m_nKLineType = 1;
    CPellanLineCalc m_pellanCalc;
    CTwrCalc m_twrCalc;
    CVolPriceFlowCalc m_flowCalc;
    CDplxCalc m_dplxCalc;
    CGzzbCalc m_gzzbCalc;
    CNdbCalc m_ndbCalc;
    CXdtCalc m_xdtCalc;
    CSmxCalc m_smxCalc;
    CDdxCalc m_ddxCalc;
    CDdyCalc m_ddyCalc;
    BOOL m_bChipDist = FALSE;
    BOOL m_bChipForce = FALSE;
    BOOL m_bChipText = FALSE;
    std::vector<ChipBucket> m_chips;
    short m_nChipBar = 0;  // CHIP_BAR_NONE: not computed for the bars held
    int32_t m_nChipMax = 1;
    ChipStats m_chipStats;
    BOOL m_bSignalPanel = FALSE;
    BOOL m_bAdjustAll = TRUE;
    CString m_strIndexSignal = "大盘Pellan凌空";
    CString m_strStockSignal = "个股Pellan凌空";
    int m_nChartNum = 4;
    short m_nVisible = kDefaultVisible;
    // Retired: freed once the handlers under way have returned.
    BOOL m_bRetired = FALSE;
    // The CStackChange scopes open.
    int m_nStackChanges = 0;
    // The sub-chart under the last right-click; not owned.
    CTechPic* m_pMenuChart = nullptr;
    // The Space cycle of the price pane's drawing.
    CString m_strOwnIndicator;
    int m_nOwnKind = 0;
    BOOL m_bFirstSpace = TRUE;
    BOOL m_bOwnIsOverlay = FALSE;
    short m_nSpaceState = 0;
    std::vector<CTechPic*> m_charts;
    CRect m_rcDateAxis;
    CRect m_rcCharts;
    std::vector<std::unique_ptr<CDragLineTracker>> m_dragLines;
    int m_nDragLine = -1;
    // The border drag was begun by the right button; the buttons pressed
    // since it began (1 left, 2 right), whose releases are the drag's.
    BOOL m_bRightDrag = FALSE;
    int m_nDragButtons = 0;
    short m_nWanted = 100;
    DWORD m_dwDataID = 0;
    DWORD m_dwIndexDataID = 0;
    BOOL m_bRangeStat = FALSE;
    BOOL m_bMouseOutside = FALSE;
    CPoint m_ptLastMouse;
    CRect m_rcMinuteButton;
    CRect m_rcDayButton;
    CRect m_rcMinuteItems[4];
    CRect m_rcMinuteList;
    CRect m_rcMinuteButton2;
    int m_nHotItem = -1;
    BOOL m_bMinuteListOpen = FALSE;
    int m_nCharWidth = 12;
    BOOL m_bDateTip = FALSE;
    int m_nInitStock = -1;
    BOOL m_bLocalData = FALSE;
    // The page that shows the chart, NULL when it fills the screen alone.
    CBlockBase* m_pHostPage = nullptr;
    // What shows the read-out bar outside the chart (the page's chip tab).
    CReadoutFollower* m_pReadoutFollower = nullptr;
    // Where the cursor keys put the pointer, oldest first: the moves those
    // placements bring are the keys' own, not the user's.
    std::vector<CPoint> m_pointerPlaced;

protected:
    // The date axis and the sub-charts' area of the block rectangle.
    void LayoutAreas(int left, int top, int right, int bottom);
    // The sub-chart i (1-based) of the built-in or configured stack.
    CTechPic* MakeSubChart(int i, const CString& strIndicator, int nWeight, BOOL bMain);
    // Writes the bars [nFirst, nEnd) that came to the stock's bar file.
    void WriteBackBars(int nFirst, int nEnd);
    // Writes the 10-byte body of 11106 or 11103 and queues the record; the
    // bars skipped at the newest end are the window's and the count a
    // screen's and 125 more unless given.
    void SendBarRequest(CSockData* pData, WORD wType, int nFullCode, int nSkip = -1, int nCount = -1);
    // Takes a message of the window's answer (or a push) or of the bar of
    // the history's end asked for (bEdge); TRUE when it recalculated the
    // bars drawn in full.
    BOOL OnBarsMessage(CSockData* pData, BOOL bEdge, BOOL bDraw);
    // The smallest range holding every bar of the window not held.
    BOOL WindowLack(int* pFirst, int* pEnd) const;
    // Makes the held run that shares the most bars with the window the one
    // drawn; TRUE when the drawn bars changed (a Recalc must follow).
    BOOL SelectDrawnBars();
    // Asks for the bars the window lacks unless the answer coming brings
    // them; without bAgain not twice for the same end (the server has none
    // there). TRUE when asked.
    BOOL RequestWindowBars(BOOL bAgain);
    // The smallest range of held bars [nFirst, nEnd) whose days the held
    // index bars do not reach.
    BOOL FindIndexLack(int nFirst, int nEnd, int* pFirst, int* pEnd) const;
    // Asks for the index bars of held days that lack them, the drawn bars'
    // first, once the index answer coming is in.
    void RequestIndexLack(BOOL bAgain);
    void ReadLocalBars();
    // The stock's events as the table holds them now (none for an index);
    // TRUE when they differ from those the chart held.
    BOOL ReadExRights();
    // The window moved: its held bars are drawn and the rest asked for.
    void CheckWindowChange();
    // A press on a border between sub-charts starts its drag and takes the
    // view's mouse capture; TRUE then, and for a press of either button while
    // a drag runs, which is the drag's.
    BOOL BeginBorderDrag(CPoint pt, BOOL bRight);
    // The release of a button pressed for a border drag (TRUE then): the
    // button that began the drag ends it; the other's release is the drag's
    // too, even after the drag ended.
    BOOL EndBorderDrag(BOOL bRight);
    // A button of the drag is up; with none left the view's mouse capture,
    // taken when the drag began, is given back.
    void ReleaseDragButton(int nButton);
    // A press inside a sub-chart goes to the drawing-tool host.
    void ToolButtonDown(CPoint pt, BOOL bRight);
    // -- keys (HisPicInput.cpp)
    int SpaceCycle();
    // A formula chosen by hand on a pane: the Space cycle starts afresh.
    void ResetSpaceCycle(CTechPic* pPane);
    void CtrlScroll(UINT nChar);
    void ZoomKey(BOOL bIn);
    void CursorKey(UINT nChar);
    void StartCursorKey(UINT nChar);
    // Moves the mouse pointer to the cursor's bar, keeping its height, which
    // becomes the cursor's y.
    void PointAtCursor();
    void CycleLastIndicator(BOOL bBack);
    int TakeIndicatorCode(const CString& strCode);
    // Cursor lines, titles and the panels that follow the cursor.
    void RefreshCursor(CDC* pDC);
    // The read-outs drawn again for ReadoutBar: titles (and with the price
    // pane's the price-query bar), the chip and signal panels; the chips are
    // computed again only with bChips (mouse moves leave them to keys and
    // clicks, a computation costing more than a move).
    void RefreshReadouts(CDC* pDC, BOOL bChips = TRUE);
    // The panels beside the chart switched on or off.
    void LayoutPanels();
    // The page's maximized layout toggled from a title row.
    void ToggleMaximize();
    // The cursor placed on bar n by a click.
    void StepCursorTo(short nBar, int y);
    // The bar the pointer at x names: the cross-hair's own on its line (bars
    // narrower than two pixels are drawn at an x another slot reads), else
    // the slot under it.
    short PointedBar(int x);
    // A move of the pointer to where a cursor key put it; the placements
    // before it are done with. Any other move ends them all.
    BOOL TakePlacedPointer(CPoint pt);
    // The read-outs' follower told, while the chart is on the screen.
    void TellReadoutFollower();
    // A click on the sub-charts: the cursor, or the maximize toggle of a
    // title row's end.
    void ClickSubCharts(CPoint pt);
    // The date and value labels on the axes: in cursor mode the cross-hair's
    // bar and height wherever the pointer is (none without a cross-hair),
    // else the bar and value under the pointer at pt; a label with nothing
    // to name is hidden.
    void ShowAxisTips(CPoint pt);
    // A move over the panes: a border or a tool dragged, the pointer's shape,
    // the cross-hair in cursor mode.
    void MouseMoveOnCharts(CPoint pt);
    // The labels after a change of scale or window: the cross-hair's again,
    // the pointer's hidden until it moves.
    void RefreshAxisTips();

    // The stored panes and formulas this chart follows, wherever it is shown;
    // last, so that watching ends before anything else of the chart goes.
    CStoreWatcher m_paneWatch{STORED_KLINE_PANES, [this](const StoreChange& change) {
                                  if (change.pFrom != this) FollowStoredStack();
                              }};
    CStoreWatcher m_formulaWatch{STORED_FORMULAS, [this](const StoreChange& change) {
                                     if (change.pFrom == this) return;
                                     // A rename changes names only: the panes of it follow.
                                     if (auto* p = static_cast<const IndicatorRename*>(change.pDetail))
                                         RenamePanes(p->strOld, p->strNew);
                                     else
                                         FollowFormulas();
                                 }};
};
