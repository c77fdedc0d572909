// The intraday (分时) chart of one stock or index for one trading day: 241
// minute records from today's cache file and the standing request 11113
// with its pushes, the quote line (11005), the Level-2 panes' requests, the
// replay of a recorded day; laid out as a column of panes on one time axis,
// with the price-query cursor and its read-outs.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "charts/draw/DrawToolBlock.h"
#include "charts/intraday/MinutePanes.h"
#include "charts/history/MinuteRecord.h"

class CQuoteCell;
struct ReviewRecord;
class CNewsListBlock;
class CNewsFlashDlg;

class CMinuteChartBlock : public CDrawToolBlock
{
public:
    CMinuteChartBlock();
    explicit CMinuteChartBlock(int nFullCode);
    ~CMinuteChartBlock() override;

    // -- block operations
    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    int KeyDown(UINT nChar) override;
    int OnKeyCode(CString) override { return FALSE; }
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetStockId(long nFullCode) override;
    int GetTipLines(int, int, std::vector<CString>*) override { return 0; }
    CString GetHintText() override { return CString(); }
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;
    // 32815 the replay bar, 32819 the end of a replay, 32820 the end of the
    // price query; the others are the tool host's.
    int OnCommand(UINT nID) override;
    int OnUpdateCommand(CCmdUI* pCmdUI) override;
    void ReplayTo(long nTime) override;
    void BeginReplay() override;
    void EndReplay() override;
    void ShowControlBars() override;

    // -- coordinates
    short XToIndex(int x) override;
    int IndexToX(short nIndex) override;
    int XToData(int x) override;
    int DataToX(int nKey) override;
    float YToPrice(int y) override;
    int PriceToY(float fPrice) override;
    BOOL CalcRegression(short nFirst, short nLast, float* pStart, float* pEnd, float* pMaxAbove,
                        float* pMaxBelow) override;
    CRect* GetPriceRect(CRect* pOut) override;
    void ShowRangeStat(const CRect* pRange) override;

    virtual void SetDate(long nDate);

