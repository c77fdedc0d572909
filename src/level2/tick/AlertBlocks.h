// The two lists of the quote server's unusual-movement events (request
// 30019): the "异动精灵" list of its popup dialog, and the big-order event
// list of the single-stock page's side panel and of the index ticker strip.
#pragma once

#include <memory>
#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/SkinScrollBar.h"
#include "controls/Picture.h"
#include "level2/tick/AlertEvents.h"
#include "platform/Dialog.h"
#include "platform/GdiObjects.h"

class CWnd;

// Sends the standing request 30019 of a block: the visible rows as the body.
void SendAlertRequest(DWORD dwSerial, short nVisibleRows);
// The rows a replay asks for: the day's events, as many as a reply holds.
constexpr short ALERT_DAY_ROWS = 1000;

// One event of the unusual-movement list.
struct AnomalyRow
{
    CRect m_rect;
    int m_bSelected = 0;
    DWORD m_dwTime = 0;
    CString m_strCode;
    CString m_strName;
    CString m_strEvent;
    short m_nEventCode = 0;
    int m_bUp = 0;
    DWORD m_dwValue = 0;
};

class CAnomalyBlock : public CBlockBase
{
public:
    CAnomalyBlock();
    ~CAnomalyBlock() override;

    void Init() override;
    void SetRect(int left, int top, int right, int bottom) override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void AddData() override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    // The rows the list drew last, top to bottom.
    CRect RowRect(int nRow) const override;
    void OnTimer() override {}
    // Takes a reply of request 30019; the view calls it after every reply.
    virtual void ProcessData();
    BOOL IsNewRow(const AnomalyRow& row) const;
    // Redraws into the owner window.
    void Redraw();

    CWnd* m_pOwner = nullptr;  // the dialog
    int m_bShown = 0;
    CString m_strSelectedCode;
    CDrawnPicture m_closeImage, m_upIcon, m_downIcon;
    CRect m_rcClose;
    int m_nStripHeight = 25;
    CFont m_font;
    std::vector<std::unique_ptr<AnomalyRow>> m_rows;
    short m_nRowHeight = 25;
    CSkinScrollBar m_scrollBar;
    int m_nRowCount = 0;
    int m_bScrollHeld = 0;
    int m_nReceived = 0;
    DWORD m_dwDataID = 0;
    short m_nVisibleRows = 1;
    // Set when the close box was released: the dialog hides itself.
    BOOL m_bCloseRequested = FALSE;
};

// The popup of the unusual-movement list: no caption, dragged by its title
// strip, hidden by the close box.
class CAnomalyDlg : public CDialog
{
public:
    explicit CAnomalyDlg(CWnd* pParent = nullptr);

    CAnomalyBlock m_block;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnCancel() override;
    // The window has no keys of its own but Escape (which closes it): the
    // others go to the main view, Enter included.
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    BOOL m_bDragging = FALSE;
    CPoint m_ptDrag;
};

// One event of the big-order list.
struct BigOrderAlertEntry
{
    DWORD m_dwValue = 0;
    DWORD m_dwTime = 0;
    CRect m_rect;
    int m_bSelected = 0;
    int m_nFullCode = 0;
};

enum : int {
    BIG_ORDER_LIST_MODE = 0,
    BIG_ORDER_COMPACT_MODE = 1,
};

class CBigOrderAlertBlock : public CBlockBase
{
public:
    CBigOrderAlertBlock();
    ~CBigOrderAlertBlock() override;

    void Init() override;
    void SetRect(int left, int top, int right, int bottom) override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void LButtonDblClk(CPoint pt) override;
    // The events the block drew last: the page's rows in the list, the
    // bands of the strip.
    CRect RowRect(int nRow) const override;
    void OnTimer() override {}
    // The day's events stand through a replay: the list shows those of its
    // moment and before, as the live list showed them then.
    void BeginReplay() override;
    void ReplayTo(long nTime) override;
    void EndReplay() override;
    // The text of the code; sets the current side for 101..131.
    const char* GetEventText(int nCode);
    void Redraw(BOOL bErase);

    std::vector<std::unique_ptr<BigOrderAlertEntry>> m_events;
    std::vector<BigOrderAlertEntry*> m_shown;
    DWORD m_dwDataID = 0;
    short m_nVisibleRows = 0;
    CSkinScrollBar m_scrollBar;
    CRect m_rcCaption;
    int m_nLineHeight = 16;
    int m_nEventCount = 0;
    int m_nFirst = 0;
    int m_bScrollHeld = 0;
    int m_nSide = ALERT_SIDE_NONE;
    CDrawnPicture m_upIcon, m_downIcon;
    int m_nMode = BIG_ORDER_LIST_MODE;
    // During a replay: the day's events so far and the moment shown (HHMMSS,
    // 0 before its first record).
    std::vector<AlertEvent> m_dayEvents;
    long m_nReplayMoment = 0;
    int m_nNarrowWidth = 200;
    // The rows of a list no wider than that: a smaller face, so a stock's
    // name fits between its time and the longest event.
    CFont m_fontNarrow;

private:
    // Appends the events taken at or before nUpTo and scrolls to the newest
    // unless the scroll bar is held.
    void TakeEvents(const std::vector<AlertEvent>& events, long nUpTo);
    // The list of a replay's moment from the day's events.
    void ShowReplayEvents(BOOL bDraw);
    void DrawList(CDC* pDC);
    void DrawCompact(CDC* pDC);
    // The texts of one entry in its rectangle: the time in the form
    // nTimeForm (2 hours, minutes and seconds, 1 minutes and seconds, 0 no
    // time), the name, the icon (bIcon; its box nIconFrom to nIconTo left of
    // the event text) and the event text.
    void DrawEntry(CDC* pDC, BigOrderAlertEntry& e, const CRect& rc, int nInset, int nTimeForm, int nIconFrom,
                   int nIconTo, BOOL bIcon);
    // The row width the entry needs to show its name whole in that form, in
    // the font selected; 0 for a stock the table does not know.
    int RowNeed(CDC* pDC, const BigOrderAlertEntry& e, int nInset, int nTimeForm, int nIconFrom, BOOL bIcon);
};

// Opens the chart page of a stock as the view's screen 8.
void OpenStockChartPage(int nFullCode);
