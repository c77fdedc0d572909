// What screen blocks need of the main view: its device context on the backing
// image, its fonts and character cells, the quote socket, the switch to
// another screen, the tab drawing, the sector-index names and the
// application's news list. The main view implements this and registers
// itself with SetBlockHost while it exists; with no host registered blocks
// draw nothing and send nothing.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/Rect.h"
#include "platform/WinTypes.h"

class CBlockBase;
class CDC;
class CFont;
class CNewsListBlock;
class CQuoteSocket;
class CWnd;
struct NewsTitleRecord;
struct SelectedGroupItem;

// Indexes into the view's font table (32 fonts, rebuilt with the size class).
enum : int {
    VIEW_FONT_BOLD_VALUE = 0,   // ARIAL 700
    VIEW_FONT_CAPTION = 1,      // ARIAL 400
    VIEW_FONT_NAME = 2,         // 宋体 400
    VIEW_FONT_PRICE = 7,        // Arial 400
    VIEW_FONT_VALUE = 16,       // ARIAL 400
    VIEW_FONT_ALT_NAME = 18,    // 楷体_GB2312 500
    VIEW_FONT_ALT_VALUE = 19,   // Times New Roman 500
    VIEW_FONT_ALT_VALUE2 = 20,  // Times New Roman 500, smaller
    VIEW_FONT_TAB = 26,         // 新宋体
    VIEW_FONT_THIN = 29,        // ARIAL 200
    VIEW_FONT_COUNT = 32,
};

// Screen ids of the main view (m_nScreen, m_nLastScreen).
enum : int {
    SCREEN_STOCK_LIST = 1,
    SCREEN_NEWS_TITLES = 2,
    SCREEN_RANK_TABLE = 4,
    SCREEN_STOCK_COMPOSITE = 5,
    SCREEN_TOP_LISTS = 6,
    SCREEN_MARKET_OVERVIEW = 7,
    SCREEN_STOCK_PAGE = 8,
    SCREEN_INDEX_PAGE = 9,
    SCREEN_MULTI_STOCK = 10,
    SCREEN_F10 = 11,
    SCREEN_BROADCAST = 13,
    SCREEN_STOCK_PICKER = 14,
    SCREEN_TRADE_DETAIL = 16,
    SCREEN_PRICE_TABLE = 17,
    SCREEN_HOME = 19,
    SCREEN_FRAME_WINDOW = 20,
    SCREEN_WEB = 21,
};

class CBlockHost
{
public:
    virtual ~CBlockHost() = default;

    // -- drawing
    // A device context on the view's backing image (outside a paint), NULL
    // when the view cannot draw now. ReleaseDC repaints what it touched.
    virtual CDC* GetDC() = 0;
    virtual void ReleaseDC(CDC* pDC) = 0;
    // Repaints part of the view (NULL: all of it) from the blocks.
    virtual void Invalidate(const CRect* pRect) = 0;
    // A font of the view's table by index (VIEW_FONT_...), never NULL for
    // the indexes above.
    virtual CFont* GetFont(int nIndex) = 0;
    // The character cell of the normal (m_sizeChar) or the alternative
    // (m_sizeBigChar) font set: cx is a quarter of the width of "天亿" (one
    // GBK byte), cy the line height.
    virtual CSize GetCharSize(BOOL bAltFonts) = 0;
    // m_bViewOverview: the market overview's mini index chart is shown.
    virtual BOOL IsViewOverview() const = 0;
    // Sets the flag: the market overview's index minute charts switch the
    // compact form on while they are initialised and off when withdrawn.
    virtual void SetViewOverview(BOOL bOverview) { (void)bOverview; }
    // Draws one tab of a tab strip in the tab font, sized by "留字" and the
    // text, with nMarkRoom pixels at its left kept clear of the text for a
    // mark, and returns its rectangle (empty for an empty text).
    virtual CRect DrawTabButton(CDC* pDC, BOOL bSelected, int x, int y, const CString& strText, COLORREF crText,
                                COLORREF crFill, const CRect& rcLimit, COLORREF crLine, int nMarkRoom) = 0;
    // The name of a sector-index code (991000-993999) from the main frame's
    // table; FALSE with the name unchanged when it is not listed.
    virtual BOOL GetSectorIndexName(int nCode, CString& strName) = 0;
    // A point of the view's client area in screen coordinates.
    virtual CPoint ClientToScreen(CPoint pt) = 0;
    // The view's window, the parent of the dialogs a block opens (NULL when
    // there is none).
    virtual CWnd* GetViewWnd() = 0;
    // Opens the sector selection dialog in mode nMode (SELGROUP_MODE_...)
    // for the stock nFullCode (0: none) over the view; FALSE when the user
    // cancelled, else the chosen sectors.
    virtual BOOL SelectGroups(int nMode, int nFullCode, std::vector<SelectedGroupItem>& items) = 0;