    void SetShowNewsIcons(BOOL bShow) { m_bNewsIcons = bShow; }
    // Today's news of the stock as icons on the time axis (pre-open, lunch
    // and after-close news in one icon each), and the popup of an icon.
    void DrawNewsIcons(CDC* pDC);
    void ShowNewsFlash(int x, int y);
    void HideNewsFlash();
    void UpdateDataKind();
    void RequestQuoteLine();
    void ReadQuoteLine();
    void CancelQuoteLine();
    // The request of the lower pane shown (大单流向, 分时DDX, BBD), if any.
    void RequestLowerPaneFlow();
    // Empties the flow panes when what they hold is another stock's or day's.
    void ForgetOtherFlow();
    int m_nFlowStock = -1;
    int m_nFlowDate = 0;
    // This chart stands the 大单流向 request (serial 5019, every chart's).
    BOOL m_bBigOrderFlowAsked = FALSE;
    void RequestBigOrderFlow();
    void RequestDdx();
    void RequestBbd();
    void CancelBigOrderFlow();
    void CancelDdx();
    void CancelBbd();
    void OnMinutesChanged(int nFirst, int nEnd, BOOL bDraw);
    BOOL UpdateRanges(int nFirst, int nEnd);
    BOOL UpdateLowerPane(int nFirst, int nEnd);
    void ResetData();
    // Takes a minute reply (the body of 11113): TRUE when it was the chart's.
    BOOL TakeMinuteReply(const BYTE* pBody, int nLength, BOOL bDraw);
    // A minute reply during a replay: the day's minutes the replay draws on.
    void TakeReplayMinutes(const BYTE* pBody, int nLength);
    // Stands the minute request 11113 (full code, data kind, date).
    void RequestMinutes();
    // The lower pane of the layout (NULL for none).
    CMinutePane* LowerPane();
    // Switches the layout mode (a menu choice or Home/End).
    void SwitchLayout(short nLayout, BOOL bMenuChoice);
    void DrawCursorLines(CDC* pDC);
    void DrawCursorTitles(CDC* pDC);
    // Moves the cursor: erases the old lines, draws the new ones and the
    // titles when the minute changed.
    void MoveCursor(short nMinute, int y);
    void LeavePriceQuery(BOOL bKeepWindow);
    // The view's time tip and value tip for the pointer inside the chart.
    void ShowCursorTips(CPoint pt);
    // The value tip's text of the pane under the point; empty for none.
    CString FormatValueAt(CPoint pt);
    // The menu items that depend on the chart's stock (Level-2 layouts, the
    // sector's stock list).
    void AppendStockMenuItems(CMenuEx* pMenu, class CGoods* pStock);
    // The stock of the chart, NULL when the table lacks it.
    class CGoods* GetStock() const;

public:
    int m_bNewsHover = 0;
    int m_nNewsTextUnits = 0;
    CRect m_rcIcon;
    CRect m_rcNewsList;
    CRect m_rcHotIcon;
    std::unique_ptr<CNewsListBlock> m_pNewsList;
    // The news of the icon the popup shows, and the popup.
    std::unique_ptr<CNewsListBlock> m_pNewsFlashList;
    std::unique_ptr<CNewsFlashDlg> m_pNewsFlash;
    CRect m_rcNewsHot;
    std::vector<CRect> m_iconRects;
    std::vector<CString> m_iconTimes;
    int m_nHotIcon = 0;
    int m_bNewsListShown = 0;
    int m_bFrame = 0;
    int m_bRightAxis = 1;
    int m_bTimeAxis = 1;
    int m_bNewsIcons = 0;
    short m_nLayoutMode = 0;
    short m_nDataKind = 0;
    float m_fPrevClose = 1.0f;
    float m_fHigh = 1.1f;
    float m_fLow = 0.9f;
    float m_fAvgVolume = 0;
    short m_nMinuteCount = 0;
    short m_nCursor = -1;
    int m_nCursorY = -1;
    std::unique_ptr<MinuteRecord[]> m_pMinutes;
    std::vector<std::unique_ptr<CQuoteCell>> m_quoteCells;
    int m_nDate = 0;
    CRect m_rcChart;
    CMinutePricePane m_pricePane;
    CMinuteVolumePane m_volumePane;
    CBuySellForcePane m_forcePane;
    CBigOrderFlowPane m_bigOrderPane;
    COrderRatioPane m_ratioPane;
    CMinuteDdxPane m_ddxPane;
    CIndexBbdPane m_bbdPane;
    int m_bThreeDecimals = 0;
    int m_bKind1Sent = 0;
    short m_nSlots = MINUTE_SLOTS;
    int m_bPriceQuery = 0;
    DWORD m_dwDataID = 0;
    DWORD m_dwQuoteID = 0;
    DWORD m_dwDdxID = 0;
    DWORD m_dwBbdID = 0;
    // The fresh flag: the next reply restarts the series.
    BOOL m_bFresh = FALSE;
    // Interactive (the page's main chart): clicks enter the price query.
    BOOL m_bInteractive = TRUE;
    // The last mouse point, for keys that move the cursor with it.
    CPoint m_ptMouse{-1, -1};
    // The replay: today's minutes as the server sends them (the replay shows
    // those finished by its clock; the client's records stand for the
    // running minute and for minutes the server's lack) and their previous
    // close.
    std::vector<MinuteRecord> m_replayBase;
    float m_fReplayPrevClose = 0;
    float m_fReplayAvgVolume = 0;
    // The moment the replay's last step showed (HHMMSS) and the minutes
    // finished by it that the chart shows.
    long m_nReplayMoment = 0;
    int m_nReplayFinished = 0;
    // The day up to the last step's moment from the records and the
    // server's minutes.
    void ShowReplayMoment(std::span<const ReviewRecord> records);
    // How many of the server's minutes are finished: the leading minutes of
    // the base that the server sent after each had ended. A reply that
    // starts past them (the standing request's push, sent before the server
    // read the request asked again at the replay's start, after a base taken
    // from fewer minutes) leaves the minutes between it and them unsent: they
    // stay the records'.
    int ReplayBaseDone() const { return m_nReplayBaseDone; }
    int m_nReplayBaseDone = 0;
    // The minutes the lower pane's figures show: during a replay those
    // finished by its moment, otherwise every one shown.
    int FlowMinutes() const { return m_bReplay ? m_nReplayFinished : MINUTE_SLOTS; }
    // Whether a replay has anything of the shown day to show: today's
    // minutes or the client's records of the stock.
    BOOL HasReplayDay();
    // The chart the replay bar floats beside: while the bar shows, its panes
    // and axes stop short of a strip at its right that holds the bar, so the
    // bar covers none of the figures it replays.
    BOOL m_bReplayBarRoom = FALSE;
    int m_nReplayBarRoom = 0;
    // The right end of the axes' labels: the chart's right edge, short of
    // the replay bar's strip.
    int AxisRight() const { return m_rect.right - m_nReplayBarRoom; }
    // The strip (view coordinates) for a bar of the size, from under the
    // quote line to the chart's foot.
    CRect ReplayBarStrip(const CSize& sizeBar) const;

private:
    void Construct(int nFullCode);
    void DrawTimeAxis(CDC* pDC, BOOL bErase);
    CMinutePane* PaneAt(CPoint pt);
    double SlotWidth() const;
    CRect ReplayBarStripOnScreen(class CBlockHost* pHost) const;
};