    // -- data
    // The quote-server socket m_rDataSocket.
    virtual CQuoteSocket* GetDataSocket() = 0;

    // -- screens
    // Shows the block as the current screen: m_nScreen = nScreen,
    // ShowBlock(pBlock, TRUE) (the view owns the block from then on), then
    // m_nLastScreen = nScreen.
    virtual void ShowScreen(CBlockBase* pBlock, int nScreen) = 0;

    // -- the application's news list (sorted by date, then id)
    // The news-badge option of the quote lists.
    virtual BOOL IsNewsBadgeOn() const = 0;
    virtual int GetNewsCount() const = 0;
    // The record at an index, NULL out of range.
    virtual const NewsTitleRecord* GetNewsAt(int nIndex) const = 0;
    // The day's news index of the web-content thread (stock news, market
    // commentary, research), whose stock items the quote lists and the
    // intraday chart mark: a shared snapshot, NULL while a pass of the
    // thread runs.
    virtual std::shared_ptr<const std::vector<NewsTitleRecord>> GetTodayNews() const = 0;

    // -- further services of the view; the defaults serve a host without them
    // The view's fixed-pitch character cell m_sizeFixedChar.
    virtual CSize GetFixedCharSize() { return GetCharSize(FALSE); }
    // Shows tip window nTip (1 or 2) at a client rectangle with the text;
    // HideTip hides it when it is shown.
    virtual void ShowTip(int nTip, const CRect& rcClient, const CString& strText) { (void)nTip, (void)rcClient, (void)strText; }
    virtual void HideTip(int nTip) { (void)nTip; }
    // Moves the mouse pointer to a point of the view's client area.
    virtual void SetCursorPos(CPoint ptClient) { (void)ptClient; }
    // The main frame is maximised.
    virtual BOOL IsFrameMaximized() const { return FALSE; }
    // Posts a command to the main frame (WM_COMMAND).
    virtual void PostFrameCommand(UINT nID) { (void)nID; }
    // The view's own key handling (function keys run their codes).
    virtual void ViewKeyDown(UINT nChar) { (void)nChar; }
    // A character typed into the view (the keyboard code input).
    virtual void ViewCharInput(UINT nChar) { (void)nChar; }
    // Opens the news viewer modeless over a news block's list (nKind 1: its
    // per-stock news, 2: its market news); onClosed runs once the user has
    // closed it. FALSE when no viewer could be opened.
    virtual BOOL OpenNewsViewer(int nKind, CBlockBase* pNewsBlock, std::function<void()> onClosed)
    {
        (void)nKind, (void)pNewsBlock, (void)onClosed;
        return FALSE;
    }
    // m_bHisMode of the view: chart pages open on their K-line chart.
    virtual void SetHisMode(BOOL bHisMode) { (void)bHisMode; }
    // The index view of an old-style index code (the view's keyboard-code
    // table), -1 when there is none.
    virtual int GetIndexListType(const CString& strLegacyCode) { (void)strLegacyCode; return -1; }
    // The third index of the index pages (section System key CY_Index).
    virtual int GetCyIndexCode() { return 1399300; }
    // Hides the main frame's K-line data window and price-query bar.
    virtual void HideChartBars() {}
    // Panes of other subsystems that blocks of this one embed, made by the
    // application; NULL where the subsystem is not there.
    virtual CBlockBase* CreatePane(int nPane) { (void)nPane; return nullptr; }

    // -- what a few blocks ask of the view besides (the defaults do nothing)
    // Runs a keyboard code as if typed (CChildView::RunKeyCommand).
    virtual void RunKeyCommand(const CString&) {}
    // Opens the stock of a floating window's row (a radar bar's) as its code
    // ("%07d") does; the view leaves a page that shows that stock as it is.
    virtual void OpenStockOfRow(int nFullCode)
    {
        CString strCode;
        strCode.Format("%07d", nFullCode);
        RunKeyCommand(strCode);
    }
    // Runs a command through the main frame's routing (view first).
    virtual void RunFrameCommand(UINT) {}
    // The length of the last message sent (bSent) or received since the
    // previous call; the count is cleared by reading it.
    virtual int TakeTrafficBytes(BOOL) { return 0; }
    // Hides the tip window beside the cursor.
    virtual void HideLineTip() {}
    // The replay-speed bar's new speed (1-10) for the view's replay clock.
    virtual void SetReplaySpeed(int) {}
    // The main frame's replay bar: whether it is shown; shown floating in the
    // top-right corner of a screen area (the view's replay clock restarts at
    // 9:30 and the bar takes the view's speed) or hidden again, which ends a
    // running replay; its size on the screen, window frame included; moved
    // into an area again (after a change of layout) as it runs.
    virtual BOOL IsReplayBarVisible() { return FALSE; }
    virtual void ShowReplayBar(BOOL bShow, const CRect& rcScreen) { (void)bShow, (void)rcScreen; }
    virtual CSize GetReplayBarSize() { return CSize(0, 0); }
    virtual void PlaceReplayBar(const CRect& rcScreen) { (void)rcScreen; }
    // Ends a running replay (the view's StopReplay).
    virtual void StopReplay() {}
    // A point of the screen in the view's client coordinates.
    virtual CPoint ScreenToClient(CPoint pt) { return pt; }
    // The connection-status block of the view, which the status strip of the
    // index ticker hosts; NULL without a view.
    virtual CBlockBase* GetConnStateBlock() { return nullptr; }
    // -- what the charts' drawing tools ask of the view
    // The block the view routes the mouse to while a button is down; NULL
    // ends the capture.
    virtual void SetCaptureBlock(CBlockBase* pBlock) { (void)pBlock; }
    // The mouse pointer: 0 the arrow, else a cursor resource (155 pencil,
    // 156 four-way arrow, 157 diagonal double arrow, 154 up-down and 160
    // left-right double arrow).
    virtual void SetMouseCursor(int nCursor) { (void)nCursor; }
    // The main frame's drawing-tool bar: whether it is shown (or about to be:
    // the screen laid out for it then leaves it its strip); shown or hidden,
    // the screen laid out again; its size on the screen, window frame
    // included; moved into an area of the screen while it shows.
    virtual BOOL IsDrawToolBarVisible() const { return FALSE; }
    virtual void ShowDrawToolBar(BOOL bShow) { (void)bShow; }
    virtual CSize GetDrawToolBarSize() { return CSize(0, 0); }
    virtual void PlaceDrawToolBar(const CRect& rcScreen) { (void)rcScreen; }
    // The one-line text input box with its bottom-left corner at a screen
    // point; FALSE when cancelled.
    virtual BOOL InputToolText(CPoint ptScreen, CString& strText) { (void)ptScreen, (void)strText; return FALSE; }
    // Asks the view to show the right-button menu of the block under the
    // mouse once the button is up.
    virtual void RequestBlockMenu() {}
    // A block is being taken off the screen for good (RetireBlock): the view
    // forgets it as the block that has the mouse.
    virtual void ForgetBlock(CBlockBase* pBlock) { (void)pBlock; }
    // Opens the news viewer (content kind 1 to 6) on a source list, whose
    // selected row is shown, or on one item (title, news id, author, source,
    // date); the time text (HHMMSS) of a news-flash row orders the list.
    virtual void OpenNewsViewer(int nContentKind, CNewsListBlock* pSource, const CString& strTime,
                                const std::vector<CString>& item)
    {
        (void)nContentKind, (void)pSource, (void)strTime, (void)item;
    }
    // Shows the main frame's stock picker.
    virtual void ShowStockPicker() {}
};

// The panes CBlockHost::CreatePane makes.
enum : int {
    PANE_BROADCAST = 1,       // news and real-time broadcast of the ticker strip
    PANE_INDEX_LIST = 2,      // indicator list panel of the ticker strip
    PANE_BIG_ORDER_ALERT = 3, // big-order alert list, in its ticker form
    PANE_NEWS_TITLES = 4,     // headline list of the logo block (kind 5, category 500)
    PANE_CONN_STATE = 5,      // connection-status block
    PANE_STOCK_NEWS_TAB = 6,  // the news tab of the Level-2 panel (its stock set by SetStockId)
    PANE_ORDER_BOOK_STATS = 7, // the order-book statistics tab of the Level-2 panel
};

// The strip at the right of a chart's area that holds a floating bar (the
// replay bar, the drawing-tool bar; of the size, window frame included) beside
// the chart: the bar's width and a margin, at most a third of the area; empty
// for no bar.
inline CRect FloatingBarStripIn(const CRect& rcArea, const CSize& sizeBar)
{
    const int nRoom = sizeBar.cx > 0 ? std::min<int>(sizeBar.cx + 6, rcArea.Width() / 3) : 0;
    return nRoom > 0 ? CRect(rcArea.right - nRoom, rcArea.top, rcArea.right, rcArea.bottom) : CRect(0, 0, 0, 0);
}

// Places the shown replay bar in such a strip of the view beside a chart:
// four pixels clear of the chart, two inside the edge, and below whatever of
// the rects above it (the chart's buttons) reaches into the strip.
void PlaceReplayBarInStrip(const CRect& rcStrip, std::initializer_list<CRect> above);
// The same for the shown drawing-tool bar.
void PlaceDrawToolBarInStrip(const CRect& rcStrip, std::initializer_list<CRect> above);

// The registered main view, or NULL.
CBlockHost* GetBlockHost();
void SetBlockHost(CBlockHost* pHost);
